// One-sided parallel offset of polylines, open or closed: every segment is moved sideways
// by a signed distance (positive to the left of the direction of travel, negative to the
// right) and neighbouring segments are joined at the intersection of their moved lines
// (mitred corners). A closed polyline (last point equal to its start) closes on itself at
// its corner. A companion filter drops the parts of a result that come closer to the input
// lines than a distance. Used for parallel lines and the outlines of lines with a width.
//
// The output arrays grow as needed: an offset writes at most one record more per polyline
// than it reads, a single point made a square five records for two.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorChannels.h"

namespace zevo {

// Flags of the offset.
inline constexpr uint8_t kOffsetDraw = 1;         // draw the result while it is made (colour 12)
inline constexpr uint8_t kOffsetCheckCorners = 2; // count corners that cannot be formed, report, clean
inline constexpr uint8_t kOffsetQuiet = 4;        // with kOffsetCheckCorners: no message, no markers
inline constexpr uint8_t kOffsetPointSquares = 8; // a single point becomes a square around it

// In place: keeps the records of ops 10, 11, 12 and 27 that lie further than the minimum
// distance from the record kept before; contour starts and the first point after one
// are always kept; the last record looked at replaces the last one kept when they differ.
void ThinPolylineArray(TVectorArray& array, float minimumDistance);

// The one-sided offset of all polylines (contour starts and op-10 points) of input into
// output (replaced; every record with Z 0). With kOffsetCheckCorners the corners that
// could not be formed are counted, reported (message 27 and the count, unless
// kOffsetQuiet) and the result is cleaned by FilterFarSegments at |distance| / 1.01.
void OffsetPolylineArray(const TVectorArray& input, TVectorArray& output, uint8_t flags, float distance);

// Loads the source, thins it at 0.001, offsets it and saves it as destination; a short
// save shows message 8 as a warning.
void OffsetPolylinesOneSide(const std::string& sourceFile, const std::string& destinationFile, uint8_t flags,
                            float distance);

// Five offsets of distance / 5, each after thinning at |distance| / 5; the flags apply to
// the fifth only.
void OffsetPolylinesInSteps(const TVectorArray& input, TVectorArray& output, uint8_t flags, float distance);

// Keeps the segments of source whose middle lies at least minimumDistance from every
// record and every segment of reference; a dropped segment ends its polyline and the next
// kept one starts a new polyline. destination is replaced.
void FilterFarSegments(const TVectorArray& source, TVectorArray& destination, const TVectorArray& reference,
                       float minimumDistance);

// FilterFarSegments on files; an empty or missing source gives an empty destination.
void FilterFileByDistance(const std::string& sourceFile, const std::string& destinationFile,
                          const std::string& referenceFile, float minimumDistance);

}  // namespace zevo
