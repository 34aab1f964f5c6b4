// Contour point reduction: thins the contours of a vector file within a tolerance,
// closes each exactly onto its start and keeps every contour below the offset
// engine's limit of 32,766 lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// Scale modes of ReduceContourPoints.
inline constexpr float kReduceCopyOnly = -6.0f;  // the source copied byte for byte
inline constexpr float kReduceAbsolute = -5.0f;  // scale 1, no factor
// -1, -2, -3, -4: scale = the larger side of the drawing / 50, 100, 200, 500.

// Thins the contours (op 11 and its op-10 points) of source into target, created
// anew; other ops are not copied. Coordinates are compared divided by the scale (see
// the modes above; a factor above 1 multiplies a relative or default scale), the
// tolerance (at least 0.0001) is twice a triangle area in those units. Contours of 2
// points or fewer after their start and results of fewer than 4 records are dropped.
// Records keep their Z. pen > 0 draws each written contour in that pen. Nothing
// happens when source does not exist; no error code is set (file failures go to
// ReliefStatus).
void ReduceContourPoints(const std::string& source, const std::string& target, int16_t pen, float tolerance,
                         float scaleMode, float factor, float reserved);

// ReduceContourPoints on records in memory: the records it would write into target, in
// out (kReduceCopyOnly copies the records).
void ReduceContourRecords(const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& out, int16_t pen,
                          float tolerance, float scaleMode, float factor);

// Thins one contour in place: points[0] is its start record, points[1..count] its
// further points (coordinates in the units of the tolerance). The result replaces the
// content of points (resultCount further points after the start) and ends exactly on
// the start point; scratch is working room. scale only sets the closeness 0.005 / scale.
// A result of 32,767 records or more is thinned again with a growing tolerance.
void ThinPolyline(std::vector<TVectorRecord>& points, std::vector<TVectorRecord>& scratch, int32_t count,
                  float tolerance, float scale, int32_t& resultCount);

}  // namespace zevo
