// Export in field tiles: the tiling of the plate, the tile loop with its questions, and the
// tile panel driven by a scripted user.
#include "exchange/FieldTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "exchange/ImportExportDispatcher.h"
#include "machining/TextObjectsToPaths.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/CurrentLayer.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Takes the lower-left corner first, then the upper-right one.
TWorldRect Plate(float x1, float y1, float x2, float y2) {
    TWorldRect r{};
    r.X1 = x1;
    r.Y1 = y1;
    r.X2 = x2;
    r.Y2 = y2;
    return r;
}

// ---- Tiling ---------------------------------------------------------------------------------

struct TilingCase {
    // The settings in the table are listed as width, height, overlap X, overlap Y and start
    // corner. The origins are the lower-left corners of the tiles in the order of output,
    // whichever corner the tiling starts from.
    const char* name;
    TWorldRect plate;
    TTileSettings settings;
    std::vector<std::pair<float, float>> origins;
};

class TilingTest : public ::testing::TestWithParam<TilingCase> {};

TEST_P(TilingTest, TilesComeInOutputOrder) {
    const TilingCase& c = GetParam();
    const std::vector<TTile> tiles = TilesOfPlate(c.plate, c.settings);
    std::vector<std::pair<float, float>> got;
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Numbers run from 1 without gaps in the order of output.
        EXPECT_EQ(tiles[i].Number, static_cast<int32_t>(i + 1));
        got.emplace_back(tiles[i].X, tiles[i].Y);
    }
    // Compares floats exactly, which holds because the table uses whole numbers that a float
    // represents exactly.
    EXPECT_EQ(got, c.origins);
}

// The step is tile size less overlap, here 100 - 10 = 90, and X runs fastest. A row goes on until
// a tile reaches beyond the plate's far edge: from 0 over 90 (ends at 190) to 180 (ends at 280,
// beyond 250). Starting at the top, the first Y is 150 - 100 = 50 and the next 50 - 90 = -40.
// Starting at the right, X goes 250 - 100 = 150, then 60, then -30. Ending exactly on the edge is
// not beyond it, so one more tile follows in the cases where that happens.
INSTANTIATE_TEST_SUITE_P(
    Table, TilingTest,
    ::testing::Values(
        TilingCase{"Corner3StartsLowerLeftAndGoesUp",
                   Plate(0, 0, 250, 150),
                   {100, 100, 10, 10, 3},
                   {{0, 0}, {90, 0}, {180, 0}, {0, 90}, {90, 90}, {180, 90}}},
        TilingCase{"Corner1StartsUpperLeftAndGoesDown",
                   Plate(0, 0, 250, 150),
                   {100, 100, 10, 10, 1},
                   {{0, 50}, {90, 50}, {180, 50}, {0, -40}, {90, -40}, {180, -40}}},
        TilingCase{"Corner2StartsUpperRightAndGoesLeft",
                   Plate(0, 0, 250, 150),
                   {100, 100, 10, 10, 2},
                   {{150, 50}, {60, 50}, {-30, 50}, {150, -40}, {60, -40}, {-30, -40}}},
        TilingCase{"Corner4StartsLowerRight",
                   Plate(0, 0, 250, 150),
                   {100, 100, 10, 10, 4},
                   {{150, 0}, {60, 0}, {-30, 0}, {150, 90}, {60, 90}, {-30, 90}}},
        // Without overlap a tile that only touches the plate's far edge still comes.
        TilingCase{"AnUnknownCornerCountsAsCorner1",
                   Plate(0, 0, 100, 100),
                   {100, 100, 0, 0, 9},
                   {{0, 0}, {100, 0}, {0, -100}, {100, -100}}},
        // A plate smaller than a tile: one tile, whichever way the row runs.
        TilingCase{"SmallPlateCorner1", Plate(0, 0, 80, 80), {100, 100, 10, 10, 1}, {{0, -20}}},
        TilingCase{"SmallPlateCorner2", Plate(0, 0, 80, 80), {100, 100, 10, 10, 2}, {{-20, -20}}},
        // An overlap of half the tile steps by half a tile.
        TilingCase{"HalfOverlapStepsHalfATile",
                   Plate(10, 20, 110, 70),
                   {50, 50, 25, 25, 3},
                   {{10, 20}, {35, 20}, {60, 20}, {85, 20}, {10, 45}, {35, 45}, {60, 45}, {85, 45}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sizes are limited before the overlaps, because an overlap may be at most half of the limited
// size. A width of 0 becomes 10, so the overlap of 50 falls to 5; with a height of 200 the overlap
// of 150 falls to 100. A negative overlap becomes 0.
TEST(TileSettingsTest, StoredValuesOutsideThePanelLimitsAreHeldToThem) {
    const struct {
        const char* what;
        TTileSettings stored, limited;
    } cases[] = {
        {"in range", {100, 200, 10, 20, 2}, {100, 200, 10, 20, 2}},
        {"no width, too much overlap", {0, 200, 50, 150, 1}, {10, 200, 5, 100, 1}},
        {"negative overlap, huge height", {100, 1e9f, -3, 5, 4}, {100, 9999.999f, 0, 5, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // LimitTileSettings changes its argument in place, so it works on a copy of the table's
        // entry.
        TTileSettings s = c.stored;
        LimitTileSettings(s);
        EXPECT_FLOAT_EQ(s.Width, c.limited.Width);
        EXPECT_FLOAT_EQ(s.Height, c.limited.Height);
        EXPECT_FLOAT_EQ(s.OverlapX, c.limited.OverlapX);
        EXPECT_FLOAT_EQ(s.OverlapY, c.limited.OverlapY);
        EXPECT_EQ(s.Corner, c.limited.Corner);
    }
}

// ---- The tile loop ------------------------------------------------------------------------------

// What "VekAR1.TMP" held at each quick export menu (one per exported tile).
std::vector<std::vector<TVectorRecord>>& Exported() {
    static std::vector<std::vector<TVectorRecord>> files;
    return files;
}
// Reads the file while the menu is up, because the next tile replaces its contents. Choice 0 then
// leaves the menu without exporting, and the tile loop goes on.
void CaptureAndCancel(TChoiceMenu& menu) {
    Exported().push_back(test::ReadRecordFile(platform::MapPath(WorkFolder + "VekAR1.TMP")));
    menu.Choice = 0;
}

// What the replaced panel hands back. It is global so that the seam, a lambda without captures,
// can reach it.
TTileSettings g_panelSettings;
bool g_panelShown = false;

// Runs the whole command with its panels replaced, leaving only the message boxes to be answered
// by each test. Exported then holds one entry for each tile that reached the export menu.
class FieldTilesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        Exported().clear();
        g_panelShown = false;
        // With the plate set below this gives six tiles in steps of 90: 1 to 3 from (0, 0), (90,
        // 0) and (180, 0), 4 to 6 above them from Y 90. The tests choose their squares by these
        // numbers.
        g_panelSettings = TTileSettings{100, 100, 10, 10, 3};
        RunExchangeMenuTestSeam = CaptureAndCancel;
        RunTilePanelTestSeam = [](TTileSettings& s) {
            g_panelShown = true;
            // Overwrites whatever settings the command passes in, so stored values cannot change
            // the tiling.
            s = g_panelSettings;
            return true;
        };
        // Confirms the layer choice and leaves the flags as they were passed.
        RunLayerChoicePanelHook = [](uint8_t, uint8_t (&)[kLayerFlagCount], int16_t, uint8_t, ShortString<255>&) {
            return true;
        };
        // Answers with tool 2 for whichever layer is asked about. A 0 would cancel the
        // calculation.
        AskToolForLayerTestSeam = [](const std::string&, const std::string&) { return int16_t{2}; };
        for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
        PlateRect = Plate(0, 0, 250, 150);
        SetOutputMode(1);
    }
    void TearDown() override {
        // Cleared before the base class takes down its folder, so that no replacement stays active
        // for another fixture.
        RunExchangeMenuTestSeam = nullptr;
        RunTilePanelTestSeam = nullptr;
        RunLayerChoicePanelHook = nullptr;
        AskToolForLayerTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Squares of side 20 at the given lower-left corners in layer 0.
    void DrawSquares(const std::vector<std::pair<float, float>>& corners) {
        std::vector<TVectorRecord> records;
        for (const auto& [x, y] : corners) {
            const std::vector<TVectorRecord> square = test::SquareContour(x, y, 20);
            records.insert(records.end(), square.begin(), square.end());
        }
        test::WriteRecordFile(Path("Layer0.TMP"), records);
        // The layer file was written directly, so the program's record counts have to be brought
        // up to date before the command uses them.
        UpdateLayerRecordCounts();
    }
    // The questions asked (tile numbers from the first line of message 1164, 0 for
    // message 29).
    static std::vector<int> Questions() {
        // Turns the boxes into a list of numbers in the order asked; {1, 0, 1} means tile 1, the
        // stop question, tile 1 again. Boxes with neither text are left out.
        std::vector<int> asked;
        for (const std::string& text : test::BoxTexts()) {
            const size_t mark = text.find("Nr. ");
            if (mark != std::string::npos)
                asked.push_back(std::stoi(text.substr(mark + 4)));
            else if (test::Contains(text, "abbrechen"))
                asked.push_back(0);
        }
        return asked;
    }
};

// The line and move records of a tile file lie in the tile, its lower-left corner at the
// origin; returns their bounding box.
std::pair<std::pair<float, float>, std::pair<float, float>> LineBounds(const std::vector<TVectorRecord>& records) {
    // Starts with reversed bounds so that the first matching record sets all four. Without a match
    // they stay reversed, which no expected value in the tests equals.
    float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
    for (const TVectorRecord& r : records) {
        // Other records may use X and Y for something else than a position and would spoil the
        // box.
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        const float x = r.X, y = r.Y;
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    return {{x1, y1}, {x2, y2}};
}

TEST_F(FieldTilesTest, EmptyTilesAreSkippedSilentlyAndKeepTheirNumbers) {
    // A square in tile 1 and one in tile 6 (from (180, 90)); tiles 2 to 5 stay empty.
    DrawSquares({{20, 20}, {200, 120}});
    // One yes for each tile with content. The empty tiles ask nothing, so they must not use up an
    // answer.
    script::PushBoxAnswer(platform::IDYES);
    script::PushBoxAnswer(platform::IDYES);
    ExportInFieldTiles();
    EXPECT_TRUE(g_panelShown);
    // The second square spans (200, 120) to (220, 140). Tile 3 ends at Y 100 and tile 5 at X 190,
    // so it lies in tile 6 alone.
    EXPECT_EQ(Questions(), (std::vector<int>{1, 6}));
    ASSERT_EQ(Exported().size(), 2u);
    const auto first = LineBounds(Exported()[0]);
    EXPECT_FLOAT_EQ(first.first.first, 20);
    EXPECT_FLOAT_EQ(first.first.second, 20);
    EXPECT_FLOAT_EQ(first.second.first, 40);
    EXPECT_FLOAT_EQ(first.second.second, 40);
    // Tile 6 shifted by its origin (180, 90).
    const auto sixth = LineBounds(Exported()[1]);
    // 200 - 180 = 20 and 120 - 90 = 30; the far corner (220, 140) becomes (40, 50).
    EXPECT_FLOAT_EQ(sixth.first.first, 20);
    EXPECT_FLOAT_EQ(sixth.first.second, 30);
    EXPECT_FLOAT_EQ(sixth.second.first, 40);
    EXPECT_FLOAT_EQ(sixth.second.second, 50);
    // The tiles' source does not outlive the command.
    EXPECT_FALSE(platform::FileExists(Path(kTileSourceFile)));
}

TEST_F(FieldTilesTest, AContourAcrossTheBorderIsCutIntoBothTiles) {
    // From x 80 to 100: in tile 1 (0 ... 100) whole, in tile 2 (90 ... 190) its right part.
    DrawSquares({{80, 20}});
    script::PushBoxAnswer(platform::IDYES);
    script::PushBoxAnswer(platform::IDYES);
    ExportInFieldTiles();
    EXPECT_EQ(Questions(), (std::vector<int>{1, 2}));
    ASSERT_EQ(Exported().size(), 2u);
    const auto second = LineBounds(Exported()[1]);
    // Tile 2 begins at X 90, so the part from 90 to 100 becomes 0 to 10. Y keeps its 20 to 40, as
    // the tile's origin has Y 0.
    EXPECT_FLOAT_EQ(second.first.first, 0);
    EXPECT_FLOAT_EQ(second.second.first, 10);
    EXPECT_FLOAT_EQ(second.first.second, 20);
    EXPECT_FLOAT_EQ(second.second.second, 40);
}

TEST_F(FieldTilesTest, NoThenYesToTheStopQuestionEndsTheTiles) {
    // One square each for tiles 1, 2 and 3, so that a loop which did not stop would go on to ask
    // about tile 3.
    DrawSquares({{20, 20}, {110, 20}, {200, 20}});
    // Tile 1: no, do not stop, asked again: yes. Tile 2: no, stop. Tile 3 is never asked.
    for (int answer : {platform::IDNO, platform::IDNO, platform::IDYES, platform::IDNO, platform::IDYES})
        script::PushBoxAnswer(answer);
    ExportInFieldTiles();
    EXPECT_EQ(Questions(), (std::vector<int>{1, 0, 1, 2, 0}));
    // Only tile 1 was exported, after its second question.
    EXPECT_EQ(Exported().size(), 1u);
}

// An export that uses the common scratch files (the NC output turns its path in
// "VekAR3.TMP") must not change what the later tiles are cut from.
TEST_F(FieldTilesTest, AnExportWritingTheScratchFilesLeavesTheLaterTilesWhole) {
    DrawSquares({{20, 20}, {110, 20}});
    // Captures the tile first and then overwrites "VekAR3.TMP" with a tiny square, as a real
    // export might. Were tile 2 cut from that file, its own square would be missing.
    RunExchangeMenuTestSeam = [](TChoiceMenu& menu) {
        CaptureAndCancel(menu);
        test::WriteRecordFile(platform::MapPath(WorkFolder + "VekAR3.TMP"), test::SquareContour(0, 0, 1));
    };
    script::PushBoxAnswer(platform::IDYES);
    script::PushBoxAnswer(platform::IDYES);
    ExportInFieldTiles();
    ASSERT_EQ(Exported().size(), 2u);
    const auto second = LineBounds(Exported()[1]);  // tile 2 from (90, 0)
    // The square at X 110 to 130 less the tile's origin 90.
    EXPECT_FLOAT_EQ(second.first.first, 20);
    EXPECT_FLOAT_EQ(second.second.first, 40);
}

TEST_F(FieldTilesTest, ACancelledCalculationShowsNoPanel) {
    DrawSquares({{20, 20}});
    // Tool 0 cancels the calculation, which comes before the panel; the panel must therefore not
    // appear.
    AskToolForLayerTestSeam = [](const std::string&, const std::string&) { return int16_t{0}; };
    ExportInFieldTiles();
    EXPECT_FALSE(g_panelShown);
    EXPECT_TRUE(Exported().empty());
    // The cancelled calculation leaves its code in a global, which is set back for the tests that
    // follow.
    CalcErrorCode = 0;
}

TEST_F(FieldTilesTest, ACancelledPanelExportsNothing) {
    DrawSquares({{20, 20}});
    RunTilePanelTestSeam = [](TTileSettings&) { return false; };
    ExportInFieldTiles();
    EXPECT_TRUE(Exported().empty());
    // Neither a tile question nor another message may appear after the cancel.
    EXPECT_TRUE(test::Boxes().empty());
}

// The layer choice is the first step of the command, so its cancel must also keep the panel away.
TEST_F(FieldTilesTest, ACancelledLayerChoiceEndsBeforeThePanel) {
    DrawSquares({{20, 20}});
    RunLayerChoicePanelHook = [](uint8_t, uint8_t (&)[kLayerFlagCount], int16_t, uint8_t, ShortString<255>&) {
        return false;
    };
    ExportInFieldTiles();
    EXPECT_FALSE(g_panelShown);
    EXPECT_TRUE(Exported().empty());
}

// ---- The panel ----------------------------------------------------------------------------------

class TilePanelTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        PlateRect = Plate(0, 0, 250, 150);
        EnsureFileExists(Path(kTileSourceFile));  // the overview draws it
    }
    // The stages are queued first, because RunTilePanel returns only once the panel is closed. A
    // stage left over means that the panel closed earlier than the script expected.
    bool Run(const std::vector<test::UserStage>& stages, TTileSettings& s) {
        MouseButtons = 0;
        test::QueueStages(stages);
        const bool ok = RunTilePanel(s);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return ok;
    }
    // Aims at the middle of the rectangle, so the click does not depend on its edges.
    static test::UserStage Click(const TScreenRect& r) { return test::ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2); }
    // A click on the value of row 0 ... 3.
    static test::UserStage ClickValue(int row) {
        const TTilePanelLayout l = TilePanelLayout();
        // The layout gives columns and rows of text cells, 8 wide and 16 high. The added 8 hits
        // the middle of the row, the added 20 a point inside the value. Row 0 is the width, row 2
        // the overlap X.
        return test::ClickAt(l.ValueColumn * 8 + 20, (l.FirstValueRow + row) * 16 + 8);
    }
};

TEST_F(TilePanelTest, OkKeepsTheCornerAndTheTypedValues) {
    const TTilePanelLayout l = TilePanelLayout();
    TTileSettings s{300, 300, 10, 10, 1};
    // Corner 3; then the width typed, Enter to the height, typed, Esc ends the editing.
    std::vector<test::UserStage> stages{Click(l.Corners[2]), ClickValue(0)};
    stages = test::Then(stages, test::Typed("120\r80"));
    // This Esc ends only the editing; the panel stays open for the click on OK.
    stages.push_back(test::Type(27));
    stages.push_back(Click(l.Ok));
    EXPECT_TRUE(Run(stages, s));
    EXPECT_EQ(s.Corner, 3);
    EXPECT_FLOAT_EQ(s.Width, 120);
    EXPECT_FLOAT_EQ(s.Height, 80);
    // Reads the store as well, since the panel both returns the values in s and saves them.
    const TTileSettings stored = ReadTileSettings();
    EXPECT_EQ(stored.Corner, 3);
    EXPECT_FLOAT_EQ(stored.Width, 120);
    EXPECT_FLOAT_EQ(stored.Height, 80);
}

TEST_F(TilePanelTest, TheValuesStayStoredAfterACancel) {
    const TTilePanelLayout l = TilePanelLayout();
    TTileSettings s{300, 300, 10, 10, 1};
    // Overlap X above half the width is held to it.
    std::vector<test::UserStage> stages{Click(l.Corners[3]), ClickValue(2)};
    // The width is 300, so the typed 400 is cut to 150.
    stages = test::Then(stages, test::Typed("400"));
    stages.push_back(test::Type(27));
    stages.push_back(Click(l.Cancel));
    // False tells the caller not to export. The corner and the overlap are stored all the same, so
    // the next opening can start from them.
    EXPECT_FALSE(Run(stages, s));
    const TTileSettings stored = ReadTileSettings();
    EXPECT_EQ(stored.Corner, 4);
    EXPECT_FLOAT_EQ(stored.OverlapX, 150);
}

TEST_F(TilePanelTest, TheRightButtonCancels) {
    TTileSettings s{300, 300, 10, 10, 2};
    // The click's position carries no meaning; the right button alone closes the panel.
    EXPECT_FALSE(Run({test::ClickAt(100, 300, script::Button::Right)}, s));
    // The corner passed in is stored even though nothing was edited.
    EXPECT_EQ(ReadTileSettings().Corner, 2);
}

}  // namespace
}  // namespace zevo
