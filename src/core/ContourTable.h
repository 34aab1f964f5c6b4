// The contour table: an index over the contours of a vector file held in memory, for
// the features that reorder, group and link contours without reading the file again
// (contour sorting, zone ordering, inlays, contour clearing, relief machining and the
// linking of toolpath/ContourLinking.h). For every contour it keeps the record range,
// the start and end point, the extents, a tool radius and the nesting mark, and it holds
// the crossing test of a straight link against boundary contours.
//
// Paging: 848 pages of 309 entries (262,032 entries). A page is allocated, zero-filled,
// the first time an entry in it is selected, so a small file costs one page. Every
// access goes through the working copy Current: SelectContourEntry stores Current back
// into its entry and loads another one.
//
// Errors go to ReliefStatus (core/QuietFiles.h):
//   1103  the file holds fewer than 4 records (an empty file too); the table has no entry
//         (count -1)
//   1101  a 262,032nd contour was completed; the table keeps what was built (count
//         262,031)
//   1001, 1011  LoadContourTable: the file is not open, or could not be read whole
// Loads and stores of an entry whose page was never allocated (or of a number outside
// the table) set the table's Status to -2 and change nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"

namespace zevo {

// One contour of the file.
struct TContourEntry {
    int32_t FirstRecord = 0;  // index (from 0) of its op-11 start record
    int32_t LastRecord = 0;   // the record before the next contour start, or the file's last
    int32_t Group = 0;        // 0 after building; free for the features that use the table
    float StartX = 0, StartY = 0;
    // The contour's last record that is neither a contour start nor a tool change (op 128);
    // the start point when it has no such record.
    float EndX = 0, EndY = 0;
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;  // over its records of op 10, 11 and 12
    float MiddleY = 0;                             // (MinY + MaxY) / 2
    // The radius given to the build, or 0.7 x Z of the last tool change (op 128) with Z
    // above 0 before the next contour start.
    float ToolRadius = 0;
    uint8_t NestingMark = 0;  // kNestingMark... by the start record's Z, else 0
};

inline constexpr int32_t kContourPageSize = 309;
inline constexpr int32_t kContourPageCount = 848;
inline constexpr int32_t kContourTableCapacity = kContourPageSize * kContourPageCount;  // 262,032
// The marks the orientation by nesting leaves in a start record's Z (-5 clockwise, -4
// counter-clockwise), as the table keeps them.
inline constexpr uint8_t kNestingMarkClockwise = 251;
inline constexpr uint8_t kNestingMarkCounterClockwise = 252;
// Status after a load or store that hit a page never allocated.
inline constexpr int16_t kContourPageMissing = -2;

struct TContourTable {
    int32_t CurrentIndex = 0;  // the entry held in Current
    TContourEntry Current;
    int16_t Status = 0;
    TWorldRect Bounds;  // extents of all contours of the file
    std::array<std::unique_ptr<TContourEntry[]>, kContourPageCount> Pages;
};

// CurrentIndex 0, Current cleared, Status 0, every page released.
void InitContourTable(TContourTable& table);
// Releases every page (the page pointers become empty).
void FreeContourTable(TContourTable& table);
// Nothing when n is CurrentIndex. Otherwise Current goes back into entry CurrentIndex and
// entry n becomes Current; missing pages are allocated. A number outside the table sets
// Status -2 and changes nothing.
void SelectContourEntry(TContourTable& table, int32_t n);
// Nothing when n is CurrentIndex; otherwise Current := entry n. A missing page (or a
// number outside the table) sets Status -2 and leaves CurrentIndex and Current as they were.
void LoadContourEntry(TContourTable& table, int32_t n);
// Entry n := Current and CurrentIndex := n. A missing page (or a number outside the table)
// sets Status -2 and stores nothing.
void StoreContourEntry(TContourTable& table, int32_t n);

// Builds the table over the records of a file held in memory: a contour runs from an
// op-11 record to the record before the next one (records before the first start belong
// to none); a contour of one record gets no entry. count receives the highest entry
// number (the number of contours less one, -1 for none). radius is the ToolRadius of the
// contours before the first tool change. ReliefStatus 0, 1103 or 1101 (see above). Ends
// with entry 0 selected.
void BuildContourTable(const TVectorArray& records, int32_t& count, TContourTable& table, float radius);
// Reads the whole open file of 13-byte records into memory and builds the table; the
// copy is released again. count starts at -1.
void LoadContourTable(TFileVar& file, int32_t& count, TContourTable& table, float radius);

// True when the straight segment (x1, y1) - (x2, y2) crosses a line of the boundary
// contours (op 11 starts a contour, ops 10 and 12 draw a line from the previous such
// record, other records are passed over). A crossing counts within -0.001 .. 1.001 of
// both segments, so a link that just touches a boundary line crosses it.
bool SegmentCrossesContours(const TVectorArray& boundary, float x1, float y1, float x2, float y2);

}  // namespace zevo
