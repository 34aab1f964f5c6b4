/*
 * Checks the helpers for renaming and deleting files, reading text lines, splitting file names,
 * parsing numbers and asking for free space. The file helpers report failure through the shared
 * ReliefStatus, which stays set until it is cleared and changes what a later rename does, so the
 * order of calls matters. The name and number tests run through case tables.
 */
#include "core/QuietFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CheckedFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class QuietTextAndNamesTest : public test::ProgramFolderTest {};

TEST_F(QuietTextAndNamesTest, RenameAfterAnEarlierFailureOnlyDeletesTheTarget) {
    test::WriteFileText(Path("a.TMP"), "a");
    test::WriteFileText(Path("b.TMP"), "b");
    // A status other than 0 stands for an earlier failure: the rename then keeps its source,
    // removes the target and leaves the status alone.
    ReliefStatus = kReliefStatusCreate;
    RenameFileWithStatus("a.TMP", "b.TMP");
    EXPECT_TRUE(test::PosixFileExists(Path("a.TMP")));
    EXPECT_FALSE(test::PosixFileExists(Path("b.TMP")));
    EXPECT_EQ(ReliefStatus, kReliefStatusCreate);

    // Without this reset the next rename would skip the move again and c.TMP would not appear.
    ReliefStatus = 0;
    RenameFileWithStatus("a.TMP", "c.TMP");
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(test::ReadFileText(Path("c.TMP")), "a");
    RenameFileWithStatus("none.TMP", "d.TMP");
    EXPECT_EQ(ReliefStatus, kReliefStatusRename);
    EXPECT_TRUE(ShortFileExists("c.TMP"));
    DeleteFileWithStatus("c.TMP");
    EXPECT_FALSE(ShortFileExists("c.TMP"));
}

TEST_F(QuietTextAndNamesTest, LinesAreCutToTheirLengthOrContinuedPast255Characters) {
    test::WriteFileText(Path("t.TXT"), std::string(30, 'a') + "\r\nzweite\n" + std::string(300, 'b') + "\nEnde");
    TFileVar f;
    AssignFile(f, "t.TXT");
    ASSERT_TRUE(ResetTextWithStatus(f));
    EXPECT_EQ(ReadLineWithStatus(f, 10), std::string(10, 'a'));
    // The 20 characters left of the first line were dropped with its line end, so this read starts
    // on the second line.
    EXPECT_EQ(ReadLineWithStatus(f, 10), "zweite");
    EXPECT_EQ(ReadLineWithStatus(f, 255), std::string(255, 'b'));
    // At the limit of 255 the rest is kept: 300 - 255 = 45 characters come back as a line of their
    // own.
    EXPECT_EQ(ReadLineWithStatus(f, 255), std::string(45, 'b'));
    EXPECT_EQ(ReadLineWithStatus(f, 255), "Ende");
    EXPECT_EQ(ReadLineWithStatus(f, 255), "");
    CloseWithStatus(f);
    EXPECT_EQ(ReliefStatus, 0);

    TFileVar missing;
    AssignFile(missing, "none.TXT");
    EXPECT_FALSE(ResetTextWithStatus(missing));
    EXPECT_EQ(ReliefStatus, kReliefStatusOpen);
}

TEST_F(QuietTextAndNamesTest, NamePartsAndBackupNames) {
    // N ends at the first dot and E starts at the last, so a.b.c gives a and .c. Without a dot N
    // is empty, and an unknown letter leaves the output untouched.
    const struct {
        const char* name;
        char letter;
        const char* part;
    } cases[] = {
        {"C:\\Daten\\Relief.HRL", 'D', "C:\\Daten\\"}, {"C:\\Daten\\Relief.HRL", 'E', ".HRL"},
        {"C:\\Daten\\Relief.HRL", 'N', "Relief"},      {"Daten/ohnePunkt", 'N', ""},
        {"a.b.c", 'N', "a"},                           {"a.b.c", 'E', ".c"},
        {"a.b.c", 'X', "unchanged"},
    };
    for (const auto& c : cases) {
        std::string part = "unchanged";
        GetFileNamePart2(c.name, c.letter, part);
        EXPECT_EQ(part, c.part) << c.name << " " << c.letter;
    }
    std::string folder, base, extension;
    // Each number caps the part before it, so the folder keeps 4 characters and the base 3, while
    // the extension fits whole.
    SplitFileName2("D:\\Projekte\\Schild.HRS", folder, 4, base, 3, extension, 10);
    EXPECT_EQ(folder, "D:\\P");
    EXPECT_EQ(base, "Sch");
    EXPECT_EQ(extension, ".HRS");
    std::string bak;
    MakeBakFileName("D:\\Projekte\\Schild.HRS", bak);
    EXPECT_EQ(bak, "D:\\Projekte\\Schild.BAK");
}

TEST_F(QuietTextAndNamesTest, RealNumbersParseWithAPointOrNameTheirFirstBadCharacter) {
    // Error positions count from 1, and 0 means success: the comma in 12,5 is character 3. Leading
    // blanks pass, a trailing one does not, and a failed parse returns 0.
    const struct {
        const char* text;
        double value;
        int errorPos;
    } cases[] = {{"12.5", 12.5, 0}, {"-0.25", -0.25, 0}, {"  3", 3, 0}, {"1e3", 1000, 0},   {"+7", 7, 0},
                 {"12,5", 0, 3},    {"abc", 0, 1},      {"", 0, 1},     {"4.5 ", 0, 4}};
    for (const auto& c : cases) {
        int errorPos = -1;
        EXPECT_DOUBLE_EQ(ParseRealQuiet(c.text, errorPos), c.value) << c.text;
        EXPECT_EQ(errorPos, c.errorPos) << c.text;
    }
}

TEST_F(QuietTextAndNamesTest, FreeSpaceAndMemoryAreClampedTo32Bits) {
    EXPECT_GT(GetDiskFreeClamped(0), 0);
    EXPECT_EQ(GetDiskFreeClamped(-3), -1);
    EXPECT_GT(GetFreePhysicalMemory2(), 0);
}

}  // namespace
}  // namespace zevo
