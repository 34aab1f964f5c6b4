// The mirror surface tool on a 20-mm square: the apex of every row span in the middle at
// ProfileHeight + LowerLimit, the apex moved by the offset, the tilt of ScaleX along the
// span, rows and columns combined by their geometric mean in both relief kinds, and the
// recompute that merges a stored snapshot instead of computing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "relieftools/MirrorSurfaceTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

class MirrorSurfaceToolTest : public test::ProgramFolderTest {
protected:
    static constexpr int kSize = 120;  // cells of 0.25 mm from (0, 0): 30 mm
    static constexpr float kCell = 0.25f;
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteRelief();
    }
    // A flat relief at 0 and the square as the active objects.
    void WriteRelief() {
        TReliefHeader h = test::Relief16Header(kSize, kSize, 0, 100);
        h.CellSizeX = h.CellSizeY = kCell;
        h.ZStep = 0.001f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(kSize * kSize, 0));
        // The square (5, 5) - (25, 25), counter-clockwise.
        test::WriteRecordFile(Path(kActiveObjectsFile), {{11, 5, 5, 0}, {10, 25, 5, 0}, {10, 25, 25, 0},
                                                         {10, 5, 25, 0}, {10, 5, 5, 0}});
    }
    void FloatRelief() {
        TReliefHeader h = test::FloatReliefHeader(kSize, kSize, 0.0f, 1.0f);
        h.CellSizeX = h.CellSizeY = kCell;
        h.Title = "F";
        test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), h, std::vector<float>(kSize * kSize, 0.0f));
        FloatReliefMode = 1;
    }
    // Heights in mm, [row from the bottom][column].
    std::vector<std::vector<float>> Heights() {
        std::vector<std::vector<float>> rows(kSize, std::vector<float>(kSize));
        if (FloatReliefMode) {
            const auto cells = test::ReadFloatReliefCells(Path(kFloatReliefWorkFile));
            for (int r = 0; r < kSize; ++r)
                for (int c = 0; c < kSize; ++c) rows[r][c] = cells[(kSize - 1 - r) * kSize + c];
        } else {
            const auto cells = test::ReadReliefCells(Path(kReliefWorkFile));
            for (int r = 0; r < kSize; ++r)
                for (int c = 0; c < kSize; ++c) rows[r][c] = cells[(kSize - 1 - r) * kSize + c] * 0.001f;
        }
        return rows;
    }
    static int Index(float mm) { return static_cast<int>(std::lround(mm / kCell)); }
};

TEST_F(MirrorSurfaceToolTest, EveryRowReachesItsApexInTheMiddle) {
    ComputeMirrorSurface(kCombineCopy, 1, 2, 3.0f, 0.0f, 1.0f, 0, 0, 1, 1, false);
    ASSERT_EQ(CalcErrorCode, 0);
    const auto h = Heights();
    for (int row = Index(6); row <= Index(24); ++row) {
        SCOPED_TRACE(row);
        int apex = 0;
        for (int c = 0; c < kSize; ++c)
            if (h[row][c] > h[row][apex]) apex = c;
        EXPECT_EQ(apex, Index(15));
        EXPECT_NEAR(h[row][apex], 4.0f, 0.001f);
        // Symmetric about the apex, LowerLimit at the crossings, nothing outside.
        for (int d = 1; d <= Index(10); ++d) EXPECT_NEAR(h[row][apex - d], h[row][apex + d], 0.002f) << d;
        EXPECT_NEAR(h[row][Index(5)], 1.0f, 0.05f);  // the quarter circle rises steeply from the rim
        EXPECT_EQ(h[row][Index(4)], 0.0f);
        EXPECT_EQ(h[row][Index(26)], 0.0f);
    }
}

TEST_F(MirrorSurfaceToolTest, TheOffsetMovesTheApexAndTheScaleTiltsTheSpan) {
    TProfileTable table;
    TMirrorSurfaceProperty p = MirrorSurfaceDefaults();
    p.ProfileHeight = 3.0f;
    BuildMirrorSurfaceProfile(p, false, table);
    // Untilted heights of the symmetric cushion.
    ComputeMirrorSurface(kCombineCopy, 1, 2, 3.0f, 0.0f, 0.0f, 0, 0, 1, 1, false);
    const auto flat = Heights()[Index(15)];
    WriteRelief();
    ComputeMirrorSurface(kCombineCopy, 1, 2, 3.0f, 0.0f, 0.0f, 0, 0, 0.5f, 1, false);
    const auto tilted = Heights()[Index(15)];
    for (int c = Index(5); c <= Index(25); ++c) {
        const float v = c * kCell - 5.0f;
        EXPECT_NEAR(tilted[c], flat[c] * (0.5f + 0.5f * v / 10.0f), 0.002f) << c;
    }
    WriteRelief();
    ComputeMirrorSurface(kCombineCopy, 1, 2, 3.0f, 0.0f, 0.0f, 0.5f, 0, 1, 1, false);
    const auto moved = Heights()[Index(15)];
    const float highest = *std::max_element(moved.begin(), moved.end());
    EXPECT_EQ(moved[Index(20)], highest);  // three quarters of the way from A to B
    EXPECT_NEAR(highest, 3.0f, 0.001f);
    // The left flank is three times as long: 7.5 mm from A reads what 2.5 mm from B reads.
    EXPECT_NEAR(moved[Index(12.5f)], moved[Index(22.5f) + 0], 0.01f);
}

TEST_F(MirrorSurfaceToolTest, RowsAndColumnsMeetInTheirGeometricMeanInBothReliefKinds) {
    for (uint8_t floatMode : {0, 1}) {
        SCOPED_TRACE(floatMode ? "float" : "16-bit");
        WriteRelief();
        if (floatMode) FloatRelief();
        ComputeMirrorSurface(kCombineCopy, 0, 2, 2.5f, 0.0f, 0.0f, 0, 0, 1, 1, false);
        ASSERT_EQ(CalcErrorCode, 0);
        const auto h = Heights();
        EXPECT_NEAR(h[Index(15)][Index(15)], 2.5f, 0.002f);
        // Off the middle: the mean of the row's and the column's height at that cell.
        EXPECT_LT(h[Index(15)][Index(7)], 2.5f);
        EXPECT_NEAR(h[Index(7)][Index(15)], h[Index(15)][Index(7)], 0.002f);
        EXPECT_EQ(h[Index(3)][Index(15)], 0.0f);
        FloatReliefMode = 0;
    }
}

TEST_F(MirrorSurfaceToolTest, ColumnsOnlyTakeTheOffsetY) {
    ComputeMirrorSurface(kCombineCopy, 2, 2, 3.0f, 0.0f, 0.0f, 0.5f, -0.5f, 1, 1, false);
    const auto h = Heights();
    int apex = 0;
    for (int r = 0; r < kSize; ++r)
        if (h[r][Index(15)] > h[apex][Index(15)]) apex = r;
    EXPECT_EQ(apex, Index(10));
}

TEST_F(MirrorSurfaceToolTest, RecomputeMergesAStoredSnapshotInsteadOfComputing) {
    test::WriteFileText(Path(kPropertyFile), "#000001\r\nSURFA2 3 0 0 0 1 1 0 2 1 0\r\n");
    RecomputeMirrorSurface(1);
    ASSERT_EQ(CalcErrorCode, 0);
    const auto first = test::ReadFileBytes(Path(kReliefWorkFile));
    ASSERT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_NEAR(Heights()[Index(15)][Index(15)], 3.0f, 0.001f);
    // Other objects and the relief as at the start: a recompute that computed would leave
    // another relief.
    WriteRelief();
    test::WriteRecordFile(Path(kActiveObjectsFile), {{11, 1, 1, 0}, {10, 3, 1, 0}, {10, 3, 3, 0}, {10, 1, 1, 0}});
    RecomputeMirrorSurface(1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), first);
}

TEST_F(MirrorSurfaceToolTest, AnInactivePropertyIsSkipped) {
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    test::WriteFileText(Path(kPropertyFile), "#000001\r\nSURFA2 3 0 0 0 1 1 0 2 1 132\r\n");
    RecomputeMirrorSurface(1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

}  // namespace
}  // namespace zevo
