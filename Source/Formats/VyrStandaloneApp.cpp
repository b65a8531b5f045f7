// The Standalone app: the framework's own application and window, with one change to the window's
// "Options" menu. The app starts fresh every time (a state saved with the processor is never
// restored in the Standalone), so saving a state to a file or loading one back would do nothing
// useful: the menu offers the audio settings and the reset only (`vyrStandaloneOptionsMenu`).
//
// The song players (the full chain and VYR Quarn) open their audio device for output only until
// the user chooses an input in the audio settings (`openSongPlayersOutputOnly`).
//
// Compiled into the Standalone targets only, which build with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP.

#include "Core/PluginProcessor.h"
#include "Ui/Shell/AudioSettingsWindow.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
class VyrStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

private:
    // The framework's window shows its menu from the Options button's click: the same menu
    // numbers, fewer items.
    void buttonClicked (juce::Button*) override
    {
        juce::Component::SafePointer<VyrStandaloneWindow> safe (this);
        vyrStandaloneOptionsMenu().showMenuAsync (juce::PopupMenu::Options(), [safe] (int result)
        {
            if (safe != nullptr && result != 0)
                safe->handleMenuResult (result);
        });
    }
};

// The framework's default set-up opens the default device's input beside its output, and its device
// thread writes each block of output only after a block of input has arrived. On a desktop whose
// sound server has no microphone, that input is the monitor of the very output the app plays into:
// it delivers only what the server has already played, so the output can never run ahead of it,
// and where the server converts the app's rate (a 44.1 kHz app on a 48 kHz server) it runs dry
// over and over, more than half the time silent. A song player uses no input unless the user
// switches its microphone on (and the framework mutes the input until the user lifts that in the
// audio settings too), so at its default set-up it opens the device for output only. A set-up the
// user saved is kept, and choosing an input in the audio settings opens it as before. The single
// effects and the signal utility process the device's input, so they keep it.
void openSongPlayersOutputOnly (juce::StandalonePluginHolder& holder, bool setupWasSaved)
{
    auto* processor = dynamic_cast<VyrAudioProcessor*> (holder.processor.get());
    const bool playsSongs = processor != nullptr && (processor->product == vyrProducts::fullChain || processor->product == vyrProducts::quarn);
    if (setupWasSaved || ! playsSongs)
        return;
    const auto opened = holder.deviceManager.getAudioDeviceSetup();
    if (opened.inputDeviceName.isEmpty() || opened.outputDeviceName.isEmpty())
        return;
    // As the settings' input list does with "<< none >>"; not remembered as the user's choice, so
    // the next start begins from the default set-up again. A device that will not open so goes
    // back to what worked.
    auto outputOnly = opened;
    outputOnly.inputDeviceName.clear();
    if (holder.deviceManager.setAudioDeviceSetup (outputOnly, false).isNotEmpty())
        holder.deviceManager.setAudioDeviceSetup (opened, false);
}

// The framework's default Standalone application with the window above.
class VyrStandaloneApp : public juce::JUCEApplication
{
public:
    VyrStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const bool setupWasSaved = appProperties.getUserSettings()->getXmlValue ("audioSetup") != nullptr;
        mainWindow = std::make_unique<VyrStandaloneWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
        openSongPlayersOutputOnly (*mainWindow->pluginHolder, setupWasSaved);
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<VyrStandaloneWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new VyrStandaloneApp(); }
