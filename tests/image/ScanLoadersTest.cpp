#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/SystemServices.h"
#include "image/ScanLoaders.h"
#include "image/ScanRaster.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/FixtureTables.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses

namespace zevo {
namespace {

using Bytes = std::vector<uint8_t>;

enum class Kind { Pcx, Bmp, Tiff };

// A picture of width x height pixels, rows top first, packed 8 pixels a byte, a set bit ink.
struct Bitmap {
    int32_t width = 0, height = 0;
    Bytes bits;
    int32_t RowBytes() const { return (width + 7) / 8; }
};

// A PBM (P4) file: its bits are the raster's, a set bit black.
Bitmap ReadPbm(const std::string& path) {
    const Bytes file = test::ReadFileBytes(path);
    std::string text(file.begin(), file.end());
    std::istringstream in(text);
    std::string magic;
    Bitmap b;
    in >> magic >> b.width >> b.height;
    EXPECT_EQ(magic, "P4") << path;
    const auto start = static_cast<size_t>(in.tellg()) + 1;
    b.bits.assign(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
    EXPECT_EQ(b.bits.size(), static_cast<size_t>(b.RowBytes()) * b.height) << path;
    return b;
}

// A PCX header for a 1-bit picture.
Bytes PcxHeader(int xmin, int ymin, int xmax, int ymax, int lineBytes) {
    Bytes h(128, 0);
    const auto put16 = [&h](size_t at, int v) {
        h[at] = static_cast<uint8_t>(v & 0xFF);
        h[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 1;
    put16(4, xmin);
    put16(6, ymin);
    put16(8, xmax);
    put16(10, ymax);
    h[65] = 1;
    put16(66, lineBytes);
    return h;
}

// The view on an off-screen context, so that the loaders' preview draws somewhere real.
class ScanLoadersTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetScanRaster();
        LoadParamStore();
        dc_ = test::OpenMemoryDrawing(400, 300, static_cast<uint16_t>(NumPaletteColours + 1));
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 30, 60, 390, 280};
        ScreenHeight = 280;
        PrepareScanPreview();
    }
    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    int16_t Load(Kind kind, const std::string& path) {
        int16_t status = 99;
        switch (kind) {
        case Kind::Pcx: LoadPcxIntoScan(path, true, status); break;
        case Kind::Bmp: LoadBmpIntoScan(path, true, status); break;
        case Kind::Tiff: {
            const int32_t width = LoadTiffIntoScan(path, true, status);
            EXPECT_EQ(width, ScanWidth);
            break;
        }
        }
        return status;
    }
    static Kind KindOf(const std::string& name) {
        const std::string ext = name.substr(name.size() - 3);
        return ext == "PCX" ? Kind::Pcx : ext == "BMP" ? Kind::Bmp : Kind::Tiff;
    }
    Bytes Scan() const { return test::ReadFileBytes(Path("Scan0.TMP")); }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        test::WriteFileBytes(Path(name), bytes);
        return Path(name);
    }

    platform::Dc* dc_ = nullptr;
};

// ---- Against Pillow --------------------------------------------------------------------------

TEST_F(ScanLoadersTest, PicturesWrittenByPillowLoadAsPillowDecodesThem) {
    struct Case {
        const char* picture;
        int32_t blankRows;  // PackBits and fax end in one blank row
    } cases[] = {{"pattern.PCX", 0},        {"pattern.BMP", 0},      {"pattern_raw.TIF", 0},
                 {"pattern_packbits.TIF", 1}, {"pattern_fax.TIF", 1}, {"wide_fax.TIF", 1},
                 {"big_fax.TIF", 1},        {"big_packbits.TIF", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        const std::string picture = test::FixturePath(std::string("scan/") + c.picture);
        const Bitmap expected = ReadPbm(picture.substr(0, picture.size() - 3) + "PBM");
        ASSERT_EQ(Load(KindOf(c.picture), picture), 0);
        EXPECT_EQ(ScanWidth, 8 * expected.RowBytes());
        EXPECT_EQ(ScanHeight, expected.height + c.blankRows);
        Bytes want = expected.bits;
        want.resize(want.size() + static_cast<size_t>(c.blankRows * expected.RowBytes()), 0);
        EXPECT_EQ(Scan(), want);
    }
}

TEST_F(ScanLoadersTest, AByteSwappedTiffLoadsAsItsTwin) {
    int16_t status = 0;
    LoadTiffIntoScan(test::FixturePath("scan/twin_II.TIF"), false, status);
    ASSERT_EQ(status, 0);
    const Bytes little = Scan();
    const int32_t width = ScanWidth, height = ScanHeight;
    EXPECT_EQ(width, 24);
    EXPECT_EQ(height, 9);
    ResetSystemServices();
    LoadTiffIntoScan(test::FixturePath("scan/twin_MM.TIF"), false, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ScanWidth, width);
    EXPECT_EQ(ScanHeight, height);
    EXPECT_EQ(Scan(), little);
    EXPECT_NE(little, Bytes(little.size(), 0));
}

// ---- PCX -----------------------------------------------------------------------------------

TEST_F(ScanLoadersTest, PcxRowsKeepTheirStoredWidthWithTheBitsBeyondThePictureClear) {
    struct Case {
        int width, lineBytes;
        Bytes row;  // each row: all black in the file, ink here
    } cases[] = {{13, 2, {0xFF, 0xF8}}, {17, 4, {0xFF, 0xFF, 0x80, 0x00}}, {16, 2, {0xFF, 0xFF}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Bytes file = PcxHeader(0, 0, c.width - 1, 2, c.lineBytes);
        for (int r = 0; r < 3; ++r) {
            file.push_back(static_cast<uint8_t>(192 + c.lineBytes));
            file.push_back(0x00);  // black
        }
        ASSERT_EQ(Load(Kind::Pcx, Write("in.PCX", file)), 0);
        EXPECT_EQ(ScanWidth, 8 * c.lineBytes);
        EXPECT_EQ(ScanHeight, 3);
        Bytes want;
        for (int r = 0; r < 3; ++r) want.insert(want.end(), c.row.begin(), c.row.end());
        EXPECT_EQ(Scan(), want);
    }
}

TEST_F(ScanLoadersTest, PcxRunsStopAtTheLineAndSingleBytesAboveTheRunMarkAreEscaped) {
    // Row 1: a run of 5 black bytes cut to the line's 3; row 2: 0x3F (a data byte), then a
    // byte of 0xC5 written as the run of one 193, 0xC5, then 0xFF. A truncated file reads
    // as paper to the end (row 3) and says so.
    Bytes file = PcxHeader(0, 0, 23, 2, 3);
    const Bytes data = {197, 0x00, 0x3F, 193, 0xC5, 0xFF};
    file.insert(file.end(), data.begin(), data.end());
    ASSERT_EQ(Load(Kind::Pcx, Write("in.PCX", file)), kScanStatusEndsEarly);
    EXPECT_EQ(Scan(), (Bytes{0xFF, 0xFF, 0xFF, 0xC0, 0x3A, 0x00, 0x00, 0x00, 0x00}));
}

// ---- BMP -----------------------------------------------------------------------------------

TEST_F(ScanLoadersTest, BmpColourZeroDecidesTheInversionAndATopDownBitmapKeepsItsOrder) {
    // The fixtures hold the rows 101, 010, 111 (top first) as set index bits.
    struct Case {
        const char* picture;
        Bytes scan;
    } cases[] = {
        {"colour0_black.BMP", {0x40, 0xA0, 0x00}},  // index 0 black: inverted, 3 pixels kept
        {"colour0_white.BMP", {0xA0, 0x40, 0xE0}},  // index 0 white: as stored
        {"top_down.BMP", {0xA0, 0x40, 0xE0}},       // the first stored row is the top one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ASSERT_EQ(Load(Kind::Bmp, test::FixturePath(std::string("scan/") + c.picture)), 0);
        EXPECT_EQ(ScanWidth, 8);
        EXPECT_EQ(ScanHeight, 3);
        EXPECT_EQ(Scan(), c.scan);
    }
}

// ---- Damaged pictures ---------------------------------------------------------------------------

TEST_F(ScanLoadersTest, DamagedPicturesGiveTheirStatusAndARefusedOneLeavesTheRasterAlone) {
    const Bytes before = {1, 2, 3, 4, 5, 6, 7, 8};
    const int rows = test::ForEachFixtureRow(
        test::FixturePath("broken/scan/expected.txt"), [&](std::istringstream& fields) {
            std::string name;
            int status = 0, kept = 0;
            fields >> name >> status >> kept;
            SCOPED_TRACE(name);
            test::WriteFileBytes(Path("Scan0.TMP"), before);
            ScanWidth = 64;
            ScanHeight = 1;
            EXPECT_EQ(Load(KindOf(name), test::FixturePath("broken/scan/" + name)), status);
            if (kept != 0) {
                EXPECT_EQ(Scan(), before);
                EXPECT_EQ(ScanWidth, 64);
                EXPECT_EQ(ScanHeight, 1);
            } else {
                // What was read fills whole rows of the stated width.
                EXPECT_EQ(Scan().size(), static_cast<size_t>(ScanWidth / 8) * ScanHeight);
            }
        });
    EXPECT_GT(rows, 0);
}

TEST_F(ScanLoadersTest, FaxDataStopsAtADamagedCodeWithTheRowsBeforeLoaded) {
    // Row 1 all white (a white run of 16: 101010), row 2 an unknown white code.
    const Bytes tiff = test::ReadFileBytes(test::FixturePath("broken/scan/unknown_white_code.TIF"));
    Bytes twoRows = tiff;
    // The data are the file's last 3 bytes; the length (tag 257, a SHORT) becomes 2.
    twoRows.resize(twoRows.size() - 3);
    const Bytes data = {0xA8, 0x00, 0x10};  // 101010 00, then zeros: no white code
    twoRows.insert(twoRows.end(), data.begin(), data.end());
    for (size_t i = 10; i + 12 <= 10 + 12 * 9; i += 12)
        if (twoRows[i] == 1 && twoRows[i + 1] == 1) twoRows[i + 8] = 2;  // tag 257
    int16_t status = 0;
    LoadTiffIntoScan(Write("in.TIF", twoRows), false, status);
    EXPECT_EQ(status, kScanStatusBadWhiteCode);
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 2);  // the white row and the closing blank row
    EXPECT_EQ(Scan(), Bytes(4, 0));
}

// ---- The PCX writer ------------------------------------------------------------------------------

TEST_F(ScanLoadersTest, TheWriterEncodesRunsOfAtMost63AndEscapesHighSingleBytes) {
    // Row 1: 64 bytes 0x00 (paper, written 0xFF); row 2: 0xFF, 0x3C and 62 bytes 0x0F.
    Bytes scan(64, 0x00);
    scan.push_back(0xFF);
    scan.push_back(0x3C);
    scan.insert(scan.end(), 62, 0x0F);
    test::WriteFileBytes(Path("Scan0.TMP"), scan);
    WritePcxFromScan(Path("out.PCX"), 512, 2);
    const Bytes out = test::ReadFileBytes(Path("out.PCX"));
    ASSERT_GE(out.size(), 128u);
    const Bytes header(out.begin(), out.begin() + 128);
    Bytes want = PcxHeader(1, 1, 512, 2, 64);
    want[19] = want[20] = want[21] = want[22] = want[23] = 255;
    EXPECT_EQ(header, want);
    const Bytes data(out.begin() + 128, out.end());
    EXPECT_EQ(data, (Bytes{192 + 63, 0xFF, 193, 0xFF, 0x00, 193, 0xC3, 192 + 62, 0xF0}));
}

// Every raster the writer makes is read back by netpbm's pcxtoppm and by our own loader.
TEST_F(ScanLoadersTest, WrittenPcxFilesReadBackInPcxtoppmAndInTheLoader) {
    struct Case {
        int32_t width, height;
        uint32_t seed;
    } cases[] = {{8, 1, 1}, {64, 5, 2}, {520, 33, 3}, {1000, 7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Runs of equal bytes and single bytes of every value.
        Bytes scan(static_cast<size_t>(c.width / 8) * c.height);
        uint32_t x = c.seed;
        for (size_t i = 0; i < scan.size(); ++i) {
            x = x * 1103515245u + 12345u;
            scan[i] = (x >> 28) < 6 ? static_cast<uint8_t>(x >> 16) : (i > 0 ? scan[i - 1] : 0);
        }
        test::WriteFileBytes(Path("Scan0.TMP"), scan);
        WritePcxFromScan(Path("out.PCX"), c.width, c.height);

        const test::ToolRun run = test::RunTool({"pcxtoppm", Path("out.PCX")}, false);
        ASSERT_EQ(run.exitCode, 0) << "pcxtoppm (netpbm) is needed";
        std::istringstream in(run.output);
        std::string magic;
        int w = 0, h = 0, maxValue = 0;
        in >> magic >> w >> h >> maxValue;
        ASSERT_EQ(magic, "P6");
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        const std::string pixels = run.output.substr(static_cast<size_t>(in.tellg()) + 1);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h * 3);
        int wrong = 0;
        for (int r = 0; r < h; ++r)
            for (int col = 0; col < w; ++col) {
                const bool ink = (scan[static_cast<size_t>(r * (w / 8) + col / 8)] & (0x80 >> (col % 8))) != 0;
                const auto red = static_cast<uint8_t>(pixels[static_cast<size_t>((r * w + col) * 3)]);
                if (ink != (red == 0)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);

        int16_t status = 0;
        LoadPcxIntoScan(Path("out.PCX"), false, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ScanWidth, c.width);
        EXPECT_EQ(ScanHeight, c.height);
        EXPECT_EQ(Scan(), scan);
    }
}

// The program's window alone, so that typed keys reach the queue.
class ScanLoaderKeysTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetScanRaster();
        LoadParamStore();
        test::SetUpDialogScreen();
        PrepareScanPreview();
    }
};

TEST_F(ScanLoaderKeysTest, EscapeEndsATiffLoadWithTheRowsWrittenSoFar) {
    platform::script::TypeChar(27);  // Esc
    platform::script::PushBoxAnswer(6);  // yes, cancel
    int16_t status = 0;
    LoadTiffIntoScan(test::FixturePath("scan/big_packbits.TIF"), false, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ScanWidth, 304);
    EXPECT_GE(ScanHeight, 1);
    EXPECT_LT(ScanHeight, 100) << "the picture has 200 rows";
    EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")).size(), static_cast<size_t>(38 * ScanHeight));
}

}  // namespace
}  // namespace zevo
