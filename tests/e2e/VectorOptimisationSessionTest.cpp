// Whole-program sessions of "Bahnen optimieren" (8800) in the output menu: layer 1, the
// current layer, holds a square of 20 mm whose edges carry collinear middle points and
// whose first corner lies 0.00004 mm off the grid of 0.0001 mm, then the same square once
// more, and an extents record in front. The user chooses the line with Alt+U and its hot
// key and answers the form of four values. At the stored resolution of 50,000 dpi the
// points snap to the grid, the middle points and the extents record go and the doubled
// square is removed (its count reported in a box); above 50,000 dpi the grid is 0.000001
// mm, so the corner stays where it was, and no doubles are removed. Either way the
// form's values are stored and the layer's record count is that of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kOffGrid = 0.00004f;

// The square from (kOffGrid, 0) to (20, 20) with a middle point on every edge.
std::vector<TVectorRecord> SquareWithMiddles() {
    return {{op::ContourStart, kOffGrid, 0, 0}, {op::Point, 10, 0, 0},  {op::Point, 20, 0, 0},
            {op::Point, 20, 10, 0},             {op::Point, 20, 20, 0}, {op::Point, 10, 20, 0},
            {op::Point, 0, 20, 0},              {op::Point, 0, 10, 0},  {op::Point, kOffGrid, 0, 0}};
}

std::vector<TVectorRecord> LayerFile() {
    std::vector<TVectorRecord> file = {{op::ExtentsMin, 0, 0, 0}};
    for (int copy = 0; copy < 2; ++copy) {
        const std::vector<TVectorRecord> square = SquareWithMiddles();
        file.insert(file.end(), square.begin(), square.end());
    }
    return file;
}

struct Case {
    const char* name;
    const char* resolution;  // typed into the form's fourth row; empty: kept
    float storedResolution;
    size_t squares;     // left in the file
    float firstCornerX;
};

Case g_case;
std::string g_folder;
bool g_checked = false;

void SetUpLayer() {
    test::WriteRecordFile(g_folder + "Layer1.TMP", LayerFile());
    UpdateLayerRecordCounts();
    CurrentLayer = 1;
}

void CheckLayer() {
    g_checked = true;
    const std::vector<TVectorRecord> after = test::ReadRecordFile(g_folder + "Layer1.TMP");
    EXPECT_EQ(LayerRecordCount[1], static_cast<int32_t>(after.size()));
    ASSERT_EQ(after.size(), 5 * g_case.squares);
    for (size_t s = 0; s < g_case.squares; ++s) {
        const std::vector<TVectorRecord> corners = {{op::ContourStart, g_case.firstCornerX, 0, 0},
                                                    {op::Point, 20, 0, 0},
                                                    {op::Point, 20, 20, 0},
                                                    {op::Point, 0, 20, 0},
                                                    {op::Point, g_case.firstCornerX, 0, 0}};
        test::ExpectRecordsFloatEq({after.begin() + 5 * s, after.begin() + 5 * s + 5}, corners);
    }
    TTravelCopySettings settings{};
    ReadParamSection(kTravelCopySection, &settings, sizeof settings);
    EXPECT_FLOAT_EQ(settings.Value0, g_case.storedResolution);
    EXPECT_FLOAT_EQ(settings.Value8, 4.0f);
    EXPECT_EQ(settings.Byte16, 1);
}

void PlaySession() {
    script::Check(SetUpLayer);
    script::TypeAltChar('u');  // "Ausgabe"
    script::TypeChar('t');     // "Bahnen optimieren", 8800
    if (*g_case.resolution != '\0') {
        for (int row = 0; row < 3; ++row) script::TypeChar('\r');
        script::TypeText(g_case.resolution);
    }
    script::PressKey(platform::VK_F1);
    if (g_case.squares == 1) script::PushBoxAnswer(platform::IDOK);  // one doubled path removed
    script::Check(CheckLayer);
}

class VectorOptimisationSessionTest : public test::MenuSessionTest, public ::testing::WithParamInterface<Case> {};

TEST_P(VectorOptimisationSessionTest, TheLayerIsThinnedAtTheFormsResolution) {
    g_folder = Folder();
    g_case = GetParam();
    g_checked = false;
    RunSession(PlaySession);
    EXPECT_TRUE(g_checked);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, VectorOptimisationSessionTest,
                         ::testing::Values(Case{"Stored50000", "", 50000, 1, 0},
                                           Case{"Above50000", "100000", 100000, 2, kOffGrid}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevo
