// The single-effect products and the signal utility as a user meets them in the Standalone app
// and in a plug-in host: the page keeps its place and size in both, the app's window buttons keep
// clear of every control on it, and nothing of the full chain's window frame shows through.
#include "GuiTestUtil.h"
#include "OpenEditor.h"
#include "Ui/Shell/PluginEditor.h"
#include "Ui/Shell/SignalUtilityPanel.h"

using namespace vyrGui;

namespace
{
using R = juce::Rectangle<int>;

struct Editor : OpenEditor
{
    Editor (int product, bool standalone) : OpenEditor (product, standalone) {}

    juce::Component& page()
    {
        auto& shell = editor->shell;
        return shell.utilityView != nullptr && shell.utilityView->isVisible() ? (juce::Component&) *shell.utilityView
                                                                              : (juce::Component&) shell.studio;
    }
};

// Every button that shows on a page, with its bounds in the page's own coordinates.
std::vector<std::pair<juce::Button*, R>> visibleButtons (juce::Component& page)
{
    std::vector<std::pair<juce::Button*, R>> out;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
                continue;
            if (auto* b = dynamic_cast<juce::Button*> (child))
                out.emplace_back (b, page.getLocalArea (&c, b->getBounds()));
            walk (*child);
        }
    };
    walk (page);
    return out;
}

bool isOrContains (juce::Component* outer, juce::Component* inner)
{
    return inner != nullptr && (outer == inner || outer->isParentOf (inner));
}
}

TEST (SingleProducts, StandaloneKeepsThePageOfThePlugInUnderAStripForTheWindowButtons)
{
    for (int product = 1; product <= 14; ++product)
    {
        SCOPED_TRACE ("product " + std::to_string (product));
        Editor plug (product, false), app (product, true);
        ASSERT_NE (plug.editor, nullptr);
        ASSERT_NE (app.editor, nullptr);
        auto& shell = app.editor->shell;

        EXPECT_EQ (plug.editor->getBounds(), R (0, 0, 855, 470));
        EXPECT_EQ (plug.page().getBounds(), R (0, 0, 855, 470));
        EXPECT_FALSE (plug.editor->shell.fullscreenButton.isVisible());
        EXPECT_EQ (app.editor->getBounds(), R (0, 0, 855, 506));
        EXPECT_EQ (app.page().getBounds(), R (0, 36, 855, 470));

        // The page's controls sit where they sit in a plug-in host.
        const auto inPlug = visibleButtons (plug.page()), inApp = visibleButtons (app.page());
        ASSERT_EQ (inPlug.size(), inApp.size());
        ASSERT_FALSE (inApp.empty());
        for (size_t i = 0; i < inApp.size(); ++i)
            EXPECT_EQ (inApp[i].second, inPlug[i].second) << inApp[i].first->getName() << " " << i;

        // No window button lies on any of them, and each takes its own clicks.
        for (auto* windowButton : { &shell.settingsButton, &shell.fullscreenButton })
        {
            ASSERT_TRUE (windowButton->isVisible());
            EXPECT_LE (windowButton->getBottom(), app.page().getY());
            EXPECT_EQ (shell.getComponentAt (windowButton->getBounds().getCentre()), windowButton);
        }
        for (const auto& [button, bounds] : inApp)
        {
            const auto centre = shell.getLocalPoint (&app.page(), bounds.getCentre());
            EXPECT_TRUE (isOrContains (button, shell.getComponentAt (centre))) << button->getName() << " at " << bounds.toString();
        }

        // The full chain's window frame (its title bar with three window dots at y 49) stays off
        // these windows, also where the page lets the background show.
        const auto img = render (*app.editor);
        const juce::uint32 dots[3] = { 0xffff5f57, 0xfffebc2e, 0xff28c840 };
        int dotsShown = 0;
        for (int i = 0; i < 3; ++i)
            dotsShown += colourNear (pixel (img, 13 + 14 * i, 54), juce::Colour (dots[i]), 30) ? 1 : 0;
        EXPECT_LT (dotsShown, 2);
        // The window buttons draw their faces in the strip.
        EXPECT_GT (countInk (img, shell.settingsButton.getBounds(), pixel (img, 400, 18), 12), 100);
        savePng (img, "standalone-product-" + juce::String (product));
    }
}
