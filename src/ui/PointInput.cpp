#include "ui/PointInput.h"

#include <cstdlib>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {


constexpr uint8_t kOpCancelled = 0;
constexpr uint8_t kOpPoint = 10;
constexpr uint8_t kOpMenuExit = 255;
constexpr uint8_t kOpPicked = 255;

constexpr int16_t kMsgFirstCorner = 6;
constexpr int16_t kMsgSecondCorner = 7;
constexpr int16_t kMsgWrongCount = 1610;
constexpr int16_t kMsgShowHelp = 1865;
constexpr uint16_t kEntryHelpCommand = 7802;

// Function keys by scan code.
constexpr uint8_t kKeyF1 = 59;
constexpr uint8_t kKeyF3 = 61;
constexpr uint8_t kKeyF4 = 62;

constexpr uint32_t kDragDelayMs = 200;
constexpr int kDragPixels = 6;
constexpr double kSmallestSide = 0.001;  // mm

constexpr int kMaxNumbers = 6;

void StoreNumber(TypedPoints& points, int index, float value) {
    TVectorRecord2D& p = points[static_cast<size_t>(index / 2)];
    if (index % 2 == 0)
        p.X = value;
    else
        p.Y = value;
}

// The typed point when exactly two numbers were typed, else the cursor position.
// A cancelled input (asked = false) keeps two typed numbers too, but never asks about a
// wrong count: the right button means the user wants out, not help.
void TakeTypedOrCursorPoint(const std::string& typed, TVectorRecord2D& point, bool asked = true) {
    TypedPoints points{};
    uint8_t count = 0;
    ParseTypedPoints(typed, points, asked ? 2 : 0, count);
    if (count == 2) {
        point.X = points[0].X;
        point.Y = points[0].Y;
    } else {
        point.X = CursorWorldPos.X;
        point.Y = CursorWorldPos.Y;
    }
}

// The rubber band in XOR; drawing it twice leaves the screen as it was. The status line
// and the readout switch to copy mode between two drawings, so the mode is set each time.
void DrawRubberBand(const TWorldRect& band) {
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawWorldRect(band);
}

// Moves the band's second corner to the cursor (snapped by the rules) when it moved.
void FollowCursor(TWorldRect& band, const TSecondCornerRules& rules) {
    TVectorRecord2D corner{0, CursorWorldPos.X, CursorWorldPos.Y};
    if (rules.snap) rules.snap(corner);
    if (corner.X == band.X2 && corner.Y == band.Y2) return;
    HideSoftwareCursor();
    DrawRubberBand(band);
    band.X2 = corner.X;
    band.Y2 = corner.Y;
    DrawRubberBand(band);
}

enum class SecondCornerMode { Click, Drag, Cancel };

// Tracks until the way of taking the second corner is clear: all buttons up (a second
// click follows), the left button held for more than 200 ms and moved more than 6 pixels
// from (x0, y0) (a drag), or, where the rules let it cancel, the right button, Esc or a
// view event (a view event keeps the button state at 4, so waiting for a release would
// never end).
SecondCornerMode DecideSecondCornerMode(int16_t x0, int16_t y0, uint32_t start, const TSecondCornerRules& rules) {
    for (;;) {
        TrackCursorWithReadoutOrWait();
        if (MouseButtons == 0) return SecondCornerMode::Click;
        if (rules.rightButtonCancels && MouseButtons == kMouseRight) return SecondCornerMode::Cancel;
        const bool held = GetTickCountMs() - start > kDragDelayMs;
        const bool moved = std::abs(MouseX - x0) > kDragPixels || std::abs(MouseY - y0) > kDragPixels;
        if (MouseButtons == kMouseLeft && held && moved) return SecondCornerMode::Drag;
    }
}

// The second corner by a click or typed coordinates; true when it was accepted (left
// button or Enter). The band is erased as it was drawn, before typed coordinates replace
// the cursor position (erasing the band with the typed corner would leave both on the
// screen).
bool TakeSecondCornerByClick(TWorldRect& band, const TSecondCornerRules& rules) {
    ShowStatusText(GetMessageText(kMsgSecondCorner, -39));
    ClearKeyQueue();
    std::string typed;
    do {
        EditStatusLineText(typed);
        FollowCursor(band, rules);
    } while (MouseButtons == 0);
    const bool accepted = MouseButtons == kMouseLeft;
    const TWorldRect drawn = band;
    if (accepted) {
        TypedPoints points{};
        uint8_t count = 0;
        ParseTypedPoints(typed, points, 2, count);
        if (count == 2) {
            band.X2 = points[0].X;
            band.Y2 = points[0].Y;
        }
    }
    ClearStatusLine();
    WaitMouseButtonsUp();
    DrawRubberBand(drawn);
    return accepted;
}

// The second corner by dragging: the band follows the cursor while the button is held.
// True when the button was released; false when the right button, Esc or a view event
// ended the drag where the rules let them (a view event would otherwise keep the loop
// going for ever).
bool TakeSecondCornerByDrag(TWorldRect& band, const TSecondCornerRules& rules) {
    do {
        TrackCursorWithReadoutOrWait();
        FollowCursor(band, rules);
    } while (MouseButtons != 0 && !(rules.rightButtonCancels && MouseButtons == kMouseRight));
    const bool accepted = MouseButtons == 0;
    if (!accepted) WaitMouseButtonsUp();
    DrawRubberBand(band);
    return accepted;
}

}  // namespace

// ---- Typed numbers ---------------------------------------------------------------------------

bool IsNumberEntryChar(char& c) {
    if (c == ',') c = '.';
    switch (c) {
        case '.': case '-': case '+': case '*': case 'x': case '/': case ':': case 'W': case 'w': return true;
        default: return c >= '0' && c <= '9';
    }
}

// Tokens are runs of number characters. A token that does not evaluate ends the reading
// with count 0: a number after a wrong one must not make a count that the caller takes
// for valid input with 0 in place of the wrong number.
void ParseTypedPoints(std::string text, TypedPoints& points, uint8_t expected, uint8_t& count) {
    points = TypedPoints{};
    count = 0;
    size_t position = 0;
    for (int i = 0; i < kMaxNumbers; ++i) {
        while (position < text.size() && !IsNumberEntryChar(text[position])) ++position;
        const size_t start = position;
        while (position < text.size() && IsNumberEntryChar(text[position])) ++position;
        if (position == start) break;
        int16_t errorPos = 0;
        const float value = EvaluateNumberEntry(text.substr(start, position - start), errorPos);
        if (errorPos != 0) {
            count = 0;
            break;
        }
        StoreNumber(points, i, value);
        count = static_cast<uint8_t>(i + 1);
    }
    points[0].Op = count;

    if (count > 0 && expected > 0 && count != expected) {
        const bool help =
            AskYesNo(GetMessageText(kMsgWrongCount, -39) + "\r\n" + GetMessageText(kMsgShowHelp, -39));
        if (help) {
            const uint16_t saved = CommandCode;
            CommandCode = kEntryHelpCommand;
            HelpHandler();
            CommandCode = saved;
        }
    }
}

// ---- Points -------------------------------------------------------------------------------------

void InputPoint(const std::string& prompt, TVectorRecord2D& point) {
    const bool menuExit = point.Op == kOpMenuExit;
    if (!menuExit) point.Op = kOpCancelled;
    // 1 at the start: a cursor already over the menu must leave it before it counts.
    int16_t menuState = 1;
    std::string typed;

    ShowStatusText(prompt);
    WaitMouseButtonsUp();
    ClearKeyQueue();
    do {
        EditStatusLineText(typed);
        if (menuExit) CheckCursorOverMenu(menuState);
    } while (MouseButtons == 0 && menuState != 2);

    const bool cancelled = MouseButtons == kMouseRight;
    TakeTypedOrCursorPoint(typed, point, !cancelled);
    point.Op = cancelled ? kOpCancelled : kOpPoint;
    ClearStatusLine();
    if (menuState == 2) point.Op = kOpMenuExit;
}

// A function key counts only as an extended key: the characters ";", "=" and ">" typed
// into the status line share the codes of F1, F3 and F4.
void InputPointOrKey(const std::string& prompt, TVectorRecord2D& point) {
    ShowStatusText(prompt);
    ClearKeyQueue();
    std::string typed;
    auto functionKey = [] {
        return LastKeyExtended == 1 && (LastKeyCode == kKeyF1 || LastKeyCode == kKeyF3 || LastKeyCode == kKeyF4);
    };
    do {
        EditStatusLineText(typed);
    } while (MouseButtons == 0 && !functionKey());

    if (MouseButtons != 0) {
        const bool cancelled = MouseButtons == kMouseRight;
        TakeTypedOrCursorPoint(typed, point, !cancelled);
        point.Op = cancelled ? kOpCancelled : MouseButtons;
    } else {
        point.X = CursorWorldPos.X;
        point.Y = CursorWorldPos.Y;
        point.Op = LastKeyCode == kKeyF1 ? 8 : LastKeyCode == kKeyF3 ? 10 : 11;
    }
    ClearStatusLine();
}

// ---- Rectangles -----------------------------------------------------------------------------------

// Stage 1: the first corner. Its op is cleared too: a rectangle picked before comes back
// with op 255, which InputPoint would take as a request for the side-menu exit.
// Stage 2: the rubber band, degenerate at first, and the way of taking the second corner.
// Stage 3: the second corner; then the corners are ordered and the size checked.
bool PickSecondCorner(TWorldRect& rect, const TSecondCornerRules& rules) {
    rect.Op2 = rect.Op1;
    rect.X2 = rect.X1;
    rect.Y2 = rect.Y1;
    SleepMs(20);
    DrawRubberBand(rect);
    const int16_t x0 = MouseX, y0 = MouseY;
    const uint32_t start = GetTickCountMs();

    bool accepted = false;
    switch (DecideSecondCornerMode(x0, y0, start, rules)) {
        case SecondCornerMode::Click: accepted = TakeSecondCornerByClick(rect, rules); break;
        case SecondCornerMode::Drag: accepted = TakeSecondCornerByDrag(rect, rules); break;
        case SecondCornerMode::Cancel:
            WaitMouseButtonsUp();
            DrawRubberBand(rect);
            break;
    }
    OrderCorners(rect);
    const bool picked = accepted && static_cast<double>(rect.X2) - rect.X1 >= kSmallestSide &&
                        static_cast<double>(rect.Y2) - rect.Y1 >= kSmallestSide;
    if (picked) DrawRubberBand(rect);
    return picked;
}

void PickWorldRectangle(TWorldRect& rect, bool& picked) {
    picked = false;
    rect = TWorldRect{};
    TVectorRecord2D first{rect.Op1, rect.X1, rect.Y1};
    InputPoint(GetMessageText(kMsgFirstCorner, -39), first);
    rect.Op1 = first.Op;
    rect.X1 = first.X;
    rect.Y1 = first.Y;
    if (MouseButtons == kMouseRight) return;
    picked = PickSecondCorner(rect, TSecondCornerRules{});
    rect.Op1 = picked ? kOpPicked : 0;
}

}  // namespace zevo
