// The full chain's editor as its Standalone app shows it, driven by real mouse and key events
// through the window's peer: what a boundary drag does to the section analysis, the lanes and the
// glides, a lane curve after a point drag, the output's full-screen view and Escape, the plug-in
// frame at the window's size and in full screen, the audio source's status, the loudness of a new
// song, and texts that must be readable.
#include "FileTestUtil.h"
#include "GuiTestUtil.h"
#include "TestSignals.h"
#include "Assistant/Measurements.h"
#include "Live/SectionGeometry.h"
#include "Model/FactoryPresets.h"
#include "Ui/Controls/OutputAnalyzerView.h"
#include "Ui/Shell/AudioSourcePanel.h"
#include "Ui/Shell/PluginEditor.h"
#include "Ui/Shell/TransportStrip.h"
#include "Ui/Shell/DesktopTopGrid.h"
#include "Ui/Studio/MasteredWaveformPanel.h"

using namespace vyrGui;

namespace
{
using P = juce::Point<float>;

// A song of three distinct sections: quiet, loud, medium, one second each.
juce::File writeThreeSections (const vyrTestFiles::ScratchDir& dir, const char* name = "three.wav", float loud = 0.6f)
{
    auto file = dir[name];
    const double rate = 8000.0;
    vyrTestFiles::writeWav (file, rate, 2, 24000, [rate, loud] (int, int i)
                            {
                                const float amp = i < 8000 ? 0.04f : (i < 16000 ? loud : 0.15f);
                                return amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate);
                            });
    return file;
}

// The full chain's editor as the Standalone app builds it, on the desktop.
struct AppEditor
{
    AppEditor()
        : proc (makeProcessor (0, true)),
          editor (dynamic_cast<VyrAudioProcessorEditor*> (proc->createEditorIfNeeded()))
    {
    }
    ~AppEditor()
    {
        if (editor != nullptr)
            proc->editorBeingDeleted (editor.get());
        editor.reset();
    }

    AppShell& shell() const { return editor->shell; }
    // A point of a component given in its own coordinates, in the editor's.
    P at (juce::Component& c, P local) const { return editor->getLocalPoint (&c, local); }
    P centreOf (juce::Component& c) const { return at (c, c.getLocalBounds().getCentre().toFloat()); }

    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    vyrTestFiles::ScratchDir scratch;
    std::unique_ptr<VyrAudioProcessor> proc;
    std::unique_ptr<VyrAudioProcessorEditor> editor;
};

void drag (Desk& desk, P a, P b)
{
    desk.move (a);
    desk.press (a);
    desk.drag ((a + b) / 2.0f);
    desk.drag (b);
    desk.release (b);
}
// The app's window around an editor, put on the desktop the way the test desk puts its components
// there: no native title bar, no title bar at all, the editor as its content.
struct AppWindow : juce::DocumentWindow
{
    explicit AppWindow (juce::Component& content) : juce::DocumentWindow ("Tolvaren", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&content, true);
    }
    int getDesktopWindowStyleFlags() const override { return juce::ComponentPeer::windowIsTemporary; }
};
} // namespace

//==============================================================================
// Detection measured three sections; moving a boundary makes those figures stale: the stats row
// goes, the lanes' transitions move with the boundary, and no two glides overlap.
TEST (FullChainApp, BoundaryDragTakesDownTheSectionFiguresAndTheLanesFollow)
{
    AppEditor app;
    auto& p = *app.proc;
    p.loadAudioFile (writeThreeSections (app.scratch));
    ASSERT_TRUE (p.fileLoaded) << p.loadError;
    Desk desk (*app.editor);
    auto& shell = app.shell();
    desk.click (app.centreOf (shell.plugInButton));
    desk.click (app.centreOf (shell.tabButtons[1]));
    auto& page = shell.sectionPage;
    ASSERT_TRUE (page.isShowing());
    auto& sec = p.section;
    sec.count = 3;
    desk.click (app.centreOf (page.detectButton));
    ASSERT_TRUE (p.sectionAnalysed);
    ASSERT_EQ (sec.count, 3);
    auto& wave = page.waveform;
    EXPECT_EQ (wave.getY(), 98) << "room for the stats row";

    // Each lane's value at the boundary, halfway through its transition there.
    const float from = sec.cues[1];
    float atBoundary[3];
    const std::vector<VyrAutoPt>* lanes[3] = { &sec.autoFx, &sec.autoIn, &sec.autoOut };
    for (int k = 0; k < 3; ++k)
        atBoundary[k] = vyrSection::sampleAutomation (*lanes[k], from);
    const float loudValue = vyrSection::sampleAutomation (sec.autoIn, 0.5f);
    int differing = 0;
    for (auto* lane : lanes)
        differing += std::abs (vyrSection::sampleAutomation (*lane, 0.5f) - vyrSection::sampleAutomation (*lane, 0.85f)) > 0.5f ? 1 : 0;
    ASSERT_GT (differing, 0) << "detection gives the loud and the medium section lanes of their own";

    // The boundary line near the top of the view, clear of the glide handle and the knob.
    const float lineY = 4.0f;
    drag (desk, app.at (wave, { wave.viewX (from), lineY }), app.at (wave, { wave.viewX (from + 0.1f), lineY }));
    const float to = sec.cues[1];
    ASSERT_NEAR (to, from + 0.1f, 0.003f);
    EXPECT_FALSE (p.sectionAnalysed);
    EXPECT_EQ (wave.getY(), 86) << "the stats row is gone";
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (vyrSection::sampleAutomation (*lanes[k], to), atBoundary[k], 0.05f) << k;
    // The loud section's plane now reaches the new boundary.
    EXPECT_NEAR (vyrSection::sampleAutomation (sec.autoIn, from + 0.04f), loudValue, 1e-3f);

    // Both glides fully open, the boundaries 0.1 apart: each glide keeps to its half of the
    // section between them, as drawn and as played.
    for (auto& g : sec.glides)
        g = 1.0f;
    drag (desk, app.at (wave, { wave.viewX (sec.cues[0]), lineY }), app.at (wave, { wave.viewX (sec.cues[1] - 0.1f), lineY }));
    const float gap = sec.cues[1] - sec.cues[0];
    ASSERT_NEAR (gap, 0.1f, 0.003f);
    const float h0 = vyrSection::glideHalfWidth (sec.cues, sec.glides, sec.count, 0);
    const float h1 = vyrSection::glideHalfWidth (sec.cues, sec.glides, sec.count, 1);
    EXPECT_LE (h0 + h1, gap + 1e-6f);
    EXPECT_NEAR (h1, 0.5f * gap, 1e-4f);
    EXPECT_NEAR (vyrSection::glideHalfWidth (sec.cues, sec.glides, sec.count, 2), 0.0f, 0.0f) << "no third boundary";
}

// A point dragged close to its neighbour whose handle reached further: the curve still runs
// forward in time, and what is drawn is what is played.
TEST (FullChainApp, LaneCurveStaysAFunctionOfTimeAfterAPointDrag)
{
    AppEditor app;
    auto& p = *app.proc;
    p.loadAudioFile (writeThreeSections (app.scratch));
    ASSERT_TRUE (p.fileLoaded) << p.loadError;
    Desk desk (*app.editor);
    auto& shell = app.shell();
    desk.click (app.centreOf (shell.plugInButton));
    desk.click (app.centreOf (shell.tabButtons[1]));
    auto& lane = shell.sectionPage.inLane;
    ASSERT_TRUE (lane.isShowing());
    ASSERT_EQ (lane.activeTool(), MasterAutomationView::toolPointer);

    VyrAutoPt a { 0.0f, 0.0f }, b { 0.3f, 6.0f }, c { 0.6f, -6.0f }, d { 1.0f, 0.0f };
    b.hasOut = true, b.outT = 0.25f, b.outV = 0.0f;
    c.hasIn = true, c.inT = -0.2f, c.inV = 0.0f;
    p.section.autoIn = { a, b, c, d };
    lane.repaint();
    drag (desk, app.at (lane, { lane.xOf (0.6f), lane.yOf (-6.0f) }), app.at (lane, { lane.xOf (0.36f), lane.yOf (-6.0f) }));
    const auto& pts = p.section.autoIn;
    ASSERT_EQ (pts.size(), 4u);
    ASSERT_NEAR (pts[2].t, 0.36f, 0.01f);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        P p0, c1, c2, p3;
        ASSERT_TRUE (lane.segCtrl (i, p0, c1, c2, p3));
        EXPECT_TRUE (p0.x <= c1.x && c1.x <= p3.x && p0.x <= c2.x && c2.x <= p3.x) << c1.toString() << " " << c2.toString();
        // The drawn segment, flattened: time never runs back and each point lies on the played curve.
        juce::Path path;
        path.startNewSubPath (p0);
        path.cubicTo (c1, c2, p3);
        juce::PathFlatteningIterator it (path, {}, 0.05f);
        float lastX = p0.x;
        while (it.next())
        {
            EXPECT_GE (it.x2, lastX - 0.01f);
            lastX = it.x2;
            const float played = lane.yOf (vyrSection::sampleAutomation (pts, lane.xToT (it.x2)));
            EXPECT_NEAR (it.y2, played, 1.0f) << "at x " << it.x2;
        }
    }
}

//==============================================================================
// The output page's full-screen view: Escape leaves it as its Exit button does, and only then
// does Escape reach the window's full screen.
TEST (FullChainApp, EscapeLeavesTheOutputFullScreenView)
{
    AppEditor app;
    Desk desk (*app.editor);
    auto& shell = app.shell();
    desk.click (app.centreOf (shell.plugInButton));
    desk.click (app.centreOf (shell.tabButtons[3]));
    auto& output = shell.finalOutput;
    ASSERT_TRUE (output.isShowing());
    desk.click (app.centreOf (output.fullscreenButton));
    ASSERT_TRUE (output.isFullscreenOpen());
    EXPECT_TRUE (output.overlay->isShowing());

    app.editor->grabKeyboardFocus();
    EXPECT_TRUE (desk.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (output.isFullscreenOpen());
    EXPECT_TRUE (output.fullscreenButton.isShowing());
    // Nothing left to leave: the key goes on (the editor is not in a full-screen window).
    EXPECT_FALSE (desk.key (juce::KeyPress (juce::KeyPress::escapeKey)));

    // With a modifier Escape is not the view's.
    desk.click (app.centreOf (output.fullscreenButton));
    app.editor->grabKeyboardFocus();
    desk.key (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (output.isFullscreenOpen());
    desk.click (app.at (*output.overlay, output.overlay->exitButton.getBounds().getCentre().toFloat()));
    EXPECT_FALSE (output.isFullscreenOpen());
}

//==============================================================================
// The plug-in frame of the Standalone has a fixed design: dragging the window's corner scales it
// with the window, and full screen scales it to the screen with bars on one axis only.
TEST (FullChainApp, PlugInFrameFillsTheWindowAtEverySize)
{
    AppEditor app;
    auto& e = *app.editor;
    auto& shell = app.shell();
    AppWindow window (e);
    window.setResizable (true, false);
    Desk desk (window, { 0, 0 });
    auto inWindow = [&] (juce::Component& c) { return window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(); };
    // The shell's area in the editor once scaled.
    auto shellArea = [&] { return e.getLocalArea (&shell, shell.getLocalBounds()); };

    desk.click (inWindow (shell.plugInButton));
    ASSERT_EQ (shell.layoutMode, (int) AppShell::plugIn);
    ASSERT_EQ (e.getBounds().getWidth(), 1200);
    ASSERT_EQ (e.getHeight(), 840);
    EXPECT_EQ (shellArea(), e.getLocalBounds());

    // The editor's own corner, dragged 240 px right and down: the frame keeps its shape and fills it.
    juce::Component* corner = nullptr;
    for (auto* child : e.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;
    ASSERT_NE (corner, nullptr);
    const auto grip = inWindow (*corner);
    drag (desk, grip, grip + P (240.0f, 240.0f));
    EXPECT_GT (e.getWidth(), 1300);
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1200.0 / 840.0, 0.01);
    EXPECT_LE (e.getWidth(), 1800);
    auto filled = shellArea();
    EXPECT_LE (std::abs (filled.getWidth() - e.getWidth()), 2) << filled.toString() << " in " << e.getLocalBounds().toString();
    EXPECT_LE (std::abs (filled.getHeight() - e.getHeight()), 2) << filled.toString() << " in " << e.getLocalBounds().toString();
    // A click lands where the scaled frame shows the control.
    desk.click (inWindow (shell.tabButtons[2]));
    EXPECT_TRUE (shell.masteringStudio.isShowing());

    // F11: the window takes the screen, the frame is scaled into it and centred.
    e.grabKeyboardFocus();
    EXPECT_TRUE (desk.key (juce::KeyPress (juce::KeyPress::F11Key)));
    pump (50);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    EXPECT_EQ (window.getBounds(), screen);
    filled = shellArea();
    const bool fillsWidth = std::abs (filled.getWidth() - e.getWidth()) <= 2, fillsHeight = std::abs (filled.getHeight() - e.getHeight()) <= 2;
    EXPECT_TRUE (fillsWidth || fillsHeight) << filled.toString() << " in " << e.getLocalBounds().toString();
    EXPECT_LE (std::abs (filled.getCentreX() - e.getWidth() / 2), 1);
    EXPECT_LE (std::abs (filled.getCentreY() - e.getHeight() / 2), 1);
    // The focus taken again just before the key: the window's move to full screen and the tests
    // beside this one on the same server may take the server's focus meanwhile.
    e.grabKeyboardFocus();
    EXPECT_TRUE (desk.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    pump (50);
    EXPECT_FALSE (window.isFullScreen());
    EXPECT_NE (window.getBounds(), screen);

    // The desktop layout fills the editor as it is.
    desk.click (inWindow (shell.desktopButton));
    EXPECT_EQ (shellArea(), e.getLocalBounds());
    window.clearContentComponent();
}

//==============================================================================
// In the app's window, with the keyboard focus where the user's clicks leave it: Esc closes the
// output's full-screen view first, with and without the window in full screen (F11), and only the
// next Esc leaves the window's full screen.
TEST (FullChainApp, EscapeClosesTheOutputViewBeforeTheWindowsFullScreen)
{
    AppEditor app;
    auto& shell = app.shell();
    AppWindow window (*app.editor);
    Desk desk (window, { 0, 0 });
    auto click = [&] (juce::Component& c) { desk.click (window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat()); };
    // A key with the focus on the button the user last clicked, where the click leaves it (taken
    // again just before the key: the tests beside this one may take the server's focus meanwhile).
    auto keyAt = [&] (juce::Component& focused, const juce::KeyPress& k)
    {
        focused.grabKeyboardFocus();
        EXPECT_TRUE (focused.hasKeyboardFocus (false));
        return desk.key (k);
    };
    const juce::KeyPress esc (juce::KeyPress::escapeKey), f11 (juce::KeyPress::F11Key);
    // Full screen as the user sees it: the window covers the screen (the window's own flag may be
    // dropped on the way by the server's answer).
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    const auto fullScreen = [&] { return window.getBounds() == screen; };
    click (shell.plugInButton);
    click (shell.tabButtons[3]);
    auto& output = shell.finalOutput;
    ASSERT_TRUE (output.isShowing());
    for (const bool f11First : { false, true })
    {
        SCOPED_TRACE (f11First ? "F11 first" : "no F11");
        if (f11First)
        {
            EXPECT_TRUE (keyAt (shell.tabButtons[3], f11));
            pump (50);
            ASSERT_TRUE (fullScreen());
        }
        click (output.fullscreenButton);
        ASSERT_TRUE (output.isFullscreenOpen());

        EXPECT_TRUE (keyAt (output.fullscreenButton, esc));
        pump (50);
        EXPECT_FALSE (output.isFullscreenOpen());
        EXPECT_EQ (fullScreen(), f11First);

        // Only now does Esc reach the window's full screen, and without it the key goes on.
        EXPECT_EQ (keyAt (output.fullscreenButton, esc), f11First);
        pump (50);
        EXPECT_FALSE (fullScreen());
        EXPECT_FALSE (output.isFullscreenOpen());
    }
    window.clearContentComponent();
}

//==============================================================================
// A file loaded anywhere makes the engine ready: the audio source's chip says so at its next tick.
TEST (FullChainApp, AudioSourceChipFollowsAFileLoadedElsewhere)
{
    struct CountingPanel : AudioSourcePanel
    {
        using AudioSourcePanel::AudioSourcePanel;
        void paint (juce::Graphics& g) override
        {
            painted = painted.getUnion (g.getClipBounds());
            AudioSourcePanel::paint (g);
        }
        juce::Rectangle<int> painted;
    };
    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    vyrTestFiles::ScratchDir dir;
    auto proc = makeProcessor (0, true);
    CountingPanel panel (*proc);
    panel.setSize (600, 300);
    auto& timer = timerOf (panel);
    timer.stopTimer();
    Desk desk (panel);
    tick (timer);
    pump (50);
    const auto chip = panel.statusChipArea().getSmallestIntegerContainer();
    const auto before = render (panel);

    panel.painted = {};
    proc->loadAudioFile (writeThreeSections (dir));
    ASSERT_TRUE (proc->fileLoaded);
    tick (timer);
    pump (50);
    EXPECT_TRUE (panel.painted.contains (chip)) << panel.painted.toString();
    const auto after = render (panel);
    int changed = 0;
    for (int y = chip.getY(); y < chip.getBottom(); ++y)
        for (int x = chip.getX(); x < chip.getRight(); ++x)
            changed += colourDistance (before.getPixelAt (x, y), after.getPixelAt (x, y)) > 24 ? 1 : 0;
    EXPECT_GT (changed, 100) << "the chip reads Engine Ready";
}

// A new song's loudness is its own: the output's integrated reading starts afresh with each load.
TEST (FullChainApp, OutputLoudnessStartsAfreshWithEachSong)
{
    vyrTestFiles::ScratchDir dir;
    auto proc = makeProcessor (0);
    vyrTest::prepare (*proc, 8000.0, 512);
    proc->loadAudioFile (writeThreeSections (dir, "a.wav", 0.9f));
    ASSERT_TRUE (proc->fileLoaded);
    // The first song as a host plays it through the chain.
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 512; ++n)
                block.setSample (ch, n, 0.5f * (float) std::sin (0.17 * (i * 512 + n)));
        proc->processBlock (block, midi);
    }
    ASSERT_GT (proc->meters.lufsIntegrated.load(), -70.0f);

    proc->loadAudioFile (writeThreeSections (dir, "b.wav", 0.2f));
    ASSERT_TRUE (proc->fileLoaded);
    EXPECT_LE (proc->meters.lufsIntegrated.load(), -99.0f) << "the first song's reading is gone";
    // Until the new song plays, the assistant takes the song's own analysed loudness.
    EXPECT_EQ (vyrMasterAssist::measure (*proc).lufs, proc->overallLufs);
}

//==============================================================================
// Texts: the Alt key named as this platform names it, the lane's 0 label clear of its end point,
// and the mastered output's motto at the identity's 0x66 white.
TEST (FullChainApp, TextsNameThisPlatformsKeysAndStayReadable)
{
    AppEditor app;
    auto& lane = app.shell().sectionPage.effectLane;
    const auto tip = lane.toolButtons[MasterAutomationView::toolPointer].getTooltip();
#if JUCE_MAC
    EXPECT_TRUE (tip.contains ("Option-click")) << tip;
#else
    EXPECT_TRUE (tip.contains ("Alt-click")) << tip;
    EXPECT_FALSE (tip.contains ("Option")) << tip;
#endif

    // Every preset name fits its letter box on the section page of the app's plug-in frame.
    {
        Desk desk (*app.editor);
        desk.click (app.centreOf (app.shell().plugInButton));
        auto& box = app.shell().sectionPage.letterBoxes[0];
        box.setSelectedId (1 + 9, juce::dontSendNotification);
        ASSERT_EQ (box.getText(), "Classical Dynamic");
        juce::Label* label = nullptr;
        for (auto* child : box.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                label = l;
        ASSERT_NE (label, nullptr);
        // Each name fits squeezed by a tenth at most: no ellipsis, and no letters pressed together.
        const auto room = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
        for (int k = 0; k < vyrFactory::kNumPresets; ++k)
            EXPECT_LE (label->getFont().getStringWidthFloat (vyrFactory::kNames[k]) * 0.9f, room) << vyrFactory::kNames[k];
    }

    // A lane at rest: its "0 dB" label and its end point both show.
    auto proc = makeProcessor (0);
    MasterAutomationView in (*proc, MasterAutomationView::soundIn, false);
    in.setSize (400, 100);
    const auto img = render (in);
    const int y = juce::roundToInt (in.yOf (0.0f));
    int text = 0;
    for (int x = 400 - 70; x < 400 - 22; ++x)
        for (int dy = -3; dy <= 3; ++dy)
        {
            const auto c = img.getPixelAt (x, y + dy);
            text += std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) > 110 ? 1 : 0;
        }
    EXPECT_GT (text, 6) << "the 0 dB label";
    const float endX = in.xOf (1.0f);
    EXPECT_GT (endX - 6.5f - 3.0f, 400.0f - 24.0f) << "the end point and its selection ring stay right of the labels";

    // The output page's loudness box frames its values: under them, between two columns, the
    // box's own fill, as at its top.
    {
        OutputAnalyzerView view (*proc);
        view.setSize (600, 260);
        const auto shot = render (view);
        const int W = view.getWidth();
        EXPECT_TRUE (colourNear (shot.getPixelAt (W - 100, 58), shot.getPixelAt (W - 100, 12), 6))
            << shot.getPixelAt (W - 100, 58).toDisplayString (true) << " under the values, " << shot.getPixelAt (W - 100, 12).toDisplayString (true)
            << " at the top of the box";
    }

    // The motto line: white at 0x66 over the dark chrome, the brightest of its ink.
    MasteredWaveformPanel panel (*proc);
    panel.setSize (800, 430);
    proc->themeIndex = 2; // an opaque dark identity, header inset 6
    const auto shot = render (panel);
    const auto bg = shot.getPixelAt (380, 28);
    float brightest = 0.0f;
    for (int yy = 22; yy < 34; ++yy)
        for (int x = 50; x < 50 + 220; ++x)
        {
            const auto c = shot.getPixelAt (x, yy);
            const float share = (c.getBrightness() - bg.getBrightness()) / std::max (1.0f - bg.getBrightness(), 0.01f);
            brightest = std::max (brightest, share);
        }
    EXPECT_NEAR (brightest, (float) 0x66 / 255.0f, 0.06f);
}

//==============================================================================
// The file rows of the app: a six-channel song says which two channels it plays and exports, and
// the export says it too; a song deleted while it plays stops, both file rows say what happened,
// and Download says the same instead of asking for a file.
TEST (FullChainApp, FileRowsSayWhichChannelsPlayAndWhenTheSongWentAway)
{
    AppEditor app;
    auto& p = *app.proc;
    Desk desk (*app.editor);
    auto& shell = app.shell();
    ASSERT_NE (shell.desktopGrid, nullptr);
    auto& source = shell.desktopGrid->source;
    ASSERT_TRUE (source.isShowing()) << "the desktop layout is the app's first";
    const auto wellFoot = [&] { return juce::Rectangle<int> (source.dropArea.getX() + 12, source.dropArea.getBottom() - 34, source.dropArea.getWidth() - 24, 30); };
    const juce::Colour amber (0xfffbbf24);
    auto countNear = [] (const juce::Image& img, juce::Rectangle<int> area, juce::Colour c)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += colourDistance (img.getPixelAt (x, y), c) < 60 ? 1 : 0;
        return n;
    };

    // A stereo song first: nothing at the foot of the well.
    auto stereo = app.scratch["stereo.wav"];
    vyrTestFiles::writeSine (stereo, 48000.0, 2, 24000);
    source.filesDropped ({ stereo.getFullPathName() }, 10, 10);
    ASSERT_TRUE (p.fileLoaded) << p.loadError;
    const auto plainFoot = render (source);
    const auto background = plainFoot.getPixelAt (wellFoot().getX() + 2, wellFoot().getY() + 2);
    EXPECT_LT (countInk (plainFoot, wellFoot(), background, 40), 20);

    // Six tones on six channels.
    const double rate = 48000.0, tones[6] = { 300.0, 500.0, 700.0, 1100.0, 1300.0, 1700.0 };
    auto six = app.scratch["six.wav"];
    vyrTestFiles::writeWav (six, rate, 6, 24000, [&] (int ch, int i) { return 0.1f * (float) std::sin (2.0 * M_PI * tones[ch] * i / rate); });
    source.filesDropped ({ six.getFullPathName() }, 10, 10);
    ASSERT_TRUE (p.fileLoaded) << p.loadError;
    EXPECT_EQ (p.loadedChannelsNote(), "Uses channels 1 and 2 of 6; channels 3 to 6 are left out.");
    EXPECT_GT (countInk (render (source), wellFoot(), background, 40), 60) << "the well says which channels are used";
    savePng (render (source), "desktop-source-six-channels");

    auto& studio = shell.masteringStudio;
    const auto master = app.scratch["six master.wav"];
    studio.exportChosenFile (master, 0);
    EXPECT_EQ (studio.status, "Exported six master.wav from channels 1 and 2 of 6; channels 3 to 6 are left out.");
    const auto out = vyrTestFiles::readAll (master);
    ASSERT_EQ (out.audio.getNumChannels(), 2);
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = out.audio.getReadPointer (ch);
        EXPECT_GT (vyrTestSignals::amplitudeAt (x, 4800, 9600, tones[ch], rate), 0.03) << "channel " << ch + 1;
        for (int other = 2; other < 6; ++other)
            EXPECT_LT (vyrTestSignals::amplitudeAt (x, 4800, 9600, tones[other], rate), 0.001) << "channel " << other + 1 << " in " << ch + 1;
    }

    // Deleted while it plays: the watch notices within a bounded wait, the player stops.
    p.playFile();
    ASSERT_TRUE (p.transport.isPlaying());
    ASSERT_TRUE (six.deleteFile());
    ASSERT_TRUE (pumpUntil ([&] { return ! p.fileLoaded; }));
    const juce::String says ("six.wav was moved, deleted or changed: load it again");
    EXPECT_FALSE (p.transport.isPlaying());
    EXPECT_EQ (p.loadError, says);
    EXPECT_TRUE (pumpUntil ([&] { return countNear (render (source), wellFoot(), amber) > 30; })) << "the well says the song went away";
    savePng (render (source), "desktop-source-song-gone");

    studio.beginExport();
    EXPECT_EQ (studio.status, says);
    EXPECT_EQ (studio.chooser, nullptr) << "no save dialog for a song that is gone";

    // The plug-in layout's transport strip says it too.
    desk.click (app.centreOf (shell.plugInButton));
    auto& strip = *shell.transportStrip;
    ASSERT_TRUE (strip.isShowing());
    EXPECT_GT (countNear (render (strip), strip.messageArea(), amber), 30);
    savePng (render (strip), "transport-strip-song-gone");
    EXPECT_EQ (strip.loadButton.getButtonText(), juce::String::fromUTF8 ("Load file\xe2\x80\xa6"));

    // Another song that loads, from whichever page, ends every message about the one that went.
    strip.loadChosen (stereo);
    ASSERT_TRUE (p.fileLoaded) << p.loadError;
    EXPECT_EQ (studio.status.indexOf ("six.wav"), -1) << studio.status;
    EXPECT_EQ (countNear (render (strip), strip.messageArea(), amber), 0);
    EXPECT_EQ (countNear (render (source), wellFoot(), amber), 0);
}

