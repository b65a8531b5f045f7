/*
 * Builds and lays out the signal-utility panel's controls and ties them to the processor's utility
 * settings. Each click or knob move writes straight to an atomic field on the processor and
 * repaints; Alt-click writes the field's reset value instead. A 50 ms timer resyncs the controls
 * when the processor's stateVersion changes, keeps the preset box naming whichever preset matches
 * the current settings, and repaints when settingsKey or readoutKey changes. resized places every
 * control, recomputes noteArea and readoutArea for paint, and swaps the sweep controls in for
 * Sweep.
 */
#include "Ui/Shell/SignalUtilityPanel.h"

#include "Core/PluginProcessor.h"
#include "Ui/Controls/GhostButton.h"
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/Foundation/VyrKeyNames.h"
#include "Ui/Foundation/VyrTheme.h"

namespace
{
juce::String utf8 (const char* s) { return juce::String::fromUTF8 (s); }
}

// The index is the utilWave value, 0 Sine through 8 Sweep; paint, the click handlers and resized
// test these indices directly.
const char* const SignalUtilityPanel::kUtilWaveNames[9] = { "Sine", "White", "Pink", "Square", "Saw", "Triangle", "Needle", "Impulse", "Sweep" };

// A row's combo-box id is its index plus 1; applyPreset and matchingPreset read each row's fields
// by name.
const SignalUtilityPanel::Preset SignalUtilityPanel::kUtilPresets[11] = {
    { "1 kHz Sine \xe2\x88\x92" "12 dB", 0, 1000.0f, -12.0f, 0.5f, true, false, true, 20.0f, 20000.0f, 4.0f, 1 },
    { "1 kHz Sine \xe2\x88\x92" "18 dBFS", 0, 1000.0f, -18.0f, 0.5f, true, false, true, 20.0f, 20000.0f, 4.0f, 1 },
    { "1 kHz Sine \xe2\x88\x92" "20 dBFS", 0, 1000.0f, -20.0f, 0.5f, true, false, true, 20.0f, 20000.0f, 4.0f, 1 },
    { "Pink \xe2\x88\x92" "18 dB (stereo)", 2, 1000.0f, -18.0f, 0.5f, true, true, true, 20.0f, 20000.0f, 4.0f, 1 },
    { "White \xe2\x88\x92" "12 dB (stereo)", 1, 1000.0f, -12.0f, 0.5f, true, true, true, 20.0f, 20000.0f, 4.0f, 1 },
    { "Needle Pulse 4 Hz", 6, 4.0f, -6.0f, 0.5f, false, false, true, 20.0f, 20000.0f, 4.0f, 1 },
    { "Sweep 20\xe2\x86\x92" "20 kHz Log 4s", 8, 1000.0f, -12.0f, 0.5f, true, false, true, 20.0f, 20000.0f, 4.0f, 1 },
    { "Sweep 20\xe2\x86\x92" "20 kHz Lin 8s", 8, 1000.0f, -12.0f, 0.5f, true, false, true, 20.0f, 20000.0f, 8.0f, 0 },
    { "Square 100 Hz \xe2\x88\x92" "12 dB", 3, 100.0f, -12.0f, 0.5f, true, false, true, 20.0f, 20000.0f, 4.0f, 1 },
    { "Saw 220 Hz \xe2\x88\x92" "12 dB", 4, 220.0f, -12.0f, 0.5f, true, false, true, 20.0f, 20000.0f, 4.0f, 1 },
    { "Triangle 440 Hz \xe2\x88\x92" "12 dB", 5, 440.0f, -12.0f, 0.5f, true, false, true, 20.0f, 20000.0f, 4.0f, 1 },
};

// Left inset in pixels for themes 0, 2 and 5; every other theme gets 0. The title and both columns
// move right by it.
int SignalUtilityPanel::identityInset (int themeId) noexcept
{
    switch (themeId)
    {
        case 0: return 8;
        case 2: return 6;
        case 5: return 12;
        default: return 0;
    }
}

juce::String SignalUtilityPanel::utilNoteOf (float hz)
{
    static const char* const names[12] = { "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#" };
    // n is the rounded number of semitones from A4 = 440 Hz; idx wraps a negative n into 0..11,
    // and the +9 makes the octave number change at C rather than A. 1000 Hz gives n = 14, idx 2
    // (B) and octave floor(23/12) + 4 = 5, so B5; 220 Hz gives n = -12, so A3.
    const int n = (int) std::round (12.0 * std::log2 ((double) hz / 440.0));
    const int idx = ((n % 12) + 12) % 12;
    const int octave = (int) std::floor ((double) (n + 9) / 12.0) + 4;
    return juce::String (names[idx]) + juce::String (octave);
}

// Read from the current modifier state, so a click handler sees Alt as held during its own click.
bool SignalUtilityPanel::optionHeld() { return juce::ModifierKeys::currentModifiers.isAltDown(); }

SignalUtilityPanel::SignalUtilityPanel (VyrAudioProcessor& p)
    : proc (p),
      freqKnob ("Frequency", "Hz", juce::Colour (0xff22d3ee), 48),
      levelKnob ("Level", "dB", juce::Colour (0xff22d3ee), 48),
      dcKnob ("DC Offset", "", juce::Colour (0xfffb923c), 48),
      dutyKnob ("Duty", "", juce::Colour (0xff22d3ee), 48),
      sweepStartKnob ("Start", "Hz", juce::Colour (0xff22d3ee), 36),
      sweepEndKnob ("End", "Hz", juce::Colour (0xff22d3ee), 36),
      sweepDurKnob ("Duration", "s", juce::Colour (0xff22d3ee), 36)
{
    // Shared set-up; the tooltip names the value Alt-click restores. Waveform, invert and rate
    // buttons don't toggle: their selection lives in the processor and paint lights them from
    // there.
    auto setUp = [this] (juce::TextButton& b, bool toggles, const char* resetsTo)
    {
        ghostBtn (b);
        b.setClickingTogglesState (toggles);
        b.setTooltip (vyrAltClickText() + " resets to " + resetsTo);
        addAndMakeVisible (b);
    };
    setUp (powerButton, true, "Off");
    setUp (dimButton, true, "Off");
    for (auto& b : waveButtons)
        setUp (b, false, "Sine");
    setUp (antiAliasButton, true, "On");
    setUp (decorrelatedButton, true, "Off");
    setUp (stereoButton, true, "On");
    // syncUtilityFromProc at the end of the constructor overwrites this with the processor's
    // value.
    stereoButton.setToggleState (true, juce::dontSendNotification);
    for (auto& b : invertButtons)
        setUp (b, false, "Off");
    setUp (sweepLogButton, false, "Log");
    setUp (sweepLinButton, false, "Log");

    powerButton.onClick = [this]
    {
        // Alt-click forces Off and sets the toggle back by hand, since the click has already
        // flipped it. Both branches go through setUtilityEnabled rather than a plain store.
        if (optionHeld())
        {
            proc.setUtilityEnabled (false);
            powerButton.setToggleState (false, juce::dontSendNotification);
        }
        else
            proc.setUtilityEnabled (powerButton.getToggleState());
        repaint();
    };
    dimButton.onClick = [this]
    {
        if (optionHeld())
        {
            proc.utilDim = false;
            dimButton.setToggleState (false, juce::dontSendNotification);
        }
        else
            proc.utilDim = dimButton.getToggleState();
        repaint();
    };
    for (int i = 0; i < 9; ++i)
        waveButtons[i].onClick = [this, i]
        {
            // Alt-click selects Sine. Choosing Impulse sets utilImpulsePending on every click,
            // even when Impulse is already selected. The layout is rebuilt because Sweep swaps in
            // its own controls.
            proc.utilWave = optionHeld() ? 0 : i;
            if (proc.utilWave.load() == 7)
                proc.utilImpulsePending = true;
            updateUtilityEnabledChrome();
            resized();
            repaint();
        };
    antiAliasButton.onClick = [this]
    {
        if (optionHeld())
        {
            proc.utilAntiAlias = true;
            antiAliasButton.setToggleState (true, juce::dontSendNotification);
        }
        else
        {
            // Outside Square, Saw and Triangle paint shows the switch disabled; the click's flip
            // is undone from the processor's value and nothing is stored.
            const int w = proc.utilWave.load();
            if (w != 3 && w != 4 && w != 5)
            {
                antiAliasButton.setToggleState (proc.utilAntiAlias.load(), juce::dontSendNotification);
                return;
            }
            proc.utilAntiAlias = antiAliasButton.getToggleState();
        }
        repaint();
    };
    decorrelatedButton.onClick = [this]
    {
        if (optionHeld())
        {
            proc.utilDecorrelated = false;
            decorrelatedButton.setToggleState (false, juce::dontSendNotification);
        }
        else
        {
            // Only White and Pink accept the change; for any other waveform the flipped toggle is
            // put back.
            const int w = proc.utilWave.load();
            if (w != 1 && w != 2)
            {
                decorrelatedButton.setToggleState (proc.utilDecorrelated.load(), juce::dontSendNotification);
                return;
            }
            proc.utilDecorrelated = decorrelatedButton.getToggleState();
        }
        repaint();
    };
    stereoButton.onClick = [this]
    {
        if (optionHeld())
        {
            proc.utilStereo = true;
            stereoButton.setToggleState (true, juce::dontSendNotification);
        }
        else
            proc.utilStereo = stereoButton.getToggleState();
        repaint();
    };
    for (int i = 0; i < 4; ++i)
        invertButtons[i].onClick = [this, i]
        {
            // Alt-click returns to Off (0).
            proc.utilInvert = optionHeld() ? 0 : i;
            repaint();
        };
    sweepLogButton.onClick = [this]
    {
        // Log ignores Alt, since its reset value is Log anyway.
        proc.utilSweepLog = 1;
        repaint();
    };
    sweepLinButton.onClick = [this]
    {
        // Alt-click on Linear still selects Log, the reset value.
        proc.utilSweepLog = optionHeld() ? 1 : 0;
        repaint();
    };

    presetBox.setJustificationType (juce::Justification::centredLeft);
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff22262c));
    presetBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x26ffffff));
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xccffffff));
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (0x73ffffff));
    for (int i = 0; i < 11; ++i)
        presetBox.addItem (utf8 (kUtilPresets[i].name), i + 1);
    // Selected without notification, so building the box applies no preset over the processor's
    // state; the timer then selects whichever preset matches, or empties the box.
    presetBox.setSelectedId (3, juce::dontSendNotification);
    // Selecting a row writes its settings; the timer's setSelectedId calls pass
    // dontSendNotification and never reach this handler.
    presetBox.onChange = [this] { applyPreset (presetBox.getSelectedId()); };
    addAndMakeVisible (presetBox);

    // The last argument is the processor field the knob writes to; the value before it is both the
    // start value and the Alt-click reset value.
    setUpKnob (freqKnob, 1.0, 20000.0, 0.1, true, 1000.0, proc.utilFreq);
    setUpKnob (levelKnob, -96.0, 6.0, 0.1, false, -20.0, proc.utilLevelDb);
    setUpKnob (dcKnob, -1.0, 1.0, 0.01, false, 0.0, proc.utilDcOffset);
    dcKnob.bipolar = true;
    setUpKnob (dutyKnob, 0.05, 0.95, 0.01, false, 0.5, proc.utilDuty);
    setUpKnob (sweepStartKnob, 1.0, 20000.0, 1.0, true, 20.0, proc.utilSweepStart);
    setUpKnob (sweepEndKnob, 1.0, 20000.0, 1.0, true, 20000.0, proc.utilSweepEnd);
    setUpKnob (sweepDurKnob, 0.5, 30.0, 0.5, false, 4.0, proc.utilSweepDur);
    sweepDurKnob.showSeconds = true;
    dcKnob.slider.setNumDecimalPlacesToDisplay (2);
    dutyKnob.slider.setNumDecimalPlacesToDisplay (2);

    infoButton.setPanel ("source", juce::Colour (0xff22d3ee));
    addAndMakeVisible (infoButton);

    // The switches agree with the generator from the first paint (product 14 starts it running).
    syncUtilityFromProc();

    // Every 50 ms, 20 times a second, the timer checks stateVersion, the preset match and the
    // readout.
    startTimer (50);
}

// Stopped first, so no tick runs while the members are being destroyed.
SignalUtilityPanel::~SignalUtilityPanel() { stopTimer(); }

void SignalUtilityPanel::setUpKnob (HardwareKnob& knob, double start, double end, double interval, bool skewed, double value,
                                    std::atomic<float>& target)
{
    auto& s = knob.slider;
    s.setRange (start, end, interval);
    if (skewed)
        s.setSkewFactorFromMidPoint (1000.0);
    s.setValue (value, juce::dontSendNotification);
    s.setTooltip (vyrAltClickText() + " resets to init");
    knob.resetValue = value;
    // Each move is stored into the atomic as float and the whole panel repaints, since the note
    // text follows the frequency. Values set with dontSendNotification, as syncUtilityFromProc
    // does, never reach this handler.
    s.onValueChange = [this, &knob, &target]
    {
        target.store ((float) knob.slider.getValue());
        knob.repaint();
        repaint();
    };
    addAndMakeVisible (knob);
}

void SignalUtilityPanel::setKnobDimmed (HardwareKnob& knob, bool dimmed)
{
    // A dimmed knob is drawn at 30% opacity and neither it nor its children take mouse clicks, so
    // its value can't be dragged while dimmed.
    const float alpha = dimmed ? 0.3f : 1.0f;
    if (knob.getAlpha() != alpha)
        knob.setAlpha (alpha);
    knob.setInterceptsMouseClicks (! dimmed, ! dimmed);
}

void SignalUtilityPanel::applyPreset (int id)
{
    // Ids outside 1..11, including 0 for an empty selection, change nothing.
    if (id < 1 || id > 11)
        return;
    const auto& row = kUtilPresets[id - 1];
    // DC offset, power, Dim and invert are not set here and keep their values.
    proc.utilWave = row.wave;
    proc.utilFreq = row.frequency;
    proc.utilLevelDb = row.level;
    proc.utilSweepDur = row.duration;
    proc.utilDuty = row.duty;
    proc.utilAntiAlias = row.antiAlias;
    proc.utilDecorrelated = row.decorrelated;
    proc.utilStereo = row.stereo;
    proc.utilSweepStart = row.sweepStart;
    proc.utilSweepEnd = row.sweepEnd;
    proc.utilSweepLog = row.logSweep;
    // The knobs and switches are then reset from the processor, and resized runs because the
    // waveform may enter or leave Sweep.
    syncUtilityFromProc();
    resized();
    repaint();
}

void SignalUtilityPanel::syncUtilityFromProc()
{
    // dontSendNotification keeps onValueChange from storing the same values back. Waveform, invert
    // and rate buttons need no sync, as paint lights them from the processor.
    freqKnob.slider.setValue (proc.utilFreq.load(), juce::dontSendNotification);
    levelKnob.slider.setValue (proc.utilLevelDb.load(), juce::dontSendNotification);
    dcKnob.slider.setValue (proc.utilDcOffset.load(), juce::dontSendNotification);
    dutyKnob.slider.setValue (proc.utilDuty.load(), juce::dontSendNotification);
    sweepStartKnob.slider.setValue (proc.utilSweepStart.load(), juce::dontSendNotification);
    sweepEndKnob.slider.setValue (proc.utilSweepEnd.load(), juce::dontSendNotification);
    sweepDurKnob.slider.setValue (proc.utilSweepDur.load(), juce::dontSendNotification);
    powerButton.setToggleState (proc.utilEnabled.load(), juce::dontSendNotification);
    dimButton.setToggleState (proc.utilDim.load(), juce::dontSendNotification);
    antiAliasButton.setToggleState (proc.utilAntiAlias.load(), juce::dontSendNotification);
    decorrelatedButton.setToggleState (proc.utilDecorrelated.load(), juce::dontSendNotification);
    stereoButton.setToggleState (proc.utilStereo.load(), juce::dontSendNotification);
    updateUtilityEnabledChrome();
}

void SignalUtilityPanel::updateUtilityEnabledChrome()
{
    const int w = proc.utilWave.load();
    // Frequency is dimmed for White, Pink, Needle, Impulse and Sweep, and duty for everything but
    // Square; the other knobs stay live. The theme's light flag is then copied to all seven knobs.
    setKnobDimmed (freqKnob, w == 1 || w == 2 || w == 6 || w == 7 || w == 8);
    setKnobDimmed (dutyKnob, w != 3);
    const bool light = vyrTheme (proc.themeIndex.load()).light;
    for (auto* k : { &freqKnob, &levelKnob, &dcKnob, &dutyKnob, &sweepStartKnob, &sweepEndKnob, &sweepDurKnob })
        k->light = light;
}

int SignalUtilityPanel::matchingPreset() const
{
    // The tolerance is 0.1% of the preset's value, never less than 0.001: 1000 Hz matches within 1
    // Hz, -12 dB within 0.012 dB, duty 0.5 within 0.001.
    const auto near = [] (float a, float b) { return std::abs (a - b) <= 1.0e-3f * juce::jmax (1.0f, std::abs (b)); };
    for (int i = 0; i < 11; ++i)
    {
        const auto& row = kUtilPresets[i];
        if (proc.utilWave.load() == row.wave && near (proc.utilFreq.load(), row.frequency) && near (proc.utilLevelDb.load(), row.level)
            && near (proc.utilDuty.load(), row.duty) && proc.utilAntiAlias.load() == row.antiAlias
            && proc.utilDecorrelated.load() == row.decorrelated && proc.utilStereo.load() == row.stereo
            && near (proc.utilSweepStart.load(), row.sweepStart) && near (proc.utilSweepEnd.load(), row.sweepEnd)
            && near (proc.utilSweepDur.load(), row.duration) && proc.utilSweepLog.load() == row.logSweep)
            return i + 1;
    }
    // 0 selects nothing, which empties the box.
    return 0;
}

void SignalUtilityPanel::timerCallback()
{
    const int v = proc.stateVersion.load();
    // A state change made outside the panel, such as a recalled state, resyncs every control and
    // the layout.
    if (v != lastStateVersion)
    {
        lastStateVersion = v;
        syncUtilityFromProc();
        resized();
        repaint();
    }
    // The box names a preset only while the generator holds its settings: once the waveform, a
    // knob or a switch moves away from them (or a recalled state holds other settings) it is empty.
    if (presetBox.getSelectedId() != matchingPreset())
        presetBox.setSelectedId (matchingPreset(), juce::dontSendNotification);
    // The preset match above runs even when vyrVisibleInScroll returns false; only the repaint
    // checks are skipped then.
    if (! vyrVisibleInScroll (*this))
        return;
    // The handlers repaint what they change; the timer catches settings changed elsewhere and
    // otherwise follows the generator's levels in the readout alone.
    const auto settings = settingsKey();
    if (settings != paintedSettings)
    {
        // The readout key is refreshed with the full repaint, so the next tick doesn't repaint the
        // readout again for the same levels.
        paintedSettings = settings;
        paintedReadout = readoutKey();
        repaint();
    }
    else if (const auto readout = readoutKey(); readout != paintedReadout)
    {
        paintedReadout = readout;
        repaint (readoutArea);
    }
}

void SignalUtilityPanel::resized()
{
    // Each block takes min(wanted, what is left), so a small panel squeezes the lower blocks to
    // zero height instead of overlapping them; H is the height less 24 px for the top and bottom
    // margins.
    const int width = getWidth(), height = getHeight();
    const int a = identityInset (proc.themeIndex.load());
    const int x0 = a + 14;
    const int W = juce::jmax (0, width - 2 * x0);
    const int H = juce::jmax (0, height - 24);
    const bool sweep = proc.utilWave.load() == 8;

    // The info button sits 28 px in from the right edge plus the identity inset.
    infoButton.setBounds (width - a - 28, 10, 18, 18);

    // header: title area, power, dim
    int y = 12;
    int remH = H;
    const int hh = juce::jmin (remH, 22);
    {
        // The title keeps the first 168 px and 22 px at the right are left for the info button. W
        // = 600 leaves free = 410: power takes 66, a 6 px gap, Dim 62.
        int x = x0 + juce::jmin (W, 168);
        int free = juce::jmax (0, W - 168 - 22);
        const int pw = juce::jmin (free, 66);
        powerButton.setBounds (x, y, pw, hh);
        free -= pw;
        x += pw;
        const int g = juce::jmin (free, 6);
        free -= g;
        x += g;
        dimButton.setBounds (x, y, juce::jmin (free, 62), hh);
    }
    y += hh;
    remH -= hh;
    int g = juce::jmin (remH, 6);
    y += g, remH -= g;
    const int ph = juce::jmin (remH, 22);
    presetBox.setBounds (x0, y, W, ph);
    y += ph, remH -= ph;
    g = juce::jmin (remH, 8);
    y += g, remH -= g;

    const int R = remH, bodyTop = y;
    // The right column is 42% of W within 220..268 but never wider than W; the left column gets
    // the rest less a 14 px gutter. W = 600 gives o = 252 and u = 334.
    const int o = juce::jmin (W, juce::jlimit (220, 268, (42 * W) / 100));
    const int u = juce::jmax (0, W - o - 14);
    // 292 is the left column's fixed height, 16 + 164 + 20 + 28 + 20 + 16 + 28. Spare height m
    // goes 2/5 to the grid, at most 42 px, and the rest in equal parts E to the two gaps; R = 400
    // gives m = 108, A = 42, E = 33, so the column fills R.
    const int m = juce::jmax (0, R - 292);
    const int A = juce::jmin ((2 * m) / 5, 42);
    const int E = (m - A) / 2;

    // left column
    int ly = bodyTop, lrem = R;
    auto take = [&] (int want)
    {
        const int t = juce::jmin (juce::jmax (lrem, 0), juce::jmax (want, 0));
        const int at = ly;
        ly += t;
        lrem -= t;
        return std::pair<int, int> (at, t);
    };
    // Room for the WAVEFORM caption, which paint draws 16 px above the grid.
    take (16);
    {
        auto [gy, Hg] = take (A + 164);
        // Three columns and rows with 16 px gaps, centred in the grid's box; u = 334 and Hg = 206
        // give tiles of 100 × 58 with a 1 px left offset.
        const int D = juce::jmax (1, (u - 32) / 3), G = juce::jmax (1, (Hg - 32) / 3);
        const int ox = juce::jmax (0, (u - 32 - 3 * D) / 2), oy = juce::jmax (0, (Hg - 32 - 3 * G) / 2);
        for (int i = 0; i < 9; ++i)
            waveButtons[i].setBounds (x0 + ox + (i % 3) * (D + 16), gy + oy + (i / 3) * (G + 16), D, G);
    }
    take (E + 20);
    {
        auto [ty, th] = take (28);
        // Three equal switch widths with 14 px gaps; Stereo takes the remainder so the row ends
        // exactly at u.
        const int D2 = juce::jmax (1, (u - 28) / 3);
        antiAliasButton.setBounds (x0, ty, D2, th);
        decorrelatedButton.setBounds (x0 + D2 + 14, ty, D2, th);
        stereoButton.setBounds (x0 + 2 * (D2 + 14), ty, juce::jmax (1, u - 2 * (D2 + 14)), th);
    }
    take (E + 20);
    take (16);
    {
        auto [iy, ih] = take (28);
        // Four invert pills with 14 px gaps; the last takes whatever the division leaves.
        const int L = juce::jmax (1, (u - 42) / 4);
        for (int i = 0; i < 3; ++i)
            invertButtons[i].setBounds (x0 + i * (L + 14), iy, L, ih);
        invertButtons[3].setBounds (x0 + 3 * (L + 14), iy, juce::jmax (1, u - 3 * (L + 14)), ih);
    }

    // right column
    const int rx = x0 + W - o;
    // Knob rows of up to 86 px sit at the top and the bottom of the right column; the middle M
    // between them holds the note strip, the rate row and the readout.
    const int P1 = juce::jmin (R, 86);
    const int P2 = juce::jmin (R - P1, 86);
    const int ho = o / 2;
    freqKnob.setBounds (rx + 2, bodyTop + 2, juce::jmax (ho, 4) - 4, juce::jmax (P1, 4) - 4);
    levelKnob.setBounds (rx + 2 + ho, bodyTop + 2, juce::jmax (o - ho, 4) - 4, juce::jmax (P1, 4) - 4);
    const int by = bodyTop + R - P2;
    dcKnob.setBounds (rx + 2, by + 2, juce::jmax (ho, 4) - 4, juce::jmax (P2, 4) - 4);
    dutyKnob.setBounds (rx + 2 + ho, by + 2, juce::jmax (o - ho, 4) - 4, juce::jmax (P2, 4) - 4);
    for (auto* k : { &freqKnob, &levelKnob, &dcKnob, &dutyKnob })
    {
        // The dial is the box height less 26 or its width less 6, whichever is smaller, and at
        // least 40; a 122 × 82 box gives 56.
        k->size = juce::jmax (40, juce::jmin (k->getHeight() - 26, k->getWidth() - 6));
        k->resized();
    }

    // The sweep's own controls take the places of the ones a sweep leaves unused: Start and End
    // share the frequency knob's place, Duration takes the duty knob's, and the rate row sits
    // above the readout, its caption where the note would be. The left column has no room for
    // them: its spare height goes to the grid and its gaps at every panel height.
    freqKnob.setVisible (! sweep);
    dutyKnob.setVisible (! sweep);
    for (juce::Component* c : { (juce::Component*) &sweepLogButton, (juce::Component*) &sweepLinButton, (juce::Component*) &sweepStartKnob,
                                (juce::Component*) &sweepEndKnob, (juce::Component*) &sweepDurKnob })
        c->setVisible (sweep);
    if (sweep)
    {
        // Start and End split the frequency knob's half into two quarters of the column; their
        // dials stay within 40..68.
        const int q = ho / 2;
        sweepStartKnob.setBounds (rx + 1, bodyTop + 2, juce::jmax (q - 2, 0), juce::jmax (P1 - 4, 0));
        sweepEndKnob.setBounds (rx + q + 1, bodyTop + 2, juce::jmax (ho - q - 2, 0), juce::jmax (P1 - 4, 0));
        sweepDurKnob.setBounds (dutyKnob.getBounds());
        for (auto* k : { &sweepStartKnob, &sweepEndKnob, &sweepDurKnob })
        {
            k->size = juce::jlimit (40, 68, juce::jmin (k->getHeight() - 26, k->getWidth() - 6));
            k->resized();
        }
    }

    const int M = juce::jmax (0, R - P1 - P2);
    int my = bodyTop + P1, mrem = M;
    auto mtake = [&] (int want)
    {
        const int t = juce::jmin (mrem, want);
        const int at = my;
        my += t;
        mrem -= t;
        return std::pair<int, int> (at, t);
    };
    // 2 px are taken at the top and 6 px held back at the bottom before the strips are placed.
    mtake (2);
    const int bottomGap = juce::jmin (mrem, 6);
    mrem -= bottomGap;
    auto [ny, nh] = mtake (16);
    noteArea = { rx, ny, o, nh };
    if (sweep)
    {
        noteArea = {}; // no note for a sweep: the strip holds the rate row's caption
        auto [ry, rh] = mtake (28);
        // Log and Linear split the column's width with a 14 px gap between them.
        const int lw = juce::jmax (0, (o - 14) / 2);
        sweepLogButton.setBounds (rx, ry, lw, rh);
        sweepLinButton.setBounds (rx + lw + 14, ry, juce::jmax (o - lw - 14, 0), rh);
        mtake (6);
    }
    // The readout takes what is left of the middle, ending above the held-back bottom gap.
    readoutArea = { rx, my, o, juce::jmax (mrem, 0) };
    if (noteArea.getHeight() <= 0)
        noteArea = {};

    // Runs last so the dimmed knobs and the light flag match the waveform and theme this layout
    // was built for.
    updateUtilityEnabledChrome();
}
