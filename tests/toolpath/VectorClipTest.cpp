// Clipping a vector file to a rectangle: paths inside, leaving and re-entering, Z along
// cut lines, records that pass or are dropped, and path blocks that lose all their lines.
#include <gtest/gtest.h>

#include <vector>

#include "core/VectorRecords.h"
#include "toolpath/VectorClip.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

class VectorClipTest : public test::ProgramFolderTest {
protected:
    Records Clip(const Records& source, float offsetX = 0, float offsetY = 0) {
        test::WriteRecordFile(Path("in.TMP"), source);
        ClipVectorFileToRect(Path("in.TMP"), Path("out.TMP"), false, 0, 0, 10, 10, offsetX, offsetY);
        return test::ReadRecordFile(Path("out.TMP"));
    }
};

TEST_F(VectorClipTest, PathInsideIsShiftedAndItsStartLosesZ) {
    test::ExpectRecordsFloatEq(Clip({{11, 1, 1, 5}, {10, 2, 2, 0}, {10, 3, 1, 0}}, 1, 0.5f),
                               {{11, 0, 0.5f, 0}, {10, 1, 1.5f, 0}, {10, 2, 0.5f, 0}});
}

TEST_F(VectorClipTest, LeavingAndReenteringGivesTwoPieces) {
    test::ExpectRecordsFloatEq(Clip({{11, 5, 5, 0}, {10, 15, 5, 0}, {10, 15, 8, 0}, {10, 5, 8, 0}}),
                               {{11, 5, 5, 0}, {10, 10, 5, 0}, {11, 10, 8, 0}, {10, 5, 8, 0}});
    // Outside to outside across the rectangle: the chord between the border points.
    test::ExpectRecordsFloatEq(Clip({{11, -5, 5, 0}, {10, 15, 5, 0}}), {{11, 0, 5, 0}, {10, 10, 5, 0}});
    // Outside to outside past a corner, both ends beyond one side: nothing.
    EXPECT_TRUE(Clip({{11, -5, -1, 0}, {10, 15, -2, 0}}).empty());
}

TEST_F(VectorClipTest, ThreeDimensionalPointsGetTheirZAtTheBorder) {
    test::ExpectRecordsFloatEq(Clip({{11, -2, 4, 0}, {12, 2, 4, 2}}), {{11, 0, 4, 0}, {12, 0, 4, 1}, {12, 2, 4, 2}});
}

TEST_F(VectorClipTest, HeaderRecordsPassArcsAndPensAreDroppedEmptyBlocksGo) {
    const Records source{{1, 0, 0, 0},    {150, 1, 2, 3},  {11, 1, 1, 0}, {13, 4, 4, 0}, {128, 1, 0, 0},
                         {10, 2, 2, 0},   {9, 0, 0, 0},    {1, 0, 0, 0},  {151, 7, 7, 7}, {11, 20, 20, 0},
                         {10, 30, 30, 0}, {9, 0, 0, 0}};
    test::ExpectRecordsFloatEq(Clip(source),
                               {{1, 0, 0, 0}, {150, 1, 2, 3}, {11, 1, 1, 0}, {10, 2, 2, 0}, {9, 0, 0, 0}});
}

TEST_F(VectorClipTest, EndWithoutBlockStartOrLinesDropsWhatCameBefore) {
    test::WriteRecordFile(Path("blocks.TMP"), {{150, 1, 1, 1}, {151, 2, 2, 2}, {9, 0, 0, 0}, {11, 1, 1, 0}});
    RemoveEmptyPathBlocks(Path("blocks.TMP"));
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("blocks.TMP")), {{11, 1, 1, 0}});
}

}  // namespace
}  // namespace zevo
