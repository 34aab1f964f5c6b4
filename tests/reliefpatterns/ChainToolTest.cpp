/*
 * Checks the chain tool, which lays links along a contour and stamps them into a relief. The
 * calculation runs in steps that are tested one by one: the pitch is fitted to the contour length,
 * the links are placed as flat and standing outlines in turn, and the result is pressed into the
 * relief cells. Sizes that do not fit together are refused beforehand with an error code. The
 * positions along a bent contour are compared with those that Shapely finds.
 */
#include "reliefpatterns/ChainTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "support/ExternalTool.h"
#include "core/WorkFiles.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// Builds a contour point: op 11 starts a contour and op 10 continues it.
TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0}; }

class ChainToolTest : public test::ProgramFolderTest {};

// Flat and standing links take turns, so an even number gives whole pairs.
TEST_F(ChainToolTest, ThePitchIsFittedToAnEvenNumberOfLinks) {
    struct Case {
        const char* name;
        int32_t fitMode;
        double length;
        float straight;
        int32_t links;
        double pitch, radius, straightOut;
    };
    // With the default sizes the nominal pitch is the straight length plus 5. For 100 mm and a
    // straight length of 2 that is 100 / 7 = 14.3 links, so 14 or 16. The change in pitch goes to
    // the straight sides first. In the last case the pitch shrinks from 5.2 to 4.8: the sides give
    // their 0.2, and half of the other 0.2 comes off the radius, 3 - 0.1 = 2.9. Without fitting
    // the link count stays 0.
    const Case cases[] = {
        {"no fitting keeps the nominal pitch", 0, 100, 2, 0, 7, 3, 2},
        {"nearest: 14 links, longer straight sides", 1, 100, 2, 14, 100.0 / 14, 3, 2.142857},
        {"more links: 16, shorter straight sides", 3, 100, 2, 16, 6.25, 3, 1.25},
        {"fewer links on a short contour still gives one pair", 2, 5, 2, 2, 2.5, 3 - (4.5 - 2) / 2, 0},
        {"a shrink beyond the straight length takes half the rest from the radius", 3, 96, 0.2f, 20, 4.8, 2.9, 0},
    };
    for (const Case& c : cases) {
        TChainParams p;
        p.FitMode = c.fitMode;
        p.StraightLength = c.straight;
        double pitch = 0, radius = 0, straight = 0;
        int32_t links = 0;
        FitChainPitch(p, c.length, pitch, radius, straight, links);
        EXPECT_EQ(links, c.links) << c.name;
        EXPECT_NEAR(pitch, c.pitch, 1e-6) << c.name;
        EXPECT_NEAR(straight, c.straightOut, 1e-6) << c.name;
        EXPECT_NEAR(radius, c.radius, 1e-6) << c.name;
    }
}

TEST_F(ChainToolTest, AWireOfAThirdOfTheRadiusIsTheThickestAccepted) {
    TChainParams p;
    p.LinkRadius = 3.0f;
    p.WireThickness = 1.0f;
    EXPECT_TRUE(ChainSizesValid(p));
    // The next float above 1 is already refused, so the limit itself belongs to the accepted
    // range.
    p.WireThickness = std::nextafter(1.0f, 2.0f);
    EXPECT_FALSE(ChainSizesValid(p));
    // The computation refuses it with error word 1 and leaves the relief alone.
    test::WriteRecordFile(Path("VekAR1.TMP"), {R(11, 0, 0), R(10, 100, 0)});
    ComputeChain(p, false);
    EXPECT_EQ(CalcErrorCode, 1);
}

TEST_F(ChainToolTest, LinksAlternateFromAFlatOneAndCircularLinksHaveNoStraightSides) {
    TChainParams p;
    p.FitMode = 0;
    p.StraightLength = 0;
    // Without studs the flat outlines consist of circles alone, which lets the loop below test
    // each point against the radius.
    p.StudFactor = 0;
    TChainLinks links;
    PlaceChainLinks({R(11, 0, 0), R(10, 50, 0)}, p, links, false);
    // Pitch 5: links at 0-5, 5-10 ... 45-50: five flat and five standing.
    ASSERT_EQ(links.LinkPoints.size(), 20u);
    double farthest = 0;
    for (const TVectorRecord& r : links.Flat) {
        // Every flat link is a circle of radius 3 about its centre (x = 2.5 + 10 k, y = 0).
        const double cx = 2.5 + 10 * std::nearbyint((r.X - 2.5) / 10.0);
        farthest = std::max(farthest, std::fabs(std::hypot(r.X - cx, +r.Y) - 3.0));
    }
    EXPECT_LT(farthest, 1e-3);
    // Five standing links of the chamfered side view: a start and 17 points each.
    EXPECT_EQ(links.Standing.size(), 5u * 18u);
}

// The links stamped into a 16-bit relief of 0.05 mm cells: a flat ring of wire height
// with its stud, then a standing link whose chamfered side view reaches twice the wire.
TEST_F(ChainToolTest, FlatAndStandingLinksAreStampedWithTheWireProfile) {
    // 601 x 201 cells of 0.05 mm cover 30 x 10 mm, with the chain running along the middle at y =
    // 5.
    constexpr int kCols = 601, kRowsN = 201;
    TReliefHeader h = test::Relief16Header(kRowsN, kCols);
    h.CellSizeX = h.CellSizeY = 0.05f;
    h.ZStep = 0.001f;
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kCols} * kRowsN, 0));
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 2, 5), R(10, 28, 5)});
    TChainParams p;
    p.FitMode = 0;
    ComputeChain(p, false);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    // Returns the height in mm at the nearest cell. Row 0 is the top, and 0.001 is the height step
    // set above.
    auto at = [&](float x, float y) {
        return cells[static_cast<size_t>(kRowsN - 1 - std::lround(y / 0.05f)) * kCols +
                     static_cast<size_t>(std::lround(x / 0.05f))] *
               0.001;
    };
    // Pitch 7: the first link (flat) from 2 to 9, centre 5.5, radius 3; the second
    // (standing) from 9 to 16.
    EXPECT_NEAR(at(5.5f, 8.0f), 0.5, 0.02) << "the top of the flat ring's wire";
    EXPECT_NEAR(at(5.5f, 5.0f), 0.25, 0.02) << "the stud: half the wire";
    // The point is about 1.8 mm from the centre, clear of the wire that runs around at 3 mm, so
    // the relief must be untouched there.
    EXPECT_NEAR(at(4.0f, 6.0f), 0.0, 1e-9) << "inside the ring, beside the stud";
    EXPECT_NEAR(at(12.5f, 5.0f), 1.0, 0.02) << "the standing link's top: twice the wire";
}

// The link points lie on the contour at multiples of the fitted pitch, as Shapely's
// LineString.interpolate gives them.
TEST_F(ChainToolTest, LinkPointsMatchShapelyAtTheFittedPitch) {
    // Tried beforehand, so that a missing module is reported as such and not as a wrong link
    // position.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << "python3-shapely is missing: " << probe.output;
    // An open contour with slanting parts, about 123.06 mm long, so links have to go around
    // corners.
    const std::vector<TVectorRecord> contour = {R(11, 0, 0), R(10, 40, 0), R(10, 40, 30), R(10, 10, 50), R(10, -5, 42)};
    for (int32_t fit : {1, 2, 3}) {
        TChainParams p;
        p.FitMode = fit;
        TChainLinks links;
        PlaceChainLinks(contour, p, links, false);
        // The placing does not hand out its pitch. The length is therefore summed up here and
        // fitted again with the same settings.
        double length = 0;
        for (size_t i = 1; i < contour.size(); ++i)
            length += std::hypot(contour[i].X - contour[i - 1].X, contour[i].Y - contour[i - 1].Y);
        double pitch = 0, radius = 0, straight = 0;
        int32_t count = 0;
        FitChainPitch(p, length, pitch, radius, straight, count);
        std::ostringstream data;
        // Nine digits are enough to write a float without loss.
        data.precision(9);
        for (const TVectorRecord& r : contour) data << +r.X << ' ' << +r.Y << '\n';
        data << "pitch " << pitch << '\n';
        // The odd entries are the end points of the links.
        for (size_t k = 1; k < links.LinkPoints.size(); k += 2)
            data << "link " << +links.LinkPoints[k].X << ' ' << +links.LinkPoints[k].Y << '\n';
        test::WriteFileText(Path("chain.txt"), data.str());
        // The script expects length / pitch links. It compares the end of link k with the point at
        // k * pitch along the line, to within 0.001 mm, and the last end with the end of the
        // contour.
        test::WriteFileText(Path("check.py"), R"(import sys
from shapely.geometry import LineString, Point
pts, links, pitch = [], [], 0
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'pitch': pitch = float(f[1])
    elif f[0] == 'link': links.append((float(f[1]), float(f[2])))
    else: pts.append((float(f[0]), float(f[1])))
ls = LineString(pts)
n = int(round(ls.length / pitch))
assert len(links) == n, (len(links), n)
for k, (x, y) in enumerate(links[:-1], start=1):
    q = ls.interpolate(k * pitch)
    d = Point(x, y).distance(q)
    assert d < 0.001, (k, x, y, q.x, q.y, d)
last = Point(pts[-1])
assert Point(links[-1]).distance(last) < 0.001
)");
        const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("chain.txt")});
        EXPECT_EQ(check.exitCode, 0) << "fit mode " << fit << ": " << check.output;
    }
}

}  // namespace
}  // namespace zevo
