/*
 * Checks the table that describes each contour of a vector file: its record range, start and end
 * points, extents, tool radius and nesting mark. Entries live in pages allocated on demand, and
 * one entry at a time is worked on in Current. Building reports through the global ReliefStatus
 * and gives back the index of the last entry, not the number of entries, so -1 means none. Each
 * table is initialised before use and freed after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ContourTable.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using ContourTableTest = test::ProgramFolderTest;

// The result points into the vector's own storage, so the vector must outlive it and must not grow
// while it is in use.
TVectorArray ArrayOf(std::vector<TVectorRecord>& r) {
    return TVectorArray{r.data(), static_cast<int32_t>(r.size()), static_cast<int32_t>(r.size())};
}

// Returns a copy, because the next load overwrites Current. If the page of n is missing, Current
// keeps its old contents and those are returned.
TContourEntry EntryOf(TContourTable& t, int32_t n) {
    LoadContourEntry(t, n);
    return t.Current;
}

TEST_F(ContourTableTest, AFileOfThreeRecordsHasNoEntries) {
    std::vector<TVectorRecord> r = {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 0, 0}, {op::Point, 1, 1, 0}};
    TContourTable t;
    InitContourTable(t);
    // A value the build would not give here, to show that count is set even when no table is made.
    int32_t count = 5;
    BuildContourTable(ArrayOf(r), count, t, 1);
    EXPECT_EQ(ReliefStatus, kReliefStatusTooFewRecords);
    EXPECT_EQ(count, -1);
    FreeContourTable(t);
}

TEST_F(ContourTableTest, EntriesKeepRangesPointsExtentsRadiusAndMarks) {
    std::vector<TVectorRecord> r = {
        {1, -50, -50, 0},                    // a head before the first start belongs to no contour
        {op::ContourStart, 0, 0, -5},        // 1: contour 0
        {op::Point, 4, 0, 0},
        {op::Point, 4, 2, 0},
        {op::ContourStart, 9, 9, -4},        // 4: a start followed directly by another start
        {op::ContourStart, 10, 10, -4.2f},   // 5: contour 1
        {op::Point, 12, 13, 0},
        {op::PenChange, 0, 0, 2},            // tool change: radius 1.4 for contour 1 and the next
        {op::ContourStart, 20, 20, 0},       // 8: contour 2
        {op::Point, 21, 20, 0},
        {op::PenChange, 0, 0, 0},            // Z 0 changes nothing; not an end point
    };
    TContourTable t;
    InitContourTable(t);
    int32_t count = 0;
    // The 0.5 is the tool radius that holds until a tool change names another.
    BuildContourTable(ArrayOf(r), count, t, 0.5f);
    ASSERT_EQ(ReliefStatus, 0);
    // Index of the last entry, so three contours.
    ASSERT_EQ(count, 2);
    const TContourEntry e0 = EntryOf(t, 0), e1 = EntryOf(t, 1), e2 = EntryOf(t, 2);
    EXPECT_EQ(e0.FirstRecord, 1);
    EXPECT_EQ(e0.LastRecord, 3);
    EXPECT_EQ(e0.EndX, 4.0f);
    EXPECT_EQ(e0.EndY, 2.0f);
    EXPECT_EQ(e0.MaxX, 4.0f);
    // Halfway between the extents in Y, 0 and 2.
    EXPECT_EQ(e0.MiddleY, 1.0f);
    EXPECT_EQ(e0.ToolRadius, 0.5f);
    // The mark comes from the Z of the start record: -5 gives clockwise, -4.2 counter-clockwise
    // and 0 none.
    EXPECT_EQ(e0.NestingMark, kNestingMarkClockwise);
    EXPECT_EQ(e1.FirstRecord, 5);
    // The tool change at 7 belongs to the range, but the end point still comes from record 6. The
    // change stands after the contour's points and sets its radius all the same.
    EXPECT_EQ(e1.LastRecord, 7);
    EXPECT_EQ(e1.StartX, 10.0f);
    EXPECT_EQ(e1.EndX, 12.0f);
    EXPECT_FLOAT_EQ(e1.ToolRadius, 1.4f);
    EXPECT_EQ(e1.NestingMark, kNestingMarkCounterClockwise);
    EXPECT_EQ(e2.FirstRecord, 8);
    EXPECT_EQ(e2.LastRecord, 10);
    EXPECT_EQ(e2.EndX, 21.0f);
    EXPECT_FLOAT_EQ(e2.ToolRadius, 1.4f);
    EXPECT_EQ(e2.NestingMark, 0);
    EXPECT_EQ(+t.Bounds.X1, 0.0f);  // the head at -50 and the lone start at 9 are no contour's
    EXPECT_EQ(+t.Bounds.Y2, 20.0f);
    FreeContourTable(t);
}

TEST_F(ContourTableTest, MissingPagesAreReportedAndLeftAlone) {
    TContourTable t;
    InitContourTable(t);
    // Marks entry 0 in Current, to show below that failed calls leave it alone and that a change
    // of entry saves it.
    t.Current.StartX = 7;
    LoadContourEntry(t, 400);  // page 1 was never allocated
    EXPECT_EQ(t.Status, kContourPageMissing);
    EXPECT_EQ(t.CurrentIndex, 0);
    EXPECT_EQ(t.Current.StartX, 7.0f);
    // Cleared by hand, so that the next value can only come from the next call.
    t.Status = 0;
    StoreContourEntry(t, 400);
    EXPECT_EQ(t.Status, kContourPageMissing);
    EXPECT_FALSE(t.Pages[1]);
    t.Status = 0;
    // Selecting another entry first stores Current under its old index, 0, and so needs page 0 as
    // well as the page of entry 400. Loading and storing never allocate.
    SelectContourEntry(t, 400);  // allocates both pages and stores entry 0
    EXPECT_EQ(t.Status, 0);
    EXPECT_TRUE(t.Pages[1]);
    LoadContourEntry(t, 0);
    EXPECT_EQ(t.Current.StartX, 7.0f);
    FreeContourTable(t);
}

TEST_F(ContourTableTest, TheTableHoldsAtMost262031Contours) {
    // One contour below the capacity is the most that builds without an error, with capacity - 2
    // as its last index. At the full capacity the overflow is reported, but the entries before the
    // last can still be read.
    for (const int32_t contours : {kContourTableCapacity - 1, kContourTableCapacity}) {
        std::vector<TVectorRecord> r;
        r.reserve(static_cast<size_t>(contours) * 2);
        for (int32_t i = 0; i < contours; ++i) {
            // The contour number serves as X. A float holds whole numbers of this size exactly, so
            // the entry can be compared without a tolerance.
            r.push_back({op::ContourStart, static_cast<float>(i), 0, 0});
            r.push_back({op::Point, static_cast<float>(i), 1, 0});
        }
        TContourTable t;
        InitContourTable(t);
        int32_t count = 0;
        BuildContourTable(ArrayOf(r), count, t, 1);
        if (contours < kContourTableCapacity) {
            EXPECT_EQ(ReliefStatus, 0);
            EXPECT_EQ(count, kContourTableCapacity - 2);
        } else {
            EXPECT_EQ(ReliefStatus, kErrTableOverflow);
            EXPECT_EQ(count, kContourTableCapacity - 1);
        }
        EXPECT_EQ(EntryOf(t, kContourTableCapacity - 2).StartX, static_cast<float>(kContourTableCapacity - 2));
        FreeContourTable(t);
    }
}

TEST_F(ContourTableTest, SegmentsCrossBoundaryLinesWithinTheTolerance) {
    // One boundary line from (0, 0) to (0, 10); an arc record and a tool change between.
    std::vector<TVectorRecord> b = {{op::ContourStart, 0, 0, 0}, {op::PenChange, 0, 0, 1}, {op::Point, 0, 10, 0}};
    const TVectorArray a = ArrayOf(b);
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
        bool crosses;
    };
    // A hit may lie slightly beyond the end of the segment. From -2 to -0.000999 the line is met
    // at 2 / 1.999001 = 1.0005 of its length, which counts; from -2 to -0.01 it is 2 / 1.99 =
    // 1.005, which does not.
    const Case cases[] = {
        {"straight through", -1, 5, 1, 5, true},
        {"ends short", -2, 5, -0.01f, 5, false},
        {"stops 0.001 short (parameter 1.0005)", -2, 5, -0.000999f, 5, true},
        {"past the end of the line", -1, 10.2f, 1, 10.2f, false},
        {"parallel", 1, 0, 1, 10, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SegmentCrossesContours(a, c.x1, c.y1, c.x2, c.y2), c.crosses) << c.what;
}

TEST_F(ContourTableTest, LoadingAnEmptyFileGivesNoData) {
    test::WriteFileBytes(Path("empty.TMP"), {});
    TFileVar f;
    AssignFile(f, Path("empty.TMP"));
    // The file is opened with the record size as its unit, and opening and closing it are left to
    // the caller of LoadContourTable.
    ResetFile(f, sizeof(TVectorRecord));
    TContourTable t;
    InitContourTable(t);
    int32_t count = 3;
    LoadContourTable(f, count, t, 1);
    CloseFile(f);
    EXPECT_EQ(ReliefStatus, kReliefStatusTooFewRecords);
    EXPECT_EQ(count, -1);
    FreeContourTable(t);
}

}  // namespace
}  // namespace zevo
