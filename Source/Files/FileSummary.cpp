/*
 * Makes one pass over a reader and produces min/max summaries of its mono mix. The overview has
 * 800 bins and the envelope has one entry per stride frames. Each frame falls into exactly one bin
 * and one envelope window. Both cursors carry across the 8192-frame read blocks.
 */
#include "Files/FileSummary.h"

namespace vyrAudioIo
{
juce::int64 envelopeStride (juce::int64 length) noexcept
{
    // Short files use 16 frames per entry: 1,000,000 frames give 62500 entries. Longer files keep
    // close to 262144 entries: 10,000,000 frames give a stride of 38 and 263158 entries.
    return std::max ((juce::int64) 16, length / 262144);
}

FileSummary summarise (juce::AudioFormatReader& reader)
{
    FileSummary s;
    s.overviewMin.assign (FileSummary::kOverviewBins, 0.0f);
    s.overviewMax.assign (FileSummary::kOverviewBins, 0.0f);
    const juce::int64 length = reader.lengthInSamples;
    if (length <= 0)
        return s;

    // binSize is rounded down, and the last bin takes the rest. With 1000 frames, bins 0–798 hold
    // one frame each and bin 799 holds frames 799–999. With 500 frames, bins 500–799 stay 0.
    const juce::int64 binSize = std::max ((juce::int64) 1, length / FileSummary::kOverviewBins);
    const juce::int64 stride = envelopeStride (length);
    const auto entries = (size_t) ((length + stride - 1) / stride);
    s.envelopeMin.assign (entries, 0.0f);
    s.envelopeMax.assign (entries, 0.0f);

    const int channels = std::max (1, (int) reader.numChannels);
    constexpr int block = 8192;
    juce::AudioBuffer<float> buffer (std::min (channels, 2), block);
    std::vector<bool> binSeen (FileSummary::kOverviewBins, false);

    float winMin = 0.0f, winMax = 0.0f;
    juce::int64 winCount = 0;
    size_t envIndex = 0;

    for (juce::int64 pos = 0; pos < length; pos += block)
    {
        const int n = (int) std::min ((juce::int64) block, length - pos);
        buffer.clear();
        // A failed read marks the summary incomplete and returns what has been gathered so far.
        if (! reader.read (&buffer, 0, n, pos, true, true))
        {
            s.complete = false;
            return s;
        }
        const float* l = buffer.getReadPointer (0);
        const float* r = buffer.getNumChannels() > 1 && reader.numChannels > 1 ? buffer.getReadPointer (1) : nullptr;

        // The bin is recomputed from pos for each block. Because binSize is at least 1, a frame
        // crosses at most one bin edge, so a single step per frame is enough.
        juce::int64 bin = std::min (pos / binSize, (juce::int64) FileSummary::kOverviewBins - 1);
        juce::int64 binEnd = bin == FileSummary::kOverviewBins - 1 ? length : (bin + 1) * binSize;
        for (int i = 0; i < n; ++i)
        {
            const float v = r != nullptr ? (l[i] + r[i]) * 0.5f : l[i];
            const juce::int64 at = pos + i;
            if (at >= binEnd)
            {
                ++bin;
                binEnd = bin == FileSummary::kOverviewBins - 1 ? length : (bin + 1) * binSize;
            }
            auto& mn = s.overviewMin[(size_t) bin];
            auto& mx = s.overviewMax[(size_t) bin];
            // The first value seeds both min and max, so a bin's extremes are not pulled toward
            // the 0 it was filled with.
            if (! binSeen[(size_t) bin])
            {
                binSeen[(size_t) bin] = true;
                mn = mx = v;
            }
            else
            {
                mn = std::min (mn, v);
                mx = std::max (mx, v);
            }

            if (winCount == 0)
                winMin = winMax = v;
            else
            {
                winMin = std::min (winMin, v);
                winMax = std::max (winMax, v);
            }
            if (++winCount == stride)
            {
                s.envelopeMin[envIndex] = winMin;
                s.envelopeMax[envIndex] = winMax;
                ++envIndex;
                winCount = 0;
            }
        }
    }
    // A final window shorter than stride still gets an entry. With 100 frames and a stride of 16,
    // six entries are full and entry 6 holds the last 4 frames.
    if (winCount > 0 && envIndex < entries)
    {
        s.envelopeMin[envIndex] = winMin;
        s.envelopeMax[envIndex] = winMax;
    }
    return s;
}
}
