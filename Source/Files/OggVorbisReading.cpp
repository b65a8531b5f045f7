#include "Files/OggVorbisReading.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vyrAudioIo
{
namespace
{
constexpr int kMostOrderedChannels = 8;

// For each channel handed out, the Vorbis channel it comes from (Vorbis I's channel order for 3 to
// 8 channels, into the order WAV's channel mask gives them).
std::array<int, kMostOrderedChannels> vorbisOrder (int channels) noexcept
{
    switch (channels)
    {
        case 3: // L C R
        case 5: // L C R BL BR
            return { 0, 2, 1, 3, 4, 5, 6, 7 };
        case 6:
            return { 0, 2, 1, 5, 3, 4, 6, 7 }; // L C R BL BR LFE
        case 7:
            return { 0, 2, 1, 6, 5, 3, 4, 7 }; // L C R SL SR BC LFE
        case 8:
            return { 0, 2, 1, 7, 5, 6, 3, 4 }; // L C R SL SR BL BR LFE
        default:
            return { 0, 1, 2, 3, 4, 5, 6, 7 }; // mono, stereo, quad: already in order
    }
}

// Reads another reader's channels in another order.
class ReorderedReader final : public juce::AudioFormatReader
{
public:
    ReorderedReader (std::unique_ptr<juce::AudioFormatReader> source, std::array<int, kMostOrderedChannels> from)
        : juce::AudioFormatReader (nullptr, source->getFormatName())
        , inner (std::move (source))
        , order (from)
    {
        sampleRate = inner->sampleRate;
        bitsPerSample = inner->bitsPerSample;
        lengthInSamples = inner->lengthInSamples;
        numChannels = inner->numChannels;
        usesFloatingPointData = inner->usesFloatingPointData;
        metadataValues = inner->metadataValues;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override
    {
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples,
                                           lengthInSamples);
        std::array<int*, kMostOrderedChannels> reordered {};
        const int channels = std::min ((int) numChannels, kMostOrderedChannels);
        for (int ch = 0; ch < std::min (numDestChannels, channels); ++ch)
            reordered[(size_t) order[(size_t) ch]] = destChannels[ch];
        const bool ok = inner->readSamples (reordered.data(), channels, startOffsetInDestBuffer, startSampleInFile, numSamples);
        for (int ch = channels; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                std::fill_n (destChannels[ch] + startOffsetInDestBuffer, numSamples, 0);
        return ok;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> inner;
    std::array<int, kMostOrderedChannels> order;
};

struct VorbisLink
{
    int channels = 0;
    juce::uint32 rate = 0;
    juce::uint32 serial = 0;
};

// The identification header of each Vorbis stream that begins in the file, in order: the first
// packet of each page that begins a logical stream. Every capture pattern in the file is looked at,
// not only those the pages' lengths lead to: a damaged page's length is no guide to where the next
// page is, and the framework's reader, which checks each page, finds the pages after it.
juce::Array<VorbisLink> vorbisLinks (juce::InputStream& in)
{
    juce::Array<VorbisLink> links;
    const auto fileSize = in.getTotalLength();
    // A page header (27 bytes, up to 255 lacing values) and the 16 bytes of an identification
    // header fit in the overlap of one block with the next.
    constexpr int kBlock = 1 << 16, kOverlap = 27 + 255 + 16;
    juce::HeapBlock<juce::uint8> block ((size_t) (kBlock + kOverlap));
    for (juce::int64 at = 0; at < fileSize; at += kBlock)
    {
        if (! in.setPosition (at))
            break;
        const int got = in.read (block.get(), kBlock + kOverlap);
        for (int i = 0; i < std::min (got, kBlock) && i + 27 <= got; ++i)
        {
            const auto* page = block.get() + i;
            if (page[0] != 'O' || std::memcmp (page, "OggS", 4) != 0 || page[4] != 0 || (page[5] & 0x02) == 0)
                continue;
            const int segments = page[26];
            const auto* id = page + 27 + segments;
            if (i + 27 + segments + 16 <= got && std::memcmp (id, "\x01vorbis", 7) == 0)
                links.add ({ id[11], juce::ByteOrder::littleEndianInt (id + 12), juce::ByteOrder::littleEndianInt (page + 14) });
        }
    }
    return links;
}
}

std::unique_ptr<juce::AudioFormatReader> openOggVorbisReader (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> in, juce::String& problem)
{
    const auto links = vorbisLinks (*in);
    for (const auto& link : links)
        if (link.channels != links.getFirst().channels || link.rate != links.getFirst().rate)
        {
            problem = "it joins Ogg Vorbis songs of different sample rates or channel counts, which this program does not read.";
            return nullptr;
        }
    // The framework's reader stops at a link whose stream number an earlier link had (the same file
    // joined twice, two files written bit-exact): the rest of the song would be lost.
    for (int i = 1; i < links.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (links[i].serial == links[j].serial)
            {
                problem = "it joins Ogg Vorbis songs under one stream number, which this program does not read.";
                return nullptr;
            }

    if (! in->setPosition (0))
        return nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (in.release(), true));
    const int channels = reader != nullptr ? (int) reader->numChannels : 0;
    const auto order = vorbisOrder (channels);
    if (channels > kMostOrderedChannels || order == vorbisOrder (0))
        return reader;
    return std::make_unique<ReorderedReader> (std::move (reader), order);
}
}
