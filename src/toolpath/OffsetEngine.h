// The contour offset engine (tool radius compensation). OffsetContours offsets every
// closed contour of a contour file by a distance to the left or the right of its
// direction and leaves three work files in WorkFolder for the result routines:
//
//   kOffsetPreparedFile  the prepared contours (small shift, jitter of sharp vertices, corner
//                        arcs), TOffsetRecord: op 11 at each contour's first point, op 10 at
//                        the others, one op-11 terminator at the end
//   kOffsetPointFile     the points of the valid offset stretches, in the order of the source
//                        segments, each with its distance from its source segment's line
//                        divided by the offset distance (1 on the full offset); each contour
//                        starts with op 11 and ends with its first point repeated as op 10;
//                        one op-11 terminator at the end
//   kOffsetIndexFile     one 32-bit integer per source segment: the number of
//                        kOffsetPointFile records before its first point; one more holding
//                        the total
// (names in core/WorkFiles.h)
//
// Principle: each source segment sweeps a band (the quadrilateral between it and its
// offset line). For every offset line the engine finds the segments whose bands reach
// it through a uniform grid, builds for each the part of the boundary between the two
// bands (a control vector, on the bisector of the two segments or halfway between two
// nearly opposite ones) and traces along the control vectors the path that stays
// outside all other bands. The result routines cut these paths at the true radius.
//
// Memory follows the drawing: the tables hold the lines there are (with the box of each
// line's band), and each grid cell the segments that touch it (no fixed allowance per
// cell, no overflow file). The grid's cells start at 1.1 times the distance and grow
// until the columns and rows stay below a limit of 127 or twice the square root of the
// segment count, whichever is larger.
//
// Error codes in CalcErrorCode (left unchanged on success):
//   2   a contour of more than 32,765 points
//   3   more than 19,999 contours
//   4   a write of kOffsetPointFile fell short
//   6   more than 8191 candidate segments for one line (the segments sharing a grid
//       cell with its band, whether or not their bands come near it)
//   7   more than 32,764 control vectors for one line
//   8   a walk along the control vectors reached 1999 points
//   10  the joined walk would exceed 1998 points
//   13  input refused: a coordinate that is not a finite number, a distance of 0 or
//       less, a rounding angle of 0 or less, or an angle that is not a number; also a
//       control vector of a concave neighbour missing from the control list
//   100 the input file has fewer than 4 records
// A CalcErrorCode of -2 set by the caller before the call suppresses the preview.
// File errors of the work files go to ReliefStatus. OffsetContourRecords below is the same
// engine on records in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {


#pragma pack(push, 1)
// A point of kOffsetPreparedFile and kOffsetPointFile.
struct TOffsetRecord {
    uint8_t Op;    // 11 first point of a contour (and the terminator), 10 further point
    double X;
    double Y;
    double Value;  // 0 in kOffsetPreparedFile; the relative distance in kOffsetPointFile
};
#pragma pack(pop)
static_assert(sizeof(TOffsetRecord) == 25);
static_assert(offsetof(TOffsetRecord, X) == 1 && offsetof(TOffsetRecord, Y) == 9 &&
              offsetof(TOffsetRecord, Value) == 17);

// The distance of the last offset, mm.
extern float OffsetDistance;

// Offsets the contours of fileName (op 11 starts a contour, op 10 adds a point; other
// ops are ignored; every contour is taken as closed). side 0 offsets to the left of
// each contour's direction, 1 to the right; distance in mm; roundAngle (radians) is
// the largest step of the arcs put into convex corners; a concave corner turning more
// than maxAngle (radians) is kept as a sharp corner (callers pass pi or pi / 5).
// Errors: see above.
void OffsetContours(const std::string& fileName, uint8_t side, float distance, float roundAngle, float maxAngle);

// The engine's results in memory, record for record what the three work files hold.
struct TOffsetWork {
    std::vector<TOffsetRecord> Prepared;  // kOffsetPreparedFile; empty when the input was refused
    std::vector<TOffsetRecord> Points;    // kOffsetPointFile
    std::vector<int32_t> Index;           // kOffsetIndexFile
    // The sweep ran (Points and Index are its results, whole or as far as it came); false
    // when an error ended the offset before it.
    bool Swept = false;
};

// OffsetContours on records in memory, without work files: the same offset, the same
// errors (CalcErrorCode; code 4 cannot happen), the same preview and progress. True when
// no error was set. OffsetContours reads its file and runs the same engine, its prepared
// contours, points and index written into their files as they come.
bool OffsetContourRecords(const std::vector<TVectorRecord>& records, uint8_t side, float distance, float roundAngle,
                          float maxAngle, TOffsetWork& work);

void ResetOffsetEngine();

}  // namespace zevo
