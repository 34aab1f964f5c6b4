// The software cursor and pointer tracking of the graphics view.
//
// An interactive command runs its own loop; each round calls one tracking step, then
// reads CursorWorldPos, MouseButtons and LastKeyCode. A step reads the pointer and the
// buttons, reads at most one key and acts on it (the keyboard stands in for the mouse:
// Enter, J, O, Y for the left button, Esc and N for the right one), turns the pointer
// into a world position (snapped to the grid while the grid is shown) and moves the XOR
// software cursor there. The loop ends on button 2 (accept) or 4 (cancel; Esc and N have
// also set CalcErrorCode to 1).
//
// TrackCursor is the plain step of the dialogs; TrackCursorWithReadout adds the wheel
// zoom, panning at the area's edges while Shift is held, and the X/Y readout in the
// 16-pixel strip at the top of the side-menu panel. F7 and F8 zoom about the cursor in
// both steps. A zoom at the cursor ends with ViewEvent 2.
//
// Cells read here from other modules: GraphicArea, MenuPanelRect, IconPanelRect,
// MenuPanelLeft, PlateRect and the transform (ui/ViewTransform.h), HeaderHeight
// (ui/Panels.h), GridVisible (ui/ViewFurniture.h), GridStepX, GridStepY, MenuPanelStyle
// (core/GeneralSettings.h), ViewMode and ViewEvent (ui/RedrawModes.h), CommandReady and
// WorkspaceMode (core/ProgramState.h), the cursor cells of core/ScreenPixels.h and the input
// cells of core/MainWindow.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MainWindow.h"
#include "core/VectorRecords.h"
#include "ui/ViewTransform.h"

namespace zevo {

// ---- Module state ------------------------------------------------------------------

// The world position of the cursor: op 0, X and Y in mm; Z is not touched.
extern TVectorRecord CursorWorldPos;
// The key read in the last tracking step (upper-cased character, scan code of an
// extended key, 128 + character for Alt keys), 255 for none.
extern uint8_t LastKeyCode;
// 1 when LastKeyCode holds the scan code of an extended key.
extern uint8_t LastKeyExtended;
// 1 at start; 0 while an export or output menu runs, which switches the zoom at the
// cursor off (a wheel movement is then dropped without effect).
extern uint8_t WheelZoomEnabled;
// 1 while a command steps a value of its own with the wheel: the tracking steps leave
// MouseWheelDelta to it (no zoom at the cursor). 0 at start.
extern uint8_t WheelKeptForCommand;
// The callbacks that start-up installs: the redraw of the view's content after a zoom or
// pan at the cursor (RedrawForCursorMode of ui/RedrawModes.h, the seam's real routine)
// and the help shown on F9 while a command is chosen (none until then).
extern TestSeam<void()> RedrawHandler;
extern Hook<void()> HelpHandler;
// The tool tip the graphics toolbar shows, -1 for none; the readout is drawn only at -1.
extern int16_t ToolTipIndex;

// ---- Tracking steps -----------------------------------------------------------------

// One step without readout and without wheel handling.
void TrackCursor();
// One step with the wheel zoom, edge panning while Shift is held, and the X/Y readout.
void TrackCursorWithReadout();
// TrackCursorWithReadout for a command's polling loop: when the step brought nothing new
// (no key, no move, the same buttons, no view event, no queued key) it waits for the next
// message, so that the loop neither spins nor misses input.
void TrackCursorWithReadoutOrWait();
// Reads one key into LastKeyCode and acts on it (see the .cpp for the key map); keeps
// the pointer position (x, y) within -5 ... ScreenWidth and -5 ... GraphicArea.Y2 + 5
// and moves the pointer there when it was outside. Esc and N set CalcErrorCode to 1.
void ReadTrackKey(int16_t& x, int16_t& y);
// HelpHandler, then LastKeyCode := 255.
void CallFunctionKeyHook();

// ---- Zoom and pan at the cursor -------------------------------------------------------

// Zooms by 1.5 about CursorWorldPos (in: the half sizes divided by 1.5, each at least
// 0.001 mm; out: multiplied by 1.5) and redraws by ViewMode: RedrawHandler for the view
// modes 0, 2, 3, 5, 7, 8, 14 and 23, nothing for 1 and 4; in every other mode the view
// stays cleared, the pointer is not moved and ViewEvent is not set. Otherwise the
// pointer follows the cursor and ViewEvent := 2. Nothing at all when WheelZoomEnabled
// is 0, WorkspaceMode is 2, 4 or 99, or ViewMode is 6.
void ZoomAtCursor(bool zoomIn);
// One zoom step for a pending MouseWheelDelta (1 ... 32767 in, -32767 ... -1 out,
// however large), which is then 0; 0 and -32768 do nothing.
void HandleWheelZoom();
// A view of the same size centred on CursorWorldPos, redrawn through RedrawHandler;
// the pointer is put on the cursor; waits 100 ms so that panning goes in steps.
void CentreViewOnCursor();

// ---- Coordinate readout ---------------------------------------------------------------

// The readout box in the strip at the top of the side-menu panel (from MenuPanelLeft to
// ScreenWidth, 16 pixels from MenuPanelRect.Y1), with the labels "X" and "Y" when asked.
void DrawCoordinateBox(bool withLabels);
// The value in 8 characters (longer when needed, cut to 10) with 2 decimals from 1000
// on, 3 from 100, 4 from 10 and 5 below (negative values too), judged by the rounded
// value.
std::string FormatCoordinate(float value);

// ---- Menu area ------------------------------------------------------------------------

// Whether (CursorX, CursorY) lies over the menu panels that MenuPanelStyle counts: 1 the
// side-menu panel, 2 the icon panel, 3 both; other values none. The left 10 pixels of a
// panel do not count, edges included otherwise.
bool IsCursorOverMenu();
// Over the menu: state 0 becomes 2, other states stay. Not over: state := 0. A command
// loop so sees 2 once when the pointer moves onto the menu panels.
void CheckCursorOverMenu(int16_t& state);

// PrepareCircleTable (declared in ui/ViewTransform.h, which calls it) is defined here.

// Cursor steps until no mouse button is held (waiting for the next message between steps).
void TrackUntilButtonsReleased();
void ResetCursorTracking();

}  // namespace zevo
