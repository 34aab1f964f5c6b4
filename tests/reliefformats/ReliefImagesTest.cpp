// Grey pictures and reliefs: the own TIFF reader (byte orders, strips, resolutions,
// refused layouts), the own TIFF writer checked by tiffinfo and ImageMagick, RAW files,
// and the converter way through libtiff for pictures the own reader refuses (LZW, tiles,
// several images) made by tiffcp and convert.
#include "reliefformats/ReliefImages.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ReliefFiles.h"
#include "platform/TiffFiles.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using Bytes = std::vector<uint8_t>;

// A small TIFF built byte for byte: one grey image of 8 or 16 bits, rows in strips of
// rowsPerStrip, either byte order; optional resolutions and extra entries.
struct TiffSpec {
    // False writes the II layout, low byte first. True writes MM, high byte first, and turns round
    // every 16- and 32-bit number in the file.
    bool bigEndian = false;
    uint16_t bits = 16;
    uint32_t width = 2, height = 2;
    std::vector<uint16_t> pixels;  // width x height
    uint16_t compression = 1;
    uint16_t samples = 1;
    uint16_t unit = 0;  // 0: no resolutions
    // Written as one fraction for both X and Y, so a built picture always has square pixels.
    uint32_t resolution = 0, denominator = 1;
    uint32_t rowsPerStrip = 0;  // 0: one strip
    // Added to the strip offsets the directory names, while the pixels stay where they are. A
    // large shift therefore points a strip outside the file without changing its size.
    uint32_t stripOffsetShift = 0;
};

// Collects the bytes of a TIFF in one byte order. U32 and Entry go through U16, so the choice of
// order is made in U16 and in the order of the two halves in U32.
class Writer {
public:
    explicit Writer(bool big) : big_(big) {}
    void U16(uint16_t v) {
        if (big_) { b.push_back(static_cast<uint8_t>(v >> 8)); b.push_back(static_cast<uint8_t>(v)); }
        else { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); }
    }
    void U32(uint32_t v) {
        // Big-endian puts the high half first, and U16 then turns each half: 0x00011170 becomes 00
        // 01 11 70, or 70 11 01 00 in the other order.
        if (big_) { U16(static_cast<uint16_t>(v >> 16)); U16(static_cast<uint16_t>(v)); }
        else { U16(static_cast<uint16_t>(v)); U16(static_cast<uint16_t>(v >> 16)); }
    }
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        U16(tag);
        U16(type);
        U32(count);
        // TIFF left-justifies a short value in the four-byte field, so it goes first and two zero
        // bytes fill up. Written by U32, a big-endian 16 would be 00 00 00 10 and its first two
        // bytes would read as 0.
        if (type == 3 && count == 1) { U16(static_cast<uint16_t>(value)); U16(0); }
        else U32(value);
    }
    Bytes b;

private:
    bool big_;
};

// Lays the file out as header, directory, two resolutions, strip offsets, strip byte counts and
// pixels. All positions are worked out before the first byte is written, because the directory
// points forward. A change to what is written must therefore be matched in the position sums.
Bytes MakeTiff(const TiffSpec& s) {
    Writer w(s.bigEndian);
    const uint32_t rps = s.rowsPerStrip == 0 ? s.height : s.rowsPerStrip;
    // Rounded up so that a last, shorter strip counts: 3 rows in strips of 2 give 2 strips.
    const uint32_t strips = (s.height + rps - 1) / rps;
    // Nine entries are written in every case, three more only with a unit. This number must match
    // the Entry calls below, as the directory count and all later positions rest on it.
    const uint16_t entries = static_cast<uint16_t>(9 + (s.unit ? 3 : 0));
    // Header 8, entry count 2, 12 bytes an entry and 4 for the link to a next directory: 122 for
    // nine entries, 158 for twelve.
    const uint32_t afterDir = 8 + 2 + 12u * entries + 4;
    // The resolutions and both lists take their room even when no entry points at them. With nine
    // entries and one strip this gives 122, 138, 142 and 146 for the pixels.
    const uint32_t resAt = afterDir, listAt = resAt + 16, countsAt = listAt + 4 * strips, pixelsAt = countsAt + 4 * strips;
    const uint32_t stripBytes = rps * s.width * (s.bits / 8);
    w.b = s.bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    w.U16(42);
    w.U32(8);
    w.U16(entries);
    // TIFF wants the tags in ascending order, so a new entry has to go in at its place by number
    // and not at the end.
    w.Entry(256, 4, 1, s.width);
    w.Entry(257, 4, 1, s.height);
    w.Entry(258, 3, 1, s.bits);
    w.Entry(259, 3, 1, s.compression);
    w.Entry(262, 3, 1, 1);
    // A single offset fits into the value field and stands there itself. Several do not, so the
    // field then holds the position of the list.
    w.Entry(273, 4, strips, strips == 1 ? pixelsAt + s.stripOffsetShift : listAt);
    w.Entry(277, 3, 1, s.samples);
    w.Entry(278, 4, 1, rps);
    w.Entry(279, 4, strips, strips == 1 ? stripBytes : countsAt);
    if (s.unit) {
        // A fraction takes eight bytes and never fits the value field, so the entry holds its
        // position; Y follows X by 8.
        w.Entry(282, 5, 1, resAt);
        w.Entry(283, 5, 1, resAt + 8);
        w.Entry(296, 3, 1, s.unit);
    }
    // Zero ends the chain of directories: the file holds one image.
    w.U32(0);
    for (int k = 0; k < 2; ++k) { w.U32(s.resolution); w.U32(s.denominator); }
    for (uint32_t k = 0; k < strips; ++k) w.U32(pixelsAt + k * stripBytes + s.stripOffsetShift);
    // The last strip may hold fewer rows: with 3 rows in strips of 2 the second one counts only 1
    // row.
    for (uint32_t k = 0; k < strips; ++k) w.U32(std::min(rps, s.height - k * rps) * s.width * (s.bits / 8));
    // Writes the pixels given, not width x height of them, so a spec can name a huge picture and
    // still make a tiny file.
    for (uint16_t p : s.pixels) {
        if (s.bits == 8) w.b.push_back(static_cast<uint8_t>(p));
        else w.U16(p);
    }
    return w.b;
}

class ReliefImagesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The error code is shared by the whole program, so a value left by one test must not
        // reach the next.
        CalcErrorCode = 0;
    }
    // The own reader on a built picture: status, header and cells.
    int16_t ReadOwn(const Bytes& tiff, TReliefHeader& h, std::vector<int16_t>& cells) {
        test::WriteFileBytes(Path("pic.tif"), tiff);
        int16_t status = 1;
        ConvertImageFile(Path("pic.tif"), Path("pic.HRL"), 1, status);
        h = TReliefHeader{};
        // A refused picture leaves an empty relief file with no header to read, so h then keeps
        // its default values.
        if (!test::ReadFileBytes(Path("pic.HRL")).empty()) h = test::ReadHeaderBytes(Path("pic.HRL"));
        cells = test::ReadReliefCells(Path("pic.HRL"));
        return status;
    }
    // A 16-bit relief of rows x columns with the cells and the cell size.
    void WriteRelief(const std::string& name, uint16_t rows, uint16_t columns, int16_t lo, int16_t hi,
                     const std::vector<int16_t>& cells, float cell) {
        TReliefHeader h = test::Relief16Header(rows, columns, lo, hi);
        h.CellSizeX = h.CellSizeY = cell;
        test::WriteReliefFile(Path(name), h, cells);
    }
    // The grey values ImageMagick reads from a picture, as 16-bit samples.
    std::vector<uint16_t> MagickGrey(const std::string& picture) {
        // The gray: output has no header, only samples. Depth and byte order are fixed here so
        // that the bytes can be copied straight into 16-bit numbers on a little-endian machine.
        const test::ToolRun run = test::RunTool({"convert", picture, "-depth", "16", "-endian", "LSB", "gray:" + Path("grey.raw")});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const Bytes raw = test::ReadFileBytes(Path("grey.raw"));
        std::vector<uint16_t> grey(raw.size() / 2);
        if (!grey.empty()) std::memcpy(grey.data(), raw.data(), grey.size() * 2);
        return grey;
    }
};

TEST_F(ReliefImagesTest, TheOwnReaderTakesBothByteOrdersEveryStripAndTheResolution) {
    struct Case {
        const char* what;
        TiffSpec spec;
        std::vector<int16_t> cells;
        float cellSize;
        float zStep;
    };
    // Grey 40000 gives (40000 - 32768) / 2 = 3616. With its bytes swapped it would be 16540 and
    // give -8114, so a wrong byte order shows. 50 pixels per cm are 10 / 50 = 0.2 mm a cell.
    TiffSpec big;
    big.bigEndian = true;
    big.pixels = {40000, 40000, 40000, 40000};
    big.unit = 3;
    big.resolution = 50;
    // The values sit at the ends and around the middle. 32767 gives -1 / 2, which must be cut to 0
    // and not go down to -1, and 65535 gives 16383. At 254 dots per inch a cell is 25.4 / 254 =
    // 0.1 mm.
    TiffSpec strips;
    strips.width = 2;
    strips.height = 3;
    strips.rowsPerStrip = 1;
    strips.pixels = {0, 65535, 32767, 32769, 32768, 32770};
    strips.unit = 2;
    strips.resolution = 254;
    // Eight-bit grey is kept as it is, with a coarser height step. Without a resolution the cell
    // size is 0.05 mm, which is 25.4 / 508.
    TiffSpec eight;
    eight.bits = 8;
    eight.pixels = {0, 7, 200, 255};
    TiffSpec bigEight = eight;
    bigEight.bigEndian = true;
    // Unit 1 means no absolute unit in TIFF, so the 300 must be ignored and the size stay at 0.05
    // mm.
    bigEight.unit = 1;
    bigEight.resolution = 300;
    const std::vector<Case> cases = {
        {"big-endian 16-bit grey 40000 at 50 pixels per cm", big, {3616, 3616, 3616, 3616}, 0.2f, 0.0001f},
        {"three strips at 254 dots per inch", strips, {-16384, 16383, 0, 0, 0, 1}, 0.1f, 0.0001f},
        {"8-bit without resolutions", eight, {0, 7, 200, 255}, 0.05f, 0.01f},
        {"big-endian 8-bit with a resolution but no unit", bigEight, {0, 7, 200, 255}, 0.05f, 0.01f},
    };
    for (const Case& c : cases) {
        TReliefHeader h;
        std::vector<int16_t> cells;
        EXPECT_EQ(ReadOwn(MakeTiff(c.spec), h, cells), 0) << c.what;
        EXPECT_EQ(cells, c.cells) << c.what;
        EXPECT_EQ(h.Rows, c.spec.height) << c.what;
        EXPECT_EQ(h.Columns, c.spec.width) << c.what;
        EXPECT_NEAR(h.CellSizeX, c.cellSize, 1e-6) << c.what;
        EXPECT_NEAR(h.CellSizeY, c.cellSize, 1e-6) << c.what;
        EXPECT_FLOAT_EQ(h.ZStep, c.zStep) << c.what;
        // The header range is that of the cells really stored, -16384 to 16383 for the strips, not
        // the full range the bit depth allows.
        EXPECT_EQ(h.MinRaw, *std::min_element(c.cells.begin(), c.cells.end())) << c.what;
        EXPECT_EQ(h.MaxRaw, *std::max_element(c.cells.begin(), c.cells.end())) << c.what;
        EXPECT_EQ(h.Title.str(), "pic") << c.what;
    }
}

TEST_F(ReliefImagesTest, TheOwnReaderRefusesWhatItCannotRead) {
    struct Case {
        const char* what;
        TiffSpec spec;
        int16_t status;
    };
    // Only the compression tag says LZW; the pixels are plain. The refusal has to come from the
    // directory. The next specs are copies with the former reason taken out, so each has one cause
    // of its own.
    TiffSpec lzw;
    lzw.pixels = {1, 2, 3, 4};
    lzw.compression = 5;
    TiffSpec rgb = lzw;
    rgb.compression = 1;
    rgb.samples = 3;
    TiffSpec wide = rgb;
    wide.samples = 1;
    // Cut to 16 bits, 70000 would pass as 4464 columns. The pixel list is empty because the width
    // alone must lead to the refusal.
    wide.width = 70000;
    wide.height = 1;
    wide.pixels = {};
    const std::vector<Case> cases = {
        {"LZW", lzw, kImageStatusCompression},
        {"three samples per pixel", rgb, kImageStatusColourModel},
        {"a width above 65535", wide, kImageStatusColourModel},
    };
    for (const Case& c : cases) {
        TReliefHeader h;
        std::vector<int16_t> cells;
        EXPECT_EQ(ReadOwn(MakeTiff(c.spec), h, cells), c.status) << c.what;
        EXPECT_EQ(test::ReadFileBytes(Path("pic.HRL")).size(), 0u) << c.what << ": the relief file is emptied";
    }
}

TEST_F(ReliefImagesTest, AStripOffsetBeyondTheFileGivesARowlessRelief) {
    TiffSpec s;
    s.pixels = {1, 2, 3, 4};
    // The file has 154 bytes and the strip is said to begin at 100146. Unlike the refused layouts
    // this still gives status 0, and only the missing rows show that nothing was read.
    s.stripOffsetShift = 100000;
    TReliefHeader h;
    std::vector<int16_t> cells;
    EXPECT_EQ(ReadOwn(MakeTiff(s), h, cells), 0);
    EXPECT_EQ(h.Rows, 0);
    EXPECT_TRUE(cells.empty());
}

TEST_F(ReliefImagesTest, TheWriterMapsTheRawRangeOntoGreyAndStoresPixelsPerCm) {
    // The cells touch both ends of the range 0 to 1000, so black and white are both reached. A
    // cell of 0.1 mm makes 10 / 0.1 = 100 pixels per cm.
    WriteRelief("r.HRL", 2, 3, 0, 1000, {0, 250, 1000, 500, 1000, 0}, 0.1f);
    ConvertReliefToImage(Path("r.HRL"), Path("r.tif"), 1);
    const Bytes tif = test::ReadFileBytes(Path("r.tif"));
    ASSERT_GT(tif.size(), 12u);
    EXPECT_EQ(tif[0], 'I');
    // Reads the directory right behind the 8-byte header, without following the offset in the
    // header. The test therefore holds only while the writer puts it there.
    const uint16_t entries = static_cast<uint16_t>(tif[8] | tif[9] << 8);
    uint16_t last = 0;
    uint32_t xResAt = 0;
    for (uint16_t e = 0; e < entries; ++e) {
        const uint8_t* p = &tif[10 + 12 * e];
        const uint16_t tag = static_cast<uint16_t>(p[0] | p[1] << 8);
        EXPECT_GT(tag, last) << "tags in ascending order";
        last = tag;
        // The value field begins 8 bytes into an entry and holds the position of the fraction,
        // which is read after the loop.
        if (tag == 282) std::memcpy(&xResAt, p + 8, 4);
    }
    uint32_t num = 0, den = 0;
    std::memcpy(&num, &tif[xResAt], 4);
    std::memcpy(&den, &tif[xResAt + 4], 4);
    EXPECT_DOUBLE_EQ(static_cast<double>(num) / den, 100.0);
    const test::ToolRun info = test::RunTool({"tiffinfo", Path("r.tif")});
    EXPECT_EQ(info.exitCode, 0);
    // The missing first letter lets the search find both Warning and warning.
    EXPECT_EQ(info.output.find("arning"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Resolution: 100, 100 pixels/cm"), std::string::npos) << info.output;
    // Grey is (cell - low) / (high - low) x 65535, rounded to nearest: 250 gives 16383.75 and so
    // 16384, 500 gives 32767.5 and so 32768.
    EXPECT_EQ(MagickGrey(Path("r.tif")), (std::vector<uint16_t>{0, 16384, 65535, 32768, 65535, 0}));

    // The own reader takes the picture back: grey v gives (v - 32768) / 2.
    int16_t status = 1;
    ConvertImageFile(Path("r.tif"), Path("back.HRL"), 1, status);
    EXPECT_EQ(status, 0);
    // The way back does not restore 0 to 1000: the picture keeps only grey, so the heights come
    // back spread over -16384 to 16383. Grey 16384 gives -8192.
    EXPECT_EQ(test::ReadReliefCells(Path("back.HRL")), (std::vector<int16_t>{-16384, -8192, 16383, 0, 16383, -16384}));
    EXPECT_NEAR(test::ReadHeaderBytes(Path("back.HRL")).CellSizeX, 0.1f, 1e-6);
}

TEST_F(ReliefImagesTest, AFlatReliefAndATallOneWriteValidPictures) {
    // Low and high are equal, so there is no range to divide by; such a relief becomes middle
    // grey, 32768.
    WriteRelief("flat.HRL", 1, 2, 5, 5, {5, 5}, 1.0f);
    ConvertReliefToImage(Path("flat.HRL"), Path("flat.tif"), 1);
    EXPECT_EQ(MagickGrey(Path("flat.tif")), (std::vector<uint16_t>{32768, 32768}));
    // Many strips: their offsets and byte counts are lists after the resolutions.
    std::vector<int16_t> cells(40000 * 2);
    for (size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<int16_t>(k % 1000);
    // 40000 rows also lie above 32767, so a row count held in a signed 16-bit number would turn
    // negative.
    WriteRelief("tall.HRL", 40000, 2, 0, 999, cells, 0.5f);
    ConvertReliefToImage(Path("tall.HRL"), Path("tall.tif"), 1);
    // With -D tiffinfo reads the picture data too, so a wrong strip offset or byte count can show
    // up as a warning and not only a bad tag.
    const test::ToolRun info = test::RunTool({"tiffinfo", "-D", Path("tall.tif")});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.output.find("arning"), std::string::npos) << info.output.substr(0, 400);
    int16_t status = 1;
    ConvertImageFile(Path("tall.tif"), Path("tall2.HRL"), 1, status);
    const std::vector<int16_t> back = test::ReadReliefCells(Path("tall2.HRL"));
    ASSERT_EQ(back.size(), cells.size());
    // The very last cell lies in the last strip. Its index 79999 gives height 999, the top of the
    // range, hence grey 65535 and cell 16383.
    EXPECT_EQ(back[2 * 39999 + 1], Grey16ToCell(ReliefCellToGrey(cells[2 * 39999 + 1], 0, 999)));
}

TEST_F(ReliefImagesTest, TheConverterWayReadsPicturesTheOwnReaderRefuses) {
    // Results of 256 bytes or fewer are ignored: the picture has 20 x 10 pixels.
    TiffSpec s;
    s.width = 20;
    s.height = 10;
    s.unit = 3;
    s.resolution = 50;
    std::vector<int16_t> expected;
    for (uint32_t k = 0; k < s.width * s.height; ++k) {
        // Steps of 331 spread the 200 pixels over nearly the whole 16-bit range, so swapped bytes,
        // rows or tiles change the result.
        s.pixels.push_back(static_cast<uint16_t>(k * 331 % 65536));
        expected.push_back(Grey16ToCell(s.pixels.back()));
    }
    // One pixel gets a result written out by hand, so the test does not rest on Grey16ToCell
    // alone.
    s.pixels[0] = 40000;
    expected[0] = 3616;
    test::WriteFileBytes(Path("plain.tif"), MakeTiff(s));
    struct Case {
        const char* what;
        std::vector<std::string> tiffcp;
    };
    // tiffcp changes the layout but loses no grey value, so one list of expected cells serves all
    // cases. Tiles of 16 x 16 do not divide 20 x 10, so the partly filled ones are covered too.
    const std::vector<Case> cases = {
        {"LZW", {"-c", "lzw"}},
        {"big-endian", {"-B"}},
        {"tiles", {"-t", "-w", "16", "-l", "16"}},
        {"one row per strip, PackBits", {"-r", "1", "-c", "packbits"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {"tiffcp"};
        argv.insert(argv.end(), c.tiffcp.begin(), c.tiffcp.end());
        argv.push_back(Path("plain.tif"));
        argv.push_back(Path("made.tif"));
        ASSERT_EQ(test::RunTool(argv).exitCode, 0) << c.what;
        int16_t status = 1;
        ConvertImageFile(Path("made.tif"), Path("made.HRL"), 0, status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(test::ReadReliefCells(Path("made.HRL")), expected) << c.what;
        // 50 pixels per cm are 127 dots per inch, and 25.4 / 127 is 0.2 mm again.
        EXPECT_NEAR(test::ReadHeaderBytes(Path("made.HRL")).CellSizeX, 0.2f, 1e-5) << c.what;
        EXPECT_FALSE(test::PosixFileExists(Path(kConverterRawFile))) << c.what;
    }
    // LZW through the own reader: -2.
    int16_t status = 0;
    ASSERT_EQ(test::RunTool({"tiffcp", "-c", "lzw", Path("plain.tif"), Path("lzw.tif")}).exitCode, 0);
    ConvertImageFile(Path("lzw.tif"), Path("lzw.HRL"), 1, status);
    EXPECT_EQ(status, kImageStatusCompression);
}

// 98 bytes naming 32767 x 528 pixels of a compression libtiff does not know, with no strip
// list: no pixel can be read, so the converter way writes no relief (it wrote 34 MB of
// zero heights).
TEST_F(ReliefImagesTest, TheConverterWayRefusesAPictureWhosePixelsCannotBeRead) {
    const std::string in = test::FixturePath("broken/reliefformats/unknown_compression_no_strips.TIF");
    int16_t status = 1;
    ConvertImageFile(in, Path("none.HRL"), 2, status);
    // The RAW file between the two steps must be gone as well, so a failed reading leaves neither
    // heights nor a work file behind.
    EXPECT_TRUE(test::ReadFileBytes(Path("none.HRL")).empty());
    EXPECT_FALSE(test::PosixFileExists(Path(kConverterRawFile)));
}

// A file of some hundred bytes naming an RGB picture of 8000 x 7000 pixels whose one strip
// lies beyond the file: beyond the pixels any picture read may have, it is refused before
// room is made for its pixels (224 MB made and zeroed before the strip failed).
TEST_F(ReliefImagesTest, TheConverterWayRefusesAPictureBeyondThePictureLimitWithoutMakingRoomForIt) {
    const uint32_t width = 8000, height = 7000;
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // Writes the low byte first, so a short value put as four bytes already has its two bytes in
    // front and needs no case of its own, unlike in Writer::Entry.
    const auto put = [&](uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    const struct {
        uint16_t tag, type;
        // The strip length 8000 x 7000 x 3 = 168000000 still fits into 32 bits. The strip offset
        // 100000 lies far behind the 122 bytes of the file.
        uint32_t value;
    } entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, 1},          {262, 3, 2},
                   {273, 4, 100000}, {277, 3, 3},     {278, 4, height}, {279, 4, width * height * 3}};
    put(static_cast<uint32_t>(std::size(entries)), 2);
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(1, 4);
        put(e.value, 4);
    }
    put(0, 4);
    test::WriteFileBytes(Path("claims.tif"), b);
    // ru_maxrss is the peak of the process, in KB on Linux, and never falls. The difference thus
    // shows only growth beyond the peak reached before the call.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    bool several = false;
    EXPECT_FALSE(platform::ConvertTiffToRaw(Path("claims.tif"), Path("claims.raw"), several));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // 64 MB leaves room for ordinary use and is still far below the 224 MB that four bytes for
    // each of the 56 million pixels would take.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KB of peak memory for a picture refused";
    EXPECT_FALSE(test::PosixFileExists(Path("claims.raw")));
}

TEST_F(ReliefImagesTest, TheConverterTakesTheFirstOfSeveralImagesAndEightBitPictures) {
    ASSERT_EQ(test::RunTool({"convert", "-size", "40x30", "xc:gray(50%)", "-depth", "8", "-units", "PixelsPerCentimeter",
                             "-density", "50", Path("a.tif")})
                  .exitCode,
              0);
    // The second image differs in size and grey, so taking it by mistake would show in the rows,
    // the columns and the first cell.
    ASSERT_EQ(test::RunTool({"convert", "-size", "2x2", "xc:white", "-depth", "8", Path("b.tif")}).exitCode, 0);
    ASSERT_EQ(test::RunTool({"tiffcp", Path("a.tif"), Path("b.tif"), Path("two.tif")}).exitCode, 0);
    int16_t status = 1;
    ConvertImageFile(Path("two.tif"), Path("two.HRL"), 2, status);
    const TReliefHeader h = test::ReadHeaderBytes(Path("two.HRL"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(h.Rows, 30);
    EXPECT_EQ(h.Columns, 40);
    EXPECT_FLOAT_EQ(h.ZStep, 0.01f);
    EXPECT_NEAR(h.CellSizeX, 0.2f, 1e-4);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path("two.HRL"));
    ASSERT_EQ(cells.size(), 1200u);
    // Half of 255 is 127.5, which may be rounded either way.
    EXPECT_NEAR(cells[0], 128, 1);
}

TEST_F(ReliefImagesTest, AReliefGoesThroughARawFileToALibtiffPicture) {
    // Zero lies in the middle: grey 32767.5 becomes 32768 and then cell 0. Height 50 gives
    // 49151.25, so 49151, and 16383 / 2 is cut to 8191.
    WriteRelief("r.HRL", 2, 2, -100, 100, {-100, 0, 100, 50}, 0.25f);
    WriteReliefAsRaw(Path("r.HRL"), Path("r.raw"));
    const Bytes raw = test::ReadFileBytes(Path("r.raw"));
    // A header of 32 bytes and four cells of two bytes.
    ASSERT_EQ(raw.size(), 32u + 8);
    double dpi = 0;
    // The X resolution is a double at byte 16, in dots per inch: 0.25 mm a cell make 101.6.
    std::memcpy(&dpi, &raw[16], 8);
    EXPECT_DOUBLE_EQ(dpi, 25.4 / 0.25);
    ReadRawAsRelief(Path("r.raw"), Path("raw.HRL"), "raw", false);
    EXPECT_EQ(test::ReadReliefCells(Path("raw.HRL")), (std::vector<int16_t>{-16384, 0, 16383, 8191}));
    EXPECT_NEAR(test::ReadHeaderBytes(Path("raw.HRL")).CellSizeX, 0.25f, 1e-6);

    // The converter's RAW file must exceed 256 bytes: a relief of 12 x 12 cells.
    std::vector<int16_t> cells;
    std::vector<uint16_t> grey;
    for (int k = 0; k < 144; ++k) {
        // The last cell is 143 x 7 - 500 = 501, so the cells fill exactly the range given to the
        // header and to ReliefCellToGrey.
        cells.push_back(static_cast<int16_t>(k * 7 - 500));
        grey.push_back(ReliefCellToGrey(cells.back(), -500, 501));
    }
    WriteRelief("big.HRL", 12, 12, -500, 501, cells, 0.25f);
    ConvertReliefToImage(Path("big.HRL"), Path("lib.tif"), 0);
    // The RAW file on the way to libtiff takes the name of the picture and must be removed
    // afterwards.
    EXPECT_FALSE(test::PosixFileExists(Path("lib.raw")));
    const test::ToolRun info = test::RunTool({"tiffinfo", Path("lib.tif")});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.output.find("arning"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Resolution: 101.6, 101.6 pixels/inch"), std::string::npos) << info.output;
    EXPECT_EQ(MagickGrey(Path("lib.tif")), grey);
}

TEST_F(ReliefImagesTest, ARawFileWithoutResolutionsOrRowsIsHandled) {
    // 508 dots per inch when a resolution is missing; a single picture takes Y for X.
    Bytes raw(32 + 4, 0);
    // The pixels begin at byte 32, behind the header, and are one byte each. Bytes 16 to 23 stay
    // zero, which is the missing X resolution; Y follows at 24.
    const int32_t head[4] = {32, 2, 2, 1};
    std::memcpy(raw.data(), head, 16);
    const double y = 254.0;
    std::memcpy(&raw[24], &y, 8);
    raw[32] = 10;
    raw[35] = 255;
    test::WriteFileBytes(Path("a.raw"), raw);
    ReadRawAsRelief(Path("a.raw"), Path("a.HRL"), "t", true);
    // With true, X takes 254 from Y and gives 25.4 / 254 = 0.1 mm. With false, the same file falls
    // back to 508 and gives 0.05 mm.
    EXPECT_NEAR(test::ReadHeaderBytes(Path("a.HRL")).CellSizeX, 0.1f, 1e-6);
    ReadRawAsRelief(Path("a.raw"), Path("b.HRL"), "t", false);
    EXPECT_NEAR(test::ReadHeaderBytes(Path("b.HRL")).CellSizeX, 0.05f, 1e-6);
    EXPECT_EQ(test::ReadReliefCells(Path("b.HRL")), (std::vector<int16_t>{10, 0, 0, 255}));
    // A row cut short: the relief keeps the rows it holds.
    raw.resize(34);
    test::WriteFileBytes(Path("c.raw"), raw);
    ReadRawAsRelief(Path("c.raw"), Path("c.HRL"), "t", false);
    // The header still names two rows, but 34 bytes hold only the first, so the row count must
    // follow the data.
    EXPECT_EQ(test::ReadHeaderBytes(Path("c.HRL")).Rows, 1);
    EXPECT_EQ(test::ReadReliefCells(Path("c.HRL")), (std::vector<int16_t>{10, 0}));
}

}  // namespace
}  // namespace zevo
