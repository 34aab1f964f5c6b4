// The offsets of the engine compared with Clipper's offsets of the same contours, by
// area and by Hausdorff distance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/ClipperCompare.h"
#include "support/ContourFiles.h"
#include "core/CheckedFiles.h"
#include "support/TestSupport.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"

namespace zevo {
namespace {

using test::Contour;
using test::XY;

using test::ClipperOffset;
using test::DirectedHausdorff;
using test::Perimeter;
using test::TotalArea;

Contour Polygon(double cx, double cy, double r, int n, double phase = 0) {
    Contour c;
    for (int i = 0; i < n; ++i) c.push_back({cx + r * std::cos(phase + 2 * M_PI * i / n), cy + r * std::sin(phase + 2 * M_PI * i / n)});
    return c;
}

Contour Star(double cx, double cy, double r1, double r2, int points) {
    Contour c;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? r2 : r1;
        const double a = M_PI / 2 + M_PI * i / points;
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return c;
}

Contour Reversed(Contour c) { return Contour(c.rbegin(), c.rend()); }

struct Case {
    const char* name;
    std::vector<Contour> contours;  // outer counter-clockwise, holes clockwise
    double radius;                  // > 0 outward (side 1), < 0 inward (side 0)
    double roundDegrees;
    double tolerance;
};

class OffsetClipperTest : public test::ProgramFolderTest {
protected:
    // The engine's offset at the radius, through the usual road: the engine at the
    // inflated distance, then the result at the radius, chained.
    std::vector<Contour> EngineOffset(const Case& c) {
        test::WriteContours(Path("VekAR1.TMP"), c.contours);
        const float radius = static_cast<float>(std::fabs(c.radius));
        const float to = OffsetToleranceNoExtents(radius);
        const uint8_t side = c.radius > 0 ? 1 : 0;
        CalcErrorCode = -2;
        OffsetContours("VekAR1.TMP", side, to, static_cast<float>(c.roundDegrees * M_PI / 180), static_cast<float>(M_PI));
        EXPECT_EQ(CalcErrorCode, -2) << c.name;
        CalcErrorCode = 0;
        OffsetAndConnect("", "VekAR8.TMP", side, to, radius, 0, 0x8000);
        EXPECT_EQ(CalcErrorCode, 0) << c.name;
        std::vector<Contour> out = test::ReadContours(Path("VekAR8.TMP"));
        for (Contour& k : out)
            if (k.size() > 1 && k.front().x == k.back().x && k.front().y == k.back().y) k.pop_back();
        return out;
    }
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"square out", {test::Square(0, 0, 10)}, 1.0, 10, 0.01},
        {"square in", {test::Square(0, 0, 10)}, -1.0, 10, 0.01},
        {"polygon out", {Polygon(0, 0, 20, 64)}, 2.0, 10, 0.01},
        {"polygon in", {Polygon(0, 0, 20, 64)}, -2.0, 10, 0.01},
        {"L out", {{{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}}}, 1.5, 10, 0.01},
        {"L in", {{{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}}}, -1.5, 10, 0.01},
        {"star out", {Star(0, 0, 20, 8, 5)}, 0.5, 10, 0.01},
        {"star in", {Star(0, 0, 20, 8, 5)}, -0.5, 10, 0.01},
        {"hole out", {test::Square(0, 0, 40), Reversed(test::Square(10, 10, 20))}, 2.0, 10, 0.01},
        {"hole in", {test::Square(0, 0, 40), Reversed(test::Square(10, 10, 20))}, -2.0, 10, 0.01},
        {"short segments out", {Polygon(0, 0, 5, 2000)}, 0.5, 10, 0.01},
        {"short segments in", {Polygon(0, 0, 5, 2000)}, -0.5, 10, 0.01},
        {"spike out", {{{0, 0}, {10, 0}, {10, 4}, {30, 5}, {10, 6}, {10, 10}, {0, 10}}}, 1.0, 10, 0.01},
        {"spike in", {{{0, 0}, {10, 0}, {10, 4}, {30, 5}, {10, 6}, {10, 10}, {0, 10}}}, -1.0, 10, 0.01},
        {"pinch in", {{{0, 0}, {30, 0}, {30, 10}, {16, 10}, {15, 1.5}, {14, 10}, {0, 10}}}, -1.0, 10, 0.01},
        // The notch's ceiling begins and ends at rounded corners; the tip above it cuts
        // its offset in the middle.
        {"pinch over a rounded line in",
         {{{0, -5}, {10, -5}, {10, 0}, {20, 0}, {20, -5}, {30, -5}, {30, 10}, {16, 10}, {15, 1.5}, {14, 10}, {0, 10}}},
         -1.0, 10, 0.01},
    };
    return cases;
}

TEST_F(OffsetClipperTest, ATenMillimetreSquareOutwardByOneMillimetreMatchesClipper) {
    const Case c{"square", {test::Square(0, 0, 10)}, 1.0, 10, 0.01};
    const std::vector<Contour> ours = EngineOffset(c);
    const std::vector<Contour> theirs = ClipperOffset(c.contours, c.radius, 0.0005);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_LE(std::max(DirectedHausdorff(ours, theirs), DirectedHausdorff(theirs, ours)), 0.01);
    EXPECT_GT(test::SignedArea(ours[0]), 0.0);  // counter-clockwise like its source
}

TEST_F(OffsetClipperTest, OffsetsMatchClipperByAreaAndHausdorffDistance) {
    for (const Case& c : Cases()) {
        const std::vector<Contour> ours = EngineOffset(c);
        const std::vector<Contour> theirs = ClipperOffset(c.contours, c.radius, 0.0005);
        ASSERT_FALSE(ours.empty()) << c.name;
        const double h = std::max(DirectedHausdorff(ours, theirs), DirectedHausdorff(theirs, ours));
        EXPECT_LE(h, c.tolerance) << c.name;
        const double areaGap = std::fabs(TotalArea(ours) - TotalArea(theirs));
        EXPECT_LE(areaGap, c.tolerance * Perimeter(theirs)) << c.name << " areas " << TotalArea(ours) << " "
                                                           << TotalArea(theirs);
        EXPECT_EQ(ours.size(), theirs.size()) << c.name;
    }
}

}  // namespace
}  // namespace zevo


namespace zevo {
namespace {

// Star-shaped polygons of random points, one to three per drawing (apart, but close
// enough for their offsets to meet), offset to either side with a fine rounding. Where
// two rounded corners meet at a grazing angle their crossing moves along the corners, so
// the distance allowed is twice that of the table above.
TEST_F(OffsetClipperTest, RandomPolygonsMatchClipper) {
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    for (int k = 0; k < 20; ++k) {
        Case c{"random", {}, 0, 2, 0.02};
        const int shapes = 1 + next(3);
        for (int s = 0; s < shapes; ++s) {
            const int m = 5 + next(40);
            const double cx = s * 30 + next(30) / 10.0, cy = next(100) / 10.0;
            Contour ct;
            for (int i = 0; i < m; ++i) {
                const double a = 2 * M_PI * i / m + next(100) / 100.0 * (M_PI / m);
                const double r = 3 + next(1000) / 100.0;
                ct.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            c.contours.push_back(ct);
        }
        c.radius = (next(2) ? 1 : -1) * (0.2 + next(300) / 100.0);
        const std::vector<Contour> ours = EngineOffset(c);
        const std::vector<Contour> theirs = ClipperOffset(c.contours, c.radius, 0.0005);
        ASSERT_EQ(ours.size(), theirs.size()) << "drawing " << k;
        if (ours.empty()) continue;
        EXPECT_LE(std::max(DirectedHausdorff(ours, theirs), DirectedHausdorff(theirs, ours)), c.tolerance)
            << "drawing " << k << " radius " << c.radius;
    }
}

}  // namespace
}  // namespace zevo
