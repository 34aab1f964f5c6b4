/*
 * Drives the strip at the top of the window through prompts, readouts, rows and typed input,
 * judging much of it by screen pixels. The usual comparison writes through the status calls, grabs
 * the pixels, refills the screen with a pattern, draws the expected picture with lower-level calls
 * and grabs again. Strip and toolbar share globals: LayoutGraphicToolbar sets StatusLineEnd, and
 * ShowStatusText resets the caret and field used by EditStatusLineText. Keys and clicks are
 * scripted before the call that consumes them, and the outcome is read from MouseButtons, the text
 * or an exit code.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/GraphicToolbar.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Colour numbers as the drawing calls take them; they are not pixel values. A pixel read back from
// the screen is compared with kWhiteValue or kHeaderValue instead.
constexpr uint16_t kWhite = 261;
constexpr uint16_t kBlack = 274;
constexpr uint32_t kWhiteValue = 0xFFFFFF;
constexpr uint32_t kHeaderValue = platform::MakeColour(220, 220, 255);
// The strip covers pixel rows 17 to 51, so its last row is kHeaderHeight - 1.
constexpr int16_t kHeaderHeight = 52;
constexpr int16_t kStripEnd = 700;


// Window width at which the toolbar's layout ends the strip at kStripEnd. SetStripEnd measures
// from it, so it must be set before that is called.
int16_t g_windowWidth = 0;

class StatusLineTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        ResetStatusLine();
        test::SetUpDialogScreen();
        SetFixedClock(ClockMoment{});
        SoundMode = 1;
        script::SetDeliverOnWait(true);
        HeaderHeight = kHeaderHeight;
        // A window as wide as makes the toolbar's layout (mode 2, ten slots) end the strip
        // at kStripEnd.
        GraphicToolbarMode = 2;
        LayoutGraphicToolbar();
        // The first layout shows where the strip ends at the current width, and the window is then
        // changed by the difference. Had it ended at 650, the window would grow by 50; the second
        // layout applies this and the assertion confirms it.
        g_windowWidth = static_cast<int16_t>(ScreenWidth + kStripEnd - StatusLineEnd);
        ScreenWidth = g_windowWidth;
        LayoutGraphicToolbar();
        ASSERT_EQ(StatusLineEnd, kStripEnd);
        // The pattern lets ChangedArea tell drawn pixels from untouched ones. The layout is
        // forgotten last, as the two layouts above have placed the layer button that
        // ToolbarLaidOut looks at.
        test::FillPattern();
        ForgetToolbarLayout();
    }

    // The strip ends at `end`: the window is made as wide as lets the toolbar's layout
    // end it there too.
    static void SetStripEnd(int16_t end) {
        // An end of 100 makes the window 600 pixels narrower than the fixture's. StatusLineEnd is
        // set directly and no layout runs, so ToolbarLaidOut still reports only what the tested
        // call does.
        ScreenWidth = static_cast<int16_t>(g_windowWidth + end - kStripEnd);
        StatusLineEnd = end;
    }
    // The toolbar layout places the layer button.
    static void ForgetToolbarLayout() { GraphicToolbarButtons[kToolbarLayerButton] = TScreenRect{}; }
    // Works only after ForgetToolbarLayout has zeroed the rectangle; a non-zero right edge then
    // proves that a layout ran since.
    static bool ToolbarLaidOut() { return GraphicToolbarButtons[kToolbarLayerButton].X2 != 0; }

    // Both corners are included and pixels are taken row by row. Two grabs can be equal only if
    // they hold the same number of pixels, so compared areas must match in size.
    static std::vector<uint32_t> Grab(int x1, int y1, int x2, int y2) {
        std::vector<uint32_t> pixels;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    }
    static std::vector<uint32_t> GrabStrip() { return Grab(0, 17, kStripEnd, kHeaderHeight - 1); }

    // An area with no pixels, such as x2 below x1, counts as matching.
    static bool AllAre(int x1, int y1, int x2, int y2, uint32_t value) {
        for (uint32_t p : Grab(x1, y1, x2, y2))
            if (p != value) return false;
        return true;
    }

    // Steps of typing into the strip until a button state is set.
    static void TypeIntoStrip(std::string& text) {
        // One call may handle just part of the queued keys, hence the loop. It does nothing if
        // MouseButtons is already set on entry, and the limit of 100 ends a test whose keys never
        // produce a button state.
        for (int i = 0; i < 100 && MouseButtons == 0; ++i) EditStatusLineText(text);
    }

    // The typed input: cells 1 ... n of text row 2.
    static std::vector<uint32_t> GrabInput(int cells) { return Grab(8, 36, 8 * (cells + 1) - 1, 47); }

    static size_t Beeps() { return script::BeepsHeard().size(); }
};

// ---- Prompts ----------------------------------------------------------------------------------

TEST_F(StatusLineTest, PromptGetsOneBlankInFrontUnlessItHasOne) {
    ShowStatusText("Punkt");
    const std::vector<uint32_t> plain = GrabStrip();
    ShowStatusText(" Punkt");
    EXPECT_TRUE(plain == GrabStrip());
    // Two blanks must look different from one: a blank is added when there is none, but extra ones
    // are not taken away.
    ShowStatusText("  Punkt");
    EXPECT_FALSE(plain == GrabStrip());

    // Written again because the last prompt had two blanks. With one blank the P fills the second
    // cell, x 8 to 15.
    ShowStatusText("Punkt");
    // Nothing written in the first cell (beside the sunken edge); the P in the second.
    EXPECT_TRUE(AllAre(3, 20, 7, 34, kWhiteValue));
    EXPECT_FALSE(AllAre(8, 18, 15, 34, kWhiteValue));
}

TEST_F(StatusLineTest, PromptSetsUpTheTypedInput) {
    // The width is the number of whole 8-pixel cells less the first one, and at least 1. 100 gives
    // 12 - 1 = 11, 700 gives 87 - 1 = 86, 16 gives 2 - 1 = 1, and 15 and 0 are raised to 1.
    struct Case {
        int16_t stripEnd;
        int16_t width;
    } cases[] = {{100, 11}, {700, 86}, {16, 1}, {15, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stripEnd);
        SetStripEnd(c.stripEnd);
        // Start values that differ from the expected ones, so that the checks can see the prompt
        // write each of them.
        StatusFieldColumn = 5;
        StatusCursor = 7;
        CaretShown = 1;
        PenUpPending = 0;
        ShowStatusText("x");
        EXPECT_EQ(StatusFieldWidth, c.width);
        EXPECT_EQ(StatusFieldColumn, 1);
        EXPECT_EQ(StatusCursor, 1);
        EXPECT_EQ(CaretShown, 0);
        EXPECT_EQ(PenUpPending, 1);
        EXPECT_EQ(StatusLineUsed, 1);
    }
}

TEST_F(StatusLineTest, ClearStatusLineDrawsTheStripOnly) {
    StatusValueWidth = 40;
    ClearStatusLine();
    // Compares the screen with the pattern from SetUp, so it also catches drawing outside the
    // strip, over the toolbar or below the header.
    const test::TChangedArea area = test::ChangedArea();
    EXPECT_EQ(area.x1, 0);
    EXPECT_EQ(area.y1, 17);
    EXPECT_EQ(area.x2, kStripEnd);
    EXPECT_EQ(area.y2, kHeaderHeight - 1);
    // Four pixels are left out on each side because the sunken edge is not white.
    EXPECT_TRUE(AllAre(4, 21, kStripEnd - 4, kHeaderHeight - 5, kWhiteValue));
    EXPECT_EQ(StatusValueWidth, 0);
    EXPECT_EQ(StatusLineUsed, 1);
}

TEST_F(StatusLineTest, ToolbarIsLaidOutAgainOnlyWhenTheInputNeedsMoreRoom) {
    StatusFieldColumn = 60;  // (60 + 25) x 8 = 680 fits in 700
    ClearStatusLine();
    EXPECT_FALSE(ToolbarLaidOut());
    EXPECT_EQ(StatusFieldColumn, 60);
    StatusFieldColumn = 63;  // 704 does not
    ClearStatusLine();
    EXPECT_TRUE(ToolbarLaidOut());
    // When the toolbar is laid out again the field goes back to column 1; in the case above, where
    // 680 fitted, column 60 was kept.
    EXPECT_EQ(StatusFieldColumn, 1);
}

TEST_F(StatusLineTest, ClearHeaderFillsTheStripAndDrawsTheLine) {
    ClearHeader();
    // The fill is checked down to row 50 only, since row 51 holds the black line, which runs
    // across the whole window and not just the strip.
    EXPECT_TRUE(AllAre(0, 17, kStripEnd, kHeaderHeight - 2, kHeaderValue));
    EXPECT_TRUE(AllAre(0, kHeaderHeight - 1, ScreenWidth - 1, kHeaderHeight - 1, 0x000000));
    EXPECT_TRUE(ToolbarLaidOut());
    // 0 marks the strip as unused, whereas ClearStatusLine leaves 1. RestoreStatusLine relies on
    // this difference.
    EXPECT_EQ(StatusLineUsed, 0);
}

TEST_F(StatusLineTest, RestoreStatusLineByMenuBarState) {
    // The three steps build on each other: the first leaves StatusLineUsed at 1, which makes the
    // second clear the header, and the 0 left by that makes the third draw nothing.
    MenuBarFlags = 0;
    RestoreStatusLine();
    EXPECT_EQ(StatusLineUsed, 1);
    EXPECT_EQ(test::ScreenPixel(300, 30), kWhiteValue);

    MenuBarFlags = 7;
    RestoreStatusLine();  // the strip was used: the whole header is cleared
    EXPECT_EQ(StatusLineUsed, 0);
    EXPECT_EQ(test::ScreenPixel(300, 30), kHeaderValue);

    test::FillPattern();
    RestoreStatusLine();  // nothing used since: nothing drawn
    EXPECT_FALSE(test::ChangedArea().any);
}

// ---- Readouts -----------------------------------------------------------------------------------

TEST_F(StatusLineTest, ReadoutBoxNeverShrinksWhileTheStripStays) {
    ShowStatusHint("Laenge 12345.678 mm");
    EXPECT_EQ(StatusLineUsed, 1);  // cleared first
    // The box is the text's width plus 8 pixels, and its left side lies at kStripEnd - 2 less that
    // width.
    const int wide = GetLabelTextWidth("Laenge 12345.678 mm") + 8;
    EXPECT_EQ(StatusValueWidth, wide);
    EXPECT_FALSE(AllAre(kStripEnd - 2 - wide, 19, kStripEnd - 11, 31, kWhiteValue));

    ShowStatusHint("1");
    const int narrow = GetLabelTextWidth("1") + 8;
    // The width follows the latest text, so a shorter readout makes the box narrower. The pixels
    // the longer one had covered must then be wiped by the same call.
    EXPECT_EQ(StatusValueWidth, narrow);
    // The long text is gone: all white left of the short one.
    EXPECT_TRUE(AllAre(kStripEnd - 2 - wide, 19, kStripEnd - 3 - narrow, 31, kWhiteValue));
    EXPECT_FALSE(AllAre(kStripEnd - 2 - narrow, 19, kStripEnd - 3, 31, kWhiteValue));

    ClearStatusLine();
    EXPECT_EQ(StatusValueWidth, 0);
}

TEST_F(StatusLineTest, ReadoutTextEndsBeforeTheIcon) {
    ShowStatusValue("PosRel", "12.5");
    // Both grabs are 102 columns wide, x 580 to 681 here and 596 to 697 below, so equal pixels
    // mean the icon moves the text left by exactly 16.
    const std::vector<uint32_t> withIcon = Grab(kStripEnd - 120, 19, kStripEnd - 19, 31);
    ClearStatusLine();
    ShowStatusHint("12.5");
    // The same text 16 pixels further right.
    EXPECT_TRUE(withIcon == Grab(kStripEnd - 104, 19, kStripEnd - 3, 31));
}

// ---- Rows ----------------------------------------------------------------------------------------

TEST_F(StatusLineTest, NegativeRowClearsAndWritesALabel) {
    // The sign asks for the strip to be cleared first, and the 2 gives the row. Rows are 16 pixels
    // apart: row 1 is drawn at y 37 and row 2 at y 53.
    WriteStatusLine(-2, "Abstand", kWhite, kBlack);
    EXPECT_EQ(StatusLineUsed, 3);
    // Grabbed down to y 80 because row 2 lies below the header, whose last pixel row is 51.
    const std::vector<uint32_t> written = Grab(0, 17, 300, 80);
    test::FillPattern();
    ClearStatusLine();
    SetDrawMode(platform::R2_COPYPEN, kBlack);
    DrawLabelText(8, 53, "Abstand");
    EXPECT_TRUE(written == Grab(0, 17, 300, 80));
}

TEST_F(StatusLineTest, RowOneOnAColourIsATextCellCutToTheStrip) {
    SetStripEnd(100);  // room for 11 characters
    // Any of the 16 letters beyond the eleventh must go: 8 + 11 x 8 = 96 still fits within 100.
    // Background 272 is not kWhite, so text cells are used here and not a label.
    WriteStatusLine(1, "ABCDEFGHIJKLMNOP", 272, kBlack);
    const std::vector<uint32_t> written = Grab(0, 17, 200, 60);
    test::FillPattern();
    ClearStatusLine();
    WriteTextAt(1, 2, "ABCDEFGHIJK", 272, kBlack, false);
    EXPECT_TRUE(written == Grab(0, 17, 200, 60));
}

TEST_F(StatusLineTest, RowOneOnWhiteIsALabel) {
    ClearStatusLine();
    StatusLineUsed = 1;
    WriteStatusLine(1, "Wert", kWhite, kBlack);
    // WriteStatusLine leaves 3, replacing the 1 that marks a cleared or prompted strip.
    EXPECT_EQ(StatusLineUsed, 3);
    const std::vector<uint32_t> written = Grab(0, 17, 200, 60);
    test::FillPattern();
    ClearStatusLine();
    SetDrawMode(platform::R2_COPYPEN, kBlack);
    DrawLabelText(8, 37, "Wert");
    EXPECT_TRUE(written == Grab(0, 17, 200, 60));
}

// ---- Room for long texts ------------------------------------------------------------------------

// The full toolbar in a window 768 pixels wide: the strip ends left of slot 24 at x 166.
class StatusLineRoomTest : public StatusLineTest {
protected:
    void SetUp() override {
        StatusLineTest::SetUp();
        // ScreenWidth holds the last pixel column, so 767 means 768 pixels.
        ScreenWidth = 767;
        GraphicToolbarMode = 1;
        LayoutGraphicToolbar();
        ASSERT_EQ(StatusLineEnd, 166);
    }
    // No toolbar button answers a click on the strip.
    static bool StripFreeOfButtons() {
        // Tries every pixel of the strip's width over rows 26 to 50, as a single button left
        // active would take clicks meant for the text.
        for (int x = 0; x <= StatusLineEnd; ++x)
            for (int y = 26; y <= 50; ++y)
                if (ToolbarButtonAt(static_cast<int16_t>(x), static_cast<int16_t>(y)) != TGraphicButton::None)
                    return false;
        return true;
    }
};

// Long prompts and status texts get the strip widened over the toolbar's buttons, which
// leave the click test until the next layout, and show whole.
TEST_F(StatusLineRoomTest, ALongTextWidensTheStripAndShowsWhole) {
    // \x84 is the a umlaut of the DOS code pages, which the strip's text uses, unlike the Windows
    // code page of the dialog texts.
    const std::string pick = "Objekte w\x84hlen: Klick oder Fenster";
    const std::string save = "Projektion Projekt speichern unter";
    const struct Case {
        const char* name;
        std::function<void()> write;
        std::function<void()> draw;  // the same text drawn whole into a cleared strip
        // Where the text would end if drawn whole. Text cells start at x 8 and take 8 pixels each;
        // the prompt starts at x 0 but has one added blank, which comes to the same sum.
        int end;                     // x where the text ends
    } cases[] = {
        {"label row", [&] { WriteStatusLine(1, pick, kWhite, kBlack); },
         [&] {
             SetDrawMode(platform::R2_COPYPEN, kBlack);
             DrawLabelText(8, 37, pick);
         },
         8 + GetLabelTextWidth(pick)},
        {"text cells", [&] { WriteStatusLine(1, save, 272, kBlack); },
         [&] { WriteTextAt(1, 2, save, 272, kBlack, false); }, 8 + 8 * static_cast<int>(save.size())},
        {"prompt", [&] { ShowStatusText(pick); },
         [&] {
             SetDrawMode(platform::R2_COPYPEN, kBlack);
             DrawDosText(0, 21, " " + pick);
         },
         8 * static_cast<int>(pick.size() + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has widened the strip, so the layout is run again to start from 166.
        LayoutGraphicToolbar();
        // A text that already fits would pass without any widening, so the case proves something
        // only if this holds.
        ASSERT_GT(c.end, StatusLineEnd) << "the text fits the strip as laid out";
        c.write();
        EXPECT_GE(StatusLineEnd, c.end);
        EXPECT_TRUE(StripFreeOfButtons());
        // Both grabs reach to StatusLineEnd, so the widened end must outlast ClearStatusLine or
        // their sizes would differ.
        const std::vector<uint32_t> written = Grab(0, 17, StatusLineEnd, 51);
        test::FillPattern();
        ClearStatusLine();
        c.draw();
        EXPECT_TRUE(written == Grab(0, 17, StatusLineEnd, 51)) << "the text is not shown whole";
        // The next layout gives the buttons back.
        LayoutGraphicToolbar();
        EXPECT_EQ(StatusLineEnd, 166);
        // x 170 lies just right of the strip's normal end at 166, under the part that had been
        // widened over.
        EXPECT_EQ(ToolbarButtonAt(170, 38), TGraphicButton::Undo);
    }
}

// A text longer than the widest strip is cut at its end: the buttons right of it keep
// every pixel.
TEST_F(StatusLineRoomTest, ATextLongerThanTheWidestStripNeverRunsOverTheToolbar) {
    const std::string text(120, 'M');
    // 767 - 250 - 1 = 516 is the last column the strip may take; the pixels from 517 on belong to
    // the toolbar.
    const int widest = 767 - 250 - 1;  // left of slot 10
    const std::vector<std::function<void()>> writes = {
        [&] { ShowStatusText(text); },
        [&] { WriteStatusLine(1, text, kWhite, kBlack); },
        [&] { WriteStatusLine(-1, text, 272, kBlack); },
    };
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        LayoutGraphicToolbar();
        // Taken before the write, so that any pixel of the text spilling past column 516 shows up
        // as a difference.
        const std::vector<uint32_t> toolbar = Grab(widest + 1, 17, 767, 51);
        writes[i]();
        EXPECT_EQ(StatusLineEnd, widest);
        EXPECT_TRUE(toolbar == Grab(widest + 1, 17, 767, 51));
    }
}

// A status text written over a longer one in the same row leaves nothing of the longer,
// as a label on white and in text cells on a colour.
TEST_F(StatusLineTest, ATextNeverLandsOnTheRestOfALongerOne) {
    // The second element is typed explicitly because a braced list in a range-for must deduce one
    // element type. White leads to the label path, 272 to the text cells.
    for (uint16_t background : {kWhite, uint16_t{272}}) {
        SCOPED_TRACE(background);
        ClearStatusLine();
        WriteStatusLine(1, "Projekt speichern unter", background, kBlack);
        // Nothing is cleared between the two writes on purpose: the second has to remove the rest
        // of the longer text itself.
        WriteStatusLine(1, "Punkt", background, kBlack);
        const std::vector<uint32_t> written = GrabStrip();
        test::FillPattern();
        ClearStatusLine();
        WriteStatusLine(1, "Punkt", background, kBlack);
        EXPECT_TRUE(written == GrabStrip());
    }
}

// ---- Typing into the strip --------------------------------------------------------------------------

TEST_F(StatusLineTest, JWithNothingTypedActsAsALeftClick) {
    ShowStatusText("Punkt");
    // While the text is empty, j stands for the left button. MouseButtons reports left as 2 and
    // right, or Esc, as 4.
    script::TypeChar('j');
    std::string text;
    TypeIntoStrip(text);
    EXPECT_EQ(MouseButtons, 2);
    EXPECT_EQ(text, "");
}

TEST_F(StatusLineTest, JAfterADigitIsTyped) {
    ShowStatusText("Punkt");
    // The digit makes the text non-empty, so j is taken as a character. Esc then ends the input
    // with 4 but leaves what was typed in text.
    script::TypeText("1j\x1B");
    std::string text;
    TypeIntoStrip(text);
    EXPECT_EQ(text, "1j");
    EXPECT_EQ(MouseButtons, 4);
}

TEST_F(StatusLineTest, TypedNumbersAreEditedInTheStrip) {
    struct Case {
        const char* name;
        std::function<void()> keys;
        std::string expected;
        uint8_t buttons;
    } cases[] = {
        {"typed and accepted", [] { script::TypeText("12.5\r"); }, "12.5", 2},
        {"Esc cancels", [] { script::TypeText("12\x1B"); }, "12", 4},
        {"Left twice and Backspace", [] {
             // Two steps left from behind 123 put the caret between 1 and 2, so Backspace removes
             // the 1 and leaves 23.
             script::TypeText("123");
             script::PressKey(platform::VK_LEFT);
             script::PressKey(platform::VK_LEFT);
             script::TypeText("\b\r");
         }, "23", 2},
        {"End after Home", [] {
             script::TypeText("12");
             script::PressKey(platform::VK_HOME);
             script::PressKey(platform::VK_END);
             script::TypeText("3\r");
         }, "123", 2},
        {"Home and Delete", [] {
             script::TypeText("123");
             script::PressKey(platform::VK_HOME);
             script::PressKey(platform::VK_DELETE);
             script::TypeChar('\r');
         }, "23", 2},
        {"Right stops behind the last character", [] {
             // Three steps right over two characters stop behind the 2, so the 3 is appended. A
             // caret running further would put it elsewhere.
             script::TypeText("12");
             script::PressKey(platform::VK_HOME);
             script::PressKey(platform::VK_RIGHT, 3);
             script::TypeText("3\r");
         }, "123", 2},
        {"Ctrl+Y clears, then tracking again", [] {
             script::TypeText("12");
             script::TypeControlLetter('y');
             script::TypeText("7\r");
         }, "7", 2},
        {"J after Ctrl+Y is a click again", [] {
             // Ctrl+Y empties the text, which brings back the meaning j has before anything is
             // typed: the result is empty and the button is 2.
             script::TypeText("12");
             script::TypeControlLetter('y');
             script::TypeChar('j');
         }, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with a button set, and TypeIntoStrip would return at once if it
        // were still there.
        MouseButtons = 0;
        ShowStatusText("Punkt");
        c.keys();
        std::string text;
        TypeIntoStrip(text);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(MouseButtons, c.buttons);
        // No key may stay queued, or it would be typed into the next case.
        EXPECT_EQ(KeyQueueCount, 0);
    }
}

TEST_F(StatusLineTest, TypedTextIsShownBlackOnWhiteInRowTwo) {
    ShowStatusText("Punkt");
    script::TypeText("-4.25\r");
    std::string text;
    TypeIntoStrip(text);
    const std::vector<uint32_t> shown = GrabInput(5);
    // Drawn straight over the strip: if the typed text already looks like this, the second grab
    // changes nothing. The five cells end at x 47, so the caret at 48 stays out of the comparison.
    WriteTextAt(1, 2, "-4.25", kWhite, kBlack, false);
    EXPECT_TRUE(shown == GrabInput(5));
    // The caret bar behind the text (caret 6), at x 48 and 49.
    EXPECT_EQ(test::ScreenPixel(48, 40), 0x000000u);
    EXPECT_EQ(test::ScreenPixel(49, 40), 0x000000u);
    EXPECT_EQ(test::ScreenPixel(50, 40), kWhiteValue);
}

TEST_F(StatusLineTest, CharactersBeyondTheRoomAreIgnoredWithoutBeep) {
    SetStripEnd(48);  // room for 5
    ShowStatusText("x");
    script::TypeText("1234567\r");
    std::string text;
    TypeIntoStrip(text);
    // A strip end of 48 gives 6 - 1 = 5 cells. The 6 and 7 are dropped, yet the Enter behind them
    // still ends the input.
    EXPECT_EQ(text, "12345");
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(StatusLineTest, BackspaceClearsTheFieldSoNoCharacterStaysBehind) {
    ShowStatusText("x");
    // The two Backspaces take away 3 and then 2. The check for white starts at x 18 because the
    // caret bar covers 16 and 17.
    script::TypeText("123\b\b\r");
    std::string text;
    TypeIntoStrip(text);
    EXPECT_EQ(text, "1");
    // Cells 2 and 3 are white again (the caret bar stands at the start of cell 2).
    EXPECT_TRUE(AllAre(18, 36, 31, 47, kWhiteValue));
}

TEST_F(StatusLineTest, CalculatorResultReplacesTheText) {
    // Replaces the calculator dialog, so Alt+R returns this result at once.
    RunCalculatorTestSeam = [](std::string& result) { result = "17.000000"; };
    ShowStatusText("x");
    script::TypeChar('1');
    script::TypeAltChar('r');
    script::TypeText("5\r");
    std::string text;
    TypeIntoStrip(text);
    // The result takes the place of the typed 1, and the caret ends up behind it, so the 5 is
    // appended to 17.000000.
    EXPECT_EQ(text, "17.0000005");
}

TEST_F(StatusLineTest, CalculatorWithNothingTypedGoesThroughTheTracking) {
    RunCalculatorTestSeam = [](std::string& result) { result = "2.5"; };
    ShowStatusText("x");
    script::TypeAltChar('r');
    script::TypeChar('\r');
    std::string text;
    TypeIntoStrip(text);
    EXPECT_EQ(text, "2.5");
}

TEST_F(StatusLineTest, FunctionKeyIsReportedWithItsCode) {
    ShowStatusText("x");
    script::TypeChar('1');
    script::PressKey(platform::VK_F1);
    std::string text;
    // A function key sets no button, so TypeIntoStrip would not stop on it. This loop ends on the
    // reported key instead: 59 is the scan code of F1, and LastKeyExtended tells it from a
    // character.
    for (int i = 0; i < 10 && !(LastKeyCode == 59 && LastKeyExtended == 1); ++i) EditStatusLineText(text);
    EXPECT_EQ(text, "1");
    EXPECT_EQ(MouseButtons, 0);
    EXPECT_EQ(LastKeyCode, 59);
    EXPECT_EQ(LastKeyExtended, 1);
}

TEST_F(StatusLineTest, AViewEventCountsAsTheRightButton) {
    ShowStatusText("x");
    std::string text = "5";
    // Set once and still pending for the second call, which is why that one reports the right
    // button too. The first call has text already typed, the second has none.
    ViewEvent = 1;
    EditStatusLineText(text);
    EXPECT_EQ(MouseButtons, 4);
    MouseButtons = 0;
    text.clear();
    EditStatusLineText(text);
    EXPECT_EQ(MouseButtons, 4);
    EXPECT_EQ(text, "");
}

TEST_F(StatusLineTest, AClickEndsTypedInput) {
    ShowStatusText("x");
    std::string text = "5";
    // The text is set directly and not typed, so the caret has to be placed behind its one
    // character by hand.
    StatusCursor = 2;
    script::MouseDown(script::Button::Left, 300, 300);
    EditStatusLineText(text);
    EXPECT_EQ(MouseButtons, 2);
    EXPECT_EQ(text, "5");
}

TEST_F(StatusLineTest, ACaretLeftBehindByTheCallerIsLimitedToTheText) {
    ShowStatusText("x");
    std::string text;
    // With an empty text the caret belongs at 1, so the 4 becomes the first character and not the
    // ninth.
    StatusCursor = 9;  // the caller emptied the text
    script::TypeText("4\r");
    TypeIntoStrip(text);
    EXPECT_EQ(text, "4");
}

TEST_F(StatusLineTest, WaitForViewClickEndsOnAButton) {
    script::TypeChar('\r');  // Enter stands for the left button
    WaitForViewClick();
    EXPECT_EQ(MouseButtons, 2);
}

// ---- Number prompts ------------------------------------------------------------------------------

TEST_F(StatusLineTest, IntegerPromptEscRestoresTheValueOnEntry) {
    script::TypeText("50\x1B");
    int16_t value = 7;
    uint8_t exitCode = 0;
    // The limits are passed upper first: at most 20, at least 0. Exit code 3 stands for Esc, and
    // the 50 already typed is dropped in favour of the 7 held on entry.
    EditIntegerStatusLine("Anzahl", value, 20, 0, exitCode);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(StatusLineUsed, 1);
    EXPECT_TRUE(AllAre(4, 21, kStripEnd - 4, kHeaderHeight - 5, kWhiteValue));
}

TEST_F(StatusLineTest, IntegerPromptAcceptedOutsideTheLimitsBeepsAndStaysOpen) {
    // The first Enter meets 50, above the limit of 20, and gives the one beep. What is typed next
    // replaces the 50, so the second Enter accepts 15 with exit code 2.
    script::TypeText("50\r15\r");
    int16_t value = 7;
    uint8_t exitCode = 0;
    EditIntegerStatusLine("Anzahl", value, 20, 0, exitCode);
    EXPECT_EQ(value, 15);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(StatusLineTest, IntegerPromptLeftByAnotherKeyIsClamped) {
    script::TypeText("50");
    script::PressKey(platform::VK_DOWN);
    int16_t value = 7;
    uint8_t exitCode = 0;
    EditIntegerStatusLine("Anzahl", value, 20, 0, exitCode);
    // Leaving with Down cannot keep the prompt open, so 50 is brought down to the upper limit of
    // 20 without a beep; exit code 5 names the key.
    EXPECT_EQ(value, 20);
    EXPECT_EQ(exitCode, 5);
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(StatusLineTest, IntegerPromptRepeatsOnTextThatIsNoInteger) {
    // The first Enter cannot accept 1.5 as an integer, so the prompt runs again, and the second
    // Enter, with nothing more typed, yields 1.
    script::TypeText("1.5\r\r");
    int16_t value = 7;
    uint8_t exitCode = 0;
    EditIntegerStatusLine("Anzahl", value, 20, 0, exitCode);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(exitCode, 2);
}

// Holds the pixels of the open field, which can no longer be grabbed once the prompt has returned.
std::vector<uint32_t> g_seenField;

TEST_F(StatusLineTest, IntegerPromptEditsInTheStripBlackOnWhite) {
    // The help runs while the field is open: it looks at the field then.
    HelpHandler = [] { g_seenField = Grab(8, 36, 71, 47); };
    // VK_F1 + 8 is F9, the key that calls HelpHandler here. Enter follows so that the prompt ends
    // after the grab.
    script::PressKey(platform::VK_F1 + 8);
    script::TypeChar('\r');
    int16_t value = 7;
    uint8_t exitCode = 0;
    EditIntegerStatusLine("Anzahl", value, 20, 0, exitCode);
    EXPECT_EQ(value, 7);
    test::FillPattern();
    // The number stands at the right of eight cells, seven blanks and the 7, which cover x 8 to 71
    // like the grab above.
    WriteTextAt(1, 2, "       7", kWhite, kBlack, false);
    // The caret bar behind the eighth cell, two pixels further left: x 70 and 71 inverted.
    for (int y = 37; y < 47; ++y)
        for (int x = 70; x <= 71; ++x) platform::SetPixel(DrawDC, x, y, test::ScreenPixel(x, y) ^ 0xFFFFFFu);
    EXPECT_TRUE(g_seenField == Grab(8, 36, 71, 47));
}

TEST_F(StatusLineTest, FloatPromptResultTellsCancel) {
    script::TypeText("2.5\r");
    float value = 1.0f;
    EXPECT_TRUE(InputFloatStatusLine("Tiefe", value, 2, 10.0f, 0.0f));
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(StatusLineUsed, 1);

    script::TypeText("3\x1B");
    value = 1.0f;
    EXPECT_FALSE(InputFloatStatusLine("Tiefe", value, 2, 10.0f, 0.0f));
    // Unlike the integer prompt, Esc leaves the typed 3 in value, so a caller has to look at the
    // result before using it.
    EXPECT_EQ(value, 3.0f);  // not restored
}

// ---- Default command -------------------------------------------------------------------------------

TEST_F(StatusLineTest, DefaultCommandModeSelectsSearch) {
    TScreenRect& search = GraphicToolbarButtons[kToolbarSearchButton];
    // The start values differ from those expected, so each change can be seen. They are set again
    // for the second half, where all three must stay as they are.
    CommandCode = 3012;
    DisplayFlags = 0;
    MenuBarFlags = 7;
    search.Visible = 0;
    EnterDefaultCommandMode();
    EXPECT_EQ(CommandCode, 41);
    EXPECT_EQ(DisplayFlags, 0x10);
    EXPECT_EQ(search.Visible, 1);  // shown pressed

    CommandCode = 3012;
    DisplayFlags = 0;
    ViewEvent = 1;
    search.Visible = 0;
    EnterDefaultCommandMode();  // a view event is pending: nothing changes
    EXPECT_EQ(CommandCode, 3012);
    EXPECT_EQ(DisplayFlags, 0);
    EXPECT_EQ(search.Visible, 0);
}

}  // namespace
}  // namespace zevo
