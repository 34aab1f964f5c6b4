// A whole-program session of the drill pattern at the contour starts of an offset and
// fill: layer 0 holds a 30 mm square; the user chooses "Bohrmuster", the item of the
// contour starts, takes the whole layer with F1, types the offset distance 2 and answers
// the drilling dialog with tool 0, layer 1 and holes as wide as the 3 mm tool. Layer 1 then
// holds one plunge at the start of each path of the fill, 2 mm inside the square and every
// 1.1 mm further in; the square stays in layer 0 once and nothing is left active. When
// the user cancels the distance instead, the square is in layer 0 once and not active too
// (putting active objects back would draw it twice).
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::TypeLine;

class ContourStartDrillSessionTest : public test::MenuSessionTest {};

std::string g_folder;
bool g_checked = false;

void SetUpDrawing() {
    test::StoreRectangleEndMill();
    test::WriteRecordFile(g_folder + "Layer0.TMP", test::ContourRecords({test::Square(0, 0, 30)}));
}

void CheckLayers() {
    const std::vector<TVectorRecord> square = test::ReadRecordFile(g_folder + "Layer0.TMP");
    ASSERT_EQ(square.size(), 5u);
    EXPECT_EQ(ActiveBufferInUse, 0);
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
    ASSERT_GT(layer.size(), 13u);
    EXPECT_FLOAT_EQ(layer[9].X, 70.0f);
    std::vector<double> insets;
    for (size_t i = 12; i < layer.size(); ++i)
        if (layer[i].Op == op::ContourStart)
            insets.push_back(std::min({+layer[i].X, +layer[i].Y, 30.0f - layer[i].X, 30.0f - layer[i].Y}));
    ASSERT_GE(insets.size(), 8u);
    for (size_t k = 0; k < insets.size(); ++k) EXPECT_NEAR(insets[k], 2.0 + 1.1 * static_cast<double>(k), 0.02) << k;
    g_checked = true;
}

// The pattern menu opens at the pointer and is moved back onto the screen: its items
// stand in a column from X 585, 21 pixels apart, the first at Y 296 ... 316.
constexpr int kMenuX = 400, kMenuY = 300;
constexpr int kItemX = 620, kFirstItemY = 306;

void PlaySession() {
    script::Check(SetUpDrawing);
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeAltChar('w');  // "Werkzeugweg": its menu as the side menu
    script::TypeChar('b');     // "Bohrmuster": 801
    script::Click(Button::Left, kItemX, kFirstItemY + 21 * (9 - 1));  // item 9, the contour starts
    script::PressKey(platform::VK_F1);                                // the whole layer
    TypeLine("2");                                                    // the offset distance
    // The drilling dialog: tool, layer, hole diameter.
    TypeLine("0");
    TypeLine("1");
    script::TypeText("3");
    script::PressKey(platform::VK_F1);
    script::Check(CheckLayers);
}

void CheckSquareOnceAndNothingActive() {
    EXPECT_EQ(test::ReadRecordFile(g_folder + "Layer0.TMP").size(), 5u);
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_TRUE(test::ReadRecordFile(g_folder + "Layer1.TMP").empty());
    g_checked = true;
}

void PlayCancelledSession() {
    script::Check(SetUpDrawing);
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeAltChar('w');
    script::TypeChar('b');
    script::Click(Button::Left, kItemX, kFirstItemY + 21 * (9 - 1));
    script::PressKey(platform::VK_F1);
    script::TypeChar(27);  // the offset distance cancelled
    script::Check(CheckSquareOnceAndNothingActive);
}

TEST_F(ContourStartDrillSessionTest, ACancelledDistanceLeavesTheSquareInTheLayerOnceAndNothingActive) {
    g_folder = Folder();
    g_checked = false;
    RunSession(PlayCancelledSession);
    ASSERT_TRUE(g_checked);
}

TEST_F(ContourStartDrillSessionTest, HolesAreDrilledAtTheStartsOfTheFillInsideTheSquare) {
    g_folder = Folder();
    g_checked = false;
    RunSession(PlaySession);
    ASSERT_TRUE(g_checked);
}

}  // namespace
}  // namespace zevo
