// The NC main loop: records of a path file become approach, plunge, feed and arc blocks,
// include files and the blocks of single dialects; the loop stops on Escape and on a
// write error.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "nc/NcMainLoop.h"
#include "nc/PathPreprocessing.h"
#include "nc/NcTestSupport.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Rec;

// Feeds short hand-built record lists to RunNcMainLoop and compares the NC text that comes out,
// whole or by its tail. A test first adjusts block_ and writes the include files it needs, because
// Run builds the state from block_ and starts the loop at once. Run stores the records in
// PATH.TMP, presets tool, speed and height, and returns the text of the closed NC file. The state
// stays in state_ afterwards, so path length, tool, position and error flags can be checked too.
// Head and depth offsets are tested by direct calls without the loop.
TVectorRecord Line(float x, float y) { return Rec(op::Point, x, y); }

class NcMainLoopTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
        // Differs from the header's clearance, which appears as Z5, so an expected text shows
        // which of the two heights was used: dialect 55 retracts to Z10 before it turns the
        // cylinder.
        block_.SafeZ = 10.0f;
        block_.CoolantOn = 0;
    }
    // The NC text of the loop over the records, tool 1 in the spindle as the preamble
    // leaves it.
    std::string Run(int dialect, const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path("PATH.TMP"), records);
        state_ = test::MakeNcState(dialect, block_);
        TNcGeneratorState& s = *state_;
        // Current and next tool and speed must agree, or the loop would find a tool or speed still
        // to be changed and the expected texts would no longer start with the retract.
        s.CurrentToolNumber = s.NextToolNumber = 1;
        s.CurrentSpeed = s.NextSpeed = 12000.0f;
        s.ApproachSafeZ = s.ParamBlock.SafeZ;
        // Depths count downwards as positive numbers (a 3D point with 1 is written Z-1), so minus
        // SafeZ puts the tool 10 above the surface.
        s.LastPosition.Z = -s.ParamBlock.SafeZ;
        test::OpenNcFile(s);
        RunNcMainLoop(s);
        return test::CloseNcFile(s);
    }
    // Number and speed match what Run presets. The other ToolSpec defaults appear in the expected
    // texts as Z5, Z-2, F500 and F1500.
    static std::vector<TVectorRecord> Header() {
        test::ToolSpec tool;
        tool.number = 1;
        tool.speed = 12000.0f;
        return test::ToolHeader(tool);
    }
    TNcParamBlock block_{};
    // Null until Run is called, and replaced by every further Run, so checks on it must follow the
    // Run they belong to.
    std::unique_ptr<TNcGeneratorState> state_;
};

TEST_F(NcMainLoopTest, ContourWithApproachPlungeAndCuts) {
    // Words are modal: after the approach to X10 Y10 a side writes just the axis that changes, and
    // F1500 stands in the first cut alone.
    EXPECT_EQ(Run(0, test::Joined({Header(), test::SquareContour(10, 10, 20)})),
              "G0 Z5\r\nG0 X10 Y10\r\nG1 Z-2 F500 \r\nG1 X30 F1500\r\nG1 Y30\r\nG1 X10\r\nG1 Y10\r\n");
}

TEST_F(NcMainLoopTest, TwoIdenticalLinesAfterAnApproachGiveOneFeedBlock) {
    // The second line changes neither axis, so it must not leave an empty G1 behind.
    EXPECT_EQ(Run(0, test::Joined({Header(), {Rec(op::ContourStart, 0, 0), Line(5, 0), Line(5, 0)}})),
              "G0 Z5\r\nG0 X0 Y0\r\nG1 Z-2 F500 \r\nG1 X5 F1500\r\n");
}

TEST_F(NcMainLoopTest, AnArcMarkerAndItsEndGiveOneArcBlock) {
    EXPECT_EQ(Run(0, test::Joined({Header(), {Rec(op::ContourStart, 10, 0), Rec(op::CentreArc, 0, 0, 1), Line(0, 10)}})),
              "G0 Z5\r\nG0 X10 Y0\r\nG1 Z-2 F500 \r\nG3 X0 Y10 I-10.0000 J0.0000 F1500\r\n");
    // A quarter circle of radius 10: 10 * pi / 2 = 15.708. The plunge and the approach are not
    // counted.
    EXPECT_NEAR(state_->PathUsed, 15.708, 0.001);
}

// The marker is the last record of the first block of 5000: its end is the first record
// of the next block.
TEST_F(NcMainLoopTest, AnArcMarkerAtTheEndOfABlockPairsWithTheNextBlock) {
    std::vector<TVectorRecord> records = Header();
    records.push_back(Rec(op::ContourStart, 0, 0));
    while (records.size() < 4999) records.push_back(Line(float(records.size() % 2), 0));
    // The last filler was added at size 4998, so its x is 0 and the arc starts at (0, 0). That
    // gives I0 and J5, and no X word, since the end has x 0 as well.
    records.push_back(Rec(op::CentreArc, 0, 5, 0));  // record 5000
    records.push_back(Line(0, 10));                   // record 5001
    const std::string text = Run(0, records);
    const std::string tail = "G2 Y10 I0.0000 J5.0000\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.find("Y10\r\n"), std::string::npos);  // no line to the arc's end
}

TEST_F(NcMainLoopTest, APenRecordCopiesTheStartFileAndTheNextMoveWritesXAndY) {
    block_.NumberingMode = 1;
    test::WriteFileText(Path("ErgaenzStart.TXT"), "G54\r\nM7\r\n");
    const std::string text = Run(0, test::Joined({Header(), {Rec(op::ContourStart, 10, 10), Line(20, 10),
                                                             Rec(op::PenChange, 3, 1), Line(20, 30)}}));
    // Copied lines are numbered like the loop's own (N5, N6). N7 repeats X20 although x did not
    // change, because the position from before the file no longer counts.
    EXPECT_EQ(text,
              "N1 G0 Z5\r\nN2 G0 X10 Y10\r\nN3 G1 Z-2 F500 \r\nN4 G1 X20 F1500\r\nN5 G54\r\nN6 M7\r\n"
              "N7 G1 X20 Y30\r\n");
    // The lost position costs no path.
    EXPECT_DOUBLE_EQ(state_->PathUsed, 10.0);
}

TEST_F(NcMainLoopTest, PenRecordsCopyTheEndFileOrCancelTheApproach) {
    test::WriteFileText(Path("ErgaenzEnde.TXT"), "M9\r\n");
    // A contour start writes nothing until the first cut. A pen record with 999 or -1.2 in between
    // drops the waiting approach, so the cut goes straight to X20 Y10 Z-2 in one block, and X10
    // Y10 never appears.
    EXPECT_EQ(Run(0, test::Joined({Header(), {Rec(op::PenChange, 0, 2), Rec(op::ContourStart, 10, 10),
                                              Rec(op::PenChange, 999, 0), Line(20, 10)}})),
              "M9\r\nG1 X20 Y10 Z-2 F1500 \r\n");
    EXPECT_EQ(Run(0, test::Joined({Header(), {Rec(op::ContourStart, 10, 10), Rec(op::PenChange, -1.2f, 1),
                                              Line(20, 10)}})),
              "G1 X20 Y10 Z-2 F1500 \r\n");
}

TEST_F(NcMainLoopTest, Dialect78WritesTheCycleFileForAHoleGoingStraightDown) {
    test::WriteFileText(Path("Zyklus.PGM"), "G81 R2 Z-5\r\nG80\r\n");
    // A line to the contour's own start point is the hole; the cycle file follows its plunge. The
    // second contour moves in x, so it is cut as usual, and its plunge needs no F because 500 is
    // still in force.
    const std::string text =
        Run(78, test::Joined({Header(), {Rec(op::ContourStart, 10, 10), Line(10, 10), Rec(op::ContourStart, 30, 10),
                                         Line(40, 10)}}));
    EXPECT_EQ(text,
              "G0 Z5\r\nG0 X10 Y10\r\nG1 Z-2 F500\r\nG81 R2 Z-5\r\nG80\r\n"
              "G0 Z5\r\nG0 X30\r\nG1 Z-2\r\nG1 X40 F1500\r\n");
}

TEST_F(NcMainLoopTest, Dialect12DropsALineToThePointJustWritten) {
    // This dialect repeats X, Y and Z in its cuts, so a line to the same point would otherwise
    // give a full block that moves nothing. It also numbers its blocks with NumberingMode 0.
    const std::string text = Run(12, test::Joined({Header(), {Rec(op::ContourStart, 10, 10), Line(10, 10),
                                                              Line(20, 10)}}));
    EXPECT_EQ(text,
              "N1 G0 Z5\r\nN2 G0 X10 Y10 Z5\r\nN3 G1 X10 Y10 Z-2 G27 F500\r\nN4 G1 X20 Y10 Z-2 F1500\r\n");
}

TEST_F(NcMainLoopTest, PointsIn3DUseThePlungeFeedOnlyGoingSteeplyDown) {
    // The second point goes 2 down over 0.1 across and stays at F500, so no F is written. The move
    // across brings F1500, and the way up to Z0 keeps it.
    const std::string text = Run(0, test::Joined({Header(), {Rec(op::ContourStart, 0, 0), Rec(op::Point3D, 0, 0, 1),
                                                             Rec(op::Point3D, 0.1f, 0, 3),   // steep: plunge
                                                             Rec(op::Point3D, 10, 0, 3),     // across
                                                             Rec(op::Point3D, 10, 0, 3),     // the same: none
                                                             Rec(op::Point3D, 10, 0, 0)}}));  // up to the offset
    EXPECT_EQ(text,
              "G0 Z5\r\nG0 X0 Y0\r\nG1 Z0 F1500 \r\nG1 Z-1 F500\r\nG1 X0.1 Z-3\r\nG1 X10 F1500\r\nG1 Z0\r\n");
}

TEST_F(NcMainLoopTest, ATwoDCutAfter3DPointsPlungesWhereTheyEnded) {
    // The move to X5 Z-1 goes 5 across for 1 down, too flat for the plunge feed. The 2D line needs
    // depth 2, so the missing step to Z-2 is made at X5 before the cut to X10.
    const std::string text = Run(0, test::Joined({Header(), {Rec(op::ContourStart, 0, 0), Rec(op::Point3D, 5, 0, 1),
                                                             Line(10, 0)}}));
    EXPECT_EQ(text, "G0 Z5\r\nG0 X0 Y0\r\nG1 Z0 F1500 \r\nG1 X5 Z-1\r\nG1 Z-2 F500\r\nG1 X10 F1500\r\n");
}

TEST_F(NcMainLoopTest, AToolHeaderBetweenContoursGovernsTheNextOne) {
    test::ToolSpec second;
    // The same tool number keeps a tool change out of the text. Feeds are written times 1000: 0.6
    // becomes F600 and 0.2 becomes F200.
    second.number = 1;
    second.feed = 0.6f;
    second.plungeFeed = 0.2f;
    second.depth = 4.0f;
    second.clearance = 3.0f;
    const std::string text = Run(0, test::Joined({Header(), test::SquareContour(0, 0, 5), test::ToolHeader(second),
                                                  {Rec(op::ContourStart, 20, 0), Line(25, 0)}}));
    // The square ends where it began, at (0, 0), so the approach to (20, 0) needs no Y word.
    const std::string tail = "G0 Z3\r\nG0 X20\r\nG1 Z-4 F200\r\nG1 X25 F600\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(NcMainLoopTest, ToolNumbersAndSpeedsOfAHeaderAreClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float speed, number;
        float speedAfter;
        int32_t numberAfter;
    } cases[] = {{nan, nan, 0.0f, 0},          {-500.0f, -3.0f, 0.0f, 0},     {inf, inf, 100000.0f, 65535},
                 {1e30f, 3e9f, 100000.0f, 65535}, {-inf, -inf, 0.0f, 0},       {15000.0f, 7.4f, 15000.0f, 7}};
    for (const auto& c : cases) {
        // The record carries the speed first and the tool number third. NaN must end as 0 and
        // infinity at the upper limit, 100000 or 65535, as neither has a usable integer value.
        Run(0, {Rec(op::ToolSpeed, c.speed, 0.0f, c.number)});
        EXPECT_EQ(state_->NextSpeed, c.speedAfter) << c.speed;
        EXPECT_EQ(state_->NextToolNumber, c.numberAfter) << c.number;
        EXPECT_EQ(state_->ToolIndex, 0);
    }
}

TEST_F(NcMainLoopTest, ToolNameFromItsTwoParts) {
    Run(0, {test::ToolNameRecord(op::ToolName1, "ABCDEFGHIJK"), test::ToolNameRecord(op::ToolName2, "LMNOP")});
    // The K is gone: the first part gives ten characters at most, and the second follows without a
    // gap.
    EXPECT_EQ(state_->ToolName.str(), "ABCDEFGHIJLMNOP");
}

TEST_F(NcMainLoopTest, Dialect108WarnsOfACAngleAbove0Point01) {
    // The limit itself does not warn. The second run shows that the size of the angle counts, not
    // its sign, and that the angle is still stored unchanged.
    Run(108, {Rec(op::RotaryAngles, 0, 0, 0.01f)});
    EXPECT_EQ(state_->CAxisWarning, 0);
    Run(108, {Rec(op::RotaryAngles, 0, 0, -0.0101f)});
    EXPECT_EQ(state_->CAxisWarning, 1);
    EXPECT_EQ(float(state_->RotaryTarget.Z), -0.0101f);
}

TEST_F(NcMainLoopTest, HeadOffsetsOfDialect25) {
    // The number less 1000 works as a bit mask in which the lowest set bit decides: 1006 is 2 + 4
    // and gives the 32 of 1002, not the 64 of 1004. Bits 1 and 512 shift nothing.
    const struct {
        int32_t tool;
        float dx, dy;
    } cases[] = {{1000, 0, 0},  {1001, 0, 0},   {1002, 0, 32},  {1004, 0, 64},   {1008, 0, 96}, {1016, 0, 128},
                 {1032, 32, 128}, {1064, 64, 128}, {1128, 96, 128}, {1256, 128, 128}, {1512, 0, 0},  {1006, 0, 32}};
    for (const auto& c : cases) {
        auto s = test::MakeNcState(25, block_);
        s->NextToolNumber = c.tool;
        // Starting values other than zero show that the offset is added: tool 1002 turns y = 2
        // into 34.
        float x = 1.0f, y = 2.0f;
        ApplyHeadOffset(x, y, *s);
        EXPECT_EQ(x, 1.0f + c.dx) << c.tool;
        EXPECT_EQ(y, 2.0f + c.dy) << c.tool;
    }
    auto other = test::MakeNcState(0, block_);
    other->NextToolNumber = 1002;
    float x = 1.0f, y = 2.0f;
    ApplyHeadOffset(x, y, *other);
    EXPECT_EQ(y, 2.0f);
}

TEST_F(NcMainLoopTest, Dialect5TakesItsOffsetOffEveryDepth) {
    block_.Dialect5Value = 0.5f;
    auto s = test::MakeNcState(5, block_);
    float z = 2.0f;
    ApplyDialect5ZOffset(z, *s);
    EXPECT_EQ(z, 1.5f);
    // 0.25 - 0.5 would be -0.25, a point above the surface, so the result stops at 0.
    z = 0.25f;
    ApplyDialect5ZOffset(z, *s);
    EXPECT_EQ(z, 0.0f);
}

// Dialect 55 with rotary centring: the cylinder turns to each contour, the tool stands
// over its centre, the contour is written relative to its centre line, and the user's
// files frame it.
TEST_F(NcMainLoopTest, Dialect55CentringRecordsBecomeTurnsPositioningsAndIncludeFiles) {
    block_.RotaryCentring = 1;
    block_.DialectRecords[55].AxisLetter = 1;
    test::WriteFileText(Path("ErgaenzStart.DIN"), "M60\r\n");
    test::WriteFileText(Path("ErgaenzEnde.DIN"), "M61\r\n");
    // Both centring records name the centre line y = 6, so the contour's y of 4 and 8 become Y-2
    // and Y2, while x stays as it is. AxisLetter 1 makes the turn an A word.
    const std::string text =
        Run(55, test::Joined({Header(), {Rec(op::RotaryTurn, 15, 6), Rec(op::CentringStart, 5, 6),
                                         Rec(op::ContourStart, 0, 4), Line(10, 4), Line(10, 8),
                                         Rec(op::CentringEnd, 0, 0)}}));
    EXPECT_EQ(text,
              "G0 Z10\r\nG0 A15\r\nG0 X5 Y0\r\nM60\r\nG0 Z5\r\nG0 X0 Y-2\r\nG1 Z-2 F500 M9\r\nG1 X10 F1500\r\n"
              "G1 Y2\r\nM61\r\n");
}

TEST_F(NcMainLoopTest, EscapeConfirmedEndsTheLoopAfterTheBlockOfRecords) {
    test::OpenTestWindow(800, 600);
    // A line's x is its index in the list, so LastPosition.X tells how far the loop came. With
    // 12000 records, a loop that ignored the key would end at 11999.
    std::vector<TVectorRecord> records = Header();
    records.push_back(Rec(op::ContourStart, 0, 0));
    while (records.size() < 12000) records.push_back(Line(float(records.size()), 0));
    // The Esc is meant for the loop: the arc fitting before it would take it first.
    FitArcsToPolylinesHook = nullptr;
    script::SetDeliverOnWait(false);
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDOK);
    script::SetDeliverOnWait(true);
    script::TypeChar('J');
    Run(0, records);
    // The last record handled is record 5000 (index 4999).
    EXPECT_EQ(float(state_->LastPosition.X), 4999.0f);
}

TEST_F(NcMainLoopTest, AWriteErrorEndsTheLoopAtOnce) {
    std::vector<TVectorRecord> records = Header();
    records.push_back(Rec(op::ContourStart, 0, 0));
    while (records.size() < 3000) records.push_back(Line(float(records.size()), 0));
    // All 3000 records fit into one block of 5000, so a small last x proves that the error is
    // noticed inside a block, unlike Escape, which waits for its end.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "OUT.NC");
    Run(0, records);
    EXPECT_EQ(state_->WriteError, 1);
    EXPECT_LT(float(state_->LastPosition.X), 1000.0f);
    // Takes the fault away again so that it cannot hit the files of a later test.
    platform::ClearFaults();
}

TEST_F(NcMainLoopTest, APathFileThatCannotBeOpenedWritesNothing) {
    // Run is not used here, since it would write a path file first. The answer is queued ahead for
    // the message box that reports the failed open.
    auto s = test::MakeNcState(0, block_);
    s->PathFileName = "MISSING.TMP";
    script::PushBoxAnswer(platform::IDOK);
    test::OpenNcFile(*s);
    RunNcMainLoop(*s);
    EXPECT_EQ(test::CloseNcFile(*s), "");
    EXPECT_NE(CalcErrorCode, 0);
}

}  // namespace
}  // namespace zevo
