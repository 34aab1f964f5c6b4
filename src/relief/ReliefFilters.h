// The computing kernels of the relief filters: the weighted 5 x 5 or 7 x 7 smoothing, the
// spike remover, the median filter, the curvature limiter that rolls a ball over the
// relief, and the smoothing of a float relief with a tool shape. Each exists for 16-bit
// and for float reliefs; the file kernels read a source relief file and write a target.
//
// Empty cells: the weighted smoothing leaves them empty and keeps them out of every sum
// (a cell next to empty ones is the weighted mean of its filled neighbours); the ball
// leaves a cell alone when it or a neighbour is empty. Height ranges are taken from the
// filled cells.
//
// The weighted smoothing, the median filter and the spike remover split the rows over
// ReliefFilterThreads threads (0: every core); the result is the same for any number.
// The spike remover corrects cells in place from left to right and top to bottom (each
// cell sees the corrected cells before it), so its threads work in a wavefront: a row
// runs only as far as the row above it is finished.
//
// ReliefStatus: 1 when Escape stopped the weighted smoothing (the raster stays as it was);
// the quiet file statuses of the loaders and savers; a header not read whole or too few
// rows write nothing (spike remover below 5 rows, ball below 3 rows).
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefMemory.h"

namespace zevo {

// Threads of the row-parallel kernels; 0 (the start value) takes every core.
extern int32_t ReliefFilterThreads;
// The kernel of the weighted smoothing's full rows: 0 (the start value) the fastest the
// processor has, 1 the plain loops, 2 the plain loops compiled for AVX2; all give the same.
extern int32_t SmoothingKernel;
// ReliefFilterThreads := 0, SmoothingKernel := 0.
void ResetReliefFilters();

inline constexpr int16_t kSmoothKind5 = 5;
inline constexpr int16_t kSmoothKind7 = 7;
// The sums of the two weight tables.
inline constexpr float kSmoothSum5 = 7.188f;
inline constexpr float kSmoothSum7 = 12.96f;

// The weight at row and column distance dy, dx (0 .. 3) of a kind; 0 outside the table.
float SmoothingWeight(int16_t kind, int32_t dy, int32_t dx);

// ---- Weighted smoothing ---------------------------------------------------------------------------

// Kind 7 by the 7 x 7 table, anything else by the 5 x 5 table. Reliefs of fewer than 6
// (5 x 5) or 8 (7 x 7) rows stay as they are; the first and last 2 (3) rows and columns
// are copied.
void SmoothReliefRaster(TMemoryRelief& raster, int16_t kind);
void SmoothFloatReliefRaster(TMemoryRelief& raster, int16_t kind);
void SmoothReliefFile(const std::string& source, const std::string& target, int16_t kind);
void SmoothFloatReliefFile(const std::string& source, const std::string& target, int16_t kind);

// ---- Spike remover --------------------------------------------------------------------------------

// A cell that differs by more than the threshold (mm) from the mean of each of its four
// neighbour pairs becomes the mean of its eight neighbours; count = cells changed.
void RemoveSpikesInRaster(TMemoryRelief& raster, float threshold, int32_t& count);
void RemoveReliefSpikes(const std::string& source, const std::string& target, int32_t& count, float threshold);
void RemoveFloatReliefSpikes(const std::string& source, const std::string& target, float threshold,
                             int32_t& count);

// ---- Median ---------------------------------------------------------------------------------------

// Every cell from the unchanged source: the edge rows by the median of (left, c, right),
// the edge columns by the median of (above, c, below), every other cell the mean of the
// two medians when both differ from it. Fewer than 5 rows: unchanged.
void MedianFilterRaster(TMemoryRelief& raster, int32_t& count, bool showProgress);
void MedianFilterRelief(const std::string& source, const std::string& target, int32_t& count);
void MedianFilterFloatRelief(const std::string& source, const std::string& target, int32_t& count);

// ---- Ball -----------------------------------------------------------------------------------------

// Dips and bumps narrower than a ball of the radius (mm) are cut back to its arc; the ball
// acts with the squared radius radius x radius. Fewer than 3 rows: nothing written.
void RollBallOverRaster(TMemoryRelief& raster, float radius);
void RollBallOverRelief(const std::string& source, const std::string& target, float radius);
void RollBallOverFloatRelief(const std::string& source, const std::string& target, float radius);
// The new height of cell c between neighbours a and b at spacing d (all in mm) for the
// squared radius q.
double BallCellHeight(double a, double c, double b, double d, double q);

// ---- Tool shape -----------------------------------------------------------------------------------

// Offset up by the tool, mirror in height, offset again, mirror back and crop to the
// source's box; work files "SRELAR1.TMR" and "SRELAR1.BAK" (kept when a step fails).
// Ball: a ball of radius size; otherwise a flat tool of width size.
void SmoothFloatReliefWithTool(const std::string& source, const std::string& target, uint8_t offsetMode, bool ball,
                               float size);

}  // namespace zevo
