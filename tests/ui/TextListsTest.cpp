/*
 * Checks the helpers that split text into items and those that open text files in the editor. The
 * openers run against a scripted editor and file dialog, so an expected window needs its
 * EditorClose queued before the call, and the editors shown are counted afterwards. Window
 * placement, menu captions and the kept export folder rest on shared state: the screen globals,
 * the message file and the parameter store.
 */
#include "ui/TextLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ShortString.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Items = std::vector<std::string>;

class TextListsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }
    // Reading and writing use the same ShortString<255>, so the size of the section agrees on both
    // sides.
    std::string ExportFolder() {
        ShortString<255> folder;
        ReadParamSection(kExportFolderSection, &folder, sizeof folder);
        return folder.str();
    }
    void SetExportFolder(const std::string& text) {
        const ShortString<255> folder(text);
        WriteParamSection(kExportFolderSection, &folder, sizeof folder);
    }
};

TEST_F(TextListsTest, SplitAtCharGivesAtMostFortyOneItems) {
    // The separator ends an item: the last one in a;;b; adds no empty item, while the two in the
    // middle enclose one.
    EXPECT_EQ(SplitAtChar("a;;b;", ';'), (Items{"a", "", "b"}));
    EXPECT_EQ(SplitAtChar("", ';'), Items{});
    EXPECT_EQ(SplitAtChar(";", ';'), Items{""});
    EXPECT_EQ(SplitAtChar("ab", ';'), Items{"ab"});
    // Of the 45 numbers, 0 to 40 come out; the last four are dropped, not joined to the final
    // item.
    std::string many;
    for (int i = 0; i < 45; ++i) many += std::to_string(i) + ";";
    const Items items = SplitAtChar(many, ';');
    ASSERT_EQ(items.size(), 41u);
    EXPECT_EQ(items.back(), "40");
}

TEST_F(TextListsTest, SplitTextFileColumnsWritesOneItemPerLine) {
    // The second line starts with a tab, so its empty first column becomes an empty line.
    test::WriteFileText(Path("in.txt"), "a\tb\r\n\tc\r\n");
    SplitTextFileColumns(WorkFolder + "in.txt", WorkFolder + "out.txt", '\t');
    EXPECT_EQ(test::ReadFileText(Path("out.txt")), "a\r\nb\r\n\r\nc\r\n");
    test::WriteFileText(Path("empty.txt"), "");
    SplitTextFileColumns(WorkFolder + "empty.txt", WorkFolder + "out2.txt", '\t');
    EXPECT_EQ(test::ReadFileText(Path("out2.txt")), "");
    SplitTextFileColumns(WorkFolder + "none.txt", WorkFolder + "out3.txt", '\t');
    EXPECT_FALSE(test::PosixFileExists(Path("out3.txt")));
}

TEST_F(TextListsTest, ShowTextFileSetsTheEditorUpFromTheMessageFile) {
    test::WriteFileText(Path("r.txt"), "x");
    MenuPanelLeft = 848;
    GraphicArea.Y1 = 60;
    GraphicArea.Y2 = 700;
    ScreenWidth = 1024;
    ScreenHeight = 768;
    // 40 characters at 8 pixels make the width 320, and the window ends one pixel before the menu
    // panel: 848 - 1 - 320 = 527. The top is 4 below the graphics area, and the height for 10
    // lines is 16 rows of 16 pixels.
    script::EditorClose();
    EXPECT_FALSE(ShowTextFileLines(40, 10, WorkFolder + "r.txt"));
    const script::ShownEditor& shown = script::EditorsShown()[0];
    std::string caption = GetMessageText(1651, -16);
    EXPECT_EQ(shown.caption, DosTextToAnsi(caption) + " - [" + WorkFolder + "r.txt]");
    EXPECT_EQ(shown.left, 848 - 1 - 320);
    EXPECT_EQ(shown.top, 64);
    EXPECT_EQ(shown.width, 320);
    EXPECT_EQ(shown.height, 16 * 16);
    EXPECT_EQ(shown.fontName, "Courier New");
    EXPECT_EQ(shown.menuCaptions[1], DosTextToAnsi(GetMessageText(747, -8)));
    EXPECT_EQ(shown.menuCaptions[4], "Druckeinrichtung...");
    EXPECT_EQ(shown.menuCaptions[5], "Drucken...");
}

TEST_F(TextListsTest, TheEditorsPrintItemsSpeakTheLanguageOfTheMessageFile) {
    // The message file is closed while its contents are exchanged; opening it again brings in the
    // English texts.
    CloseMessageFile();
    std::filesystem::copy_file(Path("ZEVO_EN.TX0"), Path("ZEVO.TX0"), std::filesystem::copy_options::overwrite_existing);
    OpenMessageFile();
    test::WriteFileText(Path("r.txt"), "x");
    script::EditorClose();
    ShowTextFileDefault(WorkFolder + "r.txt");
    const std::vector<std::string>& captions = script::EditorsShown().at(0).menuCaptions;
    ASSERT_GE(captions.size(), 8u);
    EXPECT_EQ(captions[0], "File");
    EXPECT_EQ(captions[4], "Print setup...");
    EXPECT_EQ(captions[5], "Print...");
    EXPECT_EQ(captions[7], "Edit");
    CloseMessageFile();
}

TEST_F(TextListsTest, OpenTextFileIfExistsOpensOnlyAnExistingFile) {
    OpenTextFileIfExists(WorkFolder + "none.txt");
    EXPECT_TRUE(script::EditorsShown().empty());
    test::WriteFileText(Path("da.txt"), "x");
    script::EditorClose();
    OpenTextFileIfExists(WorkFolder + "da.txt");
    EXPECT_EQ(script::EditorsShown().size(), 1u);
}

TEST_F(TextListsTest, NamedTextFilesAreCreatedWhenMissingAndOnlyAChosenFolderIsKept) {
    // This folder differs from WorkFolder, so a change would show. Kind 2 opens a fixed file and
    // must leave it alone; kind 0 asks for a file and, once one is chosen, keeps that file's
    // folder.
    SetExportFolder(WorkFolder + "export\\");
    script::EditorClose();
    OpenNamedTextFile(2);
    EXPECT_TRUE(test::PosixFileExists(Path("LAYERINH.TXT")));
    EXPECT_EQ(ExportFolder(), WorkFolder + "export\\");

    // No EditorClose is queued here: a cancelled dialog must open no editor, so the count stays at
    // 1.
    script::FileDialogCancel();
    OpenNamedTextFile(0);
    EXPECT_EQ(script::EditorsShown().size(), 1u);

    test::WriteFileText(Path("notiz.txt"), "x");
    script::FileDialogAccept(WorkFolder + "notiz.txt");
    script::EditorClose();
    OpenNamedTextFile(0);
    EXPECT_EQ(script::EditorsShown().size(), 2u);
    EXPECT_EQ(ExportFolder(), WorkFolder);
    EXPECT_EQ(script::FileDialogsShown().back().filter, "*.*|*.*|");

    OpenNamedTextFile(7);  // no such kind
    EXPECT_EQ(script::EditorsShown().size(), 2u);
}

TEST_F(TextListsTest, WordPadIsLookedForInTheWindowsFolder) {
    // The start text shows that a search without a result leaves the argument as it was.
    std::string path = "unchanged";
    FindWordPadPath(path);
    EXPECT_EQ(path, "unchanged");
}

}  // namespace
}  // namespace zevo
