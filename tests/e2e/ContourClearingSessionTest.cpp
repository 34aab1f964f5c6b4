// A whole-program session of the contour-clearing workspace: the user opens a project whose
// layer 0 holds a 60 x 40 mm rectangle, enters "Konturausräumen" from the "Werkzeugweg"
// menu, runs the multi-pass clearing (2010) with a table of one 3 mm end mill and clearing
// method Z, transfers the work layers into the layer (3123), replacing the rectangle, and
// leaves with "Zurück". The layer is then written in dialect 0 and LinuxCNC's interpreter
// reads it without error, every cutting move inside the rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "machining/SpecialCuttingRecord.h"
#include "nc/NcDialectDialog.h"
#include "nc/NcGenerator.h"
#include "nc/NcPreamble.h"
#include "nc/NcTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/MultiPassToolTable.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ContourClearingSessionTest : public test::MenuSessionTest {};

std::string g_folder;
std::vector<std::string> g_checked;

const test::Contour kRectangle = {{10, 10}, {70, 10}, {70, 50}, {10, 50}};

// Tool 0 a 3 mm end mill 2 mm deep; the multi-pass table of that tool alone (offset
// method "3", radius by FrS, recessed), clearing method Z; section 7 without zones, with absolute
// point reduction and no crossing check.
void SetUpClearing() {
    test::StoreRectangleEndMill();
    TMultiPassSettings m{};
    ReadParamSection(kMultiPassSection, &m, sizeof m);
    for (TToolPassEntry& e : m.Passes) e = {-1, '3'};
    m.Passes[0] = {0, '3'};
    m.ClearingMethod = 'Z';
    m.RadiusRule = 'G';
    m.Direction = 'V';  // the rectangle is a pocket: the passes run inside it
    m.TipOffset = 0;
    m.ClearingWidth = 1;
    WriteParamSection(kMultiPassSection, &m, sizeof m);
    TSpecialCuttingRecord rec{};
    ReadSpecialCuttingRecord(rec);
    rec.ZoneMode = 0;
    rec.ReduceScaleMode = 5;
    rec.CheckCrossings = 0;
    rec.StartPointKind = 0;
    WriteSpecialCuttingRecord(rec);
}

void PlaySession() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile(kRectangle));
    script::Check(SetUpClearing);
    script::TypeAltChar('w');  // "Werkzeugweg"
    script::TypeChar('a');     // "Konturausräumen", 9929
    script::TypeChar('m');     // "Mehrfachausräumen", 2010
    script::PressKey(platform::VK_F1);      // the table accepted as stored
    script::PushBoxAnswer(platform::IDOK);  // the clearing method: not available yet
    script::PushBoxAnswer(platform::IDOK);  // the order of the clearing paths likewise
    script::Check([] {
        g_checked.emplace_back("passes");
        const std::vector<TVectorRecord> pass = test::ReadRecordFile(g_folder + "WLayer0.TMP");
        EXPECT_GT(pass.size(), 12u);
    });
    script::TypeChar('b');              // "Übernehmen", 3123
    script::PressKey(platform::VK_F1);  // into the current layer
    // The question append or replace: the middle button (replace) sits at the centre of
    // the graphics view, 42 pixels below it.
    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2 + 42;
    script::MoveMouse(cx, cy);
    script::Click(script::Button::Left, cx, cy);
    script::TypeChar('z');  // "Zurück", 9900
    script::Check([] {
        g_checked.emplace_back("left");
        EXPECT_EQ(WorkspaceMode, 0);
        EXPECT_FALSE(test::PosixFileExists(g_folder + "VekARH0.TMP"));
    });
}

void SetLastDialect(int16_t dialect) {
    test::EditNcParams([dialect](TNcParamBlock& block) {
        block.LastDialect = dialect;
        block.NumberingMode = 0;
        block.SafeZ = 10.0f;
    });
}

std::string FixedDateTime() { return "13.12.26  11:00:00 h "; }

TEST_F(ContourClearingSessionTest, AMultiPassClearingOfARectangleBecomesAProgramLinuxCncReads) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_checked.clear();
    NcDateTimeTestSeam = FixedDateTime;
    RunSession(PlaySession);
    EXPECT_EQ(g_checked, (std::vector<std::string>{"passes", "left"}));
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer0.TMP");
    ASSERT_GT(layer.size(), 12u);
    size_t headers = 0;
    for (const TVectorRecord& r : layer) headers += r.Op == 150 ? 1 : 0;
    // The pass and method Z's clearing after it, each behind the tool's header; the
    // rectangle replaced.
    EXPECT_EQ(headers, 2u);

    // Dialect 0 through the controller dialog and the save dialog.
    SetLastDialect(5);
    const std::string name = test::OutputLayerInDialect0(g_folder + "Layer0.TMP", g_folder, "KONTUR");
    ASSERT_FALSE(name.empty());
    NcDateTimeTestSeam = nullptr;
    const std::string program = test::ReadFileText(name);
    const test::ToolRun run = test::InterpretNcText(g_folder, program);
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    const std::vector<test::Rs274Cut> cuts = test::InterpretedCuts(g_folder);
    ASSERT_GT(cuts.size(), 3u);
    double minX = 1e9;
    for (const test::Rs274Cut& c : cuts) minX = std::min(minX, c.x);
    EXPECT_NEAR(minX, 11.5, 0.01);  // the pass runs at the tool radius inside the rectangle
    test::ExpectCutsInside(cuts, 10.0, 10.0, 70.0, 50.0);
}

// A circle of radius 15 about (50, 50), as 72 points.
test::Contour Circle() {
    test::Contour c;
    for (int i = 0; i < 72; ++i) {
        const double a = i * 5.0 * 3.14159265358979323846 / 180.0;
        c.push_back({static_cast<float>(50 + 15 * std::cos(a)), static_cast<float>(50 + 15 * std::sin(a))});
    }
    return c;
}

void PlayFactoryClearing() {
    test::OpenDrawingFile(g_folder, "Kreis.SLD", test::RectangleProjectFile(Circle()));
    script::Check(test::StoreRectangleEndMill);
    script::TypeAltChar('w');           // "Werkzeugweg"
    script::TypeChar('a');              // "Konturausräumen", 9929
    script::TypeChar('m');              // "Mehrfachausräumen", 2010
    script::PressKey(platform::VK_F1);  // the table as a fresh program has it
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    script::Check([] {
        g_checked.emplace_back("cleared");
        size_t points = 0;
        double nearest = 1e9;
        for (int n = 0; n <= 10; ++n)
            for (const TVectorRecord& r : test::ReadRecordFile(g_folder + "WLayer" + std::to_string(n) + ".TMP")) {
                if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
                ++points;
                nearest = std::min(nearest, std::hypot(r.X - 50.0, r.Y - 50.0));
            }
        EXPECT_GT(points, 12u);
        // The pass runs 1.5 mm outside the circle; nothing is cut inside it.
        EXPECT_GT(nearest, 16.4);
    });
    script::TypeChar('z');  // "Zurück", 9900
}

// The contour-clearing workspace of a fresh program leaves a contour raised (direction E,
// "outside" in the table): the passes and the clearing stay outside the circle.
TEST_F(ContourClearingSessionTest, AFreshProgramClearsAroundACircle) {
    g_folder = Folder();
    g_checked.clear();
    RunSession(PlayFactoryClearing);
    EXPECT_EQ(g_checked, (std::vector<std::string>{"cleared"}));
}

}  // namespace
}  // namespace zevo
