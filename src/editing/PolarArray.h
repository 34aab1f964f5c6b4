// The polar array: copies of the active objects on a circle round a picked centre, each at
// its own angle, optionally turned with it.
//
// Settings, parameter-store section 31 (TConstructionSwitches, core/MachiningSections.h),
// read when the dialog opens and written when it closes, also when it was cancelled:
//   Value0  the number of copies including the first (1 ... 1000)   4
//   Value2  the total angle in degrees (-360 ... 360)                360.0
//   Flag6   'J' turn the copies with their angle, 'N' move them only 'N'
//
// Geometry: B is the centre of the active objects' box; the copy k (0 ... count - 1)
// stands at the angle a_k = start + k step on the circle of radius R round the centre,
// T_k = centre + R (cos a_k, sin a_k). Points (ops 10, 11, 12) are, with turning on, first
// turned by k step about B, then moved by T_k - B; every other record is copied as it is.
// Unless R was edited the first copy lies on the source objects.
//
// Error message 82: no active objects.
#pragma once

#include <cstdint>

#include "editing/ArrayCopies.h"

namespace zevo {

// The values of the dialog.
struct TPolarArray {
    float CentreX = 0.0f;
    float CentreY = 0.0f;
    float BoxX = 0.0f;  // B, the centre of the active objects' box
    float BoxY = 0.0f;
    float Radius = 0.0f;
    int16_t Count = 4;
    float StartAngle = 0.0f;  // degrees
    float TotalAngle = 360.0f;
    float StepAngle = 90.0f;
    char Turn = 'N';
    bool RadiusEdited = false;
};

// The direction from the centre to a point at (dx, dy) from it, in degrees: in (0, 90)
// for the first quadrant, (90, 270) left of the centre, (270, 360] right of it at or
// below the centre (straight right gives 360); 90 straight up, -90 straight down or at the
// centre itself.
float PolarStartAngle(float dx, float dy);

// The start values for a centre and the box centre B: R = |B - centre|, the start angle
// towards B, count and total angle (and the turn flag) from section 31, step = total /
// count.
void StartPolarArray(TPolarArray& array, float centreX, float centreY, float boxX, float boxY);

// The rule of the dialog row that was changed (0 ... 7, see EditPolarArrayFields) applied
// to the others; before holds the values from before the change.
void ApplyPolarArrayChange(TPolarArray& array, const TPolarArray& before, int16_t row);

// The change of copy k (0 ... count - 1).
TCopyTransform PolarCopyTransform(const TPolarArray& array, int32_t k);

// Command 78. Refused with message 82 unless objects are active and kActiveObjectsFile
// holds a record. The centre comes from a point input (prompt 1134; the middle button
// opens the snap-point mode menu on the active objects, a click snaps to them) and must
// end with the left button; then the dialog (cancelled: nothing happens), an undo
// snapshot of the current layer and the active objects, the active objects erased from
// the view, the copies appended to the current layer and the active-object buffer
// emptied.
void RunPolarArray();

// The panel at the right edge (ScreenWidth - 336 ... ScreenWidth, Y 49 ... 271) with the
// eight rows, OK and Abbruch. Section 31 is read into the array (then the derived values
// are set by StartPolarArray from the array's centre and B) and written back at the end.
// True when confirmed (OK, or F1 outside the editor); false after Abbruch or the right
// button.
bool RunPolarArrayDialog(TPolarArray& array);

// The field editor of the dialog from the row (0 centre X, 1 centre Y, 2 radius, 3 count,
// 4 start angle, 5 total angle, 6 step angle, 7 turn 'J'/'N'). Enter and Tab go to the
// next row and end after row 7; Down and PgDn go to the next row, staying on row 7; Up
// and PgUp go to the previous row. A left click on another row edits that row; a left
// click elsewhere ends the editor with exitCode 2 and leaves the press in MouseButtons
// for the dialog; Esc (3, the row's value restored) and F1 (8) end it too.
void EditPolarArrayFields(TPolarArray& array, int16_t row, uint8_t& exitCode);

// Appends the copies to the current layer (Esc after a copy ends early) and empties the
// active-object buffer. A layer that cannot be opened leaves the active objects.
void MakePolarArrayCopies(const TPolarArray& array);

}  // namespace zevo
