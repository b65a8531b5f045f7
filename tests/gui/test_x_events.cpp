// A click the X server has already sent to a window, read into Xlib's queue by a call that waited
// for a reply before the message loop looked at the socket, must still reach the component: on a
// still page nothing else arrives to wake the loop, and the click would wait for the next mouse move.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The framework's X11 classes, and with them Xlib's macros (after the test framework's headers,
// whose names they would clash with).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "Ui/Foundation/VyrXEvents.h"

namespace
{
struct ClickTarget : juce::Component
{
    int downs = 0, ups = 0;
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
};

bool runUntil (const std::function<bool()>& done, int limitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

// A press and release at a point of `window`, sent by another client straight to the window (the
// shared pointer of the test server is left alone), and handled by the server before this returns.
void sendClick (::Window window, juce::Point<int> at)
{
    auto* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    for (const bool down : { true, false })
    {
        XEvent e {};
        e.xbutton.type = down ? ButtonPress : ButtonRelease;
        e.xbutton.display = other;
        e.xbutton.window = window;
        e.xbutton.root = DefaultRootWindow (other);
        e.xbutton.x = at.x;
        e.xbutton.y = at.y;
        e.xbutton.button = Button1;
        e.xbutton.state = down ? 0 : Button1Mask;
        e.xbutton.same_screen = True;
        XSendEvent (other, window, False, down ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XSync (other, False);
    XCloseDisplay (other);
}
}

// A reply of the framework's own (whether the window is minimised, which every meter asks) reads
// the click in behind the message loop's back; the watch every editor holds hands it on.
TEST (XEvents, AClickReadIntoXlibsQueueByAReplyStillReachesTheComponent)
{
    ClickTarget target;
    target.setBounds (60, 60, 200, 120);
    target.addToDesktop (0);
    target.setVisible (true);
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto window = (::Window) peer->getNativeHandle();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    // Mapped, painted and quiet: whatever the window had to tell has been handled.
    ASSERT_TRUE (runUntil ([&]
    {
        XWindowAttributes a {};
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &a) && a.map_state == IsViewable;
    }, 10000));
    runUntil ([] { return false; }, 200);
    ASSERT_EQ (target.downs, 0);

    juce::SharedResourcePointer<vyrXEvents::Watch> watch;
    sendClick (window, { 40, 30 });
    // No dispatching in between: the reply reads the click into the queue, where the loop's reader,
    // which waits for the socket, no longer looks.
    EXPECT_FALSE (peer->isMinimised());
    ASSERT_TRUE (vyrXEvents::anyStranded()) << "the reply did not read the click into the queue";

    EXPECT_TRUE (runUntil ([&] { return target.ups == 1; }, 5000)) << "the click did not arrive";
    EXPECT_EQ (target.downs, 1);
}
