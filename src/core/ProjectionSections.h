// The settings of relief machining and surface projection in the parameter store: the
// projection record (section 5), the three relief machining passes (25), layer milling
// (29), single-layer milling (60) and line patterns (66), with their factory defaults.
// Fields named after their offset have no meaning of their own here and are carried
// unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/ParamFieldCheck.h"
#include "core/VectorRecords.h"
#include "core/ScreenLayout.h"

namespace zevo {

constexpr int16_t kProjectionSection = 5;
constexpr int16_t kReliefPassSection = 25;
constexpr int16_t kLayerMillingSection = 29;
constexpr int16_t kSingleLayerMillingSection = 60;
constexpr int16_t kLinePatternSection = 66;

constexpr int kProjectionPlaneCount = 51;  // planes 0..50 of the multi-plane kind

#pragma pack(push, 1)

// A plane through three points of the plate (48 bytes).
struct TPlaneRecord {
    float Z1, Z2, Z3;              // surface Z at the three points
    TVectorRecord2D P1, P2, P3;    // the points; their op bytes are not used
    float RiseX;                   // change of Z over the plate width
    float RiseY;                   // change of Z over the plate height
    uint8_t Valid;                 // 1 when the three points span a plane
};

// Point n (1, 2 or 3) of a plane and its Z; the record is packed, so Z is read and written
// by value.
inline TVectorRecord2D& PlanePoint(TPlaneRecord& plane, int n) {
    return n == 1 ? plane.P1 : n == 2 ? plane.P2 : plane.P3;
}
inline float PlaneZ(const TPlaneRecord& plane, int n) { return n == 1 ? plane.Z1 : n == 2 ? plane.Z2 : plane.Z3; }
inline void SetPlaneZ(TPlaneRecord& plane, int n, float z) {
    if (n == 1)
        plane.Z1 = z;
    else if (n == 2)
        plane.Z2 = z;
    else
        plane.Z3 = z;
}

// Section 5, the projection record (2859 bytes).
struct TProjectionRecord {
    float ClearanceHeight;
    float CutDepth;
    float ToolRadius;
    uint8_t ToolOption;
    float ZMax;
    float StepX;  // mm by which curved kinds divide segments
    float StepY;
    uint8_t SourceMode;  // 'W' the work layers, 'H' the drawing
    TWorldRect PlateCopy;
    // Clearing patterns.
    uint8_t PatternKind;
    float PatternEdgeOffset;
    float PatternStep;
    float PatternCornerRadius;
    uint8_t PatternBorderPass;
    float PatternCentreX;
    float PatternCentreY;
    float PatternStartRadius;
    float PatternEndRadius;
    float PatternRadialStep;
    float Value78;
    float PatternAngleStep;  // degrees, also the angle step of spirals
    uint8_t PatternFullCircles;
    // 3D views and renderings.
    float ViewTilt;
    float ViewRotation;
    float LightAngleX;
    float LightAngleY;
    float LightDistance;
    float RenderTilt;
    float RenderRotation;
    int16_t ViewDrawFirst;
    uint8_t RenderRaster;    // 1..2
    uint8_t RenderDrawing;   // 1..3
    uint8_t RenderContrast;  // 1..4
    uint8_t ViewMode3D;      // 0..3
    float ViewLevelZ;        // 10000 or more: none
    int16_t ViewKind3D;      // 1..4
    int16_t Value127;
    int16_t Value129;
    // Surfaces.
    TPlaneRecord Plane;
    TPlaneRecord Planes[kProjectionPlaneCount];
    float AxisPosition;
    float CylinderHeight;  // its sign gives convex or concave
    float CylinderRadius;
    uint8_t AxisIsX;
    uint8_t PolyRadiusConcave;
    float SaddlePosition1, SaddlePosition2;
    float SaddleHeight1, SaddleHeight2;
    float SaddleRadius1, SaddleRadius2;
    float EllipseCentreY, EllipseCentreX;
    float EllipseHeight;
    float EllipseRadiusX, EllipseRadiusY;
    float ConePosition;
    float ConeHeight1, ConeHeight2;
    float ConeRadius1, ConeRadius2;
    uint8_t ConeAxisIsX;
    uint8_t AutoFit;
    uint8_t PolylineAxis;        // 1: the profile runs along Y, else along X
    uint8_t ProfileCombination;  // crossed profiles: 0 OR (higher), 1 AND (lower), 2 ADD
    float PolyRingX, PolyRingY;  // the centre of the poly-ring
    float RingStartRadius;       // of the ring mapping
    uint8_t PLayerMaker;  // 0 a projection, 1 relief machining
    // Rolling: body sections of the poly-ring kind.
    float BodyTopDiameter;
    float BodyBaseDiameter;
    float BodyFlankAngle;  // degrees
    float BodyHeight;      // (base - top) x tan (flank angle)
    float RingOffset;
    float RingArcRadius;
    float RingArcHeight;
    float RingArcWidth;    // 2 x sqrt (radius^2 - (radius - height)^2)
    float Values2754[4];
    uint8_t LiftEnabled;
    float LiftHeight;
    uint8_t SourcesLifted;
    // Wrapping and multi-axis output.
    float WrapAngles[4];  // radians
    float Values2792[3];
    int16_t Kinematics;   // 1 XYZ, 2 XYZB, 3 XYZBC left, 4 XYZBC right
    int16_t Value2806;
    float Values2808[3];
    float AngleLimits[4];  // radians
    float Value2836;
    int16_t Value2840;
    uint8_t ReliefProjection;
    float ZLimits[4];
};

// One pass of relief machining (29 bytes).
struct TReliefPassRecord {
    int16_t Tool;  // index into the tool table; negative: the pass is off
    uint8_t CorrectionMode;
    uint8_t StrategyLetter;
    uint8_t DirectionLetter;
    int16_t StepoverPercent;
    int16_t OutlinePercent;
    int16_t LevelCount;
    uint8_t Flags11[3];
    float Angle;         // degrees
    float CornerRadius;  // mm
    uint8_t Flag22;
    float Value23;
    uint8_t PassFlag;
    uint8_t ReduceFlag;
};

// Section 25: the first, second and finishing pass (87 bytes).
struct TReliefPasses {
    TReliefPassRecord Passes[3];
};

// Section 29, layer milling (23 bytes).
struct TLayerMillingSettings {
    uint8_t Flag0, Flag1;
    float Value2, Value6;
    uint8_t Flag10;
    float Value11, Value15, Value19;
};

// Section 60, single-layer milling (18 bytes).
struct TSingleLayerMillingSettings {
    uint8_t Flag0;
    float Value1;
    uint8_t Byte5;
    uint8_t Flag6;
    uint8_t Byte7;
    float Value8, Value12;
    int16_t Value16;
};

// Section 66, line patterns (26 bytes).
struct TLinePatternSettings {
    float Values[6];
    uint8_t Byte24, Byte25;
};

#pragma pack(pop)

static_assert(sizeof(TPlaneRecord) == 48);
static_assert(offsetof(TPlaneRecord, P1) == 12);
static_assert(offsetof(TPlaneRecord, P2) == 21);
static_assert(offsetof(TPlaneRecord, P3) == 30);
static_assert(offsetof(TPlaneRecord, RiseX) == 39);
static_assert(offsetof(TPlaneRecord, RiseY) == 43);
static_assert(offsetof(TPlaneRecord, Valid) == 47);

static_assert(sizeof(TProjectionRecord) == 2859);
static_assert(offsetof(TProjectionRecord, CutDepth) == 4);
static_assert(offsetof(TProjectionRecord, ToolRadius) == 8);
static_assert(offsetof(TProjectionRecord, ToolOption) == 12);
static_assert(offsetof(TProjectionRecord, ZMax) == 13);
static_assert(offsetof(TProjectionRecord, StepX) == 17);
static_assert(offsetof(TProjectionRecord, StepY) == 21);
static_assert(offsetof(TProjectionRecord, SourceMode) == 25);
static_assert(offsetof(TProjectionRecord, PlateCopy) == 26);
static_assert(offsetof(TProjectionRecord, PatternKind) == 44);
static_assert(offsetof(TProjectionRecord, PatternEdgeOffset) == 45);
static_assert(offsetof(TProjectionRecord, PatternStep) == 49);
static_assert(offsetof(TProjectionRecord, PatternCornerRadius) == 53);
static_assert(offsetof(TProjectionRecord, PatternBorderPass) == 57);
static_assert(offsetof(TProjectionRecord, PatternCentreX) == 58);
static_assert(offsetof(TProjectionRecord, PatternCentreY) == 62);
static_assert(offsetof(TProjectionRecord, PatternStartRadius) == 66);
static_assert(offsetof(TProjectionRecord, PatternEndRadius) == 70);
static_assert(offsetof(TProjectionRecord, PatternRadialStep) == 74);
static_assert(offsetof(TProjectionRecord, Value78) == 78);
static_assert(offsetof(TProjectionRecord, PatternAngleStep) == 82);
static_assert(offsetof(TProjectionRecord, PatternFullCircles) == 86);
static_assert(offsetof(TProjectionRecord, ViewTilt) == 87);
static_assert(offsetof(TProjectionRecord, ViewRotation) == 91);
static_assert(offsetof(TProjectionRecord, LightAngleX) == 95);
static_assert(offsetof(TProjectionRecord, LightAngleY) == 99);
static_assert(offsetof(TProjectionRecord, LightDistance) == 103);
static_assert(offsetof(TProjectionRecord, RenderTilt) == 107);
static_assert(offsetof(TProjectionRecord, RenderRotation) == 111);
static_assert(offsetof(TProjectionRecord, ViewDrawFirst) == 115);
static_assert(offsetof(TProjectionRecord, RenderRaster) == 117);
static_assert(offsetof(TProjectionRecord, RenderDrawing) == 118);
static_assert(offsetof(TProjectionRecord, RenderContrast) == 119);
static_assert(offsetof(TProjectionRecord, ViewMode3D) == 120);
static_assert(offsetof(TProjectionRecord, ViewLevelZ) == 121);
static_assert(offsetof(TProjectionRecord, ViewKind3D) == 125);
static_assert(offsetof(TProjectionRecord, Value127) == 127);
static_assert(offsetof(TProjectionRecord, Value129) == 129);
static_assert(offsetof(TProjectionRecord, Plane) == 131);
static_assert(offsetof(TProjectionRecord, Planes) == 179);
static_assert(offsetof(TProjectionRecord, AxisPosition) == 2627);
static_assert(offsetof(TProjectionRecord, CylinderHeight) == 2631);
static_assert(offsetof(TProjectionRecord, CylinderRadius) == 2635);
static_assert(offsetof(TProjectionRecord, AxisIsX) == 2639);
static_assert(offsetof(TProjectionRecord, PolyRadiusConcave) == 2640);
static_assert(offsetof(TProjectionRecord, SaddlePosition1) == 2641);
static_assert(offsetof(TProjectionRecord, SaddleRadius2) == 2661);
static_assert(offsetof(TProjectionRecord, EllipseCentreY) == 2665);
static_assert(offsetof(TProjectionRecord, EllipseRadiusY) == 2681);
static_assert(offsetof(TProjectionRecord, ConePosition) == 2685);
static_assert(offsetof(TProjectionRecord, ConeRadius2) == 2701);
static_assert(offsetof(TProjectionRecord, ConeAxisIsX) == 2705);
static_assert(offsetof(TProjectionRecord, AutoFit) == 2706);
static_assert(offsetof(TProjectionRecord, PolylineAxis) == 2707);
static_assert(offsetof(TProjectionRecord, ProfileCombination) == 2708);
static_assert(offsetof(TProjectionRecord, PolyRingX) == 2709);
static_assert(offsetof(TProjectionRecord, PolyRingY) == 2713);
static_assert(offsetof(TProjectionRecord, RingStartRadius) == 2717);
static_assert(offsetof(TProjectionRecord, PLayerMaker) == 2721);
static_assert(offsetof(TProjectionRecord, BodyTopDiameter) == 2722);
static_assert(offsetof(TProjectionRecord, BodyHeight) == 2734);
static_assert(offsetof(TProjectionRecord, RingArcWidth) == 2750);
static_assert(offsetof(TProjectionRecord, Values2754) == 2754);
static_assert(offsetof(TProjectionRecord, LiftEnabled) == 2770);
static_assert(offsetof(TProjectionRecord, LiftHeight) == 2771);
static_assert(offsetof(TProjectionRecord, SourcesLifted) == 2775);
static_assert(offsetof(TProjectionRecord, WrapAngles) == 2776);
static_assert(offsetof(TProjectionRecord, Values2792) == 2792);
static_assert(offsetof(TProjectionRecord, Kinematics) == 2804);
static_assert(offsetof(TProjectionRecord, Value2806) == 2806);
static_assert(offsetof(TProjectionRecord, Values2808) == 2808);
static_assert(offsetof(TProjectionRecord, AngleLimits) == 2820);
static_assert(offsetof(TProjectionRecord, Value2836) == 2836);
static_assert(offsetof(TProjectionRecord, Value2840) == 2840);
static_assert(offsetof(TProjectionRecord, ReliefProjection) == 2842);
static_assert(offsetof(TProjectionRecord, ZLimits) == 2843);

static_assert(sizeof(TReliefPassRecord) == 29);
static_assert(offsetof(TReliefPassRecord, CorrectionMode) == 2);
static_assert(offsetof(TReliefPassRecord, StrategyLetter) == 3);
static_assert(offsetof(TReliefPassRecord, DirectionLetter) == 4);
static_assert(offsetof(TReliefPassRecord, StepoverPercent) == 5);
static_assert(offsetof(TReliefPassRecord, OutlinePercent) == 7);
static_assert(offsetof(TReliefPassRecord, LevelCount) == 9);
static_assert(offsetof(TReliefPassRecord, Flags11) == 11);
static_assert(offsetof(TReliefPassRecord, Angle) == 14);
static_assert(offsetof(TReliefPassRecord, CornerRadius) == 18);
static_assert(offsetof(TReliefPassRecord, Flag22) == 22);
static_assert(offsetof(TReliefPassRecord, Value23) == 23);
static_assert(offsetof(TReliefPassRecord, PassFlag) == 27);
static_assert(offsetof(TReliefPassRecord, ReduceFlag) == 28);
static_assert(sizeof(TReliefPasses) == 87);

static_assert(sizeof(TLayerMillingSettings) == 23);
static_assert(offsetof(TLayerMillingSettings, Value2) == 2);
static_assert(offsetof(TLayerMillingSettings, Value6) == 6);
static_assert(offsetof(TLayerMillingSettings, Flag10) == 10);
static_assert(offsetof(TLayerMillingSettings, Value11) == 11);
static_assert(offsetof(TLayerMillingSettings, Value15) == 15);
static_assert(offsetof(TLayerMillingSettings, Value19) == 19);

static_assert(sizeof(TSingleLayerMillingSettings) == 18);
static_assert(offsetof(TSingleLayerMillingSettings, Value1) == 1);
static_assert(offsetof(TSingleLayerMillingSettings, Byte5) == 5);
static_assert(offsetof(TSingleLayerMillingSettings, Flag6) == 6);
static_assert(offsetof(TSingleLayerMillingSettings, Byte7) == 7);
static_assert(offsetof(TSingleLayerMillingSettings, Value8) == 8);
static_assert(offsetof(TSingleLayerMillingSettings, Value12) == 12);
static_assert(offsetof(TSingleLayerMillingSettings, Value16) == 16);

static_assert(sizeof(TLinePatternSettings) == 26);
static_assert(offsetof(TLinePatternSettings, Byte24) == 24);
static_assert(offsetof(TLinePatternSettings, Byte25) == 25);

// Fills a plane record with its defaults for the plate: Z 0 at the corners (minimum X,
// maximum Y), (maximum X, maximum Y) and (minimum X, minimum Y), no rise, not valid. The
// op bytes of the three points are left as they are.
void InitPlaneRecord(TPlaneRecord& plane, const TWorldRect& plate);

// Write the factory defaults. Section 5 takes its plate values from PlateForDefaults.
void DefaultSection5();
void DefaultSection25();
// The factory values of one pass of section 25 (correction 2, direction 'A', stepover
// 50 %, one level, corner radius 5 ...) with the tool, strategy letter and pass flag given.
void SetFactoryPass(TReliefPassRecord& r, int16_t tool, char strategy, uint8_t passFlag);
void DefaultSection29();
void DefaultSection60();
void DefaultSection66();

// The range checks of the values used as steps, indexes or counts, tables for
// CheckParamSection (core/ParamFieldCheck.h) over the whole record. Section 5: the X and
// Y step, the 3D view kind and mode and the kinematics. Section 25: each pass's tool
// (above 199), stepover percent and level count (below 1), pass by pass.
std::span<const TCheckedField> ProjectionChecks();
std::span<const TCheckedField> ReliefPassChecks();

// Who made the path layer files "PLayer<n>.TMP" (byte 2721 of section 5).
inline constexpr uint8_t kPLayersByProjection = 0;
inline constexpr uint8_t kPLayersByReliefMachining = 1;

// Section 5 records that the path layer files were made by relief machining
// (PLayerMaker := 1) and their highest depth z (ZMax); the rest of the section stays.
void SetProjectionZ(float z);
// True when the PLayer maker byte of section 5 equals the kind (kPLayersBy...).
bool IsProjectionType(uint8_t kind);

}  // namespace zevo
