// Whole-program sessions with the DXF and EPS exports and the Illustrator/EPS import.
//
// Layer 0 holds a rectangle and a contour with an arc record. The user calculates and
// outputs the drawing ("Ausgabe", "Exportieren", F1), takes "all formats" in the quick
// export menu, then "DXF *.DXF" in the full one, names the file and confirms the options
// with F1 (decimals and the POLYLINE form stored before the start), and then "EPS *.EPS",
// confirms its options and names the file. ezdxf reads the DXF file with a clean audit.
// Then, in an empty drawing, "Extras", "Schnellimport", "all formats", "Illustr. *.AI(EPS)"
// and the EPS file: layer 0 holds the rectangle again. A DXF spline given by fit points
// comes in through the import menu and leaves through the export menu as its curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "e2e/ExchangeSession.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_folder;

constexpr int kEpsExportItem = 6;   // "EPS *.EPS", 3102
constexpr int kDxfExportItem = 11;  // "DXF *.DXF", 3104
constexpr int kAiImportItem = 4;    // "Illustr. *.AI(EPS)", 3006

void ExportSession() {
    test::MovePointerToMenuEdge();
    script::Check([] {
        test::MenuPointer pointer{test::ExchangePointerY()};
        test::OpenFullExportMenu(pointer);
        pointer.Choose(test::kFullExportItems, kDxfExportItem);
        script::FileDialogAccept(g_folder + "DRAWING.DXF");
        script::PressKey(platform::VK_F1);  // the options as stored
        pointer.Choose(test::kFullExportItems, kEpsExportItem);
        script::PressKey(platform::VK_F1);  // the options as stored
        script::FileDialogAccept(g_folder + "DRAWING.EPS");
        pointer.Cancel(test::kFullExportItems);
        pointer.Cancel(test::kQuickMenuItems);
        script::RequestClose();
    });
}

void ImportSession() { test::ImportFromFullMenu(kAiImportItem, g_folder + "DRAWING.EPS"); }

// The parameter store loaded, layer 0 numbered with its tool, and the DXF export set to
// POLYLINE entities with four decimals.
void LoadStoreWithPolylineExport() {
    LoadParamStore();
    test::NumberLayer0Tool();
    auto settings = ReadExportSettings();
    settings->Bytes281[0] = 4;  // decimals
    settings->Bytes281[1] = 2;  // POLYLINE
    WriteParamSection(kExportProgramSection, settings.get(), sizeof *settings);
}

class DxfEpsExportSessionTest : public test::ExchangeSessionTest {};
using DxfEpsExportSessionDeathTest = DxfEpsExportSessionTest;

TEST_F(DxfEpsExportSessionDeathTest, ADrawingLeavesAsDxfAndEpsAndTheEpsComesBackThroughTheImportMenu) {
    g_folder = Folder();
    LoadStoreWithPolylineExport();
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.EpsCurveForm = 1;  // the points as they are
    general.EpsPaintMode = 1;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    SaveParamStore();
    ResetParamStore();
    const float pi = std::numbers::pi_v<float>;
    test::WriteRecordFile(Path("Layer0.TMP"),
                          {{11, 10, 10, 0}, {10, 60, 10, 0}, {10, 60, 40, 0}, {10, 10, 40, 0}, {10, 10, 10, 0},
                           {11, 80, 10, 0}, {10, 100, 10, 0}, {13, 10, -pi / 2, pi}, {10, 100, 30, 0}});
    EXPECT_EXIT(test::RunQuittingSession(g_folder, ExportSession), ExitedWithCode(0), "");

    ASSERT_TRUE(test::PosixFileExists(Path("DRAWING.DXF")));
    const std::string script = std::string(ZEVO_FIXTURE_DIR) + "/../formats/read_dxf_export.py";
    const test::ToolRun read = test::RunTool({test::SystemPython(), script, Path("DRAWING.DXF")}, false);
    EXPECT_EQ(read.exitCode, 0) << read.output;
    EXPECT_NE(read.output.find("AUDIT 0 "), std::string::npos) << read.output;
    // The calculated paths carry tool 1 (op 157), whose number names the DXF layer; the path
    // calculation gives the arc as points on it, from (100, 10) round (110, 20) to (100, 30).
    const std::string rectangle =
        "POLYLINE 1 5 10.0 10.0 0.0 60.0 10.0 0.0 60.0 40.0 0.0 10.0 40.0 0.0 10.0 10.0 0.0\n";
    const size_t at = read.output.find(rectangle);
    ASSERT_NE(at, std::string::npos) << read.output;
    std::istringstream second(read.output.substr(at + rectangle.size()));
    std::string entity;
    int layer = 0, count = 0;
    second >> entity >> layer >> count;
    EXPECT_EQ(entity, "POLYLINE");
    ASSERT_GT(count, 20) << read.output;
    std::vector<std::array<double, 3>> points(static_cast<size_t>(count));
    for (auto& p : points) second >> p[0] >> p[1] >> p[2];
    EXPECT_EQ(points[0], (std::array<double, 3>{80, 10, 0}));
    EXPECT_EQ(points[1], (std::array<double, 3>{100, 10, 0}));
    EXPECT_EQ(points.back(), (std::array<double, 3>{100, 30, 0}));
    double rightmost = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_NEAR(std::hypot(points[i][0] - 100, points[i][1] - 20), 10, 0.01) << i;
        rightmost = std::max(rightmost, points[i][0]);
    }
    EXPECT_NEAR(rightmost, 110, 0.01);
    EXPECT_EQ(read.output.find("OTHER"), std::string::npos) << read.output;

    ASSERT_TRUE(test::PosixFileExists(Path("DRAWING.EPS")));
    test::WriteRecordFile(Path("Layer0.TMP"), {});
    EXPECT_EXIT(test::RunQuittingSession(g_folder, ImportSession), ExitedWithCode(0), "");
    const std::vector<TVectorRecord> back = test::ReadRecordFile(Path("Layer0.TMP"));
    ASSERT_GE(back.size(), 5u) << test::ReadFileText(Path("DRAWING.EPS"));
    test::ExpectRecordsNear(std::vector<TVectorRecord>(back.begin(), back.begin() + 5),
                            {{11, 10, 10, 0}, {10, 60, 10, 0}, {10, 60, 40, 0}, {10, 10, 40, 0}, {10, 10, 10, 0}},
                            0.001);
}

// A drawing with one SPLINE given by four fit points comes in through "DXF *.DXF" of the
// full import menu and leaves at once as POLYLINE through "DXF *.DXF" of the export menu.
constexpr int kDxfImportItem = 7;  // "DXF  *.DXF", 3026
const char* const kWave =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nSPLINE\n8\n0\n70\n8\n71\n3\n74\n4\n"
    "11\n0\n21\n0\n31\n0\n11\n20\n21\n30\n31\n0\n11\n40\n21\n-10\n31\n0\n11\n60\n21\n0\n31\n0\n"
    "0\nENDSEC\n0\nEOF\n";

void RoundTripSession() {
    test::MovePointerToMenuEdge();
    script::Check([] {
        test::MenuPointer in{test::ExchangePointerY()};
        test::OpenFullImportMenu(in);
        in.Choose(test::kFullImportItems, kDxfImportItem);
        script::FileDialogAccept(g_folder + "WAVE.DXF");
        test::MovePointerToMenuEdge();
        test::MenuPointer out{test::ExchangePointerY()};
        test::OpenFullExportMenu(out);
        out.Choose(test::kFullExportItems, kDxfExportItem);
        script::FileDialogAccept(g_folder + "WAVE_OUT.DXF");
        script::PressKey(platform::VK_F1);  // the options as stored
        out.Cancel(test::kFullExportItems);
        out.Cancel(test::kQuickMenuItems);
        script::RequestClose();
    });
}

// The vertices of the first POLYLINE of read_dxf_export.py's listing.
std::vector<std::pair<double, double>> FirstPolyline(const std::string& listing) {
    std::vector<std::pair<double, double>> points;
    std::istringstream in(listing);
    std::string kind, layer;
    while (in >> kind) {
        if (kind != "POLYLINE") continue;
        size_t count = 0;
        in >> layer >> count;
        for (size_t k = 0; k < count; ++k) {
            double x = 0, y = 0, z = 0;
            in >> x >> y >> z;
            points.emplace_back(x, y);
        }
        break;
    }
    return points;
}

// The spline leaves the program as the smooth curve through its fit points that it came in
// as, not as three straight lines from point to point.
TEST_F(DxfEpsExportSessionDeathTest, ASplineOfFitPointsComesInAndLeavesAsItsCurve) {
    g_folder = Folder();
    LoadStoreWithPolylineExport();
    SaveParamStore();
    ResetParamStore();
    test::WriteFileText(Path("WAVE.DXF"), kWave);
    EXPECT_EXIT(
        {
            script::PushBoxAnswer(platform::IDNO);  // the contours stay as they are
            script::PushBoxAnswer(platform::IDNO);  // the layer name is no tool name
            test::RunQuittingSession(g_folder, RoundTripSession);
        },
        ExitedWithCode(0), "");

    const std::string script = std::string(ZEVO_FIXTURE_DIR) + "/../formats/read_dxf_export.py";
    const test::ToolRun read = test::RunTool({test::SystemPython(), script, Path("WAVE_OUT.DXF")}, false);
    ASSERT_EQ(read.exitCode, 0) << read.output;
    const std::vector<std::pair<double, double>> curve = FirstPolyline(read.output);
    ASSERT_GT(curve.size(), 20u) << read.output;
    for (const auto& [fx, fy] : {std::pair{0.0, 0.0}, std::pair{20.0, 30.0}, std::pair{40.0, -10.0}, std::pair{60.0, 0.0}}) {
        double nearest = 1e9;
        for (const auto& [x, y] : curve) nearest = std::min(nearest, std::hypot(x - fx, y - fy));
        EXPECT_LT(nearest, 1e-3) << "fit point " << fx << " " << fy;
    }
    // No corner sharper than 15 degrees between neighbouring chords.
    for (size_t k = 2; k < curve.size(); ++k) {
        const double a = std::atan2(curve[k - 1].second - curve[k - 2].second, curve[k - 1].first - curve[k - 2].first);
        const double b = std::atan2(curve[k].second - curve[k - 1].second, curve[k].first - curve[k - 1].first);
        EXPECT_LT(std::fabs(std::remainder(b - a, 2 * std::numbers::pi)), 15 * std::numbers::pi / 180) << "at " << k;
    }
}

}  // namespace
}  // namespace zevo
