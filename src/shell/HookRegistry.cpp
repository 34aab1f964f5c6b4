#include "shell/HookRegistry.h"

#include "core/JobDatabase.h"
#include "image/ImageHooks.h"
#include "machining/MachiningHooks.h"
#include "nc/PathPreprocessing.h"
#include "relief/ReliefHooks.h"
#include "reliefmodel/ReliefModelHooks.h"
#include "reliefmill/ProjectionCommands.h"
#include "reliefmill/ReliefMillHooks.h"
#include "shell/MenuBar.h"
#include "shell/SettingsMenu.h"
#include "shell/InputLoop.h"
#include "shell/MenuText.h"
#include "text/TextHooks.h"
#include "toolpath/ArcFitting.h"
#include "toolpath/GridSnap.h"
#include "toolpath/ToolpathHooks.h"
#include "ui/CurrentLayer.h"
#include "ui/NotAvailable.h"
#include "ui/UiHooks.h"

namespace zevo {

void RegisterShellHooks() {
    // The caption the command log gives a code, else the menus'.
    MenuCaptionHook = [](uint16_t code) {
        std::string caption = CommandLogText(code);
        return caption.empty() ? FindMenuCaption(code) : caption;
    };
    // Resetting the layer files empties the job list with them.
    ClearJobDatabaseHook = ClearJobDatabase;
    // NC output snaps its copy of the path with the path library's grid snap.
    SnapAndCleanPathFileHook = [](const std::string& pathFile, int mode, float step) {
        SnapAndCleanPathFile(pathFile, static_cast<uint8_t>(mode), step);
    };
    // NC output fits arcs to the path before it writes the blocks.
    FitArcsToPolylinesHook = FitArcsToPolylines;
    // The command loops of the projection's surface kinds wait and run the shell's menus.
    ProjectionWaitForCommandHook = WaitForCommand;
    ProjectionSettingsMenuHook = RunSettingsMenu;
    ProjectionMenuSuffixHook = SetMenuItemSuffix;
    ProjectionPathLayerSwitchHook = DrawPathLayerSwitch;
}

void RegisterAllHooks() {
    RegisterUiHooks();
    RegisterTextHooks();
    RegisterToolpathHooks();
    RegisterReliefHooks();
    RegisterReliefModelHooks();
    RegisterMachiningHooks();
    RegisterReliefMillHooks();
    RegisterImageHooks();
    RegisterShellHooks();
}

}  // namespace zevo
