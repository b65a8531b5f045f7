/*
 * Runs the FX chain page: the constructor builds and wires every header, meter, tray and unit
 * button to a handler, and a 33 ms timer, started and stopped by followShowing as the page shows
 * or hides, keeps the page in step with the processor. Each tick syncs the theme and meter scale,
 * reacts to a changed state version, link switch or Seen snapshot with a relayout and repaint,
 * eases the tape reels, copies linked gains and repaints only the moved areas of the module
 * picture. Meter components and the level reader token exist only while the page is showing.
 * tickRepaints collects every area a tick repainted.
 */
#include "Ui/FxChain/StudioComponent.h"

#include "Core/PluginProcessor.h"
#include "Dsp/SignalChain.h"
#include "Ui/Controls/FactoryPresetBrowser.h"
#include "Ui/Controls/LedMeter.h"
#include "Ui/Controls/LevelMeterView.h"
#include "Ui/Controls/OutputAnalyzerView.h"
#include "Ui/Controls/VuMeter.h"
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/Foundation/VyrLookAndFeel.h"
#include "Ui/Foundation/VyrTheme.h"

using juce::Colour;

namespace
{
// Turns a button into a transparent face that the page paints itself. Any text already on it is
// cleared, so buttons that need a label get it after this call, as the scale, bypass, mono and
// reset buttons do.
void ghost (juce::TextButton& b)
{
    b.setComponentID ("vyr-ghost");
    if (b.getButtonText().isNotEmpty())
        b.setButtonText ({});
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId, juce::TextButton::textColourOffId,
                     juce::TextButton::textColourOnId })
        b.setColour (id, juce::Colours::transparentBlack);
    b.setOpaque (false);
}

// Grey rack face with dark text. When on, a toggle lights teal with white text; any other button
// turns light grey. A null id leaves the component ID empty.
void styleRackButton (juce::TextButton& b, bool toggle, const char* componentId)
{
    b.setComponentID (componentId != nullptr ? componentId : "");
    b.setColour (juce::TextButton::buttonColourId, Colour (0xff9aa0a6));
    b.setColour (juce::TextButton::textColourOffId, Colour (0xff2a2d32));
    b.setColour (juce::TextButton::buttonOnColourId, toggle ? Colour (0xff1fa9a9) : Colour (0xffc4c9cf));
    b.setColour (juce::TextButton::textColourOnId, toggle ? juce::Colours::white : Colour (0xff2a2d32));
}

// Sets only the on-state colours; the off look stays with the look-and-feel.
void colours (juce::TextButton& b, Colour on, Colour textOn)
{
    b.setColour (juce::TextButton::buttonOnColourId, on);
    b.setColour (juce::TextButton::textColourOnId, textOn);
}

// Indexed by processor.product. Entry 0 is the chain, and entries 1 to 14 name the module a
// single-module product shows. Product 15 is a chain product and never indexes this table (see
// moduleId).
const char* const kModuleOfProduct[15] = { "chain", "compressor", "limiter", "saturation", "analogueDensity", "clip", "tape",
                                           "delay", "reverb", "eq", "dynamicEq", "multiBandComp", "stereoImager", "tovu",
                                           "signalUtility" };
} // namespace

StudioComponent::StudioComponent (VyrAudioProcessor& p)
    : processor (p), tray (p)
{
    setOpaque (false);

    // Products 1 to 13 show their own module for good; the signal utility matches none and keeps 0.
    if (p.product >= 1 && p.product <= 14)
        selectedSlot = juce::jmax (0, vyrChain::moduleIndexOf (kModuleOfProduct[p.product]));

    // Order inL, inR, outL, outR. Each fader binds to its own gain parameter, and copyLinkedGains
    // keeps the right sides in step while linkLR is on.
    for (auto* id : { "inputGainL", "inputGainR", "outputGainL", "outputGainR" })
    {
        auto* f = ioFaders.add (new HardwareFader (p.apvts, id, Colour (0xff22d3ee)));
        addAndMakeVisible (f);
    }

    // With toggle set, a click flips the state before onClick runs, so handlers see the new state.
    auto add = [this] (juce::TextButton& b, bool toggle)
    {
        b.setClickingTogglesState (toggle);
        addAndMakeVisible (b);
    };

    // Chain tray filter.
    add (showAllButton, true);
    add (onlyUsedButton, true);
    // Show-all starts on. Both buttons call showTrayModules, differing only in the only-used flag.
    showAllButton.setToggleState (true, juce::dontSendNotification);
    showAllButton.onClick = [this] { showTrayModules (false); };
    onlyUsedButton.onClick = [this] { showTrayModules (true); };
    addAndMakeVisible (tray);
    // The tray reports a chosen module index, a request for the overview and any edit to the
    // chain.
    tray.onSelect = [this] (int module) { selectChainSlot (module); };
    tray.onOverview = [this] { enterChainOverview(); };
    tray.onChanged = [this] { chainChanged(); };

    presetBrowser = std::make_unique<FactoryPresetBrowser> (p);
    addAndMakeVisible (*presetBrowser);

    // Module header.
    const char* const characterNames[5] = { "Digital", "Studio VCA", "Studio FET", "Vintage Opto", "Vintage FET" };
    // Index i (0 Digital to 4 Vintage FET) is what applyCharacter receives.
    for (int i = 0; i < 5; ++i)
    {
        characterButtons[i].setButtonText (characterNames[i]);
        add (characterButtons[i], true);
        colours (characterButtons[i], Colour (0xff446079), juce::Colours::white);
        characterButtons[i].onClick = [this, i] { applyCharacter (i); };
    }
    add (msButton, true);
    msButton.onClick = [this] { toggleMsLabel(); };
    add (powerButton, true);
    colours (powerButton, Colour (0xff5b7a99), juce::Colours::white);
    powerButton.onClick = [this] { toggleModulePower(); };

    // Meter scale: ghost faces painted by the page.
    const char* const scaleNames[4] = { "dBFS", "K-12", "K-14", "K-20" };
    // Index i goes to setMeterScale. dBFS starts lit, and the timer reads the meteringMode
    // parameter back every tick.
    for (int i = 0; i < 4; ++i)
    {
        ghost (scaleButtons[i]);
        scaleButtons[i].setButtonText (scaleNames[i]);
        add (scaleButtons[i], true);
        scaleButtons[i].onClick = [this, i] { setMeterScale (i); };
    }
    scaleButtons[0].setToggleState (true, juce::dontSendNotification);

    // Global switches.
    add (linkButton, true);
    ghost (linkButton);
    linkButton.setTooltip (juce::String::fromUTF8 ("L/R linked \xe2\x80\x94 click to unlink (independent L & R faders)"));
    // Starts linked to match the linkLR default of 1. The timer updates the toggle whenever the
    // parameter changes.
    linkButton.setToggleState (true, juce::dontSendNotification);
    linkButton.onClick = [this] { toggleLinkLR(); };
    add (bypassButton, true);
    add (monoButton, true);
    add (resetButton, false);
    for (auto* b : { &bypassButton, &monoButton, &resetButton })
        ghost (*b);
    bypassButton.setButtonText ("Bypass");
    monoButton.setButtonText ("Mono");
    resetButton.setButtonText ("Reset");
    bypassButton.onClick = [this] { toggleBypass(); };
    monoButton.onClick = [this] { toggleMono(); };
    resetButton.onClick = [this] { resetToInitState(); };
    resetButton.setTooltip ("Restore all panels to defaults");

    // Meter views.
    const char* const viewNames[3] = { "View Meter", "Level", "Final Output" };
    // Indices 0 VU, 1 level and 2 output analyser are the meterView values that syncLiveViews uses
    // to pick which view to create.
    for (int i = 0; i < 3; ++i)
    {
        meterViewButtons[i].setButtonText (viewNames[i]);
        add (meterViewButtons[i], true);
        colours (meterViewButtons[i], juce::Colours::white, juce::Colours::black);
        meterViewButtons[i].onClick = [this, i] { selectMeterView (i); };
    }
    meterViewButtons[0].setToggleState (true, juce::dontSendNotification);

    chainInfo.setPanel ("signalchain", Colour (0xff22d3ee));
    moduleInfo.setPanel ("compressor", Colour (0xff5b7a99));
    meterInfo.setPanel ("vu", Colour (0xfffbbf24));
    for (auto* info : { &chainInfo, &moduleInfo, &meterInfo })
        addAndMakeVisible (info);

    // Level view.
    add (horizontalButton, true);
    add (verticalButton, true);
    add (detailButton, true);
    colours (horizontalButton, Colour (0xff22d3ee), Colour (0xffd4dce2));
    colours (verticalButton, Colour (0xff22d3ee), Colour (0xffd4dce2));
    colours (detailButton, Colour (0xff8b5cf6), juce::Colours::white);
    // These toggles are the source of truth for the level view: a LevelMeterView created later
    // copies detail and vertical from them.
    horizontalButton.setToggleState (true, juce::dontSendNotification);
    detailButton.setToggleState (true, juce::dontSendNotification);
    detailButton.setButtonText ("Less Detail");
    horizontalButton.onClick = [this] { setLevelVertical (false); };
    verticalButton.onClick = [this] { setLevelVertical (true); };
    detailButton.onClick = [this] { toggleLevelDetail(); };
    colours (showAllButton, Colour (0xff22d3ee), Colour (0xffd4dce2));
    colours (onlyUsedButton, Colour (0xff22d3ee), Colour (0xffd4dce2));

    // Tape unit.
    addAndMakeVisible (tapeMachineBox);
    const char* const machines[8] = { "Studer A800", "Ampex ATR-102", "Studer A810", "Otari MTR-90",
                                      "3M M79", "Nagra IV-S", "Tascam MSR-16", "Studer A800 (30 ips)" };
    // Item IDs start at 1 because a combo box ID of 0 means nothing is selected.
    for (int i = 0; i < 8; ++i)
        tapeMachineBox.addItem (machines[i], i + 1);
    tapeMachineBox.setSelectedId (1, juce::dontSendNotification);
    tapeMachineBox.onChange = [this] { applyTapeMachine(); };
    const char* const speeds[3] = { "7.5", "15", "30" };
    // Index 0, 1, 2 matches the tape_speed mapping in advanceTapeReels: 7.5, 15 and 30 ips.
    for (int i = 0; i < 3; ++i)
    {
        tapeSpeedButtons[i].setButtonText (speeds[i]);
        add (tapeSpeedButtons[i], true);
        colours (tapeSpeedButtons[i], Colour (0xffe8a06a), Colour (0xffd4dce2));
        tapeSpeedButtons[i].onClick = [this, i] { setTapeSpeed (i); };
    }

    // Analogue density unit.
    const char* const satFreq[3] = { "Low", "Flat", "High" };
    const char* const calibration[3] = { "Dar", "Nor", "Bri" };
    // Both rows write their index i as the choice of their parameter.
    for (int i = 0; i < 3; ++i)
    {
        satFreqButtons[i].setButtonText (satFreq[i]);
        calibrationButtons[i].setButtonText (calibration[i]);
        add (satFreqButtons[i], true);
        add (calibrationButtons[i], true);
        satFreqButtons[i].onClick = [this, i] { setDensityChoice ("analogueDensity_satFreq", i); };
        calibrationButtons[i].onClick = [this, i] { setDensityChoice ("analogueDensity_calibration", i); };
    }
    // The closure copies paramId, so the click handler outlives the constructor's string argument.
    // add is captured by reference, which is used only during construction.
    auto bindParamToggle = [this, &add] (juce::TextButton& b, const juce::String& paramId)
    {
        add (b, true);
        b.onClick = [this, paramId] { flipBoolParam (paramId); };
    };
    bindParamToggle (airButton, "analogueDensity_air");
    bindParamToggle (altTubeButton, "analogueDensity_altTube");
    bindParamToggle (densityInOutButton, "analogueDensity_satIn");
    for (auto* b : { &airButton, &altTubeButton, &densityInOutButton })
        b->setColour (juce::TextButton::buttonOnColourId, Colour (0xff6fb1e0));
    // VU selects RMS ballistics (true) and PPM selects peak (false), the vuBallistics flag the
    // density LED rows use.
    add (vuButton, true);
    add (ppmButton, true);
    colours (vuButton, juce::Colours::white, juce::Colours::black);
    colours (ppmButton, juce::Colours::white, juce::Colours::black);
    vuButton.onClick = [this] { selectBallistics (true); };
    ppmButton.onClick = [this] { selectBallistics (false); };

    // Clip unit.
    const char* const clipViews[3] = { "TRANSFER", "FILTER", "MACRO" };
    for (int i = 0; i < 3; ++i)
    {
        clipViewButtons[i].setButtonText (clipViews[i]);
        add (clipViewButtons[i], true);
        colours (clipViewButtons[i], Colour (0xff98fb98), Colour (0xff06210f));
        clipViewButtons[i].onClick = [this, i] { selectClipView (i); };
    }
    clipViewButtons[0].setToggleState (true, juce::dontSendNotification);
    // Range 0 to 100 in steps of 0.1. Alt plus double-click returns to 28. The starting value is
    // set without notification, so building the knob never calls applyClipHarshness. It is added
    // hidden.
    harshnessKnob = std::make_unique<HardwareKnob> ("HARSHNESS", "%", Colour (0xff98fb98), 148);
    harshnessKnob->primary = true;
    harshnessKnob->slider.setRange (0.0, 100.0, 0.1);
    harshnessKnob->slider.setDoubleClickReturnValue (true, 28.0, juce::ModifierKeys::altModifier);
    harshnessKnob->slider.setValue (28.0, juce::dontSendNotification);
    harshnessKnob->slider.onValueChange = [this] { applyClipHarshness(); };
    addChildComponent (*harshnessKnob);
    // Added hidden like the harshness knob; the layout decides when it shows.
    clipMixFader = std::make_unique<ClipMixFader> (p.apvts);
    addChildComponent (*clipMixFader);

    // Delay unit.
    const char* const syncModes[2] = { "Free", "Sync" };
    // Free is 0 and Sync is 1, the value setDelaySyncMode receives.
    for (int i = 0; i < 2; ++i)
    {
        syncModeButtons[i].setButtonText (syncModes[i]);
        add (syncModeButtons[i], true);
        styleRackButton (syncModeButtons[i], true, "tc-tab");
        syncModeButtons[i].onClick = [this, i] { setDelaySyncMode (i); };
    }
    const char* const styles[8] = { "Slap", "1/8 Echo", "Dotted", "Quarter", "Tape", "Dub", "Ambient", "Shimmer" };
    for (int i = 0; i < 8; ++i)
    {
        delayStyleButtons[i].setButtonText (styles[i]);
        add (delayStyleButtons[i], true);
        styleRackButton (delayStyleButtons[i], true, "tc-metal");
        delayStyleButtons[i].onClick = [this, i] { applyDelayStyle (i); };
    }
    const char* const notes[6] = { "1/16", "1/16.", "1/8", "1/8.", "1/4", "1/4." };
    // Index i from 1/16 to 1/4 dotted goes to setDelayNote.
    for (int i = 0; i < 6; ++i)
    {
        noteButtons[i].setButtonText (notes[i]);
        add (noteButtons[i], true);
        styleRackButton (noteButtons[i], true, "tc-metal");
        noteButtons[i].onClick = [this, i] { setDelayNote (i); };
    }
    add (bpmDownButton, false);
    add (bpmUpButton, false);
    styleRackButton (bpmDownButton, false, "tc-metal");
    styleRackButton (bpmUpButton, false, "tc-metal");
    // One BPM per click in each direction; the timer sees the rounded delay_bpm change through
    // Seen.
    bpmDownButton.onClick = [this] { nudgeDelayBpm (-1.0f); };
    bpmUpButton.onClick = [this] { nudgeDelayBpm (1.0f); };

    // Reverb unit.
    const char* const reverbPages[2] = { "Main", "EQ" };
    // Main is 0 and EQ is 1, matching the reverbView values of the picture state.
    for (int i = 0; i < 2; ++i)
    {
        reverbViewButtons[i].setButtonText (reverbPages[i]);
        add (reverbViewButtons[i], true);
        styleRackButton (reverbViewButtons[i], true, "tc-tab");
        reverbViewButtons[i].onClick = [this, i] { selectReverbPage (i); };
    }
    const char* const rooms[7] = { "Room", "Studio", "Hall", "Cathedral", "Plate", "Shimmer", "Extreme" };
    for (int i = 0; i < 7; ++i)
    {
        reverbTypeButtons[i].setButtonText (rooms[i]);
        add (reverbTypeButtons[i], true);
        styleRackButton (reverbTypeButtons[i], true, "tc-metal");
        reverbTypeButtons[i].onClick = [this, i] { applyReverbType (i); };
    }

    // Panels are built once and added hidden, so only the selected module's panel is ever made
    // visible.
    buildModulePanels();
    for (auto& slot : panels)
        if (slot.panel != nullptr)
        {
            addChildComponent (*slot.panel);
            slot.panel->setVisible (false);
        }

    // Recording the version now means the first tick calls syncAfterInit only if the state moved
    // after construction.
    lastStateVersion = p.stateVersion.load();
    // clock() is read in milliseconds, so tubeTime holds seconds for the tube glow follower.
    tubeTime = clock() * 0.001;
    rebuildKnobs();
    // The timer starts when the page shows (followShowing).
}

StudioComponent::~StudioComponent()
{
    // Stops ticks before the members they read are destroyed.
    stopTimer();
}

// Products 0 and 15 host the whole chain; every other product shows one module.
bool StudioComponent::isChainProduct() const noexcept
{
    return processor.product == 0 || processor.product == 15;
}

// Chain products clamp selectedSlot into kFxOrder, so a stale slot still names a module. Products
// 1 to 14 use the table (product 2 gives "limiter"), and anything else falls back to "chain".
juce::String StudioComponent::moduleId() const
{
    const int p = processor.product;
    if (p == 0 || p == 15)
        return vyrChain::kFxOrder[juce::jlimit (0, vyrChain::kNumModules - 1, selectedSlot)];
    if (p >= 1 && p <= 14)
        return kModuleOfProduct[p];
    return "chain";
}

// Chain products keep the rightmost 212 px for the tray. For W = 1000 and H = 700: leftW = 788, w
// = min(max(788, 32), 871) - 16 = 772, x = (788 - 772) / 2 = 8, y = 136, and height = min(max(700,
// 304), 614) - 144 = 470. The height always lies between 160 and 470.
juce::Rectangle<int> StudioComponent::moduleRect() const noexcept
{
    const int W = getWidth(), H = getHeight();
    if (! isChainProduct())
        return { 0, 0, W, H };
    const int leftW = W - juce::jmin (W, 212);
    const int w = juce::jmin (juce::jmax (leftW, 32), 871) - 16;
    return { (leftW - w) / 2, 136, w, juce::jmin (juce::jmax (H, 304), 614) - 144 };
}

// Reads the parameter's atomic plain value directly. An unknown id gives the fallback.
float StudioComponent::paramValue (const char* id, float fallback) const
{
    if (auto* raw = processor.apvts.getRawParameterValue (id))
        return raw->load();
    return fallback;
}

// Converts a plain value to the 0 to 1 range the host sees. The optional gesture brackets the
// write as one edit for automation. Unknown ids are ignored.
void StudioComponent::setParam (const juce::String& id, float plainValue, bool withGesture)
{
    auto* param = processor.apvts.getParameter (id);
    if (param == nullptr)
        return;
    if (withGesture)
        param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    if (withGesture)
        param->endChangeGesture();
}

//==============================================================================
void StudioComponent::visibilityChanged() { followShowing(); }
void StudioComponent::parentHierarchyChanged() { followShowing(); }

// On show, the timer starts at 33 ms (about 30 ticks a second) and seen is cleared, so the first
// tick compares against a blank snapshot and, when they differ, lays out and repaints. On hide,
// the timer stops first, then syncLiveViews drops the meters and the level token.
void StudioComponent::followShowing()
{
    if (isShowing())
    {
        syncLiveViews();
        if (! isTimerRunning())
        {
            seen = {};
            startTimer (33);
        }
        return;
    }
    stopTimer();
    syncLiveViews();
}

void StudioComponent::syncLiveViews()
{
    // The meter column and the pictures that show levels (the compressor's columns, the density
    // engine's LED rows, the tape machine's VU needles) read levels the audio thread measures only
    // while somebody reads them.
    if (isShowing() && levelToken == nullptr)
        levelToken = std::make_unique<VyrReaderToken> (processor.levelReaders);
    else if (! isShowing())
        levelToken.reset();

    // The IN/OUT column exists only on chain products. Its meters point into processor.meters and
    // read from there directly.
    const bool showing = isShowing() && isChainProduct();
    const bool column = showing;
    if (column && inMeter == nullptr)
    {
        auto& m = processor.meters;
        inMeter = std::make_unique<LedMeter> (&m.inPeak[0], &m.inPeak[1], &m.inRms[0], &m.inRms[1]);
        outMeter = std::make_unique<LedMeter> (&m.outPeak[0], &m.outPeak[1], &m.outRms[0], &m.outRms[1]);
        for (auto* meter : { inMeter.get(), outMeter.get() })
        {
            meter->vertical = true;
            meter->compact = true;
            meter->showPeakText = true;
            // Seeded from the parameter here; each tick then copies meteringMode in.
            meter->meteringMode = juce::roundToInt (paramValue ("meteringMode", 0.0f));
        }
        inMeter->showScale = false;
        outMeter->showScale = true;
        inMeter->title = "IN";
        outMeter->title = "OUT";
        addAndMakeVisible (*inMeter);
        addAndMakeVisible (*outMeter);
    }
    else if (! column && inMeter != nullptr)
    {
        inMeter.reset();
        outMeter.reset();
    }

    // At most one of the three views exists, the one meterView names while panelMode is on;
    // switching views destroys the old one. Each is added hidden.
    const bool views = showing && panelMode;
    if (views && meterView == 0 && vuMeter == nullptr)
    {
        auto& m = processor.meters;
        vuMeter = std::make_unique<VuMeter> (&m.inRms[0], &m.inRms[1], &m.outRms[0], &m.outRms[1]);
        addChildComponent (*vuMeter);
    }
    else if (! (views && meterView == 0))
        vuMeter.reset();
    if (views && meterView == 1 && levelMeter == nullptr)
    {
        levelMeter = std::make_unique<LevelMeterView> (processor);
        levelMeter->moreDetail = detailButton.getToggleState();
        levelMeter->vertical = verticalButton.getToggleState();
        addChildComponent (*levelMeter);
    }
    else if (! (views && meterView == 1))
        levelMeter.reset();
    if (views && meterView == 2 && outputAnalyzer == nullptr)
    {
        outputAnalyzer = std::make_unique<OutputAnalyzerView> (processor);
        addChildComponent (*outputAnalyzer);
    }
    else if (! (views && meterView == 2))
        outputAnalyzer.reset();
}

// The values whose change needs a relayout and repaint. Switches count as on at 0.5 or more, the
// enabled switch is looked up as the module key plus "_enabled" (delay_enabled), and bpm is
// rounded, so 120.4 and 119.6 both read as 120 and cause no repaint.
StudioComponent::Seen StudioComponent::currentSeen() const
{
    Seen s;
    s.theme = processor.themeIndex.load();
    const auto key = moduleId() + "_enabled";
    s.enabled = paramValue (key.toRawUTF8(), 0.0f) >= 0.5f ? 1 : 0;
    s.bypass = paramValue ("bypass", 0.0f) >= 0.5f ? 1 : 0;
    s.mono = paramValue ("mono", 0.0f) >= 0.5f ? 1 : 0;
    s.scale = juce::roundToInt (paramValue ("meteringMode", 0.0f));
    s.bpm = juce::roundToInt (paramValue ("delay_bpm", 120.0f));
    s.note = juce::roundToInt (paramValue ("delay_syncNote", 0.0f));
    return s;
}

// tickRepaints is cleared first, so by the end it holds exactly what this tick repainted.
void StudioComponent::timerCallback()
{
    ++ticks;
    tickRepaints.clear();
    // The pictures run on the clock, so a late or missed tick never slows an animation down. The
    // hour's wrap keeps the seconds fine-grained enough for a float.
    animTime = (float) std::fmod (clock() * 0.001, 3600.0);
    const int theme = processor.themeIndex.load();
    // The shared look-and-feel follows the processor's theme each tick.
    VyrLookAndFeel::get()->themeId = theme;
    // The meter column reads in the chosen scale, and the strip sliders wear the identity in force.
    const int scale = juce::roundToInt (paramValue ("meteringMode", 0.0f));
    for (auto* m : { inMeter.get(), outMeter.get() })
        if (m != nullptr)
            m->meteringMode = scale;
    const bool light = vyrTheme (theme).light;
    for (auto* s : strips)
        if (s->light != light)
        {
            s->light = light;
            s->repaint();
        }

    // A changed state version means the processor's state was replaced since it was last recorded,
    // so the page reloads its controls.
    if (processor.stateVersion.load() != lastStateVersion)
        syncAfterInit();

    // A missing linkLR counts as linked. The layout depends on the link, hence resized.
    const int linked = paramValue ("linkLR", 1.0f) >= 0.5f ? 1 : 0;
    if (linked != lastLinkLR)
    {
        lastLinkLR = linked;
        linkButton.setToggleState (linked != 0, juce::dontSendNotification);
        resized();
        repaint();
        tickRepaints.add (getLocalBounds());
    }

    const auto now = currentSeen();
    if (! (now == seen))
    {
        seen = now;
        // A note chosen or cleared from outside brings or takes away the delay's "Time" fader.
        bool hasTime = false;
        for (auto* f : tcFaders)
            hasTime = hasTime || f->label == "Time";
        if (! panelMode && moduleId() == "delay" && hasTime != (now.note == 0))
            rebuildKnobs();
        else
            resized();
        repaint();
        tickRepaints.add (getLocalBounds());
    }

    // The reels move before the picture is taken, so the frame compared below already includes
    // this tick's reel angle.
    advanceTapeReels();
    copyLinkedGains();
    repaintLivePictures();
}

// While the sides are linked the right gain follows the left one; differences of 0.05 dB or less are
// left alone so that a value's own rounding never makes the page write.
void StudioComponent::copyLinkedGains()
{
    // Without a linkLR parameter, or while unlinked, both sides stay independent.
    if (processor.apvts.getParameter ("linkLR") == nullptr || paramValue ("linkLR", 1.0f) < 0.5f)
        return;
    for (auto [left, right] : { std::pair { "inputGainL", "inputGainR" }, std::pair { "outputGainL", "outputGainR" } })
    {
        auto* l = processor.apvts.getRawParameterValue (left);
        auto* r = processor.apvts.getParameter (right);
        // Left 3.00 dB and right 3.04 dB differ by 0.04, so nothing is written. Right at 2.90
        // differs by 0.10 and is set to 3.00. The write carries no gesture.
        if (l != nullptr && r != nullptr && std::abs (r->convertFrom0to1 (r->getValue()) - l->load()) > 0.05f)
            r->setValueNotifyingHost (r->convertTo0to1 (l->load()));
    }
}

// Speed and level move 12% of the way to their targets each tick. The speed target is 0.35 × ips:
// 5.25 at 15 ips, the default, which tape_speed values other than 0 and 2 also give.
void StudioComponent::advanceTapeReels()
{
    const bool on = paramValue ("tape_enabled", 0.0f) >= 0.5f;
    const int speed = juce::roundToInt (paramValue ("tape_speed", 1.0f));
    const float ips = speed == 0 ? 7.5f : (speed == 2 ? 30.0f : 15.0f);
    reelSpeed += 0.12f * ((on ? 0.35f * ips : 0.0f) - reelSpeed);
    reelLevel += 0.12f * ((on ? 1.0f : 0.0f) - reelLevel);
    // Both settle exactly on their targets, so stopped reels stop repainting.
    for (auto [value, target] : { std::pair { &reelSpeed, on ? 0.35f * ips : 0.0f }, std::pair { &reelLevel, on ? 1.0f : 0.0f } })
        if (std::abs (*value - target) < 1.0e-4f)
            *value = target;
    // At about 30 ticks a second, adding speed / 30 per tick turns the reel roughly reelSpeed
    // radians per second; fmod keeps the angle below 2π.
    reelAngle = std::fmod (reelAngle + reelSpeed / 30.0f, juce::MathConstants<float>::twoPi);
}

// The pictures move with the clock and the meters. Each tick takes one frame of the picture (the
// meter reading and the clock included), and repaints only where it differs from the frame before:
// nothing for a picture that stands still, the moving parts of one that moves, the whole picture
// when a parameter, the view or a handle changed. Nothing is repainted while the page cannot be seen.
void StudioComponent::repaintLivePictures()
{
    const auto areas = advancePicture();
    // The frame is stored even when nothing is repainted, so the next tick compares against the
    // current picture.
    if (areas.isEmpty() || ! vyrVisibleInScroll (*this))
        return;
    for (const auto& r : areas)
        repaint (r);
    tickRepaints.add (areas);
}

juce::RectangleList<int> StudioComponent::advancePicture()
{
    // Only these modules have pictures the clock or meters move; panel mode or any other module
    // drops the stored frame.
    static const juce::StringArray live { "compressor", "saturation", "clip", "delay", "tape", "reverb", "analogueDensity" };
    const auto key = moduleId();
    if (panelMode || ! live.contains (key))
    {
        shownPicture.reset();
        return {};
    }
    // The parameter list is cached per module: every ranged parameter whose ID starts with the key
    // plus "_" (delay_ matches delay_bpm). Clearing shownParams makes the next comparison fail, so
    // a new module repaints whole.
    if (key != pictureParamsKey)
    {
        pictureParamsKey = key;
        pictureParams.clear();
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID().startsWith (key + "_"))
                    pictureParams.push_back (processor.apvts.getRawParameterValue (ranged->getParameterID()));
        shownParams.clear();
    }
    std::vector<float> params;
    params.reserve (pictureParams.size());
    for (auto* v : pictureParams)
        params.push_back (v != nullptr ? v->load() : 0.0f);

    // One reading per tick goes into the state, so paint and movedAreas see the same levels and
    // clock.
    pictureLevels = VyrPictureLevels::read (processor);
    tubeTime = clock() * 0.001;
    const auto next = pictureState();

    // Compares everything except the clock, reels, tube time and levels, which are exactly the
    // inputs movedAreas accounts for.
    auto samePicture = [] (const VyrPictureState& a, const VyrPictureState& b)
    {
        return a.key == b.key && a.moduleRect == b.moduleRect && a.graph == b.graph && a.enabled == b.enabled && a.clipView == b.clipView
            && a.reverbView == b.reverbView && a.vuBallistics == b.vuBallistics && a.hoverHit == b.hoverHit && a.dragHit == b.dragHit
            && a.clipHandleX[0] == b.clipHandleX[0] && a.clipHandleX[1] == b.clipHandleX[1];
    };
    juce::RectangleList<int> areas;
    if (shownPicture.has_value() && samePicture (*shownPicture, next) && params == shownParams)
        areas = vyrFxPictures::movedAreas (processor, *shownPicture, next);
    else
    {
        // When anything else changed, the old bounds are repainted too, so a picture that shrank
        // or moved leaves no stale pixels.
        areas.add (vyrFxPictures::bounds (next));
        if (shownPicture.has_value())
            areas.add (vyrFxPictures::bounds (*shownPicture));
    }
    shownPicture = next;
    shownParams = std::move (params);
    // Picture outlines can reach past the page, so the areas are cut to the page's own bounds.
    areas.clipTo (getLocalBounds());
    return areas;
}
