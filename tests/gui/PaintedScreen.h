#pragma once

// A window whose content is painted only into a kept picture of what the window shows, as a
// window's own backing store is: every area the content asks to repaint is painted into the
// picture, clipped to that area, and nothing else is. A view whose timer repaints the wrong area
// (or none) leaves stale pixels in the picture, as it would on the screen. The picture is kept
// here rather than read back from the X server, where the windows of other tests on the same
// server may lie over this one and have it repainted when they move.

#include "GuiTestUtil.h"

namespace vyrGui
{
struct PaintedScreen : juce::Component
{
    // The window (the component a Desk puts on the desktop) is as large as the content, also when
    // the content resizes itself, and holds it at its origin.
    explicit PaintedScreen (juce::Component& content) : kept (*this)
    {
        kept.addAndMakeVisible (content);
        kept.setCachedComponentImage (new Store (*this));
        addAndMakeVisible (kept);
        setSize (content.getWidth(), content.getHeight());
    }

    void resized() override { kept.setBounds (getLocalBounds()); }

    ~PaintedScreen() override { kept.setCachedComponentImage (nullptr); }

    // Paints what the content asked for since the last paint (all of it at the first) and returns
    // the picture. The window's own paints go the same way, so they change nothing the picture
    // shows. A paint that asks for more (a view catching up with itself) is served by the next one.
    const juce::Image& update()
    {
        if (shown.getWidth() != getWidth() || shown.getHeight() != getHeight())
        {
            shown = juce::Image (juce::Image::ARGB, juce::jmax (getWidth(), 1), juce::jmax (getHeight(), 1), true);
            asked = getLocalBounds();
        }
        const auto areas = asked;
        asked.clear();
        if (! areas.isEmpty())
        {
            for (const auto& r : areas)
                shown.clear (r);
            juce::Graphics g (shown);
            g.reduceClipRegion (areas);
            kept.paintEntireComponent (g, true);
        }
        return shown;
    }

    juce::RectangleList<int> asked;
    juce::Image shown;

private:
    struct Store : juce::CachedComponentImage
    {
        explicit Store (PaintedScreen& o) : owner (o) {}
        void paint (juce::Graphics& g) override { g.drawImageAt (owner.update(), 0, 0); }
        bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            owner.asked.add (area.getIntersection (owner.getLocalBounds()));
            return true;
        }
        void releaseResources() override {}
        PaintedScreen& owner;
    };

    struct Kept : juce::Component
    {
        explicit Kept (PaintedScreen& o) : owner (o) {}
        void childBoundsChanged (juce::Component* child) override
        {
            if (child != nullptr)
                owner.setSize (child->getWidth(), child->getHeight());
        }
        PaintedScreen& owner;
    };

    Kept kept;
};
}
