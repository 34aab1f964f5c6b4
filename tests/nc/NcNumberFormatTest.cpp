#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "nc/NcAxisWords.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcTestSupport.h"
#include "support/ExternalTool.h"

namespace zevo {
namespace {

class NcNumberFormatTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
    }
    TNcParamBlock block_{};
};

std::string Nc(float value, int dialect) { return FormatNcNumber(value, dialect).str(); }

// The notation of the common dialects built literally from its rule: Str(9:3) (the exact
// value rounded at its third decimal, a minus kept on a value that rounds to zero), cut at
// 9, then 8, then a zero in 7 cuts to 5 characters, blanks taken off, then the point of
// the dialect (dialects 0, 4 and 42).
std::string FieldRuleNotation(float value, int dialect) {
    char digits[80];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, 3).ptr;
    std::string field(digits, end);
    if (value == 0.0f && field[0] == '-') field.erase(0, 1);  // a zero, also a negative one, has no minus
    if (field.size() < 9) field.insert(0, 9 - field.size(), ' ');
    auto zeroAt = [&field](size_t p) { return field.size() >= p && field[p - 1] == '0'; };
    if (zeroAt(9)) {
        field.resize(8);
        if (zeroAt(8)) {
            field.resize(7);
            if (zeroAt(7)) field.resize(5);
        }
    }
    std::string text = field.substr(field.find_first_not_of(' '));
    if (text.find('.') == std::string::npos) text += dialect == 4 ? "." : dialect == 42 ? ".0" : "";
    return text;
}

TEST_F(NcNumberFormatTest, NotationsOfTheDialects) {
    const struct {
        int dialect;
        float value;
        const char* text;
    } cases[] = {
        {0, 3.0f, "3"},          {0, 12.5f, "12.5"},       {0, 0.1f, "0.1"},          {0, -0.001f, "-0.001"},
        {0, 0.0f, "0"},          {0, -0.0f, "0"},          {0, -0.0001f, "-0"},        {0, 1.0004f, "1"},
        {0, 10000.0f, "10000"},  {0, 0.0625f, "0.062"},    {0, 0.1875f, "0.188"},     {4, 3.0f, "3."},
        {104, 3.0f, "3."},       {42, 3.0f, "3.0"},        {42, 3.5f, "3.5"},         {25, 3.0f, "3."},
        {25, 3.25f, "3.25"},     {25, 1.0004f, "1.0004"},  {45, 0.0f, "0."},          {26, 3.0f, "3.0"},
        {26, 3.25f, "3.25"},     {23, 3.0f, "3.0"},        {23, 12.5f, "12.5"},       {31, 3.0f, "3.00"},
        {31, -0.25f, "-0.25"},   {87, 0.0f, "+0"},         {87, 2.5f, "+2500"},       {87, -0.025f, "-25"},
        {87, -0.0f, "+0"},       {9, 0.0125f, "12"},       {9, 0.0135f, "14"},        {106, -0.25f, "-250"},
        {80, 25.4f, "1"},        {80, 12.7f, "0.5"},       {80, 12.5f, "0.4921"},     {80, -0.25f, "-0.0098"},
        {48, -123.4567f, "-123.45"}, {48, 3.0f, "3"},      {48, 12.5f, "12.5"},       {48, 4800.0f, "4800"},
        // A value below zero that rounds to zero is written with its minus, as the field
        // holds it before the cutting.
        {4, -0.0001f, "-0."},    {42, -0.0004f, "-0.0"},   {48, -0.0001f, "-0"},      {23, -0.0001f, "-0.0"},
        {25, -0.00001f, "-0."},  {26, -0.00001f, "-0.0"},  {31, -0.001f, "-0.00"},    {80, -0.001f, "-0"},
        {87, -0.0003f, "-0"},    {9, -0.0003f, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Nc(c.value, c.dialect), c.text) << "dialect " << c.dialect << " value " << c.value;
}

// LinuxCNC's interpreter reads the words of values that round to zero with their minus as
// zero: the minus changes nothing where the machine goes.
TEST_F(NcNumberFormatTest, MinusZeroWordsRunInLinuxCnc) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    for (int dialect : {0, 4, 42}) {
        auto state = test::MakeNcState(dialect, block_);
        const std::string block = "G0" + FormatXAxisWord(-0.0001f, *state).str() + FormatYAxisWord(-0.0004f, *state).str();
        EXPECT_NE(block.find("X-0"), std::string::npos) << block;
        test::WriteFileText(Path("zero.ngc"), "G21 G90\nG0 X5 Y5\n" + block + "\nM2\n");
        const test::ToolRun run = test::RunRs274({"rs274", "-g", Path("zero.ngc"), Path("canon.txt")});
        ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << block;
        const std::string canon = test::ReadFileText(Path("canon.txt"));
        const size_t last = canon.rfind("STRAIGHT_TRAVERSE(");
        ASSERT_NE(last, std::string::npos) << canon;
        double x = 1, y = 1;
        ASSERT_EQ(std::sscanf(canon.c_str() + last, "STRAIGHT_TRAVERSE(%lf, %lf", &x, &y), 2) << canon;
        EXPECT_EQ(x, 0.0) << block;
        EXPECT_EQ(y, 0.0) << block;
    }
}

TEST_F(NcNumberFormatTest, ValuesFarOutsideTheFieldNeverBreakTheText) {
    const float huge[] = {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::nanf("")};
    for (int dialect = 0; dialect < kNcDialectCount; ++dialect) {
        for (float v : huge) {
            const NcText text = FormatNcNumber(v, dialect);
            EXPECT_FALSE(text.empty()) << dialect;
            EXPECT_LE(text.size(), 60u) << dialect;
        }
    }
    EXPECT_EQ(FormatRoundedInteger(1e30f).size(), 15u);
    EXPECT_EQ(FormatRoundedInteger(std::nanf("")).str(), "nan");
}

TEST_F(NcNumberFormatTest, RoundedIntegersTakeTheEvenHalf) {
    EXPECT_EQ(FormatRoundedInteger(2.5f).str(), "2");
    EXPECT_EQ(FormatRoundedInteger(3.5f).str(), "4");
    EXPECT_EQ(FormatRoundedInteger(-2.5f).str(), "-2");
    EXPECT_EQ(FormatRoundedInteger(-0.4f).str(), "0");
    EXPECT_EQ(FormatTrimmedNumber(2.5f).str(), "2.5");
    EXPECT_EQ(FormatTrimmedNumber(3.0f).str(), "3");
    EXPECT_EQ(FormatTrimmedNumber(0.1234f).str(), "0.123");
}

TEST_F(NcNumberFormatTest, ResolutionOfTheDialects) {
    EXPECT_EQ(RoundedToDialectResolution(1.0004f, 0), 1.0f);
    EXPECT_EQ(RoundedToDialectResolution(1.0004f, 25), 1.0004f);
    EXPECT_EQ(RoundedToDialectResolution(1.0004f, 48), 1.0f);
    EXPECT_EQ(RoundedToDialectResolution(1.005f, 48), 1.0f);  // 100.49999 in float
    EXPECT_EQ(RoundedToDialectResolution(0.0125f, 0), 0.012f);
    float v = 20.0004f;
    RoundToDialectResolution(v, 0);
    EXPECT_EQ(v, 20.0f);
}

TEST_F(NcNumberFormatTest, AxisWordsOfSpecialDialects) {
    auto d103 = test::MakeNcState(103, block_);
    EXPECT_EQ(FormatXAxisWord(10.0f, *d103).str(), " X20");
    EXPECT_EQ(FormatYAxisWord(7.0f, *d103).str(), " C7");
    auto d11 = test::MakeNcState(11, block_);
    EXPECT_EQ(FormatXAxisWord(5.0f, *d11).str(), " X-5");
    EXPECT_EQ(FormatYAxisWord(7.0f, *d11).str(), " Z7");
    auto d44 = test::MakeNcState(44, block_);
    EXPECT_EQ(FormatXAxisWord(5.0f, *d44).str(), " X 5");
    EXPECT_EQ(FormatYAxisWord(5.0f, *d44).str(), " Y 5");
    auto d80 = test::MakeNcState(80, block_);
    EXPECT_EQ(FormatYAxisWord(25.4f, *d80).str(), " Y-1");
}

TEST_F(NcNumberFormatTest, RotaryAxisReplacesTheParallelAxis) {
    block_.CylinderDiameter = 20.0f;
    auto state = test::MakeNcState(0, block_);
    state->RotaryFactor = 2.5f;
    state->RotaryParallelAxis = 2;
    state->RotaryLetter = 1;
    EXPECT_EQ(FormatYAxisWord(10.0f, *state).str(), " A25");
    EXPECT_EQ(FormatXAxisWord(10.0f, *state).str(), " X10");
    state->RotaryLetter = 100;
    EXPECT_EQ(FormatYAxisWord(10.0f, *state).str(), " Z10");
    state->RotaryLetter = 4;  // the dialog's fourth choice has no word: the plain axis
    EXPECT_EQ(FormatYAxisWord(10.0f, *state).str(), " Y10");
    state->RotaryParallelAxis = 1;
    state->RotaryLetter = 3;
    EXPECT_EQ(FormatXAxisWord(4.0f, *state).str(), " C10");
    EXPECT_EQ(FormatYAxisWord(4.0f, *state).str(), " Y4");

    const TVectorRecord position{op::Point, 1.00049f, 2.0f, 0.0f};
    EXPECT_EQ(FormatXYWords(position, *state).str(), " C2.5 Y2");
    EXPECT_EQ(float(state->LastPosition.X), 1.0f);
    EXPECT_EQ(float(state->LastPosition.Y), 2.0f);
}

TEST_F(NcNumberFormatTest, SmallFixedWords) {
    EXPECT_EQ(FormatDWord(123).str(), " D+123");
    EXPECT_EQ(FormatDWord(7).str(), " D+07");
    EXPECT_EQ(FormatDWord(0).str(), " D+00");
    EXPECT_EQ(FormatSpindleWord(0.5f).str(), " S7500");
    EXPECT_EQ(FormatSpindleWord(1.2f).str(), " S15000");
    EXPECT_EQ(FormatSpindleWord(-1.0f).str(), " S0");
    EXPECT_EQ(FormatSpindleWord(std::nanf("")).str(), " S0");
}

TEST_F(NcNumberFormatTest, ToolChangeCodeByChoiceAndDialect) {
    const struct {
        int dialect;
        uint8_t choice;
        const char* word;
    } cases[] = {{0, 1, " M6"},   {1, 1, " M06"}, {90, 1, " M06"}, {48, 1, ""},   {93, 1, ""},
                 {0, 2, " M66"},  {48, 2, ""},    {22, 3, " M"},   {105, 3, " M"}, {0, 3, ""},
                 {0, 4, " M00"},  {93, 4, ""},    {0, 0, ""},      {0, 9, ""}};
    for (const auto& c : cases) {
        block_.DialectRecords[c.dialect].ToolChangeCode = c.choice;
        auto state = test::MakeNcState(c.dialect, block_);
        EXPECT_EQ(FormatToolChangeCode(*state).str(), c.word) << "dialect " << c.dialect << " choice " << int(c.choice);
    }
}

TEST_F(NcNumberFormatTest, RotaryWordsOnlyForChangedAngles) {
    auto state = test::MakeNcState(108, block_);
    state->RotaryFactorB = -1.0f;
    const TVectorRecord angles{op::RotaryAngles, 0.0f, 0.5f, 1.0f};
    EXPECT_EQ(FormatRotaryWord(angles, *state).str(), " B-28.648 C57.296");
    EXPECT_EQ(FormatRotaryWord(angles, *state).str(), "");
    const TVectorRecord turned{op::RotaryAngles, 0.25f, 0.5f, 1.0f};
    EXPECT_EQ(FormatRotaryWord(turned, *state).str(), " A14.324");
    auto other = test::MakeNcState(0, block_);
    EXPECT_EQ(FormatRotaryWord(turned, *other).str(), "");
}

// FormatNcNumber and the X and Y words of every dialect for a fixed list of values,
// compared with the checked-in table.
TEST_F(NcNumberFormatTest, EveryDialectAgainstItsExpectedTable) {
    const float values[] = {12.5f, 3.0f, -0.25f, 0.0f, 1.0004f, 99999.999f, -9999.999f};
    const char* names[] = {"12.5", "3", "-0.25", "0", "1.0004", "99999.999", "-9999.999"};
    std::string table;
    for (int dialect = 0; dialect < kNcDialectCount; ++dialect) {
        auto state = test::MakeNcState(dialect, block_);
        for (size_t i = 0; i < std::size(values); ++i) {
            char head[32];
            std::snprintf(head, sizeof head, "%3d %-10s", dialect, names[i]);
            table += std::string(head) + " N=" + Nc(values[i], dialect) + " X=\"" +
                     FormatXAxisWord(values[i], *state).str() + "\" Y=\"" + FormatYAxisWord(values[i], *state).str() +
                     "\"\n";
        }
    }
    test::ExpectMatchesFile(table, "number-formats.txt");
}

// Rounding at the last decimal is the exact decimal rounding of the float (halves to even,
// as to_chars gives it), for ties, values that round to zero, large values and values that
// are no numbers, at every number of decimals.
TEST_F(NcNumberFormatTest, FixedDecimalsRoundTheExactValueOfTheFloat) {
    auto reference = [](float value, int decimals) {
        char digits[80];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                       std::chars_format::fixed, decimals).ptr;
        std::string text(digits, end);
        if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
        return text;
    };
    std::vector<float> values = {0.0625f, -0.0625f, 0.0005f, -0.0004f, 2.5f, 3.5f, -2.5f, 0.125f, 1.00005f,
                                 12345.6789f, -9876.5432f, 1e-40f, -1e-30f, 3e14f, 1.7e15f, 9e17f, -2e18f, 3e30f,
                                 std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(70);
    std::uniform_int_distribution<int32_t> ticks(-20000000, 20000000);
    for (int i = 0; i < 2000; ++i) values.push_back(static_cast<float>(ticks(random)) / 2048.0f);
    for (int decimals = 0; decimals <= 10; ++decimals)
        for (float value : values)
            EXPECT_EQ(FormatFixedDecimals(value, decimals).str(), reference(value, decimals))
                << value << " with " << decimals;
}

// The notation of the common dialects as the field rule gives it, for values around the
// width of the field, with every count of trailing zeros.
TEST_F(NcNumberFormatTest, CommonNotationFollowsTheFieldRule) {
    std::vector<float> values = {0.0f,       -0.0f,      -0.0004f,   0.0004f,    1.0f,       1.5f,     1.25f,
                                 1.125f,     -1.125f,    9999.999f,  -9999.999f, -9999.5f,   -10000.0f, -10000.5f,
                                 99999.999f, 99999.5f,   100000.0f,  100000.5f,  -99999.0f,  123456.7f, 1e7f};
    std::mt19937 random(148);
    std::uniform_int_distribution<int32_t> ticks(-300000000, 300000000);
    std::uniform_int_distribution<int32_t> whole(-120000, 120000);
    for (int i = 0; i < 3000; ++i) {
        values.push_back(static_cast<float>(ticks(random)) / 2048.0f);
        values.push_back(static_cast<float>(whole(random)) / 8.0f);  // many trailing zeros
    }
    for (int dialect : {0, 4, 42})
        for (float value : values)
            EXPECT_EQ(Nc(value, dialect), FieldRuleNotation(value, dialect)) << value << " in " << dialect;
}

// The common notation near its edges: exact halves of a thousandth (the odd sixteenths),
// the last values before the field takes over and the first after it, subnormals and
// the values around half a thousandth.
TEST_F(NcNumberFormatTest, CommonNotationAtItsEdges) {
    const float subnormal = std::numeric_limits<float>::denorm_min();
    const struct {
        float value;
        const char* plain;   // dialect 0
        const char* point;   // dialect 4
        const char* zero;    // dialect 42
    } cases[] = {
        {1234.5625f, "1234.562", "1234.562", "1234.562"},  {1234.6875f, "1234.688", "1234.688", "1234.688"},
        {-9999.9375f, "-9999.938", "-9999.938", "-9999.938"}, {-0.0625f, "-0.062", "-0.062", "-0.062"},
        {99999.992f, "99999.992", "99999.992", "99999.992"}, {100000.0f, "100000.", "100000.", "100000."},
        {-9999.999f, "-9999.999", "-9999.999", "-9999.999"}, {-10000.0f, "-10000.", "-10000.", "-10000."},
        {8388607.5f, "8388607.500", "8388607.500", "8388607.500"}, {999.9995f, "1000", "1000.", "1000.0"},
        {9.9995f, "10", "10.", "10.0"},                    {65535.999f, "65536", "65536.", "65536.0"},
        {0.0005f, "0.001", "0.001", "0.001"},              {0.00049999997f, "0", "0.", "0.0"},
        {subnormal, "0", "0.", "0.0"},                     {-subnormal, "-0", "-0.", "-0.0"},
        {-std::numeric_limits<float>::min(), "-0", "-0.", "-0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Nc(c.value, 0), c.plain) << c.value;
        EXPECT_EQ(Nc(c.value, 4), c.point) << c.value;
        EXPECT_EQ(Nc(c.value, 42), c.zero) << c.value;
    }
}

// The common notation against the field rule for millions of floats: random bit patterns
// over the whole range of the notation and beyond it, the floats nearest to every kind of
// half thousandth (and their neighbours), and every float in windows around the places
// where a digit is added or the field takes over.
TEST_F(NcNumberFormatTest, CommonNotationOfMillionsOfFloats) {
    const auto fromBits = [](uint32_t bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    const auto toBits = [](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    };
    std::vector<float> values;
    std::mt19937 random(1102);
    // Magnitudes below 2^17 (beyond the notation's 100000), both signs, every exponent.
    std::uniform_int_distribution<uint32_t> bits(0, toBits(131072.0f));
    for (int i = 0; i < 1500000; ++i) values.push_back(fromBits(bits(random) | (i % 2 ? 0x80000000u : 0u)));
    std::uniform_int_distribution<int32_t> thousandths(-10000000, 100000000);
    for (int i = 0; i < 300000; ++i) {
        const uint32_t half = toBits(static_cast<float>((thousandths(random) + 0.5) / 1000.0));
        for (uint32_t b = half - 2; b != half + 3; ++b) values.push_back(fromBits(b));
    }
    for (const float edge : {0.0005f, 0.9995f, 9.9995f, 99.9995f, 999.9995f, 9999.9995f, 99999.9995f, -0.0005f,
                             -9.9995f, -999.9995f, -9999.9995f})
        for (uint32_t b = toBits(edge) - 20000; b != toBits(edge) + 20000; ++b) values.push_back(fromBits(b));
    for (uint32_t b = 0; b != 40000; ++b) {  // zero, subnormals and the smallest normals, both signs
        values.push_back(fromBits(b * 1024));
        values.push_back(fromBits(b * 1024 | 0x80000000u));
    }
    size_t wrong = 0;
    for (const float value : values) {
        const std::string text = Nc(value, 0);
        if (text == FieldRuleNotation(value, 0)) continue;
        ADD_FAILURE() << value << " (bits " << toBits(value) << ") gives " << text;
        if (++wrong == 20) break;
    }
}

// A number appended to a text near its 255 characters is the number's text cut where the
// text ends, as for any other append; with room it is the number's text whole.
TEST_F(NcNumberFormatTest, ANumberAppendedNearTheEndOfATextIsCutThere) {
    for (const int dialect : {0, 4, 42})
        for (const float value : {-1234.125f, 99999.5f, 7.0f, -0.0004f, 123456.7f})
            for (const size_t before : {0, 240, 247, 250, 254, 255}) {
                NcText text(std::string(before, 'w'));
                AppendNcNumber(text, value, dialect);
                const std::string whole = std::string(before, 'w') + Nc(value, dialect);
                EXPECT_EQ(text.str(), whole.substr(0, NcText::kCapacity))
                    << value << " in " << dialect << " behind " << before;
            }
}

// The rounding of coordinates to the resolution is std::nearbyint's, halves to even.
TEST_F(NcNumberFormatTest, RoundingToTheResolutionTakesHalvesToEven) {
    for (float v : {0.5f, 1.5f, 2.5f, -0.5f, -2.5f, -0.3f, 0.49999997f, 8388607.5f, 8388608.0f, 1e20f, -0.0f,
                    std::numeric_limits<float>::infinity()}) {
        const float expected = std::nearbyint(v);
        EXPECT_EQ(RoundedHalfEven(v), expected) << v;
        EXPECT_EQ(std::signbit(RoundedHalfEven(v)), std::signbit(expected)) << v;
    }
    EXPECT_TRUE(std::isnan(RoundedHalfEven(std::numeric_limits<float>::quiet_NaN())));
    for (int dialect : {0, 25, 48})
        for (float v : {0.0625f, -0.00049f, 1.00005f, 12345.6789f}) {
            const float k = DialectResolution(dialect);
            EXPECT_EQ(RoundedToDialectResolution(v, dialect), std::nearbyint(v * k) / k) << v << " in " << dialect;
        }
}

}  // namespace
}  // namespace zevo
