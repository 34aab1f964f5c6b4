// The routine trace: which command routines of the loops' command tables were entered, by
// loop and code, since the last ResetRoutineTrace, and the last few entered in their order.
// The loops note each routine as they enter it; the menu crawl judges a menu line by it.
#pragma once

#include <cstdint>
#include <vector>

namespace zevo {

// The command loops that dispatch through a command table.
enum class TCommandLoop : uint8_t {
    Main = 0,             // the main loop (shell/Dispatcher.cpp)
    ReliefWorkspace = 1,  // the relief workspace (reliefmill/ReliefWorkspace.cpp)
    ReliefNavigator = 2,  // the relief navigator (shell/ReliefNavigator.cpp)
    Projection = 3,       // the projection workspace (projection/ProjectionWorkspace.cpp)
    Edit = 4,             // the edit dispatcher of the main loop (editing/EditCommands.cpp)
    FontEditor = 5,       // the font editor (shell/FontEditor.cpp)
    ContourClearing = 6,  // the contour-clearing workspace (shell/ContourClearingWorkspace.cpp)
    Photo = 7,            // the photo workspace (image/PhotoWorkspace.cpp)
    Image = 8,            // the image workspace (image/ImageWorkspace.cpp)
    MachineControl = 9,   // the machine-control window (machine/MachineControlWindow.cpp)
    SplineEditor = 10,    // the curve editor (drawing/SplineEditor.cpp)
    TextLineEditor = 11,  // the text-line editor (signs/TextLineEditor.cpp)
    TextWorkspace = 12,     // the text workspace's entry (signs/TextWorkspace.cpp)
    TextLineTools = 13,     // the text-line tools (signs/TextLineTools.cpp)
    ScaleWorkspace = 14,    // the scale workspace (signs/ScaleWorkspace.cpp)
    ScaleLabelEditor = 15,  // the scale's label editor (signs/ScaleLabelEditor.cpp)
    // The surface kinds of the projection workspace, each its own table (projection/
    // <Kind>Projection.cpp, <Kind>CommandTable()); the code names the row.
    SurfaceKind = 16,
};
inline constexpr int kCommandLoops = 17;

struct TRoutineEntry {
    TCommandLoop loop;
    uint16_t code;
};

// Notes that the loop entered the routine of the code's row.
void NoteRoutineEntered(TCommandLoop loop, uint16_t code);
// True when the loop entered the routine of the code's row since the last reset.
bool WasRoutineEntered(TCommandLoop loop, uint16_t code);
// The routines entered last (up to kRoutineTraceLength), oldest first.
inline constexpr int kRoutineTraceLength = 64;
std::vector<TRoutineEntry> LastRoutinesEntered();

void ResetRoutineTrace();

}  // namespace zevo
