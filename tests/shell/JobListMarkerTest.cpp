// The contour-start marker of job-list paths whose tool number carries a code: the bits of
// the code as squares below and left of the start, cut off at the graphics area's edges.
#include <gtest/gtest.h>

#include <cmath>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "shell/JobList.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "ui/Palettes.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr uint32_t kBackground = 0x404040;
constexpr uint16_t kPathColour = 3;

// One pixel per mm: GraphicArea (40, 20)-(360, 260) shows x 0 ... 320, y 0 ... 240; the
// world point (x, y) lies at the pixel (40 + x, 260 - y).
class JobListMarkerTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPalettes();
        ResetViewFurniture();
        dc_ = test::OpenMemoryDrawing(kWidth, kHeight, 256);
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 40, 20, 360, 260};
        ViewScaleX = ViewScaleY = 1.0f;
        ViewMinX = ViewMinY = 0.0f;
        ViewMaxX = 320.0f;
        ViewMaxY = 240.0f;
        platform::ClearDc(dc_, kBackground);
    }
    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    static int Number(int x, int y) { return GetPixelColourNumber(x, y); }
    platform::Dc* dc_ = nullptr;
};

TEST_F(JobListMarkerTest, BitsOfTheCodeAreShownBelowAndLeftOfTheStart) {
    const uint16_t code = 0b101000011;  // bits 0, 1, 6 and 8
    DrawToolCodeMarker(100, 100, code, kPathColour);
    const int sx = 140, sy = 160;
    // The cross strokes in the path's colour.
    EXPECT_EQ(Number(sx - 5, sy), kPathColour);
    EXPECT_EQ(Number(sx + 6, sy), kPathColour);
    EXPECT_EQ(Pixel(sx + 7, sy), kBackground);
    EXPECT_EQ(Number(sx, sy - 5), kPathColour);
    EXPECT_EQ(Pixel(sx, sy - 6), kBackground);
    for (int bit = 0; bit < 9; ++bit) {
        const int cx = bit <= 4 ? sx : sx - 4 * (bit - 4);
        const int cy = sy + 4 * (std::min(bit, 4) + 1);
        const uint16_t expected = (code >> bit) & 1 ? 12 : 15;
        EXPECT_EQ(Number(cx, cy), expected) << "bit " << bit;
    }
    // The frame of the last square of the row going left, and nothing beyond it.
    EXPECT_EQ(Number(sx - 16 - 2, sy + 20), kPathColour);
    EXPECT_EQ(Pixel(sx - 16 - 3, sy + 20), kBackground);
}

TEST_F(JobListMarkerTest, SquaresThatWouldLeaveTheGraphicsAreaAreNotDrawn) {
    // The start 10 pixels right of the left edge: bits 5 and 6 fit, bit 7 would reach past it.
    DrawToolCodeMarker(10, 100, 0x1FF, kPathColour);
    const int sx = 50, sy = 160;
    EXPECT_EQ(Number(sx - 4, sy + 20), 12);
    EXPECT_EQ(Number(sx - 8, sy + 20), 12);
    EXPECT_EQ(Pixel(sx - 12, sy + 20), kBackground);
    EXPECT_EQ(Pixel(sx - 16, sy + 20), kBackground);
}

}  // namespace
}  // namespace zevo
