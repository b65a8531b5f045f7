#pragma once

// True peak read from outside, independent of the engines: `factor` points per sample interpolated
// through a Kaiser-windowed sinc of 2 x halfTaps taps per point, in double precision. With factor 4 and
// 12 taps it reads as a BS.1770-4 meter does; with 16 and a long filter, the waveform between the
// samples more finely than any 4x meter. Points between two samples under `skipBelow` are not read
// (0 reads every point).

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vyrTest
{
    inline double truePeakDb (const juce::AudioBuffer<float>& b, int factor, int halfTaps, double beta, int from = 0, float skipBelow = 0.25f)
    {
        auto i0 = [] (double v) { double s = 1, t = 1; for (int k = 1; k < 60; ++k) { const double q = v / (2 * k); t *= q * q; s += t; } return s; };
        const int taps = 2 * halfTaps;
        std::vector<std::vector<double>> bank ((size_t) factor, std::vector<double> ((size_t) taps));
        for (int p = 1; p < factor; ++p)
        {
            double sum = 0;
            for (int k = 0; k < taps; ++k)
            {
                const double u = (k - halfTaps + 1) - (double) p / factor;
                const double r = u / halfTaps;
                bank[(size_t) p][(size_t) k] = std::sin (M_PI * u) / (M_PI * u) * i0 (beta * std::sqrt (std::max (0.0, 1 - r * r))) / i0 (beta);
                sum += bank[(size_t) p][(size_t) k];
            }
            for (auto& c : bank[(size_t) p])
                c /= sum;
        }
        double best = 0;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
        {
            const float* x = b.getReadPointer (ch);
            for (int i = std::max (from, taps); i < b.getNumSamples(); ++i)
            {
                best = std::max (best, (double) std::abs (x[i]));
                // The points between samples i - halfTaps and i - halfTaps + 1: only where one of them is
                // near the top (at least `skipBelow`) can the waveform reach it.
                if (std::max (std::abs (x[i - halfTaps]), std::abs (x[i - halfTaps + 1])) < skipBelow)
                    continue;
                for (int p = 1; p < factor; ++p)
                {
                    double s = 0;
                    for (int k = 0; k < taps; ++k)
                        s += bank[(size_t) p][(size_t) k] * x[i - k];
                    best = std::max (best, std::abs (s));
                }
            }
        }
        return 20.0 * std::log10 (std::max (best, 1e-12));
    }
}
