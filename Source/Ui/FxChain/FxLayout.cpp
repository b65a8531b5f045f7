/*
 * Places every control of the studio page for the current product, module and view. resized works
 * in steps: the right-hand IO column and top bar (chain product only, hidden otherwise), which
 * module controls show, the module header, each module body, power and toggle states, help
 * buttons, the knob and strip rows built by rebuildKnobs, and finally stacking order. It re-reads
 * toggle states from the parameters on every pass, so calling it after a parameter or view change
 * refreshes them as well as bounds. splitCells divides row widths, and layoutDensity fits the
 * density unit into its engine's layout.
 */
#include "Ui/FxChain/FxLayout.h"
#include "Ui/FxChain/VyrModuleGraphModel.h"

#include "Core/PluginProcessor.h"
#include "Ui/Controls/FactoryPresetBrowser.h"
#include "Ui/Controls/LedMeter.h"
#include "Ui/Controls/LevelMeterView.h"
#include "Ui/Controls/OutputAnalyzerView.h"
#include "Ui/Controls/VuMeter.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrTheme.h"
#include "Ui/FxChain/FxPainting.h"
#include "Ui/FxChain/StudioComponent.h"

using juce::Colour;
using juce::Rectangle;

namespace vyrFxLayout
{
// Splits `width` into `count` cells. Each cell takes an equal share of what remains, raised to at
// least minWidth but never more than remains; the last cell takes the rest. Example: width 100,
// count 3, minWidth 44 gives 44, 44, 12; with minWidth 0 it gives 33, 33, 34.
juce::Array<int> splitCells (int width, int count, int minWidth)
{
    juce::Array<int> cells;
    int rem = width;
    for (int i = 0; i < count; ++i)
    {
        // No cell goes negative: with a negative width every cell comes out 0, and the result
        // always has `count` entries for callers that index it.
        int cell = i == count - 1 ? rem : juce::jmin (juce::jmax (rem / (count - i), minWidth), rem);
        cell = juce::jmax (cell, 0);
        cells.add (cell);
        rem -= cell;
    }
    return cells;
}
}

namespace
{
template <typename Button, size_t N>
void setVisibleAll (Button (&group)[N], bool visible)
{
    for (auto& b : group)
        b.setVisible (visible);
}

// Sets the text only when it differs from the current text.
void setTextIfChanged (juce::Button& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}

// These modules draw their own panels. resized gives each panel the module rectangle and hides the
// power button and module help for them.
bool isPanelModule (const juce::String& key)
{
    return key == "eq" || key == "dynamicEq" || key == "multiBandComp" || key == "tovu" || key == "stereoImager" || key == "limiter";
}
} // namespace

void StudioComponent::resized()
{
    syncLiveViews();
    const int W = getWidth(), H = getHeight();
    const bool chain = isChainProduct();
    auto on = [this] (const char* id, float fallback) { return paramValue (id, fallback) >= 0.5f; };
    auto index = [this] (const char* id, float fallback) { return juce::roundToInt (paramValue (id, fallback)); };
    // The fallback of 1 means a missing linkLR parameter counts as linked.
    const bool linked = on ("linkLR", 1.0f);

    // Step 1: the page frame.
    const int leftW = W - juce::jmin (W, 212);
    // Only the chain product has the right-hand column and top bar; every other product hides them
    // and can never be in overview mode.
    if (! chain)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &showAllButton, &onlyUsedButton, &tray, presetBrowser.get(),
                                                                 &linkButton, &bypassButton, &monoButton, &resetButton, &chainInfo,
                                                                 &meterInfo, &horizontalButton, &verticalButton, &detailButton })
            if (c != nullptr)
                c->setVisible (false);
        for (auto* f : ioFaders)
            f->setVisible (false);
        setVisibleAll (scaleButtons, false);
        setVisibleAll (meterViewButtons, false);
        panelMode = false;
    }
    else
    {
        // The column is 212 pixels wide, or the whole width if that is narrower. Under a header of
        // at most 32 pixels, the bottom block of buttons gets at most 134 and the meters get the
        // rest. Example: H 500 gives a 32 header, a 452 body, a 134 block and a 318 meter area.
        const int cw = juce::jmin (W, 212);
        const int colX = leftW + 8, colW = juce::jmax (cw - 16, 0);
        const int hh = juce::jmin (juce::jmax (H - 16, 0), 32);
        const int body = juce::jmax (H - 16, 0) - hh;
        const int block = juce::jmin (body, 134);
        const int meterH = body - block;

        linkButton.setBounds (colX + (colW - 64) / 2, hh / 2 - 4, 64, 24);

        // rem is the block height still free. Spacing and rows take from it until it runs out, so
        // on a short page the lower rows shrink to zero height instead of leaving the block.
        int y = hh + 8 + meterH, rem = block;
        const int half = (colW - 8) / 2;
        auto take = [&rem] (int want) { const int t = juce::jmin (rem, want); rem -= t; return t; };
        // Places one row up to 22 pixels high: a single component across the column, or two halves
        // with the second one flush right.
        auto row = [&] (juce::Component* left, juce::Component* right)
        {
            const int h = juce::jmin (rem, 22);
            if (right == nullptr)
                left->setBounds (colX, y, colW, h);
            else
            {
                left->setBounds (colX, y, half, h);
                right->setBounds (colX + colW - half, y, half, h);
            }
            rem -= h;
            y += h;
        };
        // The gaps and rows ask for 14+22+8+22+8+22+8+22 = 126 pixels, which fits the 134-pixel
        // block.
        y += take (14);
        row (&scaleButtons[0], &scaleButtons[1]);
        y += take (8);
        row (&scaleButtons[2], &scaleButtons[3]);
        y += take (8);
        row (&bypassButton, &monoButton);
        y += take (8);
        row (&resetButton, nullptr);
        for (auto* c : std::initializer_list<juce::Component*> { &linkButton, &bypassButton, &monoButton, &resetButton })
            c->setVisible (true);
        setVisibleAll (scaleButtons, true);

        // The input fader column is on the left, the output column on the right, and the meters
        // sit between them with 2-pixel gaps. Unlinked pairs need wider columns (36 instead of
        // 28).
        const int d = linked ? 28 : 36;
        const int lw = juce::jmin (colW, d);
        const int g1 = juce::jmin (colW - lw, 2);
        const int w1 = colW - lw - g1;
        const int rw = juce::jmin (w1, d);
        const int w3 = w1 - rw - juce::jmin (w1 - rw, 2);
        // The input meter gets about half of the meter width, at least 36 pixels. Example: colW
        // 196 when linked gives lw 28, rw 28, w3 136 and inW 59, so the input meter is 57 wide and
        // the output meter 75.
        const int inW = juce::jmin (w3, juce::jmax (36, (w3 - 18) / 2));
        const int mx = colX + lw + g1 + 1;
        if (inMeter != nullptr)
        {
            inMeter->setBounds (mx, hh + 10, juce::jmax (inW - 2, 0), juce::jmax (meterH - 4, 0));
            outMeter->setBounds (mx + inW, hh + 10, juce::jmax (w3 - inW - 2, 0), juce::jmax (meterH - 4, 0));
        }
        // Faders first and second are one channel pair. When linked, the first fader fills the
        // column as IN or OUT and the second is hidden; when unlinked they split the column as
        // compact L and R.
        auto layoutFaderPair = [&] (int first, int second, Rectangle<int> area)
        {
            auto* a = ioFaders[first];
            auto* b = ioFaders[second];
            a->compact = b->compact = ! linked;
            a->caption = linked ? (first == 0 ? "IN" : "OUT") : "L";
            b->caption = "R";
            a->setVisible (true);
            b->setVisible (! linked);
            if (linked)
            {
                a->setBounds (area.getX() + 1, area.getY(), juce::jmax (area.getWidth() - 2, 0), juce::jmax (area.getHeight(), 0));
                // The hidden fader gets empty bounds, so it takes up no area.
                b->setBounds ({});
            }
            else
            {
                const int hw = area.getWidth() / 2;
                a->setBounds (area.getX() + 1, area.getY(), juce::jmax (hw - 2, 0), juce::jmax (area.getHeight(), 0));
                b->setBounds (area.getX() + 1 + hw, area.getY(), juce::jmax (area.getWidth() - hw - 2, 0), juce::jmax (area.getHeight(), 0));
            }
            // Brought to the front so the faders stay above the other children they overlap.
            a->toFront (false);
            if (! linked)
                b->toFront (false);
        };
        // Indices 0 and 1 are the input pair on the left; indices 2 and 3 are the output pair on
        // the right.
        layoutFaderPair (0, 1, { colX, hh + 8, lw, meterH });
        layoutFaderPair (2, 3, { colX + colW - rw, hh + 8, rw, meterH });

        chainInfo.setBounds (110, 8, 18, 18);
        showAllButton.setBounds (chainInfo.getRight() + 8, 6, 40, 22);
        onlyUsedButton.setBounds (showAllButton.getRight() + 6, 6, 78, 22);
        showAllButton.setVisible (true);
        onlyUsedButton.setVisible (true);
        if (presetBrowser != nullptr)
        {
            // The preset browser is right-aligned to the left area, but never closer than 12
            // pixels to the Only Used button.
            presetBrowser->setBounds (juce::jmax (leftW - 208, onlyUsedButton.getRight() + 12), 5, 196, 24);
            presetBrowser->setVisible (true);
        }
        tray.setVisible (true);
        // The tray spans the left area below the top bar and shows overview mode while panelMode
        // is set.
        tray.setBounds (8, 40, juce::jmax (leftW, 32) - 16, 88);
        tray.selectedModule = selectedSlot;
        tray.overviewMode = panelMode;
        tray.repaint();
        tray.toFront (false);
    }

    // Step 2: which module controls show.
    const auto key = moduleId();
    // In overview mode every module test below is false, so no module's controls show.
    auto is = [&] (const char* k) { return ! panelMode && key == k; };
    const bool compressor = is ("compressor"), saturation = is ("saturation"), density = is ("analogueDensity"),
               clip = is ("clip"), tape = is ("tape"), delay = is ("delay"), reverb = is ("reverb");
    const bool panelModule = ! panelMode && isPanelModule (key);
    // 0 means the delay runs free; values from 1 pick the synced note, whose buttons show only
    // then.
    const int note = index ("delay_syncNote", 0.0f);

    setVisibleAll (characterButtons, compressor || saturation);
    msButton.setVisible (compressor);
    // The power button is hidden in overview and for modules that draw their own panels.
    powerButton.setVisible (! panelMode && ! panelModule);
    if (vuMeter != nullptr) vuMeter->setVisible (chain && panelMode && meterView == 0);
    if (levelMeter != nullptr) levelMeter->setVisible (chain && panelMode && meterView == 1);
    if (outputAnalyzer != nullptr) outputAnalyzer->setVisible (chain && panelMode && meterView == 2);
    setVisibleAll (meterViewButtons, chain && panelMode);
    for (auto* b : { &horizontalButton, &verticalButton, &detailButton })
        b->setVisible (chain && panelMode && meterView == 1);
    tapeMachineBox.setVisible (tape);
    setVisibleAll (tapeSpeedButtons, tape);
    setVisibleAll (satFreqButtons, density);
    setVisibleAll (calibrationButtons, density);
    for (auto* b : { &airButton, &altTubeButton, &densityInOutButton, &vuButton, &ppmButton })
        b->setVisible (density);
    setVisibleAll (clipViewButtons, clip);
    if (harshnessKnob != nullptr) harshnessKnob->setVisible (clip && clipView == 2);
    if (clipMixFader != nullptr) clipMixFader->setVisible (clip && clipView == 2);
    setVisibleAll (syncModeButtons, delay);
    setVisibleAll (delayStyleButtons, delay);
    bpmDownButton.setVisible (delay);
    bpmUpButton.setVisible (delay);
    setVisibleAll (noteButtons, delay && note >= 1);
    setVisibleAll (reverbViewButtons, reverb);
    setVisibleAll (reverbTypeButtons, reverb);
    // Only delay and reverb give the power button the component ID "tc-power"; every other module
    // clears it.
    powerButton.setComponentID (delay || reverb ? "tc-power" : "");

    // Step 3: the module header.
    const auto R = moduleRect();
    const int theme = processor.themeIndex.load();
    // The theme sets the header inset: 20 for theme 5, 14 for theme 2, 8 otherwise.
    const int ti = theme == 5 ? 20 : (theme == 2 ? 14 : 8);
    // Right-aligns the power button with at least a 16-pixel inset. Example: theme 0 puts it at
    // R.right - 102, R.y + 8; theme 5 puts it at R.right - 106, R.y + 10.
    auto placePowerLikeCompressor = [&]
    {
        powerButton.setBounds (R.getRight() - juce::jmax (ti, 16) - 86, R.getY() + juce::jmax (ti, 18) - 10, 86, 26);
    };
    // Overview shows the meter view picker at the left of the header. For the level view, the
    // orientation and detail buttons are right-aligned, and the chosen meter fills the area below.
    if (panelMode)
    {
        meterViewButtons[0].setBounds (R.getX() + 54, R.getY() + 8, 92, 22);
        meterViewButtons[1].setBounds (R.getX() + 148, R.getY() + 8, 56, 22);
        meterViewButtons[2].setBounds (R.getX() + 206, R.getY() + 8, 104, 22);
        if (meterView == 1)
        {
            detailButton.setBounds (R.getRight() - 104, R.getY() + 8, 92, 22);
            verticalButton.setBounds (R.getRight() - 136, R.getY() + 8, 28, 22);
            horizontalButton.setBounds (R.getRight() - 168, R.getY() + 8, 28, 22);
        }
        // The view area starts 36 pixels below the header top and leaves 8 at the bottom, so it is
        // 44 pixels shorter than R, or 0 when R is 44 or less.
        const Rectangle<int> viewArea (R.getX() + 12, R.getY() + 36, juce::jmax (R.getWidth() - 24, 0), R.getHeight() > 44 ? R.getHeight() - 44 : 0);
        for (auto* v : std::initializer_list<juce::Component*> { vuMeter.get(), levelMeter.get(), outputAnalyzer.get() })
            if (v != nullptr)
            {
                v->setBounds (viewArea);
                v->toFront (false);
            }
        for (auto& b : meterViewButtons)
            b.toFront (false);
        if (meterView == 1)
            for (auto* b : { &horizontalButton, &verticalButton, &detailButton })
                b->toFront (false);
    }
    else if (compressor || saturation)
    {
        // The five character buttons share the header width less 32 pixels. The same buttons carry
        // the compressor's characters or the saturation modes, so their colours and text are set
        // on every pass.
        const auto cells = vyrFxLayout::splitCells (R.getWidth() - 32, 5, 0);
        const char* const names[2][5] = { { "Digital", "Studio VCA", "Studio FET", "Vintage Opto", "Vintage FET" },
                                          { "Tube", "Tape", "Trans", "Opto", "Clean" } };
        // The button whose index matches the character or mode parameter is lit.
        const int lit = compressor ? index ("compressor_character", 0.0f) : index ("saturation_mode", 0.0f);
        int x = R.getX() + 16;
        for (int i = 0; i < 5; ++i)
        {
            auto& b = characterButtons[i];
            b.setBounds (x + 2, R.getY() + 37, juce::jmax (cells[i] - 4, 0), 20);
            x += cells[i];
            b.setColour (juce::TextButton::buttonOnColourId, Colour (compressor ? 0xff446079 : 0xfffb923c));
            b.setColour (juce::TextButton::textColourOffId, Colour (0xffd4d8de));
            setTextIfChanged (b, names[compressor ? 0 : 1][i]);
            b.setToggleState (i == lit, juce::dontSendNotification);
        }
        placePowerLikeCompressor();
        if (compressor)
            msButton.setBounds (R.getRight() - juce::jmax (ti, 16) - 166, R.getY() + juce::jmax (ti, 18) - 9, 72, 24);
        powerButton.setColour (juce::TextButton::buttonOnColourId, Colour (saturation ? 0xfffb923c : 0xff5b7a99));
        powerButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }
    else if (delay || reverb)
    {
        powerButton.setBounds (R.getRight() - 104, R.getY() + 8, 86, 26);
        powerButton.setColour (juce::TextButton::buttonOnColourId, Colour (0xffd97706));
        powerButton.setColour (juce::TextButton::textColourOnId, Colour (0xffd4dce2));
        powerButton.setColour (juce::TextButton::buttonColourId, Colour (0xff3a3d42));
        powerButton.setColour (juce::TextButton::textColourOffId, Colour (0xff9a9da2));
    }
    else
    {
        powerButton.setBounds (R.getRight() - 102 - (theme == 5 ? 4 : 0), R.getY() + 8 + (theme == 5 ? 2 : 0), 86, 26);
        powerButton.setColour (juce::TextButton::buttonOnColourId, Colour (0xff5b7a99));
        powerButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    // Step 4: the module bodies.
    if (tape)
    {
        tapeMachineBox.setBounds (R.getX() + 24, R.getY() + 40, 150, 20);
        // The machine index is applied only when tape_preset is a choice parameter.
        if (dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("tape_preset")) != nullptr)
            tapeMachineBox.setSelectedItemIndex (index ("tape_preset", 0.0f), juce::dontSendNotification);
        for (int i = 0; i < 3; ++i)
        {
            tapeSpeedButtons[i].setBounds (R.getX() + 180 + 44 * i, R.getY() + 40, 40, 20);
            // A missing tape_speed reads as 1, so the middle speed button is lit.
            tapeSpeedButtons[i].setToggleState (index ("tape_speed", 1.0f) == i, juce::dontSendNotification);
        }
    }
    // The density unit puts its power button where the compressor's goes and replaces the colours
    // set in step 3, so this must run after step 3.
    if (density)
    {
        placePowerLikeCompressor();
        powerButton.setColour (juce::TextButton::buttonOnColourId, Colour (0xff38bdf8));
        powerButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        powerButton.setColour (juce::TextButton::buttonColourId, Colour (0x59000000));
        powerButton.setColour (juce::TextButton::textColourOffId, Colour (0xffd4d8de));
        layoutDensity (R);
    }
    if (clip)
    {
        // View 2 gets the larger panel for the harshness knob and mix fader; the other views keep
        // at least 140 pixels of height.
        const Rectangle<int> P = clipView == 2 ? Rectangle<int> (R.getX() + 12, R.getY() + 36, R.getWidth() - 24, R.getHeight() - 48)
                                               : Rectangle<int> (R.getX() + 16, R.getY() + 36, R.getWidth() - 32, juce::jmax (R.getHeight() - 144, 140));
        clipViewButtons[0].setBounds (P.getX() + 8, P.getY() + 8, 78, 20);
        clipViewButtons[1].setBounds (clipViewButtons[0].getRight() + 8, P.getY() + 8, 64, 20);
        clipViewButtons[2].setBounds (clipViewButtons[1].getRight() + 8, P.getY() + 8, 70, 20);
        if (clipView == 2 && harshnessKnob != nullptr && clipMixFader != nullptr)
        {
            // Knob size K is 128 below a 184-pixel panel, height minus 56 up to 231 pixels, and
            // 176 from 232 on, so it grows without a jump. Example: a 300 panel gives K 176.
            const int K = P.getHeight() < 184 ? 128 : (P.getHeight() < 232 ? P.getHeight() - 56 : 176);
            // The knob and fader group, about K + 108 pixels wide, is centred, with at least 12
            // pixels of margin.
            const int L = P.getX() + juce::jmax ((P.getWidth() - K - 108) / 2, 12);
            const int M = P.getHeight() - K - 28;
            harshnessKnob->size = K;
            // The knob's box adds 8 pixels of width and 28 of height to K. M is the spare height:
            // above 57 the knob is centred in it (300 gives M 96 and an offset of 48), otherwise
            // it sits 28 down.
            harshnessKnob->setBounds (L, P.getY() + (M > 57 ? M / 2 : 28), K + 8, K + 28);
            // Called directly so the new size is applied even when setBounds keeps the same size,
            // since JUCE calls resized only on a size change.
            harshnessKnob->resized();
            clipMixFader->setBounds (L + K + 36, P.getY() + 36, 72, P.getHeight() < 173 ? 120 : P.getHeight() - 52);
            harshnessKnob->toFront (false);
            clipMixFader->toFront (false);
        }
        for (auto& b : clipViewButtons)
            b.toFront (false);
    }
    if (delay)
    {
        syncModeButtons[0].setBounds (R.getX() + 168, R.getY() + 9, 44, 22);
        syncModeButtons[1].setBounds (syncModeButtons[0].getRight() + 8, R.getY() + 9, 44, 22);
        syncModeButtons[0].setToggleState (note == 0, juce::dontSendNotification);
        syncModeButtons[1].setToggleState (note > 0, juce::dontSendNotification);
        // The TC layout is told how many faders to stack (at least 1) and whether the synced note
        // row is needed.
        const auto T = makeTcLayout (R, juce::jmax (tcFaders.size(), 1), note > 0);
        auto placeRow = [] (auto& group, int count, Rectangle<int> row, int minWidth, auto isLit)
        {
            const auto cells = vyrFxLayout::splitCells (row.getWidth(), count, minWidth);
            int x = row.getX();
            for (int i = 0; i < count; ++i)
            {
                group[i].setBounds (x + 1, row.getY() + 1, juce::jmax (cells[i] - 2, 0), juce::jmax (row.getHeight() - 2, 0));
                group[i].setToggleState (isLit (i), juce::dontSendNotification);
                x += cells[i];
            }
        };
        // The eight delay style buttons need at least 44 pixels each; splitCells shortens the last
        // ones when the row is narrower.
        placeRow (delayStyleButtons, 8, T.rowLeft, 44, [this] (int i) { return delayStyle == i; });
        // Note buttons 0 to 5 stand for notes 1 to 6, and the one matching delay_syncNote is lit.
        if (note > 0)
            placeRow (noteButtons, 6, T.noteRow, 0, [note] (int i) { return note == i + 1; });
        bpmDownButton.setBounds (T.minusBox);
        bpmUpButton.setBounds (T.plusBox);
        // Faders stack 44 pixels apart until the fader area runs out, and faders past that point
        // get zero height.
        int y = T.faders.getY(), rem = T.faders.getHeight();
        for (auto* f : tcFaders)
        {
            const int h = juce::jmin (rem, 44);
            f->setBounds (T.faders.getX(), y, T.faders.getWidth(), h);
            y += h;
            rem -= h;
        }
    }
    if (reverb)
    {
        reverbViewButtons[0].setBounds (R.getX() + 168, R.getY() + 9, 44, 22);
        reverbViewButtons[1].setBounds (reverbViewButtons[0].getRight() + 8, R.getY() + 9, 36, 22);
        reverbViewButtons[0].setToggleState (reverbView == 0, juce::dontSendNotification);
        reverbViewButtons[1].setToggleState (reverbView == 1, juce::dontSendNotification);
        // The reverb always uses a four-row layout whatever its fader count, with seven type
        // buttons of at least 52 pixels.
        const auto T = makeTcLayout (R, 4, false);
        const auto cells = vyrFxLayout::splitCells (T.rowLeft.getWidth(), 7, 52);
        int x = T.rowLeft.getX();
        for (int i = 0; i < 7; ++i)
        {
            reverbTypeButtons[i].setBounds (x + 1, T.rowLeft.getY() + 1, juce::jmax (cells[i] - 2, 0), juce::jmax (T.rowLeft.getHeight() - 2, 0));
            reverbTypeButtons[i].setToggleState (reverbType == i, juce::dontSendNotification);
            x += cells[i];
        }
        const auto F = T.faders;
        int y = F.getY(), rem = F.getHeight();
        auto rowH = [&rem] { const int h = juce::jmin (rem, 44); rem -= h; return h; };
        // Five faders fill four rows: rows 0 and 1 take faders 0 and 1, row 2 holds faders 2 and 3
        // side by side, and row 3 takes fader 4.
        if (tcFaders.size() == 5)
        {
            for (int r = 0; r < 4; ++r)
            {
                const int h = rowH();
                if (r == 2)
                {
                    // The left fader of row 2 gets half of R's width less 40 pixels, at least 40
                    // and at most the area's width. Example: R width 600 gives 280, then an
                    // 8-pixel gap.
                    const int lw = juce::jmin (juce::jmax ((juce::jmax (R.getWidth(), 33) - 40) / 2, 40), F.getWidth());
                    const int gap = juce::jmin (F.getWidth() - lw, 8);
                    tcFaders[2]->setBounds (F.getX(), y, lw, h);
                    tcFaders[3]->setBounds (F.getX() + lw + gap, y, F.getWidth() - lw - gap, h);
                }
                else
                    tcFaders[r == 3 ? 4 : r]->setBounds (F.getX(), y, F.getWidth(), h);
                y += h;
            }
        }
        else
            for (auto* f : tcFaders)
            {
                const int h = rowH();
                f->setBounds (F.getX(), y, F.getWidth(), h);
                y += h;
            }
    }
    // Each panel-drawn module's panel is given the module rectangle; panels that are not active
    // still receive these bounds.
    if (panelModule)
        for (auto& slot : panels)
            if (slot.panel != nullptr)
                slot.panel->setBounds (R);

    // Step 5: power and global toggles.
    const bool enabled = on ((key + "_enabled").toRawUTF8(), 0.0f);
    // Power state is read from "<key>_enabled"; a missing parameter reads as off.
    setTextIfChanged (powerButton, enabled ? "ON" : "OFF");
    powerButton.setToggleState (enabled, juce::dontSendNotification);
    bypassButton.setToggleState (on ("bypass", 0.0f), juce::dontSendNotification);
    monoButton.setToggleState (on ("mono", 0.0f), juce::dontSendNotification);

    // Step 6: help buttons.
    chainInfo.setVisible (chain);
    if (chain)
    {
        chainInfo.setBounds (110, 8, 18, 18);
        chainInfo.toFront (false);
    }
    // Module help shows only where the power button shows.
    const bool moduleHelp = ! panelMode && ! panelModule;
    moduleInfo.setVisible (moduleHelp);
    if (moduleHelp)
    {
        moduleInfo.setPanel (key, vyrFxColour (key));
        // The module help icon sits 26 pixels left of the M/S button for the compressor, otherwise
        // 26 pixels left of the power button.
        const int X = compressor ? msButton.getX() : powerButton.getX();
        moduleInfo.setBounds (X - 26, powerButton.getY() + 4, 18, 18);
        moduleInfo.toFront (false);
    }
    meterInfo.setVisible (chain && panelMode);
    if (chain && panelMode)
    {
        // meterView is clamped to 0 to 2, so indexing keys and accents cannot leave the arrays.
        const int view = juce::jlimit (0, 2, meterView);
        const char* const keys[3] = { "vu", "level", "output" };
        const juce::uint32 accents[3] = { 0xfffbbf24, 0xff22d3ee, 0xff34506b };
        meterInfo.setPanel (keys[view], Colour (accents[view]));
        meterInfo.setBounds (R.getX() + 52 + (theme == 5 ? 12 : (theme == 2 ? 6 : 0)), R.getY() + 10, 18, 18);
        meterInfo.toFront (true);
    }

    // Step 7: knob and strip sets.
    if (saturation && ! strips.isEmpty())
    {
        // s is the height of the strip stack: the smallest of R's height less 84, 46% of its width
        // less 32, and 320. Example: R 600×400 gives 261.
        const int s = juce::roundToInt (juce::jmin ((float) (R.getHeight() - 84), (R.getWidth() - 32) * 0.46f, 320.0f));
        const int x = R.getX() + s + 34;
        const int w = juce::jmax (R.getWidth() - s - 32, 156) - 20;
        // Each strip gets an equal share of s, and its bounds are 8 pixels shorter to leave a gap.
        // Five strips in 261 pixels step by 52 and are 44 high.
        const int per = juce::jmax (s / strips.size(), 1);
        int y = R.getY() + 72, rem = s;
        for (auto* strip : strips)
        {
            const int step = juce::jmin (per, rem);
            strip->setVisible (true);
            strip->setBounds (x, y, w, juce::jmax (step - 8, 0));
            y += step;
            rem -= step;
        }
    }
    else
        for (auto* strip : strips)
            strip->setVisible (false);
    // Knobs share one row along R's bottom edge in equal cells. Density knobs are left out because
    // layoutDensity placed them.
    if (! panelMode && ! density && ! knobs.isEmpty())
    {
        const int n = knobs.size();
        // Example: R width 816 with 8 knobs gives 100-pixel cells, each knob 96 wide and 96 high.
        const int cell = juce::jmax ((R.getWidth() - 16) / n, 1);
        int x = R.getX() + 8, rem = R.getWidth() - 16;
        for (auto* k : knobs)
        {
            const int step = juce::jmin (cell, rem);
            k->setBounds (x + 2, R.getBottom() - 98, juce::jmax (step - 4, 0), 96);
            x += step;
            rem -= step;
        }
    }

    // Step 8: stacking.
    for (auto* f : tcFaders)
        f->toFront (false);
    // The visible IO faders are raised last so they stay above everything else placed in this
    // pass.
    for (auto* f : ioFaders)
        if (f->isVisible())
            f->toFront (false);
}

// The density unit's controls sit in the cells of the tube engine's own layout, so the painted
// panels, tubes, plots and LED rows never lie under a control: the frequency row and saturation
// knob on the left, the tube knobs and switches in the middle, input, density and mix on the right.
void StudioComponent::layoutDensity (Rectangle<int> R)
{
    // The tube engine's layout gets R inset 10 pixels at each side and starting 54 down, with at
    // least 80 pixels of height even on a short page.
    const auto L = makeDensLayout ({ R.getX() + 10.0f, R.getY() + 54.0f, R.getWidth() - 20.0f, juce::jmax (R.getHeight() - 64.0f, 80.0f) });
    auto on = [this] (const char* id) { return paramValue (id, 0.0f) >= 0.5f; };
    auto index = [this] (const char* id) { return juce::roundToInt (paramValue (id, 1.0f)); };

    // Three buttons split r with gaps between them; the third takes whatever remains, so rounding
    // leaves no gap at the right. Example: width 100 with gap 6 gives 29, 29 and 30.
    auto row = [] (juce::TextButton (&group)[3], Rectangle<int> r, int gap)
    {
        const int b = juce::jmax ((r.getWidth() - 2 * gap) / 3, 1);
        for (int i = 0; i < 3; ++i)
            group[i].setBounds (r.getX() + i * (b + gap), r.getY(), i == 2 ? juce::jmax (r.getWidth() - 2 * (b + gap), 0) : b, r.getHeight());
    };
    row (satFreqButtons, L.satFreqRow, 6);
    row (calibrationButtons, L.calibrationRow, 4);
    for (int i = 0; i < 3; ++i)
    {
        // Both parameters fall back to 1, so the middle button is lit when a parameter is missing.
        satFreqButtons[i].setToggleState (index ("analogueDensity_satFreq") == i, juce::dontSendNotification);
        calibrationButtons[i].setToggleState (index ("analogueDensity_calibration") == i, juce::dontSendNotification);
    }
    // Knob order of the control set: saturation, pentode, triode, air amount, output, input, density, mix.
    const Rectangle<int> cells[8] = { L.saturationKnob, L.pentodeKnob, L.triodeKnob, L.airAmountKnob,
                                      L.outputKnob, L.inputKnob, L.densityKnob, L.mixKnob };
    for (int i = 0; i < juce::jmin (knobs.size(), 8); ++i)
    {
        // A knob's size is the smaller of its cell width less 8 and its cell height less 28, but
        // at least 8. resized runs before setBounds so the new size is applied.
        knobs[i]->size = juce::jmax (juce::jmin (cells[i].getWidth() - 8, cells[i].getHeight() - 28), 8);
        knobs[i]->resized();
        knobs[i]->setBounds (cells[i]);
    }
    airButton.setBounds (L.airButton);
    altTubeButton.setBounds (L.altTubeButton);
    densityInOutButton.setBounds (L.inOutButton);
    vuButton.setBounds (L.vuButton);
    ppmButton.setBounds (L.ppmButton);
    airButton.setToggleState (on ("analogueDensity_air"), juce::dontSendNotification);
    altTubeButton.setToggleState (on ("analogueDensity_altTube"), juce::dontSendNotification);
    densityInOutButton.setToggleState (on ("analogueDensity_satIn"), juce::dontSendNotification);
    // The VU and PPM buttons act as a pair: exactly one of them is lit, following vuBallistics.
    vuButton.setToggleState (vuBallistics, juce::dontSendNotification);
    ppmButton.setToggleState (! vuBallistics, juce::dontSendNotification);
}
