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

// Pixels per millimetre of the 135-pixel side panel for the height range a ... b: the
// panel height less 32 divided by |a - b| (1 when they are equal).
float ComputeSidePanelScale(float a, float b);

// The profile for a projection: with offset the profile offset by distance above itself
// (LoadOffsetFrame), otherwise the first block (at most 5000 records) of the file, into
// records. lastIndex is the index of the last record (-1 when nothing was read), top the
// largest Y of the line records (ops 10 to 12; 0 when nothing was read) and scale the side
// panel's scale for the range from the largest to the smallest Y, both less the distance
// (for 1 ... 0 when nothing was read).
void LoadPathWithExtents(const std::string& file, bool offset, std::vector<TVectorRecord>& records,
                         int32_t& lastIndex, float& scale, float& top, float distance);

// Marks the op-12 points of lowest and highest Z in the projected paths ("PLayer" 0 ... 15
// with more than their 12-record tool head): marker kind 1 in colour 10 and "Min=" Z, or
// colour 9 and "Max=" Z, on a box in colour 261 beside the point, kept inside the graphic
// area; a point above the screen gets no label. No such point: message 42.
void MarkLayerZRange();

// Where MarkLayerZRange puts a label of width w for the screen point (sx, sy): x, y of the
// text's top left corner.
void ZRangeLabelPlace(int16_t sx, int16_t sy, int width, bool highest, int& x, int& y);

}  // namespace zevo
