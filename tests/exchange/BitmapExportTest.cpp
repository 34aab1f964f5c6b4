/*
 * Checks that a drawn view can be saved as a picture file. A small memory device context plays the
 * screen; BeginOffscreenBitmap puts a new bitmap in its place in the global DrawDC and hands the
 * screen back in "saved", so the drawing calls land in the bitmap. EndOffscreenBitmap then writes
 * it in the format of the name's extension, clears the caller's pointer and restores DrawDC. The
 * two calls belong together even when no bitmap could be made, since the second one restores the
 * screen and sets CalcErrorCode.
 */
#include "exchange/BitmapExport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Images.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// What ImageMagick's identify makes of a file: "<format> <width> <height>" (BMP files
// with a 40-byte header are called BMP3 there).
std::string Identify(const std::string& path) {
    const test::ToolRun run = test::RunTool({"identify", "-format", "%m %w %h", path}, false);
    const int status = run.exitCode;
    std::string out = run.output;
    // Drops the fourth character, so "BMP3 120 70" becomes "BMP 120 70" and equals the expected
    // text.
    if (out.rfind("BMP3 ", 0) == 0) out.erase(3, 1);
    if (status == -1) ADD_FAILURE() << "identify (ImageMagick) could not be started";
    // The prefix keeps a failed run from equalling an expected text, and the tool's own output
    // then shows in the test's message.
    return status == 0 ? out : "failed: " + out;
}

constexpr int kScreenW = 64;
constexpr int kScreenH = 48;

class BitmapExportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetDrawing();
        screen_ = platform::CreateMemoryDc(kScreenW, kScreenH);
        ASSERT_NE(screen_, nullptr);
        DrawDC = screen_;
        GraphicsState = 2;
        // These two hold the last column and row, 63 and 47, not the size of the 64 x 48 context.
        ScreenWidth = kScreenW - 1;
        ScreenHeight = kScreenH - 1;
        LogPalette = new TLogPalette();
        LogPalette->count = 256;
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<uint8_t>(i);
            // Green falls as red and blue rise: entry 40 is 40, 215, 40, the colour looked for in
            // the saved view.
            LogPalette->entries[i] = TPaletteEntry{v, static_cast<uint8_t>(255 - v), v, 0};
        }
        InitGreyDibHeader();
        InitTrueColourDibHeader();
        SelectDrawingObjects();
    }
    void TearDown() override {
        // An assertion that ends a test early skips the test's own ClearFaults, so a pending fault
        // is dropped here before the clean-up goes on.
        platform::ClearFaults();
        // The drawing objects go while DrawDC still points to the context, which is destroyed
        // after the global is cleared.
        ReleaseDrawingObjects();
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(screen_);
        delete LogPalette;
        LogPalette = nullptr;
        ProgramFolderTest::TearDown();
    }

    // A view of width x height: a red block, a palette-coloured block and a line.
    void DrawView(int width, int height) {
        // At 120 x 70 the red block spans 2,2 to 60,35, the palette block 62,2 to 117,35, and the
        // line runs along row 68; the rows between stay white.
        FillRectangleRgb(2, 2, width / 2, height / 2, platform::MakeColour(255, 0, 0));
        SetFillStyle(0, 40);
        DrawRectangle(width / 2 + 2, 2, width - 3, height / 2);
        SetDrawMode(13, 274);
        DrawLine(0, height - 2, width, height - 2);
    }

    platform::Dc* screen_ = nullptr;
};

TEST_F(BitmapExportTest, ViewIsSavedAsBmpJpegAndGifThatAnotherReaderOpens) {
    struct Case {
        const char* name;
        const char* format;
        platform::ImageFileType type;
        // JPEG is lossy, so its pixels may be off by 40; the view's few colours fit a GIF palette
        // and must come back exactly, as in the BMP.
        int tolerance;  // per channel
    };
    for (const Case& c : {Case{"VIEW.BMP", "BMP", platform::ImageFileType::Bmp, 0},
                          Case{"view.jpg", "JPEG", platform::ImageFileType::Jpeg, 40},
                          Case{"VIEW.GIF", "GIF", platform::ImageFileType::Gif, 0}}) {
        SCOPED_TRACE(c.name);
        platform::Dc* bitmap = nullptr;
        platform::Dc* saved = nullptr;
        BeginOffscreenBitmap(bitmap, 120, 70, saved);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(saved, screen_);
        EXPECT_EQ(DrawDC, bitmap);
        DrawView(120, 70);
        EXPECT_TRUE(EndOffscreenBitmap(c.name, 90, bitmap, saved));
        EXPECT_EQ(bitmap, nullptr);
        EXPECT_EQ(DrawDC, screen_);
        EXPECT_EQ(CalcErrorCode, 0);

        EXPECT_EQ(Identify(Path(c.name)), std::string(c.format) + " 120 70");
        platform::DecodedBitmap back;
        ASSERT_EQ(platform::LoadImageFile(c.name, c.type, back), platform::ImageError::None);
        // Row 0 is the top one. An 8-bit picture holds palette indexes, so its colour is looked
        // up; any other format is read as three bytes per pixel, blue first.
        auto near = [&](int x, int y, int r, int g, int b) {
            const uint8_t* p = back.ScanLine(y);
            uint8_t pr = 0, pg = 0, pb = 0;
            if (back.format == platform::PixelFormat::Bits8) {
                const platform::PaletteEntry& e = back.palette[p[x]];
                pr = e.red, pg = e.green, pb = e.blue;
            } else {
                pb = p[3 * x], pg = p[3 * x + 1], pr = p[3 * x + 2];
            }
            return std::abs(pr - r) <= c.tolerance && std::abs(pg - g) <= c.tolerance &&
                   std::abs(pb - b) <= c.tolerance;
        };
        EXPECT_TRUE(near(10, 10, 255, 0, 0));
        EXPECT_TRUE(near(90, 10, 40, 215, 40));  // palette entry 40
        EXPECT_TRUE(near(60, 68, 0, 0, 0));
        EXPECT_TRUE(near(110, 60, 255, 255, 255));  // the bitmap starts white
    }
    // BMPs are written with 24 bits per pixel.
    const std::vector<uint8_t> bmp = test::ReadFileBytes(Path("VIEW.BMP"));
    // The file read here is the one the first pass of the loop left behind.
    platform::BmpHeaderInfo info;
    ASSERT_TRUE(platform::ReadBmpHeader(bmp.data(), bmp.size(), info));
    EXPECT_EQ(info.bitCount, 24);
}

TEST_F(BitmapExportTest, GifOfManyColoursIsReducedTo256) {
    platform::Dc* bitmap = nullptr;
    platform::Dc* saved = nullptr;
    BeginOffscreenBitmap(bitmap, 64, 64, saved);
    // One channel steps by 4 with x and another with y, giving 64 x 64 = 4096 different colours,
    // sixteen times what a GIF palette holds.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) DrawPixelRgb(x, y, static_cast<uint32_t>((x * 4) << 16 | (y * 4) << 8 | 77));
    EXPECT_TRUE(EndOffscreenBitmap("MANY.GIF", 0, bitmap, saved));
    EXPECT_EQ(Identify(Path("MANY.GIF")), "GIF 64 64");
}

TEST_F(BitmapExportTest, OtherExtensionSavesNothingButFreesAndRestores) {
    platform::Dc* bitmap = nullptr;
    platform::Dc* saved = nullptr;
    BeginOffscreenBitmap(bitmap, 10, 10, saved);
    DrawView(10, 10);
    // An extension without a writer does not count as a failure: the call returns true although no
    // file appears.
    EXPECT_TRUE(EndOffscreenBitmap("VIEW.PNG", 50, bitmap, saved));
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(DrawDC, screen_);
    EXPECT_FALSE(test::PosixFileExists(Path("VIEW.PNG")));
    // Drawing goes on on the screen.
    FillRectangleRgb(1, 1, 3, 3, platform::MakeColour(0, 0, 255));
    EXPECT_EQ(platform::GetPixelValue(screen_, 2, 2), platform::MakeColour(0, 0, 255));
}

// A full disk, or a picture that cannot be synced to the disk before its rename, leaves
// the old file as it was and no temporary behind.
TEST_F(BitmapExportTest, FailedSaveSetsCode102AndKeepsTheOldFile) {
    for (const platform::FileOp op : {platform::FileOp::Write, platform::FileOp::Sync}) {
        for (const char* name : {"OLD.BMP", "OLD.JPG", "OLD.GIF"}) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(static_cast<int>(op));
            test::WriteFileText(Path(name), "previous");
            // Cleared on each pass, or the code left by the previous failure would satisfy the
            // check below.
            CalcErrorCode = 0;
            platform::InjectFault(op, 1, platform::kErrDiskFull, name);
            platform::Dc* bitmap = nullptr;
            platform::Dc* saved = nullptr;
            BeginOffscreenBitmap(bitmap, 20, 20, saved);
            DrawView(20, 20);
            BeginCommandMessages();
            // Queued before the save because the error box comes up inside that call.
            platform::script::PushBoxAnswer(platform::IDOK);
            EXPECT_FALSE(EndOffscreenBitmap(name, 75, bitmap, saved));
            EXPECT_EQ(CalcErrorCode, kErrBitmapExport);
            // The write error names the file.
            ASSERT_FALSE(platform::script::BoxesShown().empty());
            EXPECT_NE(platform::script::BoxesShown().back().text.find(name), std::string::npos);
            EXPECT_EQ(DrawDC, screen_);
            EXPECT_EQ(bitmap, nullptr);
            EXPECT_EQ(test::ReadFileText(Path(name)), "previous");
            EXPECT_FALSE(test::PosixFileExists(Path(name) + "~"));
            platform::ClearFaults();
        }
    }
    // A folder that does not exist.
    CalcErrorCode = 0;
    platform::Dc* bitmap = nullptr;
    platform::Dc* saved = nullptr;
    BeginOffscreenBitmap(bitmap, 20, 20, saved);
    BeginCommandMessages();
    platform::script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(EndOffscreenBitmap("NOFOLDER\\VIEW.BMP", 75, bitmap, saved));
    EXPECT_EQ(CalcErrorCode, kErrBitmapExport);
}

TEST_F(BitmapExportTest, BitmapThatCannotBeMadeDrawsNothingAndReportsAtTheEnd) {
    platform::Dc* bitmap = nullptr;
    platform::Dc* saved = nullptr;
    // The width of 0 makes the creation fail, which shows at this point as a null bitmap.
    BeginOffscreenBitmap(bitmap, 0, 100000, saved);
    EXPECT_EQ(bitmap, nullptr);
    DrawView(20, 20);  // goes nowhere
    EXPECT_FALSE(EndOffscreenBitmap("VIEW.BMP", 75, bitmap, saved));
    EXPECT_EQ(CalcErrorCode, kErrBitmapExport);
    EXPECT_EQ(DrawDC, screen_);
    EXPECT_FALSE(test::PosixFileExists(Path("VIEW.BMP")));
    // Pixel 5,5 lies inside the red block of a 20 x 20 view, so white here proves that the drawing
    // did not fall through to the screen.
    EXPECT_EQ(platform::GetPixelValue(screen_, 5, 5), 0xFFFFFFu);
}

}  // namespace
}  // namespace zevo
