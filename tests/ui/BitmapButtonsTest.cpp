/*
 * Draws buttons, named pictures, the scroll column and the logo into a memory device context and
 * checks the result pixel by pixel. The fixture points the global DrawDC and screen size at that
 * context, and tests write small BMP files into the picture folder, where the drawing functions
 * look them up by name. Pictures get colours of their own, so counting one colour tells which
 * picture was drawn, where, and whether it is whole. Between drawings that must not mix, Clear()
 * puts the background colour back.
 */
#include "core/Colours.h"
#include "core/ProgramState.h"
#include "ui/BitmapButtons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/ScreenPixels.h"
#include "platform/BitmapFiles.h"
#include "platform/Dc.h"
#include "support/TestSupport.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

// Appends the low byte first, as BMP files require: 0x1234 becomes 34 12. The casts drop the
// higher bits.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so that all four bytes run from lowest to highest.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 24-bit BMP whose pixel (x, y) (y from the top) is colour(x, y), a colour value.
std::vector<uint8_t> Bmp24(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) &
    // ~3 gives 16.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out = {'B', 'M'};
    // The pixels start at byte 54, after the file header of 14 bytes and the info header of 40, so
    // the file size is 54 plus the rows.
    Put32(out, 54 + stride * static_cast<uint32_t>(height));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height means that the rows are stored from the bottom up, which is why the loop
    // below starts with the last row.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, stride * static_cast<uint32_t>(height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            // A colour value holds red in its lowest byte, while the file wants blue, green, red;
            // so the bytes are written from the highest down.
            out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
        // Fills the row with zeros up to the stride. Without this, rows after the first would be
        // read shifted whenever width * 3 is not a multiple of four.
        out.resize(start + stride, 0);
    }
    return out;
}

constexpr int kScreenW = 400;
constexpr int kScreenH = 300;
// No face, edge or picture in these tests is meant to have this colour, so a pixel that still has
// it counts as not drawn on.
constexpr uint32_t kBackground = 0x123456;
// Differs from the plain light grey (192, 192, 192) in blue alone, so tests can tell a button's
// face from the grey inside a picture.
constexpr uint32_t kFaceValue = platform::MakeColour(192, 192, 200);
constexpr uint32_t kBlackValue = 0;
constexpr uint32_t kMarkValue = platform::MakeColour(255, 0, 255);

// Gives each test a fresh drawing surface of 400 x 300 pixels and an empty picture folder, and
// takes the drawing globals back afterwards.
class BitmapButtonsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = platform::CreateMemoryDc(kScreenW, kScreenH);
        ASSERT_NE(dc_, nullptr);
        DrawDC = dc_;
        GraphicsState = 2;
        // The global holds the last column, not the number of columns: 399 for a width of 400.
        // ScreenHeight works the same way.
        ScreenWidth = kScreenW - 1;
        ScreenHeight = kScreenH - 1;
        InitGreyDibHeader();
        InitTrueColourDibHeader();
        Clear();
        fs::create_directory(Path("Resourc1"));
        LoadResourceLibrary();
    }
    void TearDown() override {
        // The global is cleared before the context is destroyed, so it does not point to a freed
        // one in between.
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc_);
        ProgramFolderTest::TearDown();
    }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    void Clear() { platform::ClearDc(dc_, kBackground); }
    bool Untouched() const { return Count(0, 0, kScreenW - 1, kScreenH - 1, kBackground) == kScreenW * kScreenH; }
    // Both corners are included, so columns 10 to 40 of one row give 31 pixels. The comparison
    // adds 1 for a match and 0 otherwise.
    int Count(int x1, int y1, int x2, int y2, uint32_t value) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == value;
        return n;
    }
    // Writes the picture as a file of the program folder. Tests call this after SetUp has run
    // LoadResourceLibrary, so they rely on names being looked up when something is drawn.
    void Install(const std::string& name, int width, int height, const std::function<uint32_t(int, int)>& colour) {
        test::WriteFileBytes(Path("Resourc1/" + name + ".BMP"), Bmp24(width, height, colour));
    }
    // The box of the black pixels inside a button, its edges left out (x1 > x2: none).
    std::array<int, 4> CaptionBox(int x1, int y1, int x2, int y2) const {
        // Starts inverted, so the first black pixel sets all four sides. If there is none, x1
        // stays above x2, which callers test before they use the box.
        std::array<int, 4> box{10000, 10000, -1, -1};
        // The button is painted up to x2 - 1 and y2 - 1, so stopping at - 3 leaves out two edge
        // pixels there, as + 2 does at the top and left.
        for (int y = y1 + 2; y <= y2 - 3; ++y)
            for (int x = x1 + 2; x <= x2 - 3; ++x)
                if (Pixel(x, y) == kBlackValue)
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        return box;
    }
    // All 16 x 16 pixels have one colour, so a picture drawn whole counts 256.
    void InstallSolid(const std::string& name, uint32_t value) {
        Install(name, 16, 16, [=](int, int) { return value; });
    }
    // Pictures of the program folder's data beside the executable.
    void InstallDataPictures() {
        // Overwrites pictures of the same name that a test installed before.
        fs::copy(std::string(ZEVO_DATA_DIR) + "/Resourc1", Path("Resourc1"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // Owned by the fixture and destroyed in TearDown; DrawDC merely borrows it.
    platform::Dc* dc_ = nullptr;
};

// ---- Faces and edges -----------------------------------------------------------------------------

TEST_F(BitmapButtonsTest, FaceAndEdgeStayOnePixelInsideTheRightAndBottomEdges) {
    // The record holds visible, x1, y1, x2, y2. This one is painted over columns 10 to 39 and rows
    // 10 to 29, so row 30 keeps 31 background pixels and column 40 keeps 21.
    TScreenRect button{1, 10, 10, 40, 30};
    DrawBitmapButton("", "", button, kColourFace, kColourBlack, false);
    EXPECT_EQ(Pixel(20, 20), kFaceValue);
    EXPECT_EQ(Pixel(10, 10), kFaceValue);   // a raised edge leaves the corner to the face
    EXPECT_EQ(Pixel(39, 29), kBlackValue);  // its outer shadow
    EXPECT_EQ(Count(10, 30, 40, 30, kBackground), 31);
    EXPECT_EQ(Count(40, 10, 40, 30, kBackground), 21);

    // Drawn over the first button without clearing, so the new face and edge must cover the old
    // ones.
    DrawBitmapButton("", "", button, kColourWhite, kColourBlack, true);
    EXPECT_EQ(Pixel(20, 20), platform::MakeColour(255, 255, 255));
    EXPECT_EQ(Pixel(10, 10), kDarkEdgeColour);  // sunken
    EXPECT_EQ(Count(40, 10, 40, 30, kBackground), 21);
}

TEST_F(BitmapButtonsTest, ButtonWithoutWidthOrHeightDrawsNothing) {
    // No width, no height, and a right side left of the left side. Each drawing function must give
    // up before it paints even an edge.
    for (TScreenRect button : {TScreenRect{1, 10, 10, 10, 30}, TScreenRect{1, 10, 10, 40, 10},
                               TScreenRect{1, 40, 10, 10, 30}}) {
        DrawBitmapButton("Text", "X", button, kColourFace, kColourBlack, true);
        DrawPictureButton("X", button, kColourFace, false);
        DrawColourButton("X", button, 0xFF, false);
    }
    EXPECT_TRUE(Untouched());
}

// ---- Pictures and captions ---------------------------------------------------------------------------

TEST_F(BitmapButtonsTest, EmptyCaptionDrawsNoPictureAndABlankOneThePictureOnly) {
    const uint32_t red = platform::MakeColour(220, 0, 0), blue = platform::MakeColour(0, 0, 220);
    // The single blue pixel marks the top left corner, so a picture drawn upside down or mirrored
    // is noticed.
    Install("TESTPIC", 16, 16, [=](int x, int y) { return x == 0 && y == 0 ? blue : red; });
    // Box 100 ... 139 x 100 ... 124: the picture at (106, 112 - 8).
    TScreenRect button{1, 100, 100, 140, 125};
    DrawBitmapButton("", "TESTPIC", button, kColourFace, kColourBlack, false);
    EXPECT_EQ(Count(100, 100, 139, 124, red), 0);

    DrawBitmapButton(" ", "TESTPIC", button, kColourFace, kColourBlack, false);
    EXPECT_EQ(Pixel(106, 104), blue);
    EXPECT_EQ(Pixel(121, 119), red);
    // 16 x 16 = 256 pixels less the blue one.
    EXPECT_EQ(Count(100, 100, 139, 124, red), 255);
}

TEST_F(BitmapButtonsTest, PictureMovesTheCaptionTwelvePixelsRight) {
    // The picture has the colour of the face, so it adds no black pixels and CaptionBox measures
    // the text alone.
    Install("FACEPIC", 16, 16, [](int, int) { return kFaceValue; });
    TScreenRect plain{1, 10, 10, 210, 40}, withPicture{1, 10, 60, 210, 90};
    DrawBitmapButton("Abbruch", "", plain, kColourFace, kColourBlack, false);
    DrawBitmapButton("Abbruch", "FACEPIC", withPicture, kColourFace, kColourBlack, false);
    const auto a = CaptionBox(10, 10, 210, 40);
    const auto b = CaptionBox(10, 60, 210, 90);
    ASSERT_LE(a[0], a[2]);
    // Both ends move by the same 12 pixels, so the text itself is unchanged. The 50 rows are the
    // distance between the two buttons.
    EXPECT_EQ(b[0] - a[0], 12);
    EXPECT_EQ(b[2] - a[2], 12);
    EXPECT_EQ(b[1] - a[1], 50);
    // Centred on the button's centre: (10 + 209) / 2.
    EXPECT_LE(std::abs((a[0] + a[2]) / 2 - 109), 1);
}

TEST_F(BitmapButtonsTest, SymbolCaptionsDrawTheirPicturesCentredOrAtTheLeft) {
    // Each picture has its own colour, so the pixels show which one a caption code brought up.
    const std::map<std::string, uint32_t> pictures = {
        {"MarkAbLi", 0x000011}, {"MarkAb", 0x000022},      {"MarkAbRe", 0x000033},    {"MarkLinks", 0x000044},
        {"MarkRechts", 0x000055}, {"MarkSuch", 0x000066},  {"MarkHoch", 0x000077},    {"MarkHochR", 0x000088},
        {"MarkStPkt", 0x000099}, {"GrafikZoomP", 0x0000AA}, {"GrafikZoomM", 0x0000BB}, {"GrafikNorm", 0x0000CC},
        {"GrafikNeu", 0x0000DD}, {"FRSpur", 0x0000EE}};
    for (const auto& [name, value] : pictures) InstallSolid(name, value);
    struct Case {
        int code;
        const char* picture;  // nullptr: drawn as text
        bool centred;
    } cases[] = {{1, "MarkAbLi", true},     {2, "MarkAb", true},       {3, "MarkAbRe", true},
                 {4, "MarkLinks", true},    {5, nullptr, false},       {6, "MarkRechts", true},
                 {7, "MarkSuch", true},     {8, "MarkHoch", true},     {9, "MarkHochR", true},
                 {10, "MarkStPkt", true},   {11, "GrafikZoomP", false}, {12, "GrafikZoomM", false},
                 {13, "GrafikNorm", false}, {14, "GrafikNeu", false},   {15, "FRSpur", false},
                 {16, "MarkSuch", true},    {17, nullptr, false},      {0, nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Clear();
        // Box 100 ... 139: centre 119; a centred picture at 119 - 8, one at the left at 106.
        TScreenRect button{1, 100, 100, 140, 140};
        // The caption is one character whose code is the symbol number. For code 0 it is still one
        // character long, not an empty caption.
        DrawBitmapButton(std::string(1, static_cast<char>(c.code)), "", button, kColourFace, kColourBlack, false);
        int drawn = 0;
        // Adds up the pixels of all the pictures, so a wrong picture or a second one is counted
        // too.
        for (const auto& [name, value] : pictures) drawn += Count(100, 100, 139, 139, value);
        if (!c.picture) {
            EXPECT_EQ(drawn, 0);
            continue;
        }
        const uint32_t value = pictures.at(c.picture);
        const int x = c.centred ? 111 : 106;
        // Together with the two corner pixels this fixes the place: 256 pixels in total, the first
        // at (x, 111) and the last 15 further each way. Row 111 is the centre 119 less 8.
        EXPECT_EQ(drawn, 256);
        EXPECT_EQ(Pixel(x, 111), value);
        EXPECT_EQ(Pixel(x + 15, 126), value);
        EXPECT_NE(Pixel(x - 1, 111), value);
        EXPECT_EQ(+button.X1, 100);  // the record is not moved
    }
}

TEST_F(BitmapButtonsTest, SecondFunctionMarkFollowsTheSymbolAndTheWorkspace) {
    // This is the one picture installed here, so the mark's colour can come from nothing else.
    Install("MarkF2", 5, 5, [](int, int) { return kMarkValue; });
    struct Case {
        // Codes 7 and 16 show the same symbol, but only 7 carries the mark, so the mark depends on
        // the code and not on the picture. Codes 11 and 12 lose it in workspace 5, and 13 has it
        // in workspace 1 but not in 0.
        int code;
        uint16_t workspace;
        int markX;  // -1: no mark
    } cases[] = {
        {7, 0, 201},  {16, 0, -1}, {11, 0, 203}, {11, 5, -1},  {12, 1, 203}, {12, 5, -1}, {13, 1, 203},
        {13, 0, -1},  {15, 5, 203}, {14, 0, -1}, {10, 0, -1}, {1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " in workspace " << c.workspace);
        Clear();
        // Drawing reads this global, so it has to be set before the button is drawn.
        WorkspaceMode = c.workspace;
        // A toolbar button: 200 ... 224 x 26 ... 50, centre 212; centred symbols from 198.
        TScreenRect button{1, 200, 26, 225, 51};
        DrawBitmapButton(std::string(1, static_cast<char>(c.code)), "", button, kColourFace, kColourBlack, false);
        if (c.markX < 0) {
            // The search starts ten pixels left of the button and ends beyond its right side, so a
            // mark that landed outside would be found as well.
            EXPECT_EQ(Count(190, 26, 230, 51, kMarkValue), 0);
            continue;
        }
        EXPECT_EQ(Count(190, 26, 230, 51, kMarkValue), 25);
        EXPECT_EQ(Pixel(c.markX, 43), kMarkValue);
        EXPECT_EQ(Pixel(c.markX + 4, 47), kMarkValue);
    }
}

TEST_F(BitmapButtonsTest, MissingPictureShowsItsTextAndNamesIgnoreCase) {
    // The text stands in for a picture that cannot be found. The lookup ignores case, and a name
    // without a text gives an empty string.
    EXPECT_EQ(NamedBitmapText("SPEICHE"), "Spei");
    EXPECT_EQ(NamedBitmapText("speiche"), "Spei");
    EXPECT_EQ(NamedBitmapText("MarkF2"), "");
    EXPECT_EQ(NamedBitmapText("Nichts"), "");

    // No picture yet: the text in black in the middle of the button.
    TScreenRect button{1, 100, 26, 125, 51};
    // The caption is a blank in the face's own colour, so black pixels inside the edges come from
    // the replacement text.
    DrawBitmapButton(" ", "SPEICHE", button, kColourFace, kColourFace, false);
    const auto box = CaptionBox(100, 26, 125, 51);
    ASSERT_LE(box[0], box[2]);
    EXPECT_LE(std::abs((box[0] + box[2]) / 2 - 112), 1);
    EXPECT_GE(box[1], 30);
    EXPECT_LE(box[3], 47);

    // A name without text leaves the face empty.
    Clear();
    DrawBitmapButton(" ", "Nichts", button, kColourFace, kColourFace, false);
    // Columns 102 to 122 and rows 28 to 47 are the face without its edges: 21 x 20 pixels.
    EXPECT_EQ(Count(102, 28, 122, 47, kFaceValue), 21 * 20);

    // The picture of "SPEICHE" is the picture of "Speiche".
    InstallSolid("SPEICHE", platform::MakeColour(0, 150, 0));
    // The same name was looked up without success above, so a failed lookup must not be remembered
    // once the picture exists.
    EXPECT_TRUE(NamedBitmapExists("speiche"));
    Clear();
    DrawBitmapButton(" ", "Speiche", button, kColourFace, kColourFace, false);
    EXPECT_EQ(Count(100, 26, 124, 50, platform::MakeColour(0, 150, 0)), 256);
    // The centre row of 26 ... 50 is 38, and 38 - 8 = 30 is the picture's first row.
    EXPECT_EQ(Pixel(106, 30), platform::MakeColour(0, 150, 0));

    // Named pictures drawn alone show their text too, in the picture's box.
    Clear();
    DrawBitmapResource(50, 50, 16, 16, "ok", platform::SRCCOPY);
    // CaptionBox leaves out a margin, so it searches columns 50 to 66, one more than the picture's
    // 50 to 65. Text running over the right side is therefore noticed.
    const auto ok = CaptionBox(48, 48, 69, 69);
    ASSERT_LE(ok[0], ok[2]);
    EXPECT_GE(ok[0], 50);
    EXPECT_LE(ok[2], 65);
    Clear();
    // Neither a picture nor a text exists for this name here, so nothing at all may be drawn.
    DrawBitmapResource(50, 50, 5, 5, "MarkF2", platform::SRCCOPY);
    EXPECT_TRUE(Untouched());
}

TEST_F(BitmapButtonsTest, PictureAndColourButtonsCentreTheirPicture) {
    const uint32_t grey = platform::MakeColour(192, 192, 192), blue = platform::MakeColour(0, 0, 200);
    // The left half is light grey and the right half blue: the grey shows whether a button
    // recolours the picture, the blue that the rest is kept.
    Install("HALF", 16, 16, [=](int x, int) { return x < 8 ? grey : blue; });
    // Box 100 ... 129 x 100 ... 123: centre (114, 111), the picture from (106, 103).
    TScreenRect button{1, 100, 100, 130, 124};
    DrawPictureButton("HALF", button, kColourFace, false);
    // A picture button keeps the light grey as it is; the colour button below replaces it.
    EXPECT_EQ(Pixel(106, 103), grey);
    EXPECT_EQ(Pixel(121, 118), blue);
    EXPECT_EQ(Pixel(105, 103), kFaceValue);

    const uint32_t yellow = platform::MakeColour(255, 200, 0);
    // The face is passed here as a colour value, not as a colour number like kColourFace.
    DrawColourButton("HALF", button, yellow, true);
    EXPECT_EQ(Pixel(104, 110), yellow);
    EXPECT_EQ(Pixel(106, 103), yellow);  // the picture's light grey takes the face colour
    EXPECT_EQ(Pixel(113, 118), yellow);
    // The picture starts at column 106, so 106 + 8 = 114 is its first blue column and 113 the last
    // grey one.
    EXPECT_EQ(Pixel(114, 103), blue);
    EXPECT_EQ(Pixel(100, 100), kDarkEdgeColour);
}

// ---- Scroll column and logo ----------------------------------------------------------------------------

TEST_F(BitmapButtonsTest, ScrollColumnHasFourButtonsWithArrows) {
    TScreenRect top, pageUp, pageDown, bottom;
    // With the right side at 300 and a size of 20, the columns run from 280 to 300. Two buttons
    // are stacked down from row 20 and two up from row 180, which leaves rows 60 to 140 between
    // them. The call fills the four records and also draws.
    LayoutScrollButtons(300, 20, 180, 20, top, pageUp, pageDown, bottom);
    auto corners = [](const TScreenRect& r) { return std::array<int, 5>{r.Visible, r.X1, r.Y1, r.X2, r.Y2}; };
    EXPECT_EQ(corners(top), (std::array<int, 5>{1, 280, 20, 300, 40}));
    EXPECT_EQ(corners(pageUp), (std::array<int, 5>{1, 280, 40, 300, 60}));
    EXPECT_EQ(corners(pageDown), (std::array<int, 5>{1, 280, 140, 300, 160}));
    EXPECT_EQ(corners(bottom), (std::array<int, 5>{1, 280, 160, 300, 180}));
    EXPECT_EQ(Pixel(280, 100), kBlackValue);  // the frame
    EXPECT_EQ(Pixel(300, 100), kBlackValue);
    EXPECT_EQ(Pixel(290, 100), kBackground);
    // The last pixel of the top button has the face colour, where DrawBitmapButton would leave a
    // black shadow.
    EXPECT_EQ(Pixel(299, 39), kFaceValue);

    // A glyph of 16 x 16 one pixel inside each button: black ink on light grey.
    const uint32_t grey = platform::MakeColour(192, 192, 192);
    // Returns the number of black pixels in each of the 16 rows, and checks on the way that the
    // glyph uses no colour but grey and black.
    auto ink = [&](int x, int y) {
        std::vector<int> rows;
        for (int r = 0; r < 16; ++r) {
            int n = 0;
            for (int c = 0; c < 16; ++c) {
                const uint32_t p = Pixel(x + c, y + r);
                EXPECT_TRUE(p == grey || p == kBlackValue);
                n += p == kBlackValue;
            }
            rows.push_back(n);
        }
        return rows;
    };
    const std::vector<int> toTop = ink(281, 21), up = ink(281, 41), down = ink(281, 141), toBottom = ink(281, 161);
    auto total = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); };
    // The glyph for the very top carries twice the ink of the one for a page up.
    EXPECT_EQ(total(toTop), 2 * total(up));
    // Down is up turned over: the same rows of ink in the opposite order.
    auto inked = [](const std::vector<int>& v, bool reversed) {
        std::vector<int> rows;
        for (int n : v)
            if (n > 0) rows.push_back(n);
        // Blank rows are dropped before the order is turned round, so the shapes are compared and
        // not how high each glyph sits in its square.
        if (reversed) std::reverse(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(inked(up, true), inked(down, false));
    EXPECT_EQ(inked(toTop, true), inked(toBottom, false));
    // Pointing up: the rows of the arrow widen downwards.
    const auto first = std::find_if(up.begin(), up.end(), [](int n) { return n > 0; });
    // Without any ink there is no first row, and the lines below would read past the end.
    ASSERT_NE(first, up.end());
    EXPECT_LT(*first, *std::max_element(up.begin(), up.end()));
    // Of the rows up to the fifth inked one, none is wider than that fifth row.
    EXPECT_EQ(*std::max_element(up.begin(), first + 5), *(first + 4));
}

TEST_F(BitmapButtonsTest, LogoIsDrawnInTheLowerRightOnlyWhenItFits) {
    // The program picture archive of the data files holds the logo.
    DrawLogoPicture(0, 0, 120, 190, 1.0f);
    // 97 pixels and a margin of 15 make 112, yet a width of 120 is still too little for the logo
    // to appear.
    EXPECT_TRUE(Untouched());

    DrawLogoPicture(0, 0, 300, 190, 1.0f);
    // At (300 - 97 - 15, 190 - 60 - 15) = (188, 115), 97 x 60 at most.
    EXPECT_EQ(Count(0, 0, kScreenW - 1, 114, kBackground), kScreenW * 115);
    EXPECT_EQ(Count(0, 0, 187, kScreenH - 1, kBackground), 188 * kScreenH);
    EXPECT_EQ(Count(285, 0, kScreenW - 1, kScreenH - 1, kBackground), (kScreenW - 285) * kScreenH);
    EXPECT_EQ(Count(0, 175, kScreenW - 1, kScreenH - 1, kBackground), kScreenW * (kScreenH - 175));
    // Counted as the box less its remaining background, since the picture need not fill the whole
    // 97 x 60.
    const int drawn = 97 * 60 - Count(188, 115, 284, 174, kBackground);
    EXPECT_GT(drawn, 100);

    // Lightened, the same pixels are paler.
    auto brightness = [&] {
        // Adds the three colour bytes of the drawn pixels; their order does not matter for the
        // sum.
        long sum = 0;
        for (int y = 115; y <= 174; ++y)
            for (int x = 188; x <= 284; ++x)
                if (const uint32_t p = Pixel(x, y); p != kBackground)
                    sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
        return sum;
    };
    const long normal = brightness();
    // Without this the first logo would still stand there, and its pixels would count as drawn the
    // second time.
    Clear();
    DrawLogoPicture(0, 0, 300, 190, 3.0f);
    // The number of drawn pixels has to be the same, so that a larger sum means paler pixels and
    // not more of them.
    EXPECT_EQ(97 * 60 - Count(188, 115, 284, 174, kBackground), drawn);
    EXPECT_GT(brightness(), normal);
    // No file whose name begins with "_BildDat" may stay behind in the program folder; rfind with
    // position 0 returns 0 exactly for such a name.
    for (const auto& e : fs::directory_iterator(Folder()))
        EXPECT_NE(e.path().filename().string().rfind("_BildDat", 0), 0u) << e.path();
}

// ---- The panels' buttons ------------------------------------------------------------------------------------

TEST_F(BitmapButtonsTest, PanelButtonsGetTheirFacesAndPictures) {
    ResetPanels();
    // The real pictures are needed here, because the test looks for the red cross of the cancel
    // button.
    InstallDataPictures();
    TScreenRect cancel;
    // The given corner (50, 50) is the top left one; the call fills the record and draws the
    // button at once.
    MakeCancelButton(50, 50, cancel);
    EXPECT_EQ(Pixel(52, 69), kFaceValue);        // the face, outside the picture
    EXPECT_EQ(Pixel(71, 71), kBlackValue);       // its shadow, one pixel inside (72, 72)
    // The searched square is 16 x 16 pixels. A minimum of 20 red ones shows that the cross is
    // there without fixing its exact shape.
    EXPECT_GT(Count(53, 53, 68, 68, platform::MakeColour(200, 0, 0)), 20);  // the red cross
}

}  // namespace
}  // namespace zevo
