/*
 * Checks the reading and formatting of the values in a property line. The Take functions consume
 * the line they are given: what was read is cut from its front, so successive calls walk through
 * the values in order, and a value that cannot be used yields a fallback. Formatting has to give
 * the same text under every locale, since the lines are stored in files.
 */
#include "reliefmodel/PropertyValues.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace zevo {
namespace {

TEST(PropertyValuesTest, NumberCharacters) {
    for (char c : std::string("0123456789+,-.")) EXPECT_TRUE(IsNumberChar(c)) << c;
    for (char c : std::string(" aeE\"*/")) EXPECT_FALSE(IsNumberChar(c)) << c;
}

TEST(PropertyValuesTest, RealsAreTakenFromTheNextRunOfNumberCharacters) {
    // The second call skips the letters to reach the 2; once the line is empty the result is 0.
    std::string line = " 1.5 abc 2";
    EXPECT_FLOAT_EQ(TakeReal(line), 1.5f);
    EXPECT_FLOAT_EQ(TakeReal(line), 2.0f);
    EXPECT_EQ(line, "");
    EXPECT_FLOAT_EQ(TakeReal(line), 0.0f);

    // The comma is a number character, so 1,5 is one run. It is no valid real, yet it is consumed
    // as a whole and the next call gets 7.
    line = " 1,5 7";
    EXPECT_FLOAT_EQ(TakeReal(line), 0.0f);
    EXPECT_EQ(line, " 7");
    EXPECT_FLOAT_EQ(TakeReal(line), 7.0f);

    // The fallback 9 separates a failed conversion from a real 0. In 1e5 the run ends at the
    // letter, which leaves 1; the last number is too large for a float.
    const std::pair<const char*, float> cases[] = {
        {"+3", 3.0f},     {"-0.125", -0.125f}, {".5", 0.5f},     {"5.", 5.0f},    {"1-2", 9.0f},
        {"1.2.3", 9.0f},  {"--1", 9.0f},       {"+", 9.0f},      {".", 9.0f},     {"1e5", 1.0f},
        {"99999999999999999999999999999999999999999", 9.0f},
    };
    for (const auto& [text, expected] : cases) {
        std::string l = text;
        EXPECT_FLOAT_EQ(TakeRealValue(l, 255, 9.0f), expected) << text;
    }
    // Without any number character the line is left as it was, so a text can still be taken from
    // it.
    line = "abc";
    EXPECT_FLOAT_EQ(TakeRealValue(line, 255, 4.0f), 4.0f);
    EXPECT_EQ(line, "abc");
    // The length limits what remains of the line, not the number: the rest after the 1 is cut to
    // three characters.
    line = "1 2345678";
    TakeReal(line, 3);
    EXPECT_EQ(line, " 23");
}

TEST(PropertyValuesTest, BytesAndSmallIntegersAreRoundedAndChecked) {
    // Halves go to the even neighbour, and the range is tested after rounding: 255.4 becomes 255
    // and passes, 256 gives 0.
    const std::pair<const char*, int> bytes[] = {{"2.5", 2}, {"3.5", 4}, {"255", 255}, {"255.4", 255},
                                                 {"256", 0}, {"-1", 0},  {"-0.4", 0},  {"x", 0}};
    for (const auto& [text, expected] : bytes) {
        std::string l = text;
        EXPECT_EQ(TakeByte(l), expected) << text;
    }
    std::string line = "300 x";
    // The first call consumes the 300 and rejects it; the second finds no number. Both give the
    // fallback.
    EXPECT_EQ(TakeByteValueOr(line, 255, 7), 7);
    EXPECT_EQ(TakeByteValueOr(line, 255, 7), 7);
    const std::pair<const char*, int> smalls[] = {{"-32766", -32766}, {"32767", 0}, {"-32767", 0}, {"12.5", 12}};
    for (const auto& [text, expected] : smalls) {
        std::string l = text;
        EXPECT_EQ(TakeSmallInt(l), expected) << text;
    }
}

TEST(PropertyValuesTest, TextsAreQuotedOrEndAtABlank) {
    std::string line = " \"mein profil.pro\" 4";
    EXPECT_EQ(TakeTextValue(line), "mein profil.pro");
    EXPECT_EQ(TakeByte(line), 4);

    // Without quotes a blank ends the text, so a file name with a blank falls apart into two.
    line = " mein profil.pro 4";
    EXPECT_EQ(TakeTextValue(line), "mein");
    EXPECT_EQ(TakeTextValue(line), "profil.pro");
    EXPECT_EQ(TakeByte(line), 4);

    // An empty text stays in the line, so the next text reads empty too; numbers behind
    // are still found.
    line = " \"\" \"b\" 3";
    EXPECT_EQ(TakeTextValue(line), "");
    EXPECT_EQ(line, " \"\" \"b\" 3");
    EXPECT_EQ(TakeTextValue(line), "");
    EXPECT_FLOAT_EQ(TakeReal(line), 3.0f);

    // A missing closing quote makes the text run to the end of the line.
    line = " \"offen";
    EXPECT_EQ(TakeTextValue(line), "offen");
    EXPECT_EQ(line, "");
    EXPECT_EQ(TakeTextValue(line), "");
    line = "   ";
    EXPECT_EQ(TakeTextValue(line), "");
    EXPECT_EQ(QuoteText("a b"), "\"a b\"");
}

TEST(PropertyValuesTest, RealFormattingDropsTrailingZerosWhateverTheLocale) {
    // This locale writes a decimal comma, which the reader above would not accept as a number.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Three decimals are kept, and a value that rounds to zero loses its minus sign.
    const std::pair<double, const char*> cases[] = {
        {2.5, "2.5"},   {3.0, "3"},         {-0.125, "-0.125"}, {0.0, "0"},          {-0.0001, "0"},
        {1.2345, "1.234"}, {0.0004, "0"},   {12345678.0, "12345678"}, {0.1f, "0.1"}, {-25.0, "-25"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatPropertyReal(value), text) << value;
    EXPECT_EQ(FormatPropertyReal(1.0 / 0.0), "0");
    EXPECT_EQ(FormatPropertyInteger(-12), "-12");
    // The locale belongs to the whole process, so it is put back for later tests.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(PropertyValuesTest, RoundingGoesToTheEvenNeighbour) {
    // A value beyond the 32-bit range ends at its limit.
    const std::pair<double, int32_t> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {6.5, 6}, {1e12, INT32_MAX}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

}  // namespace
}  // namespace zevo
