/*
 * Tests the routines that read 8-bit BMP and GIF pictures from files, resources and picture
 * archives and draw them to DrawDC. Helpers build BMP files and archives byte by byte, the fixture
 * writes them into the test's program folder, and the result is judged by the pixels of a memory
 * DC of 400 x 300. Archive pictures pass through temporary files, so those tests also check that
 * none is left behind. Where one test draws several pictures, the DC is cleared before each of
 * them.
 */
#include "ui/PanelPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"
#include "ui/PictureArchive.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

using TRgb = std::array<uint8_t, 3>;

// Appends the low byte first, the order of BMP files. The casts drop the higher bits, so a larger
// value is cut to its lowest 16 bits.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so 1078 (hex 436) becomes the bytes 36 04 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// An 8-bit BMP with the fixed 1078-byte head: rows of indices given top row first, each
// as stored (the writer pads it to 4 bytes with `filler`).
std::vector<uint8_t> Bmp8(int width, const std::vector<TRgb>& palette, const std::vector<std::vector<uint8_t>>& rows,
                          uint8_t filler = 0) {
    // BMP rows take a multiple of four bytes: a width of 97 gives 100, a width of 4 stays 4.
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    std::vector<uint8_t> out = {'B', 'M'};
    // The head of 1078 bytes is 14 for the file header, 40 for the info header and 256 * 4 for the
    // palette. The same number is written again below as the offset of the pixels.
    Put32(out, 1078 + stride * static_cast<uint32_t>(rows.size()));
    Put32(out, 0);
    Put32(out, 1078);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A positive row count means that the bottom row is stored first, which the loop over the rows
    // has to match.
    Put32(out, static_cast<uint32_t>(rows.size()));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, stride * static_cast<uint32_t>(rows.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
    for (size_t i = 0; i < 256; ++i) {
        // The palette in the file always has 256 entries; those the caller did not give become
        // black. Without them the pixels would not start at 1078.
        const TRgb c = i < palette.size() ? palette[i] : TRgb{};
        // Palette entries are stored as blue, green, red and a zero byte.
        out.insert(out.end(), {c[2], c[1], c[0], 0});
    }
    // Writes the last row first. The test with the decrement in the condition lets the unsigned
    // counter reach row 0 and stop without wrapping into the loop.
    for (size_t r = rows.size(); r-- > 0;) {
        std::vector<uint8_t> row = rows[r];
        // Brings the row to the stored length: a row of 97 gets three filler bytes at its end.
        row.resize(stride, filler);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// A picture whose row r is filled with index r; palette entry i is (10 i, 20 + i, 200 - i).
constexpr TRgb kStripe(int i) { return {uint8_t(10 * i), uint8_t(20 + i), uint8_t(200 - i)}; }
// The palette has 16 stripe colours, so up to 16 rows can be told apart; index 16 and above would
// be one of the black entries added by Bmp8.
std::vector<uint8_t> StripedBmp(int width, int height) {
    std::vector<TRgb> palette;
    for (int i = 0; i < 16; ++i) palette.push_back(kStripe(i));
    std::vector<std::vector<uint8_t>> rows;
    for (int r = 0; r < height; ++r) rows.emplace_back(static_cast<size_t>(width), static_cast<uint8_t>(r));
    return Bmp8(width, palette, rows);
}

// Turns a palette colour into the number that GetPixelValue returns, so that both can be compared
// directly.
uint32_t Value(TRgb c) { return platform::MakeColour(c[0], c[1], c[2]); }

constexpr int kScreenW = 400;
constexpr int kScreenH = 300;
// Not a colour of the test palettes, so a pixel with this value was not drawn.
constexpr uint32_t kBackground = 0x123456;

class PanelPicturesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = platform::CreateMemoryDc(kScreenW, kScreenH);
        ASSERT_NE(dc_, nullptr);
        platform::ClearDc(dc_, kBackground);
        // The picture routines draw to the global DrawDC, so it is pointed at the test's own DC.
        // ScreenWidth and ScreenHeight are last indexes again, 399 and 299.
        DrawDC = dc_;
        GraphicsState = 2;
        ScreenWidth = kScreenW - 1;
        ScreenHeight = kScreenH - 1;
        InitGreyDibHeader();
        InitTrueColourDibHeader();
    }
    void TearDown() override {
        // The global is cleared before the DC is destroyed, so that it does not point to a
        // destroyed DC when the next test starts.
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc_);
        ProgramFolderTest::TearDown();
    }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    void Clear() { platform::ClearDc(dc_, kBackground); }
    bool Untouched() const {
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x)
                if (Pixel(x, y) != kBackground) return false;
        return true;
    }
    // The box of changed pixels: x1, y1, x2, y2 (x1 > x2 when nothing changed).
    std::array<int, 4> Changed() const {
        // The start values lie beyond the opposite ends, so the first changed pixel replaces all
        // four. Both corners of the resulting box belong to it: {5, 5, 8, 6} is four columns by
        // two rows.
        std::array<int, 4> box{kScreenW, kScreenH, -1, -1};
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x)
                if (Pixel(x, y) != kBackground) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                                                       std::max(box[3], y)};
        return box;
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) { test::WriteFileBytes(Path(name), bytes); }
    // The temporary files of the picture routines left in the folder.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        // Position 0 in the rfind call restricts the search to the beginning of the name, which
        // makes it a prefix test.
        for (const auto& e : fs::directory_iterator(Folder()))
            if (e.path().filename().string().rfind("_BildDat", 0) == 0) names.push_back(e.path().filename().string());
        return names;
    }

    platform::Dc* dc_ = nullptr;
};

// ---- 8-bit BMP files ----------------------------------------------------------------------------

TEST_F(PanelPicturesTest, RowsAreDrawnTopFirstUpToOneRowMoreThanTheMaxHeight) {
    // Each row has its own colour, so a check can tell which picture row landed on which screen
    // row.
    Write("STRIPES.BMP", StripedBmp(4, 6));
    struct Case {
        int16_t maxHeight;
        int rows;  // rows drawn from the top
    } cases[] = {{3, 4}, {0, 1}, {5, 6}, {6, 6}, {40, 6}, {-1, 0}};
    // The maximum height acts as the number of the last row to draw, counted from 0: with 3, rows
    // 0 to 3 are drawn, with -1 none. A value beyond the picture is limited to its six rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxHeight);
        Clear();
        DrawBmpFile8("STRIPES.BMP", 0, 10, 1.0f, 20, 4, c.maxHeight);
        // Looks two rows beyond the picture's six, so that rows drawn too far down are found.
        for (int k = 0; k < 8; ++k)
            for (int x = 10; x < 14; ++x)
                ASSERT_EQ(Pixel(x, 20 + k), k < c.rows ? Value(kStripe(k)) : kBackground) << "row " << k;
        EXPECT_EQ(Pixel(14, 20), kBackground);
    }
}

TEST_F(PanelPicturesTest, RowLengthIsRoundedUpToFourSoFillerBytesAreDrawn) {
    // 97 pixels of index 1, stored with three filler bytes of index 2.
    const std::vector<TRgb> palette = {{0, 0, 0}, {10, 200, 30}, {250, 5, 5}};
    // The filler has a palette colour of its own, so the three extra columns can be told from the
    // picture and from the background.
    Write("WIDE.BMP", Bmp8(97, palette, {std::vector<uint8_t>(97, 1), std::vector<uint8_t>(97, 1)}, 2));
    DrawBmpFile8("WIDE.BMP", 0, 0, 1.0f, 50, 200, 10);
    // 97 is rounded up to 100, and columns 0 to 99 are drawn.
    EXPECT_EQ(Changed(), (std::array<int, 4>{0, 50, 99, 51}));
    EXPECT_EQ(Pixel(96, 50), Value(palette[1]));
    EXPECT_EQ(Pixel(97, 50), Value(palette[2]));
    EXPECT_EQ(Pixel(99, 51), Value(palette[2]));

    Clear();
    // The maximum width is a plain count, unlike the maximum height: 40 gives columns 0 to 39,
    // while the two picture rows are drawn in full.
    DrawBmpFile8("WIDE.BMP", 0, 0, 1.0f, 50, 40, 10);
    EXPECT_EQ(Changed(), (std::array<int, 4>{0, 50, 39, 51}));
}

TEST_F(PanelPicturesTest, OnlyUncompressedEightBitPicturesNarrowerThan8192AreDrawn) {
    const std::vector<uint8_t> good = StripedBmp(3, 2);
    // Copies the good file and overwrites the bytes from the given offset on; the new bytes must
    // fit into the file, as the copy does not extend it.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    auto le32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    // Each case but the last changes one field of a file that is otherwise drawable, so there is
    // only one reason to refuse it. The last ends one byte before the head is complete.
    const struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"magic BA", with(0, {'B', 'A'})},
        {"two planes", with(26, {2, 0})},
        {"24 bits", with(28, {24, 0})},
        {"run-length compressed", with(30, le32(1))},
        {"8192 wide", with(18, le32(8192))},
        {"no rows", with(22, le32(0))},
        {"stored top-down", with(22, le32(static_cast<uint32_t>(-2)))},
        {"head cut short", std::vector<uint8_t>(good.begin(), good.begin() + 1077)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("BAD.BMP", c.file);
        DrawBmpFile8("BAD.BMP", 0, 5, 1.0f, 5, 50, 50);
        EXPECT_TRUE(Untouched());
    }
    DrawBmpFile8("MISSING.BMP", 0, 5, 1.0f, 5, 50, 50);
    EXPECT_TRUE(Untouched());

    // Drawn last, with the same arguments as the refused files: it shows that the changed fields,
    // and not the base file or the call, kept them from being drawn.
    Write("GOOD.BMP", good);
    DrawBmpFile8("GOOD.BMP", 0, 5, 1.0f, 5, 50, 50);
    EXPECT_EQ(Changed(), (std::array<int, 4>{5, 5, 8, 6}));  // 3 wide, stored as 4
}

TEST_F(PanelPicturesTest, KeyMakesTheTopLeftColourTransparent) {
    // Top row: white, red, white; bottom row: black, white, green.
    const std::vector<TRgb> palette = {{255, 255, 255}, {255, 0, 0}, {0, 0, 0}, {0, 160, 0}};
    // White stands at the top left and twice more in the picture, so the test can tell whether the
    // key removes a colour or only one pixel.
    Write("KEY.BMP", Bmp8(3, palette, {{0, 1, 0}, {2, 0, 3}}));
    // With these keys white is drawn like the other colours, both at the top left and inside the
    // picture.
    for (int16_t key : {0, 255, 257}) {
        Clear();
        DrawBmpFile8("KEY.BMP", key, 30, 1.0f, 40, 3, 5);
        EXPECT_EQ(Pixel(30, 40), Value(palette[0])) << key;
        EXPECT_EQ(Pixel(31, 41), Value(palette[0])) << key;
    }
    Clear();
    // The transparent colour is taken from the picture itself. The width limit of 3 keeps the
    // filler column out.
    DrawBmpFile8("KEY.BMP", kTransparentTopLeft, 30, 1.0f, 40, 3, 5);
    EXPECT_EQ(Pixel(30, 40), kBackground);
    EXPECT_EQ(Pixel(31, 40), Value(palette[1]));
    EXPECT_EQ(Pixel(32, 40), kBackground);
    EXPECT_EQ(Pixel(30, 41), Value(palette[2]));
    EXPECT_EQ(Pixel(31, 41), kBackground);
    EXPECT_EQ(Pixel(32, 41), Value(palette[3]));
}

TEST_F(PanelPicturesTest, BrightnessLightensTheColoursOfKeyedPictures) {
    // Index 0 (top left) is the transparent one.
    const std::vector<TRgb> palette = {{9, 9, 9}, {0, 0, 0}, {255, 0, 0}, {100, 100, 100}};
    Write("PALE.BMP", Bmp8(4, palette, {{0, 1, 2, 3}}));
    // Lightening narrows the range instead of adding the same amount: at 1.2 black rises by 42,
    // the grey of 100 by 25, and 255 ends at 254. A brightness of 1 leaves the colours exactly as
    // stored.
    struct Case {
        int16_t key;
        float brightness;
        TRgb black, red, grey;
    } cases[] = {
        {kTransparentTopLeft, 1.2f, {42, 42, 42}, {254, 42, 42}, {125, 125, 125}},
        {kTransparentTopLeft, 1.0f, {0, 0, 0}, {255, 0, 0}, {100, 100, 100}},
        // Below 1 the channels leave 0 ... 255 and are held there.
        {kTransparentTopLeft, 0.5f, {0, 0, 0}, {253, 0, 0}, {0, 0, 0}},
        // Without the key the colours are drawn as stored.
        {0, 1.2f, {0, 0, 0}, {255, 0, 0}, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        Clear();
        // The maximum height of 0 still draws the picture's one row. Column 0 is the transparent
        // pixel and is not checked.
        DrawBmpFile8("PALE.BMP", c.key, 0, c.brightness, 0, 4, 0);
        EXPECT_EQ(Pixel(1, 0), Value(c.black));
        EXPECT_EQ(Pixel(2, 0), Value(c.red));
        EXPECT_EQ(Pixel(3, 0), Value(c.grey));
    }
}

TEST_F(PanelPicturesTest, CutOffFileDrawsTheRowsItHolds) {
    // Six rows stored bottom-up; the file ends after the bottom three, so the three top
    // rows are missing.
    std::vector<uint8_t> file = StripedBmp(4, 6);
    // Head, three whole rows of four bytes and half of a fourth: the incomplete row must count as
    // missing too.
    file.resize(1078 + 3 * 4 + 2);
    Write("CUT.BMP", file);
    DrawBmpFile8("CUT.BMP", 0, 0, 1.0f, 0, 4, 10);
    // The stored rows are numbers 5, 4 and 3 of the picture. They stay at their own places instead
    // of moving up to the top.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Pixel(0, k), k < 3 ? kBackground : Value(kStripe(k))) << k;
    // With the key the top-left pixel cannot be read: nothing is drawn.
    Clear();
    DrawBmpFile8("CUT.BMP", kTransparentTopLeft, 0, 1.0f, 0, 4, 10);
    EXPECT_TRUE(Untouched());
}

// ---- Picture files of forms and menus ----------------------------------------------------------

std::vector<uint8_t> SolidBmp(TRgb colour) { return Bmp8(2, {colour}, {{0, 0}, {0, 0}}); }

// Builds a picture archive: seven identifying bytes, the number of entries including the end mark,
// the entries, then the pictures one after another. An offset counts from the start of the picture
// data, not of the archive, so the first is 0.
std::vector<uint8_t> Archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& pictures) {
    std::vector<uint8_t> out = {'t', 'e', 's', 't', 'a', 'r', 'c'};
    Put32(out, static_cast<uint32_t>(pictures.size() + 1));
    uint32_t offset = 0;
    // An entry has 44 bytes: the length of the name, the name filled with zeros to 39 bytes, and
    // the offset. A name must not be longer than 39 characters, or the filler length would wrap
    // around.
    auto entry = [&](const std::string& name, uint32_t at) {
        out.push_back(static_cast<uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        out.resize(out.size() + (39 - name.size()), 0);
        Put32(out, at);
    };
    for (const auto& p : pictures) {
        entry(p.first, offset);
        offset += static_cast<uint32_t>(p.second.size());
    }
    // The end mark holds the total size of the pictures, so the difference between two
    // neighbouring offsets gives the size of a picture for the last one as well.
    entry("~end", offset);
    for (const auto& p : pictures) out.insert(out.end(), p.second.begin(), p.second.end());
    return out;
}

std::vector<uint8_t> FourColourGif() { return test::ReadFileBytes(test::FixturePath("pictures/four-colours.gif")); }

TEST_F(PanelPicturesTest, PictureFileChoosesItsSourceByTheLastFourCharactersExactly) {
    const TRgb fileColour{200, 10, 10}, resourceColour{10, 10, 200};
    // Files exist under all four spellings, so when the resource colour appears, the spelling of
    // the ending made the choice and not a missing file.
    for (const char* name : {"P.BMP", "P.hpx", "P.bmp", "P.HPX"}) Write(name, SolidBmp(fileColour));
    fs::create_directory(Path("Resourc1"));
    // A resource file has the full resource name with .BMP added, so the resource P.bmp lies in
    // P.bmp.BMP.
    for (const char* name : {"P.bmp", "P.HPX", "PLAIN"})
        Write(std::string("Resourc1/") + name + ".BMP", SolidBmp(resourceColour));
    LoadResourceLibrary();
    Write("ZVSBild.DAT", Archive({{"FORM.GIF", FourColourGif()}}));

    struct Case {
        const char* name;
        uint32_t colour;  // of the pixel at (0, 0); kBackground: nothing drawn
    } cases[] = {
        {"P.BMP", Value(fileColour)},
        {"P.hpx", Value(fileColour)},
        {"P.bmp", Value(resourceColour)},  // a resource name, not the file
        {"P.HPX", Value(resourceColour)},
        {"PLAIN", Value(resourceColour)},
        {"NOTHING", kBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        DrawPictureFile(c.name, 0, 0, 2, 2, 0);
        EXPECT_EQ(Pixel(0, 0), c.colour);
    }

    // A GIF of the form archive is drawn scaled into the box: 16 x 8 into 32 x 16.
    Clear();
    // Each GIF pixel covers 2 x 2 screen pixels: (130, 102) shows GIF column 15 in row 1, and
    // (102, 113) shows column 1 in row 6.
    DrawPictureFile("FORM.GIF", 100, 100, 32, 16, 0);
    EXPECT_EQ(Pixel(102, 102), platform::MakeColour(0, 128, 255));
    EXPECT_EQ(Pixel(130, 102), platform::MakeColour(255, 0, 0));
    EXPECT_EQ(Pixel(102, 113), platform::MakeColour(255, 255, 255));
    EXPECT_TRUE(Leftovers().empty());

    // Not in the archive: nothing, and the empty extracted file is gone too.
    Clear();
    DrawPictureFile("NONE.GIF", 100, 100, 32, 16, 0);
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(PanelPicturesTest, ArchivePictureDrawsGifAndBmpEntriesKeyedAndLeavesNoFiles) {
    const std::vector<TRgb> palette = {{1, 2, 3}, {40, 50, 60}};
    Write("ZVSBiPrg.DAT", Archive({{"FOUR.GIF", FourColourGif()},
                                    {"TWO.BMP", Bmp8(2, palette, {{0, 1}, {1, 0}})},
                                    {"RAMP.JPG", test::ReadFileBytes(test::FixturePath("pictures/gradient.jpg"))}}));
    // The GIF's top-left colour (blue) is left out; red and white are drawn.
    DrawArchivePicture("ZVSBiPrg.DAT", "FOUR.GIF", 20, 30, 100, 100, 1.0f);
    EXPECT_EQ(Pixel(20, 30), kBackground);
    // Drawn at its own size, so (35, 33) is GIF column 15, row 3.
    EXPECT_EQ(Pixel(35, 33), platform::MakeColour(255, 0, 0));
    EXPECT_EQ(Pixel(27, 37), platform::MakeColour(255, 255, 255));
    EXPECT_EQ(Pixel(28, 37), kBackground);
    EXPECT_TRUE(Leftovers().empty());

    Clear();
    // The entry is stored as TWO.BMP, so the search in the archive ignores case.
    DrawArchivePicture("ZVSBiPrg.DAT", "two.bmp", 20, 30, 100, 100, 1.0f);
    // The two filler bytes of each row have index 0, the transparent colour, so the changed box
    // ends at column 21 although four columns are stored.
    EXPECT_EQ(Changed(), (std::array<int, 4>{20, 30, 21, 31}));
    EXPECT_EQ(Pixel(21, 30), Value(palette[1]));
    EXPECT_EQ(Pixel(20, 31), Value(palette[1]));
    EXPECT_TRUE(Leftovers().empty());

    // One name is in the archive but is neither a GIF nor a BMP, the other is not in it; both end
    // without a drawing and without a leftover file.
    for (const char* other : {"RAMP.JPG", "MISSING.GIF"}) {
        SCOPED_TRACE(other);
        Clear();
        DrawArchivePicture("ZVSBiPrg.DAT", other, 20, 30, 100, 100, 1.0f);
        EXPECT_TRUE(Untouched());
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(PanelPicturesTest, FittedPictureIsDrawnOnlyWithRoomForItsMargins) {
    // The rows are stored as 100 bytes with filler of index 0. That is the transparent colour, so
    // the drawn picture is 97 wide.
    std::vector<std::vector<uint8_t>> rows(60, std::vector<uint8_t>(97, 1));
    rows[0][0] = 0;  // the transparent top-left pixel
    Write("ZVSBiPrg.DAT", Archive({{"LOGO.BMP", Bmp8(97, {{0, 0, 0}, {0, 90, 0}}, rows)}}));
    // A margin of 0 keeps 15 pixels on each side, and 2 keeps 17, but only sideways: the picture
    // then stands at 132 - 97 - 17 = 18 and still at 200 - 60 - 15 = 125. With -1 all margins are
    // 5, so a height of 71 is enough: 60 is below 71 - 10. The comparisons are strict, so an exact
    // fit is not drawn.
    struct Case {
        int16_t x2, y2, margin;
        bool drawn;
        int x, y;  // top-left of the picture when drawn
    } cases[] = {
        {120, 200, 0, false, 0, 0},    // 97 is not below 120 - 30
        {128, 200, 0, true, 16, 125},  // 97 < 98: at x2 - 97 - 15, y2 - 60 - 15
        {128, 122, 0, false, 0, 0},    // 60 is not below 122 - 62
        {128, 123, 0, true, 16, 48},
        {131, 200, 2, false, 0, 0},    // margin 2: 17 on each side
        {132, 200, 2, true, 18, 125},
        {108, 71, -1, true, 6, 6},     // margins of 5
        {107, 71, -1, false, 0, 0},
        {108, 70, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 << " " << c.y2 << " " << c.margin);
        Clear();
        DrawArchivePictureFitted(0, 0, c.x2, c.y2, "LOGO.BMP", 1.0f, 97, 60, c.margin);
        if (!c.drawn) {
            EXPECT_TRUE(Untouched());
            continue;
        }
        EXPECT_EQ(Changed(), (std::array<int, 4>{c.x, c.y, c.x + 96, c.y + 59}));
        // The transparent top-left pixel keeps the background; its neighbour is needed to find the
        // real left edge, and the other top-row pixels keep the box at full size.
        EXPECT_EQ(Pixel(c.x, c.y), kBackground);
        EXPECT_EQ(Pixel(c.x + 1, c.y), platform::MakeColour(0, 90, 0));
    }
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace zevo
