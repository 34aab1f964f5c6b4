/*
 * Checks that contours held as flat lists of vector records are turned round to run from their old
 * end to their old start. The table test hands ReverseContourRecords one list per case and
 * compares the changed list and the returned number with the expected ones. A second test reverses
 * a mixed contour twice and wants the input back. The last one works on a file in the program
 * folder and compares its bytes, while the tests in memory go through ExpectRecords.
 */
#include "editing/ContourReversal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/VectorRecords.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The angles of two arc records point the same way (start angles may differ by whole turns).
void ExpectSameAngle(float got, float want) {
    // Cosine and sine are compared instead of the angles, so whole turns drop out: an angle of -2
    // pi passes for 0. Both are needed, since the cosine alone would let pi/2 pass for -pi/2.
    EXPECT_NEAR(std::cos(got), std::cos(want), 1e-6);
    EXPECT_NEAR(std::sin(got), std::sin(want), 1e-6);
}

void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].Op, want[i].Op);
        EXPECT_NEAR(float{got[i].X}, float{want[i].X}, 1e-5);
        // For an arc, Y holds the start angle and is compared up to whole turns. Z, the sweep, is
        // compared as a plain number below, because pi and -pi are opposite directions there.
        if (want[i].Op == op::Arc) {
            ExpectSameAngle(float{got[i].Y}, float{want[i].Y});
        } else {
            EXPECT_NEAR(float{got[i].Y}, float{want[i].Y}, 1e-5);
        }
        EXPECT_NEAR(float{got[i].Z}, float{want[i].Z}, 1e-5);
    }
}

TEST(ContourReversalTest, ContoursRunBackwardsAndKeepEveryRecordThatIsNoPartOfThePath) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> in, out;
        // Expected return value, the number of contours left unreversed: 3 in the case with an
        // ellipse, a rectangle and a spline.
        int32_t kept;
    };
    // An op travels with its segment. In the arc cases the start (10, 5) with radius 5 and angle
    // pi puts the centre at (15, 5), and the sweep of -pi ends at angle 0, at (20, 5). Run
    // backwards, the arc starts at pi - pi = 0 and sweeps +pi.
    const Case cases[] = {
        {"a polyline: the start keeps its mark, the old start takes the last depth",
         {R(11, 0, 0, -4), R(10, 10, 0, -1), R(12, 10, 10, -2), R(10, 0, 0, -3)},
         {R(11, 0, 0, -4), R(10, 10, 10, -2), R(12, 10, 0, -1), R(10, 0, 0, -3)},
         0},
        {"an arc with its op-0 end record runs back from its end",
         {R(11, 10, 5), R(13, 5, kPi, -kPi), R(0, 20, 5), R(10, 10, 5)},
         {R(11, 10, 5), R(10, 20, 5), R(13, 5, 0, kPi), R(0, 10, 5)},
         0},
        {"an arc whose end is an op-10 record",
         {R(11, 10, 5), R(13, 5, kPi, -kPi), R(10, 20, 5), R(10, 10, 5)},
         {R(11, 10, 5), R(10, 20, 5), R(13, 5, 0, kPi), R(10, 10, 5)},
         0},
        {"an imported full circle turns the other way",
         {R(11, 20, 5), R(13, 5, 0, -2 * kPi)},
         {R(11, 20, 5), R(13, 5, 0, 2 * kPi)},
         0},
        {"an imported arc without end record starts where it ended",
         {R(11, 10, 0), R(10, 10, 5), R(13, 5, kPi, -kPi)},
         {R(11, 20, 5), R(13, 5, 0, kPi), R(10, 10, 0)},
         0},
        {"a Bezier takes its control points the other way round",
         {R(11, 0, 0), R(14, 1, 2), R(15, 3, 4), R(16, 5, 0), R(10, 9, 0)},
         {R(11, 9, 0), R(10, 5, 0), R(14, 3, 4), R(15, 1, 2), R(16, 0, 0)},
         0},
        {"pens, tool headers and colours keep their places byte for byte",
         {R(150, 1, 2, 3), R(128, 2, 0), R(11, 0, 0), R(128, 3, 0), R(10, 5, 0), R(10, 5, 5), R(151, 0, 0, 7),
          R(11, 20, 0), R(10, 30, 0)},
         {R(150, 1, 2, 3), R(128, 2, 0), R(11, 5, 5), R(128, 3, 0), R(10, 5, 0), R(10, 0, 0), R(151, 0, 0, 7),
          R(11, 30, 0), R(10, 20, 0)},
         0},
        {"the reference record of the active objects stays first",
         {R(11, 0, 0, -3), R(11, 1, 1), R(10, 2, 1)},
         {R(11, 0, 0, -3), R(11, 2, 1), R(10, 1, 1)},
         0},
        {"ellipses, rectangles and splines are left as they are",
         {R(11, 20, 5), R(20, 5, 3, -1), R(11, 0, 0), R(24, 4, 2, -1), R(11, 0, 0), R(17, 1, 1), R(18, 2, 2)},
         {R(11, 20, 5), R(20, 5, 3, -1), R(11, 0, 0), R(24, 4, 2, -1), R(11, 0, 0), R(17, 1, 1), R(18, 2, 2)},
         3},
        {"an arc with an implied end before a further segment is left as it is",
         {R(11, 10, 5), R(13, 5, kPi, -kPi), R(10, 30, 5)},
         {R(11, 10, 5), R(13, 5, kPi, -kPi), R(10, 30, 5)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TVectorRecord> records = c.in;
        EXPECT_EQ(ReverseContourRecords(records), c.kept);
        ExpectRecords(records, c.out);
    }
}

// Reversed twice, every contour is back as it was.
TEST(ContourReversalTest, ReversingTwiceGivesTheContoursBack) {
    // An arc with its op-0 end, lines and a Bezier share one contour, and the depths of its end
    // points all differ, so a depth given to the wrong record shows up.
    const std::vector<TVectorRecord> in = {R(128, 1, 0), R(11, 10, 5, -5), R(13, 5, kPi, -kPi), R(0, 20, 5, -1),
                                           R(10, 20, 0, -2), R(14, 18, -2), R(15, 12, -2), R(16, 10, 0, -3),
                                           R(10, 10, 5, -4)};
    std::vector<TVectorRecord> records = in;
    ReverseContourRecords(records);
    ReverseContourRecords(records);
    ExpectRecords(records, in);
}

class ContourReversalFileTest : public test::ProgramFolderTest {};

TEST_F(ContourReversalFileTest, AFileIsReversedInPlaceAndKeepsItsLength) {
    const std::string name = Path(kActiveObjectsFile);
    test::WriteRecordFile(name, {R(128, 1, 0), R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)});
    EXPECT_TRUE(ReverseContoursInFile(WorkFilePath(kActiveObjectsFile)));
    // Bytes are compared here, not values within a tolerance, so the file length and the op-128
    // record are checked too.
    EXPECT_EQ(test::ReadFileBytes(name),
              test::RecordBytes({R(128, 1, 0), R(11, 10, 10), R(10, 10, 0), R(10, 0, 0)}));
    // An empty file counts as success and stays empty.
    test::WriteRecordFile(name, {});
    EXPECT_TRUE(ReverseContoursInFile(WorkFilePath(kActiveObjectsFile)));
    EXPECT_TRUE(test::ReadFileBytes(name).empty());
}

}  // namespace
}  // namespace zevo
