// The summary of the machine and its job at the start of the machine-control window.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgSummaryTools = 2466;
inline constexpr int16_t kMsgSummarySpecialTools = 2467;
inline constexpr int16_t kMsgSummarySpindleTool = 2468;
inline constexpr int16_t kMsgSummaryToolChanger = 2469;
inline constexpr int16_t kMsgSummaryToolLength = 2470;
inline constexpr int16_t kMsgSummaryPathLength = 2721;
inline constexpr int16_t kMsgSummaryMaxDepth = 2722;
inline constexpr int16_t kMsgToolLengthModeFirst = 1579;  // modes 1, 2, 3: 1579, 1580, 1581

// What the summary shows of the job: the tools of the path file, those numbered 9000
// or more, the sum of their path lengths and their largest depth.
struct TJobSummary {
    int16_t ToolCount = 0;
    int16_t SpecialToolCount = 0;
    float PathLength = 0;
    float MaxDepth = 0;
};

// Nothing for the vhf, Gravograph and Roland 3D machines (types 4, 8, 9); otherwise a
// summary panel of seven rows: the tool in the spindle, the number of tools, the tool
// changer yes/no, the tool-length mode, the tools numbered 9000 or more (both label and
// value empty when there are none), the path length and the largest depth (3 decimals).
void ShowMachineSummary(const TMachineRecord& machine, const TJobSummary& job);

}  // namespace zevo
