/*
 * Checks that each of the sixteen product indices builds a processor with its expected name, and
 * that the Standalone wrapper changes nothing about what a single-effect product does to device
 * input. The second test runs the same generated blocks through a Standalone processor and a plain
 * one for products 1 to 13 and compares them exactly. For products 0 and 15 it checks that
 * Standalone output stays at zero until `micInput` is set.
 */
#include <gtest/gtest.h>
#include "Core/PluginProcessor.h"
#include "ProcessorFixture.h"

#include <cmath>

TEST (Products, NamesOfAllSixteen)
{
    const char* expected[16] = { "Tolvaren", "VYR Compressor", "VYR Limiter", "VYR Saturation", "VYR Analogue Density",
                                 "VYR Clip Distortion", "VYR Tape Machine", "VYR Delay", "VYR Reverb", "VYR EQ Parametric",
                                 "VYR EQ Dynamic", "VYR Multiband Comp", "VYR Stereo Imager", "VYR Tovu",
                                 "VYR Signal Utility", "VYR Quarn" };
    for (int p = 0; p < 16; ++p)
    {
        VyrAudioProcessor proc (p);
        EXPECT_EQ (proc.getName(), expected[p]) << p;
    }
}

// A single-effect Standalone app processes what the audio device delivers, exactly as the effect
// processes a block outside any app (no source swapped in, no player level on top); the full chain
// and the edition keep the player as their source and stay silent until it (or the microphone
// input) is chosen.
TEST (Products, SingleEffectAppsProcessTheDeviceInput)
{
    constexpr int block = 512, blocks = 40;
    // Prepares at 48 kHz and feeds 40 blocks of a sine (0.0576 rad per sample, about 440 Hz at 48
    // kHz) plus small noise, collecting left then right for each block.
    auto run = [] (VyrAudioProcessor& p)
    {
        vyrTest::prepare (p, 48000.0, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::vector<float> out;
        // A fixed seed, so both processors in a comparison receive identical noise, sample for
        // sample.
        juce::Random noise (49);
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.25f * std::sin ((float) (b * block + i) * 0.0576f) + 0.02f * (noise.nextFloat() - 0.5f));
            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
            out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);
        }
        return out;
    };
    auto rms = [] (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (float v : x)
            sum += (double) v * v;
        return std::sqrt (sum / (double) x.size());
    };
    for (int product = 1; product <= 13; ++product)
    {
        SCOPED_TRACE (product);
        auto app = vyrTest::makeProcessor (product, juce::AudioProcessor::wrapperType_Standalone);
        auto plain = vyrTest::makeProcessor (product);
        const auto inApp = run (*app), processed = run (*plain);
        EXPECT_GT (rms (inApp), 0.01) << "the effect's output is heard";
        float worst = 0.0f;
        for (size_t i = 0; i < inApp.size(); ++i)
            worst = std::max (worst, std::abs (inApp[i] - processed[i]));
        // Exact equality, not a tolerance: any gain or extra stage the app added would show here.
        EXPECT_EQ (worst, 0.0f) << "the app's output is the effect's, sample for sample";
    }
    for (int product : { 0, 15 })
    {
        SCOPED_TRACE (product);
        auto app = vyrTest::makeProcessor (product, juce::AudioProcessor::wrapperType_Standalone);
        // With the player as the source and no file loaded, every output sample is zero.
        EXPECT_EQ (rms (run (*app)), 0.0) << "the player is the source";
        app->micInput = true;
        EXPECT_GT (rms (run (*app)), 0.01) << "unless the microphone input is chosen";
    }
}
