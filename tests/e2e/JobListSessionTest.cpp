// A whole-program session of the depth of cut and the job list: layer 1 holds a path cut
// to its full depth of 8 mm in one go. The user opens the tool-path menu with Alt+W,
// chooses "Zustelltiefe" (83), types 3 mm per pass into the form (the split rule "by
// depth" stored) and accepts it; then "Jobliste" (858) from the same menu. In the job list
// the path's item 8 is grey (it is cut in passes now), the job report is shown, and the
// path is copied to layer 2. Both layer files are checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/JobList.h"
#include "shell/JobListMenus.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

class JobListSessionTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        JobListMenuTestSeam = nullptr;
        ChooseJobLayerTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

std::string g_folder;
std::vector<uint8_t> g_itemEight;
std::vector<int16_t> g_choices;
bool g_checked = false;

void ScriptedJobMenu(TChoiceMenu& menu, int16_t, int16_t, int16_t, int16_t) {
    g_itemEight.push_back(menu.ItemStates[7]);
    menu.Choice = 0;
    if (!g_choices.empty()) {
        menu.Choice = g_choices.front();
        g_choices.erase(g_choices.begin());
    }
}

bool ChooseLayerTwo(uint16_t& layer) {
    layer = 2;
    return true;
}

std::vector<TVectorRecord> FullDepthPath() {
    TToolRecord tool = test::MakeTool(3, 1, 8);
    tool.VXY = 1.5f;
    tool.EVZ = 0.5f;
    return test::ToolPathBlock(1, tool, test::SquareContour(0, 0, 20));
}

void SetUpLayers() {
    test::WriteRecordFile(g_folder + "Layer1.TMP", FullDepthPath());
    test::WriteRecordFile(g_folder + "Layer2.TMP", {});
    UpdateLayerRecordCounts();
    CurrentLayer = 1;
    TGeneralSettings settings{};
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    settings.Value65 = 2;            // passes of the depth per pass
    settings.ReliefRampAngle = 90;   // plunges, no ramps
    settings.Char93 = 'N';
    WriteParamSection(kGeneralSection, &settings, sizeof settings);
}

// The op-12 depths right after each contour start: one per pass.
std::vector<float> PassDepths(const std::vector<TVectorRecord>& records) {
    std::vector<float> depths;
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].Op == op::Point3D && records[i - 1].Op == op::ContourStart) depths.push_back(+records[i].Z);
    return depths;
}

void CheckLayers() {
    g_checked = true;
    const std::vector<TVectorRecord> one = test::ReadRecordFile(g_folder + "Layer1.TMP");
    const std::vector<TVectorRecord> two = test::ReadRecordFile(g_folder + "Layer2.TMP");
    ASSERT_GT(one.size(), 12u);
    EXPECT_EQ(one[9].Op, op::ToolFunction);
    EXPECT_EQ(+one[9].Y, 1.0f);  // cut in passes
    EXPECT_EQ(PassDepths(one), (std::vector<float>{3, 6, 8}));
    EXPECT_EQ(one.back().Op, op::PathEnd);
    EXPECT_EQ(test::RecordBytes(two), test::RecordBytes(one));  // the copy in layer 2
    EXPECT_EQ(LayerRecordCount[2], static_cast<int32_t>(two.size()));
    ASSERT_GE(g_itemEight.size(), 1u);
    EXPECT_EQ(g_itemEight[0], 'C');  // grey: the path is cut in passes
}

void PlaySession() {
    script::Check(SetUpLayers);
    script::TypeAltChar('w');  // "Werkzeugweg"
    script::TypeChar('z');     // "Zustelltiefe", 83
    script::TypeChar('\r');    // past the extra depth
    script::TypeText("3");     // 3 mm per pass
    script::PressKey(platform::VK_F1);
    script::TypeAltChar('w');
    script::TypeChar('l');     // "Jobliste", 858
    script::PushBoxAnswer(platform::IDOK);  // the job report
    script::Check(CheckLayers);
}

TEST_F(JobListSessionTest, PathCutInPassesIsListedReportedAndCopied) {
    g_folder = Folder();
    g_itemEight.clear();
    g_checked = false;
    g_choices = {12, 7, 0};  // the report, the copy, the end
    JobListMenuTestSeam = ScriptedJobMenu;
    ChooseJobLayerTestSeam = ChooseLayerTwo;
    test::WriteStoredMenuStyle(1);
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_TRUE(g_checked);
    EXPECT_TRUE(g_choices.empty());
}

}  // namespace
}  // namespace zevo
