// The raster image workspace: the command loop in which the user brings a picture into the
// scan raster (a picture file, an outside scanner program or the clipboard), cleans it up
// with the pixel tools and the raster filters, looks at it at any zoom and traces it into
// the current layer. Entered with command 9917 and from the navigators' scanner step,
// both with side-menu block 17. WorkspaceMode is 4 while it runs.
//
// States: the loop runs while CommandCode is below 9998; a trace sets 9998 (the workspace
// ends), the quit command 9999 ends it too and is left for the calling loop. Every round
// reports a pending CalcErrorCode once and clears it.
//
// The scanner: its path lives in parameter-store section 39 (a length byte and up to 255
// characters; empty: none). It starts from an argument vector of its path alone (never a
// shell) in the work folder, and the program waits until it ends or the main window is
// active again. It hands the picture over on the clipboard or as "HSCAN.PCX", "HSCAN.BMP"
// or "HSCAN.TIF" in the work folder (found without regard to case; the PCX is taken
// first); stale result files are deleted before it starts. A path that is not an
// executable file is refused with message 4144.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/CommandTable.h"


namespace zevo {

// "Not an executable program!"
inline constexpr int16_t kMsgNotAnExecutable = 4144;

// The state of a running scanner start back to none.
void ResetImageWorkspace();

// The workspace loop (see above).
void RunImageWorkspace(int16_t block);
// One command of the loop: the routine of the code's row in its command table (noted in
// the routine trace as TCommandLoop::Image); other codes do nothing.
void RunImageWorkspaceCommand(uint16_t code);
// The workspace's command table (core/CommandTable.h), for the menu check and the crawl.
std::span<const CommandRow> ImageCommandTable();

// The items of the scanner menu, in their order.
enum class ScannerMenuItem { Paste, Scan, Choose };
// The items the menu offers now: paste when the clipboard holds a picture, scan when a
// scanner program is set, choose always. A stored path whose file has gone is cleared in
// section 39 first.
std::vector<ScannerMenuItem> ScannerMenuItems();
// Command 8202: the scanner menu and the chosen item.
void RunScannerImport();
// The file selection of the scanner program; a chosen executable is stored in section 39.
void SelectScannerProgram();
// The scanner program's path from section 39 (empty when none is set).
std::string ScannerProgramPath();
void SetScannerProgramPath(const std::string& path);
// The name of the first existing of "HSCAN.PCX", "HSCAN.BMP", "HSCAN.TIF" in the current
// folder, as it is spelt there; false (and the name untouched) when none exists.
bool FindScannerResultFile(std::string& name);
// Runs the scanner program and loads what it left: the clipboard picture, else the first
// result file. False when the program was refused or could not be started.
bool RunScannerProgram(const std::string& path);
// The clipboard picture into "Scan0.TMP" and the descriptor; a pixel darker than half
// brightness is ink. False when the clipboard holds no picture.
bool PasteClipboardIntoScan();
// The workspace's status panel: the raster size, the resolution and the current layer.
void ShowScanInfo();

}  // namespace zevo
