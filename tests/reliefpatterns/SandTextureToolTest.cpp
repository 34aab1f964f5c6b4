#include "reliefpatterns/SandTextureTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RandomGenerator.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

constexpr uint16_t kCells = 201;  // 200 mm of 1 mm cells
constexpr int16_t kBase = 100;    // 1 mm at the Z step 0.01

class SandTextureToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteInputs();
    }
    // A relief of kBase everywhere and a square contour round 181 x 181 cells.
    void WriteInputs() {
        // The contour runs between cells, so that columns and rows 10 to 190 lie inside.
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kCells, kCells, 0, kBase),
                              std::vector<int16_t>(size_t{kCells} * kCells, kBase));
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(9.5f, 9.5f, 181));
    }
    static bool Inside(size_t i) {
        const size_t x = i % kCells, y = i / kCells;
        return x >= 10 && x <= 190 && y >= 10 && y <= 190;
    }
};

TEST_F(SandTextureToolTest, DensitySetsItsShareOfTheAreaWithGrainsBetweenTheLimits) {
    struct Case {
        int32_t density;
        double share;
        double tolerance;  // relative; about four standard deviations of the count
    };
    for (const Case c : {Case{1, 1.0, 0.0}, Case{3, 1.0 / 3, 0.03}, Case{20, 1.0 / 20, 0.15}}) {
        SCOPED_TRACE(c.density);
        WriteInputs();
        ComputeSandTexture(c.density, kCombineAdd, false, 0.5f, 0.3f);
        ASSERT_EQ(CalcErrorCode, 0);
        const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
        size_t inside = 0, set = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (!Inside(i)) {
                ASSERT_EQ(cells[i], kBase) << "outside the contour, cell " << i;
                continue;
            }
            ++inside;
            if (cells[i] == kBase) continue;
            ++set;
            ASSERT_GE(cells[i], kBase + 50) << i;  // lower limit 0.5 mm
            ASSERT_LE(cells[i], kBase + 80) << i;  // plus the scatter height 0.3 mm
        }
        ASSERT_EQ(inside, 181u * 181u);
        EXPECT_NEAR(static_cast<double>(set) / inside, c.share, c.share * c.tolerance);
    }
}

TEST_F(SandTextureToolTest, AScatterHeightOfZeroGivesEveryGrainTheLowerLimit) {
    ComputeSandTexture(1, kCombineCopy, false, 0.25f, 0.0f);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    for (size_t i = 0; i < cells.size(); ++i) ASSERT_EQ(cells[i], Inside(i) ? 25 : kBase) << i;
}

TEST_F(SandTextureToolTest, StoredDensitiesAreRoundedHalvesToEvenAndNeverBelowOne) {
    struct Case {
        float stored;
        int32_t used;
    };
    for (const Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{3.0f, 3}, Case{0.2f, 1}, Case{-4.0f, 1}})
        EXPECT_EQ(SandDensity(c.stored), c.used) << c.stored;
}

TEST_F(SandTextureToolTest, EscapeDuringTheScanLeavesTheReliefUnchanged) {
    test::SetUpDialogScreen();
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    platform::script::TypeChar(27);
    platform::script::PushBoxAnswer(platform::IDYES);
    ComputeSandTexture(1, kCombineCopy, false, 0.5f, 0.3f);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(SandTextureToolTest, TheFloatReliefGetsGrainsInMillimetres) {
    FloatReliefMode = 1;
    const std::string path = GetFloatReliefPath();
    test::WriteFloatReliefFile(path, test::FloatReliefHeader(kCells, kCells, 1, 1),
                               std::vector<float>(size_t{kCells} * kCells, 1.0f));
    ComputeSandTexture(1, kCombineCopy, false, 0.5f, 0.3f);
    FloatReliefMode = 0;
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<float> cells = test::ReadFloatReliefCells(path);
    ASSERT_EQ(cells.size(), size_t{kCells} * kCells);
    float low = 10, high = -10;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!Inside(i)) {
            ASSERT_EQ(cells[i], 1.0f) << i;
            continue;
        }
        ASSERT_GE(cells[i], 0.5f) << i;
        ASSERT_LT(cells[i], 0.8f) << i;
        low = std::min(low, cells[i]);
        high = std::max(high, cells[i]);
    }
    EXPECT_GT(high - low, 0.25f) << "the heights scatter over the range";
}

TEST_F(SandTextureToolTest, EveryComputationDrawsNewGrains) {
    ComputeSandTexture(3, kCombineCopy, false, 0.5f, 0.3f);
    const std::vector<int16_t> first = test::ReadReliefCells(Path(kReliefWorkFile));
    WriteInputs();
    // The grains are seeded from the millisecond tick, as a user's next click always comes
    // later. The tests' tick stands still until the program waits (a sleep of the test
    // does not move it) and the time of day changes only every 10 ms: the tick moves on.
    platform::AdvanceTestClock(1);
    ComputeSandTexture(3, kCombineCopy, false, 0.5f, 0.3f);
    EXPECT_NE(test::ReadReliefCells(Path(kReliefWorkFile)), first);
}

// The tool dialog stands at the right edge with its top 160 pixels below the graphic area.
int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
constexpr int kToolItemX = 960;

class SandTextureRunTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(21, 21, 0, kBase),
                              std::vector<int16_t>(21 * 21, kBase));
        ReliefObjectFileName = LayerFileName(3);
        CreateEmptyFile(LayerFileName(3));
        // 11 x 11 cells inside: columns and rows 5 to 15
        test::WriteRecordFile(Path(kParkingFile), test::SquareContour(4.6f, 4.6f, 10.8f));
        ResetPropertyFile();
    }
    // A window drag over the plate picks the square; the pointer then moves on to the dialog.
    static void PickTheSquare() {
        const int x1 = test::ScreenXOf(0), y1 = test::ScreenYOf(0);
        const int x2 = test::ScreenXOf(20), y2 = test::ScreenYOf(20);
        platform::script::MoveMouse(x1, y1);
        platform::script::MouseDown(platform::script::Button::Left, x1, y1);
        platform::script::MoveMouse(x2, y2, 1);
        platform::script::MouseUp(platform::script::Button::Left, x2, y2);
        platform::script::MoveMouse(kToolItemX, ToolItemY(1));
    }
};

TEST_F(SandTextureRunTest, ANewApplicationComputesStoresTheSandLineAndKeepsItsSnapshot) {
    PickTheSquare();
    // Accepted with the defaults: density 3, scatter height 0.2, lower limit 0, mode ADD.
    platform::script::Click(platform::script::Button::Left, kToolItemX,
                            ToolItemY(CombineAcceptItem(kSandCombineFlags, true)));
    RunSandTextureTool(1);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    size_t raised = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const size_t x = i % 21, y = i / 21;
        const bool inside = x >= 5 && x <= 15 && y >= 5 && y <= 15;
        if (!inside) {
            EXPECT_EQ(cells[i], kBase) << i;
        } else if (cells[i] != kBase) {
            ++raised;
            EXPECT_LE(cells[i], kBase + 20) << "the default scatter height 0.2 mm on the lower limit 0";
        }
    }
    EXPECT_GT(raised, 0u);
    EXPECT_LT(raised, 121u);
    const std::vector<TVectorRecord> object = test::ReadRecordFile(Path("Layer3.TMP"));
    ASSERT_FALSE(object.empty());
    EXPECT_EQ(GetPropertyOpCode(DecodePropertyNumber(object[0].Z)), kSandTextureOp);
    TPropertyRecord record;
    ReadPropertyRecord(DecodePropertyNumber(object[0].Z), record);
    EXPECT_EQ(record.str().substr(0, 6), "SAND__");
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
}

// The grains of a new application come back cell for cell when the function list, saved
// and loaded again, is recomputed without the snapshot, however late that is. A line
// written without a seed still reads, and draws its grains from the clock.
TEST_F(SandTextureRunTest, TheFunctionListSavedAndLoadedRecomputesTheSameGrains) {
    const std::vector<uint8_t> flat = test::ReadFileBytes(Path(kReliefWorkFile));
    PickTheSquare();
    platform::script::Click(platform::script::Button::Left, kToolItemX,
                            ToolItemY(CombineAcceptItem(kSandCombineFlags, true)));
    RunSandTextureTool(1);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> applied = test::ReadReliefCells(Path(kReliefWorkFile));
    ASSERT_NE(test::ReadFileBytes(Path(kReliefWorkFile)), flat);

    // Saved: the property store and the relief objects; then a fresh drawing, and the two
    // loaded back.
    const std::vector<uint8_t> properties = test::ReadFileBytes(Path("EIGENSCH.TMP"));
    const std::vector<uint8_t> objects = test::ReadFileBytes(Path("Layer3.TMP"));
    ResetPropertyStore();
    ResetPropertyFile();
    CreateEmptyFile(LayerFileName(3));
    test::WriteFileBytes(Path("EIGENSCH.TMP"), properties);
    test::WriteFileBytes(Path("Layer3.TMP"), objects);
    ResetPropertyStore();

    for (int run = 0; run < 2; ++run) {
        std::remove(Path("RO000001.TMR").c_str());
        test::WriteFileBytes(Path(kReliefWorkFile), flat);
        platform::AdvanceTestClock(1);  // the clock moves on
        Randomize();
        RecomputeAllReliefFunctions(0);
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), applied) << "recompute " << run;
    }

    TSandTextureProperty old;
    ASSERT_TRUE(ReadToolPropertyLine(" 0 0.2 3 4", TSandTextureProperty::Fields(), old));
    EXPECT_EQ(old.Seed, 0);
    EXPECT_EQ(old.CombineMode, 4);
    DrawSandSeed(old);
    EXPECT_GT(old.Seed, 100);
}

}  // namespace
}  // namespace zevo
