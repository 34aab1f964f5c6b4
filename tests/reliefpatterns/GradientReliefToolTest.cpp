/*
 * Checks the relief that slopes from a reference element on a contour to the contour itself. Most
 * tests start from a small closed contour, mark a point, a segment or a path on it as the
 * reference, split the marked object into contour and reference buffers and look at the computed
 * cells or heights. The markers have to be set before the split, because they are how the
 * reference is found in the record list. The later tests go through the work files instead:
 * storing an edited object among others, and recomputing a stored application by its property
 * number.
 */
#include "reliefpatterns/GradientReliefTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/RandomGenerator.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// Raw value of a cell without relief, used both to fill the raster and to recognise cells the
// computation left alone.
constexpr int16_t kEmpty = -32767;

// RowTable points into Cells, so Cells must have its final size before the table is built and must
// not be resized afterwards. Returning the local object by value keeps the vector's buffer and
// with it the row pointers; a plain copy would still point into its source.
TReliefWork Raster(uint16_t columns, uint16_t rows) {
    TReliefWork r;
    r.Header = test::Relief16Header(rows, columns);
    r.Cells.assign(size_t{rows} * columns, kEmpty);
    for (uint16_t i = 0; i < rows; ++i) r.RowTable.push_back(r.Cells.data() + size_t{i} * columns);
    return r;
}

// Five records for four corners: the last repeats the place of the first, which closes the
// contour.
std::vector<TVectorRecord> Square() {
    return {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}};
}

// The object comes in by value, so the caller's records stay as they were. LoadGradientBuffers has
// to run first, as it fills the two lists that the computation reads.
TReliefWork Gradient(std::vector<TVectorRecord> object, float refH, float contH) {
    std::vector<TVectorRecord> contour, reference;
    LoadGradientBuffers(object, refH, contH, contour, reference);
    TReliefWork r = Raster(11, 11);
    ComputeGradientRelief(r, contour, reference, refH, false);
    return r;
}

class GradientReliefToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The parameter store is loaded and the property file emptied for each test, so property
        // numbers do not depend on an earlier one.
        LoadParamStore();
        ResetPropertyFile();
    }
};

// Reference point at the lower left corner of a 10 mm square, refH 5, contH 0: every ray
// leaves through the far edges (x = 10 or y = 10), so h = 5 (1 - max(x, y) / 10); the
// cells on the far edges get 0 and stay empty. Rows are scanned a tenth of a cell above.
TEST_F(GradientReliefToolTest, CornerPointFallsLinearlyToTheTwoFarEdges) {
    std::vector<TVectorRecord> object = Square();
    ASSERT_TRUE(SetReferencePoint(object, 0));
    const TReliefWork r = Gradient(object, 5, 0);
    // Row 0 is scanned at y = 0.1, which gives 500 * (1 - 0.01) = 495 raw units of 0.01 mm; 490
    // leaves room for rounding.
    EXPECT_GE(r.RowTable[0][0], 490) << "5 mm at the corner, less a tenth of a cell of slope";
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(r.RowTable[static_cast<size_t>(row)][10], kEmpty) << "far edge x = 10, row " << row;
        for (int c = 0; c < 10; ++c) {
            // The larger coordinate decides which far edge the ray meets. Column 3 of row 7 gives
            // 500 * (1 - 7.1 / 10) = 145, column 9 of the same row 50.
            const double expected = 500 * (1 - std::max(c * 1.0, row + 0.1) / 10);
            EXPECT_NEAR(r.RowTable[static_cast<size_t>(row)][static_cast<size_t>(c)], expected, 1.0)
                << c << " " << row;
        }
    }
}

TEST_F(GradientReliefToolTest, EqualHeightsGiveAPlateau) {
    std::vector<TVectorRecord> object = Square();
    ASSERT_TRUE(SetReferenceVector(object, 2));
    const TReliefWork r = Gradient(object, 3, 3);
    int written = 0;
    for (int16_t v : r.Cells) {
        if (v == kEmpty) continue;
        EXPECT_EQ(v, 300);
        ++written;
    }
    // The loop skips empty cells, so without this count a raster with nothing written would pass.
    // The square covers about 100 of the 121 cells; 90 leaves the border cells open.
    EXPECT_GT(written, 90);
}

// Every reference kind and every place of the element on the contour: the markers wrap the
// chosen records, the contour stays closed and keeps its vertices.
TEST_F(GradientReliefToolTest, ReferenceItemsRestartTheContourAndWrapTheElement) {
    // Five corners and a closing record, so index 5 names the same place as index 0. The corner at
    // (5, 14) makes the outline unsymmetrical, which lets a wrong run show up in its coordinates.
    const std::vector<TVectorRecord> base = {
        {11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 5, 14, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}};
    // For kind 1, a is the chosen record; for kind 2, it is the end record of the segment, so a =
    // 3 means records 2 and 3. For kind 3 the path runs forward from a to b and may pass the
    // closing record: 4 to 2 visits 4, 0, 1 and 2, with the doubled place counted once.
    struct Case {
        const char* name;
        int kind;
        int32_t a, b;
        std::vector<std::pair<float, float>> run;  // places of the wrapped records
    } cases[] = {
        {"point at the start", 1, 0, 0, {{0, 0}}},
        {"point at the closing record", 1, 5, 0, {{0, 0}}},
        {"point inside", 1, 3, 0, {{5, 14}}},
        {"vector from the start", 2, 1, 0, {{0, 0}, {10, 0}}},
        {"vector to the closing record", 2, 5, 0, {{0, 10}, {0, 0}}},
        {"vector inside", 2, 3, 0, {{10, 10}, {5, 14}}},
        {"path forward", 3, 1, 3, {{10, 0}, {10, 10}, {5, 14}}},
        {"path across the start", 3, 4, 2, {{0, 10}, {0, 0}, {10, 0}, {10, 10}}},
        {"path from the start", 3, 0, 2, {{0, 0}, {10, 0}, {10, 10}}},
    };
    for (const Case& k : cases) {
        // Each case works on a fresh copy, as the setters rewrite the list in place.
        std::vector<TVectorRecord> r = base;
        const bool ok = k.kind == 1 ? SetReferencePoint(r, k.a)
                        : k.kind == 2 ? SetReferenceVector(r, k.a)
                                      : SetReferencePath(r, k.a, k.b);
        ASSERT_TRUE(ok) << k.name;
        ASSERT_EQ(r.size(), base.size() + 2) << k.name;
        // The kind follows from the number of wrapped records: 1 is a point, 2 a segment, and 3 or
        // more a path, hence the cap at 3.
        EXPECT_EQ(GradientReferenceKind(r), std::min<size_t>(k.run.size(), 3)) << k.name;
        size_t start = 0;
        while (start < r.size() && !(r[start].Op == 12 && r[start].Z == -1)) ++start;
        // Ensures that the opening marker was found and that the run and its closing marker fit
        // behind it, before the lines below index them.
        ASSERT_LT(start + k.run.size() + 1, r.size()) << k.name;
        for (size_t i = 0; i < k.run.size(); ++i) {
            EXPECT_EQ(float{r[start + 1 + i].X}, k.run[i].first) << k.name << " " << i;
            EXPECT_EQ(float{r[start + 1 + i].Y}, k.run[i].second) << k.name << " " << i;
        }
        EXPECT_EQ(int{r[start + 1 + k.run.size()].Op}, 12) << k.name;
        // Both markers have op 12; a Z of -1 opens the run and -2 closes it.
        EXPECT_EQ(float{r[start + 1 + k.run.size()].Z}, -2) << k.name;
        const std::vector<TVectorRecord> plain = WithoutMarkers(r);
        // Restarting the contour drops one closing record and adds another, so the count without
        // markers is unchanged.
        ASSERT_EQ(plain.size(), base.size()) << k.name;
        EXPECT_EQ(int{plain.front().Op}, 11) << k.name;
        EXPECT_EQ(float{plain.front().X}, float{plain.back().X}) << k.name;
        EXPECT_EQ(float{plain.front().Y}, float{plain.back().Y}) << k.name;
        EXPECT_EQ(int{r[0].Op}, 11) << k.name << ": no marker ahead of the start";
    }
}

// The grid's ray crossings give the heights of the pass over every segment, bit for bit.
TEST_F(GradientReliefToolTest, GridHeightsEqualTheFullScan) {
    // A fixed seed makes the sample places repeat, so a failing pair of coordinates can be looked
    // at again.
    SetRandomSeed(11);
    std::vector<TVectorRecord> object;
    for (int i = 0; i <= 300; ++i) {
        // A star with nine lobes, its radius running from 15 to 25 about (25, 25), so rays can
        // cross the outline several times. Taking i % 300 makes the last point exactly equal to
        // the first, which sin and cos of a full turn would not guarantee.
        const double a = 2 * 3.141592653589793 * (i % 300) / 300, rad = 20 + 5 * std::sin(a * 9);
        object.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(25 + rad * std::cos(a)),
                          static_cast<float>(25 + rad * std::sin(a)), 0});
    }
    ASSERT_TRUE(SetReferencePath(object, 40, 60));
    std::vector<TVectorRecord> contour, reference;
    LoadGradientBuffers(object, 4, 1, contour, reference);
    const GradientField field(contour, reference, 4);
    for (int k = 0; k < 3000; ++k) {
        const double x = Random(5000) / 100.0, y = Random(5000) / 100.0;
        // Compared without tolerance on purpose: the grid may only choose which segments are
        // looked at, not change the arithmetic on them.
        ASSERT_EQ(field.HeightAt(x, y), field.HeightAtLinear(x, y)) << x << " " << y;
    }
}

// A re-edited object whose record count grew replaces its old copy whole: the object after
// it in the relief object file keeps every record.
TEST_F(GradientReliefToolTest, StoringAnEditedObjectReplacesItWhole) {
    ReliefObjectFileName = Path("Layer1.TMP");
    // Two objects with different numbers, 7 and 8, so that each can be told from the other in the
    // shared store.
    std::vector<TVectorRecord> a = test::SquareContour(0, 0, 10, 7), b = test::SquareContour(20, 0, 5, 8);
    std::vector<TVectorRecord> store = a;
    store.insert(store.end(), b.begin(), b.end());
    test::WriteRecordFile(Path("Layer1.TMP"), store);
    std::vector<TVectorRecord> edited = a;
    ASSERT_TRUE(SetReferenceVector(edited, 2));
    // Gives the first record the number of the stored object again, since the setter may have put
    // another record at the start.
    edited[0].Z = 7;
    test::WriteRecordFile(Path(kActiveObjectsFile), edited);
    StoreGradientObject();
    const std::vector<TVectorRecord> back = test::ReadRecordFile(Path("Layer1.TMP"));
    // The edited object is two records longer than its old copy. Writing it over the old place
    // would overwrite the first two records of b, and appending it would leave the old copy
    // behind; both fail here or in the loop.
    ASSERT_EQ(back.size(), edited.size() + b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(float{back[edited.size() + i].X}, float{b[i].X}) << i;
        EXPECT_EQ(float{back[edited.size() + i].Z}, float{b[i].Z}) << i;
    }
}

// The recompute of a stored application writes the relief; in float relief mode it leaves
// the relief as it is.
TEST_F(GradientReliefToolTest, RecomputeInFloatModeLeavesTheReliefUnchanged) {
    std::vector<TVectorRecord> object = Square();
    ASSERT_TRUE(SetReferencePoint(object, 2));
    test::WriteRecordFile(Path(kActiveObjectsFile), object);
    TGradientReliefProperty p;
    p.ReferenceHeight = 5;
    p.ContourHeight = 0;
    WriteToolProperty(Path(kActiveObjectsFile), p);
    int32_t n = 0;
    FindObjectProperty(Path(kActiveObjectsFile), 1, n);
    ASSERT_GT(n, 0);
    // Kept with the property number in it, so the second recompute starts from the same object
    // whatever the first leaves in the active file.
    const std::vector<TVectorRecord> tagged = test::ReadRecordFile(Path(kActiveObjectsFile));

    TReliefHeader fh = test::FloatReliefHeader(11, 11, 0, 0);
    const std::vector<float> flat(121, 0.0f);
    test::WriteFloatReliefFile(Path(kReliefWorkFile), fh, flat);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    FloatReliefMode = 1;
    RecomputeGradientRelief(n);
    // The mode is a global and has to be back at 0 before the 16-bit run below.
    FloatReliefMode = 0;
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);

    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(11, 11), std::vector<int16_t>(121, 0));
    test::WriteRecordFile(Path(kActiveObjectsFile), tagged);
    RecomputeGradientRelief(n);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    ASSERT_EQ(cells.size(), 121u);
    // The same object and property now give more than 4 of the 5 mm, which shows that the
    // unchanged relief above came from the mode and not from an unusable setup.
    EXPECT_GT(*std::max_element(cells.begin(), cells.end()), 400);
}

}  // namespace
}  // namespace zevo
