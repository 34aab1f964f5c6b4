// Positions in millimetres turned into whole motor steps of a machine axis.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zevo {

// value / step as a whole number of steps, halves to the even neighbour. A step of 0 in a
// damaged record, or a value beyond the 32-bit range, is held at the range's end (0 for a
// quotient that is no number) instead of reaching an integer conversion out of range.
inline int32_t MotorSteps(float value, float step) {
    const double q = std::nearbyint(static_cast<double>(value / step));
    if (std::isnan(q)) return 0;
    if (q >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (q <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(q);
}

}  // namespace zevo
