#include "Ui/Controls/VyrTraceStroke.h"

#include <cmath>

namespace
{
// Samples across a pixel: four for thin lines, whose edges show; two for wide, faint glows, whose
// soft edges hide the difference.
int subColumnsFor (float width) noexcept { return width >= 3.0f ? 2 : 4; }

constexpr float kNone = 1.0e30f; // an empty slab's low end (and minus its high end)

int floorDiv (int a, int b) noexcept { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The framework's blend of a colour at a coverage into an RGB pixel's red and blue (red in the
// upper half) and green, with the colour's scaling by the coverage done once per coverage. A
// premultiplied colour plus what it leaves of the pixel never passes 255, so no channel needs
// clamping; at no coverage the pixel stays as it is.
template <class Shade>
inline void blendShade (juce::uint32& redBlue, juce::uint32& green, const Shade& s) noexcept
{
    redBlue = s.redBlue + (((redBlue * s.keep) >> 8) & 0x00ff00ffu);
    green = s.green + ((green * s.keep) >> 8);
}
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
    const float k = (float) perPixel, slabWidth = 1.0f / k; // exact: slabs are a power of two per pixel
    const int n = (int) pts.size();
    first = (int) std::floor (pts[0].x * k);
    const int count = juce::jmax ((int) std::floor (pts[(size_t) n - 1].x * k) - first + 1, 1);
    lo.assign ((size_t) count, kNone);
    hi.assign ((size_t) count, -kNone);
    float* const lows = lo.data();
    float* const highs = hi.data();
    auto take = [this, count, lows, highs] (int j, float y)
    {
        const int s = juce::jlimit (0, count - 1, j - first);
        lows[s] = juce::jmin (lows[s], y);
        highs[s] = juce::jmax (highs[s], y);
    };
    int jNext = (int) std::floor (pts[0].x * k);
    take (jNext, pts[0].y);
    for (int i = 0; i + 1 < n; ++i)
    {
        // Each point was taken into its slab as the end of the segment before.
        const auto a = pts[(size_t) i], b = pts[(size_t) i + 1];
        const int ja = jNext, jb = (int) std::floor (b.x * k);
        jNext = jb;
        take (jb, b.y);
        if (jb <= ja)
            continue; // within one slab (or a step back): both ends are in it
        // The segment crosses slab borders: each border's y belongs to the slabs on both sides.
        const float slope = (b.y - a.y) / (b.x - a.x);
        auto border = [&] (int j) { return a.y + ((float) j * slabWidth - a.x) * slope; };
        if (ja < first || jb >= first + count)
        {
            for (int j = ja + 1; j <= jb; ++j)
            {
                const float y = border (j);
                take (j - 1, y);
                take (j, y);
            }
            continue;
        }
        // All of it inside the trace's slabs (as a trace that runs left to right is): each slab
        // takes both its borders at once.
        float left = border (ja + 1);
        take (ja, left);
        for (int j = ja + 1; j < jb; ++j)
        {
            const float right = border (j + 1);
            const int s = j - first;
            lows[s] = juce::jmin (juce::jmin (lows[s], left), right);
            highs[s] = juce::jmax (juce::jmax (highs[s], left), right);
            left = right;
        }
        take (jb, left);
    }
}

void VyrTraceStroke::sampleExtents (const Slabs& slabs, float R, int subColumns, int firstSample, int numSamples, Coverage& cov)
{
    // Sample q (column i's samples are i * subColumns onwards) lies in slab step * q + own, in the
    // middle of its share of the pixel, so every sample sees its neighbouring slabs at the same
    // distances: one set of taps serves all. Each tap widens the extents of every sample in one run over contiguous
    // storage, the slabs split by phase where samples are more than one slab apart.
    const int k = slabs.perPixel, step = juce::jmax (1, k / subColumns);
    const float fk = (float) k, R2 = R * R, c = 0.5f / (float) subColumns;
    const int own = (int) std::floor (c * fk);
    const int span = (int) std::ceil (R * fk) + 1;
    reach.resize ((size_t) (2 * span + 1));
    int firstTap = span + 1, lastTap = -span - 1;
    for (int d = -span; d <= span; ++d)
    {
        const float dx = c - ((float) (own + d) + 0.5f) / fk, e2 = R2 - dx * dx;
        reach[(size_t) (d + span)] = e2 >= 0.0f ? std::sqrt (e2) : 0.0f;
        if (e2 >= 0.0f)
        {
            firstTap = juce::jmin (firstTap, d);
            lastTap = juce::jmax (lastTap, d);
        }
    }
    cov.lo.assign ((size_t) numSamples, kNone);
    cov.hi.assign ((size_t) numSamples, -kNone);
    if (firstTap > lastTap)
        return;

    // The slabs the taps reach, outside the trace's none, as phase arrays: slab step * u + phase
    // is entry u - uFirst of its phase's array.
    const int count = (int) slabs.lo.size(), toSlab = own - slabs.first;
    const int uFirst = firstSample + floorDiv (toSlab + firstTap, step);
    const int uCount = firstSample + numSamples - 1 + floorDiv (toSlab + lastTap, step) - uFirst + 1;
    cov.slabLo.resize ((size_t) (step * uCount));
    cov.slabHi.resize ((size_t) (step * uCount));
    for (int phase = 0; phase < step; ++phase)
        for (int u = 0; u < uCount; ++u)
        {
            const int t = step * (u + uFirst) + phase;
            const bool inside = t >= 0 && t < count;
            cov.slabLo[(size_t) (phase * uCount + u)] = inside ? slabs.lo[(size_t) t] : kNone;
            cov.slabHi[(size_t) (phase * uCount + u)] = inside ? slabs.hi[(size_t) t] : -kNone;
        }

    float* const __restrict lo = cov.lo.data();
    float* const __restrict hi = cov.hi.data();
    for (int d = firstTap; d <= lastTap; ++d)
    {
        const int shift = floorDiv (toSlab + d, step), phase = toSlab + d - shift * step;
        const float* const __restrict slabLo = cov.slabLo.data() + phase * uCount + firstSample + shift - uFirst;
        const float* const __restrict slabHi = cov.slabHi.data() + phase * uCount + firstSample + shift - uFirst;
        const float e = reach[(size_t) (d + span)];
        for (int q = 0; q < numSamples; ++q)
        {
            const float a = slabLo[q] - e, b = slabHi[q] + e;
            lo[q] = a < lo[q] ? a : lo[q];
            hi[q] = hi[q] < b ? b : hi[q];
        }
    }
}

void VyrTraceStroke::sampleRows (Coverage& cov, int numSamples, int top, int rows, float weight)
{
    // Each sample covers rows from its low to its high end, both inside the area's rows: the first
    // and last rows take their share, the rows between are whole. Worked out for all samples at
    // once; a sample that misses the area has its first row after its last.
    cov.firstRow.resize ((size_t) numSamples);
    cov.lastRow.resize ((size_t) numSamples);
    cov.firstShare.resize ((size_t) numSamples);
    cov.lastShare.resize ((size_t) numSamples);
    const float fTop = (float) top, fBottom = (float) (top + rows);
    const float* const __restrict los = cov.lo.data();
    const float* const __restrict his = cov.hi.data();
    int* const __restrict firstRow = cov.firstRow.data();
    int* const __restrict lastRow = cov.lastRow.data();
    int* const __restrict firstShare = cov.firstShare.data();
    int* const __restrict lastShare = cov.lastShare.data();
    for (int q = 0; q < numSamples; ++q)
    {
        float lo = los[q] < fTop ? fTop : los[q], hi = his[q] < fTop ? fTop : his[q];
        lo = fBottom < lo ? fBottom : lo;
        hi = fBottom < hi ? fBottom : hi;
        const int below = (int) lo, truncated = (int) hi; // lo and hi are not negative: these are their floors
        const int above = truncated + (int) ((float) truncated < hi);
        const int y0 = below - top, y1Free = above - 1 - top, y1 = y1Free < rows - 1 ? y1Free : rows - 1;
        const bool covers = hi > lo, single = y0 == y1;
        const int whole = (int) ((hi - lo) * weight + 0.5f);
        const int head = (int) (((float) below + 1.0f - lo) * weight + 0.5f);
        const int tail = (int) ((hi - (float) (y1 + top)) * weight + 0.5f);
        firstRow[q] = covers ? y0 : rows;
        lastRow[q] = covers ? y1 : -1;
        // (Masks rather than choices keep every conversion above unconditional, so the loop runs
        // four samples at a time.)
        firstShare[q] = head + ((whole - head) & -(int) single);
        lastShare[q] = tail & -(int) ! single;
    }
}

void VyrTraceStroke::stroke (const juce::Image::BitmapData& image, juce::Rectangle<int> area, float width, juce::Colour colour)
{
    const Pen pen { width, colour };
    stroke (image, area, &pen, 1);
}

void VyrTraceStroke::stroke (const juce::Image::BitmapData& image, juce::Rectangle<int> area, const Pen* pens, int numPens)
{
    area = area.getIntersection ({ 0, 0, image.width, image.height });
    if (points.empty() || area.isEmpty() || image.pixelFormat != juce::Image::RGB)
        return;

    struct Active
    {
        Coverage* cov;
        const Slabs* slabs;
        float radius;
        int subColumns, iweight;
        float weight; // coverage of one sample over a whole pixel
    };
    Active active[maxPens];
    int numActive = 0;
    int c0 = area.getRight(), c1 = area.getX(); // the columns any pen reaches
    // Rows are indexed from the area's top; one spare row ends the running count.
    const int top = area.getY(), rows = area.getHeight();
    for (int p = 0; p < juce::jmin (numPens, (int) maxPens); ++p)
    {
        const float width = pens[p].width;
        if (! (width > 0.0f) || pens[p].colour.isTransparent())
            continue;
        // A slab moves the trace by up to half its width: eighths of a pixel keep a hairline's weight
        // true, quarters serve wider lines, where that shift is a small part of the width.
        auto& slabs = width < 1.2f ? fine : coarse;
        if (slabs.lo.empty())
            slabs.build (points, width < 1.2f ? 8 : 4);
        auto& a = active[numActive];
        a.cov = &coverage[numActive];
        a.slabs = &slabs;
        a.radius = 0.5f * width;
        a.subColumns = subColumnsFor (width);
        a.weight = 256.0f / (float) a.subColumns;
        a.iweight = (int) a.weight;
        const float k = (float) slabs.perPixel;
        c0 = juce::jmin (c0, juce::jmax (area.getX(), (int) std::floor ((float) slabs.first / k - a.radius)));
        c1 = juce::jmax (c1, juce::jmin (area.getRight(), (int) std::ceil ((float) (slabs.first + (int) slabs.lo.size()) / k + a.radius) + 1));
        if ((int) a.cov->rowCounts.size() < rows + 1)
            a.cov->rowCounts.assign ((size_t) rows + 1, {});
        const auto source = pens[p].colour.getPixelARGB();
        for (juce::uint32 cover = 0; cover < 256; ++cover)
            a.cov->shades[cover] = { (((cover * source.getRed()) >> 8) << 16) | ((cover * source.getBlue()) >> 8), (cover * source.getGreen()) >> 8,
                                     0x100 - ((cover * source.getAlpha()) >> 8) };
        ++numActive;
    }
    if (numActive == 0 || c0 >= c1)
        return;
    for (int p = 0; p < numActive; ++p)
    {
        const int numSamples = (c1 - c0) * active[p].subColumns;
        sampleExtents (*active[p].slabs, active[p].radius, active[p].subColumns, c0 * active[p].subColumns, numSamples, *active[p].cov);
        sampleRows (*active[p].cov, numSamples, top, rows, active[p].weight);
    }

    for (int i = c0; i < c1; ++i)
    {
        int rowLo = rows, rowHi = -1;
        for (int p = 0; p < numActive; ++p)
        {
            // Each sample's first and last rows take their share; the rows between are whole,
            // counted once where they start and once after they end.
            const int subColumns = active[p].subColumns, iweight = active[p].iweight, q = (i - c0) * subColumns;
            const int* const firstRow = active[p].cov->firstRow.data() + q;
            const int* const lastRow = active[p].cov->lastRow.data() + q;
            const int* const firstShare = active[p].cov->firstShare.data() + q;
            const int* const lastShare = active[p].cov->lastShare.data() + q;
            RowCount* const counts = active[p].cov->rowCounts.data();
            for (int s = 0; s < subColumns; ++s)
            {
                const int y0 = firstRow[s], y1 = lastRow[s];
                if (y0 > y1)
                    continue;
                counts[y0].partial += firstShare[s];
                counts[y1].partial += lastShare[s];
                counts[y0 + 1].full += iweight;
                counts[y1 + (y0 == y1 ? 1 : 0)].full -= iweight; // a single row has no whole rows
                rowLo = juce::jmin (rowLo, y0);
                rowHi = juce::jmax (rowHi, y1);
            }
        }
        if (rowHi < rowLo)
            continue;
        auto* pixel = image.getPixelPointer (i, rowLo + top);
        const int lineStride = image.lineStride;
        if (numActive == 1)
        {
            RowCount* const counts = active[0].cov->rowCounts.data();
            const auto* shades = active[0].cov->shades.data();
            int running = 0;
            for (int y = rowLo; y <= rowHi; ++y, pixel += lineStride)
            {
                running += counts[y].full;
                const int cover = juce::jmin (255, counts[y].partial + running);
                counts[y] = {};
                auto& px = *reinterpret_cast<juce::PixelRGB*> (pixel);
                juce::uint32 redBlue = ((juce::uint32) px.getRed() << 16) | px.getBlue(), green = px.getGreen();
                blendShade (redBlue, green, shades[cover]);
                px.setARGB (0xff, (juce::uint8) (redBlue >> 16), (juce::uint8) green, (juce::uint8) redBlue);
            }
            counts[rowHi + 1] = {};
        }
        else
        {
            // Two pens: each pixel takes the first's blend, then the second's over it.
            RowCount* const counts0 = active[0].cov->rowCounts.data();
            RowCount* const counts1 = active[1].cov->rowCounts.data();
            const auto* shades0 = active[0].cov->shades.data();
            const auto* shades1 = active[1].cov->shades.data();
            int running0 = 0, running1 = 0;
            for (int y = rowLo; y <= rowHi; ++y, pixel += lineStride)
            {
                running0 += counts0[y].full;
                running1 += counts1[y].full;
                const int cover0 = juce::jmin (255, counts0[y].partial + running0), cover1 = juce::jmin (255, counts1[y].partial + running1);
                counts0[y] = {};
                counts1[y] = {};
                auto& px = *reinterpret_cast<juce::PixelRGB*> (pixel);
                juce::uint32 redBlue = ((juce::uint32) px.getRed() << 16) | px.getBlue(), green = px.getGreen();
                blendShade (redBlue, green, shades0[cover0]);
                blendShade (redBlue, green, shades1[cover1]);
                px.setARGB (0xff, (juce::uint8) (redBlue >> 16), (juce::uint8) green, (juce::uint8) redBlue);
            }
            counts0[rowHi + 1] = {};
            counts1[rowHi + 1] = {};
        }
    }
}
