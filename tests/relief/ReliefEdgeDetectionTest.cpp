// The edge relief: the valley test of one line, the cells a V-groove marks at several
// sensitivities, reliefs without valleys, the border that is always 0 and sources that
// give no target.
#include "relief/ReliefEdgeDetection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

class ReliefEdgeDetectionTest : public test::ProgramFolderTest {
protected:
    // A relief of the rows x columns whose cell (r, c) holds height(r, c).
    template <typename F>
    void WriteSource(uint16_t rows, uint16_t columns, F height) {
        std::vector<int16_t> cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) cells.push_back(static_cast<int16_t>(height(r, c)));
        TReliefHeader h = test::Relief16Header(rows, columns, -20, 20);
        h.OriginX = 4.0f;
        h.OriginZ = 1.5f;
        test::WriteReliefFile(Path("SOURCE.TMR"), h, cells);
    }
    // The columns of each row of the target that hold an edge cell.
    std::vector<std::vector<int>> EdgeColumns(int16_t sensitivity) {
        DetectReliefEdges("SOURCE.TMR", "EDGES.TMR", sensitivity);
        const TReliefHeader h = test::ReadHeaderBytes(Path("EDGES.TMR"));
        const std::vector<int16_t> cells = test::ReadReliefCells(Path("EDGES.TMR"));
        std::vector<std::vector<int>> marked(h.Rows);
        EXPECT_EQ(cells.size(), size_t{h.Rows} * h.Columns);
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_TRUE(cells[i] == 0 || cells[i] == kEdgeCellRaw) << cells[i];
            if (cells[i] != 0) marked[i / h.Columns].push_back(static_cast<int>(i % h.Columns));
        }
        return marked;
    }
};

TEST(CountValleyLineTest, EachOfTheFourPatternsCountsAndNothingElse) {
    struct Case {
        const char* name;
        int16_t f1, m1, n1, n2, m2, f2, c;
        int want;
    };
    const Case cases[] = {
        {"V of single steps", 3, 2, 1, 1, 2, 3, 0, 1},
        {"pattern 1: flat first side, strictly rising second", 1, 1, 1, 2, 3, 4, 1, 1},
        {"pattern 2: strictly falling first side, flat second", 4, 3, 2, 1, 1, 1, 1, 1},
        {"pattern 3: near cells above, the rest level", 5, 5, 5, 5, 5, 5, 4, 1},
        {"pattern 4: middle steps on both sides", 2, 2, 1, 1, 2, 2, 1, 1},
        {"flat", 5, 5, 5, 5, 5, 5, 5, 0},
        {"steady rise", 0, 1, 2, 4, 5, 6, 3, 0},
        {"ridge", 1, 2, 3, 3, 2, 1, 4, 0},
        {"one side falls back", 3, 2, 1, 1, 2, 0, 0, 0},
        {"level step beside the centre only", 1, 1, 0, 0, 1, 1, 0, 1},
        {"centre on a shelf", 2, 1, 0, 0, 0, 0, 0, 0},
        {"negative heights", -1, -2, -3, -3, -2, -1, -4, 1},
    };
    for (const Case& c : cases) {
        int32_t count = 7;
        CountValleyLine(c.f1, c.m1, c.n1, c.n2, c.m2, c.f2, c.c, count);
        EXPECT_EQ(count, 7 + c.want) << c.name;
    }
}

// A V-groove rising one raw step per cell, seven cells on each side of its bottom column
// 7: eleven of the twelve lines see the valley (the line along the groove does not).
TEST_F(ReliefEdgeDetectionTest, AVGrooveMarksExactlyItsBottomColumnUpToSensitivityTen) {
    WriteSource(12, 15, [](int, int c) { return std::abs(c - 7); });
    for (const int16_t sensitivity : {0, 1, 5, 10}) {
        const std::vector<std::vector<int>> marked = EdgeColumns(sensitivity);
        ASSERT_EQ(marked.size(), 12u);
        for (size_t r = 0; r < marked.size(); ++r) {
            const std::vector<int> want = r >= 3 && r < 9 ? std::vector<int>{7} : std::vector<int>{};
            EXPECT_EQ(marked[r], want) << "sensitivity " << sensitivity << " row " << r;
        }
    }
    const std::vector<std::vector<int>> none = EdgeColumns(11);
    for (const std::vector<int>& row : none) EXPECT_TRUE(row.empty());
}

TEST_F(ReliefEdgeDetectionTest, TheTargetHeaderIsTheSourcesWithTheEdgeRange) {
    WriteSource(10, 9, [](int, int c) { return std::abs(c - 4); });
    DetectReliefEdges("SOURCE.TMR", "EDGES.TMR", 0);
    const TReliefHeader s = test::ReadHeaderBytes(Path("SOURCE.TMR"));
    const TReliefHeader t = test::ReadHeaderBytes(Path("EDGES.TMR"));
    EXPECT_EQ(t.Rows, s.Rows);
    EXPECT_EQ(t.Columns, s.Columns);
    EXPECT_EQ(t.MinRaw, 0);
    EXPECT_EQ(t.MaxRaw, 1000);
    EXPECT_FLOAT_EQ(t.ZStep, 0.001f);
    EXPECT_FLOAT_EQ(t.OriginZ, 0.0f);
    EXPECT_FLOAT_EQ(t.OriginX, s.OriginX);
    EXPECT_FLOAT_EQ(t.CellSizeX, s.CellSizeX);
}

// Reliefs without valleys, and a pit whose cells touch the border: the three border rows
// and columns stay 0 whatever lies there.
TEST_F(ReliefEdgeDetectionTest, NoValleyGivesNoEdgeAndTheBorderIsAlwaysZero) {
    struct Case {
        const char* name;
        int (*height)(int, int);
    };
    const Case cases[] = {
        {"flat", [](int, int) { return 5; }},
        {"rising along the rows", [](int, int c) { return 2 * c; }},
        {"rising along the columns", [](int r, int) { return -r; }},
        {"rising diagonally", [](int r, int c) { return r + c; }},
    };
    for (const Case& c : cases) {
        WriteSource(11, 13, c.height);
        for (const std::vector<int>& row : EdgeColumns(0)) EXPECT_TRUE(row.empty()) << c.name;
    }
    // A groove in every column: only the inner cells can be marked.
    WriteSource(11, 13, [](int r, int) { return std::abs(r - 1) * 3; });
    const std::vector<std::vector<int>> marked = EdgeColumns(0);
    for (size_t r = 0; r < marked.size(); ++r)
        for (const int c : marked[r]) {
            EXPECT_TRUE(r >= 3 && r < 8) << r;
            EXPECT_TRUE(c >= 3 && c < 10) << c;
        }
}

TEST_F(ReliefEdgeDetectionTest, SmallOrMissingSourcesGiveZeroRowsOrNoTarget) {
    WriteSource(4, 15, [](int, int c) { return std::abs(c - 7); });
    DetectReliefEdges("SOURCE.TMR", "EDGES.TMR", 0);
    EXPECT_EQ(test::ReadHeaderBytes(Path("EDGES.TMR")).Rows, 4);
    EXPECT_EQ(test::ReadReliefCells(Path("EDGES.TMR")), std::vector<int16_t>(4 * 15, 0));

    DetectReliefEdges("MISSING.TMR", "NONE.TMR", 0);
    EXPECT_FALSE(test::PosixFileExists(Path("NONE.TMR")));
    test::WriteReliefFile(Path("EMPTY.TMR"), test::Relief16Header(5, 5), {});
    DetectReliefEdges("EMPTY.TMR", "NONE.TMR", 0);
    EXPECT_FALSE(test::PosixFileExists(Path("NONE.TMR")));
}

// A source shorter than its header says: the rows judged and the closing zero rows are
// written, and the target's header names exactly those rows.
TEST_F(ReliefEdgeDetectionTest, AShortSourceGivesAShorterConsistentTarget) {
    WriteSource(12, 15, [](int, int c) { return std::abs(c - 7); });
    std::vector<uint8_t> bytes = test::ReadFileBytes(Path("SOURCE.TMR"));
    bytes.resize(bytes.size() - 3 * 15 * 2);
    test::WriteFileBytes(Path("SOURCE.TMR"), bytes);
    const std::vector<std::vector<int>> marked = EdgeColumns(0);
    ASSERT_EQ(marked.size(), 9u);
    EXPECT_EQ(test::ReadReliefCells(Path("EDGES.TMR")).size(), 9u * 15);
    EXPECT_EQ(marked[3], std::vector<int>{7});
    EXPECT_EQ(marked[5], std::vector<int>{7});
    EXPECT_TRUE(marked[6].empty());
}

}  // namespace
}  // namespace zevo
