/*
 * Checks how a file of vector records is split into closed and open contours, each kind appended
 * to its own target file. A contour is collected from its start record until the next start or the
 * end of the source, and only then is it known which target it belongs to. Both targets must exist
 * before JoinContours runs, so the fixture creates them empty. Failures come back through the
 * flag, with a message box that the tests answer in advance.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ContourSplit.h"
#include "core/FilePassHooks.h"
#include "core/ProgramState.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Joined;
using test::ReadRecordFile;
using test::RecordBytes;
using test::SquareContour;
using test::WriteRecordFile;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

class ContourSplitTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteFileBytes(Path("Zu.TMP"), {});
        test::WriteFileBytes(Path("Offen.TMP"), {});
    }
    // Splits the records; the closed and open targets afterwards.
    bool Split(const std::vector<TVectorRecord>& source) {
        WriteRecordFile(Path("Quelle.TMP"), source);
        // Starting from true, the flag proves that a successful run clears it itself.
        bool failed = true;
        JoinContours(failed, WorkFolder + "Quelle.TMP", WorkFolder + "Zu.TMP", 3, WorkFolder + "Offen.TMP", 4);
        closed = ReadRecordFile(Path("Zu.TMP"));
        open = ReadRecordFile(Path("Offen.TMP"));
        return failed;
    }
    std::vector<TVectorRecord> closed, open;
};

TEST_F(ContourSplitTest, ClosedAndOpenContoursGoToTheirFiles) {
    const auto square = SquareContour(0, 0, 10);
    const std::vector<TVectorRecord> triangle = {R(11, 0, 0), R(10, 5, 5), R(10, 0, 0)};
    const std::vector<TVectorRecord> line = {R(11, 20, 0), R(10, 30, 0), R(10, 30, 10)};
    // One point lying on the start is not enough to close a contour: these two records go to the
    // open file, while the three-record triangle counts as closed.
    const std::vector<TVectorRecord> twoOnTheStart = {R(11, 40, 0), R(10, 40, 0)};
    EXPECT_FALSE(Split(Joined({square, line, triangle, twoOnTheStart})));
    EXPECT_EQ(RecordBytes(closed), RecordBytes(Joined({square, triangle})));
    EXPECT_EQ(RecordBytes(open), RecordBytes(Joined({line, twoOnTheStart})));
}

TEST_F(ContourSplitTest, ANearlyClosedContourIsClosedOnItsStart) {
    // The end misses the start by 0.0005 in X and in Y, which still counts as closed. The last
    // point is kept as it is, and a copy of the start follows it as a plain point, with the
    // start's Z of -3 and not the -1 of the last point.
    EXPECT_FALSE(Split({R(11, 0, 0, -3), R(10, 10, 0), R(10, 10, 10), R(12, 0.0005f, 0.0005f, -1)}));
    EXPECT_EQ(RecordBytes(closed), RecordBytes({R(11, 0, 0, -3), R(10, 10, 0), R(10, 10, 10),
                                                R(12, 0.0005f, 0.0005f, -1), R(10, 0, 0, -3)}));
    EXPECT_TRUE(open.empty());
    // 0.002 apart is open.
    test::WriteFileBytes(Path("Zu.TMP"), {});
    // Both targets are emptied by hand, because a further split would append to the records of the
    // first one.
    test::WriteFileBytes(Path("Offen.TMP"), {});
    EXPECT_FALSE(Split({R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0.002f, 0)}));
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(open.size(), 4u);
}

TEST_F(ContourSplitTest, OnlyContourRecordsAreCopiedAndTheTargetsAreAppended) {
    WriteRecordFile(Path("Zu.TMP"), {R(11, 99, 99), R(10, 98, 98)});
    // Inside the contour from (0, 0) the pen record 128 and the arc 13 are left out while the
    // points around them stay, so curves have to be flattened before the split. The start at (60,
    // 60) is replaced by the one at (61, 61), as no point came between them.
    const std::vector<TVectorRecord> source = {
        R(1, 0, 0), R(5, 50, 50),                            // extents head
        R(10, 7, 7), R(10, 8, 8),                            // points before any start
        R(150, 1, 1), R(11, 0, 0), R(128, 3, 0), R(10, 10, 0), R(13, 5, 0, 1), R(10, 10, 10), R(10, 0, 0),
        R(11, 60, 60), R(11, 61, 61), R(10, 70, 61)};       // a start without points is dropped
    EXPECT_FALSE(Split(source));
    EXPECT_EQ(RecordBytes(closed), RecordBytes({R(11, 99, 99), R(10, 98, 98), R(11, 0, 0), R(10, 10, 0),
                                                R(10, 10, 10), R(10, 0, 0)}));
    EXPECT_EQ(RecordBytes(open), RecordBytes({R(11, 61, 61), R(10, 70, 61)}));
}

TEST_F(ContourSplitTest, ALongContourSpillsAndKeepsItsOrder) {
    std::vector<TVectorRecord> longOpen = {R(11, 0, 0)};
    for (int i = 1; i < 2000; ++i) longOpen.push_back(R(10, static_cast<float>(i), static_cast<float>(i % 7)));
    std::vector<TVectorRecord> longClosed = longOpen;
    // The last point lies 0.0003 from the start in X and, after the shift by 100, level with it in
    // Y, so this contour is closed. The unshifted one ends at (1999, 4) and stays open.
    longClosed.back() = R(10, 0.0003f, 0);
    for (auto& r : longClosed) r.Y += 100;
    longClosed.back().Y = 100;
    const auto square = SquareContour(5, 5, 1);
    EXPECT_FALSE(Split(Joined({longOpen, square, longClosed})));
    std::vector<TVectorRecord> expectedClosed = Joined({square, longClosed});
    // The closing record is the contour's start with its op changed to a point.
    expectedClosed.push_back(R(11, 0, 100));
    expectedClosed.back().Op = op::Point;
    EXPECT_EQ(RecordBytes(closed), RecordBytes(expectedClosed));
    EXPECT_EQ(RecordBytes(open), RecordBytes(longOpen));
    // No records may be left in this work file once the split is done.
    EXPECT_TRUE(ReadRecordFile(Path("VekAR4.TMP")).empty());
}

TEST_F(ContourSplitTest, EscapeLeavesTheCollectedContourUnwrittenAndReportsTheFailure) {
    std::vector<TVectorRecord> source;
    for (int c = 0; c < 1000; ++c) {
        const auto s = SquareContour(static_cast<float>(c), 0, 0.5f);
        source.insert(source.end(), s.begin(), s.end());
    }
    // Two more records after the 5000 of the squares, so that the source does not end with the
    // first block, after which Escape takes effect.
    source.push_back(R(11, -5, -5));
    source.push_back(R(10, -6, -6));
    PassEscapeHook = [] { return true; };
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_TRUE(Split(source));
    PassEscapeHook = nullptr;
    // The first block of 5000 records holds 1000 squares; the last is still collected.
    EXPECT_EQ(closed.size(), 999u * 5u);
    EXPECT_TRUE(open.empty());
    ASSERT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(ContourSplitTest, AMissingTargetOrAShortWriteFails) {
    std::remove(Path("Offen.TMP").c_str());
    // The box answer has to be queued before the call that shows the box.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_TRUE(Split(SquareContour(0, 0, 1)));
    // The square is closed and its own target exists, yet nothing is written: a target that cannot
    // be opened stops the split before any output.
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(script::BoxesShown().size(), 1u);

    test::WriteFileBytes(Path("Offen.TMP"), {});
    script::PushBoxAnswer(platform::IDOK);
    // The first write to the closed file fails. The open contour comes later in the source and
    // must not be written after that.
    platform::InjectFault(platform::FileOp::Write, 1, 28, "Zu.TMP");
    EXPECT_TRUE(Split(Joined({SquareContour(0, 0, 1), {R(11, 5, 5), R(10, 6, 6)}})));
    platform::ClearFaults();
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_TRUE(open.empty());  // nothing is written after the failure

    // Clears the boxes recorded so far, so that the check below sees only those of the last split.
    script::Reset();
    script::SetScripted(true);
    EXPECT_FALSE(Split({R(11, 0, 0)}));  // fewer than two records: nothing at all
    EXPECT_TRUE(script::BoxesShown().empty());
}

}  // namespace
}  // namespace zevo
