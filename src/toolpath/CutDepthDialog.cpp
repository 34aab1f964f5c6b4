// The depth-of-cut dialog of the contour-clearing workspace: eleven rows of work-layer
// settings (pass count, split rule, plunge angle) and the extra depth below them, on a
// code-drawn panel of 424 x 17 rows that is edited field by field.
//
// Position: row 1 ... 11 are the work layers 0 ... 10, row 12 the extra depth; field 1 the
// pass count, 2 the split rule, 3 the plunge angle. The first row and the rows of active
// layers edit their current field; row 12 and the rows of inactive layers edit the extra
// depth. Exits: Enter and Tab (2, 5) go to the next field, Up (4) to the previous field,
// PgDn (6) and PgUp (7) to the next and previous row, F1 (8) and OK accept, Esc, the
// right button and Abbruch (3) cancel. F2 (9) on the split rule opens the choice menu.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "toolpath/CutDepth.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelClicks.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgRuleMenuTitle = 1732;
constexpr int16_t kMsgRuleLinear = 1733;
constexpr int16_t kMsgRuleVolume = 1734;

constexpr uint8_t kExitConfirm = 8;     // F1 or OK
constexpr uint8_t kExitRuleMenu = 9;    // F2 or the middle button
constexpr int16_t kPanelWidth = 424;
constexpr int16_t kPanelRows = 17;
constexpr int16_t kExtraRow = 12;       // the row of the extra depth

// Text lines and columns inside the panel.
constexpr int kHeaderLine = 2;      // the column pictures
constexpr int kFirstLayerLine = 3;  // row 1 (work layer 0)
constexpr int kExtraLine = 15;      // row 12
constexpr int kNumberColumn = 1;
constexpr int kPictureColumn = 4;
constexpr int kFieldColumns[4] = {0, 8, 20, 30};  // fields 1 ... 3
constexpr int kFieldWidths[4] = {0, 4, 1, 8};
constexpr int kExtraColumn = 42;
constexpr int kExtraWidth = 8;

int16_t Short(int v) { return static_cast<int16_t>(v); }
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

struct TDialog {
    TPopupPanel panel;
    TScreenRect ok, cancel;
    TWorkLayerSlices layers;
    float extraDepth = 0;
    int16_t row = 1;    // 1 ... 12
    int16_t field = 1;  // 1 ... 3
};

int16_t Line(const TDialog& d, int line) { return Short(d.panel.Y1 / 16 + line); }
int16_t Col(const TDialog& d, int column) { return Short(d.panel.X1 / 8 + column); }
int16_t RowLine(const TDialog& d, int row) {
    return row == kExtraRow ? Line(d, kExtraLine) : Line(d, kFirstLayerLine + row - 1);
}

// The row's own fields are edited in row 1 and in the rows of active layers.
bool EditsOwnFields(const TDialog& d, int row) {
    return row == 1 || (row < kExtraRow && d.layers[static_cast<size_t>(row - 1)].Active);
}

// The picture beside a layer row: the seven tool passes, then the clearing.
std::string RowPicture(int layer) {
    if (layer < 7) return "WerkzeugF" + std::to_string(layer);
    if (layer == 7) return "AbraeumVerf";
    return std::string();
}

void DrawLayerRow(const TDialog& d, int row) {
    const TWorkLayerSlice& l = d.layers[static_cast<size_t>(row - 1)];
    const int16_t line = RowLine(d, row);
    std::string values[4];
    if (l.Active) {
        values[1] = FormatSmallInt(std::clamp<int16_t>(l.PassCount, 1, 99), kFieldWidths[1]);
        values[2] = std::string(1, l.SplitRule == 'V' ? 'V' : 'L');
        values[3] = FixedPointText(Finite(l.PlungeAngle), kFieldWidths[3], 3);
    }
    for (int f = 1; f <= 3; ++f) {
        std::string s = values[f];
        s.resize(static_cast<size_t>(kFieldWidths[f]), ' ');
        WriteTextAt(Col(d, kFieldColumns[f]), line, s, kColourWhite, kColourBlack, false);
    }
}

void DrawExtraDepth(const TDialog& d) {
    WriteTextAt(Col(d, kExtraColumn), Line(d, kExtraLine), FixedPointText(Finite(d.extraDepth), kExtraWidth, 3),
                kColourWhite, kColourBlack, false);
}

void DrawAll(TDialog& d) {
    ViewEvent = 0;
    DrawDialogCaption(d.panel.X1, d.panel.Y1, d.panel.X2, d.panel.Y2, GetMessageText(kMsgCutDepthTitle, -40), d.ok,
                      d.cancel);
    const int y = 16 * Line(d, kHeaderLine) + 2;
    const char* headers[4] = {nullptr, "SpanTiefen", "SpanAufteil", "SpanEintWi"};
    for (int f = 1; f <= 3; ++f)
        DrawBitmapResource(8 * Col(d, kFieldColumns[f]), y, 16, 16, headers[f], platform::SRCCOPY);
    for (int row = 1; row < kExtraRow; ++row) {
        const int16_t line = RowLine(d, row);
        WriteTextAt(Col(d, kNumberColumn), line, FormatSmallInt(Short(row - 1), 2), kColourLightGrey, kColourBlack,
                    false);
        const std::string picture = RowPicture(row - 1);
        if (!picture.empty())
            DrawBitmapResource(8 * Col(d, kPictureColumn), 16 * line + 2, 16, 16, picture, platform::SRCCOPY);
        DrawLayerRow(d, row);
    }
    const int16_t extraLine = Line(d, kExtraLine);
    DrawBitmapResource(8 * Col(d, kNumberColumn), 16 * extraLine + 2, 16, 16, "Spiegeltiefe", platform::SRCCOPY);
    const int16_t extraColumn = Col(d, kPictureColumn);
    WriteTextAt(
        extraColumn, extraLine,
        MessageInCells(kMsgCutDepthExtra, extraColumn, extraLine, std::min(36, Col(d, kExtraColumn) - extraColumn)),
        kColourLightGrey, kColourBlack, false);
    DrawExtraDepth(d);
}

// The choice menu of the split rule; the rule stays when the menu is cancelled.
void ChooseSplitRule(TDialog& d, char& rule) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = Short(8 * Col(d, kFieldColumns[2]));
    menu.Y = Short(16 * (RowLine(d, d.row) + 1) + 2);
    menu.Title = GetMessageText(kMsgRuleMenuTitle, -40);
    menu.Items[0] = GetMessageText(kMsgRuleLinear, -40);
    menu.ItemPictures[0] = "SpanVLinear";
    menu.Items[1] = GetMessageText(kMsgRuleVolume, -40);
    menu.ItemPictures[1] = "SpanVVolum";
    RunChoiceMenu(menu);
    if (menu.Choice == 1) rule = 'L';
    else if (menu.Choice == 2) rule = 'V';
}

uint8_t EditCurrentField(TDialog& d) {
    uint8_t exitCode = 0;
    if (!EditsOwnFields(d, d.row)) {
        EditFloatField3(d.extraDepth, Col(d, kExtraColumn), Line(d, kExtraLine), 10000.0f, 0.0f, exitCode);
        DrawExtraDepth(d);
        return exitCode;
    }
    TWorkLayerSlice& l = d.layers[static_cast<size_t>(d.row - 1)];
    const int16_t line = RowLine(d, d.row);
    const int16_t column = Col(d, kFieldColumns[d.field]);
    switch (d.field) {
        case 1:
            l.PassCount = std::clamp<int16_t>(l.PassCount, 1, 99);
            EditSmallIntField(l.PassCount, 99, 1, Short(kFieldWidths[1]), column, line, exitCode);
            break;
        case 2: {
            char rule = l.SplitRule == 'V' ? 'V' : 'L';
            EditKeyField(rule, "LV", column, line, exitCode);
            if (exitCode == kExitRuleMenu) {
                ChooseSplitRule(d, rule);
                exitCode = 0;  // back into the field
            }
            l.SplitRule = rule;
            break;
        }
        default:
            l.PlungeAngle = std::clamp(Finite(l.PlungeAngle), 5.0f, 90.0f);
            EditFloatField3(l.PlungeAngle, column, line, 90.0f, 5.0f, exitCode);
            break;
    }
    DrawLayerRow(d, d.row);
    return exitCode;
}

void NextField(TDialog& d) {
    if (d.row == kExtraRow) return;
    if (d.field < 3) {
        ++d.field;
    } else {
        d.field = 1;
        ++d.row;
    }
}

void PreviousField(TDialog& d) {
    if (d.field > 1) {
        --d.field;
    } else if (d.row > 1) {
        d.field = 3;
        --d.row;
    }
}

// A drag moved the panel as a picture: the buttons and fields are drawn at its new place.
void RedrawAfterDrag(void* dialog) { DrawAll(*static_cast<TDialog*>(dialog)); }

// The field in the clicked text cell becomes current (row 12 has the extra depth only);
// false when no field lies there.
bool PickField(void* dialog, const TPanelClickPlace& at) {
    TDialog& d = *static_cast<TDialog*>(dialog);
    for (int row = 1; row <= kExtraRow; ++row) {
        if (at.Line != RowLine(d, row)) continue;
        if (row == kExtraRow) {
            if (at.Column < Col(d, kExtraColumn) || at.Column >= Col(d, kExtraColumn + kExtraWidth)) return false;
            d.row = kExtraRow;
            return true;
        }
        for (int f = 1; f <= 3; ++f)
            if (at.Column >= Col(d, kFieldColumns[f]) && at.Column < Col(d, kFieldColumns[f] + kFieldWidths[f])) {
                d.row = Short(row);
                d.field = Short(f);
                return true;
            }
        return false;
    }
    return false;
}

// A left click: OK and Abbruch end, the caption strip drags, a field becomes current.
void HandleLeftClick(TDialog& d, uint8_t& exitCode) {
    const TPanelClick click{.Buttons = {{d.ok, kExitConfirm}, {d.cancel, kExitCancel}},
                            .Panel = &d.panel,
                            .Context = &d,
                            .AfterDrag = RedrawAfterDrag,
                            .PickField = PickField};
    if (HandlePanelClick(click, exitCode) != PanelClickPart::Nothing) return;
    exitCode = 0;  // a click beside the fields stays in the current field
    WaitMouseButtonsUp();
}

}  // namespace

bool RunCutDepthDialog(TWorkLayerSlices& layers, float& extraDepth) {
    TDialog d;
    d.layers = layers;
    d.extraDepth = std::clamp(Finite(extraDepth), 0.0f, 10000.0f);

    HideSoftwareCursor();
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    d.panel.X1 = Short(std::max(0, (cx - kPanelWidth / 2) / 8 * 8));
    d.panel.Y1 = Short(std::max(0, (cy - 16 * kPanelRows / 2) / 16 * 16));
    d.panel.X2 = Short(d.panel.X1 + kPanelWidth - 1);
    d.panel.Y2 = Short(d.panel.Y1 + 16 * kPanelRows - 1);
    d.panel.Rows = kPanelRows;
    d.panel.CellAligned = 1;
    OpenPanel(d.panel);
    DrawAll(d);
    SwitchToArrowCursor();

    uint8_t exitCode = 0;
    do {
        exitCode = EditCurrentField(d);
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        if (MouseButtons == kMouseLeft) HandleLeftClick(d, exitCode);
        switch (exitCode) {
            case kExitAccept:
            case 5: NextField(d); break;
            case 4: PreviousField(d); break;
            case 6:
                if (d.row < kExtraRow) ++d.row;
                break;
            case 7:
                if (d.row > 1) --d.row;
                break;
            default: break;
        }
        if (ViewEvent != 0 && exitCode != kExitCancel) {
            exitCode = 0;
            DrawAll(d);
        }
    } while (exitCode != kExitCancel && exitCode != kExitConfirm);

    HideSoftwareCursor();
    ClosePanel(d.panel);
    WaitMouseButtonsUp();
    if (exitCode != kExitConfirm) return false;
    layers = d.layers;
    extraDepth = d.extraDepth;
    return true;
}

}  // namespace zevo
