// Cutting paths at contours and keeping what lies inside; grouping contours by zones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/ContourZones.h"
#include "toolpath/PathClipping.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

using test::RectangleContour;

// No members of its own: the base fixture gives each test a program folder, so short names such as
// S.TMP and full names from Path() reach the same files.
class PathClippingTest : public test::ProgramFolderTest {};

TEST_F(PathClippingTest, LineAcrossASquareKeepsOnlyItsMiddle) {
    const Records boundary = RectangleContour(0, 0, 10, 10);
    // Z rises from 0 to 2 over 20 mm, 0.1 per mm, so the crossing at x 0 lies at Z 0.5 and the one
    // at x 10 at Z 1.5.
    test::WriteRecordFile(Path("S.TMP"), {{op::ContourStart, -5, 5, 0}, {op::Point3D, 15, 5, 2}});
    ASSERT_TRUE(SplitPathsAtContour(boundary.data(), boundary.size(), "S.TMP", "T.TMP", false));
    const Records split = test::ReadRecordFile(Path("T.TMP"));
    // start, crossing at 0, new start, the crossing again with its Z, crossing at 10, ...
    ASSERT_EQ(split.size(), 8u);
    EXPECT_EQ(+split[1].X, 0.0f);
    EXPECT_FLOAT_EQ(+split[1].Z, 0.5f);
    EXPECT_EQ(split[2].Op, op::ContourStart);
    CreateEmptyFileQuiet(Path("K.TMP"));
    // K.TMP was created empty just before, so the three records read back are what this call
    // added: the middle piece with its new start, the crossing with its Z and the crossing at 10.
    AppendPathsInsideContour("T.TMP", "K.TMP", boundary.data(), boundary.size(), 7, -1);
    const Records kept = test::ReadRecordFile(Path("K.TMP"));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].Op, op::ContourStart);
    EXPECT_EQ(+kept[0].X, 0.0f);
    EXPECT_EQ(+kept.back().X, 10.0f);
    EXPECT_FLOAT_EQ(+kept.back().Z, 1.5f);
}

TEST_F(PathClippingTest, LineThroughAVertexIsSplitOnce) {
    const Records boundary = RectangleContour(0, 0, 10, 10);
    // The diagonal meets the square at the corners (0, 0) and (10, 10), where two sides share a
    // point. One cut per corner gives three starts: before, inside and after. A cut for each side
    // would give more.
    test::WriteRecordFile(Path("S.TMP"), {{op::ContourStart, -5, -5, 0}, {op::Point, 15, 15, 0}});
    ASSERT_TRUE(SplitPathsAtContour(boundary.data(), boundary.size(), "S.TMP", "T.TMP", false));
    EXPECT_EQ(test::CountContourStarts(test::ReadRecordFile(Path("T.TMP"))), 3u);
}

TEST_F(PathClippingTest, ZonesWriteInnerContoursBeforeTheirSeed) {
    Records source = RectangleContour(0, 0, 10, 10);
    const Records inner = RectangleContour(2, 2, 4, 4);
    const Records apart = RectangleContour(30, 0, 40, 10);
    source.insert(source.end(), inner.begin(), inner.end());
    source.insert(source.end(), apart.begin(), apart.end());
    test::WriteRecordFile(Path("Z.TMP"), source);
    OrderContoursByZones("Z.TMP", "G.TMP", -1, 0, 1);
    EXPECT_EQ(CalcErrorCode, 0);
    std::vector<TVectorRecord> group;
    // recordNo is handed from one read to the next without a reset. noSeparator begins as true, so
    // finding it false shows that the first read wrote it.
    int32_t count = 0, recordNo = 0;
    bool noSeparator = true;
    ASSERT_TRUE(ReadNextPathGroup("G.TMP", group, count, noSeparator, recordNo));
    // Each rectangle has five records, so ten are two contours in one group, with the second
    // starting at index 5. The separate square forms a group of its own.
    ASSERT_EQ(count, 10);
    EXPECT_FALSE(noSeparator);
    EXPECT_EQ(+group[0].X, 2.0f);  // the inner square first
    EXPECT_EQ(+group[5].X, 0.0f);
    ASSERT_TRUE(ReadNextPathGroup("G.TMP", group, count, noSeparator, recordNo));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(+group[0].X, 30.0f);
    EXPECT_FALSE(ReadNextPathGroup("G.TMP", group, count, noSeparator, recordNo));
}

}  // namespace
}  // namespace zevo
