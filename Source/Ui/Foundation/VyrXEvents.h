#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// On X11 the framework reads its window events from the display connection only when the
// connection's socket turns readable. But any call that waits for the X server's reply (asking
// whether a window is minimised, the painter checking that an image reached the screen) reads
// every event already waiting on the socket into Xlib's own queue as a side effect. An event read
// that way, after the message loop last looked at the socket, is then never seen: the socket stays
// quiet and the loop sleeps, so a click or a key press sits in the queue until the next event
// arrives. On a still page (nothing painting) that is until the user moves the mouse; a click on a
// button does nothing.
namespace vyrXEvents
{
// Whether events wait in Xlib's queue. Reads nothing from the socket.
bool anyStranded();

// When events wait in the queue, has the X server send one more (a message to ourselves) so the
// socket turns readable and the framework's own reader takes the whole queue in order.
void wakeIfStranded();

// Looks for stranded events every 40 ms while it lives: every editor holds one (shared),
// so the framework's own replies are covered as well as ours.
class Watch : private juce::Timer
{
public:
    Watch();
    ~Watch() override;

    static constexpr int kPeriodMs = 40;

private:
    void timerCallback() override;
};
}
