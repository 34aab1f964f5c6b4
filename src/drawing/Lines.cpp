/*
 * Turns a command code into one straight-line construction step. A command waits for a point while
 * an XOR rubber line runs from Construction.LastPoint to the cursor, takes the end from typed
 * numbers or else from the cursor, then writes and draws the record. Waits run here end through
 * EndWait, which copies MouseButtons into Construction.Buttons; parsing and the cancel tests read
 * that copy, so they come after it. LastPoint is the start of every rubber line and must not
 * change while one is shown. The angle and offset arithmetic is kept in separate functions, of
 * which only LockTo15Degrees reads the shared state.
 */
#include "drawing/Lines.h"

#include <cctype>
#include <cmath>
#include <iterator>
#include <numbers>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/PointInput.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

constexpr int16_t kMsgFirstPoint = 11;
constexpr int16_t kMsgSecondPoint = 12;
// The words of the point prompts for a new contour start and a line's end point ("PosA"
// and "PosE" in German).
constexpr int16_t kMsgPromptStart = 5146;
constexpr int16_t kMsgPromptEnd = 5147;
// Both end LineToOrMove without a record, where another right-button end starts a new contour.
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyN = 78;
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kStep15 = 0.2617994;     // 15 degrees in radians
constexpr double kLockTolerance = 0.01;   // mm beside the axis that lock onto it
constexpr double kVerticalReadout = 0.001;
// Angles this close to where the tangent of kinds 6 and 7 has no finite value.
constexpr double kTangentLimit = 1e-6;

TVectorRecord2D CursorPoint() { return TVectorRecord2D{CursorWorldPos.Op, CursorWorldPos.X, CursorWorldPos.Y}; }

std::string Prompt(int16_t message) { return GetMessageText(message, -39); }

// The software cursor is hidden before the pen draws, so the line does not run across its image.
// In XOR mode a second call with the same ends and colour takes the line off again.
void DrawWorldLine(const TVectorRecord2D& a, const TVectorRecord2D& b, int rop, uint16_t colour) {
    HideSoftwareCursor();
    SetDrawMode(rop, colour);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

// The rubber line drawn by the frame's point inputs (left at the final point), drawn over
// in the plate colour.
void DrawOverRubberLine(const TVectorRecord2D& end) {
    DrawWorldLine(Construction.LastPoint, end, platform::R2_COPYPEN, PlateColour);
}

// The rubber line of the waits of this family, in XOR from LastPoint.
struct TRubberLine {
    TVectorRecord2D to{};
    // True while exactly one XOR drawing of the line is on the view; the next Xor with the same
    // ends removes it.
    bool shown = false;

    // Toggles the line without touching shown, so the callers keep the flag in step. The start is
    // read from LastPoint each time: if that changed while the line was shown, the old line would
    // stay on the view.
    void Xor() const { DrawWorldLine(Construction.LastPoint, to, platform::R2_XORPEN, XorColour); }
    // Moves the end; true when it moved. After a wheel zoom the view was drawn anew
    // without the line, so it is only drawn again.
    bool Follow(const TVectorRecord2D& end) {
        const bool zoomed = ViewEvent == 2;
        if (zoomed) ViewEvent = 0;
        // The first call draws even when the end equals the preset one, because shown is still
        // false. An unmoved end returns early, which avoids flicker and a needless new readout.
        if (shown && !zoomed && end.X == to.X && end.Y == to.Y) return false;
        if (shown && !zoomed) Xor();
        to.X = end.X;
        to.Y = end.Y;
        Xor();
        shown = true;
        return true;
    }
    // Calling it again does nothing, since shown is then false; a second XOR would bring the line
    // back.
    void Erase() {
        if (shown) Xor();
        shown = false;
    }
    // Copy mode sets the pixels to the plate colour whatever they were, so unlike Erase it does
    // not depend on shown.
    void DrawOver() {
        DrawOverRubberLine(to);
        shown = false;
    }
};

// Shows the prompt and starts the typed text empty; the key queue is emptied.
void StartWait(const std::string& prompt) {
    ShowStatusText(prompt);
    ClearKeyQueue();
    Construction.TypedText.clear();
}

// Ends a wait: Buttons := the button, the status line cleared.
void EndWait() {
    // Must run before ParseTyped and before any test of Construction.Buttons, which would
    // otherwise see the button of an earlier wait.
    Construction.Buttons = MouseButtons;
    ClearStatusLine();
}

// The typed numbers (up to six) and their count; a left click asks about a count other
// than `expected` (0: any count).
uint8_t ParseTyped(TypedPoints& numbers, uint8_t expected) {
    uint8_t count = 0;
    // With any button but the left one the expected count is passed as 0, so a cancelled wait
    // raises no question about its numbers.
    ParseTypedPoints(Construction.TypedText, numbers, Construction.Buttons == kMouseLeft ? expected : 0, count);
    return count;
}

// The line from LastPoint to the end and its readout, when the end moved.
void ShowLineReadout(TRubberLine& band, const TVectorRecord2D& end) {
    if (band.Follow(end)) ShowStatusHint(LineReadoutText(Construction.LastPoint, end));
}

// The written point: op 10 a solid line from LastPoint, any other op a dotted jump that
// becomes the contour start. The XOR rubber line is taken off first, so a dotted line
// leaves nothing of it in its gaps.
void FinishWithBand(TRubberLine& band, TVectorRecord2D& end, uint8_t opCode) {
    band.Erase();
    FinishSegment(end, opCode);
}

// Zero counts as positive, so the result is never 0 and a computed offset multiplied by it cannot
// vanish.
double Sign(double v) { return v < 0.0 ? -1.0 : 1.0; }

// The angle given in degrees as radians in [0, 2 pi).
double AngleIntoFullTurn(double degrees) {
    double t = degrees * kDegree;
    const double turn = 2.0 * std::numbers::pi;
    // fmod keeps the sign of its first operand, so negative angles need one turn added: -45
    // becomes 315 degrees, 405 becomes 45. The quadrant tests of kinds 6 and 7 rely on this range.
    t = std::fmod(t, turn);
    if (t < 0.0) t += turn;
    return t;
}

}  // namespace

// ---- Pure pieces ---------------------------------------------------------------------------

double LineReadoutAngle(double dx, double dy) {
    // Also keeps the division below away from zero.
    if (std::fabs(dx) < kVerticalReadout) return 90.0;
    // The angle is first taken between 0 and 90 degrees from the absolute offsets, then moved into
    // its quadrant: (10, 10) gives 45, (-10, 10) gives 135, (-10, -10) gives 225 and (10, -10)
    // gives -45.
    const double a = std::atan(std::fabs(dy) / std::fabs(dx)) / kDegree;
    if (dy >= 0.0 && dx < 0.0) return 180.0 - a;
    if (dy < 0.0 && dx >= 0.0) return -a;
    if (dy < 0.0 && dx < 0.0) return a + 180.0;
    return a;
}

std::string LineReadoutText(const TVectorRecord2D& from, const TVectorRecord2D& to) {
    // Subtracting in double keeps the small difference of two large float coordinates from being
    // rounded. From (0, 0) to (3, 4) the text shows R as 5 and Wi as about 53.13.
    const double dx = static_cast<double>(to.X) - from.X;
    const double dy = static_cast<double>(to.Y) - from.Y;
    auto number = [](double v) { return FormatNumber(0, 3, static_cast<float>(v)); };
    return "dx=" + number(dx) + " dy=" + number(dy) + " R=" + number(std::hypot(dx, dy)) +
           " Wi=" + number(LineReadoutAngle(dx, dy));
}

// Works out the offset (px, py) from the last point for the kind and adds it at the end. Each
// impossible pair returns before end is touched, and InputLineByValues treats false like a cancel.
bool TypedLineEnd(uint8_t kind, float a, float b, const TVectorRecord2D& last, const TVectorRecord2D& cursor,
                  TVectorRecord2D& end) {
    const double pi = std::numbers::pi;
    double px = 0.0, py = 0.0;
    switch (kind) {
        case 1:
            px = a;
            py = b;
            break;
        case 2:
        case 3: {
            double t = b * kDegree;
            // Only the angle is rounded, the length stays: 50 degrees is 3.33 steps, so 3 steps or
            // 45 degrees, and length 10 gives about (7.07, 7.07).
            if (kind == 3) t = std::nearbyint(t / kStep15) * kStep15;
            px = a * std::cos(t);
            py = a * std::sin(t);
            break;
        }
        case 4:
        case 5: {
            // The square of the missing side by Pythagoras. Length 5 with dX 3 leaves 16, so dY is
            // 4 or -4, depending on whether the cursor lies above or below the last point.
            const double rest = static_cast<double>(a) * a - static_cast<double>(b) * b;
            if (rest <= 0.0) return false;
            const double side = kind == 4 ? Sign(static_cast<double>(cursor.Y) - last.Y)
                                          : Sign(static_cast<double>(cursor.X) - last.X);
            px = kind == 4 ? b : side * std::sqrt(rest);
            py = kind == 4 ? side * std::sqrt(rest) : b;
            break;
        }
        case 6:
        case 7: {
            // The typed offset counts only by its size; the angle alone decides the signs. Kind 6
            // with 135 degrees and 20 gives sizes 20 and 20, then the quadrant tests below turn
            // them into (-20, 20).
            const double t = AngleIntoFullTurn(a);
            // Near 90 or 270 degrees the tangent grows without bound, so no dY belongs to the
            // given dX. Kind 7 divides by the tangent and so excludes 0 and 180 degrees instead.
            if (kind == 6 && std::fabs(std::cos(t)) < kTangentLimit) return false;
            if (kind == 7 && std::fabs(std::sin(t)) < kTangentLimit) return false;
            px = kind == 6 ? std::fabs(b) : std::fabs(b / std::tan(t));
            py = kind == 6 ? std::fabs(std::tan(t) * b) : std::fabs(b);
            if (t > pi / 2.0 && t < 3.0 * pi / 2.0) px = -px;
            if (t > pi && t < 2.0 * pi) py = -py;
            break;
        }
        default: return false;
    }
    end.X = static_cast<float>(last.X + px);
    end.Y = static_cast<float>(last.Y + py);
    return true;
}

void LockTo15Degrees(TVectorRecord2D& point) {
    const TVectorRecord2D& last = Construction.LastPoint;
    const double dx = static_cast<double>(point.X) - last.X;
    const double dy = static_cast<double>(point.Y) - last.Y;
    // This test comes before the arctangent because it also rules out a division by a zero dx.
    if (std::fabs(dx) <= kLockTolerance) {
        point.X = last.X;
    } else if (std::fabs(dy) <= kLockTolerance) {
        point.Y = last.Y;
    } else {
        // The arctangent covers only half a turn, but a line through LastPoint has the same slope
        // on both sides, so the signs of dx and dy carry the direction.
        const double e = std::nearbyint(std::atan(dy / dx) / kStep15) * kStep15;
        // The larger offset is kept: (10, 4) lies at 21.8 degrees, goes to 15 and becomes (10,
        // 2.68); (4, 10) goes to 75 and becomes (2.68, 10). In the second case the angle is at
        // least 45 degrees in size, so the divisor tan(e) is never near zero.
        if (std::fabs(dx) > std::fabs(dy))
            point.Y = static_cast<float>(last.Y + dx * std::tan(e));
        else
            point.X = static_cast<float>(last.X + dy / std::tan(e));
    }
}

// ---- The commands ------------------------------------------------------------------------

void LineToOrMove() {
    TConstructionState& s = Construction;
    const bool empty = s.RecordCount == 0;
    const std::string start = Prompt(kMsgPromptStart), end = Prompt(kMsgPromptEnd);
    const std::string prompt = Prompt(kMsgConstructionPoint) +
                               (empty ? " <L>,<R> = " + start + ", " : " <L> = " + end + ", <R> = " + start + ", ") +
                               Prompt(kMsgCancelByPlate) + ":";
    TVectorRecord2D p;
    // The first point of a drawing has no line leading to it, so it is asked for without a rubber
    // band and a left click makes it a contour start.
    if (empty)
        InputConstructionPoint(prompt, p);
    else
        InputPointWithRubberBand(prompt, p);
    // Stays Empty unless a case below matches; then nothing is written.
    uint8_t opCode = op::Empty;  // cancelled
    if (s.Buttons == kMouseLeft) {
        opCode = empty ? op::ContourStart : op::Point;
    } else if (s.Buttons == kMouseRight && LastKeyCode != kKeyEsc && LastKeyCode != kKeyN) {
        // A right click starts a new contour and the drawing goes on.
        opCode = op::ContourStart;
        MouseButtons = kMouseLeft;
    }
    // A jump or a cancel must not leave the rubber line looking like a drawn one; for a line-to
    // the segment is drawn along it.
    if (opCode != op::Point && !empty) DrawOverRubberLine(p);
    if (opCode == op::Point) {
        FinishSegment(p, op::Point);
    } else if (opCode == op::ContourStart) {
        p.Op = op::ContourStart;
        WriteConstructionPoint(p);
    }
}

void LineToOrStartByLetter() {
    TConstructionState& s = Construction;
    StartWait(Prompt(kMsgConstructionPoint) + " <L>,<E> = " + Prompt(kMsgPromptEnd) + ", <A> = " +
              Prompt(kMsgPromptStart) + ":");
    TRubberLine band;
    band.to = s.LastPoint;
    uint8_t opCode = op::Point;
    bool toStart = false;
    int16_t statusState = 1;
    do {
        ConstructionInputStep(s.TypedText);
        PullCursorToContourStart();
        CheckCursorOverStatusLine(statusState);
        // A cursor state of 2 from the status line check acts as a right click and so cancels.
        if (statusState == 2) MouseButtons = kMouseRight;
        band.Follow(CursorPoint());
        // Inside do-while, continue goes to the MouseButtons test, so a click still ends the wait.
        if (s.TypedText.empty()) continue;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s.TypedText[0])));
        // Only the first character is looked at, so a letter after a digit is not a command. An
        // accepted letter is cut off and ends the wait like a left click.
        if (letter != 'A' && letter != 'E' && letter != 'S') continue;
        s.TypedText.erase(0, 1);
        MouseButtons = kMouseLeft;
        if (letter == 'A') opCode = op::ContourStart;
        if (letter == 'S') {
            toStart = true;
            if (PointsDiffer(s.LastPoint, s.ContourStart)) band.Follow(s.ContourStart);
        }
    } while (MouseButtons == 0);
    EndWait();
    // The contour start serves as the point for S. Two typed numbers override it, and without S
    // the point is taken afresh.
    TVectorRecord2D p = s.ContourStart;
    TypedPoints numbers{};
    if (ParseTyped(numbers, 2) == 2) {
        p = TVectorRecord2D{op::Point, numbers[0].X, numbers[0].Y};
    } else if (!toStart) {
        TakeConstructionPoint(p);
    }
    HideSoftwareCursor();
    const bool cancelled = s.Buttons != kMouseLeft;
    if (!cancelled) MarkConstructionPoint(p);
    if (cancelled || opCode == op::ContourStart) {
        band.DrawOver();
        if (cancelled) return;
    }
    if (opCode == op::Point) {
        // Typed numbers may lie far from the cursor, so the rubber line is first moved to the
        // final point, where the segment then covers it.
        band.Follow(p);
        FinishSegment(p, op::Point);
    } else {
        p.Op = op::ContourStart;
        WriteConstructionPoint(p);
    }
}

void DrawSingleLine() {
    TConstructionState& s = Construction;
    TVectorRecord2D start;
    InputConstructionPoint(Prompt(kMsgFirstPoint), start);
    if (s.Buttons != kMouseLeft) return;
    // A start on the last point continues the contour without a second record. Otherwise LastPoint
    // has to be set here, because the rubber line and the segment begin there.
    if (PointsDiffer(start, s.LastPoint) || s.LastPoint.Op == op::Empty) {
        start.Op = op::ContourStart;
        WriteConstructionPoint(start);
        s.LastPoint = start;
        s.ContourStart = start;
        s.ContourStartIndex = s.RecordCount;
    }
    // The press that gave the start must be over, and its typed text gone, before the end is asked
    // for; otherwise they could answer the second prompt too.
    WaitMouseButtonsUp();
    s.TypedText.clear();
    TVectorRecord2D end;
    InputPointWithRubberBand(Prompt(kMsgSecondPoint), end);
    if (s.Buttons != kMouseLeft) {
        DrawOverRubberLine(end);
        return;
    }
    // An end on the start would be a line of no length, so nothing is written.
    if (!PointsDiffer(end, s.LastPoint)) return;
    end.Op = op::Point;
    WriteAndDrawSegment(end, s.PenColour);
}

void InputLineByValues(uint8_t kind, uint8_t opCode) {
    TConstructionState& s = Construction;
    // Kinds 4 to 7 use consecutive messages, 1717 to 1720; the lower kinds are overridden below.
    int16_t message = static_cast<int16_t>(kMsgLineByLengthDx + kind - 4);
    if (kind == 1) message = kMsgLineByOffsets;
    if (kind == 2) message = kMsgLineByLengthAngle;
    if (kind == 3) message = kMsgLineBy15Degrees;
    StartWait(Prompt(message));
    TRubberLine band;
    band.to = s.LastPoint;
    TVectorRecord2D end = s.LastPoint;
    do {
        ConstructionInputStep(s.TypedText);
        PullCursorToContourStart();
        end = CursorPoint();
        if (kind == 3) LockTo15Degrees(end);
        ShowLineReadout(band, end);
    } while (MouseButtons == 0);
    EndWait();
    bool cancelled = s.Buttons != kMouseLeft;
    if (!cancelled) {
        TypedPoints numbers{};
        if (ParseTyped(numbers, 2) == 2) {
            // The cursor is passed as well because kinds 4 and 5 take the side of the missing
            // offset from it.
            cancelled = !TypedLineEnd(kind, numbers[0].X, numbers[0].Y, s.LastPoint, CursorPoint(), end);
        } else if (kind != 3) {
            TakeConstructionPoint(end);
        }
    }
    if (cancelled) {
        band.DrawOver();
        return;
    }
    ShowLineReadout(band, end);
    FinishWithBand(band, end, opCode);
}

void DrawPolylineRun() {
    TConstructionState& s = Construction;
    const std::string prompt = Prompt(kMsgConstructionPoint);
    TVectorRecord2D p;
    InputConstructionPoint(prompt, p);
    if (s.Buttons != kMouseLeft) return;
    // A new contour unless the run goes on from the end of the drawing; the frame hands
    // the polyline over from its start when the run ends.
    if (PointsDiffer(p, s.LastPoint) || s.LastPoint.Op == op::Empty) {
        p.Op = op::ContourStart;
        WriteConstructionPoint(p);
        s.ContourStart = p;
        s.ContourStartIndex = s.RecordCount;
    } else {
        p.Op = op::Point;
        WriteConstructionPoint(p);
    }
    s.LastPoint = p;
    for (;;) {
        WaitMouseButtonsUp();
        InputPointWithRubberBand(prompt, p);
        if (s.Buttons != kMouseLeft) break;
        FinishSegment(p, op::Point);
        // The next rubber line and segment start at the point just written.
        s.LastPoint = p;
    }
    DrawOverRubberLine(p);
}

void PlacePoint3D() {
    TConstructionState& s = Construction;
    StartWait(Prompt(kMsgPoint3D));
    TRubberLine band;
    band.to = s.LastPoint;
    do {
        ConstructionInputStep(s.TypedText);
        PullCursorToContourStart();
        band.Follow(CursorPoint());
    } while (MouseButtons == 0);
    // Taken off before the button is looked at, so a cancel leaves no line and the editing of the
    // values starts on a clean view.
    band.Erase();
    EndWait();
    if (s.Buttons != kMouseLeft) return;
    TypedPoints numbers{};
    const uint8_t count = ParseTyped(numbers, 0);
    // The typed numbers are stored in pairs, so the third one is numbers[1].X: 10, 20 and 5 give X
    // 10, Y 20 and Z 5. Two numbers give a plain point with Z 0; any other count takes the cursor
    // point and lets its values be edited.
    TVectorRecord p{op::Point, numbers[0].X, numbers[0].Y, 0.0f};
    if (count == 3) {
        p.Op = op::Point3D;
        p.Z = numbers[1].X;
    } else if (count != 2) {
        TVectorRecord2D c;
        TakeConstructionPoint(c);
        p = TVectorRecord{op::Point, c.X, c.Y, 0.0f};
        EditPointXYZ(p);
        ClearStatusLine();
    }
    const TVectorRecord2D flat{p.Op, p.X, p.Y};
    MarkConstructionPoint(flat);
    // The op is compared too, so a 3D point placed over a plain last point is still written.
    if (p.Op == s.LastPoint.Op && !PointsDiffer(flat, s.LastPoint)) return;
    // The height goes before X and Y in this call.
    WriteConstructionPointZ(p.Op, p.Z, p.X, p.Y);
    DrawWorldLine(s.LastPoint, flat, platform::R2_COPYPEN, s.PenColour);
}

void RunTypedLineMenu() {
    // The row order is the menu order, and Choice is the row number counted from 1. Kinds 4 to 7
    // have no code in RunLineConstruction and are reached through this table. The space after \xF8
    // matters: a hex digit there would be read as part of the escape.
    static constexpr struct {
        const char* text;
        const char* picture;
        uint8_t kind;
        uint8_t op;
    } kItems[] = {
        {"dX,dY A", "GeradeXYA", 1, op::ContourStart}, {"dX,dY E", "GERADXY", 1, op::Point},
        {"R,Wi E", "GERADRW", 2, op::Point},           {"15\xF8 R,Wi E", "GERAD15", 3, op::Point},
        {"R,dX E", "GeradeRXE", 4, op::Point},         {"R,dY E", "GeradeRYE", 5, op::Point},
        {"Wi,dX E", "GeradeWiXE", 6, op::Point},       {"Wi,dY E", "GeradeWiYE", 7, op::Point},
    };
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = Prompt(kMsgTypedLineMenu);
    for (size_t i = 0; i < std::size(kItems); ++i) {
        menu.Items[i] = kItems[i].text;
        menu.ItemPictures[i] = kItems[i].picture;
    }
    menu.Choice = 1;
    RunChoiceMenu(menu);
    // A choice outside the table, as when nothing was chosen, must not index it.
    if (menu.Choice < 1 || menu.Choice > static_cast<int16_t>(std::size(kItems))) return;
    const auto& item = kItems[menu.Choice - 1];
    InputLineByValues(item.kind, item.op);
}

// Codes 113 and 114, like 115 and 116, differ only in the op written: a contour start or a line
// end. An unknown code does nothing.
void RunLineConstruction(uint16_t code) {
    switch (code) {
        case 93: LineToOrMove(); return;
        case 105: LineToOrStartByLetter(); return;
        case 106: DrawSingleLine(); return;
        case 113: InputLineByValues(1, op::ContourStart); return;
        case 114: InputLineByValues(1, op::Point); return;
        case 115: InputLineByValues(2, op::ContourStart); return;
        case 116: InputLineByValues(2, op::Point); return;
        case 117: InputLineByValues(3, op::Point); return;
        case 123: DrawPolylineRun(); return;
        case 131: PlacePoint3D(); return;
        case 135: RunTypedLineMenu(); return;
        default: return;
    }
}

}  // namespace zevo
