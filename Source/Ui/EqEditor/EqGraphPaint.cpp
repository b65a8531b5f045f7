// Painting of the EQ curve graph: body, grid, spectrum, references, curves, gain reduction,
// captions and band handles.
#include "Ui/EqEditor/EqGraph.h"

#include "Ui/EqEditor/EqBandPopup.h"
#include "Ui/Foundation/VyrPainting.h"

#include <cmath>

namespace
{
// Same log10(20) offset as the axes use.
constexpr float kLg20 = 1.30103f;

juce::Font boldFont (float h) { return juce::Font (h, juce::Font::bold); }
juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
// Point i of count, evenly spaced in log frequency: i = 0 is 20 Hz and i = count − 1 is 20 kHz.
// count must exceed 1.
float logPointFreq (int i, int count) { return std::pow (10.0f, (float) i / (float) (count - 1) * 3.0f + kLg20); }

// The body is the full rectangle with two 28 px notches at its top corners. S-curves join the
// notches to the raised top, from x = 62 to 86 on the left and from W − 98 to W − 74 on the right.
juce::Path bodyOutline (float W, float H)
{
    juce::Path p;
    p.startNewSubPath (0.0f, H);
    p.lineTo (0.0f, 28.0f);
    p.lineTo (62.0f, 28.0f);
    p.cubicTo (70.0f, 28.0f, 70.0f, 0.0f, 86.0f, 0.0f);
    p.lineTo (W - 98.0f, 0.0f);
    p.cubicTo (W - 82.0f, 0.0f, W - 82.0f, 28.0f, W - 74.0f, 28.0f);
    p.lineTo (W, 28.0f);
    p.lineTo (W, H);
    p.closeSubPath();
    return p;
}

// Shared by the vertical grid lines and the frequency captions.
constexpr float kGridFreqs[10] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
}

void EqGraph::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // Below 8 px in either direction nothing is drawn.
    if (getWidth() <= 7 || getHeight() <= 7)
        return;

    // The rate is floored at 8 kHz so the curves have a usable rate before the host reports one.
    const double sr = std::max (processor.hostSampleRate, 8000.0);

    // Body, grid, outline and captions change only with the size and the gain range: kept as an image.
    staticLayer.draw (g, getLocalBounds(), juce::jlimit (0, 2, state.gainRange), [this, W, H] (juce::Graphics& lg)
    {
        const auto& range = vyrEq::rangeOf (state.gainRange);
        const float R = range.range;
        const auto body = bodyOutline (W, H);
        {
            juce::Graphics::ScopedSaveState save (lg);
            // The grid is clipped to the body so its lines stay out of the notches.
            lg.reduceClipRegion (body);
            lg.setGradientFill (juce::ColourGradient (juce::Colour (0x148b5cf6), 0.0f, 0.0f, juce::Colour (0x660a0a14), 0.0f, H, false));
            lg.fillPath (body);
            lg.setColour (white (0x0f));
            for (float f : kGridFreqs)
                lg.fillRect (juce::Rectangle<float> (xOf (f), 0.0f, 1.0f, H));
            // The 0.01 slack lets float accumulation still reach +R. Example: R = 12 with a step
            // of 6 draws lines at −12, −6, 0, 6 and 12.
            for (float d = -R; d <= R + 0.01f; d += range.gridStep)
                lg.fillRect (juce::Rectangle<float> (0.0f, yOf (d), W, 1.0f));
            lg.setColour (white (0x2e));
            // The 0 dB line is drawn again, brighter than the rest of the grid.
            lg.fillRect (juce::Rectangle<float> (0.0f, yOf (0.0f), W, 1.0f));
        }
        lg.setColour (white (0x1a));
        lg.strokePath (body, juce::PathStrokeType (1.0f));
        paintCaptions (lg);
    });

    {
        // The live layers stay inside the body: below the notches' line and between the two notches
        // (a rectangle clip is far cheaper than the curved outline, and the live layers barely reach
        // the notches' curves).
        juce::Graphics::ScopedSaveState save (g);
        // Full width below y = 28, plus the raised strip from x = 86 to W − 98 (width W − 184).
        juce::RectangleList<int> inside (juce::Rectangle<int> (0, 28, getWidth(), getHeight() - 28));
        inside.addWithoutMerging (juce::Rectangle<int> (86, 0, std::max (getWidth() - 184, 0), 28));
        g.reduceClipRegion (inside);
        if (showSpectrum)
            paintSpectrum (g, W, H);
        paintCurves (g, W, H, sr);
        if (dynamic && state.enabled)
            paintReduction (g, W, sr);
    }

    // Handles are drawn after the clip is restored, so handles near the notches or edges are not
    // cut off.
    paintHandles (g);

    spectrumButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x668b5cf6));
    contourButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x6622d3ee));
    pinkButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x66f59e0b));
    for (auto* b : { &spectrumButton, &contourButton, &pinkButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x66));
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd4d8de));
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }
}

void EqGraph::paintSpectrum (juce::Graphics& g, float W, float H)
{
    constexpr int bins = VyrMeterEngine::spectrumBins;
    {
        // The spectrum is copied under the lock, and all the work below uses the copy.
        const juce::SpinLock::ScopedLockType lock (processor.meters.spectrumLock);
        std::copy (std::begin (processor.meters.spectrum), std::end (processor.meters.spectrum), spectrumCopy.begin());
    }
    const double sr = std::max (processor.hostSampleRate, 8000.0);
    const float nyq = (float) sr / 2.0f;
    // Bins are spread evenly from 0 Hz to Nyquist. Example: at 48 kHz with 1024 bins, each bin
    // spans about 23.4 Hz.
    const float binHz = nyq / (float) bins;
    const int w = getWidth();
    // The same mapping as freqAt, without the clamp.
    const auto rawFreq = [this] (int x) { return std::pow (10.0f, 3.0f * (float) x / (float) std::max (getWidth(), 1) + kLg20); };

    // One column per pixel: integer rectangles fill without building an edge table, which for a
    // jagged outline would hold hundreds of edges per line.
    columns.clear();
    // x runs to w inclusive; the last column's f1 equals its f0.
    for (int x = 0; x <= w; ++x)
    {
        const float f0 = rawFreq (x), f1 = rawFreq (std::min (x + 1, w));
        float v = 0.0f;
        // Columns above Nyquist keep v = 0.
        if (nyq > 0.0f && f0 < nyq)
        {
            // The low edge is floored at one bin, so bin 0 is never read.
            const float lo = std::max (std::min (f0, f1), binHz);
            const float hi = std::max (std::max (f0, f1), lo + 1.0e-6f);
            // A column spanning more than one bin takes the loudest bin it covers, so narrow peaks
            // still show at high frequencies. Narrower columns interpolate between the two bins
            // around the column's centre.
            if (hi / binHz - lo / binHz > 1.0f)
            {
                // At least one bin is read, from index 1 up to bins − 1.
                const int a = juce::jlimit (1, bins - 1, (int) std::floor (lo / binHz));
                int b = std::min ((int) std::ceil (hi / binHz), bins);
                if (b <= a)
                    b = a + 1;
                for (int i = a; i < b; ++i)
                    v = std::max (v, spectrumCopy[(size_t) i]);
            }
            else
            {
                // Clamped so i + 1 stays inside the array.
                const float pos = juce::jlimit (1.0f, (float) bins - 1.001f, ((lo + hi) / 2.0f) / std::max (binHz, 1.0e-6f));
                const int i = (int) pos;
                const float t = pos - (float) i;
                v = spectrumCopy[(size_t) i] + t * (spectrumCopy[(size_t) std::min (i, bins - 2) + 1] - spectrumCopy[(size_t) i]);
            }
        }
        if (! std::isfinite (v))
            v = 0.0f;
        const float s = vyrEq::displayDb (v);
        // Display dB from −90 to 0 fills the lower 90% of the height. Example: s = −45 with H =
        // 300 gives 300 · (1 − 0.45) = 165.
        const int top = (int) std::lround (H * (1.0f - 0.9f * juce::jlimit (0.0f, 1.0f, (s + 90.0f) / 90.0f)));
        // Columns whose top reaches the bottom add no rectangle.
        if (top < getHeight())
            columns.addWithoutMerging ({ x, top, 1, getHeight() - top });
    }
    juce::ignoreUnused (W);
    g.setColour (juce::Colour (0x268b5cf6));
    g.fillRectList (columns);
}

void EqGraph::paintCurves (juce::Graphics& g, float W, float H, double sr)
{
    const float R = rangeDb();
    juce::ignoreUnused (H);

    if (showContour)
    {
        // Three contours, with the second argument set to 0, 20 and 40, each fainter than the one
        // before.
        for (int i = 0; i < 3; ++i)
        {
            juce::Path p;
            for (int j = 0; j <= 90; ++j)
            {
                // 91 points evenly spaced in log frequency across the three decades.
                const float f = std::pow (10.0f, (float) j / 90.0f * 3.0f + kLg20);
                const juce::Point<float> pt (xOf (f), yOf (vyrEq::fmContourDb (f, 20.0f * (float) i)));
                j == 0 ? p.startNewSubPath (pt) : p.lineTo (pt);
            }
            // Alpha falls by 0.13 per curve. Example: i = 1 gives 0.37 · 255 ≈ 94.
            g.setColour (juce::Colour (0x22d3ee).withAlpha ((juce::uint8) std::lround ((0.5 - 0.13 * i) * 255.0)));
            g.strokePath (p, juce::PathStrokeType (1.2f));
        }
        g.setFont (boldFont (8.0f));
        g.setColour (juce::Colour (0x8c22d3ee));
        g.drawText ("F-M", juce::Rectangle<float> (6.0f, 18.0f, 30.0f, 10.0f), juce::Justification::centredLeft, false);
    }

    if (showPink)
    {
        juce::Path line;
        // A straight line between the pink values at 20 Hz (x = 0) and 20 kHz (x = W), each
        // clamped into the range.
        line.startNewSubPath (0.0f, yOf (juce::jlimit (-R, R, vyrEq::kPinkAt20Hz)));
        line.lineTo (W, yOf (juce::jlimit (-R, R, vyrEq::kPinkAt20kHz)));
        juce::Path dashed;
        const float dashes[] = { 5.0f, 4.0f };
        // Dashes of 5 px with 4 px gaps.
        juce::PathStrokeType (1.4f).createDashedStroke (dashed, line, dashes, 2);
        g.setColour (juce::Colour (0x80fbbf24));
        g.fillPath (dashed);
        g.setFont (boldFont (8.0f));
        g.setColour (juce::Colour (0x99fbbf24));
        g.drawText ("PINK -3dB/oct", juce::Rectangle<float> ((float) (int) W - 96.0f, 18.0f, 90.0f, 10.0f),
                    juce::Justification::centredRight, false);
    }

    // 128 log-spaced points of a channel's total response. magAt receives state.enabled for every
    // point.
    const auto curvePath = [&] (const vyrEq::Channel& ch)
    {
        juce::Path p;
        for (int i = 0; i < 128; ++i)
        {
            const float f = logPointFreq (i, 128);
            const juce::Point<float> pt (xOf (f), yOf (vyrEq::displayDb (vyrEq::magAt (sr, ch, state.enabled, f))));
            i == 0 ? p.startNewSubPath (pt) : p.lineTo (pt);
        }
        return p;
    };

    // In mid/side, the channel not being edited is drawn dashed beneath the edited curve.
    if (state.msMode)
    {
        const auto other = curvePath (editsSide() ? state.main : state.side);
        juce::Path dashed;
        const float dashes[] = { 4.0f, 4.0f };
        juce::PathStrokeType (1.5f).createDashedStroke (dashed, other, dashes, 2);
        g.setColour (white (0x59));
        g.strokePath (dashed, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // One colour per mid/side channel, otherwise one per EQ kind; a disabled EQ overrides both.
    juce::Colour colour = state.msMode ? juce::Colour (editsSide() ? 0xff22d3ee : 0xfffbbf24)
                                       : juce::Colour (dynamic ? 0xff0d9488 : 0xff2563eb);
    if (! state.enabled)
        colour = juce::Colour (0x66a78bfa);
    const auto curve = curvePath (editedChannel());
    // A wide translucent 8 px stroke under the 2 px line gives the curve its glow.
    g.setColour (colour.withAlpha ((juce::uint8) 0x59));
    g.strokePath (curve, juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void EqGraph::paintReduction (juce::Graphics& g, float, double sr)
{
    const float R = rangeDb();
    const auto& ch = editedChannel();
    const int mids = juce::jlimit (0, 6, ch.midCount);
    // k is bounded by both the band positions and the meter count.
    for (int k = 0; k <= mids + 1 && k < VyrDynamicEQ::kPositions; ++k)
    {
        const float r = processor.liveChain.dynamicEq.grMeter[k].load (std::memory_order_acquire);
        // The negated test also skips a NaN reading.
        if (! (r > 0.05f))
            continue;
        const auto id = vyrEq::bandIdAt (k, mids);
        const auto* b = vyrEq::bandOf (ch, id);
        if (b == nullptr)
            continue;
        const float fc = std::max (b->freq, 20.0f);
        // A reduction of 100 dB or more is drawn as −200 dB; otherwise the band is cut by r dB.
        const float gainDb = r >= 100.0f ? -200.0f : -r;

        juce::Path top, reduced;
        juce::Array<juce::Point<float>> lower;
        for (int i = 0; i < 80; ++i)
        {
            const float f = logPointFreq (i, 80);
            const float t = juce::jlimit (-R, R, vyrEq::displayDb (vyrEq::magAt (sr, ch, true, f)));
            // Position 0 is modelled as a low shelf, the last position as a high shelf, and the
            // rest as peaks at the band's Q, each at the reduced gain.
            const double m = k == 0 ? vyrEq::lowShelfMag (sr, fc, gainDb, f)
                                    : (k == mids + 1 ? vyrEq::highShelfMag (sr, fc, gainDb, f) : vyrEq::peakMag (sr, fc, gainDb, b->q, f));
            // The reduced curve is the total response plus that filter's response, clamped to the
            // range.
            const float red = juce::jlimit (-R, R, t + vyrEq::displayDb (m));
            const float x = xOf (f);
            i == 0 ? top.startNewSubPath (x, yOf (t)) : top.lineTo (x, yOf (t));
            i == 0 ? reduced.startNewSubPath (x, yOf (red)) : reduced.lineTo (x, yOf (red));
            lower.add ({ x, yOf (red) });
        }
        // Walking the reduced points backwards closes a region between the total curve and the
        // reduced one.
        for (int i = lower.size(); --i >= 0;)
            top.lineTo (lower[i]);
        top.closeSubPath();
        const auto bc = vyrEq::bandColour (id);
        // A translucent fill, then a wide glow, then a thin line, all in the band's colour.
        g.setColour (bc.withAlpha ((juce::uint8) 0x47));
        g.fillPath (top);
        g.setColour (bc.withAlpha ((juce::uint8) 0x66));
        g.strokePath (reduced, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (bc);
        g.strokePath (reduced, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void EqGraph::paintCaptions (juce::Graphics& g)
{
    g.setFont (boldFont (8.0f));
    g.setColour (white (0x8c));
    for (const auto& c : frequencyCaptions())
        g.drawText (c.text, c.box, c.justification, false);
    for (const auto& c : gainCaptions())
        g.drawText (c.text, c.box, c.justification, false);
}

std::vector<EqGraph::Caption> EqGraph::frequencyCaptions() const
{
    // Each caption is centred under its grid line; the two at the graph's ends (20 Hz on its left
    // edge, 20 kHz on its right) would be cut in half there, so they stand inside against the edge.
    std::vector<Caption> out;
    const int right = getWidth() - kCaptionInset, H = getHeight();
    for (float f : kGridFreqs)
    {
        // Example: 2000 gives "2k" and 500 gives "500".
        Caption c { f >= 1000.0f ? juce::String ((int) (f / 1000.0f)) + "k" : juce::String ((int) f),
                    { (int) xOf (f) - 16, H - 12, 32, 10 }, juce::Justification::centred };
        if (c.box.getX() < kCaptionInset)
            c.box.setX (kCaptionInset), c.justification = juce::Justification::centredLeft;
        else if (c.box.getRight() > right)
            c.box.setX (right - c.box.getWidth()), c.justification = juce::Justification::centredRight;
        out.push_back (c);
    }
    return out;
}

std::vector<EqGraph::Caption> EqGraph::gainCaptions() const
{
    // Captions near the top (under the buttons) are left out. The bottom one belongs to the graph's
    // lower edge: it is lifted above the frequency captions so it shows whole, and left out when
    // that would put it on the caption above it.
    std::vector<Caption> out;
    const auto& range = vyrEq::rangeOf (state.gainRange);
    // Two caption rows above the bottom: the frequency captions, then this one.
    const int lowest = getHeight() - 12 - 12;
    // Runs from −range upward, so each caption is higher on screen than the one before.
    for (float d = -range.range; d <= range.range + 0.01f; d += range.labelStep)
    {
        const float y = yOf (d);
        if (y < 34.0f)
            continue;
        // Example: 12 gives "+12", −6 gives "−6" and 0 gives "0".
        const int whole = (int) std::lround (d);
        Caption c { whole > 0 ? "+" + juce::String (whole) : juce::String (whole),
                    { 3, juce::jmin ((int) y - 6, lowest), 28, 12 }, juce::Justification::centredLeft };
        // Example: H = 200, R = 12 and a step of 6 put −12 at y = 176–188 and −6 at 144–156, so
        // both stay.
        if (! out.empty() && out.back().box.getY() < c.box.getBottom() && c.box.getY() < out.back().box.getBottom())
            out.pop_back();
        out.push_back (c);
    }
    return out;
}

void EqGraph::paintHandles (juce::Graphics& g)
{
    const auto& ch = editedChannel();
    const int mids = juce::jlimit (0, 6, ch.midCount);
    for (int k = 0; k <= mids + 1; ++k)
    {
        const auto id = vyrEq::bandIdAt (k, mids);
        const auto* b = vyrEq::bandOf (ch, id);
        if (b == nullptr)
            continue;
        const auto h = handleOf (id);
        const auto bc = vyrEq::bandColour (id);
        // Rings share the handle's centre: saturation at 9 px, solo at 10, selection at 12 and 16.
        const auto ring = [&] (float radius, float thickness, juce::Colour c)
        {
            g.setColour (c);
            g.drawEllipse (h.x - radius, h.y - radius, 2.0f * radius, 2.0f * radius, thickness);
        };
        const auto disc = [&] (juce::Point<float> c, float radius, juce::Colour colour)
        {
            g.setColour (colour);
            g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
        };

        if (dynamic && b->sat)
            ring (9.0f, 2.0f, juce::Colour (0x8cfb923c));
        if (b->solo)
            ring (10.0f, 1.5f, bc);
        const bool selected = id == selectedId;
        if (selected)
        {
            ring (12.0f, 2.0f, bc);
            ring (16.0f, 1.0f, bc.withAlpha ((juce::uint8) 0x54));
            if (vyrEq::isMidId (id))
            {
                // The same E formula as mouseDown, so the drawn Q handles match the hit test.
                const float E = juce::jlimit (12.0f, 60.0f, 60.0f - 8.0f * b->q);
                g.setColour (white (0x80));
                g.drawLine (h.x - E, h.y, h.x + E, h.y, 1.0f);
                for (float ex : { h.x - E, h.x + E })
                {
                    disc ({ ex, h.y }, 3.2f, bc);
                    g.setColour (white (0xd9));
                    g.drawEllipse (ex - 3.2f, h.y - 3.2f, 6.4f, 6.4f, 1.0f);
                }
            }
            juce::Path tri;
            // A small triangle under the handle marks the selection.
            tri.addTriangle (h.x - 3.0f, h.y + 9.0f, h.x + 3.0f, h.y + 9.0f, h.x, h.y + 13.0f);
            g.setColour (white (0xbf));
            g.fillPath (tri);
        }
        g.setOpacity (1.0f);
        // Bands that are off draw at 30% opacity.
        const float opacity = b->on ? 1.0f : 0.3f;
        // Radius 7 while selected or dragged, otherwise 5, with a halo 4 px wider.
        const float J = (selected || id == dragId) ? 7.0f : 5.0f;
        disc (h, J + 4.0f, bc.withAlpha ((juce::uint8) 0x73).withMultipliedAlpha (opacity));
        disc (h, J, bc.withMultipliedAlpha (opacity));
        g.setColour (white (0xcc).withMultipliedAlpha (opacity));
        g.drawEllipse (h.x - J, h.y - J, 2.0f * J, 2.0f * J, 1.5f);
    }
}
