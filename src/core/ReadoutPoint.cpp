#include "core/ReadoutPoint.h"

#include <cmath>

namespace zevo {

void ReadoutPoint(const TVectorRecord& a, const TVectorRecord& b, float pickX, float pickY, TVectorRecord& q) {
    const double dA = std::hypot(static_cast<double>(pickX) - a.X, static_cast<double>(pickY) - a.Y);
    const double dB = std::hypot(static_cast<double>(pickX) - b.X, static_cast<double>(pickY) - b.Y);
    q = a;
    // A line of length 0 under the pick: both distances are 0 and a is the point.
    if (!(dA + dB > 0)) return;
    const double f = dA / (dA + dB);
    q.X = static_cast<float>(a.X + (static_cast<double>(b.X) - a.X) * f);
    q.Y = static_cast<float>(a.Y + (static_cast<double>(b.Y) - a.Y) * f);
    q.Z = static_cast<float>(a.Z + (static_cast<double>(b.Z) - a.Z) * f);
}

}  // namespace zevo
