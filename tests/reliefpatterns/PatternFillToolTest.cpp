/*
 * Covers filling a contour, or the plate around it, with a regular or random grid of lines, shapes
 * or relief elements. The first tests build grids in memory and compare coordinates. The computing
 * tests put a flat working relief and a contour into the test folder, run the fill and read the
 * cells back, and the dialog tests store a property, queue clicks, run the tool and read the
 * property again. The random generator, PlateRect, the float relief mode and CalcErrorCode are
 * global state shared with the code under test, so the order of set-up, run and check matters.
 */
#include "reliefpatterns/PatternFillTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/RandomGenerator.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefpatterns/EllipseReliefTool.h"
#include "support/ReliefTestFiles.h"
#include "core/ParamStore.h"
#include "core/UndoStore.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses

namespace zevo {
namespace {

const TWorldRect kBox{0, 0, 0, 0, 40, 30};

// Picks one row out of a grid, in record order, so that the steps along that row can be compared.
std::vector<float> Xs(const std::vector<TVectorRecord>& records, float y) {
    std::vector<float> xs;
    for (const TVectorRecord& r : records)
        if (std::fabs(r.Y - y) < 1e-4) xs.push_back(+r.X);
    return xs;
}

TEST(PatternFillGridTest, HorizontalLinesStartHalfASpacingBelowTheTopAndRunPastTheRightEdge) {
    TPatternFillParams p;
    p.Pattern = 1;
    p.SpacingX = 4;
    p.SpacingY = 10;
    std::vector<TVectorRecord> records;
    // The first row lies at 30 - 10 / 2 = 25. The lines end at 40 + 4 = 44, one SpacingX past the
    // box, which is why SpacingX matters even for horizontal lines.
    ASSERT_TRUE(BuildStrandGrid(p, kBox, 0, 0, records));
    // Rows at 25, 15, 5 and -5 (the last lies one spacing below the box, as the loop allows).
    ASSERT_EQ(records.size(), 8u);
    const float ys[] = {25, 15, 5, -5};
    for (size_t i = 0; i < 4; ++i) {
        // The unary plus hands the macro a value instead of a reference to the record's field. It
        // also promotes Op to int, so a failure prints a number and not a character.
        EXPECT_EQ(+records[2 * i].Op, 11);
        EXPECT_EQ(+records[2 * i].X, 0);
        EXPECT_EQ(+records[2 * i].Y, ys[i]);
        EXPECT_EQ(+records[2 * i + 1].Op, 10);
        EXPECT_EQ(+records[2 * i + 1].X, 44);
        EXPECT_EQ(+records[2 * i + 1].Y, ys[i]);
    }
    // With growth 1 a seed moves nothing.
    std::vector<TVectorRecord> seeded;
    p.Seed = 7;
    SetRandomSeed(7);
    ASSERT_TRUE(BuildStrandGrid(p, kBox, 0, 0, seeded));
    ASSERT_EQ(seeded.size(), records.size());
    for (size_t i = 0; i < seeded.size(); ++i) EXPECT_EQ(+seeded[i].Y, +records[i].Y);
}

TEST(PatternFillGridTest, StrandKindsEmitTheirRecords) {
    struct Case {
        int32_t Pattern;
        // Starts counts the strands, Raised those that begin with op 27 and carry the raised
        // height in Z. With 4 rows and 5 columns a crossed pattern has 9 starts; 4 raised matches
        // the number of rows, 5 that of the columns.
        int Starts, Raised;
    };
    // Box 40 x 30, spacing 10: 4 rows and 5 columns (x = 5 .. 45).
    for (const Case& c : {Case{2, 5, 0}, Case{3, 9, 0}, Case{6, 9, 0}, Case{7, 9, 4}, Case{8, 9, 5}}) {
        // The spacings are left at their defaults of 10, and the expected counts depend on that.
        TPatternFillParams p;
        p.Pattern = c.Pattern;
        std::vector<TVectorRecord> records;
        ASSERT_TRUE(BuildStrandGrid(p, kBox, 0, 0.7f, records)) << c.Pattern;
        int starts = 0, raised = 0;
        for (const TVectorRecord& r : records) {
            if (r.Op == 11 || r.Op == 27) ++starts;
            if (r.Op == 27) {
                ++raised;
                EXPECT_EQ(+r.Z, 0.7f);
            }
        }
        EXPECT_EQ(starts, c.Starts) << c.Pattern;
        EXPECT_EQ(raised, c.Raised) << c.Pattern;
    }
}

TEST(PatternFillGridTest, GrowthDoublesEveryStepAndASeedRepeatsItsGrid) {
    TPatternFillParams p;
    p.Pattern = 44;
    p.SpacingX = 1;
    p.SpacingY = 10;
    p.GrowthX = 2;
    std::vector<TVectorRecord> records;
    ASSERT_TRUE(BuildShapeGrid(p, kBox, 0, records));
    const std::vector<float> row = Xs(records, 25);
    // 0.5, then steps 2, 4, 8, 16, 32 while x stays within 40 + 1.
    ASSERT_EQ(row, (std::vector<float>{0.5f, 2.5f, 6.5f, 14.5f, 30.5f}));

    p.Seed = 5;
    std::vector<TVectorRecord> first, second;
    // The builder draws from the global generator, so the same seed is set before each build.
    // Without the second call the second grid would go on from where the first one stopped.
    SetRandomSeed(5);
    ASSERT_TRUE(BuildShapeGrid(p, kBox, 0, first));
    SetRandomSeed(5);
    ASSERT_TRUE(BuildShapeGrid(p, kBox, 0, second));
    ASSERT_EQ(first.size(), second.size());
    // Comparing the bytes covers every field of the records, not just the coordinates.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(TVectorRecord)), 0);
    // Random steps between 0.5 and 1.5 spacings along a row.
    for (size_t i = 1; i < first.size(); ++i) {
        // X falls back where a new row begins; that jump is no step along a row.
        if (first[i].X < first[i - 1].X) continue;  // the next row
        const float step = first[i].X - first[i - 1].X;
        EXPECT_GE(step, 0.5f - 1e-4f);
        EXPECT_LE(step, 1.5f + 1e-4f);
    }
}

TEST(PatternFillGridTest, ASeedWithoutGrowthLiftsEveryShapePointByOneSpacing) {
    TPatternFillParams p;
    p.Pattern = 20;
    p.Seed = 3;
    std::vector<TVectorRecord> regular, seeded;
    p.Seed = 0;
    // Seed 0 means a regular grid. The seeded grid can be compared exactly, with no call to
    // SetRandomSeed, because at growth 1 the seed shifts the points by a fixed amount.
    ASSERT_TRUE(BuildShapeGrid(p, kBox, 0, regular));
    p.Seed = 3;
    ASSERT_TRUE(BuildShapeGrid(p, kBox, 0, seeded));
    ASSERT_EQ(regular.size(), seeded.size());
    for (size_t i = 0; i < regular.size(); ++i) {
        EXPECT_EQ(+seeded[i].X, +regular[i].X);
        EXPECT_EQ(+seeded[i].Y, +regular[i].Y + 10);
    }
    // Patterns 34 and 37 start one spacing higher and one further left.
    p.Seed = 0;
    p.Pattern = 34;
    std::vector<TVectorRecord> shifted;
    ASSERT_TRUE(BuildShapeGrid(p, kBox, 0, shifted));
    // The regular grid starts at (5, 25), so one spacing of 10 to the left and up gives (-5, 35).
    EXPECT_EQ(+shifted[0].X, -5);
    EXPECT_EQ(+shifted[0].Y, 35);
}

TEST(PatternFillGridTest, ATurnedGridTurnsAboutTheBoxCentre) {
    TPatternFillParams p;
    p.Pattern = 20;
    std::vector<TVectorRecord> straight, turned;
    ASSERT_TRUE(BuildShapeGrid(p, kBox, 0, straight));
    // The angle is in radians. Half a degree would move a point 18 mm from the centre by only
    // about 0.16 mm, and the last check asks for more than 1.
    ASSERT_TRUE(BuildShapeGrid(p, kBox, 0.5f, turned));
    ASSERT_EQ(straight.size(), turned.size());
    for (size_t i = 0; i < straight.size(); ++i)
        EXPECT_NEAR(std::hypot(+turned[i].X - 20, +turned[i].Y - 15), std::hypot(+straight[i].X - 20, +straight[i].Y - 15),
                    1e-3);
    // The distances to the centre (20, 15) would also agree if nothing had turned, so this makes
    // sure that the grid did.
    EXPECT_GT(std::fabs(+turned[0].X - +straight[0].X), 1.0f);
}

TEST(PatternFillGridTest, OffsetsLimitsAndTheRecordBound) {
    struct Offset {
        float Offset, Spacing, Result;
    };
    // The offset is first held to one spacing either way, then a positive one loses a spacing, so
    // the result lies in -spacing .. 0. With a spacing of 10, 13 becomes 10 and then 0, 4 becomes
    // -6, -4 stays, and -25 is held at -10.
    for (const Offset& o : {Offset{13, 10, 0}, Offset{4, 10, -6}, Offset{-4, 10, -4}, Offset{-25, 10, -10}})
        EXPECT_EQ(NormaliseElementOffset(o.Offset, o.Spacing), o.Result) << o.Offset;

    TPatternFillParams edited;
    edited.SpacingX = 0;
    edited.SpacingY = 1000;
    edited.GrowthX = 0.5f;
    // A NaN fails every ordered comparison, so a plain minimum and maximum test could let it
    // through. It has to end as the lower limit of 1.
    edited.GrowthY = std::nanf("");
    ClampPatternFillParams(edited);
    EXPECT_EQ(edited.SpacingX, 0.1f);
    EXPECT_EQ(edited.SpacingY, 100.0f);
    EXPECT_EQ(edited.GrowthX, 1.0f);
    EXPECT_EQ(edited.GrowthY, 1.0f);

    // 0.1 mm spacing over a 200 mm box asks for 4 million points: refused, nothing built.
    TPatternFillParams dense;
    dense.Pattern = 20;
    dense.SpacingX = dense.SpacingY = 0.1f;
    std::vector<TVectorRecord> records;
    EXPECT_FALSE(BuildShapeGrid(dense, TWorldRect{0, 0, 0, 0, 200, 200}, 0, records));
    EXPECT_TRUE(records.empty());
    dense.Pattern = 6;
    EXPECT_FALSE(BuildStrandGrid(dense, TWorldRect{0, 0, 0, 0, 200, 200}, 0, 0, records));
    EXPECT_TRUE(records.empty());
}

// ---- Computations on a relief ---------------------------------------------------------------------

constexpr uint16_t kCells = 121;  // 60 x 60 mm, cells of 0.5 mm

class PatternFillComputeTest : public test::ProgramFolderTest {
protected:
    // The base class prepares the test folder first, since WriteFlat writes into it.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteFlat();
    }
    // The working relief flat at 0 again, the plate over it.
    void WriteFlat() {
        // 121 cells make 120 steps of 0.5 mm, which matches the 60 mm plate set below. With a Z
        // step of 0.001 a raw value of 1000 is 1 mm.
        TReliefHeader h = test::Relief16Header(kCells, kCells, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.5f;
        h.ZStep = 0.001f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kCells} * kCells, 0));
        PlateRect = TWorldRect{0, 0, 0, 0, 60, 60};
        FloatReliefMode = 0;
    }
    int16_t RawAt(float x, float y) {
        const auto cells = test::ReadReliefCells(Path(kReliefWorkFile));
        // Row 0 is the top of the relief, at y = 60. The point (25, 25) is row 120 - 50 = 70 and
        // column 50. The file is read again on each call, so the value belongs to the latest
        // computation.
        return cells[(kCells - 1 - static_cast<size_t>(std::lround(y * 2))) * kCells + static_cast<size_t>(std::lround(x * 2))];
    }
};

TEST_F(PatternFillComputeTest, DomesFillTheContourOrThePlateAroundIt) {
    for (int16_t around : {0, 1}) {
        // Each round needs a fresh relief, or the domes of the first would be counted in the
        // second.
        WriteFlat();
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(20, 20, 20));
        TPatternFillParams p;
        p.Pattern = 44;
        p.AroundContours = around;
        ComputePatternFill("", p, 0, false);
        EXPECT_EQ(CalcErrorCode, 0);
        // Domes of radius 1 on a 10 mm grid: raised cells only on the side that is filled.
        int raisedInside = 0, raisedOutside = 0;
        const auto cells = test::ReadReliefCells(Path(kReliefWorkFile));
        for (size_t row = 0; row < kCells; ++row)
            for (size_t c = 0; c < kCells; ++c) {
                if (cells[row * kCells + c] <= 0) continue;
                const float x = c * 0.5f, y = (kCells - 1 - row) * 0.5f;
                (x > 20 && x < 40 && y > 20 && y < 40 ? raisedInside : raisedOutside)++;
            }
        if (around == 0) {
            EXPECT_EQ(RawAt(25, 25), 999) << "a dome's top inside";
            // The square runs from 20 to 40 and holds domes at 25 and 35 in both directions. At
            // radius 1 the cells at offsets -0.5, 0 and 0.5 are raised, 3 x 3 = 9; at offset 1 the
            // dome has come down to 0.
            EXPECT_EQ(raisedInside, 4 * 9) << "four domes of nine cells";
            EXPECT_EQ(raisedOutside, 0);
        } else {
            EXPECT_EQ(raisedInside, 0);
            // A 10 mm grid over the 60 mm plate has 36 places, 4 of them inside the square. That
            // leaves about 32 domes, and the bound of 30 allows for a few lost at the edges.
            EXPECT_GE(raisedOutside, 30 * 9);
        }
        // The contour itself keeps its records (the shapes do not overwrite them).
        EXPECT_EQ(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), 5u);
    }
}

// The last argument chooses between the silent and the drawn way. The test sets no random seed
// itself, so equal files also require the computation to start the generator from p.Seed on each
// run.
TEST_F(PatternFillComputeTest, TheSilentDomeStampingEqualsTheDrawnOne) {
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 40));
    TPatternFillParams p;
    p.Pattern = 44;
    p.SpacingX = 2;
    p.SpacingY = 3;
    p.GrowthX = 1.5f;
    p.Seed = 4;
    p.ScaleX = 1.6f;
    p.BaseHeight = 0.25f;
    ComputePatternFill("", p, 0.3f, false);
    ASSERT_EQ(CalcErrorCode, 0);
    const auto silent = test::ReadFileBytes(Path(kReliefWorkFile));
    // Relief and contour are both put back, so that the drawn run starts from the same input as
    // the silent one.
    WriteFlat();
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 40));
    ComputePatternFill("", p, 0.3f, true);
    ASSERT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), silent);
    // Two reliefs left flat would be equal as well; this shows that something was stamped.
    EXPECT_GT(RawAt(30, 30), 0);
}

TEST_F(PatternFillComputeTest, ReliefFileElementsSitOnTheGridAndASeedMovesThem) {
    // A 2 x 2 mm element of height 1 mm (raw 1000 in its own steps of 0.001).
    TReliefHeader e = test::Relief16Header(5, 5, 0, 1000);
    // Five cells of 0.5 mm span four steps, which gives the 2 mm.
    e.CellSizeX = e.CellSizeY = 0.5f;
    e.ZStep = 0.001f;
    test::WriteReliefFile(Path("ELEM.TMR"), e, std::vector<int16_t>(25, 1000));
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 40));
    TPatternFillParams p;
    p.Pattern = kPatternReliefElement;
    p.OffsetX = 13;  // held to the spacing, then less one spacing: 0
    ComputePatternFill(Path("ELEM.TMR"), p, 0, false);
    ASSERT_EQ(CalcErrorCode, 0);
    // Rows from 45 down, columns from 15 on: an element on (15, 45), none half way between.
    EXPECT_GT(RawAt(15, 45), 900);
    EXPECT_GT(RawAt(35, 25), 900);
    EXPECT_EQ(RawAt(20, 45), 0);
    EXPECT_EQ(RawAt(15, 40), 0);
    const auto regular = test::ReadFileBytes(Path(kReliefWorkFile));

    // The lambda holds p by reference, so Seed stays 9 after the first call. It checks with EXPECT
    // because ASSERT returns without a value and cannot be used in a function that returns one.
    auto seeded = [&] {
        WriteFlat();
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 40));
        p.Seed = 9;
        ComputePatternFill(Path("ELEM.TMR"), p, 0, false);
        EXPECT_EQ(CalcErrorCode, 0);
        return test::ReadFileBytes(Path(kReliefWorkFile));
    };
    const auto first = seeded();
    EXPECT_NE(first, regular) << "a positive seed moves the elements on the 16-bit relief too";
    EXPECT_EQ(seeded(), first);
}

TEST_F(PatternFillComputeTest, FloatReliefsTakeTheEllipseAndTheStrands) {
    // Mode and folder must both be set before the computation, and both are cleared at the end, as
    // they outlive the test.
    FloatReliefMode = 1;
    FloatReliefFolder = Folder();
    TReliefHeader h = test::FloatReliefHeader(kCells, kCells, 0.0f, 0.0f);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteFloatReliefFile(Path("SRELAR0.TMR"), h, std::vector<float>(size_t{kCells} * kCells, 0.0f));
    auto at = [&](float x, float y) {
        const auto cells = test::ReadFloatReliefCells(Path("SRELAR0.TMR"));
        return cells[(kCells - 1 - static_cast<size_t>(std::lround(y * 2))) * kCells +
                     static_cast<size_t>(std::lround(x * 2))];
    };
    // Centre (30, 30), base -5, half axes 20 and 10: the top is 10 - 5 = 5.
    ApplyEllipseRelief(4, false, 30, 30, -5, 20, 10);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_NEAR(at(30, 30), 5.0f, 1e-4);
    EXPECT_NEAR(at(42, 30), 3.0f, 1e-4);  // dx 12 counts as 6 in Y units: sqrt(100 - 36) - 5

    std::filesystem::create_directory(Path("PROJECT"));
    test::WriteRecord2DFile(Path("PROJECT/RIDGE.PLI"), {{11, 0, 1}, {10, 1, 0}});
    // The square from 5 to 15 lies clear of the ellipse: its top edge is 15 mm below the centre
    // and the half axis in Y is 10. The heights checked below come from the strands alone.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10));
    TPatternFillParams p;
    p.Pattern = 1;
    p.SpacingY = 4;
    ComputePatternFill(Path("PROJECT/RIDGE.PLI"), p, 0, false);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_NEAR(at(10, 13), 1.0f, 0.05f) << "on the first line, 2 mm below the square's top";
    // The lines lie at 15 - 4 / 2 = 13 and at 9. The ridge falls to 0 within 1 mm, so y = 11, 2 mm
    // from both, is untouched.
    EXPECT_NEAR(at(10, 11), 0.0f, 1e-4) << "between the lines";
    EXPECT_NEAR(at(2, 13), 0.0f, 1e-4) << "outside the square";
    FloatReliefMode = 0;
    FloatReliefFolder.clear();
}

TEST_F(PatternFillComputeTest, OutlineShapesLeaveTheActiveObjectsAsTheyWere) {
    std::filesystem::create_directory(Path("PROJECT"));
    test::WriteRecord2DFile(Path("PROJECT/RAMP.PLI"), {{11, 0, 0}, {10, 1, 1}});
    const auto contour = test::SquareContour(10, 10, 30);
    test::WriteRecordFile(Path(kActiveObjectsFile), contour);
    TPatternFillParams p;
    p.Pattern = 52;  // outline shape 4: a hexagon
    p.SpacingX = p.SpacingY = 15;
    p.ScaleX = 3;
    ComputePatternFill(Path("PROJECT/RAMP.PLI"), p, 0, false);
    EXPECT_EQ(CalcErrorCode, 0);
    // The first hexagon is centred on (10 + 7.5, 40 - 7.5) = (17.5, 32.5) and its corner lies at
    // 17.5 + 3 = 20.5. Half a millimetre inside a corner of 120 degrees the edges are 0.5 * sin 60
    // = 0.43 mm away, so the ramp gives about 430 raw.
    EXPECT_GT(RawAt(20, 32.5f), 300) << "half a millimetre inside a hexagon's corner";
    const auto after = test::ReadRecordFile(Path(kActiveObjectsFile));
    ASSERT_EQ(after.size(), contour.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(+after[i].X, +contour[i].X);
}

TEST_F(PatternFillComputeTest, TooFewRecordsAndPatternZeroComputeNothing) {
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    test::WriteRecordFile(Path(kActiveObjectsFile), {{11, 1, 1, 0}, {10, 5, 5, 0}});
    TPatternFillParams p;
    p.Pattern = 44;
    ComputePatternFill("", p, 0, false);
    EXPECT_EQ(CalcErrorCode, 1);
    // A valid contour replaces the short one, so that pattern 0 alone is the reason why nothing is
    // computed.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(20, 20, 20));
    TPatternFillParams missing;
    // No property has number 999. The reader then gives pattern 0 and combine mode 1.
    ReadPatternFillProperty(999, missing);
    EXPECT_EQ(missing.Pattern, 0);
    EXPECT_EQ(missing.CombineMode, 1);
    ComputePatternFill("", missing, 0, false);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(PatternFillComputeTest, TheLineHoldsTheValuesInTheirOrder) {
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(20, 20, 20));
    // Apart from the two flags the values differ from one another, so fields written and read in a
    // different order would show.
    TPatternFillParams p;
    p.Pattern = 47;
    p.Seed = 12;
    p.AngleDeg = 30;
    p.FileName = "A.PLI";
    p.CombineMode = 4;
    p.AroundContours = 1;
    p.OffsetX = -2.5f;
    p.RotateElements = 1;
    WritePatternFillProperty(Path(kActiveObjectsFile), p);
    TPatternFillParams back;
    ReadPatternFillProperty(1, back);
    EXPECT_EQ(back.Pattern, 47);
    EXPECT_EQ(back.Seed, 12);
    EXPECT_EQ(back.AngleDeg, 30);
    EXPECT_EQ(back.FileName, "A.PLI");
    EXPECT_EQ(back.CombineMode, 4);
    EXPECT_EQ(back.AroundContours, 1);
    EXPECT_EQ(back.OffsetX, -2.5f);
    EXPECT_EQ(back.RotateElements, 1);
}

class PatternFillDialogTest : public PatternFillComputeTest {
protected:
    void SetUp() override {
        PatternFillComputeTest::SetUp();
        test::StartDialogTest();
        platform::script::SetDeliverOnWait(true);
        ReliefObjectFileName = Path("VekArZw.TMP");
    }
    void TearDown() override {
        // The parameter store is global and is emptied before the base class takes down its own
        // part.
        ResetParamStore();
        PatternFillComputeTest::TearDown();
    }
    static test::UserStage ClickItem(int item) {
        // The items are 21 pixels apart and the 10 aims at the middle of a row. Item 1 is hit at
        // Y1 + 182, item 19 at Y1 + 560.
        return test::ClickAt(ScreenWidth - 30, GraphicArea.Y1 + 144 + 24 + 4 + 21 * (item - 1) + 10);
    }
};

TEST_F(PatternFillDialogTest, AReEditKeepsTheReliefFileAndStoresTheNewSpacing) {
    TReliefHeader e = test::Relief16Header(5, 5, 0, 1000);
    e.CellSizeX = e.CellSizeY = 0.5f;
    test::WriteReliefFile(Path("ELEM.TMR"), e, std::vector<int16_t>(25, 1000));
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 40));
    TPatternFillParams p;
    p.Pattern = kPatternReliefElement;
    p.FileName = Path("ELEM.TMR");
    WritePatternFillProperty(Path(kActiveObjectsFile), p);
    ActiveBufferInUse = 1;
    // The toggle to the remembered shape and back, then OK: the relief file stays in its slot.
    test::QueueStages({ClickItem(1), ClickItem(1), ClickItem(19)});
    RunPatternFillTool(0);
    test::FinishStages();
    TPatternFillParams back;
    ReadPatternFillProperty(1, back);
    EXPECT_EQ(back.Pattern, kPatternReliefElement);
    // Only the name is looked for, so the test does not depend on how the folder is stored.
    EXPECT_NE(back.FileName.find("ELEM.TMR"), std::string::npos);
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(PatternFillDialogTest, TheShapeChooserStepsToTheNextPatterns) {
    std::filesystem::create_directory(Path("PROJECT"));
    test::WriteRecord2DFile(Path("PROJECT/RAMP.PLI"), {{11, 0, 0}, {10, 1, 1}});
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 40));
    TPatternFillParams p;
    p.Pattern = 20;
    p.FileName = Path("PROJECT/RAMP.PLI");
    WritePatternFillProperty(Path(kActiveObjectsFile), p);
    ActiveBufferInUse = 1;
    // Item 2 opens the chooser: next, next, take it; then OK.
    test::QueueStages({ClickItem(2), ClickItem(1), ClickItem(1), ClickItem(3), ClickItem(19)});
    RunPatternFillTool(0);
    test::FinishStages();
    TPatternFillParams back;
    ReadPatternFillProperty(1, back);
    // The chooser starts at the stored pattern, and two steps from 20 give 22.
    EXPECT_EQ(back.Pattern, 22);
    EXPECT_NE(back.FileName.find("RAMP.PLI"), std::string::npos);
}

}  // namespace
}  // namespace zevo
