#pragma once

#include <juce_core/juce_core.h>

// The framing of MPEG audio (MP3 and its Layer I and II kin): frame headers, runs of them, the
// ID3v2 tags before them and the Xing, Info, VBRI and LAME headers an encoder puts in the first
// frame. The content sniffing and the MPEG audio reader share these, so a file is found to be an
// MP3 by the same rules that then read it.
namespace vyrAudioIo::mpeg
{
// Decoders find the first frame within this many bytes past the tags, so that is where a run of
// frames is looked for.
constexpr int kFirstFrameSearchBytes = 32768;
// A run of four frames of any kind fits in this many bytes.
constexpr int kFrameRunBytes = 16384;

// One frame header, with what must stay the same from frame to frame.
struct FrameHeader
{
    int version = 0; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = 0;   // 1, 2 or 3
    int rateIndex = 0;
    int sampleRate = 0;
    int samplesPerFrame = 0;
    int bytes = 0;     // the whole frame, header included
    bool mono = false; // single-channel mode

    bool sameStream (const FrameHeader& o) const noexcept { return version == o.version && layer == o.layer && rateIndex == o.rateIndex; }
};

// Parses the four bytes at `p` as a frame header; false for anything a decoder would not take as
// one (no sync, reserved version, layer, rate or emphasis, free or bad bit rate).
bool parseFrameHeader (const juce::uint8* p, FrameHeader& h) noexcept;

// True when a run of consistent frames starts at `at`: four in a row, or at least two that run
// exactly to the end of the data (when `holdsTheEnd`) or into a trailing tag.
bool frameRunAt (const juce::uint8* data, size_t size, size_t at, bool holdsTheEnd) noexcept;

// The size of the ID3v2 tag at the start of `head` (header, body and footer) as its header gives
// it, or 0 when none.
juce::int64 id3TagBytes (const juce::uint8* head, size_t size) noexcept;

// Where the audio after the ID3v2 tags at `from` begins (`from` itself when none). A program
// writing into a pipe cannot go back to fill in a tag's size and leaves it 0: such a tag ends where
// its frames end.
juce::int64 skipId3v2Tags (juce::InputStream& in, juce::int64 from);

// What an encoder's header in the first frame says of the stream: a Xing or Info header (with a
// LAME tag naming the encoder's delay and padding), or a VBRI header. A frame holding one carries
// no audio when it counts frames or bytes. `bytesFromFrame` is the size of the file from the
// frame's first byte: a file much longer than the header counts holds files joined after it, and
// its count of frames is not taken.
struct StreamHeader
{
    bool present = false;    // the first frame is the header's, not audio
    juce::int64 frames = -1; // audio frames announced; -1: none
    juce::int64 bytes = 0;   // bytes announced from this frame's first byte to the end of the audio; 0: none
    bool gapless = false;    // a LAME tag gave the delay and padding below
    int delay = 0, padding = 0;
};
StreamHeader readStreamHeader (const juce::uint8* frame, int bytes, const FrameHeader& h, juce::int64 bytesFromFrame) noexcept;
}
