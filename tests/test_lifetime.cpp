// Hosts destroy instances on threads of their own while the message thread runs the instance's
// timers: destruction waits for a callback already running, and none starts after it.
#include <gtest/gtest.h>
#include "ProcessorFixture.h"
#include <thread>

using vyrTest::setParam;

namespace
{
// Calls `onChange` (once) from inside the first write of one parameter, on the writing thread.
struct WriteHook final : juce::AudioProcessorValueTreeState::Listener
{
    std::function<void()> onChange;
    bool fired = false;
    void parameterChanged (const juce::String&, float) override
    {
        if (! std::exchange (fired, true) && onChange)
            onChange();
    }
};
}

TEST (ProcessorLifetime, DestructionOnAHostThreadWaitsForTheRecipeBeingWritten)
{
    // A section preset is recipe work the request poll serves on the message thread (here: this
    // thread); the neutral preset writes the compressor's ratio back from 10 to its default.
    auto* p = new VyrAudioProcessor();
    setParam (*p, "compressor_ratio", 10.0f);
    p->section.letters[0] = 0;

    std::atomic<bool> destroyed { false };
    juce::WaitableEvent destructionWaits;
    p->onDestructionWaits = [&destructionWaits] { destructionWaits.signal(); };

    // Inside the preset's first parameter write, a host thread starts destroying the instance; the
    // write goes on only once that thread is known to wait for it.
    std::thread host;
    bool hostWaited = false, aliveWhenWriteResumed = false;
    WriteHook hook;
    hook.onChange = [&]
    {
        host = std::thread ([p, &destroyed]
        {
            delete p;
            destroyed = true;
        });
        hostWaited = destructionWaits.wait (20000);
        aliveWhenWriteResumed = ! destroyed.load();
    };
    p->apvts.addParameterListener ("compressor_ratio", &hook);

    p->pendingSection = 0;
    p->requestAsyncUpdate();
    // The message loop runs the poll (and, once the write has finished, the destruction's turn on
    // the message thread) until the instance is gone.
    const bool gone = vyrTest::pumpUntil ([&destroyed] { return destroyed.load(); }, 30000);
    if (host.joinable())
        host.join();

    EXPECT_TRUE (hook.fired) << "the poll served the section preset";
    EXPECT_TRUE (hostWaited) << "destruction waited for the running callback";
    EXPECT_TRUE (aliveWhenWriteResumed);
    EXPECT_TRUE (gone);
}

TEST (ProcessorLifetime, InstancesComeAndGoOnHostThreadsWhileRequestsArePending)
{
    // Each host thread makes, prepares and destroys instances of the edition and the full chain, with
    // recipe requests pending; half are destroyed at once, half once the poll has started on them.
    // The message thread (this one) serves the requests throughout. Under the sanitizers any callback
    // that outlived its instance shows as a use after free.
    constexpr int hostThreads = 3;
    constexpr int instancesPerThread = 4;
    std::atomic<int> hostsDone { 0 };
    std::atomic<int> instancesDestroyed { 0 };
    std::vector<std::thread> hosts;
    for (int t = 0; t < hostThreads; ++t)
        hosts.emplace_back ([t, &hostsDone, &instancesDestroyed]
        {
            for (int i = 0; i < instancesPerThread; ++i)
            {
                // Made holding the message thread, as the plug-in's wrappers make them: the parameter
                // tree starts its own timer before it has built its parameters.
                std::unique_ptr<VyrAudioProcessor> p;
                {
                    const juce::MessageManagerLock hold;
                    p = std::make_unique<VyrAudioProcessor> ((t + i) % 2 == 0 ? 15 : 0);
                }
                vyrTest::prepare (*p, 48000.0, 256);
                setParam (*p, "compressor_ratio", 10.0f);
                p->section.letters[0] = 0;
                p->pendingSection = 0;
                if (p->product == 15)
                    setParam (*p, "quarn_toneRad", 0.3f + 0.1f * (float) i);
                p->requestAsyncUpdate();
                if (i % 2 == 1)
                {
                    const auto end = juce::Time::getMillisecondCounter() + 2000;
                    while (p->requestsPending() && juce::Time::getMillisecondCounter() < end)
                        std::this_thread::yield();
                }
                p.reset();
                ++instancesDestroyed;
            }
            ++hostsDone;
        });

    const bool finished = vyrTest::pumpUntil ([&hostsDone] { return hostsDone.load() == hostThreads; }, 120000);
    for (auto& h : hosts)
        h.join();
    EXPECT_TRUE (finished);
    EXPECT_EQ (instancesDestroyed.load(), hostThreads * instancesPerThread);
}

TEST (ProcessorLifetime, GateTurnsLaterCallbacksAwayAndNeverWaitsForItsOwnThread)
{
    {
        // Closed from inside a callback (the thread holding the pass): no wait, later passes refused.
        VyrCallbackGate gate;
        bool waited = false;
        {
            const VyrCallbackGate::Pass running (gate);
            ASSERT_TRUE (running);
            gate.close ([&waited] { waited = true; });
        }
        EXPECT_FALSE (waited);
        const VyrCallbackGate::Pass later (gate);
        EXPECT_FALSE (later);
    }
    {
        // Closed from another thread while a callback runs here: that thread waits until it ends.
        VyrCallbackGate gate;
        juce::WaitableEvent closerWaits;
        std::atomic<bool> closed { false };
        std::thread closer;
        {
            const VyrCallbackGate::Pass running (gate);
            closer = std::thread ([&]
            {
                gate.close ([&closerWaits] { closerWaits.signal(); });
                closed = true;
            });
            EXPECT_TRUE (closerWaits.wait (20000));
            EXPECT_FALSE (closed.load());
        }
        closer.join();
        EXPECT_TRUE (closed.load());
    }
}
