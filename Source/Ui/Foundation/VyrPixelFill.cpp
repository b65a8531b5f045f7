#include "Ui/Foundation/VyrPixelFill.h"

#include <cmath>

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
};

void fillStrip (const juce::Image::BitmapData& rgb, juce::Rectangle<int> bounds, const Layer* layers, int n)
{
    const int bx = bounds.getX(), w = bounds.getWidth();
    // Per column: how many layers (outermost first) reach it, and whether all of them cover it
    // whole; runs of equal columns are filled together.
    juce::uint8 cx[kMaxLayers][kMaxWidth];
    int reachOf[kMaxWidth], wholeLayers[kMaxWidth]; // layers reaching the column; of them, the leading ones covering it whole
    bool wholeOf[kMaxWidth];
    for (int i = 0; i < w; ++i)
    {
        reachOf[i] = 0;
        wholeLayers[i] = 0;
        wholeOf[i] = true;
        for (int k = 0; k < n; ++k)
        {
            cx[k][i] = (juce::uint8) coverage (bx + i, layers[k].r.getX(), layers[k].r.getRight());
            if (cx[k][i] > 0)
                reachOf[i] = k + 1;
            if (cx[k][i] == 255 && wholeLayers[i] == k)
                wholeLayers[i] = k + 1;
            wholeOf[i] = wholeOf[i] && (cx[k][i] == 0 || cx[k][i] == 255);
        }
    }

    int cy[kMaxLayers];
    juce::PixelARGB col[kMaxLayers];
    Folded folded[kMaxLayers + 1]; // the first m layers folded, for rows where they are whole
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
    {
        int foldable = 0; // folded[m] holds for m <= foldable
        bool any = false;
        for (int k = 0; k < n; ++k)
        {
            const auto& L = layers[k];
            cy[k] = coverage (y, L.r.getY(), L.r.getBottom());
            any = any || cy[k] > 0;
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
        folded[0] = {};
        for (int k = 0; k < n && (cy[k] == 0 || cy[k] == 255) && foldable == k; ++k)
        {
            folded[k + 1] = folded[k];
            if (cy[k] == 255)
                folded[k + 1].over (col[k]);
            foldable = k + 1;
        }

        auto* line = rgb.getPixelPointer (bx, y);
        for (int i = 0; i < w;)
        {
            const int m = reachOf[i];
            int end = i + 1;
            while (end < w && reachOf[end] == m && wholeOf[end] == wholeOf[i])
                ++end;
            if (wholeOf[i] && m <= foldable)
            {
                // Locals: the pixel writes could otherwise alias the folded values.
                const int K = folded[m].K, C0 = folded[m].C[0], C1 = folded[m].C[1], C2 = folded[m].C[2];
                if (K != 256)
                    for (auto *p = line + 3 * i, *stop = line + 3 * end; p < stop; p += 3)
                    {
                        p[0] = (juce::uint8) juce::jmin (((p[0] * K) >> 8) + C0, 255);
                        p[1] = (juce::uint8) juce::jmin (((p[1] * K) >> 8) + C1, 255);
                        p[2] = (juce::uint8) juce::jmin (((p[2] * K) >> 8) + C2, 255);
                    }
            }
            else
            {
                // The leading layers that cover the pixel whole fold; the rest blend one by one.
                for (int x = i; x < end; ++x)
                {
                    auto* p = line + 3 * x;
                    const int f = juce::jmin (wholeLayers[x], foldable, m);
                    if (const auto& folds = folded[f]; f > 0 && folds.K != 256)
                        for (int ch = 0; ch < 3; ++ch)
                            p[ch] = (juce::uint8) juce::jmin (((p[ch] * folds.K) >> 8) + folds.C[ch], 255);
                    for (int k = f; k < m; ++k)
                        if (const int a = cx[k][x] * cy[k]; a > 0)
                            reinterpret_cast<juce::PixelRGB*> (p)->blend (col[k], (juce::uint32) ((a + 127) / 255));
                }
            }
            i = end;
        }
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
