/*
 * Puts the export's tags into a song in two passes: metadataFor gives the framework's writer the
 * key/value pairs it takes while encoding, and applyContainerTags then edits the finished file for
 * what that writer leaves out. FLAC gets a rebuilt Vorbis comment block, AIFF gets text chunks
 * appended to its FORM, M4A/MP4/MP3 get tags through TagLib, and a WAV has its genre entry renamed
 * in place. Every field is trimmed first, and empty fields are never written. The FLAC, AIFF and
 * WAV editors leave a file they do not recognise untouched and return empty; a message comes back
 * only when writing fails.
 */
#include "Files/ExportTags.h"

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cstring>

namespace vyrAudioIo
{
namespace
{
// Trims each field once, so every writer sees the same values and a field of only spaces counts as
// empty.
struct Trimmed
{
    juce::String title, artist, album, track, year, genre, isrc, comment;
    explicit Trimmed (const ExportTags& t)
        : title (t.title.trim())
        , artist (t.artist.trim())
        , album (t.album.trim())
        , track (t.track.trim())
        , year (t.year.trim())
        , genre (t.genre.trim())
        , isrc (t.isrc.trim())
        , comment (t.comment.trim())
    {
    }
};

// An INFO key the framework's WAV writer takes and ours leaves free, carrying the genre until it
// is renamed to IGNR in the finished file (same length, so nothing moves).
constexpr const char* kWavGenreCarrier = "ISGN";

// Skips empty values, so no container gets a key with no text.
void put (juce::StringPairArray& pairs, const juce::String& key, const juce::String& value)
{
    if (value.isNotEmpty())
        pairs.set (key, value);
}

// Comment and ISRC joined for containers with a single comment field.
juce::String commentWithIsrc (const juce::String& comment, const juce::String& isrc)
{
    if (isrc.isEmpty())
        return comment;
    // With comment "Live" and ISRC "ABC" this gives "Live | ISRC ABC"; with no comment it gives
    // "ISRC ABC".
    return comment.isEmpty() ? "ISRC " + isrc : comment + " | ISRC " + isrc;
}

// The fields of the containers that take free-form upper-case keys (FLAC's Vorbis comments, the
// TagLib property map): one list, so every such container gets the same fields.
template <typename Add>
void forEachKeyedField (const Trimmed& t, Add&& add)
{
    add ("TITLE", t.title);
    add ("ARTIST", t.artist);
    add ("ALBUM", t.album);
    add ("TRACKNUMBER", t.track);
    add ("DATE", t.year);
    add ("GENRE", t.genre);
    add ("COMMENT", t.comment);
    add ("COPYRIGHT", t.comment);
    add ("ISRC", t.isrc.toUpperCase());
}

void putLE32 (juce::MemoryOutputStream& out, juce::uint32 v)
{
    // Vorbis comment lengths are little-endian, unlike FLAC's big-endian block headers.
    out.writeInt ((int) v); // the stream writes little-endian
}
}

juce::StringPairArray metadataFor (Format format, const ExportTags& tags)
{
    const Trimmed t (tags);
    // Keys are compared case-sensitively, so mixed-case keys such as "ISRC" stay distinct entries.
    juce::StringPairArray m (false);
    switch (format)
    {
        case Format::wav:
        {
            put (m, "INAM", t.title);
            put (m, "IART", t.artist);
            put (m, "IPRD", t.album);
            put (m, "TRCK", t.track);
            // The track number goes under both TRCK and IPRT.
            put (m, "IPRT", t.track);
            put (m, "ICRD", t.year);
            put (m, "GENR", t.genre);
            // IGNR, the genre most readers show, is no key the framework's writer takes: the genre
            // rides in the INFO list as ISGN, which applyContainerTags renames in place.
            put (m, kWavGenreCarrier, t.genre);
            put (m, "ICOP", t.comment);
            put (m, "ICMT", t.comment);
            put (m, "international standard recording code", t.isrc.toUpperCase());
            // Title "Song" and artist "Band" give "Song / Band"; with only one of them set, that
            // one alone is used.
            const auto description = t.title.isNotEmpty() && t.artist.isNotEmpty() ? t.title + " / " + t.artist
                                                                                   : (t.title.isNotEmpty() ? t.title : t.artist);
            put (m, "bwav description", description);
            break;
        }
        // Ogg and MP3 share the id3-prefixed keys, and the ISRC rides inside the single comment
        // field.
        case Format::ogg:
        case Format::mp3:
            put (m, "id3title", t.title);
            put (m, "id3artist", t.artist);
            put (m, "id3album", t.album);
            put (m, "id3trackNumber", t.track);
            put (m, "id3date", t.year);
            put (m, "id3genre", t.genre);
            put (m, "id3comment", commentWithIsrc (t.comment, t.isrc.toUpperCase()));
            break;
        // Every other format gets lower-case keys, with the year under both date and year.
        default:
            put (m, "title", t.title);
            put (m, "artist", t.artist);
            put (m, "album", t.album);
            put (m, "tracknumber", t.track);
            put (m, "date", t.year);
            put (m, "year", t.year);
            put (m, "genre", t.genre);
            put (m, "comment", t.comment);
            put (m, "copyright", t.comment);
            put (m, "ISRC", t.isrc.toUpperCase());
            break;
    }
    return m;
}

void appendAiffTextChunk (juce::MemoryOutputStream& out, const char* chunkId, const juce::String& value)
{
    const auto text = value.trim();
    if (text.isEmpty())
        return;
    const auto utf8 = text.toRawUTF8();
    // The chunk size counts the text's UTF-8 bytes without the pad: "Songs" writes size 5 and 8 +
    // 5 + 1 = 14 bytes in all.
    const auto length = (int) text.getNumBytesAsUTF8();
    out.write (chunkId, 4);
    out.writeIntBigEndian (length);
    out.write (utf8, (size_t) length);
    // AIFF chunks start on even offsets, so an odd length gets one zero pad byte.
    if ((length & 1) != 0)
        out.writeByte (0);
}

juce::String writeFlacVorbisComments (const juce::File& file, const ExportTags& tags)
{
    juce::MemoryBlock data;
    // 42 bytes are the "fLaC" marker (4), the STREAMINFO header (4) and its 34-byte body.
    if (! file.loadFileAsData (data) || data.getSize() < 42)
        return {};
    const auto* b = static_cast<const juce::uint8*> (data.getData());
    // The first block must be STREAMINFO (type 0) with length 0x000022 = 34; any other start
    // leaves the file untouched.
    if (std::memcmp (b, "fLaC", 4) != 0 || (b[4] & 0x7f) != 0 || b[5] != 0 || b[6] != 0 || b[7] != 0x22)
        return {};

    const Trimmed t (tags);
    juce::StringArray comments;
    auto add = [&comments] (const char* key, const juce::String& value)
    {
        if (value.isNotEmpty())
            comments.add (juce::String (key) + "=" + value);
    };
    forEachKeyedField (t, add);
    if (comments.isEmpty())
        return {};

    juce::MemoryOutputStream body;
    // The comment body: vendor length 8, the 8-byte vendor string, the count, then each
    // "KEY=value" with its byte length.
    putLE32 (body, 8);
    body.write ("Tolvaren", 8);
    putLE32 (body, (juce::uint32) comments.size());
    for (const auto& c : comments)
    {
        putLE32 (body, (juce::uint32) c.getNumBytesAsUTF8());
        body.write (c.toRawUTF8(), c.getNumBytesAsUTF8());
    }

    // The metadata blocks after STREAMINFO, without any Vorbis comment block the encoder wrote:
    // a stream carries one such block, and ours replaces it.
    struct Block
    {
        size_t start, size;
        int type;
    };
    std::vector<Block> others;
    size_t pos = 42;
    // The last-block flag of STREAMINFO says whether any more blocks follow.
    bool last = (b[4] & 0x80) != 0;
    while (! last)
    {
        // A block header or body that runs past the data means damaged metadata: the file is left
        // as written and no error is reported.
        if (pos + 4 > data.getSize())
            return {}; // damaged metadata: leave the file as its writer left it
        const int type = b[pos] & 0x7f;
        last = (b[pos] & 0x80) != 0;
        // FLAC block lengths are 24-bit big-endian.
        const size_t length = ((size_t) b[pos + 1] << 16) | ((size_t) b[pos + 2] << 8) | b[pos + 3];
        if (pos + 4 + length > data.getSize())
            return {};
        // Type 4 is a Vorbis comment block; only blocks of other types are kept.
        if (type != 4)
            others.push_back ({ pos, 4 + length, type });
        pos += 4 + length;
    }
    // The first byte after the last metadata block: the audio frames, copied unchanged.
    const size_t audioStart = pos;

    juce::MemoryOutputStream out;
    out.write (b, 4);
    // Byte 4 becomes 0: type STREAMINFO with the last flag cleared, since the new block follows.
    out.writeByte (0); // STREAMINFO, no longer last
    out.write (b + 5, 37);
    const auto bodySize = body.getDataSize();
    // 0x84 marks the new Vorbis comment block as last when no other block follows; 0x04 leaves the
    // flag clear.
    out.writeByte ((char) (others.empty() ? 0x84 : 0x04));
    out.writeByte ((char) ((bodySize >> 16) & 0xff));
    out.writeByte ((char) ((bodySize >> 8) & 0xff));
    out.writeByte ((char) (bodySize & 0xff));
    out.write (body.getData(), bodySize);
    for (size_t i = 0; i < others.size(); ++i)
    {
        const bool isLast = i + 1 == others.size();
        // Only the final kept block carries the last flag, whatever flags the blocks had before.
        out.writeByte ((char) ((b[others[i].start] & 0x7f) | (isLast ? 0x80 : 0)));
        out.write (b + others[i].start + 1, others[i].size - 1);
    }
    out.write (b + audioStart, data.getSize() - audioStart);

    if (! file.replaceWithData (out.getData(), out.getDataSize()))
        return "Couldn't write FLAC tags.";
    return {};
}

namespace
{
juce::String writeAiffChunks (const juce::File& file, const ExportTags& tags)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() < 12)
        return {};
    const auto* b = static_cast<const juce::uint8*> (data.getData());
    if (std::memcmp (b, "FORM", 4) != 0)
        return {};

    const Trimmed t (tags);
    juce::String annotation = t.comment;
    if (t.isrc.isNotEmpty())
        annotation = annotation.isEmpty() ? "ISRC " + t.isrc : annotation + " | ISRC " + t.isrc;
    if (t.album.isNotEmpty())
        annotation = annotation.isEmpty() ? t.album : annotation + " | " + t.album;

    juce::MemoryOutputStream chunks;
    appendAiffTextChunk (chunks, "NAME", t.title);
    appendAiffTextChunk (chunks, "AUTH", t.artist);
    appendAiffTextChunk (chunks, "(c) ", t.comment);
    appendAiffTextChunk (chunks, "ANNO", annotation);
    if (chunks.getDataSize() == 0)
        return {};

    // The new chunks go after the old end of the file, so the FORM size grows by their bytes: 1000
    // plus 22 gives 1022.
    const auto formSize = (juce::uint32) juce::ByteOrder::bigEndianInt (b + 4) + (juce::uint32) chunks.getDataSize();
    juce::MemoryOutputStream out;
    out.write (b, 4);
    out.writeIntBigEndian ((int) formSize);
    out.write (b + 8, data.getSize() - 8);
    out.write (chunks.getData(), chunks.getDataSize());
    if (! file.replaceWithData (out.getData(), out.getDataSize()))
        return "Couldn't write AIFF tags.";
    return {};
}
}

juce::String writeTagLibTags (const juce::File& file, Format format, const ExportTags& tags)
{
    const Trimmed t (tags);
    TagLib::PropertyMap map;
    auto add = [&map] (const char* key, const juce::String& value)
    {
        if (value.isNotEmpty())
            map.replace (key, TagLib::StringList (TagLib::String (value.toRawUTF8(), TagLib::String::UTF8)));
    };
    forEachKeyedField (t, add);
    if (map.isEmpty())
        return {};

    const juce::String failed = "Couldn't write " + juce::String (specOf (format).name) + " tags.";
    // false asks TagLib not to read audio properties; only the tags are needed.
    TagLib::FileRef ref (file.getFullPathName().toRawUTF8(), false);
    if (ref.isNull())
        return failed;
    // The map's keys replace the file's own property set.
    ref.file()->setProperties (map);
    if (! ref.save())
        return failed;
    return {};
}

namespace
{
// Renames the genre the WAV writer carried as ISGN to IGNR in the file's INFO list, in place.
juce::String renameWavGenre (const juce::File& file)
{
    // The chunks before the audio: the writer puts its INFO list there. Read chunk by chunk, so a
    // master of any length costs a few small reads.
    juce::int64 at = -1;
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return {};
        char riff[4];
        // Only RIFF or RF64 files are searched; anything else returns empty with the file
        // untouched.
        if (in.read (riff, 4) != 4 || (std::memcmp (riff, "RIFF", 4) != 0 && std::memcmp (riff, "RF64", 4) != 0))
            return {};
        const juce::int64 length = in.getTotalLength();
        // Up to the audio; in each INFO list, the carrier's entry.
        findRiffChunk (in, 12, length, [&] (const char* id, juce::int64 list, juce::int64 size)
        {
            // Returning true stops the walk at the audio chunk, since the writer puts its INFO
            // list before it.
            if (std::memcmp (id, "data", 4) == 0)
                return true;
            char type[4];
            // The list's type follows its 8-byte header, so its entries start at list + 12 and end
            // at list + 8 + size, or at the file's end if that comes first.
            if (std::memcmp (id, "LIST", 4) == 0 && in.read (type, 4) == 4 && std::memcmp (type, "INFO", 4) == 0)
                at = findRiffChunk (in, list + 12, std::min (length, list + 8 + size),
                                    [] (const char* key, juce::int64, juce::int64) { return std::memcmp (key, kWavGenreCarrier, 4) == 0; });
            // The outer walk stops as soon as an INFO list holds the carrier.
            return at >= 0;
        });
    }
    if (at < 0)
        return {};
    juce::FileOutputStream out (file);
    // Writes only the four id bytes at `at`; ISGN and IGNR have the same length, so no chunk size
    // changes.
    if (! out.openedOk() || ! out.setPosition (at) || ! out.write ("IGNR", 4))
        return "Couldn't write WAV tags.";
    out.flush();
    return out.getStatus().wasOk() ? juce::String() : juce::String ("Couldn't write WAV tags.");
}
}

juce::String applyContainerTags (const juce::File& file, Format format, const ExportTags& tags)
{
    switch (format)
    {
        case Format::wav:
            // Without a genre no ISGN entry was written, so there is nothing to rename.
            return tags.genre.trim().isEmpty() ? juce::String() : renameWavGenre (file);
        case Format::flac:
            return writeFlacVorbisComments (file, tags);
        case Format::aiff:
            return writeAiffChunks (file, tags);
        case Format::m4a:
        case Format::mp4:
        case Format::mp3:
            return writeTagLibTags (file, format, tags);
        default:
            // Formats whose writer takes every tag while encoding need no edit afterwards.
            return {};
    }
}
}
