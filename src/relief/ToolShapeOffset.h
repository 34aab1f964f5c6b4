// The tool-shape offset: the relief that the tip of a milling tool follows when the tool
// is moved over a relief without cutting into it. For every cell the tool axis stands
// over the cell centre and the tool is lowered until its cutting shape touches the
// relief; the tip height then is the cell's result:
//
//     D[I][J] = max over the footprint (K, L) of  S[I + K][J + L] - entry(K, L)
//
// where entry(K, L) is the height of the tool surface above its tip at the distance of
// the offset (K rows, L columns) from the axis, and only cells inside the raster and
// entries inside the tool take part. The cell itself (entry 0) is always one of them, so
// the result is never below the source. Relief machining, the milling simulation, the
// relief filters and the relief transforms call it.
//
// Tool values (mm, the angle in degrees): FrS tip radius, FWi flank angle (half angle
// from the axis, 0 a cylindrical flank), FrK corner radius (a ball nose: FrS 0, FrK its
// radius), SnR cutting radius.
//
// Mode byte: bits 0..6 the neighbourhood, bit 7 the float path.
//   0 cross   the cells on the row and the column through the cell, at n equal steps
//   1 star    the cross and the two diagonals
//   2 full    every cell of the footprint
//   3 full; in the converted path (a float file read as 16 bits) the separable
//             footprint: entry(K, 0) + entry(0, L) instead of entry(K, L)
//
// Paths of OffsetReliefByTool: bit 7 set, a float relief computed in floats and written
// as a float relief; bit 7 clear and a float source, the source read into 16 bits over
// its height range (LoadFloatReliefAsRaw) and written as a 16-bit relief (the converted
// path); otherwise a 16-bit relief computed and written in 16 bits. Balls (FrS 0, FWi 0)
// larger than 15 cells are offset in up to four passes of a smaller ball, each reading
// the result of the one before (not in the converted path).
//
// Method. The footprint is a table of integers (16-bit paths; floats in the float path)
// built once per pass; it is symmetric in rows and columns. For destination row i and
// row offset K the two source rows i - K and i + K are merged into one row of their
// larger cells (padded with the lowest value beyond the raster's columns); every entry
// (K, L) of the first quadrant then takes the larger of that row shifted by -L and by +L,
// less the entry, in one vectorised sweep along the row (SSE2, eight 16-bit cells or
// four floats at a time; saturating subtraction keeps the 16-bit sweeps exact): one
// sweep serves the four cells of the four quadrants. Where a table row holds the same
// entry over a run of columns around its centre (flat discs, the flat tip of a bull
// nose), that run is one running maximum of the merged row (van Herk/Gil-Werman: three
// steps per cell whatever the width). The
// rows are split over all cores (std::thread); every row is computed by one thread from
// the same inputs in the same order, so the result does not depend on the number of
// threads. Escape and the progress bar stay on the calling thread.
//
// Between cells. With subCells k above 1 (at most kMaxSubCells; not in the separable mode)
// the relief is read as the bilinear surface through its cell centres: the footprint is
// laid over a grid k times finer, whose points between the cells blend the four cells
// around them, and the result is kept at the cells. A ball then touches the surface
// between cell centres too: where the tool's curvature meets a steep slope the cell
// centres alone leave the tip up to (half a cell)^2 / 2 / (FrK cos^3 of the slope) too
// low, k cuts that by k^2. The cost grows by k^3 (the destination rows stay those of the
// raster). The result is never below that of k = 1, whose points the finer grid holds.
//
// ReliefStatus (core/QuietFiles.h) after OffsetReliefByTool: 0 ok, 1 cancelled with
// Escape, 1102 the 16-bit source is missing, 1011 also a source without its rows, 1105 a mode outside 0..3 or a tool value
// that is not a number, negative, or a flank angle above 90 degrees, 1080 no memory,
// and the codes of the loaders and the quiet file wrappers (1001, 1004, 1008, 1011). The
// destination is written only when the status is 0.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"

namespace zevo {

// ---- Module state ----------------------------------------------------------------------------

// Threads an offset runs on: 0 every core of the machine (at start), n at most n.
extern int32_t ToolOffsetThreads;
// ToolOffsetThreads := 0.
void ResetToolShapeOffset();

// ---- Constants ------------------------------------------------------------------------------------

inline constexpr uint8_t kOffsetFloatPath = 0x80;
inline constexpr uint8_t kOffsetModeMask = 0x7F;
inline constexpr uint8_t kOffsetCross = 0;
inline constexpr uint8_t kOffsetStar = 1;
inline constexpr uint8_t kOffsetFull = 2;
inline constexpr uint8_t kOffsetSeparable = 3;
inline constexpr int16_t kReliefStatusBadMode = 1105;
// The Format byte of an offset result.
inline constexpr uint8_t kOffsetResultFormat = 255;
// Large balls are split into passes of at most this many cells of radius; never more
// than kMaxSplitPasses passes.
inline constexpr float kSplitCellsPerPass = 15.0f;
inline constexpr int32_t kMaxSplitPasses = 4;
// The finest reading between cells.
inline constexpr int32_t kMaxSubCells = 4;

// ---- The tool ---------------------------------------------------------------------------------------

struct TToolShape {
    float FrS = 0;
    float FWi = 0;
    float FrK = 0;
    float SnR = 0;
};

// True when every value is a number, none is negative and the flank angle is at most 90.
bool IsToolShapeValid(const TToolShape& tool);
// Height of the tool surface above the tip at distance rho from the axis; -1 when the
// point lies outside the tool (beyond SnR, or beyond the corner of a tool without flank).
double ToolHeightAtRadius(double rho, const TToolShape& tool);
// The radius the tool can reach within a height span: the corner (and the flank) cut at
// that depth, at most SnR.
float ToolRadiusAtDepth(const TToolShape& tool, float span);

// ---- The footprint table --------------------------------------------------------------------------

// Ny rows of Nx entries (both odd), the axis at (Ny / 2, Nx / 2), counted from 0; row
// offsets go down the rows of the file. Entries of the 16-bit paths are round(h / ZStep),
// of the float path h in mm; a point outside the tool holds the outside mark, which no
// real height reaches. Nx and Ny never exceed twice the raster's columns and rows less one.
inline constexpr int32_t kOutsideRaw = std::numeric_limits<int32_t>::max();
inline constexpr float kOutsideMm = std::numeric_limits<float>::infinity();

struct TToolHeightTable {
    int32_t Nx = 1;
    int32_t Ny = 1;
    std::vector<int32_t> Raw;  // 16-bit paths
    std::vector<float> Mm;     // float path
    int32_t Cx() const { return Nx / 2; }
    int32_t Cy() const { return Ny / 2; }
    int32_t RawAt(int32_t rowOffset, int32_t columnOffset) const {
        return Raw[static_cast<size_t>(rowOffset + Cy()) * Nx + (columnOffset + Cx())];
    }
    float MmAt(int32_t rowOffset, int32_t columnOffset) const {
        return Mm[static_cast<size_t>(rowOffset + Cy()) * Nx + (columnOffset + Cx())];
    }
};

// The table for the tool over cells of cellX x cellY: Nx = trunc(2 SnR / cellX), one more
// when even, Ny likewise, each capped by the raster; zStep > 0 fills Raw, zStep 0 fills Mm.
// With subCells k above 1 the table of the grid k times finer (offsets in steps of cell / k,
// the raster k (count - 1) + 1 points wide): it holds every entry of the cells' own table
// at the multiples of k, with the same values.
void BuildToolHeightTable(TToolHeightTable& table, const TToolShape& tool, float cellX, float cellY, float zStep,
                          int32_t rows, int32_t columns, int32_t subCells = 1);

// ---- Rasters in memory ---------------------------------------------------------------------------------

// Source and destination are row tables of the header's Rows, row 0 the top row as in the
// file, of different rasters; the source is not changed.
//
// One whole offset of a 16-bit raster with the header's cells and height span: the
// effective cutting radius, the split passes (unless converted), the table and the
// passes. tool.SnR comes back as the effective cutting radius. Status as above (0, 1,
// 1080, 1105); the destination holds the result when it is 0.
int16_t OffsetRawRelief(const TReliefHeader& header, const int16_t* const* source, int16_t* const* destination,
                        uint8_t mode, TToolShape& tool, bool converted, int32_t subCells = 1);
// The same for a float raster (height span MaxHeight - MinHeight).
int16_t OffsetFloatRelief(const TReliefHeader& header, const float* const* source, float* const* destination,
                          uint8_t mode, TToolShape& tool, int32_t subCells = 1);

// The number of passes of a tool over cells of cellX: p = round(FrK / cellX / 15), at
// least 1, at most 4, for balls (FrS 0, FWi 0); 1 for every other tool.
int32_t SplitPassCount(const TToolShape& tool, float cellX);

// ---- Files ----------------------------------------------------------------------------------------------

// The main entry (see above). Sets ReliefStatus.
void OffsetReliefByTool(const std::string& source, const std::string& destination, uint8_t mode, float FrS,
                        float FWi, float FrK, float SnR, int32_t subCells = 1);
// As the converted path, but the result is written as a float relief.
void OffsetFloatReliefViaRaw(const std::string& source, const std::string& destination, uint8_t mode, float FrS,
                             float FWi, float FrK, float SnR);
// ReliefStatus as a result, and ReliefStatus := 0: 0 gives 0, 1011 gives 1, 1105 gives 3,
// anything else 4.
uint8_t TakeReliefOpResult();
inline constexpr uint16_t kMsgReliefOpRead = 28;
inline constexpr uint16_t kMsgReliefOpFailed = 58;
// The message of a result of TakeReliefOpResult: 28 for 1, 58 for 2 and 3; nothing for 0
// and 4 (Escape and the other failures, which their routines report themselves).
void ShowReliefOpError(uint8_t result);

// "WZ: FrS=1.00mm FrK=0.50mm FWi=10.00\xF8 Snr=1.77mm", cut to 63 characters.
void SetToolOffsetTitle(TReliefHeader& header, float FrS, float FWi, float FrK, float SnR);
// The value with the decimals in a field of 10, without the blanks.
std::string FormatOffsetTitleValue(int decimals, float value);

}  // namespace zevo
