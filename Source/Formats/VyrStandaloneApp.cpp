// The Standalone app: the framework's own application and window, with one change to the window's
// "Options" menu. The app starts fresh every time (a state saved with the processor is never
// restored in the Standalone), so saving a state to a file or loading one back would do nothing
// useful: the menu offers the audio settings and the reset only (`vyrStandaloneOptionsMenu`).
//
// The apps whose sound needs no input (the two song players and the signal utility) open their
// audio device for output only until the user chooses an input in the audio settings
// (`outputOnlyDefaultSetup`).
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
// switches its microphone on, and the signal utility's generator, on at launch, writes every block
// itself; the framework mutes the input of both until the user lifts that in the audio settings.
// So at their default set-up they open the device for output only, from its first opening: a
// device opened with the input stalls at once, and the generator would stutter and fall silent
// while the window builds, until a switch could close it. The single effects exist to process the
// device's input, so they keep it. An app carries its product's name.
bool appNeedsNoInput (const juce::String& appName)
{
    for (const auto product : { vyrProducts::fullChain, vyrProducts::quarn, vyrProducts::signalUtility })
        if (appName == VyrAudioProcessor::productName (product))
            return true;
    return false;
}

// The framework's default set-up without its input, in the form of a set-up saved in the audio
// settings: the device type the framework picks (the first that has devices) and its default output.
// Null when that type offers no output.
std::unique_ptr<juce::XmlElement> outputOnlyDefaultSetup()
{
    juce::AudioDeviceManager probe;
    for (auto* type : probe.getAvailableDeviceTypes())
    {
        const auto outputs = type->getDeviceNames (false);
        if (outputs.isEmpty() && type->getDeviceNames (true).isEmpty())
            continue;
        if (outputs.isEmpty())
            return nullptr;
        auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        setup->setAttribute ("deviceType", type->getTypeName());
        setup->setAttribute ("audioOutputDeviceName", outputs[juce::jmax (0, type->getDefaultDeviceIndex (false))]);
        setup->setAttribute ("audioInputDeviceName", juce::String());
        return setup;
    }
    return nullptr;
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
        // The framework's window opens the device as it builds, from the set-up saved in the
        // settings. With nothing saved, an app that needs no input hands it the output-only set-up
        // through a fallback the settings consult: the user's file is not written, and a device
        // that will not open so falls back to the framework's default set-up. The framework saves
        // "nothing chosen" as an empty value, which would hide the fallback: it is taken away.
        auto* settings = appProperties.getUserSettings();
        auto* commonSettings = settings->getFallbackPropertySet();
        juce::PropertySet outputOnly;
        const auto setup = settings->getXmlValue ("audioSetup") == nullptr && appNeedsNoInput (getApplicationName())
                               ? outputOnlyDefaultSetup()
                               : nullptr;
        if (setup != nullptr)
        {
            settings->removeValue ("audioSetup");
            outputOnly.setValue ("audioSetup", setup.get());
            outputOnly.setFallbackPropertySet (commonSettings);
            settings->setFallbackPropertySet (&outputOnly);
        }
        mainWindow = std::make_unique<VyrStandaloneWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings, false);
        settings->setFallbackPropertySet (commonSettings);
        // The framework takes a set-up it was handed as the user's choice and saves it at the end;
        // what it holds now is kept to tell that apart from one the user chooses later.
        if (setup != nullptr)
            handedSetup = mainWindow->pluginHolder->deviceManager.createStateXml();
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        // Not remembered: the next start begins from the default set-up again, whatever the
        // system's default device is by then.
        auto* settings = appProperties.getUserSettings();
        if (handedSetup != nullptr)
            if (const auto saved = settings->getXmlValue ("audioSetup"); saved != nullptr && saved->isEquivalentTo (handedSetup.get(), false))
                settings->removeValue ("audioSetup");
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
    std::unique_ptr<juce::XmlElement> handedSetup;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new VyrStandaloneApp(); }
