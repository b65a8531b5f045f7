/*
 * Implements the helpers that file loading and export share: lookups in the format table, the
 * export card's choices turned into writer settings, extension parsing, file-chooser results,
 * start folders and names, error texts, file identity from stat, and a RIFF/AIFF chunk walker. An
 * export runs through exportTargetFor, which turns the chosen file into a format, and then
 * resolveExportSettings, which turns ExportInfo and the source rate into rate, depth, dither and
 * bit rate. No mutable state is shared. The constant tables are indexed by the Format enum's
 * value.
 */
#include "Files/AudioIo.h"

#include <sys/stat.h>

namespace vyrAudioIo
{
// The row order must match the Format values 0..6, because specOf and exportTargetFor index this
// table by (int) format.
const FormatSpec kSpecs[7] = {
    { Format::wav, "WAV", "wav" },
    { Format::aiff, "AIFF", "aiff" },
    { Format::flac, "FLAC", "flac" },
    { Format::ogg, "OGG", "ogg" },
    { Format::m4a, "M4A", "m4a" },
    { Format::mp4, "MP4", "mp4" },
    { Format::mp3, "MP3", "mp3" },
};

// Choices above 6 clamp to 192000; index 0 is never read, because choice 0 takes the source rate.
const double kRateHz[7] = { 0.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
const int kKbpsValues[4] = { 128, 192, 256, 320 };

const FormatSpec& specOf (Format format) noexcept
{
    // Format::none (7) clamps to row 6, so it gets MP3's name and extension.
    return kSpecs[juce::jlimit (0, 6, (int) format)];
}

void ExportInfo::seedFromFileName (const juce::String& fileName)
{
    const auto base = juce::File::createFileWithoutCheckingPath (fileName).getFileNameWithoutExtension();
    if (base.isEmpty())
        return;
    // The title follows the file name only while it is empty or still equals the previous default.
    // For example, loading a.wav and then b.wav with no edit changes the title from "a" to "b".
    if (! titleEdited && (title.isEmpty() || title == defaultTitle))
        title = base;
    defaultTitle = base;
}

ExportSettings resolveExportSettings (const ExportInfo& info, Format format, double sourceRate)
{
    // A source rate of zero or below counts as 44.1 kHz.
    const double source = sourceRate > 0.0 ? sourceRate : 44100.0;
    const bool lossy = format == Format::m4a || format == Format::mp4 || format == Format::mp3;
    ExportSettings s;
    s.kbps = kKbpsValues[juce::jlimit (0, 3, info.bitRateChoice)];

    // Red Book overrides the format and the other choices, but kbps still comes from the bit-rate
    // choice.
    if (info.redBook)
    {
        s.sampleRate = 44100.0;
        s.bitDepth = 16;
        s.dither = true;
        return s;
    }

    s.sampleRate = info.sampleRateChoice >= 1 ? kRateHz[std::min (6, info.sampleRateChoice)] : source;
    // Lossy formats keep only 44.1 or 48 kHz. A 96 kHz choice for MP3 gives 48000 from a 48 kHz
    // source and 44100 from any other source.
    if (lossy && s.sampleRate != 44100.0 && s.sampleRate != 48000.0)
        s.sampleRate = source == 48000.0 ? 48000.0 : 44100.0;
    // Vorbis encodes rates up to 192 kHz: a song above that is delivered at 48 kHz.
    if (format == Format::ogg && s.sampleRate > 192000.0)
        s.sampleRate = 48000.0;

    const int choice = info.bitDepthChoice;
    switch (format)
    {
        case Format::wav:
            // Choice 0 gives 16 bits, choice 2 gives 32, and anything else gives 24.
            s.bitDepth = choice == 0 ? 16 : (choice == 2 ? 32 : 24);
            break;
        case Format::aiff:
        case Format::flac:
            s.bitDepth = choice == 0 ? 16 : 24;
            break;
        case Format::ogg:
            s.bitDepth = 32;
            break;
        // The lossy formats report 16.
        default:
            s.bitDepth = 16;
            break;
    }
    // Dither is on for every lossy format and for 16-bit PCM, and never for OGG. WAV at 16 bits
    // dithers; FLAC at 24 bits does not.
    s.dither = lossy || (format != Format::ogg && s.bitDepth == 16);
    return s;
}

Format formatFromExtension (juce::String extension)
{
    // Any number of leading dots is stripped and the match ignores case, so ".WAV" gives wav.
    while (extension.startsWithChar ('.'))
        extension = extension.substring (1);
    extension = extension.toLowerCase();
    if (extension == "wav")
        return Format::wav;
    if (extension == "aif" || extension == "aiff")
        return Format::aiff;
    if (extension == "flac")
        return Format::flac;
    if (extension == "ogg")
        return Format::ogg;
    if (extension == "m4a")
        return Format::m4a;
    if (extension == "mp4")
        return Format::mp4;
    if (extension == "mp3")
        return Format::mp3;
    return Format::none;
}

bool isLoadableFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    auto ext = file.getFileExtension();
    while (ext.startsWithChar ('.'))
        ext = ext.substring (1);
    // The match ignores case, so "MP3" is accepted.
    return juce::StringArray { "wav", "aif", "aiff", "flac", "ogg", "mp3", "m4a", "mp4" }.contains (ext, true);
}

juce::File chosenFile (const juce::FileChooser& chooser)
{
    const auto f = chooser.getResult();
    // A cancelled chooser or a file that no longer exists yields an empty File.
    if (f.getFullPathName().isNotEmpty() && f.existsAsFile())
        return f;
    return {};
}

juce::File chosenSaveFile (const juce::FileChooser& chooser)
{
    const auto url = chooser.getURLResult();
    // The URL result's local file is preferred; getResult is the fallback.
    if (url.isLocalFile())
    {
        const auto f = url.getLocalFile();
        if (f.getFullPathName().isNotEmpty())
            return f;
    }
    return chooser.getResult();
}

juce::File findLameExecutable()
{
    // The first existing path in this fixed order wins.
    for (auto* path : { "/opt/homebrew/bin/lame", "/usr/local/bin/lame", "/opt/local/bin/lame", "/usr/bin/lame" })
    {
        const juce::File f (path);
        if (f.existsAsFile())
            return f;
    }
    return {};
}

bool canWrite (Format format)
{
    // Only Format::none, or a value outside the seven written formats, is refused.
    return (int) format >= 0 && (int) format <= 6;
}

juce::String cannotWriteReason (Format format)
{
    if (canWrite (format))
        return {};
    return juce::String (specOf (format).name) + " export is not available.";
}

juce::String cannotCreateText (const juce::File& file, const juce::String& systemReason)
{
    const auto folder = file.getParentDirectory();
    const auto path = folder.getFullPathName();
    juce::String why;
    // Folder problems are checked first; the system's reason is used only when the folder itself
    // looks usable.
    if (! folder.exists())
        why = "folder " + path + " does not exist";
    else if (! folder.isDirectory())
        why = path + " is not a folder";
    else if (! folder.hasWriteAccess())
        why = "folder " + path + " is not writable";
    else if (systemReason.isNotEmpty())
        why = systemReason + " in folder " + path;
    else
        why = "in folder " + path;
    return "Couldn't create " + file.getFileName() + " (" + why + ")";
}

juce::File exportStartFolder (const juce::File& lastFolder, const juce::File& song)
{
    // An empty song path gives an empty File, which the loop skips.
    const juce::File song0 = song.getFullPathName().isNotEmpty() ? song.getParentDirectory() : juce::File();
    for (const auto& folder : { lastFolder, song0, juce::File::getSpecialLocation (juce::File::userMusicDirectory) })
        if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
            return folder;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::String suggestedFileName (const juce::String& sourceName, Format format, const juce::String& title)
{
    auto base = juce::File::createLegalFileName (title.trim());
    // Trailing dots are dropped, trimming again after each one. For example, the title "Mix."
    // becomes "Mix_VYR_Master.wav" for WAV.
    while (base.endsWithChar ('.'))
        base = base.dropLastCharacters (1).trim();
    if (base.isEmpty())
        base = juce::File::createFileWithoutCheckingPath (sourceName).getFileNameWithoutExtension();
    if (base.isEmpty())
        base = "master";
    return base + "_VYR_Master." + specOf (format).extension;
}

ExportTarget exportTargetFor (const juce::File& chosen, Format fallback)
{
    ExportTarget t;
    t.file = chosen;
    t.format = formatFromExtension (chosen.getFileExtension());
    if (t.format == Format::none)
    {
        // A fallback outside the written range becomes WAV.
        t.format = ((int) fallback >= 0 && (int) fallback < 7) ? fallback : Format::wav;
        t.file = chosen.withFileExtension (kSpecs[(int) t.format].extension);
        // This is set only when the extension changed and a file of the new name already exists.
        t.replacesOtherFile = t.file != chosen && t.file.exists();
    }
    return t;
}

FileStamp stampOf (const juce::File& file)
{
    FileStamp stamp;
    struct stat info {};
    // An empty path, a failed stat or a file that is not regular leaves the default stamp, whose
    // exists is false.
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return stamp;
#if JUCE_MAC
    const auto& modified = info.st_mtimespec;
    const auto& changed = info.st_ctimespec;
#else
    const auto& modified = info.st_mtim;
    const auto& changed = info.st_ctim;
#endif
    stamp.exists = true;
    stamp.size = (juce::int64) info.st_size;
    // Seconds times 10^9 plus nanoseconds, computed in 64 bits.
    stamp.modifiedNs = (juce::int64) modified.tv_sec * 1000000000 + (juce::int64) modified.tv_nsec;
    stamp.changedNs = (juce::int64) changed.tv_sec * 1000000000 + (juce::int64) changed.tv_nsec;
    stamp.inode = (juce::int64) info.st_ino;
    stamp.device = (juce::int64) info.st_dev;
    return stamp;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    const auto x = stampOf (a);
    const auto y = stampOf (b);
    // Only inode and device are compared; sizes and times are ignored.
    return x.exists && y.exists && x.inode == y.inode && x.device == y.device;
}

juce::String songItselfText (const juce::String& songName)
{
    return songName + " is the song being mastered: choose another name.";
}

juce::String channelUseText (int channels)
{
    if (channels <= 2)
        return {};
    const juce::String n (channels);
    // For example, 3 gives "channels 1 and 2 of 3; channel 3 is left out".
    return "channels 1 and 2 of " + n + "; " + (channels == 3 ? juce::String ("channel 3 is") : "channels 3 to " + n + " are") + " left out";
}

bool volumeIsFull (const juce::File& file)
{
    // Less than a megabyte: the writers buffer 32 kB, so a write refused for room leaves at most
    // about that much behind.
    constexpr juce::int64 kNearlyNothing = 1 << 20;
    auto existing = file;
    // This climbs to the nearest existing ancestor and stops at the root, whose parent is itself.
    while (! existing.exists() && existing != existing.getParentDirectory())
        existing = existing.getParentDirectory();
    return existing.exists() && existing.getBytesFreeOnVolume() < kNearlyNothing;
}

juce::int64 findRiffChunk (juce::InputStream& in, juce::int64 from, juce::int64 end,
                           const std::function<bool (const char* id, juce::int64 at, juce::int64 size)>& stop,
                           bool bigEndian)
{
    for (juce::int64 at = from; at + 8 <= end;)
    {
        char id[4];
        // A failed seek or a short read of the id ends the walk with -1.
        if (! in.setPosition (at) || in.read (id, 4) != 4)
            return -1;
        // The size is read as an unsigned 32-bit value, so a size with its top bit set stays
        // positive.
        const auto size = (juce::int64) (juce::uint32) (bigEndian ? in.readIntBigEndian() : in.readInt());
        if (stop (id, at, size))
            return at;
        // Odd bodies carry a pad byte. For example, a chunk at 12 of size 5 puts the next one at
        // 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    return -1;
}
}
