// A whole-program session of the vhf tool change: layer 1 holds a path behind a tool header,
// the machine is a vhf controller on the pseudo-terminal peer with tool 1 in the spindle,
// and the machine window is the export remembered last. The user chooses "Exportieren" in
// the output menu (Alt+U and its hot key), takes layer 1 and the machine window in the
// export menu, chooses "Werkzeugwechsel" (3223) in the window and asks for tool 3; the
// controller is told to change to station 3, the record keeps tool 3 in the spindle and,
// as the machine returns to its end position after a change, stands at (10, 20).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "e2e/MachineWindowSession.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/PtyPeer.h"
#include "support/RectangleMilling.h"
#include "support/RunMachines.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_changed = false;

void SetUpMachine() {
    test::SetUpMachineWindowLayer(g_folder, [](TMachineRecord& m) {
        const TMachineRecord peer = test::MimakiOnPeer();
        m.MachineType = kMachineVhf;
        m.PortNumber = peer.PortNumber;
        m.MachineBaud = peer.MachineBaud;
        m.MachineParity = 'N';
        m.MachineStopBits = 1;
        m.MachineByteSize = 8;
        m.MachineHandshake = kHandshakeNone;
        m.StepX = m.StepY = m.StepZ = 0.01f;
        test::SetRunMachine(m);
        m.EndX = 10;
        m.EndY = 20;
        m.KeepPortOpen = 'N';
        m.MachineSetupDone = 1;
        m.LengthUnitFactor = 1;
        m.AuxiliaryOutput1 = m.AuxiliaryOutput2 = m.SpindleControl = 'N';
    });
}

void PlaySession() {
    script::Check(SetUpMachine);
    script::TypeAltChar('u');  // "Ausgabe"
    script::TypeChar('x');     // "Exportieren": the export menu opens the window
    script::TypeChar('w');     // "Werkzeugwechsel", 3223
    script::TypeText("3");     // the tool wanted
    script::PressKey(platform::VK_F1);
    script::PushBoxAnswer(platform::IDOK);  // no init file "VHF.DEV": reported, the change goes on
    script::Check([] {
        g_changed = true;
        ASSERT_FALSE(script::BoxesShown().empty());
        EXPECT_NE(script::BoxesShown().back().text.find("VHF.DEV"), std::string::npos);
        const TMachineRecord m = test::StoredMachine();
        EXPECT_EQ(+m.SpindleTool, 3);
        EXPECT_FLOAT_EQ(+m.LastX, 10.0f);
        EXPECT_FLOAT_EQ(+m.LastY, 20.0f);
        script::TypeChar('u');  // "Zurück", 9900: the window closed
    });
}

using VhfToolChangeSessionTest = test::MachineWindowSessionTest;

TEST_F(VhfToolChangeSessionTest, TheControllerChangesToTheToolAskedFor) {
    g_folder = Folder();
    g_changed = false;
    test::PtyPeer peer;
    peer.AttachAs(1);
    peer.AnswerWith([](uint8_t) { return std::string(); });  // the controller stays silent
    RunSession(PlaySession);
    EXPECT_TRUE(g_changed);
    const std::string sent = peer.Written();  // every byte, seen before the write returned
    EXPECT_NE(sent.find("SP2,1;"), std::string::npos) << sent;
}

}  // namespace
}  // namespace zevo
