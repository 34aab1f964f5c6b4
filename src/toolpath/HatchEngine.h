// The hatch engine: fills the area enclosed by closed contours with parallel straight lines
// at a spacing and an angle. It is the line-clearing core of the area-clearing operations
// and works file to file on 2D files of TVectorRecord2D (".H2R" work files).
//
// Source: op 11 starts a contour; each record with op 10 or op 12 ends a segment that begins
// at the record before it, whatever that record's op. Contours must repeat their first point
// at the end; nothing closes them. Other ops give no segment but start the next one. Inside
// and outside follow the even-odd rule, so islands stay free without nesting information.
//
// Principle: the source is turned by -Angle about the origin, so that the lines are
// horizontal. The rotated frame is cut into horizontal bands of fewer than 30,000 records
// (a source under 15,000 records is one band); for every scan line of a band the crossings
// with the band's segments are found, a line through a vertex is nudged by Spacing / 20,
// and the inside runs, shortened by EndDistance at both ends, become lines. Each line is
// turned back by +Angle when it is written.
//
// Destination (rewritten, never appended): in direct mode each line is op 11 at its start
// and op 10 at its end, the direction alternating from line to line unless OneWay is set.
// In linking mode the lines of a band go through "HELP.TMP" (9-byte records, left in
// place) and are linked into zig-zag paths: op 11 at a path's first point, op 10 after;
// a link is taken only where it crosses no segment of the band.
//
// Memory: the source is held whole; a band buffer of up to 30,000 records with an index of
// its segments by rows of one spacing (so a scan line looks only at the segments near it)
// and, in linking mode, by cells of one spacing by eight (so does a link test), and the
// lines of one band (at most 45,000).
//
// Error byte (HatchError, core/ErrorNumbers.h):
//   0  no error
//   3  stopped with Escape (lines of the finished bands stay in the destination)
//   20 BoxFromData 0 and the data reach outside the given limit
//   21 the source holds no records (or cannot be opened)
//   22 Spacing is no positive number, or a read or write of the engine's files failed
//      (the destination is then incomplete)
//   23 a band would hold fewer than 750 records
//   24 more than 45,000 lines in one band (linking mode)
//   25 |Angle| of 2 pi or more
// Errors 20, 21, 25 and a bad Spacing are found before the destination is opened and leave it (and the
// source) untouched. File failures also set ReliefStatus (core/QuietFiles.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

#pragma pack(push, 1)
// The hatch parameters, changed in place by the engine; the hatch-clearing command keeps
// them as the first 32 bytes of its parameter-store section.
struct THatchParams {
    float MinX;         // the clearing limit
    float MaxX;
    float MaxY;
    float MinY;
    float Spacing;      // distance between neighbouring lines (> 0)
    float EndDistance;  // kept between a line end and the contour it meets; below 0 taken as 0
    float Angle;        // radians, counter-clockwise from +X; |Angle| < 2 pi
    // 1: the limit is taken from the data and the inside of the contours is hatched; 0: the
    // limit is given and the area between the limit and the contours is hatched.
    uint8_t BoxFromData;
    uint8_t LinkLines;  // 1: lines linked into paths through "HELP.TMP"; 0: separate lines
    uint8_t Zoned;      // not read by the engine (callers choose the zoned front end)
    uint8_t OneWay;     // direct mode: 1 all lines in one direction, 0 alternating
};
#pragma pack(pop)
static_assert(sizeof(THatchParams) == 32);
static_assert(offsetof(THatchParams, Spacing) == 16 && offsetof(THatchParams, EndDistance) == 20 &&
              offsetof(THatchParams, Angle) == 24 && offsetof(THatchParams, BoxFromData) == 28 &&
              offsetof(THatchParams, LinkLines) == 29 && offsetof(THatchParams, Zoned) == 30 &&
              offsetof(THatchParams, OneWay) == 31);

// Hatches the contours of source into destination (both 9-byte record files). pen: the
// colour the lines are drawn in while they are made; below 0 nothing is drawn.
// On return the four limit fields hold the limit used in the rotated frame (the data
// extents widened by 0.01, or the rotated limit), BoxFromData is 1 whenever the limit
// rectangle was added to the data, and EndDistance is at least 0. When Angle is not 0 the
// source file is rotated in place by -Angle (and, with BoxFromData 0, the limit rectangle
// is appended to it), so callers hatch a copy. error: see above.
void HatchContourFile(const std::string& source, const std::string& destination, int16_t pen, THatchParams& params,
                      uint8_t& error);

// The same run on records in memory, for callers that hatch many small sets: source is
// turned by -Angle in place (with the limit rectangle appended for BoxFromData 0) as the
// source file would be, the lines are appended to lines in the order the destination file
// would hold them, and in linking mode the lines of a band stay in memory ("HELP.TMP" is
// not touched). params and error change as with HatchContourFile; no file error can occur.
void HatchContourRecords(std::vector<TVectorRecord2D>& source, std::vector<TVectorRecord2D>& lines, int16_t pen,
                         THatchParams& params, uint8_t& error);

// Hatches the closed contours of a vector file (13-byte records) at angle 0, linked, with
// EndDistance = spacing / 2, and puts the lines (Z 0) in front of the file's former records.
// Works through "VekH2R0.H2R", "VekH2R1.H2R" and kHatchAssemblyFile in WorkFolder and deletes
// them. The file is replaced only when everything succeeded; otherwise it is left as it
// was. Returns the engine's error byte, or 22 when a copy failed.
uint8_t HatchVectorFile(const std::string& file, int16_t pen, float spacing);

}  // namespace zevo
