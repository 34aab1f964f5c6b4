// The redraw of the graphics view by view mode.
//
// Every picture of the view is drawn from scratch: the area is cleared (by the fit of the
// view window), the plate is drawn, then what the view mode asks for, then the active
// objects in red on top. A command passes its view mode when it redraws; the mode of the
// last redraw stays in ViewMode so that a zoom or pan while the command waits can repeat
// the same kind of picture (RedrawForCursorMode).
//
// View modes (DrawViewContent): 0 all layers; 1, 11, 20 the active file in the current
// layer's pen; 2 guide lines, point marks, sign texts and all layers; 3 the work layers
// and the active file in the contrast colour; 4 the same with tool widths; 5 the relief
// under the layers; 6 and 19 nothing; 7 the relief alone; 8 the relief slope-shaded; 9
// the relief and the active file; 10 as 3 without point marks; 12 the scan raster under
// the layers; 13 the active file with tool widths; 14 the background picture under the
// layers; 15 to 18 and 25 relief views; 21 to 23 guide lines, grid and the active file;
// 24 the active file without colour records; 26 and above nothing. Bit 0x80 of a mode
// leaves the plate out.
//
// The relief, the tool-width drawing and the turning-sense fill belong to other modules;
// the view calls them through the hook cells below, which those modules fill (nullptr:
// nothing is drawn).
//
// Cells read here from other modules: PlateRect, ViewRequestRect (ui/ViewTransform.h),
// DisplayFlags (core/GeneralSettings.h), MaxLayer, CurrentLayer, LayerRecordCount
// (core/VectorChannels.h), LayerShown (core/LayerVisibility.h), PlateColour
// (ui/Palettes.h), ActiveBufferInUse (core/UndoStore.h), NumPaletteColours
// (core/MainWindow.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "ui/ViewTransform.h"

namespace zevo {

// ---- Module state ------------------------------------------------------------------

// ViewMode and ViewEvent are program state (core/ProgramState.h).
// 0 until the first RedrawInRect; while 0 every redraw fits PlateRect first.
extern uint8_t ViewInitialised;
// The flags every redraw passes to DrawVectorFile (byte 103 of parameter-store section
// 0; factory default 8, ignore colour records). Bit 0x80, set for a while by the plot
// output, keeps the header from being cleared after a redraw.
extern uint8_t LayerDrawFlags;
// Set to 1 by a redraw that drew the active objects; the main command loop opens the
// transform panel for them and clears it.
extern uint8_t ActiveObjectsShown;


// Work files the view draws.

// ---- Hooks of the folders above (empty: nothing is drawn) -----------------------------------

// The relief core: the working relief in the current view by its display mode, the bars
// at its corners, a relief file shaded (the working file or the background picture) and
// the working relief slope-shaded.
extern Hook<void()> DrawCurrentReliefHook;
extern Hook<void()> DrawReliefCornerMarksHook;
extern Hook<void(const std::string& name)> DrawReliefFileShadedHook;
extern Hook<void()> DrawReliefSlopeShadedHook;
// The scan raster: its descriptor loaded and the raster drawn in the current view.
extern Hook<void()> DrawScanRasterHook;
// The sign texts of "HS01.TMP" drawn as part of a redraw.
extern Hook<void()> DrawSignTextsHook;

// The tool-width drawing of a vector file (name, flags, colour; DrawVectorFileWithTool);
// a cancel shows as a positive CalcErrorCode.
extern TestSeam<void(const std::string& name, uint8_t flags, uint16_t colour)> DrawVectorFileWithToolTestSeam;

// ---- Redraw entry points ---------------------------------------------------------------

// The active file is a file of the work folder drawn on top of the content in the modes
// that say so (a bare name gets WorkFolder in front); an empty name draws nothing there.

// Redraws at the current zoom (ViewRequestRect); before the first view as RedrawInRect
// with PlateRect.
void RedrawView(const std::string& activeFile, uint8_t mode);
// Fits the rectangle (which clears the area and draws rulers and layer column), then
// DrawViewContent with LayerDrawFlags; ViewInitialised := 1.
void RedrawInRect(const std::string& activeFile, const TWorldRect& rect, uint8_t mode);
// The current view without an active file, after ChooseBackgroundMode; before the first
// view ShowWorldRect (PlateRect, mode).
void RefreshView(uint8_t mode);
// ChooseBackgroundMode, then RedrawInRect without an active file.
void ShowWorldRect(const TWorldRect& rect, uint8_t mode);
// The redraw callback of the zoom and pan at the cursor (RedrawHandler): the content of
// the current ViewMode without clearing or fitting and without clearing the header
// (kReselectFile in mode 3, kScratchFile in modes 10 and 11, mode 2 for 23, nothing in 6,
// 253 and 254).
void RedrawForCursorMode();

// ---- Content -------------------------------------------------------------------------------

// The plate and the content of one view mode (see above), then the active objects in
// red (ActiveObjectsShown := 1), the direction arrows of the current layer in the modes
// 2, 5, 12, 14 and 25 when DisplayFlags has 0x20, and ClearHeader unless flags has 0x80.
// ViewMode := mode without bit 0x80. Content after a cancelled file drawing is left out
// where the mode says "unless cancelled".
void DrawViewContent(const std::string& activeFile, uint8_t mode, uint8_t flags);
// Hides the cursor, draws the grid, CalcErrorCode := 0; then (flags bit 0x01: the work
// layers instead) every visible layer with records in its pen colour, the current layer
// last. Stops after a layer that left CalcErrorCode positive (cancelled with Esc); the
// current layer is then not drawn.
void RedrawAllLayers(uint8_t flags);
// Stored guide lines, stored point marks, the sign texts, then RedrawAllLayers.
void DrawOverlaysAndLayers(uint8_t flags);
// The work layers chosen in section 7 (bytes 54 ... 69), in the order of byte 53 (0: 0 up
// to 15, else 15 down to 0), in their pen colours; missing files are passed over.
void DrawWorkLayers();
// The same with tool widths (flags byte 52); CalcErrorCode := 0 first, stops when it
// becomes positive.
void DrawWorkLayersWithTool();

// ---- Guide lines and point marks ----------------------------------------------------------

// A dotted vertical line at x = c (or a horizontal one at y = c) across GraphicArea when
// c lies in the view window; nothing when c <= -10000. The line style is solid width 1
// afterwards.
void DrawGuideLine(bool vertical, int rop, uint16_t colour, float c);
// The guide lines of a 443-byte list (section 1 or 44 layout) in colour 1, when its
// switch byte (440) is set: the vertical ones up to the first value <= -10000, then the
// horizontal ones likewise.
void DrawGuideLines(const TGuideLines& list, int rop);
// DrawGuideLines of section 1 with rop 13.
void DrawStoredGuideLines();
// Marker kind 1 in colour 13 at each point of section 37 (at most 500).
void DrawStoredPointMarks();

// ---- Background -------------------------------------------------------------------------

// 0x02 relief shown, 0x01 besides the relief file holds more than 128 bytes and the
// palette at least 31 colours; 0x08 scan shown, 0x04 besides Scan0.TMP holds more than 4
// bytes; 0x20 background picture shown, 0x10 besides Hintergr.TMH holds more than 128
// bytes and the palette at least 31 colours.
uint8_t GetBackgroundState();
// Byte 6 of parameter-store section 58 is 3.
bool IsReliefLightShading();
// The view mode of the background that is switched on and present: 5 relief (its
// palette loaded: the ascending grey ramp for light shading, else the background
// picture's), 12 scan, 14 background picture (its palette loaded); otherwise mode
// AND 0x1F with the screen colour scheme applied again. LastCursorShape := 132 or 0 so
// that the next cursor drawing sets the platform cursor again.
void ChooseBackgroundMode(uint8_t& mode);

// ---- Active objects ------------------------------------------------------------------------

// Drops the active objects (undo snapshot of parts 3 first) and updates the view: a
// drawing of more than 20000 layer records only gets the objects painted over in
// PlateColour, a smaller one is refreshed in mode 2. Nothing when no objects are active.
void ClearActiveObjectsView();

void ResetRedrawModes();

}  // namespace zevo
