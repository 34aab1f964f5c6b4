#include "shell/ModuleReset.h"

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/RamFile.h"
#include "core/TimeFormat.h"
#include "core/VectorChannels.h"
#include "shell/ShellState.h"
#include "ui/RedrawModes.h"

namespace zevo {

// Order: the channels close their files before the window and the shell cells go.
void ResetAllModules() {
    ResetVectorChannels();
    ResetParamStore();
    ResetRamFiles();
    ResetMainWindow();
    ResetMessages();
    ResetCheckedFiles();
    ResetTimeFormat();
    ResetRedrawModes();
    ResetShellState();
}

}  // namespace zevo
