/*
 * Picks, for each effect module, which parameters get knobs, strip sliders or TC faders, with
 * their labels, units and sizes, and StudioComponent::rebuildKnobs turns the chosen set into
 * controls. Each lookup takes the module key and any view state that changes the set (the clip
 * view, whether the delay runs free, the reverb page). It returns a pointer and count into a
 * static table, so nothing is copied or freed. rebuildKnobs deletes the old controls, builds one
 * control for each listed parameter that exists, and then calls resized, which places the controls
 * in table order.
 */
#include "Ui/FxChain/FxControlSets.h"

#include "Core/PluginProcessor.h"
#include "Ui/Foundation/VyrTheme.h"
#include "Ui/FxChain/StudioComponent.h"

namespace vyrFxControls
{
namespace
{
// Each knob entry holds the parameter ID, label, unit, knob size in pixels, then the bipolar and
// primary flags, which rebuildKnobs copies onto the HardwareKnob in that order.
const KnobSpec kCompressor[] = {
    { "compressor_threshold", "Thresh", "dB", 62, false, true },
    { "compressor_ratio", "Ratio", "", 62, false, true },
    { "compressor_knee", "Knee", "dB", 42, false, false },
    { "compressor_makeup", "Makeup", "dB", 56, false, true },
    { "compressor_attack", "Attack", "s", 42, false, false },
    { "compressor_release", "Release", "s", 42, false, false },
    { "compressor_model", "Model", "%", 42, false, false },
    { "compressor_mix", "Mix", "%", 42, false, false },
};

// layoutDensity gives the built knobs its layout cells by index in this order, so reordering these
// entries moves knobs into other cells.
const KnobSpec kDensity[] = {
    { "analogueDensity_saturation", "Saturation", "", 88, false, true },
    { "analogueDensity_pentode", "Pentode", "", 42, false, false },
    { "analogueDensity_triode", "Triode", "", 42, false, false },
    { "analogueDensity_airAmount", "Air Amt", "", 36, false, false },
    { "analogueDensity_output", "Output", "", 36, false, false },
    { "analogueDensity_inputGain", "Input", "dB", 36, true, false },
    { "analogueDensity_density", "Density", "%", 88, true, true },
    { "analogueDensity_mix", "Mix", "%", 88, false, false },
};

const KnobSpec kClip[] = {
    { "clip_inputGain", "Input", "dB", 42, true, false },
    { "clip_drive", "Drive", "dB", 56, false, true },
    { "clip_symmetry", "Symmetry", "%", 42, true, false },
    { "clip_clipFilterFreq", "Clip Filter", "Hz", 42, false, false },
    { "clip_tone", "Tone", "Hz", 42, false, false },
    { "clip_highShelfFreq", "High Shelving", "Hz", 42, false, false },
    { "clip_highShelfGain", "Gain", "dB", 42, true, false },
    { "clip_lpFilterFreq", "LP Filter", "Hz", 42, false, false },
    { "clip_mix", "Mix", "%", 42, false, false },
    { "clip_outputGain", "Output", "dB", 42, true, false },
};

const KnobSpec kTape[] = {
    { "tape_inputGain", "Input", "dB", 40, true, false },
    { "tape_drive", "Drive", "", 52, false, true },
    { "tape_saturation", "Satur", "", 40, false, false },
    { "tape_bias", "Bias", "", 40, false, false },
    { "tape_hysteresis", "Hyster", "", 40, false, false },
    { "tape_wow", "Wow", "", 40, false, false },
    { "tape_flutter", "Flutter", "", 40, false, false },
    { "tape_noise", "Noise", "", 40, false, false },
    { "tape_headBump", "Head Bump", "", 40, false, false },
    { "tape_hfLoss", "HF Loss", "", 40, false, false },
    { "tape_mix", "Mix", "%", 40, false, false },
    { "tape_outputGain", "Output", "dB", 40, true, false },
};

// Strip entries hold the parameter ID, label and unit; resized places the strips only for the
// saturation module.
const StripSpec kSaturation[] = {
    { "saturation_drive", "Drive", "%" },
    { "saturation_grit", "Grit", "%" },
    { "saturation_mix", "Mix", "%" },
    { "saturation_tone", "Tone", "Hz" },
    { "saturation_output", "Output", "x" },
};

// delay_time must stay first: when the delay is synced to a note, fadersFor starts at index 1 and
// drops it.
const FaderSpec kDelay[] = {
    { "delay_time", "Time", TcReadout::secondsAsMs },
    { "delay_feedback", "Feedback", TcReadout::percent },
    { "delay_mix", "Mix", TcReadout::percent },
    { "delay_xfadeMs", "Time Xfade", TcReadout::milliseconds },
};

// The reverb's two pages each list five faders; resized lays out exactly five faders in four rows,
// with entries 2 and 3 side by side.
const FaderSpec kReverbMain[] = {
    { "reverb_decay", "Decay", TcReadout::seconds },
    { "reverb_predelay", "Pre-Delay", TcReadout::milliseconds },
    { "reverb_size", "Size", TcReadout::percent },
    { "reverb_radicalness", "X-Large", TcReadout::percent },
    { "reverb_mix", "Mix", TcReadout::percent },
};

const FaderSpec kReverbEq[] = {
    { "reverb_lowCut", "Low Cut", TcReadout::hertz },
    { "reverb_hiFactor", "Damping", TcReadout::percent },
    { "reverb_highShelfFreq", "High Shelf", TcReadout::hertz },
    { "reverb_highShelfGain", "HS Gain", TcReadout::decibels },
    { "reverb_diffuse", "Diffusion", TcReadout::percent },
};

// Gives the table from index `from` to its end as a pointer and count. The table lives for the
// whole program, so the pointer stays valid. For example, all (kDelay, 1) gives 3 faders starting
// at Feedback.
template <typename Spec, int N>
Set<Spec> all (const Spec (&items)[N], int from = 0)
{
    return { items + from, N - from };
}
} // namespace

Set<KnobSpec> knobsFor (const juce::String& key, int clipView)
{
    if (key == "compressor")
        return all (kCompressor);
    if (key == "analogueDensity")
        return all (kDensity);
    if (key == "clip")
        return clipView == 2 ? Set<KnobSpec> {} : all (kClip);
    if (key == "tape")
        return all (kTape);
    // An unknown key gives an empty set with a count of zero, and rebuildKnobs then builds no
    // knobs.
    return {};
}

Set<StripSpec> stripsFor (const juce::String& key)
{
    return key == "saturation" ? all (kSaturation) : Set<StripSpec> {};
}

Set<FaderSpec> fadersFor (const juce::String& key, bool delayRunsFree, int reverbView)
{
    if (key == "delay")
        return all (kDelay, delayRunsFree ? 0 : 1);
    // reverbView 0 selects the main page, and any other value selects the EQ page.
    if (key == "reverb")
        return reverbView == 0 ? all (kReverbMain) : all (kReverbEq);
    return {};
}

juce::uint32 accentFor (const juce::String& key)
{
    // The compressor and saturation use fixed accents; every other key takes its module colour
    // from vyrFxColour.
    if (key == "compressor")
        return 0xff5b7a99;
    if (key == "saturation")
        return 0xfffb923c;
    return vyrFxColour (key).getARGB();
}
} // namespace vyrFxControls

// Builds the current module's knobs, strips and faders from scratch, switches the module panels on
// or off, then lays everything out and updates the tray.
void StudioComponent::rebuildKnobs()
{
    // clear (true) deletes the old controls, and JUCE removes a deleted component from its parent,
    // so no stale child stays on the page.
    knobs.clear (true);
    strips.clear (true);
    tcFaders.clear (true);

    // In overview mode every panel is switched off and no controls are built; the tray is switched
    // to overview.
    if (panelMode)
    {
        for (auto& slot : panels)
            if (slot.activate)
                slot.activate (false);
        resized();
        tray.selectedModule = selectedSlot;
        tray.overviewMode = true;
        tray.repaint();
        repaint();
        return;
    }

    const auto key = moduleId();
    // Only the panel whose moduleKey matches the selected module is activated, and every other
    // panel is switched off.
    for (auto& slot : panels)
        if (slot.activate)
            slot.activate (key == slot.moduleKey);

    auto& tree = processor.apvts;
    const juce::Colour accent (vyrFxControls::accentFor (key));
    const bool light = vyrTheme (processor.themeIndex.load()).light;

    const auto knobSet = vyrFxControls::knobsFor (key, clipView);
    for (int i = 0; i < knobSet.count; ++i)
    {
        const auto& k = knobSet.items[i];
        // A spec whose parameter is absent from the tree is skipped, so that table entry leaves no
        // control.
        if (tree.getParameter (k.paramId) == nullptr)
            continue;
        auto* knob = knobs.add (new HardwareKnob (tree, k.paramId, k.label, k.unit, accent, k.size));
        knob->bipolar = k.bipolar;
        knob->primary = k.primary;
        knob->light = light;
        addAndMakeVisible (knob);
    }

    const auto stripSet = vyrFxControls::stripsFor (key);
    for (int i = 0; i < stripSet.count; ++i)
    {
        const auto& s = stripSet.items[i];
        if (tree.getParameter (s.paramId) == nullptr)
            continue;
        auto* strip = strips.add (new HardwareStripSlider (tree, s.paramId, s.label, s.unit, accent));
        strip->setSize (220, 44);
        strip->light = light;
        addAndMakeVisible (strip);
    }

    // The delay counts as free-running when there is no sync parameter or its value rounds to 0,
    // the same test resized uses for note == 0.
    const bool free = tree.getParameter ("delay_syncNote") == nullptr || juce::roundToInt (paramValue ("delay_syncNote", 0.0f)) == 0;
    const auto faderSet = vyrFxControls::fadersFor (key, free, reverbView);
    for (int i = 0; i < faderSet.count; ++i)
    {
        const auto& f = faderSet.items[i];
        if (tree.getParameter (f.paramId) == nullptr)
            continue;
        auto* fader = tcFaders.add (new TcFader (tree, f.paramId, f.label, f.readout));
        fader->setSize (220, 44);
        addAndMakeVisible (fader);
    }

    // resized places the controls just created; the tray gets the selected slot and leaves
    // overview mode.
    resized();
    tray.selectedModule = selectedSlot;
    tray.overviewMode = false;
    tray.repaint();
    repaint();
}
