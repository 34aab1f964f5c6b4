// The current font: which file LoadFont makes current, what it creates, how damaged glyph
// tables are read, and the header writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CharacterSetFile.h"
#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

// The tests write font files, or use the shipped one, and check what LoadFont makes current, what
// it leaves or creates on disk and which glyphs can then be reached. The name in CurrentFontFile
// and the loaded header with its glyph data are separate state: a failed load clears the name but
// keeps the data, while ReleaseFont clears the name and lets the same file be read again. Setting
// a width writes the header back to the current file, so those tests compare the bytes on disk as
// well.
class HzeFontTest : public test::ProgramFolderTest {
protected:
    // A font with one glyph 'A' (a line from (0,0) to (1,2)).
    static test::TFontDescription OneGlyphFont() {
        test::TFontDescription font;
        font.glyphs['A'] = {test::Join({test::ShortCommand(11, 0, 0), test::ShortCommand(10, 100, 200)}), 450};
        return font;
    }
    void WriteFont(const std::string& name, const test::TFontDescription& font) {
        test::WriteFileBytes(Path(name), test::MakeFontBytes(font));
    }
    // The entries of the folder whose name matches without regard to case.
    int EntriesNamed(const std::string& name) const {
        // The folder is listed rather than asked for one name, because a case-sensitive file
        // system can hold both spellings side by side; a result of 2 would reveal such a
        // duplicate. Wildcards in the name are compared as plain characters.
        int n = 0;
        for (const auto& e : fs::directory_iterator(Folder())) {
            std::string a = e.path().filename().string(), b = name;
            // toupper is undefined for negative values other than EOF, so a char above 127 has to
            // pass through unsigned char first.
            for (char& ch : a) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            for (char& ch : b) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            n += a == b;
        }
        return n;
    }
};

TEST_F(HzeFontTest, TheFolderOfTheNameIsDroppedAndTheFileReadFromTheProgramFolder) {
    WriteFont("X.HZE", OneGlyphFont());
    LoadFont("C:\\FONTS\\X.HZE");
    EXPECT_EQ(CurrentFontFile.str(), "X.HZE");
    EXPECT_TRUE(HasGlyph('A'));
    EXPECT_FALSE(HasGlyph('B'));
    EXPECT_FLOAT_EQ(GetGlyphWidth('A'), 4.5f);
}

TEST_F(HzeFontTest, NamesWithoutABaseNameMeanTheShippedDefaultFont) {
    // The cases are an empty name, one without an extension, an extension alone and a folder
    // alone.
    for (const std::string name : {"", "ABC", ".HZE", "C:\\FONTS\\"}) {
        // Without this, the default font of the round before would still be current and could hide
        // a load that did nothing.
        ReleaseFont();
        LoadFont(name);
        EXPECT_EQ(CurrentFontFile.str(), "G1500010.HZE") << name;
        EXPECT_TRUE(HasGlyph('A')) << name;
    }
}

TEST_F(HzeFontTest, TheShippedFontIsFoundWithoutRegardToCaseAndNoFileIsCreated) {
    const auto before = test::ReadFileBytes(Path("G1500010.HZE"));
    LoadFont("g1500010.hze");
    // The current name keeps the caller's spelling, not that of the file on disk.
    EXPECT_EQ(CurrentFontFile.str(), "g1500010.hze");
    EXPECT_TRUE(HasGlyph('A'));
    EXPECT_EQ(EntriesNamed("G1500010.HZE"), 1);
    EXPECT_EQ(test::ReadFileBytes(Path("G1500010.HZE")), before);
}

TEST_F(HzeFontTest, AFontStoredInLowerCaseIsLoadedNotShadowedByANewEmptyOne) {
    std::filesystem::rename(Path("G1500010.HZE"), Path("g1500010.hze"));
    LoadFont("G1500010.HZE");
    EXPECT_TRUE(HasGlyph('A'));
    EXPECT_EQ(EntriesNamed("G1500010.HZE"), 1);
    // This looks for the exact spelling, so it fails if an upper-case file was created beside the
    // renamed one.
    EXPECT_FALSE(test::PosixFileExists(Path("G1500010.HZE")));
}

TEST_F(HzeFontTest, MissingNamesThatCannotBeNewFontsLeaveNoFontCurrentAndCreateNothing) {
    // In turn these have a foreign extension, a lower-case extension, a base name of nine
    // characters, and wildcards. A new font needs none of these faults, as NEU.HZE in the next
    // test shows.
    for (const std::string name : {"NEU.TXT", "NEU.hze", "ABCDEFGHI.HZE", "*.HZE", "A?.HZE"}) {
        // A font is made current first so that the empty name afterwards proves the failed load
        // cleared it.
        LoadFont("G1500010.HZE");
        LoadFont(name);
        EXPECT_EQ(CurrentFontFile.str(), "") << name;
        EXPECT_EQ(EntriesNamed(name), 0) << name;
    }
}

TEST_F(HzeFontTest, AMissingHzeNameBecomesANewEmptyFont) {
    LoadFont("G1500010.HZE");
    LoadFont("NEU.HZE");
    EXPECT_EQ(CurrentFontFile.str(), "NEU.HZE");
    const auto bytes = test::ReadFileBytes(Path("NEU.HZE"));
    ASSERT_EQ(bytes.size(), 1661u);
    const uint8_t start[] = {7, 'Z', 'V', '-', 'S', 'o', 'f', 't', 0x9C, 0x00, 0x00, 0x0A, 0x85, 0x2C, 1, 8, 'K', 'e', 'i', 'n'};
    EXPECT_EQ(std::memcmp(bytes.data(), start, sizeof start), 0);
    const uint8_t check[] = {0x65, 0x02, 0x2A, 0x10, 0xF0, 0x3D};
    EXPECT_EQ(std::memcmp(bytes.data() + 1655, check, sizeof check), 0);
    // From byte 48, where the glyph table begins, up to the six check bytes at 1655 all is zero.
    // Each glyph therefore starts and ends at offset 0 and counts as absent.
    for (size_t i = 48; i < 1655; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_FALSE(HasGlyph('A'));
}

TEST_F(HzeFontTest, AFontFileShorterThanAHeaderBecomesEmptyButOtherFilesAreLeftAlone) {
    test::WriteFileText(Path("KURZ.HZE"), std::string(100, 'x'));
    LoadFont("KURZ.HZE");
    EXPECT_EQ(CurrentFontFile.str(), "KURZ.HZE");
    // The 100 bytes are replaced by a complete empty header of 1661 bytes, so the old content is
    // lost. Only the HZE extension allows this, as NOTES.TXT below keeps its text.
    EXPECT_EQ(test::ReadFileBytes(Path("KURZ.HZE")).size(), 1661u);

    LoadFont("G1500010.HZE");
    test::WriteFileText(Path("NOTES.TXT"), "not a font");
    LoadFont("NOTES.TXT");
    EXPECT_EQ(CurrentFontFile.str(), "");
    EXPECT_EQ(test::ReadFileText(Path("NOTES.TXT")), "not a font");
    // The header of the earlier font is still the one its glyph data belongs to.
    EXPECT_TRUE(HasGlyph('A'));
}

TEST_F(HzeFontTest, LoadingTheCurrentNameAgainReadsNothingUntilTheFontIsReleased) {
    WriteFont("X.HZE", OneGlyphFont());
    LoadFont("X.HZE");
    test::TFontDescription other;
    other.glyphs['B'] = {test::ShortCommand(10, 1, 1), 100};
    // The file now holds 'B' instead of 'A', so whichever glyph is found tells whether LoadFont
    // read the disk again.
    WriteFont("X.HZE", other);
    LoadFont("X.HZE");
    EXPECT_TRUE(HasGlyph('A'));
    ReleaseFont();
    EXPECT_EQ(CurrentFontFile.str(), "");
    LoadFont("X.HZE");
    EXPECT_FALSE(HasGlyph('A'));
    EXPECT_TRUE(HasGlyph('B'));
}

TEST_F(HzeFontTest, DamagedGlyphTablesGiveAbsentGlyphsAndNoReadOutsideTheData) {
    test::TFontDescription font;
    for (uint16_t c : {'A', 'B', 'C', 'D', 'E'})
        font.glyphs[c] = {test::Join({test::ShortCommand(11, 0, 0), test::ShortCommand(10, 100, 100)}), 100};
    THzeFontHeader h = test::MakeFontHeader(font);
    // A glyph ends where the next entry's offset begins, so one wrong offset spoils two glyphs:
    // the one it starts and the one before it. E has sound offsets on both sides and stays usable.
    h.Glyphs['B' - 32].Offset = h.Glyphs['A' - 32].Offset - 3;  // A ends before its start; B from -3
    h.Glyphs['D' - 32].Offset = 1000000;                           // C runs past D; D ends back inside
    // The entry for 256 lies one past the last character code; its offset closes glyph 255 and so
    // gives the size of all glyph data.
    const int32_t d = h.Glyphs[256 - 32].Offset;
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (const auto& [c, g] : font.glyphs) bytes.insert(bytes.end(), g.bytes.begin(), g.bytes.end());
    test::WriteFileBytes(Path("BAD.HZE"), bytes);
    LoadFont("BAD.HZE");
    EXPECT_FALSE(HasGlyph('A'));
    EXPECT_FALSE(HasGlyph('B'));
    EXPECT_FALSE(HasGlyph('C'));
    EXPECT_FALSE(HasGlyph('D'));
    EXPECT_TRUE(HasGlyph('E'));
    EXPECT_EQ(GlyphDataSize(), d);

    // A file cut short: D promises more bytes than the file holds.
    bytes.resize(bytes.size() - 4);
    test::WriteFileBytes(Path("CUT.HZE"), bytes);
    LoadFont("CUT.HZE");
    // E is the last glyph, so the four missing bytes are its own. Its offsets are still in order,
    // and only the comparison with the data really present rules it out.
    EXPECT_FALSE(HasGlyph('E'));
    ExtractGlyph("OUT.TMP", 'E');
    EXPECT_EQ(test::ReadFileBytes(Path("OUT.TMP")).size(), 0u);
}

TEST_F(HzeFontTest, AFontOfMoreThan65535DataBytesIsReadFromItsFile) {
    test::TFontDescription font;
    std::vector<uint8_t> big;
    for (int i = 0; i < 8000; ++i) {
        const auto cmd = test::WideCommand(i == 0 ? 126 : 127, static_cast<float>(i % 10), 1.0f);
        big.insert(big.end(), cmd.begin(), cmd.end());
    }
    font.glyphs['A'] = {big, 100};
    // B lies behind the 8000 commands of A, so extracting it shows that a far offset is reached
    // correctly without a buffer.
    font.glyphs['B'] = {test::ShortCommand(10, 300, 400), 100};
    WriteFont("BIG.HZE", font);
    LoadFont("BIG.HZE");
    EXPECT_GT(GlyphDataSize(), 65535);
    EXPECT_EQ(GlyphBuffer, nullptr);
    ASSERT_TRUE(HasGlyph('B'));
    ExtractGlyph("OUT.TMP", 'B');
    const auto out = test::ReadFileBytes(Path("OUT.TMP"));
    ASSERT_EQ(out.size(), 13u);
    TVectorRecord r;
    std::memcpy(&r, out.data(), 13);
    EXPECT_EQ(r.Op, 10);
    EXPECT_FLOAT_EQ(r.X, 3.0f);
    EXPECT_FLOAT_EQ(r.Y, 4.0f);
}

TEST_F(HzeFontTest, WidthsAreRoundedHalfToEvenAndTheHeaderIsWrittenBack) {
    test::TFontDescription font = OneGlyphFont();
    font.withPairTable = true;
    // A value other than zero makes it visible if writing the header were to cut off or clear what
    // stands behind it.
    font.pairTable[1480] = 7;
    WriteFont("X.HZE", font);
    const auto before = test::ReadFileBytes(Path("X.HZE"));
    LoadFont("X.HZE");
    auto storedWidth = [&](uint16_t c) {
        const auto bytes = test::ReadFileBytes(Path("X.HZE"));
        // An entry has 6 bytes, a 4-byte offset and then the width in hundredths, low byte first.
        // For 'B' (66) that is 48 + 6 * 34 + 4, so bytes 256 and 257.
        return static_cast<int>(bytes[48 + 6 * (c - 32) + 4] | bytes[48 + 6 * (c - 32) + 5] << 8);
    };
    SetGlyphWidth('B', 2.125f);
    // 2.125 and 2.375 are exact in binary, so 212.5 and 237.5 are true ties; they go to the even
    // neighbours 212 and 238. Rounding half up would give 213 here.
    EXPECT_EQ(storedWidth('B'), 212);
    SetGlyphWidth('B', 2.375f);
    EXPECT_EQ(storedWidth('B'), 238);
    EXPECT_FLOAT_EQ(GetGlyphWidth('B'), 2.38f);
    const auto after = test::ReadFileBytes(Path("X.HZE"));
    ASSERT_EQ(after.size(), before.size());
    // Everything behind the 1661 header bytes, glyph data and pair table alike, must survive the
    // header write unchanged.
    EXPECT_TRUE(std::equal(after.begin() + 1661, after.end(), before.begin() + 1661));

    EXPECT_FALSE(HasGlyph(31));
    EXPECT_EQ(GetGlyphWidth(31), 0.0f);
    SetGlyphWidth(31, 5.0f);
    // Code 31 would fall before the start of the table, so setting its width must neither change
    // an entry nor write the file.
    EXPECT_EQ(test::ReadFileBytes(Path("X.HZE")), after);
}

TEST_F(HzeFontTest, AWidthWithoutACurrentFontChangesNoFile) {
    WriteFont("X.HZE", OneGlyphFont());
    LoadFont("X.HZE");
    const auto before = test::ReadFileBytes(Path("X.HZE"));
    // This leaves no file name current, so the width set next has no file to go to; X.HZE, current
    // until now, must keep its bytes.
    NewEmptyFont();
    SetGlyphWidth('A', 9.0f);
    EXPECT_EQ(test::ReadFileBytes(Path("X.HZE")), before);
}

}  // namespace
}  // namespace zevo
