/*
 * Holds the program-wide cells as plain globals; one routine gives both folders the same
 * normalised path, the other puts every cell back to its start value.
 */
#include "core/ProgramState.h"

namespace zevo {

std::string ProgramFolder;
std::string WorkFolder;
uint16_t CommandCode = 0;
uint8_t CommandReady = 0;
uint8_t MenuBarFlags = 0;
uint16_t WorkspaceMode = 0;
uint16_t DispatchedCommand = 0;
bool CloseRequested = false;
uint8_t HandlesPending = 0;
uint8_t ViewMode = 254;
uint8_t ViewEvent = 0;

void SetProgramAndWorkFolder(const std::string& folder) {
    std::string f = folder;
    for (char& c : f)
        if (c == '/') c = '\\';
    // An empty name becomes a single backslash.
    if (f.empty() || f.back() != '\\') f += '\\';
    ProgramFolder = f;
    WorkFolder = f;
}

// Repeats the initialisers above, so a new start value must be entered in both places.
void ResetProgramState() {
    ProgramFolder.clear();
    WorkFolder.clear();
    CommandCode = 0;
    CommandReady = 0;
    MenuBarFlags = 0;
    WorkspaceMode = 0;
    DispatchedCommand = 0;
    CloseRequested = false;
    HandlesPending = 0;
    ViewMode = 254;
    ViewEvent = 0;
}

}  // namespace zevo
