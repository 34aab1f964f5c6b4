/*
 * Exercises a raster of float heights that is opened from the working relief file, filled through
 * its row pointers and merged back into that file on closing. The fixture writes a small working
 * file first, because opening takes the raster's size from its header. A test then sets cells
 * through RowTable, closes with a combine mode and reads the file back to see the result.
 * ReliefStatus and FloatRowBuffer are globals shared with the code under test: the first reports
 * the outcome, the second points at the selected row and is null while no raster is open.
 */
#include "relief/FloatReliefWork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Marks a cell that holds no height, which differs from a height of 0: most modes leave the other
// side's value alone where they meet it.
constexpr float E = kFloatReliefEmpty;

TReliefHeader FloatHeader(uint16_t rows, uint16_t columns, float minHeight = 0.0f, float maxHeight = 10.0f) {
    TReliefHeader h = test::FloatReliefHeader(rows, columns, minHeight, maxHeight);
    h.Title = "F";
    return h;
}

class FloatReliefWorkTest : public test::ProgramFolderTest {
protected:
    void Working(uint16_t rows, uint16_t columns, const std::vector<float>& cells, float maxHeight = 10.0f) {
        test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), FloatHeader(rows, columns, 0.0f, maxHeight), cells);
    }
    std::vector<float> Cells(const std::string& name = kFloatReliefWorkFile) { return test::ReadFloatReliefCells(Path(name)); }
};

TEST_F(FloatReliefWorkTest, OpensEmptyRowsLowestFirstAndSelectsRowsByY) {
    Working(3, 2, {1, 2, 3, 4, 5, 6});
    // A stale status shows that opening itself resets it to 0.
    ReliefStatus = 7;
    TFloatReliefWork raster;
    OpenFloatReliefWork(raster);
    EXPECT_EQ(ReliefStatus, 0);
    ASSERT_EQ(raster.RowTable.size(), 3u);
    for (float v : raster.Cells) EXPECT_EQ(v, E);
    EXPECT_EQ(FloatRowBuffer, raster.RowTable[0]);
    const struct {
        float y;
        // Rows outside the raster clamp to its ends, and halves round to the even row: 0.5 gives
        // row 0, while 1.5 gives row 2.
        int row;
    } cases[] = {{-5.0f, 0}, {0.4f, 0}, {1.5f, 2}, {0.5f, 0}, {1.2f, 1}, {99.0f, 2}};
    for (const auto& c : cases) {
        SelectFloatRowAtY(raster, c.y);
        EXPECT_EQ(FloatRowBuffer, raster.RowTable[static_cast<size_t>(c.row)]) << c.y;
        EXPECT_EQ(FloatWorkRowAtY(raster.Header, c.y), c.row) << c.y;
    }
    FreeFloatWork(raster);
    EXPECT_EQ(FloatRowBuffer, nullptr);
}

TEST_F(FloatReliefWorkTest, EachModeCombinesWorkAndFileHeights) {
    const struct {
        uint8_t mode;
        // The middle column has a height in the file only, so its result shows what a mode does
        // with an untouched raster cell: the file's 2.5 stays, except that kCombineAndClear makes
        // it 0.
        std::vector<float> file, work, want;
    } cases[] = {
        {kCombineCopy, {1, 2.5f, E}, {0.5f, E, 7}, {0.5f, 2.5f, 7}},
        {kCombineOr, {1, 2.5f, E}, {0.5f, E, 7}, {1, 2.5f, 7}},
        {kCombineAnd, {1, 2.5f, E}, {0.5f, E, 7}, {0.5f, 2.5f, E}},
        {kCombineNegate, {1, 2.5f, E}, {0.5f, E, 7}, {-0.5f, 2.5f, -7}},
        {kCombineAdd, {1, 2.5f, 3}, {0.5f, E, 7}, {1.5f, 2.5f, 10}},
        {kCombineSub, {1, 2.5f, 3}, {0.5f, E, 7}, {0.5f, 2.5f, -4}},
        {kCombineInvert, {1, 2.5f, 3}, {0.5f, E, 99}, {9, 2.5f, 7}},
        {kCombineScale, {2, 2.5f, 3}, {0.5f, E, 4}, {1, 2.5f, 12}},
        {kCombineMinusOr, {1, 2.5f, E}, {0.5f, E, 7}, {-0.5f, 2.5f, E}},
        {12, {1, 2.5f, E}, {0.5f, E, 7}, {1, 2.5f, E}},
        {kCombineAndClear, {1, 2.5f, E}, {0.5f, E, 7}, {0.5f, 0, E}},
        {kCombineAdd | kCombineInactive, {1, 2.5f, 3}, {0.5f, E, 7}, {1.5f, 2.5f, 10}},
    };
    for (const auto& c : cases) {
        // The maximum height matters to kCombineInvert, which takes the file's height from it: 10
        // - 1 = 9 and 10 - 3 = 7. The work cell only selects the place, so its 99 has no effect.
        Working(1, 3, c.file, 10.0f);
        TFloatReliefWork raster;
        OpenFloatReliefWork(raster);
        ASSERT_EQ(raster.RowTable.size(), 1u);
        for (size_t i = 0; i < 3; ++i) raster.RowTable[0][i] = c.work[i];
        CloseFloatReliefWork(raster, true, c.mode);
        EXPECT_EQ(Cells(), c.want) << int(c.mode);
        EXPECT_TRUE(raster.RowTable.empty());
    }
}

TEST_F(FloatReliefWorkTest, MergePairsRowsTopFirstKeepsTheHeightRangeAndWritesTheSnapshot) {
    Working(2, 2, {1, 1, 1, 1});
    TFloatReliefWork raster;
    OpenFloatReliefWork(raster);
    raster.RowTable[0][0] = 4.0f;  // lowest row = the file's second row
    // Row 1 of the raster meets the file's first row: its empty cell gives 0 and min(1, -2) gives
    // -2. Row 0 meets the second row: min(1, 4) gives 1 and its empty cell gives 0.
    raster.RowTable[1][1] = -2.0f;
    CloseFloatReliefWork(raster, true, kCombineAndClear);
    EXPECT_EQ(Cells(), (std::vector<float>{0, -2, 1, 0}));
    const TReliefHeader h = test::ReadHeaderBytes(Path(kFloatReliefWorkFile));
    // The range is that of the merged cells, no longer the 0 to 10 written at the start.
    EXPECT_EQ(+h.MinHeight, -2.0f);
    EXPECT_EQ(+h.MaxHeight, 1.0f);
    // The snapshot: the raster's rows lowest first, empty cells made 0 by mode 20.
    EXPECT_EQ(Cells(kReliefRunSnapshotFile), (std::vector<float>{4, 0, 0, -2}));
    EXPECT_EQ(test::ReadHeaderBytes(Path(kReliefRunSnapshotFile)).Rows, 2);
}

TEST_F(FloatReliefWorkTest, AnUnusableWorkingFileGivesNoRowsAndMergesNothing) {
    // Missing, and shorter than the rows its header names.
    TFloatReliefWork raster;
    OpenFloatReliefWork(raster);
    EXPECT_NE(ReliefStatus, 0);
    EXPECT_TRUE(raster.RowTable.empty());
    EXPECT_EQ(FloatRowBuffer, nullptr);
    // Closing with a merge requested must cope with a raster that has no rows, and must not create
    // the file.
    CloseFloatReliefWork(raster, true, kCombineCopy);
    EXPECT_FALSE(test::PosixFileExists(Path(kFloatReliefWorkFile)));

    // The header promises nine cells but only three follow.
    test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), FloatHeader(3, 3), {1, 2, 3});
    OpenFloatReliefWork(raster);
    EXPECT_EQ(ReliefStatus, kReliefStatusBlock);
    EXPECT_TRUE(raster.RowTable.empty());
    CloseFloatReliefWork(raster, true, kCombineCopy);
    EXPECT_EQ(Cells(), (std::vector<float>{1, 2, 3}));
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
}

TEST_F(FloatReliefWorkTest, EscapeStopsTheMergeAfterTheRowAndKeepsTheSnapshotBack) {
    test::OpenTestWindow(320, 240);
    Working(6, 1, std::vector<float>(6, 1.0f));
    TFloatReliefWork raster;
    OpenFloatReliefWork(raster);
    for (float* row : raster.RowTable) row[0] = 5.0f;
    // The key and the answer are queued beforehand, so the merge finds Escape waiting after its
    // first row.
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    CloseFloatReliefWork(raster, true, kCombineCopy);
    EXPECT_EQ(ReliefStatus, kReliefStatusStopped);
    // The merge begins at the file's first row, so that row alone has the new height. Rows already
    // merged are not rolled back.
    EXPECT_EQ(Cells(), (std::vector<float>{5, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
}

}  // namespace
}  // namespace zevo
