// The Effect3D tool (property "FLAE3D", op -973, relief command 1805): the picture of a
// solid body seen from an oblique direction, put into the working relief as a height
// field. The body is a set of planar polygons in 3D built from the picked objects, turned
// about the vertical axis (TurnAngle) and tilted about the X axis (TiltAngle) through its
// centre, and scan-filled polygon by polygon into a 16-bit work raster in which the
// highest surface wins cell by cell (also in float relief mode).
//
// Body kinds: 0 the side walls of the contours extruded by Depth; 1 the walls closed by
// the contour face in front; 2 the relief under the picked closed contours, cut out and
// turned as a whole, one quad per four neighbouring cells, heights times Depth. Kinds 1
// and 2 need closed contours; otherwise the body kind is 0.
//
// Body buffer: planar polygons of TVectorRecord, each an op-11 record and its corners
// (op 12; face corners op 10); a pen record (op 128) separates the walls from the face.
// The wall of a segment P-Q is op 11 at P, op 12 at P, Q, Q + Depth, P + Depth, P.
//
// Errors: CalcErrorCode 1 when Escape ends the fill of a polygon (the other polygons are
// still filled, nothing is merged). Fewer than 2 records (4 for kind 2) compute nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "reliefmodel/SurfaceToolProperties.h"

namespace zevo {

struct TReliefWork;
struct TMemoryRelief;

inline constexpr int16_t kEffect3DOp = -973;
inline constexpr int16_t kEffect3DCommand = 1805;
inline constexpr int16_t kMsgEffect3DTitle = 2366;
inline constexpr int16_t kMsgEffectBodyView = 3392;
inline constexpr int16_t kMsgEffectDepth = 3393;
inline constexpr int16_t kMsgEffectTurn = 3394;
inline constexpr int16_t kMsgEffectTilt = 3395;
inline constexpr int16_t kMsgEffectWalls = 3396;
inline constexpr int16_t kMsgEffectLevelOff = 3397;
inline constexpr int16_t kMsgEffectLevelOn = 3398;
inline constexpr int16_t kMsgEffectBodyKind = 3399;
inline constexpr int16_t kMsgEffectLevelled = 3400;
inline constexpr int16_t kMsgEffectWallsAndFace = 1734;
inline constexpr int16_t kMsgEffectReliefCutOut = 697;
inline constexpr int16_t kMsgEffectScale = 712;
inline constexpr int16_t kMsgEffectBase = 1969;

// The tool's values under the names of the dialog.
struct TEffect3DParams {
    float ZFactor = 0.2f;
    float BaseHeight = 0.0f;
    uint8_t CombineMode = 0;
    float Depth = 1.0f;
    float TurnAngle = 10.0f;
    float TiltAngle = 35.0f;
    int16_t BodyKind = 0;
    int16_t Levelled = 0;
};
TEffect3DParams Effect3DParamsOf(const TEffect3DProperty& p);
TEffect3DProperty Effect3DPropertyOf(const TEffect3DParams& e);

// Keeps every point record (op 10, 12) and every contour start directly followed by one;
// returns the new count.
int32_t CompactBodyRecords(std::vector<TVectorRecord>& records, int32_t count);
// The walls of the compacted records (and, closed, the pen record and the face), with
// every point record turned into op 10 at Z 0.
std::vector<TVectorRecord> BuildWallBody(std::vector<TVectorRecord>& records, int32_t count, bool closed, float depth);
// Turns every record but pen records about the centre (turn in XY, then tilt in YZ,
// radians); with flip every Z then becomes the largest Z (op 11 not counted) minus Z.
void RotateBodyRecords(TVectorRecord* records, int32_t count, const TVectorRecord& centre, float turn, float tilt,
                       bool flip);
// The plane through the three references (rise over rect by InterpolateTriangleRow)
// subtracted from every Z; false (nothing changed) when they define no plane.
bool LevelBodyRecords(TVectorRecord* records, int32_t count, const TWorldRect& rect, const TVectorRecord& ref1,
                      const TVectorRecord& ref3, const TVectorRecord& ref2);
// The scan fill of one planar polygon (edges from each record to the next; an edge that
// ends at a contour start is skipped) into the 16-bit raster: cells only raised, raw
// heights Z / ZStep saturated to -32768 .. 32767. Escape: CalcErrorCode 1 and the fill
// ends.
void FillPolygonHeights(const TVectorRecord* polygon, int32_t count, bool draw, TReliefWork& raster);

// The two bodies into the working relief, merged by the mode.
void RenderWallBody(std::vector<TVectorRecord>& records, int32_t count, bool closed, float depth, float turn,
                    float tilt, float zFactor, float base, bool levelled, uint8_t mode, bool draw);
void RenderReliefBody(std::vector<TVectorRecord>& records, int32_t count, float depth, float turn, float tilt,
                      float base, bool levelled, uint8_t mode, bool draw);
// The body kind 2 of a relief held in memory (rows top first) into an open raster; the
// kernel of RenderReliefBody.
void RenderReliefQuads(const TMemoryRelief& source, float depth, float turn, float tilt, float base, bool levelled,
                       bool draw, TReliefWork& raster);
// Loads kActiveObjectsFile (pen-up points as contour starts) and renders the body kind.
void ApplyEffect3D(int16_t bodyKind, bool levelled, uint8_t mode, float depth, float turn, float tilt, float zFactor,
                   float base, bool draw);

void RunEffect3DTool(uint16_t runFlag);
void RecomputeEffect3D(int32_t n);
void RegisterEffect3DHooks();

}  // namespace zevo
