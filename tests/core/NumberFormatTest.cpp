/*
 * Checks the texts that the number, integer, time and bit-pattern formatters return, character by
 * character, and the pixels that the work time leaves in the drawing DC. Formatters without state
 * are driven from tables of inputs and expected texts. The work-time tests share a clock held
 * outside the fixtures: it is fixed at a start moment, StartWorkClock stores that moment in
 * WorkClockStart, the clock is fixed at a later moment, and FormatWorkTime gives the difference.
 * Both fixtures therefore clear the fixed clock and reset the formatter when a test ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/MainWindow.h"
#include "core/TimeFormat.h"
#include "platform/Dc.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "core/NumberFormat.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

// In a program folder: the working time's word comes from the message file.
class NumberFormatTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetNumberFormat();
        ClearFixedClock();
    }
    // Undoes SetUp in reverse order. A clock left fixed, or a start moment left in WorkClockStart,
    // would carry over into the next test of the same process.
    void TearDown() override {
        ClearFixedClock();
        ResetNumberFormat();
        ProgramFolderTest::TearDown();
    }
};

// The date is the same for every moment, so a case across midnight is a later moment with a
// smaller hour, not one with the next day's date.
ClockMoment At(int hour, int minute, int second, int millisecond) {
    ClockMoment m;
    m.year = 2007, m.month = 3, m.day = 1;
    m.hour = hour, m.minute = minute, m.second = second, m.millisecond = millisecond;
    return m;
}

// Trailing zeros go only when decimals is 3 and above the width: width 2 gives "7" for 7.0, while
// width 3 keeps "1.500".
struct NumberCase {
    const char* name;
    uint8_t width, decimals;
    float value;
    const char* expected;
};

// Cutting happens on the finished text, without rounding again: 12345.678 becomes "12345.678" and
// loses its last digit in the 8-character field. The float nearest to 123456789 is 123456792,
// whose first 8 digits are 12345679.
const NumberCase kNumberCases[] = {
    // Width 0, 3 decimals: at most three decimals, trailing zeros and a bare point dropped.
    {"whole number", 0, 3, 2.0f, "2"},
    {"one decimal", 0, 3, 0.5f, "0.5"},
    {"negative", 0, 3, -2.5f, "-2.5"},
    {"two decimals", 0, 3, 1.25f, "1.25"},
    {"three decimals", 0, 3, 1.125f, "1.125"},
    {"zeros before the point stay", 0, 3, 10.0f, "10"},
    {"hundred", 0, 3, 100.0f, "100"},
    {"zero", 0, 3, 0.0f, "0"},
    {"million", 0, 3, 1000000.0f, "1000000"},
    {"rounded at the third decimal", 0, 3, 2.0004f, "2"},
    {"rounded up at the third decimal", 0, 3, 1.9996f, "2"},
    {"small negative rounds to an unsigned zero", 0, 3, -0.0001f, "0"},
    {"negative zero", 0, 3, -0.0f, "0"},
    // The float's exact value decides (0.35f is 0.34999999...); exact halves go to even.
    {"exact value of the float", 0, 1, 0.35f, "0.3"},
    {"exact half to even, down", 0, 1, 0.25f, "0.2"},
    {"exact half to even, up", 0, 1, 0.75f, "0.8"},
    {"exact half at the third decimal", 0, 3, 0.0625f, "0.062"},
    // A text cut at 20 characters has lost its point: its zeros are digits and stay.
    {"cut at 20 characters", 0, 3, 1e20f, "10000000200408773427"},
    // Width 8: the text of an 8-character field.
    {"field, 3 decimals", 8, 3, 2.0f, "   2.000"},
    {"field, negative", 8, 3, -1.5f, "  -1.500"},
    {"field, too wide: first 8 characters", 8, 3, 12345.678f, "12345.67"},
    {"field, no decimals", 8, 0, 2.6f, "       3"},
    {"field, long integer cut", 8, 0, 123456789.0f, "12345679"},
    // Other widths right-align without cutting below 20 characters.
    {"width 12", 12, 3, 1.5f, "       1.500"},
    {"width 4, 2 decimals", 4, 2, 3.14159f, "3.14"},
    {"width 4, 2 decimals, wider number", 4, 2, -123.456f, "-123.46"},
    // Decimals not below the width: no leading blanks; only 3 decimals are trimmed.
    {"4 decimals are not trimmed", 0, 4, 1.5f, "1.5000"},
    {"no decimals", 0, 0, 2.6f, "3"},
    {"decimals equal to the width", 3, 3, 1.5f, "1.500"},
    {"decimals above the width but not 3", 1, 2, 1.5f, "1.50"},
    {"3 decimals above width 2", 2, 3, 7.0f, "7"},
};

TEST_F(NumberFormatTest, FormatNumber) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatNumber(c.width, c.decimals, c.value), c.expected);
    }
}

TEST_F(NumberFormatTest, FormatNumberIgnoresTheLocale) {
    // Called with nullptr, setlocale only reports the current locale. The name is copied because a
    // later call may overwrite the string it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE")) {
        GTEST_SKIP() << "no German locale installed";
    }
    const std::string comma = FormatNumber(0, 3, 1.125f);
    const std::string field = FormatNumber(8, 3, 1234.5f);
    // Restored ahead of the comparisons, so the German decimal comma cannot reach whatever runs
    // after this point.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(comma, "1.125");
    EXPECT_EQ(field, "1234.500");
}

TEST_F(NumberFormatTest, FormatNumberStaysWithinTwentyCharacters) {
    // "1.000" at width 30 has 25 blanks in front, so the first 20 characters are all blank.
    EXPECT_EQ(FormatNumber(30, 3, 1.0f), std::string(20, ' '));
    EXPECT_EQ(FormatNumber(0, 3, -3.0e38f).size(), 20u);
    // The text would be "1." and 255 zeros; 18 zeros fit behind the first two characters.
    EXPECT_EQ(FormatNumber(0, 255, 1.0f), "1." + std::string(18, '0'));
}

// Both functions right-align and then cut, FormatSmallInt at 20 characters and FormatInteger at
// 10. For 123 at width 12 there are 9 blanks in front, so FormatInteger keeps those and the digit
// 1.
TEST_F(NumberFormatTest, Integers) {
    struct Case {
        const char* name;
        int32_t value;
        int16_t width;
        const char* small;    // FormatSmallInt (for values that fit 16 bits)
        const char* integer;  // FormatInteger
    } cases[] = {
        {"no width", -7, 0, "-7", "-7"},
        {"padded", 7, 3, "  7", "  7"},
        {"negative width", 5, -4, "5", "5"},
        {"wider than the width", 12345, 2, "12345", "12345"},
        {"smallest 16-bit value", -32768, 0, "-32768", "-32768"},
        {"width 12", 123, 12, "         123", "         1"},
        {"width 30", 1, 30, "                    ", "          "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatSmallInt(static_cast<int16_t>(c.value), c.width), c.small);
        EXPECT_EQ(FormatInteger(c.value, c.width), c.integer);
    }
    // Only the first 10 characters of a 32-bit text remain.
    EXPECT_EQ(FormatInteger(-2147483647 - 1, 0), "-214748364");
    EXPECT_EQ(FormatInteger(2147483647, 0), "2147483647");
    // Six blanks and six digits make 12 characters; the last two digits fall away.
    EXPECT_EQ(FormatInteger(123456, 12), "      1234");
}

// 3725 is 1 * 3600 + 2 * 60 + 5. The hours are not wrapped at a day and may take a third digit, as
// 360000 seconds show.
TEST_F(NumberFormatTest, FormatSecondsGivesEachPartTwoDigits) {
    struct Case {
        int32_t seconds;
        const char* expected;
    } cases[] = {
        {3725, "01:02:05"},   {59, "00:00:59"},    {0, "00:00:00"},
        {36000, "10:00:00"},  {360000, "100:00:00"}, {86399, "23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatSeconds(c.seconds), c.expected);
    }
}

// FormatNibble is no mask of the low four bits: 16, 128 and 255 all give "0000", although the low
// bits of 255 are set.
TEST_F(NumberFormatTest, BitPatterns) {
    struct Case {
        uint8_t value;
        const char* bits8;
        const char* nibble;
    } cases[] = {
        {0, "(00000000)B", "0000"},   {1, "(00000001)B", "0001"},  {5, "(00000101)B", "0101"},
        {8, "(00001000)B", "1000"},   {15, "(00001111)B", "1111"}, {16, "(00010000)B", "0000"},
        {128, "(10000000)B", "0000"}, {255, "(11111111)B", "0000"},
    };
    for (const Case& c : cases) {
        // Without the cast the trace would print the byte as a character.
        SCOPED_TRACE(int(c.value));
        EXPECT_EQ(FormatBits8(c.value), c.bits8);
        EXPECT_EQ(FormatNibble(c.value), c.nibble);
    }
}

// The parts are hours, minutes, seconds and hundredths, with the hours left out when they are 0.
// From 8:30:59.99 to 10:45:30.06 the hundredths borrow a second (106 - 99 = 7), the seconds a
// minute (89 - 59 = 30), leaving 14 minutes and 2 hours.
TEST_F(NumberFormatTest, WorkTime) {
    struct Case {
        const char* name;
        ClockMoment start, now;
        const char* expected;
    } cases[] = {
        {"1 minute 5.25 seconds", At(10, 0, 0, 500), At(10, 1, 5, 750), "ArbZeit= 1: 5:25"},
        {"borrows through every field", At(8, 30, 59, 990), At(10, 45, 30, 60), "ArbZeit= 2:14:30: 7"},
        {"across midnight", At(23, 59, 59, 990), At(0, 0, 1, 0), "ArbZeit= 0: 1: 1"},
        {"hours across midnight", At(22, 0, 0, 0), At(3, 12, 0, 0), "ArbZeit= 5:12: 0: 0"},
        {"no time", At(12, 0, 0, 0), At(12, 0, 0, 9), "ArbZeit= 0: 0: 0"},
        {"last hundredth of a second", At(12, 0, 0, 0), At(12, 0, 0, 999), "ArbZeit= 0: 0:99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock must be fixed before StartWorkClock, which takes its start from it, and moved
        // only afterwards.
        SetFixedClock(c.start);
        StartWorkClock();
        SetFixedClock(c.now);
        EXPECT_EQ(FormatWorkTime(), c.expected);
    }
}

TEST_F(NumberFormatTest, WorkTimeFollowsTheLanguage) {
    SetFixedClock(At(10, 0, 0, 0));
    StartWorkClock();
    SetFixedClock(At(10, 1, 5, 250));
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"EN", "Work time= 1: 5:25"}, {"DE", "ArbZeit= 1: 5:25"}};
    for (const auto& c : cases) {
        // The language changes while the work clock runs: the word must follow it and the elapsed
        // time must stay.
        test::UseMessagesOf(c.language);
        EXPECT_EQ(FormatWorkTime(), c.text) << c.language;
    }
}

// 789 milliseconds are cut to 78 hundredths, not rounded to 79.
TEST_F(NumberFormatTest, WorkClockStartIsTheTimeOfDayAndResets) {
    SetFixedClock(At(14, 5, 6, 789));
    StartWorkClock();
    EXPECT_EQ(WorkClockStart.Hour, 14);
    EXPECT_EQ(WorkClockStart.Minute, 5);
    EXPECT_EQ(WorkClockStart.Second, 6);
    EXPECT_EQ(WorkClockStart.Hundredths, 78);
    ResetNumberFormat();
    EXPECT_EQ(WorkClockStart.Hour, 0);
    EXPECT_EQ(WorkClockStart.Hundredths, 0);
}

TEST_F(NumberFormatTest, FormatDateTimeNowHasNoSeparator) {
    SetFixedClock(At(9, 5, 3, 0));
    EXPECT_EQ(FormatDateTimeNow(), "01.03.0709:05:03");
}

class WorkTimeDisplayTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetNumberFormat();
        test::OpenTestWindow(320, 200);
        platform::ClearDc(DrawDC, kBackground);
    }
    void TearDown() override {
        ClearFixedClock();
        ResetNumberFormat();
        ProgramFolderTest::TearDown();
    }
    uint32_t Pixel(int x, int y) { return platform::GetPixelValue(DrawDC, x, y); }

    // Differs from both the face colour and black, so a pixel drawn outside the text cells cannot
    // pass for an untouched one.
    static constexpr uint32_t kBackground = 0x123456;
    static constexpr uint32_t kFace = 0xC8C0C0;  // colour 260 as a text background
};

TEST_F(WorkTimeDisplayTest, ShowWorkTimeFillsTheCellsOfItsTextAtColumn1Row1) {
    SetFixedClock(At(10, 0, 0, 0));
    StartWorkClock();
    SetFixedClock(At(10, 1, 5, 250));
    const std::string text = FormatWorkTime();
    ASSERT_EQ(text, "ArbZeit= 1: 5:25");
    ShowWorkTime();
    // Cells from x 8 and y 20 to y 31, 8 pixels per character, text in black.
    const int right = 8 + 8 * static_cast<int>(text.size()) - 1;
    // The text has 16 characters, so the cells end at x = 8 + 128 - 1 = 135. Black pixels are
    // counted because a filled rectangle without letters would pass the colour checks too.
    int black = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint32_t p = Pixel(x, y);
            if (x >= 8 && x <= right && y >= 20 && y <= 31) {
                ASSERT_TRUE(p == kFace || p == 0u) << x << "," << y;
                black += p == 0u;
            } else {
                ASSERT_EQ(p, kBackground) << x << "," << y;
            }
        }
    EXPECT_GT(black, 40);
}

}  // namespace
}  // namespace zevo
