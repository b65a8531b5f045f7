/*
 * Lays out the shell's children for the current product, layout mode, page and pro flag. resized()
 * first sets which controls show and restyles the layout buttons, then hands off. quarn goes to
 * layoutBasicFrame, other single-page products get a page under the window strip, and the full
 * chain goes to layoutPlugInFrame or layoutDesktop. Pages move between the shell and the scrolling
 * desktop content through moveIntoShell and moveIntoDesktop. headerGeometry derives the desktop
 * header's columns from the width alone, and the status repaint areas read the same numbers, so
 * the timer repaints exactly the block the layout reserves.
 */
#include "Ui/Shell/AppShell.h"

#include "Core/PluginProcessor.h"
#include "Ui/Controls/GhostButton.h"
#include "Ui/Foundation/HardwareArt.h"
#include "Ui/MainView/BasicMasteringView.h"
#include "Ui/Shell/DesktopTopGrid.h"
#include "Ui/Shell/ShellPainters.h"
#include "Ui/Shell/SignalUtilityPanel.h"
#include "Ui/Shell/TransportStrip.h"

namespace
{
int clamp0 (int v) noexcept { return juce::jmax (v, 0); }

// Leaves the text alone when it already matches, so a resized() pass changes nothing on an
// unchanged button.
void setTextIfChanged (juce::TextButton& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}

// Measures the ink width of one line: the bounding box of every glyph (start 0, count -1), rounded
// up so a fractional pixel never clips the text.
int glyphWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement ga;
    ga.addLineOfText (font, text, 0.0f, 0.0f);
    return (int) std::ceil (ga.getBoundingBox (0, -1, true).getWidth());
}
}

// The widest of the wordmark, the family name and the motto plus 22, plus 6 spare; it is measured
// again on every headerGeometry call.
int AppShell::headerTitleWidth()
{
    const int wordmark = glyphWidth (HardwareArt::brandWordmarkFont (36.0f, 0.1f), "Kaldun");
    const int family = glyphWidth (juce::Font (30.0f, juce::Font::bold), "Tolvaren");
    const int motto = glyphWidth (juce::Font (11.0f).withExtraKerningFactor (0.04f), vyrShell::familyMotto());
    return juce::jmax (motto + 22, family, wordmark) + 6;
}

// The look depends only on on: white with black text when on, otherwise dark with white text at
// 0xbf of 255 alpha.
void AppShell::chip (juce::TextButton& b, bool on, juce::Colour)
{
    b.setComponentID ({});
    b.setColour (juce::TextButton::buttonColourId, on ? juce::Colours::white : juce::Colour (0xff2a2e35));
    b.setColour (juce::TextButton::textColourOffId, on ? juce::Colours::black : juce::Colours::white.withAlpha ((juce::uint8) 0xbf));
    // The shared look-and-feel lights a button by its toggle state.
    b.setToggleState (on, juce::dontSendNotification);
}

AppShell::Header AppShell::headerGeometry() const
{
    const int W = getWidth();
    Header h;
    // K is the width less 64, and each later column takes what is left of it, clamped so no width
    // goes negative.
    h.K = clamp0 (W - 64);
    h.icon = juce::jmin (h.K, 96);
    h.gap = juce::jmin (h.K - h.icon, 18);
    const int rest = h.K - h.icon - h.gap;
    // For widths of 64 and up, K - W + 164 is always 100, so the reserve is 110 unless rest is
    // smaller.
    const int reserve = juce::jmin (rest, clamp0 (h.K - W + 164) + 10);
    h.L = rest - reserve;
    h.titleX = h.icon + h.gap + 32;
    h.right = h.titleX + h.L;
    h.modeBlock = juce::jmin (h.L, 312);
    h.statusBlock = juce::jmin (h.L, 108);
    h.modeX = h.right - h.modeBlock;
    h.modeW = clamp0 (h.modeBlock - h.statusBlock - 8);
    // by is the room left of the mode block after a 14 px gap, measured from titleX. Example W
    // 1280: K 1216, rest 1102, L 992, titleX 146, right 1138, modeX 826, modeW 196, by 666.
    h.by = (h.L - h.modeBlock) - juce::jmin (h.L - h.modeBlock, 14);
    h.titleBlock = juce::jmin (clamp0 (h.by - 292), headerTitleWidth());
    h.gap2 = juce::jmin (h.by - h.titleBlock, 20);
    h.avail = clamp0 (h.by - h.titleBlock - h.gap2 - 16);
    // Knob size is 36 when avail is 0 or at least 256, otherwise (avail - 40) / 6 but never under
    // 32; for example, avail 250 gives 35.
    h.knob = (h.avail == 0 || h.avail >= 256) ? 36 : juce::jmax (32, (h.avail - 40) / 6);
    return h;
}

juce::Rectangle<int> AppShell::statusLampArea() const
{
    // The lamp's halo, (statusX + 5, 44.4) and 13.2 across, and its antialiased edge.
    const auto lamp = juce::Rectangle<float> ((float) headerGeometry().statusX() + 5.0f, 44.4f, 13.2f, 13.2f).getSmallestIntegerContainer().expanded (1);
    // Intersecting with the block keeps the repaint inside it, and the result is empty whenever
    // the block is.
    return lamp.getIntersection (statusRepaintArea());
}

juce::Rectangle<int> AppShell::statusRepaintArea() const
{
    const auto h = headerGeometry();
    // The block covers the last statusBlock pixels before right, from y 40 down to 112 or the
    // shell's bottom. Example W 1280, H at least 112: x 1030 to 1138, 72 tall.
    const int x0 = clamp0 (h.right - h.statusBlock), x1 = juce::jmin (getWidth(), h.right);
    const int height = juce::jmin (getHeight(), 112) - 40;
    if (x1 - x0 <= 0 || height <= 0)
        return {};
    return { x0, 40, x1 - x0, height };
}

int AppShell::tapeHeight() const noexcept
{
    // Tape mode 1 gives 318 px, mode 2 gives 430 px and any other mode 234 px; both full-chain
    // layouts size the mastered page with it.
    return masteredPage.tapeMode == 1 ? 318 : (masteredPage.tapeMode == 2 ? 430 : 234);
}

void AppShell::moveIntoShell (juce::Component& c)
{
    // addChildComponent takes the component from its old parent without changing its visibility;
    // the caller sets that next.
    if (c.getParentComponent() != this)
        addChildComponent (c);
}

void AppShell::moveIntoDesktop (juce::Component& c)
{
    if (c.getParentComponent() != &desktopContent)
        desktopContent.addChildComponent (c);
}

//==============================================================================
void AppShell::resized()
{
    const int product = processor.product;
    // The desktop layout counts only for the full chain, so for any other product layoutMode has
    // no effect here.
    const bool d = layoutMode == desktop && product == vyrProducts::fullChain;

    desktopView.setVisible (d);
    basicButton.setVisible (d);
    proButton.setVisible (d);
    identityInfo.setVisible (d);
    for (auto& b : themeButtons)
        b.setVisible (d);
    if (desktopGrid != nullptr)
        desktopGrid->setVisible (d);
    if (transportStrip != nullptr)
        transportStrip->setVisible (! d && standalone && product == vyrProducts::fullChain);
    plugInButton.setVisible (standalone && product == vyrProducts::fullChain);
    desktopButton.setVisible (standalone && product == vyrProducts::fullChain);
    fullscreenButton.setVisible (standalone);
    settingsButton.setVisible (standalone);
    for (auto& t : tabButtons)
        t.setVisible (product == vyrProducts::fullChain && ! d);
    if (mainView != nullptr)
        mainView->setVisible (product == vyrProducts::quarn);

    if (layoutMode == desktop)
    {
        ghostBtn (plugInButton);
        ghostBtn (desktopButton);
    }
    else
    {
        // This branch runs only in plugIn, so the Plug in chip is lit and the Desktop chip is
        // dark.
        setTextIfChanged (plugInButton, "Plug in");
        setTextIfChanged (desktopButton, "Desktop");
        chip (plugInButton, layoutMode == plugIn, {});
        chip (desktopButton, layoutMode == desktop, {});
    }

    const int W = getWidth(), H = getHeight();

    if (product == vyrProducts::quarn)
    {
        layoutBasicFrame();
        return;
    }

    if (product != vyrProducts::fullChain)
    {
        desktopView.setVisible (false);
        if (desktopGrid != nullptr)
            desktopGrid->setVisible (false);
        if (transportStrip != nullptr)
            transportStrip->setVisible (false);
        for (juce::Component* c : { (juce::Component*) &sectionPage, (juce::Component*) &masteredPage,
                                    (juce::Component*) &masteringStudio, (juce::Component*) &finalOutput,
                                    (juce::Component*) &plugInButton, (juce::Component*) &desktopButton,
                                    (juce::Component*) &basicButton, (juce::Component*) &proButton })
            c->setVisible (false);
        for (auto& t : tabButtons)
            t.setVisible (false);

        // The app's window buttons get a strip of their own above the page: over the page they
        // would cover its power and help buttons, which sit in the same corner.
        int top = 0;
        if (standalone)
        {
            fullscreenButton.setBounds (W - 40, 8, 28, 24);
            settingsButton.setBounds (W - 76, 8, 28, 24);
            // kWindowStripHeight keeps the page under the buttons. Example H 876 in the Standalone
            // app: the page starts at 36 and is 840 tall.
            top = juce::jmin (H, kWindowStripHeight);
        }
        const juce::Rectangle<int> pageArea (0, top, W, clamp0 (H - top));
        if (product == vyrProducts::signalUtility && utilityView != nullptr)
        {
            studio.setVisible (false);
            utilityView->setVisible (true);
            utilityView->setBounds (pageArea);
        }
        else
        {
            // The studio may still sit in desktopContent from the constructor, so it is brought
            // into the shell first.
            moveIntoShell (studio);
            studio.setVisible (true);
            studio.setBounds (pageArea);
        }
        return;
    }

    if (layoutMode == plugIn)
        layoutPlugInFrame();
    else
        layoutDesktop();
}

void AppShell::layoutBasicFrame()
{
    // Hides every full-chain part, then gives the main view the whole shell in a host. In the
    // Standalone app it gets the area under the 36 px strip, inset 8 at the sides and 4 above and
    // below.
    desktopView.setVisible (false);
    if (desktopGrid != nullptr)
        desktopGrid->setVisible (false);
    if (transportStrip != nullptr)
        transportStrip->setVisible (false);
    for (juce::Component* c : { (juce::Component*) &studio, (juce::Component*) &sectionPage, (juce::Component*) &masteredPage,
                                (juce::Component*) &masteringStudio, (juce::Component*) &finalOutput,
                                (juce::Component*) &plugInButton, (juce::Component*) &desktopButton,
                                (juce::Component*) &basicButton, (juce::Component*) &proButton })
        c->setVisible (false);
    for (auto& t : tabButtons)
        t.setVisible (false);

    const int W = getWidth(), H = getHeight();
    int top = 0;
    if (standalone)
    {
        fullscreenButton.setBounds (W - 40, 8, 28, 24);
        settingsButton.setBounds (W - 76, 8, 28, 24);
        top = juce::jmin (H, 36);
    }
    if (mainView != nullptr)
    {
        mainView->setVisible (true);
        if (standalone)
            mainView->setBounds (8, top + 4, clamp0 (W - 16), clamp0 (H - top - 8));
        else
            mainView->setBounds (0, 0, W, H);
    }
}

void AppShell::layoutPlugInFrame()
{
    const int W = getWidth(), H = getHeight();
    // In the Standalone app the column is at most 1200 wide and centred (o is the left margin),
    // below a 40 px top and a 28 px header row; in a host it fills the shell.
    int v = W, o = 0, top = 0, hh = 0, u = H;
    if (standalone)
    {
        v = juce::jmin (W, 1200);
        o = clamp0 ((W - 1200) / 2);
        top = 40;
        hh = 28;
        u = juce::jmin (H, 840) - 40;
    }
    // Example in the Standalone app with W 1400 and H 900: v 1200, o 100, u 800, x 108, y 76, cw
    // 1184, ch 756.
    const int x = o + 8, y = top + hh + 8;
    const int cw = juce::jmax (v, 16) - 16;
    int ch = juce::jmax (clamp0 (u) - hh, 16) - 16;

    if (standalone)
    {
        fullscreenButton.setBounds (o + v - 34, top + 4, 26, 20);
        settingsButton.setBounds (o + v - 64, top + 4, 26, 20);
        // The two layout buttons sit in a 520 px row centred across the whole shell, at y 6 once
        // the shell is at least 36 tall.
        const int bx = (W - 520) / 2, by = (juce::jmin (H, 36) - 28) / 2 + 2;
        plugInButton.setBounds (bx + 3, by, 254, 24);
        desktopButton.setBounds (bx + 263, by, 254, 24);
    }

    // The tabs take up to 32 px at the bottom of the column, and the transport strip takes up to
    // 40 above them; the page keeps the rest. With ch 756: tabs at y 803, strip at 760, page 684
    // tall.
    const int t = juce::jmin (ch, 32);
    ch -= t;
    const int tabY = y + ch + 3;
    int slots[4];
    // Quarters, with the remainder going to the later slots: cw 1184 gives four of 296, and cw
    // 1186 gives 296, 296, 297, 297.
    slots[0] = cw / 4;
    int r = cw - slots[0];
    slots[1] = juce::jmin (r, r / 3);
    r -= slots[1];
    slots[2] = juce::jmin (r, r / 2);
    slots[3] = r - slots[2];
    int sx = x;
    for (int i = 0; i < 4; ++i)
    {
        tabButtons[i].setBounds (sx + 3, tabY, clamp0 (slots[i] - 6), clamp0 (t - 6));
        chip (tabButtons[i], page == i, {});
        sx += slots[i];
    }

    if (standalone && transportStrip != nullptr)
    {
        const int s = juce::jmin (ch, 40);
        ch -= s;
        transportStrip->setBounds (x, y + ch, cw, s);
    }

    for (juce::Component* c : { (juce::Component*) &studio, (juce::Component*) &sectionPage, (juce::Component*) &masteredPage,
                                (juce::Component*) &masteringStudio, (juce::Component*) &finalOutput })
        moveIntoShell (*c);

    studio.setVisible (page == 0);
    sectionPage.setVisible (page == 1);
    masteredPage.setVisible (page == 1);
    masteringStudio.setVisible (page == 2);
    finalOutput.setVisible (page == 3);

    if (page == 1)
    {
        // The mastered page takes tapeHeight at the bottom and the section page sits above it with
        // an 8 px gap. Example ch 684, tape 234: the section page is 442 tall.
        const int n = juce::jmin (ch, tapeHeight());
        sectionPage.setBounds (x, y, cw, ch - n - juce::jmin (ch - n, 8));
        masteredPage.setBounds (x, y + ch - n, cw, n);
    }
    else if (page == 0)
        studio.setBounds (x, y, cw, ch);
    else if (page == 2)
        masteringStudio.setBounds (x, y, cw, ch);
    else if (page == 3)
        finalOutput.setBounds (x, y, cw, ch);
}

void AppShell::layoutDesktop()
{
    const int W = getWidth(), H = getHeight();
    const auto h = headerGeometry();

    // Theme knobs start 8 px past the title block's gap and step by knob + 8, centred in an 86 px
    // band that starts at y 24.
    for (int i = 0; i < 6; ++i)
        themeButtons[i].setBounds (h.titleX + h.titleBlock + h.gap2 + 8 + i * (h.knob + 8), (86 - h.knob) / 2 + 24, h.knob, h.knob);
    identityInfo.setBounds (W - 42, 67, 18, 18);
    fullscreenButton.setBounds (W - 88, 62, 36, 28);
    settingsButton.setBounds (W - 132, 62, 36, 28);

    plugInButton.setBounds (h.modeX, 40, h.modeW / 2, 42);
    desktopButton.setBounds (plugInButton.getRight(), 40, h.modeX + h.modeW - plugInButton.getRight(), 42);
    ghostBtn (basicButton);
    ghostBtn (proButton);
    basicButton.setBounds (h.modeX, 90, h.modeW / 2, 22);
    proButton.setBounds (basicButton.getRight(), 90, h.modeX + h.modeW - basicButton.getRight(), 22);

    // The viewport starts at y 156 under the header. f is the content width, never under 400, so
    // in a narrow window the panels keep their width and the view scrolls sideways.
    desktopView.setBounds (12, 156, clamp0 (W - 24), clamp0 (H - 164));
    const int f = juce::jmax (400, desktopView.getMaximumVisibleWidth() - 8);

    // Panels stack from y 0 with 16 px gaps: grid 816 (next at 832); studio 760, section 640 and
    // mastered tapeHeight only when pro; mastering studio 540 (592 with detail open); output 360.
    // With pro, tape 234 and detail closed the content is 3446 tall.
    int m = 0;
    if (desktopGrid != nullptr)
    {
        moveIntoDesktop (*desktopGrid);
        desktopGrid->setVisible (true);
        desktopGrid->setBounds (0, 0, f, 816);
    }
    m = 832;

    moveIntoDesktop (studio);
    studio.setVisible (pro);
    if (pro)
    {
        studio.setBounds (0, m, f, 760);
        m += 776;
    }
    moveIntoDesktop (sectionPage);
    sectionPage.setVisible (pro);
    if (pro)
    {
        sectionPage.setBounds (0, m, f, 640);
        m += 656;
    }
    moveIntoDesktop (masteredPage);
    masteredPage.setVisible (pro);
    if (pro)
    {
        const int n = tapeHeight();
        masteredPage.setBounds (0, m, f, n);
        m += n + 16;
    }
    moveIntoDesktop (masteringStudio);
    masteringStudio.setVisible (true);
    const int studioH = masteringStudio.detailOpen ? 592 : 540;
    masteringStudio.setBounds (0, m, f, studioH);
    m += studioH + 16;
    moveIntoDesktop (finalOutput);
    finalOutput.setVisible (true);
    finalOutput.setBounds (0, m, f, 360);
    m += 376;

    // The content is at least as tall as the viewport, so it fills the view when the panels are
    // shorter.
    desktopContent.setSize (f, juce::jmax (m, desktopView.getHeight()));
}
