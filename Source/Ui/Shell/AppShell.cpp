/*
 * Builds the editor's shell for the processor's product and host. The constructor creates every
 * page, the desktop grid, the transport strip and the header buttons once. Each button's click
 * calls one of the selection methods, which stores the new choice and calls resized() so the
 * layout code redoes visibility and bounds. Only the theme choice leaves the shell: it goes to the
 * "theme" parameter and to the processor's themeIndex. In the Standalone app the shell takes
 * keyboard focus, handles Space, the settings shortcut, F11, Command+Ctrl+F and Escape, and a 125
 * ms timer repaints the desktop header's status block.
 */
#include "Ui/Shell/AppShell.h"

#include "Core/PluginProcessor.h"
#include "Ui/Controls/GhostButton.h"
#include "Ui/Foundation/HardwareArt.h"
#include "Ui/Foundation/VyrTheme.h"
#include "Ui/MainView/BasicMasteringView.h"
#include "Ui/Shell/AudioSettingsWindow.h"
#include "Ui/Shell/DesktopTopGrid.h"
#include "Ui/Shell/ShellPainters.h"
#include "Ui/Shell/SignalUtilityPanel.h"
#include "Ui/Shell/TransportStrip.h"

namespace
{
// juce::String treats a plain char* as ASCII, so the tooltips that hold non-ASCII characters are
// built from UTF-8 bytes here.
juce::String utf8 (const char* s) { return juce::String::fromUTF8 (s); }

// toggleFullscreen swaps the button between these two tooltips as the window enters and leaves
// full screen.
const juce::String kFullscreenTip = utf8 ("Fullscreen  \xc2\xb7  F11  \xc2\xb7  Esc to exit");
const juce::String kExitFullscreenTip = utf8 ("Exit fullscreen  \xc2\xb7  Esc");

// Only these four modifiers count when matching shortcuts, so mouse-button bits in the raw flags
// don't stop a key from matching an exact modifier set.
constexpr int kModifierMask = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                              | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

int modifierFlags (const juce::KeyPress& k) { return k.getModifiers().getRawFlags() & kModifierMask; }

// Matches a character without regard to case, first by key code (only below 256, where it can be a
// character) and then by the typed text character, so a match on either one is enough.
bool keyIs (const juce::KeyPress& k, juce::juce_wchar lower)
{
    const int code = k.getKeyCode();
    if (code < 256 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == lower)
        return true;
    return juce::CharacterFunctions::toLowerCase (k.getTextCharacter()) == lower;
}

// True when the focused component is a text editor or lies inside one; Space is then left to the
// editor instead of starting playback.
bool focusIsInTextEditor()
{
    auto* f = juce::Component::getCurrentlyFocusedComponent();
    return f != nullptr && (dynamic_cast<juce::TextEditor*> (f) != nullptr || f->findParentComponentOfClass<juce::TextEditor>() != nullptr);
}
}

AppShell::AppShell (VyrAudioProcessor& p)
    : processor (p), studio (p), sectionPage (p), masteredPage (p), masteringStudio (p), finalOutput (p)
{
    // The default opens the Standalone app's audio settings dialog; the editor can replace it.
    onOpenSettings = [] { vyrShowAudioSettings(); };

    // Only the full chain in the Standalone app starts in the desktop layout; every other case
    // starts as plugIn.
    standalone = p.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    layoutMode = (standalone && p.product == vyrProducts::fullChain) ? desktop : plugIn;

    addAndMakeVisible (desktopView);
    // false: desktopContent is a member, so the viewport must not delete it.
    desktopView.setViewedComponent (&desktopContent, false);
    // The shell paints its whole area (the page background), so the window under it never has to.
    setOpaque (true);
    desktopView.setOpaque (false);
    desktopContent.setOpaque (false);
    // All five pages start as children of the desktop content; the layout methods move them into
    // the shell and back as the layout changes.
    for (juce::Component* c : { (juce::Component*) &studio, (juce::Component*) &sectionPage, (juce::Component*) &masteredPage,
                                (juce::Component*) &masteringStudio, (juce::Component*) &finalOutput })
        desktopContent.addAndMakeVisible (c);
    // The mastered page's height follows its tape mode (see tapeHeight), so a change there has to
    // run the layout again.
    masteredPage.onLayoutChange = [this] { resized(); };

    desktopGrid = std::make_unique<DesktopTopGrid> (p);
    desktopContent.addAndMakeVisible (*desktopGrid);

    transportStrip = std::make_unique<TransportStrip> (p);
    addAndMakeVisible (*transportStrip);

    // Each of the six theme buttons takes its tooltip from kThemes and writes its own index as the
    // identity when clicked.
    for (int i = 0; i < 6; ++i)
    {
        auto& b = themeButtons[i];
        ghostBtn (b);
        b.setTooltip (kThemes[i].name);
        b.onClick = [this, i] { selectTheme (i); };
        addAndMakeVisible (b);
    }

    identityInfo.setPanel ("visualidentity", juce::Colour (0xff8b5cf6));
    addAndMakeVisible (identityInfo);

    plugInButton.setTooltip (utf8 ("Plug in  1200\xc3\x97" "800"));
    desktopButton.setTooltip ("Desktop  Full studio");
    // chooseLayout maps 1 to desktop and anything else to plugIn.
    plugInButton.onClick = [this] { chooseLayout (0); };
    desktopButton.onClick = [this] { chooseLayout (1); };
    addAndMakeVisible (plugInButton);
    addAndMakeVisible (desktopButton);

    const char* tabNames[4] = { "FX Chain", "Section", "Master", "Output" };
    for (int i = 0; i < 4; ++i)
    {
        tabButtons[i].setButtonText (tabNames[i]);
        tabButtons[i].onClick = [this, i] { selectPage (i); };
        addAndMakeVisible (tabButtons[i]);
    }

    addAndMakeVisible (basicButton);
    addAndMakeVisible (proButton);

    ghostBtn (fullscreenButton);
    fullscreenButton.setTooltip (kFullscreenTip);
    fullscreenButton.onClick = [this] { toggleFullscreen(); };
    ghostBtn (settingsButton);
    settingsButton.setTooltip (utf8 ("Settings  \xc2\xb7  Audio devices  \xc2\xb7  ") + vyrSettingsShortcutText());
    settingsButton.onClick = [this]
    {
        if (onOpenSettings)
            onOpenSettings();
    };
    addAndMakeVisible (fullscreenButton);
    addAndMakeVisible (settingsButton);

    basicButton.onClick = [this] { setPro (false); };
    proButton.onClick = [this] { setPro (true); };

    // These visibilities only set the start state; every resized() pass sets them again for the
    // current product and layout.
    const bool full = p.product == vyrProducts::fullChain;
    sectionPage.setVisible (full);
    masteredPage.setVisible (full);
    masteringStudio.setVisible (full);
    finalOutput.setVisible (full);
    // The FX chain page shows for products 0 to 13; quarn and signalUtility switch it off below
    // because their own views take its place.
    studio.setVisible (p.product >= 0 && p.product <= 13);

    if (p.product == vyrProducts::quarn)
    {
        mainView = std::make_unique<BasicMasteringView> (p);
        addAndMakeVisible (*mainView);
        studio.setVisible (false);
        desktopGrid->setVisible (false);
    }
    else if (p.product == vyrProducts::signalUtility)
    {
        utilityView = std::make_unique<SignalUtilityPanel> (p);
        addAndMakeVisible (*utilityView);
        studio.setVisible (false);
    }

    setWantsKeyboardFocus (standalone);

    if (standalone)
    {
        // The menu is created once and shared; the destructor uninstalls and releases it.
        if (gMenu == nullptr)
            gMenu = std::make_unique<StandaloneMenu>();
        vyrInstallMainMenu (gMenu.get());
    }

    startTimer (125);
}

AppShell::~AppShell()
{
    // The timer stops first so no callback runs while members are torn down, and the viewport lets
    // go of desktopContent before the owned children are reset.
    stopTimer();
    if (standalone)
    {
        vyrInstallMainMenu (nullptr);
        gMenu.reset();
    }
    desktopView.setViewedComponent (nullptr, false);
    mainView.reset();
    utilityView.reset();
    transportStrip.reset();
    desktopGrid.reset();
}

//==============================================================================
void AppShell::selectTheme (int identity)
{
    // The begin and end gesture around the change lets the host record it as one edit;
    // convertTo0to1 maps the identity index into the parameter's normalised range.
    if (auto* param = processor.apvts.getParameter ("theme"))
    {
        param->beginChangeGesture();
        param->setValueNotifyingHost (param->convertTo0to1 ((float) identity));
        param->endChangeGesture();
    }
    processor.themeIndex.store (identity);
    // The panels' margins and knob faces follow the identity: lay them out again.
    if (desktopGrid != nullptr)
        for (auto* panel : desktopGrid->getChildren())
            panel->resized();
    if (utilityView != nullptr)
        utilityView->resized();
    // The repaint starts at the top-level component so everything in the window picks up the new
    // identity.
    if (auto* top = getTopLevelComponent())
        top->repaint();
}

void AppShell::chooseLayout (int which)
{
    // The quarn product never gets the desktop layout, so asking for it falls back to plugIn.
    layoutMode = (which == 1 && processor.product != vyrProducts::quarn) ? desktop : plugIn;

    // Requested sizes: desktop is 1280x900 and resizable. plugIn is 1200x840 in the Standalone app
    // or 1200x800 in a host, and for quarn it is 1168x768 or 1168x720. plugIn is resizable only in
    // the Standalone app.
    int w = 1280, h = 900;
    bool resizable = true;
    if (layoutMode == plugIn)
    {
        if (processor.product == vyrProducts::quarn)
            w = 1168, h = standalone ? 768 : 720;
        else
            w = 1200, h = standalone ? 840 : 800;
        resizable = standalone;
    }
    // Without a handler the size stays as it is and only the layout is redone.
    if (onSizeRequest)
        onSizeRequest (w, h, resizable);
    resized();
    repaint();
}

void AppShell::selectPage (int index)
{
    // page is stored without a range check; in layoutPlugInFrame 0 to 3 pick a page, and any other
    // value leaves every page hidden.
    page = index;
    resized();
    repaint();
}

void AppShell::setPro (bool shouldBePro)
{
    // In the desktop layout pro decides whether the FX chain, section and mastered pages show
    // above the mastering studio.
    pro = shouldBePro;
    resized();
    repaint();
}

bool AppShell::topLevelIsFullScreen() const
{
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent()))
        return window->isFullScreen() || ! boundsBeforeFullScreen.isEmpty();
    return false;
}

void AppShell::toggleFullscreen()
{
    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    if (window == nullptr)
        return;
    // The window's own flag can be lost on the way (a window manager answering the request with
    // a plain resize), so the bounds kept on entering say whether we are in full screen.
    const bool was = topLevelIsFullScreen();
    // Bounds are saved only on entry, so they keep the windowed size and are never overwritten
    // with full-screen bounds.
    if (! was)
        boundsBeforeFullScreen = window->getBounds();
    if (onFullScreenChange)
        onFullScreenChange (! was);
    window->setFullScreen (! was);
    if (was)
    {
        // The saved bounds are set explicitly after leaving, then cleared so that
        // topLevelIsFullScreen reports windowed again.
        if (! boundsBeforeFullScreen.isEmpty())
            window->setBounds (boundsBeforeFullScreen);
        boundsBeforeFullScreen = {};
    }
    fullscreenButton.setTooltip (! was ? kExitFullscreenTip : kFullscreenTip);
    resized();
    repaint();
}

//==============================================================================
bool AppShell::keyPressed (const juce::KeyPress& key)
{
    const int mods = modifierFlags (key);
    const int code = key.getKeyCode();

    // The output's full-screen view lies over every page: Esc leaves it before it leaves the
    // window's full screen, whichever of the shell's controls has the keyboard focus.
    if (code == juce::KeyPress::escapeKey && mods == 0 && finalOutput.isFullscreenOpen())
    {
        finalOutput.closeFullscreen();
        return true;
    }

    // Space toggles playback once per press. spaceHeld swallows auto-repeat until keyStateChanged
    // sees the key released. In a host, or while a text editor has focus, the key is passed on.
    if (code == juce::KeyPress::spaceKey && mods == 0)
    {
        if (focusIsInTextEditor() || ! standalone)
            return false;
        if (spaceHeld)
            return true;
        spaceHeld = true;
        // The quarn view runs its own play button. Otherwise Space stops a playing transport, or
        // starts the file only when an audio output is available.
        if (mainView != nullptr)
            mainView->playClicked();
        else if (processor.transport.isPlaying())
            processor.transport.stop();
        else if (vyrAudioOutputAvailable())
            processor.playFile();
        repaint();
        return true;
    }

    if (! standalone)
        return false;

    // Command+comma opens settings, but not while a mouse button is held.
    if (mods == juce::ModifierKeys::commandModifier && ! key.getModifiers().isAnyMouseButtonDown() && keyIs (key, ','))
    {
        if (onOpenSettings)
            onOpenSettings();
        return true;
    }

    if (code == juce::KeyPress::F11Key && mods == 0)
    {
        toggleFullscreen();
        return true;
    }

    if (mods == (juce::ModifierKeys::commandModifier | juce::ModifierKeys::ctrlModifier) && keyIs (key, 'f'))
    {
        toggleFullscreen();
        return true;
    }

    // Escape leaves the window's full screen only when the output's full-screen view, checked
    // above, is not open.
    if (code == juce::KeyPress::escapeKey && mods == 0 && topLevelIsFullScreen())
    {
        toggleFullscreen();
        return true;
    }
    return false;
}

bool AppShell::keyStateChanged (bool)
{
    // Runs on every key change; once Space is up, the next press can toggle playback again.
    // Returning false lets the event travel on.
    if (! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
        spaceHeld = false;
    return false;
}

void AppShell::timerCallback()
{
    // Only the desktop layout shows the header's status block, and nothing is repainted while the
    // shell is hidden.
    if (layoutMode != desktop || ! isShowing())
        return;
    // The lamp pulses all the time; the rest of the block changes only with the sample rate.
    const double rate = processor.getSampleRate();
    // statusRate starts at -1, so the first tick repaints the whole block; after that only the
    // lamp repaints until getSampleRate returns a different rate.
    const auto area = rate != statusRate ? statusRepaintArea() : statusLampArea();
    statusRate = rate;
    if (! area.isEmpty())
        repaint (area);
}
