// The pocket calculator that number fields open on Alt+R.
//
// A keypad of 36 keys and a one-line display that works like a paper tape: every key
// appends at the right end of a 46-character line that scrolls to the left, so the line
// reads like "1 + 2 + 3 = 6.000000". Arithmetic is done in 32-bit floats, strictly from
// left to right without precedence. OK hands the number at the right end of the tape
// back; Esc hands back nothing. Nothing survives one run: the whole state of a run is a
// TCalculatorRun, which the key routine below works on (tests drive it directly).
//
// The number at the end of the tape is the longest run of the characters 0 ... 9, "-",
// "." and "E" that ends in the last position, read with EvaluateNumberEntry; an empty
// run or one that does not evaluate is no number.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ViewTransform.h"

namespace zevo {

inline constexpr int kCalculatorTapeLength = 46;
inline constexpr int kCalculatorKeyCount = 36;

// Key numbers (the key table in Calculator.cpp): 1 ... 9 and 10 the digits 1 ... 9 and 0.
enum CalculatorKey : int16_t {
    kCalcPoint = 11,
    kCalcChangeSign = 12,
    kCalcAdd = 13,
    kCalcSubtract = 14,
    kCalcMultiply = 15,
    kCalcDivide = 16,
    kCalcSquare = 17,
    kCalcSquareRoot = 18,
    kCalcReciprocal = 19,
    kCalcResult = 20,
    kCalcSin = 21,
    kCalcCos = 22,
    kCalcTan = 23,
    kCalcDegreesRadians = 24,
    kCalcArcSin = 25,
    kCalcArcCos = 26,
    kCalcArcTan = 27,
    kCalcPi = 28,
    kCalcStore = 29,
    kCalcRecall = 30,
    kCalcBlank1 = 31,
    kCalcBlank2 = 32,
    kCalcBlank3 = 33,
    kCalcClear = 34,
    kCalcEscape = 35,
    kCalcOk = 36,
    // Not a key of the pad: Backspace and Del remove the last character of the number.
    kCalcDelete = 37,
};

// One key of the pad: its rectangle and caption (DOS code page).
struct TCalculatorKey {
    TScreenRect Rect;
    std::string Caption;
};

// The state of one run.
struct TCalculatorRun {
    std::string Tape;       // always kCalculatorTapeLength characters, right-aligned
    float Acc = 0.0f;       // the running result
    float Cur = 0.0f;       // the number last read from the tape
    float Mem = 0.0f;       // STO and RCL
    int16_t PendingOp = 0;  // last operator (13 ... 16) or function key number, 0 none
    bool Fresh = true;         // the tape still shows its opening text
    bool ResultShown = false;  // the tape ends with a result; a digit starts anew
    bool FirstOperand = true;  // the next operator takes Cur as Acc
    bool PointTyped = false;   // the number being typed has a point
    bool Degrees = true;       // angles in degrees
    bool Closed = false;       // OK or Esc was pressed
    std::string Result;        // what OK hands back (empty after Esc)
};

// A run in its opening state: the tape " ZV-Soft", blanks and "0" at the end.
TCalculatorRun StartCalculatorRun();

// The calculator's number format: |v| above 9999999.999 in floating-point notation, 16
// characters wide (the exponent without a "+", so that the tape reads it back); else
// fixed-point, 8 wide, with 0 decimals above 999999.999 up to 8 decimals below 0.001;
// cut to 20 characters.
std::string FormatCalculatorNumber(float value);

// Reads the number at the end of the tape into Cur (0 when there is none); true when
// there is one.
bool ReadTapeNumber(TCalculatorRun& run);

// Acts on one key (CalculatorKey numbers, 1 ... 10 the digits). A result that is not a
// finite float (division by zero, overflow) appends " ?" to the tape, leaves Acc as it
// was and ends the calculation as a result does.
void PressCalculatorKey(TCalculatorRun& run, int16_t key);

// The key number for a key code of the tracking step (LastKeyCode: upper-case letters,
// scan codes of extended keys, 128 + character for Alt keys); 0 for a key without action.
int16_t CalculatorKeyForCode(uint8_t code);

// The pad of the panel whose top-left corner is (x1, y1).
void LayoutCalculatorKeys(int16_t x1, int16_t y1, TCalculatorKey (&keys)[kCalculatorKeyCount]);

// Opens the calculator at the top left of the window and runs it until OK or Esc. The
// result is the tape's final number in the number format without blanks in front, or
// empty when the user cancelled or the tape does not end with a number. The screen
// under the panel, the cursor shape and CalcErrorCode are as before on return; the key
// queue is cleared.
void RunCalculator(std::string& result);

}  // namespace zevo
