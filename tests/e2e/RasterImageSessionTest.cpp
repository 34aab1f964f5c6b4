// Whole-program sessions of the raster image workspace: the user opens "Rasterbild" from
// the "Extras" menu (9917) and loads a PCX. Outlines (8002) of two filled blocks, one with
// a hole, with the settings panel and the smoothing form confirmed, give three closed
// contours in layer 0 and end the workspace. Strokes 4 pixels wide, thinned first
// ("Verdünnen", 8221), give centre lines (8003): a line one open contour along its middle,
// a ring one closed contour round its middle.
#include <gtest/gtest.h>

#include <cmath>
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
constexpr int kThinItem = 12;
constexpr int kOutlinesItem = 17;
constexpr int kCentreLinesItem = 18;

// Clicks side-menu line `index` after noting whether it runs `code`.
void ClickMenuLine(int index, uint16_t code) { test::ClickSideMenuLine(g_steps, index, code); }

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

// The contours of a layer file: each from its op-11 record through the points after it.
std::vector<std::vector<TVectorRecord>> ContoursOf(const std::string& layerFile) {
    std::vector<std::vector<TVectorRecord>> contours;
    for (const TVectorRecord& r : test::ReadRecordFile(layerFile)) {
        if (r.Op == 11) contours.emplace_back();
        if (!contours.empty() && (r.Op == 10 || r.Op == 11 || r.Op == 12 || r.Op == 13)) contours.back().push_back(r);
    }
    return contours;
}

double LengthOf(const std::vector<TVectorRecord>& contour) {
    double length = 0;
    for (size_t i = 1; i < contour.size(); ++i)
        length += std::hypot(double{contour[i].X} - contour[i - 1].X, double{contour[i].Y} - contour[i - 1].Y);
    return length;
}

// Thinning three times (the pass count typed in the status line), then centre lines with
// the settings panel confirmed.
void PlayThinnedCentreLines() {
    script::TypeAltChar('x');
    ClickMenuLine(kRasterImageItem, 9917);
    ClickMenuLine(kLoadPictureItem, 8201);
    script::FileDialogAccept(g_folder + "STROKES.PCX");
    ClickMenuLine(kThinItem, 8221);
    script::TypeText("3");
    script::TypeChar('\r');
    ClickMenuLine(kCentreLinesItem, 8003);
    script::PressKey(platform::VK_F1);  // the settings panel: OK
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
    const std::vector<std::vector<TVectorRecord>> contours = ContoursOf(Path("Layer0.TMP"));
    ASSERT_EQ(contours.size(), 3u) << "two outer outlines and one hole";
    for (const auto& c : contours) {
        ASSERT_GE(c.size(), 3u);
        EXPECT_NEAR(c.front().X, c.back().X, 1e-3);
        EXPECT_NEAR(c.front().Y, c.back().Y, 1e-3);
    }
}

TEST_F(RasterImageSessionTest, ThinnedStrokesAreTracedIntoCentreLines) {
    g_folder = Folder();
    g_steps.clear();
    // A line of 100 pixels and a ring of radius 25 round the stroke's middle, both 4 pixels
    // wide, at 300 dpi.
    test::Bitmap picture(160, 120);
    test::DrawStroke(picture, 20, 15, 120, 15, 4);
    test::DrawRing(picture, 70, 70, 25, 4);
    test::WriteFileBytes(Path("Scan0.TMP"), test::ScanBytes(picture));
    WritePcxFromScan(Path("STROKES.PCX"), picture.width, picture.height);
    std::remove(Path("Scan0.TMP").c_str());

    RunSession(PlayThinnedCentreLines);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu 9917", "menu 8201", "menu 8221", "menu 8003",
                                                 "workspace ended"}));
    const double p = 25.4 / 300;
    std::vector<std::vector<TVectorRecord>> open, closed;
    for (const auto& c : ContoursOf(Path("Layer0.TMP"))) {
        ASSERT_GE(c.size(), 2u);
        const bool isClosed = std::hypot(double{c.front().X} - c.back().X, double{c.front().Y} - c.back().Y) < 1e-3;
        (isClosed ? closed : open).push_back(c);
    }
    ASSERT_EQ(open.size(), 1u) << "the line";
    ASSERT_EQ(closed.size(), 1u) << "the ring";
    EXPECT_NEAR(LengthOf(open[0]), 100 * p, 6 * p);
    for (const TVectorRecord& r : open[0]) EXPECT_NEAR(r.Y, (120 - 15) * p, 2 * p);
    EXPECT_NEAR(LengthOf(closed[0]), 2 * M_PI * 25 * p, 0.1 * 2 * M_PI * 25 * p);
    for (const TVectorRecord& r : closed[0])
        EXPECT_NEAR(std::hypot(r.X - 70 * p, r.Y - 50 * p), 25 * p, 2 * p);
}

}  // namespace
}  // namespace zevo
