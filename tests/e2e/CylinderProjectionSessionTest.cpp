// A whole-program session of the cylinder kind: the user opens a project whose layer 0
// holds a 40 x 20 mm rectangle, goes through the stamp navigator to its projection step,
// picks "Zylinder" (9934) in the projection workspace, types the axis position (8722),
// answers the circular-segment panel with R 50 and H 10 (8724), projects (8725) with the
// tool values as they stand and leaves the kind and the workspace with "Zurück" (9998).
// "PLayer0.TMP" then begins with the tool header carrying the cylinder's function code 23
// in its op-155 record, every projected point lies the cutting depth below the trough, and
// section 5 keeps the edited values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "e2e/ProjectionStepSession.h"
#include "platform/MessageBox.h"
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

// Tool 0 (the current layer's) a 3 mm end mill 2 mm deep; the projection takes the drawing.
void SetUpProjection() {
    test::SetUpRectangleProjection([](TProjectionRecord& r) {
        r.AxisIsX = 1;
    });
}

void CheckProjected() {
    g_checked.emplace_back("projected");
    EXPECT_EQ(WorkspaceMode, 0);
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    EXPECT_FLOAT_EQ(+r.AxisPosition, 50.0f);
    EXPECT_FLOAT_EQ(+r.CylinderRadius, 50.0f);
    EXPECT_FLOAT_EQ(+r.CylinderHeight, 10.0f);
    const std::vector<TVectorRecord> out = test::ReadRecordFile(g_folder + "PLayer0.TMP");
    ASSERT_GT(out.size(), 12u + 20u);
    size_t functionRecords = 0;
    for (size_t i = 0; i < 12; ++i) {
        if (out[i].Op != op::ToolFunction) continue;
        ++functionRecords;
        EXPECT_FLOAT_EQ(+out[i].X, 23.0f);
    }
    EXPECT_EQ(functionRecords, 1u);
    size_t points = 0;
    for (size_t i = 12; i < out.size(); ++i) {
        if (out[i].Op != op::Point3D) continue;
        ++points;
        const float u = out[i].Y - 50.0f;
        const float s = std::sqrt(2500.0f - u * u) - 40.0f;
        const float depth = s > 0.0f ? s : 0.0f;
        EXPECT_NEAR(+out[i].Z, depth + 2.0f, 1e-4) << out[i].X << ", " << out[i].Y;
    }
    EXPECT_GT(points, 40u);  // the two sides across the axis are cut at the step
}

void PlaySession() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile());
    script::Check(SetUpProjection);
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar('g');     // "Navigator", 6001: the stamp navigator's projection step
    script::TypeChar('z');     // "Zylinder", 9934
    script::TypeChar('a');     // "Achse bei", 8722
    test::TypeLine("50");
    script::TypeChar('r');  // "Radius", 8724: the circular-segment panel
    script::TypeChar('\r');  // mode "R + H"
    test::TypeLine("50");    // R
    test::TypeLine("10");    // H; the answer stays "no": a trough
    const int okX = ScreenWidth - 48 + 11, okY = 49 + 4 + 11;
    script::MoveMouse(okX, okY);
    script::Click(script::Button::Left, okX, okY);
    script::TypeChar('p');              // "Projizieren", 8725
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    script::TypeChar('z');              // "Zurück", 9998: out of the kind
    script::TypeChar('r');              // "Zurück", 9998: out of the workspace
    script::Check(CheckProjected);
}

class CylinderProjectionSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        RunNavigatorMenuTestSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(CylinderProjectionSessionTest, ARectangleIsProjectedOntoATroughFromTheNavigatorsProjectionStep) {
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
