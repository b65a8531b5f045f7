/*
 * Automation lanes as time-sorted points over a 0..1 span, each neighbouring pair joined by a
 * cubic Bézier or a held step. sampleAutomation reads a lane by position, and encode and decode
 * carry it as text. When section boundaries move, followBoundary stretches the existing points
 * around one boundary. followLayout instead samples each new section's median and has
 * automationPlanes rebuild the lane as flat levels joined by transitions on the cues.
 */
#include "Live/SectionAutomation.h"
#include "Live/SectionGeometry.h"
#include "Model/TextNumbers.h"

#include <algorithm>

namespace vyrSection
{
// A side without a handle puts its control a third of the way along, so a plain segment is
// straight in both time and value: a at 0.2/0 and b at 0.5/0.9 give times 0.3, 0.4 and values 0.3,
// 0.6. Handle times are clamped to stay inside the segment.
void segmentControls (const VyrAutoPt& a, const VyrAutoPt& b, float (&t)[4], float (&v)[4]) noexcept
{
    const float d = std::max (b.t - a.t, 0.0f);
    const float delta = b.value - a.value;
    t[0] = a.t;
    v[0] = a.value;
    t[1] = a.t + (a.hasOut ? juce::jlimit (0.0f, d, a.outT) : d / 3.0f);
    v[1] = a.value + (a.hasOut ? a.outV : delta / 3.0f);
    t[2] = b.t + (b.hasIn ? juce::jlimit (-d, 0.0f, b.inT) : -d / 3.0f);
    v[2] = b.value + (b.hasIn ? b.inV : -delta / 3.0f);
    t[3] = b.t;
    v[3] = b.value;
}

float sampleAutomation (const std::vector<VyrAutoPt>& points, float position) noexcept
{
    if (points.empty())
        return 0.0f;
    if (points.size() == 1)
        return points.front().value;

    const float x = juce::jlimit (0.0f, 1.0f, std::isfinite (position) ? position : 0.0f);
    if (x <= points.front().t)
        return points.front().value;
    if (x >= points.back().t)
        return points.back().value;

    // The first segment whose span holds x is used; points out of order can leave none, and the
    // last point's value is returned then.
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& a = points[i];
        const auto& b = points[i + 1];
        if (! (a.t <= x && x <= b.t))
            continue;

        if (a.step)
            return a.value;

        float ct[4], cv[4];
        segmentControls (a, b, ct, cv);
        const float x0 = ct[0], x1 = ct[1], x2 = ct[2], x3 = ct[3];
        const float y0 = cv[0], y1 = cv[1], y2 = cv[2], y3 = cv[3];
        auto bez = [] (float p0, float p1, float p2, float p3, float s)
        {
            const float u = 1.0f - s;
            return u * u * u * p0 + 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s * p3;
        };

        // Bisects for the parameter at which the time curve reaches x; 14 halvings leave it within
        // 1/16384, and the value curve is read at that parameter.
        float lo = 0.0f, hi = 1.0f;
        for (int k = 0; k < 14; ++k)
        {
            const float mid = 0.5f * (lo + hi);
            if (bez (x0, x1, x2, x3, mid) < x)
                lo = mid;
            else
                hi = mid;
        }
        return bez (y0, y1, y2, y3, 0.5f * (lo + hi));
    }
    return points.back().value;
}

// Nine comma-separated fields per point, in the order decodeAutomation reads them; points are
// joined by '|'.
juce::String encodeAutomation (const std::vector<VyrAutoPt>& points)
{
    juce::StringArray pieces;
    for (const auto& p : points)
    {
        juce::StringArray f;
        f.add (vyrText::fixed (p.t, 4));
        f.add (vyrText::fixed (p.value, 3));
        f.add (p.step ? "1" : "0");
        f.add (p.hasOut ? "1" : "0");
        f.add (vyrText::fixed (p.outT, 4));
        f.add (vyrText::fixed (p.outV, 3));
        f.add (p.hasIn ? "1" : "0");
        f.add (vyrText::fixed (p.inT, 4));
        f.add (vyrText::fixed (p.inV, 3));
        pieces.add (f.joinIntoString (","));
    }
    return pieces.joinIntoString ("|");
}

// `points` is replaced only when at least two points are read; empty text leaves it as it is, and
// missing trailing fields read as 0 or false.
void decodeAutomation (const juce::String& text, std::vector<VyrAutoPt>& points)
{
    if (text.isEmpty())
        return;

    std::vector<VyrAutoPt> read;
    for (const auto& piece : juce::StringArray::fromTokens (text, "|", ""))
    {
        if (piece.isEmpty())
            continue;
        const auto f = juce::StringArray::fromTokens (piece, ",", "");
        if (f.size() < 2)
            continue;

        auto num = [&f] (int i) { return i < f.size() ? vyrText::readFloat (f[i]) : 0.0f; };
        auto flag = [&f] (int i) { return i < f.size() && vyrText::readInt (f[i]) != 0; };

        VyrAutoPt p;
        p.t = num (0);
        p.value = num (1);
        p.step = flag (2);
        p.hasOut = flag (3);
        p.outT = num (4);
        p.outV = num (5);
        p.hasIn = flag (6);
        p.inT = num (7);
        p.inV = num (8);
        read.push_back (p);
    }

    if (read.size() >= 2)
        points = std::move (read);
}

// The glide share, clamped to 0..1, times the tighter room around boundary b, capped at 0.18; the
// outer boundaries measure to 0 or 1, the others take half the gap to the neighbouring cue. With
// cues 0.3, 0.5, count 3 and b 0 the room is 0.1, so a glide of 0.5 gives 0.05.
float glideHalfWidth (const float (&cues)[6], const float (&glides)[6], int count, int b) noexcept
{
    const int n = juce::jlimit (1, 7, count);
    if (b < 0 || b > n - 2)
        return 0.0f;
    const float c = cues[b];
    const float before = b == 0 ? c : 0.5f * (c - cues[b - 1]);
    const float after = b == n - 2 ? 1.0f - c : 0.5f * (cues[b + 1] - c);
    return juce::jlimit (0.0f, 1.0f, glides[b]) * std::max (0.0f, std::min ({ 0.18f, before, after }));
}

void followBoundary (std::vector<VyrAutoPt>& points, float lo, float from, float to, float hi) noexcept
{
    if (! (lo < from && from < hi && lo < to && to < hi) || from == to)
        return;
    // The transition around the boundary moves whole (a window as wide as the lanes' transitions
    // are, where the neighbours leave room); the rest of each section stretches or shrinks.
    const float r = std::max (0.0f, std::min ({ 0.06f, 0.5f * (from - lo), 0.5f * (hi - from), 0.5f * (to - lo), 0.5f * (hi - to) }));
    // r is at most half of each gap, so both denominators stay positive. Moving 0.5 to 0.6 in 0..1
    // gives r 0.06: a point at 0.3 goes to about 0.37, one at 0.5 to 0.6, and one at 0.8 to about
    // 0.845.
    const float below = ((to - r) - lo) / ((from - r) - lo), above = (hi - (to + r)) / (hi - (from + r));
    for (auto& p : points)
    {
        // Points at lo or hi, or outside the span, stay put.
        if (! (lo < p.t && p.t < hi))
            continue;
        float scale = 1.0f;
        if (p.t < from - r)
            scale = below, p.t = lo + (p.t - lo) * below;
        else if (p.t <= from + r)
            p.t += to - from;
        else
            scale = above, p.t = hi - (hi - p.t) * above;
        // The handles keep their share of the stretched span (only their time stretches).
        p.outT *= scale;
        p.inT *= scale;
    }
}

// Nothing changes when both counts and the new count's boundaries match; otherwise the lane's
// shape is replaced by one level per section.
void followLayout (std::vector<VyrAutoPt>& points, const float (&oldCues)[6], int oldCount, const float (&newCues)[6], int newCount)
{
    const int m = juce::jlimit (1, 7, oldCount), n = juce::jlimit (1, 7, newCount);
    if (m == n && std::equal (oldCues, oldCues + n - 1, newCues))
        return;
    // The median of evenly spread samples: a value the lane really holds over most of the section,
    // never a blend of two plateaus that a boundary inside it separated.
    constexpr int samples = 33;
    std::vector<float> values ((size_t) n), taken ((size_t) samples);
    for (int k = 0; k < n; ++k)
    {
        const float a = k == 0 ? 0.0f : newCues[k - 1], b = k == n - 1 ? 1.0f : newCues[k];
        for (int j = 0; j < samples; ++j)
            taken[(size_t) j] = sampleAutomation (points, a + (b - a) * ((float) j + 0.5f) / (float) samples);
        std::nth_element (taken.begin(), taken.begin() + samples / 2, taken.end());
        // The 17th of 33 centred samples is the median, rounded to hundredths (0.734 becomes
        // 0.73). Every value is read before automationPlanes clears the points.
        values[(size_t) k] = std::round (taken[(size_t) samples / 2] * 100.0f) / 100.0f;
    }
    std::array<float, 6> cues {};
    std::copy (newCues, newCues + 6, cues.begin());
    automationPlanes (points, values, cues, n);
}

// Fewer values than sections give a flat lane at zero. Otherwise each boundary gets a point at its
// start with an out handle and one at its end with an in handle, both w long.
void automationPlanes (std::vector<VyrAutoPt>& points, const std::vector<float>& values, const std::array<float, 6>& cues, int count)
{
    const int n = juce::jlimit (1, 7, count);
    points.clear();
    if ((int) values.size() < n)
    {
        points.push_back ({ 0.0f, 0.0f, true });
        points.push_back ({ 1.0f, 0.0f });
        return;
    }

    points.push_back ({ 0.0f, values[0], true });
    float e = 0.0f;
    for (int k = 0; k <= n - 2; ++k)
    {
        const float c = juce::jlimit (0.01f, 0.99f, cues[(size_t) k]);
        const float p = k == 0 ? 0.0f : cues[(size_t) k - 1];
        const float q = k + 1 <= n - 2 ? cues[(size_t) k + 1] : 1.0f;
        // A fifth of the nearer gap to a neighbouring cue or an end, kept within 0.015..0.06: a
        // lone cue at 0.5 gives 0.06, and so points at 0.44 and 0.56.
        const float w = juce::jlimit (0.015f, 0.06f, 0.2f * std::min (q - c, c - p));
        // Cues out of order or crowded together never take a point back in time or past the end.
        const float start = std::min (std::max (e + 0.002f, c - w), 1.0f);
        VyrAutoPt a { start, values[(size_t) k] };
        a.hasOut = true;
        a.outT = w;
        points.push_back (a);

        // Capped at 0.999, unless the start itself lies later, so a transition ends before the
        // point at 1.
        e = std::max (start, std::min (c + w, 0.999f));
        VyrAutoPt b { e, values[(size_t) k + 1], true };
        b.hasIn = true;
        b.inT = -w;
        points.push_back (b);
    }
    points.push_back ({ 1.0f, values[(size_t) n - 1] });
}
}
