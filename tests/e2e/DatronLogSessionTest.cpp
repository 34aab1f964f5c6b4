// Whole-program sessions with DATRON milling programs and Nill & Ritz LOG files.
//
// Two layers, cut with two tools, are calculated and output from the menus ("Ausgabe",
// "Exportieren"): the user takes "all formats" in the quick export menu, "DATRON *.MCR"
// in the full one, names the file and keeps the tool numbers in the option form; then,
// from the same menu, "Nill&Ritz *.LOG" and its file. The program is compared with its
// expected file (the clock is fixed, so the date line matches). Then, in an empty
// drawing, "Extras", "Schnellimport", "all formats", "Nill&Ritz" and the LOG file bring
// both paths back behind a tool header each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/TimeFormat.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "e2e/ExchangeSession.h"
#include "tooltable/ToolLibrary.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_folder;

constexpr int kDatronItem = 15;          // "DATRON *.MCR", 3117
constexpr int kNillRitzExportItem = 20;  // "Nill&Ritz *.LOG", 3129
constexpr int kNillRitzImportItem = 16;  // "Nill&Ritz  *.LOG", 3029

void ExportSession() {
    test::MovePointerToMenuEdge();
    script::Check([] {
        SetFixedClock(ClockMoment{2026, 12, 14, 10, 30, 0, 0});
        test::MenuPointer pointer{test::ExchangePointerY()};
        test::OpenFullExportMenu(pointer);
        pointer.Choose(test::kFullExportItems, kDatronItem);
        script::FileDialogAccept(g_folder + "JOB.MCR");
        script::TypeChar('J');   // write the tool numbers
        script::TypeChar('\r');
        pointer.Choose(test::kFullExportItems, kNillRitzExportItem);
        script::FileDialogAccept(g_folder + "JOB.LOG");
        pointer.Cancel(test::kFullExportItems);
        pointer.Cancel(test::kQuickMenuItems);
        script::RequestClose();
    });
}

void ImportSession() { test::ImportFromFullMenu(kNillRitzImportItem, g_folder + "JOB.LOG"); }

void SetTool(int16_t index, uint16_t number, float depth, float tipRadius) {
    TToolRecord tool{};
    GetToolRecord(tool, index);
    tool.WSt = number;
    tool.FEt = depth;
    tool.Off = 2;
    tool.FrS = tipRadius;
    StoreToolRecord(tool, index);
}

class DatronLogSessionTest : public test::ExchangeSessionTest {};
using DatronLogSessionDeathTest = DatronLogSessionTest;

TEST_F(DatronLogSessionDeathTest, TwoToolsGoOutAsDatronAndLogAndTheLogComesBackIntoAnEmptyDrawing) {
    g_folder = Folder();
    LoadParamStore();
    SetTool(0, 1, 0.5f, 1);
    SetTool(1, 2, 1.25f, 0.25f);
    SaveParamStore();
    ResetParamStore();
    test::WriteRecordFile(Path("Layer0.TMP"), test::RectangleContour(10, 10, 40, 30));
    test::WriteRecordFile(Path("Layer1.TMP"), test::RectangleContour(50, 10, 60, 20));

    EXPECT_EXIT(test::RunQuittingSession(g_folder, ExportSession), ExitedWithCode(0), "");
    ASSERT_TRUE(test::PosixFileExists(Path("JOB.MCR")));
    EXPECT_EQ(test::ReadFileText(Path("JOB.MCR")), test::ReadFileText(test::FixturePath("datron/TwoTools.MCR")));
    ASSERT_TRUE(test::PosixFileExists(Path("JOB.LOG")));

    test::WriteRecordFile(Path("Layer0.TMP"), {});
    test::WriteRecordFile(Path("Layer1.TMP"), {});
    EXPECT_EXIT(test::RunQuittingSession(g_folder, ImportSession), ExitedWithCode(0), "");
    const std::vector<TVectorRecord> back = test::ReadRecordFile(Path("Layer0.TMP"));
    std::vector<TToolRecord> tools;
    int16_t count = 0;
    ReadToolsOfFile(Path("Layer0.TMP"), tools, count);
    ASSERT_EQ(count, 2) << test::ReadFileText(Path("JOB.LOG"));
    EXPECT_EQ(tools[0].WSt, 1);
    EXPECT_FLOAT_EQ(tools[0].FEt, 0.5f);
    EXPECT_EQ(tools[1].WSt, 2);
    EXPECT_FLOAT_EQ(tools[1].FEt, 1.25f);
    EXPECT_EQ(test::CountContourStarts(back), 2u);
    // The corners of both rectangles come back, each a point of its own.
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{40, 30}, {60, 20}}) {
        const bool found = std::any_of(back.begin(), back.end(), [&](const TVectorRecord& r) {
            return r.Op == op::Point && std::abs(r.X - x) < 1e-3f && std::abs(r.Y - y) < 1e-3f;
        });
        EXPECT_TRUE(found) << x << " " << y;
    }
}

}  // namespace
}  // namespace zevo
