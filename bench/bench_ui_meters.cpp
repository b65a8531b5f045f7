// Paint time of the busiest meters at the sizes the pages give them, with live-looking data:
// one iteration is one full paint of the component into an image (software renderer).
#include "Core/PluginProcessor.h"
#include "Ui/Controls/LedMeter.h"
#include "Ui/Controls/LevelMeterView.h"
#include "Ui/Controls/OutputAnalyzerView.h"
#include "Ui/Controls/VuMeter.h"
#include "Ui/Foundation/VyrLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace
{
// Writes fixed values straight into the meter engine's fields, so every paint draws the same
// busy-looking meters without running any audio through the processor.
void fillMeters (VyrMeterEngine& m)
{
    m.sampleRate = 48000.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        m.inPeak[ch] = 0.5f, m.outPeak[ch] = 0.8f;
        m.inRms[ch] = 0.2f, m.outRms[ch] = 0.3f;
    }
    m.lufsMomentary = -9.5f, m.lufsShort = -11.0f, m.lufsIntegrated = -13.5f;
    {
        // The spectrum is written while holding spectrumLock. The curve falls as 0.3 / (1 +
        // 0.004·i), so bin 250 gets 0.3 / 2 = 0.15.
        const juce::SpinLock::ScopedLockType lock (m.spectrumLock);
        for (int i = 0; i < VyrMeterEngine::spectrumBins; ++i)
            m.spectrum[i] = 0.3f / (1.0f + 0.004f * (float) i);
    }
    for (int i = 0; i < VyrMeterEngine::scopeSize; ++i)
    {
        // A sine advancing 0.03 rad per entry repeats about every 209 entries (2π / 0.03). The
        // input trace is the same wave at two thirds of the output's level (0.4 against 0.6).
        m.outScope[i] = 0.6f * std::sin (0.03f * (float) i);
        m.inScope[i] = 0.4f * std::sin (0.03f * (float) i);
    }
}

// The image is sized once from the component, so the caller must set the component's size first.
// The same image is painted over on every iteration.
void paintLoop (benchmark::State& state, juce::Component& c)
{
    juce::SharedResourcePointer<VyrLookAndFeel> lnf; // fonts resolve as in the editor
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        // Reading a pixel through DoNotOptimize keeps the paint from being dropped as unused work.
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

// The meters below take pointers into proc->meters. Each benchmark declares its Fixture first, so
// the Fixture is destroyed after the meter that reads from it.
struct Fixture
{
    std::unique_ptr<VyrAudioProcessor> proc = std::make_unique<VyrAudioProcessor> (15);
    Fixture() { fillMeters (proc->meters); }
    VyrMeterEngine& m() { return proc->meters; }
};
}

static void BM_PaintLedMeterHoused (benchmark::State& state)
{
    Fixture f;
    LedMeter meter (&f.m().outPeak[0], &f.m().outPeak[1], &f.m().outRms[0], &f.m().outRms[1]);
    meter.housing = true;
    meter.meteringMode = 2;
    meter.title = vyrMeter::modeCaption (2);
    meter.setSize (110, 320);
    paintLoop (state, meter);
}
BENCHMARK (BM_PaintLedMeterHoused)->Unit (benchmark::kMicrosecond);

static void BM_PaintVuMeter (benchmark::State& state)
{
    Fixture f;
    VuMeter vu (&f.m().inRms[0], &f.m().inRms[1], &f.m().outRms[0], &f.m().outRms[1]);
    // The argument chooses the round dial (1) or the other dial (0).
    vu.roundDial = state.range (0) != 0;
    vu.needle[0] = 0.7f, vu.needle[1] = 0.5f;
    vu.setSize (600, 300);
    paintLoop (state, vu);
}
BENCHMARK (BM_PaintVuMeter)->Arg (1)->Arg (0)->ArgName ("round")->Unit (benchmark::kMicrosecond);

static void BM_PaintLevelMeterView (benchmark::State& state)
{
    Fixture f;
    LevelMeterView view (*f.proc);
    view.vertical = state.range (0) != 0;
    view.moreDetail = ! view.vertical;
    // Vertical gets 400 x 620 without moreDetail; horizontal gets 620 x 420 with it.
    view.setSize (view.vertical ? 400 : 620, view.vertical ? 620 : 420);
    // One timer round runs by hand before paintLoop, so its cost falls outside the timed paints.
    view.timerCallback();
    paintLoop (state, view);
}
BENCHMARK (BM_PaintLevelMeterView)->Arg (0)->Arg (1)->ArgName ("vertical")->Unit (benchmark::kMicrosecond);

static void BM_PaintOutputAnalyzer (benchmark::State& state)
{
    Fixture f;
    OutputAnalyzerView view (*f.proc);
    view.setSize (720, 280);
    view.timerCallback();
    paintLoop (state, view);
}
BENCHMARK (BM_PaintOutputAnalyzer)->Unit (benchmark::kMicrosecond);

// The analyser with a song's shape of signal (a bass line, a melody and noise in the scope, a
// falling spectrum with a ripple) at the sizes the Standalone app gives it on the Output page and
// in the output's full-screen view.
static void BM_PaintOutputAnalyzerMusic (benchmark::State& state)
{
    Fixture f;
    auto& m = f.m();
    // The fixed seed gives every run the same noise.
    juce::Random rng (7);
    for (int i = 0; i < VyrMeterEngine::scopeSize; ++i)
    {
        // Time is taken at 48 kHz, matching the sampleRate that fillMeters set. The signal is a 55
        // Hz bass, a 440 Hz melody and noise within ±0.12.
        const float t = (float) i / 48000.0f;
        const float s = 0.45f * std::sin (juce::MathConstants<float>::twoPi * 55.0f * t) + 0.2f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * t)
                        + 0.12f * (rng.nextFloat() * 2.0f - 1.0f);
        m.outScope[i] = s;
        m.inScope[i] = 0.7f * s;
    }
    {
        const juce::SpinLock::ScopedLockType lock (m.spectrumLock);
        for (int i = 0; i < VyrMeterEngine::spectrumBins; ++i)
            m.spectrum[i] = (0.2f + 0.05f * std::sin (0.05f * (float) i)) / (1.0f + 0.01f * (float) i);
    }
    OutputAnalyzerView view (*f.proc);
    view.setSize ((int) state.range (0), (int) state.range (1));
    view.timerCallback();
    paintLoop (state, view);
}
BENCHMARK (BM_PaintOutputAnalyzerMusic)->Args ({ 1028, 624 })->Args ({ 1060, 772 })->Unit (benchmark::kMicrosecond);
