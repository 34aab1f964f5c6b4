// A left click into the view of a workspace takes up the code its last command left
// pending. In the workspaces below a command the user does not point at (a box, a menu,
// an undo, a computation, a save or an output) must leave nothing that a click meant for
// the picture would run once more: the user runs a command, it ends, the user clicks into
// the middle of the view, and the routine trace must not show the command's routine
// entered by that click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ReliefBackup.h"
#include "core/RoutineTrace.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

bool g_clickTaken = false;

void ClickMenuLine(int index) { script::Click(script::Button::Left, MenuPanelX + 40, SideMenuItemTop(index) + 6); }

// The click into the middle of the view, the trace begun anew just before it; a step after
// it notes that the program waited again (a command run again by the click may end the
// script in a box no answer was queued for).
void ClickIntoTheView() {
    script::Check([] {
        ResetRoutineTrace();
        const int16_t x = static_cast<int16_t>((GraphicArea.X1 + GraphicArea.X2) / 2);
        const int16_t y = static_cast<int16_t>((GraphicArea.Y1 + GraphicArea.Y2) / 2);
        script::MoveMouse(x, y);
        script::Click(script::Button::Left, x, y);
        script::Check([] { g_clickTaken = true; });
    });
}

// ---- The relief workspace -------------------------------------------------------------

// "Relief" in the Extras block (9944); in the relief menu "Funktionen" (9948), there
// "Volumen" (1709).
constexpr int kFunctionsItem = 3;
constexpr int kVolumeItem = 2;

void EnterRelief() {
    script::TypeAltChar('x');
    script::TypeChar('r');
}

void PlayReliefUndoKey() {
    EnterRelief();
    script::Check([] { script::PushBoxAnswer(platform::IDNO); });  // the undo question
    script::TypeControlLetter('z');
    ClickIntoTheView();
}

void PlayReliefVolume() {
    EnterRelief();
    ClickMenuLine(kFunctionsItem);
    script::Check([] { script::PushBoxAnswer(platform::IDOK); });  // the volume box
    ClickMenuLine(kVolumeItem);
    ClickIntoTheView();
}

struct ClickCase {
    const char* name;
    void (*play)();
    TCommandLoop loop;
    uint16_t code;
};

const ClickCase kReliefCases[] = {
    {"UndoByCtrlZ", PlayReliefUndoKey, TCommandLoop::ReliefWorkspace, 1702},
    {"Volume", PlayReliefVolume, TCommandLoop::ReliefWorkspace, 1709},
};

class ViewClickAfterCommandSessionTest : public test::MenuSessionTest,
                                         public ::testing::WithParamInterface<ClickCase> {
protected:
    void SetUp() override {
        MenuSessionTest::SetUp();
        g_clickTaken = false;
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(8, 8, 0, 300),
                              std::vector<int16_t>(64, 300));
        test::WriteReliefFile(Path(kReliefWorkBackupFile), test::Relief16Header(8, 8, 0, 100),
                              std::vector<int16_t>(64, 100));
    }
};

TEST_P(ViewClickAfterCommandSessionTest, AClickIntoTheViewDoesNotRunTheCommandAgain) {
    const ClickCase& c = GetParam();
    RunSession(c.play);
    EXPECT_FALSE(WasRoutineEntered(c.loop, c.code)) << "the click into the view ran " << c.code << " again";
    EXPECT_TRUE(g_clickTaken) << "the program did not wait again after the click";
}

INSTANTIATE_TEST_SUITE_P(ReliefWorkspace, ViewClickAfterCommandSessionTest, ::testing::ValuesIn(kReliefCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevo
