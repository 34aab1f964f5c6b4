// The outline of lines drawn with a width (DashesAndOutlines.h).
#include <algorithm>
#include <cmath>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/CrossingSplit.h"
#include "toolpath/DashesAndOutlines.h"
#include "toolpath/PathFiles.h"
#include "toolpath/PolylineOffset.h"

namespace zevo {

float OutlineCoordinateMargin(const std::string& fileName) {
    TExtentsPair2D bounds{};
    GetFileBounds2DQuiet(fileName, bounds);
    float largest = 0;
    if (bounds.Min.X <= bounds.Max.X)
        largest = std::max({std::fabs(bounds.Min.X), std::fabs(bounds.Min.Y), std::fabs(bounds.Max.X),
                            std::fabs(bounds.Max.Y)});
    if (largest > 5000) return 0.5f;
    if (largest > 500) return 0.05f;
    return 0.01f;
}

void OutlineLinesWithWidth(const std::string& sourceFile, const std::string& destinationFile, float width) {
    const std::string sides = WorkFilePath(kOutlineOffsetsFile);
    const std::string pieces = WorkFilePath(kScratchFile);
    // Stage 1: both sides of the lines; single points become squares on the first side.
    OffsetPolylinesOneSide(sourceFile, sides, kOffsetDraw | kOffsetCheckCorners | kOffsetQuiet | kOffsetPointSquares,
                           width / 2);
    OffsetPolylinesOneSide(sourceFile, pieces, kOffsetDraw | kOffsetCheckCorners | kOffsetQuiet, -width / 2);
    RecordList first, second;
    LoadRecordList(sides, first);
    LoadRecordList(pieces, second);
    first.insert(first.end(), second.begin(), second.end());
    WriteRecordList(sides, first);
    // Stage 2: cut where the sides cross, drop what comes too close to the lines, join.
    uint8_t status = 0;
    SplitAtCrossings(sides, pieces, status);
    if (status != 0) return;
    FilterFileByDistance(pieces, destinationFile, sourceFile, width / (OutlineCoordinateMargin(sourceFile) + 2));
    JoinOpenContours(destinationFile, kJoinKeepLinks | kJoinNoOpenMessage | kJoinGrowing, true, width / 2);
}

}  // namespace zevo
