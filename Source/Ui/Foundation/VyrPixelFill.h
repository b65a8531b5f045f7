#pragma once

#include <juce_graphics/juce_graphics.h>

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
// pixel takes one blend where it would take one per layer.
void fillLayers (const juce::Image::BitmapData& rgb, juce::Rectangle<int> clip, const Layer* layers, int n);
}
