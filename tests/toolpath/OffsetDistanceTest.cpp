/*
 * Feeds queued key presses to the prompt for the offset distance and checks the value it leaves in
 * the caller's variable. The fixture first brings the shared screen, entry and clock state to a
 * known start, and the keys must be queued before the prompt is called.
 */
#include "toolpath/OffsetDistance.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/GeneralSettings.h"
#include "core/TimeFormat.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"

namespace zevo {
namespace {

using test::Type;
using test::UserStage;

class OffsetDistanceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        ResetStatusLine();
        ResetGeneralSettings();
        test::SetUpDialogScreen();
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 767};
        SetFixedClock(ClockMoment{});
    }
    void TearDown() override {
        // Releases the clock so that the frozen time does not carry over into tests run later in
        // the same process.
        ClearFixedClock();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(OffsetDistanceTest, TypedValuesAreTakenAndACancelGivesTheSmallValue) {
    struct Case {
        const char* what;
        std::vector<UserStage> stages;
        float expected;
    };
    const Case cases[] = {
        {"typed and Enter", {Type('2'), Type('.'), Type('5'), Type(13)}, 2.5f},
        {"Esc", {Type(27)}, 0.0001f},
    };
    for (const Case& c : cases) {
        test::QueueStages(c.stages);
        // The start value of 1 differs from both expected results, so a prompt that leaves the
        // variable alone fails either case.
        float value = 1.0f;
        AskOffsetDistance(value);
        test::FinishStages();
        EXPECT_FLOAT_EQ(value, c.expected) << c.what;
        EXPECT_EQ(test::StagesLeft(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace zevo
