#pragma once

// The last stage of the limiter's true-peak mode, at the host rate: holds the output's true peak, the
// peak of the band-limited waveform between the samples as a BS.1770 meter reads it, under the ceiling.
//
// The signal is first band-limited a little below the Nyquist frequency: inter-sample peaks of content
// right under it are read differently by every meter (each interpolates with its own short filter),
// and a gain that moves would fold such content over. The waveform of what remains is then estimated
// at eight points per sample, and one gain for both channels reaches each needed reduction over a
// short ramp before the peak (the stage's lookahead) and releases after it.

#include "Dsp/SlidingMax.h"
#include <vector>

class VyrTruePeakGuard
{
public:
    // Sizes the lines for this rate; allocates. The stage starts reset.
    void prepare (double sampleRate);
    // Silence in every line and no reduction.
    void reset() noexcept;

    // Delay of the output against the input, in samples (set by prepare, or for any rate).
    int latency() const noexcept { return delaySamples; }
    static int latencyFor (double sampleRate) noexcept;

    // Processes n samples of both channels in place, under `ceiling` (linear), or under ceilings[j]
    // for sample j when that array is given.
    void process (float* left, float* right, int n, const float* ceilings, float ceiling) noexcept;

    bool isFinite() const noexcept;

private:
    static int rampFor (double sampleRate) noexcept;

    static constexpr int kPoints = 8;          // waveform estimates per sample (the sample itself first)
    static constexpr int kTaps = 24;           // interpolation taps per point
    static constexpr int kBandTaps = 63;       // band-limiting filter (linear phase)
    static constexpr int kGuardSamples = 2;    // reduction held this far on both sides of a peak
    static constexpr int kChunk = 256;

    float interp[kTaps][kPoints] {};           // tap k of point p
    float band[kBandTaps + 1] {};

    std::vector<float> bandLine[2];            // kBandTaps - 1 past inputs, then the chunk
    std::vector<float> pointLine[2];           // kTaps - 1 past band-limited samples, then the chunk
    std::vector<float> peaks;                  // estimated peak around each sample of the chunk
    std::vector<float> delayLine[2];
    int delayIndex = 0, delayLength = 1;

    VyrSlidingMax window;
    std::vector<float> rampRing;               // the last `ramp` held gains, averaged into the gain
    int rampIndex = 0, ramp = 32;
    double rampSum = 32.0;
    float held = 1.0f;                         // reduction after the release
    float releaseStep = 0.0f;
    int delaySamples = 0;
};
