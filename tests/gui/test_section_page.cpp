// The section mastering page of the full-chain product, hosted on the desktop and driven by real
// mouse events: the header actions, the split bar and letter drops, the automation lanes, the
// shared view window, the waveform's handles and navigator, the layout, and what the audio thread
// then plays.
#include "GuiTestUtil.h"
#include "FileTestUtil.h"
#include "TestSignals.h"
#include "Model/FactoryPresets.h"
#include "Ui/Foundation/VyrLookAndFeel.h"
#include "Ui/SectionPage/SectionMasteringPanel.h"
#include "Ui/Shell/AppShell.h"

using namespace vyrGui;

namespace
{
using P = juce::Point<float>;
// Shift held while dragging a marquee adds to the selection; held on a click it toggles that point
// in or out.
const juce::ModifierKeys kShift (juce::ModifierKeys::shiftModifier);
// Ctrl turns the wheel into a zoom, and a Ctrl-click on a curved segment turns it back into a
// step.
const juce::ModifierKeys kCtrl (juce::ModifierKeys::ctrlModifier);

// A song of three distinct sections: quiet, loud, medium, one second each.
juce::File writeThreeSections (const vyrTestFiles::ScratchDir& dir)
{
    // The scratch directory owns the file, so it lives only as long as the directory object passed
    // in.
    auto file = dir["three.wav"];
    // At 8 kHz the 24000 frames last 3 s, one second per section, while the file stays small.
    const double rate = 8000.0;
    vyrTestFiles::writeWav (file, rate, 2, 24000, [rate] (int, int i)
                            {
                                // The level follows the frame index: frames 0 to 7999 at 0.04,
                                // 8000 to 15999 at 0.6, and the rest at 0.15. The three plateaus
                                // differ enough that Detect finds three sections, and the
                                // loud-to-medium boundary falls near 2/3.
                                const float amp = i < 8000 ? 0.04f : (i < 16000 ? 0.6f : 0.15f);
                                // A 220 Hz sine. The channel argument is ignored, so both channels
                                // are identical.
                                return amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate);
                            });
    return file;
}

// Members are built in declaration order (look-and-feel, scratch directory, processor, page), so
// the scratch directory already exists when the constructor writes the song into it.
struct PageFixture
{
    // When loadSong is false the page sees a processor with no file. Tests that need a song pass
    // true.
    explicit PageFixture (bool loadSong = false)
        : proc (makeProcessor (0, true))
    {
        // The song is loaded before the page is created, so the page first sees a loaded file. A
        // failed load prints the processor's loadError.
        if (loadSong)
        {
            proc->loadAudioFile (writeThreeSections (scratch));
            EXPECT_TRUE (proc->fileLoaded) << proc->loadError;
        }
        page = std::make_unique<SectionMasteringPanel> (*proc);
        // 1200 x 600 is the size the layout test's exact bounds assume. The size is set before
        // resetSections, so the waveform and lanes already have bounds.
        page->setSize (1200, 600);
        page->resetSections();
    }
    // The page is dropped before the processor it was built on, and both go before the scratch
    // files and the look-and-feel.
    ~PageFixture()
    {
        page.reset();
        proc.reset();
    }

    // getBounds is in the parent's coordinates, so this only gives page coordinates for direct
    // children of the page. Nested buttons go through at() with their own bounds.
    P centre (const juce::Component& c) const { return c.getBounds().getCentre().toFloat(); }
    // A point of a child given in the child's own coordinates, in page coordinates.
    P at (const juce::Component& c, P local) const { return local + c.getPosition().toFloat(); }
    // Maps a file time and a lane value through the lane's own xOf and yOf, then into page
    // coordinates, so a test can aim at a value rather than a pixel.
    P laneAt (const MasterAutomationView& lane, float t, float v) const { return at (lane, { lane.xOf (t), lane.yOf (v) }); }
    // viewX maps the time through the waveform's view window. The y stays in the waveform's local
    // pixels.
    P waveAt (float t, float y) const { return at (page->waveform, { page->waveform.viewX (t), y }); }

    // Keeps one shared look-and-feel instance alive for as long as the fixture exists.
    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    vyrTestFiles::ScratchDir scratch;
    std::unique_ptr<VyrAudioProcessor> proc;
    std::unique_ptr<SectionMasteringPanel> page;
};

// Matches the state the reset button leaves in each lane: exactly two points, a step at t 0 and
// value 0 with no out handle, then a plain end point at t 1 and value 0 with no in handle.
bool isFlatStepAtZero (const std::vector<VyrAutoPt>& lane)
{
    return lane.size() == 2 && lane[0].t == 0.0f && lane[0].value == 0.0f && lane[0].step && ! lane[0].hasOut
        && lane[1].t == 1.0f && lane[1].value == 0.0f && ! lane[1].step && ! lane[1].hasIn;
}

}

//==============================================================================
TEST (SectionPage, CountButtonsSpreadBoundariesKeepLettersAndMoveTheLanes)
{
    // Starts without a song, so every cue the count buttons write comes from spreading the
    // sections evenly.
    PageFixture f;
    Desk desk (*f.page);
    auto& sec = f.proc->section;
    struct Case { int button; std::vector<float> cues; };
    // Button index n asks for n + 1 sections with cues at k/(n + 1), compared exactly to three
    // decimals. Index 6 gives 1/7 = 0.142857, stored as 0.143, and 2/7 stored as 0.286. Index 0
    // gives a single section with no cues.
    const Case cases[] = { { 6, { 0.143f, 0.286f, 0.429f, 0.571f, 0.714f, 0.857f } }, { 2, { 0.333f, 0.667f } }, { 0, {} } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        // Before each click the letter, assignment, glide, effect lane and analysed flag are all
        // moved off their defaults, so the checks below show what the count change resets and what
        // it keeps.
        sec.letters[2] = 9;
        sec.assign[1] = 5;
        sec.glides[0] = 0.8f;
        sec.autoFx.insert (sec.autoFx.begin() + 1, VyrAutoPt { 0.5f, 20.0f });
        f.proc->sectionAnalysed = true;
        desk.click (f.centre (f.page->countButtons[c.button]));
        EXPECT_EQ (sec.count, c.button + 1);
        // Cue slots past the new count must read 0, not keep an earlier value.
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (sec.cues[k], k < (int) c.cues.size() ? c.cues[(size_t) k] : 0.0f) << k;
        // Assignments return to section k playing letter k, and every glide returns to 0.35. The
        // letter table is kept: slot 2 still holds 9.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ (sec.assign[k], k);
        for (float g : sec.glides)
            EXPECT_EQ (g, 0.35f);
        EXPECT_EQ (sec.letters[2], 9);
        // The lanes follow the new sections: a plateau each, a transition on each boundary.
        EXPECT_EQ (sec.autoFx.size(), 2 + 2 * c.cues.size());
        // A hand-picked count no longer matches the analysis, so the analysed flag is cleared.
        EXPECT_FALSE (f.proc->sectionAnalysed);
    }
}

// Five detected sections (boundaries at 10, 24, 52 and 66 s of a 75 s song), then "6": each lane
// holds what it held over most of each new section, its transitions sit on the new boundaries
// (the new one included) and none is left at the old ones.
TEST (SectionPage, PickedCountMovesTheLaneTransitionsOntoTheNewBoundaries)
{
    PageFixture f;
    Desk desk (*f.page);
    auto& sec = f.proc->section;
    // Five sections use four cues. The unused slots 4 and 5 stay 0.
    sec.count = 5;
    const float old[6] = { 10.0f / 75.0f, 24.0f / 75.0f, 52.0f / 75.0f, 66.0f / 75.0f, 0.0f, 0.0f };
    std::copy (old, old + 6, sec.cues);
    const std::array<float, 6> oldCues { old[0], old[1], old[2], old[3], 0.0f, 0.0f };
    // Builds the effect lane with one held value per old section and transitions on the old cues.
    vyrSection::automationPlanes (sec.autoFx, { -10.0f, 20.0f, -5.0f, 15.0f, 0.0f }, oldCues, 5);
    vyrSection::automationPlanes (sec.autoOut, { 0.0f, 0.0f, 3.0f, 0.0f, -2.0f }, oldCues, 5);
    f.proc->publishChainShared();

    // Button index 5 asks for six sections. The new cues are k/6: 0.167, 0.333, 0.5, 0.667 and
    // 0.833.
    desk.click (f.centre (f.page->countButtons[5]));
    ASSERT_EQ (sec.count, 6);
    struct Lane { const std::vector<VyrAutoPt>& points; std::vector<float> held; };
    // Each new section keeps the value of the old section that covers most of it. The old cues are
    // 0.133, 0.32, 0.693 and 0.88. New section 4 (0.667 to 0.833) lies mostly after 0.693, so it
    // gets 15. New section 5 (0.833 to 1) lies mostly after 0.88, so it gets 0. The input lane was
    // never set and stays 0.
    const Lane lanes[] = { { sec.autoFx, { -10.0f, 20.0f, -5.0f, -5.0f, 15.0f, 0.0f } },
                           { sec.autoOut, { 0.0f, 0.0f, 3.0f, 3.0f, 0.0f, -2.0f } },
                           { sec.autoIn, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } } };
    for (const auto& lane : lanes)
    {
        // A plateau and two transition points for each boundary, in time order.
        ASSERT_EQ (lane.points.size(), 12u);
        // Strictly increasing times also rule out a leftover point that duplicates a new one.
        for (size_t i = 1; i < lane.points.size(); ++i)
            EXPECT_LT (lane.points[i - 1].t, lane.points[i].t);
        for (int k = 0; k < 6; ++k)
        {
            // Flat inside each section, clear of its boundaries' transitions (the old boundary at
            // 66 s lies inside the last one).
            const float a = k == 0 ? 0.0f : sec.cues[k - 1], b = k == 5 ? 1.0f : sec.cues[k];
            // Samples every 0.005 from 0.04 inside each section edge. The transition points sit
            // within 0.04 of a boundary, so the plateau is clear of them.
            for (float t = a + 0.04f; t <= b - 0.04f; t += 0.005f)
                EXPECT_NEAR (vyrSection::sampleAutomation (lane.points, t), lane.held[(size_t) k], 1.0e-3f) << "section " << k << " at " << t;
            if (k == 5)
                break;
            // Transition points on each new boundary, the value halfway at its centre.
            const float c = sec.cues[k];
            // True when some point, not exactly at the probed time, lies within 0.04 of it. It is
            // probed at 0.02 on each side of the boundary.
            const auto near = [&] (float at) { return std::any_of (lane.points.begin(), lane.points.end(), [&] (const VyrAutoPt& p) { return std::abs (p.t - at) < 0.04f && p.t != at; }); };
            EXPECT_TRUE (near (c - 0.02f) && near (c + 0.02f)) << "boundary " << c;
            // For example, the boundary between -10 and 20 must sample 5 at its centre, within
            // 0.05.
            EXPECT_NEAR (vyrSection::sampleAutomation (lane.points, c), 0.5f * (lane.held[(size_t) k] + lane.held[(size_t) k + 1]), 0.05f);
        }
    }
}

TEST (SectionPage, ResetRestoresLayoutPresetsSwitchesAndFlatLanes)
{
    PageFixture f;
    Desk desk (*f.page);
    auto& sec = f.proc->section;
    // Every field the reset button owns is moved away from its default, including one inner point
    // on the output lane.
    sec.count = 6;
    sec.letters[0] = 12;
    sec.assign[2] = 0;
    sec.enabled = sec.liveFollow = sec.autoRide = true;
    f.proc->effectRiding = true;
    sec.autoOut.insert (sec.autoOut.begin() + 1, VyrAutoPt { 0.4f, -9.0f });
    // Combo box ids are the letter plus one, because id 0 means nothing is selected in a JUCE
    // ComboBox. Letter 12 therefore shows as id 13.
    f.page->syncButtons();
    EXPECT_EQ (f.page->letterBoxes[0].getSelectedId(), 13);

    desk.click (f.centre (f.page->resetButton));
    // Reset returns to three sections split evenly, stored to three decimals.
    EXPECT_EQ (sec.count, 3);
    EXPECT_EQ (sec.cues[0], 0.333f);
    EXPECT_EQ (sec.cues[1], 0.667f);
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (sec.letters[k], k);
        EXPECT_EQ (sec.assign[k], k);
        EXPECT_EQ (f.page->letterBoxes[k].getSelectedId(), k + 1);
    }
    EXPECT_FALSE (sec.enabled || sec.liveFollow || sec.autoRide);
    // The riding flag is cleared as well, not just the three section switches.
    EXPECT_FALSE (f.proc->effectRiding.load());
    EXPECT_TRUE (isFlatStepAtZero (sec.autoFx));
    EXPECT_TRUE (isFlatStepAtZero (sec.autoIn));
    EXPECT_TRUE (isFlatStepAtZero (sec.autoOut));

    // A letter box set to "Init Preset" stores preset 0.
    f.page->letterBoxes[3].setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (sec.letters[3], 0);
    f.page->letterBoxes[3].setSelectedId (17, juce::sendNotificationSync);
    EXPECT_EQ (sec.letters[3], 16);
}

TEST (SectionPage, AutoAndDetectSwitchOnlyWhatTheyMean)
{
    {
        PageFixture f;
        Desk desk (*f.page);
        auto& sec = f.proc->section;
        desk.click (f.centre (f.page->autoButton));
        EXPECT_TRUE (sec.autoRide);
        // Turning AUTO on only sets the record's autoRide. The processor's effectRiding flag is
        // not raised by the button.
        EXPECT_FALSE (f.proc->effectRiding.load()) << "switching AUTO on leaves the riding flag to the audio thread";
        // Raises the flag by hand, so the next check can see that turning AUTO off clears it.
        f.proc->effectRiding = true;
        desk.click (f.centre (f.page->autoButton));
        EXPECT_FALSE (sec.autoRide);
        EXPECT_FALSE (f.proc->effectRiding.load());

        // Without a loaded file Detect analyses nothing and reports nothing.
        const int before = f.proc->sectionRevision.load();
        // With no file loaded, Detect leaves the analysed flag, the AUTO switch, the layout and
        // the section revision untouched.
        desk.click (f.centre (f.page->detectButton));
        EXPECT_FALSE (f.proc->sectionAnalysed);
        EXPECT_FALSE (sec.autoRide);
        // At 86 the waveform starts directly below the header and letter rows, with no statistics
        // row between.
        EXPECT_EQ (f.page->waveform.getY(), 86) << "no statistics row";
        const auto img = render (*f.page);
        const auto pill = f.page->detectButton.getBounds();
        // A pixel just inside the pill's lower-left corner, near the unlit pill colour, shows the
        // button is not drawn lit.
        EXPECT_TRUE (colourNear (pixel (img, pill.getX() + 4, pill.getBottom() - 4), juce::Colour (0xff2a2e35), 6)) << "Detect is not lit";
        EXPECT_EQ (f.proc->sectionRevision.load(), before);
    }
    {
        PageFixture f (true);
        Desk desk (*f.page);
        // Records the current revision first, so the check below can show that detecting both
        // bumps the revision and lets the page catch up with it.
        f.page->seenSectionRevision = f.proc->sectionRevision.load();
        desk.click (f.centre (f.page->detectButton));
        EXPECT_TRUE (f.proc->sectionAnalysed);
        EXPECT_TRUE (f.proc->section.autoRide);
        // The song's three level plateaus give three sections. This test asks for no count.
        EXPECT_EQ (f.proc->section.count, 3) << "three distinct sections";
        // The statistics row pushes the waveform 12 px lower, from 86 to 98.
        EXPECT_EQ (f.page->waveform.getY(), 98) << "room for the statistics row";
        const auto img = render (*f.page);
        const auto pill = f.page->detectButton.getBounds();
        EXPECT_FALSE (colourNear (pixel (img, pill.getX() + 4, pill.getBottom() - 4), juce::Colour (0xff2a2e35), 6)) << "Detect is lit";
        EXPECT_EQ (f.page->seenSectionRevision, f.proc->sectionRevision.load()) << "the next tick does not lay out again";
    }
}

// Detect on a file too short for sections (0.2 s, six asked for): one section, no readings, the
// lanes left still, and the page says why where the readings would be.
TEST (SectionPage, DetectOnATooShortFileSaysSoAndMakesOneSection)
{
    PageFixture f;
    // 8820 frames at 44.1 kHz last 0.2 s, which the notice below reports against the 0.4 s one
    // section needs.
    vyrTestFiles::writeSine (f.scratch["blip.wav"], 44100.0, 2, 8820);
    f.proc->loadAudioFile (f.scratch["blip.wav"]);
    ASSERT_TRUE (f.proc->fileLoaded) << f.proc->loadError;
    Desk desk (*f.page);
    // Asks for six sections first, so the result shows the short file overriding the requested
    // count.
    desk.click (f.centre (f.page->countButtons[5]));
    desk.click (f.centre (f.page->detectButton));
    const auto& sec = f.proc->section;
    EXPECT_EQ (sec.count, 1);
    EXPECT_FALSE (f.proc->sectionAnalysed);
    EXPECT_FALSE (sec.autoRide);
    // The notice names the file and both durations, with two decimals for the file length.
    EXPECT_EQ (f.proc->sectionNotice, "Too short for sections: blip.wav lasts 0.20 s, a section needs 0.4 s");
    // Every lane still samples 0 in the middle, so a failed Detect did not rebuild any lane.
    for (const auto* lane : { &sec.autoFx, &sec.autoIn, &sec.autoOut })
        EXPECT_EQ (vyrSection::sampleAutomation (*lane, 0.5f), 0.0f);
    // The notice takes the same 12 px row the statistics would, moving the waveform to 98.
    EXPECT_EQ (f.page->waveform.getY(), 98) << "room for the notice";
    const auto img = render (*f.page);
    // Counts pixels in the notice area within 40 of the amber notice colour. More than 100 means
    // text was drawn there.
    int amber = 0;
    const auto area = f.page->noticeArea();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            amber += colourNear (pixel (img, x, y), juce::Colour (0xfffbbf24), 40) ? 1 : 0;
    EXPECT_GT (amber, 100) << "the notice is painted";
}

TEST (SectionPage, SectionClickAuditionsItsLetterOnlyWhileOn)
{
    PageFixture f (true);
    Desk desk (*f.page);
    auto& sec = f.proc->section;
    // Section 1 is set to play letter 4, and letter 4 to preset 8, so the audition has a known
    // preset to compare with.
    sec.assign[1] = 4;
    sec.letters[4] = 8;
    const auto wave = f.page->waveform.getBounds();
    // t 0.5 lies in the second of the three default sections. The point is 12 px above the
    // waveform's bottom edge, in the waveform's local y.
    const P secondSection = f.waveAt (0.5f, (float) wave.getHeight() - 12.0f);
    {
        // While the page is off, clicking a section must not begin any parameter gesture, so
        // nothing is applied.
        GestureCounter gestures (*f.proc);
        desk.click (secondSection);
        EXPECT_EQ (gestures.totalBegins(), 0) << "OFF: no parameter changes";
    }
    desk.click (f.centre (f.page->enableButton));
    ASSERT_TRUE (sec.enabled);
    desk.click (secondSection);
    // A separate processor with preset 8 written into its parameters is the reference. Every
    // parameter that has an ID must then match exactly.
    auto expected = makeProcessor (0);
    vyrFactory::applyToApvts (expected->apvts, 8);
    for (auto* param : f.proc->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            EXPECT_EQ (param->getValue(), expected->apvts.getParameter (withId->paramID)->getValue()) << withId->paramID;
}

TEST (SectionPage, SplitBarResizesTheLanesWithinTheirLimits)
{
    PageFixture f;
    Desk desk (*f.page);
    auto& page = *f.page;
    const int waveBefore = page.waveform.getHeight();
    // All three lanes start at 72 px. The split bar trades their height against the waveform's.
    ASSERT_EQ (page.effectLane.getHeight(), 72);
    // Moves to the bar, presses, drags halfway and then all the way, and releases, so the bar sees
    // a real drag.
    auto pull = [&] (float dy)
    {
        const P start = f.centre (page.splitBar);
        desk.move (start);
        desk.press (start);
        desk.drag (start + P (0.0f, dy / 2.0f));
        desk.drag (start + P (0.0f, dy));
        desk.release (start + P (0.0f, dy));
    };
    // Pulling up 40 px makes each lane 40 px taller, 72 to 112. The waveform gives up all three
    // shares: 120 px.
    pull (-40.0f);
    EXPECT_EQ (page.effectLane.getHeight(), 112);
    EXPECT_EQ (page.outLane.getHeight(), 112);
    EXPECT_EQ (page.waveform.getHeight(), waveBefore - 120);
    // Far down, the lanes stop at their 56 px minimum.
    pull (400.0f);
    EXPECT_EQ (page.inLane.getHeight(), 56);
    pull (-900.0f);
    // Far up, the lanes stop at (600 - 86 - 110) / 3 = 134 px each, by integer division, and the
    // output lane still ends 16 px above the page bottom.
    EXPECT_EQ (page.inLane.getHeight(), (600 - 86 - 110) / 3);
    EXPECT_EQ (page.outLane.getBottom(), 600 - 16);
    // A double-click on the bar restores the default lane height.
    desk.doubleClick (f.centre (page.splitBar));
    EXPECT_EQ (page.effectLane.getHeight(), 72);
}

TEST (SectionPage, DroppedLetterLandsOnTheSectionUnderThePointer)
{
    PageFixture f;
    Desk desk (*f.page);
    auto& sec = f.proc->section;
    auto& page = *f.page;
    // Drags a letter handle from its centre through the midpoint to the target. The page must
    // report the dragged letter during the drag, and after release clear both it and the
    // waveform's hover highlight.
    auto drop = [&] (int letter, P to)
    {
        const P from = f.centre (page.letterHandles[letter]);
        desk.move (from);
        desk.press (from);
        desk.drag ((from + to) / 2.0f);
        desk.drag (to);
        EXPECT_EQ (page.dragLetter, letter);
        desk.release (to);
        EXPECT_EQ (page.dragLetter, -1);
        EXPECT_EQ (page.waveform.hoverDropSection, -1);
    };
    // 10 px above the waveform's bottom edge, measured from the waveform's top.
    const float y = (float) page.waveform.getHeight() - 10.0f;
    // t 0.5 lies in section 1, so only assignment 1 changes and section 0 keeps letter 0.
    drop (2, f.waveAt (0.5f, y));
    EXPECT_EQ (sec.assign[1], 2);
    EXPECT_EQ (sec.assign[0], 0);

    // Beside the waveform (on a lane) nothing changes.
    drop (5, f.centre (page.outLane));
    for (int k : { 0, 2 })
        EXPECT_EQ (sec.assign[k], k);

    // A zoomed view: 10 % into the view is t 0.525 (the second section), not t 0.1.
    page.zoomWindow = { 0.5f, 0.25f };
    // The x is a raw 10 % of the waveform's width rather than going through viewX. The drop must
    // map it through the window: 0.5 + 0.1 × 0.25 = 0.525, which is in section 1.
    drop (6, f.at (page.waveform, { 0.1f * (float) page.waveform.getWidth(), y }));
    EXPECT_EQ (sec.assign[1], 6);
    EXPECT_EQ (sec.assign[0], 0);

    // On a boundary the later section wins.
    EXPECT_EQ (sectionAt (3, sec.cues, 0.333f), 1);
    EXPECT_EQ (sectionAt (3, sec.cues, 0.3329f), 0);
    // Out-of-range counts are clamped: 1000 yields no section past 6, and -3 yields section 0.
    EXPECT_LE (sectionAt (1000, sec.cues, 0.9f), 6) << "a damaged count is clamped";
    EXPECT_EQ (sectionAt (-3, sec.cues, 0.9f), 0);
}

//==============================================================================
TEST (SectionLanes, PointerInsertsGrabsSnapsAndKeepsTheEnds)
{
    PageFixture f;
    Desk desk (*f.page);
    auto& lane = f.page->effectLane;
    auto& pts = f.proc->section.autoFx;

    // A plain click on an empty stretch of a two-point lane inserts a curved point there.
    desk.click (f.laneAt (lane, 0.5f, 20.0f));
    ASSERT_EQ (pts.size(), 3u);
    EXPECT_NEAR (pts[1].t, 0.5f, 0.002f);
    EXPECT_EQ (pts[1].value, 20.0f);
    EXPECT_FALSE (pts[1].step);

    // A press within 0.012 of it grabs it: dragged to -7.3 % it lands on -7.5.
    const P near = f.laneAt (lane, pts[1].t + 0.008f, 35.0f);
    desk.move (near);
    desk.press (near);
    desk.drag (f.laneAt (lane, 0.5f, -7.3f));
    desk.release (f.laneAt (lane, 0.5f, -7.3f));
    ASSERT_EQ (pts.size(), 3u);
    // -7.3 is stored as -7.5, so the dragged value snaps.
    EXPECT_EQ (pts[1].value, -7.5f);

    // Far left and right (away from the end points) insert at 0.012 and 0.988.
    desk.click (f.laneAt (lane, 0.004f, -40.0f));
    desk.click (f.laneAt (lane, 0.997f, 40.0f));
    ASSERT_EQ (pts.size(), 5u);
    EXPECT_FLOAT_EQ (pts[1].t, 0.012f);
    EXPECT_FLOAT_EQ (pts[3].t, 0.988f);

    // A dragged point stops 0.01 short of its neighbour; the first point moves in value only.
    desk.move (f.laneAt (lane, pts[2].t, pts[2].value));
    desk.press (f.laneAt (lane, pts[2].t, pts[2].value));
    desk.drag (f.laneAt (lane, 0.0f, 0.0f));
    desk.release (f.laneAt (lane, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ (pts[2].t, 0.012f + 0.01f);
    // A press 3 px left of the first point still grabs it. Its time stays 0, and the 60 asked for
    // stops at 50.
    desk.move (f.laneAt (lane, 0.0f, 0.0f) + P (-3.0f, 0.0f));
    desk.press (f.laneAt (lane, 0.0f, 0.0f) + P (-3.0f, 0.0f));
    desk.drag (f.laneAt (lane, 0.3f, 60.0f));
    desk.release (f.laneAt (lane, 0.3f, 60.0f));
    EXPECT_EQ (pts[0].t, 0.0f);
    EXPECT_EQ (pts[0].value, 50.0f);

    // Double clicks remove inner points only.
    desk.doubleClick (f.laneAt (lane, 1.0f, pts.back().value));
    desk.doubleClick (f.laneAt (lane, pts[3].t, pts[3].value));
    EXPECT_EQ (pts.size(), 4u);
    EXPECT_EQ (pts.back().t, 1.0f);

    // The output lane never goes above 0 dB.
    auto& out = f.page->outLane;
    desk.move (f.laneAt (out, 0.5f, -12.0f));
    desk.press (f.laneAt (out, 0.5f, -12.0f));
    desk.drag (f.laneAt (out, 0.5f, 0.0f) + P (0.0f, -30.0f));
    desk.release (f.laneAt (out, 0.5f, 0.0f) + P (0.0f, -30.0f));
    ASSERT_EQ (f.proc->section.autoOut.size(), 3u);
    EXPECT_EQ (f.proc->section.autoOut[1].value, 0.0f);
}

TEST (SectionLanes, SegmentsToggleAndPlanesLiftTheCurveAfterThem)
{
    PageFixture f;
    Desk desk (*f.page);
    auto& lane = f.page->inLane;
    auto& pts = f.proc->section.autoIn;
    // A step from 0 to 0.4 at 0, a step from 0.4 to 0.7 at 6, then a curve through -6 at 0.7 to 0
    // at 1.
    pts = { { 0.0f, 0.0f, true }, { 0.4f, 6.0f, true }, { 0.7f, -6.0f }, { 1.0f, 0.0f } };

    // Right click on the step segment 0..0.4: an S-curve with flat ends; again: a step.
    const P seg = f.laneAt (lane, 0.2f, 18.0f);
    // A right-click on the step segment makes it an S-curve. The handles reach a third of the 0.4
    // span into it (0.4 / 3 out of the start, -0.4 / 3 into the end) with a flat out value.
    desk.click (seg, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (pts[0].step);
    EXPECT_TRUE (pts[0].hasOut && pts[1].hasIn);
    EXPECT_FLOAT_EQ (pts[0].outT, 0.4f / 3.0f);
    EXPECT_EQ (pts[0].outV, 0.0f);
    EXPECT_FLOAT_EQ (pts[1].inT, -0.4f / 3.0f);
    // A Ctrl-click on the same segment toggles it back and drops both handles.
    desk.click (seg, kCtrl);
    EXPECT_TRUE (pts[0].step);
    EXPECT_FALSE (pts[0].hasOut || pts[1].hasIn);

    // The Step tool (chosen on the effect lane) drags the plane 0.4..0.7 and the curve start after it.
    desk.click (f.centre (f.page->effectLane.toolButtons[MasterAutomationView::toolStep]) + f.page->effectLane.getPosition().toFloat());
    EXPECT_EQ (lane.activeTool(), MasterAutomationView::toolStep);
    // A press at 0.55 lies inside the plane from 0.4 to 0.7. Dragging it from 6 to 12 moves the
    // plane's point and also the first point of the curve that follows.
    desk.move (f.laneAt (lane, 0.55f, 6.0f));
    desk.press (f.laneAt (lane, 0.55f, 6.0f));
    desk.drag (f.laneAt (lane, 0.55f, 12.0f));
    desk.release (f.laneAt (lane, 0.55f, 12.0f));
    EXPECT_EQ (pts[1].value, 12.0f);
    EXPECT_EQ (pts[2].value, 12.0f) << "the curve after the plane starts at the plane";

    // The plane 0..0.4 leaves the next plane where it is.
    desk.move (f.laneAt (lane, 0.2f, 0.0f));
    desk.press (f.laneAt (lane, 0.2f, 0.0f));
    desk.drag (f.laneAt (lane, 0.2f, -4.0f));
    desk.release (f.laneAt (lane, 0.2f, -4.0f));
    EXPECT_EQ (pts[0].value, -4.0f);
    EXPECT_EQ (pts[1].value, 12.0f);
}

TEST (SectionLanes, ShiftMarqueeAddsShiftClickTogglesAndSelectionsFollowEdits)
{
    PageFixture f;
    Desk desk (*f.page);
    auto& fx = f.page->effectLane;
    auto& in = f.page->inLane;
    auto& pts = f.proc->section.autoIn;
    // Three points at 10 between 0.2 and 0.6, then -10 at 0.8.
    pts = { { 0.0f, 0.0f }, { 0.2f, 10.0f }, { 0.4f, 10.0f }, { 0.6f, 10.0f }, { 0.8f, -10.0f }, { 1.0f, 0.0f } };
    desk.click (f.at (fx, f.centre (fx.toolButtons[MasterAutomationView::toolSelect])));
    auto marquee = [&] (float t0, float t1, juce::ModifierKeys mods)
    {
        // A marquee from +24 to -24 covers every value of the points, so only the time span
        // decides which points fall inside.
        const P a = f.laneAt (in, t0, 24.0f), b = f.laneAt (in, t1, -24.0f);
        desk.move (a);
        desk.press (a, mods);
        desk.drag (b, mods);
        desk.release (b, mods);
    };
    // 0.15 to 0.25 holds only point 1. With Shift, 0.15 to 0.45 adds point 2.
    marquee (0.15f, 0.25f, {});
    EXPECT_EQ (in.selection, (std::set<int> { 1 }));
    marquee (0.15f, 0.45f, kShift);
    EXPECT_EQ (in.selection, (std::set<int> { 1, 2 }));
    desk.click (f.laneAt (in, 0.2f, 10.0f), kShift);
    EXPECT_EQ (in.selection, (std::set<int> { 2 }));

    // Erasing a point before the selected one keeps the selection on the same point.
    desk.click (f.at (fx, f.centre (fx.toolButtons[MasterAutomationView::toolEraser])));
    // Erasing the point at 0.2 shifts every later index down by one, so the selection moves from
    // index 2 to 1 and still means the point at 0.4.
    desk.click (f.laneAt (in, 0.2f, 10.0f));
    ASSERT_EQ (pts.size(), 5u);
    EXPECT_EQ (in.selection, (std::set<int> { 1 }));
    EXPECT_EQ (pts[1].t, 0.4f);
    desk.click (f.laneAt (in, 0.0f, 0.0f));
    EXPECT_EQ (pts.size(), 5u) << "the first point stays";

    // A selection drag then moves that point (kept 0.002 from its neighbours), not its neighbour.
    desk.click (f.at (fx, f.centre (fx.toolButtons[MasterAutomationView::toolSelect])));
    EXPECT_EQ (in.selection, (std::set<int> { 1 })) << "another lane's tool change leaves this lane's selection";
    // Dragging the selected point far right stops it 0.002 before its neighbour at 0.6, and takes
    // the value 4 under the pointer.
    desk.move (f.laneAt (in, 0.4f, 10.0f));
    desk.press (f.laneAt (in, 0.4f, 10.0f));
    desk.drag (f.laneAt (in, 0.9f, 4.0f));
    desk.release (f.laneAt (in, 0.9f, 4.0f));
    EXPECT_NEAR (pts[1].t, 0.6f - 0.002f, 1e-5f);
    EXPECT_EQ (pts[1].value, 4.0f);
    EXPECT_EQ (pts[2].t, 0.6f);
}

TEST (SectionLanes, ViewWindowZoomsByButtonsWheelPinchAndFit)
{
    PageFixture f;
    Desk desk (*f.page);
    auto& page = *f.page;
    auto& fx = page.effectLane;
    auto& zw = page.zoomWindow;
    // Each zoom-in click makes the window 0.8 as wide, keeping it centred: 0.8³ = 0.512, starting
    // at (1 - 0.512) / 2 = 0.244.
    for (int i = 0; i < 3; ++i)
        desk.click (f.at (fx, f.centre (fx.zoomInButton)));
    EXPECT_NEAR (zw.width, 0.512f, 1e-5f);
    EXPECT_NEAR (zw.start, 0.244f, 1e-5f);
    // The waveform and the navigator hold pointers to this same window, so one change shows in
    // every view.
    EXPECT_EQ (page.waveform.zoomWindow, &zw);
    EXPECT_EQ (fx.navigator.zoomWindow, &zw);

    zw = { 0.05f, 0.9f };
    // Zooming out from a 0.9-wide window caps the width at the whole file and moves the start to
    // 0.
    desk.click (f.at (fx, f.centre (fx.zoomOutButton)));
    EXPECT_EQ (zw.width, 1.0f);
    EXPECT_EQ (zw.start, 0.0f);
    // Forty halvings would reach about 1e-12. The width stops at 0.001.
    for (int i = 0; i < 40; ++i)
        fx.zoomBy (0.5f);
    EXPECT_FLOAT_EQ (zw.width, 0.001f);
    desk.click (f.at (fx, f.centre (fx.fitButton)));
    EXPECT_EQ (zw.start, 0.0f);
    EXPECT_EQ (zw.width, 1.0f);

    // The wheel zooms only with Ctrl held, about the pointer, and stays inside the file.
    const P overLane = f.laneAt (page.inLane, 0.25f, 0.0f);
    // Without Ctrl the wheel leaves the window alone.
    desk.wheel (overLane, 0.5f);
    EXPECT_EQ (zw.width, 1.0f);
    // A Ctrl-wheel step of 0.5 narrows the width to 0.8. The time under the pointer stays at 0.25
    // within 0.002.
    desk.wheel (overLane, 0.5f, kCtrl);
    EXPECT_NEAR (zw.width, 0.8f, 1e-5f);
    EXPECT_NEAR (page.inLane.xToT (overLane.x - (float) page.inLane.getX()), 0.25f, 0.002f);
    // Zooming out near the end of a window that ends at 1 must keep it inside 0 to 1.
    zw = { 0.7f, 0.3f };
    desk.wheel (f.laneAt (page.inLane, 0.99f, 0.0f), -0.5f, kCtrl);
    EXPECT_GE (zw.start, 0.0f);
    EXPECT_LE (zw.start + zw.width, 1.0f + 1e-6f);

    // A pinch of 2 halves the width around the pointer, on the waveform as on a lane.
    zw = {};
    desk.pinch (f.waveAt (0.5f, 40.0f), 2.0f);
    EXPECT_NEAR (zw.width, 0.5f, 1e-5f);
    EXPECT_NEAR (zw.start, 0.25f, 1e-3f);
}

TEST (SectionLanes, ValueLabelsNeedRoomForTheRange)
{
    auto proc = makeProcessor (0);
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE (kind);
        // A lane built on its own, outside any page, for each of the three kinds.
        MasterAutomationView lane (*proc, (MasterAutomationView::Kind) kind, false);
        // Bright label pixels in the row of the lowest value.
        auto labelInk = [&] (int height)
        {
            // Renders the lane at the given height and counts bright pixels (every channel above
            // 80) in the columns 24 to 66 px from the right edge, within 2 px of the row of the
            // lowest value.
            lane.setSize (400, height);
            const auto img = render (lane);
            const int y = juce::roundToInt (lane.yOf (lane.vmin()));
            int n = 0;
            for (int x = 400 - 66; x < 400 - 24; ++x)
                for (int dy = -2; dy <= 2; ++dy)
                {
                    const auto c = img.getPixelAt (x, y + dy);
                    n += std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) > 80 ? 1 : 0;
                }
            return n;
        };
        // At 100 px the range labels have room and are drawn.
        EXPECT_GT (labelInk (100), 4);
        // At 16 + 16 + 24 = 56 px there is no room for them, and no label pixels may appear.
        EXPECT_EQ (labelInk (16 + 16 + 24), 0);
    }
}

//==============================================================================
TEST (SectionWaveform, BoundaryAndGlideDragsKeepTheirMarginsAndPrecision)
{
    PageFixture f (true);
    Desk desk (*f.page);
    auto& view = f.page->waveform;
    auto& sec = f.proc->section;
    const float h = (float) view.getHeight();
    auto dragFromTo = [&] (P a, P b)
    {
        desk.move (a);
        desk.press (a);
        desk.drag ((a + b) / 2.0f);
        desk.drag (b);
        desk.release (b);
    };
    // Probe order: glide handle, boundary knob, playhead, boundary line.
    float gy = 0.0f;
    // glideY reports whether glide handles exist at this height and gives their row.
    ASSERT_TRUE (view.glideY (sec.glides[0], gy));
    int kind = 0, index = -1;
    // Handles are probed in a fixed order. On the glide row at boundary 1's x, the glide handle
    // wins over the boundary.
    view.probeHandles ({ view.viewX (sec.cues[1]), gy }, kind, index);
    EXPECT_EQ (kind, SectionWaveformView::glide);
    EXPECT_EQ (index, 1);
    // 2 px right of boundary 0 at mid height hits the boundary line. Near the bottom-left corner
    // the playhead is hit. Near the top the boundary knob is hit.
    view.probeHandles ({ view.viewX (sec.cues[0]) + 2.0f, h / 2.0f }, kind, index);
    EXPECT_EQ (kind, SectionWaveformView::boundary);
    view.probeHandles ({ 3.0f, h - 4.0f }, kind, index);
    EXPECT_EQ (kind, SectionWaveformView::playhead);
    view.probeHandles ({ view.viewX (sec.cues[0]) + 5.0f, 4.0f }, kind, index);
    EXPECT_EQ (kind, SectionWaveformView::boundary);
    EXPECT_EQ (index, 0);

    // Dragged past the left edge, boundary 0 stops 0.02 from the file start.
    dragFromTo (f.waveAt (sec.cues[0], h / 2.0f), f.waveAt (0.0f, h / 2.0f) + P (-30.0f, 0.0f));
    EXPECT_EQ (sec.cues[0], 0.02f);
    // Dragged toward 0.9, it stops 0.02 before boundary 1 at 0.667: 0.647.
    dragFromTo (f.waveAt (sec.cues[0], h / 2.0f), f.waveAt (0.9f, h / 2.0f));
    EXPECT_FLOAT_EQ (sec.cues[0], 0.667f - 0.02f);
    // A free drop is stored rounded to three decimals, so it compares exactly with its own
    // rounding.
    dragFromTo (f.waveAt (sec.cues[0], h / 2.0f), f.waveAt (0.4123f, h / 2.0f));
    EXPECT_EQ (sec.cues[0], std::round (sec.cues[0] * 1000.0f) / 1000.0f) << "three decimals";
    // Boundary 1 stops 0.02 before the end of the file: 0.98.
    dragFromTo (f.waveAt (sec.cues[1], h / 2.0f), f.waveAt (1.0f, h / 2.0f));
    EXPECT_FLOAT_EQ (sec.cues[1], 0.98f);

    ASSERT_TRUE (view.glideY (sec.glides[0], gy));
    // Dragged to the top edge, the glide stops at its maximum of 1.
    dragFromTo (f.waveAt (sec.cues[0], gy), f.waveAt (sec.cues[0], 0.0f));
    EXPECT_EQ (sec.glides[0], 1.0f);
    // The handle now sits at y 34. Moving it down by 0.377 of the h - 62 track gives about 1 -
    // 0.377 = 0.623, stored as 0.62 to two decimals.
    dragFromTo (f.waveAt (sec.cues[0], 34.0f), f.waveAt (sec.cues[0], 34.0f + 0.377f * (h - 62.0f)));
    EXPECT_NEAR (sec.glides[0], 0.62f, 0.011f);
    EXPECT_EQ (sec.glides[0], std::round (sec.glides[0] * 100.0f) / 100.0f) << "two decimals";

    // A view under 62 px has no glide handles to hit, draw or divide by.
    view.setSize (view.getWidth(), 50);
    EXPECT_FALSE (view.glideY (0.5f, gy));
    for (float y : { 0.0f, 10.0f, 22.0f, 34.0f, 49.0f })
    {
        view.probeHandles ({ view.viewX (sec.cues[0]), y }, kind, index);
        EXPECT_NE (kind, SectionWaveformView::glide);
    }
    render (view);
}

TEST (SectionWaveform, NavigatorJumpsAndZoomsByDrag)
{
    PageFixture f (true);
    Desk desk (*f.page);
    auto& nav = f.page->effectLane.navigator;
    auto& zw = f.page->zoomWindow;
    // The navigator sits inside the effect lane, so both offsets are added to reach page
    // coordinates.
    const auto navPos = nav.getPosition() + f.page->effectLane.getPosition();
    const float w = (float) nav.getWidth();
    // The navigator spans the whole file linearly: t times its width.
    auto navAt = [&] (float t, float y) { return P (t * w, y) + navPos.toFloat(); };

    zw = { 0.0f, 0.25f };
    // A click centres the window on the clicked time and keeps its width: 0.75 - 0.125 = 0.625.
    desk.click (navAt (0.75f, 9.0f));
    EXPECT_NEAR (zw.start, 0.625f, 1e-3f);
    EXPECT_NEAR (zw.width, 0.25f, 1e-6f);

    // Dragging the window down by 40 px about doubles its width around the same anchor.
    desk.move (navAt (0.75f, 9.0f));
    desk.press (navAt (0.75f, 9.0f));
    desk.drag (navAt (0.75f, 29.0f));
    desk.drag (navAt (0.75f, 49.0f));
    desk.release (navAt (0.75f, 49.0f));
    // The width grows by exp(0.0173 per pixel). Over 40 px that is about 2.0, so 0.25 becomes
    // about 0.5, and the end is kept at or before 1.
    EXPECT_NEAR (zw.width, 0.25f * std::exp (0.0173f * 40.0f), 0.01f);
    EXPECT_LE (zw.start + zw.width, 1.0f + 1e-6f);

    // Dragging the right edge to the end of the file, the left one to its start.
    zw = { 0.2f, 0.3f };
    const P edge = navAt (zw.start + zw.width, 9.0f);
    desk.move (edge);
    desk.press (edge);
    desk.drag (navAt (1.0f, 9.0f) + P (20.0f, 0.0f));
    desk.release (navAt (1.0f, 9.0f) + P (20.0f, 0.0f));
    // The right edge stops at 1 and the left edge stays at 0.2.
    EXPECT_NEAR (zw.start + zw.width, 1.0f, 1e-5f);
    EXPECT_NEAR (zw.start, 0.2f, 1e-6f);
    const P left = navAt (zw.start, 9.0f);
    desk.move (left);
    desk.press (left);
    desk.drag (navAt (0.0f, 9.0f) + P (-20.0f, 0.0f));
    desk.release (navAt (0.0f, 9.0f) + P (-20.0f, 0.0f));
    // Then the left edge dragged past the start stops at 0, and the window spans the whole file.
    EXPECT_EQ (zw.start, 0.0f);
    EXPECT_NEAR (zw.width, 1.0f, 1e-5f);
}

TEST (SectionWaveform, PlaceholderWithoutAFileAndEachProcessorShowsItsOwnSong)
{
    PageFixture withSong (true);
    // A second processor with no file, so its view must show the placeholder.
    auto other = makeProcessor (0);
    SectionWaveformView empty (*other);
    empty.setSize (600, 200);
    for (int identity : { 0, 5 })
    {
        other->themeIndex = identity;
        const auto img = render (empty);
        juce::Colour top, bottom, grid, centre, text;
        // Fills in the placeholder colours for the identity. At y 20 of 200 the background must
        // match the top-to-bottom gradient at 20 / 200.
        emptyWaveStyle (identity, top, bottom, grid, centre, text);
        EXPECT_TRUE (colourNear (pixel (img, 30, 20), top.interpolatedWith (bottom, 20.0f / 200.0f), 6));
        EXPECT_GT (countInk (img, { 200, 90, 200, 8 }, pixel (img, 30, 95), 40), 20) << "the placeholder text";
    }
    int kind = 0, index = -1;
    empty.probeHandles ({ 300.0f, 100.0f }, kind, index);
    // An empty view has no handle to hit anywhere.
    EXPECT_EQ (kind, 0);

    // The loaded song draws in its own view only.
    withSong.page->waveform.setSize (600, 200);
    const auto song = render (withSong.page->waveform);
    // At the same pixel, the view of the processor with the song must differ from the placeholder,
    // so the song does not leak into other views.
    EXPECT_FALSE (colourNear (pixel (song, 30, 20), pixel (render (empty), 30, 20), 6));
}

TEST (SectionPage, LayoutAt1200By600AndOnAShortPage)
{
    PageFixture f;
    auto& p = *f.page;
    using R = juce::Rectangle<int>;
    // Count buttons are 26 px wide with 4 px gaps. Index 6 starts at 308 + 6 × 30 = 488.
    EXPECT_EQ (p.countButtons[0].getBounds(), R (308, 10, 26, 26));
    EXPECT_EQ (p.countButtons[6].getBounds(), R (488, 10, 26, 26));
    EXPECT_EQ (p.resetButton.getBounds(), R (1152, 10, 32, 26));
    EXPECT_EQ (p.enableButton.getBounds(), R (1088, 10, 56, 26));
    EXPECT_EQ (p.autoButton.getBounds(), R (1016, 10, 64, 26));
    EXPECT_EQ (p.followButton.getBounds(), R (900, 10, 108, 26));
    EXPECT_EQ (p.detectButton.getBounds(), R (814, 10, 78, 26));
    EXPECT_EQ (p.infoButton.getBounds(), R (788, 14, 18, 18));
    EXPECT_EQ (p.rewindButton.getBounds(), R (601, 12, 22, 22));
    EXPECT_EQ (p.loopButton.getBounds(), R (679, 12, 22, 22));
    EXPECT_EQ (p.letterHandles[1].getBounds(), R (234, 48, 20, 22));
    EXPECT_EQ (p.letterBoxes[6].getBounds(), R (1046, 46, 124, 26));
    // The waveform starts at y 86. The split bar follows it, then the three 72 px lanes 6 px
    // apart, ending at 584.
    EXPECT_EQ (p.waveform.getBounds(), R (16, 86, 1168, 258));
    EXPECT_EQ (p.splitBar.getBounds(), R (16, 344, 1168, 12));
    EXPECT_EQ (p.effectLane.getBounds(), R (16, 356, 1168, 72));
    EXPECT_EQ (p.inLane.getBounds(), R (16, 434, 1168, 72));
    EXPECT_EQ (p.outLane.getBounds(), R (16, 512, 1168, 72));
    // The navigator and tool bounds are in the lane's own coordinates.
    EXPECT_EQ (p.effectLane.navigator.getBounds(), R (1168 - 208, 2, 132, 18));
    EXPECT_EQ (p.effectLane.toolButtons[0].getBounds(), R ((1168 - 132) / 2, 2, 20, 18));
    // The letter row has no room for the hint text, so the handle's tooltip carries it.
    EXPECT_TRUE (p.letterHandles[0].getTooltip().startsWith ("drag a letter onto a section")) << "the hint has no room in the row";

    // On a 300 px page the lanes drop to their 56 px minimum and the waveform gets 70 px.
    p.setSize (1200, 300);
    EXPECT_EQ (p.effectLane.getHeight(), 56);
    EXPECT_EQ (p.waveform.getHeight(), 70);
}

TEST (SectionPage, DamagedRecordNeverReadsPastTheArrays)
{
    PageFixture f (true);
    Desk desk (*f.page);
    auto& sec = f.proc->section;
    // Counts far too large, negative, and zero.
    for (int count : { 1000, -5, 0 })
    {
        sec.count = count;
        for (int k = 0; k < 7; ++k)
            sec.assign[k] = k % 2 ? 99 : -7, sec.letters[k] = k % 2 ? 4000 : -30, f.proc->sectionClass[k] = k % 2 ? 9 : -3;
        f.proc->sectionAnalysed = true;
        // One effect point and an empty input lane, fewer than the two points a lane needs.
        sec.autoFx.resize (1);
        sec.autoIn.clear();
        // Layout, painting, hovering and lane clicks all run on the damaged record. The test
        // passes only if none of them reads past an array.
        f.page->resized();
        render (*f.page);
        desk.move (f.waveAt (0.5f, 40.0f));
        desk.click (f.laneAt (f.page->effectLane, 0.5f, 10.0f));
        desk.click (f.laneAt (f.page->inLane, 0.5f, 10.0f));
        EXPECT_EQ (sec.autoFx.size(), 1u) << "a lane with fewer than two points takes no inserts";
        EXPECT_TRUE (sec.autoIn.empty());
        f.page->syncButtons();
        // Letter 4000 shows as id 17, the same id that stores letter 16.
        EXPECT_EQ (f.page->letterBoxes[1].getSelectedId(), 17);
    }
}

//==============================================================================
// A user of the full chain on its "Section" tab: a song of three sections is loaded, Detect finds
// them, a boundary is dragged, a section gets another letter and the output lane is lowered over
// the last section. The processor then plays the record the page published: the last section
// 6 dB lower, its new letter's preset in the parameters, and the saved state holds all of it.
TEST (SectionPage, SectionTabEditsAreWhatTheProcessorPlaysAndSaves)
{
    vyrTestFiles::ScratchDir scratch;
    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    auto proc = makeProcessor (0);
    // Prepares the processor for 44.1 kHz blocks of 512, so processBlock can run below.
    vyrTest::prepare (*proc, 44100.0, 512);
    proc->loadAudioFile (writeThreeSections (scratch));
    ASSERT_TRUE (proc->fileLoaded) << proc->loadError;
    AppShell shell (*proc);
    shell.setSize (1200, 800);
    Desk desk (shell);
    // The second tab opens the section page inside the shell.
    desk.click (shell.tabButtons[1].getBounds().getCentre().toFloat());
    auto& page = shell.sectionPage;
    ASSERT_TRUE (page.isVisible());
    // The page fills the shell with an 8 px inset, 510 px tall.
    ASSERT_EQ (page.getBounds(), juce::Rectangle<int> (8, 8, 1184, 510));
    auto& sec = proc->section;
    // Page points in the shell's (the desktop window's) coordinates.
    auto inPage = [&page] (const juce::Component& c, P local) { return local + c.getPosition().toFloat() + page.getPosition().toFloat(); };
    auto gesture = [&desk] (P a, P b)
    {
        desk.move (a);
        desk.press (a);
        desk.drag ((a + b) / 2.0f);
        desk.drag (b);
        desk.release (b);
    };

    // Asks for three sections before detecting.
    sec.count = 3;
    desk.click (inPage (page, page.detectButton.getBounds().getCentre().toFloat()));
    ASSERT_TRUE (proc->sectionAnalysed);
    ASSERT_EQ (sec.count, 3);
    // The loud-to-medium change at 2 s of 3 puts the second boundary near 2/3.
    EXPECT_NEAR (sec.cues[1], 2.0f / 3.0f, 0.03f);
    auto& wave = page.waveform;
    const float midY = (float) wave.getHeight() / 2.0f;
    gesture (inPage (wave, { wave.viewX (sec.cues[1]), midY }), inPage (wave, { wave.viewX (0.7f), midY }));
    EXPECT_NEAR (sec.cues[1], 0.7f, 0.002f);
    // Letter G stands for a preset the last section does not play yet.
    const int newLetter = 6;
    // Picks a preset that differs from the one the last section plays now: 10 if it plays 8,
    // otherwise 8.
    const int newPreset = sec.letters[sec.assign[2]] == 8 ? 10 : 8;
    page.letterBoxes[newLetter].setSelectedId (newPreset + 1, juce::sendNotificationSync);
    ASSERT_EQ (sec.letters[newLetter], newPreset);
    // Grabs the handle at (10, 11), inside its 20 x 22 box, and drops it at t 0.9. That is after
    // the boundary at 0.7, so in the last section.
    gesture (inPage (page.letterHandles[newLetter], { 10.0f, 11.0f }), inPage (wave, { wave.viewX (0.9f), midY + 30.0f }));
    EXPECT_EQ (sec.assign[2], newLetter);
    // The follow button turns on all three switches at once.
    desk.click (inPage (page, page.followButton.getBounds().getCentre().toFloat()));
    ASSERT_TRUE (sec.enabled && sec.liveFollow && sec.autoRide);

    // Playing the last section: the audio thread reports it, the message thread applies its preset.
    auto play = [&proc] (double position)
    {
        // Seeks to the given fraction of the file. 40 blocks then run, and pending requests are
        // served after each one.
        proc->transport.setPosition (position * proc->transport.getLengthInSeconds());
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        double rms = 0.0;
        for (int i = 0; i < 40; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 512; ++n)
                    block.setSample (ch, n, 0.05f * (float) std::sin (0.0628 * (i * 512 + n)));
            proc->processBlock (block, midi);
            vyrTest::serveRequests (*proc);
            // Only the last 10 blocks are measured, after 30 blocks of settling. The level is the
            // mean channel-0 RMS over them.
            if (i >= 30)
                rms += block.getRMSLevel (0, 0, 512);
        }
        return (float) (rms / 10.0);
    };
    // Playing at 0.9, inside the last section, makes the processor apply the new letter's preset.
    // The three checks below compare against that preset.
    const float before = play (0.9);
    const auto& preset = vyrFactory::get (sec.letters[newLetter]);
    EXPECT_EQ (proc->apvts.getRawParameterValue ("limiter_ceiling")->load(), preset.limiter_ceiling);
    EXPECT_EQ (proc->apvts.getRawParameterValue ("compressor_threshold")->load(), preset.compressor_threshold);
    EXPECT_EQ (proc->apvts.getRawParameterValue ("limiter_enabled")->load() > 0.5f, preset.limiter_enabled);

    // The Step tool on the effect lane, then the output lane's last plane down to -6 dB.
    auto& fx = page.effectLane;
    // Chooses the Step tool so the drag on the output lane moves a plane rather than a point.
    desk.click (inPage (fx, fx.toolButtons[MasterAutomationView::toolStep].getBounds().getCentre().toFloat()));
    auto& out = page.outLane;
    // The middle of the last section's plane: (0.7 + 1) / 2 = 0.85.
    const float plane = 0.5f * (sec.cues[1] + 1.0f);
    gesture (inPage (out, { out.xOf (plane), out.yOf (0.0f) }), inPage (out, { out.xOf (plane), out.yOf (-6.0f) }));
    // The drop lands exactly on -6 at 0.9. The middle of the song stays at 0.
    EXPECT_EQ (vyrSection::sampleAutomation (sec.autoOut, 0.9f), -6.0f);
    EXPECT_EQ (vyrSection::sampleAutomation (sec.autoOut, 0.5f), 0.0f);
    const float after = play (0.9);
    // The output lane's -6 dB must show in the played level as a -6 dB ratio, within 0.5 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (after / before), -6.0f, 0.5f);

    juce::MemoryBlock state;
    // Saves the state and loads it into a fresh processor. Every field of the section record must
    // come back within the stated tolerances.
    proc->getStateInformation (state);
    auto restored = makeProcessor (0);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    const auto& r = restored->section;
    EXPECT_EQ (r.count, sec.count);
    EXPECT_TRUE (r.enabled && r.liveFollow && r.autoRide);
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_NEAR (r.cues[k], sec.cues[k], 1e-4f);
        EXPECT_NEAR (r.glides[k], sec.glides[k], 1e-3f);
    }
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (r.assign[k], sec.assign[k]);
        EXPECT_EQ (r.letters[k], sec.letters[k]);
    }
    // The three lanes are compared point by point, including the step and handle flags.
    for (auto [a, b] : { std::pair { &r.autoFx, &sec.autoFx }, std::pair { &r.autoIn, &sec.autoIn }, std::pair { &r.autoOut, &sec.autoOut } })
    {
        ASSERT_EQ (a->size(), b->size());
        for (size_t i = 0; i < a->size(); ++i)
        {
            const auto& x = (*a)[i];
            const auto& y = (*b)[i];
            EXPECT_NEAR (x.t, y.t, 1e-4f);
            EXPECT_NEAR (x.value, y.value, 1e-3f);
            EXPECT_EQ (x.step, y.step);
            EXPECT_EQ (x.hasOut, y.hasOut);
            EXPECT_EQ (x.hasIn, y.hasIn);
        }
    }
}

TEST (SectionPage, RendersWithASongSectionsAndEditedLanes)
{
    for (int identity : { 0, 3 })
    {
        // Twelve seconds of beats over noise in four sections: quiet intro, verse, loud chorus, outro.
        vyrTestFiles::ScratchDir dir;
        // A fixed seed makes the noise, and so the saved image, the same on every run.
        juce::Random rng (11);
        // 96000 frames at 8 kHz last 12 s. The index divided by 24000 picks one of four 3 s
        // levels. A beat every 4000 frames (0.5 s) decays over about 900 frames under a slow
        // swell, and the right channel runs at 0.97 of the left.
        vyrTestFiles::writeWav (dir["song.wav"], 8000.0, 2, 96000, [&rng] (int ch, int i)
                                {
                                    const float level[4] = { 0.12f, 0.35f, 0.8f, 0.3f };
                                    const float beat = std::exp (-(float) (i % 4000) / 900.0f);
                                    const float swell = 0.75f + 0.25f * std::sin ((float) i / 5200.0f);
                                    return (ch == 0 ? 1.0f : 0.97f) * level[i / 24000] * swell * (0.35f + 0.65f * beat) * (rng.nextFloat() * 2.0f - 1.0f);
                                });
        auto proc = makeProcessor (0, true);
        proc->loadAudioFile (dir["song.wav"]);
        proc->themeIndex = identity;
        juce::SharedResourcePointer<VyrLookAndFeel> lnf;
        SectionMasteringPanel page (*proc);
        // The look-and-feel is removed at the end of the loop, before the page is destroyed.
        page.setLookAndFeel (&lnf.get()); // as inside the editor
        page.setSize (1200, 640);
        // Asks for four sections, one per level, before Detect runs.
        proc->section.count = 4;
        page.detect();
        auto& sec = proc->section;
        sec.assign[3] = 1;
        // Inserted before the last point, so the lane keeps its end at t 1.
        sec.autoOut.insert (sec.autoOut.end() - 1, VyrAutoPt { 0.86f, -9.0f });
        sec.autoIn.insert (sec.autoIn.begin() + 1, VyrAutoPt { 0.12f, 6.0f });
        page.effectLane.toggleSegment (0);
        // Shows t 0.04 to 0.96, so the saved image also shows the zoomed views.
        page.zoomWindow = { 0.04f, 0.92f };
        savePng (render (page), "section-page-identity-" + juce::String (identity));
        page.setLookAndFeel (nullptr);
    }
}

TEST (SectionPage, SurvivesEveryProductSizeAndMeterData)
{
    // Builds the page for each product size and meter feed the helper supplies, in 1200 x 600
    // bounds.
    checkSurvives ([] (VyrAudioProcessor& p) { return std::make_unique<SectionMasteringPanel> (p); }, { 0, 0, 1200, 600 });
}
