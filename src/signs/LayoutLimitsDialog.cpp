/*
 * Runs the modal panel for the plate limits and carries out the four actions that fit limits and
 * drawing to each other. The rows write straight into the globals PlateRect and PlateMargins while
 * the panel is open, so ShowLayoutLimitsDialog keeps copies and puts them back on a cancel.
 * RunDialog alternates between editing one row and reading the mouse, and hands back the button
 * that ended it. After that the undo snapshot comes first, taken with the old limits, then the
 * action or the plain store. Buttons and rows share one numbering, so a number is at once the
 * index into the rectangles, the row to edit and the result of the loop.
 */
#include "signs/LayoutLimitsDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "editing/LayoutTransforms.h"
#include "editing/RecordTransforms.h"
#include "text/TextObjects.h"
#include "ui/BitmapButtons.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/NotAvailable.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint16_t kLayoutLimitsCommand = 20;
constexpr int16_t kMsgCaption = 89;
constexpr int16_t kMsgTooSmall = 58;
constexpr int16_t kMsgSideTooSmall = 1610;
constexpr int16_t kMsgHeading = 1056;
constexpr int16_t kMsgHeadingNote = 757;
// Entry k belongs to button kFirstAction + k, so the order here must match the cases 3 ... 6 in
// ShowLayoutLimitsDialog.
constexpr int16_t kMsgActions[4] = {774, 775, 776, 777};
constexpr int16_t kMsgCorners[4] = {90, 91, 92, 93};
constexpr int16_t kMsgWidth = 2740, kMsgHeight = 2741;
constexpr int16_t kMsgSwitches[3] = {2087, 2088, 2089};
constexpr int16_t kMsgMargins[4] = {94, 95, 96, 97};
constexpr int16_t kMsgFrame = 1624;

// The section is read and written back at this full length; the code here changes just a few bytes
// of it.
constexpr uint8_t kScreenSectionSize = 120;
constexpr size_t kDisplayFlagsAt = 10;
// Byte offsets of four 4-byte floats. Byte 23 lies between the second and the third and is not
// part of either, so the four cannot be copied as one block.
constexpr size_t kLimitsAt[4] = {15, 19, 24, 28};  // min X, min Y, max X, max Y
constexpr uint8_t kFrameShown = 0x40;
constexpr uint8_t kKeptFromFlags = 0x30;

// The button table: 1 Abbruch, 2 OK, 3 ... 6 the actions, 7 ... 18 the rows, 19 ... 27
// the origin grid (top row first, left to right), 28 the free origin.
constexpr int kCancel = 1, kOk = 2, kFirstAction = 3, kLastAction = 6;
// Rows 7 and 8 hold X1 and Y1, or width and height when a grid origin is in force; 9 and 10 hold
// X2 and Y2; 11 ... 13 the switches; 14 ... 17 the margins; 18 the frame.
constexpr int kFirstRow = 7, kLastRow = 18, kFirstGrid = 19, kLastGrid = 27, kFree = 28;
// One more than the highest button, because index 0 is the caption bar.
constexpr int kButtons = 29;

// With three decimals and a minus sign this makes nine characters, "-9999.999", which just fills
// kValueWidth.
constexpr float kMostValue = 9999.999f;
constexpr float kMostMargin = 49.99f;
// The start values of an empty box.
constexpr uint8_t kExitConfirm = 8;
// Columns and widths count character cells of 8 pixels, from the left edge of the panel.
constexpr int16_t kLabelColumn = 1, kValueColumn = 20, kValueWidth = 9;
constexpr int16_t kLabelWidth = 18;
constexpr int16_t kFirstValueLine = 6;  // text row of the first field row, from the panel top
// The panel reaches 8 pixels below the text row of its last field row.
constexpr int16_t kPanelWidth = 496, kPanelTop = 48;
// With the top at 48 this is 16 * (3 + 6 + 18 - 7 + 1) + 8 = 344: the last row is text row 20,
// pixels 320 ... 335, and the 8 pixels follow the start of row 21. A row added to the table moves
// the bottom along.
constexpr int16_t kPanelBottom = 16 * (kPanelTop / 16 + kFirstValueLine + kLastRow - kFirstRow + 1) + 8;
// Pixel offsets from the panel's top left corner; the grid frame ends at 264 + 2 * 56 + 10 + 5 =
// 391, just short of the action buttons at 396.
constexpr int kGridLeft = 264, kGridTop = 112, kGridStepX = 56, kGridStepY = 30, kGridBox = 10;
constexpr int kActionLeft = 396, kActionTop = 40, kActionStep = 30;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Draw mode and fill colour stay set afterwards, so callers choose their own pen again before
// drawing text or frames.
void Fill(int x1, int y1, int x2, int y2, uint16_t colour) {
    SetDrawMode(platform::R2_COPYPEN, colour);
    SetFillStyle(0, colour);
    DrawRectangle(x1, y1, x2, y2);
}

char Answer(bool on) { return on ? 'J' : 'N'; }

// The classes of one axis: 1 the min edge, 2 the centre, 3 the max edge, 0 elsewhere.
int AxisClass(float lo, float hi) {
    // The order of the tests decides when several hold: on a very narrow rectangle at 0 the min
    // edge wins. As examples, -100 ... 0 gives 3, -50 ... 50 gives 2, and -30 ... 70 gives 0.
    if (std::fabs(lo) < 0.001f) return 1;
    if (std::fabs((lo + hi) / 2) < 0.001f) return 2;
    if (std::fabs(hi) < 0.001f) return 3;
    return 0;
}

// The grid button of an origin code, kFree for 0.
int GridButtonOf(uint8_t code) {
    if (code == 0) return kFree;
    const int v = code / 64;  // the letters lie between 64 and 127: 1 bottom, 2 centre, 3 top
    // Adding 64 restores the letter that the lower six bits were cut from. Code 154 gives v = 2
    // and 26 + 64 = 90, 'Z', hence button 19 + 3 + 1 = 23, the middle; code 76 gives button 25,
    // bottom left.
    const int letter = code % 64 + 64;
    const int h = letter == 'L' ? 0 : letter == 'Z' ? 1 : 2;
    return kFirstGrid + (3 - v) * 3 + h;
}

// The low end of one axis for the size and the class (0 min edge, 1 centre, 2 max edge).
float AxisLow(int place, float size) { return place == 0 ? 0 : place == 1 ? -size / 2 : -size; }

// The state of one open panel. The limits themselves are not in here: they live in PlateRect, and
// this holds what is needed to show and edit them.
struct TLayoutDialog {
    TPopupPanel panel;
    // Absolute screen places, valid until the panel moves; LayOutButtons must run again after a
    // drag.
    TScreenRect buttons[kButtons];
    uint8_t mode = 0;
    int origin = kFree;  // the grid button in force, kFree for four coordinates
    char switches[3] = {'N', 'N', 'N'};  // origin mark, centre lines, margin rectangle
    char frame = 'N';
    // Working copies for the grid origins; they are taken from PlateRect again before each use in
    // PlaceOnOrigin.
    float width = 0, height = 0;
};

// The division rounds down, so field rows sit on the screen's 16-pixel text grid: with the panel
// top at 48, row 7 is text row 9 and starts at pixel 144.
int16_t LineOf(const TLayoutDialog& d, int item) { return Short(d.panel.Y1 / 16 + kFirstValueLine + item - kFirstRow); }
int16_t ValueColumn(const TLayoutDialog& d) { return Short(d.panel.X1 / 8 + kValueColumn); }

// Decides which rows can be reached by key or click, for StepRow and ButtonAt. The mode bit is
// tested before the margin switch, so kLayoutNoMargins withholds rows 14 ... 17 even when the
// switch is 'J'. Drawing follows slightly different rules: margins that are switched off are still
// shown, in grey.
bool Offered(const TLayoutDialog& d, int item) {
    if (item >= 9 && item <= 10) return d.origin == kFree;
    if (item >= 11 && item <= 17 && (d.mode & kLayoutNoMargins)) return false;
    if (item >= 14 && item <= 17) return d.switches[2] == 'J';
    if (item == 18) return (d.mode & kLayoutNoFrameSwitch) == 0;
    return true;
}

// The packed records hold their floats unaligned: they are read and written by value.
// Items 7 ... 10 the corners of PlateRect, 14 ... 17 the margins.
float FieldValue(int item) {
    switch (item) {
        case 7: return PlateRect.X1;
        case 8: return PlateRect.Y1;
        case 9: return PlateRect.X2;
        case 10: return PlateRect.Y2;
        case 14: return PlateMargins.X1;
        case 15: return PlateMargins.Y1;
        case 16: return PlateMargins.X2;
        // Stands for item 17; callers pass just 7 ... 10 and 14 ... 17.
        default: return PlateMargins.Y2;
    }
}

void SetFieldValue(int item, float value) {
    switch (item) {
        case 7: PlateRect.X1 = value; break;
        case 8: PlateRect.Y1 = value; break;
        case 9: PlateRect.X2 = value; break;
        case 10: PlateRect.Y2 = value; break;
        case 14: PlateMargins.X1 = value; break;
        case 15: PlateMargins.Y1 = value; break;
        case 16: PlateMargins.X2 = value; break;
        default: PlateMargins.Y2 = value; break;
    }
}

std::string RowCaption(const TLayoutDialog& d, int item) {
    if (item <= 10) {
        if (d.origin != kFree && item == 7) return GetMessageText(kMsgWidth, -39);
        if (d.origin != kFree && item == 8) return GetMessageText(kMsgHeight, -39);
        if (d.origin != kFree) return "";
        return GetMessageText(kMsgCorners[item - 7], -39);
    }
    if (item <= 13) return GetMessageText(kMsgSwitches[item - 11], -39);
    if (item <= 17) return GetMessageText(kMsgMargins[item - 14], -39);
    return GetMessageText(kMsgFrame, -39);
}

std::string RowValue(const TLayoutDialog& d, int item) {
    if (item <= 10) {
        if (d.origin != kFree) {
            if (item == 7) return FormatNumber(kValueWidth, 3, PlateRect.X2 - PlateRect.X1);
            if (item == 8) return FormatNumber(kValueWidth, 3, PlateRect.Y2 - PlateRect.Y1);
            // With a grid origin the rows 9 and 10 have no value, and DrawRow takes the empty text
            // as the sign to leave the row blank.
            return "";
        }
        return FormatNumber(kValueWidth, 3, FieldValue(item));
    }
    if (item <= 13) return AnswerLetter(d.switches[item - 11]);
    if (item <= 17) return FormatNumber(kValueWidth, 3, FieldValue(item));
    return AnswerLetter(d.frame);
}

void DrawRow(const TLayoutDialog& d, int item) {
    // Rows withheld by the mode return before the blanking, so their area is not touched at all.
    if (item >= 11 && item <= 17 && (d.mode & kLayoutNoMargins)) return;
    if (item == 18 && (d.mode & kLayoutNoFrameSwitch)) return;
    const int16_t line = LineOf(d, item);
    const int x = d.panel.X1 + 8 * kLabelColumn;
    // The row is blanked first: the captions of the coordinate rows change with the mode.
    Fill(x, 16 * line, d.panel.X1 + 8 * (kValueColumn + kValueWidth) + 2, 16 * line + 17, kColourFace);
    const std::string value = RowValue(d, item);
    if (value.empty()) return;
    // Margins without the margin rectangle keep their values on show, but grey, matching Offered.
    const bool grey = item >= 14 && item <= 17 && d.switches[2] != 'J';
    SetDrawMode(platform::R2_COPYPEN, grey ? kColourGrey : kColourBlack);
    DrawDosText(x, 16 * line + 2, FitTextToCells(RowCaption(d, item), x, 16 * line + 2, kLabelWidth));
    DrawTextFieldFrame(ValueColumn(d), line, kValueWidth);
    WriteTextAt(ValueColumn(d), line, value, kColourWhite, grey ? kColourGrey : kColourBlack, false);
}

void DrawRows(const TLayoutDialog& d) {
    for (int item = kFirstRow; item <= kLastRow; ++item) DrawRow(d, item);
    SetCopyMode();
}

void DrawGridBox(const TLayoutDialog& d, int button) {
    const TScreenRect& r = d.buttons[button];
    // The origin in force is the black box, so a change of origin needs both the old and the new
    // box drawn again.
    Fill(r.X1, r.Y1, r.X2, r.Y2, button == d.origin ? kColourBlack : kColourWhite);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawFrameRect(r.X1, r.Y1, r.X2, r.Y2);
    SetCopyMode();
}

TScreenRect RectAt(int x, int y, int w, int h) {
    TScreenRect r;
    r.Visible = 1;
    r.X1 = Short(x);
    r.Y1 = Short(y);
    // Right and bottom edges belong to the rectangle: x = 100 with w = 10 ends at 109. ButtonAt
    // relies on this with its <= tests.
    r.X2 = Short(x + w - 1);
    r.Y2 = Short(y + h - 1);
    return r;
}

// The places of every button for the panel's present place.
void LayOutButtons(TLayoutDialog& d) {
    const int x = d.panel.X1, y = d.panel.Y1;
    // One pixel wider than kPanelWidth because the panel's X2 is itself part of the panel.
    d.buttons[0] = RectAt(x, y, kPanelWidth + 1, 22);
    for (int k = 0; k < 4; ++k)
        d.buttons[kFirstAction + k] = RectAt(x + kActionLeft, y + kActionTop + kActionStep * k, 96, 24);
    for (int item = kFirstRow; item <= kLastRow; ++item)
        d.buttons[item] = RectAt(x + 8 * kValueColumn - 2, 16 * LineOf(d, item) + 2, 8 * kValueWidth + 4, 16);
    // k runs along the rows from the top left: k = 4 is column 1, row 1, at 264 + 56 and 112 + 30
    // from the panel corner.
    for (int k = 0; k < 9; ++k)
        d.buttons[kFirstGrid + k] =
            RectAt(x + kGridLeft + kGridStepX * (k % 3), y + kGridTop + kGridStepY * (k / 3), kGridBox, kGridBox);
    d.buttons[kFree] = RectAt(x + kGridLeft - 16, y + kGridTop + 3 * kGridStepY, kGridBox, kGridBox);
}

void DrawDialog(TLayoutDialog& d) {
    HideSoftwareCursor();
    LayOutButtons(d);
    // LayOutButtons leaves the rectangles of OK and Abbruch alone; they are handed over here, so
    // this call has to come before the first click is tested.
    DrawDialogCaption(d.panel.X1, d.panel.Y1, d.panel.X2, d.panel.Y2, GetMessageText(kMsgCaption, -39), d.buttons[kOk],
                      d.buttons[kCancel]);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(d.panel.X1 + 8, d.panel.Y1 + 30,
                GetMessageText(kMsgHeading, 39) + " " + GetMessageText(kMsgHeadingNote, 39));
    // With kLayoutNoActions the buttons are still drawn and still hit by ButtonAt; it is RunDialog
    // that ignores the click.
    for (int k = 0; k < 4; ++k)
        DrawButton(GetMessageText(kMsgActions[k], -39), d.buttons[kFirstAction + k], kColourFace,
                   (d.mode & kLayoutNoActions) ? kColourGrey : kColourBlack, false);
    if (d.mode & kLayoutOriginGrid) {
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawFrameRect(d.panel.X1 + kGridLeft - 6, d.panel.Y1 + kGridTop - 6,
                      d.panel.X1 + kGridLeft + 2 * kGridStepX + kGridBox + 5,
                      d.panel.Y1 + kGridTop + 2 * kGridStepY + kGridBox + 5);
        for (int b = kFirstGrid; b <= kFree; ++b) DrawGridBox(d, b);
    }
    DrawRows(d);
}

// Width and height put on the origin place of the grid button.
void PlaceOnOrigin(const TLayoutDialog& d) {
    // Needs a grid button in d.origin and current values in d.width and d.height. The grid counts
    // rows from the top while Y grows upwards, hence 2 - k / 3. For 200 x 100 on button 23, k is
    // 4, both axes get place 1, and the plate becomes -100 ... 100 by -50 ... 50.
    const int k = d.origin - kFirstGrid;
    PlateRect.X1 = AxisLow(k % 3, d.width);
    PlateRect.X2 = PlateRect.X1 + d.width;
    PlateRect.Y1 = AxisLow(2 - k / 3, d.height);
    PlateRect.Y2 = PlateRect.Y1 + d.height;
}

void ChooseOrigin(TLayoutDialog& d, int button) {
    if (button == d.origin) return;
    const int old = d.origin;
    // The size is read before the origin changes, since free coordinates may have been edited
    // since the last use. Going to kFree leaves PlateRect as it is and just shows its corners
    // instead of its size.
    d.width = PlateRect.X2 - PlateRect.X1;
    d.height = PlateRect.Y2 - PlateRect.Y1;
    d.origin = button;
    if (button != kFree) PlaceOnOrigin(d);
    if (d.mode & kLayoutOriginGrid) {
        DrawGridBox(d, old);
        DrawGridBox(d, button);
    }
    // All rows are redrawn because rows 7 ... 10 change caption and value between size and
    // coordinates.
    DrawRows(d);
}

// One field row edited; returns its exit code.
uint8_t EditRow(TLayoutDialog& d, int item) {
    uint8_t exitCode = 0;
    const int16_t column = ValueColumn(d), line = LineOf(d, item);
    if (item <= 10) {
        if (d.origin == kFree) {
            float value = FieldValue(item);
            EditFloatField(value, column, line, kMostValue, -kMostValue, 3, exitCode);
            SetFieldValue(item, value);
        } else {
            // Both sides are refreshed from PlateRect before the edit, as PlaceOnOrigin rebuilds
            // both axes; the reference then sees the current value. A width changed from 200 to
            // 300 on a centred origin gives X1 = -150 and X2 = 150, so the origin keeps its place
            // on the plate.
            float& size = item == 7 ? d.width : d.height;
            d.width = PlateRect.X2 - PlateRect.X1;
            d.height = PlateRect.Y2 - PlateRect.Y1;
            EditFloatField(size, column, line, kMostValue, -kMostValue, 3, exitCode);
            PlaceOnOrigin(d);
        }
    } else if (item <= 13) {
        char& answer = d.switches[item - 11];
        EditKeyField(answer, "JNY", column, line, exitCode);
        HandleYesNoFieldKey(answer, exitCode, Short(8 * column), line);
        // 'Y' is accepted on entry but turned into 'J' at once, because the bit below, Offered and
        // DrawRow compare with 'J'.
        if (answer == 'Y') answer = 'J';
        // Item 11 has bit 4, item 12 bit 2 and item 13 bit 1, the same order in which
        // ShowLayoutLimitsDialog reads them; the other bits of Op1 are kept.
        static constexpr uint8_t kBits[3] = {4, 2, 1};
        const uint8_t bit = kBits[item - 11];
        PlateMargins.Op1 = static_cast<uint8_t>(answer == 'J' ? PlateMargins.Op1 | bit : PlateMargins.Op1 & ~bit);
        // The margin rectangle switch turns rows 14 ... 17 grey or black, so one row is not enough
        // here.
        if (item == 13) DrawRows(d);
    } else if (item <= 17) {
        float value = FieldValue(item);
        // The upper limit is passed before the lower; margins may be negative, but end at 49.99 on
        // the upper side.
        EditFloatField(value, column, line, kMostMargin, -kMostValue, 3, exitCode);
        SetFieldValue(item, value);
    } else {
        EditKeyField(d.frame, "JNY", column, line, exitCode);
        HandleYesNoFieldKey(d.frame, exitCode, Short(8 * column), line);
        // Exactly 1 or 0, since StoreLayoutLimits compares with 1. The flag is set before 'Y' is
        // normalised, so both letters are tested.
        PlateRect.Op1 = d.frame == 'J' || d.frame == 'Y' ? 1 : 0;
        if (d.frame == 'Y') d.frame = 'J';
    }
    DrawRow(d, item);
    SetCopyMode();
    return exitCode;
}

// The button under a left click, 0 for none; the grid boxes take 3 pixels around them.
int ButtonAt(const TLayoutDialog& d, int x, int y) {
    for (int b = 1; b < kButtons; ++b) {
        // Without the grid no button from 19 on is on the screen, the free origin included.
        if (b >= kFirstGrid && (d.mode & kLayoutOriginGrid) == 0) break;
        if (b >= kFirstRow && b <= kLastRow && !Offered(d, b)) continue;
        // The 10-pixel grid boxes thus answer to an area of 16 x 16 pixels.
        const int slack = b >= kFirstGrid ? 3 : 0;
        const TScreenRect& r = d.buttons[b];
        if (x >= r.X1 - slack && x <= r.X2 + slack && y >= r.Y1 - slack && y <= r.Y2 + slack) return b;
    }
    // The caption bar last: Abbruch and OK lie on it.
    const TScreenRect& bar = d.buttons[0];
    // 0 means the caption bar, by which the panel is dragged; -1 means that nothing was hit.
    return x >= bar.X1 && x <= bar.X2 && y >= bar.Y1 && y <= bar.Y2 ? 0 : -1;
}

// The next offered row in the direction, or item itself when there is none.
int StepRow(const TLayoutDialog& d, int item, int direction) {
    // Rows that are not offered are jumped over, and there is no wrap at either end. With a grid
    // origin, 8 leads to 11; with the margin rectangle off, 13 leads to 18 if the frame row is
    // offered.
    for (int next = item + direction; next >= kFirstRow && next <= kLastRow; next += direction)
        if (Offered(d, next)) return next;
    return item;
}

// Runs the panel until it ends; returns the button that ended it (1 Abbruch, 2 OK, 3 ... 6
// an action).
int RunDialog(TLayoutDialog& d) {
    // Each pass edits one row to its end and then decides: first the two exit codes that close the
    // panel, then a left click, then the keys that change the row.
    int item = kFirstRow;
    for (;;) {
        uint8_t exitCode = EditRow(d, item);
        if (exitCode == kExitCancel) return kCancel;
        if (exitCode == kExitConfirm) return kOk;
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        if (MouseButtons == kMouseLeft) {
            const int b = ButtonAt(d, CursorX, CursorY);
            if (b == 0) {
                DragPanel(d.panel);
                // A full redraw, because the button rectangles have to be computed for the new
                // place.
                DrawDialog(d);
            } else if (b == kCancel || b == kOk) {
                WaitMouseButtonsUp();
                return b;
            } else if (b >= kFirstAction && b <= kLastAction) {
                WaitMouseButtonsUp();
                // With the actions disabled the click is used up and the same row is edited again.
                if ((d.mode & kLayoutNoActions) == 0) return b;
            } else if (b >= kFirstGrid) {
                WaitMouseButtonsUp();
                ChooseOrigin(d, b);
                // Back to the first row, which is offered in both modes; rows 9 and 10 may have
                // just disappeared.
                item = kFirstRow;
            } else if (b >= kFirstRow) {
                WaitMouseButtonsUp();
                item = b;
            }
            // A click has already settled the next row, so the exit code must not move it once
            // more.
            continue;
        }
        // Codes 5 and 6 go forward like accept, 4 and 7 go back; with other codes the row stays,
        // unless it is no longer offered.
        if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) item = StepRow(d, item, 1);
        else if (exitCode == 4 || exitCode == 7) item = StepRow(d, item, -1);
        else if (!Offered(d, item)) item = StepRow(d, item, 1);
    }
}

void ShowLimits() { ShowWorldRect(PlateRect, 2); }

// The box of the drawing (all visible layers, else the current layer) with its text
// objects.
TWorldRect DrawingBox(bool allLayers) { return allLayers ? GetDrawingBounds(true) : GetLayerBounds(true); }

// A side of the box of 0.01 mm or less: nothing to fit.
bool TooSmall(const TWorldRect& box) { return box.X2 - box.X1 <= 0.01f || box.Y2 - box.Y1 <= 0.01f; }

// The four coordinates of PlateRect into section 3, then the title line.
void WriteLimitsToSection() {
    uint8_t section[kScreenSectionSize] = {};
    // The section is read first so that writing it back keeps the bytes that are not limits.
    ReadParamSection(kScreenSection, section, sizeof section);
    const float values[4] = {PlateRect.X1, PlateRect.Y1, PlateRect.X2, PlateRect.Y2};
    // Copied bytewise because offsets such as 15 and 19 are not aligned for a float.
    for (int k = 0; k < 4; ++k) std::memcpy(section + kLimitsAt[k], &values[k], sizeof(float));
    WriteParamSection(kScreenSection, section, sizeof section);
    UpdateTitleLine(kProgramVersion);
}

// Moves the layer files in scope (missing ones are passed over) and their text objects.
void MoveDrawing(bool allLayers, float dx, float dy) {
    // Callers take the undo snapshot beforehand; none is taken here.
    const TVectorRecord2D origin{0, 0, 0};
    const TVectorRecord2D amount{0, dx, dy};
    const int first = allLayers ? 0 : CurrentLayer, last = allLayers ? MaxLayer : CurrentLayer;
    for (int layer = first; layer <= last; ++layer) {
        const std::string name = LayerFileName(layer);
        // Arcs, circles and rectangles move with their points; pens and tool records stay.
        if (FileExistsPlain(name)) TransformRecordFile(name, MoveMap(dx, dy));
    }
    // The texts must move by the same amount and in the same scope as the layer files, or they
    // would part from the drawing; -1 stands for all layers here.
    TransformTextObjects(static_cast<int16_t>(allLayers ? -1 : CurrentLayer), origin, amount, kTextMove);
}

}  // namespace

uint8_t ClassifyLayoutFormat() {
    const int h = AxisClass(PlateRect.X1, PlateRect.X2);
    const int v = AxisClass(PlateRect.Y1, PlateRect.Y2);
    if (h == 0 || v == 0) return 0;
    static constexpr uint8_t kLetters[3] = {'L', 'Z', 'R'};
    // For a plate of -100 ... 100 by 0 ... 50, h is 2 and v is 1, so the code is 90 + 0; with the
    // top edge on 0 it would be 90 + 128 = 218.
    return static_cast<uint8_t>(kLetters[h - 1] + 64 * (v - 1));
}

bool StoreLayoutLimits(const TWorldRect& kept) {
    // The corners are copied first because PlateRect.X1 is overwritten before X2 is worked out: 80
    // and -20 become -20 and 80, where reading the fields in place would lose the 80.
    const float x1 = PlateRect.X1, y1 = PlateRect.Y1, x2 = PlateRect.X2, y2 = PlateRect.Y2;
    PlateRect.X1 = std::min(x1, x2);
    PlateRect.X2 = std::max(x1, x2);
    PlateRect.Y1 = std::min(y1, y2);
    PlateRect.Y2 = std::max(y1, y2);
    if (PlateRect.X2 - PlateRect.X1 < 0.001f || PlateRect.Y2 - PlateRect.Y1 < 0.001f) {
        PlateRect = kept;
        ShowError(GetMessageText(kMsgCaption, 39) + " " + GetMessageText(kMsgTooSmall, 39));
        return false;
    }
    uint8_t section[kScreenSectionSize] = {};
    ReadParamSection(kScreenSection, section, sizeof section);
    // Example: DisplayFlags 0x35 and a stored byte 0x8A give 0x30 | 0x8A = 0xBA, and with the
    // frame on 0xFA. The result goes to both places, so that memory and section agree.
    uint8_t flags = static_cast<uint8_t>((DisplayFlags & kKeptFromFlags) | (section[kDisplayFlagsAt] & ~kKeptFromFlags));
    flags = static_cast<uint8_t>(PlateRect.Op1 == 1 ? flags | kFrameShown : flags & ~kFrameShown);
    DisplayFlags = flags;
    section[kDisplayFlagsAt] = flags;
    WriteParamSection(kScreenSection, section, sizeof section);
    SavePlateSettings();
    return true;
}

void SetLayoutLimitsToDrawing(bool allLayers) {
    const TWorldRect box = DrawingBox(allLayers);
    if (TooSmall(box)) return;
    // Set corner by corner, which leaves the frame flag in PlateRect.Op1 as it was.
    PlateRect.X1 = box.X1;
    PlateRect.Y1 = box.Y1;
    PlateRect.X2 = box.X2;
    PlateRect.Y2 = box.Y2;
    WriteLimitsToSection();
    ShowLimits();
}

void CentreDrawingInLimits(bool allLayers) {
    const TWorldRect box = DrawingBox(allLayers);
    if (TooSmall(box)) return;
    // Half the difference of the edge sums is the distance of the centres: limits 0 ... 200 and a
    // box 10 ... 50 give (200 - 60) / 2 = 70, which puts the box at 80 ... 120 around 100.
    MoveDrawing(allLayers, ((PlateRect.X1 + PlateRect.X2) - (box.X1 + box.X2)) / 2,
                ((PlateRect.Y1 + PlateRect.Y2) - (box.Y1 + box.Y2)) / 2);
    ShowLimits();
}

void CentreLayoutOnOrigin() {
    // Has to come before the snapshot and the move, as MoveDrawing works on the layer files and
    // the objects must be back in them.
    if (ActiveBufferInUse != 0) PutActiveObjectsBack();
    // Half sides and shift are both taken before PlateRect changes. A plate 0 ... 200 by 0 ... 100
    // gives w = 100, h = 50 and a shift of -100, -50.
    const float w = (PlateRect.X2 - PlateRect.X1) / 2, h = (PlateRect.Y2 - PlateRect.Y1) / 2;
    const float dx = -(PlateRect.X1 + PlateRect.X2) / 2, dy = -(PlateRect.Y1 + PlateRect.Y2) / 2;
    const bool all = LayoutAllLayers == 1;
    TakeUndoSnapshot(static_cast<uint16_t>(kUndoSignTexts | (all ? kUndoAllLayers : kUndoCurrentLayer)));
    MoveDrawing(all, dx, dy);
    // Built from the half sides rather than by adding the shift, so both edges lie equally far
    // from 0.
    PlateRect.X1 = -w;
    PlateRect.Y1 = -h;
    PlateRect.X2 = w;
    PlateRect.Y2 = h;
    RefreshView(2);
    WriteLimitsToSection();
}

void ShowLayoutLimitsDialog(uint8_t mode) {
    HideSoftwareCursor();
    TLayoutDialog d;
    d.mode = mode;
    d.panel.X1 = 0;
    d.panel.X2 = kPanelWidth;
    d.panel.Y1 = kPanelTop;
    d.panel.Y2 = kPanelBottom;
    d.panel.Rows = Short((kPanelBottom - kPanelTop) / 16 + 1);
    // Whole copies, flag bytes included, because the rows and switches change the globals as they
    // are edited.
    const TWorldRect keptRect = PlateRect;
    const TWorldRect keptMargins = PlateMargins;
    d.switches[0] = Answer(PlateMargins.Op1 & 4);
    d.switches[1] = Answer(PlateMargins.Op1 & 2);
    d.switches[2] = Answer(PlateMargins.Op1 & 1);
    d.frame = Answer(PlateRect.Op1 != 0);
    // The origin is recognised from the limits even when the mode shows no grid; the panel then
    // offers width and height if the plate has an edge or its centre on the origin in both axes.
    d.origin = GridButtonOf(ClassifyLayoutFormat());
    d.width = PlateRect.X2 - PlateRect.X1;
    d.height = PlateRect.Y2 - PlateRect.Y1;
    OpenPanel(d.panel);
    DrawDialog(d);
    SwitchToArrowCursor();

    int ended = RunDialog(d);
    // The absolute value is used because the corners may still be in reverse order: 50 and -50 are
    // a proper side of 100. The bound is wider than the 0.001 of StoreLayoutLimits, so limits that
    // pass here pass there too.
    if (ended != kCancel && (std::fabs(PlateRect.X2 - PlateRect.X1) < 0.01f ||
                             std::fabs(PlateRect.Y2 - PlateRect.Y1) < 0.01f)) {
        ShowWarning(GetMessageText(kMsgSideTooSmall, 79));
        ended = kCancel;
    }
    HideSoftwareCursor();
    // The panel is closed before any action runs, since the actions redraw the view.
    ClosePanel(d.panel);
    if (ended == kCancel) {
        PlateRect = keptRect;
        PlateMargins = keptMargins;
        return;
    }
    // The old limits go back into PlateRect for the moment of the snapshot, so that an undo
    // returns to them and not to the edited ones.
    const TWorldRect edited = PlateRect;
    PlateRect = keptRect;
    TakeUndoSnapshot(static_cast<uint16_t>(kUndoPlate | kUndoSignTexts |
                                           (LayoutAllLayers == 1 ? kUndoAllLayers : kUndoCurrentLayer)));
    PlateRect = edited;
    const bool all = LayoutAllLayers == 1;
    // A stand-in reached from an action names the action's button and this command.
    switch (ended) {
        // The edited corners need no storing here, as the drawing's box replaces them.
        case 3: SetLayoutLimitsToDrawing(all); break;
        case 4:
            // Storing comes first because it puts the corners in order and the centring reads
            // PlateRect.
            if (StoreLayoutLimits(keptRect)) CentreDrawingInLimits(all);
            break;
        case 5:
            if (StoreLayoutLimits(keptRect)) CentreLayoutOnOrigin();
            break;
        case 6: {
            // A stand-in reached from the action names the action's button and this command.
            const CommandCaptionScope scope(kLayoutLimitsCommand, GetMessageText(kMsgActions[3], 39));
            PlaceDrawingInLimits(all);
            break;
        }
        default:
            if (StoreLayoutLimits(keptRect) && (mode & kLayoutNoRedraw) == 0) ShowLimits();
            break;
    }
}

void ShowLayoutLimitsMenu() { ShowLayoutLimitsDialog(kLayoutOriginGrid); }

}  // namespace zevo
