// The vhf program import: points, tool selections and tool comments read back into
// records, the switch between the two output files, the damaged programs of
// tests/fixtures/broken/vhf, a path written by the direct HP-GL output read back, and the
// command through the file selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "formats/VhfProgram.h"
#include "machine/HpglOutput.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolLibrary.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

void ExpectRecord(const TVectorRecord& r, uint8_t op, float x, float y, float z, const std::string& what) {
    EXPECT_EQ(r.Op, op) << what;
    EXPECT_FLOAT_EQ(r.X, x) << what;
    EXPECT_FLOAT_EQ(r.Y, y) << what;
    EXPECT_FLOAT_EQ(r.Z, z) << what;
}

TToolRecord ToolOfHeader(const std::vector<TVectorRecord>& records, size_t at) {
    TToolRecord tool{};
    ReadToolFromRecords(records.data() + at, records.size() - at, tool);
    return tool;
}

class VhfProgramTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        LoadParamStore();
    }

    std::vector<TVectorRecord> Import(const std::string& program) {
        test::WriteFileText(Path("IN.VHF"), program);
        EXPECT_TRUE(ReadVhfProgram(Path("IN.VHF"), Path("A.TMP"), Path("B.TMP")));
        return test::ReadRecordFile(Path("B.TMP"));
    }
};

TEST_F(VhfProgramTest, PointsKeepTheFieldsLeftEmpty) {
    const std::vector<TVectorRecord> r =
        Import("PA2000,3000,-250;PA,,-500;\r\nGA1000,,;PA1000,2000,-500;PA,3000,;GA7,,;PA12a,,;PAx;");
    ASSERT_EQ(r.size(), 7u);
    ExpectRecord(r[0], 12, 2, 3, -0.25f, "PA2000,3000,-250");
    ExpectRecord(r[1], 12, 2, 3, -0.5f, "PA,,-500");
    ExpectRecord(r[2], 27, 1, 3, -0.5f, "GA1000,,");
    ExpectRecord(r[3], 12, 1, 2, -0.5f, "PA1000,2000,-500");
    ExpectRecord(r[4], 12, 1, 3, -0.5f, "PA,3000,");
    ExpectRecord(r[5], 27, 0.007f, 3, -0.5f, "GA7,,");
    // "12a": 12 read, the "a" dropped with it. "PAx": no number, the point is dropped.
    ExpectRecord(r[6], 12, 0.012f, 3, -0.5f, "PA12a,,");
}

TEST_F(VhfProgramTest, ToolSelectionsAndTheirComments) {
    const std::vector<TVectorRecord> r = Import(
        "T7;/T07 FrS=0.2 VXY=2000 Spd=20000 FEt=9;PA1000,0,0;T20;T10;"
        "T5;/T05 FrS=0.3 Spd=100;/T05 FrS=0.4 VXY=1000;/Bla FrS=0.9 Spd=1;PA0,0,0;T0;");
    // Tool 7: header, point; tool 5: end of 7, header, point; T0: end.
    ASSERT_EQ(r.size(), 12u + 1u + 1u + 12u + 1u + 1u);
    const TToolRecord seven = ToolOfHeader(r, 0);
    EXPECT_EQ(seven.WSt, 7);
    EXPECT_FLOAT_EQ(seven.FrS, 0.2f);
    EXPECT_FLOAT_EQ(seven.VXY, 2.0f);
    EXPECT_FLOAT_EQ(seven.Spd, 20000.0f);
    // Keys after "Spd=" are ignored.
    TToolRecord fresh{};
    InitToolRecord(fresh, 12);
    EXPECT_FLOAT_EQ(seven.FEt, fresh.FEt);
    EXPECT_EQ(r[12].Op, 12);
    EXPECT_EQ(r[13].Op, 9);
    const TToolRecord five = ToolOfHeader(r, 14);
    EXPECT_EQ(five.WSt, 5);
    // Only the first comment has "Spd=": the second and the "/Bla" one change nothing.
    EXPECT_FLOAT_EQ(five.FrS, 0.3f);
    EXPECT_FLOAT_EQ(five.Spd, 100.0f);
    EXPECT_FLOAT_EQ(five.VXY, fresh.VXY);
    EXPECT_EQ(r[26].Op, 12);
    EXPECT_EQ(r[27].Op, 9);
}

TEST_F(VhfProgramTest, ACommentBeforeAnyToolAndABadValueAreDropped) {
    const std::vector<TVectorRecord> r =
        Import("/T01 FrS=0.5 Spd=10;T3;/T03 FrS=1-2 Spd=10;PA1,1,1;");
    ASSERT_EQ(r.size(), 13u);
    TToolRecord tool{};
    InitToolRecord(tool, 12);
    tool.WSt = 3;
    TToolHeader header{};
    BuildToolHeader(0, tool, header, 80);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(std::memcmp(&r[i], &header.Records[i], sizeof(TVectorRecord)), 0) << "header record " << i;
}

TEST_F(VhfProgramTest, TheSwitchingCommandsChooseTheOutputFile) {
    const std::string program = "PA1000,0,0;GA,,,0;PA2000,0,0;GA,,,18000;PA3000,0,0;";
    // Two files: B from the start and after 18000, A between.
    const std::vector<TVectorRecord> b = Import(program);
    const std::vector<TVectorRecord> a = test::ReadRecordFile(Path("A.TMP"));
    ASSERT_EQ(b.size(), 3u);
    ExpectRecord(b[0], 12, 1, 0, 0, "B 1");
    ExpectRecord(b[1], 27, 2, 0, 0, "B move");
    ExpectRecord(b[2], 12, 3, 0, 0, "B 3");
    ASSERT_EQ(a.size(), 2u);
    ExpectRecord(a[0], 27, 1, 0, 0, "A move");
    ExpectRecord(a[1], 12, 2, 0, 0, "A 2");
    // One file for both, as the command passes it: everything in order.
    test::WriteFileText(Path("IN.VHF"), program);
    ASSERT_TRUE(ReadVhfProgram(Path("IN.VHF"), Path("ONE.TMP"), Path("ONE.TMP")));
    const std::vector<TVectorRecord> one = test::ReadRecordFile(Path("ONE.TMP"));
    ASSERT_EQ(one.size(), 5u);
    const float xs[] = {1, 1, 2, 2, 3};
    for (size_t i = 0; i < one.size(); ++i) EXPECT_FLOAT_EQ(one[i].X, xs[i]) << i;
}

TEST_F(VhfProgramTest, DamagedProgramsGiveTheirRecords) {
    std::ifstream table(test::FixturePath("broken/vhf/expected.txt"));
    ASSERT_TRUE(table.good());
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string file;
        size_t records = 0;
        int op = 0;
        float x = 0, y = 0, z = 0;
        in >> file >> records >> op >> x >> y >> z;
        ASSERT_TRUE(ReadVhfProgram(test::FixturePath("broken/vhf/" + file), Path("A.TMP"), Path("B.TMP")));
        const std::vector<TVectorRecord> r = test::ReadRecordFile(Path("B.TMP"));
        ASSERT_EQ(r.size(), records) << file;
        ExpectRecord(r.back(), static_cast<uint8_t>(op), x, y, z, file);
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

TEST_F(VhfProgramTest, APathOfTheDirectOutputReadsBack) {
    // The direct output in dialect 17 at step 0.001 mm, to a file.
    TOutputSettings s = ReadOutputSettings();
    s.PlotterStep = 0.001f;
    s.CoordinateSeparator = ',';
    s.OutputDestination = 'J';
    WriteOutputSettings(s);
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.ArcFitTolerance = 0;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    const std::vector<TVectorRecord> path = {Rec(11, 10.0004f, 20.0006f), Rec(10, 31.2345f, 20.0006f),
                                             Rec(10, 31.2345f, 45.6789f), Rec(12, 12.3456f, 7.891f, 1.5f)};
    test::WriteRecordFile(Path("PATH.TMP"), path);
    WriteMachineHpgl("PATH.TMP", Path("OUT.VHF"), 17);
    ASSERT_TRUE(ReadVhfProgram(Path("OUT.VHF"), Path("BACK.TMP"), Path("BACK.TMP")));
    const std::vector<TVectorRecord> back = test::ReadRecordFile(Path("BACK.TMP"));
    // Every point of the path is among the points read back (the job is turned half about
    // the origin for that machine), within one step.
    for (const TVectorRecord& p : path) {
        bool found = false;
        for (const TVectorRecord& b : back)
            if ((b.Op == 12 || b.Op == 27) && std::fabs(b.X + p.X) <= 0.001f && std::fabs(b.Y + p.Y) <= 0.001f)
                found = true;
        EXPECT_TRUE(found) << p.X << " " << p.Y;
    }
}

TEST_F(VhfProgramTest, TheCommandAsksForTheFileAndRemembersItsFolder) {
    test::WriteFileText(Path("PROG.PLT"), "PA1000,2000,3000;");
    test::WriteRecordFile(Path("LAYER.TMP"), {Rec(11, 9, 9)});
    script::FileDialogCancel();
    ImportVhfProgram(Path("LAYER.TMP"), Path("LAYER.TMP"));
    EXPECT_EQ(test::ReadRecordFile(Path("LAYER.TMP")).size(), 1u) << "no choice: nothing happens";
    script::FileDialogAccept(Path("PROG.PLT"));
    ImportVhfProgram(Path("LAYER.TMP"), Path("LAYER.TMP"));
    const std::vector<TVectorRecord> r = test::ReadRecordFile(Path("LAYER.TMP"));
    ASSERT_EQ(r.size(), 1u);
    ExpectRecord(r[0], 12, 1, 2, 3, "imported");
}

// A program that is refused leaves the layer byte for byte, leaves no temporary beside it,
// and the box names the file and the reason.
TEST_F(VhfProgramTest, ARefusedProgramLeavesTheLayerAndSaysWhy) {
    struct Case {
        const char* name;
        std::string content;
        bool readFault;  // the second read of the input fails (after 50,000 bytes)
        VhfRead expected;
    };
    static const char junk[] = "\x01\x7F junk\0\xFF;XY;;\r\n";
    std::string program;
    while (program.size() < 70000) program += "PA1000,2000,3000;\r\n";
    const Case cases[] = {
        {"nothing a vhf program holds", std::string(junk, sizeof junk - 1), false, VhfRead::NoCommands},
        {"an empty file", "", false, VhfRead::NoCommands},
        {"a read that fails part way", program, true, VhfRead::ReadFailed},
    };
    const std::vector<TVectorRecord> layer = {Rec(11, 9, 9), Rec(10, 19, 9), Rec(9, 0, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script::Reset();
        script::SetScripted(true);
        script::SetDeliverOnWait(true);
        test::WriteRecordFile(Path("LAYER.TMP"), layer);
        const std::vector<uint8_t> before = test::ReadFileBytes(Path("LAYER.TMP"));
        test::WriteFileText(Path("PROG.PLT"), c.content);
        if (c.readFault) platform::InjectFault(platform::FileOp::Read, 2, 5, "PROG.PLT");
        EXPECT_EQ(ReadVhfProgramChecked(Path("PROG.PLT"), Path("LAYER.TMP"), Path("LAYER.TMP")), c.expected);
        platform::ClearFaults();
        EXPECT_EQ(test::ReadFileBytes(Path("LAYER.TMP")), before);
        EXPECT_FALSE(platform::FileExists(SaveTemporaryName(Path("LAYER.TMP"))));

        // The same through the command: the box with the name and the reason.
        if (c.readFault) platform::InjectFault(platform::FileOp::Read, 2, 5, "PROG.PLT");
        script::FileDialogAccept(Path("PROG.PLT"));
        script::PushBoxAnswer(platform::IDOK);
        ImportVhfProgram(Path("LAYER.TMP"), Path("LAYER.TMP"));
        platform::ClearFaults();
        EXPECT_EQ(test::ReadFileBytes(Path("LAYER.TMP")), before);
        ASSERT_FALSE(script::BoxesShown().empty());
        const std::string box = script::BoxesShown().back().text;
        EXPECT_NE(box.find("PROG.PLT"), std::string::npos) << box;
        const std::string reason = DosTextToAnsi(GetMessageText(VhfRefusalMessage(c.expected), -39));
        EXPECT_NE(box.find(reason), std::string::npos) << box;
    }
    // A missing input changes nothing either.
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("LAYER.TMP"));
    EXPECT_EQ(ReadVhfProgramChecked(Path("NONE.PLT"), Path("LAYER.TMP"), Path("LAYER.TMP")), VhfRead::CannotOpen);
    EXPECT_EQ(test::ReadFileBytes(Path("LAYER.TMP")), before);
}

// A write that fails part way keeps both targets as they were; the same program without
// the fault then replaces them.
TEST_F(VhfProgramTest, AFailedWriteKeepsBothTargets) {
    test::WriteRecordFile(Path("A.TMP"), {Rec(11, 1, 1)});
    test::WriteRecordFile(Path("B.TMP"), {Rec(11, 2, 2), Rec(10, 3, 3)});
    const std::vector<uint8_t> a = test::ReadFileBytes(Path("A.TMP"));
    const std::vector<uint8_t> b = test::ReadFileBytes(Path("B.TMP"));
    test::WriteFileText(Path("IN.VHF"), "PA1000,0,0;GA,,,0;PA2000,0,0;");
    platform::InjectFault(platform::FileOp::Write, 1, 112, "A.TMP", -1);
    EXPECT_EQ(ReadVhfProgramChecked(Path("IN.VHF"), Path("A.TMP"), Path("B.TMP")), VhfRead::WriteFailed);
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("A.TMP")), a);
    EXPECT_EQ(test::ReadFileBytes(Path("B.TMP")), b);
    EXPECT_FALSE(platform::FileExists(SaveTemporaryName(Path("A.TMP"))));
    EXPECT_FALSE(platform::FileExists(SaveTemporaryName(Path("B.TMP"))));
    ASSERT_TRUE(ReadVhfProgram(Path("IN.VHF"), Path("A.TMP"), Path("B.TMP")));
    EXPECT_EQ(test::ReadRecordFile(Path("A.TMP")).size(), 2u);  // the move of "GA,,,0" and the point
    EXPECT_EQ(test::ReadRecordFile(Path("B.TMP")).size(), 1u);
}

}  // namespace
}  // namespace zevo
