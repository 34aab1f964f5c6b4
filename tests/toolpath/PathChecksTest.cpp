// Path checks, small loops, splitting at crossings and outlines of lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "core/CheckedFiles.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/CrossingSplit.h"
#include "toolpath/DashesAndOutlines.h"
#include "toolpath/PathChecks.h"

namespace zevo {
namespace {

namespace script = platform::script;
using PathChecksTest = test::ProgramFolderTest;
using Records = std::vector<TVectorRecord>;
using test::Contour;

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

// Two records make one open path: 11 starts it and 10 draws on from there. Joining several of
// these gives separate paths, not one long one.
Records Line(float x0, float y0, float x1, float y1) { return {R(11, x0, y0), R(10, x1, y1)}; }

// Reads the marks back from the parameter store, so the tests see what was saved and not only the
// counters in LastPathCheck. The struct is zeroed first, so bytes the read does not fill are 0.
TPathCheckMarks StoredMarks() {
    TPathCheckMarks marks{};
    ReadParamSection(kPathCheckMarkSection, &marks, sizeof marks);
    return marks;
}

// Thirty horizontal and thirty vertical lines cross 30 x 30 = 900 times. The count must be
// complete even though only 500 marks are stored.
TEST_F(PathChecksTest, AGridOfLinesGives900CrossingsAnd500StoredMarks) {
    LoadParamStore();
    Records in;
    for (int k = 1; k <= 30; ++k) {
        const auto v = static_cast<float>(k);
        // The lines run from 0 to 31 while the crossings lie at 1 to 30, so each crossing is at
        // least 1 away from a segment end and counts.
        const Records h = Line(0, v, 31, v), w = Line(v, 0, v, 31);
        in.insert(in.end(), h.begin(), h.end());
        in.insert(in.end(), w.begin(), w.end());
    }
    test::WriteRecordFile(Path("g.TMP"), in);
    // The check shows a message box when it finds something. Its answer has to be queued before
    // the call.
    script::PushBoxAnswer(1);
    EXPECT_TRUE(CheckPathIntersections(Path("g.TMP"), false, false));
    EXPECT_EQ(LastPathCheck.Crossings, 900);
    EXPECT_EQ(LastPathCheck.Doubled, 0);
    const TPathCheckMarks marks = StoredMarks();
    EXPECT_EQ(marks.Count, 500);
    for (int k = 0; k < marks.Count; ++k) {
        // The grid lines lie on whole numbers, so a stored mark with a fraction would be
        // misplaced. The unary plus hands gtest a value instead of a reference to the struct's
        // field.
        EXPECT_EQ(+marks.X[k], std::round(marks.X[k]));
        EXPECT_EQ(+marks.Y[k], std::round(marks.Y[k]));
    }
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // The message gives the full count, not the number of marks stored.
    EXPECT_EQ(script::BoxesShown()[0].text.substr(0, 3), "900");
    ClearPathCheckMarks();
    EXPECT_EQ(StoredMarks().Count, 0);
}

TEST_F(PathChecksTest, CrossingsCountOnlyInsideBothSegments) {
    struct Case {
        const char* name;
        Records in;
        int crossings;
        int doubled;
    };
    // A crossing 0.00001 before the end of a segment counts as touching, not crossing. Ends 0.0009
    // apart are doubled, while ends 0.001 apart are not. Two lines meeting at (10, 10) give no
    // doubled point, because there an end meets a start.
    const std::vector<Case> cases{
        {"an X", test::Joined({Line(0, 0, 10, 10), Line(0, 10, 10, 0)}), 1, 0},
        {"meeting at an end", test::Joined({Line(0, 0, 10, 10), Line(10, 10, 20, 0)}), 0, 0},
        {"touching near the end", test::Joined({Line(0, 0, 10, 0), Line(9.99999f, -1, 9.99999f, 1)}), 0, 0},
        {"points closer than 0.001", test::Joined({Line(0, 0, 5, 5), Line(20, 0, 5.0009f, 5)}), 0, 1},
        {"points 0.001 apart", test::Joined({Line(0, 0, 0, 5), Line(20, 0, 0.001f, 5)}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the scripted boxes, so an answer left over from one case cannot serve the next.
        script::Reset();
        test::WriteRecordFile(Path("c.TMP"), c.in);
        // One answer for each kind of finding: crossings and doubled points bring up a box each,
        // and a path with neither brings up none.
        if (c.crossings > 0) script::PushBoxAnswer(1);
        if (c.doubled > 0) script::PushBoxAnswer(1);
        const bool found = CheckPathIntersections(Path("c.TMP"), false, false);
        EXPECT_EQ(LastPathCheck.Crossings, c.crossings);
        EXPECT_EQ(LastPathCheck.Doubled, c.doubled);
        EXPECT_EQ(found, c.crossings + c.doubled > 0);
    }
}

// Short upright ticks ending at the given points: parallel, so they never cross, and the
// doubled-point check sees only their ends.
Records Ticks(const std::vector<std::pair<float, float>>& ends) {
    Records r;
    for (const auto& [x, y] : ends) {
        // The start lies 0.01 below the end, ten times the distance at which points count as
        // doubled, so a tick cannot double with itself.
        r.push_back(R(11, x, y - 0.01f));
        r.push_back(R(10, x, y));
    }
    return r;
}

// Compares pairs of points: a point is marked once for each earlier point closer than 0.001. Three
// on one spot give the pairs 1-2, 1-3 and 2-3, so three marks.
TEST_F(PathChecksTest, DoubledPointsAreMarkedAtTheLaterPointOncePerEarlierPoint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> ends;
        std::vector<std::pair<float, float>> marks;
    };
    // The border cases lie on either side of 0.001 and 0.002, where a search sorted into columns
    // of that width must also look next door. On the diagonal, 0.0007 in both axes is 0.00099
    // apart and doubled, but 0.0008 is 0.00113 and not. A point that is not a number pairs with
    // nothing and must not hide the pair after it.
    const std::vector<Case> cases{
        {"three on one spot", {{5, 5}, {5, 5}, {5, 5}}, {{5, 5}, {5, 5}, {5, 5}}},
        {"either side of a column border", {{0.0009996f, 2}, {0.0010004f, 2}}, {{0.0010004f, 2}}},
        {"a column apart in X", {{0.0019f, 3}, {0.0021f, 3}}, {{0.0021f, 3}}},
        {"just inside on the diagonal", {{1, 1}, {1.0007f, 1.0007f}}, {{1.0007f, 1.0007f}}},
        {"just outside on the diagonal", {{1, 1}, {1.0008f, 1.0008f}}, {}},
        {"within the distance in Y only", {{1, 1}, {1.0015f, 1}}, {}},
        {"later in the file, not lower", {{1, 1.0005f}, {7, 7}, {1, 1}}, {{1, 1}}},
        {"a point that is not a number", {{nan, 1}, {1, 1}, {1, 1}}, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script::Reset();
        LoadParamStore();
        test::WriteRecordFile(Path("d.TMP"), Ticks(c.ends));
        if (!c.marks.empty()) script::PushBoxAnswer(1);
        CheckPathIntersections(Path("d.TMP"), false, false);
        EXPECT_EQ(LastPathCheck.Crossings, 0);
        EXPECT_EQ(LastPathCheck.Doubled, static_cast<int>(c.marks.size()));
        const TPathCheckMarks marks = StoredMarks();
        ASSERT_EQ(marks.Count, static_cast<int>(c.marks.size()));
        for (int k = 0; k < marks.Count; ++k) {
            // Compared exactly: the mark is the later point's own coordinates, neither an average
            // nor the earlier point.
            EXPECT_EQ(+marks.X[k], c.marks[k].first) << k;
            EXPECT_EQ(+marks.Y[k], c.marks[k].second) << k;
        }
    }
}

// Two limits apply in turn: the check stops counting at kMaxCheckMarks and says so in Stopped, and
// of those at most kMaxStoredMarks go to the parameter store.
TEST_F(PathChecksTest, DoubledPointsStopTheCheckAtTheMarkLimit) {
    // 201 points on one spot: 200 * 201 / 2 doubled pairs, more than the check collects.
    LoadParamStore();
    test::WriteRecordFile(Path("m.TMP"), Ticks(std::vector<std::pair<float, float>>(201, {3, 4})));
    script::PushBoxAnswer(1);
    EXPECT_TRUE(CheckPathIntersections(Path("m.TMP"), false, false));
    EXPECT_EQ(LastPathCheck.Doubled, kMaxCheckMarks);
    EXPECT_TRUE(LastPathCheck.Stopped);
    EXPECT_EQ(StoredMarks().Count, kMaxStoredMarks);
}

TEST_F(PathChecksTest, TheSplitDropsPointsCloserThanTheCleaningDistanceAndCutsAwayFromStarts) {
    struct Case {
        const char* name;
        Records in;
        size_t records;  // of the result
        size_t pieces;
    };
    // The cleaning distance lies between 0.00199 and 0.00201: a second point nearer than that to
    // the first is dropped, leaving 3 of 4 records. For cuts the border lies between 0.00015 and
    // 0.00025 from a start. Below it neither line is cut; above it both are, which gives four
    // pieces of two records each.
    const std::vector<Case> cases{
        {"0.0019 behind: dropped", {R(11, 0, 0), R(10, 0.0019f, 0), R(10, 10, 0), R(10, 10, 5)}, 3, 1},
        {"0.00199 behind: dropped", {R(11, 0, 0), R(10, 0.00199f, 0), R(10, 10, 0), R(10, 10, 5)}, 3, 1},
        {"0.00201 behind: kept", {R(11, 0, 0), R(10, 0.00201f, 0), R(10, 10, 0), R(10, 10, 5)}, 4, 1},
        {"a crossing 0.00015 from a start: no cut",
         test::Joined({Line(0, 0, 10, 0), Line(5, -0.00015f, 5, 10)}), 4, 2},
        {"a crossing 0.00025 from a start: cut", test::Joined({Line(0, 0, 10, 0), Line(5, -0.00025f, 5, 10)}), 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecordFile(Path("p.TMP"), c.in);
        // Starts at a value other than 0, so that the 0 expected below proves the call has set it.
        uint8_t status = 9;
        SplitAtCrossings(Path("p.TMP"), Path("q.TMP"), status);
        EXPECT_EQ(status, 0);
        const Records out = test::ReadRecordFile(Path("q.TMP"));
        EXPECT_EQ(out.size(), c.records);
        EXPECT_EQ(test::ReadContours(Path("q.TMP")).size(), c.pieces);
    }
}

// Removal must go by the size of the loop: a tiny one is replaced by its crossing point, while a
// wanted figure-eight stays.
TEST_F(PathChecksTest, SmallLoopsAreCutAndLargeCrossingsStay) {
    // A closed contour whose first segment crosses the segment after the next.
    const Contour loop{{0, 0}, {10, 0}, {9, -1}, {8, 1}, {0, 10}, {0, 0}};
    test::WriteContours(Path("l.TMP"), {loop}, false);
    RemoveSmallLoops(Path("l.TMP"));
    const std::vector<Contour> out = test::ReadContours(Path("l.TMP"));
    ASSERT_EQ(out.size(), 1u);
    // The third segment, from (9, -1) to (8, 1), meets the first at (8.5, 0). That point replaces
    // (10, 0) and (9, -1), so six points become five.
    ASSERT_EQ(out[0].size(), 5u);
    EXPECT_NEAR(out[0][1].x, 8.5, 1e-5);
    EXPECT_NEAR(out[0][1].y, 0.0, 1e-5);
    // A figure-eight of two large loops keeps its crossing.
    const Contour eight{{0, 0}, {5, 5}, {10, 10}, {10, 5}, {10, 0}, {5, 5}, {0, 10}, {0, 5}, {0, 0}};
    // Both loops pass through (5, 5) and have four segments each, so neither is a small loop. Only
    // the number of records is compared afterwards.
    test::WriteContours(Path("e.TMP"), {eight}, false);
    const Records before = test::ReadRecordFile(Path("e.TMP"));
    RemoveSmallLoops(Path("e.TMP"));
    EXPECT_EQ(test::ReadRecordFile(Path("e.TMP")).size(), before.size());
}

TEST_F(PathChecksTest, TwoCrossingLinesSplitIntoFourPiecesMeetingAtTheCrossing) {
    test::WriteRecordFile(Path("x.TMP"), test::Joined({Line(0, 0, 10, 10), Line(0, 10, 10, 0)}));
    uint8_t status = 9;
    SplitAtCrossings(Path("x.TMP"), Path("y.TMP"), status);
    EXPECT_EQ(status, 0);
    const std::vector<Contour> pieces = test::ReadContours(Path("y.TMP"));
    ASSERT_EQ(pieces.size(), 4u);
    // Four pieces have eight ends: the four outer ones and one per piece at (5, 5). A total other
    // than 4 means that a piece misses the crossing or starts and ends there.
    int atCrossing = 0;
    for (const Contour& p : pieces) {
        ASSERT_EQ(p.size(), 2u);
        for (const auto& q : p) atCrossing += std::fabs(q.x - 5) < 1e-5 && std::fabs(q.y - 5) < 1e-5;
    }
    EXPECT_EQ(atCrossing, 4);
}

// The last side of a closed square ends where the first begins. Taken as a crossing, that would
// cut the contour at its own start, so the record count has to stay the same.
TEST_F(PathChecksTest, ACrossingAtAContoursOwnStartDoesNotCutIt) {
    test::WriteContours(Path("s.TMP"), {test::Square(0, 0, 10)});
    const Records before = test::ReadRecordFile(Path("s.TMP"));
    uint8_t status = 9;
    SplitAtCrossings(Path("s.TMP"), Path("t.TMP"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ReadRecordFile(Path("t.TMP")).size(), before.size());
}

// The closed contour as a cycle starting at its lowest-then-leftmost point.
Contour Cycle(Contour c) {
    // The closing point repeats the first. Left in, it would end up in the middle after the
    // rotation and upset the comparison point by point.
    if (c.size() > 1 && c.front().x == c.back().x && c.front().y == c.back().y) c.pop_back();
    // Heights within 1e-6 count as equal and X then decides, so rounding in Y cannot shift the
    // start between two corners of the same bottom edge.
    size_t first = 0;
    for (size_t i = 1; i < c.size(); ++i)
        if (c[i].y < c[first].y - 1e-6 || (std::fabs(c[i].y - c[first].y) <= 1e-6 && c[i].x < c[first].x)) first = i;
    std::rotate(c.begin(), c.begin() + static_cast<long>(first), c.end());
    return c;
}

// The outline may start at any of its corners, so it is turned to a fixed start before it is
// compared.
TEST_F(PathChecksTest, AnOpenLOutlinedWithWidth2IsOneCounterClockwiseContour) {
    test::WriteRecordFile(Path("L.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)});
    OutlineLinesWithWidth(Path("L.TMP"), Path("O.TMP"), 2);
    const std::vector<Contour> out = test::ReadContours(Path("O.TMP"));
    ASSERT_EQ(out.size(), 1u);
    const Contour c = Cycle(out[0]);
    // Half the width, 1, lies on either side of the line. The corner at (10, 0) becomes (11, -1)
    // outside and (9, 1) inside, and the ends are cut flat at X 0 and Y 10 without reaching beyond
    // the line.
    const Contour want{{0, -1}, {11, -1}, {11, 10}, {9, 10}, {9, 1}, {0, 1}};
    ASSERT_EQ(c.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(c[i].x, want[i].x, 1e-4) << i;
        EXPECT_NEAR(c[i].y, want[i].y, 1e-4) << i;
    }
    EXPECT_GT(test::SignedArea(out[0]), 0.0);
}

// The margin goes up in steps with the largest coordinate: 400 gives 0.01, 600 gives 0.05 and 6000
// gives 0.5. The last case is negative, so the size counts and not the sign.
TEST_F(PathChecksTest, TheOutlineMarginGrowsWithTheCoordinates) {
    test::WriteRecordFile(Path("a.TMP"), Line(0, 0, 400, 10));
    test::WriteRecordFile(Path("b.TMP"), Line(0, 0, 600, 10));
    test::WriteRecordFile(Path("c.TMP"), Line(-6000, 0, 10, 10));
    EXPECT_FLOAT_EQ(OutlineCoordinateMargin(Path("a.TMP")), 0.01f);
    EXPECT_FLOAT_EQ(OutlineCoordinateMargin(Path("b.TMP")), 0.05f);
    EXPECT_FLOAT_EQ(OutlineCoordinateMargin(Path("c.TMP")), 0.5f);
}

TEST_F(PathChecksTest, DamagedCoordinatesNeitherCrashNorCross) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Two sound lines that cross at (5, 5) come first, followed by values that are not numbers,
    // infinite, or so large that their difference of 6e38 overflows a float.
    const Records in = test::Joined({Line(0, 0, 10, 10), Line(0, 10, 10, 0), {R(11, nan, 1), R(10, inf, -inf)},
                                     {R(11, 3e38f, -3e38f), R(10, -3e38f, 3e38f), R(10, 5, 5)}});
    test::WriteRecordFile(Path("d.TMP"), in);
    // Two answers are queued because the check may report doubled points as well as crossings. The
    // test leaves the doubled count open.
    script::PushBoxAnswer(1);
    script::PushBoxAnswer(1);
    CheckPathIntersections(Path("d.TMP"), false, false);
    // The sound crossing must still be found among the damaged records.
    EXPECT_GE(LastPathCheck.Crossings, 1);
    uint8_t status = 9;
    SplitAtCrossings(Path("d.TMP"), Path("e.TMP"), status);
    EXPECT_EQ(status, 0);
    // Works on the same damaged file in place, after the split has read it, and must finish
    // without setting an error.
    CloseAndOrientContours(Path("d.TMP"));
    EXPECT_EQ(CalcErrorCode, 0);
}

}  // namespace
}  // namespace zevo
