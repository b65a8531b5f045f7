// Section mastering page: construction, header and transport actions, letter drops, timer, layout.
#include "Ui/SectionPage/SectionMasteringPanel.h"

#include "Core/PluginProcessor.h"
#include "Live/SectionGeometry.h"
#include "Model/FactoryPresets.h"
#include "Ui/Controls/GhostButton.h"
#include "Ui/Foundation/VyrLookAndFeel.h"

#include <cmath>

namespace
{
// The lane height restored by the split bar's reset.
constexpr int kDefaultLaneHeight = 72;
// The floor resized enforces on any dragged lane height.
constexpr int kMinLaneHeight = 56;
}

SectionMasteringPanel::SectionMasteringPanel (VyrAudioProcessor& p)
    : processor (p),
      waveform (p),
      effectLane (p, MasterAutomationView::effect, true),
      inLane (p, MasterAutomationView::soundIn, false),
      outLane (p, MasterAutomationView::soundOut, false)
{
    splitBar.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    splitBar.setTooltip (juce::CharPointer_UTF8 ("Drag to resize \xe2\x80\x94 pull up to enlarge the automation lanes"));
    splitBar.setRepaintsOnMouseActivity (true);

    // The waveform and all three lanes point at one zoom window, so they show the same time span.
    // All are members of this panel, so the pointer lives as long as they do.
    waveform.zoomWindow = &zoomWindow;
    for (auto* lane : { &effectLane, &inLane, &outLane })
    {
        lane->zoomWindow = &zoomWindow;
        lane->onViewChanged = [this] { repaintViews(); };
    }
    // The in and out lanes are tied to the effect lane as their master.
    inLane.masterLane = &effectLane;
    outLane.masterLane = &effectLane;
    waveform.onViewChanged = [this] { repaintViews(); };
    waveform.onLayoutEdited = [this] { layoutEdited(); };

    wireHeader();
    infoButton.setPanel ("sectionmastering", juce::Colour (0xff7c3aed));
    addAndMakeVisible (infoButton);
    wireTransport();
    wireLetters();

    // Raised above the children added so far. The views added next are placed lower on the page,
    // starting at y 86 or more.
    for (auto* b : { &rewindButton, &playButton, &stopButton, &loopButton })
        b->toFront (false);
    // Clicking a section in the waveform auditions that section's preset, but only while section
    // mastering is enabled.
    waveform.onSectionPicked = [this] (int s) { auditionSection (s); };
    for (juce::Component* c : { (juce::Component*) &waveform, (juce::Component*) &splitBar, (juce::Component*) &effectLane,
                                (juce::Component*) &inLane, (juce::Component*) &outLane })
        addAndMakeVisible (c);
    // The height at drag start is captured, and each drag event adds its total dy to it, so
    // repeated events do not accumulate. resized then clamps the result.
    splitBar.onDragStart = [this] { laneHeightAtDragStart = laneHeight; };
    splitBar.onDrag = [this] (int dy)
    {
        laneHeight = laneHeightAtDragStart + dy;
        resized();
        repaint();
    };
    splitBar.onReset = [this]
    {
        laneHeight = kDefaultLaneHeight;
        resized();
        repaint();
    };

    // Every 83 ms the timer polls the processor's section revision and this page's state key.
    startTimer (83);
    syncButtons();
}

SectionMasteringPanel::~SectionMasteringPanel() = default;

void SectionMasteringPanel::wireHeader()
{
    for (auto* b : { &enableButton, &followButton, &resetButton, &detectButton, &autoButton })
    {
        ghostBtn (*b);
        addAndMakeVisible (*b);
    }
    enableButton.onClick = [this] { toggleEnabled(); };
    followButton.onClick = [this] { toggleFollow(); };
    autoButton.onClick = [this] { toggleAuto(); };
    detectButton.onClick = [this] { detect(); };
    resetButton.onClick = [this] { resetSections(); };
}

void SectionMasteringPanel::wireTransport()
{
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &rewindButton, "Rewind to start" },
        { &playButton, "Play / Pause  \xc2\xb7  Space \xe2\x80\x94 same as Audio Source" },
        { &stopButton, "Stop and return to start" },
        { &loopButton, "Loop  \xc2\xb7  replay the track from the start" },
    };
    // Tooltips are UTF-8 literals, converted through CharPointer_UTF8 so their non-ASCII
    // characters survive.
    for (auto& [b, tip] : buttons)
    {
        ghostBtn (*b);
        b->setTooltip (juce::CharPointer_UTF8 (tip));
        // Transport actions fire on mouse down rather than on release.
        b->setTriggeredOnMouseDown (true);
        b->setViewportIgnoreDragFlag (true);
        // Repaints the button's area plus 6 px on each press or release, so the lit-while-held art
        // in paintTransport follows the mouse. b is captured by value.
        b->onStateChange = [this, b = b] { repaint (b->getBounds().expanded (6)); };
        addAndMakeVisible (*b);
    }
    auto& tr = processor.transport;
    rewindButton.onClick = [this, &tr]
    {
        // Rewinds only when a source with a positive length is loaded; otherwise only the views
        // are repainted.
        if (tr.getTotalLength() > 0 && tr.getLengthInSeconds() > 0.0)
            tr.setPosition (0.0);
        waveform.repaint();
        repaint();
    };
    playButton.onClick = [this, &tr]
    {
        if (tr.isPlaying())
            tr.stop();
        else
            processor.playFile();
        waveform.repaint();
        repaint();
    };
    stopButton.onClick = [this, &tr]
    {
        tr.stop();
        // The read position is in samples here, whereas rewind sets a time in seconds.
        if (tr.getTotalLength() > 0)
            tr.setNextReadPosition (0);
        waveform.repaint();
        repaint();
    };
    loopButton.onClick = [this]
    {
        // The stored flag always flips. It reaches the reader only when one exists, so a source
        // created later has to pick the flag up from loopPlayback.
        const bool loop = ! processor.loopPlayback.load();
        processor.loopPlayback.store (loop);
        if (processor.readerSource != nullptr)
            processor.readerSource->setLooping (loop);
        repaint();
    };
}

void SectionMasteringPanel::wireLetters()
{
    for (int i = 0; i < 7; ++i)
    {
        auto& count = countButtons[i];
        ghostBtn (count);
        // Button i sets i + 1 sections.
        count.onClick = [this, i] { setCount (i); };
        addAndMakeVisible (count);

        auto& handle = letterHandles[i];
        handle.index = i;
        handle.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        handle.onDown = [this, i] (const juce::MouseEvent&) { letterDown (i); };
        handle.onDrag = [this] (const juce::MouseEvent& e) { letterDrag (e); };
        handle.onUp = [this] (const juce::MouseEvent& e) { letterUp (e); };
        addAndMakeVisible (handle);

        auto& box = letterBoxes[i];
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        box.setColour (juce::ComboBox::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        box.setJustificationType (juce::Justification::centredLeft);
        VyrLookAndFeel::markCompactComboBox (box);
        for (int k = 0; k < vyrFactory::kNumPresets; ++k)
            box.addItem (vyrFactory::kNames[k], k + 1);
        box.setSelectedId (juce::jlimit (0, 16, processor.section.letters[i]) + 1, juce::dontSendNotification);
        // Writes the chosen preset back, clamped to 0..16, and publishes. syncLetterBoxes sets
        // boxes without notification, so this runs only on user edits.
        box.onChange = [this, i]
        {
            processor.section.letters[i] = juce::jlimit (0, 16, letterBoxes[i].getSelectedId() - 1);
            publish();
        };
        addAndMakeVisible (box);
    }
}

// Every edit on this page is pushed to the processor through this one call.
void SectionMasteringPanel::publish()
{
    processor.publishChainShared();
}

// Touches only boxes that differ and sends no notification, so syncing never calls onChange or
// publishes again.
void SectionMasteringPanel::syncLetterBoxes()
{
    for (int i = 0; i < 7; ++i)
    {
        const int id = juce::jlimit (0, 16, processor.section.letters[i]) + 1;
        if (letterBoxes[i].getSelectedId() != id)
            letterBoxes[i].setSelectedId (id, juce::dontSendNotification);
    }
}

void SectionMasteringPanel::syncButtons()
{
    syncLetterBoxes();
    repaint();
}

// Only lanes with tools have a navigator to repaint; of the three, only the effect lane is built
// with tools on.
void SectionMasteringPanel::repaintViews()
{
    waveform.repaint();
    for (auto* lane : { &effectLane, &inLane, &outLane })
    {
        lane->repaint();
        if (lane->hasTools)
            lane->navigator.repaint();
    }
}

//==============================================================================
// Actions

void SectionMasteringPanel::toggleEnabled()
{
    processor.section.enabled = ! processor.section.enabled;
    publish();
    syncButtons();
}

void SectionMasteringPanel::toggleFollow()
{
    processor.section.liveFollow = ! processor.section.liveFollow;
    publish();
    syncButtons();
}

void SectionMasteringPanel::toggleAuto()
{
    auto& sec = processor.section;
    sec.autoRide = ! sec.autoRide;
    // Switching AUTO off also stops any effect riding in progress.
    if (! sec.autoRide)
        processor.effectRiding.store (false);
    publish();
    syncButtons();
}

void SectionMasteringPanel::detect()
{
    // Without a loaded file there is nothing to analyse: nothing is switched on or reported.
    if (! processor.fileLoaded || processor.overviewMax.empty())
        return;
    processor.detectSections();
    // The lanes ride only sections that were found.
    if (processor.sectionAnalysed)
        processor.section.autoRide = true;
    publish();
    // Records the current revision so the next timer tick treats it as already seen and skips a
    // second full resync. resized follows because the body's top depends on whether readings
    // exist.
    seenSectionRevision = processor.sectionRevision.load();
    syncButtons();
    resized();
    repaintViews();
    repaint();
}

void SectionMasteringPanel::layoutEdited()
{
    // The loudness and class of each section were measured for the sections as detected.
    const bool wasAnalysed = processor.sectionAnalysed;
    // Any boundary edit drops the readings. resized runs only if there were readings, since their
    // row is what moves the body's top.
    processor.sectionAnalysed = false;
    if (wasAnalysed)
        resized();
    repaintViews();
    repaint();
}

// Builds n evenly spaced cues, rounded to thousandths, with unused slots set to 0. For example,
// button 2 gives n 3 and cues 0.333, 0.667, 0, 0, 0, 0, while n 1 leaves all six at 0. The old
// cues are copied first so followLayout can map each lane from the old boundaries to the new ones.
void SectionMasteringPanel::setCount (int buttonIndex)
{
    auto& sec = processor.section;
    const int n = juce::jlimit (0, 6, buttonIndex) + 1;
    float oldCues[6];
    std::copy (sec.cues, sec.cues + 6, oldCues);
    const int oldCount = sec.count;
    sec.count = n;
    for (int k = 1; k <= 6; ++k)
        sec.cues[k - 1] = k < n ? std::round ((float) k / (float) n * 1000.0f) / 1000.0f : 0.0f;
    // The lanes follow the new sections, as they follow a dragged boundary: what each lane does
    // stays with the sections, with its transitions on the new boundaries.
    for (auto* lane : { &sec.autoFx, &sec.autoIn, &sec.autoOut })
        vyrSection::followLayout (*lane, oldCues, oldCount, sec.cues, n);
    for (auto* lane : { &effectLane, &inLane, &outLane })
        lane->selection.clear();
    // Glides, letter assignments and readings go back to their defaults: 0.35 glide, section k
    // showing letter k, no analysis.
    for (auto& g : sec.glides)
        g = 0.35f;
    for (int k = 0; k < 7; ++k)
        sec.assign[k] = k;
    processor.sectionAnalysed = false;
    publish();
    syncButtons();
    waveform.repaint();
    resized();
    repaintViews();
    repaint();
}

void SectionMasteringPanel::resetSections()
{
    auto& sec = processor.section;
    // Uses the same three-section cues that setCount gives for button 2.
    sec.count = 3;
    const float cues[6] = { 0.333f, 0.667f, 0.0f, 0.0f, 0.0f, 0.0f };
    std::copy (cues, cues + 6, sec.cues);
    for (auto& g : sec.glides)
        g = 0.35f;
    for (int k = 0; k < 7; ++k)
        sec.assign[k] = k;
    processor.sectionAnalysed = false;
    for (int i = 0; i < 7; ++i)
    {
        // Letters and boxes are reset together, without notification, so no onChange publishes
        // halfway through the reset.
        sec.letters[i] = i;
        letterBoxes[i].setSelectedId (i + 1, juce::dontSendNotification);
    }
    sec.enabled = sec.liveFollow = sec.autoRide = false;
    processor.effectRiding.store (false);
    // Each automation lane is replaced by two points: a first point marked as a step and a last
    // point at t 1.0.
    VyrAutoPt first;
    first.step = true;
    VyrAutoPt last;
    last.t = 1.0f;
    for (auto* lane : { &sec.autoFx, &sec.autoIn, &sec.autoOut })
        *lane = { first, last };
    for (auto* lane : { &effectLane, &inLane, &outLane })
        lane->selection.clear();
    publish();
    syncButtons();
    waveform.repaint();
    resized();
    repaintViews();
    repaint();
}

void SectionMasteringPanel::auditionSection (int s)
{
    // Maps the section to its letter, the letter to its preset, then applies that preset. For
    // example, s 2 with assign[2] 4 and letters[4] 9 applies preset 9. Nothing happens while
    // section mastering is off.
    const auto& sec = processor.section;
    if (! sec.enabled)
        return;
    const int letter = sec.assign[juce::jlimit (0, 6, s)];
    const int preset = sec.letters[juce::jlimit (0, 6, letter)];
    vyrFactory::applyToApvts (processor.apvts, juce::jlimit (0, 16, preset));
}

//==============================================================================
// Letter drag and drop

int SectionMasteringPanel::dropSectionAt (juce::Point<int> pagePoint) const
{
    const auto local = pagePoint - waveform.getPosition();
    const int vw = waveform.getWidth(), vh = waveform.getHeight();
    if (! (vw > 0 && local.x >= 0 && local.x < vw && local.y >= 0 && local.y < vh))
        return -1;
    const float t = juce::jlimit (0.0f, 1.0f, (float) local.x / (float) std::max (vw, 1) * zoomWindow.width + zoomWindow.start);
    return sectionAt (processor.section.count, processor.section.cues, t);
}

void SectionMasteringPanel::letterDown (int letter)
{
    // Clears any leftover drop highlight when a drag begins.
    dragLetter = letter;
    waveform.hoverDropSection = -1;
    repaint();
}

void SectionMasteringPanel::letterDrag (const juce::MouseEvent& e)
{
    // The position is converted into page coordinates, which is what both dropSectionAt and the
    // ghost chip expect.
    dragPos = e.getEventRelativeTo (this).getPosition();
    waveform.hoverDropSection = dropSectionAt (dragPos);
    waveform.repaint();
    repaint();
}

void SectionMasteringPanel::letterUp (const juce::MouseEvent& e)
{
    const int s = dropSectionAt (e.getEventRelativeTo (this).getPosition());
    // A letter is assigned only when a drag is active and the release lands on a section. The drag
    // state and highlight are cleared either way.
    if (dragLetter >= 0 && s >= 0)
    {
        processor.section.assign[s] = dragLetter;
        publish();
    }
    dragLetter = -1;
    waveform.hoverDropSection = -1;
    waveform.repaint();
    repaint();
}

//==============================================================================
// Timer and layout

void SectionMasteringPanel::timerCallback()
{
    // An unchanged revision only resyncs the boxes and repaints if the state key moved. A new
    // revision forces a full resync, relayout and repaint.
    const int revision = processor.sectionRevision.load();
    if (revision == seenSectionRevision)
    {
        // Outside changes (a recall, the audio thread's state) show within a tick; an unchanged
        // page is not painted again.
        syncLetterBoxes();
        if (stateKey() != shownState)
            repaint();
        return;
    }
    seenSectionRevision = revision;
    syncButtons();
    resized();
    repaintViews();
    repaint();
}

void SectionMasteringPanel::resized()
{
    // Header controls are placed right to left from the page's width; the count buttons stay fixed
    // at x 308.
    const int w = getWidth(), h = getHeight();
    for (int i = 0; i < 7; ++i)
        countButtons[i].setBounds (308 + 30 * i, 10, 26, 26);
    resetButton.setBounds (w - 48, 10, 32, 26);
    enableButton.setBounds (w - 112, 10, 56, 26);
    autoButton.setBounds (w - 184, 10, 64, 26);
    followButton.setBounds (w - 300, 10, 108, 26);
    detectButton.setBounds (w - 386, 10, 78, 26);
    infoButton.setBounds (w - 412, 14, 18, 18);

    // The 100 px transport group is centred between the count row's end and the info button. If it
    // does not fit, it is pushed to 108 px left of the info button, but never closer than 8 px to
    // the count row. For example, w 1400 gives r 514, d 988 and x0 701.
    const int r = countButtons[6].getRight();
    const int d = infoButton.getX();
    int m = r + (d - r - 100) / 2;
    if (std::max (r + 8, m) + 100 > d - 8)
        m = d - 108;
    const int x0 = std::max (m, r + 8);
    rewindButton.setBounds (x0, 12, 22, 22);
    playButton.setBounds (x0 + 26, 12, 22, 22);
    stopButton.setBounds (x0 + 52, 12, 22, 22);
    loopButton.setBounds (x0 + 78, 12, 22, 22);

    // Each letter column is (w − 88) / 7 wide, at least 92 px. The handle sits at 76 + i·cw and
    // its box at 98 + i·cw, with width cw − 34.
    const int cw = std::max ((w - 88) / 7, 92);
    for (int i = 0; i < 7; ++i)
    {
        letterHandles[i].setBounds (76 + i * cw, 48, 20, 22);
        letterBoxes[i].setBounds (98 + i * cw, 46, cw - 34, 26);
    }

    // This is the same room paintHint measures. When the hint won't fit, the handles carry it as a
    // tooltip; otherwise their tooltip is empty.
    const int hintRoom = std::max (w - (letterBoxes[6].getRight() + 16), 96) - 16;
    const auto hintTip = hintRoom < kMinHintWidth ? hintText() : juce::String();
    for (auto& handle : letterHandles)
        handle.setTooltip (hintTip);

    // With readings or a notice, the body starts at 98 instead of 86, leaving the row at 74..92
    // free.
    const int top = processor.sectionAnalysed || processor.sectionNotice.isNotEmpty() ? 98 : 86;
    const int bodyW = std::max (w, 112) - 32;
    const int avail = std::max (h - top, 278);
    // The dragged height is raised to 56 if below it, otherwise capped at (avail − 110) / 3. For
    // example, h 600 with top 86 gives avail 514, a cap of 134 and, at height 72, a waveform 514 −
    // 216 − 40 = 258 px tall.
    laneHeight = laneHeight < kMinLaneHeight ? kMinLaneHeight : std::min (laneHeight, (avail - 110) / 3);
    const int waveH = avail - 3 * laneHeight - 40;
    int y = top;
    waveform.setBounds (16, y, bodyW, waveH);
    y += waveH;
    splitBar.setBounds (16, y, bodyW, 12);
    y += 12;
    for (auto* lane : { &effectLane, &inLane, &outLane })
    {
        lane->setBounds (16, y, bodyW, laneHeight);
        lane->resized();   // the navigator takes the window pointer even when the size is unchanged
        y += laneHeight + 6;
    }
}
