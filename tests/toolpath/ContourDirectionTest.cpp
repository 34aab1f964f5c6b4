/*
 * Checks the orientation of contours by nesting, and their reversal, on small record files whose
 * outcome can be worked out by hand. An orientation case writes the input and the target file,
 * runs OrientContoursByNesting and reads the target back; the target is emptied before a repeated
 * run because results are appended to it. The sense is judged by the sign of the signed area,
 * positive for counter-clockwise, and the marking by the Z of the start record: -4 for an outer
 * contour, -5 for a hole. ReliefStatus is shared state, 0 after a complete run and 1 after a stop.
 */
#include <gtest/gtest.h>

#include "support/ContourFiles.h"
#include "core/MainWindow.h"
#include "core/QuietFiles.h"
#include "support/TestSupport.h"
#include "toolpath/ContourDirection.h"
#include "platform/Script.h"

namespace zevo {
namespace {

using test::Contour;
using test::ReadRecords;
using test::SignedArea;

using ContourDirectionTest = test::ProgramFolderTest;

// Each contour of the file with its start record.
struct Written {
    TVectorRecord start;
    Contour points;
};

// The start record also becomes the first point, so a closed square gives five points. The file
// must begin with a start record, since an earlier record of another kind would call back() on an
// empty vector.
std::vector<Written> ReadWritten(const std::string& path) {
    std::vector<Written> out;
    for (const TVectorRecord& r : ReadRecords(path)) {
        if (r.Op == op::ContourStart) out.push_back({r, {}});
        out.back().points.push_back({r.X, r.Y});
    }
    return out;
}

// The five records must come out as (0.5,0), (10,0), (10,10), (0,10), (0,0): the same points
// backwards, with the start code on the former last one.
TEST_F(ContourDirectionTest, ALoneClockwiseSquareIsReversedFromItsLastPoint) {
    // Clockwise: (0,0) (0,10) (10,10) (10,0), then a last point before the close.
    const Contour cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0.5, 0}};
    std::vector<TVectorRecord> in = test::ContourRecords({cw}, false);
    // This Z is neither of the two marks, so the -4 found below can only come from the marking.
    in[0].Z = -1003.0f;
    test::WriteRecords(Path("in.TMP"), in);
    test::WriteRecords(Path("out.TMP"), {});
    OrientContoursByNesting(Path("in.TMP"), Path("out.TMP"), 1, 0, 0);
    EXPECT_EQ(ReliefStatus, 0);
    const std::vector<TVectorRecord> out = ReadRecords(Path("out.TMP"));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].Op, 11);
    EXPECT_EQ(+out[0].X, 0.5f);  // its former last point
    EXPECT_EQ(+out[0].Y, 0.0f);
    EXPECT_EQ(+out[0].Z, -4.0f);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].Op, 10);
    EXPECT_EQ(+out[4].X, 0.0f);
    EXPECT_EQ(+out[4].Y, 0.0f);
    EXPECT_EQ(+out[4].Z, 0.0f);  // the former start is a point of depth 0 now, not a mark
    Contour pts;
    for (const TVectorRecord& r : out) pts.push_back({r.X, r.Y});
    EXPECT_GT(SignedArea(pts), 0.0);
}

// The first three squares lie at depths 0, 1 and 2, and the fourth stands alone at depth 0. An
// even depth gives -4 and counter-clockwise, an odd one -5 and clockwise; the fourth already has
// its sense.
TEST_F(ContourDirectionTest, NestedSquaresAlternateTheirSense) {
    // Outer clockwise, middle counter-clockwise, inner clockwise: all turned.
    test::WriteContours(Path("in.TMP"), {test::Square(0, 0, 30, false), test::Square(5, 5, 20, true),
                                         test::Square(10, 10, 10, false), test::Square(50, 0, 5, true)});
    // The last argument must not change the result for these contours, so both values share one
    // table of marks.
    for (uint8_t exclude : {0, 1}) {
        test::WriteRecords(Path("out.TMP"), {});
        OrientContoursByNesting(Path("in.TMP"), Path("out.TMP"), 1, 0, exclude);
        const std::vector<Written> out = ReadWritten(Path("out.TMP"));
        ASSERT_EQ(out.size(), 4u);
        const float marks[4] = {-4, -5, -4, -4};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(+out[i].start.Z, marks[i]) << i << " exclude " << int(exclude);
            EXPECT_EQ(SignedArea(out[i].points) > 0, marks[i] == -4.0f) << i;
        }
    }
}

TEST_F(ContourDirectionTest, WithoutMarkingTheStartsKeepTheirZ) {
    std::vector<TVectorRecord> in = test::ContourRecords({test::Square(0, 0, 10, true), test::Square(2, 2, 4, true)});
    in[0].Z = -1001.0f;
    // A closed square takes five records, so index 5 is the start of the inner square. Distinct
    // values show that each Z stays with its own contour.
    in[5].Z = -1002.0f;
    test::WriteRecords(Path("in.TMP"), in);
    test::WriteRecords(Path("out.TMP"), {});
    OrientContoursByNesting(Path("in.TMP"), Path("out.TMP"), 0, 0, 0);
    const std::vector<Written> out = ReadWritten(Path("out.TMP"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(+out[0].start.Z, -1001.0f);  // kept as it stands
    EXPECT_EQ(+out[1].start.Z, -1002.0f);  // reversed: the reference moves to the new start
    EXPECT_LT(SignedArea(out[1].points), 0.0);
}

// The diamond spans Y 0 to 10, so the horizontal at 5 runs exactly through two vertices. Each
// vertex joins two edges, and a wrong count of crossings there would turn the contour the wrong
// way; both senses are therefore tried.
TEST_F(ContourDirectionTest, AVertexAtMiddleHeightIsPassedAbove) {
    // A diamond: its left and right vertices lie exactly on the middle horizontal.
    const Contour diamond{{0, 5}, {5, 0}, {10, 5}, {5, 10}};  // counter-clockwise
    const Contour cw{{0, 5}, {5, 10}, {10, 5}, {5, 0}};
    test::WriteContours(Path("in.TMP"), {diamond});
    test::WriteRecords(Path("out.TMP"), {});
    OrientContoursByNesting(Path("in.TMP"), Path("out.TMP"), 1, 0, 0);
    std::vector<Written> out = ReadWritten(Path("out.TMP"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(+out[0].start.X, 0.0f);  // already counter-clockwise: as it stands
    EXPECT_EQ(+out[0].start.Z, -4.0f);

    test::WriteContours(Path("in.TMP"), {cw});
    test::WriteRecords(Path("out.TMP"), {});
    OrientContoursByNesting(Path("in.TMP"), Path("out.TMP"), 1, 0, 0);
    out = ReadWritten(Path("out.TMP"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GT(SignedArea(out[0].points), 0.0);
}

// The two-point contour is closed to three records, (0,0), (10,0), (0,0), and encloses no area. It
// is dropped, so the target ends with its own record and the five of the square: six in all.
TEST_F(ContourDirectionTest, ContoursOfThreeRecordsAreNotWritten) {
    test::WriteContours(Path("in.TMP"), {{{0, 0}, {10, 0}}, test::Square(20, 0, 5)});
    test::WriteRecords(Path("out.TMP"), {TVectorRecord{128, 1, 0, 0}});
    OrientContoursByNesting(Path("in.TMP"), Path("out.TMP"), 0, 0, 0);
    const std::vector<TVectorRecord> out = ReadRecords(Path("out.TMP"));
    ASSERT_EQ(out.size(), 6u);  // appended behind what the target held
    EXPECT_EQ(out[0].Op, 128);
    EXPECT_EQ(+out[1].X, 20.0f);
}

TEST_F(ContourDirectionTest, ManyContoursKeepTheirNestingParity) {
    // A row of rings: each ring is a square with a square hole; the holes hold islands.
    std::vector<Contour> contours;
    // The rings stand 40 apart and are 30 wide, so they never overlap. The remainders by 2, 3 and
    // 5 mix the given senses, so that the result cannot depend on how a contour or its neighbours
    // ran before.
    for (int i = 0; i < 60; ++i) {
        const double x = i * 40;
        contours.push_back(test::Square(x, 0, 30, i % 2 == 0));
        contours.push_back(test::Square(x + 5, 5, 20, i % 3 == 0));
        contours.push_back(test::Square(x + 10, 10, 10, i % 5 == 0));
    }
    test::WriteContours(Path("in.TMP"), contours);
    test::WriteRecords(Path("out.TMP"), {});
    OrientContoursByNesting(Path("in.TMP"), Path("out.TMP"), 1, 0, 0);
    const std::vector<Written> out = ReadWritten(Path("out.TMP"));
    ASSERT_EQ(out.size(), contours.size());
    for (size_t i = 0; i < out.size(); ++i) {
        // The contours were pushed as outer, hole, island, and the output keeps that order, so
        // only remainder 1 is a hole.
        const bool outer = i % 3 != 1;
        EXPECT_EQ(SignedArea(out[i].points) > 0, outer) << i;
        EXPECT_EQ(+out[i].start.Z, outer ? -4.0f : -5.0f) << i;
    }
}

// The key is already waiting when the run starts, so it stops after one of the three contours and
// leaves that one in the target.
TEST_F(ContourDirectionTest, EscapeStopsAShownOrientation) {
    test::WriteContours(Path("in.TMP"), {test::Square(0, 0, 10), test::Square(20, 0, 10), test::Square(40, 0, 10)});
    test::WriteRecords(Path("out.TMP"), {});
    CreateMainWindow(WS_MAXIMIZE, 1);  // keys reach the queue through the window
    OpenGraphicsContext();
    platform::script::TypeChar(27);      // Esc
    platform::script::PushBoxAnswer(6);  // yes, stop
    OrientContoursByNesting(Path("in.TMP"), Path("out.TMP"), 1, 1, 0);
    EXPECT_EQ(ReliefStatus, 1);
    EXPECT_EQ(ReadWritten(Path("out.TMP")).size(), 1u);

    // No key is left for the second run, which must set ReliefStatus back to 0 and write all three
    // contours.
    test::WriteRecords(Path("out.TMP"), {});
    OrientContoursByNesting(Path("in.TMP"), Path("out.TMP"), 1, 1, 0);
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(ReadWritten(Path("out.TMP")).size(), 3u);
}

TEST_F(ContourDirectionTest, ReverseAllContoursDropsOtherRecords) {
    std::vector<TVectorRecord> in = test::ContourRecords({test::Square(0, 0, 10), test::Square(20, 0, 5)});
    in[0].Z = -4.0f;
    in.insert(in.begin(), TVectorRecord{1, 0, 0, 0});
    // The first insertion moved the first square to indices 1 to 5, so index 6 lies between the
    // two squares. Of the 12 records only the ten of the squares may remain.
    in.insert(in.begin() + 6, TVectorRecord{128, 2, 0, 0});
    test::WriteRecords(Path("f.TMP"), in);
    ReverseAllContours(Path("f.TMP"), 2);
    const std::vector<TVectorRecord> out = ReadRecords(Path("f.TMP"));
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[0].Op, 11);
    EXPECT_EQ(+out[0].Z, -4.0f);  // the start's Z moves to the new start
    EXPECT_EQ(+out[1].X, 0.0f);
    EXPECT_EQ(+out[1].Y, 10.0f);
    EXPECT_EQ(out[5].Op, 11);
    EXPECT_EQ(+out[5].X, 20.0f);
    EXPECT_EQ(ReliefStatus, 0);
}

TEST_F(ContourDirectionTest, ReverseContourInMemoryAndWholeFiles) {
    // X and Y change places between the first and the last record, but the Z of those two stays in
    // its slot: -7 at the start and 0.25 at the end. The code 12 becomes an ordinary point.
    TVectorRecord r[3] = {{11, 1, 1, -7}, {10, 2, 2, 0.5f}, {12, 3, 3, 0.25f}};
    ReverseContour(r, 3, -1);
    EXPECT_EQ(r[0].Op, 11);
    EXPECT_EQ(+r[0].X, 3.0f);
    EXPECT_EQ(+r[0].Z, -7.0f);
    EXPECT_EQ(r[1].Op, 10);
    EXPECT_EQ(r[2].Op, 10);
    EXPECT_EQ(+r[2].X, 1.0f);
    EXPECT_EQ(+r[2].Z, 0.25f);

    // The whole file is reversed as one contour whatever its codes are: the last record becomes
    // the start and the others points, while the middle one keeps its Z of 3.
    test::WriteRecords(Path("v.TMP"), {{1, 0, 0, 0}, {10, 1, 0, 3}, {128, 5, 0, 0}});
    ReverseVectorFile(Path("v.TMP"));
    const std::vector<TVectorRecord> out = ReadRecords(Path("v.TMP"));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Op, 11);
    EXPECT_EQ(+out[0].X, 5.0f);
    EXPECT_EQ(out[1].Op, 10);
    EXPECT_EQ(+out[1].Z, 3.0f);
    EXPECT_EQ(out[2].Op, 10);
    test::WriteRecords(Path("e.TMP"), {});
    ReverseVectorFile(Path("e.TMP"));
    EXPECT_TRUE(ReadRecords(Path("e.TMP")).empty());
}

}  // namespace
}  // namespace zevo
