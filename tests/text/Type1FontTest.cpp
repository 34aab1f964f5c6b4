// Type 1 fonts into engraving fonts: decryption, the charstring interpreter, the metrics
// and mapping readers, the writer's scaling and closing, and the import command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/Type1Fonts.h"
#include "text/FontEditorState.h"
#include "text/HzeFont.h"
#include "text/Type1Font.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::T1;

// The outlines of a conversion share one array of words, and an entry holds the start and length
// of its part. An unknown name and a glyph without words both give an empty result, so a test that
// must tell them apart asks EntryOf as well.
std::vector<int16_t> GlyphWords(const TType1Conversion& s, const std::string& name) {
    for (const auto& e : s.Names)
        if (e.Name.str() == name)
            return std::vector<int16_t>(s.Words.begin() + e.Position, s.Words.begin() + e.Position + e.Count);
    return {};
}

int EntryOf(const TType1Conversion& s, const std::string& name) {
    for (int i = 0; i < kType1NameEntries; ++i)
        if (s.Names[i].Name.str() == name) return i;
    return -1;
}

// Builds the font bytes in memory and runs the decoder on them, so no file is needed. The error is
// left in the returned state for the caller to check.
TType1Conversion Decode(const test::TType1FontSpec& spec, bool segmented = true, int binarySegments = 1) {
    TType1Conversion s;
    s.Pfb = test::MakeType1Pfb(spec, segmented, binarySegments);
    DecodeType1CharStrings(s);
    return s;
}

TEST(Type1DecryptTest, DecryptsWhatTheCipherEncrypted) {
    // Encrypting with the same key schedule and decrypting gives the plain bytes back.
    const std::string plain = "dup /Private 8 dict";
    const std::vector<uint8_t> cipher = test::Type1Encrypt(std::vector<uint8_t>(plain.begin(), plain.end()), 55665);
    // The key is running state: a call changes r by the cipher byte it was given. The bytes
    // therefore have to be decrypted in order and without gaps, and a new block needs a fresh
    // start value.
    uint16_t r = 55665;
    std::string back;
    for (uint8_t c : cipher) back.push_back(static_cast<char>(Type1Decrypt(c, r)));
    EXPECT_EQ(back, plain);
    // The first step by hand: plain = c xor (r >> 8); r = (c + r) * 52845 + 22719.
    r = 4330;
    // 4330 >> 8 is 16, so the byte 0x10 decrypts to 0. The new key is 4346 * 52845 + 22719 cut to
    // 16 bits, which is 48945. The cipher byte goes into the key, not the plain one.
    EXPECT_EQ(Type1Decrypt(0x10, r), static_cast<uint8_t>(0x10 ^ (4330 >> 8)));
    EXPECT_EQ(r, static_cast<uint16_t>((0x10 + 4330) * 52845u + 22719u));
}

// The words are the operation followed by absolute coordinates: 11 x y starts a contour, 10 x y
// draws a line, and 16 takes three points for a curve. The charstring works with relative steps,
// so the interpreter has to add them up.
struct TInterpreterCase {
    const char* name;
    std::vector<uint8_t> charString;
    std::vector<int16_t> words;
};

TEST(Type1InterpreterTest, OperatorsGiveTheirOutlineWords) {
    // In the first case the side bearing 50 and the move of 10 put the start at 60, and the line
    // of 100 ends at 160. In the curve case the steps 1 2, 3 4, 5 6 become the points (1, 2), (4,
    // 6) and (9, 12), and the next curve goes on from (9, 12). The long number is 0x0000012C,
    // which is 300.
    const std::vector<TInterpreterCase> cases = {
        {"hsbw, move, line, close",
         T1("50 500 hsbw 10 0 rmoveto 100 0 rlineto closepath endchar"),
         {11, 60, 0, 10, 160, 0}},
        {"two moves give one start at the second point",
         T1("0 500 hsbw 10 10 rmoveto 5 5 rmoveto 20 0 rlineto endchar"),
         {11, 15, 15, 10, 35, 15}},
        {"a move with no contour pending continues the open contour",
         T1("0 500 hsbw 0 0 rmoveto 10 0 rlineto 0 10 rmoveto 0 10 rlineto endchar"),
         {11, 0, 0, 10, 10, 0, 10, 10, 20}},
        {"byte 255 number takes the low 16 bits",
         T1("#255 #0 #0 #1 #44 0 hsbw 0 0 rmoveto 1 0 rlineto endchar"),
         {11, 300, 0, 10, 301, 0}},
        {"two-byte numbers",
         T1("0 0 hsbw 0 0 rmoveto 1000 -1000 rlineto endchar"),
         {11, 0, 0, 10, 1000, -1000}},
        {"h and v lines",
         T1("0 0 hsbw 0 0 rmoveto 30 hlineto 40 vlineto endchar"),
         {11, 0, 0, 10, 30, 0, 10, 30, 40}},
        {"rrcurveto, vhcurveto, hvcurveto",
         T1("0 0 hsbw 0 0 rmoveto 1 2 3 4 5 6 rrcurveto 10 1 2 20 vhcurveto 7 1 2 9 hvcurveto endchar"),
         {11, 0, 0, 16, 1, 2, 4, 6, 9, 12, 16, 9, 22, 10, 24, 30, 24, 16, 37, 24, 38, 26, 38, 35}},
        {"hints, dotsection and division are read past",
         T1("0 0 hsbw 0 10 hstem 0 10 vstem dotsection 6 2 div 0 0 rmoveto 4 0 rlineto endchar"),
         {11, 0, 0, 10, 4, 0}},
        {"subroutine 4 is called, 0 to 3 are not",
         T1("0 0 hsbw 0 0 rmoveto 4 callsubr 3 callsubr 7 0 rlineto endchar"),
         {11, 0, 0, 10, 10, 5, 10, 17, 5}},
        {"nothing after endchar",
         T1("0 0 hsbw 0 0 rmoveto 1 1 rlineto endchar 2 2 rlineto"),
         {11, 0, 0, 10, 1, 1}},
    };
    for (const auto& c : cases) {
        test::TType1FontSpec spec;
        // Subroutine 4 is the one that draws, so the line to (10, 5) in the result proves the
        // call. The following step of 7 then ends at (17, 5), which shows that the current point
        // is carried out of the subroutine.
        spec.subrs = {T1("return"), T1("return"), T1("return"), {}, T1("10 5 rlineto return")};
        spec.glyphs = {{"A", c.charString}};
        const TType1Conversion s = Decode(spec);
        EXPECT_EQ(s.Error, kType1Ok) << c.name;
        EXPECT_EQ(GlyphWords(s, "A"), c.words) << c.name;
    }
}

// The components are named by their standard encoding codes, 65 for "A" and 194 for "acute", and
// their outlines are copied one after the other into the words of the composite. The base letter
// stays where it is, and the side bearing 5 of the composite moves the accent alone.
TEST(Type1InterpreterTest, SeacCopiesItsComponentsByStandardEncodingNames) {
    test::TType1FontSpec spec;
    spec.glyphs = {{"A", T1("0 0 hsbw 0 0 rmoveto 100 0 rlineto endchar")},
                   {"acute", T1("20 0 hsbw 0 0 rmoveto 0 10 rlineto endchar")},
                   // seac asb 20, adx 30, ady 200, bchar 65 ("A"), achar 194 ("acute")
                   {"Aacute", T1("5 600 hsbw 20 30 200 65 194 seac")}};
    const TType1Conversion s = Decode(spec);
    ASSERT_EQ(s.Error, kType1Ok);
    // The accent moves by adx + x - asb = 30 + 5 - 20 = 15 in x and 200 in y.
    EXPECT_EQ(GlyphWords(s, "Aacute"),
              (std::vector<int16_t>{11, 0, 0, 10, 100, 0, 11, 35, 200, 10, 35, 210}));
}

struct TDamageCase {
    const char* name;
    int16_t error;
};

TEST(Type1ReaderTest, DamagedFontsGiveTheirErrorsWithoutOverrun) {
    // Gives back a fresh font for each block, so the damage set in one block does not reach the
    // next. Subroutine 4 calls itself, which does no harm until a charstring calls it.
    auto withGlyph = [](std::vector<uint8_t> cs) {
        test::TType1FontSpec spec;
        spec.subrs = {T1("return"), T1("return"), T1("return"), T1("return"), T1("4 callsubr return")};
        spec.glyphs = {{"A", std::move(cs)}};
        return spec;
    };
    {
        test::TType1FontSpec spec = withGlyph(T1("endchar"));
        spec.omitEexec = true;
        EXPECT_EQ(Decode(spec).Error, kType1NoEexec) << "no eexec";
    }
    {
        test::TType1FontSpec spec = withGlyph(T1("endchar"));
        spec.omitCharStrings = true;
        EXPECT_EQ(Decode(spec).Error, kType1Damaged) << "no /CharStrings";
    }
    {
        test::TType1FontSpec spec = withGlyph(T1("endchar"));
        spec.omitSubrs = true;
        EXPECT_EQ(Decode(spec).Error, kType1Damaged) << "no /Subrs";
    }
    {
        // Subroutine 4 calls itself: the nesting stops at its limit.
        EXPECT_EQ(Decode(withGlyph(T1("0 0 hsbw 4 callsubr endchar"))).Error, kType1Damaged) << "recursion";
    }
    {
        // The table has five subroutines, so 99 must be caught before the table is indexed.
        EXPECT_EQ(Decode(withGlyph(T1("0 0 hsbw 99 callsubr endchar"))).Error, kType1Damaged) << "subr out of table";
    }
    {
        test::TType1FontSpec spec = withGlyph(T1("endchar"));
        spec.lengthPastEnd = true;
        EXPECT_EQ(Decode(spec).Error, kType1Damaged) << "length past the file";
    }
    {
        TType1Conversion s;
        s.Pfb = test::MakeType1Pfb(withGlyph(T1("endchar")), true, 1);
        // Bytes 2 to 5 of a segment header are its length, lowest byte first. With 0x7F on top the
        // length is about two billion, still positive in a signed 32-bit number, so a check for
        // negative lengths alone would not catch it.
        s.Pfb[2] = 0xFF;  // the first segment runs past the file
        s.Pfb[5] = 0x7F;
        DecodeType1CharStrings(s);
        EXPECT_EQ(s.Error, kType1Damaged) << "segment past the file";
    }
    {
        test::TType1FontSpec spec = withGlyph(T1("endchar"));
        // The count is the one written in the font text. The table itself still has five entries,
        // so the reader must not trust the number it finds there.
        spec.subrCountText = "5000";
        EXPECT_EQ(Decode(spec).Error, kType1Damaged) << "too many subroutines";
    }
    // A charstring cut short ends the glyph.
    EXPECT_EQ(Decode(withGlyph(T1("0 0 hsbw 0 0 rmoveto #255 #0"))).Error, kType1Ok) << "cut number";
}

TEST(Type1ReaderTest, BrokenFontFixturesGiveTheirErrors) {
    // A row holds the file, the error and the number of glyphs that still have an outline, so the
    // test also fixes how much of a damaged font is kept. A failed ASSERT leaves the lambda for
    // this row, and the next rows still run.
    const int rows = test::ForEachFixtureRow(test::FixturePath("broken/type1/expected.txt"), [](std::istream& row) {
        std::string file;
        int error = 0, glyphs = 0;
        row >> file >> error >> glyphs;
        TType1Conversion s;
        s.Pfb = test::ReadFileBytes(test::FixturePath("broken/type1/" + file));
        ASSERT_FALSE(s.Pfb.empty()) << file;
        DecodeType1CharStrings(s);
        EXPECT_EQ(s.Error, error) << file;
        int kept = 0;
        for (const auto& e : s.Names) kept += e.Count > 0 ? 1 : 0;
        EXPECT_EQ(kept, glyphs) << file;
    });
    // The exact number makes a lost or unread row fail.
    EXPECT_EQ(rows, 6);
}

TEST(Type1ReaderTest, SplitEncryptedSegmentsDecryptAsOne) {
    test::TType1FontSpec spec;
    spec.glyphs = {{"A", T1("50 500 hsbw 10 0 rmoveto 100 0 rlineto endchar")},
                   {"B", T1("0 500 hsbw 0 0 rmoveto 700 vlineto endchar")}};
    // The encrypted part may be cut into several segments at places that have nothing to do with
    // its content. The decryption key must run on across the cuts, since starting it again would
    // garble what follows the first segment.
    for (int segments : {1, 3, 7}) {
        const TType1Conversion s = Decode(spec, true, segments);
        EXPECT_EQ(s.Error, kType1Ok) << segments;
        EXPECT_EQ(GlyphWords(s, "A"), (std::vector<int16_t>{11, 60, 0, 10, 160, 0})) << segments;
        EXPECT_EQ(GlyphWords(s, "B"), (std::vector<int16_t>{11, 0, 0, 10, 0, 700})) << segments;
    }
}

TEST(Type1ReaderTest, UncodedGlyphsFillTheEntriesFrom256AndTheRestIsLeftOut) {
    test::TType1FontSpec spec;
    // No mapping is in use, so none of these names has a code. Entries 256 to 511 take g0 to g255,
    // and the remaining 44 glyphs are dropped without an error. The glyphs are empty, which shows
    // that an outline is not needed to get an entry.
    for (int i = 0; i < 300; ++i) spec.glyphs.push_back({"g" + std::to_string(i), T1("0 0 hsbw endchar")});
    const TType1Conversion s = Decode(spec);
    EXPECT_EQ(s.Error, kType1Ok);
    EXPECT_EQ(EntryOf(s, "g0"), 256);
    EXPECT_EQ(EntryOf(s, "g1"), 257);
    EXPECT_EQ(EntryOf(s, "g255"), 511);
    EXPECT_EQ(EntryOf(s, "g256"), -1);
}

TEST(Type1MetricsTest, MappingDecidesTheEntryAndAfmGivesBoxes) {
    TType1Conversion s;
    // The mapping ties names to codes and wins over the codes of the metrics. "Adieresis" has code
    // 65 in the metrics and 142 here, while "B" has no code there and 66 here.
    const std::string mapping = "C 32 ; N space ;\r\nC 142 ; N Adieresis ;\r\nC 66 ; N B ;\r\n";
    const std::string afm =
        "StartFontMetrics 2.0\nFullName Test Sans Bold\nCapHeight 700\nStartCharMetrics 3\n"
        "C 65 ; WX 600 ; N Adieresis ; B 10 0 590 900 ;\n"
        "C 66 ; WX 500 ; N Q ; B 5 -10 495 710 ;\n"
        "C -1 ; WX 400 ; N B ; B 1 2 3 4 ;\nEndCharMetrics\nEndFontMetrics\n";
    s.MappingInUse = true;
    s.Mapping.assign(mapping.begin(), mapping.end());
    s.AfmPresent = true;
    s.Afm.assign(afm.begin(), afm.end());
    ReadAfmMetrics(s);
    EXPECT_EQ(s.Error, kType1Ok);
    EXPECT_EQ(s.FontName, "Test Sans Bold");
    EXPECT_EQ(s.CapHeight, 700);
    // Code 65 of the ".afm" is ignored: the mapping puts "Adieresis" on 142.
    EXPECT_EQ(s.Names[142].Width, 600);
    EXPECT_EQ(s.Names[142].Urx, 590);
    EXPECT_TRUE(s.Names[65].Name.empty());
    // "Q" has no code in the mapping: first provisional entry.
    EXPECT_EQ(s.Names[256].Name.str(), "Q");
    EXPECT_EQ(s.Names[256].Lly, -10);
    // "B" moved to 66, and gave its provisional entry back.
    EXPECT_EQ(s.Names[66].Ury, 4);
    EXPECT_TRUE(s.Names[257].Name.empty());

    // Metrics that are present but have no character section are an error.
    TType1Conversion without;
    without.AfmPresent = true;
    const std::string noMetrics = "FullName X\nCapHeight 700\n";
    without.Afm.assign(noMetrics.begin(), noMetrics.end());
    ReadAfmMetrics(without);
    EXPECT_EQ(without.Error, kType1NoMetrics);

    // With no metrics file at all there is no error. The cap height is set to 1000 whatever it was
    // before, so the height is known even though nothing was read.
    TType1Conversion missing;
    missing.CapHeight = 5;
    ReadAfmMetrics(missing);
    EXPECT_EQ(missing.Error, kType1Ok);
    EXPECT_EQ(missing.CapHeight, 1000);
}

TEST(Type1MetricsTest, ShippedMappingCoversTheCodePage) {
    // The metrics are left absent, which shows that the names of the mapping are entered without
    // them. The table read is the one from the data folder and not a copy made for the test, so a
    // change there is checked here.
    TType1Conversion s;
    s.MappingInUse = true;
    std::vector<uint8_t> bytes = test::ReadFileBytes(test::FixturePath("../../data/fonts/ZUORD.ASC"));
    ASSERT_FALSE(bytes.empty());
    s.Mapping = bytes;
    ReadAfmMetrics(s);
    EXPECT_EQ(s.Names['A'].Name.str(), "A");
    EXPECT_EQ(s.Names[' '].Name.str(), "space");
    EXPECT_EQ(s.Names[0x8E].Name.str(), "Adieresis");
    EXPECT_EQ(s.Names[0xE1].Name.str(), "germandbls");
    EXPECT_EQ(s.Names[0x9C].Name.str(), "sterling");
}

class Type1WriterTest : public test::ProgramFolderTest {};

// A stored record, with coordinates in hundredths of a millimetre. The default comparison lets
// whole glyphs be compared as vectors.
struct TGlyphRecord {
    uint8_t op;
    int16_t x, y;
    bool operator==(const TGlyphRecord&) const = default;
};

// Offsets count from the end of the header, and a glyph ends where the next code's glyph begins,
// so the entry after the last character has to be valid too. A record is one byte and two 16-bit
// numbers. They are copied out with memcpy because they lie at odd addresses. The code must be at
// least 32 and the file no shorter than its header.
std::vector<TGlyphRecord> HzeGlyph(const std::vector<uint8_t>& file, int code, uint16_t* width = nullptr) {
    THzeFontHeader h;
    std::memcpy(&h, file.data(), sizeof h);
    const int32_t a = h.Glyphs[code - 32].Offset, b = h.Glyphs[code - 31].Offset;
    if (width) *width = h.Glyphs[code - 32].Width;
    std::vector<TGlyphRecord> out;
    for (int32_t p = a; p + 5 <= b; p += 5) {
        TGlyphRecord r{file[kHzeHeaderSize + p], 0, 0};
        std::memcpy(&r.x, &file[kHzeHeaderSize + p + 1], 2);
        std::memcpy(&r.y, &file[kHzeHeaderSize + p + 3], 2);
        out.push_back(r);
    }
    return out;
}

TEST_F(Type1WriterTest, ScalesClosesAndMeasuresTheGlyphs) {
    TType1Conversion s;
    s.CapHeight = 650;
    // 'A': box 100..600, an open square at the cap height, then a closed triangle.
    s.Names['A'].Llx = 100;
    s.Names['A'].Urx = 600;
    // The left box edge is taken off before scaling by 1000 / 650, so 600 becomes 500 * 1.538 =
    // 769. The first contour ends away from its start and gets a closing record, while the second
    // already returns to it. The curve, one operation with three points here, becomes the three
    // records 14, 15 and 16.
    s.Words = {11, 100, 0, 10, 600, 0, 10, 600, 650, 11, 200, 100, 16, 250, 200, 300, 200, 350, 100, 10, 200, 100};
    s.Names['A'].Position = 0;
    s.Names['A'].Count = static_cast<int16_t>(s.Words.size());
    // 'B': a box of 0..1200 units.
    s.Names['B'].Urx = 1200;
    // 'C': box wider than its left edge; a point out of the 16-bit range.
    s.Names['C'].Llx = -40;
    s.Names['C'].Urx = 516;
    s.Names['C'].Position = static_cast<int32_t>(s.Words.size());
    // The height 30000 scales to about 46154, more than a 16-bit number holds. The record is still
    // written, with 0 in its place. X is 0 because the point lies on the left box edge.
    s.Words.insert(s.Words.end(), {11, -40, 30000});
    s.Names['C'].Count = 3;
    ASSERT_TRUE(WriteType1Font("Test", "T.HZE", 0, s));
    const std::vector<uint8_t> f = test::ReadFileBytes(Path("T.HZE"));
    ASSERT_GE(f.size(), static_cast<size_t>(kHzeHeaderSize));
    const double k = 1000.0 / 650.0;
    uint16_t width = 0;
    EXPECT_EQ(HzeGlyph(f, 'A', &width),
              (std::vector<TGlyphRecord>{{11, 0, 0},
                                         {10, 769, 0},
                                         {10, 769, 1000},  // y 650 is 10 mm
                                         {10, 0, 0},       // closing record
                                         {11, 154, 154},
                                         {14, 231, 308},
                                         {15, 308, 308},
                                         {16, 385, 154},
                                         {10, 154, 154}}));  // ends at its start: no closing record
    EXPECT_EQ(width, static_cast<uint16_t>(std::nearbyint(500 * k)));
    HzeGlyph(f, 'B', &width);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(HzeGlyph(f, 'C', &width), (std::vector<TGlyphRecord>{{11, 0, 0}}));
    EXPECT_EQ(width, static_cast<uint16_t>(std::nearbyint(556 * k)));
    THzeFontHeader h;
    std::memcpy(&h, f.data(), sizeof h);
    EXPECT_EQ(h.Maker.str(), "ZV-Soft");
    EXPECT_EQ(h.Name.str(), "Test");
    const uint8_t real[6] = {0x9C, 0, 0, 0x0A, 0x85, 0x2C};
    EXPECT_EQ(std::memcmp(h.FormatValue, real, 6), 0);
    // The end mark closes the offset table: its offset is the length of the glyph data, which
    // gives the last character its end.
    EXPECT_EQ(h.Glyphs[kGlyphEndMark - 32].Offset, static_cast<int32_t>(f.size()) - kHzeHeaderSize);

    // Cap heights outside 11..29999 leave the units as they are.
    for (int16_t cap : {int16_t{10}, int16_t{30000}}) {
        s.CapHeight = cap;
        ASSERT_TRUE(WriteType1Font("Test", "U.HZE", 0, s));
        EXPECT_EQ(HzeGlyph(test::ReadFileBytes(Path("U.HZE")), 'A')[2], (TGlyphRecord{10, 500, 650})) << cap;
    }
}

TEST(Type1NamesTest, SpecialFontNameNeverEqualsTheMainOne) {
    // The name is cut or filled with "_" to seven characters and gets an "S" as the eighth. If the
    // base already has "S" or "s" there, the result would be the base itself, and "_" is used
    // instead. Otherwise the special font would overwrite the main one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ARIAL", "ARIAL__S"}, {"TIMESNEW", "TIMESNES"}, {"ARIALBDS", "ARIALBD_"}, {"arialbds", "arialbd_"},
        {"NimbusSans-Regular", "NimbusSS"}};
    for (const auto& [base, special] : cases) EXPECT_EQ(Type1SpecialName(base), special) << base;
}

class Type1ImportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        OpenMessageFile();
        // The editor state is global, so it is set anew for each test. Otherwise the font left
        // loaded by one test could satisfy the checks of the next.
        InitFontEditorState();
        // The mapping is short on purpose of the tests: "A" and "B" have codes, and any other
        // glyph counts as a special character.
        test::WriteFileText(Path("ZUORD.ASC"), "C 65 ; N A ;\r\nC 66 ; N B ;\r\n");
    }
    // An empty metrics text writes no metrics file, which the conversion accepts.
    void WriteFont(const std::string& base, const test::TType1FontSpec& spec, const std::string& afm) {
        test::WriteFileBytes(Path(base + ".pfb"), test::MakeType1Pfb(spec, true, 1));
        if (!afm.empty()) test::WriteFileText(Path(base + ".AFM"), afm);
    }
};

// "Cx" has code 67 here, but the mapping does not list it, so it still goes to the special font.
// "B" has metrics and a code, while the fonts of these tests give it no outline.
const char kAfm[] =
    "FullName Test Font\nCapHeight 700\nStartCharMetrics 3\n"
    "C 65 ; WX 600 ; N A ; B 0 0 600 700 ;\nC 66 ; WX 600 ; N B ; B 0 0 600 700 ;\n"
    "C 67 ; WX 600 ; N Cx ; B 0 0 600 700 ;\nEndCharMetrics\n";

TEST_F(Type1ImportTest, ImportWritesMainAndSpecialFontsBesideEachOther) {
    test::TType1FontSpec spec;
    spec.glyphs = {{"A", T1("0 600 hsbw 0 0 rmoveto 600 0 rlineto 700 vlineto closepath endchar")},
                   {"Cx", T1("0 600 hsbw 0 0 rmoveto 700 vlineto 600 0 rlineto closepath endchar")}};
    // Lower-case extensions on the disk: the names are matched without regard to case.
    WriteFont("ARIALBDS", spec, kAfm);
    script::FileDialogAccept(Path("ARIALBDS.PFB"));
    // The import returns only when its dialogs are answered, so the answers have to be queued
    // before the call.
    test::QueueStages({test::Type(27)});  // Escape leaves the font-list menu offered afterwards
    ImportType1Font(FontEditorState);
    ASSERT_TRUE(platform::FileExists(Path("ARIALBDS.HZE")));
    ASSERT_TRUE(platform::FileExists(Path("ARIALBD_.HZE")));
    EXPECT_EQ(FontEditorState.FontFile, "ARIALBDS.HZE");
    EXPECT_EQ(FontEditorState.Loaded, kFontLoaded);
    const std::vector<uint8_t> main = test::ReadFileBytes(Path("ARIALBDS.HZE"));
    const std::vector<uint8_t> special = test::ReadFileBytes(Path("ARIALBD_.HZE"));
    THzeFontHeader h;
    std::memcpy(&h, special.data(), sizeof h);
    // The special font's name is a fixed prefix followed by the full name from the metrics.
    EXPECT_EQ(h.Name.str(), "SonderZ. Test Font");
    // "Cx" has no code: it is the first character (code 32) of the special font.
    EXPECT_EQ(HzeGlyph(special, 32).size(), 4u);
    EXPECT_FALSE(HzeGlyph(main, 'A').empty());  // rewritten by the spacing pass
    EXPECT_TRUE(HzeGlyph(main, 'B').empty());
}

TEST_F(Type1ImportTest, FailedConversionsLeaveNoTarget) {
    test::TType1FontSpec spec;
    spec.glyphs = {{"A", T1("0 600 hsbw endchar")}};
    spec.omitCharStrings = true;
    WriteFont("BROKEN", spec, kAfm);
    script::FileDialogAccept(Path("BROKEN.PFB"));
    script::PushBoxAnswer(platform::IDOK);
    ImportType1Font(FontEditorState);
    EXPECT_FALSE(platform::FileExists(Path("BROKEN.HZE")));
    EXPECT_FALSE(platform::FileExists(Path("BROKEN_S.HZE")));
    // The editor must not point to a font that was not written.
    EXPECT_NE(FontEditorState.FontFile, "BROKEN.HZE");

    // Without the mapping file: error 1, no target either.
    spec.omitCharStrings = false;
    WriteFont("GOOD", spec, kAfm);
    platform::DeleteFile(Path("ZUORD.ASC"));
    script::FileDialogAccept(Path("GOOD.PFB"));
    script::PushBoxAnswer(platform::IDOK);
    ImportType1Font(FontEditorState);
    EXPECT_FALSE(platform::FileExists(Path("GOOD.HZE")));

    int16_t error = 0;
    // The source is given without its extension, which the conversion adds itself. The error
    // variable is used again below, where the good font has to set it back to the success value.
    ConvertType1Font(Path("MISSING"), Path("M.HZE"), "", error, "");
    EXPECT_EQ(error, kType1NoPfb);
    EXPECT_FALSE(platform::FileExists(Path("M.HZE")));
    // A missing ".afm" is no error.
    test::WriteFileBytes(Path("NOAFM.PFB"), test::MakeType1Pfb(spec, true, 1));
    ConvertType1Font(Path("NOAFM"), Path("NOAFM.HZE"), "", error, "");
    EXPECT_EQ(error, kType1Ok);
    EXPECT_TRUE(platform::FileExists(Path("NOAFM.HZE")));
}

// A font that is not converted (damaged, no mapping file, a font that cannot be written)
// leaves the good fonts of its name byte for byte, in the single import and in the batch,
// and the single import names its error and the file.
TEST_F(Type1ImportTest, AFailedConversionKeepsTheFontsOfItsName) {
    // These bytes are no real fonts. They are filler to compare with, and they differ in length
    // and value, so that a mix-up of the two files would show.
    const std::vector<uint8_t> mainFont(900, 0x11), specialFont(700, 0x22);
    test::TType1FontSpec good;
    good.glyphs = {{"A", T1("0 600 hsbw 0 0 rmoveto 600 0 rlineto 700 vlineto closepath endchar")}};
    test::TType1FontSpec damaged = good;
    damaged.omitCharStrings = true;
    const struct {
        const char* what;
        const test::TType1FontSpec* spec;
        bool mapping;
        bool diskRefuses;
        // Where this is null the text of the box is not checked, but the two fonts must still be
        // unchanged.
        const char* error;
    } kCases[] = {
        {"a damaged font", &damaged, true, false, "-22"},
        {"no mapping file", &good, false, false, nullptr},
        {"the converted font cannot be written", &good, true, true, "-30"},
    };
    for (const auto& c : kCases) {
        for (const bool batch : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (batch ? ", batch" : ", single"));
            if (batch && !c.mapping) continue;  // the batch does not ask for the mapping file
            platform::CreateFolder(Path("T1"));
            test::WriteFileBytes(Path("T1/NIMBUSS.PFB"), test::MakeType1Pfb(*c.spec, true, 1));
            test::WriteFileText(Path("T1/NIMBUSS.afm"), kAfm);
            test::WriteFileBytes(Path("NIMBUSS.HZE"), mainFont);
            test::WriteFileBytes(Path("NIMBUSSS.HZE"), specialFont);
            if (c.mapping) test::WriteFileText(Path("ZUORD.ASC"), "C 65 ; N A ;\r\n");
            else platform::DeleteFile(Path("ZUORD.ASC"));
            script::FileDialogAccept(Path("T1/NIMBUSS.PFB"));
            // Boxes pile up over the rounds of the loop, so the count before the import is needed
            // to see that exactly one was added.
            const size_t boxes = script::BoxesShown().size();
            // Refuses to create the file with the temporary extension. The import must therefore
            // write the converted font there first and replace the old one after success. If it
            // wrote straight to the target, the fault would not strike and the old bytes would be
            // gone.
            if (c.diskRefuses) platform::InjectFault(platform::FileOp::Create, 1, platform::kErrAccessDenied, ".HZE~", -1);
            if (batch) {
                // The batch ends in the font-list menu, which Escape closes. The single import
                // stops at an error box, which needs its OK.
                test::QueueStages({test::Type(27)});
                ImportType1FontBatch();
            } else {
                script::PushBoxAnswer(platform::IDOK);
                ImportType1Font(FontEditorState);
            }
            platform::ClearFaults();
            EXPECT_EQ(test::ReadFileBytes(Path("NIMBUSS.HZE")), mainFont);
            EXPECT_EQ(test::ReadFileBytes(Path("NIMBUSSS.HZE")), specialFont);
            if (!batch && c.error) {
                ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
                const std::string& text = script::BoxesShown().back().text;
                // The first line of the box, up to the carriage return, is the message followed by
                // the error number. The file name comes somewhere after it and is looked for
                // separately.
                EXPECT_EQ(text.substr(0, text.find('\r')), GetMessageText(kMsgType1NotRead, -39) + " " + c.error);
                EXPECT_NE(text.find("NIMBUSS.PFB"), std::string::npos) << text;
            }
        }
    }
}

// The picked file gives only the folder. The damaged font must leave no target and must not keep
// the good one from being converted. "Cx" would earn a special font in the single import, but the
// batch writes none.
TEST_F(Type1ImportTest, TheBatchConvertsEveryFontOfTheFolderIntoMainFontsOnly) {
    test::TType1FontSpec good;
    good.glyphs = {{"A", T1("0 600 hsbw 0 0 rmoveto 600 0 rlineto 700 vlineto closepath endchar")},
                   {"Cx", T1("0 600 hsbw 0 0 rmoveto 700 vlineto 600 0 rlineto closepath endchar")}};
    test::TType1FontSpec broken = good;
    broken.omitCharStrings = true;
    platform::CreateFolder(Path("T1"));
    test::WriteFileBytes(Path("T1/GOOD.PFB"), test::MakeType1Pfb(good, true, 2));
    test::WriteFileText(Path("T1/GOOD.afm"), kAfm);
    test::WriteFileBytes(Path("T1/BAD.PFB"), test::MakeType1Pfb(broken, true, 1));
    script::FileDialogAccept(Path("T1/GOOD.PFB"));  // any font of the folder
    test::QueueStages({test::Type(27)});  // the font-list menu at the end
    ImportType1FontBatch();
    EXPECT_TRUE(platform::FileExists(Path("GOOD.HZE")));
    EXPECT_FALSE(platform::FileExists(Path("BAD.HZE")));
    EXPECT_FALSE(platform::FileExists(Path("GOOD___S.HZE")));
    EXPECT_FALSE(platform::FileExists(Path("GOOD_S.HZE")));
    // After the batch the editor holds the font that was converted, not the one that failed.
    EXPECT_EQ(FontEditorState.FontFile, "GOOD.HZE");
}

}  // namespace
}  // namespace zevo
