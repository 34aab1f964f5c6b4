// Tilting the 16-bit relief working file: a linear ramp of a raw steps across all
// columns and b raw steps across all rows is added to every cell, and the relief is then
// shifted so that its lowest cell is 0. The tilt comes from typed rises, from an
// inclination and its direction, from two picked points along X or Y, or from the plane
// through three picked points; TiltReliefByRises rewrites the relief.
//
// Cell (row r, column c; row 0 the top row) gains rounded(r x (b / (Rows - 1))) +
// rounded(c x (a / (Columns - 1))), each quotient a 32-bit float, rounded halves to even.
// A relief of one row takes only a, one of one column only b.
//
// The tilted cells are computed in 32 bits over the whole file before anything is
// written: a tilt that would take a cell outside -32767 .. 32767, or whose tilted
// heights span more than 32767 raw steps, shows message 27 and leaves the working file
// untouched (no backup is made).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {

// Messages: the limit warning, the point prompt, the three-point prompt, the dialog's
// caption and lines.
inline constexpr int16_t kMsgTiltLimit = 27;
inline constexpr int16_t kMsgPickReliefPoint = 1330;
inline constexpr int16_t kMsgThreePoints = 481;
inline constexpr int16_t kMsgTiltCaption = 456;
inline constexpr int16_t kMsgRiseX = 457;
inline constexpr int16_t kMsgRiseY = 458;
inline constexpr int16_t kMsgInclination = 459;
inline constexpr int16_t kMsgDirection = 460;
// The kinds of RunReliefTiltCommand.
inline constexpr int kTiltByRises = 0;
inline constexpr int kLevelThreePoints = 2;
inline constexpr int kTiltByAngle = 3;
inline constexpr int kLevelAlongX = 4;
inline constexpr int kLevelAlongY = 5;

// The record the inputs fill: the working file's header, the tilt and the exit code.
struct TReliefCorrection {
    TReliefHeader Header{};
    int32_t A = 0, B = 0;
    uint8_t ExitCode = kExitCancel;
};

// A picked cell.
struct TLevelPoint {
    int32_t Column = 0, Row = 0;
    int16_t Raw = 0;
};

// ---- Computation ------------------------------------------------------------------------------

// The gain of each of count lines for a rise over all of them (0 for a single line).
std::vector<int32_t> TiltGains(int32_t count, int32_t rise);
// a and b of an inclination along X and Y (radians).
void TiltFromAngles(const TReliefHeader& header, double angleX, double angleY, int32_t& a, int32_t& b);
// a (along X) or b (along Y) that brings two points to one height.
void TiltFromTwoPoints(const TReliefHeader& header, bool alongX, const TLevelPoint& p1, const TLevelPoint& p2,
                       int32_t& a, int32_t& b);
// a and b that make the plane through three cells level; false when the three lie in one
// column, in one row or on one line, or the first two are the same cell.
bool TiltFromThreePoints(const TReliefHeader& header, const TLevelPoint points[3], int32_t& a, int32_t& b);

// Rewrites the working file tilted by (a, b) and shifted to 0. False, with message 27 and
// nothing changed, when the tilt leaves the range; false when the file cannot be read.
bool TiltReliefByRises(int32_t a, int32_t b);

// ---- Input ----------------------------------------------------------------------------------------

// Edits the values in fields at text column 40 of rows firstRow ... firstRow + count - 1
// of an open dialog panel (3 decimals, each within -limit .. limit of its entry). Enter,
// Down and the page keys go to the next field, Up and page up to the previous one; with
// enterAccepts, Enter on the last field accepts. Ends on Esc (3) or OK and the function
// keys (8 and above); gives the exit code.
uint8_t EditReliefFields(const TPopupPanel& panel, const TScreenRect& ok, const TScreenRect& cancel,
                         int16_t firstRow, float* values, const float* lows, const float* highs, int count,
                         bool enterAccepts);

void EnterTiltRises(TReliefCorrection& correction);
void EnterTiltAngle(TReliefCorrection& correction);
void LevelByTwoPoints(TReliefCorrection& correction, bool alongX);
void LevelByThreePoints(TReliefCorrection& correction);
// A pick with an empty prompt; on a left-button end inside the relief: beep and a marker.
bool PickLevelPoint(TLevelPoint& point);

// The command of the kind (see the constants above).
void RunReliefTiltCommand(int kind);

}  // namespace zevo
