/*
 * Tests changing a character's offsets in a font file and picking a character from a grid of
 * cells, using a small font that SetUp writes into the program folder. The arithmetic and
 * hit-testing functions are called directly, while the dialogs run on mouse and key events queued
 * beforehand, because each dialog call returns only once it has ended. Offset results are read
 * back from the font file rather than from memory. The loaded font, the glyph work file, the view
 * and GraphicArea are shared state, so the tests release the font after rewriting its file and put
 * a changed area back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/MainWindow.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "signs/CharacterChooser.h"
#include "signs/CharacterOffsetDialog.h"
#include "support/FontFiles.h"
#include "support/ShellTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

// "A": a box from x 1 to 4, advance 5.0 units; "B": a stroke, advance 6.0.
test::TFontDescription TwoLetterFont() {
    test::TFontDescription font;
    font.glyphs['A'] = {test::Join({test::ShortCommand(11, 100, 0), test::ShortCommand(10, 400, 0),
                                    test::ShortCommand(10, 400, 1000), test::ShortCommand(10, 100, 1000),
                                    test::ShortCommand(10, 100, 0)}),
                        500};
    font.glyphs['B'] = {test::Join({test::ShortCommand(11, 0, 0), test::ShortCommand(10, 0, 1000)}), 600};
    return font;
}

class CharacterDialogsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        test::WriteFileBytes(Path("F.HZE"), test::MakeFontBytes(TwoLetterFont()));
        // Dropping the loaded font makes the next LoadFont start from the file just written, not
        // from glyphs of an earlier test.
        ReleaseFont();
    }
    void TearDown() override {
        // The seam is a global pointer and would outlive the test that set it.
        EditPairOffsetTestSeam = nullptr;
        ReleaseFont();
        ProgramFolderTest::TearDown();
    }
    // The X of every point of the glyph as the font holds it now.
    static std::vector<float> GlyphXs(uint8_t code) {
        LoadFont("F.HZE");
        ExtractGlyph(kGlyphWorkFile, code);
        std::vector<float> xs;
        // The work file also holds records that are not points, so only ops 10 and 11 are kept, in
        // file order. The unary plus passes push_back a copy of X instead of a reference to the
        // field.
        for (const TVectorRecord& r : test::BytesToRecords(test::ReadFileBytes(platform::MapPath(kGlyphWorkFile))))
            if (r.Op == 10 || r.Op == 11) xs.push_back(+r.X);
        return xs;
    }
};

// The first offset s shifts the outline left and shortens the advance, and the second one, e, is
// added to the advance. For "B" with 0.5 and 0.3 the advance is 6 - 0.5 + 0.3 = 5.8 and the stroke
// moves from 0 to -0.5. With s = 7 the advance would be -1 and is held at 0, yet the outline still
// moves the full 7.
TEST_F(CharacterDialogsTest, OffsetsMoveTheOutlineLeftAndChangeTheAdvance) {
    struct Case {
        uint8_t code;
        float s, e;
        float advance;
        float firstX;
    };
    const Case cases[] = {
        {'A', 0.4f, -0.2f, 4.4f, 0.6f},  // outline 0.4 left, advance 5 - 0.4 - 0.2
        {'B', 0.5f, 0.3f, 5.8f, -0.5f},
        {'B', 7.0f, 0.0f, 0.0f, -7.0f},  // never a negative advance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Offsets change the file itself, so each case needs a fresh font. Otherwise the third
        // case would start from a stroke at -0.5 and end at -7.5 instead of -7.
        test::WriteFileBytes(Path("F.HZE"), test::MakeFontBytes(TwoLetterFont()));
        ReleaseFont();
        ApplyCharacterOffsets("F.HZE", c.code, c.s, c.e);
        // Without this release the width could come from the font in memory and would not prove
        // that the file was changed.
        ReleaseFont();
        LoadFont("F.HZE");
        EXPECT_NEAR(GetGlyphWidth(c.code), c.advance, 0.006);
        const std::vector<float> xs = GlyphXs(c.code);
        ASSERT_FALSE(xs.empty());
        EXPECT_NEAR(xs.front(), c.firstX, 0.006);
    }
    // The other character stays as it was.
    EXPECT_NEAR(GetGlyphWidth('A'), 5.0, 1e-6);
}

TEST_F(CharacterDialogsTest, ATypedOffsetIsHeldToTwentyMillimetres) {
    float value = 1;
    EXPECT_TRUE(TakeTypedOffset("25", value));
    EXPECT_FLOAT_EQ(value, 20);
    EXPECT_TRUE(TakeTypedOffset("-30", value));
    EXPECT_FLOAT_EQ(value, -20);
    EXPECT_TRUE(TakeTypedOffset("0.35", value));
    EXPECT_FLOAT_EQ(value, 0.35f);
    // Text that is no number is refused and the previous value stays, here the 0.35 from the step
    // before.
    EXPECT_FALSE(TakeTypedOffset("x", value));
    EXPECT_FLOAT_EQ(value, 0.35f);
}

// The position p counts from 1. A position past the end is taken as the last character, so 9 in
// "ABC" gives the same "BCX" as 3, and a single letter has X on both sides.
TEST_F(CharacterDialogsTest, ThePreviewNeighboursAreXAtTheEnds) {
    struct Case {
        const char* text;
        int16_t p;
        const char* expected;  // left, middle, right
    };
    const Case cases[] = {{"ABC", 1, "XAB"}, {"ABC", 2, "ABC"}, {"ABC", 3, "BCX"}, {"ABC", 9, "BCX"}, {"A", 1, "XAX"}};
    for (const Case& c : cases) {
        uint8_t l = 0, m = 0, r = 0;
        ASSERT_TRUE(PickPreviewCharacters(c.text, c.p, l, m, r));
        EXPECT_EQ(std::string({static_cast<char>(l), static_cast<char>(m), static_cast<char>(r)}), c.expected)
            << c.text << " at " << c.p;
    }
}

TEST_F(CharacterDialogsTest, EscInTheOffsetDialogLeavesTheFontByteIdentical) {
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("F.HZE"));
    TTextLine line = test::MakeSignLine(0, 0, "BAB");
    line.FontFile = "F.HZE";
    script::TypeChar(27);
    RunCharacterOffsetDialog(line, 2);
    EXPECT_EQ(test::ReadFileBytes(Path("F.HZE")), before);
}

// The grid has 32 codes to a row, beginning at 32, so row r and column c hold 32 + 32 * r + c: row
// 6, column 31 gives 32 + 192 + 31 = 255. The points tested are cell centres, with cells 20 wide
// and 31 high starting 8 right of and 30 below the panel's corner.
TEST_F(CharacterDialogsTest, ChooserCellsGiveTheirCodes) {
    const int16_t left = 10, top = 40;
    struct Case {
        int row, column;
        int code;
    };
    const Case cases[] = {{0, 0, 32}, {3, 0, 128}, {6, 31, 255}, {1, 1, 65}};
    for (const Case& c : cases) {
        const int16_t x = static_cast<int16_t>(left + 8 + 20 * c.column + 10);
        const int16_t y = static_cast<int16_t>(top + 30 + 31 * c.row + 15);
        // Cell numbers lie 30 below the codes, so the first cell is 2. That leaves 1 for the
        // cancel button and 0 for a point outside the cells.
        EXPECT_EQ(ChooserCellAt(x, y, left, top) + 30, c.code) << c.row << "," << c.column;
    }
    const int16_t right = left - 1 + kChooserRight;
    EXPECT_EQ(ChooserCellAt(static_cast<int16_t>(right - 10), static_cast<int16_t>(top + 10), left, top), 1);
    EXPECT_EQ(ChooserCellAt(static_cast<int16_t>(left + 2), static_cast<int16_t>(top + 40), left, top), 0);
}

TEST_F(CharacterDialogsTest, TheChooserReturnsTheClickedCodeCancelButtonThirtyOneAndEscZero) {
    const int16_t left = static_cast<int16_t>(GraphicArea.X1 + 1), top = static_cast<int16_t>(GraphicArea.Y1 + 1);
    const int ax = left + 8 + 20 * 1 + 10, ay = top + 30 + 31 * 1 + 15;  // "A"
    const int bx = left + 8 + 20 * 3 + 10;                               // "C": no glyph
    const int16_t right = static_cast<int16_t>(GraphicArea.X1 + kChooserRight);

    uint8_t code = 99;
    script::Click(script::Button::Left, bx, ay);  // nothing happens
    // The click on "C" must leave the chooser open. If it ended the call, code would be 67 and
    // this click would not be the one that decides.
    script::Click(script::Button::Left, ax, ay);
    ChooseCharacter("F.HZE", code);
    EXPECT_EQ(code, 'A');

    script::Click(script::Button::Left, right - 12, top + 12);
    ChooseCharacter("F.HZE", code);
    EXPECT_EQ(code, 31);

    script::MoveMouse(ax, ay);
    script::TypeChar(27);
    ChooseCharacter("F.HZE", code);
    EXPECT_EQ(code, 0);  // not the code under the mouse

    // The previous call left 0 in code, so another value is set first to show that the right click
    // itself writes the 0.
    code = 'A';
    script::Click(script::Button::Right, ax, ay);
    ChooseCharacter("F.HZE", code);
    EXPECT_EQ(code, 0);
}

TEST_F(CharacterDialogsTest, TheChooserDrawsEveryCellWhenTheGraphicAreaIsNarrowerThanItsPanel) {
    test::TFontDescription font = TwoLetterFont();
    font.glyphs['T'] = font.glyphs['A'];  // row 1, column 20: 400 pixels right of the panel's edge
    test::WriteFileBytes(Path("F.HZE"), test::MakeFontBytes(font));
    ReleaseFont();
    const TScreenRect area = GraphicArea;
    GraphicArea.X2 = static_cast<int16_t>(GraphicArea.X1 + 300);
    // The view is set to a known window first, so that the last expectation can tell whether the
    // chooser restored it after drawing.
    PlateRect = TWorldRect{0, -50.0f, -20.0f, 0, 100.0f, 200.0f};
    SetViewWindow(PlateRect);
    const float viewMaxX = ViewMaxX;
    const int16_t left = static_cast<int16_t>(GraphicArea.X1 + 1), top = static_cast<int16_t>(GraphicArea.Y1 + 1);
    // The pixels of a cell's inside that differ from the inside of the empty cell of "C".
    auto marked = [&](int column) {
        // Only row 1 is examined, which holds both "A" and "T". The loops stay 2 pixels inside the
        // cell to keep its edges out of the count, and the middle of the empty "C" cell supplies
        // the background colour.
        const int x1 = left + 8 + 20 * column, y1 = top + 30 + 31;
        int count = 0;
        for (int x = x1 + 2; x <= x1 + 18; ++x)
            for (int y = y1 + 2; y <= y1 + 29; ++y)
                if (platform::GetPixel(DrawDC, x, y) != platform::GetPixel(DrawDC, left + 8 + 20 * 3 + 10, y1 + 15))
                    ++count;
        return count;
    };
    script::SetDeliverOnWait(true);
    int a = 0, t = 0;
    // The check is queued ahead of Esc, so the pixels are counted while the chooser is still on
    // screen. The counts go into a and t and are judged after the call.
    script::Check([&] {
        a = marked(1);
        t = marked(20);
    });
    script::TypeChar(27);
    uint8_t code = 99;
    ChooseCharacter("F.HZE", code);
    // The area is global, so it is put back before the expectations.
    GraphicArea = area;
    EXPECT_EQ(code, 0);
    EXPECT_GT(a, 10);
    EXPECT_GT(t, 10);
    EXPECT_FLOAT_EQ(ViewMaxX, viewMaxX);  // put back afterwards
}

}  // namespace
}  // namespace zevo
