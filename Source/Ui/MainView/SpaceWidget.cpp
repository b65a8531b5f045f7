/*
 * Draws a round control whose inner disc sets a delay angle and amount and whose outer ring sets a
 * reverb angle and amount, all four held as parameters. A press picks a zone with zoneAt, then
 * writeGrab turns the pointer's polar position, measured against geometry(), into values, writes
 * them through params and calls vyrQuarn::apply and onChanged. beginSpaceGesture and
 * endSpaceGesture keep gestureOpen in step with params; the timer and the listener check it so
 * outside changes are not read back while the user is editing. A 41 ms timer ages and spawns
 * sparks, re-reads after a flagged change and asks for repaints. paint stacks cached layers, and
 * the bloom and face layers are redrawn only when one of the four values changes.
 */
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/MainView/SpaceWidget.h"

#include "Core/PluginProcessor.h"
#include "Model/QuarnPresets.h"
#include "Ui/Foundation/VyrPainting.h"

#include <cmath>

using vyrPolar::frac;

namespace
{
// The order of these IDs in the ParamSet constructor must match the Param indices below.
constexpr const char* kSpaceAng = "quarn_spaceAng";
constexpr const char* kSpaceRad = "quarn_spaceRad";
constexpr const char* kReverbAng = "quarn_reverbAng";
constexpr const char* kReverbRad = "quarn_reverbRad";

// Positions in the widget's parameter set (the gesture order).
enum Param : int
{
    pSpaceAng = 0,
    pSpaceRad,
    pReverbAng,
    pReverbRad
};

// Each tick advances sparks by 1/24 s. The 41 ms timer fires about 1000/41 ≈ 24.4 times a second,
// so this step roughly matches real time.
constexpr float kTicksPerSecond = 24.0f;

// One colour per reverb sector in paintLabels, indexed by sector 0..6; sector 3 is stroked
// stronger.
constexpr juce::uint32 kSectorColours[7] = { 0xffd4d8de, 0xff94a3b8, 0xffc4b5fd, 0xfff472b6, 0xfff0abfc, 0xff67e8f9, 0xff818cf8 };

juce::Colour white8 (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
}

SpaceWidget::SpaceWidget (VyrAudioProcessor& p)
    : processor (p)
    , params (p.apvts, { kSpaceAng, kSpaceRad, kReverbAng, kReverbRad })
{
    vyrPolar::setUpControl (*this);
    setPaintingIsUnclipped (true); // the ring labels may reach a few pixels past the bounds
    params.listen (this);
    readParams();
    // A 41 ms period gives about 24 ticks per second, in step with kTicksPerSecond.
    startTimer (41);
}

// The timer is stopped and the listener removed before anything else goes. endSpaceGesture runs
// unconditionally, so a gesture left open by a drag is closed.
SpaceWidget::~SpaceWidget()
{
    stopTimer();
    params.unlisten (this);
    endSpaceGesture();
    onChanged = nullptr;
}

// Amounts are clamped, so a stored 1.3 reads as 1. Both the drag and the reset paths depend on
// these members matching the tree after a re-read.
void SpaceWidget::readParams()
{
    spaceAng = frac (params.read (pSpaceAng, 0.0f));
    spaceRad = juce::jlimit (0.0f, 1.0f, params.read (pSpaceRad, 0.0f));
    reverbAng = frac (params.read (pReverbAng, 0.0f));
    reverbRad = juce::jlimit (0.0f, 1.0f, params.read (pReverbRad, 0.0f));
}

// Every radius comes from base. For a 300×200 component: base = 100 − 10 = 90, disc 45, ringInner
// 53, ring 86.4, and with reverbRad 0.5, reverb = 53 + 33.4 × 0.5 = 69.7.
SpaceWidget::Geometry SpaceWidget::geometry() const
{
    Geometry g {};
    const float w = (float) getWidth(), h = (float) getHeight();
    g.cx = w / 2.0f;
    g.cy = h / 2.0f;
    // The floor of 8 keeps every radius positive on tiny components.
    g.base = juce::jmax (juce::jmin (w, h) / 2.0f - 10.0f, 8.0f);
    g.disc = 0.5f * g.base;
    g.ringInner = 0.5f * g.base + 8.0f;
    g.ring = 0.96f * g.base;
    g.reverb = g.ringInner + (g.ring - g.ringInner) * reverbRad;
    return g;
}

juce::Rectangle<float> SpaceWidget::opaqueDisc() const
{
    // The well is filled with opaque colours out to the ring's inner edge + 5; its last pixel is
    // antialiased.
    const auto g = geometry();
    // r = ringInner + 3.5, which stops 1.5 px short of the well's filled edge so the antialiased
    // pixel is left out. timerCallback passes this box to sparkRepaints.
    const float r = g.ringInner + 5.0f - 1.5f;
    return { g.cx - r, g.cy - r, 2.0f * r, 2.0f * r };
}

bool SpaceWidget::hitTest (int x, int y)
{
    const auto g = geometry();
    // Clicks count out to 6 px past base, so the hit area is a circle rather than the whole
    // rectangle.
    return vyrPolar::pointerFrom ({ (float) x, (float) y }, g.cx, g.cy).distance <= g.base + 6.0f;
}

int SpaceWidget::zoneAt (juce::Point<float> p) const
{
    const auto g = geometry();
    // With base 90 the ring zone ends at max(94.4, 94) = 94.4. hitTest accepts out to 96, so a
    // press between the two is taken but grabs nothing.
    const float d = vyrPolar::pointerFrom (p, g.cx, g.cy).distance;
    if (d <= g.disc + 6.0f)
        return 1;
    if (d <= juce::jmax (g.ring + 8.0f, g.base + 4.0f))
        return 2;
    return 0;
}

void SpaceWidget::writeGrab (juce::Point<float> p)
{
    const auto g = geometry();
    const auto ptr = vyrPolar::pointerFrom (p, g.cx, g.cy);
    auto& t = processor.apvts;
    if (grabbed == 1)
    {
        spaceAng = ptr.angle;
        // With disc 45, a pointer 30 px from the centre gives 0.667; anything past the rim clamps
        // to 1.
        spaceRad = juce::jlimit (0.0f, 1.0f, ptr.distance / juce::jmax (g.disc, 8.0f));
        params.write (pSpaceAng, spaceAng, false);
        params.write (pSpaceRad, spaceRad, false);
    }
    else if (grabbed == 2)
    {
        reverbAng = ptr.angle;
        // With base 90, a pointer at distance 70 gives (70 − 53) / 33.4 ≈ 0.51. On tiny sizes ring
        // − ringInner can go negative (base 8: 7.68 − 12), so the divisor is floored at 8.
        reverbRad = juce::jlimit (0.0f, 1.0f, (ptr.distance - g.ringInner) / juce::jmax (g.ring - g.ringInner, 8.0f));
        params.write (pReverbAng, reverbAng, false);
        params.write (pReverbRad, reverbRad, false);
    }
    else
        return;
    // This runs once, after both values of the pair are written; with grabbed 0 the early return
    // skips it and onChanged.
    vyrQuarn::apply (t, true);
    if (onChanged)
        onChanged();
    repaint();
}

void SpaceWidget::beginSpaceGesture()
{
    params.begin();
    // gestureOpen is what timerCallback, parameterChanged and mouseWheelMove check to tell whether
    // an edit is in progress.
    gestureOpen = true;
}

void SpaceWidget::endSpaceGesture()
{
    params.end();
    gestureOpen = false;
}

// This opens and closes its own gesture. It uses the same disc + 6 threshold as zone 1, so any
// point outside it, even beyond the ring, resets the reverb amount.
void SpaceWidget::resetAt (juce::Point<float> p)
{
    // Inside the disc both delay values go to 0; elsewhere only the reverb amount (its character stays).
    beginSpaceGesture();
    const auto g = geometry();
    auto& t = processor.apvts;
    if (vyrPolar::pointerFrom (p, g.cx, g.cy).distance <= g.disc + 6.0f)
    {
        params.write (pSpaceAng, 0.0f, true);
        params.write (pSpaceRad, 0.0f, true);
    }
    else
        params.write (pReverbRad, 0.0f, true);
    // The writes above do not touch the members, so they are reloaded from the tree before apply.
    readParams();
    vyrQuarn::apply (t, false);
    if (onChanged)
        onChanged();
    endSpaceGesture();
}

void SpaceWidget::mouseDown (const juce::MouseEvent& e)
{
    // Alt-click resets instead of grabbing. grabbed is cleared so the drag that follows writes
    // nothing.
    if (e.mods.isAltDown())
    {
        resetAt (e.position);
        grabbed = 0;
        repaint();
        return;
    }
    grabbed = zoneAt (e.position);
    if (grabbed == 0)
        return;
    beginSpaceGesture();
    // Writing on the press makes a click without movement jump the handle to the pointer.
    writeGrab (e.position);
}

void SpaceWidget::mouseDrag (const juce::MouseEvent& e)
{
    if (grabbed == 0)
        return;
    writeGrab (e.position);
    if (sparks.dragSpawns (random))
        spawnSparks (1);
}

void SpaceWidget::mouseUp (const juce::MouseEvent&)
{
    grabbed = 0;
    // This runs even when nothing was grabbed, for example after an Alt-click or a miss.
    endSpaceGesture();
}

void SpaceWidget::mouseDoubleClick (const juce::MouseEvent& e)
{
    resetAt (e.position);
    repaint();
}

void SpaceWidget::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
        return;
    // A wheel step inside a drag writes within the drag's gesture and leaves it open for the drag.
    const bool ownGesture = ! gestureOpen;
    beginSpaceGesture();
    // Only amounts move, never angles. A deltaY of 0.1 changes the amount by 0.055, and the sign
    // is flipped for reversed wheels.
    const float step = 0.55f * (w.isReversed ? -w.deltaY : w.deltaY);
    const auto g = geometry();
    auto& t = processor.apvts;
    // The disc + 6 threshold matches zoneAt; any other point, even outside the ring, steps the
    // reverb amount.
    if (vyrPolar::pointerFrom (e.position, g.cx, g.cy).distance <= g.disc + 6.0f)
    {
        spaceRad = juce::jlimit (0.0f, 1.0f, spaceRad + step);
        params.write (pSpaceRad, spaceRad, true);
    }
    else
    {
        reverbRad = juce::jlimit (0.0f, 1.0f, reverbRad + step);
        params.write (pReverbRad, reverbRad, true);
    }
    vyrQuarn::apply (t, true);
    if (onChanged)
        onChanged();
    if (ownGesture)
        endSpaceGesture();
    repaint();
}

//==============================================================================
void SpaceWidget::spawnSparks (int n)
{
    const auto g = geometry();
    sparks.spawn (n, random,
                  [&g] (vyrPolar::Spark& s, const float* u)
                  {
                      // The radius lies between disc and max(ring, disc + 6). ring − disc is 0.46
                      // × base, which falls below 6 when base is under 13 (base 8: ring 7.68
                      // against 10), so the band stays at least 6 px wide.
                      s.radius = g.disc + u[1] * (juce::jmax (g.ring, g.disc + 6.0f) - g.disc);
                      s.angleVel = (0.5f - u[2]) * 0.0044f;
                      s.radiusVel = (0.42f - u[3]) * 0.18f;
                  });
}

void SpaceWidget::tickSparks()
{
    sparks.age (1.0f / kTicksPerSecond, -0.0014f, geometry().ring + 10.0f);
    // The spawn count is driven by the larger of the two amounts.
    if (const int n = sparks.timerSpawnCount (juce::jmax (spaceRad, reverbRad), kTicksPerSecond, random); n > 0)
        spawnSparks (n);
}

void SpaceWidget::timerCallback()
{
    // relay.take() is evaluated on every tick, before the gesture check, so a change flagged
    // during a gesture is not re-read later by this path.
    const bool changed = relay.take() && ! gestureOpen;
    if (changed)
        readParams();
    tickSparks();

    // Nothing here moves but the sparks: an idle control with small amounts costs no repaint, and
    // flying sparks only their own boxes.
    if (! vyrVisibleInScroll (*this))
        return;
    if (changed)
        repaint();
    const auto g = geometry();
    sparkRepaints.request (*this, sparks, g.cx, g.cy, opaqueDisc());
}

void SpaceWidget::parameterChanged (const juce::String&, float)
{
    // readNow decides from gestureOpen whether to read here; otherwise the timer's relay.take
    // picks up the change.
    if (! relay.readNow (gestureOpen))
        return;
    readParams();
    repaint();
}

//==============================================================================
void SpaceWidget::paint (juce::Graphics& gr)
{
    // Re-reading on each paint keeps the drawing in step with the tree between timer ticks.
    readParams();
    const auto g = geometry();
    // The colour follows the amount, from 0xff7dd3fc at 0 to 0xff38bdf8 at 1.
    const auto delayColour = juce::Colour (0xff7dd3fc).interpolatedWith (juce::Colour (0xff38bdf8), spaceRad);
    const auto reverbColour = juce::Colour (0xffa78bfa).interpolatedWith (juce::Colour (0xffc4b5fd), reverbRad);
    const int identity = processor.themeIndex.load (std::memory_order_acquire);
    const auto accent = vyrPolar::accentFor (identity);

    // The bloom under the sparks and the face over them move only with the values (and the size,
    // identity and pixel scale the layers watch themselves): both are kept as images, so a frame
    // of moving sparks copies them around each spark instead of painting the control again.
    const std::array<float, 4> values { spaceAng, spaceRad, reverbAng, reverbRad };
    // An exact compare of all four values; any difference redraws both layers, while the tick and
    // label layers stay as they are.
    if (values != layerValues)
    {
        layerValues = values;
        bloomLayer.refresh();
        faceLayer.refresh();
    }

    // 1. Reverb bloom.
    if (reverbRad > 0.01f)
        bloomLayer.draw (gr, getLocalBounds(), identity, [&] (juce::Graphics& lg)
                         {
                             vyrPolar::paintBloom (lg, g.cx, g.cy, g.reverb,
                                                   { { 0.0, reverbColour.withAlpha (0.08f + 0.18f * reverbRad) },
                                                     { 0.42, reverbColour.withAlpha (0.03f + 0.06f * reverbRad) },
                                                     { 0.78, accent.withAlpha (0.02f * reverbRad) } });
                         });

    // 2. Sparks.
    vyrPolar::paintSparks (gr, sparks, g.cx, g.cy, delayColour, reverbColour, 0.45f, juce::jmax (spaceRad, reverbRad));

    // 3.-10. The face over them. The ring labels sit just outside the ring and may reach past the
    // widget's edge: the layer has room for their whole boxes, so none is cut off.
    faceLayer.draw (gr, getLocalBounds().expanded (28, 16), identity,
                    [&] (juce::Graphics& lg) { paintFace (lg, g, delayColour, reverbColour, accent, identity); });
}

// Later steps paint over earlier ones, so this order sets what covers what.
void SpaceWidget::paintFace (juce::Graphics& gr, const Geometry& g, juce::Colour delayColour, juce::Colour reverbColour,
                             juce::Colour accent, int identity)
{
    // 3. The well.
    vyrPolar::paintWell (gr, g.cx, g.cy, g.ringInner + 5.0f, g.ringInner);

    // 4. Delay disc with its four glows.
    vyrPolar::fillInnerDisc (gr, g.cx, g.cy, g.disc);
    // Glow work is skipped when the current clip does not reach the disc.
    if (vyrClipReachesCircle (gr, g.cx, g.cy, g.disc, 0.0f))
    {
        juce::Graphics::ScopedSaveState save (gr);
        vyrPolar::clipToDisc (gr, g.cx, g.cy, g.disc);
        // As spaceRad goes from 0 to 1, the glow radius grows from 0.5 to 0.86 of the disc and the
        // offset from 0 to 0.32 of it; at 0 all four glows sit on the centre.
        const float glowR = g.disc * (0.5f + 0.36f * spaceRad), off = 0.32f * g.disc * spaceRad;
        struct Glow
        {
            juce::uint32 colour;
            float angle, alpha, alphaPerAmount;
        };
        // The four glows use the same angles and colours as the quadrant labels in paintLabels.
        for (const auto& gl : { Glow { 0xff67e8f9, 0.0f, 0.14f, 0.22f }, Glow { 0xff38bdf8, 0.25f, 0.10f, 0.18f },
                                Glow { 0xfffb923c, 0.5f, 0.12f, 0.2f }, Glow { 0xff2dd4bf, 0.75f, 0.12f, 0.2f } })
            vyrPolar::paintGlow (gr, vyrPolar::pointAt (g.cx, g.cy, off, gl.angle), glowR, juce::Colour (gl.colour),
                                 gl.alpha + gl.alphaPerAmount * spaceRad);
    }

    // 5. Disc rim and ticks (they never move: kept as an image); 6. reverb amount ring and outer ring.
    tickLayer.draw (gr, getLocalBounds(), identity, [this, &g] (juce::Graphics& lg) { paintTicks (lg, g); });
    paintRings (gr, g, reverbColour, accent);

    // 7. Quadrant labels of the disc; 8. reverb sectors (both fixed: kept as an image).
    labelLayer.draw (gr, getLocalBounds().expanded (28, 16), identity, [this, &g] (juce::Graphics& lg) { paintLabels (lg, g); });

    // 9. Handles; 10. title and caption.
    vyrPolar::paintHandle (gr, vyrPolar::pointAt (g.cx, g.cy, g.disc * spaceRad, spaceAng), delayColour, 22.08f, 9.6f);
    // The delay handle sits at disc × spaceRad along spaceAng; the reverb handle sits on the
    // reverb amount circle.
    vyrPolar::paintHandle (gr, vyrPolar::pointAt (g.cx, g.cy, g.reverb, reverbAng), vyrLighten (reverbColour, 0.9090909f),
                           19.32f, 8.4f);
    paintTitle (gr, g);
}

void SpaceWidget::paintTicks (juce::Graphics& gr, const Geometry& g)
{
    vyrPolar::paintDiscRim (gr, g.cx, g.cy, g.disc);
    // Every fourth tick is major, at k = 4i, which is angle i/7, so the seven major ticks line up
    // with the centres of the seven reverb sectors.
    for (int k = 0; k < 28; ++k)
    {
        const bool major = k % 4 == 0;
        vyrPolar::paintTick (gr, g.cx, g.cy, (float) k / 28.0f, g.ringInner + 2.0f, g.ring - (major ? 1.0f : 2.0f),
                             white8 (major ? 0x47 : 0x12), major ? 1.05f : 0.8f);
    }
}

void SpaceWidget::paintRings (juce::Graphics& gr, const Geometry& g, juce::Colour reverbColour, juce::Colour accent)
{
    vyrPolar::strokeCircle (gr, g.cx, g.cy, g.reverb, reverbColour.withAlpha (0.5f + 0.4f * reverbRad), 1.55f);
    vyrPolar::strokeCircle (gr, g.cx, g.cy, g.ring, accent.interpolatedWith (reverbColour, 0.4f).withAlpha ((juce::uint8) 0x59), 0.9f);
}

void SpaceWidget::paintLabels (juce::Graphics& gr, const Geometry& g)
{
    struct Label
    {
        const char* text;
        juce::uint32 colour;
        float angle;
    };
    for (const auto& l : { Label { "SLAP", 0xff67e8f9, 0.0f }, Label { "ECHO", 0xff38bdf8, 0.25f }, Label { "TAPE", 0xfffb923c, 0.5f },
                           Label { "DUB", 0xff2dd4bf, 0.75f } })
        vyrPolar::paintLabel (gr, l.text, vyrPolar::pointAt (g.cx, g.cy, 0.62f * g.disc, l.angle),
                              juce::Colour (l.colour).withAlpha ((juce::uint8) 0xc7), 7.5f, 0.12f, 52.0f, 14.0f);

    for (int i = 0; i < 7; ++i)
    {
        juce::Path arc;
        for (int m = 0; m <= 10; ++m)
        {
            // Sector i runs from (i − 0.42)/7 to (i + 0.42)/7 in 11 points, which leaves a gap of
            // 0.16/7 between neighbours; sector 0 starts at a negative angle.
            const float a = ((float) i - 0.42f + 0.84f * (float) m / 10.0f) / 7.0f;
            const auto pt = vyrPolar::pointAt (g.cx, g.cy, g.ring - 1.6f, a);
            if (m == 0)
                arc.startNewSubPath (pt);
            else
                arc.lineTo (pt);
        }
        const bool extreme = i == 3; // the extreme character is always marked
        const juce::Colour colour (kSectorColours[i]);
        gr.setColour (colour.withAlpha (extreme ? 0.62f : 0.3f));
        gr.strokePath (arc, juce::PathStrokeType (extreme ? 2.35f : 1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // Each sector's name sits 11 px outside the ring at the sector's centre angle i/7.
        vyrPolar::paintLabel (gr, vyrQuarn::reverbRingLabel (i), vyrPolar::pointAt (g.cx, g.cy, g.ring + 11.0f, (float) i / 7.0f),
                              colour.withAlpha ((juce::uint8) 0xc7), 7.5f, 0.12f, 52.0f, 14.0f);
    }
}

void SpaceWidget::paintTitle (juce::Graphics& gr, const Geometry& g)
{
    const int cx = (int) g.cx, cy = (int) g.cy;
    // The caption joins the names of the current delay angle and reverb angle.
    const auto caption = juce::String (vyrQuarn::delayName (spaceAng)) + vyrPolar::separator() + vyrQuarn::reverbName (reverbAng);
    vyrPolar::paintTitle (gr, "SPACE", 10.0f, { cx - 44, cy - 14, 88, 14 }, caption, 7.5f, { cx - 70, cy + 2, 140, 12 });
}
