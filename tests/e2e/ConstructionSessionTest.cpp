// A whole-program session of the construction commands: the user starts a contour (102),
// adds three points (103 three times), closes it (108), and answers a further 103 with a
// right click, which takes the contour out of the layer as the active objects. The
// program runs in a fresh program folder; a scripted user acts whenever it waits.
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

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

class ConstructionSessionTest : public test::MenuSessionTest {};

std::string g_folder;
bool g_closedSeen = false, g_handedOverSeen = false;

std::vector<TVectorRecord> FileRecords(const std::string& name) { return test::ReadRecordFile(g_folder + name); }

// The square the user draws, clicked far apart so that no point is pulled onto the start.
const std::vector<TVectorRecord> kContour = {R(11, 20, 20), R(10, 80, 20), R(10, 80, 80), R(10, 20, 80),
                                             R(10, 20, 20)};

// The drawn contour: a start, three points near the clicked places (a click lands on a
// pixel) and the closing point exactly on the start.
void ExpectDrawnContour(const std::vector<TVectorRecord>& records) {
    ASSERT_EQ(records.size(), kContour.size());
    const float pixel = 1.0f / ViewScaleX;
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord got = records[i], want = kContour[i];
        const float x = got.X, y = got.Y, wantX = want.X, wantY = want.Y;  // packed fields: copies
        EXPECT_EQ(got.Op, want.Op) << i;
        EXPECT_NEAR(x, wantX, pixel) << i;
        EXPECT_NEAR(y, wantY, pixel) << i;
    }
    const float startX = records.front().X, startY = records.front().Y;
    const float endX = records.back().X, endY = records.back().Y;
    EXPECT_EQ(endX, startX);
    EXPECT_EQ(endY, startY);
}

void PlayConstructionSession() {
    script::TypeAltChar('z');  // the menu bar's "Zeichnen": the drawing block as side menu
    script::TypeChar('n');     // "Neuer Startpunkt": 102
    ClickWorld(20, 20);
    for (int i = 1; i <= 3; ++i) {
        script::TypeChar('h');  // "Punkt anhängen": 103
        ClickWorld(kContour[i].X, kContour[i].Y);
    }
    script::TypeChar('c');  // "Kontur schließen": 108
    script::Check([] {
        g_closedSeen = true;
        ExpectDrawnContour(FileRecords("Layer0.TMP"));
    });
    script::TypeChar('h');
    ClickWorld(50, 50, Button::Right);
    script::Check([] {
        g_handedOverSeen = true;
        EXPECT_TRUE(FileRecords("Layer0.TMP").empty());
        ExpectDrawnContour(FileRecords(kActiveObjectsFile));
        EXPECT_EQ(ActiveBufferInUse, 1);
    });
}

TEST_F(ConstructionSessionTest, ContourDrawnClosedAndHandedOverByARightClick) {
    g_folder = Folder();
    RunSession(PlayConstructionSession);
    EXPECT_TRUE(g_closedSeen);
    EXPECT_TRUE(g_handedOverSeen);
}

}  // namespace
}  // namespace zevo
