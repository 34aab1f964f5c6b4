/*
 * Turns the active contours into a pocket in three moves of files: orient them by nesting into a
 * work file, copy that over the active objects as the engine's input, then copy the engine's
 * result over them. The original records wait in memory until the engine has finished without an
 * error.
 */
#include "toolpath/ActiveOffsetFill.h"

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/OffsetDistance.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/OffsetWrappers.h"
#include "tooltable/ToolTable.h"
#include "ui/ErrorReporter.h"

namespace zevo {

namespace {

constexpr int16_t kMsgNoActiveObjects = 82;
constexpr float kFillFactor = 0.55f;
// The rings cut nothing below this distance.
constexpr float kSmallestDistance = 0.01f;
constexpr int16_t kNoPreview = -1;

}  // namespace

bool OffsetAndFillActive() {
    const std::string active = InWorkFolder(kActiveObjectsFile);
    if (ActiveBufferInUse == 0 || GetRecordCountQuiet(active) < 1) {
        ShowErrorMessage(kMsgNoActiveObjects);
        return false;
    }
    float distance = GetCurrentToolEffectiveRadius();
    AskOffsetDistance(distance);
    // Negated so that NaN is refused as well.
    if (!(distance >= kSmallestDistance)) return false;

    // Outer contours counter-clockwise and holes clockwise, so that the left side (0)
    // is the inside everywhere.
    const std::string oriented = InWorkFolder(kOrientedContoursFile);
    CreateEmptyFile(oriented);
    OrientContoursByNesting(active, oriented, 0, 0, 0);
    // A closed triangle already takes four records, a start and three lines.
    if (GetRecordCountQuiet(oriented) < 4) return false;

    // The pocket reads the active objects: they are set aside and put back on failure.
    const std::vector<TVectorRecord> former = LoadVectorRecords(active);
    CopyFileBytes(oriented, active, false);
    TSpecialCuttingParams params{};
    ReadParamSection(kSpecialCuttingSection, &params, sizeof params);
    // Overrides the side in this local copy only.
    OffsetSide(params) = 0;
    const std::string result = InWorkFolder(kCentredPathFile);
    CreateEmptyFile(result);
    // The engine reports through this variable, so an older error would look like its failure.
    CalcErrorCode = 0;
    // A distance of 2 puts the rings 1.1 apart.
    PocketActiveByRadius(kCentredPathFile, params, kNoPreview, distance, kFillFactor * distance);
    if (CalcErrorCode != 0) {
        WriteVectorRecords(active, former, false);
        ReportCalcError();
        return false;
    }
    CopyFileBytes(result, active, false);
    return true;
}

}  // namespace zevo
