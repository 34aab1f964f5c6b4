// The start screen: its place, each of its five buttons clicked by the scripted user, the
// right button and Escape, the view event and the desktop's close request.
#include "shell/StartScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "relief/ReliefCommands.h"
#include "shell/LanguageSwitch.h"
#include "shell/ProgramMenu.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Do;
using test::QueueStages;
using test::UserStage;

class StartScreenTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpDialogScreen();
        LayoutStartScreen(panel_);
    }
    void TearDown() override {
        CloseMessageFile();
        ProgramFolderTest::TearDown();
    }
    UserStage ClickButton(int k) const {
        const TScreenRect r = StartButtonRect(panel_, k);
        return ClickAt((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    }
    // The screen shows the background pattern again: the panel was put away.
    static void ExpectPanelGone() { EXPECT_FALSE(test::ChangedArea().any); }

    TPopupPanel panel_;
};

TEST_F(StartScreenTest, ThePanelIsCentredOnWholeTextRows) {
    for (int k = 1; k <= 4; ++k) ASSERT_LT(GetLabelTextWidth(GetMessageText(1148 + (k == 4 ? 4 : k - 1), -39)), 320);
    struct Case {
        int width, height, x1, x2, y1;
    };
    for (const Case c : {Case{1023, 767, 312, 712, 272}, Case{800, 600, 200, 600, 176}, Case{640, 480, 120, 520, 128}}) {
        SCOPED_TRACE(c.width);
        ScreenWidth = static_cast<int16_t>(c.width);
        ScreenHeight = static_cast<int16_t>(c.height);
        TPopupPanel p;
        LayoutStartScreen(p);
        EXPECT_EQ(p.X1, c.x1);
        EXPECT_EQ(p.X2, c.x2);
        EXPECT_EQ(p.Y1, c.y1);
        EXPECT_EQ(p.Y2, c.y1 + 14 * 16 - 1);
        EXPECT_EQ(p.Rows, 14);
        const TScreenRect b5 = StartButtonRect(p, 5);
        EXPECT_EQ(+b5.X1, c.x1 + 16);
        EXPECT_EQ(+b5.Y1, c.y1 + 48 + 128);
        EXPECT_EQ(b5.X2 - b5.X1 + 1, 24);
        EXPECT_EQ(StartButtonAt(p, b5.X2, b5.Y2), 5);
        EXPECT_EQ(StartButtonAt(p, b5.X1 - 1, b5.Y2), 0);
        // The row reaches across its text to the frame.
        EXPECT_EQ(StartButtonAt(p, p.X2 - 6, b5.Y2), 5);
        EXPECT_EQ(StartButtonAt(p, p.X2 - 5, b5.Y2), 0);
        EXPECT_EQ(StartButtonAt(p, b5.X1, b5.Y1 - 8), 0);  // between buttons 4 and 5
    }
}

// Dark pixels (the black caption text) in the band of pixels, both corners included.
int DarkPixels(int x1, int y1, int x2, int y2) {
    int dark = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const uint32_t c = test::ScreenPixel(x, y);
            if ((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) < 200) ++dark;
        }
    return dark;
}

TEST_F(StartScreenTest, EachRowShowsItsOwnTextAndNothingOfTheNextMessage) {
    constexpr int16_t kTexts[kStartButtonCount] = {1148, 1149, 1150, 1152, 3530};
    struct Case {
        const char* code;
        const char* first;
        const char* last;
    };
    for (const Case c : {Case{"DE", "Neue Zeichnung", "Men\x81variante"}, Case{"EN", "New drawing", "Menu variant"}}) {
        SCOPED_TRACE(c.code);
        test::UseMessagesOf(c.code);
        EXPECT_EQ(MessageCaption(kTexts[0], 39), c.first);
        EXPECT_EQ(MessageCaption(kTexts[4], 39), c.last);
        LayoutStartScreen(panel_);
        DrawStartScreen(panel_);
        for (int k = 1; k <= kStartButtonCount; ++k) {
            SCOPED_TRACE(k);
            // Row k spans the height of its button; the rows do not touch.
            const TScreenRect b = StartButtonRect(panel_, k);
            const int x = panel_.X1 + 48, end = x + GetLabelTextWidth(MessageCaption(kTexts[k - 1], 39));
            EXPECT_GT(DarkPixels(x, b.Y1, end, b.Y2), 20);
            EXPECT_EQ(DarkPixels(end + 2, b.Y1 - 6, panel_.X2 - 7, b.Y2 + 6), 0);
            // Between the rows: nothing moved up or down a row.
            EXPECT_EQ(DarkPixels(x, b.Y2 + 1, panel_.X2 - 7, b.Y2 + 7), 0);
        }
    }
}

TEST_F(StartScreenTest, TheSwitchOffOrAPendingViewEventShowsNothing) {
    // Nothing is queued: a wait would end the test with ScriptExhausted.
    ViewEvent = 1;
    ShowStartScreen();
    ExpectPanelGone();
    ViewEvent = 0;
    FlipStartScreen();
    ASSERT_FALSE(StartScreenOn());
    ShowStartScreen();
    ExpectPanelGone();
}

TEST_F(StartScreenTest, ContinueTheRightButtonAndEscapeEndItWithNothingElse) {
    const TScreenRect b3 = StartButtonRect(panel_, 3);
    const UserStage ends[] = {ClickButton(3), ClickAt(b3.X1 - 40, b3.Y1, script::Button::Right), test::Type(27)};
    for (const UserStage& end : ends) {
        QueueStages({Do([] { EXPECT_TRUE(test::ChangedArea().any); }), ClickAt(5, 5), end});
        ShowStartScreen();
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        ExpectPanelGone();
        EXPECT_EQ(CalcErrorCode, 0);  // Escape cancels no command
        EXPECT_TRUE(script::BoxesShown().empty());
        EXPECT_TRUE(script::FileDialogsShown().empty());
        EXPECT_TRUE(StartScreenOn());
    }
}

TEST_F(StartScreenTest, TheSwitchButtonFlipsAndWritesTheStoreAtOnceAndKeepsThePanel) {
    auto stored = [] {
        LoadParamStore();  // what the file holds
        return StartScreenOn();
    };
    QueueStages({ClickButton(4), Do([&] { EXPECT_FALSE(stored()); }), ClickButton(4),
                 Do([&] { EXPECT_TRUE(stored()); }), ClickButton(4), ClickButton(3)});
    ShowStartScreen();
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    EXPECT_FALSE(stored());
    ExpectPanelGone();
}

TEST_F(StartScreenTest, NewDrawingStartsAnEmptyDrawingAndOffersTheLayoutLimits) {
    // The limits panel opens over the new drawing; a width of 400 typed on the bottom-left
    // origin and confirmed with F1.
    PlateRect.X1 = PlateRect.Y1 = 0;
    PlateRect.X2 = 300;
    PlateRect.Y2 = 200;
    QueueStages({ClickButton(1), test::Type('4'), test::Type('0'), test::Type('0'), test::Key(platform::VK_F1)});
    ShowStartScreen();
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_FALSE(test::LogHas(Folder(), "nicht verf"));
    EXPECT_TRUE(script::FileDialogsShown().empty());
    EXPECT_FLOAT_EQ(PlateRect.X2, 400);
    EXPECT_FLOAT_EQ(PlateRect.Y2, 200);
}

// The words beside the button answer as the button does: a click on "New drawing" itself
// starts the new drawing.
TEST_F(StartScreenTest, AClickOnTheWordsOfARowChoosesIt) {
    PlateRect.X1 = PlateRect.Y1 = 0;
    PlateRect.X2 = 300;
    PlateRect.Y2 = 200;
    const TScreenRect b = StartButtonRect(panel_, 1);
    const int x = panel_.X1 + 48 + GetLabelTextWidth(MessageCaption(1148, 39)) / 2;
    QueueStages({ClickAt(x, (b.Y1 + b.Y2) / 2), test::Type('4'), test::Type('0'), test::Type('0'),
                 test::Key(platform::VK_F1)});
    ShowStartScreen();
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    EXPECT_FLOAT_EQ(PlateRect.X2, 400);
}

// The relief the new drawing would lose becomes the undo copy, the user is told, and the
// relief undo brings it back byte for byte.
TEST_F(StartScreenTest, NewDrawingPutsTheReliefAsideWhereTheReliefUndoFindsIt) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2), {1, 2, 3, 4});
    const std::vector<uint8_t> relief = test::ReadFileBytes(Path(kReliefWorkFile));
    script::PushBoxAnswer(platform::IDOK);
    QueueStages({ClickButton(1), test::Key(platform::VK_F1)});
    ShowStartScreen();
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)).size(), 0u);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkBackupFile)), relief);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(kMsgReliefPutAside, -39) + "\r\n" +
                                                          GetMessageText(kMsgReliefPutAsideUndo, -39)));
    script::PushBoxAnswer(platform::IDYES);  // question 38 of the relief undo
    UndoReliefStep();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), relief);
}

TEST_F(StartScreenTest, OpenShowsTheOpenDialog) {
    script::FileDialogCancel();
    QueueStages({ClickButton(2)});
    ShowStartScreen();
    test::FinishStages();
    EXPECT_EQ(script::FileDialogsShown().size(), 1u);
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(StartScreenTest, TheMenuVariantButtonRunsTheVariantMenuAndTheScreenWaitsOn) {
    script::PushBoxAnswer(platform::IDOK);  // no variant installed: message 3542
    QueueStages({ClickButton(5), Do([] { EXPECT_TRUE(test::ChangedArea().any); }), ClickButton(3)});
    ShowStartScreen();
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(3542, -39)));
    ExpectPanelGone();
}

TEST_F(StartScreenTest, ACloseRequestEndsItAndStaysPendingForTheQuitQuestion) {
    QueueStages({ClickAt(5, 5), [] { script::RequestClose(); }});
    ShowStartScreen();
    EXPECT_TRUE(CloseRequested);
    ExpectPanelGone();
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(StartScreenTest, AViewEventWhileItWaitsEndsItWithoutPuttingTheOldScreenBack) {
    QueueStages({Do([] { ViewEvent = 1; }), ClickAt(5, 5)});
    ShowStartScreen();
    // The view was redrawn under the panel: the pattern the panel covered stays covered.
    EXPECT_TRUE(test::ChangedArea().any);
    EXPECT_EQ(CursorShape, 4);
}

}  // namespace
}  // namespace zevo
