#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

// What file loading and export share: the export formats, the tag record, the writer settings and
// the rules that turn the export card's choices into them. Plain data and free functions.
namespace vyrAudioIo
{
enum class Format : int
{
    wav = 0,
    aiff,
    flac,
    ogg,
    m4a,
    mp4,
    mp3,
    none
};

struct FormatSpec
{
    Format format;
    const char* name;      // display name
    const char* extension; // without the dot
};

extern const FormatSpec kSpecs[7];
extern const double kRateHz[7];  // 0 = the source rate
extern const int kKbpsValues[4]; // kbit/s

// The row of a format, its value clamped into the seven written formats.
const FormatSpec& specOf (Format format) noexcept;

struct ExportTags
{
    juce::String title, artist, album, track, year, genre, isrc, comment;
};

struct ExportInfo : ExportTags
{
    bool redBook = false;
    int sampleRateChoice = 0;
    int bitDepthChoice = 1;
    int bitRateChoice = 3;
    juce::String defaultTitle;
    bool titleEdited = false;
    juce::File lastExportFolder; // where the last export was written (empty before the first)

    // Follows a newly loaded file's name unless the user typed a title of their own.
    void seedFromFileName (const juce::String& fileName);
};

struct WriterConfig
{
    double sampleRate = 44100.0;
    int channels = 2;
    int bitDepth = 24;
    int kbps = 320;
    juce::StringPairArray metadata { false };
};

// Output rate, depth, dither and bit rate resolved from the export card's choices.
struct ExportSettings
{
    double sampleRate = 44100.0;
    int bitDepth = 24;
    bool dither = false;
    int kbps = 320;
};
ExportSettings resolveExportSettings (const ExportInfo& info, Format format, double sourceRate);

Format formatFromExtension (juce::String extension);
bool isLoadableFile (const juce::File& file);
// The file-chooser patterns of the files isLoadableFile accepts.
constexpr const char* kLoadablePatterns = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3;*.m4a;*.mp4";
juce::File chosenFile (const juce::FileChooser& chooser);
juce::File chosenSaveFile (const juce::FileChooser& chooser);
juce::File findLameExecutable();
bool canWrite (Format format);
juce::String cannotWriteReason (Format format);

// "Couldn't create <name> (<why>)": why names the folder and what is wrong with it (missing, not a
// folder, not writable), else the system's own reason for the failed open.
juce::String cannotCreateText (const juce::File& file, const juce::String& systemReason);
juce::String suggestedFileName (const juce::String& sourceName, Format format, const juce::String& title);

// Where a save dialog starts: the last folder used, else the song's folder, else the user's Music
// folder, else the home folder; the first of them that exists as a folder.
juce::File exportStartFolder (const juce::File& lastFolder, const juce::File& song);

// Where an export chosen in a save dialog goes: an unknown extension becomes the fallback format
// (WAV unless given) with that format's extension. When that change names another file that already exists, the caller must
// ask before overwriting it (the dialog only asked about the name the user typed).
struct ExportTarget
{
    juce::File file;
    Format format = Format::wav;
    bool replacesOtherFile = false;
};
ExportTarget exportTargetFor (const juce::File& chosen, Format fallback = Format::wav);

// What identifies the bytes of a file without reading them: whether it exists, its size, its
// modification and status-change times to the nanosecond and where it sits on its file system. A
// file moved away, deleted, replaced or rewritten gets another stamp, also when its size stays and
// its modification time is set back: the system moves the status-change time on with every write
// and no program can set it back. Reading a file changes none of it. One stat call; message thread.
struct FileStamp
{
    bool exists = false;
    juce::int64 size = 0, modifiedNs = 0, changedNs = 0, inode = 0, device = 0;
    bool operator== (const FileStamp& o) const noexcept
    {
        return exists == o.exists && size == o.size && modifiedNs == o.modifiedNs && changedNs == o.changedNs && inode == o.inode && device == o.device;
    }
    bool operator!= (const FileStamp& o) const noexcept { return ! (*this == o); }
};
FileStamp stampOf (const juce::File& file);

// True when both name one existing file, however each is named or reached (symbolic or hard
// links, "..", another spelling of the path): the same file system object, not the same string.
bool sameFile (const juce::File& a, const juce::File& b);
// Why an export may not replace the song it masters: "<name> is the song being mastered: choose
// another name."
juce::String songItselfText (const juce::String& songName);

// Which channels of a file of `channels` channels are played and exported, for a file of more
// than two: "channels 1 and 2 of 6; channels 3 to 6 are left out"; empty for one or two.
juce::String channelUseText (int channels);

// True when the volume holding `file` (or its nearest existing folder) has all but run out of
// room: a write that failed there failed for a full disk.
bool volumeIsFull (const juce::File& file);

// Walks the RIFF chunks of `in` that start at `from` and lie before `end` (the first chunk after
// a WAVE header's form type starts at 12; the sub-chunks of a LIST 12 bytes into it): calls
// `stop (id, at, size)` with each chunk's four-character id, the position of its header and the
// size of its body. Returns the position of the first chunk `stop` takes, or -1 when the chunks
// run out or past the end without one. With `bigEndian` it walks an AIFF's chunks, whose sizes
// are big-endian and which are laid out the same way.
juce::int64 findRiffChunk (juce::InputStream& in, juce::int64 from, juce::int64 end,
                           const std::function<bool (const char* id, juce::int64 at, juce::int64 size)>& stop,
                           bool bigEndian = false);
}
