#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Product numbers: one processor class serves the whole family.
using VyrProduct = int;
namespace vyrProducts
{
    enum : int
    {
        fullChain = 0, compressor, limiter, saturation, analogueDensity, clip, tape, delay, reverb,
        eq, dynamicEq, multiBandComp, stereoImager, tovu, signalUtility, quarn
    };
}

// Builds the 519 parameters in their fixed order. One default depends on where the processor runs:
// in a plug-in host, where "bypass" stands for the module's power (`hostBypassFollowsPower`), it
// starts on in a single-effect product whose module starts off, so what the host reads as the
// default is the state the product opens in.
juce::AudioProcessorValueTreeState::ParameterLayout vyrCreateParameterLayout (VyrProduct product, bool hostBypassFollowsPower = false);

// The module a product runs alone ("signalUtility" for the generator), "chain" for the full chain,
// the edition and any other number.
juce::String vyrProductModuleId (VyrProduct product);

// Whether a module starts switched on: the default of its "_enabled" parameter.
bool vyrModuleStartsOn (const juce::String& moduleId);

// True for the 29 IDs the host may automate (exact, case-sensitive match).
bool vyrQuarnHostVisibleParam (const juce::String& parameterID);

// Copies the left input and output gains to the right ones while "linkLR" is on.
void vyrMirrorLinkedGains (juce::AudioProcessorValueTreeState& tree);

// Switches the gain link; switching it on copies the left gains at once.
void vyrSetLinkLR (juce::AudioProcessorValueTreeState& tree, bool on);

namespace vyrParams
{
    // Reading conventions shared by every reader of the tree.
    // A choice index is the value rounded (halves to even) and limited to 0..count-1.
    int choiceIndex (float value, int count) noexcept;

    // Sets a parameter to a plain value and tells its listeners and the host, without a gesture.
    void setPlainNotifying (juce::RangedAudioParameter& p, float plainValue);
}
