#include "Files/PlaybackConverter.h"

#include "Files/ResampleCopy.h"

#include <cmath>
#include <numeric>
#include <soxr.h>

namespace vyrAudioIo
{
namespace
{
constexpr int kFeedBlock = 4096; // song frames the converter takes at a time
constexpr int kOutBlock = 4096;  // device frames the converter makes at a time

juce::int64 floorDiv (juce::int64 a, juce::int64 b) noexcept
{
    const auto q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
}

PlaybackConverter::PlaybackConverter (juce::PositionableAudioSource& s, double rate)
    : song (s)
    , songRate (rate > 0.0 ? rate : 44100.0)
    , input (2, kFeedBlock)
    , fedFrames (2 * kFeedBlock, true)
    , madeFrames (2 * kOutBlock, true)
{
    length = song.getTotalLength();
}

void PlaybackConverter::prepareToPlay (int samplesPerBlockExpected, double rate)
{
    song.prepareToPlay (samplesPerBlockExpected, rate);
    converter.reset();
    primed = false;

    // Whole rates: every rate a song or a device runs at is one, and the restart grid needs them.
    from = (juce::int64) std::llround (songRate);
    to = (juce::int64) std::llround (rate);
    converting = to > 0 && from > 0 && to != from;
    if (! converting)
    {
        length = song.getTotalLength();
        return;
    }
    const auto common = std::gcd (from, to);
    songPeriod = from / common;
    devicePeriod = to / common;
    // The filter reaches about a hundred frames of the lower rate to either side of a frame (its
    // response is 140 dB down there): more than twice that, converted from the song before the
    // place asked for and dropped, leaves no trace of a restart.
    preroll = (juce::int64) std::ceil (256.0 * std::max (1.0, (double) to / (double) from));
    length = resampledLength (song.getTotalLength(), (double) from, (double) to);
}

void PlaybackConverter::releaseResources()
{
    song.releaseResources();
}

juce::int64 PlaybackConverter::getTotalLength() const
{
    return length.load();
}

bool PlaybackConverter::isLooping() const
{
    return song.isLooping();
}

void PlaybackConverter::setLooping (bool shouldLoop)
{
    song.setLooping (shouldLoop);
}

juce::int64 PlaybackConverter::getNextReadPosition() const
{
    // Passing through, the song's own count answers, as it does where the song is played directly.
    return converting ? position.load() : song.getNextReadPosition();
}

void PlaybackConverter::setNextReadPosition (juce::int64 newPosition)
{
    if (! converting)
    {
        song.setNextReadPosition (newPosition);
        position = newPosition;
        return;
    }
    // The converter restarts at the next read, once, however many seeks come before it; a seek to
    // where it already stands keeps it running.
    if (primed && newPosition == position.load())
        return;
    position = newPosition;
    primed = false;
}

void PlaybackConverter::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (! converting)
    {
        song.getNextAudioBlock (info);
        return;
    }
    if (info.numSamples <= 0)
        return;
    if (! primed)
        restartAt (position.load());
    if (converter == nullptr)
    {
        // No converter could be made: silence, and another try at the next read.
        info.clearActiveBufferRegion();
        position += info.numSamples;
        return;
    }

    auto& buffer = *info.buffer;
    for (int done = 0; done < info.numSamples;)
    {
        const int n = std::min (kOutBlock, info.numSamples - done);
        convert (buffer.getWritePointer (0, info.startSample + done),
                 buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, info.startSample + done) : nullptr, n);
        done += n;
    }
    for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, info.startSample, info.numSamples);
    position += info.numSamples;
}

void PlaybackConverter::restartAt (juce::int64 at)
{
    // The place in the song, in device frames: positions past the end count on from its start
    // while it loops.
    const auto total = length.load();
    auto place = at;
    if (song.isLooping() && total > 0)
        place = ((at % total) + total) % total;
    place = std::max ((juce::int64) 0, place);

    // Start a whole number of common stretches in, the prerolled frames before the place asked
    // for: device frame k of the restart then lies exactly at the song's time k / device rate.
    // Before the song's start a looping song brings its end, as a pass through the join does;
    // otherwise the converter begins afresh at frame 0, whose silent history is what a start from
    // there has. (A loop lasts the song's own length, which the device's frames round: each pass
    // through the join moves what is heard by less than half a frame against the position, until
    // the next seek.)
    const auto stretches = song.isLooping() ? floorDiv (place - preroll, devicePeriod)
                                            : std::max ((juce::int64) 0, floorDiv (place - preroll, devicePeriod));
    // A fresh converter (the library's own reset loses its rates): made here, on the read-ahead
    // thread, never in the audio callback.
    converter = createConverter ((double) from, (double) to, true);
    if (converter == nullptr)
        return;
    soxr_set_input_fn (converter.get(), feedThunk, this, (size_t) kFeedBlock);
    feedPosition = stretches * songPeriod;
    primed = true;
    for (auto drop = place - stretches * devicePeriod; drop > 0;)
    {
        const int n = (int) std::min ((juce::int64) kOutBlock, drop);
        convert (nullptr, nullptr, n);
        drop -= n;
    }
}

void PlaybackConverter::convert (float* left, float* right, int numFrames)
{
    for (int done = 0; done < numFrames;)
    {
        const auto made = (int) soxr_output (converter.get(), madeFrames.get(), (size_t) (numFrames - done));
        if (made <= 0)
        {
            // The converter failed (it never runs out: the song is followed by silence): silence,
            // and a fresh start at the next read.
            if (left != nullptr)
                juce::FloatVectorOperations::clear (left + done, numFrames - done);
            if (right != nullptr)
                juce::FloatVectorOperations::clear (right + done, numFrames - done);
            primed = false;
            return;
        }
        const float* frames = madeFrames.get();
        for (int i = 0; i < made; ++i)
        {
            if (left != nullptr)
                left[done + i] = frames[2 * i];
            if (right != nullptr)
                right[done + i] = frames[2 * i + 1];
        }
        done += made;
    }
}

size_t PlaybackConverter::feedThunk (void* self, const void** data, size_t wanted)
{
    auto& me = *static_cast<PlaybackConverter*> (self);
    const auto made = me.feed (wanted);
    *data = me.fedFrames.get();
    return made;
}

size_t PlaybackConverter::feed (size_t wanted)
{
    const int n = (int) std::min (wanted, (size_t) kFeedBlock);
    const auto total = song.getTotalLength();
    const bool looping = song.isLooping() && total > 0;
    for (int done = 0; done < n;)
    {
        const auto at = looping ? ((feedPosition % total) + total) % total : feedPosition;
        if (at < 0 || at >= total)
        {
            // After the end of a song that does not loop: silence, for the filter's last half.
            input.clear (done, n - done);
            feedPosition += n - done;
            break;
        }
        // Read up to the end at most: the song's own looping wraps only once per read.
        const int piece = (int) std::min ((juce::int64) (n - done), total - at);
        song.setNextReadPosition (at);
        song.getNextAudioBlock (juce::AudioSourceChannelInfo (&input, done, piece));
        done += piece;
        feedPosition += piece;
    }
    const float* l = input.getReadPointer (0);
    const float* r = input.getReadPointer (1);
    float* frames = fedFrames.get();
    for (int i = 0; i < n; ++i)
    {
        frames[2 * i] = l[i];
        frames[2 * i + 1] = r[i];
    }
    return (size_t) n;
}
}
