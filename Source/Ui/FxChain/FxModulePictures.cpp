/*
 * Paints the live picture of each FX module, drawing the curves, meters and handles from the
 * processor's current parameters and levels. `paint` checks the graph size, then picks a painter
 * by the state's key. Each painter reads parameters from `apvts` and levels from `st.levelsOr`,
 * and takes hot-handle flags from the state. Frames that do not move are drawn once into kept
 * images through `HardwareArt::paintLayerCached`, and only the moving parts are painted each time.
 * `compressorGeom`, `meterTrack` and `tapeNeedles` are public so that the moved-area code can work
 * out exactly the rectangles these painters touch.
 */
#include "Ui/FxChain/FxModulePictures.h"

#include "Core/PluginProcessor.h"
#include "Ui/Foundation/HardwareArt.h"
#include "Ui/FxChain/VyrModuleGraphModel.h"

#include <cmath>

using juce::Colour;
using FRect = juce::Rectangle<float>;

namespace
{
// Alpha is a byte from 0 to 255, so 0x8c is about 55% opacity.
Colour white (juce::uint8 a) { return juce::Colours::white.withAlpha (a); }
Colour black (juce::uint8 a) { return juce::Colours::black.withAlpha (a); }
// Clamps a float alpha to the range 0..1 and rounds it to a byte. For example, 0.55 gives
// roundToInt(140.25), which is 140; anything at or below 0 gives 0.
Colour withAlphaF (Colour c, float a) { return c.withAlpha ((juce::uint8) (a <= 0.0f ? 0 : (a >= 1.0f ? 255 : juce::roundToInt (255.0f * a)))); }
// Zero, negative, infinite and NaN levels all map to -100 dB, which is below the -60 dB floor of
// every meter here, so silence draws nothing. A level of 0.5 gives about -6.02 dB.
float levelDb (float linear) { return linear > 0.0f && std::isfinite (linear) ? 20.0f * std::log10 (linear) : -100.0f; }

void text (juce::Graphics& g, const juce::String& s, FRect r, Colour c, float size, bool bold, float kerning, juce::Justification j)
{
    g.setColour (c);
    g.setFont (juce::Font (size, bold ? juce::Font::bold : juce::Font::plain).withExtraKerningFactor (kerning));
    // The final `true` lets JUCE shorten text that does not fit the rectangle with an ellipsis.
    g.drawText (s, r, j, true);
}

juce::String choiceName (VyrAudioProcessor& p, const char* id, const juce::String& fallback)
{
    // `dynamic_cast` yields null when the parameter is missing or is not a choice parameter, and
    // in that case the given fallback label is shown instead.
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter (id)))
        return c->getCurrentChoiceName();
    return fallback;
}

void strokeCurve (juce::Graphics& g, const juce::Path& path, float width, Colour c)
{
    g.setColour (c);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void dashedLine (juce::Graphics& g, juce::Line<float> line, float on, float off, float width, Colour c)
{
    // Lines shorter than 0.1 px are skipped; this happens when the plot rectangle collapses to
    // zero size.
    if (line.getLength() < 0.1f)
        return;
    const float dashes[] = { on, off };
    g.setColour (c);
    g.drawDashedLine (line, dashes, 2, width);
}

// Fills the closed shape from the baseline up through pts[a..b] and back down to the baseline.
// When b <= a the range is empty and nothing is drawn, so a level pinned at index 0 paints no
// fill. Both indexes must lie inside the array.
void fillUnder (juce::Graphics& g, const juce::Point<float>* pts, int a, int b, float baseline, Colour c)
{
    if (b <= a)
        return;
    juce::Path p;
    p.startNewSubPath (pts[a].x, baseline);
    for (int i = a; i <= b; ++i)
        p.lineTo (pts[i]);
    p.lineTo (pts[b].x, baseline);
    p.closeSubPath();
    g.setColour (c);
    g.fillPath (p);
}

void levelBar (juce::Graphics& g, FRect c, float db, Colour k)
{
    const auto track = vyrFxPictures::meterTrack (c);
    g.setColour (black (0x8c));
    g.fillRoundedRectangle (track, 2.0f);
    // Maps -60..0 dB onto the track height. For example, -15 dB gives 0.75 of H; anything at or
    // below -60 dB, including the -100 dB silence value, gives 0, so only the dark track is drawn.
    const float H = track.getHeight(), h = juce::jmin (H, H * juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f));
    if (h <= 0.0f)
        return;
    const auto bar = track.withTop (track.getBottom() - h);
    // The gradient's top colour moves each channel 20% of the way toward 255 and its bottom colour
    // keeps 5/6 of the channel. For a channel value of 0x38 (56), that gives 95 at the top and 46
    // at the bottom.
    auto light = [] (juce::uint8 v) { return (juce::uint8) (255 - 0.8f * (255 - v)); };
    auto dark = [] (juce::uint8 v) { return (juce::uint8) (v * 0.833333f); };
    const Colour top (light (k.getRed()), light (k.getGreen()), light (k.getBlue()), k.getAlpha());
    const Colour bottom (dark (k.getRed()), dark (k.getGreen()), dark (k.getBlue()), k.getAlpha());
    g.setGradientFill (juce::ColourGradient (top, 0, bar.getY(), bottom, 0, bar.getBottom(), false));
    g.fillRoundedRectangle (bar, 2.0f);
}

void handleDot (juce::Graphics& g, juce::Point<float> p, Colour k, float alpha, float radius, bool hot)
{
    // A hot handle gets a ring 3 px outside the dot. The alpha scales both the fill and the
    // outline, so an inactive view's handles fade along with its curve.
    if (hot)
    {
        g.setColour (white (0x8c));
        const float d = 2.0f * (radius + 3.0f);
        g.drawEllipse (p.x - d / 2, p.y - d / 2, d, d, 1.3f);
    }
    const FRect dot (p.x - radius, p.y - radius, 2 * radius, 2 * radius);
    g.setColour (withAlphaF (k, alpha));
    g.fillEllipse (dot);
    g.setColour (withAlphaF (Colour (0xff06210f), alpha));
    g.drawEllipse (dot, 1.2f);
}

// The plot frames stand still while the plots move: they come from kept images.
void paintFrameCached (juce::Graphics& g, FRect r, const juce::String& caption, Colour accent)
{
    // The cache key joins the caption with the accent's ARGB in hex, so each caption and colour
    // pair keeps its own image.
    HardwareArt::get()->paintLayerCached (g, "plot-frame-" + caption + juce::String::toHexString ((int) accent.getARGB()), r,
                                          [&] (juce::Graphics& gl) { vyrFxPictures::paintPlotFrame (gl, r, caption, accent); });
}

//==============================================================================
void paintCompressor (juce::Graphics& g, VyrAudioProcessor& proc, const VyrPictureState& st)
{
    const auto G = st.graph;
    const float y0 = G.getY(), h0 = G.getHeight();
    const auto geom = vyrFxPictures::compressorGeom (G);
    const auto inCol = geom.inCol, F = geom.frame, P = geom.plot, outCol = geom.outCol, grCol = geom.grCol;
    const auto levels = st.levelsOr (proc);
    const Colour sky (0xff7dd3fc);

    paintFrameCached (g, F, "TRANSFER CHARACTERISTIC", sky);
    text (g, choiceName (proc, "compressor_character", "Digital"), { (float) (int) F.getRight() - 90, (float) (int) y0 + 4, 82, 10 },
          Colour (0xa67dd3fc), 8, false, 0, juce::Justification::centredRight);

    for (int k = 0; k <= 4; ++k)
    {
        g.setColour (white (0x1f));
        g.fillRect ((float) (int) (P.getX() + k * P.getWidth() / 4), P.getY(), 1.0f, P.getHeight());
        g.fillRect (P.getX(), (float) (int) (P.getBottom() - k * P.getHeight() / 4), P.getWidth(), 1.0f);
    }
    g.setColour (Colour (0x8c7dd3fc));
    g.fillRect (P.getX(), P.getY(), 1.0f, P.getHeight());
    g.fillRect (P.getX(), P.getBottom() - 1, P.getWidth(), 1.0f);

    const auto K = compressorUi (proc);
    // Maps an input level in dB to x, and maps input minus gain reduction to y, both over -60..0.
    // For example, an input of -30 dB with 5 dB of reduction puts y 25/60 of the height above the
    // bottom.
    auto at = [&] (float in) { return juce::Point<float> (P.getX() + (in + 60) / 60 * P.getWidth(), P.getBottom() - (in - K.computeGr (in) + 60) / 60 * P.getHeight()); };
    // 181 samples cover -60..0 dB in 1/3 dB steps, and the moved-area code counts with the same
    // 181 indexes.
    juce::Point<float> pts[181];
    juce::Path curve;
    for (int i = 0; i <= 180; ++i)
    {
        pts[i] = at (-60.0f + 60.0f * (float) i / 180.0f);
        if (i == 0) curve.startNewSubPath (pts[i]); else curve.lineTo (pts[i]);
    }
    // The dashed line is the unity diagonal from (-60, -60) to (0, 0), which the curve follows
    // below the threshold.
    dashedLine (g, { P.getX(), P.getBottom(), P.getRight(), P.getY() }, 3, 3, 1, white (0x73));
    const float xT = P.getX() + (K.threshold + 60) / 60 * P.getWidth();
    const bool thrHot = st.isHot (VyrGraphHit::compThreshold);
    dashedLine (g, { xT, P.getY(), xT, P.getBottom() }, 2, 2, thrHot ? 1.4f : 0.8f, Colour (thrHot ? 0xf27dd3fc : 0x8c7dd3fc));

    const float L = levelDb (juce::jmax (levels.inPeak[0], levels.inPeak[1]));
    // A disabled module pins the level at -60 dB, which is index 0, so the fill under the curve is
    // empty.
    const float ell = st.enabled ? juce::jlimit (-60.0f, 0.0f, L) : -60.0f;
    // This search must match `firstCurveIndexAtOrAbove` in the moved-area code, or the repainted
    // columns would miss the fill's edge. For example, -30 dB is index 90, and -29.9 dB is index
    // 91.
    auto firstAtOrAbove = [] (float v) { for (int i = 0; i <= 180; ++i) if (-60.0f + 60.0f * (float) i / 180.0f >= v) return i; return 180; };
    const int j = firstAtOrAbove (ell), iT = firstAtOrAbove (K.threshold);
    // When the level lies past the threshold, the fill splits in two: dim up to the threshold and
    // brighter from the threshold to the level. With a threshold of -20 dB (index 120) and a level
    // of -10 dB (index 150), the fill is dim over 0..120 and bright over 120..150.
    if (iT < j)
    {
        fillUnder (g, pts, 0, iT, P.getBottom(), Colour (0x2938bdf8));
        fillUnder (g, pts, iT, j, P.getBottom(), Colour (0x4c7dd3fc));
    }
    else
        fillUnder (g, pts, 0, j, P.getBottom(), Colour (0x2938bdf8));
    // The wide, translucent stroke goes first so that the narrow solid stroke sits on top of it as
    // a glow.
    strokeCurve (g, curve, 3.4f, Colour (0x737dd3fc));
    strokeCurve (g, curve, 1.6f, sky);

    // The rings are drawn largest first so each smaller ring covers the centre of the one before.
    // The 30 px outer ring is what the moved-area code covers with its 32 px box.
    if (L > -59.0f && st.enabled)
    {
        const auto p = at (L);
        const std::pair<float, juce::uint32> rings[] = { { 30.0f, 0x476ab3d6 }, { 9.2f, 0xff2a2a2a }, { 8.0f, 0xffff8c1a }, { 4.8f, 0xffffffff } };
        for (auto [d, c] : rings)
        {
            g.setColour (Colour (c));
            g.fillEllipse (p.x - d / 2, p.y - d / 2, d, d);
        }
    }
    // The ratio handle sits on the curve at the input that `compRatioHandleInput` derives from the
    // threshold.
    const auto r = at (compRatioHandleInput (K.threshold));
    const bool ratioHot = st.isHot (VyrGraphHit::compRatio);
    if (ratioHot)
    {
        g.setColour (white (0x80));
        g.drawEllipse (r.x - 9.5f, r.y - 9.5f, 19, 19, 1.3f);
    }
    const float rr = ratioHot ? 6.5f : 5.0f;
    g.setColour (Colour (ratioHot ? 0xff7dd3fc : 0xd97dd3fc));
    g.fillEllipse (r.x - rr, r.y - rr, 2 * rr, 2 * rr);
    g.setColour (Colour (0xff0b1a24));
    g.drawEllipse (r.x - rr, r.y - rr, 2 * rr, 2 * rr, 1.2f);

    const char* labels[] = { "-60", "-45", "-30", "-15", "0" };
    for (int k = 0; k <= 4; ++k)
    {
        // Positions are truncated to whole pixels exactly as the grid lines are, so each label
        // lines up with its line.
        const float xk = (float) (int) (P.getX() + k * P.getWidth() / 4), yk = (float) (int) (P.getBottom() - k * P.getHeight() / 4);
        text (g, labels[k], { xk - 10, (float) (int) P.getBottom() + 1, 20, 8 }, white (0x8c), 6, false, 0, juce::Justification::centred);
        text (g, labels[k], { (float) (int) P.getX() - 22, yk - 5, 20, 10 }, white (0x8c), 6, false, 0, juce::Justification::centredRight);
    }
    text (g, "INPUT", { (float) juce::roundToInt (P.getX()), (float) (int) P.getBottom() + 10, (float) juce::roundToInt (P.getWidth()), 10 },
          white (0x8c), 7, false, 0, juce::Justification::centred);
    // Caption height is capped at 12 px, and is smaller still on very short graphs.
    const float capH = juce::jmin (h0, 12.0f);
    text (g, "IN", { inCol.getX(), y0, 28, capH }, white (0x8c), 7, false, 0, juce::Justification::centred);
    text (g, "OUT", { outCol.getX(), y0, 28, capH }, white (0x8c), 7, false, 0, juce::Justification::centred);
    text (g, "GR", { grCol.getX(), y0, 28, capH }, Colour (0xccfbbf24), 7, false, 0, juce::Justification::centred);

    levelBar (g, inCol, L, Colour (0xff38bdf8));
    levelBar (g, outCol, levelDb (juce::jmax (levels.outPeak[0], levels.outPeak[1])), Colour (0xff38bdf8));
    const auto track = vyrFxPictures::meterTrack (grCol);
    g.setColour (black (0x8c));
    g.fillRoundedRectangle (track, 2.0f);
    const float gr = levels.compressorGr;
    // The gain-reduction bar reads 0..24 dB and hangs down from the track's top, because
    // `withHeight` keeps the top edge. For example, 6 dB fills a quarter of the track; a
    // non-finite value counts as 0.
    const float grH = juce::jmin (track.getHeight(), track.getHeight() * juce::jlimit (0.0f, 1.0f, std::isfinite (gr) ? gr / 24.0f : 0.0f));
    if (grH > 0.0f)
    {
        g.setColour (Colour (0xfff59e0b));
        g.fillRoundedRectangle (track.withHeight (grH), 2.0f);
    }
}

void paintSaturation (juce::Graphics& g, VyrAudioProcessor& proc, const VyrPictureState& st)
{
    const auto S = satPlotRect (st.moduleRect);
    // Plots narrower than 16 px, or with no height, paint nothing at all, not even the frame.
    if (S.getWidth() < 16.0f || S.getHeight() <= 0.0f)
        return;
    const Colour orange (0xfff58233);
    paintFrameCached (g, S, "TRANSFER CHARACTERISTIC", orange);
    text (g, choiceName (proc, "saturation_mode", "Tube"), { (float) (int) S.getRight() - 70, (float) (int) S.getY() + 4, 62, 10 },
          Colour (0xfffed7aa), 8, false, 0, juce::Justification::centredRight);
    // The inner plot is inset 38 px on the left, 28 px at the top, 32 px on the right and 44 px at
    // the bottom; both sizes are clamped at 0 on small modules.
    const FRect P (S.getX() + 38, S.getY() + 28, juce::jmax (S.getWidth() - 70, 0.0f), juce::jmax (S.getHeight() - 72, 0.0f));
    for (int k = 0; k <= 4; ++k)
    {
        g.setColour (white (0x33));
        g.fillRect (P.getX() + k * P.getWidth() / 4, P.getY(), 1.0f, P.getHeight());
        g.fillRect (P.getX(), P.getY() + k * P.getHeight() / 4, P.getWidth(), 1.0f);
    }
    g.setColour (Colour (0xd9f58233));
    g.fillRect (P.getX(), P.getY(), 1.0f, P.getHeight());
    g.fillRect (P.getX(), P.getBottom() - 1, P.getWidth(), 1.0f);
    dashedLine (g, { P.getX(), P.getBottom(), P.getRight(), P.getY() }, 3, 3, 1, white (0x8c));

    const auto& t = proc.apvts;
    const int mode = juce::roundToInt (graphParam (t, "saturation_mode", 0));
    const float drive = graphParam (t, "saturation_drive", 0.4f), grit = graphParam (t, "saturation_grit", 0);
    juce::Path curve;
    // 141 points span inputs -1..1. Grit adds a jitter scaled by drive and by |x|. For example,
    // grit 1, drive 0.4 and x = 1 give 0.11 × 0.64 × 1 = 0.0704 times the jitter value.
    for (int m = 0; m <= 140; ++m)
    {
        const float x = -1.0f + 2.0f * (float) m / 140.0f;
        float y = vyrFx::satTransfer (mode, drive, x);
        if (grit > 0.0f)
            y += grit * 0.11f * (0.4f + 0.6f * drive) * (0.5f + 0.5f * std::abs (x)) * vyrFx::satJitter (m);
        const juce::Point<float> p (P.getX() + (x + 1) / 2 * P.getWidth(), P.getBottom() - (y + 1) / 2 * P.getHeight());
        if (m == 0) curve.startNewSubPath (p); else curve.lineTo (p);
    }
    if (P.getWidth() > 0.0f && P.getHeight() > 0.0f)
    {
        // The fill is closed along the zero-output line at mid-height, so it shades the area
        // between the curve and zero on both sides.
        auto fill = curve;
        fill.lineTo (P.getRight(), P.getBottom() - P.getHeight() / 2);
        fill.lineTo (P.getX(), P.getBottom() - P.getHeight() / 2);
        fill.closeSubPath();
        g.setColour (Colour (0x24fb923c));
        g.fillPath (fill);
        strokeCurve (g, curve, 3.4f, Colour (0x8cf58233));
        strokeCurve (g, curve, 1.6f, orange);
    }
    const char* ticks[] = { "-1.0", "-0.5", "0.0", "0.5", "1.0" };
    for (int k = 0; k <= 4; ++k)
    {
        text (g, ticks[k], { (float) (int) (P.getX() + k * P.getWidth() / 4) - 12, (float) (int) P.getBottom() + 2, 24, 10 },
              Colour (0xffb4bcc6), 7, false, 0, juce::Justification::centred);
        text (g, ticks[k], { (float) (int) S.getX() + 2, (float) (int) (P.getBottom() - k * P.getHeight() / 4) - 5, 24, 10 },
              Colour (0xffb4bcc6), 7, false, 0, juce::Justification::centredRight);
    }
    text (g, "INPUT", { (float) juce::roundToInt (P.getX()), (float) (int) S.getBottom() - 14, (float) juce::roundToInt (P.getWidth()), 12 },
          Colour (0xffd4d8de), 7, false, 0, juce::Justification::centred);
    // The saved state undoes the rotation when the function returns. Rotating -90° about a point
    // 12 px in from the left edge at mid-height makes OUTPUT read upward; this text comes last so
    // that nothing else is drawn rotated.
    juce::Graphics::ScopedSaveState save (g);
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, S.getX() + 12, S.getY() + S.getHeight() / 2));
    text (g, "OUTPUT", { (float) (int) (S.getX() - 40), (float) (int) (S.getY() + S.getHeight() / 2) - 8, 80, 16 }, Colour (0xffd4d8de), 7,
          false, 0, juce::Justification::centred);
}

void paintClip (juce::Graphics& g, VyrAudioProcessor& proc, const VyrPictureState& st)
{
    const auto G = st.graph;
    const Colour green (0xff98fb98), blue (0xff87ceeb);
    // View 2 shows the macro picture, which is painted from a kept backdrop plus a moving trace.
    // The other views show both curves, with the selected one at full alpha.
    if (st.clipView == 2)
    {
        // The frame and the macro's backdrop stand still while the trace moves: they come from a kept image.
        const float drive = graphParam (proc.apvts, "clip_drive", 0);
        // The key includes drive and the on/off state, so the backdrop is redrawn only when one of
        // them changes.
        HardwareArt::get()->paintLayerCached (g, "clip-macro-" + juce::String (drive) + (st.enabled ? "-on" : "-off"), G, [&] (juce::Graphics& gl)
        {
            vyrFxPictures::paintPlotFrame (gl, G, {}, green);
            if (G.getWidth() >= 16.0f && G.getHeight() > 0.0f)
                vyrFxPictures::paintClipMacroBackdrop (gl, G, drive, st.enabled);
        });
        vyrFxPictures::paintClipMacroMoving (g, G, proc, st.animTime, st.enabled);
        return;
    }
    paintFrameCached (g, G, {}, green);
    const auto P = makeClipPlot (st.moduleRect).plot;
    // In view 0 the transfer curve is at full alpha and the tone curve at 0.55; view 1 swaps them.
    const float at = st.clipView == 0 ? 1.0f : 0.55f, af = st.clipView == 1 ? 1.0f : 0.55f;
    const auto S = clipToneFrom (proc.apvts);
    const float drive = graphParam (proc.apvts, "clip_drive", 0), sym = graphParam (proc.apvts, "clip_symmetry", 0);

    auto transferAt = [&] (float x) { return juce::Point<float> (clipInX (P, x), clipOutY (P, vyrFx::clipOut (drive, sym, x))); };
    auto toneAt = [&] (float f) { return juce::Point<float> (clipFreqX (P, f), clipDbY (P, vyrFx::clipFilterDbAt (S, f))); };
    juce::Path transfer, tone;
    // 301 points step x = m/150 - 1 across the input range -1..1.
    for (int m = 0; m <= 300; ++m)
        m == 0 ? transfer.startNewSubPath (transferAt (-1.0f)) : transfer.lineTo (transferAt ((float) m / 150.0f - 1.0f));
    for (int m = 0; m <= 240; ++m)
    {
        // Frequencies sweep logarithmically from 20 Hz to 20 kHz. For example, m = 120 gives 20 ×
        // 1000^0.5, which is about 632 Hz.
        const auto p = toneAt (20.0f * std::pow (1000.0f, (float) m / 240.0f));
        m == 0 ? tone.startNewSubPath (p) : tone.lineTo (p);
    }
    dashedLine (g, { P.getX(), P.getBottom(), P.getRight(), P.getY() }, 3, 3, 1, blue.withAlpha ((juce::uint8) 0x66));
    if (P.getWidth() > 0.0f && P.getHeight() > 0.0f)
    {
        strokeCurve (g, tone, 1.4f, withAlphaF (blue, af));
        strokeCurve (g, transfer, 1.6f, withAlphaF (green, at));
        handleDot (g, transferAt (st.clipHandleX[0]), green, at, 6.0f, st.isHot (VyrGraphHit::clipHandleA));
        handleDot (g, transferAt (st.clipHandleX[1]), green, at, 6.0f, st.isHot (VyrGraphHit::clipHandleB));
        handleDot (g, toneAt (S.tone), blue, af, 5.5f, st.isHot (VyrGraphHit::clipTone));
        handleDot (g, toneAt (S.highShelfFreq), blue, af, 5.5f, st.isHot (VyrGraphHit::clipShelf));
        handleDot (g, toneAt (S.lpFilterFreq), blue, af, 5.5f, st.isHot (VyrGraphHit::clipLowPass));
    }
    // Text uses the graph rounded to whole pixels, and the caption strips are capped by its
    // height.
    const auto Gi = G.toNearestInt().toFloat();
    const float top = juce::jmin (Gi.getHeight(), 22.0f), bottom = juce::jmin (Gi.getHeight(), 14.0f);
    text (g, "Tone: " + juce::String ((int) std::round (S.tone)) + " Hz", Gi.withHeight (top), blue.withAlpha ((juce::uint8) 0xe6), 8,
          false, 0, juce::Justification::centred);
    text (g, "Symmetry: " + juce::String ((double) sym) + " %", { Gi.getX() + 8, Gi.getY(), juce::jmax (Gi.getWidth() - 16, 0.0f), top },
          green.withAlpha ((juce::uint8) 0xe6), 8, false, 0, juce::Justification::centredRight);
    text (g, "Clip Filter: " + juce::String ((int) std::round (S.clipFilterFreq)) + " Hz",
          { Gi.getX(), Gi.getBottom() - bottom, Gi.getWidth(), bottom }, blue.withAlpha ((juce::uint8) 0xcc), 8, false, 0,
          juce::Justification::centred);
}

void paintReverb (juce::Graphics& g, VyrAudioProcessor& proc, const VyrPictureState& st)
{
    const auto U = reverbUi (proc);
    // A reverbView other than 0 shows the EQ; view 0 shows the animated field, which is the only
    // one the moved-area code repaints.
    if (st.reverbView != 0)
        HardwareArt::paintReverbEq (g, st.graph, U.lowCut, U.hiFactor, U.highShelfFreq, U.highShelfGain);
    else
        HardwareArt::paintReverbField (g, st.graph, U.decay, U.size, U.radicalness, U.predelay, U.mix, U.hiFactor, st.enabled, st.animTime);
}
} // namespace

// Copies every meter value into a plain struct, so that a paint and a comparison between two
// states work on fixed numbers. The meters use default atomic loads, while gain reduction uses a
// relaxed load.
VyrPictureLevels VyrPictureLevels::read (VyrAudioProcessor& p) noexcept
{
    VyrPictureLevels l;
    for (int ch = 0; ch < 2; ++ch)
    {
        l.inPeak[ch] = p.meters.inPeak[ch].load();
        l.outPeak[ch] = p.meters.outPeak[ch].load();
        l.inRms[ch] = p.meters.inRms[ch].load();
        l.outRms[ch] = p.meters.outRms[ch].load();
    }
    l.compressorGr = p.liveChain.compressorGr.load (std::memory_order_relaxed);
    return l;
}

namespace vyrFxPictures
{
// Returns needle positions from each channel's output RMS in dB. A disabled module, or silent or
// non-finite RMS, gives 0. The moved-area code compares two of these arrays to decide whether to
// repaint the VU meters.
std::array<float, 2> tapeNeedles (const VyrPictureLevels& levels, bool enabled) noexcept
{
    std::array<float, 2> at {};
    if (enabled)
        for (int ch = 0; ch < 2; ++ch)
        {
            const float rms = levels.outRms[ch];
            at[(size_t) ch] = rms > 0.0f && std::isfinite (rms) ? HardwareArt::tapeVuPosition (20.0f * std::log10 (rms)) : 0.0f;
        }
    return at;
}

// Lays the graph out left to right: a 28 px IN column, a frame starting 34 px in and ending 62 px
// before the right edge, then the OUT and GR columns in the last 56 px. For example, with w0 = 400
// the frame is 304 px wide, the plot 232 px, OUT starts at x0+344 and GR at x0+372.
CompressorGeom compressorGeom (FRect G) noexcept
{
    const float x0 = G.getX(), y0 = G.getY(), w0 = G.getWidth(), h0 = G.getHeight();
    CompressorGeom c;
    c.inCol = { x0, y0, juce::jmin (28.0f, w0), h0 };
    c.frame = { x0 + 34, y0, juce::jmax (w0 - 96, 0.0f), h0 };
    // The plot sits 36 px inside each side of the frame, 22 px below its top and 30 px above its
    // bottom, leaving room for the axis labels.
    c.plot = { c.frame.getX() + 36, y0 + 22, juce::jmax (c.frame.getWidth() - 72, 0.0f), juce::jmax (h0 - 52, 0.0f) };
    c.outCol = { x0 + w0 - 56, y0, juce::jmin (28.0f, juce::jmax (w0 - 34, 0.0f)), h0 };
    c.grCol = { x0 + w0 - 28, y0, juce::jmin (28.0f, juce::jmax (w0 - 62, 0.0f)), h0 };
    return c;
}

FRect meterTrack (FRect c) noexcept
{
    // The track leaves 6 px on each side, 16 px at the top for the caption and 20 px below. A
    // column 28 px wide and 200 px tall gives a track 16 × 164.
    return { c.getX() + 6, c.getY() + 16, juce::jmax (c.getWidth() - 12, 0.0f), juce::jmax (c.getHeight() - 36, 0.0f) };
}

void paintPlotFrame (juce::Graphics& g, FRect r, const juce::String& caption, Colour accent)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xff101820), 0, r.getY(), Colour (0xff070b10), 0, r.getBottom(), false));
    g.fillRoundedRectangle (r, 6.0f);
    // The radial accent glow starts at the top centre and fades out over 55% of the height.
    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x24), r.getCentreX(), r.getY(), juce::Colours::transparentBlack,
                                             r.getCentreX(), r.getY() + 0.55f * r.getHeight(), true));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x47));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
    // The clip picture passes an empty caption, so no caption is drawn for it.
    if (caption.isNotEmpty())
        text (g, caption, { (float) (int) (r.getX() + 8), (float) (int) (r.getY() + 4), 260, 10 }, accent.withAlpha ((juce::uint8) 0xcc), 8,
              false, 0.12f, juce::Justification::centredLeft);
}

void paint (juce::Graphics& g, VyrAudioProcessor& processor, const VyrPictureState& st)
{
    // This is the same 16 px minimum as in `movedAreas`, so a picture that is never painted never
    // reports moved areas. An unknown key paints nothing.
    if (st.graph.getWidth() < 16.0f || st.graph.getHeight() <= 0.0f)
        return;
    const auto& t = processor.apvts;
    if (st.key == "compressor")
        paintCompressor (g, processor, st);
    else if (st.key == "saturation")
        paintSaturation (g, processor, st);
    else if (st.key == "clip")
        paintClip (g, processor, st);
    else if (st.key == "delay")
        HardwareArt::paintDelayEcho (g, st.graph, delayVisualTimeSec (t), graphParam (t, "delay_feedback", 0.3f),
                                     graphParam (t, "delay_mix", 0.2f), st.enabled, st.animTime);
    else if (st.key == "tape")
    {
        // The tape deck is drawn in `fxGraphRect(moduleRect, 40)` rather than in `graph`; `bounds`
        // and `movedAreas` use the same rectangle.
        const auto needles = tapeNeedles (st.levelsOr (processor), st.enabled);
        HardwareArt::paintTapeMachine (g, fxGraphRect (st.moduleRect, 40), juce::roundToInt (graphParam (t, "tape_preset", 0)), st.reelAngle,
                                       graphParam (t, "tape_wow", 0.15f), st.reelLevel, st.enabled, needles[0], needles[1]);
    }
    else if (st.key == "reverb")
        paintReverb (g, processor, st);
    else if (st.key == "analogueDensity")
        paintDensityEngine (g, st.graph, processor, st.enabled, st.vuBallistics, st.tubeTime, st.levelsOr (processor));
}
} // namespace vyrFxPictures
