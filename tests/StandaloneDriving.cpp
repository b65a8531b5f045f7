/*
 * Helpers that drive a built Standalone app through its screen: polling with a deadline, comparing
 * pixels, laying out an editor or the framework's file dialog in this process, then clicking,
 * typing and watching captures of the real windows against those local layouts. The local layouts
 * give the positions to click and the pictures to wait for, so they must match the app's own
 * sizes. answerFileDialog chains the steps: find the dialog, check its size, wait until it is
 * drawn, type the name, confirm and wait for it to close.
 */
#include "StandaloneDriving.h"

#include "ProcessorFixture.h"

namespace vyrTest
{
// Polls `done` every 20 ms; once the deadline has passed it asks `done` one last time, so a
// condition met during the final sleep still counts.
bool waitFor (const std::function<bool()>& done, int limitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return done();
        juce::Thread::sleep (20);
    }
    return true;
}

// Share of pixels whose red, green or blue differ by more than 48, so small shading differences
// are ignored; for two 100×100 images with 50 such pixels the result is 0.005. Images that are
// invalid or of different bounds count as wholly different (1.0).
double differingShare (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > 48 || std::abs (p.getGreen() - q.getGreen()) > 48
                || std::abs (p.getBlue() - q.getBlue()) > 48)
                ++differing;
        }
    return differing / (double) (a.getWidth() * a.getHeight());
}

// `editor` is null when the processor's editor is not a VyrAudioProcessorEditor.
LaidOutEditor::LaidOutEditor (int product)
    : processor (makeProcessor (product, juce::AudioProcessor::wrapperType_Standalone)),
      editor (dynamic_cast<VyrAudioProcessorEditor*> (processor->createEditorIfNeeded()))
{
}

LaidOutEditor::~LaidOutEditor()
{
    // The processor is told before the editor is destroyed, not after.
    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());
    editor.reset();
}

juce::Image LaidOutEditor::draw (juce::Rectangle<int> area) const
{
    // Converted to RGB so it compares pixel by pixel with the captures of the screen.
    return editor->createComponentSnapshot (area, true, 1.0f).convertedToFormat (juce::Image::RGB);
}

namespace
{
// The framework's own file dialog as the app shows it, laid out here: its size, its file-name box
// and its Cancel button, with what the dialog draws there.
struct FileDialogLayout
{
    // All rectangles are in the dialog's own coordinates; the caller offsets them by the dialog's
    // position on screen.
    juce::Rectangle<int> bounds, nameBox, cancel, typedText;
    juce::Image cancelLook, typedLook;
};

// `typed`: the file name the box is to show.
FileDialogLayout fileDialogLayout (int browserFlags, const juce::String& typed)
{
    juce::WildcardFileFilter filter ("*.wav", {}, {});
    juce::FileBrowserComponent browser (browserFlags, juce::File::getCurrentWorkingDirectory(), &filter, nullptr);
    juce::FileChooserDialogBox box ("dialog", {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId), nullptr);
    // Gives the dialog the default size, which answerFileDialog compares with the app's dialog.
    box.centreWithDefaultSize (nullptr);
    juce::TextEditor* nameBox = nullptr;
    juce::Button* cancel = nullptr;
    // Depth-first walk; if there are several text editors, the last one reached is kept.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* t = dynamic_cast<juce::TextEditor*> (&c))
            nameBox = t;
        if (auto* b = dynamic_cast<juce::TextButton*> (&c); b != nullptr && b->getButtonText() == "Cancel")
            cancel = b;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (box);
    FileDialogLayout layout;
    layout.bounds = box.getLocalBounds();
    // If either control is missing, `nameBox` stays empty, which answerFileDialog reports as a
    // layout mismatch.
    if (nameBox != nullptr && cancel != nullptr)
    {
        layout.nameBox = box.getLocalArea (nameBox, nameBox->getLocalBounds());
        layout.cancel = box.getLocalArea (cancel, cancel->getLocalBounds());
        layout.cancelLook = box.createComponentSnapshot (layout.cancel, true, 1.0f).convertedToFormat (juce::Image::RGB);
        nameBox->setText (typed, false);
        // Four pixels in from the box's edges, so its border is not compared.
        layout.typedText = layout.nameBox.reduced (4);
        layout.typedLook = box.createComponentSnapshot (layout.typedText, true, 1.0f).convertedToFormat (juce::Image::RGB);
    }
    return layout;
}
}

// Returns false when the window does not take the keyboard focus after a click; the wait for the
// pointer to be over the window is only a settling pause, and its result is not checked.
bool clickToType (XPointer& input, unsigned long window, juce::Point<int> field)
{
    input.moveTo (field);
    waitFor ([&] { return input.windowUnderPointer() == window; }, kAppStepLimitMs);
    // Once the server has the focus in the window, that news reaches the window before a second
    // click, which then has the last word.
    // The two clicks are further apart than a double click, which would select a word of the text.
    for (int click = 0; click < 2; ++click)
    {
        if (click > 0)
            juce::Thread::sleep (juce::MouseEvent::getDoubleClickTimeout() + 100);
        input.button (true);
        input.button (false);
        if (! waitFor ([&] { return input.focusWindow() == window; }, kAppStepLimitMs))
            return false;
    }
    return true;
}

bool typeUntilShown (XPointer& input, unsigned long window, juce::Point<int> field, const juce::String& text,
                     juce::Rectangle<int> area, const juce::Image& look)
{
    // Each attempt waits a sixth of the step limit for the text, so all six together take about
    // one limit.
    for (int attempt = 0; attempt < 6; ++attempt)
    {
        if (! clickToType (input, window, field))
            return false;
        input.key ("a", true);
        input.typeText (text);
        // The caret aside, the field shows the text.
        if (waitFor ([&] { return differingShare (input.capture (area), look) < 0.01; }, kAppStepLimitMs / 6))
            return true;
    }
    return false;
}

bool AppOnScreen::waitForEditorOfSize (int width, int height, int limitMs)
{
    return waitFor ([&]
    {
        window = input.topLevelWindowNamed (name);
        // `lastSeen` keeps the last bounds even when no match is found.
        const auto w = lastSeen = input.screenBounds (window);
        // The surplus width is split equally between the two sides; the top is what remains once
        // the editor and a bottom border as wide as a side are taken away. For example, a 1168×720
        // window around a 1160×680 editor gives side 4 and top 36.
        const int side = (w.getWidth() - width) / 2, top = w.getHeight() - height - side;
        if (w.isEmpty() || (w.getWidth() - width) % 2 != 0 || side < 0 || side > 8 || top < 0 || top > 96)
            return false;
        editorOrigin = w.getPosition() + juce::Point<int> (side, top);
        return true;
    }, limitMs);
}

void AppOnScreen::clickAt (juce::Point<int> screenPoint)
{
    input.moveTo (screenPoint);
    waitFor ([&] { return input.windowUnderPointer() == window; }, kAppStepLimitMs);
    input.button (true);
    input.button (false);
}

bool AppOnScreen::waitUntilShows (juce::Rectangle<int> inEditor, const juce::Image& expected, double* share)
{
    double last = 1.0;
    // `last` holds the latest measured share, so the caller gets it even when the wait fails.
    const bool shown = waitFor ([&] { return (last = differingShare (capture (inEditor), expected)) < 0.005; }, kAppStepLimitMs);
    if (share != nullptr)
        *share = last;
    return shown;
}

// Returns an empty string on success, otherwise a message that says which step failed.
juce::String answerFileDialog (XPointer& input, const juce::String& title, int browserFlags, const juce::String& typed)
{
    unsigned long dialog = 0;
    if (! waitFor ([&] { return (dialog = input.topLevelWindowNamed (title)) != 0; }, kAppStepLimitMs))
        return "no \"" + title + "\" dialog";
    const auto layout = fileDialogLayout (browserFlags, typed);
    const auto onScreen = input.screenBounds (dialog);
    // The clicks and pictures come from the local layout, so a dialog of another size is refused
    // before anything is typed.
    if (layout.nameBox.isEmpty() || onScreen.getWidth() != layout.bounds.getWidth() || onScreen.getHeight() != layout.bounds.getHeight())
        return "the dialog is " + onScreen.toString() + ", laid out here at " + layout.bounds.toString();
    // The dialog is live once the app has drawn it (its Cancel button shows).
    if (! waitFor ([&] { return differingShare (input.capture (layout.cancel + onScreen.getPosition()), layout.cancelLook) < 0.005; },
                   kAppStepLimitMs))
        return "the \"" + title + "\" dialog is not drawn";
    if (! typeUntilShown (input, dialog, onScreen.getPosition() + layout.nameBox.getCentre(), typed,
                          layout.typedText + onScreen.getPosition(), layout.typedLook))
        return "the \"" + title + "\" dialog does not take the typed name";
    // Return confirms the typed name; success means the dialog's window has gone.
    input.key ("Return");
    if (! waitFor ([&] { return input.topLevelWindowNamed (title) == 0; }, kAppStepLimitMs))
        return "the \"" + title + "\" dialog stays open";
    return {};
}
}
