// A generated path that a pick command took out of its layer and writes back at the end:
// its twelve header records, the rest of the path, the rebuilt contour and the op-9 end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

// Renews the header of the block (its 12 header records first, the op-9 end last): the
// record count of the whole block into record 0 and the 2D extents of its points (ops 10,
// 11, 12) into records 0, 1 and 3, as a finished tool header holds them.
void RenewMovedPathHeader(std::vector<TVectorRecord>& block);

// Asks for the next click on a contour ("32"); false when the user ends the picking. The
// first click takes the undo snapshot of the current layer.
bool PickNextContour(bool& snapshot, TVectorRecord2D& pick);

// What one click took out of the layer.
struct TPickedContour {
    bool Found = false;   // a contour under the click went into the active-objects file
    bool InPath = false;  // it came out of a path: Block holds the path to write back
    std::vector<TVectorRecord> Block;  // the path's 12 header records and its other contours
};

// Takes the contour under the click out of the layer into the emptied active-objects file.
// On a path layer the whole path under the click comes out: its header and other contours
// into Block, its tool into tool. False when a path layer has no path under the click
// (nothing was taken).
bool TakePickedContour(const std::string& layer, bool pathMode, const TVectorRecord2D& pick, TToolRecord& tool,
                       TPickedContour& picked);

// Writes the contour back into the layer; when it came out of a path, behind the path's
// header and other contours, with the op-9 end and a renewed header.
void WritePickedContour(const std::string& layer, TPickedContour& picked, const std::vector<TVectorRecord>& contour);

// The segment of the picked contour (the active-objects file) nearest the click: k the
// index of its end that FindNearestInFile by segment gives, b the segment's end and
// (fx, fy) the foot of the click on it. False when the contour has no such segment.
bool NearestPickedSegment(const std::vector<TVectorRecord>& contour, const TVectorRecord2D& pick, int32_t& k,
                          int32_t& b, float& fx, float& fy);

}  // namespace zevo
