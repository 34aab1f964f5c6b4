/*
 * Checks how world coordinates in millimetres become screen pixels, and how a requested rectangle
 * is fitted into the graphics area. The converter works from globals: GraphicArea, the view scales
 * and the view's lower left corner. The first two tests set these by hand to pin down rounding and
 * limits. The later ones call SetArea and then SetViewWindow, which derives the scales and the
 * window from the area, so the area has to be set first. WorldToScreen then serves to measure the
 * fit it produced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "support/TestSupport.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 500;

// The view on an off-screen context that stands in for the window.
class ViewTransformTest : public test::ProgramFolderTest {
protected:
    // The globals are filled before SelectDrawingObjects runs, so that it finds a context and a
    // palette. ScreenWidth and ScreenHeight hold the largest coordinates, 899 and 499, not the
    // sizes.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = platform::CreateMemoryDc(kWidth, kHeight);
        ASSERT_NE(dc_, nullptr);
        DrawDC = dc_;
        GraphicsState = 2;
        ScreenWidth = kWidth - 1;
        ScreenHeight = kHeight - 1;
        LogPalette = new TLogPalette();
        LogPalette->count = static_cast<uint16_t>(NumPaletteColours + 1);
        SelectDrawingObjects();
    }

    // Goes back in reverse order: the drawing objects are released while the context still exists,
    // and DrawDC is emptied before the context it points to is destroyed.
    void TearDown() override {
        ReleaseDrawingObjects();
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc_);
        delete LogPalette;
        LogPalette = nullptr;
        ProgramFolderTest::TearDown();
    }

    // Takes the upper left corner and then the lower right one, in pixels with y growing
    // downwards. The members have 16 bits, hence the casts.
    static void SetArea(int x1, int y1, int x2, int y2) {
        GraphicArea = TScreenRect{1, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                                  static_cast<int16_t>(y2)};
    }
    // Here the first corner is the lower left one, because world y grows upwards.
    static TWorldRect Rect(float x1, float y1, float x2, float y2) { return TWorldRect{0, x1, y1, 0, x2, y2}; }

    platform::Dc* dc_ = nullptr;
};

// ---- WorldToScreen --------------------------------------------------------------------

TEST_F(ViewTransformTest, WorldToScreenRoundsHalvesToEvenFromTheAreaCorner) {
    // With a scale of 1 the fraction of a world coordinate is the fraction of a pixel, which makes
    // the rounding visible. The origin is the left edge 100 and the lower edge 450; y is
    // subtracted, so 20.6 lies 0.6 above the corner and gives 450 - 1 = 449.
    SetArea(100, 50, 700, 450);
    ViewScaleX = ViewScaleY = 1.0f;
    ViewMinX = 10.0f;
    ViewMinY = 20.0f;
    struct Case {
        float x, y;
        int sx, sy;
    };
    const Case cases[] = {
        {10.0f, 20.0f, 100, 450},   // (ViewMinX, ViewMinY) is the lower left corner of the area
        {12.5f, 22.5f, 102, 448},   // 2.5 rounds to 2
        {13.5f, 23.5f, 104, 446},   // 3.5 rounds to 4
        {7.5f, 17.5f, 98, 452},     // -2.5 rounds to -2
        {10.4f, 20.6f, 100, 449},
    };
    for (const Case& c : cases) {
        int16_t sx = 0, sy = 0;
        int32_t lx = 0, ly = 0;
        WorldToScreen(c.x, c.y, sx, sy);
        WorldToScreenLong(c.x, c.y, lx, ly);
        EXPECT_EQ(sx, c.sx) << c.x;
        EXPECT_EQ(sy, c.sy) << c.y;
        EXPECT_EQ(lx, c.sx) << c.x;
        EXPECT_EQ(ly, c.sy) << c.y;
    }
}

TEST_F(ViewTransformTest, PointsFarOutsideGiveExactlyTheLimitInBothVariants) {
    SetArea(100, 50, 700, 450);
    // At this scale 1.0e6 mm would be 5.0e8 pixels, far more than 16 bits can hold.
    ViewScaleX = ViewScaleY = 500.0f;  // a high zoom
    ViewMinX = ViewMinY = 0.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y;
        int sx, sy;
    };
    // The limit applies to the finished coordinate: the corner offsets 100 and 450 do not show in
    // it. Up in the world is a negative screen y, so the signs of y are turned round. Not a number
    // goes to -32000 on both axes.
    const Case cases[] = {
        {1.0e6f, 1.0e6f, 32000, -32000},  // a kilometre right and up
        {-1.0e6f, -1.0e6f, -32000, 32000},
        {1.0e30f, -1.0e30f, 32000, 32000},
        {nan, nan, -32000, -32000},
        {inf, -inf, 32000, 32000},
    };
    for (const Case& c : cases) {
        int16_t sx = 0, sy = 0;
        int32_t lx = 0, ly = 0;
        WorldToScreen(c.x, c.y, sx, sy);
        WorldToScreenLong(c.x, c.y, lx, ly);
        EXPECT_EQ(sx, c.sx) << c.x;
        EXPECT_EQ(sy, c.sy) << c.y;
        EXPECT_EQ(lx, c.sx) << c.x;
        EXPECT_EQ(ly, c.sy) << c.y;
    }
}

// ---- SetViewWindow -----------------------------------------------------------------------

TEST_F(ViewTransformTest, ARectangleIsFittedByItsLargerProportionWithItsCornerFourPixelsIn) {
    struct Case {
        const char* name;
        TWorldRect rect;
        double scale;
        int spanX, spanY;  // screen extent of the rectangle
    };
    // The area is 800 x 400 pixels.
    const Case cases[] = {
        {"height limits", Rect(-50, 10, 150, 110), 3.92, 784, 392},
        {"width limits", Rect(0, 0, 400, 100), 1.96, 784, 196},
        {"tall", Rect(5, -20, 15, 380), 0.98, 10, 392},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetArea(60, 40, 860, 440);
        SetViewWindow(c.rect);
        EXPECT_NEAR(ViewScaleY, c.scale, 1e-6);
        EXPECT_EQ(ViewScaleX, ViewScaleY);
        int16_t sx = 0, sy = 0;
        WorldToScreen(c.rect.X1, c.rect.Y1, sx, sy);
        EXPECT_EQ(sx, 60 + 4);
        EXPECT_EQ(sy, 440 - 4);
        WorldToScreen(c.rect.X2, c.rect.Y2, sx, sy);
        EXPECT_EQ(sx, 64 + c.spanX);
        EXPECT_EQ(sy, 436 - c.spanY);
        // The view window spans the whole area, margin included, and so is larger than the
        // rectangle. At 3.92 pixels per mm the 4 pixels of inset put ViewMinX about 1.02 mm left
        // of the rectangle.
        int16_t vx = 0, vy = 0;
        WorldToScreen(ViewMinX, ViewMinY, vx, vy);
        EXPECT_EQ(vx, 60);
        EXPECT_EQ(vy, 440);
        WorldToScreen(ViewMaxX, ViewMaxY, vx, vy);  // the far corner of the area
        EXPECT_EQ(vx, 860);
        EXPECT_EQ(vy, 40);
        // The request is kept as it was passed, without the margin.
        EXPECT_EQ(static_cast<float>(ViewRequestRect.X1), static_cast<float>(c.rect.X1));
        EXPECT_EQ(static_cast<float>(ViewRequestRect.Y2), static_cast<float>(c.rect.Y2));
    }
}

TEST_F(ViewTransformTest, DegenerateRectanglesAndAreasGiveTheFixedWindows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int areaWidth, areaHeight;
        TWorldRect rect;
        float maxX, maxY;
    };
    // An unusable rectangle gives a window of 40 x 30, an area too small in either direction one
    // of 1 x 1. One bad side is enough: the infinite case has a sound height of 50.
    const Case cases[] = {
        {"point", 800, 400, Rect(7, 7, 7, 7), 40, 30},
        {"below 0.001", 800, 400, Rect(0, 0, 0.0005f, 0.0009f), 40, 30},
        {"turned round", 800, 400, Rect(10, 10, 0, 0), 40, 30},
        {"not a number", 800, 400, Rect(nan, 0, 100, 50), 40, 30},
        {"infinite", 800, 400, Rect(-inf, 0, inf, 50), 40, 30},
        {"narrow area", 9, 400, Rect(0, 0, 100, 100), 1, 1},
        {"low area", 800, 9, Rect(0, 0, 100, 100), 1, 1},
    };
    // A recognisable earlier request, to show that a refused rectangle does not replace it.
    const TWorldRect before = Rect(1, 2, 3, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetArea(60, 40, 60 + c.areaWidth, 40 + c.areaHeight);
        ViewRequestRect = before;
        SetViewWindow(c.rect);
        EXPECT_EQ(ViewScaleX, 1.0f);
        EXPECT_EQ(ViewScaleY, 1.0f);
        EXPECT_EQ(ViewMinX, 0.0f);
        EXPECT_EQ(ViewMinY, 0.0f);
        EXPECT_EQ(ViewMaxX, c.maxX);
        EXPECT_EQ(ViewMaxY, c.maxY);
        EXPECT_EQ(static_cast<float>(ViewRequestRect.X1), 1.0f);
        EXPECT_EQ(static_cast<float>(ViewRequestRect.Y2), 4.0f);
    }
}

TEST_F(ViewTransformTest, FittingPutsThePenHomeAndSizesTheCursorCircle) {
    SetArea(60, 40, 860, 440);
    // Start values that differ from the expected ones, so that a fit which left them alone would
    // fail.
    PenWorldX = 5;
    PenWorldY = 6;
    PenUpPending = 0;
    CursorCircleRadiusMm = 2.5f;
    SetViewWindow(Rect(0, 0, 200, 100));  // 3.92 pixels per mm
    EXPECT_EQ(PenWorldX, 0.0f);
    EXPECT_EQ(PenWorldY, 0.0f);
    EXPECT_EQ(PenUpPending, 1);
    EXPECT_EQ(CursorCircleRadiusPx, 10);  // 9.8 rounded
    // The entries go round the circle in steps of 9 degrees: entry i is the radius times the
    // cosine and sine of 9i degrees, rounded to whole pixels.
    EXPECT_EQ(CursorCircleTable[0].x, 10);
    EXPECT_EQ(CursorCircleTable[0].y, 0);
    EXPECT_EQ(CursorCircleTable[10].x, 0);  // a quarter turn
    EXPECT_EQ(CursorCircleTable[10].y, 10);
    EXPECT_EQ(CursorCircleTable[20].x, -10);
    EXPECT_EQ(CursorCircleTable[20].y, 0);
    EXPECT_EQ(CursorCircleTable[5].x, 7);  // cos 45 degrees x 10 = 7.07
    EXPECT_EQ(CursorCircleTable[5].y, 7);
    EXPECT_EQ(CursorCircleTable[39].x, 10);
    EXPECT_EQ(CursorCircleTable[39].y, -2);  // sin(-9 degrees) x 10 = -1.56

    // The table has to be computed again for radius 0: entry 10 still holds y = 10 from the fit
    // before.
    CursorCircleRadiusMm = 0;
    SetViewWindow(Rect(0, 0, 200, 100));
    EXPECT_EQ(CursorCircleRadiusPx, 0);
    EXPECT_EQ(CursorCircleTable[10].y, 0);
}

TEST_F(ViewTransformTest, FittingClearsTheArea) {
    // A colour put everywhere first, so that pixels touched by the fit can be told from the
    // others.
    platform::ClearDc(dc_, 0x123456);
    SetArea(60, 40, 860, 440);
    SetViewWindow(Rect(0, 0, 200, 100));
    EXPECT_EQ(platform::GetPixelValue(dc_, 61, 41), ViewBackgroundRgb);
    EXPECT_EQ(platform::GetPixelValue(dc_, 500, 300), ViewBackgroundRgb);
    EXPECT_EQ(platform::GetPixelValue(dc_, 859, 439), ViewBackgroundRgb);
    // Beyond the rulers and below the area nothing changes.
    EXPECT_EQ(platform::GetPixelValue(dc_, 20, 300), 0x123456u);
    EXPECT_EQ(platform::GetPixelValue(dc_, 500, 460), 0x123456u);
}

}  // namespace
}  // namespace zevo
