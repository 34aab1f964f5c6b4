#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/PathEndEdits.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// A straight path along X with records every `spacing` mm, `count` of them.
std::vector<TVectorRecord> Straight(int count, float spacing, float y = 0.0f) {
    std::vector<TVectorRecord> r;
    for (int i = 0; i < count; ++i)
        r.push_back(R(i == 0 ? op::ContourStart : op::Point, static_cast<float>(i) * spacing, y));
    return r;
}

// A closed rectangle path of w x h from the origin, records at the corners only.
std::vector<TVectorRecord> Rectangle(float w, float h) {
    return {R(op::ContourStart, 0, 0), R(op::Point, w, 0), R(op::Point, w, h), R(op::Point, 0, h),
            R(op::Point, 0, 0)};
}

TVectorArray ArrayOf(const std::vector<TVectorRecord>& records) {
    TVectorArray a;
    a.Count = static_cast<int32_t>(records.size());
    AllocVectorArray(a);
    std::copy(records.begin(), records.end(), a.Records);
    return a;
}

std::vector<TVectorRecord> RecordsOf(const TVectorArray& a) { return {a.Records, a.Records + a.Count}; }

TMachiningProperties EndFeed(float percentage, float length) {
    TMachiningProperties s{};
    s.Value24 = percentage;
    s.Value28 = length;
    return s;
}

class PathEndEditsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }
};

TEST_F(PathEndEditsTest, TheFeedRecordFollowsTheRecordTheSlowLengthBeforeTheEnd) {
    // A 20 x 20 square with records every 5 mm along its last side.
    std::vector<TVectorRecord> path = {R(op::ContourStart, 0, 0), R(op::Point, 20, 0), R(op::Point, 20, 20),
                                       R(op::Point, 0, 20), R(op::Point, 0, 15), R(op::Point, 0, 10),
                                       R(op::Point, 0, 5), R(op::Point, 0, 0)};
    TVectorArray a = ArrayOf(path);
    InsertEndFeedReduction(a, EndFeed(50.0f, 10.0f), 1.0f, 1000.0f, 2.5f, 4.0f);
    ASSERT_EQ(a.Count, 9);
    EXPECT_EQ(a.Capacity, 18);
    const std::vector<TVectorRecord> r = RecordsOf(a);
    // No point is made: the record 10 mm before the end (0, 10) is followed by the feed.
    EXPECT_EQ(+r[5].Y, 10.0f);
    EXPECT_EQ(r[6].Op, op::ToolFeed);
    EXPECT_EQ(+r[6].X, 500.0f);
    EXPECT_EQ(+r[6].Y, 2.5f);
    EXPECT_EQ(+r[6].Z, 4.0f);
    EXPECT_EQ(+r[7].Y, 5.0f);
    FreeVectorArray(a);
}

TEST_F(PathEndEditsTest, BetweenRecordsAPointIsInterpolatedAtTheLength) {
    std::vector<TVectorRecord> path = Rectangle(20, 20);
    path[3].Op = op::Point3D;  // the segment (20, 20) -> (0, 20) has a 3D end: the point is 3D
    path[3].Z = 2.0f;
    path[4] = R(op::Point, 0, 0);
    TVectorArray a = ArrayOf(path);
    InsertEndFeedReduction(a, EndFeed(10.0f, 25.0f), 1.0f, 0.05f, 1.0f, 2.0f);
    const std::vector<TVectorRecord> r = RecordsOf(a);
    ASSERT_EQ(r.size(), 7u);
    // 25 mm before the end: 20 up the last side, 5 along the side before it.
    EXPECT_EQ(r[3].Op, op::Point3D);
    EXPECT_FLOAT_EQ(+r[3].X, 5.0f);
    EXPECT_FLOAT_EQ(+r[3].Y, 20.0f);
    EXPECT_EQ(r[4].Op, op::ToolFeed);
    EXPECT_FLOAT_EQ(+r[4].X, 0.01f);  // 0.05 x 10% is below the least feed
    FreeVectorArray(a);
}

TEST_F(PathEndEditsTest, NarrowPathsAndHighPercentagesAreLeftAlone) {
    // A slot 40 long and 3 wide, slanted by 30 degrees: narrower than the minimum size.
    std::vector<TVectorRecord> slot = Rectangle(40, 3);
    const float c = std::cos(static_cast<float>(M_PI / 6)), s = std::sin(static_cast<float>(M_PI / 6));
    for (TVectorRecord& r : slot) {
        const float x = r.X, y = r.Y;
        r.X = x * c - y * s;
        r.Y = x * s + y * c;
    }
    TVectorArray a = ArrayOf(slot);
    InsertEndFeedReduction(a, EndFeed(50.0f, 5.0f), 5.0f, 1000.0f, 1.0f, 2.0f);
    EXPECT_EQ(a.Count, 5);
    FreeVectorArray(a);
    // The same slot wider than the minimum size gets its feed record.
    a = ArrayOf(slot);
    InsertEndFeedReduction(a, EndFeed(50.0f, 5.0f), 2.0f, 1000.0f, 1.0f, 2.0f);
    EXPECT_EQ(a.Count, 7);
    FreeVectorArray(a);

    // Through the file: 99.5 and 100 per cent change nothing, 99 does.
    test::WriteRecordFile(Path("p.TMP"), Rectangle(20, 20));
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("p.TMP"));
    for (float percentage : {99.5f, 100.0f}) {
        TMachiningProperties settings = EndFeed(percentage, 10.0f);
        WriteParamSection(kMachiningPropertySection, &settings, sizeof settings);
        ApplyEndFeedReduction(Path("p.TMP"), 1.0f, 1000.0f, 1.0f, 2.0f);
        EXPECT_EQ(test::ReadFileBytes(Path("p.TMP")), before) << percentage;
    }
    TMachiningProperties settings = EndFeed(99.0f, 10.0f);
    WriteParamSection(kMachiningPropertySection, &settings, sizeof settings);
    ApplyEndFeedReduction(Path("p.TMP"), 1.0f, 1000.0f, 1.0f, 2.0f);
    const std::vector<TVectorRecord> r = test::ReadRecordFile(Path("p.TMP"));
    ASSERT_EQ(r.size(), 7u);
    EXPECT_FLOAT_EQ(+r[4].Y, 10.0f);  // the point 10 mm before the end
    EXPECT_EQ(r[5].Op, op::ToolFeed);
    EXPECT_FLOAT_EQ(+r[5].X, 990.0f);
}

TEST_F(PathEndEditsTest, ThePathEndIsLoweredFromTheSplitPoint) {
    TVectorArray a = ArrayOf(Straight(5, 5.0f));  // 0, 5, 10, 15, 20
    uint8_t stop = 9;
    LowerPathEnd(a, stop, 10.0f, -3.0f);
    EXPECT_EQ(stop, 0);
    const std::vector<TVectorRecord> r = RecordsOf(a);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[2].Op, op::Point);
    EXPECT_EQ(+r[2].X, 10.0f);
    // The plunge at x 10, then the rest at the new depth.
    EXPECT_EQ(r[3].Op, op::Point3D);
    EXPECT_EQ(+r[3].X, 10.0f);
    EXPECT_EQ(+r[3].Z, -3.0f);
    for (size_t i = 4; i < r.size(); ++i) {
        EXPECT_EQ(r[i].Op, op::Point3D);
        EXPECT_EQ(+r[i].Z, -3.0f);
    }
    FreeVectorArray(a);

    // Between records: the split point (op 10, Z 0) and the plunge at 7 mm before the end.
    a = ArrayOf(Straight(5, 5.0f));
    LowerPathEnd(a, stop, 7.0f, -1.0f);
    const std::vector<TVectorRecord> s = RecordsOf(a);
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[3].Op, op::Point);
    EXPECT_FLOAT_EQ(+s[3].X, 13.0f);
    EXPECT_EQ(+s[3].Z, 0.0f);
    EXPECT_EQ(s[4].Op, op::Point3D);
    EXPECT_FLOAT_EQ(+s[4].X, 13.0f);
    EXPECT_EQ(+s[4].Z, -1.0f);
    FreeVectorArray(a);

    // Shorter than the length: everything after the first point runs at the new depth.
    a = ArrayOf(Straight(3, 1.0f));
    LowerPathEnd(a, stop, 50.0f, -2.0f);
    const std::vector<TVectorRecord> t = RecordsOf(a);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].Op, op::ContourStart);
    EXPECT_EQ(t[1].Op, op::Point3D);
    EXPECT_EQ(+t[1].X, 0.0f);
    EXPECT_EQ(+t[3].X, 2.0f);
    EXPECT_EQ(+t[3].Z, -2.0f);
    FreeVectorArray(a);
}

TEST_F(PathEndEditsTest, APathEndingInA3DPointIsMarkedAndLeftAsItWas) {
    std::vector<TVectorRecord> path = Straight(4, 5.0f);
    path.back().Op = op::Point3D;
    path.back().Z = -1.0f;
    TVectorArray a = ArrayOf(path);
    uint8_t stop = 0;
    LowerPathEnd(a, stop, 5.0f, -3.0f);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(test::RecordBytes(RecordsOf(a)), test::RecordBytes(path));
    FreeVectorArray(a);

    // A 3D point within the part to be lowered stops it as well.
    path = Straight(6, 5.0f);
    path[4].Op = op::Point3D;
    a = ArrayOf(path);
    LowerPathEnd(a, stop, 12.0f, -3.0f);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(a.Count, 6);
    FreeVectorArray(a);
}

}  // namespace
}  // namespace zevo
