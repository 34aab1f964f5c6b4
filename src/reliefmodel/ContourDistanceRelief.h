// Contour scan kernels of the shape tools: the contour distance relief (every cell inside
// closed contours gets the height a profile has at the cell's distance from the contour
// edge) and the masked copies of the working relief inside contours, on float and on
// 16-bit work rasters.
//
// Scan of closed contours: scan lines from the top of the records' box downwards by the
// cell height, crossings with the contours (FindCrossingsAtY, nudge CellY / 20) taken in
// pairs from the largest X down; each pair is a span of columns round((A - OriginX) /
// CellX) .. round((B - OriginX) / CellX), clamped to the raster.
//
// Distance measures (mode word, bits 0-1): 0 and 1 exact (to the segments; with more than
// 50 records to points sampled every CellX, through a band of the points within reach of
// the scan line); 2 a smoothed distance (n / sum of weights)^(1/r) over the sampled points,
// weighting by bits 4-8; 3 the same with d^-4 and root 4 over the op-10 records. A mode
// word of 512 or more suppresses the final scaling of the smoothed measure.
//
// Status: ReliefStatus (core/QuietFiles.h) for the float kernels: 1 Esc on a scan line,
// 1101 more than 99,999 records, 4 too many sampled points; CalcErrorCode for the 16-bit
// copy: 1 Esc.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/FloatReliefWork.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

struct TReliefWork;

// Status of a buffer of more than 99,999 records.
inline constexpr int16_t kReliefStatusTooManyRecords = 1101;
// Mode word: bits 0-1 the measure, bits 4-8 the weighting, 512 and above no scaling.
inline constexpr uint16_t kDistanceExact = 0;
inline constexpr uint16_t kDistanceSmoothed = 2;
inline constexpr uint16_t kDistanceDirectMean = 3;
inline constexpr uint16_t kDistanceNoScaling = 512;
// Exact distances of more records than this are taken to sampled points.
inline constexpr int32_t kExactSegmentRecords = 50;

// Walks the scan lines over the box (raw: the 16-bit tools' margin): lineStart(y) for every
// line with crossings, then span(y, c1, c2) for each of its spans, columns clamped to the
// raster (spans wholly outside left out). Esc after a line ends the walk: escaped := true.
void ScanContourSpans(const TReliefHeader& h, const TVectorRecord* records, int32_t count, const TWorldRect& box,
                      bool raw, const std::function<void(double y)>& lineStart,
                      const std::function<void(double y, int32_t c1, int32_t c2)>& span, bool& escaped);

// The distance field of the contours into an open float raster: for every cell of a span,
// table height at the cell's distance (EndHeight from Length on) + baseHeight, kept when
// higher than the cell. step > 1 computes only the columns that are multiples of step and
// the first two and last two of each span. records: count records (op 12 already op 10,
// frame already appended). Sets ReliefStatus (1 Esc, 4 too many sampled points).
void ComputeContourDistanceRaster(TFloatReliefWork& raster, const TVectorRecord* records, int32_t count,
                                  const TWorldRect& box, const TProfileTable& table, uint16_t mode, float baseHeight,
                                  bool draw, int32_t step);

// ReliefStatus := 0; the profile resampled with the factors; the float work raster opened;
// the distance field; gap filling of step cells along rows, then columns, when step > 1;
// for the smoothed measure below 512 the raster scaled so that its highest cell is
// baseHeight + EndHeight; closed with mergeMode (snapshot kept). addFrame 1 adds the
// frame contour around the records' box. records may grow by the frame.
void BuildContourDistanceRelief(std::vector<TVectorRecord>& records, int32_t count, const TProfilePoint* points,
                                int32_t pointCount, float lengthFactor, float heightFactor, uint8_t addFrame,
                                TWorldRect box, uint16_t mode, float baseHeight, bool draw, int32_t step,
                                uint8_t mergeMode);

// Gaps of at most maxGap - 1 empty cells between two non-empty cells of a row (of a
// column) of a float raster, filled linearly.
void FillFloatRowGaps(TFloatReliefWork& raster, int32_t maxGap);
void FillFloatColumnGaps(TFloatReliefWork& raster, int32_t maxGap);
// Every non-empty cell multiplied by target / M, M the highest cell; nothing when M <= 0.
void ScaleFloatReliefToMax(TFloatReliefWork& raster, float target);

// Copies the cells of the float working relief ("SRELAR0.TMR", loaded whole) that lie
// inside the contours into the raster, cell for cell at their place. Fewer than 4 records:
// nothing. addFrame 1 adds the frame contour. ReliefStatus 1 on Esc.
void CopyReliefInsideContours(std::vector<TVectorRecord>& records, int32_t count, TFloatReliefWork& raster,
                              bool draw, uint8_t addFrame, TWorldRect box);
// The 16-bit twin on the active objects (kActiveObjectsFile, with their box) and the 16-bit
// working relief, empty cells copied as they are; 3 records or fewer: nothing. spareByte 1
// adds the frame contour. CalcErrorCode 1 on Esc.
void CopyReliefInsideContoursRaw(TReliefWork& raster, uint8_t spareByte, bool draw);
// The copy itself: the cells of relief (16-bit file rows, top row first) inside the
// contours into the raster.
void CopyRowsInsideContoursRaw(TReliefWork& raster, const std::vector<int16_t>& relief, const TVectorRecord* records,
                               int32_t count, const TWorldRect& box, bool draw);

}  // namespace zevo
