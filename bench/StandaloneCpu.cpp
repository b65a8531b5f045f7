// The message thread of the real Standalone apps, measured where users run them: the built apps of
// the full chain and of the edition run as child processes on the current X server (run it through
// bench/standalone_cpu.sh, which brings Xvfb, a window manager and a sound server with a null sink).
// Each app loads a song through its own dialog and plays it through its own transport; every view
// is shown in turn by real clicks, and the main thread's CPU time is read from /proc over a few
// seconds of each, with the song playing and again with the transport stopped; the edition's main
// view then once more, stopped and playing, after a click on a style chip.
//
// vyr_standalone_cpu [--seconds=N] [--perf=DIR] [--only=full-chain|edition] [--full-chain=APP] [--edition=APP]
//   --perf=DIR        also records where each view's time goes (perf record, software clock) into DIR.
//   --only=APP-KIND   measures only the full chain's views or only the edition's (both by default).
//   --full-chain=APP, --edition=APP
//                     measure other builds of the two apps (an earlier build, to compare with).
#include "RunningApp.h"
#include "StandaloneDriving.h"
#include "XInput.h"

#include "Core/PluginProcessor.h"
#include "Model/Parameters.h"
#include "Ui/MainView/BasicMasteringView.h"
#include "Ui/Shell/AudioSourcePanel.h"
#include "Ui/Shell/DesktopTopGrid.h"
#include "Ui/Shell/PluginEditor.h"
#include "Ui/Shell/TransportStrip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace vyrTest;

double seconds = 5.0;
constexpr int kMetersAtRestMs = 12000;
juce::File perfFolder;
std::string fullChainApp = VYR_FULL_CHAIN_STANDALONE, editionApp = VYR_EDITION_STANDALONE;
bool measureFullChainApp = true, measureEditionApp = true;

// User and system time of a thread of a process, in seconds.
double threadCpuSeconds (pid_t pid, pid_t tid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/task/" + juce::String (tid) + "/stat").loadFileAsString();
    // The name in parentheses may hold spaces: the fields are counted after its closing bracket.
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
    if (fields.size() < 13)
        return -1.0;
    return (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) sysconf (_SC_CLK_TCK);
}

// The share of one core the app's message thread (its main thread) used over `seconds`, after the
// view had `settleMs` to settle. With --perf, perf records the thread meanwhile.
double measureView (pid_t pid, const juce::String& name, int settleMs = 1500)
{
    juce::Thread::sleep (settleMs);
    pid_t perf = -1;
    if (perfFolder != juce::File())
    {
        const auto data = perfFolder.getChildFile (name.replaceCharacters (" /,", "---") + ".data").getFullPathName().toStdString();
        const auto thread = std::to_string (pid);
        std::vector<std::string> args { "perf", "record", "-q", "-e", "cpu-clock", "-F", "499", "--call-graph", "dwarf,16384", "-t", thread, "-o", data };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        if (posix_spawnp (&perf, "perf", nullptr, nullptr, argv.data(), environ) != 0)
            perf = -1;
    }
    const double t0 = juce::Time::getMillisecondCounterHiRes(), c0 = threadCpuSeconds (pid, pid);
    juce::Thread::sleep ((int) (seconds * 1000.0));
    const double t1 = juce::Time::getMillisecondCounterHiRes(), c1 = threadCpuSeconds (pid, pid);
    if (perf > 0)
    {
        ::kill (perf, SIGINT);
        waitpid (perf, nullptr, 0);
    }
    const double share = c0 < 0.0 || c1 < 0.0 ? -1.0 : 100.0 * (c1 - c0) / ((t1 - t0) / 1000.0);
    std::printf ("| %s | %.1f |\n", name.toRawUTF8(), share);
    std::fflush (stdout);
    return share;
}

// Two and a half minutes of program material whose quarters differ in level (so the section page
// finds sections), as a 16-bit WAV at 44.1 kHz.
void writeSong (const juce::File& file)
{
    constexpr int rate = 44100, length = 150 * rate;
    juce::AudioBuffer<float> audio (2, length);
    juce::Random rng (7);
    const float gains[4] { 0.5f, 1.0f, 0.35f, 0.9f };
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* d = audio.getWritePointer (ch);
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            const float w = rng.nextFloat() * 2.0f - 1.0f;
            b0 = 0.99765f * b0 + w * 0.0990460f;
            b1 = 0.96300f * b1 + w * 0.2965164f;
            b2 = 0.57000f * b2 + w * 1.0526913f;
            const float beat = std::exp (-(float) (i % (rate / 2)) / 4000.0f);
            d[i] = gains[4 * i / length]
                   * (0.2f * (b0 + b1 + b2 + w * 0.1848f) + 0.3f * beat * std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * (float) i / (float) rate));
        }
    }
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
    if (w != nullptr)
        w->writeFromAudioSampleBuffer (audio, 0, length);
}

struct AppRun
{
    AppRun (int product, const char* path, const char* title, const juce::File& songFolder, const juce::File& noPrograms)
        : here (product), screen (input, title)
    {
        // Without a desktop's dialog program (zenity, kdialog) on the path the framework shows its
        // own dialogs; the app starts in the song's folder, where its open dialog starts.
        juce::StringPairArray environment;
        environment.set ("PATH", noPrograms.getFullPathName());
        // The apps play through the machine's own sound set-up, not the silent one tests give them.
        const char* alsaConfig = std::getenv ("ALSA_CONFIG_PATH");
        environment.set ("ALSA_CONFIG_PATH", alsaConfig != nullptr ? alsaConfig : "/usr/share/alsa/alsa.conf");
        app = std::make_unique<RunningApp> (path, environment, songFolder);
    }

    bool waitForEditor (int limitMs) { return screen.waitForEditorOfSize (here.editor->getWidth(), here.editor->getHeight(), limitMs); }

    bool fail (const juce::String& why)
    {
        std::fprintf (stderr, "%s: %s\n%s\n", screen.name.toRawUTF8(), why.toRawUTF8(), app->output().toRawUTF8());
        if (auto* dir = std::getenv ("VYR_RENDER_DIR"))
        {
            const auto file = juce::File (dir).getChildFile ("standalone-cpu-failure.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (input.capture ({ 0, 0, 1600, 1200 }), out);
        }
        return false;
    }

    // Clicks a control and waits until the area shows something else than before (a changed page,
    // a lit chip, "Pause" for "Play"): the app has handled the click.
    bool clickUntilChanged (juce::Rectangle<int> control, juce::Rectangle<int> area)
    {
        const auto before = screen.capture (area);
        screen.click (control);
        return waitFor ([&] { return differingShare (screen.capture (area), before) > 0.01; }, kAppStepLimitMs);
    }

    bool loadSong (juce::Rectangle<int> loadButton)
    {
        // A click while the window manager still places or sizes the window can miss: click again.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            screen.click (loadButton);
            if (waitFor ([&] { return input.topLevelWindowNamed ("Load audio") != 0; }, kAppStepLimitMs / 3))
                break;
            waitForEditor (kAppStepLimitMs);
        }
        const auto error = answerFileDialog (input, "Load audio", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                             "song.wav");
        return error.isEmpty() || fail (error);
    }

    XPointer input;
    LaidOutEditor here;
    AppOnScreen screen;
    std::unique_ptr<RunningApp> app;
};

bool measureFullChain (const char* path, const juce::File& songFolder, const juce::File& noPrograms)
{
    AppRun run (vyrProducts::fullChain, path, VYR_FULL_CHAIN_TITLE, songFolder, noPrograms);
    auto& here = run.here;
    auto& shell = here.editor->shell;
    if (! run.waitForEditor (kAppStartLimitMs))
        return run.fail ("no window with the desktop layout's editor");
    const pid_t pid = run.app->pid;

    // The plug-in layout, where the transport strip loads and plays the song.
    run.screen.click (here.areaOf (shell.plugInButton));
    shell.chooseLayout (AppShell::plugIn);
    if (! run.waitForEditor (kAppStepLimitMs))
        return run.fail ("the plug-in layout does not show");
    auto& strip = *shell.transportStrip;
    if (! run.loadSong (here.areaOf (strip.loadButton)))
        return false;
    here.processor->loadAudioFile (songFolder.getChildFile ("song.wav"));

    auto showPage = [&] (int index)
    {
        const auto tab = here.areaOf (shell.tabButtons[index]);
        run.clickUntilChanged (tab, tab);
        shell.selectPage (index);
    };
    auto measurePages = [&] (const char* state)
    {
        const char* names[4] = { "FX chain page", "Section page", "Master page", "Output page" };
        for (int i = 0; i < 4; ++i)
        {
            showPage (i);
            measureView (pid, juce::String ("Tolvaren, ") + names[i] + ", " + state);
        }
        auto& output = shell.finalOutput;
        const auto titleArea = juce::Rectangle<int> (16, 14, 480, 22);
        run.clickUntilChanged (here.areaOf (output.fullscreenButton), titleArea);
        output.openFullscreen();
        measureView (pid, juce::String ("Tolvaren, output full-screen view, ") + state);
        if (output.overlay != nullptr)
            run.clickUntilChanged (here.areaOf (output.overlay->exitButton), titleArea);
        output.closeFullscreen();
    };

    // Play: the button turns to "Pause" once the transport runs.
    showPage (0);
    if (! run.clickUntilChanged (here.areaOf (strip.playButton), here.areaOf (strip.playButton)))
        return run.fail ("the transport does not start (no audio output?)");
    measurePages ("song playing");

    run.screen.click (here.areaOf (shell.desktopButton));
    shell.chooseLayout (AppShell::desktop);
    if (! run.waitForEditor (kAppStepLimitMs))
        return run.fail ("the desktop layout does not show");
    measureView (pid, "Tolvaren, desktop view, song playing");

    auto& source = shell.desktopGrid->source;
    if (! run.clickUntilChanged (here.areaOf (source.playButton), here.areaOf (source)))
        return run.fail ("the transport does not stop");
    // The meters' held peaks fall for some seconds after the music stops; then nothing moves.
    measureView (pid, "Tolvaren, desktop view, stopped", kMetersAtRestMs);

    run.screen.click (here.areaOf (shell.plugInButton));
    shell.chooseLayout (AppShell::plugIn);
    if (! run.waitForEditor (kAppStepLimitMs))
        return run.fail ("the plug-in layout does not show again");
    measurePages ("stopped");
    return true;
}

bool measureEdition (const char* path, const juce::File& songFolder, const juce::File& noPrograms)
{
    AppRun run (vyrProducts::quarn, path, VYR_EDITION_TITLE, songFolder, noPrograms);
    auto& view = *run.here.editor->shell.mainView;
    if (! run.waitForEditor (kAppStartLimitMs))
        return run.fail ("no window with the main view");
    const pid_t pid = run.app->pid;
    if (! run.loadSong (run.here.areaOf (view.loadButton)))
        return false;
    run.here.processor->loadAudioFile (songFolder.getChildFile ("song.wav"));
    // The play button lights while the transport runs.
    const auto play = run.here.areaOf (view.playButton);
    juce::Thread::sleep (1000); // the loaded file's name settles in the view first
    if (! run.clickUntilChanged (play, play))
        return run.fail ("the transport does not start (no audio output?)");
    measureView (pid, "VYR Quarn, main view, song playing");
    if (! run.clickUntilChanged (play, play))
        return run.fail ("the transport does not stop");
    measureView (pid, "VYR Quarn, main view, stopped", kMetersAtRestMs);
    // A style chip clicked: its recipe raises the QUARN and SPACE amounts, whose sparks then fly
    // also at rest.
    const auto chip = run.here.areaOf (view.styleChips[2]);
    if (! run.clickUntilChanged (chip, chip))
        return run.fail ("the style chip does not light");
    measureView (pid, "VYR Quarn, main view, style applied, stopped");
    if (! run.clickUntilChanged (play, play))
        return run.fail ("the transport does not start again");
    measureView (pid, "VYR Quarn, main view, style applied, song playing");
    return true;
}
}

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg.startsWith ("--seconds="))
            seconds = juce::jmax (1.0, arg.fromFirstOccurrenceOf ("=", false, false).getDoubleValue());
        else if (arg.startsWith ("--perf="))
            perfFolder = juce::File::getCurrentWorkingDirectory().getChildFile (arg.fromFirstOccurrenceOf ("=", false, false));
        else if (arg == "--only=full-chain" || arg == "--only=edition")
        {
            measureFullChainApp = arg == "--only=full-chain";
            measureEditionApp = ! measureFullChainApp;
        }
        else if (arg.startsWith ("--full-chain="))
            fullChainApp = arg.fromFirstOccurrenceOf ("=", false, false).toStdString();
        else if (arg.startsWith ("--edition="))
            editionApp = arg.fromFirstOccurrenceOf ("=", false, false).toStdString();
        else
        {
            std::fprintf (stderr, "usage: %s [--seconds=N] [--perf=DIR] [--only=full-chain|edition] [--full-chain=APP] [--edition=APP]\n", argv[0]);
            return 2;
        }
    }
    if (perfFolder != juce::File() && ! perfFolder.createDirectory())
        return 2;

    juce::ScopedJuceInitialiser_GUI juceInit;
    if (! XPointer().usable())
    {
        std::fprintf (stderr, "no X server with the XTest extension (run bench/standalone_cpu.sh)\n");
        return 2;
    }
    const auto folder = juce::File::createTempFile ("vyr-standalone-cpu");
    folder.createDirectory();
    writeSong (folder.getChildFile ("song.wav"));
    const auto noPrograms = folder.getChildFile ("no-programs");
    noPrograms.createDirectory();

    std::printf ("| view | message thread, %% of a core |\n|---|---|\n");
    const bool ok = (! measureFullChainApp || measureFullChain (fullChainApp.c_str(), folder, noPrograms))
                    && (! measureEditionApp || measureEdition (editionApp.c_str(), folder, noPrograms));
    folder.deleteRecursively();
    return ok ? 0 : 1;
}
