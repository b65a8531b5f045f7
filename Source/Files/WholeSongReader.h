#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include "Files/ContentFormat.h"

// Reading a song from its first frame to its last, for the summaries and the export: a read that
// fails there means the song is cut short or damaged, which must never pass as silence.
namespace vyrAudioIo
{
struct WholeSong
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    // False where the reader's length is only its guess from the file's size (an MP3 without a
    // length header): its decoder may run out before that on a whole song, so a failed read there
    // says nothing.
    bool exactLength = true;
};

// The reader for a whole song: the one `opened` holds (for FLAC the checked reader, which fails a
// read the stream cannot give). Takes `opened.reader`.
WholeSong wholeSongReader (OpenedAudio& opened, const juce::File& file);
}
