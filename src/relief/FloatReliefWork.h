// Float work rasters: the twin of the 16-bit work raster (relief/ReliefWork.h) for the
// working relief of float cells "SRELAR0.TMR" (GetFloatReliefPath, relief/NewRelief.h),
// which tools use while FloatReliefMode (core/QuietFiles.h) is set.
//
// A tool opens a raster with the geometry of the float working file
// (OpenFloatReliefWork), every cell empty; it writes heights in mm into the cells it
// covers, through the row it selects (SelectFloatRowAtY points FloatRowBuffer at it) or
// through the row table; and closes it (CloseFloatReliefWork), which merges it row by row
// into the working file by the combination mode, keeps a snapshot of it in "ROSICH.TMR"
// and frees it.
//
// Layout. The header is the working file's; the cells are one block of Rows x Columns
// floats with a row table into it. Row 0 is the lowest row (y = OriginY), so raster row r
// pairs with row Rows - 1 - r of the file, whose first row is the top one. A cell at or
// below -9999.999 is empty; an empty cell is written as -9999.999.
//
// Combination modes: those of the 16-bit raster (kCombineCopy ... kCombineAndClear) on
// heights in mm. Where the work cell is empty, modes 0 to 19 keep the file cell:
//   0 work   1 max(work, file)   2 min(work, file)   3 -work   4 file + work
//   5 file - work   6 MaxHeight (before the merge) - file   7 file x work
//   8 min(-work, file)   9..19 file unchanged
//   20 and above: empty work cells become 0 in the raster (so the snapshot holds 0), then
//      min(file, work) everywhere; an empty file cell stays empty.
// The header's MinHeight and MaxHeight become the range of the non-empty cells visited;
// a merge that visits none leaves them.
//
// Snapshot file "ROSICH.TMR" (the 16-bit raster's name): the raster's header, then its
// rows lowest first, four bytes a cell.
//
// Status: everything goes to ReliefStatus (core/QuietFiles.h): 1 Esc confirmed during the
// merge or a header of more than 32,768 columns; 1011 a working file shorter than the rows
// its header names; 1080 no memory for the raster; the codes of the quiet file wrappers
// (1001 open, 1004 close, 1008 create, 1011 read or write).
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefFiles.h"
#include "core/ReliefHeader.h"

namespace zevo {

// ---- Module state ----------------------------------------------------------------------------

// The cells of the work-raster row selected last (SelectFloatRowAtY), Columns of them;
// nullptr when none is selected.
extern float* FloatRowBuffer;
// FloatRowBuffer := nullptr.
void ResetFloatReliefWork();

// ---- The raster ---------------------------------------------------------------------------------

// The float relief in memory of the relief files (Cells: Rows x Columns; RowTable: Rows
// entries into Cells, empty when not allocated), with row 0 the lowest here.
using TFloatReliefWork = TFloatRelief;

// ReliefStatus := 0; the header of the float working file (quiet read, repaired); the
// rows, every cell -9999.999; FloatRowBuffer at row 0. A working file that cannot be
// read, is shorter than its rows, or needs more memory than is free gives a raster
// without rows (ReliefStatus set) which takes no cells and merges nothing.
void OpenFloatReliefWork(TFloatReliefWork& raster);
// The raster row of world Y: round((y - OriginY) / CellSizeY), limited to 0 .. Rows - 1
// (0 for a raster without rows).
int32_t FloatWorkRowAtY(const TReliefHeader& header, float y);
// FloatRowBuffer := the row of world Y (FloatWorkRowAtY).
void SelectFloatRowAtY(TFloatReliefWork& raster, float y);

// When ReliefStatus is 0: MergeFloatReliefWork and, with snapshot, SaveFloatReliefSnapshot
// unless Esc stopped the merge (a snapshot stands for a whole tool result); then in every
// case FreeFloatWork.
void CloseFloatReliefWork(TFloatReliefWork& raster, bool snapshot, uint8_t mode);
// Merges the raster into the float working file by the mode, row by row (see above). Esc,
// tested after rows 0, 4, 8 ..., stops after the row with ReliefStatus 1.
void MergeFloatReliefWork(TFloatReliefWork& raster, uint8_t mode);
// Writes "ROSICH.TMR" unless SnapshotDiskLimit says the disk is too full.
void SaveFloatReliefSnapshot(const TFloatReliefWork& raster);
// Frees the cells and the row table; FloatRowBuffer no longer points into them.
void FreeFloatWork(TFloatReliefWork& raster);

}  // namespace zevo
