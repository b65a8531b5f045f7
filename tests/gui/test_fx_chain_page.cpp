// The FX chain page: the module each product shows, the controls, switches and layout of its
// units, what its buttons write (values and gestures), that a hidden page runs nothing and that
// outside changes never make it write. Clicks go through the window's peer.
#include "GuiTestUtil.h"
#include "OpenEditor.h"
#include "Ui/Controls/FactoryPresetBrowser.h"
#include "Ui/Controls/LedMeter.h"
#include "Ui/Controls/LevelMeterView.h"
#include "Ui/Controls/VuMeter.h"
#include "Ui/FxChain/FxActions.h"
#include "Ui/FxChain/FxPainting.h"
#include "Ui/FxChain/StudioComponent.h"
#include "Ui/Foundation/VyrLookAndFeel.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Shell/PluginEditor.h"

using namespace vyrGui;

namespace
{
// Pairs a processor made for one product with a StudioComponent page built on it. Members are
// destroyed in reverse order of declaration, so the page, which is built on *proc, goes before the
// processor.
struct Page
{
    std::unique_ptr<VyrAudioProcessor> proc;
    std::unique_ptr<StudioComponent> page;

    // The 1200×700 default is the size used for the full chain pages; the single-module tests pass
    // 855×470, and at that size the module fills the page.
    explicit Page (int product, int w = 1200, int h = 700)
    {
        proc = makeProcessor (product);
        page = std::make_unique<StudioComponent> (*proc);
        // In JUCE, setSize calls resized() when the size changes, so every bounds check below can
        // run straight after construction.
        page->setSize (w, h);
    }
};

using Editor = OpenEditor;

using R = juce::Rectangle<int>;

// Converts the centre of c's local bounds into top's coordinates, as a float point for
// Desk::click. For example, scaleButtons[2] at (996, 602, 94, 22) on the page gives (1043, 613).
juce::Point<float> centreIn (juce::Component& c, juce::Component& top)
{
    return top.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
}

// Takes a pointer to the first element of a C array of buttons, so n must not exceed that array's
// length.
int visibleCount (juce::TextButton* group, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += group[i].isVisible() ? 1 : 0;
    return count;
}
} // namespace

// Checks, for each product, the chain slot selected at start and the module key the page reports,
// then opens and closes that product's whole editor.
TEST (FxChainPage, EveryProductBuildsItsEditorAndShowsItsOwnModule)
{
    struct Case
    {
        int product;
        int slot;
        const char* key;
    };
    // Slot 0 appears with four keys (compressor, signalUtility, chain), so the key cannot come
    // from the slot alone. Product 99, outside the range, ends up on the same "chain" page as 16.
    const Case cases[] = { { 0, 0, "compressor" },  { 1, 0, "compressor" },      { 2, 12, "limiter" },    { 3, 1, "saturation" },
                           { 4, 2, "analogueDensity" }, { 5, 3, "clip" },        { 6, 4, "tape" },        { 7, 5, "delay" },
                           { 8, 6, "reverb" },      { 9, 7, "eq" },              { 10, 8, "dynamicEq" },  { 11, 9, "multiBandComp" },
                           { 12, 11, "stereoImager" }, { 13, 10, "tovu" },       { 14, 0, "signalUtility" }, { 15, 0, "compressor" },
                           { 16, 0, "chain" },      { 99, 0, "chain" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("product " + std::to_string (c.product));
        Page p (c.product);
        EXPECT_EQ (p.page->selectedSlot, c.slot);
        EXPECT_EQ (p.page->moduleId(), juce::String (c.key));
        // No product starts in panelMode.
        EXPECT_FALSE (p.page->panelMode);
        // The whole editor of the product, built and torn down.
        Editor e (c.product);
        EXPECT_NE (e.editor, nullptr);
    }
}

TEST (FxChainPage, ButtonsStartInTheirStatesAndRackKeysWearTheRackColours)
{
    Page p (0);
    auto& s = *p.page;
    // The first key of each radio pair or group starts on.
    for (auto* b : { &s.showAllButton, &s.scaleButtons[0], &s.linkButton, &s.meterViewButtons[0], &s.horizontalButton,
                     &s.detailButton, &s.clipViewButtons[0] })
        EXPECT_TRUE (b->getToggleState()) << b->getName();
    // Their partners, and the option keys, start off.
    for (auto* b : { &s.onlyUsedButton, &s.scaleButtons[1], &s.meterViewButtons[1], &s.verticalButton, &s.clipViewButtons[1],
                     &s.msButton, &s.airButton, &s.syncModeButtons[0], &s.delayStyleButtons[0], &s.reverbTypeButtons[0] })
        EXPECT_FALSE (b->getToggleState());
    EXPECT_EQ (s.detailButton.getButtonText(), "Less Detail");
    EXPECT_TRUE (s.linkButton.getButtonText().isEmpty());
    EXPECT_EQ (s.linkButton.getComponentID(), "vyr-ghost");
    // The clipper's HARSHNESS macro starts at 28.
    EXPECT_EQ (s.harshnessKnob->slider.getValue(), 28.0);

    // Expected identity and on-colours of one key; all six share the same off colours, checked
    // below.
    struct Rack
    {
        juce::TextButton* button;
        const char* id;
        juce::uint32 on, textOn;
    };
    // Only the BPM "+" key has a grey on-colour with dark text; the other keys light teal with
    // white text.
    const Rack racks[] = { { &s.syncModeButtons[1], "tc-tab", 0xff1fa9a9, 0xffffffff },
                           { &s.delayStyleButtons[3], "tc-metal", 0xff1fa9a9, 0xffffffff },
                           { &s.noteButtons[0], "tc-metal", 0xff1fa9a9, 0xffffffff },
                           { &s.bpmUpButton, "tc-metal", 0xffc4c9cf, 0xff2a2d32 },
                           { &s.reverbViewButtons[0], "tc-tab", 0xff1fa9a9, 0xffffffff },
                           { &s.reverbTypeButtons[6], "tc-metal", 0xff1fa9a9, 0xffffffff } };
    for (const auto& r : racks)
    {
        SCOPED_TRACE (r.button->getButtonText().toStdString());
        EXPECT_EQ (r.button->getComponentID(), r.id);
        EXPECT_EQ (r.button->findColour (juce::TextButton::buttonColourId).getARGB(), 0xff9aa0a6u);
        EXPECT_EQ (r.button->findColour (juce::TextButton::textColourOffId).getARGB(), 0xff2a2d32u);
        EXPECT_EQ (r.button->findColour (juce::TextButton::buttonOnColourId).getARGB(), r.on);
        EXPECT_EQ (r.button->findColour (juce::TextButton::textColourOnId).getARGB(), r.textOn);
    }
    // "+" is momentary: a click never latches it on.
    EXPECT_FALSE (s.bpmUpButton.getClickingTogglesState());
}

// Pins the chain page layout at 1200×700. The right column holds faders and keys at x 996–1192.
// Scale keys form a 2×2 grid of 94 px keys with 8 px gaps (996 + 94 + 8 = 1098), on rows 30 px
// apart. Reset spans both columns: 94 + 8 + 94 = 196.
TEST (FxChainPage, ChainPageLayoutAtTwelveHundredLinkedAndUnlinked)
{
    Page p (0);
    auto& s = *p.page;
    EXPECT_EQ (s.moduleRect(), R (66, 136, 855, 470));
    EXPECT_EQ (s.linkButton.getBounds(), R (1062, 12, 64, 24));
    EXPECT_EQ (s.scaleButtons[0].getBounds(), R (996, 572, 94, 22));
    EXPECT_EQ (s.scaleButtons[1].getBounds(), R (1098, 572, 94, 22));
    EXPECT_EQ (s.scaleButtons[2].getBounds(), R (996, 602, 94, 22));
    EXPECT_EQ (s.scaleButtons[3].getBounds(), R (1098, 602, 94, 22));
    EXPECT_EQ (s.bypassButton.getBounds(), R (996, 632, 94, 22));
    EXPECT_EQ (s.monoButton.getBounds(), R (1098, 632, 94, 22));
    EXPECT_EQ (s.resetButton.getBounds(), R (996, 662, 196, 22));
    EXPECT_EQ (s.ioFaders[0]->getBounds(), R (997, 40, 26, 518));
    EXPECT_EQ (s.ioFaders[0]->caption, "IN");
    EXPECT_EQ (s.ioFaders[2]->getBounds(), R (1165, 40, 26, 518));
    EXPECT_EQ (s.ioFaders[2]->caption, "OUT");
    // While linked, only faders 0 (IN) and 2 (OUT) show. Fader 1 is hidden and fader 3 gets empty
    // bounds.
    EXPECT_FALSE (s.ioFaders[1]->isVisible());
    EXPECT_TRUE (s.ioFaders[3]->getBounds().isEmpty());
    EXPECT_EQ (s.chainInfo.getBounds(), R (110, 8, 18, 18));
    EXPECT_EQ (s.showAllButton.getBounds(), R (136, 6, 40, 22));
    EXPECT_EQ (s.onlyUsedButton.getBounds(), R (182, 6, 78, 22));
    EXPECT_EQ (s.presetBrowser->getBounds(), R (780, 5, 196, 24));
    EXPECT_EQ (s.tray.getBounds(), R (8, 40, 972, 88));

    // The compressor's header and knob row on this page.
    const R chars[] = { { 84, 173, 160, 20 }, { 248, 173, 160, 20 }, { 412, 173, 161, 20 }, { 577, 173, 161, 20 }, { 742, 173, 161, 20 } };
    // The five character keys share 4 px gaps, and the split leaves widths of 160 or 161 (84 + 160
    // + 4 = 248, 412 + 161 + 4 = 577).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (s.characterButtons[i].getBounds(), chars[i]);
    EXPECT_EQ (s.powerButton.getBounds(), R (819, 144, 86, 26));
    EXPECT_EQ (s.msButton.getBounds(), R (739, 145, 72, 24));
    EXPECT_EQ (s.moduleInfo.getBounds(), R (713, 148, 18, 18));

    // Unlinked: the pairs stand side by side, narrow, labelled L and R.
    vyrSetLinkLR (p.proc->apvts, false);
    // Lays the page out again so the new link state is read before the bounds are checked.
    s.resized();
    // Unlinked faders are 16 px wide with 2 px between the pair (997 + 16 + 2 = 1015). The right
    // pair still ends at 1191, where the linked OUT fader ended (1165 + 26).
    EXPECT_EQ (s.ioFaders[0]->getBounds(), R (997, 40, 16, 518));
    EXPECT_EQ (s.ioFaders[1]->getBounds(), R (1015, 40, 16, 518));
    EXPECT_EQ (s.ioFaders[2]->getBounds(), R (1157, 40, 16, 518));
    EXPECT_EQ (s.ioFaders[3]->getBounds(), R (1175, 40, 16, 518));
    EXPECT_EQ (s.ioFaders[0]->caption, "L");
    EXPECT_EQ (s.ioFaders[1]->caption, "R");
    EXPECT_TRUE (s.ioFaders[0]->compact);
    EXPECT_TRUE (s.ioFaders[3]->isVisible());
}

// The compressor module shows eight knobs in one row and no strips or rack faders.
TEST (FxChainPage, CompressorShowsItsEightKnobsInItsOwnColour)
{
    Page p (0);
    auto& s = *p.page;
    const char* const labels[8] = { "Thresh", "Ratio", "Knee", "Makeup", "Attack", "Release", "Model", "Mix" };
    ASSERT_EQ (s.knobs.size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (s.knobs[i]->label, labels[i]);
        EXPECT_EQ (s.knobs[i]->colour.getARGB(), 0xff5b7a99u);
        // Knob i sits at x = 76 + 104·i, 100 px wide with 4 px gaps. Knob 7 is at 804 and ends at
        // 904.
        EXPECT_EQ (s.knobs[i]->getBounds(), R (76 + 104 * i, 508, 100, 96));
    }
    EXPECT_EQ (s.knobs[0]->size, 62);
    EXPECT_TRUE (s.strips.isEmpty());
    EXPECT_TRUE (s.tcFaders.isEmpty());
    EXPECT_EQ (visibleCount (s.characterButtons, 5), 5);
    EXPECT_TRUE (s.msButton.isVisible());
}

// The delay at its own 855×470 page. The "Time" fader is listed only while sync is free. A note
// choice, whether made by the page or by automation, removes it.
TEST (FxChainPage, DelayUnitLayoutAndItsTimeFaderOnlyWhileFree)
{
    Page p (7, 855, 470);
    auto& s = *p.page;
    // Joins the current rack fader labels, so one string compares both the order and the set of
    // faders.
    auto labels = [&s]
    {
        juce::StringArray l;
        for (auto* f : s.tcFaders)
            l.add (f->label);
        return l.joinIntoString (",");
    };
    EXPECT_EQ (labels(), "Time,Feedback,Mix,Time Xfade");
    EXPECT_EQ (s.powerButton.getBounds(), R (751, 8, 86, 26));
    EXPECT_EQ (s.powerButton.getComponentID(), "tc-power");
    EXPECT_EQ (s.syncModeButtons[0].getBounds(), R (168, 9, 44, 22));
    EXPECT_EQ (s.syncModeButtons[1].getBounds(), R (220, 9, 44, 22));
    EXPECT_TRUE (s.syncModeButtons[0].getToggleState());
    EXPECT_EQ (s.delayStyleButtons[0].getBounds(), R (17, 245, 84, 20));
    EXPECT_EQ (s.bpmDownButton.getBounds(), R (707, 244, 22, 22));
    EXPECT_EQ (s.bpmUpButton.getBounds(), R (787, 244, 22, 22));
    // Four 44 px faders stack from y 274, so the last spans 406–450.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (s.tcFaders[i]->getBounds(), R (16, 274 + 44 * i, 823, 44));
    // All six note keys stay hidden while sync is free.
    EXPECT_EQ (visibleCount (s.noteButtons, 6), 0);
    // A single-module product hides the chain's tray, link chip, info button and preset browser.
    for (auto* c : std::initializer_list<juce::Component*> { &s.tray, &s.linkButton, &s.chainInfo, s.presetBrowser.get() })
        EXPECT_FALSE (c->isVisible());

    // Choosing note 2 also switches sync mode to notes and shows the note row.
    s.setDelayNote (2);
    EXPECT_EQ (labels(), "Feedback,Mix,Time Xfade");
    EXPECT_EQ (visibleCount (s.noteButtons, 6), 6);
    EXPECT_TRUE (s.noteButtons[2].getToggleState());
    EXPECT_TRUE (s.syncModeButtons[1].getToggleState());
    s.setDelaySyncMode (0);
    EXPECT_EQ (labels(), "Time,Feedback,Mix,Time Xfade");

    // A note chosen from outside (host automation) takes the fader away at the next tick.
    p.proc->apvts.getParameter ("delay_syncNote")->setValueNotifyingHost (p.proc->apvts.getParameter ("delay_syncNote")->convertTo0to1 (5.0f));
    // The fader list is read only after both ticks.
    s.tick();
    s.tick();
    EXPECT_EQ (labels(), "Feedback,Mix,Time Xfade");
}

TEST (FxChainPage, SyncAndNotesSetTheDelayTimeFromTheTempoEachInOneGesture)
{
    Page p (7, 855, 470);
    auto& s = *p.page;
    Desk desk (s);
    GestureCounter gestures (*p.proc);
    // A click on the "Note" sync key writes both the note and the delay time from the tempo. Each
    // parameter gets one begin/end pair.
    desk.click (centreIn (s.syncModeButtons[1], s));
    EXPECT_EQ (juce::roundToInt (paramValue (*p.proc, "delay_syncNote")), 3);
    EXPECT_NEAR (paramValue (*p.proc, "delay_time"), 0.25f, 1.0e-4f);
    EXPECT_EQ (gestures.begins ("delay_syncNote"), 1);
    EXPECT_EQ (gestures.ends ("delay_time"), 1);

    // "1/4." at 90 BPM.
    auto* bpm = p.proc->apvts.getParameter ("delay_bpm");
    // Tempo is set through its normalised value, because setValueNotifyingHost takes 0..1.
    bpm->setValueNotifyingHost (bpm->convertTo0to1 (90.0f));
    s.resized();
    // Note 5 at 90 BPM: one beat is 60 / 90 ≈ 0.667 s, and the dotted quarter is × 1.5 = 1.0 s.
    desk.click (centreIn (s.noteButtons[5], s));
    EXPECT_NEAR (paramValue (*p.proc, "delay_time"), 1.0f, 1.0e-3f);

    // "+" at the top of the range keeps 300 BPM but still sets the note's time.
    bpm->setValueNotifyingHost (1.0f);
    // With the tempo already at its top, "+" leaves 300 BPM. The note still writes 60 / 300 × 1.5
    // = 0.3 s.
    desk.click (centreIn (s.bpmUpButton, s));
    EXPECT_NEAR (paramValue (*p.proc, "delay_bpm"), 300.0f, 1.0e-3f);
    EXPECT_NEAR (paramValue (*p.proc, "delay_time"), 0.3f, 1.0e-3f);
    EXPECT_FALSE (s.bpmUpButton.getToggleState());

    // One beat at 20 BPM: 60 / 20 = 3 s.
    EXPECT_NEAR (vyrFxActions::beatSeconds (20.0f), 3.0f, 1.0e-6f);
}

// The macro drives eight clipper parameters at once, with plain value writes and no host gestures.
TEST (FxChainPage, HarshnessMacroWritesTheClipperWithoutGestures)
{
    Page p (5, 855, 470);
    auto& s = *p.page;
    // Clip view 2 removes the knob row and shows only the macro knob.
    s.selectClipView (2);
    EXPECT_TRUE (s.knobs.isEmpty());
    EXPECT_TRUE (s.harshnessKnob->isVisible());
    GestureCounter gestures (*p.proc);
    // A synchronous notification makes the slider's listener write the parameters before the
    // checks below.
    s.harshnessKnob->slider.setValue (100.0, juce::sendNotificationSync);
    struct Expect
    {
        const char* id;
        float value, tolerance;
    };
    const Expect at100[] = { { "clip_drive", 36.0f, 0.05f },          { "clip_symmetry", 24.0f, 0.05f },
                             { "clip_clipFilterFreq", 1400.0f, 2.0f }, { "clip_clipFilterType", 1.0f, 0.0f },
                             { "clip_tone", 380.0f, 1.0f },            { "clip_highShelfFreq", 8800.0f, 10.0f },
                             { "clip_highShelfGain", 6.0f, 0.05f },    { "clip_lpFilterFreq", 16500.0f, 20.0f } };
    for (const auto& e : at100)
        EXPECT_NEAR (paramValue (*p.proc, e.id), e.value, e.tolerance) << e.id;
    // No gesture is begun for any parameter, even though eight of them changed.
    EXPECT_EQ (gestures.totalBegins(), 0);

    // The macro's clip filter jumps at the halfway point. Just below it the filter sits near 8171
    // Hz with type 0; at 0.5 it drops to 70 Hz.
    EXPECT_NEAR (vyrFxActions::clipMacroAt (0.499f).clipFilterFreq, 8171.0f, 15.0f);
    EXPECT_EQ (vyrFxActions::clipMacroAt (0.499f).clipFilterType, 0.0f);
    EXPECT_NEAR (vyrFxActions::clipMacroAt (0.5f).clipFilterFreq, 70.0f, 0.01f);

    // Entering the macro view follows the drive without writing anything.
    auto* drive = p.proc->apvts.getParameter ("clip_drive");
    // The drive is changed from outside while the macro view is active.
    drive->setValueNotifyingHost (drive->convertTo0to1 (19.1f));
    // View 0 brings back the full knob row of ten.
    s.selectClipView (0);
    EXPECT_EQ (s.knobs.size(), 10);
    // Counts only what happens from here on, that is, re-entering the macro view.
    GestureCounter quiet (*p.proc);
    s.selectClipView (2);
    // The macro knob takes 50 for a drive of 19.1, read from the parameter and not written back to
    // it.
    EXPECT_NEAR (s.harshnessKnob->slider.getValue(), 50.0, 0.1);
    EXPECT_EQ (quiet.changes ("clip_drive"), 0);
}

TEST (FxChainPage, PowerButtonSwitchesTheModuleShownAndNeverTheCompressorOfTheUtility)
{
    {
        Page p (7, 855, 470);
        Desk desk (*p.page);
        const float before = paramValue (*p.proc, "delay_enabled");
        desk.click (centreIn (p.page->powerButton, *p.page));
        // One click inverts the delay's enabled state, whichever state it started in.
        EXPECT_NE (paramValue (*p.proc, "delay_enabled") >= 0.5f, before >= 0.5f);
        EXPECT_EQ (p.page->powerButton.getButtonText(), paramValue (*p.proc, "delay_enabled") >= 0.5f ? "ON" : "OFF");
    }
    {
        Page p (14, 855, 470);
        auto& s = *p.page;
        // On the utility's page the power key keeps a 16 px right margin: 855 − 102 = 753, and 753
        // + 86 = 839 = 855 − 16. The info button ends 8 px before it, at 745.
        EXPECT_EQ (s.powerButton.getBounds(), R (855 - 102, 8, 86, 26));
        EXPECT_EQ (s.moduleInfo.getBounds(), R (855 - 128, 12, 18, 18));
        Desk desk (s);
        GestureCounter gestures (*p.proc);
        desk.click (centreIn (s.powerButton, s));
        desk.click (centreIn (s.powerButton, s));
        // Two clicks on the utility's power key leave compressor_enabled untouched, though the
        // utility shares slot 0 with the compressor.
        EXPECT_EQ (gestures.changes ("compressor_enabled"), 0);
    }
}

TEST (FxChainPage, ResetResynchronisesThePageExactlyOnce)
{
    Page p (7, 855, 470);
    auto& s = *p.page;
    // Puts the page into a non-default delay style, so the reset has something to clear.
    s.applyDelayStyle (4);
    EXPECT_EQ (s.delayStyle, 4);
    const int before = p.proc->stateVersion.load();
    // Resetting bumps the processor's stateVersion exactly once and stores that value in the page.
    // It also clears delayStyle to −1.
    s.resetToInitState();
    EXPECT_EQ (p.proc->stateVersion.load(), before + 1);
    EXPECT_EQ (s.lastStateVersion, before + 1);
    EXPECT_EQ (s.delayStyle, -1);
    // The timer sees the version it stored: no second resynchronisation (which would rebuild the faders).
    auto* fader = s.tcFaders.getFirst();
    s.tick();
    EXPECT_EQ (s.tcFaders.getFirst(), fader);
}

TEST (FxChainPage, OutsideChangesNeverMakeThePageWrite)
{
    Page p (0);
    auto& s = *p.page;
    Desk desk (s);
    juce::MemoryBlock state;
    // Saves the state before the outside changes, so the recall below restores it.
    p.proc->getStateInformation (state);
    // Host automation, a recall and a reset, followed by the page's timer.
    for (auto* id : { "compressor_enabled", "linkLR", "bypass", "meteringMode", "delay_syncNote", "theme" })
        if (auto* param = p.proc->apvts.getParameter (id))
            param->setValueNotifyingHost (1.0f - param->getValue());
    p.proc->setStateInformation (state.getData(), (int) state.getSize());
    // Created after the outside changes, so it counts only what the page writes while it catches
    // up.
    GestureCounter gestures (*p.proc);
    for (int i = 0; i < 4; ++i)
        s.tick();
    // Runs the message loop so that asynchronous callbacks also get their chance to write.
    pump (50);
    EXPECT_EQ (gestures.totalBegins(), 0);
    int changes = 0;
    // Sums changes over every parameter that has an ID, not only the flipped ones.
    for (auto* param : p.proc->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            changes += gestures.changes (withId->paramID);
    EXPECT_EQ (changes, 0);
}

TEST (FxChainPage, AHiddenPageRunsNoTimerAndHoldsNoMeters)
{
    // Product 15's editor does not show its studio page at start, so that page must hold no timer
    // and no meters.
    Editor quarn (15);
    auto& page = quarn.editor->shell.studio;
    EXPECT_FALSE (page.isShowing());
    EXPECT_FALSE (page.isTicking());
    EXPECT_EQ (page.inMeter, nullptr);
    EXPECT_EQ (page.levelMeter, nullptr);

    Page p (0);
    // Nothing reads levels until a page is shown.
    EXPECT_FALSE (p.proc->levelReaders.any());
    {
        // Desk shows the page for the length of this block.
        Desk desk (*p.page);
        EXPECT_TRUE (p.page->isTicking());
        EXPECT_TRUE (p.proc->levelReaders.any()); // the audio thread measures the levels it shows
        EXPECT_NE (p.page->inMeter, nullptr);
        p.page->enterChainOverview();
        // Meter view 1 creates the level meter.
        p.page->selectMeterView (1);
        EXPECT_NE (p.page->levelMeter, nullptr);
        EXPECT_TRUE (p.page->levelMeter->isVisible());
        // Going back to view 0 deletes the level meter and creates the VU meter in its place.
        p.page->selectMeterView (0);
        EXPECT_EQ (p.page->levelMeter, nullptr);
        EXPECT_NE (p.page->vuMeter, nullptr);
    }
    // Hiding the page stops its timer, releases both meters and stops the processor measuring
    // levels.
    p.page->setVisible (false);
    EXPECT_FALSE (p.page->isTicking());
    EXPECT_EQ (p.page->inMeter, nullptr);
    EXPECT_EQ (p.page->vuMeter, nullptr);
    EXPECT_FALSE (p.proc->levelReaders.any());
}

TEST (FxChainPage, FullChainTabShowsThePageAndATrayPickShowsItsModule)
{
    Editor e (0, true);
    auto& shell = e.editor->shell;
    Desk desk (*e.editor);
    // The Standalone app opens on its desktop studio; the tabbed pages are its plug-in layout.
    shell.chooseLayout (0);
    pump (20);
    // The click goes through the editor's peer at the tab's centre, as a user's click would.
    desk.click (centreIn (shell.tabButtons[0], *e.editor));
    auto& page = shell.studio;
    ASSERT_TRUE (page.isShowing());
    EXPECT_EQ (page.moduleId(), "compressor");
    EXPECT_EQ (page.knobs.size(), 8);

    // A click on the delay's tile in the tray.
    page.tray.layoutHits();
    int tile = -1;
    // visibleModule maps each shown tile to its module index; 5 is the delay's slot.
    for (int i = 0; i < page.tray.visibleCount; ++i)
        if (page.tray.visibleModule[i] == 5)
            tile = i;
    ASSERT_GE (tile, 0);
    const auto at = e.editor->getLocalPoint (&page.tray, page.tray.tileBounds[tile].getCentre()).toFloat();
    // The tray itself must be the topmost component under that point, so the click reaches the
    // tray and not a child.
    ASSERT_EQ (e.editor->getComponentAt (at.toInt()), &page.tray);
    desk.click (at);
    EXPECT_EQ (page.moduleId(), "delay");
    // The tray pick swaps in the delay's four rack faders and hides the compressor's character
    // keys.
    EXPECT_EQ (page.tcFaders.size(), 4);
    EXPECT_TRUE (page.syncModeButtons[0].isShowing());
    EXPECT_FALSE (page.characterButtons[0].isVisible());
}

TEST (FxChainPage, HeaderAndWatermarkOnlyOnTheFullChainPages)
{
    for (int product : { 0, 15 })
    {
        Page p (product);
        const auto img = render (*p.page);
        // Inside this loop, R names the module rectangle and hides the type alias.
        const auto R = p.page->moduleRect();
        // "METERS" left of the link chip, the engraved mark below the module.
        EXPECT_GT (countInk (img, { 1000, 10, 50, 24 }, juce::Colours::transparentBlack), 20) << product;
        // The band runs from 4 px below the module to 4 px above the page's bottom. For product 0
        // the module ends at 606, so the band spans y 610 to 696 (height 700 − 606 − 8 = 86).
        EXPECT_GT (countInk (img, { R.getX(), R.getBottom() + 4, R.getWidth(), 700 - R.getBottom() - 8 }, juce::Colours::transparentBlack), 50)
            << product;
    }
    // Every other product's module fills its page: no column, no band below it.
    for (int product : { 1, 7, 14 })
    {
        Page p (product, 855, 470);
        // At 855×470 these modules take the whole page, and the link chip is hidden.
        EXPECT_EQ (p.page->moduleRect(), R (0, 0, 855, 470));
        EXPECT_FALSE (p.page->linkButton.isVisible());
    }
}

// makeTcLayout carves the unit from the bottom. Three 44 px faders (132) end 20 px above the
// bottom, at 280, inside 16 px side margins (400 − 32 = 368). The control row sits 8 px above them
// at 118–140, and the screen fills 36–110, 8 px above the row.
TEST (FxChainPage, RackLayoutCutsTheUnitFromTheBottomUp)
{
    const auto t = makeTcLayout ({ 0, 0, 400, 300 }, 3, false);
    EXPECT_EQ (t.faders, R (16, 148, 368, 132));
    EXPECT_EQ (t.screen, R (16, 36, 368, 74));
    EXPECT_EQ (t.rowLeft, R (16, 118, 236, 22));
    EXPECT_EQ (t.unitBox.getX(), 360);
    EXPECT_EQ (t.plusBox.getX(), 332);
    // Right to left: the unit box at 360, "+" at 332, the 50 px value box at 278–328, and "−" at
    // 252, where rowLeft ends (16 + 236).
    EXPECT_EQ (t.valueBox, R (278, 118, 50, 22));
    EXPECT_EQ (t.minusBox.getX(), 252);
    EXPECT_TRUE (t.noteRow.isEmpty());
    // A note row of 22 px is taken from the screen, which shrinks.
    const auto withNotes = makeTcLayout ({ 0, 0, 400, 300 }, 3, true);
    EXPECT_EQ (withNotes.noteRow.getHeight(), 22);
    EXPECT_LT (withNotes.screen.getHeight(), t.screen.getHeight());
}

TEST (FxChainPage, ReverbAndSaturationUnitsOnTheChainPage)
{
    Page p (0);
    auto& s = *p.page;
    // Slot 6 puts the reverb unit into the chain page's module area.
    s.selectChainSlot (6);
    EXPECT_EQ (s.powerButton.getBounds(), R (817, 144, 86, 26));
    EXPECT_EQ (s.reverbViewButtons[0].getBounds(), R (234, 145, 44, 22));
    EXPECT_EQ (s.reverbViewButtons[1].getBounds(), R (286, 145, 36, 22));
    EXPECT_EQ (s.reverbTypeButtons[0].getBounds(), R (83, 381, 96, 20));
    EXPECT_EQ (s.reverbTypeButtons[6].getBounds(), R (675, 381, 97, 20));
    // Faders 2 and 3 share one row, split 407 + 8 + 408 = 823 (82 + 407 = 489, and the next starts
    // at 497). The others run full width on 44 px rows.
    ASSERT_EQ (s.tcFaders.size(), 5);
    EXPECT_EQ (s.tcFaders[0]->getBounds(), R (82, 410, 823, 44));
    EXPECT_EQ (s.tcFaders[2]->getBounds(), R (82, 498, 407, 44));
    EXPECT_EQ (s.tcFaders[3]->getBounds(), R (497, 498, 408, 44));
    EXPECT_EQ (s.tcFaders[4]->getBounds(), R (82, 542, 823, 44));
    // Page 1 of the reverb keeps the same five faders but relabels them.
    s.selectReverbPage (1);
    EXPECT_EQ (s.tcFaders[0]->label, "Low Cut");
    EXPECT_EQ (s.tcFaders[4]->label, "Diffusion");

    // Slot 1 shows saturation: five strips 56 px tall every 64 px (8 px gaps) from y 208.
    s.selectChainSlot (1);
    ASSERT_EQ (s.strips.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (s.strips[i]->getBounds(), R (420, 208 + 64 * i, 483, 56));
    EXPECT_EQ (s.characterButtons[0].getButtonText(), "Tube");

    // In the chain overview with meter view 1, every unit control is removed and the power key is
    // hidden.
    s.enterChainOverview();
    s.selectMeterView (1);
    EXPECT_TRUE (s.knobs.isEmpty() && s.strips.isEmpty() && s.tcFaders.isEmpty());
    EXPECT_EQ (s.meterViewButtons[0].getBounds(), R (120, 144, 92, 22));
    EXPECT_EQ (s.detailButton.getBounds(), R (817, 144, 92, 22));
    EXPECT_FALSE (s.powerButton.isVisible());
    EXPECT_TRUE (s.tray.overviewMode);
}

// Renders chosen products under identities 0, 2 and 5 and saves PNGs. Ink must cover over a
// quarter of the page: at 855×470 that is 100 462 pixels.
TEST (FxChainPage, RendersForReview)
{
    struct Shot
    {
        int product;
        int w, h;
        int reverbView = 0;
    };
    // Product 8 a second time on its EQ page (reverbView 1).
    const Shot shots[] = { { 1, 855, 470 }, { 4, 855, 470 }, { 6, 855, 470 }, { 7, 855, 470 }, { 8, 855, 470 },
                           { 8, 855, 470, 1 }, { 9, 855, 470 }, { 2, 855, 470 }, { 0, 1200, 700 } };
    for (const auto& shot : shots)
        for (int identity : { 0, 2, 5 })
        {
            Page p (shot.product, shot.w, shot.h);
            if (shot.reverbView != 0)
                p.page->selectReverbPage (shot.reverbView);
            // The page is laid out again after the identity changes, before rendering.
            p.proc->themeIndex = identity;
            p.page->resized();
            const auto img = render (*p.page);
            EXPECT_GT (countInk (img, juce::Colours::transparentBlack), shot.w * shot.h / 4);
            // On the page background the shell paints behind the page.
            juce::Image picture (juce::Image::ARGB, img.getWidth(), img.getHeight(), true);
            {
                // The page image is composited over the shell's background for the same identity
                // before saving.
                juce::Graphics g (picture);
                vyrFillPageBackground (g, picture.getBounds(), identity);
                g.drawImageAt (img, 0, 0);
            }
            savePng (picture, "fxchain-product-" + juce::String (shot.product) + (shot.reverbView != 0 ? "-eq" : "") + "-identity-"
                                  + juce::String (identity));
        }
}

namespace
{
// The fake clock returns whatever milliseconds the test last set.
double fakeNowMs = 0.0;
double fakeClockMs() { return fakeNowMs; }

// Juce gives the hue in 0..1, so this scales it to degrees.
float hueDegrees (juce::Colour c) { return c.getHue() * 360.0f; }
} // namespace

// Each tick hands the chosen metering scale to the meter column's LED meters, the identity in force
// to the strip sliders, and the clock's own seconds to the pictures.
TEST (FxChainPage, TimerHandsScaleIdentityAndClockToTheChildren)
{
    {
        Page p (0);
        Desk desk (*p.page);
        // With the timer stopped, only the explicit ticks move the meters.
        timerOf (*p.page).stopTimer();
        ASSERT_NE (p.page->outMeter, nullptr);
        // A tick before rendering, so the dBFS baseline shows the start-up scale.
        p.page->tick();
        const auto dbfs = render (*p.page->outMeter);
        // A click on "K-14" writes the parameter; the next tick puts both meters on that scale.
        desk.click (centreIn (p.page->scaleButtons[2], *p.page));
        EXPECT_EQ (juce::roundToInt (paramValue (*p.proc, "meteringMode")), 2);
        p.page->tick();
        EXPECT_EQ (p.page->inMeter->meteringMode, 2);
        EXPECT_EQ (p.page->outMeter->meteringMode, 2);
        int differing = 0;
        const auto k14 = render (*p.page->outMeter);
        for (int y = 0; y < k14.getHeight(); ++y)
            for (int x = 0; x < k14.getWidth(); ++x)
                differing += colourDistance (k14.getPixelAt (x, y), dbfs.getPixelAt (x, y)) > 40 ? 1 : 0;
        EXPECT_GT (differing, 20); // the scale column reads in K-14 now
        // Automation of the scale reaches them too.
        vyrTest::setParam (*p.proc, "meteringMode", 3.0f);
        p.page->tick();
        EXPECT_EQ (p.page->inMeter->meteringMode, 3);
        EXPECT_EQ (p.page->outMeter->meteringMode, 3);
    }
    {
        Page p (3, 855, 470);
        ASSERT_EQ (p.page->strips.size(), 5);
        // Each tick copies the light flag from themeIndex to every strip.
        p.proc->themeIndex = 5; // the light identity
        p.page->tick();
        for (auto* s : p.page->strips)
            EXPECT_TRUE (s->light);
        p.proc->themeIndex = 0;
        p.page->tick();
        for (auto* s : p.page->strips)
            EXPECT_FALSE (s->light);
    }
    {
        Page p (7, 855, 470);
        // The page reads this function as its clock, in place of real time.
        p.page->clock = &fakeClockMs;
        fakeNowMs = 12000.0;
        p.page->tick();
        // animTime is the clock in seconds: 12000 ms gives 12.0.
        EXPECT_FLOAT_EQ (p.page->animTime, 12.0f);
        fakeNowMs = 12100.0; // a late tick: the pictures move by the time that passed
        p.page->tick();
        // A 100 ms gap advances the pictures by 0.1 s, so a late tick does not lose time.
        EXPECT_FLOAT_EQ (p.page->animTime, 12.1f);
    }
}

// The main controls of a unit wear an accent collar round the face: the compressor's threshold, ratio
// and makeup, the clipper's HARSHNESS macro.
TEST (FxChainPage, PrimaryKnobsWearAnAccentCollar)
{
    Page p (1, 855, 470);
    // Of the compressor's knobs, only Thresh, Ratio and Makeup are primary.
    const bool primary[] = { true, true, false, true, false, false, false, false };
    ASSERT_EQ (p.page->knobs.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p.page->knobs[i]->primary, primary[i]) << p.page->knobs[i]->label;
    Page clip (5, 855, 470);
    // Product 5 has its macro knob without switching to clip view 2.
    ASSERT_NE (clip.page->harshnessKnob, nullptr);
    EXPECT_TRUE (clip.page->harshnessKnob->primary);

    const juce::Colour accent (0xff5b7a99);
    for (const bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        // Two identical knobs, except that only one is primary.
        HardwareKnob plain ("Ratio", "", accent, 62), main ("Ratio", "", accent, 62);
        main.primary = true;
        for (auto* k : { &plain, &main })
        {
            k->light = light;
            k->setBounds (0, 0, 70, 90);
        }
        const auto c = plain.slider.getBounds().getCentre().toFloat();
        // The sample point lies 1.8 px outside the face, left of the centre, where the collar is
        // drawn.
        const juce::Point<int> collar (juce::roundToInt (c.x - plain.faceRadius() - 1.8f), juce::roundToInt (c.y));
        const auto a = render (plain), b = render (main);
        // In both light and dark, the primary knob's pixel must be closer to the accent than the
        // plain knob's by more than 30.
        EXPECT_LT (colourDistance (b.getPixelAt (collar.x, collar.y).withAlpha ((juce::uint8) 255), accent),
                   colourDistance (a.getPixelAt (collar.x, collar.y).withAlpha ((juce::uint8) 255), accent) - 30);
    }
}

// The analogue density unit's power key is sky blue when on and sits where the compressor's does;
// its frequency row splits with 6 px gaps, its calibration row with 4 px gaps.
TEST (FxChainPage, DensityPowerKeyAndSwitchRows)
{
    Page p (4, 855, 470);
    auto& power = p.page->powerButton;
    // 855 − 16 − 86 = 753, the same position as the utility's power key.
    EXPECT_EQ (power.getBounds(), R (855 - 16 - 86, 8, 86, 26));
    EXPECT_EQ (power.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff38bdf8));
    EXPECT_EQ (power.findColour (juce::TextButton::textColourOnId), juce::Colours::white);
    EXPECT_EQ (power.findColour (juce::TextButton::buttonColourId), juce::Colour (0x59000000));
    EXPECT_EQ (power.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffd4d8de));

    Desk desk (*p.page);
    // Stops the timer so that the explicit tick below is what moves the click into the key's
    // toggle state.
    timerOf (*p.page).stopTimer();
    desk.click (centreIn (power, *p.page));
    EXPECT_GE (paramValue (*p.proc, "analogueDensity_enabled"), 0.5f);
    p.page->tick();
    ASSERT_TRUE (power.getToggleState());
    // Samples 12 px inside the key's left edge at its vertical centre, where the face colour
    // shows.
    const auto face = render (*p.page).getPixelAt (power.getX() + 12, power.getBounds().getCentreY());
    // The face must be within 6° of the sky-blue hue and saturated above 0.5.
    EXPECT_NEAR (hueDegrees (face), hueDegrees (juce::Colour (0xff38bdf8)), 6.0f);
    EXPECT_GT (face.getSaturation(), 0.5f);

    for (int i = 0; i < 2; ++i)
    {
        // Gaps are checked between neighbours 0–1 and 1–2 of each three-key row.
        EXPECT_EQ (p.page->satFreqButtons[i + 1].getX() - p.page->satFreqButtons[i].getRight(), 6);
        EXPECT_EQ (p.page->calibrationButtons[i + 1].getX() - p.page->calibrationButtons[i].getRight(), 4);
    }
    EXPECT_EQ (p.page->satFreqButtons[0].getWidth(), p.page->satFreqButtons[1].getWidth());
    EXPECT_EQ (p.page->calibrationButtons[0].getWidth(), p.page->calibrationButtons[1].getWidth());
    // In the editor's look-and-feel every label fits its key whole (the keys' text is never squeezed).
    for (auto* group : { p.page->satFreqButtons, p.page->calibrationButtons })
        for (int i = 0; i < 3; ++i)
        {
            auto& b = group[i];
            // Uses the same font height the look-and-feel picks for a key of this height. The text
            // must fit 8 px less than the key's width.
            const juce::Font font (VyrLookAndFeel::textButtonFontHeight (b.getHeight()), juce::Font::plain);
            EXPECT_LE (font.getStringWidthFloat (b.getButtonText()), (float) (b.getWidth() - 8)) << b.getButtonText();
        }
}
