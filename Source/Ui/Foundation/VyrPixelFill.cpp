#include "Ui/Foundation/VyrPixelFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VYR_FILL_SSE2 1
#else
 #define VYR_FILL_SSE2 0
#endif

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
    // The same blend down a column of `rows` pixels.
    void applyDown (juce::uint8* p, int rows, int stride) const noexcept
    {
        const int k = K, c0 = C[0], c1 = C[1], c2 = C[2];
        for (int y = 0; y < rows; ++y, p += stride)
        {
            p[0] = (juce::uint8) juce::jmin (((p[0] * k) >> 8) + c0, 255);
            p[1] = (juce::uint8) juce::jmin (((p[1] * k) >> 8) + c1, 255);
            p[2] = (juce::uint8) juce::jmin (((p[2] * k) >> 8) + c2, 255);
        }
    }
    bool changes() const noexcept { return K != 256 || C[0] != 0 || C[1] != 0 || C[2] != 0; }
    bool operator== (const Folded& o) const noexcept { return K == o.K && C[0] == o.C[0] && C[1] == o.C[1] && C[2] == o.C[2]; }

    void apply (juce::uint8* p, int count) const noexcept
    {
        // Locals: the pixel writes could otherwise alias the folded values.
        const int k = K, c0 = C[0], c1 = C[1], c2 = C[2];
#if defined(__GNUC__)
        // Long runs go sixteen bytes at a time: the three channels' constants repeat every 48
        // bytes, so three lane patterns cover every position of a run.
        if (count >= 64)
        {
            using Bytes = juce::uint8 __attribute__ ((vector_size (16)));
            using Words = juce::uint16 __attribute__ ((vector_size (32)));
            Words pattern[3];
            auto* lanes = reinterpret_cast<juce::uint16*> (pattern);
            for (int j = 0; j < 48; j += 3)
            {
                lanes[j] = (juce::uint16) c0;
                lanes[j + 1] = (juce::uint16) c1;
                lanes[j + 2] = (juce::uint16) c2;
            }
            const Words scale = Words {} + (juce::uint16) k, top = Words {} + (juce::uint16) 255;
            const int bytes = 3 * count;
            int o = 0;
            for (int phase = 0; o + 16 <= bytes; o += 16, phase = phase == 2 ? 0 : phase + 1)
            {
                Bytes v;
                std::memcpy (&v, p + o, 16);
                Words w = ((__builtin_convertvector (v, Words) * scale) >> 8) + pattern[phase];
                w = w > top ? top : w;
                v = __builtin_convertvector (w, Bytes);
                std::memcpy (p + o, &v, 16);
            }
            const int cs[3] = { c0, c1, c2 };
            for (; o < bytes; ++o)
                p[o] = (juce::uint8) juce::jmin (((p[o] * k) >> 8) + cs[o % 3], 255);
            return;
        }
#endif
        // Neighbouring pixels are often alike (a background graded only from top to bottom, a bar
        // already drawn): an unchanged pixel takes the last result without the arithmetic.
        juce::uint8 from[3] = { p[0], p[1], p[2] }, to[3];
        auto fold = [&]
        {
            to[0] = (juce::uint8) juce::jmin (((from[0] * k) >> 8) + c0, 255);
            to[1] = (juce::uint8) juce::jmin (((from[1] * k) >> 8) + c1, 255);
            to[2] = (juce::uint8) juce::jmin (((from[2] * k) >> 8) + c2, 255);
        };
        fold();
        for (auto* stop = p + 3 * count; p < stop; p += 3)
        {
            if (p[0] != from[0] || p[1] != from[1] || p[2] != from[2])
            {
                from[0] = p[0], from[1] = p[1], from[2] = p[2];
                fold();
            }
            p[0] = to[0], p[1] = to[1], p[2] = to[2];
        }
    }
};

#if defined(__SSE2__)
// Three bytes' values (a pixel's) repeated along 16-bit lanes, four to a word, the words starting
// on each byte of the pixel.
void repeatByPixel (int b0, int b1, int b2, juce::uint64* q) noexcept
{
    const auto c0 = (juce::uint64) b0, c1 = (juce::uint64) b1, c2 = (juce::uint64) b2;
    q[0] = c0 | c1 << 16 | c2 << 32 | c0 << 48;
    q[1] = c1 | c2 << 16 | c0 << 32 | c1 << 48;
    q[2] = c2 | c0 << 16 | c1 << 32 | c2 << 48;
}

// Those words as the lanes of sixteen-byte windows of a row starting on each byte of a pixel (a
// window starts one byte further on in the pixel than the one before it): [2 * first byte + half].
void lanesByPixel (const juce::uint64* q, __m128i* out) noexcept
{
    const auto q0 = (long long) q[0], q1 = (long long) q[1], q2 = (long long) q[2];
    out[0] = _mm_set_epi64x (q1, q0);
    out[1] = _mm_set_epi64x (q0, q2);
    out[2] = _mm_set_epi64x (q2, q1);
    out[3] = _mm_set_epi64x (q1, q0);
    out[4] = _mm_set_epi64x (q0, q2);
    out[5] = _mm_set_epi64x (q2, q1);
}
#endif

// One strip (at most kMaxWidth columns) of a layered fill, worked out once for all its rows. The
// rows every layer covers whole need only its first part; the few others read the rest.
struct StripPlan
{
    int bx = 0, w = 0, top = 0, bottom = 0;
    int interiorTop = 0, interiorBottom = 0; // empty unless the layers nest
    int lastFrom = 0, lastTo = 0;            // the last layer's whole columns
    Folded beforeWhole;                      // the earlier layers' fold over those
    const juce::PixelARGB* ramp = nullptr;   // the last layer's
    juce::PixelARGB colour;
    float rampBottom = 0.0f, rampScale = 0.0f;
    int numEdges = 0;
    juce::uint8 edge[kMaxWidth], edgeCover[kMaxWidth]; // the last layer's part-covered columns

    const Layer* layers = nullptr;
    int n = 0;
    bool nested = false;
    int numRuns = 0;
    juce::uint8 cx[kMaxLayers][kMaxWidth]; // each layer's coverage of each column
    Folded before[kMaxWidth];
    std::pair<int, int> runs[kMaxWidth];
    int numGroups = 0;
    juce::uint8 groupEnd[kMaxWidth]; // stretches of columns every layer covers alike, each's end

#if defined(__SSE2__)
    // The fold of each byte of a row on the rows every layer covers whole, sixteen bytes at a
    // time: the side columns' folds as they are (none beyond the strip: d * 256 / 256 + 0 = d),
    // the whole columns' taken from the row's fold where their mask is set.
    static constexpr int kMaxWindows = (3 * kMaxWidth + 15) / 16;
    int numWindows = 0;
    enum { sideK, sideC, whole, numLanes };
    alignas (16) juce::uint16 lanes[numLanes][kMaxWindows * 16];
    alignas (16) juce::uint8 cxByByte[kMaxLayers][kMaxWindows * 16]; // cx by byte of the row, for the edge rows
    int rowIndex = -1;               // the ramp index the row's fold was made for
    __m128i rowFold[7];              // its factor and constants by lane: K, then lanesByPixel's
    RampFolds* folds = nullptr;
#endif
};

// Works out a strip of the fill's bounds (at most kMaxWidth columns wide).
void planStrip (StripPlan& s, juce::Rectangle<int> bounds, const Layer* layers, int n, RampFolds* folds)
{
    s.bx = bounds.getX();
    s.w = bounds.getWidth();
    s.top = bounds.getY();
    s.bottom = bounds.getBottom();
    s.layers = layers;
    s.n = n;
    const int bx = s.bx, w = s.w;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < w; ++i)
            s.cx[k][i] = (juce::uint8) coverage (bx + i, layers[k].r.getX(), layers[k].r.getRight());

    // The layers before the last are plain colours: on a row they all cover whole, each column's
    // blend of them is the same, so it is folded once per column. The last layer (a plain colour
    // or a ramp) then folds in over its whole columns, or blends by its share at its edges.
    const int last = n - 1;
    bool plainBefore = true;
    for (int k = 0; k < last; ++k)
        plainBefore = plainBefore && layers[k].ramp == nullptr;
    for (int i = 0; i < w; ++i)
    {
        s.before[i] = {};
        for (int k = 0; k < last; ++k)
            if (s.cx[k][i] > 0)
                s.before[i].over (layers[k].colour, s.cx[k][i]);
    }
    s.lastFrom = s.lastTo = w;
    for (int i = 0; i < w; ++i)
        if (s.cx[last][i] == 255)
        {
            s.lastFrom = juce::jmin (s.lastFrom, i);
            s.lastTo = i + 1;
        }
    s.nested = plainBefore; // and every earlier layer covers the last one's whole columns whole
    for (int k = 0; k < last; ++k)
        for (int i = s.lastFrom; i < s.lastTo; ++i)
            s.nested = s.nested && s.cx[k][i] == 255;

    // Columns that take the same blends on the rows above go together: the last layer's whole
    // columns as one run, and each stretch of equal folds outside them (a glow's whole columns).
    s.numRuns = 0;
    for (int i = 0; i < w;)
    {
        int to = i + 1;
        if (i == s.lastFrom)
            to = s.lastTo;
        else
            while (to < w && to != s.lastFrom && s.cx[last][i] == 0 && s.cx[last][to] == 0 && s.before[to] == s.before[i])
                ++to;
        s.runs[s.numRuns++] = { i, to };
        i = to;
    }

    s.numGroups = 0;
    for (int i = 0; i < w;)
    {
        int to = i + 1;
        auto alike = [&] (int a, int b)
        {
            for (int k = 0; k < n; ++k)
                if (s.cx[k][a] != s.cx[k][b])
                    return false;
            return true;
        };
        while (to < w && alike (i, to))
            ++to;
        s.groupEnd[s.numGroups++] = (juce::uint8) to;
        i = to;
    }

    // The rows every layer covers whole: there only the last layer's colour changes from row to
    // row (a ramp's), and the blends of the columns outside its whole ones stay the same.
    float wholeTop = -1.0e30f, wholeBottom = 1.0e30f;
    for (int k = 0; k < n; ++k)
    {
        wholeTop = juce::jmax (wholeTop, std::ceil (layers[k].r.getY()));
        wholeBottom = juce::jmin (wholeBottom, std::floor (layers[k].r.getBottom()));
    }
    s.interiorTop = juce::jmax (s.top, (int) juce::jlimit (-1.0e9f, 1.0e9f, wholeTop));
    s.interiorBottom = juce::jmin (s.bottom, (int) juce::jlimit (-1.0e9f, 1.0e9f, wholeBottom));
    if (! s.nested || s.interiorBottom < s.interiorTop)
        s.interiorBottom = s.interiorTop;

    const auto& L = layers[last];
    s.beforeWhole = s.lastTo > s.lastFrom ? s.before[s.lastFrom] : Folded {};
    s.ramp = L.ramp;
    s.colour = L.colour;
    s.rampBottom = L.r.getBottom();
    s.rampScale = 255.0f / juce::jmax (L.r.getHeight(), 1.0e-3f);
    s.numEdges = 0;
    for (int i = 0; i < w; ++i)
        if (s.cx[last][i] > 0 && s.cx[last][i] < 255)
        {
            s.edge[s.numEdges] = (juce::uint8) i;
            s.edgeCover[s.numEdges++] = s.cx[last][i];
        }

#if defined(__SSE2__)
    s.numWindows = (3 * w + 15) / 16;
    s.rowIndex = -1;
    s.folds = folds;
    for (int i = 0; 3 * i < 16 * s.numWindows; ++i)
    {
        const bool whole = i >= s.lastFrom && i < s.lastTo;
        const Folded f = i < w && ! whole ? s.before[i] : Folded {};
        for (int b = 3 * i; b < juce::jmin (3 * i + 3, 16 * s.numWindows); ++b)
        {
            s.lanes[StripPlan::sideK][b] = whole ? 0 : (juce::uint16) f.K;
            s.lanes[StripPlan::sideC][b] = whole ? 0 : (juce::uint16) f.C[b - 3 * i];
            s.lanes[StripPlan::whole][b] = whole ? 0xffff : 0;
            for (int k = 0; k < n; ++k)
                s.cxByByte[k][b] = i < w ? s.cx[k][i] : 0;
        }
    }
#else
    juce::ignoreUnused (folds);
#endif
}

// One row of a strip. On the rows every layer covers whole, each column outside the last layer's
// whole ones takes the earlier layers' fold and the last layer's share where it covers the column
// in part, the whole columns the earlier layers' fold with the last layer's colour folded in.
void fillStripRow (const juce::Image::BitmapData& rgb, StripPlan& s, int y)
{
    auto* line = rgb.getPixelPointer (s.bx, y);
    if (y >= s.interiorTop && y < s.interiorBottom)
    {
        // The colour's index in the ramp (256 for a plain colour).
        const int index = s.ramp != nullptr ? juce::jlimit (0, 255, (int) ((s.rampBottom - (float) y) * s.rampScale + 0.5f)) : 256;
        const auto c = index < 256 ? s.ramp[index] : s.colour;
#if defined(__SSE2__)
        // Every byte of the strip folded at once, when the last window stays inside the pixels.
        if (line + 16 * s.numWindows <= rgb.data + rgb.size)
        {
            if (index != s.rowIndex)
            {
                // The whole columns' fold and its constants by lane. A tall ramp keeps a colour for
                // several rows; bars alike in their glows share their folds through `folds`.
                s.rowIndex = index;
                auto make = [&s, c] (juce::uint64* q)
                {
                    auto inner = s.beforeWhole;
                    inner.over (c);
                    repeatByPixel (inner.C[0], inner.C[1], inner.C[2], q);
                    q[3] = (juce::uint64) inner.K;
                };
                juce::uint64 own[4];
                const juce::uint64* q = own;
                if (s.folds != nullptr && index < 256)
                {
                    auto& e = s.folds->entries[(size_t) index];
                    const auto& b = s.beforeWhole;
                    const int key[5] = { b.K, b.C[0], b.C[1], b.C[2], (int) c.getNativeARGB() };
                    if (! std::equal (key, key + 5, e.key))
                    {
                        make (e.q);
                        std::copy (key, key + 5, e.key);
                    }
                    q = e.q;
                }
                else
                    make (own);
                s.rowFold[0] = _mm_set1_epi16 ((short) q[3]);
                lanesByPixel (q, s.rowFold + 1);
            }
            const __m128i k = s.rowFold[0], zero = _mm_setzero_si128();
            auto lane = [&s] (int which, int at) { return _mm_load_si128 (reinterpret_cast<const __m128i*> (s.lanes[which] + at)); };
            for (int j = 0, phase = 0; j < s.numWindows; ++j, phase = phase == 2 ? 0 : phase + 1)
            {
                auto* p = reinterpret_cast<__m128i*> (line + 16 * j);
                const __m128i v = _mm_loadu_si128 (p);
                __m128i half[2] = { _mm_unpacklo_epi8 (v, zero), _mm_unpackhi_epi8 (v, zero) };
                for (int h = 0; h < 2; ++h)
                {
                    const int at = 16 * j + 8 * h;
                    const __m128i whole = lane (StripPlan::whole, at);
                    const __m128i K = _mm_or_si128 (lane (StripPlan::sideK, at), _mm_and_si128 (whole, k));
                    const __m128i C = _mm_or_si128 (lane (StripPlan::sideC, at), _mm_and_si128 (whole, s.rowFold[1 + 2 * phase + h]));
                    half[h] = _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (half[h], K), 8), C);
                }
                _mm_storeu_si128 (p, _mm_packus_epi16 (half[0], half[1])); // at most 510: packing clamps to 255
            }
            for (int e = 0; e < s.numEdges; ++e)
                reinterpret_cast<juce::PixelRGB*> (line + 3 * s.edge[e])->blend (c, (juce::uint32) s.edgeCover[e]);
            return;
        }
#endif
        for (int i = 0; i < s.w; ++i)
            if ((i < s.lastFrom || i >= s.lastTo) && s.before[i].changes())
                s.before[i].apply (line + 3 * i, 1);
        for (int e = 0; e < s.numEdges; ++e)
            reinterpret_cast<juce::PixelRGB*> (line + 3 * s.edge[e])->blend (c, (juce::uint32) s.edgeCover[e]);
        if (s.lastTo > s.lastFrom)
        {
            auto inner = s.beforeWhole;
            inner.over (c);
            inner.apply (line + 3 * s.lastFrom, s.lastTo - s.lastFrom);
        }
        return;
    }

    const int n = s.n, last = n - 1;
    const Layer* layers = s.layers;
    int cy[kMaxLayers];
    juce::PixelARGB col[kMaxLayers];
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
        return;

    if (s.nested && beforeWhole && (cy[last] == 0 || cy[last] == 255))
    {
        const bool lastOn = cy[last] == 255;
        for (int r = 0; r < s.numRuns; ++r)
        {
            const auto [from, to] = s.runs[r];
            auto* p = line + 3 * from;
            if (lastOn && from == s.lastFrom)
            {
                auto inner = s.before[from];
                inner.over (col[last]);
                inner.apply (p, s.lastTo - s.lastFrom);
                continue;
            }
            if (s.before[from].changes())
                s.before[from].apply (p, to - from);
            if (lastOn && s.cx[last][from] > 0)
                reinterpret_cast<juce::PixelRGB*> (p)->blend (col[last], (juce::uint32) s.cx[last][from]);
        }
        return;
    }

#if defined(__SSE2__)
    // Edge rows: each layer blended by its share of the pixel, one after another, sixteen bytes at
    // a time. A blend by a share a (0..255) of a colour c is d' = d * (256 - (a * alpha(c) >> 8)) / 256
    // + (a * c >> 8) per channel, clamped to 255, as the framework's blend computes it.
    if (line + 16 * s.numWindows <= rgb.data + rgb.size)
    {
        __m128i pattern[kMaxLayers][6];
        for (int k = 0; k < n; ++k)
        {
            int v[3];
            v[juce::PixelRGB::indexR] = col[k].getRed();
            v[juce::PixelRGB::indexG] = col[k].getGreen();
            v[juce::PixelRGB::indexB] = col[k].getBlue();
            juce::uint64 q[3];
            repeatByPixel (v[0], v[1], v[2], q);
            lanesByPixel (q, pattern[k]);
        }
        const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16 (127), top = _mm_set1_epi16 (255), full = _mm_set1_epi16 (256),
                      by255 = _mm_set1_epi16 ((short) 0x8081);
        for (int j = 0, phase = 0; j < s.numWindows; ++j, phase = phase == 2 ? 0 : phase + 1)
        {
            auto* p = reinterpret_cast<__m128i*> (line + 16 * j);
            const __m128i v = _mm_loadu_si128 (p);
            __m128i half[2] = { _mm_unpacklo_epi8 (v, zero), _mm_unpackhi_epi8 (v, zero) };
            for (int k = 0; k < n; ++k)
            {
                if (cy[k] == 0)
                    continue;
                const __m128i cxs = _mm_load_si128 (reinterpret_cast<const __m128i*> (s.cxByByte[k] + 16 * j));
                const __m128i rowCover = _mm_set1_epi16 ((short) cy[k]), alpha = _mm_set1_epi16 ((short) col[k].getAlpha());
                for (int h = 0; h < 2; ++h)
                {
                    const __m128i cover = h == 0 ? _mm_unpacklo_epi8 (cxs, zero) : _mm_unpackhi_epi8 (cxs, zero);
                    // (cx * cy + 127) / 255, exact for 16-bit values as a multiply by 0x8081 / 2^23
                    const __m128i a = _mm_srli_epi16 (_mm_mulhi_epu16 (_mm_add_epi16 (_mm_mullo_epi16 (cover, rowCover), round), by255), 7);
                    const __m128i keep = _mm_sub_epi16 (full, _mm_srli_epi16 (_mm_mullo_epi16 (a, alpha), 8));
                    const __m128i add = _mm_srli_epi16 (_mm_mullo_epi16 (a, pattern[k][2 * phase + h]), 8);
                    half[h] = _mm_min_epi16 (_mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (half[h], keep), 8), add), top);
                }
            }
            _mm_storeu_si128 (p, _mm_packus_epi16 (half[0], half[1]));
        }
        return;
    }
#endif

    // Edge rows: each layer blended by its share of the pixel, one after another. The columns
    // every layer covers alike take the same blends: a pixel like the one before it takes its result.
    for (int g = 0, i = 0; g < s.numGroups; ++g)
    {
        const int to = s.groupEnd[g];
        juce::uint32 share[kMaxLayers];
        for (int k = 0; k < n; ++k)
            share[k] = (juce::uint32) ((s.cx[k][i] * cy[k] + 127) / 255);
        juce::PixelRGB from, result;
        for (int first = i; i < to; ++i)
        {
            auto* p = reinterpret_cast<juce::PixelRGB*> (line + 3 * i);
            if (i > first && p->getNativeARGB() == from.getNativeARGB())
            {
                *p = result;
                continue;
            }
            from = *p;
            for (int k = 0; k < n; ++k)
                if (s.cx[k][i] * cy[k] > 0)
                    p->blend (col[k], share[k]);
            result = *p;
        }
    }
}

juce::Rectangle<int> fillBounds (const juce::Image::BitmapData& rgb, juce::Rectangle<int> clip, const Layer* layers)
{
    return layers[0].r.getSmallestIntegerContainer().getIntersection (clip).getIntersection ({ 0, 0, rgb.width, rgb.height });
}
}

void fillLayers (const juce::Image::BitmapData& rgb, juce::Rectangle<int> clip, const Layer* layers, int n, RampFolds* folds)
{
    if (n < 1 || n > kMaxLayers || rgb.pixelFormat != juce::Image::RGB)
        return;
    const auto bounds = fillBounds (rgb, clip, layers);
    StripPlan plan;
    for (int x = bounds.getX(); x < bounds.getRight(); x += kMaxWidth)
    {
        planStrip (plan, bounds.withLeft (x).withWidth (juce::jmin (kMaxWidth, bounds.getRight() - x)), layers, n, folds);
        for (int y = plan.top; y < plan.bottom; ++y)
            fillStripRow (rgb, plan, y);
    }
}

namespace
{
// The share (0..1) of the pixel row [r, r + 1) that lies below a line crossing the pixel column
// from height y0 at its left edge to y1 at its right: the mean over the column of the row's part
// below the line. With G(y) the integral from r to y of that part's height (1 above the row,
// falling linearly across it, 0 below), the mean is (G(y1) - G(y0)) / (y1 - y0), exact for a
// straight line.
#if VYR_FILL_SSE2
// Four rows r at a time, lane by lane the same operations (and so the same results) as one at a
// time: G's part of u in [0, 1] gives the row's own integral, the part below 0 the full rows
// above it, so no lane takes a branch.
__m128 shareBelow (__m128 r, float y0, float y1) noexcept
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    auto clamp = [&] (__m128 v) { return _mm_min_ps (_mm_max_ps (v, zero), one); };
    const float dy = y1 - y0;
    if (std::abs (dy) < 1.0e-4f)
        return clamp (_mm_sub_ps (_mm_add_ps (r, one), _mm_set1_ps (0.5f * (y0 + y1))));
    auto G = [&] (float y)
    {
        const __m128 u = _mm_sub_ps (_mm_set1_ps (y), r), t = clamp (u);
        return _mm_add_ps (_mm_sub_ps (t, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f), t), t)), _mm_min_ps (u, zero));
    };
    return clamp (_mm_div_ps (_mm_sub_ps (G (y1), G (y0)), _mm_set1_ps (dy)));
}
#else
float shareBelow (float r, float y0, float y1) noexcept
{
    auto G = [r] (float y)
    {
        const float u = y - r;
        return u <= 0.0f ? u : (u >= 1.0f ? 0.5f : u - 0.5f * u * u);
    };
    const float dy = y1 - y0;
    if (std::abs (dy) < 1.0e-4f)
        return juce::jlimit (0.0f, 1.0f, r + 1.0f - 0.5f * (y0 + y1));
    return juce::jlimit (0.0f, 1.0f, (G (y1) - G (y0)) / dy);
}
#endif

// A colour's blend over a pixel by a covered share (1..255), as PixelRGB::blend with an extra
// alpha does it, folded per share once: d' = min (d * K / 256 + C, 255) per channel.
struct CoverBlends
{
    struct Fold
    {
        int K, C[3];
    };
    Fold by[256];

    explicit CoverBlends (juce::PixelARGB c) noexcept
    {
        const int r = juce::PixelRGB::indexR, g = juce::PixelRGB::indexG, b = juce::PixelRGB::indexB;
        for (int a = 0; a < 256; ++a)
        {
            auto& f = by[a];
            f.K = 256 - ((a * c.getAlpha()) >> 8);
            f.C[r] = (a * c.getRed()) >> 8;
            f.C[g] = (a * c.getGreen()) >> 8;
            f.C[b] = (a * c.getBlue()) >> 8;
        }
    }
    void blend (juce::uint8* p, int cover) const noexcept
    {
        const auto& f = by[cover];
        p[0] = (juce::uint8) juce::jmin (((p[0] * f.K) >> 8) + f.C[0], 255);
        p[1] = (juce::uint8) juce::jmin (((p[1] * f.K) >> 8) + f.C[1], 255);
        p[2] = (juce::uint8) juce::jmin (((p[2] * f.K) >> 8) + f.C[2], 255);
    }
};

// One translucent colour over whole pixels, Folded's blend: each channel
// d' = min (d * K / 256 + C, 255). With SSE2, sixteen bytes go at a time: d * K / 256 is the high
// half of (d << 8) * K, and the pack to bytes saturates at 255; a step starting on a byte of
// channel q takes lane pattern q. A run's last sixteen bytes are read before the steps before
// them write and written last, so a run of six pixels or more needs nothing else. Shorter runs go
// through a table per channel (without SSE2, all but those through Folded's own).
struct RowBlend
{
    Folded f;
    juce::uint8 table[3][256];
#if VYR_FILL_SSE2
    __m128i scale, pattern[3][2]; // by the first byte's channel: the constants of bytes 0-7, 8-15
#endif

    explicit RowBlend (juce::PixelARGB c) noexcept
    {
        f.over (c);
        for (int j = 0; j < 3; ++j)
            for (int v = 0; v < 256; ++v)
                table[j][v] = (juce::uint8) juce::jmin (((v * f.K) >> 8) + f.C[j], 255);
#if VYR_FILL_SSE2
        for (int q = 0; q < 3; ++q)
            for (int h = 0; h < 2; ++h)
            {
                alignas (16) juce::int16 lanes[8];
                for (int j = 0; j < 8; ++j)
                    lanes[j] = (juce::int16) f.C[(q + 8 * h + j) % 3];
                pattern[q][h] = _mm_load_si128 (reinterpret_cast<const __m128i*> (lanes));
            }
        scale = _mm_set1_epi16 ((short) f.K);
#endif
    }

    void apply (juce::uint8* p, int count) const noexcept
    {
        const int bytes = 3 * count;
#if VYR_FILL_SSE2
        if (bytes >= 16)
        {
            const __m128i zero = _mm_setzero_si128();
            auto blend = [&] (__m128i v, int q)
            {
                const __m128i lo = _mm_add_epi16 (_mm_mulhi_epu16 (_mm_unpacklo_epi8 (zero, v), scale), pattern[q][0]);
                const __m128i hi = _mm_add_epi16 (_mm_mulhi_epu16 (_mm_unpackhi_epi8 (zero, v), scale), pattern[q][1]);
                return _mm_packus_epi16 (lo, hi);
            };
            auto load = [p] (int at) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p + at)); };
            auto store = [p] (int at, __m128i v) { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p + at), v); };
            const int lastAt = bytes - 16;
            const __m128i last = load (lastAt);
            int o = 0;
            for (; o + 48 <= lastAt; o += 48)
            {
                store (o, blend (load (o), 0));
                store (o + 16, blend (load (o + 16), 1));
                store (o + 32, blend (load (o + 32), 2));
            }
            for (int q = 0; o < lastAt; o += 16, ++q)
                store (o, blend (load (o), q));
            store (lastAt, blend (last, lastAt % 3));
            return;
        }
#else
        if (count >= 6)
        {
            f.apply (p, count);
            return;
        }
#endif
        for (auto* stop = p + bytes; p < stop; p += 3)
        {
            p[0] = table[0][p[0]];
            p[1] = table[1][p[1]];
            p[2] = table[2][p[2]];
        }
    }
};

// The first row in [top, bottom] from which `edge` (a whole row number, or NaN for never) on holds.
int rowFrom (float edge, int top, int bottom) noexcept
{
    if (std::isnan (edge))
        return bottom;
    return (int) juce::jlimit ((float) top, (float) bottom, edge);
}
}

void fillUnderTrace (const juce::Image::BitmapData& rgb, juce::Rectangle<int> clip, const juce::Point<float>* pts, int n, float baseline,
                     juce::PixelARGB colour, UnderTraceWork& work)
{
    if (n < 2 || rgb.pixelFormat != juce::Image::RGB || colour.getAlpha() == 0 || ! std::isfinite (baseline))
        return;
    const float x0 = pts[0].x, x1 = pts[n - 1].x;
    if (! (std::isfinite (x0) && std::isfinite (x1) && x1 > x0 && x1 - x0 <= 65536.0f))
        return;
    float top = baseline;
    for (int i = 0; i < n; ++i)
        top = juce::jmin (top, pts[i].y);
    if (! std::isfinite (top))
        return;
    const auto area = juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (x0), (int) std::floor (top), (int) std::ceil (x1), (int) std::ceil (baseline))
                          .getIntersection (clip)
                          .getIntersection ({ 0, 0, rgb.width, rgb.height });
    if (area.isEmpty())
        return;

    // Per column of the area: the pieces of the trace in it (their widths and their heights at
    // both ends, which stay the same down the column), the first row the fill touches (the
    // trace's highest point in the column) and the first it covers whole (below its lowest; never,
    // for a column the trace spans only in part).
    const int cols = area.getWidth(), areaTop = area.getY(), areaBottom = area.getBottom();
    work.firstTouched.resize ((size_t) cols);
    work.firstWhole.resize ((size_t) cols);
    work.firstPiece.resize ((size_t) cols + 1);
    work.pieces.clear();
    auto heightOn = [pts] (int k, float x)
    {
        const auto a = pts[k], b = pts[k + 1];
        return b.x > a.x ? a.y + (b.y - a.y) * juce::jlimit (0.0f, 1.0f, (x - a.x) / (b.x - a.x)) : b.y;
    };
    int seg = 0;
    for (int c = 0; c < cols; ++c)
    {
        work.firstPiece[(size_t) c] = (int) work.pieces.size();
        const float xl = (float) (area.getX() + c), xr = xl + 1.0f;
        while (seg + 2 < n && pts[seg + 1].x <= xl)
            ++seg;
        const float from = juce::jmax (xl, x0), to = juce::jmin (xr, x1);
        if (! (to > from))
        {
            work.firstTouched[(size_t) c] = work.firstWhole[(size_t) c] = areaBottom;
            continue;
        }
        float lo = heightOn (seg, from), hi = lo;
        int k = seg;
        for (; k + 1 < n && pts[k + 1].x < to; ++k)
        {
            lo = juce::jmin (lo, pts[k + 1].y);
            hi = juce::jmax (hi, pts[k + 1].y);
        }
        const float end = heightOn (k, to);
        lo = juce::jmin (lo, end);
        hi = juce::jmax (hi, end);
        work.firstTouched[(size_t) c] = rowFrom (std::floor (lo), areaTop, areaBottom);
        work.firstWhole[(size_t) c] = from == xl && to == xr ? rowFrom (std::ceil (hi), areaTop, areaBottom) : areaBottom;
        for (int s = seg; s + 1 < n && pts[s].x < xr; ++s)
        {
            const float a = juce::jmax (pts[s].x, xl), b = juce::jmin (pts[s + 1].x, xr);
            if (b > a)
                work.pieces.push_back ({ b - a, heightOn (s, a), heightOn (s, b) });
        }
    }
    work.firstPiece[(size_t) cols] = (int) work.pieces.size();

    // The part-covered pixels' shares, column by column (the pieces stay the same down a column):
    // each the covered area of its row, each piece of the trace in the column over its width,
    // less the part below the baseline. They are kept by row, to be blended with the row's whole
    // pixels: down a column each pixel lies on another cache line, along a row they follow.
    const int rows = areaBottom - areaTop;
    auto& partsAt = work.partsAt; // per row: where its part-covered pixels start
    partsAt.assign ((size_t) rows + 1, 0);
    for (int c = 0; c < cols; ++c)
        for (int y = work.firstTouched[(size_t) c], to = work.firstWhole[(size_t) c]; y < to; ++y)
            ++partsAt[(size_t) (y - areaTop) + 1];
    for (int i = 1; i <= rows; ++i)
        partsAt[(size_t) i] += partsAt[(size_t) i - 1];
    work.parts.resize ((size_t) partsAt[(size_t) rows]);
    auto& partsEnd = work.cursor;
    partsEnd.assign (partsAt.begin(), partsAt.end());
    const auto* piece = work.pieces.data();
    for (int c = 0; c < cols; ++c)
    {
        const int p0 = work.firstPiece[(size_t) c], p1 = work.firstPiece[(size_t) c + 1];
        const int from = work.firstTouched[(size_t) c], to = work.firstWhole[(size_t) c];
#if VYR_FILL_SSE2
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
        for (int y = from; y < to; y += 4)
        {
            const __m128 r = _mm_add_ps (_mm_set1_ps ((float) y), _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f));
            const __m128 rowShare = _mm_min_ps (_mm_max_ps (_mm_sub_ps (_mm_set1_ps (baseline), r), zero), one);
            const __m128 below = _mm_sub_ps (one, rowShare);
            __m128 share = zero;
            for (int q = p0; q < p1; ++q)
                share = _mm_add_ps (share, _mm_mul_ps (_mm_set1_ps (piece[q].width), _mm_sub_ps (shareBelow (r, piece[q].left, piece[q].right), below)));
            alignas (16) int cover[4];
            alignas (16) float inRow[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (cover),
                             _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (_mm_max_ps (share, zero), _mm_set1_ps (255.0f)), _mm_set1_ps (0.5f))));
            _mm_store_ps (inRow, rowShare);
            for (int k = 0, n4 = juce::jmin (4, to - y); k < n4; ++k)
                if (inRow[k] > 0.0f && cover[k] > 0)
                    work.parts[(size_t) partsEnd[(size_t) (y + k - areaTop)]++] = { c, juce::jmin (cover[k], 255) };
        }
#else
        for (int y = from; y < to; ++y)
        {
            const float r = (float) y, rowShare = juce::jlimit (0.0f, 1.0f, baseline - r);
            if (rowShare <= 0.0f)
                continue;
            float share = 0.0f;
            for (int q = p0; q < p1; ++q)
                share += piece[q].width * (shareBelow (r, piece[q].left, piece[q].right) - (1.0f - rowShare));
            if (const int cover = (int) (juce::jmax (share, 0.0f) * 255.0f + 0.5f); cover > 0)
                work.parts[(size_t) partsEnd[(size_t) (y - areaTop)]++] = { c, juce::jmin (cover, 255) };
        }
#endif
    }

    // The whole pixels, row by row: a column covers whole from its first whole row down, so each
    // row's runs of whole columns are the row above's with the columns that start there merged
    // in. The columns come sorted by that row (and by column within a row).
    auto& startsAt = work.startsAt;
    startsAt.assign ((size_t) rows + 2, 0);
    for (int c = 0; c < cols; ++c)
        ++startsAt[(size_t) (work.firstWhole[(size_t) c] - areaTop) + 1];
    for (int i = 1; i <= rows + 1; ++i)
        startsAt[(size_t) i] += startsAt[(size_t) i - 1];
    work.order.resize ((size_t) cols);
    {
        auto& next = work.wholeCursor;
        next.assign (startsAt.begin(), startsAt.end());
        for (int c = 0; c < cols; ++c)
            work.order[(size_t) next[(size_t) (work.firstWhole[(size_t) c] - areaTop)]++] = c;
    }
    auto& runs = work.runs;
    runs.clear();
    const RowBlend whole (colour);
    const CoverBlends partBlend (colour);
    for (int y = areaTop; y < areaBottom; ++y)
    {
        const int i0 = startsAt[(size_t) (y - areaTop)], i1 = startsAt[(size_t) (y - areaTop) + 1];
        if (i1 > i0)
        {
            auto& merged = work.runsMerged;
            merged.clear();
            auto add = [&merged] (int from, int to)
            {
                if (! merged.empty() && merged.back().second == from)
                    merged.back().second = to;
                else
                    merged.push_back ({ from, to });
            };
            size_t r = 0;
            for (int i = i0; i < i1; ++i)
            {
                const int c = work.order[(size_t) i];
                for (; r < runs.size() && runs[r].first < c; ++r)
                    add (runs[r].first, runs[r].second);
                add (c, c + 1);
            }
            for (; r < runs.size(); ++r)
                add (runs[r].first, runs[r].second);
            std::swap (runs, merged);
        }
        auto* line = rgb.getPixelPointer (area.getX(), y);
        // The baseline's row is filled only above the baseline.
        const float rowShare = juce::jlimit (0.0f, 1.0f, baseline - (float) y);
        if (rowShare >= 1.0f)
        {
            for (const auto& [from, to] : runs)
                whole.apply (line + 3 * from, to - from);
        }
        else if (rowShare > 0.0f && ! runs.empty())
        {
            auto rowColour = colour;
            rowColour.multiplyAlpha ((int) (rowShare * 255.0f + 0.5f));
            const RowBlend part (rowColour);
            for (const auto& [from, to] : runs)
                part.apply (line + 3 * from, to - from);
        }
        // After the runs, which bring the row's pixels into the cache.
        for (int i = partsAt[(size_t) (y - areaTop)], to = partsEnd[(size_t) (y - areaTop)]; i < to; ++i)
            partBlend.blend (line + 3 * work.parts[(size_t) i].column, work.parts[(size_t) i].cover);
    }
}
}

namespace vyrPixels
{
namespace
{
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using SoftwareContext = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<SoftwareState>;
using RectangleRegion = juce::RenderingHelpers::ClipRegions<SoftwareState>::RectangleListRegion;
using EdgeRegion = juce::RenderingHelpers::ClipRegions<SoftwareState>::EdgeTableRegion;

// The software renderer keeps its current state (target image, transform, clip) to itself; a
// pointer to that member, formed through a class of ours derived from it, reads it.
struct StateAccess : SoftwareContext
{
    static auto stackMember() noexcept { return &StateAccess::stack; }
};
}

bool findDirectTarget (juce::Graphics& g, DirectTarget& target)
{
    auto* context = dynamic_cast<SoftwareContext*> (&g.getInternalContext());
    if (context == nullptr)
        return false;
    const auto& state = *(context->*StateAccess::stackMember());
    if (! state.transform.isOnlyTranslated || state.clip == nullptr || ! state.image.isValid())
        return false;
    auto* rects = dynamic_cast<RectangleRegion*> (state.clip.get());
    if (rects == nullptr)
        return false;
    target.image = state.image;
    target.offset = state.transform.offset;
    target.clip = rects->clip;
    return true;
}

bool copyToTarget (const DirectTarget& target, const juce::Image& from, juce::Point<int> at, bool finalPicture)
{
    if (from.getFormat() != juce::Image::RGB || target.image.getFormat() == juce::Image::SingleChannel)
        return false;
    const juce::Image::BitmapData src (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (target.image, juce::Image::BitmapData::readWrite);
    const auto area = from.getBounds() + at;
    [[maybe_unused]] bool streamed = false;
    for (auto r : target.clip)
    {
        r = r.getIntersection (area).getIntersection (target.image.getBounds());
        if (r.isEmpty())
            continue;
        const int w = r.getWidth();
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            const auto* s = src.getPixelPointer (r.getX() - at.x, y - at.y);
            auto* d = dst.getPixelPointer (r.getX(), y);
            if (dst.pixelFormat == juce::Image::RGB)
            {
                std::memcpy (d, s, (size_t) w * 3);
                continue;
            }
            // An RGB pixel's three bytes are an ARGB pixel's low three in memory order: one
            // unaligned four-byte read per pixel with the alpha byte set (the last pixel of the
            // row is read byte by byte, so no read passes the row's end).
            int i = 0;
#if VYR_FILL_SSE2 && JUCE_LITTLE_ENDIAN
            // A final picture goes four pixels a store, streamed past the caches: the display
            // takes it after this paint and nothing here reads it again. (A layer that others
            // then draw over stays in the caches.)
            for (; finalPicture && i < w - 1 && (reinterpret_cast<std::uintptr_t> (d) & 15) != 0; ++i, s += 3, d += 4)
            {
                juce::uint32 v;
                std::memcpy (&v, s, 4);
                v |= 0xff000000u;
                std::memcpy (d, &v, 4);
            }
            if (finalPicture && (reinterpret_cast<std::uintptr_t> (d) & 15) == 0)
            {
                for (; i + 4 < w; i += 4, s += 12, d += 16)
                {
                    juce::uint32 v[4];
                    for (int k = 0; k < 4; ++k)
                    {
                        std::memcpy (&v[k], s + 3 * k, 4);
                        v[k] |= 0xff000000u;
                    }
                    _mm_stream_si128 (reinterpret_cast<__m128i*> (d), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (v)));
                }
                streamed = true;
            }
#endif
            for (; i < w - 1; ++i, s += 3, d += 4)
            {
                juce::uint32 v;
                std::memcpy (&v, s, 4);
                v = juce::ByteOrder::swapIfBigEndian (v) | 0xff000000u;
                v = juce::ByteOrder::swapIfBigEndian (v);
                std::memcpy (d, &v, 4);
            }
            reinterpret_cast<juce::PixelARGB*> (d)->set (*reinterpret_cast<const juce::PixelRGB*> (s));
        }
    }
#if VYR_FILL_SSE2 && JUCE_LITTLE_ENDIAN
    if (streamed)
        _mm_sfence();
#endif
    return true;
}

void drawOpaqueAt (juce::Graphics& g, const juce::Image& picture, juce::Point<int> at, bool finalPicture)
{
    if (DirectTarget target; findDirectTarget (g, target) && copyToTarget (target, picture, target.offset + at, finalPicture))
        return;
    g.drawImageAt (picture, at.x, at.y);
}
}
