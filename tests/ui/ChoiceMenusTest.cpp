/*
 * Runs choice menus against scripted user input and checks what they leave behind. A test fills a
 * menu record, queues its stages or keys, and only then calls one of the run functions, which
 * returns once the menu has closed. The answer comes back in the record: Choice holds the item
 * number or a special value, while X and Y hold the stored place. Lambdas inside the stages look
 * at the screen while the menu is still open; afterwards the screen must be as it was before.
 * Globals such as CalcErrorCode, ViewEvent, CursorShape and ScreenWidth are shared with the menu
 * code, so tests set them before a run or read them after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ClickAt;
using test::ClickWhere;
using test::Key;
using test::MoveTo;
using test::Press;
using test::Release;
using test::Type;
using test::With;

constexpr uint8_t kEsc = 27;
constexpr uint8_t kEnter = 13;

// Menus here start at (kLeft, kTop): no caption means item i spans y from kTop + 4 +
// 21 (i - 1) to 21 pixels lower; items begin 3 pixels right of the panel's left edge.
constexpr int kLeft = 100;
constexpr int kTop = 120;

// Gives the y of the middle of an item's row, with items counted from 1. Item 2 without a caption
// is at 120 + 4 + 21 + 10 = 155; a caption pushes every row down by 24, which makes it 179.
int ItemY(int item, bool caption = false) { return kTop + (caption ? 24 : 0) + 4 + 21 * (item - 1) + 10; }
constexpr int kItemX = kLeft + 12;

// Each test starts with reset panels and a fresh dialog screen, so the changed area measured in a
// test comes from its own menus.
class ChoiceMenusTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        test::SetUpDialogScreen();
    }

    // A menu of three items at (kLeft, kTop).
    static TChoiceMenu ThreeItems(const std::string& title = "") {
        TChoiceMenu menu;
        // The set-up call has to come first: it empties the items and resets the other fields, so
        // anything assigned before it would be lost.
        InitChoiceMenu(menu);
        menu.X = kLeft;
        menu.Y = kTop;
        menu.Title = title;
        menu.Items[0] = "Eins";
        menu.Items[1] = "Zwei";
        menu.Items[2] = "Drei";
        return menu;
    }

    uint32_t Pixel(int x, int y) { return test::ScreenPixel(x, y); }
    // Meant for after a run has returned. While a menu is open the changed area is the panel
    // itself, and tests use it to measure the menu.
    bool ScreenUntouched() { return !test::ChangedArea().any; }
};

// ---- Answers by key and by click --------------------------------------------------------------

TEST_F(ChoiceMenusTest, KeyOnAnItemAndAClickOnItGiveTheSameItem) {
    for (int item = 1; item <= 3; ++item) {
        TChoiceMenu byKey = ThreeItems();
        // Enter acts at the pointer's position, so the pointer must already be on the item when
        // the key arrives.
        script::MoveMouse(kItemX, ItemY(item));
        script::TypeChar(kEnter);
        RunChoiceMenu(byKey);
        EXPECT_TRUE(ScreenUntouched());

        TChoiceMenu byClick = ThreeItems();
        test::QueueStages({ClickAt(kItemX, ItemY(item))});
        RunChoiceMenu(byClick);
        EXPECT_TRUE(ScreenUntouched());

        EXPECT_EQ(byKey.Choice, item);
        EXPECT_EQ(byClick.Choice, item);
        // No stage may be left over: the click itself must have ended the menu.
        EXPECT_EQ(test::StagesLeft(), 0u);
    }
}

TEST_F(ChoiceMenusTest, KeysThatActAsTheLeftButtonOrAsCancel) {
    // The first five keys act as a left click at the pointer and choose item 2. Esc and 'n' cancel
    // even though the pointer is on an item; they give Choice 0 and set CalcErrorCode to 1.
    struct Case {
        uint8_t key;
        int16_t choice;
        int32_t calcError;
    } cases[] = {{'j', 2, 0}, {'J', 2, 0}, {'o', 2, 0}, {'y', 2, 0}, {kEnter, 2, 0}, {kEsc, 0, 1}, {'n', 0, 1}};
    for (const Case& c : cases) {
        // A cancel leaves 1 here, so without the reset the 'n' case could pass on the value left
        // by the Esc case.
        CalcErrorCode = 0;
        TChoiceMenu menu = ThreeItems();
        script::MoveMouse(kItemX, ItemY(2));
        script::TypeChar(c.key);
        RunChoiceMenu(menu);
        EXPECT_EQ(menu.Choice, c.choice) << "key " << int(c.key);
        EXPECT_EQ(CalcErrorCode, c.calcError) << "key " << int(c.key);
    }
}

TEST_F(ChoiceMenusTest, OtherKeysAndClicksBesideTheItemsDoNotEndANormalMenu) {
    TChoiceMenu menu = ThreeItems();
    menu.Options = 0;
    // The first three stages must leave the menu open. The Down key is ignored because
    // PageKeysExit is still 0, and (600, 600) is outside the panel. Only the last click, at y =
    // 176 on item 3, ends the run.
    test::QueueStages({Type('x'), Key(platform::VK_DOWN), ClickAt(600, 600), ClickAt(kItemX, ItemY(3))});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 3);
}

TEST_F(ChoiceMenusTest, RightAndMiddleButtons) {
    TChoiceMenu menu = ThreeItems();
    // The right button cancels wherever the pointer is: it is over item 2 here, yet the answer is
    // 0. The middle button below chooses like the left one.
    test::QueueStages({ClickAt(kItemX, ItemY(2), Button::Right)});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 0);

    menu = ThreeItems();
    test::QueueStages({ClickAt(kItemX, ItemY(3), Button::Middle)});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 3);
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(ChoiceMenusTest, CaptionAbbruchButtonCancels) {
    TChoiceMenu menu = ThreeItems("Frage");
    test::QueueStages({
        ClickWhere([] {
            // The panel's width depends on its texts, so the button is found from the right edge
            // of the open menu. This has to be worked out when the stage runs, as nothing is drawn
            // yet when the stages are queued.
            const test::TChangedArea area = test::ChangedArea();
            return std::make_pair(area.x2 - 10, area.y1 + 10);  // inside (X2 - 26, Y1 + 4)-(X2 - 3, Y1 + 26)
        }),
    });
    menu.Choice = 5;  // a caller's value is not read
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 0);
    // Unlike Esc, the caption button cancels without setting the error code to 1.
    EXPECT_EQ(CalcErrorCode, 0);

    menu = ThreeItems("Frage");
    test::QueueStages({ClickAt(kItemX, ItemY(1, true))});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 1);
}

TEST_F(ChoiceMenusTest, DraggedByTheCaptionTheMenuStoresItsNewPlace) {
    TChoiceMenu menu = ThreeItems("Frage");
    // The drag goes from (120, 130) to (160, 160), so the panel moves by 40 and 30. The click that
    // follows adds the same offsets: item 2 with a caption has its middle at 179 and is now hit at
    // 209.
    test::QueueStages({Press(kLeft + 20, kTop + 10), MoveTo(kLeft + 60, kTop + 40), Release(kLeft + 60, kTop + 40),
                       ClickAt(kItemX + 40, ItemY(2, true) + 30)});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.X, kLeft + 40);
    EXPECT_EQ(menu.Y, kTop + 30);
    EXPECT_EQ(menu.Choice, 2) << "the items moved with the menu";
    EXPECT_TRUE(ScreenUntouched());

    menu = ThreeItems("Frage");
    // With Options at 0 instead of the initial 1, dragging the caption leaves the stored X and Y
    // at 100 and 120.
    menu.Options = 0;
    test::QueueStages(
        {Press(kLeft + 20, kTop + 10), MoveTo(kLeft + 60, kTop + 12), Release(kLeft + 60, kTop + 12), Type(kEsc)});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.X, kLeft);
    EXPECT_EQ(menu.Y, kTop);
    EXPECT_TRUE(ScreenUntouched());
}

// ---- Run modes -----------------------------------------------------------------------------------

TEST_F(ChoiceMenusTest, PopupModeEndsOnAnyLeftClickWithoutWaitingForTheRelease) {
    // A popup returns on the press of the left button, whether or not it hits an item: beside the
    // items the answer is 0, on an item its number. The caller must expect the release to arrive
    // after the call has returned.
    TChoiceMenu menu = ThreeItems();
    test::QueueStages({ClickAt(600, 600)});
    RunChoiceMenuEx(menu, 21, kMenuPopup, 2, 0);
    EXPECT_EQ(menu.Choice, 0);
    EXPECT_GT(script::PendingEvents(), 0u) << "the release is still waiting";
    EXPECT_EQ(MouseButtons, 2);
    EXPECT_TRUE(ScreenUntouched());

    menu = ThreeItems();
    test::QueueStages({ClickAt(kItemX, ItemY(2))});
    RunChoiceMenuEx(menu, 21, kMenuPopup, 2, 0);
    EXPECT_EQ(menu.Choice, 2);

    menu = ThreeItems();
    script::MoveMouse(kItemX, ItemY(3));
    script::TypeChar(kEnter);
    RunChoiceMenuEx(menu, 21, kMenuPopup, 2, 0);
    EXPECT_EQ(menu.Choice, 3);
}

TEST_F(ChoiceMenusTest, PopupModeDragsByTheCaptionInsteadOfEnding) {
    TChoiceMenu menu = ThreeItems("Popup");
    // The caption is the exception to ending on any left click: the press starts a drag of 10
    // pixels each way, and the menu stays open until Esc. The new place, (110, 130), is stored
    // even though the menu is cancelled.
    test::QueueStages(
        {Press(kLeft + 20, kTop + 10), MoveTo(kLeft + 30, kTop + 20), Release(kLeft + 30, kTop + 20), Type(kEsc)});
    RunChoiceMenuEx(menu, 21, kMenuPopup, 2, 0);
    EXPECT_EQ(menu.Choice, 0);
    EXPECT_EQ(menu.X, kLeft + 10);
    EXPECT_EQ(menu.Y, kTop + 10);
}

TEST_F(ChoiceMenusTest, OutsideClickModeGivesMinusThree) {
    TChoiceMenu menu = ThreeItems("Frage");
    test::QueueStages({ClickAt(600, 600)});
    RunChoiceMenuEx(menu, 21, kMenuOutsideClick, 2, 0);
    // -3 lets the caller tell a click outside the menu from a cancel, which gives 0.
    EXPECT_EQ(menu.Choice, -3);

    // A press on the caption strip drags the menu and does not end it.
    menu = ThreeItems("Frage");
    // The panel moves by 8 in both directions, so the click on item 1 is shifted by 8 as well, to
    // y = 158 + 8 = 166.
    test::QueueStages({Press(kLeft + 20, kTop + 10), MoveTo(kLeft + 28, kTop + 18), Release(kLeft + 28, kTop + 18),
                       ClickAt(kItemX + 8, ItemY(1, true) + 8)});
    RunChoiceMenuEx(menu, 21, kMenuOutsideClick, 2, 0);
    EXPECT_EQ(menu.Choice, 1);
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(ChoiceMenusTest, ViewEventRedrawsANormalMenuAndEndsModeMinusOne) {
    // Sets the global from inside a stage, so that the event comes up while the menu is already
    // running.
    const auto viewEvent = [] { ViewEvent = 1; };
    TChoiceMenu menu = ThreeItems();
    test::QueueStages({test::Do(viewEvent), ClickAt(kItemX, ItemY(2))});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 2) << "the view event's cancel is undone and the menu stays open";
    EXPECT_EQ(ViewEvent, 0);
    EXPECT_TRUE(ScreenUntouched());

    menu = ThreeItems();
    test::QueueStages({test::Do(viewEvent)});
    // In this mode the same event closes the menu with -2 instead of being handled and cleared
    // while it stays open.
    RunChoiceMenuEx(menu, 21, kMenuViewEventEnds, 2, 0);
    EXPECT_EQ(menu.Choice, -2);
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(ChoiceMenusTest, PageKeysEndTheMenuOnlyWhenAsked) {
    struct Case {
        const char* what;
        test::UserStage stage;
    } cases[] = {
        {"Down", Key(platform::VK_DOWN)}, {"PgUp", Key(platform::VK_PRIOR)}, {"Home", Key(platform::VK_HOME)},
        {"End", Key(platform::VK_END)},   {"g", Type('g')},                  {"Q", Type('Q')},
    };
    for (const Case& c : cases) {
        TChoiceMenu menu = ThreeItems();
        // Turns the paging keys into an exit with Choice -1, which differs from the 0 of a cancel.
        // The letters 'g' and 'Q' count as such keys too. In the second half the field keeps its
        // initial 0, and Down and PgDn pass without effect until Esc.
        menu.PageKeysExit = 1;
        test::QueueStages({c.stage});
        RunChoiceMenu(menu);
        EXPECT_EQ(menu.Choice, -1) << c.what;
    }

    TChoiceMenu menu = ThreeItems();
    test::QueueStages({Key(platform::VK_DOWN), Key(platform::VK_NEXT), Type(kEsc)});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 0);
    EXPECT_TRUE(ScreenUntouched());
}

// ---- Items ---------------------------------------------------------------------------------------

TEST_F(ChoiceMenusTest, EmptyMenuShowsOneItemThatCanBeChosen) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = kLeft;
    menu.Y = kTop;
    test::QueueStages({With(
        [&] {
            const test::TChangedArea area = test::ChangedArea();
            // One row is kept even when all items are empty: 21 for the row plus 8 for the borders
            // gives 29.
            EXPECT_EQ(area.y2 - area.y1, 21 + 8);
        },
        ClickAt(kItemX, ItemY(1)))});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 1);
}

TEST_F(ChoiceMenusTest, EmptyItemsBeforeTheLastOneCanBeChosenAndTextsLoseTrailingBlanks) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = kLeft;
    menu.Y = kTop;
    menu.Items[0] = "Eins   ";
    // Items[1] stays empty between two texts. The last item with a text sets the number of rows,
    // so row 2 exists and can be chosen. Trailing blanks are cut in the record itself, which is
    // why the texts are checked there after the run.
    menu.Items[2] = "Drei ";
    test::QueueStages({ClickAt(kItemX, ItemY(2))});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 2);
    EXPECT_EQ(menu.Items[0].str(), "Eins");
    EXPECT_EQ(menu.Items[2].str(), "Drei");
}

TEST_F(ChoiceMenusTest, PointerOverAnItemRaisesItAndLeavingRemovesIt) {
    TChoiceMenu menu = ThreeItems();
    int right = 0;
    // The edges of item 2's row: top is 145, bottom 166 and left 103.
    const int top = kTop + 4 + 21, bottom = top + 21, left = kLeft + 3;
    test::QueueStages({
        MoveTo(kItemX, ItemY(2)),
        With(
            [&] {
                // Measured while the menu is open and kept outside the lambda, because the check
                // after the pointer has left looks at the same pixel again. A black lower right
                // corner and a white upper left edge make the item look raised.
                right = test::ChangedArea().x2 - 5;
                EXPECT_EQ(Pixel(right, bottom), 0x000000u);
                EXPECT_EQ(Pixel(left + 1, top), 0xFFFFFFu);
                EXPECT_EQ(Pixel(left + 1, bottom - 3), 0xFFFFFFu);  // the white line's last pixel is left out
            },
            MoveTo(600, 600)),
        With(
            [&] {
                EXPECT_EQ(Pixel(right, bottom), kGreyFaceColour);
                EXPECT_EQ(Pixel(left + 1, top), kGreyFaceColour);
                EXPECT_EQ(Pixel(left + 4, top + 4), kGreyFaceColour);
            },
            Type(kEsc)),
    });
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 0);
}

TEST_F(ChoiceMenusTest, ItemColoursFollowTheirStates) {
    TChoiceMenu menu = ThreeItems();
    // Items 1 and 2 get states with colours of their own. Item 3 keeps the initial state 1 and so
    // shows the face colour of the panel style.
    menu.ItemStates[0] = 0x61;
    menu.ItemStates[1] = 0x81;
    menu.PanelStyle = 5;
    const int inside = kLeft + 5;
    test::QueueStages({With(
        [&] {
            EXPECT_EQ(Pixel(inside, kTop + 4 + 3), platform::MakeColour(210, 210, 255));
            EXPECT_EQ(Pixel(inside, kTop + 4 + 21 + 3), platform::MakeColour(235, 235, 235));
            EXPECT_EQ(Pixel(inside, kTop + 4 + 42 + 3), ColourNumberToColorRef(509)) << "style 5's grey";
        },
        Type(kEsc))});
    RunChoiceMenu(menu);
}

TEST_F(ChoiceMenusTest, TextWithAColonShowsItsNumberAtTheRight) {
    // The rightmost black pixel of an item's text, left of the item's right edge.
    const auto rightmostText = [this](int item, int itemRight) {
        const int mid = kTop + 4 + 21 * (item - 1) + 10;
        // Stays -1 if the row has no black pixel, which then fails the lower bound on the colon
        // item.
        int found = -1;
        for (int y = mid - 6; y <= mid + 8; ++y)
            for (int x = kLeft + 4; x < itemRight; ++x)
                if (Pixel(x, y) == 0x000000u && x > found) found = x;
        return found;
    };
    TChoiceMenu menu = ThreeItems();
    menu.Items[0] = "Breite:12";
    menu.Items[1] = "Breite 12";
    // The long third text widens the panel, so a number set at the right ends clearly apart from a
    // text that just runs on from the left. The colon item must end 10 to 14 pixels before the
    // panel's edge, the plain one more than 40 before it.
    menu.Items[2] = "Wort ohne Trenner, lang genug";
    test::QueueStages({With(
        [&] {
            const int right = test::ChangedArea().x2;
            const int colon = rightmostText(1, right - 5), plain = rightmostText(2, right - 5);
            EXPECT_LE(colon, right - 10);
            EXPECT_GE(colon, right - 14);
            EXPECT_LT(plain, right - 40);
        },
        Type(kEsc))});
    RunChoiceMenu(menu);
}

// ---- Layout -------------------------------------------------------------------------------------

TEST_F(ChoiceMenusTest, PositionCorrectionsAreStoredInTheRecord) {
    struct Case {
        int16_t x, y;
        int16_t storedX, storedY;
    } cases[] = {
        {-5, 200, 0, 200},    // left of the window
        {100, 10, 100, 16},   // left of the side menu: at least row 1
        {900, 10, 900, 66},   // over the side menu: at least 66
        {837, 10, 837, 16},   // 837 + 10 is left of the side menu at 848
        {838, 10, 838, 66},
    };
    for (const Case& c : cases) {
        // Each run ends with Esc, so the corrected place must be written back to the record even
        // when nothing is chosen.
        TChoiceMenu menu = ThreeItems();
        menu.X = c.x;
        menu.Y = c.y;
        script::TypeChar(kEsc);
        RunChoiceMenu(menu);
        EXPECT_EQ(menu.X, c.storedX) << c.x << "," << c.y;
        EXPECT_EQ(menu.Y, c.storedY) << c.x << "," << c.y;
    }
}

TEST_F(ChoiceMenusTest, MenuThatDoesNotFitIsShiftedButKeepsItsWantedPlace) {
    // Too low: shifted up to end at the bottom of the window.
    TChoiceMenu menu = ThreeItems();
    // Three items are 3 * 21 + 8 = 71 high, so from 740 the panel would reach 811. It is drawn
    // from 696 to 767 instead, but the record keeps 740: this shift applies to the drawing only,
    // unlike the corrections that are stored.
    menu.Y = 740;
    test::TChangedArea area;
    test::QueueStages({With([&] { area = test::ChangedArea(); }, Type(kEsc))});
    RunChoiceMenu(menu);
    EXPECT_EQ(area.y2, 767);
    EXPECT_EQ(area.y1, 767 - 71);
    EXPECT_EQ(menu.Y, 740);
    EXPECT_TRUE(ScreenUntouched());

    // Wider than a 640-pixel window: from 0 to 639.
    ScreenWidth = 640;
    menu = ThreeItems();
    test::QueueStages({With([&] { area = test::ChangedArea(); }, Type(kEsc))});
    // The last argument is a minimum width. 700 is more than the 640 pixels of the window, so the
    // panel is cut to the full width, while X in the record stays at 100.
    RunChoiceMenuEx(menu, 21, kMenuNormal, 2, 700);
    EXPECT_EQ(area.x1, 0);
    EXPECT_EQ(area.x2, 639);
    EXPECT_EQ(menu.X, kLeft);
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(ChoiceMenusTest, PanelSizeFromItemsCaptionSideAreaAndMinimumWidth) {
    TChoiceMenuInfoLines eleven;
    for (auto& line : eleven) line = "Zeile";
    TChoiceMenuInfoLines three;
    three[0] = "A";
    three[4] = "B";
    three[10] = "C";
    // A block with nothing but empty lines counts as no side area, so the height stays at 71 as
    // with a null pointer.
    const TChoiceMenuInfoLines none;
    struct Case {
        const char* what;
        const char* title;
        const TChoiceMenuInfoLines* info;
        int16_t pictureWidth, pictureHeight;
        bool wide;
        int height;  // Y2 - Y1
    } cases[] = {
        {"three items", "", nullptr, 0, 0, false, 3 * 21 + 8},
        {"with a caption", "Titel", nullptr, 0, 0, false, 3 * 21 + 8 + 24},
        {"eleven info lines", "", &eleven, 0, 0, false, 8 + 11 * 16},
        // Empty lines keep their places: the side area reaches the last line, 8 + 11 x 16.
        {"empty info lines keep their places", "", &three, 0, 0, false, 8 + 11 * 16},
        {"no info line", "", &none, 0, 0, false, 3 * 21 + 8},
        {"a picture taller than the items", "", nullptr, 50, 90, false, 90 + 4 + 8},
        {"minimum width", "", nullptr, 0, 0, true, 3 * 21 + 8},
    };
    for (const Case& c : cases) {
        TChoiceMenu menu = ThreeItems(c.title);
        // The record holds only a pointer to the lines, so they must outlive the run; here they
        // are locals of the test.
        menu.InfoLines = c.info;
        if (c.pictureWidth > 0) {
            menu.PictureFile = "KeinBild";  // a resource name that draws nothing
            menu.PictureWidth = c.pictureWidth;
            menu.PictureHeight = c.pictureHeight;
        }
        test::TChangedArea area;
        test::QueueStages({With([&] { area = test::ChangedArea(); }, Type(kEsc))});
        if (c.wide)
            RunChoiceMenuWide(menu);
        else
            RunChoiceMenu(menu);
        EXPECT_EQ(area.y2 - area.y1, c.height) << c.what;
        EXPECT_EQ(area.x1, kLeft) << c.what;
        // Only the wide variant has a fixed width to compare with; in the other cases it depends
        // on the texts.
        if (c.wide) {
            EXPECT_EQ(area.x2 - area.x1, 176) << c.what;
        }
        EXPECT_TRUE(ScreenUntouched()) << c.what;
    }
}

TEST_F(ChoiceMenusTest, SideAreaPushesTheItemsRight) {
    TChoiceMenu menu = ThreeItems();
    menu.PictureFile = "KeinBild";
    menu.PictureWidth = 60;
    menu.PictureHeight = 20;
    // Side width 60 + 4 + 8: the items start at kLeft + 72 + 3.
    test::QueueStages({ClickAt(kLeft + 40, ItemY(2)), ClickAt(kLeft + 80, ItemY(2))});
    RunChoiceMenu(menu);
    EXPECT_EQ(menu.Choice, 2);
    EXPECT_EQ(test::StagesLeft(), 0u);
}

TEST_F(ChoiceMenusTest, CursorShapeIsTheArrowWhileRunningAndRestoredAfter) {
    // Any value other than the 132 used while a menu runs would do; it makes the restore visible.
    CursorShape = 3;
    TChoiceMenu menu = ThreeItems();
    uint8_t during = 0;
    test::QueueStages({With([&] { during = CursorShape; }, Type(kEsc))});
    RunChoiceMenu(menu);
    EXPECT_EQ(during, 132);
    EXPECT_EQ(CursorShape, 3);
}

// ---- Record set-up ------------------------------------------------------------------------------

TEST_F(ChoiceMenusTest, InitialValues) {
    TChoiceMenu menu;
    // Dirty values first, to show that the set-up overwrites a used record and does not rely on
    // fresh memory.
    menu.Items[3] = "x";
    menu.Choice = 4;
    InitChoiceMenu(menu);
    EXPECT_TRUE(menu.Items[3].empty());
    EXPECT_EQ(menu.Choice, -1);
    EXPECT_EQ(menu.Options, 1);
    EXPECT_EQ(menu.PanelStyle, 8);
    EXPECT_EQ(menu.PageKeysExit, 0);
    EXPECT_EQ(menu.InfoLines, nullptr);
    for (uint8_t state : menu.ItemStates) EXPECT_EQ(state, 1);
    SetChoiceMenuStates(menu, 0x25);
    for (uint8_t state : menu.ItemStates) EXPECT_EQ(state, 0x25);
}

TEST_F(ChoiceMenusTest, SidePictureIsSetOnlyWhenTheFileExists) {
    test::WriteFileText(Path("BILD.JPG"), "x");
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    SetChoiceMenuPicture(WorkFolder + "FEHLT.JPG", 40, 30, menu);
    EXPECT_TRUE(menu.PictureFile.empty());
    EXPECT_EQ(menu.PictureWidth, 0);
    // The file was written as BILD.JPG, so the lookup ignores case, while the record keeps the
    // spelling of the caller.
    SetChoiceMenuPicture(WorkFolder + "bild.jpg", 40, 30, menu);
    EXPECT_EQ(menu.PictureFile.str(), WorkFolder + "bild.jpg");
    EXPECT_EQ(menu.PictureWidth, 40);
    EXPECT_EQ(menu.PictureHeight, 30);
    // A pattern is accepted if some file matches it. *.GIF matches none, and the call then leaves
    // the earlier picture and its size of 10 as they were.
    SetChoiceMenuPicture(WorkFolder + "*.JPG", 10, 20, menu);
    EXPECT_EQ(menu.PictureWidth, 10);
    SetChoiceMenuPicture(WorkFolder + "*.GIF", 11, 21, menu);
    EXPECT_EQ(menu.PictureWidth, 10);
}

// Menus name bitmaps of the picture folders for their side area ("ProjBPRing", ...): such
// a name is no file of the current folder, and the picture is shown all the same.
TEST_F(ChoiceMenusTest, SidePictureMayBeANamedBitmap) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    SetChoiceMenuPicture("ProjBPRing", 133, 133, menu);
    EXPECT_TRUE(menu.PictureFile.empty()) << "no picture folder yet";
    // The same call fails before this copy and succeeds after it, so the picture folders are
    // looked up at the time of the call.
    test::CopyPictureFolders(Folder());
    SetChoiceMenuPicture("ProjBPRing", 133, 133, menu);
    EXPECT_EQ(menu.PictureFile.str(), "ProjBPRing");
    EXPECT_EQ(menu.PictureWidth, 133);
    // An unknown name does not clear the record: the picture set before stays.
    SetChoiceMenuPicture("KeinSolchesBild", 40, 40, menu);
    EXPECT_EQ(menu.PictureFile.str(), "ProjBPRing");
}

}  // namespace
}  // namespace zevo
