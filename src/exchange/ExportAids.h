// Export aids (export code 3193): a menu of aids that act on the calculated paths before or
// instead of an export. It repeats after every action until it is cancelled:
//   1  the tools of the file              8  printing (as command 3232)
//   2  the layer report                   9  the vector listing of "VekAR1.TMP"
//   3  sorting the tool blocks           10  the 3D view of "VekAR1.TMP"
//   4  the machine HP-GL job list        11  the same zoomed
//   5  starting at a tool object         12  the milling simulation (tool records needed)
//   6  removing short segments           13  the work frame
//   7  rounding corners                  14  help
// Aids 1 to 3 act on the file handed to the menu, the others on "VekAR1.TMP".
//
// Two flags belong to one run of the menu: the paths were drawn over the plate (the aids
// that draw over the view reset it) and the corners were rounded (a second rounding in the
// same run is refused with warning 3102; leaving and opening the menu allows one more).
//
// Section 23 (TTravelCopySettings) keeps the minimum segment length (byte 4) and the corner
// distance (byte 21) that the two small forms ask.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// ---- Module state (one run of the menu) ------------------------------------------------------

extern bool ExportPathsDrawn;
extern bool ExportCornersRounded;

void ResetExportAids();

// ---- The aids -------------------------------------------------------------------------------

// 3193: the menu over the file.
void ShowExportAids(const std::string& fileName);
// Unless ExportPathsDrawn: the view redrawn on the plate without an active file and the file
// drawn over it in the pen colour of the current layer; then ExportPathsDrawn := true.
void DrawExportPathsOnce(const std::string& fileName);
// Asks the minimum segment length (0.001 ... 10 mm, stored in section 23) and removes
// shorter segments from "VekAR1.TMP"; a cancelled form changes nothing.
void RemoveShortSegmentsOfExport();
// Rounds the corners of "VekAR1.TMP" at the distance asked (through "VekAR2.TMP"), once per
// run of the menu; a second time shows warning 3102 and changes nothing.
void SmoothDrawingForExport();
// The corner distance form (0.001 ... 10 mm): false when cancelled, else the value is
// stored in section 23.
bool AskCornerDistance();

// Every choice menu of this module runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunExportAidsMenuTestSeam;

// ---- Routines of higher folders ---------------------------------------------------------------

// Machine control: the job list of the machine HP-GL output from a position (4), and the
// start at a tool object (5). Until the machine folder fills them each says that its
// command is not available yet.
extern Hook<void(const std::string& file)> ShowMachineHpglJobListHook;
extern Hook<void(const std::string& file)> StartFileAtToolObjectHook;
// Projection: Show3DLayerView (flags) of the 3D views (10, 11); not available until filled.
extern Hook<bool(uint8_t flags)> Show3DLayerViewHook;
// Image: the milling simulation of a path file (12); not available until filled.
extern Hook<void(const std::string& file)> ShowMillingSimulationHook;
// Shell: the side panel filled with its background after the vector listing (9); empty:
// nothing.
extern Hook<void()> ClearMenuPanelHook;

}  // namespace zevo
