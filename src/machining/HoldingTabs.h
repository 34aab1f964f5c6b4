// Holding tabs (commands 854 and 860): a stretch of a closed contour of the current layer
// is cut less deep, so that a web of material keeps the part in the sheet. The stretch is
// the tab span (2 FrS + tab length); on it the points become 3D points at the tab depth
// (FEt - tab height). Placements: 1 the tab ends at the clicked point, 2 at the contour's
// start, 3 on every contour of the layer at once, 4 a narrow companion contour beside the
// clicked point. Settings: section 0 offsets 125 (length), 129 (height), 133 (placement).
//
// Messages: 42 empty layer, 2361 contour not longer than five tab spans, 1508 open contour,
// 2362 a 3D point inside the stretch, 3744/3745 the short form without generated paths,
// 508 with 1032, 1034 or 1505/978/2845 an unusable tool.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kMsgTabContourTooShort = 2361;
inline constexpr int16_t kMsgTabContourOpen = 1508;
inline constexpr int16_t kMsgTab3DPoint = 2362;

// The contour test of a picked contour: 0 when usable, else its message (2361 when its
// length of line and 3D point records is not more than five tab spans, 1508 when its ends
// differ).
int16_t CheckTabContour(const std::vector<TVectorRecord>& contour, float span);

// Placement 1: the contour started at the foot point (fx, fy) on the segment of records
// k - 1 and k and closed on it, its end raised over the span to the depth. Returns 0, or
// 2362 when a 3D point lies in the stretch (the path is then the rotated contour unraised).
int16_t MakeTabBeforePoint(const std::vector<TVectorRecord>& contour, int32_t k, float fx, float fy, float span,
                           float depth, float cuttingDepth, std::vector<TVectorRecord>& path);
// Placement 2 and 3: the contour whole, its line records at Z 0, its end raised over the
// span. A contour not longer than the span stays as it is (result 0).
int16_t MakeTabAtStart(const std::vector<TVectorRecord>& contour, float span, float depth,
                       std::vector<TVectorRecord>& path);

// Placement 4: stretch = the contour's piece of one span centred on the foot point (fx, fy)
// on the segment of records k - 1 and k (start A half a span before, end B half a span
// after, both interpolated, walking over the closing point where needed); companion = a
// closed contour 0.02 wide beside it: the stretch offset by -width, then the offset by
// -width - 0.02 reversed, closed on the first offset's start. companion stays empty when
// an offset gives nothing.
void MakeTabCompanion(const std::vector<TVectorRecord>& contour, int32_t k, float fx, float fy, float span,
                      float width, std::vector<TVectorRecord>& stretch, std::vector<TVectorRecord>& companion);

void RunHoldingTabs(uint8_t shortForm);
// Command 854.
void RunHoldingTabsCommand();
// Command 860.
void RunHoldingTabsShort();

}  // namespace zevo
