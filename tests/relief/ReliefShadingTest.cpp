// The shaded relief pictures: the slope factor of section 58, the light shading of a relief
// in memory (against the angle between the cell's normal and the light), its loader, the
// slope and contrast pictures and the choice of picture by the display mode.
#include "relief/ReliefShading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefView.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/ReliefTestFiles.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A relief in memory (row 0 the lowest) from rows given top first, as in the file.
TReliefWork MemoryRelief(const TReliefHeader& h, const std::vector<int16_t>& topFirst) {
    TReliefWork relief;
    relief.Header = h;
    relief.Cells.resize(topFirst.size());
    for (int32_t r = 0; r < h.Rows; ++r)
        std::memcpy(relief.Cells.data() + static_cast<size_t>(h.Rows - 1 - r) * h.Columns,
                    topFirst.data() + static_cast<size_t>(r) * h.Columns, static_cast<size_t>(h.Columns) * 2);
    for (int32_t r = 0; r < h.Rows; ++r) relief.RowTable.push_back(relief.Cells.data() + static_cast<size_t>(r) * h.Columns);
    return relief;
}

// The cells of a relief in memory, top row first.
std::vector<int16_t> TopFirst(const TReliefWork& relief) {
    std::vector<int16_t> cells;
    for (int32_t r = relief.Header.Rows - 1; r >= 0; --r)
        cells.insert(cells.end(), relief.RowTable[static_cast<size_t>(r)],
                     relief.RowTable[static_cast<size_t>(r)] + relief.Header.Columns);
    return cells;
}

// 16000 x (sqrt 2 - |n - l|) for a level cell at (x, y, z) in the shading's coordinates,
// n pointing straight up and l the unit vector to the light L'.
int32_t LevelCellBrightness(double lx, double ly, double lz, double x, double y, double z) {
    const double d = std::sqrt((lx - x) * (lx - x) + (ly - y) * (ly - y) + (lz - z) * (lz - z));
    const double cosine = (lz - z) / d;
    return static_cast<int32_t>(std::lround((std::sqrt(2.0) - std::sqrt(2.0 - 2.0 * cosine)) * 16000.0));
}

// The light shading written plainly, one row after another into a buffer of its own:
// the values top row first and the largest of them.
std::vector<int16_t> PlainShading(const TReliefHeader& h, const std::vector<int16_t>& topFirst, int16_t& largestRaw) {
    const int32_t rows = h.Rows, columns = h.Columns;
    std::vector<int16_t> out(topFirst.size(), 0);
    const double cx = h.CellSizeX, cy = h.CellSizeY, zStep = h.ZStep;
    const double lx = kReliefLight.X - h.OriginX, ly = rows * cy + h.OriginY - kReliefLight.Y;
    const double lz = kReliefLight.Z - h.OriginZ, nz = cx + cy;
    int32_t largest = 0;
    for (int32_t r = 0; r + 1 < rows; ++r) {
        const int16_t* here = topFirst.data() + static_cast<size_t>(r) * columns;
        const int16_t* below = here + columns;
        int16_t* row = out.data() + static_cast<size_t>(r) * columns;
        for (int32_t c = 0; c + 1 < columns; ++c) {
            const double x = c * cx, y = r * cy, z = here[c] * zStep;
            const double dx = lx - x, dy = ly - y, dz = lz - z;
            const double d2 = dx * dx + dy * dy + dz * dz;
            const double nx = z - here[c + 1] * zStep, ny = z - below[c] * zStep;
            const double q = std::max(nx * nx + ny * ny + nz * nz, 0.0001);
            double brightness = std::sqrt(2.0);
            if (d2 > 0.0) {
                const double s = std::sqrt(d2 / q);
                const double qx = x + s * nx - lx, qy = y + s * ny - ly, qz = z + s * nz - lz;
                brightness -= std::sqrt((qx * qx + qy * qy + qz * qz) / d2);
            }
            const auto value = static_cast<int32_t>(std::nearbyint(std::max(brightness, 0.0) * 16000.0));
            row[c] = static_cast<int16_t>(value);
            largest = std::max(largest, value);
        }
        if (columns >= 2) row[columns - 1] = row[columns - 2];
    }
    if (rows >= 2)
        std::copy_n(out.begin() + static_cast<ptrdiff_t>(rows - 2) * columns, columns,
                    out.begin() + static_cast<ptrdiff_t>(rows - 1) * columns);
    largestRaw = static_cast<int16_t>(largest);
    return out;
}

// Random heights -4000 .. 4000 with some cells empty, seeded.
std::vector<int16_t> RandomHeights(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> height(-4000, 4000), empty(0, 49);
    std::vector<int16_t> cells(count);
    for (int16_t& v : cells) v = empty(random) == 0 ? kReliefEmptyCell : static_cast<int16_t>(height(random));
    return cells;
}

class ReliefShadingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
        CalcErrorCode = 0;
    }
    void TearDown() override {
        ReliefShadingThreads = 0;
        ProgramFolderTest::TearDown();
    }
    static void SetDisplay(uint8_t mode, uint8_t slopeIndex) {
        TReliefDisplaySettings s{};
        ReadParamSection(kReliefDisplaySection, &s, sizeof s);
        s.Bytes6[0] = mode;
        s.Bytes6[1] = slopeIndex;
        WriteParamSection(kReliefDisplaySection, &s, sizeof s);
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
    static uint32_t PixelAt(float x, float y) { return test::ScreenPixel(test::ScreenXOf(x), test::ScreenYOf(y)); }
};

TEST_F(ReliefShadingTest, TheSlopeFactorIndexOfSection58) {
    const struct {
        uint8_t index;
        int32_t factor;
    } cases[] = {{0, 4}, {1, 4}, {2, 8}, {3, 16}, {4, 32}, {5, 64}, {6, 4}, {9, 4}, {255, 4}};
    for (const auto& c : cases) {
        SetDisplay(0, c.index);
        EXPECT_EQ(ReliefSlopeFactor(), c.factor) << +c.index;
    }
}

TEST_F(ReliefShadingTest, AFlatReliefLitByTheLightGetsOneValueInEveryCell) {
    TReliefHeader h = test::Relief16Header(4, 5, 0, 400);
    h.CellSizeX = h.CellSizeY = 0.01f;
    TReliefWork relief = MemoryRelief(h, std::vector<int16_t>(20, 300));
    ShadeReliefRows(relief, kReliefLight);
    // The light seen from the top left cell at height 3 mm: y grows downwards from the top row.
    const double cell = h.CellSizeY;
    const int32_t expected = LevelCellBrightness(-5000.0, 4 * cell - 5000.0, 10000.0, 0.0, 0.0, 300 * h.ZStep);
    EXPECT_EQ(expected, 12932);
    EXPECT_EQ(TopFirst(relief), std::vector<int16_t>(20, static_cast<int16_t>(expected)));
    EXPECT_EQ(relief.Header.MinRaw, 0);
    EXPECT_EQ(relief.Header.MaxRaw, expected);
    EXPECT_FLOAT_EQ(relief.Header.CellSizeX, 0.01f);  // the other fields stay
    EXPECT_EQ(relief.Header.Title.str(), "T");
}

// Two by two cells of 1 mm, Z step 1 mm, the bottom row at y = -2 so that the light lies
// exactly along (-1, -1, 2) from the top left cell. Only that cell is computed; the other
// three copy it.
TEST_F(ReliefShadingTest, ACellFacingTheLightIsBrightestAndOneFacingAwayIsDark) {
    const struct {
        const char* name;
        std::vector<int16_t> cells;
        int16_t value;
    } cases[] = {
        {"the normal points at the light", {0, 1, 1, 1}, 22627},
        {"a steep fall to the right faces away", {1000, 0, 1000, 0}, 0},
        {"a steep fall to the front faces away", {1000, 1000, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        TReliefHeader h = test::Relief16Header(2, 2, 0, 1000);
        h.ZStep = 1.0f;
        h.OriginY = -2.0f;
        TReliefWork relief = MemoryRelief(h, c.cells);
        ShadeReliefRows(relief, kReliefLight);
        EXPECT_EQ(TopFirst(relief), std::vector<int16_t>(4, c.value)) << c.name;
        EXPECT_EQ(relief.Header.MaxRaw, c.value) << c.name;
    }
}

TEST_F(ReliefShadingTest, EscapeAfterTheFirstRowLeavesTheRestDarkAndCalcErrorCodeOne) {
    script::SetDeliverOnWait(false);  // the key waits in the queue for the poll after a row
    TReliefHeader h = test::Relief16Header(4, 3, 0, 10);
    h.CellSizeX = h.CellSizeY = 0.01f;
    TReliefWork relief = MemoryRelief(h, std::vector<int16_t>(12, 10));
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    ShadeReliefRows(relief, kReliefLight);
    EXPECT_EQ(CalcErrorCode, 1);
    const std::vector<int16_t> cells = TopFirst(relief);
    EXPECT_GT(cells[0], 0);
    EXPECT_EQ(cells[2], cells[1]);
    EXPECT_EQ(std::vector<int16_t>(cells.begin() + 3, cells.begin() + 9), std::vector<int16_t>(6, 0));
    EXPECT_EQ(std::vector<int16_t>(cells.begin() + 9, cells.end()), std::vector<int16_t>(3, 0));  // copies row 2
}

// Rows of 1,001 cells make pieces of 16 rows: 203 rows are 13 pieces, shared out among the
// threads and shaded in place, each piece's last row reading the copy of the row below.
TEST_F(ReliefShadingTest, ARandomReliefIsShadedAsOneRowAfterAnotherOnAnyNumberOfThreads) {
    const struct {
        uint16_t rows, columns;
        float cell;
    } sizes[] = {{203, 1001, 0.05f}, {40, 3, 0.5f}, {1, 20, 1.0f}, {30, 1, 1.0f}, {2, 2, 0.01f}};
    for (const auto& size : sizes) {
        TReliefHeader h = test::Relief16Header(size.rows, size.columns, -4000, 4000);
        h.CellSizeX = h.CellSizeY = size.cell;
        h.OriginX = -3.0f;
        h.OriginY = 7.0f;
        const std::vector<int16_t> heights = RandomHeights(size_t{size.rows} * size.columns, size.rows);
        int16_t largest = 0;
        const std::vector<int16_t> expected = PlainShading(h, heights, largest);
        for (const int32_t threads : {1, 3, 8}) {
            ReliefShadingThreads = threads;
            TReliefWork relief = MemoryRelief(h, heights);
            ShadeReliefRows(relief, kReliefLight);
            EXPECT_EQ(TopFirst(relief), expected) << size.rows << " x " << size.columns << ", " << threads << " threads";
            EXPECT_EQ(relief.Header.MaxRaw, largest) << size.rows << " x " << size.columns;
            EXPECT_EQ(relief.Header.MinRaw, 0);
            EXPECT_EQ(CalcErrorCode, 0);
        }
    }
}

// Esc waits for the poll after the top row: on eight threads the other pieces may be
// shaded by then, and are 0 all the same.
TEST_F(ReliefShadingTest, EscapeAfterTheTopRowOnEightThreadsKeepsOnlyThatRow) {
    script::SetDeliverOnWait(false);
    ReliefShadingThreads = 8;
    TReliefHeader h = test::Relief16Header(203, 1001, -4000, 4000);
    h.CellSizeX = h.CellSizeY = 0.05f;
    const std::vector<int16_t> heights = RandomHeights(size_t{203} * 1001, 11);
    int16_t largest = 0;
    const std::vector<int16_t> all = PlainShading(h, heights, largest);
    TReliefWork relief = MemoryRelief(h, heights);
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    ShadeReliefRows(relief, kReliefLight);
    EXPECT_EQ(CalcErrorCode, 1);
    std::vector<int16_t> expected(all.size(), 0);
    std::copy_n(all.begin(), 1001, expected.begin());
    EXPECT_EQ(TopFirst(relief), expected);
    EXPECT_EQ(relief.Header.MaxRaw, *std::max_element(all.begin(), all.begin() + 1001));
}

// The view's light picture keeps its memory for the next one: a small relief after a
// larger one is drawn as when the memory is fresh.
TEST_F(ReliefShadingTest, TheLightPictureIsTheSameAfterALargerReliefAsWithFreshMemory) {
    const TReliefHeader small = test::Relief16Header(12, 9, -4000, 4000);
    const TReliefHeader large = test::Relief16Header(30, 40, -4000, 4000);
    test::WriteReliefFile(Path("small.TMH"), small, RandomHeights(12 * 9, 1));
    test::WriteReliefFile(Path("large.TMH"), large, RandomHeights(30 * 40, 2));
    SetDisplay(kReliefShowLight, 3);
    DisplayFlags = 0x02;
    auto picture = [this] {
        test::FillPattern();
        DrawReliefFileShaded(Folder() + "small.TMH");
        std::vector<uint32_t> pixels;
        for (int y = GraphicArea.Y1; y <= GraphicArea.Y2; y += 3)
            for (int x = GraphicArea.X1; x <= GraphicArea.X2; x += 3) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    };
    ResetReliefShading();
    DisplayFlags = 0x02;
    const std::vector<uint32_t> fresh = picture();
    DrawReliefFileShaded(Folder() + "large.TMH");
    EXPECT_EQ(picture(), fresh);
    EXPECT_NE(std::count(fresh.begin(), fresh.end(), fresh.front()), static_cast<ptrdiff_t>(fresh.size()));
}

TEST_F(ReliefShadingTest, TheLoaderTakesOnlyFilesThatHoldTheirRows) {
    const struct {
        const char* name;
        TReliefHeader header;
        size_t cells;
        bool loaded;
    } cases[] = {
        {"64 cells: 128 records in all", test::Relief16Header(8, 8), 64, false},
        {"a header naming more rows than the file holds", test::Relief16Header(30, 10), 200, false},
        {"a header of 65,535 x 65,535 cells over 100 of them", test::Relief16Header(65535, 65535), 100, false},
        {"every row there", test::Relief16Header(10, 10), 100, true},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> cells(c.cells);
        for (size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<int16_t>(k);
        test::WriteReliefFile(Path("shade.HRL"), c.header, cells);
        TReliefWork relief;
        EXPECT_EQ(LoadReliefForShading(Folder() + "shade.HRL", relief), c.loaded) << c.name;
        if (!c.loaded) {
            EXPECT_TRUE(relief.Cells.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(TopFirst(relief), cells);
        EXPECT_EQ(relief.RowTable[0][0], 90);  // the lowest row is the file's last
    }
}

// A relief of 10 x 8 cells of 1 mm (a file of more than 128 two-byte records): the left half level, the right half rising 40 raw units
// per column; MaxRaw - MinRaw = 512 and factor 4 make t = 4, so the slope 40 gives
// NumPaletteColours - 160, and a slope beyond the ramp the base colour.
TEST_F(ReliefShadingTest, TheSlopePictureShowsLevelCellsLightAndSteepOnesDark) {
    const struct {
        int16_t rise;
        int32_t steepColour;
    } cases[] = {{40, NumPaletteColours - 160}, {100, HeightColourBase}};
    for (const auto& c : cases) {
        std::vector<int16_t> cells;
        for (int r = 0; r < 10; ++r)
            for (int col = 0; col < 8; ++col) cells.push_back(static_cast<int16_t>(col < 4 ? 0 : (col - 3) * c.rise));
        test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(10, 8, 0, 512), cells);
        SetDisplay(kReliefShowSlope, 1);
        test::FillPattern();
        DrawCurrentRelief();
        EXPECT_EQ(PixelAt(1.0f, 2.0f), PaletteColour(static_cast<uint8_t>(NumPaletteColours))) << c.rise;
        EXPECT_EQ(PixelAt(5.0f, 2.0f), PaletteColour(static_cast<uint8_t>(c.steepColour))) << c.rise;
    }
}

TEST_F(ReliefShadingTest, TheDisplayModeChoosesThePictureAndTheOverlaysAlwaysFollow) {
    // 9 x 9 cells: a file of more than 128 two-byte records, which the light shading needs.
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(9, 9, 0, 100), std::vector<int16_t>(81, 100));
    test::WriteRecordFile(Path("objects.TMP"),
                          {{op::ContourStart, 20.0f, 10.0f, 0}, {op::Point, 20.0f, 40.0f, 0}});
    ReliefObjectFile = "objects.TMP";
    ReliefObjectOverlay = true;
    std::vector<uint8_t> table(65536);
    BuildHeightColourTable(100, 0, table.data());
    const uint32_t grey = PaletteColour(table[100]);
    const uint32_t lit = PaletteColour(static_cast<uint8_t>(NumPaletteColours - 32 + HeightColourBase));
    const struct {
        uint8_t mode;
        bool drawn;
        uint32_t colour;
    } cases[] = {{0, true, grey}, {1, true, grey}, {3, true, lit}, {4, false, 0}, {200, false, 0}};
    for (const auto& c : cases) {
        SetDisplay(c.mode, 3);
        test::FillPattern();
        DrawCurrentRelief();
        const int x = test::ScreenXOf(1.0f), y = test::ScreenYOf(1.0f);
        if (c.drawn) EXPECT_EQ(test::ScreenPixel(x, y), c.colour) << +c.mode;
        else EXPECT_EQ(test::ScreenPixel(x, y), test::PatternColour(x, y)) << +c.mode;
        const int lx = test::ScreenXOf(20.0f), ly = test::ScreenYOf(25.0f);
        EXPECT_NE(test::ScreenPixel(lx, ly), test::PatternColour(lx, ly)) << "overlay in mode " << +c.mode;
    }
}

// A relief file shaded: lit only in display mode 3 with DisplayFlags 0x02, else grey with
// the colour scale times |ReliefGreyContrast| / 10.
TEST_F(ReliefShadingTest, AReliefFileIsLitOnlyWithTheFlagElseGreyWithTheContrast) {
    std::vector<int16_t> cells(81, 40);
    cells[80] = 100;  // the last cell: only copied over by the shading
    test::WriteReliefFile(Path("back.TMH"), test::Relief16Header(9, 9, 0, 100), cells);
    const uint32_t lit = PaletteColour(static_cast<uint8_t>(NumPaletteColours - 32 + HeightColourBase));
    const struct {
        uint8_t mode;
        uint8_t flags;
        int16_t contrast;
        bool lit;
    } cases[] = {{3, 0x02, 8, true}, {3, 0x00, 8, false}, {2, 0x02, -20, false}, {0, 0x02, 5, false}};
    for (const auto& c : cases) {
        SetDisplay(c.mode, 3);
        DisplayFlags = c.flags;
        ReliefGreyContrast = c.contrast;
        test::FillPattern();
        DrawReliefFileShaded(Folder() + "back.TMH");
        std::vector<uint8_t> table(65536);
        BuildHeightColourTableScaled(100, 0, table.data(), std::abs(c.contrast) / 10.0f);
        const uint32_t expected = c.lit ? lit : PaletteColour(table[40]);
        EXPECT_EQ(PixelAt(1.0f, 2.0f), expected) << +c.mode << " " << c.contrast;
    }
}

}  // namespace
}  // namespace zevo
