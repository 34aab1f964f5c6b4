/*
 * Tests the popup panels: the screen saved beneath them, the table of repaint routines, the
 * standard panels and their buttons, dragging, views inside panels, and the pointer tracking the
 * dialogs run on. The screen is filled with a pattern that depends on the position, so a strip
 * that was not put back, or was put back in the wrong place, shows as changed pixels. Mouse and
 * keyboard input is scripted and taken in by the same calls the program uses. Panels drawn over
 * each other are closed newest first, because a save-under holds the picture of the panel beneath
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/DialogLayout.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

using test::MoveTo;
using test::Release;

uint32_t Pattern(int x, int y) { return test::PatternColour(x, y); }

// Repaint routines are plain functions without an argument, so they can report their calls only
// through variables at file level.
int g_repaints[3] = {};
std::vector<int> g_repaintOrder;

class PanelsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Some tests leave an entry in the repaint table on purpose, and others rely on getting
        // slot 0. The table is therefore emptied before each test.
        ResetPanels();
        test::SetUpDialogScreen();
        g_repaintOrder.clear();
        for (int& n : g_repaints) n = 0;
    }

    void FillPattern() { test::FillPattern(); }

    uint32_t Pixel(int x, int y) { return platform::GetPixelValue(DrawDC, x, y); }

    // Pixels that are no longer the background pattern.
    std::vector<std::pair<int, int>> Changed() {
        // Compares the whole window with the pattern. An empty result means that everything drawn
        // since has been put back.
        std::vector<std::pair<int, int>> changed;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Pixel(x, y) != Pattern(x, y)) changed.emplace_back(x, y);
        return changed;
    }

    // Opens a panel with a face and a caption.
    void OpenFacedPanel(TPopupPanel& panel, int x1, int y1, int x2, int y2, int16_t rows) {
        panel.X1 = static_cast<int16_t>(x1);
        panel.Y1 = static_cast<int16_t>(y1);
        panel.X2 = static_cast<int16_t>(x2);
        panel.Y2 = static_cast<int16_t>(y2);
        panel.Rows = rows;
        // The panel has to be opened before its face is drawn: opening copies the screen beneath
        // it, and a face drawn earlier would become part of that copy.
        OpenPanel(panel);
        DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, "Panel", 1);
    }
};

// ---- Save-under ----------------------------------------------------------------------------------

TEST_F(PanelsTest, ClosedPanelRestoresTheScreenBitForBit) {
    TPopupPanel panel;
    OpenFacedPanel(panel, 100, 200, 300, 263, 4);
    ASSERT_NE(panel.SavedScreen, nullptr);
    // The text starts 8 pixels right of X1 and 38 pixels below Y1.
    EXPECT_EQ(panel.TextX, 108);
    EXPECT_EQ(panel.TextY, 238);
    EXPECT_EQ(Pixel(200, 240), kGreyFaceColour);
    ClosePanel(panel);
    EXPECT_EQ(panel.SavedScreen, nullptr);
    EXPECT_TRUE(Changed().empty());
    ClosePanel(panel);  // closing twice is harmless
    EXPECT_TRUE(Changed().empty());
}

TEST_F(PanelsTest, SaveUnderStartsOnePixelOutsideExceptAtZero) {
    struct Case {
        int16_t x1, x2, y1, rows;
        int width, height;
    } cases[] = {
        {10, 50, 20, 2, 42, 33},  // columns 9 ... 50, rows 19 ... 51
        {0, 50, 20, 2, 51, 33},   // columns 0 ... 50
        {10, 50, 0, 2, 42, 33},   // rows 0 ... 32
        {0, 0, 0, 1, 1, 17},
    };
    for (const Case& c : cases) {
        platform::Bitmap* bitmap = nullptr;
        // The height is 16 * Rows + 1 in each case: at y1 = 20 the extra row lies above the panel,
        // at y1 = 0 it lies below. The width follows the columns actually taken, so it grows from
        // 42 to 51 when x1 is 0 and x2 stays 50.
        SaveUnderPanel(c.x1, c.x2, c.y1, c.rows, bitmap);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(platform::BitmapWidth(bitmap), c.width) << c.x1 << "," << c.y1;
        EXPECT_EQ(platform::BitmapHeight(bitmap), c.height) << c.x1 << "," << c.y1;
        // Restoring takes the panel's own corner, not that of the copy, and works out the
        // one-pixel offset again. It also sets the caller's pointer to null.
        RestoreUnderPanel(c.x1, c.y1, bitmap);
        EXPECT_EQ(bitmap, nullptr);
    }
}

TEST_F(PanelsTest, PanelAtTheWindowCornerRestoresFromZero) {
    TPopupPanel panel;
    // There is no pixel outside the corner, so saving and restoring must both leave out the offset
    // of one; if only one of them did, the picture would come back shifted.
    OpenFacedPanel(panel, 0, 0, 120, 47, 3);
    ClosePanel(panel);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(PanelsTest, SaveUnderFollowsRowsNotTheBottomEdge) {
    TPopupPanel panel;
    OpenFacedPanel(panel, 100, 100, 300, 160, 1);  // the save-under covers rows 99 ... 115
    ClosePanel(panel);
    EXPECT_EQ(Pixel(200, 115), Pattern(200, 115));
    EXPECT_EQ(Pixel(200, 140), kGreyFaceColour);  // left on the screen
    EXPECT_EQ(Pixel(100, 160), 0x000000u);
    EXPECT_EQ(Pixel(99, 99), Pattern(99, 99));
    EXPECT_EQ(Pixel(99, 140), Pattern(99, 140));  // outside the panel: never touched
}

// A press the program took inside a panel (its OK, a row, a field) is the panel's own: when
// the panel closes, the button reads up at once and its release, when it comes, is only a
// pointer move. A press outside the panel and its save-under stays down for what lies
// beneath.
TEST_F(PanelsTest, APressInsideAClosingPanelReachesNothingBeneathIt) {
    script::SetDeliverOnWait(false);
    const struct {
        int x, y;
        bool inside;
    } cases[] = {
        {200, 230, true}, {100, 200, true}, {300, 264, true},  // the save-under's last row
        {99, 230, false}, {301, 230, false}, {200, 265, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // All sides of the box count as inside: columns 100 and 300, and rows down to 200 + 4 * 16
        // = 264. The three outside cases lie one pixel further.
        TPopupPanel panel;
        OpenFacedPanel(panel, 100, 200, 300, 263, 4);  // the save-under reaches row 264
        script::MouseDown(Button::Left, c.x, c.y);
        // The program has to have taken the press before the panel closes; only then is it a press
        // that belongs to the panel.
        PollMouseButtons();
        ASSERT_EQ(GetMouseButtons(), kMouseLeft);
        ClosePanel(panel);
        EXPECT_EQ(GetMouseButtons(), c.inside ? 0 : kMouseLeft);
        script::MouseUp(Button::Left, c.x, c.y);
        int releases = 0;
        platform::Message msg;
        // Empties the queue and counts the button releases. After a press inside the panel the
        // release must not appear here as one.
        while (platform::PeekMessage(msg)) {
            if (msg.message == platform::WM_LBUTTONUP) ++releases;
            platform::DispatchMessage(msg);
        }
        EXPECT_EQ(releases, c.inside ? 0 : 1);
        // In both cases the button reads up at the end, so nothing stays held down for the code
        // that runs next.
        EXPECT_EQ(GetMouseButtons(), 0);
    }
}

TEST_F(PanelsTest, OpenPanelClampsTheRectangleToTheWindow) {
    TPopupPanel panel;
    panel.X1 = -30;
    panel.Y1 = -7;
    panel.X2 = 5000;
    panel.Y2 = 900;
    panel.Rows = 2;
    OpenPanel(panel);
    // The negative corner becomes 0 and the far one the last column and row. These changed values
    // are what the caller has to draw with.
    EXPECT_EQ(panel.X1, 0);
    EXPECT_EQ(panel.Y1, 0);
    EXPECT_EQ(panel.X2, ScreenWidth);
    EXPECT_EQ(panel.Y2, ScreenHeight);
    // A slot of -1 marks a panel that has no entry in the repaint table.
    EXPECT_EQ(panel.PanelSlot, -1);
    ClosePanel(panel);
}

// ---- Repaint table ---------------------------------------------------------------------------

void RepaintA() {
    ++g_repaints[0];
    g_repaintOrder.push_back(0);
}
void RepaintB() {
    ++g_repaints[1];
    g_repaintOrder.push_back(1);
}
void RepaintC() {
    ++g_repaints[2];
    g_repaintOrder.push_back(2);
}

TEST_F(PanelsTest, SeventeenthPanelIsOpenedWithoutARepaintRoutine) {
    // One more panel than the table has entries. No faces are drawn, so the order in which these
    // overlapping panels are closed cannot change the screen.
    TPopupPanel panels[17];
    for (int i = 0; i < 16; ++i) {
        panels[i].X1 = static_cast<int16_t>(10 * i);
        panels[i].X2 = static_cast<int16_t>(10 * i + 40);
        panels[i].Y1 = 100;
        panels[i].Y2 = 131;
        panels[i].Rows = 2;
        OpenPanelWithCallback(RepaintA, panels[i]);
        EXPECT_EQ(panels[i].PanelSlot, i);
    }
    EXPECT_EQ(CalcErrorCode, 0);
    // The entry holds its own copy of the panel's place, here 10 * 5 = 50, so it has to be updated
    // whenever the panel moves.
    EXPECT_EQ(PanelRepaintTable[5].X1, 50);
    EXPECT_EQ(PanelRepaintTable[5].X2, 90);
    EXPECT_EQ(PanelRepaintTable[5].Y1, 100);
    EXPECT_EQ(PanelRepaintTable[5].Rows, 2);

    panels[16].X1 = 500;
    panels[16].X2 = 600;
    panels[16].Y1 = 300;
    panels[16].Y2 = 331;
    panels[16].Rows = 2;
    OpenPanelWithCallback(RepaintB, panels[16]);
    EXPECT_EQ(panels[16].PanelSlot, -1);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_NE(panels[16].SavedScreen, nullptr) << "the panel is opened all the same";
    // The panel that found no room has not replaced an entry: RepaintB appears nowhere in the
    // table.
    for (const TPanelRepaintEntry& entry : PanelRepaintTable) EXPECT_EQ(entry.Repaint, RepaintA);

    // A freed entry is the first one taken again.
    CalcErrorCode = 0;
    ClosePanelWithCallback(panels[3]);
    EXPECT_EQ(PanelRepaintTable[3].Repaint, nullptr);
    EXPECT_EQ(panels[3].PanelSlot, -1);
    // Panel 16 is still open from the failed attempt and has to be closed first, or its save-under
    // would be replaced while still in use.
    ClosePanelWithCallback(panels[16]);
    OpenPanelWithCallback(RepaintB, panels[16]);
    EXPECT_EQ(panels[16].PanelSlot, 3);
    EXPECT_EQ(CalcErrorCode, 0);
    // Panel 3 is closed for a second time here. It no longer has a slot, while entry 3 now belongs
    // to panel 16, which is closed after the loop.
    for (int i = 15; i >= 0; --i) ClosePanelWithCallback(panels[i]);
    ClosePanelWithCallback(panels[16]);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(PanelsTest, NoRoutineMeansNoEntryAndAnError) {
    TPopupPanel panel;
    panel.X1 = 10;
    panel.X2 = 50;
    panel.Y1 = 10;
    panel.Y2 = 40;
    panel.Rows = 2;
    // A null routine is treated like a full table: the error code is set and no entry is taken,
    // but the screen beneath is saved and the panel can be used.
    OpenPanelWithCallback(nullptr, panel);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(panel.PanelSlot, -1);
    EXPECT_NE(panel.SavedScreen, nullptr);
    for (const TPanelRepaintEntry& entry : PanelRepaintTable) EXPECT_EQ(entry.Repaint, nullptr);
    ClosePanelWithCallback(panel);
}

TEST_F(PanelsTest, ClosingAClosedRegisteredPanelKeepsItsEntry) {
    TPopupPanel panel;
    panel.X1 = 10;
    panel.X2 = 50;
    panel.Y1 = 10;
    panel.Y2 = 40;
    panel.Rows = 2;
    OpenPanelWithCallback(RepaintA, panel);
    // ClosePanel gives the saved screen back but does not touch the table. The following
    // ClosePanelWithCallback sees a closed panel and does nothing, so the entry stays. A
    // registered panel therefore has to be closed with ClosePanelWithCallback from the start.
    ClosePanel(panel);  // closed without freeing its entry
    ClosePanelWithCallback(panel);
    EXPECT_EQ(PanelRepaintTable[0].Repaint, RepaintA);
    EXPECT_EQ(panel.PanelSlot, 0);
}

TEST_F(PanelsTest, WindowRepaintCallsThePanelsItTouchesInTableOrder) {
    TPopupPanel a, b, c;
    const auto place = [](TPopupPanel& p, int x1, int y1) {
        p.X1 = static_cast<int16_t>(x1);
        p.X2 = static_cast<int16_t>(x1 + 100);
        p.Y1 = static_cast<int16_t>(y1);
        p.Y2 = static_cast<int16_t>(y1 + 47);
        p.Rows = 3;
    };
    // Panel a lies to the right of b but is opened first. This separates the order of the table
    // from the order on the screen.
    place(a, 500, 100);
    place(b, 100, 100);
    place(c, 100, 400);
    OpenPanelWithCallback(RepaintA, a);
    OpenPanelWithCallback(RepaintB, b);
    OpenPanelWithCallback(RepaintC, c);

    ViewMode = 0;
    // The panels' dispatch is installed as the whole repaint handler, so the recorded calls come
    // from it alone.
    RepaintHandler = DispatchPanelRepaints;
    // Rows 120 to 130 cross a and b, but not c, which starts at row 400.
    platform::InvalidateRect(platform::PixelRect{150, 120, 560, 130});
    PumpMessages();
    EXPECT_EQ(g_repaintOrder, std::vector<int>({0, 1}));

    // The entry's rectangle reaches Y1 + 16 Rows (448), one row below the panel's Y2.
    g_repaintOrder.clear();
    platform::InvalidateRect(platform::PixelRect{100, 447, 200, 460});
    PumpMessages();
    EXPECT_EQ(g_repaintOrder, std::vector<int>({2}));

    // An area that only touches an entry's edge is not enough: the overlap is strict.
    g_repaintOrder.clear();
    // Set directly, without a repaint message, to give exact edges: panel c covers columns 100 to
    // 200 and rows 400 to 448, so this area shares only its corner (200, 448).
    UpdateRect = TUpdateRect{200, 448, 300, 460};
    DispatchPanelRepaints();
    EXPECT_TRUE(g_repaintOrder.empty());
    for (TPopupPanel* p : {&c, &b, &a}) ClosePanelWithCallback(*p);
}

// A repaint of the whole window draws a new screen beneath the panels (as after a resize):
// a panel closed after it puts back the new screen. A repaint of a part of the panel keeps
// the save-under it had.
void FillPanelBox() { FillRectangleRgb(100, 100, 200, 147, platform::MakeColour(200, 0, 0)); }
void DrawNewScreen() {
    FillRectangleRgb(0, 0, kWidth - 1, kHeight - 1, platform::MakeColour(0, 90, 180));
    // The panels come after the new ground, since drawing them first would cover them. Called
    // without an argument, the dispatch also takes it that the screen beneath the panels was drawn
    // anew; the form with false says the opposite.
    DispatchPanelRepaints();
}

TEST_F(PanelsTest, APanelClosedAfterAWholeRepaintPutsBackTheNewScreen) {
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "the whole window" : "a part of the panel");
        FillPattern();
        TPopupPanel panel;
        panel.X1 = 100;
        panel.X2 = 200;
        panel.Y1 = 100;
        panel.Y2 = 147;
        panel.Rows = 3;
        OpenPanelWithCallback(FillPanelBox, panel);
        FillPanelBox();
        ViewMode = 0;
        RepaintHandler = DrawNewScreen;
        // The right and bottom edges of this rectangle lie outside the area, so the whole window
        // is given by its full width and height instead of by the last column and row.
        platform::InvalidateRect(whole ? platform::PixelRect{0, 0, kWidth, kHeight} : platform::PixelRect{120, 110, 140, 130});
        PumpMessages();
        // (5, 5) lies away from the panel, so after a whole repaint it shows the new ground
        // colour.
        const uint32_t background = Pixel(5, 5);
        ClosePanelWithCallback(panel);
        if (whole) {
            EXPECT_NE(background, Pattern(5, 5));
            // The samples start at 99, in the extra row and column of the save-under, and go down
            // to row 147, the panel's last.
            for (int y = 99; y <= 147; y += 8)
                for (int x = 99; x <= 200; x += 9) EXPECT_EQ(Pixel(x, y), background) << x << "," << y;
        } else {
            for (int y = 99; y <= 147; y += 8)
                for (int x = 99; x <= 200; x += 9) EXPECT_EQ(Pixel(x, y), Pattern(x, y)) << x << "," << y;
        }
    }
}

// A panel without a repaint routine (a form, whose loop draws it again when it sees the
// repaint) takes its save-under anew as well: alone, and opened over a panel with a routine,
// where its save-under then holds that panel as the routine drew it again.
TEST_F(PanelsTest, APanelWithoutARoutineClosedAfterAWholeRepaintPutsBackTheNewScreen) {
    for (const bool overARoutinePanel : {false, true}) {
        SCOPED_TRACE(overARoutinePanel ? "over a panel with a routine" : "alone");
        FillPattern();
        TPopupPanel below;
        below.X1 = 100;
        below.X2 = 200;
        below.Y1 = 100;
        below.Y2 = 147;
        below.Rows = 3;
        if (overARoutinePanel) {
            OpenPanelWithCallback(FillPanelBox, below);
            FillPanelBox();
        }
        // The second panel overlaps the first in columns 150 to 200 and rows 120 to 147, so its
        // save-under must hold both the new ground and a part of the other panel's new picture.
        TPopupPanel plain;
        plain.X1 = 150;
        plain.X2 = 260;
        plain.Y1 = 120;
        plain.Y2 = 170;
        plain.Rows = 4;
        OpenPanel(plain);
        FillRectangleRgb(150, 120, 260, 170, platform::MakeColour(0, 200, 0));
        ViewMode = 0;
        RepaintHandler = DrawNewScreen;
        platform::InvalidateRect(platform::PixelRect{0, 0, kWidth, kHeight});
        PumpMessages();
        // (110, 110) lies in the lower panel but outside the upper one, so it gives the lower
        // panel's colour. When the upper panel is alone, this value is not used.
        const uint32_t background = Pixel(5, 5), box = Pixel(110, 110);
        EXPECT_NE(background, Pattern(5, 5));
        // The first pixel of the area that is not as expected, "" when all are.
        const auto firstWrong = [&](int x1, int y1, int x2, int y2, bool boxShown) -> std::string {
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x) {
                    const bool onBox = boxShown && x >= 100 && x <= 200 && y >= 100 && y <= 147;
                    if (Pixel(x, y) != (onBox ? box : background)) return std::to_string(x) + "," + std::to_string(y);
                }
            return "";
        };
        ClosePanel(plain);
        // The checked area is the whole save-under: it starts one pixel outside the panel and ends
        // at row 120 + 4 * 16 - 1 = 183, below the panel's Y2 of 170.
        EXPECT_EQ(firstWrong(149, 119, 260, 183, overARoutinePanel), "");
        if (overARoutinePanel) {
            // Closed second, because its picture had just been put back by the upper panel. The
            // opposite order would bring parts of it back onto the screen.
            ClosePanelWithCallback(below);
            EXPECT_EQ(firstWrong(99, 99, 200, 147, false), "");
        }
    }
}

// A repaint that left the window beneath the panels as it was (a mode that draws no view)
// keeps their save-unders, though the panels on the screen are all in its update area:
// closed, they put back what was there before they opened, not their own pictures.
TEST_F(PanelsTest, ARepaintThatDrewNothingBeneathThePanelsKeepsTheirSaveUnders) {
    FillPattern();
    TPopupPanel drawn, plain;
    drawn.X1 = 100, drawn.X2 = 200, drawn.Y1 = 100, drawn.Y2 = 147, drawn.Rows = 3;
    plain.X1 = 150, plain.X2 = 260, plain.Y1 = 120, plain.Y2 = 170, plain.Rows = 4;
    OpenPanelWithCallback(FillPanelBox, drawn);
    FillPanelBox();
    OpenPanel(plain);
    FillRectangleRgb(150, 120, 260, 170, platform::MakeColour(0, 200, 0));
    ViewMode = 0;
    // Passes false to say that the handler drew nothing beneath the panels. The routines are still
    // to be called, but no save-under may be taken anew.
    RepaintHandler = [] { DispatchPanelRepaints(false); };
    platform::InvalidateRect(platform::PixelRect{0, 0, kWidth, kHeight});
    PumpMessages();
    ClosePanel(plain);
    ClosePanelWithCallback(drawn);
    const std::vector<std::pair<int, int>> changed = Changed();
    // The message is put together only when the expectation fails, so the first element is not
    // read from an empty list.
    EXPECT_TRUE(changed.empty()) << changed.size() << " pixels changed, the first at " << changed[0].first << ","
                                 << changed[0].second;
}

// ---- Standard panels -----------------------------------------------------------------------------

TEST_F(PanelsTest, StandardPanelsAndTheirPlaces) {
    TPopupPanel top;
    top.Rows = 3;
    OpenTopPanel(top, 300, "Oben");
    EXPECT_EQ(top.X1, 0);
    EXPECT_EQ(top.Y1, 0);
    EXPECT_EQ(top.X2, 300);
    // Y2 follows from the rows: 3 * 16 - 1 = 47. OpenTopPanel also marks the panel as aligned to
    // cells, which changes how it is dragged.
    EXPECT_EQ(top.Y2, 47);
    EXPECT_EQ(top.CellAligned, 1);
    EXPECT_EQ(Pixel(150, 40), 0xFFFFFFu) << "the white field below the caption";
    EXPECT_EQ(Pixel(150, 27), kGreyFaceColour);
    ClosePanel(top);

    TPopupPanel side;
    side.Rows = 4;
    OpenSidePanel(side, "");
    // The side panel takes the last 176 columns of the window and starts at row 68; four rows of
    // 16 pixels end at 68 + 64 - 1 = 131.
    EXPECT_EQ(side.X1, 848);
    EXPECT_EQ(side.Y1, 68);
    EXPECT_EQ(side.X2, 1023);
    EXPECT_EQ(side.Y2, 131);
    EXPECT_EQ(Pixel(900, 74), 0xFFFFFFu) << "without a caption the field starts 4 pixels in";
    ClosePanel(side);

    TPopupPanel info;
    OpenInfoPanel(info);
    EXPECT_EQ(info.Rows, 10);
    EXPECT_EQ(info.X2, 416);
    EXPECT_EQ(info.Y2, 159);
    ClosePanel(info);

    TPopupPanel dialog;
    TScreenRect cancel, ok;
    // Position and size are given in character cells: row 3 starts at 48, 40 columns are 320
    // pixels, and five rows end at 48 + 80 - 1 = 127.
    OpenDialogPanel(dialog, 3, 40, 5, "Dialog", cancel, ok);
    EXPECT_EQ(dialog.X1, 0);
    EXPECT_EQ(dialog.Y1, 48);
    EXPECT_EQ(dialog.X2, 320);
    EXPECT_EQ(dialog.Y2, 127);
    // The unary plus hands EXPECT_EQ a promoted copy of the field instead of a reference to it.
    EXPECT_EQ(+cancel.Visible, 1);
    // Buttons are placed from the right: 320 - 4 - 22 = 294 for the cancel button, and OK another
    // 22 pixels to the left at 272.
    EXPECT_EQ(+cancel.X1, 294);
    EXPECT_EQ(+cancel.Y1, 52);
    EXPECT_EQ(+cancel.X2, 316);
    EXPECT_EQ(+ok.X1, 272);
    ClosePanel(dialog);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(PanelsTest, ViewOverlayCoversTheGraphicsView) {
    OpenViewOverlayPanel();
    ASSERT_NE(ViewOverlayPanel, nullptr);
    EXPECT_EQ(ViewOverlayPanel->X1, 0);
    // Ends one column before the side panel's 848.
    EXPECT_EQ(ViewOverlayPanel->X2, 847);
    EXPECT_EQ(ViewOverlayPanel->Y1, 52);
    EXPECT_EQ(ViewOverlayPanel->Y2, 767);
    EXPECT_EQ(ViewOverlayPanel->Rows, 45);  // 715 / 16 rounded up
    FillRectangleRgb(0, 52, 847, 767, 0x123456);
    // Closing puts the screen back, and freeing then removes the panel object and clears the
    // pointer. The saved screen has to be used before the object goes.
    CloseViewOverlayPanel();
    FreeViewOverlayPanel();
    EXPECT_EQ(ViewOverlayPanel, nullptr);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(PanelsTest, ScreenCentreInWholeCells) {
    int16_t x = 0, y = 0;
    // 63 * 8 = 504 and 23 * 16 = 368 are the last cell corners that do not lie beyond the centre.
    GetScreenCentre(x, y);
    EXPECT_EQ(x, 504);  // 511 rounded down to 8
    EXPECT_EQ(y, 368);  // 383 rounded down to 16
}

// ---- Buttons and click tests -----------------------------------------------------------------------

TEST_F(PanelsTest, InvisibleBitmapButtonKeepsItsPlace) {
    // The first field is the visible flag. With 0 the call neither draws nor writes a new place,
    // so the old coordinates stay.
    TScreenRect button{0, 1, 2, 3, 4};
    MakeBitmapButton(button, 100, 100, "OK");
    EXPECT_EQ(+button.X1, 1);
    EXPECT_EQ(+button.Y2, 4);
    EXPECT_TRUE(Changed().empty());

    // Unlike MakeBitmapButton, this call sets the visible flag itself, so it works on the button
    // left invisible above.
    MakeCancelButton(100, 100, button);
    EXPECT_EQ(+button.Visible, 1);
    EXPECT_EQ(+button.X1, 100);
    EXPECT_EQ(+button.Y1, 100);
    EXPECT_EQ(+button.X2, 122);
    EXPECT_EQ(+button.Y2, 122);
}

TEST_F(PanelsTest, FileDialogCaptionPlacesOnlyTheVisibleButtons) {
    TScreenRect help, open, saveAs, ok, cancel;
    open.Visible = 1;
    cancel.Visible = 1;
    // The caller sets the visible flags beforehand, and the routine fills in the places only for
    // those buttons.
    DrawFileDialogCaption(100, 100, 500, 300, "Datei", 1, help, open, saveAs, ok, cancel);
    EXPECT_EQ(+cancel.X1, 474);
    EXPECT_EQ(+cancel.Y1, 104);
    // The places are fixed: 474 - 3 * 22 = 408. The two buttons between open and cancel keep their
    // room although they are invisible.
    EXPECT_EQ(+open.X1, 408);
    EXPECT_EQ(+ok.X1, 0);
    EXPECT_EQ(+saveAs.X1, 0);
    EXPECT_EQ(+help.X1, 0);
}

// ---- Captions told to the layout check -----------------------------------------------------------

std::vector<TDialogLayout> g_laidOut;

// Adds a recorder to the panel tests: while one of these tests runs, each layout that a drawing
// routine reports is copied to g_laidOut.
class PanelCaptionTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        // The list is emptied after the base set-up and before the recorder is installed, so it
        // holds only what the test body draws.
        g_laidOut.clear();
        DialogLaidOutTestSeam = [](const TDialogLayout& layout) { g_laidOut.push_back(layout); };
    }
    void TearDown() override {
        // The recorder is a global and is removed before the base clean-up, or the tests that
        // follow would go on adding to the list.
        DialogLaidOutTestSeam = nullptr;
        PanelsTest::TearDown();
    }

    // Only fills in a place. The panel is never opened, so it has no saved screen and does not
    // need closing.
    static TPopupPanel Panel(int x1, int x2) {
        TPopupPanel panel;
        panel.X1 = static_cast<int16_t>(x1);
        panel.X2 = static_cast<int16_t>(x2);
        panel.Y1 = 100;
        panel.Y2 = 200;
        panel.Rows = 7;
        return panel;
    }
};

// The caption bar draws the caption in the small bold font from X1 + 8; its room ends at
// the bar's end (X2 - 4) or before the first button the caller puts into the bar.
TEST_F(PanelCaptionTest, APanelFrameTellsItsCaptionWithTheRoomOfItsBar) {
    const std::string longCaption = "Ein viel zu langer Titel";
    // The limits are built from the measured width, so the cases hold whatever size the font has.
    const int width = GetSmallBoldTextWidth(longCaption);
    ASSERT_GT(width, 40);
    struct Case {
        const char* what;
        int x2, captionEnd;
        bool clipped;
        int right;
    };
    // The text starts at 108 and the bar ends at x2 - 4. With a width of 160, x2 = 272 leaves room
    // up to 268, exactly 108 + 160, and the text is whole; x2 = 271 is one pixel short and clips
    // it.
    const Case cases[] = {
        {"a wide panel", 100 + 8 + width + 14, 0, false, 100 + 8 + width + 10},
        {"the caption just fits the bar", 100 + 8 + width + 4, 0, false, 100 + 8 + width},
        {"one pixel short", 100 + 8 + width + 3, 0, true, 100 + 8 + width - 1},
        {"a narrow panel", 100 + 8 + width / 2, 0, true, 100 + 4 + width / 2},
        {"a button in the bar", 100 + 8 + width + 14, 100 + 8 + width - 12, true, 100 + 8 + width - 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_laidOut.clear();
        // A caption end of 0 stands for a bar without buttons; another value is the column where
        // the first button begins.
        DrawPanelFrame(Panel(100, c.x2), longCaption, c.captionEnd);
        ASSERT_EQ(g_laidOut.size(), 1u);
        const TDialogLayout& layout = g_laidOut.front();
        ASSERT_EQ(layout.Texts.size(), 1u);
        const TDialogText& t = layout.Texts.front();
        EXPECT_EQ(t.Text, longCaption);
        EXPECT_EQ(t.Font, TDialogFont::SmallBold);
        EXPECT_EQ(t.Left, 108);
        EXPECT_EQ(t.Right, c.right);
        EXPECT_EQ(IsClipped(t), c.clipped);
        EXPECT_EQ(+layout.Panel.X1, 100);
        EXPECT_EQ(+layout.Panel.X2, c.x2);
        EXPECT_EQ(+layout.Panel.Y2, 200);
    }
}

TEST_F(PanelCaptionTest, ABlankCaptionIsNotToldAndAGreyOneWithoutItsBar) {
    DrawPanelFrame(Panel(100, 300), "");
    DrawPanelFrame(Panel(100, 300), "   ");
    EXPECT_TRUE(g_laidOut.empty());
    // The leading | only chooses the grey bar and the trailing blanks take no part, so the
    // reported text is the bare word.
    DrawPanelFrame(Panel(100, 300), "|Titel  ");
    ASSERT_EQ(g_laidOut.size(), 1u);
    ASSERT_EQ(g_laidOut.front().Texts.size(), 1u);
    EXPECT_EQ(g_laidOut.front().Texts.front().Text, "Titel");
}

// Each caption bar of the kit tells its caption once, its room ending before its buttons.
TEST_F(PanelCaptionTest, TheKitsCaptionBarsTellTheirCaptionOnceBeforeTheirButtons) {
    TScreenRect help, open, saveAs, ok, cancel;
    open.Visible = 1;
    cancel.Visible = 1;
    DrawFileDialogCaption(100, 100, 500, 300, "Datei", 1, help, open, saveAs, ok, cancel);
    TPopupPanel dialog;
    OpenDialogPanel(dialog, 10, 50, 6, "Dialog", cancel, ok);
    // This routine takes ok before cancel, while OpenDialogPanel takes cancel before ok. Both have
    // the same type, so a swap would compile.
    DrawDialogFrame(Panel(100, 400), "Formular", 1, ok, cancel);
    ASSERT_EQ(g_laidOut.size(), 3u);
    EXPECT_EQ(g_laidOut[0].Texts.front().Text, "Datei");
    EXPECT_EQ(g_laidOut[0].Texts.front().Right, 408);  // the open button
    EXPECT_EQ(g_laidOut[1].Texts.front().Text, "Dialog");
    // The 48 are the margin of 4 pixels and two buttons of 22.
    EXPECT_EQ(g_laidOut[1].Texts.front().Right, 400 - 48);  // OK
    EXPECT_EQ(g_laidOut[2].Texts.front().Text, "Formular");  // whole, in the form's own measure
    EXPECT_EQ(g_laidOut[2].Texts.front().Font, TDialogFont::Label);
    // Only this panel was opened; the other two calls drew their frames without saving anything
    // beneath.
    ClosePanel(dialog);
}

TEST_F(PanelsTest, ButtonBordersCountForIsButtonClickedButNotForCheckPanelClick) {
    TScreenRect ok{1, 100, 100, 122, 122};
    TScreenRect cancel{1, 130, 100, 152, 122};
    struct Case {
        int x, y;
        Button button;
        uint8_t exitCode;
        int16_t line;
    } cases[] = {
        {110, 110, Button::Left, 8, -1},    // inside OK
        {100, 110, Button::Left, 0, -1},    // on OK's border
        {140, 110, Button::Left, 3, -1},    // inside Abbruch
        {210, 217, Button::Left, 0, 7},     // list: (217 - 200) div 16 + 6
        {210, 201, Button::Left, 0, 6},
        {210, 299, Button::Left, 0, 9},     // limited to the last line
        {200, 250, Button::Left, 0, -1},    // on the list's border
        {110, 110, Button::Right, 0, -1},   // only the left button counts
    };
    for (const Case& c : cases) {
        // Both results start with a value that means no hit, because the click test writes only
        // what it found.
        uint8_t exitCode = 0;
        int16_t line = -1;
        script::MouseDown(c.button, c.x, c.y);
        CheckPanelClick(200, 200, 400, 300, 6, 9, ok, cancel, line, exitCode);
        EXPECT_EQ(exitCode, c.exitCode) << c.x << "," << c.y;
        EXPECT_EQ(line, c.line) << c.x << "," << c.y;
        EXPECT_EQ(CursorX, c.x);
        // The button is released and the message taken in, so that the next case begins with a new
        // press instead of one still held.
        script::MouseUp(c.button, c.x, c.y);
        PumpMessages();
    }

    // The bottom-left corner of OK, a point on its border, which CheckPanelClick does not count as
    // inside.
    script::MouseDown(Button::Left, 100, 122);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    // IsButtonClicked and IsCursorInRect are given only the rectangle and take the pointer from
    // CursorX and CursorY, so these must be brought up to date first.
    CursorX = x;
    CursorY = y;
    EXPECT_TRUE(IsButtonClicked(ok));
    EXPECT_TRUE(IsCursorInRect(ok));
    int16_t line = -1;
    ClickedListLine(90, 90, 400, 300, 0, 20, line);
    EXPECT_EQ(line, 2);
}

// ---- Dragging -------------------------------------------------------------------------------------

TEST_F(PanelsTest, DragReleasedWherePressedChangesNothing) {
    TPopupPanel panel;
    OpenFacedPanel(panel, 200, 200, 400, 300, 7);
    // A plain copy for comparison. It points to the same saved screen as the panel, so only one of
    // the two may be closed.
    const TPopupPanel before = panel;
    std::vector<uint32_t> screen;
    for (int y = 150; y < 350; ++y)
        for (int x = 150; x < 450; ++x) screen.push_back(Pixel(x, y));

    script::MoveMouse(250, 210);
    script::MouseDown(Button::Left, 250, 210);
    // Takes in the scripted press first: DragPanel begins a drag only if the button is already
    // down inside the caption strip.
    TrackCursor();
    // DragPanel runs its own loop until the button is released, so all later moves and the release
    // have to be queued before the call.
    test::QueueStages({MoveTo(300, 260), MoveTo(250, 210), Release(250, 210)});
    DragPanel(panel);
    EXPECT_EQ(panel.X1, before.X1);
    EXPECT_EQ(panel.Y1, before.Y1);
    // The same bitmap has to be kept, not just an equal picture.
    EXPECT_EQ(panel.SavedScreen, before.SavedScreen);
    size_t i = 0;
    for (int y = 150; y < 350; ++y)
        for (int x = 150; x < 450; ++x) ASSERT_EQ(Pixel(x, y), screen[i++]) << x << "," << y;
    ClosePanel(panel);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(PanelsTest, DragCarriesThePictureAndTheSaveUnder) {
    TPopupPanel panel;  // a registered panel: its entry moves too
    panel.X1 = 200;
    panel.Y1 = 200;
    panel.X2 = 400;
    panel.Y2 = 300;
    panel.Rows = 7;
    OpenPanelWithCallback(RepaintA, panel);
    // Drawn after opening, so that the copy beneath holds the bare pattern. The mark that follows
    // tells whether the content moves along with the frame.
    DrawPanelFace(200, 200, 400, 300, "Panel", 1);
    FillRectangleRgb(300, 250, 310, 260, 0x0000FF);  // a mark in the content

    script::MoveMouse(250, 210);
    script::MouseDown(Button::Left, 250, 210);
    TrackCursor();
    test::QueueStages({MoveTo(270, 220), MoveTo(287, 231), Release(287, 231)});
    DragPanel(panel);
    // The panel moves by the whole way of the pointer, 287 - 250 = 37 and 231 - 210 = 21, however
    // many steps that took. The text position moves by the same amount.
    EXPECT_EQ(panel.X1, 237);
    EXPECT_EQ(panel.Y1, 221);
    EXPECT_EQ(panel.X2, 437);
    EXPECT_EQ(panel.Y2, 321);
    EXPECT_EQ(panel.TextX, 245);
    EXPECT_EQ(panel.TextY, 259);
    // The table has to follow the move, or later repaints would be compared with the place the
    // panel has left.
    EXPECT_EQ(PanelRepaintTable[0].X1, 237);
    EXPECT_EQ(PanelRepaintTable[0].X2, 437);
    EXPECT_EQ(PanelRepaintTable[0].Y1, 221);
    // The mark's corner (300, 250) plus the move of (37, 21).
    EXPECT_EQ(Pixel(337, 271), 0x0000FFu) << "the mark moved with the panel";
    // Column 210 was inside the old panel but lies left of the new X1 of 237, so it must have been
    // restored.
    EXPECT_EQ(Pixel(210, 250), Pattern(210, 250)) << "the old place shows the background again";
    ClosePanelWithCallback(panel);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(PanelsTest, CellAlignedPanelMovesInWholeCellsAndStaysInTheWindow) {
    TPopupPanel panel;
    panel.Rows = 4;
    OpenTopPanel(panel, 200, "Oben");
    EXPECT_EQ(panel.CellAligned, 1);
    script::MoveMouse(50, 10);
    script::MouseDown(Button::Left, 50, 10);
    TrackCursor();
    // The pointer moves by 45 and 60 pixels, but the panel by 40 and 64, since start and end are
    // each rounded down to a cell before they are subtracted.
    test::QueueStages({MoveTo(95, 70), Release(95, 70)});
    DragPanel(panel);
    // The pointer moved from cell (48, 0) to cell (88, 64).
    EXPECT_EQ(panel.X1, 40);
    EXPECT_EQ(panel.Y1, 64);
    ClosePanel(panel);
    EXPECT_TRUE(Changed().empty());

    // Dragged far out: kept inside the window (left and top edge at 0).
    panel.Rows = 4;
    OpenTopPanel(panel, 200, "Oben");
    script::MoveMouse(150, 10);
    script::MouseDown(Button::Left, 150, 10);
    TrackCursor();
    // One drag pulls the panel first beyond the top-left corner and then beyond the bottom-right
    // one; the second limit must still be reached correctly after the first has held it back.
    test::QueueStages({MoveTo(2, 3), MoveTo(1000, 700), Release(1000, 700)});
    DragPanel(panel);
    EXPECT_EQ(panel.X2, 1016) << "1023 rounded down to whole cells";
    EXPECT_EQ(panel.Y1 + 16 * panel.Rows, 752) << "767 rounded down to whole rows";
    ClosePanel(panel);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(PanelsTest, DragStartsOnlyWithTheLeftButtonInTheCaptionStrip) {
    TPopupPanel panel;
    OpenFacedPanel(panel, 200, 200, 400, 300, 7);
    script::MoveMouse(250, 223);  // one pixel below the strip
    script::MouseDown(Button::Left, 250, 223);
    TrackCursor();
    DragPanel(panel);  // returns at once: nothing scripted is waited for
    EXPECT_EQ(panel.X1, 200);
    script::MouseUp(Button::Left, 250, 223);
    // Now inside the strip, but with the wrong button: place and button are tested separately.
    script::MouseDown(Button::Right, 250, 210);
    TrackCursor();
    DragPanel(panel);
    EXPECT_EQ(panel.X1, 200);
    ClosePanel(panel);
}

// ---- Panel views ------------------------------------------------------------------------------------

TEST_F(PanelsTest, ViewStateRoundTrip) {
    ViewScaleX = ViewScaleY = 2.5f;
    ViewMinX = -3;
    ViewMaxY = 77;
    PenWorldX = 4;
    HeaderHeight = 52;
    TViewState state;
    SaveViewState(state);
    // Everything that was saved is overwritten with other values, including the screen size and
    // the graphic area, so a correct value afterwards can only come from the saved state.
    ViewScaleX = ViewScaleY = 1;
    ViewMinX = ViewMaxY = PenWorldX = 0;
    HeaderHeight = 0;
    ScreenWidth = 10;
    GraphicArea = TScreenRect{};
    RestoreViewState(state);
    EXPECT_EQ(ViewScaleX, 2.5f);
    EXPECT_EQ(ViewMinX, -3);
    EXPECT_EQ(ViewMaxY, 77);
    EXPECT_EQ(PenWorldX, 4);
    EXPECT_EQ(HeaderHeight, 52);
    EXPECT_EQ(ScreenWidth, 1023);
    EXPECT_EQ(+GraphicArea.X1, 40);
    EXPECT_EQ(+GraphicArea.Y2, 767);
}

TEST_F(PanelsTest, ViewPanelDrawsInItsOwnAreaAndPutsTheMainViewBack) {
    TWorldRect main{0, 0, 0, 0, 400, 300};
    SetViewWindow(main);
    FillPattern();
    // The panel view works with a header height of 0, so the main view gets another value, which
    // shows whether it comes back.
    HeaderHeight = 52;
    const float scale = ViewScaleX, minX = ViewMinX;

    TPanelView view;
    OpenViewPanel(view, 100, 100, 300, 260, TWorldRect{0, 0, 0, 0, 10, 10});
    // Rows 100 to 260 are 161 pixel rows, one more than ten rows of 16 can hold, so 11 are needed
    // to save all of them.
    EXPECT_EQ(view.Rows, 11);
    EXPECT_EQ(view.PanelSlot, -1);
    // The panel is 200 x 160, and its border takes 6 pixels from each measure. The global screen
    // size now describes the panel's inside.
    EXPECT_EQ(ScreenWidth, 194);
    EXPECT_EQ(ScreenHeight, 154);
    EXPECT_EQ(HeaderHeight, 0);
    EXPECT_NE(ViewScaleX, scale);
    // Leaving brings back the main view while the panel stays open, so program code can draw in
    // the main window in between.
    LeavePanelView(view);
    EXPECT_EQ(ScreenWidth, 1023);
    EXPECT_EQ(HeaderHeight, 52);
    EXPECT_EQ(+GraphicArea.X1, 40);

    EnterPanelView(view, 1);
    // Entered with 1, the area is another 6 pixels smaller each way, 188 x 148, and its origin
    // lies at (106, 106) in the window.
    EXPECT_EQ(ScreenWidth, 188);
    EXPECT_EQ(ScreenHeight, 148);
    EXPECT_EQ(+GraphicArea.X2, 188);
    EXPECT_EQ(Pixel(106, 106), ColourNumberToColorRef(260));
    EXPECT_EQ(Pixel(293, 253), ColourNumberToColorRef(260));
    FillRectangleRgb(0, 0, 0, 0, 0x00FF00);  // drawing (0, 0) lands 6 pixels inside
    EXPECT_EQ(Pixel(106, 106), 0x00FF00u);
    // With the origin moved, this would land at (606, 606), far outside the panel. The clipping
    // has to hold it back, or it would spoil the screen beyond the save-under.
    FillRectangleRgb(500, 500, 600, 600, 0x00FF00);  // outside the clip window
    EXPECT_EQ(Pixel(606, 606), Pattern(606, 606));
    LeavePanelView(view);
    EXPECT_EQ(ScreenWidth, 1023);

    // The view was left before the panel is closed. Closing then puts back the scale and origin of
    // the main view as well as the pixels.
    CloseViewPanel(view);
    EXPECT_EQ(ViewScaleX, scale);
    EXPECT_EQ(ViewMinX, minX);
    EXPECT_EQ(HeaderHeight, 52);
    EXPECT_EQ(ScreenHeight, 767);
    EXPECT_EQ(+GraphicArea.Y1, 52);
    EXPECT_TRUE(Changed().empty());
}

// ---- Pointer tracking used by the dialogs --------------------------------------------------------

TEST_F(PanelsTest, TrackingKeyMap) {
    struct Case {
        const char* what;
        void (*type)();
        uint8_t buttons;
        uint8_t keyCode;
        uint8_t extended;
        int32_t calcError;
    } cases[] = {
        {"j", [] { script::TypeChar('j'); }, 2, 74, 0, 0},
        {"Enter", [] { script::TypeChar('\r'); }, 2, 13, 0, 0},
        {"o", [] { script::TypeChar('o'); }, 2, 79, 0, 0},
        {"n", [] { script::TypeChar('n'); }, 4, 78, 0, 1},
        {"Esc", [] { script::TypeChar(27); }, 4, 27, 0, 1},
        {"x", [] { script::TypeChar('x'); }, 0, 88, 0, 0},
        {"Alt+Q", [] { script::TypeAltChar('q'); }, 0, 209, 1, 0},
        {"Alt+0", [] { script::TypeAltChar('0'); }, 0, 176, 1, 0},
        {"Alt+1", [] { script::TypeAltChar('1'); }, 0, 177, 1, 0},
        {"Up", [] { script::PressKey(platform::VK_UP); }, 0, 72, 1, 0},
        {"F1", [] { script::PressKey(platform::VK_F1); }, 0, 59, 1, 0},
        {"F2", [] { script::PressKey(platform::VK_F1 + 1); }, 1, 60, 1, 0},
        {"F5", [] { script::PressKey(platform::VK_F1 + 4); }, 8, 63, 1, 0},
        {"F7 zooms at the cursor", [] { script::PressKey(platform::VK_F1 + 6); }, 0, 255, 1, 0},
        {"F9 without a command", [] { script::PressKey(platform::VK_F1 + 8); }, 0, 67, 1, 0},
    };
    for (const Case& c : cases) {
        // n and Esc leave the error code at 1, so it is reset before each key; otherwise the next
        // case would inherit it.
        CalcErrorCode = 0;
        c.type();
        TrackCursor();
        EXPECT_EQ(MouseButtons, c.buttons) << c.what;
        EXPECT_EQ(LastKeyCode, c.keyCode) << c.what;
        EXPECT_EQ(LastKeyExtended, c.extended) << c.what;
        EXPECT_EQ(CalcErrorCode, c.calcError) << c.what;
    }
    script::MoveMouse(321, 123);
    TrackCursor();
    // 255 stands for no key. F7 ends with it as well, but with the extended flag set.
    EXPECT_EQ(LastKeyCode, 255);
    EXPECT_EQ(CursorX, 321);
    EXPECT_EQ(CursorY, 123);
}

TEST_F(PanelsTest, TrackingTurnsAViewEventIntoTheRightButton) {
    ViewEvent = 1;
    script::MoveMouse(10, 10);
    TrackCursor();
    // The same value that n and Esc give in the key map, so a dialog can treat the event like
    // those keys.
    EXPECT_EQ(MouseButtons, 4);
}

TEST_F(PanelsTest, CtrlBWritesAMarkToTheEventLog) {
    // The log line contains the date and the time, so the clock has to stand still for the exact
    // comparison of the text.
    SetFixedClock(ClockMoment{2007, 3, 1, 9, 5, 3, 0});
    script::TypeControlLetter('b');
    TrackCursor();
    // Control letters report their place in the alphabet, so B is 2.
    EXPECT_EQ(LastKeyCode, 2);
    EXPECT_EQ(test::ReadFileText(Path("MENUREC.TXT")), "#0000 : ***MARKE*** 01.03.0709:05:03\r\n");
}

TEST_F(PanelsTest, DialogStepWaitsInsteadOfSpinningWhenNothingHappens) {
    script::MoveMouse(5, 5);
    RunDialogTrackStep();  // the move is news: no wait
    // With no input left, a wait on the script ends in this exception. It therefore proves that
    // the step waited, since a step that only polled would have returned normally.
    EXPECT_THROW(RunDialogTrackStep(), script::ScriptExhausted);
}

}  // namespace
}  // namespace zevo
