#include "core/FilePassHooks.h"

namespace zevo {

Hook<void(const TVectorRecord&)> DrawPassRecordHook;
Hook<void(const TVectorRecord&)> DrawPassRecordMarkedHook;
Hook<bool()> PassEscapeHook;

}  // namespace zevo
