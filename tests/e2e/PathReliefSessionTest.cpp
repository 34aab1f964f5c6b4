// A whole-program session of the path relief tool: the program starts with a plate of
// 200 x 100 mm; relief command 1715 makes a flat working relief of 0.25 mm cells (relief
// objects layer 3); a closed square drawn counter-clockwise is taken from the current
// layer into the active objects; relief command 1724 runs with the menu driven by the
// pointer and Enter: the profile "#Rad003.000" (answered by the profile chooser), path
// mode 1, lower limit 0.5, execute. Then the relief is raised inside the square only,
// "EIGENSCH.TMP" holds property 1 with its STRECK line, "RO000001.TMR" its result, and
// the relief objects layer the square tagged with the property. With the saved result
// deleted and the relief put back as it was before the tool, the recompute of property
// 1 gives the same working file byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "relief/NewRelief.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "relieftools/PathReliefTool.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ReliefSession.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/CurrentLayer.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_checked = false, g_ran = false;
constexpr const char* kBeforeTool = "BEFORE.TMR";

// The square from (60, 30) to (100, 70).
std::vector<TVectorRecord> Square() { return test::SquareContour(60, 30, 40); }

void ChooseItem(int item) {
    // The menu stands at the right edge, 160 pixels below the graphics area, with a caption.
    script::MoveMouse(ScreenWidth - 20, GraphicArea.Y1 + 160 + 24 + 4 + 21 * (item - 1) + 10);
    script::TypeChar('\r');
}

void CheckAndRecompute() {
    g_checked = true;
    const std::string relief = g_folder + kReliefWorkFile;
    const TReliefHeader h = test::ReadHeaderBytes(relief);
    ASSERT_EQ(+h.Columns, 801);
    ASSERT_EQ(+h.Rows, 401);
    const std::vector<int16_t> cells = test::ReadReliefCells(relief);
    int32_t raised = 0;
    for (int r = 0; r < 401; ++r)
        for (int c = 0; c < 801; ++c) {
            const float x = c * 0.25f, y = (400 - r) * 0.25f;
            const int16_t v = cells[static_cast<size_t>(r) * 801 + c];
            // The band reaches from the contour line inwards; the line's own cells are in it.
            const bool inside = x >= 60 && x <= 100 && y >= 30 && y <= 70;
            if (!inside) {
                ASSERT_EQ(v, 0) << x << "," << y;
            } else if (v > 0) {
                ++raised;
            }
        }
    EXPECT_GT(raised, 1000);
    // Along the inside of the bottom edge: the profile's height and the lower limit.
    EXPECT_GT(cells[static_cast<size_t>(400 - 121) * 801 + 320], static_cast<int16_t>(0.5f / h.ZStep));

    const std::string store = test::ReadFileText(g_folder + kPropertyFile);
    EXPECT_NE(store.find("#000001\r\n"), std::string::npos) << store;
    EXPECT_NE(store.find("STRECK \"#Rad003.000\" 1 4 0.5 1\r\n"), std::string::npos) << store;
    EXPECT_TRUE(test::PosixFileExists(g_folder + "RO000001.TMR"));
    const std::vector<TVectorRecord> objects = test::ReadRecordFile(g_folder + "Layer3.TMP");
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(+objects[0].Z, -1001.0f);
    EXPECT_EQ(test::ReadFileBytes(g_folder + kActiveObjectsFile).size(), 0u);

    // The recompute from the stored property alone.
    const std::vector<uint8_t> applied = test::ReadFileBytes(relief);
    std::remove((g_folder + "RO000001.TMR").c_str());
    test::WriteFileBytes(relief, test::ReadFileBytes(g_folder + kBeforeTool));
    test::WriteRecordFile(g_folder + kActiveObjectsFile, objects);
    RecomputePathRelief(1);
    EXPECT_TRUE(test::ReadFileBytes(relief) == applied) << "the recompute differs from the application";
    EXPECT_TRUE(test::PosixFileExists(g_folder + "RO000001.TMR"));

    // The relief function list recomputes the STRECK object through the tool, not from a
    // snapshot.
    std::remove((g_folder + "RO000001.TMR").c_str());
    test::WriteFileBytes(relief, test::ReadFileBytes(g_folder + kBeforeTool));
    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    EXPECT_TRUE(test::ReadFileBytes(relief) == applied) << "the list's recompute differs from the application";
}

void PlaySession() {
    PlateRect.X1 = 0;
    PlateRect.Y1 = 0;
    PlateRect.X2 = 200;
    PlateRect.Y2 = 100;

    // A new relief: 0.25 mm cells, 5 mm high, relief objects in layer 3.
    if (!test::MakeReliefBySize("0.25", "5", "3")) return;
    test::WriteFileBytes(g_folder + kBeforeTool, test::ReadFileBytes(g_folder + kReliefWorkFile));

    // The square, taken from the current layer into the active objects.
    test::WriteRecordFile(g_folder + "Layer" + std::to_string(CurrentLayer) + ".TMP", Square());
    TakeWholeLayer();

    // The profile chooser answers the standard radius profile 3.
    ChooseProfileCurveHook = [](std::string& name, size_t, TScreenRect&, int) { name = "#Rad003.000"; };
    ChooseItem(1);
    ChooseItem(3);  // path mode 1
    ChooseItem(4);  // lower limit
    script::TypeText("0.5");
    script::TypeChar('\r');
    ChooseItem(12);
    CommandCode = kPathReliefCommand;
    g_ran = RunReliefCommand(kPathReliefCommand);
    script::Check(CheckAndRecompute);
}

class PathReliefSessionTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        ChooseProfileCurveHook = nullptr;  // wiring, which no module reset touches
        test::ProgramFolderTest::TearDown();
    }
};

TEST_F(PathReliefSessionTest, PathReliefOnASquareIsStoredAndRecomputedAlike) {
    g_folder = Folder();
    g_checked = g_ran = false;
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlaySession;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    std::string exhausted;
    try {
        Zevo7(Folder(), {});
    } catch (const script::ScriptExhausted& e) {
        exhausted = e.what();
    }
    EXPECT_TRUE(g_ran);
    std::string boxes;
    for (const auto& b : script::BoxesShown()) boxes += " [" + b.text + "]";
    EXPECT_TRUE(g_checked) << exhausted << boxes;
}

}  // namespace
}  // namespace zevo
