#include "Ui/Controls/OutputAnalyzerView.h"

#include "Core/PluginProcessor.h"
#include "Ui/Controls/GhostButton.h"
#include "Ui/Foundation/VyrInfoOverlay.h"
#include "Ui/Foundation/VyrLucide.h"
#include "Ui/Foundation/VyrPixelFill.h"
#include "Ui/Foundation/VyrTheme.h"

#include <cmath>
#include <cstring>

bool gOutputShowSpectrum = true;

using juce::Colour;
using juce::Rectangle;

namespace
{
constexpr float kSignalFloor = 3.1622778e-5f; // -90 dBFS
constexpr double kBarStepSeconds = 0.02;      // bars move 0.8 / 0.2 per 20 ms
constexpr double kMaxCatchUpSeconds = 2.0;
const Colour inkLight (0xff1a1a1a), dimInkLight (0xff2f4639);

float louder (const std::atomic<float>* pair) noexcept
{
    const float a = pair[0].load (std::memory_order_acquire), b = pair[1].load (std::memory_order_acquire);
    return juce::jmax (std::isnan (a) ? 0.0f : a, std::isnan (b) ? 0.0f : b);
}

float xOf (double f, float W)
{
    return (float) ((std::log10 (juce::jlimit (20.0, 20000.0, f)) - std::log10 (20.0)) / 3.0) * W;
}

Colour darkened (Colour c, float a)
{
    auto f = [a] (juce::uint8 v)
    { return (juce::uint8) (int) ((float) v / (1.0f + a)); };
    return Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

Colour alpha (Colour c, int a) { return c.withAlpha ((juce::uint8) a); }

// The bars' band edges, 20 Hz to 20 kHz in equal steps of log frequency (so equal widths on the
// log axis); made once.
double barEdge (int i)
{
    static const auto edges = []
    {
        std::array<double, OutputAnalyzerView::numBars + 1> e {};
        for (int k = 0; k <= OutputAnalyzerView::numBars; ++k)
            e[(size_t) k] = std::pow (10.0, std::log10 (20.0) + 3.0 * k / OutputAnalyzerView::numBars);
        return e;
    }();
    return edges[(size_t) i];
}
Colour white (int a) { return juce::Colours::white.withAlpha ((juce::uint8) a); }
Colour black (int a) { return juce::Colours::black.withAlpha ((juce::uint8) a); }
}

OutputAnalyzerView::OutputAnalyzerView (VyrAudioProcessor& p)
    : processor (p), levelToken (p.levelReaders)
{
    ghostBtn (spectrumButton);
    spectrumButton.setClickingTogglesState (true);
    spectrumButton.setToggleState (gOutputShowSpectrum, juce::dontSendNotification);
    spectrumButton.setTooltip ("EQ-style log-frequency spectrum fill");
    spectrumButton.onClick = [this]
    {
        gOutputShowSpectrum = spectrumButton.getToggleState();
        spectrumButton.setToggleState (gOutputShowSpectrum, juce::dontSendNotification);
        repaint();
    };
    addAndMakeVisible (spectrumButton);
    barClock.stepSeconds = kBarStepSeconds;
    startTimer (20);
}

OutputAnalyzerView::~OutputAnalyzerView()
{
    stopTimer();
    vyrMeter::setSpectrumShown (processor, spectrumOpen, false);
}

juce::String OutputAnalyzerView::loudnessText (float lufs)
{
    if (! std::isfinite (lufs) || lufs <= -100.0f)
        return juce::String::fromUTF8 ("-\xe2\x88\x9e");
    return vyrMeter::oneDecimal (lufs);
}

Colour OutputAnalyzerView::loudnessColour (float lufs)
{
    return Colour (lufs >= -9.0f ? 0xffff5252 : (lufs >= -16.0f ? 0xffccff00 : 0xff00afff));
}

float OutputAnalyzerView::bandLevel (const float* spectrum, double sampleRate, double fa, double fb) noexcept
{
    const double nyquist = juce::jmax (sampleRate / 2.0, 1000.0);
    const double level = vyrMeter::bandMagnitude (spectrum, nyquist / 4096.0, fa, fb);
    if (! std::isfinite (level))
        return 0.0f;
    const double db = juce::jmax (20.0 * std::log10 (juce::jmax (level, 0.0) + 1e-12), -100.0);
    return juce::jlimit (0.0f, 1.0f, (float) ((db + 90.0) / 90.0));
}

void OutputAnalyzerView::resized()
{
    const int W = getWidth();
    spectrumButton.setBounds (W < 75 ? 8 : W - 66, 6, 58, 16);
    spectrumButton.toFront (false);
}

void OutputAnalyzerView::timerCallback()
{
    const float pk = louder (processor.meters.outPeak) + 1e-12f;
    const float peakDb = pk > 0.0f ? juce::jlimit (-100.0f, vyrMeter::kMaxDb, 20.0f * std::log10 (pk)) : -100.0f;
    peakHold.update (peakDb, clock(), kMaxCatchUpSeconds);

    if (spectrumButton.getToggleState() != gOutputShowSpectrum)
        spectrumButton.setToggleState (gOutputShowSpectrum, juce::dontSendNotification);

    const bool visible = vyrVisibleInScroll (*this);
    vyrMeter::setSpectrumShown (processor, spectrumOpen, visible);
    if (visible && needsRepaint())
        repaint();
}

OutputAnalyzerView::Shown OutputAnalyzerView::shownNow() const
{
    using vyrMeter::load;
    auto& m = processor.meters;
    if (louder (m.outPeak) < kSignalFloor)
    {
        // Silent output shows no bars, traces or RMS, and the readouts to one decimal: only a
        // change of what those texts read asks for a repaint (the audio thread keeps moving the
        // scope's write position and publishing tiny levels while the transport stands).
        auto lufs = [] (float v)
        {
            if (! std::isfinite (v) || v <= -100.0f)
                return -10000.0f;
            return 4.0f * std::round (v * 10.0f) + (v >= -9.0f ? 2.0f : (v >= -16.0f ? 1.0f : 0.0f)); // text and colour
        };
        const float held = peakHold.hold.held <= -70.0f ? -120.0f : peakHold.hold.held;
        return { held, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, lufs (load (m.lufsMomentary)), lufs (load (m.lufsShort)),
                 lufs (load (m.lufsIntegrated)), gOutputShowSpectrum ? 1.0f : 0.0f, (float) processor.themeIndex.load(),
                 (float) getWidth(), (float) getHeight(), 0.0f, 0.0f };
    }
    return { peakHold.hold.held, load (m.outPeak[0]), load (m.outPeak[1]), load (m.outRms[0]), load (m.outRms[1]), load (m.inPeak[0]),
             load (m.inPeak[1]), load (m.lufsMomentary), load (m.lufsShort), load (m.lufsIntegrated), gOutputShowSpectrum ? 1.0f : 0.0f,
             (float) processor.themeIndex.load(), (float) getWidth(), (float) getHeight(), (float) m.outScopeWrite.load(),
             (float) m.inScopeWrite.load() };
}

bool OutputAnalyzerView::needsRepaint() const
{
    // With signal the bars and traces move every frame; in silence only a changed value shows.
    return ! painted || louder (processor.meters.outPeak) >= kSignalFloor || vyrMeter::shownDiffers (shownNow(), lastShown);
}

juce::RectangleList<int> OutputAnalyzerView::opaqueArea() const
{
    juce::RectangleList<int> area;
    if (getWidth() < 8 || getHeight() < 8)
        return area;
    // The body's gradient is opaque in every identity; only the 12-px corners let the owner through.
    area.add ({ 12, 0, getWidth() - 24, getHeight() });
    area.add ({ 0, 12, getWidth(), getHeight() - 24 });
    return area;
}

void OutputAnalyzerView::mouseMove (const juce::MouseEvent& e)
{
    const bool hand = infoHit.contains (e.position) || resetHit.contains (e.position);
    setMouseCursor (hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::ParentCursor);
}

void OutputAnalyzerView::mouseDown (const juce::MouseEvent& e)
{
    if (infoHit.contains (e.position))
        vyrOpenInfo (*this, "lufs", vyrTheme (processor.themeIndex).accentColour());
    else if (resetHit.contains (e.position))
        processor.resetLoudness();
}

void OutputAnalyzerView::advanceBars (int steps, double sampleRate)
{
    float n[numBars];
    for (int i = 0; i < numBars; ++i)
    {
        n[i] = bandLevel (spectrumCopy, sampleRate, barEdge (i), barEdge (i + 1));
    }
    for (int s = 0; s < steps; ++s)
        for (int i = 0; i < numBars; ++i)
        {
            barLevel[i] = 0.8f * barLevel[i] + 0.2f * n[i];
            barCap[i] = juce::jmax (0.9564431f * barCap[i], barLevel[i]);
        }
}

void OutputAnalyzerView::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    if (W < 8.0f || H < 8.0f)
        return;
    const auto& T = vyrTheme (processor.themeIndex);
    const bool light = T.light;

    // The body and its grid depend only on the size, the scale and the identity and are kept in an
    // opaque image. With signal, each paint copies it into a second image and draws the bars, the
    // curve and the traces there, straight into its pixels; the picture then reaches the screen in
    // one copy. Grid, bars and traces stay off the four rounded corners, which are filled as they are.
    const Colour base = vyrMeter::darkBase (T.id);
    const Colour top = light ? T.panelTopColour() : vyrMeter::brightened (base, 0.06f);
    const Colour bottom = light ? T.panelBottomColour() : darkened (base, 0.18f);
    const juce::ColourGradient body (top, 0.0f, 0.0f, bottom, 0.0f, H, false);
    const auto covered = opaqueArea();
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (covered);
        const float scale = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        if (! backImage.isValid() || backTheme != T.id || backSize != getLocalBounds() || backScale != scale)
        {
            backTheme = T.id;
            // The bars' gradient depends on the identity alone: a table of it is made with the body.
            const Colour accent = T.accentColour(), accent2 = T.accent2Colour();
            juce::ColourGradient ramp (alpha (accent, light ? 0x38 : 0x47), 0.0f, 0.0f, alpha (accent2, light ? 0xd1 : 0xf2), 0.0f, 1.0f, false);
            ramp.addColour (0.5, alpha (accent.interpolatedWith (accent2, 0.55f), light ? 0xad : 0xd9));
            for (int k = 0; k < 256; ++k)
                barRamp[(size_t) k] = ramp.getColourAtPosition ((double) k / 255.0).getPixelARGB();
            backSize = getLocalBounds();
            backScale = scale;
            backImage = juce::Image (juce::Image::RGB, juce::jmax (1, (int) std::ceil (W * scale)), juce::jmax (1, (int) std::ceil (H * scale)), false,
                                     juce::SoftwareImageType());
            frame = {};
            juce::Graphics bg (backImage);
            bg.addTransform (juce::AffineTransform::scale (scale));
            bg.setGradientFill (body);
            bg.fillRect (0.0f, 0.0f, W, H);
            bg.setColour (light ? black (0x29) : white (0x0d));
            for (float p : { 0.13264664f, 0.23298998f, 0.33333328f, 0.46598002f, 0.56632334f, 0.6666666f, 0.79931337f, 0.8996566f })
                bg.fillRect ((float) juce::roundToInt (W * p), 0.0f, 1.0f, H);
            for (int k = 0; k <= 4; ++k)
                bg.fillRect (0.0f, (float) juce::roundToInt ((float) k * H / 4.0f), W, 1.0f);
        }
        const juce::Image* shown = &backImage;
        if (louder (processor.meters.outPeak) >= kSignalFloor)
        {
            if (! frame.isValid())
                frame = juce::Image (juce::Image::RGB, backImage.getWidth(), backImage.getHeight(), false, juce::SoftwareImageType());
            // Only the pixels this paint shows are made.
            const auto dirty = (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer().getIntersection (frame.getBounds());
            if (! dirty.isEmpty())
            {
                paintFrame (dirty, scale, light);
                shown = &frame;
            }
        }
        else
        {
            barClock.restart(); // silent: the bars keep their heights for the signal's return
        }
        // The picture is opaque: where the renderer's target can be reached it is copied in
        // straight, a quarter of the framework's general image fill.
        if (backScale == 1.0f)
            vyrPixels::drawOpaqueAt (g, *shown, {}, true);
        else
            g.drawImageTransformed (*shown, juce::AffineTransform::scale (1.0f / backScale));
    }

    paintLabels (g, W, H, light, body);
    paintReadouts (g, W, light); // text and boxes sit inside the rounded panel by their layout
    lastShown = shownNow();
    painted = true;
}

void OutputAnalyzerView::paintFrame (Rectangle<int> dirty, float scale, bool light)
{
    const float W = (float) getWidth(), H = (float) getHeight(), e = 0.66f * H;
    {
        const juce::Image::BitmapData from (backImage, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (frame, juce::Image::BitmapData::writeOnly);
        for (int y = dirty.getY(); y < dirty.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (dirty.getX(), y), from.getPixelPointer (dirty.getX(), y), (size_t) (dirty.getWidth() * to.pixelStride));
    }
    processor.meters.copySpectrum (spectrumCopy, 4096);
    advanceBars (barClock.advance (clock(), 0.25), processor.meters.sampleRate.load (std::memory_order_acquire));

    // The centre line goes through the framework; the bars, the curve's fill and the strokes are
    // written straight into the pixels. Both write the same software image, in painting order.
    juce::Graphics fg (frame);
    fg.reduceClipRegion (dirty);
    fg.addTransform (juce::AffineTransform::scale (scale));
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
    paintBars (pixels, dirty, scale, W, e, light);
    if (gOutputShowSpectrum)
        paintCurve (pixels, dirty, scale, W, e, light);
    paintScope (fg, pixels, dirty, scale, W, e, H, light);
}

void OutputAnalyzerView::paintBars (const juce::Image::BitmapData& pixels, Rectangle<int> dirty, float scale, float W, float e, bool light)
{
    // Each bar is its glow's two layers, its gradient and its cap, drawn bar after bar (a glow
    // reaches over its neighbour's edge) straight into the pixels. The bars share their glows'
    // colours, so a gradient colour folded into them once serves every bar.
    const auto& T = vyrTheme (processor.themeIndex);
    const Colour accent2 = T.accent2Colour();
    const auto cap = (light ? alpha (inkLight, 0xb2) : white (0xd9)).getPixelARGB();
    for (int i = 0; i < numBars; ++i)
    {
        // Equal steps of log frequency are equal widths on the log axis.
        const float left = W * (float) i / (float) numBars + 1.0f, width = juce::jmax (W / (float) numBars - 1.0f, 1.0f);
        const float h = 0.96f * e * barLevel[i];
        const Rectangle<float> bar (left, e - h, width, h);
        vyrPixels::Layer layers[3];
        int n = 0;
        vyrMeter::BloomLayer bloom[2];
        if (h > 1.0f)
            for (int b = 0, nb = vyrMeter::ledBloomLayers (bar, accent2, 0.45f, bloom); b < nb; ++b)
                layers[n++] = { bloom[b].area * scale, bloom[b].colour.getPixelARGB() };
        if (h > 0.0f)
            layers[n++] = { bar * scale, {}, barRamp.data() };
        if (n > 0)
            vyrPixels::fillLayers (pixels, dirty, layers, n, &barFolds);
        const vyrPixels::Layer top { Rectangle<float> (left, e - 0.96f * e * barCap[i] - 2.0f, width, 2.0f) * scale, cap };
        vyrPixels::fillLayers (pixels, dirty, &top, 1);
    }
}

void OutputAnalyzerView::paintCurve (const juce::Image::BitmapData& pixels, Rectangle<int> dirty, float scale, float W,
                                     float e, bool light)
{
    const auto& T = vyrTheme (processor.themeIndex);
    const Colour accent2 = T.accent2Colour();
    const double rate = processor.meters.sampleRate.load (std::memory_order_acquire);
    const int columns = (int) std::floor (W);
    if ((int) curveFreq.size() != columns + 1)
    {
        curveFreq.resize ((size_t) columns + 1); // the log-frequency axis changes only with the width
        for (int j = 0; j <= columns; ++j)
            curveFreq[(size_t) j] = std::pow (10.0, std::log10 (20.0) + 3.0 * juce::jlimit (0.0, 1.0, (double) j / juce::jmax ((double) W, 1.0)));
    }
    curvePoints.resize ((size_t) columns + 2); // grows only when the view widens
    for (int j = 0; j <= columns; ++j)
    {
        const float n = bandLevel (spectrumCopy, rate, curveFreq[(size_t) j], curveFreq[(size_t) juce::jmin (j + 1, columns)]);
        curvePoints[(size_t) j] = { (float) j * scale, (e - 0.9f * e * n) * scale };
    }
    // The fill closes along the baseline from the last column to the view's right edge.
    curvePoints[(size_t) columns + 1] = { W * scale, e * scale };
    vyrPixels::fillUnderTrace (pixels, dirty, curvePoints.data(), columns + 2, e * scale, alpha (accent2, light ? 0x38 : 0x6b).getPixelARGB(),
                               curveFillWork);
    // The curve stays inside the spectrum area (n never exceeds 1), plus half its wider stroke.
    const auto area = (Rectangle<float> (0.0f, 0.0f, W, std::ceil (e + 2.0f)) * scale).getSmallestIntegerContainer().getIntersection (dirty);
    curveStroke.setTrace (curvePoints.data(), columns + 1);
    const VyrTraceStroke::Pen pens[] = { { 3.2f * scale, alpha (accent2, light ? 0x7a : 0x8c) },
                                         { 1.5f * scale, light ? alpha (inkLight, 0xc7) : alpha (vyrMeter::brightened (accent2, 0.4f), 0xf2) } };
    curveStroke.stroke (pixels, area, pens, 2);
}

void OutputAnalyzerView::paintScope (juce::Graphics& g, const juce::Image::BitmapData& pixels, Rectangle<int> dirty, float scale, float W,
                                     float e, float H, bool light)
{
    const auto& T = vyrTheme (processor.themeIndex);
    auto& m = processor.meters;
    const float d = H - e, yc = e + d / 2.0f;
    constexpr int n = VyrMeterEngine::scopeSize;
    // Samples are kept inside the scope band: a broken or clipped block cannot draw over the rest.
    auto trace = [&] (const float* ring, int write)
    {
        write = juce::jlimit (0, n - 1, write);
        for (int j = 0; j < n; ++j)
        {
            float s = ring[(write + j) % n];
            s = std::isfinite (s) ? juce::jlimit (-1.19f, 1.19f, s) : 0.0f;
            scopePoints[(size_t) j] = { (float) j * W / (float) n * scale, (yc - 0.42f * d * s) * scale };
        }
    };
    // The traces reach at most half the band above and below its centre, plus half the glow.
    const float bandTop = std::floor (e - 3.0f);
    const auto band = (Rectangle<float> (0.0f, bandTop, W, H - bandTop) * scale).getSmallestIntegerContainer().getIntersection (dirty);
    if (louder (m.inPeak) >= kSignalFloor)
    {
        trace (m.inScope, m.inScopeWrite.load (std::memory_order_acquire));
        scopeStroke.setTrace (scopePoints.data(), n);
        scopeStroke.stroke (pixels, band, 1.0f * scale, Colour (0x59f59e0b));
    }
    trace (m.outScope, m.outScopeWrite.load (std::memory_order_acquire));
    scopeStroke.setTrace (scopePoints.data(), n);
    // The glow and the line over it, in one pass.
    const VyrTraceStroke::Pen pens[] = { { 5.0f * scale, alpha (T.accentColour(), light ? 0x33 : 0x47) },
                                         { 1.4f * scale, alpha (T.accentColour(), light ? 0xe0 : 0xe6) } };
    scopeStroke.stroke (pixels, band, pens, 2);
    g.setColour (light ? black (0x2e) : white (0x1a));
    g.fillRect (0.0f, (float) juce::roundToInt (yc), W, 1.0f);
}

void OutputAnalyzerView::paintLabels (juce::Graphics& g, float W, float H, bool light, const juce::ColourGradient& body)
{
    // The captions, the title, the loudness box with its captions, help dot and reset glyph, the
    // rounded corners and the outline never change while the size, scale and identity stay: they
    // come from an image, drawn only where they lie (the outline on the border's pixels, over the
    // moving picture).
    infoHit = { W - 170.0f, 35.0f, 18.0f, 18.0f };
    resetHit = { W - 24.0f, 28.0f, 12.0f, 12.0f };
    const int w = getWidth(), h = getHeight();
    juce::RectangleList<int> where (juce::Rectangle<int> (0, h - 16, w, 16));
    where.add ({ 8, 4, 140, 12 });
    where.add (juce::Rectangle<int> (w - 172, 2, 172, 60));
    where.add ({ 0, 0, 12, 12 });
    where.add ({ w - 12, 0, 12, 12 });
    where.add ({ 0, 0, w, 1 });
    where.add ({ 0, 0, 1, h });
    where.add ({ w - 1, 0, 1, h });
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (where);
    const auto& T = vyrTheme (processor.themeIndex);
    labelLayer.draw (g, getLocalBounds(), T.id, [&] (juce::Graphics& lg)
    {
        {
            juce::Graphics::ScopedSaveState corners (lg);
            for (auto r : opaqueArea())
                lg.excludeClipRegion (r);
            lg.setGradientFill (body);
            lg.fillRoundedRectangle (0.0f, 0.0f, W, H, 12.0f);
        }

        lg.setFont (juce::Font (8.0f, juce::Font::bold));
        lg.setColour (light ? dimInkLight : white (0x59));
        const int freqs[] = { 50, 100, 200, 500, 1000, 2000, 5000, 10000 };
        for (int f : freqs)
        {
            const juce::String text = f >= 1000 ? juce::String (f / 1000) + "k" : juce::String (f);
            lg.drawText (text, Rectangle<float> ((float) juce::roundToInt (xOf (f, W)) - 16.0f, H - 14.0f, 32.0f, 12.0f), juce::Justification::centred, false);
        }

        lg.setFont (juce::Font (9.0f, juce::Font::bold));
        lg.setColour (light ? inkLight : white (0x80));
        lg.drawText ("FINAL OUTPUT", Rectangle<float> (8.0f, 4.0f, 140.0f, 12.0f), juce::Justification::centredLeft, false);

        // The box holds its caption, the three column captions and the values under them.
        const Rectangle<float> box (W - 148.0f, 4.0f, 140.0f, 58.0f);
        lg.setColour (light ? alpha (T.panelTopColour(), 0xeb) : alpha (vyrMeter::darkBase (T.id), 0xe0));
        lg.fillRoundedRectangle (box, 8.0f);
        lg.setColour (alpha (T.accentColour(), light ? 0x52 : 0x40));
        lg.drawRoundedRectangle (box, 8.0f, 1.0f);
        lg.setFont (juce::Font (7.0f, juce::Font::plain).withExtraKerningFactor (0.18f));
        lg.setColour (light ? dimInkLight : alpha (T.accentColour(), 0x8c));
        lg.drawText (juce::String::fromUTF8 ("LUFS \xc2\xb7 BS.1770"), Rectangle<float> (W - 142.0f, 28.0f, 100.0f, 10.0f), juce::Justification::centredLeft, false);

        vyrMeter::paintInfoDot (lg, infoHit, T.accentColour());
        lg.setFont (juce::Font (9.0f, juce::Font::plain));
        lg.setColour (light ? dimInkLight : white (0x4c));
        lg.drawText (juce::String::fromUTF8 ("\xe2\x87\xb2"), resetHit, juce::Justification::centred, false);

        const char* const captions[] = { "MOM", "SHORT", "INT" };
        lg.setFont (juce::Font (6.0f, juce::Font::plain).withExtraKerningFactor (0.08f));
        lg.setColour (light ? dimInkLight : white (0x66));
        for (int i = 0; i < 3; ++i)
            lg.drawText (captions[i], Rectangle<float> (W - 140.0f + 44.0f * (float) i, 38.0f, 36.0f, 8.0f), juce::Justification::centred, false);

        lg.setColour (light ? black (0x38) : white (0x1a));
        lg.drawRoundedRectangle (0.5f, 0.5f, W - 1.0f, H - 1.0f, 12.0f, 1.0f);
    });
}

void OutputAnalyzerView::paintReadouts (juce::Graphics& g, float W, bool light)
{
    const auto& T = vyrTheme (processor.themeIndex);
    auto& m = processor.meters;
    const Colour dim = light ? dimInkLight : white (0x4c);

    g.setFont (readoutFont);
    const float held = peakHold.hold.held;
    if (held <= -70.0f)
    {
        g.setColour (dim);
        g.drawText (juce::String::fromUTF8 ("PEAK \xe2\x80\x94 dB"), Rectangle<float> (8.0f, 16.0f, 160.0f, 12.0f), juce::Justification::centredLeft, false);
    }
    else
    {
        g.setColour (held >= 0.0f ? Colour (0xffb91c1c) : (light ? inkLight : Colour (0xffcbd5e1)));
        g.drawText ("PEAK " + vyrMeter::oneDecimal (held) + " dB", Rectangle<float> (8.0f, 16.0f, 160.0f, 12.0f), juce::Justification::centredLeft, false);
    }

    const Rectangle<float> rmsBox (8.0f, 27.0f, 160.0f, 12.0f);
    if (louder (m.outPeak) < kSignalFloor)
    {
        g.setColour (dim);
        g.drawText (juce::String::fromUTF8 ("RMS \xe2\x80\x94 dB"), rmsBox, juce::Justification::centredLeft, false);
    }
    else
    {
        const float mean = 0.5f * (m.outRms[0].load (std::memory_order_acquire) + m.outRms[1].load (std::memory_order_acquire));
        const float r = vyrMeter::toDb (mean);
        const auto number = r <= -70.0f ? juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e") : vyrMeter::oneDecimal (r);
        const Colour accent = T.accentColour();
        auto scale = [] (juce::uint8 v)
        { return (juce::uint8) (int) ((float) v * 0.78125f); };
        g.setColour (light ? Colour (scale (accent.getRed()), scale (accent.getGreen()), scale (accent.getBlue()), accent.getAlpha()) : accent);
        g.drawText ("RMS " + number + " dB", rmsBox, juce::Justification::centredLeft, false);
        if (louder (m.inPeak) >= kSignalFloor)
        {
            g.setColour (Colour (light ? 0xffb45309 : 0xccf59e0b));
            g.drawText (juce::String::fromUTF8 ("\xe2\x80\x94 DRY GHOST"), Rectangle<float> (W - 266.0f, 4.0f, 110.0f, 12.0f), juce::Justification::centredRight, false);
        }
    }

    const float values[] = { m.lufsMomentary.load (std::memory_order_acquire), m.lufsShort.load (std::memory_order_acquire),
                             m.lufsIntegrated.load (std::memory_order_acquire) };
    g.setFont (loudnessFont);
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (loudnessColour (values[i]));
        g.drawText (loudnessText (values[i]), Rectangle<float> (W - 140.0f + 44.0f * (float) i, 46.0f, 36.0f, 14.0f), juce::Justification::centred, false);
    }
}

void OutputAnalyzerView::paintOverChildren (juce::Graphics& g)
{
    const auto& T = vyrTheme (processor.themeIndex);
    const bool light = T.light;
    const auto r = spectrumButton.getBounds().toFloat();
    const bool on = spectrumButton.getToggleState();
    if (on)
    {
        g.setColour (alpha (T.accent2Colour(), light ? 0x38 : 0x66));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (light ? alpha (T.accent2Colour(), 0xb2) : T.accent2Colour());
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (light ? inkLight : juce::Colours::white);
    }
    else
    {
        g.setColour (black (light ? 0x0f : 0x66));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (light ? black (0x33) : white (0x1a));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (light ? dimInkLight : white (0x80));
    }
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    g.drawText ("Spectrum", r, juce::Justification::centred, false);
}
