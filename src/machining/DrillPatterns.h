// Drill patterns (command 801): drilled holes placed without drawing anything first, at
// one picked point, on a circle, in a row, in a matrix or a staggered matrix, at the
// centre, the corners or the corners and edge middles of the plate, at the contour starts
// of an offset-and-fill result or at the vertices of the selected contours. Every pattern
// ends in one writer: the holes become drilling paths in one layer behind one tool
// header (function code 70.0) with the tool and hole diameter of the drilling dialog.
// The drilling values are those of parameter-store section 35 (hole diameter at 12,
// tool at 20, layer at 22, ramp angle at 32, drilling feed percent at 39, kind at 43).
//
// Refusals: a row, matrix or staggered matrix whose spacings are both 0, whose counts are
// all 1, that reaches 10000 mm or more, that would give more than kMaxPatternHoles holes,
// or a staggered matrix with an X spacing of 0 or less (its rows would never end), is
// refused with error box 27 and nothing is written. More than kMaxPatternHoles collected
// contour starts or vertices: warning 27, the first kMaxPatternHoles are drilled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "ui/ViewTransform.h"

namespace zevo {

inline constexpr int32_t kMaxPatternHoles = 65536;

using THoleList = std::vector<TVectorRecord2D>;

// The values of the drilling dialog that the writer uses.
struct TDrillValues {
    float HoleRadius = 0;
    float ToolRadius = 0;    // FrS
    float CuttingDepth = 0;  // FEt, at least 0.001
    float DepthPerPass = 0;  // STi, or FEt when STi is below 0.01
    float Retract = 0;       // BrZ
    float Allowance = 0;     // Sof, percent
    float RampAngle = 0;     // section 35 offset 32
    float Feed = 0;          // VXY
    float Clearance = 0;     // Off
    int16_t Layer = 0;
    int16_t Tool = 0;
};

// A number field the caller adds to the drilling dialog.
struct TDrillExtraField {
    std::string Caption;
    float* Value = nullptr;
    float Maximum = 0;
    float Minimum = 0;
};

// ---- Pattern geometry (pure) -----------------------------------------------------------

// n holes on a circle of the diameter about (cx, cy), the first at the start angle.
THoleList CircleHoles(float cx, float cy, float diameter, float startDegrees, int32_t n);
// n holes from (cx, cy) in steps of (dx, dy).
THoleList RowHoles(float cx, float cy, int32_t n, float dx, float dy);
// nx by ny holes row by row from (cx, cy), every odd row run backwards (a serpentine).
THoleList MatrixHoles(float cx, float cy, int32_t nx, int32_t ny, float dx, float dy);
// The order mode of the staggered matrix from its Y order (1, 2) and X order (1 ... 3).
uint8_t StaggeredOrderMode(int16_t yOrder, int16_t xOrder);
// The staggered matrix: rows shifted by rowOffsetPercent of dx from row to row, cut to
// the band of the first row widened by a tenth of dx each side. dx must be above 0.
THoleList StaggeredHoles(float cx, float cy, int32_t nx, int32_t ny, float dx, float dy, float rowOffsetPercent,
                         uint8_t mode);
// Holes at the plate's corners ex, ey inside its edges, counter-clockwise from the lower
// left; withEdges adds the edge middles between them.
THoleList PlateHoles(const TWorldRect& plate, float ex, float ey, bool withEdges);
// The checks of the row, matrix and staggered forms (staggered: the X spacing must be
// above 0).
bool PatternValuesValid(float dx, float dy, int32_t nx, int32_t ny, bool staggered);
// Contour starts (op 11) or polygon vertices of the records, at most kMaxPatternHoles;
// full is set when more were there.
THoleList ContourStartHoles(const std::vector<TVectorRecord>& records, bool& full);
THoleList PolygonVertexHoles(const std::vector<TVectorRecord>& records, bool& full);

// ---- The command and its steps -------------------------------------------------------------

// Command 801: the pattern menu, then the chosen pattern.
void RunDrillPatternCommand();

// A point by click or two typed numbers, snapped to the guide lines while the cursor
// circle is off. Op 10 when the left button or Enter ended the wait, else 0.
void InputHolePoint(const std::string& prompt, TVectorRecord2D& point);

// The drilling dialog: hole diameter and up to three extra fields; exit code 8 confirmed,
// 3 cancelled (also for a tool without tool number, with a warning).
void AskDrillValues(const std::string& title, std::vector<TDrillExtraField> extras, TDrillValues& values,
                    uint8_t& exitCode);

// The row (matrix false: count, dX, dY) and matrix (holes in X and Y, dX, dY) form.
void AskRowValues(bool matrix, float& dx, float& dy, uint8_t& exitCode, int32_t& ny, int32_t& nx);
// The staggered matrix form; orderMode from StaggeredOrderMode.
void AskStaggeredValues(float& dx, float& dy, int32_t& nx, uint8_t& exitCode, uint8_t& orderMode,
                        float& rowOffset, int32_t& ny);

// The holes from the active objects: contour starts or polygon vertices (warning 27 when
// the list is full).
void CollectContourStarts(THoleList& list);
void CollectPolygonVertices(THoleList& list);

// The writer: a layer undo snapshot, the tool header, each hole plunged (hole as wide as
// the tool) or cut on a helix with end-feed reduction, the header completed. A hole
// narrower than the tool warns with message 1425 and plunges.
void WriteDrillPatternHoles(const THoleList& holes, const TDrillValues& values);

}  // namespace zevo
