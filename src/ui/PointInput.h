// Point and rectangle input: interactive commands take points from the user either as a
// click in the graphics view (the cursor position, snapped to the grid while the grid is
// shown) or as coordinates typed into the status line while the prompt is shown. The
// routines here do both at once: while nothing is typed the cursor moves freely and a
// click gives the point; typed numbers are read when the input ends (Enter or a click).
//
// The op byte of a returned point says how the input ended:
//   InputPoint       10 a point (left or middle button, Enter); 0 cancelled (right button,
//                    Esc, a view event); 255 the cursor moved onto the side menu (only when
//                    the caller passed op 255)
//   InputPointOrKey  2 left button or Enter, 1 middle button, 0 right button; 8, 10, 11
//                    F1, F3, F4 (the point is then the cursor position)
// MouseButtons keeps the button state that ended the input, for the caller to read.
//
// Typed numbers: the digits, ".", "-", "+", "*", "x", "/", ":", "W" and "w" make up a
// number (a comma counts as a point); every other character separates numbers. Each
// number is evaluated as a number entry (arithmetic from left to right, "W" for angles on
// the rotary axis; core/Messages.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/VectorRecords.h"
#include "ui/ViewTransform.h"

namespace zevo {

// Up to six typed numbers as X1, Y1, X2, Y2, X3, Y3; the op of the first record holds the
// count of numbers read.
using TypedPoints = std::array<TVectorRecord2D, 3>;
static_assert(sizeof(TypedPoints) == 27);

// Turns a comma into a point, then true for the characters of a typed number.
bool IsNumberEntryChar(char& c);

// Reads up to six numbers of the typed text into points (zeroed first); count and the op
// of the first record := the count of numbers read. A number that does not evaluate makes
// the count 0 and ends the reading (it is 0 in points; the numbers before it stay). When
// the count is not 0, expected is not 0 and the two differ, the user is asked (messages
// 1610 and 1865) whether to see the help; on yes HelpHandler runs with CommandCode 7802,
// which is put back afterwards.
void ParseTypedPoints(std::string text, TypedPoints& points, uint8_t expected, uint8_t& count);

// One point by click or by two typed coordinates. The prompt is shown in the status line;
// a point.Op of 255 on entry asks for the side-menu exit (op 255 once the cursor enters
// the side menu). The point is the two typed numbers when exactly two were typed, else the
// cursor position. The status line is cleared on return.
void InputPoint(const std::string& prompt, TVectorRecord2D& point);

// As InputPoint without the side-menu exit and without waiting for the buttons to be up
// first; F1, F3 and F4 also end it (ops 8, 10, 11 with the cursor position).
void InputPointOrKey(const std::string& prompt, TVectorRecord2D& point);

// A rectangle by two corners: the first by InputPoint (prompt message 6), the second by a
// second click or typed coordinates (prompt message 7) or, when the left button is held
// for more than 200 ms and moved more than 6 pixels, by dragging. The rubber band is drawn
// in XOR (XorColour) while the second corner is chosen and erased afterwards. The corners
// come back ordered (X1 <= X2, Y1 <= Y2). picked is true for a rectangle at least 0.001 mm
// wide and high that was not cancelled (right button, Esc or a view event); then rect.Op1
// is 255 and the rectangle stays drawn in XOR, for the caller to erase by drawing it
// again. Otherwise rect.Op1 is 0 and nothing stays drawn.
void PickWorldRectangle(TWorldRect& rect, bool& picked);

// How the second corner of a rectangle is taken.
struct TSecondCornerRules {
    // Moves the corner as it follows the cursor (for example onto guide lines); none when
    // null.
    void (*snap)(TVectorRecord2D& corner) = nullptr;
    // The right button, Esc or a view event cancel the second corner; false: they are
    // waited out, a click ends only with a button press and a drag only with the release.
    bool rightButtonCancels = true;
};
// The second corner of a rectangle whose first corner (Op1, X1, Y1) is taken, as
// PickWorldRectangle takes it: a second click or typed coordinates, or a drag, under the
// rules. True for a rectangle at least 0.001 mm wide and high that was not cancelled; the
// corners come back ordered and the rectangle then stays drawn in XOR (XorColour) for the
// caller to erase; otherwise nothing stays drawn.
bool PickSecondCorner(TWorldRect& rect, const TSecondCornerRules& rules);

}  // namespace zevo
