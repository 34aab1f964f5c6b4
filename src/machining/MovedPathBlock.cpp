/*
 * Takes a clicked contour out of its layer and later writes its rebuilt form back, together with
 * the rest of the path it belonged to. The click comes from PickNextContour; TakePickedContour
 * moves the contour into the active-objects file and the path's remainder into Block;
 * WritePickedContour adds both to the layer again. Between take and write the path is missing from
 * the layer, so a caller that drops Block loses it.
 */
#include "machining/MovedPathBlock.h"

#include <algorithm>
#include <limits>

#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "tooltable/ToolLibrary.h"
#include "ui/ContourPick.h"
#include "ui/PointInput.h"

namespace zevo {

void RenewMovedPathHeader(std::vector<TVectorRecord>& block) {
    if (block.size() < 13) return;
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (size_t i = 12; i < block.size(); ++i) {
        const TVectorRecord& r = block[i];
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        minX = std::min(minX, +r.X);
        maxX = std::max(maxX, +r.X);
        minY = std::min(minY, +r.Y);
        maxY = std::max(maxY, +r.Y);
    }
    // Without a point behind the header the limits are still crossed, and the old header stays
    // rather than taking over the start values.
    if (maxX < minX) return;
    block[0].X = minX;
    block[0].Y = minY;
    // The count covers the whole block: 12 header records, 5 of contours and the end make 18.
    block[0].Z = IntToFloatBits(static_cast<int32_t>(block.size()));
    block[1].X = maxX;
    block[1].Y = maxY;
    block[1].Z = minX;
    block[3].Y = minY;
}

bool PickNextContour(bool& snapshot, TVectorRecord2D& pick) {
    pick = TVectorRecord2D{};
    InputPoint(GetMessageText(32, -39), pick);
    // Ending before the first pick takes no undo snapshot. The caller keeps the flag over its
    // clicks, so one snapshot covers the series.
    if (pick.Op == 0 || pick.Op == 255) return false;
    if (!snapshot) {
        TakeUndoSnapshot(kUndoCurrentLayer);
        snapshot = true;
    }
    return true;
}

bool TakePickedContour(const std::string& layer, bool pathMode, const TVectorRecord2D& pick, TToolRecord& tool,
                       TPickedContour& picked) {
    picked = TPickedContour{};
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    uint8_t found = 0;
    if (pathMode) {
        const std::string rest = WorkFilePath(kTurnedPathFile);
        TPathInfoRecord info{};
        CreateEmptyFile(rest);
        TakeContourAtWithInfo(layer, rest, pick, kTakeBySegment | kTakeRemove, found, info);
        if (!found) return false;
        // The second take works on the lifted path in its work file: the clicked contour goes to
        // the active objects, the others stay behind for Block.
        TakeContourAt(rest, pick, kTakeBySegment | kTakeRemove, found);
        ReadToolFromRecords(info.Slots, 12, tool);
        picked.Block.assign(info.Slots, info.Slots + 12);
        const std::vector<TVectorRecord> others = LoadVectorRecords(rest);
        picked.Block.insert(picked.Block.end(), others.begin(), others.end());
        picked.InPath = true;
    } else {
        TakeContourAt(layer, pick, kTakeBySegment | kTakeRemove, found);
    }
    picked.Found = found != 0;
    return true;
}

void WritePickedContour(const std::string& layer, TPickedContour& picked, const std::vector<TVectorRecord>& contour) {
    if (!picked.InPath) {
        WriteVectorRecords(layer, contour, true);
        return;
    }
    std::vector<TVectorRecord>& block = picked.Block;
    block.insert(block.end(), contour.begin(), contour.end());
    block.push_back({op::PathEnd, 0, 0, 0});
    RenewMovedPathHeader(block);
    WriteVectorRecords(layer, block, true);
}

bool NearestPickedSegment(const std::vector<TVectorRecord>& contour, const TVectorRecord2D& pick, int32_t& k,
                          int32_t& b, float& fx, float& fy) {
    // The segment nearest the click, not the point: a click in the middle of a long edge
    // lies nearer to one of its corners than to any other point, and the corner's incoming
    // edge is then not the edge that was clicked.
    TVectorRecord2D nearest = pick;
    k = 0;
    FindNearestInFile(WorkFilePath(kActiveObjectsFile), nearest, k, kNearestBySegment);
    // k names the end of a segment: 4 means records 3 to 4, while 0 has no record before it and is
    // read as segment 0 to 1.
    const int32_t a = k == 0 ? 0 : k - 1;
    b = k == 0 ? 1 : k;
    fx = 0;
    fy = 0;
    return b < static_cast<int32_t>(contour.size()) && NearestPointOnSegment(contour[a], contour[b], pick.X, pick.Y, fx, fy);
}

}  // namespace zevo
