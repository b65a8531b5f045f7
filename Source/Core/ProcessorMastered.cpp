// The mastered block path: section follow and automation ride, input gains, the mastering-effect
// amount and its spread onto the module mixes, the chain itself and the meter captures.
#include "Core/PluginProcessor.h"
#include "Model/QuarnPresets.h"
#include "Model/FactoryPresets.h"
#include "Live/SectionBlend.h"
#include "Live/SectionGeometry.h"

namespace
{
// Linear blend of a and b. For example, a = 0, b = 8 and t = 0.25 gives 2.
float lerp (float a, float b, float t) noexcept { return a + (b - a) * t; }

// Writes the blend of two style rows and two loudness rows into the chain.
void blendArmRecipes (VyrSignalChain& chain, int sa, int la, int sb, int lb, float t)
{
    // t is clamped so progress a little past either end never extrapolates. The style indices are
    // clamped to 0..6 and the loudness indices to 0..4 before any row is read.
    t = juce::jlimit (0.0f, 1.0f, t);
    const auto& A = vyrQuarn::gStyleRecipes[juce::jlimit (0, 6, sa)].mix;
    const auto& B = vyrQuarn::gStyleRecipes[juce::jlimit (0, 6, sb)].mix;
    const auto& LA = vyrQuarn::gLufsRecipes[juce::jlimit (0, 4, la)];
    const auto& LB = vyrQuarn::gLufsRecipes[juce::jlimit (0, 4, lb)];

    // The style rows set each module's mix. The loudness rows set only the limiter's ceiling,
    // input gain and release, at the end.
    chain.compressor.mix = lerp (A.comp, B.comp, t);
    chain.saturation.mix = lerp (A.sat, B.sat, t);
    chain.analogueDensity.mix = lerp (A.dens, B.dens, t);
    chain.clipper.mix = lerp (A.clip, B.clip, t);
    chain.tape.mix = lerp (A.tape, B.tape, t);
    chain.delay.mix = lerp (A.delay, B.delay, t);
    // The reverb's mix is changed through a copy of its parameter set that is written back with
    // setParams. The other modules' mix fields are written directly.
    auto reverb = chain.reverb.getParams();
    reverb.mix = lerp (A.rev, B.rev, t);
    chain.reverb.setParams (reverb);
    // These three modules hold their mix in percent, so the 0..1 blend is multiplied by 100. For
    // example, eq 0.4 and 0.6 at t = 0.5 gives 50.
    chain.parametricEq.state.mix = lerp (A.eq, B.eq, t) * 100.0f;
    chain.dynamicEq.state.mix = lerp (A.dyn, B.dyn, t) * 100.0f;
    chain.multiBandComp.state.mix = lerp (A.mbc, B.mbc, t) * 100.0f;
    chain.imager.mix = lerp (A.img, B.img, t);
    chain.limiter.mix = lerp (A.lim, B.lim, t);
    chain.limiter.ceiling = lerp (LA.ceiling, LB.ceiling, t);
    chain.limiter.inputGain = lerp (LA.inputGain, LB.inputGain, t);
    chain.limiter.release = lerp (LA.release, LB.release, t);
}
}

// Runs one block through the mastered chain. isLive selects the real-time path with section
// follow, meters and analysis; otherwise the call is an export pass. A position of 0 or more is
// used as the playback fraction instead of the file transport's.
void VyrAudioProcessor::processMasteredBlock (juce::AudioBuffer<float>& buffer, bool isLive, double position)
{
    juce::ScopedNoDenormals noDenormals;

    // The order and the section layout as the message thread last published them.
    const auto& shared = chainShared.acquire();
    // Each order entry is clamped to 0..12 so the chain never indexes outside its 13 modules.
    int order[13];
    for (int i = 0; i < 13; ++i)
        order[i] = juce::jlimit (0, 12, shared.fxOrder[(size_t) i]);
    const auto& sec = shared.section;

    // Where the loaded file's playback stands, as a fraction of its length (-1 without a file).
    auto filePosition = [this]() -> float
    {
        // Written as a negated comparison, the test also returns -1 when the length is NaN.
        const double length = fileLoaded ? transport.getLengthInSeconds() : 0.0;
        if (! (length > 0.0))
            return -1.0f;
        return juce::jlimit (0.0f, 1.0f, (float) (transport.getCurrentPosition() / length));
    };

    // p stays -1, meaning unknown, unless an explicit position is given or a live block gets one
    // from the file. Every later use of p checks p >= 0.
    float p = -1.0f;
    if (position >= 0.0)
        p = juce::jlimit (0.0f, 1.0f, (float) position);
    else if (isLive)
        p = filePosition();

    if (isLive)
    {
        // Following sections needs the full-chain product, the layout enabled with live follow,
        // and a known position. Otherwise the blend is switched off so a stale amount from an
        // earlier block is not applied.
        if (product == vyrProducts::fullChain && sec.enabled && sec.liveFollow && p >= 0.0f)
            followSections (sec, p);
        else
        {
            sectionBlendActive = false;
            sectionBlendAmount = 0.0f;
        }
    }
    else
    {
        // A live block was guarded before its dry copy was taken; an export block is guarded here.
        liveChain.guardInput (buffer);
        // applyMasterEffectMix advances its smoother by this many samples.
        smoothBlockSamples = buffer.getNumSamples();
        syncChainFromApvts();
        // An export with no explicit position falls back to the file transport.
        if (p < 0.0f)
            p = filePosition();
    }

    const auto& m = mapParams;
    // Automation ride samples the three lanes at p. The effect lane later stands in for the master
    // trim as the effect amount, and the in and out lanes add dB to the user's gains.
    if (product == vyrProducts::fullChain && sec.autoRide && p >= 0.0f)
    {
        const float x = juce::jlimit (0.0f, 1.0f, p);
        riddenEffect = vyrSection::sampleAutomation (sec.autoFx, x);
        effectRiding = true;
        const bool linked = m.linkLR.on();
        const float in = vyrSection::sampleAutomation (sec.autoIn, x);
        const float out = vyrSection::sampleAutomation (sec.autoOut, x);
        liveChain.inputGainL = vyrDsp::dbToGain (in + m.inputGainL.get());
        // With L/R linked, the right side also takes the left gain parameter.
        liveChain.inputGainR = vyrDsp::dbToGain (in + (linked ? m.inputGainL.get() : m.inputGainR.get()));
        // The output sum is capped at 0 dB, so the gain never exceeds 1. For example, out +2 with
        // a user gain of -1 gives +1 dB, which is capped to a gain of 1.
        liveChain.outputGainL = vyrDsp::dbToGain (std::min (out + m.outputGainL.get(), 0.0f));
        liveChain.outputGainR = vyrDsp::dbToGain (std::min (out + (linked ? m.outputGainL.get() : m.outputGainR.get()), 0.0f));
    }
    else
    {
        effectRiding = false;
    }

    // During a section glide, the two sections' mastering settings are blended into the live chain
    // before the input gain and effect amount act.
    if (isLive && sectionBlendActive && sectionBlendFrom != sectionBlendTo)
        vyrFactory::blendMastering (liveChain, sectionBlendFrom, sectionBlendTo, juce::jlimit (0.0f, 1.0f, sectionBlendAmount));

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (! buffer.hasBeenCleared() && n > 0)
    {
        // A gain of exactly 1 leaves every sample as it is.
        const float gainR = liveChain.linkLR ? liveChain.inputGainL : liveChain.inputGainR;
        if (channels >= 1 && liveChain.inputGainL != 1.0f)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (0), liveChain.inputGainL, n);
        if (channels >= 2 && gainR != 1.0f)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (1), gainR, n);
    }

    // The levels are read once per block, so the input and output captures agree.
    const bool levelsShown = isLive && levelReaders.any();
    // This is the input capture. The matching output capture comes after the chain has run.
    if (levelsShown)
        meters.capture (buffer, true);

    // Analysis needs a live block, the quarn product, the liveAnalysis parameter rounding to 1 or
    // more, and an analyser mode other than off.
    const bool analysing = isLive && product == vyrProducts::quarn && std::min (2, (int) std::nearbyint (m.liveAnalysis.get())) >= 1
                           && live.mode.load() != LiveSectionAnalyzer::off;
    if (analysing)
    {
        // Features of the pre-chain signal, the time line and, in Arm, the map replay.
        live.analyseBlock (buffer, hostSampleRate, blockStartSamples, hostPositionKnown, blockPlaying);
        // The analyser's request is handled later on the message thread through the async update.
        if (live.requestPending.load())
            requestAsyncUpdate();
    }

    float amount;
    // During an analyser crossfade that the user is not holding, the mixes come from the blended
    // recipes and the amount from the blended trims. Trims of 0.5 and 0.7 at u = 0.5 give 0.6 ×
    // 100 − 50 = 10.
    if (analysing && live.xfadeActive.load() && ! live.userHold.load())
    {
        const float u = live.xfadeProgress.load();
        const auto from = live.xfadeFrom.load();
        const auto to = live.xfadeTo.load();
        blendArmRecipes (liveChain, from.style, from.lufs, to.style, to.lufs, u);
        const float a = live.xfadeFromTrim.load(), b = live.xfadeToTrim.load();
        amount = (a + (b - a) * u) * 100.0f - 50.0f;
    }
    else
    {
        amount = effectRiding.load() ? riddenEffect.load() : m.masterTrim.get();
    }

    // The amount scales the mixes already placed for this block, so it must follow the recipe and
    // section blends above.
    applyMasterEffectMix (liveChain, amount);
    liveChain.process (buffer, order);

    if (isLive)
    {
        if (levelsShown)
            meters.capture (buffer, false);
        else if (levelsRunning)
            meters.clearLevels();
        levelsRunning = levelsShown;
        captureLoudnessAndSpectrum (buffer);
    }
}

// Inside a boundary's glide window [c−h, c+h], sets the blend between the letters of the two
// neighbouring sections. Outside every window, picks the section whose cue span holds p and posts
// any change to the message thread.
void VyrAudioProcessor::followSections (const VyrSectionMastering& sec, float p)
{
    const int count = juce::jlimit (1, 7, sec.count);
    // cue(b) is the end of section b: cue(−1) is 0 and the last section ends at 1. For count 3
    // with cues 0.3 and 0.7, the sections span 0..0.3, 0.3..0.7 and 0.7..1.
    auto cue = [&sec, count] (int b)
    {
        if (b < 0)
            return 0.0f;
        if (b >= count - 1)
            return 1.0f;
        return sec.cues[b];
    };
    auto post = [this] (int s)
    {
        pendingSection = s;
        requestAsyncUpdate();
    };

    if (count >= 2)
    {
        for (int b = 0; b <= count - 2; ++b)
        {
            const float c = cue (b);
            const float h = vyrSection::glideHalfWidth (sec.cues, sec.glides, count, b);
            // A half width of 0.001 or less, or NaN, means this boundary has no glide.
            if (! (h > 0.001f))
                continue;
            if (p < c - h || p > c + h)
                continue;

            // t runs from 0 at c−h to 1 at c+h. For example, c = 0.5, h = 0.05 and p = 0.52 give
            // 0.07 / 0.1 = 0.7.
            const float t = (p - (c - h)) / (2.0f * h);
            // The letters are looked up only when p enters a new boundary's window, and are kept
            // while it stays there.
            if (b != sectionGlideBoundary)
            {
                sectionGlideBoundary = b;
                sectionBlendFrom = juce::jlimit (0, 16, sec.letters[juce::jlimit (0, 6, sec.assign[b])]);
                sectionBlendTo = juce::jlimit (0, 16, sec.letters[juce::jlimit (0, 6, sec.assign[b + 1])]);
            }
            sectionBlendActive = sectionBlendFrom != sectionBlendTo;
            sectionBlendAmount = sectionBlendActive ? juce::jlimit (0.0f, 1.0f, t) : 0.0f;
            // A glide posts a section only if none has been reported yet. It then reports the
            // section before the boundary.
            if (sectionCurrent < 0)
            {
                sectionCurrent = juce::jlimit (0, 6, b);
                post (sectionCurrent);
            }
            return;
        }
    }

    sectionBlendActive = false;
    sectionBlendAmount = 0.0f;
    sectionGlideBoundary = -1;
    // Section k wins when p lies in [cue(k−1), cue(k)]. The last match is kept, so a p exactly on
    // a cue goes to the later section; with no match, or a single section, s stays 0.
    int s = 0;
    if (count >= 2)
        for (int k = 1; k <= count - 1; ++k)
            if (cue (k - 1) <= p && p <= cue (k))
                s = k;
    s = juce::jlimit (0, 6, s);
    // Only a change is posted, so the message thread hears once per switch.
    if (s != sectionCurrent)
    {
        sectionCurrent = s;
        post (s);
    }
}

void VyrAudioProcessor::applyMasterEffectMix (VyrSignalChain& chain, float amount)
{
    // Smoothing applies only when the live chain is passed in; any other chain uses the raw
    // amount.
    const bool isLive = &chain == &liveChain;
    const int n = smoothBlockSamples;
    if (isLive && effectSmoothReady)
    {
        // With no block length known, the smoother jumps straight to the amount.
        if (n < 1)
        {
            effectSmooth.setCurrentAndTargetValue (amount);
        }
        else
        {
            vyrDsp::setTargetIfMoved (effectSmooth, amount);
            // Skipping n−1 steps and reading one more advances a whole block, so the amount used
            // is the smoother's value at the block's last sample.
            effectSmooth.skip (n - 1);
            amount = effectSmooth.getNextValue();
        }
    }

    // The amount is a percent offset: −50..+50 maps to a scale of 0.5..1.5. An amount of 20 gives
    // 1.2, so a mix of 0.9 becomes 1.08 and is clamped to 1.
    const float scale = juce::jlimit (0.5f, 1.5f, 1.0f + amount * 0.01f);
    auto unit = [scale] (float& mix) { mix = juce::jlimit (0.0f, 1.0f, mix * scale); };
    unit (chain.compressor.mix);
    unit (chain.saturation.mix);
    unit (chain.analogueDensity.mix);
    unit (chain.clipper.mix);
    unit (chain.tape.mix);

    auto reverb = chain.reverb.getParams();
    // For quarn, the delay and reverb mixes are not scaled by the amount. They are multiplied by
    // the 0..1 space and reverb radius parameters, which are smoothed across the block on the live
    // chain.
    if (product != vyrProducts::quarn)
    {
        unit (chain.delay.mix);
        reverb.mix = juce::jlimit (0.0f, 1.0f, reverb.mix * scale);
    }
    else
    {
        const auto& m = mapParams;
        float dr = juce::jlimit (0.0f, 1.0f, m.quarnSpaceRad.get());
        float rr = juce::jlimit (0.0f, 1.0f, m.quarnReverbRad.get());
        if (isLive && n >= 1 && spaceSmooth.ready)
        {
            dr = spaceSmooth.next (spaceSmooth.values[12], dr, n, true);
            rr = spaceSmooth.next (spaceSmooth.values[13], rr, n, true);
        }
        chain.delay.mix *= dr;
        reverb.mix *= rr;
    }
    chain.reverb.setParams (reverb);

    // Percent-based mixes are clamped to 0..100 instead of 0..1.
    auto percent = [scale] (float& mix) { mix = juce::jlimit (0.0f, 100.0f, mix * scale); };
    percent (chain.parametricEq.state.mix);
    percent (chain.dynamicEq.state.mix);
    percent (chain.multiBandComp.state.mix);
    unit (chain.imager.mix);
}

void VyrAudioProcessor::captureLoudnessAndSpectrum (const juce::AudioBuffer<float>& buffer)
{
    // exchange consumes the flag that resetLoudness set, so each request causes exactly one reset
    // here.
    if (loudnessResetPending.exchange (false))
        loudness.reset (meters);
    // When the output is only the limiter's output times a gain, the limiter's measurements of the
    // block already hold its true peak and weighted energy.
    VyrLoudnessState::Known known;
    // A negative scale means the limiter's measurements are not reused, and the loudness state
    // measures the block itself.
    const float scale = liveChain.limiterOutputScale();
    if (scale >= 0.0f)
    {
        known.truePeak = scale * liveChain.limiter.lastBlockTruePeak();
        known.weightedEnergy = liveChain.limiter.lastBlockWeightedEnergy();
        // Energy goes with the square of the gain; a scale of 0.5 gives 0.25.
        known.energyScale = (double) scale * scale;
    }
    // True peak is requested only while some reader wants it.
    loudness.setTruePeakWanted (truePeakReaders.any());
    loudness.process (buffer, meters, known);

    // Nobody sees the spectrum with no view open, so it costs nothing then.
    if (spectrumViews.any())
    {
        // The spectrum is restarted on the first block after a time when no view was open.
        if (! spectrumRunning)
            meters.restartSpectrum();
        spectrumRunning = true;
        meters.updateSpectrum (buffer);
    }
    else
    {
        spectrumRunning = false;
    }
}

void VyrAudioProcessor::setSpectrumViewOpen (bool open) noexcept
{
    if (open)
        spectrumViews.open();
    else
        spectrumViews.close();
}

void VyrAudioProcessor::resetLoudness()
{
    // Only a flag is set here; the loudness state itself is reset by the next captured live block.
    loudnessResetPending = true;
    VyrLoudnessState::publishReset (meters);
}
