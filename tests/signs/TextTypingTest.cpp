/*
 * Drives the typing of sign text with scripted keys and checks what ends up in the stored sign
 * text. A test writes the lines to the file, makes one of them current with StartOn, places the
 * caret, queues its keys and only then runs TypeTextLoop, with character 27 queued last to end it.
 * Deleting, resetting and editing a block as a list are called directly instead. The current line,
 * caret and group mode are globals shared with the code under test, so the fixture resets the
 * typing state before each test. Results are read back from the file, partly also from those
 * globals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/TextLineEditor.h"
#include "signs/TextLineSplitting.h"
#include "signs/TextTyping.h"
#include "support/ShellTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "ui/StatusLine.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Takes the place of the letter output, so the loop runs without drawing a line's letters.
void DrawNoLetters(const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t) {}
// Hands back the height and width already held in the line instead of measuring letters, so the
// positions expected below do not depend on a font.
void MeasureStoredWidth(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = line.Width;
}

class TextTypingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        OutputTextLineTestSeam = DrawNoLetters;
        MeasureTextLineTestSeam = MeasureStoredWidth;
        // The typing state is global and outlives a test, so it is reset before each one.
        ResetTextTyping();
    }
    // Clears all four seams although SetUp sets only two: single tests install the character and
    // offset dialogs, and these must not carry over into the next test.
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        MeasureTextLineTestSeam = nullptr;
        ChooseCharacterTestSeam = nullptr;
        CharacterOffsetTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Line n of the sign text current, as the editor leaves it before typing.
    static void StartOn(int16_t n, bool group) {
        // The caret is not set here. A test whose result depends on it sets TypingCaret after this
        // call.
        TextGroupMode = group ? 1 : 0;
        CurrentTextLineNumber = n;
        ReadTextLineFromFile(n, CurrentTextLine);
    }
    // Loads the parameters first, so that LineCount is the stored count and not one left in
    // memory. Lines are numbered from 1.
    static std::vector<std::string> StoredTexts() {
        LoadSignParams();
        std::vector<std::string> texts;
        for (int i = 1; i <= SignParams.LineCount; ++i) texts.push_back(test::StoredTextLine(i).Text.str());
        return texts;
    }
};

// A block of two lines (15 mm apart: line spacing 1.5 heights) and a line of its own.
std::vector<TTextLine> BlockAndSingle() {
    return {test::MakeSignLine(10, 100, "WEG 12"), test::MakeSignLine(10, 85, "NEXT"),
            test::MakeSignLine(60, 20, "AFTER")};
}

TEST_F(TextTypingTest, EnterSplitsTheLineAtTheCaretAndBackspaceJoinsItAgain) {
    test::WriteSignText(BlockAndSingle());
    StartOn(1, true);
    // The caret counts from 1: in "WEG 12" the blank is 4 and the "1" is 5, so Enter leaves the
    // four characters "WEG " and moves "12" to the new line.
    TypingCaret = 5;  // on "1"
    script::TypeChar(13);
    script::TypeChar(27);
    TypeTextLoop();
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"WEG ", "12", "NEXT", "AFTER"}));
    EXPECT_FLOAT_EQ(+test::StoredTextLine(2).X, 10);
    EXPECT_NEAR(+test::StoredTextLine(2).Y, 85, 1e-4);  // directly below
    EXPECT_NEAR(+test::StoredTextLine(3).Y, 70, 1e-4);  // the block's next line moved down
    EXPECT_FLOAT_EQ(+test::StoredTextLine(4).X, 60);    // after the block: same place,
    EXPECT_FLOAT_EQ(+test::StoredTextLine(4).Y, 20);    // one record on
    EXPECT_EQ(CurrentTextLineNumber, 2);

    // Backspace at the start of the block's second line.
    StartOn(2, true);
    TypingCaret = 1;
    script::TypeChar(8);
    script::TypeChar(27);
    TypeTextLoop();
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"WEG 12", "NEXT", "AFTER"}));
    EXPECT_EQ(CurrentTextLineNumber, 1);
    EXPECT_EQ(TypingCaret, 5);  // behind the old text "WEG "
    // "NEXT" moves up again from 70 to 85, which undoes the shift made by Enter.
    EXPECT_NEAR(+test::StoredTextLine(2).Y, 85, 1e-4);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(3).Y, 20);
}

TEST_F(TextTypingTest, EnterAtTheEndOfTheLastLineOutsideGroupModeOpensANewLine) {
    test::WriteSignText({test::MakeSignLine(10, 100, "ONE")});
    StartOn(1, false);
    // One behind the last of the three letters, so Enter has no text to carry over and the new
    // line starts empty.
    TypingCaret = 4;
    script::TypeChar(13);
    script::TypeText("TWO");
    script::TypeChar(27);
    TypeTextLoop();
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"ONE", "TWO"}));
    // One line spacing below the first line: 100 - 15 = 85.
    EXPECT_NEAR(+test::StoredTextLine(2).Y, 85, 1e-4);
}

TEST_F(TextTypingTest, BackspaceAndDeleteJoinOnlyWhereTheyMay) {
    struct Case {
        const char* name;
        bool group;
        int16_t line;
        bool deleteKey;  // Delete behind the end, else Backspace at the start
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"Delete behind line 1 never joins line 2", true, 1, true, {"A", "B", "", "C"}},
        {"Delete behind the block's first line of two", true, 2, true, {"A", "B", "C"}},
        {"Backspace on a line with text outside group mode", false, 2, false, {"A", "B", "", "C"}},
        {"Backspace on an empty line of its own outside group mode", false, 3, false, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines 2 and 3 form a block; line 1 and line 4 stand alone.
        test::WriteSignText({test::MakeSignLine(0, 200, "A"), test::MakeSignLine(10, 100, "B"),
                             test::MakeSignLine(10, 85, ""), test::MakeSignLine(60, 20, "C")});
        StartOn(c.line, c.group);
        // Behind the end means length + 1, for instance 2 for "A"; the start is 1.
        TypingCaret = c.deleteKey ? static_cast<int16_t>(CurrentTextLine.Text.size() + 1) : 1;
        if (c.deleteKey)
            script::PressKey(platform::VK_DELETE);
        else
            script::TypeChar(8);
        script::TypeChar(27);
        TypeTextLoop();
        EXPECT_EQ(StoredTexts(), c.expected);
        // Clears the script so that no case inherits input from the one before, then turns
        // scripted input on again for the next round.
        script::Reset();
        script::SetScripted(true);
    }
}

// The letter's case does not matter: "y" gives 0x1b, "N" 0x0f and "z" 0x08. Two of these equal the
// codes 27 and 8 that end the loop and delete backwards when typed plainly, so with Alt they must
// arrive as text.
TEST_F(TextTypingTest, AltLettersInsertTheEngravingControlCharactersByTheirLetter) {
    test::WriteSignText({test::MakeSignLine(10, 100, "AB")});
    StartOn(1, false);
    TypingCaret = 3;
    script::TypeAltChar('y');
    script::TypeAltChar('N');
    script::TypeAltChar('z');
    script::TypeChar(27);
    TypeTextLoop();
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), std::string("AB\x1b\x0f\x08"));
}

// The line starts at its full length, so "Z" at the front must be dropped. Backspace at the end
// then frees one place, which "Q" takes. With a limit of 5, "MMMMM" becomes "MMMM" and then
// "MMMMQ"; an accepted "Z" would show at the front.
TEST_F(TextTypingTest, AKeyPastTheLongestTextIsIgnored) {
    const int16_t longest = MaxTypedLength();
    ASSERT_GT(longest, 2);
    const std::string full(static_cast<size_t>(longest), 'M');
    test::WriteSignText({test::MakeSignLine(10, 100, full)});
    StartOn(1, false);
    TypingCaret = 1;
    script::TypeChar('Z');
    script::PressKey(platform::VK_END);
    script::TypeChar(8);
    script::TypeChar('Q');
    script::TypeChar(27);
    TypeTextLoop();
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), full.substr(0, full.size() - 1) + "Q");
}

TEST_F(TextTypingTest, PageDownOnTheLastLineOnlySignals) {
    test::WriteSignText({test::MakeSignLine(10, 100, "ONE"), test::MakeSignLine(10, 60, "TWO")});
    StartOn(2, false);
    // Beeps are compared with the count before the key, so earlier ones do not matter.
    const size_t beeps = script::BeepsHeard().size();
    script::PressKey(platform::VK_NEXT);
    script::TypeChar(27);
    TypeTextLoop();
    EXPECT_EQ(CurrentTextLineNumber, 2);
    // No line may be added either. The plus passes a copy of the field, since EXPECT_EQ takes its
    // arguments by reference.
    EXPECT_EQ(+SignParams.LineCount, 2);
    EXPECT_GT(script::BeepsHeard().size(), beeps);
}

TEST_F(TextTypingTest, ControlHomeAndEndGoToTheFirstAndLastLine) {
    test::WriteSignText({test::MakeSignLine(10, 100, "ONE"), test::MakeSignLine(10, 60, "TWO"),
                         test::MakeSignLine(10, 20, "THREE")});
    StartOn(2, false);
    script::PressControlKey(platform::VK_END);
    // End without Control follows so that "!" lands behind the text wherever the change of line
    // left the caret. Home does the same for "?" below.
    script::PressKey(platform::VK_END);
    script::TypeChar('!');
    script::PressControlKey(platform::VK_HOME);
    script::PressKey(platform::VK_HOME);
    script::TypeChar('?');
    script::TypeChar(27);
    TypeTextLoop();
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"?ONE", "TWO", "THREE!"}));
}

// Receives the index handed to the dialog seam. The test sets it to 0 first, so a 3 can only come
// from the call.
int16_t OffsetIndex = 0;
void RememberOffsetIndex(int16_t index) { OffsetIndex = index; }

TEST_F(TextTypingTest, ControlBOpensTheOffsetDialogForTheCaretIndex) {
    test::WriteSignText({test::MakeSignLine(10, 100, "ABCD")});
    StartOn(1, false);
    TypingCaret = 3;
    OffsetIndex = 0;
    CharacterOffsetTestSeam = RememberOffsetIndex;
    script::TypeControlLetter('B');
    script::TypeChar(27);
    TypeTextLoop();
    EXPECT_EQ(OffsetIndex, 3);
}

void ChooseCodeTwoHundred(const std::string&, uint8_t& code) { code = 200; }
// Code 0 stands for a cancelled choice.
void ChooseNothing(const std::string&, uint8_t& code) { code = 0; }

TEST_F(TextTypingTest, F5InsertsTheChosenCharacterAndNothingWhenCancelled) {
    test::WriteSignText({test::MakeSignLine(10, 100, "AB")});
    StartOn(1, false);
    TypingCaret = 2;
    ChooseCharacterTestSeam = ChooseCodeTwoHundred;
    // Function key codes are consecutive, so F1 + 4 is F5.
    script::PressKey(platform::VK_F1 + 4);
    script::TypeChar(27);
    TypeTextLoop();
    // 200 is 0xc8, inserted before the "B" the caret stood on. The literal is split because "B" is
    // a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), std::string("A\xc8" "B"));
    ChooseCharacterTestSeam = ChooseNothing;
    StartOn(1, false);
    script::PressKey(platform::VK_F1 + 4);
    script::TypeChar(27);
    TypeTextLoop();
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), std::string("A\xc8" "B"));
}

TEST_F(TextTypingTest, AfterDeletingALineLineOneIsCurrent) {
    test::WriteSignText({test::MakeSignLine(10, 100, "ONE"), test::MakeSignLine(10, 60, "TWO"),
                         test::MakeSignLine(10, 20, "THREE")});
    StartOn(3, false);
    // DeleteCurrentTextLine is called without the loop, so the text being typed is set by hand to
    // match the current line.
    TypedText = CurrentTextLine.Text;
    DeleteCurrentTextLine();
    EXPECT_EQ(CurrentTextLineNumber, 1);
    EXPECT_EQ(TypedText.str(), "ONE");
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"ONE", "TWO"}));
}

TEST_F(TextTypingTest, ResetKeepsTheTextAndPutsTheLineAtTheTopMarginCentred) {
    // Position, height and slant all differ from the values expected after the reset, so a field
    // left alone would show.
    TTextLine line = test::MakeSignLine(3, 4, "KEEP");
    line.Height = 25;
    line.Slant = 10;
    test::WriteSignText({line, test::MakeSignLine(10, 60, "TWO")});
    StartOn(1, false);
    TypedText = CurrentTextLine.Text;
    PlateRect.X1 = 0;
    PlateRect.Y1 = 0;
    PlateRect.X2 = 200;
    PlateRect.Y2 = 100;
    PlateMargins.Y2 = 10;
    ResetCurrentTextLine();
    const TTextLine stored = test::StoredTextLine(1);
    EXPECT_EQ(stored.Text.str(), "KEEP");
    EXPECT_FLOAT_EQ(+stored.Height, 10);
    EXPECT_FLOAT_EQ(+stored.Slant, 0);
    // The middle of a plate reaching from 0 to 200.
    EXPECT_FLOAT_EQ(+stored.X, 100);
    EXPECT_FLOAT_EQ(+stored.Y, 80);  // 90 % of the plate's height less the line's height
}

TEST_F(TextTypingTest, TheBlockEditedAsAListReplacesOnlyItsLines) {
    test::WriteSignText({test::MakeSignLine(0, 200, "BEFORE"), test::MakeSignLine(10, 100, "ONE"),
                         test::MakeSignLine(10, 85, "TWO"), test::MakeSignLine(60, 20, "AFTER")});
    StartOn(2, true);
    // The new text, the closing of the editor and the answer to the question are queued before
    // EditBlockAsText runs, as it takes them while running.
    script::EditorSetText("UNO\nDUE\nTRE\n");
    script::EditorClose();
    script::PushBoxAnswer(platform::IDYES);
    EditBlockAsText(2);
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"BEFORE", "UNO", "DUE", "TRE", "AFTER"}));
    EXPECT_NEAR(+test::StoredTextLine(4).Y, 70, 1e-4);  // placed below its predecessor
    EXPECT_FLOAT_EQ(+test::StoredTextLine(5).Y, 20);
    EXPECT_EQ(CurrentTextLineNumber, 4);
    EXPECT_FALSE(platform::FileExists(platform::MapPath(WorkFolder + "HS04.TMP")));
}

TEST_F(TextTypingTest, AListEditWhoseRebuiltFileFailsLeavesTheSignTextAsItWas) {
    test::WriteSignText({test::MakeSignLine(0, 200, "BEFORE"), test::MakeSignLine(10, 100, "ONE"),
                         test::MakeSignLine(10, 85, "TWO"), test::MakeSignLine(60, 20, "AFTER")});
    // Taken before the edit. Comparing bytes also catches changes to positions or other fields
    // that the texts alone would not show.
    const std::vector<uint8_t> before = test::ReadFileBytes(platform::MapPath(SignTextFileName()));
    StartOn(2, true);
    script::EditorSetText("UNO\nDUE\nTRE\n");
    script::EditorClose();
    script::PushBoxAnswer(platform::IDYES);
    script::PushBoxAnswer(platform::IDOK);  // the write error
    platform::InjectFault(platform::FileOp::Write, 2, 112, "HS04");  // the disk is full
    EditBlockAsText(2);
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(platform::MapPath(SignTextFileName())), before);
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"BEFORE", "ONE", "TWO", "AFTER"}));
}

}  // namespace
}  // namespace zevo
