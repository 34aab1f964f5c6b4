// Services of the relief-machining and surface-projection commands: the check that the
// projection path files are there, the offset of a loaded profile or guide polyline by a
// tool radius, the Z lift of a ball tool on a sloped height grid, the projection steps
// fitted to the relief's cells.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ProjectionSections.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr const char* kProjectionPathFile = "ProjAr08.TMP";
inline constexpr const char* kProjectionGuideFile = "ProjAr07.TMP";

// Extents of a loaded polyline.
struct TPolylineExtents {
    float MinX = 10000.0f, MinY = 10000.0f, MaxX = -10000.0f, MaxY = -10000.0f;
};

// True when "ProjAr08.TMP" exists with more than one record and, with both, "ProjAr07.TMP"
// too; otherwise the error box of message 1679 and false.
bool CheckProjectionPathFiles(bool both);

// Offsets the count records of the polyline to the left of its direction of travel by the
// distance, in place. First the leading contour starts are cut to the last one and every
// record with the same X and Y as the next one is dropped (the last record stays); then
// each inner corner gets the intersection of its offset segments, except that a right turn
// whose intersection rises more than 0.01 above node Y + distance is cut flat at that
// height by one point on each offset segment. Points that step back left and up are
// removed. X and Y of the records from the first on take the points (op and Z stay), count
// becomes their number and extents their extents; the buffer grows when a flattened peak
// gives more points than it had records. Corners that could not be offset cleanly
// are reported in a Yes/No box (message 27 and their number); the answer changes nothing.
// Fewer than 3 records: nothing changes.
void OffsetLoadedPolyline(std::vector<TVectorRecord>& records, int32_t& count, TPolylineExtents& extents, float distance);

// Adds (add) or subtracts the Z lift of the record's ball tool (SlopeRadiusOffset) on the
// slope of every cell of the rows x columns grid. The slope comes from central differences
// (one-sided at the first and last cell of a row or column); a grid one cell wide or high
// has slope 0 across. All lifts are computed before any cell changes.
void ApplyProfileToHeightGrid(float* grid, int32_t columns, int32_t rows, const TProjectionRecord& tool, bool add,
                              float spacingY, float spacingX);

// The projection steps of the record raised to the current relief's cell sizes when they are
// smaller: at once with AutoFit set, otherwise after the question of messages 1505, 2878 and
// 2879. Setting them stores section 5.
void FitProjectionAreaToRelief(TProjectionRecord& record);

}  // namespace zevo
