/*
 * Checks the brick wall tool in two stages. The first tests have the line pattern of courses and
 * joints written to a vector file and inspect its coordinates at 0 and 90 degrees and for tiny
 * sizes. The last two run the whole tool on a 16-bit and on a float relief, where the joints are
 * cut into the area of a contour. These need the relief, the object file and the global plate
 * rectangle in place before the call, and the float run also the global mode switch.
 */
#include "reliefpatterns/BrickWallTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// The lower left corner comes first and the upper right one second.
TExtentsPair2D Box(float x1, float y1, float x2, float y2) { return TExtentsPair2D{{0, x1, y1}, {0, x2, y2}}; }

struct Lines {
    // Each pair holds the start and the end point of one line.
    std::vector<std::pair<TVectorRecord, TVectorRecord>> courses, joints;
};

// The lines of the file: a course runs level, a joint drops by the course height.
Lines Read(const std::string& path) {
    // The file is a sequence of two-point lines, a start with op 11 and an end with op 10. Sorting
    // by level or not works for an unturned pattern; at 90 degrees courses and joints would change
    // places.
    const std::vector<TVectorRecord> r = test::ReadRecordFile(path);
    Lines out;
    for (size_t i = 0; i + 1 < r.size(); i += 2) {
        EXPECT_EQ(int{r[i].Op}, 11);
        EXPECT_EQ(int{r[i + 1].Op}, 10);
        const bool level = std::fabs(r[i].Y - r[i + 1].Y) < 1e-4f;
        (level ? out.courses : out.joints).emplace_back(r[i], r[i + 1]);
    }
    return out;
}

class BrickWallToolTest : public test::ProgramFolderTest {};

// A 20 x 10 rectangle with the defaults: courses every 2 mm from the top edge down, joints
// at x = 0, 5, ..., 20 on the top course and 2.5, 7.5, ... on the next.
TEST_F(BrickWallToolTest, CoursesFromTheTopAndJointsStaggeredByHalfABrick) {
    GenerateBrickLines(Path("bricks.TMP"), Box(0, 0, 20, 10), 0, 2, 5);
    const Lines l = Read(Path("bricks.TMP"));
    std::vector<float> courseY;
    for (const auto& c : l.courses) {
        // The braces hand over a copy of the value instead of a reference into the record.
        courseY.push_back(float{c.first.Y});
        EXPECT_EQ(float{c.first.X}, 0.0f);
        EXPECT_EQ(float{c.second.X}, 20.0f);
    }
    // Both edges of the box carry a course, so 10 mm at a height of 2 give six lines. Their order
    // in the file matters here.
    EXPECT_EQ(courseY, (std::vector<float>{10, 8, 6, 4, 2, 0}));
    std::set<float> top, second;
    for (const auto& j : l.joints) {
        EXPECT_FLOAT_EQ(j.first.Y - j.second.Y, 2.0f);
        // A joint belongs to the course on which its upper end lies: 10 is the top course, 8 the
        // one below. The sets ignore order and repeats.
        if (j.first.Y == 10.0f) top.insert(float{j.first.X});
        if (j.first.Y == 8.0f) second.insert(float{j.first.X});
    }
    EXPECT_EQ(top, (std::set<float>{0, 5, 10, 15, 20}));
    // Shifted by half of 5 mm, the joints run from 2.5 to 17.5, with none on the sides of the box.
    EXPECT_EQ(second, (std::set<float>{2.5f, 7.5f, 12.5f, 17.5f}));
}

TEST_F(BrickWallToolTest, SizesBelowATenthAreRaisedToIt) {
    // The course height 0.01 and the brick length 0 both become 0.1. The checks compare
    // neighbouring lines, so they rely on courses and joints being written in sequence.
    GenerateBrickLines(Path("bricks.TMP"), Box(0, 0, 1, 1), 0, 0.01f, 0.0f);
    const Lines l = Read(Path("bricks.TMP"));
    ASSERT_GE(l.courses.size(), 2u);
    EXPECT_NEAR(l.courses[0].first.Y - l.courses[1].first.Y, 0.1f, 1e-5f);
    ASSERT_GE(l.joints.size(), 2u);
    EXPECT_NEAR(l.joints[1].first.X - l.joints[0].first.X, 0.1f, 1e-5f);
}

// Angle 90: the pattern is made over the box turned by -90 degrees and turned back, so the
// courses run vertically across the whole rectangle.
TEST_F(BrickWallToolTest, AtNinetyDegreesTheCoursesRunVerticallyOverTheWholeBox) {
    GenerateBrickLines(Path("bricks.TMP"), Box(0, 0, 20, 10), 90, 2, 5);
    const std::vector<TVectorRecord> r = test::ReadRecordFile(Path("bricks.TMP"));
    // Starts with the extremes swapped, so the first course found sets both. If none were found,
    // the checks at the end would fail.
    float lowX = 1e9f, highX = -1e9f;
    int vertical = 0;
    for (size_t i = 0; i + 1 < r.size(); i += 2) {
        const float x0 = r[i].X, x1 = r[i + 1].X, y0 = r[i].Y, y1 = r[i + 1].Y;
        // The joints are level here and have no height, so they drop out. The courses must come
        // within 0.5 mm of both sides, which shows that the turned pattern covers the full width.
        if (std::fabs(y0 - y1) > 9.99f) {  // a course spans the box's height
            EXPECT_NEAR(x0, x1, 1e-4f);
            lowX = std::min(lowX, x0), highX = std::max(highX, x0);
            ++vertical;
        }
    }
    EXPECT_GT(vertical, 5);
    EXPECT_LE(lowX, 0.5f);
    EXPECT_GE(highX, 19.5f);
}

// The wall on a relief: joints cut into the rectangle (SUB), nothing changes outside it.
TEST_F(BrickWallToolTest, TheWallIsCutInsideTheContourOnly) {
    // 41 rows and 61 columns of 0.5 mm make 20 x 30 mm, the size given to PlateRect below.
    TReliefHeader h = test::Relief16Header(41, 61);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(41 * 61, 0));
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10));
    PlateRect = TWorldRect{0, 0, 0, 0, 30, 20};
    ApplyBrickWall("#Rad004.000", 0, 5, false, 0, 0, 2, 5);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    // Stops before the loop would index past the end of a shorter result.
    ASSERT_EQ(cells.size(), 41u * 61);
    int cut = 0;
    for (int row = 0; row < 41; ++row)
        for (int col = 0; col < 61; ++col) {
            // Row 0 is the top of the relief, so y falls as the row number grows.
            const float x = col * 0.5f, y = (40 - row) * 0.5f;
            const int16_t v = cells[static_cast<size_t>(row) * 61 + col];
            const bool inside = x > 5.01f && x < 14.99f && y > 5.01f && y < 14.99f;
            // Cells on the contour and up to 0.5 mm outside are neither checked nor counted, as
            // the edge may touch them.
            if (!inside && (x < 4.5f || x > 15.5f || y < 4.5f || y > 15.5f)) {
                EXPECT_EQ(v, 0) << x << " " << y;
            }
            if (inside && v < 0) ++cut;
        }
    // 19 x 19 = 361 cells lie inside the contour; more than 20 of them below zero show that joints
    // were really cut.
    EXPECT_GT(cut, 20);
}

// The same on the float relief: the joints are cut in mm, the outside stays.
TEST_F(BrickWallToolTest, TheFloatWallIsCutInsideTheContourOnly) {
    TReliefHeader h = test::FloatReliefHeader(41, 61, 0, 0);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteFloatReliefFile(GetFloatReliefPath(), h, std::vector<float>(41 * 61, 0.0f));
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10));
    PlateRect = TWorldRect{0, 0, 0, 0, 30, 20};
    // The switch is global. It is set back right after the call and before the first ASSERT, which
    // would leave the test on failure and carry the float mode into later tests.
    FloatReliefMode = 1;
    ApplyBrickWall("#Rad004.000", 0, 5, false, 0, 0, 2, 5);
    FloatReliefMode = 0;
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<float> cells = test::ReadFloatReliefCells(GetFloatReliefPath());
    ASSERT_EQ(cells.size(), 41u * 61);
    int cut = 0;
    for (int row = 0; row < 41; ++row)
        for (int col = 0; col < 61; ++col) {
            const float x = col * 0.5f, y = (40 - row) * 0.5f;
            const float v = cells[static_cast<size_t>(row) * 61 + col];
            const bool inside = x > 5.01f && x < 14.99f && y > 5.01f && y < 14.99f;
            if (!inside && (x < 4.5f || x > 15.5f || y < 4.5f || y > 15.5f)) {
                EXPECT_EQ(v, 0.0f) << x << " " << y;
            }
            if (inside && v < 0) ++cut;
        }
    EXPECT_GT(cut, 20);
}

}  // namespace
}  // namespace zevo
