// How wide the lines of a drawing are, for a V-cutter: the radius of the largest circle
// that fits inside the closed contours (the half width of the widest line), and what a
// V-cutter of a given cutting depth makes of lines that wide.
#pragma once

#include <string>
#include <vector>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

// The radius of the largest circle inside the area the closed contours of the records
// enclose (inside by the even-odd rule, contours closed on their first point), to within
// 0.001 mm; 0 when they enclose nothing.
float WidestLineRadius(const std::vector<TVectorRecord>& records);

// What a V-cutter (a flank angle above 0) cuts in lines whose widest half width is
// widest: a V-groove along the middle of each line as deep as its width asks, down to the
// tool's cutting depth, where the cut is 2 x radius wide (radius: the cutting radius at
// that depth plus the contour offset). Wider lines get a flat bottom at the cutting depth
// (2D+3D), or no cut there but the V-grooves into their corners (3D).
struct TVCarvePlan {
    float Radius = 0;       // the cut's half width at the cutting depth
    float Widest = 0;       // the half width of the widest line
    bool FlatParts = false; // some line is wider than the cut at the cutting depth
    float FullDepth = 0;    // the cutting depth that would V-cut the widest line whole
    bool ToolTooNarrow = false;  // no cutting depth does: the cutting radius SnR stops it
};
TVCarvePlan PlanVCarve(const TToolRecord& tool, float offset, float widest);

}  // namespace zevo
