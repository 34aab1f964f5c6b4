// A whole-program session of the line-drawing clean-up and the layer statistics: layer 0
// holds the staircase outline of a triangle traced at 300 dpi; the user runs "Glätten" from
// the "Konturen" menu with 300 dpi and level 1, and the layer then holds one closed outline
// with the triangle's three corners and no stair steps. "Layerstatistik" from the "Ansicht"
// menu then writes "LAYERINH.TXT" with the layer's path and record counts.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/StaircaseOutlines.h"
#include "support/TestSupport.h"
#include "support/TraceFixtures.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

constexpr double kStep = 25.4 / 300;
// The index of "Glätten" in the Konturen block (its caption line is index 0).
constexpr int kSmoothItem = 13;
constexpr uint16_t kSmoothCode = 642;

std::string g_folder;
std::vector<std::string> g_checked;

// A right triangle of 110 pixels with its corner at (10 mm, 10 mm): corners at
// (10, 10), (10 + 110 h, 10) and (10, 10 + 110 h).
test::Bitmap TrianglePicture() {
    test::Bitmap b(128, 128);
    for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c)
            if (c >= 5 && r < 123 && r >= 13 && (c - 5) + (122 - r) < 110) b.Set(c, r);
    return b;
}

double Area(const std::vector<TVectorRecord>& c) {
    double a = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) a += double{c[i].X} * c[i + 1].Y - double{c[i + 1].X} * c[i].Y;
    return a / 2;
}

void PlayCleanupSession() {
    const test::Bitmap picture = TrianglePicture();
    test::WriteRecordFile(g_folder + "Layer0.TMP",
                          test::StaircaseOutlines(picture, kStep, 10 - 5 * kStep, 10 - (128 - 123) * kStep));
    UpdateLayerRecordCounts();

    script::TypeAltChar('k');  // the Konturen block in the side menu
    script::Check([] {
        g_checked.emplace_back(SideMenuCodes[kSmoothItem] == kSmoothCode ? "menu" : "no menu");
    });
    script::Click(Button::Left, MenuPanelX + 40, SideMenuItemTop(kSmoothItem) + 6);
    test::TypeLine("300");  // the form: resolution, level, no extra passes
    test::TypeLine("1");
    script::TypeChar('n');
    script::TypeChar('\r');
    script::Check([] {
        g_checked.emplace_back("smoothed");
        const std::vector<TVectorRecord> out = test::ReadRecordFile(g_folder + "Layer0.TMP");
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(test::CountContourStarts(out), 1u);
        EXPECT_NEAR(out.front().X, out.back().X, 1e-3);
        EXPECT_NEAR(out.front().Y, out.back().Y, 1e-3);
        const double side = 110 * kStep;
        const double corners[3][2] = {{10, 10}, {10 + side, 10}, {10, 10 + side}};
        for (const auto& v : corners) {
            double best = 1e9;
            for (const TVectorRecord& r : out) best = std::min(best, std::hypot(r.X - v[0], r.Y - v[1]));
            EXPECT_LT(best, 5 * kStep) << "corner (" << v[0] << ", " << v[1] << ")";
        }
        // The area of the triangle within 3 %: the stair steps are halved, not cut off.
        EXPECT_NEAR(std::fabs(Area(out)), side * side / 2, 0.03 * side * side / 2);
    });

    script::EditorClose();     // the text viewer of the report
    script::TypeAltChar('a');  // "Ansicht"
    script::TypeChar('t');     // "Layerstatistik": 8917
    script::Check([] {
        g_checked.emplace_back("report");
        const int32_t records = GetRecordCount(g_folder + "Layer0.TMP");
        std::istringstream in(test::ReadFileText(g_folder + "LAYERINH.TXT"));
        bool paths = false, count = false;
        for (std::string line; std::getline(in, line);) {
            if (line.find(GetMessageText(1812, -29) + "        1") != std::string::npos) paths = true;
            if (line.find(GetMessageText(1780, -29) + FormatInteger(records, 9)) != std::string::npos)
                count = true;
        }
        EXPECT_TRUE(paths) << "one path";
        EXPECT_TRUE(count) << records << " records";
    });
}

class CleanupMenuSessionTest : public test::MenuSessionTest {};

TEST_F(CleanupMenuSessionTest, AStaircaseTriangleIsSmoothedFromTheContourMenuAndReportedFromTheViewMenu) {
    g_folder = Folder();
    g_checked.clear();
    RunSession(PlayCleanupSession);
    EXPECT_EQ(g_checked, (std::vector<std::string>{"menu", "smoothed", "report"}));
}

}  // namespace
}  // namespace zevo
