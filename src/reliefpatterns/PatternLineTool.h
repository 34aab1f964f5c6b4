// The pattern line tool (property "MUSTLI", op -960): repeats one element along every
// contour of the active objects, either a shape of the shape library (ShapeNumber 1..57:
// 1-5 body, 6-23 outline, 24-57 line shapes) or a relief file (ShapeNumber -1).
//
// Elements sit at a fixed spacing along each contour, from its start; the spacing can be
// fitted to the contour's length (FitMode 1 nearest count, 2 fewer, 3 more elements), so
// that the last element lands on the end. A closed contour drops the element that would
// repeat the first. Elements may turn with the path direction (FollowPath 'J') and are
// scaled by a constant factor (ScaleRamp 0), a factor growing along the contour (1) or
// growing to its middle and shrinking again (2); the ramp starts again on every contour.
//
// Sound rules beyond the plain algorithm: a fitted count of 0 counts as 1; a fit mode
// outside 0..3 counts as 0; the spacing is held to 0.01..1000; elements whose scale has
// fallen to 0 or below are skipped; the element list grows as it needs to.
//
// Relief-file elements work on the 16-bit and the float relief; shape elements on the 16-bit
// relief only (nothing is computed on a float relief). Fewer than 2 records: shapes set
// CalcErrorCode 1, relief files get no elements (ReliefStatus 1); nothing is merged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kPatternLineOp = -960;
inline constexpr int16_t kPatternLineReliefElement = -1;

// One element along a contour: its place, its path angle in (0, 2 pi] and its scale.
struct TPatternElement {
    float X = 0.0f;
    float Y = 0.0f;
    float Angle = 0.0f;
    float Scale = 1.0f;
};

// The parameters in the order of the MUSTLI line.
struct TPatternLineParams {
    int16_t ShapeNumber = 1;
    std::string FileName;
    float Spacing = 10.0f;
    int16_t FitMode = 1;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    float ScaleZ = 1.0f;
    int16_t ScaleRamp = 0;
    float ScaleFactor = 1.0f;
    char FollowPath = 'N';
    float BaseHeight = 0.0f;
    uint8_t CombineMode = 1;
};

// Property n; the defaults of TPatternLineParams when it is missing.
void ReadPatternLineProperty(int32_t n, TPatternLineParams& p);
// Stores the MUSTLI line on the objects of the vector file, with the relief snapshot.
void WritePatternLineProperty(const std::string& fileName, const TPatternLineParams& p);

// The direction of the segment (dx, dy) in (0, 2 pi]: +X gives 2 pi, -X pi, up pi/2, down
// 3 pi/2; a segment of no length gives 2 pi.
float PatternSegmentAngle(double dx, double dy);

// Splits the records into contours (op 11 starts one; ops 10 and 12 are its further points;
// other records are skipped) and appends the elements of every contour of at least two
// points. Fewer than 2 records: ReliefStatus 1 and no elements. elementCount := the size of
// the list.
void BuildPatternElements(const TVectorRecord* records, int32_t count, std::vector<TPatternElement>& elements,
                          float scaleFactor, int16_t scaleRamp, int16_t fitMode, float spacing, int32_t& elementCount);

// Computes the pattern on the contours of the active objects into the working relief.
void ComputePatternLine(const TPatternLineParams& p, bool draw);

// 1: a new application to picked contours; 0: the re-edit of the selected object.
void RunPatternLineTool(uint16_t flag);
void RecomputePatternLine(int32_t n);

// The function-list entries of op -960.
void RegisterPatternLineHooks();

}  // namespace zevo
