/*
 * Checks how properties travel between files: tags give a list of numbers, the list selects what
 * is written to a block, and an imported block replaces the property store or is merged into it. A
 * property is a header line of # and six digits, with or without data below it. The number list is
 * shared global state, created before tags are added and freed after each test. A merging import
 * fills it as well, pairing old numbers with new ones.
 */
#include "core/ProgramState.h"
#include "reliefmodel/PropertyBlocks.h"

#include <gtest/gtest.h>

#include "reliefmodel/PropertyStore.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class PropertyBlocksTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPropertyBlocks();
    }
    // The list goes first, while the base fixture is still up; SetUp runs in the opposite order.
    void TearDown() override {
        FreePropertyNumberList();
        ProgramFolderTest::TearDown();
    }
    std::string Store() { return test::ReadFileText(Path("EIGENSCH.TMP")); }
    void SetStore(const std::string& text) { test::WriteFileText(Path("EIGENSCH.TMP"), text); }

    // Writes the listed properties into a file of their own and returns its text.
    std::string WrittenBlock() {
        TFileVar f;
        AssignFileChecked(f, WorkFolder + "Block.SLD");
        RewriteFileChecked(f, 1);
        EXPECT_TRUE(WriteListedProperties(f));
        CloseFileChecked(f);
        return test::ReadFileText(Path("Block.SLD"));
    }
    // Imports the text as a block that stands behind 5 other bytes of a file.
    void Import(const std::string& block, bool merge) {
        test::WriteFileText(Path("Project.SLD"), "12345" + block + "tail");
        TFileVar f;
        AssignFileChecked(f, WorkFolder + "Project.SLD");
        ResetFileChecked(f, 1, 0);
        // Start and end are positions in the file, the end not included: a block of 12 bytes gives
        // 5 and 17, and neither 12345 nor tail may reach the store.
        ImportPropertyBlock(f, 5, 5 + static_cast<int64_t>(block.size()), merge);
        CloseFileChecked(f);
    }
};

TEST_F(PropertyBlocksTest, TagsWithoutPropertyListNothingAndARepeatedNumberOnce) {
    NewPropertyNumberList();
    // The number is -1000 less the tag: -1000 - (-1003) = 3. The list keeps the order of first
    // use.
    for (float z : {0.0f, -1.0f, -2.0f, -4.0f, -1003.0f, -1001.0f, -1003.0f}) AddPropertyNumberOfTag(z);
    ASSERT_EQ(PropertyNumberList->Count, 2);
    EXPECT_EQ(PropertyNumberList->OldNumbers[0], 3);
    EXPECT_EQ(PropertyNumberList->OldNumbers[1], 1);
}

TEST_F(PropertyBlocksTest, ListStopsAtFiveThousandNumbers) {
    NewPropertyNumberList();
    // The tags run from -1002 to -6002, all different, so the last one is turned away by the limit
    // and not as a repeat.
    for (int n = 1; n <= 5001; ++n) AddPropertyNumberOfTag(-1000.0f - static_cast<float>(n % 31000 + 1));
    EXPECT_EQ(PropertyNumberList->Count, kMaxListedProperties);
}

TEST_F(PropertyBlocksTest, ListedPropertiesAreWrittenInListOrderAndAMissingOneAsHeaderAlone) {
    // Property 4 is stored without data and property 9 is not there at all; both come out as a
    // header alone.
    SetStore("#000001\r\nBOHRUN 1\r\n#000002\r\nTASCHE 3\r\n#000004\r\n");
    NewPropertyNumberList();
    for (float z : {-1002.0f, -1004.0f, -1009.0f, -1001.0f}) AddPropertyNumberOfTag(z);
    EXPECT_EQ(WrittenBlock(), "#000002\r\nTASCHE 3\r\n#000004\r\n#000009\r\n#000001\r\nBOHRUN 1\r\n");
}

TEST_F(PropertyBlocksTest, FullLengthDataLineKeepsItsLineEnd) {
    const std::string data = "KONTUR " + std::string(248, '7');
    ASSERT_EQ(data.size(), 255u);
    // With CR LF the line has 257 bytes, so a limit of 255 must not count the line end.
    SetStore("#000001\r\n" + data + "\r\n");
    NewPropertyNumberList();
    AddPropertyNumberOfTag(-1001.0f);
    EXPECT_EQ(WrittenBlock(), "#000001\r\n" + data + "\r\n");
}

TEST_F(PropertyBlocksTest, LoadWithoutMergeReplacesTheStoreAndKeepsTheOldOneAsBackup) {
    SetStore("#000001\r\nALT\r\n");
    NewPropertyNumberList();
    Import("#000005\r\nNEU 1\r\n", false);
    EXPECT_EQ(Store(), "#000005\r\nNEU 1\r\n");
    EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.BAK")), "#000001\r\nALT\r\n");
}

TEST_F(PropertyBlocksTest, MergeGivesATakenNumberTheNextFreeOne) {
    SetStore("#000003\r\nBOHRUN 1\r\n");
    NewPropertyNumberList();
    // The line before the first header belongs to no property and is dropped.
    Import("Vorspann\r\n#000003\r\nTASCHE 2\r\n#000004\r\nSENKUN 1 2 3 4\r\n", true);
    ASSERT_EQ(PropertyNumberList->Count, 2);
    EXPECT_EQ(PropertyNumberList->OldNumbers[0], 3);
    EXPECT_EQ(PropertyNumberList->NewNumbers[0], 4);
    EXPECT_EQ(PropertyNumberList->OldNumbers[1], 4);
    // Number 4 was taken by the block's property 3 by then, so property 4 moves on to 5.
    EXPECT_EQ(PropertyNumberList->NewNumbers[1], 5);
    EXPECT_EQ(Store(), "#000003\r\nBOHRUN 1\r\n#000004\r\nTASCHE 2\r\n#000005\r\nSENKUN 1 2 3 4\r\n");
    EXPECT_TRUE(test::PosixFileExists(Path("EIGENSCH.DAT")));
}

TEST_F(PropertyBlocksTest, MergeKeepsFreeNumbersAndPropertiesWithoutDataLine) {
    SetStore("#000003\r\nBOHRUN 1\r\n");
    NewPropertyNumberList();
    // Numbers 4 to 6 are free too, but a number that is not taken is kept, not moved to close the
    // gap.
    Import("#000007\r\n#000008\r\nTASCHE 2\r\n", true);
    ASSERT_EQ(PropertyNumberList->Count, 2);
    EXPECT_EQ(PropertyNumberList->NewNumbers[0], 7);
    EXPECT_EQ(PropertyNumberList->NewNumbers[1], 8);
    EXPECT_EQ(Store(), "#000003\r\nBOHRUN 1\r\n#000007\r\n#000008\r\nTASCHE 2\r\n");
}

TEST_F(PropertyBlocksTest, RangeBeyondTheFileCopiesWhatIsThere) {
    test::WriteFileText(Path("Short.SLD"), "xx#000001\r\nA\r\n");
    TFileVar f;
    AssignFileChecked(f, WorkFolder + "Short.SLD");
    ResetFileChecked(f, 1, 0);
    // The file has 14 bytes, so the first call copies 12 from position 2. The second starts beyond
    // the end and adds nothing.
    ImportPropertyBlock(f, 2, 100000, false);
    ImportPropertyBlock(f, 50, 10, true);
    CloseFileChecked(f);
    EXPECT_EQ(Store(), "#000001\r\nA\r\n");
}

}  // namespace
}  // namespace zevo
