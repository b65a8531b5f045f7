// The Standalone player: a song at another rate than the device's is converted band-limited and
// lines up with the position the transport reports; seeks, loops and a change of device rate keep
// that; a song at the device's own rate plays sample for sample; the audio callback stays light.
#include <gtest/gtest.h>

#include "AllocationGuard.h"
#include "FileTestUtil.h"
#include "ProcessorFixture.h"
#include "TestSignals.h"

#include <complex>

using vyrTestFiles::ScratchDir;

namespace
{
constexpr double kLevel = 0.2; // of each tone in a song

// A song of sines of amplitude kLevel at `tones`, stereo (the right channel inverted), as floats.
void writeTones (const juce::File& file, double rate, const std::vector<double>& tones, double seconds)
{
    const auto sample = [rate, tones] (int ch, int i)
    {
        double v = 0.0;
        for (const double hz : tones)
            v += kLevel * std::sin (2.0 * M_PI * hz * i / rate);
        return (float) (ch == 0 ? v : -v);
    };
    vyrTestFiles::writeWav (file, rate, 2, (int) std::lround (seconds * rate), sample, 32);
}

// The Standalone edition at a device rate with the song loaded.
std::unique_ptr<VyrAudioProcessor> playerWith (const juce::File& song, double deviceRate)
{
    auto p = vyrTest::makeProcessor (15, juce::AudioProcessor::wrapperType_Standalone);
    vyrTest::prepare (*p, deviceRate, 512);
    p->loadAudioFile (song);
    return p;
}

// Waits (bounded) until the read-ahead holds the next `frames` frames of the player, rounded up to
// whole blocks of 512: the audio callback finds them there. (A block the read-ahead has not reached
// at all leaves the player where it stands.)
bool readAheadHolds (VyrAudioProcessor& p, int frames)
{
    const int blocks = (frames + 511) / 512 * 512;
    juce::AudioBuffer<float> probe (2, blocks);
    return p.readAhead->waitForNextAudioBlockReady (juce::AudioSourceChannelInfo (&probe, 0, blocks), 20000);
}

// What the audio callback takes from the transport, started if it stands, `frames` from where it
// stands, in blocks of 512: the left channel, each block put where the position reported before it says it lies.
struct Pulled
{
    std::vector<float> left;
    juce::int64 first = 0; // the position of the first frame
    bool linedUp = true;   // each block began where the one before it ended
};
Pulled pull (VyrAudioProcessor& p, int frames)
{
    p.transport.start();
    Pulled out;
    out.first = p.transport.getNextReadPosition();
    juce::AudioBuffer<float> block (2, 512);
    auto expected = out.first;
    for (int done = 0; done < frames; done += 512)
    {
        const auto at = p.transport.getNextReadPosition();
        const auto total = p.transport.getTotalLength();
        out.linedUp = out.linedUp && (at == expected || (p.transport.isLooping() && at == expected % total));
        block.clear();
        p.transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
        out.left.insert (out.left.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        expected = at + 512;
    }
    out.left.resize ((size_t) frames);
    return out;
}

// The Hann-windowed amplitude and phase of `hz` in `x` over [from, from + seconds), the phase
// taken against device frame `origin` (the frame of x[0]) at `rate`.
std::complex<double> phasor (const std::vector<float>& x, juce::int64 origin, double rate, double hz, double from, double seconds)
{
    const int start = (int) std::lround (from * rate), n = (int) std::lround (seconds * rate);
    std::complex<double> acc (0.0, 0.0);
    double weight = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / (n - 1));
        acc += w * (double) x[(size_t) (start + i)] * std::polar (1.0, -2.0 * M_PI * hz * (double) (origin + start + i) / rate);
        weight += w;
    }
    return acc * (2.0 / weight);
}

double largestDifference (const float* a, const float* b, int n)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max (worst, (double) std::abs (a[i] - b[i]));
    return worst;
}
}

// At a device rate other than the song's, the tones in the song's passband keep their level and
// lie where the reported position says (a sine of the song's phase at frame / device rate), and
// what lies above the lower rate's Nyquist, or what the old interpolation left as images, is more
// than 100 dB down. At the song's own rate every sample is the song's.
TEST (Playback, AnotherRateIsConvertedBandLimitedAndLinesUpWithThePosition)
{
    struct Case
    {
        double songRate, deviceRate;
        std::vector<double> passband, beyond; // tones in the song: heard, and above the device's Nyquist
        std::vector<double> mustBeSilent;     // where an alias or image would land
    };
    const Case cases[] = {
        { 96000.0, 44100.0, { 1000.0, 19000.0 }, { 30000.0 }, { 14100.0 } }, // down: 30 kHz folds to 14.1 kHz
        { 8000.0, 44100.0, { 1300.0 }, {}, { 6700.0, 9300.0, 14700.0 } },    // up: images of 1.3 kHz
        { 44100.0, 48000.0, { 1000.0, 20000.0 }, {}, { 4900.0, 23900.0 } },  // up a little: images of both
        { 48000.0, 44100.0, { 1000.0, 20000.0 }, { 23000.0 }, { 21100.0 } }, // down a little
    };
    ScratchDir tmp;
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.songRate) + " Hz song at " + juce::String (c.deviceRate) + " Hz";
        auto tones = c.passband;
        tones.insert (tones.end(), c.beyond.begin(), c.beyond.end());
        const auto song = tmp["tones.wav"];
        writeTones (song, c.songRate, tones, 0.5);
        auto p = playerWith (song, c.deviceRate);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        EXPECT_TRUE (p->playbackSource->isConverting()) << what;
        EXPECT_EQ (p->transport.getTotalLength(), std::llround (0.5 * c.deviceRate)) << what;
        EXPECT_NEAR (p->transport.getLengthInSeconds(), 0.5, 1.0 / c.deviceRate) << what;

        const int frames = (int) std::lround (0.45 * c.deviceRate);
        ASSERT_TRUE (readAheadHolds (*p, frames)) << what;
        const auto heard = pull (*p, frames);
        EXPECT_EQ (heard.first, 0) << what;
        EXPECT_TRUE (heard.linedUp) << what;
        for (const double hz : c.passband)
        {
            const auto b = phasor (heard.left, heard.first, c.deviceRate, hz, 0.1, 0.3);
            EXPECT_NEAR (vyrTestSignals::toDb (std::abs (b) / kLevel), 0.0, 0.1) << what << ", " << hz << " Hz";
            // A sine's phasor points at -90 degrees; a lag of a tenth of a sample turns 20 kHz by
            // 16 degrees at 44.1 kHz.
            const double lagFrames = -(std::arg (b) + M_PI / 2.0) / (2.0 * M_PI * hz) * c.deviceRate;
            EXPECT_NEAR (lagFrames, 0.0, 0.02) << what << ", " << hz << " Hz";
        }
        for (const double hz : c.mustBeSilent)
            EXPECT_LT (vyrTestSignals::toDb (std::abs (phasor (heard.left, heard.first, c.deviceRate, hz, 0.1, 0.3)) / kLevel), -100.0)
                << what << ", at " << hz << " Hz";
    }

    // At the device's own rate nothing is converted: the song's samples, as they are.
    const auto song = tmp["same.wav"];
    writeTones (song, 48000.0, { 1000.0, 23000.0 }, 0.5);
    auto p = playerWith (song, 48000.0);
    ASSERT_TRUE (p->fileLoaded);
    EXPECT_FALSE (p->playbackSource->isConverting());
    ASSERT_TRUE (readAheadHolds (*p, 20000));
    const auto heard = pull (*p, 20000);
    const auto original = vyrTestFiles::readAll (song);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (heard.left[(size_t) i], original.audio.getSample (0, i)) << "frame " << i;
}

// A seek lands where it is asked: the frames after it are those a play from the start gives there.
// A loop runs on from the song's start without a seam, its position wrapping with it. A new device
// rate keeps the song's time.
TEST (Playback, SeeksLoopsAndANewDeviceRateKeepTheSongsTime)
{
    struct Case
    {
        double songRate, deviceRate, newDeviceRate;
    };
    const Case cases[] = {
        { 96000.0, 44100.0, 48000.0 },
        { 44100.0, 48000.0, 96000.0 },
        { 8000.0, 44100.0, 8000.0 }, // the new rate is the song's: from converted to untouched
    };
    ScratchDir tmp;
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.songRate) + " Hz song at " + juce::String (c.deviceRate) + " Hz";
        // 500 whole periods of 1 kHz: looped, the song joins its start without a step.
        const auto song = tmp["loop.wav"];
        writeTones (song, c.songRate, { 1000.0 }, 0.5);
        auto p = playerWith (song, c.deviceRate);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        const auto total = p->transport.getTotalLength();
        const int whole = (int) total;
        ASSERT_TRUE (readAheadHolds (*p, whole)) << what;
        const auto fromStart = pull (*p, whole);

        // A seek into the middle, and one near the start.
        for (const double seconds : { 0.3, 0.01 })
        {
            p->transport.setPosition (seconds);
            const auto at = p->transport.getNextReadPosition();
            EXPECT_EQ (at, (juce::int64) (seconds * c.deviceRate)) << what;
            ASSERT_TRUE (readAheadHolds (*p, 4096)) << what;
            const auto heard = pull (*p, 4096);
            EXPECT_EQ (heard.first, at);
            EXPECT_LT (largestDifference (heard.left.data(), fromStart.left.data() + at, 4096), 1.0e-5) << what << ", after a seek to " << seconds << " s";
        }

        // Looping (a player that loops from the start, as one whose loop was switched on before
        // the read-ahead ran): from 3000 frames before the end on, across the join.
        auto looper = vyrTest::makeProcessor (15, juce::AudioProcessor::wrapperType_Standalone);
        looper->loopPlayback = true;
        vyrTest::prepare (*looper, c.deviceRate, 512);
        looper->loadAudioFile (song);
        ASSERT_TRUE (looper->transport.isLooping()) << what;
        looper->transport.setPosition ((double) (total - 3000) / c.deviceRate);
        const auto start = looper->transport.getNextReadPosition();
        ASSERT_TRUE (readAheadHolds (*looper, 8192)) << what;
        const auto looped = pull (*looper, 8192);
        EXPECT_TRUE (looped.linedUp) << what;
        EXPECT_EQ (looper->transport.getNextReadPosition(), (start + 8192) % total) << what << ": the position wraps with the song";
        // After the join the song's start, apart from the filter's reach around it.
        const auto join = (int) (total - start);
        EXPECT_LT (largestDifference (looped.left.data() + join + 1000, fromStart.left.data() + 1000, 4000), 1.0e-5) << what;
        // No seam: no step between frames larger than the sine's own.
        const double sineStep = 2.0 * std::sin (M_PI * 1000.0 / c.deviceRate) * kLevel;
        EXPECT_LT (vyrTestSignals::largestStep (looped.left.data(), 1, 8192), sineStep * 1.01) << what;
        // A seek just after the start of a looping song: the song's end comes before it, as
        // across the join.
        looper->transport.setPosition (100.0 / c.deviceRate);
        ASSERT_TRUE (readAheadHolds (*looper, 4096)) << what;
        const auto afterStart = pull (*looper, 4096);
        EXPECT_LT (largestDifference (afterStart.left.data(), looped.left.data() + join + 100, 4096 - 100 - 512), 1.0e-5) << what;

        // Another device rate: the song goes on from the same time.
        p->transport.setPosition (0.25);
        vyrTest::prepare (*p, c.newDeviceRate, 512);
        EXPECT_NEAR (p->transport.getCurrentPosition(), 0.25, 1.0 / c.deviceRate) << what;
        const int frames = (int) std::ceil (0.2 * c.newDeviceRate);
        ASSERT_TRUE (readAheadHolds (*p, frames)) << what;
        const auto heard = pull (*p, frames);
        const auto b = phasor (heard.left, heard.first, c.newDeviceRate, 1000.0, 0.0, 0.2);
        EXPECT_NEAR (std::abs (b), kLevel, 0.002) << what;
        EXPECT_NEAR (std::arg (b), -M_PI / 2.0, 0.01) << what << ": at the song's time";
    }
}

// Through the audio callback: at the device's rate the song comes out sample for sample at the
// player's gain (0.8; the chain bypassed); converted, at its level. Neither allocates or waits, and
// the block that ends the song returns at once (the transport is never stopped from the audio
// thread, which would wait there for a block that only this thread can run); the player then
// stands at the start, stopped.
TEST (Playback, TheAudioCallbackCopiesWhatIsReadyAndEndsTheSongAtOnce)
{
    struct Case
    {
        double songRate, deviceRate;
    };
    const Case cases[] = { { 48000.0, 48000.0 }, { 96000.0, 48000.0 } };
    ScratchDir tmp;
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.songRate) + " Hz song at " + juce::String (c.deviceRate) + " Hz";
        // 40 blocks long at the device's rate, so a block ends exactly at the song's end.
        const auto song = tmp["blocks.wav"];
        writeTones (song, c.songRate, { 1000.0 }, 40.0 * 512.0 / c.deviceRate);
        auto p = vyrTest::makeProcessor (15, juce::AudioProcessor::wrapperType_Standalone);
        vyrTest::setParam (*p, "bypass", 1.0f);
        vyrTest::prepare (*p, c.deviceRate, 512);
        p->loadAudioFile (song);
        ASSERT_TRUE (p->fileLoaded);
        ASSERT_EQ (p->transport.getTotalLength(), 40 * 512) << what;
        ASSERT_TRUE (readAheadHolds (*p, 42 * 512)) << what;
        p->playFile();

        const auto original = vyrTestFiles::readAll (song);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        double slowest = 0.0;
        std::vector<float> heard;
        for (int b = 0; b < 42; ++b)
        {
            block.clear();
            vyrTest::AllocationGuard guard;
            const auto t0 = juce::Time::getMillisecondCounterHiRes();
            p->processBlock (block, midi);
            slowest = std::max (slowest, juce::Time::getMillisecondCounterHiRes() - t0);
            ASSERT_TRUE (guard.realtimeSafe()) << what << ", block " << b;
            heard.insert (heard.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        }
        EXPECT_LT (slowest, 500.0) << what << ": a block waited";
        EXPECT_FALSE (p->transport.isPlaying()) << what;
        EXPECT_EQ (p->transport.getNextReadPosition(), 0) << what;
        // The bypassed signal comes as late as the chain's would (the host compensates for it).
        const int latency = p->getLatencySamples();
        ASSERT_LT (latency, 512);
        if (c.songRate == c.deviceRate)
        {
            for (int i = 0; i < 40 * 512; ++i)
                ASSERT_EQ (heard[(size_t) (i + latency)], 0.8f * original.audio.getSample (0, i)) << "frame " << i;
        }
        else
        {
            EXPECT_NEAR (std::abs (phasor (heard, -latency, c.deviceRate, 1000.0, 0.05, 0.3)), 0.8 * kLevel, 0.001) << what;
        }
        // After the end (and the conversion filter's ringing of the song's abrupt end): silence.
        for (size_t i = 40 * 512 + 256 + (size_t) latency; i < heard.size(); ++i)
            ASSERT_LT (std::abs (heard[i]), 1.0e-4f) << what << ": after the end, frame " << i;
    }
}
