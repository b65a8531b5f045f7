#pragma once

// Driving a built Standalone app through the X server as a user does: its window found by title,
// the editor inside it located, clicks on its controls and answers typed into the framework's own
// file dialogs. Where to click comes from the same editor laid out in this program (the same code
// at the same sizes). Every wait is for something the screen shows, bounded by a generous limit.

#include "XInput.h"

#include "Core/PluginProcessor.h"
#include "Ui/Shell/PluginEditor.h"

#include <functional>
#include <memory>

namespace vyrTest
{
// Generous limits for a loaded machine: none is waited out when things go well.
constexpr int kAppStartLimitMs = 90000, kAppStepLimitMs = 30000;

// Polls `done` every 20 ms until it holds or `limitMs` pass; the last answer.
bool waitFor (const std::function<bool()>& done, int limitMs);

// Share of the pixels of two images of one size that differ by more than 48 in a colour channel.
double differingShare (const juce::Image& a, const juce::Image& b);

// The app's editor as this program lays it out: the same editor class on a processor of the same
// product built the same way, brought through the same steps as the app. Component areas in the
// editor's coordinates, and what the editor draws there.
struct LaidOutEditor
{
    explicit LaidOutEditor (int product);
    ~LaidOutEditor();

    juce::Rectangle<int> areaOf (juce::Component& c) const { return editor->getLocalArea (&c, c.getLocalBounds()); }
    juce::Image draw (juce::Rectangle<int> area) const;

    std::unique_ptr<VyrAudioProcessor> processor;
    std::unique_ptr<VyrAudioProcessorEditor> editor;
};

// Clicks a text field of a window for typing into it (twice: a window of the framework gives its
// keyboard focus back to where it last had it when the server hands it the focus).
bool clickToType (XPointer& input, unsigned long window, juce::Point<int> field);

// Types `text` into a window's text field, replacing what it holds, and waits until the screen
// shows in `area` what `look` holds; repeated a few times at most should the keys go elsewhere.
bool typeUntilShown (XPointer& input, unsigned long window, juce::Point<int> field, const juce::String& text,
                     juce::Rectangle<int> area, const juce::Image& look);

// The running app seen through the X server: its window, the editor inside it, clicks and keys.
class AppOnScreen
{
public:
    AppOnScreen (XPointer& x, const juce::String& windowName) : input (x), name (windowName) {}

    // Waits until the app's window shows an editor of the given size and notes where the editor
    // sits: the framework's window draws the same border left, right and below the editor, and
    // its title bar (and any notice) above it.
    bool waitForEditorOfSize (int width, int height, int limitMs);

    juce::Point<int> onScreen (juce::Point<int> inEditor) const { return editorOrigin + inEditor; }

    // A press once the server has the pointer in the app's window, and the release.
    void clickAt (juce::Point<int> screenPoint);
    void click (juce::Rectangle<int> inEditor) { clickAt (onScreen (inEditor.getCentre())); }

    juce::Image capture (juce::Rectangle<int> inEditor) { return input.capture (inEditor + editorOrigin); }

    // Waits until the screen shows in an area what the laid-out editor draws there: the same code
    // draws both, so all but a few pixels agree.
    bool waitUntilShows (juce::Rectangle<int> inEditor, const juce::Image& expected, double* share = nullptr);

    XPointer& input;
    juce::String name;
    unsigned long window = 0;
    juce::Rectangle<int> lastSeen;
    juce::Point<int> editorOrigin;
};

// The framework's own save or open dialog of the app: waits for it, clicks into its file-name box,
// replaces the name with `typed` and confirms with Return. Empty when done, else what went wrong.
juce::String answerFileDialog (XPointer& input, const juce::String& title, int browserFlags, const juce::String& typed);
}
