// What the core services show while they work: the progress bar of a long file
// operation, and records drawn in the view as a copy or a pick passes them. The view and
// the progress bar belong to the ui, which fills these hooks (RegisterUiHooks); while
// they are empty the services work unseen.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// The progress bar: a run over total units starts; the run has reached position.
extern Hook<void(int32_t total)> StartProgressHook;
extern Hook<void(int32_t position)> StepProgressHook;

// A record drawn in the view with the current drawing mode (pen, fill) of core/ScreenPixels.h;
// the polygon collected from filled contours is drawn out by the flush.
extern Hook<void(const TVectorRecord& record)> DrawRecordHook;
extern Hook<void()> FlushDrawnRecordsHook;
// A whole vector file drawn in the view in one colour, its colour records ignored.
extern Hook<void(const std::string& name, uint16_t colour)> DrawFileHook;

}  // namespace zevo
