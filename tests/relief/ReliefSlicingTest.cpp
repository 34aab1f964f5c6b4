// Slicing a relief into the one-bit scan raster, and the slope relief.
#include "relief/ReliefSlicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/SystemServices.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

class ReliefSlicingTest : public test::ProgramFolderTest {
protected:
    // The raster's rows of WB bytes.
    std::vector<std::vector<uint8_t>> Rows(size_t rowBytes) const {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("S.TMP"));
        std::vector<std::vector<uint8_t>> rows;
        for (size_t at = 0; at + rowBytes <= bytes.size(); at += rowBytes)
            rows.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + rowBytes));
        EXPECT_EQ(bytes.size() % rowBytes, 0u);
        return rows;
    }
    // The ink pixels of a row as a string of '#' and '.'.
    static std::string Pixels(const std::vector<uint8_t>& row) {
        std::string s;
        for (uint8_t b : row)
            for (int bit = 7; bit >= 0; --bit) s += (b >> bit) & 1 ? '#' : '.';
        return s;
    }
};

TEST_F(ReliefSlicingTest, ThirteenColumnsGiveTwoByteRowsWithTheLastCellInTheSecondByte) {
    std::vector<int16_t> cells(26, 0);
    cells[12] = 100;  // column 12 of the top row
    test::WriteReliefFile("R.TMR", test::Relief16Header(2, 13, 0, 100), cells);
    ASSERT_EQ(SliceReliefToScan("R.TMR", "S.TMP", false, 0.0f), 1);
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 4);
    const auto rows = Rows(2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(rows[1], (std::vector<uint8_t>{0x00, 0x04}));
    EXPECT_EQ(rows[2], (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(rows[3], (std::vector<uint8_t>{0x00, 0x00}));
}

TEST_F(ReliefSlicingTest, PixelZeroIsTheBorderAndCellsFollowFromPixelOne) {
    // 10 columns: WB 2, pixels 1..10 the cells, 11..15 zero. Cell 0 is the second most
    // significant bit of byte 0.
    const std::vector<int16_t> cells = {50, 0, 50, 0, 0, 0, 0, 0, 0, 50,  //
                                        0,  0, 0,  0, 0, 0, 0, 0, 0, 0};
    test::WriteReliefFile("R.TMR", test::Relief16Header(2, 10, 0, 50), cells);
    ASSERT_EQ(SliceReliefToScan("R.TMR", "S.TMP", false, 0.0f), 1);
    EXPECT_EQ(ScanWidth, 16);
    const auto rows = Rows(2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Pixels(rows[1]), ".#.#......#.....");
    EXPECT_EQ(Pixels(rows[2]), "................");
}

TEST_F(ReliefSlicingTest, TheLevelIsADepthBelowTheTopOrAnAbsoluteHeightAndNeverInksTheLowestCells) {
    // Raw heights 0, 1, 2, 50, 99, 100 with ZStep 0.01 and OriginZ 1 (heights 1 .. 2 mm).
    const std::vector<int16_t> cells = {0, 1, 2, 50, 99, 100};
    TReliefHeader h = test::Relief16Header(1, 6, 0, 100);
    h.OriginZ = 1.0f;
    struct Case {
        const char* name;
        bool absolute;
        float level;
        const char* want;  // pixels 1 .. 6
    };
    const Case cases[] = {
        {"depth 0: the top only", false, 0.0f, ".....#"},
        {"depth 0.5 mm", false, 0.5f, "...###"},
        {"depth below the bottom", false, 5.0f, "..####"},
        {"absolute 1.5 mm (passed as -1.5)", true, -1.5f, "...###"},
        {"absolute 1.99 mm", true, -1.99f, "....##"},
        {"absolute above the top", true, -7.0f, ".....#"},
        {"absolute below the bottom", true, 3.0f, "..####"},
    };
    test::WriteReliefFile("R.TMR", h, cells);
    for (const Case& c : cases) {
        ASSERT_EQ(SliceReliefToScan("R.TMR", "S.TMP", c.absolute, c.level), 1) << c.name;
        EXPECT_EQ(Pixels(Rows(1)[1]).substr(1, 6), c.want) << c.name;
    }
}

TEST_F(ReliefSlicingTest, AFlatReliefHasNoInkAtAnyLevel) {
    test::WriteReliefFile("R.TMR", test::Relief16Header(2, 3, 7, 7), std::vector<int16_t>(6, 7));
    for (float level : {-10.0f, 0.0f, 0.07f, 10.0f}) {
        for (bool absolute : {false, true}) {
            ASSERT_EQ(SliceReliefToScan("R.TMR", "S.TMP", absolute, level), 1);
            for (const auto& row : Rows(1)) EXPECT_EQ(row[0], 0) << level << " " << absolute;
        }
    }
}

TEST_F(ReliefSlicingTest, AReliefWithoutAReadableHeaderGivesMinusOne) {
    EXPECT_EQ(SliceReliefToScan("MISSING.TMR", "S.TMP", false, 0.0f), -1);
    test::WriteFileBytes(Path("SHORT.TMR"), std::vector<uint8_t>(100, 0));
    EXPECT_EQ(SliceReliefToScan("SHORT.TMR", "S.TMP", false, 0.0f), -1);
}

TEST_F(ReliefSlicingTest, TheSlopeReliefHoldsHundredthsOfADegree) {
    // Cell 1 mm, ZStep 0.01: a step of 100 raw is 45 degrees, one of 29900 raw (299 mm)
    // 89.81 degrees.
    const std::vector<int16_t> cells = {0,   100, 100, 100,  //
                                        0,   100, 100, 100,  //
                                        100, 100, 30000, 100};
    test::WriteReliefFile("R.TMR", test::Relief16Header(3, 4, 0, 30000), cells);
    struct Case {
        int32_t mode;
        std::vector<int16_t> want;
    };
    const Case cases[] = {
        // mode 0: along the previous row; the first row is its own previous row
        {0, {4500, 0, 0, 0, 4500, 0, 0, 0, 4500, 0, 0, 0}},
        // mode 1: against the row above
        {1, {0, 0, 0, 0, 0, 0, 0, 0, 4500, 0, 8981, 0}},
        {2, {4500, 0, 0, 0, 4500, 0, 0, 0, 4500, 0, 8981, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(BuildSlopeRelief("R.TMR", "SL.TMR", c.mode));
        EXPECT_EQ(test::ReadReliefCells("SL.TMR"), c.want) << c.mode;
        const TReliefHeader h = test::ReadHeaderBytes("SL.TMR");
        EXPECT_FLOAT_EQ(h.ZStep, 0.01f);
        EXPECT_EQ(h.MinRaw, 0);
        EXPECT_EQ(h.MaxRaw, *std::max_element(c.want.begin(), c.want.end()));
        EXPECT_EQ(h.Rows, 3);
    }
    // A wall of 3000 mm over a cell of 0.01 mm is as good as vertical: 9000, never more.
    TReliefHeader wall = test::Relief16Header(1, 2, 0, 30000);
    wall.ZStep = 0.1f;
    wall.CellSizeX = 0.01f;
    test::WriteReliefFile("W.TMR", wall, {0, 30000});
    ASSERT_TRUE(BuildSlopeRelief("W.TMR", "SL.TMR", 0));
    EXPECT_EQ(test::ReadReliefCells("SL.TMR"), (std::vector<int16_t>{9000, 0}));
}

}  // namespace
}  // namespace zevo
