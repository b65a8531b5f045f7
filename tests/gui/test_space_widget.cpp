// The SPACE polar control: zones, drags, resets, wheel steps (also inside a drag), the character
// names and its painting.
#include "PolarTestUtil.h"
#include "Model/QuarnPresets.h"
#include "Ui/Foundation/VyrLookAndFeel.h"
#include "Ui/MainView/SpaceWidget.h"

#include <thread>

using namespace vyrGui;
using namespace vyrPolarTest;

namespace
{
// The four parameters the control writes; the gesture checks loop over them to see each begin
// matched by an end.
const char* const kSpaceIds[] = { "quarn_spaceAng", "quarn_spaceRad", "quarn_reverbAng", "quarn_reverbRad" };

// 240 x 240: S 110, D 55, I 63, O 105.6.
struct SpaceFixture : WidgetFixture<SpaceWidget, 240>
{
};
}

TEST_F (SpaceFixture, ZonesAndDragWrites)
{
    // geometry() gives the radii behind the figures above: the disc's 55 is half of 110, the
    // ring's outer radius 0.96 × 110 = 105.6.
    const auto g = widget->geometry();
    EXPECT_FLOAT_EQ (g.disc, 55.0f);
    EXPECT_FLOAT_EQ (g.ringInner, 63.0f);
    EXPECT_FLOAT_EQ (g.ring, 0.96f * 110.0f);
    // Zone 1 (disc) reaches 61, past the 55 rim; zone 2 (ring) runs from 62 to 114, past 105.6;
    // 115 and beyond is zone 0.
    for (const auto& [radius, zone] : { std::pair { 0.0f, 1 }, { 61.0f, 1 }, { 62.0f, 2 }, { 114.0f, 2 }, { 115.0f, 0 } })
        EXPECT_EQ (widget->zoneAt (at (radius, 0.3f)), zone) << radius;
    // From the centre at 120, x 236 is radius 116, still inside the hit area; 237 is not.
    EXPECT_TRUE (widget->hitTest (120 + 116, 120));
    EXPECT_FALSE (widget->hitTest (120 + 117, 120));

    Desk desk (*widget);
    GestureCounter gestures (*proc);
    TimedPointer ptr (*widget);
    // Just outside the disc rim still grabs the disc, at full amount.
    ptr.press (at (59.0f, 0.125f));
    // A radius past the rim clamps the amount to 1; the angle, 0.125 of a turn, is written as it
    // is.
    EXPECT_NEAR (raw (*proc, "quarn_spaceRad"), 1.0f, 1.0e-6f);
    EXPECT_NEAR (raw (*proc, "quarn_spaceAng"), 0.125f, 1.0e-4f);
    ptr.drag (at (27.5f, 0.5f));
    // 27.5 is half of the 55 px disc, so the amount follows radius over disc: 0.5.
    EXPECT_NEAR (raw (*proc, "quarn_spaceRad"), 0.5f, 1.0e-3f);
    ptr.release (at (27.5f, 0.5f));

    // After the pause the next press sets values rather than resetting them.
    ptr.pause();
    // The ring amount runs linearly from 63 to 105.6: 63 + 0.25 × 42.6 = 73.65 gives 0.25.
    ptr.press (at (63.0f + 0.25f * (0.96f * 110.0f - 63.0f), 0.75f));
    EXPECT_NEAR (raw (*proc, "quarn_reverbRad"), 0.25f, 1.0e-3f);
    EXPECT_NEAR (raw (*proc, "quarn_reverbAng"), 0.75f, 1.0e-4f);
    ptr.release ({});

    for (auto* id : kSpaceIds)
    {
        // Each of the two presses opened and closed a gesture on all four parameters, whichever
        // zone it hit: 4 × 2 = 8 begins.
        EXPECT_EQ (gestures.begins (id), 2) << id;
        EXPECT_EQ (gestures.ends (id), 2) << id;
    }
    EXPECT_EQ (gestures.totalBegins(), 8) << "the mapping writes inside the control's gesture";
}

TEST_F (SpaceFixture, ResetsByAltClickAndDoubleClick)
{
    Desk desk (*widget);
    for (const bool alt : { true, false })
    {
        SCOPED_TRACE (alt ? "Alt-click" : "double-click");
        auto set = [this]
        {
            setRaw (*proc, "quarn_spaceAng", 0.4f);
            setRaw (*proc, "quarn_spaceRad", 0.7f);
            setRaw (*proc, "quarn_reverbAng", 0.6f);
            setRaw (*proc, "quarn_reverbRad", 0.8f);
        };
        TimedPointer ptr (*widget);
        auto resetAt = [&] (juce::Point<float> p)
        {
            if (alt)
            {
                ptr.press (p, juce::ModifierKeys::altModifier, 1000);
                ptr.release (p);
            }
            else
                ptr.doubleClick (p);
        };

        set();
        // A reset on the ring clears only the reverb amount; the reverb angle and the disc values
        // stay.
        resetAt (at (80.0f, 0.6f)); // on the ring, at the reverb angle
        EXPECT_EQ (raw (*proc, "quarn_reverbRad"), 0.0f);
        EXPECT_NEAR (raw (*proc, "quarn_reverbAng"), 0.6f, 1.0e-4f) << "the reverb character stays";
        EXPECT_NEAR (raw (*proc, "quarn_spaceRad"), 0.7f, 1.0e-4f);

        set();
        // A reset on the disc clears both space angle and space amount, while the reverb amount
        // stays.
        resetAt (at (20.0f, 0.4f));
        EXPECT_EQ (raw (*proc, "quarn_spaceAng"), 0.0f);
        EXPECT_EQ (raw (*proc, "quarn_spaceRad"), 0.0f);
        EXPECT_NEAR (raw (*proc, "quarn_reverbRad"), 0.8f, 1.0e-4f);
        // Neither reset leaves a gesture open.
        EXPECT_FALSE (widget->gestureOpen);
    }
}

TEST_F (SpaceFixture, WheelStepsAmountsAndNeverEndsADragGesture)
{
    Desk desk (*widget);
    GestureCounter gestures (*proc);
    TimedPointer ptr (*widget);

    ptr.wheel (at (20.0f, 0.3f), 0.2f);
    // A wheel step changes the amount by 0.55 × delta: 0 + 0.55 × 0.2 = 0.11, inside its own
    // begin/end pair.
    EXPECT_NEAR (raw (*proc, "quarn_spaceRad"), 0.11f, 1.0e-3f);
    EXPECT_EQ (gestures.begins ("quarn_spaceRad"), 1);
    EXPECT_EQ (gestures.ends ("quarn_spaceRad"), 1);

    setRaw (*proc, "quarn_reverbRad", 1.0f);
    ptr.wheel (at (90.0f, 0.3f), 0.5f); // at full amount it stays at 1
    EXPECT_EQ (raw (*proc, "quarn_reverbRad"), 1.0f);
    ptr.wheel (at (90.0f, 0.3f), -0.5f);
    // 1 - 0.55 × 0.5 = 0.725.
    EXPECT_NEAR (raw (*proc, "quarn_reverbRad"), 0.725f, 1.0e-3f);
    EXPECT_NEAR (raw (*proc, "quarn_reverbAng"), 0.0f, 1.0e-6f) << "the wheel never turns a character";

    // With Ctrl (Command) held nothing happens.
    ptr.wheel (at (90.0f, 0.3f), 0.5f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (raw (*proc, "quarn_reverbRad"), 0.725f, 1.0e-3f);

    // A wheel step in the middle of a drag keeps the drag's gestures open until the release.
    const int begun = gestures.begins ("quarn_spaceAng");
    ptr.pause();
    // Pressing on the disc opens the drag's gestures; the wheel step must not close them.
    ptr.press (at (30.0f, 0.2f));
    ptr.wheel (at (30.0f, 0.2f), 0.1f);
    EXPECT_TRUE (widget->gestureOpen);
    EXPECT_EQ (gestures.ends ("quarn_spaceAng"), begun);
    ptr.drag (at (40.0f, 0.3f));
    // The drag writes the angle, 0.3 of a turn.
    EXPECT_NEAR (raw (*proc, "quarn_spaceAng"), 0.3f, 1.0e-4f);
    ptr.release (at (40.0f, 0.3f));
    EXPECT_FALSE (widget->gestureOpen);
    for (auto* id : kSpaceIds)
        EXPECT_EQ (gestures.begins (id), gestures.ends (id)) << id;
    // The wheel inside the drag opened no gesture of its own: the space angle gained exactly one
    // begin, from the press.
    EXPECT_EQ (gestures.begins ("quarn_spaceAng"), begun + 1);
}

TEST_F (SpaceFixture, OutsideWritesOnlyRepaint)
{
    Desk desk (*widget);
    GestureCounter gestures (*proc);
    // A write from another thread, as a host or MIDI mapping would make.
    std::thread midi ([this]
                      { setRaw (*proc, "quarn_reverbRad", 0.5f); });
    midi.join();
    // The control does not take the value on the writing thread; its copy changes only once the
    // message loop runs.
    EXPECT_EQ (widget->reverbRad, 0.0f);
    ASSERT_TRUE (pumpUntil ([this]
                            { return std::abs (widget->reverbRad - 0.5f) < 1.0e-4f; }));
    // Further pumping lets any write-back show before the counts are checked.
    pump (100);
    // Mirroring an outside write opens no gesture and writes none of the other parameters.
    EXPECT_EQ (gestures.totalBegins(), 0);
    for (auto* id : { "quarn_spaceAng", "quarn_spaceRad", "quarn_reverbAng" })
        EXPECT_EQ (gestures.changes (id), 0) << id;
}

TEST_F (SpaceFixture, CharacterNames)
{
    struct Case
    {
        float angle;
        const char* delay;
        const char* reverb;
    };
    // 0.99 gives the same names as 0, so the names wrap around the turn; 3/7 lands on XTRM, which
    // is ring label 3.
    for (const auto& c : { Case { 0.0f, "SLAP", "ROOM" }, Case { 0.0625f, "ECHO", "ROOM" }, Case { 0.99f, "SLAP", "ROOM" },
                           Case { 3.0f / 7.0f, "1/4", "XTRM" }, Case { 0.875f, "SHIM", "CATH" }, Case { 0.5f, "TAPE", "PLATE" } })
    {
        EXPECT_STREQ (vyrQuarn::delayName (c.angle), c.delay) << c.angle;
        EXPECT_STREQ (vyrQuarn::reverbName (c.angle), c.reverb) << c.angle;
    }
    // The seven ring labels in order, indexed 0 to 6.
    const char* ring[] = { "ROOM", "STUD", "HALL", "XTRM", "PLATE", "SHIM", "CATH" };
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ (vyrQuarn::reverbRingLabel (i), ring[i]);
}

TEST_F (SpaceFixture, PaintingAndRenders)
{
    const auto rest = render (*widget);
    // Outside the ring the control paints nothing.
    EXPECT_EQ (pixel (rest, 1, 1).getAlpha(), 0);
    const auto well = at (60.0f, 0.6f).roundToInt(); // between disc rim and ring
    // The well between disc rim and ring is opaque at rest.
    EXPECT_EQ (pixel (rest, well.x, well.y).getAlpha(), 255);
    EXPECT_GT (countInk (rest, { 76, 106, 88, 14 }, pixel (rest, 76, 106), 40), 20) << "the title has ink";
    // No reverb: the area between the well and the ring stays clear.
    const auto clear = at (80.0f, 0.55f).roundToInt();
    // At zero reverb amount this point on the ring stays transparent; a reverb amount of 0.8 below
    // fills it.
    EXPECT_EQ (pixel (rest, clear.x, clear.y).getAlpha(), 0);
    // The XTRM sector is always emphasised: brighter than its neighbour on the ring.
    auto ringPixel = [this] (const juce::Image& img, float angle)
    {
        // Sampled 1.6 px inside the ring's outer radius, at 104.
        const auto p = at (0.96f * 110.0f - 1.6f, angle).roundToInt();
        return pixel (img, p.x, p.y);
    };
    // 3.2/7 lies in the XTRM sector, 2.2/7 in its neighbour's.
    EXPECT_GT (ringPixel (rest, 3.2f / 7.0f).getAlpha(), ringPixel (rest, 2.2f / 7.0f).getAlpha());

    setRaw (*proc, "quarn_reverbRad", 0.8f);
    EXPECT_GT (pixel (render (*widget), clear.x, clear.y).getAlpha(), 0) << "the reverb bloom fills the ring";

    setRaw (*proc, "quarn_spaceAng", 0.3f);
    setRaw (*proc, "quarn_spaceRad", 0.6f);
    setRaw (*proc, "quarn_reverbAng", 0.45f);
    for (int i = 0; i < 7; ++i) // 0.3 s of the timer: sparks fly for the amounts
        tick (timerOf (*widget));
    for (int theme = 0; theme < 6; ++theme)
    {
        proc->themeIndex = theme;
        // Painted with a 10 px border onto a 260 × 260 image filled with the colour the ink count
        // below compares against.
        auto img = renderPaint (
            260, 260, [this] (juce::Graphics& g)
            { g.setOrigin (10, 10); widget->paintEntireComponent (g, false); },
            juce::Colour (0xff14171c));
        // More than 15000 pixels must differ from the background for every theme from 0 to 5.
        EXPECT_GT (countInk (img, juce::Colour (0xff14171c), 8), 15000);
        savePng (img, "space-widget-" + juce::String (theme));
    }
}

// The ticks, labels and sectors are kept as images between paints: after a resize or a change of
// pixel scale the control must look exactly like one that never painted before.
TEST_F (SpaceFixture, KeptLayersFollowSizeAndScale)
{
    struct Case
    {
        int size;
        float scale;
    };
    for (const auto c : { Case { 180, 1.0f }, Case { 240, 2.0f }, Case { 300, 1.5f } })
    {
        SCOPED_TRACE (juce::String (c.size) + " px at " + juce::String (c.scale));
        render (*widget); // fills the layers at the fixture's size and scale 1
        widget->setSize (c.size, c.size);
        // Reuses the layers painted at 240 px and scale 1.
        const auto reused = render (*widget, c.scale);

        // Never painted, so it builds its layers at the new size and scale.
        SpaceWidget fresh (*proc);
        fresh.setSize (c.size, c.size);
        const auto expected = render (fresh, c.scale);
        ASSERT_EQ (reused.getBounds(), expected.getBounds());
        int differing = 0, inked = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
            {
                const auto a = reused.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                inked += b.getAlpha() > 0 ? 1 : 0;
                // A pixel counts as differing when any channel is more than 2 apart.
                differing += (std::abs (a.getAlpha() - b.getAlpha()) > 2 || std::abs (a.getRed() - b.getRed()) > 2
                              || std::abs (a.getGreen() - b.getGreen()) > 2 || std::abs (a.getBlue() - b.getBlue()) > 2)
                                 ? 1
                                 : 0;
            }
        // At least a quarter of the pixels must be inked, so two empty renders cannot pass.
        EXPECT_GT (inked, expected.getWidth() * expected.getHeight() / 4);
        EXPECT_EQ (differing, 0);
        // Back to the fixture's size, so each case starts from layers built at 240 and scale 1.
        widget->setSize (240, 240);
    }
}

TEST (SpaceWidget, SurvivesEveryProductSizeAndMeterData)
{
    // The factory lets checkSurvives build fresh controls for its product sizes and meter data.
    checkSurvives ([] (VyrAudioProcessor& p)
                   { return std::make_unique<SpaceWidget> (p); });
}

TEST_F (SpaceFixture, IdleTimerDoesNotRepaint)
{
    PaintProbe probe;
    probe.setSize (240, 240);
    // The probe watches the whole control.
    probe.target = { 0, 0, 240, 240 };
    probe.addAndMakeVisible (*widget);
    Desk desk (probe);
    EXPECT_TRUE (probe.settle (400, 0.0));
    // While idle, its timer causes no repaint.
    EXPECT_EQ (probe.any, 0);

    setRaw (*proc, "quarn_reverbRad", 0.7f);
    // A parameter change does reach the probe as a repaint.
    EXPECT_TRUE (pumpUntil ([&]
                            { return probe.any > 0; }));
    // Taken out of the probe before the spark check runs on the control alone.
    probe.removeChildComponent (widget.get());

    // Its sparks fly: each repaints only where it was and is.
    expectSparksRepaintOnlyTheirBoxes (*widget, timerOf (*widget));
}
