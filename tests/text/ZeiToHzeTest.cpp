// Engraving fonts from ZEI fonts: decoding, aligning and the written ".HZE" file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ZeiFiles.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "text/ZeiFont.h"
#include "text/ZeiToHze.h"

namespace zevo {
namespace {

class ZeiToHzeTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        FreeZeiFont();
        test::ProgramFolderTest::TearDown();
    }
    std::vector<TVectorRecord> Decode(const std::vector<uint8_t>& records, bool align = false) {
        test::WriteFileBytes(Path("D.ZEI"), test::ZeiFileBytes({{7, records}}));
        LoadZeiFont("D.ZEI");
        RecordBufferHold hold;
        int32_t count = -1;
        ZeiDecodeError = 0;
        DecodeZeiCharacter(7, count);
        if (align) AlignGlyphLeft(count);
        return std::vector<TVectorRecord>(RecordBuffer, RecordBuffer + count);
    }
};

struct Expected {
    uint8_t op;
    float x, y;
};

void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Op, want[i].op) << i;
        EXPECT_NEAR(got[i].X, want[i].x, 1e-5) << i;
        EXPECT_NEAR(got[i].Y, want[i].y, 1e-5) << i;
    }
}

TEST_F(ZeiToHzeTest, StrokesDecodeIntoRecords) {
    using test::LineRecord;
    // Moves replace moves, a repeated line is dropped, a trailing move goes.
    ExpectRecords(Decode(test::Concat({LineRecord(1, 1, 'A'), LineRecord(2, 2, 'A'), LineRecord(3, 2), LineRecord(3, 2),
                                       LineRecord(9, 9, 'A')})),
                  {{11, 2, 2}, {10, 3, 2}});
    // A spline: the first point op 17, the rest op 18, the last one op 17 again.
    const std::vector<uint8_t> open = {6, 26, 10, 0, 2, 6}, close = {3, 27, 3};
    ExpectRecords(Decode(test::Concat({LineRecord(0, 0, 'A'), open, LineRecord(1, 1), LineRecord(2, 0), LineRecord(3, 1), close})),
                  {{11, 0, 0}, {17, 1, 1}, {18, 2, 0}, {17, 3, 1}});
    // A circle of radius 2 about the move at (5, 5); the move goes to (7, 5).
    ExpectRecords(Decode(test::Concat({LineRecord(5, 5, 'A'), {5, 21, 2, 0, 0}})), {{11, 7, 5}, {13, 2, 0}});
    // A clockwise rectangle 4 x 2 about (5, 5), appended without the move rule, then a move
    // back to the centre.
    ExpectRecords(Decode(test::Concat({LineRecord(5, 5, 'A'), {10, 22, 4, 0, 0, 0, 2, 0, 0, 'i'}, LineRecord(6, 6)})),
                  {{11, 5, 5}, {11, 3, 4}, {10, 3, 6}, {10, 7, 6}, {10, 7, 4}, {10, 3, 4}, {11, 5, 5}, {10, 6, 6}});
    EXPECT_EQ(ZeiDecodeError, 0);
    // A 3D line ends the character with the error mark.
    ExpectRecords(Decode(test::Concat({LineRecord(1, 1, 'A'), LineRecord(2, 1), {12, 101, 1, 0, 0, 0, 1, 0, 0, 0, 0, 12},
                                       LineRecord(3, 3)})),
                  {{11, 1, 1}, {10, 2, 1}});
    EXPECT_EQ(ZeiDecodeError, 1);
}

TEST_F(ZeiToHzeTest, AligningMovesTheLeftmostMeasuredPointToZero) {
    using test::LineRecord;
    // A move not followed by a line is not measured; the left edge is 1.5 (hundredths 50).
    std::vector<uint8_t> first = LineRecord(1, 1, 'A');
    first[4] = 50;
    ExpectRecords(Decode(test::Concat({LineRecord(0, 0, 'A'), {3, 27, 3}, first, LineRecord(3, 1)}), true),
                  {{17, -1.5f, 0}, {11, 0, 1}, {10, 1.5f, 1}});
    // Points at 100 or more are not shifted.
    ExpectRecords(Decode(test::Concat({LineRecord(100, 1, 'A'), LineRecord(120, 1)}), true), {{11, 100, 1}, {10, 120, 1}});
    // An arc of radius 2 from (6, 5) about (4, 5), sweep 180°: its end at x = 2 is the left edge.
    ExpectRecords(Decode(test::Concat({LineRecord(6, 5, 'A'), {13, 3, 2, 0, 0, 0, 0, 0, 180, 0, 0, 101, 13}}), true),
                  {{11, 4, 5}, {13, 2, 0}});
}

TEST_F(ZeiToHzeTest, TheHzeFileHoldsCharactersZeroToNinetyFive) {
    using test::LineRecord;
    std::vector<uint8_t> zei = test::ZeiFileBytes({{0, test::Concat({LineRecord(1, 1, 'A'), LineRecord(400, 2)})},
                                                   {3, test::Concat({LineRecord(2, 0, 'A'), LineRecord(3, 0)})},
                                                   {96, test::Concat({LineRecord(1, 1, 'A'), LineRecord(2, 2)})}});
    zei[21 + 1] = 50;  // width of character 0: 5.50
    zei[21 + 2] = 5;
    zei[21 + 6 * 5 + 2] = 7;  // character 5 has a width and no strokes
    test::WriteFileBytes(Path("F.ZEI"), zei);
    LoadZeiFont("F.ZEI");
    SetCharacterSetFileName("OLD.HZE");
    platform::script::PushBoxAnswer(platform::IDOK);
    const size_t boxes = platform::script::BoxesShown().size();
    WriteHzeFromZei("F.ZEI", "F.HZE", true);
    EXPECT_EQ(ZeiBufferAllocated, 0);
    ASSERT_EQ(platform::script::BoxesShown().size(), boxes + 1);
    EXPECT_NE(platform::script::BoxesShown().back().text.find("F.ZEI"), std::string::npos);
    EXPECT_NE(platform::script::BoxesShown().back().text.find("berschreitung im Zeichen!"), std::string::npos);
    std::string current;
    GetCharacterSetFileName(current);
    EXPECT_NE(current.find("F.HZE"), std::string::npos);

    const std::vector<uint8_t> hze = test::ReadFileBytes(Path("F.HZE"));
    ASSERT_EQ(hze.size(), 1661u + 20);
    auto offset = [&](int code) {
        int32_t v;
        std::memcpy(&v, &hze[48 + 6 * (code - 32)], 4);
        return v;
    };
    auto width = [&](int code) { return hze[48 + 6 * (code - 32) + 4] | hze[48 + 6 * (code - 32) + 5] << 8; };
    const int offsets[][2] = {{32, 0}, {33, 10}, {35, 10}, {36, 20}, {127, 20}, {128, 20}, {200, 20}, {256, 20}};
    for (const auto& o : offsets) EXPECT_EQ(offset(o[0]), o[1]) << o[0];
    EXPECT_EQ(width(32), 550);
    EXPECT_EQ(width(37), 700);
    // Aligned to x = 0; 399 mm is out of range and clamped.
    const std::vector<uint8_t> glyphs(hze.begin() + 1661, hze.end());
    const std::vector<uint8_t> expected = {11, 0, 0, 100, 0, 10, 0xFF, 0x7F, 200, 0, 11, 0, 0, 0, 0, 10, 100, 0, 0, 0};
    EXPECT_EQ(glyphs, expected);
    EXPECT_FALSE(test::PosixFileExists(Path("F.HZE~")));
}

TEST_F(ZeiToHzeTest, ADecodingErrorLeavesTheFontUnregistered) {
    test::WriteFileBytes(Path("E.ZEI"), test::ZeiFileBytes({{10, test::Concat({test::LineRecord(1, 1, 'A'),
                                                                             {12, 101, 1, 0, 0, 0, 1, 0, 0, 0, 0, 12}})}}));
    LoadZeiFont("E.ZEI");
    SetCharacterSetFileName("OLD.HZE");
    platform::script::PushBoxAnswer(platform::IDOK);
    WriteHzeFromZei("E.ZEI", "E.HZE", true);
    EXPECT_NE(platform::script::BoxesShown().back().text.find("Fehler im Zeichensatz!"), std::string::npos);
    std::string current;
    GetCharacterSetFileName(current);
    EXPECT_EQ(current.find("E.HZE"), std::string::npos);
    EXPECT_TRUE(test::PosixFileExists(Path("E.HZE")));
}

// The written font is current with its own glyphs, whatever font was loaded before.
TEST_F(ZeiToHzeTest, TheWrittenFontIsCurrentWithItsGlyphs) {
    test::WriteFileBytes(Path("OLD.ZEI"), test::ZeiFileBytes({{33, test::Concat({test::LineRecord(1, 1, 'A'),
                                                                                test::LineRecord(9, 9)})}}));
    LoadZeiFont("OLD.ZEI");
    WriteHzeFromZei("OLD.ZEI", "OLD.HZE", false);
    test::WriteFileBytes(Path("NEW.ZEI"), test::ZeiFileBytes({{33, test::Concat({test::LineRecord(2, 1, 'A'),
                                                                                test::LineRecord(2, 5)})}}));
    LoadZeiFont("NEW.ZEI");
    WriteHzeFromZei("NEW.ZEI", "NEW.HZE", false);
    LoadFont("NEW.HZE");  // the name is current: nothing is read again
    ExtractGlyph("OUT.TMP", 'A');
    const auto a = test::ReadRecordFile(Path("OUT.TMP"));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(a[1].X, 2.0f, 0.005);
    EXPECT_NEAR(a[1].Y, 5.0f, 0.005);
}

TEST_F(ZeiToHzeTest, TheHzeNameTakesTheBaseNameIntoTheCurrentFolder) {
    std::string name;
    HzeNameForZei("C:\\FONTS\\BLOCK.ZEI", name);
    EXPECT_EQ(name, ExpandPath("BLOCK.HZE"));
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

TEST_F(ZeiToHzeTest, ImportConvertsTheChosenFontAndHandsBackItsName) {
    test::WriteFileBytes(Path("BLOCK.ZEI"), test::ZeiFileBytes({{33, test::Concat({test::LineRecord(1, 1, 'A'), test::LineRecord(2, 2)})}}));
    TFontEditorState font;
    font.FontFile = "OLD.HZE";
    platform::script::FileDialogCancel();
    ImportZeiFont(font);
    EXPECT_EQ(font.FontFile, "OLD.HZE");
    EXPECT_EQ(font.Loaded, kNoFontLoaded);

    platform::script::FileDialogAccept("BLOCK.ZEI");
    test::SetUpDialogScreen();  // the font-list menu offered afterwards opens on the screen
    test::QueueStages({test::Type(27)});  // and Escape leaves it
    ImportZeiFont(font);
    EXPECT_EQ(font.FontFile, ExpandPath("BLOCK.HZE"));
    EXPECT_EQ(font.Loaded, kFontLoaded);
    EXPECT_EQ(ZeiBufferAllocated, 0);
    const std::vector<uint8_t> hze = test::ReadFileBytes(Path("BLOCK.HZE"));
    ASSERT_EQ(hze.size(), 1661u + 10);
    int32_t offset;
    std::memcpy(&offset, &hze[48 + 6 * (33 + 32 - 32 + 1)], 4);
    EXPECT_EQ(offset, 10);
}

}  // namespace
}  // namespace zevo
