/*
 * Turns the six QUARN parameters into a round control. readParams copies them into member fields,
 * geometry derives every radius from the component size, and hit maps a pointer to one of four
 * zones whose edits writeGrab writes back. Presses, Alt-clicks and double-clicks open a gesture
 * that mouseUp or finishReset closes; while it is open the timer does not re-read the parameters,
 * so the fields being dragged stay in charge. The 33 ms timer ages sparks, moves the motes and
 * repaints only what moved. paint draws a cached bloom layer, then the motes and sparks, then a
 * cached face layer that is refreshed only when the six values change.
 */
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/MainView/QuarnWidget.h"

#include "Core/PluginProcessor.h"
#include "Model/QuarnPresets.h"
#include "Ui/Foundation/VyrPainting.h"

#include <cmath>

using vyrPolar::frac;

namespace
{
// Parameter IDs handed to the ParamSet in this order, which must match the Param enum below.
constexpr const char* kToneAng = "quarn_toneAng";
constexpr const char* kToneRad = "quarn_toneRad";
constexpr const char* kEnergy = "quarn_energy";
constexpr const char* kBoost = "quarn_boost";
constexpr const char* kPresence = "quarn_presence";
constexpr const char* kEqAng = "quarn_eqAng";

// Positions in the widget's parameter set (the gesture order).
enum Param : int
{
    // Indexes into the ID list given in the constructor; reordering either one breaks every
    // params.read and params.write.
    pToneAng = 0,
    pToneRad,
    pEnergy,
    pBoost,
    pPresence,
    pEqAng
};

// Matches the 33 ms timer period (about 30 ticks per second) and sets the time step that sparks
// age by.
constexpr float kTicksPerSecond = 30.0f;

// Weights of three anchors (LOW/PUNCH at 7/12, BODY/GLUE at 1/4, AIR/DENSITY at 11/12) for an
// angle, normalised to sum 1 when they sum to more than 1e-6.
struct Weights
{
    // Each weight is the clipped cosine of the angle's distance, in turns, to one anchor.
    float a7 = 0.0f, a3 = 0.0f, a11 = 0.0f;
};

Weights anchorWeights (float angle)
{
    // The cosine spans a full turn and is clipped at zero, so an anchor counts only within a
    // quarter turn of the angle. Example: angle 0.25 gives 1 for the 1/4 anchor and cos(±2π/3) =
    // -0.5 → 0 for both others.
    auto w = [angle] (float anchor)
    { return juce::jmax (0.0f, std::cos (juce::MathConstants<float>::twoPi * (angle - anchor))); };
    Weights r { w (7.0f / 12.0f), w (0.25f), w (11.0f / 12.0f) };
    const float sum = r.a7 + r.a3 + r.a11;
    // Example: angle 5/12 lies 1/6 turn from both 7/12 and 1/4, giving 0.5 and 0.5; their sum of 1
    // leaves them unchanged. The guard only avoids dividing by a near-zero sum.
    if (sum > 1.0e-6f)
        r.a7 /= sum, r.a3 /= sum, r.a11 /= sum;
    return r;
}

// Bell over a sector position p (0..1): 0 at the edges, 1 in the middle.
float sectorBell (float p)
{
    // 2.7777777 equals 0.5 / 0.18, the z of either edge, so positions outside 0..1 score exactly
    // like an edge.
    const float z = (p < 0.0f || p > 1.0f) ? 2.7777777f : (p - 0.5f) / 0.18f;
    // exp(-0.5 · 2.7777²) ≈ 0.02111 is the raw edge value. Subtracting it makes the edges 0, and
    // dividing by 1 - 0.02111 makes p = 0.5 give exactly 1.
    return juce::jmax ((std::exp (-0.5f * z * z) - 0.021109663f) / 0.97889036f, 0.0f);
}

// The alpha is clamped to 0..1, so the ring and handle formulas may overshoot without effect.
juce::Colour white (float alpha) { return juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }
juce::Colour white8 (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
}

QuarnWidget::QuarnWidget (VyrAudioProcessor& p)
    : processor (p)
    , params (p.apvts, { kToneAng, kToneRad, kEnergy, kBoost, kPresence, kEqAng })
{
    vyrPolar::setUpControl (*this);
    params.listen (this);
    // The fields are read before the first paint and before any timer tick.
    readParams();
    // 33 ms is the period kTicksPerSecond assumes.
    startTimer (33);
}

QuarnWidget::~QuarnWidget()
{
    stopTimer();
    params.unlisten (this);
    // Ends any gesture still open, such as a drag cut short by destruction.
    endQuarnGesture();
    onChanged = nullptr;
}

void QuarnWidget::readParams()
{
    // Angles wrap into one turn with frac and amounts clamp to 0..1. Each fallback is the same
    // value resetZone writes for that parameter.
    toneAng = frac (params.read (pToneAng, 0.25f));
    toneRad = juce::jlimit (0.0f, 1.0f, params.read (pToneRad, 0.0f));
    energy = frac (params.read (pEnergy, 0.25f));
    boost = juce::jlimit (0.0f, 1.0f, params.read (pBoost, 0.0f));
    presence = frac (params.read (pPresence, 0.25f));
    eqAng = frac (params.read (pEqAng, 0.0f));
}

QuarnWidget::Geometry QuarnWidget::geometry() const
{
    Geometry g {};
    const float w = (float) getWidth(), h = (float) getHeight();
    g.cx = w / 2.0f;
    g.cy = h / 2.0f;
    // Example for 300×200: base = 100 - 14 = 86, tone 39.56, energy 58.48, lane 49.02, outer
    // 92.84. With boost 0.5 the boost ring is 75.66, so the handle ring is max(75.66, 76.48) =
    // 76.48.
    g.base = juce::jmax (juce::jmin (w, h) / 2.0f - 14.0f, 8.0f);
    g.tone = 0.46f * g.base;
    g.energy = 0.68f * g.base;
    g.lane = 0.5f * (g.tone + g.energy);
    g.outer = 0.94f * g.base + 12.0f;
    g.boost = g.energy + (g.outer - g.energy) * boost;
    // Keeps the presence handle at least 18 px outside the energy ring, so at boost 0 it does not
    // sit on the ring.
    g.handle = juce::jmax (g.boost, g.energy + 18.0f);
    return g;
}

juce::Rectangle<float> QuarnWidget::opaqueDisc() const
{
    // The well is filled with opaque colours out to energy + 7; its last pixel is antialiased.
    const auto g = geometry();
    const float r = g.energy + 7.0f - 1.5f;
    return { g.cx - r, g.cy - r, 2.0f * r, 2.0f * r };
}

bool QuarnWidget::hitTest (int x, int y)
{
    const auto g = geometry();
    const auto ptr = vyrPolar::pointerFrom ({ (float) x, (float) y }, g.cx, g.cy);
    // Accepts points up to 6 px past the largest radius, so clicks in the corners fall through to
    // whatever lies beneath.
    return ptr.distance <= juce::jmax (g.base, g.outer, g.handle) + 6.0f;
}

int QuarnWidget::hit (juce::Point<float> p) const
{
    const auto g = geometry();
    const float d = vyrPolar::pointerFrom (p, g.cx, g.cy).distance;
    // u is the distance to the presence handle, which may sit anywhere round the ring.
    const float u = p.getDistanceFrom (vyrPolar::pointAt (g.cx, g.cy, g.handle, presence));
    // The order of the tests settles overlaps: the tone disc first, then a handle well clear of
    // the ring, then the ring, then the handle or outer band.
    if (d <= g.tone + 8.0f)
        return 1;
    // Once boost has moved the handle more than 8 px past the ring, the handle wins over the ring
    // zone. At smaller boost, the ring test below takes points near both.
    if (u <= 16.0f && g.boost > g.energy + 8.0f)
        return 3;
    if (std::abs (d - g.energy) <= 14.0f)
        return 2;
    // Anything else near the handle, or in the band from energy + 14 out to the outer edge plus 6,
    // edits boost and presence.
    if (u <= 16.0f || (d >= g.energy + 14.0f && d <= juce::jmax (g.base, g.outer) + 6.0f))
        return 3;
    if (d > g.tone && d < g.energy)
        return 4;
    return 0;
}

void QuarnWidget::writeGrab (juce::Point<float> p)
{
    const auto g = geometry();
    const auto ptr = vyrPolar::pointerFrom (p, g.cx, g.cy);
    auto& t = processor.apvts;
    // grabbed was set by hit in mouseDown and stays fixed for the whole drag.
    switch (grabbed)
    {
        case 1:
            toneAng = ptr.angle;
            // The pointer's distance over the disc radius (at least 8 px), clamped, so any pointer
            // at or past the rim gives 1.
            toneRad = juce::jlimit (0.0f, 1.0f, ptr.distance / juce::jmax (g.tone, 8.0f));
            params.write (pToneAng, toneAng, false);
            params.write (pToneRad, toneRad, false);
            break;
        case 2:
            energy = ptr.angle;
            params.write (pEnergy, energy, false);
            break;
        case 3:
            // A 22-pixel dead zone past the ring keeps the boost at zero; beyond it the value jumps
            // straight to the pointer's distance.
            boost = ptr.distance <= g.energy + 22.0f
                        ? 0.0f
                        : juce::jlimit (0.0f, 1.0f, (ptr.distance - g.energy) / juce::jmax (g.outer - g.energy, 8.0f));
            // Presence follows the pointer's angle even inside the dead zone.
            presence = ptr.angle;
            params.write (pBoost, boost, false);
            params.write (pPresence, presence, false);
            break;
        case 4:
            // Inverts the lane handle's angle frac(0.25 - eqAng) in paintHandles, since frac(0.25
            // - frac(0.25 - a)) = a. The handle therefore lands under the pointer.
            eqAng = frac (0.25f - ptr.angle);
            params.write (pEqAng, eqAng, false);
            break;
        default:
            return;
    }
    // Lane-EQ edits skip vyrQuarn::apply; the other three zones spread their values over the
    // module parameters.
    if (grabbed != 4)
        vyrQuarn::apply (t, true);
    if (onChanged)
        onChanged();
    repaint();
}

void QuarnWidget::beginQuarnGesture()
{
    params.begin();
    // While set, timerCallback does not re-read parameters; endQuarnGesture clears it.
    gestureOpen = true;
}

void QuarnWidget::endQuarnGesture()
{
    params.end();
    gestureOpen = false;
}

void QuarnWidget::resetZone (int zone)
{
    switch (zone)
    {
        case 1:
            params.write (pToneAng, 0.25f, true);
            params.write (pToneRad, 0.0f, true);
            break;
        case 2:
            params.write (pEnergy, 0.25f, true);
            break;
        case 4:
            params.write (pEqAng, 0.0f, true);
            break;
        // Zone 3 and zone 0 both land here, so an Alt-click away from every zone resets boost and
        // presence.
        default:
            params.write (pBoost, 0.0f, true);
            params.write (pPresence, 0.25f, true);
            break;
    }
}

void QuarnWidget::finishReset()
{
    // resetZone writes only the parameters. readParams brings the defaults back into the fields
    // before apply spreads them and the gesture closes.
    readParams();
    vyrQuarn::apply (processor.apvts, false);
    if (onChanged)
        onChanged();
    endQuarnGesture();
}

void QuarnWidget::mouseDown (const juce::MouseEvent& e)
{
    // An Alt-click resets the zone under the pointer inside its own gesture and leaves nothing
    // grabbed, so a following drag does nothing.
    if (e.mods.isAltDown())
    {
        beginQuarnGesture();
        grabbed = hit (e.position);
        resetZone (grabbed);
        finishReset();
        grabbed = 0;
        repaint();
        return;
    }
    grabbed = hit (e.position);
    // With nothing hit, no gesture opens and mouseDrag returns early.
    if (grabbed == 0)
        return;
    beginQuarnGesture();
    // The press itself sets the value, so a click without a drag jumps the grabbed value to the
    // pointer.
    writeGrab (e.position);
}

void QuarnWidget::mouseDrag (const juce::MouseEvent& e)
{
    if (grabbed == 0)
        return;
    writeGrab (e.position);
    // sparks.dragSpawns decides whether this drag step adds one spark.
    if (sparks.dragSpawns (random))
        spawnSparks (1);
}

void QuarnWidget::mouseUp (const juce::MouseEvent&)
{
    grabbed = 0;
    endQuarnGesture();
}

void QuarnWidget::mouseDoubleClick (const juce::MouseEvent& e)
{
    beginQuarnGesture();
    const auto g = geometry();
    const int zone = hit (e.position);
    const float d = vyrPolar::pointerFrom (e.position, g.cx, g.cy).distance;
    // Inside the tone disc, by zone or by distance, resets the tone point. Ring and lane keep
    // their own zone, and everything else, zone 0 included, resets boost and presence.
    resetZone (zone == 1 || d <= g.tone ? 1 : (zone == 4 || zone == 2 ? zone : 3));
    finishReset();
    repaint();
}

void QuarnWidget::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    juce::Component::mouseWheelMove (e, w); // the page scrolls; the control takes no wheel
}

//==============================================================================
void QuarnWidget::spawnSparks (int n)
{
    const auto g = geometry();
    sparks.spawn (n, random,
                  [&g] (vyrPolar::Spark& s, const float* u)
                  {
                      // Sparks start between the energy ring and the boost ring, spread over at
                      // least 6 px when boost is zero.
                      s.radius = g.energy + u[1] * juce::jmax (g.boost - g.energy, 6.0f);
                      s.angleVel = (u[2] - 0.5f) * 0.008f;
                      // For u in 0..1 the radial speed spans -0.147..0.203, so drifting outward is
                      // more likely than drifting inward.
                      s.radiusVel = (u[3] - 0.42f) * 0.35f;
                  });
}

void QuarnWidget::tickSparks()
{
    sparks.age (1.0f / kTicksPerSecond, 0.0026f, geometry().outer + 10.0f);
    if (const int n = sparks.timerSpawnCount (boost, kTicksPerSecond, random); n > 0)
        spawnSparks (n);
}

void QuarnWidget::repaintMotes()
{
    // The motes creep a quarter pixel per tick: only the cells whose rounded position moved are
    // repainted, and none the opaque well covers (it is painted over the ring they drift on).
    const auto g = geometry();
    const auto hidden = opaqueDisc();
    for (int k = 0; k < 5; ++k)
    {
        // Five motes sit 0.2 turns apart on the energy ring, all advancing together with phase.
        const auto pos = vyrPolar::pointAt (g.cx, g.cy, g.energy, frac (0.031f * phase + 0.2f * (float) k)).roundToInt();
        if (pos != moteCells[(size_t) k])
        {
            // Both the cell the mote left and the one it entered are repainted.
            for (auto cell : { juce::Rectangle<int> (6, 6).withCentre (moteCells[(size_t) k]), juce::Rectangle<int> (6, 6).withCentre (pos) })
                if (! vyrPolar::insideCircle (cell, hidden))
                    repaint (cell);
            moteCells[(size_t) k] = pos;
        }
    }
}

void QuarnWidget::timerCallback()
{
    // phase is in radians, advanced 0.013 per tick and wrapped at 2π.
    phase += 0.013f;
    if (phase > juce::MathConstants<float>::twoPi)
        phase -= juce::MathConstants<float>::twoPi;

    // While a gesture is open the fields are not re-read, even when relay.take reports a change.
    const bool changed = relay.take() && ! gestureOpen;
    if (changed)
        readParams();
    // Sparks advance before the visibility check, so they keep ageing while the control is
    // scrolled out of view.
    tickSparks();

    if (! vyrVisibleInScroll (*this))
        return;
    // A full repaint happens only when parameters changed from outside; otherwise just sparks and
    // motes are redrawn.
    if (changed)
        repaint();
    // Only what moved: the sparks' boxes and the motes' cells.
    const auto g = geometry();
    sparkRepaints.request (*this, sparks, g.cx, g.cy, opaqueDisc());
    repaintMotes();
}

void QuarnWidget::parameterChanged (const juce::String&, float)
{
    // When relay.readNow returns false, the change is left for timerCallback to take; otherwise
    // the fields are re-read and repainted at once.
    if (! relay.readNow (gestureOpen))
        return;
    readParams();
    repaint();
}

//==============================================================================
float QuarnWidget::laneGain (float eqAng, int& sector)
{
    // The angle becomes degrees split into eight 45° sectors, and p is the position inside the
    // current sector.
    const float x = frac (eqAng) * 360.0f;
    sector = (int) std::floor (x / 45.0f);
    // Keeps sector in 0..7 should x round up to 360.
    if (sector >= 8)
        sector = 0;
    const float p = (x - 45.0f * (float) sector) / 45.0f;
    // Sectors 0–5 peak at 6 dB and sectors 6 and 7 at 9 dB, and odd sectors are negated. Example:
    // eqAng 0.0625 gives x 22.5, sector 0, p 0.5, bell 1, so +6 dB; 0.9375 gives sector 7, so -9
    // dB.
    const float limit = sector < 6 ? 6.0f : 9.0f;
    const float gain = sectorBell (p) * limit * ((sector & 1) != 0 ? -1.0f : 1.0f);
    return juce::jlimit (-limit, limit, gain);
}

const char* QuarnWidget::toneName (float toneAng)
{
    // LOW needs a strictly largest a7. Otherwise the name is AIR if a11 beats a3, with ties going
    // to BODY; angle 5/12, where a7 = a3 = 0.5, gives BODY.
    const auto w = anchorWeights (toneAng);
    if (w.a7 > w.a3 && w.a7 > w.a11)
        return "LOW";
    return w.a11 > w.a3 ? "AIR" : "BODY";
}

const char* QuarnWidget::energyName (float energy)
{
    // Same rule as toneName, with ties going to GLUE.
    const auto w = anchorWeights (energy);
    if (w.a7 > w.a3 && w.a7 > w.a11)
        return "PUNCH";
    return w.a11 > w.a3 ? "DENSITY" : "GLUE";
}

juce::Colour QuarnWidget::pointColour (float toneAng, float toneRad)
{
    const auto w = anchorWeights (toneAng);
    auto channel = [] (float v)
    { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v * 255.0f)); };
    // Each channel blends three anchor colours, given as 0..1 fractions, by the anchor weights.
    const juce::Colour hue (channel (0.96f * w.a7 + 0.83f * w.a3 + 0.13f * w.a11),
                            channel (0.58f * w.a7 + 0.76f * w.a3 + 0.83f * w.a11),
                            channel (0.08f * w.a7 + 0.52f * w.a3 + 0.93f * w.a11));
    // The colour is mixed from grey toward the hue by 0.08 + 0.92·max(toneRad, 0.22). That is
    // 0.2824 at the centre and the full hue at the rim.
    return juce::Colour (0xffc8ccd2).interpolatedWith (hue, 0.08f + 0.92f * juce::jmax (toneRad, 0.22f));
}

//==============================================================================
void QuarnWidget::paint (juce::Graphics& gr)
{
    // Parameters are re-read on every paint, so any repaint shows current values.
    readParams();
    const auto g = geometry();
    const auto point = pointColour (toneAng, toneRad);
    const int identity = processor.themeIndex.load (std::memory_order_acquire);
    const auto accent = vyrPolar::accentFor (identity);

    // The bloom under the sparks and the face over them move only with the values (and the size,
    // identity and pixel scale the layers watch themselves): both are kept as images, so a frame
    // of moving sparks copies them around each spark instead of painting the control again.
    const std::array<float, 6> values { toneAng, toneRad, energy, boost, presence, eqAng };
    // A change in any of the six values refreshes both layers.
    if (values != layerValues)
    {
        layerValues = values;
        bloomLayer.refresh();
        faceLayer.refresh();
    }

    // 1. Boost bloom.
    if (boost > 0.01f || g.boost > g.energy)
        bloomLayer.draw (gr, getLocalBounds(), identity, [&] (juce::Graphics& lg)
                         {
                             vyrPolar::paintBloom (lg, g.cx, g.cy, g.boost,
                                                   { { 0.0, point.withAlpha (0.1f + 0.24f * boost) },
                                                     { 0.28, point.withAlpha (0.05f + 0.14f * boost) },
                                                     { 0.58, point.withAlpha (0.02f + 0.06f * boost) },
                                                     { 0.82, accent.withAlpha (0.03f * boost) } });
                         });

    // 2. Motes drifting round the energy ring.
    gr.setColour (point.withAlpha (0.08f + 0.1f * boost));
    for (int k = 0; k < 5; ++k)
    {
        const auto pos = vyrPolar::pointAt (g.cx, g.cy, g.energy, frac (0.031f * phase + 0.2f * (float) k));
        // Motes outside the clip region are skipped, but their cells are still recorded.
        if (gr.clipRegionIntersects (juce::Rectangle<int> (6, 6).withCentre (pos.roundToInt())))
            gr.fillEllipse (pos.x - 2.0f, pos.y - 2.0f, 4.0f, 4.0f);
        // repaintMotes compares against these drawn positions.
        moteCells[(size_t) k] = pos.roundToInt();
    }

    // 3. Sparks.
    vyrPolar::paintSparks (gr, sparks, g.cx, g.cy, point, juce::Colour (0xff67e8f9), 0.35f, boost);

    // 4.-12. The face over them.
    faceLayer.draw (gr, getLocalBounds(), identity, [&] (juce::Graphics& lg) { paintFace (lg, g, point, accent); });
}

void QuarnWidget::paintFace (juce::Graphics& gr, const Geometry& g, juce::Colour point, juce::Colour accent)
{
    // 4. Energy well.
    vyrPolar::paintWell (gr, g.cx, g.cy, g.energy + 7.0f, g.energy);

    // 5. Tone disc and its three glows.
    vyrPolar::fillInnerDisc (gr, g.cx, g.cy, g.tone);
    // The glows are skipped when the clip misses the tone disc.
    if (vyrClipReachesCircle (gr, g.cx, g.cy, g.tone, 0.0f))
    {
        juce::Graphics::ScopedSaveState save (gr);
        vyrPolar::clipToDisc (gr, g.cx, g.cy, g.tone);
        const auto w = anchorWeights (toneAng);
        // The glow radius grows from 0.55 to 0.95 of the disc radius with toneRad. The glow
        // centres also move out with toneRad, so at 0 all three sit at the centre.
        const float glowR = g.tone * (0.55f + 0.4f * toneRad);
        // Each glow's alpha rises above its base by its anchor weight times toneRad.
        vyrPolar::paintGlow (gr, vyrPolar::pointAt (g.cx, g.cy, 0.38f * g.tone * toneRad, 210.0f / 360.0f), glowR,
                             juce::Colour (0xfff59e0b), 0.16f + 0.28f * w.a7 * toneRad);
        vyrPolar::paintGlow (gr, vyrPolar::pointAt (g.cx, g.cy, 0.22f * g.tone * toneRad, 0.25f), glowR,
                             juce::Colour (0xffd4b572), 0.10f + 0.22f * w.a3 * toneRad);
        vyrPolar::paintGlow (gr, vyrPolar::pointAt (g.cx, g.cy, 0.38f * g.tone * toneRad, 330.0f / 360.0f), glowR,
                             juce::Colour (0xff22d3ee), 0.16f + 0.28f * w.a11 * toneRad);
    }

    // 6. Ticks; 7. lane-EQ lobe.
    paintTicks (gr, g);
    paintLaneLobe (gr, g);

    // 8. Energy ring; 9. boost ring and the handle ring with its ticks.
    vyrPolar::strokeCircle (gr, g.cx, g.cy, g.energy,
                            accent.interpolatedWith (juce::Colour (0xff22d3ee), 0.35f).withAlpha (0.55f + 0.35f * boost), 1.65f);
    // The boost ring is drawn only above 2 % boost.
    if (boost > 0.02f)
        vyrPolar::strokeCircle (gr, g.cx, g.cy, g.boost, point.withAlpha (0.28f + 0.4f * boost), 1.15f);
    vyrPolar::strokeCircle (gr, g.cx, g.cy, g.handle, white (0.1f + 0.1f * boost), 1.0f);
    // There are 24 ticks on the handle ring; every sixth, the four at quarter turns, is longer and
    // brighter.
    for (int k = 0; k < 24; ++k)
    {
        const bool major = k % 6 == 0;
        const float half = major ? 3.6f : 2.4f;
        vyrPolar::paintTick (gr, g.cx, g.cy, (float) k / 24.0f, g.handle - half, g.handle + half,
                             white8 (major ? 0x2e : 0x12), 0.8f);
    }

    // 10. Labels; 11. handles; 12. title and caption.
    paintLabels (gr, g);
    paintHandles (gr, g, point, accent);
    paintTitle (gr, g);
}

void QuarnWidget::paintTicks (juce::Graphics& gr, const Geometry& g)
{
    vyrPolar::paintDiscRim (gr, g.cx, g.cy, g.tone);
    // There are 36 ticks across the energy ring; every third, one per 30°, is brighter.
    for (int k = 0; k < 36; ++k)
        vyrPolar::paintTick (gr, g.cx, g.cy, (float) k / 36.0f, g.energy - 4.5f, g.energy + 4.5f,
                             white8 (k % 3 == 0 ? 0x33 : 0x14), 0.85f);
}

void QuarnWidget::paintLaneLobe (juce::Graphics& gr, const Geometry& g)
{
    int sector = 0;
    const float gain = laneGain (eqAng, sector);
    // Gains within 0.12 dB draw no lobe.
    if (std::abs (gain) <= 0.12f)
        return;
    // The lobe stays between the tone disc and the energy ring.
    if (! vyrClipReachesCircle (gr, g.cx, g.cy, 0.5f * (g.tone + g.energy), g.energy - g.tone + 4.0f))
        return;
    // Normalising by 9 dB means the 6 dB sectors reach at most two thirds of the full bulge.
    const float amount = juce::jlimit (-1.0f, 1.0f, gain / 9.0f);
    const float a = std::abs (amount);
    const float sign = amount < 0.0f ? -1.0f : 1.0f;

    juce::Path outer, lobe;
    for (int m = 0; m <= 28; ++m)
    {
        const float t = (float) m / 28.0f;
        // Worked numbers at 300×200: energy - tone ≈ 18.92, so a full 9 dB bulge is 6.81 px. The
        // lane at 49.02 would reach 55.83, which is clamped to energy - 5 = 53.48.
        const float r = juce::jlimit (g.tone + 2.5f, g.energy - 5.0f,
                                      g.lane + sign * (g.energy - g.tone) * 0.36f * a * sectorBell (t));
        // Maps t across the sector with the same 0.25 - angle mirroring as the lane handle.
        const auto pt = vyrPolar::pointAt (g.cx, g.cy, r, 0.25f - (t + (float) sector) / 8.0f);
        if (m == 0)
            outer.startNewSubPath (pt), lobe.startNewSubPath (pt);
        else
            outer.lineTo (pt), lobe.lineTo (pt);
    }
    // Returns along the lane circle so the fill covers the area between the lane and the curve,
    // while outer strokes only the curve.
    for (int m = 28; m >= 0; --m)
        lobe.lineTo (vyrPolar::pointAt (g.cx, g.cy, g.lane, 0.25f - ((float) m / 28.0f + (float) sector) / 8.0f));
    lobe.closeSubPath();

    struct BandLook
    {
        juce::uint32 fill;
        float fillMix, fillAlpha, fillAlphaA;
        juce::uint32 stroke;
        float strokeMix, strokeAlpha, strokeAlphaA, width;
    };
    static constexpr BandLook looks[4] = {
        { 0xff2a3652, 0.72f, 0.16f, 0.2f, 0xff425270, 0.66f, 0.38f, 0.22f, 1.9f },
        { 0xff265c64, 0.55f, 0.10f, 0.14f, 0xff3a767e, 0.45f, 0.28f, 0.18f, 1.15f },
        { 0xff605c2a, 0.55f, 0.10f, 0.14f, 0xff7a7034, 0.45f, 0.28f, 0.18f, 1.15f },
        { 0xff522c1c, 0.72f, 0.16f, 0.2f, 0xff6c3c24, 0.66f, 0.38f, 0.22f, 1.9f },
    };
    // Pairs of sectors share a look: 0–1, 2–3, 4–5 and 6–7.
    const auto& look = looks[juce::jlimit (0, 3, sector / 2)];
    gr.setColour (juce::Colours::white.interpolatedWith (juce::Colour (look.fill), look.fillMix)
                      .withAlpha (look.fillAlpha + look.fillAlphaA * a));
    gr.fillPath (lobe);
    gr.setColour (juce::Colours::white.interpolatedWith (juce::Colour (look.stroke), look.strokeMix)
                      .withAlpha (look.strokeAlpha + look.strokeAlphaA * a));
    gr.strokePath (outer, juce::PathStrokeType (look.width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void QuarnWidget::paintLabels (juce::Graphics& gr, const Geometry& g)
{
    struct Label
    {
        const char* text;
        juce::uint32 colour;
        float angle;
        bool toneRing;
    };
    static constexpr Label labels[] = {
        { "LOW", 0xfff59e0b, 7.0f / 12.0f, true },
        { "BODY", 0xffe7d5a3, 0.25f, true },
        { "AIR", 0xff67e8f9, 11.0f / 12.0f, true },
        { "GLUE", 0xffd4d8de, 0.25f, false },
        { "PUNCH", 0xfffb923c, 7.0f / 12.0f, false },
        { "DENSITY", 0xff2dd4bf, 11.0f / 12.0f, false },
    };
    for (const auto& l : labels)
    {
        // Tone labels sit inside the disc at 0.62 of its radius, and energy labels sit 14 px
        // outside the ring. Both use the anchor angles of anchorWeights.
        const float r = l.toneRing ? 0.62f * g.tone : g.energy + 14.0f;
        vyrPolar::paintLabel (gr, l.text, vyrPolar::pointAt (g.cx, g.cy, r, l.angle),
                              juce::Colour (l.colour).withAlpha ((juce::uint8) 0xc7), 8.0f, 0.14f, 56.0f, 14.0f);
    }
}

void QuarnWidget::paintHandles (juce::Graphics& gr, const Geometry& g, juce::Colour point, juce::Colour accent)
{
    const auto energyW = anchorWeights (energy);
    // The tone handle sits at toneRad times the disc radius, so at toneRad 0 it is at the centre.
    vyrPolar::paintHandle (gr, vyrPolar::pointAt (g.cx, g.cy, g.tone * toneRad, toneAng), point, 25.3f, 11.0f);
    // The energy handle's colour shifts toward 0xff22d3ee by the weight of the 7/12 anchor.
    vyrPolar::paintHandle (gr, vyrPolar::pointAt (g.cx, g.cy, g.energy, energy),
                           accent.interpolatedWith (juce::Colour (0xff22d3ee), energyW.a7), 21.16f, 9.2f);
    vyrPolar::paintHandle (gr, vyrPolar::pointAt (g.cx, g.cy, g.handle, presence), vyrLighten (point, 0.86956525f), 18.4f, 8.0f);
    // The lane handle sits at frac(0.25 - eqAng), the angle writeGrab inverts.
    vyrPolar::paintHandle (gr, vyrPolar::pointAt (g.cx, g.cy, g.lane, frac (0.25f - eqAng)),
                           juce::Colour (0xffe0f7fa).interpolatedWith (juce::Colour (0xff67e8f9), 0.42f), 19.32f, 8.4f);
}

void QuarnWidget::paintTitle (juce::Graphics& gr, const Geometry& g)
{
    const int cx = (int) g.cx, cy = (int) g.cy;
    const auto& dot = vyrPolar::separator();
    // The caption joins the tone name, the energy name and the rounded boost percentage with the
    // separator; boost 0.5 shows as "50%".
    const auto caption = juce::String (toneName (toneAng)) + dot + energyName (energy) + dot
                         + juce::String (juce::roundToInt (100.0f * boost)) + "%";
    // The title box is 100×16 just above the centre, and the caption box is 180×14 starting 2 px
    // below it.
    vyrPolar::paintTitle (gr, "QUARN", 11.0f, { cx - 50, cy - 16, 100, 16 }, caption, 8.5f, { cx - 90, cy + 2, 180, 14 });
}
