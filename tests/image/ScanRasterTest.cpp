/*
 * Tests drawing, zooming, previewing and picking of a one-bit raster kept row by row in Scan0.TMP,
 * with its size and resolution in a parameter section. ScanRasterTest draws on an off-screen
 * context: WriteScan lays down file and descriptor, a draw or zoom call follows, and the test
 * reads back pixels and the global view and zoom variables. ScanPickTest scripts its mouse clicks
 * before the call that takes them. The state under test is global, so both fixtures reset the
 * raster before setting area and window. File row 0 shows at the top, while world Y counts up from
 * the last row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ScreenPixels.h"
#include "core/GeneralSettings.h"
#include "core/ImageSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "image/ScanRaster.h"
#include "platform/Dc.h"
#include "support/MemoryDrawing.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/ViewScreen.h"
#include "core/Colours.h"
#include "ui/RedrawModes.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// A pixel still of this colour was not touched by the code under test; where a drawing has cleared
// the area the tests expect ViewBackgroundRgb instead.
constexpr uint32_t kBackground = 0x404040;
// Palette indexes, not colours: a set bit is expected in entry kInk and a clear bit in entry
// kPaper.
constexpr int kInk = 18;
constexpr int kPaper = 25;

using InkRule = std::function<bool(int column, int row)>;

// The view on an off-screen context: a graphics area from (30, 60) to (390, 280), 361 x
// 221 pixels, every palette entry a colour of its own, a store of factory defaults.
class ScanRasterTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetScanRaster();
        LoadParamStore();
        dc_ = test::OpenMemoryDrawing(kWidth, kHeight, static_cast<uint16_t>(NumPaletteColours + 1));
        // A fatal failure in SetUp makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 30, 60, 390, 280};
        MenuPanelLeft = 300;
        MenuPanelRect = TScreenRect{1, 300, 10, 399, 40};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
        SetViewWindow(PlateRect);
        platform::ClearDc(dc_, kBackground);
    }

    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    // The descriptor in section 8 and the raster file with `rows` rows of the picture.
    void WriteScan(int32_t width, int32_t height, int32_t dpi, const InkRule& ink, int32_t rows = -1) {
        TScanDescriptor d{};
        // The section is read first so that the fields not set here keep their stored values.
        ReadParamSection(kScanDescriptorSection, &d, sizeof d);
        d.Width = width;
        d.Height = height;
        d.Resolution = dpi;
        WriteParamSection(kScanDescriptorSection, &d, sizeof d);
        const int32_t rowBytes = width / 8;
        std::vector<uint8_t> bytes(static_cast<size_t>(rowBytes) * static_cast<size_t>(rows < 0 ? height : rows), 0);
        for (int32_t r = 0; r < (rows < 0 ? height : rows); ++r)
            for (int32_t c = 0; c < width; ++c)
                if (ink(c, r))
                    bytes[static_cast<size_t>(r * rowBytes + c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
        test::WriteFileBytes(Path("Scan0.TMP"), bytes);
        LoadScanDescriptor();
    }

    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    // Expected colours come from the loaded palette, so the checks hold for whatever colours the
    // entries have.
    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }

    platform::Dc* dc_ = nullptr;
};

// ---- Descriptor -------------------------------------------------------------------------------------

TEST_F(ScanRasterTest, TheDescriptorIsLoadedAndAWidthOfZeroDeletesTheRaster) {
    WriteScan(16, 12, 300, [](int, int) { return false; });
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 12);
    EXPECT_EQ(ScanDpi, 300);
    EXPECT_TRUE(test::PosixFileExists(Path("Scan0.TMP")));
    EXPECT_TRUE(IsScanPresent());

    // Only the width changes; the file is still there, so its removal below is the work of
    // LoadScanDescriptor.
    TScanDescriptor d{};
    ReadParamSection(kScanDescriptorSection, &d, sizeof d);
    d.Width = 0;
    WriteParamSection(kScanDescriptorSection, &d, sizeof d);
    LoadScanDescriptor();
    EXPECT_FALSE(test::PosixFileExists(Path("Scan0.TMP")));
    EXPECT_FALSE(IsScanPresent());
}

// The cases sit on both sides of each limit: a side of 4 pixels is too small in either direction,
// and a file of 3 bytes is too short where 4 are enough. The globals are set directly, without the
// descriptor, so only IsScanPresent is exercised.
TEST_F(ScanRasterTest, PresenceNeedsMoreThanFourPixelsAndThreeBytes) {
    struct Case {
        int32_t width, height;
        size_t fileBytes;
        bool present;
    } cases[] = {{8, 8, 8, true}, {8, 4, 8, false}, {4, 8, 8, false}, {8, 8, 3, false}, {8, 8, 4, true}};
    for (const Case& c : cases) {
        ScanWidth = c.width;
        ScanHeight = c.height;
        test::WriteFileBytes(Path("Scan0.TMP"), std::vector<uint8_t>(c.fileBytes, 0));
        EXPECT_EQ(IsScanPresent(), c.present) << c.width << "x" << c.height << ", " << c.fileBytes << " bytes";
    }
}

TEST_F(ScanRasterTest, PixelSizeAndExtent) {
    ScanDpi = 300;
    // The pixel size is 25.4 / dpi rounded to a 16384th: 25.4 * 16384 / 300 = 1387.2 gives 1387,
    // and at 600 dpi 693.6 gives 694. The values are exact in binary, hence EXPECT_EQ on floats.
    EXPECT_EQ(GetScanPixelSize(), 1387.0f / 16384.0f);
    ScanDpi = 600;
    EXPECT_EQ(GetScanPixelSize(), 694.0f / 16384.0f);
    ScanWidth = 2400;
    ScanHeight = 3000;
    TWorldRect extent;
    GetScanExtent(extent);
    EXPECT_EQ(extent.Op1, 10);
    // The unary plus hands EXPECT_EQ a copy of the value, because the macro binds its arguments by
    // reference. The extent is pixels times pixel size at 600 dpi: 2400 * 694 / 16384 =
    // 101.66015625.
    EXPECT_EQ(+extent.X1, 0.0f);
    EXPECT_EQ(+extent.Y1, 0.0f);
    EXPECT_EQ(+extent.X2, 101.66015625f);
    EXPECT_EQ(+extent.Y2, 127.0751953125f);
    ScanDpi = 0;  // a damaged descriptor
    EXPECT_TRUE(std::isfinite(GetScanPixelSize()));
}

TEST_F(ScanRasterTest, WholeNumberZoom) {
    ScanDpi = 300;
    const float p = GetScanPixelSize();
    struct Case {
        float z;
        int32_t factor;
        // Magnifications go down to a supported whole factor (7.2 and 6.6 to 6) and stop at 8.
        // Below 1 the factor is the whole part of 1 / z plus one: 0.5 gives 2 + 1 = 3, 0.3 gives 3
        // + 1 = 4. It is capped at 141, which zero, negative and NaN zooms also get.
        uint8_t reduced;
    } cases[] = {{1.0f, 1, 0},  {7.2f, 6, 0},  {6.6f, 6, 0},  {20.0f, 8, 0},    {0.5f, 3, 1},
                 {0.3f, 4, 1},  {0.001f, 141, 1}, {0.0f, 141, 1}, {-2.0f, 141, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 141, 1},
                 {std::numeric_limits<float>::infinity(), 8, 0}};
    for (const Case& c : cases) {
        SetScanZoom(c.z);
        EXPECT_EQ(ScanZoomFactor, c.factor) << c.z;
        EXPECT_EQ(ScanZoomReduced, c.reduced) << c.z;
        // The factor divides when the reduced flag is set and multiplies otherwise. Dividing by
        // the pixel size turns screen pixels per raster pixel into screen pixels per world unit.
        const double s = c.reduced ? 1.0 / c.factor : c.factor;
        EXPECT_FLOAT_EQ(ViewScaleX, static_cast<float>(s / p)) << c.z;
        EXPECT_EQ(ViewScaleY, ViewScaleX);
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------

TEST_F(ScanRasterTest, AMagnifiedRasterShowsEveryPixelAsABlock) {
    // The pattern shifts by two columns from row to row, so a picture drawn one row or column off
    // would not match.
    const InkRule ink = [](int c, int r) { return (c + 2 * r) % 5 == 0; };
    WriteScan(16, 16, 300, ink);
    TWorldRect extent;
    GetScanExtent(extent);
    DrawScanRegion(extent);
    // The fit gives 13.8 screen pixels per raster pixel: 8, the largest zoom.
    EXPECT_EQ(ScanZoomFactor, 8);
    EXPECT_EQ(ScanZoomReduced, 0);
    EXPECT_EQ(ViewMinX, 0.0f);
    EXPECT_EQ(ViewMinY, 0.0f);
    // 221 rows hold 27 raster rows: the 16 rows start 88 rows below the top.
    EXPECT_EQ(ScanFirstScreenRow, 60 + 88);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            for (const auto& [dx, dy] : {std::pair{0, 0}, {7, 7}, {3, 5}}) {
                const uint32_t expected = PaletteColour(ink(c, r) ? kInk : kPaper);
                ASSERT_EQ(Pixel(30 + 8 * c + dx, 148 + 8 * r + dy), expected) << c << "," << r;
            }
    // 16 columns of 8 screen pixels fill offsets 0 to 127, so offset 128 is the first one past the
    // raster.
    EXPECT_EQ(Pixel(30 + 128, 200), ViewBackgroundRgb) << "right of the raster";
    EXPECT_EQ(Pixel(100, 140), ViewBackgroundRgb) << "above the raster";
}

TEST_F(ScanRasterTest, AReducedRasterIsSampled) {
    // The checks are 7 x 5 pixels, sizes that the sampling step of 3 does not divide, so the
    // sampled columns and rows fall at varying places within them.
    const InkRule ink = [](int c, int r) { return ((c / 7) + (r / 5)) % 2 == 0; };
    WriteScan(800, 600, 300, ink);
    TWorldRect extent;
    GetScanExtent(extent);
    DrawScanRegion(extent);
    // min(361 / 800, 221 / 600) = 0.368: one screen pixel for 3 raster pixels.
    EXPECT_EQ(ScanZoomFactor, 3);
    EXPECT_EQ(ScanZoomReduced, 1);
    // 600 / 3 = 200 screen rows in an area of 221 leave 21 free rows above, since the raster sits
    // at the bottom of the area.
    EXPECT_EQ(ScanFirstScreenRow, 60 + 21);
    for (int k = 0; k < 200; k += 7)
        for (int i = 0; i <= 265; i += 5)
            ASSERT_EQ(Pixel(30 + i, 81 + k), PaletteColour(ink(3 * i, 3 * k) ? kInk : kPaper)) << i << "," << k;
    EXPECT_EQ(Pixel(30 + 267, 150), ViewBackgroundRgb) << "the width is 800 / 3 - 1 pixels past the first";
}

TEST_F(ScanRasterTest, RedrawInTheCurrentWindowStartsAtAWholeByte) {
    // Ink and paper alternate in whole bytes, the same in every row, so the colour at the left
    // edge tells which byte the drawing started with.
    const InkRule ink = [](int c, int) { return c % 16 < 8; };
    WriteScan(64, 32, 300, ink);
    const float p = GetScanPixelSize();
    ViewMinX = 13 * p;  // the window starts 13 pixels in: drawn from pixel 16
    ViewMinY = 2 * p;
    ViewMaxX = 60 * p;
    ViewMaxY = 30 * p;
    RedrawScanInView();
    // The redraw writes the rounded start back to the view, so later coordinate conversions agree
    // with the picture. The start can move either way: pixel 13 goes up to 16 here, pixel 100 goes
    // down to 96 in the picked zoom below.
    EXPECT_FLOAT_EQ(ViewMinX, 16 * p);
    EXPECT_FLOAT_EQ(ViewMinY, 2 * p);
    // Column 16 (ink) lands at the area's left edge.
    EXPECT_EQ(Pixel(31, 200), PaletteColour(kInk));
    // Eight columns further on is column 24, the first of the paper byte; the zoom factor is read
    // back rather than assumed.
    EXPECT_EQ(Pixel(30 + 8 * ScanZoomFactor + 1, 200), PaletteColour(kPaper));
}

TEST_F(ScanRasterTest, ARectangleBesideTheRasterDrawsNothing) {
    WriteScan(16, 16, 300, [](int, int) { return true; });
    const float scale = ViewScaleX, minX = ViewMinX;
    // One rectangle to the left of the raster, one below it and one with a NaN edge. Each must be
    // turned down before the view changes or the area is cleared, hence the check for the
    // untouched kBackground.
    for (TWorldRect rect : {TWorldRect{0, -50.0f, 0.0f, 0, -10.0f, 1.0f}, TWorldRect{0, 0.0f, -5.0f, 0, 1.0f, -1.0f},
                            TWorldRect{0, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, 1.0f, 1.0f}}) {
        DrawScanRegion(rect);
        EXPECT_EQ(ViewScaleX, scale);
        EXPECT_EQ(ViewMinX, minX);
        EXPECT_EQ(Pixel(200, 200), kBackground);
    }
    // A rectangle reaching in from the left is moved onto the raster.
    TWorldRect rect{0, -0.5f, 0.0f, 0, 0.5f, 1.0f};
    // DrawScanRegion changes its argument: the rectangle is shifted, not cut, so -0.5 to 0.5
    // becomes 0 to 1 and keeps its width.
    DrawScanRegion(rect);
    EXPECT_EQ(+rect.X1, 0.0f);
    EXPECT_EQ(+rect.X2, 1.0f);
    EXPECT_EQ(ViewMinX, 0.0f);
}

TEST_F(ScanRasterTest, AShortFileStopsTheDrawingAndAMissingOneDrawsNothing) {
    // The descriptor says 16 rows but the file holds rows 0 to 4. Row 4 is still drawn, row 5
    // stays background, and running out of data is not an error.
    WriteScan(16, 16, 300, [](int, int) { return true; }, 5);
    TWorldRect extent;
    GetScanExtent(extent);
    DrawScanRegion(extent);
    EXPECT_EQ(Pixel(34, 148 + 8 * 4 + 4), PaletteColour(kInk));
    EXPECT_EQ(Pixel(34, 148 + 8 * 5 + 4), ViewBackgroundRgb);
    EXPECT_EQ(CalcErrorCode, 0);

    DeleteFileIfExists(WorkFolder + "Scan0.TMP");
    DrawScanRegion(extent);
    // Unlike a short file, a missing one sets the error code. The area is cleared all the same, as
    // the ink of the previous drawing is gone.
    EXPECT_EQ(CalcErrorCode, kErrReset);
    EXPECT_EQ(Pixel(34, 150), ViewBackgroundRgb);
}

TEST_F(ScanRasterTest, ADescriptorFarLargerThanTheFileReadsOnlyWhatItShows) {
    TScanDescriptor d{};
    ReadParamSection(kScanDescriptorSection, &d, sizeof d);
    // A row would be 250,000,000 bytes and the whole raster 2.5e14, beyond 32-bit offsets, while
    // the file holds 4000 bytes. The descriptor is written by hand because WriteScan builds its
    // rows in memory.
    d.Width = 2000000000;
    d.Height = 1000000;
    d.Resolution = 300;
    WriteParamSection(kScanDescriptorSection, &d, sizeof d);
    test::WriteFileBytes(Path("Scan0.TMP"), std::vector<uint8_t>(4000, 0xFF));
    LoadScanDescriptor();
    TWorldRect extent;
    GetScanExtent(extent);
    DrawScanRegion(extent);
    EXPECT_EQ(ScanZoomReduced, 1);
    EXPECT_EQ(CalcErrorCode, 0);
    // The first row is far beyond the end of the file: nothing is drawn.
    EXPECT_EQ(Pixel(100, 200), ViewBackgroundRgb);

    // World Y 0 is the last row of the file, so this corner needs data near the far end although
    // it lies at the origin.
    TWorldRect corner{0, 0.0f, 0.0f, 0, 1.0f, 1.0f};  // the first 12 rows and columns
    DrawScanRegion(corner);
    EXPECT_EQ(ScanZoomFactor, 8);
    EXPECT_EQ(Pixel(40, 200), ViewBackgroundRgb) << "the rows at the bottom lie beyond the file";
}

TEST_F(ScanRasterTest, TheViewRefreshShowsTheScanUnderTheLayers) {
    WriteScan(16, 16, 300, [](int, int) { return true; });
    // A horizontal line at Y 0.7 across most of the scan, which is about 1.35 wide; its middle is
    // sampled below.
    std::vector<TVectorRecord> line{TVectorRecord{op::ContourStart, 0.1f, 0.7f, 0},
                                    TVectorRecord{op::Point, 1.2f, 0.7f, 0}};
    std::vector<uint8_t> bytes(line.size() * sizeof(TVectorRecord));
    // The layer file is the plain memory image of the records, and LayerRecordCount has to match
    // the number written.
    std::memcpy(bytes.data(), line.data(), bytes.size());
    test::WriteFileBytes(Path("Layer0.TMP"), bytes);
    LayerRecordCount[0] = 2;
    CurrentLayer = 0;
    DisplayFlags = 0x04;
    TWorldRect extent;
    GetScanExtent(extent);
    SetViewWindow(extent);  // zoomed to the scan
    ViewInitialised = 1;
    RefreshView(0);
    EXPECT_EQ(ViewMode, 12);
    EXPECT_EQ(ScanZoomFactor, 8) << "the view took the scan's whole zoom";
    EXPECT_EQ(Pixel(34, 152), PaletteColour(kInk));
    int16_t sx = 0, sy = 0;
    // Converted only after RefreshView, which has changed the scale to the scan's whole zoom; a
    // position worked out earlier would miss the line.
    WorldToScreen(0.6f, 0.7f, sx, sy);
    EXPECT_EQ(Pixel(sx, sy), PaletteColour(GetPenColour(0))) << "the layers over the scan";
}

// ---- Zoom commands --------------------------------------------------------------------------------

// A picture of 100 x 80 pixels (stored 104 wide, whole bytes) in an area of 560 x 330:
// the fit of 4.1 is held at 4.
TEST_F(ScanRasterTest, ZoomToScanShowsASmallRasterAtFour) {
    test::CloseMemoryDrawing(dc_);
    // The new context replaces the one from SetUp in dc_, so TearDown closes this one.
    dc_ = test::OpenMemoryDrawing(600, 400, static_cast<uint16_t>(NumPaletteColours + 1));
    ASSERT_NE(dc_, nullptr);
    GraphicArea = TScreenRect{1, 30, 60, 589, 389};
    // Columns 100 to 103 only fill the last byte and stay paper; the pixel checks stop before
    // them.
    const InkRule ink = [](int c, int r) { return c < 100 && (c / 3 + r / 2) % 2 == 0; };
    WriteScan(104, 80, 300, ink);
    ZoomToScan();
    EXPECT_EQ(ScanZoomFactor, 4);
    EXPECT_EQ(ScanZoomReduced, 0);
    const float p = GetScanPixelSize();
    EXPECT_EQ(ViewMinX, 0.0f);
    EXPECT_EQ(ViewMinY, 0.0f);
    // The view spans the distance from the first to the last screen pixel, 589 - 30 = 559, one
    // less than the number of columns.
    EXPECT_FLOAT_EQ(ViewMaxX, 559 * p / 4);
    EXPECT_FLOAT_EQ(ViewMaxY, 329 * p / 4);
    // 330 rows hold 82 raster rows: the 80 start 2 raster rows (8 screen rows) down.
    EXPECT_EQ(ScanFirstScreenRow, 68);
    for (int r = 0; r < 80; r += 7)
        for (int c = 0; c < 100; c += 9)
            ASSERT_EQ(Pixel(30 + 4 * c + 3, 68 + 4 * r + 2), PaletteColour(ink(c, r) ? kInk : kPaper)) << c << "," << r;
}

TEST_F(ScanRasterTest, ZoomToScanWithoutARasterOnlyClearsTheArea) {
    // A colour of its own first, so that finding ViewBackgroundRgb shows the area was really
    // painted.
    platform::ClearDc(dc_, 0x123456);
    ZoomToScan();
    EXPECT_EQ(Pixel(200, 200), ViewBackgroundRgb);
    EXPECT_EQ(ScanZoomFactor, 1);
}

// Each zoom-out shows three times the window around its centre: 1/2, 1/6, 1/18, 1/54 of a
// raster far larger than the file (only the rows in view are read).
TEST_F(ScanRasterTest, ZoomingOutTriplesTheWindow) {
    WriteScan(60000, 40000, 300, [](int, int) { return true; }, 8);
    const float p = GetScanPixelSize();
    // 720 x 300 pixels in 361 x 221: the width decides with 0.501, and 1 / 0.501 is cut to 1, plus
    // 1 gives the reduction of 2. At 1/54 the window is about 19,400 x 11,900 pixels, still inside
    // the raster, so no edge moves the centre.
    TWorldRect rect{0, 30000 * p, 20000 * p, 0, 30720 * p, 20300 * p};
    DrawScanRegion(rect);
    ASSERT_EQ(ScanZoomFactor, 2);
    ASSERT_EQ(ScanZoomReduced, 1);
    for (const int32_t factor : {6, 18, 54}) {
        SCOPED_TRACE(factor);
        // Taken before the zoom, since ZoomScanView overwrites the window. The differences are
        // formed in double so that the subtraction adds no float rounding.
        const double width = double{ViewMaxX} - ViewMinX, height = double{ViewMaxY} - ViewMinY;
        const double cx = (double{ViewMinX} + ViewMaxX) / 2;
        ZoomScanView(false);
        EXPECT_EQ(ScanZoomFactor, factor);
        EXPECT_EQ(ScanZoomReduced, 1);
        EXPECT_NEAR((double{ViewMaxX} - ViewMinX) / width, 3.0, 1e-3);
        EXPECT_NEAR((double{ViewMaxY} - ViewMinY) / height, 3.0, 1e-3);
        // One screen pixel covers factor raster pixels, so the tolerance is four screen pixels at
        // the new zoom. It leaves room for starting at a whole byte.
        EXPECT_NEAR((double{ViewMinX} + ViewMaxX) / 2, cx, 4 * factor * p) << "the centre stays";
    }
}

// A window past the raster's top right corner: every zoom-out starts at least 10 pixels
// before the right and the top edge, the byte rounding of the start included.
TEST_F(ScanRasterTest, ZoomingOutNeverStartsWithinTenPixelsOfTheEdges) {
    WriteScan(2000, 1500, 300, [](int c, int r) { return (c + r) % 3 == 0; });
    const float p = GetScanPixelSize();
    TWorldRect rect{0, 1996 * p, 1497 * p, 0, 2040 * p, 1530 * p};
    DrawScanRegion(rect);
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // 1990 and 1490 are the raster's 2000 x 1500 less 10. The checks come before each
        // zoom-out, so the first pass covers the window left by DrawScanRegion itself.
        EXPECT_LE(ViewMinX, 1990 * p);
        EXPECT_LE(ViewMinY, 1490 * p);
        EXPECT_GE(ViewMinX, 0.0f);
        EXPECT_GE(ViewMinY, 0.0f);
        ZoomScanView(false);
    }
}

TEST_F(ScanRasterTest, ZoomScanViewWithoutARasterDoesNothing) {
    const float minX = ViewMinX, maxX = ViewMaxX;
    ZoomScanView(false);
    EXPECT_EQ(ViewMinX, minX);
    EXPECT_EQ(ViewMaxX, maxX);
}

// ---- Preview ------------------------------------------------------------------------------------

TEST_F(ScanRasterTest, DrawScanPixelRowExpandsBitsUpToTheRowWidth) {
    std::vector<uint8_t> display(sizeof(TRasterHeader) + 12, 0);
    // The row width of 10 pixels comes from the header at the front of the display buffer; the
    // pixel bytes follow it.
    const TRasterHeader header{10, 1};
    std::memcpy(display.data(), &header, sizeof header);
    const uint8_t bits[] = {0xFF, 0xA5, 0xC0};
    // The third argument counts bytes from 1: with 2 the 0xFF is skipped, and the ten pixels are
    // 0xA5 (10100101) and the top two bits of 0xC0.
    DrawScanPixelRow(1, 100, 2, display, bits);
    const int expected[] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(Pixel(30 + k, 100), PaletteColour(expected[k] ? kInk : kPaper)) << k;
    EXPECT_EQ(Pixel(40, 100), kBackground) << "the row ends at its width";
    DrawScanPixelRow(1, 60, 2, display, bits);
    EXPECT_EQ(Pixel(30, 60), kBackground) << "nothing on the area's top row";
}

// 400 x 900 pixels into an area of 361 x 221 (preview 48 bytes, 301 rows): the rows
// decide, 900 div 301 = 2, plus 1: every third row, sampled.
TEST_F(ScanRasterTest, PreviewAllScanRowsChoosesTheZoomOfTheWholeRaster) {
    // Set before PrepareScanPreview, which sizes the preview: 301 rows is one more than this
    // height.
    ScreenHeight = 300;
    const InkRule ink = [](int c, int r) { return (c / 4 + r / 6) % 2 == 0; };
    WriteScan(400, 900, 300, ink);
    PrepareScanPreview();
    // 361 pixels need 46 bytes, and 48 is the next multiple of four.
    EXPECT_EQ(ScanPreviewBytes, 48);
    EXPECT_EQ(ScanPreviewRows, 301);
    PreviewAllScanRows(400, 900);
    EXPECT_EQ(ScanZoomFactor, 3);
    EXPECT_EQ(ScanZoomReduced, 1);
    EXPECT_EQ(ScanFirstScreenRow, 0);
    // Preview row i div 3 at screen row 60 + i div 3, pixel k sampling raster pixel 3k;
    // 400 x 8 / 8 / 3 - 1 = 132 pixels wide.
    for (int k = 1; k < 220; k += 11)
        for (int x = 0; x < 132; x += 5)
            ASSERT_EQ(Pixel(30 + x, 60 + k), PaletteColour(ink(3 * x, 3 * k) ? kInk : kPaper)) << x << "," << k;
    EXPECT_EQ(Pixel(30 + 132, 100), kBackground);

    // A picture that fits is previewed 1:1.
    platform::ClearDc(dc_, kBackground);
    WriteScan(64, 40, 300, ink);
    // The sizes from the earlier PrepareScanPreview still apply. Row r lands at 60 + r: the
    // preview starts at the top of the area, where DrawScanRegion puts a small raster at the
    // bottom.
    PreviewAllScanRows(64, 40);
    EXPECT_EQ(ScanZoomFactor, 1);
    EXPECT_EQ(ScanZoomReduced, 0);
    for (int r = 1; r < 40; r += 3)
        for (int c = 0; c < 64; c += 5)
            ASSERT_EQ(Pixel(30 + c, 60 + r), PaletteColour(ink(c, r) ? kInk : kPaper)) << c << "," << r;
}

// A short file previews the rows it holds and stops.
TEST_F(ScanRasterTest, PreviewScanFileStopsAtTheEndOfTheFile) {
    ScreenHeight = 300;
    WriteScan(64, 40, 300, [](int, int) { return true; }, 10);
    PrepareScanPreview();
    PreviewAllScanRows(64, 40);
    EXPECT_EQ(Pixel(35, 60 + 9), PaletteColour(kInk));
    // The row after the last one read keeps the colour from SetUp, so the preview does not clear
    // the rest of the area.
    EXPECT_EQ(Pixel(35, 60 + 10), kBackground);
}

// ---- Picking a rectangle -------------------------------------------------------------------------

// The program's window with a 400 x 300 raster shown at 1:1 from (0, 0); corners are
// clicked at world points.
class ScanPickTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetScanRaster();
        test::SetUpDialogScreen();
        GraphicArea = TScreenRect{1, 40, 52, 847, 700};
        ScanWidth = 400;
        ScanHeight = 300;
        ScanDpi = 300;
        // 400 / 8 = 50 bytes for each of the 300 rows. The size globals are set directly, so the
        // descriptor section plays no part here.
        test::WriteFileBytes(Path("Scan0.TMP"), std::vector<uint8_t>(50 * 300, 0x0F));
        // The resolution must be set before this call, which derives the view scale from the pixel
        // size, and the window limits below need that scale.
        SetScanZoom(1.0f);
        ViewMinX = 0;
        ViewMinY = 0;
        ViewMaxX = (GraphicArea.X2 - GraphicArea.X1) / ViewScaleX;
        ViewMaxY = (GraphicArea.Y2 - GraphicArea.Y1) / ViewScaleY;
        p_ = GetScanPixelSize();
        script::SetDeliverOnWait(true);
    }
    // Takes raster pixels, fractions allowed, with y counted up from the bottom; p_ turns them
    // into world units.
    void ClickAtPixel(float x, float y, script::Button b = script::Button::Left) {
        script::Click(b, test::ScreenXOf(x * p_), test::ScreenYOf(y * p_));
    }
    float p_ = 0;
};

// Corners between pixels are snapped to the nearest pixel edge and clamped to the raster.
TEST_F(ScanPickTest, ThePickedRectangleIsSnappedToWholePixelsAndClampedToTheRaster) {
    ClickAtPixel(20.3f, 30.8f);
    ClickAtPixel(450.0f, 120.2f);
    TWorldRect rect{};
    bool picked = false;
    PickScanRectangle(rect, picked);
    ASSERT_TRUE(picked);
    EXPECT_FLOAT_EQ(rect.X1, 20 * p_);
    EXPECT_FLOAT_EQ(rect.Y1, 31 * p_);
    // The corner at 450 lies past the right edge and is clamped to the width of 400, while 120.2
    // snaps down to 120.
    EXPECT_FLOAT_EQ(rect.X2, 400 * p_);
    EXPECT_FLOAT_EQ(rect.Y2, 120 * p_);
}

TEST_F(ScanPickTest, ARectangleBesideTheRasterIsNotPicked) {
    ClickAtPixel(410.0f, 30.0f);
    ClickAtPixel(450.0f, 120.0f);
    TWorldRect rect{};
    // Starts as true to show that the pick writes the flag. Both X values, 410 and 450, clamp to
    // 400, which leaves no width.
    bool picked = true;
    PickScanRectangle(rect, picked);
    EXPECT_FALSE(picked) << "nothing is left of it after the clamp";
}

// The zoom to a picked rectangle shows it; a cancelled pick leaves the view.
TEST_F(ScanPickTest, ZoomScanViewShowsThePickedRectangle) {
    // The right button cancels the pick.
    ClickAtPixel(100.0f, 100.0f, script::Button::Right);
    const float minX = ViewMinX, maxX = ViewMaxX;
    ZoomScanView(true);
    EXPECT_EQ(ViewMinX, minX);
    EXPECT_EQ(ViewMaxX, maxX);

    ClickAtPixel(100.0f, 100.0f);
    ClickAtPixel(200.0f, 150.0f);
    ZoomScanView(true);
    // 100 x 50 pixels into 808 x 649 screen pixels: 8 per pixel.
    EXPECT_EQ(ScanZoomFactor, 8);
    EXPECT_EQ(ScanZoomReduced, 0);
    EXPECT_FLOAT_EQ(ViewMinX, 96 * p_) << "from the byte column of pixel 100";
    EXPECT_FLOAT_EQ(ViewMinY, 100 * p_);
}

}  // namespace
}  // namespace zevo
