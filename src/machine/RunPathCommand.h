// The run commands of the machine-control window on the surveyed path file, and the
// checks made before anything moves.
//
//   mode 1  run from the start           mode 3  preview of the whole run
//   mode 2  run from a chosen start      mode 4  preview from a chosen start
//   mode 5  tool change outside a run
//
// A refused check returns to the window without opening the driver and stores nothing.
// After a run (modes 1, 2) and a tool change (mode 5) the machine record is stored in
// parameter section 22 with the values the run left in it (position, spindle tool,
// station lengths), also after an error of the run.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"

namespace zevo {

struct TPathRunContext;

// Message numbers.
inline constexpr int16_t kMsgRunRefused = 609;
inline constexpr int16_t kMsgSecondSpindle = 2325;
inline constexpr int16_t kMsgNoReferenceLength1 = 1240;
inline constexpr int16_t kMsgNoReferenceLength2 = 1241;
inline constexpr int16_t kMsgNoReferenceLength3 = 1593;
inline constexpr int16_t kMsgNoReferenceLength4 = 1594;
inline constexpr int16_t kMsgNoReferenceLength5 = 1595;
inline constexpr int16_t kMsgNoReferenceLength6 = 1596;
inline constexpr int16_t kMsgNoTools = 1243;
inline constexpr uint16_t kHelpToolTooLong = 7803;
inline constexpr int16_t kMsgVhfChanges = 1683;
inline constexpr int16_t kMsgVhfChangesByHand = 2716;
inline constexpr int16_t kMsgVhfContinue = 15;

inline constexpr int16_t kRunFromStart = 1;
inline constexpr int16_t kRunFromChosenStart = 2;
inline constexpr int16_t kPreviewWhole = 3;
inline constexpr int16_t kPreviewFromChosenStart = 4;
inline constexpr int16_t kToolChangeRun = 5;

// The tool changes of a run from StartTool up to the last tool before EndRecord: every
// tool whose T number differs from the one counted last (starting from T number 0).
int32_t CountToolChanges(const TPathRunContext& context);
// The checks; true to go on, each shows its own message when it refuses.
bool CheckSecondSpindleRun(const TMachineRecord& machine, const TPathRunContext& context, int32_t changes);
bool CheckSecondSpindleStart(const TMachineRecord& machine, const TPathRunContext& context);
bool CheckToolLengths(const TMachineRecord& machine, const TPathRunContext& context);
bool ConfirmVhfToolChanges(const TMachineRecord& machine, int32_t changes);
// The clearance a survey of the run is given: SurfaceClearance with SurfaceZeroMode 'J'.
float SurveyClearance(const TMachineRecord& machine);

void RunPathCommand(TMachineRecord& machine, TPathRunContext& context, int16_t mode);

}  // namespace zevo
