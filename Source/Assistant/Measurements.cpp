/*
 * Builds one Snapshot of the prospective master for the assistant. It reads the chosen medium,
 * style and target loudness, then picks the loudness to judge from the integrated meter, the file
 * analysis or the target. With a file loaded, it takes clip share and crest from the processor's
 * cached mastered-waveform model. The tonal balance comes from the live output spectrum while the
 * output sounds, and otherwise from the parametric EQ's curve, memoised in the processor's
 * EnvCache. octaveDb turns a band of the spectrum into one dB figure by averaging half-octave
 * steps.
 */
#include "Assistant/Measurements.h"

#include "Assistant/MasteredModel.h"
#include "Core/PluginProcessor.h"
#include "Model/QuarnPresets.h"

#include <array>
#include <cmath>

namespace vyrMasterAssist
{
namespace
{
    constexpr int kBins = 4096;
    static_assert (VyrMeterEngine::spectrumBins == kBins, "the band levels read a 4096-bin spectrum");

    // Each of the four bands is taken against their mean, so the four sum to zero. For example, S
    // -30, L -26, M -28 and H -36 give a mean of -30, which yields sub 0, low +4, mid +2 and high
    // -6. lowVsMid instead compares the whole 20-250 Hz band with the mid band.
    void balanceFromSpectrum (const float* spectrum, float sampleRate, Snapshot& s)
    {
        const float nyq = sampleRate / 2.0f;
        const float S = octaveDb (spectrum, nyq, 20.0f, 80.0f);
        const float L = octaveDb (spectrum, nyq, 80.0f, 250.0f);
        const float B = octaveDb (spectrum, nyq, 20.0f, 250.0f);
        const float M = octaveDb (spectrum, nyq, 250.0f, 4000.0f);
        const float H = octaveDb (spectrum, nyq, 4000.0f, 16000.0f);
        const float mean = (S + L + M + H) / 4.0f;
        s.subDb = S - mean;
        s.lowDb = L - mean;
        s.midDb = M - mean;
        s.highDb = H - mean;
        s.lowVsMidDb = B - M;
    }

    // The balance the parametric EQ's curve gives, for when nothing plays. The settings are read from
    // the parameters the running chain follows, so no state the audio thread is writing is read.
    // The curve is worked out again only when the settings or the sample rate changed.
    void balanceFromEq (const VyrAudioProcessor& p, float sampleRate, Snapshot& s)
    {
        auto& memo = p.masteredEnv.eqBalance;
        if (! memo.paramsLookedUp)
        {
            memo.params.build (const_cast<juce::AudioProcessorValueTreeState&> (p.apvts), false);   // reads only
            memo.paramsLookedUp = true;
        }
        vyrEq::State st;
        vyrEq::loadState (memo.params, st);
        // The curve is designed again only when there is no memo yet, the rate moved or any EQ
        // setting differs; `designs` counts each redesign.
        if (! (memo.valid && memo.sampleRate == sampleRate && vyrEq::sameSettings (st, memo.settings)))
        {
            // In M/S mode with the side channel chosen, the side curve is read; otherwise the main
            // one is.
            const auto& channel = (st.msMode && st.msChannel == 1) ? st.side : st.main;
            const auto m = [&] (float hz)
            { return vyrMasterHypo::dB (vyrMasterHypo::eqMagAt (sampleRate, channel, st.enabled, hz) + 1e-12f); };
            const float m40 = m (40.0f), m160 = m (160.0f), m1000 = m (1000.0f), m8000 = m (8000.0f);
            const float mean = (m40 + m160 + m1000 + m8000) / 4.0f;
            memo.subDb = m40 - mean;
            memo.lowDb = m160 - mean;
            memo.midDb = m1000 - mean;
            memo.highDb = m8000 - mean;
            memo.lowVsMidDb = m (80.0f) - m1000;
            memo.settings = st;
            memo.sampleRate = sampleRate;
            memo.valid = true;
            ++memo.designs;
        }
        s.subDb = memo.subDb;
        s.lowDb = memo.lowDb;
        s.midDb = memo.midDb;
        s.highDb = memo.highDb;
        s.lowVsMidDb = memo.lowVsMidDb;
    }
}

// Walks up from `lo` in half-octave steps (each edge times the square root of 2) and returns the
// mean dB of the steps. `end` sits just under `hi`, so rounding adds no extra step. For example,
// 20-80 Hz gives the steps 20-28.3, 28.3-40, 40-56.6 and 56.6-80, which is four steps. When lo is
// not below end, the result is -100.
float octaveDb (const float* spectrum, float nyq, float lo, float hi) noexcept
{
    const float end = 0.999f * hi;
    if (! (lo < end))
        return -100.0f;
    // Bin width: at 48 kHz, 24000 / 4096 is about 5.86 Hz.
    const float w = nyq / (float) kBins;
    const float wMin = std::max (w, 0.000001f);
    const bool usable = spectrum != nullptr && nyq > 0.0f;

    float sum = 0.0f;
    int steps = 0;
    float f0 = lo;
    for (;;)
    {
        const float f1 = f0 * 1.4142135f;
        float level = -100.0f;
        if (usable)
        {
            const float a = std::max (std::min (std::min (f1, hi), f0), w);
            const float b = std::max (std::max (f0, std::min (f1, hi)), a + 0.000001f);
            float value;
            // A step that spans at most one bin is interpolated at its centre. The clamp keeps k+1
            // at or below 4095.
            if (b / w - a / w <= 1.0f)
            {
                const float cpos = juce::jlimit (1.0f, 4094.999f, (a + b) / 2.0f / wMin);
                const int k = (int) std::floor (cpos);
                const float frac = cpos - (float) k;
                value = spectrum[k] * (1.0f - frac) + spectrum[std::min (k, 4094) + 1] * frac;
            }
            else
            {
                // Wider steps take the loudest bin in the range, always at least one bin. Bin 0 is
                // never read.
                const int i0 = juce::jlimit (1, 4095, (int) std::floor (a / w));
                int i1 = std::min ((int) std::ceil (b / w), kBins);
                if (i1 <= i0)
                    i1 = i0 + 1;
                value = 0.0f;
                for (int i = i0; i < i1; ++i)
                    value = std::max (value, spectrum[i]);
            }
            level = vyrMasterHypo::dB (value + 1e-12f);
        }
        sum += level;
        ++steps;
        if (! (f1 < end))
            break;
        f0 = f1;
    }
    return sum / (float) steps;
}

Snapshot measure (const VyrAudioProcessor& p)
{
    Snapshot s;
    s.hasFile = p.fileLoaded && ! p.overviewMin.empty();
    s.medium = juce::jlimit (0, 7, p.mediumIndex.load());
    s.style = juce::jlimit (0, 6, p.styleIndex.load());
    s.targetLufs = vyrQuarn::kLufsOptions[juce::jlimit (0, 4, p.lufsIndex.load())];
    s.lufsMomentary = p.meters.lufsMomentary.load();
    s.lufsShort = p.meters.lufsShort.load();

    const float integrated = p.meters.lufsIntegrated.load();
    // Integrated readings at or below -70 are not taken as measured. The section analysis comes
    // next, and otherwise the target is assumed with lufsKnown left false.
    s.lufsKnown = integrated > -70.0f || p.sectionAnalysed;
    if (integrated > -70.0f)
        s.lufs = integrated;
    else if (p.sectionAnalysed)
        s.lufs = p.overallLufs;
    else
        s.lufs = s.targetLufs;   // assumed, and said so by the advice

    if (s.hasFile)
    {
        vyrMasterHypo::ensureEnv (p);
        const auto& env = vyrMasterHypo::messageEnv (p);
        s.clipShare = env.clipShare;
        // The file analysis's crest is preferred when it exists; otherwise the model's source
        // peak-to-RMS is used.
        s.crestDb = p.sectionAnalysed ? p.overallCrest : env.sourcePeakToRmsDb;
        s.modelCrestDb = env.crestDb;
    }

    // The rate is floored at 8000 so the Nyquist frequency stays positive before the meters know a
    // rate.
    const float sampleRate = (float) std::max (p.meters.sampleRate.load(), 8000.0);
    // Either output channel peaking above 0.0001 counts as sounding.
    s.hasSignal = std::max (p.meters.outPeak[0].load(), p.meters.outPeak[1].load()) > 0.0001f;
    if (s.hasSignal)
    {
        std::array<float, kBins> spectrum;
        p.meters.copySpectrum (spectrum.data(), kBins);
        balanceFromSpectrum (spectrum.data(), sampleRate, s);
    }
    else
    {
        balanceFromEq (p, sampleRate, s);
    }
    return s;
}
} // namespace vyrMasterAssist
