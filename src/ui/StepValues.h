// Step value dialogs: the small panel that asks for one value (a depth, a width, an
// angle, a count) with a caption, a value field between a minus and a plus step button,
// and OK and Abbruch in its top right corner; and its slim variant in the status line.
//
// The user types the value (the field opens for typing), clicks or holds a step button
// (one step at once, the next after 0.4 s, then one every 0.05 s), turns the wheel (a
// notch snaps the value to a multiple of the step first) or clicks outside the buttons
// to accept. A dialog is one TStepDialog, usually a local variable of its caller: opened
// with OpenStepDialog (save-under taken), run one step at a time with RunStepDialogStep
// until Result is set, closed with ClosePanel. InputValueWithSteps and its wrappers are
// the complete dialogs.
//
// Results: 2 accepted (OK, Enter in the field, F1, a left click outside the dialog's
// buttons), 3 cancelled (Abbruch, Esc, the right button, a view event), or the exit code
// 4 ... 17 of the value field (ui/EntryFields.h) when it was left with such a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/ShortString.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {

// One step dialog. RepeatState: 0 no step button held, 1 the minus button repeating,
// 2 the plus button repeating. RepeatStamp, RepeatDelay: hundredths of a second for
// TimeStepElapsed (40 before the first repeat, then 5).
struct TStepDialog {
    ShortString<39> Text;  // typed into the status-line variant; empty while nothing is typed
    float Value = 0;
    float Minimum = 0, Maximum = 0;
    float Step = 0;
    uint8_t Decimals = 0;
    uint8_t RepeatState = 0;
    TScreenRect BarMinusButtonRect, BarPlusButtonRect;  // the status-line variant
    TScreenRect CancelButtonRect, OkButtonRect;         // Visible: the panel has them
    TScreenRect MinusButtonRect, PlusButtonRect;
    TScreenRect ValueBoxRect;
    int16_t RepeatStamp = 0;
    int16_t RepeatDelay = 5;
    int16_t FieldColumn = 0, FieldRow = 0;  // character cell of the value text
    TPopupPanel Panel;
    uint8_t Editing = 0;  // 1 while the value field is typed into
    uint8_t Result = 0;   // 0 while the dialog runs
};

// ---- The panel dialog ---------------------------------------------------------------------

// Lays out, opens and draws the panel at text column `column` (the panel kept inside the
// window) and text row `row` (kept above the bottom of the view; in the side panel counted
// from MenuPanelRect.Y1). The panel is 172 pixels wide, or wider where its caption needs
// it: the caption keeps its whole width left of OK (of the right edge without the
// buttons), OK and Abbruch stay in the top right corner and the value box between the step
// buttons grows. The caller has set Value, Minimum, Maximum and Decimals. The field opens
// for typing (Editing 1); Result 0.
void OpenStepDialog(int16_t column, int16_t row, bool inSidePanel, const std::string& caption, bool withButtons,
                    TStepDialog& dialog);
// OpenStepDialog in the side panel; a caption starting with "|" gets the grey caption bar
// and no OK and Abbruch buttons.
void OpenStepDialogCaption(int16_t column, int16_t row, const std::string& caption, TStepDialog& dialog);
// The same layout inside another panel: no save-under and no face of its own, no OK and
// Abbruch; the caption in the small bold font at (X1 + 6, Y1 + 8), the panel wide enough
// to hold it up to 4 pixels before its right edge.
void OpenStepDialogPanel(int16_t column, int16_t row, const std::string& caption, TStepDialog& dialog);
// Value in 8 characters with Decimals decimals, black on white at (FieldColumn, FieldRow).
void ShowStepValue(const TStepDialog& dialog);
// One step of the dialog (wheel: a wheel notch steps the value); Result says whether it
// ended. Changes MouseButtons to 2 (OK, F1 in the field) or 4 (Abbruch).
void RunStepDialogStep(TStepDialog& dialog, bool wheel);

// ---- Wheel ----------------------------------------------------------------------------------

// MouseWheelDelta := 0.
void ClearWheelDelta();
// A pending wheel movement snaps the value to the nearest multiple of the step (halves
// to even) and moves it one step up (delta > 0) or down; the delta is cleared; true.
// False when no wheel movement is pending. A step of 0 leaves the value as it was.
bool ApplyWheelStep(float& value, float step);

// ---- Complete dialogs ---------------------------------------------------------------------------

// The whole dialog; the caller's value follows the dialog live and is put back on a
// cancel (exit code 3). Column and row below 1 become 1.
void InputValueWithSteps(const std::string& caption, int16_t column, int16_t row, bool inSidePanel, float& value,
                         float minimum, float maximum, float step, uint8_t decimals, uint8_t& exitCode);
// With 3 decimals in the side panel at the right edge of the window.
void InputValueStepped(const std::string& caption, int16_t row, float& value, float minimum, float maximum,
                       float step, uint8_t& exitCode);
// The same with 0 decimals; the result rounded to the nearest integer (halves to even).
void InputIntegerStepped(const std::string& caption, int16_t row, int32_t& value, float minimum, float maximum,
                         float step, uint8_t& exitCode);
// A step dialog inside a larger panel of the side column with a title and a label and
// its own OK and Abbruch. The larger panel grows to the left of the side column where the
// title (left of its OK), the label or the step dialog needs more room. The caller's value
// follows the dialog and is not put back on a cancel.
void InputValueWithPanel(const std::string& title, const std::string& label, const std::string& caption,
                         int16_t row, float& value, float minimum, float maximum, float step, uint8_t& exitCode);
// The same with the value's decimals, calling onValue with every value the dialog reaches
// (wheel, step buttons, typing) while it runs.
void InputValueWithPanel(const std::string& title, const std::string& label, const std::string& caption,
                         int16_t row, float& value, float minimum, float maximum, float step, uint8_t& exitCode,
                         uint8_t decimals, const std::function<void(float)>& onValue);
// A step that suits the size of the value (0.05 up to |value| 1 ... 10 above 500).
float AutoStepForValue(float value);

// ---- The status-line variant --------------------------------------------------------------------

// The prompt in the status line, the two step buttons with the value between them in
// the header right of the prompt (the strip widened over the toolbar as far as needed and
// allowed), and the typed input set up after the prompt.
void ShowStepInputBar(const std::string& prompt, TStepDialog& dialog);
// One step: while nothing is typed a tracking step that also repeats the held step
// buttons; once Text holds characters the keys edit it. The caller repeats it and reads
// Value (nothing typed) or evaluates Text. A button that ends a typed text sets
// LastKeyCode to 13 (left) or 27 (other).
void EditStatusLineField(TStepDialog& dialog);

}  // namespace zevo
