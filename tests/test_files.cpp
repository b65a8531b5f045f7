// Formats, export settings, stream writers, container tags and the resampling copy.
#include <gtest/gtest.h>
#include "FileTestUtil.h"
#include "TestSignals.h"
#include "Files/AudioIo.h"
#include "Files/ExportTags.h"
#include "Files/FfmpegStreamWriter.h"
#include "Files/ResampleCopy.h"
#include "Files/StreamWriter.h"

#include <cstring>
#include <map>

using namespace vyrAudioIo;
using vyrTestFiles::ScratchDir;

// The cases show that extension lookup ignores case and leading dots, so "..flac" still maps to
// FLAC. Both "Aif" and "aiff" give AIFF, while an empty extension or an unknown spelling such as
// "wave" gives none.
TEST (ExportFormats, ExtensionsNamesAndAvailability)
{
    const struct
    {
        const char* ext;
        Format f;
    } cases[] = {
        { ".MP3", Format::mp3 },
        { "Aif", Format::aiff },
        { "aiff", Format::aiff },
        { "wav", Format::wav },
        { "..flac", Format::flac },
        { "ogg", Format::ogg },
        { "m4a", Format::m4a },
        { "MP4", Format::mp4 },
        { "", Format::none },
        { "wave", Format::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatFromExtension (c.ext), c.f) << c.ext;

    // kSpecs is indexed by the Format's integer value, so its first seven entries must follow the
    // enum order from WAV to MP3. Each of those formats must be writable and give an empty reason.
    const char* names[] = { "WAV", "AIFF", "FLAC", "OGG", "M4A", "MP4", "MP3" };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ (kSpecs[i].name, names[i]);
        EXPECT_EQ ((int) kSpecs[i].format, i);
        EXPECT_TRUE (canWrite ((Format) i));
        EXPECT_EQ (cannotWriteReason ((Format) i), "");
    }
    EXPECT_FALSE (canWrite (Format::none));
    EXPECT_EQ (cannotWriteReason (Format::none), "MP3 export is not available.");
    EXPECT_EQ (cannotWriteReason ((Format) -3), "WAV export is not available.");
}

TEST (ExportFormats, LoadableFilesAndChosenNames)
{
    ScratchDir tmp;
    auto folder = tmp["song.wav"];
    folder.createDirectory();
    // A directory whose name ends in ".wav" is refused, so the check looks at what the entry is as
    // well as its extension.
    EXPECT_FALSE (isLoadableFile (folder));
    auto song = tmp["Song.FLAC"];
    // The content is never read: text in a file named ".FLAC" still counts, which also shows the
    // extension match ignores case.
    song.replaceWithText ("not inspected");
    EXPECT_TRUE (isLoadableFile (song));
    auto text = tmp["notes.txt"];
    text.replaceWithText ("x");
    EXPECT_FALSE (isLoadableFile (text));
    // A missing file is refused even though its extension is known.
    EXPECT_FALSE (isLoadableFile (tmp["missing.wav"]));

    // Each expected name is a base name plus "_VYR_Master" and the format's extension. A usable
    // title wins ("Night Drive." loses its trailing dot). A blank or dots-only title falls back to
    // the source's base name, and with no source either, to "master".
    const struct
    {
        const char* source;
        Format f;
        const char* title;
        const char* expected;
    } names[] = {
        { "/music/Take 3.aif", Format::wav, "", "Take 3_VYR_Master.wav" },
        { "/music/Take 3.aif", Format::flac, "...", "Take 3_VYR_Master.flac" },
        { "", Format::mp3, "  ", "master_VYR_Master.mp3" },
        { "x.wav", Format::m4a, "Night Drive.", "Night Drive_VYR_Master.m4a" },
        { "x.wav", Format::aiff, "a/b:c", juce::File::createLegalFileName ("a/b:c").toRawUTF8() },
    };
    // The title with path separators is checked on its own below, against the framework's
    // legal-name rule.
    for (const auto& c : names)
        if (juce::String (c.title) != "a/b:c")
            EXPECT_EQ (suggestedFileName (c.source, c.f, c.title), c.expected) << c.title;
    EXPECT_EQ (suggestedFileName ("x.wav", Format::aiff, "a/b:c"), juce::File::createLegalFileName ("a/b:c") + "_VYR_Master.aiff");

    // A name without a known extension becomes WAV; the caller must ask before replacing another file.
    const auto plain = exportTargetFor (tmp["mix.final"]);
    // An unknown extension is swapped for ".wav", so "mix.final" becomes "mix.wav".
    EXPECT_EQ (plain.format, Format::wav);
    EXPECT_EQ (plain.file.getFileName(), "mix.wav");
    EXPECT_FALSE (plain.replacesOtherFile);
    tmp["mix.wav"].replaceWithText ("the user's earlier master");
    // The flag turns on only when the swapped name points at a file that already exists and
    // differs from the one the user picked.
    EXPECT_TRUE (exportTargetFor (tmp["mix.final"]).replacesOtherFile);
    // Naming the existing file directly is not flagged, since that file was the user's own choice.
    EXPECT_FALSE (exportTargetFor (tmp["mix.wav"]).replacesOtherFile);
    EXPECT_EQ (exportTargetFor (tmp["mix.Mp3"]).format, Format::mp3);
}

TEST (ExportFormats, TitleFollowsLoadedFilesUntilTheUserTypesOne)
{
    ExportInfo info;
    // While the title is unedited, each seeded file name replaces both the title and its default
    // with the base name.
    info.seedFromFileName ("/a/a.wav");
    EXPECT_EQ (info.title, "a");
    info.seedFromFileName ("/a/b.wav");
    EXPECT_EQ (info.title, "b");
    // An empty name changes nothing, so the default stays "b".
    info.seedFromFileName ("");
    EXPECT_EQ (info.defaultTitle, "b");
    info.title = "My Song";
    // Once titleEdited is set, seeding moves only defaultTitle and the typed title stays.
    info.titleEdited = true;
    info.seedFromFileName ("c.wav");
    EXPECT_EQ (info.title, "My Song");
    EXPECT_EQ (info.defaultTitle, "c");
}

TEST (ExportFormats, SettingsFromTheChoices)
{
    // Each row holds the user's choice indexes and the source rate, then the rate, depth, dither
    // and bit rate the resolver must return.
    struct Case
    {
        Format f;
        bool redBook;
        int rateChoice, depthChoice, kbpsChoice;
        double source;
        double rate;
        int bits;
        bool dither;
        int kbps;
    };
    // Traced rows: Red Book forces 44100 Hz and 16 bits even with a 96000 Hz source and rate
    // choice 4. M4A with choice 0 turns a 96000 Hz source into 44100 but keeps 48000. A source
    // rate of 0 falls back to 44100. Bit-rate choices -1 and 7 land on 128 and 320. In every row
    // dither is on exactly when the depth is 16.
    const Case cases[] = {
        { Format::mp3, true, 4, 2, 1, 96000, 44100, 16, true, 192 },
        { Format::flac, true, 0, 1, 3, 48000, 44100, 16, true, 320 },
        { Format::m4a, false, 0, 1, 3, 96000, 44100, 16, true, 320 },
        { Format::m4a, false, 0, 1, 3, 48000, 48000, 16, true, 320 },
        { Format::mp4, false, 4, 1, 0, 48000, 48000, 16, true, 128 },
        { Format::wav, false, 9, 2, 7, 44100, 192000, 32, false, 320 },
        { Format::wav, false, 0, 0, -1, 0, 44100, 16, true, 128 },
        { Format::wav, false, 2, 5, 3, 44100, 48000, 24, false, 320 },
        { Format::aiff, false, 0, 2, 3, 44100, 44100, 24, false, 320 },
        { Format::flac, false, 0, 0, 3, 88200, 88200, 16, true, 320 },
        { Format::ogg, false, 0, 0, 1, 44100, 44100, 32, false, 192 },
    };
    for (const auto& c : cases)
    {
        ExportInfo info;
        info.redBook = c.redBook;
        info.sampleRateChoice = c.rateChoice;
        info.bitDepthChoice = c.depthChoice;
        info.bitRateChoice = c.kbpsChoice;
        const auto s = resolveExportSettings (info, c.f, c.source);
        // The format name and source rate in the message identify which row failed.
        EXPECT_EQ (s.sampleRate, c.rate) << kSpecs[(int) c.f].name << " " << c.source;
        EXPECT_EQ (s.bitDepth, c.bits) << kSpecs[(int) c.f].name;
        EXPECT_EQ (s.dither, c.dither) << kSpecs[(int) c.f].name;
        EXPECT_EQ (s.kbps, c.kbps) << kSpecs[(int) c.f].name;
    }
}

TEST (ExportTags, WriterPairsPerFormat)
{
    ExportTags t;
    // Empty tags give no pairs, so nothing is written.
    EXPECT_EQ (metadataFor (Format::wav, t).size(), 0);
    EXPECT_EQ (metadataFor (Format::flac, t).size(), 0);

    // The title is trimmed and the ISRC upper-cased. The broadcast description joins title and
    // artist with " / ". The comment fills both ICOP and ICMT.
    t.title = " Song ";
    t.artist = "Band";
    t.isrc = "usabc1234567";
    t.comment = "(c) 2026 Label";
    const auto wav = metadataFor (Format::wav, t);
    EXPECT_EQ (wav["INAM"], "Song");
    EXPECT_EQ (wav["international standard recording code"], "USABC1234567");
    EXPECT_EQ (wav["bwav description"], "Song / Band");
    EXPECT_EQ (wav["ICOP"], "(c) 2026 Label");
    EXPECT_EQ (wav["ICMT"], "(c) 2026 Label");
    EXPECT_FALSE (wav.containsKey ("IPRD"));

    // OGG and MP3 carry the ISRC inside the comment, after the comment text and a " | " separator.
    for (auto f : { Format::ogg, Format::mp3 })
        EXPECT_EQ (metadataFor (f, t)["id3comment"], "(c) 2026 Label | ISRC USABC1234567");
    t.comment = "";
    // With no comment text, only the ISRC part remains and there is no separator.
    EXPECT_EQ (metadataFor (Format::ogg, t)["id3comment"], "ISRC USABC1234567");
    // FLAC keeps the ISRC under its own key, and its title key is lowercase.
    const auto flac = metadataFor (Format::flac, t);
    EXPECT_EQ (flac["ISRC"], "USABC1234567");
    EXPECT_EQ (flac["title"], "Song");
}

TEST (ExportTags, AiffTextChunksAppendedToTheForm)
{
    ScratchDir tmp;
    auto file = tmp["t.aiff"];
    WriterConfig cfg;
    juce::String error;
    {
        // The scope destroys the writer after finish, so the file is complete and closed before
        // its size is taken.
        auto w = createWriter (file, Format::aiff, cfg, error);
        ASSERT_NE (w, nullptr) << error;
        juce::AudioBuffer<float> b (2, 100);
        b.clear();
        ASSERT_TRUE (w->write (b, 100));
        EXPECT_EQ (w->finish(), "");
    }
    const auto before = file.getSize();

    ExportTags none;
    // Tags with nothing set must leave the file byte for byte the same length.
    EXPECT_EQ (applyContainerTags (file, Format::aiff, none), "");
    EXPECT_EQ (file.getSize(), before);

    ExportTags t;
    t.title = "Abc";
    EXPECT_EQ (applyContainerTags (file, Format::aiff, t), "");
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    // Twelve bytes are added: an 8-byte chunk header, 3 text bytes and one zero pad byte that
    // brings the chunk to an even length.
    ASSERT_EQ ((juce::int64) data.getSize(), before + 12);
    const auto* b = static_cast<const char*> (data.getData());
    // The big-endian FORM size at offset 4 counts everything after the first 8 bytes, so it must
    // grow by the same 12.
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (b + 4), (juce::uint32) (before - 8 + 12));
    EXPECT_EQ (juce::String (b + before, 4), "NAME");
    // The stored length is 3, the text alone, while the pad byte follows it uncounted.
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (b + before + 4), 3u);
    EXPECT_EQ (juce::String (b + before + 8, 3), "Abc");
    EXPECT_EQ (b[before + 11], 0);
    // The framework still reads the file as the same audio.
    EXPECT_EQ (vyrTestFiles::readAll (file).audio.getNumSamples(), 100);

    juce::MemoryOutputStream anno;
    // Whitespace-only text writes no chunk at all.
    appendAiffTextChunk (anno, "ANNO", "  ");
    EXPECT_EQ (anno.getDataSize(), 0u);
}

namespace
{
// The text entries of a WAV file's LIST/INFO chunk, read from its bytes: key, then the text up to
// its terminating zero.
std::map<juce::String, juce::String> wavInfoEntries (const juce::File& file)
{
    std::map<juce::String, juce::String> entries;
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* b = static_cast<const char*> (data.getData());
    const size_t size = data.getSize();
    // Reading starts at 12 to skip the RIFF id, the size and the WAVE tag. Every chunk then starts
    // with a 4-byte id and a little-endian length.
    for (size_t pos = 12; pos + 8 <= size;)
    {
        const auto length = (size_t) juce::ByteOrder::littleEndianInt (b + pos + 4);
        // Only a LIST chunk whose form type is INFO is opened, and its entries are walked only up
        // to the chunk's end, capped by the file size.
        if (std::memcmp (b + pos, "LIST", 4) == 0 && pos + 12 <= size && std::memcmp (b + pos + 8, "INFO", 4) == 0)
            for (size_t sub = pos + 12; sub + 8 <= std::min (size, pos + 8 + length);)
            {
                const auto n = (size_t) juce::ByteOrder::littleEndianInt (b + sub + 4);
                // The value is read up to its zero byte rather than by its stored length, so any
                // padding is left out.
                entries[juce::String (b + sub, 4)] = juce::String::fromUTF8 (b + sub + 8, (int) std::strlen (b + sub + 8));
                // An odd length is followed by a pad byte: n = 5 advances 8 + 5 + 1 = 14 bytes.
                sub += 8 + n + (n & 1);
            }
        // The walk stops at the data chunk, so only chunks placed before the audio are read.
        if (std::memcmp (b + pos, "data", 4) == 0)
            break;
        pos += 8 + length + (length & 1);
    }
    return entries;
}
}

// The genre reaches a WAV as the standard RIFF key IGNR, which common readers show, and as GENR
// beside it; the rename in place leaves the audio as it was.
TEST (ExportTags, WavGenreIsWrittenAsIgnrAndGenr)
{
    ScratchDir tmp;
    // The empty genre checks that no genre key is written at all.
    for (const juce::String genre : { juce::String ("Jazz"), juce::String::fromUTF8 ("M\xc3\xbasica Ligera"), juce::String() })
    {
        SCOPED_TRACE (genre);
        auto file = tmp["g.wav"];
        // The same path is reused, so it is deleted to start each round from a fresh file.
        file.deleteFile();
        ExportTags t;
        t.title = "Night Drive";
        t.genre = genre;
        t.comment = "(c) 2026 Kaldun";
        WriterConfig cfg;
        // The tags go into the writer when it is created and are applied to the container again
        // afterwards.
        cfg.metadata = metadataFor (Format::wav, t);
        juce::String error;
        juce::AudioBuffer<float> b (2, 4410);
        vyrTestSignals::fillSine (b, 0, 440.0, 44100.0, 0.3f);
        vyrTestSignals::fillSine (b, 1, 440.0, 44100.0, 0.3f);
        {
            auto w = createWriter (file, Format::wav, cfg, error);
            ASSERT_NE (w, nullptr) << error;
            ASSERT_TRUE (w->write (b, b.getNumSamples()));
            ASSERT_EQ (w->finish(), "");
        }
        const auto before = file.getSize();
        ASSERT_EQ (applyContainerTags (file, Format::wav, t), "");
        // The length is unchanged, so the genre key was renamed in place, not inserted.
        EXPECT_EQ (file.getSize(), before);

        const auto info = wavInfoEntries (file);
        EXPECT_EQ (info.count ("ISGN"), 0u);
        // An absent key reads as "(none)", so an empty genre must leave out both IGNR and GENR.
        EXPECT_EQ (info.count ("IGNR") ? info.at ("IGNR") : juce::String ("(none)"), genre.isEmpty() ? juce::String ("(none)") : genre);
        EXPECT_EQ (info.count ("GENR") ? info.at ("GENR") : juce::String ("(none)"), genre.isEmpty() ? juce::String ("(none)") : genre);
        EXPECT_EQ (info.count ("INAM") ? info.at ("INAM") : juce::String(), "Night Drive");
        EXPECT_EQ (info.count ("ICMT") ? info.at ("ICMT") : juce::String(), "(c) 2026 Kaldun");

        const auto back = vyrTestFiles::readAll (file);
        ASSERT_EQ (back.audio.getNumSamples(), b.getNumSamples());
        EXPECT_NEAR (back.audio.getSample (0, 1000), b.getSample (0, 1000), 1.0e-4f);
        // The external probe runs only when the tool is installed, and only for the plain ASCII
        // genre.
        if (genre == "Jazz" && vyrTestFiles::haveProgram ("ffprobe"))
            EXPECT_EQ (vyrTestFiles::probedTag (vyrTestFiles::probe (file), "genre"), "Jazz");
    }
}

TEST (ExportTags, FlacCarriesOneVorbisCommentBlock)
{
    if (! vyrTestFiles::haveProgram ("metaflac"))
        GTEST_SKIP() << "metaflac is not installed";
    ScratchDir tmp;
    // The second round uses metaflac to strip the metadata down to a 10-point seek table with no
    // padding block. The tags then have to be inserted with no padding to reuse.
    for (bool withSeekTable : { false, true })
    {
        auto file = tmp[withSeekTable ? "b.flac" : "a.flac"];
        {
            WriterConfig cfg;
            juce::String error;
            auto w = createWriter (file, Format::flac, cfg, error);
            ASSERT_NE (w, nullptr) << error;
            juce::AudioBuffer<float> b (2, 44100);
            vyrTestSignals::fillSine (b, 0, 440.0, 44100.0, 0.3f);
            vyrTestSignals::fillSine (b, 1, 550.0, 44100.0, 0.3f);
            ASSERT_TRUE (w->write (b, 44100));
            ASSERT_EQ (w->finish(), "");
        }
        if (withSeekTable)
            vyrTestFiles::run ({ "metaflac", "--remove-all", "--add-seekpoint=10x", "--dont-use-padding", file.getFullPathName() });

        ExportTags t;
        t.title = juce::String::fromUTF8 ("\xc3\x9c"
                                          "ber Song");
        t.isrc = "gbxyz2600001";
        t.comment = "Label";
        ASSERT_EQ (applyContainerTags (file, Format::flac, t), "");

        int code = 0;
        const auto list = vyrTestFiles::run ({ "metaflac", "--list", "--block-type=VORBIS_COMMENT", file.getFullPathName() }, &code);
        EXPECT_EQ (code, 0);
        EXPECT_EQ (juce::StringArray::fromLines (list).indexOf ("  type: 4 (VORBIS_COMMENT)") >= 0, true) << list;
        // Every block header line in the listing is counted, so a second comment block, such as an
        // added one beside an old one, fails the test.
        int blocks = 0;
        for (const auto& line : juce::StringArray::fromLines (list))
            blocks += line.startsWith ("METADATA block");
        EXPECT_EQ (blocks, 1) << list;
        // The block must carry the fixed vendor string.
        EXPECT_TRUE (list.contains ("vendor string: Tolvaren"));
        EXPECT_EQ (vyrTestFiles::run ({ "metaflac", "--show-tag=TITLE", "--show-tag=ISRC", "--show-tag=COPYRIGHT", file.getFullPathName() }).trim(),
                   juce::String::fromUTF8 ("TITLE=\xc3\x9c"
                                           "ber Song\nISRC=GBXYZ2600001\nCOPYRIGHT=Label"));
        // The flac tool test-decodes every frame, which shows that rewriting the metadata left the
        // audio readable.
        vyrTestFiles::run ({ "flac", "-t", "-s", file.getFullPathName() }, &code);
        EXPECT_EQ (code, 0) << "the audio frames must stay intact";
    }
}

namespace
{
// An output stream that takes `capacity` bytes and then fails, like a disk running full.
struct FillingStream : juce::OutputStream
{
    explicit FillingStream (juce::int64 cap)
        : capacity (cap)
    {
    }
    void flush() override {}
    // Seeking always succeeds, and position alone decides whether later writes fit.
    bool setPosition (juce::int64 p) override
    {
        position = p;
        return true;
    }
    juce::int64 getPosition() override { return position; }
    // A write that would pass the capacity is refused whole and the position stays put, so a
    // smaller later write may still fit.
    bool write (const void*, size_t n) override
    {
        if (position + (juce::int64) n > capacity)
            return false;
        position += (juce::int64) n;
        return true;
    }
    juce::int64 capacity, position = 0;
};

// Collects written frames in memory; fails from write number `failAt` on.
struct MemoryWriter : StreamWriter
{
    // The buffer starts at two channels and no frames, and grows on each write.
    juce::AudioBuffer<float> audio { 2, 0 };
    int writes = 0, failAt = -1, frames = 0;
    bool write (const juce::AudioBuffer<float>& b, int n) override
    {
        // Write number failAt and every later one fail. With failAt at -1 or 0 no write ever
        // fails, because the counter never equals it and the second test needs failAt above 0.
        if (++writes == failAt || failAt > 0 && writes > failAt)
            return false;
        // The buffer is resized keeping its contents, so earlier frames stay in place ahead of the
        // new ones.
        audio.setSize (2, frames + n, true);
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, frames, b, ch, 0, n);
        frames += n;
        return true;
    }
    juce::String finish() override { return {}; }
};
}

TEST (StreamWriters, FullDiskNeverPassesAsSuccess)
{
    // The outcome is shared by the checked stream and the writer, which is how a failed stream
    // write reaches the writer.
    auto outcome = std::make_shared<CheckedOutputStream::Outcome>();
    // The stream is a raw pointer because the framework's writer takes ownership of it once
    // creation succeeds.
    auto* checked = new CheckedOutputStream (std::make_unique<FillingStream> (20000), outcome);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> fw (wav.createWriterFor (checked, 44100.0, 2, 24, {}, 0));
    ASSERT_NE (fw, nullptr);
    JuceStreamWriter w (std::move (fw), outcome, "full.wav", false);
    juce::AudioBuffer<float> b (2, 4096);
    vyrTestSignals::fillNoiseAllChannels (b, 3, 0.5f);
    bool allWritten = true;
    // The write comes before && so every block is still tried after a failure. At 6 bytes per
    // stereo 24-bit frame, one 4096-frame block already needs 24576 bytes, more than the 20000
    // available.
    for (int i = 0; i < 8; ++i)
        allWritten = w.write (b, 4096) && allWritten;
    EXPECT_FALSE (allWritten);
    // finish reports the failure using the name given to the writer.
    EXPECT_EQ (w.finish(), "Failed while writing full.wav");
    // Once a write has failed, later writes are refused.
    EXPECT_FALSE (w.write (b, 16));
}

TEST (StreamWriters, FactoryRulesReadBack)
{
    ScratchDir tmp;
    struct Case
    {
        Format f;
        int bitDepth;
        int channels;
        unsigned int bits;
        unsigned int ch;
        bool isFloat;
    };
    // The expected read-back shows the factory's rules. FLAC at 32 bits becomes 24 and at 8 bits
    // becomes 16. Zero channels becomes mono. WAV at 32 bits is stored as float. Five channels
    // become two.
    const Case cases[] = {
        { Format::flac, 32, 2, 24, 2, false },
        { Format::flac, 8, 1, 16, 1, false },
        { Format::aiff, 32, 0, 24, 1, false },
        { Format::wav, 32, 5, 32, 2, true },
        { Format::wav, 16, 2, 16, 2, false },
    };
    for (const auto& c : cases)
    {
        auto file = tmp[juce::String ("f.") + kSpecs[(int) c.f].extension];
        // An unrelated older file sits at the path and must be replaced.
        file.replaceWithText ("an older file at the path");
        WriterConfig cfg;
        cfg.bitDepth = c.bitDepth;
        cfg.channels = c.channels;
        // A rate of 0 must still produce a file that reads back at 44100 Hz.
        cfg.sampleRate = 0.0;
        // A stale message must be cleared when creation succeeds.
        juce::String error = "stale";
        auto w = createWriter (file, c.f, cfg, error);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (error, "");
        juce::AudioBuffer<float> b (1, 1000);
        vyrTestSignals::fillSine (b, 0, 1000.0, 44100.0, 0.5f);
        EXPECT_TRUE (w->write (b, 1000));
        EXPECT_EQ (w->finish(), "");
        const auto d = vyrTestFiles::readAll (file);
        EXPECT_EQ (d.rate, 44100.0);
        EXPECT_EQ (d.bits, c.bits) << kSpecs[(int) c.f].name << c.bitDepth;
        EXPECT_EQ ((unsigned int) d.audio.getNumChannels(), c.ch);
        EXPECT_EQ (d.floatingPoint, c.isFloat);
        ASSERT_EQ (d.audio.getNumSamples(), 1000);
        // A mono buffer feeds every channel of the file.
        for (int ch = 0; ch < d.audio.getNumChannels(); ++ch)
            EXPECT_NEAR (d.audio.getMagnitude (ch, 0, 1000), 0.5f, 1.0e-3f);
    }

    juce::String error;
    EXPECT_EQ (createWriter (tmp["x.wav"], Format::none, {}, error), nullptr);
    EXPECT_EQ (error, "MP3 export is not available.");
    // A missing folder is reported by file name and folder path, and the M4A path below gives the
    // same message.
    EXPECT_EQ (createWriter (tmp["no/such/folder/x.wav"], Format::wav, {}, error), nullptr);
    EXPECT_EQ (error, "Couldn't create x.wav (folder " + tmp["no/such/folder"].getFullPathName() + " does not exist)");
    EXPECT_EQ (createWriter (tmp["no/such/folder/x.m4a"], Format::m4a, {}, error), nullptr);
    EXPECT_EQ (error, "Couldn't create x.m4a (folder " + tmp["no/such/folder"].getFullPathName() + " does not exist)");

    FfmpegStreamWriter unopened;
    juce::AudioBuffer<float> b (2, 16);
    // A writer that was never opened refuses writes, yet finish reports no error.
    EXPECT_FALSE (unopened.write (b, 0));
    EXPECT_EQ (unopened.finish(), "");
    FfmpegStreamWriter open;
    ASSERT_EQ (open.open (tmp["z.m4a"], Format::m4a, 44100.0, 2, 20), "");
    // An opened writer accepts a zero-frame write.
    EXPECT_TRUE (open.write (b, 0));
}

namespace
{
// `src` written in blocks of `block` frames through a converter from `source` to `target` into a
// MemoryWriter whose writes fail from number `failAt` on; the frames it got and whether all went well.
struct Converted
{
    juce::AudioBuffer<float> audio;
    int frames = 0, writes = 0;
    bool ok = false;
};

Converted convert (const juce::AudioBuffer<float>& src, double source, double target, bool dither, int failAt = -1, int block = 1000)
{
    // The memory writer is moved into the resampler, so `seen` is the only handle left for reading
    // the results. It stays valid until the resampler is destroyed, after the return value is
    // built.
    auto memory = std::make_unique<MemoryWriter>();
    memory->failAt = failAt;
    const auto* seen = memory.get();
    // The fixed seed makes the dither noise the same on every call, which lets two runs be
    // compared frame by frame.
    juce::Random rng (7);
    ResamplingWriter writer (std::move (memory), source, target, dither, rng);
    bool ok = writer.isReady();
    for (int done = 0; ok && done < src.getNumSamples(); done += block)
    {
        const int n = std::min (block, src.getNumSamples() - done);
        // The part points into src's own samples from `done` onward, without copying. The cast
        // exists only because this constructor takes non-const pointers.
        const juce::AudioBuffer<float> part (const_cast<float* const*> (src.getArrayOfReadPointers()), src.getNumChannels(), done, n);
        ok = writer.write (part, n);
    }
    // finish is called before the earlier result is combined, so it runs even after a failed
    // write.
    ok = writer.finish().isEmpty() && ok;
    return { seen->audio, seen->frames, seen->writes, ok };
}
}

TEST (ResamplingCopy, LengthsAndSignal)
{
    struct Case
    {
        double source, target;
        int frames;
        juce::int64 expected;
    };
    // Expected lengths are the source length times target over source, rounded. At 44100.3 Hz,
    // 5000 frames give 5000.03, so 5000. One frame from 48000 to 44100 gives 0.92, so 1. 10007
    // frames from 44100 to 96000 give 21783.95, so 21784.
    const Case cases[] = {
        { 44100.0, 48000.0, 44100, 48000 },
        { 96000.0, 44100.0, 96000, 44100 },
        { 44100.0, 44100.3, 5000, 5000 },
        { 48000.0, 44100.0, 1, 1 },
        { 44100.0, 96000.0, 10007, (juce::int64) std::llround (10007.0 * 96000.0 / 44100.0) },
    };
    for (const auto& c : cases)
    {
        // A 1 kHz sine at 0.5 in both channels (opposite phase in the right).
        juce::AudioBuffer<float> src (2, c.frames);
        vyrTestSignals::fillSine (src, 0, 1000.0, c.source, 0.5f);
        vyrTestSignals::fillSine (src, 1, 1000.0, c.source, -0.5f);
        const auto out = convert (src, c.source, c.target, false);
        ASSERT_TRUE (out.ok);
        ASSERT_EQ ((juce::int64) out.frames, c.expected) << c.source << " -> " << c.target;
        EXPECT_EQ (resampledLength (c.frames, c.source, c.target), c.expected);
        // Only the two one-second rows are long enough for the signal checks.
        if (c.frames < 20000)
            continue;

        // Away from the ends the sine keeps its level and its pitch at the new rate.
        const int a = 2000, n = out.frames - 4000;
        const double rms = vyrTestSignals::rms (out.audio.getReadPointer (0, a), n);
        // A sine peaking at 0.5 has an RMS of 0.5/√2, about -9.03 dB, and the copy must stay
        // within 0.15 dB of that.
        EXPECT_NEAR (vyrTestSignals::toDb (rms), vyrTestSignals::toDb (0.5 / std::sqrt (2.0)), 0.15);
        // The amplitude is measured at 1 kHz using the target rate, so a shifted pitch would show
        // up as a missing amplitude.
        EXPECT_NEAR (vyrTestSignals::amplitudeAt (out.audio.getReadPointer (0), a, n, 1000.0, c.target), 0.5, 0.01);
        // Every 97th frame is checked: the right channel must mirror the left.
        for (int i = a; i < a + n; i += 97)
            EXPECT_NEAR (out.audio.getSample (1, i), -out.audio.getSample (0, i), 1.0e-5f);
    }
}

// A copy at another rate lines up with its source: a short pulse lands where its time says, not
// the conversion filter's delay later.
TEST (ResamplingCopy, LinesUpWithTheSource)
{
    const std::pair<double, double> rates[] = { { 44100.0, 48000.0 }, { 96000.0, 44100.0 }, { 44100.0, 96000.0 } };
    for (const auto& [source, target] : rates)
    {
        // A Hann-shaped pulse, 1 ms wide, centred at 50 ms, in both channels.
        const int frames = (int) (0.1 * source);
        // At 44100 Hz the centre is frame 2205 and the half width is 22.05 frames.
        const double centre = 0.05 * source, half = 0.0005 * source;
        juce::AudioBuffer<float> src (2, frames);
        for (int i = 0; i < frames; ++i)
        {
            const double d = std::abs (i - centre) / half;
            // The Hann shape is 1 at the centre and falls to 0 at one half width, with nothing
            // beyond.
            const float v = d < 1.0 ? (float) (0.5 + 0.5 * std::cos (M_PI * d)) : 0.0f;
            src.setSample (0, i, v);
            src.setSample (1, i, v);
        }
        const auto out = convert (src, source, target, false);
        ASSERT_TRUE (out.ok);
        // Where the pulse's energy sits in the copy, in seconds.
        double sum = 0.0, weighted = 0.0;
        // This is the energy-weighted mean frame index, which becomes seconds once divided by the
        // target rate.
        for (int i = 0; i < out.frames; ++i)
        {
            const double e = (double) out.audio.getSample (0, i) * out.audio.getSample (0, i);
            sum += e;
            weighted += e * i;
        }
        ASSERT_GT (sum, 0.0);
        // The tolerance is half a sample at the lower rate: for 96000 to 44100 Hz, 0.5/44100 is
        // about 11 µs.
        EXPECT_NEAR (weighted / sum / target, 0.05, 0.5 / std::min (source, target)) << source << " -> " << target;
    }
}

TEST (ResamplingCopy, MonoDitherAndFailingWriter)
{
    juce::AudioBuffer<float> mono (1, 3000);
    vyrTestSignals::fillSine (mono, 0, 300.0, 44100.0, 0.4f);
    for (double target : { 32000.0, 48000.0 })
    {
        const auto out = convert (mono, 44100.0, target, false);
        ASSERT_TRUE (out.ok);
        // Without dither, a mono source reaches both output channels identically.
        for (int i = 0; i < out.frames; ++i)
            ASSERT_EQ (out.audio.getSample (0, i), out.audio.getSample (1, i));

        // With dither and the same seed, subtracting the undithered copy leaves only the noise.
        const auto dithered = convert (mono, 44100.0, target, true);
        ASSERT_EQ (dithered.frames, out.frames);
        double differ = 0.0, maxNoise = 0.0;
        for (int i = 0; i < out.frames; ++i)
        {
            const double n0 = dithered.audio.getSample (0, i) - out.audio.getSample (0, i);
            const double n1 = dithered.audio.getSample (1, i) - out.audio.getSample (1, i);
            // Counts the frames where the two channels' noise differs.
            differ += n0 != n1;
            maxNoise = std::max ({ maxNoise, std::abs (n0), std::abs (n1) });
        }
        EXPECT_GT (differ, 0.99 * out.frames) << "each channel gets its own noise";
        // The noise peak must lie between half of one 16-bit step (1/32768) and one full step.
        EXPECT_LT (maxNoise, 1.0 / 32768.0);
        EXPECT_GT (maxNoise, 0.5 / 32768.0);
    }

    // An encoder that fails stops the copy at its first refusal.
    const auto failing = convert (mono, 44100.0, 48000.0, false, 1, 100);
    EXPECT_FALSE (failing.ok);
    EXPECT_EQ (failing.writes, 1);
}
