// The names of NC program files: the extension of every dialect, the name rules of the
// controllers that want digits or an O number, and the save dialog with what it stores.
#include "nc/NcFileNaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ShortString.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Each test loads the store anew, and expectations read their section again after the call under
// test, so they check what was written rather than a copy held in memory.
class NcFileNamingTest : public test::ProgramFolderTest {
protected:
    // The base class sets up first; the store is loaded after it and before a test reads or writes
    // a section.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }
    // Returns a fresh copy on each call. Changing it does not touch the store until the whole
    // section is written back, so a value taken before a call can be compared with one taken after
    // it.
    static std::unique_ptr<TNcParamBlock> Block() {
        auto b = std::make_unique<TNcParamBlock>();
        ReadParamSection(kNcParamSection, b.get(), sizeof(TNcParamBlock));
        return b;
    }
    // Reads the whole section, changes one field and writes it all back, so the other stored
    // values survive.
    static void SetUserExtension(const std::string& extension) {
        auto b = Block();
        b->UserExtension = extension;
        WriteParamSection(kNcParamSection, b.get(), sizeof(TNcParamBlock));
    }
    // The section is read as the raw bytes of a ShortString<255>, the same type and size that the
    // start folder test writes.
    static std::string ExportFolder() {
        ShortString<255> folder;
        ReadParamSection(kExportFolderSection, &folder, sizeof folder);
        return folder.str();
    }
};

std::string Extension(int dialect) {
    // The start text shows whether the call wrote its result at all: dialect 12 must replace it
    // with an empty string, while -1 and 113 must leave it alone.
    std::string e = "unchanged";
    GetNcFileExtension(dialect, e);
    return e;
}

TEST_F(NcFileNamingTest, ExtensionsOfTheDialects) {
    // Stored without a dot; dialect 0 has to give it back as ".CNC".
    SetUserExtension("CNC");
    const struct {
        int dialect;
        const char* extension;
    } cases[] = {{0, ".CNC"},   {1, ".DNC"},  {4, ".TXT"},  {12, ""},      {14, ".TXT"}, {17, ".ISO"},
                 {26, ".T"},    {29, ".CNC"}, {31, ".SBL"}, {42, ".TXT"},  {48, ".KNC"}, {62, ""},
                 {63, ".HS1"},  {79, ".GIO"}, {82, ".S4G"}, {100, ".NC"},  {102, ""},    {103, ""},
                 {106, ".NCP"}, {111, ".TAP"}, {112, ".NC"}, {-1, "unchanged"}, {113, "unchanged"}};
    for (const auto& c : cases) EXPECT_EQ(Extension(c.dialect), c.extension) << c.dialect;
}

TEST_F(NcFileNamingTest, TheUserExtensionOfDialectZeroIsAtMostFourCharacters) {
    EXPECT_EQ(GetUserNcExtension(), ".TXT");  // the factory value
    // The dot is put in front and the case stays as typed: "nc" gives ".nc", not ".NC".
    SetUserExtension("nc");
    EXPECT_EQ(GetUserNcExtension(), ".nc");
    // An empty stored extension still gives the dot, unlike the dialects in the table above whose
    // extension is an empty string.
    SetUserExtension("");
    EXPECT_EQ(GetUserNcExtension(), ".");
}

TEST_F(NcFileNamingTest, DigitsOnlyNames) {
    // Only the bare name counts: folder and extension are left out, and the dot in the folder
    // "a.b" must not be taken for the start of an extension. ".TXT" leaves nothing in front of its
    // dot and is refused like an empty name.
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"12345.TXT", true}, {"4711", true},    {"C:\\NC\\0815.TXT", true}, {"/tmp/a.b/123", true},
                 {"A123.TXT", false}, {".TXT", false},   {"12a.TXT", false},          {"", false}};
    for (const auto& c : cases) {
        // The list of shown boxes grows through the whole loop, so each case compares with the
        // count before it: one more for a refused name, none for an accepted one.
        const size_t boxes = script::BoxesShown().size();
        if (!c.accepted) script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(CheckDigitsOnlyFileName(c.name), c.accepted) << c.name;
        ASSERT_EQ(script::BoxesShown().size(), boxes + (c.accepted ? 0 : 1)) << c.name;
        if (!c.accepted) {
            EXPECT_NE(script::BoxesShown().back().text.find("12345678  !"), std::string::npos);
        }
    }
}

TEST_F(NcFileNamingTest, ONumberNamesAreOnlyAdvised) {
    // An O in either case with up to four digits passes silently, and so does the O alone. The
    // warned names break one rule each: five digits, another first letter, a letter after the
    // digits.
    const struct {
        const char* name;
        bool warned;
    } cases[] = {{"O1234", false}, {"o12.NC", false}, {"O", false}, {"O12345", true}, {"P100", true}, {"O12A", true}};
    for (const auto& c : cases) {
        const size_t boxes = script::BoxesShown().size();
        if (c.warned) script::PushBoxAnswer(platform::IDOK);
        // The result is true for the warned names as well; the box informs, and the name is kept.
        EXPECT_TRUE(CheckONumberFileName(c.name)) << c.name;
        ASSERT_EQ(script::BoxesShown().size(), boxes + (c.warned ? 1 : 0)) << c.name;
        if (c.warned) {
            EXPECT_NE(script::BoxesShown().back().text.find("\"O1234\""), std::string::npos);
        }
    }
}

TEST_F(NcFileNamingTest, Dialect14RefusesALetterAndAcceptsDigitsWithoutExtension) {
    const std::string lastFile = Block()->LastNcFile.str();
    script::FileDialogAccept(WorkFolder + "A123.TXT");
    script::PushBoxAnswer(platform::IDOK);
    // The old text makes the refusal visible: the name has to come back empty, not merely
    // untouched.
    std::string name = "old";
    AskNcOutputFileName(name, 255, 14);
    EXPECT_EQ(name, "");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(Block()->LastNcFile.str(), lastFile) << "nothing stored";

    // No answer is queued for this second call, and the box count below stays at the one from the
    // refusal.
    script::FileDialogAccept(WorkFolder + "4711");
    AskNcOutputFileName(name, 255, 14);
    // Only the part without folder and extension is compared, so the check holds whether or not an
    // extension was added to the typed name.
    EXPECT_EQ(GetFileNamePart(name, 'N'), "4711");
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(Block()->LastNcFile.str(), name);
    EXPECT_EQ(script::FileDialogsShown().back().filter, "TXT|*.TXT|");
}

TEST_F(NcFileNamingTest, ACancelledDialogIsACancelInEveryDialect) {
    const std::string lastFile = Block()->LastNcFile.str();
    const std::string folder = ExportFolder();
    // Dialect 14 is the telling case: its digits check refuses an empty name with a box, so the
    // cancel has to be recognised before the name is checked. No answers are queued, and no box
    // may appear.
    for (int dialect : {0, 14, 32, 62}) {
        script::FileDialogCancel();
        std::string name = "old";
        AskNcOutputFileName(name, 255, dialect);
        EXPECT_EQ(name, "") << dialect;
    }
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(Block()->LastNcFile.str(), lastFile);
    EXPECT_EQ(ExportFolder(), folder);
}

TEST_F(NcFileNamingTest, TheFolderOfAnAcceptedNameIsTheNextStartFolder) {
    // The folder has to exist, because a stored folder that is gone is passed over in favour of
    // the work folder.
    std::filesystem::create_directory(Path("progs"));
    SetUserExtension("CNC");
    script::FileDialogAccept(WorkFolder + "progs\\part.CNC");
    std::string name;
    AskNcOutputFileName(name, 255, 0);
    EXPECT_EQ(name, WorkFolder + "progs\\part.CNC");
    EXPECT_EQ(script::FileDialogsShown().back().filter, "CNC|*.CNC|");
    EXPECT_EQ(Block()->LastNcFile.str(), name);
    EXPECT_EQ(ExportFolder(), GetFolderOf(name));

    // This call uses another dialect and a name without a folder; the start folder checked below
    // comes from the part.CNC accepted before, so it is shared between dialects.
    script::FileDialogAccept("O55");
    AskNcOutputFileName(name, 255, 62);
    EXPECT_EQ(script::FileDialogsShown().back().folder, WorkFolder + "progs\\");
    EXPECT_TRUE(script::BoxesShown().empty());
}

// The user sees which controller the program is written for (the fixed dialect of "NC
// berechnen" as much as a chosen one), and the name comes back as typed.
TEST_F(NcFileNamingTest, TheDialogNamesTheControllerAndKeepsTheTypedName) {
    // The titles are in the Windows code page, where the byte FC is the u umlaut; the escape ends
    // there because r is no hex digit. The typed names mix cases on purpose: "Schild.Tap" must not
    // become "Schild.TAP".
    const struct {
        int dialect;
        const char* typed;
        const char* title;
    } cases[] = {
        {107, "default.nc", "NC-Programm f\xFCr \"WinPC-NC Spec.Snnnn=Z\""},
        {86, "Schild.Tap", "NC-Programm f\xFCr \"Mach3\""},
        {0, "teil.txt", "NC-Programm f\xFCr \"DIN / ISO\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        script::FileDialogAccept(WorkFolder + c.typed);
        std::string name;
        AskNcOutputFileName(name, 255, c.dialect);
        EXPECT_EQ(name, WorkFolder + c.typed);
        EXPECT_EQ(Block()->LastNcFile.str(), WorkFolder + c.typed);
        EXPECT_EQ(script::FileDialogsShown().back().title, c.title);
    }
}

TEST_F(NcFileNamingTest, ANameLongerThanTheStoredNameCanHoldIsRefused) {
    const std::string lastFile = Block()->LastNcFile.str();
    // Folder and sevens together make 300 characters, and the extension makes 304, well over the
    // limit of 255 whatever the folder's length. The subtraction is unsigned, so the work folder
    // must not be longer than 300.
    script::FileDialogAccept(WorkFolder + std::string(300 - WorkFolder.size(), '7') + ".TXT");
    script::PushBoxAnswer(platform::IDOK);
    std::string name;
    AskNcOutputFileName(name, 255, 4);
    // The name is dropped, not cut to 255 characters, which would point to another file.
    EXPECT_EQ(name, "");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(Block()->LastNcFile.str(), lastFile);
}

// The dialog opens in the stored export folder; with none stored, or one that is gone,
// in the work folder.
TEST_F(NcFileNamingTest, TheDialogStartsInTheStoredFolderElseTheWorkFolder) {
    // Only "nc" is created; "weg" stays missing and stands for a stored folder that has since been
    // deleted.
    std::filesystem::create_directory(Path("nc"));
    const struct {
        std::string stored;
        std::string expected;
    } cases[] = {{WorkFolder + "nc\\", WorkFolder + "nc\\"}, {"", WorkFolder}, {WorkFolder + "weg\\", WorkFolder}};
    for (const auto& c : cases) {
        const ShortString<255> folder(c.stored);
        WriteParamSection(kExportFolderSection, &folder, sizeof folder);
        // A cancel is enough here, since the folder is recorded when the dialog is shown.
        script::FileDialogCancel();
        std::string name;
        AskNcOutputFileName(name, 255, 4);
        EXPECT_EQ(script::FileDialogsShown().back().folder, c.expected) << c.stored;
    }
}

// A name of one of the program's own files in its folder is refused with a message and
// the dialog comes again; the same names elsewhere, and other names here, are taken.
TEST_F(NcFileNamingTest, TheProgramsOwnFilesAreRefusedAndTheDialogComesAgain) {
    std::filesystem::create_directory(Path("nc"));
    const struct {
        std::string name;
        bool refused;
    } cases[] = {{"ZEVO.TXT", true},         {"H4Help.TXT", true}, {"MENUREC.TXT", true},
                 {"ErgaenzStart.TXT", true}, {"Teil1.TXT", false}, {"nc\\ZEVO.TXT", false}};
    for (const auto& c : cases) {
        // Clears the recorded boxes and dialogs, so the counts below are totals of the single
        // case.
        script::Reset();
        // The desktop asks before a file that exists is replaced: the user says yes.
        std::string posix = c.name;
        // The stored names use backslashes, while std::filesystem needs slashes here to find the
        // file in the subfolder.
        std::replace(posix.begin(), posix.end(), '\\', '/');
        const bool exists = std::filesystem::exists(Path(posix));
        const size_t question = exists ? 1 : 0;
        // Answers are used in the order they are queued: the replace question comes before the
        // refusal, so its yes must go in first. A refused name that exists thus shows two boxes,
        // one that does not exist shows one.
        if (exists) script::PushBoxAnswer(platform::IDYES);
        script::FileDialogAccept(WorkFolder + c.name);
        if (c.refused) {
            script::PushBoxAnswer(platform::IDOK);
            script::FileDialogAccept(WorkFolder + "Teil2.TXT");
        }
        std::string name;
        AskNcOutputFileName(name, 255, 4);
        ASSERT_EQ(script::BoxesShown().size(), question + (c.refused ? 1u : 0u)) << c.name;
        EXPECT_EQ(script::FileDialogsShown().size(), c.refused ? 2u : 1u) << c.name;
        if (c.refused) {
            // rfind with position 0 tests for a beginning: the box must start with this message,
            // converted from the DOS to the Windows code page, and the text after it is left open.
            EXPECT_EQ(script::BoxesShown().back().text.rfind(DosTextToAnsi(GetMessageText(kMsgProgramOwnFile, -39)), 0), 0u) << c.name;
            EXPECT_EQ(GetFileNamePart(name, 'N'), "Teil2") << c.name;
        } else {
            EXPECT_NE(GetFileNamePart(name, 'N'), "Teil2") << c.name;
            EXPECT_FALSE(name.empty()) << c.name;
        }
        // Holds for both outcomes: after a refusal the stored name is that of the second dialog,
        // never the refused one.
        EXPECT_EQ(Block()->LastNcFile.str(), name) << c.name;
    }
}

}  // namespace
}  // namespace zevo
