/*
 * Offsets contours by d and then by twice the radius, which rounds the inside corners to what the
 * tool can follow. OffsetAndReturnPass appends the result to a file and MakeInlayContour leaves it
 * in kTurnedPathFile; both run OffsetOutAndBack, which calls OffsetWithRetries for each offset.
 * Errors travel in CalcErrorCode, where only positive values stop the work. The caller's params is
 * changed on the way and, when both offsets run, comes back with the side of the second.
 */
#include "machining/InlayOffsets.h"

#include <cmath>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PointReduction.h"
#include "ui/ErrorReporter.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr int32_t kErrNothingLeft = 100;
constexpr int32_t kErrWillNotClose = 103;
constexpr int32_t kEngineRunning = -2;
constexpr int kTries = 3;
constexpr float kSmallestRadius = 0.01f;
constexpr float kThinTolerance = 0.001f;
constexpr uint16_t kOutlineColour = 13;
constexpr float kDegrees = static_cast<float>(kPi / 180.0);

void Invert(uint8_t& side) { side = side == 0 ? 1 : 0; }

// Where the outline goes: appended to a file drawn in a pen, or written into
// kTurnedPathFile without drawing.
struct TPassTarget {
    std::string file;
    int16_t pen;
    bool outline;
};

// Steps shared by OffsetAndReturnPass and MakeInlayContour.
void OffsetOutAndBack(const TPassTarget& out, float radius, float d, const TCamJobRecord& job,
                      TSpecialCuttingRecord& params) {
    const std::string thinned = WorkFilePath(kActiveObjectsFile);
    // Emptied first, so an offset that stops before writing leaves no outline of an earlier call
    // behind.
    if (out.outline) CreateEmptyFile(WorkFilePath(kTurnedPathFile));
    if (std::fabs(radius) <= kSmallestRadius) {
        CopyVectorFile(thinned, out.file, kCopyDraw, out.outline ? kOutlineColour : static_cast<uint16_t>(out.pen));
        return;
    }
    ReadSpecialCuttingRecord(params);
    // Must follow the reading of the record, which would overwrite the job's values.
    params.AutoCorrA2 = job.RoundingAngle;
    params.CornerRoundAngle = job.RoundingAngle;
    params.ClimbMilling = job.Direction == 2 ? 1 : 0;
    const std::string first = WorkFilePath(kPathBuildFile);
    CreateEmptyFile(first);
    CalcErrorCode = 0;
    // The sign of d picks the side, and the engine gets a positive amount. The second offset runs
    // on the side used for d > 0, so the result lies at 2 * radius + d: radius 3 gives 3.5 for d =
    // -2.5 and 7 for d = 1.
    if (d < 0) {
        OffsetWithRetries(thinned, first, params, -d);
    } else if (d == 0) {
        CopyVectorFile(thinned, first, kCopyReplace, 0);
    } else {
        Invert(params.ClimbMilling);
        OffsetWithRetries(thinned, first, params, d);
        Invert(params.ClimbMilling);
    }
    if (CalcErrorCode <= 0 && GetRecordCount(first) > 1) {
        Invert(params.ClimbMilling);
        if (out.outline) {
            OffsetWithRetries(first, out.file, params, 2 * radius);
        } else {
            // Built in a file of its own, so that only a finished result is appended to the target
            // and drawn.
            const std::string back = WorkFilePath(kFirstRingFile);
            CreateEmptyFile(back);
            OffsetWithRetries(first, back, params, 2 * radius);
            if (CalcErrorCode <= 0 && GetRecordCount(back) > 1)
                CopyVectorFile(back, out.file, kCopyDraw, static_cast<uint16_t>(out.pen));
        }
    }
}

}  // namespace

// Stage 1: thin. Stage 2: the engine at the distance. Stage 3: the pieces connected at
// x; a 103 loosens the settings and goes back to stage 1.
void OffsetWithRetries(const std::string& source, const std::string& target, TSpecialCuttingRecord& params, float x) {
    float minimumTolerance = 0.001f;
    float distance = OffsetTolerance(PlateRect, x);
    const std::string thinned = WorkFilePath(kThinnedContoursFile);
    for (int tries = 1;; ++tries) {
        // Each try thins the source afresh, with a minimum tolerance of 0.001, then 0.002, then
        // 0.004.
        ReduceContourPoints(source, thinned, 0, kThinTolerance, -static_cast<float>(params.ReduceScaleMode), distance,
                            minimumTolerance);
        if (GetRecordCount(thinned) <= 3) {
            CalcErrorCode = kErrNothingLeft;
            return;
        }
        CalcErrorCode = kEngineRunning;
        OffsetContoursTestSeam(kThinnedContoursFile, params.ClimbMilling, distance, params.AutoCorrA2 * kDegrees,
                               static_cast<float>(kPi));
        if (CalcErrorCode > 0) return;
        CalcErrorCode = 0;
        OffsetContoursWithRetryTestSeam(kThinnedContoursFile, target, params.ClimbMilling, distance, x, PlateColour);
        // Only 103 is tried again; success, other errors and a third 103 leave with their code.
        if (CalcErrorCode != kErrWillNotClose || tries >= kTries) return;
        CalcErrorCode = 0;
        // The second try uses a distance a tenth larger, the third x * 1.001, which is 6.006 for x
        // = 6. An angle of 60 drops to 45, then 44, and stays lowered in params for the offset
        // that follows.
        distance = tries == 2 ? x * 1.001f : distance * 1.1f;
        params.AutoCorrA2 = params.AutoCorrA2 > 45.0f ? 45.0f : params.AutoCorrA2 - 1.0f;
        minimumTolerance = minimumTolerance < 0.01f ? minimumTolerance * 2.0f : minimumTolerance * 1.1f;
    }
}

void OffsetAndReturnPass(const std::string& target, int16_t pen, float radius, float d, const TCamJobRecord& job,
                         TSpecialCuttingRecord& params) {
    OffsetOutAndBack({target, pen, false}, radius, d, job, params);
    if (CalcErrorCode > 0) ReportCalcError();
    ClearStatusLine();
}

void MakeInlayContour(float radius, float d, const TCamJobRecord& job, TSpecialCuttingRecord& params) {
    OffsetOutAndBack({WorkFilePath(kTurnedPathFile), 0, true}, radius, d, job, params);
    // Negative codes become 0 because ClearInsideOutline starts only at exactly 0.
    if (CalcErrorCode > 0)
        ReportCalcError();
    else
        CalcErrorCode = 0;
    ClearStatusLine();
}

}  // namespace zevo
