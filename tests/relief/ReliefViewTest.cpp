#include "relief/ReliefView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/ReliefTestFiles.h"
#include "support/ViewScreen.h"
#include "ui/Palettes.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

// The picking screen: graphics area (40, 52) ... (847, 767), 2 pixels per mm, (-2, -2) mm at
// its lower left corner.
class ReliefViewTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
    }
    // The pixel an 8-bit raster of one palette index gives at a spare place of the screen.
    static uint32_t PaletteColour(uint8_t index) {
        std::vector<uint8_t> line(sizeof(TRasterHeader) + 4, index);
        TRasterHeader rh;
        rh.width = 1;
        rh.height = 1;
        std::memcpy(line.data(), &rh, sizeof rh);
        DrawRaster8(2, 2, line);
        return test::ScreenPixel(2, 2);
    }
};

TEST_F(ReliefViewTest, PixelColumnsRoundHalfwayCellsToTheEvenColumn) {
    std::vector<int32_t> table;
    ViewScaleX = 4.0f;
    ViewMinX = 10.0f;
    BuildPixelColumnTable(20, 8, GraphicArea.X1, table, 10.0f, 0.5f);
    EXPECT_EQ(table[1], 0);
    EXPECT_EQ(table[3], 2);
    EXPECT_EQ(table[5], 2);
    EXPECT_EQ(table[15], 7);    // limited to the last column
    EXPECT_EQ(table[22], 7);    // past count + 1
    EXPECT_EQ(table[3199], 7);

    ViewScaleX = 2.0f;
    BuildPixelColumnTable(10, 8, GraphicArea.X1, table, 10.0f, 1.0f);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0);
    EXPECT_EQ(table[3], 2);

    BuildViewColumnTable(10, 0, table, 1.0f);  // no columns counts as one
    EXPECT_EQ(table[5], 0);
    BuildColumnIndexTable(10, 4, table, 2.0f);
    EXPECT_EQ(table[3], 2);
    EXPECT_EQ(table[11], 3);
    EXPECT_EQ(table[12], 3);
}

TEST_F(ReliefViewTest, ReliefWindowsFollowTheView) {
    TReliefCellWindow w;
    int32_t columnsToRead = 0, startX = 0, pixelCount = 0;
    TReliefHeader h = test::Relief16Header(10, 20);
    h.OriginX = -100.0f;  // the whole relief left of the view
    GetReliefViewWindow(h, w, columnsToRead, startX, pixelCount);
    EXPECT_EQ(w.X1, 20);
    EXPECT_EQ(w.X2, 20);
    EXPECT_FALSE(ReliefWindowDrawable(w, pixelCount));

    h.OriginX = 0.0f;  // cells 0 .. 19 at x 0 .. 19, the view from -2
    GetReliefViewWindow(h, w, columnsToRead, startX, pixelCount);
    EXPECT_EQ(w.X1, 0);
    EXPECT_EQ(w.X2, 19);
    EXPECT_EQ(w.Y2, 9);
    EXPECT_EQ(columnsToRead, 20);
    EXPECT_EQ(startX, GraphicArea.X1 + 3);  // (0 - 0.5 + 2) x 2
    EXPECT_EQ(pixelCount, 40);              // ((20 - 0.5) + 2) x 2 - 3
    EXPECT_TRUE(ReliefWindowDrawable(w, pixelCount));
    // row 0 is the top row: y 9 lies 22 pixels above the bottom of the view
    EXPECT_EQ(ReliefRowUnderPixel(h, GraphicArea.Y2 - 22), 0);
    EXPECT_EQ(ReliefRowUnderPixel(h, GraphicArea.Y2 - 4), 9);

    test::WriteReliefFile(Path("cells.HRL"), h, std::vector<int16_t>(200, 5));
    GetReliefCellWindow(Folder() + "cells.HRL", TWorldRect{0, 2.0f, 1.0f, 0, 30.0f, 4.0f}, w);
    EXPECT_EQ(w.X1, 2);
    EXPECT_EQ(w.X2, 19);
    EXPECT_EQ(w.Y1, 6);  // 10 - 4
    EXPECT_EQ(w.Y2, 9);  // 10 - 1
}

TEST_F(ReliefViewTest, GreyLevelsStayWithinTheRamp) {
    NumPaletteColours = 236;
    struct Case {
        int32_t raw;
        int32_t level;
    };
    const Case cases[] = {{0, 32}, {100, 132}, {-5000, 32}, {30000, 236}};
    for (const Case& c : cases) EXPECT_EQ(ReliefGreyLevel(c.raw, 0, 1.0f), c.level) << c.raw;
}

// A relief of 4 x 4 cells of 1 mm from (0, 0): raw 0 up to 100 and one empty cell.
TEST_F(ReliefViewTest, TheGreyPictureShowsHeightsAndEmptyCellsInTheirColours) {
    TReliefHeader h = test::Relief16Header(4, 4, 0, 100);
    std::vector<int16_t> cells(16, 100);
    cells[0] = -32767;  // the top left cell is empty
    cells[15] = 0;      // the bottom right one lowest
    test::WriteReliefFile(Path("RELAR0.TMR"), h, cells);
    std::vector<uint8_t> table(65536);
    BuildHeightColourTable(100, 0, table.data());
    const uint32_t empty = PaletteColour(kEmptyCellColour), high = PaletteColour(table[100]),
                   low = PaletteColour(table[0]);
    ASSERT_NE(empty, high);
    DrawReliefGrey();
    EXPECT_EQ(test::ScreenPixel(test::ScreenXOf(0.0f), test::ScreenYOf(3.0f)), empty);
    EXPECT_EQ(test::ScreenPixel(test::ScreenXOf(1.0f), test::ScreenYOf(2.0f)), high);
    EXPECT_EQ(test::ScreenPixel(test::ScreenXOf(3.0f), test::ScreenYOf(0.0f)), low);
}

TEST_F(ReliefViewTest, TheLevelPictureOfAReliefAboveTheLevelShowsOnlyTheBaseColour) {
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(4, 4, 50, 100), std::vector<int16_t>(16, 80));
    ReliefZAbsolute = 0;
    const uint32_t base = PaletteColour(HeightColourBase);
    DrawReliefLevelMask(0.1f);  // raw 10, below every cell
    for (float x : {0.0f, 1.0f, 3.0f})
        for (float y : {0.0f, 2.0f, 3.0f}) EXPECT_EQ(test::ScreenPixel(test::ScreenXOf(x), test::ScreenYOf(y)), base);
}

TEST_F(ReliefViewTest, ACellMarkerNearTheViewEdgeIsLeftOutButACellRectangleIsDrawn) {
    TReliefHeader h = test::Relief16Header(4, 4);
    h.OriginX = -2.0f;  // column 0 at the left edge of the view
    test::FillPattern();
    const int x = GraphicArea.X1 + 1, y = test::ScreenYOf(3.0f);
    const uint32_t before = test::ScreenPixel(x, y);
    DrawReliefCellMarker(h, 0, 0, 3, 3, 3, 3);
    EXPECT_EQ(test::ScreenPixel(x - 1, y - 3), test::PatternColour(x - 1, y - 3));
    EXPECT_EQ(test::ScreenPixel(x, y), before);
    DrawReliefCellRect(h, 0, 0, 4, 3, 3, 3, 3);
    // filled and outlined in one colour, reaching left of the view
    const int px = GraphicArea.X1 + 1;
    EXPECT_NE(test::ScreenPixel(px, y), test::PatternColour(px, y));
    EXPECT_EQ(test::ScreenPixel(px + 1, y), test::ScreenPixel(px, y));
    EXPECT_EQ(test::ScreenPixel(px + 3, y - 3), test::ScreenPixel(px, y));
}

// A relief in memory: pixel k of a line from the left edge of the first cell shows column
// rounded(k / ViewScaleX / CellSizeX); the file's rows run from the top, memory rows from
// the bottom. The shadow lies right of and below the plate.
TEST_F(ReliefViewTest, AReliefInMemoryIsDrawnThroughTheViewColumnTableAndCastsAShadow) {
    TReliefHeader h = test::Relief16Header(6, 5, 0, 60);
    std::vector<int16_t> fileCells(30);
    for (int k = 0; k < 30; ++k) fileCells[static_cast<size_t>(k)] = static_cast<int16_t>(2 * k);
    test::WriteReliefFile(Path("RELAR0.TMR"), h, fileCells);
    TReliefWork relief;
    relief.Header = h;
    relief.Cells.resize(30);
    for (int row = 0; row < 6; ++row)
        for (int c = 0; c < 5; ++c)
            relief.Cells[static_cast<size_t>(row * 5 + c)] = fileCells[static_cast<size_t>((5 - row) * 5 + c)];
    for (int row = 0; row < 6; ++row) relief.RowTable.push_back(relief.Cells.data() + row * 5);
    std::vector<uint8_t> table(65536);
    BuildHeightColourTable(60, 0, table.data());
    const uint32_t column0 = PaletteColour(table[0]), column2 = PaletteColour(table[4]);
    test::FillPattern();
    DrawReliefMemoryGrey(relief);
    const int startX = GraphicArea.X1 + 3, top = test::ScreenYOf(5.0f);  // (0 - 0.5 + 2) x 2
    EXPECT_EQ(test::ScreenPixel(startX + 1, top), column0);
    EXPECT_EQ(test::ScreenPixel(startX + 3, top), column2);
    EXPECT_EQ(test::ScreenPixel(startX - 1, top), test::PatternColour(startX - 1, top));

    DrawReliefShadow();
    const uint32_t shadow = (80u << 16) | (80u << 8) | 150u;
    const int rightEdge = test::ScreenXOf(4.0f), bottom = test::ScreenYOf(0.0f);
    EXPECT_EQ(test::ScreenPixel(rightEdge + 2, test::ScreenYOf(2.0f)) & 0xFFFFFF, shadow);
    EXPECT_EQ(test::ScreenPixel(test::ScreenXOf(2.0f), bottom + 3) & 0xFFFFFF, shadow);
}

// A redraw in the relief view mode casts the relief's shadow: the program's start wires the
// relief core's shadow into the view's redraw.
TEST_F(ReliefViewTest, ARedrawOfTheReliefViewCastsTheReliefsShadow) {
    TReliefHeader h = test::Relief16Header(6, 5, 0, 60);
    h.OriginX = 20.0f;
    h.OriginY = 30.0f;
    test::WriteReliefFile(Path("RELAR0.TMR"), h, std::vector<int16_t>(30, 30));
    RedrawInRect("", PlateRect, 7);
    const uint32_t shadow = (80u << 16) | (80u << 8) | 150u;
    const int rightEdge = test::ScreenXOf(24.0f), bottom = test::ScreenYOf(30.0f);
    EXPECT_EQ(test::ScreenPixel(rightEdge + 2, test::ScreenYOf(32.0f)) & 0xFFFFFF, shadow);
    EXPECT_EQ(test::ScreenPixel(test::ScreenXOf(22.0f), bottom + 3) & 0xFFFFFF, shadow);
}

}  // namespace
}  // namespace zevo
