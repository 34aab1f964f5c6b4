// Tracing the scan raster into centre lines.
//
// The tracer holds "Scan0.TMP" (image/ScanRaster.h) in blocks of whole rows beside a mark
// raster of the same layout, a set mark bit meaning that a walk has visited the pixel. It
// scans the rows for the edges of ink, follows each unvisited edge around the ink with an
// eight-neighbour walk and passes the walked pixels through a point-reduction stage. Each
// ink pixel on a walk is written at its centre; a pixel the walk has visited before
// becomes a move, so a stroke one pixel wide is written once, not as an outline out and
// back.
//
// Blocks: R = 524280 div ScanWidth rows a block, B = ScanWidth / 8 bytes a row, at most
// 65535 bytes a block, N = ScanHeight / R blocks rounded up, at most 2048. All blocks stay
// in memory when free memory allows; otherwise the first ones that fit stay loaded and the
// others are brought in on demand, their mark blocks swapped through "Scan1.TMP" (N blocks
// of the block size). Both ways give the same result.
//
// Paper frame: before the walk the first and the last row are cleared in "Scan0.TMP"
// itself, and the leftmost and rightmost pixel of every row in memory, so no walk leaves
// the raster. Rows that "Scan0.TMP" does not hold (a file shorter than the descriptor)
// are paper; the file is never read past its end.
//
// Output: a headerless file of 13-byte TVectorRecords, op 11 at the start of each chain
// (and for a jump), op 10 drawing to the point, Z 0. Pixel (column c, row r from the top)
// lies at X = c x pw + x0, Y = (ScanHeight - r) x ph + y0.
//
// Directions 0 ... 7 step (1, 0), (1, -1), (0, -1), (-1, -1), (-1, 0), (-1, 1), (0, 1),
// (1, 1), rows counted downward: direction 2 is up, the numbers turn counter-clockwise.
//
// The point stage: tolerance t = ScanLineWidthClass / 4 pixels; ScanTraceKind 0 reduces
// in mode 0, 1 to 3 in mode 1, 4 in mode 2 (only the pixels where the walk turns are
// offered).
//
// Errors (CalcErrorCode after a run):
//   0      done;
//   1      cancelled with Escape (confirmed with message 29): the target lacks the final
//          flush; also a run refused before tracing (message kMsgScanTooLargeToTrace for a
//          raster wider than a block or of more than 2048 blocks, message 59 when the disk
//          lacks twice the raster's size), which writes nothing;
//   1001 ... 1011 a file operation failed (checked file wrappers); a short write of the
//          output also shows message 8 and ends the run with 1011.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

// The most pixels a raster block holds: one record of at most 65535 bytes.
inline constexpr int32_t kTraceBlockPixels = 524280;
// Entries of the block table.
inline constexpr int32_t kTraceMaxBlocks = 2048;
// Records collected before they are written.
inline constexpr int32_t kTraceRecordBuffer = 500;
// "The scan is too large to be traced."
inline constexpr uint16_t kMsgScanTooLargeToTrace = 4143;

struct TTraceBlockLayout {
    int32_t RowsPerBlock = 0;  // R
    int32_t BytesPerRow = 0;   // B
    int32_t BlockBytes = 0;    // R x B
    int32_t Blocks = 0;        // N
};

// The blocks of a raster of width x height pixels; false when it cannot be traced: no
// pixels, wider than a block, or more blocks than the table holds.
bool GetTraceBlockLayout(int32_t width, int32_t height, TTraceBlockLayout& layout);

// The trace of the raster-image workspace and the relief outlines: pumps the messages,
// clips drawing to (0, HeaderHeight) ... (MenuPanelLeft - 1, ScreenHeight), draws in copy
// mode with colour 1, runs RunCentreLineTracer and resets the clip window.
// factor, firstScreenRow and reduced are the display state (ScanZoomFactor,
// ScanFirstScreenRow, ScanZoomReduced) at which the result is drawn.
void TraceCentreLines(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                      float y0, const std::string& target);
// The run itself (see the top of this file for its errors). The target is the full name
// of the output file, rewritten.
void RunCentreLineTracer(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                         float y0, const std::string& target);

// Free bytes of the work folder's drive (GetDiskFree) and free memory (GetFreeMemory) as
// the tracer sees them; tests put their own routines here.
extern TestSeam<int64_t(int16_t drive)> TraceDiskFreeTestSeam;
extern TestSeam<int32_t()> TraceFreeMemoryTestSeam;

}  // namespace zevo
