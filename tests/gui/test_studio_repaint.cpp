// The studio pages ask to repaint only what changed: shown on the desktop (Xvfb) under a root
// that logs every repaint they ask for, with the pages' timers ticked by hand.
#include "GuiTestUtil.h"
#include "FileTestUtil.h"
#include "RepaintLog.h"
#include "Ui/Foundation/VyrLookAndFeel.h"
#include "Ui/Shell/SignalUtilityPanel.h"
#include "Ui/Studio/FinalOutputPanel.h"
#include "Ui/Studio/MasteredWaveformPanel.h"
#include "Ui/Studio/TapeStrip.h"

#include <vector>

using namespace vyrGui;

namespace
{
std::vector<bool> none (size_t n) { return std::vector<bool> (n, false); }

juce::File writeSong (const vyrTestFiles::ScratchDir& dir)
{
    auto file = dir["song.wav"];
    juce::Random rng (3);
    vyrTestFiles::writeWav (file, 44100.0, 2, 4 * 44100, [&rng] (int, int) { return 0.3f * (rng.nextFloat() * 2.0f - 1.0f); });
    return file;
}
}

TEST (StudioRepaint, MasteredWaveRepaintsOnlyThePlayheadStripsAsItMoves)
{
    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    auto proc = makeProcessor (0);
    vyrTestFiles::ScratchDir dir;
    proc->loadAudioFile (writeSong (dir));
    ASSERT_TRUE (proc->fileLoaded);
    proc->transport.setPosition (1.0); // a quarter of the song: x 208 of the 768-px wave

    RepaintLog spy;
    spy.setSize (800, 430);
    MasteredWaveformPanel panel (*proc);
    panel.setBounds (spy.getLocalBounds());
    spy.addAndMakeVisible (panel);
    Desk desk (spy);
    timerOf (panel).stopTimer();
    const std::vector<juce::Point<int>> wave { { 60, 100 }, { 208, 100 }, { 300, 100 }, { 400, 100 }, { 700, 100 } };

    // Let the model settle (it rebuilds at most every 40 ms after its inputs change).
    for (int i = 0; i < 50; ++i)
    {
        panel.tick();
        if (spy.askedAt (wave) == none (wave.size()))
            break;
        juce::Thread::sleep (20);
    }
    // Nothing moved: a tick leaves the wave area alone (the tape below takes its sample).
    panel.tick();
    EXPECT_EQ (spy.askedAt (wave), none (wave.size()));

    // The playhead moves to the middle (x 400): its old and new strips repaint, nothing between.
    proc->transport.setPosition (2.0);
    panel.tick();
    EXPECT_EQ (spy.askedAt (wave), (std::vector<bool> { false, true, false, true, false }));
}

TEST (StudioRepaint, FinalOutputAtRestPaintsNothingAndAChangedValueOnlyItsAnalyser)
{
    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    auto proc = makeProcessor (0);
    setMeterData (*proc, MeterData::silent);

    RepaintLog spy;
    spy.setSize (900, 360);
    FinalOutputPanel panel (*proc);
    panel.setBounds (spy.getLocalBounds());
    spy.addAndMakeVisible (panel);
    Desk desk (spy);
    timerOf (panel).stopTimer();
    panel.analyzer.stopTimer();
    timerOf (panel.meter).stopTimer();
    auto tickAll = [&]
    {
        panel.tick();
        panel.analyzer.timerCallback();
        panel.meter.tick();
    };
    // The analyser's middle, its loudness box, the meter, the page's header.
    const auto a = panel.analyzer.getBounds(), m = panel.meter.getBounds();
    const std::vector<juce::Point<int>> probes { a.getCentre(), { a.getRight() - 60, a.getY() + 50 }, m.getCentre(), { 100, 20 } };

    for (int i = 0; i < 3; ++i)
    {
        tickAll();
        spy.askedAt ({});
    }
    // Silence at rest: a round of every timer paints nothing.
    tickAll();
    EXPECT_TRUE (spy.asked.isEmpty()) << spy.asked.getBounds().toString();

    // The audio thread goes on processing silence while the transport stands: the scopes' write
    // positions move, yet no trace is drawn in silence and nothing else changes.
    auto& meters = proc->meters;
    for (int i = 0; i < 3; ++i)
    {
        meters.outScopeWrite.store ((meters.outScopeWrite.load() + 512) % VyrMeterEngine::scopeSize);
        meters.inScopeWrite.store ((meters.inScopeWrite.load() + 512) % VyrMeterEngine::scopeSize);
        tickAll();
        EXPECT_TRUE (spy.asked.isEmpty()) << spy.asked.getBounds().toString();
    }

    // A new loudness reading repaints the analyser only.
    proc->meters.lufsShort = -14.0f;
    tickAll();
    EXPECT_EQ (spy.askedAt (probes), (std::vector<bool> { true, true, false, false }));
}

// With the transport stopped the assistant's measurement does not change: the tape takes its
// sample every tick, yet asks for no paint once its picture cannot change, and neither the EQ's
// curve nor the advice is worked out again until something they depend on changes.
TEST (StudioRepaint, TapeAtRestPaintsNothingAndTheAssistantWorksNothingOutAgain)
{
    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    auto proc = makeProcessor (0);
    setMeterData (*proc, MeterData::silent);
    RepaintLog spy;
    spy.setSize (800, 430);
    MasteredWaveformPanel panel (*proc);
    panel.setBounds (spy.getLocalBounds());
    spy.addAndMakeVisible (panel);
    Desk desk (spy);
    timerOf (panel).stopTimer();
    auto& tape = *panel.tape;
    const auto& eq = proc->masteredEnv.eqBalance;
    // Whether the ticks since the last call asked to repaint the tape (its header or its middle);
    // nothing the tape or the panel tracks waits for the paint itself.
    auto tapeAsked = [&]
    {
        const auto t = tape.getBounds();
        const bool hit = spy.asked.containsPoint (t.getPosition() + juce::Point<int> (120, 9)) || spy.asked.containsPoint (t.getCentre());
        spy.asked.clear();
        return hit;
    };
    // The model and the wave settle first (a rebuild waits 40 ms after the last one).
    auto settle = [&]
    {
        for (int i = 0; i < 50; ++i)
        {
            panel.tick();
            if (! tapeAsked())
                return;
            juce::Thread::sleep (20);
        }
    };

    // Closed, the tape shows the latest sample's chips: a repeated sample leaves them.
    settle();
    const auto designs = eq.designs, coachings = panel.coachings;
    EXPECT_GE (designs, 1);
    for (int i = 0; i < 3; ++i)
    {
        panel.tick();
        EXPECT_FALSE (tapeAsked());
    }
    EXPECT_EQ (eq.designs, designs);
    EXPECT_EQ (panel.coachings, coachings);

    // Tall, it shows the whole ring: the picture stands once every held sample is the same.
    panel.cycleTapeMode();
    panel.cycleTapeMode();
    ASSERT_EQ (tape.mode, 2);
    for (int i = 0; i < MasteredWaveformPanel::TapeStrip::ringSize; ++i)
        panel.tick();
    tapeAsked();
    for (int i = 0; i < 3; ++i)
    {
        panel.tick();
        EXPECT_FALSE (tapeAsked());
    }
    EXPECT_EQ (eq.designs, designs);
    EXPECT_EQ (panel.coachings, coachings);

    // A new EQ setting: the curve and the advice are worked out once, and the tape moves on.
    vyrTest::setParam (*proc, "eq_enabled", 1.0f);
    vyrTest::setParam (*proc, "eq_lowGain", 6.0f);
    panel.tick();
    EXPECT_TRUE (tapeAsked());
    EXPECT_EQ (eq.designs, designs + 1);
    EXPECT_EQ (panel.coachings, coachings + 1);
    EXPECT_EQ (tape.chipValue (0), juce::String::formatted ("%+.1f dB", tape.at (tape.sampleCount - 1).subDb));
    EXPECT_NE (tape.at (tape.sampleCount - 1).subDb, tape.at (tape.sampleCount - 2).subDb);
    // The older samples still show the old curve until the ring has moved past them.
    for (int i = 0; i < 5; ++i)
    {
        panel.tick();
        EXPECT_TRUE (tapeAsked());
    }
    EXPECT_EQ (eq.designs, designs + 1);
    EXPECT_EQ (panel.coachings, coachings + 1);
}

TEST (DesktopRepaint, SignalUtilityRepaintsOnlyItsReadoutAsTheLevelsMove)
{
    juce::SharedResourcePointer<VyrLookAndFeel> lnf;
    auto proc = makeProcessor (0);
    RepaintLog spy;
    spy.setSize (620, 400);
    SignalUtilityPanel panel (*proc);
    panel.setBounds (spy.getLocalBounds());
    spy.addAndMakeVisible (panel);
    Desk desk (spy);
    timerOf (panel).stopTimer();
    auto tick = [&] { panel.timerCallback(); };
    ASSERT_FALSE (panel.readoutArea.isEmpty());
    const auto readout = panel.readoutArea.getCentre();
    const std::vector<juce::Point<int>> probes { readout, { 40, 20 }, panel.waveButtons[0].getBounds().getCentre() };

    tick();
    spy.askedAt ({});
    // Nothing moves: the timer asks for no paint.
    for (int i = 0; i < 3; ++i)
    {
        tick();
        EXPECT_EQ (spy.askedAt (probes), none (probes.size()));
    }
    // The generator's levels move: the readout alone repaints.
    proc->utilPeakDb[0] = -12.0f;
    proc->utilRmsDb[1] = -15.0f;
    tick();
    EXPECT_EQ (spy.askedAt (probes), (std::vector<bool> { true, false, false }));
    // A setting changed elsewhere (the waveform) repaints the panel.
    proc->utilWave = 3;
    tick();
    EXPECT_EQ (spy.askedAt (probes), (std::vector<bool> { true, true, true }));
}
