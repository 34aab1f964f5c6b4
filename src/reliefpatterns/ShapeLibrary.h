// The shape library of the pattern tools (shapes at points, pattern line, pattern fill):
// built-in shapes placed into an open 16-bit work raster, one call per shape. The caller
// opens the raster and later merges it by its combination mode.
//
// Three families, each with its own numbers:
//   body shapes 1..5     relief bodies: a half ellipsoid (the ellipse kernel), a circular
//                        cap (mirror surface), flowers of 3 and 5 triangular petals and an
//                        eight-pointed star (each swept with a 60-degree slope);
//   outline shapes 0..18 closed contours (rectangle, polygons of 3..10 corners, stars of
//                        3..10 points, circle, ring) swept with the caller's profile;
//   line shapes 1..34    strokes and small symbols stamped along their lines with the
//                        caller's profile (35 and 36 build nothing).
// The combined numbers of the choosers: 1..5 body, 6..23 outline 1..18, 24..57 line 1..34;
// each has the preview picture "FUP" + three digits + ".GIF" in "ZVSBild.DAT".
//
// Shapes are built as records (op 11 starts a stroke or contour, op 10 draws to its point,
// Z 0) about their centre, turned counter-clockwise by the angle and scaled uniformly by
// scaleX about the centre (scaleY reaches only body shape 1's Y radius). A size below 0.01
// does nothing.
//
// Work files: the outline and body shapes 2..5 write their contour as the whole content of
// kActiveObjectsFile ("VekAR1.TMP") and body shapes 2..5 their profile into "VekAR2.TMP";
// a caller that needs its active objects again keeps a copy and puts it back.
// Errors: the kernels set CalcErrorCode 1 on Esc; the merge is then skipped by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

inline constexpr int16_t kBodyShapes = 5;
inline constexpr int16_t kOutlineShapeLast = 18;
inline constexpr int16_t kLineShapes = 34;
inline constexpr int16_t kCombinedShapes = 59;
// The combined number's first of each family.
inline constexpr int16_t kFirstCombinedOutline = 6;
inline constexpr int16_t kFirstCombinedLine = 24;
// The smallest size a shape is built for.
inline constexpr float kLeastShapeSize = 0.01f;

// ---- The three entries ---------------------------------------------------------------------

void StampBodyShape(int16_t shape, uint8_t mode, uint8_t showProgress, float x, float y, float size, float angle,
                    float scaleX, float scaleY, float height, TReliefWork& raster);
void SweepOutlineShape(int16_t shape, const TProfilePoint* profile, int32_t profileCount, float x, float y,
                       float size, float angle, float scaleX, float scaleY, float height, uint8_t showProgress,
                       TReliefWork& raster);
void StampLineShape(int16_t shape, const TProfilePoint* profile, int32_t profileCount, float x, float y, float size,
                    float angle, float scaleX, float scaleY, float height, uint8_t showProgress,
                    TReliefWork& raster);

// ---- The builders (shared with the preview pictures and the tests) ----------------------

// Line shape 1..34 about (x, y) (shapes 8..34 at double size); other numbers build nothing.
void BuildLineShape(int16_t shape, std::vector<TVectorRecord>& records, int32_t& count, float x, float y,
                    float sizeX, float sizeY);
// Outline shape 0..18 with half sizes halfX, halfY; count is left as it was for a half size
// below 0.01 or another number, and is 0 for a star or ring whose inner offset is too large.
void BuildOutlineShape(int16_t shape, std::vector<TVectorRecord>& records, int32_t& count, float x, float y,
                       float halfX, float halfY);
// Turns the points (ops 10, 11, 12, 27) of the first count records about (cx, cy) by the
// angle, then scales them about (cx, cy).
void TransformShapeRecords(TVectorRecord* records, int32_t count, float cx, float cy, float angle, float scaleX,
                           float scaleY);
// One point turned about (cx, cy) by the angle (polar form, counter-clockwise).
void RotateShapePoint(float& x, float& y, float cx, float cy, float angle);
// The body outline of kind 1 (circle of radius size), 2 (eight-pointed star) or 3 (a
// triangular petal of half width petalHalfWidth turned by petalAngle) about (x, y), turned
// by angle and scaled by scaleX about (x, y).
void BuildBodyOutline(int kind, float petalAngle, float petalHalfWidth, float size, float x, float y, float angle,
                      float scaleX, std::vector<TVectorRecord>& records);

}  // namespace zevo
