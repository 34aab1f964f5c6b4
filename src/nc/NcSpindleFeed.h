// Spindle-speed and feed words of NC output in the notation of each dialect.
#pragma once

#include <cstdint>

#include "nc/NcGeneratorState.h"
#include "nc/NcText.h"

namespace zevo {

// Message numbers of the warning about dialect 5's speed limit.
inline constexpr int16_t kMsgSpindleLimit = 2425;
inline constexpr int16_t kMsgSpindleLimitSet = 2426;

// Highest spindle speed written by any dialect (rpm).
inline constexpr float kMaxSpindleSpeed = 100000.0f;

// The spindle-speed words for CurrentSpeed. A speed above 100000 rpm, and a speed beyond
// a dialect's own limits (4: 54000; 5: 127, also in NextSpeed, with one warning box per
// pass; 48: 4800..60000), is clamped and the clamped value replaces the stored speed, so
// later blocks agree with the one written. A speed of 0 gives "S0 M22" in dialect 112 and
// nothing in the others. Dialect 80 writes its speed in rpm as "S" and the integer: its
// numbers are in inches, a speed is not.
NcText WriteSpindleSpeed(TNcGeneratorState& state);
// The feed word for LastFeed (m/min): nothing at 0.01 m/min or less; otherwise by dialect
// in m/min, mm/min, mm/s, 0.1 mm/s, micrometres per second or as a variable.
NcText WriteFeed(const TNcGeneratorState& state);

}  // namespace zevo
