// X11 is included here only: its macros (None, Bool, Status) clash with other headers.
#include "XInput.h"

#include <functional>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace vyrTest
{
namespace
{
// Windows come and go while they are looked at (a dialog closing): a request about a window that
// has just gone fails, and that failure must not end the program (Xlib's own handler exits).
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

Display* dpy (void* d) { return static_cast<Display*> (d); }
}

// Xlib's Display type stays out of the header, so the connection is kept there as a void* and cast
// back here before each Xlib call.
XPointer::XPointer() : display (XOpenDisplay (nullptr))
{
    // XOpenDisplay(nullptr) connects to the server named by the DISPLAY environment variable and
    // may give nullptr. The other methods call into the display without checking it, so a caller
    // checks usable() first.
    XSetErrorHandler (ignoreXErrors);
}

XPointer::~XPointer()
{
    if (display != nullptr)
        XCloseDisplay (dpy (display));
}

bool XPointer::usable() const
{
    int ev = 0, err = 0, major = 0, minor = 0;
    // Only whether XTest is present matters; its event and error bases and its version number are
    // read and then dropped.
    return display != nullptr && XTestQueryExtension (dpy (display), &ev, &err, &major, &minor);
}

void XPointer::moveTo (juce::Point<int> p)
{
    // Screen -1 moves the pointer on the screen it is already on, and delay 0 sends the motion at
    // once. XSync with discard 0 waits until the server has handled the request.
    XTestFakeMotionEvent (dpy (display), -1, p.x, p.y, 0);
    XSync (dpy (display), 0);
}

void XPointer::button (bool down)
{
    // Button 1 is the left button; the third argument is 1 for a press and 0 for a release.
    XTestFakeButtonEvent (dpy (display), 1, down ? 1 : 0, 0);
    XSync (dpy (display), 0);
}

// Walks down from the root one level per step, translating the point into each window to find its
// child, so a pointer over root, frame, app window and view ends with the view. The walk stops
// after 16 levels.
XPointer::Hit XPointer::windowAt (juce::Point<int> p)
{
    auto* d = dpy (display);
    Hit hit;
    Window from = DefaultRootWindow (d), child = 0;
    for (int depth = 0; depth < 16; ++depth)
    {
        int x = 0, y = 0;
        // The child is 0 when no child of `from` covers the point, and then the last window
        // reached is the hit.
        if (! XTranslateCoordinates (d, DefaultRootWindow (d), from, p.x, p.y, &x, &y, &child) || child == 0)
            break;
        from = child;
        XWindowAttributes a;
        if (! XGetWindowAttributes (d, child, &a) || a.map_state != IsViewable)
            return {};
        hit = { child, a.width, a.height };
    }
    return hit;
}

bool XPointer::isComponentWindow (unsigned long window)
{
    auto* d = dpy (display);
    // With only_if_exists set, no new atom is created. If no client has interned the name, the
    // atom is 0 and no window can carry the property.
    const auto info = XInternAtom (d, "_XEMBED_INFO", 1);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (info == 0 || XGetWindowProperty (d, window, info, 0, 2, 0, AnyPropertyType, &type, &format, &items, &after, &data) != Success)
        return false;
    if (data != nullptr)
        XFree (data);
    // When the window lacks the property, XGetWindowProperty still succeeds but leaves the type at
    // 0.
    return type != 0;
}

unsigned long XPointer::pluginWindowAt (juce::Point<int> where, int width, int height)
{
    const auto hit = windowAt (where);
    // The innermost window must match the editor size exactly. A wrapper of the same size fails
    // instead because it is not a component window.
    if (hit.window == 0 || hit.width != width || hit.height != height || ! isComponentWindow (hit.window))
        return 0;
    // Each peer of this process is a window the test's own components made, so a matching handle
    // belongs to the host side and not to the plug-in.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if ((unsigned long) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle() == hit.window)
            return 0;
    return hit.window;
}

unsigned long XPointer::windowUnderPointer()
{
    auto* d = dpy (display);
    Window w = DefaultRootWindow (d), innermost = 0;
    // Each XQueryPointer gives the child of w that holds the pointer. The last w reached is the
    // innermost window, and a failed query, such as the pointer on another screen, gives 0.
    for (int depth = 0; depth < 16 && w != 0; ++depth)
    {
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (! XQueryPointer (d, w, &root, &child, &rx, &ry, &wx, &wy, &mask))
            return 0;
        innermost = w;
        w = child;
    }
    return innermost;
}

//==============================================================================
void XPointer::key (const char* keyName, bool control, bool shift)
{
    auto* d = dpy (display);
    const auto code = XKeysymToKeycode (d, XStringToKeysym (keyName));
    // An unknown key name gives NoSymbol and then keycode 0, and nothing is sent.
    if (code == 0)
        return;
    const auto controlCode = XKeysymToKeycode (d, XK_Control_L), shiftCode = XKeysymToKeycode (d, XK_Shift_L);
    // Modifiers go down before the key and come up after it, in reverse order, so the server sees
    // the key with them held.
    if (control)
        XTestFakeKeyEvent (d, controlCode, 1, 0);
    if (shift)
        XTestFakeKeyEvent (d, shiftCode, 1, 0);
    XTestFakeKeyEvent (d, code, 1, 0);
    XTestFakeKeyEvent (d, code, 0, 0);
    if (shift)
        XTestFakeKeyEvent (d, shiftCode, 0, 0);
    if (control)
        XTestFakeKeyEvent (d, controlCode, 0, 0);
    XSync (d, 0);
}

void XPointer::typeText (const juce::String& text)
{
    // The characters the file names and titles of the tests use, by key name; letters and digits
    // name themselves.
    static const std::pair<juce::juce_wchar, const char*> named[] = {
        { ' ', "space" }, { '-', "minus" }, { '.', "period" }, { '/', "slash" }, { '_', "minus" },
    };
    for (auto c : text)
    {
        // '_' is typed as Shift with "minus", and capitals as Shift with their lower-case key. For
        // example, "A_b" sends Shift+a, Shift+minus and b.
        const bool upper = juce::CharacterFunctions::isUpperCase (c) || c == '_';
        juce::String name = juce::String::charToString (juce::CharacterFunctions::toLowerCase (c));
        for (const auto& [ch, keyName] : named)
            if (ch == c)
                name = keyName;
        key (name.toRawUTF8(), false, upper);
    }
}

unsigned long XPointer::focusWindow()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus (dpy (display), &focus, &revert);
    // PointerRoot means the focus follows the pointer. None is 0 already, so both read as 0.
    return focus == PointerRoot ? 0 : (unsigned long) focus;
}

unsigned long XPointer::topLevelWindowNamed (const juce::String& name)
{
    auto* d = dpy (display);
    // A viewable window among `parent`'s children with the name; with `depth` 1 also one inside
    // such a child (a window manager's frame holds the app's own window).
    std::function<unsigned long (Window, int)> search = [&] (Window parentWindow, int depth) -> unsigned long
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        unsigned long found = 0;
        if (! XQueryTree (d, parentWindow, &root, &parent, &children, &count))
            return 0;
        // The loop stops at the first match. XQueryTree lists the children bottom-most first in
        // stacking order.
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes a;
            if (! XGetWindowAttributes (d, children[i], &a) || a.map_state != IsViewable)
                continue;
            // The framework names its windows in UTF-8, which XFetchName does not read.
            XTextProperty text {};
            if (XGetWMName (d, children[i], &text) && text.value != nullptr)
            {
                // For 8-bit text, nitems is the byte count. The name needs no terminating zero.
                if (juce::String::fromUTF8 ((const char*) text.value, (int) text.nitems) == name)
                    found = children[i];
                XFree (text.value);
            }
            // Any viewable child without a match is searched one level down, which reaches an app
            // window inside its window-manager frame.
            if (found == 0 && depth > 0)
                found = search (children[i], depth - 1);
        }
        if (children != nullptr)
            XFree (children);
        return found;
    };
    return search (DefaultRootWindow (d), 1);
}

juce::Rectangle<int> XPointer::screenBounds (unsigned long window)
{
    auto* d = dpy (display);
    XWindowAttributes a;
    if (window == 0 || ! XGetWindowAttributes (d, window, &a) || a.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's origin (0, 0) into the root window gives its top-left corner in
    // screen pixels. The border is outside that area.
    if (! XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child))
        return {};
    return { x, y, a.width, a.height };
}

juce::Image XPointer::capture (juce::Rectangle<int> area)
{
    auto* d = dpy (display);
    const auto screen = juce::Rectangle<int> (0, 0, DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)));
    // XGetImage fails for areas outside the root window, so the area is first clipped to the
    // screen. An area wholly off screen gives an empty image.
    area = area.getIntersection (screen);
    if (area.isEmpty())
        return {};
    auto* xi = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                          (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (xi == nullptr)
        return {};
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = XGetPixel (xi, x, y);
            // Each pixel is read as 0xRRGGBB in its low 24 bits.
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
        }
    XDestroyImage (xi);
    return image;
}
}
