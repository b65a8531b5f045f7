/*
 * Opens an asynchronous open-file dialog filtered to the loadable audio patterns and passes the
 * picked file, through vyrAudioIo::chosenFile, to the caller's callback.
 */
#include "Ui/Foundation/VyrLoadFlow.h"

#include "Files/AudioIo.h"

namespace vyrLoadFlow
{
std::shared_ptr<juce::FileChooser> browse (std::function<void (const juce::File&)> onChosen)
{
    auto chooser = std::make_shared<juce::FileChooser> ("Load audio", juce::File(),
                                                        vyrAudioIo::kLoadablePatterns, true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [done = std::move (onChosen)] (const juce::FileChooser& fc) { done (vyrAudioIo::chosenFile (fc)); });
    // The caller must hold this pointer until the dialog has finished, since launchAsync needs the
    // chooser to outlive the dialog.
    return chooser;
}
}
