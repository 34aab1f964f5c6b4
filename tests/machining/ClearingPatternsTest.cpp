// Area clearing patterns: the rectangle kinds as records over a working rectangle, and the
// command run on a layer that already holds a contour, its menu and form answered by the
// scripted user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "machining/ClearingPatterns.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecords;
using test::WriteRecords;

// The distinct coordinates the lines of a pattern take across their stepping axis.
std::vector<float> LineLevels(const std::vector<TVectorRecord>& r, bool alongX) {
    std::vector<float> levels;
    for (size_t i = 0; i + 1 < r.size(); i += 2) levels.push_back(alongX ? +r[i].Y : +r[i].X);
    return levels;
}

TEST(ClearingPatternRecordsTest, LinesStepFromTheLowSideAndOnlyKindHIsPulledOntoTheFarSide) {
    struct Case {
        char kind;
        float step;
        std::vector<float> levels;  // from x0 = y0 = 0, the rectangle 10 x 10
    };
    const Case cases[] = {
        {'H', 3, {0, 3, 6, 9}},
        {'H', 4, {0, 4, 8, 10}},
        {'V', 3, {0, 3, 6, 9}},
        {'V', 4, {0, 4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " step " + std::to_string(c.step));
        const auto r = MakeRectanglePattern(c.kind, 0, 0, 10, 10, c.step, false);
        ASSERT_EQ(r.size(), 2 * c.levels.size());
        EXPECT_EQ(LineLevels(r, c.kind == 'H'), c.levels);
        EXPECT_EQ(+r[0].Op, op::ContourStart);
        for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(+r[i].Op, op::Point);
        // The lines zigzag: every second line runs backwards.
        if (c.kind == 'H') {
            EXPECT_EQ(+r[1].X, 10.0f);
            EXPECT_EQ(+r[2].X, 10.0f);
        }
    }
}

TEST(ClearingPatternRecordsTest, TheBorderPassStartsWhereTheLastLineEndedOrStandsAloneOnANarrowRectangle) {
    // H with border: lines from y0 + 3 to below y1, then five records around the rectangle.
    auto r = MakeRectanglePattern('H', 0, 0, 10, 10, 3, true);
    ASSERT_GE(r.size(), 5u);
    const TVectorRecord last = r[r.size() - 6];
    const std::vector<TVectorRecord> border(r.end() - 5, r.end());
    EXPECT_EQ(+border[0].X, +last.X);
    EXPECT_EQ(+border.front().X, +border.back().X);
    EXPECT_EQ(+border.front().Y, +border.back().Y);
    // Less than one step high: only the border, beginning with a contour start.
    r = MakeRectanglePattern('H', 0, 0, 10, 2, 3, true);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(+r[0].Op, op::ContourStart);
    r = MakeRectanglePattern('V', 0, 0, 2, 10, 3, true);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(+r[0].Op, op::ContourStart);
}

TEST(ClearingPatternRecordsTest, DegenerateInputWritesNothing) {
    EXPECT_TRUE(MakeRectanglePattern('H', 0, 0, 0, 10, 1, false).empty());
    EXPECT_TRUE(MakeRectanglePattern('S', 5, 5, 5, 6, 1, false).empty());
    EXPECT_TRUE(MakeRectanglePattern('H', 0, 0, 10, 10, 0, false).empty());
    EXPECT_TRUE(MakeRectanglePattern('H', 0, 0, 10, 10001, 1, false).empty());
}

TEST(ClearingPatternRecordsTest, SpiralsTurnTheirWayAndRAndTAreTheSameSpiralsReversed) {
    for (auto [plain, reversed] : {std::pair{'S', 'R'}, std::pair{'U', 'T'}}) {
        SCOPED_TRACE(std::string(1, plain));
        const auto a = MakeRectanglePattern(plain, 0, 0, 10, 8, 2, false);
        const auto b = MakeRectanglePattern(reversed, 0, 0, 10, 8, 2, false);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 4u);
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(+b[i].X, +a[a.size() - 1 - i].X);
            EXPECT_EQ(+b[i].Y, +a[a.size() - 1 - i].Y);
            EXPECT_EQ(+b[i].Op, i == 0 ? op::ContourStart : op::Point);
        }
        // S goes first along the bottom (counterclockwise), U first up the left side.
        if (plain == 'S') {
            EXPECT_EQ(+a[1].Y, 0.0f);
            EXPECT_EQ(+a[1].X, 10.0f);
        } else {
            EXPECT_EQ(+a[1].X, 0.0f);
            EXPECT_EQ(+a[1].Y, 8.0f);
        }
    }
}

class ClearingPatternsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        script::MoveMouse(500, 400);
        test::SetPlate(40, 30);
        CurrentLayer = 0;
        CalcErrorCode = 0;
    }
    void TearDown() override {
        ClearingPatternMenuSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
};

int16_t g_choice = 0;
void ChooseItem(TChoiceMenu& menu) { menu.Choice = g_choice; }

TEST_F(ClearingPatternsTest, KindRAppendsItsReversedSpiralAndLeavesASquareAlreadyInTheLayerAsItWas) {
    const std::vector<TVectorRecord> square = {{op::ContourStart, 1, 1, 0},
                                               {op::Point, 5, 1, 0},
                                               {op::Point, 5, 5, 0},
                                               {op::Point, 1, 5, 0},
                                               {op::Point, 1, 1, 0}};
    WriteRecords(Path("Layer0.TMP"), square);
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    p.PatternKind = 'R';
    p.PatternEdgeOffset = 1;
    p.PatternStep = 0;  // a stored step of 0 is held to the form's limit, never looped on
    p.PatternBorderPass = 'N';
    WriteParamSection(kProjectionSection, &p, sizeof p);
    g_choice = 4;
    ClearingPatternMenuSeam = ChooseItem;
    script::PushBoxAnswer(platform::IDYES);  // append to a layer that holds records
    script::PressKey(platform::VK_F1);
    RunClearingPatternsCommand();
    test::FinishStages();
    const auto layer = ReadRecords(Path("Layer0.TMP"));
    ASSERT_GT(layer.size(), square.size());
    for (size_t i = 0; i < square.size(); ++i) {
        EXPECT_EQ(+layer[i].Op, +square[i].Op);
        EXPECT_EQ(+layer[i].X, +square[i].X);
        EXPECT_EQ(+layer[i].Y, +square[i].Y);
    }
    const std::vector<TVectorRecord> pattern(layer.begin() + 5, layer.end());
    const auto expected = MakeRectanglePattern('R', 1, 1, 39, 29, 0.01f, false);
    ASSERT_EQ(pattern.size(), expected.size());
    EXPECT_EQ(+pattern.back().X, 1.0f);  // the reversed spiral ends at the working corner
    EXPECT_EQ(+pattern.back().Y, 1.0f);
}

TEST_F(ClearingPatternsTest, ThePlateOutlineIsAppended) {
    WriteRecords(Path("Layer0.TMP"), {});
    g_choice = 7;
    ClearingPatternMenuSeam = ChooseItem;
    RunClearingPatternsCommand();
    auto layer = ReadRecords(Path("Layer0.TMP"));
    ASSERT_EQ(layer.size(), 5u);
    EXPECT_EQ(+layer[2].X, 40.0f);
    EXPECT_EQ(+layer[2].Y, 30.0f);
}

}  // namespace
}  // namespace zevo
