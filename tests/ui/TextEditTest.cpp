/*
 * Runs the modal text editor against a script in place of a user. Editor actions, dialog answers
 * and checks are queued first, and EditTextModal then works through them, so the queued lines read
 * in the order in which things happen inside that one call. Its result tells whether the text was
 * changed when the editor closed, not whether it was saved: No as the answer also gives true.
 * TTextEditorParams takes the file name, captions and placement in and brings the placement back.
 */
#include "ui/TextEdit.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/TextEditorWindow.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using platform::EditorCommand;

class TextEditTest : public test::ProgramFolderTest {
protected:
    TTextEditorParams Params(const std::string& file) {
        TTextEditorParams p;
        p.FileName = WorkFolder + file;
        return p;
    }
    // Looks at the text and the selection at this point of the script.
    static void ExpectSelection(const std::string& text, int start, int length) {
        // The check runs later, inside EditTextModal, when the arguments of this function are
        // gone, so the lambda holds copies of them.
        script::EditorCheck([=](const std::string& t, int s, int l) {
            EXPECT_EQ(t, text);
            EXPECT_EQ(s, start);
            EXPECT_EQ(l, length);
        });
    }
};

// The result is an index from zero, or -1 without a match: start 3 in xxabxab passes the match at
// 2 and gives 5. An empty search text matches nothing, and neither does a start at the end of the
// text. \xC4 and \xE4 are the capital and small form of one letter in Windows-1252, so ignoring
// case has to reach beyond ASCII.
TEST_F(TextEditTest, FindInTextFindsTheFirstMatchAtOrAfterTheStart) {
    struct Case {
        const char* search;
        const char* text;
        int start;
        bool matchCase;
        int result;
    };
    const Case cases[] = {
        {"ab", "xxabxab", 0, false, 2}, {"ab", "xxabxab", 3, false, 5}, {"AB", "xxabxab", 0, false, 2},
        {"AB", "xxabxab", 0, true, -1}, {"\xC4", "x\xE4", 0, false, 1}, {"", "abc", 0, false, -1},
        {"a", "", 0, false, -1},        {"c", "abc", 3, false, -1},     {"c", "abc", 2, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInText(c.search, c.text, c.start, c.matchCase), c.result) << c.search << " in " << c.text;
}

// The editor holds line ends as \n, the file as \r\n, and both loading and saving convert them.
// Nothing is added after the last line: drei\nvier is saved as drei\r\nvier.
TEST_F(TextEditTest, TheFileIsLoadedAndAChangedTextIsSavedOnYes) {
    test::WriteFileText(Path("a.txt"), "eins\r\nzwei\r\n");
    TTextEditorParams p = Params("a.txt");
    ExpectSelection("eins\nzwei\n", 0, 0);
    script::EditorSetText("drei\nvier");
    script::EditorClose();
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_TRUE(EditTextModal(p));
    EXPECT_EQ(test::ReadFileText(Path("a.txt")), "drei\r\nvier");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].caption, "Abfrage");
    // The mask leaves only the choice of buttons; icon and default button bits do not matter here.
    EXPECT_EQ(script::BoxesShown()[0].flags & platform::MB_TYPEMASK, platform::MB_YESNOCANCEL);
}

// Two runs on the same file: the No of the first keeps the text on the disk, so the second run
// starts from it again.
TEST_F(TextEditTest, NewThenNoLeavesTheFileAndYesWritesItEmpty) {
    test::WriteFileText(Path("a.txt"), "bleibt");
    TTextEditorParams p = Params("a.txt");
    script::EditorMenu(EditorCommand::New);
    script::EditorClose();
    script::PushBoxAnswer(platform::IDNO);
    EXPECT_TRUE(EditTextModal(p));
    EXPECT_EQ(test::ReadFileText(Path("a.txt")), "bleibt");

    script::EditorMenu(EditorCommand::New);
    script::EditorClose();
    // After Cancel the script goes on in the same editor: Exit asks the question once more and
    // gets the next answer pushed.
    script::PushBoxAnswer(platform::IDCANCEL);  // stays open
    script::EditorMenu(EditorCommand::Exit);
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_TRUE(EditTextModal(p));
    EXPECT_EQ(test::ReadFileText(Path("a.txt")), "");
}

// The only box is the load error, its parts separated by \r. The text is still empty and unchanged
// at the end, so closing asks nothing and the result is false.
TEST_F(TextEditTest, AFileThatCannotBeReadOpensEmptyAndClosesWithoutAQuestion) {
    TTextEditorParams p = Params("missing.txt");
    p.ErrorWord = "Fehler";
    p.LoadErrorText = "nicht lesbar";
    script::PushBoxAnswer(platform::IDOK);
    ExpectSelection("", 0, 0);
    script::EditorClose();
    EXPECT_FALSE(EditTextModal(p));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Fehler:\rnicht lesbar\r" + WorkFolder + "missing.txt");
}

// Open exchanges the text but not the file it belongs to: FileName still names a.txt, and saving
// goes there. The exchanged text counts as changed, hence the question on closing.
TEST_F(TextEditTest, OpenReplacesTheTextAndYesWritesItIntoTheBlocksFile) {
    test::WriteFileText(Path("a.txt"), "alt");
    test::WriteFileText(Path("b.txt"), "anderer Text");
    TTextEditorParams p = Params("a.txt");
    script::EditorMenu(EditorCommand::Open);
    script::FileDialogAccept("b.txt");
    script::EditorClose();
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_TRUE(EditTextModal(p));
    EXPECT_EQ(test::ReadFileText(Path("a.txt")), "anderer Text");
    EXPECT_EQ(test::ReadFileText(Path("b.txt")), "anderer Text");
    EXPECT_EQ(script::FileDialogsShown()[0].filter, "Textdateien (*.txt)|*.txt|Alle Dateien|*.*");
}

TEST_F(TextEditTest, SaveAsWithoutAnExtensionWritesATxtAndChangesNothingElse) {
    test::WriteFileText(Path("a.txt"), "inhalt");
    TTextEditorParams p = Params("a.txt");
    script::EditorMenu(EditorCommand::SaveAs);
    script::FileDialogAccept("kopie");
    script::EditorClose();
    EXPECT_FALSE(EditTextModal(p));  // not changed: no question
    EXPECT_EQ(test::ReadFileText(Path("kopie.txt")), "inhalt");
    EXPECT_TRUE(script::BoxesShown().empty());
}

// Each search begins at the end of the selection: from 2 it finds 3, from 5 it finds 6, where AB
// matches because case is ignored. From 8, the end of the text, nothing is left, and the selection
// stays although it holds AB itself.
TEST_F(TextEditTest, FindAndFindNextGoFromTheSelection) {
    test::WriteFileText(Path("a.txt"), "ab ab AB");
    TTextEditorParams p = Params("a.txt");
    script::EditorFind("ab");
    ExpectSelection("ab ab AB", 0, 2);
    script::EditorMenu(EditorCommand::FindNext);
    ExpectSelection("ab ab AB", 3, 2);
    script::EditorMenu(EditorCommand::FindNext);
    ExpectSelection("ab ab AB", 6, 2);
    script::EditorFind("AB", true);  // from the end of the selection: nothing more
    ExpectSelection("ab ab AB", 6, 2);
    script::EditorClose();
    EXPECT_FALSE(EditTextModal(p));
}

// A single replace looks from the end of the selection: with the a at 2 selected, the one at 4 is
// replaced and the new text selected. Replace all also takes the a at 2, before the selection, and
// goes on behind each inserted text, as it would otherwise find its own aa again without end. The
// caret ends at 9, the length of the result.
TEST_F(TextEditTest, ReplaceTakesTheNextMatchAndReplaceAllEnds) {
    test::WriteFileText(Path("a.txt"), "x a a a");
    TTextEditorParams p = Params("a.txt");
    script::EditorFind("a");
    ExpectSelection("x a a a", 2, 1);
    script::EditorReplace("a", "b", false);  // the next one after the selected one
    ExpectSelection("x a b a", 4, 1);
    script::EditorReplace("a", "aa", true);  // the replacement holds the search text
    ExpectSelection("x aa b aa", 9, 0);
    script::EditorClose();
    script::PushBoxAnswer(platform::IDNO);
    EXPECT_TRUE(EditTextModal(p));
    EXPECT_EQ(test::ReadFileText(Path("a.txt")), "x a a a");
}

TEST_F(TextEditTest, ThePlacementIsTakenWhenItFitsAndWrittenBack) {
    test::WriteFileText(Path("a.txt"), "x");
    int screenWidth, screenHeight;
    platform::GetDesktopSize(screenWidth, screenHeight);
    TTextEditorParams p = Params("a.txt");
    p.Left = 10;
    p.Top = 20;
    p.Width = 300;
    p.Height = 200;
    p.Caption = "Bericht";
    // Only the first caption is given; the next one keeps its default, &Neu.
    p.MenuCaptions[0] = "&File";
    script::EditorClose();
    EditTextModal(p);
    const script::ShownEditor& shown = script::EditorsShown()[0];
    EXPECT_EQ(shown.left, 10);
    EXPECT_EQ(shown.width, 300);
    EXPECT_EQ(shown.caption, "Bericht");
    EXPECT_EQ(shown.menuCaptions[0], "&File");
    EXPECT_EQ(shown.menuCaptions[1], "&Neu");
    EXPECT_EQ(p.Left, 10);
    EXPECT_EQ(p.Width, 300);

    // A width of 50 or less is ignored: the window keeps its own placement.
    p.Width = 50;
    script::EditorClose();
    EditTextModal(p);
    // The narrow width drops the whole placement, not the width alone: Left still holds 10 from
    // the first run, yet the window opens at 308. The second run adds its own entry, so it is read
    // at index 1.
    EXPECT_EQ(script::EditorsShown()[1].left, 308);
    EXPECT_EQ(script::EditorsShown()[1].width, 536);
    EXPECT_LE(p.Width, screenWidth);
}

TEST_F(TextEditTest, PrintWritesTheTextIntoThePrintersFile) {
    test::WriteFileText(Path("a.txt"), "Zeile 1\r\nZeile 2\r\n");
    TTextEditorParams p = Params("a.txt");
    script::EditorMenu(EditorCommand::Print);
    script::PrintAnswer(WorkFolder + "out.pdf");
    script::EditorMenu(EditorCommand::Print);
    script::PrintAnswer("");  // cancelled
    script::EditorClose();
    EditTextModal(p);
    const std::string pdf = test::ReadFileText(Path("out.pdf"));
    // With position 0, rfind can match only at the very start, so 0 means that the file begins
    // with %PDF. The printed text itself is not looked at.
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
}

TEST_F(TextEditTest, TheEditMenuFollowsTheSelection) {
    test::WriteFileText(Path("a.txt"), "abc");
    TTextEditorParams p = Params("a.txt");
    // Nothing selected: Delete is not available and does nothing; after a selection it is.
    script::EditorMenu(EditorCommand::Delete);
    ExpectSelection("abc", 0, 0);
    // One character from position 1 is the b; deleting it leaves ac with the caret at 1.
    script::EditorSelect(1, 1);
    script::EditorMenu(EditorCommand::Delete);
    ExpectSelection("ac", 1, 0);
    script::EditorMenu(EditorCommand::Undo);
    // Only the text is compared after Undo. Where the selection ends up is left open, so
    // ExpectSelection would ask too much here.
    script::EditorCheck([](const std::string& text, int, int) { EXPECT_EQ(text, "abc"); });
    script::EditorClose();
    script::PushBoxAnswer(platform::IDNO);
    EditTextModal(p);
}

}  // namespace
}  // namespace zevo
