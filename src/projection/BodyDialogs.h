// The body panels of the poly-ring kind: a truncated cone (two diameters, a flank angle and
// a height) and a ring profile (a position, an arc radius, an arc height and a chord width).
// Each is a panel at the top right with a picture and four value rows; the value the others
// derive is shown on grey, the given ones on white. OK (or F1) stores section 5 and writes
// the body's half profile into kProjectionPathFile ("ProjAr08.TMP"); cancel (Abbruch or the
// right button) leaves the store and the file alone, the record in memory keeping what was
// typed.
//
// Cone:  height = tan (angle) x (base - top) / 2, or after the height is typed
//        angle = arctan (height / ((base - top) / 2)); equal diameters keep the angle.
//        Profile: op 11 at (0, max (h, 0)), op 10 at (top / 2, max (h, 0)) when top > 0,
//        op 10 at (base / 2, 0 when h > 0 else |h|).
// Ring:  width W = 2 sqrt (max (R^2 - (R - |H|)^2, 0)) after R or H; after W is typed
//        H = R - sqrt (max (R^2 - (W / 2)^2, 0.000001)) with the sign H had.
//        Profile: op 11 at 0, op 10 at (offset - W / 2, 0), then the arc of radius R over the
//        chord, bulging up for H >= 0, down for H < 0.
#pragma once

#include <vector>

#include "core/ProjectionSections.h"
#include "core/VectorRecords.h"

namespace zevo {

// The cone's height from its diameters and angle.
float ConeHeightFromAngle(const TProjectionRecord& record);
// The cone's angle (degrees) from its diameters and height; equal diameters give no angle:
// the angle stays as it was.
float ConeAngleFromHeight(const TProjectionRecord& record);
// The ring's chord width from its radius and height.
float RingWidthFromHeight(float radius, float height);
// The ring's height from its radius and width, signed like previousHeight.
float RingHeightFromWidth(float radius, float width, float previousHeight);

// The half profiles written at OK.
std::vector<TVectorRecord> ConeProfile(const TProjectionRecord& record);
std::vector<TVectorRecord> RingProfile(const TProjectionRecord& record);

// The panels; true when confirmed.
bool EditConeBody(TProjectionRecord& record);
bool EditTorusBody(TProjectionRecord& record);

}  // namespace zevo
