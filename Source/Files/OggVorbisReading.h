#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace vyrAudioIo
{
// Opens the Ogg Vorbis song `in` holds through the framework's reader (`format`), with two mends:
// - A chained Ogg (songs joined end to end, a stream recording) whose links differ in sample rate
//   or channel count is refused with the reason: the framework's reader takes the first link's
//   rate and channels for the whole stream, which plays a later link at the wrong speed, copies a
//   channel it lacks, or reads past the channels it has. So is a chain in which two links share a
//   stream number (a file joined to itself), of which that reader plays the first link alone.
//   Links that agree read whole, as before.
// - Vorbis stores three to eight channels with the centre between the front pair (L, C, R, ...):
//   the channels are handed out in the order of every other format here (front left, front right,
//   centre, LFE, back and side pairs), so channels 1 and 2 are the front pair.
// Null when the file cannot be read; `problem` then says why, to follow "Couldn't read <name>: ",
// unless it is the framework's reader that refuses the file (`problem` is then left empty).
std::unique_ptr<juce::AudioFormatReader> openOggVorbisReader (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> in, juce::String& problem);
}
