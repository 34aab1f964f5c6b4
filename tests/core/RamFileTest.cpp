/*
 * Exercises a record file held in memory as a table of blocks that are allocated when writing
 * reaches them. Seek, read, write and truncate share one position and the HighWater mark, which
 * bounds reading. Failures set Status and show a message box, so tests that expect one queue its
 * answer before the failing call and then inspect the boxes shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RamFile.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class RamFileTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        RamFileInit(file);
        records.resize(6000);
        // X holds the record's index, so a test can tell from a record it read where that record
        // was stored.
        for (size_t i = 0; i < records.size(); ++i) records[i] = TVectorRecord{10, static_cast<float>(i), 0, 0};
    }
    void TearDown() override {
        RamFileClear(file);
        ProgramFolderTest::TearDown();
    }
    // Writes the first n records from the current file position in pieces of at most 5000, since
    // the count is passed as 16 bits. The file moves its own position along, so no seek is needed
    // between pieces. n must not exceed the 6000 prepared records.
    void WriteAll(int n) {
        uint16_t done = 0;
        for (int at = 0; at < n;) {
            uint16_t chunk = static_cast<uint16_t>(std::min(n - at, 5000));
            RamFileWrite(file, records.data() + at, chunk, done);
            at += chunk;
        }
    }
    TRamFile file;
    std::vector<TVectorRecord> records;
};

TEST_F(RamFileTest, WritingPastOneBlockAllocatesTheNext) {
    WriteAll(4097);
    EXPECT_EQ(file.HighWater, 4097);
    EXPECT_NE(file.Blocks[0], nullptr);
    EXPECT_NE(file.Blocks[1], nullptr);
    EXPECT_EQ(file.Blocks[2], nullptr);
}

TEST_F(RamFileTest, ReadingWhereNothingWasWrittenIsALogicError) {
    platform::script::PushBoxAnswer(1);
    // Seeking forward raises HighWater without writing anything, so the read below stays under the
    // mark yet finds no stored records.
    RamFileSeek(file, 10);
    EXPECT_EQ(file.HighWater, 10);
    RamFileSeek(file, 0);
    std::vector<TVectorRecord> out(10);
    // Starts at 5 so that the 0 expected below has to come from the failed read.
    uint16_t read = 5;
    RamFileRead(file, out.data(), 10, read);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(file.Status, -1);
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_EQ(platform::script::BoxesShown()[0].text, "RamFile:logischer Fehler");
}

// The error boxes speak the language of the message file.
TEST_F(RamFileTest, ErrorBoxesFollowTheLanguage) {
    const struct {
        const char* language;
        int16_t status;
        const char* text;
    } cases[] = {
        {"EN", -1, "RamFile:logic error"},
        {"EN", -2, "RamFile:Write no memory"},
        {"DE", -1, "RamFile:logischer Fehler"},
        {"DE", -2, "RamFile:Write kein Speicher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.status));
        test::UseMessagesOf(c.language);
        // Boxes pile up over the loop, so each case checks for exactly one more than before.
        const size_t shown = platform::script::BoxesShown().size();
        platform::script::PushBoxAnswer(1);
        ReportRamFileError(c.status);
        ASSERT_EQ(platform::script::BoxesShown().size(), shown + 1);
        EXPECT_EQ(platform::script::BoxesShown().back().text, c.text);
    }
}

TEST_F(RamFileTest, TruncateFreesTheBlocksAfterThePosition) {
    WriteAll(5000);
    // Records 0 to 999 stay, all in the first block, so the second block can be released.
    RamFileSeek(file, 1000);
    RamFileTruncate(file);
    EXPECT_EQ(file.HighWater, 1000);
    EXPECT_NE(file.Blocks[0], nullptr);
    EXPECT_EQ(file.Blocks[1], nullptr);
}

TEST_F(RamFileTest, ReadStopsAtTheHighWaterMark) {
    WriteAll(6000);
    RamFileSeek(file, 4999);
    std::vector<TVectorRecord> out(5000);
    uint16_t read = 0;
    RamFileRead(file, out.data(), 5000, read);
    // From 4999 up to the mark at 6000 there are 6000 - 4999 = 1001 records, fewer than the 5000
    // asked for.
    EXPECT_EQ(read, 1001);
    EXPECT_FLOAT_EQ(+out[0].X, 4999.0f);
    EXPECT_FLOAT_EQ(+out[1000].X, 5999.0f);
}

TEST_F(RamFileTest, BeyondTheLastBlockIsRefused) {
    platform::script::PushBoxAnswer(1);
    // This is the first position after the last possible block, so even a single record no longer
    // fits.
    RamFileSeek(file, kRamBlockRecords * kRamMaxBlocks);
    uint16_t written = 9;
    RamFileWrite(file, records.data(), 1, written);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(file.Status, -3);
    EXPECT_EQ(platform::script::BoxesShown().at(0).text, "RamFile:Read RamBlk >= MaxBlk");
}

TEST_F(RamFileTest, NoSlotIsFoundWhileAllAreEmpty) {
    ClearRamFileSlots();
    // 0 is the answer when no slot matches.
    EXPECT_EQ(FindRamFileSlot("Layer0.TMP"), 0);
    EXPECT_EQ(FindRamFileSlot(""), 0);
}

}  // namespace
}  // namespace zevo
