// The edition's main view asks to repaint only what changed: under a root that logs every repaint
// it asks for, with its timer ticked by hand and a clock of the test's own. A still clock asks for
// nothing; a moving one only for the motes whose pixels change; what those repaints draw adds up
// to what a whole repaint draws; any small area painted alone looks as in a whole paint; and with a
// style applied the controls' sparks repaint only their own boxes.
#include "GuiTestUtil.h"
#include "PaintedScreen.h"
#include "RepaintLog.h"
#include "Ui/Foundation/VyrLookAndFeel.h"
#include "Ui/MainView/BasicMasteringView.h"

#include <vector>

using namespace vyrGui;

namespace
{
// The sanitizer build, many times slower, checks fewer states and areas of the same kinds.
#if VYR_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

double& clockMs()
{
    static double now = 0.0;
    return now;
}

double testClock() { return clockMs(); }

// The standalone view (its timer may always paint) under a repaint log, its timer stopped: only
// the test ticks it, and only the test's clock moves its motes.
struct LoggedView
{
    explicit LoggedView (double startMs)
        : proc (makeProcessor (15, true))
    {
        clockMs() = startMs;
        spy.setSize (1168, 768);
        spy.setVisible (true); // repaints travel up through visible components only
        view = std::make_unique<BasicMasteringView> (*proc);
        view->clock = &testClock;
        view->setBounds (spy.getLocalBounds());
        spy.addAndMakeVisible (*view);
        timerOf (*view).stopTimer();
        view->tick(); // the chips and texts are recorded as shown
        spy.asked.clear();
    }

    // The motes' area: the stage left of the meter well.
    juce::Rectangle<int> moteArea() const
    {
        return view->stageArea.withRight ((int) std::floor (view->meterWell.getX()) - 2);
    }

    // Whole picture of the view at the current clock, on an opaque ground.
    juce::Image renderWhole() const
    {
        juce::Image img (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
        juce::Graphics g (img);
        g.fillAll (juce::Colours::magenta);
        view->paintEntireComponent (g, false);
        return img;
    }

    // Paints the view into an image as a window does for a repaint: only inside the region.
    void paintRegion (juce::Image& img, const juce::RectangleList<int>& region) const
    {
        juce::Graphics g (img);
        g.reduceClipRegion (region);
        view->paintEntireComponent (g, false);
    }

    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    std::unique_ptr<VyrAudioProcessor> proc;
    RepaintLog spy;
    std::unique_ptr<BasicMasteringView> view;
};

int area (const juce::RectangleList<int>& list)
{
    int sum = 0;
    for (auto r : list)
        sum += r.getWidth() * r.getHeight();
    return sum;
}

int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()),
                       std::abs (a.getAlpha() - b.getAlpha()) });
}

// The circle of a child's opaque disc in the view's coordinates, and whether a rectangle lies in it.
bool insideDisc (const juce::Component& child, juce::Rectangle<float> disc, juce::Rectangle<int> r)
{
    const auto c = disc.getCentre() + child.getPosition().toFloat();
    const float radius = 0.5f * disc.getWidth();
    const auto f = r.toFloat();
    for (auto p : { f.getTopLeft(), f.getTopRight(), f.getBottomLeft(), f.getBottomRight() })
        if (p.getDistanceFrom (c) > radius)
            return false;
    return true;
}
}

TEST (MainViewRepaint, AStillClockAsksForNoRepaint)
{
    // A time when two twinkle channels swell a mote each (their glow is frozen with the clock).
    LoggedView f (1000.0 * 1000.0 + 400.0);
    float glow[BasicMasteringView::kNumMotes];
    BasicMasteringView::moteGlow (clockMs() * 0.001, glow);
    ASSERT_GT (*std::max_element (std::begin (glow), std::end (glow)), 0.2f);
    for (int i = 0; i < 20; ++i)
    {
        f.view->tick();
        ASSERT_TRUE (f.spy.asked.isEmpty()) << "tick " << i << ": " << f.spy.asked.getBounds().toString();
    }
}

TEST (MainViewRepaint, AMovingClockRepaintsOnlyTheMotesWhosePixelsChange)
{
    LoggedView f (2000.0 * 1000.0);
    auto& v = *f.view;
    const auto motes = f.moteArea();
    const double step = 50.0; // the standalone timer's 20 Hz
    int ticksAsking = 0, largest = 0;
    for (int i = 0; i < 400; ++i)
    {
        clockMs() += step;
        v.tick();
        const auto asked = f.spy.asked;
        f.spy.asked.clear();
        if (asked.isEmpty())
            continue;
        ++ticksAsking;
        largest = std::max (largest, area (asked));
        for (auto r : asked)
        {
            // Only inside the motes' area, never under the polar controls' wells or the gauge's
            // knob, and each a mote's few pixels.
            ASSERT_TRUE (motes.contains (r)) << r.toString();
            EXPECT_FALSE (insideDisc (v.quarn, v.quarn.opaqueDisc(), r)) << r.toString();
            EXPECT_FALSE (insideDisc (v.space, v.space.opaqueDisc(), r)) << r.toString();
            EXPECT_FALSE (insideDisc (v.effectGauge, v.effectGauge.opaqueDisc(), r)) << r.toString();
            EXPECT_LE (r.getWidth(), 12) << r.toString();
            EXPECT_LE (r.getHeight(), 12) << r.toString();
        }
    }
    // Over 20 seconds the motes twinkle and creep: most ticks ask for a little, none for much
    // (the stage alone is some 380 000 pixels).
    EXPECT_GT (ticksAsking, 100);
    EXPECT_LE (largest, 2000);
}

TEST (MainViewRepaint, TheMotesRepaintsAddUpToAWholeRepaint)
{
    // Thirty seconds of ticks, each repaint drawn into one picture as a window would: the picture
    // then shows what a whole repaint at the last tick shows. A mote left out (a twinkle that was
    // not repainted) would differ by tens of levels; a mote not repainted because it crept less than
    // an eighth of a pixel differs by a few at its rim.
    LoggedView f (3000.0 * 1000.0 + 123.0);
    auto& v = *f.view;
    auto shown = f.renderWhole();
    const auto first = shown.createCopy();
    // (The sanitizer build paints what five ticks asked for at once, as a busy window may.)
    const int paintEvery = kSanitized ? 5 : 1;
    for (int i = 1; i <= 600; ++i)
    {
        clockMs() += 50.0;
        v.tick();
        if (i % paintEvery != 0 || f.spy.asked.isEmpty())
            continue;
        f.paintRegion (shown, f.spy.asked);
        f.spy.asked.clear();
    }
    const auto whole = f.renderWhole();
    const juce::Image::BitmapData s (shown, juce::Image::BitmapData::readOnly), w (whole, juce::Image::BitmapData::readOnly),
        a (first, juce::Image::BitmapData::readOnly);
    // (The repaints lie in the motes' area: the test above holds them there.)
    const auto motes = f.moteArea();
    int worst = 0, changed = 0, rim = 0;
    for (int y = motes.getY(); y < motes.getBottom(); ++y)
        for (int x = motes.getX(); x < motes.getRight(); ++x)
        {
            const int d = channelDifference (s.getPixelColour (x, y), w.getPixelColour (x, y));
            worst = std::max (worst, d);
            rim += d > 2 ? 1 : 0;
            changed += channelDifference (a.getPixelColour (x, y), w.getPixelColour (x, y)) > 8 ? 1 : 0;
        }
    EXPECT_GT (changed, 50); // the motes did move and twinkle meanwhile
    EXPECT_LE (worst, 16);
    EXPECT_LE (rim, 150);
    savePng (shown, "main-view-motes-repainted");
}

TEST (MainViewRepaint, AnAreaPaintedAloneLooksAsInAWholePaint)
{
    // Every painter of the view and of its controls skips what a repaint does not reach; nothing it
    // skips may be missing where the repaint does reach. Regions of one to four small rectangles
    // anywhere on the view, painted alone, equal the whole paint there.
    LoggedView f (4000.0 * 1000.0 + 700.0);
    f.view->likeButton.triggerClick(); // a lit chip and a hint of its own
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    const auto whole = f.renderWhole();
    const juce::Image::BitmapData w (whole, juce::Image::BitmapData::readOnly);
    juce::Random rng (40);
    const int W = whole.getWidth(), H = whole.getHeight();
    // First what the timers repaint most: the LED columns on the meter face, a mote's cell on the
    // QUARN control's energy ring, the SPACE control's ring, the gauge's scale; then anywhere.
    auto& v = *f.view;
    const auto q = v.quarn.geometry();
    const auto ringCell = juce::Rectangle<int> (6, 6).withCentre (v.quarn.getPosition() + juce::Point<int> ((int) q.cx, (int) (q.cy - q.energy)));
    const std::vector<juce::Rectangle<int>> hot { v.inMeter->getBounds().withTrimmedTop (60).withHeight (40),
                                                 v.outMeter->getBounds().withTrimmedTop (200).withHeight (30),
                                                 ringCell,
                                                 juce::Rectangle<int> (8, 8).withCentre (v.space.getBounds().getCentre().translated (0, -85)),
                                                 juce::Rectangle<int> (10, 10).withCentre (v.effectGauge.getPosition().translated (v.effectGauge.getWidth() / 2, 76)) };
    const size_t anywhere = kSanitized ? 40 : 160;
    for (size_t k = 0; k < hot.size() + anywhere; ++k)
    {
        juce::RectangleList<int> region;
        if (k < hot.size())
            region.add (hot[k]);
        else
            for (int p = 0, parts = 1 + rng.nextInt (4); p < parts; ++p)
            {
                const int w = 2 + rng.nextInt (40), h = 2 + rng.nextInt (40);
                region.add ({ rng.nextInt (W - w), rng.nextInt (H - h), w, h });
            }
        juce::Image alone (juce::Image::ARGB, W, H, true);
        {
            juce::Graphics g (alone);
            g.fillAll (juce::Colours::magenta);
        }
        f.paintRegion (alone, region);
        const juce::Image::BitmapData a (alone, juce::Image::BitmapData::readOnly);
        // The renderer rounds the coverage of a shape a level or so differently under clips of
        // other shapes, a few levels where several translucent layers meet; the faintest part the
        // view draws (an outline in white at alpha 0x0a) differs from what lies under it by about ten.
        for (auto r : region)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    ASSERT_LE (channelDifference (a.getPixelColour (x, y), w.getPixelColour (x, y)), 6)
                        << "region " << region.getBounds().toString() << " (" << region.getNumRectangles() << " parts) at " << x << ", " << y;
    }
}

TEST (MainViewRepaint, ChipsAndTextsRepaintOnlyWhereTheirValueChanged)
{
    LoggedView f (5000.0 * 1000.0);
    auto& v = *f.view;
    auto* medium = f.proc->apvts.getParameter ("masterMedium");
    const auto mediumRow = v.mediumChips[0].getBounds().getUnion (v.mediumChips[7].getBounds());
    medium->setValueNotifyingHost (medium->convertTo0to1 (medium->convertFrom0to1 (medium->getValue()) < 3.5f ? 6.0f : 1.0f));
    v.tick();
    ASSERT_FALSE (f.spy.asked.isEmpty());
    EXPECT_TRUE (mediumRow.contains (f.spy.asked.getBounds())) << f.spy.asked.getBounds().toString();
    f.spy.asked.clear();

    // A new hint: only its line.
    v.recipeHint = "A hint of the test's own";
    v.tick();
    ASSERT_FALSE (f.spy.asked.isEmpty());
    const auto row = v.liveChips[0].getBounds().withLeft (v.dislikeButton.getRight()).withRight (v.stageArea.getRight());
    for (auto r : f.spy.asked)
        EXPECT_TRUE (row.contains (r) || (r.getBottom() <= v.headerArea.getY())) << r.toString(); // or the file row's message
    f.spy.asked.clear();

    // A new identity changes every accent: the whole view.
    f.proc->themeIndex = (f.proc->themeIndex.load() + 1) % 6;
    v.tick();
    EXPECT_TRUE (f.spy.asked.containsRectangle (v.getLocalBounds()));
}

TEST (MainViewRepaint, TheWellsAndTheKnobTheMotesHideUnderAreOpaque)
{
    // The view repaints no mote under these discs: they must cover it in every state and identity.
    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    auto proc = makeProcessor (15, true);
    BasicMasteringView v (*proc);
    v.setSize (1168, 768);
    auto opaqueInside = [] (juce::Component& c, juce::Rectangle<float> disc)
    {
        const auto snapshot = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        const juce::Image::BitmapData img (snapshot, juce::Image::BitmapData::readOnly);
        int seen = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (insideDisc ({}, disc, { x, y, 1, 1 }))
                {
                    ++seen;
                    if (img.getPixelColour (x, y).getAlpha() != 255)
                        return ::testing::AssertionFailure() << "see-through at " << x << ", " << y;
                }
        return seen > 1000 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "a disc of " << seen << " pixels";
    };
    auto set = [&proc] (const char* id, float normalised) { proc->apvts.getParameter (id)->setValueNotifyingHost (normalised); };
    for (int theme : kSanitized ? std::vector<int> { 0, 5 } : std::vector<int> { 0, 1, 2, 3, 4, 5 })
        for (float amount : kSanitized ? std::vector<float> { 0.0f, 1.0f } : std::vector<float> { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (juce::String (theme) + " " + juce::String (amount));
            proc->themeIndex = theme;
            set ("quarn_boost", amount);
            set ("quarn_toneRad", amount);
            set ("quarn_reverbRad", amount);
            set ("quarn_spaceRad", amount);
            set ("masterTrim", amount);
            v.quarn.readParams();
            v.space.readParams();
            EXPECT_TRUE (opaqueInside (v.quarn, v.quarn.opaqueDisc()));
            EXPECT_TRUE (opaqueInside (v.space, v.space.opaqueDisc()));
            EXPECT_TRUE (opaqueInside (v.effectGauge, v.effectGauge.opaqueDisc()));
        }
}


TEST (MainViewRepaint, WithAStyleAppliedAtRestEachFrameRepaintsOnlyAroundWhatMoves)
{
    // A style chip clicked: its recipe raises the QUARN and SPACE amounts, and both controls' sparks
    // fly at rest. On a window that keeps its pixels, with every timer of the view ticked by hand, a
    // frame repaints only small boxes around the sparks and the motes, and what the window shows
    // after many frames equals the view painted whole.
    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    auto proc = makeProcessor (15, true);
    clockMs() = 6000.0 * 1000.0;
    BasicMasteringView v (*proc);
    v.clock = &testClock;
    v.setSize (1168, 768);
    PaintedScreen screen (v);
    Desk desk (screen);
    std::vector<juce::Timer*> timers { &timerOf (v), &timerOf (v.quarn), &timerOf (v.space), &timerOf (v.effectGauge),
                                       &timerOf (*v.inMeter), &timerOf (*v.outMeter) };
    for (auto* t : timers)
        t->stopTimer();
    v.quarn.random.setSeed (55);
    v.space.random.setSeed (56);

    desk.click (v.styleChips[2].getBounds().getCentre().toFloat());
    ASSERT_TRUE (flushMessages());
    ASSERT_EQ (proc->styleIndex.load(), 2);
    ASSERT_GT (juce::jmax (v.quarn.boost, v.space.spaceRad, v.space.reverbRad), 0.06f) << "the style's sparks fly";

    auto frame = [&]
    {
        clockMs() += 1000.0 / 30.0;
        for (auto* t : timers)
            tick (*t);
    };
    for (int i = 0; i < (kSanitized ? 20 : 40); ++i) // the sparks take wing
        frame();
    screen.update();

    const int frames = kSanitized ? 20 : 90;
    int largest = 0, framesAsking = 0;
    for (int i = 0; i < frames; ++i)
    {
        frame();
        const auto asked = screen.asked;
        if (! asked.isEmpty())
            ++framesAsking;
        largest = std::max (largest, area (asked));
        for (auto r : asked)
            ASSERT_LE (r.getWidth() * r.getHeight(), 3000) << "frame " << i << ": " << r.toString();
        screen.update();
    }
    EXPECT_EQ (framesAsking, frames) << "the sparks keep moving";
    // A frame repaints a few small boxes: far less than one control.
    EXPECT_LT (largest, v.quarn.getWidth() * v.quarn.getHeight() / 5);

    // What the window shows equals the view painted whole now: nothing stale where a spark was (a
    // stage mote that crept less than an eighth of a pixel differs by a few levels at its rim).
    const auto& shown = screen.shown;
    juce::Image whole (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
    {
        juce::Graphics g (whole);
        v.paintEntireComponent (g, true);
    }
    const juce::Image::BitmapData s (shown, juce::Image::BitmapData::readOnly), w (whole, juce::Image::BitmapData::readOnly);
    int worst = 0, off = 0;
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x)
        {
            const int d = channelDifference (s.getPixelColour (x, y), w.getPixelColour (x, y));
            worst = std::max (worst, d);
            off += d > 2 ? 1 : 0;
        }
    EXPECT_LE (worst, 16);
    EXPECT_LE (off, 150);
    savePng (shown, "main-view-style-sparks-repainted");
}
