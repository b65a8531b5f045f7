#pragma once

#include <juce_core/juce_core.h>
#include <algorithm>
#include <vector>

// Sliding maximum of the last W pushed values (non-negative; an empty window reads 0), O(1) per push
// without data-dependent branches: the pushes run in blocks of W, and the window is the running
// maximum of the current block joined with the maximum of the previous block's values from the same
// position on, worked out backwards once each block completes.
class VyrSlidingMax
{
public:
    // Allocates; not for the audio thread.
    void allocate (int maxWindowLength)
    {
        const int len = std::max (maxWindowLength, 2);
        current.assign ((size_t) len, 0.0f);
        suffix.assign ((size_t) len + 1, 0.0f);
        build (std::min (window, maxWindowLength));
    }

    // W <= allocated length; empties the window.
    void build (int windowLength) noexcept
    {
        const int capacity = (int) current.size();
        window = juce::jlimit (1, std::max (1, capacity), windowLength);
        std::fill (suffix.begin(), suffix.begin() + window + 1, 0.0f);
        pos = 0;
        prefix = 0.0f;
    }

    // The window's running values, for a loop that keeps them in locals and hands them back.
    struct Cursor
    {
        float* current;
        float* suffix;
        float prefix;
        int pos, window;

        forcedinline float push (float x) noexcept
        {
            current[pos] = x;
            prefix = std::max (prefix, x);
            const float result = std::max (prefix, suffix[pos + 1]);
            if (++pos == window)
            {
                closeBlock (current, suffix, window);
                pos = 0;
                prefix = 0.0f;
            }
            return result;
        }
    };
    Cursor cursor() noexcept { return { current.data(), suffix.data(), prefix, pos, window }; }
    void takeBack (const Cursor& c) noexcept { prefix = c.prefix; pos = c.pos; }

    float push (float x) noexcept
    {
        auto c = cursor();
        const float result = c.push (x);
        takeBack (c);
        return result;
    }
    int length() const noexcept { return window; }

private:
    static void closeBlock (const float* b, float* s, int w) noexcept
    {
        float m = 0.0f;
        for (int k = w - 1; k >= 0; --k)
        {
            m = std::max (m, b[k]);
            s[k] = m;
        }
        s[w] = 0.0f;
    }

    std::vector<float> current;   // the current block's values
    std::vector<float> suffix;    // suffix[k]: largest of the previous block's values k .. W-1; suffix[W] = 0
    float prefix = 0.0f;          // largest value of the current block so far
    int window = 2, pos = 0;
};
