// The full chain's Standalone app as a mastering engineer uses it, end to end: the built app runs
// as a child process on this program's own X server and gets real pointer clicks and key presses.
// It loads a song, masters it for the club with the studio page's recipe, exports it as FLAC with
// a title, and opens and leaves the final output's full-screen view. Where to click comes from the
// same pages laid out in this program (the same code, at the same sizes), and every wait is for
// something the screen shows or a file that appears.
#include "BareXServer.h"
#include "FileTestUtil.h"
#include "OwnConfigFolder.h"
#include "OwnXServer.h"
#include "ProcessorFixture.h"
#include "RunningApp.h"
#include "StandaloneDriving.h"
#include "TestSignals.h"
#include "XInput.h"

#include "Model/QuarnPresets.h"
#include "Ui/Shell/AudioSettingsWindow.h"
#include "Ui/Shell/PluginEditor.h"
#include "Ui/Shell/TransportStrip.h"
#include "Ui/Studio/MasteringStudioPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace vyrTest;

constexpr int kStartLimitMs = kAppStartLimitMs, kStepLimitMs = kAppStepLimitMs, kExportLimitMs = 120000;

// Six seconds of a hot stereo mix bounced as float: a four-on-the-floor kick, a bass line, a
// chord and bright noise with an off-beat swell, peaking 1 dB over full scale.
void writeSong (const juce::File& file)
{
    constexpr double rate = 48000.0;
    constexpr int frames = 6 * 48000;
    juce::AudioBuffer<float> mix (2, frames);
    vyrTestSignals::PinkFilter pink[2];
    juce::Random random (2807);
    const double pi = vyrTestSignals::pi;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const double beat = std::fmod (t, 0.5), offBeat = std::fmod (t + 0.25, 0.5);
        const double kick = std::exp (-beat * 18.0) * std::sin (2.0 * pi * (48.0 * beat + 60.0 * (1.0 - std::exp (-beat * 30.0)) / 30.0));
        const double bassHz = std::fmod (t, 2.0) < 1.0 ? 55.0 : 73.4;
        double bass = 0.0;
        for (int h = 1; h <= 6; ++h)
            bass += std::sin (2.0 * pi * bassHz * h * t) / h;
        const double chord = std::sin (2.0 * pi * 220.0 * t) + std::sin (2.0 * pi * 277.2 * t) + std::sin (2.0 * pi * 329.6 * t);
        const double swell = 0.35 + 0.65 * std::exp (-offBeat * 9.0);
        for (int ch = 0; ch < 2; ++ch)
        {
            const double hiss = pink[ch].next (2.0f * random.nextFloat() - 1.0f);
            mix.setSample (ch, i, (float) (0.9 * kick + 0.22 * bass + 0.07 * chord * (ch == 0 ? 1.0 : 0.9) + 0.05 * swell * hiss));
        }
    }
    mix.applyGain (juce::Decibels::decibelsToGain (1.0f) / vyrTestSignals::peak (mix));
    vyrTestFiles::writeWav (file, rate, 2, frames, [&mix] (int ch, int i) { return mix.getSample (ch, i); }, 32);
}

// The size of the window a menu opens in when shown here, with the look-and-feel the app's
// menus use (the editor's, which is the default while one lives).
juce::Rectangle<int> menuWindowShownHere (juce::PopupMenu menu)
{
    auto& desktop = juce::Desktop::getInstance();
    juce::Array<juce::Component*> before;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        before.add (desktop.getComponent (i));
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 300, 300, 1, 1 }));
    juce::Rectangle<int> size;
    waitFor ([&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); ! before.contains (c) && c->isVisible())
                size = c->getLocalBounds();
        return ! size.isEmpty();
    }, kStepLimitMs);
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return size;
}

// The framework's own Options menu: its save and load items restore nothing in an app that
// starts fresh every time.
juce::PopupMenu frameworkOptionsMenu()
{
    juce::PopupMenu m;
    m.addItem (1, "Audio/MIDI Settings...");
    m.addSeparator();
    m.addItem (2, "Save current state...");
    m.addItem (3, "Load a saved state...");
    m.addSeparator();
    m.addItem (4, "Reset to default state");
    return m;
}

void saveForReview (const juce::Image& image, const char* name)
{
    if (auto* dir = std::getenv ("VYR_RENDER_DIR"); dir != nullptr && image.isValid())
    {
        const auto file = juce::File (dir).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

// What the full chain makes of the song with the club recipe and without it, rendered by the same
// code the app runs, from the state the app starts in: the loudness and true peak FFmpeg reads in
// each, and in the song itself.
struct ClubReference
{
    vyrTestFiles::Loudness song, withoutRecipe, withRecipe;
    juce::String error;
};

ClubReference renderClubReference (const juce::File& song, const juce::File& folder)
{
    ClubReference r;
    auto p = makeProcessor (vyrProducts::fullChain, juce::AudioProcessor::wrapperType_Standalone);
    p->recallInitState();
    p->loadAudioFile (song);
    MasteringStudioPanel studio (*p);
    studio.clickMedium (7);
    const auto without = folder.getChildFile ("without-recipe.flac"), with = folder.getChildFile ("with-recipe.flac");
    r.error = p->exportMastered (without, vyrAudioIo::Format::flac);
    studio.applyRecipe();
    if (r.error.isEmpty())
        r.error = p->exportMastered (with, vyrAudioIo::Format::flac);
    r.song = vyrTestFiles::measureLoudness (song);
    r.withoutRecipe = vyrTestFiles::measureLoudness (without);
    r.withRecipe = vyrTestFiles::measureLoudness (with);
    return r;
}
} // namespace

// Load, Club, recipe, FLAC with a title, export; the file is read back by FFmpeg's tools. Then the
// final output's full-screen view opens and closes. Last, a six-channel song names the channels it
// uses, and deleted from under the app, it is said to be gone; a renamed WAV and an M4A load.
TEST (FullChainStandaloneEndToEnd, ClubMasterIsExportedAsTitledFlacAndTheOutputGoesFullScreen)
{
#ifndef VYR_FULL_CHAIN_STANDALONE
    GTEST_SKIP() << "this build made no full-chain Standalone app (configure with -DVYR_EXTRA_PRODUCTS=0)";
#else
    ASSERT_TRUE (vyrTestFiles::haveProgram ("ffmpeg") && vyrTestFiles::haveProgram ("ffprobe"));
    XPointer input;
    ASSERT_TRUE (input.usable()) << "no X connection with the XTest extension";

    vyrTestFiles::ScratchDir songFolder;
    const auto song = songFolder["song.wav"];
    writeSong (song);

    // The app starts in the song's folder, where its open dialog starts. Its programs' folder holds
    // nothing: without a desktop's dialog program (zenity, kdialog) on the path the framework always
    // shows its own dialogs, whatever this machine has installed.
    const auto noPrograms = songFolder["no-programs"];
    ASSERT_TRUE (noPrograms.createDirectory());
    juce::StringPairArray environment;
    environment.set ("PATH", noPrograms.getFullPathName());
    RunningApp app (VYR_FULL_CHAIN_STANDALONE, environment, songFolder.dir);
    ASSERT_TRUE (app.started()) << "cannot start " VYR_FULL_CHAIN_STANDALONE;

    // While the app starts: the expected master, and the comparisons below shown able to tell it
    // from the chain without the recipe and from the untouched song.
    vyrTestFiles::ScratchDir referenceFolder;
    const auto reference = renderClubReference (song, referenceFolder.dir);
    ASSERT_EQ (reference.error, "");
    const auto expected = reference.withRecipe;
    ASSERT_GT (std::abs (expected.integrated - reference.withoutRecipe.integrated), 2.0) << reference.withoutRecipe.integrated;
    ASSERT_GT (std::abs (expected.integrated - reference.song.integrated), 2.0) << reference.song.integrated;
    ASSERT_STREQ (vyrQuarn::kMasterMediums[7].label, "Club");
    const float ceiling = vyrQuarn::kMasterMediums[7].truePeak;
    ASSERT_GT (reference.song.truePeak, ceiling + 1.0);

    // The app's editor laid out here, brought along each step the app takes.
    LaidOutEditor here (vyrProducts::fullChain);
    ASSERT_NE (here.editor, nullptr);
    auto& shell = here.editor->shell;
    auto& studio = shell.masteringStudio;
    AppOnScreen screen (input, VYR_FULL_CHAIN_TITLE);
    auto waitForEditor = [&] (int limitMs)
    {
        return screen.waitForEditorOfSize (here.editor->getWidth(), here.editor->getHeight(), limitMs);
    };
    // Clicks a control of the app and does the same here, then waits until the app's screen shows
    // in `area` what the editor here draws after the click (which differs from what it drew before).
    auto clickAndSee = [&] (juce::Rectangle<int> control, const std::function<void()>& sameHere, juce::Rectangle<int> area, const char* what)
    {
        const auto before = here.draw (area);
        screen.click (control);
        sameHere();
        const auto after = here.draw (area);
        double share = 1.0;
        if (differingShare (before, after) < 0.02)
            return ::testing::AssertionFailure() << what << ": nothing to see change";
        if (! screen.waitUntilShows (area, after, &share))
            return ::testing::AssertionFailure() << what << ": the screen differs in " << share * 100.0 << " % of the area";
        return ::testing::AssertionSuccess();
    };

    ASSERT_TRUE (waitForEditor (kStartLimitMs)) << "no app window with a " << here.editor->getWidth() << " x "
                                                << here.editor->getHeight() << " editor (the window: " << screen.lastSeen.toString()
                                                << "):\n"
                                                << app.output();

    // 0. The window's Options menu holds what works in an app that starts fresh: the audio
    // settings and the reset, no saving or loading of states. It opens at the pointer; Escape
    // closes it.
    {
        const auto ours = menuWindowShownHere (vyrStandaloneOptionsMenu());
        const auto framework = menuWindowShownHere (frameworkOptionsMenu());
        ASSERT_FALSE (ours.isEmpty());
        ASSERT_NE (ours.getHeight(), framework.getHeight()) << "the two menus must look different";
        const auto optionsMenu = vyrStandaloneOptionsMenu();
        for (juce::PopupMenu::MenuItemIterator it (optionsMenu); it.next();)
            EXPECT_FALSE (it.getItem().text == "Save current state..." || it.getItem().text == "Load a saved state...");
        const auto options = screen.lastSeen.getPosition() + juce::Point<int> (38, 14);
        screen.clickAt (options);
        XPointer::Hit menu;
        waitFor ([&] { return (menu = input.windowAt (options + juce::Point<int> (8, 8))).window != screen.window && menu.window != 0; },
                 kStepLimitMs);
        EXPECT_EQ (menu.width, ours.getWidth()) << "the Options menu is not the app's own";
        EXPECT_EQ (menu.height, ours.getHeight()) << "the Options menu is not the app's own (the framework's is " << framework.getHeight()
                                                  << " high)";
        // A click on the title bar away from the button closes the menu and does nothing else.
        auto menuGone = [&] { return input.windowAt (options + juce::Point<int> (8, 8)).window == screen.window; };
        input.key ("Escape");
        if (! waitFor (menuGone, kStepLimitMs / 6))
            screen.clickAt (screen.lastSeen.getPosition() + juce::Point<int> (screen.lastSeen.getWidth() / 2, 14));
        EXPECT_TRUE (waitFor (menuGone, kStepLimitMs)) << "the menu stays open";
    }

    // 1. The plug-in layout, whose tabs hold the studio and output pages.
    screen.click (here.areaOf (shell.plugInButton));
    shell.chooseLayout (0);
    ASSERT_TRUE (waitForEditor (kStepLimitMs)) << "the window did not take the plug-in layout's " << here.editor->getWidth() << " x "
                                               << here.editor->getHeight() << " (the window: " << screen.lastSeen.toString() << ")";

    // 2. The song, through the transport's load button and the open dialog: the strip then reads
    // ready.
    auto& strip = *shell.transportStrip;
    const auto stripArea = here.areaOf (strip);
    const auto ready = juce::Rectangle<int> (stripArea.getRight() - 72, stripArea.getY() + 8, 64, 16);
    // Loads a file of the song folder through the strip's load button and the open dialog, in the
    // app and here; the app's answer to the dialog, empty when it took the name.
    auto loadThroughDialog = [&] (const juce::File& file)
    {
        screen.click (here.areaOf (strip.loadButton));
        const auto answer = answerFileDialog (input, "Load audio", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                              file.getFileName());
        here.processor->loadAudioFile (file);
        return answer.toStdString();
    };
    const auto notReady = here.draw (ready);
    ASSERT_EQ (loadThroughDialog (song), "");
    ASSERT_GT (differingShare (notReady, here.draw (ready)), 0.02);
    double share = 1.0;
    ASSERT_TRUE (screen.waitUntilShows (ready, here.draw (ready), &share)) << "the transport does not read ready: " << share;

    // 3. The studio page: the Club medium lights up, the recipe's status line shows.
    const auto masterTab = here.areaOf (shell.tabButtons[2]);
    ASSERT_TRUE (clickAndSee (masterTab, [&] { shell.selectPage (2); }, masterTab, "the Master tab"));
    const auto club = here.areaOf (studio.mediumChips[7]);
    EXPECT_TRUE (clickAndSee (club, [&] { studio.clickMedium (7); }, club, "the Club chip"));
    const auto statusLine = here.areaOf (studio).withTrimmedTop (studio.detailButton.getY() - 66).withHeight (16).reduced (16, 0);
    EXPECT_TRUE (clickAndSee (here.areaOf (studio.recipeButton), [&] { studio.applyRecipe(); }, statusLine, "the recipe"));

    // 4. FLAC, and the title through the tag card, typed: Escape closes the card and keeps it.
    const auto flac = here.areaOf (studio.formatChips[2]);
    EXPECT_TRUE (clickAndSee (flac, [&] { studio.formatIndex = 2; }, flac, "the FLAC chip"));
    auto& card = here.editor->exportOverlay;
    const auto download = here.areaOf (studio.exportButton);
    ASSERT_TRUE (clickAndSee (here.areaOf (studio.tagsButton), [&] { studio.openExportInfo (true); }, download, "the tag card"));
    const juce::String title ("Night Drive");
    auto& titleField = card.body.fields[0];
    const auto titleFieldArea = here.areaOf (titleField);
    titleField.setText (title, false);
    const auto typedTitle = titleFieldArea.reduced (4);
    ASSERT_TRUE (typeUntilShown (input, screen.window, screen.onScreen (titleFieldArea.getCentre()), title,
                                 typedTitle + screen.editorOrigin, here.draw (typedTitle)))
        << "the title field does not take the typed title";
    const auto cardOpen = here.draw (download);
    input.key ("Escape");
    card.close();
    ASSERT_GT (differingShare (cardOpen, here.draw (download)), 0.02);
    ASSERT_TRUE (screen.waitUntilShows (download, here.draw (download), &share)) << "the tag card stays open: " << share;
    saveForReview (screen.capture (here.editor->getLocalBounds()), "standalone-studio-club.png");

    // 5. Download: the save dialog, a name typed without extension, which the FLAC chip completes.
    screen.click (download);
    ASSERT_EQ (answerFileDialog (input, "Export master", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                 "club-master")
                   .toStdString(),
               "");
    const auto exported = songFolder["club-master.flac"];
    ASSERT_TRUE (waitFor ([&] { return exported.existsAsFile(); }, kExportLimitMs)) << "no " << exported.getFullPathName() << "\n"
                                                                                    << app.output();

    const auto info = vyrTestFiles::probe (exported);
    EXPECT_EQ (info["streams"][0]["codec_name"].toString(), "flac");
    EXPECT_EQ (vyrTestFiles::probedTag (info, "title"), title);
    const auto measured = vyrTestFiles::measureLoudness (exported);
    // The recipe sets the limiter's ceiling and switches its True Peak on, so the ceiling holds
    // between the samples too. 0.1 dB allows for FFmpeg's own reconstruction (4x oversampled) and
    // the FLAC's quantisation, and stays well below the 0.4 dB between the default ceiling and the
    // club's, so a master without the recipe's ceiling fails.
    EXPECT_LE (measured.truePeak, ceiling + 0.1) << "without the recipe " << reference.withoutRecipe.truePeak << ", the song "
                                                 << reference.song.truePeak;
    EXPECT_NEAR (measured.integrated, expected.integrated, 1.0)
        << "without the recipe " << reference.withoutRecipe.integrated << ", the song " << reference.song.integrated;

    // 6. The output page's full-screen view covers the editor with its title and Exit button; Exit
    // gives the page back.
    auto& output = shell.finalOutput;
    const auto outputTab = here.areaOf (shell.tabButtons[3]);
    ASSERT_TRUE (clickAndSee (outputTab, [&] { shell.selectPage (3); }, outputTab, "the Output tab"));
    const auto fullscreen = here.areaOf (output.fullscreenButton);
    const auto titleArea = juce::Rectangle<int> (16, 14, 480, 22);
    EXPECT_TRUE (clickAndSee (fullscreen, [&] { output.openFullscreen(); }, titleArea, "the full-screen title"));
    ASSERT_NE (output.overlay, nullptr);
    const auto exitArea = here.areaOf (output.overlay->exitButton);
    EXPECT_TRUE (screen.waitUntilShows (exitArea, here.draw (exitArea), &share)) << "no Exit button: " << share;
    saveForReview (screen.capture (here.editor->getLocalBounds()), "standalone-output-fullscreen.png");
    EXPECT_TRUE (clickAndSee (exitArea, [&] { output.closeFullscreen(); }, titleArea, "the page's header after Exit"));
    EXPECT_TRUE (screen.waitUntilShows (fullscreen, here.draw (fullscreen), &share)) << "no Fullscreen button after Exit: " << share;

    // 7. A six-channel song through the open dialog: the strip says which two channels are used.
    const auto six = songFolder["six.wav"];
    vyrTestFiles::writeWav (six, 48000.0, 6, 48000, [] (int ch, int i) { return 0.1f * (float) std::sin (0.02 * (ch + 1) * i); });
    const auto stripMessage = here.editor->getLocalArea (&strip, strip.messageArea());
    const auto noMessage = here.draw (stripMessage);
    ASSERT_EQ (loadThroughDialog (six), "");
    ASSERT_EQ (here.processor->loadedChannelsNote(), "Uses channels 1 and 2 of 6; channels 3 to 6 are left out.");
    ASSERT_GT (differingShare (noMessage, here.draw (stripMessage)), 0.02);
    EXPECT_TRUE (screen.waitUntilShows (stripMessage, here.draw (stripMessage), &share)) << "the strip does not name the channels: " << share;

    // 8. The song deleted from under the app: the strip says it went away.
    const auto channelsNote = here.draw (stripMessage);
    ASSERT_TRUE (six.deleteFile());
    ASSERT_FALSE (here.processor->checkLoadedFile());
    ASSERT_GT (differingShare (channelsNote, here.draw (stripMessage)), 0.02);
    EXPECT_TRUE (screen.waitUntilShows (stripMessage, here.draw (stripMessage), &share)) << "the strip does not say the song went away: " << share;
    saveForReview (screen.capture (here.editor->getLocalBounds()), "standalone-song-gone.png");

    // 9. A WAV named as an MP3, through the open dialog: it loads as the WAV it is, and the strip's
    // message about the song that went away gives way to READY.
    const auto renamed = songFolder["renamed.mp3"];
    ASSERT_TRUE (song.copyFileTo (renamed));
    const auto goneMessage = here.draw (stripArea);
    ASSERT_EQ (loadThroughDialog (renamed), "");
    ASSERT_TRUE (here.processor->fileLoaded) << here.processor->loadError;
    ASSERT_GT (differingShare (goneMessage, here.draw (stripArea)), 0.02);
    EXPECT_TRUE (screen.waitUntilShows (stripArea, here.draw (stripArea), &share)) << "the strip does not show the renamed song loaded: " << share;

    // 10. The song as an ALAC M4A, through the open dialog: it loads and plays as the song.
    const auto alac = songFolder["song.m4a"];
    int exitCode = -1;
    vyrTestFiles::run ({ "ffmpeg", "-v", "error", "-nostdin", "-y", "-i", song.getFullPathName(), "-c:a", "alac", alac.getFullPathName() },
                       &exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_EQ (loadThroughDialog (alac), "");
    ASSERT_TRUE (here.processor->fileLoaded) << here.processor->loadError;
    EXPECT_EQ (here.processor->loadedName, "song.m4a");
    EXPECT_TRUE (screen.waitUntilShows (stripArea, here.draw (stripArea), &share)) << "the strip does not show the M4A song loaded: " << share;
    EXPECT_FALSE (app.hasExited()) << app.output();
#endif
}

// The window dragged by its corner toward the screen's corner grows only as far as the screen's
// usable area: here the plug-in layout, whose fixed shape would otherwise carry the window's
// bottom past the screen when its width grows to the screen's right edge.
TEST (FullChainStandaloneEndToEnd, CornerDragKeepsTheWindowOnTheScreen)
{
#ifndef VYR_FULL_CHAIN_STANDALONE
    GTEST_SKIP() << "this build made no full-chain Standalone app (configure with -DVYR_EXTRA_PRODUCTS=0)";
#else
    XPointer input;
    ASSERT_TRUE (input.usable()) << "no X connection with the XTest extension";
    RunningApp app (VYR_FULL_CHAIN_STANDALONE);
    ASSERT_TRUE (app.started()) << "cannot start " VYR_FULL_CHAIN_STANDALONE;
    LaidOutEditor here (vyrProducts::fullChain);
    ASSERT_NE (here.editor, nullptr);
    auto& shell = here.editor->shell;
    AppOnScreen screen (input, VYR_FULL_CHAIN_TITLE);
    ASSERT_TRUE (screen.waitForEditorOfSize (here.editor->getWidth(), here.editor->getHeight(), kStartLimitMs)) << app.output();
    screen.click (here.areaOf (shell.plugInButton));
    shell.chooseLayout (0);
    ASSERT_TRUE (screen.waitForEditorOfSize (here.editor->getWidth(), here.editor->getHeight(), kStepLimitMs));
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // A press, a path of moves and the release, as a hand drags.
    auto drag = [&] (juce::Point<int> from, juce::Point<int> to)
    {
        input.moveTo (from);
        waitFor ([&] { return input.windowUnderPointer() != 0; }, kStepLimitMs);
        input.button (true);
        for (int step = 1; step <= 12; ++step)
            input.moveTo (from + (to - from) * step / 12);
        input.button (false);
    };
    // Waits until the window's bounds pass `done` and then hold for a few looks in a row.
    auto settledWindow = [&] (const std::function<bool (juce::Rectangle<int>)>& done)
    {
        juce::Rectangle<int> last;
        int same = 0;
        waitFor ([&]
        {
            const auto now = input.screenBounds (screen.window);
            same = now == last ? same + 1 : 0;
            last = now;
            return done (now) && same >= 5;
        }, kStepLimitMs);
        return last;
    };

    // The user first moves the window down by its title bar, near the screen's bottom.
    const auto start = screen.lastSeen;
    const int down = display.getBottom() - 20 - start.getBottom();
    ASSERT_GT (down, 0) << start.toString();
    drag (start.getPosition() + juce::Point<int> (start.getWidth() / 2, 12), start.getPosition() + juce::Point<int> (start.getWidth() / 2, 12 + down));
    const auto moved = settledWindow ([&] (juce::Rectangle<int> w) { return w.getY() > start.getY() + down / 2; });
    ASSERT_EQ (moved.withPosition (0, 0), start.withPosition (0, 0)) << moved.toString();
    ASSERT_TRUE (screen.waitForEditorOfSize (here.editor->getWidth(), here.editor->getHeight(), kStepLimitMs));

    // Then drags the editor's corner grip to the screen's right edge.
    const auto grip = screen.onScreen ({ here.editor->getWidth() - 5, here.editor->getHeight() - 5 });
    drag (grip, { display.getRight() - 1, grip.y });
    const auto grown = settledWindow ([&] (juce::Rectangle<int> w) { return w.getWidth() > moved.getWidth(); });
    EXPECT_GT (grown.getWidth(), moved.getWidth()) << "the drag did not resize the window";
    EXPECT_TRUE (display.contains (grown)) << "the window " << grown.toString() << " leaves the screen " << display.toString();
    // The frame keeps its shape.
    EXPECT_NEAR ((double) (grown.getWidth() - (moved.getWidth() - 1200)) / (grown.getHeight() - (moved.getHeight() - 840)), 1200.0 / 840.0,
                 0.01);
    EXPECT_FALSE (app.hasExited()) << app.output();
    EXPECT_FALSE (app.output().contains ("JUCE Assertion failure")) << app.output();
#endif
}

int main (int argc, char** argv)
{
    vyrTest::OwnConfigFolder configFolder ("vyr-studio-e2e-tests");
    ::testing::InitGoogleTest (&argc, argv);
    int result = 1;
    if (::testing::GTEST_FLAG (list_tests))
    {
        result = RUN_ALL_TESTS();
    }
    else
    {
        // Room for the full chain's desktop window (1280 x 900 and its frame).
        vyrTest::OwnXServer server ("1600x1200x24"); // sets DISPLAY before anything connects
        if (! server.isRunning())
        {
            std::fprintf (stderr, "%s\n", server.getError().c_str());
        }
        else
        {
            vyrTest::BareXServerAtoms atoms; // the app's windows go on screen without a window manager
            juce::ScopedJuceInitialiser_GUI juceInit;
            result = RUN_ALL_TESTS();
        }
    }
    return result;
}
