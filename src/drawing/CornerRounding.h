// Rounding corners of contours of the current layer (command 630): each picked corner is
// replaced by a tangent arc of radius R, by an arc of radius R about the corner point, or
// by a straight chamfer, one corner per click until the right button.
//
// The radius R and the kind live in parameter-store section 0 (CornerRadius at byte 112,
// CornerKind at byte 116, core/GeneralSettings.h). The picked contour goes through the
// active-object buffer kActiveObjectsFile and, rebuilt in kRoundedCornerFile, comes back as
// the last contour of its layer; a corner that cannot be made (message 1285) leaves the
// contour as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// The corner kinds.
inline constexpr uint8_t kRoundingTangentArc = 1;
inline constexpr uint8_t kRoundingArcAboutPoint = 2;
inline constexpr uint8_t kRoundingChamfer = 3;

// The new points of the corner pc between the previous point pp and the next point pn: S1 on
// the incoming segment, the arc points (kinds 1 and 2) or nothing (kind 3), and S2 on the
// outgoing segment; op 10 and z 0 each. False (points empty) when the corner cannot be made:
// a segment shorter than 0.02 mm in both coordinates (0.01 for kind 2), pp and pn on one
// place, a turn back onto itself (kinds 1 and 3), or a tangent length longer than a segment
// (kinds 1 and 3).
bool CornerPoints(const TVectorRecord& pp, const TVectorRecord& pc, const TVectorRecord& pn, float radius,
                  uint8_t kind, std::vector<TVectorRecord>& points);

// The contour (its records from the op-11 start on) with the corner at record index
// replaced. Index 0, and the closing point of a closed contour, name the start corner of a
// closed contour: its previous point is record n - 2 and the rebuilt contour starts and
// ends at the first new point. False (out empty) when the corner cannot be made: as above,
// and a pick on either end of an open contour (no segment on one side).
bool RoundContourCorner(const std::vector<TVectorRecord>& contour, int32_t index, float radius, uint8_t kind,
                        std::vector<TVectorRecord>& out);

// The settings form (title message 116, picture "BogenFase"); false when it was cancelled
// or the radius is below 0.001. Confirmed values are stored in section 0.
bool EditCornerSettings();

// Command 630.
void RoundCorner();

}  // namespace zevo
