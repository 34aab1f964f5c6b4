// A whole-program session of the relief workspace: the user opens "Relief" from the
// "Extras" menu (9944), goes to the functions (9948), asks for the volume (1709) and sets
// the lowest height to Z 0 with the Z limits menu (1749, item 2), then goes back twice
// (9900): from the functions to the relief menu, and from there out of the workspace. The
// volume box shows the volume and area of the relief, the working file's OriginZ is
// -MinRaw x ZStep, and the active-object buffer is empty after the workspace. From the
// machining block (9947) "Z absolut/relativ" (1758) shows the relief raster panel beside
// its form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "relief/ReliefVolume.h"
#include "relief/ReliefZLimits.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

std::string g_folder;
std::vector<std::string> g_steps;

// Lines of the side-menu blocks: "Relief" in the Extras block; "Funktionen" and "Zurück"
// in the relief menu (block 44, no caption line); "Volumen", "Z-Grenzen" and "Zurück" in
// the functions (block 48).
constexpr int kReliefItem = 8;
constexpr int kFunctionsItem = 3;
constexpr int kMainBackItem = 6;
constexpr int kVolumeItem = 2;
constexpr int kZLimitsItem = 3;
constexpr int kFunctionsBackItem = 24;
// "Autokorrektur" in the relief menu; "Z absolut/relativ" and "Zurück" in block 47.
constexpr int kMachiningItem = 2;
constexpr int kZAbsoluteItem = 12;
constexpr int kMachiningBackItem = 19;

void ClickMenuLine(int index, uint16_t code) { test::ClickSideMenuLine(g_steps, index, code); }

void Play() {
    script::TypeAltChar('x');  // the Extras block in the side menu
    ClickMenuLine(kReliefItem, 9944);
    script::Check([] { g_steps.push_back(WorkspaceMode == 1 ? "in the workspace" : "no workspace"); });
    ClickMenuLine(kFunctionsItem, 9948);
    ClickMenuLine(kVolumeItem, 1709);
    ClickMenuLine(kZLimitsItem, 1749);
    // Something left in the active-object buffer while the workspace runs.
    script::Check([] {
        test::WriteRecordFile(g_folder + kActiveObjectsFile, {{op::ContourStart, 1, 1, 0}, {op::Point, 5, 5, 0}});
    });
    ClickMenuLine(kFunctionsBackItem, 9900);
    script::Check([] { g_steps.push_back("block " + std::to_string(CurrentMenuBlock)); });
    ClickMenuLine(kMainBackItem, 9900);
    script::Check([] {
        g_steps.push_back(WorkspaceMode == 0 ? "workspace ended" : "still in the workspace");
        g_steps.push_back(test::ReadFileBytes(g_folder + kActiveObjectsFile).empty() ? "buffer empty" : "buffer used");
    });
}

// The Z origin from its menu line: the raster panel is looked at while the form is open,
// and the form is accepted as it stands.
void PlayZOrigin() {
    script::TypeAltChar('x');
    ClickMenuLine(kReliefItem, 9944);
    ClickMenuLine(kMachiningItem, 9947);
    ClickMenuLine(kZAbsoluteItem, 1758);
    script::Check([] { g_steps.push_back(ReliefPanelRecord != nullptr ? "panel shown" : "no panel"); });
    script::PressKey(platform::VK_F1);
    script::Check([] { g_steps.push_back(ReliefPanelRecord == nullptr ? "panel closed" : "panel left open"); });
    ClickMenuLine(kMachiningBackItem, 9900);
    ClickMenuLine(kMainBackItem, 9900);
}

class ReliefWorkspaceSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        ReliefZLimitsMenuTestSeam = nullptr;
        MenuSessionTest::TearDown();
    }
};

TEST_F(ReliefWorkspaceSessionTest, VolumeAndZeroAtTheLowestHeightFromTheFunctionsMenu) {
    g_folder = Folder();
    g_steps.clear();
    TReliefHeader h = test::Relief16Header(8, 10, -200, 300);
    h.CellSizeX = 0.5f;
    h.CellSizeY = 0.25f;
    h.OriginZ = 0.7f;
    std::vector<int16_t> cells(80, 300);
    cells[0] = -200;
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    double volume = 0, area = 0;
    ComputeReliefVolume(Path(kReliefWorkFile), volume, area);

    script::PushBoxAnswer(platform::IDOK);  // the volume box
    script::PushBoxAnswer(platform::IDOK);  // the Z origin becomes absolute
    ReliefZLimitsMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 2; };  // lowest height to Z 0
    RunSession(Play);

    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu 9944", "in the workspace", "menu 9948", "menu 1709",
                                                 "menu 1749", "menu 9900", "block 44", "menu 9900",
                                                 "workspace ended", "buffer empty"}));
    // The boxes: the incomplete installation, the volume, the Z origin warning.
    ASSERT_GE(script::BoxesShown().size(), 3u);
    const std::string want = DosTextToAnsi(GetMessageText(kMsgReliefVolume, -39)) + " = " +
                             FormatNumber(10, 3, static_cast<float>(volume)) + " mm\xB3\r\n" +
                             DosTextToAnsi(GetMessageText(kMsgReliefArea, -39)) + " = " +
                             FormatNumber(10, 3, static_cast<float>(area)) + " mm\xB2";
    EXPECT_EQ(script::BoxesShown()[1].text, want);
    EXPECT_NEAR(test::ReadHeaderBytes(Path(kReliefWorkFile)).OriginZ, 2.0f, 1e-5f);
}

TEST_F(ReliefWorkspaceSessionTest, TheZOriginMenuLineShowsTheReliefRasterPanelBesideItsForm) {
    g_folder = Folder();
    g_steps.clear();
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(8, 8), std::vector<int16_t>(64, 50));
    ReliefZAbsolute = 0;
    RunSession(PlayZOrigin);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu 9944", "menu 9947", "menu 1758", "panel shown",
                                                 "panel closed", "menu 9900", "menu 9900"}));
    EXPECT_EQ(ReliefZAbsolute, 0);
}

}  // namespace
}  // namespace zevo
