// A whole-program session through the menus: the user projects the current layer onto the
// relief ("Auf das Relief", 9943, 8728), writes the projected paths as a program from the
// project export menu ("Ausgabe", 9926, first Eckelmann variant) and then projects once more.
// The output must leave the drawing being projected in place, so that the second projection
// lays the same paths onto the relief as the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NcFileExtensions.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "projection/ProjectionSupport.h"
#include "shell/ReliefNavigator.h"
#include "support/RectangleMilling.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<std::vector<TVectorRecord>> g_projections;
int g_exportMenus = 0;

std::string ProgramName() {
    std::string extension;
    GetNcFileExtension(20, extension);  // the dialect of the first Eckelmann variant
    return g_folder + "RELIEF" + extension;
}

// The drawing without the lift pass and tool 0; a relief of 120 x 80 cells of 0.5 mm that
// rises by 0.01 mm per column.
void SetUpReliefProjection() {
    test::SetUpRectangleProjection();
    constexpr int kColumns = 120, kRows = 80;
    TReliefHeader h = test::Relief16Header(kRows, kColumns, 0, kColumns - 1);
    h.CellSizeX = h.CellSizeY = 0.5f;
    h.OriginX = h.OriginY = 0.0f;
    h.ZStep = 0.01f;
    h.MinHeight = 0.0f;
    h.MaxHeight = (kColumns - 1) * 0.01f;
    std::vector<int16_t> cells;
    for (int row = 0; row < kRows; ++row)
        for (int i = 0; i < kColumns; ++i) cells.push_back(static_cast<int16_t>(i));
    test::WriteReliefFile(g_folder + kReliefWorkFile, h, cells);
}

// The first Eckelmann variant once, then the menu is closed.
void AnswerProjectExportMenu(TChoiceMenu& menu) { menu.Choice = ++g_exportMenus == 1 ? 3 : 0; }

void NoteProjection() { g_projections.push_back(test::ReadRecordFile(g_folder + "PLayer0.TMP")); }

void ProjectOntoTheRelief() {
    script::TypeChar('u');              // "Auf das Relief", 9943
    script::TypeChar('p');              // "Projizieren", 8728
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    script::TypeChar('z');              // "Zurück", 9998: out of the relief kind
    script::Check(NoteProjection);
}

void PlayProjectOutputProject() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile());
    script::Check([] {
        SetUpReliefProjection();
        script::PushBoxAnswer(platform::IDOK);  // the navigator checks the installation again
        script::EditorClose();
        script::FileDialogAccept(ProgramName());
    });
    script::TypeAltChar('x');  // "Extras"
    script::TypeChar('v');     // "Relief-Navigator", 9915
    script::TypeChar('j');     // "Reliefprojektion", 9931
    ProjectOntoTheRelief();
    script::TypeChar('b');  // "Ausgabe", 9926: the project export menu
    ProjectOntoTheRelief();
    script::TypeChar('z');  // "Zurück", 9998: out of the relief projection
    script::TypeChar('z');  // "Zurück", 9998: out of the navigator
}

class ProjectionOutputSessionTest : public test::MenuSessionTest {
protected:
    void SetUp() override {
        test::MenuSessionTest::SetUp();
        g_folder = Folder();
        g_projections.clear();
        g_exportMenus = 0;
    }
    void TearDown() override {
        RunReliefNavigatorMenuTestSeam = nullptr;
        RunExchangeMenuTestSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(ProjectionOutputSessionTest, AProjectionAfterTheOutputOfTheLastOneProjectsTheSameDrawing) {
    RunReliefNavigatorMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 0; };
    RunExchangeMenuTestSeam = AnswerProjectExportMenu;
    RunSession(PlayProjectOutputProject);
    EXPECT_EQ(g_exportMenus, 2);
    EXPECT_FALSE(test::ReadFileText(ProgramName()).empty());
    ASSERT_EQ(g_projections.size(), 2u);
    ASSERT_GT(g_projections[0].size(), 40u);
    test::ExpectRecordsNear(g_projections[1], g_projections[0], 1e-6f);
}

}  // namespace
}  // namespace zevo
