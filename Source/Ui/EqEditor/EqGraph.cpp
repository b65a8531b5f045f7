/*
 * Implements the EQ graph's axes, its show and hide handling, the timer that keeps the display
 * current, the band popup's placement, and mouse editing of the bands. While the graph shows and
 * no drag runs, the 33 ms timer reloads the local state from the parameters. It repaints only when
 * the settings, the spectrum or the gain reduction changed. A mouse press picks a Q handle or the
 * nearest band handle and sets dragging. Each drag step calls patchBand, which clamps the edited
 * band, writes only the fields that changed through writeField, and keeps each parameter's change
 * gesture open in liveParams until endDrag closes them all.
 */
#include "Ui/EqEditor/EqGraph.h"

#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/EqEditor/EqBandPopup.h"

#include <cmath>

namespace
{
// log10 of 20: with the three-decade span below, 20 Hz lands at x = 0 and 20 kHz at the right
// edge.
constexpr float kLg20 = 1.30103f;
// Full popup height; a short graph shrinks it to its height less 8 px.
constexpr int kPopupHeight = 80;
}

EqGraph::EqGraph (VyrAudioProcessor& p, bool isDynamic)
    : processor (p), dynamic (isDynamic)
{
    // The three buttons are toggles, and each click handler copies its state into the matching
    // show flag.
    for (auto* b : { &spectrumButton, &contourButton, &pinkButton })
    {
        b->setClickingTogglesState (true);
        addAndMakeVisible (*b);
    }
    // Matches showSpectrum's default of true; dontSendNotification keeps onClick from running
    // during construction.
    spectrumButton.setToggleState (true, juce::dontSendNotification);
    // The spectrum toggle also calls updateShowing, because the spectrum reader token is held only
    // while the spectrum is on.
    spectrumButton.onClick = [this] { showSpectrum = spectrumButton.getToggleState(); updateShowing(); repaint(); };
    contourButton.onClick = [this] { showContour = contourButton.getToggleState(); repaint(); };
    pinkButton.onClick = [this] { showPink = pinkButton.getToggleState(); repaint(); };

    popup = std::make_unique<Popup> (*this);
    popup->setRepaintsOnMouseActivity (true);
    addChildComponent (*popup);

    // The state is loaded before the watcher exists and before the first updateShowing, so the
    // first timer tick and the first paint see real settings.
    vyrEq::loadState (processor.apvts, state, dynamic);
    showWatcher = std::make_unique<ShowWatcher> (*this);
    updateShowing();
}

EqGraph::~EqGraph()
{
    // The watcher goes first so no visibility callback reaches updateShowing while the graph is
    // being torn down; endDrag closes any gesture still open on the parameters.
    showWatcher.reset();
    stopTimer();
    if (popup != nullptr)
        popup->dismissMenu();
    endDrag();
    spectrumReader.reset();
}

//==============================================================================
float EqGraph::xOf (float f) const noexcept
{
    // Example: f = 1000 gives log10 = 3, and (3 − 1.30103) / 3 = 0.566, so a 600 px graph puts 1
    // kHz at about x = 340.
    return (std::log10 (juce::jlimit (20.0f, 20000.0f, f)) - kLg20) / 3.0f * (float) getWidth();
}

float EqGraph::freqAt (float x) const noexcept
{
    // Inverse of xOf. The width is floored at 1 so a zero-width graph does not divide by zero.
    return juce::jlimit (20.0f, 20000.0f, std::pow (10.0f, 3.0f * x / (float) std::max (getWidth(), 1) + kLg20));
}

float EqGraph::yOf (float d) const noexcept
{
    const float r = rangeDb();
    // +r maps to the top and −r to the bottom. Example: r = 12 and d = 6 give (6 + 12) / 24 =
    // 0.75, so y = 0.25 of the height.
    return (1.0f - (juce::jlimit (-r, r, d) + r) / (2.0f * r)) * (float) getHeight();
}

float EqGraph::dbAt (float y) const noexcept
{
    const float r = rangeDb();
    // Inverse of yOf, clamped to ±r so a drag past either edge pins the gain at the range limit.
    return juce::jlimit (-r, r, (1.0f - y / (float) std::max (getHeight(), 1)) * 2.0f * r - r);
}

float EqGraph::curveDb (double sr, float f) const
{
    return vyrEq::displayDb (vyrEq::magAt (sr, editedChannel(), state.enabled, f));
}

juce::Point<float> EqGraph::handleOf (const juce::String& id) const
{
    // An unknown id yields the point (0, 0), which mouseDown then measures like any other handle.
    const auto* b = vyrEq::bandOf (editedChannel(), id);
    if (b == nullptr)
        return {};
    return { xOf (b->freq), yOf (curveDb (processor.hostSampleRate, b->freq)) };
}

//==============================================================================
void EqGraph::visibilityChanged() { updateShowing(); }
void EqGraph::parentHierarchyChanged() { updateShowing(); }

void EqGraph::updateShowing()
{
    const bool showing = isShowing();
    // About 30 ticks a second while showing; the timer stops as soon as the graph hides.
    if (showing && ! isTimerRunning())
        startTimer (33);
    else if (! showing && isTimerRunning())
        stopTimer();

    // The spectrum reader token is held only while the graph shows with the spectrum on, and is
    // released otherwise.
    const bool reads = showing && showSpectrum;
    if (reads && spectrumReader == nullptr)
        spectrumReader = std::make_unique<VyrAudioProcessor::SpectrumViewToken> (processor);
    else if (! reads)
        spectrumReader.reset();

    if (! showing)
    {
        // A hidden graph holds no drag and no open menu: nothing may act on it unseen.
        endDrag();
        if (popup != nullptr)
        {
            popup->dismissMenu();
            // The popup's drag field is cleared too, so a drag inside the popup also ends with the
            // hide.
            popup->dragField = 0;
        }
    }
}

void EqGraph::reload()
{
    vyrEq::loadState (processor.apvts, state, dynamic);
    const auto& ch = editedChannel();
    // Packs the layout-relevant fields into one number by bit position. Example: bandCount 8 and
    // gainRange 1, with everything else 0, give 8 | 16 = 24.
    const juce::int64 key = (juce::int64) state.bandCount | ((juce::int64) state.gainRange << 4)
                            | ((juce::int64) state.msMode << 8) | ((juce::int64) state.msChannel << 9)
                            | ((juce::int64) state.enabled << 10) | ((juce::int64) ch.low.cut << 11)
                            | ((juce::int64) ch.high.cut << 12);
    if (key != layoutKey)
    {
        // The first reload, run from the constructor, only records the key; later changes call
        // onLayoutChanged.
        const bool first = layoutKey == 0;
        layoutKey = key;
        if (! first && onLayoutChanged)
            onLayoutChanged();
    }
}

bool EqGraph::liveReadingsMoved()
{
    bool moved = false;
    if (showSpectrum)
    {
        {
            const juce::SpinLock::ScopedLockType lock (processor.meters.spectrumLock);
            // Compares under the processor's spectrum lock and copies only on a change, so the
            // next call compares against the newest frame.
            moved = ! std::equal (std::begin (processor.meters.spectrum), std::end (processor.meters.spectrum), spectrumSeen.begin());
            if (moved)
                std::copy (std::begin (processor.meters.spectrum), std::end (processor.meters.spectrum), spectrumSeen.begin());
        }
    }
    if (dynamic)
    {
        for (int k = 0; k < VyrDynamicEQ::kPositions; ++k)
        {
            const float r = processor.liveChain.dynamicEq.grMeter[k].load (std::memory_order_relaxed);
            if (r != reductionSeen[(size_t) k])
                reductionSeen[(size_t) k] = r, moved = true;
        }
    }
    return moved;
}

void EqGraph::timerCallback()
{
    if (! isShowing())
        return updateShowing();
    if (! vyrVisibleInScroll (*this))
        return;
    if (! dragging)
        reload();
    layoutPopup();
    // Repaint only for something new to show: settings, spectrum or gain reduction.
    const bool settingsMoved = ! vyrEq::sameSettings (state, statePainted);
    // Short-circuit: liveReadingsMoved runs only when the settings are unchanged, so its seen
    // copies update on the next tick instead.
    if (settingsMoved || liveReadingsMoved())
    {
        statePainted = state;
        repaint();
    }
}

//==============================================================================
void EqGraph::setSelectedId (const juce::String& id)
{
    // Any non-empty id opens the popup, even when the band was already selected.
    popupOpen = id.isNotEmpty();
    // Reselecting the same band keeps its pinned and expanded state and does not call onSelect.
    if (id == selectedId)
    {
        layoutPopup();
        repaint();
        return;
    }
    selectQuietly (id);
    if (onSelect)
        onSelect (id);
    layoutPopup();
    repaint();
}

void EqGraph::selectQuietly (const juce::String& id)
{
    selectedId = id;
    // A newly selected band starts unpinned and collapsed, on both the graph and the popup.
    popupPinned = false;
    popupExpanded = false;
    if (popup != nullptr)
    {
        popup->dismissMenu();
        popup->expanded = false;
        popup->pinned = false;
        popup->bandId = id;
    }
}

void EqGraph::layoutPopup()
{
    if (popup == nullptr)
        return;
    if (selectedId.isEmpty() || ! popupOpen)
    {
        popup->setVisible (false);
        return;
    }
    popup->bandId = selectedId;
    // The expanded flag is read back from the popup, which toggles it itself.
    popupExpanded = popup->expanded;

    const int W = getWidth(), H = getHeight();
    // The popup never grows past the graph: a narrow graph gets a narrower popup, 4 px inside.
    const int fullW = dynamic ? (popupExpanded ? 486 : 318) : 178;
    // Example: W = 200 with a collapsed dynamic popup gives min(318, 192) = 192.
    const int w = std::max (1, std::min (fullW, W - 8));
    const int h = std::max (1, std::min (kPopupHeight, H - 8));
    popup->setSize (w, h);

    const auto* b = vyrEq::bandOf (editedChannel(), selectedId);
    if (b == nullptr)
    {
        popup->setVisible (false);
        return;
    }

    int x = popupPos.x, y = popupPos.y;
    // Placement is computed only while unpinned; a pinned popup keeps popupPos and gets only the
    // edge clamp below.
    if (! (popup->pinned || popupPinned))
    {
        const float xb = xOf (b->freq);
        const float yc = yOf (curveDb (processor.hostSampleRate, b->freq));
        const float half = (float) H / 2.0f;
        // Centres the popup on the handle's x, keeping it 4 px inside the left and right edges.
        const auto centred = [&] { return xb - (float) w / 2.0f < 4.0f ? 4 : (int) std::min ((float) (W - w - 4), xb - (float) w / 2.0f); };
        bool placed = false;
        // Cuts and negative gains put the popup above the curve, in the upper half. Example: H =
        // 300, yc = 200 and h = 80 give top = min(146, 172) − 80 = 66, which is placed.
        if (b->cut || b->gain < 0.0f)
        {
            const int top = (int) (std::min (half - 4.0f, yc - 28.0f) - (float) h);
            if (top >= 4)
                y = top, x = centred(), placed = true;
        }
        else
        {
            // Boosts put it at least 28 px below the curve and in the lower half. Example: H = 300
            // and yc = 100 give top = 154, and 154 + 80 ≤ 296.
            const int top = (int) std::max (yc + 28.0f, half + 4.0f);
            if (top + h <= H - 4)
                y = top, x = centred(), placed = true;
        }
        if (! placed)
        {
            const int xr = (int) (xb + 34.0f);
            x = w + xr <= W - 4 ? xr : (int) std::max (xb - (float) w - 34.0f, 4.0f);
            y = yc - 40.0f < 4.0f ? 4 : (int) std::min ((float) (H - h - 4), yc - 40.0f);
        }
    }
    // max(W − w, 8) − 4 keeps x at 4 or more even when the popup fills the graph. Example: W = 200
    // and w = 192 give x = 4.
    x = x < 4 ? 4 : std::min (x, std::max (W - w, 8) - 4);
    y = y < 4 ? 4 : std::min (y, std::max (H, h + 8) - h - 4);
    popup->setTopLeftPosition (x, y);
    // Remembered so that a pinned popup stays exactly here on later layouts.
    popupPos = { x, y };

    // After placement, the popup's own pinned flag is set from the graph's popupPinned.
    popup->pinned = popupPinned;
    popup->setVisible (true);
    popup->toFront (false);
}

//==============================================================================
juce::String EqGraph::paramId (const juce::String& stem, const char* suffix) const
{
    // Example: the dynamic EQ editing the side channel gives "dynamicEq_s_" + stem + suffix; the
    // main channel omits "s_".
    return juce::String (dynamic ? "dynamicEq_" : "eq_") + (editsSide() ? "s_" : "") + stem + suffix;
}

void EqGraph::beginLiveParam (const juce::String& id)
{
    // liveParams removes duplicates, so a parameter gets one beginChangeGesture per drag however
    // many drag steps write it.
    if (id.isEmpty() || liveParams.contains (id))
        return;
    if (auto* p = processor.apvts.getParameter (id))
        p->beginChangeGesture();
    liveParams.add (id);
}

void EqGraph::endDrag()
{
    for (const auto& id : liveParams)
        if (auto* p = processor.apvts.getParameter (id))
            p->endChangeGesture();
    // With no drag running this only clears the flags and ids.
    liveParams.clear();
    dragging = false;
    dragId.clear();
    qDragId.clear();
}

void EqGraph::writeField (const juce::String& id, float plain, bool live)
{
    auto* p = processor.apvts.getParameter (id);
    if (p == nullptr || ! std::isfinite (plain))
        return;
    // Bool parameters snap at 0.5; every other parameter is normalised from its plain value.
    const float v = dynamic_cast<juce::AudioParameterBool*> (p) != nullptr ? (plain >= 0.5f ? 1.0f : 0.0f)
                                                                            : p->convertTo0to1 (plain);
    if (live)
    {
        beginLiveParam (id);
        if (std::abs (p->getValue() - v) >= 1.0e-7f)
            p->setValueNotifyingHost (v);
    }
    else if (std::abs (p->getValue() - v) >= 1.0e-7f)
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (v);
        p->endChangeGesture();
    }
}

void EqGraph::patchBand (const juce::String& id, const std::function<void (vyrEq::Band&)>& edit)
{
    auto* band = vyrEq::bandOf (editedChannel(), id);
    if (band == nullptr)
        return;
    // The edit runs on a copy, so the clamped result can be compared field by field with the old
    // band.
    const auto old = *band;
    auto now = old;
    edit (now);
    const float r = rangeDb();
    now.freq = juce::jlimit (20.0f, 20000.0f, now.freq);
    now.gain = juce::jlimit (-r, r, now.gain);
    now.q = juce::jlimit (0.1f, 6.0f, now.q);

    const auto stem = vyrEq::bandStem (id);
    // Writes are live only during a mouse drag; edits from elsewhere, such as the popup outside a
    // drag, become one-off gestures.
    const bool live = dragging;
    const bool mid = vyrEq::isMidId (id);
    // The 1e-4 tolerance keeps float noise from writing fields that did not really change.
    const auto moved = [] (float a, float b) { return std::abs (a - b) >= 1.0e-4f; };
    const auto write = [&] (const char* suffix, float value) { writeField (paramId (stem, suffix), value, live); };

    if (moved (old.freq, now.freq)) write ("Freq", now.freq);
    if (moved (old.gain, now.gain)) write ("Gain", now.gain);
    if (old.on != now.on) write ("On", now.on ? 1.0f : 0.0f);
    if (old.solo != now.solo) write ("Solo", now.solo ? 1.0f : 0.0f);
    if (mid)
    {
        if (moved (old.q, now.q)) write ("Q", now.q);
        if (! dynamic && old.shape != now.shape) write ("Shape", (float) now.shape);
    }
    else
    {
        if (moved (old.slope, now.slope))
        {
            // Maps dB per octave to a parameter index. Examples: 12 → 0, 24 → 1, 36 → 2, 48 or
            // more → 3.
            const int k = std::min ((int) std::round (now.slope / 12.0f), 4);
            write ("Slope", k < 2 ? 0.0f : (float) (k - 1));
        }
        if (old.cut != now.cut) write ("Cut", now.cut ? 1.0f : 0.0f);
    }
    if (dynamic)
    {
        if (moved (old.thresh, now.thresh)) write ("Thresh", now.thresh);
        if (moved (old.ratio, now.ratio)) write ("Ratio", now.ratio);
        if (moved (old.atk, now.atk)) write ("Atk", now.atk);
        if (moved (old.rel, now.rel)) write ("Rel", now.rel);
        if (old.sat != now.sat) write ("Sat", now.sat ? 1.0f : 0.0f);
        if (moved (old.drive, now.drive)) write ("Drive", now.drive);
    }

    *band = now;
    repaint();
    if (popup != nullptr)
        popup->repaint();
}

//==============================================================================
void EqGraph::mouseDown (const juce::MouseEvent& e)
{
    if (dragging)
        return; // a second button during a drag starts nothing new
    const auto m = e.position;
    const auto& ch = editedChannel();
    const int mids = juce::jlimit (0, 6, ch.midCount);

    if (vyrEq::isMidId (selectedId))
    {
        const auto* b = vyrEq::bandOf (ch, selectedId);
        // The band's index is parsed from its id after the first three characters, and it must
        // fall below the clamped mid count.
        const int index = selectedId.substring (3).getIntValue();
        if (b != nullptr && index < mids)
        {
            const auto h = handleOf (selectedId);
            // The Q handles sit E px either side of the band's handle. Examples: q = 1 gives 52; q
            // = 6 gives 60 − 48 = 12.
            const float E = juce::jlimit (12.0f, 60.0f, 60.0f - 8.0f * b->q);
            if (m.getDistanceFrom ({ h.x - E, h.y }) < 8.0f || m.getDistanceFrom ({ h.x + E, h.y }) < 8.0f)
            {
                qDragId = selectedId;
                dragId.clear();
                dragging = true;
                return;
            }
        }
    }

    juce::String best;
    // Only a handle closer than 18 px is picked; among several, the nearest one wins.
    float bestDistance = 18.0f;
    // Scans all mids + 2 band positions.
    for (int k = 0; k <= mids + 1; ++k)
    {
        const auto id = vyrEq::bandIdAt (k, mids);
        const float d = m.getDistanceFrom (handleOf (id));
        if (d < bestDistance)
            bestDistance = d, best = id;
    }
    if (best.isNotEmpty())
    {
        setSelectedId (best);
        dragId = best;
        qDragId.clear();
        dragging = true;
    }
    else
        setSelectedId ({});
}

void EqGraph::mouseDrag (const juce::MouseEvent& e)
{
    const auto m = e.position;
    const double sr = processor.hostSampleRate;
    if (qDragId.isNotEmpty() && vyrEq::bandOf (editedChannel(), qDragId) != nullptr)
    {
        const float d = std::abs (m.x - handleOf (qDragId).x);
        // Inverse of the handle spacing. Example: d = 28 gives (60 − 28) / 8 = 4; past 60 px, q is
        // clamped up to 0.1.
        float q = d < 12.0f ? 6.0f : (d <= 60.0f ? (60.0f - d) / 8.0f : 0.0f);
        q = juce::jlimit (0.1f, 6.0f, q);
        patchBand (qDragId, [q] (vyrEq::Band& b) { b.q = q; });
        return;
    }
    const auto* b = vyrEq::bandOf (editedChannel(), dragId);
    if (dragId.isEmpty() || b == nullptr)
        return;

    const float f = freqAt (m.x);
    // An edge band in cut mode moves in frequency only.
    if (vyrEq::isEdgeId (dragId) && b->cut)
    {
        patchBand (dragId, [f] (vyrEq::Band& band) { band.freq = f; });
        return;
    }
    const float target = dbAt (m.y);
    const float cur = curveDb (sr, b->freq);
    const float r = rangeDb();
    // A mid band shifts its gain by the gap between the cursor and the curve: cur 3, gain 2,
    // target 6 give 5. An edge band is taken to add half its gain at its own frequency: cur 4,
    // gain 4, target 6 give 2·(6 − 2) = 8.
    const float gain = juce::jlimit (-r, r, vyrEq::isMidId (dragId) ? target - cur + b->gain
                                                                    : 2.0f * (target - (cur - b->gain / 2.0f)));
    patchBand (dragId, [f, gain] (vyrEq::Band& band) { band.freq = f; band.gain = gain; });
}

void EqGraph::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

//==============================================================================
void EqGraph::resized()
{
    const int W = getWidth();
    // The buttons sit in the notches cut from the body's top corners.
    spectrumButton.setBounds (8, 4, 58, 16);
    contourButton.setBounds (W - 92, 4, 36, 16);
    pinkButton.setBounds (W - 54, 4, 46, 16);
    // The popup is re-fitted so it stays inside the new size.
    layoutPopup();
}
