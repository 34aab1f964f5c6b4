// A whole-program session of probe and mill: the user opens a project whose layer 0
// holds a rectangle, mills it outside into layer 1, outputs layer 1 and takes
// "Maschinensteuerung" (3200) in the export menu, with a LANG MCG on the pseudo-terminal
// peer. In the machine window "Antasten+Fräsen" (3228) runs "tasten + fräsen": the
// surface under the path is probed (here by a stand-in that lays the path onto a surface
// tilted in X) and the projected path runs on the peer. The window is left and opened
// again from the export menu; its second "Antasten+Fräsen" offers the saved projection at
// once and repeats it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "e2e/McgSession.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "machine/PathRun.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "probing/ProbeAndMill.h"
#include "support/DrawingTestSupport.h"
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
constexpr float kTilt = 0.02f;              // the surface sinks 0.02 mm per mm of X

std::string g_folder;
int g_exportMenus = 0;
int g_probings = 0;
int g_menus = 0;
test::McgController* g_mcg = nullptr;
std::vector<std::array<int32_t, 3>> g_firstRun, g_repeatedRun;
bool g_projectionSaved = false;

TMachineRecord StoredMachine() {
    auto m = std::make_unique<TMachineRecord>();
    ReadParamSection(kMachineSection, m.get(), sizeof(TMachineRecord));
    return *m;
}

// The export menu: the machine window twice, then closed.
void AnswerExportMenu(TChoiceMenu& menu) {
    ++g_exportMenus;
    menu.Choice = g_exportMenus <= 2 ? 1 : 0;
}

bool ChooseMilledLayer(uint8_t, uint8_t (&flags)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) {
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    flags[1] = 1;
    return true;
}

// The probe-and-mill menu: "tasten + fräsen" at the first opening, "Fräswiederholung" at
// the second, closed after each.
void AnswerProbeAndMillMenu(TChoiceMenu& menu) {
    ++g_menus;
    if (g_menus == 1) menu.Choice = kProbeMillRun;
    else if (g_menus == 3) menu.Choice = kProbeMillRepeat;
    else menu.Choice = 0;
}

// Stands in for the surface probing, with its output's record rules: a line starts with
// op 11 at Z 0 and op 12 at the same place; its points are op 12 with Z = the tool's depth
// (op 156 Y) plus the surface's depth there.
void ProjectOntoTiltedSurface(std::string& fileName, TMachineRecord&, float& top) {
    ++g_probings;
    std::vector<TVectorRecord> projected;
    float depth = 0;
    for (const TVectorRecord& r : test::ReadRecordFile(platform::MapPath(fileName))) {
        if (r.Op == 156) depth = r.Y;
        if (r.Op == 10 || r.Op == 11) {
            if (r.Op == 11) projected.push_back(TVectorRecord{11, r.X, r.Y, 0});
            projected.push_back(TVectorRecord{12, r.X, r.Y, depth + kTilt * r.X});
        } else {
            projected.push_back(r);
        }
    }
    test::WriteRecordFile(platform::MapPath(WorkFolder + "VekAR10.TMP"), projected);
    fileName = WorkFolder + "VekAR10.TMP";
    top = 0;
}

void SetUpSession() {
    test::SetUpRectangleMilling();
    TMachineRecord m = StoredMachine();
    test::MakeSessionMcg(m, 0.01f);
    m.SpindleSpeedCommands = 0;
    m.CopyPitchX = 0;
    m.RepeatCount = 0;
    WriteParamSection(kMachineSection, &m, sizeof m);
    TProbeSettings settings{};
    ReadParamSection(kProbeSettingsSection, &settings, sizeof settings);
    settings.ProbeLength = 30;
    WriteParamSection(kProbeSettingsSection, &settings, sizeof settings);
    RememberExportCode(3200);
    SetOutputMode(0);
}

void PlaySession() {
    test::OpenAndMillRectangle(g_folder, SetUpSession);
    script::Check([] {
        script::TypeAltChar('u');  // "Ausgabe"
        script::TypeChar('x');     // "Exportieren": the export menu opens the window
        script::Check([] {
            g_mcg->moves.clear();
            script::PushBoxAnswer(test::kIdOk);  // the tool change by hand from the probe
            script::TypeChar('f');  // "Antasten+Fräsen", 3228: "tasten + fräsen"
            script::Check([] {
                g_firstRun = g_mcg->moves;
                g_projectionSaved = platform::FileExists(g_folder + kMaschProFile);
                script::TypeChar('u');  // "Zurück": the export menu opens the window again
                script::Check([] {
                    g_mcg->moves.clear();
                    script::PushBoxAnswer(test::kIdYes);  // the saved projection
                    script::PushBoxAnswer(test::kIdNo);   // no tool change
                    script::TypeChar('f');
                    script::Check([] {
                        g_repeatedRun = g_mcg->moves;
                        script::TypeChar('u');
                    });
                });
            });
        });
    });
}

// The moves from the first arrival over the path's first corner on.
std::vector<std::array<int32_t, 3>> FromFirstCorner(const std::vector<std::array<int32_t, 3>>& moves,
                                                    const TVectorRecord& corner) {
    const int32_t x = static_cast<int32_t>(std::lround((kZeroX + corner.X) * 100));
    const int32_t y = static_cast<int32_t>(std::lround((kZeroY + corner.Y) * 100));
    for (size_t i = 0; i < moves.size(); ++i)
        if (moves[i][0] == x && moves[i][1] == y) return {moves.begin() + static_cast<long>(i), moves.end()};
    return {};
}

class ProbeAndMillSessionTest : public test::MenuSessionTest {};

TEST_F(ProbeAndMillSessionTest, AProjectedPathRunsOnTheSurfaceAndIsRepeatedAtTheNextOpening) {
    g_folder = Folder();
    g_exportMenus = g_probings = g_menus = 0;
    g_firstRun.clear();
    g_repeatedRun.clear();
    g_projectionSaved = false;
    test::PtyPeer peer;
    peer.AttachAs(1);
    test::McgController mcg;
    peer.AnswerWith(std::ref(mcg));
    g_mcg = &mcg;
    RunExchangeMenuTestSeam = AnswerExportMenu;
    OutputLayerPanelTestSeam = ChooseMilledLayer;
    ProbeAndMillMenuTestSeam = AnswerProbeAndMillMenu;
    ProbeSurfaceTestSeam = ProjectOntoTiltedSurface;
    RunSession(PlaySession);
    ProbeSurfaceTestSeam = nullptr;
    ProbeAndMillMenuTestSeam = nullptr;
    OutputLayerPanelTestSeam = nullptr;
    RunExchangeMenuTestSeam = nullptr;
    g_mcg = nullptr;

    EXPECT_EQ(g_exportMenus, 3);
    EXPECT_EQ(g_menus, 4) << "each opening of 3228 showed its menu until it was closed";
    EXPECT_EQ(g_probings, 1) << "the repetition probes nothing";
    EXPECT_TRUE(g_projectionSaved) << "MaschPro.TMP";
    EXPECT_FLOAT_EQ(+StoredMachine().ZeroPoints[0].Z, 5) << "the zero point keeps its Z";

    // The milled path's corners: at each the deepest Z, less the surface's depth there, is
    // one and the same within 0.01 mm.
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(Path("Layer1.TMP"));
    std::vector<TVectorRecord> corners;
    for (const TVectorRecord& r : layer)
        if (r.Op == op::Point || r.Op == op::ContourStart) corners.push_back(r);
    ASSERT_FALSE(corners.empty());
    const auto run = FromFirstCorner(g_firstRun, corners[0]);
    ASSERT_FALSE(run.empty()) << g_firstRun.size() << " moves";
    std::vector<double> levels;
    for (const TVectorRecord& c : corners) {
        const int32_t x = static_cast<int32_t>(std::lround((kZeroX + c.X) * 100));
        const int32_t y = static_cast<int32_t>(std::lround((kZeroY + c.Y) * 100));
        int32_t deepest = INT32_MIN;
        for (const auto& p : run)
            if (std::abs(p[0] - x) <= 1 && std::abs(p[1] - y) <= 1) deepest = std::max(deepest, p[2]);
        if (deepest == INT32_MIN) continue;
        levels.push_back(deepest * 0.01 - kTilt * c.X);
    }
    ASSERT_GT(levels.size(), 4u);
    for (double level : levels) EXPECT_NEAR(level, levels[0], 0.01);
    const double lowest = *std::min_element(levels.begin(), levels.end());
    const double highest = *std::max_element(levels.begin(), levels.end());
    EXPECT_LT(highest - lowest, 0.011);

    // The repetition at the second opening runs the same moves.
    EXPECT_EQ(FromFirstCorner(g_repeatedRun, corners[0]), run);
}

}  // namespace
}  // namespace zevo
