/*
 * Checks the event log MENUREC.TXT at program start: cutting it to its newest 800 lines, creating
 * it when absent, and appending the start lines. Numbered lines show which end of the log was cut.
 * The parameter lines are tested apart from the log, on hand-filled byte blocks passed straight to
 * the formatting functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "shell/EventLogStart.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class EventLogStartTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }

    void WriteLogLines(int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
        test::WriteFileText(Path("MENUREC.TXT"), text);
    }
};

// One line over the limit drops exactly one line, the oldest, and no MENUREC.BAK remains
// afterwards.
TEST_F(EventLogStartTest, ALogOf801LinesKeepsLines2To801) {
    WriteLogLines(801);
    CutEventLog(800);
    const auto lines = test::LogLines(Folder());
    ASSERT_EQ(lines.size(), 800u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 801");
    EXPECT_FALSE(test::PosixFileExists(Path("MENUREC.BAK")));
}

TEST_F(EventLogStartTest, OpeningCutsThenAppendsTheStartLines) {
    WriteLogLines(801);
    OpenEventLog();
    const auto lines = test::LogLines(Folder());
    // The 800 kept lines plus five start lines make 805; further lines may follow, so this is a
    // lower bound.
    ASSERT_GE(lines.size(), 805u);
    EXPECT_EQ(lines[0], "line 2");
    EXPECT_EQ(lines[799], "line 801");
    EXPECT_EQ(lines[800].rfind("#0000 : Start Ver.: 7.038.3 170812: ", 0), 0u) << lines[800];
    EXPECT_EQ(lines[801], "#0000 : AktVerz=" + WorkFolder);
    EXPECT_EQ(lines[802].rfind("#9800 : EPar KA=", 0), 0u);
    EXPECT_EQ(lines[803].rfind("#9801 : EPar FR=", 0), 0u);
    EXPECT_EQ(lines[804].rfind("#9802 : FPar LF=", 0), 0u);
}

// Exactly 800 lines is still within the limit, so the file must stay identical byte for byte.
TEST_F(EventLogStartTest, ALogOf800LinesIsLeftAsItIs) {
    WriteLogLines(800);
    const std::string before = test::ReadFileText(Path("MENUREC.TXT"));
    CutEventLog(800);
    EXPECT_EQ(test::ReadFileText(Path("MENUREC.TXT")), before);
}

TEST_F(EventLogStartTest, AMissingLogIsCreatedBeforeTheStartLine) {
    std::remove(Path("MENUREC.TXT").c_str());
    OpenEventLog();
    const auto lines = test::LogLines(Folder());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("#0000 : Start ", 0), 0u);
}

TEST_F(EventLogStartTest, ParameterLinesFormatNumbersAndFlags) {
    uint8_t s3[120] = {};
    uint8_t s0[153] = {};
    s3[8] = 5;
    s3[9] = 12;
    const float x = 0.1f, y = 12.5f, circle = 3.0f, kt = 0.25f;
    std::memcpy(s3 + 0, &x, 4);
    std::memcpy(s3 + 4, &y, 4);
    // Offset 53 is not aligned for a float, hence the memcpy; the same goes for the float at 27.
    std::memcpy(s3 + 53, &circle, 4);
    // A single byte, yet FR prints it with three decimals, as 7.000.
    s3[57] = 7;
    const int16_t snap = -1;
    std::memcpy(s3 + 58, &snap, 2);
    std::memcpy(s0 + 27, &kt, 4);
    // 0x08 sets one bit and 0x18 two, matching the three flags that print 1, while FS stays 0.
    s0[103] = 0x08;
    s0[104] = 0x18;
    EXPECT_EQ(ScreenParamLine1(s3), "EPar KA=5 SA=12 EX=0.100 EY=12.500 CK=3.000");
    EXPECT_EQ(ScreenParamLine2(s3, s0), "EPar FR=7.000 FL=-1 KT=0.250");
    EXPECT_EQ(FlagParamLine(s0), "FPar LF=1 FS=0 FK=1 KF=1");
}

TEST_F(EventLogStartTest, ParameterLinesAreCutTo80Characters) {
    uint8_t s3[120] = {};
    // With three decimals this value takes 35 characters, so EX and EY alone need 70 and their
    // labels push the line past 80.
    const float huge = 1.0e30f;
    std::memcpy(s3 + 0, &huge, 4);
    std::memcpy(s3 + 4, &huge, 4);
    EXPECT_EQ(ScreenParamLine1(s3).size(), 80u);
}

}  // namespace
}  // namespace zevo
