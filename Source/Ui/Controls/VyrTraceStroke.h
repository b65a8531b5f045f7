#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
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
    // One stroke: its width (pixels of the image) and colour.
    struct Pen
    {
        float width;
        juce::Colour colour;
    };
    static constexpr int maxPens = 2;

    // The polyline through pts[0..n-1] (pixels of the image) that the next strokes draw.
    void setTrace (const juce::Point<float>* pts, int n);
    // Strokes the trace `width` pixels wide in `colour`, confined to `area` (pixels of the image;
    // what falls outside is not drawn).
    void stroke (const juce::Image::BitmapData& image, juce::Rectangle<int> area, float width, juce::Colour);
    // Strokes the trace with pens[0], then over it with pens[1] (up to maxPens), the picture as many
    // strokes one after another give, in a single pass over the columns and pixels.
    void stroke (const juce::Image::BitmapData& image, juce::Rectangle<int> area, const Pen* pens, int numPens);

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
    // A colour at one coverage, ready to blend: its premultiplied red and blue (red in the upper
    // half) and green, and how much of the pixel beneath stays, in 256ths.
    struct Shade
    {
        juce::uint32 redBlue, green, keep;
    };
    // A row's coverage within a column: of the sample ends in it, and the change of the running count
    // of samples that cover it whole.
    struct RowCount
    {
        int partial = 0, full = 0;
    };
    // One pen's working storage.
    struct Coverage
    {
        std::vector<float> lo, hi;           // each sample's extent, for the columns being stroked
        std::vector<int> firstRow, lastRow, firstShare, lastShare; // the rows each sample covers, and its share of the edge rows
        std::vector<float> slabLo, slabHi;   // the slabs those samples see, split by phase
        std::vector<RowCount> rowCounts;     // per row of the area, and one spare row that ends the running count
        std::array<Shade, 256> shades;       // the colour at each coverage
    };
    void sampleExtents (const Slabs&, float radius, int subColumns, int firstSample, int numSamples, Coverage&);
    static void sampleRows (Coverage&, int numSamples, int top, int rows, float weight);

    std::vector<juce::Point<float>> points; // the trace; empty when unusable
    Slabs fine, coarse;                     // eighths of a pixel for hairlines, quarters for the rest
    Coverage coverage[maxPens];
    std::vector<float> reach; // the disc's half height at each slab offset from a sample
};
