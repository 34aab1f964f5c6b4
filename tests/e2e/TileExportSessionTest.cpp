// Whole-program session of the export in field tiles.
//
// The plate is 250 x 150 mm and the machine's field (the tile) 100 x 100 mm with 10 mm of
// overlap: six tiles. Layer 0 holds a frame from (20, 20) to (170, 60) and a diagonal in it,
// wider than one tile, so it lies in tiles 1 (0 ... 100) and 2 (90 ... 190) of the lowest
// row; the other tiles are empty. The user opens "Ausgabe", "Kachelexport", keeps the
// layers, picks the start corner at the lower left in the tile panel and confirms it,
// answers yes to the question of each tile with lines and writes each tile as HP-GL from
// the export menu ("HP-GL 2D/3D", dialect "HPGL (2D)"). Each file's strokes must lie in
// its tile with the tile's lower-left corner at the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "exchange/FieldTiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "e2e/ExchangeSession.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_folder;

constexpr int kHpglExportItem = 7;  // "HP-GL 2D/3D", 3109
constexpr int kDialectItems = 21;
constexpr int kPlainHpglDialect = 1;  // "HPGL (2D)"
constexpr int kExportedTiles = 2;

int Middle(int a, int b) { return (a + b) / 2; }

void TileSession() {
    test::MovePointerToMenuEdge();
    script::Check([] {
        const TTilePanelLayout panel = TilePanelLayout();
        script::TypeAltChar('u');           // "Ausgabe"
        script::TypeChar('k');              // "Kachelexport", 3197
        script::PressKey(platform::VK_F1);  // the layers as they are
        const TScreenRect& corner3 = panel.Corners[2];
        script::Click(script::Button::Left, Middle(corner3.X1, corner3.X2), Middle(corner3.Y1, corner3.Y2));
        const int okY = Middle(panel.Ok.Y1, panel.Ok.Y2);
        script::Click(script::Button::Left, Middle(panel.Ok.X1, panel.Ok.X2), okY);
        // Tile 1: the quick menu, all formats, HP-GL, the dialect, the file; both menus stay
        // open until cancelled.
        test::MenuPointer pointer{okY};
        pointer.Choose(test::kQuickMenuItems, test::kAllFormatsItem);
        pointer.Choose(test::kFullExportItems, kHpglExportItem);
        pointer.Choose(kDialectItems, kPlainHpglDialect);
        script::FileDialogAccept(g_folder + "TILE1.PLT");
        pointer.Cancel(test::kFullExportItems);
        pointer.Cancel(test::kQuickMenuItems);
        // Tile 2: HP-GL is now the first remembered format of the quick menu.
        pointer.Choose(test::kQuickMenuItems, 1);
        pointer.Choose(kDialectItems, kPlainHpglDialect);
        script::FileDialogAccept(g_folder + "TILE2.PLT");
        pointer.Cancel(test::kQuickMenuItems);
        script::RequestClose();
    });
}

// The pen positions of an HP-GL file (plotter units) and whether any stroke is drawn.
struct PlotPoints {
    std::vector<std::pair<long, long>> points;
    int strokes = 0;
};
PlotPoints ReadPlot(const std::string& plot) {
    PlotPoints p;
    static const std::regex move(R"((PU|PD|PA)\s*(-?\d+)[ ,](-?\d+))");
    for (auto it = std::sregex_iterator(plot.begin(), plot.end(), move); it != std::sregex_iterator(); ++it) {
        p.points.emplace_back(std::stol((*it)[2]), std::stol((*it)[3]));
        if ((*it)[1] == "PD") ++p.strokes;
    }
    const std::string pd = "PD;PA";
    for (size_t at = plot.find(pd); at != std::string::npos; at = plot.find(pd, at + 1)) ++p.strokes;
    return p;
}

class TileExportSessionTest : public test::ExchangeSessionTest {};
using TileExportSessionDeathTest = TileExportSessionTest;

TEST_F(TileExportSessionDeathTest, EachTileIsWrittenAsHpglWithItsLowerLeftCornerAtTheOrigin) {
    g_folder = Folder();
    LoadParamStore();
    // Layer 0 is cut with tool number 1, so the calculation asks no question.
    test::NumberLayer0Tool();
    TScreenSettings screen{};
    ReadParamSection(kScreenSection, &screen, sizeof screen);
    screen.PlateRect.X1 = 0;
    screen.PlateRect.Y1 = 0;
    screen.PlateRect.X2 = 250;
    screen.PlateRect.Y2 = 150;
    WriteParamSection(kScreenSection, &screen, sizeof screen);
    WriteTileSettings(TTileSettings{100, 100, 10, 10, 1});
    SaveParamStore();
    ResetParamStore();
    std::vector<TVectorRecord> drawing = test::SquareContour(20, 20, 40);
    for (TVectorRecord& r : drawing) {
        if (r.X > 20) r.X = 170;  // the square stretched to a frame 150 wide
    }
    drawing.push_back(TVectorRecord{op::ContourStart, 30, 30, 0});
    drawing.push_back(TVectorRecord{op::Point, 160, 50, 0});
    test::WriteRecordFile(Path("Layer0.TMP"), drawing);

    // Yes to each tile's question and to the quit question.
    EXPECT_EXIT(test::RunQuittingSession(g_folder, TileSession, kExportedTiles), ExitedWithCode(0), "");

    // The panel's start corner was stored.
    LoadParamStore();
    EXPECT_EQ(ReadTileSettings().Corner, 3);
    ResetParamStore();
    // Tile 1 from (0, 0) holds the frame up to the tile's right edge; tile 2 from (90, 0)
    // the rest of it, from its left edge to x 170 - 90.
    constexpr double kUnitsPerMm = 40;  // the plotter step of 0.025 mm
    const struct {
        const char* file;
        double rightmost;  // mm in the tile
    } tiles[] = {{"TILE1.PLT", 100}, {"TILE2.PLT", 80}};
    for (const auto& t : tiles) {
        SCOPED_TRACE(t.file);
        ASSERT_TRUE(test::PosixFileExists(Path(t.file)));
        const std::string plot = test::ReadFileText(Path(t.file));
        const PlotPoints p = ReadPlot(plot);
        ASSERT_FALSE(p.points.empty()) << plot;
        EXPECT_GT(p.strokes, 0) << plot;
        long maxX = 0;
        for (const auto& [x, y] : p.points) {
            EXPECT_GE(x, -1) << plot;
            EXPECT_GE(y, -1) << plot;
            EXPECT_LE(x, 100 * kUnitsPerMm + 1) << plot;
            EXPECT_LE(y, 100 * kUnitsPerMm + 1) << plot;
            maxX = std::max(maxX, x);
        }
        EXPECT_NEAR(maxX / kUnitsPerMm, t.rightmost, 0.05) << plot;
    }
    // The empty tiles wrote nothing, and the tiles' source is gone.
    EXPECT_FALSE(test::PosixFileExists(Path("TILE3.PLT")));
    EXPECT_FALSE(test::PosixFileExists(Path(kTileSourceFile)));
}

}  // namespace
}  // namespace zevo
