/*
 * Tests HardwareKnob on its own and bound to a processor's parameter tree: how values turn into
 * text, how option-click and double-click resets behave, how mouse drags and wheel events are
 * handled, where the knob takes the mouse, and what it paints. Standalone knobs are driven
 * straight through their slider. Bound knobs get their values through setParam and pumpUntil,
 * because the slider only follows the parameter once the message loop has run. Desk sends real
 * mouse events and GestureCounter records the begin, change and end calls each action makes.
 * Painting checks render to images and compare pixels against colour or difference thresholds.
 */
#include "GuiTestUtil.h"
#include "OpenEditor.h"
#include "Ui/Controls/HardwareKnob.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/MainView/BasicMasteringView.h"
#include "Ui/Shell/AppShell.h"

using namespace vyrGui;
using vyrTest::setParam;

namespace
{
// A reset value of NaN means no explicit reset: the knob goes to 0 when 0 lies inside the range,
// and to the range's start otherwise.
const auto kNan = std::numeric_limits<double>::quiet_NaN();
// Held during presses to make option-clicks; a drag held with it afterwards must leave the value
// alone.
const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

// Red accent, so lit arc and highlighted labels are easy to tell from white and grey ink.
const juce::Colour red (0xffff0000);
// Passes mainly red, mostly opaque pixels: pure red passes, while white fails on its green and
// grey ink fails on its red. Antialiased edges that blend into the background can fall under these
// thresholds.
bool isAccent (juce::Colour c) { return c.getAlpha() > 120 && c.getRed() > 150 && c.getGreen() < 110 && c.getBlue() < 110; }

// The area is clipped to the image first, so probe boxes built around a dial near the image's edge
// only read pixels that exist.
int accentPixels (const juce::Image& img, juce::Rectangle<int> area)
{
    int n = 0;
    area = area.getIntersection (img.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += isAccent (img.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

// In the knob's own coordinates; every press, drag and pixel probe on the dial is aimed from here.
juce::Point<float> dialCentre (const HardwareKnob& k) { return k.slider.getBounds().toFloat().getCentre(); }

// A selector painted at two steps: inside its face (radius `face` around `c`) the two pictures differ
// only where a pointer lies - on the ray of step a's angle in one and of step b's in the other - and
// along both rays from `from` to `to` they do differ. Angles in degrees from 12 o'clock, clockwise.
void expectPointersAt (const juce::Image& a, const juce::Image& b, juce::Point<float> c, float face, float from, float to,
                       float angleA, float angleB, float halfWidth)
{
    // A colour distance above 24 counts as a change, so small antialiasing shifts between two
    // renders are not counted.
    auto differs = [&] (int x, int y) { return colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 24; };
    // Distance from p to the ray that starts at c and points along the given angle. Points behind
    // c are measured to c itself, so the ray does not extend backwards. At 0 degrees dir is (0,
    // -1), straight up because y grows downwards; at 90 degrees it is (1, 0).
    auto offRay = [&] (juce::Point<float> p, float degrees)
    {
        const float t = juce::degreesToRadians (degrees);
        const juce::Point<float> dir (std::sin (t), -std::cos (t));
        const auto v = p - c;
        const float along = v.x * dir.x + v.y * dir.y;
        // dir has unit length, so the cross product gives the perpendicular distance to the ray's
        // line.
        return along < 0.0f ? v.getDistanceFromOrigin() : std::abs (v.x * dir.y - v.y * dir.x);
    };
    int stray = 0, changed = 0;
    // The +1 on the bounds makes the square also cover the pixel that the truncated face edge only
    // partly reaches.
    for (int y = (int) (c.y - face); y <= (int) (c.y + face) + 1; ++y)
        for (int x = (int) (c.x - face); x <= (int) (c.x + face) + 1; ++x)
        {
            const juce::Point<float> p ((float) x + 0.5f, (float) y + 0.5f);
            // Pixels within 1.5 px of the face's rim are skipped because antialiasing at the edge
            // may differ there. Pixels that are the same in both pictures are skipped too.
            if (p.getDistanceFrom (c) > face - 1.5f || ! differs (x, y))
                continue;
            ++changed;
            // A changed pixel counts as stray only if it lies more than halfWidth + 2 px from both
            // rays; the 2 px allow for antialiased pointer edges.
            stray += std::min (offRay (p, angleA), offRay (p, angleB)) > halfWidth + 2.0f ? 1 : 0;
        }
    EXPECT_GT (changed, 0) << "the two steps paint the same face";
    EXPECT_EQ (stray, 0) << "of " << changed << " changed pixels, off both pointers' rays";
    // Along each ray, some pixel across the pointer's width differs at every radius it spans.
    for (float angle : { angleA, angleB })
    {
        const float t = juce::degreesToRadians (angle);
        int hits = 0, points = 0;
        // The radius is sampled in 1 px steps, trimmed by 2 px at each end where the pointer's tip
        // or base may taper.
        for (float r = from + 2.0f; r <= to - 2.0f; r += 1.0f, ++points)
        {
            bool hit = false;
            // (cos t, sin t) is perpendicular to the ray's direction, so this sweeps across the
            // pointer's width in half-pixel steps until one pixel differs.
            for (float across = -halfWidth; across <= halfWidth && ! hit; across += 0.5f)
                hit = differs ((int) std::floor (c.x + r * std::sin (t) + across * std::cos (t)),
                               (int) std::floor (c.y - r * std::cos (t) + across * std::sin (t)));
            hits += hit ? 1 : 0;
        }
        // Integer form of "at least 90 % of radii hit": 20 sampled radii need 18 hits.
        EXPECT_GE (hits * 10, points * 9) << "pointer at " << angle << " degrees: " << hits << " of " << points;
    }
}
}

// The unit chooses the format: seconds turn into milliseconds unless showSeconds is set, Hz
// switches to a k suffix from 1000, dB gets an explicit plus sign above zero, and x uses two
// decimals with no space.
TEST (HardwareKnob, ValueTextsByUnit)
{
    struct Case
    {
        const char* unit;
        double start, end, value;
        bool seconds;
        const char* text;
    };
    // For "%" the range matters: over 0..1 the value is scaled (0.5 shows as 50 %), while over
    // 0..100 it is shown as it stands with one decimal.
    const Case cases[] = {
        { "s", 0, 1, 0.0005, false, "0.5 ms" },
        { "s", 0, 1, 0.05, false, "50 ms" },
        { "s", 0, 1, 0.05, true, "0.050 s" },
        { "s", 0, 1, 0.25, true, "0.25 s" },
        { "Hz", 20, 20000, 2500, false, "2.5k Hz" },
        { "Hz", 20, 20000, 150, false, "150 Hz" },
        { "Hz", 20, 20000, 47.5, false, "47.5 Hz" },
        { "%", 0, 1, 0.5, false, "50 %" },
        { "%", 0, 100, 5, false, "5.0 %" },
        { "%", 0, 100, 12.5, false, "12.5 %" },
        { "dB", -24, 24, 0, false, "0.0 dB" },
        { "dB", -24, 24, 1.5, false, "+1.5 dB" },
        { "dB", -24, 24, -3, false, "-3.0 dB" },
        { "x", 1, 10, 1.5, false, "1.50x" },
        { "deg", -180, 180, 45, false, "45\xc2\xb0" },
        { "\xc2\xb0", -180, 180, -22.5, false, "-22.5\xc2\xb0" },
    };
    for (const auto& c : cases)
    {
        // CharPointer_UTF8 makes the multi-byte unit and text strings be read as UTF-8, so they
        // compare equal to what the knob builds.
        SCOPED_TRACE (juce::String (juce::CharPointer_UTF8 (c.unit)) + " " + juce::String (c.value));
        HardwareKnob knob ("Name", juce::String (juce::CharPointer_UTF8 (c.unit)), red, 60);
        knob.showSeconds = c.seconds;
        knob.slider.setRange (c.start, c.end);
        knob.slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.valueText(), juce::String (juce::CharPointer_UTF8 (c.text)));
    }

    // Other units show the parameter's own text, then the unit.
    auto proc = makeProcessor (15);
    // Bound constructor with an empty unit, against one with a unit: both show the parameter's own
    // text for the value, and only the second adds a space and the unit.
    HardwareKnob choice (proc->apvts, "masterLufs", "LUFS", {}, red, 60);
    HardwareKnob withUnit (proc->apvts, "masterLufs", "Target", "LUFS", red, 60);
    setParam (*proc, "masterLufs", 2.0f);
    // ASSERT stops the test if the attachment never carries the value over; the value texts below
    // would otherwise be read too early.
    ASSERT_TRUE (pumpUntil ([&]
                            { return choice.slider.getValue() == 2.0 && withUnit.slider.getValue() == 2.0; }));
    EXPECT_EQ (choice.valueText(), "-14");
    EXPECT_EQ (withUnit.valueText(), "-14 LUFS");
}

// After the option-press resets, the 40 px drag with Alt held must not move the value. Resetting
// from the name strip must give the same value.
TEST (HardwareKnob, OptionClickResetsWithoutStartingADrag)
{
    struct Case
    {
        double start, end, reset, expected;
    };
    const Case cases[] = {
        { 1, 20, kNan, 1 },     // 0 below the range: the start
        { -20, -5, kNan, -20 }, // 0 above the range: still the start
        { -10, 10, kNan, 0 },   // 0 inside the range
        { 0, 4, 2, 2 },         // an explicit reset value
        { 0, 4, 9, 4 },         // clamped into the range
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + ".." + juce::String (c.end));
        HardwareKnob knob ("Gain", {}, red, 60);
        knob.slider.setRange (c.start, c.end);
        // Starting at 75 % of the range means every case's reset is a visible change.
        knob.slider.setValue (c.start + 0.75 * (c.end - c.start));
        knob.resetValue = c.reset;
        Desk desk (knob);
        const auto centre = dialCentre (knob);
        desk.move (centre);
        desk.press (centre, alt);
        desk.drag (centre - juce::Point<float> (0, 40), alt);
        desk.release (centre - juce::Point<float> (0, 40), alt);
        EXPECT_DOUBLE_EQ (knob.slider.getValue(), c.expected);

        // Option-click on the name strip resets too.
        knob.slider.setValue (c.start + 0.5 * (c.end - c.start));
        // A point 18 px below textTop, near the left edge, lies in the name strip under the dial
        // and not on the dial itself.
        desk.click ({ 6.0f, (float) knob.textTop() + 18.0f }, alt);
        EXPECT_DOUBLE_EQ (knob.slider.getValue(), c.expected);
    }
}

// A bound knob's resets must reach the parameter inside begin/end gesture pairs so hosts can
// record them; the Step table gives the gestures each action is expected to make.
TEST (HardwareKnob, BoundKnobResetsAndDoubleClicksEachWriteOneGesture)
{
    auto proc = makeProcessor (15);
    HardwareKnob knob (proc->apvts, "compressor_threshold", "Thresh", "dB", red, 60);
    // Option-click and double-click on the name go to this reset value; a double-click on the dial
    // goes to the parameter's default instead, which the last step expects at -18 dB.
    knob.resetValue = -6.0;
    ASSERT_NE (knob.attachment, nullptr);
    Desk desk (knob);
    const auto centre = dialCentre (knob);
    const juce::Point<float> name (10.0f, (float) knob.textTop() + 18.0f);

    // Each press on the dial opens and closes a gesture of its own, so a double-click there makes
    // three; the resets elsewhere make exactly one.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        float expected;
        int gestures;
    };
    const Step steps[] = {
        { "option-click on the dial", [&]
          { desk.click (centre, alt); },
          -6.0f, 1 },
        { "double-click on the name", [&]
          { desk.doubleClick (name); },
          -6.0f, 1 },
        { "double-click on the dial: the parameter's default", [&]
          { desk.doubleClick (centre); },
          -18.0f, 3 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        // Each step starts from -40 dB, away from both reset targets, and waits for the slider.
        // This means the counter created next sees only this step's gestures.
        setParam (*proc, "compressor_threshold", -40.0f);
        ASSERT_TRUE (pumpUntil ([&]
                                { return knob.slider.getValue() == -40.0; }));
        GestureCounter gestures (*proc);
        s.act();
        EXPECT_NEAR (paramValue (*proc, "compressor_threshold"), s.expected, 1e-4f);
        EXPECT_EQ (gestures.begins ("compressor_threshold"), s.gestures);
        EXPECT_EQ (gestures.ends ("compressor_threshold"), s.gestures);
    }
}

TEST (HardwareKnob, RealDragWritesTheParameterInOneGestureAndFollowsTheHost)
{
    auto proc = makeProcessor (15);
    HardwareKnob knob (proc->apvts, "compressor_threshold", "Thresh", "dB", red, 60);
    Desk desk (knob);
    const auto centre = dialCentre (knob);
    GestureCounter gestures (*proc);
    desk.move (centre);
    desk.press (centre);
    // Five drag events of 10 px each. The parameter may change several times (changes >= 1) but
    // must stay within a single gesture.
    for (int dy = 10; dy <= 50; dy += 10)
        desk.drag (centre - juce::Point<float> (0.0f, (float) dy));
    desk.release (centre - juce::Point<float> (0.0f, 50.0f));

    // 250 pixels span the 60 dB range: 50 pixels up from -18 dB is -6 dB.
    EXPECT_NEAR (paramValue (*proc, "compressor_threshold"), -6.0f, 0.11f);
    EXPECT_EQ (gestures.begins ("compressor_threshold"), 1);
    EXPECT_EQ (gestures.ends ("compressor_threshold"), 1);
    EXPECT_GE (gestures.changes ("compressor_threshold"), 1);
    EXPECT_EQ (gestures.totalBegins(), 1);

    // A host-side write after the drag: the slider must follow it, and the text shows dB with one
    // decimal.
    setParam (*proc, "compressor_threshold", -33.0f);
    EXPECT_TRUE (pumpUntil ([&]
                            { return std::abs (knob.slider.getValue() + 33.0) < 1e-4; }));
    EXPECT_EQ (knob.valueText(), "-33.0 dB");
}

TEST (HardwareKnob, MissingParameterLeavesAnUnattachedKnob)
{
    auto proc = makeProcessor (15);
    HardwareKnob knob (proc->apvts, "noSuchParameter", "Ghost", "dB", red, 48);
    // With no parameter to attach to, the slider keeps its default 0..10 range and still drags at
    // 250 px per full range.
    EXPECT_EQ (knob.attachment, nullptr);
    EXPECT_EQ (knob.slider.getMinimum(), 0.0);
    EXPECT_EQ (knob.slider.getMaximum(), 10.0);
    Desk desk (knob);
    const auto centre = dialCentre (knob);
    desk.move (centre);
    desk.press (centre);
    desk.drag (centre - juce::Point<float> (0.0f, 25.0f));
    desk.release (centre - juce::Point<float> (0.0f, 25.0f));
    EXPECT_NEAR (knob.slider.getValue(), 1.0, 1e-6); // 25 of 250 pixels over 0..10
}

TEST (HardwareKnob, WrappingDragOnAFiveStepSelector)
{
    auto proc = makeProcessor (15);
    HardwareKnob knob (proc->apvts, "masterLufs", "LUFS", {}, juce::Colour (0xff67e8f9), 138);
    knob.selector = true;
    knob.topInset = 8;
    knob.resetValue = 2.0;
    knob.stepLabels = { "-23", "-16", "-14", "-11", "-9" };
    // 200 px over the four intervals between five steps gives 50 px per step. So from step 2,
    // dragging 100 px up lands on step 4, and the last case shows that ending exactly at the
    // maximum does not wrap to step 0.
    knob.slider.setMouseDragSensitivity (200);
    // With wrapping on, a drag past either end carries on from the other end, as the first, third
    // and last cases expect.
    knob.slider.wrapDrag = true;
    knob.setSize (220, 230);
    Desk desk (knob);
    const auto c = dialCentre (knob);

    struct Case
    {
        float startIndex;
        std::vector<float> dragsUp; // pointer positions above the press point, in order
        float expected;
    };
    const Case cases[] = {
        { 4, { 4 }, 0 },         // from the last step a little further up: the first
        { 4, { 4, 30, 54 }, 1 }, // 50 pixels beyond the end: the second
        { 0, { -4 }, 4 },        // from the first step a little down: the last
        { 2, { 50, 100 }, 4 },   // ending exactly at the top keeps the maximum
        { 1, { -30, -60 }, 4 },  // wraps below the start
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.startIndex) + " -> " + juce::String (k.expected));
        setParam (*proc, "masterLufs", k.startIndex);
        ASSERT_TRUE (pumpUntil ([&]
                                { return knob.slider.getValue() == (double) k.startIndex; }));
        GestureCounter gestures (*proc);
        desk.move (c);
        desk.press (c);
        for (float up : k.dragsUp)
            desk.drag (c - juce::Point<float> (0.0f, up));
        // Released where the last drag ended, so the release itself moves nothing further and
        // exactly one gesture is closed.
        desk.release (c - juce::Point<float> (0.0f, k.dragsUp.back()));
        EXPECT_EQ (paramValue (*proc, "masterLufs"), k.expected);
        EXPECT_EQ (gestures.begins ("masterLufs"), 1);
        EXPECT_EQ (gestures.ends ("masterLufs"), 1);
    }
}

TEST (HardwareKnob, WheelOverAKnobScrollsTheEnclosingView)
{
    juce::Viewport view;
    juce::Component content;
    content.setSize (200, 800);
    HardwareKnob knob ("Mix", "%", red, 60);
    knob.slider.setRange (0.0, 1.0);
    knob.slider.setValue (0.4);
    knob.setTopLeftPosition (20, 20);
    content.addAndMakeVisible (knob);
    // false keeps the viewport from deleting content, which is a stack object here and would
    // otherwise be freed twice.
    view.setViewedComponent (&content, false);
    view.setSize (220, 200);
    Desk desk (view);
    // A negative wheel delta over the knob must scroll the view down and leave the knob's value at
    // 0.4; the knob passes the wheel on instead of using it.
    desk.wheel (knob.getBounds().toFloat().getCentre(), -0.5f);
    EXPECT_GT (view.getViewPositionY(), 0);
    EXPECT_EQ (knob.slider.getValue(), 0.4);
}

TEST (HardwareKnob, OnlyTheDialAndTheTextStripTakeTheMouse)
{
    HardwareKnob knob ("Mix", "%", red, 60); // bounds 68 x 88, dial centred at (34, 30)
    // Until resized() lays the dial out, the slider is 1x1 and the knob accepts hits anywhere in
    // its bounds.
    knob.slider.setBounds (0, 0, 1, 1);
    EXPECT_TRUE (knob.hitTest (2, 2)) << "dial not laid out: the whole bounds";
    knob.resized();
    EXPECT_TRUE (knob.hitTest (34, 30));
    EXPECT_TRUE (knob.hitTest (34, 2));
    EXPECT_FALSE (knob.hitTest (2, 2)); // corner beside the dial
    EXPECT_TRUE (knob.hitTest (1, 61)); // text strip 60..81
    EXPECT_TRUE (knob.hitTest (66, 81));
    EXPECT_FALSE (knob.hitTest (1, 83)); // below the strip
    // The slider's own hit area is round: its top-left corner misses while a point on the top edge
    // near the centre hits.
    EXPECT_FALSE (knob.slider.hitTest (1, 1));
    EXPECT_TRUE (knob.slider.hitTest (30, 1));

    // Step labels widen the dial's circle by half the label band, at least 12 pixels.
    knob.stepLabels = { "A", "B" };
    // The existing comment gives a radius of 42: x + 41 is just inside and x + 44 just outside,
    // bracketing the edge.
    knob.setSize (120, 120);
    const auto c = dialCentre (knob); // band 18: radius 30 + 12
    EXPECT_TRUE (knob.hitTest ((int) c.x + 41, (int) c.y));
    EXPECT_FALSE (knob.hitTest ((int) c.x + 44, (int) c.y));
}

TEST (HardwareKnob, ValueArcFollowsThePolarity)
{
    struct Case
    {
        bool bipolar;
        double value;
        bool leftLit, rightLit; // arc at 9 and at 3 o'clock
    };
    const Case cases[] = {
        { false, 0.0, false, false },
        { false, 1.0, true, true },
        { false, 0.4, true, false },
        { true, 0.5, false, false },
        { true, 1.0, false, true },
        { true, 0.0, true, false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String ((int) k.bipolar) + " " + juce::String (k.value));
        HardwareKnob knob ("Pan", {}, red, 60);
        knob.bipolar = k.bipolar;
        knob.slider.setRange (0.0, 1.0);
        knob.slider.setValue (k.value);
        knob.setBounds (0, 0, 68, 88);
        const auto img = render (knob);
        const auto c = dialCentre (knob);
        // Two 5x5 probes sit on the ring at 9 and 3 o'clock. A unipolar arc grows from the start,
        // so 0.4 lights only the left probe. A bipolar arc grows from 12 o'clock, so 0.5 lights
        // neither probe.
        const int R = (int) knob.ringRadius();
        EXPECT_EQ (accentPixels (img, { (int) c.x - R - 2, (int) c.y - 2, 5, 5 }) > 0, k.leftLit);
        EXPECT_EQ (accentPixels (img, { (int) c.x + R - 2, (int) c.y - 2, 5, 5 }) > 0, k.rightLit);
    }
}

TEST (HardwareKnob, CurrentStepLabelIsHighlighted)
{
    HardwareKnob knob ("Mode", {}, red, 60);
    knob.selector = true; // no value arc near the labels
    knob.stepLabels = { "A", "B", "C", "D", "E" };
    knob.slider.setRange (0.0, 4.0);
    knob.slider.setValue (3.7); // truncated: step 3
    knob.setBounds (0, 0, 130, 130);
    const auto img = render (knob);
    const auto c = dialCentre (knob);
    // Labels sit 13 px outside the ring at -135 + 67.5 i degrees, spreading five steps over 270
    // degrees; each label gets a 28x14 box around its centre.
    const float r = knob.ringRadius() + 13.0f;
    for (int i = 0; i < 5; ++i)
    {
        const float a = juce::degreesToRadians (-135.0f + 67.5f * (float) i);
        const juce::Rectangle<int> box ((int) (c.x + r * std::sin (a)) - 14, (int) (c.y - r * std::cos (a)) - 7, 28, 14);
        EXPECT_EQ (accentPixels (img, box) > 0, i == 3) << "label " << i;
    }
}

// The edition's loudness selector, in the real editor, turns its pointer to the chosen step:
// A = 270 p - 135 degrees, p the step's share of the range (-135, -67.5, 0, 67.5 and 135 degrees for
// the five targets), the pointer a bar from a third of the face to its edge.
TEST (HardwareKnob, LoudnessSelectorPointsAtTheChosenStepInTheEditor)
{
    OpenEditor open (15);
    ASSERT_NE (open.editor, nullptr);
    auto& editor = *open.editor;
    ASSERT_NE (editor.shell.mainView, nullptr);
    auto& knob = *editor.shell.mainView->lufsKnob;
    ASSERT_TRUE (knob.selector);
    // The editor painted over the knob's area: the selector with whatever the view draws around it.
    const auto area = editor.getLocalArea (&knob, knob.getLocalBounds());
    // Converted to coordinates relative to the snapshot area, because each snapshot starts at the
    // area's top-left corner.
    const auto c = editor.getLocalPoint (&knob, dialCentre (knob)) - area.getPosition().toFloat();
    // The face is trimmed to 93 % so the rim and whatever the view draws around the knob stay
    // outside the comparison.
    const float face = 0.93f * knob.faceRadius();
    juce::Image shot[5];
    for (int step = 0; step < 5; ++step)
    {
        setParam (*open.proc, "masterLufs", (float) step);
        ASSERT_TRUE (pumpUntil ([&] { return knob.slider.getValue() == (double) step; }));
        // Snapshots come from the whole editor, clipped to the knob's area, so anything drawn over
        // the knob counts as well.
        shot[step] = editor.createComponentSnapshot (area, true, 1.0f);
        savePng (shot[step], "lufs-selector-step-" + juce::String (step));
    }
    savePng (render (knob, 3.0f), "lufs-selector-3x-at-minus-9");
    // Half of the bar's width, which is at least 2.45 px, plus 1 px for antialiasing.
    const float barHalf = 0.5f * std::max (0.054f * knob.faceRadius(), 2.45f) + 1.0f;
    // These pairs cover every step at least once; each pair is checked with the angle formula, for
    // example step 1 at 270 * 1 / 4 - 135 = -67.5 degrees.
    const std::pair<int, int> pairs[] = { { 0, 4 }, { 1, 3 }, { 2, 0 }, { 3, 4 } };
    for (auto [a, b] : pairs)
    {
        SCOPED_TRACE (juce::String (a) + " against " + juce::String (b));
        expectPointersAt (shot[a], shot[b], c, face, face / 3.0f, 0.97f * face, 270.0f * a / 4.0f - 135.0f, 270.0f * b / 4.0f - 135.0f,
                          barHalf);
    }
}

// A small selector (the FX chain page's) points too: its pointer is a dark line from 0.55 to 0.88
// of the face's radius.
TEST (HardwareKnob, SmallSelectorPointsAtTheChosenStep)
{
    HardwareKnob knob ("Mode", {}, red, 70);
    knob.selector = true;
    knob.stepLabels = { "A", "B", "C" };
    // An interval of 1 keeps the slider on whole steps, so each setValue below selects exactly one
    // step.
    knob.slider.setRange (0.0, 2.0, 1.0);
    knob.setBounds (0, 0, 110, 130);
    const auto c = dialCentre (knob);
    const float F = knob.faceRadius();
    juce::Image shot[3];
    for (int step = 0; step < 3; ++step)
    {
        knob.slider.setValue (step, juce::sendNotificationSync);
        // Rendered at scale 2, so the centre, face radius, pointer radii and half-width passed
        // below are all doubled to match.
        shot[step] = render (knob, 2.0f);
    }
    savePng (shot[0], "small-selector-step-0");
    const float half = 0.5f * std::max (0.058f * F, 2.6f);
    // The angles are 135 * step - 135: -135, 0 and 135 degrees for the three steps.
    const std::pair<int, int> pairs[] = { { 0, 2 }, { 1, 0 } };
    for (auto [a, b] : pairs)
        expectPointersAt (shot[a], shot[b], c * 2.0f, 2.0f * (F - 1.5f), 2.0f * 0.55f * F, 2.0f * 0.88f * F, 135.0f * a - 135.0f,
                          135.0f * b - 135.0f, 2.0f * half);
}

// Contains no expectations: the test passes if painting at zero, tiny and 1x1 sizes returns, in
// every mix of selector and skirt.
TEST (HardwareKnob, TinyAndOddSizesPaint)
{
    for (int size : { 0, 3, 39, 100 })
        for (bool sel : { false, true })
            for (bool skirt : { false, true })
            {
                HardwareKnob knob ("Tiny", "dB", red, size);
                knob.selector = sel;
                knob.skirted = skirt;
                knob.stepLabels = sel ? juce::StringArray { "1" } : juce::StringArray();
                knob.resized();
                render (knob);
                knob.setSize (1, 1);
                render (knob);
            }
}

TEST (HardwareKnob, RendersInEveryIdentity)
{
    for (int id = 0; id < kNumThemes; ++id)
    {
        const auto& theme = kThemes[id];
        juce::Component sheet;
        sheet.setSize (760, 250);
        std::vector<std::unique_ptr<HardwareKnob>> knobs;
        auto add = [&] (HardwareKnob* k, int x, int y, double v)
        {
            k->light = theme.light;
            // Unbound knobs come with a 0..10 range, so those are changed to 0..1, while knobs
            // given their own range, such as thresh, are left alone.
            if (k->slider.getMaximum() == 10.0)
                k->slider.setRange (0.0, 1.0);
            k->slider.setValue (v);
            k->setTopLeftPosition (x, y);
            sheet.addAndMakeVisible (*k);
            // knobs is declared after sheet, so the knobs it owns are destroyed before the sheet
            // that shows them.
            knobs.emplace_back (k);
        };
        add (new HardwareKnob ("Drive", "%", theme.accentColour(), 62), 10, 20, 0.62);
        auto* pan = new HardwareKnob ("Balance", "%", theme.accent2Colour(), 48);
        pan->bipolar = true;
        add (pan, 90, 30, 0.3);
        auto* thresh = new HardwareKnob ("Thresh", "dB", theme.accentColour(), 56);
        thresh->skirted = true;
        thresh->slider.setRange (-60.0, 0.0);
        add (thresh, 150, 20, -18.0);
        auto* atk = new HardwareKnob ("Atk", "s", theme.accentColour(), 36);
        add (atk, 220, 30, 0.3);
        auto* mode = new HardwareKnob ("Mode", {}, theme.accentColour(), 70);
        mode->selector = true;
        mode->stepLabels = { "A", "B", "C" };
        mode->slider.setRange (0.0, 2.0, 1.0);
        add (mode, 270, 10, 1.0);
        // add() only places the knob, so its larger bounds for the step labels are set afterwards.
        mode->setSize (110, 130);
        auto* lufs = new HardwareKnob ("LUFS", {}, juce::Colour (0xff67e8f9), 138);
        lufs->selector = true;
        lufs->topInset = 8;
        lufs->stepLabels = { "-23", "-16", "-14", "-11", "-9" };
        lufs->slider.setRange (0.0, 4.0, 1.0);
        add (lufs, 400, 0, 2.0);
        lufs->setSize (230, 240);

        auto img = renderPaint (sheet.getWidth(), sheet.getHeight(), [&] (juce::Graphics& g)
                                {
            vyrFillPageBackground (g, sheet.getLocalBounds(), id);
            sheet.paintEntireComponent (g, false); });
        // Counts pixels in the first knob's area that stand apart from the background colour
        // sampled at (2, 2); a blank render would have none.
        EXPECT_GT (countInk (img, { 10, 20, 70, 90 }, img.getPixelAt (2, 2), 12), 500);
        savePng (img, juce::String ("control-knobs-") + theme.key);
    }
}
