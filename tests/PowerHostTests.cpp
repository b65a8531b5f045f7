// The on/off state of the single-effect products and the signal utility, through the built VST3 and
// LV2 the way hosts drive them: whichever way the effect is switched (a restored state, the host's
// parameter, the host's bypass) and whatever the host's order of preparing and restoring, the state
// the plug-in saves and the audio agree: the effect is heard when on, and the input passes untouched
// when off.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
using namespace vyrTest;

struct PowerCase
{
    int product;
    bool lv2;
};

// Test names show the product and the format, not the case's bytes.
void PrintTo (const PowerCase& c, std::ostream* os) { *os << "product " << c.product << (c.lv2 ? " LV2" : " VST3"); }

enum class Way { state, hostParameter, hostBypass };
enum class Order { prepareThenRestore, restoreThenPrepare, restoreTwice };

const char* nameOf (Way w) { return w == Way::state ? "state" : w == Way::hostParameter ? "host parameter" : "host bypass"; }
const char* nameOf (Order o) { return o == Order::prepareThenRestore ? "prepare, restore" : o == Order::restoreThenPrepare ? "restore, prepare" : "prepare, restore twice"; }

void prepare (juce::AudioPluginInstance& p)
{
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
}

// The host's own bypass: the plug-in's bypass parameter in VST3, the enabled port in LV2.
juce::AudioProcessorParameter* hostBypass (juce::AudioPluginInstance& p)
{
    return p.getBypassParameter();
}

// The plug-in's parameter that switches the effect as a host lists it: the module's power, or for
// the signal utility (which has none) the plug-in's own "Bypass" (in LV2 beside the enabled port).
juce::AudioProcessorParameter* hostPowerParameter (juce::AudioPluginInstance& p, int product)
{
    const juce::String name = product == 14 ? "Bypass" : powerParameterName (product);
    for (auto* param : p.getParameters())
        if (param != p.getBypassParameter() && param->getName (64) == name)
            return param;
    return product == 14 ? p.getBypassParameter() : nullptr;
}

// The value that switches the effect on (`on`) or off through a parameter of a way.
float valueFor (Way way, int product, bool on)
{
    const bool inverted = way == Way::hostBypass || product == 14;
    return on != inverted ? 1.0f : 0.0f;
}

// A state of `p` with the effect switched as asked (the plug-in's own state, edited as a user of an
// older session or a preset file might hand it over: only the module's power moved, or with
// `bypass` 0 or 1 the saved bypass too).
juce::MemoryBlock stateWith (juce::AudioPluginInstance& p, int product, bool on, int bypass = -1)
{
    juce::MemoryBlock host;
    p.getStateInformation (host);
    auto xml = pluginState (p);
    if (xml == nullptr)
        return host;
    if (product == 14)
        xml->setAttribute ("utilEnabled", on ? 1 : 0);
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (param->getStringAttribute ("id") == powerParameterId (product))
            param->setAttribute ("value", on ? 1.0 : 0.0);
        if (param->getStringAttribute ("id") == "bypass" && bypass >= 0)
            param->setAttribute ("value", (double) bypass);
    }
    // Back into the host's wrapping: a second instance restores it exactly as a saved one.
    juce::MemoryBlock own;
    juce::AudioProcessor::copyXmlToBinary (*xml, own);
    auto text = host.toString();
    if (auto head = juce::AudioProcessor::getXmlFromBinary (host.getData(), (int) host.getSize()))
    {
        if (auto* component = head->getChildByName ("IComponent"))
        {
            component->deleteAllTextElements();
            component->addTextElement (own.toBase64Encoding());
        }
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*head, out);
        return out;
    }
    const int key = text.indexOf (":StateString");
    int start = text.indexOfChar (key, '"');
    while (text[start] == '"')
        ++start;
    const int end = text.indexOfChar (start, '"');
    text = text.substring (0, start) + own.toBase64Encoding() + text.substring (end);
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Switches the effect of a prepared instance the way asked; a state is restored.
void switchBy (Way way, juce::AudioPluginInstance& p, int product, bool on)
{
    if (way == Way::state)
    {
        const auto state = stateWith (p, product, on);
        p.setStateInformation (state.getData(), (int) state.getSize());
        return;
    }
    auto* param = way == Way::hostBypass ? hostBypass (p) : hostPowerParameter (p, product);
    ASSERT_NE (param, nullptr) << nameOf (way);
    const float value = valueFor (way, product, on);
    if (way == Way::hostBypass && std::abs (param->getValue() - value) < 0.5f)
    {
        // An LV2 host's switch can stand apart from the effect (the plug-in cannot move the host's
        // port): a user presses it twice.
        param->setValueNotifyingHost (1.0f - value);
        settledPower (p, product);
    }
    param->setValueNotifyingHost (value);
}

// The level of difference from the input above which an effect is heard: the analogue density's
// default setting is a gentle one (a fifth of the signal through the valves).
double audibleDb (int product)
{
    return product == 4 ? -60.0 : -30.0;
}

// What an instance saved and what it plays agree with `on`.
void expectPower (juce::AudioPluginInstance& p, int product, bool on, const juce::String& context)
{
    SCOPED_TRACE (context.toStdString());
    const auto saved = settledPower (p, product);
    ASSERT_TRUE (saved.found);
    EXPECT_EQ (saved.on, on) << "the saved module power";
    EXPECT_EQ (saved.bypass, ! on) << "the saved host bypass";
    const auto heard = listen (p);
    if (on)
        EXPECT_GT (heard.differenceDb, audibleDb (product)) << "the effect is not heard";
    else
        EXPECT_LT (heard.differenceDb, -150.0) << "the input does not pass untouched";
}

class PowerHost : public ::testing::TestWithParam<PowerCase>
{
protected:
    void SetUp() override
    {
        product = builtProduct (GetParam().product);
        if (product == nullptr)
            GTEST_SKIP() << "this build made no product " << GetParam().product
                         << " (configure with -DVYR_EXTRA_PRODUCTS=\"1;4;7;14\")";
    }

    Loaded load() const { return loadProduct (*product, GetParam().lv2); }
    const BuiltProduct* product = nullptr;
};

// A new instance shows the same initial state in both formats: the module's own default, with the
// host bypass in step from the first moment a host looks.
TEST_P (PowerHost, NewInstanceStartsInStepInEveryFormat)
{
    auto a = load();
    ASSERT_NE (a.instance, nullptr) << a.error;
    const int number = GetParam().product;
    const bool defaultOn = number == 14;   // the generator starts on; the effects start off
    const auto fresh = savedPower (*a.instance, number);
    ASSERT_TRUE (fresh.found);
    EXPECT_EQ (fresh.on, defaultOn);
    EXPECT_EQ (fresh.bypass, ! defaultOn) << "before the host prepared it";
    prepare (*a.instance);
    expectPower (*a.instance, number, defaultOn, "prepared");
}

// What the host reads as the default of the plug-in's "Bypass" (in VST3 the host's bypass itself) is
// the state a new instance opens in, so a host's reset to defaults leaves the effect as it opened.
// (LV2's enabled port keeps the framework's declared default, enabled: the instance takes the port's
// first value as where the host holds it, not as a switch.)
TEST_P (PowerHost, HostReadsTheBypassDefaultAsTheInstanceOpens)
{
    auto a = load();
    ASSERT_NE (a.instance, nullptr) << a.error;
    const int number = GetParam().product;
    const auto fresh = savedPower (*a.instance, number);
    ASSERT_TRUE (fresh.found);
    const float opened = fresh.bypass ? 1.0f : 0.0f;
    auto* bypass = hostBypass (*a.instance);
    ASSERT_NE (bypass, nullptr);
    int found = 0;
    for (auto* param : a.instance->getParameters())
        if (param->getName (64) == "Bypass" && (param != bypass || ! GetParam().lv2))
        {
            EXPECT_EQ (param->getDefaultValue(), opened);
            ++found;
        }
    EXPECT_EQ (found, 1);
}

// A state whose module power and bypass disagree (edited by hand, or saved while the two were out
// of step) plays as its module's power says, whichever of the two the state holds first, and saves
// the bypass in step with it.
TEST_P (PowerHost, RestoredModulePowerDecidesOverADisagreeingBypass)
{
    const int number = GetParam().product;
    for (bool on : { true, false })
    {
        auto a = load();
        ASSERT_NE (a.instance, nullptr) << a.error;
        prepare (*a.instance);
        // Both halves say the opposite of each other: "bypass" says off when the module is on.
        const auto state = stateWith (*a.instance, number, on, on ? 1 : 0);

        auto b = load();
        ASSERT_NE (b.instance, nullptr) << b.error;
        prepare (*b.instance);
        b.instance->setStateInformation (state.getData(), (int) state.getSize());
        expectPower (*b.instance, number, on, on ? "module on, bypass on" : "module off, bypass off");
    }
}

// Switched on and off by each way, the instance saves what plays; that state, restored into a new
// instance in each of the hosts' orders, plays the same.
TEST_P (PowerHost, EveryWayAndEveryHostOrderKeepsTheStateAndTheSoundTogether)
{
    const int number = GetParam().product;
    for (auto way : { Way::state, Way::hostParameter, Way::hostBypass })
        for (bool on : { true, false })
        {
            const auto context = juce::String (nameOf (way)) + (on ? ", on" : ", off");
            auto a = load();
            ASSERT_NE (a.instance, nullptr) << a.error;
            auto& source = *a.instance;
            prepare (source);
            // Off is reached from on, so each way switches both ways.
            switchBy (way, source, number, ! on);
            settledPower (source, number);
            switchBy (way, source, number, on);
            expectPower (source, number, on, context);
            juce::MemoryBlock saved, opposite;
            source.getStateInformation (saved);
            switchBy (way, source, number, ! on);
            settledPower (source, number);
            source.getStateInformation (opposite);

            for (auto order : { Order::prepareThenRestore, Order::restoreThenPrepare, Order::restoreTwice })
            {
                auto b = load();
                ASSERT_NE (b.instance, nullptr) << b.error;
                auto& copy = *b.instance;
                if (order != Order::restoreThenPrepare)
                    prepare (copy);
                if (order == Order::restoreTwice)
                {
                    copy.setStateInformation (opposite.getData(), (int) opposite.getSize());
                    settledPower (copy, number);
                }
                copy.setStateInformation (saved.getData(), (int) saved.getSize());
                if (order == Order::restoreThenPrepare)
                    prepare (copy);
                expectPower (copy, number, on, context + ", " + nameOf (order));
            }
        }
}

// The round trip of a session: insert, switch on with the host's bypass, save; a new instance,
// prepared and then restored, plays the same audio.
TEST_P (PowerHost, SavedSessionReopensSwitchedOnAndSoundsTheSame)
{
    const int number = GetParam().product;
    auto a = load();
    ASSERT_NE (a.instance, nullptr) << a.error;
    prepare (*a.instance);
    switchBy (Way::hostBypass, *a.instance, number, true);
    ASSERT_TRUE (settledPower (*a.instance, number).on);
    juce::MemoryBlock session;
    a.instance->getStateInformation (session);
    const auto first = listen (*a.instance);

    auto b = load();
    ASSERT_NE (b.instance, nullptr) << b.error;
    prepare (*b.instance);
    b.instance->setStateInformation (session.getData(), (int) session.getSize());
    const auto reopened = settledPower (*b.instance, number);
    EXPECT_TRUE (reopened.on);
    EXPECT_FALSE (reopened.bypass);
    const auto again = listen (*b.instance);
    EXPECT_GT (first.differenceDb, audibleDb (number));
    // Compared once the module's own fade-in after the switch has ended in the first instance.
    const auto half = [] (const std::vector<float>& v) { return std::vector<float> (v.begin() + (long) v.size() / 2, v.end()); };
    EXPECT_LT (differenceDb (half (first.out), half (again.out)), -100.0) << "the reopened session sounds different";
}

std::vector<PowerCase> powerCases()
{
    std::vector<PowerCase> cases;
    for (int product : { 1, 4, 7, 14 })
        for (bool lv2 : { false, true })
            cases.push_back ({ product, lv2 });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Built, PowerHost, ::testing::ValuesIn (powerCases()),
                          [] (const ::testing::TestParamInfo<PowerCase>& info)
                          {
                              return "Product" + std::to_string (info.param.product) + (info.param.lv2 ? "_LV2" : "_VST3");
                          });
} // namespace
