#include "ui/StepValueList.h"

#include <algorithm>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"

namespace zevo {

namespace {

constexpr uint16_t kFrameColour = 8;
constexpr int16_t kRepeatDelay = 5;
constexpr int kButtonSize = 22;

int16_t Short(int v) { return static_cast<int16_t>(v); }

TScreenRect Rect(int x1, int y1, int x2, int y2) { return TScreenRect{1, Short(x1), Short(y1), Short(x2), Short(y2)}; }

void FrameRect(const TScreenRect& r) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(platform::R2_COPYPEN, kFrameColour);
    DrawFrameRect(r.X1, r.Y1, r.X2, r.Y2);
}

// Row k as a step dialog inside the panel.
void LayOutRow(TStepValueRow& row, int k, int16_t valueColumn, int16_t topRow, const TPopupPanel& panel) {
    TStepDialog& d = row.StepDialog;
    const int x = std::min<int>(ScreenWidth - 176, 8 * (valueColumn + 1));
    const int fieldRow = topRow + 3 * k + 3;
    const int y1 = 16 * fieldRow - 4, y2 = 16 * (fieldRow + 1) + 4;
    d.MinusButtonRect = Rect(x + 4, y1, x + 32, y2);
    d.PlusButtonRect = Rect(x + 144, y1, x + 172, y2);
    d.ValueBoxRect = Rect(x + 33, y1, x + 143, y2);
    d.FieldColumn = Short(d.MinusButtonRect.X2 / 8 + 2);
    d.FieldRow = Short(fieldRow);
    d.OkButtonRect = Rect(panel.X2 - 48, panel.Y1 + 4, panel.X2 - 48 + kButtonSize, panel.Y1 + 4 + kButtonSize);
    d.CancelButtonRect = Rect(panel.X2 - 26, panel.Y1 + 4, panel.X2 - 26 + kButtonSize, panel.Y1 + 4 + kButtonSize);
    d.Value = row.Value;
    d.Minimum = row.Minimum;
    d.Maximum = row.Maximum;
    d.Step = row.Step;
    d.Decimals = static_cast<uint8_t>(row.Decimals & 0xFF);
    d.Text = "";
    d.Editing = 0;
    d.Result = 0;
    d.RepeatState = 0;
    d.RepeatDelay = kRepeatDelay;
    uint16_t hundredths = 0;
    GetHundredths(hundredths);
    d.RepeatStamp = static_cast<int16_t>(hundredths);
    ClearWheelDelta();
    row.Spare = 0;
}

void DrawRow(TStepValueRow& row) {
    TStepDialog& d = row.StepDialog;
    DrawBitmapButton(" ", "StepMinus", d.MinusButtonRect, kColourFace, kColourBlack, false);
    DrawBitmapButton(" ", "StepPlus", d.PlusButtonRect, kColourFace, kColourBlack, false);
    FrameRect(d.MinusButtonRect);
    FrameRect(d.PlusButtonRect);
    const TScreenRect& box = d.ValueBoxRect;
    FrameRect(box);
    FillRectangleRgb(box.X1 + 1, box.Y1 + 1, box.X2 - 1, box.Y2 - 1, kRgbWhite);
    SetCopyMode();
    ShowStepValue(d);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawLabelText(d.MinusButtonRect.X1, 16 * d.FieldRow - 14, row.Label.str());
}

void DrawCaptionButton(TScreenRect& button, const char* bitmap) {
    DrawButton("", button, kColourFace, kColourBlack, false);
    DrawBitmapResource(button.X1 + 3, button.Y1 + 3, 16, 16, bitmap, platform::SRCCOPY);
}

bool OnRowControls(const TStepDialog& d) {
    return IsCursorInRect(d.MinusButtonRect) || IsCursorInRect(d.PlusButtonRect) || IsCursorInRect(d.ValueBoxRect);
}

// The row whose band (from its label down to its buttons' bottom, across its buttons and
// field) holds the pointer; -1 for none.
int RowUnderPointer(int16_t n, const TStepValueRow* rows) {
    for (int k = 0; k < n; ++k) {
        const TStepDialog& d = rows[k].StepDialog;
        const TScreenRect band = Rect(d.MinusButtonRect.X1, 16 * d.FieldRow - 20, d.PlusButtonRect.X2,
                                      d.PlusButtonRect.Y2);
        if (IsCursorInRect(band)) return k;
    }
    return -1;
}

// The row whose buttons or field the held left button is on; -1 for none.
int RowUnderButton(int16_t n, const TStepValueRow* rows) {
    if (MouseButtons != kMouseLeft) return -1;
    for (int k = 0; k < n; ++k)
        if (OnRowControls(rows[k].StepDialog)) return k;
    return -1;
}

}  // namespace

void OpenStepValueList(int16_t leftColumn, int16_t valueColumn, int16_t topRow, int16_t n, TStepValueRow* rows,
                       TPopupPanel& panel, const std::string& caption) {
    if (n < 0 || !rows) n = 0;
    panel.X1 = Short(8 * leftColumn);
    panel.X2 = Short(8 * valueColumn + 176);
    panel.Y1 = Short(16 * topRow);
    panel.Y2 = Short(panel.Y1 + 16 * (3 * n + 2));
    // One row more than the height in rows: the save-under covers 16 rows + 1 pixels from
    // Y1 - 1, and the face is drawn down to Y2 itself.
    panel.Rows = Short(3 * n + 3);
    OpenPanel(panel);
    DrawPanelBoxShaded(panel.X1, panel.Y1, panel.X2, panel.Y2, caption, panel.X2 - 48);
    for (int k = 0; k < n; ++k) {
        LayOutRow(rows[k], k, valueColumn, topRow, panel);
        DrawRow(rows[k]);
    }
    ClosePanel(panel);
}

void DrawStepValueList(int16_t n, TStepValueRow* rows, TPopupPanel& panel, const std::string& caption) {
    OpenPanel(panel);
    DrawPanelBoxShaded(panel.X1, panel.Y1, panel.X2, panel.Y2, caption, panel.X2 - 48);
    if (n <= 0 || !rows) return;
    for (int k = 0; k < n; ++k) DrawRow(rows[k]);
    DrawCaptionButton(rows[0].StepDialog.CancelButtonRect, "Abbruch");
    DrawCaptionButton(rows[0].StepDialog.OkButtonRect, "OK");
    SetCopyMode();
}

// A step dialog waits in its tracking step for the next message when nothing changed, so
// a click is seen by the row being served when it arrives: the rows are therefore served
// by what the user points at (the held button's row, the wheel's row) before the plain
// round. A view event would keep every tracking step from waiting: it ends the list, as
// Abbruch when the shell ends the dialog (1), otherwise as a change (the event cleared),
// so that the caller draws the list and its preview again.
void RunStepValueList(int16_t n, TStepValueRow* rows, uint8_t& exitCode) {
    exitCode = 0;
    if (n <= 0 || !rows) {
        exitCode = kExitCancel;
        return;
    }
    int k = 0;
    for (;;) {
        // A wheel notch that the last step's wait fetched is still in the message queue.
        PumpMessages();
        const int pointed = MouseWheelDelta != 0 ? RowUnderPointer(n, rows) : RowUnderButton(n, rows);
        if (pointed >= 0) k = pointed;
        TStepValueRow& row = rows[k];
        TStepDialog& d = row.StepDialog;
        // The wheel notch is taken here rather than in the row's step, whose tracking step
        // would then wait for one more message before the change could be shown.
        if (ApplyWheelStep(d.Value, d.Step)) {
            d.Value = std::min(std::max(d.Value, d.Minimum), d.Maximum);
            ShowStepValue(d);
            if (d.Value != row.Value) {
                row.Value = d.Value;
                return;
            }
        }
        RunStepDialogStep(d, true);
        if (d.Result == kExitAccept) d.Result = 0;
        if (d.Editing == 0 && d.Value != row.Value) {
            row.Value = d.Value;
            return;
        }
        const TStepDialog& first = rows[0].StepDialog;
        if (MouseButtons != 0 && IsCursorInRect(first.CancelButtonRect)) {
            exitCode = kExitCancel;
            return;
        }
        if (IsButtonClicked(first.OkButtonRect)) {
            exitCode = kExitAccept;
            return;
        }
        if (ViewEvent == 1) {
            exitCode = kExitCancel;
            return;
        }
        if (ViewEvent != 0) {
            ViewEvent = 0;
            return;
        }
        k = (k + 1) % n;
    }
}

}  // namespace zevo
