// The lines of equal height and the projected 3D views drawn into the 8-bit canvas.
#include "relief/Relief3DViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class Relief3DViewsTest : public test::ProgramFolderTest {};

TMemoryRelief Relief(int rows, int columns, const std::vector<int16_t>& cells, int16_t minRaw, int16_t maxRaw) {
    TMemoryRelief r;
    r.Header = test::Relief16Header(static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), minRaw, maxRaw);
    r.Raw = cells;
    return r;
}

int Marked(const TReliefCanvas& canvas, uint8_t colour) {
    int n = 0;
    for (uint8_t p : canvas.Pixels) n += p == colour;
    return n;
}

TEST_F(Relief3DViewsTest, AFlatReliefMarksNoLineOfEqualHeight) {
    TReliefCanvas canvas;
    canvas.Make(200, 100);
    EXPECT_FALSE(MarkReliefIsoLines(Relief(3, 3, std::vector<int16_t>(9, 50), 50, 50), canvas));
    // A range in the header but cells of one level: nothing either.
    EXPECT_TRUE(MarkReliefIsoLines(Relief(3, 3, std::vector<int16_t>(9, 50), 0, 1000), canvas));
    EXPECT_EQ(Marked(canvas, kCanvasBackground), 200 * 100);
}

TEST_F(Relief3DViewsTest, AStepIsMarkedWhereTheLevelChangesAcrossAndAlongTheRows) {
    // 4 x 4 cells on a 40 x 40 canvas: z = 10 pixels per cell. The right half is high, and
    // the bottom row as well.
    std::vector<int16_t> cells = {0, 0, 100, 100, 0, 0, 100, 100, 0, 0, 100, 100, 100, 100, 100, 100};
    TReliefCanvas canvas;
    canvas.Make(40, 40);
    ASSERT_TRUE(MarkReliefIsoLines(Relief(4, 4, cells, 0, 100), canvas));
    // Pixel column x shows relief column round(x / 10): the level change between columns 1
    // and 2 lies at pixel column 15, on every pixel row of the rows above the bottom one.
    for (int y = 0; y <= 20; ++y) EXPECT_EQ(canvas.At(15, y), kIsoLineColour) << y;
    // Rows 2 and 3 differ in columns 0 and 1: marked on pixel row round(2 x 10) = 20.
    for (int x = 0; x < 15; ++x) EXPECT_EQ(canvas.At(x, 20), kIsoLineColour) << x;
    EXPECT_EQ(canvas.At(25, 20), kCanvasBackground);
    EXPECT_EQ(canvas.At(20, 10), kCanvasBackground);
    EXPECT_EQ(canvas.At(10, 10), kCanvasBackground);
    EXPECT_EQ(canvas.At(30, 30), kCanvasBackground);
}

TEST(ReliefViewDensityTest, TheRowStepFactorFollowsTheTilt) {
    const struct {
        double degrees;
        double factor;
    } cases[] = {{0, 1.0}, {20, 0.95}, {45, 0.9}, {60, 0.8}, {70, 0.7}, {80, 0.7}, {85, 0.6}, {90, 0.6}, {180, 0.6}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ReliefViewDensityFactor(static_cast<float>(c.degrees * std::numbers::pi / 180)), c.factor)
            << c.degrees;
}

TEST(ReliefCanvasTest, LinesStepTheLongerAxisAndPixelsOutsideAreIgnored) {
    TReliefCanvas canvas;
    canvas.Make(10, 5);
    canvas.Line(0, 0, 9, 3, 0);
    int drawn = Marked(canvas, 0);
    EXPECT_EQ(drawn, 10);
    EXPECT_EQ(canvas.At(9, 3), 0);
    canvas.Set(-1, 2, 0);
    canvas.Set(10, 0, 0);
    canvas.Line(-100000, -5, 100000, -5, 0);
    EXPECT_EQ(Marked(canvas, 0), drawn);
}

TEST_F(Relief3DViewsTest, TheProjectedViewsFillTheFittedCanvas) {
    std::vector<int16_t> cells;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) cells.push_back(static_cast<int16_t>(std::max(0, 200 - (x - 15) * (x - 15) - (y - 15) * (y - 15))));
    const TMemoryRelief dome = Relief(30, 30, cells, 0, 200);
    const float tilt = static_cast<float>(std::numbers::pi / 4), rotation = 0.3f;
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        TReliefCanvas canvas;
        canvas.Make(300, 200);
        const TReliefViewWindow window = FitReliefView(dome.Header, canvas, rotation, tilt);
        ASSERT_TRUE(DrawReliefProjectionInto(dome, mode, window, rotation, tilt, canvas));
        // Something is drawn, and nothing of the fitted view falls outside the canvas: the
        // drawn pixels reach near both sides of the narrower extent.
        int left = canvas.Width, right = -1, top = canvas.Height, bottom = -1;
        for (int y = 0; y < canvas.Height; ++y)
            for (int x = 0; x < canvas.Width; ++x)
                if (canvas.At(x, y) != kCanvasBackground) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0);
        EXPECT_TRUE((right - left) > canvas.Width * 0.8 || (bottom - top) > canvas.Height * 0.8);
        if (mode == 3) {
            EXPECT_GT(Marked(canvas, kGridFillColour), 0);
        }
        if (mode == 1) {
            EXPECT_GT(Marked(canvas, kProjectionLineColour), 0);
        }
    }
}

}  // namespace
}  // namespace zevo
