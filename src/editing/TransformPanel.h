// The transform panel: a small code-drawn window at the right edge of the main window
// that moves, turns, scales (in percent), resizes or tilts the active objects
// ("VekAR1.TMP") about one of nine reference points of their frame, optionally leaving
// the untransformed objects behind in the current layer.
//
// Opened by command 643 (RunTransformCommand), by Tab or Space in the command wait
// (duplication allowed) and by Tab or Space in the handle loop of editing/ObjectHandles.h
// (no duplication). The values, mode, sub-mode, reference point and result of the last use
// survive in TransformSettings (ui/CurrentLayer.h).
//
// Reference points are numbered row by row from the top left of the frame (y grows
// upward): 1 (Xmin, Ymax), 2 top middle, 3 (Xmax, Ymax), 4 left middle, 5 centre,
// 6 right middle, 7 (Xmin, Ymin), 8 bottom middle, 9 (Xmax, Ymin).
//
// Every transform goes through editing/RecordTransforms.h: arcs, circles and rectangles
// (ops 13, 20, 24) change with their points, pen and tool records stay byte-identical.
//
// Buttons of the panel (TTransformPanel::Buttons):
//   0 caption strip (drag)    1 close (cancel)       2 ... 6 modes 1 ... 5
//   7, 8, 9 minus, value box, plus of row 1 (ValueA); 10 ... 12 row 2; 13 ... 15 row 3
//   16 sub-mode or proportional   17 ... 25 reference points 1 ... 9
//   26 duplicate (only when duplication is allowed)   27 apply
//
// Effects: "VekAR1.TMP", the current layer file (duplicate), the undo store (parts 1 + 2),
// TransformSettings, the view. File errors are those of the checked file routines
// (CalcErrorCode).
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"
#include "editing/RecordTransforms.h"
#include "ui/CurrentLayer.h"
#include "ui/Panels.h"

namespace zevo {

// Modes of TransformSettings and the panel.
inline constexpr uint8_t kPanelPosition = 1;
inline constexpr uint8_t kPanelRotate = 2;
inline constexpr uint8_t kPanelScale = 3;
inline constexpr uint8_t kPanelSize = 4;
inline constexpr uint8_t kPanelTilt = 5;

// Results.
inline constexpr uint8_t kTransformDuplicate = 1;
inline constexpr uint8_t kTransformOnly = 2;

inline constexpr int kTransformPanelButtons = 28;

// The open panel; TransformPanel points at it while it exists.
struct TTransformPanel {
    TPopupPanel Panel;
    float PositionOffsetX = 0, PositionOffsetY = 0;  // position mode, sub-mode 1
    float Angle = 0;
    float ValueA = 0, ValueB = 0, ValueC = 0;  // the values shown and edited
    float Step = 0;                            // 0.1 position, size, tilt; 1.0 rotate, scale
    float CentreOffsetX = 0, CentreOffsetY = 0;  // rotate, sub-mode 1
    float CentreX = 0, CentreY = 0;              // rotate, sub-mode 2
    float Width = 0, Height = 0;                 // size
    float TiltX = 0, TiltY = 0;                  // tilt, degrees
    float PercentX = 0, PercentY = 0;            // scale
    int16_t ContentX = 0, ContentColumn = 0;
    int16_t FirstRow = 0;  // text row of the mode title
    int16_t Proportional = 0;
    TWorldRect Frame;
    TScreenRect Buttons[kTransformPanelButtons];
    uint8_t Mode = 1, SubMode = 2, Reference = 5, Result = 1;
    uint8_t ThirdRowAllowed = 0;  // no Z row is ever shown
    uint8_t AllowDuplicate = 0;
};

// nullptr while no panel is open.
extern TTransformPanel* TransformPanel;

// The active objects are in use and "VekAR1.TMP" holds at least one record.
bool ActiveObjectsPresent();
// The 2D bounds of "VekAR1.TMP", recomputed.
TWorldRect ActiveObjectsFrame();

// The reference point `number` (1 ... 9) of the frame; any other number leaves x and y.
void GetReferencePoint(const TWorldRect& frame, int number, float& x, float& y);

// The map a mode applies, angles in degrees, for the pure transform step of applying:
//   position  (a, b) offset      rotate  a degrees counter-clockwise about (b, c)
//   scale     a, b percent about the reference point (negative mirrors)
//   size      width a, height b about the reference point; a side of 0.0001 mm or less
//             gives factor 0 on its axis
//   tilt      x := x - (y - ry) tan a, then y := y + (x_new - rx) tan b
TPlaneMap TransformPanelMap(uint8_t mode, float a, float b, float c, float rx, float ry, const TWorldRect& frame);

// Rewrites every record of "VekAR1.TMP" with the map and draws the result in colour 12;
// with eraseFirst the old picture is drawn in PlateColour first.
void TransformActiveObjects(const TPlaneMap& map, bool eraseFirst);
// The same for a move; nothing for dx = dy = 0.
void MoveActiveObjects(bool eraseFirst, float dx, float dy);

// Opens the panel from settings, runs it, writes its mode, sub-mode, reference, result and
// values back into settings and closes it. True when accepted (duplicate, apply, or a value
// field left with F1), false when cancelled (close button, Esc, right button).
bool RunTransformPanel(const TWorldRect& frame, TTransformSettings& settings, bool allowDuplicate);
// Nothing unless the active objects are in use and not empty. Runs the panel on
// TransformSettings; on acceptance takes an undo snapshot (parts 1 + 2), appends the
// untransformed objects to the current layer for a duplicate, transforms them, and sets
// frame to their new 2D bounds. Ends when no mouse button is held.
void ApplyTransformPanel(TWorldRect& frame, bool allowDuplicate);
// Tab or Space in the command wait: the same on the frame of the active objects, with
// duplication allowed.
void ApplyTransformPanel();
// Command 643: the active objects (picked when none are), the panel, then the default
// command mode.
void RunTransformCommand();

void ResetTransformPanel();

}  // namespace zevo
