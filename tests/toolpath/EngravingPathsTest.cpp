// The path routines of the engraving cycles: the surface cut with and without the clamp,
// the corner extensions, the stub clean-up of the work layers with its marks, the choice
// of contour starts, the work-layer headers and the view frame of a job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/PointMarkList.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/EngravingPaths.h"
#include "toolpath/OffsetEngine.h"
#include "tooltable/ToolHeader.h"

namespace zevo {
namespace {

using test::ReadRecordFile;
using test::WriteRecordFile;

// A record written without z gets 0, so an expected record in that short form also checks that the
// routine left 0 in Z.
TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The op must match exactly, the coordinates within the tolerance. The size check comes first as a
// fatal assertion, so the loop cannot index past the shorter list; it leaves just this helper, and
// the calling test runs on.
void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want,
                   float tolerance = 1e-4f) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(got[i].Op, want[i].Op);
        EXPECT_NEAR(got[i].X, want[i].X, tolerance);
        EXPECT_NEAR(got[i].Y, want[i].Y, tolerance);
        EXPECT_NEAR(got[i].Z, want[i].Z, tolerance);
    }
}

// The flank angle is given in degrees. Fields not set here are zero from the empty braces, and the
// tip radius 0.1 is kept well below the default offset radius 1, because a tip as wide as the
// full-depth radius is refused.
TEngravingPass Pass(float depth, float flank, float offsetRadius = 1.0f) {
    TEngravingPass p{};
    p.ToolIndex = 0;
    p.Pen = 3;
    p.Depth = depth;
    p.FlankAngle = flank;
    p.OffsetRadius = offsetRadius;
    p.TipRadius = 0.1f;
    p.Kind = 'E';
    return p;
}

// The routines under test work from file to file, so the helpers write the source and an empty
// target into the program folder, run the routine by bare file names and read the target back.
// Writing both files afresh matters: the surface cut appends, and records from an earlier call
// would otherwise stay in front of the result.
class EngravingPathsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }
    // The POSIX path of "WLayer<n>.TMP".
    std::string WLayer(int n) const { return Path("WLayer" + std::to_string(n) + ".TMP"); }
    // Mind the order of the factors: b comes before a. The depth written is a * ((Z - 1) * b + 1),
    // so Z = 1 gives the full depth a whatever b is; with b = 1 and a = 2, Z = 0.5 gives depth 1.
    std::vector<TVectorRecord> Cut(const std::vector<TVectorRecord>& source, bool clamp, float b, float a) {
        WriteRecordFile(Path("src.TMP"), source);
        WriteRecordFile(Path("dst.TMP"), {});
        CutPathAtSurface("src.TMP", "dst.TMP", clamp, b, a, 5);
        return ReadRecordFile(Path("dst.TMP"));
    }
    // Sense 0 extends left turns and sense 1 right turns. The result is empty when the pass is
    // refused, since the target was created empty.
    std::vector<TVectorRecord> Corners(const std::vector<TVectorRecord>& source, uint8_t sense,
                                       const TEngravingPass& pass) {
        WriteRecordFile(Path("src.TMP"), source);
        WriteRecordFile(Path("dst.TMP"), {});
        ExtendSharpCorners("src.TMP", "dst.TMP", sense, pass);
        return ReadRecordFile(Path("dst.TMP"));
    }
};

// ---- CutPathAtSurface -------------------------------------------------------------------------

TEST_F(EngravingPathsTest, ASegmentFromHalfDepthToHalfAboveIsCutAtItsMiddleOnTheSurface) {
    // The depths are 2 * 0.5 = 1 and 2 * -0.5 = -1, so the surface is met halfway along the 10 mm,
    // at x = 5, and the rest is dropped. A section opens with op 11 at height 0, followed by op 12
    // at the same point with its real depth.
    ExpectRecords(Cut({R(11, 0, 0, 0.5f), R(10, 10, 0, -0.5f)}, false, 1, 2),
                  {R(11, 0, 0, 0), R(12, 0, 0, 1), R(12, 5, 0, 0)});
}

TEST_F(EngravingPathsTest, ARelativeDepthOfOneEndsAtFullDepthAndFlatRunsStayPoints) {
    // Segments with both ends at full depth stay op 10. The last one climbs from 3 to 0.5 * 3 =
    // 1.5 and so becomes op 12.
    ExpectRecords(Cut({R(11, 0, 0, 1), R(10, 10, 0, 1), R(10, 20, 0, 1), R(10, 30, 0, 0.5f)}, false, 1, 3),
                  {R(11, 0, 0, 0), R(12, 0, 0, 3), R(10, 10, 0, 3), R(10, 20, 0, 3), R(12, 30, 0, 1.5f)});
}

TEST_F(EngravingPathsTest, APathEnteringFromAboveStartsAtTheSurfaceCrossing) {
    // From depth -2 to 2 over 10 mm the crossing lies at x = 5. The part above the surface is
    // dropped, so the section opens there, with op 11 and op 12 both at 0.
    ExpectRecords(Cut({R(11, 0, 0, -1), R(10, 10, 0, 1)}, false, 1, 2),
                  {R(11, 5, 0, 0), R(12, 5, 0, 0), R(12, 10, 0, 2)});
}

TEST_F(EngravingPathsTest, TheFactorBScalesTheDepthAroundTheFullDepthRadius) {
    // z' = (Z - 1) B + 1: with B = 2, Z 0.75 gives 0.5 and Z 0.25 gives -0.5.
    ExpectRecords(Cut({R(11, 0, 0, 0.75f), R(10, 10, 0, 0.25f)}, false, 2, 4),
                  {R(11, 0, 0, 0), R(12, 0, 0, 2), R(12, 5, 0, 0)});
}

TEST_F(EngravingPathsTest, RepeatedPointsAreSkippedAndEveryContourStartsANewSection) {
    // The third point lies 0.001 from the second and is dropped although its Z differs: its depth
    // of 1.8 appears nowhere. The flat run at half depth comes out as op 12, unlike a flat run at
    // full depth.
    ExpectRecords(Cut({R(11, 0, 0, 0.5f), R(10, 4, 0, 0.5f), R(10, 4.001f, 0, 0.9f), R(11, 20, 0, 0.5f),
                       R(10, 24, 0, 0.5f)},
                      false, 1, 2),
                  {R(11, 0, 0, 0), R(12, 0, 0, 1), R(12, 4, 0, 1), R(11, 20, 0, 0), R(12, 20, 0, 1),
                   R(12, 24, 0, 1)});
}

TEST_F(EngravingPathsTest, TheClampLeavesOutWhatLiesDeeperThanFullDepthLessTwoHundredths) {
    // A = 2, so the clamp depth is 1.98.
    ExpectRecords(Cut({R(11, 0, 0, 0.5f), R(10, 10, 0, 1), R(10, 20, 0, 1), R(10, 30, 0, 0.5f)}, true, 1, 2),
                  {R(11, 0, 0, 0), R(12, 0, 0, 1), R(12, 9.8f, 0, 1.98f), R(11, 20.2f, 0, 0),
                   R(12, 20.2f, 0, 1.98f), R(12, 30, 0, 1)});
}

TEST_F(EngravingPathsTest, TheSurfaceCutAppendsToTheTargetAndNeedsIt) {
    WriteRecordFile(Path("src.TMP"), {R(11, 0, 0, 1), R(10, 10, 0, 1)});
    // A record already in the target shows whether the cut appends: it must still come first
    // afterwards.
    WriteRecordFile(Path("dst.TMP"), {R(9, 1, 2, 3)});
    CutPathAtSurface("src.TMP", "dst.TMP", false, 1, 1, 5);
    ExpectRecords(ReadRecordFile(Path("dst.TMP")), {R(9, 1, 2, 3), R(11, 0, 0, 0), R(12, 0, 0, 1), R(10, 10, 0, 1)});

    // A missing target is reported through the global error code and is not created.
    CutPathAtSurface("src.TMP", "none.TMP", false, 1, 1, 5);
    EXPECT_EQ(CalcErrorCode, kErrReset);
    EXPECT_FALSE(test::PosixFileExists(Path("none.TMP")));
}

TEST_F(EngravingPathsTest, AShortWriteOfTheSurfaceCutIsError50) {
    WriteRecordFile(Path("src.TMP"), {R(11, 0, 0, 1), R(10, 10, 0, 1)});
    WriteRecordFile(Path("dst.TMP"), {});
    // The fault is set after the helpers have written both files, so that it meets the cut's own
    // write to dst.TMP, and is cleared before the checks.
    platform::InjectFault(platform::FileOp::Write, 1, 112, "dst.TMP");
    CutPathAtSurface("src.TMP", "dst.TMP", false, 1, 1, 5);
    platform::ClearFaults();
    EXPECT_EQ(CalcErrorCode, kErrSurfaceCutWrite);
}

TEST_F(EngravingPathsTest, ATipAsWideAsTheFullDepthRadiusIsRefused) {
    WriteRecordFile(Path("dst.TMP"), {});
    TEngravingPass pass = Pass(1, 30, 0.5f);
    // Equal radii leave no width between the tip and the full-depth edge over which the depth
    // could change. The pass must be refused before anything reaches the target.
    pass.TipRadius = 0.5f;
    OffsetAndCutAtSurface("dst.TMP", 0, pass, 0, 0.5f);
    EXPECT_EQ(CalcErrorCode, kErrEngravingPass);
    EXPECT_TRUE(ReadRecordFile(Path("dst.TMP")).empty());
}

TEST_F(EngravingPathsTest, TheVToolPathOfASquareRunsAtFullDepthAndRisesToTheTipInTheCorners) {
    // Inward offset of a 10 mm square at the full-depth radius 1 with a tip of radius 0.1:
    // along the sides the path runs at the depth 2; in each corner it climbs along the
    // bisector and leaves the material where the tip meets both sides, at (0.1, 0.1) from
    // the corner.
    WriteRecordFile(Path("in.TMP"), test::SquareContour(0, 0, 10));
    WriteRecordFile(Path("dst.TMP"), {});
    // OffsetContours has to run first: the next call is given no source name and works on what
    // this one prepared. Both get the same radius 1.05, a little more than the full-depth radius
    // 1.
    OffsetContours("in.TMP", 0, 1.05f, 10 * 3.14159265f / 180, 3.14159265f / 5);
    OffsetAndCutAtSurface("dst.TMP", 0, Pass(2, 30, 1), 0, 1.05f);
    ASSERT_EQ(CalcErrorCode, 0);
    const auto out = ReadRecordFile(Path("dst.TMP"));
    ASSERT_FALSE(out.empty());
    int atFullDepth = 0, onSurface = 0;
    for (const TVectorRecord& r : out) {
        const float x = r.X, y = r.Y, z = r.Z;
        EXPECT_GE(z, -1e-5f);
        EXPECT_LE(z, 2.0001f);
        if (z > 1.9999f) ++atFullDepth;
        // The op test is needed because a section's opening op 11 also has height 0, even where
        // the path below it is deep. Counting those would let the test pass without any climb to
        // the surface.
        if (r.Op == op::Point3D && std::fabs(z) < 1e-5f) {
            ++onSurface;
            // Taking the smaller of x and 10 - x folds the four corners onto one, so a single
            // expected value of 0.1 serves them all.
            EXPECT_NEAR(std::min(x, 10 - x), 0.1f, 0.01f) << x << ", " << y;
            EXPECT_NEAR(std::min(y, 10 - y), 0.1f, 0.01f) << x << ", " << y;
        }
    }
    // These are lower bounds, one point per corner, as the number of points along the offset path
    // is not fixed by the test.
    EXPECT_GE(atFullDepth, 4);
    EXPECT_GE(onSurface, 4);
}

// ---- ExtendSharpCorners -------------------------------------------------------------------------

TEST_F(EngravingPathsTest, ALeftTurnGetsItsExtensionToTheMeetingPointOfTheGrooveEdges) {
    // At 45 degrees the groove reaches as far to each side as it is deep, here 2. The outer edges
    // y = -2 and x = 12 meet at (12, -2), so the tool climbs there to height 0 and returns to the
    // corner at depth 2. Points after the start take the pass depth as their Z.
    ExpectRecords(Corners({R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)}, 0, Pass(2, 45)),
                  {R(11, 0, 0), R(10, 10, 0, 2), R(12, 12, -2, 0), R(12, 10, 0, 2), R(10, 10, 10, 2)});
}

TEST_F(EngravingPathsTest, OnlyCornersOfTheChosenSenseAndSharperThan36DegreesAreExtended) {
    struct Case {
        const char* name;
        float x2, y2;  // the point after the corner at (10, 0)
        uint8_t sense;
        bool extended;
    };
    // Going 10 in x and 10 * tan 30 = 5.77 in y turns the heading by 30 degrees, which stays under
    // the limit of 36.
    const float t30 = std::tan(30.0f * 3.14159265f / 180.0f);
    const Case cases[] = {
        {"left turn of 90 degrees, sense 0", 10, 10, 0, true},
        {"right turn of 90 degrees, sense 0", 10, -10, 0, false},
        {"right turn of 90 degrees, sense 1", 10, -10, 1, true},
        {"left turn of 90 degrees, sense 1", 10, 10, 1, false},
        {"left turn of 30 degrees, sense 0", 20, 10 * t30, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = Corners({R(11, 0, 0), R(10, 10, 0), R(10, c.x2, c.y2)}, c.sense, Pass(1, 30));
        // An extension adds two records, the climb and the return, so three records become five.
        EXPECT_EQ(out.size(), c.extended ? 5u : 3u);
    }
}

TEST_F(EngravingPathsTest, AClosedSquareGetsAllFourCornersIncludingTheClosingOne) {
    const auto out = Corners(test::SquareContour(0, 0, 10), 0, Pass(1, 45));
    // The start, then each of the four corners with its two extension records.
    ASSERT_EQ(out.size(), 13u);
    // The closing corner comes last. Its turn lies between the last side and the first, so the
    // routine has to look back to the contour's beginning to find it.
    ExpectRecords({out.begin() + 10, out.end()}, {R(10, 0, 0, 1), R(12, -1, -1, 0), R(12, 0, 0, 1)});
}

TEST_F(EngravingPathsTest, AOneSegmentContourIsCopiedAndOtherRecordsPassUnchanged) {
    // Without a corner the heights 7 and 0.5 are kept; they are not replaced by the pass depth 2
    // as in a contour with corners.
    ExpectRecords(Corners({R(11, 0, 0, 7), R(10, 5, 0, 0.5f), R(9, 0, 0, 0)}, 0, Pass(2, 45)),
                  {R(11, 0, 0, 7), R(10, 5, 0, 0.5f), R(9, 0, 0, 0)});
}

TEST_F(EngravingPathsTest, APassUnfitForExtensionsIsError54AndWritesNothing) {
    // In each pass one value is too small: the depth, the flank angle or the offset radius.
    const TEngravingPass unfit[] = {Pass(0.005f, 45), Pass(2, 0.5f), Pass(2, 45, 0.005f)};
    for (const TEngravingPass& p : unfit) {
        // The error code is global and would keep the value of the previous pass, which would hide
        // a pass that sets none.
        CalcErrorCode = 0;
        EXPECT_TRUE(Corners({R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)}, 0, p).empty());
        EXPECT_EQ(CalcErrorCode, kErrEngravingPass);
    }
}

// ---- RemoveStubsInWorkLayers ---------------------------------------------------------------------

class StubTest : public EngravingPathsTest {
protected:
    // The header of tool 1 is written to layer 0 once and read back, so the tests can put a real
    // header in front of any paths and compare the whole layer later.
    void SetUp() override {
        EngravingPathsTest::SetUp();
        TToolRecord tool;
        GetToolRecord(tool, 1);
        WriteToolHeaderToLayer(0, tool);
        header_ = ReadRecordFile(WLayer(0));
    }
    // This replaces the whole layer file, so the header has to be written again along with the
    // paths.
    void WriteLayer(const std::vector<TVectorRecord>& paths) { WriteRecordFile(WLayer(0), test::Joined({header_, paths})); }
    std::vector<TVectorRecord> header_;
};

// A path of 2 mm from (50, 50) to (52, 50), far from the 10 mm square at the origin, so that
// neither end touches it.
const std::vector<TVectorRecord> kStub = {R(11, 50, 50), R(12, 50, 50, 1), R(10, 52, 50, 1)};

TEST_F(StubTest, ALooseStubIsRemovedWithAMark) {
    const auto square = test::SquareContour(0, 0, 10);
    WriteLayer(test::Joined({square, kStub, {R(9, 0, 0)}}));
    RemoveStubsInWorkLayers();
    // The comparison is by bytes: the records that stay must be copied unchanged, not just within
    // a tolerance.
    EXPECT_EQ(test::RecordBytes(ReadRecordFile(WLayer(0))),
              test::RecordBytes(test::Joined({header_, square, {R(9, 0, 0)}})));
    TPathCheckMarks marks{};
    ReadPointMarks(marks);
    ASSERT_EQ(marks.Count, 1);
    // The mark stands at the start of the removed stub, not at its other end (52, 50).
    EXPECT_EQ(+marks.X[0], 50);
    EXPECT_EQ(+marks.Y[0], 50);
}

TEST_F(StubTest, AStubFoundTwiceWithTheSameEndsStays) {
    // Each copy finds the other with the same two ends, so neither counts as loose and no mark is
    // set.
    const auto paths = test::Joined({kStub, kStub});
    WriteLayer(paths);
    RemoveStubsInWorkLayers();
    EXPECT_EQ(ReadRecordFile(WLayer(0)).size(), header_.size() + paths.size());
    TPathCheckMarks marks{};
    ReadPointMarks(marks);
    EXPECT_EQ(marks.Count, 0);
}

TEST_F(StubTest, AStubThatAnotherPathMeetsStays) {
    // The second path begins at (52, 50), the far end of the stub. One end that is met is enough
    // to keep it.
    const auto paths = test::Joined({kStub, {R(11, 52, 50), R(10, 60, 50), R(10, 60, 60)}});
    WriteLayer(paths);
    RemoveStubsInWorkLayers();
    EXPECT_EQ(ReadRecordFile(WLayer(0)).size(), header_.size() + paths.size());
}

TEST_F(StubTest, TheMarkListStopsAt500) {
    TPathCheckMarks full{};
    for (int i = 0; i < kMaxPointMarks; ++i) AddPointMark(full, 1, 1);
    EXPECT_FALSE(AddPointMark(full, 2, 2));
    // The clean-up adds its marks to the stored list, so storing a full one leaves no room for the
    // stub's mark.
    StorePointMarks(full);
    WriteLayer(kStub);
    RemoveStubsInWorkLayers();
    // The stub is removed even though its mark finds no room.
    EXPECT_EQ(ReadRecordFile(WLayer(0)).size(), header_.size());
    TPathCheckMarks marks{};
    ReadPointMarks(marks);
    EXPECT_EQ(marks.Count, kMaxPointMarks);
    // The last entry is still 1 and not 50, so the full list was not overwritten at its end.
    EXPECT_EQ(+marks.X[kMaxPointMarks - 1], 1);
}

// ---- ChooseContourStartPoints ------------------------------------------------------------------

std::vector<TVectorRecord> Rectangle10x4() {
    // Closed by repeating the first point, and counter-clockwise. The two sides of 10 tie for the
    // longest.
    return {R(11, 0, 0), R(10, 10, 0), R(10, 10, 4), R(10, 0, 4), R(10, 0, 0)};
}

TEST_F(EngravingPathsTest, KindThreeStartsAtTheMiddleOfTheLongestSide) {
    WriteRecordFile(Path("c.TMP"), Rectangle10x4());
    ChooseContourStartPoints("c.TMP", 0, 3, -1);
    // Of the two sides of 10 the first is taken, with its middle at (5, 0). That side is split
    // there, so the contour grows from five records to six and closes on the new start.
    ExpectRecords(ReadRecordFile(Path("c.TMP")),
                  {R(11, 5, 0), R(10, 10, 0), R(10, 10, 4), R(10, 0, 4), R(10, 0, 0), R(10, 5, 0)});
}

TEST_F(EngravingPathsTest, KindTwoStartsAtTheSharpestCornerOfTheChosenSense) {
    // A clockwise outline whose corner at (30, 0) is the sharpest.
    const std::vector<TVectorRecord> outline = {R(11, 0, 0), R(10, 0, 10), R(10, 10, 10), R(10, 30, 0), R(10, 0, 0)};
    WriteRecordFile(Path("c.TMP"), outline);
    ChooseContourStartPoints("c.TMP", 0, 2, 4);
    // The heading turns by about 153 degrees at (30, 0), by 90 at (0, 0) and (0, 10) and by 27 at
    // (10, 10). The contour keeps its direction and its five records: the old start now appears
    // once and the new one twice.
    ExpectRecords(ReadRecordFile(Path("c.TMP")),
                  {R(11, 30, 0), R(10, 0, 0), R(10, 0, 10), R(10, 10, 10), R(10, 30, 0)});
    // No corner turns counter-clockwise: the start stays.
    WriteRecordFile(Path("c.TMP"), outline);
    ChooseContourStartPoints("c.TMP", 1, 2, -1);
    ExpectRecords(ReadRecordFile(Path("c.TMP")), outline);
}

TEST_F(EngravingPathsTest, ShortAndOpenContoursAndLeadingRecordsStayAsTheyAre) {
    const std::vector<TVectorRecord> lead = {R(1, 0, 0), R(5, 9, 9)};
    const std::vector<TVectorRecord> shortOne = {R(11, 40, 40), R(10, 41, 40), R(10, 40, 40)};
    const std::vector<TVectorRecord> open = {R(11, 50, 0), R(10, 60, 0), R(10, 60, 4), R(10, 55, 9)};
    WriteRecordFile(Path("c.TMP"), test::Joined({lead, shortOne, Rectangle10x4(), open}));
    ChooseContourStartPoints("c.TMP", 0, 3, -1);
    const auto out = ReadRecordFile(Path("c.TMP"));
    // Only the rectangle grows, from five records to six; the two leading records, the short
    // contour and the open one keep their counts.
    ASSERT_EQ(out.size(), 2u + 3u + 6u + 4u);
    ExpectRecords({out.begin(), out.begin() + 5}, test::Joined({lead, shortOne}));
    // Index 5 is the rectangle's first record, after two leading and three short ones. The plus
    // passes a copy of the value, because the macro takes a reference, which a packed record would
    // not allow.
    EXPECT_EQ(+out[5].X, 5);
    ExpectRecords({out.begin() + 11, out.end()}, open);
}

TEST_F(EngravingPathsTest, KindOneAndOtherKindsLeaveTheFileAlone) {
    for (uint8_t kind : {0, 1, 4}) {
        WriteRecordFile(Path("c.TMP"), Rectangle10x4());
        ChooseContourStartPoints("c.TMP", 0, kind, -1);
        EXPECT_EQ(test::RecordBytes(ReadRecordFile(Path("c.TMP"))), test::RecordBytes(Rectangle10x4()));
    }
}

// ---- Work-layer headers and the frame ------------------------------------------------------------

TEST_F(EngravingPathsTest, ThePassesGetTheirHeadersInTheirWorkLayers) {
    for (int16_t t : {3, 5}) {
        TToolRecord tool;
        GetToolRecord(tool, t);
        // The radius encodes the tool number, 30 for tool 3 and 50 for tool 5, so a header shows
        // which tool it came from.
        tool.SnR = 10.0f * t;
        StoreToolRecord(tool, t);
    }
    // A leftover record in a layer that gets no tool must be gone afterwards.
    WriteRecordFile(WLayer(7), {R(11, 1, 1)});
    TEngravingPass passes[4] = {Pass(1, 30), Pass(1, 30), Pass(1, 30), Pass(1, 30)};
    passes[0].ToolIndex = 3;
    passes[1].ToolIndex = 5;
    // Index -1 and an index beyond the table both mean no tool, so layers 2 and 3 must end up
    // empty.
    passes[2].ToolIndex = -1;
    passes[3].ToolIndex = 30000;
    PrepareLayersForTools(passes, 1);
    for (int n = 0; n < kWorkLayerFiles; ++n) {
        SCOPED_TRACE(n);
        const auto r = ReadRecordFile(WLayer(n));
        // Layers 0 and 1 take the tools of the first two passes. Layer 10 takes the tool of the
        // pass named by the second argument, here pass 1 with tool 5.
        const bool hasHeader = n == 0 || n == 1 || n == 10;
        ASSERT_EQ(r.size(), hasHeader ? static_cast<size_t>(kToolHeaderRecords) : 0u);
        if (!hasHeader) continue;
        EXPECT_EQ(r[4].Op, op::ToolGeometry);
        EXPECT_EQ(+r[4].X, n == 0 ? 30.0f : 50.0f);
        EXPECT_EQ(+r[9].X, kWorkLayerFunctionCode);
    }
    // Pass 3 now decides layer 10, so the header written there by the first call has to disappear.
    PrepareLayersForTools(passes, 3);  // a tool beyond the table is none
    EXPECT_TRUE(ReadRecordFile(WLayer(10)).empty());
    // The single-tool form puts its header in layer 0 and clears what the earlier call left in
    // layer 1.
    PrepareLayerForTool(5);
    EXPECT_EQ(+ReadRecordFile(WLayer(0))[4].X, 50.0f);
    EXPECT_TRUE(ReadRecordFile(WLayer(1)).empty());
}

TEST_F(EngravingPathsTest, TheFrameIsTheWidenedExtentsEnlargedToThePlate) {
    PlateRect.X1 = 0;
    PlateRect.Y1 = 0;
    PlateRect.X2 = 300;
    PlateRect.Y2 = 200;
    TWorldRect extents{};
    extents.X1 = 10;
    extents.Y1 = 20;
    extents.X2 = 100;
    extents.Y2 = 150;
    TWorldRect frame{};
    WidenExtentsToPlate(extents, frame, 0);
    // The extents lie inside the plate, so with no margin the frame is the plate itself.
    EXPECT_EQ(std::vector<float>({frame.X1, frame.Y1, frame.X2, frame.Y2}), std::vector<float>({0, 0, 300, 200}));
    extents.X2 = 310;
    WidenExtentsToPlate(extents, frame, 15);
    // The margin is applied before the plate is taken in: 10 - 15 = -5 and 310 + 15 = 325 go
    // beyond the plate, while 20 - 15 = 5 and 150 + 15 = 165 lie inside it and give way to 0 and
    // 200. The plate's own edges get no margin.
    EXPECT_EQ(std::vector<float>({frame.X1, frame.Y1, frame.X2, frame.Y2}), std::vector<float>({-5, 0, 325, 200}));
}

}  // namespace
}  // namespace zevo
