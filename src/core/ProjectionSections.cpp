/*
 * Writes the factory values of five store sections, supplies range tables for two of them, and
 * updates or queries the record of section 5. Store access goes by whole-record copies: a packed
 * struct is filled, changed in memory and written back, so its layout must match the stored bytes.
 * The range tables hold byte offsets instead of pointers and so fit any copy of their record. The
 * only state kept between calls is the table for the relief passes, built on first use.
 */
#include "core/ProjectionSections.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <type_traits>
#include <vector>

#include "core/ParamSections.h"
#include "core/ParamStore.h"

namespace zevo {

// Each default routine reads its section first and sets every field that has a factory
// value; bytes without one keep what the store holds.

void InitPlaneRecord(TPlaneRecord& plane, const TWorldRect& plate) {
    plane.Z1 = plane.Z2 = plane.Z3 = 0.0f;
    // Three corners are enough to fix a plane, so the one at (X2, Y1) has no entry.
    plane.P1.X = plate.X1;
    plane.P1.Y = plate.Y2;
    plane.P2.X = plate.X2;
    plane.P2.Y = plate.Y2;
    plane.P3.X = plate.X1;
    plane.P3.Y = plate.Y1;
    plane.RiseX = 0.0f;
    plane.RiseY = 0.0f;
    plane.Valid = 0;
}

void DefaultSection5() {
    const TWorldRect plate = PlateForDefaults();
    const float centreX = (plate.X1 + plate.X2) / 2.0f;
    const float centreY = (plate.Y1 + plate.Y2) / 2.0f;
    const float maxX = plate.X2;
    const float maxY = plate.Y2;
    constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2.0);

    auto record = std::make_unique<TProjectionRecord>();
    TProjectionRecord& p = *record;
    // The read has to come before the assignments: SourcesLifted, ReliefProjection and the op
    // bytes of the plane points get no value below, and without it the write at the end would
    // replace them with the zeros of the new record.
    ReadParamSection(kProjectionSection, &p, sizeof p);
    p.ClearanceHeight = 0.5f;
    p.CutDepth = 0.0f;
    p.ToolRadius = 2.0f;
    p.ToolOption = 0;
    p.ZMax = 0.0f;
    p.StepX = 0.1f;
    p.StepY = 0.1f;
    p.SourceMode = 'W';
    p.PlateCopy = plate;
    p.PatternKind = 'H';
    p.PatternEdgeOffset = 0.5f;
    p.PatternStep = 1.0f;
    p.PatternCornerRadius = 5.0f;
    p.PatternBorderPass = 'N';
    p.PatternCentreX = centreX;
    p.PatternCentreY = centreY;
    p.PatternStartRadius = 0.0f;
    // For a plate from (0, 0) to (300, 200) the centre is (150, 100), and the smaller coordinate
    // gives the end radius 100.
    p.PatternEndRadius = std::min(centreX, centreY);
    p.PatternRadialStep = 1.0f;
    p.Value78 = 0.0f;
    p.PatternAngleStep = 1.0f;
    p.PatternFullCircles = 'N';
    p.ViewTilt = 30.0f;
    p.ViewRotation = 30.0f;
    p.LightAngleX = 30.0f;
    p.LightAngleY = -30.0f;
    p.LightDistance = 9999.0f;
    p.RenderTilt = 0.0f;
    p.RenderRotation = 0.0f;
    p.ViewDrawFirst = 1;
    p.RenderRaster = 1;
    p.RenderDrawing = 1;
    p.RenderContrast = 2;
    p.ViewMode3D = 1;
    // The lowest value that still means no level.
    p.ViewLevelZ = 10000.0f;
    p.ViewKind3D = 1;
    p.Value127 = 1;
    p.Value129 = 6;
    InitPlaneRecord(p.Plane, plate);
    for (TPlaneRecord& plane : p.Planes) InitPlaneRecord(plane, plate);
    // The surface defaults from here on scale with the plate's far edges X2 and Y2, not with its
    // width and height: Y2 = 200 puts the axis at 100, with cylinder height 50 and radius 100.
    p.AxisPosition = maxY / 2.0f;
    p.CylinderHeight = maxY / 4.0f;
    p.CylinderRadius = maxY / 2.0f;
    p.AxisIsX = 1;
    p.PolyRadiusConcave = 1;
    p.SaddlePosition1 = maxY / 2.0f;
    p.SaddlePosition2 = maxX / 2.0f;
    p.SaddleHeight1 = maxY / 4.0f;
    p.SaddleHeight2 = maxX / 4.0f;
    p.SaddleRadius1 = maxY / 2.0f;
    p.SaddleRadius2 = maxX / 2.0f;
    p.EllipseCentreY = maxY / 2.0f;
    p.EllipseCentreX = maxX / 2.0f;
    p.EllipseHeight = maxY / 4.0f;
    p.EllipseRadiusX = maxY / 2.0f;
    p.EllipseRadiusY = maxY / 2.0f;
    p.ConePosition = maxY / 2.0f;
    p.ConeHeight1 = maxY / 4.0f;
    p.ConeHeight2 = maxY / 6.0f;
    p.ConeRadius1 = maxY / 2.0f;
    p.ConeRadius2 = maxY / 3.0f;
    p.ConeAxisIsX = 1;
    p.AutoFit = 0;
    p.PolylineAxis = 1;
    p.ProfileCombination = 0;
    p.PolyRingX = maxX / 2.0f;
    p.PolyRingY = maxY / 2.0f;
    p.RingStartRadius = 0.0f;
    p.PLayerMaker = kPLayersByProjection;
    p.BodyTopDiameter = 1.0f;
    p.BodyBaseDiameter = 5.0f;
    p.BodyFlankAngle = 30.0f;
    // Derived from the three fields just set, so it must follow them: (5 - 1) x tan 30 degrees =
    // 2.309. A changed factory diameter or angle carries through by itself.
    p.BodyHeight = static_cast<float>((double{p.BodyBaseDiameter} - p.BodyTopDiameter) *
                                      std::tan(double{p.BodyFlankAngle} * std::numbers::pi / 180.0));
    p.RingOffset = 10.0f;
    p.RingArcRadius = 5.0f;
    p.RingArcHeight = 2.0f;
    {
        const double r = p.RingArcRadius;
        const double rest = r - p.RingArcHeight;
        // The chord of a circle of radius 5 cut at height 2: rest = 3, the square root of 25 - 9
        // is 4, so the width is 8.
        p.RingArcWidth = static_cast<float>(2.0 * std::sqrt(r * r - rest * rest));
    }
    p.Values2754[0] = 0.0f;
    p.Values2754[1] = 0.0f;
    p.Values2754[2] = 90.0f;
    p.Values2754[3] = 0.1f;
    p.LiftEnabled = 0;
    p.LiftHeight = 0.5f;
    // Even entries take +pi/2 and odd ones -pi/2, so each pair holds its upper value first.
    for (int i = 0; i < 4; ++i) p.WrapAngles[i] = (i % 2 == 0) ? kHalfPi : -kHalfPi;
    p.Values2792[0] = 0.0f;
    p.Values2792[1] = 0.0f;
    p.Values2792[2] = 1.0f;
    p.Kinematics = 1;
    p.Value2806 = 1;
    p.Values2808[0] = 0.0f;
    p.Values2808[1] = 100.0f;
    p.Values2808[2] = 1.0f;
    for (int i = 0; i < 4; ++i) p.AngleLimits[i] = (i % 2 == 0) ? kHalfPi : -kHalfPi;
    p.Value2836 = 0.0f;
    p.Value2840 = 1;
    for (int i = 0; i < 4; ++i) p.ZLimits[i] = 0.0f;
    WriteParamSection(kProjectionSection, &p, sizeof p);
}

// Assigns every field of the pass, so nothing of the record's earlier content survives. A negative
// tool leaves the pass off, whatever the other values say.
void SetFactoryPass(TReliefPassRecord& r, int16_t tool, char strategy, uint8_t passFlag) {
    r.Tool = tool;
    r.CorrectionMode = 2;
    r.StrategyLetter = static_cast<uint8_t>(strategy);
    r.DirectionLetter = 'A';
    r.StepoverPercent = 50;
    r.OutlinePercent = 0;
    r.LevelCount = 1;
    r.Flags11[0] = 'J';
    r.Flags11[1] = 'N';
    r.Flags11[2] = 'J';
    r.Angle = 0.0f;
    r.CornerRadius = 5.0f;
    r.Flag22 = 'N';
    r.Value23 = 0.5f;
    r.PassFlag = passFlag;
    r.ReduceFlag = 1;
}

void DefaultSection25() {
    TReliefPasses s{};
    ReadParamSection(kReliefPassSection, &s, sizeof s);
    static constexpr uint8_t kPassFlags[3] = {0, 1, 0};
    // All three passes start switched off through tool -1; they differ only in the pass flag,
    // which is 1 for the middle one.
    for (int i = 0; i < 3; ++i) SetFactoryPass(s.Passes[i], -1, 'R', kPassFlags[i]);
    WriteParamSection(kReliefPassSection, &s, sizeof s);
}

void DefaultSection29() {
    // No read from the store is needed here or in the two routines below, because each assigns
    // every field of its record. A field added to one of these structs needs a value here too, or
    // it is written as zero.
    TLayerMillingSettings s{};
    s.Flag0 = 'J';
    s.Flag1 = 'J';
    s.Value2 = 100.0f;
    s.Value6 = 100.0f;
    s.Flag10 = 'J';
    s.Value11 = 100.0f;
    s.Value15 = 100.0f;
    s.Value19 = 0.0f;
    WriteParamSection(kLayerMillingSection, &s, sizeof s);
}

void DefaultSection60() {
    TSingleLayerMillingSettings s{};
    s.Flag0 = 'N';
    s.Value1 = 0.05f;
    s.Byte5 = 1;
    s.Flag6 = 'N';
    s.Byte7 = 3;
    s.Value8 = 30.0f;
    s.Value12 = 0.01f;
    s.Value16 = 0;
    WriteParamSection(kSingleLayerMillingSection, &s, sizeof s);
}

void DefaultSection66() {
    TLinePatternSettings s{};
    s.Values[0] = s.Values[1] = s.Values[2] = s.Values[3] = 1.0f;
    s.Values[4] = s.Values[5] = 0.0f;
    s.Byte24 = 4;
    s.Byte25 = 1;
    WriteParamSection(kLinePatternSection, &s, sizeof s);
}

// ---- Range checks of a loaded store -------------------------------------------------

namespace {

// Each fallback repeats the value that DefaultSection5 writes, so the two must be changed
// together. The type of the fallback matches the field: uint8_t for the one-byte ViewMode3D,
// int16_t for the two-byte fields.
const TCheckedField kProjectionChecks[] = {
    Positive(offsetof(TProjectionRecord, StepX), 0.1f),
    Positive(offsetof(TProjectionRecord, StepY), 0.1f),
    InRange(offsetof(TProjectionRecord, ViewMode3D), 0, 3, uint8_t{1}),
    InRange(offsetof(TProjectionRecord, ViewKind3D), 1, 4, int16_t{1}),
    InRange(offsetof(TProjectionRecord, Kinematics), 1, 4, int16_t{1}),
};

// The table of ReliefPassChecks, built once.
std::vector<TCheckedField> MakeReliefPassChecks() {
    std::vector<TCheckedField> fields;
    for (size_t i = 0; i < std::extent_v<decltype(TReliefPasses::Passes)>; ++i) {
        // Offsets count from the start of the section: records are 29 bytes long, so the second
        // pass begins at 29 and its stepover, at 5 within the record, lies at 34.
        const size_t at = offsetof(TReliefPasses, Passes) + i * sizeof(TReliefPassRecord);
        // The lower bound is the smallest int16_t because any negative tool legitimately means
        // that the pass is off; only an index above 199 is out of range, and its fallback -1 turns
        // the pass off.
        fields.push_back(InRange(at + offsetof(TReliefPassRecord, Tool), -32768, 199, int16_t{-1}));
        // The upper bound is the largest int16_t, so only zero and negative values fail.
        fields.push_back(InRange(at + offsetof(TReliefPassRecord, StepoverPercent), 1, 32767, int16_t{50}));
        fields.push_back(InRange(at + offsetof(TReliefPassRecord, LevelCount), 1, 32767, int16_t{1}));
    }
    return fields;
}

}  // namespace

std::span<const TCheckedField> ProjectionChecks() { return kProjectionChecks; }

std::span<const TCheckedField> ReliefPassChecks() {
    // The static vector lives until the program ends and is not changed after it is built, so the
    // returned span stays valid for callers that keep it.
    static const std::vector<TCheckedField> fields = MakeReliefPassChecks();
    return fields;
}

// Reads the whole section before writing it, so that the other fields keep their stored values.
// Without a loaded store the write does nothing and the change is lost.
void SetProjectionZ(float z) {
    auto record = std::make_unique<TProjectionRecord>();
    ReadParamSection(kProjectionSection, record.get(), sizeof *record);
    record->PLayerMaker = kPLayersByReliefMachining;
    record->ZMax = z;
    WriteParamSection(kProjectionSection, record.get(), sizeof *record);
}

// Copies the section on every call, so the answer follows the latest write. Without a loaded store
// the record reads as zeros, and the answer is true for kPLayersByProjection.
bool IsProjectionType(uint8_t kind) {
    auto record = std::make_unique<TProjectionRecord>();
    ReadParamSection(kProjectionSection, record.get(), sizeof *record);
    return record->PLayerMaker == kind;
}

}  // namespace zevo
