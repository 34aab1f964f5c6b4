// The cell commands of the relief workspace: the display menu's settings and switches,
// the bridging of a box (row and column lines, the left border, rounding, empty ends),
// the rounding of a box with the 1 mm cylinder and the paste that carries heights back.
#include "relief/ReliefEditCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ReliefSections.h"
#include "drawing/ScriptedView.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

// ---- Display ----------------------------------------------------------------------------------

std::vector<int16_t>& Choices() {
    // The list outlives a single test because it is a function-local static, so SetUp has to empty
    // it or leftover picks would answer the next test's menu.
    static std::vector<int16_t> choices;
    return choices;
}
std::vector<TChoiceMenu>& MenusShown() {
    static std::vector<TChoiceMenu> menus;
    return menus;
}
// Stages queued while a menu item's own dialog follows.
std::function<void()>& AfterChoice() {
    static std::function<void()> after;
    return after;
}

// Stands in for the real menu. The copy is taken before Choice is set, so MenusShown keeps each
// menu as it was offered. An exhausted queue answers 0, the cancel choice, so a command that asks
// more often than expected is cancelled rather than left waiting.
void ScriptedMenu(TChoiceMenu& menu) {
    MenusShown().push_back(menu);
    menu.Choice = Choices().empty() ? 0 : Choices().front();
    if (!Choices().empty()) Choices().erase(Choices().begin());
    // Item 2 opens a contrast entry, so its keys are queued only once that item is picked. The
    // function is tested first because calling an empty std::function throws.
    if (menu.Choice == 2 && AfterChoice()) AfterChoice()();
}

class ReliefDisplayMenuTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        test::ScriptedViewTest::SetUp();
        Choices().clear();
        MenusShown().clear();
        AfterChoice() = nullptr;
        ReliefEditMenuTestSeam = ScriptedMenu;
    }
    void TearDown() override {
        // The seam is a global hook, so it is taken out again here; otherwise later tests in the
        // same program would still get the scripted menu.
        ReliefEditMenuTestSeam = nullptr;
        AfterChoice() = nullptr;
        test::ScriptedViewTest::TearDown();
    }
    TReliefDisplaySettings Settings() {
        TReliefDisplaySettings s{};
        ReadParamSection(kReliefDisplaySection, &s, sizeof s);
        return s;
    }
    // Reads the stored record first and changes two bytes of it, so the other settings in the
    // section are written back as they were read.
    void Store(uint8_t mode, uint8_t contrast) {
        TReliefDisplaySettings s = Settings();
        s.Bytes6[0] = mode;
        s.Bytes6[1] = contrast;
        WriteParamSection(kReliefDisplaySection, &s, sizeof s);
    }
};

TEST_F(ReliefDisplayMenuTest, PictureKindsAreStoredUntilOkOrCancel) {
    struct Case {
        const char* name;
        std::vector<int16_t> choices;
        const char* typed;  // the contrast entry of item 2
        uint8_t mode, contrast;
        bool redraw;
    };
    // Each case starts from mode 2 and contrast 3. Choices 7 and 0 both end the menu, and neither
    // takes back an earlier pick: {3, 0} still stores mode 3 and asks for a redraw. Escape in the
    // contrast entry changes nothing, so the result there is false.
    const Case cases[] = {
        {"standard, OK", {1, 7}, "", 1, 3, true},
        {"rendered, cancel", {3, 0}, "", 3, 3, true},
        {"contrast 4", {2, 7}, "4\r", 2, 4, true},
        {"contrast 1, then cancel", {2, 0}, "1\r", 2, 1, true},
        {"contrast cancelled", {2, 7}, "\x1B", 2, 3, false},
        {"OK at once", {7}, "", 2, 3, false},
        {"cancel at once", {0}, "", 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(2, 3);
        Choices() = c.choices;
        const std::string typed = c.typed;
        // The keys are captured by value because the function is kept in a static and can outlast
        // this pass of the loop.
        AfterChoice() = [typed] {
            std::vector<test::UserStage> stages;
            for (const char ch : typed) stages.push_back(test::Type(static_cast<uint8_t>(ch)));
            test::QueueStages(stages);
        };
        EXPECT_EQ(EditReliefDisplay(), c.redraw) << c.name;
        EXPECT_EQ(Settings().Bytes6[0], c.mode) << c.name;
        EXPECT_EQ(Settings().Bytes6[1], c.contrast) << c.name;
        // An empty queue proves the menu came back after each item until 7 or 0 was given.
        EXPECT_TRUE(Choices().empty()) << c.name;
        test::DrainScript();
    }
    // Item 2 shows the stored contrast.
    Store(1, 4);
    MenusShown().clear();
    Choices() = {0};
    EditReliefDisplay();
    ASSERT_EQ(MenusShown().size(), 1u);
    // The arrays count from 0 while choices count from 1, so Items[1] is item 2 and ItemStates[6]
    // belongs to item 7.
    EXPECT_EQ(MenusShown()[0].Items[1].str(), GetMessageText(kMsgContrastPicture, -20) + " = 4");
    EXPECT_EQ(MenusShown()[0].ItemStates[6], 33);
}

TEST_F(ReliefDisplayMenuTest, ObjectsAndClipboardAreSwitchedAndTheMenuShowsTheirState) {
    // Objects start switched on and the clipboard overlay off, so items 4 and 5 each have a
    // visible change to make. The object switch must reach both the layer's own entry and
    // ReliefObjectLayerVisible.
    ReliefObjectLayer = 4;
    LayerVisible[4] = 1;
    ReliefObjectLayerVisible = 1;
    ReliefStoreOverlay = false;
    Choices() = {4, 5, 7};
    EXPECT_TRUE(EditReliefDisplay());
    EXPECT_EQ(LayerVisible[4], 0);
    EXPECT_EQ(ReliefObjectLayerVisible, 0);
    EXPECT_FALSE(ReliefObjectOverlay);
    EXPECT_TRUE(ReliefStoreOverlay);
    // One menu is recorded for each of the choices 4, 5 and 7. The first shows the state before
    // any switching, the third the state after both switches.
    ASSERT_EQ(MenusShown().size(), 3u);
    EXPECT_EQ(MenusShown()[0].ItemPictures[3].str(), "Eingabe");
    EXPECT_EQ(MenusShown()[0].ItemStates[3], 5);
    EXPECT_EQ(MenusShown()[0].ItemPictures[4].str(), "Abbruch");
    EXPECT_EQ(MenusShown()[0].ItemStates[4], 3);
    EXPECT_EQ(MenusShown()[2].ItemPictures[3].str(), "Abbruch");
    EXPECT_EQ(MenusShown()[2].ItemStates[4], 6);
    // A second run switches the objects back on and leaves by cancel, which must not undo the
    // switch.
    Choices() = {4, 0};
    EditReliefDisplay();
    EXPECT_EQ(LayerVisible[4], 1);
    EXPECT_EQ(ReliefObjectLayerVisible, 1);
    EXPECT_TRUE(ReliefObjectOverlay);
    // The overlays are globals, so they are switched off again for the tests that follow.
    ReliefStoreOverlay = false;
    ReliefObjectOverlay = false;
}

TEST_F(ReliefDisplayMenuTest, TheCommandsAreEnteredUnderTheirCodes) {
    for (const int16_t code : {1115, 1718, 1749, 1709, 1783}) EXPECT_TRUE(HasReliefCommandRoutine(code)) << code;
}

// ---- Bridging ---------------------------------------------------------------------------------

class ReliefBridgeTest : public test::ScriptedViewTest {
protected:
    // Rows and columns differ in number so that a mix-up of the two shows in the results.
    static constexpr int kRows = 10, kColumns = 12;
    template <typename F>
    std::vector<int16_t> Cells(F height) {
        // Cells are laid out row by row, so cell (r, c) is found at r * kColumns + c.
        std::vector<int16_t> cells;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) cells.push_back(static_cast<int16_t>(height(r, c)));
        return cells;
    }
    void Write(const std::vector<int16_t>& cells) {
        test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(kRows, kColumns, -1000, 1000), cells);
    }
    std::vector<int16_t> Read() { return test::ReadReliefCells(Path("RELAR0.TMR")); }
    // X counts columns and Y counts rows, and both ends of the window belong to it.
    static bool In(const TReliefCellWindow& w, int r, int c) { return c >= w.X1 && c <= w.X2 && r >= w.Y1 && r <= w.Y2; }
};

// A linear relief with a bump over the cells the lines replace comes back linear: a tall
// box is bridged along its rows (its last column keeps its height), a wide one along its
// columns (its last row likewise).
TEST_F(ReliefBridgeTest, LinesAcrossTheShortSideRestoreALinearRelief) {
    struct Case {
        const char* name;
        TReliefCellWindow box;
        TReliefCellWindow bump;
        int (*height)(int, int);
    };
    // A line starts one cell before the box and ends on the box's last cell. In the tall box, row
    // lines run from column 2 (-10) to column 6 (30) in four steps of 10, giving 0, 10 and 20
    // between. The third box has no row above it, so its lines start at row 0 and the bump leaves
    // that row out.
    const Case cases[] = {
        {"tall box, rows", {3, 1, 6, 8}, {3, 1, 5, 8}, [](int, int c) { return 10 * c - 30; }},
        {"wide box, columns", {1, 2, 9, 5}, {1, 2, 9, 4}, [](int r, int) { return 7 * r; }},
        {"box at the top, columns", {2, 0, 8, 4}, {2, 1, 8, 3}, [](int r, int c) { return 5 * r + c; }},
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> linear = Cells(c.height);
        // The bump of 999 lies only on cells the lines must replace; the whole relief is compared
        // afterwards, so a change outside them fails too.
        Write(Cells([&](int r, int col) { return In(c.bump, r, col) ? 999 : c.height(r, col); }));
        BridgeReliefWindow(c.box);
        EXPECT_EQ(Read(), linear) << c.name;
    }
}

TEST_F(ReliefBridgeTest, ABoxAtTheLeftBorderStartsAtColumnZeroWhichStays) {
    Write(Cells([](int r, int c) { return r >= 2 && r <= 7 && c <= 2 ? 100 : 0; }));
    // Column 0 has no neighbour to its left, so it serves as the start of the line itself. Three
    // steps lead from 100 to the 0 in column 3.
    BridgeReliefWindow({0, 2, 3, 7});
    const std::vector<int16_t> cells = Read();
    for (int r = 2; r <= 7; ++r) {
        EXPECT_EQ(cells[r * kColumns + 0], 100) << r;
        EXPECT_EQ(cells[r * kColumns + 1], 67) << r;  // 100 - 100 / 3, rounded
        EXPECT_EQ(cells[r * kColumns + 2], 33) << r;
        EXPECT_EQ(cells[r * kColumns + 3], 0) << r;
    }
}

TEST_F(ReliefBridgeTest, SmallBoxesHalvesAndEmptyEnds) {
    // A box of one cell, and boxes whose lines are too short to have inner cells.
    const std::vector<int16_t> bumpy = Cells([](int r, int c) { return (r * 31 + c * 17) % 50; });
    // The lines run across the short side from the cell before the box to its last cell. With a
    // short side of one cell these two are neighbours, so nothing lies between them to fill.
    for (const TReliefCellWindow box : {TReliefCellWindow{4, 4, 4, 4}, TReliefCellWindow{3, 5, 7, 5},
                                        TReliefCellWindow{6, 2, 6, 3}}) {
        Write(bumpy);
        BridgeReliefWindow(box);
        EXPECT_EQ(Read(), bumpy) << box.X1 << " " << box.Y1 << " " << box.X2 << " " << box.Y2;
    }
    // Two-step lines: 1 -> 2 gives 1.5 (2), 0 -> 1 gives 0.5 (0), -3 -> 0 gives -1.5 (-2).
    Write(Cells([](int r, int c) {
        if (c == 2) return r == 1 ? 1 : (r == 2 ? 0 : -3);
        if (c == 4) return r == 1 ? 2 : (r == 2 ? 1 : 0);
        return 50;
    }));
    // Column 3 becomes the mean of columns 2 and 4. The halves go to the even number; rounding
    // them away from zero would give 1 instead of 0 in row 2.
    BridgeReliefWindow({3, 1, 4, 3});
    const std::vector<int16_t> cells = Read();
    EXPECT_EQ(cells[1 * kColumns + 3], 2);
    EXPECT_EQ(cells[2 * kColumns + 3], 0);
    EXPECT_EQ(cells[3 * kColumns + 3], -2);
    // A line from an empty cell is left alone.
    std::vector<int16_t> holed = Cells([](int, int c) { return 10 * c; });
    // Row 5 loses the start of its line, so its 500 must stay. Row 6 has the same bump but both
    // ends, 20 and 40, and so comes back as 30.
    holed[5 * kColumns + 2] = -32767;
    holed[5 * kColumns + 3] = 500;
    holed[6 * kColumns + 3] = 500;
    Write(holed);
    BridgeReliefWindow({3, 4, 4, 7});
    std::vector<int16_t> want = holed;
    want[6 * kColumns + 3] = 30;
    EXPECT_EQ(Read(), want);
}

TEST_F(ReliefBridgeTest, WithoutReliefDataMessageFortyTwo) {
    // The answer is queued before the call because the box is shown and answered inside it. No
    // relief has been written in this test.
    script::PushBoxAnswer(platform::IDOK);
    BridgeReliefBox();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -39));
}

// ---- Rounding ---------------------------------------------------------------------------------

class ReliefRoundingTest : public test::ScriptedViewTest {
protected:
    static constexpr int kN = 40;  // cells of 0.25 mm
    void Write(const std::vector<int16_t>& cells) {
        TReliefHeader h = test::Relief16Header(kN, kN, 0, 800);
        h.CellSizeX = h.CellSizeY = 0.25f;
        // A cell's height is OriginZ plus raw times the Z step, so raw values here count up from
        // -2.5 mm.
        h.OriginZ = -2.5f;
        test::WriteReliefFile(Path("RELAR0.TMR"), h, cells);
    }
    std::vector<int16_t> Read() { return test::ReadReliefCells(Path("RELAR0.TMR")); }
};

TEST_F(ReliefRoundingTest, AFlatBoxStaysAsItIs) {
    std::vector<int16_t> cells(kN * kN, 500);
    // Row 0 is five cells, 1.25 mm, from the box, which is more than half the 2 mm tool, so the
    // higher row must not lift cells inside.
    for (int i = 0; i < kN; ++i) cells[i] = 800;  // the top row higher, outside the box
    Write(cells);
    RoundReliefWindow({5, 5, 30, 30});
    EXPECT_EQ(Read(), cells);
    EXPECT_EQ(CalcErrorCode, 0);
}

// A groove one cell wide (0.25 mm, narrower than the 2 mm tool) through the box is filled
// over the whole box, its last column included; outside the box it stays.
TEST_F(ReliefRoundingTest, ANarrowGrooveInTheBoxIsFilled) {
    std::vector<int16_t> cells(kN * kN, 600);
    for (int c = 0; c < kN; ++c) cells[20 * kN + c] = 100;
    Write(cells);
    // Both ends are inclusive: columns 10 to 30 and rows 12 to 28, with the groove in row 20
    // crossing the box from side to side.
    const TReliefCellWindow box{10, 12, 30, 28};
    RoundReliefWindow(box);
    const std::vector<int16_t> after = Read();
    for (int c = 0; c < kN; ++c) {
        const bool inside = c >= box.X1 && c <= box.X2;
        EXPECT_EQ(after[20 * kN + c], inside ? 600 : 100) << c;
    }
    EXPECT_EQ(after[12 * kN + 10], 600);
    // The groove remains outside the box, so the lowest raw value in the header must still be 100.
    EXPECT_EQ(test::ReadHeaderBytes(Path("RELAR0.TMR")).MinRaw, 100);
}

TEST_F(ReliefRoundingTest, ThePasteCarriesHeightsAndKeepsEmptyCells) {
    std::vector<int16_t> target(kN * kN, 200);
    // This cell lies in the middle of the pasted area, where a plain overwrite would fill it.
    target[3 * kN + 4] = -32767;
    Write(target);
    // The source: 3 x 3 cells at raw 10 over OriginZ -1.0 at Z step 0.02 (height -0.8,
    // raw 170 of the target).
    TReliefHeader s = test::Relief16Header(3, 3, 0, 10);
    // Step and origin both differ from the target's, so copying raw values would leave 10. The
    // height is -1.0 + 10 * 0.02 = -0.8, and (-0.8 + 2.5) / 0.01 gives 170.
    s.ZStep = 0.02f;
    s.OriginZ = -1.0f;
    test::WriteReliefFile(Path("PIECE.TMR"), s, std::vector<int16_t>(9, 10));
    // The box spans 4 x 4 cells but the piece has 3 x 3, so row 5 and column 6 of the target keep
    // their 200.
    PasteReliefBox(Path("RELAR0.TMR"), Path("PIECE.TMR"), {3, 2, 6, 5});
    const std::vector<int16_t> after = Read();
    for (int r = 0; r < kN; ++r)
        for (int c = 0; c < kN; ++c) {
            int want = (r >= 2 && r <= 4 && c >= 3 && c <= 5) ? 170 : 200;
            if (r == 3 && c == 4) want = -32767;
            EXPECT_EQ(after[r * kN + c], want) << r << " " << c;
        }
}

TEST_F(ReliefRoundingTest, WithoutReliefDataMessageFortyTwo) {
    // As with bridging, the answer must be waiting before the command runs, and the missing relief
    // is reported with the same message.
    script::PushBoxAnswer(platform::IDOK);
    RoundReliefBoxWithTool();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -39));
}

}  // namespace
}  // namespace zevo
