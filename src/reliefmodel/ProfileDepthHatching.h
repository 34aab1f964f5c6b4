// Profile-depth hatching: closed contours become a 3D clearing path whose depth follows a
// profile curve by the distance from the contour edges. The inside of the contours is
// hatched with parallel lines (through "VekH2R0.H2R" and "VekH2R1.H2R"), each line is
// sampled, and every sample gets the profile's height at its distance to the nearest
// contour edge. The contour-clearing strategies call it.
//
// Profile: "VekAR12.TMP" in the work folder, which the caller prepares (LoadProfileHeights):
// 10,000 heights at equal steps, the profile length and the end height. A sample farther
// than the profile length from every edge gets the end height.
//
// Distance: over the stored contour records from the second on, to each segment (from the
// record before it to a record that is not a contour start) whose perpendicular foot lies
// within it, and to each record itself, at most the profile length. The records are found
// through a grid of cells at least a profile length wide, so that a sample looks only at the
// records of the cells around it; the result is exactly the plain search's.
//
// Output: appended to the target; per hatch line an op-11 record (Z 0) at its start, then op-12
// records where the height changes (a run of samples at one height ends in one record at its
// last sample). Each written record is drawn in the current layer's pen.
//
// CalcErrorCode: 0 done; 1 Escape (the records written so far stay); hatch error byte + 20
// (no path). A contour file of fewer than 4 records gives no path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr const char* kProfilePathFile = "VekAR12.TMP";
inline constexpr const char* kH2RContourFile = "VekH2R0.H2R";
inline constexpr const char* kH2RHatchFile = "VekH2R1.H2R";

// Appends the profile path of the contours to target. An empty hatch file name hatches the
// contour file first (spacing, end distance 0.1 x spacing, angle 0, linked lines); a given
// one is walked as it is (".H2R" files as 9-byte records). Samples lie 1.01 x spacing x
// stepFactor apart on level hatch lines, half that on sloped ones.
void ContourToH2R(const std::string& contourFile, const std::string& hatchFile, const std::string& targetFile,
                  float spacing, float stepFactor);

// The stored contour points as ContourToH2R keeps them, and the distance searches over them.
class ContourDistanceIndex {
public:
    // records: the stored contour records (op 11 starts, op 10 / 12 line points); limit: the
    // largest distance that matters (the profile length).
    ContourDistanceIndex(std::vector<TVectorRecord2D> records, float limit);
    // The distance of (x, y) to the contours, at most the limit, through the grid.
    float Distance(float x, float y) const;
    // The same by looking at every record.
    float DistanceLinear(float x, float y) const;

private:
    float Measure(size_t i, float x, float y, float best) const;
    std::vector<TVectorRecord2D> r_;
    float limit_;
    float cell_ = 1, minX_ = 0, minY_ = 0;
    int32_t nx_ = 0, ny_ = 0;
    std::vector<int32_t> start_;    // per cell: its first entry in items_
    std::vector<uint32_t> items_;   // record indexes, cell after cell
};

}  // namespace zevo
