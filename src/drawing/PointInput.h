// Small point inputs shared by the constructions and the point edits:
//   - EditPointXYZ: the exact x, y and z of one point typed on one entry line;
//   - InputSnappedPoint: one point by a click (snapped with SnapMode) or by two numbers
//     typed on the status line;
//   - PickThreePointArc: one cubic Bezier segment: its start and end by click or typed
//     numbers, then its two inner control points dragged with a live preview of the curve
//     (status texts "Position b2" and "Position b3").
//
// While point snapping is off (SnapRadiusPixels 0) the cursor of the wait loops snaps to
// the guide lines. A right click cancels; MouseButtons keeps the button that ended the
// last wait for the caller to read.
#pragma once

#include <string>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kMsgEditPointXYZ = 1635;
inline constexpr int16_t kMsgCurveStart = 11;
inline constexpr int16_t kMsgCurveEnd = 12;

// The entry line holds the point's x, y and z with 3 decimals, one blank between them.
// False when the edit was cancelled (Esc or the right button): the point is unchanged.
// Otherwise true; two typed numbers make the point op 12 at (x, y, 0), three op 12 at
// (x, y, z); any other count of numbers leaves the point as it was.
bool EditPointXYZ(TVectorRecord& point);

// Shows the prompt and waits for a button (Enter and Esc count as the left and the right
// one). Exactly two typed numbers give the point (op 10) at those coordinates; otherwise
// it is the cursor snapped with SnapMode (op 10 when it snapped onto something, else 0).
// Only op, x and y are set; z stays. The cursor is hidden on return.
void InputSnappedPoint(const std::string& prompt, TVectorRecord& point);

// Start, control points and end of one cubic segment. Accepted: start op 16, the others
// op 10 (z of the control points copied from start and end). Cancelled at any step by the
// right button: start op 0 (the other records then hold what was placed so far).
void PickThreePointArc(TVectorRecord& start, TVectorRecord& control1, TVectorRecord& control2, TVectorRecord& end);

}  // namespace zevo
