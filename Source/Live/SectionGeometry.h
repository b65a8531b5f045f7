#pragma once

#include "Live/SectionAutomation.h"

#include <vector>

// Where a loaded file's section layout and its automation lanes lie in time: the shape of a lane's
// segments, the reach of the glides across the boundaries, and lanes that follow a moved boundary.
// Shared by the audio thread and the section page, so the page draws what is played.
namespace vyrSection
{
    // Control points (time, value) of the cubic segment from `a` to `b`: the points themselves and
    // the two handles, a missing handle a third of the way along. Each handle's time is kept
    // between the segment's ends, which keeps the segment's time running forward all along it: a
    // lane is a function of time, however its points have been dragged after its handles were set.
    void segmentControls (const VyrAutoPt& a, const VyrAutoPt& b, float (&t)[4], float (&v)[4]) noexcept;

    // Half-width, as a share of the file, of the glide across boundary `b` of a layout of `count`
    // sections (clamped to 1..7): its amount times its reach. The reach is at most 0.18 of the file
    // and the whole section on a side where the file starts or ends; toward another boundary it is
    // half that section, so two glides never overlap and each is played where it is drawn.
    float glideHalfWidth (const float (&cues)[6], const float (&glides)[6], int count, int b) noexcept;

    // Moves a lane with a section boundary dragged from `from` to `to` between its neighbours `lo`
    // and `hi` (file positions, lo < from, to < hi): a transition at the boundary moves with it
    // unchanged and the rest of the two sections stretches or shrinks, so what a lane does in a
    // section stays in that section. Points outside the neighbours stay where they are.
    void followBoundary (std::vector<VyrAutoPt>& points, float lo, float from, float to, float hi) noexcept;

    // Moves a lane onto a new layout of `newCount` sections (clamped to 1..7), as when the section
    // count is picked anew: each new section holds, flat, what the lane held over most of its
    // stretch of the file (the median of the lane across it), with an eased transition centred on
    // each new boundary, as detection builds lanes. The same layout leaves the lane as it is.
    void followLayout (std::vector<VyrAutoPt>& points, const float (&oldCues)[6], int oldCount, const float (&newCues)[6],
                       int newCount);
}
