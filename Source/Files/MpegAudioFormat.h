#pragma once

#include "Files/SongReaderFormat.h"

namespace vyrAudioIo
{
// Reads MPEG audio songs (MP3: MPEG-1, 2 and 2.5, Layers I, II and III) with FFmpeg's decoders,
// behind the framework's reader interface, so the player, its read-ahead, the summaries and the
// export take them like any other song. Reads only.
//
// The song's length is counted, never guessed: opening a song walks every frame of the file once
// (reading only their headers), so a song written without a Xing or Info header (a VBR encoder
// writing into a pipe) is whole, a song cut short is the frames it still holds, and frames that go
// on past the header's count (files joined after it, a count that was an estimate) are played.
// A song whose header counts more frames and bytes than the file holds is refused as cut short,
// and one that goes on in frames of another rate or layer (songs of two kinds joined) is refused
// as such.
//
// Like every gapless player, the reader leaves out what a LAME tag names as the encoder's delay
// (and the decoder's own) before the song and its padding after it, so an MP3 lines up with the
// audio it was made from; a song without the tag plays every decoded sample. It seeks to any
// sample exactly: a jump decodes a few frames before the target, as the bit reservoir and the
// filter banks need them, and gives the samples a read from the start gives.
class VyrMpegAudioFormat final : public VyrSongReaderFormat
{
public:
    VyrMpegAudioFormat();

protected:
    std::unique_ptr<juce::AudioFormatReader> openReader (juce::InputStream* source, juce::String& problem) override;
};
}
