// Stored file names against the project folder: resolving (project folder first, Windows
// names of other machines, the not-found warning), storing relative names, numbered
// profile names and the save choice.
#include "relief/ProjectFilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Gives each test two folders: PROJECT, the project folder, and OLD, which stands for the place a
// stored name still points to.
class ProjectFilePathsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        std::filesystem::create_directory(Path("PROJECT"));
        std::filesystem::create_directory(Path("OLD"));
    }
    // A file of n bytes; the name is relative to the program folder, with '/'.
    void File(const std::string& name, size_t n) { test::WriteFileBytes(Path(name), std::vector<uint8_t>(n, 1)); }
    // Names as the program stores them, with backslashes, while File takes the same places with
    // '/'.
    std::string Project(const std::string& name) const { return WorkFolder + "PROJECT\\" + name; }
    std::string Old(const std::string& name) const { return WorkFolder + "OLD\\" + name; }
};

TEST_F(ProjectFilePathsTest, ResolvingLooksInTheProjectFolderFirst) {
    // The sizes lie on both sides of the limit: a profile of 18 bytes is accepted, and one of 17
    // counts as not there.
    File("PROJECT/MOVED.PLI", 18);
    File("PROJECT/SHORT.PLI", 17);
    File("OLD/SHORT.PLI", 18);
    File("OLD/HERE.PLI", 18);
    File("OLD/TINY.PLI", 17);
    const struct {
        const char* what;
        std::string name, want;
        bool warned;
    } cases[] = {
        {"the project folder's copy of a moved project", Old("MOVED.PLI"), Project("MOVED.PLI"), false},
        {"a Windows name of another machine", "C:\\ELSEWHERE\\PROJECT\\MOVED.PLI", Project("MOVED.PLI"), false},
        {"a short project copy: the name's own file", Old("SHORT.PLI"), Old("SHORT.PLI"), false},
        {"only where the name says", Old("HERE.PLI"), Old("HERE.PLI"), false},
        {"where a Windows name says, drive and case aside", "C:" + Old("here.pli"), "C:" + Old("here.pli"), false},
        {"a bare name, present", "MOVED.PLI", Project("MOVED.PLI"), false},
        {"a bare name, missing", "NONE.PLI", Project("NONE.PLI"), false},
        {"found nowhere", Old("NONE.PLI"), "", true},
        {"too small everywhere", Old("TINY.PLI"), "", true},
        {"a folder without a file name", Old(""), "", true},
        {"no dot, no base name", Old("MOVED"), "", true},
    };
    for (const auto& c : cases) {
        // The list of boxes grows through the whole test, so each case compares with the count
        // just before it.
        const size_t boxes = script::BoxesShown().size();
        // An answer is queued only where a warning is expected, so that none is left over for a
        // later case.
        if (c.warned) script::PushBoxAnswer(platform::IDOK);
        // The name is resolved in place. The copy keeps the original, which the warning has to
        // quote.
        std::string name = c.name;
        ResolveProjectFile(name, 255);
        EXPECT_EQ(name, c.want) << c.what;
        ASSERT_EQ(script::BoxesShown().size(), boxes + (c.warned ? 1 : 0)) << c.what;
        if (c.warned) {
            EXPECT_EQ(script::BoxesShown().back().text, "Dateinamen\r\n" + c.name + "\r\nnicht gefunden!");
        }
    }
    std::string cut = "MOVED.PLI";
    // The second argument limits the length of the result: the full path is cut to its first 10
    // characters.
    ResolveProjectFile(cut, 10);
    EXPECT_EQ(cut, Project("MOVED.PLI").substr(0, 10));
}

TEST_F(ProjectFilePathsTest, ReliefNamesNeedMoreThanAHeaderAndNeverWarn) {
    // A header takes 128 bytes, so 129 is the smallest file that holds anything more. B.HRL in the
    // project folder is a bare header: the name pointing to OLD falls back to its own file, while
    // the bare name has no second place and becomes empty.
    File("PROJECT/A.HRL", 129);
    File("PROJECT/B.HRL", 128);
    File("OLD/B.HRL", 129);
    File("OLD/C.HRL", 128);
    const struct {
        std::string name, want;
    } cases[] = {
        {Old("A.HRL"), Project("A.HRL")}, {"A.HRL", Project("A.HRL")}, {Old("B.HRL"), Old("B.HRL")},
        {"B.HRL", ""},                    {Old("C.HRL"), ""},          {Old(""), ""},
    };
    // Taken once for all cases, since even the names that end up empty must show no box.
    const size_t boxes = script::BoxesShown().size();
    for (const auto& c : cases) {
        std::string name = c.name;
        ResolveProjectRelief(name, 255);
        EXPECT_EQ(name, c.want) << c.name;
    }
    EXPECT_EQ(script::BoxesShown().size(), boxes);
}

TEST_F(ProjectFilePathsTest, NamesInTheProjectFolderAreStoredBare) {
    std::string lower = Project("LINE0007.PLI");
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may have in a path with accented letters.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const struct {
        // The extension is added only where no file name remains. A name that has one keeps it, so
        // ProjectRelativeHrl leaves LINE0007.PLI as it is.
        std::string name, pli, hrl;
    } cases[] = {
        {Project("LINE0007.PLI"), "LINE0007.PLI", "LINE0007.PLI"},
        {lower, lower, lower},  // folders compare with their case
        {Old("X.PLI"), Old("X.PLI"), Old("X.PLI")},
        {"", ".PLI", ".HRL"},
        {Project(""), ".PLI", ".HRL"},
    };
    for (const auto& c : cases) {
        std::string pli = c.name, hrl = c.name;
        ProjectRelativePli(pli, 255);
        ProjectRelativeHrl(hrl, 255);
        EXPECT_EQ(pli, c.pli) << c.name;
        EXPECT_EQ(hrl, c.hrl) << c.name;
    }
}

TEST_F(ProjectFilePathsTest, NewProfilesGetTheFirstFreeNumber) {
    File("PROJECT/LINE0001.PLI", 18);
    File("PROJECT/LINE0002.PLI", 18);
    File("PROJECT/LINE0003.PLI", 18);
    File("PROJECT/SPIE0001.PLI", 18);
    File("PROJECT/SPIE0002.PLI", 18);
    // Kind 1 counts through the LINE names and kind 0 through the SPIE names, each separately:
    // three and two are taken, so 4 and 3 come next. An empty name and the two special names are
    // replaced, while KEEP.PLI and the unknown kind 2 pass unchanged.
    const struct {
        std::string name;
        int32_t kind;
        std::string want;
    } cases[] = {
        {"", 1, Project("LINE0004.PLI")},
        {"", 0, Project("SPIE0003.PLI")},
        {"Standard.LG1", 1, Project("LINE0004.PLI")},
        {"#Rad001.000", 0, Project("SPIE0003.PLI")},
        {"KEEP.PLI", 1, "KEEP.PLI"},
        {"", 2, ""},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        NextFreeProfileName(name, 255, c.kind);
        EXPECT_EQ(name, c.want) << c.name << " " << c.kind;
    }
}

TEST_F(ProjectFilePathsTest, TheSaveChoiceStartsInTheProjectFolderAndClearsTheFile) {
    File("PROJECT/OLD.PLI", 40);
    // Both answers must be queued before the call, which runs the dialog and the question without
    // returning in between.
    script::FileDialogAccept("OLD.PLI");
    script::PushBoxAnswer(platform::IDYES);  // the desktop's question whether to replace it
    std::string name = "something";
    ChooseProjectSaveFile(name, 255);
    ASSERT_FALSE(script::FileDialogsShown().empty());
    EXPECT_TRUE(script::FileDialogsShown().back().save);
    EXPECT_EQ(script::FileDialogsShown().back().folder, Project(""));
    EXPECT_EQ(name, Project("OLD.PLI"));
    // Choosing the name already removes the old file, before anything new is written under it.
    EXPECT_FALSE(test::PosixFileExists(Path("PROJECT/OLD.PLI")));

    script::FileDialogCancel();
    ChooseProjectSaveFile(name, 255);
    // Cancelling empties the name, although it still held the path chosen before, so a caller can
    // recognise it by the empty string.
    EXPECT_EQ(name, "");
}

}  // namespace
}  // namespace zevo
