/*
 * Supplies the polar controls with screen geometry, parameter access, spark simulation and
 * painting helpers. Angles are turns, converted to and from screen points by pointerFrom and
 * pointAt, which the spark and tick code builds on. ParamSet resolves up to six parameters once
 * and wraps their reads, writes, gestures and listeners. SparkStore ages the sparks in a fixed
 * array, SparkRepaints turns their old and new boxes into a short merged repaint list, and
 * paintSparks draws each spark inside the box of the same size. Most painters test the clip region
 * first and return early when a repaint misses them.
 */
#include "Ui/MainView/PolarCommon.h"

#include "Ui/Foundation/VyrPainting.h"

#include <cmath>

namespace vyrPolar
{
namespace
{
// Multiplies a fraction of a turn to give radians for the standard trig functions.
constexpr float twoPi = juce::MathConstants<float>::twoPi;
}

// Non-finite input gives 0, so a NaN angle never spreads into later geometry.
float frac (float x) noexcept
{
    if (! std::isfinite (x))
        return 0.0f;
    // For a tiny negative x such as -1e-9, x - floor(x) rounds to exactly 1.0f in float, so the
    // next line folds that case to 0 to keep the result below 1.
    float r = x - std::floor (x);
    return r >= 1.0f ? 0.0f : r;
}

Pointer pointerFrom (juce::Point<float> p, float cx, float cy) noexcept
{
    // dy is flipped because screen y grows downward, so angles grow counter-clockwise: a point
    // straight above the centre gives atan2 = pi/2, that is 0.25 turns, and one straight below
    // gives -0.25, which frac turns into 0.75.
    const float dx = p.x - cx, dy = cy - p.y;
    return { frac (std::atan2 (dy, dx) / twoPi), std::hypot (dx, dy) };
}

juce::Point<float> pointAt (float cx, float cy, float radius, float angle) noexcept
{
    // This is the inverse of pointerFrom, subtracting the sine for the same downward-y reason: an
    // angle of 0.25 at radius 10 gives (cx, cy - 10).
    return { cx + radius * std::cos (twoPi * angle), cy - radius * std::sin (twoPi * angle) };
}

juce::Colour accentFor (int themeId) noexcept
{
    static constexpr juce::uint32 accents[] = { 0xff38e0ff, 0xff22d3ee, 0xffe0a94e, 0xffff9e1a, 0xff00f0ff, 0xff5fe8c4 };
    // Ids outside 0..5 fall back to the first entry instead of indexing past the table.
    return juce::Colour (themeId >= 0 && themeId < 6 ? accents[themeId] : accents[0]);
}

void setUpControl (juce::Component& c)
{
    c.setOpaque (false);
    c.setWantsKeyboardFocus (false);
    c.setMouseClickGrabsKeyboardFocus (false);
    c.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    c.setViewportIgnoreDragFlag (true);
}

ParamSet::ParamSet (juce::AudioProcessorValueTreeState& t, std::initializer_list<const char*> parameterIds)
    : tree (t)
{
    // Only the first six IDs are kept, as the array holds six. count grows even when getParameter
    // returns null for an unknown ID, so index i always matches the i-th ID given.
    for (auto* id : parameterIds)
        if (count < (int) params.size())
            params[(size_t) count++] = tree.getParameter (id);
}

float ParamSet::read (int index, float fallback) const
{
    // Converts the normalised host value back into the parameter's own range. Indices out of range
    // and unresolved slots both return the fallback.
    if (auto* p = index >= 0 && index < count ? params[(size_t) index] : nullptr)
        return p->convertFrom0to1 (p->getValue());
    return fallback;
}

void ParamSet::write (int index, float value, bool force) const
{
    auto* p = index >= 0 && index < count ? params[(size_t) index] : nullptr;
    if (p == nullptr || ! std::isfinite (value))
        return;
    // The skip test runs in normalised space. Over a range of 0..1000, 1e-5 is 0.01 raw units, so
    // drag jitter below that sends nothing to the host.
    const float norm = p->convertTo0to1 (value);
    if (! force && std::abs (p->getValue() - norm) <= 1.0e-5f)
        return;
    p->setValueNotifyingHost (norm);
}

bool ParamSet::begin()
{
    // A second begin while a gesture is open returns false, and that caller must not call end.
    if (open)
        return false;
    open = true;
    for (int i = 0; i < count; ++i)
        if (auto* p = params[(size_t) i])
            p->beginChangeGesture();
    return true;
}

void ParamSet::end()
{
    // end without an open gesture does nothing, so each beginChangeGesture gets exactly one
    // endChangeGesture.
    if (! open)
        return;
    open = false;
    for (int i = 0; i < count; ++i)
        if (auto* p = params[(size_t) i])
            p->endChangeGesture();
}

void ParamSet::listen (juce::AudioProcessorValueTreeState::Listener* listener)
{
    // Listeners are keyed by paramID, so unresolved slots get none. unlisten must be given the
    // same listener to undo this.
    for (int i = 0; i < count; ++i)
        if (auto* p = params[(size_t) i])
            tree.addParameterListener (p->paramID, listener);
}

void ParamSet::unlisten (juce::AudioProcessorValueTreeState::Listener* listener)
{
    for (int i = 0; i < count; ++i)
        if (auto* p = params[(size_t) i])
            tree.removeParameterListener (p->paramID, listener);
}

//==============================================================================
void SparkStore::age (float lifeStep, float drift, float maxRadius) noexcept
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        // Works on a copy and writes back only survivors. Because kept never passes i, packing in
        // place overwrites only slots that were already read.
        auto s = sparks[(size_t) i];
        s.life -= lifeStep;
        // drift is a shared rotation added to every spark on top of its own velocity, and frac
        // keeps the angle in [0, 1).
        s.angle = frac (s.angle + s.angleVel + drift);
        s.radius += s.radiusVel;
        // A spark dies when its life runs out, when it falls to within 4 pixels of the centre, or
        // when it reaches maxRadius.
        if (s.life > 0.0f && s.radius > 4.0f && s.radius < maxRadius)
            sparks[(size_t) kept++] = s;
    }
    count = kept;
}

int SparkStore::timerSpawnCount (float level, float ticksPerSecond, juce::Random& random) const noexcept
{
    // Written as !(level > 0.06) so a NaN level also spawns nothing.
    if (! (level > 0.06f) || count >= 24)
        return 0;
    // Spawns per second scaled to a tick. At level 0.5 and 30 ticks/s the rate is 11/30 = 0.367,
    // giving 0 sparks plus one with chance 0.367. At level 1 and 5 ticks/s it is 3.76, giving 3 or
    // 4, which the cap cuts to 2. spawn then trims the result to the free slots.
    const float rate = (15.6f * level + 3.2f) / ticksPerSecond;
    int n = (int) std::floor (rate);
    if (random.nextFloat() < rate - std::floor (rate))
        ++n;
    return juce::jmin (n, 2);
}

juce::Rectangle<int> SparkStore::boxOf (const Spark& s, float cx, float cy) noexcept
{
    // paintSparks skips a spark whose glow box, grown by a pixel, the clip does not reach.
    const auto pos = pointAt (cx, cy, s.radius, s.angle);
    // The glow is 4.4 * size across, so it reaches 2.2 * size from the centre, plus one pixel for
    // antialiasing. A size-2 spark gives reach 5.4 and a box about 11 pixels square.
    const float reach = 2.2f * s.size + 1.0f;
    return juce::Rectangle<float> (pos.x - reach, pos.y - reach, 2.0f * reach, 2.0f * reach).getSmallestIntegerContainer();
}

bool insideCircle (juce::Rectangle<int> r, juce::Rectangle<float> circle) noexcept
{
    // An empty circle hides nothing, so every box is kept.
    if (circle.isEmpty())
        return false;
    const auto c = circle.getCentre();
    // The radius is taken from the bounds' width alone. Because a circle is convex, a rectangle
    // lies inside it exactly when all four corners do.
    const float r2 = 0.25f * circle.getWidth() * circle.getWidth();
    const auto f = r.toFloat();
    for (auto p : { f.getTopLeft(), f.getTopRight(), f.getBottomLeft(), f.getBottomRight() })
        if (p.getDistanceSquaredFrom (c) > r2)
            return false;
    return true;
}

void SparkRepaints::request (juce::Component& c, const SparkStore& store, float cx, float cy, juce::Rectangle<float> hidden)
{
    // Where the sparks were (faded, moved on or gone since), then where they are.
    std::array<juce::Rectangle<int>, 2 * SparkStore::capacity> areas {};
    int n = 0;
    for (int i = 0; i < numBoxes; ++i)
        areas[(size_t) n++] = boxes[(size_t) i];
    numBoxes = 0;
    for (int i = 0; i < store.count; ++i)
    {
        const auto box = SparkStore::boxOf (store.sparks[(size_t) i], cx, cy);
        // A hidden box is neither repainted now nor stored, so the next call does not repaint it
        // as an old box either.
        if (insideCircle (box, hidden))
            continue;
        areas[(size_t) n++] = box;
        boxes[(size_t) numBoxes++] = box;
    }

    // Two boxes become their union when it adds few pixels to theirs (a spark's old and new box
    // always do); repeated until no pair merges.
    auto size = [] (juce::Rectangle<int> r) { return r.getWidth() * r.getHeight(); };
    for (bool merged = true; merged;)
    {
        merged = false;
        for (int i = 0; i < n && ! merged; ++i)
            for (int j = i + 1; j < n; ++j)
            {
                const auto u = areas[(size_t) i].getUnion (areas[(size_t) j]);
                // The slack is 48 pixels. Two 10x10 boxes 2 pixels apart give a 12x10 union of
                // 120, which is within 100 + 100 + 48, so they merge. Boxes 20 pixels apart give
                // 300, so they stay separate.
                if (size (u) > size (areas[(size_t) i]) + size (areas[(size_t) j]) + 48)
                    continue;
                areas[(size_t) i] = u;
                // Removes j by moving the last box into its place, then restarts the scan, because
                // the grown box i may now merge with boxes already passed.
                areas[(size_t) j] = areas[(size_t) --n];
                merged = true;
                break;
            }
    }
    for (int i = 0; i < n; ++i)
        c.repaint (areas[(size_t) i]);
}

void paintSparks (juce::Graphics& g, const SparkStore& store, float cx, float cy, juce::Colour from, juce::Colour to,
                  float tintScale, float level)
{
    for (int i = 0; i < store.count; ++i)
    {
        const auto& s = store.sparks[(size_t) i];
        const auto pos = pointAt (cx, cy, s.radius, s.angle);
        // Uses the same reach as boxOf, so the clip test matches the area SparkRepaints asks to
        // repaint.
        const float reach = 2.2f * s.size + 1.0f;
        const juce::Rectangle<float> box (pos.x - reach, pos.y - reach, 2.0f * reach, 2.0f * reach);
        if (! vyrClipReaches (g, box))
            continue;
        // The clip is scoped to this spark's box for its two fills.
        const VyrNarrowClip narrow (g, box);
        const auto colour = from.interpolatedWith (to, juce::jlimit (0.0f, 1.0f, tintScale * s.tint));
        // Life fraction in [0, 1], with maxLife floored so a zero never divides. Both alphas fade
        // with it.
        const float l = juce::jlimit (0.0f, 1.0f, s.life / juce::jmax (s.maxLife, 1.0e-6f));
        const float glow = 4.4f * s.size, core = 2.0f * s.size;
        // Glow alpha grows with the level. A fresh spark at level 1 gets 0.075 * 1.32, about
        // 0.099.
        g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.075f * l * (level + 0.32f))));
        g.fillEllipse (pos.x - glow * 0.5f, pos.y - glow * 0.5f, glow, glow);
        g.setColour (colour.withAlpha (0.42f * l));
        g.fillEllipse (pos.x - core * 0.5f, pos.y - core * 0.5f, core, core);
    }
}

//==============================================================================
void paintSoftBloom (juce::Graphics& g, float x, float y, float radius, juce::Colour colour)
{
    // Radii under 4 are raised to 4, so even a tiny bloom stays visible.
    const float r = juce::jmax (radius, 4.0f);
    if (! vyrClipReachesCircle (g, x, y, r, 0.0f))
        return;
    juce::ColourGradient grad;
    grad.isRadial = true;
    grad.point1 = { x, y };
    grad.point2 = { x + r, y };
    // The alpha falls step by step from the centre to fully transparent at r, so the bloom has no
    // visible edge.
    grad.addColour (0.0, colour.withAlpha ((juce::uint8) 0x59));
    grad.addColour (0.16, colour.withAlpha ((juce::uint8) 0x3d));
    grad.addColour (0.38, colour.withAlpha ((juce::uint8) 0x1d));
    grad.addColour (0.62, colour.withAlpha ((juce::uint8) 0x0b));
    grad.addColour (0.84, colour.withAlpha ((juce::uint8) 0x03));
    grad.addColour (1.0, colour.withAlpha ((juce::uint8) 0));
    g.setGradientFill (grad);
    g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
}

void paintHandle (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, float bloomRadius, float dotDiameter)
{
    // The centre is rounded to whole pixels so the dot and highlight line up with the pixel grid.
    const auto c = juce::Point<float> (std::round (centre.x), std::round (centre.y));
    // The clip test covers the larger of the bloom, which paintSoftBloom also floors at 4, and the
    // dot.
    if (! vyrClipReachesCircle (g, c.x, c.y, juce::jmax (bloomRadius, 4.0f, 0.5f * dotDiameter), 0.0f))
        return;
    paintSoftBloom (g, c.x, c.y, bloomRadius, colour);
    g.setColour (colour);
    g.fillEllipse (c.x - 0.5f * dotDiameter, c.y - 0.5f * dotDiameter, dotDiameter, dotDiameter);
    // The highlight spans from hh above the centre down to the centre. A 10-pixel dot gives a 3.5
    // x 2.75 ellipse.
    const float hw = 0.35f * dotDiameter, hh = 0.275f * dotDiameter;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    g.fillEllipse (c.x - 0.5f * hw, c.y - hh, hw, hh);
}

void paintTick (juce::Graphics& g, float cx, float cy, float angle, float r0, float r1, juce::Colour colour, float width)
{
    const juce::Line<float> line (pointAt (cx, cy, r0, angle), pointAt (cx, cy, r1, angle));
    // The line's bounds grow by half the stroke width plus one pixel so the caps and antialiasing
    // are included.
    if (! vyrClipReaches (g, juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (0.5f * width + 1.0f)))
        return;
    g.setColour (colour);
    g.drawLine (line, width);
}

juce::Font labelFont (float height, bool bold, float kerning)
{
    juce::Font f (height, bold ? juce::Font::bold : juce::Font::plain);
    f.setExtraKerningFactor (kerning);
    return f;
}

void paintLabel (juce::Graphics& g, const juce::String& text, juce::Point<float> at, juce::Colour colour, float height,
                 float kerning, float boxWidth, float boxHeight)
{
    const juce::Rectangle<float> box (at.x - 0.5f * boxWidth, at.y - 0.5f * boxHeight, boxWidth, boxHeight);
    if (! vyrClipReaches (g, box))
        return;
    g.setColour (colour);
    g.setFont (labelFont (height, true, kerning));
    // With no ellipsis, text longer than the box is drawn as it is and not shortened.
    g.drawText (text, box, juce::Justification::centred, false);
}

void fillGradientDisc (juce::Graphics& g, float cx, float cy, float radius, juce::Colour top, float y0, juce::Colour bottom,
                       float y1)
{
    if (! vyrClipReachesCircle (g, cx, cy, radius, 0.0f))
        return;
    // The gradient is linear and vertical, whatever the disc's radius.
    g.setGradientFill (juce::ColourGradient (top, cx, y0, bottom, cx, y1, false));
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}

void paintBloom (juce::Graphics& g, float cx, float cy, float radius,
                 std::initializer_list<std::pair<double, juce::Colour>> stops)
{
    if (! vyrClipReachesCircle (g, cx, cy, radius, 0.0f))
        return;
    juce::ColourGradient grad;
    grad.isRadial = true;
    grad.point1 = { cx, cy };
    grad.point2 = { cx + radius, cy };
    for (const auto& [position, colour] : stops)
        grad.addColour (position, colour);
    // A transparent stop is appended at the edge after the caller's stops, so the bloom always
    // fades out at the radius.
    grad.addColour (1.0, juce::Colours::transparentBlack);
    g.setGradientFill (grad);
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}

void paintWell (juce::Graphics& g, float cx, float cy, float radius, float reach)
{
    // The shading runs from 0.45 * reach above the centre to 0.85 * reach below it, independent of
    // the disc's own radius.
    fillGradientDisc (g, cx, cy, radius, juce::Colour (0xff2a2e35), cy - 0.45f * reach, juce::Colour (0xff101216),
                      cy + 0.85f * reach);
    strokeCircle (g, cx, cy, radius, juce::Colours::white.withAlpha ((juce::uint8) 0x1a), 1.0f);
}

void fillInnerDisc (juce::Graphics& g, float cx, float cy, float radius)
{
    fillGradientDisc (g, cx, cy, radius, juce::Colour (0xff1c2026), cy - 0.5f * radius, juce::Colour (0xff0c0e12),
                      cy + 0.7f * radius);
}

void clipToDisc (juce::Graphics& g, float cx, float cy, float radius)
{
    juce::Path disc;
    disc.addEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    // The clip stays reduced on g until its saved state is restored.
    g.reduceClipRegion (disc);
}

void paintDiscRim (juce::Graphics& g, float cx, float cy, float radius)
{
    if (! vyrClipReachesCircle (g, cx, cy, radius, 0.5f * radius)) // the ticks reach in to 0.78 of the radius
        return;
    for (int k = 0; k < 24; ++k)
    {
        // Major ticks fall at k = 0, 8 and 16, that is angles 0, 1/3 and 2/3. They start at 0.78
        // of the radius instead of 0.86, and all ticks end at 0.96.
        const bool major = k % 8 == 0;
        paintTick (g, cx, cy, (float) k / 24.0f, (major ? 0.78f : 0.86f) * radius, 0.96f * radius,
                   juce::Colours::white.withAlpha ((juce::uint8) (major ? 0x38 : 0x1a)), major ? 1.15f : 0.75f);
    }
    strokeCircle (g, cx, cy, radius, juce::Colours::white.withAlpha ((juce::uint8) 0x24), 1.05f);
}

void paintTitle (juce::Graphics& g, const juce::String& title, float titleHeight, juce::Rectangle<int> titleBox,
                 const juce::String& caption, float captionHeight, juce::Rectangle<int> captionBox)
{
    // Each text is drawn only when the clip reaches its own box.
    if (g.clipRegionIntersects (titleBox))
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
        g.setFont (labelFont (titleHeight, true, 0.22f));
        g.drawText (title, titleBox, juce::Justification::centred, false);
    }
    if (g.clipRegionIntersects (captionBox))
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
        g.setFont (labelFont (captionHeight, false, 0.08f));
        g.drawText (caption, captionBox, juce::Justification::centred, false);
    }
}

const juce::String& separator()
{
    // A function-local static, built once on first call and shared by reference by every caller.
    static const juce::String dot (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
    return dot;
}

void strokeCircle (juce::Graphics& g, float cx, float cy, float radius, juce::Colour colour, float width)
{
    // The stroke width is passed as a margin so the clip test counts the outline's thickness.
    if (! vyrClipReachesCircle (g, cx, cy, radius, width))
        return;
    g.setColour (colour);
    g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, width);
}

void paintGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float alpha)
{
    // The radius is floored at 1 and the alpha clamped, so the gradient always has extent and a
    // valid colour.
    const float r = juce::jmax (radius, 1.0f);
    if (! vyrClipReachesCircle (g, centre.x, centre.y, r, 0.0f))
        return;
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)), centre.x, centre.y,
                                             juce::Colours::transparentBlack, centre.x + r, centre.y, true));
    g.fillEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
}
}
