// The relief display and save settings form (relief command 1782): the save format of the
// relief (section 58 byte 5, yes = packed), the dialog for a new relief (byte 4, shown
// inverted: yes = the size and resolution dialog, byte 4 = 0) and the slope factor index
// (byte 7, 1 to 5).
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kReliefDisplaySettingsCommand = 1782;

// Messages of the form: caption and the three labels.
inline constexpr int16_t kMsgReliefSettingsCaption = 1282;
inline constexpr int16_t kMsgSavePacked = 1283;
inline constexpr int16_t kMsgNewReliefBySize = 2611;
inline constexpr int16_t kMsgSlopeFactor = 2914;

// Reads section 58 and runs the form; unless it was cancelled, bytes 5, 4 and 7 take the
// values (each rounded) and section 58 is written back.
void EditReliefDisplaySettings();

}  // namespace zevo
