/*
 * Shows the processor's output on a page with an analyser and an LED meter fed from the output
 * peak and RMS values, plus a fullscreen overlay that holds its own analyser and meter.
 * openFullscreen creates the overlay once, adds it over the enclosing editor, or over the
 * top-level component when there is no editor, and hides the page's own pair. closeFullscreen
 * detaches the overlay again and shows the pair. An 83 ms timer, running while the page or the
 * overlay is in a window, copies the theme and the metering mode to both meters and keeps the
 * overlay sized to its root. Both paint methods exclude the areas their opaque children cover
 * before drawing the background.
 */
#include "Ui/Studio/FinalOutputPanel.h"

#include "Core/PluginProcessor.h"
#include "Ui/Controls/GhostButton.h"
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/Foundation/VyrLucide.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrTheme.h"

namespace
{

// The analyser's body and a meter with a background cover their bounds with opaque colour: the
// page's own background is not painted under them, which spares a full blend of the page under
// the analyser on every frame.
// What the analyser's body and the meter paint over completely, in their parent's coordinates.
juce::RectangleList<int> coveredBy (const OutputAnalyzerView& analyzer, const LedMeter& meter)
{
    // opaqueArea is in the analyser's own coordinates; adding its position moves each rectangle
    // into the parent's.
    juce::RectangleList<int> area;
    if (analyzer.isVisible())
        for (auto r : analyzer.opaqueArea())
            area.add (r + analyzer.getPosition());
    // A transparent meter lets the background show through, so its bounds must stay paintable.
    if (meter.isVisible() && ! meter.transparent)
        area.add (meter.getBounds());
    return area;
}

void skipCovered (juce::Graphics& g, const OutputAnalyzerView& analyzer, const LedMeter& meter)
{
    for (auto r : coveredBy (analyzer, meter))
        g.excludeClipRegion (r);
}


juce::Colour buttonInk (bool light, int darkAlpha)
{
    // Light themes get one fixed dark ink; dark themes get white at the caller's alpha, 0xe0 for
    // Exit and 0xb2 for Fullscreen.
    return light ? juce::Colour (0xff1a1a1a) : juce::Colours::white.withAlpha ((juce::uint8) darkAlpha);
}
}

//==============================================================================
FinalOutputOverlay::FinalOutputOverlay (VyrAudioProcessor& p, std::function<void()> onClose)
    : processor (p), analyzer (p),
      meter (&p.meters.outPeak[0], &p.meters.outPeak[1], &p.meters.outRms[0], &p.meters.outRms[1])
{
    // Every pixel is painted, by the overlay or by its opaque analyser body and meter: nothing
    // under it need be painted while its analyser moves.
    setOpaque (true);
    addAndMakeVisible (analyzer);
    addAndMakeVisible (meter);
    ghostBtn (exitButton);
    exitButton.onClick = [close = std::move (onClose)]
    {
        // The overlay may be given an empty function; pressing Exit then does nothing.
        if (close)
            close();
    };
    addAndMakeVisible (exitButton);
}

void FinalOutputOverlay::resized()
{
    const int W = getWidth(), H = getHeight();
    const int iw = juce::jmax (W - 32, 0), h1 = juce::jmax (H - 32, 0), header = juce::jmin (h1, 36);
    const int ew = juce::jmin (iw, 92);
    // Example W = 800, H = 600: iw = 768, h1 = 568, header = 36, so Exit sits at (692, 20, 92,
    // 28). The jmax keeps its height from going negative when the header shrinks below 8.
    exitButton.setBounds (16 + iw - ew, 20, ew, juce::jmax (header, 8) - 8);
    const int mw = juce::jmin (iw, 96);
    const int y = header + 16, h = h1 - header;
    meter.setBounds (16 + iw - mw, y, mw, h);
    // In the same example the meter spans x = 688 to 784 and the analyser gets 672 - 12 = 660 px.
    // The 12 px gap shrinks to whatever is left when less than that remains.
    analyzer.setBounds (16, y, iw - mw - juce::jmin (iw - mw, 12), h);
}

void FinalOutputOverlay::paint (juce::Graphics& g)
{
    const int identity = processor.themeIndex.load (std::memory_order_acquire);
    // The meter picks up the current identity before its own paint, which follows this one.
    meter.themeId = identity;
    // Restores the clip on return, so the exclusions apply only to the background drawn here.
    juce::Graphics::ScopedSaveState save (g);
    skipCovered (g, analyzer, meter);
    background.draw (g, getLocalBounds(), identity, [this, identity] (juce::Graphics& bg)
    {
        vyrFillPageBackground (bg, getLocalBounds(), identity);
        bg.setColour (juce::Colour (vyrTheme (identity).text));
        bg.setFont (juce::Font (13.0f, juce::Font::bold).withExtraKerningFactor (0.18f));
        bg.drawText (juce::String::fromUTF8 ("FINAL OUTPUT \xe2\x80\x94 FULL SCREEN"), juce::Rectangle<int> (16, 14, 480, 22),
                     juce::Justification::centredLeft, true);
    });
}

void FinalOutputOverlay::paintOverChildren (juce::Graphics& g)
{
    // A repaint that does not reach the button, such as an analyser frame, leaves its art
    // untouched.
    if (! g.clipRegionIntersects (exitButton.getBounds()))
        return;
    const bool light = vyrTheme (processor.themeIndex.load (std::memory_order_acquire)).light;
    const auto e = exitButton.getBounds().toFloat();
    g.setColour (light ? juce::Colours::black.withAlpha ((juce::uint8) 0x0f) : juce::Colours::white.withAlpha ((juce::uint8) 0x14));
    g.fillRoundedRectangle (e, 8.0f);
    g.setColour (light ? juce::Colours::black.withAlpha ((juce::uint8) 0x38) : juce::Colours::white.withAlpha ((juce::uint8) 0x2e));
    g.drawRoundedRectangle (e, 8.0f, 1.0f);
    const auto ink = buttonInk (light, 0xe0);
    const juce::Rectangle<float> icon (e.getX() + 8.0f, e.getY() + 7.0f, 16.0f, 16.0f);
    for (auto* d : { "M4 14h6v6", "M20 10h-6V4", "M14 10 21 3", "M3 21 10 14" })
        vyrLucide::strokeD (g, icon, ink, d);
    g.setColour (ink);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText ("Exit", juce::Rectangle<float> (e.getX() + 26.0f, e.getY(), juce::jmax (e.getWidth() - 26.0f, 0.0f), e.getHeight()),
                juce::Justification::centredLeft, true);
}

//==============================================================================
FinalOutputPanel::FinalOutputPanel (VyrAudioProcessor& p)
    : processor (p), analyzer (p),
      meter (&p.meters.outPeak[0], &p.meters.outPeak[1], &p.meters.outRms[0], &p.meters.outRms[1])
{
    addAndMakeVisible (analyzer);
    addAndMakeVisible (meter);
    // Starts the meter with the current theme and mode, so it is right before the first timer
    // tick.
    configure (meter, p.themeIndex.load (std::memory_order_acquire), meteringMode());
    ghostBtn (fullscreenButton);
    fullscreenButton.onClick = [this] { openFullscreen(); };
    addAndMakeVisible (fullscreenButton);
    infoButton.setPanel ("output", juce::Colour (0xff34506b));
    addAndMakeVisible (infoButton);
    updateTimer();
}

FinalOutputPanel::~FinalOutputPanel()
{
    stopTimer();
    if (overlay != nullptr)
    {
        // The overlay is a child of the root, not of this page, so it is hidden and detached from
        // that parent before it is destroyed.
        overlay->setVisible (false);
        if (auto* parent = overlay->getParentComponent())
            parent->removeChildComponent (overlay.get());
        overlay.reset();
    }
}

int FinalOutputPanel::padFor (int identity) noexcept
{
    constexpr int pads[6] = { 24, 16, 22, 16, 16, 28 };
    // Identities 0 to 5 take their own padding; any other value falls back to 16. For example,
    // identity 5 gives 28.
    return identity >= 0 && identity < 6 ? pads[identity] : 16;
}

int FinalOutputPanel::meteringMode() const
{
    // Falls back to mode 0 when no parameter has that ID or it is not a choice parameter.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("meteringMode")))
        return choice->getIndex();
    return 0;
}

void FinalOutputPanel::configure (LedMeter& m, int identity, int mode)
{
    // Only a change of theme or mode repaints the meter. The layout flags below are set on every
    // call and never trigger a repaint on their own.
    const bool changed = m.themeId != identity || m.meteringMode != mode;
    m.themeId = identity;
    m.meteringMode = mode;
    m.title = vyrMeter::modeCaption (mode);
    m.vertical = true;
    m.compact = false;
    m.showScale = true;
    m.housing = true;
    if (changed)
        m.repaint();
}

void FinalOutputPanel::syncMeter()
{
    const int identity = processor.themeIndex.load (std::memory_order_acquire);
    const int mode = meteringMode();
    configure (meter, identity, mode);
    if (overlay != nullptr)
        configure (overlay->meter, identity, mode);
}

void FinalOutputPanel::timerCallback()
{
    syncMeter();
    if (overlay != nullptr && vyrWindowShowing (*overlay) != nullptr)
        if (auto* root = overlayRoot())
            overlay->setBounds (0, 0, root->getWidth(), root->getHeight());
    updateTimer();
}

// The timer serves the page and its overlay: it runs while either is in a window, minimised or not
// (no event would start it again when a minimised window comes back).
void FinalOutputPanel::updateTimer()
{
    const bool needed = vyrWindowShowing (*this) != nullptr || (overlay != nullptr && vyrWindowShowing (*overlay) != nullptr);
    if (needed && ! isTimerRunning())
    {
        // Brings the meters up to date at once instead of one tick after the timer starts.
        syncMeter();
        startTimer (83);
    }
    else if (! needed && isTimerRunning())
        stopTimer();
}

void FinalOutputPanel::visibilityChanged() { updateTimer(); }
void FinalOutputPanel::parentHierarchyChanged() { updateTimer(); }

juce::Component* FinalOutputPanel::overlayRoot()
{
    // The overlay covers the editor the page lives in. The top-level component is the editor in a
    // host, but in the Standalone app it is the app's window, whose title bar and notices must
    // stay uncovered.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;
    return getTopLevelComponent();
}

void FinalOutputPanel::openFullscreen()
{
    auto* root = overlayRoot();
    // Created once and reused by later opens; closeFullscreen only detaches it.
    if (overlay == nullptr)
        overlay = std::make_unique<FinalOutputOverlay> (processor, [this] { closeFullscreen(); });
    overlay->setVisible (true);
    // Added to the root, not to this page, so it can cover the whole editor rather than just the
    // page.
    root->addChildComponent (*overlay);
    overlay->setBounds (0, 0, root->getWidth(), root->getHeight());
    overlay->setVisible (true);
    // false brings the overlay forward without taking keyboard focus.
    overlay->toFront (false);
    showCovered (false);
    syncMeter();
    updateTimer();
}

// The page's own analyser and meter lie under the overlay while it shows: hidden, they neither
// repaint nor measure for nobody.
void FinalOutputPanel::showCovered (bool shown)
{
    analyzer.setVisible (shown);
    meter.setVisible (shown);
}

void FinalOutputPanel::closeFullscreen()
{
    if (overlay == nullptr)
        return;
    overlay->setVisible (false);
    if (auto* parent = overlay->getParentComponent())
        parent->removeChildComponent (overlay.get());
    showCovered (true);
    // Stops the timer if the page itself is not in a window now that the overlay is gone.
    updateTimer();
}

void FinalOutputPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int pad = padFor (processor.themeIndex.load (std::memory_order_acquire));
    const int iw = juce::jmax (W - 2 * pad, 0), h1 = juce::jmax (H - 24, 0), header = juce::jmin (h1, 28);
    const int rest = h1 - header, gap = juce::jmin (rest, 8);
    const int bw = juce::jmin (iw, 108);
    // Example W = 600, H = 400, identity 0 (pad 24): iw = 552, header = 28, gap = 8, so Fullscreen
    // sits at (468, 14, 108, 24) and the info button at x = 266.
    fullscreenButton.setBounds (pad + iw - bw, 14, bw, juce::jmax (header, 4) - 4);
    infoButton.setBounds (fullscreenButton.getX() - 202, fullscreenButton.getY() + 4, 18, 18);
    // In the same example y = 48 and h = 340, so the meter sits at x = 480 and the analyser spans
    // x = 24 to 468.
    const int y = header + gap + 12, h = rest - gap;
    const int mw = juce::jmin (iw, 96);
    meter.setBounds (pad + iw - mw, y, mw, h);
    analyzer.setBounds (pad, y, iw - mw - juce::jmin (iw - mw, 12), h);
}

juce::RectangleList<int> FinalOutputPanel::coveredArea() const { return coveredBy (analyzer, meter); }

void FinalOutputPanel::paint (juce::Graphics& g)
{
    // Out-of-range indices are clamped to 0..5 so the kThemes lookup stays inside the array.
    const auto& theme = kThemes[juce::jlimit (0, 5, processor.themeIndex.load (std::memory_order_acquire))];
    meter.themeId = theme.id;
    juce::Graphics::ScopedSaveState save (g);
    skipCovered (g, analyzer, meter);
    chrome.draw (g, getLocalBounds(), theme.id, [this, &theme] (juce::Graphics& cg)
    {
        vyrPaintPanelChrome (cg, { 2.0f, 2.0f, juce::jmax ((float) getWidth() - 4.0f, 0.0f), juce::jmax ((float) getHeight() - 4.0f, 0.0f) },
                             theme, true);
        // Each title offset is the identity's padding from padFor plus 2, so the title lines up
        // with the content edge.
        constexpr int tx[6] = { 26, 18, 24, 18, 18, 30 };
        cg.setColour (juce::Colour (theme.text));
        cg.setFont (juce::Font (13.0f, juce::Font::bold).withExtraKerningFactor (0.18f));
        cg.drawText ("FINAL OUTPUT", juce::Rectangle<int> (theme.id >= 0 && theme.id < 6 ? tx[theme.id] : 18, 12, 280, 22),
                     juce::Justification::centredLeft, true);
    });
}

void FinalOutputPanel::paintOverChildren (juce::Graphics& g)
{
    const auto b = fullscreenButton.getBounds();
    // The header art is all this paints: the analyser's frames repaint below it and skip it.
    if (! g.clipRegionIntersects (b.withLeft (b.getX() - 176)))
        return;
    const bool light = vyrTheme (processor.themeIndex.load (std::memory_order_acquire)).light;
    g.setColour (light ? juce::Colour (0xff2f4639) : juce::Colours::white.withAlpha ((juce::uint8) 0x73));
    g.setFont (juce::Font (10.0f));
    // The caption is right-aligned in 168 px that end 8 px before the button, inside the 176 px
    // the clip test above covers.
    g.drawText (juce::String::fromUTF8 ("spectrum \xc2\xb7 scope \xc2\xb7 peak / rms"), juce::Rectangle<int> (b.getX() - 176, b.getY(), 168, b.getHeight()),
                juce::Justification::centredRight, true);
    const auto r = b.toFloat();
    g.setColour (light ? juce::Colours::black.withAlpha ((juce::uint8) 0x0f) : juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (light ? juce::Colours::black.withAlpha ((juce::uint8) 0x38) : juce::Colours::white.withAlpha ((juce::uint8) 0x26));
    g.drawRoundedRectangle (r, 8.0f, 1.0f);
    const auto ink = buttonInk (light, 0xb2);
    const juce::Rectangle<float> icon (r.getX() + 8.0f, r.getY() + 6.0f, 14.0f, 14.0f);
    for (auto* d : { "M15 3h6v6", "M9 21H3v-6", "M21 3 14 10", "M3 21 10 14" })
        vyrLucide::strokeD (g, icon, ink, d);
    g.setColour (ink);
    g.setFont (juce::Font (11.0f));
    g.drawText ("Fullscreen", juce::Rectangle<float> (r.getX() + 24.0f, r.getY(), juce::jmax (r.getWidth() - 24.0f, 0.0f), r.getHeight()),
                juce::Justification::centredLeft, true);
}
