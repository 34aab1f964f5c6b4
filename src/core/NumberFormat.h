// Numbers as text: floats for fields, texts and files (FormatNumber), integers right-
// aligned in a width, times and bit patterns, and the working-time clock.
//
// Every conversion is locale-independent: a point as decimal separator, no thousands
// separator, a minus sign directly before the first digit. Results are texts of the
// DOS code page as counted strings hold them (FormatNumber at most 20 characters).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// A time of day as GetTimeOfDay gives it: hundredths are milliseconds divided by 10.
struct TTimeOfDay {
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint16_t Hundredths = 0;
};

// The moment StartWorkClock was called; all zero at start.
extern TTimeOfDay WorkClockStart;

// The fixed-point conversion the routines below are built on: the value with the given
// decimals (rounded at the last decimal, exact halves to the even neighbour), right-
// aligned in width characters with leading blanks; a longer text is not cut. A value
// that rounds to zero is written without a minus sign.
std::string FixedPointText(float value, int width, int decimals);

// The value for a field or a text:
// - decimals < width: FixedPointText in the width (cut to 20 characters); with width 8
//   a longer text keeps its first 8 characters (nothing is rounded again).
// - decimals >= width: FixedPointText in width 10 without its leading blanks; with
//   3 decimals and a smaller width the trailing zeros of the decimals go, and the point
//   too when all of them were zero. (0, 3) of 1.125 gives "1.125", of 2.0 gives "2".
std::string FormatNumber(uint8_t width, uint8_t decimals, float value);

// The value right-aligned in width characters (no blanks for a width <= 0), cut to 20.
std::string FormatSmallInt(int16_t value, int16_t width);
// The same for 32-bit values; only the first 10 characters remain.
std::string FormatInteger(int32_t value, int16_t width);

// h:mm:ss, each part at least two digits with a leading "0" (hours not limited).
std::string FormatSeconds(int32_t seconds);
// "(", the eight bits from the highest, ")B": 5 gives "(00000101)B".
std::string FormatBits8(uint8_t value);
// The four low bits, highest first, for 1 to 15; "0000" for any other value.
std::string FormatNibble(uint8_t value);

// WorkClockStart := the current time of day (GetTimeOfDay).
void StartWorkClock();
// "ArbZeit=" (message 5327, "Work time=" in English) and the time since StartWorkClock
// (across one midnight): hours only when above 0, then minutes, seconds and hundredths,
// each right-aligned in 2 characters and separated by ":" (1 min 5.25 s: "ArbZeit= 1: 5:25").
std::string FormatWorkTime();
// dd.mm.yy directly followed by hh:mm:ss (16 characters).
std::string FormatDateTimeNow();

// WorkClockStart back to zero.
void ResetNumberFormat();

}  // namespace zevo
