/*
 * Tests the Tovu module panel against its processor: clicks in the field set the cutoff with one
 * gesture each, the slope pills and power button set their parameters, the layout lands at fixed
 * bounds, and both scopes draw the audio. A fixture prepares a processor for the product and
 * builds an 800 x 500 panel on it. sideLevelDb pushes a pure side sine through processBlock and
 * measures what side level is left, so a field click can be checked against the audio itself. The
 * scope tests render images and count pixels that differ from a silent frame.
 */
#include "PanelTestUtil.h"
#include "Ui/ModulePanels/TovuPanel.h"

#include <array>

using namespace vyrGui;
using namespace vyrPanelTest;
using vyrTest::setParam;

namespace
{
struct TovuFixture
{
    std::unique_ptr<VyrAudioProcessor> proc = makeProcessor (vyrProducts::tovu);
    std::unique_ptr<TovuPanel> panel;

    // The theme is set before prepare and before the panel is built, so the panel is made under
    // that theme.
    explicit TovuFixture (int theme = 0)
    {
        proc->themeIndex = theme;
        vyrTest::prepare (*proc, kRate, kBlock);
        panel = std::make_unique<TovuPanel> (*proc);
        panel->setBounds (0, 0, 800, 500);
    }
    ~TovuFixture()
    {
        // The panel goes before the processor releases its resources.
        panel.reset();
        proc->releaseResources();
    }
    float raw (const char* id) const { return paramValue (*proc, id); }
    // A point of the field at a design x, in the panel's coordinates.
    juce::Point<float> inField (float designX) const
    {
        const auto& f = panel->field;
        // The field spans 360 design units. At the 388-px width the layout test expects, design x
        // 180 gives 206 + 180 * 388 / 360 = 400, plus a quarter pixel, at the field's vertical
        // centre.
        return { (float) f.getX() + designX * (float) f.getWidth() / 360.0f + 0.25f, (float) f.getBounds().getCentreY() };
    }
};

// Level in dB of the output's side at a frequency, for a pure side sine at that frequency.
double sideLevelDb (VyrAudioProcessor& p, double hz)
{
    // Left is s and right is -s, so mid is zero and side = 0.5 * (L - R) is a sine of amplitude
    // 0.5. The first 40 of 80 blocks are dropped to let the processing settle, and the level is
    // divided by 0.5, so 0 dB means the side passed unchanged.
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    std::vector<float> side;
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / kRate;
    for (int b = 0; b < 80; ++b)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const float s = 0.5f * (float) std::sin (w * (double) (b * kBlock + i));
            block.setSample (0, i, s);
            block.setSample (1, i, -s);
        }
        p.processBlock (block, midi);
        if (b >= 40)
            for (int i = 0; i < kBlock; ++i)
                side.push_back (0.5f * (block.getSample (0, i) - block.getSample (1, i)));
    }
    return vyrTestSignals::toDb (vyrTestSignals::amplitudeAt (side.data(), 0, (int) side.size(), hz, kRate) / 0.5);
}
}

TEST (TovuPanel, FieldMapsClicksToTheCutoff)
{
    TovuFixture f;
    Desk desk (*f.panel);
    const struct
    {
        float designX, hz;
    } cases[] = { { 10.0f, 20.0f }, { 36.0f, 20.0f }, { 180.0f, 100.0f }, { 324.0f, 500.0f }, { 350.0f, 500.0f } };
    for (const auto& c : cases)
    {
        // The value is reset before the counter is made, so each click moves the parameter and
        // only its own gesture is counted.
        setParam (*f.proc, "tovu_frequency", 250.0f);
        GestureCounter gestures (*f.proc);
        desk.click (f.inField (c.designX));
        // The tolerance is 2% plus 0.6 Hz: at 100 Hz a result within 2.6 Hz passes.
        EXPECT_NEAR (f.raw ("tovu_frequency"), c.hz, c.hz * 0.02f + 0.6f) << c.designX;
        EXPECT_EQ (gestures.begins ("tovu_frequency"), 1);
    }
    EXPECT_NEAR (TovuField::designXOf (20.0f), 36.0f, 1e-3f);
    EXPECT_NEAR (TovuField::designXOf (500.0f), 324.0f, 1e-3f);
    EXPECT_NEAR (TovuField::designXOf (100.0f), 180.0f, 0.01f);
}

TEST (TovuPanel, SlopePillsPowerAndLayout)
{
    TovuFixture f;
    auto& p = *f.panel;
    Desk desk (p);
    desk.click (centreOf (p.slope12Bounds));
    EXPECT_EQ (f.raw ("tovu_slope"), 0.0f);
    desk.click (centreOf (p.slope24Bounds));
    EXPECT_EQ (f.raw ("tovu_slope"), 1.0f);
    GestureCounter gestures (*f.proc);
    // A click 2 px right of the 24 pill must start no gesture on any parameter.
    desk.click ({ (float) p.slope24Bounds.getRight() + 2.0f, (float) p.slope24Bounds.getCentreY() });
    EXPECT_EQ (gestures.totalBegins(), 0);

    desk.click (centreOf (p.powerButton.getBounds()));
    EXPECT_EQ (f.raw ("tovu_enabled"), 1.0f);
    EXPECT_TRUE (p.powerButton.getToggleState());

    EXPECT_EQ (p.powerButton.getBounds(), juce::Rectangle<int> (702, 5, 86, 26));
    EXPECT_EQ (p.field.getBounds(), juce::Rectangle<int> (206, 40, 388, 206));
    EXPECT_EQ (p.slope12Bounds, juce::Rectangle<int> (72, 408, 36, 24));
    EXPECT_EQ (p.preScope.getWidth(), p.preScope.getHeight());
    EXPECT_LE (p.preScope.getRight(), p.field.getX());
    EXPECT_GE (p.postScope.getX(), p.field.getRight());
    EXPECT_TRUE (p.frequencyKnob->light);

    // A very short panel collapses the field; the scopes keep 8 x 8.
    p.setBounds (0, 0, 800, 88);
    EXPECT_EQ (p.field.getHeight(), 0);
    EXPECT_EQ (p.preScope.getWidth(), 8);
}

// Real mouse: a click at 100 Hz makes the side below 100 Hz fall.
TEST (TovuPanel, FieldClickMonosTheSideBelowTheCutoff)
{
    TovuFixture f;
    setParam (*f.proc, "tovu_enabled", 1.0f);
    setParam (*f.proc, "tovu_width", 1.0f);
    setParam (*f.proc, "tovu_frequency", 20.0f);
    Desk desk (*f.panel);
    // With the cutoff at 20 Hz a 25 Hz side passes. After the click moves it to 100 Hz, that side
    // lies below the cutoff and must fall by more than 30 dB.
    const double before = sideLevelDb (*f.proc, 25.0);
    desk.click (f.inField (180.0f));
    EXPECT_NEAR (f.raw ("tovu_frequency"), 100.0f, 2.0f);
    const double after = sideLevelDb (*f.proc, 25.0);
    EXPECT_LT (after, before - 30.0) << before << " " << after;
}

TEST (TovuPanel, ScopesShowSilenceAndSignal)
{
    TovuFixture f;
    setParam (*f.proc, "tovu_enabled", 1.0f);
    setParam (*f.proc, "tovu_width", 0.5f);
    auto& scope = f.panel->postScope;
    const auto silentImg = render (scope);
    const int o = scope.getWidth() / 2;
    // Sampled a third of the way down at the horizontal centre, the silent scope's bar must be
    // bluer by over 20 than the pixel 6 px to its right.
    const auto bar = pixel (silentImg, o, scope.getHeight() / 3);
    Program program;
    play (*f.proc, program, 10);
    const auto playing = render (scope);
    int moved = 0;
    for (int y = 0; y < scope.getHeight(); ++y)
        for (int x = 0; x < scope.getWidth(); ++x)
            moved += colourDistance (playing.getPixelAt (x, y), silentImg.getPixelAt (x, y)) > 30 ? 1 : 0;
    EXPECT_GT (moved, 100);
    EXPECT_GT (bar.getBlue(), pixel (silentImg, o + 6, scope.getHeight() / 3).getBlue() + 20); // the centre bar
}

// The module as a user switches it on, at its default width: both scopes draw the audio as it plays
// and keep moving with it, frame after frame of their timer.
TEST (TovuPanel, ScopesMoveWhileAudioPlaysWithTheModuleOn)
{
    TovuFixture f;
    setParam (*f.proc, "tovu_enabled", 1.0f);
    // Width stays at its default of 0, so the scopes must move even with only the module switched
    // on.
    ASSERT_EQ (f.raw ("tovu_width"), 0.0f);
    auto changed = [] (const juce::Image& a, const juce::Image& b) {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 30 ? 1 : 0;
        return n;
    };
    TovuGonio* scopes[2] = { &f.panel->preScope, &f.panel->postScope };
    auto frames = [&scopes] {
        std::array<juce::Image, 2> images;
        for (int i = 0; i < 2; ++i)
        {
            // Each frame ticks the scope by hand, as its timer would, before rendering it.
            scopes[i]->tick();
            images[(size_t) i] = render (*scopes[i]);
        }
        return images;
    };
    Program program;
    const auto silent = frames();
    play (*f.proc, program, 10);
    const auto first = frames();
    // Further play must change the picture again, so scopes that stopped after their first frame
    // would fail.
    play (*f.proc, program, 3);
    const auto second = frames();
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i == 0 ? "PRE" : "POST");
        EXPECT_GT (changed (silent[i], first[i]), 100);
        EXPECT_GT (changed (first[i], second[i]), 100);
    }
}

TEST (TovuPanel, RendersEveryIdentityWithAudioPlaying)
{
    for (int theme = 0; theme < 6; ++theme)
    {
        TovuFixture f (theme);
        setParam (*f.proc, "tovu_enabled", 1.0f);
        setParam (*f.proc, "tovu_width", 0.8f);
        Program program;
        play (*f.proc, program, 30);
        // Each of the six themes gets a fresh fixture and plays audio before its page image is
        // saved under the theme's number.
        f.panel->syncHeader(); // as the page does when it shows the panel
        savePng (renderOnPage (*f.panel, theme), "panel-tovu-" + juce::String (theme));
    }
}
