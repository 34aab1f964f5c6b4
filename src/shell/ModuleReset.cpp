#include "shell/ModuleReset.h"

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Drawing.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/RamFile.h"
#include "core/TimeFormat.h"
#include "core/VectorChannels.h"
#include "shell/ShellState.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {

// Order: the channels close their files before the window and the shell cells go.
void ResetAllModules() {
    ResetVectorChannels();
    ResetParamStore();
    ResetRamFiles();
    ResetMainWindow();
    ResetDrawing();
    ResetCodePage();
    ResetMessages();
    ResetCheckedFiles();
    ResetTimeFormat();
    ResetRedrawModes();
    ResetViewTransform();
    ResetShellState();
}

}  // namespace zevo
