#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include "Dsp/Compressor.h"
#include "Dsp/LimiterEngine.h"
#include "Dsp/Saturation.h"
#include "Dsp/AnalogueDensity.h"
#include "Dsp/Clipper.h"
#include "Dsp/Tape.h"
#include "Dsp/Delay.h"
#include "Dsp/ReverbEngine.h"
#include "Dsp/EqEngine.h"
#include "Dsp/MbcEngine.h"
#include "Dsp/Imager.h"
#include "Dsp/Tovu.h"
#include "Dsp/LaneEq.h"

// Module ids in the default chain order; the saved chain order holds indexes into this table.
namespace vyrChain
{
    constexpr int kNumModules = 13;
    extern const char* const kFxOrder[kNumModules];

    enum Module : int
    {
        compressorModule = 0, saturationModule, analogueDensityModule, clipModule, tapeModule, delayModule,
        reverbModule, eqModule, dynamicEqModule, multiBandCompModule, tovuModule, stereoImagerModule, limiterModule
    };

    // Index into kFxOrder of a module id, or -1 when the id names no module.
    int moduleIndexOf (const juce::String& moduleId) noexcept;
}

// The serial mastering chain: every engine by value, run in a given order, then mono sum,
// output gains and DC blocker.
class VyrSignalChain
{
public:
    VyrCompressor compressor;
    VyrLimiter limiter;
    VyrSaturation saturation;
    VyrAnalogueDensity analogueDensity;
    VyrClipper clipper;
    VyrTape tape;
    VyrDelay delay;
    VyrReverbEngine reverb;
    VyrParametricEQ parametricEq;
    VyrDynamicEQ dynamicEq;
    VyrMultibandComp multiBandComp;
    VyrImager imager;
    VyrTovu tovu;
    VyrQuarnLaneEq laneEq;

    int product = 0;
    float inputGainL = 1.0f;
    float inputGainR = 1.0f;
    float outputGainL = 1.0f;
    float outputGainR = 1.0f;
    bool bypass = false;
    bool mono = false;
    bool linkLR = true;
    // The compressor's latest reduction in dB: written by the audio thread, read by the editor.
    std::atomic<float> compressorGr { 0.0f };
    float dcCoeff = 0.995f;
    float dcPrevIn[2] { 0.0f, 0.0f };
    float dcPrevOut[2] { 0.0f, 0.0f };

    // Input samples of this magnitude (+60 dBFS) or more, and non-finite ones, cannot be audio: a
    // float mix above full scale is legitimate, a thousand times full scale is a damaged stream or a
    // failing plug-in in front of this one.
    static constexpr float kInputLimit = 1000.0f;

    // An output sample of this magnitude (+120 dBFS) or more, or not finite, means an engine failed:
    // only a runaway or every gain of the chain piled up at once reaches it.
    static constexpr float kOutputLimit = 1.0e6f;

    // The last guard at the output: a block in which an engine failed leaves as silence and the
    // engines start again from their prepared state. On unless a test switches it off to show that
    // no engine needs it.
    bool outputGuard = true;

    VyrSignalChain() = default;

    void prepare (double sampleRate, int blockSize);

    // Before anything measures or filters the block: every invalid input sample (see kInputLimit)
    // becomes the channel's last valid sample, and a run of them fades from there to silence, so one
    // damaged sample costs one sample of the signal and never reaches a filter, envelope or detector.
    // Returns the number of samples replaced. A vectorised scan finds clean blocks (nearly all).
    int guardInput (juce::AudioBuffer<float>& buffer) noexcept;

    // Blocks the output guard has silenced since construction (for tests).
    int failedBlocks() const noexcept { return failures; }

    void process (juce::AudioBuffer<float>& buffer, const int* order);
    void runModule (const juce::String& moduleId, juce::AudioBuffer<float>& buffer);

    // Samples of delay the chain adds (the limiter's lookahead and oversampling filters).
    int getLatencySamples() const noexcept;
    // What getLatencySamples() reports once these limiter settings are in place at this rate. Any thread.
    int latencyForSettings (double sampleRate, int oversampling, bool truePeak, float lookaheadMs) const noexcept;
    bool runsLimiter() const noexcept { return productRuns (vyrChain::limiterModule); }

    // After process(): the factor by which the block's output is the limiter's output (the limiter ran
    // last, measured its block, and only the output gain, equal on both channels, came after it), or -1
    // when the output is something else. Meters of the output can then scale the limiter's readings.
    float limiterOutputScale() const noexcept { return outputScaleOfLimiter; }

private:
    float outputScaleOfLimiter = -1.0f;
    double preparedRate = 44100.0;
    int preparedBlock = 0;
    float lastValidInput[2] { 0.0f, 0.0f };
    int failures = 0;

    void guardOutput (juce::AudioBuffer<float>& buffer) noexcept;

    void runModuleIndex (int index, juce::AudioBuffer<float>& buffer);
    void runDcBlocker (juce::AudioBuffer<float>& buffer) noexcept;
    bool productRuns (int index) const noexcept;
};
