/*
 * Checks how the height of a strand along its length is generated and then stamped into a relief.
 * The path tests use a straight line along X, so a point's X is also its distance along the
 * strand. GenerateStrandPath returns the path through its last argument and reports success or
 * failure through the global ReliefStatus, which has to be read before the next call.
 * ComputeWeaveStrand runs the whole chain on files in the test folder, so those must be written
 * first.
 */
#include "reliefpatterns/WeaveStrandTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/ReliefWork.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

class WeaveStrandToolTest : public test::ProgramFolderTest {
protected:
    static std::vector<TVectorRecord> Straight(float length) {
        return {TVectorRecord{op::ContourStart, 0, 0, 0}, TVectorRecord{op::Point, length, 0, 0}};
    }
    // The Z of the path at distance x along a straight strand, linear between its points.
    static double ZAt(const std::vector<TVectorRecord>& path, double x) {
        // Record 0 is the start record, so the first pair of points is 1 and 2. In later pairs the
        // earlier point is known to lie before x, which keeps the divisor above 0. An x beyond the
        // last point gives the last Z.
        for (size_t i = 2; i < path.size(); ++i)
            if (path[i].X >= x) {
                const double t = (x - path[i - 1].X) / (path[i].X - path[i - 1].X);
                return path[i - 1].Z + t * (path[i].Z - path[i - 1].Z);
            }
        return path.back().Z;
    }
};

TEST_F(WeaveStrandToolTest, TheDefaultsRiseAlongAnSCurveToAFlatMiddleAndFallBack) {
    std::vector<TVectorRecord> path;
    // The flat middle is 5 long and centred at 50, so it spans 47.5 to 52.5 and leaves 47.5 for
    // each transition. At 23.75 and 76.25, halfway through them, the S-curve is at half its
    // height.
    GenerateStrandPath(Straight(100), TWeaveStrandProperty{}, 1.0f, 20, path);
    ASSERT_EQ(ReliefStatus, 0);
    ASSERT_GT(path.size(), 40u);
    EXPECT_EQ(path[0].Op, 27);
    EXPECT_FLOAT_EQ(float{path[1].Z}, 0);
    EXPECT_NEAR(ZAt(path, 23.75), 0.5, 0.02);
    EXPECT_NEAR(ZAt(path, 47.5), 1, 1e-3);
    EXPECT_NEAR(ZAt(path, 50), 1, 1e-6);
    EXPECT_NEAR(ZAt(path, 52.5), 1, 1e-3);
    EXPECT_NEAR(ZAt(path, 76.25), 0.5, 0.02);
    EXPECT_NEAR(path.back().Z, 0, 1e-3);
    EXPECT_FLOAT_EQ(float{path.back().X}, 100);
    // The transitions in pieces of at most a twentieth of their length; the middle in one.
    for (size_t i = 2; i < path.size(); ++i)
        if (path[i].X <= 47.5 || path[i - 1].X >= 52.5) {
            // 47.5 / 20 = 2.375. The condition above leaves out the single piece across the
            // middle, which is 5 long.
            EXPECT_LE(path[i].X - path[i - 1].X, 47.5 / 20 + 1e-3) << i;
        }
}

TEST_F(WeaveStrandToolTest, AStartHeightOfZeroStartsSunkByTheFullStrandHeight) {
    TWeaveStrandProperty p;
    p.StartB = 0;
    std::vector<TVectorRecord> path;
    GenerateStrandPath(Straight(100), p, 2.5f, 40, path);
    ASSERT_EQ(ReliefStatus, 0);
    // The start record carries the same depth as the first point.
    EXPECT_FLOAT_EQ(float{path[0].Z}, -2.5f);
    EXPECT_FLOAT_EQ(float{path[1].Z}, -2.5f);
}

TEST_F(WeaveStrandToolTest, StrandsThatCannotHoldTheMiddleGetStatus3AndStampNothing) {
    // A middle centred at 0 leaves no length for the rise, and one of 99.99 on a strand of 100
    // leaves 0.005 for each transition. A single record has a status of its own.
    const struct {
        const char* Name;
        float MiddlePosition, MiddleLength;
        std::vector<TVectorRecord> Strand;
        int16_t Status;
    } cases[] = {
        {"middle at the start", 0, 5, Straight(100), kStatusStrandShape},
        {"middle too long", 0.5f, 99.99f, Straight(100), kStatusStrandShape},
        {"two contours", 0.5f, 5, test::Joined({Straight(50), Straight(40)}), kStatusStrandShape},
        {"one record", 0.5f, 5, {TVectorRecord{op::ContourStart, 0, 0, 0}}, kStatusTooFewRecords},
    };
    for (const auto& c : cases) {
        TWeaveStrandProperty p;
        p.MiddleA = c.MiddlePosition;
        // StrandWidth carries the length of the flat middle, and MiddleA its centre as a fraction
        // of the strand's length.
        p.StrandWidth = c.MiddleLength;
        std::vector<TVectorRecord> path;
        GenerateStrandPath(c.Strand, p, 1.0f, 20, path);
        EXPECT_EQ(ReliefStatus, c.Status) << c.Name;
        EXPECT_TRUE(path.empty()) << c.Name;
    }
    // Through the whole computation nothing reaches the relief.
    TReliefHeader h = test::Relief16Header(40, 40, 0, 0);
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(1600, 0));
    // The cross-section falls from 2 at the centre line to 0 at a distance of 2.
    test::WriteRecordFile(Path("S.LG1"), {TVectorRecord{op::ContourStart, 0, 2, 0}, TVectorRecord{op::Point, 2, 0, 0}});
    test::WriteRecordFile(Path(kActiveObjectsFile),
                          {TVectorRecord{op::ContourStart, 5, 20, 0}, TVectorRecord{op::Point, 35, 20, 0}});
    TWeaveStrandProperty p;
    p.StrandProfile = Path("S.LG1");
    p.MiddleA = 0;
    ComputeWeaveStrand(p, 20, false);
    EXPECT_EQ(ReliefStatus, kStatusStrandShape);
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), std::vector<int16_t>(1600, 0));
    // With the middle in place the strand is stamped.
    p.MiddleA = 0.5f;
    // The files are unchanged, so the new middle alone makes the difference. The status of the
    // failed run has to be replaced by 0.
    ComputeWeaveStrand(p, 20, false);
    EXPECT_EQ(ReliefStatus, 0);
    // Row 19 of 40, counted from the top, is y = 20, and column 20 is the centre of a strand
    // running from 5 to 35.
    EXPECT_GT(test::ReadReliefCells(Path(kReliefWorkFile))[19 * 40 + 20], 0);
}

TEST_F(WeaveStrandToolTest, TheStrandHeightOfAFloatProfileIsItsFirstPeak) {
    // The first peak counts, not the highest value: 3 is taken although 5 follows. A profile that
    // falls at once gives its first value, and one rising from 0 to its end gives 0, not 2.
    EXPECT_EQ(FirstPeakHeight({1, 2, 3, 2, 5}), 3);
    EXPECT_EQ(FirstPeakHeight({2, 1}), 2);
    EXPECT_EQ(FirstPeakHeight({0, 1, 2}), 0);
    EXPECT_EQ(FirstPeakHeight({}), 0);
}

TEST_F(WeaveStrandToolTest, ANewApplicationClearsTheTagOfEveryPickedContour) {
    // The tags sit in the Z of the two start records. The -10000 is the Z of an ordinary point and
    // has to survive the clearing.
    const std::vector<TVectorRecord> picked = {
        TVectorRecord{op::ContourStart, 0, 0, -1005}, TVectorRecord{op::Point, 5, 0, 0},
        TVectorRecord{op::ContourStart, 0, 3, -1009}, TVectorRecord{op::Point, 5, 3, 0},
        TVectorRecord{op::Point, 7, 3, -10000}};
    test::WriteRecordFile(Path(kActiveObjectsFile), picked);
    ClearContourTags(Path(kActiveObjectsFile));
    std::vector<TVectorRecord> want = picked;
    want[0].Z = 0;
    want[2].Z = 0;
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kActiveObjectsFile)), want);
}

}  // namespace
}  // namespace zevo
