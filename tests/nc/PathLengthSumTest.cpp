// The tool's path sum keeps its terms pending while it is far from the tool life: every
// value and every comparison with a limit must still be those of the plain running total
// (each cut's length in extended precision added in it, the total kept as a double).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include "nc/NcGeneratorState.h"
#include "nc/PathLengthSum.h"

namespace zevo {
namespace {

// A cut from (lastX, lastY) to (x, y), or (arc set) an arc of that length.
struct Step {
    float x = 0.0f, y = 0.0f, lastX = 0.0f, lastY = 0.0f;
    bool arc = false;
    double length = 0.0;
};

// The plain running total after each step: the reference every value is compared with.
std::vector<double> RunningTotals(const std::vector<Step>& steps) {
    std::vector<double> totals;
    double total = 0.0;
    for (const Step& s : steps) {
        if (s.arc) {
            total += s.length;
        } else {
            const long double dx = static_cast<long double>(s.x) - static_cast<long double>(s.lastX);
            const long double dy = static_cast<long double>(s.y) - static_cast<long double>(s.lastY);
            total = static_cast<double>(static_cast<long double>(total) + std::sqrt(dx * dx + dy * dy));
        }
        totals.push_back(total);
    }
    return totals;
}

// Cuts of a path with lengths from a hundredth to a few hundred mm (so that the sum's
// last bits are rounded at almost every cut), an arc now and then; alongAxes: every cut
// parallel to X or Y, whose length the estimate gives exactly, so that the estimate runs
// level with the total.
std::vector<Step> RandomSteps(std::mt19937& random, size_t count, bool alongAxes = false) {
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    std::uniform_real_distribution<float> nudge(-0.05f, 0.05f);
    std::uniform_real_distribution<double> arcLength(0.0, 50.0);
    std::vector<Step> steps;
    float x = coordinate(random), y = coordinate(random);
    for (size_t i = 0; i < count; ++i) {
        Step s;
        if (random() % 17 == 0) {
            s.arc = true;
            s.length = arcLength(random);
        } else {
            s.lastX = x;
            s.lastY = y;
            const bool small = random() % 2 == 0;
            const bool alongX = alongAxes && random() % 2 == 0, alongY = alongAxes && !alongX;
            if (!alongY) x = small ? x + nudge(random) : coordinate(random);
            if (!alongX) y = small ? y + nudge(random) : coordinate(random);
            s.x = x;
            s.y = y;
        }
        steps.push_back(s);
    }
    return steps;
}

void Add(PathLengthSum& sum, const Step& s) {
    if (s.arc) sum += s.length;
    else sum.AddCut(s.x, s.y, s.lastX, s.lastY);
}

// The first step after which the total is no longer below limit (steps.size() when none),
// as the sum says it after every step.
size_t FirstNotBelow(const std::vector<Step>& steps, double limit) {
    PathLengthSum sum;
    sum = 0.0;
    for (size_t i = 0; i < steps.size(); ++i) {
        Add(sum, steps[i]);
        if (!sum.Below(limit)) return i;
    }
    return steps.size();
}

size_t ReferenceFirstNotBelow(const std::vector<double>& totals, double limit) {
    for (size_t i = 0; i < totals.size(); ++i)
        if (!(totals[i] < limit)) return i;
    return totals.size();
}

// Limits at a reached total, one step of the last bit on either side of it, and where
// the estimate's margin puts the decision right at the total (the estimate of cuts along
// the axes is level with the total there): the first step that is no longer below falls
// where the plain total says, never one sooner or later.
TEST(PathLengthSumTest, ALimitNearTheTotalIsPassedAtTheSameCutAsByThePlainTotal) {
    std::mt19937 random(148);
    for (int round = 0; round < 12; ++round) {
        const std::vector<Step> steps = RandomSteps(random, 4000, round % 2 == 1);
        const std::vector<double> totals = RunningTotals(steps);
        for (int pick = 0; pick < 12; ++pick) {
            const double reached = totals[random() % totals.size()];
            const double atMargin = reached / (1.0 - PathLengthSum::kLimitMargin);
            for (double limit : {reached, std::nextafter(reached, 0.0), std::nextafter(reached, 1e300), atMargin,
                                 std::nextafter(atMargin, 0.0), std::nextafter(atMargin, 1e300)})
                EXPECT_EQ(FirstNotBelow(steps, limit), ReferenceFirstNotBelow(totals, limit))
                    << "round " << round << " limit " << limit;
        }
    }
}

// The value read is bit for bit the plain total after any number of steps, also across
// the most terms that may wait, and a total set again (a tool change) starts afresh.
TEST(PathLengthSumTest, TheValueIsThePlainTotalWhenRead) {
    std::mt19937 random(7);
    const std::vector<Step> steps = RandomSteps(random, PathLengthSum::kMostPending + 1000);
    const std::vector<double> totals = RunningTotals(steps);
    PathLengthSum sum;
    sum = 0.0;
    for (size_t i = 0; i < steps.size(); ++i) {
        Add(sum, steps[i]);
        if (i % 9973 == 0 || i + 1 == steps.size()) {
            ASSERT_EQ(static_cast<double>(sum), totals[i]) << i;
        }
    }
    // Past the most pending terms without a read in between: settled on the way.
    PathLengthSum unread;
    unread = 0.0;
    for (const Step& s : steps) Add(unread, s);
    EXPECT_EQ(static_cast<double>(unread), totals.back());
    unread = 0.0;
    EXPECT_EQ(static_cast<double>(unread), 0.0);
    Add(unread, steps[1]);
    EXPECT_EQ(static_cast<double>(unread), RunningTotals({steps[1]}).back());
}

// Cuts that do not start where the cut before them ended (a start elsewhere, the same
// place as other bits: -0 after 0, a NaN end), arcs between them, and the most pending
// terms passed on the way: every value read is bit for bit the plain total, also when a
// settling falls between two cuts of one chain.
TEST(PathLengthSumTest, CutsThatStartElsewhereAreSummedFromTheirOwnStart) {
    std::mt19937 random(2612);
    std::vector<Step> steps = RandomSteps(random, PathLengthSum::kMostPending + 5000);
    for (size_t i = 1; i < steps.size(); ++i) {
        Step& s = steps[i];
        if (s.arc) continue;
        switch (random() % 23) {
        case 0:  // somewhere else
            s.lastX += 1.5f;
            break;
        case 1:  // the same place, other bits
            s.lastX = 0.0f;
            s.x = -0.0f;
            if (i + 1 < steps.size() && !steps[i + 1].arc) steps[i + 1].lastX = 0.0f;
            break;
        default:
            break;
        }
    }
    steps[steps.size() / 2].x = std::numeric_limits<float>::quiet_NaN();
    const std::vector<double> totals = RunningTotals(steps);
    PathLengthSum sum;
    sum = 0.0;
    for (size_t i = 0; i < steps.size(); ++i) {
        Add(sum, steps[i]);
        if (i % 7919 == 0 || i == steps.size() / 2 - 1 || i + 1 == steps.size()) {
            ASSERT_EQ(std::bit_cast<uint64_t>(static_cast<double>(sum)), std::bit_cast<uint64_t>(totals[i])) << i;
        }
    }
}

// Totals the estimate must not decide: a total set below 0, an arc of a negative or NaN
// length, a limit of 0 or below, a NaN limit.
TEST(PathLengthSumTest, OddTotalsAndLimitsAreComparedExactly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double start;
        double arc;
        double limit;
        bool below;
    };
    const Case cases[] = {
        {"negative start", -5.0, 1.0, -3.9, true},
        {"negative start reaching", -5.0, 1.0, -4.0, false},
        {"negative arc", 10.0, -4.0, 6.5, true},
        {"NaN arc", 10.0, nan, 1e9, false},
        {"limit zero", 0.0, 0.0, 0.0, false},
        {"limit below zero", 0.0, 1.0, -1.0, false},
        {"NaN limit", 0.0, 1.0, nan, false},
    };
    for (const Case& c : cases) {
        PathLengthSum sum;
        sum = c.start;
        sum += c.arc;
        EXPECT_EQ(sum.Below(c.limit), c.below) << c.name;
    }
}

}  // namespace
}  // namespace zevo
