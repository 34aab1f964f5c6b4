// Engraving fonts from ".BIN" fonts: the program decoder, the measuring and the written font.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/GeneralSettings.h"
#include "platform/Script.h"
#include "support/BinLz1Fonts.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "text/BinFontImport.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

using test::BinPoint;
using test::Joined;

class BinFontImportTest : public test::ProgramFolderTest {
protected:
    static std::vector<TVectorRecord> Glyph(uint16_t code) {
        std::vector<TVectorRecord> out;
        TGlyphReader reader;
        if (!reader.Open(code, true)) return out;
        TVectorRecord r{};
        while (reader.Next(r)) out.push_back(r);
        return out;
    }
    static uint16_t Advance(uint16_t code) { return CurrentFontHeader.Glyphs[code - 32].Width; }
    void Import(const std::vector<uint8_t>& bytes, uint8_t variant) {
        test::WriteFileBytes(Path("F.BIN"), bytes);
        TBinFontImport settings;
        settings.Variant = variant;
        settings.LastCode = variant == 1 ? 63 : 255;
        settings.FileName = "F.BIN";
        ImportBinFont(settings);
    }
};

TEST_F(BinFontImportTest, PointsAndArcNumbersDecode) {
    struct Case {
        const char* name;
        std::vector<uint8_t> program;
        TVectorRecord want;
    };
    const float unit = 0.0016658065f, radiusUnit = 0.00083287578f;
    const Case cases[] = {
        {"a small point", {'M', 0x00, 0x64, 0x40, 0x64}, {11, 0.16658065f, -0.16658065f, 0}},
        {"the largest negative x", {'D', 0x7F, 0x7F, 0x40, 0x00}, {10, -8191 * unit, 0, 0}},
        {"high bits of the bytes are ignored", {'D', 0x80, 0xE4, 0x00, 0x01}, {10, 100 * unit, unit, 0}},
        {"arc radius 128 units", {'W', 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00}, {13, 0.1066081f, 0, 0}},
        {"arc radius 1024 units", {'W', 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x00}, {13, 1024 * radiusUnit, 0, 0}},
        {"the radius takes bit 0x40", {'W', 0, 0, 0, 0, 0, 0, 0x40, 0x00, 0x00}, {13, 64 * 16384 * radiusUnit, 0, 0}},
        {"a negative start and a positive sweep",
         {'W', 0x40, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01},
         {13, radiusUnit, static_cast<float>(-128 * 0.0000060178952608764485),
          static_cast<float>(256 * 0.0000060178952608764485)}},
    };
    for (const Case& c : cases) {
        TBinCharacter ch;
        DecodeBinProgram(c.program.data(), c.program.size(), ch);
        ASSERT_EQ(ch.Records.size(), 1u) << c.name;
        EXPECT_EQ(ch.Records[0].Op, c.want.Op) << c.name;
        const TVectorRecord got = ch.Records[0], want = c.want;
        EXPECT_FLOAT_EQ(static_cast<float>(got.X), static_cast<float>(want.X)) << c.name;
        EXPECT_FLOAT_EQ(static_cast<float>(got.Y), static_cast<float>(want.Y)) << c.name;
        EXPECT_FLOAT_EQ(static_cast<float>(got.Z), static_cast<float>(want.Z)) << c.name;
    }
}

TEST_F(BinFontImportTest, ProgramsEndAtTheEndMarkAtTheWindowOrAtTheBytesRead) {
    TBinCharacter ch;
    // "N" and bytes of 128 or more are skipped quietly, "?" is reported; after "E" nothing.
    auto program = Joined({BinPoint('M', 1, 1), {'N', 0xC8, '?'}, BinPoint('D', 2, 1), BinPoint('E', 3, 0), BinPoint('D', 9, 9)});
    DecodeBinProgram(program.data(), program.size(), ch);
    ASSERT_EQ(ch.Records.size(), 2u);
    EXPECT_NEAR(ch.EndWidth, 3.0, 0.001);
    EXPECT_EQ(ch.Unknown, std::vector<uint8_t>{'?'});
    // A negative end x gives the width 0.
    program = BinPoint('E', -2, 0);
    DecodeBinProgram(program.data(), program.size(), ch);
    EXPECT_EQ(ch.EndWidth, 0.0f);
    // A command cut by the end of the bytes read ends the character without its record.
    for (const auto& cut : {std::vector<uint8_t>{'D', 0, 1, 0}, std::vector<uint8_t>{'W', 0, 0, 0, 0, 0, 0, 0, 1},
                            std::vector<uint8_t>{'E', 0, 1}}) {
        program = Joined({BinPoint('M', 1, 1), cut});
        DecodeBinProgram(program.data(), program.size(), ch);
        EXPECT_EQ(ch.Records.size(), 1u);
        EXPECT_EQ(ch.EndWidth, 0.0f);
    }
}

TEST_F(BinFontImportTest, AnArcIsMeasuredByItsSamplesAndItsEnd) {
    ArcPrecision = 5;
    // Half a circle of radius 1 from (3, 0) over the top to (1, 0): x from 1 to 3.
    std::vector<TVectorRecord> records{{11, 3, 0, 0}, {13, 1, 0, static_cast<float>(std::numbers::pi)}};
    EXPECT_NEAR(NormalizeBinGlyph(records, 1, 0), 2.0, 1e-5);
    EXPECT_NEAR(records[0].X, 2.0, 1e-5);
    // A quarter turn from the bottom: the samples reach the right-most point x = 4.
    records = {{11, 3, -1, 0}, {13, 1, static_cast<float>(-std::numbers::pi / 2), static_cast<float>(std::numbers::pi)}};
    EXPECT_NEAR(NormalizeBinGlyph(records, 1, 0), 1.0, 0.02);
    // A lone move measures nothing: minX stays 0 and the width 0.
    records = {{11, 5, 5, 0}};
    EXPECT_EQ(NormalizeBinGlyph(records, 1, 0), 0.0f);
    EXPECT_EQ(static_cast<float>(records[0].X), 5.0f);
}

TEST_F(BinFontImportTest, AFullFontTakesItsCharactersByCode) {
    const auto strokes = Joined({BinPoint('M', 1, 0), BinPoint('D', 3, 2), BinPoint('E', 5, 0)});
    std::vector<uint8_t> noEnd(3998, 'N');
    noEnd.insert(noEnd.end(), {'M', 0, 1, 0, 1});  // its operands lie past the 4000-byte window
    Import(test::BinFontBytes({{32, strokes}, {34, strokes}, {35, strokes}, {60, strokes}, {62, strokes}, {94, strokes},
                               {65, strokes}, {67, noEnd}, {250, Joined({BinPoint('M', 1, 0), BinPoint('D', 2, 0)})}},
                              {{66, 1000000}, {69, -5}}),
           0);
    ASSERT_EQ(CurrentFontFile.str(), "F.HZE");
    EXPECT_EQ(FontEditorState.FontFile, ExpandPath("F.HZE"));
    // The space gets its end width, 5.00 mm; any other code its ink width, 2.00 mm.
    EXPECT_EQ(Advance(32), 500);
    EXPECT_EQ(Advance(65), 200);
    const auto a = Glyph(65);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].Op, 11);
    EXPECT_NEAR(a[0].X, 0, 1e-3);
    EXPECT_EQ(a[1].Op, 10);
    EXPECT_NEAR(a[1].X, 2, 1e-3);
    EXPECT_NEAR(a[1].Y, 2, 1e-3);
    // Characters that are never read, offsets past the file or not positive, and a program
    // that ends in its window with nothing drawn stay empty.
    for (const uint16_t code : {34, 35, 60, 62, 94, 66, 69, 67}) EXPECT_FALSE(HasGlyph(code)) << code;
    // A program without "E" still gives its strokes and its ink width.
    EXPECT_TRUE(HasGlyph(250));
    EXPECT_EQ(Advance(250), 100);
}

TEST_F(BinFontImportTest, TheSmallFormFillsTheCodes32To63) {
    const auto strokes = Joined({BinPoint('M', 0, 0), BinPoint('D', 1, 1), BinPoint('E', 2, 0)});
    Import(test::BinFontBytes({{0, strokes}, {31, strokes}, {34, strokes}, {33, strokes}}), 1);
    EXPECT_TRUE(HasGlyph(32));
    EXPECT_TRUE(HasGlyph(63));
    EXPECT_EQ(Advance(32), 200);
    for (uint16_t code = 64; code <= 255; ++code) EXPECT_FALSE(HasGlyph(code)) << code;
    EXPECT_EQ(GlyphDataSize(), 2 * 18);
}

TEST_F(BinFontImportTest, AMissingFileGivesAnEmptyFontAndTheMenuCanBeCancelled) {
    TBinFontImport settings;
    settings.FileName = "NONE.BIN";
    ImportBinFont(settings);
    EXPECT_TRUE(test::PosixFileExists(Path("NONE.HZE")));
    EXPECT_EQ(GlyphDataSize(), 0);

    FontEditorState.FontFile = "OLD.HZE";
    platform::script::FileDialogCancel();
    ImportBinFontMenu(0);
    EXPECT_EQ(FontEditorState.FontFile, "OLD.HZE");

    test::WriteFileBytes(Path("M.BIN"), test::BinFontBytes({{65, BinPoint('D', 1, 1)}}));
    platform::script::FileDialogAccept("M.BIN");
    test::SetUpDialogScreen();
    test::QueueStages({test::Type(27)});  // the font-list menu offered afterwards
    ImportBinFontMenu(0);
    EXPECT_EQ(FontEditorState.FontFile, ExpandPath("M.HZE"));
    EXPECT_EQ(FontEditorState.Loaded, kFontLoaded);
    EXPECT_TRUE(HasGlyph(65));
}

}  // namespace
}  // namespace zevo
