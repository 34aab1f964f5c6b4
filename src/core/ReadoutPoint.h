// The point of the position readout (ui/PositionReadout.h): the point of a line that the
// user picked near it.
#pragma once

#include "core/VectorRecords.h"

namespace zevo {

// The point Q that divides the line from a to b in the ratio of the picked point's x-y
// distances dA to a and dB to b: Q = a + (b - a) x dA / (dA + dB), in x, y and z alike
// (the ratio of the distances, not the foot of the perpendicular). A pick exactly on both
// ends of a line of length 0 gives a. The result's op is a's.
void ReadoutPoint(const TVectorRecord& a, const TVectorRecord& b, float pickX, float pickY, TVectorRecord& q);

// True when the readout of the line a-b is in the plane: both ends are op-10 points.
inline bool IsPlaneReadout(const TVectorRecord& a, const TVectorRecord& b) {
    return a.Op == op::Point && b.Op == op::Point;
}

}  // namespace zevo
