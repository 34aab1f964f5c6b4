// The Z-level commands of relief machining: the allowance share and the reduction cell
// sizes, the levels of the outline loop (one level is sliced halfway to the top), plain
// records for an entry angle of 90 against ramps for 30, and a failed tool-shape offset
// that leaves no path work file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefLayerPicture.h"
#include "reliefmill/ReliefSingleLayer.h"
#include "support/ReliefTestFiles.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

TEST(ReliefLevelValuesTest, AllowanceShareAndReductionCellSizes) {
    struct Share {
        float allowance, share;
    };
    for (const Share k : {Share{0.1f, 0.1f}, Share{0.2f, 0.2f}, Share{0.5f, 0.275f}, Share{0.6f, 0.3f}})
        EXPECT_NEAR(LevelAllowanceShare(k.allowance), k.share, 1e-6f) << k.allowance;
    // Tool 1 + 1 mm at 50 %: a stepover width of 1 mm.
    struct Cell {
        int16_t choice;
        float picture, single;
    };
    for (const Cell k : {Cell{1, 0, 0}, Cell{2, 1 / 32.0f, 1 / 64.0f}, Cell{3, 1 / 16.0f, 1 / 32.0f},
                         Cell{4, 0.1f, 1 / 16.0f}, Cell{5, 1 / 6.0f, 1 / 8.0f}, Cell{6, 0.25f, 0.25f},
                         Cell{9, 0.25f, 0.25f}}) {
        EXPECT_NEAR(LayerPictureCellSize(k.choice, 1, 1, 50), k.picture, 1e-6f) << k.choice;
        EXPECT_NEAR(SingleLayerCellSize(k.choice, 1, 1, 50), k.single, 1e-6f) << k.choice;
    }
}

TEST(ReliefLevelValuesTest, LevelsOfTheOutlineLoop) {
    // One level: the slice lies halfway between the level and the top, at most one Z step
    // above the bottom of the range.
    std::vector<TSliceLevel> one = PlanSliceLevels(0, 2, 0.4f, 1, 0.01f);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].pathZ, 1.6f);
    EXPECT_FLOAT_EQ(one[0].sliceZ, 1.8f);
    one = PlanSliceLevels(0, 2, 0, 1, 0.01f);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].sliceZ, 1.99f);
    // Four levels: 0.5 apart, the last one sliced halfway to the top.
    const std::vector<TSliceLevel> four = PlanSliceLevels(0, 2, 0, 4, 0.01f);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_FLOAT_EQ(four[1].pathZ, 1.0f);
    EXPECT_FLOAT_EQ(four[1].sliceZ, 1.0f);
    EXPECT_FLOAT_EQ(four[3].pathZ, 2.0f);
    // An allowance that eats the range gives no level; more than 1000 levels are 1000.
    EXPECT_TRUE(PlanSliceLevels(0, 2, 2, 3, 0.01f).empty());
    EXPECT_EQ(PlanSliceLevels(0, 2, 0, 5000, 0.0001f).size(), 1000u);
}

class ReliefLevelsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        CalcErrorCode = 0;
    }
    void TearDown() override {
        platform::ClearFaults();
        CloseMessageFile();
        ProgramFolderTest::TearDown();
    }
    // A 40 x 40 relief of 0.25 mm cells: a 2 mm high square pillar on the middle 20 x 20 cells.
    static TReliefHeader Pillar(const std::string& path) {
        TReliefHeader h = test::Relief16Header(40, 40, 0, 200);
        h.CellSizeX = h.CellSizeY = 0.25f;
        std::vector<int16_t> cells(1600, 0);
        for (int r = 10; r < 30; ++r)
            for (int c = 10; c < 30; ++c) cells[r * 40 + c] = 200;
        test::WriteReliefFile(path, h, cells);
        return h;
    }
    static void UsableTool(int16_t n) {
        TToolRecord tool{};
        DefaultToolRecord(tool, n);
        tool.WSt = 3;
        tool.FEt = 1;
        tool.FrS = 0.5f;
        tool.SnR = 0.5f;
        tool.VXY = 1;
        tool.EVZ = 1;
        StoreToolRecord(tool, n);
    }
};

TEST_F(ReliefLevelsTest, AnEntryAngleOf90WritesPlainRecordsAndSmallerAnglesRamps) {
    const TReliefHeader h = Pillar(Path("RELAR1.TMR"));
    TExtentsPair box{};
    box.Max = {5, 10, 10, 2};
    for (const float angle : {90.0f, 30.0f}) {
        test::WriteRecordFile(Path("OUT.TMP"), {});
        SliceAndTraceLevels(WorkFilePath(kRelief1File), WorkFilePath("OUT.TMP"), false, kLevelPen, angle, h, box, 0,
                            2, 20, 1, 'S', 0.0f, 0.0f, 1.0f);
        const std::vector<TVectorRecord> out = test::ReadRecordFile(Path("OUT.TMP"));
        int atLevel = 0, between = 0;
        for (const TVectorRecord& r : out) {
            if (r.Op != 12) continue;
            const float x = r.X, z = r.Z;
            if (z == 1.0f || z == 2.0f) ++atLevel;
            else ++between;
            // The outline of the pillar grown by one cell, traced on the raster's pixel grid.
            EXPECT_GE(x, 2.0f) << angle;
            EXPECT_LE(x, 8.0f) << angle;
        }
        EXPECT_GT(atLevel, 0) << angle;
        if (angle == 90.0f) EXPECT_EQ(between, 0);
        else EXPECT_GT(between, 0);
    }
}

TEST_F(ReliefLevelsTest, AFailedOffsetWritesNoPathsAndThePathFileIsGone) {
    Pillar(Path("RELAR0.TMR"));
    UsableTool(0);
    test::WriteRecordFile(Path("PLayer0.TMP"), {{11, 0, 0, 0}, {12, 1, 1, 1}});
    TReliefPasses passes{};
    ReadParamSection(kReliefPassSection, &passes, sizeof passes);
    passes.Passes[0].Tool = 0;
    passes.Passes[0].LevelCount = 2;
    passes.Passes[0].StepoverPercent = 50;
    WriteParamSection(kReliefPassSection, &passes, sizeof passes);
    platform::InjectFault(platform::FileOp::Open, 1, 2, "RELAR1.BAK", 100);
    script::PressKey(platform::VK_F1);
    script::PushBoxAnswer(1);
    RunReliefLayerPicture();
    EXPECT_FALSE(platform::FileExists(Path("PLayer0.TMP")));
}

}  // namespace
}  // namespace zevo
