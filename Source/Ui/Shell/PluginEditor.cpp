/*
 * Sizes and lays out the plug-in's editor for each product and host, placing the shell and the
 * info and export overlays as three children that always share one set of bounds and one
 * transform. For quarn the children keep a fixed design size and are scaled by quarnScale and
 * centred, while the window keeps that design's aspect ratio between 0.75x and 1.5x. For the full
 * chain in the Standalone app, the layout either fills the window or scales a fixed plug-in frame,
 * and other cases get a fixed size. A custom constrainer stops edge drags at the display's usable
 * area. Key presses go to zoom shortcuts first, then to a visible overlay, then to the shell.
 */
#include "Ui/Shell/PluginEditor.h"

#include "Core/PluginProcessor.h"
#include "Ui/MainView/BasicMasteringView.h"

// Points at the info overlay of the newest editor; the destructor clears it only while it still
// points at this editor's overlay, so an editor closing late leaves a newer editor's pointer in
// place.
VyrInfoOverlay* gHost = nullptr;

namespace
{
constexpr int kDesignWidth = 1168;
// With designH 768 these bounds give quarn windows from 876 by 576 (0.75x) to 1752 by 1152 (1.5x).
constexpr float kMinScale = 0.75f, kMaxScale = 1.5f;

// Lets Escape close an overlay only when it is pressed alone.
bool noModifiers (const juce::KeyPress& k)
{
    const auto m = k.getModifiers();
    return ! m.isShiftDown() && ! m.isCtrlDown() && ! m.isAltDown() && ! m.isCommandDown();
}
}

VyrAudioProcessorEditor::VyrAudioProcessorEditor (VyrAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), shell (p)
{
    // Quarn's design height, and with it its aspect ratio: 1168/768 is about 1.52 in the
    // Standalone app, 1168/720 about 1.62 elsewhere.
    designH = isStandalone() ? 768 : 720;

    auto& help = getInfoOverlay();
    help.setAlwaysOnTop (true);
    help.setOpaque (false);
    help.setWantsKeyboardFocus (true);
    help.setVisible (false);

    setLookAndFeel (&lookAndFeel.get());

    shell.setVisible (true);
    addAndMakeVisible (shell);
    addInfoOverlayTo (*this);
    addChildComponent (exportOverlay);

    gHost = &help;
    gExportHost = &exportOverlay;

    const int product = p.product;
    // Quarn ignores the requested size and re-applies its zoom limits at the current scale. For
    // the other products the explicit resized() re-lays out even when w and h equal the current
    // size, which setSize alone would not do, because scaledFrame may have changed.
    shell.onSizeRequest = [this, product] (int w, int h, bool resizable)
    {
        if (product == vyrProducts::quarn)
        {
            setupQuarnZoom();
            setQuarnScale (quarnScale);
            return;
        }
        // The Standalone's plug-in frame has a fixed design: the window grows it by scaling it.
        const bool frame = product == vyrProducts::fullChain && isStandalone() && shell.layoutMode == AppShell::plugIn;
        // An empty rectangle means the layout fills the editor unscaled.
        scaledFrame = frame ? juce::Rectangle<int> (w, h) : juce::Rectangle<int>();
        setResizable (resizable, resizable);
        applySizeLimits();
        setSize (w, h);
        resized();
    };

    // Only the Standalone app's editor takes keys on its own; clicks never take focus here, though
    // setupQuarnZoom turns that on for quarn.
    setWantsKeyboardFocus (isStandalone());
    setMouseClickGrabsKeyboardFocus (false);

    // The Standalone app starts from the initial state once per processor; a session the app has
    // just restored (or one this processor already set up for an earlier editor) is kept.
    if (isStandalone() && (product == vyrProducts::quarn || product == vyrProducts::fullChain) && p.stateVersion.load() == 0)
        p.recallInitState();

    if (product == vyrProducts::quarn)
    {
        setupQuarnZoom();
        // The design size itself, so resized() computes quarnScale as 1.0.
        setSize (kDesignWidth, designH);
        shell.onFullScreenChange = [this] (bool entering) { fullScreenChanging (entering); };
        if (auto* view = shell.mainView.get())
        {
            // The main view reads and changes the window's scale through these callbacks.
            view->getWindowScale = [this] { return quarnScale; };
            view->setWindowScale = [this] (float s) { setQuarnScale (s); };
            view->syncScaleChip();
        }
        layoutScaledQuarn();
    }
    else if (product == vyrProducts::fullChain && isStandalone())
    {
        setResizable (true, true);
        applySizeLimits();
        // Starts above the 1200 by 800 minimum that applySizeLimits sets.
        setSize (1280, 900);
        shell.onFullScreenChange = [this] (bool entering)
        {
            // Full screen lifts the size limits; leaving restores the desktop or frame limits.
            inFullScreen = entering;
            applySizeLimits();
        };
    }
    else if (product == vyrProducts::fullChain)
    {
        setResizable (false, false);
        setSize (1200, 800);
    }
    else
    {
        // The page keeps its 855 by 470 in every host; the Standalone app adds the strip that
        // holds its window buttons above it.
        setResizable (false, false);
        setSize (855, 470 + (isStandalone() ? AppShell::kWindowStripHeight : 0));
    }

    grabFocusIfShowing();
}

VyrAudioProcessorEditor::~VyrAudioProcessorEditor()
{
    // The hook was added with nested-child events, so it is removed before the children go away.
    removeMouseListener (&zoomHook);
    if (gExportHost == &exportOverlay)
        gExportHost = nullptr;
    if (gHost == &getInfoOverlay())
        gHost = nullptr;
    // Detaches the look-and-feel before the member that owns it is destroyed.
    setLookAndFeel (nullptr);
}

bool VyrAudioProcessorEditor::isQuarn() const noexcept { return processor.product == vyrProducts::quarn; }
bool VyrAudioProcessorEditor::isStandalone() const noexcept { return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone; }

void VyrAudioProcessorEditor::grabFocusIfShowing()
{
    // Skipped while an overlay is showing, so the overlay keeps the keyboard.
    if (isStandalone() && isShowing() && ! getInfoOverlay().isVisible() && ! exportOverlay.isVisible())
        grabKeyboardFocus();
}

void VyrAudioProcessorEditor::setupQuarnZoom()
{
    setResizable (true, true);
    // setSizeLimits installs screenConstrainer, so getConstrainer() below returns it.
    setSizeLimits (juce::roundToInt (kDesignWidth * kMinScale), juce::roundToInt ((float) designH * kMinScale),
                   juce::roundToInt (kDesignWidth * kMaxScale), juce::roundToInt ((float) designH * kMaxScale));
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) kDesignWidth / (double) designH);
    // Removing before adding keeps a single registration when this runs again, e.g. on every size
    // request and on leaving full screen.
    removeMouseListener (&zoomHook);
    addMouseListener (&zoomHook, true);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    zoomReady = true;
}

// Picks one of three limit sets: full screen (1 to 16384, free aspect), a scaled frame (from its
// size up to 1.5x at its aspect, e.g. 1200 by 800 to 1800 by 1200 at 1.5), or the desktop layout
// (1200 by 800 to 8192 square, free aspect).
void VyrAudioProcessorEditor::applySizeLimits()
{
    auto* c = getConstrainer();
    if (inFullScreen)
    {
        // The window takes the screen's size: the desktop layout fills it, the plug-in frame is
        // scaled into it and letterboxed.
        setSizeLimits (1, 1, 1 << 14, 1 << 14);
        if (c != nullptr)
            c->setFixedAspectRatio (0.0);
        return;
    }
    if (! scaledFrame.isEmpty())
    {
        setSizeLimits (scaledFrame.getWidth(), scaledFrame.getHeight(), juce::roundToInt ((float) scaledFrame.getWidth() * kMaxScale),
                       juce::roundToInt ((float) scaledFrame.getHeight() * kMaxScale));
        if (c != nullptr)
            c->setFixedAspectRatio ((double) scaledFrame.getWidth() / (double) scaledFrame.getHeight());
        return;
    }
    setSizeLimits (1200, 800, 8192, 8192);
    if (c != nullptr)
        c->setFixedAspectRatio (0.0);
}

// Installs screenConstrainer the first time, then re-fits the current bounds so a size outside new
// limits is corrected at once.
void VyrAudioProcessorEditor::setSizeLimits (int minW, int minH, int maxW, int maxH)
{
    screenConstrainer.setSizeLimits (minW, minH, maxW, maxH);
    if (getConstrainer() != &screenConstrainer)
        setConstrainer (&screenConstrainer);
    setBoundsConstrained (getBounds());
}

// Returns an empty rectangle when the screen should not cap the size, and checkBounds then falls
// back to the plain limits. Example: a usable area spanning x 0 to 1920 and a window at x 500,
// dragged by its right edge, gives w = 1420; a window 6 px wider than the editor leaves 1414 for
// the editor.
juce::Rectangle<int> VyrAudioProcessorEditor::roomOnScreen (bool top, bool left, bool bottom, bool right) const
{
    // Only the Standalone app's own window (a host, or a test, places its windows itself), only
    // outside full screen, and only for a drag of an edge.
    auto* window = getTopLevelComponent();
    if (! isStandalone() || inFullScreen || ! juce::JUCEApplicationBase::isStandaloneApp() || window == this || window == nullptr
        || ! window->isOnDesktop() || ! (top || left || bottom || right))
        return {};
    const auto at = window->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (at);
    if (display == nullptr)
        return {};
    const auto area = display->userArea;
    // The edges that stay put keep their place: the moving ones may reach the screen's edges.
    int w = area.getWidth(), h = area.getHeight();
    if (right && ! left)
        w = area.getRight() - at.getX();
    else if (left && ! right)
        w = at.getRight() - area.getX();
    if (bottom && ! top)
        h = area.getBottom() - at.getY();
    else if (top && ! bottom)
        h = at.getBottom() - area.getY();
    // Whatever the window adds around the editor (title bar, frame) stays as it is.
    w = juce::jmin (w, area.getWidth()) - (window->getWidth() - getWidth());
    h = juce::jmin (h, area.getHeight()) - (window->getHeight() - getHeight());
    // At least 1 by 1, so a window already past the edge still caps the drag at the minimum size
    // rather than dropping the cap.
    return { juce::jmax (w, 1), juce::jmax (h, 1) };
}

// Lowers the maxima only for this one call and restores them afterwards, so the limits set by
// setSizeLimits stay in force for the next drag and for the next display.
void VyrAudioProcessorEditor::ScreenConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                              const juce::Rectangle<int>& limits, bool top, bool left, bool bottom,
                                                              bool right)
{
    const auto room = editor.roomOnScreen (top, left, bottom, right);
    if (room.isEmpty())
    {
        ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
        return;
    }
    // The screen lowers the largest size for this drag, never below the smallest one; the fixed
    // aspect ratio, where there is one, then holds within both.
    const int maxW = getMaximumWidth(), maxH = getMaximumHeight();
    setMaximumWidth (juce::jmax (getMinimumWidth(), juce::jmin (maxW, room.getWidth())));
    setMaximumHeight (juce::jmax (getMinimumHeight(), juce::jmin (maxH, room.getHeight())));
    ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
    setMaximumWidth (maxW);
    setMaximumHeight (maxH);
}

// Entering only lifts the limits; leaving re-applies the zoom limits, and the resize that follows
// recomputes quarnScale in resized().
void VyrAudioProcessorEditor::fullScreenChanging (bool entering)
{
    inFullScreen = entering;
    if (entering)
    {
        // The window takes the screen's size: the content is scaled into it and letterboxed.
        setSizeLimits (1, 1, 1 << 14, 1 << 14);
        if (auto* c = getConstrainer())
            c->setFixedAspectRatio (0.0);
    }
    else
    {
        setupQuarnZoom();
    }
}

// Only growth is capped: it steps down by 0.05 from the wanted scale until the window fits, never
// below the current scale. Example: scale 1.0, wanted 1.5, designH 768, usable area 1920 by 1050,
// 30 px of title bar: 1.5 to 1.35 are too tall (1037 + 30 > 1050), and about 1.3 (998 + 30) fits.
float VyrAudioProcessorEditor::largestScaleThatFits (float wanted) const
{
    auto* top = getTopLevelComponent();
    if (wanted <= quarnScale || top == nullptr || ! top->isOnDesktop())
        return wanted;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (top->getScreenBounds());
    if (display == nullptr)
        return wanted;
    // Whatever the window adds around the editor (title bar, frame) grows with it unchanged.
    const auto room = display->userArea;
    const int extraW = top->getWidth() - getWidth(), extraH = top->getHeight() - getHeight();
    auto fits = [&] (float s)
    { return juce::roundToInt (kDesignWidth * s) + extraW <= room.getWidth() && juce::roundToInt ((float) designH * s) + extraH <= room.getHeight(); };
    float s = wanted;
    while (s > quarnScale + 0.001f && ! fits (s))
        s -= 0.05f;
    return juce::jmax (s, quarnScale);
}

void VyrAudioProcessorEditor::setQuarnScale (float scale)
{
    // The window stays at the screen's size; the scale is capped by what fits, but never below
    // 0.75. On 1920 by 1080 with designH 768 the cap is min(1.64, 1.41) = 1.41.
    if (inFullScreen)
    {
        // The window keeps the screen; only the content's scale changes, up to what fits.
        const float fit = juce::jmin ((float) getWidth() / (float) kDesignWidth, (float) getHeight() / (float) designH);
        quarnScale = juce::jlimit (kMinScale, juce::jmax (kMinScale, juce::jmin (kMaxScale, fit)), scale);
        layoutScaledQuarn();
        return;
    }
    // Zooming in never grows the window past the screen's usable area: it stops at the largest
    // step that fits.
    const float s = juce::jlimit (kMinScale, kMaxScale, largestScaleThatFits (juce::jlimit (kMinScale, kMaxScale, scale)));
    const int w = juce::roundToInt (kDesignWidth * s), h = juce::roundToInt ((float) designH * s);
    if (getWidth() != w || getHeight() != h)
    {
        // Stops resized() from deriving the scale from the half-applied size; the scale is read
        // back after setSize instead.
        applyingScale = true;
        setSize (w, h);
        applyingScale = false;
        keepWindowOnScreen();
    }
    // Derived from the size actually set, so it matches the rounded pixels: 1.1 gives 1285 by 845,
    // which reads back as about 1.1002.
    quarnScale = juce::jlimit (kMinScale, kMaxScale,
                               juce::jmin ((float) getWidth() / (float) kDesignWidth, (float) getHeight() / (float) designH));
    layoutScaledQuarn();
}

// A window grown by zooming can end up partly off screen; this moves it back inside the display's
// usable area.
void VyrAudioProcessorEditor::keepWindowOnScreen()
{
    // Only the Standalone app's own window is moved; a host places its windows itself.
    auto* top = getTopLevelComponent();
    if (! isStandalone() || top == this || top == nullptr || ! top->isOnDesktop())
        return;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (top->getScreenBounds()))
        if (! display->userArea.contains (top->getBounds()))
            top->setBounds (top->getBounds().constrainedWithin (display->userArea));
}

void VyrAudioProcessorEditor::layoutScaledQuarn()
{
    const float s = quarnScale;
    const float tx = ((float) getWidth() - kDesignWidth * s) / 2.0f;
    const float ty = ((float) getHeight() - (float) designH * s) / 2.0f;
    const auto transform = juce::AffineTransform::scale (s).translated (tx, ty);
    for (juce::Component* c : { (juce::Component*) &shell, (juce::Component*) &getInfoOverlay(), (juce::Component*) &exportOverlay })
    {
        c->setTransform ({});
        c->setBounds (0, 0, kDesignWidth, designH);
        c->setTransform (transform);
    }
    // Re-layout can change the children's order; a visible overlay is put back on top.
    if (getInfoOverlay().isVisible())
        getInfoOverlay().toFront (false);
    if (exportOverlay.isVisible())
        exportOverlay.toFront (false);
    if (auto* view = shell.mainView.get())
        view->syncScaleChip();
}

void VyrAudioProcessorEditor::resized()
{
    if (isQuarn())
    {
        // A resize from a host or a window drag sets the scale from the new size; during
        // setQuarnScale the scale is set by the caller instead.
        if (! applyingScale)
            quarnScale = juce::jlimit (kMinScale, kMaxScale,
                                       juce::jmin ((float) getWidth() / (float) kDesignWidth, (float) getHeight() / (float) designH));
        layoutScaledQuarn();
        return;
    }
    const auto area = getLocalBounds();
    auto transform = juce::AffineTransform();
    auto content = area;
    if (! scaledFrame.isEmpty())
    {
        // The plug-in frame at its design size, scaled to the editor and centred in it.
        content = scaledFrame;
        // Fits the frame in the editor; the 0.01 floor keeps the transform from collapsing.
        // Example: a 1200 by 800 frame in 1500 by 900 scales by 1.125 to 1350 by 900, offset 75
        // across.
        const float s = juce::jmax (0.01f, juce::jmin ((float) area.getWidth() / (float) content.getWidth(),
                                                       (float) area.getHeight() / (float) content.getHeight()));
        transform = juce::AffineTransform::scale (s).translated (((float) area.getWidth() - (float) content.getWidth() * s) / 2.0f,
                                                                 ((float) area.getHeight() - (float) content.getHeight() * s) / 2.0f);
    }
    for (juce::Component* c : { (juce::Component*) &shell, (juce::Component*) &getInfoOverlay(), (juce::Component*) &exportOverlay })
    {
        c->setTransform ({});
        c->setBounds (content);
        c->setTransform (transform);
    }
    if (getInfoOverlay().isVisible())
        getInfoOverlay().toFront (false);
    if (exportOverlay.isVisible())
        exportOverlay.toFront (false);
}

void VyrAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Fills the letterbox bands around the scaled quarn content.
    if (isQuarn())
        g.fillAll (juce::Colour (0xff101216));
}

bool VyrAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (isQuarn() && (mods.isCommandDown() || mods.isCtrlDown()))
    {
        const auto ch = key.getTextCharacter();
        const int code = key.getKeyCode();
        // Both the character and the key code are checked, and '=' is taken as the unshifted plus
        // key, so the shortcut works across keyboard layouts and the number pad.
        if (ch == '+' || ch == '=' || code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd)
        {
            setQuarnScale (quarnScale + 0.05f);
            return true;
        }
        if (ch == '-' || code == '-' || code == juce::KeyPress::numberPadSubtract)
        {
            setQuarnScale (quarnScale - 0.05f);
            return true;
        }
        if (ch == '0' || code == '0' || code == juce::KeyPress::numberPad0)
        {
            setQuarnScale (1.0f);
            return true;
        }
    }

    if (exportOverlay.isVisible())
    {
        if (key.getKeyCode() == juce::KeyPress::escapeKey && noModifiers (key))
        {
            exportOverlay.close();
            return true;
        }
        // Space is swallowed while an overlay is showing so it never reaches the shell.
        if (key.getKeyCode() == juce::KeyPress::spaceKey)
            return true;
    }

    auto& help = getInfoOverlay();
    if (help.isVisible())
    {
        if (key.getKeyCode() == juce::KeyPress::spaceKey)
            return true;
        if (key.getKeyCode() == juce::KeyPress::escapeKey && noModifiers (key))
        {
            help.setVisible (false);
            return true;
        }
    }

    return shell.keyPressed (key);
}

// Clears the shell's held-space flag as soon as space is released, and returns false so the event
// is not consumed.
bool VyrAudioProcessorEditor::keyStateChanged (bool)
{
    if (! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
        shell.spaceHeld = false;
    return false;
}

void VyrAudioProcessorEditor::visibilityChanged() { grabFocusIfShowing(); }

// Sets up zoom only while zoomReady is still false.
void VyrAudioProcessorEditor::parentHierarchyChanged()
{
    if (isQuarn() && isShowing() && ! zoomReady)
        setupQuarnZoom();
}

// Registered for every nested child, so a click anywhere in the editor gives it keyboard focus and
// the zoom shortcuts reach keyPressed.
void VyrAudioProcessorEditor::QuarnZoomHook::mouseDown (const juce::MouseEvent&)
{
    if (editor.isShowing())
        editor.grabKeyboardFocus();
}
