/*
 * Drives the program's questions with scripted keys, mouse clicks and message box answers, then
 * checks the result and the screen. A dialog holds the thread until it is answered, so its input
 * has to be in place before the call: keys and box answers are pushed, clicks wait as stages that
 * run while the dialog is open. Results come back through reference arguments or through globals
 * such as CalcErrorCode and ClipWindow. The menu and the button panel put the screen back when
 * they close, so a panel is measured inside a stage, ahead of the key that closes it; the
 * parameter summary stays and is measured after its call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/LaidOutTexts.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ClickAt;
using test::ClickWhere;
using test::Key;
using test::Type;
using test::With;

constexpr uint8_t kEsc = 27;
// The box answers carry the Windows values for Yes and No, since the scripted message box hands
// the pushed number back as the user's choice.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

class QuestionsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetGeneralSettings();
        test::SetUpDialogScreen();
    }
    void TearDown() override {
        // The seam is a global pointer. Clearing it here also covers a test that an ASSERT ended
        // early, so the next test does not start with a stale callback.
        DialogLaidOutTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }

    // True both when nothing was drawn and when a dialog has put back what it covered; the tests
    // use it for the two cases alike.
    bool ScreenUntouched() { return !test::ChangedArea().any; }
    std::string Log() { return test::ReadFileText(Path("MENUREC.TXT")); }
};

// ---- Esc -------------------------------------------------------------------------------------

TEST_F(QuestionsTest, EscapePressedWithoutAKeyAsksNothing) {
    EXPECT_FALSE(EscapePressed());
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(QuestionsTest, EscapeAnsweredNoGoesOnAndYesCancelsWithALogLine) {
    // The clock and the command code both end up in the log line: 9, 5, 3 becomes 09:05:03, and
    // 3113 becomes #3113.
    SetFixedClock(ClockMoment{2007, 3, 1, 9, 5, 3, 0});
    CommandCode = 3113;

    script::TypeChar(kEsc);
    script::PushBoxAnswer(kIdNo);
    EXPECT_FALSE(EscapePressed());
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Berechnung abbrechen?");
    // Answering No must leave no trace at all: the error code stays 0 and the log stays empty.
    // Only Yes sets the code to 1 and writes the line.
    EXPECT_EQ(Log(), "");

    script::TypeChar(kEsc);
    script::PushBoxAnswer(kIdYes);
    EXPECT_TRUE(EscapePressed());
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(Log(), "#3113 : 09:05:03 h  Abbruch mit Esc-Taste\r\n");
}

TEST_F(QuestionsTest, EscapePressedConsumesWhateverKeyWaits) {
    // Two characters and one extended key make four queue entries, as the arrow key is stored as a
    // 0 followed by its code. The first call takes one and leaves 3; three more calls empty the
    // queue. None of the entries is Esc, so no box appears.
    script::TypeText("ab");
    script::PressKey(platform::VK_LEFT);
    EXPECT_FALSE(EscapePressed());
    EXPECT_EQ(KeyQueueCount, 3);
    EXPECT_FALSE(EscapePressed());
    EXPECT_FALSE(EscapePressed());  // the 0 of the extended key
    EXPECT_FALSE(EscapePressed());  // its code
    EXPECT_EQ(KeyQueueCount, 0);
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(QuestionsTest, RedrawAbortPutsTheClipWindowBackUnlessConfirmed) {
    // The values differ from the full screen on purpose, so that a clip window put back can be
    // told from one left wide open.
    SetClipWindow(40, 52, 847, 767);
    script::TypeChar(kEsc);
    script::PushBoxAnswer(kIdNo);
    EXPECT_FALSE(PollRedrawAbort());
    EXPECT_EQ(ClipWindow.x1, 40);
    EXPECT_EQ(ClipWindow.y2, 767);

    EXPECT_FALSE(PollRedrawAbort());  // no key: the same
    EXPECT_EQ(ClipWindow.x1, 40);

    script::TypeChar(kEsc);
    script::PushBoxAnswer(kIdYes);
    EXPECT_TRUE(PollRedrawAbort());
    // After a confirmed abort the clip window stays open to the whole screen, from 0 to
    // ScreenWidth, instead of returning to 40 ... 847.
    EXPECT_EQ(ClipWindow.x1, 0);
    EXPECT_EQ(ClipWindow.x2, ScreenWidth);
    // The clip window is global, so the test leaves it in its default state for whatever runs
    // next.
    ResetClipWindow();
}

// ---- Yes and no ----------------------------------------------------------------------------------

TEST_F(QuestionsTest, YesNoTexts) {
    EXPECT_EQ(YesNoText('J'), "   Ja   ");
    EXPECT_EQ(YesNoText('Y'), YesNoText('J'));
    EXPECT_EQ(YesNoText('O'), YesNoText('J'));
    EXPECT_EQ(YesNoText('N'), "   Nein ");
    EXPECT_EQ(YesNoText(' '), "   Nein ");
    EXPECT_EQ(YesNoText('j'), "   Nein ") << "upper case only";
}

TEST_F(QuestionsTest, IsYesCharTakesOnlyUpperCaseYes) {
    // The result is a float used as a truth value, exactly 1 or 0, which is why it can be compared
    // without a tolerance.
    for (char c : {'J', 'O', 'Y'}) EXPECT_EQ(IsYesChar(c), 1.0f) << c;
    for (char c : {'j', 'o', 'y', 'N', ' ', '1'}) EXPECT_EQ(IsYesChar(c), 0.0f) << c;
}

// The yes/no menu: no caption bar counts for its place; item 1 "Ja", item 2 "Nein".
TEST_F(QuestionsTest, YesNoMenuByClickKeyAndCancel) {
    constexpr int x = 200, y = 200;
    // With the question as caption, item i spans from y + 24 + 4 + 21 (i - 1).
    const int itemX = x + 40;
    // Aims 10 pixels below the top of a row 21 pixels high. With y = 200, item 1 is hit at 238 and
    // item 2 at 259.
    const auto itemY = [](int item) { return y + 24 + 4 + 21 * (item - 1) + 10; };

    // The question mark is neither answer, so it shows whether the menu wrote to the variable. It
    // is set again before each call.
    char answer = '?';
    test::QueueStages({ClickAt(itemX, itemY(1))});
    AskYesNoMenu(x, y, "Weiter?", answer);
    EXPECT_EQ(answer, 'J');
    EXPECT_TRUE(ScreenUntouched());

    answer = '?';
    // Enter takes the item under the mouse, so the pointer has to rest on item 2 before the key is
    // read.
    script::MoveMouse(itemX, itemY(2));
    script::TypeChar('\r');
    AskYesNoMenu(x, y, "Weiter?", answer);
    EXPECT_EQ(answer, 'N');

    // A cancel leaves the caller's variable as it was. The right click lands on item 1 to show
    // that its position does not turn it into a "Ja".
    for (auto cancel : {Type(kEsc), ClickAt(itemX, itemY(1), Button::Right)}) {
        answer = '?';
        test::QueueStages({cancel});
        AskYesNoMenu(x, y, "Weiter?", answer);
        EXPECT_EQ(answer, '?');
    }
    EXPECT_TRUE(ScreenUntouched());
}

// ---- Button panel --------------------------------------------------------------------------------

// Where the panel's parts lie, from its picture on the screen: the buttons span y from
// Y2 - 32 to Y2 - 8; button 1 starts at X1 + 8, button 2 is centred, button 3 ends at
// X2 - 8; the caption's Abbruch is at (X2 - 26, Y1 + 4).
enum class Part { Button1, Button2, Button3, Abbruch, Elsewhere };
// Works only while the panel is on the screen, since it derives the places from the area changed
// so far. That is why the cases pass it inside a lambda, run when the click is due, and not as a
// ready coordinate. The button height y2 - 20 is the middle of the span y2 - 32 ... y2 - 8.
std::pair<int, int> PlaceOf(Part part) {
    const test::TChangedArea a = test::ChangedArea();
    const int buttonY = a.y2 - 20;
    switch (part) {
        case Part::Button1: return {a.x1 + 12, buttonY};
        case Part::Button2: return {(a.x1 + a.x2) / 2, buttonY};
        case Part::Button3: return {a.x2 - 12, buttonY};
        case Part::Abbruch: return {a.x2 - 14, a.y1 + 14};
        case Part::Elsewhere: return {a.x1 + 12, a.y1 + 50};
    }
    return {0, 0};
}

TEST_F(QuestionsTest, ButtonPanelAnswersByClicksAndKeys) {
    // The expected choice is the button number, 0 for a cancel, or for F1 and F2 the two numbers
    // handed to AskButtonChoice, here 11 and 12.
    struct Case {
        const char* what;
        std::vector<test::UserStage> stages;
        int16_t choice;
    } cases[] = {
        {"button 1", {ClickWhere([] { return PlaceOf(Part::Button1); })}, 1},
        {"button 2", {ClickWhere([] { return PlaceOf(Part::Button2); })}, 2},
        {"button 3", {ClickWhere([] { return PlaceOf(Part::Button3); })}, 3},
        {"Abbruch", {ClickWhere([] { return PlaceOf(Part::Abbruch); })}, 0},
        {"a click elsewhere is ignored",
         {ClickWhere([] { return PlaceOf(Part::Elsewhere); }), ClickWhere([] { return PlaceOf(Part::Button3); })},
         3},
        {"right button", {ClickAt(10, 10, Button::Right)}, 0},
        {"Esc", {Type(kEsc)}, 0},
        {"N", {Type('n')}, 0},
        {"F1", {Key(platform::VK_F1)}, 11},
        {"F2", {Key(platform::VK_F1 + 1)}, 12},
        {"Enter on button 2",
         {test::Do([] {
              const auto p = PlaceOf(Part::Button2);
              script::MoveMouse(p.first, p.second);
          }),
          Type('\r')},
         2},
    };
    for (const Case& c : cases) {
        // No case expects -7, so a panel that returns without writing its answer fails the check.
        int16_t choice = -7;
        test::QueueStages(c.stages);
        AskButtonChoice("Auswahl", "Welche Seite?", "Links", "", "Mitte", "OK", "Rechts", "", 11, 12, choice);
        EXPECT_EQ(choice, c.choice) << c.what;
        EXPECT_EQ(test::StagesLeft(), 0u) << c.what;
        EXPECT_TRUE(ScreenUntouched()) << c.what;
        // Brings the input back to rest before the next case: the button is released and the
        // pointer leaves the panel, where the Enter case had parked it on button 2.
        test::FinishStages();
        script::MouseUp(Button::Left, 0, 0);
        script::MoveMouse(1, 1);
        PumpMessages();
    }
}

TEST_F(QuestionsTest, ButtonPanelHeightFollowsTheMessageLines) {
    struct Case {
        const char* message;
        int lines;
    } cases[] = {
        {"Eine Zeile", 1},
        {"Eins\r\nZwei\r\nDrei", 3},
        {"Eins\r\n\r\nZwei\n\rDrei", 3},  // runs of CR and LF between lines are skipped
        {"Eins\r\nZwei\r\nx", 3},          // a last line of one character counts too
        {"1\r2\r3\r4\r5\r6\r7\r8", 6},     // at most six lines
    };
    for (const Case& c : cases) {
        test::TChangedArea area;
        // Takes the area while the panel still stands and only then types Esc. After the call the
        // background is back and there would be nothing left to measure.
        test::QueueStages({With([&] { area = test::ChangedArea(); }, Type(kEsc))});
        int16_t choice = -1;
        AskButtonChoice("Titel", c.message, "A", "", "B", "", "C", "", 0, 0, choice);
        // Y1 = cy - h, Y2 = cy + h - 1 with h = (16 lines + 94) div 2; the centre of the
        // graphics view is (443, 409).
        const int h = (16 * c.lines + 94) / 2;
        EXPECT_EQ(area.y1, 409 - h) << c.message;
        EXPECT_EQ(area.y2, 409 + h - 1) << c.message;
        EXPECT_TRUE(ScreenUntouched()) << c.message;
    }
}

TEST_F(QuestionsTest, ButtonPanelWidthIsCentredOnTheGraphicsView) {
    test::TChangedArea area;
    test::QueueStages({With([&] { area = test::ChangedArea(); }, Type(kEsc))});
    int16_t choice = 0;
    AskButtonChoice("T", "x", "", "", "", "", "", "", 0, 0, choice);
    // Empty captions: bw = 16 / 8 = 2 columns; w = max(4, 3, 3 x 2 + 4) = 10 columns.
    EXPECT_EQ(area.x1, 443 - 40);
    // Ten columns of 8 pixels are 80 pixels, half to each side of 443: 403 ... 483. Unlike the
    // bottom edge in the height test, the right edge has no minus one.
    EXPECT_EQ(area.x2, 443 + 40);
}

// The title and the button captions show whole, as the small bold font draws them: the
// buttons take the width of the widest caption (beside its picture or alone) and the panel
// that of the title or the buttons; the panel stays inside the window.
TEST_F(QuestionsTest, ButtonPanelShowsTitleAndCaptionsWhole) {
    const struct Case {
        const char* what;
        std::string title, caption1, bitmap1, caption2, bitmap2, caption3, bitmap3;
    } cases[] = {
        {"short texts", "Auswahl", "Links", "", "Mitte", "OK", "Rechts", ""},
        {"a title of 38 characters", "Text objects cannot follow this change", "Ja", "OK", "Nein", "Abbruch", "",
         ""},
        {"long captions beside pictures", "Achtung: Sonderdaten", "Schildtexte bearbeiten", "Abbruch",
         "Einstellungen", "OK", "Reliefraster", "OK"},
        {"long captions without pictures", "Titel", "In Grafik wandeln", "", "Umgekehrte Reihenfolge", "",
         "Abbrechen", ""},
    };
    test::LaidOutTexts told;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The collected texts add up over the calls, so they are dropped here; a text of an
        // earlier case could otherwise be found for this one.
        told.Clear();
        test::TChangedArea area;
        test::QueueStages({With([&] { area = test::ChangedArea(); }, Type(kEsc))});
        int16_t choice = -1;
        AskButtonChoice(c.title, "Weiter", c.caption1, c.bitmap1, c.caption2, c.bitmap2, c.caption3, c.bitmap3, 0, 0,
                        choice);
        EXPECT_EQ(choice, 0);
        for (const std::string& text : {c.title, c.caption1, c.caption2, c.caption3}) {
            if (text.empty()) continue;
            const TDialogText* t = told.Find(text);
            // Has to be an ASSERT, because the next line dereferences the pointer.
            ASSERT_NE(t, nullptr) << '"' << text << "\" is not told whole";
            EXPECT_FALSE(IsClipped(*t)) << '"' << text << "\" needs " << DialogTextWidth(*t) << " pixels, has "
                                        << t->Right - t->Left;
        }
        ASSERT_TRUE(area.any);
        EXPECT_GE(area.x1, 0);
        EXPECT_LE(area.x2, ScreenWidth);
        EXPECT_TRUE(ScreenUntouched());
    }
}

TEST_F(QuestionsTest, EmptyMessageShowsNothingAndKeepsTheChoice) {
    int16_t choice = 5;
    // The Esc is there as a probe. It must still be pending after the call, which shows that the
    // panel returned at once without waiting for input.
    script::TypeChar(kEsc);
    AskButtonChoice("Titel", "", "A", "", "B", "", "C", "", 0, 0, choice);
    EXPECT_EQ(choice, 5);
    EXPECT_TRUE(ScreenUntouched());
    EXPECT_GT(script::PendingEvents(), 0u) << "nothing was waited for";
    PumpMessages();
}

TEST_F(QuestionsTest, QuestionOrExclamationAtTheEndSignalsOnce) {
    SoundMode = 1;
    struct Case {
        const char* message;
        // Only the last character of the whole message counts: a question mark that ends the first
        // of two lines gives no signal.
        size_t beeps;
    } cases[] = {{"Weiter?", 1}, {"Achtung!", 1}, {"Erste Zeile?\r\nZweite Zeile.", 0}, {"Fertig.", 0}};
    for (const Case& c : cases) {
        // The list of beeps keeps growing through the test, so each case compares with the length
        // before its own call.
        const size_t before = script::BeepsHeard().size();
        script::TypeChar(kEsc);
        int16_t choice = -1;
        AskButtonChoice("Titel", c.message, "A", "", "B", "", "C", "", 0, 0, choice);
        EXPECT_EQ(script::BeepsHeard().size() - before, c.beeps) << c.message;
    }
}

// ---- Parameter summary ------------------------------------------------------------------------------

TEST_F(QuestionsTest, ParameterSummaryListsTheFilledPairsWithoutSaveUnder) {
    TParameterSummary pairs;
    pairs[0] = {"Tiefe", "2.5"};
    pairs[1] = {"", "nur Wert"};
    ShowParameterSummary(pairs);
    const test::TChangedArea area = test::ChangedArea();
    EXPECT_EQ(area.x1, 40);
    EXPECT_EQ(area.y1, 52);
    EXPECT_EQ(area.x2, 40 + 320);
    EXPECT_EQ(area.y2, 52 + 85) << "six rows: 16 x 6 - 11";

    // Paints a new background so that the changed area belongs to the second summary alone; the
    // first one is still standing on the screen.
    test::FillPattern();
    pairs[4] = {"Vorschub", ""};
    pairs[6] = {"Drehzahl", "12000"};
    ShowParameterSummary(pairs);
    // Two further pairs add two rows of 16 pixels, which takes the bottom edge from 137 to 169.
    EXPECT_EQ(test::ChangedArea().y2, 52 + 16 * 8 - 11);
}

}  // namespace
}  // namespace zevo
