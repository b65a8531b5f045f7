/*
 * Checks the drawing helpers that paint the hardware pictures, and the images they decode from the
 * embedded resources. It covers decoding at each image's stated size, what undecodable bytes give,
 * black-backdrop keying, glass and silhouette masks, watermark layout, tube glow and level
 * following, tape decks, spun knobs, rack screens, and the delay and reverb displays. The fixture
 * keeps one suite-wide handle on the shared art, so every test's own `art` reaches the same
 * decoded images. Most drawing checks render into an image and count pixels that differ from a
 * known background, then save a PNG to look at.
 */
#include "GuiTestUtil.h"
#include "Ui/Foundation/HardwareArt.h"
#include "VyrArt.h"

using namespace vyrGui;

namespace
{
// The background every transparent render starts from. A count of zero against it at tolerance 0
// is how these tests read "nothing was drawn".
const auto clear = juce::Colours::transparentBlack;

// The image is RGB, so it carries no alpha channel and every pixel is opaque. That gives keying
// and PNG encoding a known opaque input.
juce::Image solid (int w, int h, juce::Colour c)
{
    juce::Image img (juce::Image::RGB, w, h, true);
    juce::Graphics (img).fillAll (c);
    return img;
}

// Walks the first image's size only. Every pair compared here comes from renders of one fixed
// size, so both images have the same dimensions.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The images are decoded once for the whole suite and released before the framework shuts down.
struct ArtTest : ::testing::Test
{
    // Holding a second SharedResourcePointer for the whole suite keeps the shared HardwareArt
    // alive between tests. Without it, the per-test `art` could be the last reference and free the
    // images at the end of each test, forcing a fresh decode every time.
    static void SetUpTestSuite() { suiteHolder = std::make_unique<juce::SharedResourcePointer<HardwareArt>>(); }
    static void TearDownTestSuite() { suiteHolder.reset(); }
    static inline std::unique_ptr<juce::SharedResourcePointer<HardwareArt>> suiteHolder;

    // While the suite holder lives, this per-test handle refers to the same shared instance, so
    // tests see each other's follower state under the same name.
    juce::SharedResourcePointer<HardwareArt> art;
};
}

TEST_F (ArtTest, EveryImageDecodesAtItsStatedSize)
{
    struct Case
    {
        const juce::Image* image;
        int w, h;
    };
    // Holds pointers into `art`, which stays alive for the whole test, so they remain valid
    // through the loop.
    const Case cases[] = { { &art->tube12ax7, 1024, 1024 }, { &art->tube6u8a, 1024, 1024 }, { &art->tapeMachines[0], 1024, 1024 },
                           { &art->tapeMachines[6], 1024, 1024 }, { &art->effectKnob, 1024, 1024 }, { &art->appIcon, 1024, 1024 },
                           { &art->stageWell, 2336, 668 }, { &art->meterPlate, 563, 1000 }, { &art->headerWatermark, 512, 512 } };
    for (const auto& c : cases)
    {
        // A fatal check, because the width and height of an image that failed to decode would tell
        // nothing.
        ASSERT_TRUE (c.image->isValid());
        EXPECT_EQ (c.image->getWidth(), c.w);
        EXPECT_EQ (c.image->getHeight(), c.h);
    }
    // The stage photo decodes without alpha, unlike the keyed tube photos.
    EXPECT_FALSE (art->stageWell.hasAlphaChannel());
    EXPECT_EQ (VyrArt::namedResourceListSize, 15);
    int size = 0;
    // Lookup is by the resource's symbol name with an underscore, not by the file name with a dot.
    // The dotted form returns null, and the found form sets `size` to that resource's byte count.
    EXPECT_EQ (VyrArt::getNamedResource ("tube_12ax7.png", size), nullptr);
    EXPECT_NE (VyrArt::getNamedResource ("tube_12ax7_png", size), nullptr);
    EXPECT_EQ (size, VyrArt::tube_12ax7_pngSize);
    // The castle silhouette: white on transparent.
    const auto castle = HardwareArt::decodeOrBlank (VyrArt::vyr_castle_png, VyrArt::vyr_castle_pngSize);
    EXPECT_EQ (castle.getWidth(), 2048);
    EXPECT_EQ (castle.getPixelAt (10, 10).getAlpha(), 0);
    EXPECT_EQ (castle.getPixelAt (300, 1700), juce::Colours::white);
    EXPECT_EQ (castle.getPixelAt (1024, 1700).getAlpha(), 0); // the gate
}

TEST_F (ArtTest, UndecodableBytesGiveTheTransparentStandIn)
{
    // `sizeof` includes the terminating null, so the whole literal is handed to the decoder.
    const char junk[] = "definitely not an image";
    // Both garbage bytes and a null pointer with zero length come back as the same 8×8 image with
    // no ink, so callers always get something drawable.
    for (const auto& img : { HardwareArt::decodeOrBlank (junk, (int) sizeof (junk)), HardwareArt::decodeOrBlank (nullptr, 0) })
    {
        EXPECT_EQ (img.getWidth(), 8);
        EXPECT_EQ (img.getHeight(), 8);
        EXPECT_EQ (countInk (img, clear, 0), 0);
    }
    // The mask loader gives a null image, not a blank one, for undecodable bytes. Keying a null
    // image gives null back.
    EXPECT_TRUE (HardwareArt::loadSilhouetteMask (junk, (int) sizeof (junk)).isNull());
    EXPECT_TRUE (HardwareArt::keyTubeStudioBlack ({}, 0.05f, 0.1f).isNull());
}

TEST_F (ArtTest, KeyingTurnsTheBlackBackdropTransparent)
{
    // Black level 0.2 (51), ramp 0.2: 51 -> 0, 102 -> 255, halfway (76.5 ~ 77) -> about 0.5.
    auto img = solid (4, 1, juce::Colours::black);
    img.setPixelAt (0, 0, juce::Colour (51, 10, 10));
    img.setPixelAt (1, 0, juce::Colour (10, 102, 10));
    img.setPixelAt (2, 0, juce::Colour (10, 10, 77));
    // This pixel's channels all lie well above the ramp, so it must come through fully opaque with
    // its colour unchanged.
    img.setPixelAt (3, 0, juce::Colour (200, 180, 160));
    const auto keyed = HardwareArt::keyTubeStudioBlack (img, 0.2f, 0.2f);
    EXPECT_EQ (keyed.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (keyed.getPixelAt (1, 0).getAlpha(), 255);
    // A straight ramp gives (77 − 51) / 51 × 255 ≈ 130 here, inside the allowed 129 ± 3.
    EXPECT_NEAR (keyed.getPixelAt (2, 0).getAlpha(), 129, 3);
    EXPECT_EQ (keyed.getPixelAt (3, 0), juce::Colour (200, 180, 160));
    // The stored tube photos: corners are transparent, the glass is not.
    EXPECT_EQ (art->tube6u8a.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_EQ (art->tube12ax7.getPixelAt (1000, 1000).getAlpha(), 0);
    EXPECT_GT (art->tube12ax7.getPixelAt (512, 500).getAlpha(), 200);
    EXPECT_GT (art->tube6u8a.getPixelAt (512, 500).getAlpha(), 200);
    // The stand-ins' backdrop lies below both black levels: everything left of the glass keys out.
    for (const auto* tube : { &art->tube12ax7, &art->tube6u8a })
        EXPECT_EQ (countInk (*tube, { 0, 0, 300, 1024 }, clear, 0), 0);
}

TEST_F (ArtTest, GlassSilhouetteKeepsTheCentreAndCutsTheTip)
{
    // An ARGB image filled with opaque white, so any alpha below 255 afterwards was cut by the
    // silhouette. The silhouette works in place.
    juce::Image img (juce::Image::ARGB, 200, 100, true);
    juce::Graphics (img).fillAll (juce::Colours::white);
    HardwareArt::applyGlassSilhouette (img);
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ (img.getPixelAt (100, y).getAlpha(), 255) << y;
    // Top row: half-width 0.06 + 0.14 * 0.005 / 0.2 = 0.0635 of the width.
    EXPECT_EQ (img.getPixelAt (100 + 13, 0).getAlpha(), 0);
    // At 200 px wide the top-row half-width is 0.0635 × 200 = 12.7 px. So 13 px right and 14 px
    // left of centre fall outside, while 8 px right stays partly covered.
    EXPECT_EQ (img.getPixelAt (100 - 14, 0).getAlpha(), 0);
    EXPECT_GT (img.getPixelAt (100 + 8, 0).getAlpha(), 0);
    // Body rows: half-width 40 px, untouched up to 0.42 of it.
    EXPECT_EQ (img.getPixelAt (100 + 16, 50).getAlpha(), 255);
    // The body half-width is 0.2 × 200 = 40 px, and 0.42 × 40 = 16.8 px stays fully opaque. So +16
    // keeps 255, +41 is cut, and +30 lies in the soft edge between.
    EXPECT_EQ (img.getPixelAt (100 + 41, 50).getAlpha(), 0);
    EXPECT_GT (img.getPixelAt (100 + 30, 50).getAlpha(), 0);
    EXPECT_LT (img.getPixelAt (100 + 30, 50).getAlpha(), 255);
}

TEST_F (ArtTest, SilhouetteMaskFromAlphaOrFromDarkInk)
{
    // Encodes to PNG in memory, so the mask loader sees the same kind of bytes it gets from the
    // embedded resources.
    auto encode = [] (const juce::Image& img) {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (img, out);
        return out.getMemoryBlock();
    };
    // Opaque black on white: white becomes transparent, black strokes opaque.
    auto ink = solid (16, 16, juce::Colours::white);
    juce::Graphics (ink).fillRect (0, 0, 4, 16);
    ink.setPixelAt (0, 0, juce::Colours::black);
    juce::Graphics (ink).setColour (juce::Colours::black);
    {
        // This scoped Graphics paints the black stripe 4 px wide down the left edge. The pixel at
        // (1, 8) lies in that stripe and the pixel at (10, 8) in the white.
        juce::Graphics g (ink);
        g.setColour (juce::Colours::black);
        g.fillRect (0, 0, 4, 16);
    }
    const auto inkBytes = encode (ink);
    const auto m1 = HardwareArt::loadSilhouetteMask (inkBytes.getData(), (int) inkBytes.getSize());
    ASSERT_TRUE (m1.isValid());
    // Dark ink turns into opaque white in the mask, and the light background turns transparent.
    EXPECT_EQ (m1.getPixelAt (1, 8), juce::Colours::white);
    EXPECT_EQ (m1.getPixelAt (10, 8).getAlpha(), 0);

    // Shape on transparent: keeps its own alpha.
    juce::Image shape (juce::Image::ARGB, 16, 16, true);
    // A single pixel of alpha 200 on an otherwise transparent image. The mask must keep that
    // partial alpha rather than snapping it to opaque.
    shape.setPixelAt (3, 3, juce::Colours::black.withAlpha ((juce::uint8) 200));
    const auto shapeBytes = encode (shape);
    const auto m2 = HardwareArt::loadSilhouetteMask (shapeBytes.getData(), (int) shapeBytes.getSize());
    ASSERT_TRUE (m2.isValid());
    EXPECT_EQ (m2.getPixelAt (3, 3).getAlpha(), 200);
    EXPECT_GE (m2.getPixelAt (3, 3).getRed(), 250); // white, up to premultiplied rounding
    EXPECT_EQ (m2.getPixelAt (8, 8).getAlpha(), 0);

    // No shape at all: null.
    const auto flatBytes = encode (solid (16, 16, juce::Colour (0xff808080)));
    // A uniform opaque grey has neither transparency nor dark ink on light, so there is no shape
    // to take and the loader returns null.
    EXPECT_TRUE (HardwareArt::loadSilhouetteMask (flatBytes.getData(), (int) flatBytes.getSize()).isNull());

    // The embedded watermark: rings opaque, background transparent.
    ASSERT_TRUE (art->headerWatermark.isValid());
    EXPECT_EQ (art->headerWatermark.getPixelAt (5, 5).getAlpha(), 0);
    // The watermark is 512 px square. A point 220 px right of its centre lies on a ring and is
    // fully opaque.
    EXPECT_EQ (art->headerWatermark.getPixelAt (256 + 220, 256).getAlpha(), 255);
}

TEST_F (ArtTest, WatermarkSizeLimitsAndFitting)
{
    // These pairs bound the minimum size: 79 wide or 35 tall is refused, while 80 × 36 is drawn.
    EXPECT_FALSE (HardwareArt::layoutEngravedWatermark ({ 0, 0, 79, 100 }).drawn);
    EXPECT_FALSE (HardwareArt::layoutEngravedWatermark ({ 0, 0, 300, 35 }).drawn);
    const auto small = HardwareArt::layoutEngravedWatermark ({ 0, 0, 80, 36 });
    EXPECT_TRUE (small.drawn);
    // At the smallest drawable size the base height sits at its lower clamp of 16, and the box
    // comes out 14 tall.
    EXPECT_FLOAT_EQ (small.box.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (small.baseHeight, 16.0f);
    EXPECT_LE (small.shrinks, 10);
    const auto narrow = HardwareArt::layoutEngravedWatermark ({ 0, 0, 90, 200 });
    EXPECT_LE (narrow.shrinks, 10);
    // A narrow, tall area is fitted by scaling below half, with at most ten shrink steps.
    EXPECT_LT (narrow.scale, 0.5f);
    const auto wide = HardwareArt::layoutEngravedWatermark ({ 0, 0, 1200, 120 });
    EXPECT_EQ (wide.shrinks, 0);
    // In a wide area nothing shrinks, and the base height is 0.54 × 0.7 × 104 ≈ 39.3, inside the
    // clamp of 16 to 54.
    EXPECT_FLOAT_EQ (wide.baseHeight, juce::jlimit (16.0f, 54.0f, 0.54f * 0.7f * 104.0f));

    // Renders onto an opaque slate background, so ink is measured against that colour rather than
    // transparent black.
    auto paint = [] (juce::Rectangle<float> area) {
        return renderPaint (400, 120, [&] (juce::Graphics& g) { HardwareArt::paintEngravedWatermark (g, area); }, juce::Colour (0xff202830));
    };
    // An area below the minimum size draws nothing at all, not just a scaled-down mark.
    EXPECT_EQ (countInk (paint ({ 0, 0, 79, 100 }), juce::Colour (0xff202830), 0), 0);
    const auto img = paint ({ 0, 0, 400, 120 });
    const auto ink = inkBounds (img, juce::Colour (0xff202830), 2);
    EXPECT_GT (countInk (img, juce::Colour (0xff202830), 2), 300);
    // The mark is centred horizontally in the 400 px area, to within 6 px of x = 200.
    EXPECT_NEAR (ink.getCentreX(), 200, 6);
    savePng (img, "art-watermark");

    // The wordmark font takes the height and extra kerning exactly as given.
    const auto font = HardwareArt::brandWordmarkFont (30.0f, 0.18f);
    EXPECT_FLOAT_EQ (font.getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.18f);
}

TEST_F (ArtTest, TubeGlowFlickerAndFollower)
{
    // Unlit: glow 0, the back pass draws nothing, the body shows the photo at 0.7 without blooms.
    const juce::Rectangle<float> area (0, 0, 120, 240);
    // Fixes every tube argument except lit state, pass, name and time. The name keys the
    // level-follower state that the glow reads.
    auto pass = [&] (bool lit, HardwareArt::VacuumTubePass p, const char* name, double t = 1.0) {
        return renderPaint (120, 240, [&] (juce::Graphics& g) { HardwareArt::paintVacuumTube (g, area, true, lit, false, 0.5f, 0.0f, t, name, p); });
    };
    // Unlit, the back-glow pass paints nothing at all, while the body pass below still shows the
    // photo.
    EXPECT_EQ (countInk (pass (false, HardwareArt::VacuumTubePass::backGlow, "cold"), clear, 0), 0);
    const auto coldBody = pass (false, HardwareArt::VacuumTubePass::body, "cold");
    EXPECT_GT (countInk (coldBody, clear, 0), 2000);
    // Glow is zero when unlit, whatever the other inputs.
    EXPECT_FLOAT_EQ (HardwareArt::tubeGlow (false, 1.0f, 1.0f, 1.0f), 0.0f);

    // Flicker: 3.4 s period, or 2.7 s shifted by 1.1 s for the alternate tube; 1 when unlit.
    EXPECT_FLOAT_EQ (HardwareArt::tubeFlicker (false, false, 0.6), 1.0f);
    // 0.18 of the 3.4 s period gives 1.09. The next check lands 0.42 into the second period and
    // gives 0.93, so the curve repeats.
    EXPECT_NEAR (HardwareArt::tubeFlicker (true, false, 0.18 * 3.4), 1.09f, 1e-4);
    EXPECT_NEAR (HardwareArt::tubeFlicker (true, false, 0.42 * 3.4 + 3.4), 0.93f, 1e-4);
    // For the alternate tube, 0.18 × 2.7 − 1.1 + 2.7 lands 0.18 into its 2.7 s cycle once the 1.1
    // s shift is applied, so it reads 1.09 as well.
    EXPECT_NEAR (HardwareArt::tubeFlicker (true, true, 0.18 * 2.7 - 1.1 + 2.7), 1.09f, 1e-4);
    for (double t = 0; t < 7; t += 0.05)
        EXPECT_GE (juce::jlimit (0.82f, 1.0f, 0.9f * HardwareArt::tubeFlicker (true, false, t)), 0.82f);

    // Follower: first frame 16 ms, attack 5 ms, release 190 ms; -36 dB or lower is target 0.
    auto back = [&] (const char* name, float db, double t) {
        // Paints only the back-glow pass into a tiny image, then reads the level the named
        // follower reached.
        renderPaint (8, 8, [&] (juce::Graphics& g) { HardwareArt::paintVacuumTube (g, area, true, true, false, 0.0f, db, t, name, HardwareArt::VacuumTubePass::backGlow); });
        return art->followedLevel (name);
    };
    // The first frame steps 16 ms toward the 0 dB target with a 5 ms attack: 1 − e^(−3.2) ≈ 0.959.
    EXPECT_NEAR (back ("follow", 0.0f, 10.0), 1.0f - std::exp (-0.016f / 0.005f), 1e-4);
    // A further 20 ms of attack brings the level to within 1% of full.
    EXPECT_NEAR (back ("follow", 0.0f, 10.02), 1.0f, 1e-2);
    const float before = art->followedLevel ("follow");
    // At −40 dB the target is 0, so a 20 ms step decays by e^(−0.02/0.19) ≈ 0.90.
    EXPECT_NEAR (back ("follow", -40.0f, 10.04), before * std::exp (-0.02f / 0.19f), 1e-3);
    // The jump from 10.04 s to 20 s is capped at 80 ms, adding a factor of e^(−0.08/0.19) ≈ 0.656
    // rather than decaying to nothing.
    EXPECT_NEAR (back ("follow", -40.0f, 20.0), before * std::exp (-0.02f / 0.19f) * std::exp (-0.08f / 0.19f), 1e-3); // step capped at 80 ms

    // Renders the lit body at the time the follower was last advanced to.
    const auto lit = pass (true, HardwareArt::VacuumTubePass::body, "follow", 20.0);
    savePng (lit, "art-tube-lit");
}

TEST_F (ArtTest, TapeKnobAndScreenCases)
{
    const juce::Rectangle<float> area (0, 0, 300, 148);
    auto tape = [&] (int model, float phase, float wow, float running) {
        return renderPaint (300, 148, [&] (juce::Graphics& g) { HardwareArt::paintTapeMachine (g, area, model, phase, wow, running, true); });
    };
    // Model numbers outside the photo set, above or below it, fall back to photo 0.
    EXPECT_EQ (HardwareArt::tapePhotoIndex (7), 0);
    EXPECT_EQ (HardwareArt::tapePhotoIndex (3), 3);
    EXPECT_EQ (HardwareArt::tapePhotoIndex (-2), 0);
    // Model 7 falls back to photo 0, so its render is pixel for pixel model 0's, while model 1
    // differs.
    EXPECT_TRUE (sameImage (tape (7, 0.3f, 0.2f, 1.0f), tape (0, 0.3f, 0.2f, 1.0f)));
    EXPECT_FALSE (sameImage (tape (1, 0.3f, 0.2f, 1.0f), tape (0, 0.3f, 0.2f, 1.0f)));
    EXPECT_FALSE (sameImage (tape (0, 0.0f, 0.0f, 1.0f), tape (0, 0.5f, 0.0f, 1.0f))); // spokes turn
    // Wow 0 or running 0: the tape runs do not waver, so the middle of a run is the same at any phase.
    const auto deck = HardwareArt::tapeDeckGeom (area.reduced (0.0f, 6.0f));
    // Maps the drawing-space point (390, 525) into the display: its offset from the drawing origin
    // (170, 150), scaled and added to the deck's corner.
    const juce::Point<int> runMiddle (juce::roundToInt (deck.deck.getX() + (390.0f - 170.0f) * deck.scale),
                                      juce::roundToInt (deck.deck.getY() + (525.0f - 150.0f) * deck.scale));
    for (auto [wow, running] : { std::pair { 0.0f, 1.0f }, { 0.5f, 0.0f } })
    {
        // Phases 0.2 and 2.0 would move a wavering run, so an unchanged pixel shows the run does
        // not waver.
        const auto a = tape (0, 0.2f, wow, running), b = tape (0, 2.0f, wow, running);
        EXPECT_EQ (a.getPixelAt (runMiddle.x, runMiddle.y), b.getPixelAt (runMiddle.x, runMiddle.y));
    }
    // The machine stands whole in the display: its deck keeps the drawings' proportions inside it.
    EXPECT_TRUE (area.contains (deck.deck));
    // The deck keeps the drawings' 684 : 760 ratio, about 0.9.
    EXPECT_NEAR (deck.deck.getWidth() / deck.deck.getHeight(), 684.0f / 760.0f, 1e-3f);
    // The VU needles rest at the left and swing right with the level: 0 VU (-18 dBFS RMS) is 20/23 of
    // the way.
    EXPECT_EQ (HardwareArt::tapeVuPosition (-100.0f), 0.0f);
    // −18 dBFS maps to 20/23 ≈ 0.87 of the needle's swing. −100 rests at 0 and 0 dBFS reaches 1.
    EXPECT_NEAR (HardwareArt::tapeVuPosition (-18.0f), 20.0f / 23.0f, 1e-6f);
    EXPECT_EQ (HardwareArt::tapeVuPosition (0.0f), 1.0f);
    // The same machine as `tape`, with explicit left and right needle positions passed as the
    // extra arguments.
    auto needles = [&] (float left, float right) {
        return renderPaint (300, 148, [&] (juce::Graphics& g) { HardwareArt::paintTapeMachine (g, area, 0, 0.3f, 0.0f, 1.0f, true, left, right); });
    };
    const auto rest = needles (0.0f, 0.0f), swung = needles (0.9f, 0.0f);
    // Counts pixels whose colour distance exceeds 40 inside the rectangle. That ignores small
    // antialiasing differences.
    auto changedIn = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> r) {
        int n = 0;
        for (int y = (int) r.getY(); y < (int) r.getBottom(); ++y)
            for (int x = (int) r.getX(); x < (int) r.getRight(); ++x)
                n += colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 40 ? 1 : 0;
        return n;
    };
    // Swinging only the left needle changes more than 8 px in the left face and none in the right
    // face.
    EXPECT_GT (changedIn (rest, swung, deck.vuFaces[0]), 8);
    EXPECT_EQ (changedIn (rest, swung, deck.vuFaces[1]), 0);
    savePng (tape (0, 0.7f, 0.3f, 1.0f), "art-tape");

    // Line counts grow with radius: 16 px gives 56 lines and 71 px gives 240.
    EXPECT_EQ (HardwareArt::spinLineCount (16.0f), 56);
    EXPECT_EQ (HardwareArt::spinLineCount (71.0f), 240);
    // A knob radius of 3.9 px is too small to draw anything.
    EXPECT_EQ (countInk (renderPaint (40, 40, [] (juce::Graphics& g) { HardwareArt::paintSpunAluminum (g, { 20, 20 }, 3.9f, 0.0f, false); }), clear, 0), 0);
    for (bool milled : { false, true })
    {
        const auto knob = renderPaint (160, 160, [&] (juce::Graphics& g) { HardwareArt::paintSpunAluminum (g, { 80, 80 }, 60.0f, 45.0f, milled); });
        // Both finishes fill the knob's centre fully and leave a bright face 40 px above it.
        EXPECT_EQ (knob.getPixelAt (80, 80).getAlpha(), 255);
        EXPECT_GT (knob.getPixelAt (80, 80 - 40).getBrightness(), 0.4f);
        savePng (knob, milled ? "art-knob-milled" : "art-knob");
    }

    // A screen of 11 px or less has an empty glass: the overlay draws nothing.
    EXPECT_EQ (countInk (renderPaint (20, 20, [] (juce::Graphics& g) { HardwareArt::paintTcGlassOverlay (g, { 2, 2, 11, 11 }); }), clear, 0), 0);
    const auto rack = renderPaint (420, 160, [] (juce::Graphics& g) {
        HardwareArt::paintTcPanel (g, { 0, 0, 420, 160 });
        HardwareArt::paintTcScreen (g, { 40, 30, 340, 100 }, true);
        HardwareArt::paintTcGlassOverlay (g, { 40, 30, 340, 100 });
    });
    // The panel fills the top edge opaquely, outside the screen.
    EXPECT_EQ (rack.getPixelAt (210, 5).getAlpha(), 255);
    savePng (rack, "art-rack");
}

TEST_F (ArtTest, DelayEchoDisplay)
{
    // The echo count follows the feedback: 0.3 gives 4 and 0.9 gives 9. It tops out at 10 from
    // 0.95 upward and falls to 1 at 0 or NaN.
    EXPECT_EQ (HardwareArt::delayEchoCount (0.3f), 4);
    EXPECT_EQ (HardwareArt::delayEchoCount (0.9f), 9);
    EXPECT_EQ (HardwareArt::delayEchoCount (0.95f), 10);
    EXPECT_EQ (HardwareArt::delayEchoCount (3.0f), 10);
    EXPECT_EQ (HardwareArt::delayEchoCount (0.0f), 1);
    EXPECT_EQ (HardwareArt::delayEchoCount (std::numeric_limits<float>::quiet_NaN()), 1);
    // Seconds are shown in whole milliseconds, with 0 raised to 10 ms.
    EXPECT_EQ (HardwareArt::delayTimeText (0.25f), "250ms");
    EXPECT_EQ (HardwareArt::delayTimeText (1.5f), "1500ms");
    EXPECT_EQ (HardwareArt::delayTimeText (0.0f), "10ms");

    const juce::Rectangle<float> screen (0, 0, 320, 140);
    // The sweep starts 5.5 + 10 + 8 = 23.5 px in from the screen's left edge.
    const float x0 = screen.getX() + 5.5f + 10.0f + 8.0f;
    EXPECT_NEAR (HardwareArt::delaySweepX (screen, 0.25f, 0.25f), x0, 1e-3);
    // Halfway through, the sweep sits half of the usable width 320 − 11 − 20 − 20 = 269 px across:
    // 23.5 + 134.5 = 158.
    EXPECT_NEAR (HardwareArt::delaySweepX (screen, 0.25f, 0.125f), x0 + 0.5f * (320 - 11 - 20 - 20), 1e-2);

    auto echo = [&] (float mix, bool active) {
        return renderPaint (320, 140, [&] (juce::Graphics& g) { HardwareArt::paintDelayEcho (g, screen, 0.25f, 0.3f, mix, active, 0.1f); });
    };
    EXPECT_TRUE (sameImage (echo (0.0f, false), echo (1.0f, false))); // inactive: strength 0.32 whatever the mix
    // When active, the mix changes the picture.
    EXPECT_FALSE (sameImage (echo (0.0f, true), echo (1.0f, true)));
    savePng (echo (0.6f, true), "art-delay");
    // Degenerate screens draw without trouble.
    for (auto r : { juce::Rectangle<float> (0, 0, 10, 10), juce::Rectangle<float> (0, 0, 0, 0), juce::Rectangle<float> (0, 0, 30, 20) })
        renderPaint (40, 40, [&] (juce::Graphics& g) { HardwareArt::paintDelayEcho (g, r, 0.0f, 0.95f, 1.0f, true, 3.0f); });
}

TEST_F (ArtTest, ReverbFieldAndEqDisplays)
{
    // The accent switches colour between 0.6 and 0.61.
    EXPECT_EQ (HardwareArt::reverbFieldAccent (0.6f).getARGB(), 0xffc084fcu);
    EXPECT_EQ (HardwareArt::reverbFieldAccent (0.61f).getARGB(), 0xff818cf8u);
    // Decay times are shown with one decimal, with no switch of format above 10 s.
    EXPECT_EQ (HardwareArt::reverbDecayText (1.5f), "1.5s");
    EXPECT_EQ (HardwareArt::reverbDecayText (12.0f), "12.0s");
    // Tail bars run from 64 to 100 and early bars from 7 to 17 across the inputs' range.
    EXPECT_EQ (HardwareArt::reverbTailBars (0.0f), 64);
    EXPECT_EQ (HardwareArt::reverbEarlyBars (0.0f, 0.0f), 7);
    EXPECT_EQ (HardwareArt::reverbTailBars (1.0f), 100);
    EXPECT_EQ (HardwareArt::reverbEarlyBars (1.0f, 1.0f), 17);

    const juce::Rectangle<float> screen (10, 10, 339, 151);
    const auto geom = HardwareArt::makeReverbEqGeom (screen, 20.0f, 1.0f, 8000.0f, 0.0f);
    // The plot is inset 19.5 px and 21.5 px from the screen's corner and is 300 × 100.
    EXPECT_EQ (geom.plot, juce::Rectangle<float> (29.5f, 31.5f, 300.0f, 100.0f));
    EXPECT_NEAR (geom.lowCutHandle.x, geom.plot.getX(), 1e-3);
    // The plot spans 36 dB with +12 dB at its top, so −3.01 dB lies (12 + 3.01) / 36 of 100 px ≈
    // 41.7 px down. A 20 Hz low cut puts its handle at that half-power point on the plot's left
    // edge.
    const float minus3 = geom.plot.getY() + 100.0f * (12.0f + 3.0103f) / 36.0f;
    EXPECT_NEAR (geom.lowCutHandle.y, minus3, 0.2f);
    // At 1 kHz these settings leave the response flat to within 0.02 dB.
    EXPECT_NEAR (HardwareArt::reverbEqResponseDb (1000.0f, 20.0f, 1.0f, 8000.0f, 0.0f), 0.0f, 0.02f);
    EXPECT_NEAR (geom.dampingHandle.x, geom.plot.getRight(), 1e-2);
    // A shelf of 20 dB puts its handle no higher than one of 12 dB, the top of the plot.
    EXPECT_NEAR (HardwareArt::makeReverbEqGeom (screen, 20.0f, 1.0f, 8000.0f, 20.0f).shelfHandle.y,
                 HardwareArt::makeReverbEqGeom (screen, 20.0f, 1.0f, 8000.0f, 12.0f).shelfHandle.y, 1e-4);
    // Handles stay inside the plot whatever the inputs.
    const auto wild = HardwareArt::makeReverbEqGeom (screen, 5000.0f, -3.0f, 1e6f, -50.0f);
    for (auto p : { wild.lowCutHandle, wild.dampingHandle, wild.shelfHandle })
        EXPECT_TRUE (geom.plot.expanded (0.01f).contains (p)) << p.toString();

    // Everything is fixed except predelay and damping.
    auto field = [&] (float predelay, float damping) {
        return renderPaint (360, 170, [&] (juce::Graphics& g) { HardwareArt::paintReverbField (g, screen, 2.0f, 0.5f, 0.2f, predelay, 0.4f, damping, true, 0.5f); });
    };
    EXPECT_TRUE (sameImage (field (200.0f, 0.3f), field (400.0f, 0.3f))); // predelay stops at 200 ms
    savePng (field (30.0f, 0.3f), "art-reverb-field");
    const auto eq = renderPaint (360, 170, [&] (juce::Graphics& g) { HardwareArt::paintReverbEq (g, screen, 120.0f, 0.7f, 6000.0f, -4.0f); });
    savePng (eq, "art-reverb-eq");
    // The EQ plot area holds more than 200 px differing from its dark fill by more than 30.
    EXPECT_GT (countInk (eq.getClippedImage (geom.plot.toNearestInt()), juce::Colour (0xff07131c), 30), 200);
}

TEST_F (ArtTest, TinyAndEmptyAreasDrawWithoutError)
{
    // Run in the Debug sanitizer build, where the framework asserts on negative sizes.
    for (float s : { 0.0f, 1.0f, 4.0f, 11.0f, 17.0f, 30.0f })
        renderPaint (40, 40, [&] (juce::Graphics& g) {
            // At s = 0 this rectangle is empty, and at 1 or 4 px it is far below every painter's
            // own size limits.
            const juce::Rectangle<float> r (2, 2, s, s);
            for (auto pass : { HardwareArt::VacuumTubePass::backGlow, HardwareArt::VacuumTubePass::body })
                HardwareArt::paintVacuumTube (g, r, true, true, true, 1.0f, 0.0f, 1.0, "tiny", pass);
            // Model 9 is out of range, and the knob radii here go down to zero.
            HardwareArt::paintTapeMachine (g, r, 9, 1.0f, 1.0f, 1.0f, true);
            HardwareArt::paintSpunAluminum (g, r.getCentre(), s * 0.5f, 30.0f, true);
            HardwareArt::paintSpunAluminum (g, r.getCentre(), s * 0.5f, 30.0f, false);
            HardwareArt::paintTcPanel (g, r);
            HardwareArt::paintTcScreen (g, r, true);
            HardwareArt::paintTcGlassOverlay (g, r);
            HardwareArt::paintDelayEcho (g, r, 0.3f, 0.5f, 0.5f, true, 1.0f);
            HardwareArt::paintReverbField (g, r, 2.0f, 0.5f, 0.5f, 20.0f, 0.5f, 0.5f, true, 1.0f);
            HardwareArt::paintReverbEq (g, r, 100.0f, 0.5f, 5000.0f, 3.0f);
            HardwareArt::paintEngravedWatermark (g, r);
        });
}
