#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// What a file holds, told from its bytes, never from its name: a WAV renamed .mp3 is still a WAV,
// and bytes that merely carry an audio file's extension are no audio. The player and the export
// open the loaded song through this, so a song is decoded by the reader its content calls for.
namespace vyrAudioIo
{
enum class Content
{
    unknown = 0,
    wav,  // RIFF or RF64 with WAVE
    aiff, // FORM with AIFF or AIFC
    flac, // fLaC (also behind ID3 tags)
    ogg,  // OggS
    mp4,  // an ISO media file (ftyp box): M4A/MP4, read through FFmpeg's libraries
    mp3   // ID3 tags and/or a run of consistent MPEG audio frame headers
};

// The content of a stream, read from its current position (at most a few tens of kilobytes past
// any ID3 tags). The stream is left wherever the reading stopped.
Content sniffContent (juce::InputStream& stream);
Content sniffContent (const juce::File& file);

// The display name of a content ("WAV", "AIFF", "FLAC", "Ogg", "M4A/MP4", "MP3").
const char* contentName (Content content) noexcept;

struct OpenedAudio
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    Content content = Content::unknown;
    // The manager's format that reads this content (null when none does): a second reader of the
    // same file comes from it without looking at the bytes again.
    juce::AudioFormat* format = nullptr;
    // Why no reader was made, to follow "Couldn't read <name>: "; empty when `reader` is set. For
    // M4A/MP4 it tells apart a file with no audio track, one whose media data was cut, one in an
    // encoding no decoder here takes and a damaged one.
    juce::String problem;
};

// Registers the readers of songs in `manager`: the framework's WAV, AIFF, FLAC and Ogg Vorbis
// readers, the MPEG audio reader (VyrMpegAudioFormat) and the M4A/MP4 reader
// (VyrFfmpegAudioFormat).
void registerSongFormats (juce::AudioFormatManager& manager);

// Opens `file` with the reader of `manager` that its content calls for (see openReader). Message
// thread or any thread that owns `manager`; reads the file's first bytes twice (a WAV's chunk
// headers three times) at most.
OpenedAudio openByContent (juce::AudioFormatManager& manager, const juce::File& file);

// A reader of `file`, whose content is `content`, through `format` (the manager's reader of that
// content), as openByContent makes it. A song written through a pipe, whose header leaves its
// length open, gets the length of the audio it holds: a FLAC is read by the checked reader
// (CheckedFlacReader.h), which finds it; a WAV or AIFF whose audio size is left open (see
// SoundChunk) holds the whole frames from the start of its audio to the end of the file, short of
// any chunks or ID3v1 tag that end the file after the audio, whole or cut short. A WAV or AIFF is
// read by how its header says its samples are held (see SampleLayout): integer samples in
// containers the framework's reader does not decode are read by the container reader
// (ContainerPcmReader.h), and samples nothing here decodes are refused. Null when the file cannot
// be read; `problem` then says why, to follow "Couldn't read <name>: ".
std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormat& format, Content content, const juce::File& file, juce::String& problem);

// How the samples of an uncompressed song are held, as the fmt chunk of a WAV or the COMM chunk of
// an AIFF before its audio says.
struct SampleLayout
{
    enum class Coding
    {
        unknown,       // no such chunk before the audio: the framework's reader decides alone
        integer,       // PCM, left-justified in its container
        floatingPoint, // IEEE float
        other          // anything else (companded, compressed): the framework's reader decides
    };
    Coding coding = Coding::unknown;
    int channels = 0;
    // The depth the header gives.
    int bits = 0;
    // The bytes that hold each sample: a WAV's block align ÷ channels (the depth's whole bytes when
    // the block align does not divide by the channels), the whole bytes an AIFF's sample size fits.
    int sampleBytes = 0;
    bool bigEndian = false;
    // A WAV's samples of one byte are unsigned; every other sample is signed.
    bool unsignedBytes = false;
    // An AIFF's frame count (COMM); -1 for a WAV.
    juce::int64 frames = -1;

    int frameBytes() const noexcept { return channels * sampleBytes; }
};

// Where the audio of an uncompressed song starts (a RIFF WAV's data chunk, an AIFF's SSND chunk
// past its offset), whether its header leaves its size open, and how its samples are held. `start`
// is -1 when the chunks lead past the end of the file without reaching the audio (a damaged size
// in the fmt chunk, say); any other file gets 0 (RF64 keeps its sizes elsewhere, and only its
// layout is read).
struct SoundChunk
{
    juce::int64 start = 0;
    // The bytes of audio the header announces (an AIFF's SSND size short of its offset and block
    // size).
    juce::int64 size = 0;
    // A program writing into a pipe cannot go back to fill in the sizes, so it writes a
    // placeholder: FFmpeg's 0xFFFFFFFF, or a size just under 2 GiB (sox, GStreamer, arecord). Any
    // size of 0x7F000000 bytes or more that the file does not hold is taken for one, and the audio
    // runs to the end of the file.
    bool lengthOpen = false;
    SampleLayout layout;
};
SoundChunk soundChunk (const juce::File& file, Content content);

// The bytes of one frame of the song `reader` reads: its layout's where one was read, else the
// framework reader's own count.
juce::int64 frameBytesOf (const SoundChunk& sound, const juce::AudioFormatReader& reader) noexcept;
}
