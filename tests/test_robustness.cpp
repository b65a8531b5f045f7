// Whatever a host automates or the input holds, the output stays finite and bounded: a storm of
// parameter changes over every parameter (as an LV2 host can move all of them), rate changes,
// prepares and restores; damaged input samples; and the last guard at the chain's output.
#include <gtest/gtest.h>
#include "ProcessorFixture.h"
#include "LiveTestUtil.h"
#include "TestSignals.h"
#include "AllocationGuard.h"
#include <random>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The last guard stays off in these tests: each shows that no engine needs it.
std::unique_ptr<VyrAudioProcessor> unguarded (int product)
{
    auto p = vyrTest::makeProcessor (product);
    p->liveChain.outputGuard = false;
    return p;
}

struct StormResult
{
    long long blocks = 0, outside = 0;
    float peak = 0.0f;
    std::string first;   // the first bad block and the changes that led to it
};

// Noise in blocks of 1..8192 samples (log-uniform); before each block 1-3 random normalised values,
// a quarter of them at a range end, to parameters drawn from all of the layout; every 1-3 s a new
// rate (44.1, 88.2, 96, 192 kHz shuffled, then 48 kHz), prepared either on the same instance or, as
// an LV2 host does, on a new instance that restores the old one's state; now and then a state
// restore, and a block with non-finite or absurd input samples.
StormResult runStorm (int product, unsigned seed, double seconds)
{
    std::mt19937 g (seed);
    auto real = [&g] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (g); };
    auto pick = [&g] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (g); };
    std::vector<double> rates { 44100.0, 88200.0, 96000.0, 192000.0 };
    std::shuffle (rates.begin(), rates.end(), g);
    rates.push_back (48000.0);

    auto p = unguarded (product);
    double rate = 48000.0;
    int maxBlock = 512;
    vyrTest::prepare (*p, rate, maxBlock);

    juce::AudioBuffer<float> buffer (2, 8192);
    juce::MidiBuffer midi;
    juce::Random noise ((juce::int64) seed);
    std::vector<std::string> recent;
    auto note = [&recent] (std::string s)
    {
        recent.push_back (std::move (s));
        if (recent.size() > 24)
            recent.erase (recent.begin());
    };

    StormResult r;
    double t = 0.0, nextRate = real (1.0, 3.0);
    int rateChanges = 0;
    while (t < seconds)
    {
        const int n = juce::jlimit (1, 8192, (int) std::exp (real (0.0, std::log (8193.0))));
        const bool newRate = t >= nextRate;
        if (newRate)
        {
            rate = rates[(size_t) rateChanges++ % rates.size()];
            nextRate = t + real (1.0, 3.0);
        }
        if (newRate || n > maxBlock)
        {
            maxBlock = std::max (maxBlock, n);
            if (pick (0, 1) == 0)
            {
                juce::MemoryBlock state;
                p->getStateInformation (state);
                p = unguarded (product);
                p->setStateInformation (state.getData(), (int) state.getSize());
                note ("new instance");
            }
            vyrTest::prepare (*p, rate, maxBlock);
            note ("prepare " + std::to_string ((int) rate) + " / " + std::to_string (maxBlock));
        }

        const auto& params = p->getParameters();
        for (int k = pick (1, 3); --k >= 0;)
        {
            auto* prm = params[pick (0, params.size() - 1)];
            const float v = pick (0, 3) == 0 ? (float) pick (0, 1) : (float) real (0.0, 1.0);
            prm->setValueNotifyingHost (v);
            note (prm->getName (64).toStdString() + " = " + std::to_string (v));
        }
        if (pick (0, 299) == 0)
        {
            juce::MemoryBlock state;
            p->getStateInformation (state);
            p->setStateInformation (state.getData(), (int) state.getSize());
            note ("restore");
        }
        if (r.blocks % 32 == 31)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, 0.25f * (2.0f * noise.nextFloat() - 1.0f));
        if (pick (0, 199) == 0)
        {
            const float bad[] = { kNaN, kInf, -kInf, 1.0e20f, -1.0e30f, 5000.0f };
            for (int k = pick (1, 3); --k >= 0;)
                block.setSample (pick (0, 1), pick (0, n - 1), bad[pick (0, 5)]);
            note ("invalid input");
        }

        p->processBlock (block, midi);

        int outside = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float y = block.getSample (ch, i);
                if (! (std::abs (y) < VyrSignalChain::kOutputLimit))
                    ++outside;
                else
                    r.peak = std::max (r.peak, std::abs (y));
            }
        if (outside > 0 && r.outside == 0)
        {
            r.first = "block " + std::to_string (r.blocks) + " at " + std::to_string (t) + " s, "
                      + std::to_string ((int) rate) + " Hz, " + std::to_string (n) + " samples, after:";
            for (const auto& s : recent)
                r.first += "\n  " + s;
        }
        r.outside += outside;
        t += n / rate;
        ++r.blocks;
    }
    return r;
}
}

// Under the sanitizers (about fifteen times slower) the storm is shorter; the same paths run.
#if VYR_SANITIZED
constexpr double kStormSeconds = 4.0;
#else
constexpr double kStormSeconds = 40.0;
#endif

TEST (ParameterStorm, EveryOutputSampleFiniteAndBounded)
{
    for (const int product : { 15, 0 })
    {
        SCOPED_TRACE (product);
        const auto r = runStorm (product, 5u + (unsigned) product, kStormSeconds);
        EXPECT_GT (r.blocks, 100);
        EXPECT_EQ (r.outside, 0) << r.first;
        EXPECT_GT (r.peak, 0.0f);
    }
}

// The bypass fade and a bypassed block play the dry signal delayed by the chain's latency; a damaged
// input sample must not wait in that delay line to come out when bypass is switched on later (with a
// longer latency, even after blocks that were clean).
TEST (InvalidInput, NeverReachesTheBypassDelayLine)
{
    for (const float bad : { kNaN, kInf, 1.0e30f })
    {
        SCOPED_TRACE (bad);
        auto p = unguarded (15);
        vyrTest::setParam (*p, "limiter_lookahead", 20.0f);
        vyrTest::prepare (*p, 88200.0, 1024);
        juce::AudioBuffer<float> block (2, 1024);
        juce::MidiBuffer midi;
        bool finite = true;
        for (int b = 0; b < 40; ++b)
        {
            vyrTestSignals::fillNoiseAllChannels (block, 100 + b, 0.25f);
            if (b == 10)
                block.setSample (0, 700, bad);
            if (b == 12)
            {
                vyrTest::setParam (*p, "limiter_oversampling", 3.0f);
                vyrTest::setParam (*p, "bypass", 1.0f);
            }
            p->processBlock (block, midi);
            finite = finite && vyrTestSignals::allFinite (block) && vyrTestSignals::peak (block) <= 10.0f;
        }
        EXPECT_TRUE (finite);
    }
}

namespace
{
// Two and a half seconds of program at 44.1 kHz through a product at its defaults (or with the
// limiter off), a single sample of the left channel replaced by `spike` at 1 s when it is not 0.
juce::AudioBuffer<float> renderSong (int product, bool limiterOff, float spike, int& latency)
{
    constexpr double sr = 44100.0;
    constexpr int blockSize = 512, spikeAt = 44100;
    auto p = unguarded (product);
    if (limiterOff)
        vyrTest::setParam (*p, "limiter_enabled", 0.0f);
    vyrTest::prepare (*p, sr, blockSize);
    latency = p->getLatencySamples();

    vyrLiveTest::Song song ({ { 2.5, -16.0f, 4000.0f, 0.3f, 2.0f } }, sr);
    juce::AudioBuffer<float> out (2, (int) (2.5 * sr));
    out.clear();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start + blockSize <= out.getNumSamples(); start += blockSize)
    {
        song.next (block);
        if (spike != 0.0f && spikeAt >= start && spikeAt < start + blockSize)
            block.setSample (0, spikeAt - start, spike);
        p->processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, blockSize);
    }
    return out;
}
}

// One absurd input sample costs one sample: more than 50 ms from it the output nulls against the
// clean render within -60 dBFS, at the defaults and with the limiter off, and nothing at any time
// leaves the input bound.
TEST (InvalidInput, ASpikeNullsAgainstTheCleanRender)
{
    for (const int product : { 15, 0 })
        for (const bool limiterOff : { false, true })
        {
            int latency = 0;
            const auto clean = renderSong (product, limiterOff, 0.0f, latency);
            ASSERT_GT (vyrTestSignals::peak (clean), 0.05f);
            for (const float spike : { 1.0e3f, 1.0e6f, 1.0e20f, 1.0e30f, -1.0e20f })
            {
                SCOPED_TRACE (testing::Message() << "product " << product << (limiterOff ? ", limiter off" : ", defaults")
                                                 << ", spike " << spike);
                int spikedLatency = 0;
                const auto spiked = renderSong (product, limiterOff, spike, spikedLatency);
                const int from = 44100 - 2205, to = 44100 + latency + 2205;
                double far = 0.0;
                float loudest = 0.0f;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < clean.getNumSamples(); ++i)
                    {
                        const float y = spiked.getSample (ch, i);
                        loudest = std::abs (y) <= loudest || ! std::isfinite (loudest) ? loudest : std::abs (y);
                        if (! std::isfinite (y))
                            loudest = kInf;
                        if (i < from || i > to)
                            far = std::max (far, (double) std::abs (y - clean.getSample (ch, i)));
                    }
                EXPECT_LT (loudest, VyrSignalChain::kInputLimit);
                EXPECT_LT (vyrTestSignals::toDb (far), -60.0);
            }
        }
}

// The guard's replacement: the last valid sample, fading over a run, so a damaged stretch ends in
// silence and not in a held level.
TEST (InvalidInput, ReplacedByTheLastValidSampleThenFadesToSilence)
{
    VyrSignalChain chain;
    chain.prepare (48000.0, 4096);
    juce::AudioBuffer<float> b (2, 4096);
    for (int i = 0; i < 4096; ++i)
    {
        b.setSample (0, i, 0.5f);
        b.setSample (1, i, i == 10 ? kNaN : -0.25f);
    }
    for (int i = 100; i < 4096; ++i)
        b.setSample (0, i, i % 2 == 0 ? kInf : 1.0e9f);
    b.setSample (1, 11, 999.9f);   // just below the bound: audio
    b.setSample (1, 12, -1.0e3f);  // at the bound: not

    EXPECT_EQ (chain.guardInput (b), 2 + 3996);
    EXPECT_FLOAT_EQ (b.getSample (1, 10), -0.25f * 0.995f);
    EXPECT_FLOAT_EQ (b.getSample (1, 11), 999.9f);
    EXPECT_FLOAT_EQ (b.getSample (1, 12), 999.9f * 0.995f);
    EXPECT_FLOAT_EQ (b.getSample (0, 99), 0.5f);
    EXPECT_NEAR (b.getSample (0, 100), 0.5f, 0.005f);
    EXPECT_LT (std::abs (b.getSample (0, 4095)), 1.0e-6f);
    EXPECT_TRUE (vyrTestSignals::allFinite (b));

    // The held value carries into the next block.
    juce::AudioBuffer<float> next (2, 4);
    next.clear();
    next.setSample (1, 0, kNaN);
    chain.guardInput (next);
    EXPECT_FLOAT_EQ (next.getSample (1, 0), -0.25f * 0.995f);
}

// The safety net: a block in which something failed leaves as silence, the engines start again from
// their prepared state (the next block equals a freshly prepared chain's), and nothing is allocated.
TEST (OutputGuard, SilencesAFailedBlockAndRecovers)
{
    auto make = []
    {
        auto c = std::make_unique<VyrSignalChain>();
        c->product = 1;   // the compressor alone: the DC blocker closes the chain
        c->compressor.enabled = true;
        c->prepare (48000.0, 512);
        return c;
    };
    auto chain = make();
    auto fresh = make();

    juce::AudioBuffer<float> b (2, 512), f (2, 512);
    vyrTestSignals::fillNoiseAllChannels (b, 7, 0.5f);
    chain->process (b, nullptr);

    // A poisoned state: the first sample of the next block is not finite.
    chain->dcPrevOut[0] = kNaN;
    vyrTestSignals::fillNoiseAllChannels (b, 8, 0.5f);
    {
        vyrTest::AllocationGuard guard;
        chain->process (b, nullptr);
        EXPECT_TRUE (guard.realtimeSafe());
    }
    EXPECT_EQ (chain->failedBlocks(), 1);
    EXPECT_EQ (vyrTestSignals::peak (b), 0.0f);

    vyrTestSignals::fillNoiseAllChannels (b, 9, 0.5f);
    f.makeCopyOf (b);
    chain->process (b, nullptr);
    fresh->process (f, nullptr);
    EXPECT_EQ (chain->failedBlocks(), 1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (b.getSample (ch, i), f.getSample (ch, i)) << ch << " " << i;

    // A runaway beyond the output bound counts as a failure too.
    chain->outputGainL = 1.0e7f;
    chain->process (b, nullptr);
    EXPECT_EQ (chain->failedBlocks(), 2);
    EXPECT_EQ (vyrTestSignals::peak (b), 0.0f);
}


// Single-precision designs whose poles sit a few float steps from z = 1 (a shelf's corner far below
// the rate, pushed an octave down by a boost; a shelf cut far below -24 dB, as a dynamic band's
// reduction gives) keep them inside the unit circle.
TEST (FilterDesign, ShelvesPeaksAndCutsKeepTheirPolesInside)
{
    using namespace vyrDsp;
    int unstable = 0, designs = 0;
    std::string first;
    for (const double sr : { 44100.0, 96000.0, 192000.0 })
        for (float f = 20.0f; f < 20000.0f; f *= 1.04f)
            for (const float q : { 0.05f, 0.707f, 8.0f })
                for (const float gainDb : { -100.0f, -60.0f, -24.0f, 24.0f })
                {
                    const float g = std::pow (10.0f, gainDb / 20.0f), w = 2.0f * juce::MathConstants<float>::pi * f / (float) sr;
                    const BiquadCoeffs cs[] = {
                        design::lowPass (sr, f, q), design::highPass (sr, f, q), design::bandPass (sr, f, q),
                        design::peak (sr, f, q, g), design::lowShelf (sr, f, q, g), design::highShelf (sr, f, q, g),
                        cookbookFromTrig<float> (CookbookShape::lowShelf, std::cos (w), std::sin (w), q, std::sqrt (g)),
                        cookbookFromTrig<float> (CookbookShape::highShelf, std::cos (w), std::sin (w), q, std::sqrt (g)) };
                    for (const auto& c : cs)
                    {
                        ++designs;
                        if (std::abs (c.a2) < 1.0f && std::abs ((double) c.a1) < 1.0 + c.a2)
                            continue;
                        if (unstable++ == 0)
                            first = std::to_string ((int) sr) + " Hz rate, " + std::to_string (f) + " Hz, " + std::to_string (gainDb) + " dB";
                    }
                }
    EXPECT_GT (designs, 10000);
    EXPECT_EQ (unstable, 0) << first;
}

// The parametric and the dynamic EQ's low shelf near 20 Hz, +24 dB, at 192 kHz: designed in single
// precision its poles used to lie outside the unit circle and the output grew past every bound
// within a second or two.
TEST (FilterDesign, ABoostedLowShelfAt20HzAt192kHzStaysBounded)
{
    constexpr double sr = 192000.0;
    constexpr float corner = 20.524576f;
    // The framework's single-precision design at this setting, as the engines took it before.
    const auto raw = juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf (sr, corner, 0.707f, std::pow (10.0f, 24.0f / 20.0f));
    ASSERT_GE (std::abs ((double) raw[4] / raw[3]), 1.0 + (double) raw[5] / raw[3]) << "the raw design is stable here";

    juce::AudioBuffer<float> in (2, (int) (3.0 * sr));
    vyrTestSignals::fillNoiseAllChannels (in, 47, 0.25f);

    // The same low shelf in either engine, three seconds of noise through it.
    auto runsBounded = [&] (auto& engine, const char* name)
    {
        SCOPED_TRACE (name);
        engine.prepare (sr, 512);
        auto& st = engine.state;
        st.enabled = true;
        st.mix = 100.0f;
        st.main.low.on = true;
        st.main.low.cut = false;
        st.main.low.freq = corner;
        st.main.low.gain = 24.0f;
        juce::AudioBuffer<float> out;
        out.makeCopyOf (in);
        vyrTestSignals::processInBlocks (engine, out, 512);
        EXPECT_TRUE (vyrTestSignals::allFinite (out));
        EXPECT_LT (vyrTestSignals::peak (out, (int) sr), 20.0f);
    };
    VyrParametricEQ eq;
    runsBounded (eq, "parametric EQ");
    VyrDynamicEQ dyn;
    runsBounded (dyn, "dynamic EQ");
}
