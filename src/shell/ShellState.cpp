#include "shell/ShellState.h"

namespace zevo {

std::string ProgramFolder;
std::string WorkFolder;
uint16_t CommandCode = 0;
uint8_t CommandReady = 0;
uint8_t MenuBarFlags = 0;
uint16_t WorkspaceMode = 0;
bool CloseRequested = false;

void SetProgramAndWorkFolder(const std::string& folder) {
    std::string f = folder;
    for (char& c : f)
        if (c == '/') c = '\\';
    if (f.empty() || f.back() != '\\') f += '\\';
    ProgramFolder = f;
    WorkFolder = f;
}

void ResetShellState() {
    ProgramFolder.clear();
    WorkFolder.clear();
    CommandCode = 0;
    CommandReady = 0;
    MenuBarFlags = 0;
    WorkspaceMode = 0;
    CloseRequested = false;
}

}  // namespace zevo
