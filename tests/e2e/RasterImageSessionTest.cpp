// A whole-program session of the raster image workspace: the user opens "Rasterbild" from
// the "Extras" menu (9917), loads a PCX of two filled blocks, one with a hole, traces
// outlines (8002) with the settings panel and the smoothing form confirmed, and the
// workspace ends. Layer 0 then holds three closed contours and the loop is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "image/ScanLoaders.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/TestSupport.h"
#include "support/TraceFixtures.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

std::string g_folder;
std::vector<std::string> g_steps;

// Lines of the side-menu blocks (the caption line is index 0): "Rasterbild" in the Extras
// block, "Bild laden" and "Konturen" in the raster image block.
constexpr int kRasterImageItem = 9;
constexpr int kLoadPictureItem = 1;
constexpr int kOutlinesItem = 17;

// Clicks side-menu line `index` after noting whether it runs `code`.
void ClickMenuLine(int index, uint16_t code) {
    script::Check([index, code] {
        g_steps.push_back("menu " + std::to_string(code) + (SideMenuCodes[index] == code ? "" : " missing"));
    });
    script::Click(Button::Left, MenuPanelX + 40, SideMenuItemTop(index) + 6);
}

void Play() {
    script::TypeAltChar('x');  // the Extras block in the side menu
    ClickMenuLine(kRasterImageItem, 9917);
    ClickMenuLine(kLoadPictureItem, 8201);
    script::FileDialogAccept(g_folder + "LOGO.PCX");
    script::Check([] {
        g_steps.push_back(WorkspaceMode == 4 ? "in the workspace" : "no workspace");
        g_steps.push_back("loaded " + std::to_string(ScanWidth) + "x" + std::to_string(ScanHeight));
    });
    ClickMenuLine(kOutlinesItem, 8002);
    script::PressKey(platform::VK_F1);  // the settings panel: OK
    for (int i = 0; i < 4; ++i) script::TypeChar('\r');  // the smoothing form as it stands
    script::Check([] { g_steps.push_back(WorkspaceMode == 0 ? "workspace ended" : "still in the workspace"); });
}

class RasterImageSessionTest : public test::MenuSessionTest {};

TEST_F(RasterImageSessionTest, APcxIsTracedIntoClosedOutlinesOfTheCurrentLayer) {
    g_folder = Folder();
    g_steps.clear();
    test::Bitmap picture(160, 100);
    // A block with a hole of 35 x 35 pixels (its boundary longer than the run length of
    // 100 points below which the smoothed trace drops a contour), and a plain block.
    for (int r = 10; r < 75; ++r)
        for (int c = 10; c < 80; ++c)
            if (r < 20 || r >= 55 || c < 25 || c >= 60) picture.Set(c, r);
    for (int r = 30; r < 90; ++r)
        for (int c = 95; c < 145; ++c) picture.Set(c, r);
    test::WriteFileBytes(Path("Scan0.TMP"), test::ScanBytes(picture));
    WritePcxFromScan(Path("LOGO.PCX"), picture.width, picture.height);
    std::remove(Path("Scan0.TMP").c_str());

    RunSession(Play);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu 9917", "menu 8201", "in the workspace", "loaded 160x100",
                                                 "menu 8002", "workspace ended"}));
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(Path("Layer0.TMP"));
    std::vector<std::vector<TVectorRecord>> contours;
    for (const TVectorRecord& r : layer) {
        if (r.Op == 11) contours.emplace_back();
        if (!contours.empty() && (r.Op == 10 || r.Op == 11 || r.Op == 12 || r.Op == 13)) contours.back().push_back(r);
    }
    ASSERT_EQ(contours.size(), 3u) << "two outer outlines and one hole";
    for (const auto& c : contours) {
        ASSERT_GE(c.size(), 3u);
        EXPECT_NEAR(c.front().X, c.back().X, 1e-3);
        EXPECT_NEAR(c.front().Y, c.back().Y, 1e-3);
    }
}

}  // namespace
}  // namespace zevo
