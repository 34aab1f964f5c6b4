// A whole-program session of the teach-in recording: layer 1 holds a path behind a tool
// header, the machine is a LANG MCG on the pseudo-terminal peer standing at its zero point
// (100, 50), and the machine window is the export remembered last. The user chooses
// "Exportieren" in the output menu (Alt+U and its hot key), takes layer 1 and the machine
// window in the export menu, opens the clamp menu ("Aufspannung", 3211) and its teach-in
// button, records into layer 2, jogs X+ one step in the jog panel, takes X and confirms:
// the point is written. The next jog panel is left with Esc (confirmed), the machine does
// not go to its end position, and the window is closed. Layer 2 then holds the taught
// point relative to the zero point, and the machine record the position it was taught at.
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
#include "core/VectorRecords.h"
#include "e2e/McgSession.h"
#include "e2e/MachineWindowSession.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_checked = false;

void SetUpMachine() {
    test::SetUpMachineWindowLayer(g_folder, [](TMachineRecord& m) {
        test::MakeSessionMcg(m, 0.01f);
        m.LastX = 100;
        m.LastY = 50;
        m.TeachInOption = 'N';
    });
}

void CheckLayer() {
    g_checked = true;
    const TMachineRecord m = test::StoredMachine();
    const float taughtX = m.LastX, taughtY = m.LastY;
    EXPECT_GT(taughtX, 100.0f);
    EXPECT_FLOAT_EQ(taughtY, 50.0f);
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer2.TMP");
    test::ExpectRecordsFloatEq(layer, {{op::ContourStart, taughtX - 100, 0, 0}, {op::Point, taughtX - 100, 0, 0}});
    EXPECT_EQ(LayerRecordCount[2], 2);
}

void PlaySession() {
    script::Check(SetUpMachine);
    script::TypeAltChar('u');  // "Ausgabe"
    script::TypeChar('x');     // "Exportieren": the export menu opens the window
    script::TypeChar('a');     // "Aufspannung", 3211
    script::Check([] {
        test::ClickMachineWindowButton(5);  // teach-in
        script::TypeText("2");  // into layer 2, without Z
        script::PressKey(platform::VK_F1);
        script::TypeText("6XE");                 // X+ one step, X taken, OK: a point
        script::TypeChar(27);                    // the next panel left
        script::PushBoxAnswer(platform::IDYES);  // and the leaving confirmed
        script::PushBoxAnswer(platform::IDNO);   // not to the end position
        script::Check([] {
            script::Click(script::Button::Right, ScreenWidth / 2, ScreenHeight / 2);  // the box closed
            script::TypeChar('u');  // "Zurück", 9900: the window closed
            script::Check(CheckLayer);
        });
    });
}

using TeachInSessionTest = test::MachineWindowSessionTest;

TEST_F(TeachInSessionTest, AJoggedPointIsRecordedIntoTheLayer) {
    g_folder = Folder();
    g_checked = false;
    test::PtyPeer peer;
    peer.AttachAs(1);
    test::McgController mcg;
    peer.AnswerWith(std::ref(mcg));
    RunSession(PlaySession);
    EXPECT_TRUE(g_checked);
}

}  // namespace
}  // namespace zevo
