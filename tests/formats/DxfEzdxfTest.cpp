// The DXF import against ezdxf: drawings written by ezdxf in R12, R2000 and R2018 (lines,
// polylines with bulges, arcs, circles, ellipses, splines, texts, nested scaled, rotated and
// mirrored inserts on several layers), and a drawing of splines given by fit points
// (tests/formats/make_dxf_fixtures.py wrote them all) are imported, and
// tests/formats/compare_dxf.py compares every layer file and the sign text with ezdxf's own
// reading of the same file (inserts exploded, curves flattened by ezdxf) within 0.01 mm.
#include <gtest/gtest.h>

#include <string>

#include "core/ArcPoints.h"
#include "core/GeneralSettings.h"
#include "core/VectorChannels.h"
#include "formats/DxfImport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class DxfEzdxfTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DxfEzdxfTest, EveryLayerAndTextMatchesEzdxfsReading) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import ezdxf, numpy"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without ezdxf: " << probe.output;
    test::OpenTestWindow(800, 600);
    MaxLayer = 15;
    // Arcs are flattened finely enough that their chords stay far inside the tolerance.
    ArcPrecision = 1000;
    ArcStepsPerRadianMin = 150;
    ArcStepsPerRadianMax = 150;
    ArcStepsFixed = 150;
    const std::string name = GetParam();
    if (name != "drawing_r12.dxf") script::PushBoxAnswer(platform::IDOK);  // the version notice
    script::PushBoxAnswer(platform::IDNO);  // the layer names stay out of the tool table
    const std::string fixture = test::FixturePath("dxf/" + name);
    ImportDxfFile(fixture, false);
    const std::string compare = std::string(ZEVO_FIXTURE_DIR) + "/../formats/compare_dxf.py";
    const test::ToolRun run = test::RunTool({test::SystemPython(), compare, fixture, Folder(), "15", "0.01"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Walls, holes and blocks (and from R2000 on the curves) hold geometry; three texts.
    const std::string summary = name == "drawing_r12.dxf" ? "3 layers and 3 texts compared, 0 differences"
                                                          : "4 layers and 3 texts compared, 0 differences";
    EXPECT_NE(run.output.find(summary), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Versions, DxfEzdxfTest,
                         ::testing::Values("drawing_r12.dxf", "drawing_r2000.dxf", "drawing_r2018.dxf"));

// Splines given only by fit points (one with its end tangents, one in a rotated and scaled
// insert) are smooth curves through the points, as ezdxf and CAD programs draw them, not
// straight lines from point to point (those lie up to several millimetres off the curve).
TEST_F(DxfEzdxfTest, SplinesOfFitPointsAreTheCurvesThroughThem) {
    test::OpenTestWindow(800, 600);
    MaxLayer = 15;
    script::PushBoxAnswer(platform::IDOK);  // the version notice
    script::PushBoxAnswer(platform::IDNO);  // the layer names stay out of the tool table
    const std::string fixture = test::FixturePath("dxf/fit_splines.dxf");
    ImportDxfFile(fixture, false);
    const std::string compare = std::string(ZEVO_FIXTURE_DIR) + "/../formats/compare_dxf.py";
    const test::ToolRun run = test::RunTool({test::SystemPython(), compare, fixture, Folder(), "15", "0.01"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("1 layers and 0 texts compared, 0 differences"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace zevo
