#include "Dsp/TruePeakGuard.h"
#include "Dsp/DspCommon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // The reduction aims this far under the ceiling (0.08 dB): what a meter's short interpolation
    // filter may read above the waveform on content near the band edge.
    constexpr float kMargin = 0.990831938f;
    constexpr double kReleaseSeconds = 0.02;
    // Band-limiting filter: cut at 0.44 of the rate (19.4 kHz at 44.1 kHz), some 60 dB down at the
    // Nyquist frequency. Interpolation window: Kaiser, a little flatter than the meters' own.
    constexpr double kBandCut = 0.44, kBandBeta = 6.0, kPointBeta = 4.0;

    double usable (double rate) noexcept { return (std::isfinite (rate) && rate > 0.0) ? rate : 44100.0; }

    typedef float VyrGuardLanes __attribute__ ((vector_size (32)));
    typedef int VyrGuardMask __attribute__ ((vector_size (32)));

    // out[j] = sum over k of h[k] x line[j + k] for a symmetric h of odd length, the two samples
    // of each coefficient added first; eight outputs at a time (the line has room past the chunk for
    // the last group; outputs past m land in the spare room).
    VYR_WIDE_VECTOR_CLONES void bandLimit (const float* h, int taps, const float* line, float* out, int m) noexcept
    {
        const int half = taps / 2;
        for (int j = 0; j < m; j += 8)
        {
            VyrGuardLanes centre;
            std::memcpy (&centre, line + j + half, sizeof (centre));
            VyrGuardLanes acc = h[half] * centre;
            for (int k = 0; k < half; ++k)
            {
                VyrGuardLanes a, b;
                std::memcpy (&a, line + j + k, sizeof (a));
                std::memcpy (&b, line + j + taps - 1 - k, sizeof (b));
                acc += h[k] * (a + b);
            }
            std::memcpy (out + j, &acc, sizeof (acc));
        }
    }

    // The largest magnitude of the eight waveform points after each sample's centre, both channels.
    VYR_WIDE_VECTOR_CLONES void peaksOf (const float (*bank)[8], int taps, const float* l, const float* r, float* peaks, int m) noexcept
    {
        for (int j = 0; j < m; ++j)
        {
            VyrGuardLanes a {}, b {};
            for (int k = 0; k < taps; ++k)
            {
                VyrGuardLanes c;
                std::memcpy (&c, bank[k], sizeof (c));
                a += c * l[j + k];
                b += c * r[j + k];
            }
            // Largest magnitude of the sixteen values: lane-wise, then halving the lanes three times.
            const VyrGuardMask magnitude = ~(VyrGuardMask {} | (int) 0x80000000);
            const VyrGuardLanes ma = (VyrGuardLanes) ((VyrGuardMask) a & magnitude);
            const VyrGuardLanes mb = (VyrGuardLanes) ((VyrGuardMask) b & magnitude);
            VyrGuardLanes v = ma > mb ? ma : mb;
            VyrGuardLanes w = __builtin_shuffle (v, VyrGuardMask { 4, 5, 6, 7, 0, 1, 2, 3 });
            v = v > w ? v : w;
            w = __builtin_shuffle (v, VyrGuardMask { 2, 3, 0, 1, 6, 7, 4, 5 });
            v = v > w ? v : w;
            w = __builtin_shuffle (v, VyrGuardMask { 1, 0, 3, 2, 5, 4, 7, 6 });
            v = v > w ? v : w;
            peaks[j] = v[0];
        }
    }
}

int VyrTruePeakGuard::rampFor (double sampleRate) noexcept
{
    // About 0.7 ms up to 50 kHz; the same time or more at higher rates.
    const double rate = usable (sampleRate);
    return rate <= 50000.0 ? 32 : (rate <= 100000.0 ? 64 : 128);
}

int VyrTruePeakGuard::latencyFor (double sampleRate) noexcept
{
    return (kBandTaps - 1) / 2 + kTaps / 2 + rampFor (sampleRate) - 1 + kGuardSamples;
}

void VyrTruePeakGuard::prepare (double sampleRate)
{
    const double rate = usable (sampleRate);

    // Point p estimates the waveform p / 8 of a sample after the centre of the taps; point 0 is the
    // centre sample itself. Each point's taps sum to 1.
    for (int p = 0; p < kPoints; ++p)
    {
        double h[kTaps];
        double sum = 0.0;
        for (int k = 0; k < kTaps; ++k)
        {
            const double d = (double) (kTaps / 2 - 1 - k) + (double) p / kPoints;
            const double sinc = std::abs (d) < 1.0e-12 ? 1.0 : std::sin (kPi * d) / (kPi * d);
            h[k] = sinc * vyrDsp::kaiserWindow (d / (kTaps / 2), kPointBeta);
            sum += h[k];
        }
        for (int k = 0; k < kTaps; ++k)
            interp[k][p] = (float) (h[k] / sum);
    }
    {
        double h[kBandTaps];
        double sum = 0.0;
        const double half = (kBandTaps - 1) * 0.5;
        for (int k = 0; k < kBandTaps; ++k)
        {
            const double d = k - half;
            const double sinc = std::abs (d) < 1.0e-12 ? 2.0 * kBandCut : std::sin (2.0 * kPi * kBandCut * d) / (kPi * d);
            h[k] = sinc * vyrDsp::kaiserWindow (d / half, kBandBeta);
            sum += h[k];
        }
        for (int k = 0; k < kBandTaps; ++k)
            band[k] = (float) (h[k] / sum);
        for (int k = 0; k < kBandTaps / 2; ++k)
            band[kBandTaps - 1 - k] = band[k];
    }

    ramp = rampFor (rate);
    delayLength = kTaps / 2 + ramp - 1 + kGuardSamples;
    delaySamples = latencyFor (rate);
    releaseStep = (float) -std::expm1 (-1.0 / (kReleaseSeconds * rate));

    for (int c = 0; c < 2; ++c)
    {
        bandLine[c].assign ((size_t) (kBandTaps - 1 + kChunk + 8), 0.0f);
        pointLine[c].assign ((size_t) (kTaps - 1 + kChunk + 8), 0.0f);
        delayLine[c].assign ((size_t) delayLength, 0.0f);
    }
    peaks.assign ((size_t) kChunk, 0.0f);
    rampRing.assign ((size_t) ramp, 1.0f);
    window.allocate (ramp + 2 * kGuardSamples);
    reset();
}

void VyrTruePeakGuard::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill (bandLine[c].begin(), bandLine[c].end(), 0.0f);
        std::fill (pointLine[c].begin(), pointLine[c].end(), 0.0f);
        std::fill (delayLine[c].begin(), delayLine[c].end(), 0.0f);
    }
    std::fill (rampRing.begin(), rampRing.end(), 1.0f);
    rampSum = (double) ramp;
    rampIndex = 0;
    delayIndex = 0;
    held = 1.0f;
    window.build (ramp + 2 * kGuardSamples);
}

bool VyrTruePeakGuard::isFinite() const noexcept
{
    return std::isfinite (held) && std::isfinite (rampSum);
}

void VyrTruePeakGuard::process (float* left, float* right, int n, const float* ceilings, float ceiling) noexcept
{
    if (delayLine[0].empty())
        return;
    const double invRamp = 1.0 / ramp;
    float* lines[2] = { left, right };
    for (int start = 0; start < n; start += kChunk)
    {
        const int m = std::min (kChunk, n - start);
        for (int c = 0; c < 2; ++c)
        {
            float* bl = bandLine[c].data();
            std::copy (lines[c] + start, lines[c] + start + m, bl + kBandTaps - 1);
            bandLimit (band, kBandTaps, bl, pointLine[c].data() + kTaps - 1, m);
            std::copy (bl + m, bl + m + kBandTaps - 1, bl);
        }
        peaksOf (interp, kTaps, pointLine[0].data(), pointLine[1].data(), peaks.data(), m);

        // The needed gain of each sample's neighbourhood, held over the ramp and both guard margins,
        // released, then averaged over the ramp: every gain applied within kGuardSamples of a peak
        // is at most the gain that peak needs.
        auto cursor = window.cursor();
        float h = held;
        double sum = rampSum;
        int ri = rampIndex, di = delayIndex;
        const float* srcL = pointLine[0].data() + kTaps - 1;
        const float* srcR = pointLine[1].data() + kTaps - 1;
        float* dl = delayLine[0].data();
        float* dr = delayLine[1].data();
        float* outL = left + start;
        float* outR = right + start;
        const float steadyLimit = ceiling * kMargin;
        const float steadyScale = 1.0f / std::max (steadyLimit, 1.0e-30f);
        for (int j = 0; j < m; ++j)
        {
            const float lim = ceilings != nullptr ? ceilings[start + j] * kMargin : steadyLimit;
            const float scale = ceilings != nullptr ? 1.0f / std::max (lim, 1.0e-30f) : steadyScale;
            const float over = cursor.push (peaks[j] * scale);
            const float needed = lim > 0.0f ? (over > 1.0f ? 1.0f / over : 1.0f) : 0.0f;
            h = std::min (needed, h + (1.0f - h) * releaseStep);
            sum += (double) h - (double) rampRing[(size_t) ri];
            rampRing[(size_t) ri] = h;
            if (++ri == ramp)
                ri = 0;
            const float g = (float) (sum * invRamp);
            const float yl = dl[di], yr = dr[di];
            dl[di] = srcL[j];
            dr[di] = srcR[j];
            if (++di == delayLength)
                di = 0;
            outL[j] = g * yl;
            outR[j] = g * yr;
        }
        window.takeBack (cursor);
        held = h;
        rampSum = sum;
        rampIndex = ri;
        delayIndex = di;

        for (int c = 0; c < 2; ++c)
        {
            float* pl = pointLine[c].data();
            std::copy (pl + m, pl + m + kTaps - 1, pl);
        }
    }
}
