/*
 * Checks the shared painting helpers by rendering each one into an image with renderPaint and
 * testing chosen pixels or whole-image equality. The tests cover panel chrome, housings, enamel
 * buttons, segment cells, page backgrounds, pinstripes and bezel screws across theme ids. They
 * also check that the helpers tolerate tiny and empty areas, that VyrCachedShadow matches JUCE's
 * DropShadow, and that painting one clip rectangle at a time matches painting over the whole clip.
 * The chrome and sameImage helpers are shared by most of the tests.
 */
#include "GuiTestUtil.h"
#include "Ui/Foundation/VyrPainting.h"

using namespace vyrGui;

namespace
{
// Used only as the reference colour in sameImage's two countInk calls.
const auto clear = juce::Colours::transparentBlack;

// The default area ends at (220, 140) inside a 260 x 170 image, which leaves 40 px to the right
// and 30 px below for anything drawn outside the body.
juce::Image chrome (int themeId, bool screws, juce::Rectangle<float> area = { 20, 20, 200, 120 })
{
    return renderPaint (260, 170, [&] (juce::Graphics& g) { vyrPaintPanelChrome (g, area, vyrTheme (themeId), screws); });
}

// The && chain short-circuits, so the per-pixel loop runs only when the bounds and ink counts
// already agree; the lambda is invoked at once so the loop can sit inside the expression.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    return a.getBounds() == b.getBounds() && countInk (a, clear, 0) == countInk (b, clear, 0)
           && [&] {
                  for (int y = 0; y < a.getHeight(); ++y)
                      for (int x = 0; x < a.getWidth(); ++x)
                          if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                              return false;
                  return true;
              }();
}
}

TEST (Painting, PanelChromeScrewsOnlyOnDarkTitaniumAndInstrument)
{
    struct Case
    {
        int id;
        bool screwsDrawn;
        juce::Point<int> screwCentre; // of the top-left screw, area at (20, 20)
    };
    // Id 5's screw centre sits 3 px further in than the others.
    const Case cases[] = { { 0, true, { 30, 30 } }, { 1, false, { 30, 30 } }, { 2, true, { 30, 30 } },
                           { 3, false, { 30, 30 } }, { 4, false, { 30, 30 } }, { 5, true, { 33, 33 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto with = chrome (c.id, true), without = chrome (c.id, false);
        // Screws count as drawn exactly when turning them on changes any pixel.
        EXPECT_EQ (! sameImage (with, without), c.screwsDrawn);
        // Requiring a clear change at the screw centre shows the difference is the screw itself
        // and not some other part of the chrome.
        if (c.screwsDrawn)
            EXPECT_GT (colourDistance (with.getPixelAt (c.screwCentre.x, c.screwCentre.y),
                                       without.getPixelAt (c.screwCentre.x, c.screwCentre.y)), 20);
        savePng (with, "painting-chrome-" + juce::String (kThemes[c.id].key));
    }
}

TEST (Painting, PanelChromeShadowAndHudBrackets)
{
    // Dark identities cast a shadow below-right of the body; the light one does not.
    EXPECT_GT (chrome (0, false).getPixelAt (120, 142).getAlpha(), 0);
    // The probe at (120, 142) lies 2 px below the body's bottom edge at y = 140.
    EXPECT_EQ (chrome (5, false).getPixelAt (120, 142).getAlpha(), 0);
    // HUD: accent brackets at the top-left corner, 14 px long.
    const auto hud = chrome (4, false);
    // (28, 20) is on the top edge 8 px right of the corner, and (20, 28) is on the left edge 8 px
    // down; both fall within a 14-px bracket.
    EXPECT_TRUE (colourNear (hud.getPixelAt (28, 20), juce::Colour (0xff00f0ff), 40));
    EXPECT_TRUE (colourNear (hud.getPixelAt (20, 28), juce::Colour (0xff00f0ff), 40));
}

TEST (Painting, TitaniumHousingTintsByModuleKey)
{
    const juce::Rectangle<float> area (10, 10, 300, 200);
    struct Case
    {
        const char* key;
        juce::uint32 top;
    };
    // A key the painter does not know still gets a fixed tint, checked here like the named ones.
    const Case cases[] = { { "compressor", 0xff376b84 }, { "limiter", 0xff613b48 }, { "unknownModule", 0xff6b7671 },
                           { "analogueDensity", 0xff2b2e34 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        const auto img = renderPaint (320, 220, [&] (juce::Graphics& g) { vyrPaintFxHousing (g, area, VyrThemeId::titanium, c.key); });
        // Between the brushed lines (every 3 px from x = 10) near the top edge.
        EXPECT_TRUE (colourNear (img.getPixelAt (71, 13), juce::Colour (c.top), 4));
    }
}

TEST (Painting, DarkModuleHousingIgnoresTheKeyAndDrawsNoChrome)
{
    const juce::Rectangle<float> area (10, 10, 200, 120);
    auto housing = [&] (const char* key) {
        return renderPaint (240, 160, [&] (juce::Graphics& g) {
            vyrPaintModuleHousing (g, area, VyrThemeId::dark, key, juce::Colour (0xff203040), juce::Colour (0xff38e0ff));
        });
    };
    const auto a = housing ("compressor"), b = housing ("limiter");
    // Identical images for two different keys show the dark housing ignores the key.
    EXPECT_TRUE (sameImage (a, b));
    // The area ends at y = 130, so (120, 133) is 3 px below it.
    EXPECT_EQ (a.getPixelAt (120, 133).getAlpha(), 0); // no chrome shadow below the housing
    // Two pixels inside the top edge, the housing shows the first colour passed in, within 6.
    EXPECT_TRUE (colourNear (a.getPixelAt (110, 12), juce::Colour (0xff203040), 6));
    // Other identities draw the chain housing.
    const auto glass = renderPaint (240, 160, [&] (juce::Graphics& g) {
        vyrPaintModuleHousing (g, area, VyrThemeId::glass, "compressor", juce::Colour (0xff203040), juce::Colour (0xff38e0ff));
    });
    const auto glassFx = renderPaint (240, 160, [&] (juce::Graphics& g) { vyrPaintFxHousing (g, area, VyrThemeId::glass, "compressor"); });
    // For glass, the module housing equals the fx housing for the same key, so the two colour
    // arguments leave no mark there.
    EXPECT_TRUE (sameImage (glass, glassFx));
}

TEST (Painting, EnamelRadiusRule)
{
    EXPECT_FLOAT_EQ (vyrEnamelRadius (40.0f, false), 6.0f);
    EXPECT_FLOAT_EQ (vyrEnamelRadius (10.0f, false), 3.8f);
    EXPECT_FLOAT_EQ (vyrEnamelRadius (40.0f, true), 20.0f);
    // (3, 3) lies inside a 6-px corner but outside a 20-px one.
    for (bool pill : { false, true })
    {
        const auto img = renderPaint (100, 40, [&] (juce::Graphics& g) {
            vyrDrawEnamelButton (g, { 0, 0, 100, 40 }, false, juce::Colour (0xff22d3ee), false, pill);
        });
        // With a 6-px corner the arc centre is (6, 6) and (3, 3) lies about 4.2 px from it, inside
        // the shape; with a 20-px corner the centre is (20, 20) and (3, 3) lies about 24 px away,
        // outside.
        EXPECT_EQ (img.getPixelAt (3, 3).getAlpha() > 0, ! pill);
        // The centre is fully opaque whichever corner rule applies.
        EXPECT_EQ (img.getPixelAt (50, 20).getAlpha(), 255);
    }
}

TEST (Painting, LitEnamelWithBlackAccentIsNeutralWithALighterRim)
{
    const auto img = renderPaint (100, 40, [&] (juce::Graphics& g) {
        vyrDrawEnamelButton (g, { 0, 0, 100, 40 }, true, juce::Colours::black, false, false);
    });
    const auto face = img.getPixelAt (50, 30), rim = img.getPixelAt (0, 20);
    // Equal channels mean a black accent gives a grey face with no tint.
    EXPECT_EQ (face.getRed(), face.getGreen());
    EXPECT_EQ (face.getGreen(), face.getBlue());
    EXPECT_LT (face.getRed(), 40);
    // The pixel at x = 0 on the left edge must be more than 20 levels lighter than the face.
    EXPECT_GT (rim.getRed(), face.getRed() + 20);
    EXPECT_EQ (rim.getRed(), rim.getBlue());
}

TEST (Painting, SegmentCellsRoundOnlyOuterCorners)
{
    struct Case
    {
        int index, count;
        bool leftRounded, rightRounded;
    };
    // Index 5 of 3 behaves like the last cell, with only its right side rounded.
    const Case cases[] = { { 0, 1, true, true }, { 0, 3, true, false }, { 1, 3, false, false }, { 2, 3, false, true }, { 5, 3, false, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " of " + juce::String (c.count));
        const auto img = renderPaint (60, 30, [&] (juce::Graphics& g) {
            // An opaque fill makes every covered corner pixel read nonzero alpha, so alpha 0 marks
            // a rounded corner.
            g.setColour (juce::Colours::white);
            vyrFillSegmentCell (g, { 0, 0, 60, 30 }, 8.0f, c.index, c.count);
        });
        // With an 8-px radius the very corner pixel falls outside the arc, so it stays transparent
        // only when that corner is rounded.
        EXPECT_EQ (img.getPixelAt (0, 0).getAlpha() == 0, c.leftRounded);
        EXPECT_EQ (img.getPixelAt (0, 29).getAlpha() == 0, c.leftRounded);
        EXPECT_EQ (img.getPixelAt (59, 0).getAlpha() == 0, c.rightRounded);
        EXPECT_EQ (img.getPixelAt (59, 29).getAlpha() == 0, c.rightRounded);
    }
}

TEST (Painting, PageBackgroundOutsideTheIdsIsThePlainDarkGradient)
{
    auto page = [] (int id) { return renderPaint (400, 300, [&] (juce::Graphics& g) { vyrFillPageBackground (g, { 0, 0, 400, 300 }, id); }); };
    const auto minus = page (-1), nine = page (9), dark = page (0);
    // Ids below and above the range fall back to the same plain picture.
    EXPECT_TRUE (sameImage (minus, nine));
    EXPECT_TRUE (colourNear (minus.getPixelAt (200, 0), juce::Colour (0xff2c3a58), 2));
    EXPECT_TRUE (colourNear (minus.getPixelAt (200, 299), juce::Colour (0xff182234), 2));
    // At (56, 0) id 0 differs from the fallback by more than 4, so its extra glow shows there.
    EXPECT_GT (colourDistance (dark.getPixelAt (56, 0), minus.getPixelAt (56, 0)), 4); // the dark glows
    for (int id = 0; id < kNumThemes; ++id)
        savePng (page (id), "painting-page-" + juce::String (kThemes[id].key));
}

TEST (Painting, PinstripeCoversTheGradient)
{
    const juce::Colour c1 (0xff38504a), c2 (0xff46605a), c3 (0xff2e443c), c4 (0xff506a60);
    const auto img = renderPaint (120, 60, [&] (juce::Graphics& g) {
        paintPinstripe (g, { 0, 0, 120, 60 }, 12.0f, c1, c2, c3, c4, juce::Colour (0xff42584e), juce::Colour (0xff2c3c30));
    });
    // The pattern repeats every 6 px: x % 6 of 0 or 1 gives c1, 2 or 3 gives c2, 4 gives c3 and 5
    // gives c4; for example x = 35 gives 5, so c4.
    const juce::Colour expected[] = { c1, c1, c2, c2, c3, c4 };
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE (colourNear (img.getPixelAt (30 + i, 30), expected[(30 + i) % 6], 1)) << i;
}

TEST (Painting, VuScrewsBrightOnlyOnDarkGlassAndInstrumentWhenNotDim)
{
    auto screws = [] (int id, bool dim) {
        return renderPaint (100, 60, [&] (juce::Graphics& g) { vyrPaintVuBezelScrews (g, { 0, 0, 100, 60 }, id, dim); });
    };
    // The highlight of the top-left screw at (8 + 4.5, 8 + 3).
    const int brightAlpha = screws (0, false).getPixelAt (12, 11).getRed();
    EXPECT_GT (brightAlpha, screws (0, true).getPixelAt (12, 11).getRed() + 30);
    // Undimmed id 4 matches dimmed id 0, and undimmed id 5 matches undimmed id 1, so those ids
    // never get the bright screws.
    EXPECT_TRUE (sameImage (screws (4, false), screws (0, true)));
    EXPECT_TRUE (sameImage (screws (5, false), screws (1, false)));
}

// Only completion is checked: sizes from 0 up, and ids from -1 through kNumThemes, one past the
// last id.
TEST (Painting, TinyAndEmptyAreasDrawWithoutError)
{
    // Run in the Debug sanitizer build, where the framework asserts on negative sizes.
    for (float s : { 0.0f, 1.0f, 2.0f, 3.0f, 5.0f, 11.0f })
        for (int id = -1; id <= kNumThemes; ++id)
            renderPaint (16, 16, [&] (juce::Graphics& g) {
                // The area starts at (1, 1), so even size 0 places a real but empty rectangle
                // inside the 16 x 16 image.
                const juce::Rectangle<float> r (1, 1, s, s);
                vyrFillPageBackground (g, r.toNearestInt(), id);
                vyrPaintPanelChrome (g, r, vyrTheme (id), true);
                vyrPaintFxHousing (g, r, id, "eq");
                vyrPaintFxHousing (g, r, id, "analogueDensity");
                vyrPaintModuleHousing (g, r, id, "eq", juce::Colours::grey, juce::Colours::white);
                vyrPaintVuBezelScrews (g, r, id, false);
                vyrFillSegmentCell (g, r, 8.0f, 0, 1);
                for (bool lit : { false, true })
                    for (bool pill : { false, true })
                        vyrDrawEnamelButton (g, r, lit, juce::Colours::cyan, id == 5, pill);
                paintPinstripe (g, r, 12.0f, juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::white,
                                juce::Colours::grey, juce::Colours::black);
            });
}

// The kept shadow draws what JUCE's shadow draws, and follows the shape when it moves or resizes
// and the shadow when it changes (a stale blur would leave a shadow in the old place).
TEST (Painting, CachedShadowMatchesJuceShadowAndFollowsChanges)
{
    // One cache serves every case, so each case also checks that the previous case's blur is not
    // reused after a change.
    VyrCachedShadow cached;
    struct Case
    {
        juce::Rectangle<float> disc;
        juce::DropShadow shadow;
    };
    // Case by case, only the alpha changes, then the disc moves and shrinks, then the blur radius
    // and offset change.
    const Case cases[] = { { { 40.3f, 30.6f, 60.0f, 60.0f }, { juce::Colours::black.withAlpha (0.3f), 17, { 3, 5 } } },
                           { { 40.3f, 30.6f, 60.0f, 60.0f }, { juce::Colours::black.withAlpha (0.6f), 17, { 3, 5 } } },
                           { { 70.0f, 50.0f, 44.0f, 44.0f }, { juce::Colours::black.withAlpha (0.6f), 17, { 3, 5 } } },
                           { { 70.0f, 50.0f, 44.0f, 44.0f }, { juce::Colours::black.withAlpha (0.6f), 9, { 0, 2 } } } };
    for (const auto& c : cases)
    {
        juce::Path disc;
        disc.addEllipse (c.disc);
        const auto expected = renderPaint (200, 160, [&] (juce::Graphics& g) { c.shadow.drawForPath (g, disc); });
        // Both paints must match the same reference, so reusing the kept blur may not alter any
        // pixel.
        for (int paint = 0; paint < 2; ++paint) // the first paint blurs, the second reuses the blur
        {
            const auto drawn = renderPaint (200, 160, [&] (juce::Graphics& g) { cached.drawForPath (g, disc, c.shadow); });
            EXPECT_TRUE (sameImage (drawn, expected)) << c.disc.toString() << " paint " << paint;
        }
    }
}

// Under a clip of scattered rectangles (moving sparks, motes), a large shape painted one clip
// rectangle at a time covers every pixel as painted over the whole clip, up to the level or two the
// renderer rounds differently under different clips: gradient and flat fills, strokes and lines,
// in a context moved to a component's origin, and in a scaled one (painted in one pass there).
TEST (Painting, AShapePaintedPerClipRectangleLooksAsPaintedWhole)
{
    // A gradient-filled rounded rectangle, an ellipse outline and a thin line, at fractional
    // positions so edges are antialiased.
    auto shapes = [] (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff24272d), 0.0f, 0.0f, juce::Colour (0x80101216), 0.0f, 180.0f, false));
        g.fillRoundedRectangle (2.5f, 1.5f, 236.0f, 175.0f, 10.0f);
        g.setColour (juce::Colour (0xe01c1f24));
        g.drawEllipse (60.3f, 40.7f, 110.0f, 110.0f, 4.5f);
        g.setColour (juce::Colour (0x6bffffff));
        g.drawLine (115.0f, 95.0f, 160.0f, 52.0f, 1.65f);
    };
    struct Case
    {
        const char* name;
        std::vector<juce::Rectangle<int>> clip;
        juce::Point<int> origin;
        float scale;
    };
    const std::vector<Case> cases {
        { "one rectangle", { { 10, 10, 200, 150 } }, {}, 1.0f },
        { "scattered boxes", { { 3, 4, 9, 9 }, { 64, 38, 12, 7 }, { 110, 90, 10, 10 }, { 150, 50, 14, 14 }, { 200, 160, 30, 15 }, { 0, 170, 5, 5 } }, {}, 1.0f },
        { "overlapping and touching", { { 50, 50, 40, 40 }, { 70, 70, 40, 40 }, { 110, 70, 20, 3 }, { 0, 0, 240, 2 } }, {}, 1.0f },
        { "moved to an origin", { { 20, 30, 16, 16 }, { 100, 80, 25, 9 }, { 160, 40, 11, 30 } }, { 7, -5 }, 1.0f },
        { "scaled", { { 20, 30, 16, 16 }, { 100, 80, 25, 9 }, { 160, 40, 11, 30 } }, {}, 1.5f },
    };
    // Covers the whole 240 x 180 image, so every clip piece overlaps the painted area.
    const juce::Rectangle<float> everything (0.0f, 0.0f, 240.0f, 180.0f);
    for (const auto& c : cases)
    {
        juce::RectangleList<int> region;
        for (auto r : c.clip)
            region.add (r);
        auto render = [&] (bool perPiece)
        {
            juce::Image img (juce::Image::ARGB, 240, 180, true);
            juce::Graphics g (img);
            // Magenta marks pixels the clip kept out, which the count of painted pixels below
            // relies on.
            g.fillAll (juce::Colours::magenta);
            g.reduceClipRegion (region);
            // Origin and scale are applied after the clip, so the clip rectangles stay in image
            // pixels.
            g.setOrigin (c.origin);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            juce::RectangleList<int> pieces;
            // Expected to report pieces only for more than two clip rectangles at scale 1: false
            // for the single rectangle and for the scaled case, true for the other three.
            EXPECT_EQ (vyrClipPieces (g, everything, pieces), c.clip.size() > 2 && c.scale == 1.0f) << c.name;
            if (perPiece)
                vyrPaintPerClipPiece (g, everything, [&] { shapes (g); });
            else
                shapes (g);
            return img;
        };
        const auto pieces = render (true), whole = render (false);
        int worst = 0, painted = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = pieces.getPixelAt (x, y), b = whole.getPixelAt (x, y);
                // Takes the largest single-channel difference anywhere, alpha included.
                worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                    std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
                painted += b != juce::Colours::magenta ? 1 : 0;
            }
        // Allows the one or two levels of rounding that differ between clips.
        EXPECT_LE (worst, 2) << c.name;
        // More than 400 non-magenta pixels shows the shapes actually reach the clip, so a pass
        // where nothing is drawn cannot slip through.
        EXPECT_GT (painted, 400) << c.name << ": the shapes reach the clip";
    }
}
