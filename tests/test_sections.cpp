// Section automation planes and section detection on generated overviews and files.
#include <gtest/gtest.h>
#include "FileTestUtil.h"
#include "ProcessorFixture.h"
#include "TestSignals.h"
#include "Live/SectionAutomation.h"
#include "Live/SectionDetection.h"

using vyrSection::automationPlanes;
using vyrSection::sampleAutomation;

namespace
{
// Returns true when the points' times never decrease and, for a non-empty lane, the first time is
// at least 0 and the last at most 1. An empty lane counts as ordered.
bool inTimeOrder (const std::vector<VyrAutoPt>& lane)
{
    for (size_t i = 1; i < lane.size(); ++i)
        if (lane[i].t < lane[i - 1].t)
            return false;
    return lane.empty() || (lane.front().t >= 0.0f && lane.back().t <= 1.0f);
}
}

// With one section the lane is two points, a step at the start and a point at t = 1, both holding
// 7. No transition is built.
TEST (SectionAutomation, PlanesHoldEachSectionFlatWithEasedTransitions)
{
    std::vector<VyrAutoPt> lane;
    automationPlanes (lane, { 7.0f }, { 0.5f }, 1);
    ASSERT_EQ (lane.size(), 2u);
    EXPECT_TRUE (lane[0].step);
    EXPECT_EQ (lane[0].value, 7.0f);
    EXPECT_EQ (lane[1].t, 1.0f);
    EXPECT_EQ (lane[1].value, 7.0f);

    // Count 3 uses only the first two cues as boundaries, so 0.9 is ignored and the lane has two
    // points per section. Each transition spans ±0.06 around its cue, for example 0.24 to 0.36
    // around 0.3. The outgoing handle is +0.06 and the incoming one −0.06, half the transition's
    // width.
    automationPlanes (lane, { 0.0f, 10.0f, -5.0f }, { 0.3f, 0.6f, 0.9f }, 3);
    ASSERT_EQ (lane.size(), 6u);
    EXPECT_NEAR (lane[1].t, 0.24f, 1e-6f);
    EXPECT_NEAR (lane[2].t, 0.36f, 1e-6f);
    EXPECT_NEAR (lane[3].t, 0.54f, 1e-6f);
    EXPECT_NEAR (lane[4].t, 0.66f, 1e-6f);
    EXPECT_TRUE (lane[1].hasOut && lane[2].hasIn && lane[2].step);
    EXPECT_NEAR (lane[1].outT, 0.06f, 1e-6f);
    EXPECT_NEAR (lane[2].inT, -0.06f, 1e-6f);
    // Flat inside the sections, halfway at the boundary, eased (flat handles) at the transition's ends.
    EXPECT_EQ (sampleAutomation (lane, 0.1f), 0.0f);
    // Times 0.45 and 0.8 lie between transitions, so sampling returns the section value exactly.
    EXPECT_EQ (sampleAutomation (lane, 0.45f), 10.0f);
    EXPECT_EQ (sampleAutomation (lane, 0.8f), -5.0f);
    // 0.3 is the midpoint of the 0 to 10 transition, so the eased curve passes through about 5
    // there.
    EXPECT_NEAR (sampleAutomation (lane, 0.3f), 5.0f, 0.01f);
    // 0.25 is only 0.01 into a transition that starts at 0.24. With flat handles the value has
    // barely left 0, so it stays under 0.5 (5 % of the step).
    EXPECT_LT (sampleAutomation (lane, 0.25f), 0.5f);
    EXPECT_GT (sampleAutomation (lane, 0.35f), 9.5f);

    // The cues are only 0.02 apart, so the transitions are narrowed. The outgoing handle shrinks
    // to 0.015, and the second transition starts at least 0.002 after the first ends.
    automationPlanes (lane, { 1.0f, 2.0f, 3.0f }, { 0.5f, 0.52f }, 3);
    EXPECT_NEAR (lane[1].outT, 0.015f, 1e-6f);
    EXPECT_GE (lane[3].t, lane[2].t + 0.002f - 1e-6f);

    // Two values and one cue are fewer than count 3 needs. The test expects a flat lane of two
    // points at 0, not the given values.
    automationPlanes (lane, { 1.0f, 2.0f }, { 0.5f }, 3);
    ASSERT_EQ (lane.size(), 2u);
    EXPECT_TRUE (lane[0].step);
    EXPECT_EQ (lane[0].value, 0.0f);
    EXPECT_EQ (lane[1].value, 0.0f);
}

// The layouts cover unsorted cues, cues piled at 1.0 or 0.0, alternating extremes, and cues
// outside 0..1 (−4 and 9). Every count from 1 to 9 must still give an ordered lane that starts at
// values[0] and ends at the last value in use.
TEST (SectionAutomation, PlanesStayInTimeOrderWhateverTheCues)
{
    const std::array<float, 6> layouts[] = {
        { 0.8f, 0.2f, 0.5f, 0.1f, 0.9f, 0.3f },
        { 0.99f, 0.995f, 0.999f, 1.0f, 1.0f, 1.0f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f },
        { -4.0f, 9.0f, 0.5f, 0.5f, 0.5f, 0.5f },
    };
    const std::vector<float> values { 1, -2, 3, -4, 5, -6, 7 };
    for (const auto& cues : layouts)
        for (int count = 1; count <= 9; ++count)
        {
            std::vector<VyrAutoPt> lane;
            automationPlanes (lane, values, cues, count);
            EXPECT_TRUE (inTimeOrder (lane)) << "count " << count << " cue0 " << cues[0];
            // The count is clamped to 1..7 to match the seven values. For example, count 9 expects
            // values[6] = 7 at t = 1.
            const float last = values[(size_t) juce::jlimit (1, 7, count) - 1];
            EXPECT_EQ (sampleAutomation (lane, 1.0f), last);
            EXPECT_EQ (sampleAutomation (lane, 0.0f), values[0]);
        }
}

TEST (SectionDetection, GeneratedOverviews)
{
    // Quiet first half, loud second half.
    std::vector<float> mx (800), mn;
    for (int i = 0; i < 800; ++i)
        mx[(size_t) i] = i < 400 ? 0.03f : 0.3f;
    // No minima are passed (mn is empty), so detection works from the maxima alone.
    auto d = vyrSection::detect (mx, mn, 2);
    ASSERT_EQ (d.count, 2);
    EXPECT_GE (d.cues[0], 0.5f);
    // The level step is at bin 400 of 800. The cue may land up to three bins after 0.5, but never
    // before it.
    EXPECT_LE (d.cues[0], 0.5f + 3.0f / 800.0f);
    EXPECT_EQ (d.classes[0], 0);
    EXPECT_EQ (d.classes[1], 2);
    EXPECT_EQ (d.presets[0], 9);
    EXPECT_EQ (d.presets[1], 1);
    EXPECT_NEAR (d.effectLevels[0], -14.7f, 0.5f);
    EXPECT_NEAR (d.effectLevels[1], 14.7f, 0.5f);
    // The loud half's loudness is 20·log10(0.3) − 0.691 ≈ −11.15.
    EXPECT_NEAR (d.lufs[1], 20.0f * std::log10 (0.3f) - 0.691f, 0.05f);
    // 0.165 is the mean of the two halves' levels, (0.03 + 0.3) / 2. The expected crest is
    // therefore peak over mean, 20·log10(0.3 / 0.165) ≈ 5.19 dB.
    EXPECT_NEAR (d.overallCrest, 20.0f * std::log10 (0.3f / 0.165f), 0.05f);

    // Loud, quiet, loud in three equal parts; then quiet, loud, medium, loud, quiet in five.
    struct Form
    {
        std::vector<float> levels;
        int wanted;
        std::vector<int> classes, presets;
    };
    // The medium level 0.1 gets class 1. The loud parts get preset 1 in the three-part form but
    // preset 8 in the five-part form, so the preset is not fixed by class alone.
    const Form forms[] = {
        { { 0.3f, 0.03f, 0.3f }, 3, { 2, 0, 2 }, { 1, 9, 1 } },
        { { 0.02f, 0.4f, 0.1f, 0.4f, 0.02f }, 5, { 0, 2, 1, 2, 0 }, { 9, 8, 1, 8, 9 } },
    };
    for (const auto& f : forms)
    {
        const int parts = (int) f.levels.size();
        // 840 divides by both 3 and 5, so each part is a whole number of bins (280 or 168). Bin i
        // belongs to part i·parts/840.
        std::vector<float> o (840);
        for (int i = 0; i < 840; ++i)
            o[(size_t) i] = f.levels[(size_t) (i * parts / 840)];
        const auto r = vyrSection::detect (o, mn, f.wanted);
        ASSERT_EQ (r.count, (int) f.classes.size());
        for (int k = 0; k + 1 < r.count; ++k)
            EXPECT_NEAR (r.cues[(size_t) k], (k + 1) / (float) parts, 2.0f / 840.0f);
        for (int k = 0; k < r.count; ++k)
        {
            EXPECT_EQ (r.classes[(size_t) k], f.classes[(size_t) k]) << k;
            EXPECT_EQ (r.presets[(size_t) k], f.presets[(size_t) k]) << k;
        }
    }

    // Silence: one medium section with the floor levels.
    const std::vector<float> silent (800, 0.0f);
    // Negative, zero and oversized section requests all give one section on silence.
    for (int wanted : { -2, 0, 1, 4 })
    {
        const auto s = vyrSection::detect (silent, silent, wanted);
        EXPECT_EQ (s.count, 1);
        EXPECT_EQ (s.classes[0], 1);
        EXPECT_EQ (s.presets[0], 12);
        // The expected loudness is a −100 floor less the 0.691 offset seen in the loud-half check.
        EXPECT_NEAR (s.overallLufs, -100.691f, 1e-4f);
        EXPECT_EQ (s.overallCrest, 0.0f);
    }
    // A very short overview is never split; the minima count for the crest when present.
    EXPECT_EQ (vyrSection::detect ({ 0.1f, 0.9f, 0.1f, 0.9f, 0.1f, 0.9f, 0.1f, 0.9f, 0.1f, 0.9f }, {}, 7).count, 1);
    // The maxima are 0.1 and the minima −0.8. The expected crest of 20·log10(0.8 / 0.1) ≈ 18.06 dB
    // shows the minima's magnitude counts as the peak.
    const auto crest = vyrSection::detect (std::vector<float> (100, 0.1f), std::vector<float> (100, -0.8f), 1);
    EXPECT_NEAR (crest.overallCrest, 20.0f * std::log10 (0.8f / 0.1f), 0.1f); // the envelope's first bins rise from 0
}

TEST (SectionDetection, LoadedFileGetsSectionsLanesAndKeepsThemInTheState)
{
    vyrTestFiles::ScratchDir tmp;
    auto file = tmp["halves.wav"];
    // Four seconds at 44.1 kHz is 176400 frames per channel.
    const int frames = 44100 * 4;
    vyrTestFiles::writeSine (file, 44100.0, 2, frames, 220.0, 1.0f);
    {
        // Scale the first half down to a quiet verse.
        auto d = vyrTestFiles::readAll (file);
        // This applyGain overload scales every channel over samples 0 to frames / 2. The second
        // half keeps full level.
        d.audio.applyGain (0, frames / 2, 0.05f);
        vyrTestFiles::writeWav (file, 44100.0, 2, frames, [&d] (int ch, int i)
                                { return d.audio.getSample (ch, i); });
    }

    auto p = vyrTest::makeProcessor (0, juce::AudioProcessor::wrapperType_Standalone);
    // Count 2 and letter 5 at slot 4 are set before loading. The test then checks that detection
    // sets the count and leaves slots past it alone.
    p->section.count = 2;
    p->section.letters[4] = 5;
    p->loadAudioFile (file);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    EXPECT_TRUE (p->sectionAnalysed);
    EXPECT_TRUE (p->section.enabled);
    EXPECT_TRUE (p->section.autoRide);
    ASSERT_EQ (p->section.count, 2);
    EXPECT_NEAR (p->section.cues[0], 0.5f, 0.01f);
    EXPECT_EQ (p->section.letters[0], 9);
    EXPECT_EQ (p->section.letters[1], 1);
    EXPECT_EQ (p->section.letters[4], 5) << "letters past the count keep their presets";
    EXPECT_EQ (p->sectionClass[0], 0);
    EXPECT_EQ (p->sectionClass[1], 2);
    // autoFx follows the effect levels found in the generated case: strongly negative in the quiet
    // half and positive in the loud half.
    EXPECT_LT (sampleAutomation (p->section.autoFx, 0.2f), -10.0f);
    EXPECT_GT (sampleAutomation (p->section.autoFx, 0.8f), 10.0f);
    EXPECT_EQ (sampleAutomation (p->section.autoIn, 0.8f), 0.0f);

    // The state is round-tripped into a fresh processor. The count, cue, letters and the shape of
    // autoFx must survive. The samples at 0.45 to 0.55 fall inside the transition around the cue.
    juce::MemoryBlock state;
    p->getStateInformation (state);
    auto q = vyrTest::makeProcessor (0);
    q->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (q->section.count, 2);
    EXPECT_NEAR (q->section.cues[0], p->section.cues[0], 1e-4f);
    EXPECT_EQ (q->section.letters[0], 9);
    EXPECT_EQ (q->section.autoFx.size(), p->section.autoFx.size());
    for (float x : { 0.1f, 0.45f, 0.5f, 0.55f, 0.9f })
        EXPECT_NEAR (sampleAutomation (q->section.autoFx, x), sampleAutomation (p->section.autoFx, x), 0.05f);

    // Without a file nothing changes.
    auto r = vyrTest::makeProcessor (0);
    // An overview is filled by hand, but no file was loaded. detectSections must leave
    // sectionAnalysed false.
    r->overviewMax.assign (800, 0.5f);
    r->detectSections();
    EXPECT_FALSE (r->sectionAnalysed);
}

// No section is shorter than a loudness reading needs (0.4 s): a file shorter than two of them
// gets one plain section and a notice saying why; a longer one gets fewer sections than asked
// rather than slivers.
TEST (SectionDetection, SectionsNeverShorterThanALoudnessReading)
{
    vyrTestFiles::ScratchDir tmp;
    struct Case { double seconds; int most; bool notice; };
    // 0.2 s and 0.79 s are both under two readings (0.8 s), so they expect a single section with a
    // notice. 1.0 s allows at most 2 sections and 2.0 s at most 2.0 / 0.4 = 5.
    for (const auto& c : { Case { 0.2, 1, true }, Case { 0.79, 1, true }, Case { 1.0, 2, false }, Case { 2.0, 5, false } })
    {
        SCOPED_TRACE (c.seconds);
        // Level steps every tenth of a second: plenty to split on.
        const int frames = (int) std::lround (c.seconds * 8000.0);
        vyrTestFiles::writeWav (tmp["steps.wav"], 8000.0, 1, frames, [] (int, int i)
                                { return 0.1f * (1 + (i / 800) % 5) * (i % 2 ? 1.0f : -1.0f); });
        auto p = vyrTest::makeProcessor (0, juce::AudioProcessor::wrapperType_Standalone);
        p->section.count = 6;
        p->loadAudioFile (tmp["steps.wav"]);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        const auto& s = p->section;
        EXPECT_GE (s.count, 1);
        EXPECT_LE (s.count, c.most);
        // Section k runs from the previous cue (or 0) to its own cue (or 1). Its length in seconds
        // must reach 0.4, less an allowance of 1.5·seconds/800. For 2.0 s that allowance is
        // 0.00375 s.
        for (int k = 0; k < s.count && ! c.notice; ++k)
        {
            const float a = k == 0 ? 0.0f : s.cues[k - 1], b = k == s.count - 1 ? 1.0f : s.cues[k];
            EXPECT_GE ((b - a) * c.seconds, 0.4 - 1.5 * c.seconds / 800.0) << "section " << k;
        }
        EXPECT_EQ (p->sectionNotice.isNotEmpty(), c.notice);
        EXPECT_EQ (p->sectionAnalysed, ! c.notice);
        EXPECT_EQ (p->section.autoRide, ! c.notice) << "the lanes ride only sections that were found";
        if (c.notice)
        {
            EXPECT_EQ (p->sectionNotice, "Too short for sections: steps.wav lasts " + juce::String (c.seconds, 2) + " s, a section needs 0.4 s");
            // When the file is too short, all three lanes must read 0 at every probed time, so no
            // leftover automation rides the single section.
            for (const auto* lane : { &s.autoFx, &s.autoIn, &s.autoOut })
                for (float t : { 0.0f, 0.3f, 0.7f, 1.0f })
                    EXPECT_EQ (sampleAutomation (*lane, t), 0.0f);
        }
    }
}

TEST (SectionDetection, DamagedLayoutNeverIndexesPastTheArrays)
{
    // A layout as a damaged editor or state could leave it: counts, letters and assignments far
    // out of range, cues out of order.
    auto p = vyrTest::makeProcessor (0, juce::AudioProcessor::wrapperType_Standalone);
    vyrTest::prepare (*p, 44100.0, 512);
    auto& s = p->section;
    // liveFollow and autoRide make block processing read the damaged cues, letters and
    // assignments.
    s.enabled = s.liveFollow = s.autoRide = true;
    s.count = 1000;
    for (int k = 0; k < 7; ++k)
    {
        s.assign[k] = k % 2 == 0 ? 99 : -7;
        s.letters[k] = k % 2 == 0 ? 4000 : -30;
    }
    const float cues[6] = { 0.9f, 0.1f, 0.5f, 0.3f, 2.0f, -1.0f };
    std::copy (cues, cues + 6, s.cues);
    // The damaged layout is published to the processing chain before any block runs.
    p->publishChainShared();

    juce::AudioBuffer<float> block (2, 512);
    for (int i = 0; i <= 40; ++i)
    {
        vyrTestSignals::fillNoiseAllChannels (block, i, 0.3f);
        // The third argument steps from 0.0 to 1.0 over 41 blocks. The playback position therefore
        // crosses every cue, including both ends and the out-of-range ones.
        p->processMasteredBlock (block, true, i / 40.0);
        ASSERT_TRUE (vyrTestSignals::allFinite (block));
    }
    EXPECT_GE (p->sectionCurrent, 0);
    // Whatever the damaged layout, the current section must stay within the seven slots 0..6.
    EXPECT_LE (p->sectionCurrent, 6);

    // Detection on such a layout asks for at most seven sections.
    vyrTestFiles::ScratchDir tmp;
    // This is an 8 s file whose amplitude steps every second, cycling 0.05 to 0.2. The count is
    // reset to 1000 first, so detection starts from an oversized request.
    vyrTestFiles::writeWav (tmp["steps.wav"], 8000.0, 1, 8000 * 8, [] (int, int i)
                            { return 0.05f * (1 + (i / 8000) % 4) * (i % 2 ? 1.0f : -1.0f); });
    s.count = 1000;
    p->loadAudioFile (tmp["steps.wav"]);
    ASSERT_TRUE (p->fileLoaded);
    EXPECT_GE (p->section.count, 1);
    EXPECT_LE (p->section.count, 7);
    for (int k = 0; k < p->section.count; ++k)
    {
        EXPECT_GE (p->section.letters[k], 0);
        // Detected letters must fall within 0..16, overwriting the 4000 and −30 left in the
        // damaged slots.
        EXPECT_LE (p->section.letters[k], 16);
    }
    EXPECT_TRUE (inTimeOrder (p->section.autoFx));
}
