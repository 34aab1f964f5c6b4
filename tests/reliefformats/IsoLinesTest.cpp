// The ISO line export: the moves of single rows for named height profiles, the comment
// lines and the modal G word of a whole file, and LinuxCNC's interpreter ("rs274 -g")
// running an exported relief: every feed ends at a cell centre at the cell's height.
#include "reliefformats/IsoLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "nc/NcTestSupport.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/ProgramTitle.h"

namespace zevo {
namespace {

using Lines = std::vector<std::string>;

// Checks the ISO export at three levels: the moves of one row held in memory, the full text of
// small exported files, and a whole export run by an outside interpreter. The expected lines
// follow one pattern: a row opens with G0 to its first cell at Z0, G1 goes to that cell's height,
// and further feeds leave the G word out. Inner cells that add nothing are dropped, while the last
// cell is always written. The file tests write the working relief first, as the export reads it
// from disk.
class IsoLinesTest : public test::ProgramFolderTest {};

// With square cells and a single row, X is simply the column times the cell size and Y stays at
// the origin.
TReliefHeader OneRow(int columns, float cell, float zStep) {
    TReliefHeader h = test::Relief16Header(1, static_cast<uint16_t>(columns));
    h.CellSizeX = h.CellSizeY = cell;
    h.ZStep = zStep;
    return h;
}

// Every call starts with a new TIsoState, so no case depends on the G word or position another one
// ended with.
Lines RowMoves(const TReliefHeader& h, const std::vector<int16_t>& cells) {
    TIsoState state;
    Lines lines;
    AppendIsoRowMoves(h, 0, cells.data(), state, lines);
    return lines;
}

TEST_F(IsoLinesTest, RowsLeaveOutCellsOfTheSameHeight) {
    struct Case {
        const char* name;
        std::vector<int16_t> cells;
        float zStep;
        Lines expected;
    };
    std::vector<int16_t> flat(100, 200), rising(101), step(10, 0);
    for (int k = 0; k <= 100; ++k) rising[static_cast<size_t>(k)] = static_cast<int16_t>(k * 5);
    // Five cells at 0 and five at 40, which is 0.4 mm at a Z step of 0.01.
    for (int k = 5; k < 10; ++k) step[static_cast<size_t>(k)] = 40;
    // In the first case the step lies between columns 1 and 2. Both are written, at X0.5 and X1.0,
    // so the edge keeps its place and does not become a long ramp; column 3 repeats the height and
    // is dropped, and column 4 closes the row. With one column the first cell is also the last, so
    // its point appears twice.
    const Case cases[] = {
        {"five cells with one step", {0, 0, 3, 3, 3}, 0.1f,
         {"G0 X0.000 Y0.000 Z0.000", "G1 X0.000 Y0.000 Z0.000", "X0.500 Y0.000 Z0.000", "X1.000 Y0.000 Z0.300",
          "X2.000 Y0.000 Z0.300"}},
        {"a flat row", flat, 0.01f, {"G0 X0.000 Y0.000 Z0.000", "G1 X0.000 Y0.000 Z2.000", "X49.500 Y0.000 Z2.000"}},
        // 0.0005 mm from cell to cell: no inner line, the last cell at its own height.
        {"a gentle slope", rising, 0.0001f,
         {"G0 X0.000 Y0.000 Z0.000", "G1 X0.000 Y0.000 Z0.000", "X50.000 Y0.000 Z0.050"}},
        {"a step in the middle", step, 0.01f,
         {"G0 X0.000 Y0.000 Z0.000", "G1 X0.000 Y0.000 Z0.000", "X2.000 Y0.000 Z0.000", "X2.500 Y0.000 Z0.400",
          "X4.500 Y0.000 Z0.400"}},
        {"one column", {250}, 0.01f, {"G0 X0.000 Y0.000 Z0.000", "G1 X0.000 Y0.000 Z2.500", "X0.000 Y0.000 Z2.500"}},
        {"negative heights", {-25, -25, -100}, 0.01f,
         {"G0 X0.000 Y0.000 Z0.000", "G1 X0.000 Y0.000 Z-0.250", "X0.500 Y0.000 Z-0.250", "X1.000 Y0.000 Z-1.000"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(RowMoves(OneRow(static_cast<int>(k.cells.size()), 0.5f, k.zStep), k.cells), k.expected);
    }
}

TEST_F(IsoLinesTest, TheFileHasItsCommentsAndEveryRowStartsWithARapidMove) {
    TReliefHeader h = test::Relief16Header(2, 3, 0, 100);
    h.CellSizeX = 1.0f;
    h.CellSizeY = 2.0f;
    h.ZStep = 0.01f;
    h.OriginX = 10.0f;
    h.OriginY = -4.0f;
    h.OriginZ = 1.0f;
    h.Title = "Rose";
    h.Code = "R7";
    test::WriteReliefFile(Path(kReliefWorkFile), h, {0, 50, 100, 100, 100, 100});
    ExportIsoLines(ReliefFileName, Path("OUT.ISO"));
    const std::string text = test::ReadFileText(Path("OUT.ISO"));
    const std::string head = "(" + GetProgramTitle() + ")\r\n(Rose)\r\n(R7)\r\n(";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // The search starts behind the fixed head, so the match is the end of the date comment,
    // directly before the first move.
    const size_t moves = text.find(")\r\nG0 ", head.size());
    ASSERT_NE(moves, std::string::npos);
    // dd.mm.yy hh:mm:ss
    const std::string date = text.substr(head.size(), moves - head.size());
    // Eight characters of date, a space at index 8 and eight of time make 17.
    EXPECT_EQ(date.size(), 17u) << date;
    EXPECT_EQ(date[8], ' ') << date;
    // The first row of cells is the top one, so its Y is -4 + 1 * 2 = -2. Heights are raw * 0.01 +
    // 1: 0, 50 and 100 give 1.0, 1.5 and 2.0. The rapid moves go to Z0.000 whatever OriginZ is.
    // The second row is flat and loses its middle cell. The 3 skips the closing bracket and the
    // line end.
    EXPECT_EQ(text.substr(moves + 3),
              "G0 X10.000 Y-2.000 Z0.000\r\n"
              "G1 X10.000 Y-2.000 Z1.000\r\n"
              "X11.000 Y-2.000 Z1.500\r\n"
              "X12.000 Y-2.000 Z2.000\r\n"
              "G0 X10.000 Y-4.000 Z0.000\r\n"
              "G1 X10.000 Y-4.000 Z2.000\r\n"
              "X12.000 Y-4.000 Z2.000\r\n");
}

TEST_F(IsoLinesTest, AReliefWithoutTitleAndCodeHasTwoCommentsAndAMissingReliefWritesNothing) {
    TReliefHeader h = test::Relief16Header(1, 2);
    h.Title = "";
    test::WriteReliefFile(Path(kReliefWorkFile), h, {1, 2});
    ExportIsoLines(ReliefFileName, Path("OUT.ISO"));
    const std::string text = test::ReadFileText(Path("OUT.ISO"));
    // rfind from position 0 can only match at the start of the text, which makes it a prefix test.
    EXPECT_EQ(text.rfind("(" + GetProgramTitle() + ")\r\n(", 0), 0u);
    EXPECT_EQ(text.find("G0 "), text.find(")\r\nG0 ") + 3);
    // Only the program title and the date are bracketed; an empty title or code must not leave an
    // empty comment.
    EXPECT_EQ(std::count(text.begin(), text.end(), '('), 2);

    platform::script::PushBoxAnswer(1);  // the channel reports the missing file
    ExportIsoLines(Path("MISSING.TMR"), Path("NONE.ISO"));
    EXPECT_FALSE(test::PosixFileExists(Path("NONE.ISO")));
}

// rs274 runs the export of a relief with a shifted origin: every feed ends at the centre
// of a cell of its row, at the cell's height within 0.001 mm, and the rows are visited
// from the top row down.
TEST_F(IsoLinesTest, Rs274RunsTheExportAndEveryFeedEndsOnACell) {
    // An empty program only shows whether the interpreter can be started; any exit code but -1
    // will do.
    const test::ToolRun probe = test::RunRs274({"rs274", "-g", "/dev/null"});
    ASSERT_NE(probe.exitCode, -1) << "rs274 cannot be started: install linuxcnc-uspace";
    constexpr int kRows = 6, kColumns = 9;
    TReliefHeader h = test::Relief16Header(kRows, kColumns, 0, 4000);
    h.CellSizeX = 0.75f;
    h.CellSizeY = 0.5f;
    h.ZStep = 0.0025f;
    h.OriginX = -3.0f;
    h.OriginY = 7.5f;
    h.OriginZ = -4.0f;
    std::vector<int16_t> cells;
    // The first three columns are flat at 400, so the export has cells to drop. The others follow
    // a wave that depends on row and column, so a feed assigned to the wrong cell shows up in its
    // height.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            cells.push_back(static_cast<int16_t>(c < 3 ? 400 : 400 + std::lround(900.0 * std::sin(r + c * 0.7))));
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    ExportIsoLines(ReliefFileName, Path("OUT.ISO"));
    // The export holds only comments and moves, so units, plane, absolute mode and a feed rate are
    // put before it, and M2 ends the program. Without a feed rate the interpreter would refuse the
    // G1 moves.
    test::WriteFileText(Path("run.ngc"), "G21 G17 G90 F1000\r\n" + test::ReadFileText(Path("OUT.ISO")) + "M2\r\n");
    const test::ToolRun run = test::RunRs274({"rs274", "-g", Path("run.ngc"), Path("run.canon")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<test::Rs274Cut> feeds = test::Rs274CutsOf(test::ReadFileText(Path("run.canon")));
    // Every row writes at least its first and its last cell.
    ASSERT_GE(feeds.size(), size_t{2 * kRows});
    int lastRow = 0;
    for (const test::Rs274Cut& f : feeds) {
        const double column = (f.x - h.OriginX) / h.CellSizeX;
        // Turns the row formula of the export round: the top row lies at Y = 7.5 + 5 * 0.5 = 10,
        // which gives 5 - 5 = 0.
        const double rowFromTop = kRows - 1 - (f.y - h.OriginY) / h.CellSizeY;
        const long c = std::lround(column), r = std::lround(rowFromTop);
        ASSERT_NEAR(column, c, 1e-3) << f.x;
        ASSERT_NEAR(rowFromTop, r, 1e-3) << f.y;
        // Must stop the test on failure, since c and r index the cells below.
        ASSERT_TRUE(c >= 0 && c < kColumns && r >= 0 && r < kRows) << f.x << " " << f.y;
        EXPECT_GE(r, lastRow);
        lastRow = static_cast<int>(r);
        // A raw height of 400 stands at 400 * 0.0025 - 4 = -3.
        EXPECT_NEAR(f.z, cells[static_cast<size_t>(r * kColumns + c)] * h.ZStep + h.OriginZ, 0.001) << c << " " << r;
    }
    // The bottom row must be reached, which the order check alone would not show.
    EXPECT_EQ(lastRow, kRows - 1);
}

}  // namespace
}  // namespace zevo
