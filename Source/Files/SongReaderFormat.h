#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace vyrAudioIo
{
// A format this program reads songs in through a reader of its own and never writes (exports go
// through the stream writers): compressed, at any rate, mono or stereo. It says why a song cannot
// be read, where the framework's formats only say that it cannot.
class VyrSongReaderFormat : public juce::AudioFormat
{
public:
    // `damaged` is the reason given for a stream that is missing.
    VyrSongReaderFormat (const juce::String& name, const juce::StringArray& extensions, const char* damaged);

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

protected:
    // Makes a reader of `source`, which it takes, and opens it: `problem` is left empty when the
    // song is ready to read, else says why not. The reader is returned either way.
    virtual std::unique_ptr<juce::AudioFormatReader> openReader (juce::InputStream* source, juce::String& problem) = 0;

private:
    const char* damaged;
};
}
