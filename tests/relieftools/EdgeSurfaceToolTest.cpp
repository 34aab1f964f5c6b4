/*
 * Checks that the edge surface tool raises a plateau inside a closed contour or, with the surround
 * flag, raises the area around it instead. Each case writes a relief and the active contour to the
 * program folder, runs the raw or the float kernel, and reads single cells back from the relief
 * file. Because the kernels change that file in place, a case that loops has to write a fresh
 * relief before each run. The raw kernel works in Z steps and the float kernel in millimetres, so
 * the same 2 mm plateau reads as 200 or 2.0.
 */
#include "relieftools/EdgeSurfaceTool.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// A flat relief of 21 x 21 cells of 1 mm at 0, the plate over it.
class EdgeSurfaceToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(21, 21), std::vector<int16_t>(441, 0));
        // The plate matches the relief, whose 21 cells of 1 mm reach from 0 to 20.
        PlateRect = TWorldRect{0, 0, 0, 0, 20, 20};
        CreateEmptyFile(Path(kProfileWorkFile));
    }
    // The file stores the highest row first, so y = 20 is row 0 and y = 0 is row 20. Each call
    // reads the file again and thus sees the latest run.
    int16_t At(int x, int y) {
        return test::ReadReliefCells(Path(kReliefWorkFile))[static_cast<size_t>(20 - y) * 21 + static_cast<size_t>(x)];
    }
};

// Plateau inside a square; with the surround flag the frame area is raised and the square
// stays a hole.
TEST_F(EdgeSurfaceToolTest, SurroundRaisesTheFrameAndLeavesAHoleWhereTheContourIs) {
    // The square runs from 5.5 to 14.5, half a cell away from the cell points, so no cell lies on
    // its edge and each one is clearly inside or outside.
    const struct {
        uint8_t surround;
        int16_t inside, outside;
    } cases[] = {{0, 200, 0}, {1, 0, 200}};
    for (const auto& k : cases) {
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(21, 21), std::vector<int16_t>(441, 0));
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5.5f, 5.5f, 9));
        ComputeEdgeSurfaceRaw(0, 4, k.surround, 2.0f, false);
        ASSERT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(At(10, 10), k.inside) << int{k.surround};
        EXPECT_EQ(At(7, 12), k.inside) << int{k.surround};
        EXPECT_EQ(At(2, 2), k.outside) << int{k.surround};
        EXPECT_EQ(At(18, 17), k.outside) << int{k.surround};
    }
}

// The float kernel gives the same plateau and hole in mm.
TEST_F(EdgeSurfaceToolTest, TheFloatKernelFillsTheSameCellsInMillimetres) {
    for (uint8_t surround : {0, 1}) {
        test::WriteFloatReliefFile(GetFloatReliefPath(), test::FloatReliefHeader(21, 21, 0, 0),
                                   std::vector<float>(441, 0.0f));
        // Written in each pass, so both surround values start from an untouched contour.
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5.5f, 5.5f, 9));
        ComputeEdgeSurfaceFloat(0, 4, surround, 2.0f, false);
        // The float kernel's outcome is read from ReliefStatus, where the raw test looks at
        // CalcErrorCode.
        ASSERT_EQ(ReliefStatus, 0);
        const std::vector<float> cells = test::ReadFloatReliefCells(GetFloatReliefPath());
        ASSERT_EQ(cells.size(), 441u);
        auto at = [&](int x, int y) { return cells[static_cast<size_t>(20 - y) * 21 + static_cast<size_t>(x)]; };
        EXPECT_FLOAT_EQ(at(10, 10), surround ? 0.0f : 2.0f) << int{surround};
        EXPECT_FLOAT_EQ(at(2, 2), surround ? 2.0f : 0.0f) << int{surround};
    }
}

// A contour narrower than a cell still writes its one column.
TEST_F(EdgeSurfaceToolTest, ARunOneColumnWideIsWritten) {
    // The strip is 0.4 mm wide and contains only the cell column at x = 10. Its first and last
    // filled columns are therefore the same, and the run between them must still count as one
    // cell.
    test::WriteRecordFile(Path(kActiveObjectsFile),
                          {{11, 9.8f, 4.5f, 0}, {10, 10.2f, 4.5f, 0}, {10, 10.2f, 15.5f, 0}, {10, 9.8f, 15.5f, 0},
                           {10, 9.8f, 4.5f, 0}});
    ComputeEdgeSurfaceRaw(0, 4, 0, 1.0f, false);
    EXPECT_EQ(At(10, 10), 100);
    EXPECT_EQ(At(9, 10), 0);
    EXPECT_EQ(At(11, 10), 0);
}

}  // namespace
}  // namespace zevo
