// One-sided offsets of polylines, the distance filter, and dash patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/DashesAndOutlines.h"
#include "toolpath/PathFiles.h"
#include "toolpath/PolylineOffset.h"

namespace zevo {
namespace {

using PolylineOffsetTest = test::ProgramFolderTest;
using Records = std::vector<TVectorRecord>;

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

// The result is copied into a plain list before both arrays are freed by hand, so callers have
// nothing to release.
Records Offset(const Records& in, uint8_t flags, float distance) {
    TVectorArray a, b;
    AssignVectorArray(a, in);
    OffsetPolylineArray(a, b, flags, distance);
    Records out = ToRecordList(b);
    FreeVectorArray(a);
    FreeVectorArray(b);
    return out;
}

// Differing ops only record a failure, but a differing count must stop here, as xy is read by the
// index of out.
void ExpectPoints(const Records& out, const std::vector<std::vector<float>>& xy, const std::vector<uint8_t>& ops) {
    EXPECT_EQ(test::OpsOf(out), ops);
    ASSERT_EQ(out.size(), xy.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].X, xy[i][0], 1e-5) << i;
        EXPECT_NEAR(out[i].Y, xy[i][1], 1e-5) << i;
        EXPECT_EQ(+out[i].Z, 0.0f);
    }
}

TEST_F(PolylineOffsetTest, OpenPolylinesMoveToTheirLeftForPositiveDistances) {
    // The offsets y = 1 and x = 9 of the two segments meet in (9, 1); the free ends move at right
    // angles to their segment, to (0, 1) and (9, 10).
    ExpectPoints(Offset({R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)}, 0, 1), {{0, 1}, {9, 1}, {9, 10}}, {11, 10, 10});
    ExpectPoints(Offset({R(11, 0, 0), R(10, 10, 0)}, 0, 1), {{0, 1}, {10, 1}}, {11, 10});
    ExpectPoints(Offset({R(11, 0, 0), R(10, 10, 0)}, 0, -1), {{0, -1}, {10, -1}}, {11, 10});
}

TEST_F(PolylineOffsetTest, AClosedSquareClosesOnItsCorner) {
    // Clockwise square offset to the left: outwards.
    const Records sq{R(11, 0, 0), R(10, 0, 10), R(10, 10, 10), R(10, 10, 0), R(10, 0, 0)};
    // The last point equals the first, so that corner is mitred too: x = -1 and y = -1 meet in
    // (-1, -1), which opens and closes the result. Taken as open, the line would run from (-1, 0)
    // to (0, -1).
    ExpectPoints(Offset(sq, 0, 1), {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}}, {11, 10, 10, 10, 10});
}

TEST_F(PolylineOffsetTest, AVanishingMiddleSegmentGivesNoCorner) {
    // The short middle step cannot be formed at distance 2: its corners are dropped and
    // counted; quiet cleaning keeps only what stays away from the input.
    const Records in{R(11, 0, 0), R(10, 10, 0), R(10, 10, 0.5f), R(10, 20, 0.5f)};
    const Records plain = Offset(in, 0, 2);
    EXPECT_LT(plain.size(), in.size());
    const Records cleaned = Offset(in, kOffsetCheckCorners | kOffsetQuiet, 2);
    // The long runs belong at y = 2 and y = 2.5, so a point at 1.5 or lower would be one left too
    // near the input. Record 0 is not compared.
    for (size_t i = 1; i < cleaned.size(); ++i) EXPECT_GT(+cleaned[i].Y, 1.5f);
}

TEST_F(PolylineOffsetTest, SinglePointsBecomeSquaresAndTheOutputGrows) {
    // 200 single points (2 records each) make 1000 records, far beyond 2n + 10.
    Records in;
    for (int k = 0; k < 200; ++k) {
        in.push_back(R(11, static_cast<float>(k) * 10, 0));
        in.push_back(R(10, static_cast<float>(k) * 10, 0));
    }
    // 2n + 10 is 810 here, fewer than the 200 x 5 records of the squares. The last square is
    // centred on x = 1990 and so closes at 1989.
    const Records out = Offset(in, kOffsetPointSquares, 1);
    ASSERT_EQ(out.size(), 1000u);
    ExpectPoints(Records(out.begin(), out.begin() + 5), {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}},
                 {11, 10, 10, 10, 10});
    EXPECT_NEAR(out.back().X, 1989.0f, 1e-3);
}

TEST_F(PolylineOffsetTest, StepsOfAFifthAddUpToTheDistance) {
    TVectorArray a, b;
    AssignVectorArray(a, {R(11, 0, 0), R(10, 20, 0), R(10, 20, 20)});
    // Five moves of 1 take the corner from (20, 0) over (19, 1) and (18, 2) to (15, 5), the same
    // as one move by 5.
    OffsetPolylinesInSteps(a, b, 0, 5);
    ExpectPoints(ToRecordList(b), {{0, 5}, {15, 5}, {15, 20}}, {11, 10, 10});
    FreeVectorArray(a);
    FreeVectorArray(b);
}

TEST_F(PolylineOffsetTest, TheFileFormThinsOffsetsAndSaves) {
    // The third point is 0.0005 beyond the corner. Left in, the last segment would start there and
    // its offset would cross y = 1 at about x = 9.00045, outside the 1e-5 allowed.
    test::WriteRecordFile(Path("in.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10.0005f, 0), R(10, 10, 10)});
    OffsetPolylinesOneSide(Path("in.TMP"), Path("out.TMP"), 0, 1);
    ExpectPoints(test::ReadRecordFile(Path("out.TMP")), {{0, 1}, {9, 1}, {9, 10}}, {11, 10, 10});
}

TEST_F(PolylineOffsetTest, TheDistanceFilterKeepsWhatStaysAwayAndRestartsBehindAGap) {
    // A line along y = 1 that dips onto the reference x axis in its middle.
    test::WriteRecordFile(Path("src.TMP"), {R(11, 0, 1), R(10, 4, 1), R(10, 5, 0), R(10, 6, 1), R(10, 10, 1)});
    test::WriteRecordFile(Path("ref.TMP"), {R(11, 0, 0), R(10, 10, 0)});
    FilterFileByDistance(Path("src.TMP"), Path("dst.TMP"), Path("ref.TMP"), 0.9f);
    // (5, 0) lies on the reference and is dropped; (6, 1) is a plain point in the source but
    // becomes a start here, or a line would bridge the gap.
    ExpectPoints(test::ReadRecordFile(Path("dst.TMP")), {{0, 1}, {4, 1}, {6, 1}, {10, 1}}, {11, 10, 11, 10});
    // dst.TMP still holds the four records from above, so an empty file shows that it was written
    // anew.
    test::WriteRecordFile(Path("empty.TMP"), {});
    FilterFileByDistance(Path("empty.TMP"), Path("dst.TMP"), Path("ref.TMP"), 0.9f);
    EXPECT_TRUE(test::ReadRecordFile(Path("dst.TMP")).empty());
}

// ---- Dash patterns ---------------------------------------------------------------------------

TDashPattern Pattern(std::initializer_list<float> lengths) {
    TDashPattern p{};
    for (float l : lengths) {
        p.Lengths[p.Count++] = l;
        // Negative lengths are gaps, and the period counts them by their size: {3, -2} gives 5.
        p.Period += std::fabs(l);
    }
    return p;
}

// The dashes as (from, to) along X of a horizontal line.
std::vector<std::pair<float, float>> Dashes(const Records& line, const TDashPattern& p, bool fit) {
    TVectorArray out;
    ApplyDashPattern(line.data(), static_cast<int32_t>(line.size()), out, p, fit);
    const Records r = ToRecordList(out);
    FreeVectorArray(out);
    std::vector<std::pair<float, float>> dashes;
    // A start opens a dash without length and each following point moves its end, so corners
    // inside a dash do not split it. Only X is kept, which suits horizontal lines alone.
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i].Op == op::ContourStart) dashes.push_back({+r[i].X, +r[i].X});
        else if (!dashes.empty()) dashes.back().second = r[i].X;
    }
    std::erase_if(dashes, [](const auto& d) { return d.first == d.second; });
    return dashes;
}

void ExpectDashes(const std::vector<std::pair<float, float>>& got, const std::vector<std::pair<float, float>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-4) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-4) << i;
    }
}

TEST_F(PolylineOffsetTest, DashPatternsCutLinesIntoDashes) {
    const Records line12{R(11, 0, 0), R(10, 12, 0)};
    ExpectDashes(Dashes(line12, Pattern({3, -2}), false), {{0, 3}, {5, 8}, {10, 12}});
    // Fitted: 11 / 5 = 2.2 periods become 2, stretched by 11 / 10 = 1.1, so dash and gap grow to
    // 3.3 and 2.2 and the line ends with a whole gap. Unfitted patterns keep their lengths, and a
    // last dash is cut at the line's end.
    ExpectDashes(Dashes({R(11, 0, 0), R(10, 11, 0)}, Pattern({3, -2}), true), {{0, 3.3f}, {5.5f, 8.8f}});
    ExpectDashes(Dashes({R(11, 0, 0), R(10, 10, 0)}, Pattern({2, -1}), false), {{0, 2}, {3, 5}, {6, 8}, {9, 10}});
    // A line of several points: the pattern runs on over the corners.
    ExpectDashes(Dashes({R(11, 0, 0), R(10, 4, 0), R(10, 12, 0)}, Pattern({3, -2}), false), {{0, 3}, {5, 8}, {10, 12}});
    // One length leaves the lines as they are.
    ExpectDashes(Dashes(line12, Pattern({3}), false), {{0, 12}});
}

TEST_F(PolylineOffsetTest, ALongLineKeepsEveryDashToItsEnd) {
    // A metre dashed at 0.1: 5000 dashes of two records from two records.
    TVectorArray out;
    const Records line{R(11, 0, 0), R(10, 1000, 0)};
    ApplyDashPattern(line.data(), 2, out, Pattern({0.1f, -0.1f}), false);
    const auto dashes = Dashes(line, Pattern({0.1f, -0.1f}), false);
    FreeVectorArray(out);
    // A period of 0.2 fits 5000 times in 1000, and the last one starts at 4999 x 0.2 = 999.8.
    // Floats near 1000 are 0.00006 apart and 0.1 is not exact in float, hence the wider tolerance.
    ASSERT_EQ(dashes.size(), 5000u);
    EXPECT_NEAR(dashes.back().first, 999.8f, 2e-3);
    EXPECT_NEAR(dashes.back().second, 999.9f, 2e-3);
}

}  // namespace
}  // namespace zevo
