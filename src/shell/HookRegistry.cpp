#include "shell/HookRegistry.h"

#include "core/JobDatabase.h"
#include "image/ImageHooks.h"
#include "reliefmodel/ReliefModelHooks.h"
#include "shell/MenuText.h"
#include "text/TextHooks.h"
#include "ui/CurrentLayer.h"
#include "ui/NotAvailable.h"
#include "ui/UiHooks.h"

namespace zevo {

void RegisterShellHooks() {
    MenuCaptionHook = FindMenuCaption;
    // Resetting the layer files empties the job list with them.
    ClearJobDatabaseHook = ClearJobDatabase;
}

void RegisterAllHooks() {
    RegisterUiHooks();
    RegisterTextHooks();
    RegisterReliefModelHooks();
    RegisterImageHooks();
    RegisterShellHooks();
}

}  // namespace zevo
