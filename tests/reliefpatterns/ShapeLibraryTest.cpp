/*
 * Checks the shape builders against worked coordinates and the stamps that turn shapes into relief
 * heights. A builder fills a record list and a count, where op 11 starts a stroke and op 10
 * continues it, and TransformShapeRecords turns and scales such records in place about a centre.
 * The stamps write into a small raster in memory filled with -32767, so a cell above that value
 * counts as raised, and CellAt and RaisedCells measure the result. Body and outline stamps also
 * leave their contour in kActiveObjectsFile, which is read back.
 */
#include "reliefpatterns/ShapeLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/WorkFiles.h"
#include "ui/PictureArchive.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr float kCell = 0.05f;
// 160 steps of 0.05 mm make the 8 mm, which puts the centre (4, 4) exactly on cell 80 in both
// directions.
constexpr uint16_t kCells = 161;  // 8 x 8 mm around (4, 4)

TReliefWork EmptyRaster() {
    TReliefWork r;
    r.Header = test::Relief16Header(kCells, kCells);
    r.Header.CellSizeX = r.Header.CellSizeY = kCell;
    r.Header.ZStep = 0.001f;
    r.Cells.assign(size_t{kCells} * kCells, -32767);
    // The row pointers point into Cells, so they are taken after the assign, and Cells must not be
    // resized or reallocated while RowTable is in use.
    for (uint16_t i = 0; i < kCells; ++i) r.RowTable.push_back(r.Cells.data() + size_t{i} * kCells);
    return r;
}

// Takes the cell nearest to a point in mm, with row 0 at y = 0; 5.1 gives index 102. There is no
// range check, so both coordinates must stay within 0 to 8.
int16_t CellAt(const TReliefWork& r, float x, float y) {
    return r.RowTable[static_cast<size_t>(std::lround(y / kCell))][static_cast<size_t>(std::lround(x / kCell))];
}

// The raised cells of a raster and the largest distance of one from (cx, cy).
int RaisedCells(const TReliefWork& r, float cx, float cy, float& reach) {
    int n = 0;
    // Reset here, so one variable can serve several calls; it stays 0 when nothing is raised. The
    // distance is in mm.
    reach = 0;
    for (uint16_t row = 0; row < kCells; ++row)
        for (uint16_t c = 0; c < kCells; ++c)
            if (r.RowTable[row][c] > -32767) {
                ++n;
                reach = std::max(reach, std::hypot(c * kCell - cx, row * kCell - cy));
            }
    return n;
}

// A profile rising linearly to 0.5 mm over 0.3 mm.
const std::vector<TProfilePoint> kProfile = {{11, 0, 0.5f}, {10, 0.3f, 0}};

// One expected record. A case lists only the leading records it wants compared, so a shape may
// have more of them.
struct Expected {
    uint8_t Op;
    float X, Y;
};

TEST(ShapeLibraryTest, LineShapesAreTheirStrokes) {
    struct Case {
        const char* Name;
        int16_t Shape;
        float X, Y, Size;
        std::vector<Expected> Records;
    };
    // The expected points follow from centre and size: the bar at (10, 10) with size 2 runs from
    // 12 to 8 in X, and the T of size 3 reaches two thirds of its size, 2, from its centre.
    const Case cases[] = {
        {"bar", 1, 10, 10, 2, {{11, 12, 10}, {10, 8, 10}}},
        {"rising diagonal keeps the half length", 3, 0, 0, 1, {{11, 0.7071f, 0.7071f}, {10, -0.7071f, -0.7071f}}},
        {"letter T at double size", 11, 0, 0, 3, {{11, -2, 2}, {10, 2, 2}, {11, 0, 2}, {10, 0, -2}}},
        {"chevron", 32, 1, 1, 3, {{11, 0, 3}, {10, 2, 1}, {10, 0, -1}}},
        {"hexagon is 1.778 s wide", 24, 0, 0, 0.9f, {{11, -0.4f, 0.72f}, {10, 0.4f, 0.72f}, {10, 0.8f, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<TVectorRecord> records;
        // Starting at -1 makes a builder that leaves the count untouched fail the size check
        // below, before any record is read.
        int32_t count = -1;
        BuildLineShape(c.Shape, records, count, c.X, c.Y, c.Size, c.Size);
        ASSERT_GE(count, static_cast<int32_t>(c.Records.size())) << c.Name;
        for (size_t i = 0; i < c.Records.size(); ++i) {
            // The unary plus hands the check a temporary value instead of a reference to the
            // record's field.
            EXPECT_EQ(+records[i].Op, c.Records[i].Op) << c.Name << " record " << i;
            EXPECT_NEAR(+records[i].X, c.Records[i].X, 1e-4) << c.Name << " record " << i;
            EXPECT_NEAR(+records[i].Y, c.Records[i].Y, 1e-4) << c.Name << " record " << i;
        }
    }
}

TEST(ShapeLibraryTest, CirclesAndDotsOfTheLineFamily) {
    std::vector<TVectorRecord> records;
    int32_t count = 0;
    BuildLineShape(28, records, count, 5, 5, 2, 2);  // circle of radius 2 x 2 x 0.707 and the centre dot
    ASSERT_GT(count, 10);
    // Stops before the last two records, which are the centre dot and not on the circle.
    for (int32_t i = 0; i + 2 < count; ++i)
        EXPECT_NEAR(std::hypot(+records[i].X - 5, +records[i].Y - 5), 2.828f, 2e-3) << i;
    EXPECT_EQ(+records[count - 2].Op, 11);
    EXPECT_EQ(+records[count - 1].Op, 10);
    EXPECT_EQ(+records[count - 1].X, 5);
    BuildLineShape(31, records, count, 0, 0, 1, 1);  // eight dots on the circle of shape 27
    ASSERT_EQ(count, 16);
    // A dot is a stroke of no length, an op 11 and an op 10 record on the same point, so eight
    // dots take 16 records.
    for (int32_t i = 0; i < count; i += 2) {
        EXPECT_EQ(+records[i].X, +records[i + 1].X);
        EXPECT_NEAR(std::hypot(+records[i].X, +records[i].Y), 0.6f, 1e-3);
    }
    // A number without line strokes sets the count to 0, here from the 16 left by shape 31.
    for (int16_t none : {0, 35, 36}) {
        BuildLineShape(none, records, count, 0, 0, 1, 1);
        EXPECT_EQ(count, 0) << none;
    }
}

TEST(ShapeLibraryTest, OutlineShapesCloseAndHaveTheirCorners) {
    struct Case {
        int16_t Shape;
        int32_t Records;
    };
    // A closed outline repeats its first point as its last record, so the count is one more than
    // the corners: 4 records are a triangle, 21 have 20 corners.
    for (const Case& c : {Case{0, 5}, Case{1, 4}, Case{5, 8}, Case{8, 11}, Case{9, 7}, Case{16, 21}}) {
        std::vector<TVectorRecord> records;
        int32_t count = 0;
        BuildOutlineShape(c.Shape, records, count, 1, 2, 3, 3);
        ASSERT_EQ(count, c.Records) << c.Shape;
        EXPECT_EQ(+records[0].Op, 11);
        EXPECT_NEAR(+records[count - 1].X, +records[0].X, 1e-4) << c.Shape;
        EXPECT_NEAR(+records[count - 1].Y, +records[0].Y, 1e-4) << c.Shape;
    }
    // The star of three points: tips at the size, notches at a third of it.
    std::vector<TVectorRecord> star;
    int32_t count = 0;
    BuildOutlineShape(9, star, count, 0, 0, 3, 3);
    // Even records are tips and odd ones notches; the closing record, number 6, falls on a tip
    // again.
    for (int32_t i = 0; i < count; ++i)
        EXPECT_NEAR(std::hypot(+star[i].X, +star[i].Y), i % 2 == 1 ? 1.0f : 3.0f, 1e-4) << i;
    // Another number leaves the count alone.
    count = 77;
    // Unlike BuildLineShape, which sets 0, the outline builder does not touch the count for this
    // number, so a caller has to initialise it.
    BuildOutlineShape(19, star, count, 0, 0, 3, 3);
    EXPECT_EQ(count, 77);
}

TEST(ShapeLibraryTest, TheRingHasAnInnerCircleOfTwoThirdsTheSize) {
    std::vector<TVectorRecord> records;
    int32_t count = 0;
    BuildOutlineShape(18, records, count, 4, 4, 3, 3);
    int starts = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Counted before the distance check, so the record that starts the inner circle is already
        // measured against radius 2.
        if (records[i].Op == 11) ++starts;
        EXPECT_NEAR(std::hypot(+records[i].X - 4, +records[i].Y - 4), starts == 1 ? 3.0f : 2.0f, 2e-3) << i;
    }
    EXPECT_EQ(starts, 2);
}

TEST(ShapeLibraryTest, ScaleZeroCollapsesOntoTheCentreAndTheAngleTurnsCounterClockwise) {
    std::vector<TVectorRecord> records;
    int32_t count = 0;
    BuildLineShape(7, records, count, 3, 4, 2, 2);
    // With both scales 0 the angle of 1 has no effect, and every record lands on the centre (3,
    // 4).
    TransformShapeRecords(records.data(), count, 3, 4, 1.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_NEAR(+records[i].X, 3, 1e-5);
        EXPECT_NEAR(+records[i].Y, 4, 1e-5);
    }
    BuildLineShape(1, records, count, 0, 0, 2, 2);
    TransformShapeRecords(records.data(), count, 0, 0, std::numbers::pi_v<float> / 2, 1.0f, 1.0f);
    EXPECT_NEAR(+records[0].X, 0, 1e-5);
    EXPECT_NEAR(+records[0].Y, 2, 1e-5);  // (2, 0) turned a quarter left
}

// The stamps leave files in the program folder, so these tests need the fixture that provides one.
class ShapeStampTest : public test::ProgramFolderTest {};

TEST_F(ShapeStampTest, ALineShapeOfScaleZeroStampsOneDiscAndShape35Nothing) {
    TReliefWork r = EmptyRaster();
    // Scale 0 shrinks the strokes to a point, so only the profile around it remains: 0.5 mm high
    // in the middle and gone at 0.3 mm. One cell is allowed on top for the raster, so the reach
    // stays within 0.35 mm.
    StampLineShape(7, kProfile.data(), 2, 4, 4, 2, 0, 0.0f, 1, 0, 0, r);
    float reach = 0;
    EXPECT_GT(RaisedCells(r, 4, 4, reach), 0);
    EXPECT_LE(reach, 0.3f + kCell);
    EXPECT_NEAR(CellAt(r, 4, 4) * 0.001f, 0.5f, 0.002f);
    TReliefWork empty = EmptyRaster();
    StampLineShape(35, kProfile.data(), 2, 4, 4, 2, 0, 1, 1, 0, 0, empty);
    EXPECT_EQ(RaisedCells(empty, 4, 4, reach), 0);
}

TEST_F(ShapeStampTest, BodyShapeOneIsAHalfEllipsoidOnTheBaseAndIgnoresTheAngle) {
    TReliefWork a = EmptyRaster(), b = EmptyRaster();
    StampBodyShape(1, 1, 0, 4, 4, 1.0f, 0.0f, 2.0f, 1.0f, 0.5f, a);
    StampBodyShape(1, 1, 0, 4, 4, 1.0f, 1.3f, 2.0f, 1.0f, 0.5f, b);
    // The radii differ, 2 in X and 1 in Y, so a turn by 1.3 would change the cells if the angle
    // were used.
    EXPECT_EQ(a.Cells, b.Cells);
    // rX 2, rY 1, height 0.999 on the base 0.5.
    EXPECT_NEAR(CellAt(a, 4, 4) * 0.001f, 1.499f, 0.001f);
    // Half way out the height is sqrt(1 - 0.25) = 0.866, less 0.001 and plus the base 0.5, which
    // gives 1.365 mm.
    const float z = std::sqrt(1.0f - 0.25f) - 0.001f + 0.5f;  // (1, 0) is half way out in X
    EXPECT_NEAR(CellAt(a, 5, 4) * 0.001f, z, 0.001f);
    // These two points tell the axes apart: 1.1 mm out in Y is beyond the radius 1, while 1.9 mm
    // out in X is still within the radius 2.
    EXPECT_EQ(CellAt(a, 4, 5.1f), -32767);
    EXPECT_GT(CellAt(a, 5.9f, 4), -32767);
}

TEST_F(ShapeStampTest, BodyAndOutlineShapesRaiseTheirAreaAndLeaveTheirContour) {
    for (int16_t shape = 2; shape <= 5; ++shape) {
        TReliefWork r = EmptyRaster();
        StampBodyShape(shape, 1, 0, 4, 4, 2.0f, 0.3f, 1, 1, 0, r);
        float reach = 0;
        EXPECT_GT(RaisedCells(r, 4, 4, reach), 50) << shape;
        // RaisedCells has set the reach in the check above. The limit is the size 2 plus one
        // percent and one cell, 2.07 mm.
        EXPECT_LE(reach, 2.0f * 1.01f + kCell) << shape;
        EXPECT_GT(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), 3u) << shape;
        EXPECT_EQ(CalcErrorCode, 0) << shape;
    }
    for (int16_t shape : {0, 5, 12, 18}) {
        TReliefWork r = EmptyRaster();
        SweepOutlineShape(shape, kProfile.data(), 2, 4, 4, 2.5f, 0.5f, 1, 1, 0, 0, r);
        float reach = 0;
        EXPECT_GT(RaisedCells(r, 4, 4, reach), 50) << shape;
        std::vector<TVectorRecord> built;
        int32_t count = 0;
        // Built again at the same centre and size for its record count alone; the sweep's angle of
        // 0.5 moves the points but does not change how many there are.
        BuildOutlineShape(shape, built, count, 4, 4, 2.5f, 2.5f);
        EXPECT_EQ(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), static_cast<size_t>(count)) << shape;
    }
}

TEST_F(ShapeStampTest, EveryCombinedNumberHasItsPreviewPictureInTheArchive) {
    for (int n = 1; n <= kCombinedShapes; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "fup%03d.gif", n);
        // Each turn extracts to the same preview.gif, so a failed extraction has to end the test
        // before the previous picture is read in its place.
        ASSERT_TRUE(ExtractArchivePicture(Path(kFormPictureArchive), name, Path("preview.gif"))) << name;
        const auto bytes = test::ReadFileBytes(Path("preview.gif"));
        // Guarantees that the four bytes compared next exist. GIF8 is the common start of the
        // GIF87a and GIF89a signatures, so either version passes.
        ASSERT_GT(bytes.size(), 6u) << name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "GIF8") << name;
    }
}

}  // namespace
}  // namespace zevo
