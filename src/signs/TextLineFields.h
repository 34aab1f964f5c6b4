// The field dialogs of the text line editor: value panels with step buttons for the
// numeric fields of the current line, the choices of font, case, alignment and direction,
// the line spacing panel, the move of a line and its placing beside a contour. Each works
// on a copy of CurrentTextLine and applies it through ApplyTextLineChange with the field
// code of the field (text/TextLineBlocks.h), so that group mode and the block rule act
// alike for all of them. Value panels apply every step at once; their cancel restores the
// sign text from the undo snapshot taken when the panel opened.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "text/SignText.h"
#include "ui/StepValues.h"

namespace zevo {

// The limits of a value panel (dialog codes 10 ... 20) and the item that names it.
struct TLineValueLimits {
    float Minimum = 0, Maximum = 0;
    int16_t Item = 0;  // the side-menu item whose caption names the panel
};
// False for a code without a panel.
bool LineValueLimits(int16_t code, const TTextLine& line, TLineValueLimits& limits);
// The step at the absolute value v.
float LineValueStep(int16_t code, float v);
// The field of the code as the panel shows it (code 20: width / |radius| in degrees).
float LineValueOf(int16_t code, const TTextLine& line);
// Stores the value into the field (code 20: width := |radius| x the angle in radians).
void StoreLineValue(int16_t code, TTextLine& line, float value);
// The width factor at which the line's text just fills its width, at most 100.
float TextFieldFittingFactor(const TTextLine& line);

// The value panel of the code (10, 11, 12, 14, 15, 16, 17, 18, 19, 20).
void EditLineValue(int16_t code);
// One step of the open value panel (RunStepDialogStep with the wheel); tests replace it.
extern TestSeam<void(TStepDialog& dialog)> LineValueStepTestSeam;

void ChooseLineFont();
void ChooseLineCase(const std::string& caption);
void ChooseLineAlignment();
void ChooseLineDirection();
void EditLineSpacing();
// The choice between the width in mm (value panel 11) and as an angle (20) of an arc line.
void ChooseArcWidthUnit();

// Mode 0 asks for the mode; 1 along X, 2 along Y, 3 relative, 7 absolute. The first line
// of the block moves (field code 0), so that in group mode the whole block follows it.
void MoveTextLine(int16_t mode);
// Where a move ends: the typed numbers (one for modes 1 and 2, two for 3 and 7) or, with
// none typed, the cursor. False when the count of typed numbers does not fit the mode (the
// move is dropped).
bool MoveTarget(int16_t mode, const std::string& typed, float startX, float startY, float cursorX, float cursorY,
                float& x, float& y);

// Code 1302: the current line placed beside a picked contour at the distance of the sign
// header, on one of six temporary guide lines.
void PlaceTextAtContour();
// The alignment of a straight line placed at (x, y) beside the bounds at distance d (see
// the table in the .cpp); arc lines keep theirs.
uint8_t AlignmentAtGuidePoint(float x, float y, float minX, float minY, float maxX, float maxY, float d);

// Tests replace the mode menu, the pointer loop and the contour pick.
extern TestSeam<int16_t()> ChooseMoveModeTestSeam;
// The end of a move: the typed text and the button; the cursor point in x, y.
extern TestSeam<uint8_t(int16_t mode, std::string& typed, float& x, float& y)> TrackLineMoveTestSeam;
// The distance of the guide lines (false: cancelled).
extern TestSeam<bool(float& distance)> AskGuideDistanceTestSeam;
// The bounds of a picked contour (false: none) and the point picked on the guide lines.
extern TestSeam<bool(TWorldRect& bounds)> PickContourBoundsTestSeam;
extern TestSeam<bool(float& x, float& y)> PickGuidePointTestSeam;

}  // namespace zevo
