#pragma once

#include "Files/ResampleCopy.h"

#include <atomic>

namespace vyrAudioIo
{
// The song as the audio device plays it: at the device's rate, counted in the device's frames.
// When the two rates agree the song passes through untouched, sample for sample. Otherwise it is
// converted by the export's converter (libsoxr's high-quality linear-phase filter), band-limited to
// the lower rate's Nyquist, so a song above the device's rate folds nothing back and one below it
// carries no images; the filter's delay is taken out, so device frame n holds the song at the time
// n / device rate and the position the transport reports is what is heard.
//
// It sits below the transport's read-ahead buffer: the conversion runs on the read-ahead thread and
// the audio callback only copies what is ready. prepareToPlay and releaseResources come from the
// message thread while the read-ahead leaves this source alone; the reads and seeks from the
// read-ahead thread. getTotalLength and isLooping may be asked from any thread.
class PlaybackConverter final : public juce::PositionableAudioSource
{
public:
    // `song` (stereo, or mono read into both channels) must outlive this source.
    PlaybackConverter (juce::PositionableAudioSource& song, double songRate);

    // Takes the device's rate; a rate of 0 or less plays the song at its own.
    void prepareToPlay (int samplesPerBlockExpected, double deviceRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    // Device frames. Positions past the end while looping count on from the start (n and n plus a
    // multiple of the length are the same place), as the read-ahead buffer asks for them.
    void setNextReadPosition (juce::int64 position) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    void setLooping (bool shouldLoop) override;

    bool isConverting() const noexcept { return converting; }

private:
    // Hands the converter up to `wanted` frames of the song from `feedPosition` on (silence after
    // the end of a song that does not loop).
    size_t feed (size_t wanted);
    static size_t feedThunk (void* self, const void** data, size_t wanted);
    // Restarts the converter so that its next output frame is device frame `position`.
    void restartAt (juce::int64 position);
    // The next `numFrames` device frames (at most kOutBlock) into the two channels; null channels
    // drop them.
    void convert (float* left, float* right, int numFrames);

    juce::PositionableAudioSource& song;
    const double songRate;
    juce::int64 from = 0, to = 0; // the two rates, whole
    bool converting = false;      // the rates differ; decided by prepareToPlay
    Converter converter;          // made afresh by each restart
    // Device frames per `songPeriod` song frames: the two rates' smallest common stretch, on which
    // both count whole frames. A restart begins on it, so every restart lands on the same grid.
    juce::int64 songPeriod = 1, devicePeriod = 1;
    juce::int64 preroll = 0; // device frames converted and dropped before the one asked for
    std::atomic<juce::int64> length { 0 };
    std::atomic<juce::int64> position { 0 };
    bool primed = false;
    juce::int64 feedPosition = 0;                 // the next song frame the converter takes
    juce::AudioBuffer<float> input;               // song frames read for the converter
    juce::HeapBlock<float> fedFrames, madeFrames; // the converter's frames, channels interleaved

    JUCE_DECLARE_NON_COPYABLE (PlaybackConverter)
};
}
