// TrueType conversion: the character map, the glyph records and their mapping, composite
// glyphs, refused fonts, damaged fonts, and the outlines of two real fonts compared point
// for point with FreeType's unscaled outlines.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "platform/Files.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "text/TrueTypeFont.h"

namespace zevo {
namespace {

// The program folder of the running test.
std::string g_folder;

// The tests on these system fonts do not skip when a font is not installed. The conversion then
// reports an error and CompareWithFreeType stops at its first assertion.
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Works on the current font, so Convert or LoadFont has to come first. A record is 13 bytes, one
// for the operation and three 4-byte floats, and the copy relies on TVectorRecord having exactly
// that layout. A glyph without an outline gives an empty vector.
std::vector<TVectorRecord> GlyphRecords(uint16_t c) {
    ExtractGlyph("OUT.TMP", c);
    const auto bytes = test::ReadFileBytes(g_folder + "OUT.TMP");
    std::vector<TVectorRecord> out(bytes.size() / 13);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 13);
    return out;
}

// EXPECT is used because ASSERT works only in functions that return void. A font that cannot be
// read fails the test but is still returned, so the caller goes on with it.
TTtfFont ReadFont(const std::string& path) {
    TTtfFont font;
    font.Bytes = test::ReadFileBytes(path);
    EXPECT_TRUE(ReadTrueTypeFont(font)) << path;
    return font;
}

class TrueTypeFontTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        // GlyphRecords is a free function and cannot call Folder() of the fixture, so the folder
        // is handed over through the global.
        g_folder = Folder();
        const auto run = test::RunTool({test::SystemPython(),
                                        std::string(ZEVO_FIXTURE_DIR) + "/fonts/make_truetype_fixtures.py", Folder()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    // Converts a font of the program folder and makes the result current.
    void Convert(const std::string& source, const std::string& target, uint8_t expected = kTtfOk) {
        // The start value 255 shows up as a mismatch if the conversion leaves the error unset. A
        // refused font ends with no font current, because the old one is released and nothing is
        // loaded. A failed ASSERT leaves this helper only, and the calling test continues.
        uint8_t error = 255;
        ConvertTrueTypeFont(source, target, false, error);
        ASSERT_EQ(error, expected);
        ReleaseFont();
        if (expected == kTtfOk) LoadFont(target);
    }
};

TEST_F(TrueTypeFontTest, CodePageCharactersLookUpTheirUnicodeCodePoints) {
    // A first character of 32 or less leaves the character at its code point. A higher one is
    // counted from code 32: code 66 with first 0xF040 gives 0xF040 + 34 = 0xF062. A result above
    // the last character gives 0: code 100 with last 0xF062 would be 0xF084. The last character
    // itself still counts, as 132 with last 0xE4 shows.
    struct Case {
        uint16_t code;
        uint32_t first, last, expected;
    } cases[] = {
        {65, 32, 0xFFFF, 65},          {132, 32, 0xFFFF, 0xE4},        {225, 32, 0xFFFF, 0xDF},
        {148, 32, 0xFFFF, 246},        {248, 32, 0xFFFF, 176},         {200, 32, 0xFFFF, 200},
        {66, 0xF040, 0xF0FF, 0xF062},  {65, 0xF020, 0xF0FF, 0xF041},   {250, 32, 0xE4, 0},
        {132, 32, 0xE4, 0xE4},         {100, 0xF040, 0xF062, 0},       {65, 13, 0xFFFF, 65},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TtfCodeToUnicode(c.code, c.first, c.last), c.expected) << c.code << " first " << c.first;
}

TEST_F(TrueTypeFontTest, TextFontGlyphsAreMappedByAscenderAndDescender) {
    Convert("TEXTFONT.TTF", "TEXT.HZE");
    // Ascender 1600 and descender -400: 1200 units are 10 mm, so 600 units wide is 5 mm.
    EXPECT_FLOAT_EQ(GetGlyphWidth('A'), 5.0f);
    EXPECT_FLOAT_EQ(GetGlyphWidth(' '), 5.0f);  // the space takes the advance of "A"
    const auto a = GlyphRecords('A');
    ASSERT_EQ(a.size(), 5u);
    // 11 starts the contour, 25 is a point off the curve, 26 the point on the curve that ends a
    // run of those, and 10 a straight line, here the closing one.
    const uint8_t ops[] = {11, 25, 25, 26, 10};
    // Points (100, 0), (400, 700), (700, 700), (700, 0), back to (100, 0); yMin = D.
    const float xs[] = {0, 2.5f, 5, 5, 0}, ys[] = {0, 700 / 120.f, 700 / 120.f, 0, 0};
    // X counts from the leftmost point of the glyph, so 400 becomes (400 - 100) / 120 = 2.5 mm.
    // The tolerance of 0.005 is half of the hundredth of a millimetre in which the font file keeps
    // its coordinates.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Op, ops[i]) << i;
        EXPECT_NEAR(a[i].X, xs[i], 0.005) << i;
        EXPECT_NEAR(a[i].Y, ys[i], 0.005) << i;
    }
    EXPECT_TRUE(HasGlyph(132));  // U+00E4
    EXPECT_NEAR(GetGlyphWidth(132), 500 / 120.0, 0.005);
    EXPECT_TRUE(HasGlyph(225));  // U+00DF
    EXPECT_NEAR(GetGlyphWidth(225), 600 / 120.0, 0.005);
    EXPECT_EQ(std::string(CurrentFontHeader.Name.str()), "Fixture Text Regular");
}

TEST_F(TrueTypeFontTest, ComponentOffsetsAreSigned) {
    const TTtfFont font = ReadFont(Path("TEXTFONT.TTF"));
    // The first point of "A" is (100, 0), so the offsets are (300, -120) for "C" and (-5, 18) for
    // "D". Read as unsigned, the negative ones would throw the component far to the right or
    // upwards.
    struct Case {
        uint16_t code;
        double x, y;  // where the first point of "A" lands
    } cases[] = {{'C', 400, -120}, {'D', 95, 18}};
    for (const auto& c : cases) {
        TTtfGlyphState state;
        // GlyphOfCode starts at code 32, hence the subtraction. With these arguments the points
        // come out in plain font units, before any scaling to millimetres.
        ConvertTtfGlyph(font, font.GlyphOfCode[c.code - 32], 0, 0, true, 1, 0, 0, 1, state);
        ASSERT_EQ(state.Points.size(), 4u) << c.code;
        EXPECT_EQ(state.Points[0].X, c.x) << c.code;
        EXPECT_EQ(state.Points[0].Y, c.y) << c.code;
    }
    Convert("TEXTFONT.TTF", "TEXT.HZE");
    const auto r = GlyphRecords('C');
    ASSERT_EQ(r.size(), 5u);
    EXPECT_NEAR(r[0].Y, -1.0, 0.005);  // -120 units below the baseline
    EXPECT_NEAR(r[0].X, 0.0, 0.005);
}

// Component nesting is bounded by a count of visits, so a glyph that names itself ends with no
// points instead of recursing on. The count may stand one above the limit, for the visit that is
// turned away. The converted font then has no such glyph.
TEST_F(TrueTypeFontTest, GlyphContainingItselfEnds) {
    const TTtfFont font = ReadFont(Path("TEXTFONT.TTF"));
    TTtfGlyphState state;
    ConvertTtfGlyph(font, font.GlyphOfCode['E' - 32], 0, 0, true, 1, 0, 0, 1, state);
    EXPECT_TRUE(state.Points.empty());
    EXPECT_LE(state.Visits, kTtfMaxComponentVisits + 1);
    Convert("TEXTFONT.TTF", "TEXT.HZE");
    EXPECT_FALSE(HasGlyph('E'));
}

// The first character of the font, 0xF040, takes code 32, so code 65 asks for 0xF061, which has no
// glyph here and gives index 0. The scale follows from 800 - 200 = 600 units for 10 mm, that is 60
// units per millimetre.
TEST_F(TrueTypeFontTest, SymbolFontMapsFromItsFirstCharacter) {
    const TTtfFont font = ReadFont(Path("SYMBOL.TTF"));
    EXPECT_EQ(font.FirstChar, 0xF040u);
    EXPECT_EQ(font.GlyphOfCode[32 - 32], 1);  // 0xF040
    EXPECT_EQ(font.GlyphOfCode[66 - 32], 2);  // 0xF062
    EXPECT_EQ(font.GlyphOfCode[65 - 32], 0);
    Convert("SYMBOL.TTF", "SYMBOL.HZE");
    EXPECT_NEAR(GetGlyphWidth(66), 500 / 60.0, 0.005);  // 1000 units per em, ascent 800, descent 200
}

TEST_F(TrueTypeFontTest, FontsThatCannotBeConvertedAreRefusedAndNothingIsWritten) {
    test::WriteFileBytes(Path("OLD.HZE"), {1, 2, 3});
    Convert("CFFFONT.OTF", "OLD.HZE", kTtfNotConvertible);
    // The target existed before the refused conversion and must keep its bytes, so the source has
    // to be checked before the target is touched.
    EXPECT_EQ(test::ReadFileBytes(Path("OLD.HZE")), (std::vector<uint8_t>{1, 2, 3}));
    Convert("MISSING.TTF", "NEW.HZE", kTtfSourceNotOpened);
    Convert("TEXTFONT.TTF", "NOFOLDER/NEW.HZE", kTtfTargetNotCreated);
    EXPECT_FALSE(platform::FileExists(Path("NEW.HZE")));
    // No character map of platform 3: the "cmap" tag renamed.
    auto bytes = test::ReadFileBytes(Path("TEXTFONT.TTF"));
    // The table directory begins after the 12-byte font header, and each entry takes 16 bytes with
    // its tag in the first four.
    for (size_t i = 12; i + 4 <= bytes.size(); i += 16)
        if (std::memcmp(&bytes[i], "cmap", 4) == 0) std::memcpy(&bytes[i], "cmaq", 4);
    test::WriteFileBytes(Path("NOCMAP.TTF"), bytes);
    Convert("NOCMAP.TTF", "NEW.HZE", kTtfNotConvertible);
    EXPECT_FALSE(platform::FileExists(Path("NEW.HZE")));
}

// The damaged fonts of the fixtures, each with the error it must give.
TEST_F(TrueTypeFontTest, BrokenFontsGiveTheirErrors) {
    const std::string folder = std::string(ZEVO_FIXTURE_DIR) + "/broken/truetype/";
    std::istringstream table(test::ReadFileText(folder + "expected.txt"));
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        int expected = -1;
        fields >> file >> expected;
        test::WriteFileBytes(Path("BROKEN.TTF"), test::ReadFileBytes(folder + file));
        // Without this the target of an earlier row could still be there, and the check below
        // would speak of the wrong font.
        platform::DeleteFile(Path("BROKEN.HZE"));
        uint8_t error = 255;
        ConvertTrueTypeFont("BROKEN.TTF", "BROKEN.HZE", false, error);
        EXPECT_EQ(error, expected) << file;
        EXPECT_EQ(platform::FileExists(Path("BROKEN.HZE")), expected == kTtfOk) << file;
        ++cases;
    }
    // A table with no rows would otherwise pass without testing anything.
    EXPECT_GT(cases, 0);
}

// Every prefix and a sweep of byte damage: the reader stays inside the bytes it has.
TEST_F(TrueTypeFontTest, DamagedFontsNeverReadOutsideTheFile) {
    const auto good = test::ReadFileBytes(Path("TEXTFONT.TTF"));
    // Lengths go 0, 7, 14 and so on. A font that is refused is fine here, and one that is still
    // accepted must survive the conversion of each code. There are no expectations, so an access
    // outside the bytes has to show as a crash or in a memory checker.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        TTtfFont font;
        font.Bytes.assign(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        if (!ReadTrueTypeFont(font)) continue;
        for (uint16_t c = 32; c <= 255; ++c) {
            TTtfGlyphState state;
            ConvertTtfGlyph(font, font.GlyphOfCode[c - 32], 0, 0, true, 1, 0, 0, 1, state);
        }
    }
    for (size_t at = 0; at < good.size(); ++at) {
        TTtfFont font;
        font.Bytes = good;
        // The mask is not zero, so the byte really changes at each position. This sweep also
        // encodes the glyphs, because odd point data may get through the reader and reach the
        // encoder.
        font.Bytes[at] ^= 0xA5;
        if (!ReadTrueTypeFont(font)) continue;
        for (uint16_t c = 32; c <= 255; ++c) {
            TTtfGlyphState state;
            ConvertTtfGlyph(font, font.GlyphOfCode[c - 32], 0, 0, true, 1, 0, 0, 1, state);
            std::vector<uint8_t> out;
            EncodeTtfGlyph(state, out);
        }
    }
}

// ---- FreeType as the reference -----------------------------------------------------------

// The number of points of a glyph's first outline (through first components).
int FirstOutlinePoints(FT_Face face, FT_UInt glyph, int depth = 0) {
    // Without recursion FreeType leaves a composite glyph as a list of components, which is what
    // lets the function follow the first one down. The depth limit ends a chain of components that
    // leads back to itself. A result of 0 tells the caller to use the whole outline.
    if (depth > 16 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0) return 0;
    if (face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) return face->glyph->outline.n_points;
    FT_Int index = 0, a1 = 0, a2 = 0;
    FT_UInt flags = 0;
    FT_Matrix m;
    if (FT_Get_SubGlyph_Info(face->glyph, 0, &index, &flags, &a1, &a2, &m) != 0) return 0;
    return FirstOutlinePoints(face, static_cast<FT_UInt>(index), depth + 1);
}

void CompareWithFreeType(const char* path, const std::string& target) {
    uint8_t error = 255;
    ConvertTrueTypeFont(path, target, false, error);
    ASSERT_EQ(error, kTtfOk) << path;
    ReleaseFont();
    LoadFont(target);
    // Read a second time through our own reader, because the glyph index of each code is compared
    // as well and the converted font does not show it.
    const TTtfFont ours = ReadFont(path);

    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, path, 0, &face), 0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    ASSERT_TRUE(os2 && head);
    // The OS/2 table holds the descent as a positive number, so it is negated. Ascender plus this
    // negative descender is mapped to 1000 hundredths of a millimetre. The shift puts the lowest
    // point of the font on the descender: with yMin -500 and descender -400 the outlines rise by
    // 100 units.
    const double ascender = os2->usWinAscent, descender = -static_cast<double>(os2->usWinDescent);
    const double k = 1000.0 / (ascender + descender);
    const double yShift = descender - head->yMin;

    int compared = 0;
    for (uint16_t c = 33; c <= 255; ++c) {
        const uint32_t u = TtfCodeToUnicode(c, os2->usFirstCharIndex, os2->usLastCharIndex);
        const FT_UInt glyph = u == 0 ? 0 : FT_Get_Char_Index(face, u);
        ASSERT_EQ(glyph, ours.GlyphOfCode[c - 32]) << path << " code " << c;
        const int firstCount = FirstOutlinePoints(face, glyph);
        // Each load replaces the glyph held by the face. This one tells whether the glyph is
        // composite, and the next one merges the components into the outline that is compared. It
        // has to come last, since the outline is read through a reference into the face.
        ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
        const bool composite = face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
        ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        const FT_Outline& o = face->glyph->outline;
        const auto records = GlyphRecords(c);
        if (o.n_points == 0) {
            EXPECT_TRUE(records.empty()) << c;
            continue;
        }
        // Left edge and width come from the first component alone, whose points stand first in the
        // merged outline. An accented letter thus keeps the width of its base letter, and its
        // accent may reach beyond either side.
        const int n = firstCount > 0 ? firstCount : o.n_points;
        double minX = 1e9, maxX = -1e9;
        for (int i = 0; i < n; ++i) {
            minX = std::min<double>(minX, o.points[i].x);
            maxX = std::max<double>(maxX, o.points[i].x);
        }
        EXPECT_NEAR(GetGlyphWidth(c), (maxX - minX) * k / 100, 0.01) << c;
        const double tolerance = composite ? 0.02 : 0.01;
        // A contour yields one record per point and one more to close it, so four points in one
        // contour make five records.
        ASSERT_EQ(records.size(), static_cast<size_t>(o.n_points + o.n_contours)) << path << " code " << c;
        size_t r = 0;
        int from = 0;
        for (int contour = 0; contour < o.n_contours; ++contour) {
            const int end = o.contours[contour];
            // The loop runs one step past the last point for the closing record. The record index
            // is not reset, because the contours follow each other without a gap.
            for (int i = from; i <= end + 1; ++i, ++r) {
                const int p = i <= end ? i : from;  // the closing record goes back to the start
                // Bit 0 of a FreeType point tag is set for a point on the curve.
                const bool on = (o.tags[p] & 1) != 0;
                const uint8_t op = records[r].Op;
                if (i == from)
                    EXPECT_EQ(op, 11) << c;
                else if (i <= end)
                    EXPECT_EQ(op == 25, !on) << c << " point " << i;
                else
                    EXPECT_TRUE(op == 10 || op == 26) << c;
                EXPECT_NEAR(records[r].X, (o.points[p].x - minX) * k / 100, tolerance) << path << " code " << c;
                EXPECT_NEAR(records[r].Y, (o.points[p].y + yShift) * k / 100, tolerance) << path << " code " << c;
            }
            from = end + 1;
        }
        ++compared;
    }
    // Codes 33 to 255 are 223 candidates, and those without an outline are not counted. The bound
    // keeps a mostly empty font from passing as equal.
    EXPECT_GT(compared, 150);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST_F(TrueTypeFontTest, LiberationSansEqualsFreeTypeOutlines) {
    CompareWithFreeType(kLiberationSans, "LIBSANS.HZE");
}

TEST_F(TrueTypeFontTest, DejaVuSansEqualsFreeTypeOutlines) {
    const TTtfFont font = ReadFont(kDejaVuSans);
    // Makes sure the comparison also covers a font with more glyphs than 2047.
    EXPECT_GT(font.GlyphCount, 2047);
    CompareWithFreeType(kDejaVuSans, "DEJAVU.HZE");
}

}  // namespace
}  // namespace zevo
