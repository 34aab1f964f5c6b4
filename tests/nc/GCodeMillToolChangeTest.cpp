// The tool changes of the G-code mills: one two-tool path written by the main loop for
// every dialect of the family and compared with its checked-in transcript
// (tests/fixtures/nc/mills), and the rules of single dialects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "nc/GCodeMillToolChange.h"
#include "nc/NcMainLoop.h"
#include "nc/NcPositioning.h"
#include "nc/NcTestSupport.h"
#include "nc/ToolChangeScript.h"
#include "nc/ToolChange.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kMillDialects[] = {0,  1,  3,  5,  6,  7,  8,  10, 11, 13, 14,  15,  16,  17,  18,  21, 28, 33,
                                 34, 35, 37, 41, 46, 49, 50, 51, 52, 53, 56,  57,  58,  60,  63,  64, 65, 67,
                                 72, 76, 79, 85, 86, 88, 89, 94, 95, 96, 97, 100, 104, 107, 110, 111, 112};

using test::StartLikePreamble;
using test::Transcript;
using test::TwoToolPath;

using GCodeMillToolChangeTest = test::ToolChangeScriptTest;

TEST_F(GCodeMillToolChangeTest, TwoToolPathOfEveryMillAgainstItsTranscript) {
    for (int dialect : kMillDialects) {
        // Dialect 5 warns once that its spindle runs at most at 127.
        if (dialect == 5) script::PushBoxAnswer(platform::IDOK);
        char name[32];
        std::snprintf(name, sizeof name, "mills/dialect-%03d.txt", dialect);
        test::ExpectMatchesFile(Transcript(Run(dialect, TwoToolPath())), name);
        EXPECT_EQ(state_->CurrentToolNumber, 2) << dialect;
    }
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

// ---- Single rules ----------------------------------------------------------------------------

class MillChangeTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
        block_.SafeZ = 10.0f;
    }
    std::unique_ptr<TNcGeneratorState> State(int dialect) {
        auto s = test::MakeNcState(dialect, block_);
        s->CurrentToolNumber = s->NextToolNumber = 3;
        s->CurrentSpeed = s->NextSpeed = 12000.0f;
        s->ApproachTarget = TVectorRecord{op::ContourStart, 50, 60, -10};
        return s;
    }
    static void Request(TNcGeneratorState& s, int32_t tool, float speed) {
        s.NextToolNumber = tool;
        s.NextSpeed = speed;
    }
    TNcParamBlock block_{};
};

TEST_F(MillChangeTest, Dialect10WritesTheChangeCodeFromTheSecondChangeOn) {
    auto s = State(10);
    Request(*s, 4, 12000.0f);
    WriteToolChange(" X50 Y60", *s);
    Request(*s, 5, 12000.0f);
    WriteToolChange(" X50 Y60", *s);
    EXPECT_EQ(test::BufferedText(*s),
              "G0 Z10\r\nT4 S12000 M3\r\nG0 X50 Y60\r\n"
              "G0 Z10\r\nM6\r\nT5 S12000 M3\r\nG0 X50 Y60\r\n");
    EXPECT_EQ(s->FirstChangeNoCode, 0);
}

TEST_F(MillChangeTest, Dialect112RestartsTheSpindleOnlyAfterItStood) {
    const struct {
        float before, after;
        const char* blocks;
    } cases[] = {
        {0.0f, 18000.0f, "G0 Z10\r\nM23\r\nT4 M6\r\nS18000 M3\r\nG0 X1\r\n"},
        {12000.0f, 18000.0f, "G0 Z10\r\nT4 M6\r\nS18000 M3\r\nG0 X1\r\n"},
        {12000.0f, 0.0f, "G0 Z10\r\nT4 M6\r\nS0 M22\r\nG0 X1\r\n"},
        {0.0f, 0.0f, "G0 Z10\r\nT4 M6\r\nS0 M22\r\nG0 X1\r\n"},
    };
    for (const auto& c : cases) {
        auto s = State(112);
        s->CurrentSpeed = c.before;
        Request(*s, 4, c.after);
        WriteToolChange(" X1", *s);
        EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.before << " -> " << c.after;
        EXPECT_EQ(s->CurrentSpeed, c.after);
        EXPECT_EQ(s->CurrentToolNumber, 4);
        EXPECT_EQ(s->CoolantPending, 1);
    }
}

TEST_F(MillChangeTest, AnEmptyChangeCodeLeavesOutItsBlockOrStaysBesideTheCall) {
    for (int d = 0; d < kNcDialectCount; ++d) block_.DialectRecords[d].ToolChangeCode = 3;  // no word
    const struct {
        int dialect;
        const char* blocks;
    } cases[] = {
        {18, "G0 Z10\r\nT4 D4\r\nG43\r\nG0 X1\r\nS18000 M3\r\n"},
        {49, "G0 Z10\r\nT4\r\nS18000 M3\r\nG0 X1\r\n"},
        {72, "M9\r\nG00 Z10\r\nS0\r\nT4\r\nM8\r\nS18000 M3\r\nG00 X1\r\n"},
        {0, "G0 Z10\r\nT4\r\nS18000 M3\r\nG0 X1\r\n"},
        {6, "G0 Z10\r\nT4 S18000\r\nG0 X1 M3\r\n"},
    };
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        Request(*s, 4, 18000.0f);
        WriteToolChange(" X1", *s);
        EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.dialect;
    }
}

TEST_F(MillChangeTest, RotaryVariantsPutTheStartYInFront) {
    block_.StartY = 7.5f;
    const struct {
        int dialect;
        const char* blocks;
    } cases[] = {
        {1, "G00 Z10 *\r\nT4 G17S18000 M06 *\r\nG00 G40 G90 Y7.5 X1 *\r\n"},
        {28, "G0 Z10.\r\nT4 S18000 M6\r\nG0 G90 Y7.5 X1\r\n"},
        {89, "G0 Z10.\r\nT4 S18000 M6\r\nG0 G90 Y7.5 X1\r\n"},
        {60, "G0 Z10.\r\nS18000\r\nG0 G90 Y7.5 X1\r\nM8\r\n"},
        {7, "G0 Z10\r\nT4 M6\r\nG188 G79\r\nS18000 M3\r\nG0 Y7.5\r\nG0 X50 A1145.916\r\nG0 X1\r\n"},
    };
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        s->RotaryActive = 1;
        s->RotaryFactor = 19.098593f;
        s->RotaryParallelAxis = 2;
        s->RotaryLetter = 1;
        Request(*s, 4, 18000.0f);
        WriteToolChange(" X1", *s);
        EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.dialect;
    }
}

TEST_F(MillChangeTest, ChangesWithoutPositioningForgetTheLastXAndY) {
    for (int dialect : {21, 33, 34, 35, 51, 52, 104}) {
        auto s = State(dialect);
        s->ToolName = "CUTTER";
        const NcText p = WritePositioningBlock(s->ApproachTarget, *s);
        EXPECT_EQ(float(s->LastPosition.X), 50.0f);
        Request(*s, 4, 18000.0f);
        WriteToolChange(p, *s);
        if (dialect != 35) {
            EXPECT_EQ(test::BufferedText(*s).find("X50"), std::string::npos) << dialect;
        }
        EXPECT_EQ(float(s->LastPosition.X), kNoPosition) << dialect;
        EXPECT_EQ(float(s->LastPosition.Y), kNoPosition) << dialect;
        EXPECT_EQ(s->CurrentToolNumber, 4) << dialect;
    }
}

// Dialect 35 does not retract for its change: the lift it is handed is still written, so
// the tool does not cross the work at its cutting depth.
TEST_F(MillChangeTest, Dialect35StillMakesTheMoveItIsHanded) {
    auto s = State(35);
    Request(*s, 4, 18000.0f);
    WriteToolChange(" Z3", *s);
    EXPECT_EQ(test::BufferedText(*s), "M6\r\nG0 Z3\r\n");
}

// With a change that writes no positioning, the plunge at the next contour writes X and Y.
TEST_F(MillChangeTest, Dialect33ReachesTheNewContourAfterAChange) {
    block_.NumberingMode = 0;
    const test::ToolSpec first{1, 12000.0f, 1.5f, 0.5f, 2.0f, 5.0f, 0.0f, "A"};
    const test::ToolSpec second{2, 18000.0f, 0.8f, 0.3f, 1.0f, 5.0f, 0.0f, "B"};
    test::WriteRecordFile(Path("PATH.TMP"), test::Joined({test::ToolHeader(first), test::SquareContour(10, 10, 20),
                                                          test::ToolHeader(second), test::SquareContour(60, 40, 10)}));
    auto s = test::MakeNcState(33, block_);
    StartLikePreamble(*s, first);
    test::OpenNcFile(*s);
    RunNcMainLoop(*s);
    const std::string text = test::CloseNcFile(*s);
    const size_t change = text.find("T2 M6");
    ASSERT_NE(change, std::string::npos) << text;
    // After the change the first block that moves writes both X and Y of the new
    // contour's start, and the plunge lands there.
    const size_t move = text.find("G0", change + 5);
    const std::string after = text.substr(change);
    EXPECT_NE(after.find("X60. Y40."), std::string::npos) << text;
    EXPECT_LT(after.find("X60. Y40."), after.find("Z-1.")) << text;
    EXPECT_NE(move, std::string::npos);
}

// The change comes while the tool stands at the clearance already, so it is made on the
// positioning over the new contour, which the sequence does not write: the plunge itself
// must carry X and Y, or it would go down where the last contour ended.
TEST_F(MillChangeTest, Dialect33PlungesAtTheNewContourWhenTheChangeTookItsPositioning) {
    block_.NumberingMode = 0;
    const test::ToolSpec second{2, 18000.0f, 0.8f, 0.3f, 1.0f, 10.0f, 0.0f, "B"};
    test::WriteRecordFile(Path("PATH.TMP"), test::Joined({test::ToolHeader(second), test::SquareContour(60, 40, 10)}));
    auto s = test::MakeNcState(33, block_);
    s->CurrentToolNumber = 1;
    s->CurrentSpeed = 12000.0f;
    s->ApproachSafeZ = s->ParamBlock.SafeZ;
    s->LastPosition = TVectorRecord{op::Point, 10, 10, -10};
    test::OpenNcFile(*s);
    RunNcMainLoop(*s);
    const std::string text = test::CloseNcFile(*s);
    EXPECT_EQ(text.substr(0, text.find("G01 X70.")),
              "G00 Z10.\r\nT2 M6\r\nM8\r\nS18000\r\nG01 X60. Y40. Z-1. F300\r\n")
        << text;
}

TEST_F(MillChangeTest, ChangesWithoutAToolCallStartTheNewToolsPathAtZero) {
    for (int dialect : {60, 104, 29, 30, 31, 101, 0}) {
        auto s = State(dialect);
        s->PathUsed = 250.0;
        Request(*s, 13, 12000.0f);
        WriteToolChange(" X1", *s);
        EXPECT_EQ(s->PathUsed, 0.0) << dialect;
    }
    // A dialect that keeps the old tool keeps its sum.
    auto s = State(38);
    s->PathUsed = 250.0;
    Request(*s, 13, 12000.0f);
    WriteToolChange(" X1", *s);
    EXPECT_EQ(s->PathUsed, 250.0);
}

}  // namespace
}  // namespace zevo
