// The DXF export: the written lines of both entity forms byte for byte on small sources, the
// arc fitting before form 1, a short write, and ezdxf reading every file the cases write.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/DxfExport.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
constexpr float kPi = std::numbers::pi_v<float>;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// The lines of a file; every line must end with CR LF.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF at byte " << at;
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::vector<std::string> Wrapped(std::vector<std::string> entities) {
    std::vector<std::string> all = {"  0", "SECTION", "  2", "ENTITIES"};
    all.insert(all.end(), entities.begin(), entities.end());
    for (const char* s : {"  0", "ENDSEC", "  0", "EOF"}) all.push_back(s);
    return all;
}

class DxfExportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        LoadParamStore();
        MaxLayer = 15;
        CurrentLayer = 0;
        SetArcTolerance(0);
    }
    static void SetArcTolerance(float tolerance) {
        TGeneralSettings general{};
        ReadParamSection(kGeneralSection, &general, sizeof general);
        general.ArcFitTolerance = tolerance;
        WriteParamSection(kGeneralSection, &general, sizeof general);
    }
    std::vector<std::string> Export(const std::vector<TVectorRecord>& source, uint16_t decimals, uint8_t form,
                                    const std::string& name = "OUT.DXF") {
        test::WriteRecordFile(Path("SOURCE.TMP"), source);
        WriteDxfFile(Path("SOURCE.TMP"), Path(name), decimals, 1.0f, form);
        return LinesOf(test::ReadFileText(Path(name)));
    }
};

struct DxfCase {
    const char* name;
    std::vector<TVectorRecord> source;
    uint16_t decimals;
    uint8_t form;
    std::vector<std::string> entities;
};

class DxfExportCases : public DxfExportTest, public ::testing::WithParamInterface<DxfCase> {};

TEST_P(DxfExportCases, WritesTheseLines) {
    const DxfCase& c = GetParam();
    EXPECT_EQ(Export(c.source, c.decimals, c.form), Wrapped(c.entities));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DxfExportCases,
    ::testing::Values(
        DxfCase{"EmptySource", {}, 3, 1, {}},
        // The arc's values have four decimals where the coordinates have three; the point at
        // the arc's end writes no LINE; op 157 moves the rest onto layer "7".
        DxfCase{"ArcThenPointAtItsEndThenToolLayer",
                {Rec(11, 10, 0), Rec(13, 5, 0, kPi), Rec(10, 0.0005f, 0), Rec(157, 0, 0, 7), Rec(10, 1, 2.5f)},
                3,
                1,
                {"  0", "ARC", "  8", "0", " 10", "5.0000", " 20", "0.0000", " 30", "0.0", " 40", "5.0000", " 50",
                 "0.0000", " 51", "180.0000", "  0", "LINE", "  8", "7", " 10", "0.001", " 20", "0.000", " 11", "1.000",
                 " 21", "2.500"}},
        // A point farther than 0.001 from the arc's end is joined by a LINE.
        DxfCase{"PointBesideTheArcEnd",
                {Rec(11, 10, 0), Rec(13, 5, 0, kPi), Rec(10, 0.002f, 0)},
                3,
                1,
                {"  0", "ARC", "  8", "0", " 10", "5.0000", " 20", "0.0000", " 30", "0.0", " 40", "5.0000", " 50",
                 "0.0000", " 51", "180.0000", "  0", "LINE", "  8", "0", " 10", "0.000", " 20", "-0.000", " 11",
                 "0.002", " 21", "0.000"}},
        DxfCase{"FullCircleBackwardsSwapsTheAngles",
                {Rec(11, 3, 0), Rec(13, 3, 0, -2 * kPi), Rec(128, 3, 0)},
                3,
                1,
                {"  0", "ARC", "  8", "0", " 10", "0.0000", " 20", "0.0000", " 30", "0.0", " 40", "3.0000", " 50",
                 "-360.0000", " 51", "0.0000"}},
        DxfCase{"PenChangeSetsTheLayer",
                {Rec(128, 3, 0), Rec(11, 0, 0), Rec(10, 10, 0)},
                6,
                1,
                {"  0", "LINE", "  8", "3", " 10", "0.000000", " 20", "0.000000", " 11", "10.000000", " 21",
                 "0.000000"}},
        // Form 2: the arc record is skipped, the next start closes the open polyline with a
        // SEQEND, and the last one gets its SEQEND after the last record.
        DxfCase{"PolylinesSkipArcsAndEndWithSeqend",
                {Rec(11, 12.5f, 0), Rec(10, 20, 0, 1.5f), Rec(13, 5, 0, kPi), Rec(10, 20, 10), Rec(11, 0, 0),
                 Rec(128, 2, 0), Rec(10, 1, 1)},
                5,
                2,
                {"  0", "POLYLINE", "  8", "0", " 66", "1", " 10", "0.0", " 20", "0.0", " 30", "0.0",
                 "  0", "VERTEX", "  8", "0", " 10", "12.50000", " 20", "0.00000", " 30", "0.0",
                 "  0", "VERTEX", "  8", "0", " 10", "20.00000", " 20", "0.00000", " 30", "1.50000",
                 "  0", "VERTEX", "  8", "0", " 10", "20.00000", " 20", "10.00000", " 30", "0.00000",
                 "  0", "SEQEND", "  8", "0",
                 "  0", "POLYLINE", "  8", "2", " 66", "1", " 10", "0.0", " 20", "0.0", " 30", "0.0",
                 "  0", "VERTEX", "  8", "2", " 10", "0.00000", " 20", "0.00000", " 30", "0.0",
                 "  0", "VERTEX", "  8", "2", " 10", "1.00000", " 20", "1.00000", " 30", "0.00000",
                 "  0", "SEQEND", "  8", "2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A square in form 1 is four LINEs; in form 2 one POLYLINE of five vertices whose last
// repeats the first.
TEST_F(DxfExportTest, ASquareIsFourLinesOrOnePolylineOfFiveVertices) {
    const std::vector<TVectorRecord> square = test::SquareContour(0, 0, 10);
    const std::vector<std::string> lines = Export(square, 3, 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LINE"), 4);
    const std::vector<std::string> polyline = Export(square, 3, 2);
    EXPECT_EQ(std::count(polyline.begin(), polyline.end(), "POLYLINE"), 1);
    EXPECT_EQ(std::count(polyline.begin(), polyline.end(), "VERTEX"), 5);
    EXPECT_EQ(std::count(polyline.begin(), polyline.end(), "SEQEND"), 1);
}

// With an arc tolerance the points of a half circle leave as one ARC (and no LINE between
// its points); without one they stay LINEs.
TEST_F(DxfExportTest, AnArcToleranceFitsArcsBeforeForm1) {
    std::vector<TVectorRecord> half = {Rec(11, 20, 0)};
    for (int k = 1; k <= 36; ++k) {
        const double a = std::numbers::pi * k / 36;
        half.push_back(Rec(10, static_cast<float>(10 + 10 * std::cos(a)), static_cast<float>(10 * std::sin(a))));
    }
    std::vector<std::string> lines = Export(half, 3, 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LINE"), 36);
    SetArcTolerance(0.01f);
    lines = Export(half, 3, 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LINE"), 0);
    ASSERT_EQ(std::count(lines.begin(), lines.end(), "ARC"), 1);
    const auto arc = std::find(lines.begin(), lines.end(), "ARC");
    EXPECT_EQ(std::vector<std::string>(arc + 3, arc + 14),
              (std::vector<std::string>{" 10", "10.0000", " 20", "0.0000", " 30", "0.0", " 40", "10.0000", " 50",
                                        "0.0000", " 51"}));
    EXPECT_NEAR(std::stod(*(arc + 14)), 180.0, 0.01);
}

// A short write shows message 8 and puts no cut file in place of the target.
TEST_F(DxfExportTest, AShortWriteShowsMessage8AndLeavesNoCutFile) {
    std::vector<TVectorRecord> many = {Rec(11, 0, 0)};
    for (int k = 1; k <= 20000; ++k) many.push_back(Rec(10, static_cast<float>(k), 0));
    test::WriteRecordFile(Path("SOURCE.TMP"), many);
    script::PushBoxAnswer(platform::IDOK);
    platform::InjectFault(platform::FileOp::Write, 2, 28, ".DXF");
    WriteDxfFile(Path("SOURCE.TMP"), Path("FULL.DXF"), 3, 1.0f, 1);
    platform::ClearFaults();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Schreibfehler"), std::string::npos) << script::BoxesShown()[0].text;
    EXPECT_FALSE(platform::FileExists(Path("FULL.DXF")));
    EXPECT_FALSE(platform::FileExists(Path("FULL.DXF~")));
}

// The export asks for the file first; cancelling the file or the form writes nothing.
TEST_F(DxfExportTest, NothingIsWrittenWhenTheFileIsNotChosen) {
    test::WriteRecordFile(Path("SOURCE.TMP"), test::SquareContour(0, 0, 10));
    script::FileDialogCancel();
    ExportDxf(Path("SOURCE.TMP"));
    ASSERT_EQ(script::FileDialogsShown().size(), 1u);
    EXPECT_NE(script::FileDialogsShown()[0].filter.find("DXF"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(Path("OUT.DXF")));
}

// ---- ezdxf ----------------------------------------------------------------------------------

struct EzdxfEntity {
    std::string kind, layer;
    std::vector<double> values;
};

std::vector<EzdxfEntity> ReadWithEzdxf(const std::string& file) {
    const std::string script = std::string(ZEVO_FIXTURE_DIR) + "/../formats/read_dxf_export.py";
    const test::ToolRun run = test::RunTool({test::SystemPython(), script, file}, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::istringstream in(run.output);
    std::string line;
    std::vector<EzdxfEntity> entities;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        EzdxfEntity e;
        fields >> e.kind;
        if (e.kind == "AUDIT") {
            int errors = -1;
            fields >> errors;
            EXPECT_EQ(errors, 0) << line;
            continue;
        }
        fields >> e.layer;
        double v;
        while (fields >> v) e.values.push_back(v);
        entities.push_back(e);
    }
    return entities;
}

void ExpectValues(const EzdxfEntity& e, const std::vector<double>& want, double tolerance) {
    ASSERT_EQ(e.values.size(), want.size()) << e.kind;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(e.values[i], want[i], tolerance) << e.kind << " value " << i;
}

// A drawing of lines, arcs and pens in both forms and with 3 to 8 decimals: ezdxf reads every
// file with a clean audit, and its entities and layers are the source's within one unit of
// the last decimal written.
TEST_F(DxfExportTest, EzdxfReadsBothFormsAsTheSource) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import ezdxf"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without ezdxf: " << probe.output;
    // The source's values as the records hold them (floats), and its arcs' angles in degrees.
    const float x0 = 1.23456789f, x1 = 40.1f, y1 = 33.3333f, x2 = 0.000123f;
    const float down = -kPi / 2, sweep1 = kPi, left = kPi, sweep2 = -kPi / 3;
    const auto degrees = [](double radians) { return radians * 180.0 / std::numbers::pi; };
    const double d = down, s1 = sweep1, l = left, s2 = sweep2;
    const std::vector<TVectorRecord> source = {
        Rec(11, x0, -2.5f),   Rec(10, x1, -2.5f),   Rec(13, 10, down, sweep1), Rec(10, x1, 17.5f),
        Rec(128, 4, 0),       Rec(11, -7, 3),       Rec(10, -7, y1, 2),        Rec(10, x2, y1),
        Rec(157, 0, 0, 9),    Rec(11, 100, 100),    Rec(13, 2.5f, left, sweep2)};
    for (uint16_t decimals : {3, 5, 8}) {
        SCOPED_TRACE(decimals);
        const double unit = std::pow(10.0, -decimals);
        const double arcUnit = std::pow(10.0, -std::max<int>(decimals, 4));
        Export(source, decimals, 1, "LINES.DXF");
        const std::vector<EzdxfEntity> lines = ReadWithEzdxf(Path("LINES.DXF"));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0].kind, "LINE");
        EXPECT_EQ(lines[0].layer, "0");
        ExpectValues(lines[0], {x0, -2.5, x1, -2.5}, unit);
        EXPECT_EQ(lines[1].kind, "ARC");
        ExpectValues(lines[1], {x1 - 10 * std::cos(d), -2.5 - 10 * std::sin(d), 10, degrees(d), degrees(d + s1)}, arcUnit);
        EXPECT_EQ(lines[2].kind, "LINE");
        EXPECT_EQ(lines[2].layer, "4");
        ExpectValues(lines[2], {-7, 3, -7, y1}, unit);
        ExpectValues(lines[3], {-7, y1, x2, y1}, unit);
        EXPECT_EQ(lines[4].kind, "ARC");
        EXPECT_EQ(lines[4].layer, "9");
        ExpectValues(lines[4], {100 - 2.5 * std::cos(l), 100 - 2.5 * std::sin(l), 2.5, degrees(l + s2), degrees(l)},
                     arcUnit);

        Export(source, decimals, 2, "POLY.DXF");
        const std::vector<EzdxfEntity> polylines = ReadWithEzdxf(Path("POLY.DXF"));
        ASSERT_EQ(polylines.size(), 2u);
        EXPECT_EQ(polylines[0].kind, "POLYLINE");
        EXPECT_EQ(polylines[0].layer, "0");
        ExpectValues(polylines[0], {3, x0, -2.5, 0, x1, -2.5, 0, x1, 17.5, 0}, unit);
        EXPECT_EQ(polylines[1].layer, "4");
        ExpectValues(polylines[1], {3, -7, 3, 0, -7, y1, 2, x2, y1, 0}, unit);
    }
}

}  // namespace
}  // namespace zevo
