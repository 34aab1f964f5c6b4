/*
 * Runs two pages that edit the tool stations of a machine record in place, using mouse and
 * keyboard. Each page computes a layout, and RunPage opens the panel, runs the page and then
 * stores the record. In between, PageLoop waits for a left click and passes it to the page's
 * handler, which either scrolls or starts a field editor on the clicked row. A field editor keeps
 * its own loop from row to row and reports through EditorEnd how it ended, so that a click outside
 * its box goes back to PageLoop without a second press. Drawing and hit tests share one layout,
 * and the click position travels in the globals CursorX, CursorY and MouseButtons.
 */
#include "machine/ToolStationPages.h"

#include <algorithm>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "machine/JogPanel.h"
#include "ui/BitmapButtons.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kPageWidth = 360;
constexpr int16_t kChangerPageHeight = 216;
// The page height in text rows of 16 pixels, rounded up: 216 / 16 = 13.5 gives 14, and for the
// length table 184 / 16 = 11.5 gives 12. A change of height needs the row count changed with it.
constexpr int16_t kChangerPageRows = 14;
constexpr int16_t kLengthTableHeight = 184;
constexpr int16_t kLengthTableRows = 12;
constexpr int16_t kScrollSize = 17;
constexpr uint8_t kArrowCursor = 4;
constexpr uint8_t kKeyF1 = 59;  // the code after the 0 of an extended key
constexpr uint8_t kExitF1 = 8;
constexpr uint8_t kExitF2 = 9;
constexpr int16_t kMsgYes = 100, kMsgNo = 101;
constexpr int kStationCount = 99;
constexpr int kShownLengths = 8;
// The highest station that may stand in the first table row: 92 + 7 = 99, so the eighth row never
// runs past the last station.
constexpr int kLastFirstLength = kStationCount - kShownLengths + 1;  // 92
// With three decimals this takes exactly the 8 characters that WriteValue pads to.
constexpr float kMaxPosition = 9999.999f;

TScreenRect Rect(int x1, int y1, int x2, int y2) {
    return TScreenRect{1, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                       static_cast<int16_t>(y2)};
}

// All four edges count as inside, so two areas that share an edge line both claim it; callers
// settle that by the order in which they test.
bool CursorIn(const TScreenRect& r) { return CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2; }

// Centred horizontally on a multiple of 8, vertically on a text row near the middle.
void PlacePage(TStationPageLayout& l, int16_t height) {
    // On a screen 640 wide, (640 - 360) / 2 = 140 is rounded down to 136. The multiple of 8 lets
    // the text columns below be exact: labels start in column 136 / 8 + 2 = 19 and values in
    // column 49.
    l.X1 = static_cast<int16_t>((ScreenWidth - kPageWidth) / 2 / 8 * 8);
    // A height of 480 gives 264 / 2 = 132, rounded down to 128 for the tool-changer page. On a
    // screen lower than the page the top stays at 0.
    l.Y1 = static_cast<int16_t>(std::max(0, (ScreenHeight - height) / 2 / 16 * 16));
    l.X2 = static_cast<int16_t>(l.X1 + kPageWidth - 1);
    l.Y2 = static_cast<int16_t>(l.Y1 + height - 1);
    l.LabelColumn = static_cast<int16_t>(l.X1 / 8 + 2);
    l.ValueColumn = static_cast<int16_t>(l.X1 / 8 + 32);
}

// The box's rows start with the first text row whose cells lie wholly inside it.
int16_t FirstRowInside(int16_t top) { return static_cast<int16_t>((top - 3 + 15) / 16); }

// The four buttons of the box's right edge, -1, -5, +5, +1 from the top.
void PlaceScrollButtons(TStationPageLayout& l) {
    const TScreenRect& b = l.LowerBox;
    const int right = b.X2, left = right - kScrollSize;
    // Neighbouring buttons share one pixel line. With the box from 224 to 331 they cover 224-241,
    // 241-258, 297-314 and 314-331; the strip between the two pairs belongs to the field rows.
    l.Scroll[0] = Rect(left, b.Y1, right, b.Y1 + kScrollSize);
    l.Scroll[1] = Rect(left, b.Y1 + kScrollSize, right, b.Y1 + 2 * kScrollSize);
    l.Scroll[2] = Rect(left, b.Y2 - 2 * kScrollSize, right, b.Y2 - kScrollSize);
    l.Scroll[3] = Rect(left, b.Y2 - kScrollSize, right, b.Y2);
}

void DrawScrollButtons(const TStationPageLayout& l) {
    TScreenRect top, pageUp, pageDown, bottom;
    // The four rectangles passed here are dropped afterwards. Clicks are tested against l.Scroll,
    // which PlaceScrollButtons derives from the same box edges and kScrollSize, so a change of
    // size or position must reach both.
    LayoutScrollButtons(l.LowerBox.X2, l.LowerBox.Y1, l.LowerBox.Y2, kScrollSize, top, pageUp, pageDown, bottom);
}

void WriteLabel(int16_t column, int16_t row, const std::string& text) {
    WriteTextCell(column, row, text, kColourWhite, kColourBlack);
}

// Padding to 8 characters makes a short value cover what is left of a longer one written there
// before.
void WriteValue(const TStationPageLayout& l, int16_t row, const std::string& text) {
    WriteTextCell(l.ValueColumn, row, PadLeft(text, 8), kColourWhite, kColourBlack);
}

// Any stored value other than 'J' is shown as no.
std::string YesNoText(uint8_t answer) { return GetMessageText(answer == 'J' ? kMsgYes : kMsgNo, -8); }

// How a field editor ended, seen from the page's loop.
enum class EditorEnd {
    Done,         // Esc, F1 or a right click: the page waits again
    LeavePage,    // a right click: the page ends
    ClickOutside  // a left click outside the box: the page's loop takes it
};

// The scroll button under the pointer (0 ... 3), -1 for none.
int ScrollButtonAt(const TStationPageLayout& l) {
    // On a line shared by two buttons the one with the lower index wins.
    for (int b = 0; b < 4; ++b)
        if (CursorIn(l.Scroll[b])) return b;
    return -1;
}

// After a field was left with exit code 2: true when a left click left it, with the
// clicked row of the box in `row`, or clickOutside for a click outside the box's rows
// (the scroll buttons included).
bool ClickedRow(const TStationPageLayout& l, const TScreenRect& box, int16_t firstRow, int rows, int& row,
                bool& clickOutside) {
    ReadMouseAfterField();
    clickOutside = false;
    // False tells the caller that the field was accepted without a left click, so it moves on by
    // the exit code; row is then untouched.
    if ((MouseButtons & kMouseLeft) == 0) return false;
    // Waiting for the release keeps the same press from being taken again by the next field or by
    // the page.
    WaitMouseButtonsUp();
    // The scroll buttons lie inside the lower box, so they need their own test; otherwise a click
    // on one would select the row beside it.
    if (!CursorIn(box) || ScrollButtonAt(l) >= 0) {
        clickOutside = true;
        return true;
    }
    // With firstRow 10, a click at CursorY 200 gives 196 / 16 = 12, which is row 3. Clicks in the
    // margins above the first and below the last row are clamped to the nearest row.
    row = std::clamp((CursorY - 4) / 16 - firstRow + 1, 1, rows);
    return true;
}

// ---- The tool-changer page ------------------------------------------------------------------

struct ChangerPage {
    // A reference to the caller's record: a field is stored there as soon as its editor returns,
    // so there is no old state to go back to.
    TMachineRecord& machine;
    TPathRunContext* context;
    TStationPageLayout layout;
    // Counted from 1. It must stay within 1 ... kStationCount because Station() uses it as an
    // index without a test; RunLowerEditor and ScrollStations both keep it there.
    int station = 1;
};

TToolStation& Station(ChangerPage& p) { return p.machine.ToolStations[p.station - 1]; }

void DrawUpperValues(ChangerPage& p) {
    const TStationPageLayout& l = p.layout;
    WriteValue(l, l.UpperFirstRow, YesNoText(p.machine.ToolChanger));
    WriteValue(l, static_cast<int16_t>(l.UpperFirstRow + 1), FixedPointText(p.machine.StationSafeZ, 8, 3));
    WriteValue(l, static_cast<int16_t>(l.UpperFirstRow + 2), FixedPointText(p.machine.ReplacementToolOffset, 8, 0));
}

void DrawStationValues(ChangerPage& p) {
    const TStationPageLayout& l = p.layout;
    WriteValue(l, l.LowerFirstRow, FixedPointText(static_cast<float>(p.station), 2, 0));
    const TToolStation& s = Station(p);
    // The order must match the label messages from kMsgStationXRow on and the array in
    // RunLowerEditor, because all three are tied together by row number alone.
    const float values[5] = {s.X, s.Y, s.Z, s.ApproachX, s.ApproachY};
    for (int i = 0; i < 5; ++i)
        WriteValue(l, static_cast<int16_t>(l.LowerFirstRow + 1 + i), FixedPointText(values[i], 8, 3));
}

void DrawChangerPage(ChangerPage& p) {
    const TStationPageLayout& l = p.layout;
    DrawPanelBox(l.X1, l.Y1, l.X2, l.Y2, GetMessageText(kMsgToolChangerPage, -39));
    DrawFieldFrame(l.UpperBox.X1, l.UpperBox.Y1, l.UpperBox.X2, l.UpperBox.Y2, 0);
    DrawFieldFrame(l.LowerBox.X1, l.LowerBox.Y1, l.LowerBox.X2, l.LowerBox.Y2, 0);
    DrawScrollButtons(l);
    // These three message numbers are not consecutive, so they are listed; the six labels of the
    // lower box are counted up from kMsgStationNumberRow.
    const int16_t upper[3] = {kMsgToolChangerRow, kMsgStationSafeZRow, kMsgReplacementOffsetRow};
    for (int i = 0; i < 3; ++i)
        WriteLabel(l.LabelColumn, static_cast<int16_t>(l.UpperFirstRow + i), GetMessageText(upper[i], -30));
    for (int i = 0; i < 6; ++i)
        WriteLabel(l.LabelColumn, static_cast<int16_t>(l.LowerFirstRow + i),
                   GetMessageText(static_cast<int16_t>(kMsgStationNumberRow + i), -30));
    DrawUpperValues(p);
    DrawStationValues(p);
}

// Moves row by the navigation keys; false when the code ends the editor.
bool NavigateRows(uint8_t exitCode, int& row, int rows) {
    // Movement stops at the first and last row instead of wrapping round. A code without a case of
    // its own, such as the 0 set after teaching, leaves row alone and returns true, so the same
    // field is edited again.
    switch (exitCode) {
        case kExitAccept:
        case 5:
        case 6: row = std::min(row + 1, rows); return true;
        case 4:
        case 7: row = std::max(row - 1, 1); return true;
        case kExitCancel:
        case kExitF1: return false;
        default: return true;
    }
}

// Ends a field editor that was left with Esc or a button: a right click ends the page.
EditorEnd CancelEnd() {
    // Esc and the right button arrive with the same exit code, so the mouse state is read again to
    // tell them apart.
    ReadMouseAfterField();
    return (MouseButtons & kMouseRight) != 0 ? EditorEnd::LeavePage : EditorEnd::Done;
}

// Edits one row per pass, starting at the given one. After each field the values are redrawn, then
// the exit code is checked in a fixed order: cancel, a mouse click, and last the navigation keys.
EditorEnd RunUpperEditor(ChangerPage& p, int row) {
    const TStationPageLayout& l = p.layout;
    // 'Y' is taken for yes as well and stored as 'J'.
    const TChoiceFieldItems items{{{'J', YesNoText('J')}, {'N', YesNoText('N')}, {'Y', YesNoText('J')}}};
    for (;;) {
        const auto textRow = static_cast<int16_t>(l.UpperFirstRow + row - 1);
        uint8_t exitCode = 0;
        switch (row) {
            case 1: {
                char answer = static_cast<char>(p.machine.ToolChanger);
                EditChoiceField(answer, items, l.ValueColumn, textRow, exitCode);
                if (answer == 'Y') answer = 'J';
                // An answer other than these two leaves the stored switch as it was.
                if (answer == 'J' || answer == 'N') p.machine.ToolChanger = static_cast<uint8_t>(answer);
                break;
            }
            case 2: {
                // The field works on a copy, as a float inside the packed record may be unaligned.
                // The copy goes back before the exit code is looked at, so nothing here undoes an
                // entry on Esc.
                float height = p.machine.StationSafeZ;
                EditFloatField(height, l.ValueColumn, textRow, kMaxPosition, 0.0f, 3, exitCode);
                p.machine.StationSafeZ = height;
                break;
            }
            default: {
                int32_t offset = p.machine.ReplacementToolOffset;
                // The limits 1000 and 0 lie within int16_t, which the narrowing cast below relies
                // on.
                EditLongIntField(offset, 1000, 0, l.ValueColumn, textRow, exitCode);
                p.machine.ReplacementToolOffset = static_cast<int16_t>(offset);
                break;
            }
        }
        // Drawn before any return, so the stored form is on the screen whichever way the editor
        // ends.
        DrawUpperValues(p);
        if (exitCode == kExitCancel) return CancelEnd();
        if (exitCode == kExitAccept) {
            bool outside = false;
            if (ClickedRow(l, l.UpperBox, l.UpperFirstRow, 3, row, outside)) {
                if (outside) return EditorEnd::ClickOutside;
                // ClickedRow has already set row. Going on to NavigateRows would add one more, so
                // a click on row 1 would open row 2.
                continue;
            }
        }
        if (!NavigateRows(exitCode, row, 3)) return EditorEnd::Done;
    }
}

// Lets the user enter the station's position through EnterMachinePosition and stores the result.
// The approach position has no height of its own: z is handed over as the station's Z but not
// written back in that case.
void TeachStation(ChangerPage& p, bool approach) {
    TToolStation& s = Station(p);
    const uint8_t mode = p.machine.TeachInOption == 'J' ? 1 : 0;
    // The record is packed: the position is entered in aligned copies.
    float x = approach ? s.ApproachX : s.X, y = approach ? s.ApproachY : s.Y, z = s.Z, a = 0.0f;
    if (approach) {
        EnterMachinePosition(GetMessageText(kMsgTeachApproach, -39), "", kEntryEnabled | kEnterX | kEnterY, mode, x, y,
                             z, a, 0.0f, p.machine, p.context, true);
        s.ApproachX = x;
        s.ApproachY = y;
    } else {
        EnterMachinePosition(GetMessageText(kMsgTeachPickUp, -39), "", kEntryEnabled | kEnterX | kEnterY | kEnterZ,
                             mode, x, y, z, a, 0.0f, p.machine, p.context, true);
        s.X = x;
        s.Y = y;
        s.Z = z;
    }
}

// Row 1 chooses the station and rows 2 to 6 edit X, Y, Z, approach X and approach Y of that
// station. A new number in row 1 therefore changes what the other five rows show and edit.
EditorEnd RunLowerEditor(ChangerPage& p, int row) {
    const TStationPageLayout& l = p.layout;
    for (;;) {
        const auto textRow = static_cast<int16_t>(l.LowerFirstRow + row - 1);
        uint8_t exitCode = 0;
        if (row == 1) {
            int32_t station = p.station;
            EditLongIntField(station, kStationCount, 1, l.ValueColumn, textRow, exitCode);
            // Clamped here as well as limited in the field, because the number becomes an array
            // index in the redraw below.
            p.station = std::clamp<int32_t>(station, 1, kStationCount);
        } else {
            // The record is packed: the field is edited in a copy of the station.
            TToolStation s = Station(p);
            float values[5] = {s.X, s.Y, s.Z, s.ApproachX, s.ApproachY};
            // Row 2 maps to values[0] and row 6 to values[4]; row stays within 1 ... 6 through the
            // clamps on clicks and through NavigateRows.
            EditFloatField(values[row - 2], l.ValueColumn, textRow, kMaxPosition, 0.0f, 3, exitCode);
            s.X = values[0];
            s.Y = values[1];
            s.Z = values[2];
            s.ApproachX = values[3];
            s.ApproachY = values[4];
            // Must come before TeachStation. The entry then starts from the value just typed, and
            // the older copy cannot overwrite the position that was taught.
            Station(p) = s;
            if (exitCode == kExitF2) {
                // Rows 5 and 6 hold the approach position, rows 2 to 4 the pick-up position.
                TeachStation(p, row >= 5);
                exitCode = 0;  // the same row again
            }
        }
        DrawStationValues(p);
        if (exitCode == kExitCancel) return CancelEnd();
        if (exitCode == kExitAccept) {
            bool outside = false;
            if (ClickedRow(l, l.LowerBox, l.LowerFirstRow, 6, row, outside)) {
                if (outside) return EditorEnd::ClickOutside;
                continue;
            }
        }
        if (!NavigateRows(exitCode, row, 6)) return EditorEnd::Done;
    }
}

// A step that would pass either end stops there: -5 takes station 7 to 2 but station 4 to 1, and
// +5 takes 93 to 98 but 96 to 99.
void ScrollStations(ChangerPage& p, int button) {
    int& s = p.station;
    switch (button) {
        case 0: if (s > 1) --s; break;
        case 1: s = s < 7 ? 1 : s - 5; break;
        case 2: s = s > 93 ? kStationCount : s + 5; break;
        default: if (s < kStationCount) ++s; break;
    }
    DrawStationValues(p);
}

// Waits for a key or a mouse button; true for F1 (the key that ends a page).
bool WaitPageInput() {
    for (;;) {
        while (!KeyPressed() && ReadMouseButtons() == 0 && ViewEvent == 0) WaitForMessage();
        // A view event just wakes the wait; it is cleared and the waiting goes on.
        if (ViewEvent != 0) {
            ViewEvent = 0;
            continue;
        }
        if (KeyPressed()) {
            const uint8_t key = ReadKey();
            // An extended key arrives as 0 followed by its code. Testing KeyPressed in between
            // avoids reading a second code when none is queued. Other keys, Esc among them, are
            // read and dropped, so they do not end the page here.
            if (key == 0 && KeyPressed() && ReadKey() == kKeyF1) return true;
            continue;
        }
        ReadMouse(CursorX, CursorY);
        // If no button is down any more by this point, the wait starts over.
        if (MouseButtons != 0) return false;
    }
}

// The frame both pages share: the arrow cursor, the panel open while `run` goes, the
// record written and the cursor shape put back whatever way the page ends.
template <typename Run>
void RunPage(TMachineRecord& machine, const TStationPageLayout& l, int16_t rows, Run run) {
    const uint8_t savedShape = CursorShape;
    HideSoftwareCursor();
    CursorShape = kArrowCursor;
    TPopupPanel panel;
    panel.X1 = l.X1;
    panel.X2 = l.X2;
    panel.Y1 = l.Y1;
    panel.Y2 = l.Y2;
    panel.Rows = rows;
    OpenPanel(panel);
    run();
    // The whole record is stored as raw bytes, not just the stations, and this happens even if
    // nothing was changed.
    WriteParamSection(kMachineSection, &machine, sizeof machine);
    ClosePanel(panel);
    // The click that ended the page is used up here, before the caller can see it.
    WaitMouseButtonsUp();
    HideSoftwareCursor();
    CursorShape = savedShape;
}

// ---- The length table -----------------------------------------------------------------------

struct LengthTable {
    TMachineRecord& machine;
    TStationPageLayout layout;
    // The station shown in table row 1, from 1 to kLastFirstLength. Row r stands for station first
    // + r - 1.
    int first = 1;
};

void DrawLengthRows(LengthTable& t) {
    const TStationPageLayout& l = t.layout;
    for (int k = 1; k <= kShownLengths; ++k) {
        const auto row = static_cast<int16_t>(l.LowerFirstRow + k - 1);
        const int station = t.first + k - 1;
        // Two digits and the colon start five columns before the value, which leaves two columns
        // free between them.
        WriteLabel(static_cast<int16_t>(l.ValueColumn - 5), row, FixedPointText(static_cast<float>(station), 2, 0) + ":");
        WriteValue(l, row, FixedPointText(t.machine.ToolStations[station - 1].Length, 8, 3));
    }
}

void DrawLengthTable(LengthTable& t) {
    const TStationPageLayout& l = t.layout;
    DrawPanelBox(l.X1, l.Y1, l.X2, l.Y2, GetMessageText(kMsgToolLengthPage, -39));
    DrawFieldFrame(l.LowerBox.X1, l.LowerBox.Y1, l.LowerBox.X2, l.LowerBox.Y2, 0);
    DrawScrollButtons(l);
    // The label is cut to 25 characters; its trailing blanks go so that the row number
    // stays clear of the station number.
    std::string label = GetMessageText(kMsgToolLengthRow, 25);
    TrimTrailingBlanks(label);
    for (int k = 1; k <= kShownLengths; ++k)
        WriteLabel(l.LabelColumn, static_cast<int16_t>(l.LowerFirstRow + k - 1), label + " " + std::to_string(k));
    DrawLengthRows(t);
}

// The large step is a full table of eight: from 10 it goes back to 2 and from 9 or less to 1; from
// 83 it goes on to 91 and from 84 or more to 92.
void ScrollLengths(LengthTable& t, int button) {
    int& n = t.first;
    switch (button) {
        case 0: if (n > 1) --n; break;
        case 1: n = n < 10 ? 1 : n - 8; break;
        case 2: n = n > 83 ? kLastFirstLength : n + 8; break;
        default: if (n < kLastFirstLength) ++n; break;
    }
    DrawLengthRows(t);
}

EditorEnd RunLengthEditor(LengthTable& t, int row) {
    const TStationPageLayout& l = t.layout;
    for (;;) {
        const auto textRow = static_cast<int16_t>(l.LowerFirstRow + row - 1);
        uint8_t exitCode = 0;
        // first and row both count from 1, hence the 2: first 1 with row 1 gives index 0, first 92
        // with row 8 gives index 98.
        float length = t.machine.ToolStations[t.first + row - 2].Length;
        EditFloatField(length, l.ValueColumn, textRow, kMaxPosition, 0.0f, 3, exitCode);
        t.machine.ToolStations[t.first + row - 2].Length = length;
        DrawLengthRows(t);
        if (exitCode == kExitCancel) return CancelEnd();
        // This editor does not use NavigateRows, because its rows scroll at the ends, so F1 needs
        // its own test.
        if (exitCode == kExitF1) return EditorEnd::Done;
        if (exitCode == kExitAccept) {
            bool outside = false;
            if (ClickedRow(l, l.LowerBox, l.LowerFirstRow, kShownLengths, row, outside)) {
                if (outside) return EditorEnd::ClickOutside;
                continue;
            }
        }
        if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) {
            // On the last row the table moves and the row stays: with first 1 and row 8, accepting
            // station 8 brings station 9 into row 8. At station 99 neither changes and the field
            // is edited again. Going up works the same way with row 1.
            if (row < kShownLengths) ++row;
            else if (t.first < kLastFirstLength) ScrollLengths(t, 3);
        } else if (exitCode == 4 || exitCode == 7) {
            if (row > 1) --row;
            else if (t.first > 1) ScrollLengths(t, 0);
        }
    }
}

// The loop both pages share: `click` handles a left click inside the page's areas and
// returns how it ended, or nothing (std::nullopt-like: false) for a click outside them.
template <typename Click>
void PageLoop(Click click) {
    bool pending = false;  // a left click that ended a field editor outside its box
    for (;;) {
        // A pending click skips the wait, since its button is already released; the handler works
        // from the cursor position it left behind.
        if (!pending) {
            if (WaitPageInput()) return;
            if (MouseButtons == kMouseRight) return;
            // Any other button or combination is waited out and ignored.
            if (MouseButtons != kMouseLeft) {
                WaitMouseButtonsUp();
                continue;
            }
        }
        pending = false;
        bool handled = false;
        const EditorEnd end = click(handled);
        // A click that hits none of the page's areas ends the page, including one passed on from a
        // field editor.
        if (!handled || end == EditorEnd::LeavePage) return;
        pending = end == EditorEnd::ClickOutside;
    }
}

}  // namespace

// ---- Layouts ------------------------------------------------------------------------------------

TStationPageLayout ToolChangerPageLayout() {
    TStationPageLayout l;
    PlacePage(l, kChangerPageHeight);
    l.UpperBox = Rect(l.X1 + 12, l.Y1 + 32, l.X2 - 12, l.Y1 + 88);
    l.LowerBox = Rect(l.X1 + 12, l.Y1 + 96, l.X2 - 12, l.Y2 - 12);
    // With the page top at 128 the upper box starts at 160, and (160 + 12) / 16 gives row 10; the
    // lower box starts at 224 and gives row 14.
    l.UpperFirstRow = FirstRowInside(l.UpperBox.Y1);
    l.LowerFirstRow = FirstRowInside(l.LowerBox.Y1);
    PlaceScrollButtons(l);
    return l;
}

TStationPageLayout ToolLengthTableLayout() {
    TStationPageLayout l;
    PlacePage(l, kLengthTableHeight);
    l.LowerBox = Rect(l.X1 + 12, l.Y1 + 32, l.X2 - 12, l.Y2 - 12);
    l.LowerFirstRow = FirstRowInside(l.LowerBox.Y1);
    PlaceScrollButtons(l);
    return l;
}

// ---- The pages ----------------------------------------------------------------------------------

void EditToolChangerPage(TMachineRecord& machine, TPathRunContext* context) {
    ChangerPage p{machine, context, ToolChangerPageLayout()};
    RunPage(machine, p.layout, kChangerPageRows, [&p] {
        DrawChangerPage(p);
        // The button may still be down from the click that opened the page; without this wait it
        // would count as the first click on it.
        WaitMouseButtonsUp();
        PageLoop([&p](bool& handled) {
            handled = true;
            const TStationPageLayout& l = p.layout;
            // Tested before the boxes, because the buttons lie inside the lower one. The release
            // is awaited after scrolling, so one press makes one step.
            const int button = ScrollButtonAt(l);
            if (button >= 0) {
                ScrollStations(p, button);
                WaitMouseButtonsUp();
                return EditorEnd::Done;
            }
            const int16_t textRow = static_cast<int16_t>((CursorY - 4) / 16);
            if (CursorIn(l.UpperBox)) {
                WaitMouseButtonsUp();
                return RunUpperEditor(p, std::clamp(textRow - l.UpperFirstRow + 1, 1, 3));
            }
            if (CursorIn(l.LowerBox)) {
                WaitMouseButtonsUp();
                return RunLowerEditor(p, std::clamp(textRow - l.LowerFirstRow + 1, 1, 6));
            }
            // Tells PageLoop that the click hit nothing, which closes the page.
            handled = false;
            return EditorEnd::Done;
        });
    });
}

void EditToolLengthTable(TMachineRecord& machine) {
    LengthTable t{machine, ToolLengthTableLayout()};
    RunPage(machine, t.layout, kLengthTableRows, [&t] {
        DrawLengthTable(t);
        WaitMouseButtonsUp();
        PageLoop([&t](bool& handled) {
            handled = true;
            const TStationPageLayout& l = t.layout;
            const int button = ScrollButtonAt(l);
            if (button >= 0) {
                ScrollLengths(t, button);
                WaitMouseButtonsUp();
                return EditorEnd::Done;
            }
            if (CursorIn(l.LowerBox)) {
                WaitMouseButtonsUp();
                const int16_t textRow = static_cast<int16_t>((CursorY - 4) / 16);
                // The clamp keeps a click in the box's margin on a real row, so the index built
                // from it stays inside the station array.
                return RunLengthEditor(t, std::clamp(textRow - l.LowerFirstRow + 1, 1, kShownLengths));
            }
            handled = false;
            return EditorEnd::Done;
        });
    });
}

}  // namespace zevo
