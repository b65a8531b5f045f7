#pragma once

#include "Files/SongReaderFormat.h"

namespace vyrAudioIo
{
// Keeps FFmpeg's libraries from printing their complaints about damaged files. Any thread; once.
void silenceFfmpegLibraries();

// Reads M4A/MP4 songs (AAC, ALAC and whatever else FFmpeg's decoders take) through FFmpeg's
// libraries, behind the framework's reader interface, so the player, its read-ahead, the summaries
// and the export take them like any other song. Reads only; writing these files is the stream
// writers' job.
//
// The reader presents the song as the container means it: the encoder's priming before the first
// sample and its padding after the last are left out (the edit list, or iTunes' gapless note), so
// an M4A lines up with the audio it was made from. It seeks to any sample exactly. It is used on
// the read-ahead thread and prints nothing.
class VyrFfmpegAudioFormat final : public VyrSongReaderFormat
{
public:
    VyrFfmpegAudioFormat();

protected:
    std::unique_ptr<juce::AudioFormatReader> openReader (juce::InputStream* source, juce::String& problem) override;
};
}
