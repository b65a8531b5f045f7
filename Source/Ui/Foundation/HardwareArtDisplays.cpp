// The delay echo screen, the reverb reflection field and the reverb EQ display of the hardware art.
#include "Ui/Foundation/HardwareArt.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;

// Accent colours of the delay screen and the EQ plot, and the caption colour, which carries its
// own alpha (0xb3) so captions come out translucent without a further withAlpha.
const Colour kDelayAccent1 (0xff38bdf8), kDelayAccent2 (0xff7dd3fc), kCaption (0xb367e8f9), kEqAccent (0xffc4b5fd);

// The glass inside a screen's bezel: 5.5 px in from every side, the same inset paintTcScreen and
// paintTcGlassOverlay use, with width and height held at zero or more so tiny screens give an
// empty rectangle rather than a negative one.
juce::Rectangle<float> glassOf (juce::Rectangle<float> r)
{
    return { r.getX() + 5.5f, r.getY() + 5.5f, juce::jmax (r.getWidth() - 11.0f, 0.0f), juce::jmax (r.getHeight() - 11.0f, 0.0f) };
}

// Fractional part in [0, 1), also for negative values: frac (-0.25) is 0.75 because floor rounds
// down.
float frac (double v) { return (float) (v - std::floor (v)); }
// Deterministic pseudo-random value in [0, 1) per integer index, so a given bar gets the same
// phase, speed or height on every paint and the display does not shimmer between frames.
float hash (int i) { return frac (std::sin (12.9898 * (double) i + 78.233) * 43758.547); }

// Clamps the alpha first, so computed alphas above 1 or below 0 (for example 0.7 * a Gaussian
// weight) cannot reach withAlpha out of range.
juce::Colour withAlphaF (Colour c, float a) { return c.withAlpha (juce::jlimit (0.0f, 1.0f, a)); }

// One 14 px text row along the bottom of the glass, 8 px in from each side, with three labels
// left, centre and right; all three share the same box, so long labels can overlap one another.
void captionRow (Graphics& g, juce::Rectangle<float> G, const juce::String& left, const juce::String& centre, const juce::String& right)
{
    const auto row = juce::Rectangle<float> (G.getX() + 8.0f, G.getBottom() - 14.0f, juce::jmax (G.getWidth() - 16.0f, 0.0f), 14.0f).toNearestInt();
    g.setColour (kCaption);
    g.setFont (juce::Font (8.0f).withExtraKerningFactor (0.14f));
    g.drawText (left, row, juce::Justification::centredLeft, true);
    g.drawText (centre, row, juce::Justification::centred, true);
    g.drawText (right, row, juce::Justification::centredRight, true);
}

// Moves each channel 7/27 of the way towards white and keeps the alpha, e.g. 128 gives 255 - 127 *
// 20 / 27 = 160.9, truncated to 160.
Colour lightened (Colour c) // 255 - (255 - c) * 20/27 per channel
{
    auto f = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) * 20.0f / 27.0f); };
    return Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

// Scales each channel by 20/23 and keeps the alpha, e.g. 128 gives 111.3, truncated to 111; with
// lightened it gives the two ends of handleBall's shading.
Colour darkened (Colour c) // c * 20/23 per channel
{
    auto f = [] (juce::uint8 v) { return (juce::uint8) (int) ((float) v * 20.0f / 23.0f); };
    return Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

// A draggable-looking handle: a fixed 17 px translucent halo, then a radial gradient from the
// lightened colour just above and left of the centre to the darkened colour below and right,
// filled at the given diameter.
void handleBall (Graphics& g, juce::Point<float> p, Colour C, float diameter)
{
    g.setColour (C.withAlpha ((juce::uint8) 0x38));
    g.fillEllipse (p.x - 8.5f, p.y - 8.5f, 17.0f, 17.0f);
    g.setGradientFill (ColourGradient (lightened (C), p.x - 2.0f, p.y - 3.0f, darkened (C), p.x + 2.0f, p.y + 3.0f, true));
    g.fillEllipse (p.x - diameter / 2.0f, p.y - diameter / 2.0f, diameter, diameter);
}

// Fills the region under an open curve down to the baseline, then strokes only the curve on top:
// the fill closes from the curve's last point straight down, across to the bounds' left edge at
// the baseline, and back to the start.
void strokeAndFillCurve (Graphics& g, const juce::Path& curve, float baseline, Colour fill, Colour stroke, float thickness)
{
    if (curve.isEmpty())
        return;
    juce::Path area (curve);
    const auto b = curve.getBounds();
    area.lineTo (curve.getCurrentPosition().x, baseline);
    area.lineTo (b.getX(), baseline);
    area.closeSubPath();
    g.setColour (fill);
    g.fillPath (area);
    g.setColour (stroke);
    g.strokePath (curve, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
}

//==============================================================================
int HardwareArt::delayEchoCount (float feedback) noexcept
{
    // Feedback is taken as 0 when not finite and clamped to 0..0.95; zero feedback shows one echo,
    // otherwise 2 + 8 * fb rounded, e.g. 0.5 gives 6 and 0.95 gives 9.6, rounded to 10.
    const float fb = juce::jlimit (0.0f, 0.95f, std::isfinite (feedback) ? feedback : 0.0f);
    return fb > 0.0f ? juce::jlimit (1, 10, juce::roundToInt (2.0f + 8.0f * fb)) : 1;
}

float HardwareArt::delaySweepX (juce::Rectangle<float> screen, float T, float now) noexcept
{
    const auto G = glassOf (screen);
    const float pw = juce::jmax (G.getWidth() - 20.0f, 0.0f);
    const float t = juce::jmax (T, 0.01f);
    // Position in the current delay period: with 0.5 s and now = 1.2 s the ratio is 2.4, so the
    // sweep is 40% across; delays under 10 ms are treated as 10 ms so the division never blows up.
    const float s = frac ((double) now / (double) t);
    // The same x as paintDelayEcho's sweep line: the plot starts 10 px into the glass, the echo
    // curve a further 8 px, and the sweep covers the plot width less 20 px.
    return G.getX() + 10.0f + 8.0f + s * (pw - 20.0f);
}

juce::String HardwareArt::delayTimeText (float T)
{
    // Milliseconds rounded to whole numbers, with the same 10 ms floor as the sweep: 0.25 s reads
    // "250ms" and 0 reads "10ms".
    return juce::String (juce::roundToInt (juce::jmax (T, 0.01f) * 1000.0f)) + "ms";
}

void HardwareArt::paintLayerCached (Graphics& g, const juce::String& key, juce::Rectangle<float> area,
                                    const std::function<void (Graphics&)>& paint)
{
    // A context that scales its pixels would blit a layer rendered at one-to-one and blur it, so
    // such contexts, and empty areas, paint straight through every time.
    if (std::abs (g.getInternalContext().getPhysicalPixelScaleFactor() - 1.0f) > 1.0e-4f || area.isEmpty())
    {
        paint (g);
        return;
    }
    // Layers match only on the same key and exactly the same float area, so an area that shifts by
    // a fraction of a pixel renders a new layer.
    const Layer* layer = nullptr;
    for (const auto& l : layers)
        if (l.key == key && l.area == area)
            layer = &l;
    if (layer == nullptr)
    {
        // A handful of displays at a time; past 16 layers or 16 MB of them (a window being resized)
        // the collection starts afresh.
        const auto box = area.expanded (2.0f).getSmallestIntegerContainer();
        // The budget counts the new image together with every kept one; 4,000,000 pixels at four
        // bytes each is the 16 MB of the comment above.
        size_t pixels = (size_t) box.getWidth() * (size_t) box.getHeight();
        for (const auto& l : layers)
            pixels += (size_t) l.image.getWidth() * (size_t) l.image.getHeight();
        if (layers.size() >= 16 || pixels > 4000000)
            layers.clear();
        // Transparent image covering the area plus the 2 px outlines may reach, snapped outwards
        // to whole pixels.
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        {
            Graphics gi (image);
            // Shifting the origin lets `paint` draw in the caller's coordinates while its output
            // lands inside the smaller image.
            gi.setOrigin (-box.getPosition());
            paint (gi);
        }
        layers.push_back ({ key, area, image, box.getPosition() });
        layer = &layers.back();
    }
    // Drawn at the whole-pixel corner the image was rendered from, so the blit lines up with what
    // a direct paint would have produced.
    g.drawImageAt (layer->image, layer->origin.x, layer->origin.y);
}

void HardwareArt::paintDelayEcho (juce::Graphics& g, juce::Rectangle<float> r, float T, float feedback, float mix, bool active, float now)
{
    const auto G = glassOf (r);
    const float px = G.getX() + 10.0f, pw = juce::jmax (G.getWidth() - 20.0f, 0.0f), top = G.getY() + 8.0f;
    // Glasses 16 px tall or less get no plot height at all; above that the plot leaves 30 px of
    // the glass for the time text row and the caption row.
    const float ph = G.getHeight() <= 16.0f ? 0.0f : juce::jmax (G.getHeight() - 30.0f, 0.0f);
    const float base = top + ph;
    // The screen and its dot grid stand still: they come from a kept image.
    get()->paintLayerCached (g, active ? "delay-screen-on" : "delay-screen-off", r, [&] (Graphics& gl)
    {
        // Only the bezel, glass and dot grid go into the kept layer; anything that changes with
        // time or parameters is drawn after it, on the live context.
        paintTcScreen (gl, r, active);
        Graphics::ScopedSaveState save (gl);
        juce::Path clip;
        clip.addRoundedRectangle (G, 3.2f);
        gl.reduceClipRegion (clip);
        // Dots on a 13 px grid from the plot's top-left corner; with no width or no height there
        // is no grid to draw.
        if (pw > 0.0f && ph > 0.0f)
        {
            gl.setColour (Colour (0x2a5b7a99));
            for (float y = top; y < base; y += 13.0f)
                for (float x = px; x < px + pw; x += 13.0f)
                    gl.fillEllipse (x, y, 1.15f, 1.15f);
        }
    });
    Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (G, 3.2f);
    g.reduceClipRegion (clip);

    // The same sanitising as delayEchoCount, so the curve heights below and the echo count agree
    // for any input.
    const float fb = juce::jlimit (0.0f, 0.95f, std::isfinite (feedback) ? feedback : 0.0f);
    const int n = delayEchoCount (feedback);
    const float t = juce::jmax (T, 0.01f);
    const float s = frac ((double) now / (double) t);
    // Overall brightness of the live drawing: when active, the mix moves it from 0.55 at mix 0 to
    // 1 at mix 1; when inactive it stays at 0.32 whatever the mix.
    const float L = active ? 0.55f + 0.45f * juce::jlimit (0.0f, 1.0f, mix) : 0.32f;
    g.setColour (Colour (0x4d5b7a99));
    g.drawLine (px, base, px + pw, base, 0.6f);

    // The echoes share the span evenly after the first tap at x0, and the first tap stands 82% of
    // the plot height tall; e.g. with fb = 0.5 the following taps fall to A/2, A/4 and so on.
    const float x0 = px + 8.0f, span = pw - 20.0f, step = span / (float) n, A = 0.82f * ph;
    const float sx = x0 + s * span;
    juce::Path curve;
    curve.startNewSubPath (x0, base - A);
    // The curve joins the tops of the taps, each tap fb times the height of the one before it.
    for (int i = 1; i <= n; ++i)
        curve.lineTo (x0 + step * (float) i, base - A * std::pow (fb, (float) i));
    // Filled at 16% of the brightness under the curve and stroked at full brightness.
    strokeAndFillCurve (g, curve, base, withAlphaF (kDelayAccent2, 0.16f * L), withAlphaF (kDelayAccent2, L), 1.35f);

    // A tap: a translucent wider bar as its glow, then a narrower bar shaded from the lighter
    // accent at its top to the darker one at the baseline; `v` sets its width.
    auto tap = [&] (float x, float h, float v) {
        g.setColour (withAlphaF (kDelayAccent2, 0.28f * L));
        g.fillRoundedRectangle (x - 1.15f * v, base - h - 3.0f, 2.3f * v, h + 6.0f, v);
        Graphics::ScopedSaveState s2 (g);
        g.setGradientFill (ColourGradient (kDelayAccent2, x, base - h, kDelayAccent1, x, base, false));
        g.setOpacity (L); // after the fill: a new fill resets the opacity
        g.fillRoundedRectangle (x - 0.5f * v, base - h, v, h, 0.4f * v);
    };
    tap (x0, A, 4.0f);
    for (int i = 1; i <= n; ++i)
    {
        const float xi = x0 + step * (float) i, hi = A * std::pow (fb, (float) i);
        tap (xi, hi, 3.2f);
        // Gaussian highlight by distance from the sweep line: 1 when the line crosses the tap,
        // about 0.61 at 11 px away (exp (-121 / 242)), nearly nothing at 30 px.
        const float gl = std::exp (-(sx - xi) * (sx - xi) / 242.0f);
        g.setColour (withAlphaF (kDelayAccent2, 0.7f * gl));
        g.fillRoundedRectangle (xi - 2.4f, base - hi - 4.0f, 4.8f, 4.0f, 1.2f);
        g.setColour (withAlphaF (juce::Colours::white, 0.45f * gl));
        g.fillEllipse (xi - 1.6f, base - hi - 5.0f, 3.2f, 3.2f);
    }

    // The sweep's soft 6 px band and its thin line are dimmer on an inactive screen, 0x1a and 0x66
    // alpha instead of 0x38 and 0xe6.
    g.setColour (kDelayAccent2.withAlpha ((juce::uint8) (active ? 0x38 : 0x1a)));
    g.fillRect (sx - 3.0f, top + 4.0f, 6.0f, juce::jmax (base - top - 4.0f, 0.0f));
    g.setColour (kDelayAccent2.withAlpha ((juce::uint8) (active ? 0xe6 : 0x66)));
    g.drawLine (sx, top + 4.0f, sx, base, 0.85f);

    g.setColour (kDelayAccent2);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // The time text sits right-aligned in a 70 x 14 box at the plot's top right.
    g.drawText (delayTimeText (T), juce::Rectangle<int> ((int) (px + pw) - 72, (int) top, 70, 14), juce::Justification::centredRight, true);

    // The centre caption shows the sanitised feedback as a rounded percentage, e.g. 0.5 reads 50%.
    captionRow (g, G, "DRY", juce::String (juce::CharPointer_UTF8 ("ECHOES \xc2\xb7 FEEDBACK ")) + juce::String (juce::roundToInt (fb * 100.0f)) + "%", "TAIL");
    paintTcGlassOverlay (g, r);
}

//==============================================================================
juce::String HardwareArt::reverbDecayText (float decay)
{
    // One decimal place with a unit; a non-finite decay reads "0.0s".
    return juce::String (std::isfinite (decay) ? decay : 0.0f, 1) + "s";
}

juce::Colour HardwareArt::reverbFieldAccent (float damping) noexcept
{
    // Damping above 0.6 switches the reverb screen to its second accent colour; the colour also
    // goes into the cached layer's key.
    return Colour (damping > 0.6f ? 0xff818cf8 : 0xffc084fc);
}

// 64 tail bars at size 0 plus 36 per unit of size, e.g. size 1 gives 100; never below zero.
int HardwareArt::reverbTailBars (float size) noexcept { return juce::jmax (juce::roundToInt (36.0f * size) + 64, 0); }
// 7 early reflections plus 6 per unit of size and 4 per unit of xLarge, e.g. size 1 and xLarge 0
// give 13.
int HardwareArt::reverbEarlyBars (float size, float xl) noexcept { return juce::jmax (juce::roundToInt (6.0f * size + 4.0f * xl) + 7, 0); }

namespace
{
// Where the reverb field's plot and its tail lie; the painter and the repaint area share it.
struct ReverbPlot
{
    // px, py, ph, bottom and right frame the plot; preX is where the early reflections begin, eW
    // their width, tS where the tail starts and tA the tail's peak height.
    float px, py, ph, bottom, right, preX, eW, tS, tA;
};

ReverbPlot reverbPlot (juce::Rectangle<float> r, float decay, float size, float xl, float predelay) noexcept
{
    // Value-initialised so every field is defined even where the plot collapses to zero size.
    ReverbPlot q {};
    const auto G = glassOf (r);
    q.px = G.getX() + 8.0f;
    const float pw = juce::jmax (G.getWidth() - 16.0f, 0.0f);
    q.py = G.getY() + 6.0f;
    // Glasses 12 px tall or less get no plot height; above that 26 px are left for the decay text
    // and the caption row.
    q.ph = G.getHeight() <= 12.0f ? 0.0f : juce::jmax (G.getHeight() - 26.0f, 0.0f);
    q.bottom = q.py + q.ph;
    q.right = q.px + pw;
    // Decay from 0.5 s to 15 s maps to 0..1; e.g. 7.75 s gives 0.5.
    const float d = juce::jlimit (0.0f, 1.0f, (decay - 0.5f) / 14.5f);
    // Predelay from 0 to 200 ms moves the start of the early reflections from 8 to 52 px into the
    // plot.
    const float p = juce::jlimit (0.0f, 1.0f, predelay / 200.0f);
    q.preX = q.px + 8.0f + 44.0f * p;
    // Early-reflection width grows with size and xLarge: 10% of the plot width, plus 14% per unit
    // of size and 4% per unit of xLarge.
    q.eW = pw * (0.1f + 0.14f * size + 0.04f * xl);
    // The tail starts where the early reflections end, but never within 40 px of the plot's right
    // edge.
    q.tS = juce::jmin (q.right - 40.0f, q.preX + q.eW);
    // Tail height grows with decay (0.6 to 1.1) and xLarge (up to 1.12 times) from 72% of the plot
    // height; at decay 0.5 s and xLarge 0 that is 0.6 * 0.72 * ph.
    q.tA = (1.0f + 0.12f * xl) * (0.6f + 0.5f * d) * 0.72f * q.ph;
    return q;
}
}

juce::Rectangle<float> HardwareArt::reverbTailArea (juce::Rectangle<float> r, float decay, float size, float xl, float predelay) noexcept
{
    const auto q = reverbPlot (r, decay, size, xl, predelay);
    // On to the screen's right edge: a repaint whose right edge falls inside the glass's rounded
    // clip paints its last column a shade off.
    const float x0 = juce::jmin (q.tS, q.right - 4.0f);
    // The rectangle reaches the tail's peak height and 1 px beyond on each side, so repainting it
    // covers every flickering bar and the envelope stroke drawn above them.
    return juce::Rectangle<float>::leftTopRightBottom (x0 - 1.0f, q.bottom - juce::jmax (q.tA, 0.0f) - 1.0f, r.getRight() + 1.0f, q.bottom + 1.0f);
}

void HardwareArt::paintReverbField (juce::Graphics& g, juce::Rectangle<float> r, float decay, float size, float xl, float predelay,
                                    float mix, float damping, bool active, float now)
{
    const auto G = glassOf (r);
    // The bindings follow ReverbPlot's field order, so reordering the struct's fields would
    // silently swap values here.
    const auto [px, py, ph, bottom, right, preX, eW, tS, tA] = reverbPlot (r, decay, size, xl, predelay);
    // The direct-sound bar is 70% of 82% of the plot height at mix 0 and the full 82% at mix 1.
    const float dH = (0.7f + 0.3f * mix) * 0.82f * ph;
    const auto C = reverbFieldAccent (damping);
    const float k = active ? 1.0f : 0.5f;
    // Exponent of the tail envelope: 1.5 makes the tail fall off fast at xLarge 0, and it eases to
    // 0.95, nearly linear, at xLarge 1.
    const float shape = 1.5f - 0.55f * xl;

    // The screen and its dot grid stand still: they come from a kept image.
    get()->paintLayerCached (g, juce::String (active ? "reverb-screen-on-" : "reverb-screen-off-") + juce::String::toHexString ((int) C.getARGB()), r,
                             [&] (Graphics& gl)
    {
        paintTcScreen (gl, r, active);
        gl.setColour (C.withAlpha ((juce::uint8) 0x24));
        // The grid spans the plot rectangle itself; it is not clipped to the rounded glass, unlike
        // the delay screen's grid.
        for (float y = py; y < bottom; y += 13.0f)
            for (float x = px; x < right; x += 13.0f)
                gl.fillEllipse (x, y, 1.1f, 1.1f);
    });
    g.setColour (C.withAlpha ((juce::uint8) 0x54));
    g.drawLine (px, bottom, right, bottom, 0.6f);

    // Bars are spaced evenly from the tail's start to 4 px short of the plot's right edge and
    // sized by the envelope (1 - u)^shape.
    const int m = reverbTailBars (size);
    g.setColour (C.withAlpha ((juce::uint8) (active ? 255 : 128)));
    for (int i = 0; i < m; ++i)
    {
        const float u = (float) i / (float) m;
        const float x = tS + u * (right - 4.0f - tS);
        const float e = std::pow (1.0f - u, shape);
        // Each bar gets a fixed random phase and a speed between 1.4 and 5.9 radians per second,
        // so the bars flicker out of step with one another.
        const float h1 = hash (i) * juce::MathConstants<float>::twoPi;
        const float speed = 1.4f + 4.5f * hash (i + 7);
        const float flicker = 0.5f + 0.5f * std::sin (now * speed + h1);
        // The flicker keeps each bar between 32% and 100% of the envelope's height at its
        // position.
        const float b = tA * e * (0.32f + 0.68f * flicker);
        g.fillRect (x, bottom - b, 1.4f, b);
    }

    juce::Path env;
    // 45 points along the same envelope the bars follow, giving the smooth outline stroked over
    // them.
    for (int j = 0; j <= 44; ++j)
    {
        const float u = (float) j / 44.0f;
        const juce::Point<float> pt (tS + u * (right - 4.0f - tS), bottom - tA * std::pow (1.0f - u, shape));
        if (j == 0)
            env.startNewSubPath (pt);
        else
            env.lineTo (pt);
    }
    // The fill is halved on an inactive screen while the stroke keeps its fixed 0xe6 alpha.
    strokeAndFillCurve (g, env, bottom, withAlphaF (C, 0.14f * k), C.withAlpha ((juce::uint8) 0xe6), 1.15f);

    g.setColour (withAlphaF (C, 0.3f * k));
    // The direct-sound bar: a soft 6 px wide glow behind a 3 px solid bar at the plot's left edge.
    g.fillRoundedRectangle (px + 2.5f, bottom - dH - 3.0f, 6.0f, dH + 6.0f, 2.5f);
    g.setColour (C);
    g.fillRoundedRectangle (px + 4.0f, bottom - dH, 3.0f, dH, 1.5f);

    // The early-reflection count is named q here, which shadows nothing but is unrelated to
    // reverbPlot's q.
    const int q = reverbEarlyBars (size, xl);
    for (int j = 0; j < q; ++j)
    {
        const float u = (float) j / (float) q;
        const float r1 = hash (j), r2 = hash (j + 99);
        // Spread evenly over the early width with a jitter of up to 4% of that width either way.
        const float x = preX + u * eW + (r1 - 0.5f) * eW * 0.08f;
        // Random heights shrink along the cluster (to a quarter at the far end) and grow with
        // size, peaking at 48% of the plot height.
        const float h = (0.45f + 0.55f * r2) * (1.0f - 0.75f * u) * (0.7f + 0.3f * size) * 0.48f * ph;
        g.setColour (withAlphaF (C, 0.22f * k));
        g.fillRoundedRectangle (x - 1.6f, bottom - h - 2.0f, 3.2f, h + 4.0f, 1.2f);
        g.setColour (withAlphaF (C, k));
        g.fillRoundedRectangle (x - 0.8f, bottom - h, 1.6f, h, 0.8f);
    }

    g.setColour (C);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (reverbDecayText (decay), juce::Rectangle<int> ((int) right - 56, (int) py, 52, 14), juce::Justification::centredRight, true);

    // Handle balls at the top of the direct bar, at the predelay start at 36% of the plot height,
    // and at the tail's peak, each with a dark outline and a small white highlight.
    for (const auto pt : { juce::Point<float> (px + 5.5f, bottom - dH), juce::Point<float> (preX, bottom - 0.36f * ph), juce::Point<float> (tS, bottom - tA) })
    {
        handleBall (g, pt, C, 11.0f);
        g.setColour (Colour (0xff0b1020));
        g.drawEllipse (pt.x - 5.5f, pt.y - 5.5f, 11.0f, 11.0f, 1.2f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x8c));
        g.fillEllipse (pt.x - 2.4f, pt.y - 3.4f, 3.4f, 2.6f);
    }

    captionRow (g, G, "DIRECT", "EARLY REFLECTIONS", "TAIL / DENSITY");
    paintTcGlassOverlay (g, r);
}

//==============================================================================
float HardwareArt::reverbEqResponseDb (float f, float lowCut, float damping, float shelfFreq, float shelfGain) noexcept
{
    // Parameters are clamped to the ranges the plot supports: low cut 20 Hz to 1 kHz, shelf 1 to
    // 16 kHz, shelf gain ±12 dB.
    const double lc = juce::jlimit (20.0, 1000.0, (double) lowCut);
    // Damping from 0 to 1 places the high roll-off between 500 Hz and 20 kHz.
    const double dF = 500.0 + 19500.0 * juce::jlimit (0.0, 1.0, (double) damping);
    const double sf = juce::jlimit (1000.0, 16000.0, (double) shelfFreq);
    const double gs = juce::jlimit (-12.0, 12.0, (double) shelfGain);
    const double F = f, f2 = F * F, f4 = f2 * f2;
    // Second-order-shaped high-pass magnitude f² / sqrt (f⁴ + lc⁴): exactly -3 dB at the low cut,
    // rising 12 dB per octave below it; the 1e-6 floor caps the result at -120 dB.
    const double hp = 20.0 * std::log10 (juce::jmax (f2 / std::sqrt (f4 + lc * lc * lc * lc), 1e-6));
    // The matching low-pass, -3 dB at the damping frequency, with the same -120 dB floor.
    const double lp = 20.0 * std::log10 (juce::jmax (dF * dF / std::sqrt (f4 + dF * dF * dF * dF), 1e-6));
    // The shelf adds half its gain at the shelf frequency and approaches the full gain far above
    // it; e.g. +6 dB gives +3 dB at sf.
    return (float) (hp + lp + gs * f2 / (f2 + sf * sf));
}

HardwareArt::ReverbEqGeom HardwareArt::makeReverbEqGeom (juce::Rectangle<float> r, float lowCut, float damping, float shelfFreq, float shelfGain)
{
    ReverbEqGeom geom;
    // The plot sits 19.5 px in from the left and right and leaves 21.5 px at the top and 29.5 px
    // at the bottom for the labels and caption.
    const float W = juce::jmax (r.getWidth() - 39.0f, 0.0f), H = juce::jmax (r.getHeight() - 51.0f, 0.0f);
    geom.plot = { r.getX() + 19.5f, r.getY() + 21.5f, W, H };
    const float lc = juce::jlimit (20.0f, 1000.0f, lowCut);
    const float dF = 500.0f + 19500.0f * juce::jlimit (0.0f, 1.0f, damping);
    const float sf = juce::jlimit (1000.0f, 16000.0f, shelfFreq);
    // Log frequency axis over three decades: 20 Hz at the left, 2 kHz two thirds across, 20 kHz at
    // the right; frequencies under 20 Hz pin to the left edge.
    auto X = [&] (float f) { return geom.plot.getX() + W * std::log10 (juce::jmax (f / 20.0f, 1.0f)) / 3.0f; };
    auto Y = [&] (float f) {
        const float R = reverbEqResponseDb (f, lowCut, damping, shelfFreq, shelfGain);
        // +12 dB at the top and -24 dB at the bottom, 36 dB in all, so 0 dB lies one third down;
        // handles beyond that range pin to the plot's edge.
        return juce::jlimit (geom.plot.getY(), geom.plot.getY() + H, geom.plot.getY() + H * (12.0f - R) / 36.0f);
    };
    geom.lowCutHandle = { X (lc), Y (lc) };
    geom.dampingHandle = { X (dF), Y (dF) };
    geom.shelfHandle = { X (sf), Y (sf) };
    return geom;
}

void HardwareArt::paintReverbEq (juce::Graphics& g, juce::Rectangle<float> r, float lowCut, float damping, float shelfFreq, float shelfGain)
{
    paintTcScreen (g, r, true);
    const auto geom = makeReverbEqGeom (r, lowCut, damping, shelfFreq, shelfGain);
    const auto& plot = geom.plot;
    const float W = plot.getWidth(), H = plot.getHeight(), right = plot.getX() + W, bottom = plot.getY() + H;
    const auto C = kEqAccent;

    // Horizontal rules at 0, -12 and -24 dB (a third, two thirds and all the way down) and
    // vertical rules at the x positions 100 Hz, 1 kHz and 10 kHz take under the same log mapping,
    // floored to whole pixels.
    g.setColour (C.withAlpha ((juce::uint8) 0x2e));
    if (W > 0.0f)
        for (float y : { plot.getY() + H / 3.0f, plot.getY() + 2.0f * H / 3.0f, bottom })
            g.fillRect (plot.getX(), std::floor (y), W, 1.0f);
    // The vertical rules are drawn only when the plot has height.
    if (H > 0.0f)
        for (float fx : { 0.23299f, 0.5663233f, 0.8996567f })
            g.fillRect (std::floor (plot.getX() + W * fx), plot.getY(), 1.0f, H);

    juce::Path curve;
    for (int i = 0; i < 160; ++i)
    {
        // 160 samples spaced evenly in log frequency from 20 Hz to 20 kHz, matching the axis so
        // the points are evenly spaced across the plot.
        const float f = 20.0f * std::pow (1000.0f, (float) i / 159.0f);
        const float R = reverbEqResponseDb (f, lowCut, damping, shelfFreq, shelfGain);
        // The same dB-to-y mapping as makeReverbEqGeom, with responses above +12 dB or below -24
        // dB clamped to the plot's top or bottom edge.
        float v = (12.0f - R) / 36.0f;
        if (R > 12.0f)
            v = 0.0f;
        if (R < -24.0f)
            v = 1.0f;
        const juce::Point<float> pt (plot.getX() + W * std::log10 (juce::jmax (f / 20.0f, 1.0f)) / 3.0f, plot.getY() + H * v);
        if (i == 0)
            curve.startNewSubPath (pt);
        else
            curve.lineTo (pt);
    }
    // The fill closes from the curve's right end down to the plot's bottom corners.
    juce::Path area (curve);
    area.lineTo (right, bottom);
    area.lineTo (plot.getX(), bottom);
    area.closeSubPath();
    g.setColour (C.withAlpha ((juce::uint8) 0x1f));
    g.fillPath (area);
    g.setColour (C);
    g.strokePath (curve, juce::PathStrokeType (1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The three handles and their labels, centred on the positions makeReverbEqGeom returns, so
    // drawing and hit testing share one geometry.
    const std::pair<juce::Point<float>, const char*> handles[] = { { geom.lowCutHandle, "LC" }, { geom.dampingHandle, "Dmp" }, { geom.shelfHandle, "HS" } };
    for (const auto& [p, label] : handles)
    {
        handleBall (g, p, C, 10.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x8c));
        g.fillEllipse (p.x - 2.2f, p.y - 3.2f, 3.0f, 2.4f);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (8.0f));
        g.drawText (label, juce::Rectangle<int> ((int) (p.x - 18.0f), (int) (p.y - 16.0f), 36, 10), juce::Justification::centred, false);
    }
    // The plot runs over frequency, not over the reverb's time: its axis is captioned so.
    captionRow (g, glassOf (r), "20 Hz", "FREQUENCY", "20 kHz");
    // The glass sheen goes on last, over the curve and the handles.
    paintTcGlassOverlay (g, r);
}
