// Lead-in and lead-out (command 853): a picked closed contour of the current layer is
// rewritten to start at the foot point of the click, entered by a tangential arc (kinds 1
// and 2, kind 2 also leaving by one) or by a ramp that descends along the contour (kind 3,
// or kind 4 with a sideways slant), with an optional slower feed over the last part of the
// contour. Settings: section 0 (offsets 67, 71, 75, 81, 134, 136) and section 35 (24, 28).
// Also the form of the plate-corner distances of the drill patterns.
//
// Messages: 42 empty layer, 1641 open contour, 2856 a segment without length, 508 with
// 1032, 978 or 1034 an unfit tool.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

struct TLeadSettings {
    int16_t Kind = 1;           // 1 tangential in, 2 in and out, 3 3D along the contour, 4 3D tangential
    int16_t Side = 1;           // 1 arc centre right of the contour's direction, 2 left
    float ArcAngle = 90;        // degrees
    float RadiusFactor = 2;     // arc radius in tip radii
    float EntryAngle = 30;      // degrees, ramp kinds
    float SideAngle = 1;        // degrees, kind 4
    float FeedPercent = 100;    // feed of the last part of the contour
    float ExitLength = 0;       // length of that part, mm (below 0.01: none)
};

// The lead path of a closed contour whose click fell on the segment of records k - 1 and k
// (0 and 1 when k is 0) at the foot point (fx, fy): the lead, the contour started at the
// foot point and closed on it, and the feed record when the feed is reduced.
void MakeLeadPath(const std::vector<TVectorRecord>& contour, int32_t k, float fx, float fy, const TLeadSettings& s,
                  const TToolRecord& tool, std::vector<TVectorRecord>& path);

// Command 853.
void RunLeadInOutCommand();


}  // namespace zevo
