/*
 * Draws a pair of VU meters and animates them from four shared level sources. A 16 ms timer reads
 * the left and right input or output level and turns it into a VU reading, with 0 VU at -18 dB. It
 * then eases each needle towards its scale position, using separate rise and fall time constants.
 * Painting has two parts: a static part (housing, header, dial faces, captions) kept as a
 * device-resolution image keyed on size, style, theme, header state and scale, and a moving part
 * (needles, hubs, glints, ballistics panel) drawn over it on every paint. Dials are drawn on a
 * fixed virtual canvas, 260 units square when round and 280 by 172 when rectangular, which Vb maps
 * to the screen. layoutHits derives every box from the size and style; mouse handlers only change
 * state, and the next timer tick notices the difference and repaints.
 */
#include "Ui/Controls/VuMeter.h"

#include "Ui/Foundation/VyrPainting.h"

#include <cmath>

using juce::Colour;
using juce::Point;
using juce::Rectangle;

namespace
{
// The same ratio as rectCanvas's 280 by 172 canvas, so that canvas exactly fills a rectangular
// dial.
constexpr float kRectAspect = 1.6279069f; // 70:43

// Scale marks in VU, their captions, the minor marks and the percent captions.
const float kMajorV[] = { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f };
// One caption per entry of kMajorV, in the same order; both face loops run over all 11 entries.
const char* const kMajorL[] = { "20", "10", "7", "5", "3", "2", "1", "0", "+1", "+2", "+3" };
const float kMinor[] = { -18.0f, -16.0f, -14.0f, -12.0f, -9.0f, -8.0f, -6.0f, -4.0f, 0.5f, 1.5f, 2.5f };
// A percent p is placed at p / 5 - 20 VU: 20 lands on -16 VU and 100 on 0 VU, the same spots as
// the short inner ticks.
const int kPct[] = { 20, 40, 60, 80, 100 };

// The dial's virtual canvas: canvas point (u, v) is at (ox + s u, oy + s v) on screen.
struct Vb
{
    // s is screen pixels per canvas unit; (ox, oy) is where canvas point (0, 0) lands on screen.
    float s, ox, oy;
    Point<float> at (float u, float v) const noexcept { return { ox + s * u, oy + s * v }; }
    Point<float> at (Point<float> c) const noexcept { return at (c.x, c.y); }
    // Canvas point at a radius and angle (degrees, clockwise from straight up) about a centre.
    Point<float> polar (Point<float> c, float radius, float degrees) const noexcept
    {
        const float a = juce::degreesToRadians (degrees);
        // sin for x and minus cos for y make 0 degrees point up and positive angles turn clockwise
        // on a y-down screen, matching needleAngle's sign and the rotation paintNeedle applies.
        return at (c.x + radius * std::sin (a), c.y - radius * std::cos (a));
    }
};

// Sizes passed in are canvas sizes times the dial scale; the floor keeps the font at least 5 px on
// small dials.
juce::Font faceFont (float sizePx) { return juce::Font ("Helvetica Neue", juce::jmax (sizePx, 5.0f), juce::Font::bold); }

Colour black (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); }
Colour white (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8) alpha); }

Rectangle<int> boxAbout (Point<float> centre, float w, float h)
{
    // An integer box of w by h centred on the point, used to centre a caption on a polar position;
    // the corner is rounded, the size truncated.
    return { juce::roundToInt (centre.x - w / 2.0f), juce::roundToInt (centre.y - h / 2.0f), (int) w, (int) h };
}

// A disc for round dials, otherwise a rounded rectangle with the given corner radius.
void fillShape (juce::Graphics& g, Rectangle<float> r, bool round, float corner)
{
    if (round)
        g.fillEllipse (r);
    else
        g.fillRoundedRectangle (r, corner);
}

// The same outline as fillShape, as a path for clipping.
juce::Path shapeOf (Rectangle<float> r, bool round, float corner)
{
    juce::Path p;
    if (round)
        p.addEllipse (r);
    else
        p.addRoundedRectangle (r, corner);
    return p;
}

void fillZincHousing (juce::Graphics& g, Rectangle<float> r, bool round, float corner)
{
    // A vertical light-to-dark gradient over the housing's height, filled in the dial's outline.
    g.setGradientFill (juce::ColourGradient (Colour (0xffd4d4d8), r.getX(), r.getY(), Colour (0xff52525b), r.getX(), r.getBottom(), false));
    fillShape (g, r, round, corner);
}

void creamFace (juce::Graphics& g, Rectangle<float> r, bool round, float corner)
{
    // The radial gradient is centred at 40 % of the height and reaches 68 % of the width, with an
    // extra stop at 0.55.
    const Point<float> c (r.getCentreX(), r.getY() + 0.4f * r.getHeight());
    juce::ColourGradient grad (Colour (0xffead5a0), c, Colour (0xffc69b55), c.translated (0.68f * r.getWidth(), 0.0f), true);
    grad.addColour (0.55, Colour (0xffdebc76));
    g.setGradientFill (grad);
    fillShape (g, r, round, corner);
}

void vigFace (juce::Graphics& g, Rectangle<float> r, bool round, float centreFactor, float radiusFactor, float corner)
{
    // The saved state undoes the clip on return, so later drawing on the dial is not confined to
    // the face.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (shapeOf (r, round, corner));
    const Point<float> c (r.getCentreX(), r.getY() + centreFactor * r.getHeight());
    // The gradient is transparent out to 72 % of its radius and darkens only beyond, so only the
    // face's rim is shaded.
    juce::ColourGradient grad (juce::Colours::transparentBlack, c, Colour (0x2e2a2a2a), c.translated (radiusFactor * r.getWidth(), 0.0f), true);
    grad.addColour (0.72, juce::Colours::transparentBlack);
    g.setGradientFill (grad);
    g.fillRect (r);
}

void strokeArc (juce::Graphics& g, const Vb& vb, Point<float> centre, float radius, float startDeg, float endDeg, Colour colour,
                float width, float alphaFactor)
{
    // About one segment per degree of sweep, at least 8: the round dial's red arc, from 0 VU at
    // 20.8 degrees to +3 VU at 50 degrees, gets 29 segments.
    const int steps = juce::jmax (8, juce::roundToInt (std::abs (endDeg - startDeg)));
    juce::Path p;
    for (int i = 0; i <= steps; ++i)
    {
        const auto pt = vb.polar (centre, radius, startDeg + (endDeg - startDeg) * (float) i / (float) steps);
        if (i == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }
    // alphaFactor scales the colour's own alpha; the cap at 255 stops factors above 1 from
    // wrapping the 8-bit value.
    const int alpha = juce::jmin (juce::roundToInt ((float) colour.getAlpha() * alphaFactor), 255);
    g.setColour (colour.withAlpha ((juce::uint8) alpha));
    // The width is in canvas units, so strokes scale with the dial.
    g.strokePath (p, juce::PathStrokeType (width * vb.s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void radialLine (juce::Graphics& g, const Vb& vb, Point<float> pivot, float r0, float r1, float degrees, float width, Colour c)
{
    g.setColour (c);
    // A tick from radius r0 to r1 along one angle about the pivot; its width is in canvas units
    // times vb.s.
    g.drawLine (juce::Line<float> (vb.polar (pivot, r0, degrees), vb.polar (pivot, r1, degrees)), width * vb.s);
}

void paintNeedle (juce::Graphics& g, const Vb& vb, Point<float> pivot, float length, float degrees, bool rect)
{
    const auto p = vb.at (pivot);
    const float s = vb.s;
    juce::Graphics::ScopedSaveState save (g);
    // Rotating about the pivot's screen point lets the needle be drawn pointing straight up, with
    // lengths measured upwards from the pivot as negative y.
    g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), p.x, p.y));
    g.setColour (Colour (0xff0a0a0a));
    const float tail = rect ? 14.0f : 16.0f;
    // The thick counterweight tail runs from 4 units below the pivot down to the tail length.
    g.drawLine (p.x, p.y + tail * s, p.x, p.y + 4.0f * s, 3.0f * s);
    // The shaft stops 6 units short of the full length, and the triangle covers from 14 to 2 units
    // short, so the tip ends at length - 2, the reach needleArea assumes.
    g.drawLine (p.x, p.y, p.x, p.y + (6.0f - length) * s, (rect ? 1.6f : 1.8f) * s);
    const float w = (rect ? 2.0f : 2.2f) * s;
    juce::Path tip;
    tip.addTriangle (p.x - w, p.y + (14.0f - length) * s, p.x + w, p.y + (14.0f - length) * s, p.x, p.y + (2.0f - length) * s);
    g.fillPath (tip);
}

void paintPivotHub (juce::Graphics& g, const Vb& vb, Point<float> pivot, bool rect)
{
    const auto p = vb.at (pivot);
    const float s = vb.s;
    if (rect)
    {
        // Rectangular style only: a dark half-disc of radius 16 canvas units over the pivot. It is
        // built from 25 points running from the left edge over the top to the right, then closed
        // along its flat bottom.
        const float R = 16.0f * s;
        juce::Path half;
        for (int i = 0; i <= 24; ++i)
        {
            const float a = juce::MathConstants<float>::pi * (float) i / 24.0f; // from the left, over the top
            const Point<float> q (p.x - R * std::cos (a), p.y - R * std::sin (a));
            if (i == 0)
                half.startNewSubPath (q);
            else
                half.lineTo (q);
        }
        half.closeSubPath();
        juce::ColourGradient grad (Colour (0xff3a3a3a), p.x - 0.4f * R, p.y - 0.25f * R, Colour (0xff0a0a0a), p.x + 0.1f * R, p.y + 0.12f * R, true);
        grad.addColour (0.5, Colour (0xff161616));
        g.setGradientFill (grad);
        g.fillPath (half);
        g.setColour (Colour (0xff5a5a5a));
        g.strokePath (half, juce::PathStrokeType (0.6f * s));
        g.setColour (white (0x24));
        g.fillEllipse (Rectangle<float> (0.66f * R, 0.26f * R).withCentre ({ p.x - 0.4f * R, p.y - 0.52f * R }));
    }

    // The hub disc is smaller on the rectangular dial; the inner ring is drawn only while its
    // radius stays positive after the 0.55-unit inset.
    const float r = (rect ? 5.5f : 7.5f) * s;
    juce::ColourGradient hub (Colour (0xff5c5c5c), p.x - 0.42f * r, p.y - 0.55f * r, Colour (0xff0c0c0c), p.x + 0.22f * r, p.y + 0.55f * r, true);
    hub.addColour (0.4, Colour (0xff2a2a2a));
    g.setGradientFill (hub);
    g.fillEllipse (p.x - r, p.y - r, 2.0f * r, 2.0f * r);
    g.setColour (white (0x38));
    const float ring = r - 0.55f * s;
    if (ring > 0.0f)
        g.drawEllipse (p.x - ring, p.y - ring, 2.0f * ring, 2.0f * ring, 0.7f * s);
    g.setColour (Colour (rect ? 0xff5a5a5a : 0xff6a6a6a));
    g.drawEllipse (p.x - r, p.y - r, 2.0f * r, 2.0f * r, (rect ? 0.5f : 0.8f) * s);

    // The centre boss, then two highlights offset up and to the left of it.
    const float E = (rect ? 2.4f : 3.0f) * s;
    g.setGradientFill (juce::ColourGradient (Colour (0xff6a6a6a), p.x - 0.3f * E, p.y - 0.4f * E, Colour (0xff3a3a3a), p.x, p.y + E, true));
    g.fillEllipse (p.x - E, p.y - E, 2.0f * E, 2.0f * E);
    g.setColour (white (0x5c));
    g.fillEllipse (Rectangle<float> (0.72f * r, 0.34f * r).withCentre ({ p.x - 0.5f * r, p.y - 0.62f * r }));
    g.setColour (white (0x29));
    g.fillEllipse (Rectangle<float> (0.26f * r, 0.16f * r).withCentre ({ p.x - 0.16f * r, p.y - 0.1f * r }));
    if (rect)
    {
        // A short slot line across the boss, drawn only in the rectangular style.
        g.setColour (Colour (0xff9a9a9a));
        g.drawLine (p.x - 2.5f * s, p.y, p.x + 2.5f * s, p.y, 0.9f * s);
        g.setColour (white (0x66));
        g.drawLine (p.x - 1.4f * s, p.y - 0.35f * s, p.x + 0.5f * s, p.y - 0.35f * s, 0.55f * s);
    }
}

Colour labelColour (int theme, bool round)
{
    // The studio identity's round housing is light silver: its captions are engraved dark, as on
    // the other light housings, so they read.
    static const juce::uint32 roundInk[] = { 0xff26303b, 0xff2a2a3a, 0xffe4d6b0, 0xffffb84d, 0xff7df9ff, 0xff333333 };
    static const juce::uint32 rectInk[] = { 0xff7dd3fc, 0xfff5d0fe, 0xffe4c98a, 0xffffb84d, 0xff7df9ff, 0xffd5ddd5 };
    // Only themes 0 to 5 have inks; any other index gets a dark grey instead of reading past the
    // tables.
    if (theme < 0 || theme > 5)
        return Colour (0xff333333);
    return Colour (round ? roundInk[theme] : rectInk[theme]);
}

// Dark-on-light fill of an active header segment in an accent's hue, and its text colour.
void segmentColours (Colour accent, Colour& fill, Colour& text)
{
    // The fill keeps the accent's hue but caps saturation and brightness at 0.7, so even a bright
    // accent gives a dark segment.
    float h = 0, s = 0, b = 0;
    vyrToHsb (accent, h, s, b);
    fill = Colour::fromHSV (h, juce::jmin (0.9f * s, 0.7f), juce::jmin (0.82f * b, 0.7f), accent.getFloatAlpha());
    float fh = 0, fs = 0, fb = 0;
    vyrToHsb (fill, fh, fs, fb);
    // The text takes the fill's hue at low saturation (at most 0.2) and brightness 0.92, a pale
    // tint that stands out on the dark fill.
    text = Colour::fromHSV (fh, juce::jmin (0.28f * fs, 0.2f), 0.92f, 1.0f);
}

void paintSegment (juce::Graphics& g, Rectangle<float> box, const juce::String& text, bool active, Colour accent)
{
    // Inactive segments draw only their text, in light grey; fill is used only when the segment is
    // active.
    Colour fill, ink (0xffd4d8de);
    if (active)
    {
        Colour activeInk;
        segmentColours (accent, fill, activeInk);
        g.setColour (fill);
        g.fillRoundedRectangle (box.reduced (0.5f), 3.0f);
        ink = activeInk;
    }
    g.setColour (ink);
    g.setFont (juce::Font (9.0f, juce::Font::bold).withExtraKerningFactor (0.08f));
    g.drawText (text, box, juce::Justification::centred, false);
}
}

VuMeter::LampKernel::LampKernel()
    : image (juce::Image::ARGB, 96, 96, true)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int r = 0; r < 96; ++r)
        for (int c = 0; c < 96; ++c)
        {
            // Pixel centres are mapped to -1..1 across the 96-pixel image, so d2 is the squared
            // distance from the centre in radii.
            const float u = ((float) c + 0.5f) / 48.0f - 1.0f, v = ((float) r + 0.5f) / 48.0f - 1.0f;
            const float d2 = u * u + v * v;
            // Alpha falls from about 1 at the centre to 0 at the rim and stays 0 outside it: at
            // half the radius, (1 - 0.25)^2 * exp(-0.9) gives about 0.23.
            const float a = d2 < 1.0f ? (1.0f - d2) * (1.0f - d2) * std::exp (-3.6f * d2) : 0.0f;
            data.setPixelColour (c, r, juce::Colours::white.withAlpha (a));
        }
}

VuMeter::VuMeter (std::atomic<float>* inL, std::atomic<float>* inR, std::atomic<float>* outL, std::atomic<float>* outR)
    : sources { inL, inR, outL, outR }
{
    // Not opaque: the housing has rounded corners and the cached layer is created transparent.
    setOpaque (false);
    // Starting the clock here keeps the first tick's elapsed time small.
    lastTickMs = clock();
    startTimer (16);
}

// Stops the ticks in the body, before the members they read are destroyed.
VuMeter::~VuMeter() { stopTimer(); }

float VuMeter::positionOfVu (float vu) noexcept
{
    // The position is the linear amplitude relative to +3 VU: +3 VU gives 1, 0 VU about 0.708, -20
    // VU about 0.071, and anything above +3 is clamped to 1.
    const float p = std::pow (10.0f, (vu - 3.0f) / 20.0f);
    // A NaN reading gives NaN here and is sent to rest at 0.
    return std::isnan (p) ? 0.0f : juce::jlimit (0.0f, 1.0f, p);
}

float VuMeter::needleAngle (float position, bool round) noexcept
{
    // Round dials sweep -50..+50 degrees and rectangular ones -75..+75; 0 VU (0.708) sits at about
    // 20.8 degrees round and 31.2 degrees rectangular.
    return round ? 100.0f * position - 50.0f : 150.0f * position - 75.0f;
}

void VuMeter::timerCallback()
{
    const double now = clock();
    // Elapsed seconds since the last tick, capped at 50 ms so that after a stall the needles take
    // one short step instead of jumping.
    double dt = juce::jmin ((now - lastTickMs) / 1000.0, 0.05);
    // Negative or NaN elapsed time counts as none, so the needles hold still.
    if (! (dt > 0.0))
        dt = 0.0;
    lastTickMs = now;

    for (int i = 0; i < 2; ++i)
    {
        // sources holds input left, input right, output left and output right; the header's IN/OUT
        // choice picks the first or the second pair.
        auto* src = sources[(showInput ? 0 : 2) + i];
        // The 1e-8 floor keeps log10 finite on silence: a level of 0 becomes -160 dB.
        const float x = (src != nullptr ? src->load (std::memory_order_acquire) : 0.0f) + 1e-8f;
        const float db = x > 0.0f ? 20.0f * std::log10 (x) : -1000.0f;
        // The +18 shift makes -18 dB read 0 VU, matching the dials' caption. At or below -100 dB
        // the reading is pinned to -85 VU, which positionOfVu turns into about 0.00004.
        const float vu = db > -100.0f ? db + 18.0f : -85.0f; // NaN falls to rest
        const float target = positionOfVu (vu);
        // The rise time applies while the needle must climb, the fall time while it must drop.
        const float tau = (target >= needle[i] ? riseMs : fallMs) / 1000.0f;
        // A one-pole step that covers fraction k of the gap per tick: with dt 0.016 s and a 300 ms
        // constant, k = 1 - exp(-0.0533), about 0.052. The 1 ms floor keeps the division finite.
        const float k = 1.0f - std::exp (-(float) dt / juce::jmax (tau, 0.001f));
        needle[i] += (target - needle[i]) * k;
    }

    // The needles keep integrating while hidden; only the repaint is skipped when the view is
    // scrolled out or nothing would change.
    if (! vyrVisibleInScroll (*this) || ! needsRepaint())
        return;
    // The scale is taken from the last paint, because only paint learns the device scale. A change
    // to any other key field, or new ballistics values, alters the cached layer or the panel and
    // needs a full repaint.
    const CacheKey key { getWidth(), getHeight(), theme, roundDial, showInput, ballisticsOpen, paintedKey.scale };
    if (! (key == paintedKey) || riseMs != paintedRise || fallMs != paintedFall)
    {
        repaint();
        return;
    }
    // Only the needles moved: each one's sweep from where it was painted to where it is now.
    for (int i = 0; i < 2; ++i)
        if (std::abs (needle[i] - paintedNeedle[i]) > 1e-4f)
        {
            // Repaints only the box swept between the painted angle and the current one. Pending
            // repaint areas merge until the paint, so recording the new position here lets the
            // next tick start its sweep from it.
            repaint (needleArea (i, paintedNeedle[i], needle[i]));
            paintedNeedle[i] = needle[i];
        }
}

bool VuMeter::needsRepaint() const
{
    const CacheKey now { getWidth(), getHeight(), theme, roundDial, showInput, ballisticsOpen, paintedKey.scale };
    // The same test the timer makes: any recorded field that differs, ignoring needle moves under
    // 1e-4 of the scale.
    return ! (now == paintedKey) || std::abs (needle[0] - paintedNeedle[0]) > 1e-4f || std::abs (needle[1] - paintedNeedle[1]) > 1e-4f || riseMs != paintedRise || fallMs != paintedFall;
}

void VuMeter::resized() { layoutHits(); }

void VuMeter::layoutHits()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // A is the width inside 16-px side margins, and M is the meter area's height below the 52-px
    // header band and above a 20-px bottom margin, never under 80.
    const float A = W - 32.0f, M = juce::jmax (H - 72.0f, 80.0f);
    bounds = { 0.0f, 0.0f, W, H };
    header = { 16.0f, 16.0f, juce::jmax (A, 0.0f), 24.0f };
    meterArea = { 16.0f, 52.0f, juce::jmax (A, 0.0f), M };

    // After up to 88 px of title room, the header controls are laid out right to left: the
    // ballistics button (up to 20 wide), an 8-px gap, ROUND/RECT (up to 88), a gap, then IN/OUT
    // (up to 64). IN/OUT shrinks to zero first. With W = 400: ballistics at x 353 (18 wide), ROUND
    // 256..300, RECT 300..344, IN 184..216, OUT 216..248.
    const float R = juce::jmax (W - 56.0f, 0.0f);
    const float t = juce::jmin (R, 88.0f);
    const float x0 = 28.0f + t, r1 = R - t;
    const float b = juce::jmin (r1, 20.0f);
    ballisticsBox = { x0 + r1 - b + 1.0f, 20.0f, juce::jmax (b - 2.0f, 0.0f), 16.0f };
    const float r2 = r1 - b, r3 = r2 - juce::jmin (r2, 8.0f);
    const float p = juce::jmin (r3, 88.0f), pl = x0 + r3 - p;
    roundBox = { pl, 19.0f, p / 2.0f, 18.0f };
    rectBox = { pl + p / 2.0f, 19.0f, p - p / 2.0f, 18.0f };
    const float r4 = r3 - p, r5 = r4 - juce::jmin (r4, 8.0f);
    const float q = juce::jmin (r5, 64.0f), ql = x0 + r5 - q;
    inBox = { ql, 19.0f, q / 2.0f, 18.0f };
    outBox = { ql + q / 2.0f, 19.0f, q - q / 2.0f, 18.0f };

    // The gap between the dials depends on style and width; each dial must fit hMax, which leaves
    // room for the label line below it, and half of the remaining width.
    const float G = roundDial ? (A >= 480.0f ? 40.0f : 24.0f) : (A >= 520.0f ? 48.0f : 32.0f);
    const float hMax = juce::jmax (M - 20.0f, 40.0f), wMax = juce::jmax ((A - G) / 2.0f, 40.0f);
    float dw, dh;
    // Round dials are squares; rectangular ones keep kRectAspect and are limited by whichever of
    // height or width binds first.
    if (roundDial)
        dw = dh = juce::jmin (hMax, wMax);
    else if (wMax / kRectAspect > hMax)
        dh = hMax, dw = hMax * kRectAspect;
    else
        dw = wMax, dh = wMax / kRectAspect;
    // The pair and its labels are centred in the meter area. With W = 600 and H = 300, round dials
    // get A 568, M 228, G 40, giving 208-px squares at x 72 and 320, y 52. Rectangular dials get G
    // 48 and are 260 by about 159.7, at x 16 and 324, y about 76.2.
    const float x1 = 16.0f + (A - (2.0f * dw + G)) / 2.0f;
    const float y = 52.0f + (M - (dh + 20.0f)) / 2.0f;
    leftDial = { x1, y, dw, dh };
    rightDial = { x1 + dw + G, y, dw, dh };
    leftLabel = { x1, y + dh + 8.0f, dw, 12.0f };
    rightLabel = { x1 + dw + G, y + dh + 8.0f, dw, 12.0f };

    const float PW = juce::jmax (A - 12.0f, 0.0f), PH = juce::jmax (M - 12.0f, 0.0f);
    // The ballistics rows sit at the bottom of the meter area: bb is their height here (at most
    // 72) and by is their top.
    const float bb = juce::jmin (PH, 72.0f), by = 58.0f + PH - bb;
    const float I = juce::jmax (PW - 16.0f, 0.0f), half = I / 2.0f, rest = I - half;
    const float room = juce::jmax (bb - 12.0f, 0.0f), label = juce::jmin (room, 16.0f);
    // Each track row gets a caption of up to 16 px above it and at most 10 px of height. With W =
    // 600 and H = 300: rows at y 224, rise track x 36..294, fall track x 306..564, standard button
    // at (486, 256).
    const float rowTop = by + 6.0f + label, trackH = juce::jmin (room - label, 10.0f);
    riseTrack = { 36.0f, rowTop, juce::jmax (half - 12.0f, 0.0f), trackH };
    fallTrack = { half + 36.0f, rowTop, juce::jmax (rest - 12.0f, 0.0f), trackH };
    standardBox = { PW - 70.0f, by + bb - 18.0f, 84.0f, 14.0f };
}

void VuMeter::setSliderFromX (int slider, float x)
{
    const auto& track = slider == 1 ? riseTrack : fallTrack;
    // The fraction along the track, with 6 px trimmed at each end for the knob's half width,
    // clamped to 0..1.
    const float s = juce::jlimit (0.0f, 1.0f, (x - track.getX() - 6.0f) / juce::jmax (track.getWidth() - 12.0f, 1.0f));
    auto toFive = [] (float v)
    { return 5.0f * std::round (v / 5.0f); };
    if (slider == 1)
    {
        // Rise spans 10..600 ms and fall 10..1000 ms, both snapped to 5 ms; the other value is
        // snapped too so that both stay on the grid. On a 258-px rise track at x 36, a press at x
        // 165 gives 0.5 and so 305 ms.
        riseMs = toFive (10.0f + 590.0f * s);
        fallMs = toFive (fallMs);
    }
    else
    {
        fallMs = toFive (10.0f + 990.0f * s);
        riseMs = toFive (riseMs);
    }
    // Remembered so that mouseDrag keeps moving this slider until mouseUp, even once the pointer
    // leaves the track.
    dragSlider = slider;
}

void VuMeter::mouseDown (const juce::MouseEvent& e)
{
    // The first hit wins, in this order, and the standard button and tracks respond only while the
    // panel is open. Nothing repaints here: timerCallback sees the changed state on its next tick.
    const auto p = e.position;
    if (inBox.contains (p))
        showInput = true;
    else if (outBox.contains (p))
        showInput = false;
    else if (roundBox.contains (p))
    {
        // The dial gap and shape depend on the style, so the boxes are recomputed at once for the
        // next hit test.
        roundDial = true;
        layoutHits();
    }
    else if (rectBox.contains (p))
    {
        roundDial = false;
        layoutHits();
    }
    else if (ballisticsBox.contains (p))
        ballisticsOpen = ! ballisticsOpen;
    else if (ballisticsOpen && standardBox.contains (p))
        riseMs = fallMs = 300.0f;
    else if (ballisticsOpen && riseTrack.expanded (0.0f, 8.0f).contains (p))
        setSliderFromX (1, p.x);
    else if (ballisticsOpen && fallTrack.expanded (0.0f, 8.0f).contains (p))
        setSliderFromX (2, p.x);
}

void VuMeter::mouseDrag (const juce::MouseEvent& e)
{
    // Only a drag that began on a track moves a slider.
    if (dragSlider == 1 || dragSlider == 2)
        setSliderFromX (dragSlider, e.position.x);
}

void VuMeter::mouseUp (const juce::MouseEvent&) { dragSlider = 0; }

void VuMeter::paint (juce::Graphics& g)
{
    // Recomputes the boxes so that a paint after a size or style change uses the current geometry.
    layoutHits();
    // Device pixels per component unit, clamped so that the cached image's size and the 1/scale
    // below stay bounded.
    const float scale = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const CacheKey key { getWidth(), getHeight(), theme, roundDial, showInput, ballisticsOpen, scale };
    // The static layer is rebuilt only when the key changes or no image exists.
    if (! (key == cacheKey) || ! staticLayer.isValid())
    {
        cacheKey = key;
        staticLayer = {};
        const int pw = juce::roundToInt ((float) getWidth() * scale), ph = juce::roundToInt ((float) getHeight() * scale);
        // Capped at 16M pixels (a 600 by 300 view at scale 2 needs only 1200 by 600); at zero size
        // or above the cap, the static part is painted directly on every paint.
        if (pw > 0 && ph > 0 && (juce::int64) pw * ph <= 16 * 1024 * 1024)
        {
            staticLayer = juce::Image (juce::Image::ARGB, pw, ph, true);
            juce::Graphics sg (staticLayer);
            // Painting at device resolution keeps the cached layer sharp; drawing it back with
            // scale 1/scale maps its pixels onto component units.
            sg.addTransform (juce::AffineTransform::scale (scale));
            paintStatic (sg);
        }
    }
    if (staticLayer.isValid())
        g.drawImageTransformed (staticLayer, juce::AffineTransform::scale (1.0f / scale));
    else
        paintStatic (g);

    // Needles and hubs go over the cached faces; the ballistics panel then covers the lower part
    // of both dials while it is open.
    if (roundDial)
    {
        paintRoundTop (g, leftDial, needle[0]);
        paintRoundTop (g, rightDial, needle[1]);
    }
    else
    {
        paintRectTop (g, leftDial, needle[0]);
        paintRectTop (g, rightDial, needle[1]);
    }
    if (ballisticsOpen)
        paintBallistics (g);

    // Records what this paint showed; timerCallback and needsRepaint compare against it.
    paintedKey = key;
    paintedNeedle[0] = needle[0], paintedNeedle[1] = needle[1];
    paintedRise = riseMs, paintedFall = fallMs;
}

// Everything the needles do not move: kept as an image until the size, style, identity, header
// state or display scale changes.
void VuMeter::paintStatic (juce::Graphics& g)
{
    // Painted back to front: housing, its outline, header, dial faces, captions, screws.
    paintHousing (g);
    g.setColour (black (0x59));
    g.drawRoundedRectangle (bounds, 12.0f, 1.0f);
    paintHeader (g);

    if (roundDial)
    {
        paintRoundFace (g, leftDial);
        paintRoundFace (g, rightDial);
    }
    else
    {
        paintRectFace (g, leftDial);
        paintRectFace (g, rightDial);
    }

    // The caption ink depends on the theme and on whether the dials are round.
    g.setColour (labelColour (theme, roundDial));
    g.setFont (juce::Font (10.0f, juce::Font::plain).withExtraKerningFactor (0.2f));
    g.drawText ("L METER", leftLabel, juce::Justification::centred, false);
    g.drawText ("R METER", rightLabel, juce::Justification::centred, false);
    // The screws sit in the corners, clear of the ballistics panel drawn over the dials.
    vyrPaintVuBezelScrews (g, bounds, theme, ! roundDial);
}

void VuMeter::paintHousing (juce::Graphics& g)
{
    // Each theme has its own finish per style; themes outside 0..5 leave the housing unpainted.
    const auto r = bounds;
    auto gradient = [&] (juce::uint32 top, juce::uint32 bottom)
    {
        g.setGradientFill (juce::ColourGradient (Colour (top), 0.0f, r.getY(), Colour (bottom), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 12.0f);
    };
    auto gradient3 = [&] (juce::uint32 top, juce::uint32 mid, juce::uint32 bottom)
    {
        juce::ColourGradient grad (Colour (top), 0.0f, r.getY(), Colour (bottom), 0.0f, r.getBottom(), false);
        grad.addColour (0.55, Colour (mid));
        g.setGradientFill (grad);
        g.fillRoundedRectangle (r, 12.0f);
    };
    auto pin = [&] (juce::uint32 a, juce::uint32 b, juce::uint32 c, juce::uint32 d, juce::uint32 top, juce::uint32 bottom)
    {
        paintPinstripe (g, r, 12.0f, Colour (a), Colour (b), Colour (c), Colour (d), Colour (top), Colour (bottom));
    };
    // 1-px texture lines clipped to the housing: vertical every `step` px from `offset`, or a grid.
    auto lines = [&] (juce::uint32 colour, float step, float offset, bool grid)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (shapeOf (r, false, 12.0f));
        g.setColour (Colour (colour));
        // Lines stop before the right edge; the clip keeps them inside the rounded corners.
        for (float x = r.getX() + offset; x < r.getRight(); x += step)
            g.fillRect (x, r.getY(), 1.0f, r.getHeight());
        if (grid)
            for (float y = r.getY(); y < r.getBottom(); y += step)
                g.fillRect (r.getX(), y, r.getWidth(), 1.0f);
    };
    auto outline = [&] (Colour c, float inset)
    {
        g.setColour (c);
        g.drawRoundedRectangle (r.reduced (inset), 12.0f, 1.0f);
    };

    // The round-style finishes; the return keeps the rectangular switch below from also painting.
    if (roundDial)
    {
        switch (theme)
        {
            case 0:
                pin (0xffaab8c6, 0xffc2cdda, 0xff9aa8b6, 0xffc6d2de, 0xffc8d4e0, 0xff7a8694);
                break;
            case 1:
                pin (0xffcbc8db, 0xffbab6cc, 0xffaca8c4, 0xffc6c3d8, 0xffd9d6ec, 0xffa6a2c0);
                break;
            case 2:
                pin (0xff3a3d44, 0xff4a4e57, 0xff33363c, 0xff52565f, 0xff4a4e57, 0xff2a2d33);
                break;
            case 3:
                gradient3 (0xff3a2a18, 0xff2a1d10, 0xff1a120a);
                lines (0x0fffc878, 2.0f, 0.0f, false);
                break;
            case 4:
                gradient (0xff1a262c, 0xff141c22);
                lines (0x0d00f0ff, 22.0f, 0.0f, true);
                break;
            case 5:
                pin (0xffc9c9cf, 0xffd4d4da, 0xffc2c2c8, 0xffd8d8de, 0xffdadde2, 0xffa9acb2);
                break;
            default:
                break;
        }
        return;
    }
    switch (theme)
    {
        case 0:
            gradient (0xff2a2a2a, 0xff141414);
            outline (Colour (0x2938e0ff), 0.5f);
            break;
        case 1:
            pin (0xff2a2638, 0xff343044, 0xff221e30, 0xff383348, 0xff2c2740, 0xff171325);
            break;
        case 2:
            gradient (0xff1a1d22, 0xff0c0e12);
            lines (0x0dd4b572, 4.0f, 0.0f, false);
            lines (0x08d4b572, 4.0f, 2.0f, false);
            outline (white (0x14), 0.5f);
            break;
        case 3:
            gradient3 (0xff1c130a, 0xff140d07, 0xff080503);
            lines (0x0affb84d, 2.0f, 0.0f, false);
            break;
        case 4:
            gradient (0xff1a2428, 0xff141c20);
            lines (0x2900f0ff, 18.0f, 0.0f, true);
            outline (Colour (0x4700f0ff), 0.0f);
            break;
        case 5:
            pin (0xff38504a, 0xff46605a, 0xff2e443c, 0xff506a60, 0xff42584e, 0xff2c3c30);
            break;
        default:
            break;
    }
}

void VuMeter::paintHeader (juce::Graphics& g)
{
    // The header bar is solid near-black for round dials and translucent black for rectangular
    // ones.
    g.setColour (roundDial ? Colour (0xff1a1a1a) : black (0x99));
    g.fillRoundedRectangle (header, 5.0f);
    g.setColour (Colour (roundDial ? 0xffd4d4d8 : 0xffa1a1aa));
    g.setFont (juce::Font (9.0f, juce::Font::bold).withExtraKerningFactor (0.22f));
    g.drawText ("VU METER", Rectangle<float> (24.0f, 16.0f, juce::jmax ((float) getWidth() - 48.0f, 0.0f), 24.0f),
                juce::Justification::centredLeft, false);

    auto pair = [&] (Rectangle<float> a, Rectangle<float> b, const char* ta, const char* tb, bool firstActive, Colour frame, Colour accent)
    {
        const auto both = a.getUnion (b);
        // When the header is too narrow, both boxes are empty and the pair is skipped entirely.
        if (both.isEmpty())
            return;
        g.setColour (frame);
        g.drawRoundedRectangle (both, 4.0f, 1.0f);
        paintSegment (g, a, ta, firstActive, accent);
        paintSegment (g, b, tb, ! firstActive, accent);
    };
    // The lit half of each pair follows showInput for IN/OUT and roundDial for ROUND/RECT.
    pair (inBox, outBox, "IN", "OUT", showInput, Colour (roundDial ? 0x993f6b7a : 0xff0891b2), Colour (0xff22d3ee));
    pair (roundBox, rectBox, "ROUND", "RECT", roundDial, Colour (roundDial ? 0xff3f3f46 : 0xff52525b), Colour (0xfffbbf24));

    const auto bx = ballisticsBox;
    // With no room left for the ballistics button, nothing more is drawn in the header.
    if (bx.isEmpty())
        return;
    if (ballisticsOpen)
    {
        g.setColour (Colour (0x33fbbf24));
        g.fillRoundedRectangle (bx, 4.0f);
    }
    g.setColour (Colour (ballisticsOpen ? 0xfffbbf24 : 0xff71717a));
    g.drawRoundedRectangle (bx, 4.0f, 1.0f);

    // Slider icon: three rails with a knob each, on a 24-unit box.
    const float s = juce::jmin (bx.getWidth() - 6.0f, bx.getHeight() - 6.0f) / 24.0f;
    // With no room for the icon inside 3-px margins, only the button's frame shows.
    if (s <= 0.0f)
        return;
    // Origin of the icon's 24-unit box, centred in the button.
    const float ox = bx.getCentreX() - 12.0f * s, oy = bx.getCentreY() - 12.0f * s;
    g.setColour (Colour (ballisticsOpen ? 0xfffcd34d : 0xffa1a1aa));
    // Each rail is two line pieces that leave a gap at its knob: rails at y 4, 12 and 20, with
    // knobs at x 14, 8 and 16.
    const float segs[][4] = { { 21, 4, 14, 4 }, { 10, 4, 3, 4 }, { 21, 12, 12, 12 }, { 8, 12, 3, 12 }, { 21, 20, 16, 20 }, { 12, 20, 3, 20 } };
    for (const auto& l : segs)
        g.drawLine (ox + l[0] * s, oy + l[1] * s, ox + l[2] * s, oy + l[3] * s, 2.0f * s);
    for (const auto& c : { Point<float> (14, 4), Point<float> (8, 12), Point<float> (16, 20) })
        g.drawEllipse (ox + (c.x - 2.0f) * s, oy + (c.y - 2.0f) * s, 4.0f * s, 4.0f * s, 2.0f * s);
}

void VuMeter::paintBallistics (juce::Graphics& g)
{
    // A and M are recomputed as layoutHits does. The panel here is up to 76 px tall and anchored
    // to the meter area's bottom inside 6-px margins (22 = 16 + 6, 58 = 52 + 6).
    const float A = (float) getWidth() - 32.0f, M = juce::jmax ((float) getHeight() - 72.0f, 80.0f);
    const float PW = juce::jmax (A - 12.0f, 0.0f), PH = juce::jmax (M - 12.0f, 0.0f);
    const float ph = juce::jmin (PH, 76.0f);
    const Rectangle<float> P (22.0f, 58.0f + PH - ph, PW, ph);
    g.setColour (roundDial ? Colour (0xe0161616) : black (0xe0));
    g.fillRoundedRectangle (P, 6.0f);
    g.setColour (black (0x73));
    g.drawRoundedRectangle (P, 6.0f, 1.0f);

    auto slider = [&] (Rectangle<float> track, const char* name, float value, float maximum)
    {
        const Rectangle<float> box (track.getX(), track.getY() - 16.0f, track.getWidth(), 14.0f);
        g.setFont (juce::Font (9.0f, juce::Font::plain));
        g.setColour (Colour (0xffa1a1aa));
        g.drawText (name, box, juce::Justification::centredLeft, false);
        g.setColour (Colour (0xfffcd34d));
        g.drawText (juce::String (juce::roundToInt (value)) + " ms", box, juce::Justification::centredRight, false);
        g.setColour (Colour (0x66f59e0b));
        g.fillRoundedRectangle (track, 3.0f);
        // The knob's offset is proportional along the track minus its own 12-px width: rise 300 ms
        // on a 258-px track puts it 246 * 290 / 590, about 121 px, from the left.
        const Rectangle<float> knob (track.getX() + (track.getWidth() - 12.0f) * (value - 10.0f) / (maximum - 10.0f), track.getY() - 2.0f, 12.0f, 14.0f);
        g.setColour (Colour (0xfffbbf24));
        g.fillEllipse (knob);
        g.setColour (Colour (0xfffde68a));
        g.drawEllipse (knob, 1.0f);
    };
    slider (riseTrack, "Rise", riseMs, 600.0f);
    slider (fallTrack, "Fall", fallMs, 1000.0f);

    // The hint gets up to 16 px at the panel's bottom, left of the standard button, and is cut
    // with an ellipsis if it is too long.
    const float th = juce::jmin (juce::jmax (ph - 20.0f, 0.0f), 16.0f);
    g.setFont (juce::Font (8.0f, juce::Font::plain));
    g.setColour (Colour (0xff9aa3ae));
    g.drawText (juce::String::fromUTF8 ("Lower = faster / more transient. Standard VU \xe2\x89\x88 300 ms."),
                Rectangle<float> (32.0f, P.getY() + 10.0f + juce::jmax (ph - 20.0f, 0.0f) - th, juce::jmax (PW - 116.0f, 0.0f), th),
                juce::Justification::centredLeft, true);
    g.setColour (Colour (0xd9d4d4d8));
    g.drawRoundedRectangle (standardBox, 3.0f, 1.0f);
    g.setColour (Colour (0xffd4d4d8));
    g.drawText ("Standard VU", standardBox, juce::Justification::centred, false);
}

void VuMeter::paintFaceLamp (juce::Graphics& g, Rectangle<float> face, Point<float> pivot, bool round, float corner)
{
    // Clipped to the face so the glow never spills onto the bezel.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (shapeOf (face, round, corner));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The glow's size follows the face's smaller side.
    const float r = 0.36f * juce::jmin (face.getWidth(), face.getHeight());
    const auto& kernel = lampKernel->image;
    auto stamp = [&] (Colour c, float x, float y, float w, float h)
    {
        if (w < 1.0f || h < 1.0f)
            return;
        g.setColour (c);
        // With the alpha-fill flag set, the kernel's alpha masks the current colour, so the white
        // kernel is tinted.
        g.drawImage (kernel, Rectangle<float> (x, y, w, h), juce::RectanglePlacement::stretchToFit, true);
    };
    // A wide amber glow centred above the pivot, then a smaller, brighter core.
    stamp (Colour (0x85e4941c), pivot.x - r, pivot.y - 1.28f * r, 2.0f * r, 1.95f * r);
    stamp (Colour (0x99ffd660), pivot.x - 0.51f * r, pivot.y - 0.77f * r, 1.02f * r, 1.09f * r);
}

static Vb roundCanvas (Rectangle<float> D) noexcept
{
    // The rim inset is proportional to the width, with a 4-px floor and a cap at half of each side
    // so the inner rectangle cannot go negative. The 260-unit canvas is then scaled to the inner
    // area's smaller side and centred.
    const float h = juce::jmax (0.0272727f * D.getWidth(), 4.0f);
    const auto inner = D.reduced (juce::jmin (h, D.getWidth() / 2.0f), juce::jmin (h, D.getHeight() / 2.0f));
    const float l = juce::jmin (inner.getWidth(), inner.getHeight()) / 260.0f;
    return { l, inner.getCentreX() - 130.0f * l, inner.getCentreY() - 130.0f * l };
}

static Vb rectCanvas (Rectangle<float> D) noexcept
{
    // The same for rectangular dials: the scale is the tighter of height / 172 and width / 280, so
    // the whole 280 by 172 canvas fits, centred.
    const float h = juce::jmax (0.0214286f * D.getWidth(), 4.0f);
    const auto inner = D.reduced (juce::jmin (h, D.getWidth() / 2.0f), juce::jmin (h, D.getHeight() / 2.0f));
    const float m = juce::jmin (inner.getHeight() / 172.0f, inner.getWidth() / 280.0f);
    return { m, inner.getCentreX() - 140.0f * m, inner.getCentreY() - 86.0f * m };
}

juce::Rectangle<int> VuMeter::needleArea (int dial, float from, float to)
{
    // Recomputes the boxes so that the dial rectangles match the current size and style.
    layoutHits();
    const auto D = dial == 0 ? leftDial : rightDial;
    const Vb vb = roundDial ? roundCanvas (D) : rectCanvas (D);
    // Pivots and lengths must match paintRoundTop and paintRectTop. The reach is the tip's
    // distance (length - 2), and 16 covers both tails (16 round, 14 rectangular).
    const Point<float> pivot = roundDial ? Point<float> (130.0f, 200.0f) : Point<float> (140.0f, 134.0f);
    const float reach = (roundDial ? 116.0f : 122.0f) - 2.0f, tail = 16.0f;
    const float a0 = needleAngle (from, roundDial), a1 = needleAngle (to, roundDial);
    // The pivot, tip and tail at both ends of the sweep, and its top when it passes straight up. The
    // box is taken over the points themselves: a union of rectangles skips empty ones, so points
    // cannot grow it.
    Point<float> points[7];
    int n = 0;
    points[n++] = vb.at (pivot);
    for (float a : { a0, a1 })
    {
        points[n++] = vb.polar (pivot, reach, a);
        points[n++] = vb.polar (pivot, tail, a + 180.0f);
    }
    // When the sweep crosses 0 degrees, the tip passes its highest point between the two ends: a
    // round sweep from position 0.4 (-10 degrees) to 0.6 (+10 degrees) adds that top point.
    if ((a0 < 0.0f) != (a1 < 0.0f))
        points[n++] = vb.polar (pivot, reach, 0.0f);
    const auto box = Rectangle<float>::findAreaContainingPoints (points, n);
    // The needle's width, the hub and the antialiased edges.
    return box.expanded (10.0f * vb.s + 2.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void VuMeter::paintRoundFace (juce::Graphics& g, Rectangle<float> D)
{
    juce::Path disc;
    disc.addEllipse (D);
    // The drop shadow goes under the disc before the housing covers its centre.
    roundShadow.drawForPath (g, disc, juce::DropShadow (black (0xa6), 20, { 0, 8 }));
    fillZincHousing (g, D, true, 0.0f);

    const Vb vb = roundCanvas (D);
    const float l = vb.s;
    // A zero-sized dial gives scale 0, so nothing is drawn past the housing.
    if (l <= 0.0f)
        return;
    const Point<float> centre (130.0f, 130.0f), pivot (130.0f, 200.0f);
    // A circle of the given canvas radius about the face centre (130, 130), in screen pixels.
    auto circle = [&] (float radius)
    { return Rectangle<float> (2.0f * radius * l, 2.0f * radius * l).withCentre (vb.at (centre)); };
    auto angleOf = [] (float vu)
    { return needleAngle (positionOfVu (vu), true); };

    // Layered from the outside in: metal bezel at radius 128, black ring at 120, cream face at
    // 118.
    const auto bezel = circle (128.0f);
    juce::ColourGradient grad (Colour (0xfff4f4f6), 0.0f, bezel.getY(), Colour (0xff52525a), 0.0f, bezel.getBottom(), false);
    grad.addColour (0.48, Colour (0xff9a9aa2));
    g.setGradientFill (grad);
    g.fillEllipse (bezel);
    g.setColour (Colour (0xff1a1a1a));
    g.fillEllipse (circle (120.0f));
    const auto face = circle (118.0f);
    creamFace (g, face, true, 0.0f);
    g.setColour (Colour (0xff5a5a52));
    g.drawEllipse (face, 1.2f * l);
    vigFace (g, face, true, 0.82f, 0.8f, 0.0f);

    // The red zone from 0 to +3 VU about the pivot, plus a faint thin arc just outside it.
    strokeArc (g, vb, pivot, 116.0f, angleOf (0.0f), angleOf (3.0f), Colour (0xffd60000), 5.0f, 0.92f);
    strokeArc (g, vb, pivot, 123.0f, angleOf (0.0f), angleOf (3.0f), Colour (0xffd60000), 1.4f, 0.4f);

    for (float v : kMinor)
        radialLine (g, vb, pivot, 118.0f, 112.0f, angleOf (v), 1.0f, Colour (0xb22a1a00));
    // Short inner ticks, placed where the percent captions sit.
    for (float v : { -16.0f, -12.0f, -8.0f, -4.0f, 0.0f })
        radialLine (g, vb, pivot, 70.0f, 62.0f, angleOf (v), 1.0f, Colour (0x8c3a2a00));
    for (int i = 0; i < 11; ++i)
    {
        const float v = kMajorV[i];
        const Colour c (v > 0.0f ? 0xffa30000 : 0xff1c1200);
        radialLine (g, vb, pivot, 120.0f, 107.0f, angleOf (v), v == 0.0f ? 2.8f : 2.0f, c);
        // Captions from -3 to 0 VU are smaller because those marks are closest together, about 7
        // degrees apart on the round dial against about 15 between -20 and -10.
        g.setFont (faceFont ((v >= -3.0f && v <= 0.0f ? 7.5f : 9.5f) * l));
        g.drawText (kMajorL[i], boxAbout (vb.polar (pivot, 92.0f, angleOf (v)), 28.0f, 16.0f), juce::Justification::centred, false);
    }
    g.setColour (Colour (0xff4a3000));
    g.setFont (faceFont (5.5f * l));
    for (int pct : kPct)
        g.drawText (juce::String (pct), boxAbout (vb.polar (pivot, 64.0f, angleOf ((float) pct / 5.0f - 20.0f)), 24.0f, 12.0f),
                    juce::Justification::centred, false);

    // The lamp goes over the markings, tinting them as well as the face.
    paintFaceLamp (g, face, vb.at (pivot), true, 0.0f);
}

void VuMeter::paintRoundTop (juce::Graphics& g, Rectangle<float> D, float n)
{
    // Drawn on every paint over the cached face, with the same canvas geometry as paintRoundFace.
    const Vb vb = roundCanvas (D);
    const float l = vb.s;
    if (l <= 0.0f)
        return;
    const Point<float> pivot (130.0f, 200.0f);
    paintNeedle (g, vb, pivot, 116.0f, needleAngle (n, true), false);
    paintPivotHub (g, vb, pivot, false);

    g.setColour (Colour (0xff1c1200));
    g.setFont (faceFont (15.0f * l).withExtraKerningFactor (0.12f));
    // The captions are drawn after the needle, so they sit over it.
    g.drawText ("VU", boxAbout (vb.at (200.0f, 194.0f), 48.0f, 24.0f), juce::Justification::centred, false);
    g.setColour (Colour (0xff4a3000));
    g.setFont (faceFont (6.0f * l));
    g.drawText ("0VU=-18dB", boxAbout (vb.at (60.0f, 194.0f), 80.0f, 16.0f), juce::Justification::centred, false);

    // Glass glint, tilted 34 degrees anticlockwise about its centre.
    juce::Graphics::ScopedSaveState save (g);
    // The glint is clipped to the 236-unit face circle (radius 118): first to its integer bounds,
    // then to the disc itself.
    const auto face = Rectangle<float> (236.0f * l, 236.0f * l).withCentre (vb.at (130.0f, 130.0f));
    g.reduceClipRegion (face.getSmallestIntegerContainer());
    g.reduceClipRegion (shapeOf (face, true, 0.0f));
    const auto G = vb.at (96.0f, 76.0f);
    // Rotating about G tilts the ellipse and its gradient together; the saved state undoes the
    // clip and the transform on return.
    g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (-34.0f), G.x, G.y));
    juce::ColourGradient glint (white (0x2e), G.x - 54.0f * l, G.y - 32.0f * l, juce::Colours::transparentWhite, G.x + 40.0f * l, G.y + 32.0f * l, false);
    glint.addColour (0.4, white (0x05));
    g.setGradientFill (glint);
    g.fillEllipse (Rectangle<float> (108.0f * l, 64.0f * l).withCentre (G));
}

void VuMeter::paintRectFace (juce::Graphics& g, Rectangle<float> D)
{
    juce::Path body;
    body.addRoundedRectangle (D, 6.0f);
    // The shadow of the rounded body goes down before the housing fill covers it.
    rectShadow.drawForPath (g, body, juce::DropShadow (black (0xa6), 20, { 0, 8 }));
    fillZincHousing (g, D, false, 6.0f);

    const Vb vb = rectCanvas (D);
    const float m = vb.s;
    if (m <= 0.0f)
        return;
    const Point<float> pivot (140.0f, 134.0f);
    auto angleOf = [] (float vu)
    { return needleAngle (positionOfVu (vu), false); };

    // The face is inset 6 canvas units inside the 280 by 172 canvas.
    const Rectangle<float> face (vb.at (6.0f, 6.0f), vb.at (274.0f, 166.0f));
    creamFace (g, face, false, 6.0f * m);
    g.setColour (Colour (0xff5a5a52));
    g.drawRoundedRectangle (face, 6.0f * m, 1.4f * m);
    vigFace (g, face, false, 0.88f, 0.82f, 6.0f * m);

    // The red zone from 0 to +3 VU; the rectangular style has no outer arc.
    strokeArc (g, vb, pivot, 122.0f, angleOf (0.0f), angleOf (3.0f), Colour (0xffd60000), 4.5f, 0.92f);
    for (float v : kMinor)
        radialLine (g, vb, pivot, 123.0f, 117.0f, angleOf (v), 1.0f, Colour (0xb22a1a00));
    for (float v : { -16.0f, -12.0f, -8.0f, -4.0f, 0.0f })
        radialLine (g, vb, pivot, 89.0f, 82.0f, angleOf (v), 1.0f, Colour (0x803a2a00));
    for (int i = 0; i < 11; ++i)
    {
        const float v = kMajorV[i];
        const Colour c (v > 0.0f ? 0xffa30000 : 0xff1c1200);
        radialLine (g, vb, pivot, 125.0f, 113.0f, angleOf (v), v == 0.0f ? 2.6f : 2.0f, c);
        g.setFont (faceFont ((v >= -3.0f && v <= 0.0f ? 7.0f : 8.5f) * m));
        g.drawText (kMajorL[i], boxAbout (vb.polar (pivot, 102.0f, angleOf (v)), 28.0f, 16.0f), juce::Justification::centred, false);
    }

    // The lamp is centred on the pivot, which lies inside the face near its bottom edge.
    paintFaceLamp (g, face, vb.at (pivot), false, 6.0f * m);
}

void VuMeter::paintRectTop (juce::Graphics& g, Rectangle<float> D, float n)
{
    const Vb vb = rectCanvas (D);
    const float m = vb.s;
    if (m <= 0.0f)
        return;
    const Point<float> pivot (140.0f, 134.0f);
    // A needle length of 122 about the pivot (140, 134), matching needleArea's reach of 120 for
    // rectangular dials.
    paintNeedle (g, vb, pivot, 122.0f, needleAngle (n, false), true);
    paintPivotHub (g, vb, pivot, true);

    g.setColour (Colour (0xff1c1200));
    g.setFont (faceFont (12.0f * m).withExtraKerningFactor (0.1f));
    // The captions are drawn after the needle, so they sit over it.
    g.drawText ("VU", boxAbout (vb.at (201.0f, 164.0f), 40.0f, 20.0f), juce::Justification::centred, false);
    g.setColour (Colour (0xff4a3000));
    g.setFont (faceFont (5.5f * m));
    g.drawText ("0VU=-18dB", boxAbout (vb.at (79.0f, 162.0f), 72.0f, 16.0f), juce::Justification::centred, false);
}
