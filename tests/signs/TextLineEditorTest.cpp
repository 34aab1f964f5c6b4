/*
 * Runs the text line editor without a user: commands come from a queue through WaitForCommandHook,
 * keys and box answers from the script platform, and seams replace the drawing and measuring of
 * letters. A test writes a sign text into the test's program folder, sets the current line, runs
 * the editor or one of its steps, and compares the stored lines or the program's globals with what
 * it expects. The queue, the seams and the current line are shared by the tests, so the queue is
 * emptied and the seams are set before each one.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/TextSections.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "signs/TextLineCommands.h"
#include "signs/TextLineEditor.h"
#include "signs/TextLineFields.h"
#include "support/ShellTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "text/WorkspaceMenus.h"

namespace zevo {
namespace {

void DrawNoLetters(const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t) {}
// The measured size is the one stored in the line, so positions derived from it follow from a
// test's own numbers and not from a font.
void MeasureStoredWidth(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = line.Width;
}

// The commands the user gives the editor, one per wait.
std::deque<uint16_t>& Commands() {
    // Lives as long as the test program, so SetUp has to empty it: commands left over from a
    // failed test would otherwise run in the next one.
    static std::deque<uint16_t> commands;
    return commands;
}
void NextCommand() {
    // front() on an empty deque is undefined, so the check must leave the function first. ASSERT
    // returns from this function only; the editor itself goes on.
    ASSERT_FALSE(Commands().empty()) << "the editor waited for more commands than scripted";
    CommandCode = Commands().front();
    Commands().pop_front();
    platform::script::TypeChar(27);  // the typing of the next round ends at once
}
void HeightTwelve(TStepDialog& dialog) {
    dialog.Value = 12;
    // Result 2 closes the panel and takes the value.
    dialog.Result = 2;
    platform::script::TypeChar(27);  // the panel cleared the keys: the next typing ends at once
}
int16_t ClickOnEmptySpace(float& x, float& y) {
    x = 40;
    y = 40;
    // 0 means that no line was hit, which leaves the caller only the point (40, 40).
    return 0;
}

class TextLineEditorTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        OutputTextLineTestSeam = DrawNoLetters;
        MeasureTextLineTestSeam = MeasureStoredWidth;
        Commands().clear();
        WaitForCommandHook = NextCommand;
    }
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        MeasureTextLineTestSeam = nullptr;
        LineValueStepTestSeam = nullptr;
        PickTextLineAtClickTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

TEST_F(TextLineEditorTest, AHeightChangedInTheEditorIsWrittenAndTheEmptyLinesGoAtTheEnd) {
    test::WriteSignText({test::MakeSignLine(10, 100, "ONE"), test::MakeSignLine(10, 85, "TWO"),
                         test::MakeSignLine(10, 70, "")});
    CurrentTextLineNumber = 2;
    TextGroupMode = 0;
    LineValueStepTestSeam = HeightTwelve;
    Commands() = {1335, 1322, 9900};  // single-line mode, height, OK
    platform::script::TypeChar(27);   // no typing before the first command
    EditTextLines();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(+SignParams.LineCount, 2);  // the line without text is gone
    EXPECT_FLOAT_EQ(+test::StoredTextLine(1).Height, 10);
    EXPECT_FLOAT_EQ(+test::StoredTextLine(2).Height, 12);
    EXPECT_EQ(test::StoredTextLine(2).Text.str(), "TWO");
    // Line 1's settings became the default line of new lines.
    TTextLine stored{};
    ReadParamSection(kCharacterParamSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(+stored.Height, 10);
    // The default carries the settings without the text; otherwise each new line would begin with
    // "ONE".
    EXPECT_TRUE(stored.Text.empty());
}

// The editor notes each row it runs in the routine trace, the mode line (1335) and the
// workspace's code for the mode (9920) alike; the end (9900) has no row.
TEST_F(TextLineEditorTest, TheTraceNotesTheRowsTheEditorRuns) {
    test::WriteSignText({test::MakeSignLine(10, 100, "ONE")});
    CurrentTextLineNumber = 1;
    // Rows noted by an earlier test could otherwise satisfy the checks below.
    ResetRoutineTrace();
    Commands() = {1335, 9920, 9900};
    platform::script::TypeChar(27);
    EditTextLines();
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::TextLineEditor, 1335));
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::TextLineEditor, 9920));
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::TextLineEditor, 9900));
    // A row is noted under its loop and its code together, so the same code in another loop stays
    // unmarked.
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Main, 1335));
}

TEST_F(TextLineEditorTest, AnEmptySignTextStartsWithOneLineOnTheCurrentLayer) {
    test::WriteSignText({});
    CurrentLayer = 3;
    CurrentTextLineNumber = 1;
    // The end is the only command, so the layer seen below was set by the start of the editor
    // alone.
    Commands() = {9900};
    platform::script::TypeChar(27);
    RunTextLineEditor(0);
    EXPECT_EQ(+CurrentTextLine.Layer, 3);
}

TEST_F(TextLineEditorTest, AClickThatWouldMakeLine4001IsRefused) {
    test::WriteSignText(std::vector<TTextLine>(kMaxSignTextLines, test::MakeSignLine(10, 10, "X")));
    CurrentTextLineNumber = 1;
    ReadTextLineFromFile(1, CurrentTextLine);
    PickTextLineAtClickTestSeam = ClickOnEmptySpace;
    // The box opens inside the call, so its answer has to be waiting beforehand.
    platform::script::PushBoxAnswer(platform::IDOK);
    PickTextLineOrPosition();
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_TRUE(test::Contains(test::BoxTexts()[0], "4000")) << test::BoxTexts()[0];
    EXPECT_EQ(+SignParams.LineCount, kMaxSignTextLines);
    // The file is a block of parameters followed by records of one fixed size, so its length shows
    // that no record was appended.
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(),
              static_cast<size_t>(kSignParamsSize + kMaxSignTextLines * kTextLineRecordSize));
}

TEST_F(TextLineEditorTest, ANewLineTakesTheSettingsOfTheCurrentOneWhereTheBlockWouldContinue) {
    TTextLine current = test::MakeSignLine(10, 100, "ONE");
    current.Height = 7;
    test::WriteSignText({current});
    // Number 2 is one past the single stored line, which is the case in which a line is added.
    CurrentTextLineNumber = 2;
    CurrentTextLine = current;
    ReadOrAddCurrentLine();
    EXPECT_EQ(+SignParams.LineCount, 2);
    const TTextLine added = test::StoredTextLine(2);
    EXPECT_TRUE(added.Text.empty());
    EXPECT_FLOAT_EQ(+added.Height, 7);
    // The step down is 1.5 times the height: 1.5 * 7 = 10.5, so the new line stands at Y 89.5.
    EXPECT_NEAR(+added.Y, 100 - 10.5f, 1e-4);
}

TEST_F(TextLineEditorTest, AFrameOf120By30BecomesALeftAlignedLineOfItsSize) {
    TTextLine current = test::MakeSignLine(0, 0, "OLD");
    current.FontFile = "F2.HZE";
    test::WriteSignText({current});
    CurrentTextLineNumber = 1;
    CurrentTextLine = current;
    CurrentLayer = 2;
    // The corners give the size: 125 - 5 = 120 wide and 37 - 7 = 30 high. The current line has
    // text, so the frame gets a new number, 2, and takes over the font.
    const int16_t n = WriteFrameTextLine(5, 7, 125, 37);
    EXPECT_EQ(n, 2);
    const TTextLine line = test::StoredTextLine(2);
    EXPECT_FLOAT_EQ(+line.Height, 30);
    EXPECT_EQ(line.Kind, 'B');
    EXPECT_FLOAT_EQ(+line.Width, 120);
    EXPECT_EQ(line.Alignment, 76);
    EXPECT_FLOAT_EQ(+line.X, 5);
    EXPECT_FLOAT_EQ(+line.Y, 7);
    EXPECT_EQ(line.FontFile.str(), "F2.HZE");
    EXPECT_EQ(+line.Layer, 2);
    EXPECT_EQ(+SignParams.LineCount, 2);
}

TEST_F(TextLineEditorTest, AFrameLineReusesTheNumberOfAnEmptyCurrentLine) {
    test::WriteSignText({test::MakeSignLine(0, 0, "A"), test::MakeSignLine(0, 20, "")});
    CurrentTextLineNumber = 2;
    ReadTextLineFromFile(2, CurrentTextLine);
    EXPECT_EQ(WriteFrameTextLine(0, 0, 120, 30), 2);
    EXPECT_EQ(+SignParams.LineCount, 2);
}

}  // namespace
}  // namespace zevo
