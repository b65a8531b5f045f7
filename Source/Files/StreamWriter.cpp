/*
 * Opens an export file and returns a StreamWriter for its format. WAV, AIFF, FLAC and Ogg use the
 * framework's writers; MP3 uses the LAME writer when its executable is found; anything else, or
 * MP3 that LAME can't take, goes to FfmpegStreamWriter. A CheckedOutputStream wraps each
 * framework-written file and records failures and bytes in an Outcome shared with the
 * JuceStreamWriter. The framework writer owns and deletes the stream, so finish() reads that
 * Outcome after the stream is gone.
 */
#include "Files/StreamWriter.h"
#include "Files/FfmpegStreamWriter.h"

namespace vyrAudioIo
{
CheckedOutputStream::CheckedOutputStream (std::unique_ptr<juce::OutputStream> s, std::shared_ptr<Outcome> o)
    : inner (std::move (s))
    , outcome (std::move (o))
{
}

CheckedOutputStream::~CheckedOutputStream()
{
    // Flushing here records a failure of the last buffered bytes before finish() reads the
    // outcome, since the stream dies with the framework writer.
    flush();
}

void CheckedOutputStream::checkStatus()
{
    // Only a file stream reports a status; for other streams only failed writes and seeks are
    // recorded.
    if (auto* file = dynamic_cast<juce::FileOutputStream*> (inner.get()))
        if (file->getStatus().failed())
            outcome->failed = true;
}

void CheckedOutputStream::flush()
{
    inner->flush();
    checkStatus();
}

bool CheckedOutputStream::setPosition (juce::int64 position)
{
    const bool ok = inner->setPosition (position);
    if (! ok)
        outcome->failed = true;
    checkStatus();
    return ok;
}

juce::int64 CheckedOutputStream::getPosition()
{
    return inner->getPosition();
}

bool CheckedOutputStream::write (const void* data, size_t numBytes)
{
    const bool ok = inner->write (data, numBytes);
    if (ok)
        outcome->bytes += (juce::int64) numBytes;
    else
        outcome->failed = true;
    return ok;
}

JuceStreamWriter::JuceStreamWriter (std::unique_ptr<juce::AudioFormatWriter> w, std::shared_ptr<CheckedOutputStream::Outcome> o,
                                    const juce::String& name, bool needs)
    : writer (std::move (w))
    , outcome (std::move (o))
    , fileName (name)
    , needsOutput (needs)
{
    // Integer files of up to 24 bits get their samples rounded here; roundToBits stays 0 for float
    // or deeper files, which take the float path.
    if (writer != nullptr && ! writer->isFloatingPoint() && writer->getBitsPerSample() <= 24)
        roundToBits = writer->getBitsPerSample();
}

namespace
{
constexpr int kRoundBlock = 4096;

// Rounds to the nearest step of a `bits`-bit integer, clipped to its range, and left-justifies
// the result in 32 bits as the framework's integer writers take it. NaN becomes 0.
void roundToSteps (int* dest, const float* src, int numFrames, int bits) noexcept
{
    // At 16 bits the scale is 32768: 0.5 becomes 16384, shifted left 16; 1.0 gives 32768, above
    // top, and is clipped to 32767.
    const double scale = (double) (1 << (bits - 1));
    const double top = scale - 1.0, bottom = -scale;
    const int shift = 32 - bits;
    for (int i = 0; i < numFrames; ++i)
    {
        const double v = (double) src[i] * scale;
        // Every comparison with NaN is false, so NaN falls through to 0.0.
        const double clipped = v > top ? top : (v >= bottom ? v : (v < bottom ? bottom : 0.0));
        dest[i] = (int) ((juce::uint32) (int) std::lrint (clipped) << shift);
    }
}
}

bool JuceStreamWriter::write (const juce::AudioBuffer<float>& buffer, int numFrames)
{
    if (writer == nullptr)
        return false;
    if (numFrames <= 0)
        return true;
    if (buffer.getNumChannels() < 1 || numFrames > buffer.getNumSamples())
        return false;
    // A mono buffer feeds both channels of a stereo file.
    const float* channels[2] = { buffer.getReadPointer (0), buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1)) };
    const int numChannels = (int) std::min (2u, (unsigned int) writer->getNumChannels());
    if (roundToBits == 0)
        return writer->writeFromFloatArrays (channels, numChannels, numFrames) && ! outcome->failed;

    // Two blocks of ints, one per channel, so a long buffer is rounded and written a block at a
    // time.
    rounded.resize ((size_t) (2 * kRoundBlock));
    for (int done = 0; done < numFrames;)
    {
        const int n = std::min (kRoundBlock, numFrames - done);
        // The framework writer takes a null-terminated array of channel pointers and reads only as
        // many channels as it has.
        const int* ints[3] = { rounded.data(), rounded.data() + kRoundBlock, nullptr };
        for (int ch = 0; ch < numChannels; ++ch)
            roundToSteps (rounded.data() + ch * kRoundBlock, channels[ch] + done, n, roundToBits);
        // A write can report success after the file stream has failed, so the shared outcome is
        // checked after each block.
        if (! writer->write (ints, n) || outcome->failed)
            return false;
        done += n;
    }
    return true;
}

juce::String JuceStreamWriter::finish()
{
    // Deleting the framework writer completes the file (and runs an external encoder).
    writer.reset();
    if (outcome->failed)
        return "Failed while writing " + fileName;
    // Zero bytes after an external encoder has run means it produced no file.
    if (needsOutput && outcome->bytes <= 0)
        return "Failed to finalise the AAC/MP3 file.";
    return {};
}

namespace
{
std::unique_ptr<CheckedOutputStream> openStream (const juce::File& file, std::shared_ptr<CheckedOutputStream::Outcome> outcome,
                                                juce::String& error)
{
    // Deleting first makes the stream start on an empty file rather than after an existing file's
    // contents.
    file.deleteFile();
    auto fos = std::make_unique<juce::FileOutputStream> (file, 32768);
    if (! fos->openedOk())
    {
        error = cannotCreateText (file, fos->getStatus().getErrorMessage());
        return nullptr;
    }
    return std::make_unique<CheckedOutputStream> (std::move (fos), std::move (outcome));
}

int oggQualityIndex (juce::AudioFormat& format, int kbps)
{
    const auto options = format.getQualityOptions();
    if (options.isEmpty())
        return 9;
    const int wanted = juce::jlimit (64, 500, kbps);
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < options.size(); ++i)
    {
        // Each option's text is read for its leading number, and the option nearest the clamped
        // bitrate wins, the earlier one on a tie; a request for 40 kbps is taken as 64.
        const int d = std::abs (options[i].getIntValue() - wanted);
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
}

std::unique_ptr<StreamWriter> createWriter (const juce::File& file, Format format, const WriterConfig& config, juce::String& error)
{
    error.clear();
    // A channel count below 2 becomes mono and any other becomes stereo; a rate of 0 or less falls
    // back to 44100 Hz.
    const int channels = config.channels < 2 ? 1 : 2;
    const double rate = config.sampleRate > 0.0 ? config.sampleRate : 44100.0;
    const juce::String name = specOf (format).name;

    if (! canWrite (format))
    {
        error = cannotWriteReason (format);
        return nullptr;
    }

    if (format == Format::wav || format == Format::aiff || format == Format::flac || format == Format::ogg)
    {
        auto outcome = std::make_shared<CheckedOutputStream::Outcome>();
        auto stream = openStream (file, outcome, error);
        if (stream == nullptr)
            return nullptr;

        std::unique_ptr<juce::AudioFormat> af;
        int bits = config.bitDepth, quality = 0;
        // AIFF takes at most 24 bits, and FLAC 16 to 24 bits at quality option 8. Ogg passes 32
        // bits and a quality index chosen from the bitrate.
        switch (format)
        {
            case Format::wav:
                af = std::make_unique<juce::WavAudioFormat>();
                break;
            case Format::aiff:
                af = std::make_unique<juce::AiffAudioFormat>();
                bits = std::min (bits, 24);
                break;
            case Format::flac:
                af = std::make_unique<juce::FlacAudioFormat>();
                bits = juce::jlimit (16, 24, bits);
                quality = 8;
                break;
            default:
                af = std::make_unique<juce::OggVorbisAudioFormat>();
                bits = 32;
                quality = oggQualityIndex (*af, config.kbps);
                break;
        }

        std::unique_ptr<juce::AudioFormatWriter> w (af->createWriterFor (stream.get(), rate, (unsigned int) channels, bits, config.metadata, quality));
        if (w == nullptr)
        {
            // The stream is still owned here, so it is closed before the half-made file is
            // deleted.
            stream.reset();
            file.deleteFile();
            error = "Couldn't open a " + name + " writer.";
            return nullptr;
        }
        stream.release(); // the framework writer owns it now
        return std::make_unique<JuceStreamWriter> (std::move (w), outcome, file.getFileName(), false);
    }

    if (format == Format::mp3)
    {
        const auto lame = findLameExecutable();
        if (lame.existsAsFile())
        {
            auto outcome = std::make_shared<CheckedOutputStream::Outcome>();
            auto stream = openStream (file, outcome, error);
            if (stream == nullptr)
                return nullptr;
            juce::LAMEEncoderAudioFormat af (lame);
            // An unlisted bitrate finds index -1 and falls back to option 0.
            const int index = std::max (0, af.getQualityOptions().indexOf (juce::String (config.kbps) + " Kb/s CBR"));
            std::unique_ptr<juce::AudioFormatWriter> w (af.createWriterFor (stream.get(), rate, (unsigned int) channels, 16, config.metadata, index));
            if (w != nullptr)
            {
                stream.release();
                return std::make_unique<JuceStreamWriter> (std::move (w), outcome, file.getFileName(), true);
            }
            // When the LAME writer can't be made, the stream is closed and the request falls
            // through to FfmpegStreamWriter.
            stream.reset();
        }
    }

    auto w = std::make_unique<FfmpegStreamWriter>();
    const auto text = w->open (file, format, rate, channels, config.kbps);
    if (text.isNotEmpty())
    {
        error = text;
        return nullptr;
    }
    return w;
}
}
