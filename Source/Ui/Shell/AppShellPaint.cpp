/*
 * Paints the shell behind and around its pages. It first draws a cached page background, with
 * holes cut where the output page or the edition's main view paint over it. It then draws either
 * the desktop header or, in the standalone full chain, the frame around the tabbed pages. The
 * desktop header comes from fixed coordinates plus the widths from headerGeometry and the current
 * bounds of the theme, layout, edition and window buttons, so wherever layout puts those buttons
 * is where their art lands. The theme index is re-read from the processor with acquire ordering on
 * each paint, and theme 5 gets the light variant.
 */
#include "Ui/Shell/AppShell.h"

#include "Core/PluginProcessor.h"
#include "Ui/Foundation/HardwareArt.h"
#include "Ui/Foundation/VyrLucide.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrTheme.h"
#include "Ui/MainView/BasicMasteringView.h"
#include "Ui/Shell/ExportInfoOverlay.h"
#include "Ui/Shell/ShellPainters.h"

using namespace vyrShell;

namespace
{
// Non-ASCII literals in drawn text go through fromUTF8. whiteA and blackA build translucent white
// or black from an 8-bit alpha (0x00 to 0xff).
juce::String utf8 (const char* s) { return juce::String::fromUTF8 (s); }
juce::Colour whiteA (int a) { return juce::Colours::white.withAlpha ((juce::uint8) a); }
juce::Colour blackA (int a) { return juce::Colours::black.withAlpha ((juce::uint8) a); }
// Returns the first ARGB value for the light theme and the second for every other theme.
juce::Colour pick (bool light, juce::uint32 l, juce::uint32 d) { return juce::Colour (light ? l : d); }

// Used to span one metal rocker across a pair of neighbouring buttons.
juce::Rectangle<float> unionOf (juce::Rectangle<int> a, juce::Rectangle<int> b) { return a.getUnion (b).toFloat(); }

// Text of the status block's rate line: "48.0 kHz", "44.10 kHz"; "44.1 kHz" before preparation.
juce::String rateText (double sampleRate)
{
    // Any rate under 1 kHz, zero included, gets the fixed text instead of a computed one.
    if (sampleRate < 1000.0)
        return "44.1 kHz";
    const double k = sampleRate / 1000.0;
    // One decimal when the kHz value is within 0.05 of a whole number, else two. 48000 gives k =
    // 48.0 and "48.0"; 44100 gives 44.1, which is 0.1 from 44, so two decimals.
    const bool whole = std::abs (k - std::round (k)) <= 0.05;
    return juce::String (k, whole ? 1 : 2) + " kHz";
}

// The '45 degree elbow' trace between two index marks.
juce::Path traceBetween (juce::Point<float> a, juce::Point<float> b)
{
    juce::Path p;
    p.startNewSubPath (a);
    const float dx = b.x - a.x, dy = b.y - a.y;
    // When the two points are within 0.6 px of sharing a row or column, a single straight segment
    // is enough.
    if (std::abs (dx) < 0.6f || std::abs (dy) < 0.6f)
    {
        p.lineTo (b);
        return p;
    }
    // The diagonal covers the smaller offset and a straight run takes the rest. For a=(0,0),
    // b=(10,4): m=4 and run=6, giving (6,0) then (10,4). For b=(3,8): run=0, so the diagonal comes
    // first to (3,3) and the final lineTo goes straight down to (3,8).
    const float m = juce::jmin (std::abs (dx), std::abs (dy));
    const float sx = dx < 0 ? -1.0f : 1.0f, sy = dy < 0 ? -1.0f : 1.0f;
    const float run = std::abs (dx) - m;
    p.lineTo (a.x + sx * run, a.y);
    p.lineTo (a.x + sx * (run + m), a.y + sy * m);
    p.lineTo (b);
    return p;
}
}

void AppShell::paint (juce::Graphics& g)
{
    // Every repaint anywhere in the window starts here: the background's gradients and glows are
    // drawn once into an image and copied from it.
    const int theme = processor.themeIndex.load (std::memory_order_acquire);
    {
        // Nothing of the background shows where the output page's analyser and meter paint.
        juce::Graphics::ScopedSaveState save (g);
        // (this is painting, so its window shows: the page's own flag says the rest)
        if (finalOutput.isVisible() && finalOutput.getParentComponent() == this)
            for (auto r : finalOutput.coveredArea())
                g.excludeClipRegion (r + finalOutput.getPosition());
        // Nor under the edition's main view, but for its rounded corners.
        if (mainView != nullptr && mainView->isVisible())
            for (auto r : mainView->coveredArea())
                g.excludeClipRegion (r + mainView->getPosition());
        // The lambda paints the full bounds with the theme's page background and is handed to
        // pageBackground along with the theme index. The clip exclusions above still apply because
        // the save state is in scope.
        pageBackground.draw (g, getLocalBounds(), theme, [&] (juce::Graphics& bg) { vyrFillPageBackground (bg, getLocalBounds(), theme); });
    }
    // Only one of the two chrome styles is painted. A standalone single-effect product and the
    // plug-in layout get no header or frame here.
    if (layoutMode == desktop)
        paintDesktopHeader (g);
    else if (standalone && processor.product == vyrProducts::fullChain)
        paintWindowFrame (g); // the frame around the full chain's tabbed pages; a single-effect
                              // page fills the window under its own strip instead
}

void AppShell::paintOverChildren (juce::Graphics& g)
{
    // Outside the frame and the desktop header nothing else draws the window buttons, so they
    // get the frame's look here, in the strip above the page.
    if (standalone && (processor.product != vyrProducts::fullChain))
        paintCornerButtons (g);
}

void AppShell::paintCornerButtons (juce::Graphics& g)
{
    for (auto* b : { &settingsButton, &fullscreenButton })
    {
        // The one-pixel expansion counts the outline stroke, which straddles the button's edge.
        // Buttons that are hidden or lie outside the repaint region are skipped.
        if (! b->isVisible() || ! g.clipRegionIntersects (b->getBounds().expanded (1)))
            continue;
        const auto r = b->getBounds().toFloat();
        g.setColour (juce::Colour (0xff2a2e35));
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (whiteA (0x29));
        g.drawRoundedRectangle (r, 6.0f, 1.0f);
        // The icon inset is at most 8 px and shrinks on small buttons: 32 px tall gives 8, 24 px
        // tall gives 6.
        const auto icon = r.reduced (juce::jmin (8.0f, r.getHeight() / 4.0f));
        if (b == &settingsButton)
            vyrLucide::drawSettings (g, icon, whiteA (0xc7));
        else if (topLevelIsFullScreen())
            vyrLucide::drawMinimize2 (g, icon, whiteA (0xc7));
        else
            vyrLucide::drawMaximize2 (g, icon, whiteA (0xc7));
    }
}

void AppShell::paintWindowFrame (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    // The frame is at most 1200 px wide and centred. At W=1400, x=100 and width=1200. At W=1000,
    // (W-1200)/2 is negative, so x clamps to 0 and width is 1000.
    const int x = juce::jmax (0, (W - 1200) / 2);
    const int width = juce::jmin (W, 1200);
    // The frame starts 40 px down. It is 800 px tall when the window is at least 840 px tall,
    // otherwise it reaches the window's bottom (H=700 gives 660).
    const int height = H < 840 ? H - 40 : 800;
    const juce::Rectangle<float> frame ((float) x, 40.0f, (float) width, (float) height);

    g.setColour (whiteA (0x1a));
    g.drawRoundedRectangle (frame, 8.0f, 1.0f);

    // The title strip is 28 px tall, or the whole frame height if that is less. It is not drawn
    // when the height is zero or negative.
    const int b = juce::jmin (height, 28);
    if (b > 0)
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2c3038), 40.0f, juce::Colour (0xff1a1d23), 40.0f + (float) b));
        g.fillRect (juce::Rectangle<float> ((float) x, 40.0f, (float) width, (float) b));
    }
    // The three dots are 10 px across and 14 px apart. y=49 centres them in the 40 to 68 strip.
    const juce::uint32 dots[3] = { 0xffff5f57, 0xfffebc2e, 0xff28c840 };
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (juce::Colour (dots[i]));
        g.fillEllipse ((float) (x + 8 + 14 * i), 49.0f, 10.0f, 10.0f);
    }
    g.setColour (whiteA (0xb2));
    g.setFont (juce::Font (11.0f));
    // The caption starts 52 px in, after the dots, and stops 80 px before the frame's right edge.
    // Its width clamps at 0 on narrow frames.
    g.drawText (processor.getName() + utf8 ("  \xc2\xb7  ") + familyMotto(), x + 52, 40, juce::jmax (width - 132, 0), juce::jmax (b, 0),
                juce::Justification::centred, true);

    paintCornerButtons (g);
}

void AppShell::paintDesktopHeader (juce::Graphics& g)
{
    const int W = getWidth();
    const int theme = processor.themeIndex.load (std::memory_order_acquire);
    const bool light = theme == 5;
    const auto accent = vyrShellAccent (theme);
    // The geometry supplies the icon tile width (mark), the span from the title's left edge to the
    // end of the status block (rest2), and the widths of the mode, status and title blocks. K is
    // read but not used.
    const auto h = headerGeometry();
    const int n = h.K, mark = h.icon, rest2 = h.L, band = h.modeBlock, statusW = h.statusBlock, titleW = h.titleBlock,
              x0 = h.titleX;
    // The status block is right-aligned inside the span that starts at the title's x.
    const int statusX = x0 + rest2 - statusW;
    // The plate is inset 16 px from each side of the window. Its width clamps at 0 when the window
    // is narrower than 32 px.
    const float N = (float) juce::jmax (W - 32, 0);
    juce::ignoreUnused (n);

    // plate
    const juce::Rectangle<float> plate (16.0f, 12.0f, N, 128.0f);
    g.setColour (blackA (light ? 0x2e : 0x8c));
    // A drop shadow: the same rounded shape, 5 px lower, drawn before the plate so the plate
    // covers all but its bottom edge.
    g.fillRoundedRectangle (16.0f, 17.0f, N, 128.0f, 11.0f);
    {
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (plate, 11.0f);
        // Everything up to the end of this scope is clipped to the plate's rounded outline, so the
        // sheen and strips stay inside its corners.
        g.reduceClipRegion (clip);

        juce::ColourGradient body (pick (light, 0xff7a877e, 0), 16.0f, 12.0f, pick (light, 0xff4a544b, 0xff0a0c10), 16.0f, 140.0f, false);
        // For non-light themes the first gradient is replaced outright, with its top colour tinted
        // 7% toward the theme's accent. Only the 0.42 stop added next is shared by both variants.
        if (! light)
            body = juce::ColourGradient (juce::Colour (0xff2a303c).interpolatedWith (accent, 0.07f), 16.0f, 12.0f,
                                         juce::Colour (0xff0a0c10), 16.0f, 140.0f, false);
        body.addColour (0.42, pick (light, 0xff5e6a62, 0xff161a22));
        g.setGradientFill (body);
        g.fillRoundedRectangle (plate, 11.0f);
        paintMillBrush (g, plate, light);
        // A white sheen fades out over the top 48.64 px of the plate.
        g.setGradientFill (juce::ColourGradient::vertical (whiteA (light ? 0x24 : 0x12), 12.0f, whiteA (0), 60.64f));
        g.fillRect (16.0f, 12.0f, N, 48.64f);
        g.setColour (blackA (light ? 0x47 : 0x80));
        g.drawRoundedRectangle (22.0f, 17.0f, juce::jmax (N - 12.0f, 0.0f), 118.0f, 7.0f, 1.15f);
        g.setColour (whiteA (light ? 0x2e : 0x14));
        g.drawRoundedRectangle (22.0f, 18.15f, juce::jmax (N - 12.0f, 0.0f), 118.0f, 7.0f, 0.85f);
        g.setColour (whiteA (light ? 0x42 : 0x29));
        // A highlight hairline along the top edge, a shadow line near the bottom, then the accent
        // strip and its soft glow just under the top. Each is inset further so their ends fall
        // inside the rounded corners.
        g.fillRect (32.0f, 13.0f, juce::jmax (N - 32.0f, 0.0f), 1.15f);
        g.setColour (blackA (0x94));
        g.fillRect (32.0f, 137.8f, juce::jmax (N - 32.0f, 0.0f), 1.4f);
        g.setColour (accent.withAlpha ((juce::uint8) 0xc7));
        g.fillRoundedRectangle (38.0f, 13.8f, juce::jmax (N - 44.0f, 0.0f), 2.2f, 0.9f);
        g.setColour (accent.withAlpha ((juce::uint8) 0x38));
        g.fillRect (52.0f, 15.6f, juce::jmax (N - 72.0f, 0.0f), 6.5f);
    }
    g.setColour (blackA (light ? 0x52 : 0x9e));
    g.drawRoundedRectangle (plate, 11.0f, 1.15f);
    g.setColour (whiteA (light ? 0x29 : 0x12));
    // A faint light line just inside the plate's dark outline gives the edge a bevel.
    g.drawRoundedRectangle (17.1f, 13.1f, juce::jmax (N - 2.2f, 0.0f), 125.8f, 10.0f, 0.8f);

    // schematic
    {
        const int tw = headerTitleWidth();
        const int right = (int) N - 344;
        const int w0 = tw + 146;
        // The schematic fills the space between the title and the right-hand 344 px. With tw=200
        // and N=1400: w0=346 and right=1056. right-374=682 is at least 220, so left=374 and
        // sw=682. When there isn't room, left falls back to 402 for a long title or to w0+16
        // otherwise.
        const int left = right - (w0 + 28) >= 220 ? w0 + 28 : (tw > 240 ? 402 : w0 + 16);
        const int sw = right - left;
        // The schematic is skipped entirely when less than 168 px would remain for it.
        if (sw >= 168)
        {
            juce::Graphics::ScopedSaveState save (g);
            juce::Path clip;
            clip.addRoundedRectangle (plate, 11.0f);
            g.reduceClipRegion (clip);
            // The 112 px square holding the icon tile is kept free of schematic lines.
            g.excludeClipRegion ({ 24, 20, 112, 112 });
            paintTubeSchematic (g, { (float) left, 12.0f, (float) sw, 128.0f }, accent, light);
        }
    }

    // icon tile
    g.setColour (accent.withAlpha ((juce::uint8) 0x2e));
    // A halo 2 px larger on each side than the tile, in translucent accent.
    g.fillRoundedRectangle (30.0f, 26.0f, (float) juce::jmax (mark + 4, 0), 100.0f, 20.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);
    g.setColour (juce::Colour (0xff123a6e));
    // The tile's corner radius scales with its width (0.22 × mark), so the rounding keeps its
    // proportions as mark changes.
    g.fillRoundedRectangle (32.0f, 28.0f, (float) juce::jmax (mark, 0), 96.0f, 0.22f * (float) juce::jmax (mark, 0));
    {
        const auto& icon = art->appIcon;
        // The icon is drawn only with real pixel sizes and a positive tile width, which also keeps
        // the scale below free of division by zero.
        if (icon.isValid() && icon.getWidth() > 0 && icon.getHeight() > 0 && mark > 0)
        {
            // The larger of the two scales fills the mark × 96 tile, centred, with any overflow on
            // one axis. A 512 × 512 icon in a 96-wide tile gets k=0.1875 and becomes 96 × 96.
            const float k = juce::jmax ((float) mark / (float) icon.getWidth(), 96.0f / (float) icon.getHeight());
            const float iw = (float) icon.getWidth() * k, ih = (float) icon.getHeight() * k;
            const float cx = 32.0f + (float) mark / 2.0f, cy = 28.0f + 48.0f;
            g.drawImageTransformed (icon, juce::AffineTransform::scale (k).translated (cx - iw / 2.0f, cy - ih / 2.0f));
        }
    }
    g.setColour (whiteA (0x47));
    // The outline sits 1 px inside the tile, with its radius reduced by 1 to stay concentric.
    g.drawRoundedRectangle (33.0f, 29.0f, (float) juce::jmax (mark - 2, 0), 94.0f, juce::jmax (0.22f * (float) mark - 1.0f, 0.0f), 1.2f);

    // title block
    if (titleW > 0)
    {
        // Title text is drawn only when the geometry gave the title block a width. The short
        // accent dash at y=107.4 leads into the motto line.
        g.setColour (accent.withAlpha ((juce::uint8) (light ? 0xe6 : 0xcc)));
        g.setFont (HardwareArt::brandWordmarkFont (36.0f, 0.1f));
        g.drawText ("Kaldun", x0, 34, titleW, 34, juce::Justification::bottomLeft, true);
        g.setColour (vyrTheme (theme).brightAccentColour());
        g.setFont (juce::Font (30.0f, juce::Font::bold));
        g.drawText ("Tolvaren", x0, 68, titleW, 32, juce::Justification::topLeft, true);
        g.setColour (accent.withAlpha ((juce::uint8) 0xcc));
        g.fillRoundedRectangle ((float) x0, 107.4f, 16.0f, 1.4f, 0.7f);
        g.setColour (pick (light, 0xff2a342f, 0x9ed4d8de));
        g.setFont (juce::Font (11.0f).withExtraKerningFactor (0.04f));
        g.drawText (familyMotto(), x0 + 22, 100, juce::jmax (titleW - 22, 0), 16, juce::Justification::centredLeft, true);
    }

    // grooves
    for (int gx : { x0 + titleW + 8, x0 + rest2 - band - 8, statusX - 6 })
    {
        g.setColour (blackA (light ? 0x38 : 0x80));
        g.fillRect ((float) gx, 30.0f, 1.15f, 94.0f);
        g.setColour (whiteA (light ? 0x29 : 0x12));
        g.fillRect ((float) gx + 1.15f, 30.0f, 1.0f, 94.0f);
    }

    // identity knobs
    {
        // The recess behind the theme knobs covers the union of all six buttons' bounds.
        juce::Rectangle<int> all = themeButtons[0].getBounds();
        for (auto& b : themeButtons)
            all = all.getUnion (b.getBounds());
        // Negative trims widen the recess by 8 px on each side, and the expansion adds 6 px above
        // and below.
        const auto recess = all.toFloat().withTrimmedLeft (-8.0f).withTrimmedRight (-8.0f).expanded (0.0f, 6.0f);
        paintRecess (g, recess, 14.0f, light);

        const auto ringInk = light ? juce::Colour (0xff1e2a24).interpolatedWith (accent, 0.22f) : accent;
        const float ringAlpha = light ? 0.14f : 0.15f;
        const int traceAlpha = light ? 0x17 : 0x14, dotAlpha = light ? 0x1f : 0x21;

        juce::Point<float> lastMark;
        bool haveMark = false;
        // First pass: each knob's ring and the index mark 3.2 px below it. Each mark after the
        // first is joined to the previous drawn mark by an elbow trace.
        for (int l = 0; l < 6; ++l)
        {
            const auto bb = themeButtons[l].getBounds().toFloat();
            // A button without size is skipped, and the next trace then joins the last mark that
            // was drawn.
            if (bb.getWidth() <= 0.0f || bb.getHeight() <= 0.0f)
                continue;
            const float cx = bb.getCentreX(), cy = bb.getCentreY(), r = juce::jmin (bb.getWidth(), bb.getHeight()) / 2.0f;
            g.setColour (withAlphaF (ringInk, ringAlpha));
            g.drawEllipse (cx - r, cy - r, 2 * r, 2 * r, 1.0f);
            g.setColour (withAlphaF (ringInk, 0.55f * ringAlpha));
            g.drawEllipse (cx - 0.78f * r, cy - 0.78f * r, 1.56f * r, 1.56f * r, 0.7f);
            const juce::Point<float> markPt (cx, cy + r + 3.2f);
            g.setColour (ringInk.withAlpha ((juce::uint8) dotAlpha));
            g.drawEllipse (markPt.x - 1.9f, markPt.y - 1.9f, 3.8f, 3.8f, 0.85f);
            g.drawEllipse (markPt.x - 0.684f, markPt.y - 0.684f, 1.368f, 1.368f, 0.65f);
            if (haveMark)
            {
                g.setColour (ringInk.withAlpha ((juce::uint8) traceAlpha));
                g.strokePath (traceBetween (lastMark, markPt),
                              juce::PathStrokeType (0.65f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
            }
            lastMark = markPt;
            haveMark = true;
        }

        for (int l = 0; l < 6; ++l)
        {
            const auto bb = themeButtons[l].getBounds().toFloat();
            if (bb.getWidth() <= 0.0f || bb.getHeight() <= 0.0f)
                continue;
            const auto A = vyrShellAccent (l);
            // The knob face is 4 px smaller than the button's shorter side. A 28 px button gives
            // d=24, a jewel of 8.16 and a selection glow of 18.16.
            const float d = juce::jmin (bb.getWidth(), bb.getHeight()) - 4.0f;
            const juce::Rectangle<float> knob (bb.getX() + (bb.getWidth() - d) / 2.0f, bb.getY() + (bb.getHeight() - d) / 2.0f, d, d);
            // Selection compares against the live theme index, so the lit knob always matches the
            // theme this paint uses.
            const bool selected = l == processor.themeIndex.load (std::memory_order_acquire);

            g.setColour (blackA (light ? 0x2e : 0x80));
            g.fillEllipse (knob.translated (0.0f, 1.2f));
            g.setGradientFill (juce::ColourGradient::vertical (pick (light, 0xffc5cec6, 0xff2a303c), knob.getY(),
                                                               pick (light, 0xff8f9e93, 0xff12151c), knob.getBottom()));
            g.fillEllipse (knob);
            {
                juce::Graphics::ScopedSaveState save (g);
                juce::Path clip;
                clip.addEllipse (knob);
                g.reduceClipRegion (clip);
                paintMillBrush (g, knob, light);
            }
            g.setColour (blackA (light ? 0x47 : 0x8c));
            g.drawEllipse (knob.reduced (0.4f), 1.15f);
            g.setColour (whiteA (light ? 0x33 : 0x1a));
            g.drawEllipse (knob.reduced (1.8f), 0.85f);

            const float j = 0.34f * d;
            const auto c = knob.getCentre();
            const juce::Rectangle<float> jewel (c.x - j / 2.0f, c.y - j / 2.0f, j, j);
            if (selected)
            {
                g.setColour (A.withAlpha ((juce::uint8) 0x66));
                g.fillEllipse (c.x - (j + 10.0f) / 2.0f, c.y - (j + 10.0f) / 2.0f, j + 10.0f, j + 10.0f);
                g.setColour (A.withAlpha ((juce::uint8) 0xe6));
                g.drawEllipse (knob.reduced (2.2f), 1.35f);
            }
            // Unselected jewels are dimmed, less so on the light theme (0.42 alpha versus 0.28).
            g.setColour (A.withAlpha (selected ? 1.0f : (light ? 0.42f : 0.28f)));
            g.fillEllipse (jewel);
            g.setColour (vyrLighten (A, 0.71428573f).withAlpha ((juce::uint8) (selected ? 0xb2 : 0x38)));
            g.drawEllipse (jewel.reduced (0.4f), 0.9f);
            // The highlight is a smaller disc offset toward the jewel's top-left. Its size clamps
            // at 0 so a tiny jewel draws no highlight.
            const float s = 0.32f * j;
            g.setColour (whiteA (selected ? 0xa6 : 0x38));
            const float hd = juce::jmax (j - 2.0f * s, 0.0f);
            g.fillEllipse (jewel.getX() + s - 1.0f, jewel.getY() + s - 1.15f, hd, hd);
        }

        const auto& rec = vyrTheme (processor.themeIndex.load (std::memory_order_acquire));
        const auto nameFont = juce::Font (9.0f, juce::Font::bold).withExtraKerningFactor (0.2f);
        g.setFont (nameFont);
        g.setColour (blackA (light ? 0x2e : 0x73));
        // The theme name is drawn twice: a shadow copy shifted 1 px right and 1 px down, then the
        // coloured text. A null name draws as empty text.
        g.drawText (rec.name != nullptr ? rec.name : "", juce::Rectangle<float> (recess.getX() + 1.0f, recess.getBottom() + 3.0f, recess.getWidth(), 12.0f),
                    juce::Justification::centred, true);
        g.setColour (light ? juce::Colour (0xb81a1a1a) : rec.brightAccentColour().withAlpha ((juce::uint8) 0xc7));
        g.drawText (rec.name != nullptr ? rec.name : "", juce::Rectangle<float> (recess.getX(), recess.getBottom() + 2.0f, recess.getWidth(), 12.0f),
                    juce::Justification::centred, true);
    }

    // layout switch
    paintMetalRocker (g, unionOf (plugInButton.getBounds(), desktopButton.getBounds()), layoutMode == desktop ? 1 : 0, light, accent);
    for (int i = 0; i < 2; ++i)
    {
        auto& b = i == 0 ? plugInButton : desktopButton;
        // Button 0 is lit in the plug-in layout and button 1 in any other layout.
        const bool selected = (i == 0) == (layoutMode == plugIn);
        const auto bb = b.getBounds();
        const int iw = juce::jmax (bb.getWidth() - 8, 0), ih = juce::jmax (bb.getHeight() - 8, 0), m = juce::jmin (ih, 16);
        // The 13 px icon is centred across the inset button and within its top band of m px, and
        // the label fills the height below. A 60 × 44 button gives iw=52, ih=36 and m=16: the icon
        // is 19.5 px in from the inner edge and the label is 20 px tall.
        const juce::Rectangle<float> iconBox ((float) bb.getX() + 4.0f + (float) (iw - 13) / 2.0f,
                                              (float) bb.getY() + 4.0f + (float) (m - 13) / 2.0f, 13.0f, 13.0f);
        const auto iconColour = selected ? accent : pick (light, 0xa62a342f, 0x7affffff);
        if (i == 0)
            vyrLucide::drawMaximize2 (g, iconBox, iconColour);
        else
            vyrLucide::drawMonitor (g, iconBox, iconColour);
        g.setColour (selected ? pick (light, 0xff1a1a1a, 0xf0ffffff) : pick (light, 0xff2a342f, 0x94ffffff));
        g.setFont (juce::Font (9.0f, juce::Font::bold).withExtraKerningFactor (0.1f));
        g.drawText (i == 0 ? "PLUGIN" : "DESKTOP", bb.getX() + 4, bb.getY() + 4 + m, iw, ih - m, juce::Justification::centred, true);
    }

    // edition switch
    paintMetalRocker (g, unionOf (basicButton.getBounds(), proButton.getBounds()), pro ? 1 : 0, light, accent);
    // Labels only; the rocker art under them has already been painted.
    auto rockerLabel = [&] (juce::TextButton& b, bool on, bool isPro)
    {
        g.setColour (on ? (light ? juce::Colour (0xff1a1a1a) : juce::Colours::white) : pick (light, 0xb22a342f, 0x85ffffff));
        g.setFont (juce::Font (10.0f, juce::Font::bold).withExtraKerningFactor (isPro ? 0.12f : 0.04f));
        g.drawText (isPro ? "PRO" : "BASIC", b.getBounds(), juce::Justification::centred, true);
    };
    rockerLabel (basicButton, ! pro, false);
    rockerLabel (proButton, pro, true);

    // status block
    {
        const double t = juce::Time::getMillisecondCounterHiRes();
        // phi swings between 0.1 and 1.0 with a period of about 1.5 s (2π / 0.0042 ms). It changes
        // only when something repaints the header.
        const float phi = 0.55f + 0.45f * (float) std::sin (0.0042 * t);
        // A recessed pill holding a pulsing dot: a wide faint halo and a smaller brighter core,
        // both scaled by phi.
        paintRecess (g, { (float) statusX, 40.0f, (float) statusW, 22.0f }, 7.0f, light);
        g.setColour (withAlphaF (juce::Colour (0xff34d399), 0.28f * phi));
        g.fillEllipse ((float) statusX + 5.0f, 44.4f, 13.2f, 13.2f);
        g.setColour (withAlphaF (juce::Colour (0xff6ee7b7), 0.55f + 0.45f * phi));
        g.fillEllipse ((float) statusX + 8.0f, 47.4f, 7.2f, 7.2f);
        g.setColour (pick (light, 0xff14532d, 0xffbbf7d0));
        g.setFont (juce::Font (8.5f, juce::Font::bold).withExtraKerningFactor (0.18f));
        g.drawText ("DSP LIVE", statusX + 18, 40, juce::jmax (statusW - 18, 0), 22, juce::Justification::centredLeft, true);
        g.setColour (pick (light, 0xb21a1a1a, 0x8cd4d8de));
        g.setFont (juce::Font (9.0f).withExtraKerningFactor (0.06f));
        // The sample rate line uses rateText, so before preparation it shows the default text.
        g.drawText (rateText (processor.getSampleRate()) + utf8 ("  \xc2\xb7  32-bit"), statusX, 70, statusW, 14,
                    juce::Justification::centredLeft, true);
        g.setColour (pick (light, 0x8c2f3a34, 0x52ffffff));
        g.setFont (juce::Font (8.0f).withExtraKerningFactor (0.18f));
        g.drawText (utf8 ("v1.0  \xc2\xb7  NATIVE"), statusX, 88, statusW, 12, juce::Justification::centredLeft, true);
    }

    // header buttons
    if (standalone)
    {
        const auto ink = pick (light, 0xff2a342f, 0xb8ffffff);
        const auto sb = settingsButton.getBounds().toFloat();
        paintRecess (g, sb, 8.0f, light);
        vyrLucide::drawSettings (g, sb.reduced (7.0f), ink);
        const auto fb = fullscreenButton.getBounds().toFloat();
        // In fullscreen the button is filled and outlined in the accent to show that mode is on;
        // otherwise it gets the same recess as the settings button.
        if (topLevelIsFullScreen())
        {
            g.setColour (accent.withAlpha ((juce::uint8) (light ? 0x38 : 0x47)));
            g.fillRoundedRectangle (fb, 8.0f);
            g.setColour (accent);
            g.drawRoundedRectangle (fb.reduced (0.5f), 8.0f, 1.1f);
            vyrLucide::drawMinimize2 (g, fb.reduced (7.0f), accent);
        }
        else
        {
            paintRecess (g, fb, 8.0f, light);
            vyrLucide::drawMaximize2 (g, fb.reduced (7.0f), ink);
        }
    }
}
