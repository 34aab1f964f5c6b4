/*
 * Checks how BMP, GIF and JPEG files become grey or index rasters, how they are drawn scaled into
 * a box, and how a GIF is converted to a BMP. MakeBmp builds small BMP files from a BmpSpec, byte
 * by byte, so that a case can fix pixel format, masks, palette and row order; fixtures and a
 * Python script supply files from other writers. The loader tests compare raster values with greys
 * worked out from 30 red + 59 green + 11 blue. The drawing tests render into a memory device
 * context that the fixture installs as DrawDC, and read single pixels back.
 */
#include "core/ProgramState.h"
#include "ui/Pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Images.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

using platform::ImageError;

// ---- A BMP writer for the cases: rows given top row first ------------------------------

struct BmpSpec {
    // The cases fill this struct by position, so the order of the fields must not change without
    // changing them too.
    int32_t width = 1;
    int32_t height = 1;  // negative: stored top-down
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;            // red, green, blue for BI_BITFIELDS
    std::vector<std::vector<uint8_t>> palette;  // red, green, blue
    // Bytes are given as the file stores them, blue, green, red for 24 bit, and without the
    // padding, which MakeBmp adds.
    std::vector<std::vector<uint8_t>> rows; // raw bytes of each row, top row first
};

// BMP numbers are little-endian: 0x7C00 is written as the bytes 00 7C.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Lays out file header (14 bytes), info header (40 bytes), masks, palette and pixels in that
// order. A spec with fewer rows than its height says makes rows.at throw.
std::vector<uint8_t> MakeBmp(const BmpSpec& spec) {
    const int32_t rows = spec.height < 0 ? -spec.height : spec.height;
    // Rows are padded to a multiple of 4 bytes: 2 pixels of 24 bits are 48 bits, (48 + 31) / 32 =
    // 2 words, so 8 bytes for 6 bytes of data.
    const uint32_t stride = ((static_cast<uint32_t>(spec.width) * spec.bitCount + 31) / 32) * 4;
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t j = spec.height < 0 ? i : rows - 1 - i;  // bottom row first unless top-down
        std::vector<uint8_t> row = spec.rows.at(static_cast<size_t>(j));
        row.resize(stride, 0);
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    // Masks and palette entries take 4 bytes each, so a full palette of 256 colours moves the
    // pixels to offset 54 + 1024 = 1078.
    const uint32_t extra = 4 * static_cast<uint32_t>(spec.masks.size() + spec.palette.size());
    const uint32_t offset = 14 + 40 + extra;
    std::vector<uint8_t> out = {'B', 'M'};
    Put32(out, offset + static_cast<uint32_t>(pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(spec.width));
    // A negative height passes through the cast as two's complement, which is how the format marks
    // a file stored top-down.
    Put32(out, static_cast<uint32_t>(spec.height));
    Put16(out, 1);
    Put16(out, spec.bitCount);
    Put32(out, spec.compression);
    Put32(out, static_cast<uint32_t>(pixels.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, static_cast<uint32_t>(spec.palette.size()));
    Put32(out, 0);
    for (uint32_t m : spec.masks) Put32(out, m);
    // The palette is given as red, green, blue, but the file wants blue, green, red and a zero
    // byte.
    for (const auto& c : spec.palette) out.insert(out.end(), {c[2], c[1], c[0], 0});
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Packs 16-bit pixels into the bytes of one row; MakeBmp pads them.
std::vector<uint8_t> Row16(std::initializer_list<uint16_t> pixels) {
    std::vector<uint8_t> row;
    for (uint16_t p : pixels) Put16(row, p);
    return row;
}

// Copies one raster row into a vector, so that a failed comparison prints the whole row.
std::vector<uint16_t> RowOf(const TGreyRaster& raster, int32_t j) {
    return std::vector<uint16_t>(raster.Row(j), raster.Row(j) + raster.width);
}

class PicturesTest : public test::ProgramFolderTest {
protected:
    void WritePicture(const std::string& name, const std::vector<uint8_t>& bytes) {
        test::WriteFileBytes(Path(name), bytes);
    }
};

// ---- Grey values by pixel format ------------------------------------------------------

struct GreyCase {
    const char* name;
    BmpSpec spec;
    // 0 asks for greys from 0 to 255, 1 for the hundredfold up to 25500. The cases show that only
    // 24-bit pictures follow it; 15 and 16 bit, 1 bit and palette pictures give the same scale
    // either way.
    int32_t scaleFlag;
    std::vector<uint16_t> row0;  // empty: no raster
    // The value expected in CalcErrorCode. It is separate from the loader's return value, which is
    // None for these cases, even where no raster results.
    int32_t errorCode;
};

std::vector<GreyCase> GreyCases() {
    const std::vector<std::vector<uint8_t>> twoColours = {{200, 0, 0}, {0, 0, 200}};
    std::vector<std::vector<uint8_t>> sixteen(16, std::vector<uint8_t>{0, 0, 0});
    sixteen[3] = {100, 150, 200};  // 30*100 + 59*150 + 11*200 = 14,050: grey 140
    sixteen[15] = {255, 255, 255};
    std::vector<std::vector<uint8_t>> full(256, std::vector<uint8_t>{0, 0, 0});
    full[7] = {10, 20, 30};  // 1,810: grey 18
    full[200] = {255, 0, 0};  // 7,650: grey 76
    // Worked examples: a 5-bit field of 31 counts as 31 * 8 = 248, so full red gives 30 * 248 =
    // 7440, undivided whatever the flag. A 6-bit green field of 63 counts as 63 * 4 = 252. In the
    // 1-bit case 0xA0 is 10100000 and 0x40 is 01000000, read from the highest bit, so pixels 0, 2
    // and 9 are white. Unknown masks leave the raster empty without an error code, while 32 bit
    // sets one.
    return {
        {"white and black 24 bit, byte scale", {2, 1, 24, 0, {}, {}, {{255, 255, 255, 0, 0, 0}}}, 0, {255, 0}, 0},
        {"white and black 24 bit, hundredfold", {2, 1, 24, 0, {}, {}, {{255, 255, 255, 0, 0, 0}}}, 1, {25500, 0}, 0},
        {"24 bit blue, green, red order", {1, 1, 24, 0, {}, {}, {{30, 20, 10}}}, 1, {30 * 10 + 59 * 20 + 11 * 30}, 0},
        {"15 bit red field full, flag 0", {2, 1, 16, 0, {}, {}, {Row16({0x7C00, 0x001F})}}, 0, {7440, 11 * 248}, 0},
        {"15 bit red field full, flag 1", {1, 1, 16, 0, {}, {}, {Row16({0x7C00})}}, 1, {7440}, 0},
        {"15 bit in bit fields", {1, 1, 16, 3, {0x7C00, 0x03E0, 0x001F}, {}, {Row16({0x03E0})}}, 0, {59 * 248}, 0},
        {"16 bit red and green fields",
         {2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {Row16({0xF800, 0x07E0})}},
         0,
         {7440, 59 * 252},
         0},
        {"16 bit with other masks", {1, 1, 16, 3, {0x0F00, 0x00F0, 0x000F}, {}, {Row16({0x0FFF})}}, 0, {}, 0},
        {"1 bit ignores its palette", {10, 1, 1, 0, {}, twoColours, {{0xA0, 0x40}}}, 0,
         {255, 0, 255, 0, 0, 0, 0, 0, 0, 255}, 0},
        {"4 bit high nibble left", {3, 1, 4, 0, {}, sixteen, {{0x3F, 0x00}}}, 1, {140, 255, 0}, 0},
        {"8 bit palette grey", {3, 1, 8, 0, {}, full, {{7, 200, 0}}}, 1, {18, 76, 0}, 0},
        {"32 bit gives no grey raster", {1, 1, 32, 0, {}, {}, {{1, 2, 3, 4}}}, 0, {}, kErrPictureFormat},
    };
}

TEST_F(PicturesTest, GreyRasterFollowsThePixelFormatOfTheFileHeader) {
    for (const GreyCase& c : GreyCases()) {
        SCOPED_TRACE(c.name);
        // The loader sets this global only on an error, so a code left over from the 32-bit case
        // would otherwise spoil a later one.
        CalcErrorCode = 0;
        WritePicture("case.bmp", MakeBmp(c.spec));
        TGreyRaster raster;
        EXPECT_EQ(LoadBmpAsGreyRaster("case.bmp", c.scaleFlag, raster), ImageError::None);
        EXPECT_EQ(CalcErrorCode, c.errorCode);
        // No raster means that width and height are 0 as well, not just that the values are
        // missing.
        if (c.row0.empty()) {
            EXPECT_TRUE(raster.Empty());
            EXPECT_EQ(raster.width, 0);
            EXPECT_EQ(raster.height, 0);
            continue;
        }
        ASSERT_EQ(raster.width, c.spec.width);
        ASSERT_EQ(raster.height, 1);
        EXPECT_EQ(RowOf(raster, 0), c.row0);
    }
}

// Pictures written by another program (ImageMagick), so that reader and cases do not
// share one idea of the format.
TEST_F(PicturesTest, FilesOfAnotherWriterGiveTheGreyRules) {
    TGreyRaster raster;
    for (const char* name : {"red-15bit.bmp", "red-16bit.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(LoadBmpAsGreyRaster(test::FixturePath(std::string("pictures/") + name), 0, raster),
                  ImageError::None);
        ASSERT_EQ(raster.width, 7);
        ASSERT_EQ(raster.height, 3);
        // 7440 is 30 * 248, the same for 15 and 16 bit because red has five bits in both.
        for (uint16_t v : raster.values) EXPECT_EQ(v, 7440);
    }

    ASSERT_EQ(LoadBmpAsGreyRaster(test::FixturePath("pictures/white-24bit.bmp"), 1, raster), ImageError::None);
    ASSERT_EQ(raster.values.size(), 12u);
    // White in the hundredfold scale: (30 + 59 + 11) * 255 = 25500.
    for (uint16_t v : raster.values) EXPECT_EQ(v, 25500);

    // The raster still holds the white picture here, so the check for Empty also proves that a
    // format without a grey raster clears the old content.
    CalcErrorCode = 0;
    EXPECT_EQ(LoadBmpAsGreyRaster(test::FixturePath("pictures/colour-32bit.bmp"), 0, raster), ImageError::None);
    EXPECT_TRUE(raster.Empty());
    EXPECT_EQ(CalcErrorCode, 200);
}

// The index loader accepts 32 bit, which the grey loader turns down with an error code. It stores
// byte-scale greys together with a palette in which entry v is the grey v.
TEST_F(PicturesTest, ThirtyTwoBitPictureGivesAGreyIndexRaster) {
    TGreyRaster raster;
    TRasterPalette palette;
    CalcErrorCode = 0;
    ASSERT_EQ(LoadBmpAsIndexRaster(test::FixturePath("pictures/colour-32bit.bmp"), raster, palette),
              ImageError::None);
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_EQ(raster.width, 5);
    ASSERT_EQ(raster.height, 4);
    for (uint16_t v : raster.values) EXPECT_EQ(v, 18);  // (10, 20, 30): 1,810 / 100
    EXPECT_EQ(palette[18].red, 18);
    EXPECT_EQ(palette[18].blue, 18);
}

TEST_F(PicturesTest, IndexRasterByPixelFormat) {
    std::vector<std::vector<uint8_t>> full(256, std::vector<uint8_t>{0, 0, 0});
    full[9] = {1, 2, 3};
    full[255] = {250, 251, 252};
    // A palette in which index and grey agree. A picture using it must still be handled as indexed
    // and keep its own palette.
    std::vector<std::vector<uint8_t>> ramp;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        ramp.push_back({v, v, v});
    }
    struct Case {
        const char* name;
        BmpSpec spec;
        std::vector<uint16_t> row0;  // empty: no raster
        bool ownPalette;
    };
    // Only 8-bit files keep their own palette. The second 24-bit pixel has the bytes 200, 100, 50
    // for blue, green, red, so its grey is (30 * 50 + 59 * 100 + 11 * 200) / 100 = 96.
    const std::vector<Case> cases = {
        {"8 bit keeps indices and palette", {3, 1, 8, 0, {}, full, {{9, 255, 0}}}, {9, 255, 0}, true},
        {"8 bit with a grey palette stays indexed", {3, 1, 8, 0, {}, ramp, {{3, 128, 254}}}, {3, 128, 254}, true},
        {"24 bit gives byte-scale grey", {2, 1, 24, 0, {}, {}, {{255, 255, 255, 200, 100, 50}}}, {255, 96}, false},
        {"1 bit gives 0 and 255", {3, 1, 1, 0, {}, {{9, 9, 9}, {8, 8, 8}}, {{0x40}}}, {0, 255, 0}, false},
        {"4 bit gives none", {2, 1, 4, 0, {}, std::vector<std::vector<uint8_t>>(16, {1, 1, 1}), {{0x12}}}, {}, false},
        {"15 bit gives none", {1, 1, 16, 0, {}, {}, {Row16({0x7C00})}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePicture("case.bmp", MakeBmp(c.spec));
        TGreyRaster raster;
        TRasterPalette palette{};
        // Filled with entries that are no grey, so palette entries the loader fails to write are
        // noticed.
        palette.fill(TPaletteEntry{1, 2, 3, 4});
        EXPECT_EQ(LoadBmpAsIndexRaster("case.bmp", raster, palette), ImageError::None);
        if (c.row0.empty()) {
            EXPECT_TRUE(raster.Empty());
        } else {
            ASSERT_EQ(raster.height, 1);
            EXPECT_EQ(RowOf(raster, 0), c.row0);
        }
        if (c.ownPalette) {
            for (size_t i = 0; i < 256; ++i) {
                ASSERT_EQ(palette[i].red, c.spec.palette[i][0]) << i;
                ASSERT_EQ(palette[i].green, c.spec.palette[i][1]) << i;
                ASSERT_EQ(palette[i].blue, c.spec.palette[i][2]) << i;
            }
        } else {
            // The grey palette is also expected where there is no raster, as for 4 and 15 bit.
            for (int v : {0, 77, 255}) {
                EXPECT_EQ(palette[static_cast<size_t>(v)].red, v);
                EXPECT_EQ(palette[static_cast<size_t>(v)].green, v);
                EXPECT_EQ(palette[static_cast<size_t>(v)].blue, v);
            }
        }
    }
}

// The same three rows are stored once bottom row first and once top row first. Only the sign of
// the height differs for the reader, and both files must give the same raster.
TEST_F(PicturesTest, RowZeroIsTheTopRowForBottomUpAndTopDownFiles) {
    for (int32_t height : {3, -3}) {
        SCOPED_TRACE(height);
        const std::vector<std::vector<uint8_t>> rows = {
            {255, 255, 255, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 255, 255, 255}};
        // MakeBmp reverses the rows for the positive height, so the expected values below hold for
        // both files.
        BmpSpec spec{2, height, 24, 0, {}, {}, rows};
        WritePicture("rows.bmp", MakeBmp(spec));
        TGreyRaster raster;
        ASSERT_EQ(LoadBmpAsGreyRaster("rows.bmp", 0, raster), ImageError::None);
        ASSERT_EQ(raster.height, 3);
        EXPECT_EQ(RowOf(raster, 0), (std::vector<uint16_t>{255, 0}));
        EXPECT_EQ(RowOf(raster, 1), (std::vector<uint16_t>{0, 0}));
        EXPECT_EQ(RowOf(raster, 2), (std::vector<uint16_t>{0, 255}));
    }
}

TEST_F(PicturesTest, GifGivesItsIndicesAndPalette) {
    // 16 x 8: top half blue (0, 128, 255) with a red right quarter, bottom left white.
    TGreyRaster raster;
    TRasterPalette palette;
    ASSERT_EQ(LoadGifAsIndexRaster(test::FixturePath("pictures/four-colours.gif"), raster, palette),
              ImageError::None);
    ASSERT_EQ(raster.width, 16);
    ASSERT_EQ(raster.height, 8);
    // Looks a pixel up through the palette, so the test depends on the colours and not on the
    // index numbers the GIF's writer happened to choose.
    auto colourAt = [&](int x, int y) {
        const TPaletteEntry& e = palette[raster.Row(y)[x]];
        return std::vector<int>{e.red, e.green, e.blue};
    };
    EXPECT_EQ(colourAt(0, 0), (std::vector<int>{0, 128, 255}));
    EXPECT_EQ(colourAt(15, 3), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(colourAt(7, 7), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(colourAt(8, 7), (std::vector<int>{0, 128, 255}));
    // Blue and red must have different indices; without this a raster of equal indices could hide
    // behind a wrong palette.
    EXPECT_NE(raster.Row(0)[0], raster.Row(0)[15]);

    TGreyRaster grey;
    ASSERT_EQ(LoadGifAsGreyRaster(test::FixturePath("pictures/four-colours.gif"), 1, grey), ImageError::None);
    // Although the flag is 1, white gives 255 and not 25500.
    EXPECT_EQ(grey.Row(7)[0], 255);
    EXPECT_EQ(grey.Row(0)[15], 76);                    // red: 7,650 / 100
    EXPECT_EQ(grey.Row(0)[0], (59 * 128 + 11 * 255) / 100);  // palette pixels stay in byte scale
}

TEST_F(PicturesTest, JpegGivesGreyInTheAskedScale) {
    // A grey gradient from white (top) to black (bottom), 40 x 20.
    TGreyRaster bytes, hundreds;
    ASSERT_EQ(LoadJpegAsGreyRaster(test::FixturePath("pictures/gradient.jpg"), 0, bytes), ImageError::None);
    ASSERT_EQ(LoadJpegAsGreyRaster(test::FixturePath("pictures/gradient.jpg"), 1, hundreds), ImageError::None);
    ASSERT_EQ(bytes.width, 40);
    ASSERT_EQ(bytes.height, 20);
    // JPEG is lossy, so white and black are only approached. The hundredfold raster is held to the
    // same limit, 245 * 100 = 24500.
    EXPECT_GE(bytes.Row(0)[5], 245);
    EXPECT_LE(bytes.Row(19)[5], 10);
    EXPECT_GE(hundreds.Row(0)[5], 24500);
    // Greys may rise by up to 2 from one row to the next, which leaves room for compression noise
    // on a gradient that falls from top to bottom.
    for (int32_t j = 1; j < 20; ++j) EXPECT_LE(bytes.Row(j)[20], bytes.Row(j - 1)[20] + 2) << j;
}

// The rows of a JPEG read one by one are the pixels of the whole picture decoded by Qt,
// for each kind of picture a camera or an editor writes (colour with each subsampling,
// progressive, grey, CMYK, a size that is no multiple of the blocks) and for the
// damaged files, which must give the same error; rows asked again from the top, or
// skipped, are the same rows.
TEST_F(PicturesTest, JpegRowsAreThePixelsOfTheWholeDecodedPicture) {
    // 53 x 37 is a multiple of neither 8 nor 16, so the blocks at the right and bottom edges are
    // only partly used.
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "w, h = 53, 37\n"
        "rgb = Image.new('RGB', (w, h))\n"
        "rgb.putdata([((x * 7 + y * 3) % 256, (x * x + y) % 256, (y * 11 + x * 5) % 256) for y in range(h) for x in range(w)])\n"
        "d = sys.argv[1]\n"
        "rgb.save(d + 'sub444.jpg', quality=90, subsampling=0)\n"
        "rgb.save(d + 'sub422.jpg', quality=90, subsampling=1)\n"
        "rgb.save(d + 'sub420.jpg', quality=75, subsampling=2)\n"
        "rgb.save(d + 'progressive.jpg', quality=85, progressive=True)\n"
        "rgb.convert('L').save(d + 'grey.jpg', quality=90)\n"
        "rgb.convert('L').save(d + 'greyprogressive.jpg', quality=90, progressive=True)\n"
        "rgb.convert('CMYK').save(d + 'cmyk.jpg', quality=90)\n";
    // Path("") gives the program folder as a prefix, to which the script appends its file names.
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script, Path("")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> files;
    for (const char* name : {"sub444", "sub422", "sub420", "progressive", "grey", "greyprogressive", "cmyk"})
        files.push_back(Path(std::string(name) + ".jpg"));
    for (const char* name : {"pictures/gradient.jpg", "broken/pictures/jpeg-garbage.jpg",
                             "broken/pictures/jpeg-huge-dimensions.jpg", "broken/pictures/jpeg-truncated.jpg"})
        files.push_back(test::FixturePath(name));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(platform::ReadPictureFile(file, bytes), ImageError::None);
        platform::DecodedBitmap whole;
        // The whole decoding is the reference for the error as well as for the pixels; the reader
        // by rows must fail on the same files in the same way.
        const ImageError wholeError = platform::DecodeImage(bytes.data(), bytes.size(), platform::ImageFileType::Jpeg, whole);
        platform::JpegRows rows;
        ASSERT_EQ(rows.Decode(bytes.data(), bytes.size()), wholeError);
        if (wholeError != ImageError::None) {
            EXPECT_EQ(rows.Width(), 0);
            continue;
        }
        ASSERT_EQ(whole.format, platform::PixelFormat::Bits24);
        ASSERT_EQ(rows.Width(), whole.width);
        ASSERT_EQ(rows.Height(), whole.height);
        int differing = 0;
        // An ASSERT in here leaves only the lambda, not the test, which is enough to keep a null
        // row from being read. Differences are summed up and checked once, so a bad picture gives
        // one message and not thousands.
        auto compare = [&](int32_t j) {
            const uint8_t* row = rows.Row(j);
            ASSERT_NE(row, nullptr) << j;
            const uint8_t* expected = whole.ScanLine(j);
            for (int32_t x = 0; x < whole.width; ++x)
                for (int k = 0; k < 3; ++k) differing += row[4 * x + k] != expected[3 * x + k];
        };
        for (int32_t j = 0; j < whole.height; ++j) compare(j);
        compare(1);                 // from the top again
        compare(whole.height - 1);  // and on past the rows between
        EXPECT_EQ(differing, 0);
        // A failure during reading is reported apart from the rows themselves, so matching pixels
        // alone are not sufficient.
        EXPECT_FALSE(rows.Failed());
    }
}

TEST_F(PicturesTest, MissingOrDamagedFilesGiveAnErrorAndAnEmptyRaster) {
    TGreyRaster raster;
    TRasterPalette palette;
    CalcErrorCode = 0;
    EXPECT_EQ(LoadBmpAsGreyRaster("nothing.bmp", 0, raster), ImageError::FileMissing);
    EXPECT_TRUE(raster.Empty());
    // A GIF is not a BMP: each loader reads its own format only.
    EXPECT_EQ(LoadBmpAsIndexRaster(test::FixturePath("pictures/four-colours.gif"), raster, palette),
              ImageError::NotDecodable);
    EXPECT_TRUE(raster.Empty());
    // The palette is set to the grey ramp even though decoding failed, so a caller does not meet
    // old entries in it.
    EXPECT_EQ(palette[100].red, 100);
    for (const char* other : {"pictures/four-colours.gif", "pictures/white-24bit.bmp"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(LoadJpegAsGreyRaster(test::FixturePath(other), 0, raster), ImageError::NotDecodable);
        EXPECT_TRUE(raster.Empty());
    }
    EXPECT_EQ(LoadGifAsGreyRaster(test::FixturePath("pictures/gradient.jpg"), 0, raster), ImageError::NotDecodable);
    // Missing and undecodable files are reported through the return value only. CalcErrorCode
    // stays 0, unlike for a 32-bit BMP, which decodes but has no grey raster.
    EXPECT_EQ(CalcErrorCode, 0);
}

// ---- Deliberately broken files --------------------------------------------------------------

TEST_F(PicturesTest, BrokenPicturesGiveTheirListedErrors) {
    std::ifstream list(test::FixturePath("broken/pictures/EXPECTED.txt"));
    ASSERT_TRUE(list.good());
    std::string line;
    int checked = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file, kind, expected;
        std::getline(fields, file, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, expected);
        if (kind.rfind("archive", 0) == 0) continue;  // checked by the archive tests
        SCOPED_TRACE(file);
        // Any kind other than bmp and gif is read as JPEG, so a misspelt kind in the list ends up
        // here too.
        const platform::ImageFileType type = kind == "bmp"   ? platform::ImageFileType::Bmp
                                             : kind == "gif" ? platform::ImageFileType::Gif
                                                             : platform::ImageFileType::Jpeg;
        platform::DecodedBitmap bitmap;
        const ImageError error = platform::LoadImageFile(test::FixturePath("broken/pictures/" + file), type, bitmap);
        EXPECT_EQ(platform::ImageErrorName(error), expected);
        // Whatever it gave converts without harm.
        TGreyRaster raster;
        TRasterPalette palette;
        // A failed load may leave the bitmap empty or partly filled, and both converters have to
        // cope with either; the test only requires that they return.
        BitmapToGreyRaster(bitmap, 1, raster);
        BitmapToIndexRaster(bitmap, raster, palette);
        ++checked;
    }
    // Keeps the test from passing on a list that is empty or was cut short.
    EXPECT_GE(checked, 10);
}

// ---- Scaled drawing -------------------------------------------------------------------------

constexpr int kScreenW = 320;
constexpr int kScreenH = 200;
// Its three colour bytes differ, so no grey pixel of a drawn picture can be mistaken for
// background.
constexpr uint32_t kBackground = 0x123456;

// Points the program's drawing globals at a private 320 x 200 surface for one test and takes them
// back afterwards.
class DrawPictureTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        ResetDrawing();
        dc_ = platform::CreateMemoryDc(kScreenW, kScreenH);
        ASSERT_NE(dc_, nullptr);
        platform::ClearDc(dc_, kBackground);
        DrawDC = dc_;
        GraphicsState = 2;
        // Holds the largest coordinate, 319, and not the number of pixels.
        ScreenWidth = kScreenW - 1;
        ScreenHeight = kScreenH - 1;
        InitGreyDibHeader();
        InitTrueColourDibHeader();
        // Values no drawing would set, so the tests can tell a clip window opened to the full
        // screen from one left alone.
        ClipWindow = TClipWindow{1, 2, 3, 4};
    }
    void TearDown() override {
        // The global is cleared before the context is destroyed, so it does not point to a context
        // that no longer exists.
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc_);
        PicturesTest::TearDown();
    }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    // Compares all 64,000 pixels with the background, so a stray pixel outside the box counts as
    // well.
    bool Untouched() const {
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x)
                if (Pixel(x, y) != kBackground) return false;
        return true;
    }
    static uint32_t Grey(int v) { return platform::MakeColour(v, v, v); }

    platform::Dc* dc_ = nullptr;
};

// A 24-bit picture whose pixel (x, y) is the grey (x + 2 y) mod 256.
std::vector<uint8_t> GreyPicture(int width, int height) {
    // The row weight of 2 makes neighbouring rows and columns differ, so a picture shifted by one
    // row or one column gives wrong greys.
    BmpSpec spec{width, height, 24, 0, {}, {}, {}};
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x) {
            const auto v = static_cast<uint8_t>((x + 2 * y) % 256);
            row.insert(row.end(), {v, v, v});
        }
        spec.rows.push_back(row);
    }
    return MakeBmp(spec);
}

TEST_F(DrawPictureTest, PictureOfTheSameScaleLeavesOutItsFirstRow) {
    // 100 x 50 into a box of 210 x 60 with margin 5: scale min(2.0, 1.0) = 1.0, rows of
    // 101 pixels (the last repeats source column 99), destination rows 1 ... 49.
    WritePicture("same.bmp", GreyPicture(100, 50));
    // Corners (10, 20) and (220, 80). The margin of 5 leaves 200 x 50 inside and moves the
    // picture's origin to (15, 25).
    const TScreenRect box{1, 10, 20, 220, 80};
    DrawPictureFileScaled("same.bmp", box, 5);
    const int ox = 15, oy = 25;
    for (int k = 0; k <= 50; ++k) {
        for (int c : {0, 1, 57, 99, 100}) {
            // Column 100 repeats source column 99, hence the min. Rows 0 and 50 must stay
            // background.
            const uint32_t expected = (k >= 1 && k <= 49) ? Grey((std::min(c, 99) + 2 * k) % 256) : kBackground;
            ASSERT_EQ(Pixel(ox + c, oy + k), expected) << "column " << c << " row " << k;
        }
        EXPECT_EQ(Pixel(ox + 101, oy + k), kBackground) << k;
    }
    // Drawing opens the clip window to the whole screen and leaves it so; the 1, 2, 3, 4 from
    // SetUp is not restored.
    EXPECT_EQ(ClipWindow.x1, 0);
    EXPECT_EQ(ClipWindow.y1, 0);
    EXPECT_EQ(ClipWindow.x2, ScreenWidth);
    EXPECT_EQ(ClipWindow.y2, ScreenHeight);
}

TEST_F(DrawPictureTest, EnlargedPictureRepeatsRowsAndColumns) {
    // 2 x 4 into an inner box of 7 x 12: scale min(3.5, 3) = 3. Rows of 7 pixels:
    // columns 0-1 show source column 0, columns 2-6 column 1; rows 1-2 source row 1,
    // rows 3-5 row 2, rows 6-8 row 3.
    WritePicture("small.bmp", GreyPicture(2, 4));
    DrawPictureFileScaled("small.bmp", TScreenRect{0, 40, 50, 47, 62}, 0);
    // Source row or column for each destination row or column, with -1 for background. At k = 4
    // and c = 3, for example, row 2 and column 1 meet, so the grey is 1 + 2 * 2 = 5.
    const int expectedRow[] = {-1, 1, 1, 2, 2, 2, 3, 3, 3, -1, -1};
    const int expectedColumn[] = {0, 0, 1, 1, 1, 1, 1, -1};
    for (int k = 0; k < 11; ++k)
        for (int c = 0; c < 8; ++c) {
            const bool drawn = expectedRow[k] >= 0 && expectedColumn[c] >= 0;
            const uint32_t expected = drawn ? Grey(expectedColumn[c] + 2 * expectedRow[k]) : kBackground;
            EXPECT_EQ(Pixel(40 + c, 50 + k), expected) << "column " << c << " row " << k;
        }
}

TEST_F(DrawPictureTest, GifAndJpegAreDrawnInTheirColours) {
    WritePicture("four.gif", test::ReadFileBytes(test::FixturePath("pictures/four-colours.gif")));
    // The 16 x 8 picture fits this box exactly at scale 2, so the red right quarter covers x = 30.
    DrawPictureFileScaled("four.gif", TScreenRect{0, 0, 0, 32, 16}, 0);  // scale 2
    EXPECT_EQ(Pixel(2, 2), platform::MakeColour(0, 128, 255));
    EXPECT_EQ(Pixel(30, 2), platform::MakeColour(255, 0, 0));
    EXPECT_EQ(Pixel(2, 13), platform::MakeColour(255, 255, 255));  // the last source row ends at 2 x 7 - 1
    EXPECT_EQ(Pixel(2, 14), kBackground);

    // The unusual spelling is deliberate: the extension has to be recognised in capitals and in
    // its long form.
    WritePicture("ramp.JPEG", test::ReadFileBytes(test::FixturePath("pictures/gradient.jpg")));
    DrawPictureFileScaled("ramp.JPEG", TScreenRect{0, 100, 100, 140, 120}, 0);
    const uint32_t top = Pixel(110, 101), bottom = Pixel(110, 119);
    // Two equal colour bytes show that the decoded grey has no tint; the limits below allow for
    // JPEG losses.
    EXPECT_EQ(top & 0xFF, (top >> 8) & 0xFF);  // grey
    EXPECT_GE(top & 0xFF, 240u);
    EXPECT_LE(bottom & 0xFF, 15u);
}

TEST_F(DrawPictureTest, NothingIsDrawnForOtherExtensionsAndFormatsWithoutIndexRaster) {
    // Holds valid BMP data under another extension, which shows that the name and not the content
    // selects the loader.
    WritePicture("picture.png", GreyPicture(4, 4));
    BmpSpec fourBit{2, 2, 4, 0, {}, std::vector<std::vector<uint8_t>>(16, {9, 9, 9}), {{0x12}, {0x21}}};
    WritePicture("four.bmp", MakeBmp(fourBit));
    WritePicture("broken.gif", {'G', 'I', 'F'});
    const TScreenRect box{1, 0, 0, 100, 100};
    for (const char* name : {"picture.png", "picture", "four.bmp", "broken.gif", "missing.jpg"}) {
        SCOPED_TRACE(name);
        DrawPictureFileScaled(name, box, 2);
        EXPECT_TRUE(Untouched());
        // The clip window is opened only once there is something to draw, so for these files it
        // must keep the values from SetUp.
        EXPECT_EQ(ClipWindow.x1, 1);  // the clip window was not touched
        EXPECT_EQ(ClipWindow.y2, 4);
    }
}

TEST_F(DrawPictureTest, ViewEventStopsAfterTheCurrentSourceRow) {
    WritePicture("same.bmp", GreyPicture(20, 20));
    // Set before the call, so the drawing loop meets it at its first source row.
    ViewEvent = 1;
    DrawPictureFileScaled("same.bmp", TScreenRect{1, 0, 0, 20, 20}, 0);
    EXPECT_TRUE(Untouched());  // source row 0 is never drawn
    // Proves that drawing had started and was then broken off; an early return would have left the
    // clip window at 3.
    EXPECT_EQ(ClipWindow.x2, ScreenWidth);
}

TEST_F(DrawPictureTest, BoxSmallerThanItsMarginsDrawsNothing) {
    WritePicture("same.bmp", GreyPicture(20, 20));
    // The box is 10 pixels wide and high, so the margins leave -10, -2 and 0 pixels. Negative and
    // zero sizes must both end without a pixel drawn.
    for (int16_t margin : {int16_t{10}, int16_t{6}, int16_t{5}}) {
        DrawPictureFileScaled("same.bmp", TScreenRect{1, 50, 50, 60, 60}, margin);
        EXPECT_TRUE(Untouched()) << margin;
    }
}

// ---- GIF to BMP -----------------------------------------------------------------------------

TEST_F(PicturesTest, GifBecomesAnEightBitBmpWithTheSameIndices) {
    WritePicture("four.gif", test::ReadFileBytes(test::FixturePath("pictures/four-colours.gif")));
    ASSERT_EQ(ConvertGifToBmp("four.gif", "_BildDat.BMP"), ImageError::None);
    const std::vector<uint8_t> bmp = test::ReadFileBytes(Path("_BildDat.BMP"));
    platform::BmpHeaderInfo info;
    // The header is read on its own first, because the index loader would also accept a 24-bit
    // file, with greys in place of the GIF's indices.
    ASSERT_TRUE(platform::ReadBmpHeader(bmp.data(), bmp.size(), info));
    EXPECT_EQ(info.bitCount, 8);
    EXPECT_EQ(info.width, 16);

    TGreyRaster fromGif, fromBmp;
    TRasterPalette gifPalette, bmpPalette;
    ASSERT_EQ(LoadGifAsIndexRaster("four.gif", fromGif, gifPalette), ImageError::None);
    ASSERT_EQ(LoadBmpAsIndexRaster("_BildDat.BMP", fromBmp, bmpPalette), ImageError::None);
    // Equal values mean that the row order survived as well, although BMP files usually store the
    // bottom row first.
    EXPECT_EQ(fromBmp.values, fromGif.values);
    // The picture has few colours, so the comparison stops after the first four entries.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bmpPalette[i].red, gifPalette[i].red);
        EXPECT_EQ(bmpPalette[i].green, gifPalette[i].green);
        EXPECT_EQ(bmpPalette[i].blue, gifPalette[i].blue);
    }
}

// The target may hold the result of an earlier conversion, so it must not be opened for writing
// before the GIF has been decoded. Both a damaged and a missing source are tried against the same
// old file.
TEST_F(PicturesTest, FailedGifConversionLeavesTheBmpAsItWas) {
    WritePicture("_BildDat.BMP", {'o', 'l', 'd'});
    WritePicture("bad.gif", {'G', 'I', 'F', '8', '9', 'a', 1});
    EXPECT_EQ(ConvertGifToBmp("bad.gif", "_BildDat.BMP"), ImageError::NotDecodable);
    EXPECT_EQ(ConvertGifToBmp("none.gif", "_BildDat.BMP"), ImageError::FileMissing);
    EXPECT_EQ(test::ReadFileText(Path("_BildDat.BMP")), "old");
}

}  // namespace
}  // namespace zevo
