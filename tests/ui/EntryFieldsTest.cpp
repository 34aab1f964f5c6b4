/*
 * Runs the text, number, key and choice fields of the entry form with scripted keys and buttons
 * and checks the value, the exit code, the beeps and the pixels they leave. A field call keeps its
 * own loop until some input ends it, so a test queues all input first and then makes the call;
 * each wait of the field hands over the next step. To look at a field while it is still being
 * edited, a test queues F9, whose help hook then runs in the middle of the loop. Expected pictures
 * are drawn on the same background pattern and compared pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/TimeFormat.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;
using platform::VK_DELETE;
using platform::VK_DOWN;
using platform::VK_END;
using platform::VK_F1;
using platform::VK_HOME;
using platform::VK_LEFT;
using platform::VK_NEXT;
using platform::VK_PRIOR;
using platform::VK_RIGHT;
using platform::VK_UP;

constexpr uint16_t kWhite = 261;
constexpr uint16_t kBlack = 274;
// Pixel values as ScreenPixel reads them back, in contrast to the two colour numbers above, which
// the drawing and field calls take.
constexpr uint32_t kWhiteValue = 0xFFFFFF;
constexpr uint32_t kBlackValue = 0x000000;

// The field most tests edit: column 10, row 5 (x 80 ..., y 84 ... 95).
constexpr int16_t kColumn = 10;
constexpr int16_t kRow = 5;

// Set by the help hook (F9) while a field runs.
std::function<void()> g_onHelp;
// Counts each F9, also when g_onHelp is empty.
int g_helpCalls = 0;

// Hands every queued script step over and takes its messages.
void DeliverQueuedInput() {
    // With delivery on waiting, pumping alone would not bring the queued steps, so each pump
    // follows a wait. Tests need this once a field has returned and nobody else waits for the
    // input.
    while (script::PendingEvents() > 0) {
        WaitForMessage();
        PumpMessages();
    }
}

// Sets up a window, a stopped clock and a help hook for each test, and holds the helpers that run
// a field and compare its picture. The picture helpers draw on the real screen, so the order in
// which a test calls them matters.
class EntryFieldsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
        // A fixed clock: the caret never blinks unless a test moves the clock.
        SetFixedClock(ClockMoment{});
        SoundMode = 1;  // beeps are heard (and recorded)
        // Each scripted key or button reaches the field when it waits, as typed by a person.
        script::SetDeliverOnWait(true);
        // Tests store lambdas here that refer to their own local variables. Without this reset, F9
        // in a later test would run one whose variables are gone.
        g_onHelp = nullptr;
        g_helpCalls = 0;
        // The handler looks g_onHelp up on each call, so a test can set it at any time without
        // installing a handler of its own.
        HelpHandler = [] {
            ++g_helpCalls;
            if (g_onHelp) g_onHelp();
        };
    }

    // Edits the text in the standard field with the keys queued before.
    uint8_t Edit(std::string& text, uint8_t kind, int16_t width = 8) {
        // No test expects 0 from Edit, so a field that returned without setting its exit code
        // would be noticed.
        uint8_t exitCode = 0;
        EditFieldAt(kColumn, kRow, width, kind, text, kWhite, kBlack, exitCode);
        return exitCode;
    }

    // Both corners belong to the area, and the pixels come row by row, so two grabs of the same
    // area can be compared with ==.
    static std::vector<uint32_t> Grab(int x1, int y1, int x2, int y2) {
        std::vector<uint32_t> pixels;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    }

    // The cells of a field with a margin of a few pixels round them.
    static std::vector<uint32_t> GrabField(int16_t column, int16_t row, int16_t width) {
        // For column 10, row 5 and width 8 this is x 76 ... 147 and y 80 ... 99, four pixels more
        // on each side than the field's own 80 ... 143 and 84 ... 95. Anything drawn outside the
        // field shows in the comparison.
        return Grab(8 * column - 4, 16 * row, 8 * (column + width) + 3, 16 * row + 19);
    }

    // How a field without caret looks: its cells in the background and the text.
    static void DrawReferenceField(int16_t column, int16_t row, int16_t width, const std::string& shown,
                                   uint16_t background, uint16_t foreground) {
        // The background is filled over the whole width, not just under the text, so that remains
        // of a longer text in the tested field count as a difference.
        SetFillStyle(1, background);
        DrawRectangle(8 * column, 16 * row + 4, 8 * (column + width) - 1, 16 * row + 15);
        WriteTextAt(column, row, shown, background, foreground, false);
        SetCopyMode();
    }

    // The screen around a field equals the pattern with a reference field drawn on it.
    static void ExpectFieldShows(int16_t column, int16_t row, int16_t width, const std::string& shown,
                                 uint16_t background, uint16_t foreground) {
        // The field must be grabbed before the pattern wipes it, as the reference is drawn in the
        // same place. Afterwards the screen holds the reference instead of the tested field, and a
        // caller may go on drawing on it.
        const std::vector<uint32_t> seen = GrabField(column, row, width);
        test::FillPattern();
        DrawReferenceField(column, row, width, shown, background, foreground);
        EXPECT_TRUE(seen == GrabField(column, row, width)) << "field does not show \"" << shown << "\"";
    }

    // Inverts the two pixel columns of a caret bar in the standard row (y 85 ... 94), as
    // the XOR with white draws it.
    static void InvertBar(int barX) {
        // Uses the pixels now on the screen, so the reference field must be drawn first. A second
        // call with the same barX would remove the bar again.
        for (int y = 16 * kRow + 5; y < 16 * kRow + 15; ++y)
            for (int x = barX; x <= barX + 1; ++x)
                platform::SetPixel(DrawDC, x, y, test::ScreenPixel(x, y) ^ 0xFFFFFFu);
    }

    // The beeps add up over several edits in one test: where two edits beep once each, the second
    // check expects 2.
    static size_t Beeps() { return script::BeepsHeard().size(); }
};

// ---- The line editor: keys, caret and exit codes ----------------------------------------------------

struct FieldCase {
    const char* name;
    std::string text;
    // As the cases show, 0 takes free text, 1 turns letters to upper case and 2 edits a number.
    // Kind 3 leaves on Left, Right and Delete, and kind 4 leaves on Delete.
    uint8_t kind;
    int16_t width;
    // Queues the input and returns at once; the field takes it when it runs afterwards.
    std::function<void()> keys;
    std::string expectedText;
    uint8_t expectedExit;
};

void Enter() { script::TypeChar('\r'); }
// Queues the key at once, unlike test::Key, which returns a stage for a dialog's tracking loop.
void Key(uint32_t vk) { script::PressKey(vk); }

// Each case queues its keys, runs one field until a key ends it, and compares the text and the
// exit code. The caret counts from 1 and starts behind the last character, which many of the
// expected texts depend on.
TEST_F(EntryFieldsTest, KeysEditTheTextAndLeaveWithTheirExitCodes) {
    const FieldCase cases[] = {
        {"numeric first key replaces the text", "12.5", 2, 8, [] { script::TypeText("7\r"); }, "7", 2},
        {"digit after Left is inserted", "12.5", 2, 8,
         [] {
             // Left uses up the rule that the first key replaces a number. The caret then stands
             // before the 5, so the 7 goes in between: 12.5 becomes 12.75.
             Key(VK_LEFT);
             script::TypeText("7\r");
         },
         "12.75", 2},
        {"a letter first does not replace a number", "12", 2, 8, [] { script::TypeText("a\r"); }, "12a", 2},
        {"minus first replaces", "12", 4, 8, [] { script::TypeText("-3\r"); }, "-3", 2},
        {"free text keeps its text on a digit", "ab", 0, 8, [] { script::TypeText("7\r"); }, "ab7", 2},
        {"comma becomes a point in a number", "", 2, 8, [] { script::TypeText("1,5\r"); }, "1.5", 2},
        {"comma stays in free text", "", 0, 8, [] { script::TypeText("1,5\r"); }, "1,5", 2},
        {"upper case with the DOS umlauts", "", 1, 8,
         [] {
             script::TypeText("a\xE4\xFC\xF6z");  // a, a-umlaut, u-umlaut, o-umlaut, z (Windows code page)
             Enter();
         },
         "A\x8E\x9A\x99Z", 2},
        {"width 1 replaces its character", "J", 1, 1, [] { script::TypeText("n\r"); }, "N", 2},
        {"Backspace deletes before the caret", "abc", 0, 8, [] { script::TypeText("\b\r"); }, "ab", 2},
        {"Backspace at the start does nothing", "abc", 0, 8,
         [] {
             Key(VK_HOME);
             script::TypeText("\b\r");
         },
         "abc", 2},
        {"Home and Delete", "abc", 0, 8,
         [] {
             Key(VK_HOME);
             Key(VK_DELETE);
             Enter();
         },
         "bc", 2},
        {"Delete behind the end does nothing", "abc", 0, 8,
         [] {
             // The caret starts behind the c, where there is no character to delete.
             Key(VK_DELETE);
             Enter();
         },
         "abc", 2},
        {"Right stops behind the last character", "ab", 0, 8,
         [] {
             // Home puts the caret at 1; the three Rights lead to 2, 3 and again 3, the place
             // behind the b, so the x is appended.
             Key(VK_HOME);
             Key(VK_RIGHT);
             Key(VK_RIGHT);
             Key(VK_RIGHT);
             script::TypeText("x\r");
         },
         "abx", 2},
        {"End after Home", "ab", 0, 8,
         [] {
             Key(VK_HOME);
             Key(VK_END);
             script::TypeText("x\r");
         },
         "abx", 2},
        {"Tab accepts", "ab", 0, 8, [] { script::TypeChar('\t'); }, "ab", 2},
        {"Esc cancels and keeps the text", "ab", 0, 8, [] { script::TypeText("c\x1B"); }, "abc", 3},
        {"Up", "", 2, 8, [] { Key(VK_UP); }, "", 4},
        {"Down", "", 2, 8, [] { Key(VK_DOWN); }, "", 5},
        {"PgDn", "", 2, 8, [] { Key(VK_NEXT); }, "", 6},
        {"PgUp", "", 2, 8, [] { Key(VK_PRIOR); }, "", 7},
        {"F1", "", 2, 8, [] { Key(VK_F1); }, "", 8},
        {"F2", "", 2, 8, [] { Key(VK_F1 + 1); }, "", 9},
        {"F8", "", 2, 8, [] { Key(VK_F1 + 7); }, "", 15},
        {"Left in kind 3 leaves", "12", 3, 8, [] { Key(VK_LEFT); }, "12", 45},
        {"Right in kind 3 leaves", "12", 3, 8, [] { Key(VK_RIGHT); }, "12", 46},
        {"Delete in kind 3 leaves", "12", 3, 8, [] { Key(VK_DELETE); }, "12", 47},
        {"Delete in kind 4 leaves", "12", 4, 8, [] { Key(VK_DELETE); }, "12", 47},
        {"Ctrl+Home", "12", 2, 8, [] { script::PressControlKey(VK_HOME); }, "12", 123},
        {"Ctrl+End", "12", 0, 8, [] { script::PressControlKey(VK_END); }, "12", 124},
        {"Ctrl+Y in free text clears and leaves", "abc", 0, 8, [] { script::TypeControlLetter('y'); }, "", 18},
        {"Ctrl+Y in a number clears and stays", "12", 2, 8,
         [] {
             // Unlike free text, which leaves with 18 here, a number field goes on after clearing
             // and takes the 5.
             script::TypeControlLetter('y');
             script::TypeText("5\r");
         },
         "5", 2},
        {"Ctrl+B gives the caret plus 155", "abcd", 0, 8, [] { script::TypeControlLetter('b'); }, "abcd", 160},
        {"Ctrl+B at the start", "abcd", 0, 8,
         [] {
             // Home sets the caret to 1, and 1 + 155 = 156. In the case before, it stands behind
             // the four characters at 5, which gives 160.
             Key(VK_HOME);
             script::TypeControlLetter('b');
         },
         "abcd", 156},
        {"Ctrl+B only in free text", "1", 2, 8,
         [] {
             script::TypeControlLetter('b');
             Enter();
         },
         "1", 2},
        {"Ctrl+K and a letter", "", 0, 8,
         [] {
             // The second key gives 18 plus the letter's place in the alphabet: a is 19, c is 21
             // and z is 44.
             script::TypeControlLetter('k');
             script::TypeChar('c');
         },
         "", 21},
        {"Ctrl+K and a lower-case z", "", 0, 8,
         [] {
             script::TypeControlLetter('k');
             script::TypeChar('z');
         },
         "", 44},
        {"Ctrl+K and Ctrl+A", "", 0, 8,
         [] {
             // The second key counts the same with Control still held, so this gives the 19 of the
             // letter a and does not cut the text as Ctrl+A alone would.
             script::TypeControlLetter('k');
             script::TypeControlLetter('a');
         },
         "", 19},
        {"Ctrl+K and a digit does nothing", "", 0, 8,
         [] {
             // The digit is swallowed as the second key and ends the sequence; the x after it is
             // ordinary text again.
             script::TypeControlLetter('k');
             script::TypeText("1x\r");
         },
         "x", 2},
        {"Ctrl+K and an extended key types nothing", "", 0, 8,
         [] {
             // Up alone would leave with 4. As the second key it is swallowed, and the field stays
             // open for the Enter.
             script::TypeControlLetter('k');
             Key(VK_UP);
             Enter();
         },
         "", 2},
        {"Ctrl+L", "", 0, 8, [] { script::TypeControlLetter('l'); }, "", 125},
        {"Ctrl+E", "", 0, 8, [] { script::TypeControlLetter('e'); }, "", 126},
        {"Ctrl+S", "", 0, 8, [] { script::TypeControlLetter('s'); }, "", 127},
        {"Ctrl+L in a number does nothing", "", 2, 8,
         [] {
             script::TypeControlLetter('l');
             Enter();
         },
         "", 2},
        {"Alt+E in every kind", "1", 2, 8, [] { script::TypeAltChar('e'); }, "1", 44},
        {"Alt+T inserts a symbol in free text", "a", 0, 8,
         [] {
             // The inserted characters are the codes 0x1F and 0x08. The second equals the
             // Backspace code but stands in the text as a symbol and deletes nothing.
             script::TypeAltChar('t');
             script::TypeAltChar('z');
             Enter();
         },
         "a\x1F\x08", 2},
        {"Alt symbols only in free text", "a", 1, 8,
         [] {
             script::TypeAltChar('t');
             Enter();
         },
         "a", 2},
        {"Alt symbol refused in a full field", "ab", 0, 2,
         [] {
             // Two characters fill the width of 2, so the symbol is dropped and the field stays
             // open until Enter.
             script::TypeAltChar('t');
             Enter();
         },
         "ab", 2},
    };
    // All cases run in one window one after the other, so a key left over from one would become
    // the first key of the next. That is why both queues are checked: the program's own and the
    // script's.
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.keys();
        std::string text = c.text;
        EXPECT_EQ(Edit(text, c.kind, c.width), c.expectedExit);
        EXPECT_EQ(text, c.expectedText);
        EXPECT_EQ(KeyQueueCount, 0) << "keys left unread";
        EXPECT_EQ(script::PendingEvents(), 0u) << "keys left unread";
    }
}

TEST_F(EntryFieldsTest, CtrlLeftAndRightLeaveWhileControlIsHeld) {
    // Holds Control down across two fields, where PressControlKey would send a single combination.
    // With it held, Left gives 122 instead of the 45 of kind 3, and Right leaves free text with
    // 121 instead of moving the caret.
    script::KeyDown(platform::VK_CONTROL);
    Key(VK_LEFT);
    std::string text = "12";
    EXPECT_EQ(Edit(text, 3), 122);
    Key(VK_RIGHT);
    EXPECT_EQ(Edit(text, 0), 121);
    // Once Control is up, Left moves the caret again, from behind the 2 to before it, so the x
    // lands in between.
    script::KeyUp(platform::VK_CONTROL);
    Key(VK_LEFT);
    script::TypeText("x\r");
    EXPECT_EQ(Edit(text, 0), 2);
    EXPECT_EQ(text, "1x2");
}

TEST_F(EntryFieldsTest, AFullFieldBeepsAndKeepsItsWidth) {
    script::TypeText("defg\r");
    std::string text = "abc";
    // The width of 5 leaves room for d and e; f and g are refused with one beep each, and Enter is
    // still accepted.
    EXPECT_EQ(Edit(text, 0, 5), 2);
    EXPECT_EQ(text, "abcde");
    EXPECT_EQ(Beeps(), 2u);
}

TEST_F(EntryFieldsTest, StartCaretIsLimitedToTheText) {
    struct Case {
        int16_t caret;
        std::string expected;
    } cases[] = {{0, "xabc"}, {1, "xabc"}, {3, "abxc"}, {4, "abcx"}, {99, "abcx"}, {-5, "xabc"}};
    // A text of three characters allows the places 1 to 4. So 0 and -5 become 1, and 99 becomes 4,
    // behind the c.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        script::TypeText("x\r");
        std::string text = "abc";
        uint8_t exitCode = 0;
        EditFieldAt(kColumn, kRow, 8, 0, text, kWhite, kBlack, exitCode, c.caret);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(EntryFieldsTest, F9RunsTheHelpAndNeverLeaves) {
    // Eight behind F1 is F9.
    Key(VK_F1 + 8);
    Key(VK_F1 + 8);
    script::TypeText("5\r");
    std::string text = "1";
    EXPECT_EQ(Edit(text, 2), 2);
    EXPECT_EQ(g_helpCalls, 2);
    // The help is a key like any other: the numeric first key is over.
    EXPECT_EQ(text, "15");
}

TEST_F(EntryFieldsTest, ButtonsLeaveTheField) {
    struct Case {
        script::Button button;
        uint8_t expected;
    } cases[] = {{script::Button::Left, 2}, {script::Button::Right, 3}, {script::Button::Middle, 9}};
    // The 5 replaces the 1 before the button arrives. The typed text stays whichever button ends
    // the field, even the right one, which gives the same 3 as Esc.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        script::TypeChar('5');
        script::MouseDown(c.button, 300, 300);
        std::string text = "1";
        EXPECT_EQ(Edit(text, 2), c.expected);
        EXPECT_EQ(text, "5");
        // Release (a middle button reads as held until the pointer moves).
        script::MouseUp(c.button, 300, 300);
        script::MoveMouse(301, 300);
        // The field has returned and takes no more input, so the release and the move must be
        // delivered here. A button still read as held would end the field of the next case at
        // once.
        DeliverQueuedInput();
        PollMouseButtons();
        ASSERT_EQ(MouseButtons, 0);
    }
}

// A form asks after the field which of its areas the press that ended it hit; a short
// click is over by then, and the form must still see the press, once, at its place.
TEST_F(EntryFieldsTest, ThePressThatEndedAFieldOutlivesItsRelease) {
    const struct {
        const char* name;
        // Each field edits a value of its own that is thrown away, since just the press and the
        // exit code matter here.
        std::function<void(uint8_t& exitCode)> run;
        script::Button button;
        uint8_t buttons;
    } cases[] = {
        {"text field", [](uint8_t& e) { std::string t = "1"; EditFieldAt(kColumn, kRow, 8, 2, t, kWhite, kBlack, e); },
         script::Button::Left, kMouseLeft},
        {"number field", [](uint8_t& e) { float v = 1; EditFloatField3(v, kColumn, kRow, 9, 0, e); },
         script::Button::Right, kMouseRight},
        {"key field", [](uint8_t& e) { char k = 'J'; EditKeyField(k, "JN", kColumn, kRow, e); },
         script::Button::Left, kMouseLeft},
        {"choice field",
         [](uint8_t& e) {
             char a = 'J';
             EditChoiceField(a, {{{'J', "Ja"}, {'N', "Nein"}, {0, ""}, {0, ""}, {0, ""}, {0, ""}}}, kColumn, kRow, e);
         },
         script::Button::Left, kMouseLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script::MouseDown(c.button, 300, 200);
        uint8_t exitCode = 0;
        c.run(exitCode);
        EXPECT_NE(exitCode, 0);
        // The release and a move come before the form looks.
        script::MouseUp(c.button, 300, 200);
        // Far from the press, so 300, 200 below can come from the noted press but not from the
        // present place of the pointer.
        script::MoveMouse(410, 20);
        DeliverQueuedInput();
        // Gives back the press the field noted, with its button and place, although the button is
        // already up. The call uses the note up, so the second one reads 410, 20 and no button.
        ReadMouseAfterField();
        EXPECT_EQ(MouseButtons, c.buttons);
        EXPECT_EQ(CursorX, 300);
        EXPECT_EQ(CursorY, 200);
        // Once only: the next look sees the mouse as it is.
        ReadMouseAfterField();
        EXPECT_EQ(MouseButtons, 0);
        EXPECT_EQ(CursorX, 410);
        EXPECT_EQ(CursorY, 20);
    }
}

TEST_F(EntryFieldsTest, AFieldLeftByAKeyNotesNoPress) {
    // A press noted by an earlier field is forgotten when the next field starts.
    script::MouseDown(script::Button::Left, 300, 200);
    std::string text = "1";
    EXPECT_EQ(Edit(text, 2), 2);
    // The noted press is left unread on purpose. The release and the move reach the second field,
    // which Enter ends; had the old note survived, the look afterwards would give the left button
    // at 300, 200.
    script::MouseUp(script::Button::Left, 300, 200);
    script::MoveMouse(50, 60);
    script::TypeChar('\r');
    EXPECT_EQ(Edit(text, 2), 2);
    ReadMouseAfterField();
    EXPECT_EQ(MouseButtons, 0);
    EXPECT_EQ(CursorX, 50);
    EXPECT_EQ(CursorY, 60);
}

TEST_F(EntryFieldsTest, AViewEventCancels) {
    // Raises the event from inside the running field, as the help is the one place where a test
    // gets control before the field ends.
    g_onHelp = [] { ViewEvent = 1; };
    Key(VK_F1 + 8);
    script::TypeText("123");  // left unread
    std::string text = "9";
    // The field ends like Esc, with 3, before it reads the digits. Had it read them, the text
    // would be 9123, because the help has used up the first key.
    EXPECT_EQ(Edit(text, 2), 3);
    EXPECT_EQ(text, "9");
}

TEST_F(EntryFieldsTest, ClipboardCutCopyAndPaste) {
    // Ctrl+A cuts the whole text without any selection, and the field stays open until Enter.
    script::TypeControlLetter('a');  // cut
    Enter();
    std::string text = "abc";
    EXPECT_EQ(Edit(text, 0), 2);
    EXPECT_EQ(text, "");
    std::string clip;
    GetClipboardText(clip);
    EXPECT_EQ(clip, "abc");

    // Paste appends at the end, not at the caret.
    CopyTextToClipboard("xy");
    // Pasting at the caret would give xy12 here. The z typed afterwards shows that the caret has
    // moved behind the pasted text.
    Key(VK_HOME);
    script::TypeControlLetter('v');
    script::TypeText("z\r");
    text = "12";
    EXPECT_EQ(Edit(text, 0), 2);
    EXPECT_EQ(text, "12xyz");

    script::TypeControlLetter('c');
    Enter();
    text = "copied";
    EXPECT_EQ(Edit(text, 0), 2);
    EXPECT_EQ(text, "copied");
    GetClipboardText(clip);
    EXPECT_EQ(clip, "copied");
}

TEST_F(EntryFieldsTest, PasteLongerThanTheRoomIsCutToTheWidth) {
    CopyTextToClipboard("defghijklmnop");
    script::TypeControlLetter('v');
    script::TypeControlLetter('b');  // reports the caret: width + 1 = 9 gives 164
    // The three characters leave room for five of the thirteen pasted ones, d to h.
    std::string text = "abc";
    EXPECT_EQ(Edit(text, 0), 164);
    EXPECT_EQ(text, "abcdefgh");
}

TEST_F(EntryFieldsTest, CalculatorResultReplacesTheTextCutToTheWidth) {
    RunCalculatorTestSeam = [](std::string& result) { result = "123.456789"; };
    script::TypeAltChar('r');
    script::TypeControlLetter('b');  // kind 0 has no calculator: the text stays, caret 2
    std::string text = "1";
    EXPECT_EQ(Edit(text, 0), 157);
    EXPECT_EQ(text, "1");

    // A number field takes the result in place of its text and cuts it to 8 characters without
    // rounding: 123.456789 becomes 123.4567.
    script::TypeAltChar('r');
    Enter();
    text = "1";
    EXPECT_EQ(Edit(text, 2), 2);
    EXPECT_EQ(text, "123.4567");

    // An empty result leaves the text as it was instead of clearing the field.
    RunCalculatorTestSeam = [](std::string& result) { result.clear(); };
    script::TypeAltChar('r');
    Enter();
    text = "5";
    EXPECT_EQ(Edit(text, 2), 2);
    EXPECT_EQ(text, "5");
}

// ---- Drawing -----------------------------------------------------------------------------------------

TEST_F(EntryFieldsTest, TheFieldShowsItsTextWithoutCaretAfterward) {
    // The 7 replaces four characters, so the comparison also shows that the three cells behind it
    // were cleared.
    script::TypeText("7\r");
    std::string text = "12.5";
    Edit(text, 2);
    ExpectFieldShows(kColumn, kRow, 8, "7", kWhite, kBlack);
}

TEST_F(EntryFieldsTest, APasswordFieldShowsStars) {
    script::TypeText("ab\r");
    std::string text = "x";
    uint8_t exitCode = 0;
    EditFieldAt(kColumn, kRow, 8, 6, text, kBlack, kWhite, exitCode);
    // The text holds the real characters, while the screen shows one star for each.
    EXPECT_EQ(text, "xAB");  // only typed keys are upper-cased
    ExpectFieldShows(kColumn, kRow, 8, "***", kBlack, kWhite);
}

TEST_F(EntryFieldsTest, CaretBarIsTwoColumnsBeforeTheCaretCell) {
    // The caret cell n starts at 8 * (kColumn + n) - 8: caret 5 behind 12.5 gives x 112, and caret
    // 1 in the empty field gives 80. In a full field caret 9 would give 144, just outside the last
    // pixel 143; two pixels less keep the bar on 142 and 143.
    struct Case {
        const char* name;
        std::string text;
        int barX;  // the left column of the bar
    } cases[] = {
        {"behind the last character", "12.5", 8 * (kColumn + 5) - 8},
        {"at the start of an empty field", "", 8 * (kColumn + 1) - 8},
        {"beyond the width: two pixels further left", "12345678", 8 * (kColumn + 9) - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FillPattern();
        std::vector<uint32_t> seen;
        // Grabs the picture while the field waits with its caret on, since the bar is gone once
        // the field has returned.
        g_onHelp = [&] {
            seen = GrabField(kColumn, kRow, 8);
            EXPECT_EQ(CaretShown, 1);
        };
        Key(VK_F1 + 8);
        Enter();
        std::string text = c.text;
        Edit(text, 2);
        // Checks that the bar is gone and leaves the reference field on the screen, on which the
        // next step draws the expected bar.
        ExpectFieldShows(kColumn, kRow, 8, c.text, kWhite, kBlack);
        // The same field with the two pixel columns of the bar inverted (y 85 ... 94).
        InvertBar(c.barX);
        EXPECT_TRUE(seen == GrabField(kColumn, kRow, 8));
    }
}

TEST_F(EntryFieldsTest, CaretIsShownForHalfASecondThenBlinksOff) {
    // This is x 88, the first column behind the 1 and free of text, so the pixel is white without
    // the bar and black with it.
    const int barX = 8 * (kColumn + 2) - 8;  // text "1": caret 2
    std::vector<uint32_t> seen;
    std::vector<uint8_t> shown;
    int step = 0;
    // Each help notes the caret at the time the help before it had set and then moves the clock.
    // The three calls therefore look at 0, 0.49 and 0.50 seconds.
    g_onHelp = [&] {
        seen.push_back(test::ScreenPixel(barX, 90));
        shown.push_back(CaretShown);
        // The clock at the end of this help, in hundredths (the bar was drawn at 0).
        const int next[] = {49, 50, 50};
        ClockMoment moment;
        moment.millisecond = next[step++] * 10;
        SetFixedClock(moment);
    };
    for (int i = 0; i < 3; ++i) Key(VK_F1 + 8);
    Enter();
    std::string text = "1";
    EXPECT_EQ(Edit(text, 2), 2);
    // After 0.49 s the bar still shows; at 0.5 s it goes off.
    EXPECT_EQ(seen, (std::vector<uint32_t>{kBlackValue, kBlackValue, kWhiteValue}));
    EXPECT_EQ(shown, (std::vector<uint8_t>{1, 1, 0}));
    // The stamp moves to the time at which the bar was switched, from which the next half second
    // counts.
    EXPECT_EQ(CaretStamp, 50);
    ExpectFieldShows(kColumn, kRow, 8, "1", kWhite, kBlack);
}

TEST_F(EntryFieldsTest, TimeStepElapsedCountsAcrossTheSecond) {
    // The clock is read as hundredths within the second, so the distance wraps at 100: from 95 to
    // 3 it is 3 - 95 + 100 = 8, enough for a step of 8 but not of 9. The largest distance is 99,
    // so a step of 100 is not reached.
    struct Case {
        int16_t stamp;
        int hundredths;
        int16_t step;
        bool elapsed;
    } cases[] = {
        {95, 3, 8, true},   {95, 3, 9, false},  {10, 60, 50, true}, {10, 59, 50, false},
        {0, 99, 100, false}, {50, 49, 99, true}, {50, 50, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stamp << " at " << c.hundredths << " step " << c.step);
        ClockMoment moment;
        // The 7 milliseconds lie below one hundredth and must be dropped.
        moment.millisecond = c.hundredths * 10 + 7;
        SetFixedClock(moment);
        int16_t stamp = c.stamp;
        EXPECT_EQ(TimeStepElapsed(stamp, c.step), c.elapsed);
        // The stamp takes the present time if the step is over and otherwise keeps its value, so
        // that repeated calls go on measuring from the same start.
        EXPECT_EQ(stamp, c.elapsed ? c.hundredths : c.stamp);
    }
}

// ---- Number fields --------------------------------------------------------------------------------------

TEST_F(EntryFieldsTest, EscAfterTypingBeyondTheMaximumGivesTheMaximum) {
    script::TypeText("12\x1B");
    float value = 5.0f;
    uint8_t exitCode = 0;
    // The maximum comes before the minimum, and the 2 is the number of decimals. Esc limits the 12
    // to 10 and leaves at once without a beep, where Enter would beep and start the edit again.
    EditFloatField(value, kColumn, kRow, 10.0f, 0.0f, 2, exitCode);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(Beeps(), 0u);
    // Left black on white with the clamped value.
    ExpectFieldShows(kColumn, kRow, 8, "   10.00", kWhite, kBlack);
}

TEST_F(EntryFieldsTest, EnterBeyondTheLimitsBeepsAndEditsTheClampedValueAgain) {
    script::TypeText("12\r\r");  // the second Enter accepts what the repeated edit shows
    float value = 5.0f;
    uint8_t exitCode = 0;
    EditFloatField(value, kColumn, kRow, 10.0f, 0.0f, 2, exitCode);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(Beeps(), 1u);

    // The -1 beeps and the field starts again with the minimum. The 7 is then a first key, so it
    // replaces the shown value instead of being added to it.
    script::TypeText("-1\r7\r");
    value = 5.0f;
    EditFloatField(value, kColumn, kRow, 10.0f, 0.0f, 2, exitCode);
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(Beeps(), 2u);
}

TEST_F(EntryFieldsTest, NumberFieldIsEditedWhiteOnBlack) {
    std::vector<uint32_t> seen;
    g_onHelp = [&] { seen = GrabField(kColumn, kRow, 8); };
    Key(VK_F1 + 8);
    Enter();
    float value = 2.5f;
    uint8_t exitCode = 0;
    EditFloatField(value, kColumn, kRow, 10.0f, 0.0f, 1, exitCode);
    EXPECT_EQ(value, 2.5f);
    // What the help saw: a black field with the text and the caret bar behind the width.
    test::FillPattern();
    // While it is edited, a number field has the colours swapped; it turns black on white when it
    // is left. The value is padded on the left to the full width, so the caret starts at 9 and the
    // bar lies at x 142.
    DrawReferenceField(kColumn, kRow, 8, "     2.5", kBlack, kWhite);
    InvertBar(8 * (kColumn + 9) - 10);
    EXPECT_TRUE(seen == GrabField(kColumn, kRow, 8));
}

TEST_F(EntryFieldsTest, TextThatIsNoNumberIsEditedAgainEvenAfterEsc) {
    script::TypeControlLetter('y');
    // The q has no value, so even Esc starts the edit again. The second Esc leaves, and the value
    // is then 0, not the 5 from before.
    script::TypeText("q\x1B");
    script::TypeText("\x1B");
    float value = 5.0f;
    uint8_t exitCode = 0;
    EditFloatField(value, kColumn, kRow, 10.0f, 0.0f, 2, exitCode);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(exitCode, 3);
}

TEST_F(EntryFieldsTest, TypedArithmeticIsEvaluated) {
    // The first digit replaces the shown zero; otherwise the sum would be read as part of that
    // number. Multiplication goes first: 6 + 1 = 7.
    script::TypeText("2*3+1\r");
    float value = 0.0f;
    uint8_t exitCode = 0;
    EditFloatField(value, kColumn, kRow, 100.0f, -100.0f, 3, exitCode);
    EXPECT_EQ(value, 7.0f);
}

// In single precision 3E38 * 9 exceeds the largest number, about 3.4E38, and becomes infinity;
// times 0 it is not a number. Comparing such a value with a limit gives false both for too large
// and for too small.
TEST_F(EntryFieldsTest, TextWithoutAValueIsEditedAgain) {
    // Infinity times zero: no error position, but no number either (it would pass every
    // limit test).
    script::TypeText("3E38*9*0\r");
    // Answers the repeated edit, which would otherwise have no input to end it.
    script::TypeText("3\r");
    float value = 0.0f;
    uint8_t exitCode = 0;
    EditFloatField(value, kColumn, kRow, 1000.0f, -1000.0f, 0, exitCode);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(exitCode, 2);
}

TEST_F(EntryFieldsTest, LimitsAreRoundedToTheDecimals) {
    script::TypeText("0\r");
    float value = 1.0f;
    uint8_t exitCode = 0;
    // With two decimals the minimum 0.004 becomes 0.00, so the 0 is accepted. Compared with the
    // unrounded limit it would be too small and beep.
    EditFloatField(value, kColumn, kRow, 10.0f, 0.004f, 2, exitCode);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(EntryFieldsTest, ClampedVariantBeepsOnceAndClamps) {
    script::TypeText("12\r");
    float value = 5.0f;
    uint8_t exitCode = 0;
    // One Enter is enough: this variant beeps, takes the limit and leaves, where EditFloatField
    // would ask again and need a second Enter.
    EditFloatFieldClamped(value, kColumn, kRow, 10.0f, 0.0f, 2, exitCode);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(EntryFieldsTest, FloatField3ShowsThreeDecimals) {
    Enter();
    float value = 1.2346f;
    uint8_t exitCode = 0;
    EditFloatField3(value, kColumn, kRow, 10.0f, 0.0f, exitCode);
    // Nothing was typed, yet the value changes: Enter reads back the shown text, which is rounded
    // to three decimals.
    EXPECT_FLOAT_EQ(value, 1.235f);
    ExpectFieldShows(kColumn, kRow, 8, "   1.235", kWhite, kBlack);
}

TEST_F(EntryFieldsTest, LongIntFieldRepeatsOnTextThatIsNoInteger) {
    // The first Enter is refused because of the point, and the field shows 12 again; the second
    // accepts that. This refusal makes no sound, so the one beep counted at the end belongs to the
    // 250.
    script::TypeText("12.5\r\r");
    int32_t value = 7;
    uint8_t exitCode = 0;
    EditLongIntField(value, 100, 0, kColumn, kRow, exitCode);
    // The repeated edit showed what was read before the point.
    EXPECT_EQ(value, 12);
    EXPECT_EQ(exitCode, 2);
    ExpectFieldShows(kColumn, kRow, 8, "      12", kWhite, kBlack);

    script::TypeText("250\r\r");
    EditLongIntField(value, 100, 0, kColumn, kRow, exitCode);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(EntryFieldsTest, SmallIntFieldClampsWithoutWrapping) {
    // Cut to 16 bits, 70000 would become 4464, which lies within the limits and would pass
    // unnoticed. The limit must therefore be applied before the value is narrowed.
    script::TypeText("70000\x1B");
    int16_t value = 5;
    uint8_t exitCode = 0;
    EditSmallIntField(value, 32767, -32768, 6, kColumn, kRow, exitCode);
    EXPECT_EQ(value, 32767);
    EXPECT_EQ(exitCode, 3);
    ExpectFieldShows(kColumn, kRow, 6, " 32767", kWhite, kBlack);

    script::TypeText("999\x1B");
    EditSmallIntField(value, 100, 0, 3, kColumn, kRow, exitCode);
    EXPECT_EQ(value, 100);
}

// ---- One-key fields ---------------------------------------------------------------------------------------

TEST_F(EntryFieldsTest, KeyFieldTakesOnlyAllowedKeys) {
    // The x is not among the allowed keys and is ignored. The j is taken as J and ends the field
    // without Enter, with the exit code Enter would give.
    script::TypeText("xj");
    char key = 'N';
    uint8_t exitCode = 0;
    EditKeyField(key, "JN", kColumn, kRow, exitCode);
    EXPECT_EQ(key, 'J');
    EXPECT_EQ(exitCode, 2);
    ExpectFieldShows(kColumn, kRow, 1, "J", kWhite, kBlack);

    // Keys that leave without an answer keep the old one. Tab gives 5 here, the code of Down,
    // although it gives 2 in a text field.
    struct Case {
        std::function<void()> keys;
        uint8_t expected;
    } cases[] = {
        {[] { script::TypeChar('\t'); }, 5},
        {[] { script::TypeChar('\r'); }, 2},
        {[] { script::TypeChar(27); }, 3},
        {[] { Key(VK_NEXT); }, 6},
        {[] { Key(VK_F1 + 2); }, 10},
        {[] {
             Key(VK_F1 + 8);  // help, stays open
             Key(VK_UP);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        c.keys();
        key = 'N';
        EditKeyField(key, "JN", kColumn, kRow, exitCode);
        EXPECT_EQ(exitCode, c.expected);
        EXPECT_EQ(key, 'N');
    }
    EXPECT_EQ(g_helpCalls, 1);
}

TEST_F(EntryFieldsTest, KeyFieldPrefersTheKeyAsTyped) {
    script::TypeChar('n');
    char key = 'J';
    uint8_t exitCode = 0;
    // The set holds a small n but no capital N, so a field that changed the key to upper case
    // before looking it up would refuse it.
    EditKeyField(key, "Jn", kColumn, kRow, exitCode);
    EXPECT_EQ(key, 'n');
}

// A yes/no field keeps its answer as J or N, but shows and takes the first letters of the
// message file's yes and no: an English user types and sees Y, a German one J.
TEST_F(EntryFieldsTest, AYesNoKeyFieldSpeaksTheLanguageOfTheMessageFile) {
    struct Case {
        const char* messageFile;
        char yes;
    } cases[] = {{"ZEVO_DE.TX0", 'J'}, {"ZEVO_EN.TX0", 'Y'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messageFile);
        // The answer letters come from the message file that is open, so it is closed before the
        // copy takes its place and opened again afterwards.
        CloseMessageFile();
        std::filesystem::copy_file(Path(c.messageFile), Path("ZEVO.TX0"),
                                   std::filesystem::copy_options::overwrite_existing);
        OpenMessageFile();
        EXPECT_EQ(AnswerLetter('J'), std::string(1, c.yes));
        EXPECT_EQ(AnswerLetter('N'), "N");

        // Makes the small letter, y from Y, to check that its case does not matter either.
        script::TypeChar(static_cast<char>(c.yes + ('a' - 'A')));
        char key = 'N';
        uint8_t exitCode = 0;
        EditKeyField(key, "JN", kColumn, kRow, exitCode);
        // The stored answer stays J even where the user typed y and sees Y; the translation
        // concerns the screen and the keys, not the value.
        EXPECT_EQ(key, 'J');
        EXPECT_EQ(exitCode, 2);
        ExpectFieldShows(kColumn, kRow, 1, std::string(1, c.yes), kWhite, kBlack);

        script::TypeChar('n');
        EditKeyField(key, "JN", kColumn, kRow, exitCode);
        EXPECT_EQ(key, 'N');
        ExpectFieldShows(kColumn, kRow, 1, "N", kWhite, kBlack);
    }
}

TEST_F(EntryFieldsTest, ChoiceFieldSelectsByKeyAndWaitsForEnter) {
    // Entries with the key 0 are unused; the table has a fixed size of six.
    const TChoiceFieldItems items = {{{'J', "Ja"}, {'N', "Nein"}, {'A', "Alle"}, {0, ""}, {0, ""}, {0, ""}}};
    script::TypeText("xo\r");  // x is none of the keys; o counts as J
    char answer = 'N';
    uint8_t exitCode = 0;
    // Unlike a key field, a choice field stays open after a valid key, so the choice can still be
    // changed until a key such as Enter leaves it.
    EditChoiceField(answer, items, kColumn, kRow, exitCode);
    EXPECT_EQ(answer, 'J');
    EXPECT_EQ(exitCode, 2);
    // The shorter text covers the longer one that was shown before.
    ExpectFieldShows(kColumn, kRow, 4, "Ja  ", kWhite, kBlack);

    // Tab accepts the choice as well but leaves with 5, the same code as Down.
    script::TypeText("a\t");
    EditChoiceField(answer, items, kColumn, kRow, exitCode);
    EXPECT_EQ(answer, 'A');
    EXPECT_EQ(exitCode, 5);

    // An answer that is none of the keys becomes the character 0.
    script::TypeChar(27);
    answer = 'Q';
    EditChoiceField(answer, items, kColumn, kRow, exitCode);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(exitCode, 3);

    // A blank answer stays blank.
    Key(VK_DOWN);
    answer = ' ';
    EditChoiceField(answer, items, kColumn, kRow, exitCode);
    EXPECT_EQ(answer, ' ');
    EXPECT_EQ(exitCode, 5);
}

TEST_F(EntryFieldsTest, YesNoFieldKeys) {
    char answer = 'J';
    // The function works on the exit code of a field that has already ended. PgDn (6) turns J into
    // N and PgUp (7) turns N back into J, while Enter (2) changes nothing.
    uint8_t exitCode = 6;
    HandleYesNoFieldKey(answer, exitCode, 100, 10);
    EXPECT_EQ(answer, 'N');
    EXPECT_EQ(exitCode, 6);
    exitCode = 7;
    HandleYesNoFieldKey(answer, exitCode, 100, 10);
    EXPECT_EQ(answer, 'J');
    exitCode = 2;
    HandleYesNoFieldKey(answer, exitCode, 100, 10);
    EXPECT_EQ(answer, 'J');
    EXPECT_EQ(exitCode, 2);
}

TEST_F(EntryFieldsTest, YesNoFieldAsksWithTheMenuUnderTheRow) {
    test::TChangedArea menuArea;
    // The area is measured before the n is sent, while the menu is still open; after the call
    // there would be nothing left to measure.
    test::QueueStages({test::With([&] { menuArea = test::ChangedArea(); }, test::Type('n'))});
    char answer = 'J';
    // The code 9, which F2 or the middle button gives, opens the menu; it comes back as 0 once the
    // menu has dealt with it.
    uint8_t exitCode = 9;
    HandleYesNoFieldKey(answer, exitCode, 100, 10);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(answer, 'J');  // cancelled: unchanged
    ASSERT_TRUE(menuArea.any);
    EXPECT_NEAR(menuArea.x1, 100, 1);
    // The 10 is a text row, while the 100 is in pixels: the menu starts two pixels below the top
    // of the next row, at 11 * 16 + 2 = 178.
    EXPECT_NEAR(menuArea.y1, (10 + 1) * 16 + 2, 1);
    EXPECT_FALSE(test::ChangedArea().any) << "the menu left something behind";
}

}  // namespace
}  // namespace zevo
