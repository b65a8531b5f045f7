#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include "Files/ContentFormat.h"

namespace vyrAudioIo
{
// A FLAC reader that fails a read when the stream cannot give the samples asked for: it ends
// before the length its header announced, a stretch of it is missing, or a frame fails its
// checksum. The framework's reader hands out silence in all three cases. Samples come out exactly
// as the framework's reader gives them. Null when the stream is no FLAC or announces no length
// (then there is nothing to hold it to). Takes `stream` in every case.
std::unique_ptr<juce::AudioFormatReader> openCheckedFlacReader (std::unique_ptr<juce::InputStream> stream);

// The reader that decodes a song from start to end for the summaries and the export: the checked
// reader above for FLAC (when it opens), otherwise the one `opened` holds. Takes `opened.reader`.
std::unique_ptr<juce::AudioFormatReader> wholeSongReader (OpenedAudio& opened, const juce::File& file);
}
