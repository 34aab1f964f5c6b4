#include "core/CharacterSetFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/CheckedFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class CharacterSetFileTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetCharacterSetFile();
    }
    void Create(const std::string& file) { test::WriteFileText(Path(file), "font"); }
    static std::string Current() {
        std::string name = "stale";
        GetCharacterSetFileName(name);
        return name;
    }
};

TEST_F(CharacterSetFileTest, KeepsTheNameOnlyWhenTheFileIsInTheCurrentFolder) {
    std::filesystem::create_directories(Path("FONTS"));
    test::WriteFileText(Path("FONTS/ABC.HZE"), "font");
    CurrentFontFile = "OLD.HZE";
    SetCharacterSetFileName("C:\\FONTS\\ABC.HZE");
    EXPECT_EQ(Current(), "") << "the file exists only in FONTS";
    Create("ABC.HZE");
    SetCharacterSetFileName("C:\\FONTS\\ABC.HZE");
    EXPECT_EQ(Current(), "ABC.HZE");
}

TEST_F(CharacterSetFileTest, NamesThatLeaveNoFontFileCurrent) {
    Create("ABC.HZE");
    Create("NODOT");
    Create("ABCDEFGHIJKLMNOPQRSTUVWX");  // a 24-character cut of the long name below
    const struct {
        const char* name;
        const char* cell;
    } cases[] = {
        {"", ""},                                        // no test at all
        {"NODOT", ""},                                   // no dot: no base name, no extension
        {"MISSING.HZE", ""},
        {"*.HZE", ""},                                   // a wildcard names no one file
        {"AB?.HZE", ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ.HZE", "ABCDEFGHIJKLMNOPQRSTUVWX"},  // cut, then tested
        {"ABCDEFGHIJKLMNOPQRSTUVWZZZ.HZE", ""},          // its cut names no file
        {"abc.hze", "abc.hze"},                          // found without regard to case, kept as given
        {"..\\ABC.HZE", "ABC.HZE"},                      // the folder is dropped
    };
    for (const auto& c : cases) {
        CurrentFontFile = "OLD.HZE";
        SetCharacterSetFileName(c.name);
        EXPECT_EQ(Current(), c.cell) << c.name;
    }
}

TEST_F(CharacterSetFileTest, KeyIndexIsTheBasePlusTheFirstPosition) {
    const struct {
        int16_t base;
        const char* list;
        uint16_t character;
        int16_t expected;
    } cases[] = {
        {24, ",-.:;AOacejorsuwy", 'o', 36},  // position 12
        {24, ",-.:;AOacejorsuwy", 'x', -1},  // not in the list: the preset stays
        {24, ",-.:;AOacejorsuwy", 0x100 + 'o', 36},  // only the low 8 bits count
        {-1, "'TVWYvwy", 'V', 2},
        {-1, "'TVWYvwy", '\'', 0},
        {10, "abab", 'b', 12},  // the first of two
        {10, "", 'a', -1},
    };
    for (const auto& c : cases) {
        int16_t index = -1;
        SetKeyIndexFromList(c.base, c.list, c.character, index);
        EXPECT_EQ(index, c.expected) << c.list << " " << c.character;
    }
}

}  // namespace
}  // namespace zevo
