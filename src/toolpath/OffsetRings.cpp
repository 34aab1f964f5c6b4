#include "toolpath/OffsetRings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PointReduction.h"
#include "ui/ProgressBar.h"

namespace zevo {

TestSeam<void(const std::string& target, int16_t count, int16_t pen, float step, TSpecialCuttingParams& params)>
    ClearByOffsetRingsTestSeam{ClearByOffsetRings};

namespace {

constexpr float kDegree = static_cast<float>(std::numbers::pi / 180.0);
constexpr int16_t kMaxRings = 100;
// Relative distance from which a pass-through stretch of line clearing is kept.
constexpr double kLineClearingLevel = 0.49;
constexpr double kSamePoint = 0.001;

// The rounding angle of a clearing: 10 to 30 degrees, written back.
void ClampRoundingAngle(TSpecialCuttingParams& params) {
    float& angle = RoundingAngleDegrees(params);
    angle = std::clamp(angle, 10.0f, 30.0f);
}

// The rounding angle after a failed attempt: 45 when above 45, else `less` degrees less.
void LowerRoundingAngle(TSpecialCuttingParams& params, float less) {
    float& angle = RoundingAngleDegrees(params);
    angle = angle > 45.0f ? 45.0f : angle - less;
}

// Thins source into kThinnedContoursFile and runs the engine on it at `to`; false
// (CalcErrorCode 100) when fewer than 4 records are left. bounds: those of the thinned file
// grown by margin, or by `to` when margin is below 0.
bool ThinAndOffset(const std::string& source, int16_t pen, float reduction, float to, float margin, float maxAngle,
                   TSpecialCuttingParams& params, TExtentsPair2D& bounds) {
    ReduceContourPoints(InWorkFolder(source), InWorkFolder(kThinnedContoursFile), pen, reduction,
                        -static_cast<float>(ThinningScaleMode(params)), to, 0.0f);
    if (GetRecordCountQuiet(InWorkFolder(kThinnedContoursFile)) < 4) {
        CalcErrorCode = kErrContourNoData;
        return false;
    }
    GetFileBounds2DQuiet(InWorkFolder(kThinnedContoursFile), bounds);
    GrowBounds2D(bounds, margin < 0 ? to : margin);
    CalcErrorCode = -2;  // no preview
    OffsetContoursTestSeam(kThinnedContoursFile, OffsetSide(params), to, RoundingAngleDegrees(params) * kDegree,
                           maxAngle);
    if (CalcErrorCode < 0) CalcErrorCode = 0;
    return true;
}

// The ring at distance `from` from the engine's last result into ringFile; 103 when it
// reaches outside bounds.
void CutRing(const std::string& ringFile, int16_t pen, float to, float from, uint8_t lastTry,
             TSpecialCuttingParams& params, const TExtentsPair2D& bounds) {
    OffsetContoursWithCornerRetry(ringFile, OffsetSide(params), static_cast<uint16_t>(pen), to, from, lastTry);
    if (CalcErrorCode == 0 && IsFileOutsideBounds(InWorkFolder(ringFile), bounds))
        CalcErrorCode = kErrContourImpossible;
}

// Stage 1: thin and offset at the batch distance. Stage 2: cut the rings one after the
// other. Stage 3: after a 103, up to two more attempts with looser settings, continuing
// at the ring that failed.
void RingBatch(const std::string& source, const std::string& target, const std::string& ringFile, float step,
               float startValue, int16_t count, int16_t pen, char mode, TSpecialCuttingParams& params) {
    float reduction = RingReductionTolerance(step);
    float to = OffsetToleranceNoExtents(step * static_cast<float>(count));
    int16_t ring = 1;
    for (int retries = 0;; ++retries) {
        TExtentsPair2D bounds;
        if (!ThinAndOffset(source, pen, reduction, to, mode == 'V' ? 0.01f : -1.0f, static_cast<float>(std::numbers::pi), params,
                           bounds))
            return;
        while (CalcErrorCode == 0 && ring <= count) {
            CutRing(ringFile, pen, to, step * static_cast<float>(ring), retries == 2 ? 1 : 0, params, bounds);
            // The start value only travels with the ring it stands for; no marker is
            // written, as the ring file's next content would replace it at once.
            startValue += step;
            if (CalcErrorCode == 0) {
                CopyVectorFileConverting(InWorkFolder(ringFile), InWorkFolder(target), false);
                ++ring;
            }
        }
        if (CalcErrorCode != kErrContourImpossible || retries >= 2) return;
        CalcErrorCode = 0;
        if (retries == 1) {
            to = OffsetToleranceNoExtents(step * static_cast<float>(ring));
            count = ring;
        } else {
            to *= 1.1f;
        }
        LowerRoundingAngle(params, 1.0f);
        reduction = reduction < 0.01f ? reduction * 2.0f : reduction * 1.1f;
    }
}

// Appends the stretches of kLineClearingFile whose relative distance is at least the level to
// target, with Z 0: a stretch starts with op 11 at its first point at or above the level
// (at the interpolated crossing when it rises through it) and ends at the crossing where
// it falls below. A point within 0.001 mm of the last written one is not written again.
void AppendFarStretches(const std::string& target) {
    RecordReader in(sizeof(TVectorRecord), 5000);
    if (!in.Open(InWorkFolder(kLineClearingFile))) return;
    RecordWriter out(sizeof(TVectorRecord), 5000);
    if (!out.OpenAppend(InWorkFolder(target))) return;
    bool haveLast = false;
    float lastX = 0, lastY = 0;
    auto write = [&](uint8_t o, double x, double y) {
        const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
        if (haveLast && std::fabs(fx - lastX) <= kSamePoint && std::fabs(fy - lastY) <= kSamePoint) return;
        const TVectorRecord r{o, fx, fy, 0.0f};
        out.Put(&r);
        haveLast = true;
        lastX = fx;
        lastY = fy;
    };
    bool havePrev = false, writing = false;
    TVectorRecord prev{}, r{};
    while (in.Next(&r)) {
        if (r.Op == op::ContourStart) {
            havePrev = false;
            writing = false;
        } else if (r.Op != op::Point && r.Op != op::Point3D) {
            continue;
        }
        const bool above = r.Z >= kLineClearingLevel;
        if (!havePrev) {
            if (above) {
                write(op::ContourStart, r.X, r.Y);
                writing = true;
            }
        } else {
            const bool prevAbove = prev.Z >= kLineClearingLevel;
            if (above != prevAbove) {
                const double t = (kLineClearingLevel - prev.Z) / (static_cast<double>(r.Z) - prev.Z);
                const double x = prev.X + t * (static_cast<double>(r.X) - prev.X);
                const double y = prev.Y + t * (static_cast<double>(r.Y) - prev.Y);
                if (above) {
                    write(op::ContourStart, x, y);
                    write(op::Point, r.X, r.Y);
                    writing = true;
                } else {
                    if (writing) write(op::Point, x, y);
                    writing = false;
                }
            } else if (above) {
                write(writing ? op::Point : op::ContourStart, r.X, r.Y);
                writing = true;
            }
        }
        prev = r;
        havePrev = true;
    }
    out.Close();
}

// A line-clearing batch: as RingBatch, with maxAngle pi / 5, bounds grown by 0.01, three
// attempts, and each ring (also one that ended with 100) written through the pass-through
// result into target; a ring ending with 100 ends the batch.
void LineClearingBatch(const std::string& source, const std::string& target, const std::string& ringFile,
                       float step, float& startValue, int16_t count, int16_t pen, TSpecialCuttingParams& params) {
    float reduction = RingReductionTolerance(step);
    float to = OffsetToleranceNoExtents(step * static_cast<float>(count));
    int16_t ring = 1;
    for (int retries = 0;; ++retries) {
        TExtentsPair2D bounds;
        if (!ThinAndOffset(source, pen, reduction, to, 0.01f, static_cast<float>(std::numbers::pi / 5.0), params, bounds)) return;
        while (CalcErrorCode == 0 && ring <= count) {
            const float from = step * static_cast<float>(ring);
            CutRing(ringFile, pen, to, from, retries == 2 ? 1 : 0, params, bounds);
            if (CalcErrorCode == 0 || CalcErrorCode == kErrContourNoData) {
                const int32_t code = CalcErrorCode;
                AppendMarkerRecord128(InWorkFolder(ringFile), startValue);
                WriteOffsetResult("", kLineClearingFile, OffsetSide(params), to, from, 0.0f, 0,
                                  static_cast<uint16_t>(pen), 1);
                AppendFarStretches(target);
                if (CalcErrorCode == 0) CalcErrorCode = code;
                if (code == kErrContourNoData) return;
                startValue += step;
                ++ring;
            }
        }
        if (CalcErrorCode != kErrContourImpossible || retries >= 2) return;
        CalcErrorCode = 0;
        to = retries == 1 ? 1.01f * step : to * 1.1f;
        LowerRoundingAngle(params, 2.0f);
        reduction = reduction < 0.01f ? reduction * 2.0f : reduction * 1.1f;
    }
}

// The first path at the radius from the engine's last run into kFirstRingFile.
void FirstPath(float to, float radius, int16_t pen, TSpecialCuttingParams& params) {
    OffsetContoursWithCornerRetry(kFirstRingFile, OffsetSide(params), static_cast<uint16_t>(pen), to, radius, 1);
}

// Steps 1 to 4 of the pockets; false when the radius is too small to cut anything.
bool PocketStart(const std::string& target, const std::string& boundaryFile, bool noBoundary, float to,
                 float radius, TSpecialCuttingParams& params, const TWorldRect& frame, int16_t pen) {
    if (radius < 0.01f) return false;
    AppendMarkerRecord128(InWorkFolder(target), 2.0f * radius);
    FirstPath(to, radius, pen, params);
    if (!noBoundary) {
        const bool keepDirection = OffsetSide(params) != 0;
        AppendBoundaryContour(kFirstRingFile, kReversedBoundaryFile, boundaryFile, frame, keepDirection, pen);
        AppendBoundaryContour(kPocketBoundaryFile, kReversedBoundaryFile, boundaryFile, frame, keepDirection, pen);
    }
    return true;
}

// The first path at the radius around source, kept in kFirstPathCopyFileFile and appended to
// target after its marker; false when the engine failed.
bool RadiusPath(const std::string& source, const std::string& target, float radius, int16_t pen,
                TSpecialCuttingParams& params) {
    const float to = OffsetToleranceNoExtents(radius);
    AppendMarkerRecord128(InWorkFolder(target), 2.0f * radius);
    OffsetContoursTestSeam(source, OffsetSide(params), to, SecondCornerAngleDegrees(params) * kDegree,
                           static_cast<float>(std::numbers::pi / 5.0));
    if (CalcErrorCode > 0) return false;
    FirstPath(to, radius, pen, params);
    CopyFileBytes(InWorkFolder(kFirstRingFile), InWorkFolder(kFirstPathCopyFile), false);
    CopyFileBytes(InWorkFolder(kFirstRingFile), InWorkFolder(target), true);
    return true;
}

// Switches the progress bar off for a scope and on again at every end.
class ProgressOff {
public:
    ProgressOff() { ProgressEnabled = 0; }
    ~ProgressOff() { ProgressEnabled = 1; }
    ProgressOff(const ProgressOff&) = delete;
    ProgressOff& operator=(const ProgressOff&) = delete;
};

}  // namespace

float RingReductionTolerance(float step) {
    if (step > 2.0f) return 0.01f;
    if (step > 1.0f) return 0.008f;
    if (step > 0.75f) return 0.004f;
    if (step > 0.5f) return 0.003f;
    if (step > 0.25f) return 0.002f;
    return 0.001f;
}

int16_t PocketRingCount(float depth, float step) {
    const double rings = step > 0 ? std::nearbyint(static_cast<double>(depth) / step) : 0.0;
    if (!(rings > 0)) return 1;  // also a NaN
    return static_cast<int16_t>(std::min<double>(rings, kMaxRings));
}

void AppendMarkerRecord128(const std::string& fileName, float value) {
    RecordWriter out(sizeof(TVectorRecord), 1);
    if (!out.OpenAppend(InWorkFolder(fileName))) return;
    const TVectorRecord marker{op::PenChange, 0.0f, 0.0f, value};
    out.Put(&marker);
    out.Close();
}

void WriteOffsetRings(const std::string& source, const std::string& target, const std::string& ringFile,
                      float step, float startValue, int16_t count, int16_t pen, char mode,
                      TSpecialCuttingParams& params) {
    RingBatch(source, target, ringFile, step, startValue, count, pen, mode, params);
}

void WriteOffsetRingsAlt(const std::string& source, const std::string& target, const std::string& ringFile,
                         float step, float startValue, int16_t count, int16_t pen, char mode,
                         TSpecialCuttingParams& params) {
    RingBatch(source, target, ringFile, step, startValue, count, pen, mode, params);
}

void ClearByOffsetRings(const std::string& target, int16_t count, int16_t pen, float step,
                        TSpecialCuttingParams& params) {
    ClampRoundingAngle(params);
    CreateEmptyFileQuiet(InWorkFolder(kSecondRingFile));
    float startValue = step;
    const float batchLength = step * static_cast<float>(count);
    while (CalcErrorCode == 0) {
        WriteOffsetRings(kFirstRingFile, target, kSecondRingFile, step, startValue, count, pen, 'V', params);
        startValue += batchLength;
        if (CalcErrorCode != 0) break;
        WriteOffsetRings(kSecondRingFile, target, kFirstRingFile, step, startValue, count, pen, 'V', params);
        startValue += batchLength;
    }
    if (CalcErrorCode == kErrContourNoData) CalcErrorCode = 0;
}

void ClearByOffsetRingsOnce(const std::string& target, int16_t count, int16_t pen, float step,
                            TSpecialCuttingParams& params) {
    ClampRoundingAngle(params);
    CreateEmptyFileQuiet(InWorkFolder(kSecondRingFile));
    WriteOffsetRings(kFirstRingFile, target, kSecondRingFile, step, step, count, pen, 'V', params);
    if (CalcErrorCode == kErrContourNoData) CalcErrorCode = 0;
}

void PocketWithRings(const std::string& target, const std::string& boundaryFile, bool noBoundary, float to,
                     float radius, float step, float depth, TSpecialCuttingParams& params, const TWorldRect& frame,
                     int16_t pen) {
    if (!PocketStart(target, boundaryFile, noBoundary, to, radius, params, frame, pen)) return;
    if (CalcErrorCode == 0) ClearByOffsetRingsTestSeam(target, PocketRingCount(depth, step), pen, step, params);
}

void PocketWithRingsAlt(int16_t, const std::string& target, TSpecialCuttingParams& params, float to, float radius,
                        float step, int16_t count, int16_t pen, char mode) {
    FirstPath(to, radius, pen, params);
    ClampRoundingAngle(params);
    CreateEmptyFileQuiet(InWorkFolder(kSecondRingFile));
    WriteOffsetRingsAlt(kFirstRingFile, target, kSecondRingFile, step, step, count, pen, mode, params);
    if (CalcErrorCode == kErrContourNoData) CalcErrorCode = 0;
}

void ClearInsideContours(const std::string& source, const std::string& target, TSpecialCuttingParams& params,
                         float step, float width, int16_t pen) {
    const double rings = step > 0 ? std::nearbyint(static_cast<double>(width) / step) : 1.0;
    const auto count = static_cast<int16_t>(std::clamp(std::isnan(rings) ? 1.0 : rings, 1.0, 100.0));
    ClampRoundingAngle(params);
    CreateEmptyFileQuiet(InWorkFolder(kSecondRingFile));
    CalcErrorCode = 0;
    if (OffsetSide(params) == 0) {
        CalcErrorCode = -2;  // no preview
        ReverseAllContours(InWorkFolder(source), -1);
        if (CalcErrorCode < 0) CalcErrorCode = 0;
    }
    CopyVectorFileConverting(InWorkFolder(source), InWorkFolder(target), true);
    WriteOffsetRings(source, target, kSecondRingFile, step, step, count, pen, 'E', params);
    if (CalcErrorCode == kErrContourNoData) CalcErrorCode = 0;
    CopyFileBytes(InWorkFolder(source), InWorkFolder(kSecondRingFile), true);
}

void PocketActiveByRadius(const std::string& target, TSpecialCuttingParams& params, int16_t pen, float radius,
                          float step) {
    if (radius < 0.01f) return;
    const ProgressOff progressOff;
    if (!RadiusPath(kActiveObjectsFile, target, radius, pen, params)) return;
    if (CalcErrorCode == 0) ClearByOffsetRingsTestSeam(target, 4, pen, step, params);
}

void WriteLineClearing(const std::string& target, int16_t count, int16_t pen, float step,
                       TSpecialCuttingParams& params) {
    ClampRoundingAngle(params);
    float startValue = 1.2f * step;
    CreateEmptyFileQuiet(InWorkFolder(kSecondRingFile));
    while (CalcErrorCode == 0) {
        LineClearingBatch(kFirstRingFile, target, kSecondRingFile, step, startValue, count, pen, params);
        if (CalcErrorCode != 0) break;
        LineClearingBatch(kSecondRingFile, target, kFirstRingFile, step, startValue, count, pen, params);
    }
    if (CalcErrorCode == kErrContourNoData) CalcErrorCode = 0;
}

void PocketWithHatch(int16_t, const std::string& target, const std::string& boundaryFile, float to, float radius,
                     float step, float, bool noBoundary, TSpecialCuttingParams& params, const TWorldRect& frame,
                     int16_t pen) {
    if (!PocketStart(target, boundaryFile, noBoundary, to, radius, params, frame, pen)) return;
    if (CalcErrorCode == 0) WriteLineClearing(target, 1, pen, 2.0f * step, params);
}

void OffsetThenHatch(const std::string& source, const std::string& target, TSpecialCuttingParams& params,
                     float radius, float hatchStep, int16_t pen) {
    const ProgressOff progressOff;
    if (radius <= 0.01f) {
        CalcErrorCode = 0;
        CopyFileBytes(InWorkFolder(source), InWorkFolder(kFirstRingFile), false);
    } else if (!RadiusPath(source, target, radius, pen, params)) {
        return;
    }
    if (hatchStep > 0.01f && CalcErrorCode == 0) WriteLineClearing(target, 1, pen, hatchStep, params);
}

}  // namespace zevo
