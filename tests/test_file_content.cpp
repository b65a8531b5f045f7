// A song is read as what it holds, whatever its name: each readable format under every other
// format's extension loads the same audio as under its own; bytes that are no audio are refused
// with the reason and the loaded song stays; a file with no audio is refused; and an export never
// replaces the song it masters.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include "FileTestUtil.h"
#include "ProcessorFixture.h"
#include "Files/ContentFormat.h"
#include "Files/WholeSongReader.h"
#include "Ui/Foundation/VyrExportFlow.h"

using vyrAudioIo::Content;
using vyrAudioIo::Format;
using vyrTestFiles::ScratchDir;

namespace
{
std::unique_ptr<VyrAudioProcessor> standalone()
{
    auto p = vyrTest::makeProcessor (15, juce::AudioProcessor::wrapperType_Standalone);
    vyrTest::prepare (*p, 44100.0, 512);
    return p;
}

constexpr double kRate = 44100.0;
constexpr int kFrames = 22050;

float songSample (int ch, int i)
{
    return 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (ch == 0 ? 440.0 : 660.0) * i / kRate);
}

// Writes the song as `content` with the framework's writers (MP3 with the LAME program, from a WAV).
bool writeSong (Content content, const juce::File& file, int frames = kFrames)
{
    if (content == Content::wav)
    {
        vyrTestFiles::writeWav (file, kRate, 2, frames, songSample);
        return file.existsAsFile();
    }
    if (content == Content::mp3)
    {
        const auto wav = file.getSiblingFile (file.getFileNameWithoutExtension() + "-source.wav");
        vyrTestFiles::writeWav (wav, kRate, 2, frames, songSample);
        int exitCode = -1;
        vyrTestFiles::run ({ "lame", "--silent", "-b", "192", "--tt", "A tagged song", "--id3v2-only", wav.getFullPathName(),
                             file.getFullPathName() },
                           &exitCode);
        wav.deleteFile();
        return exitCode == 0 && file.existsAsFile();
    }
    std::unique_ptr<juce::AudioFormat> format;
    if (content == Content::aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (content == Content::flac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::OggVorbisAudioFormat>();
    const bool ogg = content == Content::ogg;
    return vyrTestFiles::writeWith (*format, file, kRate, 2, frames, songSample, ogg ? 16 : 24, ogg ? 5 : 0);
}

// Everything the player's reader gives of the loaded song. The read-ahead thread lets go of the
// reader first (the next load replaces the player anyway).
juce::AudioBuffer<float> playerAudio (VyrAudioProcessor& p)
{
    p.transport.setSource (nullptr);
    auto* reader = p.readerSource->getAudioFormatReader();
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 1.0e9f;
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

// A processor with a short WAV song loaded: the song a refused file must leave in place.
std::unique_ptr<VyrAudioProcessor> withSongLoaded (const juce::File& song)
{
    auto p = standalone();
    if (writeSong (Content::wav, song, 4410))
        p->loadAudioFile (song);
    return p;
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}
}

TEST (FileContent, EachFormatLoadsAsItselfUnderAnyOtherName)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("lame")) << "the LAME program makes the MP3 (scripts/deps.sh installs it)";
    ScratchDir tmp;
    const struct
    {
        Content content;
        const char* extension;
        const char* readerName;
    } formats[] = {
        { Content::wav, "wav", "WAV" }, { Content::aiff, "aiff", "AIFF" }, { Content::flac, "flac", "FLAC" },
        { Content::ogg, "ogg", "Ogg" }, { Content::mp3, "mp3", "MP3" },
    };
    auto p = standalone();
    for (const auto& f : formats)
    {
        const auto own = tmp[juce::String ("song.") + f.extension];
        ASSERT_TRUE (writeSong (f.content, own)) << f.extension;
        EXPECT_EQ (vyrAudioIo::sniffContent (own), f.content) << f.extension;
        p->loadAudioFile (own);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        const auto expected = playerAudio (*p);
        const auto overview = p->overviewMax;
        EXPECT_GE (expected.getNumSamples(), kFrames) << f.extension;

        for (const auto& other : formats)
        {
            if (other.content == f.content)
                continue;
            const auto renamed = tmp[juce::String (f.extension) + "-named." + other.extension];
            ASSERT_TRUE (own.copyFileTo (renamed));
            p->loadAudioFile (renamed);
            ASSERT_TRUE (p->fileLoaded) << f.extension << " named ." << other.extension << ": " << p->loadError;
            EXPECT_EQ (p->loadError, "");
            EXPECT_EQ (p->loadedFile, renamed);
            EXPECT_TRUE (p->readerSource->getAudioFormatReader()->getFormatName().containsIgnoreCase (f.readerName))
                << f.extension << " named ." << other.extension << " read as " << p->readerSource->getAudioFormatReader()->getFormatName();
            EXPECT_EQ (largestDifference (playerAudio (*p), expected), 0.0f) << f.extension << " named ." << other.extension;
            EXPECT_EQ (p->overviewMax, overview) << f.extension << " named ." << other.extension;
        }
    }

    // The export reads the song by its content too: a WAV named .mp3 masters as the WAV does.
    p->loadAudioFile (tmp["song.wav"]);
    ASSERT_EQ (p->exportMastered (tmp["from-wav.wav"], Format::wav), "");
    p->loadAudioFile (tmp["wav-named.mp3"]);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    ASSERT_EQ (p->exportMastered (tmp["from-mp3-name.wav"], Format::wav), "");
    const auto a = vyrTestFiles::readAll (tmp["from-wav.wav"]), b = vyrTestFiles::readAll (tmp["from-mp3-name.wav"]);
    EXPECT_LT (a.audio.getNumSamples(), kFrames + (int) kRate) << "the song and its tail, not the bytes decoded as frames";
    EXPECT_EQ (largestDifference (a.audio, b.audio), 0.0f);
}

TEST (FileContent, BytesThatAreNoAudioAreRefusedWhateverTheirName)
{
    ScratchDir tmp;
    const auto good = tmp["good.wav"];
    auto p = withSongLoaded (good);
    ASSERT_TRUE (p->fileLoaded);

    juce::Random rng (52);
    juce::MemoryBlock noise (65536);
    rng.fillBitsRandomly (noise.getData(), noise.getSize());
    juce::MemoryOutputStream tagThenNoise;
    tagThenNoise.write ("ID3\x03\x00\x00\x00\x00\x00\x10", 10); // a 16-byte ID3v2 tag, then no frames
    tagThenNoise.writeRepeatedByte (0, 16);
    tagThenNoise.write (noise.getData(), 4096);
    juce::MemoryOutputStream syncs; // frame syncs everywhere, but no two frames agree on their length
    for (int i = 0; i < 4096; ++i)
        syncs.write ("\xff\xfb\x90\x00\x00\x00\x00", 7);

    const char* const kLetter = "Dear engineer, this is not audio at all.\n";
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } contents[] = {
        { "random bytes", noise },
        { "text", juce::MemoryBlock (kLetter, std::strlen (kLetter)) },
        { "an ID3 tag with no audio after it", tagThenNoise.getMemoryBlock() },
        { "frame syncs that make no run", syncs.getMemoryBlock() },
    };
    for (const auto& c : contents)
        for (const char* extension : { "mp3", "m4a", "wav" })
        {
            const auto file = tmp[juce::String ("x.") + extension];
            ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
            EXPECT_EQ (vyrAudioIo::sniffContent (file), Content::unknown) << c.what;
            p->loadAudioFile (file);
            EXPECT_EQ (p->loadError, "Couldn't read x." + juce::String (extension) + ": its content is not audio in a format this program reads.")
                << c.what;
            EXPECT_TRUE (p->fileLoaded);
            EXPECT_EQ (p->loadedFile, good) << "the loaded song stays";
        }

    // No run of frame headers hides in random bytes: the MP3 test takes none of them.
    int taken = 0;
    for (int seed = 0; seed < 200; ++seed)
    {
        juce::Random r (seed);
        juce::MemoryBlock bytes (49152);
        r.fillBitsRandomly (bytes.getData(), bytes.getSize());
        juce::MemoryInputStream in (bytes, false);
        taken += vyrAudioIo::sniffContent (in) != Content::unknown ? 1 : 0;
    }
    EXPECT_EQ (taken, 0);

    // An M4A (which this program writes but does not decode) is named as such, whatever its name.
    const auto aac = tmp["aac.mp3"];
    ASSERT_TRUE (aac.replaceWithData ("\0\0\0\x20" "ftypM4A \0\0\0\0M4A mp42isom\0\0\0\0", 32));
    p->loadAudioFile (aac);
    EXPECT_EQ (p->loadError, "Couldn't read aac.mp3: it holds M4A/MP4 audio, which this program does not decode (it reads WAV, AIFF, FLAC, Ogg Vorbis and MP3).");
    EXPECT_EQ (p->loadedFile, good);
}

TEST (FileContent, AFileWithNoAudioIsRefusedAndTheSongStays)
{
    ScratchDir tmp;
    const auto good = tmp["good.wav"];
    auto p = withSongLoaded (good);
    ASSERT_TRUE (p->fileLoaded);
    const int revision = p->sectionRevision.load();

    for (auto [content, name] : { std::pair { Content::wav, "zero.wav" }, { Content::aiff, "zero.aiff" }, { Content::flac, "zero.flac" } })
    {
        ASSERT_TRUE (writeSong (content, tmp[name], 0)) << name;
        p->loadAudioFile (tmp[name]);
        EXPECT_EQ (p->loadError, "Couldn't read " + juce::String (name) + ": the file holds no audio.");
        EXPECT_TRUE (p->fileLoaded);
        EXPECT_EQ (p->loadedFile, good);
        EXPECT_EQ (p->sectionRevision.load(), revision);
    }
    EXPECT_EQ (p->exportMastered (tmp["master.wav"], Format::wav), "") << "the song kept is still the one exported";
}

// A song cut short or damaged is refused whatever its format, wherever its decoder would pass the
// missing audio off as silence (or a header as no audio), and the loaded song stays as it was.
TEST (FileContent, ASongCutShortOrDamagedIsRefusedAndTheSongStays)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("lame")) << "the LAME program makes the MP3 (scripts/deps.sh installs it)";
    ScratchDir tmp;
    const auto good = tmp["good.wav"];
    auto p = withSongLoaded (good);
    ASSERT_TRUE (p->fileLoaded);
    const auto overview = p->overviewMax;
    const auto envelope = p->envelopeMin;
    const int revision = p->sectionRevision.load();

    using Damage = std::function<void (juce::MemoryBlock&)>;
    auto keep = [] (size_t bytes) -> Damage { return [bytes] (juce::MemoryBlock& m) { m.setSize (bytes); }; };
    auto keepHalf = [] (juce::MemoryBlock& m) { m.setSize (m.getSize() / 2); };
    auto dropLast = [] (size_t bytes) -> Damage { return [bytes] (juce::MemoryBlock& m) { m.setSize (m.getSize() - bytes); }; };
    auto overwriteMiddle = [] (juce::MemoryBlock& m) { std::memset (static_cast<char*> (m.getData()) + m.getSize() / 2, 0x55, 64); };
    auto badFmtSize = [] (juce::MemoryBlock& m)
    {
        auto* bytes = static_cast<char*> (m.getData());
        const char tag[] = "fmt ";
        auto* fmt = std::search (bytes, bytes + m.getSize() - 8, tag, tag + 4);
        std::memcpy (fmt + 4, "\0\0\0\x40", 4); // a gigabyte, where 16 bytes follow
    };
    const struct
    {
        const char* what;
        Content content;
        Damage damage;
    } cases[] = {
        { "FLAC cut to its first 4 KiB", Content::flac, keep (4096) },
        { "FLAC cut to half", Content::flac, keepHalf },
        { "FLAC without its last 100 bytes", Content::flac, dropLast (100) },
        { "FLAC with a damaged frame", Content::flac, overwriteMiddle },
        { "MP3 cut to half", Content::mp3, keepHalf },
        { "AIFF cut to half", Content::aiff, keepHalf },
        { "WAV one frame short", Content::wav, dropLast (6) },
        { "WAV whose fmt chunk has a damaged size", Content::wav, badFmtSize },
    };
    for (const auto& c : cases)
    {
        const auto file = tmp[juce::String ("damaged.") + juce::String (vyrAudioIo::contentName (c.content)).toLowerCase()];
        ASSERT_TRUE (writeSong (c.content, file, 4 * kFrames)) << c.what;
        juce::MemoryBlock bytes = bytesOf (file);
        c.damage (bytes);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        p->loadAudioFile (file);
        EXPECT_EQ (p->loadError, "Couldn't read " + file.getFileName() + ": the file is damaged or incomplete.") << c.what;
        EXPECT_TRUE (p->fileLoaded) << c.what;
        EXPECT_EQ (p->loadedFile, good) << c.what;
        EXPECT_EQ (p->loadedName, "good.wav") << c.what;
        EXPECT_EQ (p->overviewMax, overview) << c.what;
        EXPECT_EQ (p->envelopeMin, envelope) << c.what;
        EXPECT_EQ (p->sectionRevision.load(), revision) << c.what;
    }
    EXPECT_EQ (p->exportMastered (tmp["master.wav"], Format::wav), "") << "the song kept is still the one exported";

    // An MP3 without a length header is measured by its size, so bytes after its last frame make
    // it seem longer than it is: it loads and exports all the same.
    const auto wav = tmp["source.wav"], mp3 = tmp["guessed.mp3"];
    vyrTestFiles::writeWav (wav, kRate, 2, 4 * kFrames, songSample);
    int exitCode = -1;
    vyrTestFiles::run ({ "lame", "--silent", "-t", "-b", "192", wav.getFullPathName(), mp3.getFullPathName() }, &exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (mp3.appendData (juce::MemoryBlock (1000, true).getData(), 1000));
    p->loadAudioFile (mp3);
    EXPECT_EQ (p->loadError, "");
    EXPECT_EQ (p->loadedFile, mp3);
    EXPECT_EQ (p->exportMastered (tmp["master.wav"], Format::wav), "");

    // A whole FLAC reads through the checking reader exactly as through the framework's, from the
    // start and from anywhere in it.
    for (int bits : { 16, 24 })
    {
        const auto flac = tmp["whole.flac"];
        juce::FlacAudioFormat format;
        ASSERT_TRUE (vyrTestFiles::writeWith (format, flac, kRate, 2, kFrames, songSample, bits));
        std::unique_ptr<juce::AudioFormatReader> plain (format.createReaderFor (new juce::FileInputStream (flac), true));
        auto checked = vyrAudioIo::openCheckedFlacReader (std::make_unique<juce::FileInputStream> (flac));
        ASSERT_TRUE (plain != nullptr && checked != nullptr);
        ASSERT_EQ (checked->lengthInSamples, plain->lengthInSamples);
        for (int from : { 0, 10007, kFrames - 300 })
        {
            juce::AudioBuffer<float> a (2, kFrames - from), b (2, kFrames - from);
            ASSERT_TRUE (plain->read (&a, 0, a.getNumSamples(), from, true, true));
            ASSERT_TRUE (checked->read (&b, 0, b.getNumSamples(), from, true, true)) << bits << " bits from " << from;
            EXPECT_EQ (largestDifference (a, b), 0.0f) << bits << " bits from " << from;
        }
    }
}

TEST (MasteredExport, NeverReplacesTheSongItMasters)
{
    ScratchDir tmp;
    const auto song = tmp["song.wav"];
    auto p = withSongLoaded (song);
    ASSERT_TRUE (p->fileLoaded);
    const auto original = bytesOf (song);
    ASSERT_TRUE (tmp["sub"].createDirectory());
    ASSERT_TRUE (song.createSymbolicLink (tmp["link.wav"], true));
    ASSERT_EQ (::link (song.getFullPathName().toRawUTF8(), tmp["hard.wav"].getFullPathName().toRawUTF8()), 0);
    // A new link changes the song's status, which the file watch takes for a change: load it again.
    p->loadAudioFile (song);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;

    const juce::String refusal ("song.wav is the song being mastered: choose another name.");
    const juce::File sameSong[] = { song, juce::File (tmp.dir.getFullPathName() + "/sub/../song.wav"), tmp["link.wav"], tmp["hard.wav"] };
    for (const auto& destination : sameSong)
    {
        EXPECT_EQ (p->exportMastered (destination, Format::wav), refusal) << destination.getFullPathName();
        EXPECT_EQ (p->exportMastered (destination, Format::flac), refusal) << destination.getFullPathName();
        EXPECT_TRUE (bytesOf (song) == original) << destination.getFullPathName();
        EXPECT_TRUE (p->checkLoadedFile());
        EXPECT_TRUE (p->fileLoaded);
    }

    // Through the save dialog's outcome, also when the format's extension is added to the name.
    for (const auto& chosen : { song, tmp["song"] })
    {
        const auto outcome = vyrExportFlow::finish (*p, chosen, Format::wav);
        EXPECT_EQ (outcome.text, refusal) << chosen.getFullPathName();
        EXPECT_TRUE (outcome.failed);
    }
    EXPECT_TRUE (bytesOf (song) == original);
    EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles, "*"), 3) << "nothing written beside it";

    // Any other existing file is replaced by the master as before.
    const auto older = tmp["older.wav"];
    older.replaceWithText ("an older master");
    EXPECT_EQ (p->exportMastered (older, Format::wav), "");
    EXPECT_GT (vyrTestFiles::readAll (older).audio.getNumSamples(), 4410);
    EXPECT_TRUE (bytesOf (song) == original);
}

// A song cut short, rewritten or deleted while the export reads it, in any format and on the way
// through the staging file: the export fails with the reason, nothing is committed (a master
// already there stays byte for byte, a new name stays absent), nothing staged stays behind, the
// song is let go as the file watch lets it go, and the processor is as before.
TEST (MasteredExport, ASongThatChangesDuringTheRenderCommitsNothing)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("lame")) << "the LAME program makes the MP3 (scripts/deps.sh installs it)";
    ScratchDir tmp;
    const auto cut = [] (const juce::File& f) { ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), f.getSize() / 3), 0); };
    const auto rewrite = [&] (const juce::File& f)
    {
        const auto with = tmp["other.wav"];
        vyrTestFiles::writeSine (with, kRate, 2, 4 * kFrames, 1000.0);
        juce::MemoryBlock bytes = bytesOf (with);
        juce::FileOutputStream out (f);
        ASSERT_TRUE (out.setPosition (0));
        out.write (bytes.getData(), std::min (bytes.getSize(), (size_t) f.getSize()));
    };
    const auto remove = [] (const juce::File& f) { ASSERT_TRUE (f.deleteFile()); };
    const struct
    {
        const char* what;
        Content song;
        std::function<void (const juce::File&)> change;
        Format format;
        int rateChoice;
        bool existing;
        bool watchBlind; // the watch is made to miss the change: only the reader can tell
        bool playing = false; // playback resumes after the render and meets the change first
    } cases[] = {
        { "WAV cut short, over an existing WAV", Content::wav, cut, Format::wav, 0, true, false },
        { "WAV rewritten in place, as a new AIFF", Content::wav, rewrite, Format::aiff, 0, false, false },
        { "FLAC cut short, over an existing FLAC", Content::flac, cut, Format::flac, 0, true, false },
        { "FLAC cut short, as a new Ogg", Content::flac, cut, Format::ogg, 0, false, true },
        { "MP3 cut short, over an existing MP3", Content::mp3, cut, Format::mp3, 0, true, true },
        { "WAV cut short, resampled over an existing M4A", Content::wav, cut, Format::m4a, 2, true, false },
        { "WAV deleted, resampled as a new MP4, while playing", Content::wav, remove, Format::mp4, 2, false, false, true },
    };
    for (const auto& c : cases)
    {
        const auto song = tmp[juce::String ("song.") + juce::String (vyrAudioIo::contentName (c.song)).toLowerCase()];
        ASSERT_TRUE (writeSong (c.song, song, 4 * kFrames)) << c.what;
        auto p = standalone();
        p->loadAudioFile (song);
        ASSERT_TRUE (p->fileLoaded) << c.what << ": " << p->loadError;
        p->exportInfo.sampleRateChoice = c.rateChoice;
        const auto dest = tmp[juce::String ("master.") + vyrAudioIo::specOf (c.format).extension];
        const juce::String yesterday ("the master the user made yesterday");
        if (c.existing)
            ASSERT_TRUE (dest.replaceWithText (yesterday));
        // Stopping the player waits up to a second for an audio callback this test has not: one
        // case plays.
        if (c.playing)
            p->playFile();

        bool changedOnce = false;
        p->exportBlockObserver = [&] (juce::int64 frames)
        {
            if (changedOnce || frames < 8192)
                return;
            changedOnce = true;
            c.change (song);
            if (c.watchBlind)
                p->loadedStamp = vyrAudioIo::stampOf (song);
        };
        juce::String result;
        {
            vyrTestFiles::PrivateTempFolder temp;
            result = p->exportMastered (dest, c.format);
            EXPECT_EQ (temp.numFiles(), 0) << c.what << ": nothing staged stays behind";
        }
        EXPECT_TRUE (changedOnce) << c.what;
        const auto name = song.getFileName();
        EXPECT_EQ (result, c.watchBlind ? "Couldn't read " + name + " to the end: the file is damaged or incomplete."
                                        : name + " was moved, deleted or changed: load it again")
            << c.what;
        if (c.existing)
            EXPECT_EQ (dest.loadFileAsString(), yesterday) << c.what;
        else
            EXPECT_FALSE (dest.exists()) << c.what;
        EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << c.what << ": no partial master";
        EXPECT_EQ (p->fileLoaded, c.watchBlind) << c.what << ": the song is let go when the watch sees the change";
        EXPECT_FALSE (p->isSuspended()) << c.what;
        EXPECT_FALSE (p->transport.isPlaying()) << c.what;
        EXPECT_EQ (p->hostSampleRate, 44100.0) << c.what;
        dest.deleteFile();
    }
}
