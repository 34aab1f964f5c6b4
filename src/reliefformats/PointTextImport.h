// Measured points from text files, one point a line, strung into lines of a vector file
// (13-byte TVectorRecords) that RasterizeVectorFileToRelief (relief/VectorFileRelief.h)
// turns into a relief.
//
// Text: lines of at most 255 characters (CR dropped, LF ends a line); empty lines are
// skipped. Each line is read token by token after dropping the blanks before it:
//   "M" + two characters      marks a new line (the three characters are dropped)
//   "NEWROW"                  marks a new line
//   any other "N"             the N alone is dropped
//   anything else             a number: from the first character of + - . 0-9 E (upper
//                             case only) up to the end of the unbroken run of them; the
//                             character ending the run is dropped too. A run that is no
//                             number (or beyond the float range) ends the line.
// The first three numbers are X, Y and Z, each times its scale factor; the rest of the line
// is ignored. A line of fewer than three numbers only marks a new line when it holds a
// marker, and is an error (ReliefStatus 3) when it does not.
//
// Output, created anew: a new line is op 11 at (X, Y, 0) followed by op 12 at (X, Y, Z); a
// continuing point is op 12 at (X, Y, Z). The first point of the file starts a line. A
// point within 0.001 of the previous one in both X and Y is dropped. Where the break rule
// starts a new line is compared with the previous point (the last one written or started).
//
// ReliefStatus (core/QuietFiles.h) after an import, the first error ending the reading:
//   0 done   1 Escape   2 a text file of fewer than 2 bytes (nothing written)
//   3 a line that is neither a point nor a marker   1001 the text file not opened
//   1008 the vector file not created   1011 a write error
// With any of them recordCount (and lineCount) is 0; the vector file keeps what was
// written before the error.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kReliefStatusTooLittleData = 2;
inline constexpr int16_t kReliefStatusNotAPoint = 3;

// Break rules of ImportPointTextAxes: a point continues the line (op 12) unless its rule
// starts a new one.
inline constexpr int32_t kBreakNone = 0;         // (and any mode outside 1 .. 5) no record for the point
inline constexpr int32_t kBreakNever = 1;        // always op 12
inline constexpr int32_t kBreakXFalls = 2;       // X < previous X
inline constexpr int32_t kBreakXRises = 3;       // X > previous X
inline constexpr int32_t kBreakYFalls = 4;       // Y < previous Y
inline constexpr int32_t kBreakYRises = 5;       // Y > previous Y
// Break rules of ImportPointTextScaled: a new line when the coordinate moved by 0.001 or
// more; any other mode writes only the line starts.
inline constexpr int32_t kBreakScaledOnY = 1;
inline constexpr int32_t kBreakScaledOnX = 2;

// X, Y and Z times their own factors (one import passes 1, 1, -1 to turn the sign of Z).
void ImportPointTextAxes(const std::string& textFile, const std::string& vectorFile, int32_t breakMode, float scaleX,
                         float scaleY, float scaleZ, int32_t& recordCount);
// ImportPointTextAxes with one factor for all three coordinates.
void ImportPointText(const std::string& textFile, const std::string& vectorFile, float scale, int32_t breakMode,
                     int32_t& recordCount);
// Every number times scale, with the break rules of the scaled import; lineCount counts the
// lines started (op-11 records).
void ImportPointTextScaled(const std::string& textFile, const std::string& vectorFile, int32_t breakMode,
                           int32_t& lineCount, int32_t& recordCount, float scale);

// One text line read as above: true with a point in x, y, z (unscaled); marker is set when
// the line marks a new line. For tests and the fuzz target.
bool ParsePointTextLine(const std::string& line, bool& marker, double& x, double& y, double& z);

}  // namespace zevo
