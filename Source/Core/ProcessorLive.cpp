// The mastered path's frame and the processor's live, mood and file operations.
#include "Core/PluginProcessor.h"
#include "Model/FactoryPresets.h"
#include "Model/QuarnPresets.h"

// Records the sounding trim, style, medium, loudness index and section letter in live.held and
// raises live.userHold. It acts only for the quarn product, when liveAnalysis is present with
// index (3) equal to 2 and the analyser is in arm mode. While userHold stays set,
// applyPendingLiveRecipe drops incoming requests and liveTimerTick skips the glide.
void VyrAudioProcessor::noteArmUserHold()
{
    const auto& m = mapParams;
    if (product != vyrProducts::quarn || ! m.liveAnalysis.present() || m.liveAnalysis.index (3) != 2
        || live.mode.load() != LiveSectionAnalyzer::arm)
        return;

    vyrLive::Held h;
    // Without a masterTrim parameter the held trim stays at the midpoint 0.5; the index clamps
    // match every other recipe write here: style 0..6, medium 0..7, loudness 0..4.
    h.trim = 0.5f;
    if (auto* trim = apvts.getParameter ("masterTrim"))
        h.trim = juce::jlimit (0.0f, 1.0f, trim->getValue());
    h.style = (std::int8_t) juce::jlimit (0, 6, styleIndex.load());
    h.medium = (std::int8_t) juce::jlimit (0, 7, mediumIndex.load());
    h.lufs = (std::int8_t) juce::jlimit (0, 4, lufsIndex.load());
    h.letter = (std::uint8_t) (live.letter.load() & 0xff);
    live.held.store (h);
    live.userHold = true;
}

void VyrAudioProcessor::writeProgramValue (const char* id, float normalised, float tolerance)
{
    auto* p = apvts.getParameter (id);
    if (p == nullptr || ! std::isfinite (normalised))
        return;
    if (std::abs (p->getValue() - normalised) < tolerance)
        return;
    p->beginChangeGesture();
    p->setValueNotifyingHost (normalised);
    p->endChangeGesture();
}

// Re-reads the three index atomics from their choice parameters after recipe writes, so they match
// what the parameters actually hold; a parameter that is missing or not a choice leaves its index
// unchanged.
void VyrAudioProcessor::latchChosenIndexes()
{
    if (dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("masterStyle")) != nullptr)
        styleIndex = readChoice ("masterStyle", 7, styleIndex.load());
    if (dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("masterMedium")) != nullptr)
        mediumIndex = readChoice ("masterMedium", 8, mediumIndex.load());
    if (dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("masterLufs")) != nullptr)
        lufsIndex = readChoice ("masterLufs", 5, lufsIndex.load());
}

// Consumes at most one pending live request. Under a user hold the request is discarded. While a
// glide runs only currentMood follows it. Otherwise the request is copied out under requestLock
// and applied after the lock is released, so the parameter writes never run inside the spin lock.
void VyrAudioProcessor::applyPendingLiveRecipe()
{
    if (product != vyrProducts::quarn)
        return;

    if (live.userHold.load())
    {
        const juce::SpinLock::ScopedLockType lock (live.requestLock);
        live.requestPending = false;
        return;
    }

    const bool gliding = live.xfadeActive.load();
    vyrLive::ApplyRequest r;
    {
        const juce::SpinLock::ScopedLockType lock (live.requestLock);
        // The flag is cleared under the lock, so a request posted after this point stays pending
        // for the next call rather than being lost.
        const bool pending = live.requestPending.exchange (false);
        if (! pending)
            return;
        if (gliding)
        {
            // The running glide carries the recipe; only the sounding mood follows the request.
            const int mood = live.request.mood;
            currentMood = (mood >= 0 && mood < (int) live.moodPresets.size()) ? mood : -1;
            return;
        }
        r = live.request;
    }

    const int style = juce::jlimit (0, 6, r.style);
    const int medium = juce::jlimit (0, 7, r.medium);
    const int lufs = juce::jlimit (0, 4, r.lufs);
    // Packs the old indexes as decimal digits, e.g. style 3, medium 5, loudness 2 gives 352; with
    // the clamped ranges each index has its own digit, so the comparison below sees any change in
    // the triple.
    const int before = styleIndex.load() * 100 + mediumIndex.load() * 10 + lufsIndex.load();
    styleIndex = style;
    mediumIndex = medium;
    lufsIndex = lufs;

    // applyingRecipe brackets the parameter writes so they are marked as recipe writes; quarnDirty
    // is cleared once they finish.
    applyingRecipe = true;
    vyrQuarn::applyChips (apvts, style, lufs, medium);
    overlaySectionSnap (r.letter, false);
    currentMood = (r.mood >= 0 && r.mood < (int) live.moodPresets.size()) ? r.mood : -1;
    notifyMasterMood (currentMood.load(), (int) r.letter);
    applyingRecipe = false;
    quarnDirty = false;

    latchChosenIndexes();
    lastLiveLetter = (int) r.letter;
    // Only a map-driven request that changed the triple counts as a live change; a request
    // repeating the current triple leaves this false.
    lastLiveChanged = r.fromMap && before != style * 100 + medium * 10 + lufs;
    if (live.sectionKnown.load())
        live.letterChips[LiveSectionAnalyzer::letterIndex (live.letter.load())].userEdited = false;
    ++recipeGeneration;
}

// Writes the section letter's stored snapshot onto the parameters, but only if the letter has a
// snapshot and a variant of 1 or more. With enablesOnly, only the effect on/off switches are
// written. Otherwise the nine quarn values, each effect's mix except tovu, and the trim are
// written first.
void VyrAudioProcessor::overlaySectionSnap (char letterCode, bool enablesOnly)
{
    if (product != vyrProducts::quarn)
        return;
    const auto& chip = live.letterChips[LiveSectionAnalyzer::letterIndex (letterCode)];
    if (! chip.hasSnapshot.load() || chip.variant.load() < 1)
        return;

    // Saves and restores the flag instead of clearing it, so a call made inside
    // applyPendingLiveRecipe or the glide leaves their applyingRecipe still raised.
    const bool previous = applyingRecipe.exchange (true);
    if (! enablesOnly)
    {
        for (int i = 0; i < 9; ++i)
            writeProgramValue (vyrLive::kQuarnSnapIds[i], juce::jlimit (0.0f, 1.0f, chip.quarnSnap[i]), 1.0e-5f);
        for (int i = 0; i < 13; ++i)
            if (juce::String (vyrLive::kFxOrderIds[i]) != "tovu")
                writeProgramValue ((juce::String (vyrLive::kFxOrderIds[i]) + "_mix").toRawUTF8(), juce::jlimit (0.0f, 1.0f, chip.mix[i]), 1.0e-5f);
        writeProgramValue ("masterTrim", juce::jlimit (0.0f, 1.0f, chip.trim.load()), 1.0e-5f);
    }
    // Bit i of enabledMask drives effect i in kFxOrderIds; a mask of 0b101 turns the first and
    // third on and every other listed effect except tovu off.
    for (int i = 0; i < 13; ++i)
        if (juce::String (vyrLive::kFxOrderIds[i]) != "tovu")
            writeProgramValue ((juce::String (vyrLive::kFxOrderIds[i]) + "_enabled").toRawUTF8(),
                               (chip.enabledMask & (1u << i)) != 0 ? 1.0f : 0.0f, 1.0e-5f);
    applyingRecipe = previous;
}

// Maps a mood to a masterMood choice: a negative mood gives 0 and mood m gives m + 1, capped at
// 176. A write is skipped when the choice equals the last notified one and no new non-zero tag
// arrives. A new tag forces the write even when the parameter already shows that choice.
// moodNotifyGuard is raised around the write and restored afterwards.
void VyrAudioProcessor::notifyMasterMood (int mood, int tag)
{
    if (product != vyrProducts::quarn)
        return;
    auto* param = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("masterMood"));
    if (param == nullptr)
        return;

    const int k = mood < 0 ? 0 : std::min (mood, 175) + 1;
    const bool plain = mood < 0 || tag == 0 || tag == notifiedMoodTag.load();
    if (k == notifiedMoodChoice.load() && plain)
        return;

    notifiedMoodChoice = k;
    if (tag != 0)
        notifiedMoodTag = tag;

    if (plain && param->getIndex() == k)
        return;

    const bool previous = moodNotifyGuard.exchange (true);
    param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 ((float) k));
    param->endChangeGesture();
    moodNotifyGuard = previous;
}

// Applies mood preset i outright, ignoring indexes outside moodPresets, and notifies with tag 0.
// It updates the current section's chip unless that chip is frozen, then records the result as the
// user's hold.
void VyrAudioProcessor::applyMoodPreset (int i)
{
    if (product != vyrProducts::quarn || i < 0 || i >= (int) live.moodPresets.size())
        return;
    const auto& p = live.moodPresets[(size_t) i];
    const int style = juce::jlimit (0, 6, p.style);
    const int medium = juce::jlimit (0, 7, p.medium);
    const int lufs = juce::jlimit (0, 4, p.lufsIndex);
    styleIndex = style;
    mediumIndex = medium;
    lufsIndex = lufs;

    applyingRecipe = true;
    vyrQuarn::applyChips (apvts, style, lufs, medium);
    currentMood = i;
    notifyMasterMood (i, 0);
    applyingRecipe = false;
    quarnDirty = false;

    // A preset mask of 0 or 1 still leaves lastMask at 1.
    live.lastMask = p.mask > 1 ? p.mask : 1;
    live.lastWide = p.imgWide;
    if (live.sectionKnown.load())
    {
        auto& r = live.letterChips[LiveSectionAnalyzer::letterIndex (live.letter.load())];
        if (! r.frozen)
        {
            r.mood = i;
            r.style = style;
            r.medium = medium;
            r.lufs = std::min (lufs, 4);
            if (p.mask != 0)
                r.mask = p.mask;
            r.wide = p.imgWide;
        }
    }
    noteArmUserHold();
    if (live.sectionKnown.load())
        live.letterChips[LiveSectionAnalyzer::letterIndex (live.letter.load())].userEdited = true;
    ++recipeGeneration;
}

// Returns 0 for no effect (not quarn, or section unknown), 1 for a like, 2 when a dislike replaced
// the recipe, and 3 for a dislike that found no replacement. Every quarn path bumps
// recipeGeneration so observers refresh.
int VyrAudioProcessor::markLiveThumbs (bool like)
{
    if (product != vyrProducts::quarn)
        return 0;
    if (! live.sectionKnown.load())
    {
        ++recipeGeneration;
        return 0;
    }

    const int letterCode = live.letter.load();
    auto& r = live.letterChips[LiveSectionAnalyzer::letterIndex (letterCode)];
    auto idOf = [this] (int mood) { return mood >= 0 && mood < (int) live.moodPresets.size() ? live.moodPresets[(size_t) mood].id : juce::String(); };

    if (like)
    {
        r.liked = true;
        r.disliked = false;
        r.ban = {};
        vyrLive::RecipeRef ref { idOf (r.mood.load()), r.style, r.medium, r.lufs, r.mask, r.mood.load(), r.wide };
        live.appendTraining ("like", ref);
        ++recipeGeneration;
        return 1;
    }

    r.liked = false;
    r.disliked = true;
    // A chip value below zero counts as unset, so the ban takes the analyser's suggestion in its
    // place.
    r.ban.style = r.style >= 0 ? r.style : live.suggestedStyle.load();
    r.ban.medium = r.medium >= 0 ? r.medium : live.suggestedMedium.load();
    r.ban.lufs = r.lufs >= 0 ? r.lufs : live.suggestedLufs.load();
    r.ban.mask = r.mask;
    r.ban.mood = r.mood.load();
    vyrLive::RecipeRef banned { idOf (r.ban.mood), r.ban.style, r.ban.medium, r.ban.lufs, r.ban.mask, r.ban.mood, false };
    live.appendTraining ("dislike", banned);

    if (r.frozen)
    {
        ++recipeGeneration;
        return 3;
    }

    const auto& f = live.currentFeature;
    auto guess = live.guessFrom (f, -1, -1, -1);
    guess.confident = true;
    const auto last = live.lastApplied.load();
    // Loudness and style prefer the last applied recipe, then the chip, then the suggestion; the
    // mask prefers lastMask over the chip.
    const int lufs = last.lufs >= 0 ? last.lufs : (r.lufs >= 0 ? r.lufs : live.suggestedLufs.load());
    const int style = last.style >= 0 ? last.style : (r.style >= 0 ? r.style : live.suggestedStyle.load());
    const int mask = live.lastMask != 0 ? live.lastMask : r.mask;
    const int proposal = live.pickMoodPreset (f, vyrQuarn::nearestLufsIndex (f.slowA), mask, lufs, style, live.lastWide, guess, true, r.ban);
    // A proposal equal to the banned or the current mood would change nothing, so it is treated as
    // no proposal.
    if (proposal < 0 || proposal == r.ban.mood || proposal == r.mood.load())
    {
        ++recipeGeneration;
        return 3;
    }

    live.fillGuessFromMood (guess, proposal);
    live.lastMask = guess.mask != 0 ? guess.mask : vyrLive::maskOfCharacter (guess.character);
    live.lastWide = guess.wide;
    r.style = guess.style;
    r.medium = guess.medium;
    r.lufs = guess.lufs;
    r.mask = guess.mask;
    r.wide = guess.wide;
    r.mood = guess.mood;
    r.userEdited = false;
    // Only the first valid variant for this letter takes the new recipe.
    for (int i = 0; i < live.letterVariantCount; ++i)
    {
        auto& v = live.letterVariants[i];
        if (v.valid && (int) v.letter == letterCode)
        {
            v.style = guess.style;
            v.medium = guess.medium;
            v.lufs = guess.lufs;
            v.mood = guess.mood;
            v.mask = guess.mask;
            v.wide = guess.wide;
            break;
        }
    }
    live.publishLocked (guess);
    {
        const juce::SpinLock::ScopedLockType lock (live.mapLock);
        for (int i = 0; i < live.mapCount; ++i)
            if ((int) live.sectionMap[i].request.letter == letterCode)
            {
                auto& q = live.sectionMap[i].request;
                q.style = guess.style;
                q.medium = guess.medium;
                q.lufs = guess.lufs;
                q.mood = guess.mood;
            }
        live.rebuildMapCueLocked();
    }
    // Clearing the hold and the glide keeps the freshly picked recipe from being replaced by a
    // held state or a glide still in progress.
    live.userHold = false;
    live.xfadeActive = false;
    live.lastApplied.store ({ (std::int16_t) guess.style, (std::int16_t) guess.medium, (std::int16_t) guess.lufs, (std::int16_t) guess.mood });

    const int mood = live.suggestedMood.load();
    currentMood = (mood >= 0 && mood < (int) live.moodPresets.size()) ? mood : -1;
    // The parameters follow the suggested values read after publishLocked, clamped to the usual
    // ranges.
    const int s = juce::jlimit (0, 6, live.suggestedStyle.load());
    const int m = juce::jlimit (0, 7, live.suggestedMedium.load());
    const int l = juce::jlimit (0, 4, live.suggestedLufs.load());
    styleIndex = s;
    mediumIndex = m;
    lufsIndex = l;
    applyingRecipe = true;
    vyrQuarn::applyChips (apvts, s, l, m);
    notifyMasterMood (currentMood.load(), live.letter.load());
    applyingRecipe = false;
    quarnDirty = false;
    if (live.sectionKnown.load())
        live.letterChips[LiveSectionAnalyzer::letterIndex (live.letter.load())].userEdited = false;
    ++recipeGeneration;
    return 2;
}

// True only in the setting where liveAnalysis index (3) is 2 while the host plays. A loop wider
// than 64 samples bounds the punch to [start, end): start 1000, end 5000 and position 5000 gives
// false. Without such a loop it counts from armStartSamples onward.
bool VyrAudioProcessor::armPunchingMasterStyle() const
{
    if (product != vyrProducts::quarn || ! mapParams.liveAnalysis.present())
        return false;
    if (mapParams.liveAnalysis.index (3) != 2 || ! hostPlaying.load())
        return false;
    const auto start = punchStart.load(), end = punchEnd.load(), pos = playheadSamples.load();
    if (end > start + 64)
        return start <= pos && pos < end;
    return pos >= armStartSamples.load();
}

// Timer-driven steps in a fixed order: read the mode (0 when the parameter is missing), reset on a
// switch to off, then replay and hop tracking. The recipe writes follow only if stateLock is free:
// first a pending request, then one glide step.
void VyrAudioProcessor::liveTimerTick()
{
    if (product != vyrProducts::quarn)
        return;

    auto* modeParam = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("liveAnalysis"));
    const int wanted = modeParam != nullptr ? juce::jlimit (0, 2, modeParam->getIndex()) : 0;
    live.setMode (wanted);

    // Mode bookkeeping runs before anything else, so switching LIVE off by automation or MIDI
    // resets the analyser just as the main view's chip does.
    const int mode = live.mode.load();
    if (mode != live.lastMode)
    {
        if (mode == LiveSectionAnalyzer::off)
            live.reset();
        live.lastMode = mode;
    }
    if (mode == LiveSectionAnalyzer::off)
        return;

    live.startReplayIfRequested();
    live.trackNewestHop();

    // Recipe writes take turns with a restore running on another thread; this tick's writes then
    // wait for the next tick (the request stays pending, the glide runs on).
    std::unique_lock<std::recursive_timed_mutex> turn (stateLock, std::try_to_lock);
    // try_to_lock keeps the tick from blocking; when a restore holds the lock, the writes wait for
    // a later tick.
    if (! turn.owns_lock())
        return;
    const ProgramWriteScope own (*this);

    if (live.requestPending.load())
        applyPendingLiveRecipe();

    // Each tick moves the chips to glide progress u and re-applies the enables; the full snapshot
    // lands once u reaches 0.999. Indexes and mood switch from the old recipe to the new one at
    // the halfway point, so u 0.4 reports the old recipe and u 0.6 the new.
    if (mode == LiveSectionAnalyzer::arm && live.xfadeActive.load() && ! live.userHold.load())
    {
        const float u = live.xfadeProgress.load();
        const auto from = live.xfadeFrom.load();
        const auto to = live.xfadeTo.load();
        const char l = (char) live.letter.load();
        applyingRecipe = true;
        vyrQuarn::lerpChips (apvts, from.style, from.medium, from.lufs, to.style, to.medium, to.lufs, u,
                             live.xfadeFromTrim.load(), live.xfadeToTrim.load());
        overlaySectionSnap (l, true);
        if (u >= 0.999f)
            overlaySectionSnap (l, false);
        const auto& end = u < 0.5f ? from : to;
        styleIndex = juce::jlimit (0, 6, (int) end.style);
        mediumIndex = juce::jlimit (0, 7, (int) end.medium);
        lufsIndex = juce::jlimit (0, 4, (int) end.lufs);
        if (live.sectionKnown.load())
            live.letterChips[LiveSectionAnalyzer::letterIndex (l)].userEdited = false;
        const int mood = end.mood;
        currentMood = (mood >= 0 && mood < (int) live.moodPresets.size()) ? mood : -1;
        notifyMasterMood (currentMood.load(), (int) l);
        applyingRecipe = false;
        quarnDirty = false;
        ++recipeGeneration;
    }
}
