/*
 * Draws the stereo imager's scope and runs its spread-range control. ImagerGonio copies the
 * engine's scope rings oldest first on each paint. It plots every second left/right pair as a
 * mid/side dot and computes the correlation from those same pairs, falling back to the engine's
 * published value when they are silent. SpreadRange keeps no copy of the range: it re-reads
 * stereoImager_spreadLo and stereoImager_width on every paint and mouse event. Every edit goes
 * through applyRange, which also turns the split on and derives the direction. A drag's
 * GestureSpan lives from mouseDown to mouseUp and carries all of that drag's writes.
 */
#include "Ui/ModulePanels/ImagerScope.h"

#include "Core/PluginProcessor.h"
#include "Ui/ModulePanels/PanelKit.h"

#include <cmath>

namespace
{
using juce::Colour;
constexpr juce::uint32 kAccent = 0xff5eead4;

Colour accentA (juce::uint8 alpha) { return Colour (kAccent).withAlpha (alpha); }

float snapHundredth (float v) { return (float) (v < 0.0f ? -std::floor (-v / 0.01 + 0.5) : std::floor (v / 0.01 + 0.5)) * 0.01f; }
}

//==============================================================================
ImagerGonio::ImagerGonio (VyrAudioProcessor& p) : processor (p)
{
    // Neither the scope nor any child takes clicks, so presses fall through to whatever lies
    // beneath.
    setInterceptsMouseClicks (false, false);
    // The timer runs from construction; timerCallback repaints only while the scope shows, so a
    // hidden scope costs no paints.
    startTimer (33);
}

ImagerGonio::~ImagerGonio() { stopTimer(); }

void ImagerGonio::timerCallback()
{
    if (vyrPanel::showing (*this))
        repaint();
}

// Correlation without removing the mean: the sum of L·R over sqrt(sum L² · sum R²), in double. It
// uses only even indices, the same samples drawn as dots. L = R gives 1 and L = -R gives -1; the
// clamp only absorbs rounding. When either channel carries no energy (product ≤ 1e-9), or n is 0,
// it returns fallback instead of dividing by nearly zero.
float ImagerGonio::correlationOf (const float* L, const float* R, int n, float fallback) noexcept
{
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < n; i += 2)
    {
        lr += (double) L[i] * R[i];
        ll += (double) L[i] * L[i];
        rr += (double) R[i] * R[i];
    }
    const double norm = std::sqrt (ll * rr);
    if (norm > 1.0e-9)
        return (float) juce::jlimit (-1.0, 1.0, lr / norm);
    return fallback;
}

void ImagerGonio::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    if (W < 8.0f || H < 8.0f)
        return;
    const juce::Rectangle<float> box (0.0f, 0.0f, W, H);
    g.setColour (Colour (0x8c02080c));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (accentA (0x33));
    g.drawRoundedRectangle (box, 8.0f, 1.0f);

    // r leaves an 8 px margin inside the box; the cross and the diagonals both span ±r around the
    // centre.
    const float cx = W / 2.0f, cy = H / 2.0f, r = juce::jmin (W, H) / 2.0f - 8.0f;
    g.setColour (accentA (0x29));
    g.drawLine (cx, cy - r, cx, cy + r, 1.0f);
    g.drawLine (cx - r, cy, cx + r, cy, 1.0f);
    g.setColour (accentA (0x17));
    g.drawLine (cx - r, cy - r, cx + r, cy + r, 1.0f);
    g.drawLine (cx - r, cy + r, cx + r, cy - r, 1.0f);

    auto& imager = processor.liveChain.imager;
    constexpr int n = VyrImager::scopeSize;
    float L[n], R[n];
    // Reading from the write index onward lists the ring oldest first. The `& (n - 1)` wrap needs
    // scopeSize to be a power of two. Non-finite samples become 0 so one bad value cannot throw
    // dots or the correlation off. The dots and the correlation share this one snapshot while the
    // engine keeps writing.
    const int start = imager.scopeWrite.load (std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
    {
        const int k = (start + i) & (n - 1);
        L[i] = std::isfinite (imager.scopeL[k]) ? imager.scopeL[k] : 0.0f;
        R[i] = std::isfinite (imager.scopeR[k]) ? imager.scopeR[k] : 0.0f;
    }

    juce::RectangleList<float> dots;
    dots.ensureStorageAllocated (n / 2);
    // Side (L - R) maps to x and mid (L + R) maps upward. A full-scale mono pair L = R = 1 lands
    // at cy - r, the top of the vertical axis; L = 1, R = -1 lands at cx + r. The -0.5 centres
    // each 1.5 px square on its point.
    for (int i = 0; i < n; i += 2)
        dots.addWithoutMerging ({ cx + 0.5f * r * (L[i] - R[i]) - 0.5f, cy - 0.5f * r * (L[i] + R[i]) - 0.5f, 1.5f, 1.5f });
    g.setColour (accentA (0x8c));
    g.fillRectList (dots);

    const float corr = correlationOf (L, R, n, imager.correlation.load (std::memory_order_acquire));
    g.setColour (Colour (0x0fffffff));
    g.fillRect (8.0f, H - 9.0f, W - 16.0f, 4.0f);
    // The track is inset 8 px each side, and x0 is its centre. The fill length is half the track
    // times |corr|. With W = 200 and corr = 0.5, the track is 184 wide, x0 = 100 and len = 46, so
    // positive fills 54..100; a negative value fills 100..146.
    const float x0 = 8.0f + (W - 16.0f) / 2.0f, len = (W - 16.0f) / 2.0f * std::abs (corr);
    if (corr >= 0.0f)
    {
        g.setColour (Colour (kAccent));
        g.fillRect (x0 - len, H - 9.0f, len, 4.0f);
    }
    else
    {
        g.setColour (Colour (0xfff87171));
        g.fillRect (x0, H - 9.0f, len, 4.0f);
    }
    g.setColour (Colour (0x8cffffff));
    g.fillRect (x0 - 0.5f, H - 11.0f, 1.0f, 8.0f);

    g.setColour (Colour (0x80ffffff));
    g.setFont (vyrPanel::font (8.0f));
    // Two-decimal readout in a 12 px row ending 2 px above the bar.
    g.drawText (juce::String (corr, 2), juce::Rectangle<float> (8.0f, std::floor (H - 9.0f) - 14.0f, 48.0f, 12.0f),
                juce::Justification::centredLeft, false);
}

//==============================================================================
SpreadRange::SpreadRange (VyrAudioProcessor& p) : processor (p) {}

void SpreadRange::readRange (float& lo, float& hi) const
{
    // Sorted afterwards, so either parameter may hold the larger end; a missing parameter reads -1
    // or 1.
    const float a = vyrPanel::read (processor.apvts, "stereoImager_spreadLo", -1.0f);
    const float b = vyrPanel::read (processor.apvts, "stereoImager_width", 1.0f);
    lo = juce::jmin (a, b), hi = juce::jmax (a, b);
}

float SpreadRange::valueAtX (int x) const
{
    // Maps 0..width linearly to -3..3, clamped; jmax(…, 1) guards a zero width. With width 300 and
    // x = 225, t = 0.75, which gives 1.5.
    const float t = juce::jlimit (0.0f, 1.0f, (float) x / (float) juce::jmax (getWidth(), 1));
    return snapHundredth (6.0f * t - 3.0f);
}

// Inverse of valueAtX, clamped to the component but not snapped.
float SpreadRange::xOfValue (float v) const { return juce::jlimit (0.0f, (float) getWidth(), (float) getWidth() * (v + 3.0f) / 6.0f); }

void SpreadRange::applyRange (float a, float b)
{
    a = juce::jlimit (-3.0f, 3.0f, a), b = juce::jlimit (-3.0f, 3.0f, b);
    const float lo = juce::jmin (a, b), hi = juce::jmax (a, b);
    // The direction is the centre times 60 degrees. For example, 0.5..2.5 has centre 1.5, which
    // gives 90. The ±180 limit is reached only at the clamped extremes (centre ±3).
    const float direction = juce::jlimit (-180.0f, 180.0f, (lo + hi) / 2.0f * 60.0f);
    auto& tree = processor.apvts;
    // During a drag, writes go into the span's gestures; an Alt-click has no span and writes the
    // tree directly.
    if (span != nullptr)
    {
        span->write ("stereoImager_spreadLo", lo);
        span->write ("stereoImager_width", hi);
        span->write ("stereoImager_split", 1.0f);
        span->write ("stereoImager_direction", direction);
    }
    else
    {
        vyrPanel::write (tree, "stereoImager_spreadLo", lo);
        vyrPanel::write (tree, "stereoImager_width", hi);
        vyrPanel::writeOn (tree, "stereoImager_split", true);
        vyrPanel::write (tree, "stereoImager_direction", direction);
    }
    repaint();
}

void SpreadRange::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        // Returns before a span exists and leaves dragMode at 0, so the drag that follows does
        // nothing.
        applyRange (-1.0f, 1.0f);
        return;
    }
    float lo, hi;
    readRange (lo, hi);
    const int x = e.getPosition().x;
    const float v = valueAtX (x);
    // The span is created before the first dragEnd so that write already belongs to this drag.
    span = std::make_unique<vyrPanel::GestureSpan> (processor.apvts);
    // A press anywhere on a drawn handle takes that end (the nearer one when they overlap), even
    // where the handle reaches inside the range; between the handles the press takes the range.
    const float dl = std::abs ((float) x - xOfValue (lo)), dh = std::abs ((float) x - xOfValue (hi));
    if (juce::jmin (dl, dh) <= kHandleReach)
    {
        dragMode = dl <= dh ? 1 : 2;
        dragEnd (v, lo, hi);
    }
    else if (v > lo + 0.01f && v < hi - 0.01f)
    {
        // Strictly inside by more than 0.01 on both sides. It stores the range and the press value
        // so that mouseDrag moves by offset from the press rather than to an absolute position.
        dragMode = 3, dragLo = lo, dragHi = hi, dragStart = v;
    }
    else if (std::abs (v - lo) <= std::abs (v - hi))
    {
        dragMode = 1;
        dragEnd (v, lo, hi);
    }
    else
    {
        dragMode = 2;
        dragEnd (v, lo, hi);
    }
}

// Moves the end the drag holds to the pointer's value, never past the other end.
void SpreadRange::dragEnd (float v, float lo, float hi)
{
    // Keeps at least 0.01 between the ends. With hi = 1 and the pointer at 1.5, the low end stops
    // at 0.99.
    if (dragMode == 1)
        applyRange (juce::jmin (v, hi - 0.01f), hi);
    else
        applyRange (lo, juce::jmax (v, lo + 0.01f));
}

void SpreadRange::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 0)
        return;
    float lo, hi;
    readRange (lo, hi);
    const float v = valueAtX (e.getPosition().x);
    if (dragMode == 3)
    {
        // Works from the range captured at the press, not from the one just read back, so each
        // step is computed from the press. The width is preserved and newLo is limited so that
        // both ends stay within -3..3. For example, -1..1 moved by +2.5 wants 1.5..3.5 and stops
        // at 1..3.
        const float spanWidth = dragHi - dragLo;
        float newLo = dragLo + (v - dragStart);
        newLo = newLo < -3.0f ? -3.0f : juce::jmin (newLo, 3.0f - spanWidth);
        applyRange (newLo, newLo + spanWidth);
    }
    else
        dragEnd (v, lo, hi);
}

void SpreadRange::mouseUp (const juce::MouseEvent&)
{
    dragMode = 0;
    // Drops the span, so later writes outside a drag go straight to the tree.
    span.reset();
}

void SpreadRange::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), cy = (float) getHeight() / 2.0f;
    float lo, hi;
    readRange (lo, hi);
    const float xl = xOfValue (lo), xh = xOfValue (hi);

    g.setColour (Colour (0x26ffffff));
    g.fillRoundedRectangle (0.0f, cy - 4.0f, W, 8.0f, 4.0f);
    g.setColour (Colour (0x8cffffff));
    // 1 px tick at W/2, the value 0.
    g.fillRect (W / 2.0f - 0.5f, cy - 8.0f, 1.0f, 16.0f);
    // The gradient's end is kept at least 0.01 px past its start so a zero-length range still has
    // a valid gradient.
    g.setGradientFill (juce::ColourGradient (accentA (0x21), xl, cy, Colour (kAccent), juce::jmax (xh, xl + 0.01f), cy, false));
    g.fillRoundedRectangle (xl, cy - 4.0f, juce::jmax (xh - xl, 0.0f), 8.0f, 4.0f);
    for (float x : { xl, xh })
    {
        const juce::Rectangle<float> handle (x - 5.0f, cy - 10.0f, 10.0f, 20.0f);
        g.setColour (Colour (0xe6ffffff));
        g.fillRoundedRectangle (handle, 2.0f);
        g.setColour (Colour (0x99ffffff));
        g.drawRoundedRectangle (handle, 2.0f, 1.0f);
    }
}
