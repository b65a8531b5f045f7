#include "Files/ResampleCopy.h"

#include <soxr.h>

namespace vyrAudioIo
{
namespace
{
constexpr int kOutBlock = 8192;
}

void addDither (juce::AudioBuffer<float>& buffer, int numFrames, juce::Random& random) noexcept
{
    constexpr float step = 1.0f / 32768.0f;
    for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
    {
        auto* d = buffer.getWritePointer (ch);
        for (int i = 0; i < numFrames; ++i)
        {
            const float a = random.nextFloat();
            const float b = random.nextFloat();
            d[i] += (a - b) * step;
        }
    }
}

juce::int64 resampledLength (juce::int64 length, double sourceRate, double targetRate) noexcept
{
    if (! (targetRate > 0.0))
        return length;
    const double source = sourceRate > 0.0 ? sourceRate : targetRate;
    return std::max ((juce::int64) 1, (juce::int64) std::llround ((double) length * targetRate / source));
}

void ConverterDeleter::operator() (soxr* converter) const noexcept
{
    soxr_delete (converter);
}

Converter createConverter (double sourceRate, double targetRate, bool interleaved)
{
    // High quality (20-bit precision, the library's single-precision SIMD engine): within
    // 0.007 dB from 20 Hz to 20 kHz at 44.1 kHz, and everything above the lower rate's Nyquist at
    // least 130 dB down; linear phase, whose delay the library takes out so the output starts at
    // lag 0. Very high quality (double precision) takes the stopband past 150 dB at about twice
    // the cost, more than half the time the default chain's render takes. One thread: the export
    // runs on the message thread beside the audio, the player's conversion on its read-ahead thread.
    const auto type = interleaved ? SOXR_FLOAT32_I : SOXR_FLOAT32_S;
    const auto io = soxr_io_spec (type, type);
    const auto quality = soxr_quality_spec (SOXR_HQ | SOXR_LINEAR_PHASE, 0);
    const auto runtime = soxr_runtime_spec (1);
    soxr_error_t error = nullptr;
    Converter made (soxr_create (sourceRate, targetRate, 2, &error, &io, &quality, &runtime));
    if (error != nullptr)
        made.reset();
    return made;
}

ResamplingWriter::ResamplingWriter (std::unique_ptr<StreamWriter> e, double source, double target, bool d, juce::Random& r)
    : encoder (std::move (e))
    , sourceRate (source)
    , targetRate (target)
    , dither (d)
    , random (r)
    , out (2, kOutBlock)
{
    if (encoder == nullptr || ! (sourceRate > 0.0) || ! (targetRate > 0.0))
        return;
    converter = createConverter (sourceRate, targetRate);
}

bool ResamplingWriter::deliver (int numFrames)
{
    if (numFrames <= 0)
        return true;
    if (dither)
        addDither (out, numFrames, random);
    framesOut += numFrames;
    return encoder->write (out, numFrames);
}

bool ResamplingWriter::write (const juce::AudioBuffer<float>& buffer, int numFrames)
{
    if (converter == nullptr || failed || buffer.getNumChannels() < 1 || numFrames > buffer.getNumSamples())
        return false;
    const float* source[2] = { buffer.getReadPointer (0), buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1)) };
    for (int done = 0; done < numFrames;)
    {
        const float* in[2] = { source[0] + done, source[1] + done };
        float* dest[2] = { out.getWritePointer (0), out.getWritePointer (1) };
        size_t used = 0, made = 0;
        if (soxr_process (converter.get(), in, (size_t) (numFrames - done), &used, dest, (size_t) kOutBlock, &made) != nullptr || (used == 0 && made == 0) || ! deliver ((int) made))
            return ! (failed = true);
        done += (int) used;
    }
    framesIn += numFrames;
    return true;
}

juce::String ResamplingWriter::finish()
{
    if (encoder == nullptr)
        return {};
    if (converter != nullptr && ! failed)
    {
        // The filter's last half window, then silence up to the length the rates give (the
        // library ends within a frame of it).
        const juce::int64 wanted = resampledLength (framesIn, sourceRate, targetRate);
        while (! failed && framesOut < wanted)
        {
            float* dest[2] = { out.getWritePointer (0), out.getWritePointer (1) };
            size_t made = 0;
            if (soxr_process (converter.get(), nullptr, 0, nullptr, dest, (size_t) kOutBlock, &made) != nullptr)
                failed = true;
            else if (made == 0)
                break;
            else
                failed = ! deliver ((int) std::min ((juce::int64) made, wanted - framesOut));
        }
        while (! failed && framesOut < wanted)
        {
            const int n = (int) std::min ((juce::int64) kOutBlock, wanted - framesOut);
            out.clear();
            failed = ! deliver (n);
        }
    }
    auto text = encoder->finish();
    if (text.isEmpty() && (failed || converter == nullptr))
        text = "Couldn't convert the master to " + juce::String (targetRate / 1000.0, 1) + " kHz.";
    return text;
}
}
