// Depth passes with ramps, tabs and lead curves: the records appended to the destination
// compared with the values the passes must give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/DepthPasses.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

struct R {
    uint8_t op;
    double x, y, z;
};

Records Square(float side) {
    return {{op::ContourStart, 0, 0, 0}, {op::Point, side, 0, 0}, {op::Point, side, side, 0}, {op::Point, 0, side, 0},
            {op::Point, 0, 0, 0}};
}

Records Circle(double r, int steps) {
    Records c;
    for (int i = 0; i <= steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        c.push_back({static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), static_cast<float>(r * std::cos(a)),
                     static_cast<float>(r * std::sin(a)), 0});
    }
    return c;
}

TDepthPassParams Passes(float start, float final, float step, float rampAngle, uint8_t stayDown = 0) {
    TDepthPassParams p;
    p.StartDepth = start;
    p.FinalDepth = final;
    p.DepthStep = step;
    p.RampAngle = rampAngle;
    p.Mode = 'E';
    p.StayDown = stayDown;
    return p;
}

void ExpectRecords(const std::vector<R>& expected, const Records& actual, const std::string& what,
                   double tolerance = 0) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(+actual[i].Op, expected[i].op) << what << " record " << i;
        EXPECT_NEAR(+actual[i].X, expected[i].x, tolerance + 1e-6) << what << " record " << i;
        EXPECT_NEAR(+actual[i].Y, expected[i].y, tolerance + 1e-6) << what << " record " << i;
        EXPECT_NEAR(+actual[i].Z, expected[i].z, tolerance + 1e-6) << what << " record " << i;
    }
}

class DepthPassesTest : public test::ProgramFolderTest {
protected:
    Records Run(const Records& contour, const TDepthPassParams& p, const Records& second = {}) {
        test::WriteRecordFile(Path("C.TMP"), contour);
        test::WriteRecordFile(Path("S.TMP"), second);
        test::WriteRecordFile(Path("OUT.TMP"), {});
        WriteDepthPasses(Path("C.TMP"), Path("S.TMP"), Path("OUT.TMP"), p);
        return test::ReadRecordFile(Path("OUT.TMP"));
    }
};

// The first pass ramps forward over 1 mm to half the step and back; the last pass ramps
// backwards along the last 2 mm of the contour.
TEST_F(DepthPassesTest, SquareInTwoPassesRecordByRecord) {
    struct Case {
        const char* name;
        uint8_t stayDown;
        std::vector<R> expected;
    };
    const Case cases[] = {
        {"lift between passes", 0,
         {{11, 0, 0, 0}, {12, 1, 0, 0.5}, {12, 0, 0, 1}, {12, 10, 0, 1}, {12, 10, 10, 1}, {12, 0, 10, 1}, {12, 0, 0, 1},
          {11, 0, 2, 0}, {12, 0, 2, 1}, {12, 0, 0, 2}, {12, 10, 0, 2}, {12, 10, 10, 2}, {12, 0, 10, 2}, {12, 0, 0, 2}}},
        {"staying down", 1,
         {{11, 0, 0, 0}, {12, 1, 0, 0.5}, {12, 0, 0, 1}, {12, 10, 0, 1}, {12, 10, 10, 1}, {12, 0, 10, 1}, {12, 0, 0, 1},
          {12, 0, 2, 1}, {12, 0, 0, 2}, {12, 10, 0, 2}, {12, 10, 10, 2}, {12, 0, 10, 2}, {12, 0, 0, 2}}},
    };
    for (const Case& c : cases) ExpectRecords(c.expected, Run(Square(10), Passes(0, 2, 1, 45, c.stayDown)), c.name);
}

// The depth of each pass (the Z at the corner (10, 0)) and where each pass's ramp starts:
// forward ramps at the contour's start, the backward ramp of the last pass 2 x ramp length
// back along its end.
TEST_F(DepthPassesTest, PassDepthsAndTheirRamps) {
    struct Case {
        const char* name;
        TDepthPassParams params;
        std::vector<double> depths;
        std::vector<double> rampStartsY;  // Y of each op-11 record (all at X 0)
    };
    const Case cases[] = {
        {"0 to 10 by 3", Passes(0, 10, 3, 45), {3, 6, 9, 10}, {0, 0, 0, 2}},
        {"0 to 9.0001 by 3: a remainder below 0.0002 is not cut", Passes(0, 9.0001f, 3, 45), {3, 6, 9}, {0, 0, 6}},
        {"a step beyond the depth: one pass", Passes(0, 2, 5, 45), {2}, {4}},
        {"no step: one pass", Passes(0, 2, 0, 45), {2}, {4}},
        {"from 1 to 3 by 1", Passes(1, 3, 1, 45), {2, 3}, {0, 2}},
    };
    for (const Case& c : cases) {
        const Records r = Run(Square(10), c.params);
        std::vector<double> depths, starts;
        for (const TVectorRecord& rec : r) {
            if (rec.X == 10 && rec.Y == 0) depths.push_back(rec.Z);
            if (rec.Op == op::ContourStart) {
                EXPECT_EQ(+rec.X, 0.0f) << c.name;
                starts.push_back(rec.Y);
            }
        }
        EXPECT_EQ(depths, c.depths) << c.name;
        ASSERT_EQ(starts.size(), c.rampStartsY.size()) << c.name;
        for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.rampStartsY[i], 1e-5) << c.name;
    }
}

TEST_F(DepthPassesTest, RampsOfSpecialContours) {
    struct Case {
        const char* name;
        Records contour;
        TDepthPassParams params;
        std::vector<R> expected;
    };
    Records withRepeat = Square(10);
    withRepeat.insert(withRepeat.begin() + 2, withRepeat[1]);
    const Case cases[] = {
        {"ramp angle 0: a vertical plunge, the last pass ramps over 0.002 mm", Square(10), Passes(0, 2, 1, 0),
         {{11, 0, 0, 0}, {12, 0, 0, 1}, {12, 10, 0, 1}, {12, 10, 10, 1}, {12, 0, 10, 1}, {12, 0, 0, 1},
          {11, 0, 0.002, 0}, {12, 0, 0.002, 1}, {12, 0, 0, 2}, {12, 10, 0, 2}, {12, 10, 10, 2}, {12, 0, 10, 2},
          {12, 0, 0, 2}}},
        {"a contour shorter than the ramp: back short of the step, then down at the start",
         {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 0, 0}}, Passes(0, 1, 1, static_cast<float>(atan(3.0) * 180 / M_PI)),
         {{11, 0, 0, 1.0 / 3}, {12, 1, 0, 0.5}, {12, 0, 0, 2.0 / 3}, {12, 0, 0, 1}, {12, 1, 0, 1}}},
        {"repeats dropped; a move and a point at one place both kept", withRepeat, Passes(0, 0, 1, 45),
         {{11, 0, 0.002, 0}, {12, 0, 0.002, 0}, {12, 0, 0, 0}, {12, 10, 0, 0}, {12, 10, 10, 0}, {12, 0, 10, 0},
          {12, 0, 0, 0}}},
    };
    for (const Case& c : cases) ExpectRecords(c.expected, Run(c.contour, c.params), c.name, 1e-6);
}

// Later contours of the records are reached by a lift and ramp in themselves.
TEST_F(DepthPassesTest, LaterContoursGetALiftAndTheirOwnRamp) {
    Records two = Square(10);
    for (TVectorRecord r : Square(4)) {
        r.X += 20;
        two.push_back(r);
    }
    const Records r = Run(two, Passes(0, 1, 1, 45));
    // Pass at depth 1: the first square (its last pass ramps backwards), then a lift to the
    // second square's start and its own backward ramp (the records from its start to the end).
    size_t lift = 0;
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i].Op == op::ContourStart && r[i].X == 20 && r[i].Y == 0) lift = i;
    ASSERT_GT(lift, 0u);
    EXPECT_EQ(+r[lift].Z, 0.0f);
    ExpectRecords({{11, 20, 2, 0}, {12, 20, 2, 0}, {12, 20, 0, 1}, {12, 24, 0, 1}},
                  Records(r.begin() + static_cast<long>(lift) + 1, r.begin() + static_cast<long>(lift) + 5),
                  "second square", 1e-6);
}

// Tabs across a circle: every pass below the tab top rises vertically at the first edge of
// each tab, crosses it at the tab top and plunges at the other edge; a pass above the tab
// top is not touched. A TabCount above 4 is taken as 4.
TEST_F(DepthPassesTest, TabsRaiseEveryPassBelowTheTabTop) {
    struct Case {
        const char* name;
        int32_t count;
        float angle;
        int tabs;  // the tabs the passes meet
    };
    const Case cases[] = {{"two tabs along Y", 2, 90, 2}, {"six tabs taken as four", 6, 45, 4}};
    for (const Case& c : cases) {
        TDepthPassParams p = Passes(0, 6, 2, 45);
        p.TabCount = c.count;
        p.TabAngle = c.angle;
        p.TabWidth = 2;
        p.TabHeight = 3;  // tab top at depth 3
        const Records r = Run(Circle(10, 72), p);
        const float top = 3;
        // Distance of a point from the nearest tab axis (rays from the centre, one per tab).
        auto offAxis = [&](double x, double y) {
            double best = INFINITY;
            for (int k = 0; k < c.tabs; ++k) {
                const double a = (c.angle + k * 360.0 / c.tabs) * M_PI / 180;
                if (x * std::cos(a) + y * std::sin(a) > 0) best = std::min(best, std::fabs(-x * std::sin(a) + y * std::cos(a)));
            }
            return best;
        };
        int rises[3] = {0, 0, 0}, plunges[3] = {0, 0, 0};
        auto passOf = [](double z) { return z <= 2 ? 0 : (z <= 4 ? 1 : 2); };
        for (size_t i = 1; i < r.size(); ++i) {
            const TVectorRecord& a = r[i - 1];
            const TVectorRecord& b = r[i];
            if (a.X == b.X && a.Y == b.Y && b.Op == op::Point3D) {
                if (a.Z > top && b.Z == top) ++rises[passOf(a.Z)];
                if (a.Z == top && b.Z > top) ++plunges[passOf(b.Z)];
                if ((a.Z > top && b.Z == top) || (a.Z == top && b.Z > top)) {
                    EXPECT_NEAR(offAxis(b.X, b.Y), 1.0, 1e-4) << c.name << ": not at a tab edge, record " << i;
                }
            }
            if (b.Op == op::Point3D && offAxis(b.X, b.Y) < 0.999) {
                EXPECT_LE(+b.Z, top) << c.name << ": record " << i << " cuts into a tab";
            }
        }
        EXPECT_EQ(rises[0] + plunges[0], 0) << c.name;
        for (int k : {1, 2}) {
            EXPECT_EQ(rises[k], c.tabs) << c.name << ", pass " << k;
            EXPECT_EQ(plunges[k], c.tabs) << c.name << ", pass " << k;
        }
    }
}

// The finishing contour at its own depth with a lead-in curve from inside and a lead-out
// curve back inside: side points 0.4 beside the contour 2 mm from its start.
TEST_F(DepthPassesTest, LeadInAndLeadOutCurves) {
    Records inner;
    for (TVectorRecord r : Square(8)) {
        r.X += 1;
        r.Y += 1;
        inner.push_back(r);
    }
    TDepthPassParams p = Passes(0, 2, 2, 45);
    p.Mode = 'L';
    p.SecondDepth = 3;
    p.LeadSide = 1;
    const Records r = Run(inner, p, Square(10));
    Records finish;
    for (const TVectorRecord& rec : r)
        if (rec.Z == 3) finish.push_back(rec);
    auto bezier = [](R a, R c, R b, double t) {
        const double u = 1 - t;
        return R{12, u * u * a.x + 2 * t * u * c.x + t * t * b.x, u * u * a.y + 2 * t * u * c.y + t * t * b.y, 3};
    };
    std::vector<R> expected;
    const R sideIn{12, 0.4, 2, 3}, controlIn{12, 0, 1, 3}, start{12, 0, 0, 3};
    expected.push_back(sideIn);
    for (int k = 1; k <= 5; ++k) expected.push_back(bezier(sideIn, controlIn, start, k / 6.0));
    for (const R& q : std::vector<R>{{12, 0, 0, 3}, {12, 10, 0, 3}, {12, 10, 10, 3}, {12, 0, 10, 3}, {12, 0, 0, 3}})
        expected.push_back(q);
    const R sideOut{12, 2, 0.4, 3}, controlOut{12, 1, 0, 3};
    for (int k = 1; k <= 6; ++k) expected.push_back(bezier(start, controlOut, sideOut, k / 6.0));
    ExpectRecords(expected, finish, "finishing contour with leads", 1e-5);
}

TEST_F(DepthPassesTest, RampIntoContourMovesTheBackwardRampSideways) {
    const Records square = Square(10);
    std::vector<TVectorRecord> ramp;
    RampIntoContour(square.data(), static_cast<int32_t>(square.size()), ramp, 1, 1, 1.5f, 0.5f, true);
    ExpectRecords({{11, 0.5, 2, 0}, {12, 0.5, 2, 0}, {12, 0, 0, 1}, {12, 0, 0, 1.5}}, ramp, "lateral 0.5", 1e-6);
}

// A contour of 100,000 points: the ramp grows with it, forwards (ending after 100,000 points)
// and backwards over the whole contour.
TEST_F(DepthPassesTest, RampOfAHundredThousandPoints) {
    const Records big = Circle(1000, 100000);
    std::vector<TVectorRecord> ramp;
    RampIntoContour(big.data(), static_cast<int32_t>(big.size()), ramp, 1, 1e7f, 1, 0, false);
    EXPECT_EQ(ramp.size(), 2u * 100000 - 1);
    EXPECT_EQ(+ramp.back().X, +big[0].X);
    RampIntoContour(big.data(), static_cast<int32_t>(big.size()), ramp, 1, 1e7f, 1, 0, true);
    EXPECT_EQ(ramp.size(), big.size() + 2);
    const Records r = Run(big, Passes(0, 1, 1, 89.9f));
    EXPECT_GT(r.size(), big.size());
}

}  // namespace
}  // namespace zevo
