// The view and the Escape key as the whole-file passes of core see them (curve
// flattening, layer validation, the closed/open contour split, doubled paths): a pass
// draws the records it writes and polls Escape between blocks through these hooks,
// which the view fills (ui/UiHooks.cpp). Empty, a pass draws nothing and is never
// cancelled.
#pragma once

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// One record with the world pen in the current drawing mode: ops 10 and 12 a line to
// (X, Y), ops 11 and 27 a move; other ops nothing (DrawRecordSimple).
extern Hook<void(const TVectorRecord& record)> DrawPassRecordHook;
// One record as the view shows it, with point marks and pen-up moves (DrawVectorRecord).
extern Hook<void(const TVectorRecord& record)> DrawPassRecordMarkedHook;
// True when the user pressed Escape and confirmed the cancel (EscapePressed, which then
// has set CalcErrorCode to 1).
extern Hook<bool()> PassEscapeHook;

}  // namespace zevo
