// Work rasters: the one way every relief tool writes heights into the working relief.
//
// A tool opens a raster with the geometry of the working file (OpenReliefWork), writes
// its heights into the cells it covers through the current row ChannelBuffer2, and
// closes it (CloseReliefWork), which merges it row by row into the working file by the
// combination mode the user chose, keeps a snapshot of it in "ROSICH.TMR" and frees it.
//
// Layout. The raster's header is the working file's; its cells are one block of Rows x
// Columns 16-bit raw heights (no allocation per row) with a row table into it. Row 0 is
// the lowest row (y = OriginY), so raster row r pairs with row Rows - 1 - r of the file,
// whose first row is the top one. An empty cell holds -32767; any value below -32766 is
// empty. The raster is the only full-size structure: the merge streams the working file
// through a block of rows (about 1 MiB) in place, merging the rows of each block on
// ReliefWorkThreads threads; the result does not depend on the threads or the block. A
// block whose work cells are all empty, in a mode below 20, counts for the range but is
// not written back: the merge leaves it as it is.
//
// Combination modes (bits 0..6 of the mode byte; bit 7 marks an inactive relief function,
// which callers skip; the merge ignores it). Where the work cell is empty, modes 0 to 19
// keep the file cell:
//   0 work   1 max(work, file)   2 min(work, file)   3 -work   4 file + work
//   5 file - work   6 MaxRaw (before the merge) - file   7 round(file x work x ZStep)
//   8 min(-work, file)   9..19 file unchanged
//   20 and above: empty work cells become 0 in the raster (so the snapshot holds 0), then
//      min(file, work) everywhere.
// Modes 4 to 7 compute in 32 bits and store within -32767..32767: a sum never wraps into
// the opposite sign.
//
// Snapshot file "ROSICH.TMR": the raster's header, then its rows lowest first. The
// property store keeps copies of it, GetReliefSnapshotName(n) for property n.
//
// Errors and Esc go to CalcErrorCode: 1 Esc confirmed during the merge; 1011 a working
// file shorter than the rows its header names, or a snapshot shorter than its header
// says; 1080 no memory for the raster. The channel layer reports a file that cannot be
// opened itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ReliefHeader.h"

namespace zevo {

struct TChoiceMenu;

// ---- Module state ----------------------------------------------------------------------------

// Above 0: a snapshot is skipped while the free disk space less 500 MiB is below it. Set
// by the relief recompute set-up; 0 at start.
extern int32_t SnapshotDiskLimit;
// Threads a merge runs on: 0 one (at start), below 0 every core of the machine, n at most n.
// The merge waits on the file more than it computes: on one thread its blocks stay in
// the cache, which is faster than sharing them out.
extern int32_t ReliefWorkThreads;
// Rows of the working file a merge holds in memory at a time: 0 (at start) as many as
// fit about 1 MiB, n exactly n.
extern int32_t ReliefMergeBlockRows;
// Free bytes of a drive (GetDiskFree); tests put their own routine here.
extern TestSeam<int64_t(int16_t drive)> ReliefWorkDiskFreeTestSeam;
// SnapshotDiskLimit := 0, ReliefWorkThreads := 0, ReliefMergeBlockRows := 0.
void ResetReliefWork();

// The messages of WarnReliefRangeLimit, of the menu's last item and of the reserve.
inline constexpr int16_t kMsgRangeLimit1 = 2607;
inline constexpr int16_t kMsgRangeLimit2 = 2608;
inline constexpr int16_t kMsgRangeLimit3 = 2609;
inline constexpr int16_t kMsgCombineExtraKind = 1950;
inline constexpr int16_t kMsgCombineExtra = 787;
inline constexpr int16_t kReliefRangeWarnLimit = 32667;
inline constexpr int64_t kSnapshotDiskReserve = 524288000;

// Combination modes named in the menu.
inline constexpr uint8_t kCombineCopy = 0;
inline constexpr uint8_t kCombineOr = 1;
inline constexpr uint8_t kCombineAnd = 2;
inline constexpr uint8_t kCombineNegate = 3;
inline constexpr uint8_t kCombineAdd = 4;
inline constexpr uint8_t kCombineSub = 5;
inline constexpr uint8_t kCombineInvert = 6;
inline constexpr uint8_t kCombineScale = 7;
inline constexpr uint8_t kCombineMinusOr = 8;
inline constexpr uint8_t kCombineAndClear = 20;
inline constexpr uint8_t kCombineInactive = 128;

// ---- The raster ---------------------------------------------------------------------------------

struct TReliefWork {
    TReliefHeader Header{};
    std::vector<int16_t> Cells;      // Rows x Columns, row 0 the lowest
    std::vector<int16_t*> RowTable;  // Rows entries into Cells; empty when not allocated
};

// The name of the snapshot copy of relief property n: WorkFolder, "RO", n in six digits,
// ".TMR" ("RO000012.TMR").
std::string GetReliefSnapshotName(int32_t property);

// CalcErrorCode := 0; the working file's header; the rows (AllocReliefWorkRows); snapshot
// flag 0; every cell -32767 and ChannelBuffer2 at row 0. A tool that wants no snapshot
// sets the flag negative before closing.
void OpenReliefWork(TReliefWork& raster, int32_t& snapshotFlag);
// Row table and one block of Rows x Columns cells. Nothing is allocated for a header
// whose rows the working file does not hold (1011) or that needs more memory than is
// free (1080).
void AllocReliefWorkRows(TReliefWork& raster);
// Every cell := value; ChannelBuffer2 := row 0.
void FillReliefWork(TReliefWork& raster, int16_t value);
// Row round((y - OriginY) / CellSizeY), limited to the raster; ChannelBuffer2 := that row.
void SelectReliefWorkRow(TReliefWork& raster, int32_t& index, float y);
// The row SelectReliefWorkRow selects for y.
int32_t ReliefWorkRowAtY(const TReliefHeader& header, float y);
void SelectWorkRowAtY(TReliefWork& raster, float y);
void SelectScanRowAtY(TReliefWork& raster, float y);
// ChannelBuffer2 := row index, limited to 0 .. Rows - 1.
void SelectWorkRow(TReliefWork& raster, int32_t index);
// Cell operations on the current row; a column outside the row is left alone, and a raw
// value beyond -32767..32767 is stored at that limit.
// raw := round(height / zStep); the cell becomes raw when raw is greater.
void RaiseCellTo(float height, int32_t column, float zStep);
// The same on a row given by the caller, columns cells long: work shared out among
// threads writes each row from one thread.
void RaiseRowCellTo(int16_t* row, int32_t columns, float height, int32_t column, float zStep);
// The same for n cells: heights[k] in column at[k].
void RaiseRowCellsTo(int16_t* row, int32_t columns, const float* heights, const int32_t* at, int32_t n, float zStep);
// raw := round(height / zStep); the cell becomes raw when raw is smaller or it is empty.
void LowerCellTo(float height, int32_t column, float zStep);
// raw := round((height - OriginZ) / ZStep), at most 32767; when raw is greater than the
// cell, the cell becomes raw and the header's MaxRaw is raised to it, or else its MinRaw
// lowered to it, when it lies outside.
void RaiseCellTracked(float height, int32_t column, TReliefHeader& header);

// When CalcErrorCode is 0: MergeReliefWork and, when snapshotFlag >= 0,
// SaveReliefWorkSnapshot; then in every case FreeReliefWork.
void CloseReliefWork(TReliefWork& raster, int32_t snapshotFlag, uint8_t mode);
// Merges the raster into the working file by the mode, row by row (see above). The
// header's MinRaw and MaxRaw become the range of the cells visited (empty ones count);
// Esc, tested after rows 0, 4, 8 ..., stops after the row with CalcErrorCode 1. A merge
// that visits no cell leaves the header's range as it was.
void MergeReliefWork(TReliefWork& raster, uint8_t mode);
// Writes "ROSICH.TMR" unless SnapshotDiskLimit says the disk is too full.
void SaveReliefWorkSnapshot(const TReliefWork& raster);
// Frees the cells and the row table; ChannelBuffer2 no longer points into them.
void FreeReliefWork(TReliefWork& raster);
// Merges the stored snapshot of a property again (no new snapshot), reading it a block of
// rows at a time as the merge goes; with CalcErrorCode not 0 nothing is merged. False for
// a property of 0 or less, without a snapshot file, or whose snapshot is damaged (shorter
// than its header says, or a raster larger than the free memory).
bool ReapplyReliefSnapshot(int32_t property, uint8_t mode);
// The warning (messages 2607, 2608, 2609) when the working file's MinRaw or MaxRaw lies
// beyond +-32667.
void WarnReliefRangeLimit();
// Writes the combination-mode items into a menu the caller has set up: from item
// (options bits 0..5) on ADD, SUB, COPY, AND, OR, -OR, then INVERS (bit 6), SKAL (bit 7),
// AND (Clr) (bit 8), with state 65 for the current mode and 66 for the others; with
// showActive one item "InActiv" (state 52) or "Activ" (50); unless picture is "NO" one
// item with message 1950 (extraKind) or 787, that picture and state 33. Items past the
// menu's 26 are left out.
void FillCombineModeMenu(TChoiceMenu& menu, int16_t options, uint8_t mode, const std::string& picture,
                         bool showActive, bool extraKind);

}  // namespace zevo
