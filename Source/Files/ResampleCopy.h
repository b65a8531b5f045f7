#pragma once

#include "Files/StreamWriter.h"

struct soxr;

namespace vyrAudioIo
{
// Adds TPDF dither of just under one 16-bit step to the first `numFrames` frames of the first
// two channels (channel 0 first, then channel 1).
void addDither (juce::AudioBuffer<float>& buffer, int numFrames, juce::Random& random) noexcept;

// Output frames of a copy of `length` source frames to `targetRate`.
juce::int64 resampledLength (juce::int64 length, double sourceRate, double targetRate) noexcept;

// A stereo converter of 32-bit float frames from `sourceRate` to `targetRate`, each channel in a
// buffer of its own or, `interleaved`, both in one: libsoxr's high-quality linear-phase filter,
// band-limited to the lower of the two rates' Nyquist, its delay taken out so the output starts at
// lag 0. Null when it cannot be made.
struct ConverterDeleter
{
    void operator() (soxr* converter) const noexcept;
};
using Converter = std::unique_ptr<soxr, ConverterDeleter>;
Converter createConverter (double sourceRate, double targetRate, bool interleaved = false);

// Takes stereo (or mono, fed to both channels) frames at `sourceRate`, converts them to
// `targetRate` and hands them, dithered when asked, to `encoder`. The conversion is libsoxr's
// high-quality linear-phase filter: band-limited to the lower of the two rates' Nyquist, so
// nothing above the delivery's Nyquist folds back and a raised rate carries no images; the output
// lines up with its input at lag 0, and finish() completes it to exactly resampledLength() of the
// frames written, tail included. `random` must outlive the writer.
class ResamplingWriter final : public StreamWriter
{
public:
    ResamplingWriter (std::unique_ptr<StreamWriter> encoder, double sourceRate, double targetRate, bool dither, juce::Random& random);

    // False when the converter could not be made (no write succeeds then).
    bool isReady() const noexcept { return converter != nullptr; }

    bool write (const juce::AudioBuffer<float>& buffer, int numFrames) override;
    // Flushes the converter, completes the length and finishes the encoder (which stays with
    // this writer until it goes); its error text. Called once.
    juce::String finish() override;

private:
    bool deliver (int numFrames);

    std::unique_ptr<StreamWriter> encoder;
    Converter converter;
    double sourceRate, targetRate;
    bool dither;
    juce::Random& random;
    juce::AudioBuffer<float> out;
    juce::int64 framesIn = 0, framesOut = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (ResamplingWriter)
};
}
