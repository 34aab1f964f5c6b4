// The view and the Escape key as the whole-file passes of core see them (curve
// flattening, layer validation, the closed/open contour split): a pass draws the records
// it writes and polls Escape between blocks through these hooks, which the view fills
// (ui/UiHooks.cpp). Empty, a pass draws nothing and is never cancelled. (Records drawn as
// the view shows them, with point marks, go through DrawRecordHook of
// core/ServiceDisplay.h.)
#pragma once

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// One record with the world pen in the current drawing mode: ops 10 and 12 a line to
// (X, Y), ops 11 and 27 a move; other ops nothing (DrawRecordSimple).
extern Hook<void(const TVectorRecord& record)> DrawPassRecordHook;
// True when the user pressed Escape and confirmed the cancel (EscapePressed, which then
// has set CalcErrorCode to 1).
extern Hook<bool()> PassEscapeHook;

}  // namespace zevo
