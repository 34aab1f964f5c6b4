// The mirror surface tool (relief command 1735, property key "SURFA2", op -985): a cushion
// raised inside closed contours. Every scan line across the contours is treated by
// itself: a transition profile rises from both crossings of a span towards an apex
// between them, mirrored about the apex; the apex can move off the middle (Offset), the
// two sides can be tilted (Scale), and the rows can be combined with the columns.
//
// One span A < B of a row (or a column) with half width h = (B - A) / 2, offset f and
// tilt t: the apex lies at A + o, o = h (1 + f), m = h (1 - f); a cell at s with
// v = |s - A|, u = |s - B| has w = v / o (v <= o) or u / m, and the height
//   Hs = (t + (1 - t) v / h) x (w >= 1 ? EndHeight : Heights[trunc(Length w / Step)]) + LowerLimit.
// Direction 1 takes the rows, 2 the columns (each cell keeps the highest Hs); 0 takes the
// rows and then sets every cell that is not negative to the geometric mean of its row
// height and its column height. 16-bit cells hold round(Hs / ZStep).
//
// The profile: float reliefs BuildTransitionProfile (kind, flat end ProfileParam, both
// factors ProfileHeight); 16-bit reliefs the generated profile of the kind with height
// ProfileHeight and flat end ProfileParam mm, through "VekAR2.TMP".
//
// Errors: Esc stops a pass with CalcErrorCode 1 (the float passes report in ReliefStatus
// and copy it at the end); nothing is merged then.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ShapeToolProperties.h"

namespace zevo {

inline constexpr int16_t kMirrorSurfaceCommand = 1735;
inline constexpr int16_t kMirrorSurfaceOp = -985;

// Messages of the dialog.
inline constexpr int16_t kMsgMirrorTitle = 702;
inline constexpr int16_t kMsgMirrorProfileHeight = 1954;
inline constexpr int16_t kMsgMirrorFlat = 703;
inline constexpr int16_t kMsgMirrorRadius = 3105;
inline constexpr int16_t kMsgMirrorParabola = 2571;
inline constexpr int16_t kMsgMirrorCubic = 2572;
inline constexpr int16_t kMsgMirrorOffset = 1980;
inline constexpr int16_t kMsgMirrorScale = 712;
inline constexpr int16_t kMsgMirrorDirection = 704;
inline constexpr int16_t kMsgMirrorLowerLimit = 1969;
inline constexpr int16_t kMsgMirrorMixedSense = 1505;
inline constexpr int16_t kMsgMirrorMixedSense2 = 2129;
inline constexpr float kMirrorOffsetLimit = 0.99f;

// The tool's parameters at a new application.
TMirrorSurfaceProperty MirrorSurfaceDefaults();

// A work raster of either kind as the passes see it: row 0 the lowest.
struct TMirrorRaster {
    TReliefHeader Header{};
    int16_t* const* RawRows = nullptr;
    float* const* FloatRows = nullptr;
};

// The profile of the parameters for the raster kind (see above).
void BuildMirrorSurfaceProfile(const TMirrorSurfaceProperty& p, bool floatRaster, TProfileTable& table);

// The passes alone over the records into an open raster with a built profile; draw paints
// the spans. Returns the error code (1 after Esc).
int32_t ComputeMirrorSurfaceStep(const TMirrorRaster& raster, const TProfileTable& table,
                                 const TMirrorSurfaceProperty& p, std::vector<TVectorRecord>& records, int32_t count,
                                 bool draw);

// Builds the profile, opens the work raster of the current relief kind, runs the passes
// over the active objects and closes the raster with the combination mode (snapshot kept).
void ComputeMirrorSurface(uint8_t combineMode, uint8_t direction, uint8_t profileKind, float profileHeight,
                          float profileParam, float lowerLimit, float offsetX, float offsetY, float scaleX,
                          float scaleY, bool draw);

// 1 a new application to the active objects (relief command 1735), 0 the re-edit of the
// selected object's property.
void RunMirrorSurfaceTool(int mode);
// Recomputes stored property n on its objects in the active objects.
void RecomputeMirrorSurface(int32_t n);

// Command 1735 and the function-list entries of op -985.
void RegisterMirrorSurfaceTool();

}  // namespace zevo
