// The main view at 1168 x 720: one full paint with audio-fed meters, and what its timers cost
// fresh, with a style applied (its sparks fly at rest) and while the processor plays program
// material. One timer round is a tick of every timer of the view (its own and its controls') and a
// paint of the part of the view that round marked dirty. The processor is fed between rounds with
// the timing paused.
#include "BenchUi.h"
#include "Core/PluginProcessor.h"
#include "Ui/Foundation/VyrLookAndFeel.h"
#include "Ui/MainView/BasicMasteringView.h"
#include "Ui/Shell/PluginEditor.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
// A click on a style chip, as the user makes it: the style's recipe moves the QUARN and SPACE
// amounts, so both controls' sparks fly from then on, also at rest.
void applyStyle (BasicMasteringView& view) { view.styleChips[2].onClick(); }

// The view's clock in the timer rounds: a thirtieth of a second further each round, so the motes
// drift as between two real timer rounds, however fast the benchmark runs them.
double roundClockMs = 1.0e6;
double roundClock() { return roundClockMs; }

struct MainViewRig
{
    juce::SharedResourcePointer<VyrLookAndFeel> lnf; // fonts resolve as in the editor
    std::unique_ptr<VyrAudioProcessor> proc = std::make_unique<VyrAudioProcessor> (15);
    std::unique_ptr<BasicMasteringView> view;
    VyrProgramLoop program;

    // Silent and fresh, or with a style applied; playing: program material, a style, full boost and
    // some effect.
    MainViewRig (bool playing, bool style) : program (! playing)
    {
        proc->setPlayConfigDetails (2, 2, 48000.0, 512);
        proc->prepareToPlay (48000.0, 512);
        view = std::make_unique<BasicMasteringView> (*proc);
        view->setSize (1168, 720);
        if (style)
            applyStyle (*view);
        if (playing)
        {
            view->setChoice ("masterStyle", 2);
            for (auto [id, v] : { std::pair { "quarn_boost", 1.0f }, std::pair { "masterTrim", 18.0f } })
                if (auto* p = proc->apvts.getParameter (id))
                    p->setValueNotifyingHost (p->convertTo0to1 (v));
        }
        for (int i = 0; i < 60; ++i)
            feed (1);
    }
    ~MainViewRig()
    {
        view.reset();
        proc->releaseResources();
    }

    // Blocks of audio through the processor (what plays between two timer rounds).
    void feed (int blocks) { program.play (*proc, blocks); }

    void tickAll()
    {
        view->tick();
        view->quarn.tick();
        view->space.tick();
        view->effectGauge.tick();
        view->inMeter->tick();
        view->outMeter->tick();
    }
};
}

static void BM_PaintMainViewFull (benchmark::State& state)
{
    MainViewRig rig (true, false);
    rig.tickAll();
    juce::Image image (juce::Image::ARGB, 1168, 720, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        rig.view->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
BENCHMARK (BM_PaintMainViewFull)->Unit (benchmark::kMicrosecond);

// A window root that keeps what its children ask to repaint, as a window does until its next paint.
// (The controls' timers repaint only while their window shows.)
struct RepaintRecorder : juce::Component
{
    struct Record : juce::CachedComponentImage
    {
        explicit Record (RepaintRecorder& o) : owner (o) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            owner.asked.add (area.getIntersection (owner.getLocalBounds()));
            return false; // the window itself is never painted: the round paints what was asked
        }
        void releaseResources() override {}
        RepaintRecorder& owner;
    };
    RepaintRecorder() { setCachedComponentImage (new Record (*this)); }
    ~RepaintRecorder() override { setCachedComponentImage (nullptr); }
    juce::RectangleList<int> asked;
};

// One round of every timer at the fastest rate (30 Hz) and a paint of what that round asked to
// repaint, as a window paints it: the view and its children clipped to the asked region. Reports
// `cpu%`, the share of one core of 30 such rounds a second (an upper bound: the view's own timer
// runs at 16 Hz and the SPACE control's at 24 Hz), and `px`, the pixels a round repaints. Needs an
// X display, as the editor benchmark below.
static void BM_MainViewTimerRound (benchmark::State& state)
{
    if (! vyrBenchHasDisplay (state))
        return;
    const bool playing = state.range (0) != 0;
    MainViewRig rig (playing, state.range (1) != 0);
    RepaintRecorder root;
    root.setSize (1168, 720);
    root.addAndMakeVisible (*rig.view);
    root.setVisible (true);
    root.addToDesktop (0);
    rig.view->clock = &roundClock;
    juce::Image image (juce::Image::ARGB, 1168, 720, true);
    {
        juce::Graphics g (image);
        rig.view->paintEntireComponent (g, true);
    }
    rig.tickAll();
    root.asked.clear();
    double seconds = 0.0, pixels = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.feed (3); // 32 ms of audio between two rounds
        state.ResumeTiming();
        roundClockMs += 1000.0 / 30.0;
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        rig.tickAll();
        if (! root.asked.isEmpty())
        {
            juce::Graphics g (image);
            g.reduceClipRegion (root.asked);
            rig.view->paintEntireComponent (g, true);
            for (auto r : root.asked)
                pixels += (double) r.getWidth() * r.getHeight();
            root.asked.clear();
        }
        seconds += (juce::Time::getMillisecondCounterHiRes() - t0) * 0.001;
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    root.removeFromDesktop();
    root.removeChildComponent (rig.view.get());
    const auto rounds = (double) juce::jmax<benchmark::IterationCount> (1, state.iterations());
    state.counters["cpu%"] = 100.0 * 30.0 * seconds / rounds;
    state.counters["px"] = pixels / rounds;
}
BENCHMARK (BM_MainViewTimerRound)->Args ({ 0, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 })->ArgNames ({ "playing", "style" })->Unit (benchmark::kMicrosecond);

// The editor as a host shows it: product 15's whole editor on the screen (needs an X display, e.g.
// under xvfb-run), the real message loop running for three seconds while another thread plays
// blocks through the processor at real-time pace. `msg%` is the CPU time the message thread spent
// (its own clock, so time spent waiting for events does not count) per second of wall time: the
// measured share of one core that the open editor costs the host's message thread.
static void BM_EditorOpenMessageThread (benchmark::State& state)
{
    if (! vyrBenchHasDisplay (state))
        return;
    const bool playing = state.range (0) != 0;
    MainViewRig rig (playing, false);
    rig.view.reset(); // the editor builds its own view
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig.proc->createEditorIfNeeded());
    if (auto* e = dynamic_cast<VyrAudioProcessorEditor*> (editor.get()); e != nullptr && e->shell.mainView != nullptr && state.range (1) != 0)
        applyStyle (*e->shell.mainView);
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    vyrMeasureMessageThread (state, [&rig] { rig.feed (1); });
    editor.reset();
}
BENCHMARK (BM_EditorOpenMessageThread)
    ->Args ({ 0, 0 })
    ->Args ({ 0, 1 })
    ->Args ({ 1, 1 })
    ->ArgNames ({ "playing", "style" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
