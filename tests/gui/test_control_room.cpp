// Every control an editor shows has room: at each product's default editor size, in a plug-in host
// and in the Standalone app, on each of the full chain's pages and in its desktop layout at the
// window's default and smallest sizes, no component that shows is of zero width or height, and none
// lies outside its parent (a viewport's scrolled content aside). The generator's waveform is walked
// at Sine and at Sweep, which shows controls of its own.
#include "GuiTestUtil.h"
#include "OpenEditor.h"
#include "Ui/Shell/AppShell.h"
#include "Ui/Shell/DesktopTopGrid.h"
#include "Ui/Shell/SignalUtilityPanel.h"

#include <cxxabi.h>
#include <typeinfo>

using namespace vyrGui;

namespace
{
juce::String typeName (const juce::Component& c)
{
    int status = 0;
    char* name = abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status);
    const juce::String text (status == 0 && name != nullptr ? name : typeid (c).name());
    std::free (name);
    return text;
}

juce::String pathOf (const juce::Component& c, const juce::Component& root)
{
    juce::String path;
    for (auto* p = &c; p != nullptr && p != &root; p = p->getParentComponent())
    {
        auto step = typeName (*p);
        if (p->getName().isNotEmpty())
            step << " \"" << p->getName() << "\"";
        if (auto* parent = p->getParentComponent())
            step << " #" << parent->getIndexOfChildComponent (p);
        path = path.isEmpty() ? step : step + " / " + path;
    }
    return path;
}

// Every component under `root` that shows (it and all its parents visible) but has no area, or
// reaches outside its parent.
juce::StringArray roomless (juce::Component& root)
{
    juce::StringArray found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        auto* viewport = dynamic_cast<juce::Viewport*> (c.getParentComponent());
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible())
                continue;
            const bool scrolled = viewport != nullptr && child == viewport->getViewedComponent();
            if (child->getBounds().isEmpty())
                found.add ("no area: " + pathOf (*child, root) + " " + child->getBounds().toString());
            else if (! scrolled && ! c.getLocalBounds().contains (child->getBounds()))
                found.add ("outside its parent " + c.getLocalBounds().toString() + ": " + pathOf (*child, root) + " "
                           + child->getBounds().toString());
            walk (*child);
        }
    };
    walk (root);
    return found;
}

// Whether a component and every parent up to `root` are visible.
bool shownUnder (const juce::Component& c, const juce::Component& root)
{
    const juce::Component* p = &c;
    for (; p != nullptr && p != &root; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return p == &root;
}

// Walks the editor in every identity, at Sine and at Sweep. `generator` is the generator panel the
// editor shows, if any: the walk must reach its sweep controls.
void expectRoomForEverything (OpenEditor& open, const juce::String& where, const SignalUtilityPanel* generator = nullptr)
{
    auto& shell = open.editor->shell;
    for (int identity = 0; identity < 6; ++identity)
    {
        shell.selectTheme (identity);
        ASSERT_TRUE (flushMessages());
        for (const int wave : { 0, 8 })
        {
            // as a click on the waveform does: the generator panels lay themselves out again
            open.proc->utilWave = wave;
            if (shell.utilityView != nullptr)
                shell.utilityView->resized();
            if (shell.desktopGrid != nullptr)
                shell.desktopGrid->utility.resized();
            if (generator != nullptr)
                EXPECT_EQ (shownUnder (generator->sweepStartKnob, *open.editor), wave == 8) << where;
            const auto found = roomless (*open.editor);
            EXPECT_TRUE (found.isEmpty()) << where << ", identity " << identity << (wave == 8 ? ", Sweep chosen" : "") << ":\n"
                                          << found.joinIntoString ("\n");
        }
    }
    open.proc->utilWave = 0;
    shell.selectTheme (0);
}
}

TEST (ControlRoom, EveryControlAnEditorShowsHasRoom)
{
    for (int product = 0; product <= 15; ++product)
        for (const bool standalone : { false, true })
        {
            OpenEditor open (product, standalone);
            ASSERT_NE (open.editor, nullptr);
            const juce::String where = "product " + juce::String (product) + (standalone ? " in the Standalone app" : " in a plug-in host")
                                       + " at " + juce::String (open.editor->getWidth()) + "x" + juce::String (open.editor->getHeight());
            auto& shell = open.editor->shell;
            auto everyPage = [&] (const juce::String& layout)
            {
                for (int page = 0; page < 4; ++page)
                {
                    shell.selectPage (page);
                    expectRoomForEverything (open, layout + ", page " + juce::String (page));
                }
            };
            if (product == 14)
                expectRoomForEverything (open, where, shell.utilityView.get());
            else if (product != 0)
                expectRoomForEverything (open, where);
            else if (! standalone)
                everyPage (where);
            else
            {
                // the desktop layout and its Basic view, also at the smallest window the app
                // allows, then the plug-in layout's pages
                ASSERT_NE (shell.desktopGrid, nullptr);
                const auto* generator = &shell.desktopGrid->utility;
                expectRoomForEverything (open, where, generator);
                open.editor->setSize (1200, 800);
                expectRoomForEverything (open, "product 0's desktop at 1200x800", generator);
                shell.setPro (false);
                expectRoomForEverything (open, "product 0's Basic view at 1200x800");
                open.editor->setSize (1280, 900);
                expectRoomForEverything (open, "product 0's Basic view at 1280x900");
                shell.setPro (true);
                shell.chooseLayout (AppShell::plugIn);
                everyPage ("product 0's plug-in layout in the Standalone app");
            }
        }
}
