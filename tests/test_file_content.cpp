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
#include "Files/CheckedFlacReader.h"
#include "Files/MpegFrames.h"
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

// Writes the song as a WAV beside `file` and encodes it into `file` with a program (scripts/deps.sh
// installs them) whose words `command` gives for the WAV's path.
bool encodeSong (const juce::File& file, int frames, const std::function<juce::StringArray (const juce::String& wav)>& command)
{
    const auto wav = file.getSiblingFile (file.getFileNameWithoutExtension() + "-source.wav");
    vyrTestFiles::writeWav (wav, kRate, 2, frames, songSample);
    int exitCode = -1;
    vyrTestFiles::run (command (wav.getFullPathName()), &exitCode);
    wav.deleteFile();
    return exitCode == 0 && file.existsAsFile();
}

// Writes the song as `content` with the framework's writers (MP3 with the LAME program and M4A with
// the FFmpeg program, from a WAV).
bool writeSong (Content content, const juce::File& file, int frames = kFrames)
{
    if (content == Content::wav)
    {
        vyrTestFiles::writeWav (file, kRate, 2, frames, songSample);
        return file.existsAsFile();
    }
    const auto out = file.getFullPathName();
    if (content == Content::mp4) // ALAC in M4A
        return encodeSong (file, frames, [&] (const juce::String& wav) -> juce::StringArray
                           { return { "ffmpeg", "-v", "error", "-nostdin", "-y", "-i", wav, "-c:a", "alac", "-f", "ipod", out }; });
    if (content == Content::mp3)
        return encodeSong (file, frames, [&] (const juce::String& wav) -> juce::StringArray
                           { return { "lame", "--silent", "-b", "192", "--tt", "A tagged song", "--id3v2-only", wav, out }; });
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

// The song as FLAC from the `flac` program (scripts/deps.sh installs it), which, as encoders of the
// real world do, leaves a padding block of several KiB between STREAMINFO and the audio.
bool writePaddedFlac (const juce::File& file, int frames)
{
    if (! encodeSong (file, frames, [&] (const juce::String& wav) -> juce::StringArray
                      { return { "flac", "--silent", "-f", "-o", file.getFullPathName(), wav }; }))
        return false;
    // The metadata blocks after "fLaC", each a 4-byte header (last-block flag, type, 24-bit length)
    // and its body, must run past 8 KiB for the cuts below to fall inside them.
    juce::MemoryBlock m;
    file.loadFileAsData (m);
    const auto* bytes = static_cast<const juce::uint8*> (m.getData());
    size_t audioStart = 4;
    for (bool last = false; ! last && audioStart + 4 <= m.getSize();)
    {
        last = (bytes[audioStart] & 0x80) != 0;
        audioStart += 4 + (size_t) ((bytes[audioStart + 1] << 16) | (bytes[audioStart + 2] << 8) | bytes[audioStart + 3]);
    }
    return audioStart > 8192 && audioStart < m.getSize();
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

// The first chunk header `id` in a WAV's or AIFF's bytes (the header comes before the audio).
size_t chunkAt (const juce::MemoryBlock& m, const char* id)
{
    const auto* bytes = static_cast<const char*> (m.getData());
    return (size_t) (std::search (bytes, bytes + m.getSize(), id, id + 4) - bytes);
}

void putSize (juce::MemoryBlock& m, size_t at, juce::uint32 size, bool bigEndian)
{
    auto* p = static_cast<juce::uint8*> (m.getData()) + at;
    for (int i = 0; i < 4; ++i)
        p[i] = (juce::uint8) (size >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// The song written to a pipe by the FFmpeg program (scripts/deps.sh installs it), as `format`
// ("flac" or "wav"), as streaming recorders and conversion pipelines write songs: the program
// cannot go back to fill in the length, so a FLAC's header gives 0 samples ("unknown") and a WAV's
// sizes are 0xFFFFFFFF. False unless the header does leave the length open.
bool writePipedSong (const juce::File& file, const juce::String& format, int frames)
{
    const auto out = file.getFullPathName();
    if (! encodeSong (file, frames, [&] (const juce::String& wav) -> juce::StringArray
                      { return { "sh", "-c", "exec ffmpeg -v error -nostdin -i \"$0\" -c:a " + juce::String (format == "wav" ? "copy" : "flac")
                                                 + " -f " + format + " - > \"$1\"", wav, out }; }))
        return false;
    const auto m = bytesOf (file);
    const auto* bytes = static_cast<const juce::uint8*> (m.getData());
    if (format == "flac") // STREAMINFO's sample count: the low 36 bits of the 8 bytes from 18 on
        return m.getSize() > 26 && juce::ByteOrder::bigEndianInt64 (bytes + 18) % (1ll << 36) == 0;
    const auto data = chunkAt (m, "data");
    return data + 8 <= m.getSize() && juce::ByteOrder::littleEndianInt (bytes + data + 4) == 0xffffffffu;
}

// A chunk as it ends a file: four-character id, little- or big-endian size, body and pad byte.
juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, bool bigEndian = false)
{
    juce::MemoryBlock c (id, 4);
    c.append ("\0\0\0\0", 4);
    putSize (c, 4, (juce::uint32) body.getSize(), bigEndian);
    c.append (body.getData(), body.getSize());
    if (body.getSize() % 2 == 1)
        c.append ("", 1);
    return c;
}

juce::MemoryBlock block (const char* text, size_t size) { return juce::MemoryBlock (text, size); }

// The song as a program writing into a pipe leaves a WAV or AIFF (the framework's, 24-bit): its
// audio size a placeholder (`dataSize`, in an AIFF the SSND chunk's size, its COMM frame count a
// placeholder too), and after the audio whatever `after` holds.
bool writeStreamedSong (const juce::File& file, Content content, juce::uint32 dataSize, const juce::MemoryBlock& after, int frames)
{
    if (! writeSong (content, file, frames))
        return false;
    auto m = bytesOf (file);
    if (content == Content::aiff)
    {
        putSize (m, 4, dataSize + 0x48, true);
        putSize (m, chunkAt (m, "COMM") + 10, 0x1fc00000, true);
        putSize (m, chunkAt (m, "SSND") + 4, dataSize, true);
    }
    else
    {
        putSize (m, 4, dataSize + 36, false);
        putSize (m, chunkAt (m, "data") + 4, dataSize, false);
    }
    m.append (after.getData(), after.getSize());
    return file.replaceWithData (m.getData(), m.getSize());
}

// The song as 12-bit values, each at the top of 16 bits: what a 12-bit recording holds, and what
// every wider container holds exactly.
juce::int16 songValue (int ch, int i)
{
    return (juce::int16) (std::lround (songSample (ch, i) * 2048.0f) * 16);
}

// A stereo WAV or AIFF of the song, written byte by byte as older converters, samplers and archive
// transfers write them: a header that announces `bits` (in a WAV, with format `tag`), and each
// sample left-justified in `sampleBytes` bytes (a WAV's block align is twice that). An AIFF-C
// named `sowt` holds its samples little-endian.
juce::MemoryBlock pcmSong (Content content, int bits, int sampleBytes, int frames, int tag = 1, bool sowt = false)
{
    juce::MemoryOutputStream audio;
    const bool bigEndian = content == Content::aiff && ! sowt;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto value = (juce::uint32) (juce::uint16) songValue (ch, i) << 16;
            for (int b = 0; b < sampleBytes; ++b)
            {
                const int fromTop = bigEndian ? b : sampleBytes - 1 - b; // bytes past the fourth are padding
                audio.writeByte ((char) (fromTop < 4 ? value >> (24 - 8 * fromTop) : 0));
            }
        }
    const auto dataBytes = (int) audio.getDataSize();

    juce::MemoryOutputStream out;
    if (content == Content::wav)
    {
        out.write ("RIFF", 4);
        out.writeInt (36 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort ((short) tag);
        out.writeShort (2);
        out.writeInt ((int) kRate);
        out.writeInt ((int) kRate * 2 * sampleBytes);
        out.writeShort ((short) (2 * sampleBytes));
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt (dataBytes);
    }
    else
    {
        const int commBytes = sowt ? 24 : 18;
        out.write ("FORM", 4);
        out.writeIntBigEndian (4 + (sowt ? 12 : 0) + 8 + commBytes + 16 + dataBytes);
        out.write (sowt ? "AIFC" : "AIFF", 4);
        if (sowt)
        {
            out.write ("FVER", 4);
            out.writeIntBigEndian (4);
            out.writeIntBigEndian ((int) 0xa2805140);
        }
        out.write ("COMM", 4);
        out.writeIntBigEndian (commBytes);
        out.writeShortBigEndian (2);
        out.writeIntBigEndian (frames);
        out.writeShortBigEndian ((short) bits);
        out.write ("\x40\x0e\xac\x44\0\0\0\0\0\0", 10); // 44100 as an 80-bit float
        if (sowt)
            out.write ("sowt\0\0", 6); // and an empty name
        out.write ("SSND", 4);
        out.writeIntBigEndian (8 + dataBytes);
        out.writeIntBigEndian (0);
        out.writeIntBigEndian (0);
    }
    out << audio.getMemoryBlock();
    return out.getMemoryBlock();
}

// The M4A tests' song: 1.5 s and part of a codec frame of a rising sweep (no two stretches alike,
// so a misalignment cannot hide) over a low tone, different in each channel.
constexpr int kM4aFrames = 66150 + 123;

float sweepSample (int ch, int i)
{
    const double t = i / kRate, twoPi = 2.0 * juce::MathConstants<double>::pi;
    return (ch == 0 ? 0.4f : 0.3f) * (float) std::sin (twoPi * (200.0 * t + 2000.0 * t * t) + ch * 0.5)
           + 0.1f * (float) std::sin (twoPi * 97.0 * t);
}

// Encodes `wav` with the FFmpeg program (scripts/deps.sh installs it), as encoders of the real
// world make M4A files: the codec's priming and padding noted in the container.
bool encodeM4a (const juce::File& wav, const juce::File& m4a, const char* codec, const juce::StringArray& options = {})
{
    juce::StringArray args { "ffmpeg", "-v", "error", "-nostdin", "-y", "-i", wav.getFullPathName(), "-c:a", codec };
    args.addArray (options);
    args.add (m4a.getFullPathName());
    int exitCode = -1;
    vyrTestFiles::run (args, &exitCode);
    return exitCode == 0 && m4a.existsAsFile();
}

juce::File sweepWav (const ScratchDir& tmp)
{
    const auto wav = tmp["sweep.wav"];
    vyrTestFiles::writeWav (wav, kRate, 2, kM4aFrames, sweepSample);
    return wav;
}

// The whole song as its reader gives it, and whether the reader delivered all of it.
struct WholeRead
{
    juce::AudioBuffer<float> audio;
    bool complete = false;
};

WholeRead readWhole (juce::AudioFormatReader& reader)
{
    WholeRead r;
    r.audio.setSize ((int) reader.numChannels, (int) reader.lengthInSamples);
    r.complete = reader.read (&r.audio, 0, r.audio.getNumSamples(), 0, true, true);
    return r;
}

// The lag (of `b` behind `a`, within ±maxLag) at which the first channels correlate best, over a
// stretch in the middle of the song.
int bestLag (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int maxLag)
{
    const int start = 20000, length = 16384;
    const float* x = a.getReadPointer (0);
    const float* y = b.getReadPointer (0);
    int best = 0;
    double bestSum = -1.0e30;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int i = start; i < start + length; ++i)
            sum += (double) x[i] * y[i + lag];
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

float rmsOfDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int frames)
{
    double sum = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < frames; ++i)
        {
            const double d = a.getSample (ch, i) - b.getSample (ch, i);
            sum += d * d;
        }
    return (float) std::sqrt (sum / (a.getNumChannels() * (double) frames));
}
}

TEST (FileContent, EachFormatLoadsAsItselfUnderAnyOtherName)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("lame")) << "the LAME program makes the MP3 (scripts/deps.sh installs it)";
    ASSERT_TRUE (vyrTestFiles::haveProgram ("ffmpeg")) << "the FFmpeg program makes the M4A (scripts/deps.sh installs it)";
    ScratchDir tmp;
    const struct
    {
        Content content;
        const char* extension;
        const char* readerName;
    } formats[] = {
        { Content::wav, "wav", "WAV" }, { Content::aiff, "aiff", "AIFF" }, { Content::flac, "flac", "FLAC" },
        { Content::ogg, "ogg", "Ogg" }, { Content::mp3, "mp3", "MP3" }, { Content::mp4, "m4a", "M4A/MP4" },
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

    // An M4A header with nothing after it is named as such, whatever its name.
    const auto aac = tmp["aac.mp3"];
    ASSERT_TRUE (aac.replaceWithData ("\0\0\0\x20" "ftypM4A \0\0\0\0M4A mp42isom\0\0\0\0", 32));
    p->loadAudioFile (aac);
    EXPECT_EQ (p->loadError, "Couldn't read aac.mp3: it holds M4A/MP4 data that is damaged or in an encoding this program does not read.");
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
    ASSERT_TRUE (vyrTestFiles::haveProgram ("flac")) << "the FLAC program makes the padded FLAC (scripts/deps.sh installs it)";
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
    // A gigabyte, where 16 bytes follow.
    auto badFmtSize = [] (juce::MemoryBlock& m) { putSize (m, chunkAt (m, "fmt ") + 4, 1u << 30, false); };
    // A size short of a streaming writer's placeholder is a length the song must hold.
    auto announceAGigabyte = [] (juce::MemoryBlock& m) { putSize (m, chunkAt (m, "data") + 4, 1u << 30, false); };
    const struct Case
    {
        const char* what;
        Content content;
        Damage damage;
        enum { framework, flacProgram, pipe } maker = framework; // flacProgram: its audio past 8 KiB of padding
    } cases[] = {
        { "FLAC cut to its first 4 KiB", Content::flac, keep (4096) },
        { "padded FLAC cut inside its padding at 4 KiB", Content::flac, keep (4096), Case::flacProgram },
        { "padded FLAC cut to its STREAMINFO", Content::flac, keep (42), Case::flacProgram },
        { "FLAC written through a pipe, cut to half", Content::flac, keepHalf, Case::pipe },
        { "FLAC written through a pipe, with a damaged frame", Content::flac, overwriteMiddle, Case::pipe },
        { "FLAC written through a pipe, with bytes after its last frame", Content::flac, [] (juce::MemoryBlock& m) { m.append ("more\n", 5); }, Case::pipe },
        { "FLAC cut to half", Content::flac, keepHalf },
        { "FLAC without its last 100 bytes", Content::flac, dropLast (100) },
        { "FLAC with a damaged frame", Content::flac, overwriteMiddle },
        { "MP3 cut to half", Content::mp3, keepHalf },
        { "AIFF cut to half", Content::aiff, keepHalf },
        { "AIFF one frame short", Content::aiff, dropLast (6) },
        { "WAV cut to half", Content::wav, keepHalf },
        { "WAV one frame short", Content::wav, dropLast (6) },
        { "WAV announcing a gigabyte of audio", Content::wav, announceAGigabyte },
        { "WAV whose fmt chunk has a damaged size", Content::wav, badFmtSize },
    };
    for (const auto& c : cases)
    {
        const auto file = tmp[juce::String ("damaged.") + juce::String (vyrAudioIo::contentName (c.content)).toLowerCase()];
        ASSERT_TRUE (c.maker == Case::flacProgram ? writePaddedFlac (file, 4 * kFrames)
                     : c.maker == Case::pipe      ? writePipedSong (file, "flac", 4 * kFrames)
                                                  : writeSong (c.content, file, 4 * kFrames))
            << c.what;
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

// A program that writes a song to a pipe cannot go back to fill in its length, and leaves there
// whatever placeholder it uses (FFmpeg's, sox's, GStreamer's or arecord's). Such a song loads,
// plays to its end, seeks, finds its sections and masters as the WAV it was made from, without a
// sample of the chunks or tag that follow its audio (whole, or cut short by the end of the file),
// and the watch still sees it change. A piped WAV cut short loads as the whole frames it still
// holds.
TEST (FileContent, SongsWrittenThroughAPipeLoadPlayAndMasterAsTheSongTheyHold)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("ffmpeg")) << "the FFmpeg program writes the songs (scripts/deps.sh installs it)";
    ScratchDir tmp;
    constexpr int frames = 4 * kFrames + 1001; // no whole number of FLAC blocks
    auto p = standalone();
    ASSERT_TRUE (writeSong (Content::wav, tmp["song.wav"], frames));
    p->loadAudioFile (tmp["song.wav"]);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    const auto seconds = p->transport.getLengthInSeconds();
    const auto overview = p->overviewMax;
    const auto envelope = p->envelopeMin;
    const auto sections = p->section;
    const auto song = playerAudio (*p);
    ASSERT_EQ (p->exportMastered (tmp["from-wav.wav"], Format::wav), "");
    const auto master = vyrTestFiles::readAll (tmp["from-wav.wav"]).audio;

    char id3v1[128] {};
    std::memcpy (id3v1, "TAGA tagged song", 16);
    const auto tag = block (id3v1, sizeof (id3v1));
    // What GStreamer's WAV encoder appends after the audio, and a tagger's ID3v2 in a chunk of an
    // odd size, with its pad byte.
    const auto info = chunk ("LIST", block ("INFOISFT\x0e\0\0\0Lavf59.27.100\0", 26));
    const auto id3 = chunk ("id3 ", block ("ID3\x03\0\0\0\0\0\x11TIT2\0\0\0\x07\0\0\0A song", 27));
    const auto piped = [&] (const char* format, const juce::MemoryBlock& after = {})
    {
        return [=] (const juce::File& file)
        {
            if (! writePipedSong (file, format, frames))
                return false;
            auto m = bytesOf (file);
            m.append (after.getData(), after.getSize());
            return file.replaceWithData (m.getData(), m.getSize());
        };
    };
    const auto streamed = [&] (Content content, juce::uint32 dataSize, const juce::MemoryBlock& after = {})
    { return [=] (const juce::File& file) { return writeStreamedSong (file, content, dataSize, after, frames); }; };
    // A file that ends inside the tag after its audio, as a transfer or a full disk leaves it.
    const auto cutShort = [] (juce::MemoryBlock m, size_t bytes)
    {
        m.setSize (m.getSize() - bytes);
        return m;
    };
    juce::MemoryBlock id3ThenInfo (id3);
    id3ThenInfo.append (info.getData(), info.getSize());
    const struct
    {
        const char* what;
        const char* extension;
        std::function<bool (const juce::File&)> write;
    } cases[] = {
        { "FLAC", "flac", piped ("flac") },
        { "FLAC with an ID3v1 tag after its last frame", "flac", piped ("flac", tag) },
        { "WAV", "wav", piped ("wav") },
        { "WAV with an ID3v1 tag after its audio", "wav", piped ("wav", tag) },
        { "WAV as sox writes it, data size 0x7FFFF000", "wav", streamed (Content::wav, 0x7ffff000) },
        { "AIFF as sox writes it, SSND size 0x7F000008 and 0x1FC00000 frames", "aiff", streamed (Content::aiff, 0x7f000008) },
        { "WAV as GStreamer writes it, data size 0x7FFF0000 and a LIST chunk after the audio", "wav", streamed (Content::wav, 0x7fff0000, info) },
        { "WAV as arecord writes it, data size 0x80000000, with id3 and LIST chunks after the audio", "wav",
          streamed (Content::wav, 0x80000000, id3ThenInfo) },
        { "AIFF with an ID3 chunk after the audio", "aiff", streamed (Content::aiff, 0x7f000008, chunk ("ID3 ", block ("ID3\x03\0\0\0\0\0\0", 10), true)) },
        { "WAV as GStreamer writes it, cut 5 bytes before the end of its LIST chunk", "wav", streamed (Content::wav, 0x7fff0000, cutShort (info, 5)) },
        { "WAV with an ID3v1 tag, cut 5 bytes before its end", "wav", piped ("wav", cutShort (tag, 5)) },
        { "WAV as arecord writes it, cut 7 bytes before the end of its id3 chunk", "wav", streamed (Content::wav, 0x80000000, cutShort (id3, 7)) },
    };
    for (const auto& c : cases)
    {
        const auto file = tmp[juce::String ("piped.") + c.extension];
        ASSERT_TRUE (c.write (file)) << c.what;
        p->loadAudioFile (file);
        ASSERT_EQ (p->loadError, "") << c.what;
        ASSERT_EQ (p->loadedFile, file) << c.what;
        EXPECT_EQ (p->transport.getLengthInSeconds(), seconds) << c.what;
        EXPECT_EQ (p->overviewMax, overview) << c.what;
        EXPECT_EQ (p->envelopeMin, envelope) << c.what;
        EXPECT_EQ (p->section.count, sections.count) << c.what;
        EXPECT_TRUE (std::equal (p->section.cues, p->section.cues + 6, sections.cues)) << c.what;
        EXPECT_EQ (largestDifference (playerAudio (*p), song), 0.0f) << c.what;

        // The player's reader from anywhere in the song, and across its end.
        auto& reader = *p->readerSource->getAudioFormatReader();
        for (int from : { frames / 2 + 7, 1000, frames - 300 })
        {
            juce::AudioBuffer<float> part (2, 600);
            reader.read (&part, 0, 600, from, true, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 600; ++i)
                    ASSERT_EQ (part.getSample (ch, i), from + i < frames ? song.getSample (ch, from + i) : 0.0f) << c.what << " from " << from;
        }

        ASSERT_EQ (p->exportMastered (tmp["master.wav"], Format::wav), "") << c.what;
        EXPECT_EQ (largestDifference (vyrTestFiles::readAll (tmp["master.wav"]).audio, master), 0.0f) << c.what;

        ASSERT_TRUE (file.appendText ("more"));
        EXPECT_FALSE (p->checkLoadedFile()) << c.what << ": the watch sees the change";
        EXPECT_FALSE (p->fileLoaded) << c.what;
    }

    // The length is found from the stream's end, not by decoding it all: opening a long piped FLAC
    // reads a small part of it.
    struct CountingStream final : juce::InputStream
    {
        explicit CountingStream (const juce::File& f) : in (f) {}
        juce::int64 getTotalLength() override { return in.getTotalLength(); }
        bool isExhausted() override { return in.isExhausted(); }
        juce::int64 getPosition() override { return in.getPosition(); }
        bool setPosition (juce::int64 to) override { return in.setPosition (to); }
        int read (void* into, int bytes) override
        {
            const int got = in.read (into, bytes);
            *counted += std::max (0, got);
            return got;
        }
        juce::FileInputStream in;
        std::shared_ptr<juce::int64> counted = std::make_shared<juce::int64> (0);
    };
    const auto longFlac = tmp["piped-long.flac"];
    constexpr int longFrames = 40 * kFrames + 123;
    ASSERT_TRUE (writePipedSong (longFlac, "flac", longFrames));
    auto stream = std::make_unique<CountingStream> (longFlac);
    const auto counted = stream->counted;
    const auto reader = vyrAudioIo::openCheckedFlacReader (std::move (stream));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, longFrames);
    EXPECT_LT (*counted * 2, longFlac.getSize()) << "read " << *counted << " of " << longFlac.getSize() << " bytes";

    // Cut past half and inside a frame: the whole frames before the cut, which is all a WAV
    // written to a pipe can tell of its length.
    const auto cut = tmp["piped-cut.wav"];
    ASSERT_TRUE (writePipedSong (cut, "wav", frames));
    const auto dataStart = vyrAudioIo::soundChunk (cut, Content::wav).start;
    const int kept = frames / 2 + 11;
    ASSERT_EQ (::truncate (cut.getFullPathName().toRawUTF8(), dataStart + kept * 6 + 4), 0);
    p->loadAudioFile (cut);
    ASSERT_EQ (p->loadError, "");
    ASSERT_EQ (p->loadedFile, cut);
    const auto held = playerAudio (*p);
    ASSERT_EQ (held.getNumSamples(), kept);
    juce::AudioBuffer<float> start (2, kept);
    for (int ch = 0; ch < 2; ++ch)
        start.copyFrom (ch, 0, song, ch, 0, kept);
    EXPECT_EQ (largestDifference (held, start), 0.0f);
}

// A WAV or AIFF is read by how its header says its samples are held: integer samples of any depth
// in containers of whole bytes (12 or 20 bits, 24 bits in 4 bytes, little-endian in an AIFF-C) load,
// play from anywhere and master as the same song in plain 16-bit samples. Samples nothing here
// decodes (floats of other than 32 bits, a depth that fits no container, a companded encoding) are
// refused with the reason, never played as silence or noise, and the loaded song stays.
TEST (FileContent, WavAndAiffAreReadByHowTheirSamplesAreHeld)
{
    ScratchDir tmp;
    constexpr int frames = 2 * kFrames + 7;
    auto p = standalone();
    const auto reference = pcmSong (Content::wav, 16, 2, frames);
    ASSERT_TRUE (tmp["song.wav"].replaceWithData (reference.getData(), reference.getSize()));
    p->loadAudioFile (tmp["song.wav"]);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    const auto seconds = p->transport.getLengthInSeconds();
    const auto overview = p->overviewMax;
    const auto song = playerAudio (*p);
    ASSERT_EQ (song.getNumSamples(), frames);
    ASSERT_EQ (p->exportMastered (tmp["from-16.wav"], Format::wav), "");
    const auto master = vyrTestFiles::readAll (tmp["from-16.wav"]).audio;

    // The header a program writing into a pipe leaves: sizes it cannot go back to fill in.
    const auto piped = [] (juce::MemoryBlock m)
    {
        putSize (m, 4, 0xffffffffu, false);
        putSize (m, chunkAt (m, "data") + 4, 0xffffffffu, false);
        return m;
    };
    // The COMM chunk after the audio, where an AIFF may put it.
    const auto commLast = [] (juce::MemoryBlock m)
    {
        const auto comm = chunkAt (m, "COMM");
        const juce::MemoryBlock commChunk (static_cast<const char*> (m.getData()) + comm, 26);
        m.removeSection (comm, commChunk.getSize());
        m.append (commChunk.getData(), commChunk.getSize());
        return m;
    };
    const struct
    {
        const char* what;
        const char* name;
        juce::MemoryBlock bytes;
    } held[] = {
        { "AIFF of 12 bits", "held.aiff", pcmSong (Content::aiff, 12, 2, frames) },
        { "AIFF of 20 bits", "held.aiff", pcmSong (Content::aiff, 20, 3, frames) },
        { "AIFF-C of 20 bits, little-endian", "held.aif", pcmSong (Content::aiff, 20, 3, frames, 0, true) },
        { "AIFF of 12 bits that describes its samples after them", "held.aiff", commLast (pcmSong (Content::aiff, 12, 2, frames)) },
        { "WAV of 12 bits, block align 4", "held.wav", pcmSong (Content::wav, 12, 2, frames) },
        { "WAV of 20 bits, block align 6", "held.wav", pcmSong (Content::wav, 20, 3, frames) },
        { "WAV of 24 bits, block align 8", "held.wav", pcmSong (Content::wav, 24, 4, frames) },
        { "WAV of 20 bits written through a pipe", "held.wav", piped (pcmSong (Content::wav, 20, 3, frames)) },
    };
    for (const auto& c : held)
    {
        const auto file = tmp[c.name];
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        p->loadAudioFile (file);
        ASSERT_EQ (p->loadError, "") << c.what;
        ASSERT_EQ (p->loadedFile, file) << c.what;
        EXPECT_EQ (p->transport.getLengthInSeconds(), seconds) << c.what;
        EXPECT_EQ (p->overviewMax, overview) << c.what;
        EXPECT_EQ (largestDifference (playerAudio (*p), song), 0.0f) << c.what;
        auto& reader = *p->readerSource->getAudioFormatReader();
        for (int from : { frames / 2 + 3, 1001, frames - 300 })
        {
            juce::AudioBuffer<float> part (2, 600);
            ASSERT_TRUE (reader.read (&part, 0, 600, from, true, true)) << c.what;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 600; ++i)
                    ASSERT_EQ (part.getSample (ch, i), from + i < frames ? song.getSample (ch, from + i) : 0.0f) << c.what << " from " << from;
        }
        ASSERT_EQ (p->exportMastered (tmp["master.wav"], Format::wav), "") << c.what;
        EXPECT_EQ (largestDifference (vyrTestFiles::readAll (tmp["master.wav"]).audio, master), 0.0f) << c.what;
    }

    p->loadAudioFile (tmp["song.wav"]);
    ASSERT_TRUE (p->fileLoaded);
    const int revision = p->sectionRevision.load();
    auto placeholder = pcmSong (Content::wav, 7, 2, frames);
    putSize (placeholder, chunkAt (placeholder, "data") + 4, 0x7fff0000u, false);
    // A fmt chunk of 14 bytes, too short to give a depth (the framework's reader takes one from the
    // bytes that follow), with a placeholder size.
    auto shortFmt = pcmSong (Content::wav, 16, 2, frames);
    const auto fmt = chunkAt (shortFmt, "fmt ");
    shortFmt.removeSection (fmt + 8 + 14, 2);
    putSize (shortFmt, fmt + 4, 14, false);
    putSize (shortFmt, fmt + 8 + 8, (juce::uint32) kRate, false);
    putSize (shortFmt, 4, 0xffffffffu, false);
    putSize (shortFmt, chunkAt (shortFmt, "data") + 4, 0xffffffffu, false);
    // A second fmt chunk, of 12 bits, after the audio of 16.
    auto twoFmts = pcmSong (Content::wav, 16, 2, frames);
    const auto other = pcmSong (Content::wav, 12, 2, 0);
    twoFmts.append (static_cast<const char*> (other.getData()) + chunkAt (other, "fmt "), 24);
    putSize (twoFmts, 4, (juce::uint32) twoFmts.getSize() - 8, false);
    const struct
    {
        const char* what;
        Content content;
        juce::MemoryBlock bytes;
    } refused[] = {
        { "WAV of 16-bit floats", Content::wav, pcmSong (Content::wav, 16, 2, frames, 3) },
        { "WAV of 24-bit floats", Content::wav, pcmSong (Content::wav, 24, 3, frames, 3) },
        { "WAV of 64-bit floats", Content::wav, pcmSong (Content::wav, 64, 8, frames, 3) },
        { "WAV whose fmt says 7 bits in 2-byte samples", Content::wav, pcmSong (Content::wav, 7, 2, frames) },
        { "the same with a placeholder size", Content::wav, placeholder },
        { "WAV of 20 bits in 2-byte samples", Content::wav, pcmSong (Content::wav, 20, 2, frames) },
        { "WAV of 0 bits", Content::wav, pcmSong (Content::wav, 0, 2, frames) },
        { "A-law WAV", Content::wav, pcmSong (Content::wav, 8, 1, frames, 6) },
        { "AIFF of 0 bits", Content::aiff, pcmSong (Content::aiff, 0, 2, frames) },
        { "AIFF of 40 bits", Content::aiff, pcmSong (Content::aiff, 40, 4, frames) },
        { "AIFF of 0 bits that describes its samples after them", Content::aiff, commLast (pcmSong (Content::aiff, 0, 2, frames)) },
        { "WAV whose fmt chunk is too short to give a depth, with a placeholder size", Content::wav, shortFmt },
        { "WAV with a second fmt chunk, of another depth, after its audio", Content::wav, twoFmts },
    };
    for (const auto& c : refused)
    {
        const auto file = tmp[juce::String ("refused.") + (c.content == Content::wav ? "wav" : "aiff")];
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        p->loadAudioFile (file);
        EXPECT_EQ (p->loadError, "Couldn't read " + file.getFileName() + ": it holds " + vyrAudioIo::contentName (c.content)
                                     + " data that is damaged or in an encoding this program does not read.")
            << c.what;
        EXPECT_EQ (p->loadedFile, tmp["song.wav"]) << c.what;
        EXPECT_EQ (p->overviewMax, overview) << c.what;
        EXPECT_EQ (p->sectionRevision.load(), revision) << c.what;
    }
    ASSERT_EQ (p->exportMastered (tmp["master.wav"], Format::wav), "") << "the song kept is still the one exported";
    EXPECT_EQ (largestDifference (vyrTestFiles::readAll (tmp["master.wav"]).audio, master), 0.0f);
}

// The search for the chunks that end an open-length song looks at each byte of the file's tail a
// bounded number of times: a tail of empty chunks that lead nowhere opens as fast as the same
// song with its true size, and holds the same audio.
TEST (FileContent, AnOpenLengthSongsTailIsSearchedInBoundedTime)
{
    ScratchDir tmp;
    auto twin = pcmSong (Content::wav, 16, 2, kFrames);
    juce::MemoryOutputStream tail;
    for (int i = 0; i < (1 << 20) / 8; ++i)
    {
        tail.write ("AAAA", 4);
        tail.writeInt (0);
    }
    tail.write ("AAAA", 4);
    tail.writeInt (0x100); // runs past the end
    twin.append (tail.getData(), tail.getDataSize());
    const auto data = chunkAt (twin, "data");
    putSize (twin, 4, (juce::uint32) twin.getSize() - 8, false);
    putSize (twin, data + 4, (juce::uint32) (twin.getSize() - data - 8), false);
    auto open = twin;
    putSize (open, 4, 0xffffffffu, false);
    putSize (open, data + 4, 0xffffffffu, false);
    ASSERT_TRUE (tmp["twin.wav"].replaceWithData (twin.getData(), twin.getSize()));
    ASSERT_TRUE (tmp["open.wav"].replaceWithData (open.getData(), open.getSize()));

    juce::AudioFormatManager manager;
    vyrAudioIo::registerSongFormats (manager);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto opened = vyrAudioIo::openByContent (manager, tmp["open.wav"]);
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    ASSERT_NE (opened.reader, nullptr) << opened.problem;
    // Far above what a linear search takes on a loaded machine, far below a search of every chain
    // from every byte.
    EXPECT_LT (took, 10000.0);
    auto trueSize = vyrAudioIo::openByContent (manager, tmp["twin.wav"]);
    ASSERT_NE (trueSize.reader, nullptr);
    ASSERT_EQ (opened.reader->lengthInSamples, trueSize.reader->lengthInSamples);
    const auto a = readWhole (*opened.reader), b = readWhole (*trueSize.reader);
    EXPECT_EQ (largestDifference (a.audio, b.audio), 0.0f);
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

TEST (FileContent, M4aSongsPlayAndMasterAsTheAudioTheyWereMadeFrom)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("ffmpeg")) << "the FFmpeg program makes the M4A files (scripts/deps.sh installs it)";
    ScratchDir tmp;
    const auto wav = sweepWav (tmp);
    auto p = standalone();
    p->loadAudioFile (wav);
    ASSERT_TRUE (p->fileLoaded);
    const auto original = playerAudio (*p);
    ASSERT_EQ (p->exportMastered (tmp["from-wav.wav"], Format::wav), "");

    // Lossless: the same samples, the same length, the same master.
    const auto alac = tmp["alac.m4a"];
    ASSERT_TRUE (encodeM4a (wav, alac, "alac"));
    p->loadAudioFile (alac);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    EXPECT_EQ (p->readerSource->getAudioFormatReader()->getFormatName(), "M4A/MP4 file");
    EXPECT_EQ (p->fileSampleRate, kRate);
    EXPECT_EQ (largestDifference (playerAudio (*p), original), 0.0f);
    ASSERT_EQ (p->exportMastered (tmp["from-alac.wav"], Format::wav), "");
    EXPECT_EQ (largestDifference (vyrTestFiles::readAll (tmp["from-alac.wav"]).audio, vyrTestFiles::readAll (tmp["from-wav.wav"]).audio), 0.0f);

    // Lossy, its header first or last: the priming is gone (the song lines up with the WAV at lag
    // 0), the padding is cut (the length is the WAV's within a codec frame), every announced sample
    // is delivered, and what plays is the song.
    for (const bool headerFirst : { false, true })
    {
        const auto aac = tmp[headerFirst ? "aac-header-first.m4a" : "aac.m4a"];
        ASSERT_TRUE (encodeM4a (wav, aac, "aac", headerFirst ? juce::StringArray { "-b:a", "256k", "-movflags", "+faststart" } : juce::StringArray { "-b:a", "256k" }));
        p->loadAudioFile (aac);
        ASSERT_TRUE (p->fileLoaded) << p->loadError;
        p->transport.setSource (nullptr);
        auto& reader = *p->readerSource->getAudioFormatReader();
        EXPECT_EQ (reader.numChannels, 2u);
        EXPECT_NEAR ((double) reader.lengthInSamples, (double) kM4aFrames, 1024.0);
        const auto decoded = readWhole (reader);
        EXPECT_TRUE (decoded.complete);
        EXPECT_EQ (bestLag (original, decoded.audio, 1024), 0) << aac.getFileName();
        EXPECT_LT (rmsOfDifference (original, decoded.audio, std::min (kM4aFrames, decoded.audio.getNumSamples())), 0.01f) << aac.getFileName();
    }
}

TEST (FileContent, AnM4aReadAfterASeekGivesTheSamplesOfASequentialRead)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("ffmpeg"));
    ScratchDir tmp;
    const auto wav = sweepWav (tmp);
    juce::AudioFormatManager manager;
    vyrAudioIo::registerSongFormats (manager);
    auto maxDifference = [] (juce::AudioFormatReader& reader, const juce::AudioBuffer<float>& whole, int start, int count)
    {
        juce::AudioBuffer<float> part (2, count);
        part.applyGain (0.5f);
        EXPECT_TRUE (reader.read (&part, 0, count, start, true, true));
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < count; ++i)
                worst = std::max (worst, std::abs (part.getSample (ch, i) - (start + i < whole.getNumSamples() ? whole.getSample (ch, start + i) : 0.0f)));
        return worst;
    };

    // Without noise substitution every sample is determined by the file: backwards to the start,
    // into the middle, a little ahead, far ahead, across the end.
    const auto exact = tmp["no-noise.m4a"];
    ASSERT_TRUE (encodeM4a (wav, exact, "aac", { "-aac_pns", "0" }));
    {
        auto opened = vyrAudioIo::openByContent (manager, exact);
        ASSERT_NE (opened.reader, nullptr) << opened.problem;
        const auto whole = readWhole (*opened.reader);
        ASSERT_TRUE (whole.complete);
        const int length = whole.audio.getNumSamples();
        const std::pair<int, int> reads[] = { { 40000, 3000 }, { 0, 5000 }, { 1023, 2 }, { 30011, 4096 }, { 34107 + 9000, 700 },
                                              { 52000, 1 }, { 2048, 4096 }, { length - 500, 1000 }, { 17, 44100 } };
        for (const auto& [start, count] : reads)
            EXPECT_EQ (maxDifference (*opened.reader, whole.audio, start, count), 0.0f) << "read of " << count << " at " << start;
    }

    // With it (the encoder's default), the noise drawn after a seek is other noise; from the start
    // (a looping player's every round) the song is the one first read.
    const auto noisy = tmp["noise.m4a"];
    ASSERT_TRUE (encodeM4a (wav, noisy, "aac"));
    auto opened = vyrAudioIo::openByContent (manager, noisy);
    ASSERT_NE (opened.reader, nullptr) << opened.problem;
    const auto whole = readWhole (*opened.reader);
    ASSERT_TRUE (whole.complete);
    EXPECT_LT (maxDifference (*opened.reader, whole.audio, 30000, 8192), 0.05f);
    EXPECT_EQ (maxDifference (*opened.reader, whole.audio, 0, whole.audio.getNumSamples()), 0.0f);
}

TEST (FileContent, M4aFilesWithoutAudioOrWithDamageAreRefusedAndTheSongStays)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("ffmpeg"));
    ScratchDir tmp;
    const auto wav = sweepWav (tmp);
    const auto good = tmp["good.wav"];
    auto p = withSongLoaded (good);
    ASSERT_TRUE (p->fileLoaded);
    const int revision = p->sectionRevision.load();

    int exitCode = -1;
    vyrTestFiles::run ({ "ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "color=c=black:s=32x32:d=0.2", "-c:v", "mpeg4",
                         tmp["video.mp4"].getFullPathName() },
                       &exitCode);
    ASSERT_EQ (exitCode, 0);
    // Cut to 60 %: with the header last it is lost, with the header first the audio it indexes is.
    auto cutCopy = [&] (const juce::File& from, const char* name)
    {
        const auto bytes = bytesOf (from);
        EXPECT_TRUE (tmp[name].replaceWithData (bytes.getData(), bytes.getSize() * 6 / 10));
    };
    ASSERT_TRUE (encodeM4a (wav, tmp["aac.m4a"], "aac"));
    cutCopy (tmp["aac.m4a"], "cut-header-last.m4a");
    ASSERT_TRUE (encodeM4a (wav, tmp["aac-faststart.m4a"], "aac", { "-movflags", "+faststart" }));
    cutCopy (tmp["aac-faststart.m4a"], "cut-header-first.m4a");
    // An audio track in an encoding no decoder here knows: the sample entry's code and the
    // descriptor's object type (after "esds", followed by the audio stream type 0x15) unknown.
    {
        auto bytes = bytesOf (tmp["aac.m4a"]);
        auto* data = static_cast<char*> (bytes.getData());
        auto* end = data + bytes.getSize();
        auto* entry = std::search (data, end, "mp4a", "mp4a" + 4);
        auto* descriptor = std::search (data, end, "esds", "esds" + 4);
        auto* objectType = std::search (descriptor, end, "\x40\x15", "\x40\x15" + 2);
        ASSERT_TRUE (entry != end && descriptor != end && objectType != end);
        std::memcpy (entry, "zzzz", 4);
        *objectType = '\xfe';
        ASSERT_TRUE (tmp["unknown-codec.m4a"].replaceWithData (bytes.getData(), bytes.getSize()));
    }

    const std::pair<const char*, const char*> cases[] = {
        { "video.mp4", "it holds M4A/MP4 data with no audio track." },
        { "cut-header-last.m4a", "it holds M4A/MP4 data that is damaged or in an encoding this program does not read." },
        { "cut-header-first.m4a", "the file is damaged or incomplete." },
        { "unknown-codec.m4a", "it holds M4A/MP4 audio in an encoding this program does not read." },
    };
    for (const auto& [name, reason] : cases)
    {
        p->loadAudioFile (tmp[name]);
        EXPECT_EQ (p->loadError, "Couldn't read " + juce::String (name) + ": " + reason);
        EXPECT_TRUE (p->fileLoaded);
        EXPECT_EQ (p->loadedFile, good);
        EXPECT_EQ (p->sectionRevision.load(), revision);
    }

    // Whole in its index but damaged halfway through its audio: the reader delivers the song up
    // to the damage, then silence, and says it came up short.
    ASSERT_TRUE (encodeM4a (wav, tmp["alac.m4a"], "alac", { "-movflags", "+faststart" }));
    auto bytes = bytesOf (tmp["alac.m4a"]);
    juce::Random noise (55);
    const auto half = bytes.getSize() / 2;
    noise.fillBitsRandomly (static_cast<char*> (bytes.getData()) + half, 2000);
    ASSERT_TRUE (tmp["damaged.m4a"].replaceWithData (bytes.getData(), bytes.getSize()));
    juce::AudioFormatManager manager;
    vyrAudioIo::registerSongFormats (manager);
    auto opened = vyrAudioIo::openByContent (manager, tmp["damaged.m4a"]);
    ASSERT_NE (opened.reader, nullptr) << opened.problem;
    const auto read = readWhole (*opened.reader);
    EXPECT_FALSE (read.complete);
    const auto original = vyrTestFiles::readAll (wav).audio;
    ASSERT_EQ (read.audio.getNumSamples(), original.getNumSamples());
    const int firstThird = kM4aFrames / 3, lastThird = kM4aFrames - firstThird;
    float before = 0.0f, after = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < firstThird; ++i)
            before = std::max (before, std::abs (read.audio.getSample (ch, i) - original.getSample (ch, i)));
        after = std::max (after, read.audio.getMagnitude (ch, lastThird, kM4aFrames - lastThird));
    }
    EXPECT_EQ (before, 0.0f);
    EXPECT_EQ (after, 0.0f);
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

namespace
{
// `wav` encoded by the LAME program (scripts/deps.sh installs it) with `options` into `mp3`.
bool encodeMp3 (const juce::File& wav, const juce::File& mp3, const juce::StringArray& options)
{
    juce::StringArray args { "lame", "--silent" };
    args.addArray (options);
    args.add (wav.getFullPathName());
    args.add (mp3.getFullPathName());
    int exitCode = -1;
    vyrTestFiles::run (args, &exitCode);
    return exitCode == 0 && mp3.existsAsFile();
}

// The song as the FFmpeg program decodes it: every frame it finds, the delay and padding a LAME
// tag names left out.
juce::AudioBuffer<float> ffmpegDecode (const juce::File& song, const ScratchDir& tmp)
{
    const auto out = tmp["ffmpeg-decoded.wav"];
    vyrTestFiles::run ({ "ffmpeg", "-v", "error", "-nostdin", "-y", "-i", song.getFullPathName(), "-c:a", "pcm_f32le", out.getFullPathName() });
    auto audio = vyrTestFiles::readAll (out).audio;
    out.deleteFile();
    return audio;
}

// An MP3 without the Xing or Info frame its encoder put first, as an encoder writing into a pipe
// leaves it (it cannot go back to fill one in).
juce::MemoryBlock withoutFirstFrame (const juce::MemoryBlock& mp3)
{
    const auto* bytes = static_cast<const juce::uint8*> (mp3.getData());
    size_t at = 0;
    vyrAudioIo::mpeg::FrameHeader first;
    while (at + 4 < mp3.getSize() && ! vyrAudioIo::mpeg::parseFrameHeader (bytes + at, first))
        ++at;
    juce::MemoryBlock rest (bytes, at);
    rest.append (bytes + at + first.bytes, mp3.getSize() - at - (size_t) first.bytes);
    return rest;
}

// What each reader's read from `start` gives, against `whole` (the read from the start).
float seekError (juce::AudioFormatReader& reader, const juce::AudioBuffer<float>& whole, int start, int count)
{
    juce::AudioBuffer<float> part ((int) reader.numChannels, count);
    reader.read (&part, 0, count, start, true, true);
    float worst = 0.0f;
    for (int ch = 0; ch < part.getNumChannels(); ++ch)
        for (int i = 0; i < count; ++i)
            worst = std::max (worst, std::abs (part.getSample (ch, i) - (start + i < whole.getNumSamples() ? whole.getSample (ch, start + i) : 0.0f)));
    return worst;
}
}

// An MP3 is read as FFmpeg reads it, whoever wrote it: every frame its file holds, counted (never
// a length guessed from its first frame), MPEG-2 frames of 576 samples, frames past a header's
// count (joined files) played, and the delay and padding a LAME tag names left out; the same
// samples from anywhere in the song as from its start.
TEST (FileContent, Mp3SongsAreReadWholeAsFfmpegDecodesThem)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("lame") && vyrTestFiles::haveProgram ("ffmpeg")) << "scripts/deps.sh installs both";
    ScratchDir tmp;
    const auto wav = sweepWav (tmp);
    // The same song after a second of silence: a first frame much smaller than the rest.
    const auto lateWav = tmp["late.wav"];
    vyrTestFiles::writeWav (lateWav, kRate, 2, kM4aFrames + (int) kRate, [] (int ch, int i) { return i < (int) kRate ? 0.0f : sweepSample (ch, i - (int) kRate); });
    ASSERT_TRUE (encodeMp3 (wav, tmp["cbr.mp3"], { "-b", "192" }));
    ASSERT_TRUE (encodeMp3 (wav, tmp["vbr.mp3"], { "-V", "2" }));
    ASSERT_TRUE (encodeMp3 (lateWav, tmp["late.mp3"], { "-V", "2" }));
    ASSERT_TRUE (encodeMp3 (wav, tmp["mpeg2.mp3"], { "-b", "64", "--resample", "22.05" }));

    using Edit = std::function<juce::MemoryBlock (const juce::MemoryBlock&)>;
    const auto same = [] (const juce::MemoryBlock& m) { return m; };
    const auto twice = [] (const juce::MemoryBlock& m)
    {
        juce::MemoryBlock joined (m);
        joined.append (m.getData(), m.getSize());
        return joined;
    };
    // FFmpeg writing a cover picture into a pipe leaves its ID3v2 tag's size 0.
    const auto pictureTag = [] (const juce::MemoryBlock& m)
    {
        juce::MemoryOutputStream out;
        out.write ("ID3\x03\0\0\0\0\0\0", 10);
        out.write ("APIC", 4);
        out.writeIntBigEndian (50000);
        out.writeShort (0);
        out.write ("\0image/png\0\x03\0", 14);
        juce::Random r (3);
        for (int i = 14; i < 50000; ++i)
            out.writeByte ((char) (r.nextInt (256) | (i % 97 == 0 ? 0xff : 0)));
        out << m;
        return out.getMemoryBlock();
    };
    // A writer into a pipe can only estimate the frames its header counts (GStreamer's xingmux):
    // the Xing header's count, a frame more or less than the file holds, its byte count whole.
    const auto countOff = [] (int by)
    {
        return [by] (const juce::MemoryBlock& m)
        {
            juce::MemoryBlock edited (m);
            auto* bytes = static_cast<juce::uint8*> (edited.getData());
            const auto xing = (size_t) (std::search (bytes, bytes + edited.getSize(), "Xing", "Xing" + 4) - bytes);
            const auto frames = juce::ByteOrder::bigEndianInt (bytes + xing + 8) + (juce::uint32) by;
            for (int i = 0; i < 4; ++i)
                bytes[xing + 8 + (size_t) i] = (juce::uint8) (frames >> (24 - 8 * i));
            return edited;
        };
    };
    const struct
    {
        const char* what;
        const char* source;
        Edit edit;
        int songFrames; // the frames of the song it was made from, when the file says where they are
    } cases[] = {
        { "CBR with its Info and LAME header", "cbr.mp3", same, kM4aFrames },
        { "VBR with its Xing and LAME header", "vbr.mp3", same, kM4aFrames },
        { "VBR without its Xing frame", "vbr.mp3", withoutFirstFrame, 0 },
        { "VBR starting silent, without its Xing frame", "late.mp3", withoutFirstFrame, 0 },
        { "VBR without its Xing frame, cut at half", "vbr.mp3", [] (const juce::MemoryBlock& m) { return juce::MemoryBlock (withoutFirstFrame (m).getData(), m.getSize() / 2); }, 0 },
        { "MPEG-2 at 22.05 kHz with its Info header", "mpeg2.mp3", same, 0 },
        { "MPEG-2 at 22.05 kHz without its Info frame", "mpeg2.mp3", withoutFirstFrame, 0 },
        { "two MP3s joined", "cbr.mp3", twice, 0 },
        { "a Xing header counting a frame more than the file holds", "vbr.mp3", countOff (1), 0 },
        { "a Xing header counting a frame less than the file holds", "vbr.mp3", countOff (-1), 0 },
        { "a cover picture whose ID3v2 tag has size 0", "cbr.mp3", pictureTag, kM4aFrames },
    };
    auto p = standalone();
    for (const auto& c : cases)
    {
        const auto file = tmp["song.mp3"];
        const auto edited = c.edit (bytesOf (tmp[c.source]));
        ASSERT_TRUE (file.replaceWithData (edited.getData(), edited.getSize())) << c.what;
        p->loadAudioFile (file);
        ASSERT_TRUE (p->fileLoaded && p->loadedFile == file) << c.what << ": " << p->loadError;
        const auto read = playerAudio (*p);
        const auto reference = ffmpegDecode (juce::String (c.what).startsWith ("a cover") ? tmp[c.source] : file, tmp);
        EXPECT_EQ (read.getNumSamples(), reference.getNumSamples()) << c.what;
        EXPECT_LT (largestDifference (read, reference), 1.0e-6f) << c.what;
        if (c.songFrames > 0)
            EXPECT_EQ (read.getNumSamples(), c.songFrames) << c.what << ": the song's length";

        auto& reader = *p->readerSource->getAudioFormatReader();
        const int length = read.getNumSamples();
        for (const auto& [start, count] : { std::pair { length / 2 + 7, 3000 }, { 0, 5000 }, { 1105, 3 }, { length - 700, 1400 }, { length / 3, 1 } })
            EXPECT_EQ (seekError (reader, read, start, count), 0.0f) << c.what << ": a read of " << count << " at " << start;
    }

    // A song of another rate joined after the first is refused, not dropped.
    const auto good = tmp["good.wav"];
    vyrTestFiles::writeWav (good, kRate, 2, 4410, songSample);
    p->loadAudioFile (good);
    auto joined = bytesOf (tmp["cbr.mp3"]);
    joined.append (bytesOf (tmp["mpeg2.mp3"]).getData(), bytesOf (tmp["mpeg2.mp3"]).getSize());
    ASSERT_TRUE (tmp["joined.mp3"].replaceWithData (joined.getData(), joined.getSize()));
    p->loadAudioFile (tmp["joined.mp3"]);
    EXPECT_EQ (p->loadError, "Couldn't read joined.mp3: it joins MP3 songs of different sample rates or layers, which this program does not read.");
    EXPECT_EQ (p->loadedFile, good) << "the song before stays";
}

// This program's own MP3 export loads back as the master it holds: its length, lined up with it.
TEST (FileContent, AnMp3ExportLoadsBackAsItsMaster)
{
    ScratchDir tmp;
    auto p = standalone();
    p->loadAudioFile (sweepWav (tmp));
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    ASSERT_EQ (p->exportMastered (tmp["master.wav"], Format::wav), "");
    ASSERT_EQ (p->exportMastered (tmp["master.mp3"], Format::mp3), "");
    const auto master = vyrTestFiles::readAll (tmp["master.wav"]).audio;

    p->loadAudioFile (tmp["master.mp3"]);
    ASSERT_TRUE (p->fileLoaded) << p->loadError;
    const auto reloaded = playerAudio (*p);
    EXPECT_EQ (reloaded.getNumSamples(), master.getNumSamples());
    EXPECT_EQ (bestLag (master, reloaded, 2048), 0);
    EXPECT_LT (rmsOfDifference (master, reloaded, std::min (master.getNumSamples(), reloaded.getNumSamples())), 0.01f);
}

namespace
{
// A tone a channel of its own can be told by: channel `ch` of a song at `rate`.
float channelTone (int ch, int i, double rate)
{
    return (0.05f + 0.05f * (float) ch) * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
}

float rmsOf (const juce::AudioBuffer<float>& audio, int ch)
{
    return audio.getRMSLevel (ch, 0, audio.getNumSamples());
}

bool writeOgg (const juce::File& file, double rate, int channels, int frames, const std::function<float (int, int)>& sample)
{
    juce::OggVorbisAudioFormat ogg;
    return vyrTestFiles::writeWith (ogg, file, rate, channels, frames, sample, 16, 5);
}
}

// Channels 1 and 2 are the front pair in every format, and a chained Ogg Vorbis whose links differ
// in rate or channels is refused with the reason (never a crash, a wrong speed or a lost channel),
// while links that agree play whole.
TEST (FileContent, FrontChannelsComeFirstAndChainedOggLinksThatDifferAreRefused)
{
    ASSERT_TRUE (vyrTestFiles::haveProgram ("ffmpeg"));
    ScratchDir tmp;
    const auto good = tmp["good.wav"];
    auto p = withSongLoaded (good);
    ASSERT_TRUE (p->fileLoaded);

    // Vorbis keeps the centre between the front pair: L C R BL BR LFE. Each channel of the 5.1
    // song (FL FR FC LFE BL BR, as WAV holds them) has a level of its own: the front right 0.10,
    // the centre 0.15. (The FFmpeg program encodes it: the framework's encoder leaks its setup at
    // six channels.)
    vyrTestFiles::writeWav (tmp["six.wav"], kRate, 6, 22050, [] (int ch, int i) { return channelTone (ch, i, kRate); });
    ASSERT_TRUE (encodeM4a (tmp["six.wav"], tmp["surround.ogg"], "libvorbis", { "-f", "ogg" }));
    // FFmpeg's 2.1 AAC (front left, front right, LFE), whose layout only the stream describes. (Its
    // encoder mixes a low-frequency channel into the front pair, so that is left silent here.)
    vyrTestFiles::writeWav (tmp["three.wav"], kRate, 3, 22050, [] (int ch, int i) { return ch == 2 ? 0.0f : channelTone (ch, i, kRate); });
    ASSERT_TRUE (encodeM4a (tmp["three.wav"], tmp["three.m4a"], "aac", { "-af", "pan=2.1|FL=c0|FR=c1|LFE=c2" }));
    for (const char* name : { "surround.ogg", "three.m4a" })
    {
        p->loadAudioFile (tmp[name]);
        ASSERT_TRUE (p->fileLoaded && p->loadedFile == tmp[name]) << name << ": " << p->loadError;
        const auto audio = playerAudio (*p);
        const auto reference = ffmpegDecode (tmp[name], tmp);
        for (int ch : { 0, 1 })
            EXPECT_NEAR (rmsOf (audio, ch), rmsOf (reference, ch), 0.02f * rmsOf (reference, ch)) << name << ": channel " << ch + 1;
        EXPECT_EQ (p->loadedChannelsNote(), "Uses " + vyrAudioIo::channelUseText (audio.getNumChannels()) + ".") << name;
    }
    EXPECT_NEAR (rmsOf (ffmpegDecode (tmp["surround.ogg"], tmp), 1), 0.10f / std::sqrt (2.0f), 0.004f) << "the front right, not the centre";

    // Links joined end to end, as stream recordings and `cat` leave them.
    const auto stereo = tmp["stereo.ogg"];
    ASSERT_TRUE (writeOgg (stereo, kRate, 2, 22050, [] (int ch, int i) { return channelTone (ch, i, kRate); }));
    ASSERT_TRUE (writeOgg (tmp["stereo-2.ogg"], kRate, 2, 22050, [] (int ch, int i) { return channelTone (ch, i, kRate); }));
    ASSERT_TRUE (writeOgg (tmp["mono.ogg"], kRate, 1, 22050, [] (int ch, int i) { return channelTone (ch, i, kRate); }));
    ASSERT_TRUE (writeOgg (tmp["half-rate.ogg"], kRate / 2, 2, 11025, [] (int ch, int i) { return channelTone (ch, i, kRate / 2); }));
    // `gap` bytes that are no page between the links (damage, or a stream cut between songs).
    const auto chain = [&] (const char* first, const char* second, int gap = 0)
    {
        auto m = bytesOf (tmp[first]);
        m.setSize (m.getSize() + (size_t) gap, true);
        m.append (bytesOf (tmp[second]).getData(), bytesOf (tmp[second]).getSize());
        const auto file = tmp["chained.ogg"];
        file.replaceWithData (m.getData(), m.getSize());
        return file;
    };
    const juce::String differ = "it joins Ogg Vorbis songs of different sample rates or channel counts, which this program does not read.";
    const juce::String oneNumber = "it joins Ogg Vorbis songs under one stream number, which this program does not read.";
    const struct
    {
        const char *first, *second;
        int gap;
        juce::String reason;
    } refused[] = {
        { "stereo.ogg", "mono.ogg", 0, differ },
        { "mono.ogg", "stereo.ogg", 0, differ },
        { "stereo.ogg", "half-rate.ogg", 0, differ },
        { "stereo.ogg", "mono.ogg", 100, differ },
        { "stereo.ogg", "half-rate.ogg", 100, differ },
        // The framework's reader would play the first link only.
        { "stereo.ogg", "stereo.ogg", 0, oneNumber },
    };
    for (const auto& c : refused)
    {
        p->loadAudioFile (good);
        p->loadAudioFile (chain (c.first, c.second, c.gap));
        EXPECT_EQ (p->loadError, "Couldn't read chained.ogg: " + c.reason) << c.first << " then " << c.second << " after " << c.gap << " bytes";
        EXPECT_EQ (p->loadedFile, good) << "the song before stays";
    }
    p->loadAudioFile (chain ("stereo.ogg", "stereo-2.ogg"));
    ASSERT_TRUE (p->fileLoaded && p->loadedFile == tmp["chained.ogg"]) << p->loadError;
    const auto both = playerAudio (*p);
    EXPECT_EQ (both.getNumSamples(), 2 * 22050);
    EXPECT_NEAR (both.getRMSLevel (1, 22050 + 2000, 18000), 0.10f / std::sqrt (2.0f), 0.004f) << "the second link's right channel";
}
