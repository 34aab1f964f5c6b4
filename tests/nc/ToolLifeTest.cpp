// Tool life during NC output: the path of the tool in the spindle is added up and a worn
// tool is replaced by its sister tool, which goes back to where the worn one stopped.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "core/Messages.h"
#include "nc/NcMainLoop.h"
#include "nc/NcTestSupport.h"
#include "nc/ToolLife.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

TVectorRecord At(float x, float y, float z = 0.0f) { return TVectorRecord{op::Point, x, y, z}; }

class ToolLifeTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
        block_.SafeZ = 10.0f;
        block_.SisterToolOffset = 10;
    }
    std::unique_ptr<TNcGeneratorState> State(int dialect = 0) {
        auto s = test::MakeNcState(dialect, block_);
        s->LastPosition = At(0, 0, 2);
        return s;
    }
    // The NC text of the main loop for the records, the first tool taken as a preamble
    // takes it.
    std::string Run(const std::vector<TVectorRecord>& records, int32_t firstTool) {
        test::WriteRecordFile(Path("PATH.TMP"), records);
        state_ = test::MakeNcState(0, block_);
        TNcGeneratorState& s = *state_;
        s.CurrentToolNumber = s.NextToolNumber = firstTool;
        s.CurrentSpeed = s.NextSpeed = 12000.0f;
        s.ApproachSafeZ = s.ParamBlock.SafeZ;
        s.LastPosition.Z = -s.ParamBlock.SafeZ;
        test::OpenNcFile(s);
        RunNcMainLoop(s);
        return test::CloseNcFile(s);
    }
    TNcParamBlock block_{};
    std::unique_ptr<TNcGeneratorState> state_;
};

TEST_F(ToolLifeTest, PathLengthCountsXAndYOnly) {
    auto s = State();
    s->LastPosition = At(1, 1, 2);
    AddPathLength(At(4, 5, 2), *s);
    EXPECT_DOUBLE_EQ(s->PathUsed, 5.0);
    s->LastPosition = At(4, 5, 2);
    AddPathLength(At(4, 5, 9), *s);  // a plunge
    EXPECT_DOUBLE_EQ(s->PathUsed, 5.0);
    // Extended precision: the sum of the squares of two 32-bit floats, not rounded to float.
    s->PathUsed = 0.0;
    s->LastPosition = At(0, 0);
    AddPathLength(At(0.1f, 0.2f), *s);
    const long double dx = 0.1f, dy = 0.2f;
    EXPECT_EQ(s->PathUsed, static_cast<double>(std::sqrt(dx * dx + dy * dy)));
}

TEST_F(ToolLifeTest, NoLengthFromAPositionNotKnown) {
    auto s = State();
    s->LastPosition = At(kNoPosition, kNoPosition, 2);
    AddPathLength(At(10, 10, 2), *s);
    EXPECT_EQ(s->PathUsed, 0.0);
}

TEST_F(ToolLifeTest, AWornToolArmsTheApproachBackToItsPoint) {
    auto s = State();
    s->NextToolNumber = s->CurrentToolNumber = 4;
    s->ToolLife = 100.0;
    s->PathUsed = 100.0;
    s->LastPosition = At(150, 0, 2);
    CheckToolLife(*s);
    EXPECT_EQ(s->NextToolNumber, 14);
    EXPECT_EQ(s->ApproachPending, 1);
    EXPECT_EQ(float(s->ApproachTarget.X), 150.0f);
    EXPECT_EQ(float(s->ApproachTarget.Z), 2.0f);
    EXPECT_EQ(s->ApproachDepth, 2.0f);
    EXPECT_EQ(s->ToolLifeNoteShown, 1);
    EXPECT_EQ(float(s->LastPosition.X), kNoPosition);
    // Once only while the approach is pending.
    CheckToolLife(*s);
    EXPECT_EQ(s->NextToolNumber, 14);
}

// Raising the number again and again never runs past the largest number a state holds.
TEST_F(ToolLifeTest, TheSisterNumberStopsAtTheLargestToolNumber) {
    auto s = State();
    s->NextToolNumber = s->CurrentToolNumber = INT32_MAX - 3;
    s->ToolLife = 100.0;
    s->PathUsed = 100.0;
    s->LastPosition = At(1, 2, 2);
    CheckToolLife(*s);
    EXPECT_EQ(s->NextToolNumber, INT32_MAX);
    EXPECT_EQ(s->ApproachPending, 1);
}

TEST_F(ToolLifeTest, NothingBelowTheLifeOrWithoutAnOffset) {
    auto s = State();
    s->NextToolNumber = 4;
    s->ToolLife = 100.0;
    s->PathUsed = 99.999;
    CheckToolLife(*s);
    EXPECT_EQ(s->NextToolNumber, 4);
    s->ParamBlock.SisterToolOffset = 0;
    s->PathUsed = 500.0;
    CheckToolLife(*s);
    EXPECT_EQ(s->NextToolNumber, 4);
    EXPECT_EQ(s->ApproachPending, 0);
    EXPECT_EQ(s->PathUsed, 500.0);
}

TEST_F(ToolLifeTest, AToolLifeOfOneOrLessMeansNone) {
    for (float life : {1.0f, 0.5f, -3.0f, 1.5f}) {
        test::ToolSpec tool;
        tool.number = 4;
        tool.life = life;
        Run(test::ToolHeader(tool), 4);
        EXPECT_EQ(state_->ToolLife, life > 1.0f ? double(life) : 1e9) << life;
    }
}

// Tool 4 may cut 100 mm; after a cut of 150 mm the next move changes to tool 14, which
// comes back to the point and the depth where tool 4 stopped.
TEST_F(ToolLifeTest, TheSisterToolGoesBackToWhereTheWornToolStopped) {
    test::ToolSpec tool;
    tool.number = 4;
    tool.life = 100.0f;
    tool.depth = 2.0f;
    tool.clearance = 5.0f;
    const std::string text =
        Run(test::Joined({test::ToolHeader(tool),
                          {TVectorRecord{op::ContourStart, 0, 0, 0}, At(150, 0), At(150, 20)}}),
            4);
    EXPECT_EQ(text,
              "G0 Z5\r\nG0 X0 Y0\r\nG1 Z-2 F500 M8\r\nG1 X150 F1500\r\n"
              "G0 Z10\r\nT14\r\nS12000 M3\r\nG0 Z5\r\nG0 X150 Y0\r\nG1 Z-2 F500 M8\r\nG1 Y20 F1500\r\n");
    EXPECT_EQ(state_->CurrentToolNumber, 14);
    EXPECT_DOUBLE_EQ(state_->PathUsed, 20.0);
    EXPECT_EQ(state_->ToolLifeNoteShown, 1);
}

// The sister tool wears out too: the offset is added again, once per worn tool.
TEST_F(ToolLifeTest, EachWornToolGetsOneSisterTool) {
    test::ToolSpec tool;
    tool.number = 4;
    tool.life = 100.0f;
    std::vector<TVectorRecord> records = test::ToolHeader(tool);
    records.push_back(TVectorRecord{op::ContourStart, 0, 0, 0});
    for (int i = 1; i <= 10; ++i) records.push_back(At(60.0f * i, 0));
    const std::string text = Run(records, 4);
    // Cuts of 60 mm: a tool is worn after its second cut (at 120, 240, 360, 480 and 600
    // mm), and its sister tool takes over at the next cut; the last one is worn at the
    // end of the path and is asked for, not changed to.
    for (const char* call : {"T14\r\n", "T24\r\n", "T34\r\n", "T44\r\n"})
        EXPECT_NE(text.find(call), std::string::npos) << call;
    EXPECT_EQ(text.find("T54"), std::string::npos);
    EXPECT_EQ(state_->CurrentToolNumber, 44);
    EXPECT_EQ(state_->NextToolNumber, 54);
}

// Without a sister-tool offset the path is not added up at all: a pass over lines and an
// arc whose tool would wear out writes the very program of a tool that never wears. With
// the offset, tool 4 (life 100 mm) is worn after its second 60 mm cut, tool 14 after two
// more, and tool 24 takes the half circle of 94 mm and is worn by the last 240 mm line.
TEST_F(ToolLifeTest, WithoutAnOffsetAWornToolIsNeverReplaced) {
    const auto program = [this](int16_t offset, float life) {
        block_.SisterToolOffset = offset;
        test::ToolSpec tool;
        tool.number = 4;
        tool.life = life;
        std::vector<TVectorRecord> records = test::ToolHeader(tool);
        records.push_back(TVectorRecord{op::ContourStart, 0, 0, 0});
        for (int i = 1; i <= 4; ++i) records.push_back(At(60.0f * i, 0));
        records.push_back(TVectorRecord{op::CentreArc, 240, 30, 1});
        records.push_back(At(240, 60));
        records.push_back(At(0, 60));
        return Run(records, 4);
    };
    const std::string unworn = program(10, 0.0f);
    EXPECT_EQ(program(0, 100.0f), unworn);
    EXPECT_EQ(state_->PathUsed, 0.0);
    EXPECT_EQ(program(-3, 100.0f), unworn);
    const std::string replaced = program(10, 100.0f);
    const size_t t14 = replaced.find("T14\r\n"), t24 = replaced.find("T24\r\n");
    ASSERT_NE(t14, std::string::npos);
    ASSERT_NE(t24, std::string::npos);
    EXPECT_LT(t14, t24);
    EXPECT_NE(replaced.find("G1 X180", t14), std::string::npos);
    const size_t arc = replaced.find("G3 ");
    ASSERT_NE(arc, std::string::npos);
    EXPECT_GT(arc, t24);
    EXPECT_EQ(replaced.find("T34"), std::string::npos);
    EXPECT_EQ(state_->CurrentToolNumber, 24);
    EXPECT_EQ(state_->NextToolNumber, 34);
}

// Dialects whose change writes no tool call start the new tool at zero as well.
TEST_F(ToolLifeTest, AChangeWithoutAToolCallAlsoStartsAtZero) {
    block_.NumberingMode = 0;
    test::ToolSpec tool;
    tool.number = 4;
    tool.life = 100.0f;
    std::vector<TVectorRecord> records = test::ToolHeader(tool);
    records.push_back(TVectorRecord{op::ContourStart, 0, 0, 0});
    for (int i = 1; i <= 10; ++i) records.push_back(At(60.0f * i, 0));
    for (int dialect : {60, 104}) {
        test::WriteRecordFile(Path("PATH.TMP"), records);
        auto s = test::MakeNcState(dialect, block_);
        s->CurrentToolNumber = s->NextToolNumber = 4;
        s->ApproachSafeZ = s->ParamBlock.SafeZ;
        test::OpenNcFile(*s);
        RunNcMainLoop(*s);
        test::CloseNcFile(*s);
        EXPECT_EQ(s->CurrentToolNumber, 44) << dialect;
        EXPECT_EQ(s->NextToolNumber, 54) << dialect;
    }
}

TEST_F(ToolLifeTest, TheNoteHasAText) {
    EXPECT_NE(GetMessageText(kMsgSisterTool, -39), "3213");
}

}  // namespace
}  // namespace zevo
