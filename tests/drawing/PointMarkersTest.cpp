/*
 * Checks that point markers leave the screen as they found it, by reading back pixels round a
 * marker before drawing, after drawing and after restoring. Each marker has a numbered entry that
 * holds the saved rectangle, and Saved() tells whether there is something to put back. The last
 * test covers picking a point into a record, both cancelled and completed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ContourEditTesting.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "drawing/PointMarkers.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ScreenXOf;
using test::ScreenYOf;

class PointMarkersTest : public test::ContourEditTest {
protected:
    // The markers are released before the base class takes its own setup down.
    void TearDown() override {
        FreePointMarkers();
        ContourEditTest::TearDown();
    }
    // The pixels of the screen rectangle (both corners included).
    std::vector<uint32_t> Pixels(int x1, int y1, int x2, int y2) {
        // Row by row from the top left, so two grabs of the same rectangle can be compared as
        // plain vectors.
        std::vector<uint32_t> pixels;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) pixels.push_back(platform::GetPixelValue(DrawDC, x, y));
        return pixels;
    }
    // The pixels round the marker of a world point.
    std::vector<uint32_t> Around(const TVectorRecord2D& p) {
        const int sx = ScreenXOf(p.X), sy = ScreenYOf(p.Y);
        // Reaches further to the right than to the left because the Z text is written on that side
        // of the point.
        return Pixels(sx - 20, sy - 20, sx + 50, sy + 20);
    }
};

TEST_F(PointMarkersTest, AMarkerIsErasedByItsRestoreAndOneOutsideTheViewDrawsNothing) {
    const TVectorRecord2D inside{10, (ViewMinX + ViewMaxX) / 2, (ViewMinY + ViewMaxY) / 2};
    const auto before = Around(inside);
    DrawPointMarker(inside, 12, 1, 2.5f);
    EXPECT_TRUE(PointMarkerEntry(1).Saved());
    EXPECT_NE(Around(inside), before);
    RestorePointMarker(1);
    EXPECT_FALSE(PointMarkerEntry(1).Saved());
    EXPECT_EQ(Around(inside), before);

    // Outside: nothing drawn (the edge of the view next to it stays), nothing saved.
    const TVectorRecord2D outside{10, ViewMaxX + 2.0f / ViewScaleX, (ViewMinY + ViewMaxY) / 2};
    const int edgeY = ScreenYOf(outside.Y);
    const auto edge = Pixels(GraphicArea.X2 - 45, edgeY - 12, GraphicArea.X2, edgeY + 12);
    DrawPointMarker(outside, 12, 2, 1.0f);
    EXPECT_FALSE(PointMarkerEntry(2).Saved());
    EXPECT_EQ(Pixels(GraphicArea.X2 - 45, edgeY - 12, GraphicArea.X2, edgeY + 12), edge);
    // Restoring an entry that saved nothing must change nothing either.
    RestorePointMarker(2);
    EXPECT_EQ(Pixels(GraphicArea.X2 - 45, edgeY - 12, GraphicArea.X2, edgeY + 12), edge);
}

TEST_F(PointMarkersTest, AMarkerNearTheRightEdgeSavesAClippedRectangle) {
    const float x = ViewMaxX - 5.0f / ViewScaleX;  // 5 pixels from the edge
    const TVectorRecord2D p{10, x, (ViewMinY + ViewMaxY) / 2};
    // The view's part round the marker (its Z text runs on past the edge of the view).
    const int sy = ScreenYOf(p.Y);
    const auto view = [&] { return Pixels(GraphicArea.X2 - 30, sy - 20, GraphicArea.X2, sy + 20); };
    const auto before = view();
    DrawPointMarker(p, 12, 0, 1.0f);
    // Copied while the marker is still shown, since restoring clears the saved state.
    const TPointMarker m = PointMarkerEntry(0);
    ASSERT_TRUE(m.Saved());
    EXPECT_EQ(int{m.X2}, int{GraphicArea.X2});
    // The left side keeps its full 10 pixels and the height its 20; only the right side, which
    // would pass the edge 5 pixels away, is cut to GraphicArea.X2.
    EXPECT_EQ(int{m.X1}, ScreenXOf(x) - 10);
    EXPECT_EQ(m.Y2 - m.Y1, 20);
    EXPECT_NE(view(), before);
    RestorePointMarkers012();
    EXPECT_EQ(view(), before);
}

TEST_F(PointMarkersTest, AnUnknownZShowsAQuestionMarkInColour14) {
    const TVectorRecord2D p{10, (ViewMinX + ViewMaxX) / 2, (ViewMinY + ViewMaxY) / 2};
    const int sx = ScreenXOf(p.X), sy = ScreenYOf(p.Y);
    // Starts 2 pixels right of the point to take in the text beside the marker rather than its
    // left half.
    const auto value = [&] { return Pixels(sx + 2, sy - 10, sx + 40, sy + 6); };
    // "?" keeps colour 14 whatever the marker's colour.
    DrawPointMarker(p, 12, 0, kUnknownZ);
    const auto question12 = value();
    // The first marker has to go before the second is drawn, or its pixels would become the second
    // one's saved background.
    RestorePointMarker(0);
    DrawPointMarker(p, 10, 0, kUnknownZ);
    EXPECT_EQ(value(), question12);
    RestorePointMarker(0);
    DrawPointMarker(p, 12, 0, 1.25f);
    EXPECT_NE(value(), question12);
}

TEST_F(PointMarkersTest, ACancelledPickLeavesTheRecordByteIdentical) {
    // Op 27 differs from the 10 that a completed pick writes, so a cancelled pick that touched the
    // op would be caught.
    TVectorRecord record{27, 40, 60, -3.5f};
    TVectorRecord copy = record;
    test::ClickAt(70, 80, script::Button::Right);
    PickPointRecord(record, 0, -3);
    EXPECT_EQ(std::memcmp(&record, &copy, sizeof record), 0);

    test::ClickAt(70, 80);
    PickPointRecord(record, 0, -3);
    EXPECT_EQ(int{record.Op}, 10);
    // The click falls on a whole pixel, so the position is only good to about a millimetre, while
    // Z is carried over from the old record unchanged.
    EXPECT_NEAR(record.X, 70, 1.0f);
    EXPECT_NEAR(record.Y, 80, 1.0f);
    EXPECT_FLOAT_EQ(record.Z, -3.5f);
}

}  // namespace
}  // namespace zevo
