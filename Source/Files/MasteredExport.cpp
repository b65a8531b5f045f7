// Offline render of the loaded file through the mastering path into an exported file.
#include "Core/PluginProcessor.h"
#include "Files/ContentFormat.h"
#include "Files/ExportTags.h"
#include "Files/ResampleCopy.h"
#include "Files/StreamWriter.h"

#include <cstdio>

namespace
{
constexpr int kRenderBlock = 4096;

// Seconds of delay and reverb tail rendered after the file.
double tailSeconds (VyrSignalChain& chain)
{
    double tail = 0.25;
    if (chain.delay.enabled)
        tail = std::max (tail, 4.0 * (double) chain.delay.time);
    const auto reverb = chain.reverb.getParams();
    if (reverb.enabled)
        tail = std::max (tail, (double) reverb.decay);
    return std::min (tail, 8.0);
}
}

// Holds the live processing off for an export and puts everything it touched back exactly as it
// was, on every way out of the render.
struct VyrExportSession
{
    VyrExportSession (VyrAudioProcessor& proc, double renderRate)
        : p (proc)
        , rate (proc.hostSampleRate)
        , block (proc.preparedBlockSize > 0 ? proc.preparedBlockSize : kRenderBlock)
        , wasSuspended (proc.isSuspended())
        , wasPlaying (proc.transport.isPlaying())
        , space (proc.spaceSmooth)
        , energy (proc.energySmooth)
        , effect (proc.effectSmooth)
        , effectReady (proc.effectSmoothReady)
        , smoothSamples (proc.smoothBlockSamples)
        , ridden (proc.riddenEffect.load())
        , riding (proc.effectRiding.load())
        , glideBoundary (proc.sectionGlideBoundary)
        , current (proc.sectionCurrent)
        , blendFrom (proc.sectionBlendFrom)
        , blendTo (proc.sectionBlendTo)
        , blendAmount (proc.sectionBlendAmount)
        , blendActive (proc.sectionBlendActive)
    {
        p.transport.stop();
        p.suspendProcessing (true);

        p.hostSampleRate = renderRate;
        p.liveChain.prepare (renderRate, kRenderBlock);
        p.resetSmoothers (renderRate);
        p.syncChainFromApvts();
        p.sectionGlideBoundary = -1;
        p.sectionCurrent = -1;
        p.sectionBlendAmount = 0.0f;
        p.sectionBlendActive = false;
    }

    ~VyrExportSession()
    {
        p.hostSampleRate = rate;
        p.liveChain.prepare (rate > 0.0 ? rate : 44100.0, block);
        p.spaceSmooth = space;
        p.energySmooth = energy;
        p.effectSmooth = effect;
        p.effectSmoothReady = effectReady;
        p.smoothBlockSamples = 0;
        p.fillChainFromApvts (p.liveChain);
        p.smoothBlockSamples = smoothSamples;
        p.riddenEffect = ridden;
        p.effectRiding = riding;
        p.sectionGlideBoundary = glideBoundary;
        p.sectionCurrent = current;
        p.sectionBlendFrom = blendFrom;
        p.sectionBlendTo = blendTo;
        p.sectionBlendAmount = blendAmount;
        p.sectionBlendActive = blendActive;
        if (! wasSuspended)
            p.suspendProcessing (false);
        if (wasPlaying)
            p.playFile();
    }

    VyrAudioProcessor& p;
    const double rate;
    const int block;
    const bool wasSuspended, wasPlaying;
    const vyrQuarn::SpaceParamSmooth space;
    const vyrQuarn::EnergyParamSmooth energy;
    const decltype (VyrAudioProcessor::effectSmooth) effect;
    const bool effectReady;
    const std::int32_t smoothSamples;
    const float ridden;
    const bool riding;
    const std::int32_t glideBoundary, current, blendFrom, blendTo;
    const float blendAmount;
    const bool blendActive;
};

juce::String VyrAudioProcessor::exportMastered (const juce::File& destination, vyrAudioIo::Format format)
{
    using namespace vyrAudioIo;

    if (! checkLoadedFile())
        return lostFileText;
    if (! fileLoaded)
        return lostFileText.isNotEmpty() ? lostFileText : "Load an audio file first.";
    if (! canWrite (format))
        return cannotWriteReason (format);

    // Writing over the song being mastered would destroy the unmastered original.
    if (sameFile (destination, loadedFile))
        return songItselfText (loadedName);

    juce::AudioFormatManager manager;
    registerSongFormats (manager);
    auto opened = openByContent (manager, loadedFile);
    auto reader = std::move (opened.reader);
    if (reader == nullptr)
        return "Couldn't decode " + loadedFile.getFileName() + " for export.";

    double sourceRate = reader->sampleRate > 0.0 ? reader->sampleRate : hostSampleRate;
    if (! (sourceRate > 0.0))
        sourceRate = 44100.0;
    const auto settings = resolveExportSettings (exportInfo, format, sourceRate);
    const juce::int64 length = reader->lengthInSamples;
    if (length <= 0)
        return "The loaded file has no audio to export.";

    const juce::String name = specOf (format).name;
    if (destination.isDirectory())
        return "Couldn't create " + destination.getFileName() + " (a folder of that name is in "
               + destination.getParentDirectory().getFullPathName() + ")";

    WriterConfig finalConfig;
    finalConfig.sampleRate = settings.sampleRate;
    finalConfig.channels = 2;
    finalConfig.bitDepth = settings.bitDepth;
    finalConfig.kbps = settings.kbps;
    finalConfig.metadata = metadataFor (format, exportInfo);
    const bool resample = std::abs (settings.sampleRate - sourceRate) > 0.5;

    // The file is written beside the destination under a hidden name and moved over it only when
    // the audio and the tags are complete, so a failed export never harms an existing file.
    juce::TemporaryFile partial (destination, juce::TemporaryFile::useHiddenFile);
    auto named = [&] (const juce::String& text)
    { return text.replace (partial.getFile().getFileName(), destination.getFileName()); };

    juce::Random random;
    random.setSeedRandomly();
    juce::String error;
    std::unique_ptr<StreamWriter> writer = createWriter (partial.getFile(), format, finalConfig, error);
    if (writer == nullptr)
        return error.isNotEmpty() ? named (error) : "Couldn't create a " + name + " writer.";
    if (resample)
    {
        // The render runs at the song's rate; its blocks are converted on their way to the
        // encoder, and the dither is added after the conversion, at the delivery's rate.
        auto converting = std::make_unique<ResamplingWriter> (std::move (writer), sourceRate, settings.sampleRate, settings.dither, random);
        if (! converting->isReady())
        {
            converting->finish();
            return "Couldn't convert the master from " + juce::String (sourceRate, 0) + " Hz to " + juce::String (settings.sampleRate, 0) + " Hz.";
        }
        writer = std::move (converting);
    }

    const bool ditherRender = settings.dither && ! resample;
    bool ok = true;
    // The song must give every frame as it was when loaded: one that changes or runs out under
    // the render would leave silence or other audio in the master.
    bool songFailed = false;
    {
        VyrExportSession session (*this, sourceRate);

        // The file and its tail run as one stream, so the tail continues exactly where the file ends.
        // The chain's latency (the limiter's lookahead, oversampling and true-peak guard) is run
        // on past the tail and left out at the start, so the master lines up with its source
        // sample for sample and keeps its whole tail after the song's last sample. A bypassed
        // chain delays nothing, so nothing is left out. (The bypass stands for the whole render:
        // processing is suspended and the message thread is busy with it.)
        const auto tailFrames = (juce::int64) std::llround (sourceRate * tailSeconds (liveChain));
        const juce::int64 latency = liveChain.bypass ? 0 : std::max (0, liveChain.getLatencySamples());
        const juce::int64 total = length + tailFrames + latency;
        juce::AudioBuffer<float> buffer (2, kRenderBlock);
        const bool mono = reader->numChannels < 2;
        for (juce::int64 pos = 0; pos < total && ok;)
        {
            const int n = (int) std::min ((juce::int64) kRenderBlock, total - pos);
            buffer.clear();
            const int fromFile = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, length - pos);
            if (fromFile > 0)
            {
                // A stat per block costs next to nothing beside the chain's work on it.
                const bool read = reader->read (&buffer, 0, fromFile, pos, true, true);
                songFailed = ! read || stampOf (loadedFile) != loadedStamp;
                if (songFailed)
                    break;
                if (mono)
                    buffer.copyFrom (1, 0, buffer, 0, 0, fromFile);
            }
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
            processMasteredBlock (block, false, pos < length ? (double) pos / (double) length : 1.0);
            const int skip = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, latency - pos);
            if (skip < n)
            {
                juce::AudioBuffer<float> kept (buffer.getArrayOfWritePointers(), 2, skip, n - skip);
                if (ditherRender)
                    addDither (kept, n - skip, random);
                ok = writer->write (kept, n - skip);
            }
            pos += n;
            if (exportBlockObserver)
                exportBlockObserver (pos);
        }
    }

    juce::String text = named (writer->finish());
    writer.reset();
    // Nothing is committed from a song that failed; the partial file goes with this scope. (Playback
    // resumed after the render may already have let go of a changed song.)
    if (songFailed)
    {
        checkLoadedFile();
        return fileLoaded ? "Couldn't read " + loadedName + " to the end: the file is damaged or incomplete." : lostFileText;
    }

    // A write refused for want of room says so; the destination is only replaced by a complete
    // file, so whatever was there is still there.
    auto diskFull = [&]
    {
        if (! volumeIsFull (partial.getFile()))
            return juce::String();
        auto text = "Couldn't write " + destination.getFileName() + ": the disk is full.";
        if (destination.existsAsFile())
            text << " The existing " << destination.getFileName() << " was kept.";
        return text;
    };

    if (! ok || text.isNotEmpty())
    {
        if (const auto full = diskFull(); full.isNotEmpty())
            return full;
        return text.isNotEmpty() ? text : "Failed while writing " + destination.getFileName();
    }

    const auto tagText = applyContainerTags (partial.getFile(), format, exportInfo);
    if (tagText.isNotEmpty())
    {
        if (const auto full = diskFull(); full.isNotEmpty())
            return full;
        return tagText;
    }

    // The song read to its end was the song loaded, or the master is not what it seems.
    checkLoadedFile();
    if (! fileLoaded)
        return lostFileText;
    // rename(2) replaces an existing destination in one step.
    if (std::rename (partial.getFile().getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        return "Couldn't replace " + destination.getFileName() + ".";
    return {};
}
