/*
 * Splits a loaded file's waveform overview into up to seven sections of even level and fills the
 * processor's section layout from the result. detect smooths the per-bin peaks into an envelope
 * and cuts it greedily wherever a split lowers the envelope's summed squared deviation the most.
 * It then classes each section by its mean dB against the file's mean, and derives a preset
 * number, a level and an effect-lane value for each section. detectSections converts the minimum
 * section length from seconds to bins and calls detect with the current section count. It copies
 * the result into the section state and automation lanes, and only then calls publishChainShared.
 */
#include "Live/SectionDetection.h"
#include "Core/PluginProcessor.h"

namespace vyrSection
{
namespace
{
// Sum of squared deviations from the mean over env[d, e), from prefix sums.
double spread (const std::vector<double>& sum, const std::vector<double>& sumSq, int d, int e)
{
    // Prefix sums make each call constant time: the total over [d, e) is sum[e] - sum[d]. The
    // spread is q - s²/length. A length of 1 gives 0, since q then equals s², and the divisor
    // guard keeps a length of 0 from dividing by zero. Taking the max with 0 drops small negatives
    // left by rounding.
    const int length = e - d;
    const double s = sum[(size_t) e] - sum[(size_t) d];
    const double q = sumSq[(size_t) e] - sumSq[(size_t) d];
    const double divisor = length < 2 ? 1.0 : (double) length;
    return std::max (0.0, q - s * s / divisor);
}

float levelDb (double v)
{
    // Amplitudes at or below 1e-8, including zero and negatives, read as a -100 dB floor instead
    // of going into log10.
    return v > 1.0e-8 ? (float) (20.0 * std::log10 (v)) : -100.0f;
}
}

Detection detect (const std::vector<float>& overviewMax, const std::vector<float>& overviewMin, int wanted, int minPartBins)
{
    Detection d;
    const int n = (int) overviewMax.size();
    if (n == 0)
        return d;
    // The requested count is held to 1..7 because cues has six slots and the per-section arrays
    // have seven.
    const int groups = juce::jlimit (1, 7, wanted);

    std::vector<double> env ((size_t) n);
    double prev = 0.0, envSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // One-pole smoothing of the peak magnitudes: a constant 1.0 gives 0.6, 0.84, 0.936 and so
        // on. Single-bin spikes are softened before any cut is sought.
        prev = 0.4 * prev + 0.6 * std::abs ((double) overviewMax[(size_t) i]);
        env[(size_t) i] = prev;
        envSum += prev;
    }
    const double meanEnv = envSum / n;

    // One extra leading zero makes sum[i] the total of the first i envelope bins, which spread
    // relies on.
    std::vector<double> sum ((size_t) n + 1, 0.0), sumSq ((size_t) n + 1, 0.0);
    for (int i = 0; i < n; ++i)
    {
        sum[(size_t) i + 1] = sum[(size_t) i] + env[(size_t) i];
        sumSq[(size_t) i + 1] = sumSq[(size_t) i] + env[(size_t) i] * env[(size_t) i];
    }

    std::vector<int> bounds { 0, n };
    if (groups >= 2)
    {
        // No part may be shorter than a quarter of an even share, 8 bins, or the caller's minimum.
        // With 1000 bins and 4 groups that is max(62, 8, minPartBins).
        const int minPart = std::max ({ n / (4 * groups), 8, minPartBins });
        // Each pass adds one cut until there are `groups` sections. It stops early when no segment
        // can be split with a positive gain.
        while ((int) bounds.size() <= groups)
        {
            double bestGain = 0.0;
            int bestCut = -1;
            size_t bestSegment = 0;
            for (size_t s = 0; s + 1 < bounds.size(); ++s)
            {
                const int a = bounds[s], b = bounds[s + 1];
                // A segment shorter than twice minPart cannot yield two legal halves, so it is
                // skipped.
                if (b - a < 2 * minPart)
                    continue;
                const double whole = spread (sum, sumSq, a, b);
                for (int m = a + minPart; m < b - minPart; ++m)
                {
                    // Gain is how much the summed squared deviation falls when [a, b) is split at
                    // m. The largest gain over all segments wins, so cuts go first where the level
                    // changes most.
                    const double gain = whole - spread (sum, sumSq, a, m) - spread (sum, sumSq, m, b);
                    if (gain > bestGain)
                    {
                        bestGain = gain;
                        bestCut = m;
                        bestSegment = s;
                    }
                }
            }
            if (bestCut < 0)
                break;
            // Inserting after bestSegment keeps bounds sorted, since the cut lies strictly inside
            // that segment.
            bounds.insert (bounds.begin() + (std::ptrdiff_t) bestSegment + 1, bestCut);
        }
    }

    // bounds always holds at least 0 and n, so count is the number of segments: 1 when no cut was
    // found.
    d.count = std::max (2, (int) bounds.size()) - 1;
    for (int k = 0; k + 1 < d.count; ++k)
        d.cues[(size_t) k] = (float) bounds[(size_t) k + 1] / (float) n;

    std::vector<double> db ((size_t) n);
    double dbSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        db[(size_t) i] = levelDb (env[(size_t) i]);
        dbSum += db[(size_t) i];
    }
    const double mean = dbSum / n;
    double dev = 0.0;
    for (int i = 0; i < n; ++i)
        dev += (db[(size_t) i] - mean) * (db[(size_t) i] - mean);
    // The class band is 0.6 times the standard deviation of the per-bin dB, held to 1.5..6 dB. A 5
    // dB deviation gives 3 dB, so a section must sit more than 3 dB below or above the file mean
    // to count as quiet or loud.
    const double spreadDb = juce::jlimit (1.5, 6.0, 0.6 * std::sqrt (dev / n));

    d.effectLevels.resize ((size_t) d.count);
    for (int k = 0; k < d.count; ++k)
    {
        const int a = bounds[(size_t) k], b = bounds[(size_t) k + 1];
        // u becomes the mean of the per-bin dB, not the dB of the mean envelope, and v the mean
        // envelope. The guard only matters for a one-bin segment.
        const double divisor = b - a < 2 ? 1.0 : (double) (b - a);
        double u = 0.0, v = 0.0;
        for (int i = a; i < b; ++i)
        {
            u += db[(size_t) i];
            v += env[(size_t) i];
        }
        u /= divisor;
        v /= divisor;

        const int cls = u < mean - spreadDb ? 0 : (u > mean + spreadDb ? 2 : 1);
        d.classes[(size_t) k] = cls;
        const bool outer = k == 0 || k == d.count - 1;
        // Quiet sections get 9 wherever they are. Loud ones get 1 at the start or end and 8
        // inside. Medium ones get 12 at the start or end and 1 inside.
        d.presets[(size_t) k] = cls == 0 ? 9 : (cls == 2 ? (outer ? 1 : 8) : (outer ? 12 : 1));
        // Section and overall levels carry the same 0.691 dB offset from the mean dB, so they
        // compare directly.
        d.lufs[(size_t) k] = (float) (u - 0.691);
        // The effect level is the section's mean envelope relative to the file's, scaled by 18 and
        // held to -50..50: a section at 1.5 times the mean gives 9. The 1e-4 floor keeps a silent
        // file from dividing by zero.
        d.effectLevels[(size_t) k] = juce::jlimit (-50.0f, 50.0f, (float) (18.0 * (v - meanEnv) / std::max (meanEnv, 1.0e-4)));
    }

    d.overallLufs = (float) (mean - 0.691);
    float peak = 0.0f;
    for (auto x : overviewMax)
        peak = std::max (peak, std::abs (x));
    for (auto x : overviewMin)
        peak = std::max (peak, std::abs (x));
    // Crest in dB compares the highest absolute value in either overview with the mean envelope.
    // An empty overviewMin only drops out of the peak search.
    d.overallCrest = levelDb (peak) - levelDb (meanEnv);
    return d;
}
}

void VyrAudioProcessor::detectSections()
{
    // Without an overview or a loaded file there is nothing to analyse, and the layout is left
    // untouched.
    if (overviewMax.empty() || ! fileLoaded)
        return;

    // No section may be shorter than a loudness reading needs; a file too short to hold two such
    // sections gets one plain section and a notice instead of slivers with made-up readings.
    const double seconds = readerSource != nullptr && fileSampleRate > 0.0 ? (double) readerSource->getTotalLength() / fileSampleRate : 0.0;
    const int bins = (int) overviewMax.size();
    // The notice is cleared up front, so a successful detection leaves no stale notice.
    sectionNotice.clear();
    if (seconds > 0.0 && seconds < 2.0 * vyrSection::kMinSectionSeconds)
    {
        section.count = 1;
        for (auto& g : section.glides)
            g = 0.35f;
        for (int k = 0; k < 7; ++k)
            section.assign[k] = k;
        const std::array<float, 6> none {};
        for (auto* lane : { &section.autoFx, &section.autoIn, &section.autoOut })
            vyrSection::automationPlanes (*lane, { 0.0f }, none, 1);
        // This path writes no per-section classes or levels and no overall readings; they keep
        // their earlier values.
        sectionAnalysed = false;
        sectionNotice = "Too short for sections: " + loadedName + " lasts " + juce::String (seconds, 2) + " s, a section needs "
                      + juce::String (vyrSection::kMinSectionSeconds, 1) + " s";
        publishChainShared();
        return;
    }
    // Minimum section length in bins: 0.4 s of a 10 s file over 2000 bins gives ceil(80) = 80.
    // When the length is unknown this is 0, and detect falls back to its own minimum.
    const int minPartBins = seconds > 0.0 ? (int) std::ceil (vyrSection::kMinSectionSeconds / seconds * bins) : 0;

    // The current section count is what is asked for; detect may return fewer sections.
    const auto d = vyrSection::detect (overviewMax, overviewMin, section.count, minPartBins);
    section.count = d.count;
    std::array<float, 6> cues {};
    for (int k = 0; k < 6; ++k)
    {
        // Cue slots past the detected count keep their previous values, and those are still copied
        // into the lane cues.
        if (k < d.count - 1)
            section.cues[k] = d.cues[(size_t) k];
        cues[(size_t) k] = section.cues[k];
        section.glides[k] = 0.35f;
    }
    for (int k = 0; k < 7; ++k)
    {
        section.assign[k] = k;
        // Letters, classes and levels are written only for detected sections; higher slots keep
        // their earlier values.
        if (k < d.count)
        {
            section.letters[k] = d.presets[(size_t) k];
            sectionClass[k] = d.classes[(size_t) k];
            sectionLufs[k] = d.lufs[(size_t) k];
        }
    }
    // The effect lane follows the per-section effect levels, while the input and output lanes stay
    // flat at zero across the same cues.
    vyrSection::automationPlanes (section.autoFx, d.effectLevels, cues, d.count);
    const std::vector<float> zeros ((size_t) d.count, 0.0f);
    vyrSection::automationPlanes (section.autoIn, zeros, cues, d.count);
    vyrSection::automationPlanes (section.autoOut, zeros, cues, d.count);
    section.enabled = true;
    sectionAnalysed = true;
    overallLufs = d.overallLufs;
    overallCrest = d.overallCrest;
    // Called only after every section field above has been written.
    publishChainShared();
}
