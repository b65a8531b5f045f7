// Tubes, tape machines, knob faces and rack parts of the hardware art.
#include "Ui/Foundation/HardwareArt.h"
#include "Ui/Foundation/VyrPainting.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;

// Float pi for the angle arithmetic of this file.
constexpr float kPi = juce::MathConstants<float>::pi;

// White or black at a byte alpha, for the many translucent highlights and shadows below.
juce::Colour white (juce::uint8 a) { return juce::Colour (0xffffffffu).withAlpha (a); }
juce::Colour black (juce::uint8 a) { return juce::Colour (0xff000000u).withAlpha (a); }

// A rectangle whose width and height are held at zero or more, for the insets of small panels and
// screens.
juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f) };
}

// Elliptical Gaussian bloom drawn through the cached kernel as an alpha mask.
void paintTubeBloom (Graphics& g, HardwareArt& art, const juce::Image& kernel, float cx, float cy, float rx, float ry, Colour colour,
                     float alpha)
{
    // Blooms under a pixel in either radius, or fainter than 0.003 alpha, are skipped altogether.
    if (rx < 1.0f || ry < 1.0f || alpha < 0.003f)
        return;
    Graphics::ScopedSaveState save (g);
    // glowKernel spans ±4 units at 64 px per unit, so scaling by 8 * rx / 512 makes one unit rx
    // wide and the offset of 4 * rx centres it on (cx, cy); the alpha goes in as opacity and the
    // colour as an opaque tint, so the kernel acts as a mask.
    art.drawScaledCached (g, kernel, 8.0f * rx / 512.0f, 8.0f * ry / 512.0f, cx - 4.0f * rx, cy - 4.0f * ry,
                          colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)).getFloatAlpha(), colour.withAlpha (1.0f));
}

void fillDisc (Graphics& g, juce::Point<float> c, float r) { g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r); }
void drawCircle (Graphics& g, juce::Point<float> c, float r, float thickness) { g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, thickness); }

// Fallback knob face when no knob photo decoded: a radial gradient from light at the upper left to
// grey at the lower right, radial spin lines, and a highlight wedge above the centre.
void proceduralFace (Graphics& g, juce::Point<float> c, float q)
{
    // The extra stop at 46% gives the gradient a mid-grey band rather than a straight blend from
    // light to dark.
    ColourGradient grad (Colour (0xfff6f7f9), c.x - 0.42f * q, c.y - 0.55f * q, Colour (0xff7a8088), c.x + 0.22f * q, c.y + 0.62f * q, true);
    grad.addColour (0.46, Colour (0xffc8ccd2));
    g.setGradientFill (grad);
    fillDisc (g, c, q);

    // Spin-line alpha follows |sin (2a + 0.55)|, so they darken twice around the face like light
    // caught on brushed metal.
    const int n = HardwareArt::spinLineCount (q);
    const float thickness = q >= 40.0f ? 0.95f : 0.75f;
    for (int i = 0; i < n; ++i)
    {
        const float a = 2.0f * kPi * (float) i / (float) n;
        g.setColour (juce::Colours::black.withAlpha (0.045f + 0.13f * std::abs (std::sin (2.0f * a + 0.55f))));
        g.drawLine (c.x, c.y, c.x + q * std::cos (a), c.y + q * std::sin (a), thickness);
    }
    juce::Path wedge;
    // The wedge's two upper corners lie on the face's rim, one each side of 12 o'clock; its
    // gradient fades from white above the centre to transparent just below it.
    wedge.addTriangle (c.x, c.y, c.x - 0.6156615f * q, c.y - 0.7880108f * q, c.x + 0.6156615f * q, c.y - 0.7880108f * q);
    g.setGradientFill (ColourGradient (white (0x6b), c.x, c.y - 0.72f * q, white (0x00), c.x, c.y + 0.08f * q, false));
    g.fillPath (wedge);
}

// Images take the context's opacity, which a preceding setColour also sets: draw them opaque.
void drawImageCentred (Graphics& g, const juce::Image& img, juce::Point<float> c, float scale, float opacity = 1.0f)
{
    // Sets the opacity explicitly so a colour set earlier cannot make the image translucent.
    g.setOpacity (opacity);
    // Moves the image's centre to the origin, scales it there and then moves it to c, so it scales
    // about its own centre.
    g.drawImageTransformed (img, juce::AffineTransform::translation (-0.5f * (float) img.getWidth(), -0.5f * (float) img.getHeight())
                                     .scaled (scale)
                                     .translated (c.x, c.y));
}

// The same through the art's scaled copies, for images drawn at the same size paint after paint.
void drawImageCentred (Graphics& g, HardwareArt& art, const juce::Image& img, juce::Point<float> c, float scale, float opacity = 1.0f)
{
    // Converts the centre into the top-left corner drawScaledCached expects.
    art.drawScaledCached (g, img, scale, scale, c.x - 0.5f * (float) img.getWidth() * scale, c.y - 0.5f * (float) img.getHeight() * scale,
                          opacity);
}
}

void HardwareArt::drawScaledCached (Graphics& g, const juce::Image& source, float sx, float sy, float tx, float ty, float opacity,
                                    juce::Colour tint)
{
    // A default Colour is transparent, so only callers that pass an opaque tint get the mask
    // behaviour.
    const bool mask = tint.isOpaque();
    const float w = (float) source.getWidth() * sx, h = (float) source.getHeight() * sy;
    // Direct drawing for scaling contexts, for images under a pixel in either dimension (including
    // NaN scales, which fail the >= test), and above 4,000,000 pixels.
    if (std::abs (g.getInternalContext().getPhysicalPixelScaleFactor() - 1.0f) > 1.0e-4f || ! (w >= 1.0f && h >= 1.0f) || w * h > 4.0e6f)
    {
        Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (Graphics::highResamplingQuality);
        if (mask)
            g.setColour (tint.withAlpha (opacity));
        else
            g.setOpacity (opacity);
        g.drawImageTransformed (source, juce::AffineTransform::scale (sx, sy).translated (tx, ty), mask);
        return;
    }
    // The whole-pixel part of the offset is split off and the fraction kept, so one copy serves
    // every whole-pixel position of the same scale and fraction, e.g. tx = 10.25 gives a blit at
    // 10 with fx = 0.25 baked in.
    const float x0 = std::floor (tx), y0 = std::floor (ty), fx = tx - x0, fy = ty - y0;
    const ScaledCopy* copy = nullptr;
    // A copy matches on the source image and the exact scale, fraction and tint.
    for (const auto& c : scaledCopies)
        if (c.source == source && c.sx == sx && c.sy == sy && c.fx == fx && c.fy == fy && c.tint == tint)
            copy = &c;
    if (copy == nullptr)
    {
        // Pictures use a handful of sizes at a time; past 48 copies or 24 MB of them (a window
        // being resized) the collection starts afresh.
        juce::Image image (juce::Image::ARGB, (int) std::ceil (w + fx) + 1, (int) std::ceil (h + fy) + 1, true);
        // The image reaches one pixel past the scaled size plus the fraction, so the edge
        // resampling fits; its pixels count towards the 6,000,000-pixel (24 MB) budget alongside
        // every kept copy.
        size_t pixels = (size_t) image.getWidth() * (size_t) image.getHeight();
        for (const auto& c : scaledCopies)
            pixels += (size_t) c.image.getWidth() * (size_t) c.image.getHeight();
        // Clearing first keeps the pointer taken from back() below valid until the next call.
        if (scaledCopies.size() >= 48 || pixels > 6000000)
            scaledCopies.clear();
        {
            Graphics gi (image);
            gi.setImageResamplingQuality (Graphics::highResamplingQuality);
            if (mask)
                gi.setColour (tint);
            // The copy is rendered at full strength; the caller's opacity goes in only at the
            // blit, so one copy serves every opacity.
            gi.drawImageTransformed (source, juce::AffineTransform::scale (sx, sy).translated (fx, fy), mask);
        }
        scaledCopies.push_back ({ source, sx, sy, fx, fy, tint, image });
        copy = &scaledCopies.back();
    }
    // drawImageAt uses the context's opacity, which this leaves set for the caller;
    // paintTapeMachine resets it afterwards.
    g.setOpacity (opacity);
    g.drawImageAt (copy->image, (int) x0, (int) y0);
}

//==============================================================================
const juce::Image& HardwareArt::glowKernel()
{
    // Built on first use and kept: a 512 x 512 white image whose alpha is a Gaussian.
    if (tubeGlowKernel.isNull())
    {
        tubeGlowKernel = juce::Image (juce::Image::ARGB, 512, 512, true);
        juce::Image::BitmapData data (tubeGlowKernel, juce::Image::BitmapData::writeOnly);
        for (int j = 0; j < 512; ++j)
            for (int i = 0; i < 512; ++i)
            {
                // Pixel centres map to -4..4 in both directions, 64 pixels per unit.
                const float x = ((float) i + 0.5f) / 64.0f - 4.0f, y = ((float) j + 0.5f) / 64.0f - 4.0f;
                // Alpha is 255 * exp (-0.55 * distance²): about 148 at one unit, and rounding to 0
                // at the image's edges, so the scaled kernel shows no hard border.
                data.setPixelColour (i, j, juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (255.0f * std::exp (-0.55f * (x * x + y * y)))));
            }
    }
    return tubeGlowKernel;
}

const juce::Image& HardwareArt::grainTile()
{
    if (grain.isNull())
    {
        grain = juce::Image (juce::Image::ARGB, 220, 220, true);
        juce::Image::BitmapData data (grain, juce::Image::BitmapData::writeOnly);
        for (juce::uint32 y = 0; y < 220; ++y)
            for (juce::uint32 x = 0; x < 220; ++x)
            {
                // Unsigned arithmetic wraps modulo 2^32 by definition, so the pattern is the same
                // on every platform and every run.
                const juce::uint32 s = 0x3ea75978u * y + 0x165667b1u * x;
                const juce::uint32 v = ((s ^ (s >> 13)) * 97u) & 0xffu;
                // Only the low byte survives, scaled to an alpha of at most 0.28, so the tile is a
                // faint white noise.
                data.setPixelColour ((int) x, (int) y, juce::Colours::white.withAlpha ((float) v / 255.0f * 0.28f));
            }
    }
    return grain;
}

const juce::Image& HardwareArt::millFace()
{
    // Built only when the knob photo is at least 32 px wide; otherwise the face stays null, and
    // paintMilledFace checks the same width before asking for it.
    if (milledFace.isNull() && effectKnob.getWidth() >= 32)
    {
        milledFace = juce::Image (juce::Image::ARGB, 512, 512, true);
        const juce::Image::BitmapData src (effectKnob, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst (milledFace, juce::Image::BitmapData::writeOnly);
        const float kcx = (float) effectKnob.getWidth() * 0.5f, kcy = (float) effectKnob.getHeight() * 0.5f;
        const float maxX = (float) effectKnob.getWidth() - 1.0f, maxY = (float) effectKnob.getHeight() - 1.0f;
        // Bilinear sample of the knob photo with coordinates clamped to its edges, so any radius
        // reads a defined pixel.
        auto sample = [&] (float sx, float sy) {
            sx = juce::jlimit (0.0f, maxX, sx), sy = juce::jlimit (0.0f, maxY, sy);
            const int x0 = (int) sx, y0 = (int) sy;
            const int x1 = juce::jmin (x0 + 1, (int) maxX), y1 = juce::jmin (y0 + 1, (int) maxY);
            const float fx = sx - (float) x0, fy = sy - (float) y0;
            const auto top = src.getPixelColour (x0, y0).interpolatedWith (src.getPixelColour (x1, y0), fx);
            const auto bottom = src.getPixelColour (x0, y1).interpolatedWith (src.getPixelColour (x1, y1), fx);
            return top.interpolatedWith (bottom, fy);
        };
        for (int j = 0; j < 512; ++j)
            for (int i = 0; i < 512; ++i)
            {
                // Each output pixel inside the 256 px disc is mapped along its own direction to a
                // source radius between 208 and 356 px, so the photo's outer ring is stretched
                // over the whole face; pixels outside the disc stay transparent.
                const float dx = (float) i + 0.5f - 256.0f, dy = (float) j + 0.5f - 256.0f;
                const float d = std::sqrt (dx * dx + dy * dy);
                if (d > 256.0f)
                    continue;
                // Within 0.35 px of the centre there is no usable direction, so the centre takes
                // the direction straight up instead of dividing by nearly zero.
                const float ux = d < 0.35f ? 0.0f : dx / d, uy = d < 0.35f ? -1.0f : dy / d;
                const float radius = 208.0f + 148.0f * d / 256.0f;
                const auto c = sample (kcx + ux * radius, kcy + uy * radius);
                const float v = (float) juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) / 255.0f;
                // Contrast is raised 1.28 times about mid-grey, so a value of 0.75 becomes 0.82
                // and 0.25 becomes 0.18.
                const float bright = juce::jlimit (0.0f, 1.0f, (v - 0.5f) * 1.28f + 0.5f);
                dst.setPixelColour (i, j, c.withBrightness (bright));
            }
    }
    return milledFace;
}

float HardwareArt::followedLevel (const juce::String& tubeName) const
{
    // find rather than operator[], so a name that has not been painted yet reads 0 without adding
    // an entry.
    auto it = glowFollow.find (tubeName);
    return it == glowFollow.end() ? 0.0f : it->second.level;
}

float HardwareArt::tubeFlicker (bool lit, bool altTube, double time) noexcept
{
    // An unlit tube returns the neutral 1, which tubeGlow and the photo's opacity treat as no
    // flicker.
    if (! lit)
        return 1.0f;
    // The two tube types use different periods and the alternate one starts 1.1 s ahead, so two
    // tubes on screen do not flicker in step.
    const double period = altTube ? 2.7 : 3.4;
    const double t = ((altTube ? 1.1 : 0.0) + time) / period;
    const float p = (float) (t - std::floor (t));
    // Keyframes of one flicker cycle, interpolated linearly; e.g. a phase of 0.09 lies halfway
    // between the first two keys and gives 1.045.
    static constexpr float xs[] = { 0.0f, 0.18f, 0.42f, 0.66f, 0.84f, 1.0f };
    static constexpr float ys[] = { 1.0f, 1.09f, 0.93f, 1.06f, 0.96f, 1.0f };
    for (int i = 0; i < 5; ++i)
        if (p <= xs[i + 1])
            return ys[i] + (ys[i + 1] - ys[i]) * (p - xs[i]) / (xs[i + 1] - xs[i]);
    return 1.0f;
}

float HardwareArt::tubeGlow (bool lit, float flicker, float followed, float drive) noexcept
{
    if (! lit)
        return 0.0f;
    // An unlit tube gives 0; otherwise flicker moves the glow ±2% around 1, the followed level
    // adds 1.2 per unit, and drive adds 0.04 plus 0.1 per unit, all scaled by 0.85 and clamped;
    // e.g. flicker 1, level 0 and drive 0 give 0.034.
    return juce::jlimit (0.0f, 1.0f, ((flicker - 1.0f) * 0.22f + followed * 1.2f + juce::jmin (drive * 0.1f + 0.04f, 1.0f)) * 0.85f);
}

void HardwareArt::paintVacuumTube (juce::Graphics& g, juce::Rectangle<float> r, bool useTwelveAx7Photo, bool lit, bool altTube,
                                   float drive, float levelDb, double time, const juce::String& name, VacuumTubePass pass)
{
    auto art = get();
    // -36 dB up to 0 dB map to 0..1; squaring makes quiet signals glow far less, e.g. -18 dB gives
    // 0.5, then 0.25.
    const float level = juce::jlimit (0.0f, 1.0f, (levelDb + 36.0f) / 36.0f);
    const float target = lit ? level * level : 0.0f;
    const float flicker = tubeFlicker (lit, altTube, time);

    // operator[] creates the follower for a new name, so each distinct tube name keeps its own
    // level from then on.
    auto& follow = art->glowFollow[name];
    if (pass == VacuumTubePass::backGlow)
    {
        // Only the back-glow pass moves the follower, so the body pass must follow it in the same
        // paint to use the new level. The step is clamped to 0..80 ms, so a pause or a clock that
        // runs back cannot jump the level; the first paint assumes 16 ms.
        const double dt = follow.lastTime > 0.0 ? juce::jlimit (0.0, 0.08, time - follow.lastTime) : 0.016;
        follow.lastTime = time;
        // Fast 5 ms attack and slow 190 ms release: after a 16 ms frame the release covers 1 - exp
        // (-0.084), about 8% of the gap.
        const double tau = target > follow.level ? 0.005 : 0.19;
        follow.level += (target - follow.level) * (float) (1.0 - std::exp (-dt / tau));
    }

    const float glow = tubeGlow (lit, flicker, follow.level, drive);
    const Colour G (altTube ? 0xffff5a19 : 0xffff7814);
    // The tube fills the area less 4 px each side, 10 px at the top and 22 px at the bottom, where
    // the name label sits.
    const float bw = juce::jmax (r.getWidth() - 8.0f, 0.0f);
    const float th = juce::jmax (r.getHeight() - 32.0f, 0.0f);
    const float cx = r.getX() + 4.0f + bw / 2.0f;
    const float ty = r.getY() + 10.0f;
    // The glow centres 42% of the way down the tube.
    const float gy = ty + 0.42f * th;
    const auto& kernel = art->glowKernel();

    if (pass == VacuumTubePass::backGlow)
    {
        if (glow > 0.002f)
        {
            // The back glow is broad and faint: about 0.6 to 0.8 of the tube's width and height,
            // at 10 to 14% of the glow, a little tighter for the 12AX7 photo.
            const float k1 = useTwelveAx7Photo ? 0.62f : 0.7f, k2 = useTwelveAx7Photo ? 0.72f : 0.78f, k3 = useTwelveAx7Photo ? 0.10f : 0.14f;
            paintTubeBloom (g, *art, kernel, cx, gy, k1 * bw, k2 * th, Colour::fromHSV (G.getHue(), 0.58f, 0.5f, 1.0f), k3 * glow);
        }
        return;
    }

    const auto& photo = useTwelveAx7Photo ? art->tube12ax7 : art->tube6u8a;
    if (photo.getWidth() > 0 && photo.getHeight() > 0 && bw > 0.0f && th > 0.0f)
    {
        Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (Graphics::highResamplingQuality);
        // The photo is fitted inside the tube area and never enlarged beyond its own size.
        const float s = juce::jmin (bw / (float) photo.getWidth(), th / (float) photo.getHeight(), 1.0f);
        // A lit photo follows the flicker at 90% with a floor of 0.82, and an unlit one stays at
        // 0.7.
        drawImageCentred (g, *art, photo, { r.getX() + 4.0f + bw / 2.0f, ty + th / 2.0f }, s,
                          lit ? juce::jlimit (0.82f, 1.0f, 0.9f * flicker) : 0.7f);
    }

    if (glow > 0.002f)
    {
        // Four blooms over the photo: a core at the glow centre, a small bright centre, and two
        // small ones at 30% and 65% down, whose radii are at least 5 x 4 px.
        paintTubeBloom (g, *art, kernel, cx, gy, 0.16f * bw, 0.2f * th, G, 0.4f * glow);
        paintTubeBloom (g, *art, kernel, cx, gy, 0.07f * bw, 0.12f * th, Colour (0xffd97700), 0.5f * glow);
        const float rx = juce::jmax (0.06f * bw, 5.0f), ry = juce::jmax (0.04f * th, 4.0f);
        paintTubeBloom (g, *art, kernel, cx, ty + 0.3f * th, rx, ry, Colour (0xffffaa28), 0.22f * glow);
        paintTubeBloom (g, *art, kernel, cx, ty + 0.65f * th, rx, ry, Colour (0xffff8c1e), 0.18f * glow);
    }

    // The name label runs in the bottom 14 px of the area, or the whole area when it is shorter.
    const auto whole = r.toNearestInt();
    g.setColour (white (0xb2));
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    const int labelH = juce::jmin (whole.getHeight(), 14);
    g.drawText (name, whole.withTop (whole.getBottom() - labelH), juce::Justification::centred, true);
}

//==============================================================================
int HardwareArt::tapePhotoIndex (int model) noexcept
{
    // Models 1 to 6 index the photos of the same numbers; every other value, negative ones
    // included, shows photo 0.
    return (model >= 1 && model <= 6) ? model : 0;
}

// The machine photographs share one drawing: a deck 684 x 760 pixels from (170, 150) of the 1024
// pixel picture, its reels centred at (340, 340) and (684, 340) with a 130 pixel rim, its VU faces
// 220 x 110 from (250, 610) and (550, 610), and the head block under the window between the reels.
namespace
{
// Coordinates in the 1024 px drawing the machine photos share; tapeDeckGeom scales them into an
// area.
constexpr float kDeckX = 170.0f, kDeckY = 150.0f, kDeckW = 684.0f, kDeckH = 760.0f;
// kReelY + 128 is where the tape leaves each reel, just inside the kReelRim radius.
constexpr float kReelY = 340.0f, kReelX[2] = { 340.0f, 684.0f }, kReelRim = 132.0f;
constexpr float kVuX[2] = { 250.0f, 550.0f }, kVuY = 610.0f, kVuW = 220.0f, kVuH = 110.0f;
constexpr float kHeadY = 528.0f, kHeadX[2] = { 440.0f, 584.0f };

// A run of tape from a reel's foot to one side of the head block, bowed by the wow.
juce::Path tapeRun (const HardwareArt::TapeDeckGeom& d, int side, float bow)
{
    // Maps drawing coordinates into the fitted deck, as tapeDeckGeom does.
    const float k = d.scale;
    auto at = [&d, k] (float x, float y) { return juce::Point<float> (d.deck.getX() + (x - kDeckX) * k, d.deck.getY() + (y - kDeckY) * k); };
    const float reelX = kReelX[side], headX = kHeadX[side];
    juce::Path run;
    // Each run begins at the foot of its reel, 128 drawing px below the reel's centre.
    run.startNewSubPath (at (reelX, kReelY + 128.0f));
    // The quadratic's control point is midway across, 24 drawing px below the head line; the bow
    // moves it up or down in screen pixels.
    const auto control = at (0.5f * (reelX + headX), kHeadY + 24.0f);
    run.quadraticTo (control.x, control.y + bow, at (headX, kHeadY).x, at (headX, kHeadY).y);
    return run;
}

float tapeBow (const HardwareArt::TapeDeckGeom& d, int side, float p, float wow, float running)
{
    // Two sines of different frequencies per side, and a different pair for each side, so the runs
    // waver independently; their amplitude is at most 1.4 for the left side and 1.35 for the
    // right.
    const float wobble = side == 0 ? std::sin (1.7f * p) + 0.4f * std::sin (3.1f * p + 1.2f)
                                   : std::sin (2.3f * p + 0.6f) + 0.35f * std::sin (1.4f * p + 2.1f);
    // Scaled by the deck's scale so the waver keeps its proportion, and by wow and running, so a
    // stopped or steady machine has straight runs.
    return 30.0f * d.scale * wobble * wow * running;
}
} // namespace

HardwareArt::TapeDeckGeom HardwareArt::tapeDeckGeom (juce::Rectangle<float> r) noexcept
{
    TapeDeckGeom d;
    // The largest scale at which the 684 x 760 deck fits both dimensions, e.g. a 342 x 400 area
    // gives 0.5; a negative size gives 0.
    const float k = juce::jmax (juce::jmin (r.getWidth() / kDeckW, r.getHeight() / kDeckH), 0.0f);
    d.scale = k;
    // The deck is centred, so whatever the area leaves over falls evenly on both sides.
    d.deck = juce::Rectangle<float> (kDeckW * k, kDeckH * k).withCentre (r.getCentre());
    auto at = [&d, k] (float x, float y) { return juce::Point<float> (d.deck.getX() + (x - kDeckX) * k, d.deck.getY() + (y - kDeckY) * k); };
    for (int i = 0; i < 2; ++i)
    {
        d.reels[i] = at (kReelX[i], kReelY);
        const auto face = at (kVuX[i], kVuY);
        d.vuFaces[i] = { face.x, face.y, kVuW * k, kVuH * k };
        // Needles pivot 6 drawing px above the bottom of their face, at its centre.
        d.vuPivots[i] = { d.vuFaces[i].getCentreX(), d.vuFaces[i].getBottom() - 6.0f * k };
    }
    d.reelRadius = kReelRim * k;
    // The needle is 86 drawing px long, scaled with the deck.
    d.needleLength = 86.0f * k;
    return d;
}

float HardwareArt::tapeVuPosition (float rmsDb) noexcept
{
    if (! std::isfinite (rmsDb))
        return 0.0f;
    // -38 dBFS and below rest at 0, -18 dBFS is 0 VU at 20/23 (about 0.87), and -15 dBFS and above
    // pin at 1; non-finite levels rest.
    return juce::jlimit (0.0f, 1.0f, (rmsDb + 18.0f + 20.0f) / 23.0f);
}

void HardwareArt::paintTapeMachine (juce::Graphics& g, juce::Rectangle<float> r, int model, float p, float wow, float running, bool on,
                                    float vuLeft, float vuRight)
{
    auto art = get();
    const Colour A (0xffe8a06a);
    g.setColour (Colour (0xff0a0805));
    // The dark rounded background and its faint amber outline are drawn even when the deck turns
    // out too small to show.
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (A.withAlpha ((juce::uint8) 0x33));
    g.drawRoundedRectangle (r, 8.0f, 1.0f);

    // The machine stands whole in the display, as tall as it allows.
    const auto d = tapeDeckGeom (r.reduced (0.0f, 6.0f));
    const float k = d.scale;
    // Below 8 px in either dimension nothing more is drawn; tapeMovingAreas and tapeVuAreas apply
    // the same test, so they report no areas either.
    if (d.deck.getWidth() < 8.0f || d.deck.getHeight() < 8.0f)
        return;
    {
        Graphics::ScopedSaveState save (g);
        juce::Path body;
        body.addRoundedRectangle (d.deck, 12.0f * k);
        g.reduceClipRegion (body);
        const auto& photo = art->tapeMachines[tapePhotoIndex (model)];
        if (photo.getWidth() >= 1 && photo.getHeight() >= 1)
        {
            // Photos of any width are scaled to the 1024 px drawing, then by the deck scale, and
            // placed so the drawing's deck origin lands on the deck's corner.
            const float s = 1024.0f / (float) photo.getWidth() * k;
            art->drawScaledCached (g, photo, s, s, d.deck.getX() - kDeckX * k, d.deck.getY() - kDeckY * k, 1.0f);
            // drawScaledCached leaves the context's opacity set; resetting it keeps the fills that
            // follow opaque.
            g.setOpacity (1.0f);
        }
        // A machine switched off sits in the dark.
        g.setGradientFill (ColourGradient (Colour (0x0a0805).withAlpha ((juce::uint8) (on ? 0x14 : 0x66)), d.deck.getX(), d.deck.getY(),
                                           Colour (0x0a0805).withAlpha ((juce::uint8) (on ? 0x47 : 0x99)), d.deck.getX(), d.deck.getBottom(), false));
        g.fillRect (d.deck);
    }

    // The tape runs from each reel down to the head block; the wow makes the runs waver.
    g.setColour (Colour (0xff2a1d12));
    // The runs are stroked 5 drawing px wide, at least 1.2 px, under the reels so the reels cover
    // the runs' ends.
    for (int side = 0; side < 2; ++side)
        g.strokePath (tapeRun (d, side, tapeBow (d, side, p, wow, running)), juce::PathStrokeType (juce::jmax (5.0f * k, 1.2f)));

    // The reels turn where the machine's own reels are: rim, hub plate, three spokes, hub.
    for (const auto c : d.reels)
    {
        const float R = d.reelRadius;
        g.setGradientFill (ColourGradient (Colour (0xffb8babf), c.x, c.y - R, Colour (0xff8e9096), c.x, c.y + R, false));
        fillDisc (g, c, R);
        g.setColour (Colour (0xff392a1c));
        fillDisc (g, c, 104.0f * k);
        g.setColour (black (0x59));
        drawCircle (g, c, R, juce::jmax (1.6f * k, 0.8f));
        g.setColour (Colour (0xffc4c6cb));
        for (int i = 0; i < 3; ++i)
        {
            // Three spokes 120 degrees apart, turned by the reel phase in radians.
            const float a = p + (float) i * 2.0f * kPi / 3.0f;
            g.drawLine (c.x, c.y, c.x + 98.0f * k * std::cos (a), c.y + 98.0f * k * std::sin (a), juce::jmax (12.0f * k, 1.2f));
        }
        g.setColour (Colour (0xff202226));
        fillDisc (g, c, 18.0f * k);
        // The hub's amber centre dims when the machine is switched off.
        g.setColour (A.withAlpha ((juce::uint8) (on ? 0xd9 : 0x73)));
        fillDisc (g, c, 8.0f * k);
    }

    // The VU meters: a fresh face over the photographed one, its scale and the live needle.
    const float needles[2] = { vuLeft, vuRight };
    for (int i = 0; i < 2; ++i)
    {
        const auto face = d.vuFaces[i];
        const auto pivot = d.vuPivots[i];
        g.setGradientFill (ColourGradient (Colour (0xffeee0b8), face.getX(), face.getY(), Colour (0xffdccb9c), face.getX(), face.getBottom(), false));
        g.fillRect (face);
        // The scale arc sits at 78% of the needle's length, inside the needle's tip.
        const float arc = 0.78f * d.needleLength;
        auto along = [pivot] (float position, float radius) {
            // Position 0 points 40 degrees left of vertical and 1 points 40 degrees right,
            // measured clockwise from 12 o'clock.
            const float a = juce::degreesToRadians (-40.0f + 80.0f * position);
            return juce::Point<float> (pivot.x + radius * std::sin (a), pivot.y - radius * std::cos (a));
        };
        juce::Path scale, red;
        // The dark arc runs up to 0 VU at 20/23 of the sweep and the red arc from there to the
        // end, matching tapeVuPosition's mapping.
        scale.addCentredArc (pivot.x, pivot.y, arc, arc, 0.0f, juce::degreesToRadians (-40.0f), juce::degreesToRadians (-40.0f + 80.0f * 20.0f / 23.0f), true);
        red.addCentredArc (pivot.x, pivot.y, arc, arc, 0.0f, juce::degreesToRadians (-40.0f + 80.0f * 20.0f / 23.0f), juce::degreesToRadians (40.0f), true);
        g.setColour (Colour (0xb22e2a27));
        g.strokePath (scale, juce::PathStrokeType (juce::jmax (2.0f * k, 0.7f)));
        g.setColour (Colour (0xffc0392b));
        g.strokePath (red, juce::PathStrokeType (juce::jmax (4.0f * k, 1.0f)));
        // Needle positions are clamped to 0..1 and non-finite ones rest at 0, so any input draws a
        // needle inside the face.
        const float pos = juce::jlimit (0.0f, 1.0f, std::isfinite (needles[i]) ? needles[i] : 0.0f);
        g.setColour (Colour (0xff1b1710));
        g.drawLine (juce::Line<float> (pivot, along (pos, d.needleLength)), juce::jmax (3.0f * k, 1.0f));
        fillDisc (g, pivot, juce::jmax (6.0f * k, 1.5f));
    }
}

juce::RectangleList<float> HardwareArt::tapeMovingAreas (juce::Rectangle<float> r, float wow, float running0, float running1)
{
    // The same geometry as paintTapeMachine's reels and tape runs.
    const auto d = tapeDeckGeom (r.reduced (0.0f, 6.0f));
    juce::RectangleList<float> areas;
    // The same size test as paintTapeMachine, which draws nothing moving for a smaller deck.
    if (d.deck.getWidth() < 8.0f || d.deck.getHeight() < 8.0f)
        return areas;
    for (const auto c : d.reels)
        areas.add (juce::Rectangle<float> (2.0f * d.reelRadius, 2.0f * d.reelRadius).withCentre (c).expanded (2.0f));
    // A run bows at most 1.4 wobble amplitudes at its control point, half of that on the curve.
    const float bow = 30.0f * d.scale * 1.4f * std::abs (wow) * juce::jmax (std::abs (running0), std::abs (running1));
    // The straight run's bounds, widened horizontally by the stroke width plus 2 px and vertically
    // by the largest bow plus 3 px.
    for (int side = 0; side < 2; ++side)
        areas.add (tapeRun (d, side, 0.0f).getBounds().expanded (juce::jmax (5.0f * d.scale, 1.2f) + 2.0f, bow + 3.0f));
    return areas;
}

juce::RectangleList<float> HardwareArt::tapeVuAreas (juce::Rectangle<float> r)
{
    const auto d = tapeDeckGeom (r.reduced (0.0f, 6.0f));
    juce::RectangleList<float> areas;
    if (d.deck.getWidth() >= 8.0f && d.deck.getHeight() >= 8.0f)
        for (const auto& face : d.vuFaces)
            areas.add (face.expanded (2.0f));
    return areas;
}

//==============================================================================
int HardwareArt::spinLineCount (float radius) noexcept
{
    // 3.4 lines per pixel of radius, held between 56 and 240: a radius of 20 gives 68, and 100
    // would give 340, held at 240.
    return juce::jlimit (56, 240, juce::roundToInt (3.4f * radius));
}

void HardwareArt::paintSpunAluminum (juce::Graphics& g, juce::Point<float> c, float r, float pointerAngle, bool milled,
                                     VyrCachedShadow* shadowCache)
{
    // Faces under 4 px radius draw nothing, not even their shadow.
    if (r < 4.0f)
        return;
    auto art = get();
    const auto& K = art->effectKnob;

    juce::Path disc;
    disc.addEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    // Shadow blur is 32% of the radius (at least 6 px), offset 8% of the radius right and 18%
    // down.
    const juce::DropShadow shadow (black (0x61), juce::jmax (juce::roundToInt (0.32f * r), 6),
                                   { juce::roundToInt (0.08f * r), juce::roundToInt (0.18f * r) });
    if (shadowCache != nullptr)
        shadowCache->drawForPath (g, disc, shadow);
    else
        shadow.drawForPath (g, disc);

    Graphics::ScopedSaveState save (g);
    // Everything that follows is clipped to the disc, so the photo and gradients cannot spill past
    // the rim.
    g.reduceClipRegion (disc);
    g.setImageResamplingQuality (Graphics::highResamplingQuality);

    // The inner face takes 93% of the radius; on the milled face the knurled ring fills the band
    // between it and the rim.
    const float rr = 0.93f * r;
    if (milled)
        paintMilledFace (g, *art, c, r, rr, pointerAngle);
    else
        paintSmallSpunFace (g, K, c, r);

    // Rim, then the pointer at the selector's angle.
    g.setColour (black (0x80));
    drawCircle (g, c, r, juce::jmax (0.022f * r, 1.05f));
    g.setColour (white (0x38));
    drawCircle (g, c, r - 1.1f, r < 40.0f ? 0.85f : 1.05f);
    if (milled)
        paintMilledPointer (g, c, r, rr, pointerAngle);
    else
        paintSmallPointer (g, c, r, pointerAngle);
}

void HardwareArt::paintSmallSpunFace (juce::Graphics& g, const juce::Image& K, juce::Point<float> c, float r)
{
    // A knob photo more than 16 px wide is scaled so 356 of its pixels span the radius; otherwise
    // the procedural face stands in.
    if (K.getWidth() > 16)
        drawImageCentred (g, K, c, r / 356.0f);
    else
        proceduralFace (g, c, r);

    // A cap at about 54% of the radius over the face, then a faint white wash over the whole disc
    // and a dark centre at 28% of the radius.
    const float Y = 0.53932583f * r;
    ColourGradient cap (Colour (0xffc8ccd2), c.x, c.y - 0.55f * Y, Colour (0xff8a9098), c.x, c.y + 0.7f * Y, true);
    cap.addColour (0.42, Colour (0xffb4b8be));
    g.setGradientFill (cap);
    fillDisc (g, c, Y);
    g.setColour (white (0x1a));
    fillDisc (g, c, r);
    const float Z = 0.28f * r;
    g.setGradientFill (ColourGradient (Colour (0xff2a2e34), c.x, c.y - 0.3f * Z, Colour (0xff101216), c.x, c.y + 0.5f * Z, true));
    fillDisc (g, c, Z);
    g.setColour (black (0x94));
    drawCircle (g, c, Z, juce::jmax (0.018f * r, 1.0f));
    g.setColour (white (0x14));
    g.drawEllipse (c.x - Z + 1.0f, c.y - Z + 1.0f, 2.0f * Z - 2.0f, 2.0f * Z - 2.0f, 0.7f);
}

void HardwareArt::paintMilledFace (juce::Graphics& g, HardwareArt& art, juce::Point<float> c, float r, float rr, float pointerAngle)
{
    const auto& K = art.effectKnob;
    {
        Graphics::ScopedSaveState inner (g);
        juce::Path innerDisc;
        innerDisc.addEllipse (c.x - rr, c.y - rr, 2.0f * rr, 2.0f * rr);
        g.reduceClipRegion (innerDisc);
        if (K.getWidth() >= 32)
        {
            const auto& face = art.millFace();
            // millFace is 512 px wide, so dividing by half its width makes its radius equal rr.
            drawImageCentred (g, face, c, rr / ((float) face.getWidth() / 2.0f));
        }
        else if (K.getWidth() > 16)
            drawImageCentred (g, K, c, rr / ((float) K.getWidth() / 2.0f));
        else
            proceduralFace (g, c, rr);
        g.setColour (white (0x1a));
        fillDisc (g, c, rr);
        ColourGradient sheen (Colour (0x47f0f4f8), c.x - 0.38f * rr, c.y - 0.5f * rr, white (0x00), c.x + 0.2f * rr, c.y + 0.12f * rr, true);
        sheen.addColour (0.36, Colour (0x1ae2e8ee));
        g.setGradientFill (sheen);
        fillDisc (g, c, rr);
        g.setGradientFill (ColourGradient (black (0x29), c.x + 0.3f * rr, c.y + 0.46f * rr, black (0x00), c.x - 0.12f * rr, c.y - 0.08f * rr, true));
        fillDisc (g, c, rr);
    }
    if (K.getWidth() > 16)
    {
        // The knurled ring turns at half the pointer's rate.
        Graphics::ScopedSaveState ringState (g);
        juce::Path ring;
        ring.addEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
        ring.addEllipse (c.x - rr, c.y - rr, 2.0f * rr, 2.0f * rr);
        // With even-odd filling, the two circles make a ring: only the band between rr and r stays
        // in the clip.
        ring.setUsingNonZeroWinding (false);
        g.reduceClipRegion (ring);
        // The ring rotates at half the pointer angle about the knob's centre, so a 90 degree
        // pointer turn turns the knurling 45 degrees.
        g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (pointerAngle * 0.5f), c.x, c.y));
        // Here 426 photo pixels span the outer radius, so the photo's knurled edge lands in the
        // clipped ring.
        drawImageCentred (g, K, c, r / 426.0f);
    }
}

void HardwareArt::paintSmallPointer (juce::Graphics& g, juce::Point<float> c, float r, float angle)
{
    const float a = juce::degreesToRadians (angle);
    // getPointOnCircumference measures the angle clockwise from 12 o'clock, matching the pointer
    // angle's convention; the line runs from 55% to 88% of the radius.
    const juce::Line<float> line (c.getPointOnCircumference (0.55f * r, a), c.getPointOnCircumference (0.88f * r, a));
    g.setColour (black (0x8c));
    g.drawLine (line, juce::jmax (0.058f * r, 2.6f));
    g.setColour (Colour (0xff14161a));
    g.drawLine (line, juce::jmax (0.032f * r, 1.35f));
}

void HardwareArt::paintMilledPointer (juce::Graphics& g, juce::Point<float> c, float r, float rr, float angle)
{
    Graphics::ScopedSaveState save (g);
    juce::Path innerDisc;
    innerDisc.addEllipse (c.x - rr, c.y - rr, 2.0f * rr, 2.0f * rr);
    g.reduceClipRegion (innerDisc);

    // The bar, drawn at 12 o'clock and turned about the centre.
    const float w = juce::jmax (0.054f * r, 2.45f);
    // The bar runs from a third of the face's radius to 97% of it, at least 2.45 px wide.
    const float inner = rr / 3.0f, outer = 0.97f * rr;
    const float a = juce::degreesToRadians (angle);
    juce::Path bar;
    // Built pointing straight up from the centre, then rotated into place, so the same rectangle
    // serves every angle.
    bar.addRectangle (c.x - 0.5f * w, c.y - outer, w, outer - inner);
    bar.applyTransform (juce::AffineTransform::rotation (a, c.x, c.y));

    // Across the bar, from the side that faces the light (from the upper left) to the other.
    juce::Point<float> across (std::cos (a), std::sin (a));
    // The across vector starts perpendicular to the bar; it is flipped when it points away from
    // the direction up and slightly left, so the gradient's light end always faces the light.
    if (across.x * -0.5f + across.y * -0.8660254f < 0.0f)
        across = -across;
    const auto foot = c.getPointOnCircumference (inner, a);
    // The gradient runs across the bar at its foot, light on the lit side to dark on the other,
    // with a mid stop at 40%.
    ColourGradient metal (Colour (0xffe4ecf2), foot + across * (0.45f * w), Colour (0xff97a1ab), foot - across * (0.45f * w), false);
    metal.addColour (0.4, Colour (0xffc5ced6));

    g.setColour (Colour (0xff7a848e));
    g.strokePath (bar, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setGradientFill (metal);
    g.fillPath (bar);
    g.setColour (Colour (0xffd2dce6));
    g.drawLine (juce::Line<float> (foot, c.getPointOnCircumference (outer, a)), juce::jmax (0.26f * w, 0.65f));
}

//==============================================================================
void HardwareArt::paintTcScrew (juce::Graphics& g, juce::Point<float> c)
{
    g.setColour (black (0x66));
    // Shadow disc, dark rim, light-to-dark head, then the slot with a faint highlight along its
    // top edge.
    fillDisc (g, c, 6.2f);
    g.setGradientFill (ColourGradient (Colour (0xff4a4e54), c.x, c.y - 5.0f, Colour (0xff1c1f24), c.x, c.y + 5.0f, false));
    fillDisc (g, c, 5.6f);
    ColourGradient head (Colour (0xffeef1f4), c.x - 2.4f, c.y - 3.4f, Colour (0xff4a4d52), c.x + 1.0f, c.y + 3.6f, true);
    head.addColour (0.32, Colour (0xffc2c7cc));
    head.addColour (0.62, Colour (0xff8a8f94));
    g.setGradientFill (head);
    fillDisc (g, c, 3.8f);
    g.setColour (white (0x8c));
    drawCircle (g, c, 3.8f, 0.6f);
    g.setColour (Colour (0xe62a2d32));
    g.drawLine (c.x - 2.4f, c.y, c.x + 2.4f, c.y, 1.15f);
    g.setColour (white (0x38));
    g.drawLine (c.x - 2.4f, c.y - 0.7f, c.x + 2.4f, c.y - 0.7f, 0.7f);
}

void HardwareArt::paintTcPanel (juce::Graphics& g, juce::Rectangle<float> r)
{
    auto art = get();
    g.setColour (Colour (0xff2a2e33));
    g.fillRoundedRectangle (r, 7.0f);
    g.setColour (black (0x8c));
    g.drawRoundedRectangle (r, 7.0f, 1.2f);
    g.setColour (white (0x1a));
    // A thin inner highlight 1 px inside the dark outline, giving the panel a bevelled edge.
    g.drawRoundedRectangle (nonNegative (r.getX() + 1.0f, r.getY() + 1.0f, r.getWidth() - 2.0f, r.getHeight() - 2.0f), 6.2f, 0.8f);

    // The face is inset 1.6 px inside the outline.
    const auto F = nonNegative (r.getX() + 1.6f, r.getY() + 1.6f, r.getWidth() - 3.2f, r.getHeight() - 3.2f);
    ColourGradient face (Colour (0xffd6dbdf), F.getX(), F.getY(), Colour (0xff767c82), F.getX(), F.getBottom(), false);
    face.addColour (0.3, Colour (0xffb6bbc0));
    face.addColour (0.55, Colour (0xff9aa0a6));
    face.addColour (0.82, Colour (0xff868c92));
    g.setGradientFill (face);
    g.fillRoundedRectangle (F, 5.4f);
    {
        Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (F, 5.4f);
        g.reduceClipRegion (clip);
        // The grain tiles are drawn at 55% opacity, then the opacity goes back to 1 so later fills
        // are opaque.
        g.setOpacity (0.55f);
        const auto& tile = art->grainTile();
        // Whole 220 px tiles from the face's top-left corner, clipped to the rounded face.
        for (float ty = F.getY(); ty < F.getBottom(); ty += 220.0f)
            for (float tx = F.getX(); tx < F.getRight(); tx += 220.0f)
                g.drawImageAt (tile, (int) tx, (int) ty);
        g.setOpacity (1.0f);
    }
    g.setColour (white (0xb2));
    g.fillRect (F.getX() + 1.5f, F.getY() + 1.0f, juce::jmax (F.getWidth() - 3.0f, 0.0f), 1.6f);
    g.setColour (white (0x38));
    g.fillRect (F.getX() + 1.5f, F.getY() + 2.6f, juce::jmax (F.getWidth() - 3.0f, 0.0f), 1.0f);
    g.setColour (black (0x94));
    g.fillRect (F.getX() + 1.5f, F.getBottom() - 3.2f, juce::jmax (F.getWidth() - 3.0f, 0.0f), 2.2f);

    g.setColour (Colour (0xff3a3d42));
    g.drawRoundedRectangle (F, 5.4f, 1.0f);
    g.setColour (black (0x47));
    g.drawRoundedRectangle (nonNegative (F.getX() + 3.4f, F.getY() + 3.4f, F.getWidth() - 6.8f, F.getHeight() - 6.8f), 3.8f, 1.0f);
    g.setColour (white (0x29));
    g.drawRoundedRectangle (nonNegative (F.getX() + 4.4f, F.getY() + 4.4f, F.getWidth() - 8.8f, F.getHeight() - 8.8f), 3.2f, 0.8f);
    g.setColour (Colour (0x611fa9a9));
    g.fillRect (F.getX() + 16.0f, F.getY() + 3.6f, juce::jmax (F.getWidth() - 32.0f, 0.0f), 1.0f);

    paintTcScrew (g, { F.getX() + 10.0f, F.getY() + 10.0f });
    paintTcScrew (g, { F.getRight() - 10.0f, F.getY() + 10.0f });
    paintTcScrew (g, { F.getX() + 10.0f, F.getBottom() - 10.0f });
    paintTcScrew (g, { F.getRight() - 10.0f, F.getBottom() - 10.0f });
}

void HardwareArt::paintTcScreen (juce::Graphics& g, juce::Rectangle<float> r, bool active)
{
    // The glass uses the same 5.5 px inset as glassOf and paintTcGlassOverlay, so the displays'
    // contents line up with it.
    const auto G = nonNegative (r.getX() + 5.5f, r.getY() + 5.5f, r.getWidth() - 11.0f, r.getHeight() - 11.0f);
    g.setGradientFill (ColourGradient (Colour (0xff1a1e24), r.getX(), r.getY(), Colour (0xff0b0d11), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 5.2f);

    const auto B = nonNegative (r.getX() + 1.15f, r.getY() + 1.15f, r.getWidth() - 2.3f, r.getHeight() - 2.3f);
    ColourGradient bevel (Colour (0xff6e767e), B.getX(), B.getY(), Colour (0xff262b31), B.getRight(), B.getBottom(), false);
    bevel.addColour (0.42, Colour (0xff3e454c));
    g.setGradientFill (bevel);
    g.fillRoundedRectangle (B, 4.2f);
    g.setColour (white (0x52));
    g.fillRect (B.getX() + 2.0f, B.getY() + 1.0f, juce::jmax (B.getWidth() - 4.0f, 0.0f), 1.15f);
    g.setColour (black (0x94));
    g.fillRect (B.getX() + 2.0f, B.getBottom() - 2.1f, juce::jmax (B.getWidth() - 4.0f, 0.0f), 1.5f);

    ColourGradient glass (Colour (0xff0e1c28), G.getX(), G.getY(), Colour (0xff03080c), G.getX(), G.getBottom(), false);
    glass.addColour (0.52, Colour (0xff07131c));
    g.setGradientFill (glass);
    g.fillRoundedRectangle (G, 3.2f);
    // A radial sheen from upper left, brighter when active, then a top shadow fading out over 9
    // px; an active screen also gets a faint teal inner rim.
    g.setGradientFill (ColourGradient (Colour (active ? 0x3d7ec8d0 : 0x1870a0aa), G.getX() + 0.28f * G.getWidth(), G.getY() + 0.1f * G.getHeight(),
                                       black (0x00), G.getX() + 0.88f * G.getWidth(), G.getBottom(), true));
    g.fillRoundedRectangle (G, 3.2f);
    g.setGradientFill (ColourGradient (black (0x9e), G.getX(), G.getY(), black (0x00), G.getX(), G.getY() + 9.0f, false));
    g.fillRoundedRectangle (G, 3.2f);
    if (active)
    {
        g.setColour (Colour (0x332cc8c8));
        g.drawRoundedRectangle (nonNegative (G.getX() + 0.5f, G.getY() + 0.5f, G.getWidth() - 1.0f, G.getHeight() - 1.0f), 3.2f, 1.15f);
    }
    g.setColour (black (0xb2));
    g.drawRoundedRectangle (G, 3.2f, 1.4f);
    g.setColour (Colour (0xff1a242c));
    g.drawRoundedRectangle (r, 5.2f, 1.0f);
    g.setColour (white (0x33));
    g.drawRoundedRectangle (nonNegative (r.getX() + 1.0f, r.getY() + 1.0f, r.getWidth() - 2.0f, r.getHeight() - 2.0f), 4.6f, 0.8f);
}

void HardwareArt::paintTcGlassOverlay (juce::Graphics& g, juce::Rectangle<float> r)
{
    // Screens whose glass has no area get no overlay.
    const auto G = nonNegative (r.getX() + 5.5f, r.getY() + 5.5f, r.getWidth() - 11.0f, r.getHeight() - 11.0f);
    if (G.isEmpty())
        return;
    Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (G, 3.2f);
    g.reduceClipRegion (clip);

    // A diagonal sheen fading out by 42% of the way from the top-left, a brighter 16 px band at
    // the top, and a faint line along the bottom edge, drawn over everything the displays put on
    // the glass.
    ColourGradient sheen (Colour (0x1cffffff), G.getX(), G.getY(), black (0x00), G.getX() + 0.62f * G.getWidth(), G.getY() + 0.48f * G.getHeight(), false);
    sheen.addColour (0.18, Colour (0x0cffffff));
    sheen.addColour (0.42, black (0x00));
    g.setGradientFill (sheen);
    g.fillRect (G);
    g.setGradientFill (ColourGradient (Colour (0x14ffffff), G.getX(), G.getY(), black (0x00), G.getX(), G.getY() + 14.0f, false));
    g.fillRect (G.getX(), G.getY(), G.getWidth(), 16.0f);
    g.setColour (Colour (0x1478a0b4));
    g.fillRect (G.getX() + 5.0f, G.getBottom() - 1.2f, juce::jmax (G.getWidth() - 10.0f, 0.0f), 1.2f);
    g.setColour (white (0x1a));
    g.drawRoundedRectangle (nonNegative (G.getX() + 0.6f, G.getY() + 0.6f, G.getWidth() - 1.2f, G.getHeight() - 1.2f), 3.2f, 0.8f);
}
