/*
 * Runs the oblique plane tool on a small flat relief and reads the cells, message boxes and stored
 * files it leaves behind. A case writes a contour to the active objects file, then either applies
 * a plane through three or four points at once or stores the points as a property and recomputes
 * it. Both routes meet in the working relief file, where the cells inside the contour take the
 * plane's height. The recompute route also depends on RO000001.TMR, the stored result, so the
 * order of its calls decides whether a plane is merged or computed. The last case hands the relief
 * and objects files to a Python script that works out the same plane independently.
 */
#include "relieftools/ObliquePlaneTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kCells = 41;  // 40 mm of 1 mm cells, Z step 0.01

TVectorRecord Pt(float x, float y, float z) { return TVectorRecord{op::Point, x, y, z}; }

class ObliquePlaneToolTest : public test::ProgramFolderTest {
protected:
    // The property file is reset before each test, so the first property a test stores is number
    // 1, the number that RecomputeObliquePlane is called with.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        ResetPropertyFile();
        Relief(std::vector<int16_t>(size_t{kCells} * kCells, 0));
    }
    void Relief(const std::vector<int16_t>& cells) {
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kCells, kCells, 0, 1000), cells);
    }
    std::vector<int16_t> Cells() { return test::ReadReliefCells(Path(kReliefWorkFile)); }
    // Rows are stored top first while y counts from the bottom: (10, 20) is row 40 - 20 = 20, so
    // index 20 * 41 + 10 = 830.
    static size_t Index(int x, int y) { return size_t(kCells - 1 - y) * kCells + size_t(x); }
};

// Two points after the contour start make three records, which enclose no area. CalcErrorCode is
// back at 0 after the box, so the unchanged file bytes are what prove that nothing was merged.
TEST_F(ObliquePlaneToolTest, ThreeRecordsOrFewerAreRefusedWithTheWarningAndNothingIsMerged) {
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    test::WriteRecordFile(Path(kActiveObjectsFile), {TVectorRecord{op::ContourStart, 5, 5, 0}, Pt(20, 5, 0), Pt(5, 5, 0)});
    const size_t boxes = script::BoxesShown().size();
    // The answer has to be queued before the call, because the box is shown and answered inside
    // it.
    script::PushBoxAnswer(platform::IDOK);
    ApplyObliquePlane3(TPlanePoints{Pt(0, 40, 0), Pt(40, 40, 0), Pt(0, 0, 1), Pt(0, 0, 0)}, kCombineCopy, 'a', false);
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_EQ(script::BoxesShown().back().text, kTooFewRecordsText);
    EXPECT_EQ(CalcErrorCode, 0) << "shown and cleared";
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

// Seen from above, the three points lie on the diagonal x = y. Their heights fit a line, but
// infinitely many planes pass through it, so there is no single solution to write.
TEST_F(ObliquePlaneToolTest, PointsOnOneLineShowTheNoPlaneMessage) {
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 20));
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    ApplyObliquePlane3(TPlanePoints{Pt(0, 0, 0), Pt(10, 10, 1), Pt(20, 20, 2), Pt(0, 0, 0)}, kCombineCopy, 'a', false);
    EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ObliquePlaneToolTest, ARunOfOneColumnIsNotWrittenByTheThreePointKernel) {
    // A sliver 0.4 mm wide around x = 10: every run rounds to column 10 at both ends.
    test::WriteRecordFile(Path(kActiveObjectsFile),
                          {TVectorRecord{op::ContourStart, 9.8f, 5, 0}, Pt(10.2f, 5, 0), Pt(10.2f, 30, 0),
                           Pt(9.8f, 30, 0), Pt(9.8f, 5, 0)});
    ApplyObliquePlane3(TPlanePoints{Pt(0, 40, 3), Pt(40, 40, 3), Pt(0, 0, 3), Pt(0, 0, 0)}, kCombineCopy, 'a', false);
    ASSERT_EQ(CalcErrorCode, 0);
    for (int16_t v : Cells()) ASSERT_EQ(v, 0);
    // The same plane on a contour two columns wide is written.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::RectangleContour(9.8f, 5, 11.2f, 30));
    // Now the right edge, 11.2, rounds to column 11 while the left stays at 10, so each run has
    // two different ends. The 3 mm plane at a Z step of 0.01 gives raw 300 in both columns.
    ApplyObliquePlane3(TPlanePoints{Pt(0, 40, 3), Pt(40, 40, 3), Pt(0, 0, 3), Pt(0, 0, 0)}, kCombineCopy, 'a', false);
    EXPECT_EQ(Cells()[Index(10, 20)], 300);
    EXPECT_EQ(Cells()[Index(11, 20)], 300);
}

TEST_F(ObliquePlaneToolTest, AHeightFromTheReliefIsTakenAtComputeTimeAndFollowsTheRelief) {
    std::vector<int16_t> cells(size_t{kCells} * kCells, 0);
    // Raw 500 is 5 mm, placed exactly under P3.
    cells[Index(5, 5)] = 500;
    Relief(cells);
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(2, 2, 36));
    TObliquePlaneProperty p;
    p.CombineMode = kCombineCopy;
    // P3 carries a marker in Z instead of a height. The plane then falls from P3's height at y = 5
    // to 0 at y = 35; with 5 mm it is 2.5 mm, raw 250, half way at y = 20.
    SetPlanePoints(p, TPlanePoints{Pt(5, 35, 0), Pt(35, 35, 0), Pt(5, 5, kHeightFromRelief), TVectorRecord{}});
    WriteToolProperty(Path(kActiveObjectsFile), p);
    // The scan lines run a tenth of a cell above the row centres: 0.1 mm of a slope of
    // 1/6 is within 2 raw steps.
    RecomputeObliquePlane(1);
    ASSERT_EQ(CalcErrorCode, 0);
    EXPECT_NEAR(Cells()[Index(5, 5)], 500, 2) << "P3 took the relief's 5 mm";
    EXPECT_NEAR(Cells()[Index(20, 20)], 250, 2);
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));

    // With 2 mm under P3 a computed plane would give 100 at (20, 20), so reading 250 again proves
    // that the stored plane was copied in.
    cells[Index(5, 5)] = 200;
    Relief(cells);
    RecomputeObliquePlane(1);  // merges the stored result once more and drops it
    EXPECT_NEAR(Cells()[Index(20, 20)], 250, 2);
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR")));
    // The merge has just written the old plane over P3's cell as well. Without this rewrite the
    // fresh computation would read about 5 mm there and give 250 once more.
    Relief(cells);
    RecomputeObliquePlane(1);  // computes afresh on the changed relief
    EXPECT_NEAR(Cells()[Index(20, 20)], 100, 2);
}

TEST_F(ObliquePlaneToolTest, TogglingTheReferenceAndBackRestoresTheFirstThreePoints) {
    // The corners are not round numbers, so subtracting and adding them may cost the last bits of
    // a float. X and Y are therefore compared with a tolerance, while Z, which takes no part in
    // the shift, must match exactly.
    const TWorldRect box{0, 7.3f, 11.1f, 0, 30.7f, 29.9f};
    const TPlanePoints start{Pt(7.3f, 29.9f, 1), Pt(30.7f, 29.9f, 2), Pt(7.3f, 11.1f, 3), Pt(30.7f, 11.1f, 4)};
    TPlanePoints points = start;
    char letter = 'a';
    // Going to 'r' subtracts the box's lower left corner (7.3, 11.1): P3 lands on x = 0 and P1 on
    // y = 18.8.
    ToggleReference(points, letter, box);
    EXPECT_EQ(letter, 'r');
    EXPECT_FLOAT_EQ(+points[2].X, 0.0f);
    EXPECT_FLOAT_EQ(+points[0].Y, 29.9f - 11.1f);
    EXPECT_EQ(+points[3].X, 30.7f) << "P4 is never shifted";
    ToggleReference(points, letter, box);
    EXPECT_EQ(letter, 'a');
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(+points[i].X, +start[i].X) << i;
        EXPECT_FLOAT_EQ(+points[i].Y, +start[i].Y) << i;
        EXPECT_EQ(+points[i].Z, +start[i].Z) << i;
    }
}

// With the corner added, P1 to P3 stand at (10, 30), (30, 30) and (10, 10), which together with P4
// are the corners of the contour. The height falls from 4 mm at y = 10 to 0 at y = 30: 4 * 18 / 20
// = 3.6 mm at y = 12 and 0.4 mm at y = 28.
TEST_F(ObliquePlaneToolTest, FourPointsInterpolateAlongTheEdgesAndTheRelativeReferenceShiftsAsShown) {
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
    // P1 .. P3 relative to the box corner (10, 10); P4 absolute.
    ApplyObliquePlane4(TPlanePoints{Pt(0, 20, 0), Pt(20, 20, 0), Pt(0, 0, 4), Pt(30, 10, 4)}, kCombineCopy, 'r', false);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = Cells();
    EXPECT_NEAR(cells[Index(20, 12)], 360, 2) << "2 mm above the lower edge of height 4";
    EXPECT_NEAR(cells[Index(15, 28)], 40, 2);
    EXPECT_EQ(cells[Index(5, 5)], 0);
}

TEST_F(ObliquePlaneToolTest, OnTheFloatReliefThePlaneIsWrittenInMillimetres) {
    test::WriteFloatReliefFile(GetFloatReliefPath(), test::FloatReliefHeader(kCells, kCells, 0, 0),
                               std::vector<float>(size_t{kCells} * kCells, 0.0f));
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 30));
    FloatReliefMode = 1;
    ApplyObliquePlane3(TPlanePoints{Pt(0, 40, 4), Pt(40, 40, 4), Pt(0, 0, 4), Pt(0, 0, 0)}, kCombineCopy, 'a', false);
    // Switched back before the first assertion, since a failing ASSERT leaves the test at once and
    // would skip the reset.
    FloatReliefMode = 0;
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<float> cells = test::ReadFloatReliefCells(GetFloatReliefPath());
    EXPECT_FLOAT_EQ(cells[Index(20, 20)], 4.0f);
    EXPECT_FLOAT_EQ(cells[Index(2, 2)], 0.0f);
}

// The plane through heights 0, 2 and 5 at three corners, inside a square with a square
// hole, checked cell by cell against numpy's plane and Shapely's even-odd inside test.
TEST_F(ObliquePlaneToolTest, APlaneInsideAContourWithAHoleMatchesNumpyAndShapely) {
    // Imports both libraries first, so that a missing one is reported as such and not as a wrong
    // plane.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import numpy, shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without numpy or shapely: " << probe.output;
    test::WriteRecordFile(Path(kActiveObjectsFile),
                          test::Joined({test::RectangleContour(3.3f, 2.6f, 37.4f, 36.8f),
                                        test::RectangleContour(15.2f, 14.7f, 24.6f, 25.3f)}));
    ApplyObliquePlane3(TPlanePoints{Pt(0, 40, 0), Pt(40, 40, 2), Pt(0, 0, 5), Pt(0, 0, 0)}, kCombineCopy, 'a', false);
    ASSERT_EQ(CalcErrorCode, 0);
    // The script skips cells within 1 mm of either contour, where rounding of the run ends
    // decides. Elsewhere it allows half a cell of slope plus one Z step: the slope is hypot(0.05,
    // 0.125) = 0.135, so about 0.077 mm. Cells outside or in the hole must be 0. At least 800
    // cells have to be compared, so a run that skips nearly everything cannot pass.
    const std::string script = R"PY(
import struct, sys
import numpy as np
from shapely.geometry import Point, Polygon
relief, objects = sys.argv[1], sys.argv[2]
data = open(relief, 'rb').read()
rows, cols = struct.unpack_from('<HH', data, 2)
cx, cy, zstep, ox, oy, oz = struct.unpack_from('<6f', data, 10)
cells = np.frombuffer(data, dtype='<i2', count=rows * cols, offset=128).reshape(rows, cols)
rings = []
for op, x, y, z in struct.iter_unpack('<Bfff', open(objects, 'rb').read()):
    if op == 11:
        rings.append([])
    rings[-1].append((x, y))
shape = Polygon(rings[0], [rings[1]])
a = np.array([[0, 40, 1], [40, 40, 1], [0, 0, 1]], float)
coef = np.linalg.solve(a, np.array([0, 2, 5], float))
slope = np.hypot(coef[0], coef[1])
bad = 0
checked = 0
for r in range(rows):
    for c in range(cols):
        x, y = ox + c * cx, oy + (rows - 1 - r) * cy
        p = Point(x, y)
        if shape.boundary.distance(p) <= 1.0:
            continue
        got = cells[r, c] * zstep
        want = coef[0] * x + coef[1] * y + coef[2] if shape.contains(p) else 0.0
        checked += 1
        if abs(got - want) > 0.5 * cx * slope + zstep:
            bad += 1
            print('cell', c, r, 'got', got, 'want', want)
print('checked', checked)
sys.exit(1 if bad or checked < 800 else 0)
)PY";
    {
        // The inner block closes the stream, which flushes the script to disk before Python opens
        // it.
        std::ofstream out(Path("plane_check.py"));
        out << script;
    }
    const test::ToolRun run =
        test::RunTool({test::SystemPython(), Path("plane_check.py"), Path(kReliefWorkFile), Path(kActiveObjectsFile)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace zevo
