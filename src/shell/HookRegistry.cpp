#include "shell/HookRegistry.h"

#include "image/ImageHooks.h"
#include "reliefmodel/ReliefModelHooks.h"
#include "shell/MenuText.h"
#include "text/TextHooks.h"
#include "ui/NotAvailable.h"
#include "ui/UiHooks.h"

namespace zevo {

void RegisterShellHooks() { MenuCaptionHook = FindMenuCaption; }

void RegisterAllHooks() {
    RegisterUiHooks();
    RegisterTextHooks();
    RegisterReliefModelHooks();
    RegisterImageHooks();
    RegisterShellHooks();
}

}  // namespace zevo
