#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "Core/CallbackGate.h"
#include "Core/ReaderCount.h"
#include "Model/Parameters.h"
#include "Live/SectionAutomation.h"
#include "Files/AudioIo.h"
#include "Files/PlaybackConverter.h"
#include "Core/SnapshotBox.h"
#include "Core/StampedRequest.h"
#include "Live/LiveSectionAnalyzer.h"
#include "Dsp/Metering.h"
#include "Dsp/SignalChain.h"
#include "Model/ChainMapping.h"
#include "Dsp/DspCommon.h"
#include "Dsp/SignalGenerator.h"
#include "Assistant/EnvCache.h"

// Section layout of a loaded file: sections, form letters, glides and automation lanes.
struct VyrSectionMastering
{
    bool enabled = false;
    bool liveFollow = false;
    bool autoRide = false;
    int count = 5;
    float cues[6] { 0.2f, 0.4f, 0.6f, 0.8f, 0.0f, 0.0f };
    float glides[6] { 0.35f, 0.35f, 0.35f, 0.35f, 0.35f, 0.35f };
    int assign[7] { 0, 1, 2, 3, 4, 5, 6 };
    int letters[7] { 0, 1, 2, 3, 4, 5, 6 };
    std::vector<VyrAutoPt> autoFx { VyrAutoPt {}, VyrAutoPt { 1.0f } };
    std::vector<VyrAutoPt> autoIn { VyrAutoPt {}, VyrAutoPt { 1.0f } };
    std::vector<VyrAutoPt> autoOut { VyrAutoPt {}, VyrAutoPt { 1.0f } };
};

// What the audio thread reads of the message thread's chain order and section layout.
struct VyrChainShared
{
    std::array<int, 13> fxOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    VyrSectionMastering section;
};

namespace vyrQuarnSmooth
{
    using Smoothed = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    template <int N>
    struct SmoothSet
    {
        Smoothed values[N];
        bool ready = false;

        void init (const float (&initial)[N]) noexcept
        {
            for (int i = 0; i < N; ++i)
                values[i].setCurrentAndTargetValue (initial[i]);
        }
        // Moves a smoother toward `target` by one block of `numSamples` and returns its value at the
        // block's last sample; without a ramp the value lands on the target at once.
        float next (Smoothed& value, float target, int numSamples, bool ramp) const noexcept
        {
            if (numSamples <= 0 || ! ramp || ! ready)
            {
                value.setCurrentAndTargetValue (target);
                return target;
            }
            vyrDsp::setTargetIfMoved (value, target);
            value.skip (numSamples - 1);
            return value.getNextValue();
        }

        void reset (int rampSamples) noexcept
        {
            for (auto& v : values)
            {
                const float cur = v.getCurrentValue();
                v.reset (rampSamples);
                v.setCurrentAndTargetValue (cur);
            }
            ready = true;
        }
    };
}

namespace vyrQuarn
{
    using SpaceParamSmooth = vyrQuarnSmooth::SmoothSet<14>;
    using EnergyParamSmooth = vyrQuarnSmooth::SmoothSet<7>;
}

class VyrAudioProcessor : public juce::AudioProcessor,
                          private juce::AudioProcessorValueTreeState::Listener,
                          private juce::AudioProcessorListener,
                          private juce::Timer
{
public:
    explicit VyrAudioProcessor (VyrProduct productNumber = vyrProducts::quarn);
    ~VyrAudioProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    // One program for the hosts that want at least one. LV2 hosts list every program as a preset
    // and applying this one could restore nothing, so the LV2 bundle lists none.
    int getNumPrograms() override { return wrapperType == wrapperType_LV2 ? 0 : 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Product table.
    static juce::String productName (int product);
    static juce::String productModuleId (int product);

    // Operations other parts of the program call.
    void syncChainFromApvts();
    void fillChainFromApvts (VyrSignalChain& chain);
    void processMasteredBlock (juce::AudioBuffer<float>& buffer, bool live, double position);
    void applyMasterEffectMix (VyrSignalChain& chain, float amount);
    void fillUtility (juce::AudioBuffer<float>& buffer);
    void setUtilityEnabled (bool on);
    void alignHostedPower();
    void recallInitState();
    void applyFactoryPreset (int index);
    void loadAudioFile (const juce::File& file);
    void playFile();
    juce::String exportMastered (const juce::File& file, vyrAudioIo::Format format);
    void detectSections();
    // Ramp lengths of the parameter smoothers for a rate; their current values stay.
    void resetSmoothers (double sampleRate);
    void noteArmUserHold();
    void applyPendingLiveRecipe();
    void notifyMasterMood (int mood, int tag);
    void applyMoodPreset (int mood);
    int markLiveThumbs (bool like);
    bool armPunchingMasterStyle() const;
    void overlaySectionSnap (char letter, bool enablesOnly);
    // One tick of the live analyser (the 125 ms timer of the edition product).
    void liveTimerTick();

    // Ends every glide that is running, so none writes over what comes next: recipe glides carry the
    // `recipeGeneration` they started in and stop at their next tick once it has moved; the live
    // analyser's crossfade stops here. A state restore, a factory preset and "Init Preset" call it
    // (any thread); code that adds a glide joins it here.
    void stopAllGlides() noexcept;

    // Message thread: restarts the loudness readouts (integrated, range, maximum true peak). The
    // readouts show the reset at once; the audio thread clears its histories before its next block
    // (a flag, so neither thread ever waits for the other).
    void resetLoudness();

    // The output spectrum is analysed only while a view that shows it is open. Each such view calls
    // setSpectrumViewOpen (true) as it opens and setSpectrumViewOpen (false) as it closes, or holds a
    // SpectrumViewToken for its lifetime; the calls are counted (several views may be open), lock-free,
    // any thread. When the first view opens the analysis starts from fresh audio.
    void setSpectrumViewOpen (bool open) noexcept;
    bool isSpectrumViewOpen() const noexcept { return spectrumViews.any(); }

    class SpectrumViewToken
    {
    public:
        explicit SpectrumViewToken (VyrAudioProcessor& p) noexcept : processor (p) { processor.setSpectrumViewOpen (true); }
        ~SpectrumViewToken() { processor.setSpectrumViewOpen (false); }

    private:
        VyrAudioProcessor& processor;
        JUCE_DECLARE_NON_COPYABLE (SpectrumViewToken)
    };

    // The block levels and scopes of the input and output (`meters`' peaks, RMS and scope rings) are
    // read only by the editor's meter views, so they are measured only while such a view exists: each
    // holds a VyrReaderToken on levelReaders. When the last one goes the audio thread publishes silent
    // levels and empty scopes once, so a view that opens before the next block shows nothing stale.
    VyrReaderCount levelReaders;

    // The output's true peak (`meters.truePeakDb` and `meters.maxTruePeak`) is scanned only while a
    // reader holds a VyrReaderToken on truePeakReaders; the maximum covers the time it was held. A reader
    // that shows the maximum of all playback holds its token from the start. (The limiter keeps its
    // own true-peak readings.)
    VyrReaderCount truePeakReaders;

    // Asks the message thread to serve the pending requests (latency report, recipe bits, mood, section,
    // live recipe): mark the request's own atomics first, then call this. Any thread, the audio thread
    // included: it sets an atomic flag that the request poll (a message-thread timer) picks up within
    // `requestPollMs`. It never posts to the message queue, allocates or waits while the processor is
    // prepared (the poll then runs already); unprepared, it starts the poll itself.
    void requestAsyncUpdate() noexcept;

    // The chain's latency for the parameters as they stand, at the prepared rate: the figure the audio
    // thread works with from its next block on. Any thread.
    int latencyForCurrentSettings() const noexcept;

    // Counts the writes that are final whatever was pending (a state restore, a factory preset, "Init
    // Preset"); moved under stateLock after the pending requests were dropped. Every request carries
    // the count it was made at, and its work writes only if the count is unchanged when the worker
    // holds stateLock.
    std::atomic<int> restoreGeneration { 1 };   // from 1: a zero word marks an empty slot

    // For tests: runs on the message thread after the request worker took the pending requests and
    // before it takes stateLock to act on them.
    std::function<void()> onRequestsTaken;

    // For tests: runs on the destroying thread when the destructor has to wait for a callback of this
    // instance that is running on the message thread.
    std::function<void()> onDestructionWaits;

    // For tests: runs on the thread serving the recipe requests, holding stateLock, after it checked
    // which requests are still current and before it writes any of them.
    std::function<void()> onRequestsChecked;

    // For tests: runs on the restoring thread when a restore has to wait for recipe work running on
    // another thread (stateLock is held there).
    std::function<void()> onRestoreWaits;

    // True while a request is marked and not yet served (tests wait on this instead of sleeping).
    bool requestsPending() const noexcept { return asyncRequested.load(); }

    static constexpr int requestPollMs = 10;
    bool requestPollRunning() const noexcept { return requestPoll.isTimerRunning(); }

    // Message thread: hands the current `fxOrder` and `section` to the audio thread. Call after editing them.
    void publishChainShared();

    // Message thread: replaces the saved chain order (13 module indexes, each clamped to 0..12) and
    // hands it to the audio thread, which takes it with its next block.
    void setFxOrder (const int (&order)[13]);

    bool isStandaloneWrapper() const noexcept { return wrapperType == wrapperType_Standalone; }
    bool isPluginHostWrapper() const noexcept { return wrapperType != wrapperType_Undefined && wrapperType != wrapperType_Standalone; }

    // Number of parameter IDs the processor listens to (for diagnostics and tests).
    int numListenedParameters() const noexcept { return (int) listenedIds.size(); }

    //==============================================================================
    // Core
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    const int product;
    VyrSignalChain liveChain;
    VyrMeterEngine meters;
    VyrLoudnessState loudness;                      // audio thread only (and prepareToPlay)
    std::atomic<bool> loudnessResetPending { false };
    VyrReaderCount spectrumViews;
    bool spectrumRunning = false;                   // audio thread: the analysis ran last block
    bool levelsRunning = false;                     // audio thread: the levels were measured last block

    // Section layout and file analysis
    VyrSectionMastering section;
    bool sectionAnalysed = false;
    std::int32_t sectionClass[7] {};
    float sectionLufs[7] {};
    float overallLufs = -100.0f;
    float overallCrest = 0.0f;
    juce::String sectionNotice;                      // why the last detection made no sections, else empty
    std::vector<float> overviewMin, overviewMax, envelopeMin, envelopeMax;
    std::atomic<int> sectionRevision { 0 };
    VyrStampedRequest<int> pendingSection { restoreGeneration, -1 };
    // The mastered-output model's prediction of this instance (message thread only; rebuilt on demand).
    mutable vyrMasterHypo::EnvCache masteredEnv;

    // Chosen indexes, analyser and recipe hand-off
    std::atomic<int> themeIndex { 0 };
    std::atomic<int> mediumIndex { 3 };
    std::atomic<int> styleIndex { 5 };
    std::atomic<int> lufsIndex { 2 };
    std::atomic<int> factoryPresetIndex { 0 };
    LiveSectionAnalyzer live;
    std::atomic<int> recipeGeneration { 0 };
    std::atomic<int> currentMood { -1 };
    VyrStampedRequest<int> pendingMood { restoreGeneration, -2 };
    std::atomic<bool> restoring { false };
    std::atomic<bool> moodNotifyGuard { false };
    std::atomic<int> notifiedMoodChoice { -99 };
    std::atomic<int> notifiedMoodTag { 0 };
    std::atomic<bool> lastLiveChanged { false };
    std::atomic<int> lastLiveLetter { 0 };
    std::atomic<float> riddenEffect { 0.0f };
    std::atomic<bool> effectRiding { false };
    VyrStampedRequest<bool> quarnDirty { restoreGeneration, false };
    std::atomic<bool> applyingRecipe { false };
    VyrStampedRequest<int> pendingBits { restoreGeneration, 0 };

    // File player, export and order
    std::atomic<float> playerGain { 0.8f };
    std::atomic<int> stateVersion { 0 };
    std::atomic<bool> loopPlayback { false };
    juce::String loadedName;
    juce::File loadedFile;
    double fileSampleRate = 44100.0;
    bool fileLoaded = false;
    juce::String loadError;   // why the last loadAudioFile failed; empty after a successful load
    int loadedChannels = 0;   // channels of the loaded file; the first two are played and exported
    // The loaded file as it was when loaded; a file moved, deleted or changed since then is
    // unloaded by checkLoadedFile, which leaves lostFileText ("<name> was moved, deleted or
    // changed: load it again") and counts lostFileCount up. Message thread.
    vyrAudioIo::FileStamp loadedStamp;
    juce::String lostFileText;
    int lostFileCount = 0;
    // Called after each block an export renders, with the frames rendered so far, on the message
    // thread: a test changes the song there at a known point of the render. Empty otherwise.
    std::function<void (juce::int64)> exportBlockObserver;
    // Told, on the message thread, each time a song has loaded: views that still show a message
    // about an earlier song (gone, or none loaded) replace it.
    juce::ChangeBroadcaster songLoads;
    // False (after unloading the file and saying why) when the loaded file is no longer the one
    // loaded; true otherwise, also with no file loaded. Message thread.
    bool checkLoadedFile();
    // What the file row says beside a loaded file of more than two channels: which are used.
    juce::String loadedChannelsNote() const;
    vyrAudioIo::ExportInfo exportInfo;
    std::int32_t fxOrder[13] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

    // Signal generator
    std::atomic<bool> utilEnabled { false };
    std::atomic<bool> utilDim { false };
    std::atomic<bool> micInput { false };
    std::atomic<int> utilWave { 0 };
    std::atomic<float> utilFreq { 1000.0f };
    std::atomic<float> utilLevelDb { -20.0f };
    std::atomic<float> utilDuty { 0.5f };
    std::atomic<bool> utilAntiAlias { true };
    std::atomic<bool> utilDecorrelated { false };
    std::atomic<bool> utilStereo { true };
    std::atomic<int> utilInvert { 0 };
    std::atomic<float> utilDcOffset { 0.0f };
    std::atomic<float> utilSweepStart { 20.0f };
    std::atomic<float> utilSweepEnd { 20000.0f };
    std::atomic<float> utilSweepDur { 4.0f };
    std::atomic<int> utilSweepLog { 1 };
    std::atomic<bool> utilImpulsePending { false };
    std::atomic<float> utilPeakDb[2] { { -100.0f }, { -100.0f } };
    std::atomic<float> utilRmsDb[2] { { -100.0f }, { -100.0f } };

    // Framework services
    juce::AudioFormatManager formatManager;
    juce::TimeSliceThread fileThread { "VYR File" };   // started by fileReadThread() on first use
    // Message thread: the file read-ahead thread, started on first use (only the Standalone app plays
    // files, so plug-in instances never start it).
    juce::TimeSliceThread& fileReadThread();
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    // The loaded song at the device's rate (converted when the song's differs), read ahead into
    // `readAhead` on "VYR File", which the transport plays: it counts in the device's frames.
    std::unique_ptr<vyrAudioIo::PlaybackConverter> playbackSource;
    std::unique_ptr<juce::BufferingAudioSource> readAhead;
    // Detaches the song from the transport and lets go of the player's sources. Message thread.
    void releasePlayer();
    juce::AudioTransportSource transport;
    juce::AudioBuffer<float> fileBuffer;
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> dryDelayLine;   // the unprocessed signal, delayed by the chain's latency
    int dryDelayWrite = 0;

    // Block state
    float bypassFade = 0.0f;
    double hostSampleRate = 44100.0;
    int preparedBlockSize = 0;   // the block size of the last prepareToPlay, 0 before the first
    std::int32_t sectionGlideBoundary = -1, sectionCurrent = -1;
    std::int32_t sectionBlendFrom = 0, sectionBlendTo = 0;
    float sectionBlendAmount = 0.0f;
    bool sectionBlendActive = false;
    juce::String hostedModuleId;
    std::atomic<bool> hostedPowerGuard { false };
    // "bypass" and the hosted module's enable parameter (null when the tree has none), looked up once.
    juce::AudioProcessorParameter* bypassParam = nullptr;
    juce::AudioProcessorParameter* hostedEnableParam = nullptr;
    vyrQuarn::SpaceParamSmooth spaceSmooth;
    vyrQuarn::EnergyParamSmooth energySmooth;
    std::int32_t compressorCharacter = 3;
    std::int32_t compressorCharacterRequested = 3;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> effectSmooth;
    bool effectSmoothReady = false;
    std::int32_t smoothBlockSamples = 0;

    // Playhead tracker
    std::int64_t blockStartSamples = 0;
    bool blockPlaying = false;
    bool hostPositionKnown = false;
    std::int64_t nextBlockSamples = 0;
    std::int64_t lastHostSamples = -1;
    std::int32_t frozenBlocks = 0;
    bool wasPlaying = false;
    std::atomic<bool> hostPlaying { false };
    std::atomic<std::int64_t> playheadSamples { 0 };
    std::atomic<std::int64_t> armStartSamples { 0 };
    std::atomic<std::int64_t> punchStart { 0 };
    std::atomic<std::int64_t> punchEnd { 0 };

    // Generator running state
    juce::Random utilRandom;
    VyrSignalGenerator generator;

private:
    // Message thread: serves everything the request atomics hold.
    void handleAsyncUpdate();
    // The recipe requests as the worker took them, each with the generation it was made at.
    struct TakenRequests
    {
        VyrStampedRequest<int>::Taken bits { 0, 0 }, mood { -2, 0 }, section { -1, 0 };
        VyrStampedRequest<bool>::Taken quarn { false, 0 };
    };
    // Holding stateLock: serves what was taken, leaving out requests made before the last restore.
    void serveRecipeRequests (const TakenRequests& taken);
    // Drops every request marked so far, stops the glides and moves restoreGeneration: what the
    // caller writes next is final. Callers hold stateLock.
    void supersedePendingWork() noexcept;
    void pollRequests();
    void startRequestPoll();
    // Tells the host the latency of the current settings if it moved: on the message thread, at the
    // end of a restore or preset recall (whatever thread runs it), and from prepareToPlay.
    void refreshLatency();
    static bool decidesLatency (const juce::String& parameterID) noexcept;
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // The host power: in a plug-in host "bypass" and the hosted module's enable parameter (the
    // generator switch for the signal utility) follow each other whoever changes one of them, the
    // user, the host or a restored state. Runs on the thread of the change; one sync at a time.
    void syncHostPower (const juce::String& parameterID, float newValue);
    // A write the power sync makes: skipped when the parameter is there already; recorded as a value
    // the processor reported, so a host handing it back after a later restore is answered with the
    // restored value, and reported to the host again from the message thread (a host that made the
    // change in its own parameter callback is not told of writes made inside it).
    void writeHostPower (juce::AudioProcessorParameter& param, float target);
    bool powerWriteHere() const noexcept { return powerWriter.load() == juce::Thread::getCurrentThreadId(); }
    // Sets `restoring` and marks this thread as the one writing a whole state (a restore, the reset
    // to the initial state) for its lifetime. The power sync stands back on that thread: a state
    // holds both halves of the power pair, and applied value by value each would drag the other
    // with it, so the order of the values would decide. alignHostedPower settles the pair after.
    struct StateWriteScope
    {
        explicit StateWriteScope (VyrAudioProcessor&) noexcept;
        ~StateWriteScope();
        VyrAudioProcessor& owner;
    };
    bool stateWriteHere() const noexcept { return stateWriter.load() == juce::Thread::getCurrentThreadId(); }
    bool isHostPowerIndex (int parameterIndex) const noexcept;
    // Called by the LV2 host's enabled port before every block, with the bypass value it stands for.
    void hostEnabledPortWrote (float bypassValue) noexcept;
    // Audio thread, at the end of every block: counts the power echo window down.
    void countDownPowerEchoWindow() noexcept;

    // The LV2 host's "enabled" port. The framework's LV2 wrapper writes the port into the processor's
    // bypass parameter before every block, whether the host changed it or not, which would undo every
    // other change of "bypass" (the editor's, the power sync's, a restored one) at the next block. In
    // an LV2 wrapper the processor hands it this object instead, and only a change of the port
    // reaches "bypass".
    class HostEnabledPort final : public juce::AudioProcessorParameter
    {
    public:
        explicit HostEnabledPort (VyrAudioProcessor& p) noexcept : owner (p) {}
        float getValue() const override { return value.load(); }
        void setValue (float newValue) override
        {
            value.store (newValue);
            owner.hostEnabledPortWrote (newValue);
        }
        // The port stands for the bypass, so its default is the bypass's (the state a product opens in).
        float getDefaultValue() const override { return owner.bypassParam != nullptr ? owner.bypassParam->getDefaultValue() : 0.0f; }
        juce::String getName (int) const override { return "Enabled"; }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
        bool isBoolean() const override { return true; }

    private:
        VyrAudioProcessor& owner;
        std::atomic<float> value { 0.0f };
    };

    // Every parameter write passes here, after the parameter listeners. A host may hand a value this
    // processor reported back to it later, from a queue of its own (a VST3 host does so with reports
    // made off its message thread); when such a value of a write that a restore has since replaced
    // arrives, the restored value is put back at once and the host told of it from the message thread.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    bool isSupersededEcho (int parameterIndex) const noexcept;
    // Marks the writes of this thread, while it lives, as the processor's own program writes (recipe
    // work, glides), whose values may come back from the host. Taken only under stateLock, so one
    // thread at a time holds it; the listener, which also runs on the audio thread, asks by thread id
    // (no thread-local storage, whose first touch in a loaded module can allocate).
    struct ProgramWriteScope
    {
        explicit ProgramWriteScope (VyrAudioProcessor&) noexcept;
        ~ProgramWriteScope();
        VyrAudioProcessor& owner;
        bool outermost = false;
    };
    bool programWriteActive() const noexcept;
    bool revertingEchoHere() const noexcept;
    // Under stateLock at the end of a restore: the values it left, which superseded echoes return to.
    void noteRestoredValues() noexcept;
    void reportRevertedEchoes();

    void trackPlayhead (int numSamples, double sr);
    void followSections (const VyrSectionMastering& sec, float position);
    void captureLoudnessAndSpectrum (const juce::AudioBuffer<float>& buffer);
    void playLoadedFile (juce::AudioBuffer<float>& buffer, int numSamples);
    void runMidiMap (const juce::MidiBuffer& midi);
    void applyBypassCrossfade (juce::AudioBuffer<float>& buffer, bool bypassTarget);
    // Records the block into the dry line, before the chain works on it in place. Only the bypass
    // and its crossfade read the line, after the block, with the latency the block ran with.
    void recordDry (const juce::AudioBuffer<float>& input, int numSamples) noexcept;
    // Fills dryBuffer with the last recorded numSamples, delayed by `latency` samples.
    void readDry (int numSamples, int latency) noexcept;
    int readChoice (const char* id, int count, int fallback) const;
    void setParamNotifying (const juce::String& id, float plainValue);
    // A program write: skipped when within `tolerance` of the current normalised value, else one gesture.
    void writeProgramValue (const char* id, float normalised, float tolerance);
    void latchChosenIndexes();

    // Parameters read on the audio thread, looked up once.
    VyrMappingParams mapParams;
    std::atomic<bool> latencyCheckPending { false };   // another thread saw the latency move
    std::atomic<int> reportedLatency { 0 };
    std::mutex latencyLock;                             // orders reports from a restore's thread and the message thread
    TakenRequests heldRequests;                         // message thread: taken, not yet served
    bool holdingRequests = false;
    // Requests asked for (each requestAsyncUpdate) and the count the last complete serve covered: a
    // save waits until everything asked before it is served.
    std::atomic<unsigned> requestsMade { 0 };
    std::atomic<unsigned> requestsServed { 0 };
    juce::WaitableEvent requestsServedEvent;
    // A save from another thread than the message thread (a host's own) first waits for the message
    // thread to serve the requests asked for so far, so the saved state holds their work and none of
    // it changes a parameter after the save. Bounded by saveWaitMs (a message thread that does not
    // dispatch serves them later); on the message thread the save is made between two of its turns.
    void waitForRequestsBeforeSave();
    static constexpr int saveWaitMs = 2000;
    // Takes stateLock for a restore or a preset recall, telling onRestoreWaits when it has to wait.
    std::unique_lock<std::recursive_timed_mutex> lockForStateWrite();

    // Per parameter: the last few values the processor's own program and power-sync writes gave it
    // (normalised, as the parameter holds it), each with the restore generation of that write in one
    // word (a host may hand back any of them); the value the last restore left; and whether a
    // reverted echo or a power-sync write still has to be reported to the host.
    static constexpr int ownWritesKept = 4;
    std::unique_ptr<std::atomic<std::uint64_t>[]> ownWrites;
    std::unique_ptr<std::atomic<int>[]> ownWriteNext;
    std::unique_ptr<std::atomic<float>[]> restoredValues;
    std::atomic<juce::Thread::ThreadID> programWriter { nullptr };
    // The thread putting a restored value back: the write it makes starts no recipe work.
    std::atomic<juce::Thread::ThreadID> echoReverter { nullptr };
    std::unique_ptr<std::atomic<bool>[]> revertedEchoes;
    std::atomic<bool> revertedEchoPending { false };
    // The thread making a power-sync write (one at a time, under hostedPowerGuard).
    std::atomic<juce::Thread::ThreadID> powerWriter { nullptr };
    // The thread writing a whole state (under stateLock, so one at a time).
    std::atomic<juce::Thread::ThreadID> stateWriter { nullptr };
    // Superseded power values a host hands back arrive with the blocks it runs next: the window for
    // taking a power value as such an echo opens when a restore completes, as a count of the blocks
    // that make a quarter of a second, and closes when that many blocks have ended. Outside it every
    // change of "bypass" or the hosted enable parameter is someone's change, also one equal to an
    // old report.
    std::atomic<int> powerEchoWindow { 0 };
    // LV2 only: the enabled port, the bypass value it last stood for, and the restore generation it
    // was last seen in (a port's first value in a generation is where it stands, not a change).
    std::unique_ptr<HostEnabledPort> hostEnabledPort;
    std::atomic<float> enabledPortValue { -1.0f };
    std::atomic<int> enabledPortGeneration { 0 };
    int numParams = 0;
    std::vector<juce::String> listenedIds;
    VyrSnapshotBox<VyrChainShared> chainShared { VyrChainShared {} };

    // Every callback of this instance's own timers (the request poll, the live tick) runs holding a
    // pass; the destructor closes the gate before anything else, so it waits for a tick already
    // running and none starts after it.
    VyrCallbackGate callbackGate;
    // Destruction: stops the request poll, the live tick and the parameter tree's own flush timer on
    // the thread that runs them, so none of their callbacks is running or can start once it returns.
    void stopTimersOnMessageThread();

    // The request poll: runs while the processor is prepared (the audio thread may ask) and while a
    // request made off the audio path waits; it stops itself when neither holds.
    struct RequestPoll final : juce::Timer
    {
        explicit RequestPoll (VyrAudioProcessor& o) : owner (o) {}
        void timerCallback() override
        {
            const VyrCallbackGate::Pass pass (owner.callbackGate);
            if (pass)
                owner.pollRequests();
        }
        VyrAudioProcessor& owner;
    };
    RequestPoll requestPoll { *this };
    // Looks at the loaded file twice a second while one is loaded (a stat, never a read), so a file
    // deleted or rewritten under the player stops it and the file rows say so.
    struct FileWatch final : juce::Timer
    {
        explicit FileWatch (VyrAudioProcessor& o) : owner (o) {}
        void timerCallback() override
        {
            const VyrCallbackGate::Pass pass (owner.callbackGate);
            if (pass)
                owner.checkLoadedFile();
        }
        VyrAudioProcessor& owner;
    };
    FileWatch fileWatch { *this };
    std::atomic<bool> asyncRequested { false };
    std::atomic<bool> pollActive { false };
    std::atomic<bool> audioPrepared { false };
    std::mutex pollLock;   // starting and stopping the poll; never taken while the poll runs

    // Orders recipe work against state restores and preset recalls (none of them on the audio thread).
    // The poll only try-locks it and retries on its next tick, so the message thread never waits for a
    // host's restore on another thread.
    std::recursive_timed_mutex stateLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VyrAudioProcessor)
};
