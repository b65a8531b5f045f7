/*
 * Reads integer PCM from a byte range of a stream, turning each sample's container into a
 * left-justified 32-bit int as the base class expects. The factory checks the layout and gives the
 * stream to the reader, which the base class then owns. Each read seeks to its first frame, fills
 * a fixed buffer one block of frames at a time and spreads each channel's containers into its
 * destination. After the first short read or failed seek, the rest of the read is zeros and it
 * reports failure.
 */
#include "Files/ContainerPcmReader.h"

#include <algorithm>

namespace vyrAudioIo
{
namespace
{
class ContainerPcmReader final : public juce::AudioFormatReader
{
public:
    ContainerPcmReader (juce::InputStream* in, const juce::AudioFormatReader& described, const SampleLayout& layout, juce::int64 start, juce::int64 length)
        : juce::AudioFormatReader (in, described.getFormatName())
        , sampleBytes (layout.sampleBytes)
        , frameBytes (layout.frameBytes())
        , bigEndian (layout.bigEndian)
        , unsignedBytes (layout.unsignedBytes)
        , audioStart (start)
        , bufferFrames (std::max (1, kBufferBytes / frameBytes))
        , bytes ((size_t) (bufferFrames * frameBytes))
    {
        sampleRate = described.sampleRate;
        numChannels = (unsigned int) layout.channels;
        bitsPerSample = (unsigned int) layout.bits;
        lengthInSamples = length;
        usesFloatingPointData = false;
        metadataValues = described.metadataValues;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 startSample, int num) override
    {
        // Clears what lies past lengthInSamples and cuts num down to the frames that remain.
        clearSamplesBeyondAvailableLength (dest, numDest, offset, startSample, num, lengthInSamples);
        if (num <= 0)
            return true;
        // A failed seek makes every block below zeros without reading.
        bool whole = input->setPosition (audioStart + startSample * frameBytes);
        const int channels = std::min (numDest, (int) numChannels);
        while (num > 0)
        {
            const int frames = std::min (num, bufferFrames);
            const int wanted = frames * frameBytes;
            // Once a read has come up short, no further bytes are read.
            const int got = whole ? std::max (0, input->read (bytes.get(), wanted)) : 0;
            if (got < wanted)
            {
                std::fill (bytes.get() + got, bytes.get() + wanted, (juce::uint8) 0);
                whole = false;
            }
            for (int ch = 0; ch < channels; ++ch)
                if (dest[ch] != nullptr)
                {
                    const juce::uint8* sample = bytes.get() + ch * sampleBytes;
                    int* out = dest[ch] + offset;
                    for (int i = 0; i < frames; ++i, sample += frameBytes)
                        out[i] = leftJustified (sample);
                }
            offset += frames;
            num -= frames;
        }
        return whole;
    }

private:
    // The container's bytes at the top of a 32-bit integer, most significant first: the framework's
    // readers give integer samples to the base class this way, whatever their depth.
    int leftJustified (const juce::uint8* sample) const noexcept
    {
        juce::uint32 value = 0;
        for (int b = 0; b < sampleBytes; ++b)
            value |= (juce::uint32) sample[bigEndian ? b : sampleBytes - 1 - b] << (24 - 8 * b);
        if (unsignedBytes)
            value ^= 0x80000000u;
        return (int) value;
    }

    static constexpr int kBufferBytes = 16384;
    const int sampleBytes, frameBytes;
    const bool bigEndian, unsignedBytes;
    const juce::int64 audioStart;
    const int bufferFrames;
    juce::HeapBlock<juce::uint8> bytes;
};
}

std::unique_ptr<juce::AudioFormatReader> openContainerPcmReader (std::unique_ptr<juce::InputStream> stream, const juce::AudioFormatReader& described,
                                                                 const SampleLayout& layout, juce::int64 start, juce::int64 length)
{
    // Only containers of one to four bytes fit the shifts in leftJustified.
    if (stream == nullptr || layout.sampleBytes < 1 || layout.sampleBytes > 4 || layout.channels < 1)
        return nullptr;
    return std::make_unique<ContainerPcmReader> (stream.release(), described, layout, start, length);
}
}
