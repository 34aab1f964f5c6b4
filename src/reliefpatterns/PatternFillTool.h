// The pattern fill tool (property "MUSTFL", op -965): covers the area of closed contours
// (or, with AroundContours, the plate around them) with a regular or seeded grid of
//   Pattern -1      a relief file repeated as an element,
//   Pattern 1..8    strands stamped with a profile: 1 horizontal, 2 vertical, 3 both
//                   straight; 4, 5, 6 the same as waves; 7 raised horizontal lines with
//                   vertical lines; 8 horizontal lines with raised vertical lines,
//   Pattern 9..66   shapes of the shape library on a grid of points: 9 a dot, 10..43
//                   line shapes 1..34, 44..48 body shapes 1..5, 49..66 outline shapes 1..18,
// and merges it into the working relief by the combination mode.
//
// The grid is laid out axis-parallel over the contours' box (widened by SpacingX + SpacingY
// and to the bounds of its turned corners when AngleDeg is not 0) and every generated point
// is turned by AngleDeg about the box centre. After the pattern is in the work raster every
// cell outside the contours (with AroundContours: outside the plate or inside the
// contours) is emptied again, then the raster is merged.
//
// Random variation: only with a Seed other than 0; the generator is seeded with it before
// the first draw, so a recompute gives the same relief; Seed 0 randomizes the generator
// from the clock and the grid is regular. The relief-file grid takes the seed alike on the
// 16-bit and on the float relief.
//
// Limits: values from a property are held to the dialog's ranges (spacings 0.1..100,
// growth 1..10), so no grid runs without end; a strand or shape grid that would need more
// than 100,000 records stops with message 1097 and computes nothing.
//
// Errors: fewer than 4 contour records: error code 1 (ReliefStatus for the strands on the
// float relief, else CalcErrorCode), nothing merged. Esc during the stamping or the
// clearing: error code 1, nothing merged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kPatternFillOp = -965;
inline constexpr int32_t kPatternFillRecords = 100000;

// Pattern numbers.
inline constexpr int32_t kPatternReliefElement = -1;
inline constexpr int32_t kPatternLastStrand = 8;
inline constexpr int32_t kPatternDot = 9;
inline constexpr int32_t kPatternFirstBody = 44;
inline constexpr int32_t kPatternFirstOutline = 49;
inline constexpr int32_t kPatternLast = 66;

// Messages of the dialog.
inline constexpr int16_t kMsgPatternFillTitle = 3446;
inline constexpr int16_t kMsgPatternKind = 3462;
inline constexpr int16_t kMsgPatternReliefFile = 697;
inline constexpr int16_t kMsgPatternShape = 3461;
inline constexpr int16_t kMsgPatternNumber = 3463;
inline constexpr int16_t kMsgPatternProfile = 1951;
inline constexpr int16_t kMsgPatternSpacingX = 3407;
inline constexpr int16_t kMsgPatternSpacingY = 3408;
inline constexpr int16_t kMsgPatternGrid = 3447;
inline constexpr int16_t kMsgPatternAngle = 1000;
inline constexpr int16_t kMsgPatternBase = 1969;
inline constexpr int16_t kMsgPatternAround = 2752;
inline constexpr int16_t kMsgPatternOffsetX = 3450;
inline constexpr int16_t kMsgPatternGrowthX = 3452;
inline constexpr int16_t kMsgPatternSeed = 3454;
inline constexpr int16_t kMsgPatternScaleX = 3455;
inline constexpr int16_t kMsgPatternElement = 3449;
inline constexpr int16_t kMsgPatternElementAngle = 2746;
inline constexpr int16_t kMsgPatternTurnElements = 3448;
inline constexpr int16_t kMsgPatternChooser = 3458;
inline constexpr int16_t kMsgPatternNext = 3459;
inline constexpr int16_t kMsgPatternPrevious = 3460;
inline constexpr int16_t kMsgPatternNoReliefFile = 3464;
inline constexpr int16_t kMsgPatternTooManyRecords = 1097;

// The parameters in the order of the MUSTFL line.
struct TPatternFillParams {
    int32_t Pattern = 1;
    float SpacingX = 10.0f;
    float SpacingY = 10.0f;
    float GrowthX = 1.0f;
    float GrowthY = 1.0f;
    int32_t Seed = 0;
    float AngleDeg = 0.0f;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    float ScaleZ = 1.0f;
    std::string FileName;
    float BaseHeight = 0.0f;
    int16_t CombineMode = 1;
    int16_t AroundContours = 0;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    int16_t RotateElements = 0;
};

// Property n (no MUSTFL line: Pattern 0, spacings 10, growth 1, seed 0 ... mode 1).
void ReadPatternFillProperty(int32_t n, TPatternFillParams& p);
// Stores the MUSTFL line on the objects of the vector file, with the relief snapshot.
void WritePatternFillProperty(const std::string& fileName, const TPatternFillParams& p);
// Spacings to 0.1..100, growth to 1..10 (below 1 and not-a-number give 1).
void ClampPatternFillParams(TPatternFillParams& p);

// ---- The grids (records into a buffer of at most kPatternFillRecords) --------------------

// The strand records of Pattern 1..8 over the box, turned by angle (radians) about the
// box centre; raisedZ is the Z of raised lines. False (and no records) past the limit.
bool BuildStrandGrid(const TPatternFillParams& p, const TWorldRect& box, float angle, float raisedZ,
                     std::vector<TVectorRecord>& records);
// The points (op 10) of the shape grid of Pattern 9..66, turned the same way.
bool BuildShapeGrid(const TPatternFillParams& p, const TWorldRect& box, float angle,
                    std::vector<TVectorRecord>& records);
// An offset of the relief-file grid: held to +-spacing, a positive one less the spacing.
float NormaliseElementOffset(float offset, float spacing);

// ---- The computation and the tool ----------------------------------------------------------

// The dispatcher on the contours of the active objects; angle in radians, the profile or
// relief file in fileName.
void ComputePatternFill(const std::string& fileName, const TPatternFillParams& p, float angle, bool show);
// 1: a new application to picked contours; 0: the re-edit of the selected object.
void RunPatternFillTool(uint16_t flag);
void RecomputePatternFill(int32_t n);

// The function-list entries of op -965.
void RegisterPatternFillHooks();

}  // namespace zevo
