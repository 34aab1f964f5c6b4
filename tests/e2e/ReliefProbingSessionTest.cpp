// A whole-program session that digitises a relief with the touch probe: the user opens a
// project whose layer 0 holds a rectangle, mills it into layer 1, outputs layer 1 from the
// output menu ("Ausgabe", "Exportieren") and takes "Maschinensteuerung" (3200) in the
// export menu. The stored machine is a LANG MCG (type 2) on the pseudo-terminal peer,
// which plays a touch probe over a simulated surface. In the window the user takes
// "Relief abtasten" (3229), enters a field of 3 x 2 mm at a step of 1 mm in the form
// "Tast-Grenzen" ("Daten - Eingabe") and starts the probing ("Start"); then closes the
// window. The relief working file is the probed field, titled "RelTast", and numpy reads
// the simulated heights from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ReliefHeader.h"
#include "e2e/McgSession.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/Script.h"
#include "probing/RectangleProbe.h"
#include "support/ExternalTool.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/RectangleMilling.h"
#include "support/RunMachines.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr double kMotorStep = 0.01;  // mm a motor step of the simulated machine

std::string g_folder;
int g_exportMenus = 0;
std::vector<int16_t> g_probeMenus;  // the choices the digitising menu was answered with

// The depth of the simulated surface below machine Z 0 at machine (x, y) in mm; at the
// probed points a whole number of motor steps.
double Depth(double x, double y) { return 1.0 + 0.3 * x + 0.04 * y * y; }

TMachineRecord StoredMachine() {
    auto m = std::make_unique<TMachineRecord>();
    ReadParamSection(kMachineSection, m.get(), sizeof(TMachineRecord));
    return *m;
}

// The export menu: the machine window (the export remembered last, its first item) once,
// then closed.
void AnswerExportMenu(TChoiceMenu& menu) {
    ++g_exportMenus;
    menu.Choice = g_exportMenus == 1 ? 1 : 0;
}

// The layer panel: the milled layer 1 alone.
bool ChooseMilledLayer(uint8_t, uint8_t (&flags)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) {
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    flags[1] = 1;
    return true;
}

// The digitising menu "Punkte im Rechteck": first "Daten - Eingabe", whose form gets the
// field 0 .. 3 x 0 .. 2 at steps of 1 mm and travel limits 0.5 and 5; then "Start".
void AnswerProbeMenu(TChoiceMenu& menu) {
    menu.Choice = g_probeMenus.empty() ? kProbeMenuData : kProbeMenuStart;
    if (g_probeMenus.size() >= 2) menu.Choice = 0;
    g_probeMenus.push_back(menu.Choice);
    if (menu.Choice == kProbeMenuData) script::TypeText("0\r0\r3\r2\r1\r1\r0.5\r5\r");
}

// The rectangle milling of the shared set-up; the stored machine a LANG MCG on the peer,
// remembered as the last export; the corner heights of section 16 at 0.
void SetUpSession() {
    test::SetUpRectangleMilling();
    TMachineRecord m = StoredMachine();
    test::MakeSessionMcg(m, static_cast<float>(kMotorStep));
    WriteParamSection(kMachineSection, &m, sizeof m);
    TProbeSettings s{};
    ReadParamSection(kProbeSettingsSection, &s, sizeof s);
    s.CornerZLow = s.CornerZHigh = 0;
    WriteParamSection(kProbeSettingsSection, &s, sizeof s);
    RememberExportCode(3200);
    SetOutputMode(0);
}

void PlaySession() {
    test::OpenAndMillRectangle(g_folder, SetUpSession);
    script::Check([] {
        script::TypeAltChar('u');  // "Ausgabe"
        script::TypeChar('x');     // "Exportieren": the export menu opens the window
        script::TypeChar('b');     // "Relief abtasten", 3229
        script::Check([] { script::TypeChar('u'); });  // "Zurück", 9900
    });
}

class ReliefProbingSessionTest : public test::MenuSessionTest {};

TEST_F(ReliefProbingSessionTest, AFieldIsDigitisedFromTheMachineWindowIntoTheRelief) {
    g_folder = Folder();
    g_exportMenus = 0;
    g_probeMenus.clear();
    test::PtyPeer peer;
    peer.AttachAs(1);
    test::McgController mcg;
    mcg.surface = [](int32_t x, int32_t y) {
        return static_cast<int32_t>(std::lround(Depth(x * kMotorStep, y * kMotorStep) / kMotorStep));
    };
    peer.AnswerWith(std::ref(mcg));
    RunExchangeMenuTestSeam = AnswerExportMenu;
    OutputLayerPanelTestSeam = ChooseMilledLayer;
    ProbeMenuTestSeam = AnswerProbeMenu;
    RunSession(PlaySession);
    ProbeMenuTestSeam = nullptr;
    OutputLayerPanelTestSeam = nullptr;
    RunExchangeMenuTestSeam = nullptr;
    EXPECT_EQ(g_exportMenus, 2);
    EXPECT_EQ(g_probeMenus, (std::vector<int16_t>{kProbeMenuData, kProbeMenuStart}));
    EXPECT_EQ(mcg.measures, 6);

    TProbeSettings s{};
    const std::vector<uint8_t> probe = test::ReadFileBytes(Path(kProbeFile));
    ASSERT_EQ(probe.size(), 4u * (15 + 6));
    std::memcpy(&s, probe.data(), sizeof s);
    EXPECT_FLOAT_EQ(s.FieldRight, 3);
    EXPECT_FLOAT_EQ(s.FieldTop, 2);
    EXPECT_FLOAT_EQ(s.MaxTravel, 5);

    const std::vector<uint8_t> relief = test::ReadFileBytes(Path("RELAR0.TMR"));
    ASSERT_EQ(relief.size(), 128u + 2u * 6u);
    TReliefHeader h{};
    std::memcpy(&h, relief.data(), sizeof h);
    EXPECT_EQ(h.Title.str(), "RelTast");
    EXPECT_EQ(h.Columns, 3);
    EXPECT_EQ(h.Rows, 2);
    const std::string script =
        "import numpy, struct\n"
        "head = open('RELAR0.TMR', 'rb').read(128)\n"
        "rows, cols = struct.unpack_from('<HH', head, 2)\n"
        "cx, cy, zs, x0, y0, z0 = struct.unpack_from('<6f', head, 10)\n"
        "raw = numpy.fromfile('RELAR0.TMR', '<i2', offset=128).reshape(rows, cols)\n"
        "z = raw * zs + z0\n"
        "x = x0 + cx * numpy.arange(cols)\n"
        "y = y0 + cy * numpy.arange(rows)[::-1]\n"
        "X, Y = numpy.meshgrid(x, y)\n"
        "want = 1.0 + 0.3 * X + 0.04 * Y * Y\n"
        "err = numpy.abs(z - want).max()\n"
        "assert (rows, cols) == (2, 3), (rows, cols)\n"
        "assert err <= zs * 1.001, (err, zs)\n"
        "print('ok')\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

}  // namespace
}  // namespace zevo
