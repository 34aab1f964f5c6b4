// Contour approach, plunge and retract: lift, positioning, compensation words, head
// lowering and plunge of the dialects, and the rotary positioning of the centring records.
#include <gtest/gtest.h>

#include <string>

#include "nc/ContourApproach.h"
#include "nc/NcTestSupport.h"

namespace zevo {
namespace {

// Drives WriteApproachAtDepth, LiftBeforeApproach and WriteRetractBlock from a prepared generator
// state and compares the buffered blocks and the fields they leave behind. Depths count downward,
// so 2 is written as Z-2 and the clearance of 5 is held as -5, except in dialects that write the
// sign the other way. An armed approach runs in a fixed order: lift to the clearance, rapid move
// to the contour start, then plunge at the plunge feed. Flags in the state decide which of these
// steps appear, and the tests set them after State and before the call.
TVectorRecord At(float x, float y, float z) { return TVectorRecord{op::Point, x, y, z}; }

class ContourApproachTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
        block_.SafeZ = 10.0f;
    }
    // The tool at the end of a cut at (0, 0, depth 2), the next contour start armed at
    // (20, 30), clearance 5, feeds 1.5 (XY, written last) and 0.5 (plunge), no coolant due.
    std::unique_ptr<TNcGeneratorState> State(int dialect) {
        // Tool and speed are the same for current and next, and the expected blocks hold no tool
        // change. LastFeed differs from PlungeFeed, so the plunge has to write its own F word.
        auto s = test::MakeNcState(dialect, block_);
        s->CurrentToolNumber = s->NextToolNumber = 3;
        s->CurrentSpeed = s->NextSpeed = 12000.0f;
        s->LastPosition = At(0, 0, 2);
        s->ApproachSafeZ = 5.0f;
        // Z -5 is the clearance above the surface, the height that the lift goes to and the plunge
        // starts from.
        s->ApproachTarget = TVectorRecord{op::ContourStart, 20, 30, -5};
        s->ApproachPending = 1;
        s->FeedXY = 1.5f;
        s->LastFeed = 1.5f;
        s->PlungeFeed = 0.5f;
        s->CoolantPending = 0;
        return s;
    }
    TNcParamBlock block_{};
};

// The plunge feed of 0.5 m/min appears as F500 in mm/min or F8 in mm/s (500 / 60 = 8.3). Side 1
// adds no compensation word, side 2 gives G41 and side 3 G42, which dialect 5 puts into the rapid
// move and dialect 81 on a line of its own. Dialects 25 and 81 write the height with the opposite
// sign, Z-5 for the clearance and Z2 for the depth. Dialect 38 writes the positioning only, and 74
// and 102 lift and plunge along X.
TEST_F(ContourApproachTest, LiftPositioningAndPlungeOfTheDialects) {
    const struct {
        int dialect;
        uint8_t side;
        const char* blocks;
    } cases[] = {
        {0, 1, "G0 Z5\r\nG0 X20 Y30\r\nG1 Z-2 F500\r\n"},
        {5, 2, "G0 Z5\r\nG0 G41 X20 Y30\r\nG1 Z-2 F500\r\n"},
        {5, 3, "G0 Z5\r\nG0 G42 X20 Y30\r\nG1 Z-2 F500\r\n"},
        {81, 3, "G00 Z-5.\r\nG00 X20. Y30.\r\nG42\r\nM12\r\nG01 Z2. F8\r\n"},
        {11, 1, "N1 G0 Y5\r\nN2 G0 X-20 Z30\r\nN3 G1 Y-2 F500\r\n"},
        {25, 1, "G00 Z-5.\r\nG00 X20. Y30.\r\nM12\r\nG01 Z2. F8\r\n"},
        {32, 1, "G0 Z5.\r\nG0 X20. Y30.\r\nG1 Z-2. F500\r\n"},
        {38, 1, "G0 X20. Y30.\r\n"},
        {44, 1, "PTP {Z 5}\r\nPTP {X 20, Y 30}\r\nLIN {Z -2}\r\n"},
        {74, 1, "G0 X5\r\nG0 Z20 Y-30\r\nG1 X-2 F500\r\n"},
        {87, 1, "G00 Z+5000 D+03\r\nG00 X+20000 Y+30000\r\nG01 Z-2000 D+03 F500\r\n"},
        {100, 1, "G0 Z5\r\nG0 X20 Z0\r\nG1 Z30 F8\r\n"},
        {102, 1, "G01 X5 F12000\r\nG01 Z20 C30 F12000\r\nG01 X-2 F500\r\n"},
        {107, 1, "S0\r\nG0 X20 Y30\r\nG1 S15000 F8\r\n"},
    };
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        s->CompensationSide = c.side;
        WriteApproachAtDepth(2.0f, *s);
        EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.dialect << " side " << int(c.side);
        // The approach is used up by the call, so the next depth of the same contour does not
        // position again.
        EXPECT_EQ(s->ApproachPending, 0);
        EXPECT_EQ(s->ApproachDepth, s->ZOffset);
    }
}

TEST_F(ContourApproachTest, Dialect12CompensatesAToolWithATipOrAFlank) {
    auto s = State(12);
    // This flag brings G41 into the rapid move and G27 into the plunge, and both blocks repeat all
    // coordinates. CompensationActive then records that compensation is on, which a retract uses
    // to decide on G40.
    s->Dialect12Compensation = 1;
    WriteApproachAtDepth(2.0f, *s);
    EXPECT_EQ(test::BufferedText(*s), "N1 G0 Z5\r\nN2 G0 G41 X20 Y30 Z5\r\nN3 G1 X20 Y30 Z-2 G27 F500\r\n");
    EXPECT_EQ(s->CompensationActive, 1);
}

TEST_F(ContourApproachTest, NoLiftWhenTheToolStandsAtTheClearanceAlready) {
    auto s = State(0);
    // The tool is already at -5, equal to the target height, so only the lift is dropped and the
    // other two blocks stay.
    s->LastPosition = At(0, 0, -5);
    WriteApproachAtDepth(2.0f, *s);
    EXPECT_EQ(test::BufferedText(*s), "G0 X20 Y30\r\nG1 Z-2 F500\r\n");
}

TEST_F(ContourApproachTest, NoPlungeAboveTheTargetAndTheXYFeedAtTheOffset) {
    auto s = State(0);
    // Depth -6 lies 1 higher than the target at -5, so moving there would not be a plunge and no
    // G1 is written.
    WriteApproachAtDepth(-6.0f, *s);  // above the clearance
    EXPECT_EQ(test::BufferedText(*s), "G0 Z5\r\nG0 X20 Y30\r\n");

    auto t = State(0);
    t->ZOffset = 2.0f;
    // State leaves 1.5 here, the same as FeedXY. Clearing it makes the feed count as changed, so
    // F1500 shows which feed was chosen.
    t->LastFeed = 0.0f;
    WriteApproachAtDepth(2.0f, *t);  // a depth equal to ZOffset: the XY feed
    EXPECT_EQ(test::BufferedText(*t), "G0 Z5\r\nG0 X20 Y30\r\nG1 Z-2 F1500\r\n");
    EXPECT_EQ(t->PlungeMove, 0);
}

TEST_F(ContourApproachTest, NothingWithoutAPendingApproachOr3DPoints) {
    auto s = State(0);
    s->ApproachPending = 0;
    WriteApproachAtDepth(2.0f, *s);
    EXPECT_EQ(test::BufferedText(*s), "");
}

TEST_F(ContourApproachTest, After3DPointsThePlungeStartsWhereTheyEnded) {
    auto s = State(0);
    s->ApproachPending = 0;
    // This flag starts a plunge without a pending approach. The tool is already in place, so there
    // is no lift or rapid move, and the target takes over the last position, X 7. The flag is
    // cleared afterwards, which limits this to one plunge.
    s->After3DPoints = 1;
    s->LastPosition = At(7, 8, 1);
    WriteApproachAtDepth(3.0f, *s);
    EXPECT_EQ(test::BufferedText(*s), "G1 Z-3 F500\r\n");
    EXPECT_EQ(float(s->ApproachTarget.X), 7.0f);
    EXPECT_EQ(s->After3DPoints, 0);
}

TEST_F(ContourApproachTest, HeadLoweringOfDialects25And81) {
    auto s = State(25);
    // Tool 3 gets M12 in dialect 25 in the table above, but tool 1002 must not.
    s->NextToolNumber = s->CurrentToolNumber = 1002;
    WriteApproachAtDepth(2.0f, *s);
    EXPECT_EQ(test::BufferedText(*s).find("M12"), std::string::npos);

    auto t = State(81);
    // A head that is already down is raised with M22 after the lift and before the rapid move,
    // then lowered again with M12 ahead of the plunge. HeadDown therefore ends at 1 once more.
    t->HeadDown = 1;
    WriteApproachAtDepth(2.0f, *t);
    EXPECT_EQ(test::BufferedText(*t), "G00 Z-5.\r\nM22\r\nG00 X20. Y30.\r\nM12\r\nG01 Z2. F8\r\n");
    EXPECT_EQ(t->HeadDown, 1);
}

// These dialects write no block for the lift, but the stored height must still change from 2 to
// -5, because later steps compare against it.
TEST_F(ContourApproachTest, LiftOnlyCountsForDialects38And93) {
    for (int dialect : {38, 93}) {
        auto s = State(dialect);
        LiftBeforeApproach(*s);
        EXPECT_EQ(test::BufferedText(*s), "") << dialect;
        EXPECT_EQ(float(s->LastPosition.Z), -5.0f);
        EXPECT_EQ(float(s->ApproachTarget.Z), -5.0f);
    }
}

// The record carries the angle 90 in its first coordinate and a Y offset of 6 in its second, and
// of these dialects only 55 stores the offset. Dialects 9 and 106 write the angle in thousandths,
// A90000. Active compensation is cancelled before the turn in dialect 5 and within the same block
// in dialect 12.
TEST_F(ContourApproachTest, RetractBlocksTurnTheRotaryAxis) {
    const struct {
        int dialect;
        const char* blocks;
    } cases[] = {
        {1, "G00 A90 *\r\n"},          {4, "R A90.\r\n"},         {9, "FASTABS A90000\r\n"},
        {22, "L A90 R FMAX M\r\n"},    {69, "L A90 F MAX\r\n"},   {70, "L A90 F5000\r\n"},
        {106, "COOLANT OFF\r\nFASTABS A90000\r\n"},               {55, "G0 A90\r\n"},
        {5, "G40\r\nG0 A90\r\n"},      {12, "N1 M36\r\nN2 G0 G40 A90\r\n"},
    };
    for (const auto& c : cases) {
        // Both switches are set before State receives the block. With the pending coolant below,
        // dialect 106 writes COOLANT OFF ahead of the turn.
        block_.RotaryCentring = 1;
        block_.CoolantOn = 1;
        auto s = State(c.dialect);
        s->RotaryLetter = 1;
        s->RotaryActive = 0;
        s->CompensationActive = 1;
        s->CoolantPending = 1;
        WriteRetractBlock(TVectorRecord{op::RotaryTurn, 90, 6, 0}, *s);
        EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.dialect;
        EXPECT_EQ(s->CentringYOffset, c.dialect == 55 ? 6.0f : 0.0f) << c.dialect;
    }
    // RotaryCentring is still 1 from the loop, so the empty text here comes from RotaryActive
    // alone, and in the next case from RotaryLetter 4, where 1 gave the letter A.
    auto active = State(0);
    active->RotaryActive = 1;
    WriteRetractBlock(TVectorRecord{op::RotaryTurn, 90, 6, 0}, *active);
    EXPECT_EQ(test::BufferedText(*active), "");
    auto noLetter = State(0);
    noLetter->RotaryLetter = 4;
    WriteRetractBlock(TVectorRecord{op::RotaryTurn, 90, 6, 0}, *noLetter);
    EXPECT_EQ(test::BufferedText(*noLetter), "");
}

}  // namespace
}  // namespace zevo
