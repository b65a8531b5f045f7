// Mastered export of a three-minute stereo 44.1 kHz song as the standalone app runs it (decode,
// render through the chain, encode) at the default settings (24-bit WAV): at the song's rate, and
// delivered at 48 kHz, which adds the rate conversion.
#include "BenchUtil.h"
#include "Core/PluginProcessor.h"

static void exportThreeMinuteSong (benchmark::State& state, int sampleRateChoice)
{
    constexpr double sr = 44100.0;
    constexpr int seconds = 180;
    // A fresh folder for each run, so no earlier file is overwritten; it is deleted with its
    // contents at the end.
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vyr-bench-export", {}, false);
    dir.createDirectory();
    const auto song = dir.getChildFile ("song.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (song), sr, 2, 24, {}, 0));
        // One second per block: 180 blocks make the three-minute song.
        juce::AudioBuffer<float> block (2, 44100);
        juce::Random rng (1);
        for (int s = 0; s < seconds; ++s)
        {
            vyrFillProgram (block, sr, rng);
            w->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        }
    }

    // The processor is made as the Standalone app makes it; the type is reset afterwards so later
    // processors are not affected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    VyrAudioProcessor proc (vyrProducts::quarn);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    proc.setPlayConfigDetails (2, 2, 48000.0, 512);
    proc.prepareToPlay (48000.0, 512);
    proc.loadAudioFile (song);
    proc.exportInfo.sampleRateChoice = sampleRateChoice;

    const auto master = dir.getChildFile ("master.wav");
    for (auto _ : state)
    {
        // A non-empty result is an error message, which marks the run as failed.
        const auto result = proc.exportMastered (master, vyrAudioIo::Format::wav);
        if (result.isNotEmpty())
            state.SkipWithError (result.toRawUTF8());
    }
    // Seconds of song exported per second of wall time: two iterations of 180 s taking 36 s give
    // 10.
    state.counters["rtf"] = benchmark::Counter ((double) seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    proc.releaseResources();
    dir.deleteRecursively();
}

static void BM_ExportThreeMinuteSong (benchmark::State& state)
{
    exportThreeMinuteSong (state, 0);
}
BENCHMARK (BM_ExportThreeMinuteSong)->Unit (benchmark::kSecond)->Iterations (2)->UseRealTime();

static void BM_ExportThreeMinuteSongAt48k (benchmark::State& state)
{
    // This differs from the other benchmark only in the sample-rate choice.
    exportThreeMinuteSong (state, 2);
}
BENCHMARK (BM_ExportThreeMinuteSongAt48k)->Unit (benchmark::kSecond)->Iterations (2)->UseRealTime();
