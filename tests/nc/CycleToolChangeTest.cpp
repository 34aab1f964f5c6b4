// The tool changes of the controllers with machine cycles: the two-tool path of every
// dialect of the family against its checked-in transcript (tests/fixtures/nc/changes),
// and the rules of single dialects as tables of cases.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "nc/CycleToolChange.h"
#include "nc/NcPositioning.h"
#include "nc/NcTestSupport.h"
#include "nc/ToolChange.h"
#include "nc/ToolChangeScript.h"
#include "support/ExternalTool.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr int kCycleDialects[] = {2,  4,  12, 19, 20, 24, 25, 26, 27, 39, 42, 43, 45, 48, 55, 59, 61,
                                  62, 66, 77, 78, 80, 81, 82, 83, 84, 87, 90, 91, 92, 98, 108, 109};

using CycleToolChangeTest = test::ToolChangeScriptTest;

// The Z of every STRAIGHT_TRAVERSE line of rs274's canonical output.
std::vector<double> RapidDepths(const std::string& canon) {
    std::vector<double> depths;
    for (size_t at = canon.find("STRAIGHT_TRAVERSE("); at != std::string::npos;
         at = canon.find("STRAIGHT_TRAVERSE(", at + 1)) {
        double x = 0, y = 0, z = 0;
        if (std::sscanf(canon.c_str() + at, "STRAIGHT_TRAVERSE(%lf, %lf, %lf", &x, &y, &z) == 3) depths.push_back(z);
    }
    return depths;
}

TEST_F(CycleToolChangeTest, TwoToolPathOfEveryDialectAgainstItsTranscript) {
    block_.StartX = 5.0f;
    block_.StartY = 7.5f;
    block_.EndX = 100.0f;
    block_.EndY = 50.0f;
    for (int dialect : kCycleDialects) {
        EXPECT_EQ(ToolChangeSequenceOf(dialect), &WriteCycleToolChange) << dialect;
        char name[32];
        std::snprintf(name, sizeof name, "changes/dialect-%03d.txt", dialect);
        test::ExpectMatchesFile(test::Transcript(Run(dialect, test::TwoToolPath())), name);
        EXPECT_EQ(state_->CurrentToolNumber, 2) << dialect;
        EXPECT_EQ(state_->CurrentSpeed, 18000.0f) << dialect;
    }
}

// The G-code controllers of the family that LinuxCNC reads: their two-tool programs run
// through "rs274 -g" without error, and the cuts are the two squares at their depths within
// 0.001 mm, each begun by a plunge at its corner. (2 and 78 end their change with a feed
// move over the work; moves above the work are not cuts.) The others, with the first block
// rs274 refuses: 4 "R Z10.", 12 "M36", 19 "M101 T2", 20 and 55 "P2000=12000 M03", 25 and
// 81 "M12", 39 "M114", 42 "G00 G91 G30Z0", 43 "H2 Z10.", 48 "M10 O6.0", 59 "G115", 61
// "G00 G28 G91 Z0", 66, 108 and 109 "E18000 M3", 77 "G383", 80 and 92 "M22", 83 "M20",
// 87 "G00 Z+5000 D+01", 98 "G4 F4" beside a feed; 91 stops rs274 itself. The engraving
// head 45 counts Z the other way: its depths are compared negated. No rapid move goes
// below the work's surface.
TEST_F(CycleToolChangeTest, TwoToolProgramsRunInLinuxCncAsThePathHasThem) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    block_.StartX = 5.0f;
    block_.StartY = 7.5f;
    block_.EndX = 100.0f;
    block_.EndY = 50.0f;
    const auto square = [](std::vector<test::Rs274Cut>& cuts, double x, double y, double side, double z) {
        for (const auto& [cx, cy] : {std::pair{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}})
            cuts.push_back(test::Rs274Cut{false, cx, cy, z});
    };
    // The path of the script, and one whose second square starts at the X where the first
    // one ended.
    std::vector<test::Rs274Cut> apart, sharingX;
    square(apart, 10, 10, 20, -test::kScriptFirstTool.depth);
    square(apart, 60, 40, 10, -test::kScriptSecondTool.depth);
    square(sharingX, 10, 10, 20, -test::kScriptFirstTool.depth);
    square(sharingX, 10, 40, 10, -test::kScriptSecondTool.depth);
    const std::vector<TVectorRecord> sharingXPath =
        test::Joined({test::ToolHeader(test::kScriptFirstTool), test::SquareContour(10, 10, 20),
                      test::ToolHeader(test::kScriptSecondTool), test::SquareContour(10, 40, 10)});
    for (int run = 0; run < 2 * 10; ++run) {
        const int dialect = std::array{2, 24, 26, 27, 45, 62, 78, 82, 84, 90}[run / 2];
        const bool shared = run % 2 == 1;
        const std::vector<test::Rs274Cut>& expected = shared ? sharingX : apart;
        const double up = dialect == 45 ? -1.0 : 1.0;
        const std::string text = Run(dialect, shared ? sharingXPath : test::TwoToolPath());
        const std::string ngc = Path("two-tools.ngc"), canon = Path("canon.txt");
        test::WriteFileText(ngc, test::ForLinuxCnc("G21 G17 G90\r\n" + text, false));
        const test::ToolRun rs274 = test::RunRs274({"rs274", "-g", ngc, canon});
        ASSERT_EQ(rs274.exitCode, 0) << dialect << "\n" << rs274.output << "\n" << text;
        std::vector<test::Rs274Cut> cuts;
        for (test::Rs274Cut c : test::Rs274CutsOf(test::ReadFileText(canon))) {
            c.z *= up;
            if (c.z <= 0.0) cuts.push_back(c);
        }
        SCOPED_TRACE(dialect);
        test::ExpectCutsNear(cuts, expected, text);
        for (double z : RapidDepths(test::ReadFileText(canon))) EXPECT_GE(z * up, -0.0005) << text;
    }
}

// The X and Y of every straight move of rs274's canonical output that ends at or below
// the work's surface, in order: where the tool goes down and what it cuts.
std::vector<std::pair<double, double>> PointsInTheWork(const std::string& canon) {
    std::vector<std::pair<double, double>> points;
    for (size_t at = 0, end = 0; at < canon.size(); at = end + 1) {
        end = canon.find('\n', at);
        if (end == std::string::npos) end = canon.size();
        const std::string line = canon.substr(at, end - at);
        size_t move = line.find("STRAIGHT_TRAVERSE(");
        if (move == std::string::npos) move = line.find("STRAIGHT_FEED(");
        if (move == std::string::npos) continue;
        double x = 0, y = 0, z = 0;
        if (std::sscanf(line.c_str() + line.find('(', move) + 1, "%lf, %lf, %lf", &x, &y, &z) == 3 && z <= 0.0005)
            points.emplace_back(x, y);
    }
    return points;
}

// 39, 108 and 109 move over the start position before they go to the new contour. Without
// the blocks rs274 refuses (their dwells, spindle and head cycles), their programs go down
// at each square's corner and go round it when the second square starts on the X or on
// the Y where the first one ended.
TEST_F(CycleToolChangeTest, ChangesOverTheStartPositionReachTheNextContourInLinuxCnc) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    block_.StartX = 5.0f;
    block_.StartY = 7.5f;
    const auto withoutCycleBlocks = [](const std::string& text) {
        std::string kept;
        for (size_t at = 0, end = 0; at < text.size(); at = end) {
            end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(at, end - at);
            bool refused = false;
            for (const char* head : {"M114", "P2000=", "E18000", "G4 X", "G114"})
                refused = refused || line.rfind(head, 0) == 0;
            if (!refused) kept += line;
        }
        return kept;
    };
    for (int dialect : {39, 108, 109}) {
        // The first square ends at (10, 10); the second one starts at X 10, then at Y 10.
        for (const auto& [x, y] : {std::pair{10.0f, 40.0f}, {40.0f, 10.0f}}) {
            SCOPED_TRACE(testing::Message() << dialect << " at " << x << ", " << y);
            const std::string text = Run(
                dialect, test::Joined({test::ToolHeader(test::kScriptFirstTool), test::SquareContour(10, 10, 20),
                                       test::ToolHeader(test::kScriptSecondTool), test::SquareContour(x, y, 10)}));
            const std::string ngc = Path("two-tools.ngc"), canon = Path("canon.txt");
            test::WriteFileText(ngc, test::ForLinuxCnc("G21 G17 G90\r\n" + withoutCycleBlocks(text), false));
            const test::ToolRun rs274 = test::RunRs274({"rs274", "-g", ngc, canon});
            ASSERT_EQ(rs274.exitCode, 0) << rs274.output << "\n" << text;
            const std::vector<std::pair<double, double>> expected = {
                {10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}, {x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}};
            const std::vector<std::pair<double, double>> points = PointsInTheWork(test::ReadFileText(canon));
            ASSERT_EQ(points.size(), expected.size()) << text;
            for (size_t i = 0; i < points.size(); ++i) {
                EXPECT_NEAR(points[i].first, expected[i].first, 0.001) << i << "\n" << text;
                EXPECT_NEAR(points[i].second, expected[i].second, 0.001) << i << "\n" << text;
            }
        }
    }
}

// ---- Single changes: tool 3 at 12000 rpm to tool 4 at 18000 rpm, no block numbers, safe
// height 10, the approach target at (50, 60) and 3 above the work.

class CycleChangeTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
        block_.SafeZ = 10.0f;
        block_.CoolantOn = 1;
        block_.StartX = 5.0f;
        block_.StartY = 7.5f;
    }
    std::unique_ptr<TNcGeneratorState> State(int dialect) {
        auto s = test::MakeNcState(dialect, block_);
        s->CurrentToolNumber = 3;
        s->CurrentSpeed = 12000.0f;
        s->NextToolNumber = 4;
        s->NextSpeed = 18000.0f;
        s->ApproachTarget = TVectorRecord{op::ContourStart, 50, 60, -3};
        s->LastPosition = TVectorRecord{op::Point, 20, 30, -5};
        return s;
    }
    TNcParamBlock block_{};
};

// One change: the settings and the state before it, the position handed in, the blocks.
struct ChangeCase {
    const char* what;
    int dialect;
    std::function<void(TNcParamBlock&)> settings;
    std::function<void(TNcGeneratorState&)> before;
    const char* position;
    const char* blocks;
};

TEST_F(CycleChangeTest, SequencesOfSingleDialects) {
    const ChangeCase cases[] = {
        {"87: the retract names the tool put away", 87, nullptr, nullptr, " X1",
         "G00 Z+10000 D+03\r\nM9\r\nT04\r\nS+18000\r\nM8\r\nG00 X1\r\n"},
        {"2: a feed move at 0.85 m/min ends the change", 2, nullptr, nullptr, " Z-3",
         "G0 Z10\r\nT4\r\nS18000\r\nG0 X50 Y60\r\nG1 Z-3 F850\r\n"},
        {"78: as 2", 78, nullptr, nullptr, " Z-3", "G0 Z10\r\nT4\r\nS18000\r\nG0 X50 Y60\r\nG1 Z-3 F850\r\n"},
        {"42: the H register in two digits", 42, nullptr, nullptr, " X1",
         "G00 G91 G30Z0\r\nM09\r\nG30X0Y0\r\nG00 Z10.0 M05\r\nM01\r\nT04 M06\r\nG90 G54\r\n"
         "G00 X50.0 Y60.0 Z3.0 S18000 M03\r\nG43 H04 Z10.0\r\nM08\r\n"},
        {"42: tool 12 keeps its two digits", 42, nullptr, [](TNcGeneratorState& s) { s.NextToolNumber = 12; },
         " X1",
         "G00 G91 G30Z0\r\nM09\r\nG30X0Y0\r\nG00 Z10.0 M05\r\nM01\r\nT12 M06\r\nG90 G54\r\n"
         "G00 X50.0 Y60.0 Z3.0 S18000 M03\r\nG43 H12 Z10.0\r\nM08\r\n"},
        {"39: no retract at the safe height, no positioning without a position", 39,
         nullptr, [](TNcGeneratorState& s) { s.LastPosition.Z = -10.0005f; }, "",
         "M05\r\nM09\r\nN4 T4 M6\r\nM114\r\nP2000=18000 M03\r\nG4 X3\r\nG0 X5 Y7.5 C0\r\nG0 Z10 B0\r\nM8\r\n"},
        {"39: with block numbers no N label", 39,
         [](TNcParamBlock& b) { b.NumberingMode = 4; }, nullptr, " X1",
         "G0 Z10\r\nM05\r\nM09\r\nN1 T4 M6\r\nM114\r\nP2000=18000 M03\r\nG4 X3\r\nG0 X5 Y7.5 C0\r\nG0 Z10 B0\r\n"
         "G0 X1\r\nM8\r\n"},
        {"108: the rotary records add G114", 108,
         nullptr, [](TNcGeneratorState& s) { s.HasRotaryRecords = 1; }, " X1",
         "G0 Z10\r\nM05\r\nM09\r\nT4 M6\r\nG114 K=P781 B0 L2\r\nE18000 M3\r\nG0 X5 Y7.5\r\nG0 Z10 B0\r\nG0 X1\r\nM8\r\n"},
        {"109: never G114", 109, nullptr, [](TNcGeneratorState& s) { s.HasRotaryRecords = 1; }, " X1",
         "G0 Z10\r\nM05\r\nM09\r\nT4 M6\r\nE18000 M3\r\nG0 X5 Y7.5\r\nG0 Z10 B0\r\nG0 X1\r\nM8\r\n"},
        {"20: the N label without block numbers", 20, nullptr, nullptr, " X1",
         "G0 Z10\r\nM05\r\nM09\r\nN4 T4 M6\r\nP2000=18000 M03\r\nG4 X3\r\nG0 X50 Y60\r\nG0 X1\r\nM8\r\n"},
        {"19: the old tool once, the new one twice", 19, nullptr, nullptr, " X1",
         "M6 T3\r\nG0 Z10\r\nM6 T4\r\nM101 T4\r\nG56\r\nS18000\r\nG0 X1\r\n"},
        {"77: no measuring and no zero offset by ToolMeasuring 3", 77,
         [](TNcParamBlock& b) { b.ToolMeasuring = 3; }, nullptr, " X1",
         "M9\r\nG0 Z10\r\nT4 M6\r\nS18000 M3\r\nG0 X50 Y60\r\nG0 X1\r\n"},
        {"77: load cell and G54 P1", 77,
         [](TNcParamBlock& b) {
             b.ToolMeasuring = 2;
             b.ZeroOffsetChoice = 3;
         }, nullptr,
         " X1", "M9\r\nG0 Z10\r\nT4 M6\r\nG188\r\nG79\r\nG54 P1\r\nS18000 M3\r\nG0 X50 Y60\r\nG0 X1\r\n"},
        {"27: the code 4 apart from the call", 27,
         [](TNcParamBlock& b) { b.DialectRecords[27].ToolChangeCode = 4; }, nullptr, " X1",
         "G0 Z10. M5\r\nM9\r\nM00\r\nT4\r\nG43 H4 Z10.\r\nS18000 M3\r\nG0 X50. Y60. Z3.\r\n"},
        {"25: a drill head only moves and keeps the spindle tool", 25,
         nullptr, [](TNcGeneratorState& s) { s.NextToolNumber = 1001; }, " X1", "G0 X1\r\n"},
        {"25: the tool called by its whole name", 25,
         [](TNcParamBlock& b) { b.DialectRecords[25].ToolChangeCode = 2; },
         [](TNcGeneratorState& s) { s.ToolName = "V-CUTTER 90 DEGREES FOR ALUMINIUM SHEETS "; },
         " X1", "G00 Z-10.\r\nG00 CV-CUTTER 90 DEGREES FOR ALUMINIUM SHEETS\r\nG97 S18000\r\nG0 X1\r\n"},
        {"81: compensation off first, drill-head numbers changed as any", 81,
         nullptr, [](TNcGeneratorState& s) {
             s.CompensationActive = 1;
             s.NextToolNumber = 1001;
         },
         " X1", "G40\r\nG00 Z-10.\r\nG00 T1001\r\nG97 S18000\r\nG0 X1\r\n"},
        {"81: the name without its trailing blanks", 81,
         [](TNcParamBlock& b) { b.DialectRecords[81].ToolChangeCode = 2; },
         [](TNcGeneratorState& s) { s.ToolName = "ENGRAVER 30   "; }, " X1",
         "G00 Z-10.\r\nG00 CENGRAVER 30\r\nG97 S18000\r\nG0 X1\r\n"},
        {"82: no tool call, the retract upwards", 82, nullptr, nullptr, " X1", "G00 Z10\r\nS18000\r\nG0 X1\r\n"},
    };
    for (const ChangeCase& c : cases) {
        const TNcParamBlock saved = block_;
        if (c.settings) c.settings(block_);
        auto s = State(c.dialect);
        if (c.before) c.before(*s);
        WriteToolChange(c.position, *s);
        EXPECT_EQ(test::Visible(test::BufferedText(*s)), test::Visible(c.blocks)) << c.what;
        block_ = saved;
    }
}

// The tool taken; the coolant word due at the next feed move where the sequence sets it
// after its last coolant block; the last feed cleared (or 0.85 m/min) where it says so.
TEST_F(CycleChangeTest, StateAfterTheChange) {
    const struct {
        int dialect;
        int32_t tool;
        uint8_t coolantPending;
        float lastFeed;
    } cases[] = {{25, 4, 0, 2.0f}, {84, 4, 0, 2.0f}, {87, 4, 0, 0.0f}, {2, 4, 1, 0.85f},
                 {45, 4, 0, 2.0f}, {82, 4, 0, 2.0f}, {61, 4, 0, 0.0f}, {19, 4, 1, 2.0f}};
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        s->CoolantPending = 0;
        s->LastFeed = 2.0f;
        WriteToolChange(" X1", *s);
        EXPECT_EQ(s->CurrentToolNumber, c.tool) << c.dialect;
        EXPECT_EQ(s->CurrentSpeed, 18000.0f) << c.dialect;
        EXPECT_EQ(s->CoolantPending, c.coolantPending) << c.dialect;
        EXPECT_EQ(s->LastFeed, c.lastFeed) << c.dialect;
    }
}

// A change that writes no positioning (45) or stands over the start position at its end
// (39, 84, 91, 108, 109): the next move must carry X and Y of the new contour, even where
// one of them equals that of the last position.
TEST_F(CycleChangeTest, ChangesThatDoNotEndOverThePositionForgetTheLastXAndY) {
    for (int dialect : {45, 39, 84, 91, 108, 109}) {
        auto s = State(dialect);
        s->ApproachTarget.X = 20.0f;
        const NcText p = WritePositioningBlock(s->ApproachTarget, *s);
        WriteToolChange(p, *s);
        if (ChangeEndsOverStartPosition(dialect)) {
            // After the start position the change goes to the position in both X and Y,
            // though X is that of the last position.
            const std::string text = test::BufferedText(*s);
            const size_t start = text.find("X5");
            const size_t move = start == std::string::npos ? start : text.find("\nG0 X20", start);
            EXPECT_NE(move, std::string::npos) << dialect << text;
            if (move != std::string::npos) {
                const std::string line = text.substr(move, text.find('\n', move + 1) - move);
                EXPECT_NE(line.find(" Y60"), std::string::npos) << dialect << text;
            }
        }
        EXPECT_EQ(float(s->LastPosition.X), kNoPosition) << dialect;
        EXPECT_EQ(float(s->LastPosition.Y), kNoPosition) << dialect;
        const std::string next = WritePositioningBlock(s->ApproachTarget, *s).str();
        EXPECT_NE(next.find(" X20"), std::string::npos) << dialect << next;
        EXPECT_NE(next.find(" Y60"), std::string::npos) << dialect << next;
    }
}

// Dialect 25 calls a drill head (above 1000) from the feed block: until then every
// positioning only moves, and the tool in the spindle and its path sum stay.
TEST_F(CycleChangeTest, Dialect25KeepsTheSpindleToolWhileADrillHeadIsAsked) {
    auto s = State(25);
    s->NextToolNumber = 1001;
    s->PathUsed = 250.0;
    WriteToolChange(" X1", *s);
    WriteToolChange(" X2", *s);
    EXPECT_EQ(test::BufferedText(*s), "G0 X1\r\nG0 X2\r\n");
    EXPECT_EQ(s->CurrentToolNumber, 3);
    EXPECT_EQ(s->CurrentSpeed, 18000.0f);
    EXPECT_EQ(s->PathUsed, 250.0);
}

// Dialect 82 calls no tool, yet the new tool starts its path sum at zero.
TEST_F(CycleChangeTest, Dialect82StartsTheNewToolsPathAtZero) {
    auto s = State(82);
    s->PathUsed = 250.0;
    WriteToolChange(" X1", *s);
    EXPECT_EQ(s->PathUsed, 0.0);
    EXPECT_EQ(s->CurrentToolNumber, 4);
}

// Dialect 61 preselects the tool after the current one of the pass's tool list.
TEST_F(CycleChangeTest, Dialect61PreselectsTheNextToolOfTheList) {
    auto s = State(61);
    const uint16_t numbers[] = {3, 4, 9};
    for (int i = 0; i < 3; ++i) s->ToolList[i].WSt = numbers[i];
    s->ToolCount = 3;
    s->ToolIndex = 1;
    WriteToolChange(" X1", *s);
    const std::string text = test::BufferedText(*s);
    EXPECT_NE(text.find("G00 G58 G43 X1 H4 T9 M8\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("T4"), std::string::npos) << text;
}

}  // namespace
}  // namespace zevo
