#include "Ui/Controls/VyrTraceStroke.h"

#include <cmath>

namespace
{
// Samples across a pixel: four for thin lines, whose edges show; two for wide, faint glows, whose
// soft edges hide the difference.
int subColumnsFor (float width) noexcept { return width >= 3.0f ? 2 : 4; }

constexpr float kNone = 1.0e30f; // an empty slab's low end (and minus its high end)
}

void VyrTraceStroke::setTrace (const juce::Point<float>* pts, int n)
{
    // A trace must run left to right over finite points, and no wider than any screen.
    const bool usable = n > 0 && std::isfinite (pts[0].x) && std::isfinite (pts[n - 1].x) && pts[n - 1].x - pts[0].x <= 65536.0f;
    points.assign (pts, pts + (usable ? n : 0));
    fine.lo.clear();
    coarse.lo.clear();
}

void VyrTraceStroke::Slabs::build (const std::vector<juce::Point<float>>& pts, int slabsPerPixel)
{
    perPixel = slabsPerPixel;
    const float k = (float) perPixel;
    const int n = (int) pts.size();
    first = (int) std::floor (pts[0].x * k);
    const int count = juce::jmax ((int) std::floor (pts[(size_t) n - 1].x * k) - first + 1, 1);
    lo.assign ((size_t) count, kNone);
    hi.assign ((size_t) count, -kNone);
    auto take = [this, count] (int j, float y)
    {
        const auto s = (size_t) juce::jlimit (0, count - 1, j - first);
        lo[s] = juce::jmin (lo[s], y);
        hi[s] = juce::jmax (hi[s], y);
    };
    take ((int) std::floor (pts[0].x * k), pts[0].y);
    for (int i = 0; i + 1 < n; ++i)
    {
        const auto a = pts[(size_t) i], b = pts[(size_t) i + 1];
        const int ja = (int) std::floor (a.x * k), jb = (int) std::floor (b.x * k);
        take (jb, b.y);
        if (jb <= ja)
        {
            take (ja, a.y); // within one slab (or a step back): both ends are in it
            continue;
        }
        // The segment crosses slab borders: each border's y belongs to the slabs on both sides.
        const float slope = (b.y - a.y) / (b.x - a.x);
        take (ja, a.y);
        for (int j = ja + 1; j <= jb; ++j)
        {
            const float y = a.y + ((float) j / k - a.x) * slope;
            take (j - 1, y);
            take (j, y);
        }
    }
}

void VyrTraceStroke::stroke (const juce::Image::BitmapData& image, juce::Rectangle<int> area, float width, juce::Colour colour)
{
    area = area.getIntersection ({ 0, 0, image.width, image.height });
    if (points.empty() || area.isEmpty() || ! (width > 0.0f) || colour.isTransparent() || image.pixelFormat != juce::Image::RGB)
        return;
    const float R = 0.5f * width;
    const int subColumns = subColumnsFor (width);
    // A slab moves the trace by up to half its width: eighths of a pixel keep a hairline's weight
    // true, quarters serve wider lines, where that shift is a small part of the width.
    auto& slabs = width < 1.2f ? fine : coarse;
    if (slabs.lo.empty())
        slabs.build (points, width < 1.2f ? 8 : 4);
    const float k = (float) slabs.perPixel;
    const int count = (int) slabs.lo.size();
    const float* lows = slabs.lo.data();
    const float* highs = slabs.hi.data();
    const int base = slabs.first;

    const float weight = 256.0f / (float) subColumns; // coverage of one sample over a whole pixel
    const int iweight = (int) weight;
    // Rows are indexed from the area's top; one spare row ends the running count.
    const int top = area.getY(), rows = area.getHeight();
    if ((int) partial.size() < rows + 1)
    {
        partial.assign ((size_t) rows + 1, 0);
        full.assign ((size_t) rows + 1, 0);
    }
    const auto source = colour.getPixelARGB();
    const int c0 = juce::jmax (area.getX(), (int) std::floor ((float) base / k - R));
    const int c1 = juce::jmin (area.getRight(), (int) std::ceil ((float) (base + count) / k + R) + 1);
    const float fTop = (float) top, fBottom = (float) area.getBottom(), R2 = R * R;

    // A sample sees every slab whose centre lies within R: the disc's half height at each slab
    // offset from the sample's own slab, per sample position (the offsets repeat in every pixel).
    const int span = (int) std::ceil (R * k) + 1, taps = 2 * span + 1;
    reach.resize ((size_t) (subColumns * taps));
    int firstTap[4], lastTap[4];
    for (int s = 0; s < subColumns; ++s)
    {
        const float c = ((float) s + 0.5f) / (float) subColumns;
        const int own = (int) std::floor (c * k);
        firstTap[s] = span + 1;
        lastTap[s] = -span - 1;
        for (int d = -span; d <= span; ++d)
        {
            const float dx = c - ((float) (own + d) + 0.5f) / k, e2 = R2 - dx * dx;
            reach[(size_t) (s * taps + d + span)] = e2 >= 0.0f ? std::sqrt (e2) : 0.0f;
            if (e2 >= 0.0f)
            {
                firstTap[s] = juce::jmin (firstTap[s], d);
                lastTap[s] = juce::jmax (lastTap[s], d);
            }
        }
    }

    for (int i = c0; i < c1; ++i)
    {
        int rowLo = rows, rowHi = -1;
        for (int s = 0; s < subColumns; ++s)
        {
            const int centre = (int) std::floor (((float) i + ((float) s + 0.5f) / (float) subColumns) * k) - base;
            const float* e = reach.data() + s * taps + span; // e[j - centre] for slab j
            float lo = kNone, hi = -kNone;
            for (int j = juce::jmax (0, centre + firstTap[s]), last = juce::jmin (count - 1, centre + lastTap[s]); j <= last; ++j)
            {
                lo = juce::jmin (lo, lows[j] - e[j - centre]);
                hi = juce::jmax (hi, highs[j] + e[j - centre]);
            }
            lo = juce::jmax (lo, fTop);
            hi = juce::jmin (hi, fBottom);
            if (! (hi > lo))
                continue;
            // The first and last rows take their share; the rows between are whole, counted once
            // where they start and once after they end.
            const int y0 = (int) lo - top, y1 = juce::jmin (rows - 1, (int) std::ceil (hi) - 1 - top);
            if (y0 == y1)
                partial[(size_t) y0] += (int) ((hi - lo) * weight + 0.5f);
            else
            {
                partial[(size_t) y0] += (int) (((float) (y0 + top) + 1.0f - lo) * weight + 0.5f);
                partial[(size_t) y1] += (int) ((hi - (float) (y1 + top)) * weight + 0.5f);
                full[(size_t) y0 + 1] += iweight;
                full[(size_t) y1] -= iweight;
            }
            rowLo = juce::jmin (rowLo, y0);
            rowHi = juce::jmax (rowHi, y1);
        }
        int running = 0;
        for (int y = rowLo; y <= rowHi; ++y)
        {
            running += full[(size_t) y];
            const int cover = juce::jmin (255, partial[(size_t) y] + running);
            partial[(size_t) y] = 0;
            full[(size_t) y] = 0;
            if (cover > 0)
                reinterpret_cast<juce::PixelRGB*> (image.getPixelPointer (i, y + top))->blend (source, (juce::uint32) cover);
        }
        full[(size_t) rowHi + 1] = 0;
    }
}
