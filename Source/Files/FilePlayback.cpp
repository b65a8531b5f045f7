// Loading a song for the standalone player: summaries, the streaming player and section detection.
#include "Core/PluginProcessor.h"
#include "Files/ContentFormat.h"
#include "Files/FileSummary.h"

namespace
{
// An uncompressed file whose header promises more audio than the file holds was cut short.
bool isCutShort (const juce::File& file, const juce::AudioFormatReader& reader, const vyrAudioIo::SoundChunk& sound)
{
    const auto name = reader.getFormatName();
    if (! (name.containsIgnoreCase ("wav") || name.containsIgnoreCase ("aiff")))
        return false;
    return std::max ((juce::int64) 0, sound.start) + reader.lengthInSamples * vyrAudioIo::frameBytesOf (sound, reader) > file.getSize();
}
}

void VyrAudioProcessor::loadAudioFile (const juce::File& file)
{
    // The loaded file stays loaded until the new one has proven readable.
    loadError.clear();
    lostFileText.clear();
    const auto name = file.getFileName();
    if (! file.existsAsFile())
    {
        loadError = file.isDirectory() ? name + " is a folder, not an audio file." : "Couldn't find " + file.getFullPathName() + ".";
        return;
    }
    // Taken before the first read: a change from here on is one the watch catches.
    const auto stamp = vyrAudioIo::stampOf (file);
    if (stamp.exists && stamp.size == 0)
    {
        loadError = "Couldn't read " + name + ": the file is empty.";
        return;
    }

    // The reader is chosen by what the file holds, never by its name.
    auto opened = vyrAudioIo::openByContent (formatManager, file);
    if (opened.reader == nullptr)
    {
        loadError = "Couldn't read " + name + ": " + opened.problem;
        return;
    }
    const juce::String damaged ("Couldn't read " + name + ": the file is damaged or incomplete.");
    auto summaryReader = std::move (opened.reader);
    const auto sound = vyrAudioIo::soundChunk (file, opened.content);
    if (isCutShort (file, *summaryReader, sound))
    {
        loadError = damaged;
        return;
    }
    if (summaryReader->lengthInSamples <= 0)
    {
        // A WAV or AIFF whose chunks never reach its audio is damaged, not empty.
        loadError = sound.start < 0 ? damaged : "Couldn't read " + name + ": the file holds no audio.";
        return;
    }
    // Every frame is decoded here: a decoder that runs out before the length its header announced
    // would otherwise play and master silence in place of the song.
    const auto length = summaryReader->lengthInSamples;
    auto summary = vyrAudioIo::summarise (*summaryReader);
    summaryReader.reset();
    if (! summary.complete)
    {
        loadError = damaged;
        return;
    }

    // Opened only for a song proven whole, and played to the length found for it: for a song whose
    // header leaves its length open, that is the length of the audio it holds.
    juce::String problem;
    auto playReader = vyrAudioIo::openReader (*opened.format, opened.content, file, problem);
    if (playReader == nullptr)
    {
        loadError = "Couldn't open " + name + " for playback.";
        return;
    }
    playReader->lengthInSamples = length;

    transport.stop();
    fileLoaded = false;
    releasePlayer();
    // The output's loudness readings belong to one song: the new one starts them afresh.
    resetLoudness();
    liveChain.limiter.restartLoudness();

    overviewMin = std::move (summary.overviewMin);
    overviewMax = std::move (summary.overviewMax);
    envelopeMin = std::move (summary.envelopeMin);
    envelopeMax = std::move (summary.envelopeMax);
    ++sectionRevision;

    const double rate = playReader->sampleRate > 0.0 ? playReader->sampleRate : 44100.0;
    auto source = std::make_unique<juce::AudioFormatReaderSource> (playReader.release(), true);
    source->setLooping (loopPlayback.load());
    // The converter delivers the device's rate, so the transport is told of no rate to correct for;
    // it is read ahead, converting, on the file thread, and the audio callback only copies.
    auto converted = std::make_unique<vyrAudioIo::PlaybackConverter> (*source, rate);
    auto buffered = std::make_unique<juce::BufferingAudioSource> (converted.get(), fileReadThread(), false, 65536, 2);
    transport.setSource (buffered.get(), 0, nullptr, 0.0, 2);
    if (hostSampleRate > 0.0)
        transport.prepareToPlay (std::max (512, preparedBlockSize), hostSampleRate);
    readerSource = std::move (source);
    playbackSource = std::move (converted);
    readAhead = std::move (buffered);

    loadedName = name;
    loadedFile = file;
    fileSampleRate = rate;
    loadedChannels = (int) readerSource->getAudioFormatReader()->numChannels;
    loadedStamp = stamp;
    fileLoaded = true;
    fileWatch.startTimer (500);

    exportInfo.seedFromFileName (loadedName);
    detectSections();
    if (sectionAnalysed)
    {
        section.autoRide = true;
        publishChainShared();
    }
    // Messages about an earlier song (gone, or not loaded) no longer hold anywhere.
    songLoads.sendSynchronousChangeMessage();
}

void VyrAudioProcessor::releasePlayer()
{
    transport.setSource (nullptr);
    readAhead.reset();
    playbackSource.reset();
    readerSource.reset();
}

bool VyrAudioProcessor::checkLoadedFile()
{
    if (! fileLoaded)
    {
        fileWatch.stopTimer();
        return true;
    }
    if (vyrAudioIo::stampOf (loadedFile) == loadedStamp)
        return true;

    // The reader would go on with what it still has buffered, then with whatever the file now
    // holds: the player stops and lets go of it, and the file rows and the export say why.
    fileWatch.stopTimer();
    transport.stop();
    fileLoaded = false;
    releasePlayer();
    lostFileText = loadError = loadedName + " was moved, deleted or changed: load it again";
    loadedName.clear();
    loadedFile = juce::File();
    loadedChannels = 0;
    loadedStamp = {};
    ++lostFileCount;
    return false;
}

juce::String VyrAudioProcessor::loadedChannelsNote() const
{
    const auto used = fileLoaded ? vyrAudioIo::channelUseText (loadedChannels) : juce::String();
    return used.isEmpty() ? used : "Uses " + used + ".";
}

void VyrAudioProcessor::playFile()
{
    if (! checkLoadedFile() || ! fileLoaded)
        return;
    // Only the playback position tells the end: the file reader runs on the read-ahead thread up to
    // a buffer ahead of it (for a short file, or near the end, it already stands at the end while
    // playback is paused in the middle).
    const double length = transport.getLengthInSeconds();
    if (readerSource != nullptr && length > 0.0 && transport.getCurrentPosition() >= length - 0.0001)
        transport.setPosition (0.0);
    transport.start();
}
