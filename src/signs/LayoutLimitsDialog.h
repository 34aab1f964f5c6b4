// The layout limits: the plate rectangle PlateRect (the sheet the job is laid out on) and
// its display extras PlateMargins (core/ScreenLayout.h), edited in one panel.
//
// The panel (X 0 ... 496, Y 48 ... 344 on the screen) lists twelve rows: the limits, as
// four coordinates (free origin) or as width and height with the origin on one of nine
// places of the rectangle (the origin grid), the switches of the margin rectangle, the
// centre lines and the origin mark, the four margins and the frame switch. Four action
// buttons fit limits and drawing to each other.
//
// Cells read here from other modules: PlateRect, PlateMargins, DisplayFlags, CurrentLayer,
// MaxLayer; the parameter store's section 3.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"
#include "editing/LayoutTransforms.h"

namespace zevo {


// Mode bits of ShowLayoutLimitsDialog.
inline constexpr uint8_t kLayoutNoFrameSwitch = 1;  // the frame switch row is not offered
inline constexpr uint8_t kLayoutNoMargins = 2;      // the margin rows are not offered
inline constexpr uint8_t kLayoutNoActions = 4;      // the four action buttons are disabled
inline constexpr uint8_t kLayoutOriginGrid = 8;     // the origin grid is shown
inline constexpr uint8_t kLayoutNoRedraw = 128;     // no view of the limits after OK

// The origin's place on PlateRect: per axis 1 when |min| < 0.001, else 2 when the centre
// is within 0.001 of 0, else 3 when |max| < 0.001, else 0. Returns 0 when either axis is
// 0, otherwise 'L' (76), 'Z' (90) or 'R' (82) for the horizontal class plus 64 x (vertical
// class - 1): 76 bottom left ... 154 centre ... 210 top right. Changes nothing.
uint8_t ClassifyLayoutFormat();

// Min and max are swapped where min is the larger. A side below 0.001 puts `kept` back
// into PlateRect and shows the error "limits too small" (returns false). Otherwise
// DisplayFlags takes its bits 0x30 and the other bits from section 3, bit 0x40 set exactly
// when PlateRect's flag byte is 1; that byte goes to section 3, then SavePlateSettings
// stores limits and margins and renews the title line (returns true).
bool StoreLayoutLimits(const TWorldRect& kept);

// The box of the drawing with its text objects (all layers when allLayers, else the
// current layer) becomes PlateRect unless a side of it is 0.01 mm or less (then nothing
// changes); section 3 gets the four coordinates, the title line is renewed and the view
// shows the limits.
void SetLayoutLimitsToDrawing(bool allLayers);

// The drawing's box (as above; a side of 0.01 mm or less: nothing) moved so that its
// centre is the centre of PlateRect: the layer files in scope and their text objects;
// the view shows the limits.
void CentreDrawingInLimits(bool allLayers);

// The active objects back into the current layer; the drawing (all layers when
// LayoutAllLayers is 1, else the current layer, with its text objects; undo snapshot
// first) moved by minus the centre of PlateRect, and PlateRect centred on the origin with
// its size kept; the view is refreshed and section 3 gets the four coordinates.
void CentreLayoutOnOrigin();

// The panel with the mode bits above. OK (or F1) stores the limits (StoreLayoutLimits)
// and, unless kLayoutNoRedraw, shows them; an action button takes an undo snapshot of the
// limits and runs its action; Abbruch, Esc or the right button put PlateRect and
// PlateMargins back as they were. A confirmed side below 0.01 counts as cancelled, with a
// warning.
void ShowLayoutLimitsDialog(uint8_t mode);

// Command 20: the panel with the origin grid (mode 8).
void ShowLayoutLimitsMenu();

}  // namespace zevo
