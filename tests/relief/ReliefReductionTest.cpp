// Block reduction of relief files: the factors chosen for a wanted cell size, the block
// maximum with empty cells and partial blocks, and the float reducer.
#include "relief/ReliefReduction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

// Stands for a cell without a height in the tables below.
constexpr int16_t E = kReliefEmptyCell;

class ReliefReductionTest : public test::ProgramFolderTest {};

// Each axis gets the smaller of two factors: the wanted size over the cell size, cut to a whole
// number, and the cell count over 600, rounded. For 1200 x 1800 at 0.5 mm the first is 5, but the
// second gives 2 and 3. At 6000 cells the second would allow 10, so 0.39 / 0.1 decides and gives
// 3.
TEST_F(ReliefReductionTest, TheFactorsFollowTheWantedCellAndKeepAbout600Cells) {
    struct Case {
        const char* name;
        uint16_t columns, rows;
        float cell, wanted;
        int32_t rx, ry;
    };
    const Case cases[] = {
        {"600 limit in both axes", 1000, 1000, 0.1f, 1.0f, 2, 2},
        {"1200 x 1800 at 0.5 mm", 1200, 1800, 0.1f, 0.5f, 2, 3},
        {"900 cells halve to even", 900, 900, 0.1f, 1.0f, 2, 2},
        {"fewer than 900 cells", 899, 899, 0.1f, 1.0f, 1, 1},
        {"wanted cell below twice", 5000, 5000, 0.1f, 0.19f, 1, 1},
        {"truncated, not rounded", 6000, 6000, 0.1f, 0.39f, 3, 3},
    };
    for (const Case& c : cases) {
        // The header helper takes rows before columns, the reverse of the order in the case table.
        TReliefHeader h = test::Relief16Header(c.rows, c.columns);
        h.CellSizeX = h.CellSizeY = c.cell;
        int32_t rx = 0, ry = 0;
        ChooseReduceFactors(h, c.wanted, rx, ry);
        EXPECT_EQ(rx, c.rx) << c.name;
        EXPECT_EQ(ry, c.ry) << c.name;
    }
}

// The -5 and -9 show that empty or missing cells never win over a real height: the last block
// holds only -9, and counting its missing cells as 0 would give 0. A block without a height stays
// empty.
TEST_F(ReliefReductionTest, BlocksTakeTheirHighestCellAndPartialBlocksCountMissingCellsAsEmpty) {
    // 5 rows x 7 columns, rx 3, ry 2: output 3 columns (the last from column 6 alone) and
    // 3 rows (the last from row 4 alone).
    const std::vector<int16_t> cells = {
        1,  2,  3,  4,  5,  6,  7,   //
        8,  9,  10, 11, 12, 13, 14,  //
        E,  E,  E,  E,  -5, E,  E,   //
        E,  E,  E,  E,  E,  E,  E,   //
        30, E,  E,  E,  E,  E,  -9,  //
    };
    test::WriteReliefFile("A.TMR", test::Relief16Header(5, 7, -9, 30), cells);
    // The reducer does nothing while a status is pending, so it is cleared before the call.
    ReliefStatus = 0;
    ReduceReliefFile16("A.TMR", "B.TMR", 3, 2);
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(test::ReadReliefCells("B.TMR"), (std::vector<int16_t>{10, 13, 14, E, -5, E, 30, E, -9}));
    const TReliefHeader h = test::ReadHeaderBytes("B.TMR");
    EXPECT_EQ(h.Columns, 3);
    EXPECT_EQ(h.Rows, 3);
    // The cell size grows by the full factor, from 1 to 3 and 2, even though the last column and
    // row come from partial blocks.
    EXPECT_FLOAT_EQ(h.CellSizeX, 3.0f);
    EXPECT_FLOAT_EQ(h.CellSizeY, 2.0f);
    EXPECT_EQ(h.MinRaw, -9);
    EXPECT_EQ(h.MaxRaw, 30);
    EXPECT_EQ(std::string(h.Title.str()), "reduziert mit rx= 3 ry= 2");
}

// The wanted 0.5 mm would allow a factor of 5, but the 600 cell limit gives 2 and 3. ReduceRelief1
// takes no file names: it reads RELAR0.TMR and writes RELAR1.TMR.
TEST_F(ReliefReductionTest, ALargeReliefIsReducedTo600By600WithTheTitleOfItsFactors) {
    const uint16_t columns = 1200, rows = 1800;
    TReliefHeader h = test::Relief16Header(rows, columns, 0, 0);
    h.CellSizeX = h.CellSizeY = 0.1f;
    h.OriginX = 5.0f;
    std::vector<int16_t> cells(static_cast<size_t>(columns) * rows, 0);
    // The last output cell covers columns 1198 to 1199 and rows 1797 to 1799, so the 77 shows that
    // reading and writing reach the very end.
    cells[static_cast<size_t>(1799) * columns + 1199] = 77;  // the last cell: the last block
    test::WriteReliefFile("RELAR0.TMR", h, cells);
    ReliefStatus = 0;
    ReduceRelief1(0.5f);
    const TReliefHeader out = test::ReadHeaderBytes("RELAR1.TMR");
    EXPECT_EQ(out.Columns, 600);
    EXPECT_EQ(out.Rows, 600);
    EXPECT_EQ(std::string(out.Title.str()), "reduziert mit rx= 2 ry= 3");
    EXPECT_FLOAT_EQ(out.OriginX, 5.0f);
    const std::vector<int16_t> reduced = test::ReadReliefCells("RELAR1.TMR");
    ASSERT_EQ(reduced.size(), 600u * 600u);
    EXPECT_EQ(reduced.back(), 77);
    // The source header says 0, so the new maximum comes from the cells and not from the header.
    EXPECT_EQ(out.MaxRaw, 77);
}

// Zero and negative sizes ask for no reduction. The 50 mm would allow a factor of 50, but a relief
// of 4 x 3 cells is far too small to be reduced. The copy keeps the old title too.
TEST_F(ReliefReductionTest, NoReductionDueCopiesTheFileByteForByte) {
    TReliefHeader h = test::Relief16Header(3, 4);
    test::WriteReliefFile("A.TMR", h, std::vector<int16_t>(12, 5));
    for (float wanted : {0.0f, -1.0f, 50.0f}) {
        // Without this, the copy of the round before could satisfy the comparison.
        std::remove("B.TMR");
        ReliefStatus = 0;
        ReduceReliefFile("A.TMR", "B.TMR", wanted);
        EXPECT_EQ(test::ReadFileBytes("B.TMR"), test::ReadFileBytes("A.TMR")) << wanted;
    }
}

// The first block holds 0.5, 1.25, -2 and 0.75 and gives 1.25; the other three have no height.
// MinHeight and MaxHeight are found from the reduced cells, so the -2 no longer counts, while
// MinRaw and MaxRaw are carried over unchanged.
TEST_F(ReliefReductionTest, AFloatReliefIsReducedInFloatsAndKeepsItsRawRange) {
    TReliefHeader h = test::FloatReliefHeader(3, 3, 0.0f, 9.0f);
    h.MinRaw = 11;
    h.MaxRaw = 22;
    test::WriteFloatReliefFile("A.HRS", h, {0.5f, 1.25f, kFloatReliefEmpty,  //
                                            -2.0f, 0.75f, kFloatReliefEmpty,  //
                                            kFloatReliefEmpty, kFloatReliefEmpty, kFloatReliefEmpty});
    ReliefStatus = 0;
    ReduceReliefFileFloat("A.HRS", "B.HRS", 2, 2);
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(test::ReadFloatReliefCells("B.HRS"),
              (std::vector<float>{1.25f, kFloatReliefEmpty, kFloatReliefEmpty, kFloatReliefEmpty}));
    const TReliefHeader out = test::ReadHeaderBytes("B.HRS");
    EXPECT_FLOAT_EQ(out.MinHeight, 1.25f);
    EXPECT_FLOAT_EQ(out.MaxHeight, 1.25f);
    EXPECT_EQ(out.MinRaw, 11);
    EXPECT_EQ(out.MaxRaw, 22);
}

// The order of the steps matters, since the third call relies on the status that the second one
// leaves. A file that can't be opened and one that ends too early give different statuses.
TEST_F(ReliefReductionTest, FailuresSetTheReliefStatusAndAPendingStatusStopsTheReducer) {
    ReliefStatus = 0;
    ReduceReliefFile16("MISSING.TMR", "B.TMR", 2, 2);
    EXPECT_EQ(ReliefStatus, kReliefStatusOpen);
    test::WriteFileBytes("SHORT.TMR", std::vector<uint8_t>(60, 0));
    ReliefStatus = 0;
    ReduceReliefFile16("SHORT.TMR", "B.TMR", 2, 2);
    EXPECT_EQ(ReliefStatus, kReliefStatusBlock);
    // A pending status: nothing is written.
    test::WriteReliefFile("A.TMR", test::Relief16Header(2, 2), {1, 2, 3, 4});
    // ReliefStatus is still kReliefStatusBlock here on purpose; clearing it first would let the
    // reducer write C.TMR.
    ReduceReliefFile16("A.TMR", "C.TMR", 2, 2);
    EXPECT_FALSE(test::PosixFileExists(Path("C.TMR")));
    // Rows that the header names but the file lacks: a short read.
    test::WriteReliefFile("A.TMR", test::Relief16Header(4, 2), {1, 2, 3, 4});
    // The header promises 4 rows of 2 cells, but the file holds 4 cells, so reading runs out after
    // row 1.
    ReliefStatus = 0;
    ReduceReliefFile16("A.TMR", "C.TMR", 2, 2);
    EXPECT_EQ(ReliefStatus, kReliefStatusBlock);
}

}  // namespace
}  // namespace zevo
