#include "relief/ReliefWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/SystemServices.h"
#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int16_t E = kReliefEmptyCell;

int64_t FreeBytes = 0;
int64_t FakeDiskFree(int16_t) { return FreeBytes; }

class ReliefWorkTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ReliefWorkDiskFreeTestSeam = FakeDiskFree;
        FreeBytes = 2'000'000'000;
    }
    void TearDown() override {
        ReliefWorkDiskFreeTestSeam = GetDiskFree;
        ProgramFolderTest::TearDown();
    }
    // A working file of rows x columns (cells top row first) with the range and Z step.
    void Working(uint16_t rows, uint16_t columns, const std::vector<int16_t>& cells, int16_t minRaw = 0,
                 int16_t maxRaw = 300) {
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(rows, columns, minRaw, maxRaw), cells);
    }
    std::vector<int16_t> Cells(const std::string& name = kReliefWorkFile) { return test::ReadReliefCells(Path(name)); }
    TReliefHeader Header(const std::string& name = kReliefWorkFile) { return test::ReadHeaderBytes(Path(name)); }
    // Opens a raster on the working file and writes the rows (lowest row first).
    void Fill(TReliefWork& raster, const std::vector<std::vector<int16_t>>& rows) {
        int32_t flag = 0;
        OpenReliefWork(raster, flag);
        for (size_t r = 0; r < rows.size() && r < raster.RowTable.size(); ++r)
            for (size_t c = 0; c < rows[r].size() && c < raster.Header.Columns; ++c) raster.RowTable[r][c] = rows[r][c];
    }
};

TEST_F(ReliefWorkTest, EachModeCombinesWorkAndFileCells) {
    const struct {
        uint8_t mode;
        std::vector<int16_t> file, work, want;
    } cases[] = {
        {0, {100, 250, E}, {50, E, 7}, {50, 250, 7}},
        {1, {100, 250, E}, {50, E, 7}, {100, 250, 7}},
        {2, {100, 250, E}, {50, E, 7}, {50, 250, E}},
        {3, {100, 250, E}, {50, E, 7}, {-50, 250, -7}},
        {4, {100, 250, E}, {50, E, 7}, {150, 250, -32760}},
        {4, {30000, -30000, 5}, {10000, -10000, E}, {32767, -32767, 5}},
        {5, {100, -30000, E}, {50, 10000, 7}, {50, -32767, -32767}},
        {6, {100, 250, E}, {1, E, 99}, {200, 250, 32767}},
        {7, {100, 250, -30000}, {50, E, 300}, {50, 250, -32767}},
        {8, {100, 250, E}, {50, E, 7}, {-50, 250, E}},
        {9, {100, 250, E}, {50, E, 7}, {100, 250, E}},
        {20, {100, 250, E}, {50, E, 7}, {50, 0, E}},
        {kCombineAdd | kCombineInactive, {100, 250, E}, {50, E, 7}, {150, 250, -32760}},
    };
    for (const auto& c : cases) {
        Working(1, 3, c.file);
        TReliefWork raster;
        Fill(raster, {c.work});
        CloseReliefWork(raster, 0, c.mode);
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(Cells(), c.want) << "mode " << int(c.mode);
        const auto [lo, hi] = std::minmax_element(c.want.begin(), c.want.end());
        EXPECT_EQ(+Header().MinRaw, *lo) << "mode " << int(c.mode);
        EXPECT_EQ(+Header().MaxRaw, *hi) << "mode " << int(c.mode);
        EXPECT_TRUE(raster.RowTable.empty());
    }
}

TEST_F(ReliefWorkTest, AndClearStoresZeroForEmptyWorkCellsAndTheSnapshotHoldsIt) {
    Working(2, 2, {250, 250, 250, 250});
    TReliefWork raster;
    Fill(raster, {{E, 100}, {300, E}});
    CloseReliefWork(raster, 0, kCombineAndClear);
    // Raster row 0 is the file's bottom row.
    EXPECT_EQ(Cells(), (std::vector<int16_t>{250, 0, 0, 100}));
    EXPECT_EQ(Cells(kReliefRunSnapshotFile), (std::vector<int16_t>{0, 100, 300, 0}));
    EXPECT_EQ(+Header(kReliefRunSnapshotFile).Rows, 2);
}

TEST_F(ReliefWorkTest, AnEmptyRasterKeepsTheCellsButRecomputesTheRange) {
    Working(2, 2, {5, E, 7, 9}, 0, 0);
    TReliefWork raster;
    Fill(raster, {});
    CloseReliefWork(raster, -1, kCombineCopy);
    EXPECT_EQ(Cells(), (std::vector<int16_t>{5, E, 7, 9}));
    EXPECT_EQ(+Header().MinRaw, E);
    EXPECT_EQ(+Header().MaxRaw, 9);
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));

    // The empty cell now lies beyond the warning limit.
    script::PushBoxAnswer(platform::IDOK);
    WarnReliefRangeLimit();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("16 Bit"), std::string::npos);
    Working(1, 1, {1}, -32667, 32667);
    WarnReliefRangeLimit();
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(ReliefWorkTest, ColumnsAndRowsOutsideEitherSideAreLeftAlone) {
    // A raster wider than the file: only the file's columns.
    Working(1, 4, {0, 0, 0, 0});
    TReliefWork raster;
    Fill(raster, {{1, 2, 3, 4}});
    Working(1, 3, {0, 0, 0});
    CloseReliefWork(raster, -1, kCombineCopy);
    EXPECT_EQ(Cells(), (std::vector<int16_t>{1, 2, 3}));

    // A file wider than the raster keeps its extra column out of the range.
    Working(1, 2, {0, 0});
    Fill(raster, {{1, 2}});
    Working(1, 3, {0, 0, 500});
    CloseReliefWork(raster, -1, kCombineCopy);
    EXPECT_EQ(Cells(), (std::vector<int16_t>{1, 2, 500}));
    EXPECT_EQ(+Header().MaxRaw, 2);

    // A stale snapshot of one row over a file of three: only the top file row is merged.
    Working(1, 3, {0, 0, 0});
    Fill(raster, {{7, 8, 9}});
    SaveReliefWorkSnapshot(raster);
    FreeReliefWork(raster);
    test::WriteFileBytes(Path("RO000005.TMR"), test::ReadFileBytes(Path(kReliefRunSnapshotFile)));
    Working(3, 3, {1, 1, 1, 2, 2, 2, 3, 3, 3});
    EXPECT_TRUE(ReapplyReliefSnapshot(5, kCombineOr));
    EXPECT_EQ(Cells(), (std::vector<int16_t>{7, 8, 9, 2, 2, 2, 3, 3, 3}));
}

TEST_F(ReliefWorkTest, FileRowsPairWithRasterRowsFromTheBottom) {
    Working(3, 2, std::vector<int16_t>(6, 0));
    TReliefWork raster;
    Fill(raster, {{1, 2}, {3, 4}, {5, 6}});
    CloseReliefWork(raster, 0, kCombineCopy);
    EXPECT_EQ(Cells(), (std::vector<int16_t>{5, 6, 3, 4, 1, 2}));
}

TEST_F(ReliefWorkTest, CellOperationsWriteTheCurrentRowWithinItsLimits) {
    TReliefHeader h = test::Relief16Header(3, 4, 0, 10);
    h.OriginY = 10;
    h.OriginZ = 1.0f;
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(12, 0));
    TReliefWork raster;
    int32_t flag = -5;
    OpenReliefWork(raster, flag);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(raster.RowTable.size(), 3u);
    EXPECT_EQ(ChannelBuffer2, raster.RowTable[0]);
    int32_t index = -1;
    SelectReliefWorkRow(raster, index, 11.5f);
    EXPECT_EQ(index, 2);
    SelectReliefWorkRow(raster, index, -100.0f);
    EXPECT_EQ(index, 0);
    SelectReliefWorkRow(raster, index, 100.0f);
    EXPECT_EQ(index, 2);
    SelectWorkRow(raster, 1);
    EXPECT_EQ(ChannelBuffer2, raster.RowTable[1]);

    RaiseCellTo(0.5f, 0, 0.01f);
    RaiseCellTo(0.2f, 0, 0.01f);
    EXPECT_EQ(raster.RowTable[1][0], 50);
    LowerCellTo(0.7f, 1, 0.01f);  // an empty cell takes any height
    LowerCellTo(0.9f, 1, 0.01f);
    EXPECT_EQ(raster.RowTable[1][1], 70);
    RaiseCellTo(1000.0f, 2, 0.01f);  // 100,000 steps: stored at the limit
    EXPECT_EQ(raster.RowTable[1][2], 32767);
    RaiseCellTo(1.0f, 4, 0.01f);  // outside the row
    RaiseCellTo(1.0f, -1, 0.01f);
    RaiseCellTracked(1.5f, 3, raster.Header);  // (1.5 - 1) / 0.01 = 50 above MaxRaw 10
    EXPECT_EQ(raster.RowTable[1][3], 50);
    EXPECT_EQ(+raster.Header.MaxRaw, 50);
    SelectWorkRow(raster, 0);
    RaiseCellTracked(0.9f, 0, raster.Header);  // -10 below MinRaw 0
    EXPECT_EQ(+raster.Header.MinRaw, -10);
    FreeReliefWork(raster);
    EXPECT_EQ(ChannelBuffer2, nullptr);
}

// A span of cells raised in one call ends as each cell raised on its own, in every
// rounding mode: halves, limits, heights that are not numbers or infinite, negative
// steps, columns outside the row, spans that are not whole fours.
TEST_F(ReliefWorkTest, RaisingASpanEqualsRaisingEachCell) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> heights = {0.005f, 0.015f, -0.025f, 0.125f, 1000.0f, -1000.0f, nan,   inf,
                                        -inf,   0.0f,   -0.0f,   3.3f,   327.66f, 327.675f, 1e30f, -2.5f,
                                        0.2f,   0.7f,   -0.31f};
    std::vector<int32_t> at(heights.size());
    for (size_t k = 0; k < at.size(); ++k) at[k] = static_cast<int32_t>(k) - 2;  // two columns before the row
    for (const int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        for (const float step : {0.01f, -0.01f, 0.25f}) {
            for (const int32_t n : {1, 3, 4, 7, static_cast<int32_t>(heights.size())}) {
                std::vector<int16_t> one(16, kReliefEmptyCell), span(16, kReliefEmptyCell);
                for (size_t k = 0; k < one.size(); k += 3) one[k] = span[k] = static_cast<int16_t>(k * 7 - 40);
                ASSERT_EQ(std::fesetround(mode), 0);
                for (int32_t k = 0; k < n; ++k) RaiseRowCellTo(one.data(), 16, heights[k], at[k], step);
                RaiseRowCellsTo(span.data(), 16, heights.data(), at.data(), n, step);
                std::fesetround(FE_TONEAREST);
                ASSERT_EQ(span, one) << "mode " << mode << " step " << step << " cells " << n;
            }
        }
    }
}

TEST_F(ReliefWorkTest, AHeaderNamingMoreRowsThanTheFileAllocatesNothing) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(60000, 60000), {1, 2, 3});
    TReliefWork raster;
    int32_t flag = 0;
    OpenReliefWork(raster, flag);
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_TRUE(raster.RowTable.empty());
    RaiseCellTo(1.0f, 0, 0.01f);
    CloseReliefWork(raster, 0, kCombineCopy);
    EXPECT_EQ(Cells(), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
}

TEST_F(ReliefWorkTest, EscapeStopsTheMergeAfterTheRowAndKeepsItsRange) {
    // Typed keys reach the key queue through the program's window.
    test::OpenTestWindow(320, 240);
    Working(6, 2, std::vector<int16_t>(12, 1));
    TReliefWork raster;
    Fill(raster, std::vector<std::vector<int16_t>>(6, {40, 50}));
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    MergeReliefWork(raster, kCombineCopy);
    FreeReliefWork(raster);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(Cells(), (std::vector<int16_t>{40, 50, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(+Header().MinRaw, 40);
    EXPECT_EQ(+Header().MaxRaw, 50);
}

TEST_F(ReliefWorkTest, SnapshotsAreSkippedOnlyWhenTheDiskReserveIsShort) {
    Working(1, 2, {0, 0});
    TReliefWork raster;
    Fill(raster, {{3, 4}});
    const struct {
        int32_t limit;
        int64_t free;
        bool written;
    } cases[] = {{0, 0, true}, {10'000'000, 509'000'000, false}, {10'000'000, 600'000'000, true}};
    for (const auto& c : cases) {
        std::remove(Path(kReliefRunSnapshotFile).c_str());
        SnapshotDiskLimit = c.limit;
        FreeBytes = c.free;
        SaveReliefWorkSnapshot(raster);
        EXPECT_EQ(test::PosixFileExists(Path(kReliefRunSnapshotFile)), c.written) << c.free;
    }
    FreeReliefWork(raster);
}

TEST_F(ReliefWorkTest, ReapplyNeedsAPropertyAndASoundSnapshot) {
    EXPECT_EQ(GetReliefSnapshotName(12), WorkFolder + "RO000012.TMR");
    Working(1, 2, {5, 5});
    EXPECT_FALSE(ReapplyReliefSnapshot(0, kCombineCopy));
    EXPECT_FALSE(ReapplyReliefSnapshot(3, kCombineCopy));
    // A snapshot whose header names more rows than it holds is refused.
    test::WriteReliefFile(Path("RO000003.TMR"), test::Relief16Header(50000, 2), {9, 9});
    EXPECT_FALSE(ReapplyReliefSnapshot(3, kCombineCopy));
    test::WriteReliefFile(Path("RO000003.TMR"), test::Relief16Header(1, 2), {9, E});
    EXPECT_TRUE(ReapplyReliefSnapshot(3, kCombineCopy));
    EXPECT_EQ(Cells(), (std::vector<int16_t>{9, 5}));
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
}

// Random cells with empty ones and the extremes among them.
std::vector<int16_t> RandomCells(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<int16_t> cells(count);
    for (auto& c : cells) {
        const int p = pick(random);
        c = static_cast<int16_t>(p == 0 ? E : p == 1 ? -32768 : p == 2 ? 32767 : value(random) / (p < 6 ? 1 : 40));
    }
    return cells;
}

// Threads and blocks change nothing: every mode, after one and after several snapshots
// (of the file's size, and a stale one narrower and shorter than the file), gives the
// same file on one thread with whole blocks as on several threads with blocks of a few
// rows whose edges fall anywhere.
TEST_F(ReliefWorkTest, ThreadedMergeOfSnapshotsIsByteIdenticalToOneThread) {
    // Rows enough for two blocks of 64 and ten of 7; snapshot 2 smaller than the relief.
    const uint16_t rows = 70, columns = 301;
    const std::vector<int16_t> start = RandomCells(size_t{rows} * columns, 1);
    for (uint32_t n = 1; n <= 3; ++n) {
        const uint16_t snapshotRows = n == 2 ? 45 : rows, snapshotColumns = n == 2 ? 250 : columns;
        test::WriteReliefFile(Path(GetReliefSnapshotName(static_cast<int32_t>(n)).substr(WorkFolder.size())),
                              test::Relief16Header(snapshotRows, snapshotColumns),
                              RandomCells(size_t{snapshotRows} * snapshotColumns, 10 + n));
    }
    const uint8_t modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, kCombineAdd | kCombineInactive};
    const int32_t snapshotCounts[] = {1, 3};
    auto merge = [&](uint8_t mode, int32_t snapshots, int32_t threads, int32_t blockRows) {
        Working(rows, columns, start, -5, 5);
        ReliefWorkThreads = threads;
        ReliefMergeBlockRows = blockRows;
        for (int32_t n = 1; n <= snapshots; ++n) EXPECT_TRUE(ReapplyReliefSnapshot(n, mode));
        EXPECT_EQ(CalcErrorCode, 0);
        return test::ReadFileBytes(Path(kReliefWorkFile));
    };
    for (const uint8_t mode : modes)
        for (const int32_t snapshots : snapshotCounts) {
            const std::vector<uint8_t> one = merge(mode, snapshots, 0, 0);
            EXPECT_NE(one, merge(0, 0, 0, 0)) << "mode " << int(mode);  // the merge changed the file
            for (const auto& [threads, blockRows] : {std::pair{4, 7}, std::pair{3, 64}, std::pair{-1, 1}})
                EXPECT_EQ(merge(mode, snapshots, threads, blockRows), one)
                    << "mode " << int(mode) << ", " << snapshots << " snapshots, " << threads << " threads, blocks of "
                    << blockRows;
        }
}

// The raster path too: a merge out of memory, with its snapshot, on several threads and
// small blocks gives the file and the snapshot of one thread.
TEST_F(ReliefWorkTest, ThreadedMergeOfARasterIsByteIdenticalToOneThread) {
    const uint16_t rows = 120, columns = 257;
    const std::vector<int16_t> start = RandomCells(size_t{rows} * columns, 2);
    const std::vector<int16_t> work = RandomCells(size_t{rows} * columns, 3);
    for (const uint8_t mode : {kCombineAdd, kCombineScale, kCombineAndClear}) {
        std::vector<uint8_t> want, wantSnapshot;
        for (const auto& [threads, blockRows] : {std::pair{0, 0}, std::pair{4, 5}, std::pair{2, 1}}) {
            Working(rows, columns, start);
            ReliefWorkThreads = threads;
            ReliefMergeBlockRows = blockRows;
            TReliefWork raster;
            int32_t flag = 0;
            OpenReliefWork(raster, flag);
            std::copy(work.begin(), work.end(), raster.Cells.begin());
            CloseReliefWork(raster, flag, mode);
            if (want.empty()) {
                want = test::ReadFileBytes(Path(kReliefWorkFile));
                wantSnapshot = test::ReadFileBytes(Path(kReliefRunSnapshotFile));
                continue;
            }
            EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), want) << "mode " << int(mode) << ", " << threads;
            EXPECT_EQ(test::ReadFileBytes(Path(kReliefRunSnapshotFile)), wantSnapshot) << "mode " << int(mode);
        }
    }
}

// ADD at the edges of the cell range, in rows long enough for the wide path and with a
// tail beyond it: empty work cells keep the file cell, sums stay within -32767..32767.
TEST_F(ReliefWorkTest, AddLimitsEverySumAtTheEdgesOfTheRange) {
    const int16_t edges[] = {-32768, -32767, -32766, -100, -1, 0, 1, 100, 32766, 32767};
    std::vector<int16_t> file, work, want;
    for (const int16_t f : edges)
        for (const int16_t w : edges) {
            file.push_back(f);
            work.push_back(w);
            want.push_back(w < kReliefEmptyLimit ? f : static_cast<int16_t>(std::clamp(f + w, -32767, 32767)));
        }
    // Two rows of 50 cells: the top file row pairs with the snapshot's last row.
    const uint16_t columns = 50;
    Working(2, columns, file);
    std::vector<int16_t> snapshot(work.begin() + columns, work.end());
    snapshot.insert(snapshot.end(), work.begin(), work.begin() + columns);
    test::WriteReliefFile(Path("RO000001.TMR"), test::Relief16Header(2, columns), snapshot);
    ASSERT_TRUE(ReapplyReliefSnapshot(1, kCombineAdd));
    EXPECT_EQ(Cells(), want);
    const auto [lo, hi] = std::minmax_element(want.begin(), want.end());
    EXPECT_EQ(+Header().MinRaw, *lo);
    EXPECT_EQ(+Header().MaxRaw, *hi);
}

// Esc stops the merge after row 0 however the rows are cut into blocks and threads.
TEST_F(ReliefWorkTest, EscapeStopsAfterTheFirstRowInEveryBlockLayout) {
    test::OpenTestWindow(320, 240);
    for (const auto& [threads, blockRows] : {std::pair{0, 1}, std::pair{3, 2}, std::pair{2, 5}}) {
        Working(6, 2, std::vector<int16_t>(12, 1));
        test::WriteReliefFile(Path("RO000002.TMR"), test::Relief16Header(6, 2), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 40, 50});
        ReliefWorkThreads = threads;
        ReliefMergeBlockRows = blockRows;
        CalcErrorCode = 0;
        script::TypeChar(27);
        script::PushBoxAnswer(platform::IDYES);
        EXPECT_TRUE(ReapplyReliefSnapshot(2, kCombineCopy));
        EXPECT_EQ(CalcErrorCode, 1);
        EXPECT_EQ(Cells(), (std::vector<int16_t>{40, 50, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})) << blockRows;
        EXPECT_EQ(+Header().MinRaw, 40);
        EXPECT_EQ(+Header().MaxRaw, 50);
    }
}

TEST_F(ReliefWorkTest, CombineModeMenuListsTheModesFromTheFirstItem) {
    TChoiceMenu menu;
    FillCombineModeMenu(menu, 10, kCombineAdd | kCombineInactive, "NO", true, false);
    const char* captions[] = {"ADD (+)", "SUB (-)", "COPY", "AND (min)", "OR (max)", "-OR (min)", "InActiv"};
    const char* pictures[] = {"RelADD", "RelSUB", "RelCopy", "RelAND", "RelOR", "_RELMINOR", "_RELINACTIV"};
    const uint8_t states[] = {65, 66, 66, 66, 66, 66, 52};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(menu.Items[9 + i].str(), captions[i]);
        EXPECT_EQ(menu.ItemPictures[9 + i].str(), pictures[i]);
        EXPECT_EQ(menu.ItemStates[9 + i], states[i]);
    }
    EXPECT_TRUE(menu.Items[16].empty());
    EXPECT_TRUE(menu.Items[8].empty());

    TChoiceMenu all;
    FillCombineModeMenu(all, 1 | 0x40 | 0x80 | 0x100, kCombineAndClear, "RelToolPicture12345", false, false);
    EXPECT_EQ(all.Items[6].str(), "INVERS");
    EXPECT_EQ(all.ItemPictures[7].str(), "SkalierungZ");
    EXPECT_EQ(all.Items[8].str(), "AND (Clr)");
    EXPECT_EQ(all.ItemStates[8], 65);
    EXPECT_EQ(all.ItemStates[0], 66);
    EXPECT_EQ(all.Items[9].str(), "\x9A" "bernehmen");
    EXPECT_EQ(all.ItemPictures[9].str(), "RelToolPicture12");
    EXPECT_EQ(all.ItemStates[9], 33);
    FillCombineModeMenu(all, 1, 0, "X", true, true);
    EXPECT_EQ(all.Items[6].str(), "Activ");
    EXPECT_EQ(all.ItemStates[6], 50);
    EXPECT_EQ(all.Items[7].str(), "Ausf\x81" "hren");

    // Items past the menu's end are left out.
    TChoiceMenu late;
    FillCombineModeMenu(late, 24, 0, "X", true, false);
    EXPECT_EQ(late.Items[25].str(), "COPY");
}

// An outside reader: numpy recomputes an ADD merge from the file before, the snapshot of
// the raster and the limits of the cells, and compares it with the file after.
// The merge of one cell written plainly by the table of modes 0 to 9.
int16_t PlainMergedCell(uint8_t mode, int16_t f, int16_t w, int16_t maxRawBefore, float zStep) {
    auto limit = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32767, 32767)); };
    if (w < kReliefEmptyLimit) return f;
    switch (mode) {
        case 0: return w;
        case 1: return std::max(f, w);
        case 2: return std::min(f, w);
        case 3: return static_cast<int16_t>(-w);
        case 4: return limit(int64_t{f} + w);
        case 5: return limit(int64_t{f} - w);
        case 6: return limit(int64_t{maxRawBefore} - f);
        case 7: return limit(static_cast<int64_t>(std::nearbyint(static_cast<double>(static_cast<float>(f * w) * zStep))));
        case 8: return std::min(static_cast<int16_t>(-w), f);
        default: return f;
    }
}

// A snapshot whose rows are empty but for three blocks of seven rows (of ten): the file
// is merged as cell by cell, its range is that of all its cells, and only the three
// blocks are written back, each in one write, besides the header.
TEST_F(ReliefWorkTest, BlocksWithEveryWorkCellEmptyAreMergedButNotWrittenBack) {
    const uint16_t rows = 70, columns = 301;
    const std::vector<int16_t> start = RandomCells(size_t{rows} * columns, 3);
    const std::vector<int16_t> random = RandomCells(size_t{rows} * columns, 4);
    std::vector<int16_t> work(random.size(), E);  // by file row, top first
    for (const int block : {0, 3, 4})
        std::copy_n(random.begin() + block * 7 * columns, 7 * columns, work.begin() + block * 7 * columns);
    std::vector<int16_t> snapshot;  // raster rows, lowest first
    for (int r = rows - 1; r >= 0; --r)
        snapshot.insert(snapshot.end(), work.begin() + r * columns, work.begin() + (r + 1) * columns);
    const TReliefHeader h = test::Relief16Header(rows, columns);
    test::WriteReliefFile(Path(GetReliefSnapshotName(1).substr(WorkFolder.size())), h, snapshot);
    ReliefMergeBlockRows = 7;
    for (uint8_t mode = 0; mode <= 9; ++mode) {
        Working(rows, columns, start, -5, 5);
        platform::RecordFileOps(true);
        EXPECT_TRUE(ReapplyReliefSnapshot(1, mode));
        const std::vector<platform::FileOpRecord> ops = platform::RecordedFileOps();
        platform::RecordFileOps(false);
        std::vector<int16_t> expected(start.size());
        for (size_t k = 0; k < start.size(); ++k) expected[k] = PlainMergedCell(mode, start[k], work[k], 5, h.ZStep);
        EXPECT_EQ(Cells(), expected) << "mode " << +mode;
        EXPECT_EQ(Header().MinRaw, *std::min_element(expected.begin(), expected.end())) << "mode " << +mode;
        EXPECT_EQ(Header().MaxRaw, *std::max_element(expected.begin(), expected.end())) << "mode " << +mode;
        const auto writes = std::count_if(ops.begin(), ops.end(), [](const platform::FileOpRecord& op) {
            return op.op == platform::FileOp::Write && op.path.ends_with(kReliefWorkFile);
        });
        EXPECT_EQ(writes, 4) << "mode " << +mode;
        EXPECT_EQ(CalcErrorCode, 0);
    }
}

TEST_F(ReliefWorkTest, NumpyAgreesWithAnAddMerge) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-32767, 32767);
    const uint16_t rows = 40, columns = 30;
    std::vector<int16_t> cells(rows * columns);
    for (auto& c : cells) c = static_cast<int16_t>(value(random));
    Working(rows, columns, cells, -32767, 32767);
    test::WriteFileBytes(Path("before.TMR"), test::ReadFileBytes(Path(kReliefWorkFile)));
    TReliefWork raster;
    std::vector<std::vector<int16_t>> work(rows, std::vector<int16_t>(columns));
    for (auto& row : work)
        for (auto& c : row) c = static_cast<int16_t>(value(random) % 3 == 0 ? E : value(random));
    Fill(raster, work);
    CloseReliefWork(raster, 0, kCombineAdd);
    const std::string script =
        "import sys, numpy\n"
        "rows, cols = 40, 30\n"
        "before = numpy.fromfile('before.TMR', '<i2', offset=128).reshape(rows, cols).astype(numpy.int32)\n"
        "after = numpy.fromfile('RELAR0.TMR', '<i2', offset=128).reshape(rows, cols)\n"
        "work = numpy.flipud(numpy.fromfile('ROSICH.TMR', '<i2', offset=128).reshape(rows, cols)).astype(numpy.int32)\n"
        "want = numpy.where(work < -32766, before, numpy.clip(before + work, -32767, 32767))\n"
        "head = numpy.fromfile('RELAR0.TMR', '<i2', count=5)\n"
        "assert (after == want).all(), numpy.argwhere(after != want)[:5]\n"
        "assert head[3] == want.min() and head[4] == want.max(), (head, want.min(), want.max())\n"
        "print('ok')\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

}  // namespace
}  // namespace zevo
