/*
 * Places copies of the active objects at equal angles on a circle around a picked centre.
 * RunPolarArray takes the centre and the middle of the objects' bounding box, lets the dialog
 * complete one TPolarArray record, and after OK hands it to MakePolarArrayCopies, which asks
 * PolarCopyTransform for the shift and turn of each copy. While the dialog runs, every accepted
 * field goes through ApplyPolarArrayChange, which keeps the dependent values in step. Count, total
 * angle and the turn answer are kept in the parameter store between runs, while radius and start
 * angle are derived anew from the centre and the box. The undo snapshot follows the dialog, so a
 * cancelled command takes none.
 */
#include "editing/PolarArray.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "drawing/SnapModeMenu.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

constexpr int16_t kMsgNoActiveObjects = 82;
constexpr int16_t kMsgCentrePrompt = 1134;
constexpr int16_t kMsgDialogTitle = 1125;
constexpr int16_t kMsgFirstRowCaption = 1126;
constexpr int16_t kMsgCancelButton = 1493;
constexpr uint8_t kMiddleButton = 1;
constexpr int16_t kSnapActiveObjects = -2;
constexpr uint8_t kKeyF1 = 59;
constexpr double kDegree = std::numbers::pi / 180.0;

// ---- The panel's layout ------------------------------------------------------------------------

constexpr int16_t kRows = 8;
constexpr int16_t kLastRow = kRows - 1;
constexpr int16_t kFirstRowCell = 5;  // the text row of dialog row 0 (y 80 ... 95)
constexpr int16_t kPanelWidth = 336;
constexpr int16_t kPanelTop = 49;
constexpr int16_t kPanelBottom = 271;
constexpr int16_t kValueOffset = 248;  // the value column from the panel's left edge
constexpr int16_t kValueCells = 8;  // as wide as the number fields edit
constexpr int16_t kButtonWidth = 88;
constexpr int16_t kButtonHeight = 32;

// The order is shared by the caption messages (1126 + row), the lines on the screen and the
// stepping from field to field. A new row therefore needs its own caption in sequence and a larger
// kRows, and kTurn must stay equal to kLastRow because leaving the editor at the end relies on
// both.
enum Row : int16_t { kCentreX, kCentreY, kRadius, kCount, kStart, kTotal, kStep, kTurn };

// The rectangles are in pixels, ValueColumn is in text cells 8 pixels wide.
struct TPolarPanel {
    TPopupPanel Panel;
    TScreenRect Ok{};
    TScreenRect Cancel{};
    int16_t ValueColumn = 0;
};

int16_t Short(int v) { return static_cast<int16_t>(v); }

int16_t CellOfRow(int16_t row) { return Short(kFirstRowCell + row); }

void LayOutPanel(TPolarPanel& p) {
    p.Panel.X1 = Short(ScreenWidth - kPanelWidth);
    p.Panel.X2 = ScreenWidth;
    p.Panel.Y1 = kPanelTop;
    p.Panel.Y2 = kPanelBottom;
    // Panel height in text rows of 16 pixels: 222 / 16 + 1 = 14.
    p.Panel.Rows = Short((kPanelBottom - kPanelTop) / 16 + 1);
    // The buttons span y 231 ... 263, clear of the field area that ends at y 207, so a click can't
    // hit both a button and a row.
    const int16_t buttonTop = Short(kPanelBottom - 8 - kButtonHeight);
    p.Ok = TScreenRect{1, Short(p.Panel.X1 + 8), buttonTop, Short(p.Panel.X1 + 8 + kButtonWidth),
                       Short(buttonTop + kButtonHeight)};
    p.Cancel = TScreenRect{1, Short(p.Panel.X2 - 8 - kButtonWidth), buttonTop, Short(p.Panel.X2 - 8),
                           Short(buttonTop + kButtonHeight)};
    // Rounded up to a whole cell so that the values never start left of the value offset: with X1
    // = 688 it is 943 / 8 = 117, which is pixel 936.
    p.ValueColumn = Short((p.Panel.X1 + kValueOffset + 7) / 8);
}

// The dialog row under the cursor, -1 outside the field area.
int16_t RowAtCursor(const TPolarPanel& p) {
    if (CursorX < p.Panel.X1 || CursorX > p.Panel.X2) return -1;
    // Rows cover y 80 ... 207, so y = 100 gives row 1. The test against top must come before the
    // division, which truncates towards zero and would report y = 70 as row 0.
    const int top = 16 * kFirstRowCell, bottom = 16 * (kFirstRowCell + kRows) - 1;
    if (CursorY < top || CursorY > bottom) return -1;
    return Short((CursorY - top) / 16);
}

std::string ValueText(const TPolarArray& a, int16_t row) {
    switch (row) {
        case kCentreX: return FormatNumber(kValueCells, 3, a.CentreX);
        case kCentreY: return FormatNumber(kValueCells, 3, a.CentreY);
        case kRadius: return FormatNumber(kValueCells, 3, a.Radius);
        case kCount: return FormatNumber(kValueCells, 0, a.Count);
        case kStart: return FormatNumber(kValueCells, 3, a.StartAngle);
        case kTotal: return FormatNumber(kValueCells, 3, a.TotalAngle);
        case kStep: return FormatNumber(kValueCells, 3, a.StepAngle);
        default: return std::string(kValueCells - 1, ' ') + AnswerLetter(a.Turn);
    }
}

// The values as the fields show them once edited: black on white in the field cells.
void DrawValues(const TPolarPanel& p, const TPolarArray& a) {
    for (int16_t row = 0; row < kRows; ++row)
        WriteTextCell(p.ValueColumn, CellOfRow(row), ValueText(a, row), kColourWhite, kColourBlack);
}

void DrawPanel(TPolarPanel& p, const TPolarArray& a) {
    const TPopupPanel& panel = p.Panel;
    DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgDialogTitle, -39), 1);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    for (int16_t row = 0; row < kRows; ++row)
        DrawDosText(panel.X1 + 8, 16 * CellOfRow(row) + 4,
                    GetMessageText(static_cast<int16_t>(kMsgFirstRowCaption + row), -27));
    DrawBitmapButton("OK", "OK", p.Ok, kColourFace, kColourBlack, false);
    DrawBitmapButton(GetMessageText(kMsgCancelButton, -10), "Esc", p.Cancel, kColourFace, kColourBlack, false);
    DrawValues(p, a);
}

// Stored values are brought into range before use. The count of at least 1 is what lets
// StartPolarArray divide by it.
void ReadSettings(TPolarArray& a) {
    TConstructionSwitches s{};
    ReadParamSection(kConstructionSwitchSection, &s, sizeof s);
    a.Count = std::clamp<int16_t>(s.Value0, 1, 1000);
    const float total = s.Value2;
    // Clamping alone would let a value that is not a number through, so this and an infinite one
    // become a full circle.
    a.TotalAngle = std::isfinite(total) ? std::clamp(total, -360.0f, 360.0f) : 360.0f;
    a.Turn = s.Flag6 == 'J' ? 'J' : 'N';
}

void WriteSettings(const TPolarArray& a) {
    TConstructionSwitches s{};
    // The section is read first so that its other fields are written back as they were.
    ReadParamSection(kConstructionSwitchSection, &s, sizeof s);
    s.Value0 = a.Count;
    s.Value2 = a.TotalAngle;
    s.Flag6 = static_cast<uint8_t>(a.Turn);
    WriteParamSection(kConstructionSwitchSection, &s, sizeof s);
}

// Edits one row; the exit code of its field.
uint8_t EditRow(const TPolarPanel& p, TPolarArray& a, int16_t row) {
    const int16_t column = p.ValueColumn, cell = CellOfRow(row);
    uint8_t exitCode = 0;
    switch (row) {
        // The number fields take the upper limit before the lower one.
        case kCentreX: EditFloatField(a.CentreX, column, cell, 9999.999f, -9999.999f, 3, exitCode); break;
        case kCentreY: EditFloatField(a.CentreY, column, cell, 9999.999f, -9999.999f, 3, exitCode); break;
        case kRadius: EditFloatField(a.Radius, column, cell, 9999.999f, 0.0f, 3, exitCode); break;
        case kCount: EditSmallIntField(a.Count, 1000, 1, kValueCells, column, cell, exitCode); break;
        case kStart: EditFloatField(a.StartAngle, column, cell, 360.0f, -360.0f, 3, exitCode); break;
        case kTotal: EditFloatField(a.TotalAngle, column, cell, 360.0f, -360.0f, 3, exitCode); break;
        case kStep: EditFloatField(a.StepAngle, column, cell, 360.0f, -360.0f, 3, exitCode); break;
        default: {
            // The key is edited in a copy so that Turn ends up as J or N alone: the accepted
            // letters Y and O count as J.
            char key = a.Turn;
            EditKeyField(key, "JNYO", column, cell, exitCode);
            a.Turn = (key == 'N') ? 'N' : 'J';
            break;
        }
    }
    return exitCode;
}

// The total is divided by the count, not by the gaps between copies, so a full circle doesn't put
// the last copy on the first: 360 over 4 gives 90, and the copies stand at 0, 90, 180 and 270 from
// the start.
float StepOf(int16_t count, float total) { return count < 2 ? 0.0f : total / static_cast<float>(count); }

float RadiusOf(const TPolarArray& a) { return std::hypot(a.BoxX - a.CentreX, a.BoxY - a.CentreY); }

}  // namespace

// ---- Geometry ----------------------------------------------------------------------------------

float PolarStartAngle(float dx, float dy) {
    // Handled apart because the quotient below would divide by zero. A box middle lying exactly on
    // the centre also gives -90.
    if (dx == 0.0f) return dy > 0.0f ? 90.0f : -90.0f;
    const float angle = static_cast<float>(std::atan(double{dy} / dx) / kDegree);
    // The arctangent covers just -90 ... 90, so the left half is turned by 180: (-1, 1) gives -45
    // + 180 = 135. On the right, (1, -1) gives -45 + 360 = 315, and a point level with the centre
    // gives 360 rather than 0.
    if (dx < 0.0f) return angle + 180.0f;
    return dy > 0.0f ? angle : angle + 360.0f;
}

void StartPolarArray(TPolarArray& a, float centreX, float centreY, float boxX, float boxY) {
    a.CentreX = centreX;
    a.CentreY = centreY;
    a.BoxX = boxX;
    a.BoxY = boxY;
    a.Radius = RadiusOf(a);
    a.RadiusEdited = false;
    a.StartAngle = PolarStartAngle(boxX - centreX, boxY - centreY);
    ReadSettings(a);
    // Needs the count and total that ReadSettings has just filled in.
    a.StepAngle = a.TotalAngle / static_cast<float>(a.Count);
}

void ApplyPolarArrayChange(TPolarArray& a, const TPolarArray& before, int16_t row) {
    switch (row) {
        case kCentreX:
        case kCentreY:
            // The radius follows a moved centre until the user has typed one; from then on the
            // typed radius stays.
            if (!a.RadiusEdited) a.Radius = RadiusOf(a);
            break;
        case kRadius:
            // Compared in thousandths, the precision of the field. If 12.34567 comes back as
            // 12.346, both round to 12346, so the radius counts as untouched and regains its full
            // precision.
            if (std::nearbyint(a.Radius * 1000.0f) != std::nearbyint(before.Radius * 1000.0f))
                a.RadiusEdited = true;
            else
                a.Radius = before.Radius;
            break;
        case kCount:
        case kTotal: a.StepAngle = StepOf(a.Count, a.TotalAngle); break;
        // The reverse of StepOf: a step of 30 with 6 copies makes the total 180.
        case kStep: a.TotalAngle = a.StepAngle * static_cast<float>(a.Count); break;
        default: break;
    }
}

TCopyTransform PolarCopyTransform(const TPolarArray& a, int32_t k) {
    // Multiplied out for each k instead of summed up, so rounding errors don't grow along the
    // circle.
    const double turn = static_cast<double>(k) * a.StepAngle;
    const double angle = (a.StartAngle + turn) * kDegree;
    TCopyTransform t;
    // The shift that brings the box middle to its place on the circle. With centre (0, 0), box
    // middle (10, 0), start 360 and step 90, copy 1 belongs at (0, 10) and gets Dx = -10, Dy = 10.
    // Copy 0 stays on the original while radius and start angle are as derived.
    t.Dx = static_cast<float>(a.CentreX + a.Radius * std::cos(angle) - a.BoxX);
    t.Dy = static_cast<float>(a.CentreY + a.Radius * std::sin(angle) - a.BoxY);
    if (a.Turn == 'J') {
        t.Turn = true;
        // Turning about the box middle leaves the copy's place on the circle alone. The start
        // angle isn't part of the turn, so copy 0 keeps its orientation.
        t.PivotX = a.BoxX;
        t.PivotY = a.BoxY;
        t.Cos = std::cos(turn * kDegree);
        t.Sin = std::sin(turn * kDegree);
    }
    return t;
}

// ---- The command -------------------------------------------------------------------------------

void RunPolarArray() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    if (ActiveBufferInUse == 0 || GetFileSizeBytes(active) < static_cast<int32_t>(sizeof(TVectorRecord))) {
        ShowErrorMessage(kMsgNoActiveObjects);
        return;
    }
    TVectorRecord2D centre{};
    InputPoint(ReadMessageRaw(kMsgCentrePrompt), centre);
    if (MouseButtons == kMiddleButton) {
        // Starts non-empty, so that an empty string after the menu can serve as the sign to take
        // the cursor position as the centre.
        std::string typed = "X";
        RunSnapModeMenu(TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y}, typed, kSnapActiveObjects);
        if (typed.empty()) centre = TVectorRecord2D{op::Point, CursorWorldPos.X, CursorWorldPos.Y};
    } else if (centre.Op == op::Point) {
        SnapPoint(centre, kSnapActiveObjects);
    }
    if (MouseButtons != kMouseLeft) return;

    TExtentsPair2D box{};
    GetFileBoundsPair2DBuffered(active, true, box);
    TPolarArray array;
    // Just the centre and the box middle are set here; StartPolarArray derives the rest when the
    // dialog opens.
    array.CentreX = centre.X;
    array.CentreY = centre.Y;
    array.BoxX = (box.Min.X + box.Max.X) / 2.0f;
    array.BoxY = (box.Min.Y + box.Max.Y) / 2.0f;
    if (!RunPolarArrayDialog(array)) return;

    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    // Mode 13 is R2_COPYPEN: the objects are painted over in the plate colour before the copies
    // are made.
    DrawVectorFile(active, 13, PlateColour, 0);
    MakePolarArrayCopies(array);
}

void MakePolarArrayCopies(const TPolarArray& array) {
    TArrayChannels channels;
    if (!OpenArrayChannels(channels)) return;
    bool complete = true;
    for (int32_t k = 0; k < array.Count && complete; ++k) {
        // A failed append ends the loop with complete false. Esc is asked after each successful
        // copy and leaves complete true, so FinishArray treats the copies made so far as a valid
        // result.
        complete = AppendTransformedCopy(channels, PolarCopyTransform(array, k));
        if (complete && EscapePressed()) break;
    }
    CloseArrayChannels(channels);
    FinishArray(complete);
}

// ---- The dialog --------------------------------------------------------------------------------

bool RunPolarArrayDialog(TPolarArray& array) {
    StartPolarArray(array, array.CentreX, array.CentreY, array.BoxX, array.BoxY);
    const uint8_t savedShape = CursorShape;
    TPolarPanel p;
    LayOutPanel(p);
    OpenPanel(p.Panel);
    DrawPanel(p, array);
    // The press that picked the centre must be released first, or it would count as a click in the
    // dialog.
    WaitMouseButtonsUp();
    int result = -1;
    bool clickHeld = false;  // the press that ended the field editor, still to be handled
    while (result < 0) {
        // Skipped for a held press so that MouseButtons still describes it: one click on OK both
        // accepts the open field and confirms the dialog.
        if (!clickHeld) TrackCursorWithReadoutOrWait();
        clickHeld = false;
        if (LastKeyCode == kKeyF1 && LastKeyExtended != 0) {
            result = 1;
        } else if (MouseButtons == kMouseRight) {
            result = 0;
        } else if (MouseButtons == kMouseLeft) {
            if (IsCursorInRect(p.Ok)) {
                result = 1;
            } else if (IsCursorInRect(p.Cancel)) {
                result = 0;
            } else if (const int16_t row = RowAtCursor(p); row >= 0) {
                uint8_t exitCode = 0;
                EditPolarArrayFields(array, row, exitCode);
                clickHeld = exitCode == kExitAccept && MouseButtons == kMouseLeft;
                // Keeps a key that ended the field editor, such as F1, from being taken as the
                // dialog's own F1 in the next pass.
                LastKeyCode = 255;
            }
            // Without the wait the same press would be handled again in the next pass; a held one
            // is left for that pass to handle.
            if (result < 0 && !clickHeld) WaitMouseButtonsUp();
        } else if (ViewEvent != 0) {
            DrawPanel(p, array);
            ViewEvent = 0;
        }
    }
    // Reached after Cancel too, so count, total angle and turn are offered again next time either
    // way.
    WriteSettings(array);
    ClosePanel(p.Panel);
    WaitMouseButtonsUp();
    CursorShape = savedShape;
    return result == 1;
}

void EditPolarArrayFields(TPolarArray& array, int16_t row, uint8_t& exitCode) {
    // The panel's place follows from the screen width alone.
    TPolarPanel p;
    LayOutPanel(p);
    row = std::clamp<int16_t>(row, 0, kLastRow);
    for (;;) {
        // Serves both as the state Esc returns to, which undoes the current field but not those
        // accepted earlier, and as the comparison for the radius.
        const TPolarArray before = array;
        exitCode = EditRow(p, array, row);
        ReadMouseAfterField();
        if (exitCode == kExitCancel) {
            array = before;
            DrawValues(p, array);
            return;
        }
        ApplyPolarArrayChange(array, before, row);
        // All values are redrawn, since one edit can change another row, as the count does with
        // the step.
        DrawValues(p, array);
        switch (exitCode) {
            case kExitAccept:
                // A click and a key can both end a field with kExitAccept; the button state tells
                // them apart. A click on a row continues there, one elsewhere returns with the
                // button still set for the dialog to handle.
                if (MouseButtons == kMouseLeft) {
                    const int16_t clicked = RowAtCursor(p);
                    if (clicked < 0) return;
                    row = clicked;
                    WaitMouseButtonsUp();
                    // The press is used up here, so it can't act on the next field or on the
                    // dialog.
                    MouseButtons = 0;
                } else {
                    if (row == kLastRow) return;
                    ++row;
                }
                break;
            case 5:  // Tab in the turn row, Down
            case 6:  // PgDn
                // Code 5 leaves the editor from the turn row, whereas PgDn there edits the same
                // row again.
                if (exitCode == 5 && row == kTurn) return;
                row = std::min<int16_t>(Short(row + 1), kLastRow);
                break;
            case 4:  // Up
            case 7:  // PgUp
                row = std::max<int16_t>(Short(row - 1), 0);
                break;
            case 8: return;  // F1
            default: break;
        }
    }
}

}  // namespace zevo
