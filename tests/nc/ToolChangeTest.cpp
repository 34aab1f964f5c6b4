/*
 * Checks the text WriteToolChange appends to the NC buffer and the state it leaves, dialect by
 * dialect. A test typically builds a state with tool 3 both loaded and requested, may ask for tool
 * 8, passes in positioning words and compares the buffered text. Text and flags stay in the state
 * between calls, so a second call shows which blocks are written once and which are repeated.
 * ToolChangeSequenceOf, which maps a dialect to the function of its family, and the small text
 * helpers are checked directly at the end. Settings go into block_ before the state is built from
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "nc/CycleToolChange.h"
#include "nc/GCodeMillToolChange.h"
#include "nc/NcPositioning.h"
#include "nc/NcTestSupport.h"
#include "nc/SpecialToolChange.h"
#include "nc/ToolChange.h"

namespace zevo {
namespace {

// Z counts positive downwards, so a z of -5 is written as Z5.
TVectorRecord At(float x, float y, float z) { return TVectorRecord{op::Point, x, y, z}; }

class ToolChangeTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
    }
    // Loaded and requested tool are equal here, so WriteToolChange only positions until
    // RequestTool makes them differ.
    std::unique_ptr<TNcGeneratorState> State(int dialect) {
        auto s = test::MakeNcState(dialect, block_);
        s->CurrentToolNumber = 3;
        s->NextToolNumber = 3;
        return s;
    }
    // Asks for tool 8 at 12000 rpm.
    static void RequestTool(TNcGeneratorState& s) {
        s.NextToolNumber = 8;
        s.NextSpeed = 12000.0f;
    }
    TNcParamBlock block_{};
};

TEST_F(ToolChangeTest, SameToolWithoutPositionWritesNothingButArmsTheNumber) {
    auto s = State(0);
    // Starts at 0 so that the 1 below proves the call arms the number even though it writes no
    // text.
    s->NumberAfterToolChange = 0;
    WriteToolChange("", *s);
    EXPECT_EQ(test::BufferedText(*s), "");
    EXPECT_EQ(s->NumberAfterToolChange, 1);
}

TEST_F(ToolChangeTest, PositioningBlockOfEachDialectWhenTheToolStays) {
    const struct {
        int dialect;
        const char* blocks;
    } cases[] = {{0, "G0 X1\r\n"},          {1, "G00 X1 *\r\n"},           {4, "R X1\r\n"},
                 {9, "FASTABS X1\r\n"},     {22, "L X1 R FMAX M\r\n"},     {44, "PTP {X1}\r\n"},
                 {68, "L X1 FMAX\r\n"},     {73, "L X1 F MAX\r\n"},        {70, "L X1 F5000\r\n"},
                 {102, "G01 X1 F12000\r\n"}, {110, "G0 X1\r\n"},           {112, "G0 X1\r\n"}};
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        // Dialect 44 puts the words between braces just as they come, so a leading blank would
        // show up as "PTP { X1}".
        WriteToolChange(c.dialect == 44 ? "X1" : " X1", *s);
        EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.dialect;
    }
}

// The pending coolant gets a block of its own, while G40 goes into the positioning block. Both
// flags are cleared by the first call, so the second writes the bare move.
TEST_F(ToolChangeTest, Dialect12WritesPendingCoolantAndCancelsCompensationInThePositioning) {
    auto s = State(12);
    s->CoolantPending = 1;
    s->CompensationActive = 1;
    WriteToolChange(" X1 Y2", *s);
    WriteToolChange(" X3", *s);
    // Dialect 12 numbers every block when the settings number none.
    EXPECT_EQ(test::BufferedText(*s), "N1 M36\r\nN2 G0 G40 X1 Y2\r\nN3 G0 X3\r\n");
    EXPECT_EQ(s->CoolantPending, 0);
    EXPECT_EQ(s->CompensationActive, 0);
}

// Dialects 5 and 81 write G40 as a separate block, unlike dialect 12. Where a second call follows,
// it shows that the state block is written once and not repeated before the next move.
TEST_F(ToolChangeTest, CompensationAndStateBlocksBeforeThePositioning) {
    auto s5 = State(5);
    s5->CompensationActive = 1;
    WriteToolChange(" X1", *s5);
    WriteToolChange(" X2", *s5);
    EXPECT_EQ(test::BufferedText(*s5), "G40\r\nG0 X1\r\nG0 X2\r\n");

    auto s81 = State(81);
    s81->CompensationActive = 1;
    WriteToolChange(" X1", *s81);
    EXPECT_EQ(test::BufferedText(*s81), "G40\r\nG00 X1\r\n");

    auto s31 = State(31);
    s31->SpindleStateFlag = 1;
    WriteToolChange(" X1", *s31);
    WriteToolChange(" X2", *s31);
    EXPECT_EQ(test::BufferedText(*s31), "HCI\r\nMOV X1\r\nMOV X2\r\n");

    auto s101 = State(101);
    s101->M15State = 1;
    WriteToolChange(" X1", *s101);
    WriteToolChange(" X2", *s101);
    EXPECT_EQ(test::BufferedText(*s101), "M15\r\nG0 X1\r\nG0 X2\r\n");
    EXPECT_EQ(s101->M15State, 0);

    auto s106 = State(106);
    // No flag is set for dialect 106: the first positioning on a fresh state already writes
    // COOLANT OFF.
    WriteToolChange(" X1", *s106);
    WriteToolChange(" X2", *s106);
    EXPECT_EQ(test::BufferedText(*s106), "COOLANT OFF\r\nFASTABS X1\r\nFASTABS X2\r\n");

    auto s20 = State(20);
    s20->LastFeed = 2.0f;
    WriteToolChange(" X1", *s20);
    EXPECT_EQ(s20->LastFeed, 0.0f);
}

TEST_F(ToolChangeTest, RetractAndXYMoveBeforeThePositioning) {
    block_.SafeZ = 12.5f;
    block_.Dialect55Option = 1;
    for (int dialect : {40, 55}) {
        auto s = State(dialect);
        // The separate XY move takes its words from this target, and the positioning passed in
        // follows as a third block. 5.0004 is written as X5, and the rounded 5 is stored back so
        // that the state agrees with the text.
        s->ApproachTarget = At(5.0004f, 6, 1);
        WriteToolChange(" X5 Y6", *s);
        EXPECT_EQ(test::BufferedText(*s), "G0 Z12.5\r\nG0 X5 Y6\r\nG0 X5 Y6\r\n") << dialect;
        EXPECT_EQ(float(s->ApproachTarget.X), 5.0f);
        EXPECT_EQ(float(s->LastPosition.Y), 6.0f);
    }
    block_.Dialect55Option = 0;
    auto s = State(55);
    WriteToolChange(" X5", *s);
    EXPECT_EQ(test::BufferedText(*s), "G0 X5\r\n");
}

TEST_F(ToolChangeTest, ChangesThatWriteNoToolCall) {
    // The dialects fall into three groups. 29, 30 and 31 take the new tool number but keep the old
    // speed, 38 and 44 keep both the old tool and the old speed, and 101, 23 and 36 take both new
    // values. The old speed of 1000 is the one MakeNcState supplies.
    const struct {
        int dialect;
        const char* blocks;
        int32_t toolAfter;
        float speedAfter;
    } cases[] = {{29, "G00 X1\r\n", 8, 1000.0f},         {30, "G00 X1\r\n", 8, 1000.0f},
                 {31, "MOV X1\r\n", 8, 1000.0f},         {38, "M21M24\r\nG0 X1\r\n", 3, 1000.0f},
                 {44, "PTP { X1}\r\n", 3, 1000.0f},      {101, "G0 X1\r\n", 8, 12000.0f},
                 {23, "G0 X1\r\n", 8, 12000.0f},         {36, "G00 X1\r\n", 8, 12000.0f}};
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        RequestTool(*s);
        WriteToolChange(" X1", *s);
        EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.dialect;
        EXPECT_EQ(s->CurrentToolNumber, c.toolAfter) << c.dialect;
        EXPECT_EQ(s->CurrentSpeed, c.speedAfter) << c.dialect;
    }
}

// Dialect 38 leaves the current tool at 3, so the request for 8 is still open at the second call
// and M21M24 is written again. It stops once the requested number is back at 3.
TEST_F(ToolChangeTest, Dialect38WritesItsPairUntilThePathAsksForTheLoadedTool) {
    auto s = State(38);
    RequestTool(*s);
    WriteToolChange(" X1", *s);
    WriteToolChange(" X2", *s);
    s->NextToolNumber = 3;
    WriteToolChange(" X3", *s);
    EXPECT_EQ(test::BufferedText(*s), "M21M24\r\nG0 X1\r\nM21M24\r\nG0 X2\r\nG0 X3\r\n");
}

TEST_F(ToolChangeTest, Dialects23And36KeepPositioningAfterASecondTool) {
    for (int dialect : {23, 36}) {
        auto s = State(dialect);
        RequestTool(*s);
        WriteToolChange(WritePositioningBlock(At(1, 2, -5), *s), *s);
        // Y and Z are unchanged and drop out of this block, so the position written with the
        // change must have been remembered. Tool 8 has been taken by now, which leaves this call
        // with a plain move.
        WriteToolChange(WritePositioningBlock(At(4, 2, -5), *s), *s);
        const std::string expected = dialect == 23 ? "G0 X1.0 Y2.0 Z5.0\r\nG0 X4.0\r\n" : "G00 X1 Y2 Z5\r\nG00 X4\r\n";
        EXPECT_EQ(test::BufferedText(*s), expected) << dialect;
        EXPECT_EQ(s->CurrentToolNumber, 8);
    }
}

TEST_F(ToolChangeTest, EveryDialectHasASequenceOfItsFamily) {
    // Walks through all dialect numbers so that none lacks a function; the lines below then pin
    // samples of each family. An invalid number such as -1 falls back to the plain change.
    for (int d = 0; d < kNcDialectCount; ++d) EXPECT_NE(ToolChangeSequenceOf(d), nullptr) << d;
    EXPECT_EQ(ToolChangeSequenceOf(0), &WriteGCodeMillToolChange);
    EXPECT_EQ(ToolChangeSequenceOf(112), &WriteGCodeMillToolChange);
    EXPECT_EQ(ToolChangeSequenceOf(25), &WriteCycleToolChange);
    EXPECT_EQ(ToolChangeSequenceOf(109), &WriteCycleToolChange);
    EXPECT_EQ(ToolChangeSequenceOf(32), &WriteSpecialToolChange);
    EXPECT_EQ(ToolChangeSequenceOf(106), &WriteSpecialToolChange);
    EXPECT_EQ(ToolChangeSequenceOf(23), &WritePlainToolChange);
    EXPECT_EQ(ToolChangeSequenceOf(113), &WritePlainToolChange);
    EXPECT_EQ(ToolChangeSequenceOf(-1), &WritePlainToolChange);
}

TEST_F(ToolChangeTest, ElementsOfTheSequences) {
    block_.SafeZ = 10.0f;
    block_.StartY = 7.5f;
    auto s = State(4);
    EXPECT_EQ(SafeZText(*s).str(), "10.");
    EXPECT_EQ(NegatedSafeZText(*s).str(), "-10.");
    EXPECT_EQ(PositionWithStartY(" X1", *s).str(), " X1");
    // Only with the rotary axis active does the StartY setting go in front of the words passed in.
    s->RotaryActive = 1;
    EXPECT_EQ(PositionWithStartY(" X1", *s).str(), " Y7.5 X1");
    // The number is written from its low 16 bits: 70000 - 65536 = 4464.
    s->CurrentToolNumber = 70000;
    EXPECT_EQ(ToolNumberText(*s).str(), "4464");
    s->CurrentToolNumber = 12;
    EXPECT_EQ(ToolNumberText(*s).str(), "12");

    auto z = State(0);
    // The words carry three decimals, so 1.00049 becomes X1, and 3.0004 becomes Z-3 with its sign
    // turned. The rounded values are stored in the target, and the rounded Z also in the last
    // position, so later comparisons work with what was written.
    z->ApproachTarget = At(1.00049f, 2.0f, 3.0004f);
    EXPECT_EQ(ApproachXYZWords(*z).str(), " X1 Y2 Z-3");
    EXPECT_EQ(float(z->ApproachTarget.X), 1.0f);
    EXPECT_EQ(float(z->ApproachTarget.Z), 3.0f);
    EXPECT_EQ(float(z->LastPosition.Z), 3.0f);
    EXPECT_EQ(z->LastPosition.Op, op::Point);

    s->NextToolNumber = 9;
    s->NextSpeed = 5000.0f;
    TakeTool(*s);
    EXPECT_EQ(s->CurrentToolNumber, 9);
    EXPECT_EQ(s->CurrentSpeed, 5000.0f);
}

}  // namespace
}  // namespace zevo
