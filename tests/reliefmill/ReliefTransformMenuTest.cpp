// The transform menu: the kind and values kept in section 66, the tilt carried out on the
// working relief, and the other kinds stored only.
#include "reliefmill/ReliefTransformMenu.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Menu choices handed out one per showing, front first. In these tests 9 enters the tilt preview,
// 2 the reduction form, 10 carries the transform out and 0 cancels.
std::deque<int16_t> g_choices;
std::vector<std::string> g_items;  // item 2 and item 9 of every menu shown
float g_formValue = 0;
float g_previewX = 0, g_previewY = 0;
uint8_t g_previewResult = 2;

// Stands in for the user at each showing of the menu. An empty queue answers 0, so a test that
// runs out of choices cancels the menu instead of looping on.
void AnswerMenu(TChoiceMenu& menu) {
    // Two texts are kept per showing, so after two showings index 2 is item 2 and index 3 is item
    // 9 of the second one.
    g_items.push_back(menu.Items[1].str());
    g_items.push_back(menu.Items[8].str());
    menu.Choice = g_choices.empty() ? 0 : g_choices.front();
    if (!g_choices.empty()) g_choices.pop_front();
}

class ReliefTransformMenuTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        CalcErrorCode = 0;  // the store was made afresh: no file to load
        g_choices.clear();
        g_items.clear();
        ReliefTransformMenuTestSeam = AnswerMenu;
        // The seams take lambdas without captures, so the scripted values have to live in the
        // globals above.
        ReliefTransformFormTestSeam = [](const std::string&, TParamForm& form, int16_t) {
            form[0].Value = g_formValue;
            // The exit code of the form travels in the Decimals of its last field; 8 confirms the
            // values.
            form[kParamFormFields - 1].Decimals = 8;
        };
        // The angles are written back even when the result reports a cancel, so it is the command
        // that has to discard them.
        TiltPreviewTestSeam = [](float& x, float& y, uint8_t, uint8_t& result) {
            x = g_previewX;
            y = g_previewY;
            result = g_previewResult;
        };
        std::vector<int16_t> cells;
        // The pattern covers the header's whole raw range: r 0, c 0 gives 0 and r 7, c 0 gives 49.
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 16; ++c) cells.push_back(static_cast<int16_t>((r * 7 + c * 3) % 50));
        TReliefHeader h = test::Relief16Header(12, 16, 0, 49);
        h.ZStep = 0.2f;  // heights up to 9.8 mm: a tilt moves them by whole cells
        test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
        before_ = test::ReadReliefCells(Path(kReliefWorkFile));
    }
    // The seams are globals that outlive the fixture; left set, they would answer for later tests
    // in the same process.
    void TearDown() override {
        ReliefTransformMenuTestSeam = nullptr;
        ReliefTransformFormTestSeam = nullptr;
        TiltPreviewTestSeam = nullptr;
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    std::vector<int16_t> before_;
};

TEST_F(ReliefTransformMenuTest, TiltOfZeroAnglesKeepsTheRelief) {
    TiltWorkingRelief(0.0f, 0.0f, 0);
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), before_);
}

TEST_F(ReliefTransformMenuTest, TheAcceptedPreviewAnglesAreStoredAndCarriedOut) {
    g_previewX = 30.0f;
    g_previewY = -10.0f;
    g_choices = {9, 10};
    RunReliefScaleMirrorTilt();
    const TReliefTransformSettings s = ReadReliefTransformSettings();
    EXPECT_EQ(s.kind, kTransformKindTilt);
    EXPECT_FLOAT_EQ(s.angleX, 30.0f);
    EXPECT_FLOAT_EQ(s.angleY, -10.0f);
    EXPECT_EQ(s.reserved, 0);
    EXPECT_NE(test::ReadReliefCells(Path(kReliefWorkFile)), before_);
    ASSERT_EQ(g_items.size(), 4u);
    // Index 3 comes from the second showing, which proves that the menu was rebuilt with the
    // accepted angles. The hex escape ends at the bracket, since that is no hex digit.
    EXPECT_EQ(g_items[3], "neigen x,y[\xF8]:30, -10");
}

TEST_F(ReliefTransformMenuTest, ACancelledPreviewKeepsTheAnglesAndCancellingTheMenuWritesNothing) {
    g_previewX = 30.0f;
    g_previewResult = 3;
    // The preview is left with result 3, then the menu itself is cancelled, so neither step may
    // reach section 66.
    g_choices = {9, 0};
    RunReliefScaleMirrorTilt();
    const TReliefTransformSettings s = ReadReliefTransformSettings();
    EXPECT_EQ(s.kind, 1) << "the menu was cancelled: the section stays as it was";
    EXPECT_FLOAT_EQ(s.angleX, 0.0f);
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), before_);
}

TEST_F(ReliefTransformMenuTest, OtherKindsAreStoredButOnlyTheTiltIsCarriedOut) {
    g_formValue = 50.0f;
    g_choices = {2, 10};
    script::PushBoxAnswer(platform::IDOK);
    RunReliefScaleMirrorTilt();
    const TReliefTransformSettings s = ReadReliefTransformSettings();
    // The stored kind is not the menu's item number: item 2 is kept as kind 3.
    EXPECT_EQ(s.kind, 3);
    // The form and the menu text work in percent, the section in fractions: 50 is stored as 0.5.
    EXPECT_FLOAT_EQ(s.reduction, 0.5f);
    ASSERT_EQ(g_items.size(), 4u);
    EXPECT_EQ(g_items[2], "reduzieren xy[%]:50");
    EXPECT_EQ(script::BoxesShown().size(), 1u) << "the user is told that only the tilt is carried out";
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), before_);
}

// The changed value's ratio of new to old is applied to the other two. In the second case 50
// becomes 100, a factor of 2, so 100 and 200 become 200 and 400; with no change all three stay.
TEST(ScaleProportionallyTest, OneChangedPercentageScalesTheOtherTwo) {
    struct Case {
        float before[3], after[3], want[3];
    };
    const Case cases[] = {
        {{100, 100, 100}, {200, 100, 100}, {200, 200, 200}},
        {{100, 50, 200}, {100, 100, 200}, {200, 100, 400}},
        {{100, 100, 100}, {100, 100, 100}, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        // The function rewrites its second array in place, so it gets copies of the constant table
        // rows.
        float before[3] = {c.before[0], c.before[1], c.before[2]};
        float after[3] = {c.after[0], c.after[1], c.after[2]};
        ScaleProportionally(before, after);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(after[i], c.want[i]) << i;
    }
}

}  // namespace
}  // namespace zevo
