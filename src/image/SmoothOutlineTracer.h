// Tracing the scan raster into smoothed outlines: closed contours in millimetres, shifted
// outward by a tolerance, their sharp corners found and the runs between them smoothed
// with small fixed convolution kernels.
//
// The raster walk is that of the outline engines (image/TraceWalk.h): every boundary pixel
// is collected at X = c x pw + x0, Y = (rows - r) x ph + y0. The first M points of a walk
// are held back, so a walk of M points or fewer writes nothing. Each collected contour
// (its last point equal to its first) is
//   1. shifted: every point replaced by the corner of its two neighbouring segments moved
//      by T to the outside of the ink (when T is above 0.01 mm);
//   2. smoothed (when the level L is above 1): with a corner threshold C > 0 the points
//      that stand out from a once-smoothed copy by more than C, and more than both
//      neighbours, are corners; the contour then starts at its first corner and each run
//      between two corners is smoothed as an open run with the amount L, the corners kept.
//      Without corners the contour is smoothed closed with the amount min(L, n x F);
//   3. written: a move, draws, closed on its first point.
// A contour of more points than the buffer holds (the point limit) is written in pieces:
// each full buffer is shifted and smoothed as an open run and written, and the next piece
// goes on from its last point.
//
// Status after a run: 0 done, 1 cancelled with Escape (the contour being collected is not
// written), 50 a contour could not be written whole (the run goes on), 60 the disk cannot
// hold twice the raster (nothing traced); file errors as the checked file operations set
// them in CalcErrorCode (1001 ... 1011).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int32_t kSmoothStatusCancelled = 1;
inline constexpr int32_t kSmoothStatusShortWrite = 50;
inline constexpr int32_t kSmoothStatusNoDisk = 60;

// The settings of a run after clamping.
struct TSmoothTraceSettings {
    int32_t Level = 6;          // L: 6 ... 20
    float Tolerance = 0;        // T in mm: at most 2 pw
    int32_t RunLength = 40;     // M: at most 200
    float LengthFactor = 0.75f; // F
    float CornerLimit = 0;      // C in mm: corner factor x pw, 0 for a factor of 2 or more
    int32_t PointLimit = 100000;
};

// Clamps the arguments as a run does.
TSmoothTraceSettings ClampSmoothTraceSettings(int32_t level, float tolerance, int32_t runLength, float lengthFactor,
                                              float cornerFactor, int32_t pointLimit, float pw);

// The kernel classes of the passes that a smoothing amount gives (2 ... 13: one pass of
// that class; up to 200: passes of the widest kernels; others none).
std::vector<int> SmoothingPasses(int32_t amount);

// Smooths the closed contour (points[n - 1] equals points[0]; the points 0 ... n - 2 are
// one period) with the passes of the amount; the last point follows the first.
void SmoothClosedContour(std::vector<TVectorRecord>& points, int32_t amount);
// Smooths the open run with the passes of the amount; near its ends the kernels narrow so
// that none reaches beyond the run, and its end points stay.
void SmoothOpenRun(TVectorRecord* points, int32_t n, int32_t amount);
// Corner detection and smoothing of a closed contour (step 2 above); the result may start
// at another point (its first corner, op 11), its last point equals its first.
void SmoothContourWithCorners(std::vector<TVectorRecord>& points, int32_t level, float cornerLimit,
                              float lengthFactor);

// The run over `rasterFile` (width x height pixels) with `workFile` as the mark swap file.
// status receives the status above.
void RunSmoothOutlineTracer(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                            float y0, int32_t level, float tolerance, int32_t runLength, float lengthFactor,
                            float cornerFactor, int32_t pointLimit, int32_t width, int32_t height,
                            const std::string& rasterFile, const std::string& workFile, int32_t& status,
                            const std::string& target);

// The trace of the raster-image workspace: pumps the messages, clips drawing to the graphics
// area, draws in copy mode with colour 1 and runs RunSmoothOutlineTracer on "Scan0.TMP"
// (ScanWidth x ScanHeight) with "Scan1.TMP", the status in CalcErrorCode.
void TraceSmoothOutlines(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                         float y0, int32_t level, float tolerance, int32_t runLength, float lengthFactor,
                         float cornerFactor, int32_t pointLimit, const std::string& target);
// With the display state 0, 0, false, level 6, tolerance pw / 2, run length 40, length
// factor 0.75, corner factor 0.52 and point limit 100000.
void TraceSmoothOutlinesDefault(float pw, float ph, float x0, float y0, const std::string& target);

}  // namespace zevo
