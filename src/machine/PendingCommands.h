// Commands of the machine-control window whose routines are not built yet. Each shows that
// the command is not available yet (ShowCommandNotAvailable) and changes nothing; the
// module that builds the routine removes its entry here. Each has the signature of the
// routine it stands for, so that the window's call changes only its name.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"

namespace zevo {

struct TPathRunContext;

// 3228: RunProbeAndMillMenu (machine copy, run context).
void RunProbeAndMillMenuNotAvailable(TMachineRecord& machine, TPathRunContext& context);
// Button 1 of the clamp menu (3211): RunZeroPointDialog (machine copy, run context).
void RunZeroPointDialogNotAvailable(TMachineRecord& machine, TPathRunContext& context);

}  // namespace zevo
