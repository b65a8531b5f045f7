/*
 * Drives the mastering studio page. A chip click writes the medium, style or loudness choice both
 * to the processor's parameters and to its atomic indices. The recipe button sets the EQ, limiter
 * and compressor parameters from the chosen medium, and the export buttons hand off to the export
 * card and the export flow. The status text is the page's only feedback: songStatus marks the part
 * of it that concerns a song, so the song-load broadcast can clear it. Callbacks that can fire
 * after the page is gone, the export card's commit and the save dialog's result, reach it through
 * a SafePointer.
 */
#include "Ui/Studio/MasteringStudioPanel.h"

#include "Core/PluginProcessor.h"
#include "Model/QuarnPresets.h"
#include "Ui/Controls/GhostButton.h"
#include "Ui/Foundation/VyrExportFlow.h"
#include "Ui/MainView/BasicMasteringView.h"
#include "Ui/Shell/ExportInfoOverlay.h"

#include <cmath>

namespace
{
// Shown at construction, and again when a song load ends a message about the song before it.
const char* const kOpeningStatus = "Pick a medium, style and LUFS, then generate a recipe for the serial chain.";

// Writes an already normalised value straight to the parameter without a host gesture, then
// notifies listeners so attachments and the page see the change at once; a missing id is skipped
// silently.
void writeSwitch (VyrAudioProcessor& p, const char* id, float value)
{
    if (auto* param = p.apvts.getParameter (id))
    {
        param->setValue (value);
        param->sendValueChangedMessageToListeners (value);
    }
}

// Takes a plain (unnormalised) value, converts it to the parameter's 0..1 range and wraps the
// write in begin/end gesture calls, so the host records it as one edit; an unknown id does
// nothing.
void writeInGesture (VyrAudioProcessor& p, const char* id, float plain)
{
    if (auto* param = p.apvts.getParameter (id))
    {
        const float v = param->convertTo0to1 (plain);
        param->beginChangeGesture();
        param->setValueNotifyingHost (v);
        param->endChangeGesture();
    }
}
}

MasteringStudioPanel::MasteringStudioPanel (VyrAudioProcessor& p)
    : processor (p), gauge (p), presetBrowser (p),
      status (kOpeningStatus)
{
    // Each pair holds a pointer to the first chip of one array and that array's count, so a single
    // loop styles and adds all 20 chips.
    for (auto group : { std::make_pair (mediumChips, 8), std::make_pair (styleChips, 7), std::make_pair (lufsChips, 5) })
        for (int i = 0; i < group.second; ++i)
        {
            ghostBtn (group.first[i]);
            addAndMakeVisible (group.first[i]);
        }
    addAndMakeVisible (presetBrowser);
    for (auto* b : { &recipeButton, &tagsButton, &exportButton, &bypassButton })
    {
        ghostBtn (*b);
        addAndMakeVisible (*b);
    }
    for (auto& b : formatChips)
    {
        ghostBtn (b);
        addAndMakeVisible (b);
    }
    ghostBtn (detailButton);
    addAndMakeVisible (detailButton);

    for (int i = 0; i < 8; ++i)
        mediumChips[i].onClick = [this, i] { clickMedium (i); };
    for (int i = 0; i < 7; ++i)
        styleChips[i].onClick = [this, i]
        {
            // The style goes to the parameter and to the processor's styleIndex; the release store
            // pairs with acquire loads elsewhere.
            setChoice ("masterStyle", i);
            processor.styleIndex.store (i, std::memory_order_release);
            repaint();
        };
    for (int i = 0; i < 5; ++i)
        lufsChips[i].onClick = [this, i] { clickTarget (i); };
    for (int i = 0; i < 7; ++i)
        formatChips[i].onClick = [this, i]
        {
            formatIndex = i;
            // The index is kept even for a format that cannot be written, so the chip shows as
            // chosen while the status line gives the reason.
            if (! vyrAudioIo::canWrite ((vyrAudioIo::Format) i))
                status = vyrAudioIo::cannotWriteReason ((vyrAudioIo::Format) i);
            repaint();
        };
    recipeButton.onClick = [this] { applyRecipe(); };
    tagsButton.onClick = [this] { openExportInfo (true); repaint(); };
    exportButton.onClick = [this] { beginExport(); };
    bypassButton.onClick = [this] { toggleBypass(); };
    detailButton.onClick = [this] { toggleDetail(); };
    tagsButton.setTooltip ("Track tags, sample rate, bit depth, optional Red Book");

    infoButton.setPanel ("mastering", studioAccent (p.themeIndex.load()));
    addAndMakeVisible (infoButton);
    addAndMakeVisible (gauge);
    // Listening to song loads lets changeListenerCallback clear a stale song message; the
    // destructor removes the listener before the page dies.
    processor.songLoads.addChangeListener (this);
}

MasteringStudioPanel::~MasteringStudioPanel()
{
    processor.songLoads.removeChangeListener (this);
    // Drops the page's share of the dialog; a result that still arrives goes through a SafePointer
    // and finds no page.
    chooser.reset();
}

void MasteringStudioPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only a status that is still exactly the song message is replaced, so any message set since
    // then survives the load; songStatus is cleared either way.
    if (songStatus.isNotEmpty() && status == songStatus)
    {
        status = kOpeningStatus;
        repaint();
    }
    songStatus.clear();
}

juce::Colour MasteringStudioPanel::studioAccent (int t) noexcept
{
    constexpr juce::uint32 accents[6] = { 0xff38e0ff, 0xff22d3ee, 0xffe0a94e, 0xffff9e1a, 0xff00f0ff, 0xff5fe8c4 };
    // Identities 1 to 5 pick their own entry; 0 and anything out of range fall back to entry 0.
    return juce::Colour (t >= 1 && t <= 5 ? accents[t] : accents[0]);
}

int MasteringStudioPanel::targetForMedium (int medium) noexcept
{
    // A medium without a target option of its own (Video -18, Club -8) takes the nearest one, as
    // the main view's medium chips do: a club master aims at -9, never at -14.
    return vyrQuarn::nearestLufsIndex (vyrQuarn::kMasterMediums[juce::jlimit (0, 7, medium)].lufs);
}

int MasteringStudioPanel::mediumForTarget (int target) noexcept
{
    // The index is clamped to 0..4 before the lookup, so an out-of-range target still reads a
    // valid option.
    const float t = vyrQuarn::kLufsOptions[juce::jlimit (0, 4, target)];
    constexpr std::pair<float, int> order[7] = { { -23.0f, 0 }, { -16.0f, 1 }, { -9.0f, 2 }, { -14.0f, 3 },
                                                 { -11.0f, 4 }, { -18.0f, 5 }, { -8.0f, 7 } };
    // The first pair whose loudness matches within 0.01 wins; a target no entry matches returns
    // -1, which clickTarget reads as leaving the medium alone.
    for (auto [value, medium] : order)
        if (std::abs (t - value) < 0.01f)
            return medium;
    return -1;
}

void MasteringStudioPanel::setChoice (const juce::String& id, int index)
{
    // The studio's chips write their choices exactly as the main view's do.
    BasicMasteringView::setChoice (processor, id, index);
}

void MasteringStudioPanel::clickMedium (int i)
{
    setChoice ("masterMedium", i);
    const auto& medium = vyrQuarn::kMasterMediums[juce::jlimit (0, 7, i)];
    const int a = targetForMedium (i);
    // The target follows the medium, so the loudness parameter and lufsIndex never disagree with
    // the chosen medium after a medium click.
    setChoice ("masterLufs", a);
    processor.mediumIndex.store (i, std::memory_order_release);
    processor.lufsIndex.store (a, std::memory_order_release);
    // The line names the target the chain now aims at: the one the target chips and the
    // assistant show.
    status = juce::String (medium.label) + "  " + juce::String::fromUTF8 ("\xc2\xb7") + "  "
             + juce::String ((double) vyrQuarn::kLufsOptions[a], 0) + " LUFS";
    repaint();
}

void MasteringStudioPanel::clickTarget (int i)
{
    setChoice ("masterLufs", i);
    processor.lufsIndex.store (i, std::memory_order_release);
    // A target click moves the medium only when mediumForTarget finds one; otherwise the old
    // medium stays next to the new target.
    const int m = mediumForTarget (i);
    if (m >= 0)
    {
        setChoice ("masterMedium", m);
        processor.mediumIndex.store (m, std::memory_order_release);
    }
    repaint();
}

void MasteringStudioPanel::applyRecipe()
{
    // The recipe reads the medium from the processor's index, not from the parameter, and clamps
    // it to the eight mediums.
    const auto& medium = vyrQuarn::kMasterMediums[juce::jlimit (0, 7, processor.mediumIndex.load (std::memory_order_acquire))];
    const float L = medium.lufs;
    writeSwitch (processor, "eq_enabled", 1.0f);
    writeSwitch (processor, "limiter_enabled", 1.0f);
    // The medium's ceiling is a true-peak ceiling: the limiter holds it between the samples too, as
    // delivery standards read it.
    writeInGesture (processor, "limiter_ceiling", medium.truePeak);
    writeInGesture (processor, "limiter_truePeak", 1.0f);
    // Quiet deliveries (film, below -20 LUFS) keep their dynamics: no compressor. Everything
    // louder, Video included, gets it, harder from -11 LUFS up.
    writeSwitch (processor, "compressor_enabled", L > -20.0f ? 1.0f : 0.0f);
    // Worked cases: a medium at -14 LUFS gets the compressor at ratio 2.5, one at -9 gets 3.5, and
    // one at -23 turns it off and leaves the ratio as it was.
    if (L > -20.0f)
        writeInGesture (processor, "compressor_ratio", L >= -11.0f ? 3.5f : 2.5f);
    status = juce::String::fromUTF8 ("Recipe applied to the signal chain \xe2\x80\x94 preview it in real time below.");
    repaint();
}

void MasteringStudioPanel::toggleBypass()
{
    if (auto* param = processor.apvts.getParameter ("bypass"))
    {
        // The normalised value is flipped around 0.5, so any value below half becomes 1 and
        // anything else becomes 0.
        const float v = param->getValue() < 0.5f ? 1.0f : 0.0f;
        param->setValue (v);
        param->sendValueChangedMessageToListeners (v);
    }
    repaint();
}

void MasteringStudioPanel::toggleDetail()
{
    detailOpen = ! detailOpen;
    // Every ancestor lays out again before this page does, so the parents' layouts run with the
    // new footer state too.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        c->resized();
    resized();
    repaint();
}

//==============================================================================
void MasteringStudioPanel::openExportInfo (bool installExport)
{
    const int f = juce::jlimit (0, 6, formatIndex);
    // The title is seeded from the file name only while empty, so a title the user typed is never
    // overwritten.
    if (processor.exportInfo.title.isEmpty())
        processor.exportInfo.seedFromFileName (processor.loadedName);
    auto* card = vyrFindExportCard (*this);
    // Without an export card in the editor the call does nothing, not even the tag seeding's
    // display.
    if (card == nullptr)
        return;
    card->openFor (processor, f, studioAccent (processor.themeIndex.load (std::memory_order_acquire)),
                   installExport ? std::function<void()> ([safe = juce::Component::SafePointer<MasteringStudioPanel> (this)]
                                                          {
                                                              if (auto* page = safe.getComponent())
                                                                  page->beginExport();
                                                          })
                                 : std::function<void()>());
}

void MasteringStudioPanel::beginExport()
{
    // Only a visible card holds edits worth keeping; a hidden one is left alone and the export
    // uses exportInfo as it stands.
    if (auto* card = vyrFindExportCard (*this); card != nullptr && card->isVisible())
    {
        // Committing a text edit in progress first, so the harvest sees what was typed.
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && card->isParentOf (focused))
            focused->giveAwayKeyboardFocus();
        if (card->processor != nullptr)
            card->body.harvestTo (card->processor->exportInfo);
    }
    const int f = juce::jlimit (0, 6, formatIndex);
    juce::Component::SafePointer<MasteringStudioPanel> safe (this);
    chooser = vyrExportFlow::begin (processor, (vyrAudioIo::Format) f, status, [safe, f] (const juce::File& chosen)
                                    {
                                        if (auto* page = safe.getComponent())
                                            page->exportChosenFile (chosen, f);
                                    });
    // With no dialog opened, the status as it now stands counts as a song message, so the next
    // song load clears it.
    songStatus = chooser == nullptr ? status : juce::String();
    repaint();
}

void MasteringStudioPanel::exportChosenFile (const juce::File& chosen, int format)
{
    // The format is clamped again because this runs from the dialog's callback, after the page's
    // formatIndex may have moved.
    const auto outcome = vyrExportFlow::finish (processor, chosen, (vyrAudioIo::Format) juce::jlimit (0, 6, format));
    status = outcome.text;
    // An export that failed because the song went away meanwhile is a message about that song.
    songStatus = outcome.failed && ! processor.fileLoaded ? status : juce::String();
    chooser.reset();
    repaint();
}

//==============================================================================
void MasteringStudioPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    constexpr int styleX[7] = { 16, 62, 112, 186, 276, 326, 390 }, styleW[7] = { 40, 44, 68, 84, 44, 58, 44 };
    for (int i = 0; i < 7; ++i)
        styleChips[i].setBounds (styleX[i], 48, styleW[i], 18);
    // The gauge is centred but never left of x 200; with a width of 1000 it sits at 354, and below
    // 692 it stays at 200.
    const int gx = juce::jmax ((W - 292) / 2, 200);
    gauge.setBounds (gx, 48, 292, 368);
    for (int i = 0; i < 5; ++i)
        lufsChips[i].setBounds (16 + 34 * i, 94, 28, 28);
    // The two chip columns share the space left of the gauge: at gx 354 each chip is 160 wide, the
    // columns starting at 16 and 182.
    const int cw = (gx - 34) / 2;
    for (int i = 0; i < 8; ++i)
        mediumChips[i].setBounds (i % 2 == 0 ? 16 : cw + 22, 144 + 32 * (i / 2), cw, 26);

    // Worked example at width 1000 and height 600 with the footer closed: rest is 322, colW 300,
    // rx 673, and colBottom min(500, 416) = 416, so the preset card is 222 high.
    const int rest = W - gx - 324;
    const int colW = juce::jmin (juce::jmax (rest, 148), 300);
    const int rx = gx + 308 + juce::jmax ((juce::jmax (rest, 0) - colW) / 2, 0);
    const int colBottom = juce::jmin (juce::jmax (H - (detailOpen ? 80 : 40) - 60, 250), 416);
    presetBrowser.setBounds (rx, 48, colW, 24);
    presetBrowser.toFront (false);
    presetCard = { rx, 80, colW, colBottom - 194 };
    recipeButton.setBounds (rx, colBottom - 106, colW, 30);
    // About a third of the column, held to 64..78: colW 300 gives 100 and is cut to 78, colW 148
    // gives 49 and is raised to 64.
    const int tw = juce::jmin (juce::jmax (colW * 21846 / 65536, 64), 78);
    tagsButton.setBounds (rx, colBottom - 68, tw, 30);
    exportButton.setBounds (rx + tw + 6, colBottom - 68, colW - tw - 6, 30);
    bypassButton.setBounds (rx, colBottom - 30, colW, 30);

    const int base = mediumChips[7].getBottom();
    for (int i = 0; i < 7; ++i)
    {
        // Seven format chips fill four rows of the two columns, the last alone on the left,
        // starting 60 below the last medium chip.
        formatChips[i].setBounds (i % 2 == 0 ? 16 : cw + 22, base + 60 + 28 * (i / 2), cw, 22);
        formatChips[i].setVisible (true);
        formatChips[i].toFront (false);
    }
    // The detail button sits below the lowest of the gauge, the chip blocks and the right column,
    // lower still while the footer is open.
    const int yMax = juce::jmax (gauge.getBottom(), base + 32, formatChips[6].getBottom(), bypassButton.getBottom());
    detailButton.setBounds (16, yMax + (detailOpen ? 114 : 74), 240, 18);
    infoButton.setBounds (W - 34, 12, 18, 18);
    infoButton.toFront (false);
}
