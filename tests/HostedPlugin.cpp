/*
 * Loads the bundles this build produced through JUCE's VST3 and LV2 host formats, and after each
 * load checks `/proc/self/maps` so that a load which mapped another copy of the plug-in's shared
 * objects fails. The other helpers serve the host tests. They read the plug-in's own XML out of
 * each format's host state, filter out host-added parameters and pump the message loop. They also
 * play a fixed sine or noise through an instance and measure levels. `savedPower` reads the switch
 * state from `pluginState`, and `settledPower` repeats that read between silent blocks until it
 * stops changing. The playing helpers use fixed stereo 512-sample buffers, so instances are
 * prepared for that size.
 */
#include "HostedPlugin.h"

#include "BareXServer.h"
#include "VyrBuiltProducts.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

namespace vyrTest
{
namespace
{
    // The bundles this build produced, by their real paths (the kernel names mapped files so).
    juce::Array<juce::File> bundlesUnderTest()
    {
        return { juce::File (VYR_VST3_PATH).getLinkedTarget(), juce::File (VYR_LV2_DIR).getLinkedTarget() };
    }

    // The first plug-in the format finds at `fileOrIdentifier`, made as a host makes it, and only
    // if it came from the bundles under test.
    Loaded loadFirst (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier, const juce::String& notFound)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, fileOrIdentifier);
        Loaded l;
        if (types.isEmpty())
        {
            l.error = notFound;
            return l;
        }
        // The instance is created at 48 kHz and 512 samples, the sizes the playing helpers assume;
        // on failure the format fills `l.error` and `instance` stays null.
        l.instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, l.error);
        // The check runs after creation because the binary is only mapped once the instance
        // exists; an instance mapped from elsewhere is destroyed and its error replaced by the
        // foreign paths.
        if (const auto other = binariesNotUnderTest(); ! other.empty())
        {
            l.instance.reset();
            l.error = juce::String (other);
        }
        return l;
    }
}

std::string binariesNotUnderTest()
{
    // The plug-in's binaries are the shared objects in the bundles under test; another file of
    // one of their names is another copy.
    std::set<juce::String> names;
    // Collects file names, not paths, of every `.so` anywhere inside either bundle; a mapped file
    // is a candidate copy only if its name is in this set.
    for (const auto& bundle : bundlesUnderTest())
        for (const auto& f : bundle.findChildFiles (juce::File::findFiles, true, "*.so"))
            names.insert (f.getFileName());

    std::set<std::string> others;
    std::ifstream maps ("/proc/self/maps");
    for (std::string line; std::getline (maps, line);)
    {
        // A maps line ends with the mapped pathname, so everything from the first slash is the
        // path; lines without a slash are anonymous mappings.
        const auto slash = line.find ('/');
        if (slash == std::string::npos)
            continue;
        // The kernel appends " (deleted)" to files removed since they were mapped;
        // `upToLastOccurrenceOf` strips it and returns the whole string when it is absent.
        const juce::File mapped (juce::String (line.substr (slash)).upToLastOccurrenceOf (" (deleted)", false, false));
        if (names.count (mapped.getFileName()) == 0)
            continue;
        // A library with a matching name outside both bundle trees is recorded; the set merges the
        // several mapping lines one library has.
        bool underTest = false;
        for (const auto& bundle : bundlesUnderTest())
            underTest = underTest || mapped.isAChildOf (bundle);
        if (! underTest)
            others.insert (mapped.getFullPathName().toStdString());
    }
    if (others.empty())
        return {};
    std::string text = "another copy of the plug-in is loaded instead of the bundles this build produced ("
                       VYR_VST3_PATH ", " VYR_LV2_DIR "):";
    for (const auto& o : others)
        text += " " + o;
    return text;
}

OwnHomeFolder::OwnHomeFolder() : path ("/tmp/vyr-home-XXXXXX")
{
    // `mkdtemp` fills in the X's in place, hence the writable buffer; on failure HOME is left
    // alone and the path cleared so the destructor deletes nothing.
    if (mkdtemp (path.data()) != nullptr)
        setenv ("HOME", path.c_str(), 1);
    else
        path.clear();
}

OwnHomeFolder::~OwnHomeFolder()
{
    if (! path.empty())
        juce::File (path).deleteRecursively();
}

Loaded loadVst3At (const juce::String& bundle)
{
    juce::VST3PluginFormat format;
    return loadFirst (format, bundle, "no plug-in found in " + bundle);
}

Loaded loadLv2At (const juce::String& folder, const juce::String& uri)
{
    juce::LV2PluginFormat format;
    juce::FileSearchPath path (folder);
    format.searchPathsForPlugins (path, true, false);
    return loadFirst (format, uri, "no plug-in with URI " + uri);
}

Loaded loadVst3() { return loadVst3At (VYR_VST3_PATH); }
Loaded loadLv2() { return loadLv2At (VYR_LV2_DIR, VYR_LV2_URI); }

const std::vector<BuiltProduct>& builtProducts()
{
    // Built once on first call, so the references and pointers handed out stay valid for the
    // program's lifetime.
    static const std::vector<BuiltProduct> built { VYR_BUILT_PRODUCTS };
    return built;
}

const BuiltProduct* builtProduct (int number)
{
    // Returns the first match, so a duplicated number resolves to the earlier entry.
    for (const auto& p : builtProducts())
        if (p.number == number)
            return &p;
    return nullptr;
}

Loaded loadProduct (const BuiltProduct& product, bool lv2)
{
    return lv2 ? loadLv2At (product.lv2Dir, product.uri) : loadVst3At (product.vst3);
}

std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock hostState;
    p.getStateInformation (hostState);
    juce::MemoryBlock own;
    // `getXmlFromBinary` yields null unless the data is JUCE's binary XML wrapping, which tells
    // the VST3 host document apart from LV2's plain text.
    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        // VST3: the component's state, base64 in the host's document.
        if (auto* component = head->getChildByName ("IComponent"))
            own.fromBase64Encoding (component->getAllSubText().trim());
    }
    else
    {
        // LV2: the host's state text, with the plug-in's state string under its own key.
        const auto text = hostState.toString();
        const int key = text.indexOf (":StateString");
        const int open = key < 0 ? -1 : text.indexOfChar (key, '"');
        if (open >= 0)
        {
            // Skips a run of quotes, so a triple-quoted literal such as """abc""" starts at 'a'
            // and ends at the next quote.
            int start = open;
            while (start < text.length() && text[start] == '"')
                ++start;
            own.fromBase64Encoding (text.substring (start, text.indexOfChar (start, '"')));
        }
    }
    // Empty when no `IComponent`, no key, or nothing decoded; `own` is then not parsed at all.
    if (own.isEmpty())
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
}

juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& p, const HostCase& c)
{
    juce::Array<juce::AudioProcessorParameter*> own;
    for (auto* param : p.getParameters())
    {
        if (param->getName (64).startsWith ("MIDI CC "))
            continue;
        // Only LV2 drops the instance's bypass parameter, which there is the host's enable port;
        // in VST3 it is the plug-in's own and is kept.
        if (c.hostAddsEnablePort && param == p.getBypassParameter())
            continue;
        own.add (param);
    }
    return own;
}

void settleWindowSystem()
{
    auto* mm = juce::MessageManager::getInstance();
    // The short loops around the X sync dispatch what was queued before it and the replies after
    // it.
    mm->runDispatchLoopUntil (30);
    syncWithXServer();
    mm->runDispatchLoopUntil (30);
    auto done = std::make_shared<std::atomic<bool>> (false);
    // Messages run in posting order, so when the marker runs everything posted earlier has run;
    // the shared flag outlives a timeout.
    juce::MessageManager::callAsync ([done] { done->store (true); });
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! done->load() && juce::Time::getMillisecondCounter() < end)
        mm->runDispatchLoopUntil (5);
}

SinePlayed playSine (juce::AudioProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    SinePlayed played;
    for (int block = 0; block < blocks; ++block)
    {
        // The phase uses the absolute sample index, so the sine runs on across blocks without a
        // jump: block 1 starts at sample 512.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (block * 512 + i) / 48000.0));
        // Left channel only; a 0.25 sine has an RMS of about 0.177, so each block adds roughly
        // that to `energyIn`.
        played.energyIn += buffer.getRMSLevel (0, 0, 512);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                played.allFinite = played.allFinite && std::isfinite (buffer.getSample (ch, i));
        played.energyOut += buffer.getRMSLevel (0, 0, 512);
    }
    return played;
}

juce::String powerParameterId (int product)
{
    // Any other number gives an empty ID, which `savedPower` never matches.
    return product == 1 ? "compressor_enabled" : product == 4 ? "analogueDensity_enabled" : product == 7 ? "delay_enabled" : "";
}

juce::String powerParameterName (int product)
{
    return product == 1 ? "CMP On" : product == 4 ? "DEN On" : product == 7 ? "DEL On" : "";
}

SavedPower savedPower (juce::AudioPluginInstance& p, int product)
{
    SavedPower saved;
    const auto xml = pluginState (p);
    if (xml == nullptr)
        return saved;
    const auto powerId = powerParameterId (product);
    // Product 14 keeps its switch as the root attribute `utilEnabled` (false when missing); for 1,
    // 4 and 7 a PARAM with the power ID decides instead.
    bool haveOn = product == 14 && xml->hasAttribute ("utilEnabled"), haveBypass = false;
    saved.on = xml->getBoolAttribute ("utilEnabled");
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        // A value of 0.5 or more counts as set, so both 0/1 and normalised values read correctly.
        const bool set = param->getDoubleAttribute ("value") >= 0.5;
        if (id == "bypass")
        {
            haveBypass = true;
            saved.bypass = set;
        }
        else if (powerId.isNotEmpty() && id == powerId)
        {
            haveOn = true;
            saved.on = set;
        }
    }
    saved.found = haveOn && haveBypass;
    return saved;
}

SavedPower settledPower (juce::AudioPluginInstance& p, int product)
{
    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;
    auto last = savedPower (p, product);
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    // Counts consecutive rounds equal to the previous reading; any change resets to zero. After
    // three equal rounds, or 5 s, the last reading is returned even if unsettled.
    for (int stable = 0; stable < 3 && juce::Time::getMillisecondCounter() < end;)
    {
        // Cleared each round because `processBlock` writes into the buffer in place.
        silence.clear();
        p.processBlock (silence, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const auto now = savedPower (p, product);
        stable = now.found == last.found && now.on == last.on && now.bypass == last.bypass ? stable + 1 : 0;
        last = now;
    }
    return last;
}

Heard listen (juce::AudioProcessor& p)
{
    constexpr int blocks = 60;
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    juce::MidiBuffer midi;
    Heard heard;
    double energyIn = 0.0, energyDiff = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        // Seeded per block, so every call and every instance hears the same noise and two `out`
        // vectors can be compared sample by sample.
        juce::Random noise (1000 + b);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                input.setSample (ch, i, 0.3f * (2.0f * noise.nextFloat() - 1.0f));
        // `input` is kept apart because processing is in place; `buffer` gets a fresh copy each
        // block.
        buffer.makeCopyOf (input, true);
        p.processBlock (buffer, midi);
        heard.out.insert (heard.out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        // Only blocks 30 to 59 count toward the difference, leaving the first half for settling;
        // `out` still holds all 60 blocks.
        if (b < blocks / 2)
            continue;
        for (int i = 0; i < 512; ++i)
        {
            const double x = input.getSample (0, i), d = buffer.getSample (0, i) - x;
            energyIn += x * x;
            energyDiff += d * d;
        }
    }
    // Identical output gives zero difference energy and the -200 marker; a difference with 1% of
    // the input's energy gives -20 dB.
    heard.differenceDb = energyDiff > 0.0 ? 10.0 * std::log10 (energyDiff / energyIn) : -200.0;
    return heard;
}

double differenceDb (const std::vector<float>& a, const std::vector<float>& b)
{
    double ea = 0.0, ed = 0.0;
    // Only the shorter length is compared.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        ea += (double) a[i] * a[i];
        ed += (double) (a[i] - b[i]) * (a[i] - b[i]);
    }
    // The tiny term keeps a silent `a` from dividing by zero.
    return ed > 0.0 ? 10.0 * std::log10 (ed / (ea + 1.0e-30)) : -200.0;
}
}
