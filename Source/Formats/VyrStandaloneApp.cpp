// The Standalone app: the framework's own application and window, with one change to the window's
// "Options" menu. The app starts fresh every time (a state saved with the processor is never
// restored in the Standalone), so saving a state to a file or loading one back would do nothing
// useful: the menu offers the audio settings and the reset only (`vyrStandaloneOptionsMenu`).
//
// Compiled into the Standalone targets only, which build with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP.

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
        mainWindow = std::make_unique<VyrStandaloneWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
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
