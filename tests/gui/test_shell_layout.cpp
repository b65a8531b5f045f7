// Where the shell puts everything: the plug-in frame with its tabs, the Standalone app's window
// frame and transport strip, the scrolling desktop with its header and two-by-two grid, the
// edition's main view and the single-page products.
#include "GuiTestUtil.h"
#include "Ui/MainView/BasicMasteringView.h"
#include "Ui/Shell/AppShell.h"
#include "Ui/Shell/AudioSettingsWindow.h"
#include "Ui/Shell/DesktopTopGrid.h"
#include "Ui/Shell/SignalUtilityPanel.h"
#include "Ui/Shell/TransportStrip.h"

using namespace vyrGui;

namespace
{
// Builds a processor for a product number and host mode, wraps it in an AppShell, and records the
// last window size the shell asks for, so tests can read child bounds right after construction.
struct ShellFixture
{
    // Declared before shell, so it is destroyed after it; the shell is built on a reference to
    // this processor.
    std::unique_ptr<VyrAudioProcessor> proc;
    std::unique_ptr<AppShell> shell;
    // Stays (0, 0), and requestedResizable stays false, until the shell calls onSizeRequest.
    juce::Point<int> requested;
    bool requestedResizable = false;

    ShellFixture (int product, bool standalone, int w, int h)
    {
        proc = makeProcessor (product, standalone);
        shell = std::make_unique<AppShell> (*proc);
        // Installed before the first setSize so that a request the shell makes while laying out is
        // recorded.
        shell->onSizeRequest = [this] (int rw, int rh, bool r)
        {
            requested = { rw, rh };
            requestedResizable = r;
        };
        shell->setVisible (true);
        // setSize runs the shell's layout, so every bound the tests read is set by this line.
        shell->setSize (w, h);
    }
};

using R = juce::Rectangle<int>;
}

TEST (ShellLayout, FullChainInAPluginHostHasFourTabsUnderThePage)
{
    ShellFixture f (0, false, 1200, 800);
    auto& s = *f.shell;
    EXPECT_EQ (s.layoutMode, AppShell::plugIn);
    // An 8 px margin on three sides and a 40 px strip at the bottom for the tabs: 1200 - 16 = 1184
    // wide, 800 - 8 - 40 = 752 high.
    EXPECT_EQ (s.studio.getBounds(), R (8, 8, 1184, 752));
    // Four 290 px tabs 6 px apart span 4 × 290 + 3 × 6 = 1178 px, starting 3 px inside the page's
    // left edge at 8; each step is 296 px.
    const int xs[4] = { 11, 307, 603, 899 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (s.tabButtons[i].isVisible());
        EXPECT_EQ (s.tabButtons[i].getBounds(), R (xs[i], 763, 290, 26));
    }
    // In a plug-in host the desktop view, the window buttons, the layout button, the transport
    // strip and the theme chips all stay hidden.
    for (auto* c : { (juce::Component*) &s.desktopView, (juce::Component*) &s.fullscreenButton, (juce::Component*) &s.settingsButton,
                     (juce::Component*) &s.plugInButton, (juce::Component*) s.transportStrip.get(), (juce::Component*) &s.themeButtons[0] })
        EXPECT_FALSE (c->isVisible());

    EXPECT_TRUE (s.tabButtons[0].getToggleState()); // the selected tab's chip is lit
    EXPECT_FALSE (s.tabButtons[1].getToggleState());

    // page 1 stacks the section page over the mastered-output page; the tape lane resizes both
    s.selectPage (1);
    EXPECT_TRUE (s.tabButtons[1].getToggleState());
    EXPECT_FALSE (s.tabButtons[0].getToggleState());
    // The section page (510) and the mastered page (234), with an 8 px gap, fill the same 752 px
    // the studio page takes on page 0.
    EXPECT_EQ (s.masteredPage.getBounds(), R (8, 526, 1184, 234));
    EXPECT_EQ (s.sectionPage.getBounds(), R (8, 8, 1184, 510));
    s.masteredPage.cycleTapeMode();
    // The tape lane adds 84 px to the mastered page and takes the same 84 px off the section page,
    // so the pair still ends at y 760.
    EXPECT_EQ (s.masteredPage.getHeight(), 318);
    EXPECT_EQ (s.sectionPage.getHeight(), 510 - 84);
    EXPECT_FALSE (s.studio.isVisible());
}

TEST (ShellLayout, StandalonePluginLayoutHasAFrameATransportStripAndCentredLayoutButtons)
{
    ShellFixture f (0, true, 1200, 840);
    auto& s = *f.shell;
    // Layout 0 asks for 1200 × 840, resizable; the 40 px over the host's 800 hold the transport
    // strip.
    s.chooseLayout (0);
    EXPECT_EQ (f.requested, juce::Point<int> (1200, 840));
    EXPECT_TRUE (f.requestedResizable);
    // Each 254 px button sits 3 px inside one 260 px half of a 520 px pair centred on the window:
    // (1200 - 520) / 2 + 3 = 343, and 343 + 260 = 603.
    EXPECT_EQ (s.plugInButton.getBounds(), R (343, 6, 254, 24));
    EXPECT_EQ (s.desktopButton.getBounds(), R (603, 6, 254, 24));
    // The window buttons are 26 px wide with a 4 px gap, the fullscreen one ending at 1192, the
    // frame's right edge.
    EXPECT_EQ (s.fullscreenButton.getBounds(), R (1166, 44, 26, 20));
    EXPECT_EQ (s.settingsButton.getBounds(), R (1136, 44, 26, 20));
    // The page drops to y 76 under the frame's title bar and ends at 760, where the 40 px
    // transport strip starts; the tabs sit 3 px below the strip, at 803.
    EXPECT_EQ (s.studio.getBounds(), R (8, 76, 1184, 684));
    EXPECT_EQ (s.transportStrip->getBounds(), R (8, 760, 1184, 40));
    EXPECT_TRUE (s.transportStrip->isVisible());
    EXPECT_EQ (s.tabButtons[0].getY(), 803);
    EXPECT_EQ (s.plugInButton.getButtonText(), "Plug in");

    // wider than 1200: the frame stays 1200 wide and centred, the layout buttons centre on the window
    s.setSize (1600, 900);
    // (1600 - 1184) / 2 = 208.
    EXPECT_EQ (s.studio.getX(), 208);
    EXPECT_EQ (s.studio.getWidth(), 1184);
    EXPECT_EQ (s.plugInButton.getX(), (1600 - 520) / 2 + 3);

    s.chooseLayout (1);
    // The desktop layout asks for 1280 × 900.
    EXPECT_EQ (f.requested, juce::Point<int> (1280, 900));
    EXPECT_EQ (s.layoutMode, AppShell::desktop);
}

TEST (ShellLayout, DesktopStacksTheGridAndPagesInAScrollingView)
{
    ShellFixture f (0, true, 1280, 900);
    auto& s = *f.shell;
    // A Standalone shell opened at 1280 × 900 starts in the desktop layout; every check below
    // depends on that.
    ASSERT_EQ (s.layoutMode, AppShell::desktop);
    // The scrolling view keeps 12 px at each side and 8 px at the bottom and starts at y 156 under
    // the header: 1280 - 24 = 1256, 900 - 156 - 8 = 736.
    EXPECT_EQ (s.desktopView.getBounds(), R (12, 156, 1256, 736));
    EXPECT_EQ (s.desktopContent.getHeight(), 3446);
    EXPECT_EQ (s.statusRepaintArea(), R (1030, 40, 108, 72));
    // While the rate stays, the timer repaints only the pulsing lamp inside the block.
    EXPECT_TRUE (s.statusRepaintArea().contains (s.statusLampArea()));
    EXPECT_EQ (s.statusLampArea().getWidth(), 16);
    const auto h = s.headerGeometry();
    // The mode group is 196 px wide at x 826; the Plug in button takes its first half, 98 px, and
    // the Pro button ends at the group's right edge.
    EXPECT_EQ (h.modeX, 826);
    EXPECT_EQ (h.modeW, 196);
    EXPECT_EQ (s.plugInButton.getBounds(), R (826, 40, 98, 42));
    EXPECT_EQ (s.proButton.getBounds().getRight(), 826 + 196);
    EXPECT_EQ (s.identityInfo.getBounds(), R (1238, 67, 18, 18));
    // Both window buttons are 36 × 28 with an 8 px gap (1148 + 36 + 8 = 1192), and the identity
    // badge keeps 10 px clear of them, at 1238.
    EXPECT_EQ (s.fullscreenButton.getBounds(), R (1192, 62, 36, 28));
    EXPECT_EQ (s.settingsButton.getBounds(), R (1148, 62, 36, 28));
    EXPECT_EQ (s.desktopGrid->getBounds().getHeight(), 816);
    // The grid is 8 px narrower than the view: the 1248 px width the grid test below splits into
    // two 616 px columns.
    EXPECT_EQ (s.desktopGrid->getWidth(), 1256 - 8);
    // Content no wider than the viewport's visible width means no horizontal scroll bar appears.
    EXPECT_LE (s.desktopContent.getWidth(), s.desktopView.getMaximumVisibleWidth()); // no sideways scrolling
    // The bottom row starts at 416: a 400 px top row plus a 16 px gap.
    EXPECT_EQ (s.desktopGrid->masterLevel.getBounds().getY(), 416);
    EXPECT_EQ (s.desktopGrid->source.getHeight(), 400);
    for (auto& t : s.tabButtons)
        EXPECT_FALSE (t.isVisible());
    EXPECT_EQ (s.basicButton.getComponentID(), "vyr-ghost");

    const int finalY = s.finalOutput.getY();
    // Expanding the mastering studio moves everything below it down by 52 px.
    s.masteringStudio.setExpanded (true);
    EXPECT_EQ (s.finalOutput.getY(), finalY + 52);

    s.setPro (false);
    s.masteringStudio.setExpanded (false);
    // Without Pro and with the studio collapsed, the stacked content drops from 3446 to 1764 px
    // and the studio page is not shown.
    EXPECT_EQ (s.desktopContent.getHeight(), 1764);
    EXPECT_FALSE (s.studio.isVisible());

    // switching to the plug-in layout moves the page back into the frame, the same component
    auto* studioBefore = &s.studio;
    s.setPro (true);
    s.chooseLayout (0);
    // The page's parent is the shell itself, no longer the desktop content.
    EXPECT_EQ (s.studio.getParentComponent(), &s);
    EXPECT_EQ (&s.studio, studioBefore);
    EXPECT_TRUE (s.studio.isVisible());
}

TEST (ShellLayout, QuarnShowsOnlyItsMainView)
{
    {
        ShellFixture f (15, false, 1168, 720);
        auto& s = *f.shell;
        ASSERT_NE (s.mainView, nullptr);
        // In a plug-in host the main view fills the whole window and is the shell's only visible
        // child.
        EXPECT_EQ (s.mainView->getBounds(), R (0, 0, 1168, 720));
        int visible = 0;
        for (auto* c : s.getChildren())
            visible += c->isVisible() ? 1 : 0;
        EXPECT_EQ (visible, 1);
    }
    ShellFixture f (15, true, 1168, 768);
    auto& s = *f.shell;
    // Standalone: an 8 px margin at the sides, 4 px at the bottom and a 40 px top bar for the
    // window buttons: 1168 - 16 = 1152, 768 - 40 - 4 = 724.
    EXPECT_EQ (s.mainView->getBounds(), R (8, 40, 1152, 724));
    // 28 px buttons 8 px apart, 12 px in from the right: 1168 - 12 - 28 = 1128, and 1128 - 8 - 28
    // = 1092.
    EXPECT_EQ (s.fullscreenButton.getBounds(), R (1128, 8, 28, 24));
    EXPECT_EQ (s.settingsButton.getBounds(), R (1092, 8, 28, 24));
    EXPECT_TRUE (s.fullscreenButton.isVisible());
    // the window buttons draw their faces (nothing else paints over the top bar)
    const auto img = render (s);
    // The bar's background, sampled left of the buttons; the check wants more than 100 pixels in
    // the settings button that countInk tells apart from it.
    const auto bg = pixel (img, 1000, 20);
    EXPECT_GT (countInk (img, s.settingsButton.getBounds(), bg, 12), 100);
}

TEST (ShellLayout, SingleEffectAndUtilityProductsFillTheWindowWithTheirPage)
{
    for (bool standalone : { false, true })
    {
        // In the Standalone app the page sits under a strip that holds the window buttons.
        const int top = standalone ? 36 : 0;
        // The window grows by the 36 px strip, so the page keeps its 855 × 470 in both modes.
        ShellFixture seven (7, standalone, 855, 470 + top);
        EXPECT_EQ (seven.shell->studio.getBounds(), R (0, top, 855, 470));
        EXPECT_TRUE (seven.shell->studio.isVisible());
        // The single-effect page is a direct child of the shell, with no frame around it.
        EXPECT_EQ (seven.shell->studio.getParentComponent(), seven.shell.get());

        ShellFixture utility (14, standalone, 855, 470 + top);
        ASSERT_NE (utility.shell->utilityView, nullptr);
        EXPECT_EQ (utility.shell->utilityView->getBounds(), R (0, top, 855, 470));
        // The utility product shows its own view and hides the studio page.
        EXPECT_FALSE (utility.shell->studio.isVisible());

        if (standalone)
        {
            auto& s = *seven.shell;
            // 28 px buttons, 8 px apart and 12 px in from the right in the 36 px strip: 855 - 12 -
            // 28 = 815.
            EXPECT_EQ (s.fullscreenButton.getBounds(), R (815, 8, 28, 24));
            EXPECT_EQ (s.settingsButton.getBounds(), R (779, 8, 28, 24));
            // The hit test at the button's centre returns the button itself, so no sibling lies
            // over it to take the click.
            EXPECT_EQ (s.getComponentAt (s.settingsButton.getBounds().getCentre()), &s.settingsButton);
            EXPECT_EQ (utility.shell->getComponentAt (utility.shell->fullscreenButton.getBounds().getCentre()),
                       &utility.shell->fullscreenButton);
        }
    }
}

TEST (ShellLayout, NothingGetsANegativeSizeInATinyWindow)
{
    for (int product : { 0, 7, 14, 15 })
        for (bool standalone : { false, true })
        {
            // A 30 × 20 window is smaller than the margins and strips the layouts subtract.
            ShellFixture f (product, standalone, 30, 20);
            // A std::function, since the lambda calls itself to walk every descendant.
            std::function<void (juce::Component&)> check = [&] (juce::Component& c)
            {
                EXPECT_GE (c.getWidth(), 0);
                EXPECT_GE (c.getHeight(), 0);
                for (auto* child : c.getChildren())
                    check (*child);
            };
            check (*f.shell);
            // Painting at this size must also complete, for each product and mode.
            render (*f.shell);
        }
}

TEST (ShellLayout, HeaderPaintsOnlyForTheDesktopAndTheWindowFrameOnlyStandalone)
{
    // plug-in host: the page background alone, no frame outline at the frame's top-left corner
    ShellFixture plug (0, false, 1200, 800);
    ShellFixture alone (0, true, 1200, 840);
    alone.shell->chooseLayout (0);
    const auto a = render (*plug.shell), b = render (*alone.shell);
    // the standalone frame's window dots are drawn at y 49
    EXPECT_TRUE (colourNear (pixel (b, 13, 54), juce::Colour (0xffff5f57), 40));
    // The plug-in host shows no such dot at the same point.
    EXPECT_FALSE (colourNear (pixel (a, 13, 54), juce::Colour (0xffff5f57), 40));

    ShellFixture desk (0, true, 1280, 900);
    // The header must paint for theme indexes from -3 to 9.
    for (int theme : { -3, 0, 5, 9 })
    {
        desk.proc->themeIndex = theme;
        const auto img = render (*desk.shell);
        // More than 1000 pixels of the header area must differ from the colour at (640, 150), just
        // above the scrolling view.
        EXPECT_GT (countInk (img, R (16, 12, 1248, 128), pixel (img, 640, 150), 6), 1000) << theme;
    }
}

TEST (ShellLayout, DesktopGridSplitsIntoTwoRowsAndTwoColumns)
{
    auto proc = makeProcessor (0, true);
    DesktopTopGrid grid (*proc);
    grid.setSize (1248, 816);
    // 1248 = 2 × 616 + 16 and 816 = 2 × 400 + 16: two columns and two rows with 16 px gaps.
    EXPECT_EQ (grid.source.getBounds(), R (0, 0, 616, 400));
    EXPECT_EQ (grid.utility.getBounds(), R (632, 0, 616, 400));
    EXPECT_EQ (grid.vuRack.getBounds(), R (0, 416, 616, 400));
    EXPECT_EQ (grid.masterLevel.getBounds(), R (632, 416, 616, 400));
    // At 10 × 100 the top row takes all 100 px and the bottom row gets 0 rather than a negative
    // height.
    grid.setSize (10, 100);
    EXPECT_EQ (grid.source.getHeight(), 100);
    EXPECT_EQ (grid.vuRack.getHeight(), 0);
}

TEST (ShellLayout, StandaloneMenuHasOneFileMenuWithSettings)
{
    auto proc = makeProcessor (0, true);
    // Constructing a Standalone shell is enough to set gMenu.
    AppShell shell (*proc);
    ASSERT_NE (gMenu, nullptr);
    EXPECT_EQ (gMenu->getMenuBarNames(), juce::StringArray ("File"));
    auto menu = gMenu->getMenuForIndex (0, "File");
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    // The File menu holds exactly one item, Settings, with ID 1.
    EXPECT_EQ (it.getItem().itemID, 1);
    EXPECT_EQ (it.getItem().text, juce::String::fromUTF8 ("Settings\xe2\x80\xa6"));
    EXPECT_FALSE (it.next());
}
