// A whole-program session with the direct HP-GL output: the drawing of layer 0 holds the
// letters of a small lettering. The user opens the output menu with Alt+U, runs
// "HPGL-Ausgabe" (3109), picks "HPGL (2D)" in the dialect menu, names the file in the save
// dialog and quits. hp2xx reads the file: its pen-down polylines are the drawing's
// contours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/Hp2xx.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;
using test::Polyline;

std::string g_folder;

const std::vector<Polyline> kLetters = {
    {{0, 20}, {12, 20}, {0, 0}, {12, 0}},                         // Z
    {{28, 20}, {16, 20}, {16, 0}, {28, 0}}, {{16, 10}, {25, 10}},  // E
    {{32, 20}, {38, 0}, {44, 20}},                                // V
};

std::vector<TVectorRecord> Drawing() {
    std::vector<TVectorRecord> r;
    for (const Polyline& p : kLetters) {
        r.push_back(TVectorRecord{11, static_cast<float>(p[0].first), static_cast<float>(p[0].second), 0});
        for (size_t i = 1; i < p.size(); ++i)
            r.push_back(TVectorRecord{10, static_cast<float>(p[i].first), static_cast<float>(p[i].second), 0});
    }
    return r;
}

void PlaySession() {
    // The dialect menu opens at the cursor: the pointer goes to the graphic area first.
    script::MoveMouse((GraphicArea.X1 + GraphicArea.X2) / 2, GraphicArea.Y1 + 200);
    script::Check([] {
        script::TypeAltChar('u');  // the output menu as the side menu
        script::TypeChar('h');     // "HPGL-Ausgabe"
        // Item 1, "HPGL (2D)": the menu's top is 32 pixels above the cursor, its caption
        // bar 24 pixels high, each item 21; the explanation area takes the left 190 pixels.
        script::Click(script::Button::Left, CursorX + 240, CursorY - 32 + 24 + 4 + 10);
        script::FileDialogAccept(g_folder + "ZEVO.PLT");
        script::RequestClose();
    });
}

class HpglSessionTest : public test::ProgramFolderTest {};

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using HpglSessionDeathTest = HpglSessionTest;

TEST_F(HpglSessionDeathTest, TheLetteringIsPlottedThroughTheDialectMenu) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);
    test::CopyPictureFolders(Folder());
    test::WriteRecordFile(Path("Layer0.TMP"), Drawing());
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = PlaySession;
            script::PushBoxAnswer(platform::IDYES);  // quit
            Zevo7(Folder(), {});
        },
        ExitedWithCode(0), "");

    ASSERT_TRUE(test::PosixFileExists(Path("ZEVO.PLT")));
    const test::ToolRun run = test::RunTool({"hp2xx", "-t", "-m", "gpt", "-f", Path("zevo.gpt"), Path("ZEVO.PLT")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Polyline> drawn = test::Hp2xxPolylines(test::ReadFileText(Path("zevo.gpt")));
    ASSERT_EQ(drawn.size(), kLetters.size()) << test::ReadFileText(Path("ZEVO.PLT"));
    // The step of the settings is hp2xx's plotter unit, 0.025 mm; hp2xx's origin is the
    // lowest corner of the drawing, which is (0, 0) here.
    for (size_t i = 0; i < kLetters.size(); ++i) {
        ASSERT_EQ(drawn[i].size(), kLetters[i].size()) << i;
        for (size_t k = 0; k < kLetters[i].size(); ++k) {
            EXPECT_NEAR(drawn[i][k].first, kLetters[i][k].first, 0.025) << i << "/" << k;
            EXPECT_NEAR(drawn[i][k].second, kLetters[i][k].second, 0.025) << i << "/" << k;
        }
    }
    // The dialect is remembered for the next 3109 of the export dispatcher.
    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    TOutputSettings s{};
    std::memcpy(&s, store.data() + ParamSectionOffset(kOutputSettingsSection), sizeof s);
    EXPECT_EQ(+s.LastHpglDialect, -1);
}

}  // namespace
}  // namespace zevo
