// Dashes and outlines of polylines: cutting polylines into dashes by a pattern of up to
// twelve lengths, and turning lines into the closed outline of a stroke of a given width.
//
// ApplyDashPattern works on records in memory and appends to a growing array: a short
// pattern on long lines makes many more records than it reads, and every dash is kept.
// OutlineLinesWithWidth works file to file through the scratch files kOutlineOffsetsFile and
// kScratchFile (offsets to both sides, split at crossings, filtered, joined).
#pragma once

#include <cstdint>
#include <string>

#include "core/ToolRecord.h"
#include "core/VectorChannels.h"

namespace zevo {

// Appends the dashes of every polyline of records[0 .. count) to output (its records from
// 0 to output.Count stay; the array grows as needed; output.Count is the new count).
// A polyline begins at each contour start (op 11); records other than ops 10, 11 and 12
// are ignored. A positive length of the pattern is a dash, a negative one a gap; the
// pattern restarts at every contour start. A dash ends in a point of the kind (and Z) of
// the record it lies on, a gap in a contour start (Z 0). With fitToLength and at least two
// lengths the pattern is stretched so that a whole number of periods fits each polyline
// (when more than one fits). A pattern of fewer than two lengths, or one whose lengths
// add up to 0, leaves the polylines as they are. A record that repeats the last one
// written is not written again.
void ApplyDashPattern(const TVectorRecord* records, int32_t count, TVectorArray& output, const TDashPattern& pattern,
                      bool fitToLength);

// The margin the outline's distance filter leaves: 0.5 when the largest absolute
// coordinate of the file's 2D extents exceeds 5000, 0.05 above 500, else 0.01.
float OutlineCoordinateMargin(const std::string& fileName);

// Writes into destination the outline of the source's lines drawn with the width (mm):
// one-sided offsets by +width/2 and -width/2, cut at their crossings, the pieces closer
// to the lines than about width/2 dropped, the rest joined and oriented (outer outlines
// counter-clockwise). A failed split leaves destination as it was.
void OutlineLinesWithWidth(const std::string& sourceFile, const std::string& destinationFile, float width);

}  // namespace zevo
