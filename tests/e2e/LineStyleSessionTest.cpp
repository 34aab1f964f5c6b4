// A whole-program session with the line styles: the user clicks a polyline, which becomes
// the active objects, opens the Konturen menu (Alt+K), runs "Linienstil", takes item 1
// (dash lines), chooses pattern 2 in the chooser and confirms with OK. The active objects
// are then the dashes of pattern 2; the user quits, and the saved parameter file holds
// the chosen number in section 18.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

// Layer 0: one polyline from (10, 20) to (110, 20): 100 mm, 50 periods of pattern 2
// (1.4 mm dash, 0.6 mm gap).
const std::vector<TVectorRecord> kLine = {TVectorRecord{op::ContourStart, 10, 20, 0},
                                          TVectorRecord{op::Point, 60, 20, 0},
                                          TVectorRecord{op::Point, 110, 20, 0}};

// The index of "Linienstil" in the Konturen block (its caption line is index 0).
constexpr int kLineStyleItem = 19;
constexpr uint16_t kLineStyleCode = 628;

// The program runs in a child process (it ends with the quit command): what the checks
// between two steps see is written into files that the test reads afterwards.
std::string g_folder;

void PlayLineStyleSession() {
    test::WriteRecordFile(g_folder + "Layer0.TMP", kLine);
    UpdateLayerRecordCounts();

    int16_t sx = 0, sy = 0;
    WorldToScreen(40, 20, sx, sy);
    script::PressKey(platform::VK_F1);  // the default command, select at a click
    script::Click(Button::Left, sx, sy);
    script::TypeAltChar('k');  // the Konturen block in the side menu
    script::Check([] {
        const bool ready = ActiveBufferInUse == 1 && SideMenuCodes[kLineStyleItem] == kLineStyleCode;
        test::WriteFileText(g_folder + "menu.chk", ready ? "ready" : "not ready");
    });
    const int itemX = MenuPanelX + 40, itemY = SideMenuItemTop(kLineStyleItem) + 6;
    script::Click(Button::Left, itemX, itemY);
    // The line-style menu opens at the pointer, with a caption; item 1 lies 38 pixels
    // below its top and 12 right of its left edge (or of the pointer where the menu had to
    // move left to fit the screen).
    script::Click(Button::Left, itemX + 12, itemY + 38);
    script::Click(Button::Left, 208, 72);   // the chooser: pattern 2
    script::Click(Button::Left, 208, 151);  // OK
    script::Check([] {
        test::WriteFileBytes(g_folder + "dashes.chk", test::ReadFileBytes(g_folder + "VekAR1.TMP"));
    });
    script::RequestClose();
}

class LineStyleSessionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteStoredMenuStyle(1);  // the side menu as the sessions use it
    }
};

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using LineStyleSessionDeathTest = LineStyleSessionTest;

TEST_F(LineStyleSessionDeathTest, APolylineDashedWithPatternTwoFromTheKonturenMenu) {
    g_folder = Folder();
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = PlayLineStyleSession;
            script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
            script::EditorClose();                  // and its report is closed
            script::PushBoxAnswer(platform::IDYES);  // quit
            script::PushBoxAnswer(platform::IDNO);   // the drawing is not saved
            Zevo7(Folder(), {});
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(test::ReadFileText(Path("menu.chk")), "ready")
        << "the polyline is active and the side menu shows the Konturen block";
    // The dashes: 50 pieces, each a start and an end 1.4 mm further.
    const auto dashes = test::ReadRecordFile(Path("dashes.chk"));
    ASSERT_EQ(dashes.size(), 100u);
    for (size_t i = 0; i < dashes.size(); i += 2) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dashes[i].Op, op::ContourStart);
        EXPECT_EQ(dashes[i + 1].Op, op::Point);
        EXPECT_NEAR(dashes[i].X, 10 + 2.0f * static_cast<float>(i / 2), 1e-3);
        EXPECT_NEAR(dashes[i + 1].X - dashes[i].X, 1.4f, 1e-3);
        EXPECT_EQ(+dashes[i].Y, 20);
    }
    // Section 18 of the saved store: the chosen pattern is 2.
    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    EXPECT_EQ(store[ParamSectionOffset(kDashPatternSection)], 2);
}

}  // namespace
}  // namespace zevo
