#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include "Files/ContentFormat.h"

// Reading a song from its first frame to its last, for the summaries and the export: a read that
// fails there means the song is cut short or damaged, which must never pass as silence.
namespace vyrAudioIo
{
// A FLAC reader that fails a read when the stream cannot give the samples asked for: it ends
// before the length its header announced, a stretch of it is missing, or a frame fails its
// checksum. The framework's reader hands out silence in all three cases. Samples come out exactly
// as the framework's reader gives them. Null when the stream is no FLAC or its header cannot be
// read to its end; a header that announces no length gives a reader of no length. Takes `stream`
// in every case.
std::unique_ptr<juce::AudioFormatReader> openCheckedFlacReader (std::unique_ptr<juce::InputStream> stream);

struct WholeSong
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    // False where the reader's length is only its guess from the file's size (an MP3 without a
    // length header): its decoder may run out before that on a whole song, so a failed read there
    // says nothing.
    bool exactLength = true;
};

// The reader for a whole song: the checked reader above for FLAC (null when it does not open: the
// file is damaged), otherwise the one `opened` holds. Takes `opened.reader`.
WholeSong wholeSongReader (OpenedAudio& opened, const juce::File& file);
}
