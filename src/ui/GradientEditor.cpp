/*
 * Lets the user tune one gradient through five number rows while the view shows the result.
 * FillRows copies the record into rows and WithRows builds a record from them for each preview, so
 * the caller's gradient stays untouched while the list runs. Each pass of the loop loads the
 * palette, redraws the view, draws the list over it and closes the panel again; exit code 0 starts
 * the next pass.
 */
#include "ui/GradientEditor.h"

#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "ui/EntryFields.h"
#include "ui/StepValueList.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int kRows = 5;
constexpr int16_t kMsgCaption = 2195;
constexpr int16_t kMsgLabels[kRows] = {3362, 3363, 3364, 3365, 3366};
constexpr float kLimit = 127.0f;
constexpr int16_t kTopRow = 7;

// The five values in the order of the rows (the record is packed: no member pointers).
float GetValue(const TGradientRecord& g, int k) {
    switch (k) {
        case 0: return g.Red;
        case 1: return g.Green;
        case 2: return g.Blue;
        case 3: return g.Start;
        default: return g.Brightness;
    }
}

void SetValue(TGradientRecord& g, int k, float value) {
    switch (k) {
        case 0: g.Red = value; break;
        case 1: g.Green = value; break;
        case 2: g.Blue = value; break;
        case 3: g.Start = value; break;
        default: g.Brightness = value; break;
    }
}

void FillRows(const TGradientRecord& gradient, TStepValueRow (&rows)[kRows]) {
    for (int k = 0; k < kRows; ++k) {
        TStepValueRow& row = rows[k];
        row.Value = GetValue(gradient, k);
        row.Minimum = -kLimit;
        row.Maximum = kLimit;
        row.Step = 1;
        row.Decimals = 0;
        row.Label = GetMessageText(kMsgLabels[k], -10) + ":";  // cut to 20 characters
    }
}

// Sixth and Reversed have no row, so they come over unchanged from the given record.
TGradientRecord WithRows(const TGradientRecord& gradient, const TStepValueRow (&rows)[kRows]) {
    TGradientRecord g = gradient;
    for (int k = 0; k < kRows; ++k) SetValue(g, k, rows[k].Value);
    return g;
}

}  // namespace

void EditGradient(TGradientRecord& gradient, TReliefRedrawRoutine redraw, uint8_t viewMode) {
    TStepValueRow rows[kRows];
    FillRows(gradient, rows);
    TPopupPanel panel;
    const std::string caption = GetMessageText(kMsgCaption, 20);
    // Pixels become columns of 8: with MenuPanelLeft 639 the values stand in column 80 and the
    // list starts in column 73.
    const int16_t valueColumn = static_cast<int16_t>((MenuPanelLeft + 1) / 8);
    OpenStepValueList(static_cast<int16_t>(valueColumn - 7), valueColumn, kTopRow, kRows, rows, panel, caption);
    WaitMouseButtonsUp();
    ClearKeyQueue();
    uint8_t exitCode = 0;
    do {
        // The palette is loaded first because neither the redraw routine nor DrawPaletteScale is
        // handed the gradient.
        LoadGradientPalette(WithRows(gradient, rows));
        if (redraw) redraw("", viewMode);
        ViewEvent = 0;
        DrawStepValueList(kRows, rows, panel, caption);
        SetFillStyle(0, kColourFace);
        DrawPaletteScale(static_cast<int16_t>(panel.X1 + 18), static_cast<int16_t>(panel.Y1 + 28), 240, 32);
        RunStepValueList(kRows, rows, exitCode);
        ClosePanel(panel);
    } while (exitCode == 0);
    if (exitCode == kExitCancel) return;
    gradient = WithRows(gradient, rows);
    gradient.Sixth = 0;
    gradient.Reversed = 0;
}

}  // namespace zevo
