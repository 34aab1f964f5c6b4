/*
 * Defines the one instance of each hook, empty until it is filled.
 */
#include "core/FilePassHooks.h"

namespace zevo {

Hook<void(const TVectorRecord&)> DrawPassRecordHook;
Hook<bool()> PassEscapeHook;

}  // namespace zevo
