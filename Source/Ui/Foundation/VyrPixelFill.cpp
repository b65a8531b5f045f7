#include "Ui/Foundation/VyrPixelFill.h"

namespace vyrPixels
{
namespace
{
// Coverage (0..255) of the pixel row or column [p, p + 1) by the span [a, b).
int coverage (int p, float a, float b) noexcept
{
    const float c = juce::jmin (b, (float) p + 1.0f) - juce::jmax (a, (float) p);
    return c <= 0.0f ? 0 : (c >= 1.0f ? 255 : (int) (c * 255.0f + 0.5f));
}

constexpr int kMaxLayers = 3;
constexpr int kMaxWidth = 64; // wider fills go in strips

// Blends of several layers over a pixel folded into one: d' = d * K / 256 + C per channel.
struct Folded
{
    int K = 256;
    int C[3] = { 0, 0, 0 }; // by byte of an RGB pixel

    void over (juce::PixelARGB c) noexcept
    {
        const int m = 256 - (int) c.getAlpha();
        K = (K * m) >> 8;
        const int r = juce::PixelRGB::indexR, g = juce::PixelRGB::indexG, b = juce::PixelRGB::indexB;
        C[r] = ((C[r] * m) >> 8) + c.getRed();
        C[g] = ((C[g] * m) >> 8) + c.getGreen();
        C[b] = ((C[b] * m) >> 8) + c.getBlue();
    }
    // A layer covering part of the pixel (0..255).
    void over (juce::PixelARGB c, int cover) noexcept
    {
        c.multiplyAlpha (cover);
        over (c);
    }
    bool changes() const noexcept { return K != 256 || C[0] != 0 || C[1] != 0 || C[2] != 0; }

    void apply (juce::uint8* p, int count) const noexcept
    {
        // Locals: the pixel writes could otherwise alias the folded values.
        const int k = K, c0 = C[0], c1 = C[1], c2 = C[2];
        for (auto* stop = p + 3 * count; p < stop; p += 3)
        {
            p[0] = (juce::uint8) juce::jmin (((p[0] * k) >> 8) + c0, 255);
            p[1] = (juce::uint8) juce::jmin (((p[1] * k) >> 8) + c1, 255);
            p[2] = (juce::uint8) juce::jmin (((p[2] * k) >> 8) + c2, 255);
        }
    }
};

void fillStrip (const juce::Image::BitmapData& rgb, juce::Rectangle<int> bounds, const Layer* layers, int n)
{
    const int bx = bounds.getX(), w = bounds.getWidth();
    juce::uint8 cx[kMaxLayers][kMaxWidth]; // each layer's coverage of each column
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < w; ++i)
            cx[k][i] = (juce::uint8) coverage (bx + i, layers[k].r.getX(), layers[k].r.getRight());

    // The layers before the last are plain colours: on a row they all cover whole, each column's
    // blend of them is the same, so it is folded once per column. The last layer (a plain colour
    // or a ramp) then folds in over its whole columns, or blends by its share at its edges.
    const int last = n - 1;
    bool plainBefore = true;
    for (int k = 0; k < last; ++k)
        plainBefore = plainBefore && layers[k].ramp == nullptr;
    Folded before[kMaxWidth];
    for (int i = 0; i < w; ++i)
        for (int k = 0; k < last; ++k)
            if (cx[k][i] > 0)
                before[i].over (layers[k].colour, cx[k][i]);
    int lastFrom = w, lastTo = w; // the last layer's whole columns
    for (int i = 0; i < w; ++i)
        if (cx[last][i] == 255)
        {
            lastFrom = juce::jmin (lastFrom, i);
            lastTo = i + 1;
        }
    bool nested = plainBefore; // and every earlier layer covers the last one's whole columns whole
    for (int k = 0; k < last; ++k)
        for (int i = lastFrom; i < lastTo; ++i)
            nested = nested && cx[k][i] == 255;

    int cy[kMaxLayers];
    juce::PixelARGB col[kMaxLayers];
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
    {
        bool any = false, beforeWhole = true;
        for (int k = 0; k < n; ++k)
        {
            const auto& L = layers[k];
            cy[k] = coverage (y, L.r.getY(), L.r.getBottom());
            any = any || cy[k] > 0;
            if (k < last)
                beforeWhole = beforeWhole && cy[k] == 255;
            if (L.ramp != nullptr)
            {
                const float p = (L.r.getBottom() - (float) y) / juce::jmax (L.r.getHeight(), 1.0e-3f);
                col[k] = L.ramp[juce::jlimit (0, 255, (int) (p * 255.0f + 0.5f))];
            }
            else
                col[k] = L.colour;
        }
        if (! any)
            continue;
        auto* line = rgb.getPixelPointer (bx, y);

        if (nested && beforeWhole && (cy[last] == 0 || cy[last] == 255))
        {
            const bool lastOn = cy[last] == 255;
            for (int i = 0; i < w; ++i)
            {
                auto* p = line + 3 * i;
                if (lastOn && i == lastFrom)
                {
                    auto inner = before[i];
                    inner.over (col[last]);
                    inner.apply (p, lastTo - lastFrom);
                    i = lastTo - 1;
                    continue;
                }
                if (before[i].changes())
                    before[i].apply (p, 1);
                if (lastOn && cx[last][i] > 0)
                    reinterpret_cast<juce::PixelRGB*> (p)->blend (col[last], (juce::uint32) cx[last][i]);
            }
            continue;
        }

        // Edge rows: each layer blended by its share of the pixel, one after another.
        for (int i = 0; i < w; ++i)
            for (int k = 0; k < n; ++k)
                if (const int a = cx[k][i] * cy[k]; a > 0)
                    reinterpret_cast<juce::PixelRGB*> (line + 3 * i)->blend (col[k], (juce::uint32) ((a + 127) / 255));
    }
}
}

void fillLayers (const juce::Image::BitmapData& rgb, juce::Rectangle<int> clip, const Layer* layers, int n)
{
    if (n < 1 || n > kMaxLayers || rgb.pixelFormat != juce::Image::RGB)
        return;
    const auto bounds = layers[0].r.getSmallestIntegerContainer().getIntersection (clip).getIntersection ({ 0, 0, rgb.width, rgb.height });
    for (int x = bounds.getX(); x < bounds.getRight(); x += kMaxWidth)
        fillStrip (rgb, bounds.withLeft (x).withWidth (juce::jmin (kMaxWidth, bounds.getRight() - x)), layers, n);
}
}
