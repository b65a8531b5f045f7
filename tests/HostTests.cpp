// Loads the built VST3 and LV2 bundles the way a host does and checks what a host sees.
#include "OwnConfigFolder.h"
#include "BareXServer.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace
{
using namespace vyrTest;

// These cases know product 15's parameters and editor; a build of another product checks its own
// bundles in the product host tests.
class HostTest : public ::testing::TestWithParam<HostCase>
{
protected:
    void SetUp() override
    {
        if (VYR_BUILT_PRODUCT != 15)
            GTEST_SKIP() << "this build's plug-in is product " << VYR_BUILT_PRODUCT;
    }
};

TEST_P (HostTest, HostSeesTheRightPlugin)
{
    auto loaded = GetParam().load();
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& p = *loaded.instance;

    EXPECT_EQ (p.getName(), "VYR Quarn");
    EXPECT_TRUE (p.acceptsMidi());
    const auto own = ownParameters (p, GetParam());
    EXPECT_EQ (own.size(), 519);
    if (GetParam().reportsTailAndAutomation)
    {
        EXPECT_NEAR (p.getTailLengthSeconds(), 4.0, 1.0e-9);
        int automatable = 0;
        for (auto* param : own)
            automatable += param->isAutomatable() ? 1 : 0;
        EXPECT_EQ (automatable, 29);
    }

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.checkBusesLayoutSupported (stereo));

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_EQ (p.checkBusesLayoutSupported (mono), GetParam().monoAccepted);

    juce::AudioProcessor::BusesLayout mixed;
    mixed.inputBuses.add (juce::AudioChannelSet::mono());
    mixed.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p.checkBusesLayoutSupported (mixed));

    juce::AudioProcessor::BusesLayout surround;
    surround.inputBuses.add (juce::AudioChannelSet::create5point1());
    surround.outputBuses.add (juce::AudioChannelSet::create5point1());
    EXPECT_FALSE (p.checkBusesLayoutSupported (surround));
}

TEST_P (HostTest, ProcessesAudioAndRecallsStateInASecondInstance)
{
    auto a = GetParam().load();
    ASSERT_NE (a.instance, nullptr) << a.error;
    auto& p = *a.instance;
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    const auto played = playSine (p, 40);
    ASSERT_TRUE (played.allFinite);
    EXPECT_GT (played.energyOut, 0.1 * played.energyIn);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Move a few parameters away from their defaults, save, and recall into a fresh instance. Both
    // hosts hand the values to the plug-in with the next block, so they are in place once it ran
    // (no waiting on a host's timer).
    juce::MemoryBlock unmoved;
    p.getStateInformation (unmoved);
    const auto own = ownParameters (p, GetParam());
    ASSERT_GT (own.size(), 300);
    const int picks[] = { 0, 7, 13, 57, 120, 300, 518 };
    for (int i : picks)
        own[i]->setValueNotifyingHost (own[i]->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    buffer.clear();
    p.processBlock (buffer, midi);
    p.releaseResources();

    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    ASSERT_GT (blob.getSize(), 1000u);
    ASSERT_FALSE (blob == unmoved) << "the moved values reached the plug-in";

    auto b = GetParam().load();
    ASSERT_NE (b.instance, nullptr) << b.error;
    b.instance->setStateInformation (blob.getData(), (int) blob.getSize());
    // Hosts learn of restored values through the wrapper's parameter callbacks on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    juce::MemoryBlock blobB;
    b.instance->getStateInformation (blobB);
    EXPECT_TRUE (blobB == blob) << "the second instance saves a different state";
}

// LV2 hosts name parameters by URI (ending in the ID); VST3 hosts by number, in the plug-in's own
// order, where the first parameter of a name is the parametric EQ's.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& p, const juce::String& id, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
            if (hosted->getParameterID().endsWith (":" + id))
                return param;
    for (auto* param : p.getParameters())
        if (param->getName (64) == name)
            return param;
    return nullptr;
}

// An EQ bell set through the host boosts a sine by its gain at the plug-in's output.
TEST_P (HostTest, EqBellSetThroughTheHostShapesTheOutput)
{
    auto loaded = GetParam().load();
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& p = *loaded.instance;
    auto* gain = findParameter (p, "eq_m0Gain", "M1 Gain");
    auto* freq = findParameter (p, "eq_m0Freq", "M1 Freq");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (freq, nullptr);
    p.setPlayConfigDetails (2, 2, 48000.0, 480);
    p.prepareToPlay (48000.0, 480);
    // A 1000 Hz bell of +6 dB; set after prepare, since an LV2 host re-creates its instance there.
    // Values by text, so each host's own mapping of the plug-in's ranges applies.
    for (auto [param, value] : { std::pair { freq, freq->getValueForText ("1000") }, std::pair { gain, gain->getValueForText ("6") } })
    {
        param->beginChangeGesture();
        param->setValueNotifyingHost (value);
        param->endChangeGesture();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    double re = 0.0, im = 0.0;
    int counted = 0;
    for (int block = 0; block < 100; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                buffer.setSample (ch, i, 0.05f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (block * 480 + i) / 48000.0));
        p.processBlock (buffer, midi);
        if (block >= 50)
            for (int i = 0; i < 480; ++i, ++counted)
            {
                const double w = 2.0 * juce::MathConstants<double>::pi * 1000.0 * counted / 48000.0;
                re += buffer.getSample (0, i) * std::cos (w);
                im -= buffer.getSample (0, i) * std::sin (w);
            }
    }
    const double amplitude = 2.0 * std::sqrt (re * re + im * im) / counted;
    EXPECT_NEAR (20.0 * std::log10 (amplitude / 0.05), 6.0, 0.15);
    p.releaseResources();
}

TEST_P (HostTest, StyleChoiceFromTheHostAppliesTheStyleRecipe)
{
    auto loaded = GetParam().load();
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& p = *loaded.instance;
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    auto find = [&] (const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (auto* param : ownParameters (p, GetParam()))
            if (param->getName (64) == name)
                return param;
        return nullptr;
    };
    auto* style = find ("Style Chip");
    auto* mbcMix = find ("MBC Mix");
    auto* deqMix = find ("D-EQ Mix");
    auto* ceiling = find ("Ceiling");
    auto* toneRadius = find ("QUARN Tone Radius");
    auto* boost = find ("QUARN Boost");
    ASSERT_TRUE (style != nullptr && mbcMix != nullptr && deqMix != nullptr && ceiling != nullptr
                 && toneRadius != nullptr && boost != nullptr);
    EXPECT_NEAR (mbcMix->getValue(), 1.0f, 1.0e-4f);
    EXPECT_NEAR (toneRadius->getValue(), 0.0f, 1.0e-4f);

    // The host chooses "EDM" (choice 0); the recipe is applied on the plug-in's message thread and
    // its writes come back to the host. Blocks keep running meanwhile, as in a playing host.
    style->beginChangeGesture();
    style->setValueNotifyingHost (0.0f);
    style->endChangeGesture();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // EDM at the default loudness -14: multiband mix 90 %, dynamic EQ mix 35 %, tone radius 0.7,
    // boost 0.58 capped at 0.50, limiter ceiling -1 dB of -6..0. The round trip runs on the timers
    // of the plug-in and of the host: wait for the recipe (bounded), then check every value.
    auto near = [] (juce::AudioProcessorParameter* prm, float v) { return std::abs (prm->getValue() - v) < 1.0e-3f; };
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    for (int round = 0; round < 10 || juce::Time::getMillisecondCounter() < end; ++round)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        if (round >= 9 && near (mbcMix, 0.90f) && near (deqMix, 0.35f) && near (toneRadius, 0.70f)
            && near (boost, 0.50f) && near (ceiling, 5.0f / 6.0f))
            break;
    }

    EXPECT_NEAR (style->getValue(), 0.0f, 1.0e-4f);
    EXPECT_NEAR (mbcMix->getValue(), 0.90f, 1.0e-3f);
    EXPECT_NEAR (deqMix->getValue(), 0.35f, 1.0e-3f);
    EXPECT_NEAR (toneRadius->getValue(), 0.70f, 1.0e-3f);
    EXPECT_NEAR (boost->getValue(), 0.50f, 1.0e-3f);
    EXPECT_NEAR (ceiling->getValue(), 5.0f / 6.0f, 1.0e-3f);
    p.releaseResources();
}

// Hosts delete instances on threads of their own while the plug-in's message thread may be serving
// recipe work of the instance going (the framework's LV2 host also re-creates its instance in every
// prepareToPlay). The plug-in's teardown waits for that work: nothing crashes or hangs, however the
// moments fall (they vary from round to round).
TEST_P (HostTest, InstancesGoWhileTheirRecipeWorkRuns)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int round = 0; round < 8; ++round)
    {
        auto loaded = GetParam().load();
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
        auto& p = *loaded.instance;
        p.setPlayConfigDetails (2, 2, 48000.0, 512);
        p.prepareToPlay (48000.0, 512);
        for (int step = 0; step < 3; ++step)
        {
            for (auto* param : ownParameters (p, GetParam()))
            {
                const auto name = param->getName (64);
                if (name == "Style Chip" || name == "QUARN Tone Radius" || name == "QUARN Tone Angle")
                    param->setValueNotifyingHost ((float) ((round * 3 + step) % 7) / 6.0f);
            }
            buffer.clear();
            p.processBlock (buffer, midi);   // the LV2 host delivers the writes with a block
            juce::Thread::sleep ((round + step) % 4);
            p.prepareToPlay (48000.0, 512);
        }
        buffer.clear();
        p.processBlock (buffer, midi);
        juce::Thread::sleep (round % 3);
        loaded.instance.reset();
    }
}

TEST_P (HostTest, OpensAndClosesItsEditorOnScreen)
{
    auto loaded = GetParam().load();
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& p = *loaded.instance;
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (p.hasEditor());
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (binariesNotUnderTest(), "");
        EXPECT_EQ (editor->getWidth(), 1168);
        EXPECT_EQ (editor->getHeight(), 720);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        settleWindowSystem();
        EXPECT_TRUE (editor->isOnDesktop());
        // Closed as a host closes it: the plug-in's view is detached before its window goes.
        p.editorBeingDeleted (editor.get());
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (p.getActiveEditor(), nullptr);
    }
    p.releaseResources();
}

// Editors opened, resized and closed twenty times on two instances at once while another thread
// processes audio and parameters move. VST3 only. The framework's LV2 host embeds the editor in a
// component that, on each report of the editor's window being resized, posts a call holding a raw
// pointer to itself; a report that arrives shortly before the host closes the editor runs that
// call on a deleted component (XEmbedComponent::Pimpl::handleX11Event's posted call, dispatched
// from the host's message queue). Without the waits below, a bare plug-in of the framework's alone
// (a resizable editor that only paints) crashes there in the first rounds, at the same place as
// this one; with them the crash still comes under load.
TEST_P (HostTest, EditorsOfTwoInstancesSurviveRapidOpenResizeClose)
{
    if (juce::String (GetParam().format) != "VST3")
        GTEST_SKIP() << "the framework's LV2 host crashes in its own embedding code when an editor closes soon "
                        "after a resize (a bare plug-in of the framework's alone crashes there too)";
    auto a = GetParam().load(), b = GetParam().load();
    ASSERT_NE (a.instance, nullptr) << a.error;
    ASSERT_NE (b.instance, nullptr) << b.error;
    for (auto* p : { a.instance.get(), b.instance.get() })
    {
        p->setPlayConfigDetails (2, 2, 48000.0, 256);
        p->prepareToPlay (48000.0, 256);
    }

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (running.load())
            for (auto* p : { a.instance.get(), b.instance.get() })
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, 0.1f * std::sin (0.05f * (float) i));
                p->processBlock (buffer, midi);
            }
    });

    juce::Random rng (7);
    auto moveParameters = [&] (juce::AudioPluginInstance& p)
    {
        auto own = ownParameters (p, GetParam());
        for (int i = 0; i < 8 && ! own.isEmpty(); ++i)
            own[rng.nextInt (own.size())]->setValueNotifyingHost (rng.nextFloat());
    };

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> ea (a.instance->createEditorIfNeeded());
        std::unique_ptr<juce::AudioProcessorEditor> eb (b.instance->createEditorIfNeeded());
        ASSERT_NE (ea, nullptr);
        ASSERT_NE (eb, nullptr);
        EXPECT_EQ (binariesNotUnderTest(), "");
        EXPECT_EQ (ea->getWidth(), 1168);
        EXPECT_EQ (ea->getHeight(), 720);
        ea->setTopLeftPosition (10, 10);
        eb->setTopLeftPosition (60, 60);
        for (auto* e : { ea.get(), eb.get() })
        {
            e->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            e->setVisible (true);
        }
        moveParameters (*a.instance);
        moveParameters (*b.instance);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        if (round % 5 == 0)
        {
            // The framework's embedding answers the window system's report of a resize with a call
            // it posts holding itself, which crashes the host if it runs after the window is gone:
            // resize every fifth round and give those reports ample time before the close.
            ea->setSize (1342, 828); // the host resizes along the editor's aspect ratio
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            EXPECT_NEAR ((double) ea->getWidth() / (double) ea->getHeight(), 1168.0 / 720.0, 0.01);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
        }
        // The framework's embedding reacts to the window system's reports on its window (mapping,
        // resizing) with a posted call that holds the embedding component: give those reports
        // ample time to arrive and their calls to run before the host windows go.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        settleWindowSystem();
        a.instance->editorBeingDeleted (ea.get());
        b.instance->editorBeingDeleted (eb.get());
        ea.reset();
        eb.reset();
        settleWindowSystem();
    }
    running = false;
    audio.join();
    for (auto* p : { a.instance.get(), b.instance.get() })
    {
        EXPECT_EQ (p->getActiveEditor(), nullptr);
        p->releaseResources();
    }
}

// What a strict validator does through the host: random values to every automatable parameter, save,
// random values again, then recipe controls moved just before the restore (their recipe work still
// queued), restore, let the audio and the message loop run, and compare: the plug-in saves exactly
// the state it was given.
TEST_P (HostTest, RestoredStateIsExactWhateverWasPending)
{
    auto loaded = GetParam().load();
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& p = *loaded.instance;
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    juce::Array<juce::AudioProcessorParameter*> automatable, recipeControls;
    for (auto* param : ownParameters (p, GetParam()))
    {
        if (! param->isAutomatable())
            continue;
        automatable.add (param);
        const auto name = param->getName (64);
        if (name.startsWith ("QUARN") || name == "Style Chip" || name == "Loudness" || name == "Medium")
            recipeControls.add (param);
    }
    ASSERT_GE (automatable.size(), 29);
    ASSERT_GE (recipeControls.size(), 4);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto runBlock = [&]
    {
        buffer.clear();
        p.processBlock (buffer, midi);   // hosts deliver parameter changes with the audio
    };
    auto stateOf = [&p]
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    };
    // The host and the plug-in's wrapper pass parameter changes back and forth on their own timers:
    // run blocks and the message loop until the state stops changing (bounded).
    auto settle = [&]
    {
        auto last = stateOf();
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        for (int stable = 0; stable < 3 && juce::Time::getMillisecondCounter() < end;)
        {
            runBlock();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
            auto now = stateOf();
            stable = now == last ? stable + 1 : 0;
            last = std::move (now);
        }
    };
    juce::Random rng (2024);
    // Half the values from another thread where the host hands such writes over with the next block
    // (LV2); JUCE's VST3 host queues them for a timer of its own, so there all come from this thread.
    auto randomise = [&]
    {
        std::vector<float> values;
        for (int i = 0; i < automatable.size(); ++i)
            values.push_back (rng.nextFloat());
        const int half = juce::String (GetParam().format) == "VST3" ? automatable.size() : automatable.size() / 2;
        for (int i = 0; i < half; ++i)
            automatable[i]->setValueNotifyingHost (values[(size_t) i]);
        std::thread other ([&]
        {
            for (int i = half; i < automatable.size(); ++i)
                automatable[i]->setValueNotifyingHost (values[(size_t) i]);
        });
        other.join();
        settle();
    };

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        randomise();
        const auto saved = stateOf();
        randomise();
        for (auto* control : recipeControls)
            control->setValueNotifyingHost (rng.nextFloat());
        if (juce::String (GetParam().format) == "LV2")
            runBlock();   // the LV2 host delivers the writes with a block
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        settle();
        EXPECT_TRUE (stateOf() == saved) << "the restored state was changed after the restore";
    }
    p.releaseResources();
}

// Audio with two distinct sections: a dark, quiet verse and a bright, loud chorus, each with a beat.
struct SectionSong
{
    juce::Random rng { 99 };
    float lp = 0.0f;
    std::int64_t sample = 0;

    void fill (juce::AudioBuffer<float>& b, double sr)
    {
        for (int i = 0; i < b.getNumSamples(); ++i, ++sample)
        {
            const double t = (double) sample / sr;
            const bool chorus = t >= 8.0;
            const float corner = chorus ? 7000.0f : 700.0f;
            const float c = 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * corner / (float) sr);
            lp += c * (2.0f * rng.nextFloat() - 1.0f - lp);
            const double beat = std::fmod (t * (chorus ? 6.0 : 2.0), 1.0);
            const float gain = std::pow (10.0f, (chorus ? -9.0f : -24.0f) / 20.0f) * 10.0f;
            const float x = gain * lp * 2.5f * (float) (0.35 + 0.65 * std::exp (-beat * 12.0));
            b.setSample (0, i, x);
            b.setSample (1, i, x);
        }
    }
};

struct RunningPlayHead : juce::AudioPlayHead
{
    std::int64_t position = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (position);
        info.setTimeInSeconds ((double) position / 48000.0);
        return info;
    }
};

// With LIVE armed by the host, the plug-in hears the sections of the incoming audio and applies
// their recipes on its own message thread; the host sees the recipe parameters move.
TEST_P (HostTest, ArmedLiveAnalysisChangesTheRecipeTheHostSees)
{
    auto loaded = GetParam().load();
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& p = *loaded.instance;
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    RunningPlayHead head;
    p.setPlayHead (&head);

    const auto own = ownParameters (p, GetParam());
    auto find = [&] (const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (auto* param : own)
            if (param->getName (64) == name)
                return param;
        return nullptr;
    };
    auto* liveMode = find ("LIVE");
    auto* lufs = find ("Target LUFS");
    ASSERT_TRUE (liveMode != nullptr && lufs != nullptr);

    liveMode->beginChangeGesture();
    liveMode->setValueNotifyingHost (1.0f);   // "Arm", the last choice
    liveMode->endChangeGesture();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    std::vector<float> before;
    for (auto* param : own)
        before.push_back (param->getValue());
    const float lufsBefore = lufs->getValue();

    // Up to 30 s of audio, a quarter second (one analysis hop) at a time, with the message loop
    // running in between so the plug-in's timer sees every hop. Only the plug-in writes parameters.
    SectionSong song;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int changed = 0;
    for (int hop = 0; hop < 120 && changed == 0; ++hop)
    {
        for (int block = 0; block < 24; ++block)
        {
            song.fill (buffer, 48000.0);
            p.processBlock (buffer, midi);
            head.position += 512;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (130);
        changed = 0;
        for (size_t i = 0; i < own.size(); ++i)
            if (own[(int) i] != liveMode && std::abs (own[(int) i]->getValue() - before[i]) > 1.0e-4f)
                ++changed;
    }
    EXPECT_GE (changed, 3) << "a recipe writes many parameters";
    // The quiet first section asks for a quieter loudness target than the default -14 LUFS.
    EXPECT_LT (lufs->getValue(), lufsBefore - 0.1f);
    p.releaseResources();
}

// The plug-in's own value of a parameter, from the state it saves (the host's copy of a value is
// computed from the same scale points under test, so it cannot tell a wrong list apart). The LV2
// host's state is a description holding the plug-in's own state as a base64 string.
float savedPlainValue (juce::AudioPluginInstance& p, const juce::String& id)
{
    juce::MemoryBlock hostState;
    p.getStateInformation (hostState);
    const auto text = hostState.toString();
    const auto from = text.indexOf ("StateString");
    if (from < 0)
        return -1.0f;
    const auto open = text.indexOfChar (from, '"');
    auto encoded = text.substring (open).trimCharactersAtStart ("\"");
    encoded = encoded.upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock blob;
    if (open < 0 || ! blob.fromBase64Encoding (encoded))
        return -1.0f;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return (float) param->getDoubleAttribute ("value");
    return -1.0f;
}

// An LV2 host offers a choice's list from its scale points and sends the chosen point's value: every
// choice list the host reads holds its entries at 0..N-1, and each entry picked from the list is
// the entry the plug-in gets.
TEST (Lv2Host, ChoiceSetThroughItsScalePointIsTheChoiceThePluginGets)
{
    auto loaded = loadLv2();
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& p = *loaded.instance;
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    int lists = 0;
    for (auto* param : p.getParameters())
    {
        const auto labels = param->getAllValueStrings();
        if (labels.size() < 3)
            continue;
        ++lists;
        for (int i = 0; i < labels.size(); ++i)
            ASSERT_NEAR (param->getValueForText (labels[i]) * (float) (labels.size() - 1), (float) i, 1.0e-3f)
                << param->getName (64) << ": " << labels[i];
    }
    EXPECT_GE (lists, 40);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (auto [id, name] : { std::pair { "meteringMode", "Meter Scale" }, std::pair { "theme", "Theme" } })
    {
        auto* param = findParameter (p, id, name);
        ASSERT_NE (param, nullptr) << id;
        const auto labels = param->getAllValueStrings();
        ASSERT_GE (labels.size(), 4) << id;
        // Backwards, so every pick differs from the value before it.
        for (int i = labels.size() - 1; i >= 0; --i)
        {
            SCOPED_TRACE (labels[i]);
            param->beginChangeGesture();
            param->setValueNotifyingHost (param->getValueForText (labels[i]));
            param->endChangeGesture();
            buffer.clear();
            p.processBlock (buffer, midi); // the host hands the value over with a block
            EXPECT_EQ (savedPlainValue (p, id), (float) i);
            EXPECT_EQ (param->getText (param->getValue(), 64), labels[i]);
        }
    }
    p.releaseResources();
}

// What the process writes to its error stream while `fn` runs.
std::string errorOutputOf (const std::function<void()>& fn)
{
    char name[] = "/tmp/vyr-stderr-XXXXXX";
    const int file = mkstemp (name);
    if (file < 0)
    {
        fn();
        return {};
    }
    std::fflush (stderr);
    const int saved = dup (2);
    dup2 (file, 2);
    fn();
    std::fflush (stderr);
    dup2 (saved, 2);
    close (saved);
    close (file);
    const auto text = juce::File (name).loadFileAsString().toStdString();
    unlink (name);
    return text;
}

// The process's map names files by their real paths, links resolved.
bool isMapped (const juce::File& binary)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (binary.getFullPathName().toStdString(), error);
    return ! error && juce::File ("/proc/self/maps").loadFileAsString().contains (juce::String (real.string()));
}

// Two installed copies of the bundle with one URI (here one below the user's home, which LV2 hosts
// search first, and the build's): the LV2 library hosts share takes the instance's binary from one
// copy and the editor's from the other. The editor refuses the instance another copy made and
// says why, and the host and its instance live on. Runs in a child process, since a copy of the
// plug-in, once loaded, stays in the process and would stand in for later tests.
TEST (Lv2Host, EditorRefusesAnInstanceMadeByAnotherCopy)
{
    constexpr const char* childMark = "VYR_TWO_COPIES_CHILD";
    if (std::getenv (childMark) == nullptr)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto filter = std::string ("--gtest_filter=") + info->test_suite_name() + "." + info->name();
        setenv (childMark, "1", 1);
        juce::ChildProcess child;
        const bool started = child.start (juce::StringArray {
            juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), filter.c_str() });
        unsetenv (childMark);
        ASSERT_TRUE (started);
        const auto output = child.readAllProcessOutput();
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
        return;
    }

    // Both copies are planted below the test's own home. The library merges the two bundles'
    // descriptions, and which copy's binary it names for the instance and which for the editor
    // otherwise follows its internal order, which differs from machine to machine. So each copy's
    // manifest keeps only one of the two binaries: the instance's binary can come only from the copy
    // in the home, the editor's only from the searched one, wherever the test runs.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto searched = home.getChildFile ("search");
    const auto built = searched.getChildFile ("VYR Quarn.lv2");
    const auto installed = home.getChildFile (".lv2/VYR Quarn.lv2");
    const auto produced = juce::File (VYR_LV2_DIR).getChildFile ("VYR Quarn.lv2");
    ASSERT_TRUE (produced.copyDirectoryTo (installed));
    ASSERT_TRUE (produced.copyDirectoryTo (built));
    const auto dropBinaryOf = [] (const juce::File& bundle, const juce::String& kind)
    {
        const auto manifest = bundle.getChildFile ("manifest.ttl");
        const auto text = manifest.loadFileAsString();
        const auto dropped = text.replace ("a " + kind + " ;\n\tlv2:binary <libVYR%20Quarn.so> ;", "a " + kind + " ;");
        return dropped != text && manifest.replaceWithText (dropped);
    };
    ASSERT_TRUE (dropBinaryOf (installed, "ui:X11UI"));
    ASSERT_TRUE (dropBinaryOf (built, "lv2:Plugin"));

    juce::LV2PluginFormat format;
    juce::FileSearchPath path (searched.getFullPathName());
    format.searchPathsForPlugins (path, true, false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, VYR_LV2_URI);
    ASSERT_FALSE (types.isEmpty());
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->setPlayConfigDetails (2, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const auto said = errorOutputOf ([&] { editor.reset (instance->createEditorIfNeeded()); });
    ASSERT_TRUE (isMapped (built.getChildFile ("libVYR Quarn.so")) && isMapped (installed.getChildFile ("libVYR Quarn.so")))
        << "the host took the instance and the editor from one copy (mapped: "
        << (isMapped (built.getChildFile ("libVYR Quarn.so")) ? "the searched copy" : "")
        << (isMapped (installed.getChildFile ("libVYR Quarn.so")) ? " the home copy" : "") << ")";
    EXPECT_NE (said.find ("was given an instance made by another copy of the plug-in"), std::string::npos) << said;
    if (editor != nullptr)
    {
        EXPECT_LT (editor->getWidth(), 100) << "the host shows no view of the plug-in's";
        editor->addToDesktop (0);
        editor->setVisible (true);
        settleWindowSystem();
        instance->editorBeingDeleted (editor.get());
        editor.reset();
        settleWindowSystem();
    }

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 512; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.25f * std::sin (0.06f * (float) i));
    instance->processBlock (buffer, midi);
    EXPECT_GT (buffer.getRMSLevel (0, 0, 512), 0.05f) << "the instance processes on";
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostTest,
                          ::testing::Values (vst3Case, lv2Case),
                          [] (const auto& info) { return std::string (info.param.format); });
}

int main (int argc, char** argv)
{
    vyrTest::OwnConfigFolder configFolder ("vyr-host-tests");
    vyrTest::OwnHomeFolder home;

    ::testing::InitGoogleTest (&argc, argv);
    vyrTest::BareXServerAtoms atoms; // editors go on screen without a window manager
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }
    return result;
}

