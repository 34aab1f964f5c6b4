/*
 * Checks a surface that rises from a closed boundary to a crest curve, first at single cells, then
 * over a raster, and finally through the record files of crest objects. The geometry tests share a
 * 60 x 20 rectangle, a crest along its middle and a profile running from 0 to 1, so a height is
 * simply the share of the way from boundary to crest. TCrestSurface answers for one position,
 * while FillCrestSurfaceRaster writes raw heights into a raster held in memory. One test compares
 * that raster with distances from Shapely and therefore needs Python with numpy and shapely.
 */
#include "reliefpatterns/CrestCurveSurfaceTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// Both ends count: 61 x 21 cells of size 1 reach from 0 to 60 and from 0 to 20, so the rectangle's
// sides fall on the outermost cells.
constexpr uint16_t kColumns = 61, kRows = 21;

TReliefWork EmptyRaster() {
    TReliefWork r;
    r.Header = test::Relief16Header(kRows, kColumns);
    // With this step the profile's end height of 1 is stored as raw 1000.
    r.Header.ZStep = 0.001f;
    // Cells must have its final size before the row pointers are taken, because a later resize
    // could move the storage and leave RowTable pointing at freed memory.
    r.Cells.assign(size_t{kColumns} * kRows, -32767);
    for (uint16_t i = 0; i < kRows; ++i) r.RowTable.push_back(r.Cells.data() + size_t{i} * kColumns);
    return r;
}

// Height = distance over a length of 1, end height 1.
std::unique_ptr<TProfileTable> Linear() {
    auto t = std::make_unique<TProfileTable>();
    const TProfilePoint points[] = {{11, 0, 0}, {10, 1, 1}};
    ResampleProfile(points, 2, *t, 1, 1);
    return t;
}

// A plain 2D line along the middle of the 60 x 20 rectangle.
const std::vector<TVectorRecord> kCrest = {{11, 5, 10, 0}, {10, 55, 10, 0}};

class CrestCurveSurfaceToolTest : public test::ProgramFolderTest {};

TEST_F(CrestCurveSurfaceToolTest, CellsOnAPlainCrestGetTheEndHeightAndOnTheBoundaryTheStart) {
    const auto profile = Linear();
    const TCrestSurface surface(test::RectangleContour(0, 0, 60, 20), kCrest);
    // At x = 30 the crest and the nearest side lie on one vertical line, so one expected value
    // serves the three methods: at y = 5 it is 5 / (5 + 5) = 0.5.
    for (int method : {1, 2, 3}) {
        EXPECT_FLOAT_EQ(surface.CrestCellHeight(30, 10, method, *profile), profile->EndHeight) << method;
        EXPECT_NEAR(surface.CrestCellHeight(30, 0, method, *profile), 0.0f, 2e-4) << method;
        // Half way between the long side and the crest.
        EXPECT_NEAR(surface.CrestCellHeight(30, 5, method, *profile), 0.5f, 1e-3) << method;
    }
    // Height factors of 2 along the crest double the heights.
    const TCrestSurface doubled(test::RectangleContour(0, 0, 60, 20),
                                {{11, 5, 10, 0}, {12, 5, 10, 2}, {12, 55, 10, 2}});
    EXPECT_NEAR(doubled.CrestCellHeight(30, 5, 2, *profile), 1.0f, 2e-3);
}

TEST_F(CrestCurveSurfaceToolTest, StepThreeComputesEveryThirdColumnAndTheSpanEnds) {
    TReliefWork raster = EmptyRaster();
    ASSERT_TRUE(
        FillCrestSurfaceRaster(test::RectangleContour(0, 0, 60, 20), kCrest, 2, *Linear(), 0.0f, 3, false, raster));
    const int16_t* row = raster.RowTable[7];
    for (int c = 0; c < kColumns; ++c) {
        // Columns 0 and 60 are multiples of 3 anyway, so the extra cells at the span ends show in
        // columns 1 and 59, while 2 and 58 must stay empty.
        const bool computed = c % 3 == 0 || c <= 1 || c >= 59;
        EXPECT_EQ(row[c] != -32767, computed) << "column " << c;
    }
}

// Method 2 on a 60 x 20 rectangle with its crest along the middle is the roof that numpy
// computes from Shapely's distances to the boundary and to the crest.
TEST_F(CrestCurveSurfaceToolTest, MethodTwoIsTheRoofOfShapelyDistances) {
    // The packages are tried first, so a missing one stops the test with its own message instead
    // of looking like a wrong surface.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import numpy, shapely"});
    ASSERT_EQ(probe.exitCode, 0) << "python3-numpy or python3-shapely is missing: " << probe.output;
    TReliefWork raster = EmptyRaster();
    ASSERT_TRUE(
        FillCrestSurfaceRaster(test::RectangleContour(0, 0, 60, 20), kCrest, 2, *Linear(), 0.0f, 1, false, raster));
    std::ostringstream out;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) out << raster.RowTable[static_cast<size_t>(r)][c] << ' ';
        out << '\n';
    }
    test::WriteFileText(Path("raster.txt"), out.str());
    // The script takes d1 / (d1 + dc) and rounds it down to one of the 9999 profile steps. Cell
    // (30, 5) gives 0.5, then 4999 / 9999, and so raw 500. The outermost cells are left out of the
    // comparison, and one raw step of difference is allowed.
    test::WriteFileText(Path("check.py"), R"(import sys
import numpy as np
from shapely.geometry import LineString, Point, Polygon
got = np.loadtxt(sys.argv[1], dtype=np.int64)
boundary = Polygon([(0, 0), (60, 0), (60, 20), (0, 20)]).exterior
crest = LineString([(5, 10), (55, 10)])
d1 = np.array([[boundary.distance(Point(c, r)) for c in range(61)] for r in range(21)])
dc = np.array([[crest.distance(Point(c, r)) for c in range(61)] for r in range(21)])
ratio = np.where(d1 + dc > 0, d1 / np.maximum(d1 + dc, 1e-12), 0)
want = np.rint(np.where(ratio >= 1, 1.0, np.floor(ratio * 9999) / 9999) / 0.001).astype(np.int64)
inner = (slice(1, 20), slice(1, 60))
diff = np.abs(got[inner] - want[inner])
assert diff.max() <= 1, (diff.max(), np.argwhere(diff > 1)[:5])
)");
    const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("raster.txt")});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(CrestCurveSurfaceToolTest, APlainLineBecomesACrestOfFactorOne) {
    test::WriteRecordFile(Path("line.TMP"), {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 20, 5, 0}});
    MakeCrestCurveFile(Path("line.TMP"), Path("crest.TMP"));
    const std::vector<TVectorRecord> crest = test::ReadRecordFile(Path("crest.TMP"));
    // Three records become four, because the start point is written twice: once as the contour
    // start and once as the first crest point.
    ASSERT_EQ(crest.size(), 4u);
    EXPECT_EQ(crest[0].Op, op::ContourStart);
    for (size_t i = 1; i < crest.size(); ++i) {
        EXPECT_EQ(crest[i].Op, op::Point3D);
        // The unary plus hands the macro a copy of the float, not a reference to the record's
        // field.
        EXPECT_EQ(+crest[i].Z, 1.0f);
    }
    EXPECT_EQ(+crest[1].X, 0.0f);
    EXPECT_EQ(+crest[3].X, 20.0f);
}

// An edited object replaces the whole stored object, also past its first 5000 records, and
// the objects behind it stay.
TEST_F(CrestCurveSurfaceToolTest, WritingBackReplacesTheWholeObject) {
    ReliefObjectFileName = "OBJECTS.TMP";
    // The start records carry different Z values, 7 and 8, and the edited copy keeps the 7 while
    // its Y values and its length change.
    std::vector<TVectorRecord> first = {{11, 0, 0, 7}}, second = test::RectangleContour(100, 100, 110, 110);
    second[0].Z = 8;
    for (int i = 0; i < 6000; ++i) first.push_back({10, static_cast<float>(i), 1, 0});
    std::vector<TVectorRecord> store = first;
    store.insert(store.end(), second.begin(), second.end());
    test::WriteRecordFile(Path("OBJECTS.TMP"), store);
    std::vector<TVectorRecord> edited = first;
    // The edited object has 6002 records against 6001 stored, so the second object has to move by
    // one record and cannot just stay in place.
    edited.push_back({12, 1, 2, 2.5f});
    for (TVectorRecord& r : edited) r.Y = r.Y + 1;
    test::WriteRecordFile(Path("edited.TMP"), edited);
    WriteBackCrestObject(Path("edited.TMP"));
    std::vector<TVectorRecord> want = edited;
    want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("OBJECTS.TMP"))), test::RecordBytes(want));
}

}  // namespace
}  // namespace zevo
