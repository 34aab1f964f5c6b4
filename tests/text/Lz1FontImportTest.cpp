// Engraving fonts from ".LZ1" archives: the directory, the records, the widths and the batch.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/BinLz1Fonts.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "text/Lz1FontImport.h"

namespace zevo {
namespace {

class Lz1FontImportTest : public test::ProgramFolderTest {
protected:
    // The glyph bytes of code as the font file holds them.
    static std::vector<uint8_t> GlyphBytes(const std::string& file, uint16_t code) {
        const auto bytes = test::ReadFileBytes(file);
        int32_t from = 0, to = 0;
        std::memcpy(&from, &bytes[48 + 6 * (code - 32)], 4);
        std::memcpy(&to, &bytes[48 + 6 * (code + 1 - 32)], 4);
        return std::vector<uint8_t>(bytes.begin() + 1661 + from, bytes.begin() + 1661 + to);
    }
    static uint16_t Advance(uint16_t code) { return CurrentFontHeader.Glyphs[code - 32].Width; }
    TFontEditorState Convert(const std::vector<uint8_t>& archive) {
        test::WriteFileBytes(Path("ARCH.LZ1"), archive);
        TFontEditorState font;
        font.FontFile = "ARCH.LZ1";
        ConvertLz1Font(font);
        return font;
    }
};

TEST_F(Lz1FontImportTest, RecordsAreWrittenInTheWideFormsWithTheSplineOpsTurned) {
    CurveResolution = 4;
    const auto font = Convert(test::Lz1ArchiveBytes(
        {{65, {{11, 0, 0, 0}, {15, 1, 2, 0}, {14, 2, 3, 0}, {15, 3, 0, 0}, {10, 4, 1, 0}}}}));
    EXPECT_EQ(font.FontFile, "ARCH.HZE");
    EXPECT_EQ(font.Loaded, kFontLoaded);
    EXPECT_EQ(CurrentFontFile.str(), "ARCH.HZE");
    const auto bytes = GlyphBytes(Path("ARCH.HZE"), 65);
    ASSERT_EQ(bytes.size(), 5u * 9);
    const uint8_t codes[] = {126, 122, 121, 122, 127};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(bytes[9 * k], codes[k]) << k;
    float x = 0, y = 0;
    std::memcpy(&x, &bytes[9 * 2 + 1], 4);
    std::memcpy(&y, &bytes[9 * 2 + 5], 4);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 3.0f);
    // The width is the largest x of the flattened character, 4 mm; the measuring leaves the
    // curve resolution as it found it.
    EXPECT_EQ(Advance(65), 400);
    EXPECT_EQ(CurveResolution, 4);
}

TEST_F(Lz1FontImportTest, DirectoryRulesGiveTheFirstEntryAndFixedSpace) {
    platform::script::PushBoxAnswer(platform::IDOK);  // the refused record of 69
    Convert(test::Lz1ArchiveBytes({
        {32, {{11, 0, 0, 0}, {10, 9, 0, 0}}},     // the space: always 3.00 mm
        {66, {{11, 1, 0, 0}, {10, 2, 1, 0}}},     // the first entry of 66 wins
        {66, {{11, 0, 0, 0}, {10, 7, 1, 0}}},
        {67, {}},                                 // no records: empty
        {68, {{11, -5, 0, 0}, {10, -1, 1, 0}}},   // all at negative x: advance 0
        {69, {{11, 0, 0, 0}, {12, 5, 5, 0}, {10, 3, 0, 0}}},  // op 12 is refused
        {70, {{11, 8, 0, 0}}},                    // a lone move measures nothing
    }));
    EXPECT_EQ(Advance(32), 300);
    EXPECT_EQ(Advance(66), 200);
    EXPECT_EQ(GlyphBytes(Path("ARCH.HZE"), 66).size(), 18u);
    EXPECT_FALSE(HasGlyph(67));
    EXPECT_TRUE(HasGlyph(68));
    EXPECT_EQ(Advance(68), 0);
    EXPECT_EQ(GlyphBytes(Path("ARCH.HZE"), 69).size(), 18u);
    EXPECT_EQ(Advance(69), 300);
    EXPECT_EQ(Advance(70), 0);
}

TEST_F(Lz1FontImportTest, DamagedArchivesAreReadOnlyAsFarAsTheyGo) {
    const std::vector<test::TLz1Character> two = {{65, {{11, 0, 0, 0}, {10, 1, 1, 0}}}, {66, {{11, 0, 0, 0}, {10, 2, 1, 0}}}};
    struct Case {
        const char* name;
        std::vector<uint8_t> archive;
        bool hasA, hasB;
    };
    auto rangePastEnd = test::Lz1ArchiveBytes(two);
    test::SetLz1Range(rangePastEnd, 1, 3, 1000);  // B: its two records and then the end
    auto startPastEnd = test::Lz1ArchiveBytes(two);
    test::SetLz1Range(startPastEnd, 0, 99999, 2);
    auto negativeStart = test::Lz1ArchiveBytes(two);
    test::SetLz1Range(negativeStart, 0, -3, 2);
    auto shortDirectory = test::Lz1ArchiveBytes(two, 3);  // a third entry, cut inside it
    shortDirectory.resize(4 + 20 * 2 + 5);
    const Case cases[] = {
        {"a count of 5000", test::Lz1ArchiveBytes(two, 5000), false, false},
        {"a negative count", test::Lz1ArchiveBytes(two, -1), false, false},
        {"a range past the end", rangePastEnd, true, true},
        {"a start past the end", startPastEnd, false, true},
        {"a start before the first record", negativeStart, false, true},
        {"a directory longer than the file", shortDirectory, false, false},
        {"four bytes", {1, 0, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        Convert(c.archive);
        EXPECT_EQ(HasGlyph(65), c.hasA) << c.name;
        EXPECT_EQ(HasGlyph(66), c.hasB) << c.name;
        EXPECT_EQ(Advance(32), 300) << c.name;
    }
    // A missing archive gives a font without glyphs.
    TFontEditorState font;
    font.FontFile = "GONE.LZ1";
    ConvertLz1Font(font);
    EXPECT_EQ(font.FontFile, "GONE.HZE");
    EXPECT_EQ(GlyphDataSize(), 0);
}

TEST_F(Lz1FontImportTest, TheBatchPutsEachFontBesideItsArchive) {
    const auto archive = test::Lz1ArchiveBytes({{65, {{11, 0, 0, 0}, {10, 1, 1, 0}}}});
    // Archives in the current folder: the result stays there under its own name.
    test::WriteFileBytes(Path("ONE.LZ1"), archive);
    test::WriteFileBytes(Path("TWO.LZ1"), archive);
    platform::script::FileDialogAccept("ONE.LZ1");
    ConvertLz1FontBatch();
    EXPECT_TRUE(test::PosixFileExists(Path("ONE.HZE")));
    EXPECT_TRUE(test::PosixFileExists(Path("TWO.HZE")));
    // Archives in another folder: the result is moved there.
    std::filesystem::create_directories(Path("SUB"));
    test::WriteFileBytes(Path("SUB/THREE.LZ1"), archive);
    platform::script::FileDialogAccept(Path("SUB/THREE.LZ1"));
    ConvertLz1FontBatch();
    EXPECT_TRUE(test::PosixFileExists(Path("SUB/THREE.HZE")));
    EXPECT_FALSE(test::PosixFileExists(Path("THREE.HZE")));
    EXPECT_EQ(test::ReadFileBytes(Path("SUB/THREE.HZE")), test::ReadFileBytes(Path("ONE.HZE")));
}

}  // namespace
}  // namespace zevo
