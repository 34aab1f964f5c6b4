// The one-cell height brush and the two-point ramp, driven with scripted mouse moves and
// buttons over a working relief of 1 mm cells on the picking screen (cell column c, row r
// has its centre at (c, Rows - 1 - r)).
#include "relief/ReliefCellEdit.h"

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

constexpr int16_t kMax = 1000;

class ReliefCellEditTest : public test::ScriptedViewTest {
protected:
    uint16_t rows_ = 0, columns_ = 0;
    std::string Work() const { return Path("RELAR0.TMR"); }
    void WriteRelief(uint16_t rows, uint16_t columns, const std::vector<int16_t>& cells, int16_t maxRaw = kMax) {
        rows_ = rows;
        columns_ = columns;
        test::WriteReliefFile(Work(), test::Relief16Header(rows, columns, 0, maxRaw), cells);
    }
    float Y(int row) const { return static_cast<float>(rows_ - 1 - row); }
    int16_t Cell(const std::vector<int16_t>& cells, int column, int row) const {
        return cells[static_cast<size_t>(row) * columns_ + static_cast<size_t>(column)];
    }
    int X(int column) const { return test::ScreenXOf(static_cast<float>(column)); }
    int Sy(int row) const { return test::ScreenYOf(Y(row)); }
};

TEST(ReliefBrushValues, EachKindChangesTheCellByItsRule) {
    struct Case {
        int kind;
        int16_t c, ref;
        bool applies;
        int16_t value;
    };
    const Case cases[] = {
        {0, 30, 50, true, 50},         {0, 50, 50, false, 50},       {1, 30, 50, true, 50},
        {1, 70, 50, false, 70},        {2, 70, 50, true, 50},        {2, 30, 50, false, 30},
        {3, 990, 50, true, kMax},      {3, kMax, 5, true, kMax},     {3, 100, 50, true, 150},
        {4, 30, 50, true, 0},          {4, 80, 50, true, 30},        {5, kMax - 9, 0, true, kMax - 8},
        {5, kMax - 4, 0, true, kMax - 4}, {6, 14, 0, true, 12},      {6, -14, 0, true, -12},
    };
    for (const Case& c : cases) {
        int16_t value = c.c;
        EXPECT_EQ(BrushCellValue(c.kind, c.c, c.ref, kMax, value), c.applies) << c.kind << " " << c.c;
        if (c.applies) {
            EXPECT_EQ(value, c.value) << c.kind << " " << c.c;
        }
    }
}

// Holding the button on one cell applies the kind once however often the mouse moves
// within it; pressing again applies it again; a cell passed without the button stays.
TEST_F(ReliefCellEditTest, HoldingTheButtonOnOneCellAppliesTheKindOnce) {
    WriteRelief(4, 4, std::vector<int16_t>(16, 0));
    test::ScriptMove(0.0f, Y(0));
    test::ScriptClick(0.0f, Y(0));  // the reference cell
    script::MoveMouse(X(3), Sy(3));
    script::MouseDown(Button::Left, X(2), Sy(2));
    for (int i = 0; i < 3; ++i) script::MoveMouse(X(2), Sy(2));
    script::MouseUp(Button::Left, X(2), Sy(2));
    script::MouseDown(Button::Left, X(2), Sy(1));
    script::MouseUp(Button::Left, X(2), Sy(1));
    script::MouseDown(Button::Left, X(2), Sy(1));
    script::MouseUp(Button::Left, X(2), Sy(1));
    script::MoveMouse(X(1), Sy(1));
    script::Click(Button::Right, X(1), Sy(1));
    PaintReliefCells(5);
    const std::vector<int16_t> cells = test::ReadReliefCells(Work());
    EXPECT_EQ(Cell(cells, 2, 2), 200);  // once: 0 + 1000 div 5
    EXPECT_EQ(Cell(cells, 2, 1), 360);  // twice: 200 + 800 div 5
    EXPECT_EQ(Cell(cells, 3, 3), 0);
    EXPECT_EQ(Cell(cells, 1, 1), 0);
    EXPECT_EQ(Cell(cells, 0, 0), 0);
}

// Relief command 1711: the menu at the mouse, the kind "subtract the reference" (item 6)
// dragged over two cells, the brush ended and the menu cancelled with the right button.
// The undo copy holds the relief before the command.
TEST_F(ReliefCellEditTest, TheCommandMakesOneUndoCopyAndPaintsWithTheChosenKind) {
    std::vector<int16_t> cells(16, 100);
    cells[0] = 30;  // the reference
    WriteRelief(4, 4, cells);
    const std::vector<uint8_t> before = test::ReadFileBytes(Work());
    CursorX = 400;
    CursorY = 300;
    script::Click(Button::Left, CursorX + 30, CursorY - 32 + 38 + 21 * 5);  // item 6: kind 4
    test::ScriptMove(0.0f, Y(0));
    test::ScriptClick(0.0f, Y(0));
    script::MouseDown(Button::Left, X(1), Sy(2));
    script::MoveMouse(X(2), Sy(2));
    script::MouseUp(Button::Left, X(2), Sy(2));
    script::Click(Button::Right, X(2), Sy(2));
    script::Click(Button::Right, 400, 300);  // the menu again: cancelled
    CommandCode = kReliefCellEditCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefCellEditCommand));
    const std::vector<int16_t> after = test::ReadReliefCells(Work());
    EXPECT_EQ(Cell(after, 1, 2), 70);
    EXPECT_EQ(Cell(after, 2, 2), 70);
    EXPECT_EQ(Cell(after, 3, 2), 100);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before);
    EXPECT_EQ(test::ReadHeaderBytes(Work()).MaxRaw, kMax);  // the header's range is not updated
}

// The ramp from (5, 5) at raw 0 to (9, 13) at raw 80 writes rows 6 .. 12 at columns
// 6, 6, 6, 7, 8, 8, 8 (halves to even) with heights 10 .. 70, and nothing else.
TEST_F(ReliefCellEditTest, ARampWritesTheCellsBetweenTwoPickedPoints) {
    std::vector<int16_t> cells(20u * 20u, 5);
    cells[5 * 20 + 5] = 0;
    cells[13 * 20 + 9] = 80;
    WriteRelief(20, 20, cells, 80);
    test::ScriptMove(5.0f, Y(5));
    test::ScriptClick(5.0f, Y(5));
    test::ScriptMove(9.0f, Y(13));
    test::ScriptClick(9.0f, Y(13));
    CommandCode = kReliefRampCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefRampCommand));
    std::vector<int16_t> want = cells;
    const int columns[] = {6, 6, 6, 7, 8, 8, 8};
    for (int t = 1; t <= 7; ++t) want[static_cast<size_t>((5 + t) * 20 + columns[t - 1])] = static_cast<int16_t>(10 * t);
    EXPECT_EQ(test::ReadReliefCells(Work()), want);
    EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.BAK")), cells);
}

// A second point picked outside the view writes nothing: the working file stays
// byte-identical and no undo copy is made. Neighbouring cells only rewrite the second.
TEST_F(ReliefCellEditTest, ARampToAPointOutsideTheViewWritesNothing) {
    std::vector<int16_t> cells(20u * 20u, 5);
    WriteRelief(20, 20, cells, 80);
    const std::vector<uint8_t> before = test::ReadFileBytes(Work());
    test::ScriptMove(5.0f, Y(5));
    test::ScriptClick(5.0f, Y(5));
    script::MoveMouse(GraphicArea.X2 + 20, GraphicArea.Y1 + 40);
    script::Click(Button::Left, GraphicArea.X2 + 20, GraphicArea.Y1 + 40);
    RunTwoPointReliefEdit();
    EXPECT_EQ(test::ReadFileBytes(Work()), before);
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));

    test::ScriptMove(5.0f, Y(5));
    test::ScriptClick(5.0f, Y(5));
    test::ScriptMove(6.0f, Y(6));
    test::ScriptClick(6.0f, Y(6));
    RunTwoPointReliefEdit();
    EXPECT_EQ(test::ReadReliefCells(Work()), cells);
}

}  // namespace
}  // namespace zevo
