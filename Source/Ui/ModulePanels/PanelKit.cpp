/*
 * Reads and writes panel parameters by ID through the value tree state, falling back when an ID is
 * missing or a value is not finite. Reads take the atomic raw value in plain units. Writes convert
 * plain values to the 0..1 range and skip moves smaller than 1e-7. GestureSpan keeps the list of
 * parameters whose gesture it opened, so that end() closes each of them once. ButtonLook paints
 * the segment button as a flat cell and every other button as an enamel pill with a power icon.
 */
#include "Ui/ModulePanels/PanelKit.h"

#include "Core/PluginProcessor.h"
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/Foundation/VyrLucide.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrTheme.h"

#include <cmath>

namespace vyrPanel
{
float read (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float fallback)
{
    if (auto* v = tree.getRawParameterValue (id))
    {
        const float x = v->load();
        return std::isfinite (x) ? x : fallback;
    }
    return fallback;
}

bool readOn (juce::AudioProcessorValueTreeState& tree, const juce::String& id, bool fallback)
{
    if (tree.getRawParameterValue (id) == nullptr)
        return fallback;
    // The fallback is passed as 1 or 0 so that a non-finite raw value gives the same answer as the
    // bool fallback.
    return read (tree, id, fallback ? 1.0f : 0.0f) >= 0.5f;
}

int readChoice (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int fallback)
{
    // Only a choice parameter is read as an index, and the raw value is rounded: a raw value of
    // 2.4 gives 2.
    if (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id)) == nullptr)
        return fallback;
    return juce::roundToInt (read (tree, id, (float) fallback));
}

namespace
{
void writeNormalised (juce::RangedAudioParameter* p, float normalised)
{
    // Writes that would move the normalised value by less than 1e-7 are dropped, so writing the
    // same value again sends no gesture and no host notification.
    if (p == nullptr || ! std::isfinite (normalised) || std::abs (p->getValue() - normalised) < 1.0e-7f)
        return;
    // Each single write gets its own begin/end pair, so the host records it as one separate
    // change.
    p->beginChangeGesture();
    p->setValueNotifyingHost (normalised);
    p->endChangeGesture();
}
}

void write (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    if (auto* p = tree.getParameter (id))
        writeNormalised (p, p->convertTo0to1 (plain));
}

void writeOn (juce::AudioProcessorValueTreeState& tree, const juce::String& id, bool on)
{
    writeNormalised (tree.getParameter (id), on ? 1.0f : 0.0f);
}

void writeChoice (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int index)
{
    if (auto* p = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id)))
        writeNormalised (p, p->convertTo0to1 ((float) juce::jlimit (0, p->choices.size() - 1, index)));
}

int identity (const VyrAudioProcessor& p) { return vyrClampTheme (p.themeIndex.load (std::memory_order_acquire)); }

juce::Font font (float height, bool bold, float kerning)
{
    juce::Font f (height, bold ? juce::Font::bold : juce::Font::plain);
    // With zero kerning the plain font is returned unchanged.
    return kerning != 0.0f ? f.withExtraKerningFactor (kerning) : f;
}

void GestureSpan::write (const juce::String& id, float plain)
{
    auto* p = tree.getParameter (id);
    if (p == nullptr)
        return;
    const float v = p->convertTo0to1 (plain);
    if (! std::isfinite (v) || std::abs (p->getValue() - v) < 1.0e-7f)
        return;
    // Only the first write to a parameter in this span opens its gesture. Later writes go inside
    // that gesture, so the host sees one gesture per parameter per drag.
    if (std::find (open.begin(), open.end(), p) == open.end())
    {
        p->beginChangeGesture();
        open.push_back (p);
    }
    p->setValueNotifyingHost (v);
}

void GestureSpan::end()
{
    // Closes every gesture this span opened, then clears the list, so a second end() (for example
    // from the destructor) does nothing.
    for (auto* p : open)
        p->endChangeGesture();
    open.clear();
}

ButtonLook::ButtonLook (juce::Colour a, Segment s) : accent (a), segment (std::move (s)) {}

void ButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool)
{
    const auto area = b.getLocalBounds().toFloat();
    // A button is drawn as a segment only when a segment ID is set and equals its component ID. An
    // empty segment ID sends every button to the enamel pill.
    if (segment.id.isNotEmpty() && b.getComponentID() == segment.id)
    {
        g.setColour (b.getToggleState() ? segment.lit : segment.unlit);
        g.fillRect (area);
        return;
    }
    vyrDrawEnamelButton (g, area, b.getToggleState(), accent, false, true);
}

void ButtonLook::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    const auto area = b.getLocalBounds().toFloat();
    const bool lit = b.getToggleState();
    if (segment.id.isNotEmpty() && b.getComponentID() == segment.id)
    {
        g.setColour (lit ? vyrPaleInk (segment.lit) : segment.unlitInk);
        g.setFont (font (segment.fontHeight, true));
        g.drawText (b.getButtonText(), area, juce::Justification::centred, false);
        return;
    }
    // Non-segment buttons draw the power icon in place of their text. The icon uses a pale ink of
    // the deep accent when lit and a fixed grey when off.
    vyrLucide::drawPowerOnOff (g, area, lit, lit ? vyrPaleInk (vyrDeepTone (accent)) : juce::Colour (0xffd4d8de));
}

bool showing (const juce::Component& c) { return vyrVisibleInScroll (c); }
}
