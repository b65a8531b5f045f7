#pragma once

#include <juce_core/juce_core.h>
#include <condition_variable>
#include <functional>
#include <mutex>

// Lets an object's own callbacks (its timers' ticks on the message thread) run only while the object
// lives. Each callback holds a Pass for its whole run; close() turns every later Pass away and returns
// once no callback on another thread holds one, so a destructor that closes the gate first waits for
// a tick already running and no tick starts after it. Never used on the audio thread.
//
// The callbacks run on one thread at a time (the message thread), so the gate remembers that thread:
// a close() made from inside one of them does not wait for itself.
class VyrCallbackGate
{
public:
    class Pass
    {
    public:
        explicit Pass (VyrCallbackGate& g) : gate (g), admitted (g.enter()) {}
        ~Pass()
        {
            if (admitted)
                gate.leave();
        }
        explicit operator bool() const noexcept { return admitted; }

    private:
        VyrCallbackGate& gate;
        const bool admitted;
        JUCE_DECLARE_NON_COPYABLE (Pass)
    };

    // Any thread: turns away callbacks from now on and waits for those running on other threads.
    // `beforeWait` runs on the calling thread once it knows it has to wait (tests follow it).
    void close (const std::function<void()>& beforeWait = {})
    {
        std::unique_lock<std::mutex> l (lock);
        closed = true;
        const auto self = juce::Thread::getCurrentThreadId();
        auto othersRunning = [this, self] { return running > (holder == self ? holderDepth : 0); };
        if (! othersRunning())
            return;
        if (beforeWait)
        {
            l.unlock();
            beforeWait();
            l.lock();
        }
        left.wait (l, [&othersRunning] { return ! othersRunning(); });
    }

private:
    bool enter()
    {
        const std::lock_guard<std::mutex> l (lock);
        if (closed)
            return false;
        const auto self = juce::Thread::getCurrentThreadId();
        if (holderDepth == 0)
            holder = self;
        if (holder == self)
            ++holderDepth;
        ++running;
        return true;
    }

    void leave()
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            --running;
            if (holderDepth > 0 && holder == juce::Thread::getCurrentThreadId() && --holderDepth == 0)
                holder = nullptr;
        }
        left.notify_all();
    }

    std::mutex lock;
    std::condition_variable left;
    bool closed = false;
    int running = 0;                             // passes held, on every thread
    juce::Thread::ThreadID holder = nullptr;     // the thread the callbacks run on while one holds a pass
    int holderDepth = 0;                         // passes that thread holds (a callback inside another)
};
