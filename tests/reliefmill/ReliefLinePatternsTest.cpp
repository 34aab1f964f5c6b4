// The line patterns of the relief for a laser: the directions, the spacing of a spot and
// an overlap, the levels (none for a relief lower than one Z step), a whole run that
// hatches every level in three directions behind the laser tool, and a Z step that would
// give too many levels refused before anything is touched.
#include "reliefmill/ReliefLinePatterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ReliefTestFiles.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

TEST(LinePatternValuesTest, DirectionsSpacingAndLevels) {
    const std::vector<std::vector<float>> angles = {{0}, {0, 90}, {0, 60, 120}, {0, 45, 90, 135},
                                                    {0, 36, 72, 108, 144}, {0, 30, 60, 90, 120, 150}};
    for (int n = 1; n <= 6; ++n) {
        const std::vector<float> got = LinePatternAngles(n);
        ASSERT_EQ(got.size(), angles[n - 1].size()) << n;
        for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], angles[n - 1][k], 1e-4f) << n;
    }
    EXPECT_NEAR(LinePatternSpacing(0.3f, 40), 0.18f, 1e-6f);
    EXPECT_NEAR(LinePatternSpacing(0.2f, 50), 0.1f, 1e-6f);
    EXPECT_NEAR(LinePatternSpotWidth(0.18f, 40), 0.3f, 1e-6f);
    // A relief lower than one Z step has no level in either order.
    EXPECT_TRUE(LinePatternLevels(0.4f, 0.5f, 0).empty());
    EXPECT_TRUE(LinePatternLevels(0.4f, 0.5f, 1).empty());
    EXPECT_TRUE(LinePatternLevels(5, 0.001f, 0).empty());
    const std::vector<float> up = LinePatternLevels(2, 0.5f, 0), down = LinePatternLevels(2, 0.5f, 1);
    EXPECT_EQ(up, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));
    EXPECT_EQ(down, (std::vector<float>{1.5f, 1.0f, 0.5f, 0.0f}));
}

TEST(LinePatternValuesTest, OutlineAnswerAndExclusionNeverStandTogether) {
    TSingleLayerMillingSettings s{};
    s.Flag0 = 'J';
    s.Byte5 = 1;
    SettleOutlineAnswers(s, true);
    EXPECT_EQ(s.Byte5, 0);
    EXPECT_EQ(s.Flag0, 'J');
    s.Byte5 = 1;
    SettleOutlineAnswers(s, false);
    EXPECT_EQ(s.Flag0, 'N');
}

class ReliefLinePatternsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        CalcErrorCode = 0;
    }
    void TearDown() override {
        CloseMessageFile();
        ProgramFolderTest::TearDown();
    }
    static void Settings(float spacing, uint8_t directions, float zStep) {
        TSingleLayerMillingSettings s{};
        s.Flag0 = 'N';
        s.Byte5 = 1;
        s.Flag6 = 'J';
        s.Value1 = spacing;
        s.Byte7 = directions;
        s.Value8 = 0;
        s.Value12 = zStep;
        WriteParamSection(kSingleLayerMillingSection, &s, sizeof s);
    }
    // 40 x 40 cells of 0.25 mm: a 2 mm high square pillar on the middle 20 x 20 cells.
    void Pillar() {
        TReliefHeader h = test::Relief16Header(40, 40, 0, 200);
        h.CellSizeX = h.CellSizeY = 0.25f;
        std::vector<int16_t> cells(1600, 0);
        for (int r = 10; r < 30; ++r)
            for (int c = 10; c < 30; ++c) cells[r * 40 + c] = 200;
        test::WriteReliefFile(Path("RELAR0.TMR"), h, cells);
    }
};

TEST_F(ReliefLinePatternsTest, ThreeDirectionsHatchEveryLevelBehindTheLaserTool) {
    Pillar();
    const std::vector<uint8_t> relief = test::ReadFileBytes(Path("RELAR0.TMR"));
    Settings(0.5f, 3, 0.75f);
    script::PressKey(platform::VK_F1);
    RunReliefLinePatterns();
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), relief);
    const std::vector<TVectorRecord> out = test::ReadRecordFile(Path("PLayer0.TMP"));
    ASSERT_GT(out.size(), 12u);
    EXPECT_EQ(out[4].Op, 150);  // the laser tool's records follow the head
    std::set<int> directions;
    for (size_t k = 1; k < out.size(); ++k) {
        if (out[k].Op != 12 || out[k - 1].Op != 12) continue;
        const float dx = out[k].X - out[k - 1].X, dy = out[k].Y - out[k - 1].Y;
        if (std::hypot(dx, dy) < 0.3f) continue;
        double a = std::atan2(dy, dx) * 180 / 3.14159265358979;
        if (a < 0) a += 180;
        if (a >= 179.5) a -= 180;
        directions.insert(static_cast<int>(std::lround(a)));
    }
    EXPECT_EQ(directions, (std::set<int>{0, 60, 120}));
}

TEST_F(ReliefLinePatternsTest, AZStepGivingMoreThanAThousandLevelsIsRefusedBeforeAnythingIsDeleted) {
    Pillar();
    test::WriteRecordFile(Path("PLayer0.TMP"), {{11, 0, 0, 0}, {12, 1, 1, 1}});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("PLayer0.TMP"));
    // 2 mm at 0.0015: 1333 levels.
    Settings(0.5f, 1, 0.0015f);
    script::PressKey(platform::VK_F1);
    script::PushBoxAnswer(1);
    RunReliefLinePatterns();
    EXPECT_EQ(test::ReadFileBytes(Path("PLayer0.TMP")), before);
}

}  // namespace
}  // namespace zevo
