// A whole-program session of the polyline kind: the user opens a project whose layer 0
// holds a 40 x 20 mm rectangle, goes through the stamp navigator to its projection step,
// picks "Polylinie" (9938) in the projection workspace, takes the profile "Welle.PLI" of
// the project folder (8761), projects (8718) with the tool values as they stand and leaves
// the kind and the workspace with "Zurück" (9998). "PLayer0.TMP" then begins with the tool
// header carrying the polyline function code 29, and every projected point lies the
// cutting depth (2 mm) below the profile swept along Y: a V 3 mm deep at x 30.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "e2e/ProjectionStepSession.h"
#include "platform/Script.h"
#include "shell/Navigators.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<std::string> g_checked;

// The profile: 0 at x 0, down to -3 at x 30, up to 0 at x 60, flat to x 100.
float ProfileDepth(float x) {
    if (x <= 30.0f) return x / 10.0f;
    if (x <= 60.0f) return (60.0f - x) / 10.0f;
    return 0.0f;
}

// Tool 0 (the current layer's) a 3 mm end mill 2 mm deep; the projection takes the drawing
// with steps of 0.5 mm and the profile along X; the profile file lies in the project folder.
void SetUpProjection() {
    test::SetUpRectangleProjection([](TProjectionRecord& r) {
        r.PolylineAxis = 0;
    });
    std::filesystem::create_directories(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/Welle.PLI",
                            {TVectorRecord2D{op::ContourStart, 0, 0}, TVectorRecord2D{op::Point, 30, -3},
                             TVectorRecord2D{op::Point, 60, 0}, TVectorRecord2D{op::Point, 100, 0}});
}

void CheckProjected() {
    g_checked.emplace_back("projected");
    EXPECT_EQ(WorkspaceMode, 0);
    EXPECT_EQ(test::ReadRecordFile(g_folder + "ProjAr08.TMP").size(), 4u);
    const std::vector<TVectorRecord> out = test::ReadRecordFile(g_folder + "PLayer0.TMP");
    ASSERT_GT(out.size(), 12u + 20u);
    size_t functionRecords = 0;
    for (size_t i = 0; i < 12; ++i) {
        if (out[i].Op != op::ToolFunction) continue;
        ++functionRecords;
        EXPECT_FLOAT_EQ(+out[i].X, 29.0f);
    }
    EXPECT_EQ(functionRecords, 1u);
    size_t points = 0;
    float deepest = 0.0f;
    for (size_t i = 12; i < out.size(); ++i) {
        if (out[i].Op != op::Point3D) continue;
        ++points;
        deepest = std::max(deepest, +out[i].Z);
        EXPECT_NEAR(+out[i].Z, ProfileDepth(out[i].X) + 2.0f, 1e-3) << out[i].X << ", " << out[i].Y;
    }
    EXPECT_GT(points, 80u);  // the long sides are cut at the step (81 parts of 0.494 mm)
    EXPECT_GT(deepest, 4.97f);  // a part ends within 0.25 mm of the V's bottom at x 30
}

void PlaySession() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile());
    script::Check(SetUpProjection);
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar('g');     // "Navigator", 6001: the stamp navigator's projection step
    script::TypeChar('o');     // "Polylinie", 9938
    script::FileDialogAccept(g_folder + "PROJECT\\Welle.PLI");
    script::TypeChar('l');              // "Profil laden", 8761
    script::TypeChar('p');              // "Projizieren", 8718
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    script::TypeChar('z');              // "Zurück", 9998: out of the kind
    script::TypeChar('r');              // "Zurück", 9998: out of the workspace
    script::Check(CheckProjected);
}

class PolylineProjectionSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        RunNavigatorMenuTestSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(PolylineProjectionSessionTest, ARectangleIsProjectedOntoAProfileFromTheNavigatorsProjectionStep) {
    g_folder = Folder();
    g_checked.clear();
    test::ProjectionStepRun = false;
    RunNavigatorMenuTestSeam = test::AnswerNavigatorToProjectionStep;
    RunSession(PlaySession);
    EXPECT_TRUE(test::ProjectionStepRun);
    EXPECT_EQ(g_checked, (std::vector<std::string>{"projected"}));
}

}  // namespace
}  // namespace zevo
