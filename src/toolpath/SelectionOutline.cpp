/*
 * Builds the outline of a drawing by passing it through a chain of work files, where each step
 * reads what the one before it wrote. The destination is written last, so it may be the same file
 * as the source, as it is for the active objects.
 */
#include "toolpath/SelectionOutline.h"

#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/CrossingSplit.h"
#include "toolpath/GridSnap.h"
#include "toolpath/PolylineOffset.h"

namespace zevo {

namespace {

constexpr float kSnapStep = 0.0005f;
constexpr uint8_t kOffsetFlags = 3;   // draw the offsets, count and report impossible corners
constexpr uint8_t kJoinFlags = 7;
constexpr float kOutlineDistance = 2.0f;  // of command 712, mm

}  // namespace

void OutlineDrawing(const std::string& source, const std::string& destination, float distance) {
    const std::string offsets = WorkFilePath(kOutlineOffsetsFile);
    const std::string split = WorkFilePath(kScratchFile);
    const std::string pieces = WorkFilePath(kOutlinePiecesFile);
    // This changes the source file itself, even when no outline comes out in the end.
    SnapAndCleanPathFile(source, 0, kSnapStep);
    // A negative distance offsets to the right of each polyline: outside a
    // counter-clockwise contour.
    OffsetPolylinesOneSide(source, offsets, kOffsetFlags, -distance);
    uint8_t status = 0;
    SplitAtCrossings(offsets, split, status);
    if (status != 0) return;
    // The limit is one snap step short of the distance, 1.9995 for 2 mm, so that rounding does not
    // cost pieces lying right at the offset distance.
    FilterFileByDistance(split, pieces, source, distance - kSnapStep);
    JoinOpenContours(pieces, kJoinFlags, true, distance);
    if (GetRecordCount(pieces) > 0) CopyVectorFile(pieces, destination, kCopyReplace, 0);
}

void OutlineActiveAtDistance() {
    // Taken before the outline, which already alters the active objects when it snaps them.
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    OutlineDrawing(WorkFilePath(kActiveObjectsFile), WorkFilePath(kActiveObjectsFile), kOutlineDistance);
}

}  // namespace zevo
