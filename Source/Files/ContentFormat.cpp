#include "Files/ContentFormat.h"
#include "Files/AudioIo.h"
#include "Files/CheckedFlacReader.h"
#include "Files/ContainerPcmReader.h"
#include "Files/FfmpegAudioFormat.h"
#include "Files/MpegAudioFormat.h"
#include "Files/MpegFrames.h"
#include "Files/OggVorbisReading.h"

#include <array>
#include <cstring>

namespace vyrAudioIo
{
namespace
{
bool startsWith (const juce::uint8* data, size_t size, size_t at, const char* tag) noexcept
{
    const size_t n = std::strlen (tag);
    return at + n <= size && std::memcmp (data + at, tag, n) == 0;
}
}

Content sniffContent (juce::InputStream& stream)
{
    std::array<juce::uint8, 12> head {};
    const auto start = stream.getPosition();
    auto got = (size_t) juce::jmax (0, stream.read (head.data(), (int) head.size()));
    const auto* h = head.data();

    if (got >= 12 && (startsWith (h, got, 0, "RIFF") || startsWith (h, got, 0, "RF64")) && startsWith (h, got, 8, "WAVE"))
        return Content::wav;
    if (got >= 12 && startsWith (h, got, 0, "FORM") && (startsWith (h, got, 8, "AIFF") || startsWith (h, got, 8, "AIFC")))
        return Content::aiff;
    if (startsWith (h, got, 0, "fLaC"))
        return Content::flac;
    if (startsWith (h, got, 0, "OggS"))
        return Content::ogg;
    if (got >= 8 && startsWith (h, got, 4, "ftyp"))
        return Content::mp4;

    // Past any ID3v2 tags (pictures can make them large, and a few files carry several).
    const auto audioStart = mpeg::skipId3v2Tags (stream, start);
    if (audioStart != start)
    {
        // Some FLAC files are tagged like MP3s.
        head.fill (0);
        stream.setPosition (audioStart);
        const auto n = (size_t) juce::jmax (0, stream.read (head.data(), 4));
        if (startsWith (head.data(), n, 0, "fLaC"))
            return Content::flac;
    }

    if (! stream.setPosition (audioStart))
        return Content::unknown;
    using mpeg::kFirstFrameSearchBytes, mpeg::kFrameRunBytes;
    juce::HeapBlock<juce::uint8> window ((size_t) (kFirstFrameSearchBytes + kFrameRunBytes), true);
    const int size = juce::jmax (0, stream.read (window.get(), kFirstFrameSearchBytes + kFrameRunBytes));
    const bool holdsTheEnd = stream.isExhausted();
    for (int at = 0; at < juce::jmin (size, kFirstFrameSearchBytes); ++at)
        if (window[at] == 0xff && mpeg::frameRunAt (window.get(), (size_t) size, (size_t) at, holdsTheEnd))
            return Content::mp3;
    return Content::unknown;
}

Content sniffContent (const juce::File& file)
{
    juce::FileInputStream in (file);
    return in.openedOk() ? sniffContent (in) : Content::unknown;
}

const char* contentName (Content content) noexcept
{
    switch (content)
    {
        case Content::wav: return "WAV";
        case Content::aiff: return "AIFF";
        case Content::flac: return "FLAC";
        case Content::ogg: return "Ogg";
        case Content::mp4: return "M4A/MP4";
        case Content::mp3: return "MP3";
        case Content::unknown: break;
    }
    return "unknown";
}

namespace
{
template <typename FormatType>
bool isA (juce::AudioFormat* format)
{
    return dynamic_cast<FormatType*> (format) != nullptr;
}

// The manager's reader for a content, or null when it has none.
juce::AudioFormat* formatFor (juce::AudioFormatManager& manager, Content content)
{
    for (auto* format : manager)
    {
        const bool reads = (content == Content::wav && isA<juce::WavAudioFormat> (format))
                           || (content == Content::aiff && isA<juce::AiffAudioFormat> (format))
                           || (content == Content::mp4 && isA<VyrFfmpegAudioFormat> (format))
#if JUCE_USE_FLAC
                           || (content == Content::flac && isA<juce::FlacAudioFormat> (format))
#endif
#if JUCE_USE_OGGVORBIS
                           || (content == Content::ogg && isA<juce::OggVorbisAudioFormat> (format))
#endif
                           || (content == Content::mp3 && isA<VyrMpegAudioFormat> (format))
            ;
        if (reads)
            return format;
    }
    return nullptr;
}
}

void registerSongFormats (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
    manager.registerFormat (new VyrMpegAudioFormat(), false);
    manager.registerFormat (new VyrFfmpegAudioFormat(), false);
}

namespace
{
// The smallest size a streaming writer's placeholder takes (just under 2 GiB).
constexpr juce::int64 kPlaceholderSize = 0x7f000000;
// How far before the end of an open-length song the chunks that follow its audio are looked for:
// room for tags with a large picture, and a small read beside the whole song's.
constexpr int kTailBytes = 1 << 20;
// The largest tag chunk (a tagger's id3 chunk with a large picture) taken to be cut short by the
// end of the file: a chance match in the audio would need a size this small as well as a tag's id.
constexpr juce::int64 kCutTagBytes = 1 << 26;

bool isChunkId (const juce::uint8* id) noexcept
{
    for (int i = 0; i < 4; ++i)
        if (id[i] < 0x20 || id[i] > 0x7e)
            return false;
    return id[0] != ' ';
}

// The chunks that carry a song's tags: the only ones taken to end an open-length song's audio
// when the file ends inside them, so that audio is never cut at a chance match.
bool isTagChunkId (const juce::uint8* id) noexcept
{
    return std::memcmp (id, "LIST", 4) == 0 || std::memcmp (id, "id3 ", 4) == 0 || std::memcmp (id, "ID3 ", 4) == 0;
}

// How the samples are held, from the fmt (WAV) or COMM (AIFF) chunk whose header is at `at`.
SampleLayout sampleLayout (juce::InputStream& in, juce::int64 at, juce::int64 size, bool aiff)
{
    using Coding = SampleLayout::Coding;
    SampleLayout layout;
    juce::uint8 body[40] {};
    const int wanted = (int) std::min (size, (juce::int64) sizeof (body));
    if (at < 0 || size < (aiff ? 18 : 16) || ! in.setPosition (at + 8) || in.read (body, wanted) != wanted)
        return layout;
    if (aiff)
    {
        layout.channels = juce::ByteOrder::bigEndianShort (body);
        layout.frames = (juce::int64) juce::ByteOrder::bigEndianInt (body + 2);
        layout.bits = juce::ByteOrder::bigEndianShort (body + 6);
        layout.sampleBytes = (layout.bits + 7) / 8;
        layout.bigEndian = true;
        layout.coding = Coding::integer;
        if (size > 18) // AIFF-C names its encoding
        {
            const auto* type = body + 18;
            if (std::memcmp (type, "sowt", 4) == 0)
                layout.bigEndian = false;
            else if (std::memcmp (type, "fl32", 4) == 0 || std::memcmp (type, "FL32", 4) == 0)
                layout.coding = Coding::floatingPoint;
            else if (std::memcmp (type, "NONE", 4) != 0 && std::memcmp (type, "twos", 4) != 0)
                layout.coding = Coding::other;
        }
        return layout;
    }

    const auto tag = juce::ByteOrder::littleEndianShort (body);
    layout.channels = juce::ByteOrder::littleEndianShort (body + 2);
    const int blockAlign = juce::ByteOrder::littleEndianShort (body + 12);
    layout.bits = juce::ByteOrder::littleEndianShort (body + 14);
    // The block align gives the container when it holds the depth. Where it does not (missing, too
    // small, not a whole number of bytes a channel), a depth of whole bytes is read as packed, as
    // the framework's reader always has; any other depth has no container that can be told.
    const bool alignHolds = layout.channels > 0 && blockAlign > 0 && blockAlign % layout.channels == 0 && blockAlign / layout.channels >= (layout.bits + 7) / 8;
    const bool wholeBytes = layout.bits == 8 || layout.bits == 16 || layout.bits == 24 || layout.bits == 32;
    layout.sampleBytes = alignHolds ? blockAlign / layout.channels : wholeBytes ? layout.bits / 8 : 0;
    layout.unsignedBytes = layout.sampleBytes == 1;
    // WAVE_FORMAT_EXTENSIBLE names its encoding by the first field of a GUID; the framework's
    // reader checks the rest.
    const auto encoding = tag == 0xfffe && size >= 40 ? juce::ByteOrder::littleEndianInt (body + 24) : (juce::uint32) tag;
    layout.coding = encoding == 1 ? Coding::integer : encoding == 3 ? Coding::floatingPoint : Coding::other;
    return layout;
}

// Where the audio of an open-length song that starts at `start` ends: at the end of the file,
// or where the chunks that end the file after the audio begin (a LIST with the song's INFO, a
// tagger's id3 chunk, several in a row), or before an ID3v1 tag at the very end. Such chunks
// begin where a whole number of frames, and their pad byte, ends. A file cut inside its tags ends
// the audio there too: the chunks may run into a tag chunk that the end of the file cuts short (of
// no more than kCutTagBytes), or into an ID3v1 tag in its last 128 bytes, and an
// ID3v1 tag cut short may begin where the frames end. Reads at most the last kTailBytes of the
// file, and looks at each of them a bounded number of times.
juce::int64 heldAudioEnd (const juce::File& file, juce::int64 start, juce::int64 frameBytes, bool bigEndian)
{
    juce::FileInputStream in (file);
    const auto fileSize = in.openedOk() ? in.getTotalLength() : (juce::int64) 0;
    const auto tailStart = std::max (start, fileSize - kTailBytes);
    if (fileSize <= tailStart)
        return std::max (start, fileSize);
    const auto tailBytes = (int) (fileSize - tailStart);
    juce::HeapBlock<juce::uint8> tail ((size_t) tailBytes);
    if (! in.setPosition (tailStart) || in.read (tail.get(), tailBytes) != tailBytes)
        return fileSize;
    auto bytesAt = [&] (juce::int64 at) { return tail.get() + (at - tailStart); }; // by the position in the file

    constexpr juce::int64 kId3v1Bytes = 128;
    auto id3v1At = [&] (juce::int64 at)
    { return at >= std::max (tailStart, fileSize - kId3v1Bytes) && at + 3 <= fileSize && std::memcmp (bytesAt (at), "TAG", 3) == 0; };
    auto endsTheFile = [&] (juce::int64 at) { return at == fileSize || id3v1At (at); };

    // Whether the chunks from each position of the tail run to the end of the file (or into an
    // ID3v1 tag there, or into a tag chunk cut short), worked out from the end backwards so that
    // each chain is followed one link at a time.
    juce::HeapBlock<bool> ends ((size_t) tailBytes, true);
    for (auto at = fileSize - 4; at >= tailStart; --at)
    {
        const auto* header = bytesAt (at);
        if (! isChunkId (header))
            continue;
        const bool tag = isTagChunkId (header);
        if (at + 8 > fileSize)
        {
            ends[at - tailStart] = tag;
            continue;
        }
        const auto size = (juce::int64) (bigEndian ? juce::ByteOrder::bigEndianInt (header + 4) : juce::ByteOrder::littleEndianInt (header + 4));
        const auto next = at + 8 + size, padded = next + (size & 1);
        if (endsTheFile (next) || endsTheFile (padded))
            ends[at - tailStart] = true;
        else if (next > fileSize)
            ends[at - tailStart] = tag && size < kCutTagBytes;
        else if (padded + 4 <= fileSize)
            ends[at - tailStart] = ends[padded - tailStart];
    }

    for (auto at = tailStart; at < fileSize; ++at)
    {
        const auto audioBytes = at - start;
        const bool framesEnd = audioBytes % frameBytes == 0 || (audioBytes % frameBytes == 1 && (audioBytes - 1) % 2 == 1);
        if (framesEnd && (ends[at - tailStart] || id3v1At (at)))
            return at;
    }
    return id3v1At (fileSize - kId3v1Bytes) ? fileSize - kId3v1Bytes : fileSize;
}

// How a WAV's or AIFF's samples are to be decoded.
enum class Decoding
{
    framework, // by the framework's reader, which decodes them (or refuses them with a true reason)
    container, // by the container reader
    refused    // by nothing: the framework's reader would hand out silence or noise for them
};

Decoding decodingOf (const SoundChunk& sound, Content content)
{
    using Coding = SampleLayout::Coding;
    const auto& layout = sound.layout;
    if (layout.coding == Coding::unknown || layout.coding == Coding::other || layout.channels < 1)
        return Decoding::framework;
    if (layout.coding == Coding::floatingPoint)
        return layout.bits == 32 && layout.sampleBytes == 4 ? Decoding::framework : Decoding::refused;
    if (layout.bits < 1 || layout.sampleBytes < 1 || layout.sampleBytes > 4 || layout.bits > 8 * layout.sampleBytes)
        return Decoding::refused;
    // A WAV's samples of up to 8 bits are unsigned and wider ones signed: in a container wider than
    // a byte, which of the two such a depth means cannot be told (a damaged fmt chunk, as a rule).
    if (content == Content::wav && layout.bits <= 8 && layout.sampleBytes > 1)
        return Decoding::refused;
    if (layout.bits == 8 * layout.sampleBytes)
        return Decoding::framework;
    // RF64 keeps its audio's size where the container reader does not look.
    return sound.start > 0 ? Decoding::container : Decoding::refused;
}

// Why a song's data cannot be read, to follow "Couldn't read <name>: ".
juce::String undecodableText (Content content)
{
    return juce::String ("it holds ") + contentName (content) + " data that is damaged or in an encoding this program does not read.";
}
}

OpenedAudio openByContent (juce::AudioFormatManager& manager, const juce::File& file)
{
    OpenedAudio out;
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
        {
            out.problem = "the file cannot be opened for reading.";
            return out;
        }
        out.content = sniffContent (in);
    }
    out.format = formatFor (manager, out.content);
    if (out.format == nullptr)
    {
        out.problem = "its content is not audio in a format this program reads.";
        return out;
    }
    out.reader = openReader (*out.format, out.content, file, out.problem);
    return out;
}

std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormat& format, Content content, const juce::File& file, juce::String& problem)
{
    auto in = std::make_unique<juce::FileInputStream> (file);
    if (! in->openedOk())
    {
        problem = "the file cannot be opened for reading.";
        return nullptr;
    }
    // MP3 and M4A/MP4 are read by readers of this program's own, which say why they refuse a file.
    if (auto* own = dynamic_cast<VyrSongReaderFormat*> (&format))
        return std::unique_ptr<juce::AudioFormatReader> (own->createReaderFor (in.release(), true, problem));
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (content == Content::flac)
    {
        // The framework's reader would take the length from a header cut short and hand out
        // silence for it, and would decode the whole of a song whose header leaves its length
        // open just to count it.
        bool isFlac = false;
        reader = openCheckedFlacReader (std::move (in), &isFlac);
        if (reader == nullptr && isFlac)
            problem = "the file is damaged or incomplete.";
    }
    else if (content == Content::ogg)
        reader = openOggVorbisReader (format, std::move (in), problem);
    else
        reader.reset (format.createReaderFor (in.release(), true));
    if (reader == nullptr)
    {
        if (problem.isEmpty())
            problem = undecodableText (content);
        return nullptr;
    }

    if (content != Content::wav && content != Content::aiff)
        return reader;

    // The framework's readers have taken the file; how its samples are held decides who reads them.
    // Those readers decode whole bytes of 8, 16, 24 or 32 bits (floats of 32) and nothing else: any
    // other depth they take (from a header too short to hold one, say) would be silence or noise,
    // and so would a reader that took other samples than the layout describes (from a second fmt
    // chunk, which they read last where the layout reads the first).
    const auto sound = soundChunk (file, content);
    const auto& layout = sound.layout;
    const auto decoding = decodingOf (sound, content);
    const auto bits = (int) reader->bitsPerSample;
    const bool decodes = (bits == 8 || bits == 16 || bits == 24 || bits == 32) && (! reader->usesFloatingPointData || bits == 32);
    const bool asDescribed = layout.coding == SampleLayout::Coding::unknown || layout.coding == SampleLayout::Coding::other
                             || ((int) reader->numChannels == layout.channels && bits == layout.bits);
    if (decoding == Decoding::refused || ! asDescribed || (decoding == Decoding::framework && ! decodes))
    {
        problem = undecodableText (content);
        return nullptr;
    }
    const auto frameBytes = frameBytesOf (sound, *reader);
    auto length = reader->lengthInSamples;
    if (decoding == Decoding::container)
        length = content == Content::aiff ? std::min (sound.layout.frames, sound.size / frameBytes) : sound.size / frameBytes;
    if (sound.start > 0 && sound.lengthOpen && frameBytes > 0)
        length = (heldAudioEnd (file, sound.start, frameBytes, content == Content::aiff) - sound.start) / frameBytes;
    if (decoding == Decoding::container)
    {
        reader = openContainerPcmReader (std::make_unique<juce::FileInputStream> (file), *reader, sound.layout, sound.start, length);
        if (reader == nullptr)
        {
            problem = "the file cannot be opened for reading.";
            return nullptr;
        }
    }
    reader->lengthInSamples = length;
    return reader;
}

SoundChunk soundChunk (const juce::File& file, Content content)
{
    SoundChunk data;
    juce::FileInputStream in (file);
    if (! in.openedOk() || (content != Content::wav && content != Content::aiff))
        return data;
    const bool aiff = content == Content::aiff;
    const auto form = in.readInt();
    const bool rf64 = ! aiff && form == (int) juce::ByteOrder::littleEndianInt ("RF64");
    if (form != (int) juce::ByteOrder::littleEndianInt (aiff ? "FORM" : "RIFF") && ! rf64)
        return data;
    const auto fileSize = in.getTotalLength();
    juce::int64 chunkSize = 0, formatAt = -1, formatSize = 0;
    const auto noteFormat = [&] (const char* id, juce::int64 chunkAt, juce::int64 size)
    {
        if (std::memcmp (id, aiff ? "COMM" : "fmt ", 4) != 0)
            return false;
        formatAt = chunkAt;
        formatSize = size;
        return true;
    };
    const auto at = findRiffChunk (
        in, 12, fileSize, [&] (const char* id, juce::int64 chunkAt, juce::int64 size)
        {
            if (formatAt < 0)
                noteFormat (id, chunkAt, size);
            chunkSize = size;
            return std::memcmp (id, aiff ? "SSND" : "data", 4) == 0;
        },
        aiff);
    // An AIFF may describe its samples after them; the framework's reader takes that description too.
    if (formatAt < 0 && at >= 0)
        findRiffChunk (in, at + 8 + chunkSize + (chunkSize & 1), fileSize, noteFormat, aiff);
    data.layout = sampleLayout (in, formatAt, formatSize, aiff);
    if (rf64)
        return data;
    if (at < 0)
    {
        data.start = -1;
        return data;
    }

    // An AIFF's sound chunk opens with an offset to the audio and a block size.
    const juce::int64 offset = aiff && in.setPosition (at + 8) ? (juce::int64) (juce::uint32) in.readIntBigEndian() : 0;
    data.start = at + 8 + (aiff ? 8 + offset : 0);
    data.size = std::max ((juce::int64) 0, chunkSize - (aiff ? 8 + offset : 0));
    data.lengthOpen = (! aiff && chunkSize == 0xffffffff) || (chunkSize >= kPlaceholderSize && at + 8 + chunkSize > fileSize);
    return data;
}

juce::int64 frameBytesOf (const SoundChunk& sound, const juce::AudioFormatReader& reader) noexcept
{
    return sound.layout.frameBytes() > 0 ? (juce::int64) sound.layout.frameBytes() : (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
}
}
