/*
 * Builds closed contours for straight and circular slots and runs the dialogs that ask for their
 * measures. ChooseSlotKind clears the record list, offers the menu and starts one of two dialogs;
 * each loads the shared settings record, lets the user edit it until the slot can be made or the
 * dialog is cancelled, stores it and appends the outline. For the circular slot, CircularSlotArc
 * turns the chosen way of giving the measures into one form, centre, middle angle and sweep, which
 * CircularSlotPossible tests and AppendCircularSlot draws. Settings are in degrees, outline arcs
 * in radians. A cancelled dialog stores and appends nothing.
 */
#include "drawing/Slots.h"

#include <cmath>
#include <numbers>
#include <span>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "drawing/OutlinePoints.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

// One degree in radians: multiplying by it gives radians, dividing by it turns an arc sine back
// into degrees.
constexpr double kDegree = std::numbers::pi / 180.0;

// The slot menu.
constexpr int16_t kMsgSlotMenuTitle = 2554;
constexpr int16_t kMsgStraightSlot = 2555;
constexpr int16_t kMsgCircularSlot = 2556;

// The straight slot form.
constexpr int16_t kMsgStraightTitle = 2553;
constexpr int16_t kMsgX = 2530;
constexpr int16_t kMsgY = 2531;
constexpr int16_t kMsgLength = 2552;
constexpr int16_t kMsgWidth = 2550;
constexpr int16_t kMsgAngle = 706;
// A slot that cannot be made: the heading, and for the straight slot the reason L <= W.
constexpr int16_t kMsgSlotRefused = 58;
constexpr int16_t kMsgLengthNotAboveWidth = 2720;

// The circular slot panel.
constexpr int16_t kMsgCircularTitle = 2547;
constexpr int16_t kMsgCentreModeCaption = 2548;
constexpr int16_t kMsgCentreIsCircleCentre = 2529;
constexpr int16_t kMsgCentreIsSlotMiddle = 361;
constexpr int16_t kMsgCentreX = 2532;
constexpr int16_t kMsgCentreY = 2533;
constexpr int16_t kMsgRadius = 2549;
constexpr int16_t kMsgAngleModeCaption = 2551;
constexpr int16_t kMsgPosition = 2534;
constexpr int16_t kMsgStart = 2535;
constexpr int16_t kMsgSweep = 2536;
constexpr int16_t kMsgSlotLength = 2537;
constexpr int16_t kMsgEnd = 2538;
constexpr int16_t kMsgCentreMenuTitle = 2539;
// ChooseModeFromMenu counts up from this number, so the item texts need consecutive message
// numbers in the order of the modes: 2540 and 2541 here, 2543 to 2546 for the angle modes.
constexpr int16_t kMsgCentreMenuItem1 = 2540;
constexpr int16_t kMsgAngleMenuTitle = 2542;
constexpr int16_t kMsgAngleMenuItem1 = 2543;

constexpr float kMostCoordinate = 9999.999f;
constexpr float kLeastSize = 0.001f;
constexpr float kMostAngle = 360.0f;
// Smallest sweep the field takes. It only keeps the entry above zero; whether the sweep leaves
// room for the two caps depends on radius and width and is tested by CircularSlotPossible on
// confirming.
constexpr float kLeastSweep = 0.01f;
// A sweep this much below the caps' angle still counts as the caps touching.
constexpr double kSweepTolerance = 1e-9;

constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kExitConfirm = 8;
// Used inside EditToggleRow to open the mode menu; the row goes on afterwards, so this code does
// not reach the dialog loop from there.
constexpr uint8_t kExitChoose = 9;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Both dialogs read and write the same section, so X, Y, length and width entered for one slot
// kind come up again in the other. Loading the whole record before editing also keeps the fields a
// dialog does not show. The record starts zeroed, so a field the read does not fill is 0 and not
// random.
TSlotSettings LoadSlotSettings() {
    TSlotSettings s{};
    ReadParamSection(kSlotSection, &s, sizeof s);
    return s;
}

void StoreSlotSettings(const TSlotSettings& s) { WriteParamSection(kSlotSection, &s, sizeof s); }

// The warning of a slot that cannot be made; the form or panel comes again.
void WarnSlotRefused(int16_t reason) {
    // With reason 0 the heading stands alone, as for the circular slot; the straight slot adds its
    // reason on a second line.
    std::string text = GetMessageText(kMsgSlotRefused, -39);
    if (reason != 0) text += "\r\n" + GetMessageText(reason, -39);
    ShowWarning(text);
}

// 1 or 2 from the slot menu at the pointer, 0 cancelled.
int16_t ChooseSlotMenu() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = Short(CursorY - 32);
    menu.Title = GetMessageText(kMsgSlotMenuTitle, -39);
    menu.Items[0] = GetMessageText(kMsgStraightSlot, -39);
    menu.ItemPictures[0] = "LangLochLinear";
    menu.Items[1] = GetMessageText(kMsgCircularSlot, -39);
    menu.ItemPictures[1] = "LangLochKreisf";
    menu.PictureFile = "LangLochAusw";
    menu.PictureWidth = 50;
    menu.PictureHeight = 70;
    menu.Choice = 1;
    RunChoiceMenu(menu);
    return menu.Choice;
}

// ---- Straight slot dialog -----------------------------------------------------------------------

void RunStraightSlotDialog(std::vector<TVectorRecord>& records) {
    TSlotSettings s = LoadSlotSettings();
    const auto number = [](int16_t message, int16_t length, float value, float minimum, float maximum) {
        return MakeParamField(GetMessageText(message, length), 'S', 8, value, minimum, maximum, 3);
    };
    // The form is rebuilt from s on every pass, so after a refusal it comes back with the values
    // just typed and not with the stored ones.
    while (true) {
        TParamForm form{};
        form[0] = number(kMsgX, -39, s.X, -kMostCoordinate, kMostCoordinate);
        form[1] = number(kMsgY, -39, s.Y, -kMostCoordinate, kMostCoordinate);
        form[2] = number(kMsgLength, -39, s.Length, kLeastSize, kMostCoordinate);
        form[3] = number(kMsgWidth, -39, s.Width, kLeastSize, kMostCoordinate);
        form[4] = number(kMsgAngle, 20, s.Angle, -kMostAngle, kMostAngle);
        RunParameterFormPictured(GetMessageText(kMsgStraightTitle, -39), form, 5, "LangLochLinearB", 50, 22);
        // Leaves before anything is copied from the form or stored, so the settings of the last
        // accepted slot stay.
        if (ExitCode(form) == kFormCancelled) return;
        s.X = form[0].Value;
        s.Y = form[1].Value;
        s.Length = form[2].Value;
        s.Width = form[3].Value;
        s.Angle = form[4].Value;
        // Length is measured over the caps and must exceed the width. At 10 x 10 the straight
        // edges would have length 0 and only a circle would remain, so equality is refused as
        // well.
        if (s.Length > s.Width) break;
        WarnSlotRefused(kMsgLengthNotAboveWidth);
    }
    StoreSlotSettings(s);
    AppendStraightSlot(records, s.X, s.Y, s.Length, s.Width, s.Angle);
}

// ---- Circular slot panel ------------------------------------------------------------------------
//
// Eight rows under a picture: the centre mode, X, Y, R, W, the angle mode and the two
// angle values the angle mode asks for. The two mode rows are toggles; the captions of the
// value rows follow the modes at once.

constexpr int kRows = 8;
constexpr int kCentreModeRow = 1;
constexpr int kAngleModeRow = 6;
constexpr int kFieldWidth = 8;
// Indexed by AngleMode - 1, so the mode has to be 1 to 4. Each label is padded to the 8 cells of
// the field, so a new one covers the old one completely.
constexpr const char* kAngleModeLabels[4] = {"   LW/UW", "    LW/B", "   AW/UW", "   AW/EW"};

// A key of a toggle row and the mode it chooses.
struct TModeKey {
    char key;
    uint8_t mode;
};
constexpr TModeKey kCentreModeKeys[] = {{'Z', kSlotCentreIsCircleCentre}, {'M', kSlotCentreIsSlotMiddle}};
// Each mode has a digit and a letter. Letters are listed in upper case only, because EditToggleRow
// raises the typed key before comparing.
constexpr TModeKey kAngleModeKeys[] = {{'1', 1}, {'L', 1}, {'2', 2}, {'B', 2}, {'3', 3}, {'A', 3}, {'4', 4}, {'E', 4}};

// Columns and rows are text cells of 8 x 16 pixels, with the rows starting 4 pixels down (pixel y
// = 16 * row + 4); the panel and button rectangles are in pixels.
struct TCircularSlotPanel {
    TPopupPanel panel;
    TScreenRect ok{}, cancel{};
    int16_t captionColumn = 0;
    int16_t fieldColumn = 0;
    int16_t firstRow = 0;  // text row of row 1
    int16_t RowOf(int row) const { return Short(firstRow + row - 1); }
};

std::string CentreModeLabel(uint8_t mode) {
    return GetMessageText(mode == kSlotCentreIsSlotMiddle ? kMsgCentreIsSlotMiddle : kMsgCentreIsCircleCentre,
                          kFieldWidth);
}

// The tests on the modes match those in RowValue. Change both together, or a caption will stand
// beside a field that edits another value.
int16_t RowCaption(const TSlotSettings& s, int row) {
    const bool middle = s.CentreMode == kSlotCentreIsSlotMiddle;
    switch (row) {
        case 1: return kMsgCentreModeCaption;
        case 2: return middle ? kMsgCentreX : kMsgX;
        case 3: return middle ? kMsgCentreY : kMsgY;
        case 4: return kMsgRadius;
        case 5: return kMsgWidth;
        case 6: return kMsgAngleModeCaption;
        case 7: return s.AngleMode <= kSlotPositionAndLength ? kMsgPosition : kMsgStart;
        default:
            if (s.AngleMode == kSlotPositionAndLength) return kMsgSlotLength;
            if (s.AngleMode == kSlotStartAndEnd) return kMsgEnd;
            return kMsgSweep;
    }
}

// The value a number row edits, with its limits. The settings record is packed, so
// the value is named rather than pointed to.
enum class TRowNumber { X, Y, Radius, Width, Position, Start, Length, End, Sweep };
struct TRowValue {
    TRowNumber number;
    float minimum, maximum;
};

// Meant for number rows only: the toggle rows 1 and 6 would fall into the default branch and be
// taken for the last row. RowText and the dialog loop therefore sort those two out first.
TRowValue RowValue(const TSlotSettings& s, int row) {
    switch (row) {
        case 2: return {TRowNumber::X, -kMostCoordinate, kMostCoordinate};
        case 3: return {TRowNumber::Y, -kMostCoordinate, kMostCoordinate};
        case 4: return {TRowNumber::Radius, kLeastSize, kMostCoordinate};
        case 5: return {TRowNumber::Width, kLeastSize, kMostCoordinate};
        case 7:
            return {s.AngleMode <= kSlotPositionAndLength ? TRowNumber::Position : TRowNumber::Start, -kMostAngle,
                    kMostAngle};
        default:
            if (s.AngleMode == kSlotPositionAndLength) return {TRowNumber::Length, kLeastSize, kMostCoordinate};
            if (s.AngleMode == kSlotStartAndEnd) return {TRowNumber::End, -kMostAngle, kMostAngle};
            return {TRowNumber::Sweep, kLeastSweep, kMostAngle};
    }
}

float GetRowNumber(const TSlotSettings& s, TRowNumber n) {
    switch (n) {
        case TRowNumber::X: return s.X;
        case TRowNumber::Y: return s.Y;
        case TRowNumber::Radius: return s.Radius;
        case TRowNumber::Width: return s.Width;
        case TRowNumber::Position: return s.Position;
        case TRowNumber::Start: return s.StartAngle;
        case TRowNumber::Length: return s.Length;
        case TRowNumber::End: return s.EndAngle;
        default: return s.Sweep;
    }
}

void SetRowNumber(TSlotSettings& s, TRowNumber n, float value) {
    switch (n) {
        case TRowNumber::X: s.X = value; break;
        case TRowNumber::Y: s.Y = value; break;
        case TRowNumber::Radius: s.Radius = value; break;
        case TRowNumber::Width: s.Width = value; break;
        case TRowNumber::Position: s.Position = value; break;
        case TRowNumber::Start: s.StartAngle = value; break;
        case TRowNumber::Length: s.Length = value; break;
        case TRowNumber::End: s.EndAngle = value; break;
        default: s.Sweep = value; break;
    }
}

std::string RowText(TSlotSettings& s, int row) {
    if (row == kCentreModeRow) return CentreModeLabel(s.CentreMode);
    if (row == kAngleModeRow) return kAngleModeLabels[s.AngleMode - 1];
    return FormatNumber(kFieldWidth, 3, GetRowNumber(s, RowValue(s, row).number));
}

void DrawRowValue(const TCircularSlotPanel& p, TSlotSettings& s, int row, bool highlighted) {
    WriteTextAt(p.fieldColumn, p.RowOf(row), RowText(s, row), kColourWhite, kColourBlack, highlighted);
    SetCopyMode();
}

// Every caption and value, as the modes ask for them now.
void DrawRows(const TCircularSlotPanel& p, TSlotSettings& s) {
    const size_t captionWidth = static_cast<size_t>(p.fieldColumn - p.captionColumn - 1);
    for (int row = 1; row <= kRows; ++row) {
        std::string caption = FitTextToCells(GetMessageText(RowCaption(s, row), -39), 8 * p.captionColumn,
                                             16 * p.RowOf(row) + 4, static_cast<int>(captionWidth));
        // Blanks up to the full width wipe the rest of a longer caption left over from the
        // previous mode.
        caption.resize(captionWidth, ' ');
        WriteTextAt(p.captionColumn, p.RowOf(row), caption, kColourWhite, kColourBlack, false);
        DrawRowValue(p, s, row, false);
    }
}

// The panel, 320 x 235 pixels about the centre of the window: the caption with OK and
// Abbruch, the picture on a light field, a separator and the eight rows.
void OpenCircularSlotPanel(TCircularSlotPanel& p, TSlotSettings& s) {
    HideSoftwareCursor();
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    // The corner is snapped to the text grid so that the cell columns and rows worked out below
    // fit the frame. With a centre of 512, 384 the panel starts at 352, 252; the first row is then
    // (252 + 4) / 16 + 6 = 22, which is pixel 356, below the separator at 347.
    p.panel.X1 = Short((cx - 160) / 8 * 8);
    p.panel.Y1 = Short((cy - 117) / 16 * 16 - 4);
    p.panel.X2 = Short(p.panel.X1 + 320);
    p.panel.Y2 = Short(p.panel.Y1 + 235);
    p.panel.Rows = 15;
    OpenPanel(p.panel);
    DrawDialogFrame(p.panel, GetMessageText(kMsgCircularTitle, -39), 1, p.ok, p.cancel);
    const int top = p.panel.Y1 + 29;
    DrawColouredBox(p.panel.X1 + 6, top, p.panel.X2 - 6, top + 62, platform::MakeColour(0xF4, 0xF4, 0xEC));
    DrawBitmapResource((p.panel.X1 + p.panel.X2) / 2 - 57, top + 2, 115, 58, "LANGLOCHKREISB", platform::SRCCOPY);
    DrawSeparatorLine(p.panel.X1 + 6, top + 66, p.panel.X2 - 6);
    p.captionColumn = Short((p.panel.X1 + 8) / 8);
    p.fieldColumn = Short(p.panel.X2 / 8 - 9);
    p.firstRow = Short((p.panel.Y1 + 4) / 16 + 6);
    for (int row = 1; row <= kRows; ++row) DrawTextFieldFrame(p.fieldColumn, p.RowOf(row), kFieldWidth);
    DrawRows(p, s);
    SwitchToArrowCursor();
}

// The mode chosen in the menu of a toggle row at the panel's top right; unchanged when
// the menu was cancelled.
void ChooseModeFromMenu(const TCircularSlotPanel& p, int16_t title, int16_t firstItem, int items, uint8_t& mode) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = p.panel.X2;
    menu.Y = p.panel.Y1;
    menu.Title = GetMessageText(title, -39);
    for (int i = 0; i < items; ++i) menu.Items[i] = GetMessageText(Short(firstItem + i), -39);
    RunChoiceMenu(menu);
    // The number of the chosen item is stored as the mode itself. A result outside 1 to items
    // leaves the mode as it was.
    if (menu.Choice >= 1 && menu.Choice <= items) mode = static_cast<uint8_t>(menu.Choice);
}

// A toggle row: its label highlighted until a button or a leaving key; a mode key
// changes the mode (and the captions that follow it) and keeps the row. Exit codes as
// the entry fields: 2 Enter or the left button, 5 Tab or Down, 3 Esc or the right button,
// 4 Up, 8 F1 and the other function keys by TranslateListKey.
void EditToggleRow(const TCircularSlotPanel& p, TSlotSettings& s, int row, uint8_t& exitCode) {
    // A reference into the settings, so a key or a menu choice takes effect at once and DrawRows
    // already sees the new mode.
    uint8_t& mode = row == kCentreModeRow ? s.CentreMode : s.AngleMode;
    const std::span<const TModeKey> keys =
        row == kCentreModeRow ? std::span<const TModeKey>(kCentreModeKeys) : std::span<const TModeKey>(kAngleModeKeys);
    exitCode = 0;
    NoteFieldEndPress(0);
    // The press or key that ended the previous row may still be pending; without waiting and
    // clearing it would end this row immediately.
    WaitMouseButtonsUp();
    ClearKeyQueue();
    while (true) {
        DrawRowValue(p, s, row, true);
        while (exitCode == 0) {
            const uint8_t buttons = ReadMouseButtons();
            if (buttons > 0) {
                // Button state 1 asks for the mode menu, kMouseRight and above cancel, and the
                // states between accept the row.
                exitCode = buttons == 1 ? kExitChoose : buttons >= kMouseRight ? kExitCancel : kExitAccept;
                NoteFieldEndPress(buttons);
            } else if (KeyPressed()) {
                const uint8_t typed = ReadKey();
                if (typed == 0) {
                    TranslateListKey(exitCode);
                } else if (typed == 9) {
                    exitCode = 5;
                } else if (typed == 13) {
                    exitCode = kExitAccept;
                } else if (typed == 27) {
                    exitCode = kExitCancel;
                } else {
                    const char upper = static_cast<char>(typed >= 'a' && typed <= 'z' ? typed - 'a' + 'A' : typed);
                    for (const TModeKey& k : keys)
                        if (k.key == upper && mode != k.mode) {
                            mode = k.mode;
                            DrawRows(p, s);
                            // DrawRows has just drawn every row plain, so the current one needs
                            // its highlight again.
                            DrawRowValue(p, s, row, true);
                        }
                }
            } else {
                WaitForMessage();
            }
        }
        if (exitCode != kExitChoose) break;
        // F2 or the middle button: the menu of the modes, then the row again.
        if (row == kCentreModeRow)
            ChooseModeFromMenu(p, kMsgCentreMenuTitle, kMsgCentreMenuItem1, 2, mode);
        else
            ChooseModeFromMenu(p, kMsgAngleMenuTitle, kMsgAngleMenuItem1, 4, mode);
        DrawRows(p, s);
        exitCode = 0;
        NoteFieldEndPress(0);
        WaitMouseButtonsUp();
    }
    DrawRowValue(p, s, row, false);
}

// A number row: its value edited in the field. In angle mode 2 a slot length below
// twice the width is raised to that.
void EditValueRow(const TCircularSlotPanel& p, TSlotSettings& s, int row, uint8_t& exitCode) {
    const TRowValue v = RowValue(s, row);
    float value = GetRowNumber(s, v.number);
    EditFloatField(value, p.fieldColumn, p.RowOf(row), v.maximum, v.minimum, 3, exitCode);
    SetRowNumber(s, v.number, value);
    // Applied on leaving the last row: with a width of 10 a typed length of 15 becomes 20, which
    // puts the cap centres one width apart.
    if (row == kRows && s.AngleMode == kSlotPositionAndLength && s.Length < 2.0f * s.Width)
        s.Length = 2.0f * s.Width;
}

// A left click after a field: OK gives 8, Abbruch 3, a row makes that row current.
void TakePanelClick(const TCircularSlotPanel& p, int& row, uint8_t& exitCode) {
    ReadMouseAfterField();
    if (MouseButtons != kMouseLeft) return;
    const auto inside = [](const TScreenRect& r) {
        return r.X1 < CursorX && CursorX < r.X2 && r.Y1 < CursorY && CursorY < r.Y2;
    };
    if (inside(p.ok)) {
        exitCode = kExitConfirm;
    } else if (inside(p.cancel)) {
        exitCode = kExitCancel;
    } else if (CursorX > p.panel.X1 && CursorX < p.panel.X2) {
        // Inverse of RowOf. With firstRow 22 a click at y 400 gives (400 - 4) / 16 = 24, hence row
        // 24 - 22 + 1 = 3.
        const int clicked = (CursorY - 4) / 16 - p.firstRow + 1;
        if (clicked >= 1 && clicked <= kRows) row = clicked;
    }
}

void RunCircularSlotDialog(std::vector<TVectorRecord>& records) {
    TSlotSettings s = LoadSlotSettings();
    // Stored modes may be out of range, for instance 0 in a zeroed record. They are put right
    // before the panel opens because drawing it already indexes the label table with AngleMode -
    // 1.
    if (s.CentreMode != kSlotCentreIsSlotMiddle) s.CentreMode = kSlotCentreIsCircleCentre;
    if (s.AngleMode < kSlotPositionAndSweep || s.AngleMode > kSlotStartAndEnd) s.AngleMode = kSlotPositionAndSweep;
    TCircularSlotPanel p;
    OpenCircularSlotPanel(p, s);
    int row = 1;
    TSlotArc arc;
    uint8_t exitCode = 0;
    while (true) {
        if (row == kCentreModeRow || row == kAngleModeRow)
            EditToggleRow(p, s, row, exitCode);
        else
            EditValueRow(p, s, row, exitCode);
        DrawRows(p, s);
        if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) {
            // Accepting the last row stays on it; only the confirm code, from OK or a function
            // key, finishes the dialog.
            if (row < kRows) ++row;
        } else if (exitCode == 4 || exitCode == 7) {
            if (row > 1) --row;
        }
        // Comes after the stepping, so a click on a row replaces the row reached by stepping, and
        // OK or cancel replaces the field's exit code.
        TakePanelClick(p, row, exitCode);
        if (exitCode == kExitCancel) break;
        if (exitCode != kExitConfirm) continue;
        arc = CircularSlotArc(s);
        if (CircularSlotPossible(s.Radius, s.Width, arc.Sweep) && std::isfinite(arc.Middle)) break;
        // Neither break was taken, so the loop goes on with the same row and the values as typed.
        WarnSlotRefused(0);
    }
    HideSoftwareCursor();
    ClosePanel(p.panel);
    // On this path arc may never have been computed; returning here keeps it from being used.
    if (exitCode == kExitCancel) return;
    StoreSlotSettings(s);
    AppendCircularSlot(records, arc.CentreX, arc.CentreY, s.Radius, s.Width, arc.Middle, arc.Sweep);
}

}  // namespace

// ---- Geometry ---------------------------------------------------------------------------------

bool CircularSlotPossible(double radius, double width, double sweepDegrees) {
    // Written as a negated condition so that NaN fails too. Half the width must stay below the
    // radius, or the inner edge at radius - width / 2 would vanish and the arc sine lose its
    // range.
    if (!(radius > 0 && width > 0 && width / 2 < radius) || !std::isfinite(sweepDegrees)) return false;
    // Angle, seen from the arc's centre, between a cap's centre and the ray touching that cap.
    // With radius 50 and width 50 it is asin(0.5) = 30 degrees, so the sweep must be at least 60;
    // at exactly 60 both cap centres coincide.
    const double capAngle = std::asin(width / 2 / radius) / kDegree;
    return sweepDegrees >= 2 * capAngle - kSweepTolerance;
}

TSlotArc CircularSlotArc(const TSlotSettings& s) {
    TSlotArc arc;
    const double r = s.Radius, w = s.Width;
    switch (s.AngleMode) {
        case kSlotPositionAndLength:
            arc.Middle = s.Position;
            // The length is the straight distance between the cap centres plus one width. Radius
            // 50, width 10, length 60: the centres are 50 apart, half of that gives asin(0.5) = 30
            // degrees, the cap adds asin(0.1) = 5.74, and the sweep is 71.48. If length - width
            // exceeds the diameter the arc sine yields NaN, which CircularSlotPossible refuses.
            arc.Sweep = 2.0 * (std::asin((s.Length - w) / 2.0 / r) + std::asin(w / 2.0 / r)) / kDegree;
            break;
        case kSlotStartAndSweep:
            arc.Sweep = s.Sweep;
            // The sweep runs clockwise from the start angle: start 90 and sweep 60 cover 90 down
            // to 30, with the middle at 60.
            arc.Middle = s.StartAngle - arc.Sweep / 2.0;
            break;
        case kSlotStartAndEnd:
            arc.Sweep = double{s.StartAngle} - s.EndAngle;
            // Lets the slot run clockwise through zero: start 10 and end 350 give -340, corrected
            // to 20, with the middle at 0. Equal angles give 0, which is later refused as too
            // small for the caps.
            if (arc.Sweep < 0) arc.Sweep += 360.0;
            arc.Middle = s.StartAngle - arc.Sweep / 2.0;
            break;
        default:
            arc.Middle = s.Position;
            arc.Sweep = s.Sweep;
            break;
    }
    arc.CentreX = s.X;
    arc.CentreY = s.Y;
    if (s.CentreMode == kSlotCentreIsSlotMiddle) {
        // X and Y are here the slot's middle on the radius, so the centre lies one radius back
        // along the middle angle: 100, 0 with radius 50 and angle 0 gives 50, 0. The middle angle
        // must already be settled by the switch above.
        arc.CentreX -= r * std::cos(arc.Middle * kDegree);
        arc.CentreY -= r * std::sin(arc.Middle * kDegree);
    }
    return arc;
}

void AppendStraightSlot(std::vector<TVectorRecord>& records, float x, float y, float length, float width,
                        float angleDegrees) {
    if (!(length > width && width > 0)) return;
    // e is the distance from the middle to each cap centre, h the cap radius. Length 30 and width
    // 10 give e = 10 and h = 5: edges of 20 plus 5 for each cap make 30.
    const double e = (double{length} - width) / 2.0, h = width / 2.0;
    const double pi = std::numbers::pi;
    const size_t first = records.size();
    // Drawn unturned and clockwise: top edge to the right, right cap, bottom edge to the left,
    // left cap back to the start.
    AppendOutlinePoint(records, 11, x - e, y + h);
    AppendOutlinePoint(records, 10, x + e, y + h);
    AppendOutlineArc(records, h, h, pi / 2, -pi);
    AppendOutlinePoint(records, 10, x - e, y - h);
    AppendOutlineArc(records, h, h, -pi / 2, -pi);
    CloseOutline(records, first);
    // Turns the records from first on, about the slot's middle; records already in the list before
    // it stay as they are. It follows CloseOutline so that the closing point turns with the rest.
    TurnOutline(records, first, x, y, static_cast<float>(angleDegrees * kDegree));
}

void AppendCircularSlot(std::vector<TVectorRecord>& records, double cx, double cy, double radius, double width,
                        double middleDegrees, double sweepDegrees) {
    if (!CircularSlotPossible(radius, width, sweepDegrees) || !std::isfinite(middleDegrees)) return;
    const double pi = std::numbers::pi;
    const double h = width / 2.0, k = std::asin(h / radius);
    const double b = middleDegrees * kDegree, a = sweepDegrees * kDegree;
    // Angles of the two cap centres, drawn in from the ends of the sweep by the cap angle k so
    // that the rounded ends just reach them. Middle 0, sweep 90 and k = 30 degrees give m = 15 and
    // d = -15.
    const double m = b + a / 2 - k, d = b - a / 2 + k;
    const size_t first = records.size();
    AppendOutlinePoint(records, 11, cx + (radius + h) * std::cos(m), cy + (radius + h) * std::sin(m));
    // Outer edge clockwise from m to d, cap round to the inner edge, inner edge back from d to m,
    // and the second cap, which starts facing the centre (m - pi) and ends on the first point. The
    // signs of the sweeps have to agree with this order for the contour to close.
    AppendOutlineArc(records, radius + h, radius + h, m, d - m);
    AppendOutlineArc(records, h, h, d, -pi);
    AppendOutlineArc(records, radius - h, radius - h, d, m - d);
    AppendOutlineArc(records, h, h, m - pi, -pi);
    CloseOutline(records, first);
}

// ---- The command's dialogs ------------------------------------------------------------------------

void ChooseSlotKind(std::vector<TVectorRecord>& records) {
    // Emptied first, so an empty list on return tells the caller that no slot was made.
    records.clear();
    switch (ChooseSlotMenu()) {
        case 1: RunStraightSlotDialog(records); break;
        case 2: RunCircularSlotDialog(records); break;
        default: break;
    }
}

}  // namespace zevo
