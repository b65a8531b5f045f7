/*
 * Paints and drives the library dialog. VyrLibraryDialog::open creates the window once into the
 * caller's holder; every later call only shows it, raises it and rebuilds it. The body's rebuild
 * refills its model from the processor. When the measurement or the theme lightness changed, it
 * copies the model into the list, resizes the list inside the vertical-only viewport and repaints.
 * The list paints the named and grid rankings from that copy. The body holds the output readers
 * only while it is showing, and re-checks this on each visibility or hierarchy change and on each
 * refresh.
 */
#include "Ui/Studio/LibraryDialog.h"

#include "Ui/Foundation/VyrTheme.h"
#include "Ui/Studio/LibraryReport.h"

namespace
{
    const juce::Colour kDialogBackground (0xff0b1220);
    const juce::Colour kAccent (0xff38bdf8);

    // The five inks a theme lightness selects: the body's background and two header inks, then the
    // two inks the list's rows use.
    struct Inks
    {
        juce::Colour background, bodyInk, bodyDim, listInk, listDim;
    };

    // Light themes get the first set and all others the dark set, whose background equals the
    // dialog window's own background colour.
    Inks inksFor (bool light)
    {
        if (light)
            return { juce::Colour (0xffeef4f8), juce::Colour (0xff1a1a1a), juce::Colour (0xff3a4d46),
                     juce::Colour (0xff1a1c20), juce::Colour (0xff5c6570) };
        return { juce::Colour (0xff0b1220), juce::Colour (0xffe2e8f0), juce::Colour (0xff94a3b8),
                 juce::Colour (0xffe2e8f0), juce::Colour (0xff94a3b8) };
    }

    // A small bold font with widened letter spacing, shared by the two section headings so they
    // match.
    juce::Font headingFont()
    {
        juce::Font f (8.0f, juce::Font::bold);
        f.setExtraKerningFactor (0.1f);
        return f;
    }

    // Scrollbar thickness; it also narrows the list so rows never run under the bar.
    constexpr int kScrollBar = 8;
}

//==============================================================================
void VyrLibraryList::paint (juce::Graphics& g)
{
    // Paints top to bottom with a running y: the named heading at 2, named rows 36 px tall from
    // 20, the grid heading where those rows end, then grid rows 26 px tall 18 px below it. With 2
    // named rows, the grid heading sits at 92 and the grid rows start at 110.
    const auto inks = inksFor (light);
    const float w = (float) getWidth();
    const auto left = juce::Justification::centredLeft;

    g.setFont (headingFont());
    g.setColour (kAccent);
    // The heading shows how many named rows the model holds, out of the library's named total.
    g.drawText (juce::String::fromUTF8 ("NAMED  \xc2\xb7  ") + juce::String ((int) model.named.size()) + " of "
                    + juce::String (vyrMasterLib::kNumNamed),
                juce::Rectangle<float> (0.0f, 2.0f, w, 16.0f), left, true);
    float y = 20.0f;
    for (size_t i = 0; i < model.named.size(); ++i, y += 36.0f)
        paintRankRow (g, { 0.0f, y, w, 36.0f }, (int) i, model.named[i], inks.listInk, inks.listDim, kAccent, true);

    g.setFont (headingFont());
    g.setColour (kAccent);
    g.drawText (juce::String::fromUTF8 ("GRID  \xc2\xb7  ") + juce::String ((int) model.grid.size()) + " nearest",
                juce::Rectangle<float> (0.0f, y, w, 16.0f), left, true);
    y += 18.0f;
    for (size_t i = 0; i < model.grid.size(); ++i, y += 26.0f)
        paintRankRow (g, { 0.0f, y, w, 26.0f }, (int) i, model.grid[i], inks.listInk, inks.listDim, kAccent, false);
}

//==============================================================================
VyrLibraryBody::VyrLibraryBody (VyrAudioProcessor& p) : processor (p)
{
    printButton.setTooltip ("Print this library report");
    printButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x0fffffff));
    printButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x590ea5e9));
    printButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff7dd3fc));
    printButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    printButton.onClick = [this] { printReport(); };
    addAndMakeVisible (printButton);

    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (kScrollBar);
    // The list is a member, so the viewport must not own or delete it; the destructor detaches it
    // for the same reason.
    viewport.setViewedComponent (&list, false);
    addAndMakeVisible (viewport);
}

VyrLibraryBody::~VyrLibraryBody()
{
    // Members are destroyed in reverse order, so the list goes before the viewport; detaching
    // first keeps the viewport from ever holding a destroyed list.
    viewport.setViewedComponent (nullptr, false);
}

void VyrLibraryBody::rebuild()
{
    // Readers are settled first, so the measurement is taken with them held when the body shows.
    updateReaders();
    // The previous snapshot is kept to compare against after the refill.
    const auto shown = model.snapshot;
    fillLibraryModel (processor, model);
    const bool light = vyrTheme (processor.themeIndex).light;
    // The model is refilled on every call, but layout and repaint are skipped when a measurement
    // has already been shown, the lightness is the same and the measurement counts as unchanged.
    if (filled && light == list.light && vyrMasterAssist::sameMeasurement (shown, model.snapshot))
        return;
    filled = true;
    list.model = model;
    list.light = light;
    list.repaint();
    // Sizing must follow the model copy, because the list's height is computed from its model.
    sizeList();
    repaint();
}

// Readers are updated before the showing test, so a hidden body releases them on this call even
// though it does not rebuild.
bool VyrLibraryBody::refreshIfShowing()
{
    updateReaders();
    if (! isShowing())
        return false;
    rebuild();
    return true;
}

void VyrLibraryBody::sizeList()
{
    // Resizing the list can move the view, so the scroll offset is saved and restored to keep the
    // user's place.
    const auto offset = viewport.getViewPosition();
    // The width leaves room for the scrollbar, with a floor of 8. The height is at least the
    // viewport's, so the list always fills the visible area.
    list.setSize (std::max (viewport.getWidth() - kScrollBar, 8),
                  std::max (viewport.getHeight(), vyrLibrary::listHeight (list.model)));
    viewport.setViewPosition (offset);
}

void VyrLibraryBody::printReport()
{
    // The model is refilled first, so the page matches the current measurement even when the list
    // was not rebuilt.
    fillLibraryModel (processor, model);
    // The image is converted to ARGB so its pixel data has one known 4-byte layout; the line
    // stride is passed because rows can be wider than width times 4 bytes.
    const auto image = makeLibraryPrintImage (model).convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    vyrPrintRGBA (pixels.data, image.getWidth(), image.getHeight(), pixels.lineStride, "VYR Library", saveChooser,
                  failureReport);
}

void VyrLibraryBody::paint (juce::Graphics& g)
{
    // The lane line stops 68 px from the right edge, clear of the PRINT button, which starts 62 px
    // from it.
    const auto inks = inksFor (vyrTheme (processor.themeIndex).light);
    const int w = getWidth();
    const auto left = juce::Justification::centredLeft;
    g.fillAll (inks.background);

    g.setColour (inks.bodyInk);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (libraryLane (model.snapshot), juce::Rectangle<int> (12, 8, w - 80, 16), left, true);
    g.setColour (inks.bodyDim);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (librarySnapLine (model.snapshot, model.advice.fit), juce::Rectangle<int> (12, 26, w - 24, 14), left, true);
    g.setColour (inks.bodyDim.withAlpha ((juce::uint8) 0xd9));
    g.setFont (juce::Font (8.0f, juce::Font::plain));
    g.drawText (juce::String (vyrMasterLib::kNumNamed) + " named references, ranked locally against this snapshot.",
                juce::Rectangle<int> (12, 42, w - 24, 12), left, true);
}

void VyrLibraryBody::resized()
{
    printButton.setBounds (getWidth() - 62, 8, 52, 18);
    // The viewport sits below the three header lines with 10-px margins; at 68 px of body height
    // or less it gets zero height rather than a negative one.
    viewport.setBounds (10, 62, std::max (getWidth() - 20, 0), getHeight() > 68 ? getHeight() - 68 : 0);
    sizeList();
}

void VyrLibraryBody::visibilityChanged() { updateReaders(); }
void VyrLibraryBody::parentHierarchyChanged() { updateReaders(); }

void VyrLibraryBody::updateReaders()
{
    readers.hold (processor, isShowing());
}

//==============================================================================
VyrLibraryDialog::VyrLibraryDialog (VyrAudioProcessor& processor)
    : juce::DialogWindow ("VYR Library", kDialogBackground, true, true)
{
    setUsingNativeTitleBar (true);
    auto body = std::make_unique<VyrLibraryBody> (processor);
    // The raw pointer is taken before ownership passes to the window, so body() can still reach
    // the content.
    bodyComponent = body.get();
    body->setSize (540, 620);
    setContentOwned (body.release(), true);
    setResizable (true, true);
    setResizeLimits (440, 380, 720, 880);
}

void VyrLibraryDialog::closeButtonPressed()
{
    // Hiding keeps the window alive in its holder, along with its scroll position.
    setVisible (false);
}

void VyrLibraryDialog::open (std::unique_ptr<VyrLibraryDialog>& holder, juce::Component& from, VyrAudioProcessor& processor)
{
    if (holder == nullptr)
    {
        // The dialog centres on the enclosing plugin editor, else on the top-level component of
        // `from`, else on the screen when that component isn't showing.
        juce::Component* editor = from.findParentComponentOfClass<juce::AudioProcessorEditor>();
        if (editor == nullptr)
            editor = from.getTopLevelComponent();
        holder = std::make_unique<VyrLibraryDialog> (processor);
        // This first rebuild gives the window content before it appears. The one after setVisible
        // runs once the body shows and holds its readers, and it skips layout if nothing changed.
        holder->body().rebuild();
        holder->setSize (540, 620);
        if (editor != nullptr && editor->isShowing())
            holder->centreAroundComponent (editor, 540, 620);
        else
            holder->centreWithSize (540, 620);
    }
    holder->setVisible (true);
    holder->toFront (true);
    holder->body().rebuild();
}
