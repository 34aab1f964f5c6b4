#include "shell/HookRegistry.h"

#include "shell/MenuText.h"
#include "text/TextHooks.h"
#include "ui/NotAvailable.h"

namespace zevo {

void RegisterShellHooks() { MenuCaptionHook = FindMenuCaption; }

void RegisterAllHooks() {
    RegisterTextHooks();
    RegisterShellHooks();
}

}  // namespace zevo
