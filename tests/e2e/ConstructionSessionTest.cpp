// A whole-program session of the construction commands: the user starts a contour (102),
// adds three points (103 three times), closes it (108), and answers a further 103 with a
// right click, which takes the contour out of the layer as the active objects. An ellipse
// drawn as a record (234, a start and its radii) stays on the screen when the view is
// drawn anew (1102). The program runs in a fresh program folder; a scripted user acts
// whenever it waits.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/DialogTestScript.h"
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

// The ellipse drawn as a record: centre (50, 50), radii 30 and 20.
constexpr float kCentreX = 50, kCentreY = 50, kRadiusX = 30, kRadiusY = 20;
std::vector<uint32_t> g_emptyView, g_ellipseView;
std::vector<TVectorRecord> g_ellipseRecords;

void PlayEllipseRedrawSession() {
    script::TypeAltChar('a');  // "Ansicht"
    script::TypeChar('u');     // "Neu zeichnen": 1102
    script::Check([] { g_emptyView = test::GrabGraphicArea(); });
    script::TypeAltChar('g');  // "Bögen"
    script::TypeChar('l');     // "Ellipse Satz": 234
    test::TypeLine("50 50");   // the centre
    test::TypeLine("30 20");   // the radii
    script::Check([] { g_ellipseRecords = FileRecords("Layer0.TMP"); });
    script::TypeAltChar('a');
    script::TypeChar('u');
    script::Check([] { g_ellipseView = test::GrabGraphicArea(); });
}

TEST_F(ConstructionSessionTest, AnEllipseDrawnAsARecordIsDrawnAgainWithTheView) {
    g_folder = Folder();
    RunSession(PlayEllipseRedrawSession);
    ASSERT_EQ(g_ellipseRecords.size(), 2u);
    EXPECT_EQ(g_ellipseRecords[1].Op, op::EllipseRadii);
    EXPECT_EQ(float{g_ellipseRecords[1].Z}, -1.0f);
    ASSERT_EQ(g_ellipseView.size(), g_emptyView.size());
    ASSERT_FALSE(g_ellipseView.empty());

    // Every pixel the redraw paints differently lies on the ellipse, and they go all round it.
    const int width = GraphicArea.X2 - GraphicArea.X1 + 1;
    const double pixel = 1.0 / ViewScaleX;
    const double band = 2.0 * pixel / kRadiusY;  // two pixels, as a share of the smaller radius
    int changed = 0, quadrants = 0;
    for (size_t i = 0; i < g_ellipseView.size(); ++i) {
        if (g_ellipseView[i] == g_emptyView[i]) continue;
        ++changed;
        const int column = static_cast<int>(i) % width, row = static_cast<int>(i) / width;
        const double x = ViewMinX + (column + 0.5) / ViewScaleX;
        const double y = ViewMinY + (GraphicArea.Y2 - GraphicArea.Y1 - row + 0.5) / ViewScaleY;
        const double u = (x - kCentreX) / kRadiusX, v = (y - kCentreY) / kRadiusY;
        EXPECT_NEAR(std::sqrt(u * u + v * v), 1.0, band) << "pixel " << column << "," << row;
        quadrants |= 1 << ((u >= 0 ? 0 : 1) + (v >= 0 ? 0 : 2));
    }
    // A thin line paints at least one pixel per square root of 2 pixels of its length; the
    // perimeter is near 2 pi sqrt((a^2 + b^2) / 2).
    const double perimeter = 2 * 3.14159265 * std::sqrt((kRadiusX * kRadiusX + kRadiusY * kRadiusY) / 2);
    EXPECT_GT(changed, 0.6 * perimeter / pixel);
    EXPECT_EQ(quadrants, 15);
}

}  // namespace
}  // namespace zevo
