// Runs the built Standalone app as a user does: it starts on the test's X server, shows its window,
// is closed from the window manager, and exits cleanly.
#include "HostedPlugin.h"
#include "RunningApp.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <X11/Xlib.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// stdout of a shell command, or an empty string.
std::string commandOutput (const std::string& command)
{
    std::string out;
    if (auto* pipe = popen (command.c_str(), "r"))
    {
        char chunk[256];
        while (fgets (chunk, sizeof (chunk), pipe) != nullptr)
            out += chunk;
        pclose (pipe);
    }
    return out;
}

// What a window manager sends when the user clicks a window's close box. The window understands it
// because the protocol's atoms existed before the app started (this program's main interns them, as
// a window manager would).
bool sendWindowClose (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent (display, (Window) window, False, NoEventMask, &event) != 0;
    XSync (display, False);
    XCloseDisplay (display);
    return sent;
}

struct Deadline
{
    explicit Deadline (std::chrono::seconds limit)
        : end (std::chrono::steady_clock::now() + limit)
    {
    }
    bool passed() const { return std::chrono::steady_clock::now() > end; }
    std::chrono::steady_clock::time_point end;
};

void waitABit() { std::this_thread::sleep_for (std::chrono::milliseconds (100)); }

// An ALSA configuration whose default device is made of ALSA's built-in plug-ins only: its capture
// side reads raw float frames from `input`, its playback side writes them into `output`, each over a
// null device. Written into `folder`; the returned file is what ALSA_CONFIG_PATH names.
juce::File writeFileDeviceConfig (const juce::File& folder, const juce::File& input, const juce::File& output)
{
    const auto alsa = folder.getChildFile ("alsa.conf");
    alsa.replaceWithText ("pcm.!default {\n    type asym\n    playback.pcm \"vyrout\"\n    capture.pcm \"vyrin\"\n}\n"
                          "pcm.vyrout {\n    type file\n    slave.pcm { type null }\n    file \"" + output.getFullPathName()
                          + "\"\n    format \"raw\"\n}\n"
                          "pcm.vyrin {\n    type file\n    slave.pcm { type null }\n    file \"/dev/null\"\n    infile \""
                          + input.getFullPathName() + "\"\n    format \"raw\"\n}\n");
    return alsa;
}
} // namespace

TEST (StandaloneApp, StartsShowsItsWindowAndExitsCleanlyWhenTheUserClosesIt)
{
    vyrTest::RunningApp app (VYR_STANDALONE_PATH);
    ASSERT_TRUE (app.started()) << "cannot start " VYR_STANDALONE_PATH;

    // Its window, found the way a desktop tool finds it: by the process and the title. A loaded
    // machine may take a while to start the app, hence the generous limit.
    unsigned long window = 0;
    for (Deadline limit (std::chrono::seconds (90)); window == 0 && ! limit.passed() && ! app.hasExited(); waitABit())
        window = std::strtoul (commandOutput ("xdotool search --all --onlyvisible --pid " + std::to_string (app.pid) + " --name '^" VYR_PRODUCT_TITLE "$' 2>/dev/null").c_str(),
                               nullptr, 10);
    ASSERT_FALSE (app.exited) << "the app ended before showing its window:\n"
                              << app.output();
    ASSERT_NE (window, 0ul) << "no window within the time limit:\n"
                            << app.output();

    const juce::String info (commandOutput ("xwininfo -id " + std::to_string (window)));
    EXPECT_TRUE (info.contains ("Map State: IsViewable")) << info;
    const auto number = [&info] (const char* key)
    { return info.fromFirstOccurrenceOf (key, false, false).getIntValue(); };
    EXPECT_GE (number ("Width:"), 1168) << info; // the editor and the window's frame
    EXPECT_GE (number ("Height:"), 720) << info;

    ASSERT_TRUE (sendWindowClose (window));
    for (Deadline limit (std::chrono::seconds (60)); ! app.hasExited() && ! limit.passed(); waitABit())
    {
    }
    const auto output = app.output();
    ASSERT_TRUE (app.exited) << "the app did not quit after its window was closed:\n"
                             << output;
    EXPECT_TRUE (WIFEXITED (app.status)) << "the app ended by signal " << WTERMSIG (app.status) << ":\n"
                                         << output;
    EXPECT_EQ (WEXITSTATUS (app.status), 0) << output;
    EXPECT_FALSE (output.contains ("JUCE Assertion failure")) << output;
    EXPECT_FALSE (output.contains ("Leaked objects")) << output;

    // Quitting through the window saves the session for the next start.
    const auto settings = app.home.findChildFiles (juce::File::findFiles, true, "*.settings");
    ASSERT_EQ (settings.size(), 1) << "no settings file in " << app.home.getFullPathName();
    EXPECT_TRUE (settings[0].loadFileAsString().contains ("filterState"));
}

// A single-effect app processes what its audio device delivers. The device is a real ALSA one of
// this test's own set-up, made of ALSA's built-in plug-ins only: its capture side reads a sine from
// a file, its playback side writes into a pipe this test reads (which also paces the app), each
// over a null device. The framework's mute of the input against feedback is switched off in the
// app's settings, as a user does; the app lifts it once it runs, so the output is read from where
// the input first arrives.
TEST (StandaloneApp, SingleEffectAppProcessesTheAudioDevicesInput)
{
    const vyrTest::BuiltProduct* effect = nullptr;
    for (const auto& p : vyrTest::builtProducts())
        if (effect == nullptr && p.number >= 1 && p.number <= 13)
            effect = &p;
    if (effect == nullptr)
        GTEST_SKIP() << "this build made no single-effect app (configure with -DVYR_EXTRA_PRODUCTS=\"1\")";

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vyr-device-test", "");
    ASSERT_TRUE (folder.createDirectory());
    const juce::ScopeGuard removeFolder { [&folder] { folder.deleteRecursively(); } };

    // Ten seconds of a sine of 64 frames' period at -12 dBFS, stereo, as the device's float frames.
    constexpr int period = 64;
    const auto input = folder.getChildFile ("in.raw");
    {
        juce::FileOutputStream in (input);
        ASSERT_TRUE (in.openedOk());
        for (int i = 0; i < 10 * 48000; ++i)
        {
            const float v = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * i / period);
            in.writeFloat (v);
            in.writeFloat (v);
        }
    }
    const auto output = folder.getChildFile ("out.pipe");
    ASSERT_EQ (mkfifo (output.getFullPathName().toRawUTF8(), 0600), 0);
    const auto alsa = writeFileDeviceConfig (folder, input, output);
    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.getChildFile (".config").createDirectory());
    home.getChildFile (".config").getChildFile (juce::String (effect->name) + ".settings")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n</PROPERTIES>\n");

    // The pipe is open for reading before the app writes into it.
    const int pipe = open (output.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE (pipe, 0);
    const juce::ScopeGuard closePipe { [pipe] { close (pipe); } };
    juce::StringPairArray environment;
    environment.set ("HOME", home.getFullPathName());
    environment.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
    environment.set ("ALSA_CONFIG_PATH", alsa.getFullPathName());
    vyrTest::RunningApp app (effect->standalone, environment);
    ASSERT_TRUE (app.started()) << "cannot start " << effect->standalone;

    // One second of the device's output from where the input first arrives; a generous limit for
    // a loaded machine, and the app's end, bound the wait. The null devices keep no time, so the
    // reads here are the device's clock: about twice real time, which leaves the app's message
    // thread room to run (as a real device's waits do).
    constexpr int wanted = 48000;
    std::vector<float> frames;
    bool arrived = false;
    for (Deadline limit (std::chrono::seconds (60)); (int) frames.size() < 2 * wanted && ! limit.passed() && ! app.hasExited();)
    {
        pollfd p { pipe, POLLIN, 0 };
        if (poll (&p, 1, 100) <= 0)
            continue;
        float chunk[1024];
        const auto got = read (pipe, chunk, sizeof (chunk)) / (ssize_t) sizeof (float);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        for (ssize_t i = 0; i < got; ++i)
        {
            arrived = arrived || std::abs (chunk[i]) > 0.01f;
            if (arrived)
                frames.push_back (chunk[i]);
        }
    }
    ASSERT_TRUE (arrived) << "the input never reaches the output (the app " << (app.exited ? "ended" : "runs") << "):\n" << app.output();
    ASSERT_GE ((int) frames.size(), 2 * wanted) << "the output stopped:\n" << app.output();

    // Past the first tenth of a second, on both channels: the sine at its level and period.
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        double sum = 0.0;
        float peak = 0.0f;
        int last = -1, crossings = 0, onPeriod = 0;
        for (int i = 4800; i < wanted; ++i)
        {
            const float x = frames[(size_t) (2 * i + ch)];
            sum += (double) x * x;
            peak = std::max (peak, std::abs (x));
            if (frames[(size_t) (2 * (i - 1) + ch)] < 0.0f && x >= 0.0f)
            {
                if (last >= 0)
                {
                    ++crossings;
                    onPeriod += std::abs (i - last - period) <= 1 ? 1 : 0;
                }
                last = i;
            }
        }
        EXPECT_NEAR (std::sqrt (sum / (wanted - 4800)), 0.25 / std::sqrt (2.0), 0.05) << "the input's level";
        EXPECT_NEAR (peak, 0.25f, 0.05f);
        EXPECT_GT (crossings, 600);
        EXPECT_GE (onPeriod, crossings * 9 / 10) << "what arrives is not the input's sine";
    }
    EXPECT_FALSE (app.output().contains ("JUCE Assertion failure")) << app.output();
}

// An app whose sound needs no input (the song players, the full chain and VYR Quarn, and the signal
// utility, whose generator writes every block) opens its audio device for output only at its
// default set-up, nothing saved: a desktop sound server's input would be the monitor of the very
// output it plays into, which the device's loop would wait on before every block. A single effect,
// there to process the input, keeps it open, and so does an app whose user saved a set-up with an
// input; the empty set-up the framework saves when nobody chose one counts as nothing saved. The
// device here offers both directions, made of ALSA's built-in plug-ins only: its capture side reads
// a file, its playback side writes into a pipe this test reads. Once the window shows (the set-up
// is settled before it does), the output flows, and the app holds a handle on the capture's file
// exactly when it keeps the input. Closed by the user, the app leaves a saved set-up as it was and
// saves none of its own: the output-only set-up is not remembered as the user's choice.
TEST (StandaloneApp, AppsThatNeedNoInputOpenTheirDeviceForOutputOnlyAtTheirDefaultSetUp)
{
    // The first single effect built stands for them all.
    const vyrTest::BuiltProduct* effect = nullptr;
    for (const auto& p : vyrTest::builtProducts())
        if (effect == nullptr && p.number >= 1 && p.number <= 13)
            effect = &p;

    // The default device of the configuration below, as the framework names its two sides.
    const juce::String savedWithInput ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Default ALSA Output\" "
                                       "audioInputDeviceName=\"Default ALSA Input\"/>");
    // What the settings hold at launch: nothing, the empty value a run where nobody chose a set-up
    // leaves, or a set-up with an input.
    enum class Saved
    {
        nothing,
        emptySetUp,
        withInput
    };
    struct Case
    {
        const vyrTest::BuiltProduct* product;
        Saved saved;
        bool keepsInput;
    };
    std::vector<Case> cases;
    for (const int number : { 0, 15, 14 })
        if (const auto* product = vyrTest::builtProduct (number))
            cases.push_back ({ product, Saved::nothing, false });
    if (effect != nullptr)
        cases.push_back ({ effect, Saved::nothing, true });
    if (const auto* utility = vyrTest::builtProduct (14))
    {
        cases.push_back ({ utility, Saved::emptySetUp, false });
        cases.push_back ({ utility, Saved::withInput, true });
    }
    if (cases.empty())
        GTEST_SKIP() << "this build made no app that needs no input";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.product->name) + (c.saved == Saved::nothing ? ", nothing saved" : c.saved == Saved::emptySetUp ? ", an empty set-up saved" : ", a set-up with an input saved"));
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vyr-output-only", "");
        ASSERT_TRUE (folder.createDirectory());
        const juce::ScopeGuard removeFolder { [&folder] { folder.deleteRecursively(); } };

        const auto input = folder.getChildFile ("in.raw");
        {
            juce::FileOutputStream in (input);
            ASSERT_TRUE (in.openedOk());
            for (int i = 0; i < 2 * 48000; ++i)
                in.writeFloat (0.0f);
        }
        const auto output = folder.getChildFile ("out.pipe");
        ASSERT_EQ (mkfifo (output.getFullPathName().toRawUTF8(), 0600), 0);
        const auto alsa = writeFileDeviceConfig (folder, input, output);
        const auto config = folder.getChildFile ("home").getChildFile (".config");
        ASSERT_TRUE (config.createDirectory());
        const auto settings = config.getChildFile (juce::String (c.product->name) + ".settings");
        if (c.saved == Saved::emptySetUp)
            settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\" val=\"\"/>\n</PROPERTIES>\n");
        else if (c.saved == Saved::withInput)
            settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n    "
                                      + savedWithInput + "\n  </VALUE>\n</PROPERTIES>\n");
        const int pipe = open (output.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE (pipe, 0);
        const juce::ScopeGuard closePipe { [pipe] { close (pipe); } };
        juce::StringPairArray environment;
        environment.set ("ALSA_CONFIG_PATH", alsa.getFullPathName());
        environment.set ("HOME", config.getParentDirectory().getFullPathName());
        environment.set ("XDG_CONFIG_HOME", config.getFullPathName());
        vyrTest::RunningApp app (c.product->standalone, environment);
        ASSERT_TRUE (app.started()) << "cannot start " << c.product->standalone;

        // The output is read all along (it paces the app); bytes read after the window shows count.
        long afterWindow = 0;
        unsigned long window = 0;
        auto drain = [&]
        {
            pollfd p { pipe, POLLIN, 0 };
            if (poll (&p, 1, 20) <= 0)
                return;
            char chunk[8192];
            const auto got = read (pipe, chunk, sizeof (chunk));
            if (got > 0 && window != 0)
                afterWindow += got;
        };
        for (Deadline limit (std::chrono::seconds (90)); window == 0 && ! limit.passed() && ! app.hasExited();)
        {
            drain();
            window = std::strtoul (commandOutput ("xdotool search --all --onlyvisible --pid " + std::to_string (app.pid) + " --name '^"
                                                  + std::string (c.product->name) + "$' 2>/dev/null").c_str(), nullptr, 10);
        }
        ASSERT_NE (window, 0ul) << "no window within the time limit:\n" << app.output();
        // A tenth of a second of stereo float frames at 48 kHz.
        for (Deadline limit (std::chrono::seconds (60)); afterWindow < 38400 && ! limit.passed() && ! app.hasExited();)
            drain();
        EXPECT_GE (afterWindow, 38400) << "the output does not flow:\n" << app.output();

        int inputHandles = 0;
        for (const auto& fd : juce::File ("/proc/" + std::to_string (app.pid) + "/fd").findChildFiles (juce::File::findFilesAndDirectories, false))
            inputHandles += fd.getLinkedTarget() == input ? 1 : 0;
        EXPECT_EQ (inputHandles, c.keepsInput ? 1 : 0) << (c.keepsInput ? "the device's input is closed" : "the app holds the device's input open");

        // Closed as a user closes it; the device's output is drained until the app has ended.
        ASSERT_TRUE (sendWindowClose (window));
        for (Deadline limit (std::chrono::seconds (60)); ! app.hasExited() && ! limit.passed();)
            drain();
        ASSERT_TRUE (app.exited) << "the app did not quit after its window was closed:\n" << app.output();
        juce::PropertiesFile::Options options;
        const juce::PropertiesFile kept (settings, options);
        const auto audioSetup = kept.getXmlValue ("audioSetup");
        if (c.saved == Saved::withInput)
            EXPECT_TRUE (audioSetup != nullptr && audioSetup->getStringAttribute ("audioInputDeviceName") == "Default ALSA Input")
                << "the saved set-up was not kept:\n" << settings.loadFileAsString();
        else
            EXPECT_EQ (audioSetup, nullptr) << "a set-up nobody chose was saved:\n" << settings.loadFileAsString();
    }
}
