/*
 * Draws and drives one large rotary knob bound to "masterTrim", with a lit tick scale, a signed
 * readout, two nudge buttons and a caption. The constructor wires the disc, the centre cap and the
 * buttons to resetToZero, nudge and repaint, and every write made from code goes through
 * setDiscValue. displayedEffect chooses the amount to show from the processor's atomics. paint
 * records that amount and the theme in lastPaintedEffect and lastPaintedTheme, and the 33 ms timer
 * repaints only when the current reading differs from them. paint is split into paintScale,
 * paintKnob and paintNudgeFace, and each part is skipped when the clip region misses it.
 */
#include "Ui/Controls/MasterEffectGauge.h"

#include "Model/TextNumbers.h"
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/Foundation/VyrPainting.h"

#include <cmath>

namespace
{
using juce::Colour;

// Equals kDiscTop + kDiscSize / 2 = 86 + 90; resized places the disc at y 86 with size 180 using
// literals, so these constants must move with it.
constexpr float kCentreY = 176.0f; // knob centre height
constexpr float kDiscTop = 86.0f;  // top of the 180-pixel disc
constexpr float kDiscSize = 180.0f;
// paintKnobFace scales the image to this square whatever its own size, so it overhangs the disc by
// 18 px on each side and the disc clip trims it.
constexpr float kFaceSize = 216.0f; // the photograph, 1.2 times the disc
constexpr float kInnerFace = 0.887324f;
constexpr juce::int64 kDoubleClickMs = 350;

Colour white (int alpha) { return Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) alpha); }
Colour black (int alpha) { return Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) alpha); }

// Each colour channel multiplied (truncated), alpha kept.
Colour scaled (Colour c, float k)
{
    // Callers pass factors below 1, so each product stays within 0..255; e.g. 224 * 0.549451 =
    // 123.07 becomes 123.
    auto f = [k] (juce::uint8 v)
    { return (juce::uint8) (int) ((float) v * k); };
    return Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

// Left edge of the 256-pixel art column (negative when the gauge is narrower).
int columnX (int width) noexcept { return (width - 256) / 2; }

// Degrees run clockwise from 12 o'clock: 0 gives (cx, kCentreY - radius) and 90 gives (cx +
// radius, kCentreY); cos is subtracted because screen y grows downward.
juce::Point<float> onScale (float cx, float radius, float degrees)
{
    const float a = juce::degreesToRadians (degrees);
    return { cx + radius * std::sin (a), kCentreY - radius * std::cos (a) };
}
}

//==============================================================================
void MasterEffectGauge::DiscSlider::mouseDown (const juce::MouseEvent& e)
{
    // The flag outlives this call so mouseDrag can drop the rest of a rejected press.
    ignoringPress = ! hitTest (e.x, e.y) || e.mods.isAltDown();
    if (ignoringPress)
    {
        // Only an Alt-click inside the circle resets; an Alt-press outside it does nothing.
        if (e.mods.isAltDown() && hitTest (e.x, e.y) && onAltClick != nullptr)
            onAltClick();
        return;
    }
    juce::Slider::mouseDown (e);
}

void MasterEffectGauge::DiscSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! ignoringPress)
        juce::Slider::mouseDrag (e);
}


// lastDownMs starts at 0 while event times count milliseconds from the epoch, so the first press
// can never complete a pair.
void MasterEffectGauge::CenterHit::mouseDown (const juce::MouseEvent& e)
{
    // Measured between the two presses; a third quick press starts a new pair.
    const auto t = e.eventTime.toMilliseconds();
    // Presses exactly 350 ms apart still count; with no callback set, every press just records its
    // time.
    if (t - lastDownMs <= kDoubleClickMs && onDoubleClick != nullptr)
    {
        lastDownMs = 0;
        onDoubleClick();
    }
    else
    {
        lastDownMs = t;
    }
}

//==============================================================================
MasterEffectGauge::MasterEffectGauge (VyrAudioProcessor& p)
    : processor (p)
{
    // A tree without "masterTrim" leaves the knob on its own default range instead of asserting.
    if (auto* parameter = processor.apvts.getParameter ("masterTrim"))
    {
        // The attachment takes the parameter's range and value and turns the slider's drag start
        // and end into host gestures.
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "masterTrim", disc);
        gestureGuard.bind (parameter);
    }

    // Keeps the current position and applies the default size, which triggers resized.
    setBounds (getX(), getY(), 292, 368);
    if (art->effectKnob.getWidth() > 8) // the store's 8 x 8 stand-in means the photograph failed to decode
        knobImage = art->effectKnob;

    disc.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // -135 to +135 degrees from 12 o'clock; the framework wants the angles as positive radians.
    disc.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    disc.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // 200 pixels of vertical drag cover the whole range.
    disc.setMouseDragSensitivity (200);
    // The slider's own double-click reset is off; resets come from the Alt-click and the centre
    // cap.
    disc.setDoubleClickReturnValue (false, 0.0);
    disc.setScrollWheelEnabled (false);
    disc.setOpaque (false);
    // Every slider colour is transparent, so whatever the slider draws stays invisible under the
    // gauge's own painting.
    for (auto id : { juce::Slider::backgroundColourId, juce::Slider::thumbColourId, juce::Slider::trackColourId,
                     juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId })
        disc.setColour (id, juce::Colours::transparentBlack);
    disc.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    disc.setViewportIgnoreDragFlag (true);
    disc.setTooltip (juce::String (juce::CharPointer_UTF8 ("Drag to trim \xc2\xb7 Alt-click to reset")));
    disc.onAltClick = [this]
    { resetToZero(); };
    disc.addListener (this);
    disc.onValueChange = [this]
    { repaint(); };
    addAndMakeVisible (disc);

    centreHit.setTooltip ("Double-click to reset to 0%");
    centreHit.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    centreHit.onDoubleClick = [this]
    { resetToZero(); };
    addAndMakeVisible (centreHit);

    // Transparent colours make the buttons invisible hit areas; paint draws their faces and glyphs
    // itself.
    for (auto* b : { &nudgeDown, &nudgeUp })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
        b->setOpaque (false);
        addAndMakeVisible (*b);
    }
    nudgeDown.setTooltip ("Nudge down");
    nudgeUp.setTooltip ("Nudge up");
    nudgeDown.onClick = [this]
    { nudge (-0.5); };
    nudgeUp.onClick = [this]
    { nudge (0.5); };

    startTimer (33);
}

MasterEffectGauge::~MasterEffectGauge()
{
    // The timer stops first so no tick reads members while they are torn down.
    stopTimer();
    disc.removeListener (this);
    gestureGuard.release(); // a drag in progress ends its host gesture
    attachment.reset();
}

void MasterEffectGauge::resized()
{
    const int W = getWidth(), H = getHeight();
    // Offset 38 plus half of 180 puts the disc centre at columnX + 128, the cx that paint uses; y
    // 86 equals kDiscTop.
    disc.setBounds (columnX (W) + 38, 86, 180, 180);
    // 73 + 34 / 2 = 90, so the 34 px hit square sits on the disc centre, matching the cap painted
    // at cx - 17, y 159.
    centreHit.setBounds (disc.getX() + 73, disc.getY() + 73, 34, 34);
    // Height is clamped to 224..358 before subtracting 48: the default 368 gives y 310, and a
    // height of 200 gives 176. The two 24 px buttons leave a 4 px gap on each side of W / 2.
    const int yN = juce::jmin (juce::jmax (H, 224), 358) - 48;
    nudgeDown.setBounds (W / 2 - 28, yN, 24, 24);
    nudgeUp.setBounds (W / 2 + 4, yN, 24, 24);
}

//==============================================================================
void MasterEffectGauge::setDiscValue (double v)
{
    // One complete change gesture around the write.
    const juce::Slider::ScopedDragNotification gesture (disc);
    // Synchronous notification lets the attachment write the parameter inside the gesture's scope,
    // before the gesture ends.
    disc.setValue (v, juce::sendNotificationSync);
}

double MasterEffectGauge::nudgedValue (double value, double step) noexcept
{
    // Example: 12.3 + 0.5 = 12.8, doubled 25.6, rounded 26, halved 13.0. From 49.8 the same steps
    // give 50.5, which is clamped to 50.
    return juce::jlimit (-50.0, 50.0, std::round ((value + step) * 2.0) * 0.5);
}

void MasterEffectGauge::nudge (double step) { setDiscValue (nudgedValue (disc.getValue(), step)); }

void MasterEffectGauge::resetToZero()
{
    // If the value is already 0 the slider reports no change, so the explicit repaint still runs.
    setDiscValue (0.0);
    repaint();
}

float MasterEffectGauge::displayedEffect() const
{
    float v = (float) disc.getValue();
    // Riding takes priority over a crossfade, and the crossfade over the knob; without a
    // "masterTrim" parameter the crossfade branch keeps the knob's value.
    if (processor.effectRiding.load())
        v = processor.riddenEffect.load();
    else if (processor.live.xfadeActive.load())
        if (auto* raw = processor.apvts.getRawParameterValue ("masterTrim"))
            v = raw->load();
    // A broken reading from the audio side shows as no effect, never as a stray scale.
    return std::isfinite (v) ? juce::jlimit (-50.0f, 50.0f, v) : 0.0f;
}

void MasterEffectGauge::timerCallback()
{
    // Only what moved: an unchanged amount and identity cost no paint, riding or not.
    if (! vyrVisibleInScroll (*this))
        return;
    const float shown = displayedEffect();
    // lastPaintedEffect starts as NaN, which differs from every reading, so visible ticks keep
    // repainting until a first paint has run.
    if (shown != lastPaintedEffect || processor.themeIndex.load() != lastPaintedTheme)
        repaint();
}

//==============================================================================
Colour MasterEffectGauge::gaugeAccent (int themeId) noexcept
{
    // Ids 1..5 have their own colours; 0, negatives and anything above 5 take the default.
    switch (themeId)
    {
        case 1:
            return Colour (0xff22d3ee);
        case 2:
            return Colour (0xffe0a94e);
        case 3:
            return Colour (0xffff9e1a);
        case 4:
            return Colour (0xff00f0ff);
        case 5:
            return Colour (0xff5fe8c4);
        default:
            return Colour (0xff38e0ff);
    }
}

juce::String MasterEffectGauge::readoutText (float percent)
{
    return (percent > 0.0f ? "+" : "") + vyrText::fixed (percent, 1) + "%";
}

bool MasterEffectGauge::tickLit (int tick, float percent) noexcept
{
    // n is percent / 100 in -0.5..0.5, and R is the pointer angle. At 25 %, R = 67.5, so ticks
    // 50..75 (angles 0..67.5) light; at -10 %, R = -27, so ticks 40..50 light.
    const float n = (percent + 50.0f) / 100.0f - 0.5f;
    // Within about 0.1 % of zero nothing lights, not even the 12 o'clock tick; elsewhere the
    // 0.01-degree slack absorbs rounding in the tick angles.
    if (std::abs (n) <= 0.001f)
        return false;
    const float R = 270.0f * n;
    const float a = 2.7f * (float) tick - 135.0f;
    return R >= 0.0f ? (a >= -0.01f && a <= R + 0.01f) : (a >= R - 0.01f && a <= 0.01f);
}

namespace
{
const char* const kTitle = "MASTERING EFFECT";
juce::Font titleFont() { return juce::Font (13.0f, juce::Font::bold).withExtraKerningFactor (0.26f); }
}

juce::Rectangle<int> MasterEffectGauge::titleBounds() const
{
    // The width is capped at the gauge width; the row at y 8, 18 high, matches the title row that
    // paint draws.
    const int textW = juce::jmin (getWidth(), (int) std::ceil (titleFont().getStringWidthFloat (kTitle)));
    return { (getWidth() - textW) / 2, 8, textW, 18 };
}

juce::Rectangle<float> MasterEffectGauge::opaqueDisc() const
{
    // The knob's photograph (or its opaque stand-in) fills the whole disc, turned or not; the
    // disc's last pixel is antialiased.
    const float cx = (float) (columnX (getWidth()) + 128), r = 0.5f * kDiscSize - 1.5f;
    return { cx - r, kCentreY - r, 2.0f * r, 2.0f * r };
}

void MasterEffectGauge::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const float cx = (float) (columnX (W) + 128);
    const float v = displayedEffect();
    // Recorded before drawing so the timer compares against exactly what this paint shows.
    lastPaintedTheme = processor.themeIndex.load();
    lastPaintedEffect = v;
    const auto A = gaugeAccent (lastPaintedTheme);

    // Each part is drawn only when the repaint reaches it (a repaint of the stage beneath the
    // gauge may touch only a corner of it).
    if (g.clipRegionIntersects ({ 0, 8, W, 18 }))
    {
        g.setColour (white (0xd9));
        g.setFont (titleFont());
        g.drawText (kTitle, juce::Rectangle<int> (0, 8, W, 18), juce::Justification::centred, true);
    }
    if (g.clipRegionIntersects ({ 0, 28, W, 16 }))
    {
        g.setColour (A.interpolatedWith (juce::Colours::white, 0.38f));
        g.setFont (juce::Font (12.0f, juce::Font::plain));
        g.drawText (readoutText (v), juce::Rectangle<int> (0, 28, W, 16), juce::Justification::centred, true);
    }

    paintScale (g, cx, v, A);
    if (vyrClipReachesCircle (g, cx, kCentreY, 0.5f * kDiscSize + 1.0f, 0.0f))
        paintKnob (g, cx, v);

    // Channels are scaled to about 55 % of the accent for the button glyphs.
    const auto D = scaled (A, 0.549451f);
    for (auto* b : { &nudgeDown, &nudgeUp })
    {
        const auto r = b->getBounds().toFloat();
        if (! vyrClipReaches (g, r.expanded (2.0f)))
            continue;
        paintNudgeFace (g, r, A);
        g.setColour (D);
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText (b == &nudgeDown ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) : juce::String ("+"),
                    r, juce::Justification::centred, false);
    }

    // The caption starts 4 px under the nudge buttons and is at least 12 px tall. At the default
    // size T = 338 and the box is 28 px tall.
    const int T = nudgeUp.getBottom() + 4;
    if (! g.clipRegionIntersects ({ 8, T, juce::jmax (W - 16, 0), juce::jmax (H - T, 14) - 2 }))
        return;
    g.setColour (white (0x73));
    g.setFont (juce::Font (9.0f, juce::Font::plain));
    g.drawFittedText (juce::String (juce::CharPointer_UTF8 ("\xc2\xb1"
                                                            "50% mix trim")),
                      juce::Rectangle<int> (8, T, juce::jmax (W - 16, 0), juce::jmax (H - T, 14) - 2), juce::Justification::centred, 1);
}

void MasterEffectGauge::paintScale (juce::Graphics& g, float cx, float percent, juce::Colour A) const
{
    const juce::Point<float> c (cx, kCentreY);
    if (! vyrClipReachesCircle (g, cx, kCentreY, 107.0f, 28.0f))
        return; // the ticks (94.5..103.5), the zero mark (109..117) and the rings (to 118) lie in this band
    auto ring = [&] (float radius, float thickness, Colour colour)
    {
        if (! vyrClipReachesCircle (g, c.x, c.y, radius, thickness))
            return;
        g.setColour (colour);
        g.drawEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius, thickness);
    };
    // The 10 px track spans radii 108..118, with thin rings at its inner and outer edges.
    ring (113.0f, 10.0f, Colour (0xff2a2d33));
    ring (108.6f, 1.0f, Colour (0xb26a7078));
    ring (117.4f, 1.2f, Colour (0xff07090c));

    const auto B = vyrLighten (A, 0.78125f);
    // Tick 0 sits at -135 degrees, tick 50 at 12 o'clock and tick 100 at +135 degrees.
    for (int i = 0; i <= 100; ++i)
    {
        const float a = 2.7f * (float) i - 135.0f;
        const juce::Line<float> tick (onScale (cx, 94.5f, a), onScale (cx, 103.5f, a));
        // The 2.5 px margin is wider than half the thickest tick stroke (1.3 px).
        if (! vyrClipReaches (g, juce::Rectangle<float> (tick.getStart(), tick.getEnd()).expanded (2.5f)))
            continue;
        // Lit ticks are drawn twice: a wide translucent accent line, then a narrower lightened
        // line over it.
        if (tickLit (i, percent))
        {
            g.setColour (A.withAlpha ((juce::uint8) 0x66));
            g.drawLine (tick, 2.6f);
            g.setColour (B);
            g.drawLine (tick, 1.35f);
        }
        else
        {
            g.setColour (white (0x1f));
            g.drawLine (tick, 1.05f);
        }
    }

    g.setColour (B.withAlpha ((juce::uint8) 0x59));
    // The zero mark runs from y 59 to 67, radii 117 to 109 above the centre at 176.
    g.drawLine (cx, 59.0f, cx, 67.0f, 5.0f);
    g.setColour (B);
    g.drawLine (cx, 60.0f, cx, 66.0f, 2.6f);
}

void MasterEffectGauge::paintKnob (juce::Graphics& g, float cx, float percent) const
{
    const juce::Rectangle<float> discArea (cx - 90.0f, kDiscTop, kDiscSize, kDiscSize);
    const auto inner = discArea.withSizeKeepingCentre (kDiscSize * kInnerFace, kDiscSize * kInnerFace);
    // Uses the same pointer angle as tickLit; at +50 % R is 135, so the outer ring turns 67.5
    // degrees.
    const float n = (percent + 50.0f) / 100.0f - 0.5f;
    const float R = 270.0f * n;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f); // the photograph is drawn at the current colour's alpha: whole

    {
        // The still layer shows the whole face, unrotated and clipped to the disc, with a faint
        // white wash over its inner part.
        const juce::Graphics::ScopedSaveState still (g);
        juce::Path clip;
        clip.addEllipse (discArea);
        g.reduceClipRegion (clip);
        paintKnobFace (g, discArea);
        g.setColour (white (0x1a));
        g.fillEllipse (inner);
    }
    {
        // The photograph's outer ring turns at half the pointer's angle; its middle stays still.
        const juce::Graphics::ScopedSaveState turning (g);
        juce::Path ring;
        ring.addEllipse (discArea);
        ring.addEllipse (inner);
        // Even-odd filling turns the inner ellipse into a hole, so only the annulus outside the
        // still middle is repainted with the rotated face.
        ring.setUsingNonZeroWinding (false);
        g.reduceClipRegion (ring);
        // Rotating about the knob centre keeps the turned face concentric with the still middle.
        g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (R * 0.5f), cx, kCentreY));
        paintKnobFace (g, discArea);
    }

    g.setColour (black (0x8c));
    g.drawEllipse (discArea.expanded (0.5f), 1.0f);

    // A radial gradient centred at (cx, 165) with a 28 px radius, over a 34 px cap centred on the
    // knob (159 + 17 = 176).
    juce::ColourGradient cap (Colour (0xff6a6e74), cx, 165.0f, Colour (0xff2a2d32), cx, 193.0f, true);
    cap.addColour (0.48, Colour (0xff4a4e54));
    g.setGradientFill (cap);
    g.fillEllipse (cx - 17.0f, 159.0f, 34.0f, 34.0f);
    g.setColour (white (0x2e));
    g.drawEllipse (cx - 16.0f, 160.0f, 32.0f, 32.0f, 1.0f);
}

void MasterEffectGauge::paintKnobFace (juce::Graphics& g, juce::Rectangle<float> discArea) const
{
    const auto c = discArea.getCentre();
    // knobImage is set only in the constructor, when the art passes the size check; otherwise the
    // gradient below paints the face.
    if (knobImage.isValid())
    {
        const float w = (float) knobImage.getWidth(), h = (float) knobImage.getHeight();
        // Stretched to kFaceSize on both axes whatever the image's aspect ratio, then centred on
        // the disc centre.
        g.drawImageTransformed (knobImage, juce::AffineTransform::scale (kFaceSize / w, kFaceSize / h)
                                               .translated (c.x - kFaceSize * 0.5f, c.y - kFaceSize * 0.5f));
        return;
    }
    // A radial highlight offset up and to the left of the centre, darkening toward the bottom.
    g.setGradientFill (juce::ColourGradient (Colour (0xff6a6e74), discArea.getX() + 40.0f, discArea.getY() + 28.0f,
                                             Colour (0xff1a1c20), c.x, discArea.getBottom(), true));
    g.fillEllipse (discArea);
}

void MasterEffectGauge::paintNudgeFace (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour A) const
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    g.setGradientFill (juce::ColourGradient (Colour (0xff2a2e35), x + 0.42f * w, y + 0.32f * h, Colour (0xff14161a),
                                             x + w * 0.5f, y + h, true));
    g.fillEllipse (r);
    g.setColour (black (0xbf));
    g.drawEllipse (r, 1.0f);

    // A 14 px lens centred in the button, with a 17 px accent ring drawn 1.5 px outside it.
    const float lx = x + (w - 14.0f) * 0.5f, ly = y + (h - 14.0f) * 0.5f;
    g.setGradientFill (juce::ColourGradient (vyrLighten (A, 0.833333f), lx + 4.0f, ly + 3.0f, scaled (A, 0.892857f),
                                             lx + 7.0f, ly + 14.0f, true));
    g.fillEllipse (lx, ly, 14.0f, 14.0f);
    g.setColour (A.withAlpha ((juce::uint8) 0x80));
    g.drawEllipse (lx - 1.5f, ly - 1.5f, 17.0f, 17.0f, 2.0f);
}
