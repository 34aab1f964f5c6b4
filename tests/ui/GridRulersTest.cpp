/*
 * Checks rulers, layer column, snap grid, plate and frame file by drawing them into a memory
 * context and reading single pixels or counting colours. The drawing routines take their input
 * from globals such as GraphicArea, the view scale and the plate settings, so the fixture sets a
 * known area and view and each test changes what it needs before drawing. Scale is in pixels per
 * millimetre, and world y grows upwards while pixel rows grow downwards. Where a test draws more
 * than once, it wipes the picture in between if old pixels could hide an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "ui/Palettes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// The ground is a grey that differs from the ruler, column and plate colours, so an untouched
// pixel can be told from a painted one.
constexpr uint32_t kBackground = 0x404040;
constexpr uint32_t kRuler = 0xE6C8B4;
constexpr uint32_t kColumn = 0xFFDCDC;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// The fourth value is fixed at zero; the frame contour needs an operation and a point only.
TVectorRecord Rec(uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0.0f}; }

// An off-screen context standing in for the window, a palette whose entries all differ,
// GraphicArea (40, 20)-(360, 260) with rulers left of and above it.
class GridRulersTest : public test::ProgramFolderTest {
protected:
    // The resets come before the context is opened, and the view is set after GraphicArea, since
    // SetView assumes that area's size.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPalettes();
        ResetViewFurniture();
        dc_ = test::OpenMemoryDrawing(kWidth, kHeight, 256);
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 40, 20, 360, 260};
        SetView(1.0f, 0.0f, 0.0f);
        // Allows for more layers than the column has room for, so the space limits the number of
        // boxes in the layer column test.
        MaxLayer = 31;
        Clear();
    }

    // The context is closed before the base class takes down the program folder.
    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    // The transform for a scale and the world point at the lower left corner of the area.
    static void SetView(float scale, float minX, float minY) {
        ViewScaleX = ViewScaleY = scale;
        ViewMinX = minX;
        ViewMinY = minY;
        ViewMaxX = minX + 320.0f / scale;
        ViewMaxY = minY + 240.0f / scale;
    }

    void Clear() { platform::ClearDc(dc_, kBackground); }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    // Reads the palette at the time of the call, so expected values follow the colours in use and
    // need no fixed numbers.
    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }
    // Scans the full 400 by 300 picture, so a shape drawn in the wrong place is counted too.
    int Count(uint32_t value) const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += Pixel(x, y) == value ? 1 : 0;
        return n;
    }

    platform::Dc* dc_ = nullptr;
};

// ---- Steps and labels ----------------------------------------------------------------------------

TEST_F(GridRulersTest, RulerStepsFollowTheZoom) {
    struct Case {
        float scale, step;
        uint16_t decimals;
    };
    // Step times scale is the tick distance: 50 pixels at scale 1, 60 at scale 3, 100 at scale
    // 200. The step is 1 mm at scales 50 and 100 alike, but the second has one decimal, so the
    // number of decimals does not follow from the step alone.
    const Case cases[] = {
        {1.0f, 50.0f, 0},    {3.0f, 20.0f, 0},     {200.0f, 0.5f, 1},   {2000.0f, 0.05f, 2},
        {10.0f, 5.0f, 0},    {20.0f, 2.0f, 0},     {50.0f, 1.0f, 0},    {100.0f, 1.0f, 1},
        {0.01f, 5000.0f, 0}, {0.005f, 20000.0f, 0},  // above 10000 mm per 96 pixels: 120 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        float step = -1.0f;
        uint16_t decimals = 99;
        ChooseRulerStep(step, decimals, c.scale);
        EXPECT_FLOAT_EQ(step, c.step);
        EXPECT_EQ(decimals, c.decimals);
        // Compared exactly, not approximately: the plate grid has to use the very same step, or
        // its lines would drift away from the ruler ticks.
        float gridStep = -1.0f;
        ChoosePlateGridStep(gridStep, c.scale);
        EXPECT_EQ(gridStep, step);
    }
    // Without a usable scale the step is 0. Code that advances by the step must check for this,
    // since adding 0 would never reach the end.
    for (float scale : {0.0f, -2.0f, std::nanf("")}) {
        float step = -1.0f;
        uint16_t decimals = 99;
        ChooseRulerStep(step, decimals, scale);
        EXPECT_EQ(step, 0.0f);
    }
}

// Steps of 1 mm and more lie 38 to 120 pixels apart; finer steps (with decimals) 96 to
// 240 pixels.
TEST_F(GridRulersTest, RulerStepsAreRoundNumbersAFewTicksPerScreen) {
    // Multiplying by 1.07 spreads about 300 scales evenly over the powers of ten, so the changes
    // between steps are approached closely from both sides.
    for (double scale = 0.0001; scale < 50000.0; scale *= 1.07) {
        SCOPED_TRACE(scale);
        float step = 0.0f;
        uint16_t decimals = 0;
        ChooseRulerStep(step, decimals, static_cast<float>(scale));
        const double pixels = step * scale;
        EXPECT_GE(pixels, decimals == 0 ? 38.0 : 96.0);
        // The extra half pixel in 240.5 leaves room for rounding, since the step is a float.
        EXPECT_LT(pixels, decimals == 0 ? 120.0 : 240.5);
        // Reduces the step to its leading digit: 0.05 becomes 5. The small addition keeps a float
        // just under a power of ten, such as 0.0099999998, from dropping to the next lower
        // exponent and giving 10 in place of 1.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-6));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-4 || std::fabs(mantissa - 2) < 1e-4 || std::fabs(mantissa - 5) < 1e-4)
            << mantissa;
    }
}

TEST_F(GridRulersTest, RulerNumbersLoseTrailingZerosAndPoint) {
    struct Case {
        uint16_t decimals;
        float value;
        const char* text;
    };
    // Zeros go only after a decimal point: 12.50 becomes 12.5 and 100.0 becomes 100, but 40 with
    // no decimals stays 40. Zero itself keeps one digit.
    const Case cases[] = {
        {2, 12.5f, "12.5"}, {0, 40.0f, "40"},   {1, 0.5f, "0.5"},   {1, 3.0f, "3"},      {2, 0.05f, "0.05"},
        {1, 100.0f, "100"}, {0, 0.0f, "0"},     {3, 0.0f, "0"},     {0, 1250.0f, "1250"}, {2, 1.25f, "1.25"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatRulerNumber(c.decimals, c.value), c.text) << c.value;
}

// ---- Rulers -------------------------------------------------------------------------------------------

TEST_F(GridRulersTest, TopRulerTicksEveryFiftyMillimetresAtOnePixelPerMillimetre) {
    SetView(1.0f, -10.0f, -10.0f);
    DrawTopRuler();
    std::vector<int> columns;
    // Row 19 lies directly above the area and is crossed by full and half ticks, but not by the
    // labels, so it shows the tick columns alone.
    for (int x = 41; x <= 360; ++x)
        if (Pixel(x, 19) != kRuler) columns.push_back(x);
    // Ticks at 0, 50 ... 300 mm (x = 50, 100 ... 350), half ticks between.
    std::vector<int> expected;
    // 25 pixels are half of the 50 mm step at this scale.
    for (int x = 50; x <= 350; x += 25) expected.push_back(x);
    EXPECT_EQ(columns, expected);
    for (int x : expected) {
        const bool full = (x - 50) % 50 == 0;
        SCOPED_TRACE(x);
        EXPECT_EQ(Pixel(x, 13) != kRuler, full);  // a full tick is 8 pixels high
        EXPECT_NE(Pixel(x, 17), kRuler);           // a half tick 4
        // Row 16 separates the two kinds: coloured in a full tick, plain ruler above a half tick.
        EXPECT_EQ(Pixel(x, 16), full ? Pixel(x, 19) : kRuler);
    }
    EXPECT_EQ(Pixel(50, 19), PaletteColour(1));  // the zero tick
    EXPECT_EQ(Pixel(100, 19), kBlack);
    // The strip with its light top line and dark bottom line.
    EXPECT_EQ(Pixel(26, 6), kWhite);
    // The strip is bounded by the area: it starts 14 pixels left of X1 and above Y1, and nothing
    // is drawn beyond X2.
    EXPECT_EQ(Pixel(359, 6), kWhite);
    EXPECT_EQ(Pixel(26, 20), kBlack);
    EXPECT_EQ(Pixel(26, 10), kRuler);
    EXPECT_EQ(Pixel(25, 10), kBackground);
    EXPECT_EQ(Pixel(361, 10), kBackground);
    // Labels right of the ticks, none for 300 mm (it would reach past the area).
    auto labelled = [&](int x) {
        // The window starts four columns to the right of x, so the tick itself is not taken for a
        // label.
        for (int dx = 4; dx < 10; ++dx)
            for (int y = 7; y < 18; ++y)
                if (Pixel(x + dx, y) != kRuler) return true;
        return false;
    };
    EXPECT_TRUE(labelled(100));
    EXPECT_TRUE(labelled(300));
    // Shifted by two, the window covers columns 352 to 357. It still misses the tick at 350 and
    // stays inside the strip.
    EXPECT_FALSE(labelled(350 - 2));
}

TEST_F(GridRulersTest, TopRulerTicksEveryHalfMillimetreAtTwoHundredPixelsPerMillimetre) {
    SetView(200.0f, 0.0f, 0.0f);
    DrawTopRuler();
    std::vector<int> columns;
    for (int x = 41; x <= 360; ++x)
        if (Pixel(x, 19) != kRuler) columns.push_back(x);
    // The zero tick lies on X1 and is left out; 0.5 mm ticks at 140, 240, 340.
    EXPECT_EQ(columns, (std::vector<int>{90, 140, 190, 240, 290, 340}));
    // 140 is 0.5 mm and reaches up to row 13 as a full tick; 190 is 0.75 mm and only a half tick.
    EXPECT_NE(Pixel(140, 13), kRuler);
    EXPECT_EQ(Pixel(190, 13), kRuler);
}

TEST_F(GridRulersTest, TopRulerAtThreePixelsPerMillimetreTicksEveryTwentyMillimetres) {
    SetView(3.0f, 0.0f, 0.0f);
    DrawTopRuler();
    std::vector<int> full;
    // Row 13 rejects half ticks, and the look at the column before keeps just the first column of
    // anything wider than one pixel.
    for (int x = 41; x <= 360; ++x)
        if (Pixel(x, 19) != kRuler && Pixel(x, 13) != kRuler && Pixel(x - 1, 19) == kRuler) full.push_back(x);
    ASSERT_GE(full.size(), 3u);
    // 20 mm at three pixels each are 60 pixels, so the ticks at 20 and 40 mm lie at 100 and 160.
    // The zero tick on the area's border is not found.
    EXPECT_EQ(full[0], 100);
    EXPECT_EQ(full[1], 160);
}

TEST_F(GridRulersTest, LeftRulerTicksUpwardsWithVerticalLabels) {
    SetView(1.0f, -10.0f, -10.0f);
    DrawLeftRuler();
    std::vector<int> rows;
    // Column 39 is the counterpart of row 19 in the top ruler: beside the area, crossed by ticks
    // but not by labels.
    for (int y = 20; y < 260; ++y)
        if (Pixel(39, y) != kRuler) rows.push_back(y);
    std::vector<int> expected;
    // Zero lies on row 250 and values grow upwards, so row 25 is 225 mm, a half tick.
    for (int y = 25; y <= 250; y += 25) expected.push_back(y);
    EXPECT_EQ(rows, expected);
    for (int y : expected) {
        const bool full = (250 - y) % 50 == 0;
        SCOPED_TRACE(y);
        // A full tick is 8 pixels long, a half tick 4; labels may reach the column of the
        // full tick's end beside a half tick.
        if (full) {
            EXPECT_EQ(Pixel(33, y), Pixel(39, y));
        }
        EXPECT_NE(Pixel(37, y), kRuler);
        EXPECT_EQ(Pixel(36, y), full ? Pixel(39, y) : kRuler);
    }
    EXPECT_EQ(Pixel(39, 250), PaletteColour(1));
    // The label of 100 mm stands above its tick (y 150), written upwards.
    int above = 0, below = 0;
    // Columns 29 to 36 leave out the half ticks, which begin at 37. The rows stop short of the
    // full ticks at 100 and 150, so what is counted above is the label.
    for (int x = 29; x < 37; ++x) {
        for (int y = 119; y < 149; ++y) above += Pixel(x, y) != kRuler ? 1 : 0;
        for (int y = 151; y < 174; ++y) below += Pixel(x, y) != kRuler ? 1 : 0;
    }
    EXPECT_GT(above, 5);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(Pixel(26, 100), kWhite);
    EXPECT_EQ(Pixel(40, 100), kBlack);
    EXPECT_EQ(Pixel(30, 6), kBackground);  // the left strip starts 13 above the area
    EXPECT_EQ(Pixel(30, 7), kRuler);
}

// ---- Clearing the area ----------------------------------------------------------------------------

TEST_F(GridRulersTest, ClearingFillsTheAreaAndDrawsTheFramesBesideIt) {
    SetView(1.0f, 0.0f, 0.0f);
    // The column spans the same rows as the area, so its first box, for layer 0, begins at row 20
    // and covers pixel (3, 23).
    LayerColumnRect = TScreenRect{1, 0, 20, 24, 260};
    ClearGraphicArea();
    EXPECT_EQ(Pixel(41, 21), ViewBackgroundRgb);
    EXPECT_EQ(Pixel(359, 259), ViewBackgroundRgb);
    EXPECT_EQ(Pixel(360, 100), PaletteColour(8));  // the right border
    EXPECT_EQ(Pixel(185, 10), kRuler);
    EXPECT_EQ(Pixel(27, 200), kRuler);
    EXPECT_EQ(Pixel(22, 255), kColumn);  // right of the boxes
    EXPECT_EQ(Pixel(3, 23), PaletteColour(GetPenColour(0)));

    // Without a column, and with the area at the window's left edge: no rulers.
    Clear();
    LayerColumnRect.Visible = 0;
    // With X1 = 0 there is no room left of the area for a ruler strip. The area itself must still
    // be filled.
    GraphicArea = TScreenRect{1, 0, 20, 360, 260};
    ClearGraphicArea();
    EXPECT_EQ(Pixel(200, 10), kBackground);
    EXPECT_EQ(Pixel(100, 100), ViewBackgroundRgb);
    // Here the room is there again but the area's own Visible is 0, which also suppresses the
    // rulers and not the filling.
    GraphicArea = TScreenRect{0, 40, 20, 360, 260};
    Clear();
    ClearGraphicArea();
    EXPECT_EQ(Pixel(200, 10), kBackground);
    EXPECT_EQ(Pixel(100, 100), ViewBackgroundRgb);
}

// ---- Layer column -----------------------------------------------------------------------------------

TEST_F(GridRulersTest, LayerColumnEndsWithTheLastBoxThatFitsAboveTheArea) {
    LayerColumnRect = TScreenRect{1, 0, 40, 24, 300};
    // Static, because the replacement function below captures nothing and can reach only objects
    // with static storage. For the same reason it is cleared by hand.
    static bool hidden[64];
    std::memset(hidden, 0, sizeof hidden);
    hidden[2] = true;
    LayerVisibleTestSeam = [](int layer) { return !hidden[layer]; };
    // The column rectangle reaches down to 300, yet the boxes stop above 260: the limit comes from
    // GraphicArea, not from LayerColumnRect.
    DrawLayerColumn();
    // Boxes at y = 40, 60 ... 220: the next one would end on Y2 (260).
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        const int y = 40 + 20 * n;
        const uint32_t fill = n == 2 ? PaletteColour(15) : PaletteColour(GetPenColour(static_cast<int16_t>(n)));
        EXPECT_EQ(Pixel(2, y + 2), fill);
        EXPECT_EQ(Pixel(2, y + 18), fill);
        EXPECT_EQ(Pixel(0, y), PaletteColour(15));   // the outline
        EXPECT_EQ(Pixel(20, y + 20), PaletteColour(15));
        EXPECT_EQ(Pixel(5, y + 19), 0x043D6Bu);       // the edge
        EXPECT_EQ(Pixel(19, y + 5), 0x043D6Bu);
        // The number in the text colour, centred at x 10.
        const uint32_t text = n == 2 ? PaletteColour(7)
                                     : (GetTextColourForPen(static_cast<int16_t>(n)) == 274 ? kBlack : PaletteColour(15));
        // Looks at the inner 15 by 15 pixels only, so the outline, which can have the same colour
        // as the text, is not counted.
        int textPixels = 0;
        for (int yy = y + 3; yy < y + 18; ++yy)
            for (int x = 3; x < 18; ++x) textPixels += Pixel(x, yy) == text ? 1 : 0;
        EXPECT_GT(textPixels, 3);
    }
    EXPECT_EQ(Pixel(2, 242), kBackground);
}

// ---- Snap grid ---------------------------------------------------------------------------------------

TEST_F(GridRulersTest, SnapGridNeedsMoreThanFourPixelsBetweenItsDots) {
    GridStepX = GridStepY = 1.0f;
    GridVisible = 1;
    SetView(4.0f, 0.0f, 0.0f);
    DrawGrid();
    // DrawGrid writes the flag as well as drawing: exactly 4 pixels between dots is too close, and
    // the grid is switched off.
    EXPECT_EQ(GridVisible, 0);
    EXPECT_EQ(Count(0x080808), 0);

    SetView(4.1f, 0.0f, 0.0f);
    DrawGrid();
    // The flag was 0 before this call and is 1 after it, so a grid switched off by a small scale
    // comes back at a larger one.
    EXPECT_EQ(GridVisible, 1);
    // Columns k = 1 ... 77 (x 44 ... 356), rows k = 0 ... 58 (y 260 up to 22).
    EXPECT_EQ(Count(0x080808), 77 * 59);
    EXPECT_EQ(Pixel(44, 260), 0x080808u);
    EXPECT_EQ(Pixel(48, 256), 0x080808u);  // 2 x 4.1 rounds to 8
    EXPECT_EQ(Pixel(40, 260), kBackground);

    Clear();
    // The dots would be 11 pixels apart, far enough, so it is the step itself that is too small.
    // The limit lies between 0.00011 and 0.00012.
    GridStepX = 0.00011f;
    SetView(100000.0f, 0.0f, 0.0f);
    DrawGrid();
    EXPECT_EQ(GridVisible, 0);
    EXPECT_EQ(Count(0x080808), 0);
    GridStepX = GridStepY = 0.00012f;
    DrawGrid();
    EXPECT_EQ(GridVisible, 1);
    EXPECT_GT(Count(0x080808), 0);
}

TEST_F(GridRulersTest, SnapGridKeepsAtMostNineHundredColumns) {
    platform::Dc* wide = platform::CreateMemoryDc(4700, 40);
    ASSERT_NE(wide, nullptr);
    // The drawing objects are released from the old context before DrawDC changes and selected
    // into the new one afterwards.
    ReleaseDrawingObjects();
    DrawDC = wide;
    SelectDrawingObjects();
    platform::ClearDc(wide, kBackground);
    GraphicArea = TScreenRect{1, 10, 10, 4650, 30};
    // Set by hand, because SetView computes the far corner for the fixture's 320 by 240 area.
    ViewScaleX = ViewScaleY = 5.0f;
    ViewMinX = ViewMinY = 0.0f;
    ViewMaxX = 4640.0f / 5.0f;
    ViewMaxY = 4.0f;
    GridStepX = GridStepY = 1.0f;
    DrawGrid();
    int dots = 0, last = 0;
    // Row 25 is 5 pixels above the lower border and so holds the dots of 1 mm.
    for (int x = 0; x < 4700; ++x)
        if (platform::GetPixelValue(wide, x, 25) == 0x080808u) {
            ++dots;
            last = x;
        }
    // At 5 pixels each, 4640 pixels would have room for more than 900 columns. The count stops at
    // 900, with the last dot at 4510 and the rest of the area empty.
    EXPECT_EQ(dots, 900);
    EXPECT_EQ(last, 10 + 5 * 900);
    // The objects leave the wide context before it is destroyed, and DrawDC points to the
    // fixture's context again for TearDown.
    ReleaseDrawingObjects();
    DrawDC = dc_;
    SelectDrawingObjects();
    platform::DestroyDc(wide);
}

// ---- Plate ---------------------------------------------------------------------------------------------

TEST_F(GridRulersTest, PlatesOutsideTheAreaAreNotFilled) {
    PlateGridVisible = 0;
    PlateColour = 257;
    // The view shows 0 to 320 by 0 to 240 mm, and the values are left, bottom, right and top after
    // the operation bytes. The first four plates miss it by 1 mm on one side; the last touches the
    // border column, which does not count as inside.
    const TWorldRect outside[] = {
        {0, 0.0f, -50.0f, 0, 100.0f, -1.0f},    // below
        {0, 0.0f, 241.0f, 0, 100.0f, 300.0f},   // above
        {0, -100.0f, 0.0f, 0, -1.0f, 100.0f},   // left
        {0, 321.0f, 0.0f, 0, 400.0f, 100.0f},   // right
        {0, -100.0f, 0.0f, 0, 0.0f, 100.0f},    // ending on the left border
    };
    for (const TWorldRect& r : outside) {
        PlateRect = r;
        FillPlateRect();
    }
    EXPECT_EQ(Count(kWhite), 0);
}

TEST_F(GridRulersTest, APlateLargerThanTheViewFillsTheAreaLessOnePixelAtEachSide) {
    PlateGridVisible = 0;
    PlateRect = TWorldRect{0, -100.0f, -100.0f, 0, 1000.0f, 1000.0f};
    const struct {
        uint16_t plate;
        // 257 and 261 both paint white and 274 black, while a small number such as 3 is looked up
        // in the palette.
        uint32_t colour;
    } cases[] = {{257, kWhite}, {261, kWhite}, {274, kBlack}, {3, PaletteColour(3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plate);
        Clear();
        PlateColour = c.plate;
        FillPlateRect();
        // The filled pixels are columns 41 to 359 and rows 21 to 259. The four checks below show
        // that the border pixels on each side stay untouched.
        EXPECT_EQ(Count(c.colour), 319 * 239);
        EXPECT_EQ(Pixel(41, 21), c.colour);
        EXPECT_EQ(Pixel(359, 259), c.colour);
        EXPECT_EQ(Pixel(40, 21), kBackground);
        EXPECT_EQ(Pixel(41, 20), kBackground);
        EXPECT_EQ(Pixel(360, 259), kBackground);
        EXPECT_EQ(Pixel(359, 260), kBackground);
    }
}

TEST_F(GridRulersTest, PlateGridIsDottedAtTheRulerSteps) {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    PlateColour = 261;
    PlateGridVisible = 1;
    FillPlateRect();  // screen (41, 160)-(140, 259) after the left and bottom sides move in
    // One vertical line at 50 mm (x 90) and one horizontal at 50 mm (y 210), in colour 7.
    std::set<int> columns, rows;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Pixel(x, y) == PaletteColour(7)) {
                columns.insert(x);
                rows.insert(y);
            }
    // The step is 50 mm at this scale, so within a plate of 100 mm one line falls in the middle
    // each way; none is wanted on the edges.
    EXPECT_TRUE(columns.count(90) == 1);
    EXPECT_TRUE(rows.count(210) == 1);
    int onLine = 0;
    // 98 rows are examined, and a dotted line should colour roughly half of them. The wide bounds
    // accept any phase of the pattern.
    for (int y = 161; y < 259; ++y) onLine += Pixel(90, y) == PaletteColour(7) ? 1 : 0;
    EXPECT_GT(onLine, 30);   // dotted: about every other pixel
    EXPECT_LT(onLine, 70);
    // Every other coloured column must owe its colour to the horizontal line, which rules out a
    // second vertical one.
    for (int x : columns) EXPECT_TRUE(x == 90 || Pixel(x, 210) == PaletteColour(7)) << x;
    // The pen is shared, so a dotted style left behind would show in whatever is drawn next.
    EXPECT_EQ(CurrentPen.style, 0);  // solid again

    Clear();
    PlateGridVisible = 0;
    FillPlateRect();
    EXPECT_EQ(Count(PaletteColour(7)), 0);
}

TEST_F(GridRulersTest, MarginsArePercentagesOrMillimetresAndNeverTurnOver) {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 50.0f};
    struct Case {
        float left, bottom, right, top;
        float eLeft, eBottom, eRight, eTop;
    };
    // A positive margin is a percentage of the plate's width or height and a negative one is
    // millimetres. If two opposite margins leave no room, both shrink by the same factor until 1
    // mm remains: 60 + 60 of 100 becomes 49.5 + 49.5, and 30 + 30 of 50 becomes 24.5 + 24.5.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {60, 10, 60, 10, 49.5f, 5, 49.5f, 5},          // 120 % of the width: scaled to 99 mm
        {-5, 0, -7.5f, 20, 5, 0, 7.5f, 10},            // millimetres, zero, a percentage
        {10, -30, 10, -30, 10, 24.5f, 10, 24.5f},      // 60 mm of 50: scaled to 49 mm
    };
    for (const Case& c : cases) {
        PlateMargins = TWorldRect{7, c.left, c.bottom, 0, c.right, c.top};
        // Filled with ones, so an expected zero has to be written by the call.
        TWorldRect m{9, 1, 1, 9, 1, 1};
        ComputePlateMargins(m);
        EXPECT_FLOAT_EQ(m.X1, c.eLeft);
        EXPECT_FLOAT_EQ(m.Y1, c.eBottom);
        EXPECT_FLOAT_EQ(m.X2, c.eRight);
        EXPECT_FLOAT_EQ(m.Y2, c.eTop);
    }
}

TEST_F(GridRulersTest, PlateFrameWithMarginsCentreLinesAndOriginMark) {
    SetView(1.0f, -20.0f, -20.0f);  // world (x, y) at pixel (60 + x, 240 - y)
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    // -10 means 10 mm on each side, so the lower margin line is at row 230.
    PlateMargins = TWorldRect{0xFF, -10.0f, -10.0f, 0, -10.0f, -10.0f};
    DrawPlateFrame(false);
    EXPECT_EQ(Pixel(160, 240), PaletteColour(4));  // the outline
    EXPECT_EQ(Pixel(160, 230), kBackground);
    // This pixel lies at the end of the origin mark's left arm, so it shows that the mark is
    // missing without the extras.
    EXPECT_EQ(Pixel(50, 240), kBackground);
    EXPECT_EQ(PlateMargins.Op1, 0xFF);

    DrawPlateFrame(true);
    // Drawing with the extras also changes the setting: Op1 goes from 0xFF to 7, whereas the call
    // without them left it alone.
    EXPECT_EQ(PlateMargins.Op1, 7);
    int margin = 0, centre = 0;
    // The range lies between the side margins, so their lines are not counted. 179 pixels are
    // examined, and a broken line has to colour a good part of them but not all.
    for (int x = 71; x < 250; ++x) margin += Pixel(x, 230) == PaletteColour(4) ? 1 : 0;  // y = 10 mm
    for (int x = 61; x < 260; ++x) centre += Pixel(x, 190) == PaletteColour(4) ? 1 : 0;  // y = 50 mm
    EXPECT_GT(margin, 60);   // dashed
    EXPECT_LT(margin, 170);
    EXPECT_GT(centre, 60);   // dash-dot
    EXPECT_LT(centre, 199);
    int vertical = 0;
    for (int y = 141; y < 240; ++y) vertical += Pixel(160, y) == PaletteColour(4) ? 1 : 0;
    EXPECT_GT(vertical, 30);
    // The origin mark: the cross of 21 pixels in colour 14 at (60, 240).
    EXPECT_EQ(Pixel(52, 240), PaletteColour(14));
    EXPECT_EQ(Pixel(60, 232), PaletteColour(14));
    EXPECT_EQ(Pixel(62, 241), PaletteColour(14));  // the flag
    EXPECT_EQ(CurrentPen.style, 0);
}

// Adds a frame file to the fixture: a square contour from (150, 100) to (250, 200) mm, well clear
// of the plate, so that colours found along its edge cannot come from the plate's outline.
class FrameFileTest : public GridRulersTest {
protected:
    void SetUp() override {
        GridRulersTest::SetUp();
        SetView(1.0f, 0.0f, 0.0f);
        PlateRect = TWorldRect{0, 10.0f, 10.0f, 0, 100.0f, 100.0f};
        PlateMargins = TWorldRect{0, 0.0f, 0.0f, 0, 0.0f, 0.0f};
        // The contour is closed by repeating its first point.
        const std::vector<TVectorRecord> frame = {Rec(op::ContourStart, 150, 100), Rec(op::Point, 250, 100),
                                                  Rec(op::Point, 250, 200), Rec(op::Point, 150, 200),
                                                  Rec(op::Point, 150, 100)};
        std::vector<uint8_t> bytes(frame.size() * sizeof(TVectorRecord));
        // The file holds the records exactly as they lie in memory, without a header.
        std::memcpy(bytes.data(), frame.data(), bytes.size());
        test::WriteFileBytes(Path("RAHMEN.TMP"), bytes);
        DisplayFlags = kDisplayFrameFile;
        WorkspaceMode = 0;
    }
    // The colours along the frame's bottom edge (y = 100 mm, pixel row 160).
    std::set<uint32_t> FrameColours() const {
        std::set<uint32_t> c;
        // Starts and ends five pixels inside the corners at 190 and 290, so the vertical sides do
        // not contribute.
        for (int x = 195; x < 285; ++x) c.insert(Pixel(x, 160));
        return c;
    }
};

TEST_F(FrameFileTest, FrameFileIsDrawnDottedInTheColourOfTheFrame) {
    DrawPlateFrame(false);
    // The sets are compared whole: the ground colour must not appear, so the gaps between the dots
    // have to be filled with white.
    EXPECT_EQ(FrameColours(), (std::set<uint32_t>{PaletteColour(4), kWhite}));  // a filled contour
    Clear();
    PlateMargins.Op1 = kMarginOriginMark;
    DrawPlateFrame(true);
    // With the origin mark drawn first, the frame appears in colour 14, the mark's colour, in
    // place of 4.
    EXPECT_EQ(FrameColours(), (std::set<uint32_t>{PaletteColour(14), kWhite}));
    // The buffer used for the contour must be given back once drawing is done.
    EXPECT_EQ(PolygonBuffer, nullptr);
}

TEST_F(FrameFileTest, FrameFileOnlyWhenSwitchedOnOutsideOtherWorkspaces) {
    // Nothing is wiped between these calls, so the check after them covers all three workspaces
    // and the case with the switch off.
    for (uint16_t mode : {1, 2, 4}) {
        WorkspaceMode = mode;
        DrawPlateFrame(true);
    }
    WorkspaceMode = 3;
    // 0xBF has bit 0x40 clear and the other seven low bits set, so none of those may switch the
    // frame on.
    DisplayFlags = 0xBF;
    DrawPlateFrame(true);
    EXPECT_EQ(FrameColours(), std::set<uint32_t>{kBackground});
    DisplayFlags = kDisplayFrameFile;
    DrawPlateFrame(true);
    EXPECT_EQ(FrameColours().count(PaletteColour(4)), 1u);

    Clear();
    // A missing file is no error: DrawFrameFile returns and leaves the picture as it was.
    std::remove(Path("RAHMEN.TMP").c_str());
    DrawFrameFile();
    EXPECT_EQ(FrameColours(), std::set<uint32_t>{kBackground});
}

TEST_F(FrameFileTest, DrawPlateFillsThenFramesWithExtras) {
    PlateGridVisible = 0;
    PlateMargins.Op1 = kMarginOriginMark;
    DrawPlate(true);
    // This is world (60, 60), inside the plate and away from its outline.
    EXPECT_EQ(Pixel(100, 200), kWhite);
    EXPECT_EQ(Pixel(50, 250), PaletteColour(4));  // the corner (10, 10)
    // Five pixels to the right of the world origin, on the mark's horizontal arm.
    EXPECT_EQ(Pixel(45, 260), PaletteColour(14));  // the origin mark
    Clear();
    // Without the extras both the filling and the origin mark are left out, and just the outline
    // remains.
    DrawPlate(false);
    EXPECT_EQ(Pixel(100, 200), kBackground);
    EXPECT_EQ(Pixel(45, 260), kBackground);
    EXPECT_EQ(Pixel(50, 250), PaletteColour(4));
}

}  // namespace
}  // namespace zevo
