/*
 * Paints the mastered-output panel: a header, the loaded file's waveform with section tints, a
 * ceiling guide and a playhead, an analysis drawer that slides over the wave's right side, and a
 * tape strip below. A 40 ms timer drives it. Each tick measures the processor, coaches again only
 * when the measurement changed, and appends one sample to the tape even when the panel is hidden.
 * While the panel shows, the tick eases the drawer, lays out the chrome and repaints. That repaint
 * covers the whole panel when waveKey changed and only the playhead strips otherwise. The wave
 * body is cached in a layer keyed by waveKey, so a playhead move never redraws it.
 */
#include "Ui/Studio/MasteredWaveformPanel.h"

#include "Assistant/Advice.h"
#include "Assistant/MasteredModel.h"
#include "Assistant/Measurements.h"
#include "Core/PluginProcessor.h"
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/Foundation/VyrLucide.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrTheme.h"
#include "Ui/SectionPage/SectionWaveformView.h"
#include "Ui/Studio/AssistantDrawer.h"
#include "Ui/Studio/TapeStrip.h"

#include <cmath>

namespace
{
// Drawer width when fully open; the wave narrows by this times drawerAnim.
constexpr float kDrawerWidth = 276.0f;
// The wave box spans y 40 to 204; its centre line is at 122 = 40 + 164 / 2, and peaks reach 72 px
// to either side of it.
constexpr float kWaveTop = 40.0f, kWaveHeight = 164.0f, kMidY = 122.0f, kHalf = 72.0f;

// Three paths stroked together into one header badge.
const char* const kWaves[3] = {
    "M2 6c.6.5 1.2 1 2.5 1C7 7 7 5 9.5 5c2.6 0 2.4 2 5 2 2.5 0 2.5-2 5-2 1.3 0 1.9.5 2.5 1",
    "M2 12c.6.5 1.2 1 2.5 1 2.5 0 2.5-2 5-2 2.6 0 2.4 2 5 2 2.5 0 2.5-2 5-2 1.3 0 1.9.5 2.5 1",
    "M2 18c.6.5 1.2 1 2.5 1 2.5 0 2.5-2 5-2 2.6 0 2.4 2 5 2 2.5 0 2.5-2 5-2 1.3 0 1.9.5 2.5 1",
};

// Packs the snapshot's four band levels, its loudness and target figures, its clip share and the
// coached fit into one tape sample.
MasteredWaveformPanel::TapeStrip::Sample sampleOf (const vyrMasterAssist::Snapshot& s, float fit) noexcept
{
    return { s.subDb, s.lowDb, s.midDb, s.highDb, s.lufsMomentary, s.lufsShort, s.lufs, s.targetLufs, s.clipShare, fit };
}
}

MasteredWaveformPanel::MasteredWaveformPanel (VyrAudioProcessor& p) : processor (p)
{
    infoButton.setPanel ("masteredoutput", juce::Colour (0xfff59e0b));
    addAndMakeVisible (infoButton);
    analysisButton.setClickingTogglesState (true);
    analysisButton.setTooltip ("Mastering Analysis");
    analysisButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x0fffffff));
    analysisButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x590ea5e9));
    analysisButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff7dd3fc));
    analysisButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (analysisButton);
    // Added hidden, because the drawer starts closed; toggleDrawer and the timer show it.
    drawer = std::make_unique<Drawer> (p);
    addChildComponent (*drawer);
    tape = std::make_unique<TapeStrip>();
    addAndMakeVisible (*tape);
    analysisButton.onClick = [this] { toggleDrawer(); };
    tape->onCycle = [this] { cycleTapeMode(); };
    startTimer (40);
}

MasteredWaveformPanel::~MasteredWaveformPanel()
{
    // The timer stops before the children are reset, so no tick can reach a destroyed tape or
    // drawer.
    stopTimer();
    tape.reset();
    drawer.reset();
}

int MasteredWaveformPanel::headerInset (int identity) noexcept
{
    // Identities outside 0 to 5 get no inset; identity 5, for example, gets 12 px.
    constexpr int insets[6] = { 8, 0, 6, 0, 0, 12 };
    return identity >= 0 && identity < 6 ? insets[identity] : 0;
}

float MasteredWaveformPanel::waveWidth() const noexcept
{
    // The panel width minus 16-px margins on both sides, minus the open part of the drawer. A
    // 700-px panel with the drawer half open gives 668 − 138 = 530.
    return ((float) getWidth() - 32.0f) - kDrawerWidth * drawerAnim;
}

void MasteredWaveformPanel::resized() { layoutChrome(); }

void MasteredWaveformPanel::layoutChrome()
{
    const int W = getWidth();
    infoButton.setBounds (W - 34, 12, 18, 18);
    infoButton.toFront (false);
    analysisButton.setBounds (W - 120, 12, 78, 18);
    analysisButton.toFront (false);
    // The drawer gets bounds only once at least 9 px of it has slid out; below that it collapses
    // to nothing. At d 276 and W 700 it spans x 416 to 684, so its right edge lines up with the
    // wave's right margin.
    const int d = juce::roundToInt (drawerAnim * kDrawerWidth);
    if (d >= 9)
    {
        const int w = juce::jmin (d, W - 32);
        drawer->setBounds (W - w - 8, 40, juce::jmax (w, 8) - 8, 164);
    }
    else
        drawer->setBounds (0, 0, 0, 0);
    drawer->toFront (false);
    // Tape modes 0, 1 and 2 give heights of 18, 102 and 214 px.
    tape->setBounds (16, 206, W - 32, tapeMode == 0 ? 18 : (tapeMode == 1 ? 102 : 214));
    tape->toFront (false);
}

void MasteredWaveformPanel::toggleDrawer()
{
    // While closing, the drawer stays visible until the slide falls to 0.02; the timer hides it
    // after that.
    drawerOpen = analysisButton.getToggleState();
    drawer->setVisible (drawerOpen || drawerAnim > 0.02f);
    repaint();
}

void MasteredWaveformPanel::cycleTapeMode()
{
    // Modes cycle 0 → 1 → 2 → 0. The owner is told because the tape's height, and so the panel's
    // needs, changed.
    tapeMode = (tapeMode + 1) % 3;
    tape->mode = tapeMode;
    tape->repaint();
    resized();
    if (onLayoutChange)
        onLayoutChange();
}

void MasteredWaveformPanel::timerCallback()
{
    const bool showing = vyrShowingInWindow (*this);
    tape->holdReaders (processor, showing);
    // The tape keeps its history whether or not anyone sees it: one sample per tick.
    const auto snap = vyrMasterAssist::measure (processor);
    // An unchanged measurement reuses coachedFit instead of coaching again; coachings counts the
    // real runs.
    if (! (hasCoached && vyrMasterAssist::sameMeasurement (snap, coached)))
    {
        coached = snap;
        coachedFit = vyrMasterAssist::coach (snap).fit;
        hasCoached = true;
        ++coachings;
    }
    tape->append (sampleOf (snap, coachedFit));

    if (showing)
    {
        vyrMasterHypo::ensureEnv (processor);
        // Each tick covers 22% of the distance left and snaps once within 0.01. From closed, the
        // slide goes 0.22, 0.39, 0.53 and onward.
        const float target = drawerOpen ? 1.0f : 0.0f;
        float v = drawerAnim + (target - drawerAnim) * 0.22f;
        if (std::abs (v - target) < 0.01f)
            v = target;
        // Layout is redone each tick while open, and while closing only when the slide moved more
        // than 0.004.
        const bool moved = std::abs (v - drawerAnim) > 0.004f;
        drawerAnim = v;
        if (drawerOpen || moved)
            layoutChrome();
        drawer->setVisible (drawerAnim > 0.02f);
        if (drawerOpen)
            drawer->syncFeed();
        // Repaints happen only when the panel is visible within any scrolling parent.
        if (vyrVisibleInScroll (*this))
            repaintChanges();
    }
    // An open library dialog stays current also after the drawer closed.
    if (! (showing && drawerOpen))
        drawer->refreshLibrary();
}

// Hashes everything the cached wave depends on: size, slide, identity, file state, the envelope's
// build count and both halves of its 64-bit hash, and the lengths and data addresses of the
// overview and envelope arrays, so a reallocated array counts as new. It also adds the file path
// and every section setting, cue and assignment.
juce::uint64 MasteredWaveformPanel::waveKey() const
{
    const auto& env = vyrMasterHypo::messageEnv (processor);
    const auto& sec = processor.section;
    VyrPaintKey key;
    key.add (getWidth()).add (getHeight()).add (drawerAnim).add (processor.themeIndex.load()).add (processor.fileLoaded ? 1 : 0)
        .add ((int) env.builds).add ((int) env.hash).add ((int) (env.hash >> 32)).add ((int) processor.overviewMin.size())
        .add ((int) processor.envelopeMin.size()).add (sec.enabled ? 1 : 0).add (sec.count)
        .add (processor.loadedFile.getFullPathName().hashCode()).add ((int) (juce::pointer_sized_int) processor.overviewMin.data())
        .add ((int) (juce::pointer_sized_int) processor.envelopeMin.data());
    for (float c : sec.cues)
        key.add (c);
    for (int a : sec.assign)
        key.add (a);
    return key.value;
}

int MasteredWaveformPanel::playheadX() const
{
    // The position is a fraction of the length, clamped to 0 to 1 and spread over the wave width;
    // 60 s into 120 s on a 530-px wave gives 16 + 265 = 281. The result is −1 when there is no
    // length.
    const double length = processor.transport.getLengthInSeconds();
    return length > 0.0 ? juce::roundToInt (16.0f + (float) juce::jlimit (0.0, 1.0, processor.transport.getCurrentPosition() / length) * waveWidth())
                        : -1;
}

void MasteredWaveformPanel::repaintChanges()
{
    const auto key = waveKey();
    const int playX = playheadX();
    // A key change repaints everything and resets the recorded playhead with it.
    if (key != shownKey)
    {
        shownKey = key;
        shownPlayX = playX;
        repaint();
        return;
    }
    // Otherwise only a 14-px strip around the old and the new playhead is repainted, wide enough
    // for the 10-px triangle; −1 means no playhead and is skipped.
    if (playX != shownPlayX)
    {
        for (int x : { shownPlayX, playX })
            if (x >= 0)
                repaint (x - 7, 40, 14, 165);
        shownPlayX = playX;
    }
}

//==============================================================================
void MasteredWaveformPanel::paint (juce::Graphics& g)
{
    // Clamped to index the six themes; headerInset gets the raw value but maps out-of-range values
    // to 0 itself.
    const int identity = juce::jlimit (0, 5, processor.themeIndex.load (std::memory_order_acquire));
    const auto& T = kThemes[identity];
    const auto accent = identityAccent (T.id);
    const float W = (float) getWidth(), H = (float) getHeight();
    const float inset = (float) headerInset (processor.themeIndex.load (std::memory_order_acquire));

    // The header is cached under identity × 64 + inset. Insets stay below 64, so each pair gets a
    // distinct key.
    chrome.draw (g, getLocalBounds(), T.id * 64 + (int) inset, [&] (juce::Graphics& cg)
    {
        vyrPaintPanelChrome (cg, { 1.0f, 1.0f, juce::jmax (W - 2.0f, 0.0f), juce::jmax (H - 2.0f, 0.0f) }, T, true);
        cg.setColour (T.light ? juce::Colour (0x292c5f52) : accent.withAlpha ((juce::uint8) 0x21));
        cg.fillRoundedRectangle (inset + 16.0f, 10.0f, 22.0f, 22.0f, 7.0f);
        for (auto* d : kWaves)
            vyrLucide::strokeD (cg, { inset + 20.5f, 14.5f, 13.0f, 13.0f }, T.light ? juce::Colour (0xff2c5f52) : accent, d);
        cg.setColour (juce::Colour (T.text));
        cg.setFont (juce::Font (12.0f, juce::Font::bold).withExtraKerningFactor (0.18f));
        cg.drawText ("MASTERED OUTPUT", juce::Rectangle<float> (inset + 44.0f, 8.0f, 220.0f, 16.0f), juce::Justification::centredLeft, false);
        cg.setColour (T.light ? juce::Colour (0xff3a4d46) : juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        cg.setFont (juce::Font (9.0f));
        cg.drawText ("The master as the whole chain will print it", juce::Rectangle<float> (inset + 44.0f, 22.0f, 360.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    });
    const float O = waveWidth();
    if (O >= 8.0f && g.clipRegionIntersects (juce::Rectangle<float> (16.0f, kWaveTop, O, kWaveHeight).getSmallestIntegerContainer()))
        paintWave (g, O, accent);
}

void MasteredWaveformPanel::paintWave (juce::Graphics& g, float O, juce::Colour accent)
{
    // The picture of the file changes only with the model, the sections, the identity, the size
    // or the slide: it comes from an image, and a moving playhead repaints just its own strips.
    vyrMasterHypo::ensureEnv (processor);
    const juce::uint64 key = waveKey();
    // The 64-bit key is folded to an int by XOR of its halves. The area is one pixel wider than
    // the wave and 165 tall, so the border stroke is inside the cached image.
    waveLayer.draw (g, juce::Rectangle<int> (16, 40, (int) std::ceil (O) + 1, 165), (int) (key ^ (key >> 32)),
                    [&] (juce::Graphics& wg) { paintWaveBody (wg, O, accent); });
    const bool hasFile = processor.fileLoaded && ! processor.overviewMin.empty();
    const double length = processor.transport.getLengthInSeconds();
    // The playhead is drawn live over the cached image, clipped to the rounded wave box so the
    // triangle never spills past its corners.
    if (hasFile && length > 0.0)
    {
        juce::Path clip;
        clip.addRoundedRectangle (juce::Rectangle<float> (16.0f, kWaveTop, O, kWaveHeight), 8.0f);
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (clip);
        const float x = 16.0f + (float) juce::jlimit (0.0, 1.0, processor.transport.getCurrentPosition() / length) * O;
        g.setColour (juce::Colour (0xe67dd3fc));
        g.drawLine (x, kWaveTop, x, kWaveTop + kWaveHeight, 1.4f);
        juce::Path tri;
        tri.addTriangle (x - 5.0f, 41.0f, x + 5.0f, 41.0f, x, 49.0f);
        g.fillPath (tri);
    }
}

void MasteredWaveformPanel::paintWaveBody (juce::Graphics& g, float O, juce::Colour accent)
{
    const juce::Rectangle<float> area (16.0f, kWaveTop, O, kWaveHeight);
    juce::Path clip;
    clip.addRoundedRectangle (area, 8.0f);
    const bool hasFile = processor.fileLoaded && ! processor.overviewMin.empty();
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (clip);
        if (hasFile)
        {
            g.setColour (juce::Colour (0x99080a10));
            g.fillRect (area);
            const auto& sec = processor.section;
            if (sec.enabled)
            {
                // Only the seven sections the page can hold are read, whatever the record says.
                const int count = juce::jlimit (1, 7, sec.count);
                for (int s = 0; s < count; ++s)
                {
                    // Section s spans from the previous cue (0 for the first) to its own cue (1
                    // for the last). With count 3 and cues 0.2 and 0.6, the spans are 0–0.2,
                    // 0.2–0.6 and 0.6–1; each is at least 1 px wide.
                    const float a = s == 0 ? 0.0f : sec.cues[s - 1];
                    const float b = s + 1 < count ? sec.cues[s] : 1.0f;
                    g.setColour (sectionTint (juce::jlimit (0, 6, sec.assign[s]), processor.themeIndex.load())
                                     .withAlpha ((juce::uint8) 0x0f));
                    g.fillRect (16.0f + a * O, kWaveTop, juce::jmax ((b - a) * O, 1.0f), kWaveHeight);
                }
            }
            const auto& env = vyrMasterHypo::messageEnv (processor);
            // The envelope arrays are used when they hold more bins than the overview arrays; the
            // shorter of each min/max pair sets the bin count.
            const bool useEnv = juce::jmin (processor.envelopeMin.size(), processor.envelopeMax.size())
                                > juce::jmin (processor.overviewMin.size(), processor.overviewMax.size());
            const auto& mins = useEnv ? processor.envelopeMin : processor.overviewMin;
            const auto& maxs = useEnv ? processor.envelopeMax : processor.overviewMax;
            const int bins = (int) juce::jmin (mins.size(), maxs.size());
            if (bins > 0)
            {
                // The gain curve is passed only when the envelope is valid; otherwise the bars are
                // drawn without it.
                PeakBarGain gain { &env.gain, env.buckets, env.sourceBins };
                paintPeakBars (g, 16.0f, O, kMidY, kHalf, 0.0f, 1.0f, mins.data(), maxs.data(), bins,
                               juce::Colour (0xe628303a).interpolatedWith (accent, 0.36f), env.valid ? &gain : nullptr);
            }
            // The ceiling is drawn at ± ceiling × 72 about the centre, falling back to 0.89 when
            // the envelope gives almost none. A ceiling of 0.5 puts the lines at 86 and 158.
            const float ceil = env.ceilingLin > 0.0001f ? env.ceilingLin : 0.89f;
            g.setColour (juce::Colour (0x47f59e0b));
            const float dashes[2] = { 3.0f, 4.0f };
            for (float y : { kMidY - kHalf * ceil, kMidY + kHalf * ceil })
                g.drawDashedLine ({ 16.0f, y, 16.0f + O, y }, dashes, 2, 0.9f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2e));
            g.fillRect (16.0f, kMidY, O, 1.0f);
        }
        else
        {
            // With no file, a themed gradient is drawn with horizontal lines every 28 px and
            // vertical lines every 80 px.
            juce::Colour top, bottom, grid, centre, text;
            emptyWaveStyle (processor.themeIndex.load(), top, bottom, grid, centre, text);
            g.setGradientFill (juce::ColourGradient (top, 0.0f, kWaveTop, bottom, 0.0f, kWaveTop + kWaveHeight, false));
            g.fillRect (area);
            g.setColour (grid);
            for (float y = 40.0f; y <= 180.0f; y += 28.0f)
                g.fillRect (16.0f, y, O, 1.0f);
            for (float x = 16.0f; x < 16.0f + O; x += 80.0f)
                g.fillRect (x, kWaveTop, 1.0f, kWaveHeight);
            g.setColour (centre);
            g.fillRect (16.0f, kMidY, O, 1.0f);
        }
    }
    // The border is drawn after the clip is restored so its whole stroke shows; half-pixel
    // coordinates keep the 1-px line sharp.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hasFile ? 0x1f : 0x26)));
    g.drawRoundedRectangle (16.5f, 40.5f, juce::jmax (O - 1.0f, 0.0f), 163.0f, 8.0f, 1.0f);
    if (! hasFile)
    {
        juce::Colour top, bottom, grid, centre, text;
        emptyWaveStyle (processor.themeIndex.load(), top, bottom, grid, centre, text);
        g.setColour (text);
        g.setFont (juce::Font (13.0f));
        g.drawText ("Load an audio file to preview the mastered waveform", juce::Rectangle<int> (16, 40, juce::roundToInt (O), 164),
                    juce::Justification::centred, false);
    }
}
