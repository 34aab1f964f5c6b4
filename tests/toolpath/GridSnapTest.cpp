// Grid snap and short-segment clean-up of path files, both rewritten through a temporary.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/GridSnap.h"

namespace zevo {
namespace {

namespace script = platform::script;

using GridSnapTest = test::ProgramFolderTest;
using Records = std::vector<TVectorRecord>;

// Builds one record from a plain op number. In these tests 11 starts a contour and 10 is a point.
TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

void ExpectXY(const Records& out, const std::vector<std::vector<float>>& expected) {
    // The loop indexes both lists, so their sizes must agree first. The fatal check leaves only
    // this helper, and the calling test goes on.
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].X, expected[i][0], 1e-5) << "record " << i;
        EXPECT_NEAR(out[i].Y, expected[i][1], 1e-5) << "record " << i;
    }
}

TEST_F(GridSnapTest, SnappingMergesPointsThatRoundToTheSameGridPoint) {
    // On a grid of 0.01 both 2.004 and 1.996 become 2.00, so the second is dropped as a repeat,
    // and 1.0004 becomes 1.00. Four records shrink to three.
    test::WriteRecordFile(Path("p.TMP"),
                          {R(11, 0, 1), R(10, 2.004f, 1), R(10, 1.996f, 1), R(10, 3, 1.0004f)});
    SnapAndCleanPathFile(Path("p.TMP"), 0, 0.01f);
    const Records out = test::ReadRecordFile(Path("p.TMP"));
    EXPECT_EQ(test::OpsOf(out), (std::vector<uint8_t>{11, 10, 10}));
    ExpectXY(out, {{0, 1}, {2, 1}, {3, 1}});
}

TEST_F(GridSnapTest, APointOnItsStartStaysWhenAnotherContourFollows) {
    // On a grid of 0.001 the point 1.0001 lands on its own start. Merging it would leave that
    // contour with a start and no point, so here the repeat is kept.
    test::WriteRecordFile(Path("p.TMP"), {R(11, 1, 1), R(10, 1.0001f, 1), R(11, 5, 5), R(10, 6, 5)});
    SnapAndCleanPathFile(Path("p.TMP"), 0, 0.001f);
    EXPECT_EQ(test::OpsOf(test::ReadRecordFile(Path("p.TMP"))), (std::vector<uint8_t>{11, 10, 11, 10}));
}

TEST_F(GridSnapTest, AContourStartingOnThePreviousEndContinuesIt) {
    // The second start repeats the end point (5, 0). Its record goes, and the last point continues
    // the first contour.
    test::WriteRecordFile(Path("p.TMP"), {R(11, 0, 0), R(10, 5, 0), R(11, 5, 0), R(10, 5, 5)});
    SnapAndCleanPathFile(Path("p.TMP"), 0, 0.001f);
    const Records out = test::ReadRecordFile(Path("p.TMP"));
    EXPECT_EQ(test::OpsOf(out), (std::vector<uint8_t>{11, 10, 10}));
    ExpectXY(out, {{0, 0}, {5, 0}, {5, 5}});
}

TEST_F(GridSnapTest, ToolChangesGoOnlyWithTheirFlag) {
    // The start at (2, 2) is away from the previous end (1, 0), so the contours stay separate in
    // both runs and the op lists differ by the 128 record alone.
    const Records in{R(11, 0, 0), R(10, 1, 0), R(128, 3, 0), R(11, 2, 2), R(10, 3, 3)};
    test::WriteRecordFile(Path("a.TMP"), in);
    test::WriteRecordFile(Path("b.TMP"), in);
    SnapAndCleanPathFile(Path("a.TMP"), kSnapDropToolChanges, 0.001f);
    SnapAndCleanPathFile(Path("b.TMP"), 0, 0.001f);
    EXPECT_EQ(test::OpsOf(test::ReadRecordFile(Path("a.TMP"))), (std::vector<uint8_t>{11, 10, 11, 10}));
    EXPECT_EQ(test::OpsOf(test::ReadRecordFile(Path("b.TMP"))), (std::vector<uint8_t>{11, 10, 128, 11, 10}));
}

TEST_F(GridSnapTest, ShortSegmentsAreDroppedOrShortened) {
    struct Case {
        const char* name;
        float minimum;
        std::vector<std::vector<float>> in, out;
    };
    // A point followed by a step shorter than the minimum moves back along its incoming segment by
    // the minimum: 4 becomes 3.5 in the first case, and 1 becomes 0.9 in the third. In the second
    // case the incoming segment is just 1.2 long for a minimum of 0.5, and the point is dropped
    // instead. The later point of the short step keeps its place in each case.
    const std::vector<Case> cases{
        {"moved back", 0.5f, {{0, 0}, {4, 0}, {4.2f, 0}, {8, 0}}, {{0, 0}, {3.5f, 0}, {4.2f, 0}, {8, 0}}},
        {"dropped", 0.5f, {{0, 0}, {1.2f, 0}, {1.4f, 0}}, {{0, 0}, {1.4f, 0}}},
        {"small step", 0.1f, {{0, 0}, {1, 0}, {1.05f, 0}, {2, 0}}, {{0, 0}, {0.9f, 0}, {1.05f, 0}, {2, 0}}},
        {"long enough", 0.1f, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        Records in;
        for (size_t i = 0; i < c.in.size(); ++i) in.push_back(R(i == 0 ? 11 : 10, c.in[i][0], c.in[i][1]));
        test::WriteRecordFile(Path("s.TMP"), in);
        RemoveShortSegments(Path("s.TMP"), c.minimum);
        // Names the case in failures reported from inside ExpectXY, whose own messages give only
        // the record number.
        SCOPED_TRACE(c.name);
        ExpectXY(test::ReadRecordFile(Path("s.TMP")), c.out);
    }
}

TEST_F(GridSnapTest, PointsTakeTheDepthOfTheLastDepthRecord) {
    test::WriteRecordFile(Path("s.TMP"), {R(156, 0, -2), R(11, 0, 0), R(10, 5, 0), R(9, 0, 0), R(11, 0, 0), R(10, 5, 0)});
    // The 156 record carries its depth in Y, here -2, and the point of the first contour takes it
    // as Z. The record with op 9 ends that, so the last point is back at 0.
    RemoveShortSegments(Path("s.TMP"), 0.1f);
    const Records out = test::ReadRecordFile(Path("s.TMP"));
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(+out[2].Z, -2.0f);
    EXPECT_EQ(+out[5].Z, 0.0f);  // after the path end
}

TEST_F(GridSnapTest, PointsAfterAnotherRecordAreKept) {
    // A run that follows a pen record without a start loses none of its points.
    test::WriteRecordFile(Path("s.TMP"), {R(128, 0, 0), R(10, 0, 0), R(10, 5, 0), R(10, 10, 0)});
    // The 128 record and the first point share (0, 0). A distance measured between them would be
    // 0, below the minimum, yet the point must stay.
    RemoveShortSegments(Path("s.TMP"), 0.1f);
    EXPECT_EQ(test::ReadRecordFile(Path("s.TMP")).size(), 4u);
}

TEST_F(GridSnapTest, AFailedWriteLeavesTheFileAsItWas) {
    // Both routines would change this input if they succeeded, as the last two points are 0.008
    // apart and coincide on the 0.01 grid. Unchanged bytes therefore show that the file was not
    // replaced.
    const Records in{R(11, 0, 0), R(10, 2.004f, 1), R(10, 1.996f, 1)};
    for (int routine = 0; routine < 2; ++routine) {
        SCOPED_TRACE(routine);
        // The script and the messages start afresh in each pass, so that exactly one box can be
        // expected for each routine.
        script::Reset();
        BeginCommandMessages();
        test::WriteRecordFile(Path("p.TMP"), in);
        const std::vector<uint8_t> before = test::ReadFileBytes(Path("p.TMP"));
        // The answer must be waiting before the routine runs, since the write error shows a
        // message box. The fault is set after the test has written its own file, so it strikes the
        // routine's write.
        script::PushBoxAnswer(1);
        platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "p.TMP");
        if (routine == 0)
            SnapAndCleanPathFile(Path("p.TMP"), 0, 0.01f);
        else
            RemoveShortSegments(Path("p.TMP"), 0.5f);
        platform::ClearFaults();
        EXPECT_EQ(test::ReadFileBytes(Path("p.TMP")), before);
        // The rewrite goes through p.TMP~, which must not be left behind after the failure.
        EXPECT_FALSE(test::PosixFileExists(Path("p.TMP~")));
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        // The message text is stored in the DOS code page and the box shows ANSI, so the expected
        // text is converted before comparing.
        EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(kMsgWriteError, -39)));
    }
}

}  // namespace
}  // namespace zevo
