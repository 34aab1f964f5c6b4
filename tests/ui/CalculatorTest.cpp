#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/Calculator.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;

// ---- Driving the engine --------------------------------------------------------------------

// Keys as text: a character goes through the key map of the tracking step; "{name}"
// names a key that has no plain character.
std::vector<int16_t> KeysOf(const std::string& text) {
    struct Named {
        const char* name;
        int16_t key;
    };
    static const Named names[] = {
        {"neg", kCalcChangeSign}, {"sq", kCalcSquare},   {"sqrt", kCalcSquareRoot}, {"rec", kCalcReciprocal},
        {"sin", kCalcSin},        {"asin", kCalcArcSin}, {"acos", kCalcArcCos},     {"atan", kCalcArcTan},
        {"pi", kCalcPi},          {"sto", kCalcStore},   {"rcl", kCalcRecall},      {"clr", kCalcClear},
        {"del", kCalcDelete},     {"deg", kCalcDegreesRadians}, {"blank", kCalcBlank1},
    };
    std::vector<int16_t> keys;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const size_t end = text.find('}', i);
            const std::string name = text.substr(i + 1, end - i - 1);
            int16_t key = 0;
            for (const Named& n : names)
                if (name == n.name) key = n.key;
            EXPECT_NE(key, 0) << name;
            keys.push_back(key);
            i = end;
        } else {
            const int16_t key = CalculatorKeyForCode(static_cast<uint8_t>(text[i]));
            EXPECT_NE(key, 0) << text[i];
            keys.push_back(key);
        }
    }
    return keys;
}

TCalculatorRun Press(const std::string& text) {
    TCalculatorRun run = StartCalculatorRun();
    for (int16_t key : KeysOf(text)) {
        PressCalculatorKey(run, key);
        EXPECT_EQ(run.Tape.size(), size_t{kCalculatorTapeLength}) << text;
    }
    return run;
}

std::string OkResult(TCalculatorRun run) {
    PressCalculatorKey(run, kCalcOk);
    EXPECT_TRUE(run.Closed);
    return run.Result;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// ---- Number format ---------------------------------------------------------------------------

TEST(CalculatorFormat, DecimalsFollowTheSizeOfTheNumber) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0.00000000"},          {0.0005f, "0.00050000"},      {0.001f, "0.0010000"},
        {0.5f, "0.5000000"},           {1.0f, "1.000000"},           {-6.0f, "-6.000000"},
        {30.0f, "30.00000"},           {100.0f, "100.0000"},         {1000.0f, "1000.000"},
        {12345.0f, "12345.00"},        {123456.0f, "123456.0"},      {1234567.0f, " 1234567"},
        {9999999.0f, " 9999999"},       {12345678.0f, "    1.2345678E07"},
        {-6.4e10f, "   -6.4000000E10"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatCalculatorNumber(c.value), c.text) << c.value;
}

// A large result must read back from the tape as itself, exponent included.
TEST(CalculatorFormat, LargeNumbersReadBackFromTheTape) {
    TCalculatorRun run = Press("5000*5000=");
    EXPECT_TRUE(EndsWith(run.Tape, "=     2.5000000E07"));
    ASSERT_TRUE(ReadTapeNumber(run));
    EXPECT_EQ(run.Cur, 25000000.0f);
    EXPECT_EQ(OkResult(run), "2.5000000E07");  // without the blanks in front
    PressCalculatorKey(run, kCalcAdd);
    EXPECT_EQ(run.Acc, 25000000.0f);
}

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(CalculatorEngine, Arithmetic) {
    const struct {
        const char* keys;
        const char* tapeEnd;  // the end of the tape after the keys
        const char* result;   // what OK hands back
    } cases[] = {
        {"", " 0", "0.00000000"},
        {"1+2+3=", "1 + 2 + 3 = 6.000000", "6.000000"},
        {"2+3*4=", "2 + 3 * 4 = 20.00000", "20.00000"},  // left to right
        {"9-12=", "9 - 12 = -3.000000", "-3.000000"},
        {"7:2=", "7 : 2 = 3.500000", "3.500000"},
        {"7/2=", "7 : 2 = 3.500000", "3.500000"},
        {"1,5*4=", "1.5 * 4 = 6.000000", "6.000000"},
        {"000", " 0", "0.00000000"},
        {"1..5", " 1.5", "1.500000"},
        {"0.0005", " 0.0005", "0.00050000"},
        {"3+", "3 + ", ""},  // the tape does not end with a number
        // After a result a digit starts anew behind the double bar, from Acc = 0.
        {"1+2=7+1=", "= 3.000000 \xBA 7 + 1 = 8.000000", "8.000000"},
        // An operator after a result goes on with it.
        {"1+2=+4=", "= 3.000000 + 4 = 7.000000", "7.000000"},
        // Keys that need a number do nothing without one.
        {"3+*=", "3 + ", ""},
        // Division by zero and overflow show " ?" and end the calculation.
        {"5:0=", "5 : 0 ?", ""},
        {"5:0+", "5 : 0 ?", ""},
        {"5:0=3+1=", " ? \xBA 3 + 1 = 4.000000", "4.000000"},
        {"1000000000{sq}{sq}{sq}", " ?", ""},
        // Clear puts the opening tape back; Mem is cleared too.
        {"5{sto}+3{clr}", "  0", "0.00000000"},
        {"5{sto}{clr}2+2={rcl}", " RCL0.00000000", "0.00000000"},
        {"5{sto}+{rcl}=", "5 +  RCL5.000000 = 10.00000", "10.00000"},
        // The sign change keeps a pending operator.
        {"3{neg}+5=", "-3.000000 + 5 = 2.000000", "2.000000"},
        {"5+3{neg}=", "5 + -3.000000 = 2.000000", "2.000000"},
        {"9{sqrt}{neg}=", "= -3.000000", "-3.000000"},
        // Functions replace the number by their text; "=" then shows Acc.
        {"4{sq}=", "4.000000\xFD=16.00000 = 16.00000", "16.00000"},
        {"9{neg}{sqrt}", "\xFB-9.000000=3.000000", "3.000000"},
        {"4{rec}", "1/4.000000=0.2500000", "0.2500000"},
        {"30{sin}", "sin(30.00000)=0.5000000", "0.5000000"},
        {"60C", "cos(60.00000)=0.5000000", "0.5000000"},
        {"45T", "tan(0.7853982)=1.000000", "1.000000"},
        {"1.5{asin}", "asin(0.5000000)=30.00000", "30.00000"},
        {"0.5{acos}", "acos(0.5000000)=60.00000", "60.00000"},
        {"1{atan}", "atan(1.000000)=45.00000", "45.00000"},
        {"G1{atan}", "atan(1.000000)=0.7853982", "0.7853982"},
        {"1{asin}", "asin(1.000000)=90.00000", "90.00000"},
        {"{pi}*2=", "3.1415926536 * 2 = 6.283185", "6.283185"},
        {"{pi}.", " 3.1415926536", "3.141593"},
        {"12.5{del}{del}.7", " 12.7", "12.70000"},
        {"5{blank}3", "5 3", "3.000000"},
    };
    for (const auto& c : cases) {
        const TCalculatorRun run = Press(c.keys);
        EXPECT_TRUE(EndsWith(run.Tape, c.tapeEnd)) << c.keys << ": [" << run.Tape << "]";
        EXPECT_EQ(OkResult(run), c.result) << c.keys;
    }
}

TEST(CalculatorEngine, DivisionByZeroKeepsAcc) {
    TCalculatorRun run = Press("8:0");
    PressCalculatorKey(run, kCalcResult);
    EXPECT_EQ(run.Acc, 8.0f);
    EXPECT_TRUE(std::isfinite(run.Acc));
}

TEST(CalculatorEngine, ReciprocalOfZeroUsesATinyDivisor) {
    TCalculatorRun run = Press("0{rec}");
    EXPECT_NEAR(run.Acc, 1.0e7f, 1.0f);
    const std::string result = OkResult(run);
    EXPECT_NEAR(std::stof(result), 1.0e7f, 1.0f) << result;
}

TEST(CalculatorEngine, LongTapesLoseTheirOldestCharacters) {
    const TCalculatorRun run = Press("1+2+3+4+5+6+7+8+9+10+11+12+13+14+15=");
    EXPECT_EQ(run.Tape.size(), size_t{kCalculatorTapeLength});
    EXPECT_TRUE(EndsWith(run.Tape, "+ 15 = 120.0000"));
    EXPECT_EQ(OkResult(run), "120.0000");
}

TEST(CalculatorEngine, OpeningTape) {
    const TCalculatorRun run = StartCalculatorRun();
    EXPECT_EQ(run.Tape, " ZV-Soft" + std::string(37, ' ') + "0");
    EXPECT_TRUE(run.Degrees);
    EXPECT_EQ(Press("5{sto}+3{deg}{clr}").Tape, run.Tape);
    EXPECT_FALSE(Press("5{sto}+3{deg}{clr}").Degrees);  // the angle mode stays
}

// ---- The dialog ---------------------------------------------------------------------------------

class CalculatorTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        test::SetUpDialogScreen();
    }

    // The centre of key 1 ... 36 of the panel at (0, 0).
    static std::pair<int, int> KeyCentre(int16_t key) {
        TCalculatorKey keys[kCalculatorKeyCount];
        LayoutCalculatorKeys(0, 0, keys);
        const TScreenRect& r = keys[key - 1].Rect;
        return {(r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2};
    }
    static test::UserStage ClickKey(int16_t key) {
        const auto [x, y] = KeyCentre(key);
        return ClickAt(x, y);
    }
};

TEST_F(CalculatorTest, KeysAndClicksGiveTheSameResult) {
    // 12 + 3 * 2 =, OK: typed, and clicked on the pad.
    script::TypeText("12+3*2=");
    script::TypeAltChar('r');
    std::string typed;
    RunCalculator(typed);
    EXPECT_EQ(typed, "30.00000");

    test::QueueStages({ClickKey(1), ClickKey(2), ClickKey(kCalcAdd), ClickKey(3), ClickKey(kCalcMultiply),
                       ClickKey(2), ClickKey(kCalcResult), ClickKey(kCalcOk)});
    std::string clicked;
    RunCalculator(clicked);
    EXPECT_EQ(clicked, typed);
    test::FinishStages();
    EXPECT_FALSE(test::ChangedArea().any);
}

// Keys that share their code with an extended key: Del deletes as "S" does, F3 is "=",
// F1 is OK like ";", Home switches to radians like "G", Enter clicks the key under the
// pointer.
TEST_F(CalculatorTest, ExtendedKeysShareTheCodesOfCharacters) {
    script::TypeText("125");
    script::PressKey(platform::VK_DELETE);
    script::TypeText("s+4");
    script::PressKey(platform::VK_F1 + 2);  // F3
    script::PressKey(platform::VK_F1);
    std::string result;
    RunCalculator(result);
    EXPECT_EQ(result, "5.000000");

    const auto [x, y] = KeyCentre(kCalcPi);
    script::MoveMouse(x, y);
    script::TypeText("\r");
    script::PressKey(platform::VK_HOME);
    script::TypeText(";");
    RunCalculator(result);
    EXPECT_EQ(result, "3.141593");
    EXPECT_FALSE(test::ChangedArea().any);
}

TEST_F(CalculatorTest, CancelHandsBackNothingAndLeavesTheScreenAsItWas) {
    CalcErrorCode = 0;
    for (auto cancel : {test::Type(27), ClickKey(kCalcEscape),
                        ClickAt(600, 400, script::Button::Right)}) {
        test::QueueStages({test::Type('7'), cancel});
        std::string result = "x";
        RunCalculator(result);
        EXPECT_EQ(result, "");
        EXPECT_EQ(CalcErrorCode, 0);
        test::FinishStages();
        EXPECT_FALSE(test::ChangedArea().any);
    }
    EXPECT_EQ(KeyQueueCount, 0);
}

TEST_F(CalculatorTest, TheDisplayShowsTheTapeWhileOpen) {
    bool sawPanel = false, tapeChanged = false;
    std::vector<uint32_t> before;
    const auto tapePixels = [] {
        std::vector<uint32_t> pixels;
        for (int y = 20; y <= 32; ++y)
            for (int x = 40; x <= 40 + 8 * kCalculatorTapeLength; ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    };
    test::QueueStages({test::Do([&] {
                           const test::TChangedArea area = test::ChangedArea();
                           sawPanel = area.any && area.x1 == 0 && area.y1 == 0 && area.x2 >= 400 && area.x2 <= 416 &&
                                      area.y2 >= 150 && area.y2 <= 159;
                           before = tapePixels();
                       }),
                       test::Type('5'), test::Do([&] { tapeChanged = tapePixels() != before; }),
                       test::Type(27)});
    std::string result;
    RunCalculator(result);
    EXPECT_TRUE(sawPanel);
    EXPECT_TRUE(tapeChanged);
    EXPECT_FALSE(test::ChangedArea().any);
}

// Alt+R in a number field opens the calculator and puts its result into the field.
TEST_F(CalculatorTest, AltRInANumberFieldOpensTheCalculator) {
    EXPECT_EQ(RunCalculatorTestSeam, &RunCalculator);
    // Held back until the program waits: the calculator clears the key queue as it closes.
    const test::UserStage altR = [] { script::TypeAltChar('r'); };
    test::QueueStages({altR, test::Type('7'), test::Type('*'), test::Type('6'), test::Type('='), altR,
                       test::Type('\r')});
    std::string text = "1";
    uint8_t exitCode = 0;
    EditFieldAt(10, 20, 8, 2, text, 261, 274, exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(text, "42.00000");
}

}  // namespace
}  // namespace zevo
