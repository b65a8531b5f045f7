// The main view's link to the live analyser: LIVE chips, the mood box, Yes / No / Update and the
// view's timer, which turns the analyser's state into the status line under the chips.
#include "Ui/MainView/BasicMasteringView.h"

#include "Core/PluginProcessor.h"
#include "Ui/MainView/MainViewTables.h"

namespace
{
// How long a Yes, No or Update message stays on the hint line before the timer's live status line
// may replace it; a new analyser letter ends the hold sooner.
constexpr double kFeedbackHoldMs = 2000.0;
constexpr double kFileMessageHoldMs = 6000.0; // as long as a failed load's reason

// Gives a parameter's normalised 0..1 value by ID, not its real-world value; an ID the tree does
// not have gives the fallback instead.
float normalisedOr (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float fallback)
{
    if (auto* p = tree.getParameter (id))
        return p->getValue();
    return fallback;
}

// A number printed with a C format (one value).
juce::String printed (const char* format, float value)
{
    // The zeroed buffer and snprintf's truncation keep the text terminated; for example "%.1f"
    // with 3.46 gives "3.5".
    char text[32] {};
    std::snprintf (text, sizeof (text), format, (double) value);
    return text;
}

// A first variant (or less) gets one prime and the second or later gets two: primes (1) is "'",
// primes (2) is "''".
juce::String primes (int variants) { return variants >= 2 ? "''" : "'"; }
}

juce::String BasicMasteringView::moodCaption (int mood) const
{
    // An index outside the copied preset table, such as the -1 the timer stores for no mood, gives
    // an empty caption.
    if (mood < 0 || mood >= numMoods())
        return {};
    const auto& p = (*moods)[(size_t) mood];
    // Falls back to the mood's name when the preset has no short name.
    return p.shortName.isNotEmpty() ? p.shortName : p.mood;
}

void BasicMasteringView::showMessage (const juce::String& text, double holdMs)
{
    // The text becomes both the hint and the remembered file message, so clearFileMessage can
    // later tell whether the hint still shows this message.
    recipeHint = lastFileMessage = text;
    // Resets any Yes or No feedback kind left from an earlier click.
    feedbackKind = 0;
    // While clock() is below feedbackUntilMs the timer leaves the hint alone. At clock 10000 ms
    // with a 6000 ms hold, the status may return from 16000 ms. A hold of zero or less sets no
    // hold.
    feedbackUntilMs = holdMs > 0.0 ? clock() + holdMs : 0.0;
    repaint();
}

void BasicMasteringView::clearFileMessage()
{
    // Only a hint that still shows the file message is cleared; a status line or other text that
    // already replaced it stays.
    if (lastFileMessage.isNotEmpty() && recipeHint == lastFileMessage)
    {
        recipeHint.clear();
        // Forgetting the last status line makes the next tick in a LIVE mode write the status
        // anew.
        lastStatusLine.clear();
        feedbackUntilMs = 0.0;
        feedbackKind = 0;
    }
    // Forgotten in every case, so the next file message is compared fresh.
    lastFileMessage.clear();
    repaint();
}

void BasicMasteringView::liveChipClicked (int m)
{
    // The parameter is written as well as the analyser's mode, because the timer reads the mode
    // from the parameter on its next tick.
    setChoice ("liveAnalysis", m);
    processor.live.setMode (m);
    // Mode 1 is Show, 0 is off and anything else is Arm; each one puts its own description on the
    // hint line.
    if (m == 1)
        recipeHint = "LIVE Show - confirmed section only. Style and Mix stay put.";
    else if (m == 0)
    {
        // Turning LIVE off also resets the analyser's state, not only its mode.
        processor.live.reset();
        recipeHint = "LIVE off - Quarn as before.";
    }
    else
    {
        recipeHint = "LIVE Arm - form letters A-G (same class = same letter). First:late  replay:seam";
        // Entering Arm applies whatever live recipe the processor has pending.
        processor.applyPendingLiveRecipe();
    }
    // Makes the timer rewrite the status line on its next tick.
    lastStatusLine.clear();
    repaint();
}

void BasicMasteringView::moodChosen()
{
    // Selections made by syncPresetBox raise this flag, so they never re-apply a preset.
    if (moodBoxSyncing)
        return;
    const int id = moodBox.getSelectedId();
    // Item IDs are mood index plus one; ID 0 means no selection, so nothing is applied.
    if (id < 1)
        return;
    // The preset is applied by index. The bounds check below guards only the lookup of the hint
    // text in the copied table.
    processor.applyMoodPreset (id - 1);
    if (id <= numMoods())
    {
        const auto& p = (*moods)[(size_t) (id - 1)];
        recipeHint = p.shortName.isNotEmpty() ? p.shortName : p.name;
    }
    // Re-syncs the box and its tooltips from the processor's mood, then has the controls re-read
    // the preset's parameters.
    syncPresetBox();
    generationRefresh();
    repaint();
}

void BasicMasteringView::syncPresetBox()
{
    // The work is skipped only when the mood, the analyser's letter and the current letter chip's
    // variant all match what was last shown.
    const int mood = processor.currentMood.load (std::memory_order_acquire);
    const int ch = processor.live.letter.load (std::memory_order_acquire);
    const int v = processor.live.letterChips[currentLetterIndex()].variant.load (std::memory_order_acquire);
    if (mood == shownMood && ch == shownLetter && v == shownLetterMood)
        return;
    shownMood = mood, shownLetter = ch, shownLetterMood = v;

    moodBoxSyncing = true;
    juce::String boxTip = vyrMainView::kMoodBoxTooltip, chipTip = vyrMainView::kMoodChipTooltip;
    // Selection 0 empties the box for no mood or a mood past the copied table; both tooltips then
    // keep their defaults.
    if (mood < 0 || mood >= numMoods())
        moodBox.setSelectedId (0, juce::dontSendNotification);
    else
    {
        moodBox.setSelectedId (mood + 1, juce::dontSendNotification);
        const auto caption = moodCaption (mood);
        // A variant of zero or less means the chip holds no snapshot, so only the chip tooltip
        // names the mood.
        if (v <= 0)
        {
            if (caption.isNotEmpty())
                chipTip = caption + " - sounding mood, not a STYLE chip.";
        }
        else
        {
            const auto suffix = primes (v);
            // The letter is the low byte taken as one character; for example code 67 with variant
            // 2 gives the tag "C''".
            const auto tag = juce::String::charToString ((juce::juce_wchar) (ch & 0xff)) + suffix;
            boxTip = tag + " snapshot of factory " + (*moods)[(size_t) mood].name + ". Menu row stays the lineage preset.";
            chipTip = caption + suffix + " - sounding " + tag + ", not a STYLE chip.";
        }
    }
    moodBox.setTooltip (boxTip); // the box passes it on to its text label
    moodNameArea.setTooltip (chipTip);
    moodBoxSyncing = false;
}

void BasicMasteringView::likeClicked()
{
    // The result of marking the thumbs-up is not used here; the hint always reads the same.
    processor.markLiveThumbs (true);
    recipeHint = "Yes - keep this recipe (Update makes it ')";
    // The hold keeps the live status from overwriting this text for two seconds, unless the
    // analyser reaches another letter first.
    feedbackKind = 1;
    feedbackUntilMs = clock() + kFeedbackHoldMs;
    repaint();
}

void BasicMasteringView::dislikeClicked()
{
    const int r = processor.markLiveThumbs (false);
    // A result of 2 gives the new-mood text; any other result gives the nothing-fits text.
    recipeHint = r == 2 ? "No - new mood now. Update freezes as ''" : "No - nothing else fits this imprint";
    feedbackKind = 2;
    feedbackUntilMs = clock() + kFeedbackHoldMs;
    // The polar controls and the mood box are brought up to date now instead of on the next tick.
    quarn.readParams();
    quarn.repaint();
    space.readParams();
    space.repaint();
    syncPresetBox();
    repaint();
}

void BasicMasteringView::updateClicked()
{
    auto& live = processor.live;
    auto& tree = processor.apvts;
    // The letter's low byte is used for the label and to match stored variants and section-map
    // requests.
    const int ch = live.letter.load (std::memory_order_acquire) & 0xff;
    auto& R = live.letterChips[currentLetterIndex()];

    // Only the Quarn product snapshots a recipe; other products only get the hint, the hold and
    // the repaints below.
    if (processor.product == vyrProducts::quarn)
    {
        // The recipe the user hears now.
        const int style = choiceIndex (params.style, processor.styleIndex.load (std::memory_order_acquire));
        const int medium = choiceIndex (params.medium, processor.mediumIndex.load (std::memory_order_acquire));
        const int lufs = choiceIndex (params.lufs, processor.lufsIndex.load (std::memory_order_acquire));
        float quarnValues[9], mix[13];
        // Bit i is set when module i, in the default chain order, has its "_enabled" value at 0.5
        // or above; modules 0 and 2 on gives 5.
        std::uint16_t enabled = 0;
        for (int i = 0; i < 9; ++i)
            quarnValues[i] = normalisedOr (tree, vyrLive::kQuarnSnapIds[i], 0.0f);
        for (int i = 0; i < 13; ++i)
        {
            const juce::String id (vyrLive::kFxOrderIds[i]);
            mix[i] = normalisedOr (tree, id + "_mix", 0.0f);
            if (normalisedOr (tree, id + "_enabled", 0.0f) >= 0.5f)
                enabled = (std::uint16_t) (enabled | (1u << i));
        }
        const float effect = normalisedOr (tree, "masterTrim", 0.0f);

        // Without a known section there is no letter to freeze; the arm hold and the generation
        // bump still follow.
        if (live.sectionKnown.load (std::memory_order_acquire))
        {
            auto idOf = [this] (int mood) { return mood >= 0 && mood < numMoods() ? (*moods)[(size_t) mood].id : juce::String(); };

            // The training record's "before" is the banned recipe when the chip was disliked with
            // a ban in force, and otherwise the chip's recipe as it stood.
            vyrLive::RecipeRef before;
            if (R.disliked && R.ban.inForce())
                before = { idOf (R.ban.mood), R.ban.style, R.ban.medium, R.ban.lufs, R.ban.mask, R.ban.mood, false };
            else
                before = { idOf (R.mood.load()), R.style, R.medium, R.lufs, R.mask, R.mood.load(), R.wide };

            // A chip frozen after a No becomes variant 2 (''); otherwise it becomes variant 1 (').
            R.variant.store (R.disliked ? 2 : 1, std::memory_order_release);
            R.frozen = true;
            R.userEdited = false;
            // Clamped to the sizes of the style, medium and loudness choices, so the kMasterStyles
            // and kLufsOptions lookups below stay in range.
            R.style = juce::jlimit (0, 6, style);
            R.medium = juce::jlimit (0, 7, medium);
            R.lufs = juce::jlimit (0, 4, lufs);
            std::copy (std::begin (quarnValues), std::end (quarnValues), R.quarnSnap);
            std::copy (std::begin (mix), std::end (mix), R.mix);
            R.trim.store (juce::jlimit (0.0f, 1.0f, effect), std::memory_order_release);
            R.enabledMask = enabled;
            R.hasSnapshot.store (true, std::memory_order_release);

            const int mood = R.mood.load();
            // The suggestions now match the frozen recipe; the timer's Arm branch takes its mood
            // from suggestedMood.
            live.suggestedStyle.store (R.style, std::memory_order_release);
            live.suggestedMedium.store (R.medium, std::memory_order_release);
            live.suggestedLufs.store (R.lufs, std::memory_order_release);
            live.suggestedMood.store (mood, std::memory_order_release);

            const int variants = R.variant.load();
            const auto label = juce::String::charToString ((juce::juce_wchar) ch) + primes (variants) + " - "
                               + vyrMainView::kMasterStyles[R.style] + " " + juce::String ((int) vyrMainView::kLufsOptions[R.lufs])
                               + " LUFS / " + LiveSectionAnalyzer::characterFromMask (R.mask);
            // At most seven stored variants are searched, and only the first one with this letter
            // is updated.
            for (int i = 0; i < juce::jmin (live.letterVariantCount, 7); ++i)
            {
                auto& v = live.letterVariants[i];
                if (v.valid && (int) (unsigned char) v.letter == ch)
                {
                    v.style = R.style, v.medium = R.medium, v.lufs = R.lufs, v.mood = mood, v.mask = R.mask, v.wide = R.wide;
                    break;
                }
            }

            LiveSectionAnalyzer::Guess guess;
            guess.style = R.style, guess.medium = R.medium, guess.lufs = R.lufs;
            guess.mask = R.mask, guess.wide = R.wide, guess.mood = mood, guess.label = label;
            live.publishLocked (guess);
            {
                // Under the map lock, each section-map request with this letter takes the new
                // recipe, and the cue is rebuilt before the lock is released.
                const juce::SpinLock::ScopedLockType lock (live.mapLock);
                for (int i = 0; i < live.mapCount; ++i)
                {
                    auto& q = live.sectionMap[i].request;
                    if ((int) (unsigned char) q.letter == ch)
                        q.style = R.style, q.medium = R.medium, q.lufs = R.lufs, q.mood = mood;
                }
                live.rebuildMapCueLocked();
            }

            const vyrLive::RecipeRef after { idOf (mood), R.style, R.medium, R.lufs, R.mask, mood, R.wide };
            // The entry is tagged "double_prime" from the second variant on, and "prime"
            // otherwise.
            live.appendTraining (variants >= 2 ? "double_prime" : "prime", before, &after, quarnValues, mix, 13);
        }
        processor.noteArmUserHold();
        // Bumping the generation makes the timer's generation check refresh the controls on its
        // next tick.
        processor.recipeGeneration.fetch_add (1, std::memory_order_acq_rel);
    }

    // Shows the chip's variant as it now stands; when no section is known, that is the unchanged
    // variant.
    recipeHint = "Update  " + juce::String::charToString ((juce::juce_wchar) ch) + primes (R.variant.load())
                 + "  -  next pass plays this, not stock";
    feedbackKind = 0;
    feedbackUntilMs = clock() + kFeedbackHoldMs;
    quarn.readParams();
    quarn.repaint();
    space.readParams();
    space.repaint();
    repaint();
}

void BasicMasteringView::generationRefresh()
{
    // The polar controls re-read their parameters; the knobs follow theirs through their
    // attachments and only need painting.
    quarn.readParams();
    quarn.repaint();
    space.readParams();
    space.repaint();
    // A Mix knob may be null (there is none for the bass-mono monitor), hence the check.
    for (auto& k : mixKnobs)
        if (k != nullptr)
            k->repaint();
    effectGauge.repaint();
    if (lufsKnob != nullptr)
        lufsKnob->repaint();
}

//==============================================================================
void BasicMasteringView::timerCallback()
{
    auto& live = processor.live;

    // The song went away or changed under the player: the processor let go of it; say so.
    if (processor.lostFileCount != seenLostFiles)
    {
        // The count is remembered first so each change is reported once. The message appears only
        // when no file is loaded and the processor gave a reason.
        seenLostFiles = processor.lostFileCount;
        if (! processor.fileLoaded && processor.lostFileText.isNotEmpty())
            showMessage (processor.lostFileText, kFileMessageHoldMs);
    }

    // The meters follow the metering scale and the identity.
    const int scale = choiceIndex (params.metering, 0);
    const int theme = processor.themeIndex.load (std::memory_order_acquire);
    // A meter repaints only when its scale or identity moved, not on every tick.
    for (auto* meter : { inMeter.get(), outMeter.get() })
        if (meter != nullptr && (meter->meteringMode != scale || meter->themeId != theme))
        {
            meter->meteringMode = scale;
            meter->themeId = theme;
            meter->repaint();
        }

    // LIVE choice 0, or an absent parameter, skips the status line entirely.
    const int m = choiceIndex (params.live, 0);
    if (m > 0)
    {
        // Copies of the analyser's texts: the status under its spin lock (held only for the
        // copy), the detail only when its lock is free this tick.
        char status[96] {}, detail[384] {};
        {
            const juce::SpinLock::ScopedLockType lock (live.statusLock);
            std::copy (std::begin (live.statusText), std::end (live.statusText) - 1, status);
        }
        {
            // A try-lock, so the timer never waits on the map lock; while the lock is busy the
            // detail is empty for this tick.
            const juce::SpinLock::ScopedTryLockType lock (live.mapLock);
            if (lock.isLocked())
                std::copy (std::begin (live.detailText), std::end (live.detailText) - 1, detail);
        }
        const auto detailText = juce::String::fromUTF8 (detail);
        const auto detailSuffix = detailText.isEmpty() ? juce::String() : "  " + detailText;

        juce::String line;
        // Clamped so the mode can index kLiveModes.
        const int mode = juce::jlimit (0, 2, m);
        if (! live.sectionKnown.load (std::memory_order_acquire))
            line = juce::String (vyrMainView::kLiveModes[mode]) + "  listening..." + detailSuffix;
        else
        {
            const int chCode = live.letter.load (std::memory_order_acquire) & 0xff;
            const auto ch = juce::String::charToString ((juce::juce_wchar) chCode);
            // A new non-zero letter ends any feedback hold at once, so the Yes, No or Update text
            // of the old letter gives way to the new status.
            if (chCode != 0 && chCode != feedbackLetter)
            {
                feedbackUntilMs = 0.0;
                feedbackKind = 0;
                feedbackLetter = chCode;
            }
            // Arm reports, in this order, a user hold, a crossfade, a replay or the lateness.
            // Lateness above 0.25 s is printed to one decimal, so 1.26 gives "late 1.3s".
            if (mode == 2)
            {
                const float late = live.lateSeconds.load (std::memory_order_acquire);
                if (live.userHold.load (std::memory_order_acquire))
                    line = "Arm hold " + ch + detailSuffix;
                else if (live.xfadeActive.load (std::memory_order_acquire))
                    line = "Arm form " + ch + "  xfade" + detailSuffix;
                else if (live.replaying.load (std::memory_order_acquire))
                    line = "Arm form " + ch + "  replay" + detailSuffix;
                else if (late > 0.25f)
                    line = "Arm form " + ch + "  late " + printed ("%.1f", late) + "s" + detailSuffix;
                else
                    line = "Arm form " + ch + "  late" + detailSuffix;
            }
            else
                line = "Show form " + ch + "  " + printed ("%.0f", live.showSeconds.load (std::memory_order_acquire)) + "s "
                       + juce::String::fromUTF8 (status);
        }

        // The line replaces the hint only when no hold is running; an expired hold is cleared here
        // along with its kind.
        if (feedbackUntilMs <= 0.0 || clock() >= feedbackUntilMs)
        {
            feedbackUntilMs = 0.0;
            feedbackKind = 0;
            // True whenever either the remembered line or the hint differs, so a message whose
            // hold ran out is overwritten.
            if (line != lastStatusLine || line != recipeHint)
                lastStatusLine = recipeHint = line;
        }
    }

    const int generation = processor.recipeGeneration.load (std::memory_order_acquire);
    // Any change of generation, from Update here or from elsewhere, makes the controls re-read.
    if (generation != seenRecipeGeneration)
    {
        seenRecipeGeneration = generation;
        generationRefresh();
    }

    // In Arm the sounding mood follows the analyser unless the user holds a recipe of their own.
    if (m == 2 && processor.product == vyrProducts::quarn && ! live.userHold.load (std::memory_order_acquire))
    {
        if (juce::jlimit (0, 2, choiceIndex (params.live, 0)) == 2 && live.sectionKnown.load (std::memory_order_acquire))
        {
            int mood = live.suggestedMood.load (std::memory_order_acquire);
            // During a crossfade the mood switches at the halfway point: progress 0.4 keeps the
            // from-mood and 0.5 takes the to-mood.
            if (live.xfadeActive.load (std::memory_order_acquire))
                mood = live.xfadeProgress.load (std::memory_order_acquire) >= 0.5f ? live.xfadeTo.load().mood : live.xfadeFrom.load().mood;
            // A mood outside the copied table is stored as -1, which syncPresetBox shows as an
            // empty box.
            if (mood < 0 || mood >= numMoods())
                mood = -1;
            processor.currentMood.store (mood, std::memory_order_release);
        }
    }

    // Runs every tick. syncPresetBox and repaintChanged compare against what was last shown, so an
    // unchanged state repaints nothing.
    syncPresetBox();
    syncTrayWithChain();
    repaintChanged();
}
