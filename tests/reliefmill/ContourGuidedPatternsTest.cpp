// The contour-guided finishing patterns: grouping, the morph of U and u, the meander G
// clipped to nested contours and joined, and the status of a file without contours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "reliefmill/ContourGuidedPatterns.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/PathClipping.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

using test::RectangleContour;

class ContourGuidedPatternsTest : public test::ProgramFolderTest {
protected:
    Records Run(const Records& contours, char letter, char direction, float step) {
        test::WriteRecordFile(Path("VekArZw.TMP"), contours);
        GenerateContourGuidedPattern("VekArZw.TMP", letter, direction, step, 0.0f, step * 1.5f, "VekAR1.TMP");
        return test::ReadRecordFile(Path("VekAR1.TMP"));
    }
};

TEST_F(ContourGuidedPatternsTest, MorphOfAWideRectangleSpiralsFromItsCentreLine) {
    const Records p = Run(RectangleContour(0, 0, 40, 10), 'U', 'I', 1.0f);
    ASSERT_GT(p.size(), 20u);
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(p[0].Op, op::ContourStart);
    // It starts on the horizontal centre line y = 5, of length W - H = 30 from x = 5 to 35.
    EXPECT_NEAR(+p[0].Y, 5.0f, 1e-4);
    EXPECT_GE(+p[0].X, 5.0f - 1e-4f);
    EXPECT_LE(+p[0].X, 35.0f + 1e-4f);
    // Every point lies within the rectangle, and the points reach the contour at the end.
    double farthest = 0;
    for (const TVectorRecord& r : p) {
        EXPECT_GE(+r.X, -1e-3f);
        EXPECT_LE(+r.X, 40.001f);
        EXPECT_GE(+r.Y, -1e-3f);
        EXPECT_LE(+r.Y, 10.001f);
        farthest = std::max(farthest, std::fabs(r.Y - 5.0));
    }
    EXPECT_NEAR(farthest, 5.0, 1e-3);

    // Direction A runs from the contour to the centre line.
    const Records inwards = Run(RectangleContour(0, 0, 40, 10), 'U', 'A', 1.0f);
    ASSERT_FALSE(inwards.empty());
    EXPECT_NEAR(+inwards.back().Y, 5.0f, 1e-4);
}

TEST_F(ContourGuidedPatternsTest, MorphOfASquareStartsAtItsMiddle) {
    for (char letter : {'U', 'u'}) {
        const Records p = Run(RectangleContour(0, 0, 10, 10), letter, 'I', 1.0f);
        ASSERT_FALSE(p.empty()) << letter;
        EXPECT_NEAR(+p[0].X, 5.0f, 1e-4) << letter;
        EXPECT_NEAR(+p[0].Y, 5.0f, 1e-4) << letter;
    }
    // u on a wide rectangle also starts at the middle point.
    const Records p = Run(RectangleContour(0, 0, 40, 10), 'u', 'I', 1.0f);
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(+p[0].X, 20.0f, 1e-4);
}

TEST_F(ContourGuidedPatternsTest, ThreeRecordsGiveStatusTwoAndNoPattern) {
    test::WriteRecordFile(Path("VekAR1.TMP"), RectangleContour(0, 0, 1, 1));
    const Records p = Run({{op::ContourStart, 0, 0, 0}, {op::Point, 1, 0, 0}, {op::Point, 0, 0, 0}}, 'G', 'I', 1.0f);
    EXPECT_EQ(ReliefStatus, kReliefStatusNoContours);
    EXPECT_EQ(p.size(), 5u);  // the target is not touched
}

TEST_F(ContourGuidedPatternsTest, MeanderOfNestedContoursStaysInTheRingAndIsJoined) {
    Records contours = RectangleContour(0, 0, 20, 20);
    const Records hole = RectangleContour(8, 8, 12, 12);
    contours.insert(contours.end(), hole.begin(), hole.end());
    const Records p = Run(contours, 'G', 'I', 1.0f);
    ASSERT_GT(p.size(), 20u);
    // No segment crosses the hole.
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i].Op == op::ContourStart) continue;
        const double mx = (p[i - 1].X + p[i].X) / 2.0, my = (p[i - 1].Y + p[i].Y) / 2.0;
        EXPECT_FALSE(mx > 8.01 && mx < 11.99 && my > 8.01 && my < 11.99) << i;
    }
    // The pieces on both sides of the hole are joined where the gap is below 1.5 steps:
    // the meander's rows above and below the hole make one path each.
    EXPECT_LT(test::CountContourStarts(p), 10u);
}

// A square of n points a side (its records: a start and 4 n points).
Records DenseSquare(float x1, float y1, float side, int n) {
    Records r{{op::ContourStart, x1, y1, 0}};
    const float corners[5][2] = {{x1, y1}, {x1 + side, y1}, {x1 + side, y1 + side}, {x1, y1 + side}, {x1, y1}};
    for (int e = 0; e < 4; ++e)
        for (int i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            r.push_back({op::Point, corners[e][0] + t * (corners[e + 1][0] - corners[e][0]),
                         corners[e][1] + t * (corners[e + 1][1] - corners[e][1]), 0});
        }
    return r;
}

// Contours beyond the first 100,000 records are read and get their pattern.
TEST_F(ContourGuidedPatternsTest, LongContourFilesAreReadWhole) {
    Records contours = DenseSquare(0, 0, 10, 12500);
    const Records second = DenseSquare(20, 0, 10, 12500);
    const Records last = RectangleContour(40, 0, 50, 10);
    contours.insert(contours.end(), second.begin(), second.end());
    contours.insert(contours.end(), last.begin(), last.end());
    ASSERT_GT(contours.size(), 100000u);
    const Records p = Run(contours, 'G', 'I', 1.0f);
    EXPECT_EQ(ReliefStatus, 0);
    size_t inLast = 0;
    for (const TVectorRecord& r : p) inLast += r.X >= 40.0f && r.X <= 50.0f ? 1 : 0;
    EXPECT_GT(inLast, 10u);
}

TEST_F(ContourGuidedPatternsTest, RoundSpiralOfATinyRectangleIsEmpty) {
    const Records p = Run(RectangleContour(5, 5, 5.0001f, 5.0001f), 'q', 'I', 1.0f);
    EXPECT_TRUE(p.empty());
    const Records q = Run(RectangleContour(0, 0, 10, 10), 'q', 'I', 1.0f);
    EXPECT_GT(q.size(), 50u);
}

TEST_F(ContourGuidedPatternsTest, MiddleYAndJoiningOfCloseStarts) {
    EXPECT_EQ(MiddleYOfRecords({}), 0.0f);
    EXPECT_EQ(MiddleYOfRecords(RectangleContour(0, 2, 1, 6)), 4.0f);
    test::WriteRecordFile(Path("A.TMP"), {{op::ContourStart, 0, 0, 0},
                                          {op::Point, 5, 0, 0},
                                          {op::ContourStart, 5, 1, 0},
                                          {op::Point, 0, 1, 0},
                                          {op::ContourStart, 0, 4, 0},
                                          {op::Point, 5, 4, 0}});
    CreateEmptyFileQuiet(Path("B.TMP"));
    JoinCloseStarts("A.TMP", "B.TMP", 1.5f);
    const Records out = test::ReadRecordFile(Path("B.TMP"));
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[2].Op, op::Point);         // 1 mm from the line end: joined
    EXPECT_EQ(out[4].Op, op::ContourStart);  // 3 mm: a new line
}

}  // namespace
}  // namespace zevo
