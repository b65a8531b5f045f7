/*
 * Drives the limiter module panel and its meter bay with synthetic mouse events on a Desk, then
 * reads the written limiter parameters, gesture counts, rendered pixels and laid-out rectangles
 * back. LimiterFixture makes a limiter processor, sets its theme, prepares it and only then builds
 * and sizes the panel; its destructor takes them down in the opposite order. Most tests click or
 * drag at a pill or rectangle the panel exposes and read the raw parameter. Others push audio
 * through processBlock first, either to measure the output peak or to make the meters move before
 * a render.
 */
#include "PanelTestUtil.h"
#include "Ui/ModulePanels/LimiterPanel.h"

using namespace vyrGui;
using namespace vyrPanelTest;
using vyrTest::setParam;

namespace
{
// Passed with a click on the input fader, where it resets the gain instead of setting it from the
// position.
const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

// Owns one processor and the panel built on it; every test starts from a fresh pair at the 900 x
// 500 size that the layout expectations are written for.
struct LimiterFixture
{
    // Built by the default member initializer, so the processor exists before the constructor body
    // sets its theme and builds the panel from it.
    std::unique_ptr<VyrAudioProcessor> proc = makeProcessor (vyrProducts::limiter);
    std::unique_ptr<LimiterPanel> panel;

    // The theme is set before prepare and before the panel exists, so the panel is constructed
    // with that identity already in place rather than switching to it later.
    explicit LimiterFixture (int theme = 0)
    {
        proc->themeIndex = theme;
        vyrTest::prepare (*proc, kRate, kBlock);
        panel = std::make_unique<LimiterPanel> (*proc);
        panel->setBounds (0, 0, 900, 500);
    }
    // The panel, which was made from *proc, is destroyed before the processor releases its
    // resources; the member order would otherwise destroy the panel only after this body has run.
    ~LimiterFixture()
    {
        panel.reset();
        proc->releaseResources();
    }
    // Linear search over the panel's pills by group and index. A miss records a non-fatal failure
    // and returns a function-local static default pill, so the calling test goes on with that
    // pill's bounds instead of crashing.
    const LimiterPill& pill (int group, int index) const
    {
        for (const auto& p : panel->pills)
            if (p.group == group && p.index == index)
                return p;
        static LimiterPill none;
        ADD_FAILURE() << "no pill " << group << "/" << index;
        return none;
    }
    // Turns a rectangle given in meter-bay coordinates into its centre in panel coordinates. For
    // example, rectangle (10, 20, 40, 10) with the bay at (16, 48) becomes (26, 68, 40, 10), whose
    // centre is (46, 73).
    juce::Point<float> inBay (juce::Rectangle<int> r) const { return (r + panel->meterBay.getPosition()).getCentre().toFloat(); }
    float raw (const char* id) const { return paramValue (*proc, id); }
};

// Peak of the processor's output over a second of a loud sine, after half a second of settling.
float measuredPeakDb (VyrAudioProcessor& p)
{
    // One stereo block is reused; processBlock works in place, so it is refilled with fresh sine
    // on every pass.
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < 150; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            vyrTestSignals::fillSine (block, ch, 220.0, kRate, 1.4f, b * kBlock * 2.0 * juce::MathConstants<double>::pi * 220.0 / kRate);
        p.processBlock (block, midi);
        // Only channel 0 is read, and only after processing, so the peak is that of the limiter's
        // output.
        if (b >= 50)
            peak = juce::jmax (peak, block.getMagnitude (0, kBlock));
    }
    // A silent output gives JUCE's default floor of -100 dB instead of minus infinity.
    return juce::Decibels::gainToDecibels (peak);
}
}

//==============================================================================
TEST (LimiterMeterBay, ScaleFloorsAndTexts)
{
    // Scale indices map to meter floors; index 9 is expected to give the same -24 dB floor as
    // index 0.
    EXPECT_EQ (LimiterMeterBay::floorOfScale (0), -24.0f);
    EXPECT_EQ (LimiterMeterBay::floorOfScale (3), -12.0f);
    EXPECT_EQ (LimiterMeterBay::floorOfScale (5), -20.0f);
    EXPECT_EQ (LimiterMeterBay::floorOfScale (9), -24.0f);
    // percentOf places a level between the floor and 0 dB: -3 dB on a -12 floor is (−3 + 12) / 12
    // = 75 %, and -0.1 dB on a -24 floor is 23.9 / 24 ≈ 99.583 %. A NaN level reads as 0 %.
    EXPECT_NEAR (LimiterMeterBay::percentOf (-3.0f, -12.0f), 75.0f, 1e-4f);
    EXPECT_NEAR (LimiterMeterBay::percentOf (-12.0f, -12.0f), 0.0f, 1e-4f);
    EXPECT_NEAR (LimiterMeterBay::percentOf (-0.1f, -24.0f), 99.5833f, 1e-3f);
    EXPECT_EQ (LimiterMeterBay::percentOf (std::nanf (""), -24.0f), 0.0f);
    // The reset value of the maxima, -120, shows a fixed symbol rather than a number. Any other
    // value shows one decimal, so -6.04 becomes "-6.0". The loudness text does the same for -100
    // and rounds -14.26 to "-14.3".
    EXPECT_EQ (LimiterMeterBay::maxText (-120.0f), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")));
    EXPECT_EQ (LimiterMeterBay::maxText (-6.04f), "-6.0");
    EXPECT_EQ (LimiterMeterBay::lufsText (-100.0f), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")));
    EXPECT_EQ (LimiterMeterBay::lufsText (-14.26f), "-14.3");
}

// Program audio first pushes the maxima and the integrated loudness above the two thresholds
// checked below, so a reset is visible as a drop to the reset values.
TEST (LimiterMeterBay, ReadoutClicksResetMaximaAndLoudness)
{
    LimiterFixture f;
    Desk desk (*f.panel);
    Program program;
    play (*f.proc, program, 200, {}, 0.8f);
    auto& mb = f.proc->liveChain.limiter.meterBlock;
    ASSERT_GT (mb.maxIn.load(), -30.0f);
    ASSERT_GT (mb.lufsIntegrated.load(), -60.0f);
    render (*f.panel); // records the hit areas

    // A caption does nothing; a value resets all four maxima.
    auto& bay = f.panel->meterBay;
    // This point lies 7 px above the first value's hit rectangle, on its caption, in panel
    // coordinates; clicking there leaves the maxima alone.
    desk.click ({ f.inBay (bay.maxHitRects[0]).x, (float) (bay.maxHitRects[0].getY() + bay.getY() - 7) });
    EXPECT_GT (mb.maxIn.load(), -30.0f);
    // Any value cell resets all four maxima together: levels to -120 and gain reduction to 0.
    desk.click (f.inBay (bay.maxHitRects[3]));
    EXPECT_EQ (mb.maxIn.load(), -120.0f);
    EXPECT_EQ (mb.maxOut.load(), -120.0f);
    EXPECT_EQ (mb.maxGr.load(), 0.0f);
    EXPECT_EQ (mb.maxTruePeak.load(), -120.0f);

    // The loudness reset is separate from the maxima: LUFS readings go to -100 and the loudness
    // range to 0.
    desk.click (f.inBay (bay.resetRect));
    EXPECT_EQ (mb.lufsIntegrated.load(), -100.0f);
    EXPECT_EQ (mb.lufsShort.load(), -100.0f);
    EXPECT_EQ (mb.lra.load(), 0.0f);
}

// Checks the input-gain fader's position-to-gain mapping at set points, the clamping at both ends,
// the two reset clicks and the drawing above the track's range.
TEST (LimiterMeterBay, FaderMapsTheTrackAndResets)
{
    LimiterFixture f;
    Desk desk (*f.panel);
    auto& fader = f.panel->meterBay.inFader;
    // trackArea is in fader coordinates; origin is the fader's offset inside the panel, taken from
    // screen positions so any nesting between them is accounted for.
    const auto track = fader.trackArea();
    const auto origin = fader.getScreenPosition() - f.panel->getScreenPosition();
    // Places a point on the track's centre line at a fraction of its height from the top;
    // fractions outside 0 to 1 land above or below the track.
    auto at = [&] (float fraction) { return juce::Point<float> ((float) origin.x + track.getCentreX(), (float) origin.y + track.getY() + fraction * track.getHeight()); };

    const struct
    {
        const char* where;
        juce::Point<float> point;
        float db;
    } cases[] = {
        { "top", at (0.0f), 12.0f },
        { "three quarters up", at (0.25f), 0.0f },
        { "bottom", at (1.0f), -60.0f },
        { "dragged above the track", at (-0.3f), 12.0f },
        { "dragged below the track", at (1.3f), -60.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // Each case starts from 5 dB, a value none of the cases expects, so a matching result can
        // only come from that case's drag. A new counter per case keeps its gesture counts to that
        // drag alone.
        setParam (*f.proc, "limiter_inputGain", 5.0f);
        GestureCounter gestures (*f.proc);
        // Every case presses in the track and drags to its point: the whole drag is one gesture.
        desk.move (at (0.5f));
        desk.press (at (0.5f));
        desk.drag (c.point);
        desk.release (c.point);
        // Allows about 0.05 dB between the written gain and the expected value.
        EXPECT_NEAR (f.raw ("limiter_inputGain"), c.db, 0.051f);
        EXPECT_EQ (gestures.begins ("limiter_inputGain"), 1);
        EXPECT_EQ (gestures.ends ("limiter_inputGain"), 1);
    }

    // Both an alt-click and a double-click reset to 0 dB from -20 dB. They land at 0.6 and 0.9 of
    // the track, where a plain press would set a low gain instead.
    setParam (*f.proc, "limiter_inputGain", -20.0f);
    desk.click (at (0.6f), alt);
    EXPECT_EQ (f.raw ("limiter_inputGain"), 0.0f);
    setParam (*f.proc, "limiter_inputGain", -20.0f);
    desk.doubleClick (at (0.9f));
    EXPECT_EQ (f.raw ("limiter_inputGain"), 0.0f);

    // A gain beyond the track's top (the input reaches +24 dB) keeps the cap inside the track.
    setParam (*f.proc, "limiter_inputGain", 12.0f);
    const auto atTop = render (fader);
    setParam (*f.proc, "limiter_inputGain", 20.0f);
    const auto beyond = render (fader);
    const auto trackPixels = track.toNearestInt();
    for (int y = 0; y < trackPixels.getBottom(); ++y)
        for (int x = 0; x < fader.getWidth(); ++x)
            ASSERT_EQ (atTop.getPixelAt (x, y), beyond.getPixelAt (x, y)) << x << "," << y;
    // One percent of the track height below its top reads 11.5 dB.
    EXPECT_NEAR (fader.gainAtY (track.getY() + 0.01f * track.getHeight()), 11.5f, 0.051f);
}

//==============================================================================
TEST (LimiterPanel, LayoutAtItsSize)
{
    // At the fixture's 900 px width the power button sits 16 px from the right edge: x = 900 − 16
    // − 86 = 798.
    LimiterFixture f;
    auto& p = *f.panel;
    EXPECT_EQ (p.powerButton.getBounds(), juce::Rectangle<int> (900 - 16 - 86, 15, 86, 26));
    EXPECT_EQ (p.meterBay.getBounds(), juce::Rectangle<int> (16, 48, 260, 440));
    ASSERT_EQ (p.knobs.size(), 7u);
    // The third knob shows its value in seconds, and the manual-release button is placed relative
    // to that knob, 2 px above its bottom.
    EXPECT_TRUE (p.knobs[2]->showSeconds);
    EXPECT_EQ (p.manualButton.getY(), p.knobs[2]->getBottom() - 2);
    // Twenty-eight pills in seven groups of 5, 4, 3, 3, 4, 3 and 6. Each must lie inside the
    // panel, and the pairwise check (each pair once) proves that no two overlap.
    EXPECT_EQ (p.pills.size(), 5u + 4 + 3 + 3 + 4 + 3 + 6);
    for (size_t i = 0; i < p.pills.size(); ++i)
    {
        EXPECT_TRUE (p.getLocalBounds().contains (p.pills[i].bounds)) << p.pills[i].label;
        for (size_t j = i + 1; j < p.pills.size(); ++j)
            EXPECT_FALSE (p.pills[i].bounds.intersects (p.pills[j].bounds)) << p.pills[i].label << " " << p.pills[j].label;
    }
    // Vertical order: the morph strip ends above the style row, and the last scale pill ends at or
    // above the status line.
    EXPECT_LT (p.morphStripRect.getBottom(), f.pill (LimiterPill::style, 0).bounds.getY());
    EXPECT_LE (f.pill (LimiterPill::scale, 5).bounds.getBottom(), p.statusRect.getY());

    // A narrow panel still lays the style row out over 158 px, pills at least 32 wide.
    p.setBounds (0, 0, 420, 500);
    // setBounds lays the panel out again at the narrow width before the pill widths are read.
    for (const auto& pill : p.pills)
        EXPECT_GE (pill.bounds.getWidth(), 32) << pill.label;
}

// A style pill writes the style and its morph position as the same index, then that style's recipe
// values. For WARM the recipe keeps manual release, so the release knob stays enabled. The written
// parameters produce exactly one mix gesture, and every begun gesture is ended.
TEST (LimiterPanel, StylePillsWriteTheirRecipes)
{
    LimiterFixture f;
    Desk desk (*f.panel);
    GestureCounter gestures (*f.proc);
    desk.click (centreOf (f.pill (LimiterPill::style, 3).bounds)); // WARM
    EXPECT_EQ (f.raw ("limiter_style"), 3.0f);
    EXPECT_EQ (f.raw ("limiter_stylePos"), 3.0f);
    EXPECT_NEAR (f.raw ("limiter_mix"), 88.0f, 1e-4f);
    EXPECT_NEAR (f.raw ("limiter_ceiling"), -1.5f, 1e-4f);
    EXPECT_NEAR (f.raw ("limiter_release"), 0.18f, 1e-4f);
    EXPECT_EQ (f.raw ("limiter_releaseMode"), 0.0f);
    EXPECT_TRUE (f.panel->knobs[2]->slider.isEnabled());
    EXPECT_EQ (gestures.begins ("limiter_mix"), 1);
    EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());

    // MODERN's recipe switches to automatic release, which disables the release knob.
    desk.click (centreOf (f.pill (LimiterPill::style, 2).bounds)); // MODERN
    EXPECT_EQ (f.raw ("limiter_releaseMode"), 1.0f);
    EXPECT_FALSE (f.panel->knobs[2]->slider.isEnabled());
    EXPECT_EQ (f.raw ("limiter_stereoLink"), 100.0f);
    EXPECT_EQ (f.raw ("limiter_outputGain"), 0.0f);

    // Man / Auto switch the release mode and the Release knob.
    desk.click (centreOf (f.panel->manualButton.getBounds()));
    EXPECT_EQ (f.raw ("limiter_releaseMode"), 0.0f);
    EXPECT_TRUE (f.panel->knobs[2]->slider.isEnabled());

    // Choice pills and switches.
    desk.click (centreOf (f.pill (LimiterPill::oversampling, 2).bounds));
    EXPECT_EQ (f.raw ("limiter_oversampling"), 2.0f);
    desk.click (centreOf (f.pill (LimiterPill::switches, 1).bounds));
    EXPECT_EQ (f.raw ("limiter_dcBlocker"), 0.0f);
    desk.click (centreOf (f.pill (LimiterPill::scale, 3).bounds));
    EXPECT_EQ (f.raw ("limiter_scale"), 3.0f);
}

// Checks the morph strip's position mapping, the interpolation between neighbouring styles,
// gesture balance across a drag, and how the crossfade switch works with the style pills.
TEST (LimiterPanel, MorphStripAndCrossfade)
{
    LimiterFixture f;
    Desk desk (*f.panel);
    const auto strip = f.panel->morphStripRect;
    // The extra 0.01 px keeps each point inside the strip's fraction rather than on a boundary. By
    // the cases below, the morph position follows 5 × fraction − 0.5 and does not go below 0: 0.3
    // gives 1, 0.4 gives 1.5 and 0.9 gives 4.
    auto at = [&] (float fraction) { return juce::Point<float> ((float) strip.getX() + fraction * (float) strip.getWidth() + 0.01f, (float) strip.getCentreY()); };

    // A click on the strip turns the crossfade on. At position 0 the values are those of style 0,
    // whose ceiling is -1 dB.
    desk.click (at (0.0f));
    EXPECT_EQ (f.raw ("limiter_styleXfade"), 1.0f);
    EXPECT_EQ (f.raw ("limiter_stylePos"), 0.0f);
    EXPECT_NEAR (f.raw ("limiter_ceiling"), -1.0f, 1e-4f);

    desk.click (at (0.3f));
    EXPECT_NEAR (f.raw ("limiter_stylePos"), 1.0f, 0.011f);
    EXPECT_EQ (f.raw ("limiter_style"), 1.0f);
    EXPECT_NEAR (f.raw ("limiter_inputGain"), 2.0f, 0.051f);

    // Halfway between styles 1 and 2 the continuous values are blended: input gain is 2.5 dB
    // against 2 dB at position 1. The discrete ones, style and release mode, take style 2's values
    // at 1.5.
    desk.click (at (0.4f));
    EXPECT_NEAR (f.raw ("limiter_stylePos"), 1.5f, 0.011f);
    EXPECT_NEAR (f.raw ("limiter_inputGain"), 2.5f, 0.051f);
    EXPECT_NEAR (f.raw ("limiter_ceiling"), -0.4f, 0.026f);
    EXPECT_NEAR (f.raw ("limiter_release"), 0.065f, 0.0026f);
    EXPECT_NEAR (f.raw ("limiter_lookahead"), 2.5f, 1e-4f);
    EXPECT_EQ (f.raw ("limiter_style"), 2.0f);
    EXPECT_EQ (f.raw ("limiter_releaseMode"), 1.0f);

    // A drag across the strip is one gesture per written parameter.
    {
        GestureCounter gestures (*f.proc);
        desk.move (at (0.1f));
        desk.press (at (0.1f));
        for (float q : { 0.2f, 0.5f, 0.7f, 0.9f })
            desk.drag (at (q));
        desk.release (at (0.9f));
        EXPECT_NEAR (f.raw ("limiter_stylePos"), 4.0f, 0.011f);
        EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());
    }

    // With the crossfade on a style pill moves the morph; switching it off snaps to the style's recipe.
    desk.click (centreOf (f.pill (LimiterPill::style, 1).bounds));
    // With the crossfade on, the pill moves the morph to exactly its index.
    EXPECT_NEAR (f.raw ("limiter_stylePos"), 1.0f, 1e-4f);
    // This gain is set by hand, so a return to 2 dB after the switch shows that the recipe was
    // written again.
    setParam (*f.proc, "limiter_inputGain", 9.0f);
    desk.click (centreOf (f.panel->xfadeRect));
    EXPECT_EQ (f.raw ("limiter_styleXfade"), 0.0f);
    EXPECT_NEAR (f.raw ("limiter_inputGain"), 2.0f, 1e-4f);
}

// Segments are joined with the separator in a fixed order: release, link, lookahead, oversampling,
// true peak, DC block, dither, release curve. The true-peak and dither segments appear only when
// enabled. A stereo link of 49 already reads as unlinked. Lookahead shows a decimal only when it
// has one: 2.5 ms against 3 ms.
TEST (LimiterPanel, StatusLineSummarisesTheSettings)
{
    LimiterFixture f;
    const juce::String sep (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
    EXPECT_EQ (f.panel->statusText(), "Release 50 ms" + sep + "Linked" + sep + "Lookahead 0 ms" + sep + "Oversampling 1x" + sep
                                          + "DC Block" + sep + "exp release");
    setParam (*f.proc, "limiter_releaseMode", 1.0f);
    setParam (*f.proc, "limiter_stereoLink", 49.0f);
    setParam (*f.proc, "limiter_lookahead", 2.5f);
    setParam (*f.proc, "limiter_dither", 2.0f);
    setParam (*f.proc, "limiter_noiseShape", 3.0f);
    setParam (*f.proc, "limiter_truePeak", 1.0f);
    EXPECT_EQ (f.panel->statusText(), "Auto release" + sep + "Unlinked" + sep + "Lookahead 2.5 ms" + sep + "Oversampling 1x" + sep
                                          + "True-Peak" + sep + "DC Block" + sep + "Dither 24-bit weighted" + sep + "exp release");
    setParam (*f.proc, "limiter_lookahead", 3.0f);
    EXPECT_TRUE (f.panel->statusText().contains ("Lookahead 3 ms"));
}

// Morph position 1.25 lights both neighbours partly, with unequal fills, while the rest stay
// alike.
TEST (LimiterPanel, CrossfadePillsShowBothNeighbours)
{
    LimiterFixture f;
    setParam (*f.proc, "limiter_styleXfade", 1.0f);
    setParam (*f.proc, "limiter_stylePos", 1.25f);
    const auto img = render (*f.panel);
    auto fill = [&] (int index) {
        const auto b = f.pill (LimiterPill::style, index).bounds;
        // Sampled 3 px inside the pill's left edge at mid height, so the reading is the pill's
        // fill and not its label.
        return pixel (img, b.getX() + 3, b.getCentreY());
    };
    // PUNCHY lit at 75 %, MODERN at 40 %, the others unlit: three different fills, PUNCHY the reddest.
    EXPECT_GT (fill (1).getRed(), fill (2).getRed() + 10);
    EXPECT_GT (fill (2).getRed(), fill (0).getRed() + 5);
    EXPECT_TRUE (colourNear (fill (0), fill (4), 2));
}

// Real mouse: a style pill changes what the limiter does to the audio.
TEST (LimiterPanel, StylePillChangesTheMeasuredOutput)
{
    LimiterFixture f;
    Desk desk (*f.panel);
    // Before the click the output peak sits near -0.1 dB.
    const float before = measuredPeakDb (*f.proc);
    EXPECT_NEAR (before, -0.1f, 0.3f);
    desk.click (centreOf (f.pill (LimiterPill::style, 4).bounds)); // CLASSICAL: ceiling -2 dB
    EXPECT_NEAR (f.raw ("limiter_ceiling"), -2.0f, 1e-4f);
    const float after = measuredPeakDb (*f.proc);
    EXPECT_NEAR (after, -2.0f, 0.3f);
    // The peak must also drop by more than 1.5 dB, so the change is not lost in the 0.3 dB
    // tolerances above.
    EXPECT_LT (after, before - 1.5f);
}

// While inactive, tick does not re-read the parameters, so the power button keeps its on state.
// setActive(true) re-reads them at once, before any tick, and a tick after that begins no gesture.
TEST (LimiterPanel, HiddenPanelLeavesItsTimerIdle)
{
    LimiterFixture f;
    f.panel->setActive (false);
    setParam (*f.proc, "limiter_enabled", 0.0f);
    f.panel->tick();
    EXPECT_TRUE (f.panel->powerButton.getToggleState()); // not re-read while hidden
    Desk desk (*f.panel);
    f.panel->setActive (true);
    EXPECT_FALSE (f.panel->powerButton.getToggleState());
    GestureCounter gestures (*f.proc);
    f.panel->tick();
    EXPECT_EQ (gestures.totalBegins(), 0); // re-reading never writes
}

// Program audio moving the meters, in every identity.
TEST (LimiterPanel, RendersEveryIdentityWithAudioPlaying)
{
    // Renders all six identities; the 6 dB input gain drives the limiter into gain reduction so
    // its meter has something to show.
    for (int theme = 0; theme < 6; ++theme)
    {
        LimiterFixture f (theme);
        setParam (*f.proc, "limiter_inputGain", 6.0f);
        const auto atRest = render (*f.panel);
        Program program;
        play (*f.proc, program, 250, {}, 0.5f);
        const auto img = render (*f.panel);
        const auto bay = f.panel->meterBay.getBounds();
        // grMeterRect is in bay coordinates and is moved into panel coordinates.
        const auto gr = f.panel->meterBay.grMeterRect + bay.getPosition();
        // Counts pixels in the gain-reduction meter that differ by more than 40 from the at-rest
        // colour sampled 4 px above the meter's bottom; more than 20 must have changed.
        EXPECT_GT (countInk (img, gr, pixel (atRest, gr.getCentreX(), gr.getBottom() - 4), 40), 20) << theme;
        savePng (renderOnPage (*f.panel, theme), "panel-limiter-" + juce::String (theme));
    }
}

// The loudness cells keep their values inside: a long reading in a narrow bay takes a smaller
// font, never its neighbour's room, and a low box puts captions beside the values; the help dot
// stays in the title row, off the "INT" caption.
TEST (LimiterMeterBay, LoudnessValuesFitTheirCellsAndTheHelpDotKeepsToTheTitle)
{
    // Three panel sizes, each with three loudness readings written straight into the meter block.
    // Each render lays out the cells afresh before they are inspected.
    LimiterFixture f;
    auto& mb = f.proc->liveChain.limiter.meterBlock;
    for (const juce::Point<int> size : { juce::Point<int> (855, 470), juce::Point<int> (900, 500), juce::Point<int> (700, 420) })
    {
        f.panel->setSize (size.x, size.y);
        for (const float lufs : { -23.4f, -99.9f, -8.1f })
        {
            mb.lufsMomentary = lufs;
            mb.lufsShort = lufs;
            mb.lufsIntegrated = lufs;
            mb.lra = 19.9f;
            render (*f.panel);
            auto& bay = f.panel->meterBay;
            for (int i = 0; i < 4; ++i)
            {
                const auto& cell = bay.loudnessCells[i];
                SCOPED_TRACE (cell.value + " in a bay " + juce::String (bay.getWidth()) + " wide");
                // Each value must fit its area with 2 px to spare in width and 0.5 px in height,
                // and the font must not shrink below 7 px.
                EXPECT_LE (cell.valueFont.getStringWidthFloat (cell.value), cell.valueArea.getWidth() - 2.0f);
                EXPECT_LE (cell.valueFont.getHeight(), cell.valueArea.getHeight() + 0.5f);
                EXPECT_GE (cell.valueFont.getHeight(), 7.0f);
                EXPECT_FALSE (cell.captionArea.intersects (cell.valueArea));
                if (i > 0)
                    EXPECT_LE (bay.loudnessCells[i - 1].valueArea.getRight(), cell.valueArea.getX() + 0.01f);
                EXPECT_FALSE (bay.infoDotRect.intersects (cell.captionArea)) << i;
            }
            // The help dot must sit above the first caption and end left of the reset button.
            EXPECT_LE (bay.infoDotRect.getBottom(), bay.loudnessCells[0].captionArea.getY() + 0.01f);
            EXPECT_LE (bay.infoDotRect.getRight(), (float) bay.resetRect.getX());
        }
    }
}
