// The Standalone app's panels: the transport strip, the audio source panel, the signal utility
// panel and the master level panel, driven by real clicks where a user would click.
#include "FileTestUtil.h"
#include "GuiTestUtil.h"
#include "OpenEditor.h"
#include "TestSignals.h"
#include "Ui/Shell/DesktopTopGrid.h"
#include "Ui/Shell/AudioSourcePanel.h"
#include "Ui/Shell/DesktopMeterPanels.h"
#include "Ui/Shell/SignalUtilityPanel.h"
#include "Ui/Shell/TransportStrip.h"

using namespace vyrGui;

namespace
{
using R = juce::Rectangle<int>;
// Holds this UTF-8 character once, so the expected gain texts can be built with it. Finite
// readings use a plain hyphen instead.
const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

// Gives the centre of a child in its parent's coordinates. Desks here drive the panel itself, so
// this is where a click on the child lands.
juce::Point<float> centreOf (juce::Component& c) { return c.getBounds().getCentre().toFloat(); }
}

TEST (TransportStrip, LaysOutItsButtonsAndFollowsTheLoadedFile)
{
    vyrTestFiles::ScratchDir dir;
    const auto wav = dir["take one.wav"];
    // Writes one second of stereo sine at 44.1 kHz, so the load has real audio to open.
    vyrTestFiles::writeSine (wav, 44100.0, 2, 44100);

    // Product 0 in the Standalone app, which has a file transport.
    auto proc = makeProcessor (0, true);
    TransportStrip strip (*proc);
    // At 1184 × 40 the buttons sit 8 px down at fixed places from the left, and the gain slider
    // sits near the right end.
    strip.setSize (1184, 40);
    EXPECT_EQ (strip.loadButton.getBounds(), R (10, 8, 136, 24));
    EXPECT_EQ (strip.playButton.getBounds(), R (150, 8, 60, 24));
    EXPECT_EQ (strip.stopButton.getBounds(), R (214, 8, 52, 24));
    EXPECT_EQ (strip.gainSlider.getBounds(), R (956, 6, 140, 28));
    EXPECT_FALSE (strip.gainSlider.isScrollWheelEnabled());
    EXPECT_TRUE (flushMessages()); // the initial gain reaches the processor asynchronously
    EXPECT_FLOAT_EQ (proc->playerGain.load(), 0.8f);

    auto img = render (strip);
    EXPECT_EQ (strip.loadButton.getButtonText(), juce::String::fromUTF8 ("Load file\xe2\x80\xa6"));
    // Calls the same entry point the file dialog's completion uses, bypassing the dialog.
    strip.loadChosen (wav);
    img = render (strip);
    EXPECT_EQ (strip.loadButton.getButtonText(), "take one.wav");
    // Accepts either of two pictures of the loaded state. One is a colour within 120 of the green
    // at the strip's right end. The other is more than 5 px of ink in the 64 × 16 box there,
    // measured against the colour under it.
    EXPECT_TRUE (colourNear (img.getPixelAt (1164, 16), juce::Colour (0xff34d399), 120) || countInk (img, R (1112, 8, 64, 16), pixel (img, 1100, 36), 40) > 5);

    // play, pause (no rewind), stop (rewind)
    // Triggered clicks arrive through the message queue.
    strip.playButton.triggerClick();
    ASSERT_TRUE (flushMessages());
    EXPECT_TRUE (proc->transport.isPlaying());
    // Moves the transport away from the start, so the pause can be told apart from a stop.
    proc->transport.setPosition (0.5);
    strip.playButton.triggerClick();
    ASSERT_TRUE (flushMessages());
    EXPECT_FALSE (proc->transport.isPlaying());
    EXPECT_NEAR (proc->transport.getCurrentPosition(), 0.5, 0.01);
    strip.stopButton.triggerClick();
    ASSERT_TRUE (flushMessages());
    // Stop rewinds to the start, while the pause before it kept 0.5 s.
    EXPECT_NEAR (proc->transport.getCurrentPosition(), 0.0, 0.001);

    // a failed load keeps the loaded file and says why
    const auto junk = dir["notes.wav"];
    // A text file with an audio extension, so the load is tried and fails.
    junk.replaceWithText ("not audio");
    strip.loadChosen (junk);
    EXPECT_TRUE (proc->fileLoaded);
    EXPECT_TRUE (proc->loadError.isNotEmpty());
    img = render (strip);
    EXPECT_EQ (strip.loadButton.getButtonText(), "take one.wav");
    // The error text inks more than 30 px of the message area, measured against the background
    // just inside its left edge.
    EXPECT_GT (countInk (img, strip.messageArea(), pixel (img, strip.messageArea().getX() + 1, 38), 60), 30);

    // a recalled state moves the slider without writing the gain back
    proc->playerGain = 0.3f;
    // Bumping the state version is how a recall is signalled. The strip polls for it, so the test
    // pumps messages until the slider has moved.
    ++proc->stateVersion;
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (strip.gainSlider.getValue() - 0.3) < 1e-6; }));
    EXPECT_FLOAT_EQ (proc->playerGain.load(), 0.3f);

    // Too small for the layout, the buttons collapse to zero size rather than going negative.
    strip.setSize (12, 14);
    EXPECT_EQ (strip.loadButton.getWidth(), 0);
    EXPECT_EQ (strip.loadButton.getHeight(), 0);
}

TEST (AudioSourcePanel, TimesAndGainReadouts)
{
    // Times are minutes and seconds, truncated: 75.9 s is 1:15. Minutes do not roll into hours at
    // 3600 s, and negative or NaN times read 0:00.
    const std::pair<double, const char*> times[] = { { 0.0, "0:00" }, { 75.9, "1:15" }, { 3600.0, "60:00" }, { -5.0, "0:00" },
                                                     { std::nan (""), "0:00" } };
    for (const auto& [s, text] : times)
        EXPECT_EQ (AudioSourcePanel::fmtTime (s), text) << s;
    EXPECT_EQ (AudioSourcePanel::gainText (0.0f), minus + juce::String::fromUTF8 ("\xe2\x88\x9e dB"));
    // A gain of 0.0001 (−80 dB) reads as minus infinity, just as 0 does.
    EXPECT_EQ (AudioSourcePanel::gainText (0.0001f), minus + juce::String::fromUTF8 ("\xe2\x88\x9e dB"));
    // 20 × log10(0.8) = −1.94, shown with one decimal and a plain hyphen.
    EXPECT_EQ (AudioSourcePanel::gainText (0.8f), "-1.9 dB");
    EXPECT_EQ (AudioSourcePanel::gainText (1.0f), "0.0 dB");
}

TEST (AudioSourcePanel, LayoutClicksAndDrops)
{
    vyrTestFiles::ScratchDir dir;
    const auto wav = dir["song.wav"];
    vyrTestFiles::writeSine (wav, 48000.0, 2, 4800);
    const auto text = dir["readme.txt"];
    text.replaceWithText ("hello");

    auto proc = makeProcessor (0, true);
    // Counts gestures begun per parameter, to show that the bypass click sets its value without
    // opening a gesture.
    GestureCounter gestures (*proc);
    AudioSourcePanel panel (*proc);
    panel.setSize (616, 400);
    // dark identity: margin 8
    EXPECT_EQ (panel.dropArea, R (24, 38, 568, 220));
    EXPECT_EQ (panel.playButton.getBounds(), R (24, 270, 107, 32));
    // The row's buttons are 107 wide with 8 px between them, so the fifth starts 4 × 115 px in.
    EXPECT_EQ (panel.resetButton.getX(), 24 + 4 * 115);
    EXPECT_EQ (panel.seekArea, R (24, 314, 568, 28));
    EXPECT_EQ (panel.gainArea, R (24, 354, 568, 32));
    EXPECT_EQ (panel.infoButton.getBounds(), R (616 - 8 - 132, 12, 18, 18));

    // The first path decides: a text file first is refused even with a WAV after it.
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ text.getFullPathName(), wav.getFullPathName() }));
    EXPECT_TRUE (panel.isInterestedInFileDrag ({ wav.getFullPathName(), text.getFullPathName() }));
    panel.filesDropped ({ wav.getFullPathName() }, 0, 0);
    EXPECT_EQ (proc->loadedName, "song.wav");

    // The desk sends real mouse events to the panel, so the children receive them at the positions
    // from `centreOf`.
    Desk desk (panel);
    desk.click (centreOf (panel.micButton));
    EXPECT_TRUE (proc->micInput.load());
    desk.click (centreOf (panel.bypassButton));
    EXPECT_GE (vyrTest::param (*proc, "bypass"), 0.5f);
    EXPECT_EQ (gestures.begins ("bypass"), 0);
    // Reset turns the microphone and bypass off and brings the gain slider back to 0.8.
    desk.click (centreOf (panel.resetButton));
    EXPECT_FALSE (proc->micInput.load());
    EXPECT_LT (vyrTest::param (*proc, "bypass"), 0.5f);
    EXPECT_NEAR (panel.gainSlider.getValue(), 0.8, 1e-6);

    // the status chip, the drop hint and the loaded name all paint
    const auto img = render (panel);
    // More than 200 px inside the drop area, 20 px in from its edges, differ from the colour near
    // its corner.
    EXPECT_GT (countInk (img, panel.dropArea.reduced (20), pixel (img, panel.dropArea.getX() + 14, panel.dropArea.getY() + 14), 30), 200);

    panel.setSize (40, 60); // narrower than its margins: minimum widths, nothing negative
    // Only the play button keeps a width of 1 px at this size.
    EXPECT_EQ (panel.playButton.getWidth(), 1);
    EXPECT_EQ (panel.resetButton.getWidth(), 0);
    EXPECT_EQ (panel.seekSlider.getWidth(), 0);
}

TEST (SignalUtilityPanel, PresetsSetTheGeneratorAndLeaveInversionAndOffsetAlone)
{
    auto proc = makeProcessor (0, true);
    SignalUtilityPanel panel (*proc);
    panel.setSize (616, 400);
    // Inversion and offset are set beforehand, so the presets can be shown to leave them alone.
    proc->utilInvert = 2;
    proc->utilDcOffset = 0.25f;

    // Preset 6 selects waveform 6 at 4 Hz with anti-aliasing off. The frequency knob dims to 0.3
    // alpha and stops taking clicks.
    panel.presetBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (proc->utilWave.load(), 6);
    EXPECT_FALSE (proc->utilAntiAlias.load());
    EXPECT_FLOAT_EQ (proc->utilFreq.load(), 4.0f);
    EXPECT_NEAR (panel.freqKnob.getAlpha(), 0.3f, 0.01f); // frequency unused by the needle
    bool selfClicks = true, childClicks = true;
    panel.freqKnob.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks || childClicks);
    // Preset 4 switches to waveform 2 and turns decorrelation on.
    panel.presetBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_TRUE (proc->utilDecorrelated.load());
    EXPECT_EQ (proc->utilWave.load(), 2);
    // Preset 8 is a linear 8 s sweep and brings the sweep law buttons into view.
    panel.presetBox.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (proc->utilSweepLog.load(), 0);
    EXPECT_FLOAT_EQ (proc->utilSweepDur.load(), 8.0f);
    EXPECT_TRUE (panel.sweepLogButton.isVisible());
    EXPECT_EQ (proc->utilInvert.load(), 2);
    EXPECT_FLOAT_EQ (proc->utilDcOffset.load(), 0.25f);

    // A recall of the generator's defaults puts the box back on the default row.
    proc->utilWave = 0;
    proc->utilFreq = 1000.0f;
    proc->utilLevelDb = -20.0f;
    proc->utilSweepDur = 4.0f;
    proc->utilSweepLog = 1;
    proc->utilDecorrelated = false;
    proc->utilAntiAlias = true;
    ++proc->stateVersion;
    // After one tick the box has matched the recalled values to row 3, and the level knob shows
    // −20.
    tick (panel);
    EXPECT_EQ (panel.presetBox.getSelectedId(), 3);
    EXPECT_DOUBLE_EQ (panel.levelKnob.slider.getValue(), -20.0);
}

// The preset box names a preset only while the generator holds its settings: changing the waveform
// or the level empties it, returning to the preset's values names it again.
TEST (SignalUtilityPanel, PresetNameFollowsTheSettings)
{
    auto proc = makeProcessor (14, false);
    SignalUtilityPanel panel (*proc);
    panel.setSize (616, 400);
    Desk desk (panel);
    tick (panel);
    // Product 14 starts on the default preset, row 3, which names its settings.
    EXPECT_EQ (panel.presetBox.getSelectedId(), 3);
    EXPECT_EQ (panel.presetBox.getText(), juce::String::fromUTF8 ("1 kHz Sine \xe2\x88\x92" "20 dBFS"));

    // Changing the waveform leaves the settings of every preset, so the box falls to id 0 with no
    // text.
    desk.click (centreOf (panel.waveButtons[3]));   // Square
    tick (panel);
    EXPECT_EQ (panel.presetBox.getSelectedId(), 0);
    EXPECT_TRUE (panel.presetBox.getText().isEmpty());

    panel.presetBox.setSelectedId (9, juce::sendNotificationSync);   // Square 100 Hz -12 dB
    tick (panel);
    EXPECT_EQ (panel.presetBox.getSelectedId(), 9);
    // −6 dB matches no preset. Going back to −12 restores preset 9's settings, and the box names
    // it again.
    panel.levelKnob.slider.setValue (-6.0, juce::sendNotificationSync);
    tick (panel);
    EXPECT_EQ (panel.presetBox.getSelectedId(), 0);
    panel.levelKnob.slider.setValue (-12.0, juce::sendNotificationSync);
    tick (panel);
    EXPECT_EQ (panel.presetBox.getSelectedId(), 9);
    // what the generator does not take from a preset (inversion, offset, power) leaves the name
    desk.click (centreOf (panel.invertButtons[1]));
    tick (panel);
    EXPECT_EQ (panel.presetBox.getSelectedId(), 9);
}

// The readout box's RMS line keeps its two readouts apart: "-23.0" never runs into "R RMS".
TEST (SignalUtilityPanel, RmsReadoutsKeepApart)
{
    auto proc = makeProcessor (14, false);
    SignalUtilityPanel panel (*proc);
    // The panel is tried at three widths down to 400, with readings of one, three and four
    // characters.
    for (const int width : { 855, 616, 400 })
    {
        panel.setSize (width, 470);
        for (const float db : { -23.0f, -98.7f, 6.0f })
        {
            proc->utilRmsDb[0] = db;
            proc->utilRmsDb[1] = db;
            // Builds the row the RMS cells are laid out in: the readout box less 10 px on each
            // side, 20 px tall.
            const auto inner = panel.readoutArea.toFloat().reduced (10.0f, 0.0f).withHeight (20.0f);
            const auto left = panel.rmsCell (0, inner), right = panel.rmsCell (1, inner);
            SCOPED_TRACE (left.value + " in a box " + juce::String (panel.readoutArea.getWidth()) + " wide");
            // The gap between the two cells is at least the panel's constant, less half a pixel
            // for rounding.
            EXPECT_GE (right.area.getX() - left.area.getRight(), SignalUtilityPanel::kRmsGap - 0.5f);
            // Each cell has room for its label and its value side by side, with 4 px to spare.
            for (const auto* cell : { &left, &right })
                EXPECT_LE (cell->font.getStringWidthFloat (cell->label) + cell->font.getStringWidthFloat (cell->value) + 4.0f,
                           cell->area.getWidth());
        }
    }
}

TEST (SignalUtilityPanel, OptionClickRestoresDefaultsAndUnusedTogglesRefuseClicks)
{
    auto proc = makeProcessor (0, true);
    SignalUtilityPanel panel (*proc);
    panel.setSize (616, 400);
    Desk desk (panel);
    // Clicks made with this modifier restore a control's default instead of setting it.
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    // Waveform 7 is the impulse. `exchange (false)` reads and clears the pending flag, so the next
    // check sees only the next click's impulse.
    desk.click (centreOf (panel.waveButtons[7]));
    EXPECT_EQ (proc->utilWave.load(), 7);
    EXPECT_TRUE (proc->utilImpulsePending.exchange (false));
    desk.click (centreOf (panel.waveButtons[7])); // every click on Impulse fires one
    EXPECT_TRUE (proc->utilImpulsePending.exchange (false));
    // An Option-click puts the waveform back to 0, and it fires no impulse.
    desk.click (centreOf (panel.waveButtons[7]), alt);
    EXPECT_EQ (proc->utilWave.load(), 0);
    EXPECT_FALSE (proc->utilImpulsePending.load());

    desk.click (centreOf (panel.waveButtons[1])); // White: anti-alias unused
    // Sets anti-aliasing off and resyncs the panel, so the refused click starts from a known
    // state.
    proc->utilAntiAlias = false;
    panel.syncUtilityFromProc();
    // With White chosen, anti-aliasing is unused: a plain click changes neither the processor nor
    // the button.
    desk.click (centreOf (panel.antiAliasButton));
    EXPECT_FALSE (proc->utilAntiAlias.load());
    EXPECT_FALSE (panel.antiAliasButton.getToggleState());
    // An Option-click still restores the default, even on a control that refuses plain clicks.
    desk.click (centreOf (panel.antiAliasButton), alt);
    EXPECT_TRUE (proc->utilAntiAlias.load());
    EXPECT_TRUE (panel.antiAliasButton.getToggleState());

    desk.click (centreOf (panel.invertButtons[3]));
    EXPECT_EQ (proc->utilInvert.load(), 3);
    // Option-clicking any invert button resets inversion to 0, not only the button that is
    // selected.
    desk.click (centreOf (panel.invertButtons[2]), alt);
    EXPECT_EQ (proc->utilInvert.load(), 0);

    desk.click (centreOf (panel.powerButton));
    EXPECT_TRUE (proc->utilEnabled.load());
    desk.click (centreOf (panel.powerButton), alt);
    EXPECT_FALSE (proc->utilEnabled.load());
    EXPECT_FALSE (panel.powerButton.getToggleState());
    juce::ModifierKeys::currentModifiers = {}; // Option released
}

TEST (SignalUtilityPanel, SyncsFromTheGeneratorWhenBuiltAndNamesTheNote)
{
    auto proc = makeProcessor (14, false); // the utility product starts its generator on
    ASSERT_TRUE (proc->utilEnabled.load());
    SignalUtilityPanel panel (*proc);
    // The panel reads the generator's state when it is built, so the power button is already on
    // before any tick.
    EXPECT_TRUE (panel.powerButton.getToggleState());

    // the knobs start on the generator's values; the frequency knob has 1000 Hz at its centre
    EXPECT_DOUBLE_EQ (panel.levelKnob.slider.getValue(), -20.0);
    // The frequency knob's range puts 1000 Hz at the middle of its travel.
    EXPECT_NEAR (panel.freqKnob.slider.valueToProportionOfLength (1000.0), 0.5, 1e-6);
    panel.setSize (616, 400);
    // A triggered click arrives through the message queue, hence the flush before the sweep knobs
    // are checked.
    panel.waveButtons[8].triggerClick();
    ASSERT_TRUE (flushMessages());
    EXPECT_TRUE (panel.sweepEndKnob.isVisible());
    for (auto* k : { &panel.sweepStartKnob, &panel.sweepEndKnob, &panel.sweepDurKnob })
    {
        EXPECT_GE (k->size, 40);
        EXPECT_LE (k->size, 68);
    }

    EXPECT_EQ (SignalUtilityPanel::utilNoteOf (440.0f), "A4");
    // 1000 Hz lies between B5 and C6, nearer B5, and is named B5.
    EXPECT_EQ (SignalUtilityPanel::utilNoteOf (1000.0f), "B5");
    EXPECT_EQ (SignalUtilityPanel::utilNoteOf (261.6f), "C4");
    EXPECT_EQ (SignalUtilityPanel::utilNoteOf (20.0f), "D#0");

    // Below its margins, the wave buttons keep at least 1 px while the preset box drops to zero,
    // and the panel still renders.
    panel.setSize (30, 30); // narrower than its margins
    for (auto& b : panel.waveButtons)
        EXPECT_GE (b.getWidth(), 1);
    EXPECT_EQ (panel.presetBox.getWidth(), 0);
    render (panel);
}

namespace
{
// The controls of the generator panel that show now, other than the one given.
std::vector<juce::Component*> otherShownControls (SignalUtilityPanel& panel, const juce::Component* except)
{
    // Only direct children of the panel are looked at, and only those visible now.
    std::vector<juce::Component*> out;
    for (auto* c : panel.getChildren())
        if (c != except && c->isVisible())
            out.push_back (c);
    return out;
}

// The first whole period that starts after `from` seconds, from upward zero crossings: its middle,
// in seconds, and its frequency.
std::pair<double, double> periodAfter (const juce::AudioBuffer<float>& out, double sr, double from)
{
    // Measures one period between consecutive upward zero crossings on channel 0. It returns its
    // middle in seconds and sr divided by its length in samples. When no period starts after
    // `from`, the zero pair makes the frequency check fail.
    const auto zc = vyrTestSignals::upwardCrossings (out, 0);
    for (size_t i = 1; i < zc.size(); ++i)
        if (zc[i - 1] / sr > from)
            return { 0.5 * (zc[i - 1] + zc[i]) / sr, sr / (zc[i] - zc[i - 1]) };
    return { 0.0, 0.0 };
}
}

// With Sweep chosen, the rate row and the Start, End and Duration knobs show whole where the panel
// is laid out: product 14's page and the desktop's generator panel at the window's default and
// smallest sizes, in every identity. They take the places of the frequency and duty knobs, which
// a sweep does not use; the level and DC offset knobs, the readout and the left column stay where
// every other waveform has them.
TEST (SignalUtilityPanel, SweepControlsHaveRoomWhereverThePanelIsLaidOut)
{
    // Product 14's page in a plug-in host and product 0's desktop in the Standalone app. The two
    // desktop places share one panel.
    OpenEditor page (14), desktop (0, true);
    ASSERT_NE (page.editor->shell.utilityView, nullptr);
    ASSERT_NE (desktop.editor->shell.desktopGrid, nullptr);
    // the window's size, and the panel's there (the desktop's scroll bar takes 4 px of its width)
    struct Place { const char* name; VyrAudioProcessorEditor* editor; SignalUtilityPanel* panel; int w, h; R panelSize; };
    // The desktop panel is 612 px wide in a 1280 px window and 572 px in a 1200 px window.
    const Place places[] = { { "page", page.editor.get(), page.editor->shell.utilityView.get(), 855, 470, R (855, 470) },
                             { "desktop", desktop.editor.get(), &desktop.editor->shell.desktopGrid->utility, 1280, 900, R (612, 400) },
                             { "smallest desktop", desktop.editor.get(), &desktop.editor->shell.desktopGrid->utility, 1200, 800,
                               R (572, 400) } };
    for (const auto& place : places)
    {
        auto& panel = *place.panel;
        auto& proc = panel.proc;
        place.editor->setSize (place.w, place.h);
        EXPECT_EQ (panel.getLocalBounds(), place.panelSize) << place.name;
        for (int theme = 0; theme < 6; ++theme)
        {
            SCOPED_TRACE (juce::String (place.name) + ", identity " + juce::String (theme) + ", panel " + juce::String (panel.getWidth())
                          + " wide");
            // Sets the identity on the processor directly and calls `resized`, laying the panel
            // out without going through the shell.
            proc.themeIndex = theme;
            // Records where the shared controls sit at Sine, so the Sweep layout can be compared
            // with it.
            proc.utilWave = 0;
            panel.resized();
            const auto levelBefore = panel.levelKnob.getBounds(), dcBefore = panel.dcKnob.getBounds();
            const auto invertBefore = panel.invertButtons[3].getBounds(), stereoBefore = panel.stereoButton.getBounds();
            const auto readoutBefore = panel.readoutArea;

            // Sweep hides the frequency and duty knobs and leaves level, DC, invert, stereo and
            // the readout's bottom where Sine put them.
            proc.utilWave = 8;
            panel.resized();
            EXPECT_FALSE (panel.freqKnob.isVisible());
            EXPECT_FALSE (panel.dutyKnob.isVisible());
            EXPECT_EQ (panel.levelKnob.getBounds(), levelBefore);
            EXPECT_EQ (panel.dcKnob.getBounds(), dcBefore);
            EXPECT_EQ (panel.invertButtons[3].getBounds(), invertBefore);
            EXPECT_EQ (panel.stereoButton.getBounds(), stereoBefore);

            const std::pair<juce::Component*, const char*> controls[] = { { &panel.sweepLogButton, "Log" },
                                                                          { &panel.sweepLinButton, "Linear" },
                                                                          { &panel.sweepStartKnob, "Start" },
                                                                          { &panel.sweepEndKnob, "End" },
                                                                          { &panel.sweepDurKnob, "Duration" } };
            // Each sweep control must show, have area, lie inside the panel, and overlap no other
            // shown child and no part of the readout.
            for (const auto& [c, name] : controls)
            {
                SCOPED_TRACE (name);
                EXPECT_TRUE (c->isVisible());
                EXPECT_FALSE (c->getBounds().isEmpty());
                EXPECT_TRUE (panel.getLocalBounds().contains (c->getBounds())) << c->getBounds().toString();
                for (auto* other : otherShownControls (panel, c))
                    EXPECT_FALSE (c->getBounds().intersects (other->getBounds())) << c->getBounds().toString() << " and "
                                                                                    << other->getBounds().toString();
                EXPECT_FALSE (c->getBounds().intersects (panel.readoutArea));
            }
            // the pills are as tall as the invert row's; their caption has its strip above them,
            // clear of every control
            EXPECT_EQ (panel.sweepLogButton.getHeight(), panel.invertButtons[0].getHeight());
            EXPECT_EQ (panel.sweepLinButton.getY(), panel.sweepLogButton.getY());
            // The caption strip is 48 × 14 and ends 2 px above the pills.
            const juce::Rectangle<int> caption (panel.sweepLogButton.getX(), panel.sweepLogButton.getY() - 16, 48, 14);
            for (auto* other : otherShownControls (panel, nullptr))
                EXPECT_FALSE (caption.intersects (other->getBounds())) << other->getBounds().toString();
            // each knob has room for its dial, its value and its label, at the widest value
            for (auto* k : { &panel.sweepStartKnob, &panel.sweepEndKnob, &panel.sweepDurKnob })
            {
                EXPECT_GE (k->size, 40);
                EXPECT_LE (k->size, 68);
                // Each knob needs 26 px below its dial for the value and the label.
                EXPECT_GE (k->getHeight(), k->size + 26);
                EXPECT_GE (k->getWidth(), k->size);
                // Start and end are widest at 20000 and duration at 30. Setting them without
                // notification leaves the processor untouched, and the old value is put back
                // afterwards.
                const double widest = k == &panel.sweepDurKnob ? 30.0 : 20000.0, was = k->slider.getValue();
                k->slider.setValue (widest, juce::dontSendNotification);
                EXPECT_LE (juce::Font (12.0f, juce::Font::bold).getStringWidthFloat (k->valueText()), (float) k->getWidth()) << k->valueText();
                k->slider.setValue (was, juce::dontSendNotification);
            }
            // the readout keeps room for both peak rows and the RMS line
            EXPECT_GE (panel.readoutArea.getHeight(), 88);
            EXPECT_EQ (panel.readoutArea.getBottom(), readoutBefore.getBottom());
        }
        // the picture as a user sees it: the sweep preset chosen, its levels in the readout when
        // the generator is on
        place.editor->shell.selectTheme (0);
        // A combo box notifies only when its id changes, so the box first goes to 0 quietly, so
        // that choosing 7 counts as a change.
        panel.presetBox.setSelectedId (0, juce::dontSendNotification);
        panel.presetBox.setSelectedId (7, juce::sendNotificationSync);
        // Audio runs only when the generator is on, so the readout has levels to show in the saved
        // picture.
        if (proc.utilEnabled.load())
        {
            vyrTest::prepare (proc, 48000.0, 512);
            vyrTest::renderSilence (proc, 48000, 512);
            proc.releaseResources();
        }
        tick (panel);
        savePng (render (panel), juce::String ("utility-sweep-") + juce::String (place.name).replace (" ", "-"));
        // Puts the shared panel back at Sine, so the next place starts from the same layout.
        proc.utilWave = 0;
        panel.resized();
    }
}

// Every waveform but Sweep keeps the layout it always had (product 14's page, dark identity).
TEST (SignalUtilityPanel, OtherWaveformsKeepTheirLayout)
{
    auto proc = makeProcessor (14, false);
    SignalUtilityPanel panel (*proc);
    panel.setSize (855, 470);
    for (int wave = 0; wave < 8; ++wave)
    {
        SCOPED_TRACE (wave);
        proc->utilWave = wave;
        panel.resized();
        // At 855 × 470 every waveform from 0 to 7 puts the buttons, knobs and readout at these
        // exact places.
        EXPECT_EQ (panel.waveButtons[0].getBounds(), R (23, 87, 165, 56));
        EXPECT_EQ (panel.waveButtons[8].getBounds(), R (385, 231, 165, 56));
        EXPECT_EQ (panel.stereoButton.getBounds(), R (384, 337, 167, 28));
        EXPECT_EQ (panel.invertButtons[0].getBounds(), R (22, 430, 121, 28));
        EXPECT_EQ (panel.invertButtons[3].getBounds(), R (427, 430, 124, 28));
        EXPECT_EQ (panel.freqKnob.getBounds(), R (567, 72, 130, 82));
        EXPECT_EQ (panel.levelKnob.getBounds(), R (701, 72, 130, 82));
        EXPECT_EQ (panel.dcKnob.getBounds(), R (567, 374, 130, 82));
        EXPECT_EQ (panel.dutyKnob.getBounds(), R (701, 374, 130, 82));
        EXPECT_EQ (panel.noteArea, R (565, 158, 268, 16));
        EXPECT_EQ (panel.readoutArea, R (565, 174, 268, 192));
        EXPECT_TRUE (panel.freqKnob.isVisible());
        EXPECT_TRUE (panel.dutyKnob.isVisible());
        // All five sweep controls stay hidden for waveforms other than Sweep.
        for (juce::Component* c : { (juce::Component*) &panel.sweepLogButton, (juce::Component*) &panel.sweepLinButton,
                                    (juce::Component*) &panel.sweepStartKnob, (juce::Component*) &panel.sweepEndKnob,
                                    (juce::Component*) &panel.sweepDurKnob })
            EXPECT_FALSE (c->isVisible());
    }
}

// A user picks Sweep on product 14's page, chooses the law and turns the three knobs with the
// mouse: the generator plays the sweep they set. Invert and stereo still answer meanwhile.
TEST (SignalUtilityPanel, TheSweepPlaysWhatItsControlsSet)
{
    OpenEditor page (14);
    auto& proc = *page.proc;
    auto& panel = *page.editor->shell.utilityView;
    Desk desk (*page.editor);
    // The desk drives the whole editor, so panel positions are converted into its coordinates.
    auto at = [&] (juce::Component& c) { return page.editor->getLocalPoint (&panel, c.getBounds().getCentre()).toFloat(); };
    auto dialOf = [&] (HardwareKnob& k) { return page.editor->getLocalPoint (&k, k.slider.getBounds().getCentre()).toFloat(); };
    // Presses on the dial and drags `up` pixels upward in four steps, or downward when negative,
    // then releases at the end.
    auto turn = [&] (HardwareKnob& k, float up)
    {
        const auto c = dialOf (k);
        desk.move (c);
        desk.press (c);
        for (int i = 1; i <= 4; ++i)
            desk.drag (c - juce::Point<float> (0.0f, up * (float) i / 4.0f));
        desk.release (c - juce::Point<float> (0.0f, up));
    };

    desk.click (at (panel.waveButtons[8]));
    ASSERT_EQ (proc.utilWave.load(), 8);
    ASSERT_TRUE (panel.sweepLinButton.isShowing());
    // Linear, Log, Linear: each click sets the law, so the check is not of a toggle.
    desk.click (at (panel.sweepLinButton));
    EXPECT_EQ (proc.utilSweepLog.load(), 0);
    desk.click (at (panel.sweepLogButton));
    EXPECT_EQ (proc.utilSweepLog.load(), 1);
    desk.click (at (panel.sweepLinButton));
    EXPECT_EQ (proc.utilSweepLog.load(), 0);

    // Start is turned up and end and duration down. The bounds checked afterwards show each turn
    // moved its value without reaching the end of its range.
    turn (panel.sweepStartKnob, 30.0f);
    turn (panel.sweepEndKnob, -40.0f);
    turn (panel.sweepDurKnob, -10.0f);
    const float start = proc.utilSweepStart.load(), end = proc.utilSweepEnd.load(), duration = proc.utilSweepDur.load();
    EXPECT_GT (start, 40.0f);
    EXPECT_LT (end, 15000.0f);
    EXPECT_LT (duration, 4.0f);
    EXPECT_GT (duration, 1.0f); // followed the mouse, short of its end
    // The knob shows exactly the value the processor holds.
    EXPECT_DOUBLE_EQ (panel.sweepStartKnob.slider.getValue(), (double) start);

    desk.click (at (panel.invertButtons[1]));
    EXPECT_EQ (proc.utilInvert.load(), 1);
    desk.click (at (panel.stereoButton));
    EXPECT_FALSE (proc.utilStereo.load());
    desk.click (at (panel.stereoButton));
    EXPECT_TRUE (proc.utilStereo.load());
    // Returns inversion to the first button before the sweep is rendered.
    desk.click (at (panel.invertButtons[0]));

    // What plays: the linear law from the start the knob shows to the end it shows, restarting
    // after the duration it shows.
    const double sr = 48000.0;
    const int block = 512;
    vyrTest::prepare (proc, sr, block);
    // Full level gives clean zero crossings to measure periods from.
    proc.utilLevelDb = 0.0f;
    // Renders a quarter-second past one duration, so the second sweep has begun.
    const auto out = vyrTest::renderSilence (proc, (int) std::lround ((duration + 0.25) * sr), block);
    proc.releaseResources();
    // Linear from start to end, wrapping back to start every `duration` seconds.
    auto law = [&] (double t) { return start + (end - start) * std::fmod (t, (double) duration) / duration; };
    // Checks just after the start, midway, and just after the restart.
    for (const double from : { 0.02, 0.5 * duration, duration + 0.02 }) // the next sweep starts over
    {
        const auto [t, f] = periodAfter (out, sr, from);
        // The frequency measured over a period matches the law at that period's middle to within
        // 2%.
        EXPECT_NEAR (f / law (t), 1.0, 0.02) << "at " << t << " s";
    }
}

TEST (MasterLevelPanel, FaderColumnFollowsTheLink)
{
    auto proc = makeProcessor (0, true);
    MasterLevelPanel panel (*proc);
    panel.setSize (616, 400);
    // dark identity: margin 20
    EXPECT_EQ (panel.detailButton.getBounds(), R (596 - 92 + 2, 14, 88, 20));
    EXPECT_EQ (panel.verticalButton.getBounds(), R (20 + 1 + 484 - 28, 13, 26, 22));
    // Linked, one IN and one OUT fader with 8 px between them take 72 px, leaving the meter 576 −
    // 72 − 4 = 500.
    EXPECT_EQ (panel.inFaderL.getWidth() + panel.outFaderL.getWidth() + 8, 72);
    EXPECT_EQ (panel.inFaderL.caption, "IN");
    EXPECT_FALSE (panel.inFaderR.isVisible());
    EXPECT_EQ (panel.meterView.getWidth(), 576 - 72 - 4);
    EXPECT_TRUE (panel.linkButton.getTooltip().startsWith ("L/R linked"));

    Desk desk (panel);
    // Unlinking brings in the R faders with compact L captions. The column grows to 96 px and the
    // meter shrinks to 476.
    desk.click (centreOf (panel.linkButton));
    EXPECT_LT (vyrTest::param (*proc, "linkLR"), 0.5f);
    EXPECT_EQ (panel.meterView.getWidth(), 576 - 96 - 4);
    EXPECT_EQ (panel.inFaderL.caption, "L");
    EXPECT_TRUE (panel.inFaderL.compact);
    EXPECT_TRUE (panel.outFaderR.isVisible());
    EXPECT_TRUE (panel.linkButton.getTooltip().startsWith ("L/R independent"));

    // a reset elsewhere relinks; the 83 ms poll picks it up
    proc->recallInitState();
    EXPECT_TRUE (pumpUntil ([&] { return panel.outFaderL.caption == "OUT"; }));
    EXPECT_EQ (panel.meterView.getWidth(), 576 - 72 - 4);

    // The vertical, detail and horizontal buttons each set the meter view's layout flags.
    desk.click (centreOf (panel.verticalButton));
    EXPECT_TRUE (panel.meterView.vertical);
    desk.click (centreOf (panel.detailButton));
    EXPECT_TRUE (panel.meterView.moreDetail);
    desk.click (centreOf (panel.horizontalButton));
    EXPECT_FALSE (panel.meterView.vertical);

    // At 30 × 30 the meter has no width, and no button goes negative.
    panel.setSize (30, 30);
    EXPECT_EQ (panel.meterView.getWidth(), 0);
    EXPECT_GE (panel.detailButton.getWidth(), 0);
}

TEST (DesktopPanels, RenderInEveryIdentity)
{
    auto proc = makeProcessor (0, true);
    AudioSourcePanel source (*proc);
    SignalUtilityPanel utility (*proc);
    VuRackPanel vu (*proc);
    MasterLevelPanel level (*proc);
    for (int theme = 0; theme < 6; ++theme)
    {
        // The identity is set on the processor, which the panels paint from.
        proc->themeIndex = theme;
        const std::pair<juce::Component*, const char*> panels[] = { { &source, "source" }, { &utility, "utility" }, { &vu, "vu" }, { &level, "level" } };
        for (const auto& [c, name] : panels)
        {
            c->setSize (616, 400);
            const auto img = render (*c);
            // More than 100000 of the 246400 pixels differ from transparent black by more than 4,
            // so each panel paints most of its area in every identity.
            EXPECT_GT (countInk (img, juce::Colours::transparentBlack, 4), 100000);
            savePng (img, juce::String ("desktop-panel-") + name + "-" + juce::String (theme));
        }
    }
}

TEST (StandaloneDesktop, AFileChosenInTheSourcePanelPlaysThroughTheChain)
{
    vyrTestFiles::ScratchDir dir;
    const auto wav = dir["tone.wav"];
    // One second of 440 Hz stereo sine at 0.5 peak.
    vyrTestFiles::writeSine (wav, 48000.0, 2, 48000, 440.0, 0.5f);

    auto proc = makeProcessor (0, true);
    // The chain is prepared before the editor is made, as a running app would have it.
    vyrTest::prepare (*proc, 48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (proc->createEditorIfNeeded());
    AudioSourcePanel* source = nullptr;
    // Depth-first search that keeps the first AudioSourcePanel found anywhere under the editor.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* s = dynamic_cast<AudioSourcePanel*> (&c); s != nullptr && source == nullptr)
            source = s;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*editor);
    ASSERT_NE (source, nullptr);

    {
        // The desk is scoped so it goes away before the editor is destroyed.
        Desk desk (*editor);
        source->loadChosen (wav); // what the file dialog's completion does
        ASSERT_TRUE (proc->fileLoaded);
        ASSERT_TRUE (source->isShowing());
        // A real click on the play button, converted from the panel's coordinates into the
        // editor's.
        desk.click (editor->getLocalPoint (source, source->playButton.getBounds().getCentre()).toFloat());
        ASSERT_TRUE (proc->transport.isPlaying());

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double sumSquares = 0.0;
        // Forty blocks run, and only the last twenty are measured: 20 × 2 channels × 512 samples.
        for (int block = 0; block < 40; ++block)
        {
            buffer.clear();
            proc->processBlock (buffer, midi);
            if (block >= 20)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        sumSquares += buffer.getSample (ch, i) * buffer.getSample (ch, i);
        }
        const double rms = std::sqrt (sumSquares / (20.0 * 2 * 512));
        EXPECT_GT (rms, 0.05); // the tone (0.5 peak, gain 0.8) comes out of the chain

        desk.click (editor->getLocalPoint (source, source->stopButton.getBounds().getCentre()).toFloat());
        EXPECT_FALSE (proc->transport.isPlaying());
    }
    // The processor is told its editor is going before the editor is destroyed, and audio
    // resources are released last.
    proc->editorBeingDeleted (editor.get());
    editor.reset();
    proc->releaseResources();
}
