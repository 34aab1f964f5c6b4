// Start-up of ZEVO.
#include "core/MainWindow.h"
#include "core/SystemServices.h"
#include "platform/Platform.h"
#include "shell/ModuleReset.h"
#include "shell/ShellState.h"

int main(int argc, char** argv) {
    zevo::platform::Initialise(argc, argv);
    zevo::ResetAllModules();
    zevo::SetProgramAndWorkFolder(zevo::platform::ExecutableFolder());
    zevo::InitSystemLayer();
    zevo::CreateMainWindow(zevo::WS_MAXIMIZE, 0);
    zevo::OpenGraphicsContext();
    while (!zevo::CloseRequested) {
        zevo::PumpMessages();
        if (!zevo::CloseRequested) zevo::WaitForMessage();
    }
    zevo::DestroyMainWindow();
}
