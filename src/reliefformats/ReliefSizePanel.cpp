/*
 * Lets the user choose a way of scaling the working relief and runs the dialog for percentages or
 * target sizes. RunReliefScaling shows the menu; RunReliefScaleDialog fills a TSizeFields with
 * starting values, lets EditSizeFields change them and, once confirmed, hands them to the float
 * relief file or the relief header and redraws the plate. The dialog is laid out in text cells of
 * 8 x 16 pixels, and its first row and value column travel by reference because dragging the panel
 * moves them.
 */
#include "reliefformats/ReliefSizePanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Colours.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefPanelDrag.h"
#include "relief/ReliefResample.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefScaling.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/RedrawModes.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kPanelRow = 10;
constexpr int16_t kPanelRightColumn = 55;
constexpr int16_t kPanelRows = 7;
constexpr int kFields = 4;  // the yes/no field and X, Y, Z
// Exit codes from here on end the dialog; smaller ones other than cancel only move between the
// fields or start a drag.
constexpr uint8_t kExitOk = 8;
constexpr int16_t kItemLength = 30;

// The state of one dialog: Values holds X, Y and Z as percentages or as sizes, and Low and High
// bound the entry of all three alike.
struct TSizeFields {
    char Proportional = 'J';
    float Values[3] = {0, 0, 0};
    float Low = 0, High = 0;
};

bool IsYes(char c) { return c == 'J' || c == 'Y'; }

// Field 0 is the yes/no answer; fields 1 to 3 show Values[n - 1].
void DrawField(int16_t column, int16_t row, int n, const TSizeFields& f) {
    const std::string text = n == 0 ? AnswerLetter(f.Proportional) : FormatNumber(8, 3, f.Values[n - 1]);
    WriteTextAt(column, row, text, kColourWhite, kColourBlack, false);
}

// Runs the fields until OK (true) or Abbruch / Esc (false).
bool EditSizeFields(TPopupPanel& panel, TScreenRect& ok, TScreenRect& cancel, int16_t& firstRow,
                    int16_t& valueColumn, TSizeFields& f) {
    // The field being edited, 0 to 3; its screen row is worked out anew in each turn, as a drag
    // may have changed firstRow.
    int n = 0;
    for (;;) {
        uint8_t exitCode = 0;
        const auto row = static_cast<int16_t>(firstRow + n);
        if (n == 0) {
            EditKeyField(f.Proportional, "JNY", valueColumn, row, exitCode);
        } else {
            const float before = f.Values[n - 1];
            EditFloatField(f.Values[n - 1], valueColumn, row, f.High, f.Low, 3, exitCode);
            const float after = f.Values[n - 1];
            // A former value of 0 gives no ratio, and a cancelled entry must not spread to the
            // other axes.
            if (exitCode != kExitCancel && after != before && before != 0.0f && IsYes(f.Proportional)) {
                for (int k = 0; k < 3; ++k) {
                    if (k == n - 1) continue;
                    // Keeps the proportions: with 100, 50 and 10, changing X to 200 multiplies the
                    // others by 200 / 100, giving 100 and 20.
                    f.Values[k] = f.Values[k] * after / before;
                    DrawField(valueColumn, static_cast<int16_t>(firstRow + 1 + k), k + 1, f);
                }
            }
        }
        // An entry may have ended through a click, so the click is looked up in the pixel band of
        // the four rows; with firstRow 12 that is y = 192 to 255. It may yield a row or a new exit
        // code.
        if (exitCode != kExitCancel && exitCode < kExitOk) {
            int16_t line = 0;
            CheckPanelClick(panel.X1, static_cast<int16_t>(firstRow * 16), panel.X2,
                            static_cast<int16_t>((firstRow + kFields) * 16 - 1), firstRow,
                            static_cast<int16_t>(firstRow + kFields - 1), ok, cancel, line, exitCode);
            if (line != 0 && exitCode != kExitCancel && exitCode < kExitOk) {
                // The line is a screen row: row 14 with firstRow 12 selects field 2, which is Y.
                // Continuing skips the key steps below, which would move on from the clicked
                // field.
                n = line - firstRow;
                continue;
            }
        }
        // Cancel is tested before the comparison with kExitOk, so its result does not depend on
        // how the two codes are ordered. Codes above kExitOk also end without confirming.
        if (exitCode == kExitCancel) return false;
        if (exitCode >= kExitOk) return exitCode == kExitOk;
        // After a drag the same field is opened again at its new place.
        if (DragDialogPanel(panel, ok, cancel, firstRow, valueColumn)) continue;
        // The steps stop at the ends instead of wrapping: accepting Z stays on Z, and OK is needed
        // to finish.
        if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) n = std::min(n + 1, kFields - 1);
        if (exitCode == 4 || exitCode == 7) n = std::max(n - 1, 0);
    }
}

}  // namespace

// Without a raster panel shown by the caller the dialog sits at the left edge, x 0 to 440 and y
// 160 to 271; otherwise it goes near the screen centre. There the corner is cut down to whole text
// cells, since the fields are placed by column and row: a centre of x = 500 gives 364, cut to 360.
void GetReliefSizePanelRect(bool panelShown, TPopupPanel& panel) {
    panel.Rows = kPanelRows;
    if (!panelShown) {
        panel.X1 = 0;
        panel.Y1 = static_cast<int16_t>(16 * kPanelRow);
        panel.X2 = static_cast<int16_t>(8 * kPanelRightColumn);
    } else {
        int16_t cx = 0, cy = 0;
        GetScreenCentre(cx, cy);
        panel.X1 = static_cast<int16_t>(std::max(0, cx - 136) / 8 * 8);
        panel.Y1 = static_cast<int16_t>(std::max(0, cy - 64) / 16 * 16);
        panel.X2 = static_cast<int16_t>(panel.X1 + 280);
    }
    panel.Y2 = static_cast<int16_t>(panel.Y1 + 16 * kPanelRows - 1);
}

// With panelShown false the dialog opens the raster panel itself and also closes it; with true
// that panel stays the caller's business.
void RunReliefScaleDialog(char kind, bool panelShown) {
    const bool bySize = kind == kScaleBySize;
    TSizeFields f;
    // Both kinds start from values that mean no change: the present extents of the relief, or 100
    // percent.
    if (bySize) {
        TExtentsPair box{};
        GetWorkingReliefBox(box);
        f.Values[0] = box.Max.X - box.Min.X;
        f.Values[1] = box.Max.Y - box.Min.Y;
        f.Values[2] = box.Max.Z - box.Min.Z;
        f.Low = 0.1f;
    } else {
        f.Values[0] = f.Values[1] = f.Values[2] = 100.0f;
        f.Low = 1.0f;
    }
    f.High = 10000.0f;
    if (!panelShown) ShowCurrentReliefRasterPanel(false);
    TPopupPanel panel;
    GetReliefSizePanelRect(panelShown, panel);
    panel.CellAligned = 1;  // dragged in whole cells, so that the fields stay on text cells
    OpenPanel(panel);
    TScreenRect ok, cancel;
    DrawDialogCaption(panel.X1, panel.Y1, panel.X2, panel.Y2,
                      GetMessageText(bySize ? kMsgSizeTitle : kMsgPercentTitle, -39), ok, cancel);
    // Two rows below the panel's top, leaving room for the caption: Y1 = 160 gives row 12, so the
    // fields take rows 12 to 15.
    auto firstRow = static_cast<int16_t>(panel.Y1 / 16 + 2);
    const auto textColumn = static_cast<int16_t>(panel.X1 / 8 + 1);
    auto valueColumn = static_cast<int16_t>(panel.X2 / 8 - 10);
    // The X, Y and Z captions are read as three consecutive message numbers.
    const int16_t firstCaption = bySize ? kMsgSizeWidth : kMsgPercentWidth;
    for (int n = 0; n < kFields; ++n) {
        const int16_t message = n == 0 ? kMsgProportional : static_cast<int16_t>(firstCaption + n - 1);
        const auto row = static_cast<int16_t>(firstRow + n);
        WriteTextAt(textColumn, row, MessageInCells(message, textColumn, row, valueColumn - textColumn - 1),
                    kColourFace, kColourBlack, false);
        DrawField(valueColumn, row, n, f);
    }
    SetCopyMode();
    const bool confirmed = EditSizeFields(panel, ok, cancel, firstRow, valueColumn, f);
    HideSoftwareCursor();
    // Closed in reverse order of opening, since each panel puts back the screen it covered.
    ClosePanel(panel);
    if (!panelShown) CloseReliefRasterPanel();
    // Up to here the relief is untouched, so cancelling needs no undoing.
    if (!confirmed) return;
    if (FloatReliefMode != 0) {
        float factor = 1.0f;
        ScaleFloatReliefFile(GetFloatReliefPath(), kind, f.Values[0], f.Values[1], f.Values[2], factor);
    } else {
        ScaleReliefHeader(kind, f.Values[0], f.Values[1], f.Values[2]);
    }
    // Comes last, so that the plate is drawn from the scaled relief and with the panels gone.
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

void RunReliefScaling(bool panelShown) {
    // The mode decides which file must exist, and the same path goes to the doubling of the
    // resolution.
    const std::string work = FloatReliefMode != 0 ? GetFloatReliefPath() : ReliefFileName;
    if (!ReliefFilePresent(work)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    struct TItem {
        int16_t Message;
        const char* Picture;
    };
    // The order here is tied to the switch below: entry 0 is choice 1. Moving an item means moving
    // its case too.
    static constexpr TItem kItems[6] = {{1216, "SkalierProz"}, {1754, "VerzerrenXYZ"}, {1218, "Reduzieren"},
                                        {2146, "Reduzieren"},  {1219, "Stufen"},       {1975, "AuflVerdopp"}};
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgScalingTitle, -kItemLength);
    TChoiceMenuInfoLines info;
    info[0] = GetMessageText(kMsgScalingInfo1, -39);
    info[1] = GetMessageText(kMsgScalingInfo2, -39);
    // The menu holds only the address, so info has to live until RunChoiceMenu returns.
    menu.InfoLines = &info;
    menu.PictureFile = "ReliefSkalieren";
    menu.PictureWidth = 50;
    menu.PictureHeight = 40;
    for (int i = 0; i < 6; ++i) {
        menu.Items[i] = GetMessageText(kItems[i].Message, -kItemLength);
        menu.ItemPictures[i] = kItems[i].Picture;
    }
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1: RunReliefScaleDialog(kScaleByPercent, panelShown); break;
        case 2: RunReliefScaleDialog(kScaleBySize, panelShown); break;
        case 3: RunReduceByPercent(); break;
        case 4: RunReduceToCellSize(); break;
        case 5: RunReliefStepsDialog(); break;
        case 6: DoubleCurrentResolution(work); break;
        // Any other choice leaves the relief as it is.
        default: break;
    }
}

}  // namespace zevo
