// Pair spacing: the built-in pair classes in the header, the font's pair table, and
// which of the two answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FontFiles.h"
#include "support/TestSupport.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"

namespace zevo {
namespace {

// Each slot gets a value that depends on its own index, so a lookup that lands one row or column
// off returns a different number and the test that expects it fails.
class PairSpacingTest : public test::ProgramFolderTest {
protected:
    // A font with one glyph, every built-in value set to its index (as a signed byte) and,
    // when asked, a pair table whose byte i is i % 100 - 50.
    void LoadTestFont(bool withTable, const std::string& name = "K.HZE") {
        test::TFontDescription font;
        font.glyphs['A'] = {test::ShortCommand(10, 100, 100), 500};
        // Built-in slot i holds i - 40: index 2 reads -38, index 36 reads -4 and index 91 reads
        // 51.
        for (int i = 0; i < kBuiltInPairCount; ++i) font.pairValues[i] = static_cast<int8_t>(i - 40);
        font.withPairTable = withTable;
        // Pair slots are numbered (class of first - 1) * 80 + class of second with classes from 1,
        // so no pair uses byte 0 and the loop leaves that byte alone.
        for (int i = 1; i < kKerningTableBytes; ++i) font.pairTable[i] = static_cast<int8_t>(i % 100 - 50);
        test::WriteFileBytes(Path(name), test::MakeFontBytes(font));
        LoadFont(name);
    }
};

// The first letter is compared with its full 16 bits, the second by its low byte only: 0x100 + 'V'
// after 'A' still finds index 2, while 0x100 + 'A' finds nothing. A pair outside the rows gives
// -1, and order matters.
TEST_F(PairSpacingTest, TheBuiltInPairIndexesFollowTheRows) {
    struct Case {
        uint16_t first, second;
        int16_t index;
    };
    const Case cases[] = {
        {'A', '\'', 0}, {'A', 'V', 2},  {'A', 'y', 7},  {'F', ',', 8},   {'L', 'y', 16}, {'O', 'T', 17},
        {'P', 'A', 20}, {'R', 'Y', 24}, {'T', 'o', 36}, {'T', 'y', 41},  {'V', ',', 42}, {'W', 'y', 65},
        {'Y', 'v', 79}, {'f', '\'', 80}, {'r', '.', 84}, {'y', '.', 90}, {'\'', 's', 91}, {'A', 'B', -1},
        {'B', 'A', -1}, {'A', 0x100 + 'V', 2}, {0x100 + 'A', 'V', -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindKerningPair(c.first, c.second), c.index) << char(c.first & 0xFF) << char(c.second & 0xFF);
}

TEST_F(PairSpacingTest, WithoutAPairTableTheHeaderBytesAnswer) {
    LoadTestFont(false);
    EXPECT_EQ(KerningTable->Present, 0);
    EXPECT_EQ(GetKerning('T', 'o'), CurrentFontHeader.PairValues[36]);
    EXPECT_EQ(GetKerning('T', 'o'), 36 - 40);
    EXPECT_EQ(GetKerning('A', 'V'), 2 - 40);
    EXPECT_EQ(GetKerning('\'', 's'), 91 - 40);
    EXPECT_EQ(GetKerning('A', 'B'), 0);
    // Values are clamped to the symmetric range -127 to 127. Merely cutting 300 down to a signed
    // byte would store 44.
    SetKerning('A', 'V', 300);
    EXPECT_EQ(GetKerning('A', 'V'), 127);
    SetKerning('A', 'V', -300);
    EXPECT_EQ(GetKerning('A', 'V'), -127);
}

TEST_F(PairSpacingTest, APairTableAnswersAloneByClass) {
    LoadTestFont(true);
    ASSERT_EQ(KerningTable->Present, 1);
    // 'A' is class 19 and 'V' class 40, so the slot is 18 * 80 + 40 = 1480 and its byte is 80 - 50
    // = 30.
    EXPECT_EQ(GetKerning('A', 'V'), 1480 % 100 - 50);
    EXPECT_EQ(GetKerning('T', 'o'), ((38 - 1) * 80 + 59) % 100 - 50);
    // The space owns no slot: it reads 0 from a filled table, and the later SetKerning on the same
    // pair changes nothing.
    EXPECT_EQ(GetKerning(' ', 'A'), 0);
    EXPECT_EQ(GetKerning('A', 0xE1), ((19 - 1) * 80 + 77) % 100 - 50);  // sharp s has class 77
    // The index lookup gives -1 for this pair although GetKerning, in the next line, reads slot 2
    // * 80 + 19 = 179, which holds 29.
    EXPECT_EQ(GetKerningPairIndex(true, '.', 'A'), -1);
    EXPECT_EQ(GetKerning('.', 'A'), ((3 - 1) * 80 + 19) % 100 - 50);
    EXPECT_EQ(GetKerningPairIndex(true, 'A', 'V'), 1480);
    EXPECT_EQ(GetKerningPairIndex(false, 'A', 'V'), 2);
    SetKerning('A', 'V', 300);
    EXPECT_EQ(GetKerning('A', 'V'), 127);
    SetKerning(' ', 'A', 5);
    EXPECT_EQ(GetKerning(' ', 'A'), 0);
}

// Clearing marks the table as present, so its zeros answer in place of the header values. Those
// stay untouched, as the last check on slot 2 shows.
TEST_F(PairSpacingTest, AfterClearingEveryPairIsZero) {
    LoadTestFont(false);
    ClearKerningTable();
    EXPECT_EQ(KerningTable->Present, 1);
    for (uint16_t a = 32; a < 256; ++a)
        for (uint16_t b = 32; b < 256; ++b) ASSERT_EQ(GetKerning(a, b), 0) << a << " " << b;
    EXPECT_EQ(CurrentFontHeader.PairValues[2], 2 - 40);
}

TEST_F(PairSpacingTest, ATableCutShortByOneByteIsNoTable) {
    test::TFontDescription font;
    font.glyphs['A'] = {test::ShortCommand(10, 1, 1), 100};
    font.withPairTable = true;
    // A marker in the slot of 'A' and 'V': if the loader took the shortened table, the lookup
    // would return 9 and not 0.
    font.pairTable[1480] = 9;
    auto bytes = test::MakeFontBytes(font);
    bytes.pop_back();
    test::WriteFileBytes(Path("CUT.HZE"), bytes);
    LoadFont("CUT.HZE");
    EXPECT_EQ(KerningTable->Present, 0);
    EXPECT_EQ(GetKerning('A', 'V'), 0);
}

TEST_F(PairSpacingTest, SavingWritesTheTableBehindTheGlyphData) {
    LoadTestFont(false);
    const size_t size = test::ReadFileBytes(Path("K.HZE")).size();
    ClearKerningTable();
    SetKerning('A', 'V', -12);
    SaveKerningTable();
    const auto bytes = test::ReadFileBytes(Path("K.HZE"));
    ASSERT_EQ(bytes.size(), size + kKerningTableBytes);
    // The table is appended at the old end of the file, so slot 1480 lies 1480 bytes behind the
    // former size.
    EXPECT_EQ(static_cast<int8_t>(bytes[size + 1480]), -12);
    ReleaseFont();
    LoadFont("K.HZE");
    EXPECT_EQ(GetKerning('A', 'V'), -12);
    // The header still holds -4 for this pair; 0 proves that the reloaded table is the one
    // answering.
    EXPECT_EQ(GetKerning('T', 'o'), 0);
}

}  // namespace
}  // namespace zevo
