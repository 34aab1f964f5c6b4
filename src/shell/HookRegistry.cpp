#include "shell/HookRegistry.h"

#include "image/ImageHooks.h"
#include "reliefmodel/ReliefModelHooks.h"
#include "shell/InputLoop.h"
#include "shell/MenuText.h"
#include "text/TextHooks.h"
#include "ui/NotAvailable.h"
#include "ui/UiHooks.h"

namespace zevo {

void RegisterShellHooks() {
    // The caption the command log gives a code, else the menus'.
    MenuCaptionHook = [](uint16_t code) {
        std::string caption = CommandLogText(code);
        return caption.empty() ? FindMenuCaption(code) : caption;
    };
}

void RegisterAllHooks() {
    RegisterUiHooks();
    RegisterTextHooks();
    RegisterReliefModelHooks();
    RegisterImageHooks();
    RegisterShellHooks();
}

}  // namespace zevo
