// Reversing the active contours: every contour of "VekAR1.TMP" runs the other way, and
// an undo step brings the buffer back as it was.
#include "toolpath/ActiveContourReversal.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ActiveObjects.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

class ActiveContourReversalTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
        CurrentLayer = 0;
    }
};

TEST_F(ActiveContourReversalTest, EveryContourRunsTheOtherWayAndUndoBringsItBack) {
    const std::vector<TVectorRecord> two = test::Joined({test::SquareContour(0, 0, 10), test::SquareContour(20, 0, 5)});
    test::WriteRecordFile(Path("VekAR1.TMP"), two);
    ActiveBufferInUse = 1;
    ReverseActiveContours();
    const std::vector<TVectorRecord> reversed = test::ReadRecordFile(Path("VekAR1.TMP"));
    ASSERT_EQ(reversed.size(), two.size());
    // Each square is walked backwards from its last point: (0,0) (0,10) (10,10) (10,0) (0,0).
    const float x1 = reversed[1].X, y1 = reversed[1].Y, x6 = reversed[6].X, y6 = reversed[6].Y;
    EXPECT_EQ(reversed[0].Op, 11);
    EXPECT_EQ(x1, 0.0f);
    EXPECT_EQ(y1, 10.0f);
    EXPECT_EQ(reversed[5].Op, 11);
    EXPECT_EQ(x6, 20.0f);
    EXPECT_EQ(y6, 5.0f);
    EXPECT_TRUE(platform::script::BoxesShown().empty());
    EXPECT_TRUE(UndoRedo(0));
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR1.TMP")), test::RecordBytes(two));
}

}  // namespace
}  // namespace zevo
