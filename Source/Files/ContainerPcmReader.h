#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include "Files/ContentFormat.h"

namespace vyrAudioIo
{
// A reader of integer samples held left-justified in containers of one to four bytes, as a WAV or
// AIFF holds samples whose depth is no whole number of bytes (12 or 20 bits) or whose container is
// wider than their depth (24 bits in 4 bytes). The framework's readers count a frame as
// channels × bits ÷ 8 bytes and hand out silence for any depth other than 8, 16, 24 or 32, so such
// a song is read here instead: each container whole, as the depth it spans, which gives a sample
// exactly what the framework's reader gives the same bytes as a song of the container's depth.
//
// `described` is the framework's reader of the same file: its rate, channels, name and metadata are
// taken over. The audio starts at byte `start` of `stream` and holds `length` frames of
// `layout.frameBytes()` bytes. A read the stream cannot give in full fails (the rest is silence).
std::unique_ptr<juce::AudioFormatReader> openContainerPcmReader (std::unique_ptr<juce::InputStream> stream, const juce::AudioFormatReader& described,
                                                                 const SampleLayout& layout, juce::int64 start, juce::int64 length);
}
