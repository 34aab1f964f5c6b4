// The distance of a cell to the segments of contours, found through a grid: the answer is
// exactly the minimum of a scan over every segment.
//
// A segment is record i - 1 to record i for every op-10 record i (segments into contour
// starts and other records are no segments). Its measure at a point is the distance to its
// perpendicular foot when the foot lies on it, else the distance to its end point (record
// i); this measure is never below the true distance to the segment, so a segment whose box
// lies farther than the best measure found cannot win.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

class TSegmentDistanceGrid {
public:
    // records must outlive the grid; cellSize about the distances asked for (at least a
    // small positive value is taken).
    void Build(const TVectorRecord* records, int32_t count, double cellSize);
    // The smallest squared measure of all segments, or start2 when none is smaller.
    double Nearest2(double x, double y, double start2) const;
    // The same by a scan over every segment (the reference the grid must equal).
    double Nearest2Scan(double x, double y, double start2) const;
    bool Empty() const { return segments_.empty(); }

private:
    double Measure2(int32_t end, double x, double y) const;
    const TVectorRecord* records_ = nullptr;
    std::vector<int32_t> segments_;  // end record of each segment
    std::vector<int32_t> start_;     // grid cell -> first entry
    std::vector<int32_t> entries_;   // segment ends by grid cell
    double x0_ = 0, y0_ = 0, cell_ = 1;
    int32_t columns_ = 0, rows_ = 0;
};

}  // namespace zevo
