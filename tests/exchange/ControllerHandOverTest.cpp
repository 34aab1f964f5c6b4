// The hand-over of calculated paths to the controller programs: the NC file each target
// writes, the argument vector its program gets, what changes in the NC parameter block,
// and the warning of an incomplete set-up.
#include "exchange/ControllerHandOver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "nc/HandOverSettings.h"
#include "nc/NcPreamble.h"
#include "nc/NcTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Rec;

using Argv = std::vector<std::string>;
// One entry for each program start. A test that hands over more than once clears it in between, to
// count only the latest run.
std::vector<Argv> g_started;

// Stands in for the real start: it notes the arguments, runs nothing and reports success.
bool RecordStart(const Argv& argv) {
    g_started.push_back(argv);
    return true;
}

// A tool header followed by a rectangle 30 wide and 20 high, from (10, 10) to (40, 30), closed by
// repeating its first point.
std::vector<TVectorRecord> SquarePath() {
    return test::Joined({test::ToolHeader(test::ToolSpec{}),
                         {Rec(op::ContourStart, 10, 10), Rec(op::Point, 40, 10), Rec(op::Point, 40, 30),
                          Rec(op::Point, 10, 30), Rec(op::Point, 10, 10)}});
}

// A fixed moment, so that the text does not depend on when the test runs.
std::string FixedDateTime() { return "24.12.12  14:03:05 h "; }

class ControllerHandOverTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The store must be loaded before the parameter block is read and changed below.
        LoadParamStore();
        g_started.clear();
        StartControlProgramTestSeam = RecordStart;
        NcDateTimeTestSeam = FixedDateTime;
        test::WriteRecordFile(Path("PATH.TMP"), SquarePath());
        // Folders with blanks: the names must reach the program as single arguments.
        std::filesystem::create_directories(Path("Control Programs"));
        std::filesystem::create_directories(Path("NC Files"));
        TNcParamBlock b = ReadNcParamBlock();
        // The start position is neither zero nor the same in X and Y, so a hand-over that resets
        // it can be told from one that leaves it. LastDialect 0 likewise differs from each dialect
        // the targets are expected to store.
        b.StartX = 5.0f;
        b.StartY = 7.5f;
        b.LastDialect = 0;
        WriteNcParamBlock(b);
    }
    void TearDown() override {
        StartControlProgramTestSeam = nullptr;
        NcDateTimeTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Creates the program file, because a program that is missing on the disk counts as an
    // incomplete set-up. Its content is never run, since RecordStart takes the place of the start.
    std::string Program(const std::string& name) {
        const std::string path = Path("Control Programs/" + name);
        test::WriteFileText(path, "#!/bin/sh\n");
        return path;
    }
    // Gives only the path and creates nothing, so a file found there later was written by the
    // hand-over.
    std::string NcFile(const std::string& name) const { return Path("NC Files/" + name); }
};

TEST_F(ControllerHandOverTest, EachTargetWritesItsDialectAndStartsItsProgramWithOneArgumentPerName) {
    // Blanks and quotes in one name: it has to arrive unsplit and without added escapes.
    const std::string nc = NcFile("Part \"A\" 1.nc");
    // With an empty LastNcFile the first case expects a default, isel.ncp in the program's folder,
    // and that path stored in the block. Both EdiTasc cases expect the bare file name as argument,
    // while the other three targets get the full path.
    const struct Case {
        int16_t target;
        std::string program;     // the program file set for the target
        std::string ncFile;      // LastNcFile before
        Argv argv;               // the start expected
        int16_t dialect;
        float startX, startY;    // bytes 0 and 4 after
        std::string writtenFile; // LastNcFile after
    } cases[] = {
        {kHandOverIselEditask, Program("Et Open"), "", {Program("Et Open"), "isel.ncp"}, 9, 0.0f, 0.0f,
         Path("Control Programs/isel.ncp")},
        {kHandOverIselEditask, Program("Et Open"), nc, {Program("Et Open"), "Part \"A\" 1.nc"}, 9, 0.0f, 0.0f, nc},
        {kHandOverGPilote, Program("G Pilote"), nc, {Program("G Pilote"), nc}, 50, -9999.999f, -9999.999f, nc},
        {kHandOverIselRemote, Program("isel Remote"), nc, {Program("isel Remote"), nc, "/RESTORE"}, 9, 0.0f, 0.0f, nc},
        {kHandOverBeamicon, Program("Beamicon CNC"), nc, {Program("Beamicon CNC"), "-q", "-u", nc}, 76, 5.0f, 7.5f, nc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Four cases share one NC file. It is removed first, so that finding it afterwards proves
        // this case wrote it; removing a file that does not exist is no error.
        std::filesystem::remove(c.writtenFile);
        TNcParamBlock b = ReadNcParamBlock();
        b.AutoExportMode = c.target;
        // Set again for each case, because the block carries over what the case before left, such
        // as the -9999.999 of GPilote.
        b.StartX = 5.0f;
        b.StartY = 7.5f;
        b.LastNcFile = c.ncFile;
        // Only the target's own program is set, so a start that takes the path of another target
        // cannot pass.
        b.IselEditaskProgram = c.target == kHandOverIselEditask ? c.program : "";
        b.GPiloteProgram = c.target == kHandOverGPilote ? c.program : "";
        b.IselRemoteProgram = c.target == kHandOverIselRemote ? c.program : "";
        b.BeamiconProgram = c.target == kHandOverBeamicon ? c.program : "";
        WriteNcParamBlock(b);
        g_started.clear();
        HandOverToControlProgram(Path("PATH.TMP"));
        ASSERT_EQ(g_started.size(), 1u);
        EXPECT_EQ(g_started[0], c.argv);
        const TNcParamBlock after = ReadNcParamBlock();
        // The plus passes a value to EXPECT_EQ, which would otherwise bind a reference to the
        // field.
        EXPECT_EQ(+after.LastDialect, c.dialect);
        EXPECT_EQ(+after.StartX, c.startX);
        EXPECT_EQ(+after.StartY, c.startY);
        EXPECT_EQ(after.LastNcFile.str(), c.writtenFile);
        EXPECT_TRUE(test::PosixFileExists(c.writtenFile));
    }
}

TEST_F(ControllerHandOverTest, Mach3WritesTheProgramAndStartsNothing) {
    TNcParamBlock b = ReadNcParamBlock();
    b.AutoExportMode = kHandOverMach3;
    b.Mach3DataFile = NcFile("mach3.tap");
    b.LastNcFile = NcFile("mach3.tap");
    WriteNcParamBlock(b);
    HandOverToControlProgram(Path("PATH.TMP"));
    // For this target the hand-over ends with the written file; no program path is set here.
    EXPECT_TRUE(g_started.empty());
    EXPECT_EQ(+ReadNcParamBlock().LastDialect, 86);
    EXPECT_TRUE(test::PosixFileExists(NcFile("mach3.tap")));
}

TEST_F(ControllerHandOverTest, AnIncompleteSetUpWarnsAndWritesNothing) {
    const std::string program = Program("prog");
    const std::string nc = NcFile("OUT.NC");
    // Each case lacks one thing: the program's path, the program file itself, or the name of the
    // file to write.
    const struct {
        const char* name;
        int16_t target;
        std::string program, ncFile, mach3;
    } cases[] = {
        {"isel REMOTE without program path", kHandOverIselRemote, "", nc, ""},
        {"GPilote program missing", kHandOverGPilote, Path("Control Programs/gone"), nc, ""},
        {"BEAMICON without NC file", kHandOverBeamicon, program, "", ""},
        {"isel EdiTasc program missing", kHandOverIselEditask, Path("Control Programs/gone"), "", ""},
        {"Mach3 without entry", kHandOverMach3, "", nc, ""},
        {"WinPC-NC without NC file", kHandOverWinPcNcIso, program, "", ""},
        {"WinPC-NC HP-GL without program", kHandOverWinPcNcHpgl, "", nc, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TNcParamBlock b = ReadNcParamBlock();
        b.AutoExportMode = c.target;
        // The same path goes into all five program fields, so the target alone decides which one
        // counts.
        b.IselEditaskProgram = b.GPiloteProgram = b.IselRemoteProgram = b.WinPcNcProgram = b.BeamiconProgram =
            c.program;
        b.LastNcFile = c.ncFile;
        b.Mach3DataFile = c.mach3;
        WriteNcParamBlock(b);
        // Taken as bytes, so that the comparison at the end covers the whole block and not just
        // chosen fields.
        const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(&b),
                                          reinterpret_cast<const uint8_t*>(&b) + sizeof b);
        // The list of boxes grows from case to case, so each case checks for exactly one more.
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        HandOverToControlProgram(Path("PATH.TMP"));
        // An assertion that ends the test, since the next line reads the last box and needs one to
        // be there.
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(script::BoxesShown().back().text, "Steuerprogramm oder Datei fehlt!");
        EXPECT_TRUE(g_started.empty());
        EXPECT_FALSE(test::PosixFileExists(nc));
        const TNcParamBlock after = ReadNcParamBlock();
        EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&after),
                                       reinterpret_cast<const uint8_t*>(&after) + sizeof after),
                  before);
    }
}

TEST_F(ControllerHandOverTest, WinPcNcStartsOnlyWhenItsRunningFileIsMissing) {
    const std::string program = Program("WinPC-NC");
    // The NC file lies in the program's own folder, next to the WINPCNC.FIL that shows the program
    // is running.
    const std::string nc = Path("Control Programs/WINPCNC.TMP");
    TNcParamBlock b = ReadNcParamBlock();
    b.AutoExportMode = kHandOverWinPcNcIso;
    b.WinPcNcProgram = program;
    b.LastNcFile = nc;
    WriteNcParamBlock(b);
    HandOverToControlProgram(Path("PATH.TMP"));
    // The program gets no file name, only its own path as the first argument.
    EXPECT_EQ(g_started, std::vector<Argv>{Argv{program}});
    EXPECT_EQ(+ReadNcParamBlock().LastDialect, 58);
    EXPECT_EQ(+ReadNcParamBlock().StartX, 0.0f);
    EXPECT_TRUE(test::PosixFileExists(nc));

    // The running file in another case than the one looked for.
    test::WriteFileText(Path("Control Programs/WINPCNC.FIL"), "");
    // The first run left this file; without removing it the last check would pass even if the
    // second run wrote nothing.
    std::filesystem::remove(nc);
    g_started.clear();
    HandOverToControlProgram(Path("PATH.TMP"));
    EXPECT_TRUE(g_started.empty());
    EXPECT_TRUE(test::PosixFileExists(nc));
}

TEST_F(ControllerHandOverTest, WinPcNcWithHpglWritesHpglAndLeavesTheBlock) {
    const std::string program = Program("WinPC-NC");
    // The running file is there, so this hand-over must write without starting the program.
    test::WriteFileText(Path("Control Programs/WINPCNC.FIL"), "");
    const std::string nc = Path("Control Programs/WINPCNC.TMP");
    TNcParamBlock b = ReadNcParamBlock();
    b.AutoExportMode = kHandOverWinPcNcHpgl;
    b.WinPcNcProgram = program;
    b.LastNcFile = nc;
    WriteNcParamBlock(b);
    HandOverToControlProgram(Path("PATH.TMP"));
    EXPECT_TRUE(g_started.empty());
    ASSERT_TRUE(test::PosixFileExists(nc));
    const std::string hpgl = test::ReadFileText(nc);
    // PD is the pen-down command of HP-GL and G1 the feed move of G-code, so the two checks tell
    // which format was written.
    EXPECT_NE(hpgl.find("PD"), std::string::npos) << hpgl;
    EXPECT_EQ(hpgl.find("G1"), std::string::npos) << hpgl;
    const TNcParamBlock after = ReadNcParamBlock();
    // Dialect 0 and start 5 are the values from SetUp: unlike the ISO target, this one changes
    // neither.
    EXPECT_EQ(+after.LastDialect, 0);
    EXPECT_EQ(+after.StartX, 5.0f);
}

TEST_F(ControllerHandOverTest, WithoutTargetTheExportUsedLastRunsOnTheActiveObjects) {
    // Without a target the paths come from the active objects file, so the test fills that file as
    // well as PATH.TMP.
    test::WriteRecordFile(Path(kActiveObjectsFile), SquarePath());
    RememberExportCode(3103);  // plain HP-GL, which asks for its file
    // Queued beforehand, because the export asks for its file name while the hand-over is running.
    script::FileDialogAccept(Path("AGAIN.PLT"));
    HandOverToControlProgram(Path("PATH.TMP"));
    EXPECT_TRUE(g_started.empty());
    ASSERT_TRUE(test::PosixFileExists(Path("AGAIN.PLT")));
    EXPECT_NE(test::ReadFileText(Path("AGAIN.PLT")).find("PD"), std::string::npos);
    // A settings file that remembers the hand-over itself must not make it call itself.
    RememberExportCode(3113);
    // Coming back from this call is the main check: a hand-over that kept calling itself would
    // never return.
    HandOverToControlProgram(Path("PATH.TMP"));
    EXPECT_TRUE(g_started.empty());
}

TEST_F(ControllerHandOverTest, AProgramIsNotStartedWhenItsFileWasNotWritten) {
    TNcParamBlock b = ReadNcParamBlock();
    b.AutoExportMode = kHandOverBeamicon;
    // The program does exist, so the failed write is the only thing that can hold back the start.
    b.BeamiconProgram = Program("beamicon");
    b.LastNcFile = Path("no such folder/OUT.TXT");  // cannot be created
    WriteNcParamBlock(b);
    script::PushBoxAnswer(platform::IDOK);  // the write error
    HandOverToControlProgram(Path("PATH.TMP"));
    EXPECT_TRUE(g_started.empty());
}

}  // namespace
}  // namespace zevo
