/*
 * Checks the font list that RebuildFontList writes to ZEVOHZE.PAR and the chooser that picks a
 * file name from it. The list tests put small font files into the program folder, rebuild the list
 * and read it back with ReadFontList, or write a deliberately wrong list by hand. The chooser
 * tests write a fixed list of twelve entries, queue the user's clicks and keys, and only then call
 * ChooseFont, which returns the chosen name. Double clicks are measured against a fixed clock, so
 * a test sets the time between two clicks and the fixture clears it at the end.
 */
#include "text/FontList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/TimeFormat.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

using test::ClickAt;
using test::Do;
using test::Key;
using test::Type;

// A font file as far as the list reads it: a header with the display name at offset 15.
std::vector<uint8_t> FontBytes(const std::string& displayName) {
    std::vector<uint8_t> bytes(kHzeHeaderSize, 0);
    // The name is stored with its length byte in front, so the characters start at 16. The caller
    // keeps the name short enough for the header.
    bytes[15] = static_cast<uint8_t>(displayName.size());
    std::memcpy(bytes.data() + 16, displayName.data(), displayName.size());
    return bytes;
}

// Builds a list file by hand: a 2-byte count that is one more than the number of entries, the file
// names in 25-byte entries, then the display names in 33-byte entries. An entry is a length byte,
// the characters and zeros as filling, so a file name may have 24 characters and a display name
// 32. The count is a parameter of its own so that a test can claim more or fewer entries than it
// writes.
std::vector<uint8_t> FontListBytes(const std::vector<std::string>& files, const std::vector<std::string>& names,
                                   uint16_t countPlusOne) {
    std::vector<uint8_t> bytes(2);
    std::memcpy(bytes.data(), &countPlusOne, 2);
    for (const std::string& f : files) {
        std::vector<uint8_t> entry(25, 0);
        entry[0] = static_cast<uint8_t>(f.size());
        std::memcpy(entry.data() + 1, f.data(), f.size());
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    for (const std::string& n : names) {
        std::vector<uint8_t> entry(33, 0);
        entry[0] = static_cast<uint8_t>(n.size());
        std::memcpy(entry.data() + 1, n.data(), n.size());
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

std::vector<std::string> FileNames(const TFontList& list) {
    std::vector<std::string> names;
    for (const auto& n : list.FileNames) names.push_back(n.str());
    return names;
}
std::vector<std::string> DisplayNames(const TFontList& list) {
    std::vector<std::string> names;
    for (const auto& n : list.DisplayNames) names.push_back(n.str());
    return names;
}

class FontListTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
    }
    void TearDown() override {
        // The fixed clock is global; left set, it would freeze the time for the tests that follow.
        ClearFixedClock();
        ProgramFolderTest::TearDown();
    }
};

TEST(FontListKeys, UmlautsFoldToTwoLetters) {
    // The literals are split after a hex escape because a following b or e would be read as
    // another hex digit. The last case shows the length limit: forty letters give a key of 32.
    const struct {
        std::string name, key;
    } cases[] = {
        {"\xDC" "berschrift", "UEBERSCHRIFT"},  // Windows Ü
        {"\x9A" "ber", "UEBER"},                // DOS Ü
        {"gr\x94\xE1" "e", "GROESSE"},          // DOS ö and ß
        {"M\xE4" "rz \xDF", "MAERZ SS"},        // Windows ä and ß
        {"abc-1", "ABC-1"},
        {std::string(40, 'x'), std::string(32, 'X')},
    };
    for (const auto& c : cases) EXPECT_EQ(FoldUmlautsForSort(c.name), c.key) << c.name;
}

// Display names are sorted by their folded keys, so UEBERSCHRIFT comes before UFER, although the
// raw byte DC would sort behind every capital letter. ABC.hze.bak counts as a font file because
// .hze may stand anywhere in the name; notes.txt has a valid header but is left out.
TEST_F(FontListTest, RebuildByDisplayNameListsFontFilesOfAnyCase) {
    test::WriteFileBytes(Path("zeta.hze"), FontBytes("\xDC" "berschrift"));
    test::WriteFileBytes(Path("ABC.hze.bak"), FontBytes("Zebra"));
    test::WriteFileBytes(Path("G1500010.HZE"), FontBytes("Ufer"));
    test::WriteFileBytes(Path("notes.txt"), FontBytes("Nothing"));
    RebuildFontList(0);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("ZEVOHZE.PAR"));
    ASSERT_EQ(bytes.size(), 2u + 3 * 25 + 3 * 33);
    // Three entries are stored as 4, low byte first.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 4);
    TFontList list;
    ReadFontList(list);
    EXPECT_EQ(DisplayNames(list), (std::vector<std::string>{"\xDC" "berschrift", "Ufer", "Zebra"}));
    EXPECT_EQ(FileNames(list), (std::vector<std::string>{"zeta.hze", "G1500010.HZE", "ABC.hze.bak"}));
    // By file name the bytes decide: capitals before small letters.
    RebuildFontList(1);
    ReadFontList(list);
    EXPECT_EQ(FileNames(list), (std::vector<std::string>{"ABC.hze.bak", "G1500010.HZE", "zeta.hze"}));
    EXPECT_EQ(DisplayNames(list), (std::vector<std::string>{"Zebra", "Ufer", "\xDC" "berschrift"}));
}

TEST_F(FontListTest, EmptyFolderGetsTheEmptyFontAlone) {
    // Font files already in the folder have to go first, or the list would not be empty and
    // LEER.HZE would not be made.
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        if (entry.path().filename().string().find(".HZE") != std::string::npos) std::filesystem::remove(entry.path());
    // The answer must be queued before the call, since the box appears while RebuildFontList is
    // running.
    platform::script::PushBoxAnswer(1);  // the warning
    RebuildFontList(1);
    TFontList list;
    ReadFontList(list);
    EXPECT_EQ(FileNames(list), (std::vector<std::string>{"LEER.HZE"}));
    EXPECT_EQ(test::ReadFileBytes(Path("LEER.HZE")).size(), static_cast<size_t>(kHzeHeaderSize));
}

TEST_F(FontListTest, CrowdedFolderListsTheFirst2000ByName) {
    // The files are created from the highest number down, so a list that simply took the first
    // 2000 in order of creation would lose F0000 to F0099. Expected is a sort before the cut,
    // which drops F2000 to F2099.
    for (int i = 2099; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.HZE", i);
        test::WriteFileBytes(Path(name), FontBytes("n"));
    }
    RebuildFontList(1);
    TFontList list;
    ReadFontList(list);
    ASSERT_EQ(list.FileNames.size(), 2000u);
    EXPECT_EQ(list.FileNames.front().str(), "F0000.HZE");
    EXPECT_EQ(list.FileNames.back().str(), "F1999.HZE");
}

// In the first case the count claims 60000 entries, but 198 / 25 leaves room for seven whole file
// names, and the display names are brought to the same number. In the second, two entries of 25 +
// 33 bytes fit exactly. A stored 0 must give an empty list and not wrap round to a huge count.
TEST_F(FontListTest, ListClaimingMoreThanItHoldsIsReadAsFarAsItGoes) {
    const struct {
        uint16_t countPlusOne;
        size_t size;
        size_t expected;
    } cases[] = {
        {60001, 200, 7},   // 198 bytes after the count hold seven names
        {3, 2 + 2 * 58, 2},
        {0, 2, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> files, names;
        for (int i = 0; i < 8; ++i) files.push_back("F" + std::to_string(i) + ".HZE");
        std::vector<uint8_t> bytes = FontListBytes(files, {"A", "B"}, c.countPlusOne);
        // Cutting the file leaves parts of file name entries where display names are expected,
        // which is why only the sizes are compared below.
        bytes.resize(c.size);
        test::WriteFileBytes(Path("ZEVOHZE.PAR"), bytes);
        TFontList list;
        ReadFontList(list);
        EXPECT_EQ(list.FileNames.size(), c.expected) << c.countPlusOne;
        EXPECT_EQ(list.DisplayNames.size(), c.expected);
    }
}

// ---- The chooser -------------------------------------------------------------------------

// The panel of the 1024 x 768 screen starts at x 597; the list's lines from y 97.
constexpr int kListX = 700;
int LineY(int line) { return 97 + 1 + 16 * (line - 1) + 8; }
constexpr int kPageDownX = 962, kPageDownY = 231;
constexpr int kOkX = 990, kOkY = 110;

void SetClock(int second, int hundredths) {
    ClockMoment m;
    m.hour = 10;
    m.second = second;
    m.millisecond = hundredths * 10;
    SetFixedClock(m);
}

// Writes only the list, not the twelve fonts it names; the count 13 stands for twelve entries.
class FontChooserTest : public FontListTest {
protected:
    void SetUp() override {
        FontListTest::SetUp();
        std::vector<std::string> files, names;
        for (int i = 1; i <= 12; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.HZE", i);
            files.push_back(name);
            names.push_back("Font " + std::to_string(i));
        }
        test::WriteFileBytes(Path("ZEVOHZE.PAR"), FontListBytes(files, names, 13));
        SetClock(0, 0);
    }
    // Runs the chooser once with the given user actions. They are queued first because ChooseFont
    // returns only after the dialog has ended. No stage may be left over: a dialog that closes too
    // early fails here even if the name happens to be right.
    std::string Choose(const std::string& current, const std::vector<test::UserStage>& stages) {
        test::QueueStages(stages);
        const std::string chosen = ChooseFont(current);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return chosen;
    }
};

TEST_F(FontChooserTest, PageDownShowsTheLastEightEntries) {
    // From entry 1 a page down shows entries 5 to 12: the first line is entry 5.
    EXPECT_EQ(Choose("", {ClickAt(kPageDownX, kPageDownY), ClickAt(kListX, LineY(1)), ClickAt(kOkX, kOkY)}), "F05.HZE");
    EXPECT_EQ(Choose("", {ClickAt(kPageDownX, kPageDownY), ClickAt(kListX, LineY(8)), ClickAt(kOkX, kOkY)}), "F12.HZE");
}

// The first case queues no Enter, so only a recognised double click can end the dialog. In the
// last case the hundredths run from 85 to 15, which looks like 30 if the seconds are ignored.
TEST_F(FontChooserTest, DoubleClickIsTimedByTheClock) {
    // 0.3 s apart across a second boundary: chosen at once.
    EXPECT_EQ(Choose("", {Do([] { SetClock(4, 85); }), ClickAt(kListX, LineY(3)), Do([] { SetClock(5, 15); }),
                          ClickAt(kListX, LineY(3))}),
              "F03.HZE");
    // 0.5 s apart: the first click selects, the second is no double click; Enter ends.
    EXPECT_EQ(Choose("", {Do([] { SetClock(4, 85); }), ClickAt(kListX, LineY(3)), Do([] { SetClock(5, 35); }),
                          ClickAt(kListX, LineY(4)), Type('\r')}),
              "F04.HZE");
    // 1.3 s apart is no double click either, though the hundredths are 0.3 s apart.
    EXPECT_EQ(Choose("", {Do([] { SetClock(4, 85); }), ClickAt(kListX, LineY(3)), Do([] { SetClock(6, 15); }),
                          ClickAt(kListX, LineY(5)), Type('\r')}),
              "F05.HZE");
}

// A page key moves the selection by nine entries, from 2 to 11 and back, and stops at the first or
// last entry: from 5 it reaches 12 or 1. A current font given with its folder is found by its file
// name, and an unknown one selects the first entry.
TEST_F(FontChooserTest, KeysMoveTheSelectionAndRightClickCancels) {
    const struct {
        std::string current;
        std::vector<uint32_t> keys;
        std::string expected;
    } cases[] = {
        {"C:\\FONTS\\F07.HZE", {}, "F07.HZE"},
        {"F02.HZE", {platform::VK_DOWN, platform::VK_DOWN}, "F04.HZE"},
        {"F02.HZE", {platform::VK_NEXT}, "F11.HZE"},
        {"F05.HZE", {platform::VK_NEXT}, "F12.HZE"},
        {"F11.HZE", {platform::VK_PRIOR}, "F02.HZE"},
        {"F05.HZE", {platform::VK_PRIOR}, "F01.HZE"},
        {"F01.HZE", {platform::VK_UP}, "F01.HZE"},
        {"MISSING.HZE", {}, "F01.HZE"},
    };
    for (const auto& c : cases) {
        std::vector<test::UserStage> stages;
        for (const uint32_t k : c.keys) stages.push_back(Key(k));
        stages.push_back(Type('\r'));
        EXPECT_EQ(Choose(c.current, stages), c.expected) << c.current;
    }
    // Cancelling gives an empty name, not the font that was current before.
    EXPECT_EQ(Choose("F03.HZE", {ClickAt(kListX, LineY(2), platform::script::Button::Right)}), "");
}

TEST_F(FontChooserTest, MissingListGivesAnEmptyChoice) {
    std::remove(Path("ZEVOHZE.PAR").c_str());
    EXPECT_EQ(Choose("F01.HZE", {Type('\r')}), "");
}

}  // namespace
}  // namespace zevo
