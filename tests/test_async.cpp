// The parameter listener and the asynchronous update that consumes its requests.
#include <gtest/gtest.h>
#include "ProcessorFixture.h"
#include "AllocationGuard.h"
#include <thread>

using vyrTest::makeProcessor;
using vyrTest::param;
using vyrTest::setParam;

namespace
{
void pumpMessages (VyrAudioProcessor& p) { vyrTest::serveRequests (p); }
}

TEST (AsyncUpdate, StyleAutomationPostsAStyleRequest)
{
    VyrAudioProcessor p;
    p.currentMood = 7;
    setParam (p, "masterStyle", 0.0f);
    EXPECT_EQ (p.pendingBits.load(), 2);
    pumpMessages (p);
    EXPECT_EQ (p.pendingBits.load(), 0);
    EXPECT_EQ (p.styleIndex.load(), 0);
    EXPECT_EQ (p.currentMood.load(), -1);
    EXPECT_FALSE (p.applyingRecipe.load());
}

TEST (AsyncUpdate, MediumAutomationAloneChangesNothingElse)
{
    VyrAudioProcessor p;
    setParam (p, "masterMedium", 5.0f);
    EXPECT_EQ (p.pendingBits.load(), 0);
    pumpMessages (p);
    EXPECT_FLOAT_EQ (param (p, "masterLufs"), 2.0f);
}

TEST (AsyncUpdate, MediumRequestPicksTheNearestLoudnessTarget)
{
    const int expected[8] = { 0, 1, 4, 2, 3, 1, 2, 4 };   // Cinematic .. Club
    for (int medium = 0; medium < 8; ++medium)
    {
        VyrAudioProcessor p;
        p.applyingRecipe = true;   // set the medium without posting anything itself
        setParam (p, "masterMedium", (float) medium);
        p.applyingRecipe = false;
        p.pendingBits = 4;
        p.requestAsyncUpdate();
        pumpMessages (p);
        EXPECT_EQ (p.mediumIndex.load(), medium);
        EXPECT_FLOAT_EQ (param (p, "masterLufs"), (float) expected[medium]) << medium;
        EXPECT_EQ (p.lufsIndex.load(), expected[medium]);
    }
}

TEST (AsyncUpdate, StyleAndMoodTogetherApplyTheMoodOnly)
{
    VyrAudioProcessor p;
    p.applyingRecipe = true;
    setParam (p, "masterMood", 5.0f);
    setParam (p, "masterStyle", 1.0f);
    p.applyingRecipe = false;
    p.pendingBits = 2 | 8;
    p.quarnDirty = true;
    p.requestAsyncUpdate();
    pumpMessages (p);
    EXPECT_EQ (p.currentMood.load(), 4);
    // The mood preset's own style sounds, not the Jazz chip that was posted with it.
    EXPECT_EQ (p.styleIndex.load(), p.live.moodPresets[4].style);
    EXPECT_NE (p.styleIndex.load(), 1) << "the style recipe was not applied";
    EXPECT_FALSE (p.quarnDirty.load());
}

TEST (AsyncUpdate, MoodChoicesPostThroughThePendingMood)
{
    VyrAudioProcessor p;
    setParam (p, "masterMood", 3.0f);
    EXPECT_EQ (p.pendingMood.load(), 2);
    pumpMessages (p);
    EXPECT_EQ (p.currentMood.load(), 2);

    const int generation = p.recipeGeneration.load();
    setParam (p, "masterMood", 0.0f);   // "Preset": no mood
    EXPECT_EQ (p.pendingMood.load(), -1);
    pumpMessages (p);
    EXPECT_EQ (p.currentMood.load(), -1);
    EXPECT_EQ (p.recipeGeneration.load(), generation + 1);

    p.currentMood = 6;
    p.moodNotifyGuard = false;
    setParam (p, "masterMood", 7.0f);   // the mood it already plays
    EXPECT_EQ (p.pendingMood.load(), -2);
}

TEST (AsyncUpdate, PolarControlsMarkTheMappingDirtyExceptTheLaneEq)
{
    VyrAudioProcessor p;
    setParam (p, "quarn_eqAng", 0.5f);
    EXPECT_FALSE (p.quarnDirty.load());
    setParam (p, "quarn_toneAng", 0.5f);
    EXPECT_TRUE (p.quarnDirty.load());
    pumpMessages (p);
    EXPECT_FALSE (p.quarnDirty.load());

    p.applyingRecipe = true;
    setParam (p, "quarn_energy", 0.9f);
    setParam (p, "masterStyle", 2.0f);
    EXPECT_FALSE (p.quarnDirty.load());
    EXPECT_EQ (p.pendingBits.load(), 0) << "writes made while a recipe is applied post nothing";
    p.applyingRecipe = false;
}

TEST (AsyncUpdate, OtherProductsIgnoreRecipeTriggers)
{
    VyrAudioProcessor p (0);
    setParam (p, "masterStyle", 0.0f);
    setParam (p, "quarn_toneAng", 0.7f);
    EXPECT_EQ (p.pendingBits.load(), 0);
    EXPECT_FALSE (p.quarnDirty.load());
}

TEST (AsyncUpdate, ArmedEditsMarkTheCurrentLetterAndHoldTheUserRecipe)
{
    VyrAudioProcessor p;
    setParam (p, "liveAnalysis", 2.0f);
    p.live.setMode (2);
    p.live.sectionKnown = true;
    p.live.letter = 'C';
    setParam (p, "masterTrim", 25.0f);
    EXPECT_TRUE (p.live.letterChips[2].userEdited.load());
    EXPECT_TRUE (p.live.userHold.load());
    const auto held = p.live.held.load();
    EXPECT_EQ (held.letter, 'C');
    EXPECT_NEAR (held.trim, 0.75f, 1.0e-4f);
}

TEST (AsyncUpdate, SectionPostAppliesTheLettersFactoryPreset)
{
    VyrAudioProcessor p (0);
    setParam (p, "compressor_ratio", 10.0f);
    p.section.assign[2] = 4;
    p.section.letters[4] = 0;   // the neutral preset puts every parameter on its default
    p.pendingSection = 2;
    p.requestAsyncUpdate();
    pumpMessages (p);
    EXPECT_EQ (p.pendingSection.load(), -1);
    EXPECT_FLOAT_EQ (param (p, "compressor_ratio"), 4.0f);
}

TEST (RequestPoll, ServesRequestsFromAnyThreadAndRunsOnlyWhileNeeded)
{
    VyrAudioProcessor p (0);
    EXPECT_FALSE (p.requestPollRunning()) << "an idle instance runs no timer";
    EXPECT_FALSE (p.fileThread.isThreadRunning()) << "a plug-in instance starts no file thread";

    auto idleStops = [&p]
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (p.requestPollRunning() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (VyrAudioProcessor::requestPollMs);
        return ! p.requestPollRunning();
    };

    // Prepared: the audio thread's request neither waits nor posts, and the poll serves it.
    vyrTest::prepare (p, 48000.0, 256);
    EXPECT_TRUE (p.requestPollRunning());
    setParam (p, "compressor_ratio", 10.0f);
    p.section.letters[0] = 0;
    {
        vyrTest::AllocationGuard guard;
        p.pendingSection = 0;
        p.requestAsyncUpdate();
        EXPECT_TRUE (guard.realtimeSafe());
    }
    vyrTest::serveRequests (p);
    EXPECT_FALSE (p.requestsPending());
    EXPECT_FLOAT_EQ (param (p, "compressor_ratio"), 4.0f);

    // Released: the poll stops; a request from another thread starts it again and is served.
    p.releaseResources();
    EXPECT_TRUE (idleStops());
    setParam (p, "compressor_ratio", 10.0f);
    std::thread other ([&p]
    {
        p.pendingSection = 0;
        p.requestAsyncUpdate();
    });
    other.join();
    vyrTest::serveRequests (p);
    EXPECT_FALSE (p.requestsPending());
    EXPECT_FLOAT_EQ (param (p, "compressor_ratio"), 4.0f);
    EXPECT_TRUE (idleStops());
}

TEST (HostPowerSync, HostedModuleAndBypassFollowEachOtherInAPluginHost)
{
    auto p = makeProcessor (3, juce::AudioProcessor::wrapperType_VST3);
    setParam (*p, "saturation_enabled", 1.0f);
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 0.0f);
    setParam (*p, "saturation_enabled", 0.0f);
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 1.0f);
    setParam (*p, "bypass", 0.0f);
    EXPECT_FLOAT_EQ (param (*p, "saturation_enabled"), 1.0f);

    auto standalone = makeProcessor (3, juce::AudioProcessor::wrapperType_Standalone);
    setParam (*standalone, "saturation_enabled", 1.0f);
    EXPECT_FLOAT_EQ (param (*standalone, "bypass"), 0.0f);
    setParam (*standalone, "saturation_enabled", 0.0f);
    EXPECT_FLOAT_EQ (param (*standalone, "bypass"), 0.0f);
}

TEST (HostPowerSync, GeneratorProductAlignsBypassAfterRestore)
{
    auto p = makeProcessor (14, juce::AudioProcessor::wrapperType_VST3);
    setParam (*p, "bypass", 1.0f);
    EXPECT_FALSE (p->utilEnabled.load());
    juce::MemoryBlock blob;
    p->getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    xml->setAttribute ("utilEnabled", 1);
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    p->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_TRUE (p->utilEnabled.load());
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 0.0f);
}

namespace
{
// A state of the processor with the hosted module's power (or the generator switch) as asked and the
// bypass left where it stands, as a preset file or an older session may hand it over.
juce::MemoryBlock powerState (VyrAudioProcessor& p, bool on)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    xml->setAttribute ("utilEnabled", on ? 1 : 0);
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id").endsWith ("_enabled") && child->getStringAttribute ("id") != "limiter_enabled")
            child->setAttribute ("value", on ? 1.0 : 0.0);
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}
}

TEST (HostPowerSync, HostSeesTheBypassInStepFromConstruction)
{
    for (auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        EXPECT_FLOAT_EQ (param (*makeProcessor (1, wrapper), "bypass"), 1.0f);   // module off by default
        EXPECT_FLOAT_EQ (param (*makeProcessor (9, wrapper), "bypass"), 0.0f);   // the EQ starts on
        EXPECT_FLOAT_EQ (param (*makeProcessor (14, wrapper), "bypass"), 0.0f);  // the generator starts on
        EXPECT_FLOAT_EQ (param (*makeProcessor (15, wrapper), "bypass"), 0.0f);
    }
    EXPECT_FLOAT_EQ (param (*makeProcessor (1, juce::AudioProcessor::wrapperType_Standalone), "bypass"), 0.0f);
}

namespace
{
// A state of `p` whose module power (the generator switch for the signal utility) is `on` and whose
// "bypass" is `bypassed`, with "bypass" first or last among the parameter values.
juce::MemoryBlock powerPairState (VyrAudioProcessor& p, bool on, bool bypassed, bool bypassFirst)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    xml->setAttribute ("utilEnabled", on ? 1 : 0);
    juce::XmlElement* bypass = nullptr;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        if (id == p.hostedModuleId)
            child->setAttribute ("value", on ? 1.0 : 0.0);
        if (id == "bypass")
            bypass = child;
    }
    bypass->setAttribute ("value", bypassed ? 1.0 : 0.0);
    xml->removeChildElement (bypass, false);
    if (bypassFirst)
        xml->insertChildElement (bypass, 0);
    else
        xml->addChildElement (bypass);
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}
}

// A state whose module power and "bypass" disagree (edited by hand, or saved while the two were out
// of step) restores with the module's power, and "bypass" follows it: in every single-effect product
// and the signal utility, in both plug-in formats, whatever the order of the two values in the state.
TEST (HostPowerSync, RestoredPowerDecidesOverADisagreeingBypassInAnyOrder)
{
    // Under the sanitizers (about fifteen times slower) the module sorting before "bypass", one after
    // it, one starting on and the generator; the same paths run.
   #if VYR_SANITIZED
    for (int product : { 1, 4, 9, 14 })
   #else
    for (int product = 1; product <= 14; ++product)
   #endif
        for (auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
            for (bool on : { true, false })
                for (bool bypassFirst : { true, false })
                {
                    SCOPED_TRACE (juce::String ("product ") + juce::String (product) + (wrapper == juce::AudioProcessor::wrapperType_LV2 ? " LV2" : " VST3")
                                  + (on ? ", on" : ", off") + (bypassFirst ? ", bypass first" : ", bypass last"));
                    auto p = makeProcessor (product, wrapper);
                    // From the other power, so the restore has to move both halves of the pair.
                    const auto other = powerPairState (*p, ! on, on, bypassFirst);
                    p->setStateInformation (other.getData(), (int) other.getSize());
                    const auto state = powerPairState (*p, on, on, bypassFirst);
                    p->setStateInformation (state.getData(), (int) state.getSize());
                    const bool powered = product == vyrProducts::signalUtility ? p->utilEnabled.load()
                                                                              : p->apvts.getRawParameterValue (p->hostedModuleId)->load() >= 0.5f;
                    EXPECT_EQ (powered, on);
                    EXPECT_FLOAT_EQ (param (*p, "bypass"), on ? 0.0f : 1.0f);
                }
}

// What a host reads as the default of "bypass" (and, in LV2, of its enabled port) is the state the
// product opens in: on for a single effect whose module starts off. The standalone app, where
// "bypass" does not stand for the module's power, opens with it off.
TEST (HostPowerSync, BypassDefaultIsTheStateEachProductOpensIn)
{
    for (int product = 0; product <= 15; ++product)
        for (auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2,
                              juce::AudioProcessor::wrapperType_Standalone })
        {
            SCOPED_TRACE (juce::String ("product ") + juce::String (product) + " " + juce::AudioProcessor::getWrapperTypeDescription (wrapper));
            auto p = makeProcessor (product, wrapper);
            auto* bypass = p->apvts.getParameter ("bypass");
            EXPECT_EQ (bypass->getDefaultValue(), bypass->getValue());
            EXPECT_EQ (p->getBypassParameter()->getDefaultValue(), bypass->getDefaultValue());
            const bool moduleStartsOff = product >= 1 && product <= 13 && ! vyrModuleStartsOn (VyrAudioProcessor::productModuleId (product));
            EXPECT_EQ (bypass->getDefaultValue(), moduleStartsOff && wrapper != juce::AudioProcessor::wrapperType_Standalone ? 1.0f : 0.0f);

            // "Init" puts every parameter on its default and the pair in step.
            setParam (*p, "bypass", 1.0f - bypass->getDefaultValue());
            p->recallInitState();
            EXPECT_EQ (bypass->getValue(), bypass->getDefaultValue());
        }
    EXPECT_EQ (makeProcessor (4, juce::AudioProcessor::wrapperType_VST3)->apvts.getParameter ("bypass")->getDefaultValue(), 1.0f);
    EXPECT_EQ (makeProcessor (9, juce::AudioProcessor::wrapperType_VST3)->apvts.getParameter ("bypass")->getDefaultValue(), 0.0f);
}

// The framework's LV2 wrapper writes the host's enabled port into the bypass before every block:
// only a change of the port is the host's bypass switched.
TEST (HostPowerSync, Lv2EnabledPortActsOnlyWhenTheHostChangesIt)
{
    auto p = makeProcessor (1, juce::AudioProcessor::wrapperType_LV2);
    vyrTest::prepare (*p, 48000.0, 64);
    auto* port = p->getBypassParameter();
    ASSERT_NE (port, nullptr);
    ASSERT_NE (port, p->apvts.getParameter ("bypass"));
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    auto run = [&] (float portBypass)
    {
        port->setValueNotifyingHost (portBypass);
        block.clear();
        p->processBlock (block, midi);
    };

    run (0.0f);   // the host holds the port enabled: the instance keeps its initial state
    EXPECT_FLOAT_EQ (param (*p, "compressor_enabled"), 0.0f);
    setParam (*p, "compressor_enabled", 1.0f);
    run (0.0f);
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 0.0f);
    setParam (*p, "compressor_enabled", 0.0f);   // the power button, then the next blocks
    run (0.0f);
    run (0.0f);
    EXPECT_FLOAT_EQ (param (*p, "compressor_enabled"), 0.0f);
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 1.0f);

    run (1.0f);   // the host's bypass: already off
    EXPECT_FLOAT_EQ (param (*p, "compressor_enabled"), 0.0f);
    run (0.0f);   // and back: the effect comes on
    EXPECT_FLOAT_EQ (param (*p, "compressor_enabled"), 1.0f);
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 0.0f);

    // A restore that also moves the port (a saved session) keeps what it restored.
    const auto off = powerState (*p, false);
    p->setStateInformation (off.getData(), (int) off.getSize());
    run (1.0f);
    EXPECT_FLOAT_EQ (param (*p, "compressor_enabled"), 0.0f);
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 1.0f);
    for (int i = 0; i < 200; ++i)   // a quarter of a second on: what the host held is delivered
        run (1.0f);
    run (0.0f);
    EXPECT_FLOAT_EQ (param (*p, "compressor_enabled"), 1.0f);

    // The generator of the signal utility the same way.
    auto u = makeProcessor (14, juce::AudioProcessor::wrapperType_LV2);
    u->getBypassParameter()->setValueNotifyingHost (0.0f);
    u->setUtilityEnabled (false);
    u->getBypassParameter()->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (u->utilEnabled.load());
    EXPECT_FLOAT_EQ (param (*u, "bypass"), 1.0f);
}

// A power value the processor reported before a restore and the host hands back with the blocks
// after it is answered with the restored one; a quarter of a second on, the same value is someone's
// change again.
TEST (HostPowerSync, RestoredPowerIsFinalAgainstOldReportsOnly)
{
    auto p = makeProcessor (1, juce::AudioProcessor::wrapperType_VST3);
    vyrTest::prepare (*p, 48000.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    setParam (*p, "compressor_enabled", 1.0f);   // reported: "bypass" 0
    ASSERT_FLOAT_EQ (param (*p, "bypass"), 0.0f);

    const auto off = powerState (*p, false);
    p->setStateInformation (off.getData(), (int) off.getSize());
    ASSERT_FLOAT_EQ (param (*p, "bypass"), 1.0f);
    auto runBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            block.clear();
            p->processBlock (block, midi);
        }
    };
    runBlocks (3);
    setParam (*p, "bypass", 0.0f);   // the host's stale copy, delivered a few blocks later
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 1.0f);
    EXPECT_FLOAT_EQ (param (*p, "compressor_enabled"), 0.0f);

    runBlocks (200);   // a quarter of a second on
    setParam (*p, "bypass", 0.0f);   // the host's bypass pressed
    EXPECT_FLOAT_EQ (param (*p, "compressor_enabled"), 1.0f);
    setParam (*p, "compressor_enabled", 0.0f);   // and the power button
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 1.0f);
    pumpMessages (*p);
}

TEST (HostPowerSync, AlignAfterPrepareMatchesTheHostedModule)
{
    auto p = makeProcessor (9, juce::AudioProcessor::wrapperType_VST3);   // "eq_enabled" defaults on
    vyrTest::prepare (*p, 44100.0, 256);
    EXPECT_FLOAT_EQ (param (*p, "bypass"), 0.0f);
    auto c = makeProcessor (1, juce::AudioProcessor::wrapperType_VST3);   // "compressor_enabled" defaults off
    vyrTest::prepare (*c, 44100.0, 256);
    EXPECT_FLOAT_EQ (param (*c, "bypass"), 1.0f);
}
