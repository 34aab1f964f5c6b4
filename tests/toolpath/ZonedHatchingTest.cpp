/*
 * Runs HatchContourFileZoned on small drawings and examines the records it writes. Each drawing
 * goes to a source file through Run, which hands back the destination's records; Runs then splits
 * these at every contour start. A run equal to an input contour is taken for its outline, and the
 * remaining runs are hatch lines, so the tests can check which lines belong to which group and in
 * what order groups come. The error argument and the global ReliefStatus are separate results and
 * are checked separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/ZonedHatching.h"

namespace zevo {
namespace {

using R2 = TVectorRecord2D;

// Five records, the last repeating the first corner. Both directions start at (x, y), so only the
// order of the other corners differs: Square2D(5, 5, 10, false) visits (5,15), (15,15), (15,5) and
// returns. Islands are passed clockwise.
std::vector<R2> Square2D(float x, float y, float side, bool ccw = true) {
    if (ccw)
        return {{op::ContourStart, x, y}, {op::Point, x + side, y}, {op::Point, x + side, y + side},
                {op::Point, x, y + side}, {op::Point, x, y}};
    return {{op::ContourStart, x, y}, {op::Point, x, y + side}, {op::Point, x + side, y + side},
            {op::Point, x + side, y}, {op::Point, x, y}};
}

std::vector<R2> Cat(std::initializer_list<std::vector<R2>> parts) {
    std::vector<R2> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

THatchParams Params(float spacing, uint8_t link = 0) {
    THatchParams p{};
    p.Spacing = spacing;
    p.BoxFromData = 1;
    p.LinkLines = link;
    return p;
}

// The runs of the destination: each op-11 record starts one.
std::vector<std::vector<R2>> Runs(const std::vector<R2>& records) {
    std::vector<std::vector<R2>> runs;
    for (const R2& r : records) {
        // Records ahead of the first contour start get a run of their own, which also keeps back()
        // valid.
        if (r.Op == op::ContourStart || runs.empty()) runs.emplace_back();
        runs.back().push_back(r);
    }
    return runs;
}

// Compares floats exactly, since outlines are expected to be copied and not recalculated. The op
// counts too: an outline whose first record became a Point does not match its source.
bool SameRecords(const std::vector<R2>& a, const std::vector<R2>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Op != b[i].Op || a[i].X != b[i].X || a[i].Y != b[i].Y) return false;
    return true;
}

class ZonedHatchingTest : public test::ProgramFolderTest {
protected:
    // Both params and error are references, so a caller sees what the call changed in them; the
    // test about turned lines relies on this for Angle. The record put into the destination
    // beforehand makes a call that writes nothing visible, as the test for an empty destination
    // needs.
    std::vector<R2> Run(const std::vector<R2>& source, THatchParams& params, uint8_t options, uint8_t& error) {
        test::WriteRecord2DFile(Path("src.H2R"), source);
        test::WriteRecord2DFile(Path("dst.H2R"), {R2{op::Point, 99, 99}});  // rewritten
        HatchContourFileZoned("src.H2R", "dst.H2R", -1, params, options, error);
        return test::ReadRecord2DFile(Path("dst.H2R"));
    }
};

TEST_F(ZonedHatchingTest, SquaresSideBySideAreHatchedLeftFirstEachOutlineAfterItsLines) {
    // The right square comes first in the source, so finding the left one first shows that
    // position decides and not file order.
    const std::vector<R2> left = Square2D(0, 0, 10), right = Square2D(20, 0, 10);
    THatchParams p = Params(1.0f);
    // Starts at 9 so that a 0 afterwards must have been set by the call.
    uint8_t error = 9;
    const std::vector<R2> out = Run(Cat({right, left}), p, kZonedOutlines, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReliefStatus, 0);
    // Lines of the left square, its outline, lines of the right one, its outline.
    const auto runs = Runs(out);
    // The number of runs stands for "not found", as no index can reach it; the two ASSERT_LT below
    // rule it out.
    size_t leftOutline = runs.size(), rightOutline = runs.size();
    for (size_t i = 0; i < runs.size(); ++i) {
        if (SameRecords(runs[i], left)) leftOutline = i;
        if (SameRecords(runs[i], right)) rightOutline = i;
    }
    ASSERT_LT(leftOutline, runs.size());
    ASSERT_LT(rightOutline, runs.size());
    EXPECT_LT(leftOutline, rightOutline);
    EXPECT_EQ(rightOutline, runs.size() - 1);
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i == leftOutline || i == rightOutline) continue;
        const float x = runs[i][0].X;
        if (i < leftOutline)
            EXPECT_LE(x, 10.0f) << i;  // the left square's lines
        else
            EXPECT_GE(x, 20.0f) << i;
    }
    // Runs 0 to leftOutline - 1 are the left square's lines, so this asks for at least four; the
    // next check asks for four more between the two outlines. The bounds stay well below ten per
    // square so that the exact place of the first line does not matter.
    EXPECT_GT(leftOutline, 3u);
    EXPECT_GT(rightOutline - leftOutline, 4u);
    // The work files of the groups are gone.
    EXPECT_FALSE(FileOrMatchExistsQuiet(Path("VekH2R2.H2R")));
    EXPECT_FALSE(FileOrMatchExistsQuiet(Path("VekH2R3.H2R")));
}

TEST_F(ZonedHatchingTest, AnIslandJoinsItsOuterContourAndStaysFree) {
    const std::vector<R2> outer = Square2D(0, 0, 20), island = Square2D(5, 5, 10, false);
    THatchParams p = Params(1.0f);
    uint8_t error = 0;
    const std::vector<R2> out = Run(Cat({outer, island}), p, kZonedOutlines, error);
    EXPECT_EQ(error, 0);
    const auto runs = Runs(out);
    ASSERT_GE(runs.size(), 3u);
    // One group: its lines, then both outlines at the end.
    EXPECT_TRUE(SameRecords(runs[runs.size() - 2], outer));
    EXPECT_TRUE(SameRecords(runs[runs.size() - 1], island));
    // Adding 2 on the left avoids an unsigned subtraction; the last two runs are the outlines
    // checked above.
    for (size_t i = 0; i + 2 < runs.size(); ++i) {
        // Lines are not linked here, so each is one run of a start and an end.
        ASSERT_EQ(runs[i].size(), 2u);
        const float y = runs[i][0].Y, a = runs[i][0].X, b = runs[i][1].X;
        // A line may run either way, so its ends are sorted before they are compared.
        const float x0 = std::min(a, b), x1 = std::max(a, b);
        // Looks only at lines within the island's height of 5 to 15, with 0.01 to spare. At y = 10
        // a line from 0 to 5 passes, while one from 0 to 20 fails both halves of the condition.
        if (y > 5.01f && y < 14.99f) {
            EXPECT_TRUE(x1 <= 5.01f || x0 >= 14.99f) << "line across the island at " << y;
        }
    }
}

TEST_F(ZonedHatchingTest, AContourBesideANotchFormsAGroupOfItsOwn) {
    // A U open to the top; a square in its notch lies within its bounding box but outside it.
    const std::vector<R2> u = {{op::ContourStart, 0, 0}, {op::Point, 30, 0}, {op::Point, 30, 30},
                               {op::Point, 20, 30}, {op::Point, 20, 10}, {op::Point, 10, 10},
                               {op::Point, 10, 30}, {op::Point, 0, 30}, {op::Point, 0, 0}};
    // Covers x 12 to 18 and y 15 to 21, while the notch spans x 10 to 20 above y = 10.
    const std::vector<R2> inNotch = Square2D(12, 15, 6);
    THatchParams p = Params(1.0f);
    uint8_t error = 0;
    const std::vector<R2> out = Run(Cat({u, inNotch}), p, kZonedOutlines, error);
    EXPECT_EQ(error, 0);
    const auto runs = Runs(out);
    size_t uAt = runs.size(), squareAt = runs.size();
    for (size_t i = 0; i < runs.size(); ++i) {
        if (SameRecords(runs[i], u)) uAt = i;
        if (SameRecords(runs[i], inNotch)) squareAt = i;
    }
    ASSERT_LT(uAt, runs.size());
    ASSERT_LT(squareAt, runs.size());
    // The U's group ends with the U alone; the square has lines of its own after it.
    EXPECT_LT(uAt + 1, squareAt);
    // The check before this loop guarantees at least one run here; all of them must start within
    // the square's width of 12 to 18.
    for (size_t i = uAt + 1; i < squareAt; ++i) {
        EXPECT_GE(+runs[i][0].X, 12.0f);
        EXPECT_LE(+runs[i][0].X, 18.0f);
    }
}

TEST_F(ZonedHatchingTest, ThreeRecordsGiveStatus1011AndAnEmptyDestination) {
    THatchParams p = Params(1.0f);
    uint8_t error = 0;
    const std::vector<R2> out =
        Run({{op::ContourStart, 0, 0}, {op::Point, 1, 0}, {op::Point, 1, 1}}, p, kZonedOutlines, error);
    EXPECT_EQ(ReliefStatus, 1011);
    EXPECT_TRUE(out.empty());
}

TEST_F(ZonedHatchingTest, TurningTheLinesNeedsTheOutlineOption) {
    const std::vector<R2> tall = {{op::ContourStart, 0, 0}, {op::Point, 4, 0}, {op::Point, 4, 20},
                                  {op::Point, 0, 20}, {op::Point, 0, 0}};
    THatchParams p = Params(1.0f);
    uint8_t error = 0;
    // The outcome is written back into p, so the run that must leave Angle at 0 has to come before
    // the one that sets it.
    Run(tall, p, kZonedTurnLines, error);
    EXPECT_EQ(+p.Angle, 0.0f);
    Run(tall, p, kZonedTurnLines | kZonedOutlines, error);
    // The shape is 4 wide and 20 high. Lines at angle 0 are horizontal and at most 4 long; a
    // quarter turn lays them along the long side.
    EXPECT_FLOAT_EQ(+p.Angle, static_cast<float>(M_PI / 2));
    EXPECT_EQ(error, 0);
}

TEST_F(ZonedHatchingTest, WithLinkedLinesTheOutlineFollowsWithoutALiftWhenTheWayIsClear) {
    const std::vector<R2> square = Square2D(0, 0, 10);
    THatchParams p = Params(1.0f, 1);
    p.EndDistance = 0.5f;
    uint8_t error = 0;
    const std::vector<R2> out = Run(square, p, kZonedOutlines, error);
    EXPECT_EQ(error, 0);
    ASSERT_GE(out.size(), square.size());
    // The last five records stand where the outline should be. It is not looked up with
    // SameRecords, because its first record is now a Point at (0, 0) instead of a contour start.
    const std::vector<R2> tail(out.end() - static_cast<std::ptrdiff_t>(square.size()), out.end());
    EXPECT_EQ(tail[0].Op, op::Point);
    EXPECT_EQ(+tail[0].X, 0.0f);
    EXPECT_EQ(+tail[0].Y, 0.0f);

    // Without linking the outline starts with a lift.
    THatchParams direct = Params(1.0f, 0);
    const std::vector<R2> out2 = Run(square, direct, kZonedOutlines, error);
    EXPECT_EQ(out2[out2.size() - square.size()].Op, op::ContourStart);
}

// A group too small for any line keeps its outline and reports nothing.
TEST_F(ZonedHatchingTest, AGroupWithoutLinesIsNoFailure) {
    // With a side of 0.05 against a spacing of 1 the speck gets no line, and lying furthest right
    // it comes last, so its outline must be the last five records.
    const std::vector<R2> square = Square2D(0, 0, 10), speck = Square2D(30, 0, 0.05f);
    for (uint8_t link : {0, 1}) {
        THatchParams p = Params(1.0f, link);
        uint8_t error = 9;
        const std::vector<R2> out = Run(Cat({square, speck}), p, kZonedOutlines, error);
        // The plus turns the uint8_t into an int, which prints as a number and not as a character.
        EXPECT_EQ(error, 0) << "link " << +link;
        EXPECT_EQ(ReliefStatus, 0) << "link " << +link;
        ASSERT_GE(out.size(), speck.size());
        const std::vector<R2> tail(out.end() - static_cast<std::ptrdiff_t>(speck.size()), out.end());
        EXPECT_TRUE(SameRecords(tail, speck)) << "link " << +link;
    }
}

// A large group whose middle band lies in the narrow gap between the outer contour and its
// island makes no line there; the bands above and below still get theirs, linked or not.
TEST_F(ZonedHatchingTest, ALargeGroupWithABandWithoutLinesIsHatchedWhole) {
    // The sides are cut into 4000 steps each, giving 16001 records with the closing one. The extra
    // points lie on straight lines and change only the size of the group, not its shape.
    std::vector<R2> outer;
    const int perSide = 4000;
    const float corners[5][2] = {{0, 0}, {10, 0}, {10, 110}, {0, 110}, {0, 0}};
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < perSide; ++i) {
            // Runs from 0 to 3999/4000, so the end corner of a side is left to the next side and
            // no corner is doubled. On side 1, step 2000 gives t = 0.5 and the point (10, 55).
            const float t = static_cast<float>(i) / perSide;
            outer.push_back({static_cast<uint8_t>(outer.empty() ? op::ContourStart : op::Point),
                             corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                             corners[side][1] + t * (corners[side + 1][1] - corners[side][1])});
        }
    outer.push_back({op::Point, 0, 0});
    // Leaves a gap of 0.1 on either side, less than the EndDistance of 0.2 used below.
    const std::vector<R2> island = {{op::ContourStart, 0.1f, 20}, {op::Point, 0.1f, 90}, {op::Point, 9.9f, 90},
                                    {op::Point, 9.9f, 20}, {op::Point, 0.1f, 20}};
    for (uint8_t link : {0, 1}) {
        THatchParams p = Params(0.5f, link);
        p.EndDistance = 0.2f;
        uint8_t error = 9;
        // Options are 0 so that no outlines are written. The outer contour reaches from y = 0 to
        // 110 and would otherwise satisfy both checks below without a single line.
        const std::vector<R2> out = Run(Cat({outer, island}), p, 0, error);
        EXPECT_EQ(error, 0) << "link " << +link;
        bool above = false, below = false;
        for (const R2& r : out) {
            above = above || r.Y > 90;
            below = below || r.Y < 20;
        }
        EXPECT_TRUE(above && below) << "link " << +link;
    }
}

// The order of the groups as a scan over the whole table chooses them, for drawings of
// squares without islands (so every contour is a group).
std::vector<size_t> ReferenceOrder(const std::vector<std::vector<R2>>& squares) {
    struct C {
        float minX, minY, maxX, maxY;
        bool used = false;
    };
    std::vector<C> t;
    float minX = 10000, minY = 10000, maxX = -9999, maxY = -9999;
    for (const auto& s : squares) {
        C c{10000, 10000, -9999, -9999};
        for (const R2& r : s) {
            // Skipping the contour start loses nothing, as the closing point repeats that corner.
            if (r.Op != op::Point) continue;
            const float x = r.X, y = r.Y;
            c.minX = std::min(c.minX, x), c.minY = std::min(c.minY, y);
            c.maxX = std::max(c.maxX, x), c.maxY = std::max(c.maxY, y);
        }
        minX = std::min(minX, c.minX), minY = std::min(minY, c.minY);
        maxX = std::max(maxX, c.maxX), maxY = std::max(maxY, c.maxY);
        t.push_back(c);
    }
    // The drawing is scanned in cells of a twentieth of its extent, but at least 2: a width of 200
    // gives cells 10 wide.
    const float w = std::max((maxX - minX) / 20, 2.0f), h = std::max((maxY - minY) / 20, 2.0f);
    std::vector<size_t> order;
    for (float top = maxY; top >= minY; top -= h)
        for (float left = minX; left <= maxX; left += w)
            for (;;) {
                // Each cell is emptied before the scan moves on. Of the unused squares that reach
                // up into the cell's row and start no further right than its right edge, the one
                // whose top left corner is nearest to the cell's is taken next.
                int best = -1;
                double bestD = 10000;
                for (size_t i = 0; i < t.size(); ++i) {
                    // There is no limit above or to the left, so a square passed over by earlier
                    // cells can still be chosen.
                    if (t[i].used || !(t[i].maxY >= top - h) || !(t[i].minX <= left + w)) continue;
                    const double d = std::hypot(double(t[i].minX) - left, double(t[i].maxY) - top);
                    // The strict comparison keeps the earlier square when two are equally far
                    // away.
                    if (d < bestD) bestD = d, best = static_cast<int>(i);
                }
                if (best < 0) break;
                t[static_cast<size_t>(best)].used = true;
                order.push_back(static_cast<size_t>(best));
            }
    return order;
}

TEST_F(ZonedHatchingTest, GroupsComeInTheOrderOfAFullScan) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> pos(0.0f, 200.0f), size(0.5f, 3.0f);
    std::vector<std::vector<R2>> squares;
    // Separate cells so that no square lies inside another; some on a shared grid for ties.
    for (int i = 0; i < 300; ++i) {
        // Rounds down to multiples of 5, so 47.3 becomes 45. Sides are at most about 3, which
        // keeps squares in different cells apart.
        const float cx = std::floor(pos(random) / 5.0f) * 5.0f, cy = std::floor(pos(random) / 5.0f) * 5.0f;
        bool taken = false;
        for (const auto& s : squares) taken = taken || (s[0].X == cx && s[0].Y == cy);
        if (taken) continue;
        squares.push_back(Square2D(cx, cy, i % 3 == 0 ? 2.0f : size(random)));
    }
    std::vector<R2> source;
    for (const auto& s : squares) source.insert(source.end(), s.begin(), s.end());
    THatchParams p = Params(0.4f);
    uint8_t error = 0;
    const std::vector<R2> out = Run(source, p, kZonedOutlines, error);
    EXPECT_EQ(error, 0);
    std::vector<size_t> got;
    // Lines of two records match no square of five, so only outlines are collected. Comparing
    // whole vectors also catches an outline that is missing or written twice.
    for (const auto& run : Runs(out))
        for (size_t i = 0; i < squares.size(); ++i)
            if (SameRecords(run, squares[i])) got.push_back(i);
    EXPECT_EQ(got, ReferenceOrder(squares));
}

TEST_F(ZonedHatchingTest, MoreContoursThanTheTableHoldsAreHatchedInOneRun) {
    std::vector<R2> source;
    // One contour more than the limit, 300 to a row and 2 apart; contour 301 starts at (2, 2).
    // Each is 1 wide and 0.5 high, so none touch.
    for (int i = 0; i < kZonedMaxContours + 1; ++i) {
        const float x = static_cast<float>(i % 300) * 2.0f, y = static_cast<float>(i / 300) * 2.0f;
        source.push_back({op::ContourStart, x, y});
        source.push_back({op::Point, x + 1, y});
        source.push_back({op::Point, x + 1, y + 0.5f});
        source.push_back({op::Point, x, y});
    }
    THatchParams p = Params(10.0f);
    uint8_t error = 0;
    const std::vector<R2> out = Run(source, p, kZonedOutlines, error);
    // Going over the limit is reported through ReliefStatus alone, while error stays 0.
    EXPECT_EQ(ReliefStatus, kZonedTooManyContours);
    EXPECT_EQ(error, 0);
    // The lines, then the whole source unchanged.
    ASSERT_GE(out.size(), source.size());
    const std::vector<R2> tail(out.end() - static_cast<std::ptrdiff_t>(source.size()), out.end());
    EXPECT_TRUE(SameRecords(tail, source));
}

}  // namespace
}  // namespace zevo
