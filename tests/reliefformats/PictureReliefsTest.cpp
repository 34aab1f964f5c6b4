// Pictures as reliefs and reliefs as pictures: the cell size of every picture kind from
// pictures made by ImageMagick, the heights of palette and true-colour pictures, the BMP
// and PCX exports read back by ImageMagick and Pillow, the PCX round trip, and the
// refusals of the direct BMP reader, the PCX decoder and the JPEG density scan.
#include "reliefformats/PictureReliefs.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/Images.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/NewRelief.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "ui/Pictures.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Bytes = std::vector<uint8_t>;

// Fixtures are read where they lie; what the tests write goes through Path into the program
// folder.
std::string Picture(const std::string& name) { return test::FixturePath("reliefpictures/" + name); }

class PictureReliefsTest : public test::ProgramFolderTest {
protected:
    // Copies the header out of the file's bytes. A file shorter than a header gives a header of
    // zeros, so checks such as Rows above 0 fail cleanly instead of reading past the end.
    TReliefHeader Header(const std::string& name) {
        const Bytes bytes = test::ReadFileBytes(Path(name));
        TReliefHeader h{};
        if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }
    std::vector<int16_t> Cells(const std::string& name) {
        const Bytes bytes = test::ReadFileBytes(Path(name));
        // Taking away at most the file's own size keeps the unsigned subtraction from wrapping, so
        // a short file gives no cells. The division by 2 assumes 16-bit cells, so this does not
        // suit the float reliefs.
        std::vector<int16_t> cells((bytes.size() - std::min(bytes.size(), sizeof(TReliefHeader))) / 2);
        if (!cells.empty()) std::memcpy(cells.data(), bytes.data() + sizeof(TReliefHeader), cells.size() * 2);
        return cells;
    }
    // A relief file R.TMR of rows x columns with the cells (top row first).
    void WriteRelief(int rows, int columns, const std::vector<int16_t>& cells, int16_t minRaw, int16_t maxRaw,
                     float cell = 0.5f) {
        // The range is taken from the arguments and not worked out from the cells, so a test can
        // set a range its cells do not reach or include an empty cell outside it.
        TReliefHeader h = test::Relief16Header(static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), minRaw,
                                               maxRaw);
        h.CellSizeX = h.CellSizeY = cell;
        test::WriteReliefFile(Path("R.TMR"), h, cells);
    }
};

uint32_t Le32(const Bytes& b, size_t at) {
    // The top byte is widened before the shift; as a plain int, a value from 128 up would be moved
    // into the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The pixels of a picture as Pillow reads them: "W H" then the values row by row from the top.
std::string PillowPixels(const std::string& path) {
    // Converting to 'L' turns palette indices into grey values, so the text shows what an
    // independent reader sees and not the stored bytes.
    const std::string code =
        "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('L')\n"
        "print(im.size[0], im.size[1])\nprint(' '.join(str(v) for v in im.getdata()))\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", code, path}, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
}

// The size and resolution lines of ImageMagick's full report of a picture, joined by "|".
std::string IdentifyVerbose(const std::string& path) {
    const test::ToolRun run = test::RunTool({"identify", "-verbose", path}, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string lines, line;
    for (size_t at = 0; at < run.output.size();) {
        // A last line without a newline makes find return npos, which min cuts back to the length
        // of the text. The next start then lies past the end and the loop stops.
        const size_t end = std::min(run.output.find('\n', at), run.output.size());
        line = run.output.substr(at, end - at);
        at = end + 1;
        // The keys keep their two leading spaces and must match at the start of the line, so
        // entries indented more deeply are passed over. The spaces are cut off before joining.
        for (const char* key : {"  Geometry: ", "  Resolution: ", "  Units: "})
            if (line.rfind(key, 0) == 0) lines += (lines.empty() ? "" : "|") + line.substr(2);
    }
    return lines;
}

// Cell sizes are millimetres per pixel: 2835 pixels per metre give 1000 / 2835, 300 dots per inch
// give 25.4 / 300 = 0.0847, and 100 dots per centimetre give 0.1. A JPEG with Exif data but no
// JFIF density is expected at 25.4 / 72 = 0.3528. GIF files store no resolution, so their sizes
// here cannot come from the file's own density.
TEST_F(PictureReliefsTest, EveryPictureKindGetsTheCellSizeOfItsResolution) {
    struct Case {
        const char* file;
        uint8_t kind;
        double cellX, cellY;
    } cases[] = {
        {"grey-0-255.bmp", kPictureBmp, 1000.0 / 2835.0, 1000.0 / 2835.0},  // 0.352734 mm
        {"gif-501x201.gif", kPictureGif, 0.2, 0.2},
        {"gif-1x1.gif", kPictureGif, 100.0, 100.0},
        {"jpeg-300dpi.jpg", kPictureJpeg, 25.4 / 300.0, 25.4 / 300.0},  // units 1
        {"jpeg-100dpcm.jpg", kPictureJpeg, 0.1, 0.1},                   // units 2
        {"jpeg-exif-only.jpg", kPictureJpeg, 0.35277778, 0.35277778},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ImportPictureByType(Picture(c.file), c.kind, "P.TMR");
        const TReliefHeader h = Header("P.TMR");
        EXPECT_NEAR(h.CellSizeX, c.cellX, 1e-6);
        EXPECT_NEAR(h.CellSizeY, c.cellY, 1e-6);
        EXPECT_GT(h.Rows, 0);
        // The header takes 128 bytes and each cell two, so the size shows that as many cells were
        // written as the header names.
        EXPECT_EQ(test::ReadFileBytes(Path("P.TMR")).size(), 128u + 2u * h.Rows * h.Columns);
    }
    // P.TMR is overwritten on each turn, so it now holds the last case, the JPEG with Exif data
    // alone.
    EXPECT_NEAR(Header("P.TMR").CellSizeX, 0.35277778, 1e-6);
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(PictureReliefsTest, AGreyPaletteBmpGivesItsGreyValuesTopRowFirst) {
    ImportPictureByType(Picture("grey-0-255.bmp"), kPictureBmp, "P.TMR");
    const TReliefHeader h = Header("P.TMR");
    EXPECT_EQ(h.Rows, 16);
    EXPECT_EQ(h.Columns, 16);
    EXPECT_EQ(h.MinRaw, 0);
    EXPECT_EQ(h.MaxRaw, 255);
    EXPECT_FLOAT_EQ(h.ZStep, 0.02f);
    // Full white is 255 steps of 0.02, which makes 5.1.
    EXPECT_FLOAT_EQ(h.MaxHeight, 5.1f);
    const std::vector<int16_t> cells = Cells("P.TMR");
    ASSERT_EQ(cells.size(), 256u);
    // The picture's values count up from the top left, while the BMP stores its bottom row first.
    // A missing row flip would put 240 into cell 0.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(cells[static_cast<size_t>(i)], i) << i;
}

TEST_F(PictureReliefsTest, ATrueColourBmpReachesFullWhiteAtTheFineScale) {
    ImportPictureByType(test::FixturePath("pictures/white-24bit.bmp"), kPictureBmp, "P.TMR");
    const TReliefHeader h = Header("P.TMR");
    ASSERT_GT(h.Rows, 0);
    // On the fine scale white is 255 * 100 = 25500, and 25500 * 0.0002 is again 5.1, the height
    // white has in a palette picture.
    EXPECT_EQ(h.MaxRaw, 25500);
    EXPECT_FLOAT_EQ(h.ZStep, 0.0002f);
    EXPECT_NEAR(h.MaxRaw * h.ZStep, 5.1, 1e-4);
}

TEST_F(PictureReliefsTest, AFloatImportWritesHeightsInMillimetres) {
    ImportPictureAsFloat(Picture("grey-0-255.bmp"), kPictureBmp, "F.HRS");
    const TReliefHeader h = Header("F.HRS");
    EXPECT_EQ(h.HeightKind, kHeightKindFloat);
    EXPECT_EQ(h.Columns, 16);
    EXPECT_FLOAT_EQ(h.MaxHeight, 5.1f);
    const Bytes bytes = test::ReadFileBytes(Path("F.HRS"));
    // Float cells take four bytes instead of two, so the Cells helper cannot be used and the last
    // height is copied out by hand.
    ASSERT_EQ(bytes.size(), 128u + 4u * 256u);
    float last;
    std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
    EXPECT_FLOAT_EQ(last, 255 * 0.02f);
}

TEST_F(PictureReliefsTest, AFloatImportWiderThanTheHeaderCanNameIsRefused) {
    platform::DecodedBitmap wide;
    wide.format = platform::PixelFormat::Bits8;
    // One more than the largest signed 16-bit number, 32767.
    wide.width = 32768;
    wide.height = 1;
    wide.stride = 32768;
    wide.palette.resize(256);
    wide.bits.assign(32768, 1);
    ASSERT_EQ(platform::SaveImageFile(Path("WIDE.GIF"), wide, platform::ImageFileType::Gif, 0),
              platform::ImageError::None);
    script::PushBoxAnswer(platform::IDOK);
    ImportPictureAsFloat(Path("WIDE.GIF"), kPictureGif, "F.HRS");
    // The refusal must come before the output is created, so not even an empty file may be left.
    EXPECT_FALSE(test::PosixFileExists(Path("F.HRS")));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(kMsgPictureTooWideForFloat, -40));
}

TEST_F(PictureReliefsTest, TheBmpExportComesOutBottomUpWithPaddedRowsAndItsFullRange) {
    // 3 rows of 5 cells: the lowest cell black, the highest white, an empty cell black.
    WriteRelief(3, 5, {10, 20, 30, 40, 50, 60, 70, 80, 90, 110, -32767, 10, 10, 10, 10}, 10, 110, 0.5f);
    ExportReliefPicture(Path("R.TMR"), Path("OUT.BMP"));
    const Bytes b = test::ReadFileBytes(Path("OUT.BMP"));
    // A BMP with 256 colours has 14 + 40 + 1024 = 1078 bytes before its pixels, and rows are
    // filled up to a multiple of four, so five pixels take eight bytes.
    ASSERT_EQ(b.size(), 1078u + 3u * 8u);
    EXPECT_EQ(Le32(b, 2), b.size());
    EXPECT_EQ(Le32(b, 34), 24u);
    // Pixels per metre: cells of 0.5 mm give 1000 / 0.5 = 2000, which ImageMagick reports below as
    // 20 per centimetre.
    EXPECT_EQ(Le32(b, 38), 2000u);
    EXPECT_EQ(b[1078 + 0], 0);  // bottom row first: the empty cell
    // Rows are stored from the bottom, eight bytes each, so the top row starts at 16 and the
    // middle row at 8.
    EXPECT_EQ(b[1078 + 16 + 0], 0);   // top row: 10 is the lowest
    EXPECT_EQ(b[1078 + 8 + 4], 255);  // middle row: 110 the highest
    EXPECT_EQ(b[1078 + 16 + 4], (50 - 10) * 255 / 100);
    EXPECT_EQ(b[1078 + 5], 0);  // padding

    const std::string pixels = PillowPixels(Path("OUT.BMP"));
    const std::string expected = "5 3\n0 25 51 76 102 127 153 178 204 255 0 0 0 0 0\n";
    EXPECT_EQ(pixels, expected);
    EXPECT_EQ(IdentifyVerbose(Path("OUT.BMP")), "Geometry: 5x3+0+0|Resolution: 20x20|Units: PixelsPerCentimeter");
}

TEST_F(PictureReliefsTest, AFlatReliefExportsBlack) {
    // Lowest and highest are equal, so the range is 0 and the usual scaling would divide by it.
    // Both exports must give black instead.
    WriteRelief(2, 2, {7, 7, 7, 7}, 7, 7);
    ExportReliefPicture(Path("R.TMR"), Path("OUT.BMP"));
    ExportReliefPcx(Path("R.TMR"), Path("OUT.PCX"));
    EXPECT_EQ(PillowPixels(Path("OUT.BMP")), "2 2\n0 0 0 0\n");
    EXPECT_EQ(PillowPixels(Path("OUT.PCX")), "2 2\n0 0 0 0\n");
}

TEST_F(PictureReliefsTest, ThePcxExportReimportsWithTheSameSizeAndPixels) {
    // An odd width checks the filling of lines to an even length, 4 needs none, and 70 adds a
    // stretch of equal cells from column 65 on.
    for (int columns : {3, 4, 70}) {
        SCOPED_TRACE(columns);
        std::vector<int16_t> cells;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < columns; ++c) cells.push_back(static_cast<int16_t>(c < 65 ? (r * 7 + c * 3) % 101 : 100));
        // The range is given as 0 to 100 even where the cells stay below it: at three columns the
        // largest is 20. The expected values hold only if the export scales by the header's range.
        // Cells of 0.254 mm are 100 dots per inch.
        WriteRelief(3, columns, cells, 0, 100, 0.254f);
        ExportReliefPcx(Path("R.TMR"), Path("OUT.PCX"));
        const Bytes b = test::ReadFileBytes(Path("OUT.PCX"));
        // 128 bytes of header, and at the end the palette of 768 bytes behind its mark byte 12.
        ASSERT_GT(b.size(), 128u + 769u);
        // PCX stores the first and last column and not a width, hence the + 1.
        EXPECT_EQ(Le16(b, 8) - Le16(b, 4) + 1, columns);
        EXPECT_EQ(Le16(b, 66) % 2, 0);
        EXPECT_EQ(Le16(b, 12), 100);  // dpi
        EXPECT_EQ(b[b.size() - 769], 12);

        ImportPcxAsRelief(Path("OUT.PCX"), "BACK.TMR");
        const TReliefHeader h = Header("BACK.TMR");
        EXPECT_EQ(h.Columns, columns);
        EXPECT_EQ(h.Rows, 3);
        EXPECT_NEAR(h.CellSizeX, 0.254, 1e-6);
        const std::vector<int16_t> back = Cells("BACK.TMR");
        ASSERT_EQ(back.size(), cells.size());
        std::string expected = std::to_string(columns) + " 3\n";
        for (size_t i = 0; i < cells.size(); ++i) {
            // The import returns the grey values of the picture and not the original heights, so a
            // cell of 100 comes back as 255.
            EXPECT_EQ(back[i], cells[i] * 255 / 100) << i;
            expected += std::to_string(cells[i] * 255 / 100) + (i + 1 < cells.size() ? " " : "\n");
        }
        EXPECT_EQ(PillowPixels(Path("OUT.PCX")), expected);
        EXPECT_EQ(IdentifyVerbose(Path("OUT.PCX")),
                  "Geometry: " + std::to_string(columns) + "x3+0+0|Resolution: 100x100|Units: PixelsPerInch");
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

// ---- Damaged and refused input -----------------------------------------------------------------

Bytes PcxHeader(int width, int height, int bytesPerLine, int bits = 8, int planes = 1) {
    // Bytes 4 to 7, the left and top edge, stay 0, so the right and bottom edge are width - 1 and
    // height - 1. Multi-byte fields are stored low byte first.
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = static_cast<uint8_t>(bits);
    // A width of 0 stores 0xFFFF as the last column, from which a 16-bit width wraps round to 0.
    // The table below uses this as its refused case.
    b[8] = static_cast<uint8_t>(width - 1);
    b[9] = static_cast<uint8_t>((width - 1) >> 8);
    b[10] = static_cast<uint8_t>(height - 1);
    b[11] = static_cast<uint8_t>((height - 1) >> 8);
    b[65] = static_cast<uint8_t>(planes);
    b[66] = static_cast<uint8_t>(bytesPerLine);
    b[67] = static_cast<uint8_t>(bytesPerLine >> 8);
    return b;
}

// A line must have room for its pixels: five pixels of 4 bits need 2.5, so 3 bytes are enough, and
// nine pixels of 1 bit need 2. A length far above the need, such as 60000, is still accepted here;
// whether the data fill it shows only when a row is decoded.
TEST(PcxDecoderTest, HeadersThatDoNotDescribeTheirRowsAreRefused) {
    struct Case {
        const char* what;
        Bytes header;
        bool accepted;
    } cases[] = {
        {"plain", PcxHeader(4, 2, 4), true},
        {"bytes per line 0", PcxHeader(4, 2, 0), false},
        {"bytes per line below the width", PcxHeader(4, 2, 3), false},
        {"bytes per line 60000", PcxHeader(4, 2, 60000), true},
        {"width wraps", PcxHeader(0, 2, 4), false},
        {"4 bits", PcxHeader(5, 1, 3, 4), true},
        {"2 bits", PcxHeader(4, 1, 4, 2), false},
        {"1 bit, 4 planes", PcxHeader(9, 1, 2, 1, 4), true},
        {"1 bit, 5 planes", PcxHeader(9, 1, 2, 1, 5), false},
    };
    for (const Case& c : cases) {
        TPcxHeader h;
        EXPECT_EQ(ParsePcxHeader(c.header.data(), h), c.accepted) << c.what;
    }
}

TEST(PcxDecoderTest, RunsAreCutAtTheEndOfTheLineAndShortDataFails) {
    TPcxHeader h;
    ASSERT_TRUE(ParsePcxHeader(PcxHeader(3, 2, 4).data(), h));
    // A run of 63 past a line of 4 bytes, then a literal row.
    const Bytes data = {0xFF, 9, 1, 2, 3, 0};
    PcxByteSource source(data.data(), data.size());
    std::vector<int16_t> row;
    int16_t largest = 0;
    ASSERT_TRUE(DecodePcxRow(source, h, row, largest));
    EXPECT_EQ(row, (std::vector<int16_t>{9, 9, 9}));
    ASSERT_TRUE(DecodePcxRow(source, h, row, largest));
    EXPECT_EQ(row, (std::vector<int16_t>{1, 2, 3}));
    // The largest value runs on across rows: the second row reaches 3 only, and the 9 of the first
    // must survive it.
    EXPECT_EQ(largest, 9);
    EXPECT_FALSE(DecodePcxRow(source, h, row, largest));

    TPcxHeader wide;
    // The header is valid, but six bytes of data cannot fill a line of 60000, so the row fails.
    // The row still has the three cells of the picture's width, not the length of the line.
    ASSERT_TRUE(ParsePcxHeader(PcxHeader(3, 1, 60000).data(), wide));
    PcxByteSource shortSource(data.data(), data.size());
    EXPECT_FALSE(DecodePcxRow(shortSource, wide, row, largest));
    EXPECT_EQ(row.size(), 3u);
}

TEST(PcxDecoderTest, FourBitAndPlanarOneBitRowsGiveTheirPixelValues) {
    TPcxHeader four;
    ASSERT_TRUE(ParsePcxHeader(PcxHeader(3, 1, 2, 4).data(), four));
    // Two pixels share a byte, the left one in the high half: 0x1F gives 1 and 15, and 0x70 gives
    // 7 and an unused half.
    const Bytes fourData = {0x1F, 0x70};
    PcxByteSource a(fourData.data(), fourData.size());
    std::vector<int16_t> row;
    int16_t largest = 0;
    ASSERT_TRUE(DecodePcxRow(a, four, row, largest));
    EXPECT_EQ(row, (std::vector<int16_t>{1, 15, 7}));

    TPcxHeader planar;
    ASSERT_TRUE(ParsePcxHeader(PcxHeader(4, 1, 2, 1, 2).data(), planar));
    // Each plane has its own two bytes in turn, the leftmost pixel in the highest bit: 0xA0 is
    // 1010 0000 and 0x60 is 0110 0000. Pixel 2 is set in both planes and is expected as 2, so the
    // planes are not summed to 3.
    const Bytes planarData = {0xA0, 0x00, 0x60, 0x00};  // plane 1: pixels 0, 2; plane 2: pixels 1, 2
    PcxByteSource b(planarData.data(), planarData.size());
    ASSERT_TRUE(DecodePcxRow(b, planar, row, largest));
    EXPECT_EQ(row, (std::vector<int16_t>{1, 2, 2, 0}));
}

TEST(PcxDecoderTest, RunLengthLinesDecodeToThemselves) {
    Bytes line;
    // The 70 bytes of 200 are longer than one run can hold, 63, and must be split. After them come
    // single sevens between pairs of 250, so literals and short runs alternate. Both 200 and 250
    // lie at 192 or above and cannot be written as plain bytes.
    for (int i = 0; i < 200; ++i) line.push_back(static_cast<uint8_t>(i < 70 ? 200 : i % 3 == 0 ? 7 : 250));
    Bytes coded;
    EncodePcxLine(line.data(), line.size(), coded);
    TPcxHeader h;
    ASSERT_TRUE(ParsePcxHeader(PcxHeader(200, 1, 200).data(), h));
    PcxByteSource source(coded.data(), coded.size());
    std::vector<int16_t> row;
    int16_t largest = 0;
    ASSERT_TRUE(DecodePcxRow(source, h, row, largest));
    for (size_t i = 0; i < line.size(); ++i) ASSERT_EQ(row[i], line[i]) << i;
    for (size_t i = 0; i + 1 < coded.size(); ++i)
        if (coded[i] >= 192) {
            EXPECT_LE(coded[i] - 192, 63);
        }
}

Bytes Jfif(uint8_t units, uint16_t x, uint16_t y) {
    // The length 0x10 counts its own two bytes and the 14 that follow: the name with its zero, the
    // version, the units, two densities and an empty thumbnail. Densities are stored high byte
    // first, so 300 is 0x01 0x2C.
    return {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, units, static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(x), static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(y), 0, 0};
}

TEST(JpegDensityTest, OnlyAJfifSegmentBeforeTheScanGivesADensity) {
    // Puts the start marker 0xFF 0xD8 before the segments. The case without a start therefore
    // passes its segment directly.
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all = {0xFF, 0xD8};
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Bytes sos = {0xFF, 0xDA, 0x00, 0x02};
    const Bytes exif = {0xFF, 0xE1, 0x00, 0x0E, 'E', 'x', 'i', 'f', 0, 0, 0, 0, 0, 0x01, 0x2C, 0x01, 0x2C, 0};
    const Bytes app0NotJfif = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'X', 'X', 0, 1, 1, 1, 1, 0x2C, 1, 0x2C, 0, 0};
    struct Case {
        const char* what;
        Bytes data;
        bool found;
        // 100 per centimetre becomes 100 * 2.54 = 254 per inch. A density of 0 in one direction
        // rejects both, even though the other is 300. The foreign APP0 segment carries units 1 and
        // 300 in the same places, so its name alone rules it out. A segment length of 1 is less
        // than the length field itself, and the scan must give up there instead of going on to the
        // good segment behind it.
        double xDpi, yDpi;
    } cases[] = {
        {"units 1", join({Jfif(1, 300, 200)}), true, 300, 200},
        {"units 2", join({Jfif(2, 100, 100)}), true, 254, 254},
        {"units 0", join({Jfif(0, 1, 1)}), false, 72, 72},
        {"density 0", join({Jfif(1, 0, 300)}), false, 72, 72},
        {"exif only", join({exif}), false, 72, 72},
        {"APP0 of another kind", join({app0NotJfif}), false, 72, 72},
        {"after the scan", join({sos, Jfif(1, 300, 300)}), false, 72, 72},
        {"segment length 1", join({{0xFF, 0xE1, 0x00, 0x01}, Jfif(1, 300, 300)}), false, 72, 72},
        {"cut in the segment", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'}, false, 72, 72},
        {"no start", Jfif(1, 300, 300), false, 72, 72},
    };
    for (const Case& c : cases) {
        // 72 is the caller's default. When no density is found, both numbers must be left exactly
        // as they were passed in.
        double x = 72, y = 72;
        EXPECT_EQ(ReadJpegDensity(c.data.data(), c.data.size(), x, y), c.found) << c.what;
        EXPECT_DOUBLE_EQ(x, c.xDpi) << c.what;
        EXPECT_DOUBLE_EQ(y, c.yDpi) << c.what;
    }
}

TEST_F(PictureReliefsTest, TheDirectBmpReaderRefusesTopDownPicturesAndReadsBottomUpOnes) {
    ImportBmpAsRelief(Picture("grey-0-255.bmp"), "D.TMR");
    const TReliefHeader h = Header("D.TMR");
    EXPECT_EQ(h.Rows, 16);
    EXPECT_NEAR(h.CellSizeX, 1000.0 / 2835.0, 1e-6);
    // The direct reader takes the palette index as the height with a step of 0.01, where
    // ImportPictureByType gives the same picture a step of 0.02.
    EXPECT_FLOAT_EQ(h.ZStep, 0.01f);
    // The palette index is the height: the top row of the picture comes first.
    const Bytes bmp = test::ReadFileBytes(Picture("grey-0-255.bmp"));
    const std::vector<int16_t> cells = Cells("D.TMR");
    ASSERT_EQ(cells.size(), 256u);
    // The top row is the last one stored, so it begins 15 rows of 16 bytes after the pixel start
    // at 1078. The last cell belongs to the bottom row, stored first.
    EXPECT_EQ(cells[0], bmp[1078 + 15 * 16]);
    EXPECT_EQ(cells[255], bmp[1078 + 15]);
    EXPECT_TRUE(script::BoxesShown().empty());

    Bytes topDown = bmp;
    // The height lies at offset 22 of a BMP, and a negative one means that the rows are stored
    // from the top.
    const int32_t negative = -16;
    std::memcpy(topDown.data() + 22, &negative, 4);
    test::WriteFileBytes(Path("TOPDOWN.BMP"), topDown);
    script::PushBoxAnswer(platform::IDOK);
    ImportBmpAsRelief(Path("TOPDOWN.BMP"), "D.TMR");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(kMsgPictureUnreadable, -40));
    // D.TMR still held the good import from above. A refusal here leaves the file empty, unlike a
    // failed JPEG import, which keeps the old contents.
    EXPECT_EQ(test::ReadFileBytes(Path("D.TMR")).size(), 0u);
}

TEST_F(PictureReliefsTest, ImportByExtensionWritesTheWorkingFileAndKeepsTheOldOneAsBackup) {
    WriteRelief(1, 1, {5}, 5, 5);
    // Makes the relief of one cell the working file, so the first import already finds an old one
    // to set aside.
    std::rename(Path("R.TMR").c_str(), Path(kReliefWorkFile).c_str());
    const struct {
        const char* file;
        int columns;
    } cases[] = {{"grey-0-255.bmp", 16}, {"gif-501x201.gif", 501}, {"jpeg-300dpi.jpg", 30}};
    for (const auto& c : cases) {
        ImportPictureAsRelief(Picture(c.file));
        EXPECT_EQ(Header(kReliefWorkFile).Columns, c.columns) << c.file;
    }
    // After three imports the JPEG is the working file and the GIF before it the backup, so the
    // backup is replaced each time and holds the previous relief, not the first.
    EXPECT_EQ(Header("RELAR0.BAK").Columns, 501);
    // An extension of no known picture kind must leave the working file alone; it still has the 30
    // columns of the JPEG.
    ImportPictureAsRelief(Path("NOTE.TXT"));
    EXPECT_EQ(Header(kReliefWorkFile).Columns, 30);
}

TEST_F(PictureReliefsTest, DamagedPicturesGiveTheirExpectedResults) {
    const struct {
        const char* file;
        int16_t message;  // 0: none
        int rows, columns;  // of the relief written; -1: the file stays empty
        std::vector<int16_t> cells;
    } cases[] = {
        {"truncated-header.PCX", kMsgPcxRowUnreadable, -1, 0, {}},
        {"bpl-0.PCX", kMsgPcxRowUnreadable, -1, 0, {}},
        {"bpl-60000.PCX", kMsgPcxRowUnreadable, -1, 0, {}},
        {"run-past-row.PCX", 0, 2, 3, {9, 9, 9, 5, 5, 5}},
        {"top-down.BMP", kMsgPictureUnreadable, -1, 0, {}},
        {"truncated.BMP", kMsgPictureUnreadable, -1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Clears the boxes of the previous case so that the count of 1 below refers to this case
        // alone, and then switches scripted answers on again.
        script::Reset();
        script::SetScripted(true);
        if (c.message != 0) script::PushBoxAnswer(platform::IDOK);
        const std::string file = test::FixturePath(std::string("broken/reliefpictures/") + c.file);
        if (UpperExtension(c.file) == ".PCX")
            ImportPcxAsRelief(file, "D.TMR");
        else
            ImportBmpAsRelief(file, "D.TMR");
        if (c.message == 0) {
            EXPECT_TRUE(script::BoxesShown().empty());
        } else {
            ASSERT_EQ(script::BoxesShown().size(), 1u);
            // Matches the beginning only, so the box may carry further text after the message.
            EXPECT_EQ(script::BoxesShown()[0].text.rfind(GetMessageText(c.message, -39), 0), 0u)
                << script::BoxesShown()[0].text;
        }
        const Bytes out = test::ReadFileBytes(Path("D.TMR"));
        // D.TMR is reused from case to case. The BMP cases come after the PCX that writes two
        // rows, so an empty file there shows that the earlier relief was cleared.
        if (c.rows < 0) {
            EXPECT_EQ(out.size(), 0u);
            continue;
        }
        const TReliefHeader h = Header("D.TMR");
        EXPECT_EQ(h.Rows, c.rows);
        EXPECT_EQ(h.Columns, c.columns);
        EXPECT_EQ(Cells("D.TMR"), c.cells);
    }
    double x = 72, y = 72;
    const Bytes jpeg = test::ReadFileBytes(test::FixturePath("broken/reliefpictures/segment-length-1.JPG"));
    // The damaged segment gives no density, so the import must fall back to 72 dots per inch, and
    // 25.4 / 72 is 0.3528 mm.
    EXPECT_FALSE(ReadJpegDensity(jpeg.data(), jpeg.size(), x, y));
    ImportPictureByType(test::FixturePath("broken/reliefpictures/segment-length-1.JPG"), kPictureJpeg, "J.TMR");
    EXPECT_NEAR(Header("J.TMR").CellSizeX, 0.35277778, 1e-6);
}

// A JPEG is imported, and loaded as a grey raster in both scales, with the grey values of
// its whole decoded 24-bit bitmap, cell for cell, whatever its kind: colour with and without subsampled chroma, grey, CMYK,
// progressive. One cut short (the decoder would make up its missing rows) is refused with
// its name, and one that gives no picture leaves the relief file as it was.
TEST_F(PictureReliefsTest, JpegImportsHoldTheGreyOfTheirDecodedBitmap) {
    // Makes one JPEG of each kind in the test's folder. The size of 173 x 61 is no multiple of 8
    // or 16, so the blocks at the right and bottom edges are only partly used. The dim picture
    // holds greys 0 and 1 to reach the coarse height step. The cut one is the first two thirds of
    // a good file, and the junk one has a valid start marker followed by zeros.
    static const char* kScript = R"PY(
import sys, math
from PIL import Image
w, h = 173, 61
colour = Image.new('RGB', (w, h))
colour.putdata([(int(127 + 120 * math.sin(x * 0.2)), (x * 7 + y * 3) % 256, int(127 + 120 * math.cos(y * 0.3)))
                for y in range(h) for x in range(w)])
out = sys.argv[1]
colour.save(out + 'c420.jpg', quality=85)
colour.save(out + 'c444.jpg', quality=95, subsampling=0)
colour.save(out + 'prog.jpg', quality=80, progressive=True)
colour.convert('L').save(out + 'grey.jpg', quality=90)
colour.convert('CMYK').save(out + 'cmyk.jpg', quality=90)
dim = Image.new('L', (40, 30))
dim.putdata([(x + y) % 2 for y in range(30) for x in range(40)])
dim.save(out + 'dim.jpg', quality=100)
data = open(out + 'c444.jpg', 'rb').read()
open(out + 'cut.jpg', 'wb').write(data[:len(data) * 2 // 3])
open(out + 'junk.jpg', 'wb').write(data[:2] + b'\x00' * 300)
)PY";
    const test::ToolRun made = test::RunTool({test::SystemPython(), "-c", kScript, Path("")});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const struct {
        std::string file;
        bool decodes;
        bool cut = false;
    } cases[] = {{Path("c420.jpg"), true},  {Path("c444.jpg"), true},        {Path("prog.jpg"), true},
                 {Path("grey.jpg"), true},  {Path("cmyk.jpg"), true},        {Path("dim.jpg"), true},
                 {Path("cut.jpg"), false, true}, {Path("junk.jpg"), false}, {Picture("jpeg-300dpi.jpg"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Taken before the import, so a refused picture can be compared with what the previous
        // case left in the file. The refused cases come after good ones, so there is a relief to
        // lose.
        const Bytes reliefBefore = test::ReadFileBytes(Path("J.TMR"));
        const size_t boxesBefore = script::BoxesShown().size();
        platform::DecodedBitmap bitmap;
        TGreyRaster grey;
        if (platform::LoadImageFile(c.file, platform::ImageFileType::Jpeg, bitmap) == platform::ImageError::None)
            BitmapToGreyRaster(bitmap, 1, grey);
        // The raster stays empty when decoding fails, so this pins down which files count as
        // pictures before the rest of the turn relies on it.
        ASSERT_EQ(!grey.Empty(), c.decodes);
        // Runs for the refused files too: there the bitmap is empty, and both ways must give an
        // equally empty raster.
        for (int32_t scale : {0, 1}) {
            TGreyRaster bitmapGrey, loaded;
            BitmapToGreyRaster(bitmap, scale, bitmapGrey);
            LoadJpegAsGreyRaster(c.file, scale, loaded);
            EXPECT_EQ(loaded.width, bitmapGrey.width) << scale;
            EXPECT_EQ(loaded.values, bitmapGrey.values) << scale;
        }
        if (c.cut) script::PushBoxAnswer(platform::IDOK);
        ImportPictureByType(c.file, kPictureJpeg, "J.TMR");
        if (!c.decodes) {
            EXPECT_EQ(test::ReadFileBytes(Path("J.TMR")), reliefBefore);
            if (c.cut) {
                // Counted from before the raster loads above, so the single box must be the
                // import's; loading the cut file as a raster shows none.
                ASSERT_EQ(script::BoxesShown().size(), boxesBefore + 1);
                EXPECT_NE(script::BoxesShown().back().text.find("cut.jpg"), std::string::npos)
                    << script::BoxesShown().back().text;
            }
            continue;
        }
        const TReliefHeader h = Header("J.TMR");
        const int32_t columns = h.Columns, rows = h.Rows, minRaw = h.MinRaw, maxRaw = h.MaxRaw;  // packed: copied
        const float zStep = h.ZStep;
        EXPECT_EQ(columns, grey.width);
        EXPECT_EQ(rows, grey.height);
        const std::vector<int16_t> cells = Cells("J.TMR");
        ASSERT_EQ(cells.size(), grey.values.size());
        // The file holds signed cells and the raster unsigned values, so the cells are compared as
        // unsigned numbers.
        EXPECT_TRUE(std::equal(cells.begin(), cells.end(), grey.values.begin(),
                               [](int16_t a, uint16_t b) { return static_cast<uint16_t>(a) == b; }));
        const auto [lo, hi] = std::minmax_element(grey.values.begin(), grey.values.end());
        EXPECT_EQ(minRaw, *lo);
        EXPECT_EQ(maxRaw, *hi);
        // The step follows the brightest value of the picture: below 256 it is 0.02, otherwise
        // 0.0002.
        EXPECT_EQ(zStep, *hi < 256 ? 0.02f : 0.0002f);
    }
}


// A colour JPEG of 97 x 300 pixels (more batches of rows than are converted ahead, the
// last one short) is imported on every usable CPU and with the process pinned to one;
// both give the same file. An Esc answered Yes at the first row stops the import there, with a batch being
// converted ahead: the file holds that row alone, with its own range.
TEST_F(PictureReliefsTest, AJpegImportGivesTheSameRowsOnOneCpuAndStopsAtEsc) {
    constexpr int kRows = 300;
    platform::DecodedBitmap photo;
    photo.format = platform::PixelFormat::Bits24;
    photo.width = 97;
    photo.height = kRows;
    // 97 pixels of three bytes make 291, filled up to 292 so that each row starts at a multiple of
    // four.
    photo.stride = 97 * 3 + 1;
    photo.bits.resize(photo.stride * kRows);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < 97; ++x) {
            // Colours change with both x and y, so rows that are swapped, repeated or lost between
            // batches would show up in the comparison.
            uint8_t* p = photo.bits.data() + photo.stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
            p[0] = static_cast<uint8_t>(x * 2 + y);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>(255 - x - y);
        }
    ASSERT_EQ(platform::SaveImageFile(Path("P.JPG"), photo, platform::ImageFileType::Jpeg, 90), platform::ImageError::None);

    ImportPictureByType(Path("P.JPG"), kPictureJpeg, "J.TMR");
    // The import on the CPUs the process started with is the reference for both later parts: its
    // bytes for the pinned run, its first row for the stopped one.
    const Bytes whole = test::ReadFileBytes(Path("J.TMR"));
    ASSERT_EQ(Header("J.TMR").Rows, kRows);
    const std::vector<int16_t> cells = Cells("J.TMR");
    ASSERT_EQ(cells.size(), 97u * kRows);

    cpu_set_t before, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    // The process may be barred from CPU 0, so the first one it is allowed to use is looked up;
    // pinning to a forbidden one would fail.
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    ImportPictureByType(Path("P.JPG"), kPictureJpeg, "K.TMR");
    // The old set of CPUs is restored before the files are compared, so the Escape part runs
    // without the limit.
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(test::ReadFileBytes(Path("K.TMR")), whole);

    test::SetUpDialogScreen();
    // Escape and its Yes are queued before the import starts, so they are met at the first row.
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    ImportPictureByType(Path("P.JPG"), kPictureJpeg, "E.TMR");
    const TReliefHeader h = Header("E.TMR");
    const int32_t rows = h.Rows, minRaw = h.MinRaw, maxRaw = h.MaxRaw;  // packed: copied
    EXPECT_EQ(rows, 1);
    const std::vector<int16_t> stopped = Cells("E.TMR");
    // 97 cells are exactly one row. Rows converted ahead of the stop must not reach the file.
    ASSERT_EQ(stopped.size(), 97u);
    EXPECT_TRUE(std::equal(stopped.begin(), stopped.end(), cells.begin()));
    const auto [lo, hi] = std::minmax_element(stopped.begin(), stopped.end());
    // The range must come from the row that was written, not from the whole picture or from the
    // rows converted ahead.
    EXPECT_EQ(minRaw, *lo);
    EXPECT_EQ(maxRaw, *hi);
}

}  // namespace
}  // namespace zevo
