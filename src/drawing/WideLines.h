// Wide lines and single-segment tools:
// - EditLineWidthSettings (624): the form of the width W, the number of lines N and the gap
//   of the stretch shortening (parameter-store section 0, bytes 4, 8 and 10);
// - MakeParallelLines (625): the picked contour turned into N parallel lines spread over W
//   and joined into one zig-zag contour: line 1 (the outermost on the left, +d side) forward,
//   line 2 backward, and so on to the outermost line on the right. With an odd N the picked
//   contour is the centre line; with an even N it is not kept;
// - RunParallelCutContourMenu (698): on single segments of the current layer, a parallel
//   copy, the corner of two segments at the crossing of their lines, and a contour joined
//   from picked segments (each segment taken once, however many are picked).
// The offsets, the point thinning before them and the joining of segments are path-file
// services of the toolpath engine, reached through the hooks below (filled at start-up).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// The one-sided offset of every polyline of the source into the target (positive to the left).
extern Hook<void(const std::string& source, const std::string& target, uint8_t flags, float distance)>
    OffsetPolylinesOneSideHook;
// Point thinning of a path file in place before its offset (drawn in the pen).
extern Hook<void(const std::string& name, uint16_t pen, float distance)> OptimiseTravelOrderPreviewHook;
// Joining of contour pieces whose ends meet.
extern Hook<void(const std::string& name, uint8_t flags, bool showProgress, float tolerance)> JoinOpenContoursHook;

// The N lines in table order (entry 1 first) joined into one contour: odd entries forward,
// even ones backward with every record op 10, and the first record of every forward line but
// the first made op 10.
std::vector<TVectorRecord> ZigZagOfLines(const std::vector<std::vector<TVectorRecord>>& lines);

// The three records of the corner of two segments A1-A2 and B1-B2 at the crossing X of their
// lines (op 11, op 10, op 10): with u the place of X along A1-A2 (0 at A1, 1 at A2) and v along
// B1-B2: u > 1 gives A1, X and B1 (v > 0) or B2; else B1 (v > 1) or B2, X and A2. False for
// parallel lines.
bool SegmentCorner(const TVectorRecord& a1, const TVectorRecord& a2, const TVectorRecord& b1,
                   const TVectorRecord& b2, std::vector<TVectorRecord>& corner);

// Adds the segment (two records) to the buffer unless two neighbouring records of it already
// hold its ends in either order. False when it was there.
bool AddSegmentOnce(std::vector<TVectorRecord>& buffer, const TVectorRecord& a, const TVectorRecord& b);

// Command 624.
void EditLineWidthSettings();
// Command 625.
void MakeParallelLines();
// Command 698.
void RunParallelCutContourMenu();

}  // namespace zevo
