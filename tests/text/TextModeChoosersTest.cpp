/*
 * Drives the text mode menu and the alignment panel with scripted mouse and keyboard input and
 * checks the one-byte mode they write back. Input is queued first, because the menu and the panel
 * take it while the call under test is running; the result is read once the call returns. Click
 * positions repeat the layout of the menu and the panel, so a change of that layout has to be
 * followed in the constants here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "text/TextModeChoosers.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Do;
using test::MoveTo;
using test::Type;
using test::UserStage;
using test::With;

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

// Choice menus open at (CursorX, CursorY - 32); with a caption item i spans y from
// kMenuTop + 28 + 21 (i - 1).
constexpr int kMenuLeft = 100;
constexpr int kMenuTop = 120;
// Items count from 1; the last 10 puts the pointer near the middle of a 21 pixel row. Item 1 gives
// 158, item 3 gives 200.
int ItemY(int item) { return kMenuTop + 24 + 4 + 21 * (item - 1) + 10; }
constexpr int kItemX = kMenuLeft + 12;

// The alignment panel opened at x 100 with its lower edge at y 300: (100, 195)-(259, 300).
constexpr int kPanelLeft = 100;
constexpr int kPanelBottom = 300;
constexpr int kPanelTop = kPanelBottom - 105;
constexpr int kPanelRight = kPanelLeft + 159;
// Boxes 3 to 11 fill a 3 by 3 grid row by row, so box - 3 gives the column as remainder and the
// row as quotient. Box 7 is column 1, row 1: x = 100 + 63 + 15 = 178, y = 195 + 31 + 32 = 258.
int BoxX(int box) { return kPanelLeft + (box - 3) % 3 * 63 + 15; }
int BoxY(int box) { return kPanelTop + (box - 3) / 3 * 31 + 32; }
// OK at (X2 - 48, Y1 + 4), Abbruch at (X2 - 26, Y1 + 4), 22 pixels square.
constexpr int kOkX = kPanelRight - 48 + 11;
constexpr int kCancelX = kPanelRight - 26 + 11;
constexpr int kButtonY = kPanelTop + 4 + 11;

class TextModeChoosersTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        test::SetUpDialogScreen();
        BuildDefaultPalette();  // the selected box in light red
        HeaderHeight = 52;
        OpenMessageFile();
        CursorX = kMenuLeft;
        CursorY = kMenuTop + 32;
    }

    static bool ScreenUntouched() { return !test::ChangedArea().any; }

    // Runs the panel from `start` with the user's stages; gives the alignment afterwards.
    static uint8_t RunPanel(uint8_t start, const std::vector<UserStage>& stages) {
        // The panel writes through a reference, so after Esc or Abbruch this copy still equals
        // start. The stages must be queued before the panel call, which returns only when an input
        // has closed the panel.
        uint8_t alignment = start;
        test::QueueStages(stages);
        RunTextAlignmentPanel("Ausrichtung", alignment, kPanelLeft, kPanelBottom);
        test::FinishStages();
        return alignment;
    }
};

// ---- The mode menu --------------------------------------------------------------------------------

TEST_F(TextModeChoosersTest, TheMenuItemSetsTheMode) {
    // For op 3 the mode is a multiple of 64 plus 12, 26 or 18 for the column, and a choice changes
    // only that remainder: 154 = 128 + 26 with item 3 gives 128 + 18 = 146, and 210 = 192 + 18
    // with item 1 gives 192 + 12 = 204.
    struct Case {
        uint8_t op, start;
        int item;
        uint8_t result;
    } cases[] = {
        {1, 'P', 2, 'N'}, {1, 'N', 1, 'P'}, {2, 'K', 1, 'G'}, {2, 'G', 2, 'K'},
        {3, 154, 3, 146},  // middle stays, right replaces centred
        {3, 210, 1, 204}, {3, 76, 2, 90}, {3, 82, 1, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << int(c.op) << " item " << c.item << " on " << int(c.start));
        uint8_t mode = c.start;
        CursorX = kMenuLeft;  // the menu moved the cursor onto its item
        CursorY = kMenuTop + 32;
        script::MoveMouse(kItemX, ItemY(c.item));
        script::TypeChar(kEnter);
        EXPECT_TRUE(ChooseTextBooleanMode(c.op, "Modus", mode));
        EXPECT_EQ(+mode, +c.result);
        EXPECT_TRUE(ScreenUntouched());
    }
}

TEST_F(TextModeChoosersTest, AMenuLeftWithoutChoiceKeepsTheMode) {
    uint8_t mode = 154;
    script::TypeChar(kEsc);
    EXPECT_FALSE(ChooseTextBooleanMode(3, "Modus", mode));
    EXPECT_EQ(+mode, 154);
}

TEST_F(TextModeChoosersTest, OperationZeroWarnsAndShowsNoMenu) {
    uint8_t mode = 'K';
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ChooseTextBooleanMode(0, "Modus", mode));
    EXPECT_EQ(+mode, 'K');
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Fehler: TZeile.BoolButtEin: Op = 0");
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(TextModeChoosersTest, ModeMessages) {
    struct Case {
        uint8_t mode;
        int16_t message;
    } cases[] = {{'G', 354}, {'K', 355}, {'L', 351}, {'N', 357}, {'P', 356}, {'R', 353}, {'T', 735},
                 {'Z', 352}, {140, 647}, {146, 649}, {154, 648}, {204, 650}, {210, 652}, {218, 651}};
    for (const Case& c : cases) {
        std::string text = "old";
        GetTextModeMessage(c.mode, text);
        EXPECT_EQ(text, GetMessageText(c.message, 8)) << int(c.mode);
        // Two blank texts would pass the comparison above, so the message must also hold something
        // other than blanks.
        EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << "message " << c.message << " has no text";
    }
    // 12 and 26 are valid columns without a multiple of 64, so they are as unknown as 'X' and must
    // clear the old text.
    for (int other : {0, int{'X'}, 12, 26, 255}) {
        std::string text = "old";
        GetTextModeMessage(static_cast<uint8_t>(other), text);
        EXPECT_EQ(text, "") << other;
    }
}

// ---- The alignment panel --------------------------------------------------------------------------

TEST_F(TextModeChoosersTest, OkWritesTheBoxOfTheCurrentAlignment) {
    // The start value selects a box and OK writes that box's value. An unknown column is replaced
    // by 26 while the multiple of 64 stays: 64 + 5 = 69 becomes 64 + 26 = 90.
    struct Case {
        uint8_t start, written;
    } cases[] = {{76, 76}, {90, 90}, {82, 82}, {140, 140}, {154, 154}, {146, 146}, {204, 204}, {218, 218},
                 {210, 210}, {64 + 5, 90}, {128 + 18, 146}};  // an unknown column counts as centred
    for (const Case& c : cases) {
        SCOPED_TRACE(+c.start);
        EXPECT_EQ(+RunPanel(c.start, {ClickAt(kOkX, kButtonY)}), +c.written);
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_TRUE(ScreenUntouched());
    }
}

TEST_F(TextModeChoosersTest, EnterOverABoxSelectsItAndThePanelStaysOpen) {
    // Filled by the first lambda and read by the second while the panel is open. Comparing the
    // boxes with each other needs no fixed colours: after Enter over box 5 the two pixels must
    // have changed places.
    uint32_t selected = 0, plain = 0;
    const uint8_t alignment = RunPanel(
        154, {MoveTo(BoxX(5), BoxY(5)), With(
                                            [&] {
                                                selected = test::ScreenPixel(BoxX(7), BoxY(7));
                                                plain = test::ScreenPixel(BoxX(5), BoxY(5));
                                                EXPECT_NE(selected, plain);
                                            },
                                            Type(kEnter)),
              With(
                  [&] {
                      EXPECT_EQ(test::ScreenPixel(BoxX(5), BoxY(5)), selected);
                      EXPECT_EQ(test::ScreenPixel(BoxX(7), BoxY(7)), plain);
                  },
                  ClickAt(kOkX, kButtonY))});
    EXPECT_EQ(+alignment, 210);
    EXPECT_EQ(test::StagesLeft(), 0u);
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(TextModeChoosersTest, OnlyOkWritesTheSelection) {
    // A click on a box changes only the selection and the last click wins; the value is written on
    // OK. Enter beside the boxes closes the panel without writing, unlike Enter over a box.
    struct Case {
        const char* what;
        std::vector<UserStage> stages;
        uint8_t result;
    } cases[] = {
        {"box 9, OK", {ClickAt(BoxX(9), BoxY(9)), ClickAt(kOkX, kButtonY)}, 76},
        {"box 3, box 11, OK", {ClickAt(BoxX(3), BoxY(3)), ClickAt(BoxX(11), BoxY(11)), ClickAt(kOkX, kButtonY)}, 82},
        {"box 9, Abbruch", {ClickAt(BoxX(9), BoxY(9)), ClickAt(kCancelX, kButtonY)}, 154},
        {"box 9, right click", {ClickAt(BoxX(9), BoxY(9)), ClickAt(BoxX(9), BoxY(9), script::Button::Right)}, 154},
        {"box 9, Esc", {ClickAt(BoxX(9), BoxY(9)), Type(kEsc)}, 154},
        {"box 9, Enter beside the boxes", {ClickAt(BoxX(9), BoxY(9)), MoveTo(BoxX(6) + 30, BoxY(6)), Type(kEnter)},
         154},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(+RunPanel(154, c.stages), +c.result);
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_TRUE(ScreenUntouched());
    }
}

TEST_F(TextModeChoosersTest, AClickBesideTheBoxesKeepsThePanelOpen) {
    // x = 115 + 30 = 145 lies between box 6 at 115 and box 7 at 178, so the click hits neither.
    EXPECT_EQ(+RunPanel(154, {ClickAt(BoxX(6) + 30, BoxY(6)), ClickAt(kOkX, kButtonY)}), 154);
    EXPECT_EQ(test::StagesLeft(), 0u);
}

TEST_F(TextModeChoosersTest, ThePanelFitsTheWindowBelowTheHeader) {
    // Asked for beyond the right edge and above the header: moved left and down.
    uint8_t alignment = 154;
    test::TChangedArea shown;
    // The area must be taken while the panel is open, because closing it restores the screen.
    test::QueueStages({With([&] { shown = test::ChangedArea(); }, Type(kEsc))});
    RunTextAlignmentPanel("Ausrichtung", alignment, 2000, 10);
    test::FinishStages();
    ASSERT_TRUE(shown.any);
    EXPECT_LE(shown.x2, ScreenWidth);
    EXPECT_EQ(shown.x1, ScreenWidth - 160);
    // With the header at 52 the lower edge is held at 164, which puts the top of the 105 pixel
    // high panel at 59, below the header.
    EXPECT_EQ(shown.y2, HeaderHeight + 112);
    EXPECT_EQ(shown.y1, HeaderHeight + 112 - 105);

    // The text line panel stands at the right edge just below the header.
    test::QueueStages({With([&] { shown = test::ChangedArea(); }, Type(kEsc))});
    ShowTextLinePanel("Ausrichtung", alignment);
    test::FinishStages();
    EXPECT_EQ(shown.x1, ScreenWidth - 160);
    EXPECT_EQ(shown.y2, HeaderHeight + 112);
    EXPECT_EQ(+alignment, 154);
    EXPECT_TRUE(ScreenUntouched());
}

}  // namespace
}  // namespace zevo
