// The hatching front ends of the path library: a contour file of 13-byte records carried
// through the 2D hatch format ("VekH2R0.H2R" in, "VekH2R1.H2R" out, both deleted
// afterwards) into the hatch engine (HatchEngine.h) and back.
//
// The hatch limit is the contours' extents widened by a quarter of the spacing on every
// side and extended to take in the given rectangle; lines end a quarter of the spacing
// before the contours they meet.
//
// Errors: CalcErrorCode = the engine's error byte + 20 (40 ... 45, 23 for an Escape); a
// failed conversion of the files leaves the file error (1001 ... 1011) in CalcErrorCode.
// On any error the source and the destination are left as they were.
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"

namespace zevo {

// Copies op, X and Y of every record of source into the 2D file destination (created
// anew) and gives the extents of the records of op 10 and 12 (contour starts do not
// count), starting from (10,000, 10,000) and (-10,000, -10,000). False when a file could
// not be read or written (ReliefStatus holds the code).
bool ConvertToH2rWithExtents(const std::string& source, const std::string& destination, float& minX, float& minY,
                             float& maxX, float& maxY);

// Replaces source by its hatch lines, linked into zig-zag paths. boxFromData 1 hatches
// the inside of the contours; 0 the area between the limit and the contours, in which
// case a named outline file is added to the contours first (and the inside of the
// outline is hatched instead). With an outline file and |angle| above 0.01 the outline
// is added to the result as well. Nothing happens for a source of fewer than 40 bytes.
// angle in radians; pen the colour of the lines while they are made (below 0 none).
void HatchContours(const std::string& source, const std::string& outlineFile, uint8_t boxFromData, float spacing,
                   float angle, const TWorldRect& rectangle, int16_t pen);
// The same hatching as separate lines, all in one direction, appended to destination;
// the source stays as it is and no outline is added to the lines.
void HatchContoursAlt(const std::string& source, const std::string& destination, const std::string& outlineFile,
                      uint8_t boxFromData, float spacing, float angle, const TWorldRect& rectangle, int16_t pen);

}  // namespace zevo
