// The meters and moving pictures of the FX chain page as the window shows them: the real editor of
// the full chain in a window that keeps what its content painted, audio of a known level played
// through the processor, the views' timers ticked by hand on the meters' own clock (the message loop
// never runs, so no real timer comes in between), and the window's pixels checked.
#include "MeterTestUtil.h"
#include "OpenEditor.h"
#include "PaintedScreen.h"
#include "Ui/Controls/LedMeter.h"
#include "Ui/Controls/LevelMeterView.h"
#include "Ui/Controls/OutputAnalyzerView.h"
#include "Ui/Controls/VuMeter.h"
#include "Ui/EqEditor/EqPanel.h"
#include "Ui/FxChain/StudioComponent.h"
#include "Ui/ModulePanels/ImagerPanel.h"
#include "Ui/ModulePanels/LimiterPanel.h"
#include "Ui/ModulePanels/MbcPanel.h"
#include "Ui/ModulePanels/TovuPanel.h"
#include "Ui/Shell/PluginEditor.h"

#include <cmath>

using namespace vyrGui;
using namespace vyrMeterTest;

namespace
{
// Product 0's editor, as a host or the Standalone app opens it, in a window that keeps its pixels;
// the processor prepared at 48 kHz and fed by play().
struct ChainEditor
{
    explicit ChainEditor (bool standalone)
        : open (0, standalone), screen (*open.editor), desk (screen), proc (*open.proc), page (open.editor->shell.studio)
    {
        vyrTest::prepare (proc, 48000.0, kBlock);
        if (standalone)
        {
            // The Standalone app opens on its desktop studio; its plug-in layout has the pages' tabs.
            click (open.editor->shell.plugInButton);
            click (open.editor->shell.tabButtons[0]);
            // It plays what the audio device delivers when its microphone input is chosen.
            proc.micInput = true;
        }
    }

    juce::Point<float> centreOf (juce::Component& c, juce::Rectangle<int> area) { return screen.getLocalPoint (&c, area.getCentre()).toFloat(); }
    void click (juce::Component& c) { desk.click (centreOf (c, c.getLocalBounds())); }

    // The tray's MTR tile, then one of the meter views by its button.
    void showMeterView (int view)
    {
        page.tray.layoutHits();
        desk.click (centreOf (page.tray, page.tray.overviewBounds));
        click (page.meterViewButtons[view]);
    }

    // A module's tile in the tray.
    void showModule (int module)
    {
        page.tray.layoutHits();
        for (int i = 0; i < page.tray.visibleCount; ++i)
            if (page.tray.visibleModule[i] == module)
                desk.click (centreOf (page.tray, page.tray.tileBounds[i]));
    }

    // Puts the page, its meter column and the given timers of the views on show on the meters' own
    // clock and stops their timers; returns them all, to be ticked by hand.
    std::vector<juce::Timer*> byHand (std::vector<juce::Timer*> views)
    {
        page.clock = &fakeClock;
        for (auto* meter : { page.inMeter.get(), page.outMeter.get() })
            if (meter != nullptr)
            {
                meter->clock = &fakeClock;
                views.push_back (&timerOf (*meter));
            }
        if (page.vuMeter != nullptr)
            page.vuMeter->clock = &fakeClock, page.vuMeter->lastTickMs = nowMs();
        if (page.levelMeter != nullptr)
            page.levelMeter->clock = &fakeClock;
        if (page.outputAnalyzer != nullptr)
            page.outputAnalyzer->clock = &fakeClock;
        views.insert (views.begin(), &timerOf (page));
        for (auto* t : views)
            if (t != nullptr)
                t->stopTimer();
        return views;
    }

    // Plays `ms` of audio through the processor: a 1 kHz sine of the given RMS level on both
    // sides, or (noise) independent white noise on each side at that RMS; -inf is silence.
    void play (float rmsDb, double ms, bool noise = false)
    {
        const float gain = std::pow (10.0f, rmsDb / 20.0f);
        const float sine = gain * std::sqrt (2.0f), white = gain * std::sqrt (3.0f);
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (int blocks = juce::roundToInt (ms * 48.0 / kBlock); blocks > 0; --blocks)
        {
            for (int i = 0; i < kBlock; ++i, ++sample)
            {
                const float s = sine * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) (sample % 48) / 48.0);
                buffer.setSample (0, i, noise ? white * (2.0f * random.nextFloat() - 1.0f) : s);
                buffer.setSample (1, i, noise ? white * (2.0f * random.nextFloat() - 1.0f) : s);
            }
            proc.processBlock (buffer, midi);
        }
    }

    static constexpr int kBlock = 256;
    OpenEditor open;
    PaintedScreen screen;
    Desk desk;
    VyrAudioProcessor& proc;
    StudioComponent& page;
    juce::int64 sample = 0;
    juce::Random random { 52 };
};

} // namespace

// The needles of the meter view follow the RMS of the output with 0 VU at -18 dBFS, on the window:
// a sine at -18 dBFS RMS puts both needles at 0 VU, silence brings them back to rest.
TEST (FxChainMeters, VuNeedlesOnTheWindowFollowTheAudio)
{
    Fonts fonts;
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "Standalone app" : "plug-in editor");
        ChainEditor e (standalone);
        e.showMeterView (0);
        ASSERT_NE (e.page.vuMeter, nullptr);
        auto& vu = *e.page.vuMeter;
        ASSERT_TRUE (vu.isShowing());
        const auto timers = e.byHand ({ &vu });

        // What the window shows of the two dials, beside a meter painted whole with its needles at
        // a position.
        const auto dials = vu.leftDial.getUnion (vu.rightDial).toNearestInt();
        auto meterAt = [&] (float position)
        {
            VuMeter fresh (nullptr, nullptr, nullptr, nullptr);
            fresh.stopTimer();
            fresh.theme = vu.theme;
            fresh.needle[0] = fresh.needle[1] = position;
            fresh.setSize (vu.getWidth(), vu.getHeight());
            return render (fresh).getClippedImage (dials);
        };
        auto windowDiffersFrom = [&] (const juce::Image& meter)
        {
            const auto window = e.screen.update().getClippedImage (e.screen.getLocalArea (&vu, dials));
            return differingPixels (window, meter, window.getBounds(), 40);
        };
        auto run = [&] (float rmsDb, double seconds)
        {
            for (double t = 0.0; t < seconds * 1000.0; t += 16.0)
            {
                e.play (rmsDb, 16.0);
                advanceMs (16.0);
                for (auto* timer : timers)
                    tick (*timer);
                e.screen.update();
            }
        };
        const float rest = VuMeter::positionOfVu (-85.0f), zeroVu = VuMeter::positionOfVu (0.0f);
        e.screen.update();

        run (-18.0f, 1.0);
        EXPECT_NEAR (vu.needle[0], zeroVu, 0.02f);
        EXPECT_NEAR (vu.needle[1], zeroVu, 0.02f);
        EXPECT_LE (windowDiffersFrom (meterAt (vu.needle[0])), 20) << "the window does not show the needles at 0 VU";
        EXPECT_GT (windowDiffersFrom (meterAt (rest)), 800);
        savePng (e.screen.update(), juce::String ("fxchain-vu-0vu-") + (standalone ? "standalone" : "plugin"));

        run (-std::numeric_limits<float>::infinity(), 1.0);
        EXPECT_NEAR (vu.needle[0], rest, 1.0e-3f);
        EXPECT_NEAR (vu.needle[1], rest, 1.0e-3f);
        EXPECT_LE (windowDiffersFrom (meterAt (rest)), 20) << "the window does not show the needles at rest";
        EXPECT_GT (windowDiffersFrom (meterAt (zeroVu)), 800);
    }
}

namespace
{
// A meter or moving picture of the page: how a user shows it, the timers that move it (beside the
// page's own and the meter column's, which always run) and, for the views whose paint itself moves
// what they show (their marks fall with each paint), the area a second paint may change.
struct LiveView
{
    const char* name;
    std::function<void (ChainEditor&)> show;
    std::function<std::vector<juce::Timer*> (StudioComponent&)> timers;
    std::function<juce::Rectangle<int> (StudioComponent&)> movesWhenPainted = [] (StudioComponent&) { return juce::Rectangle<int>(); };

    friend std::ostream& operator<< (std::ostream& os, const LiveView& v) { return os << v.name; }
};

template <typename Panel>
Panel& panelOf (StudioComponent& page, StudioComponent::PanelIndex slot)
{
    return *dynamic_cast<Panel*> (page.panels[slot].panel.get());
}

std::function<void (ChainEditor&)> module (int index)
{
    return [index] (ChainEditor& e) { e.showModule (index); };
}

std::vector<juce::Timer*> none (StudioComponent&) { return {}; }

const LiveView liveViews[] = {
    { "VuMeter", [] (ChainEditor& e) { e.showMeterView (0); }, [] (StudioComponent& p) { return std::vector<juce::Timer*> { p.vuMeter.get() }; } },
    { "LevelMeter", [] (ChainEditor& e) { e.showMeterView (1); }, [] (StudioComponent& p) { return std::vector<juce::Timer*> { p.levelMeter.get() }; } },
    { "FinalOutput", [] (ChainEditor& e) { e.showMeterView (2); }, [] (StudioComponent& p) { return std::vector<juce::Timer*> { p.outputAnalyzer.get() }; } },
    { "CompressorPicture", module (0), none },
    { "DensityPicture", module (2), none },
    { "ClipMacroPicture", [] (ChainEditor& e) { e.showModule (3); e.click (e.page.clipViewButtons[2]); }, none },
    { "TapePicture", module (4), none },
    { "DelayPicture", module (5), none },
    { "ReverbPicture", module (6), none },
    { "EqPanel", module (7), [] (StudioComponent& p) { return std::vector<juce::Timer*> { &timerOf (panelOf<EqPanel> (p, StudioComponent::eqSlot).graph) }; } },
    { "DynamicEqPanel", module (8), [] (StudioComponent& p) { return std::vector<juce::Timer*> { &timerOf (panelOf<EqPanel> (p, StudioComponent::dynamicEqSlot).graph) }; } },
    { "MultibandPanel", module (9),
      [] (StudioComponent& p)
      {
          auto& mbc = panelOf<MbcPanel> (p, StudioComponent::mbcSlot);
          return std::vector<juce::Timer*> { &timerOf (mbc.visualiser), &timerOf (mbc.graph) };
      },
      [] (StudioComponent& p)
      {
          auto& v = panelOf<MbcPanel> (p, StudioComponent::mbcSlot).visualiser;
          return p.getLocalArea (&v, v.getLocalBounds());
      } },
    { "TovuPanel", module (10),
      [] (StudioComponent& p)
      {
          auto& tovu = panelOf<TovuPanel> (p, StudioComponent::tovuSlot);
          return std::vector<juce::Timer*> { &timerOf (tovu), &timerOf (tovu.preScope), &timerOf (tovu.postScope) };
      } },
    { "ImagerPanel", module (11),
      [] (StudioComponent& p)
      {
          auto& imager = panelOf<ImagerPanel> (p, StudioComponent::imagerSlot);
          return std::vector<juce::Timer*> { &timerOf (imager), &timerOf (imager.gonio) };
      } },
    { "LimiterPanel", module (12),
      [] (StudioComponent& p)
      {
          auto& limiter = panelOf<LimiterPanel> (p, StudioComponent::limiterSlot);
          return std::vector<juce::Timer*> { &timerOf (limiter), &timerOf (limiter.meterBay) };
      } },
};

class FxChainLiveViews : public ::testing::TestWithParam<LiveView>
{
};
} // namespace

// Every meter and moving picture of the page, and the meter column beside it, moves with noise at
// -18 dBFS RMS on the window, and what the window shows after their timers' repaints is what a
// paint of the whole editor shows: no timer leaves a part of its view stale.
TEST_P (FxChainLiveViews, TheWindowShowsWhatTheViewsShow)
{
    const auto& view = GetParam();
    ChainEditor e (false);
    for (int i = 0; i < vyrChain::kNumModules; ++i)
        vyrTest::setParam (e.proc, (juce::String (vyrChain::kFxOrder[i]) + "_enabled").toRawUTF8(), 1.0f);
    view.show (e);
    auto& page = e.page;
    ASSERT_NE (page.inMeter, nullptr);

    auto views = view.timers (page);
    for (auto* t : views)
        ASSERT_NE (t, nullptr);
    const auto timers = e.byHand (views);

    const auto silent = e.screen.update().createCopy();
    for (int frame = 0; frame < 12; ++frame)
    {
        e.play (-18.0f, 33.0, true);
        advanceMs (33.0);
        for (auto* t : timers)
            tick (*t);
        e.screen.update();
    }
    const auto& window = e.screen.update();
    savePng (window, juce::String ("fxchain-live-") + view.name);

    const auto unit = e.screen.getLocalArea (&page, page.moduleRect());
    const auto column = e.screen.getLocalArea (page.outMeter.get(), page.outMeter->getLocalBounds());
    EXPECT_GT (differingPixels (window, silent, unit, 8), 100) << "the view does not move with the audio";
    EXPECT_GT (differingPixels (window, silent, column, 8), 100) << "the meter column does not move with the audio";

    juce::RectangleList<int> compared (window.getBounds());
    compared.subtract (e.screen.getLocalArea (&page, view.movesWhenPainted (page)));
    const auto whole = render (*e.open.editor);
    int stale = 0;
    for (const auto& r : compared)
        stale += differingPixels (window, whole, r, 8);
    EXPECT_EQ (stale, 0) << "the window kept pixels the views no longer show";
}

INSTANTIATE_TEST_SUITE_P (EveryView, FxChainLiveViews, ::testing::ValuesIn (liveViews),
                          [] (const ::testing::TestParamInfo<LiveView>& info) { return std::string (info.param.name); });
