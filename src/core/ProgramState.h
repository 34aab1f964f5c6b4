// The program state that every module reads: the program and work folders, the pending
// command and the loop that runs it, the state of the menus, the close request of the
// desktop and the view mode of the last redraw.
//
// The shell sets most of these cells (start-up, the command loops, the workspaces); any
// module may read them and commands set CommandCode themselves to chain a command.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// ---- Folders ---------------------------------------------------------------------------

// Folders with a trailing backslash, in the program's own notation (the platform
// maps backslashes to the file system's separators).
extern std::string ProgramFolder;
extern std::string WorkFolder;
// The name of a file in the work folder.
inline std::string WorkFilePath(const std::string& name) { return WorkFolder + name; }

// Sets both folders to the given folder (a trailing separator is added).
void SetProgramAndWorkFolder(const std::string& folder);

// ---- The command -----------------------------------------------------------------------

// The pending command: 0 none, 41 the default command of a click in the graphic area,
// 9900 + n a reference to menu block n, 9900 leaves the font editor, the machine control
// window and the contour-clearing workspace, 9998 the projection, relief, photo and
// raster-image workspaces, 9999 quits.
extern uint16_t CommandCode;
// 1 when the input loop has a chosen code.
extern uint8_t CommandReady;
// Bit 1 menu-bar entries active, 2 graphic-window buttons 5 to 7 active, 4 icon panel in
// use: 7 normally, 0 while a navigator step hides the menus, 4 in the relief navigator.
extern uint8_t MenuBarFlags;
// The loop that interprets keys and clicks: 0 main, 1 relief, 2 projection, 3 contour
// clearing, 4 raster image, 5 text and sign, 6 photo engraving; 65535 relief tools, 99
// contour-clearing steps, 261 the text-line editor.
extern uint16_t WorkspaceMode;
// The code DispatchCommand is running (0 outside it): workspaces and menus change
// CommandCode on the way.
extern uint16_t DispatchedCommand;
// Set by the window procedure when the desktop asks the window to close; the command
// wait turns it into the quit command 9999.
extern bool CloseRequested;

// The handles of the active objects are to be shown in the next pass of the command
// wait: set at the start of each wait, cleared when they are shown.
extern uint8_t HandlesPending;

// ---- The view ----------------------------------------------------------------------------

// The view mode of the last redraw (the mode given, without bit 0x80); 253 or 254 while
// the window shows something else (254 at start: nothing is redrawn before the first
// view exists).
extern uint8_t ViewMode;
// A change of the view made while a command waits: 1 changed through the toolbar or
// keys, 2 after a zoom at the cursor; 0 none. The shell uses further values of its own.
extern uint8_t ViewEvent;

// Start values of the cells above (both folders empty).
void ResetProgramState();

}  // namespace zevo
