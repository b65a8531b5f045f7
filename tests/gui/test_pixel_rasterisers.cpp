// The analyser's own rasterisers against the framework's: the trace stroker against a curved,
// rounded path stroke, and the layered bar fill against plain and gradient rectangle fills. Both
// write into an opaque RGB image and must leave every pixel outside their area untouched. The
// straight copies of finished pictures and cached layers into the renderer's target against
// drawing them.
#include "GuiTestUtil.h"
#include "Ui/Controls/VyrTraceStroke.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrPixelFill.h"

#include <functional>

using namespace vyrGui;

namespace
{
const juce::Colour kBack (0xff1b2230);

juce::Image backImage (int w, int h)
{
    juce::Image img (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    img.clear (img.getBounds(), kBack);
    return img;
}

struct Difference
{
    double mean = 0.0; // per pixel, largest channel
    int max = 0;
    double inkRatio = 0.0; // summed distance from the background, this image over the reference
};

Difference compare (const juce::Image& a, const juce::Image& ref)
{
    Difference d;
    double inkA = 0.0, inkRef = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = ref.getPixelAt (x, y);
            const int diff = colourDistance (p, q);
            d.mean += diff;
            d.max = juce::jmax (d.max, diff);
            inkA += colourDistance (p, kBack);
            inkRef += colourDistance (q, kBack);
        }
    d.mean /= (double) (a.getWidth() * a.getHeight());
    d.inkRatio = inkRef > 0.0 ? inkA / inkRef : 0.0;
    return d;
}

bool untouchedOutside (const juce::Image& img, juce::Rectangle<int> area)
{
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (! area.contains (x, y) && img.getPixelAt (x, y) != kBack)
                return false;
    return true;
}
}

TEST (PixelRasterisers, TraceStrokeMatchesTheFrameworksRoundedStroke)
{
    // A dense scope (several points per pixel, steep), a smooth curve (a point per pixel), a step
    // (two points in one column) and a lone point (a disc), at the analyser's widths and at two
    // display scales.
    juce::Random random (11);
    std::vector<juce::Point<float>> scope, curve;
    for (int i = 0; i < 700; ++i)
        scope.push_back ({ 10.0f + (float) i * 0.4f, 60.0f + 30.0f * std::sin ((float) i * 0.05f) + 16.0f * (random.nextFloat() - 0.5f) });
    for (int i = 0; i <= 280; ++i)
        curve.push_back ({ 10.0f + (float) i, 60.0f - 40.0f * std::sin ((float) i * 0.02f) * std::exp (-(float) i * 0.006f) });
    const std::vector<juce::Point<float>> step { { 40.0f, 30.0f }, { 120.3f, 30.0f }, { 120.3f, 90.0f }, { 250.0f, 90.0f } };
    const std::vector<juce::Point<float>> dot { { 150.4f, 60.6f } };
    struct Case
    {
        const char* name;
        const std::vector<juce::Point<float>>* pts;
    } cases[] = { { "scope", &scope }, { "curve", &curve }, { "step", &step }, { "dot", &dot } };

    for (const auto& c : cases)
        for (float width : { 1.0f, 1.4f, 3.2f, 5.0f })
            for (float scale : { 1.0f, 2.0f })
            {
                SCOPED_TRACE (juce::String (c.name) + " width " + juce::String (width) + " scale " + juce::String (scale));
                const auto colour = juce::Colour (0xe622d3ee);
                const int w = (int) (300 * scale), h = (int) (120 * scale);
                std::vector<juce::Point<float>> pts;
                for (auto p : *c.pts)
                    pts.push_back (p * scale);

                auto ours = backImage (w, h);
                {
                    const juce::Image::BitmapData px (ours, juce::Image::BitmapData::readWrite);
                    VyrTraceStroke stroke;
                    stroke.setTrace (pts.data(), (int) pts.size());
                    stroke.stroke (px, { 0, 0, w, h }, width * scale, colour);
                }
                auto reference = backImage (w, h);
                {
                    juce::Graphics g (reference);
                    g.setColour (colour);
                    if (pts.size() == 1) // the framework strokes no lone point: its round end is a disc
                        g.fillEllipse (juce::Rectangle<float> (width * scale, width * scale).withCentre (pts.front()));
                    else
                    {
                        juce::Path path;
                        path.startNewSubPath (pts.front());
                        for (size_t i = 1; i < pts.size(); ++i)
                            path.lineTo (pts[i]);
                        g.strokePath (path, juce::PathStrokeType (width * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                    }
                }
                const auto d = compare (ours, reference);
                EXPECT_LT (d.mean, 1.0);
                EXPECT_NEAR (d.inkRatio, 1.0, 0.08);
                EXPECT_LE (d.max, 100); // a shade at an edge, never a missing or shifted line
                if (width == 1.4f && scale == 1.0f)
                    savePng (ours, juce::String ("raster-stroke-") + c.name);
            }
}

TEST (PixelRasterisers, TraceStrokeStaysInsideItsArea)
{
    std::vector<juce::Point<float>> pts;
    for (int i = 0; i < 400; ++i)
        pts.push_back ({ (float) i * 0.75f - 5.0f, 60.0f + 80.0f * std::sin ((float) i * 0.1f) });
    auto img = backImage (300, 120);
    const juce::Rectangle<int> area (40, 30, 200, 60);
    {
        const juce::Image::BitmapData px (img, juce::Image::BitmapData::readWrite);
        VyrTraceStroke stroke;
        stroke.setTrace (pts.data(), (int) pts.size());
        stroke.stroke (px, area, 5.0f, juce::Colours::white);
        stroke.stroke (px, area.translated (0, 500), 5.0f, juce::Colours::white); // outside the image: nothing
        stroke.setTrace (pts.data(), 0);
        stroke.stroke (px, area, 5.0f, juce::Colours::white); // no trace: nothing
    }
    EXPECT_TRUE (untouchedOutside (img, area));
    EXPECT_GT (countInk (img, area, kBack), 2000);
}

TEST (PixelRasterisers, TwoPensInOnePassDrawWhatTwoStrokesDraw)
{
    // The analyser draws a glow and its line over it in one pass: pixel for pixel the picture of
    // the two strokes one after another, over a background that is not flat, also where the area
    // cuts the trace and where one pen draws nothing.
    juce::Random random (5);
    std::vector<juce::Point<float>> scope, step { { -30.0f, 20.0f }, { 90.2f, 20.0f }, { 90.2f, 100.0f }, { 330.0f, 60.0f } };
    for (int i = 0; i < 1200; ++i)
        scope.push_back ({ 2.0f + (float) i * 0.25f, 60.0f + 35.0f * std::sin ((float) i * 0.02f) + 20.0f * (random.nextFloat() - 0.5f) });
    const juce::Colour glow (0x4738e0ff), line (0xe6f0f8ff);
    struct Case
    {
        const std::vector<juce::Point<float>>* pts;
        float wide, narrow;
        juce::Colour second;
        juce::Rectangle<int> area;
    } cases[] = { { &scope, 5.0f, 1.4f, line, { 0, 0, 300, 120 } }, { &scope, 10.0f, 2.8f, line, { 37, 45, 200, 50 } }, { &step, 3.2f, 1.5f, line, { 0, 0, 300, 120 } }, { &step, 6.4f, 3.0f, line, { 60, 10, 100, 95 } }, { &scope, 5.0f, 1.0f, juce::Colours::transparentBlack, { 0, 0, 300, 120 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.wide) + " + " + juce::String (c.narrow) + " in " + c.area.toString());
        auto patterned = []
        {
            auto img = backImage (300, 120);
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 300; ++x)
                    img.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 5), (juce::uint8) (y * 2), (juce::uint8) (x + y)));
            return img;
        };
        const auto background = patterned();
        auto onePass = patterned(), twoStrokes = patterned();
        {
            const juce::Image::BitmapData a (onePass, juce::Image::BitmapData::readWrite), b (twoStrokes, juce::Image::BitmapData::readWrite);
            VyrTraceStroke stroke;
            stroke.setTrace (c.pts->data(), (int) c.pts->size());
            const VyrTraceStroke::Pen pens[] = { { c.wide, glow }, { c.narrow, c.second } };
            stroke.stroke (a, c.area, pens, 2);
            stroke.stroke (b, c.area, c.wide, glow);
            stroke.stroke (b, c.area, c.narrow, c.second);
        }
        int differing = 0, drawn = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
            {
                differing += onePass.getPixelAt (x, y) != twoStrokes.getPixelAt (x, y) ? 1 : 0;
                drawn += onePass.getPixelAt (x, y) != background.getPixelAt (x, y) ? 1 : 0;
            }
        EXPECT_EQ (differing, 0);
        EXPECT_GT (drawn, 1000);
    }
}

TEST (PixelRasterisers, LayeredFillMatchesTheFrameworksFills)
{
    // A glowing bar as the analyser draws it - two translucent glow rectangles, then a gradient
    // bar - at fractional edges, and a lone solid cap; within a clip that cuts them. Bars ending in
    // the image's last row (part or whole) take the rows the wide blends cannot reach past the
    // pixels' end; those must give the same pixels as the same bar in a larger image, and the
    // gradient's folds shared from bar to bar the same as each bar's own.
    juce::ColourGradient ramp (juce::Colour (0x4738e0ff), 0.0f, 0.0f, juce::Colour (0xf2ff7ad9), 0.0f, 1.0f, false);
    ramp.addColour (0.5, juce::Colour (0xd9a0a0f0));
    std::array<juce::PixelARGB, 256> table;
    for (int k = 0; k < 256; ++k)
        table[(size_t) k] = ramp.getColourAtPosition ((double) k / 255.0).getPixelARGB();
    vyrPixels::RampFolds folds;

    for (const auto clip : { juce::Rectangle<int> (0, 0, 160, 200), juce::Rectangle<int> (37, 20, 50, 150) })
        for (const auto bar : { juce::Rectangle<float> (40.3f, 50.6f, 11.4f, 120.7f), juce::Rectangle<float> (60.0f, 10.0f, 70.0f, 150.0f),
                                juce::Rectangle<float> (20.8f, 100.2f, 0.7f, 0.6f), juce::Rectangle<float> (141.4f, 150.3f, 18.6f, 49.3f),
                                juce::Rectangle<float> (141.4f, 120.0f, 18.6f, 80.0f) })
        {
            SCOPED_TRACE (bar.toString() + " in " + clip.toString());
            const auto outer = juce::Colour (0x0b48f0ff), inner = juce::Colour (0x1948f0ff), cap = juce::Colour (0xd9ffffff);
            const auto capRect = juce::Rectangle<float> (bar.getX(), bar.getY() - 6.3f, bar.getWidth(), 2.0f);

            auto paint = [&] (juce::Image& img, vyrPixels::RampFolds* shared)
            {
                const juce::Image::BitmapData px (img, juce::Image::BitmapData::readWrite);
                const vyrPixels::Layer layers[] = { { bar.expanded (2.3f), outer.getPixelARGB() },
                                                    { bar.expanded (0.92f), inner.getPixelARGB() },
                                                    { bar, {}, table.data() } };
                vyrPixels::fillLayers (px, clip, layers, 3, shared);
                const vyrPixels::Layer top { capRect, cap.getPixelARGB() };
                vyrPixels::fillLayers (px, clip, &top, 1);
            };
            auto ours = backImage (160, 200), shared = backImage (160, 200), larger = backImage (200, 240);
            paint (ours, nullptr);
            paint (shared, &folds);
            paint (larger, &folds);
            auto reference = backImage (160, 200);
            {
                juce::Graphics g (reference);
                g.reduceClipRegion (clip);
                g.setColour (outer);
                g.fillRect (bar.expanded (2.3f));
                g.setColour (inner);
                g.fillRect (bar.expanded (0.92f));
                auto grad = ramp;
                grad.point1 = { 0.0f, bar.getBottom() };
                grad.point2 = { 0.0f, bar.getY() };
                g.setGradientFill (grad);
                g.fillRect (bar);
                g.setColour (cap);
                g.fillRect (capRect);
            }
            const auto d = compare (ours, reference);
            EXPECT_LE (d.max, 4); // the folded blends and the gradient's table round a little differently
            EXPECT_TRUE (untouchedOutside (ours, clip));
            EXPECT_EQ (compare (shared, ours).max, 0);
            EXPECT_EQ (compare (larger.getClippedImage (ours.getBounds()).createCopy(), ours).max, 0);
        }
}

TEST (PixelRasterisers, FillUnderTraceMatchesTheFrameworksPathFill)
{
    // A spectrum curve as the analyser fills it: one point per column, steep and flat stretches,
    // points at the top and on the baseline, at device scales 1 and 1.5; and a jagged one (a
    // random step at each column, so the rows near it break into whole runs of many lengths) over
    // a baseline inside a pixel, which starts and ends inside a pixel (a level stretch out to each
    // end), at scale 1: with its sharp corners inside pixels the framework's own sampling strays
    // further than the tolerance. Within a clip that cuts them, in the translucent colour of the
    // curve's fill.
    const auto colour = juce::Colour (0x6bff7ad9);
    struct Curve
    {
        float x0, baseline;
        std::function<float (int)> level;
        std::vector<float> scales;
        float ends = 0.0f; // the level stretches' lengths
    };
    juce::Random rng (3);
    std::vector<float> jagged { 0.5f };
    for (int j = 1; j <= 140; ++j)
        jagged.push_back (juce::jlimit (0.0f, 1.0f, jagged.back() + 0.2f * (rng.nextFloat() - 0.5f)));
    const Curve curves[] = {
        { 0.0f, 120.4f, [] (int j)
          { return j < 20 ? 0.0f : (j < 60 ? 0.5f + 0.45f * std::sin (0.9f * (float) j) : (j < 100 ? 0.3f + 0.002f * (float) j : 0.98f)); },
          { 1.0f, 1.5f } },
        { 3.0f, 117.7f, [&] (int j)
          { return jagged[(size_t) j]; },
          { 1.0f },
          0.6f },
    };
    for (const auto& curve : curves)
        for (const float scale : curve.scales)
            for (const auto clip : { juce::Rectangle<int> (0, 0, 240, 160), juce::Rectangle<int> (37, 20, 90, 100) })
            {
                SCOPED_TRACE (juce::String (curve.x0) + " at " + juce::String (scale) + " in " + clip.toString());
                const float baseline = curve.baseline;
                std::vector<juce::Point<float>> pts;
                for (int j = 0; j <= 140; ++j)
                    pts.push_back ({ (curve.x0 + (float) j) * scale, (baseline - 110.0f * curve.level (j)) * scale });
                if (curve.ends > 0.0f)
                {
                    pts.insert (pts.begin(), { pts.front().x - curve.ends * scale, pts.front().y });
                    pts.push_back ({ pts.back().x + curve.ends * scale, pts.back().y });
                }
                auto ours = backImage (240, 200);
                {
                    const juce::Image::BitmapData px (ours, juce::Image::BitmapData::readWrite);
                    vyrPixels::UnderTraceWork work;
                    vyrPixels::fillUnderTrace (px, clip, pts.data(), (int) pts.size(), baseline * scale, colour.getPixelARGB(), work);
                }
                auto reference = backImage (240, 200);
                {
                    juce::Graphics g (reference);
                    g.reduceClipRegion (clip);
                    juce::Path fill;
                    fill.startNewSubPath (pts.front().x, baseline * scale);
                    for (auto p : pts)
                        fill.lineTo (p);
                    fill.lineTo (pts.back().x, baseline * scale);
                    fill.closeSubPath();
                    g.setColour (colour);
                    g.fillPath (fill);
                }
                const auto d = compare (ours, reference);
                EXPECT_LE (d.max, 4); // edge pixels: exact areas against the framework's sampling
                EXPECT_LT (d.mean, 0.03);
                EXPECT_NEAR (d.inkRatio, 1.0, 0.005);
                EXPECT_TRUE (untouchedOutside (ours, clip));
            }
}

TEST (PixelRasterisers, DirectDrawMatchesTheFrameworksImageDraw)
{
    // Pictures that reach the renderer's target straight (an opaque one copied, streamed past the
    // caches or not; a cached layer, opaque or translucent) give the pixels the framework's own
    // drawing gives, inside a clip of several rectangles and at an offset, in ARGB and RGB targets;
    // the pixels the clip leaves out keep what they held. A scaled context is not reached directly.
    enum class Way
    {
        copy,
        streamedCopy,
        layer
    };
    const struct
    {
        Way way;
        juce::Image::PixelFormat picture;
    } cases[] = { { Way::copy, juce::Image::RGB }, { Way::streamedCopy, juce::Image::RGB }, { Way::layer, juce::Image::RGB }, { Way::layer, juce::Image::ARGB } };
    juce::RectangleList<int> clip (juce::Rectangle<int> (12, 0, 73, 61));
    clip.add ({ 0, 12, 97, 37 });
    for (const auto& c : cases)
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto origin : { juce::Point<int> (0, 0), juce::Point<int> (23, 9) })
            {
                SCOPED_TRACE (juce::String ((int) c.way) + ", " + juce::String ((int) c.picture) + " on " + juce::String ((int) format) + " at " + origin.toString());
                juce::Image picture (c.picture, 97, 61, true, juce::SoftwareImageType());
                juce::Random rng (11);
                for (int y = 0; y < picture.getHeight(); ++y)
                    for (int x = 0; x < picture.getWidth(); ++x)
                        picture.setPixelAt (x, y, juce::Colour ((juce::uint32) rng.nextInt()).withAlpha (c.picture == juce::Image::RGB ? 1.0f : rng.nextFloat()));
                VyrCachedLayer layer (c.picture == juce::Image::RGB);
                auto paint = [&] (bool direct)
                {
                    juce::Image target (format, 140, 90, false, juce::SoftwareImageType());
                    target.clear (target.getBounds(), juce::Colour (0xff305070));
                    juce::Graphics g (target);
                    g.setOrigin (origin);
                    g.reduceClipRegion (clip);
                    g.excludeClipRegion ({ 40, 20, 5, 5 });
                    vyrPixels::DirectTarget t;
                    if (! direct)
                        g.drawImageAt (picture, 0, 0);
                    else if (c.way == Way::layer)
                        layer.draw (g, picture.getBounds(), 0, [&] (juce::Graphics& lg)
                                    { lg.drawImageAt (picture, 0, 0); });
                    else
                    {
                        EXPECT_TRUE (vyrPixels::findDirectTarget (g, t));
                        vyrPixels::copyToTarget (t, picture, t.offset, c.way == Way::streamedCopy);
                    }
                    return target;
                };
                const auto ours = paint (true), reference = paint (false);
                int differing = 0;
                for (int y = 0; y < ours.getHeight(); ++y)
                    for (int x = 0; x < ours.getWidth(); ++x)
                        differing += ours.getPixelAt (x, y) != reference.getPixelAt (x, y) ? 1 : 0;
                EXPECT_EQ (differing, 0);
                EXPECT_EQ (ours.getPixelAt (origin.x + 2, origin.y + 2), juce::Colour (0xff305070));   // a corner the clip leaves out
                EXPECT_EQ (ours.getPixelAt (origin.x + 42, origin.y + 22), juce::Colour (0xff305070)); // the excluded square
                if (c.picture == juce::Image::RGB)
                    EXPECT_EQ (ours.getPixelAt (origin.x + 50, origin.y + 30), picture.getPixelAt (50, 30));
            }

    juce::Image target (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (1.5f));
    vyrPixels::DirectTarget t;
    EXPECT_FALSE (vyrPixels::findDirectTarget (g, t));
}
