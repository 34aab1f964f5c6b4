/*
 * Runs the offset engine on contour files written by the tests and checks the error code and the
 * work files it leaves: the prepared contours, the offset points and an index into them. The error
 * code and the work files are shared between runs, so the code must be set before a run and the
 * results read before the next run replaces them. With the counter-clockwise squares used here,
 * side 1 goes outward and rounds the corners, while side 0 goes inward and adds no points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/ContourFiles.h"
#include "core/CheckedFiles.h"
#include "core/WorkFiles.h"
#include "support/TestSupport.h"
#include "toolpath/OffsetEngine.h"

namespace zevo {
namespace {

using test::Contour;

constexpr float kDeg = static_cast<float>(M_PI / 180);

class OffsetEngineTest : public test::ProgramFolderTest {
protected:
    // Reads a work file as raw records. The division drops a partial record at the end, and an
    // empty file skips the copy because the vector may then have no storage to point to.
    std::vector<TOffsetRecord> Offsets(const char* name) {
        const std::vector<uint8_t> b = test::ReadFileBytes(Path(name));
        std::vector<TOffsetRecord> r(b.size() / sizeof(TOffsetRecord));
        if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), b.data(), r.size() * sizeof(TOffsetRecord));
        return r;
    }
    std::vector<int32_t> Index() {
        const std::vector<uint8_t> b = test::ReadFileBytes(Path(kOffsetIndexFile));
        std::vector<int32_t> r(b.size() / 4);
        if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * 4);
        return r;
    }
    // The prepared contours of "VekAR7.TMP" (the terminator left out).
    std::vector<Contour> Prepared() {
        // Stopping one record early leaves out the terminator, which itself carries the start op
        // and would otherwise add an extra contour. Writing the bound as i + 1 also keeps an empty
        // file from wrapping size() - 1 around. The first record must be a start, since back()
        // needs a contour to add to.
        std::vector<Contour> out;
        const std::vector<TOffsetRecord> r = Offsets(kOffsetPreparedFile);
        for (size_t i = 0; i + 1 < r.size(); ++i) {
            if (r[i].Op == op::ContourStart) out.emplace_back();
            out.back().push_back({r[i].X, r[i].Y});
        }
        return out;
    }
    // Clears the error code before the call, because a successful run does not reset it and an
    // earlier failure would be returned again.
    int32_t Run(const std::vector<Contour>& contours, uint8_t side, float distance, float roundAngle,
                float maxAngle = static_cast<float>(M_PI)) {
        test::WriteContours(Path("in.TMP"), contours);
        CalcErrorCode = 0;
        OffsetContours("in.TMP", side, distance, roundAngle, maxAngle);
        return CalcErrorCode;
    }
};

TEST_F(OffsetEngineTest, FewerThanFourRecordsGiveError100) {
    test::WriteRecords(Path("in.TMP"), {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}});
    CalcErrorCode = 0;
    OffsetContours("in.TMP", 0, 1.0f, 10 * kDeg, static_cast<float>(M_PI));
    EXPECT_EQ(CalcErrorCode, 100);
    CalcErrorCode = 0;
    // A file that does not exist is reported like one with too few records.
    OffsetContours("missing.TMP", 0, 1.0f, 10 * kDeg, static_cast<float>(M_PI));
    EXPECT_EQ(CalcErrorCode, 100);
}

TEST_F(OffsetEngineTest, InputThatCannotBeOffsetIsRefusedWith13) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float x, distance, roundAngle, maxAngle;
    };
    // Each row spoils one value and keeps the others usable, so the 13 can be put down to that
    // value. An x of 10 makes the contour below a plain closed square.
    const Case cases[] = {
        {"NaN coordinate", nan, 1, 10 * kDeg, 3.14f},   {"infinite coordinate", inf, 1, 10 * kDeg, 3.14f},
        {"distance 0", 10, 0, 10 * kDeg, 3.14f},        {"negative distance", 10, -1, 10 * kDeg, 3.14f},
        {"NaN distance", 10, nan, 10 * kDeg, 3.14f},    {"infinite distance", 10, inf, 10 * kDeg, 3.14f},
        {"round angle 0", 10, 1, 0, 3.14f},             {"NaN round angle", 10, 1, nan, 3.14f},
        {"NaN maximum angle", 10, 1, 10 * kDeg, nan},
    };
    for (const Case& c : cases) {
        test::WriteRecords(Path("in.TMP"), {{11, 0, 0, 0}, {10, c.x, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}});
        CalcErrorCode = 0;
        OffsetContours("in.TMP", 1, c.distance, c.roundAngle, c.maxAngle);
        EXPECT_EQ(CalcErrorCode, 13) << c.what;
    }
}

TEST_F(OffsetEngineTest, ConvexCornersGetArcsOfTruncTurnOverRoundAnglePlusOneSteps) {
    for (const float degrees : {7.0f, 20.0f, 25.0f, 40.0f}) {
        ASSERT_EQ(Run({test::Square(0, 0, 10)}, 1, 1.05f, degrees * kDeg), 0) << degrees;
        const std::vector<Contour> prepared = Prepared();
        ASSERT_EQ(prepared.size(), 1u);
        // At 20 degrees, 90 / 20 = 4.5 gives 4 + 1 = 5 steps, so 6 points per corner and 24 in
        // all. None of the angles divides 90 evenly, so float rounding cannot tip the truncation
        // to the next whole number.
        const size_t steps = static_cast<size_t>(std::trunc(90.0f / degrees)) + 1;
        EXPECT_EQ(prepared[0].size(), 4 * (steps + 1)) << degrees;
        // Every arc point lies within a few microns of its corner.
        for (const test::XY& p : prepared[0]) {
            const double cx = p.x < 5 ? 0 : 10, cy = p.y < 5 ? 0 : 10;
            EXPECT_LT(std::hypot(p.x - cx, p.y - cy), 0.005) << degrees;
        }
    }
}

TEST_F(OffsetEngineTest, ConcaveCornersGetNoArcs) {
    ASSERT_EQ(Run({test::Square(0, 0, 10)}, 0, 1.05f, 10 * kDeg), 0);
    const std::vector<Contour> prepared = Prepared();
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].size(), 4u);
}

TEST_F(OffsetEngineTest, WorkFilesHoldOneIndexPerSegmentAndClosedPointLists) {
    ASSERT_EQ(Run({test::Square(0, 0, 10), test::Square(20, 0, 5), test::Square(40, 0, 8)}, 1, 1.05f, 20 * kDeg), 0);
    const std::vector<Contour> prepared = Prepared();
    size_t segments = 0;
    for (const Contour& c : prepared) segments += c.size();
    const std::vector<TOffsetRecord> pts = Offsets(kOffsetPointFile);
    const std::vector<int32_t> index = Index();
    // There is one entry per prepared segment plus a last one that points at the terminator, so
    // the entry after a segment's own exists even for the last segment. Equal neighbours are
    // allowed by the order check below.
    ASSERT_EQ(index.size(), segments + 1);
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.back().Op, op::ContourStart);  // the terminator
    EXPECT_EQ(index.back(), static_cast<int32_t>(pts.size()) - 1);
    for (size_t i = 1; i < index.size(); ++i) EXPECT_LE(index[i - 1], index[i]);
    // Each contour's points start with op 11 and end with the first point again.
    size_t first = 0, contours = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        if (pts[i].Op != op::ContourStart) continue;
        if (i > 0) {
            // A new start closes off the contour before it, so the record just before the start is
            // compared with that contour's first. The unary plus hands the macro a copy of the
            // field instead of a reference into the record.
            EXPECT_EQ(+pts[i - 1].X, +pts[first].X);
            EXPECT_EQ(+pts[i - 1].Y, +pts[first].Y);
        }
        first = i;
        ++contours;
    }
    EXPECT_EQ(contours, 3u);
    // Outward offsets of convex contours lie on the full offset: values of 1.
    for (size_t i = 0; i + 1 < pts.size(); ++i) EXPECT_NEAR(+pts[i].Value, 1.0, 1e-6) << i;
}

TEST_F(OffsetEngineTest, ClosePointsAreDroppedAndSteepStepsShiftTheirPredecessor) {
    // The third point lies about 0.0028 from the second and is dropped, leaving 4 of the 5 points.
    ASSERT_EQ(Run({{{0, 0}, {10, 0}, {10.002, 0.002}, {10, 10}, {0, 10}}}, 0, 1.05f, 10 * kDeg), 0);
    EXPECT_EQ(Prepared().at(0).size(), 4u);

    ASSERT_EQ(Run({{{0, 0}, {10, 0}, {10.0003, 5}, {10, 10}, {0, 10}}}, 0, 1.05f, 10 * kDeg), 0);
    const std::vector<Contour> prepared = Prepared();
    ASSERT_EQ(prepared.at(0).size(), 5u);
    // (10.0003, 5) moved by 0.001 in X for the step to (10, 10), then 0.0002 away from
    // the offset side.
    EXPECT_NEAR(prepared[0][2].x, 10.0015, 0.0002);
    EXPECT_NEAR(prepared[0][2].y, 5.0, 0.0002);
}

TEST_F(OffsetEngineTest, OpenContoursAreTakenAsClosed) {
    test::WriteContours(Path("open.TMP"), {test::Square(0, 0, 10)}, false);
    CalcErrorCode = 0;
    OffsetContours("open.TMP", 0, 1.05f, 10 * kDeg, static_cast<float>(M_PI));
    ASSERT_EQ(CalcErrorCode, 0);
    // These bytes must be read now, because the run on the closed square writes the same point
    // file.
    const std::vector<uint8_t> open = test::ReadFileBytes(Path(kOffsetPointFile));
    ASSERT_EQ(Run({test::Square(0, 0, 10)}, 0, 1.05f, 10 * kDeg), 0);
    EXPECT_EQ(open, test::ReadFileBytes(Path(kOffsetPointFile)));
}

TEST_F(OffsetEngineTest, TooManyPointsOrContoursStopTheEngine) {
    Contour big;
    // Neighbours on this circle are about 0.019 apart, well above the 0.0028 that counts as close
    // in the test of dropped points, so the contour really stays too long.
    for (int i = 0; i < 33000; ++i) big.push_back({100 * std::cos(i * 2 * M_PI / 33000), 100 * std::sin(i * 2 * M_PI / 33000)});
    EXPECT_EQ(Run({big}, 1, 1.05f, 10 * kDeg), 2);

    std::vector<Contour> many;
    // The triangles are 1 wide and start 3 apart, so offsets of 0.5 leave them separate and only
    // their number is at issue.
    for (int i = 0; i < 20000; ++i) many.push_back({{i * 3.0, 0}, {i * 3.0 + 1, 0}, {i * 3.0, 1}});
    EXPECT_EQ(Run(many, 1, 0.5f, 30 * kDeg), 3);
}

TEST_F(OffsetEngineTest, ALineSharingItsGridCellsWithMoreThan8191SegmentsStopsTheEngine) {
    // 9,000 points on a small circle, offset far outward: every source edge lies in one
    // grid cell, so each line has all 9,000 segments as candidates, although the bands
    // fan out and the boxes of nearly all of them miss the line's own.
    Contour ring;
    for (int i = 0; i < 9000; ++i) ring.push_back({7 * std::cos(i * 2 * M_PI / 9000), 7 * std::sin(i * 2 * M_PI / 9000)});
    EXPECT_EQ(Run({ring}, 1, 100.0f, 10 * kDeg), 6);
}

TEST_F(OffsetEngineTest, ArcsThatOverflowAContourAreThinnedAway) {
    // 20,000 points on a zigzag: each convex corner would get 21 arc lines at 1 degree.
    Contour zig;
    for (int i = 0; i < 20000; ++i) zig.push_back({i * 0.01, (i % 2) * 0.004});
    zig.push_back({200, -5});
    // Every second zigzag point is convex on a given side. Two extra points at each of those
    // 10,000 corners would already bring the 20,002 points to about 40,000, past the bound of
    // 32,766 checked below, so success depends on the arcs being cut down.
    zig.push_back({0, -5});
    EXPECT_EQ(Run({zig}, 1, 0.5f, 1 * kDeg), 0);
    const std::vector<Contour> prepared = Prepared();
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_LT(prepared[0].size(), 32766u);
}

TEST_F(OffsetEngineTest, SuccessLeavesTheCallersCodeAlone) {
    test::WriteContours(Path("in.TMP"), {test::Square(0, 0, 10)});
    // A nonzero code set beforehand shows that success writes nothing at all, not even 0. Callers
    // therefore have to clear the code themselves if they want to test it afterwards.
    CalcErrorCode = -2;
    OffsetContours("in.TMP", 1, 1.05f, 10 * kDeg, static_cast<float>(M_PI));
    EXPECT_EQ(CalcErrorCode, -2);
    EXPECT_FLOAT_EQ(OffsetDistance, 1.05f);
}

}  // namespace
}  // namespace zevo
