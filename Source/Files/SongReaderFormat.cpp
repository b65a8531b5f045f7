/*
 * Makes a reader for one of this program's own song formats and says why a song can't be read. The
 * framework's two-argument call forwards here; the subclass's openReader does the reading.
 */
#include "Files/SongReaderFormat.h"

namespace vyrAudioIo
{
VyrSongReaderFormat::VyrSongReaderFormat (const juce::String& name, const juce::StringArray& extensions, const char* damagedText)
    : juce::AudioFormat (name, extensions)
    , damaged (damagedText)
{
}

juce::AudioFormatReader* VyrSongReaderFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    juce::String problem;
    return createReaderFor (source, deleteStreamIfOpeningFails, problem);
}

juce::AudioFormatReader* VyrSongReaderFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails, juce::String& problem)
{
    problem.clear();
    if (source == nullptr)
    {
        problem = damaged;
        return nullptr;
    }
    // A reader that comes back with a problem set still counts as a failure. It is dropped here,
    // and an empty problem becomes the `damaged` text.
    auto reader = openReader (source, problem);
    if (reader != nullptr && problem.isEmpty())
        return reader.release();
    if (reader != nullptr && ! deleteStreamIfOpeningFails)
        reader->input = nullptr; // the caller keeps its stream
    if (problem.isEmpty())
        problem = damaged;
    return nullptr;
}
}
