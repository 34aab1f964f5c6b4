/*
 * Checks the ball surface tool, which raises an ellipsoid cap inside a contour of a 16-bit relief.
 * The fixture writes a flat relief and an off-grid rectangle as work files; the tool changes the
 * relief file in place, and the tests read the cells back. The expected heights come from a
 * separate numpy calculation, from single cells worked out by hand, and from a second run with
 * settings passed through their stored text line. The fitting of start values is tested on the
 * record alone, without a relief.
 */
#include "reliefpatterns/BallSurfaceTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "relief/ReliefWork.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr uint16_t kSide = 101;  // 50 mm of 0.5 mm cells

class BallSurfaceToolTest : public test::ProgramFolderTest {
protected:
    // The base class must set up first, as the files are written into its folder. The rectangle's
    // sides are no multiples of 0.5 mm, so no cell lies exactly on the contour.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        TReliefHeader h = test::Relief16Header(kSide, kSide, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.5f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kSide} * kSide, 0));
        test::WriteRecordFile(Path(kActiveObjectsFile), test::RectangleContour(5.2f, 8.3f, 44.1f, 41.7f));
    }
    // A cap 6 mm high on a base of 0.5 mm. MirrorFactor is the width in mm over which the edge
    // profile rises, and the kind selects that profile: 0 is a step, 1 a straight ramp.
    static TBallSurfaceProperty Cap(uint8_t kind) {
        TBallSurfaceProperty p;
        p.ProfileHeight = 6;
        p.ProfileKind = kind;
        p.MirrorFactor = 4;
        p.LowerLimit = 0.5f;
        p.CentreX = 24.6f;
        p.CentreY = 25.1f;
        p.RadiusX = 30;
        p.RadiusY = 20;
        p.CombineMode = kCombineAdd;
        return p;
    }
};

TEST_F(BallSurfaceToolTest, TheCapFollowsTheEllipsoidTimesTheEdgeProfile) {
    ComputeBallSurface(Cap(1), false);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    // The script reads the cells as little-endian 16-bit values and turns the rows over, because
    // the first stored row is the one with the largest y.
    std::vector<uint8_t> bytes(cells.size() * 2);
    std::memcpy(bytes.data(), cells.data(), bytes.size());
    test::WriteFileBytes(Path("ball.i2"), bytes);
    // The even columns are computed; the linear edge profile rises over 4 mm from the
    // rectangle's sides.
    const std::string script =
        "import numpy\n"
        "f = numpy.float32\n"
        "n = 101\n"
        "g = numpy.fromfile('ball.i2', '<i2').reshape(n, n)[::-1].astype(numpy.int64)\n"
        "x1, y1, x2, y2 = f(5.2), f(8.3), f(44.1), f(41.7)\n"
        "cx, cy, rx, ry, cap = f(24.6), f(25.1), 30.0, 20.0, 6.0\n"
        "c = numpy.arange(0, n, 2)\n"
        "X, Y = numpy.meshgrid(0.5 * c, 0.5 * numpy.arange(n))\n"
        "inside = (X > x1 + 0.01) & (X < x2 - 0.01) & (Y > y1 + 0.01) & (Y < y2 - 0.01)\n"
        "d = numpy.minimum(numpy.minimum(X - x1, x2 - X), numpy.minimum(Y - y1, y2 - Y))\n"
        "factor = numpy.clip(d / 4.0, 0, 1)\n"
        "s = ry * ry - ((X - cx) * ry / rx) ** 2 - (Y - cy) ** 2\n"
        "z = numpy.where(s > 0, numpy.sqrt(numpy.maximum(s, 0)) - (ry - cap), 0)\n"
        "z = numpy.maximum(z, 0)\n"
        "want = numpy.rint((factor * z + 0.5) / float(f(0.01)))\n"
        "got = g[:, c]\n"
        "err = numpy.abs(got - want)[inside].max()\n"
        "assert err <= 1, err\n"
        "assert (got[~inside & (d < -0.5)] == 0).all()\n"
        "assert want[inside].max() > 500\n"
        "print('ok')\n";
    // The script opens ball.i2 by its bare name, so it has to run in the program folder. It allows
    // one height step of 0.01 mm inside the rectangle and wants zeros more than 0.5 mm outside;
    // the narrow band between is left open. The demand for more than 500 steps, where the peak is
    // near 650, keeps a flat result from passing.
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

TEST_F(BallSurfaceToolTest, AStepEdgeStandsOnTheContourAndAreaOutsideTheCapKeepsTheBase) {
    // With both radii at 8 the cap is much smaller than the rectangle, so some cells lie inside
    // the contour but beyond the cap.
    TBallSurfaceProperty p = Cap(0);
    p.RadiusX = 8;
    p.RadiusY = 8;
    ComputeBallSurface(p, false);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    // Turns mm into a cell index: row 0 is the top edge, so y = 2 lies in row 100 - 4 = 96.
    auto at = [&](double x, double y) {
        return cells[(kSide - 1 - static_cast<size_t>(std::lround(y / 0.5))) * kSide + static_cast<size_t>(std::lround(x / 0.5))];
    };
    // The cell is 0.6 mm and 0.1 mm off the centre. The sphere of radius 8 is sunk by 8 - 6 = 2 mm
    // and stands on the 0.5 mm base: 7.977 - 2 + 0.5 = 6.477 mm, or 648 steps.
    EXPECT_EQ(at(24, 25), std::lround((std::sqrt(64.0 - 0.36 - 0.01) - 2 + 0.5) / 0.01));
    EXPECT_EQ(at(6, 10), 50) << "inside the contour, outside the cap: the base";
    EXPECT_EQ(at(2, 2), 0);
}

TEST_F(BallSurfaceToolTest, ACapHeightOrRadiusBelowAThousandthComputesNothing) {
    // Makes one of the three sizes too small per pass. Not even the base may be written, which
    // would show as 50 inside the contour.
    for (int which = 0; which < 3; ++which) {
        TBallSurfaceProperty p = Cap(2);
        (which == 0 ? p.ProfileHeight : which == 1 ? p.RadiusX : p.RadiusY) = 0.0005f;
        ComputeBallSurface(p, false);
        EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), std::vector<int16_t>(size_t{kSide} * kSide, 0)) << which;
    }
}

TEST_F(BallSurfaceToolTest, TheStartValuesEncloseTheObjectsWithRadiiAboveTheCap) {
    TBallSurfaceProperty p;
    p.ProfileHeight = 2;
    const std::vector<TVectorRecord> square = test::SquareContour(0, 0, 10);
    FitBallToObjects(square, TWorldRect{0, 0, 0, 0, 10, 10}, p);
    EXPECT_FLOAT_EQ(p.CentreX, 5);
    EXPECT_FLOAT_EQ(p.CentreY, 5);
    // The corners at distance 5 sqrt 2 lie on the base circle of the cap.
    const double a = 5 * std::sqrt(2.0);
    // A sphere cap of height h over a base circle of radius a has the radius (a * a + h * h) / (2
    // * h), here (50 + 4) / 4 = 13.5.
    EXPECT_NEAR(p.RadiusY, (a * a + 4) / 4, 1e-3);
    EXPECT_NEAR(p.RadiusX, p.RadiusY, 1e-3);
    EXPECT_FLOAT_EQ(p.MirrorFactor, 1.3f);
    // The full 2 mm stand over the centre, and the height runs out to 0 at the corner.
    EXPECT_NEAR(BallCapHeight(p, 5, 5), 2, 1e-4);
    EXPECT_NEAR(BallCapHeight(p, 0, 0), 0, 1e-3);
}

// A new application computes with the fitted start values as the function list reads them
// back from the stored line: its relief is the recompute's cell for cell. A cap of 1 mm over
// 54 x 34 mm has radii near 460 and 290 mm, whose fourth decimal moves cells of a fine
// height step.
TEST_F(BallSurfaceToolTest, AnApplicationWithFittedRadiiEqualsTheRecomputeOfItsStoredLine) {
    // 201 rows and 301 columns of 0.2 mm cover 60 x 40 mm. With steps of 0.0004 mm the 1 mm cap is
    // about 2500 steps high, fine enough to show small differences in the radii.
    TReliefHeader h = test::Relief16Header(201, 301, 0, 0);
    h.CellSizeX = h.CellSizeY = 0.2f;
    h.ZStep = 0.0004f;
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{201} * 301, 0));
    const std::vector<TVectorRecord> outline = test::RectangleContour(3, 3, 57, 37);
    test::WriteRecordFile(Path(kActiveObjectsFile), outline);
    TBallSurfaceProperty applied;
    applied.ProfileHeight = 1;
    FitBallToObjects(outline, TWorldRect{0, 3, 3, 0, 57, 37}, applied);
    // Has to come before the computation: it brings the fitted values to the precision of the text
    // line. Without it the two runs would start from different radii.
    KeepStoredPrecision(applied);
    ComputeBallSurface(applied, false);
    const std::vector<int16_t> application = test::ReadReliefCells(Path(kReliefWorkFile));
    ASSERT_GT(*std::max_element(application.begin(), application.end()), 2000);

    // The second run needs the same flat relief to start from, as the first one has changed the
    // file.
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{201} * 301, 0));
    TBallSurfaceProperty stored;
    // Formats and parses the line in memory, so no property file or object is involved.
    ReadToolPropertyLine(FormatToolPropertyLine(TBallSurfaceProperty::Fields(), applied),
                         TBallSurfaceProperty::Fields(), stored);
    ComputeBallSurface(stored, false);
    const std::vector<int16_t> recompute = test::ReadReliefCells(Path(kReliefWorkFile));
    // Counts the differing cells, so a failure reports one number instead of up to 60501 messages.
    int differ = 0;
    for (size_t i = 0; i < recompute.size(); ++i) differ += recompute[i] != application[i];
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace zevo
