// The two-dimensional patterns of relief machining: lines and meanders, elliptic spirals,
// radial spokes, rectangular spirals, converging lines, circles and rectangles, and the
// round-cornered spiral; degenerate input gives an empty pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmill/MachiningPatterns.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

class MachiningPatternsTest : public test::ProgramFolderTest {
protected:
    Records Read() const { return test::ReadRecordFile(Path("VekAR1.TMP")); }
    Records Line(char letter, char direction, float x0, float y0, float x1, float y1, float step,
                 float angleStep = 0.0174533f) {
        GenerateLinePattern(letter, direction, "VekAR1.TMP", x0, y0, x1, y1, step, angleStep);
        return Read();
    }
};

struct Pt {
    uint8_t op;
    float x, y;
};

void ExpectPath(const Records& got, const std::vector<Pt>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Op, want[i].op) << i;
        EXPECT_FLOAT_EQ(float{got[i].X}, want[i].x) << i;
        EXPECT_FLOAT_EQ(float{got[i].Y}, want[i].y) << i;
        EXPECT_EQ(float{got[i].Z}, 0.0f) << i;
    }
}

bool AllInside(const Records& r, float x0, float y0, float x1, float y1, float slack = 1e-4f) {
    for (const auto& p : r)
        if (p.X < x0 - slack || p.X > x1 + slack || p.Y < y0 - slack || p.Y > y1 + slack) return false;
    return true;
}

TEST_F(MachiningPatternsTest, LinesAndMeanders) {
    struct Case {
        char letter;
        std::vector<Pt> want;
    } cases[] = {
        {'V', {{11, 0, 6}, {10, 0, 0}, {10, 2, 0}, {10, 2, 6}, {10, 4, 6}, {10, 4, 0}}},
        {'H', {{11, 0, 6}, {10, 4, 6}, {10, 4, 3}, {10, 0, 3}, {10, 0, 0}, {10, 4, 0}}},
        {'I', {{11, 0, 6}, {10, 4, 6}, {11, 0, 3}, {10, 4, 3}, {11, 0, 0}, {10, 4, 0}}},
        {'W', {{11, 0, 0}, {10, 0, 6}, {11, 2, 0}, {10, 2, 6}, {11, 4, 0}, {10, 4, 6}}},
    };
    for (const Case& c : cases) {
        const float step = c.letter == 'H' || c.letter == 'I' ? 3.0f : 2.0f;
        SCOPED_TRACE(c.letter);
        ExpectPath(Line(c.letter, 'B', 0, 0, 4, 6, step), c.want);
    }
    EXPECT_EQ(test::RecordBytes(Line('h', 'B', 0, 0, 4, 6, 3)), test::RecordBytes(Line('I', 'B', 0, 0, 4, 6, 3)));
    EXPECT_EQ(test::RecordBytes(Line('v', 'B', 0, 0, 4, 6, 2)), test::RecordBytes(Line('W', 'B', 0, 0, 4, 6, 2)));
}

TEST_F(MachiningPatternsTest, NarrowRectangleGivesOneLineOrNothing) {
    EXPECT_EQ(Line('H', 'B', 0, 0, 10, 0.5f, 1).size(), 2u);
    EXPECT_EQ(Line('I', 'B', 0, 0, 10, 0.5f, 1).size(), 2u);
    EXPECT_TRUE(Line('R', 'B', 0, 0, 10, 0.5f, 1).empty());
    EXPECT_TRUE(Line('S', 'B', 0, 0, 10, 0.5f, 1).empty());
    EXPECT_TRUE(Line('J', 'B', 0, 0, 10, 10, 1).empty());
    EXPECT_TRUE(Line('X', 'B', 0, 0, 10, 10, 1).empty());
}

TEST_F(MachiningPatternsTest, BadStepOrCornerGivesEmptyPattern) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (char letter : std::string("HIhVWvKLMNOPRS")) {
        SCOPED_TRACE(letter);
        test::WriteRecordFile(Path("VekAR1.TMP"), test::SquareContour(0, 0, 1));
        EXPECT_TRUE(Line(letter, 'A', 0, 0, 10, 10, 0).empty());
        EXPECT_TRUE(Line(letter, 'B', 0, 0, 10, 10, -1).empty());
        EXPECT_TRUE(Line(letter, 'A', 0, 0, inf, 10, 1).empty());
        EXPECT_TRUE(Line(letter, 'B', nan, 0, 10, 10, 1).empty());
    }
    GenerateConcentricPattern('k', 'A', "VekAR1.TMP", 0, 0, 10, 10, 0);
    EXPECT_TRUE(Read().empty());
    GenerateSpiralPattern('T', 'A', "VekAR1.TMP", 0, -inf, 10, 10, 1, 1);
    EXPECT_TRUE(Read().empty());
}

TEST_F(MachiningPatternsTest, RectangularSpiralBothWays) {
    ExpectPath(Line('R', 'A', 0, 0, 4, 4, 1),
               {{11, 0, 0}, {10, 0, 4}, {10, 4, 4}, {10, 4, 0}, {10, 0, 0},
                {10, 1, 3}, {10, 3, 3}, {10, 3, 1}, {10, 1, 1}});
    // Outwards: the innermost ring is the rectangle inset by min((W - s) / 2, (H - s) / 2).
    ExpectPath(Line('R', 'B', 0, 0, 4, 4, 1),
               {{11, 1.5f, 1.5f}, {10, 2.5f, 1.5f}, {10, 2.5f, 2.5f}, {10, 1.5f, 2.5f}, {10, 1.5f, 1.5f},
                {10, 0.5f, 0.5f}, {10, 3.5f, 0.5f}, {10, 3.5f, 3.5f}, {10, 0.5f, 3.5f}, {10, 0.5f, 0.5f},
                {10, 4, 0}, {10, 4, 4}, {10, 0, 4}, {10, 0, 0}, {10, 4, 0}});
}

TEST_F(MachiningPatternsTest, ConvergingLines) {
    ExpectPath(Line('S', 'A', 0, 0, 4, 4, 1),
               {{11, 0, 4}, {10, 4, 4}, {11, 4, 0}, {10, 0, 0}, {11, 0, 3}, {10, 4, 3}, {11, 4, 1}, {10, 0, 1},
                {11, 0, 2}, {10, 4, 2}});
    ExpectPath(Line('S', 'B', 0, 0, 4, 4, 1),
               {{11, 0, 1.5f}, {10, 4, 1.5f}, {11, 4, 2.5f}, {10, 0, 2.5f}, {11, 0, 0.5f}, {10, 4, 0.5f},
                {11, 4, 3.5f}, {10, 0, 3.5f}});
}

TEST_F(MachiningPatternsTest, RadialSpokes) {
    // Radius 5, step 5 * 2 pi / 8: eight spokes, the ninth on top of the first.
    const float step = static_cast<float>(5 * 2 * std::numbers::pi / 8);
    const Records n = Line('N', 'B', -5, -5, 5, 5, step);
    ASSERT_EQ(n.size(), 18u);
    EXPECT_EQ(test::CountContourStarts(n), 9u);
    for (size_t i = 0; i < n.size(); i += 2) {
        EXPECT_FLOAT_EQ(float{n[i].X}, 0);
        EXPECT_NEAR(std::hypot(float{n[i + 1].X}, float{n[i + 1].Y}), 5, 1e-4);
    }
    EXPECT_NEAR(float{n[1].X}, float{n[17].X}, 1e-4);
    EXPECT_NEAR(float{n[1].Y}, float{n[17].Y}, 1e-4);
    // P reaches the rectangle's edge: the diagonal spoke at 7 pi / 4 ends in the corner.
    const Records p = Line('P', 'B', -5, -5, 5, 5, step);
    EXPECT_NEAR(float{p[3].X}, 5, 1e-4);
    EXPECT_NEAR(float{p[3].Y}, -5, 1e-4);
    // M is one path: out along a spoke, then in along the next one.
    const Records m = Line('M', 'B', -5, -5, 5, 5, step);
    EXPECT_EQ(test::CountContourStarts(m), 1u);
    EXPECT_NEAR(std::hypot(float{m[2].X}, float{m[2].Y}), 5, 1e-4);
    EXPECT_NEAR(float{m[3].X}, 0, 1e-6);
    EXPECT_NEAR(float{m[3].Y}, 0, 1e-6);
    EXPECT_TRUE(AllInside(Line('O', 'B', -5, -5, 5, 5, step), -5, -5, 5, 5));
    // A step far above the radius still gives at least one spoke (two coinciding ends).
    const Records one = Line('N', 'B', -5, -5, 5, 5, 1000);
    EXPECT_EQ(test::CountContourStarts(one), 2u);
}

TEST_F(MachiningPatternsTest, EllipticSpiralsGrowByOneStepPerTurn) {
    const float angleStep = static_cast<float>(std::numbers::pi / 180);
    const Records in = Line('K', 'A', -10, -5, 10, 5, 1, angleStep);
    ASSERT_GT(in.size(), 360u);
    EXPECT_EQ(test::CountContourStarts(in), 1u);
    EXPECT_FLOAT_EQ(float{in[0].X}, 10);
    EXPECT_FLOAT_EQ(float{in[0].Y}, 0);
    EXPECT_TRUE(AllInside(in, -10, -5, 10, 5));
    // The first turn is the whole ellipse; one turn later X at angle 0 has shrunk by one step.
    EXPECT_NEAR(float{in[360].X}, 10, 1e-3);
    EXPECT_NEAR(float{in[720].X}, 9, 0.01);
    const Records out = Line('K', 'B', -10, -5, 10, 5, 1, angleStep);
    EXPECT_NEAR(float{out[0].X}, 0.5, 1e-6);
    EXPECT_TRUE(AllInside(out, -10, -5, 10, 5));
    // L covers the corners and stays on the rectangle, lifting at its edges.
    const Records l = Line('L', 'A', -10, -5, 10, 5, 1, angleStep);
    EXPECT_TRUE(AllInside(l, -10, -5, 10, 5));
    EXPECT_GT(test::CountContourStarts(l), 2u);
    bool corner = false;
    for (const auto& r : l) corner = corner || (std::fabs(r.X) > 9.9f && std::fabs(r.Y) > 4.9f);
    EXPECT_TRUE(corner);
}

TEST_F(MachiningPatternsTest, SpiralCentreSnapsToOriginAndSmallAngleStepIsAdaptive) {
    const Records k = Line('K', 'B', -10.05f, -5, 9.95f, 5, 1);
    EXPECT_FLOAT_EQ(float{k[0].X}, 0.5f);
    for (char letter : {'K', 'L'}) {
        for (char direction : {'A', 'B'}) {
            const Records viaLine = Line(letter, direction, 0, 0, 30, 20, 0.5f, 0.001745f);
            GenerateEllipseSpiral(letter, direction, "VekAR1.TMP", 0, 0, 30, 20, 0.5f);
            EXPECT_EQ(test::RecordBytes(viaLine), test::RecordBytes(Read()));
            EXPECT_NE(test::RecordBytes(viaLine),
                      test::RecordBytes(Line(letter, direction, 0, 0, 30, 20, 0.5f, 0.0019f)));
        }
    }
}

TEST_F(MachiningPatternsTest, ConcentricCirclesAreClippedToTheRectangle) {
    GenerateConcentricPattern('k', 'A', "VekAR1.TMP", 0, 0, 20, 10, 2);
    const Records a = Read();
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(AllInside(a, 0, 0, 20, 10));
    // The outer circles are cut into arcs; the inner ones stay whole about the centre.
    EXPECT_GT(test::CountContourStarts(a), 8u);
    bool onEdge = false;
    for (const auto& r : a) onEdge = onEdge || r.X == 0 || r.Y == 10;
    EXPECT_TRUE(onEdge);
    GenerateConcentricPattern('k', 'B', "VekAR1.TMP", 0, 0, 20, 10, 2);
    const Records b = Read();
    EXPECT_TRUE(AllInside(b, 0, 0, 20, 10));
    EXPECT_FLOAT_EQ(float{b[0].X}, 12);
    EXPECT_FLOAT_EQ(float{b[0].Y}, 5);
}

TEST_F(MachiningPatternsTest, ConcentricRectangles) {
    GenerateConcentricPattern('t', 'A', "VekAR1.TMP", 0, 0, 4, 3, 1);
    ExpectPath(Read(), {{11, 0, 3}, {10, 0, 0}, {10, 4, 0}, {10, 4, 3}, {10, 0, 3},
                        {11, 1, 2}, {10, 1, 1}, {10, 3, 1}, {10, 3, 2}, {10, 1, 2}});
    // Outwards: from the inset rectangle, and one more ring up to 0.9 steps outside.
    GenerateConcentricPattern('t', 'B', "VekAR1.TMP", 0, 0, 4, 3, 1);
    ExpectPath(Read(), {{11, 1, 2}, {10, 1, 1}, {10, 3, 1}, {10, 3, 2}, {10, 1, 2},
                        {11, 0, 3}, {10, 0, 0}, {10, 4, 0}, {10, 4, 3}, {10, 0, 3}});
    GenerateConcentricPattern('t', 'B', "VekAR1.TMP", 0, 0, 4, 0.5f, 1);
    EXPECT_TRUE(Read().empty());
}

TEST_F(MachiningPatternsTest, RoundCornerSpiralLimitsTheRadius) {
    // A radius above half the rectangle becomes half the smaller side: 3 on 10 x 6.
    GenerateSpiralPattern('T', 'A', "VekAR1.TMP", 0, 0, 10, 6, 1, 100);
    const Records t = Read();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0].Op, op::ContourStart);
    EXPECT_EQ(test::CountContourStarts(t), 1u);
    EXPECT_TRUE(AllInside(t, 0, 0, 10, 6));
    // The upper left arc: from (0, 3) to (3, 6) about (3, 3).
    size_t at = 0;
    while (at < t.size() && !(t[at].X == 0 && t[at].Y == 3)) ++at;
    ASSERT_LT(at + 1, t.size());
    size_t end = at + 1;
    while (end < t.size() && !(t[end].X == 3 && t[end].Y == 6)) {
        EXPECT_NEAR(std::hypot(float{t[end].X} - 3, float{t[end].Y} - 3), 3, 1e-4) << end;
        ++end;
    }
    EXPECT_LT(end, t.size());
    EXPECT_GT(end - at, 3u);
    // Outwards is the same path reversed.
    GenerateSpiralPattern('T', 'B', "VekAR1.TMP", 0, 0, 10, 6, 1, 100);
    const Records r = Read();
    ASSERT_EQ(r.size(), t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(float{r[i].X}, float{t[t.size() - 1 - i].X});
        EXPECT_EQ(float{r[i].Y}, float{t[t.size() - 1 - i].Y});
    }
    // A small radius keeps the corners round by that radius. The arc below the rectangle
    // then has no point inside it, and the path starts at the lower left corner.
    GenerateSpiralPattern('T', 'A', "VekAR1.TMP", 0, 0, 10, 6, 1, 0.5f);
    const Records small = Read();
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(small[0].Op, op::ContourStart);
    EXPECT_EQ(float{small[0].X}, 0.0f);
    EXPECT_EQ(float{small[0].Y}, 0.0f);
    bool cornerPoint = false;
    for (const auto& p : small) cornerPoint = cornerPoint || (p.X == 0 && p.Y == 6);
    EXPECT_FALSE(cornerPoint);
}

TEST_F(MachiningPatternsTest, RoundSpiralRoundsInnerCorners) {
    GenerateSpiralPattern('C', 'A', "VekAR1.TMP", 0, 0, 20, 20, 2, 0);
    const Records c = Read();
    ASSERT_GT(c.size(), 20u);
    EXPECT_EQ(test::CountContourStarts(c), 1u);
    EXPECT_FLOAT_EQ(float{c[0].X}, 0);
    EXPECT_FLOAT_EQ(float{c[0].Y}, -2);
    // The outer corners are sharp, the inner ones are replaced by curves.
    bool outerCorner = false, innerCorner = false;
    for (const auto& p : c) {
        outerCorner = outerCorner || (p.X == 0 && p.Y == 20);
        innerCorner = innerCorner || (p.X == 4 && p.Y == 16);
    }
    EXPECT_TRUE(outerCorner);
    EXPECT_FALSE(innerCorner);
    EXPECT_TRUE(AllInside(Records(c.begin() + 1, c.end()), 0, 0, 20, 20));
    // Outwards it starts at the centre and reaches the edges.
    GenerateSpiralPattern('C', 'B', "VekAR1.TMP", 0, 0, 20, 10, 2, 0);
    const Records o = Read();
    EXPECT_FLOAT_EQ(float{o[0].X}, 10);
    EXPECT_FLOAT_EQ(float{o[0].Y}, 5);
    EXPECT_TRUE(AllInside(o, 0, 0, 20, 10));
    float maxX = 0;
    for (const auto& p : o) maxX = std::max(maxX, float{p.X});
    EXPECT_FLOAT_EQ(maxX, 20);
}

}  // namespace
}  // namespace zevo
