/*
 * Hands over the opened reader, counting its length exact except for an MP3 that
 * mp3AnnouncesLength rejects.
 */
#include "Files/WholeSongReader.h"

namespace vyrAudioIo
{
WholeSong wholeSongReader (OpenedAudio& opened, const juce::File& file)
{
    WholeSong song;
    song.reader = std::move (opened.reader);
    song.exactLength = opened.content != Content::mp3 || mp3AnnouncesLength (file);
    return song;
}
}
