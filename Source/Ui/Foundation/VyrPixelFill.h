#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

// Fills written straight into the pixels of an opaque RGB software image, for pictures that are
// remade on every frame and whose many small, overlapping, translucent fills would otherwise each
// go through the framework's edge tables. They blend as the framework's own fills do.
namespace vyrPixels
{
// One rectangle (image pixels) and its colour (premultiplied); with a ramp, each row takes the
// ramp's colour instead: ramp[0] at the bottom edge up to ramp[255] at the top, as a vertical
// gradient from the bottom to the top edge gives.
struct Layer
{
    juce::Rectangle<float> r;
    juce::PixelARGB colour;
    const juce::PixelARGB* ramp = nullptr;
};

// Fills up to three rectangles, each horizontally inside the one before, one over another,
// anti-aliased at their fractional edges, within `clip`. On the rows the earlier (plain) layers
// cover whole, their blends are folded once per column and the last layer's in once per row, so a
// pixel takes one blend where it would take one per layer. Fills with the same plain layers under
// the same ramp (a bar graph's) can share the ramp's colours folded into those layers in `folds`,
// kept between calls; the fold is remade wherever the layers or the ramp's colours differ.
struct RampFolds
{
    struct Entry
    {
        juce::uint64 q[4] {};              // the fold's constants repeated by pixel, and its factor
        int key[5] = { -1, -1, -1, -1, -1 }; // the earlier layers' fold and the colour it was made for
    };
    std::vector<Entry> entries = std::vector<Entry> (256); // by ramp index
};
void fillLayers (const juce::Image::BitmapData& rgb, juce::Rectangle<int> clip, const Layer* layers, int n, RampFolds* folds = nullptr);

// Fills the area between a trace whose x never decreases (pts[0..n-1], image pixels) and the
// horizontal line y = baseline below it, in `colour` (premultiplied), within `clip`: the picture
// the framework's fill of the closed path (first x, baseline), pts..., (last x, baseline) gives,
// anti-aliased by each pixel's covered area. Rows are filled whole runs at a time, so a large
// translucent area under a spectrum curve costs about one blend per pixel. The trace must not
// pass below the baseline. `work` is storage kept between calls.
struct UnderTraceWork
{
    struct Piece
    {
        float width, left, right; // a piece of the trace in one column: its width, its heights at both ends
    };
    struct Part
    {
        int column, cover; // a part-covered pixel of a row
    };
    std::vector<Piece> pieces;
    std::vector<int> firstPiece;               // per column (and one past the last): its first piece
    std::vector<int> firstTouched, firstWhole; // per column: first row with any fill, first whole row
    std::vector<Part> parts;                   // the part-covered pixels, row after row
    std::vector<int> partsAt, cursor;          // per row: where its part-covered pixels start, end
    std::vector<int> startsAt, order, wholeCursor; // the columns sorted by their first whole row
    std::vector<std::pair<int, int>> runs, runsMerged; // one row's runs of whole columns
};
void fillUnderTrace (const juce::Image::BitmapData& rgb, juce::Rectangle<int> clip, const juce::Point<float>* pts, int n, float baseline,
                     juce::PixelARGB colour, UnderTraceWork& work);

// The image a paint writes, when the context is the framework's software renderer with a plain
// translation: there an opaque picture can be copied in without the framework's general image
// fill. `clip` lists the device pixels the paint may write (whole pixels only); `offset` is the
// device position of the context's origin.
struct DirectTarget
{
    juce::Image image;
    juce::Point<int> offset;
    juce::RectangleList<int> clip;
};
bool findDirectTarget (juce::Graphics&, DirectTarget&);

// Copies the opaque RGB picture `from` (its pixel (0, 0) at device position `at`) into the target
// wherever its clip allows, as drawing it at that position would. The framework would first build
// an edge table of the whole picture, cut the clip's gaps out of it, and convert pixel by pixel. A
// final picture (one nothing else in this paint draws over where it lies) is written past the
// caches. False, with nothing written, when `from` is not RGB or the target holds no colour.
bool copyToTarget (const DirectTarget&, const juce::Image& from, juce::Point<int> at, bool finalPicture = false);

// Draws the opaque RGB picture with its pixel (0, 0) at `at` in the context's coordinates, as
// drawImageAt would: copied straight in where the target can be reached, else by the framework.
void drawOpaqueAt (juce::Graphics&, const juce::Image& picture, juce::Point<int> at, bool finalPicture = false);
}
