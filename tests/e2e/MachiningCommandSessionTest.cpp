// Whole-program sessions of three tool-path commands, each chosen in the "Werkzeugweg" menu
// (Alt+W) by its hot key, with tool 0 a 3 mm end mill cutting 2 mm deep:
// - "An- und Abfahren" (853): the settings menu is left with its OK item, the square of
//   layer 0 is picked on its lower edge and the pick loop ended with the right button; the
//   square now starts on the picked point, entered by a tangential arc of 90 degrees.
// - "Bohrmuster" (801), plate corners: the form of the plate-corner distances
//   (AskPlateCornerDistances) takes 5 and 8 mm, which are stored, and the drilling dialog
//   writes a hole at each corner of the plate, that far inside it, into layer 1.
// - "Eigenschaften" (861): the square, picked as the active object, is drilled at its
//   centre with the drilling menu's first item; the hole goes into layer 1 behind a
//   drilling header and the square stays in layer 0.
// The choice menus open at the pointer, which stands at the right edge of the screen, so
// each menu is moved back onto the screen and its items stand in a known column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "e2e/ChoiceMenuClicks.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickWorld;
using test::TypeLine;

std::string g_folder;
int g_checks = 0;

// Layer 0: the square from (20, 20) to (60, 60), counter-clockwise; tool 0 the end mill;
// the plate 100 x 60 mm at the origin.
void SetUpDrawing() {
    test::StoreRectangleEndMill();
    test::WriteRecordFile(g_folder + "Layer0.TMP", test::SquareContour(20, 20, 40));
    test::WriteRecordFile(g_folder + "Layer1.TMP", {});
    UpdateLayerRecordCounts();
    CurrentLayer = 0;
    PlateRect = TWorldRect{1, 0, 0, 1, 100, 60};
}


// The records of layer n after its tool header: the hole starts as (x, y) pairs.
std::vector<std::pair<float, float>> HoleStarts(const std::vector<TVectorRecord>& layer) {
    std::vector<std::pair<float, float>> starts;
    for (size_t i = 12; i < layer.size(); ++i)
        if (layer[i].Op == op::ContourStart) starts.emplace_back(+layer[i].X, +layer[i].Y);
    return starts;
}

class MachiningCommandSessionTest : public test::MenuSessionTest {
protected:
    void SetUp() override {
        MenuSessionTest::SetUp();
        g_folder = Folder();
        g_checks = 0;
    }
};

// ---- 853 -----------------------------------------------------------------------------------------

void CheckLeadIn() {
    ++g_checks;
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer0.TMP");
    ASSERT_GE(layer.size(), 8u);
    // The arc's centre lies 3 mm (twice the tip radius) right of the edge's direction, under
    // the picked point F; the arc starts a quarter turn before F.
    const TVectorRecord& start = layer[0];
    EXPECT_EQ(start.Op, op::ContourStart);
    const size_t fIndex = layer.size() - 5 - 1;  // the last arc point: F
    const float fx = layer[fIndex].X, fy = layer[fIndex].Y;
    EXPECT_NEAR(fx, 50.0f, 0.5f);
    EXPECT_FLOAT_EQ(fy, 20.0f);
    EXPECT_NEAR(+start.X, fx - 3, 1e-3);
    EXPECT_NEAR(+start.Y, 17.0f, 1e-3);
    for (size_t i = 1; i <= fIndex; ++i) {
        EXPECT_EQ(layer[i].Op, op::Point) << i;
        EXPECT_NEAR(std::hypot(layer[i].X - fx, layer[i].Y - 17.0f), 3.0, 1e-3) << i;
    }
    // Then the square from the next corner on, closed at F; no feed record (no exit length).
    const std::vector<TVectorRecord> rest(layer.begin() + static_cast<long>(fIndex) + 1, layer.end());
    test::ExpectRecordsFloatEq(rest, {{op::Point, 60, 20, 0},
                                      {op::Point, 60, 60, 0},
                                      {op::Point, 20, 60, 0},
                                      {op::Point, 20, 20, 0},
                                      {op::Point, fx, fy, 0}});
}

TEST_F(MachiningCommandSessionTest, LeadInEntersThePickedSquareOnATangentialArc) {
    RunSession([] {
        script::Check(SetUpDrawing);
        script::Check([] {
            test::PointerToTheRightEdge();
            script::TypeAltChar('w');  // "Werkzeugweg"
            script::TypeChar('d');     // "An- und Abfahren", 853
            script::Check([] {
                test::ClickMenuItem(13, 13);  // OK: tangential in, from the right
                ClickWorld(50, 20);           // the lower edge
                ClickWorld(50, 20, script::Button::Right);
                script::Check(CheckLeadIn);
            });
        });
    });
    EXPECT_EQ(g_checks, 1);
}

// ---- AskPlateCornerDistances through 801 --------------------------------------------------------

void CheckPlateCorners() {
    ++g_checks;
    TGeneralSettings settings{};
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    EXPECT_FLOAT_EQ(settings.Value139, 5.0f);
    EXPECT_FLOAT_EQ(settings.Value143, 8.0f);
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
    ASSERT_GT(layer.size(), 12u);
    EXPECT_FLOAT_EQ(layer[9].X, 70.0f);  // drilling
    const std::vector<std::pair<float, float>> want = {{5, 8}, {95, 8}, {95, 52}, {5, 52}};
    EXPECT_EQ(HoleStarts(layer), want);
}

TEST_F(MachiningCommandSessionTest, PlateCornerDistancesAreStoredAndDrilledFromTheDrillPatterns) {
    RunSession([] {
        script::Check(SetUpDrawing);
        script::Check([] {
            test::PointerToTheRightEdge();
            script::TypeAltChar('w');  // "Werkzeugweg"
            script::TypeChar('b');     // "Bohrmuster", 801
            script::Check([] {
                test::ClickMenuItem(10, 7);  // the plate corners
                TypeLine("5");               // the plate-corner distances
                script::TypeText("8");
                script::PressKey(platform::VK_F1);
                TypeLine("0");  // the drilling dialog: tool, layer, hole diameter
                TypeLine("1");
                script::TypeText("3");
                script::PressKey(platform::VK_F1);
                script::Check(CheckPlateCorners);
            });
        });
    });
    EXPECT_EQ(g_checks, 1);
}

// ---- 861 -----------------------------------------------------------------------------------------

void CheckDrilledCentre() {
    ++g_checks;
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
    ASSERT_GT(layer.size(), 12u);
    EXPECT_FLOAT_EQ(layer[9].X, 70.0f);
    const std::vector<std::pair<float, float>> want = {{40, 40}};
    EXPECT_EQ(HoleStarts(layer), want);
    EXPECT_EQ(test::ReadRecordFile(g_folder + "Layer0.TMP").size(), 5u);  // the square stays
    EXPECT_TRUE(test::ReadRecordFile(g_folder + kActiveObjectsFile).empty());
}

TEST_F(MachiningCommandSessionTest, TheMachiningPropertiesDrillThePickedSquaresCentre) {
    RunSession([] {
        script::Check(SetUpDrawing);
        script::Check([] {
            ClickWorld(40, 20);  // the square becomes the active object
            test::PointerToTheRightEdge();
            script::TypeAltChar('w');  // "Werkzeugweg"
            script::TypeChar('e');     // "Eigenschaften", 861
            script::Check([] {
                test::ClickMenuItem(4, 1);  // drilling
                TypeLine("0");        // tool, layer, hole diameter as wide as the tool
                TypeLine("1");
                script::TypeText("3");
                script::PressKey(platform::VK_F1);
                script::Check(CheckDrilledCentre);
            });
        });
    });
    EXPECT_EQ(g_checks, 1);
}

}  // namespace
}  // namespace zevo
