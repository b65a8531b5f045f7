/*
 * Draws a rotary control around an inner RotarySlider, which handles dragging while this component
 * does all the painting; the second constructor binds it to a tree parameter through a
 * SliderAttachment and a gesture guard. paint works out the centre, radii, value proportion and
 * pointer angle, then draws the shadow and either the selector or the ring and face, but only
 * where the clip reaches the dial, and always draws the step labels and texts. Option-clicks on
 * the dial or outside it and double-clicks all reset through applyResetValue, which limits the
 * target to the range and writes it as one gesture. resized places the slider below the label
 * band, and hitTest accepts the enlarged dial and the text strip.
 */
#include "Ui/Controls/HardwareKnob.h"

#include "Model/TextNumbers.h"
#include "Ui/Foundation/HardwareArt.h"
#include "Ui/Foundation/VyrPainting.h"

#include <cmath>

namespace
{
using juce::Colour;

// Nearest whole number, halves away from zero.
int nearest (float x) noexcept { return (int) std::lround (x); }

// Pure white or black at an alpha from 0 to 255, used for every translucent overlay below.
Colour white (int alpha) { return Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) alpha); }
Colour black (int alpha) { return Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) alpha); }

// Ink of the light plates and of the selector's texts.
constexpr juce::uint32 darkInk = 0xff2e2a27;

// The point at an angle in degrees from 12 o'clock, clockwise, at a radius around a centre.
juce::Point<float> polar (juce::Point<float> c, float radius, float degrees) noexcept
{
    const float a = juce::degreesToRadians (degrees);
    // Screen y grows downward, so 0 degrees lands at (c.x, c.y - radius) and 90 degrees at (c.x +
    // radius, c.y).
    return { c.x + radius * std::sin (a), c.y - radius * std::cos (a) };
}

// An arc at a radius from one angle to another, one segment per degree and never fewer than twelve.
void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, Colour colour, float thickness)
{
    // The absolute span makes reversed arcs work too: -135 to 45 gives 180 segments, while a 5
    // degree arc still gets 12.
    const int segments = juce::jmax (nearest (std::abs (to - from)), 12);
    juce::Path p;
    p.startNewSubPath (polar (c, radius, from));
    for (int i = 1; i <= segments; ++i)
        p.lineTo (polar (c, radius, from + (to - from) * (float) i / (float) segments));
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A tick along one ray from radius r0 to r1, in whatever colour the caller has set.
void strokeRadial (juce::Graphics& g, juce::Point<float> c, float degrees, float r0, float r1, float thickness)
{
    g.drawLine (juce::Line<float> (polar (c, r0, degrees), polar (c, r1, degrees)), thickness);
}

// The bounding square of a circle, as the ellipse calls expect.
juce::Rectangle<float> disc (juce::Point<float> c, float radius)
{
    return { c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius };
}

// "Plain" numbers are the framework's default double text: six significant digits, no trailing zeros.
juce::String plain (double v) { return juce::String (v); }

// Built from explicit UTF-8 bytes, so the text does not depend on how the source file is encoded.
const juce::String degreeSign (juce::CharPointer_UTF8 ("\xc2\xb0"));
}

//==============================================================================
HardwareKnob::RotarySlider::~RotarySlider() = default;

void HardwareKnob::RotarySlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        // Option-click resets and starts no drag: the rest of this press is ignored, so the
        // framework never drags from a stale starting point.
        ignoringPress = true;
        if (auto* knob = findParentComponentOfClass<HardwareKnob>())
            knob->applyResetValue();
        return;
    }
    ignoringPress = false;
    // The proportion at the moment of the press is the base that a wrap drag adds its travel to.
    dragStartProportion = valueToProportionOfLength (getValue());
    juce::Slider::mouseDown (e);
}

void HardwareKnob::RotarySlider::mouseDrag (const juce::MouseEvent& e)
{
    if (ignoringPress)
        return;
    if (wrapDrag)
    {
        // Upward movement is positive travel, and the sensitivity is at least 1, so the divisor is
        // never zero.
        const double travel = std::round (e.mouseDownPosition.y) - e.position.y;
        double q = dragStartProportion + travel / juce::jmax ((double) getMouseDragSensitivity(), 1.0);
        // Out of range values wrap instead of stopping: starting at 0.9, 50 px of travel with
        // sensitivity 250 gives 1.1 and becomes 0.1, and -0.2 becomes 0.8.
        if (q < 0.0 || q > 1.0)
            q -= std::floor (q);
        setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, q)), juce::sendNotificationSync);
        return;
    }
    // Ordinary drags reach the framework only while the slider is enabled.
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}


//==============================================================================
HardwareKnob::HardwareKnob (juce::String labelText, juce::String unitText, juce::Colour accent, int sizePixels)
    : label (std::move (labelText))
    , unit (std::move (unitText))
    , colour (accent)
    , size (sizePixels)
{
    // Runs after label, unit, colour and size are set, because configureSlider sizes the component
    // from size.
    configureSlider();
}

HardwareKnob::HardwareKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String labelText,
                            juce::String unitText, juce::Colour accent, int sizePixels)
    : HardwareKnob (std::move (labelText), std::move (unitText), accent, sizePixels)
{
    // A missing ID leaves the knob unattached rather than asserting inside the framework.
    if (auto* parameter = state.getParameter (parameterID))
    {
        // The attachment keeps the slider and the parameter in step in both directions; the guard
        // gets the same parameter so the destructor can close an open gesture.
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
        gestureGuard.bind (parameter);
    }
}

HardwareKnob::~HardwareKnob()
{
    stepLabels.clear();
    gestureGuard.release(); // a drag in progress ends its host gesture
    attachment.reset();     // the binding never outlives the slider
}

void HardwareKnob::configureSlider()
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // -135 to +135 degrees from 12 o'clock; the framework wants the angles as positive radians.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setOpaque (false);
    // Every framework colour is made transparent, so the only visible drawing is this component's
    // paint.
    for (auto id : { juce::Slider::backgroundColourId, juce::Slider::trackColourId, juce::Slider::thumbColourId,
                     juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId })
        slider.setColour (id, juce::Colours::transparentBlack);
    // Dragging a knob inside a viewport turns the knob and does not scroll the view.
    slider.setViewportIgnoreDragFlag (true);
    slider.setScrollWheelEnabled (false);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // The arc, pointer and value text all depend on the value, so any change repaints the whole
    // knob.
    slider.onValueChange = [this]
    { repaint(); };
    addAndMakeVisible (slider);
    setPaintingIsUnclipped (true);
    // Keeps the position and adds room around the dial and below it: size 60 gives 68 by 88.
    setBounds (getX(), getY(), size + 8, size + 28);
}

//==============================================================================
float HardwareKnob::ringRadius() const noexcept { return (float) size * 0.5f - (skirted ? 8.5f : 7.0f); }
// With size 60 the plain ring radius is 23 and the face 17.94; skirted it is 21.5 and 15.48.
float HardwareKnob::faceRadius() const noexcept { return ringRadius() * (skirted ? 0.72f : 0.78f); }

int HardwareKnob::labelBand() const noexcept
{
    // Zero without step labels; otherwise about 22% of size plus 4, but at least 18: size 60 gives
    // 18 and size 100 gives 26.
    return stepLabels.isEmpty() ? 0 : juce::jmax (nearest (0.22f * (float) size + 4.0f), 18);
}

int HardwareKnob::textTop() const noexcept
{
    // Size 100 with labels puts the texts at 100 + 26 + 2 = 128.
    return stepLabels.isEmpty() ? size : size + labelBand() + 2;
}

// Taken from the slider's bounds, so it follows wherever resized put the dial.
juce::Point<float> HardwareKnob::centre() const { return slider.getBounds().toFloat().getCentre(); }

double HardwareKnob::resetTarget() const
{
    const auto range = slider.getRange();
    const double s = range.getStart(), e = range.getEnd();
    // A non-finite reset value falls back to 0 when the range contains it, otherwise to the start:
    // 20..20000 resets to 20 and -24..24 to 0.
    double v = resetValue;
    if (! std::isfinite (v))
        v = (s <= 0.0 && 0.0 <= e) ? 0.0 : s;
    // The jmax keeps the limits ordered even for an inverted range; a reset value of 30 on 0..10
    // gives 10.
    return juce::jlimit (s, juce::jmax (s, e), v);
}

void HardwareKnob::applyResetValue()
{
    // The drag notification makes the write one complete change gesture for a bound parameter.
    const juce::Slider::ScopedDragNotification gesture (slider);
    // Written synchronously, so listeners and the bound parameter see the change inside the
    // gesture scope.
    slider.setValue (resetTarget(), juce::sendNotificationSync);
}

juce::String HardwareKnob::valueText() const
{
    const double v = slider.getValue();
    // Seconds switch to milliseconds unless showSeconds is set: 0.0052 s goes through fixed with
    // one place as 5.2 ms, while 0.25 s goes through plain as 250 ms.
    if (unit == "s")
    {
        if (showSeconds)
            return vyrText::fixed (v, v < 0.1 ? 3 : 2) + " s";
        const double ms = v * 1000.0;
        return (ms < 10.0 ? vyrText::fixed (ms, 1) : plain (ms)) + " ms";
    }
    if (unit == "dB")
        return (v > 0.0 ? "+" : "") + vyrText::fixed (v, 1) + " dB";
    if (unit == "%")
    {
        // A maximum of about 2 or less means the value is a fraction, so 0.5 is shown as 50 %;
        // larger ranges are shown as they stand.
        const double w = slider.getMaximum() <= 2.0001 ? v * 100.0 : v;
        return (w < 10.0 ? vyrText::fixed (w, 1) : plain (w)) + " %";
    }
    if (unit == "x")
        return vyrText::fixed (v, 2) + "x";
    if (unit == "Hz")
    {
        // 2500 goes to the kilohertz branch and 55 gets one decimal place, while 440 goes through
        // plain.
        if (v >= 1000.0)
            return vyrText::fixed (v / 1000.0, 1) + "k Hz";
        return (v < 100.0 ? vyrText::fixed (v, 1) : plain (v)) + " Hz";
    }
    if (unit == degreeSign || unit == "deg")
        return plain (v) + degreeSign;
    const auto text = const_cast<RotarySlider&> (slider).getTextFromValue (v); // not const in the framework
    // Any other unit takes the slider's own text and appends the unit after a space.
    return unit.isEmpty() ? text : text + " " + unit;
}

//==============================================================================
void HardwareKnob::mouseDown (const juce::MouseEvent& e)
{
    // Only clicks outside the dial arrive here (step-label ring, text strip).
    if (e.mods.isAltDown())
        applyResetValue();
}

// A double-click anywhere that reaches this component resets the knob.
void HardwareKnob::mouseDoubleClick (const juce::MouseEvent&) { applyResetValue(); }

bool HardwareKnob::hitTest (int x, int y)
{
    // Before layout gives the slider a real width, every point counts as inside.
    if (slider.getWidth() <= 1)
        return true;
    const auto c = centre();
    const int E = stepLabels.isEmpty() ? 0 : juce::jmax (labelBand() / 2, 12);
    // The dial circle grows by half the label band, but at least 12, when labels exist: size 100
    // with labels accepts a radius of 50 + 13 = 63.
    const float r = (float) juce::jmin (slider.getWidth(), slider.getHeight()) * 0.5f + (float) E;
    const float dx = (float) x - c.x, dy = (float) y - c.y;
    if (dx * dx + dy * dy <= r * r)
        return true;
    const int Y = textTop();
    // Below the dial only a 22 px strip across the full width starting at textTop accepts clicks.
    return x >= 0 && x < getWidth() && y >= Y && y < Y + 22;
}

void HardwareKnob::resized()
{
    // Centred horizontally and pushed down by topInset plus the label band, so the labels above
    // the dial have room.
    slider.setBounds ((getWidth() - size) / 2, topInset + labelBand(), size, size);
}

//==============================================================================
void HardwareKnob::paint (juce::Graphics& g)
{
    const auto c = centre();
    const float R = ringRadius(), F = faceRadius();
    const float p = (float) slider.valueToProportionOfLength (slider.getValue());
    // The value maps to -135..+135 degrees: p = 0.5 gives 0, straight up, and p = 1 gives 135.
    const float A = 270.0f * p - 135.0f;

    // A dial too small to have a ring draws only its texts. The dial is drawn only when the
    // repaint reaches it: its ring, the selector's collar, or the face's shadow (blurred by at most
    // max(0.58 F, 8) and offset by at most 0.32 F).
    const float dialReach = juce::jmax (R + 7.0f, 1.32f * F + juce::jmax (0.58f * F, 8.0f) + 2.0f);
    // With R 23 and F 17.94 the reach is max(30, 23.68 + 10.4 + 2), about 36.1.
    if (R > 0.0f && vyrClipReachesCircle (g, c.x, c.y, dialReach, 0.0f))
    {
        // Moving sparks and motes behind the dial leave a scattered clip over it.
        vyrPaintPerClipPiece (g, { c.x - dialReach, c.y - dialReach, 2.0f * dialReach, 2.0f * dialReach }, [&]
        {
            paintShadow (g, c, F);
            if (selector)
            {
                paintSelector (g, c, R, F, A);
            }
            else
            {
                paintRing (g, c, R, A, p);
                paintFace (g, c, R, F, A);
            }
        });
    }
    paintStepLabels (g, c, R);
    paintTexts (g);
}

void HardwareKnob::paintShadow (juce::Graphics& g, juce::Point<float> c, float F) const
{
    float K;
    // Shadow strength depends on the kind and size of knob; plain knobs under 40 px get none.
    if (selector)
        K = size >= 100 ? 0.58f : 0.22f;
    else if (skirted)
        K = 1.0f;
    else
        K = size >= 48 ? 0.42f : (size >= 40 ? 0.22f : 0.0f);
    if (F < 4.0f || K <= 0.02f)
        return;

    // The offset points 30 degrees from straight down: F 20 and K 0.42 give d 2.69, an offset of
    // (1, 2), alpha 32 and blur 12.
    const float d = 0.32f * F * K;
    juce::Path face;
    face.addEllipse (disc (c, F));
    shadow.drawForPath (g, face, juce::DropShadow (black (nearest (0.3f * K * 255.0f)), juce::jmax (nearest (0.58f * F), 8),
                                                   { nearest (0.5f * d), nearest (0.866025f * d) }));
}

void HardwareKnob::paintRing (juce::Graphics& g, juce::Point<float> c, float R, float A, float p) const
{
    // Thicker tracks for larger knobs: 3.5 from 62 px, 3 from 48 px, 2.5 below.
    const float T = size >= 62 ? 3.5f : (size >= 48 ? 3.0f : 2.5f);
    strokeArc (g, c, R, -135.0f, 135.0f, light ? Colour (0x2e2e2a27) : white (0x17), T);

    g.setColour (light ? Colour (0x802e2a27) : white (0x38));
    // Eleven ticks 27 degrees apart cover the 270 degree sweep, just outside the ring.
    for (int i = 0; i <= 10; ++i)
        strokeRadial (g, c, -135.0f + 27.0f * (float) i, R + 2.5f, R + 5.0f, 0.8f);

    // A bipolar arc starts at 12 o'clock and hides near the centre; a unipolar one starts at -135
    // and hides near zero.
    const bool showArc = bipolar ? std::abs (p - 0.5f) > 0.001f : p > 0.001f;
    if (showArc)
    {
        const float from = bipolar ? 0.0f : -135.0f;
        // A wide translucent stroke under the thinner one gives the value arc a halo.
        strokeArc (g, c, R, from, A, colour.withAlpha ((juce::uint8) 0x59), T + 3.5f);
        strokeArc (g, c, R, from, A, vyrLighten (colour, 1.0f / 1.18f), T);
    }
}

void HardwareKnob::paintFace (juce::Graphics& g, juce::Point<float> c, float R, float F, float A) const
{
    const float cx = c.x, cy = c.y;
    // Three face styles follow: skirted, dark and light.
    const auto face = disc (c, F);
    if (skirted)
    {
        const float S = juce::jmax (0.11f * F, 2.2f);
        g.setGradientFill (juce::ColourGradient (Colour (light ? 0xff9a9488 : 0xff32363e), cx - F, cy,
                                                 Colour (light ? 0xff5a5448 : 0xff16181c), cx + 0.4f * F, cy + F + S, true));
        // The skirt is lowered by 0.55 S and slightly wider than the face, so it shows as a rim
        // below it.
        g.fillEllipse (cx - F - 0.12f * S, cy - F + 0.55f * S, 2.0f * F + 0.24f * S, 2.0f * F + 0.55f * S);

        // Ribs turn at half the pointer's rate.
        g.setColour (black (0x33));
        const juce::Point<float> ribCentre (cx, cy + 0.4f * S);
        for (int k = 0; k < 26; ++k)
        {
            // Uses cos and sin from the +x axis, unlike polar; a pointer angle of 90 turns the 26
            // ribs, about 13.85 degrees apart, by 45 degrees.
            const float a = juce::degreesToRadians (A * 0.5f + 360.0f * (float) k / 26.0f);
            const juce::Point<float> dir (std::cos (a), std::sin (a));
            g.drawLine (juce::Line<float> (ribCentre + dir * (F + 0.1f * S), ribCentre + dir * (F + 0.78f * S)), 0.9f);
        }

        juce::ColourGradient grad (Colour (light ? 0xfff7f4ee : 0xff5c5e68), cx - 0.48f * F, cy - 0.58f * F,
                                   Colour (light ? 0xffb8b3a7 : 0xff1c1e24), cx + 0.38f * F, cy + 0.62f * F, true);
        grad.addColour (0.42, Colour (light ? 0xffe4dfd4 : 0xff363840));
        g.setGradientFill (grad);
        g.fillEllipse (face);
        g.setColour (white (light ? 0x80 : 0x33));
        g.drawEllipse (face.reduced (1.0f), 1.05f);
        g.setColour (black (light ? 0x59 : 0x80));
        g.drawEllipse (face, 1.0f);
        g.setColour (white (light ? 0x80 : 0x24));
        // A soft highlight across the upper part of the face.
        g.fillEllipse (cx - 0.58f * F, cy - 0.7f * F, 1.16f * F, 0.48f * F);
    }
    else if (! light)
    {
        juce::ColourGradient grad (Colour (0xff4a4a55), cx - 0.4f * F, cy - 0.5f * F, Colour (0xff1c1e24), cx, cy + F, true);
        grad.addColour (0.55, Colour (0xff2c2e36));
        g.setGradientFill (grad);
        g.fillEllipse (face);
        g.setColour (black (0x80));
        g.drawEllipse (face, 1.0f);
        g.setColour (white (0x1a));
        g.fillEllipse (cx - 0.62f * F, cy - 0.73f * F, 1.24f * F, 0.56f * F);
    }
    else
    {
        juce::ColourGradient grad (Colour (0xfff7f4ee), cx, cy - F, Colour (0xffb8b3a7), cx, cy + F, false);
        grad.addColour (0.45, Colour (0xffe4dfd4));
        g.setGradientFill (grad);
        g.fillEllipse (face);
        g.setColour (Colour (0x8c4e463a));
        g.drawEllipse (face, 1.2f);
        g.setColour (Colour (0x3378705e));
        g.drawEllipse (disc (c, 0.84f * F), 0.6f);
        g.drawEllipse (disc (c, 0.66f * F), 0.6f);
        g.setColour (white (0x80));
        g.fillEllipse (cx - 0.6f * F, cy - 0.68f * F, 1.2f * F, 0.52f * F);
    }

    // The main control of a unit stands out from its neighbours by a collar in the accent colour.
    if (primary)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0xcc));
        // The collar sits just outside the face, drawn before the pointer so the pointer stays on
        // top.
        g.drawEllipse (disc (c, F + 1.8f), 1.6f);
    }

    g.setColour (light ? Colour (darkInk) : vyrLighten (colour, 0.8f));
    // The pointer runs from 18% to 82% of the ring radius at angle A, 3 px thick from size 80.
    strokeRadial (g, c, A, 0.18f * R, 0.82f * R, size >= 80 ? 3.0f : 2.2f);
    g.setColour (light ? Colour (darkInk) : white (0xd9));
    g.fillEllipse (disc (c, 2.0f));
}

void HardwareKnob::paintSelector (juce::Graphics& g, juce::Point<float> c, float R, float F, float A)
{
    const bool big = size >= 100;
    // Only selectors of 100 px or more get the dark collar rings.
    if (big)
    {
        const float B = F + juce::jmax (0.1f * F, 4.5f);
        g.setColour (Colour (0xe01c1f24));
        g.drawEllipse (disc (c, B), juce::jmax (0.09f * F, 4.0f));
        g.setColour (Colour (0x8c6a7078));
        g.drawEllipse (disc (c, F + 1.2f), 1.05f);
        g.setColour (Colour (0xb207090c));
        g.drawEllipse (disc (c, B), 1.15f);
    }

    // At least two ticks keep the divisor m - 1 above zero; five labels give ticks every 67.5
    // degrees, with the end ticks brighter.
    const int m = juce::jmax (stepLabels.size(), 2);
    const float r0 = R - 6.0f + juce::jmax (0.04f * F, 1.5f), r1 = R - 6.0f + juce::jmax (0.14f * F, 5.0f);
    for (int i = 0; i < m; ++i)
    {
        g.setColour (white (i == 0 || i == m - 1 ? 0x6b : 0x52));
        strokeRadial (g, c, -135.0f + 270.0f * (float) i / (float) (m - 1), r0, r1, big ? 1.65f : 1.05f);
    }

    if (art == nullptr)
        art = std::make_unique<juce::SharedResourcePointer<HardwareArt>>();
    HardwareArt::paintSpunAluminum (g, c, F, A, big, &spunShadow);
}

void HardwareKnob::paintStepLabels (juce::Graphics& g, juce::Point<float> c, float R) const
{
    const int n = stepLabels.size();
    if (n == 0)
        return;
    const bool big = size >= 100;
    g.setFont (juce::Font (size >= 130 ? 12.5f : (big ? 11.0f : 8.5f), juce::Font::bold));
    // The value is read as a step index: truncated toward zero and limited to the labels.
    const int current = juce::jlimit (0, n - 1, (int) slider.getValue());
    const int bw = big ? 40 : 28, bh = big ? 16 : 14;
    for (int i = 0; i < n; ++i)
    {
        // Labels are spread evenly over 270 degrees outside the ring; with one label the divisor
        // is 1 and it sits at -135.
        const auto at = polar (c, R + (big ? 12.0f : 13.0f), -135.0f + 270.0f * (float) i / (float) juce::jmax (n - 1, 1));
        const juce::Rectangle<int> box ((int) at.x - bw / 2, (int) at.y - bh / 2, bw, bh);
        // Labels whose box, grown by 2 px, misses the clip are not drawn.
        if (! g.clipRegionIntersects (box.expanded (2)))
            continue;
        g.setColour (i == current ? vyrLighten (colour, 1.0f / 1.15f) : white (0x9e));
        g.drawText (stepLabels[i], box, juce::Justification::centred, false);
    }
}

void HardwareKnob::paintTexts (juce::Graphics& g) const
{
    const int Y = textTop();
    const int W = getWidth();
    int nameTop = Y;
    // The value line appears only without step labels, where the highlighted label already shows
    // the value.
    if (stepLabels.isEmpty())
    {
        const int h = size < 40 ? 12 : 14;
        if (g.clipRegionIntersects ({ 0, Y - 2, W, h + 4 }))
        {
            g.setFont (juce::Font (size < 40 ? 10.0f : 12.0f, juce::Font::bold));
            g.setColour (selector || light ? Colour (0xc72e2a27) : white (0xe0));
            g.drawText (valueText(), juce::Rectangle<int> (0, Y, W, h), juce::Justification::centred, false);
        }
        nameTop = Y + h;
    }

    const bool big = size >= 100;
    const int nameH = big ? 16 : 12;
    if (captionLimit < nameTop + nameH)
        nameTop = std::max (0, captionLimit - nameH);
    if (! g.clipRegionIntersects ({ 0, nameTop - 2, W, nameH + 4 }))
        return;
    juce::Font font (big ? 12.0f : (size >= 40 ? 10.0f : 9.0f), juce::Font::plain);
    if (big)
        font = font.withExtraKerningFactor (0.18f);
    g.setFont (font);
    if (selector)
        g.setColour (big ? white (0xc7) : Colour (0xb22e2a27));
    else if (primary)
        g.setColour (light ? colour.darker (0.35f) : vyrLighten (colour, 1.0f / 1.3f));
    else
        g.setColour (light ? Colour (0xb22e2a27) : Colour (0xffb4bcc6));
    // The caption is always drawn in capitals, whatever case the label was given in.
    g.drawText (label.toUpperCase(), juce::Rectangle<int> (0, nameTop, W, nameH), juce::Justification::centred, false);
}
