// The text table: importing and numbering a tab-separated file, the row numbers up to and
// beyond 9,999, and the rows taken into the sign text one at a time or several per sign.
// The row chooser is answered through its seam, except in the test of the chooser itself.
#include "text/TextTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/FixtureTables.h"
#include "support/SignTextFiles.h"
#include "text/SignText.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;

// What the seam saw and answers.
struct TChooserCall {
    // One entry per call of the chooser. The row passed in is kept as proposed, apart from the
    // answer, so a test can check which row the command offered.
    std::string panelCaption, lineText, valueCaption;
    int32_t first = 0, last = 0, proposed = 0;
};
std::vector<TChooserCall> g_calls;
int32_t g_answerRow = 0;  // 0: take the proposed row
uint8_t g_answerExit = kExitAccept;

uint8_t FakeChooser(const std::string& panelCaption, const std::string& lineText, const std::string& valueCaption,
                    int32_t first, int32_t last, int32_t& row) {
    // The row must be recorded before the next line overwrites it, since it is both the proposal
    // and the result. The list also shows by its size whether a command asked at all.
    g_calls.push_back({panelCaption, lineText, valueCaption, first, last, row});
    if (g_answerRow > 0) row = g_answerRow;
    return g_answerExit;
}

class TextTableTest : public test::DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
        MouseButtons = 0;
        // The fake's record and answers are globals, so they are reset here; otherwise a row or a
        // cancel set by one test would answer the chooser in the next.
        g_calls.clear();
        g_answerRow = 0;
        g_answerExit = kExitAccept;
        ChooseTableRowTestSeam = FakeChooser;
    }
    void TearDown() override {
        // Cleared so that other tests reach the real chooser. The message file opened in SetUp is
        // closed before the folder is taken down.
        ChooseTableRowTestSeam = nullptr;
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }
    std::string TableText() { return test::ReadFileText(Path(kTextTableFile)); }
    // The numbered table of the rows as the import writes it.
    void WriteTable(const std::vector<std::string>& rows) {
        std::string text;
        // Row numbers count from 1 while the vector counts from 0. The last row also ends with a
        // line break, which does not count as a further row.
        for (size_t i = 0; i < rows.size(); ++i)
            text += NumberedTableLine(static_cast<int32_t>(i + 1), rows[i]) + "\r\n";
        test::WriteFileText(Path(kTextTableFile), text);
    }
    // A sign text of n lines "L1" ... "Ln".
    static void WriteSign(int n) {
        std::vector<TTextLine> lines;
        for (int i = 0; i < n; ++i)
            lines.push_back(test::MakeSignLine(0, 100.0f - 15.0f * i, "L" + std::to_string(i + 1)));
        test::WriteSignText(lines);
    }
    static std::vector<std::string> SignTexts() {
        // The line count is read from the file first; without this the loop would use the count
        // from before the command under test. Stored lines are numbered from 1.
        LoadSignParams();
        std::vector<std::string> texts;
        for (int n = 1; n <= SignParams.LineCount; ++n) texts.push_back(test::StoredTextLine(n).Text.str());
        return texts;
    }
    static std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : script::BoxesShown()) texts.push_back(box.text);
        return texts;
    }
    static std::string Msg(int16_t n) { return GetMessageText(n, -39); }
};

TEST_F(TextTableTest, RowNumbersAreReadUpToTheColonAndBlank) {
    // A number is valid when blanks may precede it, digits only make it up and a colon and a blank
    // follow. The first colon ends it, so "0003: a: b" gives 3. Anything else gives -1, including
    // 99999999999, which does not fit into 32 bits.
    const struct {
        const char* line;
        int32_t number;
    } cases[] = {{"0001: A\tB", 1},     {"9999: x", 9999},  {"10000: x", 10000}, {"123456: x", 123456},
                 {"  7: x", 7},         {"0012:x", -1},     {"12ab: x", -1},     {": x", -1},
                 {"", -1},              {"abcd", -1},       {"0003: a: b", 3},   {"99999999999: x", -1}};
    for (const auto& c : cases) EXPECT_EQ(TableRowNumber(c.line), c.number) << c.line;
    // The number is filled with zeros to four digits and simply grows beyond that, so the text of
    // a row does not start at a fixed column.
    EXPECT_EQ(NumberedTableLine(7, "a\tb"), "0007: a\tb");
    EXPECT_EQ(NumberedTableLine(10000, "x"), "10000: x");
}

TEST_F(TextTableTest, ImportingNumbersTheFileAndFillsTheSignFromTheFirstRow) {
    WriteSign(2);
    test::WriteFileText(Path("liste.txt"), "A\tB\r\nC\tD\r\nE\tF\r\n");
    // The import runs through the file dialog, the editor and the row chooser in one call, so the
    // answers for the first two are queued before it; the fake answers the third.
    script::FileDialogAccept(Path("liste.txt"));
    script::EditorClose();
    EXPECT_TRUE(ImportTextTable());
    EXPECT_EQ(TableText(), "0001: A\tB\r\n0002: C\tD\r\n0003: E\tF\r\n");
    // Neither the backup nor the temporary file may remain next to the finished table.
    EXPECT_FALSE(test::PosixFileExists(Path("ExcelText.BAK")));
    EXPECT_FALSE(test::PosixFileExists(Path(SaveTemporaryName(kTextTableFile))));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].proposed, 1);
    EXPECT_EQ(g_calls[0].first, 1);
    EXPECT_EQ(g_calls[0].last, 3);
    EXPECT_EQ(g_calls[0].valueCaption, Msg(4000) + "1..3");
    // The tabs split row 1 into "A" and "B", one field for each line of the sign.
    EXPECT_EQ(SignTexts(), (std::vector<std::string>{"A", "B"}));
    const TTextTableState state = ReadTextTableState();
    EXPECT_EQ(state.RowCount, 3);
    EXPECT_EQ(state.LastRow, 1);
    ASSERT_EQ(script::EditorsShown().size(), 1u);
}

TEST_F(TextTableTest, AFileWithoutATabGivesWarning4003AndNoTable) {
    WriteSign(2);
    // Five rows with only two taken make the import ask before it replaces the table, so the
    // question is box 0 and the warning box 1.
    WriteTextTableState({5, 2});
    test::WriteFileText(Path("liste.txt"), "A B\r\nC D\r\n");
    script::FileDialogAccept(Path("liste.txt"));
    script::PushBoxAnswer(platform::IDYES);  // replace the table whose rows are not all taken
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ImportTextTable());
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], Msg(4003));
    // The old state is gone once the user has agreed to replace the table, even though the new
    // file was refused. The sign text stays as it was.
    const TTextTableState state = ReadTextTableState();
    EXPECT_EQ(state.RowCount, 0);
    EXPECT_EQ(state.LastRow, 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(script::EditorsShown().empty());
    EXPECT_EQ(SignTexts(), (std::vector<std::string>{"L1", "L2"}));
}

TEST_F(TextTableTest, NoToTheQuestionOrACancelledSelectionKeepsTheTable) {
    WriteTable({"A\tB", "C\tD"});
    const std::string before = TableText();
    // One of two rows is still open, which brings up the question. After No the import ends there,
    // so no file dialog answer is queued for the first call.
    WriteTextTableState({2, 1});
    script::PushBoxAnswer(platform::IDNO);
    EXPECT_FALSE(ImportTextTable());
    script::PushBoxAnswer(platform::IDYES);
    script::FileDialogCancel();
    EXPECT_FALSE(ImportTextTable());
    EXPECT_EQ(TableText(), before);
    EXPECT_EQ(ReadTextTableState().RowCount, 2);
    EXPECT_EQ(ReadTextTableState().LastRow, 1);
}

TEST_F(TextTableTest, AFailedNumberingLeavesNoTable) {
    test::WriteFileText(Path("liste.txt"), "A\tB\r\n");
    script::FileDialogAccept(Path("liste.txt"));
    script::EditorClose();
    // Only the move is made to fail: the file has been copied by then, but the numbered text
    // cannot take its place. The import must then report error 1006, keep the row count at 0 and
    // not ask for a row.
    platform::InjectFault(platform::FileOp::Move, 1, 5, "ExcelText");
    EXPECT_FALSE(ImportTextTable());
    // Faults are cleared before the checks, so that reading the state and the table is not
    // affected.
    platform::ClearFaults();
    EXPECT_EQ(CalcErrorCode, 1006);
    EXPECT_EQ(ReadTextTableState().RowCount, 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(TableText(), "A\tB\r\n") << "the unnumbered copy stays whole";
}

// The files of tests/fixtures/broken/texttable, each copied and numbered as the import does.
TEST_F(TextTableTest, FixtureFilesGiveTheirExpectedTables) {
    // Each line of the list names a file, its number of rows, and the number of fields and the
    // length of row 2. A file without a tab is not numbered and counts as 0 rows.
    const int cases = test::ForEachFixtureRow(
        test::FixturePath("broken/texttable/expected.txt"), [&](std::istringstream& fields) {
            std::string name;
            int32_t rows = 0;
            size_t fields2 = 0, length2 = 0;
            fields >> name >> rows >> fields2 >> length2;
            SCOPED_TRACE(name);
            const TTextTableCopy copy = CopyTextTableFile(test::FixturePath("broken/texttable/" + name));
            ASSERT_TRUE(copy.Ok);
            const int32_t numbered = copy.HasTab ? NumberTextTableFile() : 0;
            EXPECT_EQ(numbered, rows);
            // Leaves only the lambda, so the remaining fixture files are still checked.
            if (numbered == 0) return;
            EXPECT_EQ(CountTableRows(), rows);
            EXPECT_EQ(ReadTableRowFields(2).size(), fields2);
            EXPECT_EQ(ReadTableRow(2).size(), length2);
            // Asking for the row after the last gives an empty text and no error.
            EXPECT_EQ(ReadTableRow(rows + 1), "");
        });
    // Without this a list that is empty or not found would pass with no file checked.
    EXPECT_GE(cases, 10);
}

TEST_F(TextTableTest, ATableOf10001RowsReachesRow10000) {
    std::vector<std::string> rows;
    // Rows 9999 and 10000 lie on either side of the change from four to five digits, where a fixed
    // prefix length would cut the text wrongly.
    for (int i = 1; i <= 10001; ++i) rows.push_back("R" + std::to_string(i) + "\tX");
    WriteTable(rows);
    EXPECT_EQ(CountTableRows(), 10001);
    EXPECT_EQ(ReadTableRow(9999), "R9999\tX");
    EXPECT_EQ(ReadTableRow(10000), "R10000\tX");
    EXPECT_EQ(ReadTableRow(10001), "R10001\tX");
    EXPECT_EQ(ReadTableRow(10002), "");
    WriteSign(2);
    WriteTextTableState({10001, 9999});
    EXPECT_TRUE(TakeNextTableRow());
    ASSERT_EQ(g_calls.size(), 1u);
    // The proposal is the row after the last one taken: 9999 + 1 = 10000.
    EXPECT_EQ(g_calls[0].proposed, 10000);
    EXPECT_EQ(SignTexts(), (std::vector<std::string>{"R10000", "X"}));
    EXPECT_EQ(ReadTextTableState().LastRow, 10000);
}

TEST_F(TextTableTest, TheNextRowAfterTheLastProposesTheLastAgain) {
    WriteSign(2);
    WriteTable({"A\tB", "C\tD", "E\tF"});
    WriteTextTableState({3, 3});
    EXPECT_TRUE(TakeNextTableRow());
    ASSERT_EQ(g_calls.size(), 1u);
    // 3 + 1 would lie beyond the table, so the proposal is held at 3 and the last row can be taken
    // again.
    EXPECT_EQ(g_calls[0].proposed, 3);
    EXPECT_EQ(SignTexts(), (std::vector<std::string>{"E", "F"}));
}

TEST_F(TextTableTest, ARowLongerThanTheSignAddsLinesAndAShorterOneBlanksTheRest) {
    WriteSign(3);
    WriteTable({"A\tB\tC\tD", "E"});
    g_answerRow = 1;
    EXPECT_TRUE(TakeNextTableRow());
    EXPECT_EQ(SignTexts(), (std::vector<std::string>{"A", "B", "C", "D"}));
    g_answerRow = 2;
    EXPECT_TRUE(TakeNextTableRow());
    // The sign keeps its four lines. Lines without a field get a single blank, not an empty text.
    EXPECT_EQ(SignTexts(), (std::vector<std::string>{"E", " ", " ", " "}));
}

TEST_F(TextTableTest, CancelAndAnEmptyRowLeaveTheSignAsItWas) {
    WriteSign(2);
    WriteTable({"A\tB", ""});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("HS01.TMP"));
    g_answerExit = kExitCancel;
    EXPECT_FALSE(TakeNextTableRow());
    // A cancel must not move the position in the table, so the next call proposes the same row
    // again.
    EXPECT_EQ(ReadTextTableState().LastRow, 0);
    g_answerExit = kExitAccept;
    g_answerRow = 2;
    EXPECT_FALSE(TakeNextTableRow());
    EXPECT_EQ(ReadTextTableState().LastRow, 2) << "the row counts as taken";
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), before);
}

TEST_F(TextTableTest, WithoutATableBothCommandsWarnAndChangeNothing) {
    WriteSign(2);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("HS01.TMP"));
    const std::string warning = Msg(3996) + "\r\n" + Msg(3997);
    script::PushBoxAnswer(platform::IDOK);
    // A code left by an earlier command; the call has to clear it, so that a missing table is not
    // taken for a file error.
    CalcErrorCode = 1003;
    EXPECT_FALSE(TakeNextTableRow());
    EXPECT_EQ(CalcErrorCode, 0);
    // A reference row without fields is no table either.
    WriteTable({"A\tB", "", "C\tD"});
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(TakeTableRowsByNumber());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{warning, warning}));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), before);
}

TEST_F(TextTableTest, RowsByNumberTakeAsManyRowsAsTheSignHoldsCopies) {
    const struct {
        int signLines;
        std::vector<std::string> rows;
        int32_t chosen;
        bool warned;
        int32_t lastRow;
        std::vector<std::string> texts;
    } cases[] = {
        {6, {"A\tB", "C\tD", "E\tF", "G\tH"}, 1, false, 3, {"A", "B", "C", "D", "E", "F"}},
        {5, {"A\tB", "C\tD", "E\tF", "G\tH"}, 3, true, 4, {"E", "F", "G", "H", " "}},
        {7, {"A\tB\tC", "D\tE\tF", "G\tH\tI"}, 2, true, 3, {"D", "E", "F", "G", "H", "I", " "}},
        {7, {"A\tB\tC", "D\tE\tF", "G\tH\tI"}, 3, true, 3, {"G", "H", "I", " ", " ", " ", " "}},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        // Drops the boxes of the case before, so that the count and box 0 below belong to this
        // one.
        script::Reset();
        WriteSign(c.signLines);
        WriteTable(c.rows);
        // With no row taken yet the proposal is 1 in each case, whatever the case before has
        // stored.
        WriteTextTableState({0, 0});
        g_answerRow = c.chosen;
        if (c.warned) script::PushBoxAnswer(platform::IDOK);
        EXPECT_TRUE(TakeTableRowsByNumber()) << c.signLines << " " << c.chosen;
        EXPECT_EQ(script::BoxesShown().size(), c.warned ? 1u : 0u) << c.signLines;
        if (c.warned && !script::BoxesShown().empty()) {
            EXPECT_EQ(script::BoxesShown()[0].text, Msg(4010));
        }
        ASSERT_EQ(g_calls.size(), 1u);
        const int32_t perRow = static_cast<int32_t>(ReadTableRowFields(1).size());
        EXPECT_EQ(g_calls[0].lineText, std::to_string(c.signLines / perRow) + " " + Msg(4012));
        EXPECT_EQ(g_calls[0].proposed, 1);
        EXPECT_EQ(ReadTextTableState().LastRow, c.lastRow);
        EXPECT_EQ(SignTexts(), c.texts) << c.signLines << " " << c.chosen;
    }
}

TEST_F(TextTableTest, ASignWithFewerLinesThanFieldsTakesNoRow) {
    WriteSign(2);
    WriteTable({"A\tB\tC", "D\tE\tF"});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("HS01.TMP"));
    // 2 lines / 3 fields = 0 rows, so nothing can be taken. The command gives the warning and ends
    // before the chooser is asked.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(TakeTableRowsByNumber());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Msg(4010)}));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), before);
}

TEST_F(TextTableTest, CountingGivesTheLinesOfTheFileAndAnEmptyFileCountsAsOne) {
    // A missing file gives 0, which keeps it apart from an empty file with its one empty line.
    EXPECT_EQ(CountTableRows(), 0);
    test::WriteFileText(Path(kTextTableFile), "");
    EXPECT_EQ(CountTableRows(), 1);
    test::WriteFileText(Path(kTextTableFile), "0001: a\r\n0002: b");
    // The last row counts even without a line break at its end. The state gives the same number
    // below, although the test wrote no state itself.
    EXPECT_EQ(CountTableRows(), 2);
    EXPECT_EQ(ReadTextTableState().RowCount, 2);
}

TEST_F(TextTableTest, TheChooserFollowsTheWheelAndTakesTheRowOnOk) {
    // Removes the fake set in SetUp, so the real chooser runs and takes the queued input.
    ChooseTableRowTestSeam = nullptr;
    WriteTable({"A\tB", "C\tD", "E\tF"});
    int32_t row = 1;
    const int okX = ScreenWidth - 48 + 10, okY = MenuPanelRect.Y1 + 86 + 14;
    // The first notch leads from row 1 to 2; five more would give 7, which is held at the upper
    // limit 3. The click on OK must come last, as it closes the chooser.
    test::QueueStages({[] { script::Wheel(1, 600, 400); }, [] { script::Wheel(5, 600, 400); },
                       test::ClickAt(okX, okY)});
    EXPECT_EQ(ChooseTableRow("Tabelle", "Zeile", "Nr.", 1, 3, row), kExitAccept);
    test::FinishStages();
    EXPECT_EQ(row, 3) << "one notch, then five held at the last row";
}

}  // namespace
}  // namespace zevo
