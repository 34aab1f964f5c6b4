/*
 * Runs the level band computation on a small relief and compares the cells before and after. A
 * test writes the relief and the selected contour to their work files, calls ComputeLevelBand and
 * reads the relief file again; the error code comes back in the global CalcErrorCode. Most tests
 * use the 16-bit relief, the last one the float relief, which is chosen by a global mode. Random
 * heights are used where smoothing has to be visible, constant ones where the exact result is
 * known.
 */
#include "relieftools/LevelBandTool.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyStore.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "toolpath/OffsetWrappers.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The cells stand on the grid points from 0 to 20, so 20 mm need 21 of them in each direction.
constexpr uint16_t kCells = 21;  // 20 mm of 1 mm cells

// Holds a 20 by 20 mm plate and the helpers for its relief. The contour used throughout is a
// square from 5 to 15 in X and Y, which leaves a border of 5 mm outside it.
class LevelBandToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        LoadParamStore();
        ResetPropertyFile();
        PlateRect = TWorldRect{0, 0, 0, 0, 20, 20};
    }
    void TearDown() override {
        // The seam is a global that one test replaces; without this line its failing offset would
        // stay in place for the tests that follow.
        OffsetContoursWithRetryTestSeam = OffsetContoursWithRetry;
        ProgramFolderTest::TearDown();
    }
    // A 16-bit relief of 1 mm cells whose raw heights come from the generator (or are all
    // `fill` when seed is 0).
    std::vector<int16_t> Relief(uint32_t seed, int16_t fill = 500) {
        // The cells start out as fill, and a seed other than 0 overwrites them with heights from 0
        // to 999. The generator gives the same numbers for the same seed on every platform, so a
        // test sees the same relief in each run.
        std::vector<int16_t> cells(size_t{kCells} * kCells, fill);
        std::mt19937 random(seed);
        if (seed != 0)
            for (int16_t& c : cells) c = static_cast<int16_t>(random() % 1000);
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kCells, kCells, 0, 1000), cells);
        return cells;
    }
    // The first row in the file is the one with the highest Y. For (2, 2) this gives (20 - 2) * 21
    // + 2 = 380, and for (10, 10) it gives 220.
    static size_t Index(int x, int y) { return size_t(kCells - 1 - y) * kCells + size_t(x); }
};

TEST_F(LevelBandToolTest, LevelZeroWithCopySetsTheCellsInsideTheContourToZeroAndLeavesTheRest) {
    const std::vector<int16_t> before = Relief(0, 500);
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10));
    // The last three arguments are the fading band, the level and the radius. Level 0 with copy
    // puts 0 into the cells inside, whatever height they had.
    ComputeLevelBand(5, kCombineCopy, 0, false, 1, 0.0f, 0.0f, 2.0f);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> after = test::ReadReliefCells(Path(kReliefWorkFile));
    EXPECT_EQ(after[Index(10, 10)], 0);
    EXPECT_EQ(after[Index(7, 12)], 0);
    // (2, 2) and (18, 10) lie outside the square, the second one beyond its right side at X = 15.
    EXPECT_EQ(after[Index(2, 2)], 500);
    EXPECT_EQ(after[Index(18, 10)], 500);
}

TEST_F(LevelBandToolTest, ARadiusBelowOneCellLeavesTheReliefUnchanged) {
    const std::vector<int16_t> before = Relief(11);
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10));
    // 0.4 mm does not reach the neighbouring cell 1 mm away. The random heights matter here: on a
    // constant relief a smoothing would go unnoticed.
    ComputeLevelBand(5, kCombineCopy, 0, false, 1, 0.0f, 1.0f, 0.4f);
    ASSERT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), before);
}

TEST_F(LevelBandToolTest, SmoothingInsideTheContourFlattensItAndLeavesTheOutside) {
    const std::vector<int16_t> before = Relief(5);
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10));
    for (float band : {0.0f, 3.0f}) {
        // The relief is written anew for each band, otherwise the second round would smooth the
        // result of the first.
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kCells, kCells, 0, 1000), before);
        ComputeLevelBand(5, kCombineCopy, 0, false, 1, band, 1.0f, 3.0f);
        ASSERT_EQ(CalcErrorCode, 0) << band;
        const std::vector<int16_t> after = test::ReadReliefCells(Path(kReliefWorkFile));
        EXPECT_NE(after[Index(10, 10)], before[Index(10, 10)]) << band;
        // Heights spread evenly over 0 to 999 average about 500, so a smoothed cell must move
        // towards that. The wide limits avoid tying the test to the exact weights.
        EXPECT_GT(after[Index(10, 10)], 150) << band;
        EXPECT_LT(after[Index(10, 10)], 850) << band;
        // Columns 4 and 16 are left out because they border on the contour at 5 and 15; the
        // columns further out must match exactly.
        for (int x : {0, 1, 2, 3, 17, 18, 19, 20}) EXPECT_EQ(after[Index(x, 10)], before[Index(x, 10)]) << band << " " << x;
    }
}

TEST_F(LevelBandToolTest, AnOffsetErrorIsShownNothingIsMergedAndTheSelectionComesBack) {
    const std::vector<int16_t> before = Relief(3);
    const std::vector<TVectorRecord> square = test::SquareContour(5, 5, 10);
    test::WriteRecordFile(Path(kActiveObjectsFile), square);
    // Stands in for the offset computation: it sets an error code and writes no contour, so the
    // caller has to stop before merging.
    OffsetContoursWithRetryTestSeam = [](const std::string&, const std::string&, uint8_t, float, float, uint16_t) {
        CalcErrorCode = 7;
    };
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    ComputeLevelBand(5, kCombineCopy, 0, false, 3, 0.0f, 1.0f, 2.0f);
    EXPECT_EQ(script::BoxesShown().size(), boxes + 1) << "the offset error is shown";
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), before);
    // Mode 3 works with offset contours in place of the selection, so the original square has to
    // be put back on the error path as well.
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kActiveObjectsFile)), square);
}

TEST_F(LevelBandToolTest, ABandAroundTheContourGivesTheSelectionBackAfterwards) {
    const std::vector<int16_t> before = Relief(9);
    const std::vector<TVectorRecord> square = test::SquareContour(5, 5, 10);
    test::WriteRecordFile(Path(kActiveObjectsFile), square);
    ComputeLevelBand(5, kCombineCopy, 0, false, 3, 0.0f, 1.0f, 2.0f);
    ASSERT_EQ(CalcErrorCode, 0);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kActiveObjectsFile)), square);
    // The ring of 2 mm on both sides of the contour is smoothed; the middle and the far
    // outside keep their heights.
    const std::vector<int16_t> after = test::ReadReliefCells(Path(kReliefWorkFile));
    // (10, 10) is 5 mm from all four sides and so beyond the reach of the 2 mm ring.
    EXPECT_EQ(after[Index(10, 10)], before[Index(10, 10)]);
    EXPECT_EQ(after[Index(0, 0)], before[Index(0, 0)]);
    int changed = 0;
    // Row 5 is the lower side of the square, and 13 cells are counted along it. More than 8 are
    // asked for rather than all, since a smoothed height may happen to equal the old one.
    for (int x = 4; x <= 16; ++x) changed += after[Index(x, 5)] != before[Index(x, 5)];
    EXPECT_GT(changed, 8) << "the cells along the contour are smoothed";
}

TEST_F(LevelBandToolTest, DialogSteps) {
    const struct {
        uint8_t kind, next;
    } kinds[] = {{0, 1}, {1, 2}, {2, 4}, {4, 5}, {5, 0}, {7, 5}, {8, 0}};
    // The kinds go round as 0, 1, 2, 4, 5 and back to 0, leaving out 3; 7 and 8 lead back into
    // that round. The cast to int makes a failure print a number instead of a character.
    for (const auto& k : kinds) EXPECT_EQ(NextLevelProfileKind(k.kind), k.next) << int(k.kind);
    const struct {
        uint8_t mode;
        int objectKinds;
        uint8_t next;
    } modes[] = {{0, kObjectsClosed, 1}, {1, kObjectsClosed, 3}, {3, kObjectsClosed, 0}, {4, kObjectsClosed, 0},
                 {1, kObjectsOpen, 0},   {0, kObjectsPoints, 0}};
    // With closed objects the modes go 0, 1, 3 and back to 0. Open objects and points have no step
    // to the band mode and fall back to 0.
    for (const auto& m : modes) EXPECT_EQ(NextSurfaceMode(m.mode, m.objectKinds), m.next) << int(m.mode);
    EXPECT_EQ(SurfaceModeName(0), "Strecke");
    EXPECT_EQ(SurfaceModeName(3), "Konturband");
    // The literal is split because the c after \x84 would otherwise be read as another hex digit.
    EXPECT_EQ(SurfaceModeName(9), "Fl\x84" "che");
}

TEST_F(LevelBandToolTest, RecomputeOfASwitchedOffFunctionDoesNothing) {
    const std::vector<int16_t> before = Relief(4);
    // The fifth number, 128 here and 0 further down, is the only difference between the two lines.
    // The second run with 0 does change the relief, which shows that the first was skipped for the
    // switch and not for an unusable record.
    WritePropertyRecord(1, TPropertyRecord{"RSSKAL 0 5 2 0 128 0 1"});
    // The start point's Z of -1001 ties the contour to property record 1, following -1000 minus
    // the number.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10, -1001));
    RecomputeLevelBand(1);
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), before);
    WritePropertyRecord(1, TPropertyRecord{"RSSKAL 0 5 2 0 0 0 1"});
    RecomputeLevelBand(1);
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile))[Index(10, 10)], 0);
}

// With the float relief the same values go to the float kernels.
TEST_F(LevelBandToolTest, FloatReliefLevelZeroInsideAndSoftEdgeRamp) {
    TReliefHeader h = test::FloatReliefHeader(kCells, kCells, 2, 2);
    test::WriteFloatReliefFile(GetFloatReliefPath(), h, std::vector<float>(size_t{kCells} * kCells, 2.0f));
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10));
    // From here on the same call works on the float relief file; the mode is global and is set
    // back to 0 at the end.
    FloatReliefMode = 1;
    ComputeLevelBand(5, kCombineCopy, 0, false, 1, 0.0f, 0.0f, 2.0f);
    // EXPECT is used on purpose in place of ASSERT: a failed ASSERT would leave the test before
    // FloatReliefMode is reset.
    EXPECT_EQ(CalcErrorCode, 0);
    std::vector<float> after = test::ReadFloatReliefCells(GetFloatReliefPath());
    EXPECT_EQ(after[Index(10, 10)], 0.0f);
    EXPECT_EQ(after[Index(2, 2)], 2.0f);
    // A constant relief stays constant under a smoothing with level 1, fading band or not.
    test::WriteFloatReliefFile(GetFloatReliefPath(), h, std::vector<float>(size_t{kCells} * kCells, 2.0f));
    ComputeLevelBand(5, kCombineCopy, 0, false, 1, 3.0f, 1.0f, 2.0f);
    EXPECT_EQ(CalcErrorCode, 0);
    after = test::ReadFloatReliefCells(GetFloatReliefPath());
    for (float v : after) EXPECT_NEAR(v, 2.0f, 1e-5f);
    FloatReliefMode = 0;
}

}  // namespace
}  // namespace zevo
