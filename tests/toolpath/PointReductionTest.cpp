/*
 * Tests the thinning of contour points. Most cases run ReduceContourPoints from one file into a
 * second and read that back; one passes records to ThinPolyline in memory. Together they pin what
 * has to survive, such as corners, the Z of a start and a last point equal to the first, and what
 * must go, such as flat points and records that are neither start nor point. Two very long
 * contours check that results stay below fixed counts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "toolpath/PointReduction.h"

namespace zevo {
namespace {

using test::Contour;
using test::ReadContours;
using test::ReadRecords;

using PointReductionTest = test::ProgramFolderTest;

TEST_F(PointReductionTest, CopyModeCopiesEveryByte) {
    std::vector<TVectorRecord> r = test::ContourRecords({test::Square(0, 0, 10)});
    // A thinning run drops such a record, as the next test shows, so its survival tells a true
    // copy from a pass through the thinning.
    r.insert(r.begin(), TVectorRecord{128, 3, 0, 0});
    test::WriteRecords(Path("in.TMP"), r);
    ReduceContourPoints(Path("in.TMP"), Path("out.TMP"), 0, 0.01f, kReduceCopyOnly, 1, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("out.TMP")), test::ReadFileBytes(Path("in.TMP")));
}

TEST_F(PointReductionTest, CollinearPointsReduceToTheCorners) {
    // Each side starts at a corner and stops one step before the next, so the 40 points hold each
    // corner once. Five records come out because the start is repeated as the closing point.
    Contour c;
    for (int i = 0; i < 10; ++i) c.push_back({static_cast<double>(i), 0});
    for (int i = 0; i < 10; ++i) c.push_back({10, static_cast<double>(i)});
    for (int i = 0; i < 10; ++i) c.push_back({10.0 - i, 10});
    for (int i = 0; i < 10; ++i) c.push_back({0, 10.0 - i});
    std::vector<TVectorRecord> in = test::ContourRecords({c});
    in.insert(in.begin() + 3, TVectorRecord{128, 1, 0, 0});  // other ops are not copied
    in[0].Z = -1005.0f;
    test::WriteRecords(Path("in.TMP"), in);
    ReduceContourPoints(Path("in.TMP"), Path("out.TMP"), 3, 0.01f, kReduceAbsolute, 1, 0);
    const std::vector<TVectorRecord> out = ReadRecords(Path("out.TMP"));
    ASSERT_EQ(out.size(), 5u);
    const float expect[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i].Op, i == 0 ? 11 : 10);
        EXPECT_EQ(+out[i].X, expect[i][0]) << i;
        EXPECT_EQ(+out[i].Y, expect[i][1]) << i;
    }
    EXPECT_EQ(+out[0].Z, -1005.0f);  // the start keeps its Z
    EXPECT_EQ(+out[4].Z, 0.0f);      // the closing point is a point, not a mark
}

TEST_F(PointReductionTest, ShortContoursAreDropped) {
    // Start and two points: not processed; start and three points: processed.
    test::WriteContours(Path("in.TMP"), {{{0, 0}, {5, 0}}, {{0, 0}, {5, 0}, {5, 5}}}, true);
    ReduceContourPoints(Path("in.TMP"), Path("out.TMP"), 0, 0.01f, kReduceAbsolute, 1, 0);
    const std::vector<Contour> out = ReadContours(Path("out.TMP"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 4u);
}

TEST_F(PointReductionTest, ALastPointNearTheStartIsReplacedByIt) {
    // The last point is hypot(0.004, 0.003) = 0.005 from the start and gives way to it, so five
    // points stay five.
    Contour c{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0.004, 0.003}};
    test::WriteContours(Path("in.TMP"), {c}, false);
    ReduceContourPoints(Path("in.TMP"), Path("out.TMP"), 0, 0.01f, kReduceAbsolute, 1, 0);
    const std::vector<TVectorRecord> out = ReadRecords(Path("out.TMP"));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(+out[4].X, 0.0f);
    EXPECT_EQ(+out[4].Y, 0.0f);

    // 0.006 away it stays and the start is appended.
    c.back() = {0.006, 0.0};
    test::WriteContours(Path("in.TMP"), {c}, false);
    // The point at 0.006 lies that far off the line from (0, 10) to the start. A tolerance of 0.01
    // could flatten it away, so 0.0001 is passed to leave only the closing rule under test.
    ReduceContourPoints(Path("in.TMP"), Path("out.TMP"), 0, 0.0001f, kReduceAbsolute, 1, 0);
    const std::vector<TVectorRecord> out2 = ReadRecords(Path("out.TMP"));
    ASSERT_EQ(out2.size(), 6u);
    EXPECT_FLOAT_EQ(+out2[4].X, 0.006f);
    EXPECT_EQ(+out2[5].X, 0.0f);
}

TEST_F(PointReductionTest, RelativeScaleMakesTheToleranceGrowWithTheDrawing) {
    // A circle of radius 100 with 2000 points: with an absolute tolerance of 0.01 nearly
    // every point stays; relative to a scale of 400 / 50 = 8 most go.
    Contour c;
    for (int i = 0; i < 2000; ++i) c.push_back({100 * std::cos(i * 2 * M_PI / 2000), 100 * std::sin(i * 2 * M_PI / 2000)});
    // Leaving out one circle point moves the line by 100 x (1 - cos(2 pi / 2000)) = 0.0005, above
    // the 0.0001 passed but below eight times that. The square only widens the drawing to 400.
    test::WriteContours(Path("in.TMP"), {c, test::Square(-200, -200, 400)});
    ReduceContourPoints(Path("in.TMP"), Path("abs.TMP"), 0, 0.0001f, kReduceAbsolute, 1, 0);
    ReduceContourPoints(Path("in.TMP"), Path("rel.TMP"), 0, 0.0001f, -1.0f, 1, 0);
    const size_t absolute = ReadContours(Path("abs.TMP"))[0].size();
    const size_t relative = ReadContours(Path("rel.TMP"))[0].size();
    EXPECT_GT(absolute, 1000u);
    EXPECT_LT(relative, absolute / 2);
}

TEST_F(PointReductionTest, AToleranceOfZeroActsAsTheSmallest) {
    Contour c;
    for (int i = 0; i < 500; ++i) c.push_back({10 * std::cos(i * 2 * M_PI / 500), 10 * std::sin(i * 2 * M_PI / 500)});
    test::WriteContours(Path("in.TMP"), {c});
    ReduceContourPoints(Path("in.TMP"), Path("zero.TMP"), 0, 0.0f, kReduceAbsolute, 1, 0);
    ReduceContourPoints(Path("in.TMP"), Path("min.TMP"), 0, 0.0001f, kReduceAbsolute, 1, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("zero.TMP")), test::ReadFileBytes(Path("min.TMP")));
}

TEST_F(PointReductionTest, VeryLongContoursComeOutBelowTheBufferSize) {
    Contour c;
    const int n = 60000;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        // At a crest a point stands 0.5 x (997 x 2 pi / 60000)^2 / 2 = 0.0027 off the chord of its
        // neighbours, 27 times the tolerance passed, so flatness alone does not explain a result
        // below the limit.
        const double r = 50 + 0.5 * std::sin(a * 997);
        c.push_back({r * std::cos(a), r * std::sin(a)});
    }
    test::WriteContours(Path("in.TMP"), {c});
    ReduceContourPoints(Path("in.TMP"), Path("out.TMP"), 0, 0.0001f, kReduceAbsolute, 1, 0);
    const std::vector<Contour> out = ReadContours(Path("out.TMP"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LT(out[0].size(), 49149u);
    EXPECT_GT(out[0].size(), 100u);
    EXPECT_EQ(out[0].front().x, out[0].back().x);
    EXPECT_EQ(out[0].front().y, out[0].back().y);
}

// n is the index of the last point, not the number of points: p holds n + 1 records, and count
// comes back in the same sense. The result replaces the input in p.
TEST_F(PointReductionTest, ThinPolylineKeepsResultsBelowTheEngineLimit) {
    std::vector<TVectorRecord> p, scratch;
    const int n = 40000;
    for (int i = 0; i <= n; ++i) {
        const double a = i * 2 * M_PI / n;
        const double r = 50 + ((i % 2) ? 0.3 : 0.0);  // a zigzag no tolerance of 0.0005 flattens
        p.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(r * std::cos(a)),
                     static_cast<float>(r * std::sin(a)), 0.0f});
    }
    int32_t count = 0;
    ThinPolyline(p, scratch, n, 0.0005f, 1.0f, count);
    EXPECT_LT(count + 1, 32767);
    EXPECT_GT(count, 1000);
    ASSERT_EQ(static_cast<int32_t>(p.size()), count + 1);
    // sin(2 pi) in double is not quite 0, so the last Y goes in slightly off the start. Exact
    // equality shows that the end is set to the start.
    EXPECT_EQ(+p.front().X, +p.back().X);
    EXPECT_EQ(+p.front().Y, +p.back().Y);
}

// The old text must survive, so the target may not be emptied before the source is known to open.
TEST_F(PointReductionTest, AMissingSourceLeavesTheTargetAlone) {
    test::WriteFileText(Path("out.TMP"), "keep");
    ReduceContourPoints(Path("missing.TMP"), Path("out.TMP"), 0, 0.01f, kReduceAbsolute, 1, 0);
    EXPECT_EQ(test::ReadFileText(Path("out.TMP")), "keep");
}

}  // namespace
}  // namespace zevo
