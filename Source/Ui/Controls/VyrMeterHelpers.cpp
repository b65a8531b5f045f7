/*
 * Helpers shared by the level meters: window and scroll visibility checks, LED-row geometry and
 * colouring for a dBFS mode (0) and three K modes (1 to 3), peak-hold ballistics, LED and scale
 * painting, small colour and text utilities, and a spectrum band lookup. `segmentRange` fixes each
 * mode's integer thresholds. `segmentRect` places those thresholds bottom-up or left-to-right, and
 * `paintLedRow` lights them with `zoneColour`, `paintTrapezoid` and `paintLedBloom`. `paintVScale`
 * labels the rows with the same height and gap arithmetic as vertical `segmentRect`.
 * `SteppedPeakHold` feeds `PeakHold::push` at fixed steps counted by `StepClock`.
 * `vyrShowingInWindow` keeps function-static state shared by every caller.
 */
#include "Ui/Controls/VyrMeterHelpers.h"

#include "Core/PluginProcessor.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrXEvents.h"

#include <cmath>

using juce::Colour;
using juce::Rectangle;

// Walks from the component up to its root. Any hidden ancestor, or the component itself, yields
// null; otherwise it returns the root's peer, which is null when the root is not on the desktop.
juce::ComponentPeer* vyrWindowShowing (const juce::Component& c)
{
    const juce::Component* top = &c;
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (! p->isVisible())
            return nullptr;
        top = p;
    }
    return top->getPeer();
}

bool vyrShowingInWindow (const juce::Component& c)
{
    auto* peer = vyrWindowShowing (c);
    if (peer == nullptr)
        return false;
    // One cached answer serves all callers and is asked again only for a different peer, after
    // more than 100 ms, or when the counter went backwards. For example, calls at 0, 50 and 120 ms
    // on one peer query at 0 and 120 only.
    static const juce::ComponentPeer* askedPeer = nullptr;
    static double askedAt = 0.0;
    static bool minimised = false;
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (peer != askedPeer || now - askedAt > 100.0 || now < askedAt)
    {
        askedPeer = peer;
        askedAt = now;
        minimised = peer->isMinimised();
        // The question waits for the server's reply, which reads any events behind it.
        vyrXEvents::wakeIfStranded();
    }
    return ! minimised;
}

// Besides being showing and at least 1 px in each direction, the component must overlap the view
// area of its nearest enclosing Viewport. The overlap test is strict, so a component whose edge
// merely touches the view counts as not visible.
bool vyrVisibleInScroll (const juce::Component& c)
{
    if (! vyrShowingInWindow (c))
        return false;
    if (c.getWidth() < 1 || c.getHeight() < 1)
        return false;

    const juce::Viewport* viewport = nullptr;
    // Only the nearest Viewport is tested; any outer viewport further up is not consulted.
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if ((viewport = dynamic_cast<const juce::Viewport*> (p)) != nullptr)
            break;
    if (viewport == nullptr)
        return true;

    auto* viewed = viewport->getViewedComponent();
    if (viewed == nullptr)
        return true;

    const auto mine = viewed->getLocalArea (&c, c.getLocalBounds());
    const auto view = viewport->getViewArea();
    return ! mine.isEmpty() && ! view.isEmpty() && mine.getRight() > view.getX() && view.getRight() > mine.getX() && mine.getBottom() > view.getY() && view.getBottom() > mine.getY();
}

namespace vyrMeter
{
namespace
{
const Colour red { 0xffff2b2b }, amber { 0xffffae42 }, lime { 0xffccff00 }, blue { 0xff00afff }, green { 0xff22c55e };
}

// Mode 0 gives thresholds -30..0 (31 segments); mode 1 gives -12..+12 (25); any other mode gives a
// single threshold at 0.
void segmentRange (int mode, int& lowest, int& count) noexcept
{
    if (mode == 0)
        lowest = -30, count = 31;
    else if (mode >= 1 && mode <= 3)
        lowest = -kNumber (mode), count = 2 * kNumber (mode) + 1;
    else
        lowest = 0, count = 1;
}

// Splits the inner area into n equal cells separated by fixed gaps. Vertical index 0 is the bottom
// cell, horizontal index 0 the left. For example, height 100 with n = 31 gives cells of (100 -
// 40.5) / 31, about 1.92 px.
Rectangle<float> segmentRect (Rectangle<float> inner, int i, int n, bool vertical) noexcept
{
    if (vertical)
    {
        const float gap = 1.35f;
        const float sh = (inner.getHeight() - gap * (float) (n - 1)) / (float) n;
        return { inner.getX(), inner.getY() + inner.getHeight() - (float) (i + 1) * (sh + gap) + gap, inner.getWidth(), sh };
    }
    const float gap = 1.5f;
    const float sw = (inner.getWidth() - gap * (float) (n - 1)) / (float) n;
    return { inner.getX() + (float) i * (sw + gap), inner.getY(), sw, inner.getHeight() };
}

// Insets 1.4 px horizontally and 1.2 px vertically inside the row's border, never below zero size.
Rectangle<float> ledRowInner (Rectangle<float> area) noexcept
{
    return { area.getX() + 1.4f, area.getY() + 1.2f, juce::jmax (area.getWidth() - 2.8f, 0.0f), juce::jmax (area.getHeight() - 2.4f, 0.0f) };
}

double systemClockMs() { return juce::Time::getMillisecondCounterHiRes(); }

// The tiny offset turns 0 into about -240 dB, which the clamp lifts to -100. Negative or NaN input
// gives -100, and results are capped at kMaxDb; 0.5 gives about -6.02.
float toDb (float linear) noexcept
{
    const double x = (double) linear + 1e-12;
    if (! (x > 0.0)) // also NaN
        return -100.0f;
    const double db = 20.0 * std::log10 (x);
    return (float) juce::jlimit (-100.0, (double) kMaxDb, db);
}

// The span of each K mode's scale on either side of 0; unknown modes give 0.
int kNumber (int mode) noexcept
{
    switch (mode)
    {
        case 1:
            return 12;
        case 2:
            return 14;
        case 3:
            return 20;
        default:
            return 0;
    }
}

// The thresholds lowest first, matching segment indices.
std::vector<int> segments (int mode)
{
    int lowest = 0, count = 0;
    segmentRange (mode, lowest, count);
    std::vector<int> t ((size_t) count);
    for (int i = 0; i < count; ++i)
        t[(size_t) i] = lowest + i;
    return t;
}

// K modes label ±k, ±k/2 and 0, with a plus sign above zero; mode 2 (k = 14) gives +14, +7, 0, -7,
// -14. Integer halving makes mode 1 give ±6 and mode 3 give ±10.
bool scaleLabelAt (int threshold, int mode, juce::String& text)
{
    if (mode == 0)
    {
        for (int t : { -30, -24, -18, -12, -6, -3, 0 })
            if (t == threshold)
            {
                text = juce::String (t);
                return true;
            }
        return false;
    }
    if (mode >= 1 && mode <= 3)
    {
        const int k = kNumber (mode);
        for (int t : { k, k / 2, 0, -k / 2, -k })
            if (t == threshold)
            {
                text = t > 0 ? "+" + juce::String (t) : juce::String (t);
                return true;
            }
        return false;
    }
    if (threshold != 0)
        return false;
    text = "0";
    return true;
}

// Modes above 3 still take the K caption, with the number 0.
juce::String modeCaption (int mode)
{
    if (mode <= 0)
        return "dBFS";
    return juce::String::fromUTF8 ("K \xc2\xb7 0\xe2\x89\xa1\xe2\x88\x92") + juce::String (kNumber (mode));
}

// In dBFS, 0 and up is red, -3..-1 amber, -11..-4 lime, lower blue. In mode 1 (k = 12), 12 is red,
// 9..11 amber, 1..8 lime, and 0 and below green.
Colour zoneColour (int t, int mode) noexcept
{
    if (mode == 0)
        return t >= 0 ? red : (t >= -3 ? amber : (t >= -11 ? lime : blue));
    const int k = kNumber (mode);
    return t >= k ? red : (t >= k - 3 ? amber : (t >= 1 ? lime : green));
}

float PeakHold::push (float readingDb, float dtSeconds) noexcept
{
    // Clamping dt to 0.1 ms..250 ms keeps the window size and the fall finite after stalls or zero
    // intervals.
    float dt = dtSeconds;
    if (! (dt >= 0.0001f)) // also NaN
        dt = 0.0001f;
    dt = juce::jmin (dt, 0.25f);

    // Readings at or below -70 dB, or non-finite, collapse to the -120 floor so silence never
    // holds a value.
    const float v = (std::isfinite (readingDb) && readingDb > -70.0f) ? readingDb : -120.0f;
    if (held <= -70.0f)
        held = -120.0f;

    ring[writeIndex] = v;
    writeIndex = (writeIndex + 1) % 8;
    if (count < 8)
        ++count;

    // The window covers about 80 ms of pushes, at least 2 and at most the 8 stored. At dt = 1/60
    // s, ceil(4.8) gives the last 5 readings.
    const int window = juce::jmax (2, (int) std::ceil (0.08f / dt));
    const int n = juce::jmin (count, window);
    float p = -120.0f;
    for (int i = 1; i <= n; ++i)
        p = juce::jmax (p, ring[(writeIndex - i + 8) % 8]);

    float candidate;
    // A new peak equal to or above the held value restarts a 1.5 s hold.
    if (p >= held)
    {
        holdTimer = 1.5f;
        candidate = p;
    }
    else if (holdTimer > 0.0f)
    {
        holdTimer -= dt;
        candidate = held;
    }
    else
    {
        // After the hold, the value falls at about 11.76 dB per second but never below the current
        // window peak.
        candidate = juce::jmax (held - 11.764706f * dt, p);
    }

    candidate = juce::jmax (candidate, -120.0f);
    // Anything at or below -70 snaps to -120, so dbText shows its silence text rather than a
    // creeping number.
    held = candidate > -70.0f ? candidate : -120.0f;
    return held;
}

int StepClock::advance (double nowMs, double maxSeconds) noexcept
{
    // The first call only seeds the clock and reports one step, so a new meter updates at once.
    if (lastMs <= 0.0)
    {
        lastMs = nowMs;
        carry = 0.0;
        return 1;
    }
    double elapsed = (nowMs - lastMs) / 1000.0;
    // lastMs stays put here, so after a backwards jump no steps come until time passes the old
    // stamp.
    if (! (elapsed > 0.0)) // no time passed, the clock stepped back, or NaN
        return 0;
    lastMs = nowMs;
    // Capping each interval at maxSeconds keeps a long pause from producing a burst of catch-up
    // steps.
    carry += juce::jmin (elapsed, maxSeconds);
    // The epsilon keeps floating error from losing a step. If stepSeconds were 0.01, a 25 ms
    // interval gives 2 steps and carries 5 ms.
    const int steps = (int) std::floor (carry / stepSeconds + 1e-9);
    carry = juce::jmax (0.0, carry - steps * stepSeconds);
    return steps;
}

float SteppedPeakHold::update (float readingDb, double nowMs, double maxPauseSeconds) noexcept
{
    // A second look at the same instant (a repeated paint) sees nothing new.
    if (clock.lastMs > 0.0 && ! (nowMs > clock.lastMs))
        return hold.held;
    // Non-finite readings are ignored; the highest reading since the last step is what each step
    // pushes.
    if (std::isfinite (readingDb))
        pending = juce::jmax (pending, readingDb);
    const int steps = clock.advance (nowMs, maxPauseSeconds);
    // Every step of a catch-up pushes the same pending maximum, so the hold ages by the full
    // elapsed time.
    for (int i = 0; i < steps; ++i)
        hold.push (pending, (float) clock.stepSeconds);
    if (steps > 0)
    {
        hold.lastPushMs = nowMs;
        // The reset value lies below -70, so a step with no new reading pushes silence.
        pending = -1000.0f;
    }
    return hold.held;
}

Colour darkBase (int themeId) noexcept
{
    static const juce::uint32 bases[] = { 0xff243044, 0xff2a2148, 0xff2a2e35, 0xff2e2418, 0xff1c262c, 0xffd5ddd5 };
    // Themes outside 0..5 fall back to the colour of theme 2.
    return Colour (themeId >= 0 && themeId <= 5 ? bases[themeId] : 0xff2a2e35);
}

juce::String oneDecimal (float value)
{
    // Values within ±0.05 print as "0.0", so small negatives never show "-0.0".
    return juce::String (std::abs (value) < 0.05f ? 0.0f : value, 1);
}

// Shrinks the height by maxWidth/width, never below minHeight and never above the original. For
// example, text 120 px wide at height 12 with 90 px available gets height 9. Text can still
// overflow when minHeight wins.
juce::Font fontToFit (const juce::Font& font, const juce::String& text, float maxWidth, float minHeight)
{
    const float width = font.getStringWidthFloat (text);
    if (width <= maxWidth || width <= 0.0f)
        return font;
    const float height = juce::jmax (minHeight, font.getHeight() * juce::jmax (maxWidth, 0.0f) / width);
    return font.withHeight (juce::jmin (height, font.getHeight()));
}

juce::String dbText (float db)
{
    // Non-finite values and those at or below -70 dB print as a fixed symbol instead of a number.
    if (! std::isfinite (db) || db <= -70.0f)
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e");
    return oneDecimal (db);
}

Colour withAlpha (Colour c, float a) noexcept
{
    // Clamps a to 0..1 before rounding to a byte; 0.5 gives 128.
    const auto byte = a <= 0.0f ? 0 : (a >= 1.0f ? 255 : juce::roundToInt (a * 255.0f));
    return c.withAlpha ((juce::uint8) byte);
}

Colour brightened (Colour c, float k) noexcept
{
    // Each channel keeps 1/(1+k) of its distance to white. With k = 0.35, 100 becomes 255 -
    // 155/1.35, truncated to 140.
    auto f = [k] (juce::uint8 v)
    { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) / (1.0f + k)); };
    return Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

int ledBloomLayers (Rectangle<float> area, Colour colour, float intensity, BloomLayer (&layers)[2])
{
    // No glow for areas under 0.4 px or intensity at or below 0.01, NaN included.
    if (area.getWidth() < 0.4f || area.getHeight() < 0.4f || ! (intensity > 0.01f))
        return 0;
    const float k = juce::jlimit (0.0f, 1.5f, intensity);
    const float m = juce::jmin (area.getWidth(), area.getHeight());
    // The spread grows with the smaller side within 2..2.5 px; a 3 px segment gets 2.1 px.
    const float spread = juce::jlimit (2.0f, 2.5f, 1.5f + 0.2f * m);
    const auto glow = colour.interpolatedWith (juce::Colours::white, 0.08f);
    layers[0] = { area.expanded (spread), withAlpha (glow, 0.045f * k) };
    layers[1] = { area.expanded (0.4f * spread), withAlpha (glow, 0.1f * k) };
    return 2;
}

void paintLedBloom (juce::Graphics& g, Rectangle<float> area, Colour colour, float intensity)
{
    // Plain anti-aliased rectangles: a corner of at most 0.7 px is below what a faint glow can
    // show, and no path is built per glow.
    BloomLayer layers[2];
    for (int i = 0, n = ledBloomLayers (area, colour, intensity, layers); i < n; ++i)
    {
        g.setColour (layers[i].colour);
        g.fillRect (layers[i].area);
    }
}

void paintTrapezoid (juce::Graphics& g, Rectangle<float> area, Colour colour, bool lit, bool vertical, bool withBloom)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The negated tests also reject NaN sizes.
    if (! (w >= 0.5f) || ! (h >= 0.5f))
        return;
    if (lit && withBloom)
        paintLedBloom (g, area, colour, 1.0f);

    juce::Path shape;
    shape.startNewSubPath (x, y);
    shape.lineTo (x + w, y);
    // The last corner is pulled in to 92%, so vertical segments get a slanted bottom edge and
    // horizontal ones a slanted right edge.
    if (vertical)
        shape.lineTo (x + w, y + 0.92f * h);
    else
        shape.lineTo (x + 0.92f * w, y + h);
    shape.lineTo (x, y + h);
    shape.closeSubPath();

    g.setColour (withAlpha (colour, lit ? 1.0f : 0.1f));
    g.fillPath (shape);
    // An unlit segment is only a 10% tint with a dark outline; lit ones add an edge, a gloss over
    // the top 55% and a left highlight strip.
    if (! lit)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
        g.strokePath (shape, juce::PathStrokeType (0.55f));
        return;
    }

    g.setColour (withAlpha (colour, 0.55f));
    g.strokePath (shape, juce::PathStrokeType (1.05f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    juce::Graphics::ScopedSaveState save (g);
    // Narrow the clip to the segment first: clipping to a path turns the whole current clip into
    // an edge table, which for a large component costs more than the segment itself.
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.reduceClipRegion (shape);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x66), x, y,
                                             juce::Colours::transparentBlack, x, y + 0.55f * h, false));
    g.fillRect (area);
    g.setColour (withAlpha (brightened (colour, 0.35f), 0.55f));
    g.fillRect (x + 0.6f, y + 0.4f, juce::jmax (0.22f * w, 0.8f), h - 0.8f);
}

void paintLedRow (juce::Graphics& g, Rectangle<float> area, float level, int mode, bool vertical, float peak)
{
    int lowest = 0, n = 0;
    segmentRange (mode, lowest, n);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (n < 1 || ! (w > 0.0f) || ! (h > 0.0f))
        return;

    // A meter's timer mostly repaints a few segments well inside the row: there the rounded body is
    // a plain rectangle and the outlines are out of reach, so no path is built for them. (The band
    // along the edges is asked for itself: the clip's bounds may span other areas repainted in the
    // same pass.)
    const auto band = area.expanded (1.0f);
    const auto core = area.reduced (3.5f);
    // The rounded body and bevel outlines need a path only when the clip touches the 3.5 px band
    // along the row's border.
    const bool edgesReached = vyrClipReaches (g, band)
                              && (core.isEmpty() || vyrClipReaches (g, band.withBottom (core.getY()))
                                  || vyrClipReaches (g, band.withTop (core.getBottom()))
                                  || vyrClipReaches (g, { band.getX(), core.getY(), core.getX() - band.getX(), core.getHeight() })
                                  || vyrClipReaches (g, { core.getRight(), core.getY(), band.getRight() - core.getRight(), core.getHeight() }));
    g.setColour (Colour (0xff05070c));
    if (edgesReached)
        g.fillRoundedRectangle (area, 2.5f);
    else
        g.fillRect (area);
    // Truncating snaps the top highlight to a whole pixel row so it stays one crisp line.
    const int hy = (int) (y + 0.8f);
    if (w - 2.0f > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
        g.fillRect (x + 1.0f, (float) hy, w - 2.0f, 1.0f);
    }
    if (edgesReached)
    {
        const Rectangle<float> bevel (x + 0.6f, y + 0.6f, juce::jmax (w - 1.2f, 0.0f), juce::jmax (h - 1.2f, 0.0f));
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xbf));
        g.drawRoundedRectangle (bevel, 2.5f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x24));
        g.drawRoundedRectangle (area, 2.5f, 1.0f);
    }

    const auto inner = ledRowInner (area);
    // A NaN level lights nothing; levels are compared, never used as sizes.
    // A meter's timer repaints only the segments that moved: the others' shapes are not built.
    for (int i = 0; i < n && (float) (lowest + i) <= level; ++i)
        if (const auto s = segmentRect (inner, i, n, vertical); vyrClipReaches (g, s.expanded (2.5f)))
            paintLedBloom (g, s, zoneColour (lowest + i, mode), 1.0f);

    // The glow above is painted before this clip, so it spills past the row; the segments
    // themselves stay inside it.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (Rectangle<int> (juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h)));
    for (int i = 0; i < n; ++i)
    {
        const int t = lowest + i;
        if (const auto s = segmentRect (inner, i, n, vertical); vyrClipReaches (g, s))
        {
            const VyrNarrowClip narrow (g, s.expanded (2.0f)); // the outline and its antialiasing
            paintTrapezoid (g, s, zoneColour (t, mode), (float) t <= level, vertical, false);
        }
    }

    if (! (peak > -90.0f))
        return;
    // The marker goes on the highest threshold at or below the peak; a peak under the lowest
    // threshold draws none.
    int marker = -1;
    for (int i = 0; i < n; ++i)
        if ((float) (lowest + i) <= peak)
            marker = i;
    if (marker < 0)
        return;
    const auto s = segmentRect (inner, marker, n, vertical);
    if (vertical)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x8c));
        g.fillRect (s.getX() - 0.5f, s.getY() - 0.4f, s.getWidth() + 1.0f, 1.8f);
        g.setColour (juce::Colours::white);
        g.fillRect (s.getX(), s.getY(), s.getWidth(), 1.1f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x8c));
        g.fillRect (s.getRight() - 1.6f, s.getY() - 0.5f, 1.8f, s.getHeight() + 1.0f);
        g.setColour (juce::Colours::white);
        g.fillRect (s.getRight() - 1.1f, s.getY(), 1.1f, s.getHeight());
    }
}

void paintVScale (juce::Graphics& g, Rectangle<float> labelArea, Rectangle<float> meterArea, int mode, bool compact, Colour colour)
{
    int lowest = 0, n = 0;
    segmentRange (mode, lowest, n);
    if (n < 1 || labelArea.getWidth() <= 0.0f || labelArea.getHeight() <= 0.0f || meterArea.getWidth() <= 0.0f || meterArea.getHeight() <= 0.0f)
        return;

    g.setFont (juce::Font (compact ? 8.0f : 9.0f, juce::Font::plain));
    const float gap = 1.35f;
    // The row height uses the same gap and formula as vertical segmentRect, but on meterArea
    // itself rather than its inset.
    const float rh = (meterArea.getHeight() - gap * (float) (n - 1)) / (float) n;
    juce::String text;
    for (int i = 0; i < n; ++i)
    {
        const int t = lowest + i;
        const float top = meterArea.getBottom() - (float) (i + 1) * (rh + gap) + gap;
        if (scaleLabelAt (t, mode, text))
        {
            g.setColour (colour);
            const Rectangle<int> box (juce::roundToInt (labelArea.getX()), juce::roundToInt (top),
                                      juce::roundToInt (labelArea.getWidth()), juce::roundToInt (rh));
            g.drawText (text, box, juce::Justification::centredLeft, true);
        }
        else if (mode == 0 && t % 3 == 0)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 0x66));
            g.fillRect (labelArea.getX(), top + rh / 2.0f - 0.4f, 3.5f, 0.9f);
        }
    }
}

void setSpectrumShown (VyrAudioProcessor& processor, bool& open, bool want)
{
    // The processor is told only on a change, and the caller's flag is updated first.
    if (want == open)
        return;
    open = want;
    processor.setSpectrumViewOpen (want);
}

double bandMagnitude (const float* spectrum, double binHz, double fa, double fb) noexcept
{
    // The band starts at one bin width at least, so bin 0 is never read, and it always has
    // positive width.
    const double lo = juce::jmax (juce::jmin (fa, fb), binHz), hi = juce::jmax (juce::jmax (fa, fb), lo + 1e-6);
    // A band narrower than one bin interpolates at its centre. With 10 Hz bins, 100 to 105 Hz
    // reads 25% of the way from bin 10 to bin 11.
    if (hi / binHz - lo / binHz <= 1.0)
    {
        // The limit keeps i0 + 1 at most 4095, so the table is read in indices 1 to 4095.
        const double k = juce::jlimit (1.0, 4094.999, (lo + hi) / 2.0 / binHz);
        const int i0 = (int) k;
        return spectrum[i0] + (spectrum[i0 + 1] - spectrum[i0]) * (k - i0);
    }
    const int a = juce::jlimit (1, 4095, (int) std::floor (lo / binHz));
    // At least one bin is scanned. With 10 Hz bins, 100 to 200 Hz takes the maximum of bins 10 to
    // 19.
    const int b = juce::jmax (a + 1, juce::jmin (4096, (int) std::ceil (hi / binHz)));
    double mag = 0.0;
    for (int i = a; i < b; ++i)
        mag = juce::jmax (mag, (double) spectrum[i]);
    return mag;
}
}
