// The host power of the single-effect products and the signal utility: the host bypass and the
// hosted module's power (or the generator switch) kept in step, and the LV2 host's enabled port.
#include "Core/PluginProcessor.h"

bool VyrAudioProcessor::isHostPowerIndex (int index) const noexcept
{
    return index >= 0
        && ((bypassParam != nullptr && index == bypassParam->getParameterIndex())
            || (hostedEnableParam != nullptr && index == hostedEnableParam->getParameterIndex()));
}

void VyrAudioProcessor::writeHostPower (juce::AudioProcessorParameter& param, float target)
{
    if (std::abs (param.getValue() - target) <= 0.5f)
        return;
    powerWriter.store (juce::Thread::getCurrentThreadId());
    param.setValueNotifyingHost (target);
    powerWriter.store (nullptr);
}

VyrAudioProcessor::StateWriteScope::StateWriteScope (VyrAudioProcessor& p) noexcept : owner (p)
{
    owner.stateWriter.store (juce::Thread::getCurrentThreadId());
    owner.restoring.store (true, std::memory_order_release);
}

VyrAudioProcessor::StateWriteScope::~StateWriteScope()
{
    owner.restoring.store (false, std::memory_order_release);
    owner.stateWriter.store (nullptr);
}

void VyrAudioProcessor::syncHostPower (const juce::String& id, float value)
{
    const bool hosted = hostedEnableParam != nullptr && id == hostedModuleId;
    const bool bypass = ! hosted && bypassParam != nullptr && id == "bypass";
    if (! (hosted || bypass) || ! isPluginHostWrapper() || stateWriteHere())
        return;
    // A change the sync makes itself comes back here and stops: one pass.
    if (hostedPowerGuard.exchange (true))
        return;

    const float target = value >= 0.5f ? 0.0f : 1.0f;   // the other one's value: on is not bypassed
    if (hosted)
        writeHostPower (*bypassParam, target);
    else if (product == vyrProducts::signalUtility)
        utilEnabled = value < 0.5f;
    else if (hostedEnableParam != nullptr)
        writeHostPower (*hostedEnableParam, target);
    hostedPowerGuard = false;
}

void VyrAudioProcessor::alignHostedPower()
{
    if (! isPluginHostWrapper() || bypassParam == nullptr)
        return;

    float target;
    if (product == vyrProducts::signalUtility)
        target = utilEnabled.load() ? 0.0f : 1.0f;
    else if (hostedEnableParam != nullptr)
        target = hostedEnableParam->getValue() < 0.5f ? 1.0f : 0.0f;
    else
        return;

    // The module's power decides; the bypass follows it and nothing follows back. A sync running on
    // another thread meanwhile sets the pair from a newer change, so this one stands back.
    if (hostedPowerGuard.exchange (true))
        return;
    writeHostPower (*bypassParam, target);
    hostedPowerGuard = false;
}

void VyrAudioProcessor::hostEnabledPortWrote (float bypassValue) noexcept
{
    // The port's first value, and its first after each restore, is where the host holds it: the
    // instance keeps the power it has (a new one its initial state, a restored one what was saved,
    // also when the restore moved the port with it). From there each change of the port is the
    // host's bypass switched, and "bypass" follows it.
    const int generation = restoreGeneration.load();
    const float previous = enabledPortValue.exchange (bypassValue);
    const bool sameGeneration = enabledPortGeneration.exchange (generation) == generation;
    if (! sameGeneration || previous == bypassValue || bypassParam == nullptr)
        return;
    if (std::abs (bypassParam->getValue() - bypassValue) > 0.5f)
        bypassParam->setValueNotifyingHost (bypassValue);
}

void VyrAudioProcessor::countDownPowerEchoWindow() noexcept
{
    // Counted at each block's end, so a restore made while a block runs has its whole window.
    int left = powerEchoWindow.load();
    while (left > 0 && ! powerEchoWindow.compare_exchange_weak (left, left - 1))
    {
    }
}
