/*
 * Checks how cells, heights and slopes are picked from a relief with the mouse, and how they are
 * shown as text. Most tests write a small RELAR0.TMR, queue mouse moves, clicks or keys where
 * input is needed, and then call the picking function, which reads both. The file and the input
 * must therefore be in place before the call. Leftover input is drained between rounds so that it
 * can't answer the next pick. The readout test at the end needs neither file nor mouse, since it
 * passes the header and the slopes in directly.
 */
#include "relief/ReliefPicking.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/NumberFormat.h"
#include "drawing/ScriptedView.h"
#include "platform/Window.h"
#include "support/ReliefTestFiles.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

using test::ScriptClick;
using test::ScriptMove;
namespace script = platform::script;

// A working relief of 3 x 3 cells of 1 mm from (0, 0) on the picking screen; the cell of
// column c and row r (row 0 the top) has its centre at (c, 2 - r).
class ReliefPickingTest : public test::ScriptedViewTest {
protected:
    // The cells are listed row by row from the top. Origin and step go into the header before the
    // file is written, because the picking functions get them from there; pass a larger maxRaw
    // when a cell exceeds 300.
    void WriteRelief(const std::vector<int16_t>& cells, float originZ, float zStep, int16_t maxRaw = 300) {
        TReliefHeader h = test::Relief16Header(3, 3, 0, maxRaw);
        h.OriginZ = originZ;
        h.ZStep = zStep;
        test::WriteReliefFile(Path("RELAR0.TMR"), h, cells);
    }
};

// Absolute: 250 x 0.02 + 10 = 15. Relative: 100 x 0.01 = 1, with the origin of 10 left out.
TEST_F(ReliefPickingTest, APickedHeightIsRawTimesZStepPlusTheOriginWhenAbsolute) {
    struct Case {
        bool absolute;
        float zStep;
        int16_t raw;
        float z;
    };
    const Case cases[] = {{true, 0.02f, 250, 15.0f}, {false, 0.01f, 100, 1.0f}};
    for (const Case& c : cases) {
        std::vector<int16_t> cells(9, 7);
        cells[4] = c.raw;  // the middle cell
        WriteRelief(cells, 10.0f, c.zStep);
        ScriptMove(1.0f, 1.0f);
        ScriptClick(1.0f, 1.0f);
        // A start value that neither case expects, so a pick that writes nothing is noticed.
        float z = -1.0f;
        PickReliefHeight(c.absolute, z);
        EXPECT_FLOAT_EQ(z, c.z) << c.absolute;
        test::DrainScript();
    }
}

// The return value is true even though no cell was hit, so a caller has to look at the column or
// row for -1 before using the result.
TEST_F(ReliefPickingTest, AClickOutsideTheGraphicsAreaEndsThePickWithoutACell) {
    WriteRelief(std::vector<int16_t>(9, 5), 0.0f, 0.01f);
    // These are window coordinates, unlike the relief coordinates that ScriptMove and ScriptClick
    // take; X lies 20 beyond the right edge of the area.
    script::MoveMouse(GraphicArea.X2 + 20, GraphicArea.Y1 + 40);
    script::Click(script::Button::Left, GraphicArea.X2 + 20, GraphicArea.Y1 + 40);
    float x = 0.0f, y = 0.0f;
    int32_t column = 0, row = 0, level = 0;
    int16_t raw = 0;
    EXPECT_TRUE(PickReliefCellWithReadout("", x, y, false, false, column, row, raw, level));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(raw, HeightColourBase);  // no cell was shown
    EXPECT_EQ(level, HeightColourBase);
}

// The return value is false, yet the outputs hold the cell under the mouse: y 0 is the bottom row,
// so the row is 2 - 0 = 2. A caller can't tell a refused pick by unchanged outputs.
TEST_F(ReliefPickingTest, ARightClickOrAMissingReliefGivesNoPick) {
    WriteRelief(std::vector<int16_t>(9, 5), 0.0f, 0.01f);
    ScriptMove(2.0f, 0.0f);
    ScriptClick(2.0f, 0.0f, script::Button::Right);
    float x = 0.0f, y = 0.0f;
    int32_t column = 0, row = 0, level = 0;
    int16_t raw = 0;
    EXPECT_FALSE(PickReliefCellWithReadout("", x, y, false, false, column, row, raw, level));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 2);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_EQ(raw, 5);
    test::DrainScript();

    // No input is queued for this second call: without the file it has to return false on its own.
    std::remove(Path("RELAR0.TMR").c_str());
    EXPECT_FALSE(PickReliefCellWithReadout("", x, y, false, false, column, row, raw, level));
}

// Heights are raw x 0.5 + 2. The point (1.4, 1.4) rounds to column 1 and row 1, whose raw 4 gives
// 4.0; neighbouring cells are not blended in.
TEST_F(ReliefPickingTest, HeightAtPointReadsTheCellOfThePointOnly) {
    WriteRelief({0, 1, 2, 3, 4, 5, 6, 7, 8}, 2.0f, 0.5f);
    struct Case {
        float x, y, z;
    };
    // rows from the top: y 2 is row 0; points beyond the relief take its edge cells
    const Case cases[] = {{0.0f, 2.0f, 2.0f}, {2.0f, 0.0f, 6.0f}, {1.4f, 1.4f, 4.0f}, {-5.0f, 9.0f, 2.0f},
                          {0.5f, 2.0f, 2.0f}, {1.5f, 2.0f, 3.0f}};  // halves go to the even column
    for (const Case& c : cases) {
        float z = -99.0f;
        HeightAtPoint(z, c.x, c.y);
        EXPECT_FLOAT_EQ(z, c.z) << c.x << " " << c.y;
    }
    std::remove(Path("RELAR0.TMR").c_str());
    // A missing file leaves the caller's value as it was.
    float z = -99.0f;
    HeightAtPoint(z, 1.0f, 1.0f);
    EXPECT_EQ(z, -99.0f);
}

// A step of 100 raw is 1 mm over a cell of 1 mm, hence 45 degrees. A is the slope along the rows'
// direction, positive when the relief rises downwards; B is the one across the columns, negative
// when it rises to the right. The corner cells have a neighbour on one side only and still give
// 45, so the difference there is divided by one cell, not two.
TEST_F(ReliefPickingTest, SlopesComeFromTheNeighboursAndAreZeroAcrossASingleColumn) {
    // raw 100 more per column to the right and per row downwards (toward -Y)
    WriteRelief({0, 100, 200, 100, 200, 300, 200, 300, 400}, 0.0f, 0.01f, 400);
    struct Case {
        int32_t column, row;
        float a, b;
    };
    const Case cases[] = {{1, 1, 45.0f, -45.0f}, {0, 0, 45.0f, -45.0f}, {2, 2, 45.0f, -45.0f}};
    for (const Case& c : cases) {
        const TCellSlopes s = ReadReliefCellSlopes(c.column, c.row);
        EXPECT_NEAR(s.A, c.a, 1e-4) << c.column << " " << c.row;
        EXPECT_NEAR(s.B, c.b, 1e-4) << c.column << " " << c.row;
    }
    TReliefHeader h = test::Relief16Header(3, 1, 0, 300);
    test::WriteReliefFile(Path("RELAR0.TMR"), h, {0, 100, 300});
    const TCellSlopes s = ReadReliefCellSlopes(0, 1);
    EXPECT_EQ(s.B, 0.0f);
    EXPECT_NEAR(s.A, 56.3099f, 1e-3);  // atan((300 - 0) x 0.01 / 2) over rows 0 and 2
    // With no column to the left, the cell's own raw value stands in for the neighbour.
    EXPECT_EQ(s.Left, 100);
    EXPECT_EQ(s.Down, 300);
}

// F2 is queued first because it starts the pick from within the value entry. A left click replaces
// the 3.0 by 250 x 0.02 + 10 = 15.
TEST_F(ReliefPickingTest, F2InTheValueEntryPicksAHeightAndARightClickKeepsTheValue) {
    std::vector<int16_t> cells(9, 7);
    cells[4] = 250;
    WriteRelief(cells, 10.0f, 0.02f);
    struct Case {
        script::Button button;
        float value;
    };
    const Case cases[] = {{script::Button::Right, 3.0f}, {script::Button::Left, 15.0f}};
    for (const Case& c : cases) {
        script::PressKey(platform::VK_F1 + 1);  // F2
        ScriptMove(1.0f, 1.0f);
        ScriptClick(1.0f, 1.0f, c.button);
        float value = 3.0f;
        EnterValueOrPickZ("Z", value, 2, true);
        EXPECT_FLOAT_EQ(value, c.value);
        test::DrainScript();
    }
}

TEST(ReliefReadoutTest, ReadoutLinesShowPositionDepthAndSlopes) {
    TReliefHeader h = test::Relief16Header(3, 3, 0, 300);
    h.ZStep = 0.01f;
    h.OriginZ = 10.0f;
    TCellSlopes s;
    s.Left = 200;
    s.Right = 100;
    s.A = 45.0f;
    s.B = -26.57f;
    // Z is the depth below the top, (100 - 300) x 0.01 = -2, and A and B are printed as passed in.
    // The space after each \xB0 matters: a hex escape takes in all hex digits that follow, so a B
    // directly behind it would become part of the character.
    EXPECT_EQ(ReliefCellReadoutText(h, 1, 0, false, 100, s),
              "X=" + FormatNumber(8, 3, 1.0f) + "mm  Y=" + FormatNumber(8, 3, 2.0f) + "mm  Z=" + FormatNumber(8, 4, -2.0f) +
                  "mm  A=" + FormatNumber(8, 2, 45.0f) + "\xB0  B=" + FormatNumber(8, 2, -26.57f) + "\xB0");
    // the short line's relative height is raw x ZStep, not the depth below MaxRaw
    EXPECT_EQ(ReliefCellShortReadoutText(h, 1, 0, false, 100),
              "RX=" + FormatNumber(8, 3, 1.0f) + "  RY=" + FormatNumber(8, 3, 2.0f) + "  RZ=" + FormatNumber(8, 4, 1.0f));
    EXPECT_EQ(ReliefCellShortReadoutText(h, 1, 0, true, 100),
              "RX=" + FormatNumber(8, 3, 1.0f) + "  RY=" + FormatNumber(8, 3, 2.0f) + "  RZ=" + FormatNumber(8, 4, 11.0f));
    // ReadoutTextColour depends on this global, so it is set first. The limit of 134 itself still
    // counts as a dark background.
    NumPaletteColours = 236;
    EXPECT_EQ(ReadoutTextColour(135), 32);   // light background above (236 - 32) / 2 + 32 = 134
    EXPECT_EQ(ReadoutTextColour(134), 236);
}

}  // namespace
}  // namespace zevo
