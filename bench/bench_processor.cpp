// The whole processor (product 15) at its defaults, as a host would run it.
#include "BenchUtil.h"
#include "Core/PluginProcessor.h"

static void BM_ProcessorDefaults (benchmark::State& state)
{
    const double sr = (double) state.range (0);
    const int block = (int) state.range (1);
    VyrAudioProcessor proc (vyrProducts::quarn);
    proc.setPlayConfigDetails (2, 2, sr, block);
    proc.prepareToPlay (sr, block);

    juce::MidiBuffer midi;
    vyrRunBlocks (state, sr, block, block * 64, [&] (juce::AudioBuffer<float>& buffer, int) { proc.processBlock (buffer, midi); });
    proc.releaseResources();
}
BENCHMARK (BM_ProcessorDefaults)->Args ({ 44100, 512 })->Args ({ 48000, 512 })->Args ({ 96000, 512 });

// The Standalone app's audio callback while it plays a song: product 15 at its defaults at a
// 44.1 kHz device, playing a 44.1 kHz song (nothing converted) or a 96 kHz one (converted on the
// read-ahead thread, so the callback only copies). Each iteration plays 100 blocks of 512 from the
// song's start once the read-ahead holds them (untimed), so what is timed is the callback alone.
static void BM_StandalonePlaybackCallback (benchmark::State& state)
{
    const double songRate = (double) state.range (0), deviceRate = 44100.0;
    constexpr int block = 512, blocks = 100;
    const auto song = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vyr-bench-song", ".wav");
    {
        juce::AudioBuffer<float> audio (2, (int) (4.0 * songRate));
        juce::Random rng (3);
        vyrFillProgram (audio, songRate, rng);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (song), songRate, 2, 24, {}, 0));
        w->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    VyrAudioProcessor proc (vyrProducts::quarn);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    proc.setPlayConfigDetails (2, 2, deviceRate, block);
    proc.prepareToPlay (deviceRate, block);
    proc.loadAudioFile (song);

    juce::AudioBuffer<float> buffer (2, block), probe (2, block * blocks);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        state.PauseTiming();
        proc.transport.setPosition (0.0);
        proc.readAhead->waitForNextAudioBlockReady (juce::AudioSourceChannelInfo (&probe, 0, block * blocks), 20000);
        proc.transport.start();
        state.ResumeTiming();
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            proc.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
    state.counters["rtf"] = benchmark::Counter ((double) state.iterations() * blocks * block / deviceRate, benchmark::Counter::kIsRate);
    proc.releaseResources();
    song.deleteFile();
}
BENCHMARK (BM_StandalonePlaybackCallback)->Arg (44100)->Arg (96000);
