// A whole-program session with the machine-control window: the user opens a project whose
// layer 0 holds a rectangle, mills it outside into layer 1, then calculates and outputs
// layer 1 from the output menu ("Ausgabe", "Exportieren") and takes "Maschinensteuerung"
// (3200, the export remembered last) in the export menu. The machine is a LANG MCG on the
// pseudo-terminal peer. In its window the user runs the path from the start ("Start",
// 3224) and as a preview ("Vorschau", 3226), changes page 1 of the parameter menu (3209)
// and the copy grid page of the clamp menu (3211, button 2) and closes the window. The
// export menu opens the window once more, now with the DIN/ISO program driver stored as
// the machine, and the run from the start writes an NC program that LinuxCNC's
// interpreter reads; its feed moves lie on the milled path shifted by the zero point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "e2e/McgSession.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "machine/PathRun.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/ExternalTool.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/RectangleMilling.h"
#include "support/RunMachines.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kZeroX = 100, kZeroY = 50;  // zero point 1 of the run machine

std::string g_folder;
int g_exportMenus = 0;
test::PtyPeer* g_peer = nullptr;
std::string g_sentByRun, g_sentAfterPreview;
float g_lastX = -1, g_lastY = -1;
int g_previewLines = 0;  // lines the preview drew after the run
bool g_runDone = false;

TMachineRecord StoredMachine() {
    auto m = std::make_unique<TMachineRecord>();
    ReadParamSection(kMachineSection, m.get(), sizeof(TMachineRecord));
    return *m;
}
void StoreMachine(const TMachineRecord& m) { WriteParamSection(kMachineSection, &m, sizeof m); }

// The export menu: the machine window (the export remembered last, its first item) twice,
// the second time with the DIN/ISO program driver stored as the machine; then closed.
void AnswerExportMenu(TChoiceMenu& menu) {
    ++g_exportMenus;
    if (g_exportMenus == 2) {
        TMachineRecord m = StoredMachine();
        m.MachineType = kMachineDinIso;
        m.IsoDialect = 0;
        m.OutputFileName = g_folder + "RUN.NC";
        m.SpindleControl = 'J';
        StoreMachine(m);
    }
    menu.Choice = g_exportMenus <= 2 ? 1 : 0;
}

// The layer panel: the milled layer 1 alone.
bool ChooseMilledLayer(uint8_t, uint8_t (&flags)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) {
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    flags[1] = 1;
    return true;
}

// The rectangle milling of the shared set-up; the LANG MCG of the run tests on the peer
// with its end position (10, 20); the machine window remembered as the last export.
void SetUpSession() {
    test::SetUpRectangleMilling();
    TMachineRecord m = StoredMachine();
    test::MakeSessionMcg(m, 0.01f);
    m.SpindleSpeedCommands = 0;
    m.CopyPitchX = 0;
    m.RepeatCount = 0;
    StoreMachine(m);
    RememberExportCode(3200);
    SetOutputMode(0);
}

// The middle of button `button` (from 1) of the window's button boxes: the box is centred
// on the screen, its six buttons (93 pixels wide) start 9 pixels in.
void ClickButton(int button) {
    const int x1 = std::max(0, (((ScreenWidth + 1) / 2 - 288) / 8) * 8);
    const int tabRowTop = std::max(24, (((ScreenHeight + 1) / 2) / 16 - 12) * 16 - 32);
    script::Click(script::Button::Left, x1 + 9 + (button - 1) * 93 + 46, tabRowTop + 23);
}
// The right button closes a box.
void CloseBox() { script::Click(script::Button::Right, ScreenWidth / 2, ScreenHeight / 2); }

// Replaces the text of the current form field.
void Entry(const std::string& text) {
    script::TypeControlLetter('y');
    script::TypeText(text);
}

void PlaySession() {
    test::OpenAndMillRectangle(g_folder, SetUpSession);
    script::Check([] {
        script::TypeAltChar('u');  // "Ausgabe"
        script::TypeChar('x');     // "Exportieren": the export menu opens the window
        // The first window: the LANG MCG.
        script::TypeChar('s');  // "Start", 3224
        script::Check([] {
            g_sentByRun = g_peer->Settled();
            const TMachineRecord m = StoredMachine();
            g_lastX = m.LastX;
            g_lastY = m.LastY;
            g_runDone = true;
            script::TypeChar('v');  // "Vorschau", 3226
            script::Check([] {
                g_sentAfterPreview = g_peer->Settled();
                script::TypeChar('p');  // "Parameter", 3209
                script::Check([] {
                    ClickButton(1);  // page 1: the spindle speed commands
                    Entry("12");
                    script::PressKey(platform::VK_F1);
                    CloseBox();
                    script::TypeChar('a');  // "Aufspannung", 3211
                    script::Check([] {
                        ClickButton(2);  // the copy grid: the pitch in X
                        script::TypeChar('\r');
                        Entry("25");
                        script::PressKey(platform::VK_F1);
                        CloseBox();
                        script::TypeChar('u');  // "Zurück", 9900
                        // The second window: the DIN/ISO program.
                        script::Check([] {
                            script::TypeChar('s');
                            script::Check([] { script::TypeChar('u'); });
                        });
                    });
                });
            });
        });
    });
}

class MachineControlSessionTest : public test::MenuSessionTest {};

TEST_F(MachineControlSessionTest, AMilledRectangleRunsOnTheMcgAndAsADinIsoProgramFromTheExportMenu) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_exportMenus = 0;
    test::PtyPeer peer;
    peer.AttachAs(1);
    test::McgController mcg;
    peer.AnswerWith(std::ref(mcg));
    g_peer = &peer;
    g_previewLines = 0;
    g_runDone = false;
    RunPreviewLineTestSeam = [](float, float, float) {
        if (g_runDone) ++g_previewLines;
    };
    RunExchangeMenuTestSeam = AnswerExportMenu;
    OutputLayerPanelTestSeam = ChooseMilledLayer;
    RunSession(PlaySession);
    OutputLayerPanelTestSeam = nullptr;
    RunExchangeMenuTestSeam = nullptr;
    RunPreviewLineTestSeam = nullptr;
    g_peer = nullptr;
    EXPECT_EQ(g_exportMenus, 3);

    // The LANG MCG run, the preview and the end position.
    ASSERT_GE(g_sentByRun.size(), 4u);
    EXPECT_EQ(g_sentByRun.substr(0, 4), std::string({'U', 'a', 1, 'b'}));
    EXPECT_EQ(g_sentByRun.back(), 'T');
    EXPECT_GT(g_previewLines, 0) << "no preview";
    EXPECT_EQ(g_sentAfterPreview, g_sentByRun) << "the preview sent bytes";
    EXPECT_FLOAT_EQ(g_lastX, 10);
    EXPECT_FLOAT_EQ(g_lastY, 20);

    // The pages' entries are in section 22 after the window closed.
    const TMachineRecord m = StoredMachine();
    EXPECT_EQ(+m.SpindleSpeedCommands, 12);
    EXPECT_FLOAT_EQ(+m.CopyPitchX, 25);
    EXPECT_EQ(+m.MachineType, kMachineDinIso);

    // The DIN/ISO program.
    ASSERT_TRUE(test::PosixFileExists(Path("RUN.NC")));
    const std::string program = test::ReadFileText(Path("RUN.NC"));
    const test::ToolRun run = test::InterpretNcFile(Folder(), Path("RUN.NC"));
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    const std::string canon = test::ReadFileText(Path("canon.txt"));
    ASSERT_EQ(canon.find("rror"), std::string::npos) << canon;
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(Path("Layer1.TMP"));
    std::istringstream lines(canon);
    std::string line;
    int feeds = 0;
    while (std::getline(lines, line)) {
        const size_t p = line.find("STRAIGHT_FEED(");
        if (p == std::string::npos) continue;
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + p + 14, "%lf, %lf, %lf", &x, &y, &z), 3) << line;
        double nearest = 1e9;
        for (const TVectorRecord& r : layer)
            if (r.Op == op::Point || r.Op == op::ContourStart)
                nearest = std::min(nearest, std::hypot(x - kZeroX - r.X, y - kZeroY - r.Y));
        if (nearest > 0.001) ADD_FAILURE() << "a feed move off the path: " << line;
        ++feeds;
    }
    EXPECT_GT(feeds, 4) << canon << program;
}


// After a run from the start the window waits for the next command; a click into the view
// (to look at the path, say) is no command of the window and must not send the program to
// the machine a second time.
std::string g_sentByClick;
void PlayClickAfterRun() {
    test::OpenAndMillRectangle(g_folder, SetUpSession);
    script::Check([] {
        script::TypeAltChar('u');  // "Ausgabe"
        script::TypeChar('x');     // "Exportieren"
        script::TypeChar('s');     // "Start", 3224
        script::Check([] {
            g_sentByRun = g_peer->Settled();
            script::Click(script::Button::Left, (GraphicArea.X1 + GraphicArea.X2) / 2,
                          (GraphicArea.Y1 + GraphicArea.Y2) / 2);
            script::Check([] {
                g_sentByClick = g_peer->Settled();
                script::TypeChar('u');  // "Zurück", 9900
                script::Check([] { script::TypeChar('u'); });
            });
        });
    });
}

TEST_F(MachineControlSessionTest, AClickInTheViewAfterARunSendsNothingToTheMachine) {
    g_folder = Folder();
    g_exportMenus = 2;  // the third export menu is closed: one window
    test::PtyPeer peer;
    peer.AttachAs(1);
    test::McgController mcg;
    peer.AnswerWith(std::ref(mcg));
    g_peer = &peer;
    g_sentByClick.clear();
    RunExchangeMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 1; };
    OutputLayerPanelTestSeam = ChooseMilledLayer;
    RunSession(PlayClickAfterRun);
    OutputLayerPanelTestSeam = nullptr;
    RunExchangeMenuTestSeam = nullptr;
    g_peer = nullptr;
    ASSERT_GE(g_sentByRun.size(), 4u) << "the run sent nothing";
    EXPECT_EQ(g_sentByClick.size(), g_sentByRun.size()) << "the click in the view ran the program again";
}

}  // namespace
}  // namespace zevo
