#include "shell/HookRegistry.h"

#include "shell/MenuText.h"
#include "ui/NotAvailable.h"

namespace zevo {

void RegisterShellHooks() { MenuCaptionHook = FindMenuCaption; }

void RegisterAllHooks() { RegisterShellHooks(); }

}  // namespace zevo
