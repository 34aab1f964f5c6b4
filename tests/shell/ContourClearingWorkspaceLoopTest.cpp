// The loop of the contour-clearing workspace with scripted commands: what ends it, what the
// main dispatcher's entry leaves out, and what it leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "machining/ContourClearingWorkspace.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/ContourClearingWorkspace.h"
#include "support/ContourFiles.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::vector<uint16_t> g_codes;
size_t g_next = 0;
size_t g_waits = 0;
void NextCode() {
    ++g_waits;
    // A loop that waits past the script would never end: leave it.
    CommandCode = g_next < g_codes.size() ? g_codes[g_next++] : 9900;
}

class ContourClearingWorkspaceLoopTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        PlateRect = TWorldRect{};
        PlateRect.X2 = 100;
        PlateRect.Y2 = 100;
        CurrentLayer = 0;
        test::WriteContours(Path("Layer0.TMP"), {{{10, 10}, {50, 10}, {50, 40}, {10, 40}}});
        ContourWorkspaceWaitSeam = NextCode;
        g_next = 0;
        g_waits = 0;
    }
    void TearDown() override {
        ContourWorkspaceWaitSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
};

TEST_F(ContourClearingWorkspaceLoopTest, Code9999KeepsTheWorkspaceOpenAndOnly9900EndsIt) {
    g_codes = {9999, 9998, 1103, 9900, 1102};
    RunContourClearingWorkspace(29, false);
    EXPECT_EQ(g_waits, 4u);
    EXPECT_EQ(WorkspaceMode, 0);
    EXPECT_FALSE(test::PosixFileExists(Path(kReselectFile)));
    EXPECT_EQ(test::ReadRecords(Path(kActiveObjectsFile)).size(), 0u);
    EXPECT_EQ(WorkLayersPresent, 0);
}

TEST_F(ContourClearingWorkspaceLoopTest, FromTheMainDispatcherTheNavigatorCodesDoNothing) {
    // The offset contour clearing, the profile-depth path, the special cutting and the
    // drawing arrays would each show a form or a box.
    g_codes = {2011, 2013, 2020, 2021, 2022, 2023, 9900};
    const size_t before = script::BoxesShown().size();
    RunContourClearingWorkspace(29, false);
    EXPECT_EQ(script::BoxesShown().size(), before);
    EXPECT_EQ(g_waits, 7u);
}

TEST_F(ContourClearingWorkspaceLoopTest, FromTheNavigatorTheArrayRunsAndFindsNothingToRepeat) {
    g_codes = {2020, 9900};
    script::PushBoxAnswer(platform::IDOK);
    ResetNotAvailable();
    const size_t before = script::BoxesShown().size();
    RunContourClearingWorkspace(29, true);
    ASSERT_EQ(script::BoxesShown().size(), before + 1);
    EXPECT_EQ(LastStandInRoutine, nullptr);
}

// The routine trace notes the rows run: a row of the navigator's entry only when the
// navigator entered the workspace, the code that ends the loop never.
TEST_F(ContourClearingWorkspaceLoopTest, TheTraceNotesTheNavigatorsRowsOnlyFromTheNavigator) {
    for (const bool fromNavigator : {false, true}) {
        ResetRoutineTrace();
        g_codes = {3123, 2012, 9900};
        g_next = 0;
        if (fromNavigator) script::PushBoxAnswer(platform::IDOK);  // no work layers to delete
        RunContourClearingWorkspace(29, fromNavigator);
        EXPECT_TRUE(WasRoutineEntered(TCommandLoop::ContourClearing, 3123)) << fromNavigator;
        EXPECT_EQ(WasRoutineEntered(TCommandLoop::ContourClearing, 2012), fromNavigator);
        EXPECT_FALSE(WasRoutineEntered(TCommandLoop::ContourClearing, 9900)) << fromNavigator;
    }
}

}  // namespace
}  // namespace zevo
