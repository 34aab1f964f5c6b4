/*
 * Reworks contours by passing them through a chain of work files, where the output of one step is
 * the input of the next. Both offset services build on OffsetStep and share the global
 * CalcErrorCode: a positive value keeps further steps from starting, so a chain ends at its first
 * failure. The clearing service needs no offsets; it splits a layer file into head and paths,
 * sorts the paths and links them on behind the head.
 */
#include "editing/ClearingServices.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/ContourSorting.h"
#include "toolpath/OffsetWrappers.h"
#include "ui/ErrorReporter.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

constexpr int16_t kMsgOpenContour = 1641;
constexpr int32_t kToolHeadRecords = 12;
// Twelve head records and at least three records of the paths behind them.
constexpr int32_t kFewestClearingRecords = 15;
// A triangle already needs four records: its start, two corners and the closing point back on the
// start.
constexpr size_t kFewestRoundedRecords = 4;
constexpr float kSamePoint = 0.001f;
constexpr int16_t kInnerPreviewColour = 8;
constexpr uint8_t kLeftSide = 0;
constexpr uint8_t kRightSide = 1;

std::string Work(const char* name) { return InWorkFolder(name); }

TSpecialCuttingParams ReadSpecialCuttingParams() {
    TSpecialCuttingParams p{};
    ReadParamSection(kSpecialCuttingSection, &p, sizeof p);
    return p;
}

// One offset step: source by distance on side into destination (created anew), preview
// in pen. True while no error is pending and the result holds more than one record.
bool OffsetStep(const char* source, const char* destination, uint8_t side, float distance, int16_t pen,
                TSpecialCuttingParams& p) {
    // An error still pending from an earlier step stops this one before the destination file is
    // emptied.
    if (CalcErrorCode > 0) return false;
    OffsetSide(p) = side;
    CreateEmptyFile(Work(destination));
    OffsetContourFile(source, destination, pen, distance, p);
    return CalcErrorCode <= 0 && GetRecordCount(Work(destination)) > 1;
}

// Each axis is tested by itself and Z is ignored, so points 0.0009 apart in both X and Y still
// count as the same.
bool SamePoint2D(const TVectorRecord& a, const TVectorRecord& b) {
    const float ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
    return std::fabs(ax - bx) < kSamePoint && std::fabs(ay - by) < kSamePoint;
}

// Rounds one collected contour; false when it is open (the walk ends).
bool RoundContour(const std::vector<TVectorRecord>& contour, float d, float angle) {
    // This also passes over the empty contour that the walk hands in when it meets its first start
    // record.
    if (contour.size() < kFewestRoundedRecords) return true;
    if (!SamePoint2D(contour.front(), contour.back())) {
        ShowWarning(GetMessageText(kMsgOpenContour, 39));
        CalcErrorCode = 1;
        return false;
    }
    if (!WriteVectorRecords(Work(kScratchFile), contour, false)) return false;
    TSpecialCuttingParams p = ReadSpecialCuttingParams();
    RoundingAngleDegrees(p) = angle;
    // Clears the error of the previous contour, which would otherwise stop the first step for this
    // one.
    CalcErrorCode = -1;
    // The three distances cancel out: with d = 2 the contour goes 2 to side 1, 4 to side 0 and 2
    // to side 1 again, so it ends where it began, with its corners changed by the rounding. The
    // third step can reuse the first step's file because its input is the second step's result.
    if (OffsetStep(kScratchFile, kPathBuildFile, kRightSide, d, static_cast<int16_t>(PlateColour), p) &&
        OffsetStep(kPathBuildFile, kFirstRingFile, kLeftSide, 2 * d, kInnerPreviewColour, p) &&
        OffsetStep(kFirstRingFile, kPathBuildFile, kRightSide, d, kInnerPreviewColour, p))
        CopyVectorFile(Work(kPathBuildFile), CurrentLayerFileName(), kCopyDraw, CurrentLayerPen());
    // Only code 1 ends the walk; after any other error this contour is dropped and the next one is
    // tried.
    return CalcErrorCode != 1;
}

}  // namespace

void SortLayerPathsForClearing(int16_t boundaryLayer, int16_t pen, float step) {
    const std::string paths = WLayerFileName(10);
    std::vector<TVectorRecord> records = LoadVectorRecords(paths);
    if (records.size() < static_cast<size_t>(kFewestClearingRecords)) return;
    const std::vector<TVectorRecord> body(records.begin() + kToolHeadRecords, records.end());
    if (!WriteVectorRecords(Work(kPathBuildFile), body, false)) return;
    records.resize(kToolHeadRecords);
    // The layer file is cut down to its head only after the paths have been written to the work
    // file, so a failed write above leaves the layer whole. With 15 records, 3 move to the work
    // file and 12 stay.
    if (!WriteVectorRecords(paths, records, false)) return;
    SortContoursByTravel(kPathBuildFile);
    LinkContoursInsideFile(kPathBuildFile, paths, WLayerFileName(boundaryLayer), step, pen, true, true);
}

// The second step starts from the result of the first and goes back across the original: a
// distance of 3 gives 3 on side 0, then 6 towards side 1, which ends 3 beyond the original on side
// 1.
void OffsetActiveContoursTwice(float distance) {
    TSpecialCuttingParams p = ReadSpecialCuttingParams();
    if (OffsetStep(kActiveObjectsFile, kPathBuildFile, kLeftSide, distance, static_cast<int16_t>(PlateColour), p) &&
        OffsetStep(kPathBuildFile, kFirstRingFile, kRightSide, 2 * distance, kInnerPreviewColour, p)) {
        HideSoftwareCursor();
        DrawVectorFile(Work(kPathBuildFile), platform::R2_COPYPEN, PlateColour, 0);
        CopyVectorFile(Work(kFirstRingFile), CurrentLayerFileName(), kCopyDraw, CurrentLayerPen());
        UpdateCurrentLayerRecordCount();
    }
    // Reached after a failed step too; an offset that merely vanished has no positive code and
    // ends without a report.
    if (CalcErrorCode > 0) ReportCalcError();
}

void CollectMillingPathStarts(const std::string& file, float distance, float roundingAngle) {
    const std::vector<TVectorRecord> records = LoadVectorRecords(InWorkFolder(file));
    // An op-11 record closes the collected contour and starts the next; of the other
    // records only lines (ops 10, 12) are collected. A contour is taken whole, however long.
    std::vector<TVectorRecord> contour;
    bool go = true;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            go = RoundContour(contour, distance, roundingAngle);
            if (!go) break;
            contour.assign(1, r);
        } else if (r.Op == op::Point || r.Op == op::Point3D) {
            contour.push_back(r);
        }
    }
    // A contour is rounded when the next start record appears, so the last one has no record to
    // trigger it and is handled here, unless the walk was ended.
    if (go) RoundContour(contour, distance, roundingAngle);
    // Contours rounded before an early end are already in the layer, so it is recounted in that
    // case as well.
    UpdateCurrentLayerRecordCount();
}

}  // namespace zevo
