// A whole-program session of the contour merge: the user draws two overlapping rectangles
// from the "Formen" menu, runs "Konturen vereinen" from "Konturen", clicks the sum tile of
// its dialog and picks the two groups with scripted clicks; the layer then holds one closed
// outline of the united area.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::TypeLine;
using test::ClickWorld;
using script::Button;

class MergeMenuSessionTest : public test::MenuSessionTest {};

std::string g_folder;
std::vector<std::string> g_checked;

std::vector<test::Contour> LayerContours() { return test::ReadContours(g_folder + "Layer0.TMP"); }

// The rectangle of two typed corners ("Formen", "Rechteck 2 Ecken": 118).
void DrawRectangle(const std::string& corner1, const std::string& corner2) {
    script::TypeAltChar('f');
    script::TypeChar('r');
    TypeLine(corner1);
    TypeLine(corner2);
}

// The sum tile of the merge dialog: the left tile of its second row, in the dialog at the
// screen's right edge below the header.
void ClickSumTile() {
    const int x = ScreenWidth - 236 + 16 + 43, y = 96 + 134 + 35;
    script::MoveMouse(x, y);
    script::Click(Button::Left, x, y);
}

double AbsArea(const test::Contour& c) { return std::fabs(test::SignedArea(c)); }

void PlayMergeSession() {
    // A (10, 20)-(30, 40) and B (20, 30)-(40, 50) overlap in a 10 x 10 square.
    DrawRectangle("10 20", "30 40");
    DrawRectangle("20 30", "40 50");
    script::Check([] {
        g_checked.emplace_back("drawn");
        const std::vector<test::Contour> contours = LayerContours();
        ASSERT_EQ(contours.size(), 2u);
        EXPECT_NEAR(AbsArea(contours[0]), 400.0, 1e-3);
        EXPECT_NEAR(AbsArea(contours[1]), 400.0, 1e-3);
    });

    script::TypeAltChar('k');  // "Konturen"
    script::TypeChar('u');     // "Konturen vereinen": 84
    ClickSumTile();
    ClickWorld(10, 25);                 // group A: a click on its left side
    ClickWorld(70, 15, Button::Right);  // ends the first group
    ClickWorld(40, 45);                 // group B: its right side
    ClickWorld(70, 15, Button::Right);  // ends the second group: the merge runs
    script::Check([] {
        g_checked.emplace_back("united");
        const std::vector<test::Contour> contours = LayerContours();
        ASSERT_EQ(contours.size(), 1u);
        const test::Contour& outline = contours[0];
        ASSERT_GE(outline.size(), 9u);
        EXPECT_NEAR(outline.front().x, outline.back().x, 1e-4);  // closed
        EXPECT_NEAR(outline.front().y, outline.back().y, 1e-4);
        EXPECT_NEAR(AbsArea(outline), 700.0, 0.07);  // 0.01 %
        EXPECT_TRUE(test::ReadRecordFile(g_folder + kActiveObjectsFile).empty());
        EXPECT_EQ(ActiveBufferInUse, 0);
    });
}

TEST_F(MergeMenuSessionTest, TwoOverlappingRectanglesBecomeOneOutlineOfTheirUnitedArea) {
    g_folder = Folder();
    g_checked.clear();
    RunSession(PlayMergeSession);
    EXPECT_EQ(g_checked, (std::vector<std::string>{"drawn", "united"}));
}

}  // namespace
}  // namespace zevo
