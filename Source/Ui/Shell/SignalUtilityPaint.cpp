/*
 * Paints the signal-utility panel from the processor's atomic settings on every call: the chrome
 * and title, pill switches lit by drawPill, nine waveform tiles each with a glyph built from
 * paths, the invert and sweep-rate rows, the note name of the frequency, and the level readout.
 * resized places the child buttons and sets noteArea and readoutArea; paint only reads those
 * bounds, so it depends on a layout having run. settingsKey and readoutKey turn what paint shows
 * into strings, so the panel's timer can choose between a full repaint and a repaint of the
 * readout alone.
 */
#include "Ui/Shell/SignalUtilityPanel.h"

#include "Core/PluginProcessor.h"
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/Foundation/VyrLucide.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrTheme.h"

namespace
{
// Cyan lights the power switch, the tiles and most pills; amber lights only the Dim switch.
const juce::Colour kCyan (0xff22d3ee), kAmber (0xfff59e0b);

// Escaped literals in this file are UTF-8 byte sequences, so they are built with fromUTF8 rather
// than passed to juce::String as plain characters.
juce::String utf8 (const char* s) { return juce::String::fromUTF8 (s); }
juce::Colour whiteA (int a) { return juce::Colours::white.withAlpha ((juce::uint8) a); }

// Rounds each edge to the nearest whole pixel, so text boxes built from fractional offsets such as
// x + 22 sit on pixel boundaries.
juce::Rectangle<float> rounded (juce::Rectangle<float> r) { return r.toNearestInt().toFloat(); }

// A pill lit in the accent's hue or unlit; returns the ink for its label.
juce::Colour drawPill (juce::Graphics& g, juce::Rectangle<float> r, bool on, juce::Colour accent, float radius, bool muted)
{
    // Lit: the accent is darkened before filling, saturation to min(0.9 s, 0.7) and brightness to
    // min(0.82 v, 0.7); kCyan (s about 0.86, v about 0.93) fills at 0.7 and 0.7. The border is the
    // fill blended 42% toward white, and the returned ink keeps the fill's hue at saturation of at
    // most 0.2 and brightness 0.92, a near-white tint.
    if (on)
    {
        float h, s, v;
        vyrToHsb (accent, h, s, v);
        const auto fill = juce::Colour::fromHSV (h, juce::jmin (0.9f * s, 0.7f), juce::jmin (0.82f * v, 0.7f), accent.getFloatAlpha());
        g.setColour (fill);
        g.fillRoundedRectangle (r, radius);
        g.setColour (fill.interpolatedWith (juce::Colours::white, 0.42f).withAlpha ((juce::uint8) 0xc7));
        g.drawRoundedRectangle (r.reduced (0.5f), juce::jmax (radius - 0.5f, 0.4f), 1.05f);
        float fh, fs, fv;
        vyrToHsb (fill, fh, fs, fv);
        return juce::Colour::fromHSV (fh, juce::jmin (0.28f * fs, 0.2f), 0.92f, 1.0f);
    }
    // Unlit: a fixed dark fill and a faint white outline whatever the accent; muted drops the
    // label to a dimmer white (alpha 0x47 instead of 0x9e).
    g.setColour (juce::Colour (0xff2a2e35));
    g.fillRoundedRectangle (r, radius);
    g.setColour (whiteA (0x26));
    g.drawRoundedRectangle (r, radius, 0.7f);
    return whiteA (muted ? 0x47 : 0x9e);
}

// Draws over the button's bounds in the panel's coordinates. A disabled pill never lights even
// when its setting is on, and its label is muted. The font is 40% of the height within 9..11 px,
// e.g. a 28 px pill gives 11.
void drawLabelPill (juce::Graphics& g, const juce::Button& b, bool on, bool enabled, const juce::String& text)
{
    const auto r = b.getBounds().toFloat();
    const auto ink = drawPill (g, r, on && enabled, kCyan, 6.0f, ! enabled);
    g.setColour (ink);
    g.setFont (juce::Font (juce::jlimit (9.0f, 11.0f, 0.4f * r.getHeight()), juce::Font::bold));
    g.drawFittedText (text, b.getBounds().reduced (5, 2), juce::Justification::centred, 1, 1.0f);
}

// The comparison is false for NaN, negative infinity and anything at or below -99 dB, so all of
// these get the fixed text below; other values show one decimal, e.g. -12.34 gives "-12.3".
juce::String levelText (float db)
{
    if (! (db > -99.0f))
        return utf8 ("\xe2\x88\x92\xe2\x88\x9e");
    return juce::String (db, 1);
}

float rnd (juce::uint32 s)
{
    const juce::uint32 x = ((s ^ (s >> 13)) * 40801u) & 0xffffu;
    return (float) x / 32767.5f - 1.0f;
}
}

void SignalUtilityPanel::paint (juce::Graphics& g)
{
    // Every state shown is read from the processor at paint time, not from the buttons' toggle
    // states, so a setting changed elsewhere shows on the next repaint.
    const int themeId = proc.themeIndex.load();
    const auto& theme = vyrTheme (themeId);
    const bool light = theme.light;
    // Captions use a fixed dark ink on light themes, where the alpha argument is ignored, and
    // translucent white otherwise.
    const auto caption = [light] (int alpha) { return light ? juce::Colour (0xff2f4639) : whiteA (alpha); };

    // The chrome is inset 1 px on each side; jmax keeps the size at zero for a panel under 2 px.
    vyrPaintPanelChrome (g, { 1.0f, 1.0f, (float) juce::jmax (getWidth() - 2, 0), (float) juce::jmax (getHeight() - 2, 0) }, theme, true);

    g.setColour (theme.textColour());
    g.setFont (juce::Font (12.0f, juce::Font::bold).withExtraKerningFactor (0.14f));
    // The title starts 16 px inside the theme's identity inset, the same inset resized adds before
    // both columns.
    g.drawText ("SIGNAL UTILITY", identityInset (themeId) + 16, 10, 200, 18, juce::Justification::centredLeft, true);

    // power and dim
    {
        // The power pill is fully rounded (radius half its height); the 11 px icon sits 8 px in
        // and vertically centred, and the label starts 22 px in, just past it.
        const auto r = powerButton.getBounds().toFloat();
        const auto ink = drawPill (g, r, proc.utilEnabled.load(), kCyan, r.getHeight() / 2.0f, false);
        const juce::Rectangle<float> icon (r.getX() + 8.0f, r.getY() + r.getHeight() / 2.0f - 5.5f, 11.0f, 11.0f);
        vyrLucide::strokeD (g, icon, ink, "M12 2v10");
        vyrLucide::strokeD (g, icon, ink, "M18.4 6.6a9 9 0 1 1-12.77.04");
        g.setColour (ink);
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText (proc.utilEnabled.load() ? "On" : "Off", rounded ({ r.getX() + 22.0f, r.getY(), juce::jmax (r.getWidth() - 22.0f, 0.0f), r.getHeight() }),
                    juce::Justification::centredLeft, true);
    }
    {
        const auto r = dimButton.getBounds().toFloat();
        const auto ink = drawPill (g, r, proc.utilDim.load(), kAmber, r.getHeight() / 2.0f, false);
        const juce::Rectangle<float> icon (r.getX() + 8.0f, r.getY() + r.getHeight() / 2.0f - 5.5f, 11.0f, 11.0f);
        vyrLucide::strokeD (g, icon, ink, "M11 5 6 9H2v6h4l5 4z");
        // The two crossing strokes are given in the icon's 24-unit grid and scaled by k = 11/24;
        // their width of 11/12 px is 2 grid units.
        const float k = 11.0f / 24.0f;
        g.setColour (ink);
        g.drawLine (icon.getX() + 22 * k, icon.getY() + 9 * k, icon.getX() + 16 * k, icon.getY() + 15 * k, 11.0f / 12.0f);
        g.drawLine (icon.getX() + 16 * k, icon.getY() + 9 * k, icon.getX() + 22 * k, icon.getY() + 15 * k, 11.0f / 12.0f);
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText ("Dim", rounded ({ r.getX() + 22.0f, r.getY(), juce::jmax (r.getWidth() - 22.0f, 0.0f), r.getHeight() }),
                    juce::Justification::centredLeft, true);
    }

    // waveform tiles
    {
        // The caption sits 16 px above the first tile, in the strip resized reserves above the
        // grid.
        const auto sine = waveButtons[0].getBounds();
        g.setColour (caption (0x8c));
        g.setFont (juce::Font (9.0f, juce::Font::bold).withExtraKerningFactor (0.16f));
        g.drawText ("WAVEFORM", sine.getX(), sine.getY() - 16, 120, 14, juce::Justification::centredLeft, true);
        const int wave = proc.utilWave.load();
        for (int i = 0; i < 9; ++i)
            paintWaveTile (g, i, i == wave);
    }

    const int wave = proc.utilWave.load();
    // A pill is enabled only for the waveforms its setting applies to: anti-alias for Square, Saw
    // and Triangle (3..5), decorrelation for White and Pink (1, 2). The click handlers refuse
    // changes in the same cases.
    drawLabelPill (g, antiAliasButton, proc.utilAntiAlias.load(), wave == 3 || wave == 4 || wave == 5, "Anti-Alias");
    drawLabelPill (g, decorrelatedButton, proc.utilDecorrelated.load(), wave == 1 || wave == 2, "Decorrelated");
    drawLabelPill (g, stereoButton, proc.utilStereo.load(), true, "Stereo");

    {
        const auto first = invertButtons[0].getBounds();
        g.setColour (caption (0x8c));
        g.setFont (juce::Font (9.0f, juce::Font::bold).withExtraKerningFactor (0.14f));
        g.drawText ("INVERT", first.getX(), first.getY() - 16, 80, 14, juce::Justification::centredLeft, true);
        const char* names[4] = { "Off", "Left", "Right", "Both" };
        // The pill whose index equals utilInvert lights; a value outside 0..3 lights none.
        for (int i = 0; i < 4; ++i)
            drawLabelPill (g, invertButtons[i], proc.utilInvert.load() == i, true, names[i]);
    }

    // The rate row is drawn only for Sweep (8), the only waveform for which resized shows its
    // buttons.
    if (wave == 8)
    {
        const auto lb = sweepLogButton.getBounds();
        g.setColour (caption (0x80));
        g.setFont (juce::Font (9.0f, juce::Font::bold).withExtraKerningFactor (0.14f));
        g.drawText ("RATE", lb.getX(), lb.getY() - 16, 48, 14, juce::Justification::centredLeft, true);
        // Any non-zero utilSweepLog counts as Log, so exactly one of the two pills lights.
        drawLabelPill (g, sweepLogButton, proc.utilSweepLog.load() != 0, true, "Log");
        drawLabelPill (g, sweepLinButton, proc.utilSweepLog.load() == 0, true, "Linear");
    }

    const float freq = proc.utilFreq.load();
    // The note name appears only for Sine, Square, Saw and Triangle at 16 Hz or more; e.g. 1000 Hz
    // shows B5 after the prefix. resized empties noteArea for Sweep and when the strip gets no
    // height.
    if ((wave == 0 || wave == 3 || wave == 4 || wave == 5) && freq >= 16.0f && ! noteArea.isEmpty())
    {
        g.setColour (light ? juce::Colour (0xff2f4639) : whiteA (0x66));
        g.setFont (juce::Font (10.0f));
        g.drawText (utf8 ("\xe2\x89\x88 ") + utilNoteOf (freq), noteArea, juce::Justification::centred, true);
    }

    // Skipped while resized has left the readout no area.
    if (! readoutArea.isEmpty())
        paintReadout (g);
}

juce::String SignalUtilityPanel::settingsKey() const
{
    // Every value painted outside the readout, plus the panel's size, in one string; the timer
    // repaints the whole panel only when it changes. Frequency is in it because the note text
    // follows it.
    juce::String key;
    for (float v : { (float) proc.themeIndex.load(), (float) proc.utilEnabled.load(), (float) proc.utilDim.load(), (float) proc.utilWave.load(),
                     (float) proc.utilAntiAlias.load(), (float) proc.utilDecorrelated.load(), (float) proc.utilStereo.load(),
                     (float) proc.utilInvert.load(), (float) proc.utilSweepLog.load(), proc.utilFreq.load(), (float) getWidth(), (float) getHeight() })
        key << v << ' ';
    return key;
}

juce::String SignalUtilityPanel::readoutKey() const
{
    // The bars' widths as the paint works them out, to the pixel.
    const float width = juce::jmax ((float) readoutArea.getWidth() - 20.0f, 0.0f);
    juce::String key;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float db = proc.utilPeakDb[ch].load();
        // Same mapping as paintReadout, -60 dB to 0 and +6 dB to 1. The width is multiplied by 4
        // before rounding, so a 200 px track at -30 dB (frac 30/66, about 0.455) gives 364. The
        // letter records which of the paint's three bar colours applies, with the same thresholds,
        // so a colour change alone still alters the key.
        const float frac = std::isfinite (db) ? juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 66.0f) : 0.0f;
        key << levelText (db) << ' ' << juce::roundToInt (4.0f * width * frac) << (db >= 0.0f ? 'r' : (db >= -6.0f ? 'a' : 'c')) << ' '
            << levelText (proc.utilRmsDb[ch].load()) << ' ';
    }
    return key;
}

void SignalUtilityPanel::paintWaveTile (juce::Graphics& g, int i, bool selected) const
{
    const auto b = waveButtons[i].getBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    // The save state restores the clip on return, so clipping to the tile's bounds affects only
    // this tile.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (waveButtons[i].getBounds());

    // A vertical gradient from translucent cyan, stronger when selected, down to a dark base.
    g.setGradientFill (juce::ColourGradient::vertical (kCyan.withAlpha ((juce::uint8) (selected ? 0x38 : 0x1f)), y,
                                                       juce::Colour (0xff1a1714), y + h));
    g.fillRoundedRectangle (b, 6.0f);
    // Selected: a wide faint ring 1 px in and a thin solid ring 2 px in; unselected: one thin ring
    // 0.6 px in. Each jmax stops a tiny tile from giving a negative size.
    if (selected)
    {
        g.setColour (kCyan.withAlpha ((juce::uint8) 0x6b));
        g.drawRoundedRectangle (x + 1, y + 1, juce::jmax (w - 2, 0.0f), juce::jmax (h - 2, 0.0f), 5.0f, 2.0f);
        g.setColour (kCyan);
        g.drawRoundedRectangle (x + 2, y + 2, juce::jmax (w - 4, 0.0f), juce::jmax (h - 4, 0.0f), 4.0f, 1.2f);
    }
    else
    {
        g.setColour (kCyan.withAlpha ((juce::uint8) 0x59));
        g.drawRoundedRectangle (x + 0.6f, y + 0.6f, juce::jmax (w - 1.2f, 0.0f), juce::jmax (h - 1.2f, 0.0f), 6.0f, 1.2f);
    }
    // The LED scales with the tile's height as h / 52 within 0.65..1, e.g. a 40 px tile gives
    // about 0.77.
    vyrLucide::drawLed (g, { x + 2, y + 2, w - 4, h - 4 }, selected, juce::jlimit (0.65f, 1.0f, h / 52.0f));

    const juce::Rectangle<float> inner (x + 6, y + 5, juce::jmax (w - 12, 0.0f), juce::jmax (h - 10, 0.0f));
    // The label strip is 30% of the inner height, at most 13 px; a 60 px tile has an inner height
    // of 50, so the strip is 13 px and the glyph gets the top 37.
    const float strip = juce::jmin (0.3f * inner.getHeight(), 13.0f);
    const auto glyphArea = inner.withTrimmedBottom (strip);
    const auto labelStrip = inner.withTop (inner.getBottom() - strip);
    if (selected)
    {
        g.setColour (kCyan.withAlpha ((juce::uint8) 0x38));
        g.fillEllipse (glyphArea.reduced (0.06f * glyphArea.getWidth(), 0.02f * glyphArea.getHeight()));
    }
    paintGlyph (g, i, glyphArea, selected ? kCyan : kCyan.withAlpha ((juce::uint8) 0x6b));

    g.setColour (selected ? juce::Colours::white : whiteA (0x9e));
    // The label font is 85% of the strip within 7..9 px, so a 13 px strip gives 9.
    g.setFont (juce::Font (juce::jlimit (7.0f, 9.0f, 0.85f * strip), juce::Font::bold).withExtraKerningFactor (0.08f));
    g.drawText (kUtilWaveNames[i], labelStrip, juce::Justification::centred, false);
}

void SignalUtilityPanel::paintGlyph (juce::Graphics& g, int i, juce::Rectangle<float> area, juce::Colour colour) const
{
    // x0 and Q inset the glyph 2 px on each side and m is the height less 3 px; below 8 px in
    // either direction nothing is drawn.
    const float x0 = area.getX() + 2.0f, Q = juce::jmax (area.getWidth() - 4.0f, 0.0f);
    const float m = juce::jmax (area.getHeight() - 3.0f, 0.0f);
    if (Q < 8.0f || m < 8.0f)
        return;
    // yc is the vertical centre, V the amplitude (42% of m) and T the stroke width (8.5% of m
    // within 1.5..2.4); m = 30 gives V = 12.6 and T = 2.4. y grows downward, so the negated sine
    // below rises first.
    const float yc = area.getY() + 1.5f + m / 2.0f, V = 0.42f * m, T = juce::jlimit (1.5f, 2.4f, 0.085f * m);
    const juce::PathStrokeType curved (T, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType mitred (T, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (colour);
    juce::Path p;
    const float twoPi = juce::MathConstants<float>::twoPi;

    switch (i)
    {
        // Case numbers follow kUtilWaveNames. Sine: two cycles across the width in 48 straight
        // segments.
        case 0:
            p.startNewSubPath (x0, yc);
            for (int k = 1; k <= 48; ++k)
                p.lineTo (x0 + Q * (float) k / 48.0f, yc + V * std::sin (-twoPi * 2.0f * (float) k / 48.0f));
            g.strokePath (p, curved);
            break;
        // White: a thin baseline and 22 ticks whose heights come from rnd on a seed that steps by
        // a fixed amount, so the pattern repeats exactly on every paint.
        case 1:
        {
            g.drawLine (x0, yc, x0 + Q, yc, 0.45f * T);
            juce::uint32 s = 0x92dc1e82u;
            for (int k = 0; k <= 21; ++k)
            {
                const float xx = x0 + Q * (0.04f + 0.92f * (float) k / 21.0f);
                g.drawLine (xx, yc, xx, yc - V * rnd (s), juce::jmax (0.72f * T, 1.1f));
                s += 0x165667b1u;
            }
            break;
        }
        case 2:
        {
            // Pink: seven quadratic segments, each ending at one of these fixed heights, stroked
            // 15% thicker than the others.
            const float pk[7] = { -0.72f, 0.08f, 0.85f, -0.35f, -0.92f, 0.4f, -0.1f };
            p.startNewSubPath (x0, yc - 0.15f * V);
            for (int k = 1; k <= 7; ++k)
                p.quadraticTo (x0 + Q * (float) (2 * k - 1) / 14.0f, yc + pk[k - 1] * V, x0 + Q * (float) (2 * k) / 14.0f, yc + pk[k - 1] * V);
            g.strokePath (p, juce::PathStrokeType (1.15f * T, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
        }
        // Square: two cycles with mitred corners and butt ends, so the edges stay sharp.
        case 3:
            p.startNewSubPath (x0, yc - V);
            p.lineTo (x0 + 0.25f * Q, yc - V);
            p.lineTo (x0 + 0.25f * Q, yc + V);
            p.lineTo (x0 + 0.5f * Q, yc + V);
            p.lineTo (x0 + 0.5f * Q, yc - V);
            p.lineTo (x0 + 0.75f * Q, yc - V);
            p.lineTo (x0 + 0.75f * Q, yc + V);
            p.lineTo (x0 + Q, yc + V);
            g.strokePath (p, mitred);
            break;
        // Saw: two rising ramps, each dropping back over 2% of the width.
        case 4:
            p.startNewSubPath (x0, yc + V);
            p.lineTo (x0 + 0.48f * Q, yc - V);
            p.lineTo (x0 + 0.5f * Q, yc + V);
            p.lineTo (x0 + 0.98f * Q, yc - V);
            p.lineTo (x0 + Q, yc + V);
            g.strokePath (p, mitred);
            break;
        // Triangle: starts and ends on the centre line, with peaks at 1/8, 3/8, 5/8 and 7/8 of the
        // width.
        case 5:
            p.startNewSubPath (x0, yc);
            p.lineTo (x0 + 0.125f * Q, yc - V);
            p.lineTo (x0 + 0.375f * Q, yc + V);
            p.lineTo (x0 + 0.625f * Q, yc - V);
            p.lineTo (x0 + 0.875f * Q, yc + V);
            p.lineTo (x0 + Q, yc);
            g.strokePath (p, curved);
            break;
        // Needle: three spikes at 18%, 50% and 82% of the width above a thin baseline.
        case 6:
            g.drawLine (x0, yc, x0 + Q, yc, 0.7f * T);
            for (float f : { 0.18f, 0.5f, 0.82f })
                g.drawLine (x0 + f * Q, yc, x0 + f * Q, yc - V, 1.15f * T);
            break;
        // Impulse: one filled triangle at 42% of the width, 1.8 T wide at its base.
        case 7:
        {
            g.drawLine (x0, yc, x0 + Q, yc, 0.7f * T);
            juce::Path tri;
            tri.addTriangle (x0 + 0.42f * Q - 0.9f * T, yc, x0 + 0.42f * Q, yc - V, x0 + 0.42f * Q + 0.9f * T, yc);
            g.fillPath (tri);
            break;
        }
        // Sweep and any other index: a chirp whose phase grows with u squared, ending in an
        // arrowhead. The curve stops at fraction e of the width, never under 0.55, so it ends
        // before the head; Q = 60, V = 12.6 and T = 2.4 give a head length a = 10.8 and e = 1 -
        // 13.2/60 = 0.78.
        default:
        {
            const float a = juce::jmin (0.18f * Q, V), b = juce::jmin (0.38f * m, 0.85f * V);
            const float e = juce::jmax (1.0f - (a + T) / juce::jmax (Q, 1.0f), 0.55f);
            for (int k = 0; k <= 72; ++k)
            {
                const float u = e * (float) k / 72.0f;
                const juce::Point<float> pt (x0 + u * Q, yc + V * std::sin (-twoPi * (0.7f * u + 3.15f * u * u)));
                if (k == 0)
                    p.startNewSubPath (pt);
                else
                    p.lineTo (pt);
            }
            g.strokePath (p, curved);
            juce::Path head;
            head.addTriangle (x0 + Q, yc, x0 + Q - a, yc - b, x0 + Q - a, yc + b);
            g.fillPath (head);
            break;
        }
    }
}

void SignalUtilityPanel::paintReadout (juce::Graphics& g) const
{
    // Two peak rows (text, then bar) and one RMS line each take at most what is left of the inner
    // height P, so a short readout loses rows at the bottom instead of overflowing.
    const auto box = readoutArea.toFloat();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (whiteA (0x1a));
    g.drawRoundedRectangle (box, 8.0f, 1.0f);

    // The 10 px side margins must match readoutKey's width - 20, or the key would stop tracking
    // the bars drawn here.
    const float x = box.getX() + 10.0f, Wd = juce::jmax (box.getWidth() - 20.0f, 0.0f);
    const float P = juce::jmax (box.getHeight() - 16.0f, 0.0f);
    // Row height is 16% of P within 16..22 and bar height 10% within 8..14; P = 150 gives rows of
    // 22 (24 capped) and bars of 14 (15 capped).
    const float r = juce::jlimit (16.0f, 22.0f, 0.16f * P), b = juce::jlimit (8.0f, 14.0f, 0.1f * P);
    float y = box.getY() + 8.0f, rem = P;
    const char* peakLab[2] = { "L Peak", "R Peak" };
    for (int ch = 0; ch < 2; ++ch)
    {
        const float db = proc.utilPeakDb[ch].load();
        const float rowH = juce::jmin (rem, r);
        g.setFont (juce::Font (10.0f).withExtraKerningFactor (0.1f));
        g.setColour (whiteA (0x73));
        g.drawText (peakLab[ch], rounded ({ x, y, Wd, rowH }), juce::Justification::centredLeft, true);
        g.setFont (juce::Font (10.0f));
        g.setColour (juce::Colour (0xff67e8f9));
        g.drawText (levelText (db), rounded ({ x, y, Wd, rowH }), juce::Justification::centredRight, true);
        y += rowH, rem -= rowH;
        const float barH = juce::jmax (0.0f, juce::jmin (rem, b));
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
        g.fillRoundedRectangle (x, y, Wd, barH, 3.0f);
        // -60 dB gives an empty bar and +6 dB a full one, e.g. -27 dB fills half; a non-finite
        // level shows empty. At 0 dB or above the bar is red, from -6 dB amber, otherwise cyan,
        // the same classes readoutKey records.
        const float frac = std::isfinite (db) ? juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 66.0f) : 0.0f;
        g.setColour (db >= 0.0f ? juce::Colour (0xffff5b5b) : (db >= -6.0f ? juce::Colour (0xfffbbf24) : kCyan));
        g.fillRoundedRectangle (x, y, Wd * frac, barH, 3.0f);
        y += barH, rem -= barH;
        const float gap = juce::jmax (0.0f, juce::jmin (rem, 4.0f));
        y += gap, rem -= gap;
    }
    // Both RMS cells share one line; rmsCell splits it into a left and a right half.
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto cell = rmsCell (ch, { x, y, Wd, juce::jmax (rem, 0.0f) });
        g.setFont (cell.font);
        g.setColour (whiteA (0x66));
        g.drawText (cell.label, rounded (cell.area), juce::Justification::centredLeft, true);
        g.setColour (whiteA (0xcc));
        g.drawText (cell.value, rounded (cell.area), juce::Justification::centredRight, true);
    }
}

SignalUtilityPanel::RmsCell SignalUtilityPanel::rmsCell (int channel, juce::Rectangle<float> line) const
{
    // The line's two halves keep a gap between them, so the left value never runs into "R RMS";
    // a half too narrow for its label and value takes a smaller font.
    const float half = std::floor (line.getWidth() / 2.0f);
    // A gap wider than half the line is cut to half. A 201 px line gives half = 100: the left cell
    // is 100 - gap/2 wide, the right one starts at 100 + gap/2 and takes the remaining width.
    const float gap = juce::jmin (kRmsGap, half);
    RmsCell cell;
    cell.area = channel == 0 ? juce::Rectangle<float> (line.getX(), line.getY(), half - gap / 2.0f, line.getHeight())
                             : juce::Rectangle<float> (line.getX() + half + gap / 2.0f, line.getY(),
                                                       juce::jmax (line.getWidth() - half - gap / 2.0f, 0.0f), line.getHeight());
    cell.label = channel == 0 ? "L RMS" : "R RMS";
    // The channel is clamped to 0..1 only for the array index; any channel other than 0 gets the
    // right-hand area and label.
    cell.value = levelText (proc.utilRmsDb[juce::jlimit (0, 1, channel)].load());
    // Sized by vyrMeter::fontToFit from 10 px, with 7 as its lower argument, for the label and
    // value as one string, measured against the rounded width the text is drawn into.
    cell.font = vyrMeter::fontToFit (juce::Font (10.0f), cell.label + "  " + cell.value, rounded (cell.area).getWidth(), 7.0f);
    return cell;
}
