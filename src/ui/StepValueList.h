// The step-value list: a panel of several values, each with a StepMinus button, an
// editable field and a StepPlus button, which returns to its caller after every single
// change so that the caller can redraw a preview (a colour scheme, a tool's shape)
// before the list runs on. OK and Abbruch in the caption bar end it.
//
// The caller owns the rows and the panel and fills Value, Minimum, Maximum, Step, Label
// and Decimals of each row, lays the list out once and then loops:
//   OpenStepValueList (...)                  positions only; the screen is left as it was
//   repeat
//     DrawStepValueList (...)                 opens the panel and draws it
//     the caller's preview
//     RunStepValueList (n, rows, exitCode)    until one change, OK or Abbruch
//     ClosePanel (panel)
//   until exitCode is 2 (OK) or 3 (Abbruch: the caller puts its old values back)
//
// Layout (pixels): the panel spans X1 := 8 x left column, X2 := 8 x value column + 176,
// Y1 := 16 x top row, Y2 := Y1 + 16 (3n + 2). Row k's field lies in text row
// top row + 3k + 3, its buttons from x + 4 to x + 32 (StepMinus) and x + 144 to x + 172
// (StepPlus), x := min(ScreenWidth - 176, 8 (value column + 1)), from 4 pixels above the
// field row to 4 below it; its label 14 pixels above the field row. OK and Abbruch lie at
// X2 - 48 and X2 - 26, Y1 + 4, 22 pixels square.
//
// Running: the rows are served in turn, one step of each row's step dialog
// (RunStepDialogStep of ui/StepValues.h, with the wheel). A click or a held button on a
// row's buttons or field is served by that row, and a wheel notch steps the row under
// the pointer (the row served next when the pointer is over none); a typed value counts
// once its entry is finished. Exit codes: 0 a row's value changed (Value holds it), 2 OK
// clicked, 3 a button down on Abbruch. Esc, the right button elsewhere and a click
// outside the rows' buttons do not end the list.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"
#include "ui/Panels.h"
#include "ui/StepValues.h"

namespace zevo {

// One row of a step-value list; callers keep an array of them.
struct TStepValueRow {
    float Value = 0;  // updated as the user changes it
    float Minimum = 0, Maximum = 0, Step = 0;
    ShortString<20> Label;  // shown above the row's field
    TStepDialog StepDialog;  // the row's field, buttons and state; row 0's holds OK and Abbruch
    int16_t Decimals = 0;    // decimals shown (low byte used)
    uint8_t Spare = 0;       // 0 once the list is laid out
};

// Lays the list out (opens the panel, draws face, caption and rows, closes it again, so
// that only the positions remain).
void OpenStepValueList(int16_t leftColumn, int16_t valueColumn, int16_t topRow, int16_t n, TStepValueRow* rows,
                       TPopupPanel& panel, const std::string& caption);
// Opens the panel and draws its face, the caption, every row and OK and Abbruch.
void DrawStepValueList(int16_t n, TStepValueRow* rows, TPopupPanel& panel, const std::string& caption);
// Runs the list until one value changed (0), OK (2) or Abbruch (3); see above. A view
// event ends it too: 1 (the shell ends the dialog) as Abbruch, any other as a change
// (ViewEvent cleared), so that the caller draws the list and its preview again. A list
// without rows gives 3 at once.
void RunStepValueList(int16_t n, TStepValueRow* rows, uint8_t& exitCode);

}  // namespace zevo
