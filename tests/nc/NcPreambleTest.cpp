// The preamble and the program end of NC programs: the header of every dialect, the
// program starts of the ISO and Fanuc-type controllers and the end of every dialect for
// one two-tool path, each compared with its checked-in transcript
// (tests/fixtures/nc/programs), the rules of single dialects, and the extra NC lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/TimeFormat.h"
#include "nc/NcGenerator.h"
#include "nc/NcPreamble.h"
#include "nc/NcProgramEnd.h"
#include "nc/NcTestSupport.h"
#include "nc/PathSurvey.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/VectorFiles.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

using test::Typed;
using test::Then;

namespace script = platform::script;
using test::Rec;

// ---- The fixed path ---------------------------------------------------------------------------

struct HeaderTool {
    int number;
    float cuttingRadius, tipRadius, flankAngle, ballRadius;
    float feed, plungeFeed, depth, clearance, speed;
    const char* name;  // at most 10 characters
};

const HeaderTool kVCutter{3, 3.0f, 0.1f, 30.0f, 0.0f, 1.2f, 0.4f, 0.2f, 5.0f, 18000.0f, "V-Stichel"};
const HeaderTool kBallMill{12, 2.0f, 0.0f, 0.0f, 1.5f, 2.5f, 0.5f, 1.5f, 3.0f, 12000.0f, "Kugel 3"};

std::vector<TVectorRecord> HeaderOf(const HeaderTool& t) {
    return {Rec(op::ToolGeometry, t.cuttingRadius, t.tipRadius, t.flankAngle), Rec(op::ToolBall, t.ballRadius, 0, 0),
            test::ToolNameRecord(op::ToolName1, t.name), Rec(op::ToolFunction, 0.0f, 0.0f, t.plungeFeed),
            Rec(op::ToolFeed, t.feed, t.depth, t.clearance),
            Rec(op::ToolSpeed, t.speed, 0.0f, static_cast<float>(t.number))};
}

// Two tools, each cutting a square; the first move is the contour start at (20, 15).
std::vector<TVectorRecord> TwoToolPath() {
    return test::Joined({HeaderOf(kVCutter), test::SquareContour(20, 15, 30), HeaderOf(kBallMill),
                         test::SquareContour(70, 40, 10)});
}

std::string FixedDateTime() { return "24.12.12  14:03:05 h "; }

class NcPreambleTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
        block_.SafeZ = 10.0f;
        block_.StartX = 5.0f;
        block_.StartY = 7.5f;
        block_.EndX = 100.0f;
        block_.EndY = 50.0f;
        block_.CoolantOn = 1;
        NcDateTimeTestSeam = FixedDateTime;
    }
    void TearDown() override {
        NcDateTimeTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // A pass state for the dialect with the path surveyed, as the driver hands it to the
    // preamble.
    std::unique_ptr<TNcGeneratorState> Surveyed(int dialect, const std::vector<TVectorRecord>& path = TwoToolPath()) {
        test::WriteRecordFile(Path("PATH.TMP"), path);
        auto s = test::MakeNcState(dialect, block_);
        SurveyPathFile(*s);
        return s;
    }
    // The preamble alone, as text.
    std::string Preamble(int dialect) {
        last_ = Surveyed(dialect);
        WriteNcPreamble(*last_);
        return test::BufferedText(*last_);
    }
    // The end alone, after a preamble, from the last cut at (40, 25), 1.5 deep.
    std::string End(int dialect) {
        last_ = Surveyed(dialect);
        WriteNcPreamble(*last_);
        last_->BufferFill = 0;
        last_->LastPosition = TVectorRecord{op::Point, 40.0f, 25.0f, 1.5f};
        WriteNcProgramEnd(*last_);
        return test::BufferedText(*last_);
    }
    // The whole program without its main loop: the preamble, then the end as the main
    // loop would leave it, the tool of the second contour at its last point.
    std::string Program(int dialect) {
        last_ = Surveyed(dialect);
        TNcGeneratorState& s = *last_;
        test::OpenNcFile(s);
        WriteNcPreamble(s);
        s.ApproachTarget = TVectorRecord{op::ContourStart, 70.0f, 40.0f, 1.5f};
        s.LastPosition = TVectorRecord{op::Point, 70.0f, 40.0f, 1.5f};
        s.NextToolNumber = kBallMill.number;
        s.CurrentToolNumber = kBallMill.number;
        WriteNcProgramEnd(s);
        return test::CloseNcFile(s);
    }
    TNcParamBlock block_{};
    std::unique_ptr<TNcGeneratorState> last_;
};

bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\r\n") != std::string::npos;
}

// ---- Every dialect against its transcript -------------------------------------------------------

TEST_F(NcPreambleTest, HeaderStartAndEndOfEveryDialectAgainstItsTranscript) {
    test::SetUpDialogScreen();
    for (int dialect = 0; dialect < kNcDialectCount; ++dialect) {
        SCOPED_TRACE(dialect);
        // Dialect 35 offers its extra lines first: left with Esc, four empty lines.
        if (dialect == 35) test::QueueStages({test::Type(27)});
        // Dialect 5 limits the speed to 127 rpm and says so once.
        if (dialect == 5) script::PushBoxAnswer(platform::IDOK);
        const std::string text = Program(dialect);
        if (dialect == 35) test::FinishStages();
        char name[40];
        std::snprintf(name, sizeof name, "programs/dialect-%03d.txt", dialect);
        test::ExpectMatchesFile(test::NcTranscript(text), name);
        EXPECT_EQ(last_->RotaryActive, 0);
        EXPECT_EQ(last_->CurrentToolNumber, last_->NextToolNumber);
    }
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("127"), std::string::npos) << script::BoxesShown()[0].text;
}

// The programs of the dialects whose words LinuxCNC's interpreter reads run in "rs274 -g":
// the first tool is selected, the tool goes to the start position and, at the end, to the
// park position at the safe height. The others (plain language, Siemens, isel,
// controllers with their own framing or words) are checked by their transcripts alone.
TEST_F(NcPreambleTest, ReadableProgramsRunInLinuxCnc) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    test::WriteFileText(Path("tool.tbl"), "T3 P3 D6 Z0\nT12 P12 D3 Z0\n");
    const struct {
        int dialect;
        bool toolCall, startMove, parkMove, endCode;
    } cases[] = {
        {0, true, true, true, true},    {13, true, true, true, false},  {15, true, true, true, true},
        {17, true, true, true, true},   {21, true, true, true, false},  {24, true, true, true, true},
        {26, true, true, true, true},   {27, true, true, true, true},   {28, true, true, true, true},
        {30, false, false, false, false}, {57, true, true, true, true}, {60, false, false, false, true},
        {65, true, true, true, true},   {85, true, true, false, true},  {89, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        std::string program = Program(c.dialect);
        // A dialect without an end code of its own ends where the file ends.
        if (!c.endCode) program += "M2\r\n";
        test::WriteFileText(Path("p.ngc"), program);
        const test::ToolRun run =
            test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("p.ngc"), Path("canon.txt")}, false);
        ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
        const std::string canon = test::ReadFileText(Path("canon.txt"));
        EXPECT_EQ(canon.find("SELECT_TOOL(3)") != std::string::npos, c.toolCall) << canon;
        if (c.startMove) {
            EXPECT_NE(canon.find("STRAIGHT_TRAVERSE(5.0000, 7.5000"), std::string::npos) << canon;
        }
        if (c.dialect == 30) {
            EXPECT_NE(canon.find("STRAIGHT_TRAVERSE(20.0000, 15.0000"), std::string::npos) << canon;
        }
        EXPECT_EQ(canon.find("STRAIGHT_TRAVERSE(100.0000, 50.0000, 10.0000") != std::string::npos, c.parkMove)
            << canon;
    }
}

// Dialect 60 starts without a positioning: its first move must carry X and Y even where the
// contour starts on the X or the Y of the start position, or the machine plunges where it
// happened to stand.
TEST_F(NcPreambleTest, Dialect60ReachesAContourOnAnAxisOfTheStartPosition) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    WriteParamSection(kNcParamSection, &block_, sizeof(TNcParamBlock));
    for (const auto& [x, y] : {std::pair{5.0f, 20.0f}, {30.0f, 7.5f}}) {
        SCOPED_TRACE(x);
        test::WriteRecordFile(Path("PATH.TMP"), test::Joined({HeaderOf(kVCutter), test::SquareContour(x, y, 10)}));
        ASSERT_TRUE(GenerateNcProgram(Path("PATH.TMP"), Path("OUT.NC"), "OUT", 1, 60));
        const std::string program = test::ForLinuxCnc(test::ReadFileText(Path("OUT.NC")), false);
        test::WriteFileText(Path("p.ngc"), program);
        const test::ToolRun run = test::RunRs274({"rs274", "-g", Path("p.ngc"), Path("canon.txt")}, false);
        ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
        const std::vector<test::Rs274Cut> cuts = test::Rs274CutsOf(test::ReadFileText(Path("canon.txt")));
        ASSERT_FALSE(cuts.empty()) << program;
        // The plunge goes down at the contour's start.
        EXPECT_NEAR(cuts.front().x, x, 0.001) << program;
        EXPECT_NEAR(cuts.front().y, y, 0.001) << program;
    }
}

// ---- Header --------------------------------------------------------------------------------------

TEST_F(NcPreambleTest, StandardHeaderOfOneToolWithTheClockFixed) {
    NcDateTimeTestSeam = nullptr;  // the real routine, on the fixed clock
    SetFixedClock(ClockMoment{2012, 12, 24, 14, 3, 5, 0});
    auto s = test::MakeNcState(58, block_);
    s->ToolList = std::make_unique<TToolRecord[]>(kNcToolListSize);
    TToolRecord& tool = s->ToolList[0];
    tool.WSt = 1;
    tool.FrS = 0.1f;
    tool.FWi = 30.0f;
    tool.SnR = 3.0f;
    tool.FEt = 0.2f;
    tool.FrK = 0.0f;
    tool.Name = "V-Stichel 60   ";
    s->ToolCount = 1;
    WriteNcPreamble(*s);
    const std::string text = test::BufferedText(*s);
    size_t fourLines = 0;
    for (int k = 0; k < 4; ++k) fourLines = text.find("\r\n", fourLines) + 2;
    EXPECT_EQ(text.substr(0, fourLines),
              "(ZEVO - CAD/CAM f\xFCr Fr\xE4s-/Graviermaschinen)\r\n"
              "(Ver.: 7.038.3 170812)\r\n"
              "(Export \"WinPC-NC / PC-NC\"  24.12.12  14:03:05 h )\r\n"
              "(T1 FrS=0.1 FWi=30 SnR=3 FEt=0.2  V-Stichel 60)\r\n");
    ClearFixedClock();
}

TEST_F(NcPreambleTest, TheTitleLineSpeaksTheLanguageOfTheMessages) {
    const struct {
        const char* messages;
        const char* title;
    } cases[] = {
        {"ZEVO_DE.TX0", "(ZEVO - CAD/CAM f\xFCr Fr\xE4s-/Graviermaschinen)\r\n"},
        {"ZEVO_EN.TX0", "(ZEVO - CAD/CAM for milling/engraving machines)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages);
        CloseMessageFile();
        std::filesystem::copy_file(Path(c.messages), Path("ZEVO.TX0"), std::filesystem::copy_options::overwrite_existing);
        OpenMessageFile();
        const std::string text = Preamble(58);
        EXPECT_EQ(text.substr(0, text.find("\r\n") + 2), c.title);
    }
}

TEST_F(NcPreambleTest, DialectZeroHeaderFollowsTheRecordOfItsOwnDialect) {
    // The dialect chosen last has the header switched on; dialect 0 itself has it off.
    block_.LastDialect = 58;
    block_.DialectRecords[58].CommentHeader = 1;
    block_.DialectRecords[0].CommentHeader = 2;
    EXPECT_EQ(Preamble(0).find("(ZEVO"), std::string::npos);
    block_.DialectRecords[58].CommentHeader = 2;
    block_.DialectRecords[0].CommentHeader = 1;
    EXPECT_EQ(Preamble(0).rfind("(ZEVO", 0), 0u);
}

TEST_F(NcPreambleTest, CylinderLineByDialectAndRotaryAxis) {
    const auto rotary = [&](int dialect, bool on) {
        block_.CylinderDiameter = 80.0f;
        last_ = Surveyed(dialect);
        last_->RotaryActive = on ? 1 : 0;
        WriteNcPreamble(*last_);
        return test::BufferedText(*last_);
    };
    EXPECT_TRUE(HasLine(rotary(58, true), "(Zylinderdurchmesser:  80.000)"));
    EXPECT_FALSE(HasLine(rotary(58, false), "(Zylinderdurchmesser:  80.000)"));
    // 74 writes it without a rotary axis; 75 only with one.
    EXPECT_TRUE(HasLine(rotary(74, false), ";Zylinderdurchmesser:  80.000"));
    EXPECT_FALSE(HasLine(rotary(75, false), ";Zylinderdurchmesser:  80.000"));
    EXPECT_TRUE(HasLine(rotary(75, true), ";Zylinderdurchmesser:  80.000"));
    // 102 always, in capitals.
    EXPECT_TRUE(HasLine(rotary(102, false), "(ZYLINDERDURCHMESSER:  80.000)"));
    // 53 writes a bracketed raw line and, with the axis, a numbered comment too.
    block_.NumberingMode = 1;
    const std::string maho = rotary(53, true);
    EXPECT_TRUE(HasLine(maho, "[Zylinderdurchmesser:  80.000]"));
    EXPECT_TRUE(HasLine(maho, "N9004 (Zylinderdurchmesser:  80.000)"));
}

TEST_F(NcPreambleTest, MahoNumbersItsHeaderFrom9001AndItsProgramFrom1) {
    block_.NumberingMode = 1;
    const std::string text = Preamble(53);
    EXPECT_EQ(text.rfind("%PM\r\nN9001 (ZEVO", 0), 0u) << text;
    EXPECT_TRUE(HasLine(text, "N9002 (Ver.: 7.038.3 170812)"));
    EXPECT_NE(text.find("N9004 (T3 FrS=0.1"), std::string::npos) << text;
    EXPECT_NE(text.find("N9005 (T12 FrS=0 FrK=1.5"), std::string::npos) << text;
    // The program start is numbered from 1 again.
    EXPECT_NE(text.find(")\r\nN1 G17\r\nN2 G51\r\n"), std::string::npos) << text;
}

TEST_F(NcPreambleTest, ToolLinesLeaveOutAZeroBallRadiusAndTrailingBlanks) {
    const std::string text = Preamble(58);
    EXPECT_TRUE(HasLine(text, "(T3 FrS=0.1 FWi=30 SnR=3 FEt=0.2  V-Stichel)")) << text;
    EXPECT_TRUE(HasLine(text, "(T12 FrS=0 FrK=1.5 FWi=0 SnR=2 FEt=1.5  Kugel 3)")) << text;
}

TEST_F(NcPreambleTest, Dialect37DeclaresTheFeedsAndSpeedOfEveryTool) {
    block_.DialectRecords[37].UseVariables = 1;
    const std::string text = Preamble(37);
    const std::string expected =
        "(T3 FrS=0.1 FWi=30 SnR=3 FEt=0.2  V-Stichel)\r\n(.VorschubXY1 = 1200)\r\n(.VorschubZ_1 = 400)\r\n"
        "(.SpdDrehz__1 = 18000)\r\n(T12 FrS=0 FrK=1.5 FWi=0 SnR=2 FEt=1.5  Kugel 3)\r\n(.VorschubXY2 = 2500)\r\n"
        "(.VorschubZ_2 = 500)\r\n(.SpdDrehz__2 = 12000)\r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    block_.DialectRecords[37].UseVariables = 2;
    EXPECT_EQ(Preamble(37).find(".Vorschub"), std::string::npos);
}

TEST_F(NcPreambleTest, SiemensHeadNamesTheWorkpieceAfterTheProgram) {
    auto s = test::MakeNcState(51, block_);
    s->NcFileName = "C:\\NC\\TEST.MPF";
    WriteSiemensProgramHeader(*s);
    EXPECT_EQ(test::BufferedText(*s), "%_N_TEST_MPF\r\n;$PATH=/_N_WKS_DIR/_N_TEST_WPD\r\n");
}

// ---- Start position ------------------------------------------------------------------------------

TEST_F(NcPreambleTest, StartPositionRule) {
    const struct {
        const char* name;
        float startX, startY;
        const char* block;
        float lastX, lastY;
    } cases[] = {
        {"start position set", 5.0f, 7.5f, "G0 X5 Y7.5", 5.0f, 7.5f},
        {"StartX exactly -9999", -9999.0f, 7.5f, "G0 X20 Y15", 20.0f, 15.0f},
        {"StartY below -9999", 5.0f, -10000.0f, "G0 X20 Y15", 20.0f, 15.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        block_.StartX = c.startX;
        block_.StartY = c.startY;
        block_.StartLine = "";
        const std::string text = Preamble(0);
        EXPECT_TRUE(HasLine(text, c.block)) << text;
        EXPECT_FLOAT_EQ(last_->LastPosition.X, c.lastX);
        EXPECT_FLOAT_EQ(last_->LastPosition.Y, c.lastY);
        EXPECT_FLOAT_EQ(last_->LastPosition.Z, -10.0f);
    }
}

TEST_F(NcPreambleTest, FirstMoveIsRoundedToTheDialectsResolution) {
    block_.StartX = -9999.0f;
    const std::vector<TVectorRecord> path =
        test::Joined({HeaderOf(kVCutter), {Rec(op::ContourStart, 1.23456f, 2.00049f), Rec(op::Point, 9, 9)}});
    auto s = Surveyed(0, path);
    WriteNcPreamble(*s);
    EXPECT_TRUE(HasLine(test::BufferedText(*s), "G0 X1.235 Y2")) << test::BufferedText(*s);
    EXPECT_FLOAT_EQ(s->LastPosition.X, 1.235f);
    EXPECT_FLOAT_EQ(s->LastPosition.Y, 2.0f);
}

TEST_F(NcPreambleTest, RotaryAxisParallelToYLeavesYUnwritten) {
    auto s = Surveyed(58);
    s->RotaryActive = 1;
    s->RotaryParallelAxis = 2;
    WriteNcPreamble(*s);
    EXPECT_FLOAT_EQ(s->LastPosition.X, 5.0f);
    EXPECT_FLOAT_EQ(s->LastPosition.Y, kNoPosition);
}

TEST_F(NcPreambleTest, FinalSettingsHoldTheFirstToolAndTheSafeHeight) {
    Preamble(0);
    EXPECT_EQ(last_->CurrentToolNumber, kVCutter.number);
    EXPECT_FLOAT_EQ(last_->CurrentSpeed, kVCutter.speed);
    EXPECT_EQ(last_->NextToolNumber, kVCutter.number);
    EXPECT_FLOAT_EQ(last_->ApproachSafeZ, 10.0f);
    // 102 takes no tool: the path's first tool header changes to it.
    Preamble(102);
    EXPECT_EQ(last_->CurrentToolNumber, 0);
    EXPECT_EQ(last_->NextToolNumber, 0);
}

// ---- Program starts of the ISO and Fanuc-type controllers ---------------------------------------------

TEST_F(NcPreambleTest, Dialect42CallsTheLengthOffsetInTwoDigits) {
    const struct {
        int tool;
        const char* block;
    } cases[] = {{7, "G43 H07 Z10.0"}, {12, "G43 H12 Z10.0"}, {123, "G43 H123 Z10.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        HeaderTool t = kVCutter;
        t.number = c.tool;
        auto s = Surveyed(42, test::Joined({HeaderOf(t), test::SquareContour(20, 15, 30)}));
        WriteNcPreamble(*s);
        EXPECT_TRUE(HasLine(test::BufferedText(*s), c.block)) << test::BufferedText(*s);
    }
}

TEST_F(NcPreambleTest, Dialect30PositionsAtTheFirstMoveWhateverTheStartPosition) {
    for (float startX : {5.0f, -9999.0f, -20000.0f}) {
        SCOPED_TRACE(startX);
        block_.StartX = startX;
        const std::string text = Preamble(30);
        EXPECT_EQ(text, "G00 X20. Y15.\r\nG00 Z10.\r\n");
        EXPECT_FLOAT_EQ(last_->LastPosition.X, 20.0f);
        EXPECT_FLOAT_EQ(last_->LastPosition.Y, 15.0f);
    }
}

TEST_F(NcPreambleTest, Dialect0StartsWithTheToolCallWithoutAStartLine) {
    block_.StartLine = "";
    block_.DialectRecords[0].CommentHeader = 2;
    block_.DialectRecords[0].ToolChangeCode = 1;
    // The safe height first: the first rapid across the work never runs at the height the
    // machine happened to stand at.
    EXPECT_EQ(Preamble(0), "T3 M6\r\nS18000 M3\r\nG0 Z10\r\nG0 X5 Y7.5\r\n");
    block_.StartLine = "G90 G40 G17";
    EXPECT_EQ(Preamble(0).rfind("G90 G40 G17\r\nT3 M6\r\n", 0), 0u);
}

TEST_F(NcPreambleTest, DialectsThatWriteTheStartPositionAsSet) {
    // These dialects never fall back to the first move.
    block_.StartX = -9999.0f;
    block_.StartY = -9999.0f;
    for (int dialect : {8, 10, 19, 21, 24, 27, 29, 33, 38, 42, 43, 84}) {
        SCOPED_TRACE(dialect);
        const std::string text = Preamble(dialect);
        EXPECT_NE(text.find("X-9999"), std::string::npos) << text;
        EXPECT_FLOAT_EQ(last_->LastPosition.X, -9999.0f);
        EXPECT_FLOAT_EQ(last_->LastPosition.Y, -9999.0f);
    }
}

TEST_F(NcPreambleTest, Dialect92WritesCoolantOnlyWhenSwitchedOn) {
    block_.CoolantOn = 0;
    EXPECT_FALSE(HasLine(Preamble(92), "M22"));
    block_.CoolantOn = 1;
    EXPECT_TRUE(HasLine(Preamble(92), "M12"));
}

// ---- Program end ------------------------------------------------------------------------------

TEST_F(NcPreambleTest, ParkPosition) {
    const struct {
        float endX, endY;
        const char* expected;  // the blocks after the retract
    } cases[] = {
        {-1.0f, -1.0f, "M9\r\nS0\r\nG0 Z10\r\nM30\r\n"},
        {0.0f, -1.0f, "M9\r\nS0\r\nG0 Z10\r\nG0 X0 Y-1\r\nM30\r\n"},
        {100.0f, 50.0f, "M9\r\nS0\r\nG0 Z10\r\nG0 X100 Y50\r\nM30\r\n"},
    };
    block_.DinEndBlock = "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endX);
        block_.EndX = c.endX;
        block_.EndY = c.endY;
        EXPECT_EQ(End(0), c.expected);
    }
}

TEST_F(NcPreambleTest, EndCodesThatDependOnSettings) {
    block_.EndCodeChoice = 1;
    EXPECT_TRUE(End(77).ends_with("\r\nM30\r\n"));
    block_.EndCodeChoice = 2;
    EXPECT_TRUE(End(77).ends_with("\r\nM99\r\n"));

    block_.DinEndBlock = "";
    EXPECT_TRUE(End(0).ends_with("G0 X100 Y50\r\nM30\r\n"));
    block_.DinEndBlock = "M2";
    EXPECT_TRUE(End(0).ends_with("M30\r\nM2\r\n"));
}

TEST_F(NcPreambleTest, Dialect105ResetsTheRotaryAxisOnlyWhenItWasActive) {
    const auto end = [&](bool rotary, uint8_t letter) {
        last_ = Surveyed(105);
        last_->RotaryActive = rotary ? 1 : 0;
        last_->RotaryLetter = letter;
        WriteNcProgramEnd(*last_);
        return test::BufferedText(*last_);
    };
    EXPECT_FALSE(HasLine(end(false, 1), "L A0 F MAX"));
    EXPECT_TRUE(HasLine(end(true, 1), "L A0 F MAX"));
    EXPECT_TRUE(HasLine(end(true, 3), "L C0 F MAX"));
    EXPECT_EQ(last_->RotaryActive, 0);
}

TEST_F(NcPreambleTest, EndRulesOfSingleDialects) {
    // 25: a lowered head comes up after the retract.
    last_ = Surveyed(25);
    last_->HeadDown = 1;
    WriteNcProgramEnd(*last_);
    EXPECT_TRUE(HasLine(test::BufferedText(*last_), "M22"));
    EXPECT_EQ(last_->HeadDown, 0);
    // 108: " B0" at the retract only when the last B angle is not 0.
    for (float b : {0.0f, 0.5f}) {
        last_ = Surveyed(108);
        last_->LastPosition = TVectorRecord{op::Point, 40.0f, 25.0f, 1.5f};
        last_->LastRotaryAngles.Y = b;
        WriteNcProgramEnd(*last_);
        EXPECT_EQ(HasLine(test::BufferedText(*last_), "G0 Z10 B0"), b != 0.0f) << test::BufferedText(*last_);
    }
}

// ---- Extra NC lines ---------------------------------------------------------------------------

class ExtraNcLinesTest : public NcPreambleTest {
protected:
    void SetUp() override {
        NcPreambleTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
    }
    std::string Pass(const std::vector<test::UserStage>& stages) {
        test::FillPattern();
        test::QueueStages(stages);
        const std::string text = Preamble(35);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panel is put back";
        return text;
    }
    static TExtraNcLines Stored() {
        TExtraNcLines lines{};
        ReadParamSection(kExtraNcLinesSection, &lines, sizeof lines);
        return lines;
    }
};

TEST_F(ExtraNcLinesTest, FourEmptyLinesWriteOnlyThePercentLine) {
    const std::string text = Pass({test::Type(27)});
    EXPECT_EQ(text.rfind("%\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos) << text;
}

TEST_F(ExtraNcLinesTest, ConfirmedLinesAreWrittenAndStored) {
    // Lines 1 and 3 typed, 2 and 4 left empty: two raw lines, no empty ones between.
    const std::string text = Pass(Then(Then(Typed("G54"), {test::Type(13), test::Type(13)}),
                                       Then(Typed("M8"), {test::Key(platform::VK_F1)})));
    EXPECT_EQ(text.substr(0, 12), "%\r\nG54\r\nM8\r\n");
    EXPECT_EQ(Stored().Lines[0].str(), "G54");
    EXPECT_EQ(Stored().Lines[2].str(), "M8");
}

TEST_F(ExtraNcLinesTest, CancelledLinesGoIntoThisProgramOnly) {
    TExtraNcLines stored{};
    stored.Lines[0] = "G17";
    WriteParamSection(kExtraNcLinesSection, &stored, sizeof stored);
    // Typed on line 2, then Esc: this program carries it, the store keeps the old lines.
    const std::string text = Pass(Then({test::Type(13)}, Then(Typed("M7"), {test::Type(27)})));
    EXPECT_EQ(text.substr(0, 12), "%\r\nG17\r\nM7\r\n");
    EXPECT_EQ(Stored().Lines[0].str(), "G17");
    EXPECT_TRUE(Stored().Lines[1].empty());
    // The next pass offers the stored lines again.
    EXPECT_EQ(Pass({test::Key(platform::VK_F1)}).substr(0, 8), "%\r\nG17\r\n");
}

TEST_F(ExtraNcLinesTest, LinesOfFiftyCharactersAndTheEdgesOfTheList) {
    const std::string fifty(50, 'X');
    // Up on line 1 stays on line 1 (the second text replaces nothing but appends); Down
    // from line 4 stays on line 4.
    const std::string text =
        Pass(Then(Then({test::Key(platform::VK_UP)}, Typed(fifty)),
                  Then({test::Key(platform::VK_DOWN), test::Key(platform::VK_DOWN), test::Key(platform::VK_DOWN),
                        test::Key(platform::VK_DOWN)},
                       Then(Typed("E"), {test::Key(platform::VK_F1)}))));
    EXPECT_EQ(text.substr(0, 3 + 52 + 3), "%\r\n" + fifty + "\r\nE\r\n") << text;
    EXPECT_EQ(Stored().Lines[3].str(), "E");
}

}  // namespace
}  // namespace zevo
