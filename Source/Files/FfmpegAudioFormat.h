#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace vyrAudioIo
{
// Keeps FFmpeg's libraries from printing their complaints about damaged files. Any thread; once.
void silenceFfmpegLibraries();

// Reads M4A/MP4 songs (AAC, ALAC and whatever else FFmpeg's decoders take) through FFmpeg's
// libraries, behind the framework's reader interface, so the player, its read-ahead, the summaries
// and the export take them like any other song. Reads only; writing these files is the stream
// writers' job.
//
// The reader presents the song as the container means it: the encoder's priming before the first
// sample and its padding after the last are left out (the edit list, or iTunes' gapless note), so
// an M4A lines up with the audio it was made from. It seeks to any sample exactly. It is used on
// the read-ahead thread and prints nothing.
class VyrFfmpegAudioFormat final : public juce::AudioFormat
{
public:
    VyrFfmpegAudioFormat();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;

    // As above; when no reader is made, `problem` says why, to follow "Couldn't read <name>: ".
    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails, juce::String& problem);

    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};
}
