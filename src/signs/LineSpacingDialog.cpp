/*
 * Runs the panel in which one spacing value is edited through three fields. FormsOf turns the
 * stored spacing into the three shown values, ShowForms paints them, and the loop in
 * EditLineSpacingDialog takes one field at a time, converts its value back and hands it to Store.
 * The stored spacing is the single source: after each field the three forms are worked out anew
 * from it, so they keep agreeing with each other.
 */
#include "signs/LineSpacingDialog.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgCaption = 2076;
constexpr int16_t kMsgLabels[3] = {2297, 2298, 2299};
constexpr float kMostValue = 9999.999f;
constexpr uint8_t kDecimals = 3;
constexpr int16_t kFieldOffset = 30;  // columns from the labels to the fields
constexpr int16_t kFieldWidth = 8;
constexpr uint8_t kExitConfirm = 8;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Integer division drops the fraction towards zero, which puts the panel on the text grid: with
// ScreenWidth 1366 the left edge is 683 - 160 = 523, which becomes 520.
int TowardZero(int v, int step) { return v / step * step; }

float Shown(float value) { return std::isfinite(value) ? value : 0.0f; }

// The three forms of the spacing s at the height h; undefined ones as 0.
struct TSpacingForms {
    float percent = 0, pitch = 0, gap = 0;
};

// At height 10, s = 15 and s = -5 both give v = 15 and so 150, 15 and 5. At height 0 a negative s
// divides by zero, which Shown turns into 0.
TSpacingForms FormsOf(float s, float h) {
    const float v = s >= 0 ? s : (h - s) / h * 10.0f;
    return TSpacingForms{Shown(v * 10.0f), Shown(v * h / 10.0f), Shown((v - 10.0f) * h / 10.0f)};
}

// s := the new spacing, unless it is infinite or undefined.
void Store(float& s, float value) {
    if (std::isfinite(value)) s = value;
}

void ShowForms(const TSpacingForms& f, int16_t column, int16_t row) {
    const float values[3] = {f.percent, f.pitch, f.gap};
    for (int k = 0; k < 3; ++k)
        WriteTextAt(Short(column + kFieldOffset), Short(row + k), FormatNumber(8, kDecimals, values[k]),
                    kColourWhite, kColourBlack, false);
    SetCopyMode();
}

}  // namespace

void EditLineSpacingDialog(float& spacing, float& height) {
    HideSoftwareCursor();
    TPopupPanel panel;
    panel.X1 = Short(TowardZero((ScreenWidth + 1) / 2 - 160, 8));
    panel.Y1 = Short(TowardZero((ScreenHeight + 1) / 2 - 48, 16) - 4);
    panel.X2 = Short(panel.X1 + 320);
    panel.Y2 = Short(panel.Y1 + 94);
    panel.Rows = 6;
    OpenPanel(panel);
    const int16_t column = Short(panel.X1 / 8 + 1);
    const int16_t row = Short(panel.Y1 / 16 + 3);

    TScreenRect ok, cancel;
    DrawDialogFrame(panel, GetMessageText(kMsgCaption, -39), 1, ok, cancel);
    DrawColourRamp(panel.X1 + 6, panel.Y1 + 29, panel.X2 - 6, panel.Y2 - 6);
    for (int k = 0; k < 3; ++k) {
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawDosText(8 * column, 16 * (row + k) + 5,
                    FitTextToCells(GetMessageText(kMsgLabels[k], -39), 8 * column, 16 * (row + k) + 5, 29));
        DrawTextFieldFrame(column + kFieldOffset, row + k, kFieldWidth);
    }
    // Read once, so the conversions and the lower limit of the gap field rest on the same number
    // throughout.
    const float h = height;
    TSpacingForms forms = FormsOf(spacing, h);
    ShowForms(forms, column, row);
    SwitchToArrowCursor();

    int16_t field = 0;
    uint8_t exitCode = 0;
    do {
        const int16_t fieldColumn = Short(column + kFieldOffset);
        switch (field) {
            case 0:
                EditFloatField(forms.percent, fieldColumn, row, kMostValue, 0, kDecimals, exitCode);
                Store(spacing, forms.percent / 10.0f);
                break;
            case 1:
                EditFloatField(forms.pitch, fieldColumn, Short(row + 1), kMostValue, 0, kDecimals, exitCode);
                Store(spacing, forms.pitch * 10.0f / h);
                break;
            default:
                // The lower limit -h stands for a pitch of 0. At height 10 a gap of 5 stores -5,
                // while a gap of -2 stores 8 / 10 x 10 = 8.
                EditFloatField(forms.gap, fieldColumn, Short(row + 2), kMostValue, -h, kDecimals, exitCode);
                Store(spacing, forms.gap > 0 ? -forms.gap : (h + forms.gap) / h * 10.0f);
                break;
        }
        // Working from spacing also brings back the former values when Store refused the result.
        forms = FormsOf(spacing, h);
        ShowForms(forms, column, row);
        // Stepping stops at fields 0 and 2; it does not wrap round.
        if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) {
            if (field < 2) ++field;
        } else if (exitCode == 4 || exitCode == 7) {
            if (field > 0) --field;
        }
        CheckPanelClick(panel.X1, Short(panel.Y1 + 32), panel.X2, panel.Y2, 0, 2, ok, cancel, field, exitCode);
    } while (exitCode != kExitCancel && exitCode != kExitConfirm);
    HideSoftwareCursor();
    ClosePanel(panel);
}

}  // namespace zevo
