// Margins around a relief, the floor at a level, the rewrite into a new raw range and the
// mirrors of an in-memory relief.
#include "relief/ReliefMargins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// A short name keeps the expected cell tables readable; the value marks a cell without a height.
constexpr int16_t E = kReliefEmptyCell;

class ReliefMarginsTest : public test::ProgramFolderTest {};

// The margin is given in mm and turned into whole cells: 0.2 mm over cells of 0.1 mm gives 2 cells
// on each side, so the 2 x 2 source grows to 6 x 6. Mode 'J' repeats the nearest edge cell, while
// mode 'N' writes the fill height as a raw value, 0.1 mm becoming 10.
TEST_F(ReliefMarginsTest, AMarginRepeatsTheEdgeCellsOrFillsWithTheLimitedHeight) {
    struct Case {
        char mode;
        float margin, fill;
        int cells;                 // margin cells on every side
        std::vector<int16_t> top;  // the first output row
        std::vector<int16_t> beforeLast;  // the row above the last
    };
    const Case cases[] = {
        {'J', 0.2f, 0.0f, 2, {1, 1, 1, 2, 2, 2}, {3, 3, 3, 4, 4, 4}},
        {'N', 0.1f, 9.0f, 1, {40, 40, 40, 40}, {40, 3, 4, 40}},  // 9 mm is limited to MaxRaw 40
        {'N', 0.0f, 0.1f, 1, {10, 10, 10, 10}, {10, 3, 4, 10}},  // no margin is still one cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TReliefHeader h = test::Relief16Header(2, 2, 0, 40);
        h.CellSizeX = h.CellSizeY = 0.1f;
        h.OriginX = 5.0f;
        test::WriteReliefFile(Path("SRC.TMR"), h, {1, 2, 3, 4});
        AddReliefMargin(Path("SRC.TMR"), Path("OUT.TMR"), c.mode, c.margin, c.fill);
        ASSERT_EQ(ReliefStatus, 0);
        const TReliefHeader o = test::ReadHeaderBytes(Path("OUT.TMR"));
        const int width = 2 + 2 * c.cells;
        EXPECT_EQ(+o.Columns, width);
        EXPECT_EQ(+o.Rows, width);
        // The origin moves out by the margin so that the source cells keep their place: 5.0
        // becomes 4.8 with two margin cells and 4.9 with one.
        EXPECT_FLOAT_EQ(o.OriginX, 5.0f - 0.1f * static_cast<float>(c.cells));
        const std::vector<int16_t> out = test::ReadReliefCells(Path("OUT.TMR"));
        ASSERT_EQ(out.size(), static_cast<size_t>(width * width));
        EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + width), c.top);
        // Index of the first cell of the last row, 30 at width 6. The row before it, from 24, is
        // still margin in the 'J' case; at width 4 it is the lower source row between its two
        // margin cells.
        const size_t last = static_cast<size_t>(width) * (width - 1);
        EXPECT_EQ(std::vector<int16_t>(out.begin() + static_cast<ptrdiff_t>(last - width),
                                       out.begin() + static_cast<ptrdiff_t>(last)),
                  c.beforeLast);
    }
}

// With cells of 1 mm, a 1 mm margin adds one cell on each side, so 32767 would grow to 32769.
// Either axis alone is enough for a refusal, and a refusal leaves no output file.
TEST_F(ReliefMarginsTest, AMarginThatWouldPass32768RowsOrColumnsIsRefused) {
    struct Case {
        uint16_t rows, columns;
    };
    for (const Case c : {Case{32767, 2}, Case{2, 32767}}) {
        test::WriteReliefFile(Path("SRC.TMR"), test::Relief16Header(c.rows, c.columns),
                              std::vector<int16_t>(static_cast<size_t>(c.rows) * c.columns, 0));
        AddReliefMargin(Path("SRC.TMR"), Path("OUT.TMR"), 'J', 1.0f, 0.0f);
        EXPECT_EQ(ReliefStatus, kReliefStatusTooWide);
        EXPECT_FALSE(test::PosixFileExists(Path("OUT.TMR")));
    }
    test::WriteFloatReliefFile(Path("SRC.HRS"), test::FloatReliefHeader(32767, 2, 0, 1),
                               std::vector<float>(32767u * 2u, 0.5f));
    // The float version takes margin, fill and then mode, whereas AddReliefMargin takes the mode
    // first. Characters and floats convert into each other implicitly, so a mixed-up order can
    // still compile.
    AddFloatReliefMargin(Path("SRC.HRS"), Path("OUT.HRS"), 1.0f, 0.0f, 'J');
    EXPECT_EQ(ReliefStatus, kReliefStatusTooWide);
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.HRS")));
}

// The count comes from CellSizeX alone: 0.5 mm over 0.5 mm is one cell, used for the rows too
// although they are 2 mm apart. The fill of -3.25 lies below the header's range of 1 to 2 and is
// still written unchanged, unlike in the 16-bit version.
TEST_F(ReliefMarginsTest, TheFloatMarginUsesOneCountAndTheFillHeightAsGiven) {
    TReliefHeader h = test::FloatReliefHeader(1, 2, 1, 2);
    h.CellSizeX = 0.5f;
    h.CellSizeY = 2.0f;
    test::WriteFloatReliefFile(Path("SRC.HRS"), h, {1.0f, 2.0f});
    AddFloatReliefMargin(Path("SRC.HRS"), Path("OUT.HRS"), 0.5f, -3.25f, 'N');
    ASSERT_EQ(ReliefStatus, 0);
    const TReliefHeader o = test::ReadHeaderBytes(Path("OUT.HRS"));
    EXPECT_EQ(+o.Rows, 3);
    EXPECT_EQ(+o.Columns, 4);
    EXPECT_FLOAT_EQ(o.OriginY, -0.5f);  // both origins move by the count times CellSizeX
    EXPECT_EQ(test::ReadFloatReliefCells(Path("OUT.HRS")),
              (std::vector<float>{-3.25f, -3.25f, -3.25f, -3.25f, -3.25f, 1, 2, -3.25f, -3.25f, -3.25f, -3.25f,
                                  -3.25f}));
}

// The level is a height in mm: 0.3 becomes raw 30, which lifts 10, 20 and the empty cell and
// leaves 50 alone.
TEST_F(ReliefMarginsTest, TheFloorRaisesLowAndEmptyCellsAndPutsTheTopAtZero) {
    struct Case {
        float level;
        std::vector<int16_t> want;
        int16_t minRaw;
    };
    const Case cases[] = {
        {0.3f, {30, 30, 50, 30}, 30},
        {-5.0f, {10, 20, 50, 10}, 10},  // below MinRaw: only the empty cell changes
    };
    for (const Case& c : cases) {
        // The floor is applied in place, so the file is written anew for each case.
        test::WriteReliefFile(Path("W.TMR"), test::Relief16Header(2, 2, 10, 50), {10, 20, 50, E});
        FloorReliefAtLevel(Path("W.TMR"), c.level);
        EXPECT_EQ(test::ReadReliefCells(Path("W.TMR")), c.want);
        const TReliefHeader o = test::ReadHeaderBytes(Path("W.TMR"));
        EXPECT_EQ(o.MinRaw, c.minRaw);
        // The highest cell stays 50 in both cases, so OriginZ becomes -50 x 0.01 and the top lies
        // at height 0.
        EXPECT_FLOAT_EQ(o.OriginZ, -0.5f);
    }
}

// Each cell becomes raw minus low, held within the new range. From 0 to 40000 the values are also
// halved and ZStep doubled, which keeps the heights; halves are cut off, so 3 becomes 1. From 10
// to 100, the cell 30001 is capped at 90 and 5 falls below the range.
TEST_F(ReliefMarginsTest, ARangeOfMoreThan32767StepsIsHalved) {
    struct Case {
        int32_t low, high;
        bool floor;
        std::vector<int16_t> want;
        int16_t maxRaw;
        float zStep;
    };
    const Case cases[] = {
        {0, 40000, false, {15000, 2, 0, 1}, 20000, 0.02f},
        {10, 100, true, {90, -1, -1, -1}, 90, 0.01f},  // 0 and below, and empty cells, become -1
        {10, 100, false, {90, 0, 0, 0}, 90, 0.01f},
    };
    for (const Case& c : cases) {
        test::WriteReliefFile(Path("SRC.TMR"), test::Relief16Header(2, 2, 0, 30001), {30001, 5, E, 3});
        RebaseReliefRange(Path("SRC.TMR"), Path("OUT.TMR"), c.low, c.high, c.floor);
        EXPECT_EQ(test::ReadReliefCells(Path("OUT.TMR")), c.want);
        const TReliefHeader o = test::ReadHeaderBytes(Path("OUT.TMR"));
        EXPECT_EQ(o.MaxRaw, c.maxRaw);
        EXPECT_EQ(o.MinRaw, c.floor ? -1 : 0);
        EXPECT_FLOAT_EQ(o.ZStep, c.zStep);
    }
}

// Raw holds the cells row by row. Mirroring the columns swaps the cells within each row, and
// mirroring the rows swaps whole rows, the middle one of three staying put. An empty cell moves
// like any other value.
TEST(ReliefMirrors, MirroringTwiceRestoresEveryCell) {
    TMemoryRelief r;
    r.Header = test::Relief16Header(3, 2, 0, 6);
    r.Header.OriginZ = 500.0f;
    r.Raw = {1, 2, 3, E, 5, 6};
    MirrorReliefColumns(r);
    EXPECT_EQ(r.Raw, (std::vector<int16_t>{2, 1, E, 3, 6, 5}));
    MirrorReliefColumns(r);
    MirrorReliefRows(r);
    EXPECT_EQ(r.Raw, (std::vector<int16_t>{5, 6, 3, E, 1, 2}));
    MirrorReliefRows(r);
    EXPECT_EQ(r.Raw, (std::vector<int16_t>{1, 2, 3, E, 5, 6}));
}

}  // namespace
}  // namespace zevo
