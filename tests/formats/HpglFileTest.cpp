// HP-GL plot files: the export's lines byte for byte, the reader's records for the commands
// of its table and its errors, and hp2xx reading what the export writes and the fixtures
// the reader takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/HpglFile.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/FixtureTables.h"
#include "support/Hp2xx.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

class HpglFileTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        LoadParamStore();
        ArcPrecision = 20;
        ArcStepsPerRadianMin = 1;
        ArcStepsPerRadianMax = 100;
        MaxLayer = 15;
        // The questions of a file cut short are answered as a user closes them (No).
        platform::script::SetCrawl([] {});
    }

    static TOutputSettings Stored() {
        TOutputSettings s{};
        ReadParamSection(kOutputSettingsSection, &s, sizeof s);
        return s;
    }
    static void Store(const TOutputSettings& s) { WriteParamSection(kOutputSettingsSection, &s, sizeof s); }

    // The plot file of the records, as text.
    std::string Exported(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path("SOURCE.TMP"), records);
        WriteHpglFile("SOURCE.TMP", Path("OUT.PLT"));
        return test::ReadFileText(Path("OUT.PLT"));
    }

    // Reads the HP-GL text into an empty target "TARGET.TMP".
    void Import(const std::string& text) {
        test::WriteFileText(Path("IN.PLT"), text);
        test::WriteFileText(Path("TARGET.TMP"), "");
        ReadHpglFile("TARGET.TMP", Path("IN.PLT"));
    }
    std::vector<TVectorRecord> Target() { return test::ReadRecordFile(Path("TARGET.TMP")); }
    std::string LayerPath(int n) const { return Path("Layer" + std::to_string(n) + ".TMP"); }
    std::vector<TVectorRecord> Layer(int n) { return test::ReadRecordFile(LayerPath(n)); }
};

void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // The records are packed: their fields are read by value.
        const TVectorRecord g = got[i], w = want[i];
        const float gx = g.X, gy = g.Y, gz = g.Z, wx = w.X, wy = w.Y;
        EXPECT_EQ(g.Op, w.Op) << i;
        EXPECT_NEAR(gx, wx, 1e-4) << i;
        EXPECT_NEAR(gy, wy, 1e-4) << i;
        EXPECT_EQ(gz, 0.0f) << i;
    }
}

// ---- Export --------------------------------------------------------------------------------------

TEST_F(HpglFileTest, ASourceOfOneRecordGivesTheTwoOpeningLines) {
    EXPECT_EQ(Exported({Rec(11, 1, 1)}), "IN;\r\nVS38;\r\n");
    EXPECT_EQ(Exported({}), "IN;\r\nVS38;\r\n");
}

TEST_F(HpglFileTest, OffsetsAndTheSeparatorShapeTheMoves) {
    TOutputSettings s = Stored();
    s.CoordinateSeparator = ',';
    s.Values18[0] = 100;
    Store(s);
    // The pen record asks for pen 1, which is in use: nothing is written for it.
    EXPECT_EQ(Exported({Rec(11, -1, 2), Rec(10, 2.5f, -1.25f), Rec(128, 0, 0)}),
              "IN;\r\nVS38;\r\nSP1;\r\nPU60,80;\r\nPD200,-50;\r\nPU0,0;\r\nSP0;\r\n");
}

struct ExportCase {
    const char* name;
    std::vector<TVectorRecord> records;
    std::string body;  // the lines between "VS38;" and "PU0 0;"
};

class HpglExportCaseTest : public HpglFileTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(HpglExportCaseTest, WritesTheLines) {
    const ExportCase& c = GetParam();
    EXPECT_EQ(Exported(c.records), "IN;\r\nVS38;\r\n" + c.body + "PU0 0;\r\nSP0;\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, HpglExportCaseTest,
    ::testing::Values(
        ExportCase{"DefaultUnit", {Rec(11, 0, 0), Rec(10, 10, 5)}, "SP1;\r\nPU0 0;\r\nPD400 200;\r\n"},
        ExportCase{"HeldToAMillionSteps",
                   {Rec(11, 30000, -40000), Rec(12, 25000.0125f, 0)},
                   "SP1;\r\nPU1000000 -1000000;\r\nPD1000000 0;\r\n"},
        ExportCase{"SinglePointBeforeTheNextContour",
                   {Rec(11, 1, 1), Rec(10, 1, 1), Rec(11, 2, 0), Rec(10, 3, 0)},
                   "SP1;\r\nPU40 40;\r\nPD40 40;\r\nPD39 40;\r\nPU80 0;\r\nPD120 0;\r\n"},
        ExportCase{"NoStrokeWhenTheFirstPointMoves",
                   {Rec(11, 1, 1), Rec(10, 1, 2), Rec(11, 2, 0), Rec(10, 3, 0)},
                   "SP1;\r\nPU40 40;\r\nPD40 80;\r\nPU80 0;\r\nPD120 0;\r\n"},
        ExportCase{"SinglePointThatEndsTheFile", {Rec(11, 1, 1), Rec(10, 1, 1)},
                   "SP1;\r\nPU40 40;\r\nPD40 40;\r\nPD39 40;\r\n"},
        ExportCase{"SinglePointBeforeAPenChangeKeepsItsPen",
                   {Rec(11, 1, 1), Rec(10, 1, 1), Rec(128, 2, 0), Rec(11, 2, 0), Rec(10, 3, 0)},
                   "SP1;\r\nPU40 40;\r\nPD40 40;\r\nPD39 40;\r\nSP3;\r\nPU80 0;\r\nPD120 0;\r\n"},
        ExportCase{"ToolHeaderSelectsItsToolAndArcsAreLeftOut",
                   {Rec(157, 0, 0, 4), Rec(11, 0, 0), Rec(19, 5, 5, 1), Rec(10, 0, 1), Rec(128, 3, 0)},
                   "SP4;\r\nPU0 0;\r\nPD0 40;\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HpglFileTest, EscapeLeavesOutTheClosingLinesAndSaysSo) {
    script::SetDeliverOnWait(false);  // the key waits for the poll after the block
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);  // the abort question
    script::PushBoxAnswer(platform::IDOK);   // message 8
    EXPECT_EQ(Exported({Rec(11, 0, 0), Rec(10, 1, 0)}), "IN;\r\nVS38;\r\nSP1;\r\nPU0 0;\r\nPD40 0;\r\n");
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[1].text.find("Festplatte"), std::string::npos);
}

TEST_F(HpglFileTest, ExportAsksForTheFileAndRemembersItsFolder) {
    test::WriteRecordFile(Path("SOURCE.TMP"), {Rec(11, 0, 0), Rec(10, 1, 0)});
    script::FileDialogCancel();
    ExportHpgl("SOURCE.TMP", 1);
    EXPECT_FALSE(test::PosixFileExists(Path("CUT.PLT")));
    script::FileDialogAccept(Path("CUT.PLT"));
    ExportHpgl("SOURCE.TMP", 1);
    EXPECT_EQ(test::ReadFileText(Path("CUT.PLT")), "IN;\r\nVS38;\r\nSP1;\r\nPU0 0;\r\nPD40 0;\r\nPU0 0;\r\nSP0;\r\n");
    ASSERT_EQ(script::FileDialogsShown().size(), 2u);
    EXPECT_NE(script::FileDialogsShown()[1].filter.find("PLT"), std::string::npos);
}

// Contours, a single point and pens, read back by hp2xx: its pen-down polylines are the
// contours within one plotter step.
TEST_F(HpglFileTest, Hp2xxReadsTheExportedContours) {
    const std::vector<test::Polyline> contours = {
        {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}},
        {{3.3, 2.1}, {7.77, 8.05}, {12.4, 2.1}},
        {{25, 5}, {30.012, 5}},
    };
    std::vector<TVectorRecord> records = {Rec(128, 0, 0)};
    for (size_t c = 0; c < contours.size(); ++c) {
        if (c == 2) records.push_back(Rec(128, 1, 0));
        records.push_back(Rec(11, static_cast<float>(contours[c][0].first), static_cast<float>(contours[c][0].second)));
        for (size_t i = 1; i < contours[c].size(); ++i)
            records.push_back(Rec(10, static_cast<float>(contours[c][i].first), static_cast<float>(contours[c][i].second)));
    }
    test::WriteRecordFile(Path("SOURCE.TMP"), records);
    WriteHpglFile("SOURCE.TMP", Path("OUT.PLT"));
    const test::ToolRun run = test::RunTool({"hp2xx", "-t", "-m", "gpt", "-f", Path("out.gpt"), Path("OUT.PLT")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<test::Polyline> drawn = test::Hp2xxPolylines(test::ReadFileText(Path("out.gpt")));
    ASSERT_EQ(drawn.size(), contours.size()) << test::ReadFileText(Path("out.gpt"));
    for (size_t c = 0; c < contours.size(); ++c) {
        ASSERT_EQ(drawn[c].size(), contours[c].size()) << c;
        for (size_t i = 0; i < contours[c].size(); ++i) {
            EXPECT_NEAR(drawn[c][i].first, contours[c][i].first, 0.025) << c << "/" << i;
            EXPECT_NEAR(drawn[c][i].second, contours[c][i].second, 0.025) << c << "/" << i;
        }
    }
}

// ---- Import --------------------------------------------------------------------------------------

TEST_F(HpglFileTest, PenOneSendsTheContourToLayerZero) {
    Import("IN;SP1;PU0,0;PD400,0,400,400;");
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(Target().empty());
    ExpectRecords(Layer(0), {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)});
}

TEST_F(HpglFileTest, RelativeMovesGoToTheLayerOfTheirPen) {
    Import("IN;SP3;PR;PU100,0;PD0,200,-40,0;");
    EXPECT_TRUE(Target().empty());
    ExpectRecords(Layer(2), {Rec(11, 2.5f, 0), Rec(10, 2.5f, 5), Rec(10, 1.5f, 5)});
}

struct ImportCase {
    const char* name;
    std::string text;
    std::vector<TVectorRecord> target;
};

class HpglImportCaseTest : public HpglFileTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(HpglImportCaseTest, AppendsTheRecords) {
    const ImportCase& c = GetParam();
    Import(c.text);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(script::BoxesShown().empty());
    ExpectRecords(Target(), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HpglImportCaseTest,
    ::testing::Values(
        ImportCase{"LowerCaseMnemonics", "pu40,0;pd80,0;", {Rec(11, 1, 0), Rec(10, 2, 0)}},
        ImportCase{"ShortMnemonicsAndBlanks", "U 40 0;D 80 0;", {Rec(11, 1, 0), Rec(10, 2, 0)}},
        ImportCase{"UnknownCommandSkipsItsNumbers", "XY12,34;PU40,0;", {Rec(11, 1, 0)}},
        ImportCase{"SkippedCommandsAndEscapes", "\x1b.I81;;17:\x1b%0BIN;LT1,2;PW0.35;PU40,0;",
                   {Rec(11, 1, 0)}},
        // "IP;" takes "PU40,0" as its numbers, so the pen stays up for the next pair.
        ImportCase{"InputPointsTakeTheNumbersThatFollow", "IP;PU40,0,80,0;PD120,0;",
                   {Rec(11, 2, 0), Rec(10, 3, 0)}},
        // "SP" before a blank selects nothing; the number that follows is read as a pair.
        ImportCase{"BlankBeforeThePenNumberSelectsNoLayer", "SP 2,0;PD40,0;", {Rec(11, 0.05f, 0), Rec(10, 1, 0)}},
        ImportCase{"ThreeCollinearPointsWriteNothing", "PU0,0;AT40,40,80,80;", {Rec(11, 0, 0)}},

        ImportCase{"RectangleWithThePenUpWritesNothing", "PU40,40;EA80,80;", {Rec(11, 1, 1)}},
        ImportCase{"RelativeRectangleReturnsToItsCorner", "PU40,40;PD;ER40,80;",
                   {Rec(11, 1, 1), Rec(10, 2, 1), Rec(10, 2, 3), Rec(10, 1, 3), Rec(10, 1, 1)}},
        ImportCase{"ParametersEndedByTheEndOfTheFileAreNoError", "PU40,0;PW0.3;", {Rec(11, 1, 0)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A start so far from 0 that raising it by 0.001 changes nothing ends the raise; the start
// itself lies beyond the import limit and is skipped with a warning.
TEST_F(HpglFileTest, CollinearFarFromZeroEndsTheRaise) {
    script::PushBoxAnswer(platform::IDOK);
    Import("PU0,400000000000000000;AT40,400000000000000000,80,400000000000000000;");
    EXPECT_TRUE(Target().empty());
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("1 Punkt "), std::string::npos) << script::BoxesShown()[0].text;
}

TEST_F(HpglFileTest, ACircleWithAChordOfZeroTakesTheArcPrecision) {
    Import("PU40,40;CI400;");
    const std::vector<TVectorRecord> plain = Target();
    Import("PU40,40;CI400,0;");
    const std::vector<TVectorRecord> chordZero = Target();
    ASSERT_GT(plain.size(), 100u);  // 2 pi x 20 steps per radian
    ExpectRecords(chordZero, plain);
    EXPECT_EQ(+plain[1].Op, op::ContourStart);
    EXPECT_NEAR(+plain[1].X, 11, 1e-4);
    EXPECT_NEAR(+plain.back().X, 11, 1e-4);
    EXPECT_NEAR(+plain.back().Y, 1, 1e-4);
    for (size_t i = 2; i < plain.size(); ++i) EXPECT_NEAR(std::hypot(plain[i].X - 1, plain[i].Y - 1), 10, 1e-4);
}

// A sweep in hundredths of a degree after "TA"; a chord of 200 (52 / 200 radians) is held to
// one step per radian: a quarter arc of one middle point.
TEST_F(HpglFileTest, AQuarterArcByCentreInHundredths) {
    Import("TA;PU400,0;PD;AA0,0,9000,200;");
    const std::vector<TVectorRecord> got = Target();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(+got[1].Op, op::Point);
    for (size_t i = 1; i < 3; ++i) EXPECT_NEAR(std::hypot(+got[i].X, +got[i].Y), 10, 1e-4);
    EXPECT_NEAR(+got[1].X, +got[1].Y, 0.05);
    EXPECT_NEAR(+got[2].X, 0, 0.05);
    EXPECT_NEAR(+got[2].Y, 10, 0.05);
}

// After a circle the pen is back at its centre, as on the plotter: the next line starts there.
TEST_F(HpglFileTest, ALineAfterACircleStartsAtTheCentre) {
    Import("PU40,0;PD;CI40;PD120,0;");
    const std::vector<TVectorRecord> got = Target();
    ASSERT_GT(got.size(), 4u);
    ExpectRecords({got.end() - 3, got.end()}, {Rec(10, 2, 0), Rec(11, 1, 0), Rec(10, 3, 0)});
}

// Until a pen is selected the reader draws in the colour of the current layer's pen (the
// drawing and the plate are empty, so no redraw follows and the colour stays set).
TEST_F(HpglFileTest, RecordsBeforeAPenAreDrawnInTheCurrentLayersColour) {
    platform::Dc* dc = test::OpenMemoryDrawing(200, 200, 256);
    ASSERT_NE(dc, nullptr);
    CurrentLayer = 0;
    PlateRect = TWorldRect{};  // nothing to zoom to: no redraw after the import
    SetDrawColour(kColourBlack);
    Import("PU0,2000;PD4000,2000;");
    const uint16_t colour = GetDrawColour();
    test::CloseMemoryDrawing(dc);
    EXPECT_EQ(colour, GetPenColour(0));
}

TEST_F(HpglFileTest, AMalformedNumberStopsTheScanAndKeepsWhatWasRead) {
    script::PushBoxAnswer(platform::IDOK);
    Import("PU0,0;PD40,0;PD1.2.3,4;PD80,0;");
    EXPECT_EQ(CalcErrorCode, 1);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    ExpectRecords(Target(), {Rec(11, 0, 0), Rec(10, 1, 0)});
}

TEST_F(HpglFileTest, ANumberBeyondTheFloatRangeIsAnError) {
    TOutputSettings s = Stored();
    s.PlotterStep = 100;
    Store(s);
    script::PushBoxAnswer(platform::IDOK);
    Import("PU0,0;PD40,0;PD" + std::string(39, '9') + ",0;");
    EXPECT_EQ(CalcErrorCode, 1);
    ExpectRecords(Target(), {Rec(11, 0, 0), Rec(10, 4000, 0)});
}

TEST_F(HpglFileTest, AnUnterminatedDeviceControlIsAnError) {
    script::PushBoxAnswer(platform::IDOK);
    Import("PU40,0;\x1b.I81;;17");
    EXPECT_EQ(CalcErrorCode, 1);
    ExpectRecords(Target(), {Rec(11, 1, 0)});
}

// Damaged plot files are read as far as they can be and say what they held that could not
// be read, with the first such line, or that they end early; shapes beyond the limits are
// named.
struct DamagedCase {
    const char* name;
    std::string text;
    std::vector<std::string> told;
};

class HpglDamagedTest : public HpglFileTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(HpglDamagedTest, SaysWhatItCouldNotRead) {
    const DamagedCase& c = GetParam();
    script::PushBoxAnswer(platform::IDOK);
    Import(c.text);
    EXPECT_EQ(CalcErrorCode, 1);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string text = script::BoxesShown()[0].text;
    for (const std::string& part : c.told) EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    for (const TVectorRecord& r : Target()) {
        EXPECT_LE(std::fabs(+r.X), 1e6f);
        EXPECT_LE(std::fabs(+r.Y), 1e6f);
    }
    EXPECT_FALSE(Target().empty());
}

std::string RelativeMoves(int count) {
    std::string s = "PR;PD";
    for (int i = 0; i < count; ++i) s += "4,4,";
    return s + "4,4;PA;";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HpglDamagedTest,
    ::testing::Values(
        DamagedCase{"EndsInsideAPair", "PU0,0;PD400,0,40", {"endet vorzeitig"}},
        DamagedCase{"AMalformedNumberStopsTheReading", "PU0,0;PD40,0;PD1.2.3,4;PD80,0;",
                    {"1 Befehl nicht lesbar, zuerst in Zeile 1:", "Das Lesen endete dort."}},
        DamagedCase{"ALetterAsExponent", "PU0,0;PD40,0;\nPD1e999;", {"1 Befehl nicht lesbar, zuerst in Zeile 2:", "\"PD1e999;\""}},
        DamagedCase{"AFiveThousandDigitNumber", "PU0,0;PD40,0;PD" + std::string(5000, '7') + ",0;",
                    {"Punkte \xFC" "bersprungen", "1000000 mm"}},
        DamagedCase{"AnArcOfBillionsOfDegrees", "PU0,0;PD40,0;AA0,0,-3600000000;PD80,0;", {"1 Bogen \xFC" "bersprungen"}},
        DamagedCase{"AHugeCircle", "PU0,0;PD40,0;CI" + std::string(38, '9') + ";", {"1 Kreis \xFC" "bersprungen"}},
        DamagedCase{"ACircleWithALetterInItsRadius", "PU0,0;PD40,0;CI1e30;", {"nicht lesbar", "\"PD40,0;CI1e30;\""}},
        DamagedCase{"BinaryJunkAfterALabel",
                    RelativeMoves(200000) + "LBText\x03" + std::string("\x01\x02\xfe\xff\x80\x90", 6) + "PU0,0;",
                    {"1 Befehl nicht lesbar, zuerst in Zeile 1:", "\"PA;LBText???????PU0,0;\""}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that is mostly junk writes nothing: the target and every layer stay as they were.
TEST_F(HpglFileTest, AFileOfJunkIsRefusedAndLeavesTheLayers) {
    std::mt19937 random(69);
    std::string junk(64 * 1024, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xFF);
    for (const std::string& text : {junk, "SP2;PU0,0;" + junk.substr(0, 4000), std::string("\x01\x02;PU0,0;\x05\x06;\x07")}) {
        script::Reset();
        script::SetScripted(true);
        test::WriteRecordFile(Path("TARGET.TMP"), {Rec(11, 1, 1), Rec(10, 2, 2)});
        std::vector<std::vector<uint8_t>> before;
        for (int layer = 0; layer <= MaxLayer; ++layer) {
            test::WriteRecordFile(LayerPath(layer), {Rec(11, +layer, 0)});
            before.push_back(test::ReadFileBytes(LayerPath(layer)));
        }
        const auto target = test::ReadFileBytes(Path("TARGET.TMP"));
        test::WriteFileBytes(Path("IN.PLT"), std::vector<uint8_t>(text.begin(), text.end()));
        script::PushBoxAnswer(platform::IDOK);
        ReadHpglFile("TARGET.TMP", Path("IN.PLT"));
        EXPECT_EQ(CalcErrorCode, 1);
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_NE(script::BoxesShown()[0].text.find("fast nur Datenm"), std::string::npos) << script::BoxesShown()[0].text;
        EXPECT_EQ(test::ReadFileBytes(Path("TARGET.TMP")), target);
        for (int layer = 0; layer <= MaxLayer; ++layer) EXPECT_EQ(test::ReadFileBytes(LayerPath(layer)), before[static_cast<size_t>(layer)]) << layer;
    }
}

// A file of exactly one full chunk: the 80 bytes kept for the next chunk are read too.
TEST_F(HpglFileTest, TheTailOfAFileOfOneFullChunkIsRead) {
    std::string text = "PU0,0;PD";
    while (text.size() < 3000 - 20) text += "40,0,";
    text += "40,0;PU80,40;";
    text.resize(3000, ' ');
    Import(text);
    const std::vector<TVectorRecord> got = Target();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(+got.back().Op, op::ContourStart);
    EXPECT_NEAR(+got.back().X, 2, 1e-6);
    EXPECT_NEAR(+got.back().Y, 1, 1e-6);
}

// Deliberately damaged files, each with the error and the number of records it must add;
// every warning names the file, and a file that adds nothing leaves the target and the
// layers byte for byte.
TEST_F(HpglFileTest, BrokenFilesGiveTheirErrorsAndKeepWhatWasRead) {
    const std::string table = test::FixturePath("broken/hpgl/expected.txt");
    const std::vector<TVectorRecord> before = {{11, 1, 1, 0}, {10, 2, 2, 0}};
    const int cases = test::ForEachFixtureRow(table, [&](std::istringstream& fields) {
        std::string name;
        int error = -1;
        size_t records = 0;
        ASSERT_TRUE(fields >> name >> error >> records) << name;
        SCOPED_TRACE(name);
        const std::string file = test::FixturePath("broken/hpgl/" + name);
        for (int layer = 0; layer <= MaxLayer; ++layer) test::WriteRecordFile(LayerPath(layer), before);
        test::WriteRecordFile(Path("TARGET.TMP"), before);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("TARGET.TMP"));
        const size_t boxes = script::BoxesShown().size();
        if (error != 0) script::PushBoxAnswer(platform::IDOK);
        ReadHpglFile("TARGET.TMP", file);
        ASSERT_EQ(script::BoxesShown().size(), boxes + (error != 0 ? 1 : 0));
        if (error != 0) {
            EXPECT_NE(script::BoxesShown().back().text.find("\r\n" + file), std::string::npos);
        }
        EXPECT_EQ(CalcErrorCode, error);
        size_t kept = Target().size() - before.size();
        for (int layer = 0; layer <= MaxLayer; ++layer) kept += Layer(layer).size() - before.size();
        EXPECT_EQ(kept, records);
        if (records > 0) return;
        EXPECT_EQ(test::ReadFileBytes(Path("TARGET.TMP")), bytes);
        for (int layer = 0; layer <= MaxLayer; ++layer) EXPECT_EQ(test::ReadFileBytes(LayerPath(layer)), bytes);
    });
    EXPECT_GT(cases, 0);
}

// The fixtures of arcs, circles, rectangles, relative moves and pens, read by hp2xx: every
// point we read lies within 0.05 mm of its polylines and every point of its polylines within
// 0.05 mm of our contours, with both drawings' lowest corners put together.
TEST_F(HpglFileTest, Hp2xxDrawsTheFixturesWhereWeRead) {
    for (const char* name : {"arcs.plt", "shapes.plt", "relative.plt"}) {
        SCOPED_TRACE(name);
        const std::string fixture = test::FixturePath(std::string("hpgl/") + name);
        for (int layer = 0; layer <= 3; ++layer) test::WriteFileText(LayerPath(layer), "");
        test::WriteFileText(Path("TARGET.TMP"), "");
        ReadHpglFile("TARGET.TMP", fixture);
        ASSERT_EQ(CalcErrorCode, 0);
        std::vector<test::Polyline> ours;
        for (const std::string& file : {Path("TARGET.TMP"), LayerPath(0), LayerPath(1), LayerPath(2)}) {
            for (const TVectorRecord& r : test::ReadRecordFile(file)) {
                if (r.Op == op::ContourStart) ours.emplace_back();
                if (ours.empty()) ours.emplace_back();
                ours.back().emplace_back(+r.X, +r.Y);
            }
        }
        std::erase_if(ours, [](const test::Polyline& p) { return p.size() < 2; });
        const test::ToolRun run = test::RunTool({"hp2xx", "-t", "-m", "gpt", "-f", Path("in.gpt"), fixture});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::vector<test::Polyline> theirs = test::Hp2xxPolylines(test::ReadFileText(Path("in.gpt")));
        ASSERT_FALSE(theirs.empty());
        const auto [ox, oy] = test::LowestCorner(ours);
        const auto [tx, ty] = test::LowestCorner(theirs);
        std::vector<test::Polyline> shifted = theirs;
        for (test::Polyline& line : shifted)
            for (auto& [x, y] : line) {
                x += ox - tx;
                y += oy - ty;
            }
        for (const test::Polyline& line : ours)
            for (const auto& [x, y] : line) EXPECT_LE(test::DistanceToPolylines(x, y, shifted), 0.05) << x << " " << y;
        for (const test::Polyline& line : shifted)
            for (const auto& [x, y] : line) EXPECT_LE(test::DistanceToPolylines(x, y, ours), 0.05) << x << " " << y;
    }
}

}  // namespace
}  // namespace zevo
