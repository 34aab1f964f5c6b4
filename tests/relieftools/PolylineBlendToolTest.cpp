/*
 * Checks ApplyPolylineBlend, which fills the inside of a contour with heights running from 0 at
 * the contour to the Z of a curve. The contour and its curves reach the tool in one file, the
 * curves appended behind the contour, and after the run the curves are back in the scratch file.
 * Object builds that input on the 41 x 41 relief from SetUp, whose cells are 1 mm apart. The
 * weight function and the curve file are also tested on their own.
 */
#include "relieftools/PolylineBlendTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ReliefToolServices.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }

class PolylineBlendToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(41, 41, 0, 0), std::vector<int16_t>(41 * 41, 0));
    }
    // The square 0 .. 40 with the curves behind it, as the tool keeps its object.
    void Object(const std::vector<TControlCurve>& curves) {
        // The contour has to be written first: the curves are appended to this file, and the
        // scratch file serves as their way there.
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(0, 0, 40));
        WriteControlCurves(Path(kScratchFile), curves);
        AppendFileToActive(Path(kActiveObjectsFile), Path(kScratchFile));
    }
    // The cells read from the file begin with the top row, so y = 40 is row 0 and (20, 35) is
    // found at 5 * 41 + 20 = 225.
    int16_t Cell(const std::vector<int16_t>& cells, int x, int y) { return cells[size_t(40 - y) * 41 + size_t(x)]; }
    // A straight curve along y = 20 from x = 10 to 30 at height z.
    static TControlCurve Straight(float z) {
        // The four control points share y and Z, so the distance from a cell to the curve can be
        // read off its coordinates.
        return {R(12, 10, 20, z), R(12, 16, 20, z), R(12, 24, 20, z), R(12, 30, 20, z)};
    }
};

TEST_F(PolylineBlendToolTest, HalfwayBetweenContourAndCurveTheWeightsAreHalfThreeQuartersAndHalf) {
    // Db is the distance to the contour and Dc the distance to the curve. For kind 0 the weight is
    // Db / (Db + Dc), here 3 / 6 = 0.5. A cell on the contour gets 0 even when it also lies on the
    // curve, where the quotient would be 0 / 0.
    const struct {
        int Kind;
        double Db, Dc, W;
    } cases[] = {{0, 3, 3, 0.5}, {1, 3, 3, 0.75}, {2, 3, 3, 0.5}, {0, 0, 4, 0},   {1, 0, 4, 0},
                 {2, 0, 4, 0},   {0, 4, 0, 1},    {1, 4, 0, 1},  {2, 4, 0, 1}, {1, 0, 0, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(BlendWeight(c.Kind, c.Db, c.Dc), c.W) << c.Kind << " " << c.Db;
}

TEST_F(PolylineBlendToolTest, ACellOnTheCurveGetsItsZAndHalfwayTheBlend) {
    Object({Straight(4)});
    ApplyPolylineBlend(0, 1, 0, 0, kCombineCopy, 2, false);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    EXPECT_EQ(Cell(cells, 20, 20), 400);
    EXPECT_EQ(Cell(cells, 20, 10), 200) << "10 from the contour and 10 from the curve";
    // The weight is 5 / (5 + 15) = 0.25, and 0.25 * 4 mm is 1 mm, or 100 steps of 0.01.
    EXPECT_EQ(Cell(cells, 20, 35), 100) << "5 from the contour, 15 from the curve";
    // The curves went back into their file; the contours stay in the buffer.
    EXPECT_EQ(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), 5u);
    EXPECT_EQ(ReadControlCurves(Path(kScratchFile)).size(), 1u);
}

TEST_F(PolylineBlendToolTest, ANegativeCurveStaysAtZeroWithTheHighestCurveAndSinksWithTheNearest) {
    Object({Straight(-2)});
    // The next to last argument chooses the curve: 2 takes the highest and never goes below 0, 1
    // takes the nearest and keeps its sign.
    ApplyPolylineBlend(1, 1, 0, 0, kCombineCopy, 2, false);
    std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    for (int x : {5, 12, 20, 28}) EXPECT_EQ(Cell(cells, x, 20), 0) << x;
    SetUp();
    Object({Straight(-2)});
    ApplyPolylineBlend(1, 1, 0, 0, kCombineCopy, 1, false);
    cells = test::ReadReliefCells(Path(kReliefWorkFile));
    EXPECT_EQ(Cell(cells, 20, 20), -200);
    EXPECT_LT(Cell(cells, 20, 10), 0);
}

TEST_F(PolylineBlendToolTest, WithoutCurvesTheCellsInsideGetZero) {
    // Starting at 77 makes the zero of the first pass distinguishable from a cell nobody wrote.
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(41, 41, 0, 0), std::vector<int16_t>(41 * 41, 77));
    for (uint8_t mode : {1, 2}) {
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(0, 0, 40));
        ApplyPolylineBlend(2, 3, 1, 0, kCombineCopy, mode, false);
        const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
        EXPECT_EQ(Cell(cells, 20, 20), 0) << int(mode);
    }
}

TEST_F(PolylineBlendToolTest, TheCurveFileKeepsItsCurvesAndTheListStopsAtItsLimit) {
    std::vector<TControlCurve> curves(3, Straight(1.5f));
    // One odd value in the middle curve shows that the order of curves and points survives the
    // round trip.
    curves[1][2].Z = -3;
    WriteControlCurves(Path(kScratchFile), curves);
    const std::vector<TControlCurve> back = ReadControlCurves(Path(kScratchFile));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_FLOAT_EQ(float{back[1][2].Z}, -3);
    // Three curves take 15 records: a curve fills five records in the file although it has four
    // control points.
    EXPECT_EQ(test::ReadRecordFile(Path(kScratchFile)).size(), 15u);
    WriteControlCurves(Path(kScratchFile), std::vector<TControlCurve>(kMaxControlCurves + 5, Straight(1)));
    EXPECT_EQ(ReadControlCurves(Path(kScratchFile)).size(), kMaxControlCurves);
}

}  // namespace
}  // namespace zevo
