// Smoothing kernels of the shape tools, on float and on 16-bit work rasters:
//
// - fixed smoothing (SmoothFloatRaster, SmoothRasterRaw): every non-empty cell becomes the
//   weighted mean of the non-empty cells within n - 1 cells (n = round(radius / CellX),
//   1..1000), weights from a transition profile of the kind stretched to the radius, times
//   a factor. Empty cells stay empty.
// - mask smoothing (SmoothByMask, SmoothByMaskRaw): every non-empty cell of a mask raster
//   becomes the weighted mean of the relief around it within a radius proportional to
//   the mask value (radius per unit of mask value), weights from the falling profile of
//   kind + 128 indexed by a scaled distance (7000 table steps for the kernel radius).
//   Empty relief cells never enter a mean; a mask cell whose kernel holds no non-empty
//   relief cell becomes empty.
// - the tool entries that build a mask and merge the result (inside contours with a
//   soft edge, along paths, plain inside contours).
//
// Both smoothings cost cells x n^2: rows are split among SmoothThreadCount threads in
// batches; each row is computed alone in one fixed order, so the raster comes out bit for
// bit as from one thread. Esc is polled between batches on the calling thread.
//
// Status: the float kernels set ReliefStatus (1 Esc or an edge width below 0.01), the
// 16-bit ones CalcErrorCode (1 Esc). Raw results are limited to -32767..32767.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/FloatReliefWork.h"

namespace zevo {

struct TReliefWork;

// ---- Module state ----------------------------------------------------------------------------

// Threads of a smoothing: 0 every core (at start), n at most n.
extern int32_t SmoothThreadCount;
// SmoothThreadCount := 0.
void ResetMaskSmoothing();

// The smallest edge width of the soft-edged smoothing.
inline constexpr float kMinSoftEdgeWidth = 0.01f;

// ---- Fixed smoothing ---------------------------------------------------------------------------

// The n x n weights of the fixed smoothing of a float raster (kind of the transition
// profile, radius in mm, cell width): w[i * n + j] for offsets i, j.
std::vector<float> FixedSmoothingWeights(int32_t kind, float radius, float cellX, int32_t& n);
// Replaces the raster's cells by their weighted average times factor, limited to
// -9999..9999. ReliefStatus 1 on Esc (the raster is left as it was then).
void SmoothFloatRaster(TFloatReliefWork& raster, int32_t kind, float radius, float factor);
// The 16-bit twin: results rounded and limited to -32767..32767; CalcErrorCode 1 on Esc.
void SmoothRasterRaw(TReliefWork& raster, int32_t kind, bool draw, float factor, float radius);

// ---- Mask smoothing ----------------------------------------------------------------------------

// relief: the float relief with its lowest row first (the mask's orientation) and the
// mask's geometry. The mask's non-empty cells take the smoothed heights times scale.
void SmoothByMask(const TFloatRelief& relief, TFloatReliefWork& mask, int32_t kind, float radius, float scale,
                  bool draw);
// relief: the 16-bit relief rows, lowest row first, mask geometry. The mask radius in mm is
// its raw value x the mask's ZStep x radius.
void SmoothByMaskRaw(const std::vector<int16_t>& relief, TReliefWork& mask, int32_t kind, float radius, float scale,
                     bool draw);

// The float working relief with its lowest row first (the orientation SmoothByMask wants);
// false when it could not be read.
bool LoadFloatReliefFlipped(TFloatRelief& relief);

// ---- Tool entries (float) ------------------------------------------------------------------------

// Opens a work raster, copies the relief inside the contours, smooths it and merges it.
void SmoothReliefInsideContours(std::vector<TVectorRecord>& records, int32_t count, float radius, float factor,
                                int32_t kind, uint8_t mergeMode, uint8_t addFrame, TWorldRect box, bool draw);
// A mask rising from 0 at the contours to 1 at edgeWidth, then SmoothByMask and the
// merge. edgeWidth below 0.01: ReliefStatus 1 and nothing else.
void SmoothInsideContoursSoftEdge(std::vector<TVectorRecord>& records, int32_t count, float radius, float scale,
                                  int32_t kind, float edgeWidth, uint8_t mergeMode, uint8_t addFrame, TWorldRect box,
                                  bool draw);
// A mask of 1 within width of the paths falling to 0 at width + radius, then SmoothByMask
// and the merge.
void SmoothAlongPaths(std::vector<TVectorRecord>& records, int32_t count, float radius, float scale, int32_t kind,
                      float width, uint8_t mergeMode, bool draw);

}  // namespace zevo
