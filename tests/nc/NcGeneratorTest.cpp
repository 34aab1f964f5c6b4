// The NC generator pass and its entry points: one fixed path (two tools, lines, arcs and
// a drill plunge) written as a whole program in every dialect whose program start is
// built, each compared with its expected file (tests/fixtures/nc/whole); the G-code
// dialects that LinuxCNC reads run through "rs274 -g" with their cutting moves matched to
// the path; a pass that cannot write, a pass stopped by Escape, and the entry points.
#include "nc/NcGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "nc/NcDialectDialog.h"
#include "nc/NcPreamble.h"
#include "nc/NcTestSupport.h"
#include "nc/PathPreprocessing.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Rec;

struct PathTool {
    int number;
    float radius, feed, plungeFeed, depth, clearance, speed;
    const char* name;
};
const PathTool kEndMill{3, 1.5f, 1.2f, 0.4f, 1.0f, 5.0f, 18000.0f, "Fraeser 3"};
const PathTool kDrill{12, 2.0f, 2.5f, 0.5f, 1.5f, 3.0f, 12000.0f, "Bohrer 4"};

std::vector<TVectorRecord> HeaderOf(const PathTool& t) {
    return {Rec(op::ToolGeometry, t.radius, 0.0f, 0.0f), test::ToolNameRecord(op::ToolName1, t.name),
            Rec(op::ToolFunction, 0.0f, 0.0f, t.plungeFeed), Rec(op::ToolFeed, t.feed, t.depth, t.clearance),
            Rec(op::ToolSpeed, t.speed, 0.0f, static_cast<float>(t.number))};
}

// The fixed path: the end mill cuts lines and two quarter arcs (both turns), the drill
// plunges 3 mm at one point and then cuts a half circle.
std::vector<TVectorRecord> FixedPath() {
    return test::Joined({HeaderOf(kEndMill),
                         {Rec(op::ContourStart, 20, 15), Rec(op::Point, 50, 15), Rec(op::CentreArc, 50, 25, 1),
                          Rec(op::Point, 60, 25), Rec(op::Point, 60, 40), Rec(op::CentreArc, 50, 40, 0),
                          Rec(op::Point, 50, 50), Rec(op::Point, 20, 50), Rec(op::Point, 20, 15)},
                         HeaderOf(kDrill),
                         {Rec(op::ContourStart, 80, 30), Rec(op::Point3D, 80, 30, 3.0f), Rec(op::ContourStart, 90, 10),
                          Rec(op::CentreArc, 90, 20, 1), Rec(op::Point, 90, 30)}});
}

// The cutting moves the fixed path asks for: the plunge at every contour start (to the
// surface where a 3D point follows), every line and arc, the drill's plunge 3 mm deep.
std::vector<test::Rs274Cut> PathCuts() {
    const std::vector<TVectorRecord> path = FixedPath();
    std::vector<test::Rs274Cut> expected;
    float depth = 0;
    bool arcPending = false;
    TVectorRecord marker{};
    for (size_t k = 0; k < path.size(); ++k) {
        const TVectorRecord& m = path[k];
        if (m.Op == op::ToolFeed) {
            depth = m.Y;
        } else if (m.Op == op::ContourStart) {
            const bool surface = k + 1 < path.size() && path[k + 1].Op == op::Point3D;
            expected.push_back({false, m.X, m.Y, surface ? 0.0 : -depth});
        } else if (m.Op == op::CentreArc) {
            arcPending = true;
            marker = m;
        } else if (m.Op == op::Point && arcPending) {
            expected.push_back({true, m.X, m.Y, -depth, marker.X, marker.Y, marker.Z == 0.0f ? -1 : 1});
            arcPending = false;
        } else if (m.Op == op::Point) {
            expected.push_back({false, m.X, m.Y, -depth});
        } else if (m.Op == op::Point3D) {
            expected.push_back({false, m.X, m.Y, -m.Z});
        }
    }
    return expected;
}

std::string FixedDateTime() { return "24.12.12  14:03:05 h "; }

class NcGeneratorTest : public test::ProgramFolderTest {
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
        block_.ArcForm = 0;
        StoreBlock();
        NcDateTimeTestSeam = FixedDateTime;
        test::WriteRecordFile(Path("PATH.TMP"), FixedPath());
    }
    void TearDown() override {
        NcDateTimeTestSeam = nullptr;
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }
    void StoreBlock() { WriteParamSection(kNcParamSection, &block_, sizeof(TNcParamBlock)); }
    std::unique_ptr<TNcParamBlock> StoredBlock() const {
        auto b = std::make_unique<TNcParamBlock>();
        ReadParamSection(kNcParamSection, b.get(), sizeof(TNcParamBlock));
        return b;
    }
    // The whole program of the dialect, answering the questions of single dialects.
    bool Generate(int dialect, const std::string& file = "OUT.NC") {
        if (dialect == 12 || dialect == 31) script::PushBoxAnswer(platform::IDNO);
        if (dialect == 5) script::PushBoxAnswer(platform::IDOK);  // the speed limit of 127 rpm
        if (dialect == 35) test::QueueStages({test::Type(27)});
        const bool whole = GenerateNcProgram(Path("PATH.TMP"), Path(file), "OUT", 1, dialect);
        if (dialect == 35) test::FinishStages();
        return whole;
    }
    TNcParamBlock block_{};
};

// ---- Every dialect ------------------------------------------------------------------------------

TEST_F(NcGeneratorTest, WholeProgramOfEveryDialectAgainstItsExpectedFile) {
    test::SetUpDialogScreen();
    int written = 0;
    for (int dialect = 0; dialect < kNcDialectCount; ++dialect) {
        SCOPED_TRACE(dialect);
        ASSERT_TRUE(Generate(dialect));
        char name[40];
        std::snprintf(name, sizeof name, "whole/dialect-%03d.txt", dialect);
        test::ExpectMatchesFile(test::NcTranscript(test::ReadFileText(Path("OUT.NC"))), name);
        EXPECT_FALSE(test::PosixFileExists(Path("OUT.NC~")));
        EXPECT_EQ(GetFileSizeBytes(WorkFolder + kScratchFile), 0);
        EXPECT_EQ(GetFileSizeBytes(WorkFolder + kTurnedPathFile), 0);
        ++written;
    }
    EXPECT_EQ(written, kNcDialectCount);
}

// The G-code dialects that LinuxCNC's interpreter reads: each runs through "rs274 -g"
// without error, and its cutting moves are the path's: the plunge at every contour start
// (to the surface where a 3D point follows), every line and arc, the drill's plunge 3 mm
// deep. The controllers that take I and J as absolute centres are read after G90.1; a
// program without an end code of its own ends where the file ends (M2 appended).
// The dialects with a complete program that the interpreter cannot read, by the first
// line it refuses:
//    8, 10, 19 "%1"; 18 "%OUT,MX,"; 29 "%10"; 38 "%"; 61 "%" after the tape start DC2
//   (a percent line with a program number or text);
//   33 "G98 X20. Y10. Z-3. I90. J50. K5.5" (a drilling cycle of its own);
//   42 "G00 G91 G30Z0" (G0 and G30 in one block);
//   43 "H3 Z10." (a length offset without G43);
//   62 "/*ZEVO - CAD/CAM ...*/" (comments in slashes and stars);
//   84 "/ZEVO - CAD/CAM ..." (comment lines after a slash);
//   90 "00001 (OUT)" (the program number line);
//   92 "G04 Q8" (a dwell in Q);
//   102, 103 "OUT" (the program name alone on a line);
//   104 "S18000 M13" (spindle and coolant in one M code).
TEST_F(NcGeneratorTest, GCodeProgramsRunInLinuxCncAsThePathHasThem) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    test::WriteFileText(Path("tool.tbl"), "T3 P3 D3 Z0\nT12 P12 D4 Z0\n");
    const std::vector<test::Rs274Cut> expected = PathCuts();

    const struct {
        int dialect;
        bool absoluteCentres, endAppended;
    } cases[] = {{0, false, false},  {13, true, true},   {15, true, false},  {17, true, false},  {21, false, true},
                 {24, false, false}, {26, false, false}, {27, false, false}, {28, false, false}, {30, true, true},
                 {57, false, false}, {60, false, false}, {65, false, false}, {85, false, false}, {89, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        ASSERT_TRUE(Generate(c.dialect));
        std::string program = test::ReadFileText(Path("OUT.NC"));
        if (c.absoluteCentres) program = "G90.1\r\n" + program;
        if (c.endAppended) program += "M2\r\n";
        test::WriteFileText(Path("p.ngc"), program);
        const test::ToolRun run =
            test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("p.ngc"), Path("canon.txt")}, false);
        ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
        const std::vector<test::Rs274Cut> cuts = test::Rs274CutsOf(test::ReadFileText(Path("canon.txt")));
        test::ExpectCutsNear(cuts, expected, program);
    }
}

// The G-code dialects of the PC-based controls and of the machine tools: the whole program
// of the fixed path read by "rs274 -g" as LinuxCNC reads it (ForLinuxCnc: tape-start lines
// beginning with "%" left out, G90.1 in front where the arc centres are absolute, M2 at
// the end); dialect 3's tape end "#" is left out too. Every cutting move is the path's;
// 107 carries the depth in its S word (S0 up, S15000 down), so only X and Y are compared.
TEST_F(NcGeneratorTest, MachineToolAndPcControlProgramsRunInLinuxCncAsThePathHasThem) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    test::WriteFileText(Path("tool.tbl"), "T3 P3 D3 Z0\nT12 P12 D4 Z0\n");
    const std::vector<test::Rs274Cut> expected = PathCuts();
    const struct {
        int dialect;
        bool absoluteCentres, depthInSpeed;
    } cases[] = {{3, true, false},   {6, true, false},   {16, true, false},  {56, false, false},
                 {58, false, false}, {76, false, false}, {94, false, false}, {95, false, false},
                 {96, false, false}, {107, false, true}, {110, false, false}, {112, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        ASSERT_TRUE(Generate(c.dialect));
        std::string program = test::ForLinuxCnc(test::ReadFileText(Path("OUT.NC")), c.absoluteCentres);
        const size_t tapeEnd = program.find("\n#\r\n");
        if (tapeEnd != std::string::npos) program.erase(tapeEnd + 1, 3);
        test::WriteFileText(Path("p.ngc"), program);
        const test::ToolRun run =
            test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("p.ngc"), Path("canon.txt")}, false);
        ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
        const std::string canon = test::ReadFileText(Path("canon.txt"));
        EXPECT_NE(canon.find("SELECT_TOOL(3)"), std::string::npos) << canon;
        std::vector<test::Rs274Cut> cuts = test::Rs274CutsOf(canon), wanted = expected;
        if (c.depthInSpeed) {
            for (test::Rs274Cut& cut : cuts) cut.z = 0;
            for (test::Rs274Cut& cut : wanted) cut.z = 0;
        }
        test::ExpectCutsNear(cuts, wanted, program);
    }
}

// The G-code dialects of the machine tools and controls that LinuxCNC cannot read, framed
// as above, each with the line the interpreter refuses. (Plain-language, Siemens, isel,
// KUKA and Cobalm programs are checked by their expected files alone.)
TEST_F(NcGeneratorTest, GCodeDialectsLinuxCncRefusesStopAtTheirOwnWords) {
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
    test::WriteFileText(Path("tool.tbl"), "T3 P3 D3 Z0\nT12 P12 D4 Z0\n");
    const struct {
        int dialect;
        const char* refused;  // the line rs274 stops at, and why
    } cases[] = {
        {2, "G52"},                       // G52 without axes
        {7, "G188 G79"},                  // the cycle call
        {11, "(ZEVO - CAD/CAM"},          // comment lines without a closer
        {12, "G79 Z0"},                   // an unknown G code
        {14, "T3 L31"},                   // an L word on the tool call
        {20, "(Export \"Eckelmann (ME)\""},  // the controller's name in brackets inside the comment
        {23, "G01 G42"},                  // G1 before any feed
        {32, "G28 U0 W0"},                // the lathe's U and W axes
        {39, "(Export \"Eckelmann MAchsen(ME)\""},
        {49, "\x02"},                     // the STX byte of the tape head
        {52, "[ZEVO - CAD/CAM"},          // comments in square brackets
        {53, "G51"},                      // an unknown G code
        {55, ":P2011=0"},                 // the rotary parameter
        {59, ":P2011=0"},
        {63, "M62"},                      // M62 without P
        {66, "E18000 M3"},                // the speed in E
        {67, "G52"},
        {77, "G383"},                     // the tool measuring cycle
        {78, "(Export \"K\xD6RNER (Bohrzyklen)\""},
        {79, "["},                        // the program head in brackets
        {87, "D+03"},                     // a D word without radius compensation
        {88, "G60 X0"},                   // an unknown G code
        {91, ":P2011=0"},
        {97, "G52"},
        {98, "&%OUT"},                    // the program head
        {100, "G3 I50.0000 J25.0000 X60 Z25"},  // the lathe writes the path's Y as Z
        {101, "M160"},                    // an unknown M code
        {108, "(Export \"Eckelm. MAchsen(Paso)\""},
        {109, "(Export \"Eckelm. 3Achsen(Paso)\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        ASSERT_TRUE(Generate(c.dialect));
        const std::string program = test::ForLinuxCnc(test::ReadFileText(Path("OUT.NC")), false);
        test::WriteFileText(Path("p.ngc"), program);
        const test::ToolRun run =
            test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("p.ngc"), Path("canon.txt")});
        EXPECT_NE(run.exitCode, 0) << program;
        EXPECT_NE(run.output.find(c.refused), std::string::npos) << run.output;
    }
}

// ---- Failures ------------------------------------------------------------------------------------

TEST_F(NcGeneratorTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(Generate(0, "missing/OUT.NC"));
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_FALSE(test::PosixFileExists(Path("missing")));
}

TEST_F(NcGeneratorTest, AWriteErrorKeepsTheEarlierProgramAndLeavesNoPart) {
    test::WriteFileText(Path("OUT.NC"), "earlier program\r\n");
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "OUT.NC");
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(Generate(0));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(test::ReadFileText(Path("OUT.NC")), "earlier program\r\n");
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.NC~")));
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.NC.STOP")));
}

// A path whose program is many times the size of one write of the pass: the end mill
// cuts a zigzag of 20,000 lines (or as many as given).
void WriteLongPath(const std::string& name, int lines = 20000) {
    std::vector<TVectorRecord> path = HeaderOf(kEndMill);
    path.push_back(Rec(op::ContourStart, 0, 0));
    for (int i = 1; i <= lines; ++i) path.push_back(Rec(op::Point, static_cast<float>(i) * 0.125f, (i % 2) * 0.5f));
    test::WriteRecordFile(name, path);
}

// Every cutting block of a long program comes out once and in order, whatever pieces the
// file was written in.
TEST_F(NcGeneratorTest, ALongProgramKeepsEveryBlockInOrder) {
    WriteLongPath(Path("PATH.TMP"));
    ASSERT_TRUE(Generate(0));
    const std::string program = test::ReadFileText(Path("OUT.NC"));
    ASSERT_GT(program.size(), 8 * kNcGatheredWriteSize);
    static const char* const kEighths[] = {"", ".125", ".25", ".375", ".5", ".625", ".75", ".875"};
    std::string moves;  // from the second line on: the first one carries the feed
    for (int i = 2; i <= 20000; ++i)
        moves += "G1 X" + std::to_string(i / 8) + kEighths[i % 8] + " Y" + (i % 2 ? "0.5" : "0") + "\r\n";
    const size_t at = program.find(moves);
    ASSERT_NE(at, std::string::npos);
    const std::string first = "G1 X0.125 Y0.5 F1200\r\n";
    ASSERT_GE(at, first.size());
    EXPECT_EQ(program.substr(at - first.size(), first.size()), first);
    EXPECT_NE(program.find("M30", at + moves.size()), std::string::npos);
}

// A write that fails in the middle of a long program fails the pass like one at its start.
TEST_F(NcGeneratorTest, AWriteErrorInTheMiddleOfALongProgramLeavesNoPart) {
    WriteLongPath(Path("PATH.TMP"));
    for (const int nth : {2, 6}) {
        test::WriteFileText(Path("OUT.NC"), "earlier program\r\n");
        platform::InjectFault(platform::FileOp::Write, nth, platform::kErrDiskFull, "OUT.NC");
        BeginCommandMessages();  // each pass as its own command, which shows its file error
        script::PushBoxAnswer(platform::IDOK);
        const size_t boxes = script::BoxesShown().size();
        EXPECT_FALSE(Generate(0)) << "write " << nth;
        EXPECT_EQ(script::BoxesShown().size(), boxes + 1) << "write " << nth;
        EXPECT_EQ(test::ReadFileText(Path("OUT.NC")), "earlier program\r\n") << "write " << nth;
        EXPECT_FALSE(test::PosixFileExists(Path("OUT.NC~"))) << "write " << nth;
        EXPECT_FALSE(test::PosixFileExists(Path("OUT.NC.STOP"))) << "write " << nth;
        platform::ClearFaults();
    }
}

// The pass's pieces are written on a thread behind it: a write that fails there is logged
// as the block write it was, with its error number.
TEST_F(NcGeneratorTest, AWriteThatFailsBehindThePassIsLoggedAsItsBlockWrite) {
    WriteLongPath(Path("PATH.TMP"));
    platform::InjectFault(platform::FileOp::Write, 4, platform::kErrDiskFull, "OUT.NC");
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(Generate(0));
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("IOResult " + std::to_string(platform::kErrDiskFull)), std::string::npos) << log;
    EXPECT_NE(log.find(" -> BlockWrite()"), std::string::npos) << log;
    platform::ClearFaults();
}

// A program longer than the bytes between two syncs behind the pass's writing: 160,000
// lines of about 17 bytes.
constexpr int kSyncedBehindLines = 160000;

// The program is put on the disk while the pass writes it: its temporary is synced before
// the last sync and the rename, which then find little left to do.
TEST_F(NcGeneratorTest, ALongProgramIsSyncedWhileItIsWritten) {
    WriteLongPath(Path("PATH.TMP"), kSyncedBehindLines);
    platform::RecordFileOps(true);
    ASSERT_TRUE(Generate(0));
    ASSERT_GT(test::ReadFileText(Path("OUT.NC")).size(), kNcSyncBehindBytes);
    int syncs = 0;
    bool moved = false;
    for (const platform::FileOpRecord& r : platform::RecordedFileOps()) {
        if (r.op == platform::FileOp::Sync && r.path.ends_with("/OUT.NC~")) {
            EXPECT_FALSE(moved) << "a sync of the temporary after its rename";
            ++syncs;
        }
        if (r.op == platform::FileOp::Move && r.path.ends_with("/OUT.NC~")) moved = true;
    }
    EXPECT_TRUE(moved);
    EXPECT_GE(syncs, 2);
}

// A sync behind the writing that fails fails the pass like a failed write.
TEST_F(NcGeneratorTest, AFailedSyncWhileTheProgramIsWrittenLeavesNoPart) {
    WriteLongPath(Path("PATH.TMP"), kSyncedBehindLines);
    test::WriteFileText(Path("OUT.NC"), "earlier program\r\n");
    platform::InjectFault(platform::FileOp::Sync, 1, platform::kErrWriteFault, "OUT.NC~");
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(Generate(0));
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(test::ReadFileText(Path("OUT.NC")), "earlier program\r\n");
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.NC~")));
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.NC.STOP")));
}

TEST_F(NcGeneratorTest, AProgramStoppedByEscapeIsRenamedAndFails) {
    test::OpenTestWindow(800, 600);
    test::WriteFileText(Path("OUT.NC"), "earlier program\r\n");
    FitArcsToPolylinesHook = nullptr;
    script::SetDeliverOnWait(false);
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDOK);
    script::SetDeliverOnWait(true);
    script::TypeChar('J');
    EXPECT_FALSE(Generate(0));
    EXPECT_EQ(test::ReadFileText(Path("OUT.NC")), "earlier program\r\n");
    // The shortened program keeps its end.
    const std::string stopped = test::ReadFileText(Path("OUT.NC.STOP"));
    EXPECT_NE(stopped.find("M30\r\n"), std::string::npos) << stopped;
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.NC~")));
}

TEST_F(NcGeneratorTest, AnArcFittingStoppedByEscapeIsAStopToo) {
    // A fitting that Esc stopped after the first records.
    FitArcsToPolylinesHook = [](const std::string& source, const std::string& dest, int, float, float, float) {
        std::vector<TVectorRecord> part = test::ReadRecordFile(source);
        part.resize(3);
        test::WriteRecordFile(dest, part);
        CalcErrorCode = 1;
    };
    test::WriteFileText(Path("OUT.NC"), "earlier program\r\n");
    EXPECT_FALSE(Generate(0));
    EXPECT_EQ(test::ReadFileText(Path("OUT.NC")), "earlier program\r\n");
    const std::string stopped = test::ReadFileText(Path("OUT.NC.STOP"));
    EXPECT_EQ(stopped.find("G1 X50"), std::string::npos) << stopped;
}

TEST_F(NcGeneratorTest, ADialectOutsideTheTableWritesNothing) {
    EXPECT_FALSE(Generate(113));
    EXPECT_FALSE(Generate(-1));
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.NC")));
    EXPECT_TRUE(script::BoxesShown().empty());
}

// ---- Entry points ---------------------------------------------------------------------------------

TEST_F(NcGeneratorTest, AnEmptyPathFileAsksNothingAndWritesNothing) {
    test::WriteRecordFile(Path("EMPTY.TMP"), {});
    EXPECT_FALSE(OutputNcWithDialectChoice(Path("EMPTY.TMP")));
    EXPECT_TRUE(script::FileDialogsShown().empty());
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(+StoredBlock()->LastDialect, +block_.LastDialect);
}

TEST_F(NcGeneratorTest, TheStoredFileIsWrittenWithoutAQuestionAndAWarningWithoutOne) {
    block_.LastDialect = 0;
    block_.LastNcFile = Path("STORED.NC");
    StoreBlock();
    EXPECT_TRUE(OutputNcToStoredFile(Path("PATH.TMP")));
    EXPECT_NE(test::ReadFileText(Path("STORED.NC")).find("M30"), std::string::npos);
    EXPECT_TRUE(script::FileDialogsShown().empty());

    block_.LastNcFile = "";
    StoreBlock();
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(OutputNcToStoredFile(Path("PATH.TMP")));
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    block_.LastNcFile = Path("STORED.NC");
    block_.LastDialect = 400;
    StoreBlock();
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(OutputNcToStoredFile(Path("PATH.TMP")));
    EXPECT_EQ(script::BoxesShown().size(), 2u);
}

TEST_F(NcGeneratorTest, AGivenDialectAsksOnlyForTheFile) {
    script::FileDialogAccept(Path("GIVEN.ISO"));
    EXPECT_TRUE(OutputNcWithDialect(Path("PATH.TMP"), 17));
    EXPECT_EQ(script::FileDialogsShown().back().filter, "ISO|*.ISO|");
    EXPECT_NE(test::ReadFileText(Path("GIVEN.ISO")).find("G1"), std::string::npos);
    script::FileDialogCancel();
    EXPECT_FALSE(OutputNcWithDialect(Path("PATH.TMP"), 17));
}

TEST_F(NcGeneratorTest, TheChoiceWritesTheProgramOfTheChosenDialectIntoTheChosenFile) {
    test::SetUpDialogScreen();
    const TDialectDialogLayout l = DialectDialogLayout();
    block_.LastDialect = 400;  // none yet
    StoreBlock();
    // The list starts at 0: row 17 is not shown, so scroll a row down and take row 16.
    test::QueueStages({test::ClickAt((l.lineDown.X1 + l.lineDown.X2) / 2, (l.lineDown.Y1 + l.lineDown.Y2) / 2),
                       test::ClickAt(l.list.X1 + 20, DialectListRowY(14) + 8) /* dialect 15 */,
                       test::ClickAt(l.list.X1 + 20, DialectListRowY(13) + 8) /* dialect 14 */,
                       test::ClickAt(l.list.X1 + 20, DialectListRowY(14) + 8),
                       test::ClickAt((l.ok.X1 + l.ok.X2) / 2, (l.ok.Y1 + l.ok.Y2) / 2)});
    script::FileDialogAccept(Path("CHOSEN.TXT"));
    EXPECT_TRUE(OutputNcWithStoredDialect(Path("PATH.TMP")));
    test::FinishStages();
    EXPECT_EQ(+StoredBlock()->LastDialect, 15);
    EXPECT_EQ(GetFileNamePart(StoredBlock()->LastNcFile.str(), 'N'), "CHOSEN");
    EXPECT_TRUE(test::PosixFileExists(Path("CHOSEN.TXT")));

    // Cancelled in the dialog: -1 and nothing written.
    test::QueueStages({test::Type(27)});
    EXPECT_FALSE(OutputNcWithDialectChoice(Path("PATH.TMP")));
    test::FinishStages();
    EXPECT_EQ(script::FileDialogsShown().size(), 1u);
}

// ---- Warnings ---------------------------------------------------------------------------------------

// Dialect 108 has no C axis: a C angle other than 0 warns after the program, in the chosen
// language.
TEST_F(NcGeneratorTest, TheCAxisWarningIsInTheChosenLanguage) {
    test::WriteRecordFile(Path("PATH.TMP"),
                          test::Joined({{Rec(op::RotaryAngles, 0, 0, 15.0f)}, FixedPath()}));
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"DE", "Warnung: Achse C <> 0!"}, {"EN", "Warning: C axis <> 0!"}};
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        const size_t shown = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        ASSERT_TRUE(Generate(108));
        ASSERT_EQ(script::BoxesShown().size(), shown + 1) << c.language;
        EXPECT_EQ(script::BoxesShown().back().text, c.text);
    }
    test::UseMessagesOf("DE");
}

// ---- Turret options ---------------------------------------------------------------------------------

TEST_F(NcGeneratorTest, TurretOptionsOfDialect32) {
    test::SetUpDialogScreen();
    const struct {
        int16_t stored;
        bool cancel;
        int16_t result;
    } cases[] = {{0, false, 16}, {1, false, 17}, {6, false, 6}, {17, true, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        block_.TurretOptions = c.stored;
        StoreBlock();
        auto s = test::MakeNcState(32, block_);
        script::SetDeliverOnWait(true);
        script::MoveMouse(1000, 700);  // away from the form
        if (c.cancel) {
            script::TypeChar(27);  // the closed choice cancels
        } else {
            script::PressKey(platform::VK_DOWN);    // the closed choice moves on
            script::TypeChar('\r');  // past the last field: accepted
        }
        ReadTurretOptions(*s);
        EXPECT_EQ(+s->ParamBlock.TurretOptions, c.result) << c.stored;
        EXPECT_EQ(+StoredBlock()->TurretOptions, c.result) << c.stored;
    }
}

}  // namespace
}  // namespace zevo
