// A whole-program session of the scale generator: the user chooses "Skalen" from the text
// menu, picks layer 1 as the current layer, sets the ruler's length to 80, numbers its
// labels in the label editor, writes the scale into layer 1 and comes back to the scale
// workspace, which shows the same scale.
// Layer 1 then holds the 81 marks of the ruler (kind 1 every 10 mm, 8 long; kind 2 every
// 5, 5 long; kind 3 every millimetre, 3.5 long) followed by the outlines of the labels 1 to
// 9 above the long marks.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "text/LayerChoicePanel.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "signs/ScaleWorkspace.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::TypeLine;

class ScaleSessionTest : public test::MenuSessionTest {};

std::string g_folder;
bool g_written = false;
bool g_shownAgain = false;

// A record's fields as plain values (the records are packed).
struct Point {
    int op;
    float x, y;
};
Point At(const TVectorRecord& r) { return {r.Op, r.X, r.Y}; }

void CheckLayer() {
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
    ASSERT_GT(layer.size(), 162u);
    // The marks: a line of two records each, in the order of their places.
    for (int i = 0; i <= 80; ++i) {
        const Point start = At(layer[2 * i]), end = At(layer[2 * i + 1]);
        const float length = i % 10 == 0 ? 8.0f : i % 5 == 0 ? 5.0f : 3.5f;
        EXPECT_EQ(start.op, 11) << i;
        EXPECT_EQ(end.op, 10) << i;
        EXPECT_NEAR(start.x, static_cast<float>(i), 1e-4) << i;
        EXPECT_EQ(start.y, 0) << i;
        EXPECT_NEAR(end.x, static_cast<float>(i), 1e-4) << i;
        EXPECT_EQ(end.y, length) << i;
    }
    // The label outlines: contours of the digits, each label centred over its long mark
    // and standing on the label point 10 mm above the line.
    int contours = 0;
    float minY = 1e9f, minX = 1e9f, maxX = -1e9f;
    for (size_t i = 162; i < layer.size(); ++i) {
        const Point r = At(layer[i]);
        if (r.op == 11) ++contours;
        if (r.op != 10 && r.op != 11) continue;
        minY = std::min(minY, r.y);
        minX = std::min(minX, r.x);
        maxX = std::max(maxX, r.x);
    }
    EXPECT_GE(contours, 9) << "one outline at least for each of the 9 labels";
    EXPECT_GE(minY, 10 - 1e-3);
    EXPECT_LT(minY, 10.5f);
    EXPECT_GT(minX, -5);
    EXPECT_LT(maxX, 85);
    EXPECT_EQ(LayerRecordCount[1], static_cast<int32_t>(layer.size()));
    g_written = true;
}

void CheckShownAgain() {
    ASSERT_TRUE(ScaleLabels);
    EXPECT_EQ(ScaleKind, 1);
    EXPECT_FLOAT_EQ(ScaleState.RulerLength, 80);
    const int16_t placed = ScaleLabels->Header.LineCount;
    EXPECT_EQ(placed, 9);
    EXPECT_EQ(ScaleLabels->Labels[0].Text.str(), "1");
    EXPECT_EQ(ScaleLabels->Labels[8].Text.str(), "9");
    g_shownAgain = true;
}

// The button of layer 1 in the layer panel.
constexpr int kLayer1X = 300, kLayer1Y = 77;

void PlaySession() {
    script::MoveMouse(400, 300);
    script::TypeAltChar('t');  // "Text": its menu as the side menu
    script::TypeChar('k');     // "Skalen": the ruler
    script::TypeChar('y');     // "Layer wählen"
    script::Check([] {
        const TScreenRect& r = LayerChoicePanel->LayerButtons[1];
        ASSERT_TRUE(kLayer1X > r.X1 && kLayer1X < r.X2 && kLayer1Y > r.Y1 && kLayer1Y < r.Y2);
    });
    script::MoveMouse(kLayer1X, kLayer1Y);
    script::Click(script::Button::Left, kLayer1X, kLayer1Y);  // layer 1
    script::TypeChar('l');     // "Länge"
    TypeLine("80");
    script::TypeChar('b');     // "Beschriftung": the label editor
    script::TypeChar('u');     // "Numerieren": start 1, step 1
    script::PressKey(platform::VK_F1);
    script::TypeChar('r');     // "Zurück" to the ruler
    script::TypeChar('k');     // "Skala in Layer": written, and the workspace ends
    script::Check(CheckLayer);
    script::TypeChar('k');     // "Skalen" again
    script::Check(CheckShownAgain);
    script::TypeChar('u');     // "Zurück"
}

TEST_F(ScaleSessionTest, ARulerIsWrittenIntoLayer1WithItsNumberedLabels) {
    g_folder = Folder();
    g_written = false;
    g_shownAgain = false;
    RunSession(PlaySession);
    EXPECT_TRUE(g_written);
    EXPECT_TRUE(g_shownAgain);
}

}  // namespace
}  // namespace zevo
