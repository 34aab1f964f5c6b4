// The pattern menu of the relief workspace (relief command 1736): ten pattern tools, each
// started for a new application (run flag 1).
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kReliefPatternMenuCommand = 1736;
inline constexpr int kReliefPatternMenuItems = 10;

using TReliefPatternToolEntry = void (*)(uint16_t runFlag);

// The tool of menu item 1 .. 10; nullptr for any other item.
TReliefPatternToolEntry ReliefPatternToolOf(int item);
// The menu at the right edge, 32 pixels above the cursor; the chosen tool runs with flag 1.
void RunReliefPatternMenu();
void RegisterReliefPatternMenu();

}  // namespace zevo
