// A whole-program session of teaching a zero point: layer 1 holds a path behind a tool
// header, the machine is a LANG MCG on the pseudo-terminal peer whose zero point 1 lies at
// (100, 50, 5), and the machine window is the export remembered last. The user chooses
// "Exportieren" in the output menu (Alt+U and its hot key), takes layer 1 and the machine
// window in the export menu, opens the clamp menu ("Aufspannung", 3211) and its zero-point
// button, presses F2 on the zero point's number and takes "teach the position" in the
// probing menu; in the jog panel X+ one step, X taken, OK, and no drive to the end
// position. The zero point dialog is left with a click outside it (as OK) and the window
// closed: zero point 1 now lies one step further in X, at the same Y and Z.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "e2e/McgSession.h"
#include "e2e/MachineWindowSession.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "probing/ZeroPointDialog.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_checked = false;
int g_probingMenus = 0;

void SetUpMachine() {
    test::SetUpMachineWindowLayer(g_folder, [](TMachineRecord& m) {
        test::MakeSessionMcg(m, 0.01f);
        m.LastX = 100;
        m.LastY = 50;
        m.TeachInOption = 'N';
    });
}

void AnswerProbingMenu(TChoiceMenu& menu) {
    ++g_probingMenus;
    menu.Choice = 1;  // teach the position
}

void CheckZeroPoint() {
    g_checked = true;
    const TMachineRecord m = test::StoredMachine();
    const TZeroPoint& zero = m.ZeroPoints[0];
    EXPECT_GT(+zero.X, 100.0f);
    EXPECT_LT(+zero.X, 110.0f);
    EXPECT_FLOAT_EQ(+zero.Y, 50.0f);
    EXPECT_FLOAT_EQ(+zero.Z, 5.0f);
}

void PlaySession() {
    script::Check(SetUpMachine);
    script::TypeAltChar('u');  // "Ausgabe"
    script::TypeChar('x');     // "Exportieren": the export menu opens the window
    script::TypeChar('a');     // "Aufspannung", 3211
    script::Check([] {
        test::ClickMachineWindowButton(1);                         // the zero points
        script::PressKey(platform::VK_F1 + 1);  // F2: the probing menu of zero point 1
        script::TypeText("6XE");                // X+ one step, X taken, OK
        script::PushBoxAnswer(platform::IDNO);  // not to the end position
        script::Check([] {
            script::Click(script::Button::Left, 4, ScreenHeight - 4);  // outside the dialog: as OK
            script::Check([] {
                script::Click(script::Button::Right, ScreenWidth / 2, ScreenHeight / 2);  // the box closed
                script::TypeChar('u');  // "Zurück", 9900: the window closed
                script::Check(CheckZeroPoint);
            });
        });
    });
}

class ZeroPointTeachSessionTest : public test::MachineWindowSessionTest {
protected:
    void TearDown() override {
        ProbingMenuTestSeam = nullptr;
        MachineWindowSessionTest::TearDown();
    }
};

TEST_F(ZeroPointTeachSessionTest, TheJoggedPositionBecomesTheZeroPoint) {
    g_folder = Folder();
    g_checked = false;
    g_probingMenus = 0;
    test::PtyPeer peer;
    peer.AttachAs(1);
    test::McgController mcg;
    peer.AnswerWith(std::ref(mcg));
    ProbingMenuTestSeam = AnswerProbingMenu;
    RunSession(PlaySession);
    EXPECT_TRUE(g_checked);
    EXPECT_EQ(g_probingMenus, 1);
}

}  // namespace
}  // namespace zevo
