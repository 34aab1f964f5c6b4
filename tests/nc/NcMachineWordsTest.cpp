/*
 * Pins down, dialect by dialect, the exact words written for positions, tool calls, spindle speed,
 * feed, coolant and machine cycles. Parameters go into block_ first, State then builds a generator
 * state from it, and the test sets the remaining fields on that state before calling a writer.
 * Some writers return their text, while others append blocks to a buffer that BufferedText reads
 * back. The state remembers the last position, drill head, coolant and warnings, so the order of
 * calls within a test is part of what is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "nc/NcBlockOutput.h"
#include "nc/NcCoolant.h"
#include "nc/NcMachineCycles.h"
#include "nc/NcPositioning.h"
#include "nc/NcSpindleFeed.h"
#include "nc/NcTestSupport.h"
#include "nc/NcToolCall.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Z is passed as a positive depth; many dialects write it negated, so a z of 6 comes out as Z-6 in
// dialect 0.
TVectorRecord At(float x, float y, float z) { return TVectorRecord{op::Point, x, y, z}; }

class NcMachineWordsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        // Without numbering, the buffered blocks can be compared as bare words.
        block_.NumberingMode = 0;
    }
    // Call it after block_ is filled in; later changes in these tests go through the ParamBlock of
    // the state.
    std::unique_ptr<TNcGeneratorState> State(int dialect) { return test::MakeNcState(dialect, block_); }
    TNcParamBlock block_{};
};

// ---- Positioning ----------------------------------------------------------------------

TEST_F(NcMachineWordsTest, PositioningWritesOnlyTheAxesThatChanged) {
    auto s = State(0);
    s->LastPosition = At(10, 20, 5);
    // A Y step of 0.0004 is too small to write, and the stored Y stays at 20 instead of taking the
    // new value. Small steps are thus measured from the last written position and cannot creep
    // away unnoticed.
    EXPECT_EQ(WritePositioningBlock(At(10, 20.0004f, 6), *s).str(), " Z-6");
    EXPECT_EQ(float(s->LastPosition.Y), 20.0f);
    EXPECT_EQ(float(s->LastPosition.Z), 6.0f);
    EXPECT_EQ(WritePositioningBlock(At(10, 20, 6), *s).str(), "");
    // A depth of zero is written without a minus sign.
    EXPECT_EQ(WritePositioningBlock(At(11, 21, 0), *s).str(), " X11 Y21 Z0");
}

TEST_F(NcMachineWordsTest, DialectsThatWriteEveryAxis) {
    auto s9 = State(9);
    s9->LastPosition = At(10, 20, 5);
    // Dialect 9 drops the block when no axis has really moved, but one changed axis brings out all
    // three, in thousandths: 21 becomes Y21000.
    EXPECT_EQ(WritePositioningBlock(At(10, 20.0005f, 5), *s9).str(), "");
    EXPECT_EQ(WritePositioningBlock(At(10, 21, 5), *s9).str(), " X10000 Y21000 Z-5000");
    auto s31 = State(31);
    s31->LastPosition = At(1, 2, 3);
    // Dialect 31 repeats all the axes even at an unchanged position, and keeps the sign of Z.
    EXPECT_EQ(WritePositioningBlock(At(1, 2, 3), *s31).str(), " X1.00 Y2.00 Z3.00");
}

TEST_F(NcMachineWordsTest, RobotDialectJoinsItsWordsWithCommas) {
    auto s = State(44);
    EXPECT_EQ(WritePositioningBlock(At(10, 20, 0), *s).str(), "X 10, Y 20");
    EXPECT_EQ(WritePositioningBlock(At(10, 25, 0), *s).str(), "Y 25");
    EXPECT_EQ(WritePositioningBlock(At(10, 25, 2), *s).str(), "Z -2");
    // The comma goes only between words that are written, so leaving out Y in the middle leaves no
    // stray separator.
    EXPECT_EQ(WritePositioningBlock(At(11, 25, 3), *s).str(), "X 11, Z -3");
}

TEST_F(NcMachineWordsTest, DepthWordsOfTheDialects) {
    const struct {
        int dialect;
        const char* words;
    } cases[] = {{11, " X-1 Z2 Y-3"},      {25, " X1. Y2. Z3."},   {38, " X1. Y2."},      {93, " X1 Y2"},
                 {74, " Z1 Y-2 X-3"},      {87, " X+1000 Y+2000 Z-3000 D+05"},   {102, " Z1 C2 X37"},
                 {107, " X1 Y2 S15000"},   {111, " X1 Y2 S15000"},  {0, " X1 Y2 Z-3"}};
    // Dialect 102 writes X37 for a depth of 3, which is 40 - 3, so the expected text depends on
    // this diameter.
    block_.CylinderDiameter = 40.0f;
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        // A cylinder diameter can switch a state to rotary output, as the next test shows for
        // dialect 18; clearing the flag and using a factor of 1 keeps the plain, unscaled words.
        s->RotaryActive = 0;
        s->RotaryFactor = 1.0f;
        s->CurrentToolNumber = 5;
        EXPECT_EQ(WritePositioningBlock(At(1, 2, 3), *s).str(), c.words) << c.dialect;
    }
}

TEST_F(NcMachineWordsTest, RotaryArrangementsOfDialects32And18) {
    block_.CylinderDiameter = 40.0f;
    auto s32 = State(32);
    ASSERT_EQ(s32->Dialect32Rotary, 1);
    s32->RotaryFactor = 2.0f;
    s32->LastPosition = At(0, 10, 0);
    // The H word is a step, not a position: Y goes from 10 to 12.5, and 2.5 times the factor 2
    // gives 5, written negated. The stored Y below stays unscaled, otherwise the next step would
    // be measured from a wrong value.
    EXPECT_EQ(WritePositioningBlock(At(5, 12.5f, 1), *s32).str(), " Z5. H-5. X-1.");
    EXPECT_EQ(float(s32->LastPosition.Y), 12.5f);
    EXPECT_EQ(WritePositioningBlock(At(5, 12.5f, 1), *s32).str(), "");

    auto s18 = State(18);
    ASSERT_EQ(s18->RotaryActive, 1);
    s18->RotaryFactor = 2.0f;
    s18->RotaryParallelAxis = 2;
    s18->RotaryLetter = 1;
    // Y is replaced by the rotary word: 2 times the factor 2 gives A4, while X and Z stay linear.
    EXPECT_EQ(WritePositioningBlock(At(1, 2, 3), *s18).str(), " X1 Z-3 A4");
}

TEST_F(NcMachineWordsTest, PositionTextIsCutAtFortyCharacters) {
    auto s = State(87);
    // Three words of 11 characters make 33, which leaves 7 for " D+1234"; the last digit of the
    // tool number falls off.
    s->CurrentToolNumber = 12345;
    EXPECT_EQ(WritePositioningBlock(At(-65536.5f, -65536.5f, 65536.5f), *s).str(),
              " X-65536500 Y-65536500 Z-65536500 D+1234");
}

TEST_F(NcMachineWordsTest, RapidXYBlocksWriteBothWords) {
    auto s = State(68);
    s->LastPosition = At(1, 2, 0);
    // X and Y both appear although neither has moved noticeably from the last position, unlike in
    // the positioning blocks above.
    WriteRapidXYBlock(At(1, 2.0004f, 0), *s);
    WriteRapidXYFmaxBlock(At(3, 4, 0), *s);
    EXPECT_EQ(test::BufferedText(*s), "G0 X1 Y2\r\nL X3 Y4 FMAX\r\n");
    EXPECT_EQ(float(s->LastPosition.X), 3.0f);
}

// ---- Tool calls -----------------------------------------------------------------------

TEST_F(NcMachineWordsTest, DrillHeadsOfDialect25) {
    auto s = State(25);
    std::string calls;
    // Numbers above 1000 select a drill head, 1003 giving D3. M38 comes only on entering the
    // heads, a repeated head writes nothing, and M48 comes once on going back to an ordinary tool.
    for (int32_t tool : {1003, 1004, 1004, 2, 7}) {
        s->CurrentToolNumber = tool;
        // The brackets keep the calls apart, so an empty result shows up as [].
        calls += '[';
        calls += WriteToolCall(*s).view();
        calls += ']';
    }
    EXPECT_EQ(calls, "[M38\r\nG98 P300 D3][\r\nG98 P300 D4][][M48\r\nG00 T2][G00 T7]");
    EXPECT_EQ(s->CurrentDrillHead, 0);
}

TEST_F(NcMachineWordsTest, ToolCallForms) {
    block_.DialectRecords[2].ToolChangeCode = 2;
    // In dialect 6, tool 1002 becomes TT2 while 999 is written unchanged. Dialects 102 and 103
    // repeat the number in two digits, and 23 and 104 write no call at all.
    const struct {
        int dialect;
        int32_t tool;
        const char* call;
    } cases[] = {{0, 5, "T5"},          {6, 1002, "TT2"},          {6, 999, "T999"},          {2, 5, "T0"},
                 {78, 5, "T0"},         {9, 5, "GETTOOL 5"},        {18, 5, "T5 D5"},          {22, 5, "TOOL CALL 5 Z"},
                 {69, 5, "TOOL CALL 5 W"}, {40, 5, "TT=5"},         {42, 5, "T05"},            {87, 12, "T12"},
                 {60, 5, "(Werkzeug: T5)"}, {80, 5, "G0 C5"},       {81, 5, "G00 T5"},         {98, 5, "G17 T5"},
                 {102, 5, "T0505"},     {103, 12, "T1212"},         {23, 5, ""},               {104, 5, ""}};
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        s->CurrentToolNumber = c.tool;
        // These start at values other than the ones expected, so the checks below prove that the
        // call itself resets the path and sets the numbering flag, even where its text is empty.
        s->PathUsed = 12.0;
        s->NumberAfterToolCall = 0;
        s->G27Pending = 0;
        EXPECT_EQ(WriteToolCall(*s).str(), c.call) << c.dialect;
        EXPECT_EQ(s->NumberAfterToolCall, 1);
        EXPECT_EQ(s->PathUsed, 0.0);
        EXPECT_EQ(s->G27Pending, c.dialect == 12 ? 1 : 0);
    }
}

TEST_F(NcMachineWordsTest, TurretWordsOfDialect32) {
    // Option 16 adds the suffix after the point, and 1 widens the number from two digits to three.
    // The number is repeated by 4 together with 16, or by 8 together with 2; tool 300 still gets
    // 000 as its second half.
    const struct {
        int16_t options;
        int32_t tool;
        const char* call;
    } cases[] = {{16, 5, "T0500.0"},  {16 + 4, 5, "T0505.0"},  {17, 5, "T005000.0"}, {17 + 4, 5, "T005005.0"},
                 {17 + 4, 300, "T300000.0"}, {2, 5, "T0500"},  {2 + 8, 12, "T1212"}};
    for (const auto& c : cases) {
        block_.TurretOptions = c.options;
        auto s = State(32);
        s->CurrentToolNumber = c.tool;
        EXPECT_EQ(WriteToolCall(*s).str(), c.call) << c.options;
    }
    block_.TurretOptions = 16;
    // A cylinder diameter turns the suffix from .0 into .1.
    block_.CylinderDiameter = 30.0f;
    auto rotary = State(32);
    rotary->CurrentToolNumber = 5;
    EXPECT_EQ(WriteToolCall(*rotary).str(), "T0500.1");
}

TEST_F(NcMachineWordsTest, NamedToolsWarnOncePerPassAboutAMissingName) {
    for (int dialect : {36, 51}) {
        // Clears the boxes recorded for the previous dialect, so the count at the end covers this
        // pass alone.
        script::Reset();
        script::SetScripted(true);
        auto s = State(dialect);
        s->CurrentToolNumber = 7;
        s->ToolName = "Fraeser 6   ";
        EXPECT_EQ(WriteToolCall(*s).str(), "T=\"Fraeser 6\"");
        // The trimmed name is stored back into the state, not just used in the text.
        EXPECT_EQ(s->ToolName.str(), "Fraeser 6");
        s->ToolName = "   ";
        // One answer is queued for two nameless tools, since the second must get its substitute
        // name without another box.
        script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(WriteToolCall(*s).str(), "T=\"Werkzeug7\"");
        s->CurrentToolNumber = 8;
        EXPECT_EQ(WriteToolCall(*s).str(), "T=\"Werkzeug8\"");
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_EQ(script::BoxesShown()[0].text, "Werkzeugname= Werkzeug7\r\nKein Name: Ersatzname verwendet");
    }
}

TEST_F(NcMachineWordsTest, NextToolWordNamesTheFirstToolAfterTheLast) {
    auto s = State(61);
    s->ToolCount = 3;
    for (int i = 0; i < 3; ++i) s->ToolList[i].WSt = static_cast<uint16_t>(10 + i);
    s->ToolIndex = 0;
    EXPECT_EQ(WriteNextToolWord(*s).str(), "T11");
    // From the last entry the search wraps round to the first: index 2 of 3 gives T10. Index -1,
    // with no current tool, leads to the same entry.
    s->ToolIndex = 2;
    EXPECT_EQ(WriteNextToolWord(*s).str(), "T10");
    s->ToolIndex = -1;
    EXPECT_EQ(WriteNextToolWord(*s).str(), "T10");
    EXPECT_EQ(s->NumberAfterToolCall, 1);
    auto other = State(0);
    EXPECT_EQ(WriteNextToolWord(*other).str(), "");
}

// ---- Spindle and feed ----------------------------------------------------------------

TEST_F(NcMachineWordsTest, SpindleSpeedAboveTheLimitReplacesTheStoredSpeed) {
    // Running through all the dialects makes sure that a new one also limits the stored speed, not
    // merely the text.
    for (int d = 0; d < kNcDialectCount; ++d) {
        auto s = State(d);
        s->CurrentSpeed = 150000.0f;
        if (d == 5) script::PushBoxAnswer(platform::IDOK);  // its limit warning
        const std::string words = WriteSpindleSpeed(*s).str();
        const float limit = d == 4 ? 54000.0f : d == 5 ? 127.0f : d == 48 ? 60000.0f : 100000.0f;
        EXPECT_EQ(s->CurrentSpeed, limit) << d;
        // Where the text shows 100000, the dialect must not have a different limit of its own.
        if (words.find("100000") != std::string::npos) {
            EXPECT_EQ(limit, 100000.0f) << d;
        }
    }
    auto s0 = State(0);
    s0->CurrentSpeed = 150000.0f;
    // The six-digit value carries a trailing point, which S24000 in the next test does not.
    EXPECT_EQ(WriteSpindleSpeed(*s0).str(), "S100000.");
}

TEST_F(NcMachineWordsTest, SpindleSpeedForms) {
    block_.DialectRecords[37].UseVariables = 1;
    // The last column is the speed left in the state. A limit changes it, as when dialect 48
    // raises 2000 to 4800, but rounding for the text does not: 18000.4 is written as 18000 and
    // kept as it is.
    const struct {
        int dialect;
        float speed;
        const char* words;
        float stored;
    } cases[] = {{0, 24000, "S24000", 24000},      {0, 0, "", 0},                 {112, 0, "S0 M22", 0},
                 {4, 60000, " S54000", 54000},      {6, 18000.4f, " S18000", 18000.4f},
                 {9, 12000, " SPINDLE CW RPM12000 TIME2000", 12000},
                 {20, 8000, " P2000=8000", 8000},   {25, 24000, "S24000", 24000},  {48, 2000, "U4800", 4800},
                 {48, 70000, "U60000", 60000},      {59, 3000, " E3000", 3000},    {74, 3000, "S2=3000", 3000},
                 {76, 3000, "M3 S3000", 3000},      {87, 3000, "S+3000", 3000},    {101, 3000, " E=P713", 3000},
                 {107, 3000, "S0", 3000},           {44, 3000, "", 3000},          {80, 24000, "S24000", 24000},
                 {37, 3000, "S[SpdDrehz__3]", 3000}, {42, 2500.5f, "S2500", 2500.5f}};
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        // Variable names count from 1, so index 2 gives the suffix 3.
        s->ToolIndex = 2;
        s->CurrentSpeed = c.speed;
        EXPECT_EQ(WriteSpindleSpeed(*s).str(), c.words) << c.dialect;
        EXPECT_EQ(s->CurrentSpeed, c.stored) << c.dialect;
    }
    auto cobalm = State(31);
    cobalm->CurrentSpeed = 9000;
    // One call returns six blocks joined by line ends, with none after the last.
    EXPECT_EQ(WriteSpindleSpeed(*cobalm).str(), "SEV VV99 9000\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500");
}

TEST_F(NcMachineWordsTest, Dialect5LimitsTheSpeedWithOneWarning) {
    auto s = State(5);
    s->CurrentSpeed = 200.0f;
    // The next speed is limited along with the current one.
    s->NextSpeed = 200.0f;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_EQ(WriteSpindleSpeed(*s).str(), " S127");
    EXPECT_EQ(s->NextSpeed, 127.0f);
    // The speed is limited again, but the warning has already been shown for this state, so no
    // second answer is queued.
    s->CurrentSpeed = 300.0f;
    EXPECT_EQ(WriteSpindleSpeed(*s).str(), " S127");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // The message is compared as single bytes, with \xfc for the u-umlaut; the r after it is no
    // hex digit and so ends the escape.
    EXPECT_EQ(script::BoxesShown()[0].text, "Drehzahl zu hoch f\xfcr diese Steuerung\r\nDrehzahl auf 127 begrenzt");
}

TEST_F(NcMachineWordsTest, FeedWords) {
    block_.DialectRecords[37].UseVariables = 1;
    // Most rows follow from the feed times 1000: 2.4 gives F2400, and divided by 60 it gives F40.
    // Dialect 80 divides by 25.4, so 2.54 gives F100. Feeds up to 0.01 write nothing in dialect 0,
    // and in dialect 37 the plunge flag picks the Z variable.
    const struct {
        int dialect;
        float feed;
        int16_t plunge;
        const char* words;
    } cases[] = {{0, 0.005f, 0, ""},          {0, 0.01f, 0, ""},          {0, 2.4f, 0, " F2400"},
                 {3, 2.4f, 0, " F2.4"},       {4, 2.4f, 0, " F2400"},      {9, 2.4f, 0, " VEL 40000"},
                 {13, 2.4f, 0, " F40"},       {25, 3.0f, 0, " F50"},       {25, 2.4f, 0, " F40"},
                 {31, 2.4f, 0, " FED 2400"},  {37, 2.4f, 0, " F[VorschubXY3]"}, {37, 2.4f, 1, " F[VorschubZ_3]"},
                 {48, 2.4f, 0, " F400"},      {101, 2.4f, 0, " F=P711"},   {44, 2.4f, 0, ""},
                 {80, 2.54f, 0, " F100"},     {87, 0.0125f, 0, " F12"}};
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        s->ToolIndex = 2;
        s->LastFeed = c.feed;
        s->PlungeMove = c.plunge;
        EXPECT_EQ(WriteFeed(*s).str(), c.words) << c.dialect << " " << c.feed;
    }
}

// ---- Coolant --------------------------------------------------------------------------

TEST_F(NcMachineWordsTest, CoolantWords) {
    auto s9 = State(9);
    EXPECT_EQ(WriteCoolantBlock(*s9).str(), "COOLANT ON");
    EXPECT_EQ(s9->CoolantPending, 0);
    EXPECT_EQ(WriteCoolantBlock(*s9).str(), "");
    // The change of the switch alone is enough to bring out a new block; the test does not set
    // CoolantPending again.
    s9->ParamBlock.CoolantOn = 0;
    EXPECT_EQ(WriteCoolantBlock(*s9).str(), "COOLANT OFF");

    block_.CoolantKind = 3;
    EXPECT_EQ(WriteCoolantBlock(*State(88)).str(), "M50");
    block_.CoolantKind = 2;
    EXPECT_EQ(WriteCoolantBlock(*State(88)).str(), "M7");
    EXPECT_EQ(WriteCoolantBlock(*State(7)).str(), "M7");

    block_.DialectRecords[57].CoolantM50 = 1;
    block_.DialectRecords[57].CoolantM52 = 1;
    auto s57 = State(57);
    EXPECT_EQ(WriteCoolantBlock(*s57).str(), "M8 M50 M52");
    // Each code for off is one above its code for on, and the extra outputs follow the main one
    // both ways.
    EXPECT_EQ(WriteCoolantCode(false, *s57).str(), "M9 M51 M53");
    EXPECT_EQ(WriteCoolantCode(true, *State(0)).str(), "M8");

    auto s106 = State(106);
    // The first OFF is written even on a fresh state; after that only a change of state writes a
    // block.
    WriteCoolantOff(*s106);
    WriteCoolantOff(*s106);
    WriteCoolantOn(*s106);
    WriteCoolantOn(*s106);
    EXPECT_EQ(test::BufferedText(*s106), "COOLANT OFF\r\nCOOLANT ON\r\n");
}

// ---- Machine cycles ----------------------------------------------------------------

TEST_F(NcMachineWordsTest, DwellBySpindleSpeed) {
    auto s = State(20);
    // The results fit the speed rounded to a whole number, divided by 15000, rounded up, plus 1:
    // 15000.4 still gives 2, 15001 gives 3 and 30001 gives 4.
    for (float speed : {15000.0f, 15000.4f, 15001.0f, 30000.0f, 30001.0f}) {
        s->CurrentSpeed = speed;
        WriteDwellFixed(*s);
    }
    EXPECT_EQ(test::BufferedText(*s), "G4 X2\r\nG4 X2\r\nG4 X3\r\nG4 X3\r\nG4 X4\r\n");
}

TEST_F(NcMachineWordsTest, DwellHomingToolVariablesAndCycleCall) {
    block_.DialectRecords[5].DwellTime = 2.5f;
    auto s5 = State(5);
    WriteDwell(*s5);
    s5->ParamBlock.DialectRecords[5].DwellTime = 0.0f;
    WriteDwell(*s5);
    EXPECT_EQ(test::BufferedText(*s5), "G04 X2.5\r\n");

    block_.CylinderDiameter = 50.0f;
    auto s20 = State(20);
    WriteHomeAxes(*s20);
    // Parallel axis 1 homes Y instead of X, and letter 4 is a blank, hence the two spaces before
    // 25, half the diameter of 50. With the rotary words off, the third call writes nothing.
    s20->RotaryParallelAxis = 1;
    s20->RotaryLetter = 4;
    WriteHomeAxes(*s20);
    s20->RotaryWordsOn = 0;
    WriteHomeAxes(*s20);
    EXPECT_EQ(test::BufferedText(*s20), "G115 X0 A25\r\nG115 Y0  25\r\n");

    // The block is shared by the whole test, so the diameter is cleared before the next state is
    // built.
    block_.CylinderDiameter = 0.0f;
    auto s40 = State(40);
    // Each call counts on within the state, giving $nutze1 and then $nutze2.
    WriteToolUseCondition(*s40);
    WriteToolUseCondition(*s40);
    s40->ToolCount = 1;
    s40->ToolIndex = 0;
    s40->CurrentToolNumber = 4;
    TToolRecord& tool = s40->ToolList[0];
    // The variables are written only while this number equals the current tool number. FrS and SnR
    // are doubled on output: 1.5 gives $Tooldia=3 and 2 gives $Tooldia2=4.
    tool.WSt = 4;
    tool.FrS = 1.5f;
    tool.FrK = 0.25f;
    tool.FWi = 30.0f;
    tool.FEt = 1.0f;
    tool.SnR = 2.0f;
    WriteToolVariables(*s40);
    s40->CurrentToolNumber = 5;
    WriteToolVariables(*s40);  // another tool in the spindle: nothing
    s40->ToolIndex = 150;
    WriteToolVariables(*s40);  // beyond the tools of the path: nothing
    EXPECT_EQ(test::BufferedText(*s40),
              "if $nutze1==1\r\nif $nutze2==1\r\n//\r\n$Tooldia=3\r\n$Tooltip=0.25\r\n$Toolangle=30\r\n"
              "$Tooldia2=4\r\n$ZTIEFE=1\r\n");

    block_.Dialect7Value = 0.5f;
    auto s7 = State(7);
    WriteCycleCall(*s7);
    // 0.5 was written as F500, a thousandfold; at 0.01 the F word is dropped and the cycle call
    // stands alone.
    s7->ParamBlock.Dialect7Value = 0.01f;
    WriteCycleCall(*s7);
    EXPECT_EQ(test::BufferedText(*s7), "F500 G188 G79\r\nG188 G79\r\n");
}

}  // namespace
}  // namespace zevo
