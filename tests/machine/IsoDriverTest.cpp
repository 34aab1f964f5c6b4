// The DIN/ISO program driver through the dispatcher: words, blocks, the dialects' programs
// (compared with checked-in programs and read by LinuxCNC's interpreter "rs274 -g") and a
// program that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ToolRecord.h"
#include "machine/IsoDriver.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRunContext.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// One entry of a test's tool list. Open spreads it into a full TToolRecord: the number becomes WSt
// and part of the name, rpm becomes Spd, and the other fields get the same fixed values for each
// tool.
struct Tool {
    uint16_t number;
    float rpm;
};

class IsoDriverTest : public test::ProgramFolderTest {
protected:
    // CalcErrorCode is a global, so a code set by an earlier test would still stand here; it is
    // cleared before the test and again in TearDown.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OpenMessageFile();
        CalcErrorCode = 0;
    }
    // A failing ASSERT leaves the test body before its CloseMachine, but gtest still calls
    // TearDown. The dispatcher is therefore reset here, ahead of the base class's clean-up.
    void TearDown() override {
        ResetMachineDispatcher();
        CalcErrorCode = 0;
        ProgramFolderTest::TearDown();
    }

    // The common machine of the tests, where only the dialect varies. The end position is given as
    // it appears in the program: EndZ 5 comes out as "G0 Z5". MoveMachine takes Z as a depth
    // instead, so the same height is -5 there.
    TMachineRecord Machine(int16_t dialect) {
        TMachineRecord m{};
        m.MachineType = kMachineDinIso;
        m.IsoDialect = dialect;
        m.OutputFileName = Path("prog.nc");
        m.SpindleControl = 'J';
        m.AuxiliaryOutput1 = 'J';
        m.ToolChanger = 'J';
        m.EndZ = 5.0f;
        m.EndX = 0.0f;
        m.EndY = 0.0f;
        m.TravelX = 600.0f;
        m.TravelY = 400.0f;
        m.TravelZ = 100.0f;
        m.CurrentZeroPoint = 1;
        return m;
    }
    // Starts a run with a fresh tool array, so nothing of an earlier run's list remains. The list
    // must not be longer than kRunToolCount. The dispatcher gets the address of context_, which is
    // a member so that it outlives the machine calls of the test body.
    void Open(const TMachineRecord& m, const std::vector<Tool>& tools) {
        context_.Tools = std::make_unique<TToolRecord[]>(kRunToolCount);
        context_.ToolCount = static_cast<int16_t>(tools.size());
        for (size_t i = 0; i < tools.size(); ++i) {
            TToolRecord& t = context_.Tools[i];
            t = TToolRecord{};
            t.Name = "Fraeser " + std::to_string(tools[i].number);
            t.WSt = tools[i].number;
            t.Spd = tools[i].rpm;
            t.FEt = 2.5f;
            t.Off = 5.0f;
            t.VXY = 1.2f;
            t.EVZ = 0.6f;
        }
        OpenMachine(m, &context_);
    }
    // The program's lines (without CR LF); the date of the head line as "DATE".
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        std::istringstream in(Program());
        std::string line;
        while (std::getline(in, line)) {
            // getline removes only the LF, so the CR must still be at the end. EXPECT is used
            // because gtest's ASSERT macros need a function that returns void; the CR is then
            // removed only if it is there.
            EXPECT_TRUE(!line.empty() && line.back() == '\r') << "a line ends with CR LF: " << line;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // Reads prog.nc and no other name: a test that sets another OutputFileName has to read its
    // file itself. The date is replaced because it differs from run to run and would spoil the
    // comparison with fixed texts.
    std::string Program() {
        static const std::regex date(R"(\d\d\.\d\d\.\d\d\d\d:\d\d:\d\d)");
        return std::regex_replace(test::ReadFileText(Path("prog.nc")), date, "DATE");
    }
    // The line that a run of one feed move after the settings writes for it.
    std::string FeedLine(int16_t dialect, float feed, float rpm, float x) {
        // The tool is listed with 0 rpm, so a spindle word in the result comes from the rpm
        // argument. The function closes the run but does not reset the dispatcher; its caller does
        // that between cases.
        TMachineRecord m = Machine(dialect);
        Open(m, {{1, 0}});
        SetSpindleSpeed(m, rpm);
        SetFeedXY(m, feed);
        MoveMachine(m, false, x, 0, 0);
        CloseMachine(m, 0);
        // Dialect 9 writes its feed as a separate VEL line, the others as a word in the G1 line,
        // so the first line of either kind is the answer. If there is none, the whole program is
        // returned to make the failure readable.
        for (const std::string& l : Lines())
            if (l.find("G1 X") != std::string::npos || l.find(" VEL ") != std::string::npos) return l;
        return "(no feed line) " + Program();
    }
    TPathRunContext context_;
};

TEST_F(IsoDriverTest, NumbersDropTrailingZerosAndFollowTheDialect) {
    struct Case {
        int16_t dialect;
        double value;
        const char* text;
    };
    // The rows pin three rules. Values are rounded to the written decimals, and a rounded zero
    // loses its sign (-0.0004 gives "0"). Dialect 4 keeps the point on whole numbers (7 gives
    // "7."). Dialect 9 writes thousandths as integers (-0.25 gives "-250").
    const Case cases[] = {
        {0, 12.25, "12.25"},  {0, 12.5, "12.5"},   {0, 12.0, "12"},     {0, 0.0, "0"},    {0, -3.125, "-3.125"},
        {0, 0.05, "0.05"},    {0, 100.0, "100"},   {0, -0.0004, "0"},   {4, 7.0, "7."},   {4, 7.5, "7.5"},
        {9, 1.5, "1500"},     {9, -0.25, "-250"},  {13, 600.0, "600"},  {0, 123456.75, "123456.75"},
    };
    for (const Case& c : cases) EXPECT_EQ(IsoNumber(c.dialect, c.value), c.text) << c.dialect << " " << c.value;
}

TEST_F(IsoDriverTest, FeedSpindleAndToolWordsFollowTheDialect) {
    struct Case {
        int16_t dialect;
        float feed, rpm;
        const char* word;
    };
    // The feed is passed in mm/s. 10 becomes F600 in mm/min for dialect 0, F0.6 in m/min for
    // dialect 3, and stays F10 for dialect 13; dialect 9 multiplies by 1000. Dialect 4 writes the
    // speed as a percentage: 13500 gives S25 and 27000 gives S50, so 100 stands for 54000, and
    // 60000 is held at S100.
    const Case cases[] = {
        {0, 10.0f, 0, " F600"},      {13, 10.0f, 0, " F10"},         {4, 10.0f, 13500, " S25"},
        {4, 10.0f, 60000, " S100"},  {4, 10.0f, 27000, " S50"},      {3, 10.0f, 0, " F0.6"},      {7, 10.0f, 1000, " G11 S1000"}, {7, 10.0f, 0, " G11 F600"},
        {9, 20.0f, 0, "VEL 20000"},  {0, 10.0f, 18000, " S18000 F600"},
    };
    for (const Case& c : cases) {
        const std::string line = FeedLine(c.dialect, c.feed, c.rpm, 5.0f);
        EXPECT_NE(line.find(c.word), std::string::npos) << "dialect " << c.dialect << ": " << line;
        ResetMachineDispatcher();
    }
    // A feed of 0 is written as 0.01 m/min.
    TMachineRecord m0 = Machine(0);
    // The first move uses up the feed of 10, so the change to 0 has to appear in the second block.
    // 0.01 m/min is 10 mm/min, hence F10 after X2.
    Open(m0, {});
    SetFeedXY(m0, 10.0f);
    MoveMachine(m0, false, 1, 0, 0);
    SetFeedXY(m0, 0.0f);
    MoveMachine(m0, false, 2, 0, 0);
    CloseMachine(m0, 0);
    EXPECT_NE(Program().find("G1 X2 F10\r\n"), std::string::npos) << Program();
    // Tools from 1000 on are "TT" in dialect 6.
    for (const auto& [tool, word] : {std::pair{1005, "TT5"}, {1234, "TT234"}, {999, "T999"}}) {
        // The number after "TT" is the tool number less 1000: 1005 gives TT5 and 1234 gives TT234,
        // while 999 is still a plain T999. The run has no moves, so the tool line must be written
        // even for an empty path.
        TMachineRecord m = Machine(6);
        Open(m, {{static_cast<uint16_t>(tool), 0}});
        CloseMachine(m, 0);
        EXPECT_NE(Program().find("M3 " + std::string(word) + "\r\n"), std::string::npos) << Program();
    }
}

TEST_F(IsoDriverTest, DialectElevenExchangesYAndZAndDialectNineNumbersEveryLine) {
    TMachineRecord m = Machine(11);
    Open(m, {{1, 0}});
    SetFeedXY(m, 10.0f);
    MoveMachine(m, false, 1, 2, 3);
    CloseMachine(m, 0);
    bool found = false;
    // rfind with position 0 tests whether the line starts with the text. The depth 3 passed as Z
    // comes out as Y-3: the axis letters are exchanged, and the sign change stays with the depth.
    for (const std::string& l : Lines()) found = found || l.rfind("G1 X1 Z2 Y-3", 0) == 0;
    EXPECT_TRUE(found) << Program();

    m = Machine(9);
    Open(m, {{1, 12000}});
    SetFeedXY(m, 10.0f);
    MoveMachine(m, true, 1, 1, -5);
    MoveMachine(m, false, 1, 1, 1);
    CountMachineBlock(m);
    MoveMachine(m, false, 2, 1, 1);
    CloseMachine(m, 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_GT(lines.size(), 8u);
    // The numbers have to rise strictly, but gaps are allowed. The first line is compared with 0
    // because it has no predecessor.
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].rfind("N", 0), 0u) << "line " << i << ": " << lines[i];
        EXPECT_GT(std::atoi(lines[i].c_str() + 1), i == 0 ? 0 : std::atoi(lines[i - 1].c_str() + 1));
    }
    EXPECT_EQ(lines[0], "N1 IMF_PBL");
    EXPECT_EQ(lines[1], "N2 ; DATE ");
}

TEST_F(IsoDriverTest, FeedBlocksWriteOnlyWhatChanged) {
    TMachineRecord m = Machine(0);
    Open(m, {{1, 12000}});
    SetFeedXY(m, 10.0f);
    MoveMachine(m, true, 0, 0, -5);  // the start is (0, 0): only Z
    MoveMachine(m, false, 0, 0, 1);
    MoveMachine(m, false, 0, 0, 1);  // the same point: nothing, not even the feed below
    SetFeedXY(m, 20.0f);
    // 1.0004 is written as 1, the height the tool already has, so no block results. The new feed
    // of 20 stays pending until the next block that is written, which is "G1 X5 F1200".
    MoveMachine(m, false, 0, 0, 1.0004f);
    MoveMachine(m, false, 5, 0, 1);  // the feed change and the X word alone
    MoveMachine(m, false, 5, -0.0004f, 1);
    // The count puts N2 on the next written line only: X6 carries it, X7 does not.
    CountMachineBlock(m);
    MoveMachine(m, false, 6, 0, 1);
    MoveMachine(m, false, 7, 0, 1);
    CloseMachine(m, 0);
    // The end of the run also writes only what changed: after the retract to Z5 the return to the
    // end position (0, 0) needs just "G0 X0", as Y is 0 already.
    const std::vector<std::string> expected = {
        "N1 T1 G17 S12000 M6", "G0 G40 G90 X0 Y0", "G0 Z5", "G1 Z-1 F600 M8", "G1 X5 F1200",
        "N2 G1 X6",            "G1 X7",            "M9",    "S0",             "G0 Z5",
        "G0 X0", "M30",
    };
    std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "( DATE )");
    lines.erase(lines.begin(), lines.begin() + 5);  // the head and the four tool lines
    EXPECT_EQ(lines, expected) << Program();
}

TEST_F(IsoDriverTest, ToolListsAndToolChanges) {
    // No tool: no tool lines, and the first rapid move writes no change.
    TMachineRecord m = Machine(0);
    Open(m, {});
    MoveMachine(m, true, 3, 4, -5);
    CloseMachine(m, 0);
    std::vector<std::string> lines = Lines();
    // An ASSERT, because lines[3] is read below and a shorter program would be indexed past its
    // end.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "N1 T0 G17 S0 M6");
    EXPECT_EQ(lines[3], "G0 X3 Y4 Z5");

    // A change is written with the next rapid move; dialect 10 skips the retract once.
    m = Machine(10);
    Open(m, {{1, 1000}, {2, 2000}});
    ChangeMachineTool(1, m);
    MoveMachine(m, true, 1, 1, -5);
    ChangeMachineTool(2, m);
    MoveMachine(m, true, 2, 2, -5);
    CloseMachine(m, 0);
    lines = Lines();
    // Drops the nine lines ahead of the first block, so that the comparison starts at "N1 %1". A
    // change to this dialect's head or tool list moves this count.
    lines.erase(lines.begin(), lines.begin() + 9);
    const std::vector<std::string> expected = {"N1 %1",  "G0 G90 X0 Y0", "T1 S1000 M3",    "G0 X1 Y1 Z5",
                                               "G0 Z5",  "M6",           "T2 S1000 M3",    "G0 X2 Y2",
                                               "M9",     "M5",           "G0 X0 Y0",       "M30"};
    EXPECT_EQ(lines, expected) << Program();
}

TEST_F(IsoDriverTest, DialectOneEndsEveryLineWithAStar) {
    TMachineRecord m = Machine(1);
    // This name shows where the program name comes from: "work.nc" gives "%work", the file name
    // without folder and extension. It is also why the text is read directly and not through
    // Program.
    m.OutputFileName = Path("work.nc");
    Open(m, {{1, 1000}});
    MoveMachine(m, false, 1, 2, 3);
    CloseMachine(m, 0);
    const std::string text = test::ReadFileText(Path("work.nc"));
    std::istringstream in(text);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        EXPECT_GE(line.size(), 3u);
        EXPECT_EQ(line.substr(line.size() - 3), " *\r") << line;
    }
    EXPECT_GT(count, 5);
    EXPECT_NE(text.find("%work G71 *\r\n"), std::string::npos);
    EXPECT_NE(text.find("N9999 %work G71 *\r\n"), std::string::npos);
}

TEST_F(IsoDriverTest, AProgramLargerThanTheBufferIsCompleteAndInOrder) {
    TMachineRecord m = Machine(0);
    Open(m, {});
    SetFeedXY(m, 10.0f);
    // X rises by 1 with each move and so doubles as a sequence number: a lost, repeated or
    // misplaced part of the output breaks the count below.
    for (int i = 1; i <= 3000; ++i) MoveMachine(m, false, static_cast<float>(i), 0, 1);
    EXPECT_FALSE(test::PosixFileExists(Path("prog.nc"))) << "no part of a program stands under its name";
    CloseMachine(m, 0);
    const std::vector<std::string> lines = Lines();
    int next = 1;
    for (const std::string& l : lines) {
        const size_t x = l.find("G1 X");
        if (x == std::string::npos) continue;
        // The 4 skips the characters of "G1 X", so atoi starts at the X value and stops at the
        // next blank. After 3000 matches next stands at 3001.
        EXPECT_EQ(std::atoi(l.c_str() + x + 4), next) << l;
        ++next;
    }
    EXPECT_EQ(next, 3001);
    EXPECT_EQ(lines.back(), "M30");
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(IsoDriverTest, AProgramThatCannotBeWrittenIsReportedOnceAndLeavesNoFile) {
    // The target's folder does not exist: the create fails.
    TMachineRecord m = Machine(0);
    m.OutputFileName = Path("missing/prog.nc");
    Open(m, {{1, 1000}});
    for (int i = 1; i <= 2000; ++i) MoveMachine(m, false, static_cast<float>(i), 0, 1);
    EXPECT_TRUE(script::BoxesShown().empty()) << "the failure is shown at the end of the run";
    // The answer has to be queued before CloseMachine, since that call shows the box and the test
    // has no user to press OK.
    script::PushBoxAnswer(platform::IDOK);
    CloseMachine(m, 0);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    // A failed run must still be ended completely: no driver state may remain, or the Open further
    // down would not start from a clean one.
    EXPECT_EQ(CurrentIsoState(), nullptr);
    EXPECT_FALSE(test::PosixFileExists(Path("missing/prog.nc")));

    // An older program under the name stays whole when the new one cannot be written.
    test::WriteFileText(Path("old.nc"), "G0 X1\r\nM30\r\n");
    // The new program is first written to the target's name with "~" added. A folder of that name
    // blocks it, so the run fails before old.nc is touched.
    ASSERT_EQ(mkdir(Path("old.nc~").c_str(), 0755), 0);  // the temporary cannot be created
    m.OutputFileName = Path("old.nc");
    Open(m, {{1, 1000}});
    MoveMachine(m, false, 1, 0, 1);
    BeginCommandMessages();
    script::PushBoxAnswer(platform::IDOK);
    CloseMachine(m, 0);
    // BoxesShown adds up over the whole test: one box from the first run and one from this run.
    EXPECT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(test::ReadFileText(Path("old.nc")), "G0 X1\r\nM30\r\n");
}

TEST_F(IsoDriverTest, TheOptionalStopRetractsAndRestarts) {
    TMachineRecord m = Machine(0);
    Open(m, {{1, 12000}});
    SetFeedXY(m, 10.0f);
    MoveMachine(m, true, 1, 1, -5);
    MoveMachine(m, false, 1, 1, 2);
    WriteMachineOptionalStop(m);
    CloseMachine(m, 0);
    const std::string p = Program();
    // The search text spans several whole lines, so it fixes their order too: spindle and coolant
    // go off before the retract, M01 comes at the safe height, and both are switched on again
    // after it.
    EXPECT_NE(p.find("G1 Z-2 F600 M8\r\nM05\r\nM09\r\nG0 Z5\r\nM01\r\nM8\r\nM03\r\n"), std::string::npos)
        << "the coolant that M09 switched off comes on again: " << p;
}

// ---- The dialects' programs -----------------------------------------------------------------

struct PathPoint {
    // The values are stored as MoveMachine gets them, so z is a depth: -5 lies above the
    // workpiece, and 1.5 lies below its surface.
    bool rapid;
    float x, y, z;
};

// A run of two tools: a square contour in two passes, 3D points, an optional stop between
// the repeats, then the second tool. Z in machine coordinates (depth positive).
std::vector<PathPoint> WriteRun(const TMachineRecord& m, const std::function<void()>& open) {
    std::vector<PathPoint> path;
    // Each move goes to the driver and into the path in one step, so the expected points cannot
    // drift from the ones that were sent. Moves the driver adds by itself, such as the retract at
    // the end, are not in the path.
    auto move = [&](bool rapid, float x, float y, float z) {
        MoveMachine(m, rapid, x, y, z);
        path.push_back({rapid, x, y, z});
    };
    open();
    for (int repeat = 0; repeat < 2; ++repeat) {
        if (repeat == 1) WriteMachineOptionalStop(m);
        ChangeMachineTool(1, m);
        SetSpindleSpeed(m, 12000);
        for (int pass = 1; pass <= 2; ++pass) {
            CountMachineBlock(m);
            // The slower feed is for the plunge alone. SetFeedXY takes over once the depth is
            // reached, so each pass makes the driver switch feeds in both directions.
            SetFeedZ(m, 5.0f);
            move(true, 10, 10, -5);
            // The two passes go to depths 1.5 and 3. With the plunge and four sides, each pass has
            // five feed moves, which makes 20 over both repeats.
            move(false, 10, 10, 1.5f * static_cast<float>(pass));
            SetFeedXY(m, 20.0f);
            move(false, 40, 10, 1.5f * static_cast<float>(pass));
            move(false, 40, 30.25f, 1.5f * static_cast<float>(pass));
            move(false, 10, 30.25f, 1.5f * static_cast<float>(pass));
            move(false, 10, 10, 1.5f * static_cast<float>(pass));
            move(true, 10, 10, -5);
        }
    }
    CountMachineBlock(m);
    ChangeMachineTool(2, m);
    SetSpindleSpeed(m, 18000);
    SetFeedXY(m, 15.0f);
    move(true, 50, 50, -5);
    // Five points on a circle of radius 8 around (50, 50), at angles from 0 to 1.6 rad and depths
    // from 0.5 to 1.5. X, Y and Z change together here, unlike in the contour. They bring the run
    // to 25 feed moves.
    for (int i = 0; i <= 4; ++i) {
        const float a = static_cast<float>(i) * 0.4f;
        move(false, 50 + 8 * std::cos(a), 50 + 8 * std::sin(a), 0.5f + 0.25f * static_cast<float>(i));
    }
    CloseMachine(m, 0);
    return path;
}

// A point as rs274 reports it, with Z pointing up, so the sign is opposite to that of PathPoint.
struct Position {
    double x, y, z;
};

// The end points of rs274's canonical calls of one kind ("STRAIGHT_FEED(").
std::vector<Position> CanonicalEnds(const std::string& canon, const std::string& call) {
    std::vector<Position> ends;
    std::istringstream lines(canon);
    std::string line;
    while (std::getline(lines, line)) {
        // The call may stand anywhere in the line, since other columns come before it. The search
        // text includes the opening bracket, so the numbers begin right behind the match.
        const size_t p = line.find(call);
        if (p == std::string::npos) continue;
        Position e{};
        // A call without three readable numbers is left out. The caller notices feed moves lost
        // this way because it compares the number of points first.
        if (std::sscanf(line.c_str() + p + call.size(), "%lf, %lf, %lf", &e.x, &e.y, &e.z) == 3) ends.push_back(e);
    }
    return ends;
}

TEST_F(IsoDriverTest, EveryDialectWritesItsCheckedInProgramAndRs274ReadsTheGCodeOnes) {
    // Only an exit code of -1 counts as "not started"; what rs274 makes of the empty input does
    // not matter. Without this check, a missing program would look like a failure in the dialects.
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    int rows = 0;
    test::ForEachFixtureRow(test::FixturePath("iso/dialects.txt"), [&](std::istringstream& row) {
        int dialect = -1;
        std::string file, rs274;
        row >> dialect >> file >> rs274;
        // Counted before the checks, because a failing ASSERT or the return below leaves only this
        // row's lambda and the loop goes on with the next row.
        ++rows;
        SCOPED_TRACE("dialect " + std::to_string(dialect));
        TMachineRecord m = Machine(static_cast<int16_t>(dialect));
        // Moves the end position away from the origin, so that the final check on the last
        // traverse cannot be met by a program that merely returns to X0 Y0.
        m.EndX = 5;
        m.EndY = 5;
        const std::vector<PathPoint> path = WriteRun(m, [&] { Open(m, {{1, 12000}, {2, 18000}}); });
        const std::string written = Program();
        EXPECT_EQ(written, test::ReadFileText(test::FixturePath("iso/" + file)));
        if (rs274 != "reads") {
            // The table names the line rs274 refuses: the program is not read whole.
            const test::ToolRun refused = test::RunRs274({"rs274", "-g", Path("prog.nc"), Path("canon.txt")}, false);
            // A refusal is expected here, so success is the failure: it shows that the table's
            // entry is out of date and that the full comparison below should apply to this
            // dialect.
            EXPECT_NE(refused.exitCode, 0) << "rs274 now reads dialect " << dialect << ": mark it \"reads\"";
            return;
        }

        // Both tools of the run must be in the table for the tool changes to work. Their length
        // offset is Z0, so the reported heights can be compared with the path directly.
        test::WriteFileText(Path("tool.tbl"), "T1 P1 D6 Z0\nT2 P2 D3 Z0\n");
        const test::ToolRun run =
            test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("prog.nc"), Path("canon.txt")}, false);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string canon = test::ReadFileText(Path("canon.txt"));
        // Leaving out the first letter matches both "Error" and "error".
        ASSERT_EQ(canon.find("rror"), std::string::npos) << canon;
        // The feed moves of the path, Z negated (each moves: no two in a row go to one point).
        std::vector<Position> expected;
        for (const PathPoint& p : path)
            if (!p.rapid) expected.push_back({p.x, p.y, -p.z});
        const std::vector<Position> got = CanonicalEnds(canon, "STRAIGHT_FEED(");
        ASSERT_EQ(got.size(), expected.size()) << canon;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 0.001) << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 0.001) << i;
            EXPECT_NEAR(got[i].z, expected[i].z, 0.001) << i;
        }
        // Every rapid target of the run is reached by a traverse, and the last one is the end position.
        const std::vector<Position> traverses = CanonicalEnds(canon, "STRAIGHT_TRAVERSE(");
        ASSERT_FALSE(traverses.empty());
        // Rapid moves are not compared one by one. The path holds the same point twice where one
        // pass ends and the next begins, which gives no second block, and the driver adds
        // traverses of its own. So each target must only occur somewhere.
        for (const PathPoint& p : path) {
            if (!p.rapid) continue;
            bool reached = false;
            // The path's z is a depth and the traverse's z a height, so equal points have z values
            // that add up to 0: -5 in the path matches 5 here.
            for (const Position& t : traverses)
                reached = reached || (std::abs(t.x - p.x) < 0.001 && std::abs(t.y - p.y) < 0.001 &&
                                      std::abs(t.z + p.z) < 0.001);
            EXPECT_TRUE(reached) << p.x << " " << p.y << " " << p.z;
        }
        EXPECT_NEAR(traverses.back().x, 5.0, 0.001);
        EXPECT_NEAR(traverses.back().y, 5.0, 0.001);
        EXPECT_NEAR(traverses.back().z, 5.0, 0.001);
    });
    // A dialect added to the driver without a row in the table fails here instead of going
    // untested.
    EXPECT_EQ(rows, kIsoDialectCount);
}

}  // namespace
}  // namespace zevo
