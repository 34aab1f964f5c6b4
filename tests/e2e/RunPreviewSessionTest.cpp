// A whole-program session of the run-preview page of the machine-control window: layer 1
// holds a path behind a tool header and the machine is the DIN/ISO program driver, the
// window remembered as the last export. The user chooses "Exportieren" in the output menu
// (Alt+U and its hot key), takes layer 1 and the machine window in the export menu, opens
// the clamp menu ("Aufspannung", 3211) and its third button, the run preview, answers its
// first two rows with yes and confirms, closes the box and the window. The machine record
// then previews the run in machine coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "core/MachineSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "e2e/MachineWindowSession.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "platform/Window.h"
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
        m.MachineType = kMachineDinIso;
        m.IsoDialect = 0;
        m.OutputFileName = g_folder + "RUN.NC";
        m.RunPreview = 'N';
        m.PreviewInMachineCoordinates = 'N';
    });
}

void PlaySession() {
    script::Check(SetUpMachine);
    script::TypeAltChar('u');  // "Ausgabe"
    script::TypeChar('x');     // "Exportieren": the export menu opens the window
    script::TypeChar('a');     // "Aufspannung", 3211
    script::Check([] {
        test::ClickMachineWindowButton(3);          // the run preview
        script::TypeChar('j');   // preview the run
        script::TypeChar('\r');
        script::TypeChar('j');   // in machine coordinates
        script::PressKey(platform::VK_F1);
        script::Click(script::Button::Right, ScreenWidth / 2, ScreenHeight / 2);  // the box closed
        script::TypeChar('u');  // "Zurück", 9900: the window closed
        script::Check([] {
            g_checked = true;
            const TMachineRecord m = test::StoredMachine();
            EXPECT_EQ(m.RunPreview, 'J');
            EXPECT_EQ(m.PreviewInMachineCoordinates, 'J');
        });
    });
}

using RunPreviewSessionTest = test::MachineWindowSessionTest;

TEST_F(RunPreviewSessionTest, TheClampMenusPreviewPageStoresItsRows) {
    g_folder = Folder();
    g_checked = false;
    RunSession(PlaySession);
    EXPECT_TRUE(g_checked);
    EXPECT_EQ(test::ExportMenusShown, 2);
}

}  // namespace
}  // namespace zevo
