// The framework's X11 classes are public only with this switch, set before its header is read.
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "Ui/Foundation/VyrXEvents.h"

namespace vyrXEvents
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
::Display* display()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
}

bool anyStranded()
{
    auto* d = display();
    if (d == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (d, QueuedAlready) > 0;
}

void wakeIfStranded()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (juce::ComponentPeer::getNumPeers() == 0 || ! anyStranded())
        return;
    auto* d = display();
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // A message of a type the framework does not know: it comes back to this connection (the
    // window's creator) and is passed over, after the events queued before it.
    static const Atom wake = x.xInternAtom (d, "VYR_WAKE", False);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window) juce::ComponentPeer::getPeer (0)->getNativeHandle();
    event.xclient.message_type = wake;
    event.xclient.format = 32;
    x.xSendEvent (d, event.xclient.window, False, NoEventMask, &event);
    x.xFlush (d);
}
#else
bool anyStranded() { return false; }
void wakeIfStranded() {}
#endif

Watch::Watch()
{
#if JUCE_LINUX || JUCE_BSD
    startTimer (kPeriodMs);
#endif
}

Watch::~Watch() { stopTimer(); }

void Watch::timerCallback() { wakeIfStranded(); }
}
