// The smoothing brush: the value of a block, the block origin near the borders, and the
// brush and its menu driven with scripted mouse buttons.
#include "relief/ReliefSmoothing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "drawing/ScriptedView.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

TEST(ReliefSmoothingValues, MeanTruncatesTowardZeroAndMaxMinTakeTheExtremes) {
    const std::vector<int16_t> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<int16_t> negative = {-1, -1, -1, -2};
    EXPECT_EQ(SmoothedValue(kSmoothMean, nine.data(), 9), 5);
    EXPECT_EQ(SmoothedValue(kSmoothMean, negative.data(), 4), -1);
    EXPECT_EQ(SmoothedValue(kSmoothMaximum, nine.data(), 9), 9);
    EXPECT_EQ(SmoothedValue(kSmoothMinimum, negative.data(), 4), -2);
}

TEST(ReliefSmoothingBlocks, TheBlockStaysInsideTheRelief) {
    struct Case {
        int32_t size, column, row, v, w;
    };
    const Case cases[] = {
        {3, 5, 5, 4, 4}, {2, 0, 0, 0, 0}, {4, 0, 3, 0, 2},
        {4, 9, 0, 6, 0},  // the last column: Columns - 4
        {4, 9, 7, 6, 4},  // the last row too
        {2, 9, 7, 8, 6},
    };
    for (const Case& c : cases) {
        int32_t v = -1, w = -1;
        EXPECT_TRUE(SmoothingBlockOrigin(10, 8, c.size, c.column, c.row, v, w));
        EXPECT_EQ(v, c.v) << c.size << " " << c.column;
        EXPECT_EQ(w, c.w) << c.size << " " << c.row;
    }
    int32_t v = 0, w = 0;
    EXPECT_FALSE(SmoothingBlockOrigin(3, 8, 4, 1, 1, v, w));
}

class ReliefSmoothingTest : public test::ScriptedViewTest {
protected:
    uint16_t rows_ = 0, columns_ = 0;
    std::string Work() const { return Path("RELAR0.TMR"); }
    void WriteRelief(uint16_t rows, uint16_t columns, const std::vector<int16_t>& cells) {
        rows_ = rows;
        columns_ = columns;
        test::WriteReliefFile(Work(), test::Relief16Header(rows, columns, 0, 1000), cells);
    }
    int X(int column) const { return test::ScreenXOf(static_cast<float>(column)); }
    int Y(int row) const { return test::ScreenYOf(static_cast<float>(rows_ - 1 - row)); }
};

// A 4 x 4 block at the last column starts at Columns - 4: exactly its 16 cells take the
// mean, and the next row of the file keeps its cells.
TEST_F(ReliefSmoothingTest, ABlockAtTheLastColumnWritesOnlyItsOwnCells) {
    std::vector<int16_t> cells(6u * 10u);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i);
    WriteRelief(6, 10, cells);
    script::MoveMouse(X(9), Y(1));
    script::Click(Button::Left, X(9), Y(1));
    script::Click(Button::Right, X(9), Y(1));
    SmoothReliefBlocks(kSmoothMean, 4);
    std::vector<int16_t> want = cells;
    int32_t sum = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 6; c < 10; ++c) sum += cells[static_cast<size_t>(r * 10 + c)];
    for (int r = 0; r < 4; ++r)
        for (int c = 6; c < 10; ++c) want[static_cast<size_t>(r * 10 + c)] = static_cast<int16_t>(sum / 16);
    EXPECT_EQ(test::ReadReliefCells(Work()), want);
}

// Relief command 1713: the size item once (2 to 3), then the mean; a press on the middle
// cell of a 3 x 3 block of 1 .. 9 sets the block to 5, once however long it is held. The
// undo copy holds the relief before the command.
TEST_F(ReliefSmoothingTest, TheCommandSmoothsA3x3BlockToItsMean) {
    std::vector<int16_t> cells(25, 100);
    int k = 1;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) cells[static_cast<size_t>(r * 5 + c)] = static_cast<int16_t>(k++);
    WriteRelief(5, 5, cells);
    const std::vector<uint8_t> before = test::ReadFileBytes(Work());
    CursorX = 400;
    CursorY = 300;
    const int item1 = CursorY - 32 + 38;
    script::Click(Button::Left, CursorX + 30, item1 + 21 * 3);  // the size item
    script::Click(Button::Left, CursorX + 30, item1);           // the mean
    script::MoveMouse(X(2), Y(2));
    script::MouseDown(Button::Left, X(2), Y(2));
    script::MoveMouse(X(2), Y(2));
    script::MouseUp(Button::Left, X(2), Y(2));
    script::Click(Button::Right, X(2), Y(2));
    CommandCode = kReliefSmoothingCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefSmoothingCommand));
    std::vector<int16_t> want(25, 100);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) want[static_cast<size_t>(r * 5 + c)] = 5;
    EXPECT_EQ(test::ReadReliefCells(Work()), want);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before);
}

}  // namespace
}  // namespace zevo
