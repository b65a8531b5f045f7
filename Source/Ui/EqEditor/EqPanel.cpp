/*
 * A JUCE panel for the EQ module, in a static or a dynamic variant, that wraps the frequency graph
 * with header chips, a row of band chips and per-band knobs. Every control writes straight into
 * processor.apvts through write or the vyrEq helpers, and almost every handler then calls
 * rebuildKnobs. rebuildKnobs reloads graph.state from the parameters, recreates the knobs,
 * restyles the chips, sets visibility and lays everything out again. paint draws the band row, and
 * paintBandRow records the chip rectangles that mouseDown hit-tests, so band chips only answer
 * clicks after they have been painted once. selectedBand is shared state: it indexes the bands
 * from the low edge (0) to the high edge (midCount() + 1), and the graph's selection is kept in
 * step with it.
 */
#include "Ui/EqEditor/EqPanel.h"

#include "Ui/Controls/VyrStyleChip.h"
#include "Ui/EqEditor/EqBandDefaults.h"
#include "Ui/Foundation/VyrLucide.h"
#include "Ui/Foundation/VyrPainting.h"

#include <cmath>

namespace
{
// SVG path data for the flame icon that paintBandRow strokes beside the saturation button in the
// dynamic variant.
constexpr const char* kFlame = "M8.5 14.5A2.5 2.5 0 0 0 11 12c0-1.38-.5-2-1-3-1.072-2.143-.224-4.054 2-6 .5 2.5 2 4.9 4 6.5 2 1.6 3 3.5 3 5.5a7 7 0 1 1-14 0c0-1.153.433-2.294 1-3a2.5 2.5 0 0 0 2.5 2.5z";
constexpr juce::uint32 kPanelInk = 0xffd4dce2;

// Horizontal offset for the header icon, the title and the count and range chips: 12 px for theme
// 5, 6 px for theme 2, otherwise 0. resized and paint both use it, so the chips and the title move
// together.
int identityShift (int t) { return t == 5 ? 12 : (t == 2 ? 6 : 0); }
// Right inset of the header and the dynamic side box; for example W = 800 gives 780 for theme 5
// and 784 otherwise. paintBandRow repeats the same inset for its box, so the two must change
// together.
int rightEdge (int W, int t) { return W - (t == 5 ? 20 : 16); }
}

EqPanel::EqPanel (VyrAudioProcessor& p, bool isDynamic)
    : graph (p, isDynamic), processor (p), dynamic (isDynamic)
{
    addAndMakeVisible (graph);
    // A band picked on the graph only changes selectedBand when it names a band that exists; see
    // selectFromGraph.
    graph.onSelect = [this] (juce::String id) { selectFromGraph (id); };
    // Automation or a recall that changes the module's layout re-reads the header and knobs; it
    // never writes anything.
    graph.onLayoutChanged = [this] { rebuildKnobs(); };

    // Shared setup for header buttons: each one toggles on click unless told otherwise. The reset
    // button passes false so it acts as a momentary press.
    const auto own = [this] (juce::TextButton& b, std::function<void()> action, bool toggles = true)
    {
        b.setClickingTogglesState (toggles);
        b.onClick = std::move (action);
        addAndMakeVisible (b);
    };

    static const char* const counts[] = { "3", "4", "5", "6", "8" };
    for (int k = 0; k < 5; ++k)
    {
        countButtons[k].setButtonText (counts[k]);
        // Each count chip writes its index k, not the band count shown on it; syncHeader maps the
        // loaded count back to an index through kCounts.
        own (countButtons[k], [this, k] { write (prefix() + "bandCount", (float) k); rebuildKnobs(); });
    }
    for (int k = 0; k < 3; ++k)
    {
        rangeButtons[k].setButtonText (vyrEq::kRanges[k].name);
        // The range index is handed to applyGainRange rather than written as a single parameter,
        // then the knobs are rebuilt to reflect the new range.
        own (rangeButtons[k], [this, k] { vyrEq::applyGainRange (processor.apvts, dynamic, k); rebuildKnobs(); });
    }
    // Turning M/S on also forces the edited channel back to Mid (0), so editing always starts on
    // Mid.
    own (msButton, [this]
    {
        const bool on = msButton.getToggleState();
        write (prefix() + "msMode", on ? 1.0f : 0.0f);
        if (on)
            write (prefix() + "msChannel", 0.0f);
        rebuildKnobs();
    });
    own (midButton, [this] { write (prefix() + "msChannel", 0.0f); rebuildKnobs(); });
    own (sideButton, [this] { write (prefix() + "msChannel", 1.0f); rebuildKnobs(); });
    own (resetButton, [this]
    {
        // Resets only the channel the graph is editing (Side when editsSide() is true), across the
        // current band count.
        vyrEq::resetChannel (processor.apvts, dynamic, graph.editsSide(), graph.state.bandCount);
        rebuildKnobs();
    }, false);
    // Power repaints without rebuilding the knobs, since the band layout does not change.
    own (powerButton, [this] { write (prefix() + "enabled", powerButton.getToggleState() ? 1.0f : 0.0f); repaint(); });
    infoButton.setPanel (dynamic ? "dynamiceq" : "eq", juce::Colour (dynamic ? 0xff14b8a6 : 0xff2563eb));
    addAndMakeVisible (infoButton);
    own (satButton, [this]
    {
        // Saturation is a per-band parameter of the selected band; only the graph needs a repaint
        // because no knob appears or disappears.
        write (bandPrefix() + vyrEq::bandStem (selId()) + "Sat", satButton.getToggleState() ? 1.0f : 0.0f);
        graph.repaint();
    });
    own (shelfButton, [this] { write (bandPrefix() + vyrEq::bandStem (selId()) + "Cut", 0.0f); rebuildKnobs(); });
    own (cutButton, [this] { write (bandPrefix() + vyrEq::bandStem (selId()) + "Cut", 1.0f); rebuildKnobs(); });
    static const char* const slopes[] = { "12", "24", "36", "48" };
    for (int k = 0; k < 4; ++k)
    {
        slopeButtons[k].setButtonText (slopes[k]);
        // The slope chip index is written as is; rebuildKnobs reads band->slope back and divides
        // it by 12 to light a chip, so 36 lights chip 2 (label "36").
        own (slopeButtons[k], [this, k] { write (bandPrefix() + vyrEq::bandStem (selId()) + "Slope", (float) k); rebuildKnobs(); });
    }

    // Builds the first set of knobs and syncs the header from the current parameters.
    rebuildKnobs();
}

EqPanel::~EqPanel()
{
    // The graph's callbacks capture this, so they are cleared before the members go away. The
    // knobs are then removed last to first.
    graph.onSelect = nullptr;
    graph.onLayoutChanged = nullptr;
    for (int i = knobs.size(); --i >= 0;)
        knobs.remove (i);
}

int EqPanel::themeIndex() const
{
    // Relaxed load of the shared theme index, clamped to a valid theme before it is used for
    // layout or colours.
    return vyrClampTheme (processor.themeIndex.load (std::memory_order_relaxed));
}

juce::Colour EqPanel::moduleAccent() const
{
    // In M/S mode the accent follows the edited channel: cyan while editing Side, amber while
    // editing Mid.
    if (graph.state.msMode)
        return juce::Colour (graph.editsSide() ? 0xff22d3ee : 0xfffbbf24);
    return juce::Colour (dynamic ? 0xff0d9488 : 0xff2563eb);
}

juce::String EqPanel::selId() const
{
    // Maps selectedBand to a band id for the current mid-band count; rebuildKnobs clamps the index
    // first, so it stays in range.
    return vyrEq::bandIdAt (selectedBand, midCount());
}

void EqPanel::write (const juce::String& id, float plain)
{
    vyrEq::writeParam (processor.apvts, id, plain);
}

void EqPanel::setActive (bool on)
{
    // Header and knobs are refreshed only when the panel is shown; hiding it does no other work.
    setVisible (on);
    if (on)
    {
        syncHeader();
        rebuildKnobs();
    }
}

void EqPanel::selectFromGraph (const juce::String& id)
{
    // An empty id leaves the current selection as it is.
    if (id.isEmpty())
        return;
    // The bound is inclusive, so all midCount() + 2 bands are searched, edges included.
    for (int i = 0; i <= midCount() + 1; ++i)
    {
        if (vyrEq::bandIdAt (i, midCount()) == id)
        {
            // Picking the band that is already selected does not rebuild.
            if (i != selectedBand)
            {
                selectedBand = i;
                rebuildKnobs();
            }
            return;
        }
    }
}

void EqPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Hit-tests the rectangles stored by the last paintBandRow; before the first paint
    // bandChipCount is whatever it was initialised to.
    for (int i = 0; i < bandChipCount; ++i)
    {
        if (bandChipBounds[i].contains (p))
        {
            selectedBand = i;
            graph.popupOpen = true;   // the user picked the band: its popup opens beside the handle
            rebuildKnobs();
            return;
        }
    }
}

//==============================================================================
void EqPanel::syncHeader()
{
    const auto& s = graph.state;
    const auto headerAccent = juce::Colour (dynamic ? 0xff0d9488 : 0xff3b82f6);
    int lit = 0;
    // If the loaded bandCount matches none of kCounts, lit stays 0 and the first chip is shown
    // lit.
    for (int k = 0; k < 5; ++k)
        if (vyrEq::kCounts[k] == s.bandCount)
            lit = k;
    for (int k = 0; k < 5; ++k)
        styleChip (countButtons[k], k == lit, headerAccent, juce::Colours::white);
    for (int k = 0; k < 3; ++k)
        styleChip (rangeButtons[k], s.gainRange == k, juce::Colour (vyrEq::kRanges[k].accent), juce::Colours::white);

    styleChip (msButton, s.msMode, juce::Colour (0xfff59e0b), juce::Colour (0xff1a1205));
    // The Mid and Side chips exist only while M/S mode is on; resized also moves the M/S chip left
    // to make room for them.
    midButton.setVisible (s.msMode);
    sideButton.setVisible (s.msMode);
    styleChip (midButton, s.msChannel == 0, juce::Colour (0xfffbbf24), juce::Colour (kPanelInk));
    styleChip (sideButton, s.msChannel == 1, juce::Colour (0xff22d3ee), juce::Colour (kPanelInk));

    powerButton.setToggleState (s.enabled, juce::dontSendNotification);
    const juce::String text = s.enabled ? "ON" : "OFF";
    // The button text is replaced, and the button repainted, only when it actually changes between
    // ON and OFF.
    if (powerButton.getButtonText() != text)
    {
        powerButton.setButtonText (text);
        powerButton.repaint();
    }
    powerButton.setColour (juce::TextButton::buttonOnColourId, headerAccent);
    powerButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    powerButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x0dffffff));
    powerButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd4d8de));
    resetButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x0dffffff));
    resetButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd4d8de));
}

void EqPanel::rebuildKnobs()
{
    // Re-entrancy guard: a call made during a rebuild returns at once, so a nested call cannot
    // remove knobs the outer call is still setting up.
    if (rebuilding)
        return;
    rebuilding = true;

    // Parameters are read into graph.state first, so everything below sees the values that were
    // just written.
    vyrEq::loadState (processor.apvts, graph.state, dynamic);
    for (int i = knobs.size(); --i >= 0;)
        knobs.remove (i);
    syncHeader();
    // The band count may have shrunk: for example, index 7 with midCount() of 3 is clamped to 4,
    // which is the High edge.
    selectedBand = juce::jlimit (0, midCount() + 1, selectedBand);

    const auto id = selId();
    const auto stem = vyrEq::bandStem (id);
    const bool edge = vyrEq::isEdgeId (id), mid = ! edge;
    const auto* band = vyrEq::bandOf (graph.editedChannel(), id);
    // A missing band counts as not cut, which keeps the Gain knob and hides the slope chips.
    const bool cut = band != nullptr && band->cut;
    const auto accent = moduleAccent();
    const bool light = vyrTheme (themeIndex()).light;

    // One possible knob: its parameter suffix, caption, unit and diameter, plus whether it applies
    // to this variant and band.
    struct Row
    {
        juce::String name;
        const char* caption;
        const char* unit;
        int size;
        bool bipolar, knurled, present;
    };
    const int big = dynamic ? 44 : 48;
    // Gain is dropped for an edge band in cut mode, Q exists only for mid bands, the dynamics rows
    // only in the dynamic variant, and Mix only in the static one.
    const Row rows[] = {
        { stem + "Freq", "FREQ", "Hz", big, false, false, true },
        { stem + "Gain", "GAIN", "dB", big, true, false, ! (edge && cut) },
        { stem + "Q", "Q", "", 40, false, false, mid },
        { stem + "Thresh", "THRESH", "dB", 56, false, true, dynamic },
        { stem + "Ratio", "RATIO", "", 56, false, true, dynamic },
        { stem + "Atk", "ATK", "s", 36, false, false, dynamic },
        { stem + "Rel", "REL", "s", 36, false, false, dynamic },
        { stem + "Drive", "DRIVE", "", 48, false, true, dynamic },
        { "mix", "Mix", "%", 40, false, false, ! dynamic },
    };
    for (const auto& row : rows)
    {
        const auto paramId = bandPrefix() + row.name;
        // A row whose parameter is not in the tree is skipped, so the number of knobs can vary.
        if (! row.present || processor.apvts.getParameter (paramId) == nullptr)
            continue;
        // Knobs are created in row order; resized places the last knob created in the dynamic side
        // box.
        auto* k = knobs.add (new HardwareKnob (processor.apvts, paramId, row.caption, row.unit, accent, row.size));
        k->bipolar = row.bipolar;
        k->skirted = row.knurled;
        k->light = light;
        addAndMakeVisible (k);
    }

    if (band != nullptr)
    {
        const auto bc = vyrEq::bandColour (id);
        styleChip (shelfButton, ! cut, bc, juce::Colour (kPanelInk));
        styleChip (cutButton, cut, bc, juce::Colour (kPanelInk));
        // Converts the slope into a chip index from 1 to 4, rounded and clamped, so an
        // out-of-range slope still lights the nearest end chip.
        const int s = juce::jlimit (1, 4, (int) std::round (band->slope / 12.0f));
        for (int k = 0; k < 4; ++k)
            styleChip (slopeButtons[k], k == s - 1, bc, juce::Colours::white);
        satButton.setToggleState (band->sat, juce::dontSendNotification);
        satButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xfffb923c));
        satButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        satButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xfff0a868));
        satButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff9a4515));
    }
    // Shelf/cut chips appear only for edge bands in the static variant, and the slope chips only
    // when that edge is also in cut mode.
    shelfButton.setVisible (edge && ! dynamic);
    cutButton.setVisible (edge && ! dynamic);
    for (auto& b : slopeButtons)
        b.setVisible (edge && ! dynamic && cut);
    satButton.setVisible (dynamic);

    // The graph is told about the selection quietly, and only when it differs from the graph's
    // own.
    if (graph.selectedId != id)
        graph.selectQuietly (id);

    graph.layoutPopup();
    graph.repaint();
    // Layout runs after visibility is set, because resized decides where the knobs start from the
    // slope chips' visibility.
    resized();
    repaint();
    rebuilding = false;
}

//==============================================================================
void EqPanel::resized()
{
    const int W = getWidth(), H = getHeight(), t = themeIndex();
    const int dx = identityShift (t), R = rightEdge (W, t);

    // Count chips sit at a 24 px pitch starting at x = 178 + dx; the range chips start 128 px
    // further right at a 68 px pitch.
    for (int k = 0; k < 5; ++k)
        countButtons[k].setBounds (178 + dx + 24 * k, 12, 22, 18);
    for (int k = 0; k < 3; ++k)
        rangeButtons[k].setBounds (178 + dx + 128 + 68 * k, 12, 64, 18);
    powerButton.setBounds (R - 86, 8, 86, 26);
    resetButton.setBounds (R - 116, 10, 22, 22);
    infoButton.setBounds (R - 142, 12, 18, 18);
    int top;
    // In M/S mode the Mid and Side chips appear and the graph starts at 62, below the badge line
    // that paintHeader draws at y 40–56.
    if (graph.state.msMode)
    {
        sideButton.setBounds (R - 190, 10, 40, 22);
        midButton.setBounds (R - 234, 10, 36, 22);
        msButton.setBounds (R - 286, 10, 44, 22);
        top = 62;
    }
    else
    {
        msButton.setBounds (R - 194, 10, 44, 22);
        // Without M/S the graph starts 12 px below the power button, at 8 + 26 + 12 = 46.
        top = powerButton.getBottom() + 12;
    }
    // The graph fills the width and leaves 128 or 132 px for the band row, but is never shorter
    // than 120: H = 400, static, no M/S gives 400 − 46 − 128 = 226.
    graph.setBounds (10, top, W - 20, std::max (H - top - (dynamic ? 132 : 128), 120));

    const auto id = selId();
    const bool edge = vyrEq::isEdgeId (id);
    const bool slopesShown = slopeButtons[0].isVisible();
    int left = 0;
    if (edge && ! dynamic)
    {
        shelfButton.setBounds (12, H - 92, 44, 18);
        cutButton.setBounds (56, H - 92, 36, 18);
        left = 80;
        if (slopesShown)
        {
            for (int k = 0; k < 4; ++k)
                slopeButtons[k].setBounds (101 + 30 * k, H - 92, 28, 18);
            // With the slope chips showing, the knobs start at 230 instead of 80.
            left = 230;
        }
    }

    if (! dynamic)
        return layoutKnobs (left, W - left - 24, knobs.size());

    // The dynamic side box matches the one paintBandRow draws, from the same right inset.
    const juce::Rectangle<int> box (R - 96, H - 124, 96, 112);
    satButton.setBounds (box.getX() + 18, H - 116, 60, 18);
    if (! knobs.isEmpty())
        knobs.getLast()->setBounds (box.getX() + 14, H - 92, 68, 72);
    layoutKnobs (left, box.getX() - left - 32, knobs.size() - 1);
}

void EqPanel::layoutKnobs (int left, int available, int count)
{
    if (count <= 0)
        return;
    const int H = getHeight();
    // Each knob gets an equal pitch of at least 1 px: available 500 and count 4 give q = 125, with
    // each knob at left + 13 + j·125 and 123 px wide.
    const int q = std::max (available / count, 1);
    int used = 0;
    for (int j = 0; j < count; ++j)
    {
        // The width is clamped to what remains, so a knob never extends past the available space.
        const int w = std::min (q, std::max (available - used, 0));
        knobs[j]->setBounds (left + 12 + j * q + 1, H - 95, std::max (w - 2, 0), 86);
        used += q;
    }
}

void EqPanel::paintHousing (juce::Graphics& g, int t) const
{
    vyrPaintModuleHousing (g, getLocalBounds().toFloat(), t, moduleId(), juce::Colour (dynamic ? 0x33115544 : 0x33153060),
                           juce::Colour (dynamic ? 0xff14b8a6 : 0xff3b82f6));
}

//==============================================================================
void EqPanel::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight(), t = themeIndex();
    const int dx = identityShift (t);
    const auto& theme = vyrTheme (t);
    const auto accent = moduleAccent();

    // The housing changes only with the size and the identity, and lies under the graph, which
    // repaints at the timer's rate: kept as an image.
    housing.draw (g, getLocalBounds(), t, [this, t] (juce::Graphics& hg) { paintHousing (hg, t); });
    // The light flag is refreshed on every paint, because the theme can change without a rebuild.
    for (auto* k : knobs)
        k->light = theme.light;

    // The graph repaints often and the panel beneath it with it: what lies outside the repainted
    // area is skipped rather than drawn into a clip that discards it.
    if (g.clipRegionIntersects ({ 0, 0, W, 62 }))
        paintHeader (g, dx, theme, accent);
    // Only the header strip and the bottom 124 px are drawn here; the graph, a child component,
    // covers the middle.
    if (g.clipRegionIntersects ({ 0, H - 124, W, 124 }))
        paintBandRow (g, t);
}

void EqPanel::paintHeader (juce::Graphics& g, int dx, const VyrTheme& theme, juce::Colour accent)
{
    const int W = getWidth();
    const auto& s = graph.state;
    vyrLucide::drawSlot (g, juce::Rectangle<float> ((float) (12 + dx), 10.0f, 22.0f, 22.0f), moduleId(), accent);
    // In light themes the title is always dark; otherwise it uses the accent when enabled and
    // faded white when off.
    g.setColour (theme.light ? juce::Colour (0xff1a1a1a) : (s.enabled ? accent : juce::Colour (0xccffffff)));
    g.setFont (juce::Font (14.0f, juce::Font::plain).withExtraKerningFactor (theme.titleKerning));
    g.drawText (vyrFxTitle (moduleId()), juce::Rectangle<int> (38 + dx, 10, 200, 22), juce::Justification::centredLeft, true);

    const auto rb = resetButton.getBounds().toFloat();
    // The reset icon is inset 6 px on every side, so the 22 px button gets a 10 px icon; the size
    // never goes negative.
    const juce::Rectangle<float> icon (rb.getX() + 6.0f, rb.getY() + 6.0f, std::max (rb.getWidth() - 12.0f, 0.0f),
                                       std::max (rb.getHeight() - 12.0f, 0.0f));
    vyrLucide::strokeD (g, icon, juce::Colour (0x8cffffff), "M3 12a9 9 0 1 0 9-9 9.75 9.75 0 0 0-6.74 2.74L3 8");
    vyrLucide::strokeD (g, icon, juce::Colour (0x8cffffff), "M3 3v5h5");

    if (s.msMode)
    {
        // The badge uses a deepened, fully opaque accent, so its colour follows the edited
        // channel.
        const auto badge = vyrDeepTone (accent).withAlpha (1.0f);
        g.setColour (badge);
        g.fillRoundedRectangle (12.0f, 40.0f, 92.0f, 16.0f, 4.0f);
        g.setColour (vyrPaleInk (badge));
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText (graph.editsSide() ? "Editing Side" : "Editing Mid", juce::Rectangle<int> (12, 40, 92, 16), juce::Justification::centred, false);
        g.setColour (juce::Colour (0x73ffffff));
        g.setFont (juce::Font (9.0f));
        g.drawText (juce::CharPointer_UTF8 ("Mid = (L+R)  Side = (L-R)  \xe2\x80\x94 dashed curve is the other channel."),
                    juce::Rectangle<int> (110, 40, std::max (W - 120, 0), 16), juce::Justification::centredLeft, true);
    }

}

void EqPanel::paintBandRow (juce::Graphics& g, int t)
{
    const int W = getWidth(), H = getHeight();
    const int n = midCount() + 2;
    // Stored so that mouseDown tests exactly the chips drawn for the current band count.
    bandChipCount = n;
    const int spare = dynamic ? W - (t == 5 ? 148 : 144) : W - 36;
    // Chip width is the spare width split over n chips, capped at 86 and floored by a spare width
    // of at least 52: static W = 800 with 5 bands gives 764 / 5 = 152, capped to 86.
    const int cw = std::min (std::max (spare, 52) / n, 86);
    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<int> chip (12 + i * (cw + 4), H - 118, cw, 22);
        bandChipBounds[i] = chip;
        const auto id = vyrEq::bandIdAt (i, midCount());
        const auto bc = vyrEq::bandColour (id);
        const bool selected = i == selectedBand;
        g.setColour (selected ? bc.withAlpha ((juce::uint8) 0x33) : juce::Colour (0x0dffffff));
        g.fillRoundedRectangle (chip.toFloat(), 6.0f);
        g.setColour (selected ? bc : juce::Colour (0x2effffff));
        g.drawRoundedRectangle (chip.toFloat().reduced (0.5f), 6.0f, 1.0f);
        g.setColour (bc);
        g.fillEllipse ((float) chip.getX() + 6.0f, (float) (H - 110), 6.0f, 6.0f);
        // The first chip is Low, the last is High, and the chips in between are numbered Mid 1
        // upward.
        const auto label = i == 0 ? juce::String ("Low") : (i == n - 1 ? juce::String ("High") : "Mid " + juce::String (i));
        g.setColour (selected ? (dynamic ? juce::Colours::white : bc) : juce::Colour (0xa6ffffff));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (label, juce::Rectangle<int> (chip.getX() + 16, H - 118, std::max (cw - 16, 0), 22), juce::Justification::centredLeft, true);
    }

    if (dynamic)
    {
        // The box repeats rightEdge's inset and resized's box, so the saturation button and the
        // last knob sit inside it.
        const juce::Rectangle<float> box ((float) (W - (t == 5 ? 20 : 16) - 96), (float) (H - 124), 96.0f, 112.0f);
        g.setColour (juce::Colour (0x4c000000));
        g.fillRoundedRectangle (box, 8.0f);
        g.setColour (juce::Colour (0x45fb923c));
        g.drawRoundedRectangle (box, 8.0f, 1.0f);
        const auto sb = satButton.getBounds().toFloat();
        vyrLucide::strokeD (g, juce::Rectangle<float> (sb.getX() + 6.0f, sb.getY() + 3.0f, 12.0f, 12.0f), juce::Colour (0xfffb923c), kFlame);
    }
}
