// Whole-program sessions from a drawing to the NC program of a PC-based control: the user
// opens a project whose layer 0 holds a rectangle, mills it outside with radius correction
// from the tool-path menu into layer 1, then calculates and outputs the drawing from the
// output menu ("Ausgabe", "Exportieren") with layer 1 chosen, takes DIN/ISO in the export
// menu, the controller in the list of the controller dialog (WinPC-NC, dialect 58, in one
// run; cncGraF, dialect 110, in the other), OK, and names the file in the save dialog. The
// layer panel and the export menu answer through their test seams. In a third run "NC
// berechnen" writes the layer without a controller question in its fixed dialect 107
// (WinPC-NC with the depth in the S word). Each program is compared with its expected lines
// and runs through LinuxCNC's interpreter with its cuts on the milled path (107: in X and Y).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "nc/NcDialectDialog.h"
#include "nc/NcPreamble.h"
#include "nc/NcTestSupport.h"
#include "platform/Script.h"
#include "support/RectangleMilling.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
int16_t g_dialect = 0;
int g_exportMenus = 0;

// The export menu: DIN/ISO (the format remembered last, its first item) once, then closed.
void AnswerExportMenu(TChoiceMenu& menu) { menu.Choice = g_exportMenus++ == 0 ? 1 : 0; }

// The layer panel: the milled layer 1 alone.
bool ChooseMilledLayer(uint8_t, uint8_t (&flags)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) {
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    flags[1] = 1;
    return true;
}

// The controller dialog answered: the session's dialect in the list (which opens at the
// dialect chosen last, scrolled no further than its end), then OK.
void QueueDialectRow() {
    const TDialectDialogLayout l = DialectDialogLayout();
    const int top = g_dialect > 14 ? std::min<int>(g_dialect, kDialectListLastTop) : 0;
    test::QueueStages({test::ClickAt(l.list.X1 + 30, DialectListRowY(g_dialect - top) + 8),
                       test::ClickAt((l.ok.X1 + l.ok.X2) / 2, (l.ok.Y1 + l.ok.Y2) / 2)});
}

std::string ProgramName() {
    std::string extension;
    GetNcFileExtension(g_dialect, extension);
    char name[32];
    std::snprintf(name, sizeof name, "RAHMEN%d%s", g_dialect, extension.c_str());
    return g_folder + name;
}

// The rectangle milling of the shared set-up; the NC settings: no block numbers, safe
// height 10, start at the origin, the park position, centres relative; the controller list
// opening at the session's dialect; DIN/ISO remembered as the last export.
void SetUpSession() {
    test::SetUpRectangleMillingToPark([](TNcParamBlock& block) { block.LastDialect = g_dialect; });
    RememberExportCode(3107);
    SetOutputMode(0);
}

void PlaySession() {
    test::OpenAndMillRectangle(g_folder, SetUpSession);
    script::Check([] {
        script::TypeAltChar('u');           // "Ausgabe"
        script::TypeChar('x');              // "Exportieren": calculate and output, 3198
        QueueDialectRow();                  // the session's controller, OK
        script::FileDialogAccept(ProgramName());
    });
}

void PlayNcCalculation() {
    test::OpenAndMillRectangle(g_folder, SetUpSession);
    script::Check([] {
        script::TypeAltChar('u');  // "Ausgabe"
        script::TypeChar('c');     // "NC berechnen", 3185
        script::FileDialogAccept(ProgramName());
    });
}

std::string FixedDateTime() { return "13.12.26  11:00:00 h "; }

// Every cut of the interpreter ends on a point of the milled path at the tool's depth
// (unless the depth rides on the S word).
void CheckCutsOnThePath(const std::string& program, bool depthInSpeed = false) {
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
    const test::ToolRun run = test::InterpretNcText(g_folder, test::ForLinuxCnc(program, false));
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    const std::vector<test::Rs274Cut> cuts = test::InterpretedCuts(g_folder);
    ASSERT_GT(cuts.size(), 4u);
    for (const test::Rs274Cut& c : cuts) {
        if (!depthInSpeed) {
            EXPECT_NEAR(c.z, -2.0, 0.001);
        }
        double nearest = 1e9;
        for (const TVectorRecord& r : layer)
            if (r.Op == op::Point || r.Op == op::ContourStart)
                nearest = std::min(nearest, std::hypot(c.x - r.X, c.y - r.Y));
        EXPECT_LE(nearest, 0.001) << c.x << " " << c.y;
    }
}

class ControllerStartSessionTest : public test::MenuSessionTest {
protected:
    // The program of the session's dialect, written through the menus.
    std::string WrittenProgram(int16_t dialect, void (*play)() = PlaySession) {
        g_folder = Folder();
        g_dialect = dialect;
        g_exportMenus = 0;
        NcDateTimeTestSeam = FixedDateTime;
        RunExchangeMenuTestSeam = AnswerExportMenu;
        OutputLayerPanelTestSeam = ChooseMilledLayer;
        RunSession(play);
        OutputLayerPanelTestSeam = nullptr;
        RunExchangeMenuTestSeam = nullptr;
        NcDateTimeTestSeam = nullptr;
        EXPECT_TRUE(test::PosixFileExists(ProgramName())) << ProgramName();
        return test::PosixFileExists(ProgramName()) ? test::ReadFileText(ProgramName()) : std::string();
    }
};

TEST_F(ControllerStartSessionTest, AMilledRectangleBecomesAWinPcNcProgramThroughTheOutputMenu) {
    ASSERT_TRUE(test::Rs274Starts());
    const std::string program = WrittenProgram(58);
    test::ExpectMatchesFile(test::NcTranscript(program), "whole/session-058.txt");
    CheckCutsOnThePath(program);
}

TEST_F(ControllerStartSessionTest, AMilledRectangleBecomesACncGraFProgramThroughTheOutputMenu) {
    ASSERT_TRUE(test::Rs274Starts());
    const std::string program = WrittenProgram(110);
    test::ExpectMatchesFile(test::NcTranscript(program), "whole/session-110.txt");
    CheckCutsOnThePath(program);
}

TEST_F(ControllerStartSessionTest, NcCalculationWritesTheMilledRectangleInItsOwnDialect) {
    ASSERT_TRUE(test::Rs274Starts());
    const std::string program = WrittenProgram(107, PlayNcCalculation);
    test::ExpectMatchesFile(test::NcTranscript(program), "whole/session-107.txt");
    CheckCutsOnThePath(program, true);
}

}  // namespace
}  // namespace zevo
