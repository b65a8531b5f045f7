#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Strokes a trace whose x never decreases (a scope, a spectrum curve) with round joints and ends,
// the shape a curved, rounded juce::PathStrokeType gives, rasterised column by column straight
// into the pixels of an opaque RGB image. A stroke of radius R with round joints is the set of
// points within R of the trace: the trace is reduced once to its vertical extent in each narrow
// slab of a pixel column, and each stroke widens those extents by a disc, summing the coverage of
// a few samples across every pixel column and blending it into the image with the colour. A dense trace
// of thousands of points costs well under a millisecond this way, where an edge table of its
// whole outline costs several. The working storage is kept between frames. Message thread only.
class VyrTraceStroke
{
public:
    // The polyline through pts[0..n-1] (pixels of the image) that the next strokes draw.
    void setTrace (const juce::Point<float>* pts, int n);
    // Strokes the trace `width` pixels wide in `colour`, confined to `area` (pixels of the image;
    // what falls outside is not drawn).
    void stroke (const juce::Image::BitmapData& image, juce::Rectangle<int> area, float width, juce::Colour);

private:
    // The trace's vertical extent within each slab, from the slab `first` on (slab j covers
    // [j, j + 1) / perPixel).
    struct Slabs
    {
        std::vector<float> lo, hi; // empty until a stroke asks for them
        int first = 0;
        int perPixel = 1;

        void build (const std::vector<juce::Point<float>>& pts, int slabsPerPixel);
    };
    std::vector<juce::Point<float>> points; // the trace; empty when unusable
    Slabs fine, coarse;                     // eighths of a pixel for hairlines, quarters for the rest
    std::vector<float> reach;       // the disc's half height at each slab offset, per sample position
    std::vector<int> partial, full; // per row of a column: coverage of edge rows, and a running count of whole rows
};
