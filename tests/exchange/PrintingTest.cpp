// Printing and picture export: printouts go to QPrinter's PDF output, which pdftoppm turns
// into a grey raster at 300 dpi that the tests measure; pictures are looked at with
// ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "exchange/FilledDrawing.h"
#include "exchange/Printing.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr double kDpi = 300.0;
constexpr double kPixelsPerMm = kDpi / 25.4;

TVectorRecord Rec(uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0}; }

std::vector<TVectorRecord> Square(float x1, float y1, float x2, float y2) {
    return {Rec(11, x1, y1), Rec(10, x2, y1), Rec(10, x2, y2), Rec(10, x1, y2), Rec(10, x1, y1)};
}

// A grey raster (binary PGM of 8 bits).
struct Raster {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Dark(int x, int y) const { return At(x, y) < 128; }
};

// The pixels of a binary PGM ("P5", channels 1) or PPM ("P6", channels 3) of 8 bits per
// component, with its size; nothing when the file is not that.
std::vector<uint8_t> ReadNetpbm(const std::string& path, int channels, int& width, int& height) {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    std::string header(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream in(header);
    std::string magic;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    const size_t start = static_cast<size_t>(in.tellg()) + 1;
    if (magic != (channels == 1 ? "P5" : "P6") || maxValue != 255 ||
        bytes.size() < start + static_cast<size_t>(width) * height * channels)
        return {};
    return {bytes.begin() + static_cast<ptrdiff_t>(start), bytes.end()};
}

Raster ReadPgm(const std::string& path) {
    Raster r;
    r.pixels = ReadNetpbm(path, 1, r.width, r.height);
    return r.pixels.empty() ? Raster{} : r;
}

// A colour raster (binary PPM of 8 bits per component); At gives 0xRRGGBB.
struct ColourRaster {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint32_t At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return (static_cast<uint32_t>(pixels[i]) << 16) | (static_cast<uint32_t>(pixels[i + 1]) << 8) | pixels[i + 2];
    }
};

ColourRaster ReadPpm(const std::string& path) {
    ColourRaster r;
    r.pixels = ReadNetpbm(path, 3, r.width, r.height);
    return r.pixels.empty() ? ColourRaster{} : r;
}

// The bounding box of the dark pixels.
struct Box {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};
Box DarkBox(const Raster& r) {
    Box b;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (r.Dark(x, y)) {
                b.x1 = std::min(b.x1, x);
                b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x);
                b.y2 = std::max(b.y2, y);
            }
    return b;
}

class PrintingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        LoadParamStore();
        PlateRect.X1 = 0;
        PlateRect.Y1 = 0;
        PlateRect.X2 = 100;
        PlateRect.Y2 = 50;
        TScreenSettings s = Section3();
        s.PrintFit = 'N';
        s.PrintKind = 'N';
        s.PrintFrame = 'N';
        s.PrintFooter = 'N';
        s.PrintMargin = 0;
        s.PrintColouredPens = 'J';
        s.PrintLineWidth = 1;
        Store(s);
    }
    static TScreenSettings Section3() {
        TScreenSettings s{};
        ReadParamSection(kScreenSection, &s, sizeof s);
        return s;
    }
    static void Store(const TScreenSettings& s) { WriteParamSection(kScreenSection, &s, sizeof s); }
    static void UseKind(char kind) {
        TScreenSettings s = Section3();
        s.PrintKind = kind;
        Store(s);
    }

    // PrintDrawing of the records into a PDF (the settings form accepted with F1), as a
    // raster at 300 dpi.
    Raster Printed(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path(kActiveObjectsFile), records);
        script::PressKey(platform::VK_F1);
        script::PrintAnswer(Path("PRINT.PDF"));
        PrintDrawing();
        EXPECT_TRUE(script::BoxesShown().empty());
        return Rasterised("PRINT.PDF");
    }
    // The same printout in colour.
    ColourRaster RasterisedInColour(const std::string& pdf) {
        const test::ToolRun run =
            test::RunTool({"pdftoppm", "-r", "300", "-singlefile", Path(pdf), Path("colour")});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return ReadPpm(Path("colour.ppm"));
    }
    Raster Rasterised(const std::string& pdf) {
        const test::ToolRun run =
            test::RunTool({"pdftoppm", "-r", "300", "-gray", "-singlefile", Path(pdf), Path("page")});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return ReadPgm(Path("page.pgm"));
    }
};

TEST_F(PrintingTest, AtOneToOneASquareMeasuresItsSizeInTheMiddleOfThePage) {
    const Raster page = Printed(Square(30, 5, 70, 45));
    ASSERT_GT(page.width, 0);
    const Box b = DarkBox(page);
    ASSERT_GE(b.x2, 0);
    EXPECT_NEAR((b.x2 - b.x1 + 1) / kPixelsPerMm, 40.0, 0.3);
    EXPECT_NEAR((b.y2 - b.y1 + 1) / kPixelsPerMm, 40.0, 0.3);
    // The plate's centre is the page's centre.
    EXPECT_NEAR((b.x1 + b.x2) / 2.0 / kPixelsPerMm, page.width / 2.0 / kPixelsPerMm, 0.5);
    EXPECT_NEAR((b.y1 + b.y2) / 2.0 / kPixelsPerMm, page.height / 2.0 / kPixelsPerMm, 0.5);
    // Lines, not areas: the middle stays white.
    EXPECT_FALSE(page.Dark((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2));
}

TEST_F(PrintingTest, FilledKindFillsARingAndLeavesItsHoleWhite) {
    UseKind('J');
    std::vector<TVectorRecord> ring = Square(30, 5, 70, 45);
    const std::vector<TVectorRecord> hole = Square(40, 15, 60, 35);
    ring.insert(ring.end(), hole.begin(), hole.end());
    const Raster page = Printed(ring);
    const Box b = DarkBox(page);
    ASSERT_GE(b.x2, 0);
    const int cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
    EXPECT_FALSE(page.Dark(cx, cy));                                                 // the hole
    EXPECT_TRUE(page.Dark(cx, cy + static_cast<int>(std::lround(15 * kPixelsPerMm))));  // the ring
    EXPECT_TRUE(page.Dark(cx - static_cast<int>(std::lround(15 * kPixelsPerMm)), cy));
    EXPECT_NEAR((b.x2 - b.x1 + 1) / kPixelsPerMm, 40.0, 0.3);
}

// Kind 'B' draws with the tool of the current layer: layer 1 cuts with tool 1, a
// cylinder of 1 mm radius at its depth, in the layer's pen colour. The same line printed
// as a hairline (kind 'N') shows where the line lies and how many pixels a millimetre is.
TEST_F(PrintingTest, TheToolKindDrawsALineInTheCuttingWidthOfTheLayersTool) {
    TToolRecord tool{};
    InitToolRecord(tool, 0);
    tool.FEt = 1.0f;
    tool.FrS = 1.0f;
    tool.SnR = 2.0f;
    StoreToolRecord(tool, 1);
    CurrentLayer = 1;
    const std::vector<TVectorRecord> line = {Rec(11, 30, 25), Rec(10, 70, 25)};
    const Box hairline = DarkBox(Printed(line));
    ASSERT_GE(hairline.x2, 0);
    const double pixelsPerMm = (hairline.x2 - hairline.x1) / 40.0;
    const int radius = static_cast<int>(pixelsPerMm);  // the cutting radius, truncated to pixels

    UseKind('B');
    const Raster page = Printed(line);
    const Box b = DarkBox(page);
    ASSERT_GE(b.x2, 0) << "nothing drawn";
    // Twice the cutting radius wide, with round ends beyond the line's ends.
    EXPECT_NEAR(b.y2 - b.y1 + 1, 2 * radius + 1, 2);
    EXPECT_NEAR(b.x1, hairline.x1 - radius, 2);
    EXPECT_NEAR(b.x2, hairline.x2 + radius, 2);
    EXPECT_NEAR(b.y1 + b.y2, 2 * hairline.y1, 2);
    // Filled across its width.
    for (int y = b.y1 + 2; y <= b.y2 - 2; ++y) EXPECT_TRUE(page.Dark((b.x1 + b.x2) / 2, y)) << y;
    // In the pen colour of layer 1: entry 6 of the default palette, brown (42, 21, 0) in
    // six-bit components.
    const ColourRaster colour = RasterisedInColour("PRINT.PDF");
    ASSERT_EQ(colour.width, page.width);
    const uint32_t middle = colour.At((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    EXPECT_NEAR(middle >> 16, 171, 2) << std::hex << middle;
    EXPECT_NEAR((middle >> 8) & 0xFF, 87, 2) << std::hex << middle;
    EXPECT_NEAR(middle & 0xFF, 3, 2) << std::hex << middle;
}

struct GapCase {
    const char* name;
    float gap;
    bool filled;
};
class PrintGapTest : public PrintingTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(PrintGapTest, AContourIsFilledOnlyWhenItsEndMeetsItsStart) {
    UseKind('J');
    std::vector<TVectorRecord> square = Square(30, 5, 70, 45);
    square.back().X += GetParam().gap;
    const Raster page = Printed(square);
    const Box b = DarkBox(page);
    ASSERT_GE(b.x2, 0);
    EXPECT_EQ(page.Dark((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2), GetParam().filled);
}

INSTANTIATE_TEST_SUITE_P(Table, PrintGapTest,
                         ::testing::Values(GapCase{"Closed", 0.0008f, true}, GapCase{"Open", 0.002f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An Escape confirmed while the first colour is filled stops the whole filled drawing:
// the square of the second colour stays as empty as the plate between the squares.
TEST_F(PrintingTest, EscapeInAFillStopsTheFilledDrawing) {
    std::vector<TVectorRecord> records = {Rec(128, 1, 0)};
    const std::vector<TVectorRecord> first = Square(10, 5, 45, 45);
    const std::vector<TVectorRecord> second = Square(55, 5, 90, 45);
    records.insert(records.end(), first.begin(), first.end());
    records.push_back(Rec(128, 2, 0));
    records.insert(records.end(), second.begin(), second.end());
    test::WriteRecordFile(Path("FILL.TMP"), records);

    platform::Dc* dc = test::OpenMemoryDrawing(400, 200, 256);
    ASSERT_NE(dc, nullptr);
    GraphicArea = TScreenRect{1, 0, 0, 400, 200};
    SetPrintTransform(PlateRect);  // about 4 pixels a millimetre: the first fill is polled
    FillRectangleRgb(0, 0, 399, 199, kRgbWhite);
    script::SetDeliverOnWait(false);  // the key waits for the first poll of the fill
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);  // the abort question
    DrawVectorFileFilled(Path("FILL.TMP"), false);
    const auto pixel = [](float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return GetPixelColourNumber(sx, sy);
    };
    const int firstTop = pixel(27.5f, 44), secondMiddle = pixel(72.5f, 25), between = pixel(50, 25);
    test::CloseMemoryDrawing(dc);

    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_NE(firstTop, between);  // the first square was filled from its top until the stop
    EXPECT_EQ(secondMiddle, between);
}

TEST_F(PrintingTest, TheMillDrawingPrintsTheGivenFileFromTheLowerLeftCorner) {
    test::WriteRecordFile(Path(kActiveObjectsFile), Square(0, 0, 1, 1));
    test::WriteRecordFile(Path("MILL.TMP"), {Rec(11, 10, 10), Rec(10, 50, 10)});
    script::PrintAnswer(Path("MILL.PDF"));
    PrintMillDrawing("MILL.TMP", false);
    const Raster page = Rasterised("MILL.PDF");
    const Box b = DarkBox(page);
    ASSERT_GE(b.x2, 0);
    EXPECT_NEAR(b.x1 / kPixelsPerMm, 10.0, 0.2);
    EXPECT_NEAR((b.x2 - b.x1 + 1) / kPixelsPerMm, 40.0, 0.3);
    EXPECT_NEAR((page.height - b.y1) / kPixelsPerMm, 10.0, 0.2);
}

TEST_F(PrintingTest, TheMillDrawingLooksAtTheFileItIsGiven) {
    test::WriteRecordFile(Path(kActiveObjectsFile), Square(0, 0, 1, 1));
    test::WriteRecordFile(Path("MILL.TMP"), {Rec(11, 10, 10)});
    PrintMillDrawing("MILL.TMP", false);  // no dialog is asked for: the script holds no answer
    EXPECT_FALSE(test::PosixFileExists(Path("MILL.PDF")));
    // Calculated paths of one record do not stop the printout of a given drawing.
    test::WriteRecordFile(Path(kActiveObjectsFile), {Rec(11, 0, 0)});
    test::WriteRecordFile(Path("MILL.TMP"), {Rec(11, 10, 10), Rec(10, 50, 10)});
    script::PrintAnswer(Path("MILL.PDF"));
    PrintMillDrawing("MILL.TMP", false);
    EXPECT_TRUE(test::PosixFileExists(Path("MILL.PDF")));
}

TEST_F(PrintingTest, APrinterThatCannotBeUsedSaysSo) {
    test::WriteRecordFile(Path(kActiveObjectsFile), Square(0, 0, 1, 1));
    script::PushBoxAnswer(platform::IDOK);
    PrintMillDrawing(kActiveObjectsFile, true);  // no printer chosen, none to default to
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("-1"), std::string::npos);
    TPrintPage page;
    EXPECT_EQ(BeginPrintDocument(page), -1);
}

TEST_F(PrintingTest, APictureIsFittedByThePlateHeight) {
    TScreenSettings s = Section3();
    s.BitmapWidth = 1000;
    s.BitmapHeight = 100;
    Store(s);
    test::WriteRecordFile(Path("PATHS.TMP"), Square(0, 0, 100, 50));
    script::FileDialogAccept(Path("PLATE.GIF"));
    script::PressKey(platform::VK_F1);
    ExportBitmapImage("PATHS.TMP");
    const test::ToolRun run = test::RunTool({"identify", "-format", "%m %wx%h", Path("PLATE.GIF")});
    EXPECT_EQ(run.output, "GIF 1000x100");
    // The plate's outline: (100 - 8) / 50 pixels per mm, its lower left corner at the
    // bitmap's lower left corner.
    const test::ToolRun trim = test::RunTool({"convert", Path("PLATE.GIF"), "-trim", "-format", "%w %h %X", "info:"});
    std::istringstream sizes(trim.output);
    int w = 0, h = 0;
    sizes >> w >> h;
    EXPECT_NEAR(w, 184, 2) << trim.output;
    EXPECT_NEAR(h, 92, 2) << trim.output;
}

}  // namespace
}  // namespace zevo
