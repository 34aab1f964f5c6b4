/*
 * Turns floats, integers, bit patterns and times into text and measures working time. Floats go
 * through FixedPointText, which rounds and pads; FormatNumber then cuts or trims its result.
 * Integers pass through IntegerText before any padding, zero filling or cutting. The working time
 * rests on one shared start moment, WorkClockStart: StartWorkClock must set it before
 * FormatWorkTime can give a meaningful span, and ResetNumberFormat clears it.
 */
#include "core/NumberFormat.h"

#include <charconv>
#include <utility>

#include "core/Messages.h"
#include "core/SystemServices.h"
#include "core/TimeFormat.h"

namespace zevo {

TTimeOfDay WorkClockStart;

namespace {

constexpr size_t kNumberTextLength = 20;  // the counted string of FormatNumber
constexpr int16_t kMsgWorkTime = 5327;      // "ArbZeit="

std::string CutTo(std::string text, size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

std::string PadLeftTo(std::string text, int width) {
    // The sign test comes first because a negative width cast to size_t would become a huge
    // length.
    if (width > 0 && text.size() < static_cast<size_t>(width)) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

template <typename T>
std::string IntegerText(T value) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room and its error code needs no check.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// At least two digits, a leading "0" for one.
std::string TwoDigitsAtLeast(int32_t value) {
    std::string text = IntegerText(value);
    if (text.size() == 1) text.insert(0, 1, '0');
    return text;
}

}  // namespace

std::string FixedPointText(float value, int width, int decimals) {
    // 39 integer digits of the largest float, a sign, the point and 255 decimals.
    char buffer[320];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // "-0.000" for a small negative value reads as a number that is not there.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
    // Padding follows the removal of the sign, so the width counts the final text: -0.0004 with
    // width 8 and 3 decimals becomes "-0.000", then "0.000", then three blanks and "0.000".
    return PadLeftTo(std::move(text), width);
}

std::string FormatNumber(uint8_t width, uint8_t decimals, float value) {
    if (decimals < width) {
        std::string text = CutTo(FixedPointText(value, width, decimals), kNumberTextLength);
        if (width == 8 && text.size() > 8) text.resize(8);
        return text;
    }
    std::string text = CutTo(FixedPointText(value, 10, decimals), kNumberTextLength);
    // Only widths 0 to 2 with 3 decimals are trimmed: (0, 3) of 2.5 goes from "2.500" to "2.5",
    // while (3, 3) keeps "2.500".
    if (decimals > width && decimals == 3) {
        // Only decimals are dropped: a text cut at 20 characters may have lost its point.
        size_t point = text.find('.');
        if (point != std::string::npos) {
            while (text.size() > point + 1 && text.back() == '0') text.pop_back();
            if (text.size() == point + 1) text.pop_back();
        }
    }
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string FormatSmallInt(int16_t value, int16_t width) {
    return CutTo(PadLeftTo(IntegerText(value), width), kNumberTextLength);
}

std::string FormatInteger(int32_t value, int16_t width) { return CutTo(PadLeftTo(IntegerText(value), width), 10); }

std::string FormatSeconds(int32_t seconds) {
    // 3725 seconds give h = 1 and rest = 125, then m = 2 and sec = 5: "01:02:05".
    const int32_t h = seconds / 3600;
    const int32_t rest = seconds - 3600 * h;
    const int32_t m = rest / 60;
    const int32_t sec = rest - 60 * m;
    return TwoDigitsAtLeast(h) + ":" + TwoDigitsAtLeast(m) + ":" + TwoDigitsAtLeast(sec);
}

std::string FormatBits8(uint8_t value) {
    std::string text = "(";
    for (int bit = 7; bit >= 0; --bit) text += (value >> bit) & 1 ? '1' : '0';
    return text + ")B";
}

std::string FormatNibble(uint8_t value) {
    if (value < 1 || value > 15) return "0000";
    std::string text;
    for (int bit = 3; bit >= 0; --bit) text += (value >> bit) & 1 ? '1' : '0';
    return text;
}

namespace {

TTimeOfDay ReadTimeOfDay() {
    TTimeOfDay t;
    GetTimeOfDay(t.Hour, t.Minute, t.Second, t.Hundredths);
    return t;
}

}  // namespace

void StartWorkClock() { WorkClockStart = ReadTimeOfDay(); }

std::string FormatWorkTime() {
    const TTimeOfDay now = ReadTimeOfDay();
    // Field by field from the hundredths upwards, with borrows.
    int hundredths = int(now.Hundredths) - WorkClockStart.Hundredths;
    int seconds = int(now.Second) - WorkClockStart.Second;
    int minutes = int(now.Minute) - WorkClockStart.Minute;
    int hours = int(now.Hour) - WorkClockStart.Hour;
    // Each borrow must be settled before the next larger field is tested. From 23:59:58.50 to
    // 00:01:03.75 the differences are 25, -55, -58 and -23; the borrows make them 25, 5, 1 and 0,
    // so the hours are left out and the text ends in " 1: 5:25".
    if (hundredths < 0) hundredths += 100, --seconds;
    if (seconds < 0) seconds += 60, --minutes;
    if (minutes < 0) minutes += 60, --hours;
    if (hours < 0) hours += 24;

    std::string text = GetMessageText(kMsgWorkTime, -39);
    if (hours > 0) text += PadLeftTo(IntegerText(hours), 2) + ":";
    text += PadLeftTo(IntegerText(minutes), 2) + ":";
    text += PadLeftTo(IntegerText(seconds), 2) + ":";
    text += PadLeftTo(IntegerText(hundredths), 2);
    return text;
}

std::string FormatDateTimeNow() {
    // The date and the time without the blanks and the " h " the two texts carry.
    return CutTo(FormatDateToday(), 8) + CutTo(FormatTimeNow(), 8);
}

// With a zero start, FormatWorkTime gives the time of day itself.
void ResetNumberFormat() { WorkClockStart = TTimeOfDay{}; }

}  // namespace zevo
