/*
 * Defines the hook objects shared by the core services and the ui, program-wide.
 */
#include "core/ServiceDisplay.h"

namespace zevo {

Hook<void(int32_t)> StartProgressHook;
Hook<void(int32_t)> StepProgressHook;
Hook<void(const TVectorRecord&)> DrawRecordHook;
Hook<void()> FlushDrawnRecordsHook;
Hook<void(const std::string&, uint16_t)> DrawFileHook;

}  // namespace zevo
