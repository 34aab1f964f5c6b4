/*
 * Runs the modal dialog in which an NC dialect is picked from a list and the general NC settings
 * and the dialect's own parameters are edited. ChooseNcDialect reads the parameter section into
 * one block, polls the mouse and sends clicks to the list, the scroll column, the buttons or the
 * panel editor, which share a DialogRun. Edits go straight into that block, and it is written back
 * when the dialog ends, on Cancel too; Cancel affects the dialect handed to the caller. The
 * parameter forms are built as rows that pair a field with a store function, and RunRows calls the
 * store functions once the form is accepted.
 */
#include "nc/NcDialectDialog.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "ui/BitmapButtons.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kPanelTop = 65;
constexpr int16_t kPanelBottom = 342;
constexpr int16_t kPanelWidth = 544;
constexpr int16_t kPanelRows = 20;
constexpr int16_t kScrollSize = 17;
// The list's frame runs from the panel's top + 32 down to 338; its 15 rows of 16 pixels
// fill it from one pixel below the frame's top line.
constexpr int16_t kListOffset = 33;
constexpr int16_t kListBottom = 338;
constexpr int16_t kButtonWidth = 101;
constexpr int16_t kButtonHeight = 28;
constexpr int kPanelRowCount = 9;
constexpr uint16_t kSpecialNameColour = 1;
constexpr uint16_t kRotaryCaptionColour = 5;
constexpr uint16_t kNoRotaryValueColour = 7;
constexpr uint8_t kArrowCursor = 4;
constexpr uint8_t kFormCancelled = 3;
constexpr uint16_t kFormCommandCode = 7800;
constexpr uint16_t kSpecialFormCommandCode = 7805;
// A scroll arrow held down scrolls at once, again after 400 ms, and from then on about every 50
// ms.
constexpr uint32_t kFirstRepeatMs = 400;
constexpr uint32_t kRepeatMs = 50;

// Messages of the dialog.
constexpr int16_t kMsgTitle1 = 2833, kMsgTitle2 = 2834, kMsgParameterButton = 2832;
constexpr int16_t kMsgYes = 100, kMsgNo = 101, kMsgNone = 269;
constexpr int16_t kMsgDialect2Numbering1 = 3313, kMsgDialect2Numbering2 = 3314;
constexpr int16_t kMsgFormCaption = 1864;
constexpr int16_t kMsgCancelButton = 1493;

// The rows of the settings panel.
enum class PanelRow { StartX = 1, StartY, Cylinder, Coolant, EndX, EndY, SafeZ, Numbering, SisterOffset };
// Message numbers in the order of PanelRow, read at row - 1; a row added to the enum needs its
// caption at the same place here, and kPanelRowCount raised.
constexpr int16_t kPanelCaptions[kPanelRowCount] = {228, 229, 222, 573, 220, 221, 227, 329, 980};

// State of one open dialog. The block is borrowed from ChooseNcDialect, which owns it until the
// dialog has ended. highlighted indexes DialectRecords and ControllerNames unchecked, so it has to
// stay within 0 to kNcDialectCount - 1; top is the dialect shown in the first list row.
struct DialogRun {
    TDialectDialogLayout layout;
    TNcParamBlock* block = nullptr;
    int16_t highlighted = 0;
    int top = 0;
};

TScreenRect Rect(int x1, int y1, int x2, int y2) {
    return TScreenRect{1, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                       static_cast<int16_t>(y2)};
}

// All four edges count as inside, so two rectangles that share an edge both match on it.
bool CursorIn(const TScreenRect& r) { return CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2; }

// Cuts to eight characters before padding, so "M8" gets six blanks in front and a longer text
// loses its end.
std::string RightAligned(const std::string& text) { return PadLeft(text.substr(0, 8), 8); }
std::string YesNoText(bool yes) { return "   " + GetMessageText(yes ? kMsgYes : kMsgNo, 5); }

// The samples are exactly eight characters long, the width of the value column. Mode 0 and unknown
// modes share the text for none.
std::string NumberingText(int mode) {
    switch (mode) {
        case 1: return "1,2,3,..";
        case 2: return "G0:1,2,.";
        case 3: return "10,20,..";
        case 4: return "TOOL:1,2";
        default: return GetMessageText(kMsgNone, 8);
    }
}

// Pads to eight characters with three decimals: 12.5 becomes two blanks and "12.500".
std::string Number3(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%8.3f", static_cast<double>(value));
    return text;
}

// Goes by the highlighted dialect. The panel, its editor and the choice of form treat every value
// but 0 as special, while the list colours a name for the value 1.
uint8_t SpecialFormOf(const DialogRun& run) { return run.block->DialectRecords[run.highlighted].SpecialForm; }

// ---- Drawing ----------------------------------------------------------------------------

void DrawListRow(const DialogRun& run, int row) {
    const TScreenRect& list = run.layout.list;
    const int y = DialectListRowY(row);
    const int dialect = run.top + row;
    // The row is wiped white first, because the same pixels may still hold another name or the
    // highlight bar from before a scroll or a click.
    SetFillStyle(1, kColourWhite);
    SetDrawColour(kColourWhite);
    DrawRectangle(list.X1, y, list.X2, y + 15);
    // Past the last dialect the row stays blank; the test also keeps the two array reads below
    // within their bounds.
    if (dialect >= kNcDialectCount) return;
    const uint16_t colour =
        run.block->DialectRecords[dialect].SpecialForm == 1 ? kSpecialNameColour : kColourBlack;
    const std::string name = run.block->ControllerNames[dialect].str();
    // The highlighted row swaps its colours: a bar in the name's own colour with white text on it,
    // so a special-form dialect stays recognisable while selected.
    if (dialect == run.highlighted) {
        SetFillStyle(1, colour);
        SetDrawColour(colour);
        DrawRectangle(list.X1, y, list.X2, y + 15);
        SetDrawColour(kColourWhite);
    } else {
        SetDrawColour(colour);
    }
    DrawDosText(list.X1 + 4, y, name);
    SetCopyMode();
}

void DrawList(const DialogRun& run) {
    for (int row = 0; row < kDialectListRows; ++row) DrawListRow(run, row);
}

void DrawPanelValue(const DialogRun& run, PanelRow row) {
    const TNcParamBlock& b = *run.block;
    const int16_t column = run.layout.valueColumn;
    // Panel rows count from 1, so StartX lands on firstPanelRow itself; EditPanelRow works out the
    // same cell, which puts the edit field exactly over the value.
    const int16_t textRow = static_cast<int16_t>(run.layout.firstPanelRow + static_cast<int>(row) - 1);
    uint16_t colour = kColourBlack;
    std::string text;
    switch (row) {
        case PanelRow::StartX: text = Number3(b.StartX); break;
        case PanelRow::StartY: text = Number3(b.StartY); break;
        case PanelRow::Cylinder:
            text = Number3(b.CylinderDiameter);
            if (SpecialFormOf(run) != 0) colour = kNoRotaryValueColour;
            break;
        case PanelRow::Coolant: text = YesNoText(b.CoolantOn != 0); break;
        case PanelRow::EndX: text = Number3(b.EndX); break;
        case PanelRow::EndY: text = Number3(b.EndY); break;
        case PanelRow::SafeZ: text = Number3(b.SafeZ); break;
        case PanelRow::Numbering: text = NumberingText(b.NumberingMode); break;
        case PanelRow::SisterOffset: text = PadLeft(std::to_string(b.SisterToolOffset), 8); break;
    }
    // The padding to eight cells overwrites what is left of a longer value shown before.
    WriteTextAt(column, textRow, PadRight(text, 8), kColourWhite, colour, false);
}

// The settings panel; a special-form dialect has no rotary axis (diameter 0).
void DrawSettingsPanel(DialogRun& run) {
    TNcParamBlock& b = *run.block;
    // This changes the block, not just the picture: highlighting a special-form dialect clears the
    // stored diameter, and going back to another dialect does not restore it. Diameters below
    // 0.001 in size become exactly 0, which lets the test for the caption colour below compare
    // with 0 directly.
    if (SpecialFormOf(run) != 0 || std::fabs(b.CylinderDiameter) < 0.001f) b.CylinderDiameter = 0.0f;
    for (int i = 1; i <= kPanelRowCount; ++i) {
        const auto row = static_cast<PanelRow>(i);
        uint16_t captionColour = kColourBlack;
        if (row == PanelRow::Cylinder && SpecialFormOf(run) == 0 && b.CylinderDiameter != 0.0f)
            captionColour = kRotaryCaptionColour;
        const auto line = static_cast<int16_t>(run.layout.firstPanelRow + i - 1);
        // The caption fills 28 cells and the value column starts 29 cells after the caption
        // column, which leaves one cell free between them.
        WriteTextAt(run.layout.captionColumn, line,
                    PadRight(MessageInCells(kPanelCaptions[i - 1], run.layout.captionColumn, line, 28), 28),
                    kColourFace, captionColour, false);
        DrawPanelValue(run, row);
    }
}

// pressed takes the button numbers of the loop in ChooseNcDialect: 3 parameter, 4 OK, 5 cancel; 0
// draws the three buttons released.
void DrawButtons(const DialogRun& run, int pressed) {
    TDialectDialogLayout l = run.layout;
    const std::string parameter = GetMessageText(kMsgParameterButton, -39),
                      cancel = GetMessageText(kMsgCancelButton, -39);
    DrawBitmapButton(parameter, "Parameter", l.parameter, kColourFace, kColourBlack, pressed == 3);
    DrawBitmapButton("OK", "OK", l.ok, kColourFace, kColourBlack, pressed == 4);
    DrawBitmapButton(cancel, "Esc", l.cancel, kColourFace, kColourBlack, pressed == 5);
    // Reports the two captions that come from message texts together with the panel's rectangle
    // each time the buttons are drawn; "OK" is fixed and not reported.
    DialogLaidOutTestSeam(
        TDialogLayout{{PictureButtonCaption(parameter, l.parameter), PictureButtonCaption(cancel, l.cancel)}, l.panel});
}

void DrawDialog(DialogRun& run) {
    const TDialectDialogLayout& l = run.layout;
    DrawPanelBox(l.panel.X1, l.panel.Y1, l.panel.X2, l.panel.Y2, "");
    SetDrawColour(kColourBlack);
    DrawDosText(l.panel.X1 + 8, l.panel.Y1 + 2, GetMessageText(kMsgTitle1, -39));
    DrawDosText(l.panel.X1 + 8, l.panel.Y1 + 16,
                FitTextToCells(GetMessageText(kMsgTitle2, -39), l.panel.X1 + 8, l.panel.Y1 + 16, 20));
    SetCopyMode();
    SetFillStyle(0, kColourBlack);
    SetDrawColour(kColourBlack);
    // The frame lies one pixel outside the list's rectangle, so the row fills in DrawListRow,
    // which run from X1 to X2, do not paint over it.
    DrawFrameRect(l.list.X1 - 1, l.panel.Y1 + 32, l.list.X2 + 1, kListBottom);
    // These four rectangles are not kept: clicks are tested against those of DialectDialogLayout.
    // Both have to use the same right edge (X1 + 220), top (Y1 + 32), bottom and button size, or
    // the arrows drawn and the areas that react drift apart.
    TScreenRect top, pgUp, pgDn, bottom;
    LayoutScrollButtons(static_cast<int16_t>(l.panel.X1 + 220), static_cast<int16_t>(l.panel.Y1 + 32),
                        kListBottom, kScrollSize, top, pgUp, pgDn, bottom);
    DrawList(run);
    DrawSettingsPanel(run);
    DrawButtons(run, 0);
}

// ---- Actions ------------------------------------------------------------------------------

void ScrollTo(DialogRun& run, int top) {
    // Callers may pass a position outside the list, such as -1 from the one-row arrow at the top;
    // it is brought into range here.
    top = std::clamp(top, 0, kDialectListLastTop);
    // Without this return an arrow held at either end would redraw the whole list at each repeat.
    if (top == run.top) return;
    run.top = top;
    DrawList(run);
}

// Buttons 1, 2 (one row) and 6, 7 (a page).
void Scroll(DialogRun& run, int button) {
    switch (button) {
        case 1: ScrollTo(run, run.top - 1); break;
        case 2: ScrollTo(run, run.top + 1); break;
        // A page is kDialectListRows rows: from 20 this goes to 5, and from 12 straight to 0.
        case 6: ScrollTo(run, run.top < 16 ? 0 : run.top - kDialectListRows); break;
        case 7: ScrollTo(run, run.top > 83 ? kDialectListLastTop : run.top + kDialectListRows); break;
        default: break;
    }
}

void ClickList(DialogRun& run) {
    // Needs the cursor inside the list, which the caller has tested. With the list starting at y
    // 98 and top at 30, a click at y 130 gives (130 - 98) / 16 = 2 and so dialect 32.
    const int dialect = run.top + (CursorY - run.layout.list.Y1) / 16;
    if (dialect < kNcDialectCount && dialect != run.highlighted) {
        run.highlighted = static_cast<int16_t>(dialect);
        // Kept in step with highlighted, so the block names the new dialect from here on.
        run.block->LastDialect = run.highlighted;
        DrawList(run);
        // The panel depends on the dialect too: its SpecialForm decides the colours of the
        // cylinder row and whether the diameter is cleared.
        DrawSettingsPanel(run);
    }
    // The main loop polls the button state, so without this wait one click would be handled again
    // on each turn until the button is released.
    WaitMouseButtonsUp();
}

void OpenParameterForm(DialogRun& run) {
    const int d = run.highlighted;
    // These dialects have no parameter form; the button does nothing for them.
    if (d == 74 || d == 75 || d == 101 || d == 102 || d == 103) return;
    TNcDialectRecord& record = run.block->DialectRecords[d];
    // The special form is tested first and so wins over the dialect number. The form functions
    // write into the record inside the block, not into a copy.
    if (record.SpecialForm != 0) EditDialectParametersSpecial(record);
    else if (d == 100) EditDialectParametersSimple(record);
    else EditDialectParameters(record, *run.block, d);
}

// ---- The panel editor -----------------------------------------------------------------------

// Edits panel row `row`; gives the exit code of its field.
uint8_t EditPanelRow(DialogRun& run, PanelRow row) {
    TNcParamBlock& b = *run.block;
    const int16_t column = run.layout.valueColumn;
    const int16_t textRow = static_cast<int16_t>(run.layout.firstPanelRow + static_cast<int>(row) - 1);
    uint8_t exitCode = 0;
    switch (row) {
        // The upper limit comes before the lower one in this call and in those of the other number
        // fields.
        case PanelRow::StartX: EditFloatField3(b.StartX, column, textRow, 9999.999f, -9999.999f, exitCode); break;
        case PanelRow::StartY: EditFloatField3(b.StartY, column, textRow, 9999.999f, -9999.999f, exitCode); break;
        case PanelRow::Cylinder:
            EditFloatField3(b.CylinderDiameter, column, textRow, 999.999f, -999.999f, exitCode);
            break;
        case PanelRow::Coolant: {
            // Two letters stand for yes and show the same text. Editing starts from 'J' or 'N',
            // and both yes letters are stored as 1.
            TChoiceFieldItems items{};
            items[0] = TChoiceFieldItem{'J', YesNoText(true)};
            items[1] = TChoiceFieldItem{'Y', YesNoText(true)};
            items[2] = TChoiceFieldItem{'N', YesNoText(false)};
            char answer = b.CoolantOn ? 'J' : 'N';
            EditChoiceField(answer, items, column, textRow, exitCode);
            b.CoolantOn = answer == 'J' || answer == 'Y' ? 1 : 0;
            break;
        }
        case PanelRow::EndX: EditFloatField3(b.EndX, column, textRow, 9999.999f, -9999.999f, exitCode); break;
        case PanelRow::EndY: EditFloatField3(b.EndY, column, textRow, 9999.999f, -9999.999f, exitCode); break;
        case PanelRow::SafeZ: EditFloatField3(b.SafeZ, column, textRow, 9999.999f, 0.0f, exitCode); break;
        case PanelRow::Numbering: {
            TChoiceList list{};
            list.Column = column;
            list.Row = textRow;
            list.Width = 8;
            for (int mode = 0; mode <= 4; ++mode) list.Items[mode] = NumberingText(mode);
            // The list counts its entries from 1 and the modes count from 0, so mode 3 is entry 4.
            // A stored mode outside 0 to 4 is shown as the nearest valid one, and the block
            // changes only if the list is left without cancelling.
            list.Selected = static_cast<int16_t>(std::clamp<int>(b.NumberingMode, 0, 4) + 1);
            RunChoiceList(list, true);
            if (list.ExitCode != kExitCancel) b.NumberingMode = static_cast<int16_t>(list.Selected - 1);
            // The list's code 1 is turned into kExitAccept, so that RunPanelEditor goes on to the
            // next row as it does after the other fields.
            exitCode = list.ExitCode == 1 ? kExitAccept : list.ExitCode;
            break;
        }
        case PanelRow::SisterOffset: {
            // The field lies at an odd offset of the packed block: edited through a copy.
            int16_t offset = b.SisterToolOffset;
            EditSmallIntField(offset, 1000, 0, 8, column, textRow, exitCode);
            // The edited copy goes back whatever the exit code is, as there is no test for
            // cancelling here.
            b.SisterToolOffset = offset;
            break;
        }
    }
    return exitCode;
}

// Starts at the clicked row and lets the exit code of each field decide: kExitAccept, 5 and 6 go
// down, 4 and 7 go up, and other codes end the editing. Values are in the block as soon as their
// field is left, so ending early does not undo the rows before.
void RunPanelEditor(DialogRun& run, int row) {
    const bool skipCylinder = SpecialFormOf(run) != 0;
    while (true) {
        // Covers both a direct click on the cylinder row and arriving from above: row 3 becomes 4.
        if (skipCylinder && row == static_cast<int>(PanelRow::Cylinder)) ++row;
        const uint8_t exitCode = EditPanelRow(run, static_cast<PanelRow>(row));
        if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) {
            if (row == kPanelRowCount) break;
            ++row;
        } else if (exitCode == 4 || exitCode == 7) {
            // Going up from the first row edits that row again. For a special-form dialect, going
            // up from row 4 reaches 3 and is then moved on to 2; without that second step the test
            // at the top of the loop would send it back to 4.
            if (row > 1) --row;
            if (skipCylinder && row == static_cast<int>(PanelRow::Cylinder)) --row;
        } else {
            break;
        }
    }
    // Redrawn as a whole, since a new diameter can change the caption's colour and a tiny one is
    // set to 0 there.
    DrawSettingsPanel(run);
}

// ---- Parameter forms ------------------------------------------------------------------------

// One row of a dialect form: how it is shown and where its value goes.
struct FormRow {
    TParamField field;
    // Gets both results of the field and uses the one its kind needs. The functions made below
    // hold references into the block, so a row must not outlive it.
    std::function<void(float value, const std::string& text)> store;
};

// A row whose value is the 1-based place of the chosen item. A value outside the list is moved to
// the nearest item, so 0 opens on the first one, and accepting the form then stores 1 in its
// place. The list of items must not be empty.
FormRow ChoiceRow(int16_t caption, const std::vector<std::string>& items, int value,
                  std::function<void(int)> store) {
    FormRow row;
    std::vector<std::string> shown;
    for (const std::string& item : items) shown.push_back(RightAligned(item));
    row.field = MakeChoiceField(GetMessageText(caption, -39),
                                static_cast<float>(std::clamp<int>(value, 1, static_cast<int>(items.size()))), shown,
                                8, TChoiceSetup::AsGiven);
    // The form carries choices as float; rounding, not cutting, gives the item number back as a
    // whole number.
    row.store = [store](float v, const std::string&) { store(static_cast<int>(std::nearbyint(v))); };
    return row;
}

// The field holds 1 for yes and 0 for no. What no becomes in the record is left to the store
// function: some settings use 0 and others 2.
FormRow YesNoRow(int16_t caption, bool yes, std::function<void(bool)> store) {
    FormRow row;
    row.field.Caption = GetMessageText(caption, -39);
    row.field.Kind = 'B';
    row.field.Width = 5;
    row.field.Maximum = 1;
    row.field.Value = yes ? 1.0f : 0.0f;
    row.store = [store](float v, const std::string&) { store(v == 1.0f); };
    return row;
}

FormRow NumberRow(int16_t caption, float value, float minimum, float maximum, uint8_t decimals,
                  std::function<void(float)> store) {
    FormRow row;
    row.field.Caption = GetMessageText(caption, -39);
    row.field.Kind = 'S';
    row.field.Width = 8;
    row.field.Decimals = decimals;
    row.field.Minimum = minimum;
    row.field.Maximum = maximum;
    row.field.Value = value;
    row.store = [store](float v, const std::string&) { store(v); };
    return row;
}

template <size_t N>
FormRow TextRow(int16_t caption, ShortString<N>& target) {
    FormRow row;
    row.field.Caption = GetMessageText(caption, -39);
    row.field.Kind = 'T';
    // The field is at most 16 wide, also for a target that can hold more.
    row.field.Width = static_cast<uint8_t>(std::min<size_t>(N, 16));
    row.field.TextValue = target.str();
    // Keeps a reference to the target and cuts the text to its capacity of N characters.
    row.store = [&target](float, const std::string& text) { target = text.substr(0, N); };
    return row;
}

// ToolChangeCode is the 1-based place in this list, so the order must stay: 2 means "M66" for most
// callers but the second message text for dialects 25 and 81. A code of 4 opens on that second
// item when the dialect offers just two.
std::vector<std::string> ToolChangeChoices(int dialect) {
    if (dialect == 25 || dialect == 81) return {GetMessageText(3475, -8), GetMessageText(1580, -8)};
    return {"M6", "M66", GetMessageText(1862, -8), "M00"};
}

FormRow ToolChangeRow(TNcDialectRecord& r, int dialect) {
    return ChoiceRow(946, ToolChangeChoices(dialect), r.ToolChangeCode,
                     [&r](int v) { r.ToolChangeCode = static_cast<uint8_t>(v); });
}

// Runs the rows as one form under the command code; unless cancelled every row stores.
void RunRows(std::vector<FormRow>& rows, uint16_t commandCode) {
    TParamForm form{};
    // Rows beyond kParamFormFields - 1 are neither shown nor stored.
    const int count = std::min<int>(static_cast<int>(rows.size()), kParamFormFields - 1);
    for (int i = 0; i < count; ++i) form[i] = rows[i].field;
    // CommandCode is a global the rest of the program uses as well; it is changed just while the
    // form runs and put back before the cancel test, so both ways out restore it.
    const uint16_t savedCode = CommandCode;
    CommandCode = commandCode;
    RunParameterFormPictured(GetMessageText(kMsgFormCaption, -39), form, static_cast<int16_t>(count), "", 0, 0);
    CommandCode = savedCode;
    if (ExitCode(form) == kFormCancelled) return;
    // Untouched rows store as well, so a value that was adjusted for display is written back in
    // its adjusted form.
    for (int i = 0; i < count; ++i) rows[i].store(+form[i].Value, form[i].TextValue.str());
}

// The order fixes the numbers kept in CoolantKind: 1 is "M8", 2 is "M7" and 3 is "M50".
// CoolantText in NcCoolant.cpp tests for 2 and 3, so new items belong at the end.
std::vector<std::string> CoolantChoices(bool withM50) {
    std::vector<std::string> items = {"M8", "M7"};
    if (withM50) items.push_back("M50");
    return items;
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------

TDialectDialogLayout DialectDialogLayout() {
    TDialectDialogLayout l;
    // The panel sits against the right edge of the screen, so x positions move with ScreenWidth
    // while y positions are fixed. At a width of 800 the panel starts at x 256.
    const int x = ScreenWidth - kPanelWidth, y = kPanelTop;
    l.panel = Rect(x, y, ScreenWidth - 1, kPanelBottom);
    // Edges are inclusive, hence the - 1: 15 rows of 16 pixels from y 98 end at 337, just above
    // the frame's bottom line at 338.
    l.list = Rect(x + 4, y + kListOffset, x + 202, y + kListOffset + 16 * kDialectListRows - 1);
    // The scroll column as LayoutScrollButtons draws it: its outer (double) arrows move a
    // page, the inner ones a row.
    const int right = x + 220, left = right - kScrollSize, top = y + 32, bottom = kListBottom;
    // Neighbouring arrows share their border line: with top at 97 this one ends at y 114, where
    // lineUp begins.
    l.pageUp = Rect(left, top, right, top + kScrollSize);
    l.lineUp = Rect(left, top + kScrollSize, right, top + 2 * kScrollSize);
    l.lineDown = Rect(left, bottom - 2 * kScrollSize, right, bottom - kScrollSize);
    l.pageDown = Rect(left, bottom - kScrollSize, right, bottom);
    const int buttonY = kPanelBottom - kButtonHeight - 6;
    l.parameter = Rect(ScreenWidth - 315, buttonY, ScreenWidth - 315 + kButtonWidth - 4, buttonY + kButtonHeight);
    l.ok = Rect(ScreenWidth - 210, buttonY, ScreenWidth - 210 + kButtonWidth - 4, buttonY + kButtonHeight);
    l.cancel = Rect(ScreenWidth - 105, buttonY, ScreenWidth - 105 + kButtonWidth - 4, buttonY + kButtonHeight);
    // Turns pixels into text cells of 8 by 16, rounding down. For a panel at x 256 the captions
    // start in column 488 / 8 = 61 and the values in column 90; the first row is 98 / 16 = 6.
    l.captionColumn = static_cast<int16_t>((x + 232) / 8);
    l.valueColumn = static_cast<int16_t>(l.captionColumn + 29);
    l.firstPanelRow = static_cast<int16_t>((y + kListOffset) / 16);
    return l;
}

// Counts rows from 0, unlike DialectPanelRowY, which counts from 1; row 0 gives 98, the top of the
// list's rectangle.
int16_t DialectListRowY(int row) { return static_cast<int16_t>(kPanelTop + kListOffset + 16 * row); }
int16_t DialectPanelRowY(int row) {
    // Gives the pixel row of a text row for the hit test: row 1 gives 16 * 6 + 4 = 100 and row 9
    // gives 228.
    return static_cast<int16_t>(16 * (DialectDialogLayout().firstPanelRow + row - 1) + 4);
}

// ---- The dialog -------------------------------------------------------------------------------

void ChooseNcDialect(int16_t& dialect) {
    auto block = std::make_unique<TNcParamBlock>();
    ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    DialogRun run;
    run.block = block.get();
    run.layout = DialectDialogLayout();
    // A stored number outside the dialects (a damaged or foreign block) counts as none.
    run.highlighted = block->LastDialect >= 0 && block->LastDialect < kNcDialectCount ? block->LastDialect : 0;
    block->LastDialect = run.highlighted;
    // The first 15 dialects fit on the first page. A later one is put in the top row, so 40 opens
    // with top at 40, unless that would pass the last allowed position.
    run.top = run.highlighted > 14 ? std::min<int>(run.highlighted, kDialectListLastTop) : 0;

    HideSoftwareCursor();
    CursorShape = kArrowCursor;
    TPopupPanel panel;
    panel.X1 = run.layout.panel.X1;
    panel.X2 = run.layout.panel.X2;
    panel.Y1 = run.layout.panel.Y1;
    panel.Y2 = run.layout.panel.Y2;
    panel.Rows = kPanelRows;
    OpenPanel(panel);
    DrawDialog(run);
    WaitMouseButtonsUp();

    // Indexed by the button numbers of Scroll. The other places stay null, so the loop that tests
    // them must name just 1, 2, 6 and 7.
    const TScreenRect* scrollRects[8] = {};
    scrollRects[1] = &run.layout.lineUp;
    scrollRects[2] = &run.layout.lineDown;
    scrollRects[6] = &run.layout.pageUp;
    scrollRects[7] = &run.layout.pageDown;
    int held = 0;
    uint32_t nextRepeat = 0;
    bool cancelled = false, done = false;
    while (!done) {
        RunDialogTrackStep();
        if (MouseButtons == 4) {
            cancelled = true;
            break;
        }
        if (MouseButtons != 2) {
            // Once the button is up the repeat is forgotten, so the next press on the same arrow
            // scrolls at once.
            held = 0;
            continue;
        }
        if (CursorIn(run.layout.list)) {
            held = 0;
            ClickList(run);
            continue;
        }
        int scroll = 0;
        // There is no break, so on a border line shared by two arrows the later number wins, which
        // is the page arrow.
        for (int b : {1, 2, 6, 7})
            if (CursorIn(*scrollRects[b])) scroll = b;
        if (scroll != 0) {
            const uint32_t now = GetTickCountMs();
            // A new press, or a slide from one arrow to another with the button down, scrolls at
            // once and starts the long delay again.
            if (scroll != held) {
                held = scroll;
                nextRepeat = now + kFirstRepeatMs;
                Scroll(run, scroll);
            } else if (static_cast<int32_t>(now - nextRepeat) >= 0) {
                // Counted from now and not from the time that was due, so a slow redraw does not
                // cause a burst of late repeats. The signed difference in the test above still
                // works when the tick counter wraps: now at 5 and nextRepeat at 0xFFFFFFF0 differ
                // by 21, which counts as due.
                nextRepeat = now + kRepeatMs;
                Scroll(run, scroll);
            }
            continue;
        }
        held = 0;
        int button = 0;
        if (CursorIn(run.layout.parameter)) button = 3;
        else if (CursorIn(run.layout.ok)) button = 4;
        else if (CursorIn(run.layout.cancel)) button = 5;
        if (button != 0) {
            DrawButtons(run, button);
            // The button is drawn pressed until the mouse is released, and its action follows the
            // release wherever the cursor is by then.
            WaitMouseButtonsUp();
            DrawButtons(run, 0);
            if (button == 3) {
                OpenParameterForm(run);
                DrawSettingsPanel(run);
            } else {
                cancelled = button == 5;
                done = true;
            }
            continue;
        }
        for (int row = 1; row <= kPanelRowCount; ++row) {
            const int16_t y = DialectPanelRowY(row);
            // The area covers caption and value, so a click on either opens the editor at that
            // row.
            const TScreenRect rowRect = Rect(8 * run.layout.captionColumn, y, run.layout.panel.X2 - 4, y + 15);
            if (CursorIn(rowRect)) {
                // The release is awaited before the field opens, so that the click that chose the
                // row is over when editing starts.
                WaitMouseButtonsUp();
                RunPanelEditor(run, row);
                break;
            }
        }
    }

    dialect = cancelled ? kNoDialectChosen : run.highlighted;
    // Dialect 2 takes the numbering modes 1 and 3; another mode is set to 1 with a warning. This
    // has to come before the section is written, or the old mode would be stored. It applies after
    // Cancel as well, since the block is saved then too.
    if (run.highlighted == 2 && block->NumberingMode != 1 && block->NumberingMode != 3) {
        block->NumberingMode = 1;
        ShowWarning(GetMessageText(kMsgDialect2Numbering1, -39) + "\r\n" + GetMessageText(kMsgDialect2Numbering2, -39));
    }
    block->LastDialect = run.highlighted;
    WriteParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    ClosePanel(panel);
    WaitMouseButtonsUp();
    HideSoftwareCursor();
    CursorShape = 0;
}

// ---- The forms ----------------------------------------------------------------------------------

void EditDialectParameters(TNcDialectRecord& r, TNcParamBlock& b, int dialect) {
    // Rows appear in the order they are added: three common ones, then those of the dialect. A
    // dialect without a case gets just the common three. The helpers below each add one row, so
    // that several cases can share it.
    std::vector<FormRow> rows;
    rows.push_back(ToolChangeRow(r, dialect));
    rows.push_back(ChoiceRow(1863, {"A", "B", "C", GetMessageText(kMsgNone, -8)}, r.AxisLetter,
                             [&r](int v) { r.AxisLetter = static_cast<uint8_t>(v); }));
    // A stored 0 is shown as the second item, "Y"; accepting the form then stores 2.
    rows.push_back(ChoiceRow(2015, {"X", "Y", GetMessageText(kMsgNone, -8)}, r.AxisParallel == 0 ? 2 : r.AxisParallel,
                             [&r](int v) { r.AxisParallel = static_cast<uint8_t>(v); }));
    const auto commentHeader = [&] {
        // No is stored as 2 here, not as 0; the variables setting of dialect 37 does the same.
        rows.push_back(YesNoRow(3292, r.CommentHeader == 1, [&r](bool y) { r.CommentHeader = y ? 1 : 2; }));
    };
    const auto arcForm = [&] {
        rows.push_back(ChoiceRow(3139, {GetMessageText(336, -8), GetMessageText(337, -8)}, b.ArcForm,
                                 [&b](int v) { b.ArcForm = static_cast<uint8_t>(v); }));
    };
    const auto compensation = [&] {
        rows.push_back(ChoiceRow(3024, {GetMessageText(kMsgNone, -8), "G41", "G42"}, r.RadiusCompensation,
                                 [&r](int v) { r.RadiusCompensation = static_cast<uint8_t>(v); }));
    };
    const auto coolantKind = [&](bool withM50) {
        // CoolantKind lies in the block and not in the dialect's record, so a choice made under
        // one dialect holds for the others that read it.
        rows.push_back(ChoiceRow(3118, CoolantChoices(withM50), b.CoolantKind,
                                 [&b](int v) { b.CoolantKind = static_cast<uint8_t>(v); }));
    };
    const auto programNumber = [&] {
        rows.push_back(NumberRow(2528, b.ProgramNumber, 1, 999, 0,
                                 [&b](float v) { b.ProgramNumber = static_cast<int16_t>(std::nearbyint(v)); }));
    };
    switch (dialect) {
        case 0:
            commentHeader();
            rows.push_back(TextRow(3746, b.StartLine));
            arcForm();
            rows.push_back(TextRow(3747, b.DinEndBlock));
            rows.push_back(TextRow(600, b.UserExtension));
            break;
        case 5:
            rows.push_back(NumberRow(3023, r.DwellTime, 0, 60, 1, [&r](float v) { r.DwellTime = v; }));
            rows.push_back(NumberRow(1807, b.Dialect5Value, -1000, 1000, 3, [&b](float v) { b.Dialect5Value = v; }));
            compensation();
            break;
        case 7:
            coolantKind(false);
            rows.push_back(NumberRow(3879, b.Dialect7Value, 0, 99.999f, 3, [&b](float v) { b.Dialect7Value = v; }));
            break;
        case 9:
        case 106:
            rows.push_back(NumberRow(4023, b.RotaryScale, 100, 100000, 0, [&b](float v) { b.RotaryScale = v; }));
            break;
        case 25: commentHeader(); break;
        case 37:
            rows.push_back(YesNoRow(3340, r.UseVariables == 1, [&r](bool y) { r.UseVariables = y ? 1 : 2; }));
            break;
        case 41:
        case 58:
        case 107:
        case 110:
        case 112: arcForm(); break;
        case 55:
            programNumber();
            coolantKind(false);
            rows.push_back(YesNoRow(3275, b.RotaryCentring == 1, [&b](bool y) { b.RotaryCentring = y ? 1 : 0; }));
            rows.push_back(YesNoRow(3483, b.Dialect55Option == 1, [&b](bool y) { b.Dialect55Option = y ? 1 : 0; }));
            break;
        case 57:
            // These two flags are the ones WriteCoolantCode reads to add the M50/M51 and M52/M53
            // words; for them no is 0.
            rows.push_back(YesNoRow(921, r.CoolantM50 == 1, [&r](bool y) { r.CoolantM50 = y ? 1 : 0; }));
            rows.push_back(YesNoRow(922, r.CoolantM52 == 1, [&r](bool y) { r.CoolantM52 = y ? 1 : 0; }));
            break;
        case 77:
            rows.push_back(ChoiceRow(3949, {"Laser", "Messdose", GetMessageText(kMsgNone, -8)},
                                     std::max<int>(b.ToolMeasuring, 1),
                                     [&b](int v) { b.ToolMeasuring = static_cast<int16_t>(v); }));
            coolantKind(false);
            rows.push_back(ChoiceRow(3950, {"G59 P3", ";G59 P3", "G54 P1"}, b.ZeroOffsetChoice,
                                     [&b](int v) { b.ZeroOffsetChoice = static_cast<uint8_t>(v); }));
            rows.back().field.Caption = GetMessageText(3950, -30) + " G54/G59";
            rows.push_back(ChoiceRow(3747, {"M30", "M99"}, b.EndCodeChoice,
                                     [&b](int v) { b.EndCodeChoice = static_cast<uint8_t>(v); }));
            // Replaces the caption set by ChoiceRow. Dialect 0 uses the same message for its end
            // block text, and the added codes tell what is chosen here.
            rows.back().field.Caption = GetMessageText(3747, -30) + " M30/M99";
            break;
        case 81:
            commentHeader();
            compensation();
            break;
        case 88: coolantKind(true); break;
        case 97: programNumber(); break;
        default: break;
    }
    RunRows(rows, kFormCommandCode);
}

void EditDialectParametersSimple(TNcDialectRecord& r) {
    std::vector<FormRow> rows;
    // Passing 100 selects the general list of four tool change codes.
    rows.push_back(ToolChangeRow(r, 100));
    RunRows(rows, kFormCommandCode);
}

void EditDialectParametersSpecial(TNcDialectRecord& r) {
    std::vector<FormRow> rows;
    // -1 matches no dialect in ToolChangeChoices, so the general four codes are offered whichever
    // special-form dialect is open.
    rows.push_back(ToolChangeRow(r, -1));
    // The field accepts fractions, but just the sign is kept: 0.3 and 0 are stored as 1, and -0.2
    // as -1.
    rows.push_back(NumberRow(2835, r.FactorB, -1, 1, 3, [&r](float v) { r.FactorB = v >= 0.0f ? 1.0f : -1.0f; }));
    rows.push_back(NumberRow(2836, r.FactorC, -1, 1, 3, [&r](float v) { r.FactorC = v >= 0.0f ? 1.0f : -1.0f; }));
    RunRows(rows, kSpecialFormCommandCode);
}

}  // namespace zevo
