/*
 * Reads the parametric and dynamic EQ settings out of the parameter tree in two stages. First,
 * findBand and ParamCache::build turn parameter IDs into raw atomic handles once. Then loadBand
 * and loadState fill Band, Channel and State from those handles with relaxed loads, using a
 * fallback for any null handle. The tree-taking overloads do both stages in one call, building
 * strings each time. The file also holds the mid-band count rule, whole-setting comparison, the
 * solo rule that decides which bands sound, and the factory band layout.
 */
#include "Model/EqState.h"
#include "Model/ParamRead.h"
#include <cmath>

namespace vyrEq
{
namespace
{
    using vyrParamRead::readFloat;
    using vyrParamRead::readBool;

    // The choice index rounded to the nearest integer (halves to even), limited to lo..hi.
    int readChoice (const ChoiceHandle& c, int fallback, int lo, int hi) noexcept
    {
        // A missing or non-choice parameter, or a NaN or infinite value, gives the fallback, which
        // is not clamped.
        if (c.value == nullptr)
            return fallback;
        const float v = c.value->load (std::memory_order_relaxed);
        if (! std::isfinite (v))
            return fallback;
        // nearbyint under the default rounding mode turns 2.5 into 2 and 3.5 into 4; the result is
        // then held to lo..hi.
        return (int) juce::jlimit ((float) lo, (float) hi, std::nearbyint (v));
    }

    std::atomic<float>* raw (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        return tree.getRawParameterValue (id);
    }

    ChoiceHandle choice (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        ChoiceHandle h;
        // Only an AudioParameterChoice yields a handle. Any other parameter type under the ID
        // leaves value null and count 0, so readers take their fallback.
        if (auto* p = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id)))
        {
            h.value = tree.getRawParameterValue (id);
            h.count = p->choices.size();
        }
        return h;
    }

    juce::String prefixFor (bool dynamic, bool side)
    {
        // A dynamic side channel gives "dynamicEq_s_" and a parametric main channel gives "eq_".
        // With a stem and a suffix this forms IDs such as "eq_s_m2Freq", which must match the
        // names the parameter layout creates.
        return juce::String (dynamic ? "dynamicEq_" : "eq_") + (side ? "s_" : "");
    }

    void loadChannel (const ChannelHandles& h, Channel& ch) noexcept
    {
        loadBand (h.low, ch.low);
        // All six mid slots are loaded whatever the active count, so inactive mids still follow
        // their parameters.
        for (int i = 0; i < 6; ++i)
            loadBand (h.mids[i], ch.mids[i]);
        loadBand (h.high, ch.high);
    }

    ChannelHandles findChannel (juce::AudioProcessorValueTreeState& tree, bool dynamic, bool side)
    {
        ChannelHandles h;
        h.low = findBand (tree, dynamic, side, "low", false, true);
        for (int i = 0; i < 6; ++i)
            h.mids[i] = findBand (tree, dynamic, side, "m" + juce::String (i), true, false);
        h.high = findBand (tree, dynamic, side, "high", false, true);
        return h;
    }
}

int midCountFor (int bandCount) noexcept
{
    // 3 bands give 1 mid, 5 give 3 and 8 give 6. Counts above 8 are treated as 8, and counts below
    // 3 give 1.
    return bandCount < 3 ? 1 : juce::jmin (bandCount, 8) - 2;
}

bool sameSettings (const Band& a, const Band& b) noexcept
{
    // Every stored field is compared, including ones a band never reads, such as the dynamic
    // fields of a parametric band.
    return a.freq == b.freq && a.gain == b.gain && a.q == b.q && a.slope == b.slope && a.thresh == b.thresh && a.ratio == b.ratio
           && a.atk == b.atk && a.rel == b.rel && a.drive == b.drive && a.shape == b.shape && a.cut == b.cut && a.on == b.on
           && a.solo == b.solo && a.sat == b.sat;
}

bool sameSettings (const Channel& a, const Channel& b) noexcept
{
    // midCount is compared first, then all six mid slots, active or not.
    if (a.midCount != b.midCount || ! sameSettings (a.low, b.low) || ! sameSettings (a.high, b.high))
        return false;
    for (int i = 0; i < 6; ++i)
        if (! sameSettings (a.mids[i], b.mids[i]))
            return false;
    return true;
}

bool sameSettings (const State& a, const State& b) noexcept
{
    return a.enabled == b.enabled && a.msMode == b.msMode && a.msChannel == b.msChannel && a.bandCount == b.bandCount
           && a.gainRange == b.gainRange && a.mix == b.mix && a.dynamic == b.dynamic && sameSettings (a.main, b.main)
           && sameSettings (a.side, b.side);
}

bool isSoloed (const Channel& ch) noexcept
{
    if (ch.low.solo || ch.high.solo)
        return true;
    // midCount is held to 0..6 before use, so an out-of-range count cannot index past mids.
    const int active = juce::jlimit (0, 6, ch.midCount);
    for (int i = 0; i < active; ++i)
        if (ch.mids[i].solo)
            return true;
    return false;
}

static bool soundsIn (const Band& b, bool soloed) noexcept
{
    // With the low band soloed, a mid that is on but not soloed stays silent. With nothing soloed,
    // every band that is on sounds.
    return b.on && (! soloed || b.solo);
}

bool lowSounds (const Channel& ch) noexcept  { return soundsIn (ch.low, isSoloed (ch)); }
bool highSounds (const Channel& ch) noexcept { return soundsIn (ch.high, isSoloed (ch)); }

bool midSounds (const Channel& ch, int index) noexcept
{
    // An index outside the active mids returns false without looking at the band.
    if (index < 0 || index >= juce::jlimit (0, 6, ch.midCount))
        return false;
    return soundsIn (ch.mids[index], isSoloed (ch));
}

//==============================================================================
BandHandles findBand (juce::AudioProcessorValueTreeState& tree, bool dynamic, bool side,
                      const juce::String& stem, bool /*isMid*/, bool isEdge)
{
    // isMid is not used here; bands differ only through isEdge and dynamic.
    const auto base = prefixFor (dynamic, side) + stem;
    BandHandles h;
    h.freq = raw (tree, base + "Freq");
    h.gain = raw (tree, base + "Gain");
    h.on = raw (tree, base + "On");
    h.solo = raw (tree, base + "Solo");
    h.q = raw (tree, base + "Q");
    h.readsShape = ! dynamic;
    h.readsEdge = isEdge;
    h.readsDynamic = dynamic;
    // The parametric EQ's low and high bands look up a Shape too. Where the tree has no such
    // choice the handle stays null and the band reads shape 0.
    if (h.readsShape)
        h.shape = choice (tree, base + "Shape");
    if (isEdge)
    {
        h.slope = choice (tree, base + "Slope");
        h.cut = raw (tree, base + "Cut");
    }
    if (dynamic)
    {
        h.thresh = raw (tree, base + "Thresh");
        h.ratio = raw (tree, base + "Ratio");
        h.atk = raw (tree, base + "Atk");
        h.rel = raw (tree, base + "Rel");
        h.sat = raw (tree, base + "Sat");
        h.drive = raw (tree, base + "Drive");
    }
    return h;
}

void ParamCache::build (juce::AudioProcessorValueTreeState& tree, bool isDynamic)
{
    // Top-level IDs use the bare prefix; findChannel adds the side prefix for the second channel.
    dynamic = isDynamic;
    const juce::String prefix (isDynamic ? "dynamicEq_" : "eq_");
    enabled = raw (tree, prefix + "enabled");
    msMode = raw (tree, prefix + "msMode");
    msChannel = choice (tree, prefix + "msChannel");
    bandCount = choice (tree, prefix + "bandCount");
    gainRange = choice (tree, prefix + "gainRange");
    mix = raw (tree, prefix + "mix");
    main = findChannel (tree, isDynamic, false);
    side = findChannel (tree, isDynamic, true);
}

void loadBand (const BandHandles& h, Band& band) noexcept
{
    // freq and gain keep the band's current value when their handle is null, while on, solo and q
    // fall back to true, false and 1.
    band.freq = readFloat (h.freq, band.freq);
    band.gain = readFloat (h.gain, band.gain);
    band.on = readBool (h.on, true);
    band.solo = readBool (h.solo, false);
    band.q = readFloat (h.q, 1.0f);
    if (h.readsShape)
        band.shape = readChoice (h.shape, 0, 0, juce::jmax (0, h.shape.count - 1));
    if (h.readsEdge)
    {
        // Slope index 0..3 maps to 12, 24, 36 or 48 dB per octave; a missing handle gives 12.
        band.slope = 12.0f * (float) (readChoice (h.slope, 0, 0, 3) + 1);
        band.cut = readBool (h.cut, false);
    }
    if (h.readsDynamic)
    {
        // Dynamic fields are read only through dynamic-EQ handles, so a parametric band keeps
        // whatever dynamic values it already held.
        band.thresh = readFloat (h.thresh, -24.0f);
        band.ratio = readFloat (h.ratio, 1.0f);
        band.atk = readFloat (h.atk, 0.01f);
        band.rel = readFloat (h.rel, 0.2f);
        band.sat = readBool (h.sat, false);
        band.drive = readFloat (h.drive, 0.3f);
    }
}

void loadBand (juce::AudioProcessorValueTreeState& tree, Band& band, bool dynamic, bool side,
               const juce::String& stem, bool isMid, bool isEdge)
{
    // Builds the handle set on every call, so this overload creates ID strings each time.
    loadBand (findBand (tree, dynamic, side, stem, isMid, isEdge), band);
}

void loadState (const ParamCache& p, State& state) noexcept
{
    state.dynamic = p.dynamic;
    state.enabled = readBool (p.enabled, true);
    state.msMode = readBool (p.msMode, false);
    state.msChannel = readChoice (p.msChannel, 0, 0, juce::jmax (0, p.msChannel.count - 1));
    // The index fallback matches each EQ's layout default: 3 bands for the parametric EQ and 4 for
    // the dynamic one. Clamping to 0..4 keeps the kCounts lookup in range.
    state.bandCount = kCounts[readChoice (p.bandCount, p.dynamic ? 1 : 0, 0, 4)];
    state.gainRange = readChoice (p.gainRange, 2, 0, juce::jmax (0, p.gainRange.count - 1));
    state.mix = readFloat (p.mix, 100.0f);

    // The mid count follows the band count just read, for both channels.
    const int mids = midCountFor (state.bandCount);
    state.main.midCount = mids;
    state.side.midCount = mids;
    loadChannel (p.main, state.main);
    loadChannel (p.side, state.side);
    state.main.midCount = mids;
    state.side.midCount = mids;
}

void loadState (juce::AudioProcessorValueTreeState& tree, State& state, bool dynamic)
{
    // A fresh cache per call means every ID is looked up again.
    const ParamCache cache (tree, dynamic);
    loadState (cache, state);
}

void initDefaults (Channel& ch, int bandCount, bool /*dynamic*/) noexcept
{
    ch.midCount = midCountFor (bandCount);
    ch.low = edgeBand (200.0f);
    ch.high = edgeBand (5000.0f);
    for (int i = 0; i < 6; ++i)
    {
        ch.mids[i] = Band {};
        // With 3 bands or fewer, every mid sits at 1 kHz.
        if (bandCount <= 3)
        {
            ch.mids[i].freq = 1000.0f;
        }
        else
        {
            // Active mids spread evenly on a log scale from 250 Hz to 4.5 kHz; inactive ones continue it.
            const float n = (float) (bandCount - 3);
            // 2.39794 and 1.255273 are log10 of 250 and of 4500/250. With 8 bands (n = 5) this
            // gives 250, 446, 794, 1416, 2524 and 4500 Hz, the same as the layout's mid defaults.
            // With 4 bands (n = 1), mid 0 is 250 and mid 1 is 4500.
            ch.mids[i].freq = std::round (std::pow (10.0f, 2.39794f + 1.255273f * (float) i / n));
        }
    }
}
}
