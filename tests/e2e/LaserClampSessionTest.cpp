// A whole-program session of the laser's clamp offsets: layer 1 holds a square and the
// stored laser type is none of the two known ones, so the laser export (3115, the export
// remembered last) opens the laser menu. The user chooses "Exportieren" in the output menu
// (Alt+U and its hot key), takes layer 1, the laser in the export menu and "Spannmittel"
// (item 5) in the laser menu, and types the offsets 12.5 and 7 mm into its form; the
// offsets are stored in the output settings and nothing is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/VectorChannels.h"
#include "e2e/MenuSession.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "machine/LaserJob.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::TypeLine;

std::string g_folder;
int g_exportMenus = 0, g_laserMenus = 0;
bool g_checked = false;

void SetUpLaser() {
    test::WriteRecordFile(g_folder + "Layer1.TMP", test::SquareContour(10, 10, 20));
    UpdateLayerRecordCounts();
    TOutputSettings s = ReadOutputSettings();
    s.LaserType = 200;  // none: the laser menu asks
    s.LaserClampOffsetX = 0;
    s.LaserClampOffsetY = 0;
    WriteOutputSettings(s);
    RememberExportCode(3115);
}

bool ChooseLayerOne(uint8_t, uint8_t (&flags)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) {
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    flags[1] = 1;
    return true;
}

void AnswerExportMenu(TChoiceMenu& menu) { menu.Choice = g_exportMenus++ == 0 ? 1 : 0; }
void AnswerLaserMenu(TChoiceMenu& menu) { menu.Choice = g_laserMenus++ == 0 ? 5 : 0; }

void PlaySession() {
    script::Check(SetUpLaser);
    script::TypeAltChar('u');  // "Ausgabe"
    script::TypeChar('x');     // "Exportieren", 3198
    TypeLine("12.5");          // the clamp offsets
    script::TypeText("7");
    script::PressKey(platform::VK_F1);
    script::Check([] {
        g_checked = true;
        const TOutputSettings s = ReadOutputSettings();
        EXPECT_FLOAT_EQ(s.LaserClampOffsetX, 12.5f);
        EXPECT_FLOAT_EQ(s.LaserClampOffsetY, 7.0f);
        EXPECT_EQ(s.LaserType, 200);
    });
}

class LaserClampSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        OutputLayerPanelTestSeam = nullptr;
        RunExchangeMenuTestSeam = nullptr;
        RunLaserMenuTestSeam = nullptr;
        MenuSessionTest::TearDown();
    }
};

TEST_F(LaserClampSessionTest, TheLaserMenuStoresTheClampOffsets) {
    g_folder = Folder();
    g_exportMenus = g_laserMenus = 0;
    g_checked = false;
    OutputLayerPanelTestSeam = ChooseLayerOne;
    RunExchangeMenuTestSeam = AnswerExportMenu;
    RunLaserMenuTestSeam = AnswerLaserMenu;
    RunSession(PlaySession);
    EXPECT_TRUE(g_checked);
    EXPECT_EQ(g_exportMenus, 2);
    EXPECT_EQ(g_laserMenus, 2);
}

}  // namespace
}  // namespace zevo
