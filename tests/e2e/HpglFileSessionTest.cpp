// Whole-program sessions with HP-GL plot files.
//
// Plain HP-GL: layer 0 holds a small drawing (outlines, an open stroke and a single point);
// the running program writes it as a plain HP-GL file (export code 3103 through the import
// and export dispatcher; the export menu offers no plain HP-GL entry) into the file named
// in the save dialog. Then the drawing is empty; the user opens "Extras",
// "Schnellimport", picks "HP-GL" and names the file: layer 0 then holds the drawing again,
// within one plotter step.
//
// From the menus: the user calculates and outputs the drawing ("Ausgabe", "Exportieren"),
// takes "all formats" in the quick export menu and "HP-GL 2D/3D" in the full one, picks
// the dialect "HPGL (2D)" and names the file; then, in an empty drawing, "Extras",
// "Schnellimport", "all formats", "HP-GL" and the file. Every menu is answered by clicks
// at the places the menu kit lays its items out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "e2e/ExchangeSession.h"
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

class HpglFileSessionTest : public test::ExchangeSessionTest {};

constexpr int kHpglExportItem = 7;   // "HP-GL 2D/3D", 3109
constexpr int kDialectItems = 21;
constexpr int kPlainHpglDialect = 1;  // "HPGL (2D)"
constexpr int kHpglImportItem = 5;   // "HP-GL", 3008

void MenuExportSession() {
    test::MovePointerToMenuEdge();
    script::Check([] {
        test::MenuPointer pointer{test::ExchangePointerY()};
        test::OpenFullExportMenu(pointer);  // "Exportieren": calculate and output, 3198
        pointer.Choose(test::kFullExportItems, kHpglExportItem);
        pointer.Choose(kDialectItems, kPlainHpglDialect);
        script::FileDialogAccept(g_folder + "MENU.PLT");
        pointer.Cancel(test::kFullExportItems);  // the full export menu stays open until cancelled
        pointer.Cancel(test::kQuickMenuItems);   // and so does the quick one
        script::RequestClose();
    });
}

void MenuImportSession() { test::ImportFromFullMenu(kHpglImportItem, g_folder + "MENU.PLT"); }

// The pen-down strokes of a vector file: each op 11 starts a stroke, each op 10 adds its
// point unless it repeats the last one within `step` (a stroke keeps at least two points,
// so a single point stays a stroke of no length); moves without a line are no strokes.
using Stroke = std::vector<std::pair<float, float>>;
std::vector<Stroke> Strokes(const std::vector<TVectorRecord>& records, float step) {
    std::vector<Stroke> strokes;
    Stroke current;
    bool drawn = false;
    auto finish = [&] {
        if (drawn && current.size() == 1) current.push_back(current.front());
        if (drawn) strokes.push_back(current);
        current.clear();
        drawn = false;
    };
    for (const TVectorRecord& r : records) {
        const float x = r.X, y = r.Y;  // the records are packed
        if (r.Op == op::ContourStart) {
            finish();
            current.push_back({x, y});
        } else if (r.Op == op::Point && !current.empty()) {
            const auto& last = current.back();
            if (std::fabs(x - last.first) > step || std::fabs(y - last.second) > step) current.push_back({x, y});
            drawn = true;
        }
    }
    finish();
    return strokes;
}

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using HpglFileSessionDeathTest = HpglFileSessionTest;

TEST_F(HpglFileSessionDeathTest, ADrawingExportedFromTheExportMenuComesBackThroughTheImportMenu) {
    g_folder = Folder();
    // Layer 0 is cut with tool number 1, so the calculation asks no question.
    LoadParamStore();
    test::NumberLayer0Tool();
    SaveParamStore();
    ResetParamStore();
    // The drawing away from the origin, where the plotter starts and parks.
    std::vector<TVectorRecord> drawing = Drawing();
    for (TVectorRecord& r : drawing) {
        r.X += 10;
        r.Y += 5;
    }
    test::WriteRecordFile(Path("Layer0.TMP"), drawing);
    EXPECT_EXIT(test::RunQuittingSession(g_folder, MenuExportSession), ExitedWithCode(0), "");
    ASSERT_TRUE(test::PosixFileExists(Path("MENU.PLT")));
    const std::string plot = test::ReadFileText(Path("MENU.PLT"));
    EXPECT_EQ(plot.rfind("IN;PA;", 0), 0u) << plot;  // the start of dialect "HPGL (2D)"
    // The full export menu remembered its choice first.
    LoadParamStore();
    EXPECT_EQ(+ReadExportSettings()->CommandCodes[3], 3109);
    ResetParamStore();

    test::WriteRecordFile(Path("Layer0.TMP"), {});
    EXPECT_EXIT(test::RunQuittingSession(g_folder, MenuImportSession), ExitedWithCode(0), "");
    const std::vector<TVectorRecord> back = test::ReadRecordFile(Path("Layer0.TMP"));
    // The plotter lifts its pen where a stroke ends and parks at the origin; the import
    // keeps these pen-up moves as op-11 records of their own. So the layers are compared
    // stroke by stroke: the same strokes in the same order, every point within one step.
    constexpr float kStep = 0.025f;  // the plotter step of the settings, which the import reads in
    const std::vector<Stroke> want = Strokes(drawing, kStep), got = Strokes(back, kStep);
    ASSERT_EQ(got.size(), want.size()) << plot;
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << i << "\n" << plot;
        for (size_t k = 0; k < want[i].size(); ++k) {
            EXPECT_NEAR(got[i][k].first, want[i][k].first, kStep) << i << "/" << k;
            EXPECT_NEAR(got[i][k].second, want[i][k].second, kStep) << i << "/" << k;
        }
    }
}

TEST_F(HpglFileSessionDeathTest, ADrawingWrittenAsHpglComesBackIntoAnEmptyDrawing) {
    g_folder = Folder();
    const std::vector<TVectorRecord> drawing = Drawing();
    test::WriteRecordFile(Path("Layer0.TMP"), drawing);
    EXPECT_EXIT(test::RunQuittingSession(g_folder, ExportSession), ExitedWithCode(0), "");
    ASSERT_TRUE(test::PosixFileExists(Path("ROUND.PLT")));
    EXPECT_EQ(test::ReadFileText(Path("ROUND.PLT")).rfind("IN;\r\nVS38;\r\nSP1;\r\nPU0 0;\r\n", 0), 0u);

    test::WriteRecordFile(Path("Layer0.TMP"), {});
    EXPECT_EXIT(test::RunQuittingSession(g_folder, ImportSession), ExitedWithCode(0), "");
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
