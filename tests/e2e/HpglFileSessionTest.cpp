// Two whole-program sessions with HP-GL plot files. In the first, layer 0 holds a small
// drawing (outlines, an open stroke and a single point); the running program writes it as
// a plain HP-GL file (export code 3103 through the import and export dispatcher; the
// export menu offers no plain HP-GL entry) into the file named in the save dialog. In the
// second, the drawing is empty; the user opens "Extras", "Schnellimport", picks "HP-GL"
// and names the file: layer 0 then holds the drawing again, within one plotter step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_folder;

std::vector<TVectorRecord> Drawing() {
    return {
        TVectorRecord{11, 0, 0, 0},      TVectorRecord{10, 30, 0, 0},    TVectorRecord{10, 30, 20.01f, 0},
        TVectorRecord{10, 0, 20.01f, 0}, TVectorRecord{10, 0, 0, 0},     TVectorRecord{11, 5.5f, 5, 0},
        TVectorRecord{10, 12.345f, 15, 0}, TVectorRecord{10, 20, 5, 0},  TVectorRecord{11, 25, 10, 0},
        TVectorRecord{10, 25, 10, 0},
    };
}

void ExportSession() {
    script::Check([] {
        script::FileDialogAccept(g_folder + "ROUND.PLT");
        CommandCode = 3103;
        RunImportExportCommand(LayerFileName(0), false);
        script::RequestClose();
    });
}

void ImportSession() {
    // The quick import menu: item 2 is "HP-GL" (the codes remembered by default).
    RunExchangeMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 2; };
    script::Check([] {
        script::TypeAltChar('x');  // "Extras"
        script::TypeChar('i');     // "Schnellimport"
        script::FileDialogAccept(g_folder + "ROUND.PLT");
        script::RequestClose();
    });
}

void RunSession(void (*play)()) {
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = play;
    script::PushBoxAnswer(platform::IDYES);  // quit
    Zevo7(g_folder, {});
}

class HpglFileSessionTest : public test::ProgramFolderTest {};

TEST_F(HpglFileSessionTest, ADrawingWrittenAsHpglComesBackIntoAnEmptyDrawing) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);
    test::CopyPictureFolders(Folder());
    const std::vector<TVectorRecord> drawing = Drawing();
    test::WriteRecordFile(Path("Layer0.TMP"), drawing);
    EXPECT_EXIT(RunSession(ExportSession), ExitedWithCode(0), "");
    ASSERT_TRUE(test::PosixFileExists(Path("ROUND.PLT")));
    EXPECT_EQ(test::ReadFileText(Path("ROUND.PLT")).rfind("IN;\r\nVS38;\r\nSP1;\r\nPU0 0;\r\n", 0), 0u);

    test::WriteRecordFile(Path("Layer0.TMP"), {});
    EXPECT_EXIT(RunSession(ImportSession), ExitedWithCode(0), "");
    const std::vector<TVectorRecord> back = test::ReadRecordFile(Path("Layer0.TMP"));
    // The single point comes back with its one-step stroke, and the closing move to the
    // origin as a move of its own.
    ASSERT_EQ(back.size(), drawing.size() + 2);
    for (size_t i = 0; i < drawing.size(); ++i) {
        EXPECT_EQ(+back[i].Op, +drawing[i].Op) << i;
        EXPECT_NEAR(+back[i].X, +drawing[i].X, 0.025) << i;
        EXPECT_NEAR(+back[i].Y, +drawing[i].Y, 0.025) << i;
    }
    EXPECT_EQ(+back[drawing.size()].Op, op::Point);
    EXPECT_NEAR(+back[drawing.size()].X, 25 - 0.025, 1e-4);
    EXPECT_EQ(+back.back().Op, op::ContourStart);
    EXPECT_EQ(+back.back().X, 0.0f);
}

}  // namespace
}  // namespace zevo
