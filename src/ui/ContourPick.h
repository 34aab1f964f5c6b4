// Taking contours out of vector files and finding the nearest point or segment.
//
// A contour, for picking and taking, is an op-11 record and the records after it whose
// op is 10, 12, 17, 18 or 255, up to but not including the next op-11 record or a record
// of any other op (arcs and curves, ops 13 to 16, end it). A group, for window picks, is
// any record whose op is neither 10 nor 12 together with the op-10 and op-12 records that
// follow it.
//
// Picks take what they find into the active-object buffer kActiveObjectsFile (in WorkFolder),
// appending it at the end. A pick that removes what it took from its source never leaves
// a damaged source behind: the source without the taken records is written completely to
// "<source>~" first, which then replaces the source in one rename. A short write while
// taking or removing shows error message 8, gives back what was appended or written
// (never half a contour in the output), leaves the source as it was and reports nothing
// found; a failed rename does the same after its own file error (1006).
//
// Tolerances are in screen pixels, turned into millimetres with ViewScaleX: a pick finds
// only what lies closer than 20 pixels; a dragged rectangle is a window when it is more
// than 6 pixels wide or high. In a search by point an op-11 record counts 0.0002 mm
// further away than it is, so that of two coinciding points the end of one contour wins
// over the start of the next.
//
// Every file is streamed in blocks of 5000 records through the vector-file channels and
// the shared record buffer, except by the FindNearestInFile family, which loads the file
// as a record array. A file that does not exist counts as empty (no box), except in a
// window pick. Taken records are drawn in copy mode; a filled contour's collection
// (ui/VectorDrawing.h) is left open for the caller to fill or flush.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"
#include "core/Colours.h"
#include "core/ScreenLayout.h"

namespace zevo {

inline constexpr float kPickTolerancePixels = 20.0f;
inline constexpr float kWindowDragPixels = 6.0f;
inline constexpr float kContourStartBias = 0.0002f;
// The colour taken objects are drawn in.

// Flags of TakeContourAt, TakeContourToFile and TakeContourAtWithInfo.
inline constexpr uint8_t kTakeBySegment = 1;   // nearest segment (clear: nearest point)
inline constexpr uint8_t kTakeDraw = 2;        // draw each taken record in colour 12
inline constexpr uint8_t kTakeRemove = 4;      // remove what was taken from the source
inline constexpr uint8_t kTakeDrawPlate = 8;   // draw each taken record in PlateColour
// Flags of TakeContoursInWindow.
inline constexpr uint8_t kWindowTouching = 1;  // groups that touch (clear: wholly inside)
inline constexpr uint8_t kWindowKeepFile = 4;  // copy: the picked file keeps its records
inline constexpr uint8_t kWindowDrawPlate = 8; // draw taken records in PlateColour (else 12)

// Flags of the nearest-point searches.
inline constexpr uint8_t kNearestBySegment = 1;
inline constexpr uint8_t kNearestMark = 2;       // mark the found point (box of half size 2, colour 13)
inline constexpr uint8_t kNearestNoStartBias = 4;
inline constexpr uint8_t kNearestVisibleLayers = 8;  // FindNearestInLayers: the visible layer files
inline constexpr uint8_t kNearestWLayers = 16;       // FindNearestInLayers: every "WLayer<n>.TMP"

// The header of a picked path: twelve record slots for the path's tool header, the
// thirteenth stays zero.
#pragma pack(push, 1)
struct TPathInfoRecord {
    TVectorRecord Slots[13];
};
#pragma pack(pop)
static_assert(sizeof(TPathInfoRecord) == 169);

// ---- Distances -----------------------------------------------------------------------

// The distance of the pick point C from the segment A-B in x and y (32-bit floats): the
// nearer end point when C lies beyond either end (dA > |AB| or dB > |AB|), else the
// distance from the line through A and B.
float PickSegmentDistance(float cx, float cy, float ax, float ay, float bx, float by);

// ---- Picks -------------------------------------------------------------------------------

// Takes the contour nearest the pick point within 20 pixels (by point, or by segment with
// kTakeBySegment) and appends it to kActiveObjectsFile, which must exist; kTakeRemove removes
// it from the file. The contour is the one the found record belongs to: from its op-11 record
// (or from record 0 for point records before the first op-11) up to the next op-11 record or
// record of another op. found := 1 when a contour was taken, else 0.
void TakeContourAt(const std::string& name, const TVectorRecord2D& pick, uint8_t flags, uint8_t& found);
// Takes every group inside the rectangle (bounds included) into kActiveObjectsFile: wholly
// inside (every point of the group and its start record inside) or, with
// kWindowTouching, touching (its start record or one point inside). A group is decided
// as a whole, however long. The rest goes to kScratchFile, which then replaces the picked
// file unless kWindowKeepFile is set (and is created empty again). The taken records are
// drawn in colour 12 (kWindowDrawPlate: PlateColour). found := 1 when a group was taken;
// when none is, no file changes. A file that cannot be opened, or a short write: error
// message 8, the picked file and kActiveObjectsFile stay as they were.
void TakeContoursInWindow(const std::string& name, const TWorldRect& rect, uint8_t flags, uint8_t& found);
// Finds the contour whose start or last point is nearest the pick point (sum of the
// absolute differences in x and y, below startDistance; callers pass 100,000,000) and
// writes it into target, created anew (only when one was found). kind := 11 when its start
// was nearest (a start wins over an equally near end of the same contour), the op of its
// last point (10, 12 or 18) when its end was, 0 when nothing was found or taking failed
// (target then empty). kTakeRemove removes it from source; kTakeDraw / kTakeDrawPlate draw it.
void TakeContourToFile(const std::string& source, const std::string& target, const TVectorRecord2D& pick,
                       uint8_t flags, uint8_t& kind, float startDistance);
// Picks a generated path: the segment nearest the pick point within 20 pixels decides; the
// path starts at the last op-1 record before it (record 0 when there is none). Its twelve
// header records go into info (slot 13 zero; info is all zero when nothing was found);
// the following records with op 10, 11, 12, 17, 18 or 255 go into target, created anew.
// The first record of another op after them (normally the op-9 path end) ends the run
// and is not written; kTakeRemove removes header, run and that record from source.
// kTakeDraw / kTakeDrawPlate draw the run (op 11 moves, the others draw lines).
void TakeContourAtWithInfo(const std::string& source, const std::string& target, const TVectorRecord2D& pick,
                           uint8_t flags, uint8_t& found, TPathInfoRecord& info);

// Writes the source without its records from .. to - 1 into "<source>~" and puts that file
// in place of the source with one rename. Any short write: error message 8, the new file
// deleted, the source untouched. False when the source was not replaced.
bool RemoveRecordsFromFile(const std::string& source, int32_t from, int32_t to);

// ---- Nearest points (no tolerance) ---------------------------------------------------------

// On a loaded array: the op, x and y of the nearest record into point and its index; op 0
// and index 0 (x and y kept) when nothing was found. By point: records of op 10, 11, 12
// and 18, with the contour-start bias unless kNearestNoStartBias. By segment
// (kNearestBySegment): records of op 10, 12 and 18, each the end of a segment from the
// previous record (from (0, 0) at first; op-255 records do not move it); the result is
// that end. The search starts from 10000 mm; strictly nearer wins.
void FindNearestInArray(const TVectorRecord* records, int32_t count, TVectorRecord2D& point, uint8_t flags,
                        int32_t& index);
// FindNearestInArray on the file loaded as an array; kNearestMark marks the found point.
void FindNearestInFile(const std::string& name, TVectorRecord2D& point, int32_t& index, uint8_t flags);
// The same, returning the whole record found (z included).
void FindNearestFromRecord(const std::string& name, TVectorRecord& record, int32_t& index, uint8_t flags);
// Over layers 0 ... MaxLayer: kNearestVisibleLayers the visible layer files,
// kNearestWLayers every "WLayer<n>.TMP" (both or neither: no file); flags & 7 go to
// FindNearestInFile. The point becomes the point found nearest the pick point in any of
// them (op 0 when none); ties keep the lower layer.
void FindNearestInLayers(TVectorRecord2D& point, uint8_t flags);
// The same returning the whole record; with kNearestMark every layer's own nearest point
// is marked.
void MarkNearestInLayers(TVectorRecord& record, uint8_t flags);
// Streams the file through a channel, by segment only (the previous point moves on every
// record, of any op): index and distance of the nearest segment's end; distance starts at
// 10000 and index at 0.
void FindNearestInFileByChannel(const std::string& name, const TVectorRecord2D& pick, int32_t& index,
                                float& distance);

// ---- Conversions ---------------------------------------------------------------------------

// Rewrites a vector file in place. Mode 0: op-10 records with z <= -10000 (pen-up moves)
// become op-11 records with z 0. Mode 1: every op-11 record after the first becomes an
// op-10 record with z -10000. Other modes, or a file without records: no change.
void ConvertPenUpMoves(const std::string& name, uint8_t mode);

}  // namespace zevo
