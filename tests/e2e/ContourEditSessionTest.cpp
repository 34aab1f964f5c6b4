// A whole-program session of the contour edits: the user draws a closed square from the
// "Zeichnen" menu, then from "Konturen" moves its start point (607), deletes a point (613)
// and deletes a segment (619), each with scripted clicks. The layer file is checked after
// every step; the active-object buffer is empty at the end.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickWorld;
using script::Button;

class ContourEditSessionTest : public test::MenuSessionTest {};

std::string g_folder;
int g_steps = 0;
// The square as drawn: clicks land on pixels, so later steps compare with these points.
std::vector<TVectorRecord> g_drawn;

std::vector<TVectorRecord> LayerRecords() { return test::ReadRecordFile(g_folder + "Layer0.TMP"); }

// The ops and points of the layer are those of want, taken from the drawn corners by index
// (corner i of the drawn square; the closing point is corner 0 again).
struct Want {
    uint8_t op;
    int corner;
};
void ExpectLayer(const std::vector<Want>& want) {
    const std::vector<TVectorRecord> layer = LayerRecords();
    ASSERT_EQ(layer.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const TVectorRecord got = layer[i], corner = g_drawn[static_cast<size_t>(want[i].corner)];
        const float x = got.X, y = got.Y, wantX = corner.X, wantY = corner.Y;  // packed fields: copies
        EXPECT_EQ(got.Op, want[i].op) << i;
        EXPECT_EQ(x, wantX) << i;
        EXPECT_EQ(y, wantY) << i;
    }
    EXPECT_TRUE(test::ReadRecordFile(g_folder + kActiveObjectsFile).empty());
}

void PlayContourEditSession() {
    // The square 20..80 by construction points, closed on its start.
    script::TypeAltChar('z');  // "Zeichnen"
    script::TypeChar('n');     // "Neuer Startpunkt": 102
    ClickWorld(20, 20);
    const float corners[3][2] = {{80, 20}, {80, 80}, {20, 80}};
    for (const auto& c : corners) {
        script::TypeChar('h');  // "Punkt anhängen": 103
        ClickWorld(c[0], c[1]);
    }
    script::TypeChar('c');  // "Kontur schließen": 108
    script::Check([] {
        ++g_steps;
        g_drawn = LayerRecords();
        ASSERT_EQ(g_drawn.size(), 5u);
        EXPECT_EQ(g_drawn[0].Op, 11);
    });

    // "Startpunkt": the contour picked on its lower side, then its upper right corner.
    script::TypeAltChar('k');  // "Konturen"
    script::TypeChar('s');     // 607
    ClickWorld(50, 20);
    ClickWorld(80, 80);
    script::Check([] {
        ++g_steps;
        ExpectLayer({{11, 2}, {10, 3}, {10, 0}, {10, 1}, {10, 2}});
    });

    // "Punkte löschen": the upper left corner goes.
    script::TypeChar('l');  // 613
    ClickWorld(20, 80);
    script::Check([] {
        ++g_steps;
        ExpectLayer({{11, 2}, {10, 0}, {10, 1}, {10, 2}});
    });

    // "Segment löschen": the lower side goes; the contour falls apart at its ends.
    script::TypeChar('g');  // 619
    ClickWorld(50, 20);
    script::Check([] {
        ++g_steps;
        ExpectLayer({{11, 2}, {10, 0}, {11, 1}, {10, 2}});
    });
}

TEST_F(ContourEditSessionTest, AClosedSquareGetsANewStartLosesAPointAndASegment) {
    g_folder = Folder();
    RunSession(PlayContourEditSession);
    EXPECT_EQ(g_steps, 4);
}

}  // namespace
}  // namespace zevo
