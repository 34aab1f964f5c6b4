// A whole-program session of the handles and the transform panel: the user draws two
// rectangles ("Formen", "Rechteck 2 Ecken", corners typed), picks the second one with a
// click on its edge, presses Tab and types a position for its centre in the panel, drags
// the bottom-right handle to stretch it, and reverses the cutting order of the layer
// ("Konturen", "Sortieren", "reverse order"). The program runs in a fresh program folder;
// a scripted user acts whenever it waits, and checks between two actions look at
// "Layer0.TMP" and the active objects.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "editing/ObjectHandles.h"
#include "editing/TransformPanel.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickWorld;
using test::Joined;
using test::RectangleContour;
using test::TypeLine;

class TransformPanelSessionTest : public test::MenuSessionTest {};

std::string g_folder;
std::vector<std::string> g_checked;

std::vector<TVectorRecord> FileRecords(const std::string& name) { return test::ReadRecordFile(g_folder + name); }

// The layer and the active objects as the step left them, within the tolerance (typed
// values are exact; a drag ends on a pixel, which is a fraction of a millimetre).
void ExpectFiles(const char* step, const std::vector<TVectorRecord>& layer, const std::vector<TVectorRecord>& active,
                 double tolerance = 1e-4) {
    SCOPED_TRACE(step);
    g_checked.emplace_back(step);
    test::ExpectRecordsNear(FileRecords("Layer0.TMP"), layer, tolerance);
    test::ExpectRecordsNear(FileRecords(kActiveObjectsFile), active, tolerance);
    EXPECT_EQ(ActiveBufferInUse, active.empty() ? 0 : 1);
}

std::pair<int, int> OnScreen(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return {sx, sy};
}

// A pixel of the world point as the view shows it when the step is reached.
float WorldXOfPixel(int sx) { return ViewMinX + static_cast<float>(sx - GraphicArea.X1) / ViewScaleX; }
float WorldYOfPixel(int sy) { return ViewMinY + static_cast<float>(GraphicArea.Y2 - sy) / ViewScaleY; }

const std::vector<TVectorRecord> kFirst = RectangleContour(10, 50, 22, 58);
const std::vector<TVectorRecord> kSecond = RectangleContour(30, 50, 50, 60);
// The second one with its centre typed at (70, 40).
const std::vector<TVectorRecord> kPlaced = RectangleContour(60, 35, 80, 45);

// The drop of the corner drag, in pixels, and the stretched rectangle it gives: the
// handle's corner (80, 35) follows the pointer about the fixed top-left corner (60, 45),
// by the smaller of the two factors.
std::pair<int, int> g_drop;
std::vector<TVectorRecord> Stretched() {
    const float wx = WorldXOfPixel(g_drop.first), wy = WorldYOfPixel(g_drop.second);
    const float fx = (wx - 60) / 20, fy = (45 - wy) / 10;
    const float f = std::abs(fx) <= std::abs(fy) ? fx : fy;
    return RectangleContour(60, 45 - 10 * f, 60 + 20 * f, 45);
}

void PlayTransformPanelSession() {
    // 1. Two rectangles, the corners typed on the status line.
    script::TypeAltChar('f');  // "Formen"
    script::TypeChar('r');     // "Rechteck 2 Ecken": 118
    TypeLine("10 50");
    TypeLine("22 58");
    script::TypeAltChar('f');
    script::TypeChar('r');
    TypeLine("30 50");
    TypeLine("50 60");
    script::Check([] { ExpectFiles("drawn", Joined({kFirst, kSecond}), {}); });

    // 2. The second one picked by a click on its top edge ("Bearbeiten", "Objekt anklicken").
    script::TypeAltChar('b');
    script::TypeChar('k');  // 412
    ClickWorld(40, 60);
    script::Check([] { ExpectFiles("picked", kFirst, kSecond); });

    // 3. Tab opens the panel (position of the centre, absolute); the position is typed
    //    over both fields and applied with the apply button.
    script::TypeChar(9);
    script::TypeChar(25);  // Ctrl+Y empties the field
    TypeLine("70");
    script::TypeChar(25);
    TypeLine("40");
    test::ClickWhere([] {
        const TScreenRect& apply = TransformPanel->Buttons[27];
        return std::pair<int, int>{(apply.X1 + apply.X2) / 2, (apply.Y1 + apply.Y2) / 2};
    })();
    script::Check([] {
        ExpectFiles("placed in the panel", kFirst, kPlaced);
        EXPECT_EQ(TransformPanel, nullptr);
        EXPECT_EQ(ObjectHandles[kHandleFrame].Visible, 1) << "the handles are shown again";
    });

    // 4. The bottom-right handle dragged down and right to about twice the size.
    test::Do([] {
        const TScreenRect& h = ObjectHandles[8];
        const int x = (h.X1 + h.X2) / 2, y = (h.Y1 + h.Y2) / 2;
        g_drop = OnScreen(100, 25);
        script::MoveMouse(x, y);
        script::MouseDown(script::Button::Left, x, y);
    })();
    test::Do([] { script::MoveMouse((g_drop.first + OnScreen(80, 35).first) / 2, g_drop.second - 3); })();
    test::Do([] { script::MoveMouse(g_drop.first, g_drop.second); })();
    test::Do([] { script::MouseUp(script::Button::Left, g_drop.first, g_drop.second); })();
    script::Check([] {
        ExpectFiles("stretched by the handle", kFirst, Stretched(), 1e-3);
        const std::vector<TVectorRecord> s = Stretched();
        EXPECT_NEAR(s[2].X - s[0].X, 40.0, 1.0) << "about twice the width";
    });

    // 5. "Konturen", "Sortieren": the active objects go back behind the first rectangle,
    //    and item 6 of the order menu at the right edge reverses the cutting order; Esc
    //    ends the menu.
    script::TypeAltChar('k');  // "Konturen"
    script::TypeChar('i');     // "Sortieren": 645
    test::ClickWhere([] {
        // The menu's top is the graphics area's (at least 66), its caption 24 high, the
        // items 21 apart from 4 below it; its right edge is the screen's.
        const int top = std::max<int>(GraphicArea.Y1, 66);
        return std::pair<int, int>{ScreenWidth - 20, top + 24 + 4 + 21 * 5 + 10};
    })();
    script::Check([] { ExpectFiles("reversed in the order menu", Joined({Stretched(), kFirst}), {}, 1e-3); });
    script::TypeChar(27);
    script::Check([] { ExpectFiles("order menu left", Joined({Stretched(), kFirst}), {}, 1e-3); });
}

TEST_F(TransformPanelSessionTest, TwoRectanglesOnePlacedInThePanelStretchedByItsHandleAndTheOrderReversed) {
    g_folder = Folder();
    g_checked.clear();
    RunSession(PlayTransformPanelSession);
    const std::vector<std::string> steps = {"drawn", "picked", "placed in the panel", "stretched by the handle",
                                            "reversed in the order menu", "order menu left"};
    EXPECT_EQ(g_checked, steps);
}

}  // namespace
}  // namespace zevo
