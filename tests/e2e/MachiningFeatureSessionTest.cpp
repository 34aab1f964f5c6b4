// A whole-program session of the machining features: the user opens a drawing whose layer
// 0 holds the closed rectangle (10, 10) - (50, 30), takes the whole layer into the active
// objects, chooses "Merkmale" (856) from the "Werkzeugweg" menu, picks item 5 (drilling)
// of the feature menu and types the diameter 8 into the drilling form. Layer 0 then holds
// a point object at the rectangle's box centre (30, 20) tagged with a property, and the
// property store "EIGENSCH.TMP" holds its "BOHRUN" line with the radius 4.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"

#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "reliefmodel/PropertyStore.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class MachiningFeatureSessionTest : public test::MenuSessionTest {};

std::string g_folder;
bool g_checked = false;

// The pointer where the feature menu opens (its top 32 pixels above it). Near the right
// edge the menu is moved back onto the screen, so its items end 5 pixels left of the
// screen's last column, 21 pixels apart below the caption of 24.
constexpr int kPointerY = 300;
int PointerX() { return ScreenWidth - 10; }
int ItemX() { return ScreenWidth - 30; }
int ItemY(int item) { return kPointerY - 32 + 24 + 4 + 21 * (item - 1) + 10; }

void CheckFeature() {
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer0.TMP");
    ASSERT_EQ(layer.size(), 2u);
    EXPECT_EQ(layer[0].Op, op::ContourStart);
    EXPECT_EQ(layer[1].Op, op::Point);
    for (const TVectorRecord& r : layer) {
        EXPECT_FLOAT_EQ(float{r.X}, 30.0f);
        EXPECT_FLOAT_EQ(float{r.Y}, 20.0f);
    }
    const int32_t n = DecodePropertyNumber(layer[0].Z);
    ASSERT_GE(n, 1);
    const std::string store = test::ReadFileText(g_folder + "EIGENSCH.TMP");
    const size_t header = store.find(FormatPropertyHeader(n));
    ASSERT_NE(header, std::string::npos) << store;
    EXPECT_NE(store.find("BOHRUN    4.000", header), std::string::npos) << store;
    g_checked = true;
}

void PlaySession() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile());
    script::TypeControlLetter('a');  // the whole layer into the active objects
    script::MoveMouse(PointerX(), kPointerY);
    script::TypeAltChar('w');  // "Werkzeugweg": its menu as the side menu
    script::TypeChar('m');     // "Merkmale": 856
    script::MoveMouse(ItemX(), ItemY(5));
    script::Click(script::Button::Left, ItemX(), ItemY(5));  // drilling
    test::TypeLine("8");
    script::PressKey(platform::VK_F1);
    script::Check(CheckFeature);
}

TEST_F(MachiningFeatureSessionTest, ADrilledRectangleBecomesATaggedCentrePointWithItsBohrunLine) {
    g_folder = Folder();
    g_checked = false;
    RunSession(PlaySession);
    ASSERT_TRUE(g_checked);
}

}  // namespace
}  // namespace zevo
