/*
 * Keeps the vertical and horizontal guide lines of the view: their tables, the snapping of
 * rectangles to them, and the commands and menu that edit them. A command reads the tables from
 * the parameter store into a local TGuideLines, hands that by reference through placing, moving
 * and clearing, and writes it back whole with WriteLines, which also refreshes the global snapping
 * switch. The functions that change the tables do not save by themselves, so a caller that forgets
 * WriteLines loses the change. Used entries stand without gaps at the front of each table, and
 * searches stop at the first free one.
 */
#include "drawing/GuideLines.h"

#include <cmath>
#include <string>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

constexpr uint16_t kPlacingColour = 12;
constexpr uint16_t kPlacedColour = 1;
// Starting distance of the nearest-line search; a line this far away or farther is not found.
constexpr float kNoLine = 10000.0f;
constexpr uint8_t kDeleteKey = 83;
constexpr uint16_t kCursorShapePlacing = 132;
// Sits above the low byte of the kind word, which selects the action: 0x102 places a vertical line
// without the redraw.
constexpr uint16_t kSkipRedraw = 0x100;  // kind word: the lines are not redrawn

constexpr int16_t kMsgFirstCorner = 6;
constexpr int16_t kMsgVerticalPosition = 1135;
constexpr int16_t kMsgHorizontalPosition = 1136;
constexpr uint16_t kMsgTableFull = 1137;
constexpr int16_t kMsgMenuTitle = 1138;
constexpr int16_t kMsgNewHorizontal = 1139;
constexpr int16_t kMsgNewVertical = 1140;
constexpr int16_t kMsgMove = 1141;
constexpr int16_t kMsgClearAll = 1142;
constexpr int16_t kMsgShow = 1143;
constexpr int16_t kMsgHide = 1144;
constexpr int16_t kMsgSnapOn = 1145;
constexpr int16_t kMsgSnapOff = 1146;
constexpr uint16_t kMsgLinesHidden = 1147;
constexpr int16_t kMsgFrameLines = 103;
constexpr int16_t kMsgCentreCross = 2481;

// A vertical line is stored by its X in Positions0, a horizontal one by its Y in Positions220.
float* Table(TGuideLines& lines, bool vertical) { return vertical ? lines.Positions0 : lines.Positions220; }
const float* Table(const TGuideLines& lines, bool vertical) {
    return vertical ? lines.Positions0 : lines.Positions220;
}
// Free entries hold the low mark kGuideLineFree; anything at or below it counts as free too.
bool IsFree(float position) { return position <= kGuideLineFree; }

void ReadLines(TGuideLines& lines) { ReadParamSection(kGuideLineSection, &lines, sizeof lines); }

// Written back whole after every change; the snapping switch follows Shown and SnapOn.
void WriteLines(const TGuideLines& lines) {
    WriteParamSection(kGuideLineSection, &lines, sizeof lines);
    // Both flags are needed: hiding the lines switches snapping off here even while Byte441 stays
    // set.
    GuideLineSnapOn = lines.Byte440 != 0 && lines.Byte441 != 0 ? 1 : 0;
}

bool Shown(const TGuideLines& lines) { return lines.Byte440 != 0; }

void DrawPlaced(bool vertical, float position) { DrawGuideLine(vertical, platform::R2_COPYPEN, kPlacedColour, position); }
void ErasePlaced(bool vertical, float position) { DrawGuideLine(vertical, platform::R2_COPYPEN, PlateColour, position); }
void DrawPlacing(bool vertical, float position) { DrawGuideLine(vertical, platform::R2_XORPEN, kPlacingColour, position); }

// Stores and draws a line, or reports the full table.
void StoreAndDraw(TGuideLines& lines, bool vertical, float position) {
    if (AddGuideLine(lines, vertical, position))
        DrawPlaced(vertical, position);
    else
        ShowErrorMessage(kMsgTableFull);
}

float CursorAxis(bool vertical) { return vertical ? CursorWorldPos.X : CursorWorldPos.Y; }

// The deviation of the winner among corner 1 (b1), the centre (bc) and corner 2 (b2) and
// the shift it asks for; ties go to corner 2, then to the centre.
void ChooseShift(float b1, float bc, float b2, float s1, float sc, float s2, float& best, float& shift) {
    if (b1 >= bc) {
        best = bc >= b2 ? b2 : bc;
        shift = bc >= b2 ? s2 : sc;
    } else {
        best = b1 >= b2 ? b2 : b1;
        shift = b1 >= b2 ? s2 : s1;
    }
}

// Waits for a click in the view, tracking the cursor with the readout.
void WaitForViewButton() {
    do TrackCursorWithReadoutOrWait();
    while (MouseButtons == 0);
}

// Runs an action that needs the lines shown; hidden: message 1147 as a warning or an
// error box, and nothing changes.
bool RequireShown(const TGuideLines& lines, bool asError) {
    if (Shown(lines)) return true;
    if (asError)
        ShowErrorMessage(kMsgLinesHidden);
    else
        ShowWarning(GetMessageText(static_cast<int16_t>(kMsgLinesHidden), -255));
    return false;
}

void Redraw(uint16_t kind) {
    if ((kind & kSkipRedraw) == 0) RedrawView("", 2);
}

// Rebuilt before each showing, since texts, pictures and item states depend on the two flags.
void BuildMenu(TChoiceMenu& menu, const TGuideLines& lines) {
    InitChoiceMenu(menu);
    menu.Title = GetMessageText(kMsgMenuTitle, -39);
    const bool shown = Shown(lines);
    const bool snapping = lines.Byte441 != 0;
    const struct {
        int16_t text;
        const char* picture;
    } items[8] = {{kMsgNewHorizontal, "HiNeuHoriz"},
                  {kMsgNewVertical, "HiNeuVert"},
                  {kMsgFrameLines, "HiLinRahmen"},
                  {kMsgCentreCross, "HiLinKreuz"},
                  {kMsgMove, "HiVersch"},
                  {kMsgClearAll, "HiLoeschAlle"},
                  {shown ? kMsgHide : kMsgShow, shown ? "HiZeigen" : "HiNZeigen"},
                  {snapping ? kMsgSnapOff : kMsgSnapOn, snapping ? "HiFangen" : "HiNFangen"}};
    for (int i = 0; i < 8; ++i) {
        menu.Items[i] = GetMessageText(items[i].text, -39);
        menu.ItemPictures[i] = items[i].picture;
        // While the lines are hidden only the show entry (index 6, choice 7) keeps state 1; the
        // rest get state 3.
        menu.ItemStates[i] = shown || i == 6 ? 1 : 3;
    }
    for (int i = 8; i < kChoiceMenuItems; ++i) menu.Items[i] = "";
}

}  // namespace

// ---- The tables --------------------------------------------------------------------------------

bool AddGuideLine(TGuideLines& lines, bool vertical, float position) {
    float* table = Table(lines, vertical);
    for (int i = 0; i < kGuideLinesUsable; ++i) {
        if (IsFree(table[i])) {
            table[i] = position;
            return true;
        }
    }
    return false;
}

// Besides emptying both tables this clears both flags, so the lines are hidden and snapping is off
// afterwards.
void ClearGuideLines(TGuideLines& lines) {
    for (int i = 0; i < kGuideLineCount; ++i) {
        lines.Positions0[i] = kGuideLineFree;
        lines.Positions220[i] = kGuideLineFree;
    }
    lines.Byte440 = 0;
    lines.Byte441 = 0;
}

// slot counts from 1, as FindNearestGuideLine returns it; other values are ignored. The later
// entries move down to close the gap: removing slot 2 from 10, 20, 30 leaves 10, 30 and a free
// entry. A hole would hide the lines behind it from the search.
void RemoveGuideLine(TGuideLines& lines, bool vertical, int slot) {
    if (slot < 1 || slot > kGuideLinesUsable) return;
    float* table = Table(lines, vertical);
    for (int i = slot - 1; i < kGuideLinesUsable - 1; ++i) table[i] = table[i + 1];
    table[kGuideLinesUsable - 1] = kGuideLineFree;
}

// Finds the nearest line in each table, then compares the two winners. With vertical lines at 10
// and 50, a horizontal one at 20 and the point (45, 22), the distances are 5 and 2, so the
// horizontal line in slot 1 is returned. The outputs stay untouched when there is no line.
bool FindNearestGuideLine(const TGuideLines& lines, const TVectorRecord2D& point, float& position,
                          bool& vertical, int& slot) {
    float best[2] = {kNoLine, kNoLine};
    int found[2] = {0, 0};
    for (int t = 0; t < 2; ++t) {
        const float* table = Table(lines, t == 0);
        const float against = t == 0 ? point.X : point.Y;
        for (int i = 0; i < kGuideLinesUsable && !IsFree(table[i]); ++i) {
            const float d = std::fabs(table[i] - against);
            if (d < best[t]) {
                best[t] = d;
                // Slots count from 1 so that 0 can mean nothing found.
                found[t] = i + 1;
            }
        }
    }
    if (found[0] == 0 && found[1] == 0) return false;
    // On equal distances the horizontal line wins, because the comparison is strict.
    vertical = found[1] == 0 || (found[0] != 0 && best[0] < best[1]);
    slot = vertical ? found[0] : found[1];
    position = Table(lines, vertical)[slot - 1];
    return true;
}

// Snaps copies of both corners and the centre, then moves the rectangle per axis by the shift of
// the best candidate. Both edges get the same shift, so the size stays: X from 10 to 30 with a
// shift of 0.5 becomes 10.5 to 30.5.
void SnapRectangleToGuideLines(const TGuideLines& lines, TWorldRect& rect) {
    if (lines.Byte440 == 0 || lines.Byte441 == 0) return;
    // The snapping distance is fixed in pixels, so in world units it shrinks as the view is zoomed
    // in. The test also avoids dividing by a scale of zero.
    const float tolerance = ViewScaleX > 0.0f ? kGuideLineSnapPixels / ViewScaleX : 0.0f;
    TVectorRecord2D c1{0, rect.X1, rect.Y1}, c2{0, rect.X2, rect.Y2};
    float b1x = 0, b1y = 0, b2x = 0, b2y = 0, bcx = 0, bcy = 0;
    SnapToGuideLineTables(lines, c1, b1x, b1y, tolerance);
    SnapToGuideLineTables(lines, c2, b2x, b2y, tolerance);
    TVectorRecord2D centre{0, (c1.X + c2.X) / 2.0f, (c1.Y + c2.Y) / 2.0f};
    const TVectorRecord2D centreBefore = centre;
    SnapToGuideLineTables(lines, centre, bcx, bcy, tolerance);
    float best = 0, shift = 0;
    ChooseShift(b1x, bcx, b2x, c1.X - rect.X1, centre.X - centreBefore.X, c2.X - rect.X2, best, shift);
    if (best < tolerance) {
        rect.X1 += shift;
        rect.X2 += shift;
    }
    // X and Y are decided separately; one axis may snap to a corner while the other follows the
    // centre or stays put.
    ChooseShift(b1y, bcy, b2y, c1.Y - rect.Y1, centre.Y - centreBefore.Y, c2.Y - rect.Y2, best, shift);
    if (best < tolerance) {
        rect.Y1 += shift;
        rect.Y2 += shift;
    }
}

void SnapRectangleToGuideLines(TWorldRect& rect) {
    TGuideLines lines{};
    ReadLines(lines);
    SnapRectangleToGuideLines(lines, rect);
}

// ---- Interaction ---------------------------------------------------------------------------------

void PickRectangle(TWorldRect& rect, uint8_t& ok) {
    // Set before the input, so a cancelled first corner leaves ok at 0 and an empty rectangle.
    ok = 0;
    rect = TWorldRect{};
    TVectorRecord2D first{0, 0.0f, 0.0f};
    InputPoint(GetMessageText(kMsgFirstCorner, -39), first);
    if (MouseButtons == kMouseRight || first.Op == 0) return;
    SnapPointToGuideLines(first);
    rect.Op1 = first.Op;
    rect.X1 = first.X;
    rect.Y1 = first.Y;
    // Each corner on the guide lines; other buttons than the left one are waited out.
    TSecondCornerRules rules;
    rules.snap = [](TVectorRecord2D& corner) { SnapPointToGuideLines(corner); };
    rules.rightButtonCancels = false;
    ok = PickSecondCorner(rect, rules) ? 1 : 0;
}

// Lets a line in XOR follow the cursor until a button or the Delete key. A single typed number
// comes before the cursor position, and the right button restores the position on entry and
// returns false. The table is not touched; the caller stores the result.
bool InputGuideLinePosition(float& position, bool moving, bool vertical) {
    const float onEntry = position;
    ShowStatusText(GetMessageText(vertical ? kMsgVerticalPosition : kMsgHorizontalPosition, -39));
    if (moving) ShowStatusHint(FormatNumber(8, 3, position));
    ClearKeyQueue();
    std::string typed;
    DrawPlacing(vertical, position);
    bool deleteKey = false;
    do {
        EditStatusLineText(typed);
        deleteKey = LastKeyCode == kDeleteKey;
        if (CursorAxis(vertical) != position) {
            // Erase, change, draw: the XOR line has to be drawn once more at its old position
            // before position is overwritten.
            DrawPlacing(vertical, position);
            position = CursorAxis(vertical);
            DrawPlacing(vertical, position);
        }
    } while (MouseButtons == 0 && !deleteKey);
    // Removes the line in XOR on every way out, so the caller can draw the final one in its own
    // colour.
    DrawPlacing(vertical, position);
    if (MouseButtons == kMouseRight) {
        position = onEntry;
        return false;
    }
    TypedPoints points{};
    uint8_t count = 0;
    ParseTypedPoints(typed, points, 0, count);
    if (count == 1) {
        // A lone number arrives in the X field, for horizontal lines as well.
        position = points[0].X;
    } else {
        TVectorRecord2D p{};
        // The final position comes from the cursor snapped by SnapCursorToSnapFile, so it can
        // differ from the last one previewed.
        SnapCursorToSnapFile(p);
        position = vertical ? p.X : p.Y;
    }
    // When moving, the Delete key overrides typed and cursor values with the free mark, which
    // MoveGuideLine treats as a position outside the view.
    if (moving && deleteKey) position = kGuideLineFree;
    return true;
}

void NewGuideLine(TGuideLines& lines, bool vertical) {
    float position = CursorAxis(vertical);
    if (InputGuideLinePosition(position, false, vertical)) StoreAndDraw(lines, vertical, position);
}

// Picks the line nearest to the cursor, however far it is from the click up to the search limit,
// and lets it be placed again.
void MoveGuideLine(TGuideLines& lines) {
    if (MouseButtons == kMouseRight) return;
    float position = 0;
    bool vertical = false;
    int slot = 0;
    const TVectorRecord2D cursor{0, CursorWorldPos.X, CursorWorldPos.Y};
    if (!FindNearestGuideLine(lines, cursor, position, vertical, slot)) return;
    ErasePlaced(vertical, position);
    // Without waiting for the release, the click that picked the line would end the input loop at
    // once.
    WaitMouseButtonsUp();
    const float old = position;
    if (!InputGuideLinePosition(position, true, vertical)) {
        DrawPlaced(vertical, old);
        return;
    }
    const float low = vertical ? ViewMinX : ViewMinY;
    const float high = vertical ? ViewMaxX : ViewMaxY;
    // Only a position within the visible range is kept, in the same slot. With a view from 0 to
    // 300, a line dropped at 310 is removed; the free mark of the Delete key takes the same way as
    // long as the view lies above it.
    if (position >= low && position <= high) {
        Table(lines, vertical)[slot - 1] = position;
        DrawPlaced(vertical, position);
    } else {
        RemoveGuideLine(lines, vertical, slot);
    }
}

// Each side is stored on its own: with one vertical entry left, X1 is added and X2 brings the
// full-table message, while the horizontal lines still go in.
void AddPlateFrameGuideLines(TGuideLines& lines) {
    StoreAndDraw(lines, true, PlateRect.X1);
    StoreAndDraw(lines, true, PlateRect.X2);
    StoreAndDraw(lines, false, PlateRect.Y1);
    StoreAndDraw(lines, false, PlateRect.Y2);
}

void AddPlateCentreGuideLines(TGuideLines& lines) {
    StoreAndDraw(lines, true, (PlateRect.X1 + PlateRect.X2) / 2.0f);
    StoreAndDraw(lines, false, (PlateRect.Y1 + PlateRect.Y2) / 2.0f);
}

void RunGuideLineCommand(uint16_t kind) {
    TGuideLines lines{};
    ReadLines(lines);
    // Hidden lines are shown first, with snapping on, and this is saved at once; the actions below
    // can then rely on visible lines.
    if (!Shown(lines)) {
        lines.Byte440 = 1;
        lines.Byte441 = 1;
        WriteLines(lines);
        Redraw(kind);
    }
    HideSoftwareCursor();
    // The cursor shape is saved here and put back after the switch, whichever action ran.
    const uint16_t shape = CursorShape;
    CursorShape = kCursorShapePlacing;
    switch (kind & 0xFF) {
        case 1:
        case 2:
            // The button that chose the command must be up, or it would count as the click that
            // places the line.
            WaitMouseButtonsUp();
            NewGuideLine(lines, (kind & 0xFF) == 2);
            WriteLines(lines);
            CommandCode = 0;
            break;
        case 3:
            WaitMouseButtonsUp();
            MoveGuideLine(lines);
            WriteLines(lines);
            CommandCode = 0;
            break;
        case 0: RunGuideLineMenu(lines, kind); break;
        default: break;
    }
    HideSoftwareCursor();
    CursorShape = shape;
}

// Repeats the menu until choice 0. Each round ends by saving, so leaving needs no further write.
void RunGuideLineMenu(TGuideLines& lines, uint16_t kind) {
    TChoiceMenu menu;
    int16_t previous = 1;
    int16_t x = CursorX, y = static_cast<int16_t>(CursorY - 32);
    for (;;) {
        BuildMenu(menu, lines);
        // After placing a line or adding the plate frame the menu opens at the cursor again;
        // otherwise it stays where it was last. The starting value 1 gives the first showing the
        // cursor position.
        if (previous >= 1 && previous <= 3) {
            x = CursorX;
            y = static_cast<int16_t>(CursorY - 32);
        }
        menu.X = x;
        menu.Y = y;
        menu.Choice = 1;
        RunChoiceMenu(menu);
        x = menu.X;
        y = menu.Y;
        const int16_t choice = menu.Choice;
        if (choice == 0) return;
        previous = choice;
        switch (choice) {
            case 1:
            case 2:
                if (RequireShown(lines, false)) NewGuideLine(lines, choice == 2);
                break;
            case 3:
                if (RequireShown(lines, true)) AddPlateFrameGuideLines(lines);
                break;
            case 4:
                if (RequireShown(lines, true)) AddPlateCentreGuideLines(lines);
                break;
            case 5:
                if (RequireShown(lines, false)) {
                    // The click on the menu entry is not the pick, so a further click in the view
                    // chooses the line; the right button there leaves everything as it was.
                    WaitForViewButton();
                    MoveGuideLine(lines);
                }
                break;
            case 6:
                if (RequireShown(lines, true)) {
                    ClearGuideLines(lines);
                    WriteLines(lines);
                    Redraw(kind);
                }
                break;
            case 7:
                lines.Byte440 = lines.Byte440 != 0 ? 0 : 1;
                // Showing the lines always brings snapping back on, while hiding them leaves
                // Byte441 alone.
                if (lines.Byte440 != 0) lines.Byte441 = 1;
                WriteLines(lines);
                Redraw(kind);
                break;
            case 8: {
                const bool wasHidden = !Shown(lines);
                lines.Byte441 = lines.Byte441 != 0 ? 0 : 1;
                // Snapping needs visible lines, so switching it on shows them too. From both flags
                // 0 this gives 1 and 1 and a redraw; if the lines were already visible nothing on
                // screen changes and the redraw is spared.
                if (lines.Byte441 != 0) lines.Byte440 = 1;
                WriteLines(lines);
                if (wasHidden && Shown(lines)) Redraw(kind);
                break;
            }
            default: break;
        }
        WriteLines(lines);
    }
}

}  // namespace zevo
