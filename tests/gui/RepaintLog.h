#pragma once

// A window root that logs every repaint its children ask for, for tests of what a component's
// timer repaints.

#include "GuiTestUtil.h"

#include <vector>

namespace vyrGui
{
// The window's root logs every repaint its children ask for (they reach it as its own repaint
// requests), then lets them through; the log is exact, whatever else the X server asks to paint.
struct RepaintLog : juce::Component
{
    struct Log : juce::CachedComponentImage
    {
        explicit Log (RepaintLog& o) : owner (o) {}
        void paint (juce::Graphics& g) override
        {
            ++owner.paints;
            for (auto* c : owner.getChildren())
                if (c->isVisible())
                {
                    juce::Graphics::ScopedSaveState save (g);
                    g.reduceClipRegion (c->getBounds());
                    g.setOrigin (c->getPosition());
                    c->paintEntireComponent (g, false);
                }
        }
        bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            owner.asked.add (area);
            return true;
        }
        void releaseResources() override {}
        RepaintLog& owner;
    };

    RepaintLog() { setCachedComponentImage (new Log (*this)); }

    // Which of the points the repaints asked for since the last call cover; what was asked is
    // painted before this returns, so the components' own records of what they show are current.
    std::vector<bool> askedAt (const std::vector<juce::Point<int>>& points)
    {
        std::vector<bool> hit;
        for (auto p : points)
            hit.push_back (asked.containsPoint (p));
        if (! asked.isEmpty())
        {
            const int before = paints;
            pumpUntil ([&] { return paints > before; }, 2000);
        }
        asked.clear();
        return hit;
    }
    juce::RectangleList<int> asked;
    int paints = 0;
};
}
