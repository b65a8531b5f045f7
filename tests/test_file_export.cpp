// Loading songs and exporting masters: summaries, failed loads, round trips through independent
// decoders, the offline render against the chain, bad destinations, the restored live state and the
// true-peak ceiling of a loudness recipe kept in the written file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <map>
#include "FileTestUtil.h"
#include "ProcessorFixture.h"
#include "TestSignals.h"
#include "RecipeTestUtil.h"
#include "TruePeakReading.h"
#include "Model/QuarnPresets.h"
#include "Files/FileSummary.h"
#include "Files/ResampleCopy.h"

using vyrAudioIo::Format;
using vyrTestFiles::ScratchDir;

namespace
{
std::unique_ptr<VyrAudioProcessor> standalone (int product = 15)
{
    auto p = vyrTest::makeProcessor (product, juce::AudioProcessor::wrapperType_Standalone);
    vyrTest::prepare (*p, 48000.0, 512);
    return p;
}

// Limits the size of files this process may write, like a nearly full disk, while in scope.
struct DiskSpaceLimit
{
    explicit DiskSpaceLimit (rlim_t bytes)
    {
        std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &saved);
        rlimit r = saved;
        r.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &r);
    }
    ~DiskSpaceLimit() { setrlimit (RLIMIT_FSIZE, &saved); }
    rlimit saved {};
};
}

TEST (FileLoad, SummariesOfShortMonoAndWideFiles)
{
    ScratchDir tmp;
    auto p = standalone();

    auto shortFile = tmp["short.wav"];
    vyrTestFiles::writeWav (shortFile, 44100.0, 1, 100, [] (int, int i)
                            { return (i - 50) / 100.0f; });
    p->loadAudioFile (shortFile);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    EXPECT_EQ (p->loadedName, "short.wav");
    EXPECT_EQ (p->fileSampleRate, 44100.0);
    ASSERT_EQ (p->overviewMax.size(), 800u);
    EXPECT_NEAR (p->overviewMax[0], -0.5f, 1e-5f);
    EXPECT_NEAR (p->overviewMin[99], 0.49f, 1e-5f);
    EXPECT_EQ (p->overviewMax[100], 0.0f);
    ASSERT_EQ (p->envelopeMax.size(), 7u);
    EXPECT_NEAR (p->envelopeMin[6], (96 - 50) / 100.0f, 1e-5f);
    EXPECT_NEAR (p->envelopeMax[6], (99 - 50) / 100.0f, 1e-5f);
    EXPECT_EQ (p->exportInfo.title, "short");

    // Three channels: only the first two make the mono signal.
    auto wide = tmp["wide.wav"];
    vyrTestFiles::writeWav (wide, 48000.0, 3, 1600, [] (int ch, int)
                            { return ch == 0 ? 0.2f : (ch == 1 ? 0.4f : -1.0f); });
    const int revision = p->sectionRevision.load();
    p->loadAudioFile (wide);
    ASSERT_TRUE (p->fileLoaded);
    EXPECT_EQ (p->sectionRevision.load(), revision + 1);
    for (size_t i = 0; i < 800; ++i)
        ASSERT_NEAR (p->overviewMax[i], 0.3f, 1e-5f);

    // A header with no audio after it is refused; the song loaded before keeps its summaries.
    auto empty = tmp["empty.wav"];
    vyrTestFiles::writeWav (empty, 44100.0, 2, 0, [] (int, int)
                            { return 0.0f; });
    p->loadAudioFile (empty);
    EXPECT_EQ (p->loadError, "Couldn't read empty.wav: the file holds no audio.");
    EXPECT_TRUE (p->fileLoaded);
    EXPECT_EQ (p->loadedFile, wide);
    EXPECT_NEAR (p->overviewMax[0], 0.3f, 1e-5f);

    EXPECT_EQ (vyrAudioIo::envelopeStride (4194304), 16);
    EXPECT_EQ (vyrAudioIo::envelopeStride (8388608), 32);
}

TEST (FileLoad, HourLongFileKeepsItsSummariesSmall)
{
    // An hour at 8 kHz, mono 16-bit: a real WAV header over a sparse file of silence.
    ScratchDir tmp;
    auto file = tmp["hour.wav"];
    const juce::int64 frames = 8000LL * 3600;
    {
        // A plain PCM header for the whole hour, one second of tone, then a hole up to the end.
        const auto dataBytes = (int) (frames * 2);
        juce::FileOutputStream out (file);
        out.write ("RIFF", 4);
        out.writeInt (36 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (1);
        out.writeInt (8000);
        out.writeInt (16000);
        out.writeShort (2);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt (dataBytes);
        for (int i = 0; i < 8000; ++i)
            out.writeShort ((short) std::lround (16383.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / 8000.0)));
        out.setPosition (44 + (juce::int64) dataBytes - 2);
        out.writeShort (0);
        ASSERT_TRUE (out.getStatus().wasOk());
    }
    EXPECT_EQ (file.getSize(), 44 + frames * 2);

    auto p = standalone();
    p->loadAudioFile (file);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    EXPECT_NEAR (p->transport.getLengthInSeconds(), 3600.0, 1e-6);
    EXPECT_EQ (p->overviewMax.size(), 800u);
    const auto stride = vyrAudioIo::envelopeStride (frames);
    EXPECT_EQ (stride, frames / 262144);
    EXPECT_EQ ((juce::int64) p->envelopeMax.size(), (frames + stride - 1) / stride);
    EXPECT_LE (p->envelopeMax.size(), 278528u);
    EXPECT_NEAR (p->overviewMax[0], 0.5f, 1e-3f);
    EXPECT_EQ (p->overviewMax[1], 0.0f);
}

TEST (FileLoad, FailedLoadKeepsTheLoadedFileAndSaysWhy)
{
    ScratchDir tmp;
    auto good = tmp["good.wav"];
    vyrTestFiles::writeSine (good, 44100.0, 2, 4410);
    auto notAudio = tmp["letter.wav"];
    notAudio.replaceWithText ("Dear engineer, this is not audio at all.\n");
    auto cut = tmp["cut.wav"];
    vyrTestFiles::writeSine (cut, 44100.0, 2, 44100);
    {
        juce::MemoryBlock data;
        cut.loadFileAsData (data);
        cut.replaceWithData (data.getData(), data.getSize() / 2);
    }
    auto folder = tmp["folder.wav"];
    folder.createDirectory();
    auto aac = tmp["song.m4a"];
    aac.replaceWithText ("....ftypM4A ");

    auto p = standalone();
    p->loadAudioFile (good);
    ASSERT_TRUE (p->fileLoaded);
    const auto overview = p->overviewMax;
    const int revision = p->sectionRevision.load();

    const struct
    {
        juce::File file;
        const char* says;
    } cases[] = {
        { tmp["missing.wav"], "Couldn't find" },
        { notAudio, "its content is not audio in a format this program reads." },
        { cut, "damaged or incomplete" },
        { folder, "is a folder" },
        { aac, "it holds M4A/MP4 data that is damaged or in an encoding this program does not read." },
    };
    for (const auto& c : cases)
    {
        p->loadAudioFile (c.file);
        EXPECT_TRUE (p->loadError.contains (c.says)) << p->loadError;
        EXPECT_TRUE (p->loadError.contains (c.file.getFileName())) << p->loadError;
        EXPECT_TRUE (p->fileLoaded);
        EXPECT_EQ (p->loadedFile, good);
        EXPECT_EQ (p->overviewMax, overview);
        EXPECT_EQ (p->sectionRevision.load(), revision);
        EXPECT_NEAR (p->transport.getLengthInSeconds(), 0.1, 1e-9);
    }
    p->loadAudioFile (good);
    EXPECT_EQ (p->loadError, "");
}

TEST (FileLoad, PlayRewindsOnlyAtTheEnd)
{
    ScratchDir tmp;
    auto file = tmp["p.wav"];
    vyrTestFiles::writeSine (file, 48000.0, 2, 48000);
    auto p = standalone();
    p->playFile();
    EXPECT_FALSE (p->transport.isPlaying());
    p->loadAudioFile (file);
    p->transport.setPosition (0.5);
    // The read-ahead thread reads the whole one-second file into its buffer: its reader then stands
    // at the end while playback is paused in the middle (bounded wait for that thread).
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (p->readerSource->getNextReadPosition() < p->readerSource->getTotalLength() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);
    p->playFile();
    EXPECT_TRUE (p->transport.isPlaying());
    EXPECT_NEAR (p->transport.getCurrentPosition(), 0.5, 1e-3) << "a pause in the middle resumes where it was";
    p->transport.stop();
    p->transport.setPosition (1.0);
    p->playFile();
    EXPECT_NEAR (p->transport.getCurrentPosition(), 0.0, 1e-3);
    p->transport.stop();
}

namespace
{
// Loads a song short enough for the player's read-ahead to hold whole, waits (bounded) until it
// does, plays it and runs the audio blocks of its length: the chain hears exactly the song.
void loadAndPlayThrough (VyrAudioProcessor& p, const juce::File& song)
{
    p.loadAudioFile (song);
    ASSERT_TRUE (p.fileLoaded) << p.loadError;
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (p.readerSource->getNextReadPosition() < p.readerSource->getTotalLength() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);
    ASSERT_GE (p.readerSource->getNextReadPosition(), p.readerSource->getTotalLength());
    p.playFile();
    ASSERT_TRUE (p.transport.isPlaying());
    juce::MidiBuffer midi;
    for (juce::int64 done = 0; done < p.readerSource->getTotalLength(); done += 512)
    {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        p.processBlock (block, midi);
    }
    p.transport.stop();
}
}

// The limiter panel's loudness belongs to one song, as the Output page's does: a song that loads
// restarts its integrated loudness, which then reads what a fresh start on that song reads.
TEST (FileLoad, ASongThatLoadsRestartsTheLimitersLoudness)
{
    ScratchDir tmp;
    // 1.3 s each, inside the read-ahead; the first loud, the second 20 dB quieter.
    auto noise = [] (float level, int seed)
    {
        return [level, rng = juce::Random (seed)] (int, int) mutable { return level * (rng.nextFloat() * 2.0f - 1.0f); };
    };
    auto loud = tmp["loud.wav"], quiet = tmp["quiet.wav"];
    vyrTestFiles::writeWav (loud, 48000.0, 2, 62400, noise (0.3f, 5));
    vyrTestFiles::writeWav (quiet, 48000.0, 2, 62400, noise (0.03f, 6));

    auto integrated = [] (VyrAudioProcessor& p) { return p.liveChain.limiter.meterBlock.lufsIntegrated.load(); };
    auto fresh = standalone (0);
    loadAndPlayThrough (*fresh, quiet);
    const float alone = integrated (*fresh);
    ASSERT_GT (alone, -60.0f);

    auto p = standalone (0);
    loadAndPlayThrough (*p, loud);
    ASSERT_GT (integrated (*p), alone + 15.0f);
    loadAndPlayThrough (*p, quiet);
    EXPECT_NEAR (integrated (*p), alone, 0.1);
}

namespace
{
// The chain run offline over `file` as the export does: the file and its tail in 4096-frame
// blocks at the file's rate, with the chain's latency run on and left out at the start.
juce::AudioBuffer<float> offlineRender (const juce::File& file, juce::int64 tailFrames, int product = 15)
{
    const auto src = vyrTestFiles::readAll (file);
    auto p = vyrTest::makeProcessor (product);
    vyrTest::prepare (*p, src.rate, 4096);
    p->syncChainFromApvts();
    const int latency = p->liveChain.getLatencySamples();
    const int length = src.audio.getNumSamples();
    const int total = length + (int) tailFrames + latency;
    juce::AudioBuffer<float> out (2, total);
    out.clear();
    for (int ch = 0; ch < 2; ++ch)
        out.copyFrom (ch, 0, src.audio, std::min (ch, src.audio.getNumChannels() - 1), 0, length);
    for (int pos = 0; pos < total; pos += 4096)
    {
        const int n = std::min (4096, total - pos);
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, pos, n);
        p->processMasteredBlock (block, false, pos < length ? (double) pos / length : 1.0);
    }
    juce::AudioBuffer<float> aligned (2, total - latency);
    for (int ch = 0; ch < 2; ++ch)
        aligned.copyFrom (ch, 0, out, ch, latency, total - latency);
    return aligned;
}
}

TEST (MasteredExport, FloatWavEqualsTheChainRunOffline)
{
    ScratchDir tmp;
    for (int channels : { 2, 1 })
    {
        auto song = tmp[juce::String ("song") + juce::String (channels) + ".wav"];
        const int frames = 4096 * 5 + 1234;
        juce::Random rng (channels);
        vyrTestFiles::writeWav (song, 44100.0, channels, frames, [&rng] (int, int i)
                                { return 0.3f * (float) std::sin (i * 0.03) + 0.1f * (rng.nextFloat() - 0.5f); });

        auto p = standalone();
        p->loadAudioFile (song);
        ASSERT_TRUE (p->fileLoaded);
        p->exportInfo.bitDepthChoice = 2; // 32-bit float: no dither, exact samples
        const auto dest = tmp["master.wav"];
        ASSERT_EQ (p->exportMastered (dest, Format::wav), "");

        const auto out = vyrTestFiles::readAll (dest);
        ASSERT_TRUE (out.floatingPoint);
        const juce::int64 tail = std::llround (44100.0 * 0.25);
        ASSERT_EQ (out.audio.getNumSamples(), frames + tail);
        const auto ref = offlineRender (song, tail);
        int mismatches = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < ref.getNumSamples(); ++i)
                mismatches += out.audio.getSample (ch, i) != ref.getSample (ch, i);
        EXPECT_EQ (mismatches, 0);
        EXPECT_GT (vyrTestSignals::rms (out.audio.getReadPointer (0), frames), 0.05);
        if (channels == 1)
            for (int i = 0; i < frames; i += 7)
                ASSERT_EQ (out.audio.getSample (0, i), out.audio.getSample (1, i));
    }
}

// A float file with one absurd sample in it masters like the same file without it: more than 50 ms
// from that sample the two exports null within -60 dBFS, and nothing in the export leaves +60 dBFS
// (before, 1e30 gave a second of silence and DC in the master).
TEST (MasteredExport, AnAbsurdSampleInTheFileCostsOneSample)
{
    ScratchDir tmp;
    const int frames = 2 * 44100, spikeAt = 44100;
    juce::Random rng (5);
    std::vector<float> song ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        song[(size_t) i] = 0.3f * (float) std::sin (i * 0.02) + 0.1f * (rng.nextFloat() - 0.5f);

    auto master = [&tmp, &song] (const char* name, float spike)
    {
        auto file = tmp[juce::String (name) + ".wav"];
        vyrTestFiles::writeWav (file, 44100.0, 2, (int) song.size(), [&song, spike] (int ch, int i)
                                { return ch == 0 && i == spikeAt && spike != 0.0f ? spike : song[(size_t) i]; }, 32);
        auto p = standalone (0);
        p->loadAudioFile (file);
        p->exportInfo.bitDepthChoice = 2;
        const auto dest = tmp[juce::String (name) + "-master.wav"];
        EXPECT_EQ (p->exportMastered (dest, Format::wav), "");
        return vyrTestFiles::readAll (dest).audio;
    };
    const auto clean = master ("clean", 0.0f);
    for (const float spike : { 1.0e6f, 1.0e30f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (spike);
        const auto spiked = master ("spiked", spike);
        ASSERT_EQ (spiked.getNumSamples(), clean.getNumSamples());
        double far = 0.0;
        bool bounded = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < clean.getNumSamples(); ++i)
            {
                const float y = spiked.getSample (ch, i);
                bounded = bounded && std::abs (y) < VyrSignalChain::kInputLimit;
                if (std::abs (i - spikeAt) > 2205)
                    far = std::max (far, (double) std::abs (y - clean.getSample (ch, i)));
            }
        EXPECT_TRUE (bounded);
        EXPECT_LT (vyrTestSignals::toDb (far), -60.0);
    }
}

TEST (MasteredExport, TailLengthFollowsDelayAndReverb)
{
    ScratchDir tmp;
    auto song = tmp["s.wav"];
    vyrTestFiles::writeSine (song, 44100.0, 2, 4410);
    struct Case
    {
        bool delayOn;
        float delayTime;
        bool reverbOn;
        float decay;
        double seconds;
    };
    const Case cases[] = { { false, 0.5f, false, 3.0f, 0.25 }, { true, 0.5f, false, 3.0f, 2.0 }, { true, 0.05f, false, 3.0f, 0.25 }, { false, 0.5f, true, 3.0f, 3.0 }, { true, 1.5f, true, 12.0f, 8.0 } };
    for (const auto& c : cases)
    {
        auto p = standalone (0); // the full chain: its delay follows the delay parameters, not SPACE
        vyrTest::setParam (*p, "delay_enabled", c.delayOn ? 1.0f : 0.0f);
        vyrTest::setParam (*p, "delay_time", c.delayTime);
        vyrTest::setParam (*p, "reverb_enabled", c.reverbOn ? 1.0f : 0.0f);
        vyrTest::setParam (*p, "reverb_decay", c.decay);
        p->loadAudioFile (song);
        auto dest = tmp["t.flac"];
        ASSERT_EQ (p->exportMastered (dest, Format::flac), "");
        EXPECT_EQ (vyrTestFiles::readAll (dest).audio.getNumSamples(), 4410 + std::llround (44100.0 * c.seconds)) << c.seconds;
    }
}

namespace
{
struct RoundTrip
{
    Format f;
    int rateChoice, depthChoice, kbpsChoice;
    double rate;
    int bits;          // PCM bits, 0 for lossy
    int kbps;          // nominal bit rate, 0 for PCM
    juce::int64 slack; // frames of codec framing allowed in the length
};

const RoundTrip kRoundTrips[] = {
    { Format::wav, 0, 0, 3, 44100, 16, 0, 0 },
    { Format::wav, 2, 1, 3, 48000, 24, 0, 0 },
    { Format::aiff, 0, 1, 3, 44100, 24, 0, 0 },
    { Format::flac, 4, 0, 3, 96000, 16, 0, 0 },
    { Format::ogg, 0, 1, 0, 44100, 0, 128, 0 },
    { Format::m4a, 0, 1, 1, 44100, 0, 192, 1024 },
    { Format::mp4, 2, 1, 0, 48000, 0, 128, 1024 },
    { Format::mp3, 0, 1, 3, 44100, 0, 320, 2 * 1152 },
};
}

class ExportRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

INSTANTIATE_TEST_SUITE_P (MasteredExport, ExportRoundTrip, ::testing::ValuesIn (kRoundTrips),
                          [] (const auto& info)
                          { return juce::String (vyrAudioIo::kSpecs[(int) info.param.f].name).toStdString() + "_" + std::to_string ((int) info.param.rate); });

TEST_P (ExportRoundTrip, ReadsBackThroughIndependentDecoders)
{
    if (! vyrTestFiles::haveProgram ("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    ScratchDir tmp;
    auto song = tmp["Song.wav"];
    const int frames = 22050;
    vyrTestFiles::writeSine (song, 44100.0, 2, frames, 440.0, 0.3f);
    const juce::int64 tail = std::llround (44100.0 * 0.25);
    const auto& c = GetParam();
    const juce::String name = vyrAudioIo::kSpecs[(int) c.f].name;
    auto p = standalone();
    p->loadAudioFile (song);
    auto& info = p->exportInfo;
    info.title = "Night Drive";
    info.artist = "Kaldun Trio";
    info.album = "Quarn Sessions";
    info.track = "3";
    info.year = "2026";
    info.genre = "Jazz";
    info.comment = "(c) 2026 Kaldun";
    info.isrc = "usx9p2600003";
    info.sampleRateChoice = c.rateChoice;
    info.bitDepthChoice = c.depthChoice;
    info.bitRateChoice = c.kbpsChoice;

    auto dest = tmp[vyrAudioIo::suggestedFileName (song.getFullPathName(), c.f, info.title)];
    {
        vyrTestFiles::PrivateTempFolder temp;
        ASSERT_EQ (p->exportMastered (dest, c.f), "") << name;
        EXPECT_EQ (temp.numFiles(), 0) << "nothing staged stays behind: " << name;
    }
    EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no partial file beside " << name;

    const auto info2 = vyrTestFiles::probe (dest);
    const auto stream = info2["streams"][0];
    EXPECT_EQ ((int) stream["sample_rate"].toString().getIntValue(), (int) c.rate) << name;
    EXPECT_EQ ((int) stream["channels"], 2) << name;
    if (c.bits > 0)
    {
        const int bits = stream["bits_per_raw_sample"].toString().getIntValue() > 0 ? stream["bits_per_raw_sample"].toString().getIntValue()
                                                                                    : (int) stream["bits_per_sample"];
        EXPECT_EQ (bits, c.bits) << name;
    }
    if (c.kbps > 0)
        EXPECT_NEAR (stream["bit_rate"].toString().getDoubleValue() / 1000.0, c.kbps, c.kbps * 0.12) << name;

    const auto expectedFrames = vyrAudioIo::resampledLength (frames + tail, 44100.0, c.rate);
    const double seconds = info2["format"]["duration"].toString().getDoubleValue();
    EXPECT_NEAR (seconds * c.rate, (double) expectedFrames, (double) c.slack + 1.0) << name;
    if (c.slack == 0)
        EXPECT_EQ (vyrTestFiles::decodedFrames (dest), expectedFrames) << name;

    EXPECT_EQ (vyrTestFiles::probedTag (info2, "title"), "Night Drive") << name;
    EXPECT_EQ (vyrTestFiles::probedTag (info2, c.f == Format::aiff ? "author" : "artist"), "Kaldun Trio") << name;
    if (c.f != Format::ogg)
        EXPECT_EQ (vyrTestFiles::probedTag (info2, "copyright"), "(c) 2026 Kaldun") << name;
    if (c.f == Format::wav)
        EXPECT_EQ (vyrTestFiles::probedTag (info2, "genre"), "Jazz") << "the RIFF genre, IGNR";
    if (c.f == Format::flac || c.f == Format::m4a || c.f == Format::mp4 || c.f == Format::mp3)
    {
        EXPECT_EQ (vyrTestFiles::probedTag (info2, "album"), "Quarn Sessions") << name;
        EXPECT_EQ (vyrTestFiles::probedTag (info2, "genre"), "Jazz") << name;
        EXPECT_TRUE (vyrTestFiles::probedTag (info2, "date").startsWith ("2026")) << name;
        EXPECT_TRUE (vyrTestFiles::probedTag (info2, "track").startsWith ("3")) << name;
        EXPECT_EQ (vyrTestFiles::probedTag (info2, c.f == Format::mp3 ? "TSRC" : "isrc"), "USX9P2600003") << name;
    }
    if (c.f == Format::flac && vyrTestFiles::haveProgram ("metaflac"))
    {
        const auto list = vyrTestFiles::run ({ "metaflac", "--list", "--block-type=VORBIS_COMMENT", dest.getFullPathName() });
        EXPECT_EQ (list.indexOf ("METADATA block"), list.lastIndexOf ("METADATA block")) << "one Vorbis comment block";
        EXPECT_EQ (vyrTestFiles::run ({ "metaflac", "--show-tag=ISRC", dest.getFullPathName() }).trim(), "ISRC=USX9P2600003");
    }
    // The music is there: a 440 Hz tone well above the dither.
    const auto decoded = vyrTestFiles::readAll (dest);
    if (decoded.audio.getNumSamples() > 0)
        EXPECT_GT (vyrTestSignals::amplitudeAt (decoded.audio.getReadPointer (0), 2000, 8000, 440.0, c.rate), 0.05) << name;
}

TEST (MasteredExport, RedBookIsCdAudio)
{
    ScratchDir tmp;
    auto song = tmp["s48.wav"];
    vyrTestFiles::writeSine (song, 48000.0, 2, 9600);
    auto p = standalone();
    p->loadAudioFile (song);
    p->exportInfo.redBook = true;
    p->exportInfo.bitDepthChoice = 2;
    const auto dest = tmp["cd.flac"];
    ASSERT_EQ (p->exportMastered (dest, Format::flac), "");
    const auto d = vyrTestFiles::readAll (dest);
    EXPECT_EQ (d.rate, 44100.0);
    EXPECT_EQ (d.bits, 16u);
    EXPECT_EQ (d.audio.getNumSamples(), vyrAudioIo::resampledLength (9600 + 12000, 48000.0, 44100.0));
}

TEST (MasteredExport, BadInputLeavesEverythingAsItWas)
{
    ScratchDir tmp;
    auto song = tmp["song.wav"];
    vyrTestFiles::writeSine (song, 44100.0, 2, 44100 * 2);
    auto p = standalone();

    EXPECT_EQ (p->exportMastered (tmp["x.wav"], Format::wav), "Load an audio file first.");
    EXPECT_FALSE (tmp["x.wav"].exists());

    p->loadAudioFile (song);
    ASSERT_TRUE (p->fileLoaded);
    EXPECT_EQ (p->exportMastered (tmp["x.wav"], Format::none), "MP3 export is not available.");

    auto keep = tmp["keep.wav"];
    keep.replaceWithText ("the master the user made yesterday");
    EXPECT_EQ (p->exportMastered (tmp["no/such/dir/keep.wav"], Format::wav),
               "Couldn't create keep.wav (folder " + tmp["no/such/dir"].getFullPathName() + " does not exist)");
    auto locked = tmp["locked"];
    locked.createDirectory();
    auto lockedFile = locked.getChildFile ("m.flac");
    lockedFile.replaceWithText ("older master");
    locked.setReadOnly (true);
    if (! locked.getChildFile ("probe").create().wasOk())
    {
        EXPECT_EQ (p->exportMastered (lockedFile, Format::flac), "Couldn't create m.flac (folder " + locked.getFullPathName() + " is not writable)");
        EXPECT_EQ (lockedFile.loadFileAsString(), "older master");
    }
    locked.setReadOnly (false);

    // A disk that fills up part-way: each format reports a failure, the existing file stays as it
    // was, and neither a partial file nor a staging file is left behind.
    const struct
    {
        Format f;
        int rateChoice;
        const char* says;
    } full[] = {
        { Format::wav, 0, "Failed while writing keep.wav" },
        { Format::flac, 0, "Failed while writing keep.flac" },
        { Format::wav, 2, "Failed while writing" },
        { Format::m4a, 0, "Failed to finalise the AAC/MP3 file." },
        { Format::mp3, 0, "Failed" },
    };
    for (const auto& c : full)
    {
        auto dest = keep.withFileExtension (vyrAudioIo::kSpecs[(int) c.f].extension);
        dest.replaceWithText ("the master the user made yesterday");
        p->exportInfo.sampleRateChoice = c.rateChoice;
        juce::String result;
        {
            vyrTestFiles::PrivateTempFolder temp;
            {
                DiskSpaceLimit limit (60000);
                result = p->exportMastered (dest, c.f);
            }
            EXPECT_EQ (temp.numFiles(), 0) << "nothing staged stays behind";
        }
        EXPECT_TRUE (result.startsWith (c.says)) << result;
        EXPECT_EQ (dest.loadFileAsString(), "the master the user made yesterday");
        EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
    }
    p->exportInfo.sampleRateChoice = 0;

    // A loaded file that disappeared or went bad since loading.
    auto gone = tmp["gone.wav"];
    vyrTestFiles::writeSine (gone, 44100.0, 2, 1000);
    p->loadAudioFile (gone);
    gone.replaceWithText ("no longer audio");
    EXPECT_EQ (p->exportMastered (tmp["y.wav"], Format::wav), "gone.wav was moved, deleted or changed: load it again");
    gone.deleteFile();
    EXPECT_EQ (p->exportMastered (tmp["y.wav"], Format::wav), "gone.wav was moved, deleted or changed: load it again");
    EXPECT_FALSE (tmp["y.wav"].exists());
}

TEST (MasteredExport, LiveStateIsRestoredExactlyAfterSuccessAndFailure)
{
    ScratchDir tmp;
    auto song = tmp["song.wav"];
    vyrTestFiles::writeSine (song, 44100.0, 2, 44100);
    juce::AudioBuffer<float> input (2, 512);
    vyrTestSignals::fillNoiseAllChannels (input, 9, 0.4f);

    auto liveBlocks = [&input] (VyrAudioProcessor& p)
    {
        juce::AudioBuffer<float> out (2, 512 * 6);
        for (int b = 0; b < 6; ++b)
        {
            juce::AudioBuffer<float> block (input);
            p.processMasteredBlock (block, true, -1.0);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * 512, block, ch, 0, 512);
        }
        return out;
    };
    auto setUp = [&song] (VyrAudioProcessor& p)
    {
        vyrTest::setParam (p, "masterTrim", 20.0f);
        vyrTest::setParam (p, "reverb_enabled", 1.0f);
        vyrTest::setParam (p, "delay_enabled", 1.0f);
        p.loadAudioFile (song);
        p.prepareToPlay (48000.0, 512);
    };

    auto fresh = vyrTest::makeProcessor (15);
    vyrTest::prepare (*fresh, 48000.0, 512);
    setUp (*fresh);
    const auto expected = liveBlocks (*fresh);

    for (int failing : { 0, 1, 2 })
    {
        auto p = vyrTest::makeProcessor (15);
        vyrTest::prepare (*p, 48000.0, 512);
        setUp (*p);
        juce::String result;
        if (failing == 0)
            result = p->exportMastered (tmp["ok.wav"], Format::wav);
        else if (failing == 1)
        {
            DiskSpaceLimit limit (30000);
            result = p->exportMastered (tmp["full.wav"], Format::wav);
        }
        else
        {
            // The song cut short part-way through the render.
            const auto copy = tmp["cut.wav"];
            ASSERT_TRUE (song.copyFileTo (copy));
            p->loadAudioFile (copy);
            p->prepareToPlay (48000.0, 512);
            p->exportBlockObserver = [&copy] (juce::int64) { ::truncate (copy.getFullPathName().toRawUTF8(), copy.getSize() / 2); };
            result = p->exportMastered (tmp["cut-master.wav"], Format::wav);
            EXPECT_FALSE (tmp["cut-master.wav"].exists());
        }
        EXPECT_EQ (result.isEmpty(), failing == 0) << result;
        EXPECT_FALSE (p->isSuspended());
        EXPECT_EQ (p->hostSampleRate, 48000.0);
        const auto after = liveBlocks (*p);
        int mismatches = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < after.getNumSamples(); ++i)
                mismatches += after.getSample (ch, i) != expected.getSample (ch, i);
        EXPECT_EQ (mismatches, 0) << (failing ? "after a failed export" : "after an export");
    }
}

TEST (MasteredExport, PlaybackResumesAfterExport)
{
    ScratchDir tmp;
    auto song = tmp["song.wav"];
    vyrTestFiles::writeSine (song, 44100.0, 2, 4410);
    auto p = standalone();
    p->loadAudioFile (song);
    p->playFile();
    ASSERT_TRUE (p->transport.isPlaying());
    ASSERT_EQ (p->exportMastered (tmp["m.ogg"], Format::ogg), "");
    EXPECT_TRUE (p->transport.isPlaying());
    p->transport.stop();
    EXPECT_GT (tmp["m.ogg"].getSize(), 0);
}

// A loudness recipe switches the limiter's True Peak on; the file the export writes must then read at
// or under the recipe's ceiling on a 4x true-peak meter, also after 24-bit rounding and a resample.
// The song is hot and full of inter-sample peaks: a square, a tone at a quarter of the rate sampled
// off its crests, and noise bursts.
TEST (MasteredExport, LoudnessRecipeHoldsItsTruePeakCeilingInTheFile)
{
    // Loudness row; bit depth 2 = 32-bit float, 1 = 24-bit; rate 0 = the song's, 2 = 48 kHz.
    struct Case { int lufs, bitDepthChoice, sampleRateChoice; };
    const Case cases[] = { { 4, 2, 0 }, { 1, 1, 0 }, { 3, 1, 2 } };

    ScratchDir tmp;
    auto song = tmp["hot.wav"];
    const double rate = 44100.0;
    const int frames = 3 * 44100;
    juce::Random rng (97);
    vyrTestFiles::writeWav (song, rate, 2, frames, [&] (int ch, int i)
                            {
                                const double t = i / rate;
                                const float square = std::sin (2.0 * M_PI * 997.0 * t + ch) >= 0.0 ? 0.55f : -0.55f;
                                const float tone = 0.45f * (float) std::sin (2.0 * M_PI * 11025.0 * t + M_PI / 4);
                                const float burst = (i % 22050) < 2205 ? 0.5f * (2.0f * rng.nextFloat() - 1.0f) : 0.0f;
                                return square + tone + burst;
                            }, 32);

    for (const auto& c : cases)
    {
        auto p = standalone();
        p->loadAudioFile (song);
        ASSERT_TRUE (p->fileLoaded);
        vyrRecipeTest::asRecipe (*p, [&] { vyrQuarn::applyLufs (p->apvts, c.lufs, true); });
        ASSERT_GE (p->apvts.getRawParameterValue ("limiter_truePeak")->load(), 0.5f);
        const double ceiling = p->apvts.getRawParameterValue ("limiter_ceiling")->load();

        p->exportInfo.bitDepthChoice = c.bitDepthChoice;
        p->exportInfo.sampleRateChoice = c.sampleRateChoice;
        const auto dest = tmp["master.wav"];
        ASSERT_EQ (p->exportMastered (dest, Format::wav), "");
        const auto out = vyrTestFiles::readAll (dest);
        ASSERT_EQ (out.rate, c.sampleRateChoice == 0 ? rate : vyrAudioIo::kRateHz[c.sampleRateChoice]);

        const double tp = vyrTest::truePeakDb (out.audio, 4, 6, 5.0);
        const double samplePeak = vyrTest::truePeakDb (out.audio, 1, 1, 1.0);
        const auto what = "loudness " + std::to_string (c.lufs) + ", bits " + std::to_string (c.bitDepthChoice)
                          + ", rate " + std::to_string (c.sampleRateChoice) + ": true peak " + std::to_string (tp)
                          + " dBTP, ceiling " + std::to_string (ceiling);
        EXPECT_LE (tp, ceiling + 0.05) << what;
        EXPECT_GT (samplePeak, ceiling - 1.5) << what << " (it limits, it does not mute)";
    }
}

namespace
{
// Lag (in samples, within ±range) at which `out` best matches `ref` over the first `frames`
// frames of channel 0, and the normalised correlation there.
std::pair<int, double> bestLag (const juce::AudioBuffer<float>& ref, const juce::AudioBuffer<float>& out, int frames, int range)
{
    const float* a = ref.getReadPointer (0);
    const float* b = out.getReadPointer (0);
    double ea = 0.0, eb = 0.0;
    for (int i = 0; i < frames; ++i)
        ea += (double) a[i] * a[i], eb += (double) b[i] * b[i];
    std::pair<int, double> best { 0, -2.0 };
    for (int lag = -range; lag <= range; ++lag)
    {
        double sum = 0.0;
        for (int i = std::max (0, -lag); i < std::min (frames, out.getNumSamples() - lag); ++i)
            sum += (double) a[i] * b[i + lag];
        const double c = sum / std::sqrt (ea * eb + 1e-30);
        if (c > best.second)
            best = { lag, c };
    }
    return best;
}
}

// The master lines up with its source at lag 0, whatever delay the chain's limiter brings
// (lookahead, oversampling, true-peak guard), and keeps its whole tail after the song's last sample.
TEST (MasteredExport, MasterLinesUpWithItsSourceWhateverTheChainsLatency)
{
    ScratchDir tmp;
    const double rate = 44100.0;
    const int frames = 44100;
    auto song = tmp["beat.wav"];
    juce::Random rng (4711);
    vyrTestFiles::writeWav (song, rate, 2, frames, [&] (int, int i)
                            {
                                // Bursts of white noise every quarter second: broadband, so the
                                // correlation peaks sharply at the one lag where the edges meet.
                                const double beat = std::fmod (i / rate, 0.25);
                                const float level = beat < 0.06 ? 0.3f : 0.02f;
                                return level * (2.0f * rng.nextFloat() - 1.0f);
                            }, 32);
    const auto source = vyrTestFiles::readAll (song);

    struct Case
    {
        const char* what;
        std::function<void (VyrAudioProcessor&)> set;
        int minLatency;
        int product = 0;
    };
    // A bypassed chain delays nothing, whatever latency its limiter's settings report.
    auto bypassed = [] (bool truePeak)
    {
        return [truePeak] (VyrAudioProcessor& p)
        {
            vyrTest::setParam (p, "limiter_truePeak", truePeak ? 1.0f : 0.0f);
            vyrTest::setParam (p, "bypass", 1.0f);
        };
    };
    const Case cases[] = {
        { "defaults", [] (VyrAudioProcessor&) {}, 0 },
        { "a loudness recipe's limiter", [] (VyrAudioProcessor& p)
          {
              // The limiter as the recipe sets it (the rest of the recipe colours the sound, which
              // is not what is measured here).
              auto withRecipe = standalone (0);
              vyrRecipeTest::asRecipe (*withRecipe, [&] { vyrQuarn::applyLufs (withRecipe->apvts, 1, true); });
              for (auto* param : withRecipe->getParameters())
                  if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param); ranged != nullptr && ranged->getParameterID().startsWith ("limiter_"))
                      p.apvts.getParameter (ranged->getParameterID())->setValueNotifyingHost (ranged->getValue());
          }, 1 },
        { "lookahead 5 ms, 4x, true peak", [] (VyrAudioProcessor& p)
          {
              vyrTest::setParam (p, "limiter_lookahead", 5.0f);
              vyrTest::setParam (p, "limiter_oversampling", 2.0f);
              vyrTest::setParam (p, "limiter_truePeak", 1.0f);
          }, 220 },
        { "bypassed at the defaults", bypassed (false), 1 },
        { "bypassed with true peak on", bypassed (true), 60 },
        { "VYR Quarn bypassed with true peak on", bypassed (true), 60, 15 },
    };
    for (const auto& c : cases)
    {
        auto p = standalone (c.product);
        c.set (*p);
        p->loadAudioFile (song);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        p->syncChainFromApvts();
        const int latency = p->latencyForCurrentSettings();
        EXPECT_GE (latency, c.minLatency) << c.what << ": the case must give the chain a latency to make up for";

        p->exportInfo.bitDepthChoice = 2;
        const auto dest = tmp["master.wav"];
        ASSERT_EQ (p->exportMastered (dest, Format::wav), "") << c.what;
        const auto out = vyrTestFiles::readAll (dest);
        EXPECT_EQ (out.audio.getNumSamples(), frames + std::llround (rate * 0.25)) << c.what;
        const auto [lag, correlation] = bestLag (source.audio, out.audio, frames, latency + 64);
        EXPECT_EQ (lag, 0) << c.what << " (latency " << latency << ")";
        EXPECT_GT (correlation, 0.8) << c.what;
        // The null against the source, level matched, is deepest at lag 0.
        auto nullDepth = [&] (int shift)
        {
            double residual = 0.0, energy = 0.0, cross = 0.0, own = 0.0;
            for (int i = 64; i < frames - 64; ++i)
                cross += (double) out.audio.getSample (0, i + shift) * source.audio.getSample (0, i),
                    own += (double) source.audio.getSample (0, i) * source.audio.getSample (0, i);
            const double gain = cross / own;
            for (int i = 64; i < frames - 64; ++i)
            {
                const double d = out.audio.getSample (0, i + shift) - gain * source.audio.getSample (0, i);
                residual += d * d;
                energy += (double) out.audio.getSample (0, i + shift) * out.audio.getSample (0, i + shift);
            }
            return 10.0 * std::log10 (residual / energy);
        };
        const double atZero = nullDepth (0);
        for (int shift : { -1, 1, latency })
            if (shift != 0)
                EXPECT_LT (atZero, nullDepth (shift) - 3.0) << c.what << ": null at lag 0 " << atZero << " dB, at " << shift;
    }
}

namespace
{
struct stat statOf (const juce::File& f)
{
    struct stat info {};
    ::stat (f.getFullPathName().toRawUTF8(), &info);
    return info;
}

bool laterThan (const timespec& a, const timespec& b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// Sets a file's access and modification times to those of `times`, to the nanosecond (touch -r).
void setTimesOf (const juce::File& f, const struct stat& times)
{
    const timespec both[2] = { times.st_atim, times.st_mtim };
    ::utimensat (AT_FDCWD, f.getFullPathName().toRawUTF8(), both, 0);
}
}

// A song that goes away or changes under the player: the player stops and lets go of it, and the
// export says what happened instead of decoding whatever the file now holds.
TEST (FileLoad, LoadedFileThatGoesAwayOrChangesIsLetGoWithAReason)
{
    ScratchDir tmp;
    auto other = tmp["other.wav"];
    vyrTestFiles::writeSine (other, 44100.0, 2, 44100, 1000.0);
    const struct
    {
        const char* what;
        std::function<void (const juce::File&)> change;
    } cases[] = {
        { "deleted", [] (const juce::File& f) { f.deleteFile(); } },
        { "moved", [&] (const juce::File& f) { f.moveFileTo (tmp["elsewhere.wav"]); } },
        { "replaced by another file", [&] (const juce::File& f) { other.copyFileTo (tmp["swap.wav"]); tmp["swap.wav"].moveFileTo (f); } },
        { "rewritten in place, same size", [&] (const juce::File& f)
          {
              const auto when = f.getLastModificationTime();
              juce::MemoryBlock bytes;
              other.loadFileAsData (bytes);
              juce::FileOutputStream out (f);
              out.setPosition (0);
              out.write (bytes.getData(), bytes.getSize());
              out.flush();
              f.setLastModificationTime (when + juce::RelativeTime::seconds (10));
          } },
        { "rewritten in place, same size and modification time", [&] (const juce::File& f)
          {
              const auto before = statOf (f);
              // File systems stamp status changes from a clock that may move in steps of
              // milliseconds or seconds: the rewrite waits (two seconds at most) until it has moved.
              const auto tick = tmp["tick"];
              tick.replaceWithText ("tick");
              for (const auto end = juce::Time::getMillisecondCounter() + 2000; ! laterThan (statOf (tick).st_ctim, before.st_ctim)
                                                                              && juce::Time::getMillisecondCounter() < end;)
              {
                  juce::Thread::sleep (1);
                  ::chmod (tick.getFullPathName().toRawUTF8(), (statOf (tick).st_mode & 0777) ^ 0100);
              }
              juce::MemoryBlock bytes;
              other.loadFileAsData (bytes);
              {
                  juce::FileOutputStream out (f);
                  out.setPosition (0);
                  out.write (bytes.getData(), bytes.getSize());
              }
              setTimesOf (f, before);
              const auto after = statOf (f);
              ASSERT_EQ (after.st_size, before.st_size);
              ASSERT_EQ (after.st_ino, before.st_ino);
              ASSERT_FALSE (laterThan (after.st_mtim, before.st_mtim) || laterThan (before.st_mtim, after.st_mtim));
          } },
        { "replaced by a copy of the same size and modification time", [&] (const juce::File& f)
          {
              const auto before = statOf (f);
              const auto swap = tmp["swap.wav"];
              ASSERT_TRUE (other.copyFileTo (swap));
              setTimesOf (swap, before);
              ASSERT_EQ (::rename (swap.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0);
          } },
    };
    for (const auto& c : cases)
    {
        auto victim = tmp["victim.wav"];
        vyrTestFiles::writeSine (victim, 44100.0, 2, 44100);
        auto p = standalone();
        p->loadAudioFile (victim);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        // Stopping the player waits up to a second for an audio callback this test has not: one
        // case plays.
        const bool play = &c == &cases[0];
        if (play)
            p->playFile();
        EXPECT_TRUE (p->checkLoadedFile()) << c.what << ": nothing changed yet";
        EXPECT_EQ (p->transport.isPlaying(), play);

        c.change (victim);
        EXPECT_FALSE (p->checkLoadedFile()) << c.what;
        const juce::String says ("victim.wav was moved, deleted or changed: load it again");
        EXPECT_FALSE (p->transport.isPlaying()) << c.what;
        EXPECT_FALSE (p->fileLoaded) << c.what;
        EXPECT_EQ (p->loadError, says) << c.what;
        EXPECT_EQ (p->lostFileCount, 1) << c.what;
        EXPECT_EQ (p->exportMastered (tmp["m.wav"], Format::wav), says) << c.what;
        EXPECT_FALSE (tmp["m.wav"].exists());
        p->playFile();
        EXPECT_FALSE (p->transport.isPlaying()) << c.what;
        EXPECT_TRUE (p->checkLoadedFile()) << c.what << ": said once";
        EXPECT_EQ (p->lostFileCount, 1);

        // Loading it again is the way back.
        vyrTestFiles::writeSine (victim, 44100.0, 2, 44100);
        p->loadAudioFile (victim);
        EXPECT_TRUE (p->fileLoaded);
        EXPECT_EQ (p->loadError, "");
        EXPECT_EQ (p->exportMastered (tmp["m.wav"], Format::wav), "") << c.what;
        tmp["elsewhere.wav"].deleteFile();
        tmp["m.wav"].deleteFile();
    }
}

// Reasons that say what happened: an empty file is empty; a disk that fills up during an export
// is full, and the master already there is kept.
TEST (MasteredExport, EmptyFileAndFullDiskAreNamed)
{
    ScratchDir tmp;
    auto p = standalone();
    auto empty = tmp["empty.wav"];
    ASSERT_TRUE (empty.create().wasOk());
    p->loadAudioFile (empty);
    EXPECT_EQ (p->loadError, "Couldn't read empty.wav: the file is empty.");
    EXPECT_FALSE (p->fileLoaded);

    // A small file system of its own (root may mount one; elsewhere this part is skipped).
    auto small = tmp["small-disk"];
    ASSERT_TRUE (small.createDirectory());
    if (::mount ("tmpfs", small.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (not root)";
    const juce::ScopeGuard unmount { [&] { ::umount (small.getFullPathName().toRawUTF8()); } };

    auto song = tmp["song.wav"];
    juce::Random rng (5);
    // Noise: about 800 kB as a 24-bit master, which not even FLAC makes small.
    vyrTestFiles::writeWav (song, 44100.0, 2, 3 * 44100, [&] (int, int) { return 0.3f * (2.0f * rng.nextFloat() - 1.0f); });
    p->loadAudioFile (song);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    auto yesterday = small.getChildFile ("master.wav");
    yesterday.replaceWithText ("the master the user made yesterday");
    EXPECT_EQ (p->exportMastered (yesterday, Format::wav), "Couldn't write master.wav: the disk is full. The existing master.wav was kept.");
    EXPECT_EQ (yesterday.loadFileAsString(), "the master the user made yesterday");
    EXPECT_EQ (small.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "nothing partial stays behind";
    EXPECT_EQ (p->exportMastered (small.getChildFile ("new.flac"), Format::flac), "Couldn't write new.flac: the disk is full.");
    EXPECT_FALSE (small.getChildFile ("new.flac").exists());
}

namespace
{
// Complex amplitude of `hz` in channel 0 of `audio` (at `rate`) over [from, from + seconds), under
// a Hann window: a sine of amplitude a reads |a|, and its phase is taken against time zero of the
// file, so two files of one master at different rates read the same phase when they line up.
// The window's sidelobes fall fast enough to read -100 dBFS a few hundred hertz from a loud tone.
std::complex<double> windowedPhasor (const juce::AudioBuffer<float>& audio, double rate, double hz, double from, double seconds)
{
    const int start = (int) std::lround (from * rate), n = (int) std::lround (seconds * rate);
    std::complex<double> acc (0.0, 0.0);
    double weight = 0.0;
    const float* x = audio.getReadPointer (0);
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / (n - 1));
        acc += w * (double) x[start + i] * std::polar (1.0, -2.0 * M_PI * hz * (start + i) / rate);
        weight += w;
    }
    return acc * (2.0 / weight);
}

// A song of sines of amplitude 0.2 at `tones`, half a second at `rate`, stereo.
void writeTones (const juce::File& file, double rate, std::vector<double> tones, double seconds = 0.5)
{
    vyrTestFiles::writeWav (file, rate, 2, (int) std::lround (seconds * rate), [rate, tones] (int, int i)
                            {
                                double v = 0.0;
                                for (const double hz : tones)
                                    v += 0.2 * std::sin (2.0 * M_PI * hz * i / rate);
                                return (float) v;
                            }, 32);
}
}

// An export at another rate than the song's is band-limited: a tone above the delivery's Nyquist
// leaves nothing at its alias, a raised rate carries no image, the passband keeps its level and
// phase (the copy lines up with the master at the song's rate at lag 0), and the length is the one
// the rates give. The chain is bypassed, so both exports hold the same master.
TEST (MasteredExport, AnotherRateIsBandLimitedAndLinesUp)
{
    struct Case
    {
        double songRate;
        int rateChoice;
        std::vector<double> passband;
        double beyond, foldsTo; // a tone the conversion must remove, and where it would land
    };
    const Case cases[] = {
        { 48000.0, 1, { 1000.0, 19000.0 }, 23000.0, 21100.0 }, // to 44.1 kHz: above the new Nyquist
        { 96000.0, 1, { 1000.0, 19000.0 }, 30000.0, 14100.0 }, // to 44.1 kHz from a high rate
        { 44100.0, 4, { 1000.0, 20000.0 }, 0.0, 24100.0 },     // raised to 96 kHz: the image of 20 kHz
    };
    ScratchDir tmp;
    for (const auto& c : cases)
    {
        const double target = vyrAudioIo::kRateHz[c.rateChoice];
        const auto what = juce::String (c.songRate) + " -> " + juce::String (target);
        auto tones = c.passband;
        if (c.beyond > 0.0)
            tones.push_back (c.beyond);
        auto song = tmp["tones.wav"];
        writeTones (song, c.songRate, tones);
        auto p = standalone();
        vyrTest::setParam (*p, "bypass", 1.0f);
        p->loadAudioFile (song);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        p->exportInfo.bitDepthChoice = 2;
        ASSERT_EQ (p->exportMastered (tmp["same.wav"], Format::wav), "");
        p->exportInfo.sampleRateChoice = c.rateChoice;
        ASSERT_EQ (p->exportMastered (tmp["other.wav"], Format::wav), "");
        const auto master = vyrTestFiles::readAll (tmp["same.wav"]);
        const auto out = vyrTestFiles::readAll (tmp["other.wav"]);
        ASSERT_EQ (out.rate, target);
        EXPECT_EQ (out.audio.getNumSamples(), vyrAudioIo::resampledLength (master.audio.getNumSamples(), c.songRate, target)) << what;

        for (const double hz : c.passband)
        {
            const auto a = windowedPhasor (master.audio, c.songRate, hz, 0.1, 0.3);
            const auto b = windowedPhasor (out.audio, target, hz, 0.1, 0.3);
            ASSERT_GT (std::abs (a), 0.1) << what;
            EXPECT_NEAR (vyrTestSignals::toDb (std::abs (b) / std::abs (a)), 0.0, 0.01) << what << ", " << hz << " Hz";
            // A lag of a tenth of a sample turns 19 kHz by 16 degrees at 44.1 kHz.
            const double lagSamples = std::arg (b / a) / (2.0 * M_PI * hz) * target;
            EXPECT_NEAR (lagSamples, 0.0, 0.01) << what << ", " << hz << " Hz";
        }
        EXPECT_LT (vyrTestSignals::toDb (std::abs (windowedPhasor (out.audio, target, c.foldsTo, 0.1, 0.3))), -100.0) << what;
    }
}

// The lossy exports convert to their own rates through the same conversion: a 96 kHz song's MP3
// (at 44.1 kHz) holds no alias, and a song above the rates Vorbis takes is delivered as an Ogg at
// 48 kHz, with the song still loaded and named.
TEST (MasteredExport, LossyExportsAtTheirOwnRateAreBandLimited)
{
    struct Case
    {
        double songRate;
        Format format;
        double rate, foldsTo; // of the 30 kHz tone in the song
    };
    const Case cases[] = {
        { 96000.0, Format::mp3, 44100.0, 14100.0 },
        { 384000.0, Format::ogg, 48000.0, 18000.0 },
        { 352800.0, Format::ogg, 48000.0, 18000.0 },
    };
    ScratchDir tmp;
    for (const auto& c : cases)
    {
        const auto what = juce::String (vyrAudioIo::specOf (c.format).name) + " of a " + juce::String (c.songRate) + " Hz song";
        auto song = tmp["high.wav"];
        writeTones (song, c.songRate, { 1000.0, 30000.0 });
        auto p = standalone();
        vyrTest::setParam (*p, "bypass", 1.0f);
        p->loadAudioFile (song);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        const auto dest = tmp[juce::String ("master.") + vyrAudioIo::specOf (c.format).extension];
        ASSERT_EQ (p->exportMastered (dest, c.format), "") << what;
        EXPECT_TRUE (p->fileLoaded);
        EXPECT_EQ (p->loadedName, "high.wav");

        const auto out = vyrTestFiles::readAll (dest);
        ASSERT_EQ (out.rate, c.rate) << what;
        const auto expected = vyrAudioIo::resampledLength (std::llround (0.75 * c.songRate), c.songRate, c.rate);
        EXPECT_NEAR ((double) out.audio.getNumSamples(), (double) expected, 3.0 * 1152) << what;
        EXPECT_NEAR (std::abs (windowedPhasor (out.audio, c.rate, 1000.0, 0.1, 0.3)), 0.2, 0.02) << what;
        EXPECT_LT (vyrTestSignals::toDb (std::abs (windowedPhasor (out.audio, c.rate, c.foldsTo, 0.1, 0.3))), -70.0) << what;
    }
}

// Integer samples are the float master rounded to the nearest step: 24 bits within half a step,
// 16 bits TPDF-dithered then rounded (no offset, about -96.3 dBFS of error), in every integer
// format and after a conversion of the rate; dithered silence takes -1, 0 and +1.
TEST (MasteredExport, IntegerExportsRoundToTheNearestStep)
{
    struct Case
    {
        Format format;
        int depthChoice, rateChoice, bits;
    };
    const Case cases[] = {
        { Format::wav, 0, 0, 16 },
        { Format::aiff, 0, 0, 16 },
        { Format::flac, 0, 0, 16 },
        { Format::wav, 1, 0, 24 },
        { Format::aiff, 1, 0, 24 },
        { Format::flac, 1, 0, 24 },
        { Format::wav, 0, 2, 16 },
        { Format::flac, 1, 2, 24 },
    };
    ScratchDir tmp;
    auto song = tmp["song.wav"];
    juce::Random rng (11);
    vyrTestFiles::writeWav (song, 44100.0, 2, 22050, [&rng] (int, int i)
                            { return 0.3f * (float) std::sin (i * 0.05) + 0.05f * (rng.nextFloat() - 0.5f); }, 32);
    auto p = standalone();
    vyrTest::setParam (*p, "bypass", 1.0f);
    p->loadAudioFile (song);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;

    for (const auto& c : cases)
    {
        const auto what = juce::String (vyrAudioIo::specOf (c.format).name) + " " + juce::String (c.bits) + " bits, rate choice " + juce::String (c.rateChoice);
        p->exportInfo.sampleRateChoice = c.rateChoice;
        p->exportInfo.bitDepthChoice = 2;
        ASSERT_EQ (p->exportMastered (tmp["float.wav"], Format::wav), "");
        p->exportInfo.bitDepthChoice = c.depthChoice;
        const auto dest = tmp[juce::String ("int.") + vyrAudioIo::specOf (c.format).extension];
        ASSERT_EQ (p->exportMastered (dest, c.format), "") << what;
        const auto master = vyrTestFiles::readAll (tmp["float.wav"]);
        const auto out = vyrTestFiles::readAll (dest);
        ASSERT_EQ (out.bits, (unsigned int) c.bits) << what;
        ASSERT_EQ (out.audio.getNumSamples(), master.audio.getNumSamples()) << what;

        const double steps = std::ldexp (1.0, c.bits - 1);
        double sum = 0.0, squares = 0.0, largest = 0.0;
        const int n = master.audio.getNumSamples();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const double e = ((double) out.audio.getSample (ch, i) - (double) master.audio.getSample (ch, i)) * steps;
                sum += e;
                squares += e * e;
                largest = std::max (largest, std::abs (e));
            }
        EXPECT_NEAR (sum / (2 * n), 0.0, 0.05) << what << ": mean error in steps";
        if (c.bits == 24)
            EXPECT_LE (largest, 0.5 + 1.0e-6) << what;
        else
        {
            EXPECT_NEAR (vyrTestSignals::toDb (std::sqrt (squares / (2 * n)) / steps), -96.3, 0.8) << what;
            EXPECT_LE (largest, 1.5 + 1.0e-6) << what;
        }
    }

    // Digital silence at 16 bits: the dither's three values around zero, about 1/8, 3/4 and 1/8.
    auto silence = tmp["silence.wav"];
    vyrTestFiles::writeWav (silence, 44100.0, 2, 22050, [] (int, int) { return 0.0f; });
    p->loadAudioFile (silence);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    p->exportInfo.sampleRateChoice = 0;
    p->exportInfo.bitDepthChoice = 0;
    ASSERT_EQ (p->exportMastered (tmp["silence16.wav"], Format::wav), "");
    const auto out = vyrTestFiles::readAll (tmp["silence16.wav"]);
    std::map<int, int> counts;
    int total = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.audio.getNumSamples(); ++i, ++total)
            ++counts[(int) std::lround (out.audio.getSample (ch, i) * 32768.0)];
    EXPECT_EQ (counts.size(), 3u);
    EXPECT_NEAR (counts[-1] / (double) total, 0.125, 0.02);
    EXPECT_NEAR (counts[0] / (double) total, 0.75, 0.03);
    EXPECT_NEAR (counts[1] / (double) total, 0.125, 0.02);
}

namespace
{
// The body of the first box of type `type` in an MP4 file's bytes (a plain search: the types
// read here appear once, in the movie header).
const juce::uint8* mp4Box (const juce::MemoryBlock& data, const char* type)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    for (size_t i = 4; i + 4 <= data.getSize(); ++i)
        if (std::memcmp (bytes + i, type, 4) == 0)
            return bytes + i + 4;
    return nullptr;
}

juce::uint64 bigEndian (const juce::uint8* p, int bytes)
{
    juce::uint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}
}

// An M4A/MP4 records its length to the sample: the edit list that players honour plays exactly the
// master (a length that is no whole number of milliseconds), after the encoder's priming.
TEST (MasteredExport, AacEditListGivesTheLengthToTheSample)
{
    struct Case
    {
        Format format;
        double rate;
        int frames;
    };
    const Case cases[] = { { Format::m4a, 44100.0, 22087 }, { Format::mp4, 48000.0, 24029 } };
    ScratchDir tmp;
    for (const auto& c : cases)
    {
        const juce::String name = vyrAudioIo::specOf (c.format).name;
        auto song = tmp["odd.wav"];
        vyrTestFiles::writeSine (song, c.rate, 2, c.frames, 440.0, 0.3f);
        auto p = standalone();
        p->loadAudioFile (song);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        const auto dest = tmp[juce::String ("odd.") + vyrAudioIo::specOf (c.format).extension];
        ASSERT_EQ (p->exportMastered (dest, c.format), "") << name;
        const juce::int64 master = c.frames + std::llround (c.rate * 0.25);
        ASSERT_NE (master * 1000 % (juce::int64) c.rate, 0) << "the case must not be whole milliseconds";

        juce::MemoryBlock data;
        ASSERT_TRUE (dest.loadFileAsData (data));
        const auto* mvhd = mp4Box (data, "mvhd");
        const auto* elst = mp4Box (data, "elst");
        ASSERT_NE (mvhd, nullptr);
        ASSERT_NE (elst, nullptr);
        const bool mvhdLong = mvhd[0] == 1;
        const auto timescale = bigEndian (mvhd + (mvhdLong ? 20 : 12), 4);
        ASSERT_EQ (bigEndian (elst + 4, 4), 1u) << name << ": one edit";
        const int field = elst[0] == 1 ? 8 : 4;
        const auto duration = bigEndian (elst + 8, field);
        const auto mediaTime = bigEndian (elst + 8 + field, field);
        EXPECT_EQ (duration * (juce::uint64) c.rate % timescale, 0u) << name << ": the edit is a whole number of samples";
        EXPECT_EQ ((juce::int64) (duration * (juce::uint64) c.rate / timescale), master) << name << " (movie timescale " << timescale << ")";
        EXPECT_EQ (mediaTime, 1024u) << name << ": the encoder's priming is skipped";
    }
}
