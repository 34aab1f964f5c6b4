// The reduction of the resolution, the doubling, the refinement through the relief-machining
// hook and the height steps.
#include "relief/ReliefResample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "relief/ReliefMargins.h"
#include "reliefmill/ReliefMillHooks.h"
#include "reliefmill/ReliefPasses.h"
#include "drawing/ScriptedView.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// Changes the resolution of reliefs and the number of their height steps, and compares the outcome
// cell by cell. Reduction and step mapping are tried directly on a TMemoryRelief; doubling and
// refinement go from file to file. The dialog tests run the same operations on the working relief
// RELAR0.TMR, with the typed input queued before the dialog is opened and the file read back after
// it returns. Small grids with telling values make it visible which source cells an output cell
// came from.
constexpr int16_t E = kReliefEmptyCell;

class ReliefResampleTest : public test::ProgramFolderTest {};

TMemoryRelief Numbered(uint16_t rows, uint16_t columns, float cell) {
    // The value names its source: 202 is row 2, column 2. This stays unambiguous up to 100
    // columns. MaxRaw is an upper bound rather than the largest cell, 1010 against 909 for a 10 x
    // 10 relief.
    TMemoryRelief r;
    r.Header = test::Relief16Header(rows, columns, 0, static_cast<int16_t>(rows * 100 + columns));
    r.Header.CellSizeX = r.Header.CellSizeY = cell;
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c) r.Raw.push_back(static_cast<int16_t>(row * 100 + c));
    return r;
}

TEST(ReliefReduction, TheCountsAndCellSizesFollowTheFactor) {
    struct Case {
        uint16_t rows, columns;
        float factor;
        int rowsOut, columnsOut;
        float cellOut;
    };
    // Counts are multiplied by the factor and cell sizes divided by it, so the relief keeps its
    // size in mm. The first case has the factor 0.4: 60 x 100 cells become 24 x 40, and 0.1 mm
    // becomes 0.25 mm.
    const Case cases[] = {
        {60, 100, 0.1f / 0.25f, 24, 40, 0.25f},
        {10, 10, 0.5f, 5, 5, 0.2f},
        {10, 10, 1.0f, 10, 10, 0.1f},
        {10, 10, 3.0f, 10, 10, 0.1f},  // above 1 counts as 1
    };
    for (const Case& c : cases) {
        TMemoryRelief r = Numbered(c.rows, c.columns, 0.1f);
        ResampleReliefRaster(r, c.factor);
        // The unary plus turns the 16-bit field into an int value, so the check holds a copy
        // instead of a reference into the header and compares two ints.
        EXPECT_EQ(+r.Header.Rows, c.rowsOut);
        EXPECT_EQ(+r.Header.Columns, c.columnsOut);
        EXPECT_NEAR(r.Header.CellSizeX, c.cellOut, 1e-6);
        EXPECT_NEAR(r.Header.CellSizeY, c.cellOut, 1e-6);
    }
}

TEST(ReliefReduction, TheWidestReliefKeepsItsColumnsAtFactorOne) {
    TMemoryRelief r;
    // 32768 is one more than an int16_t can hold, so a column count passed through a signed 16-bit
    // value would turn negative.
    r.Header = test::Relief16Header(2, 32768, 0, 9);
    r.Raw.assign(2u * 32768u, 9);
    // This is the last cell of the first row and the one cell that differs, so losing or shifting
    // a column would show here.
    r.Raw[32767] = 3;
    ResampleReliefRaster(r, 1.0f);
    EXPECT_EQ(+r.Header.Columns, 32768);
    EXPECT_EQ(r.Raw[32767], 3);
}

TEST(ReliefReduction, RowsAreTakenWholeAndColumnsByTheMaximumOfTheirGroup) {
    TMemoryRelief r = Numbered(10, 10, 1.0f);
    r.Raw[0 * 10 + 2] = 500;  // the maximum of group 1 (source columns 1 and 2)
    ResampleReliefRaster(r, 0.5f);
    // The rows are not simply every second one: output rows 2 and 4 come from source rows 3 and 7.
    // The first output column stands for source column 0 alone, so its value is the row number
    // times 100.
    const int rowsTaken[5] = {0, 2, 3, 6, 7};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(r.Raw[static_cast<size_t>(n) * 5], rowsTaken[n] * 100) << n;
    EXPECT_EQ(r.Raw[1], 500);
    // Values rise along a row, so the maximum of a group is its last column: columns 1 and 2 of
    // source row 2 give 202.
    EXPECT_EQ(r.Raw[5 + 1], 202);
    EXPECT_EQ(r.Raw[5 + 4], 208);  // source columns 7 and 8: column 9 is never reached
}

TEST_F(ReliefResampleTest, DoublingInterpolatesBetweenCellsAndRows) {
    test::WriteReliefFile(Path("S.TMR"), test::Relief16Header(1, 2, 10, 20), {10, 20});
    ASSERT_TRUE(DoubleReliefResolution(Path("S.TMR"), Path("D.TMR")));
    // Source cell n lands at output cell 2n + 1, and cell 2n holds the mean with its left
    // neighbour; cell 0 has none and repeats the first value. Rows follow the same pattern, so a
    // single row comes out twice.
    EXPECT_EQ(test::ReadReliefCells(Path("D.TMR")), (std::vector<int16_t>{10, 10, 15, 20, 10, 10, 15, 20}));
    const TReliefHeader h = test::ReadHeaderBytes(Path("D.TMR"));
    EXPECT_EQ(+h.Rows, 2);
    EXPECT_EQ(+h.Columns, 4);
    // Twice the cells at half the size leave the relief as large as it was.
    EXPECT_FLOAT_EQ(h.CellSizeX, 0.5f);

    test::WriteReliefFile(Path("S.TMR"), test::Relief16Header(2, 2, 10, 40), {10, E, 30, 40});
    ASSERT_TRUE(DoubleReliefResolution(Path("S.TMR"), Path("D.TMR")));
    // An empty cell is not averaged as if it were a height: between 10 and E the new column stays
    // empty. The third row lies between the two source rows, where 10 and 30 give 20.
    EXPECT_EQ(test::ReadReliefCells(Path("D.TMR")),
              (std::vector<int16_t>{10, 10, E, E,  //
                                    10, 10, E, E,  //
                                    20, 20, 30, E,  // between: above and below, else the left and next-right
                                    30, 30, 35, 40}));

    std::vector<float> heights = {1.0f, 2.0f};
    // Float reliefs have a function of their own, which has to place and average the cells in the
    // same way.
    test::WriteFloatReliefFile(Path("S.HRS"), test::FloatReliefHeader(1, 2, 1, 2), heights);
    ASSERT_TRUE(DoubleFloatReliefResolution(Path("S.HRS"), Path("D.HRS")));
    EXPECT_EQ(test::ReadFloatReliefCells(Path("D.HRS")), (std::vector<float>{1, 1, 1.5f, 2, 1, 1, 1.5f, 2}));
}

TEST_F(ReliefResampleTest, ADoublingBeyond32768ColumnsIsRefusedAndWritesNothing) {
    // 2 x 16385 = 32770 is the first doubled width above the limit; 16384 columns would just fit.
    // A single row keeps the row count out of the decision.
    test::WriteReliefFile(Path("S.TMR"), test::Relief16Header(1, 16385), std::vector<int16_t>(16385, 1));
    EXPECT_FALSE(DoubleReliefResolution(Path("S.TMR"), Path("D.TMR")));
    EXPECT_EQ(ReliefStatus, kReliefStatusTooWide);
    // The width is tested before the target is created, so a refusal leaves no partial file.
    EXPECT_FALSE(test::PosixFileExists(Path("D.TMR")));
}

TEST_F(ReliefResampleTest, RelieffMachiningRefinesThroughItsHook) {
    // The hook has to be registered before it is called, as the refinement is reached through it.
    RegisterReliefMillHooks();
    std::vector<int16_t> cells(8 * 8, 100);
    test::WriteReliefFile(Path("R.TMR"), test::Relief16Header(8, 8, 100, 100), cells);
    // Source and target are the same file here. The relief must survive being replaced by its own
    // refinement, and the work file must be gone afterwards.
    RefineReliefFileHook(Path("R.TMR"), Path("R.TMR"), kRefineFactor);
    const TReliefHeader h = test::ReadHeaderBytes(Path("R.TMR"));
    EXPECT_EQ(+h.Rows, 16);
    EXPECT_EQ(+h.Columns, 16);
    // All cells are equal, so interpolation must return 100 everywhere, including the edges.
    EXPECT_EQ(test::ReadReliefCells(Path("R.TMR")), std::vector<int16_t>(256, 100));
    EXPECT_FALSE(test::PosixFileExists(Path(kRefineWorkFile)));
}

class ReliefReduceDialogTest : public test::ScriptedViewTest {};

TEST_F(ReliefReduceDialogTest, TheDialogsReduceTheWorkingReliefOrLeaveItAtFactorOne) {
    struct Case {
        bool byCellSize;
        const char* typed;
        int columns;
    };
    const Case cases[] = {
        {false, "50", 5},
        {false, "100", 10},  // 100 %: nothing
        {true, "0.25", 4},   // from 0.1 mm: factor 0.4
        {true, "0.1", 10},   // the present cell size: factor 1 is not below 0.995
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TMemoryRelief r = Numbered(10, 10, 0.1f);
        // The dialogs take no path: they work on the working relief, which is therefore written
        // anew for each case at 10 x 10 cells of 0.1 mm.
        test::WriteReliefFile(Path("RELAR0.TMR"), r.Header, r.Raw);
        platform::script::SetDeliverOnWait(true);
        platform::script::TypeText(c.typed);
        platform::script::TypeChar('\r');
        if (c.byCellSize)
            RunReduceToCellSize();
        else
            RunReduceByPercent();
        const TReliefHeader h = test::ReadHeaderBytes(Path("RELAR0.TMR"));
        EXPECT_EQ(+h.Columns, c.columns);
        EXPECT_EQ(+h.Rows, c.columns);
        // The width stays 1 mm whichever way the factor was given: 5 x 0.2, 4 x 0.25 or 10 x 0.1.
        EXPECT_NEAR(h.CellSizeX * static_cast<float>(h.Columns), 1.0f, 1e-5);
        // Input left over from one case must not reach the dialog of the next.
        test::DrainScript();
    }
}

TEST_F(ReliefReduceDialogTest, TheStepsDialogMapsTheWorkingReliefOntoTheTypedNumberOfSteps) {
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(1, 5, 0, 1000), {0, 1, 499, 501, 1000});
    platform::script::SetDeliverOnWait(true);
    platform::script::TypeText("3");
    platform::script::TypeChar('\r');
    RunReliefStepsDialog();
    // With 3 steps a height becomes its share of the span times 2, rounded: 499 gives 0.998 and
    // 501 gives 1.002, both step 1.
    EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.TMR")), (std::vector<int16_t>{0, 0, 1, 1, 2}));
    EXPECT_EQ(test::ReadHeaderBytes(Path("RELAR0.TMR")).MaxRaw, 2);
    // The relief as it was before the mapping is kept in the .BAK file.
    EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.BAK")), (std::vector<int16_t>{0, 1, 499, 501, 1000}));
    // A float working relief is refused with a message and stays as it is.
    test::WriteFloatReliefFile(Path("RELAR0.TMR"), test::FloatReliefHeader(1, 2, 0, 9), {0.0f, 9.0f});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
    platform::script::PushBoxAnswer(platform::IDOK);
    // The function is called directly with the number of steps, so the answer queued above is for
    // the message box alone.
    ReduceReliefSteps(3);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), before);
    ASSERT_FALSE(platform::script::BoxesShown().empty());
    // The text is in a single-byte code page, hence the escapes. They end where they should
    // because the letters after them, r and k, are not hexadecimal digits.
    EXPECT_EQ(platform::script::BoxesShown().back().text, "Nicht f\xfcr Flie\xdfkomma-Reliefs!");
}

TEST(ReliefSteps, HeightsAreMappedOntoNStepsAndEmptyOrFlatReliefsStay) {
    struct Case {
        int32_t n;
        std::vector<int16_t> want;
        int16_t maxRaw;
    };
    // Two steps put the boundary at the middle of the span, so 499 falls to 0 and 501 rises to 1.
    // A span of 1000 has 1001 distinct heights, and asking for 5000 steps does not stretch it.
    // Empty cells pass through unmapped and do not count for MaxRaw.
    const Case cases[] = {
        {3, {0, 0, 1, 1, 2, E}, 2},
        {2, {0, 0, 0, 1, 1, E}, 1},
        {5000, {0, 1, 499, 501, 1000, E}, 1000},  // n above the span + 1 keeps every value
    };
    for (const Case& c : cases) {
        TMemoryRelief r;
        r.Header = test::Relief16Header(1, 6, 0, 1000);
        r.Raw = {0, 1, 499, 501, 1000, E};
        ASSERT_TRUE(MapReliefSteps(r, c.n));
        EXPECT_EQ(r.Raw, c.want) << c.n;
        EXPECT_EQ(r.Header.MaxRaw, c.maxRaw);
    }
    // With MinRaw equal to MaxRaw there is no span to divide into steps, so the function returns
    // false and leaves the cells alone.
    TMemoryRelief flat;
    flat.Header = test::Relief16Header(1, 3, 7, 7);
    flat.Raw = {7, 7, E};
    EXPECT_FALSE(MapReliefSteps(flat, 3));
    EXPECT_EQ(flat.Raw, (std::vector<int16_t>{7, 7, E}));
}

}  // namespace
}  // namespace zevo
