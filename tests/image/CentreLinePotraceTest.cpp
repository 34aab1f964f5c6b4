// The centre lines against potrace's outlines of the same pictures: strokes 1 to 3 pixels
// wide (lines, rings, letters) are written as PBM and traced by potrace (polygons only,
// no speckles suppressed, GeoJSON in pixel units) and by the tracer. Two-sided bound:
// every point of our lines lies inside potrace's outlines grown by one pixel, and every
// point of potrace's outlines lies within half the stroke width plus 1.5 pixels of our
// lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/SystemServices.h"
#include "core/VectorRecords.h"
#include "image/CentreLineTracer.h"
#include "image/ScanRaster.h"
#include "support/ExternalTool.h"
#include "support/MemoryDrawing.h"
#include "support/PotraceRings.h"
#include "support/SegmentGrid.h"
#include "support/TestSupport.h"
#include "support/TraceFixtures.h"

namespace zevo {
namespace {

using Pt = test::GridPoint;
using Ring = test::PotraceRing;
using test::ParseGeoJsonRings;

// Casts a ray from p towards larger x and flips the answer at each edge it crosses. The edges of
// all rings count together, so a point in the hole of a drawn ring crosses the outer and the inner
// outline, flips twice and ends up outside.
bool InsideEvenOdd(Pt p, const std::vector<Ring>& rings) {
    bool inside = false;
    // An edge counts only when exactly one of its ends lies above p.y. A corner shared by two
    // edges is therefore not counted twice on the way through, and level edges drop out before the
    // division by their height, which would be zero.
    for (const Ring& ring : rings)
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
            if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
                p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
                inside = !inside;
    return inside;
}

// Points every quarter pixel along the segments (and the lone points).
std::vector<Pt> Sample(const std::vector<std::pair<Pt, Pt>>& segments) {
    std::vector<Pt> points;
    for (const auto& [a, b] : segments) {
        // Ten pixels of length give 40 steps and 41 points, both ends included. A lone point has
        // length 0; the minimum of one step keeps the division by n defined and still yields the
        // point.
        const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) * 4)));
        for (int k = 0; k <= n; ++k) points.push_back(Pt{a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
    return points;
}

// The stroke width is an argument of draw, so one drawing serves all three widths.
struct Fixture {
    const char* name;
    std::function<void(test::Bitmap&, int w)> draw;
};

class CentreLinePotraceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = test::OpenMemoryDrawing(400, 300, 300);
        ASSERT_NE(dc_, nullptr);
    }
    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }
    platform::Dc* dc_ = nullptr;
};

TEST_F(CentreLinePotraceTest, CentreLinesLieWithinPotraceOutlines) {
    const std::vector<Fixture> fixtures{
        {"lines",
         [](test::Bitmap& b, int w) {
             test::DrawStroke(b, 10, 10, 150, 10, w);
             test::DrawStroke(b, 10, 30, 150, 90, w);
             test::DrawStroke(b, 170, 10, 180, 110, w);
         }},
        {"rings", [](test::Bitmap& b, int w) {
             test::DrawRing(b, 50, 60, 35, w);
             test::DrawRing(b, 140, 60, 15, w);
         }},
        {"letters", [](test::Bitmap& b, int w) { test::DrawTestText(b, w); }},
    };
    for (const Fixture& fixture : fixtures)
        for (int w = 1; w <= 3; ++w) {
            SCOPED_TRACE(::testing::Message() << fixture.name << ", stroke " << w);
            test::Bitmap picture(320, 240);
            fixture.draw(picture, w);
            test::WritePbm(picture, Path("fixture.pbm"));
            // With -a 0 potrace keeps every corner sharp, so straight edges between the ring
            // points are the exact outline.
            const test::ToolRun run = test::RunTool({"potrace", "-b", "geojson", "-a", "0", "-t", "0", "-o",
                                                     Path("fixture.json"), Path("fixture.pbm")});
            ASSERT_EQ(run.exitCode, 0) << run.output;
            const std::vector<Ring> outlines = ParseGeoJsonRings(test::ReadFileText(Path("fixture.json")));
            ASSERT_FALSE(outlines.empty());

            // These globals describe the raster in Scan0.TMP to the tracer and must match the
            // picture written there.
            ScanWidth = picture.width;
            ScanHeight = picture.height;
            ScanLineWidthClass = 2;
            test::WriteFileBytes(Path("Scan0.TMP"), test::ScanBytes(picture));
            // Pixel centres in potrace's units: one pixel, y upwards from the bottom edge.
            RunCentreLineTracer(1, 0, false, 1.0f, 1.0f, 0.5f, -0.5f, Path("VekAR2.TMP"));
            // Checked before the records are read, because the target name is the same in every
            // round.
            ASSERT_EQ(CalcErrorCode, 0);
            const std::vector<TVectorRecord> records = test::ReadVectorRecords(Path("VekAR2.TMP"));
            ASSERT_FALSE(records.empty());
            std::vector<std::pair<Pt, Pt>> ours;
            for (size_t i = 0; i < records.size(); ++i) {
                // With the offsets passed above, pixel column 10, row 10 of the 240 rows becomes
                // (10.5, 229.5).
                const Pt p{records[i].X, records[i].Y};
                // Op 10 draws from the record before it. Any other record becomes a segment of no
                // length, so that start points are measured too: ops 11, 10, 10 give one point and
                // two lines.
                if (records[i].Op == 10 && i > 0)
                    ours.emplace_back(Pt{records[i - 1].X, records[i - 1].Y}, p);
                else
                    ours.emplace_back(p, p);
            }

            std::vector<test::GridSegment> outlineEdges, ourSegments;
            // No edge is added from the last point to the first; this relies on GeoJSON rings
            // repeating their first point at the end.
            for (const Ring& ring : outlines)
                for (size_t i = 0; i + 1 < ring.size(); ++i) outlineEdges.push_back({ring[i], ring[i + 1]});
            for (const auto& [a, b] : ours) ourSegments.push_back({a, b});
            const test::SegmentGrid nearOutline(outlineEdges), nearOurs(ourSegments);

            // Stays 0 while every sample is inside; only samples outside are measured to the
            // nearest outline edge.
            double worstOut = 0;
            for (const Pt& p : Sample(ours))
                if (!InsideEvenOdd(p, outlines)) worstOut = std::max(worstOut, nearOutline.Nearest(p));
            EXPECT_LE(worstOut, 1.0) << "a point of the centre lines outside the outlines grown by a pixel";

            // The opposite direction finds strokes the tracer left out, which the first bound
            // alone would let pass.
            double worstBack = 0;
            std::vector<std::pair<Pt, Pt>> edges;
            for (const test::GridSegment& e : outlineEdges) edges.emplace_back(e.a, e.b);
            for (const Pt& q : Sample(edges)) worstBack = std::max(worstBack, nearOurs.Nearest(q));
            // The limits are 2, 2.5 and 3 pixels for strokes 1, 2 and 3 wide.
            EXPECT_LE(worstBack, w / 2.0 + 1.5) << "a point of the outlines far from every centre line";
        }
}

}  // namespace
}  // namespace zevo
