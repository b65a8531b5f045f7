#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace vyrAudioIo
{
// A FLAC reader that fails a read when the stream cannot give the samples asked for: it ends
// before its length, a stretch of it is missing, or a frame fails its checksum. The framework's
// reader hands out silence in all three cases. Samples come out exactly as the framework's reader
// gives them.
//
// Its length is the one the header announces. A header that leaves the length open (0, as a
// program writing to a pipe must leave it) gets the length of the frames the stream holds, found
// from its last frames, not by decoding it all: the stream must end in a whole frame (a frame cut
// in the middle, or bytes after the last frame, make it damaged).
//
// Null when the stream is no FLAC, its header cannot be read to its end, or its open length cannot
// be found; `readStreamInfo` then tells whether the header's stream description was read (the
// file is FLAC, but damaged or incomplete). Takes `stream` in every case.
std::unique_ptr<juce::AudioFormatReader> openCheckedFlacReader (std::unique_ptr<juce::InputStream> stream, bool* readStreamInfo = nullptr);
}
