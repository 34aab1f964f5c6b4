/*
 * Runs the platform file functions, and the writers that work behind a caller, against real files
 * in a test folder. A test sets up files with std::filesystem or with the functions themselves,
 * calls those functions with names in the program's notation, and then often looks at the disk by
 * POSIX path, so that a wrong lookup can't hide itself. Later tests also use a seam in the file
 * layer that records operations and makes chosen ones fail. Recorded operations and injected
 * faults belong to no single handle, so tests filter records by file name and the fixture clears
 * faults around each test.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/WriteBehind.h"
#include "support/TestSupport.h"

namespace zevo::platform {
namespace {

namespace fs = std::filesystem;

// Path gives a POSIX path in the test folder for std::filesystem, and Win turns the same path into
// the program's notation for the functions under test. Keeping the two apart lets a test create by
// one route and check by the other.
class FilesTest : public test::ProgramFolderTest {
protected:
    // An injected fault stays set until its call comes or ClearFaults drops it, so one left over
    // from an earlier test in this process could fail a call here.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ClearFaults();
    }
    // Faults go before the base class takes down its part, so none a test left unused is still set
    // by then.
    void TearDown() override {
        ClearFaults();
        ProgramFolderTest::TearDown();
    }

    // The names in a folder of the test folder, as stored on disk.
    std::vector<std::string> Entries(const std::string& sub = "") {
        std::vector<std::string> names;
        // directory_iterator gives entries in no fixed order and leaves out "." and "..". The sort
        // is by bytes, so upper-case names come before lower-case ones.
        for (const auto& e : fs::directory_iterator(Path(sub))) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The test folder in the program's notation ("\\tmp\\zevo-test-x\\").
    std::string Win(const std::string& name) { return ToProgramNotation(Path(name)); }

    // Makes a single read of at most 4096 bytes, so a longer file comes back cut to its start. The
    // checks are EXPECT because ASSERT can't be used in a function that returns a value; after a
    // failed open the function carries on to the end.
    std::string ReadAll(const std::string& name) {
        FileHandle h = kNoHandle;
        EXPECT_EQ(OpenFile(name, Access::ReadOnly, h), kErrNone) << name;
        std::string s(4096, '\0');
        size_t got = 0;
        EXPECT_EQ(ReadFile(h, s.data(), s.size(), got), kErrNone);
        CloseFile(h);
        s.resize(got);
        return s;
    }

    // Creates the file or empties an existing one, then writes the text from its start. A failing
    // ASSERT leaves only this helper, and the calling test goes on.
    void Write(const std::string& name, const std::string& text) {
        FileHandle h = kNoHandle;
        ASSERT_EQ(CreateFile(name, Access::ReadWrite, h), kErrNone) << name;
        size_t done = 0;
        ASSERT_EQ(WriteFile(h, text.data(), text.size(), done), kErrNone);
        ASSERT_EQ(CloseFile(h), kErrNone);
    }
};

// ---- Names --------------------------------------------------------------------------

TEST_F(FilesTest, OneFileWhateverTheCaseOfItsName) {
    Write(Win("VekAR1.Eck"), "first");
    EXPECT_EQ(ReadAll(Win("VekAR1.ECK")), "first");
    EXPECT_EQ(ReadAll(Win("vekar1.eck")), "first");
    // Writing under another case empties the same file, it makes no second one.
    Write(Win("VEKAR1.ECK"), "second");
    EXPECT_EQ(ReadAll(Win("VekAR1.Eck")), "second");
    // The entry keeps the spelling it was created with: "VEKAR1.ECK" found "VekAR1.Eck" and reused
    // it, so the later spelling must not be on disk.
    std::vector<std::string> names = Entries();
    EXPECT_EQ(std::count(names.begin(), names.end(), "VekAR1.Eck"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "VEKAR1.ECK"), 0);
}

TEST_F(FilesTest, FoldersMatchWithoutRegardToCaseAndNewNamesKeepTheirCase) {
    fs::create_directory(Path("PROJECT"));
    Write(Win("project\\Layer3.TMP"), "x");
    // These two look for the exact names on disk. The new file went into the existing "PROJECT",
    // and no second folder "project" was made beside it.
    EXPECT_TRUE(test::PosixFileExists(Path("PROJECT/Layer3.TMP")));
    EXPECT_FALSE(test::PosixFileExists(Path("project")));
    EXPECT_TRUE(FileExists(Win("Project/LAYER3.tmp")));
}

TEST_F(FilesTest, LinksCountAsWhatTheyNameAndADeleteRemovesTheLinkOnly) {
    fs::create_directory(Path("Dir"));
    Write(Win("Target.TMP"), "t");
    fs::create_symlink(Path("Target.TMP"), Path("ToFile.TMP"));
    fs::create_directory_symlink(Path("Dir"), Path("ToDir"));
    // The target "Gone.TMP" is never created, so this link leads nowhere.
    fs::create_symlink(Path("Gone.TMP"), Path("Dangling.TMP"));
    struct Case {
        const char* name;
        bool file, regular, folder;
    };
    // A link is judged by its target, and its own name is found in either case. With no target,
    // "Dangling.TMP" is neither file nor folder.
    const Case cases[] = {
        {"ToFile.TMP", true, true, false},
        {"tofile.tmp", true, true, false},
        {"ToDir", false, false, true},
        {"Dangling.TMP", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExists(Win(c.name)), c.file);
        EXPECT_EQ(IsRegularFile(Win(c.name)), c.regular);
        EXPECT_EQ(FolderExists(Win(c.name)), c.folder);
    }
    EXPECT_EQ(ReadAll(Win("TOFILE.TMP")), "t");
    FileHandle h = kNoHandle;
    // A link to a folder is refused with the same error as the folder itself.
    EXPECT_EQ(OpenFile(Win("ToDir"), Access::ReadOnly, h), kErrAccessDenied);
    EXPECT_EQ(DeleteFile(Win("ToFile.TMP")), kErrNone);
    EXPECT_EQ(DeleteFile(Win("Dangling.TMP")), kErrNone);
    // is_symlink looks at the link itself. fs::exists would follow it and answer false for
    // "Dangling.TMP" even if the delete had done nothing.
    EXPECT_FALSE(fs::is_symlink(Path("ToFile.TMP")));
    EXPECT_FALSE(fs::is_symlink(Path("Dangling.TMP")));
    EXPECT_EQ(ReadAll(Win("Target.TMP")), "t");
}

// Only the text of the name is changed: two characters of drive go, in either case, slashes
// already turned stay, and an empty name stays empty.
TEST_F(FilesTest, MapPathDropsTheDriveAndTurnsBackslashes) {
    EXPECT_EQ(MapPath("C:\\tmp\\x\\ZEVO.PAR"), "/tmp/x/ZEVO.PAR");
    EXPECT_EQ(MapPath("d:/tmp/x/"), "/tmp/x/");
    EXPECT_EQ(MapPath("PROJECT\\A.TMP"), "PROJECT/A.TMP");
    EXPECT_EQ(MapPath(""), "");
    // A relative name is relative to the current folder (the test folder).
    Write("Rel.TMP", "r");
    EXPECT_TRUE(test::PosixFileExists(Path("Rel.TMP")));
    EXPECT_EQ(ReadAll("rel.tmp"), "r");
}

TEST_F(FilesTest, NamesInTheWindowsCodePageAreUtf8OnDisk) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\xDFe"
    // would be read as one escape, too large for a char.
    Write(Win("") + "Gr\xF6\xDF" "e.TXT", "u");  // "Größe.TXT"
    // On disk each of the two letters takes two bytes: F6 becomes C3 B6 and DF becomes C3 9F.
    EXPECT_TRUE(test::PosixFileExists(Path("Gr\xC3\xB6\xC3\x9F" "e.TXT")));
    EXPECT_EQ(ReadAll(Win("") + "GR\xD6\xDF" "E.txt"), "u");  // upper-case umlaut matches too
    SearchRecord rec;
    ASSERT_EQ(FindFirst(Win("Gr*.TXT"), kAttrAnyFile, rec), kErrNone);
    // The search turns the UTF-8 name back into the code page, so the program gets the same bytes
    // it wrote.
    EXPECT_EQ(rec.name, "Gr\xF6\xDF" "e.TXT");
    FindClose(rec);
}

TEST_F(FilesTest, FullPathAndCurrentFolderInTheProgramsNotation) {
    std::string folder = Win("");
    EXPECT_EQ(GetCurrentFolder(), folder);
    // Neither "a" nor "B.TMP" exists, so the path is worked out from the text alone: ".." takes
    // "a" away again.
    EXPECT_EQ(FullPath("a\\..\\B.TMP"), folder + "B.TMP");
    fs::create_directory(Path("Sub"));
    EXPECT_EQ(SetCurrentFolder("SUB"), kErrNone);
    // The folder was set as "SUB" but is given back as stored on disk, with a closing backslash.
    EXPECT_EQ(GetCurrentFolder(), folder + "Sub\\");
    EXPECT_EQ(SetCurrentFolder("..\\Missing"), kErrPathNotFound);
    EXPECT_EQ(SetCurrentFolder(folder), kErrNone);
}

// ---- Open files and their errors --------------------------------------------------------

TEST_F(FilesTest, OpenErrorsAreWindowsNumbers) {
    FileHandle h = kNoHandle;
    EXPECT_EQ(OpenFile(Win("Missing.TMP"), Access::ReadOnly, h), kErrFileNotFound);
    // A failed open must not leave a number in the handle that looks usable.
    EXPECT_EQ(h, kNoHandle);
    // A missing folder on the way gives a different error from a missing file in a folder that
    // exists, for opening and creating alike.
    EXPECT_EQ(OpenFile(Win("NoFolder\\Missing.TMP"), Access::ReadOnly, h), kErrPathNotFound);
    EXPECT_EQ(CreateFile(Win("NoFolder\\New.TMP"), Access::ReadWrite, h), kErrPathNotFound);
    fs::create_directory(Path("Dir"));
    EXPECT_EQ(OpenFile(Win("Dir"), Access::ReadOnly, h), kErrAccessDenied);
    char c = 0;
    size_t done = 0;
    EXPECT_EQ(ReadFile(12345, &c, 1, done), kErrInvalidHandle);
    EXPECT_EQ(CloseFile(12345), kErrInvalidHandle);
}

TEST_F(FilesTest, AccessModesAreEnforced) {
    Write(Win("A.TMP"), "abc");
    FileHandle h = kNoHandle;
    char buf[4] = {};
    size_t done = 0;
    // The mode belongs to the open handle: the file itself may be read and written, yet each
    // handle allows only what it was opened for.
    ASSERT_EQ(OpenFile(Win("A.TMP"), Access::WriteOnly, h), kErrNone);
    EXPECT_EQ(ReadFile(h, buf, 1, done), kErrAccessDenied);
    CloseFile(h);
    ASSERT_EQ(OpenFile(Win("A.TMP"), Access::ReadOnly, h), kErrNone);
    EXPECT_EQ(WriteFile(h, "x", 1, done), kErrAccessDenied);
    EXPECT_EQ(TruncateFile(h), kErrAccessDenied);
    CloseFile(h);
    // The refused write and truncate must not have touched the contents.
    EXPECT_EQ(ReadAll(Win("A.TMP")), "abc");
}

TEST_F(FilesTest, SeekSizeTruncateAndReadAtTheEnd) {
    Write(Win("S.TMP"), "0123456789");
    FileHandle h = kNoHandle;
    ASSERT_EQ(OpenFile(Win("S.TMP"), Access::ReadWrite, h), kErrNone);
    int64_t size = 0, pos = 0;
    EXPECT_EQ(FileSize(h, size), kErrNone);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(SeekFile(h, 4), kErrNone);
    char buf[16] = {};
    size_t done = 0;
    // From position 4 of 10 only 6 bytes are left, so asking for 16 succeeds with done at 6.
    // Callers must go by done, not by the error, to see a short read.
    EXPECT_EQ(ReadFile(h, buf, 16, done), kErrNone);
    EXPECT_EQ(done, 6u);
    EXPECT_EQ(ReadFile(h, buf, 16, done), kErrNone);  // at the end: nothing, no error
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(SeekFile(h, 3), kErrNone);
    // The file is cut at the current position, 3, and the position stays there.
    EXPECT_EQ(TruncateFile(h), kErrNone);
    EXPECT_EQ(FilePosition(h, pos), kErrNone);
    EXPECT_EQ(pos, 3);
    // A position before the start is refused; which error it gives is left open here.
    EXPECT_NE(SeekFile(h, -1), kErrNone);
    CloseFile(h);
    EXPECT_EQ(ReadAll(Win("S.TMP")), "012");
}

// ---- Files by name ---------------------------------------------------------------------

TEST_F(FilesTest, ReadOnlyAttributeProtectsTheFileWhoeverRunsTheProgram) {
    Write(Win("R.TMP"), "keep");
    // A process running as root passes over POSIX write permissions, so the refusals below have to
    // come from the file layer for this test to hold under every user.
    ASSERT_EQ(SetFileAttributes(Win("r.tmp"), kAttrReadOnly), kErrNone);
    uint16_t attr = 0;
    ASSERT_EQ(GetFileAttributes(Win("R.TMP"), attr), kErrNone);
    EXPECT_TRUE(attr & kAttrReadOnly);
    FileHandle h = kNoHandle;
    EXPECT_EQ(OpenFile(Win("R.TMP"), Access::ReadWrite, h), kErrAccessDenied);
    EXPECT_EQ(CreateFile(Win("R.TMP"), Access::ReadWrite, h), kErrAccessDenied);
    // POSIX decides a delete by the rights on the folder, not on the file, so this refusal too
    // needs a check of the attribute.
    EXPECT_EQ(DeleteFile(Win("R.TMP")), kErrAccessDenied);
    EXPECT_EQ(ReadAll(Win("R.TMP")), "keep");
    // Clearing the attribute makes the file deletable again.
    ASSERT_EQ(SetFileAttributes(Win("R.TMP"), 0), kErrNone);
    ASSERT_EQ(GetFileAttributes(Win("R.TMP"), attr), kErrNone);
    EXPECT_FALSE(attr & kAttrReadOnly);
    EXPECT_EQ(DeleteFile(Win("R.TMP")), kErrNone);
    EXPECT_EQ(GetFileAttributes(Win("R.TMP"), attr), kErrFileNotFound);
}

TEST_F(FilesTest, ArchiveBitIsKeptUntilTheFileIsWrittenAgain) {
    Write(Win("Ar.TMP"), "a");
    uint16_t attr = 0;
    ASSERT_EQ(GetFileAttributes(Win("Ar.TMP"), attr), kErrNone);
    EXPECT_EQ(attr, kAttrArchive);
    ASSERT_EQ(SetFileAttributes(Win("AR.TMP"), 0), kErrNone);
    ASSERT_EQ(GetFileAttributes(Win("Ar.TMP"), attr), kErrNone);
    // With the archive bit cleared nothing else is set, so the value is exactly 0 and not the bit
    // of some default.
    EXPECT_EQ(attr, 0);
    // Creating over the file and writing it sets the bit again.
    Write(Win("Ar.TMP"), "b");
    ASSERT_EQ(GetFileAttributes(Win("Ar.TMP"), attr), kErrNone);
    EXPECT_EQ(attr, kAttrArchive);
    fs::create_directory(Path("D"));
    // A folder has the directory bit alone, without the archive bit.
    ASSERT_EQ(GetFileAttributes(Win("d"), attr), kErrNone);
    EXPECT_EQ(attr, kAttrDirectory);
}

TEST_F(FilesTest, MoveReplacesOnlyWhenAsked) {
    Write(Win("Old.TMP"), "old");
    Write(Win("New.TMP"), "new");
    // "NEW.TMP" matches the existing "New.TMP", so without leave to replace the move stops and
    // both files stay as they were.
    EXPECT_EQ(MoveFile(Win("Old.TMP"), Win("NEW.TMP"), false), kErrAlreadyExists);
    EXPECT_EQ(ReadAll(Win("New.TMP")), "new");
    EXPECT_EQ(MoveFile(Win("old.tmp"), Win("NEW.TMP"), true), kErrNone);
    EXPECT_EQ(ReadAll(Win("New.TMP")), "old");
    EXPECT_FALSE(FileExists(Win("Old.TMP")));
    // Leave to replace doesn't hide other errors: a missing source and a missing target folder
    // each keep their own number.
    EXPECT_EQ(MoveFile(Win("Gone.TMP"), Win("X.TMP"), true), kErrFileNotFound);
    EXPECT_EQ(MoveFile(Win("New.TMP"), Win("NoFolder\\X.TMP"), true), kErrPathNotFound);
}

TEST_F(FilesTest, MoveToAnotherCaseOfTheSameNameChangesTheCase) {
    Write(Win("layer1.tmp"), "data");
    // The new name finds the source itself. That must not count as an existing target, or this
    // move, made without leave to replace, would give kErrAlreadyExists.
    EXPECT_EQ(MoveFile(Win("layer1.tmp"), Win("LAYER1.TMP"), false), kErrNone);
    std::vector<std::string> names = Entries();
    EXPECT_NE(std::find(names.begin(), names.end(), "LAYER1.TMP"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "layer1.tmp"), names.end());
    EXPECT_EQ(ReadAll(Win("Layer1.Tmp")), "data");
}

TEST_F(FilesTest, FoldersAreCreatedWithTheirParents) {
    EXPECT_EQ(CreateFolderPath(Win("A\\B\\C")), kErrNone);
    EXPECT_TRUE(FolderExists(Win("a\\b\\c")));
    EXPECT_FALSE(FileExists(Win("A\\B")));
    // CreateFolderPath takes a folder that is there already as success, closing backslash
    // included, whereas CreateFolder reports it.
    EXPECT_EQ(CreateFolderPath(Win("a\\b\\c\\")), kErrNone);  // there already
    EXPECT_EQ(CreateFolder(Win("A")), kErrAlreadyExists);
    // CreateFolder makes one level only, and the parent "X" is missing.
    EXPECT_EQ(CreateFolder(Win("X\\Y")), kErrPathNotFound);
    // "A" still holds "B"; a folder is removed only when empty.
    EXPECT_EQ(RemoveFolder(Win("A")), kErrDirNotEmpty);
    EXPECT_EQ(RemoveFolder(Win("A\\B\\C")), kErrNone);
    EXPECT_FALSE(FolderExists(Win("A\\B\\C")));
}

TEST_F(FilesTest, FreeDiskSpace) {
    // An unknown folder gives -1, which a caller can tell from a full disk with 0 bytes free. An
    // empty name stands for the current folder.
    EXPECT_GT(DiskFree(Win("")), 0);
    EXPECT_GT(DiskFree(""), 0);
    EXPECT_EQ(DiskFree(Win("NoFolder\\Deeper\\x")), -1);
}

// ---- Directory search -------------------------------------------------------------------

TEST_F(FilesTest, WildcardsMatchWithoutRegardToCase) {
    // The less obvious rules: ".*" at the end also matches a name with no dot, so "name.*" takes
    // "NAME"; "*." takes only names without a dot; "?" stands for exactly one character, so
    // "Layer12.TMP" is one too long; and "*" matches even an empty name.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "LAYER1.TMP", true}, {"*.*", "README", true},       {"*.tmp", "Layer1.TMP", true},
        {"*.tmp", "Layer1.TMPX", false}, {"Layer?.TMP", "layer7.tmp", true}, {"Layer?.TMP", "Layer12.TMP", false},
        {"VekAR*", "vekar1.eck", true}, {"*1.*", "Layer1.TMP", true},  {"name.*", "NAME", true},
        {"*.", "README", true},         {"*.", "A.TXT", false},         {"*", "", true},
        {"a*b*c", "aXbYc", true},       {"a*b*c", "aXbY", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FilesTest, SearchGivesMatchingEntriesInNameOrder) {
    Write(Win("b.TMP"), "22");
    Write(Win("A.tmp"), "1");
    Write(Win("c.TXT"), "333");
    // A leading dot makes the file hidden to the search, as the attribute check further down
    // shows.
    Write(Win(".hidden.tmp"), "");
    fs::create_directory(Path("Sub.tmp"));

    SearchRecord rec;
    std::vector<std::string> found;
    std::vector<int64_t> sizes;
    // With the directory and hidden bits taken out of the mask, "Sub.tmp" and ".hidden.tmp" are
    // passed over although their names match.
    for (int err = FindFirst(Win("*.TMP"), kAttrAnyFile & ~kAttrDirectory & ~kAttrHidden, rec); err == kErrNone;
         err = FindNext(rec)) {
        found.push_back(rec.name);
        sizes.push_back(rec.size);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"A.tmp", "b.TMP"}));
    EXPECT_EQ(sizes, (std::vector<int64_t>{1, 2}));
    // The loop has already run into the end; asking once more gives the same answer.
    EXPECT_EQ(FindNext(rec), kErrNoMoreFiles);
    FindClose(rec);

    found.clear();
    for (int err = FindFirst(Win("*.tmp"), kAttrAnyFile, rec); err == kErrNone; err = FindNext(rec)) {
        found.push_back(rec.name);
        if (rec.name == "Sub.tmp") {
            EXPECT_EQ(rec.attributes & kAttrDirectory, kAttrDirectory);
        }
        if (rec.name == ".hidden.tmp") {
            EXPECT_EQ(rec.attributes & kAttrHidden, kAttrHidden);
        }
    }
    // The order disregards case: by bytes "Sub.tmp" would come before "b.TMP", as 'S' is 0x53 and
    // 'b' is 0x62.
    EXPECT_EQ(found, (std::vector<std::string>{".hidden.tmp", "A.tmp", "b.TMP", "Sub.tmp"}));
    FindClose(rec);

    // Folders asked for: "." and ".." come first.
    ASSERT_EQ(FindFirst(Win("*.*"), kAttrDirectory, rec), kErrNone);
    EXPECT_EQ(rec.name, ".");
    EXPECT_EQ(FindNext(rec), kErrNone);
    EXPECT_EQ(rec.name, "..");
    FindClose(rec);
}

TEST_F(FilesTest, SearchErrors) {
    SearchRecord rec;
    // No match in an existing folder and a missing folder are different errors, and after a failed
    // FindFirst the record holds no search, shown by the id -1.
    EXPECT_EQ(FindFirst(Win("*.XYZ"), kAttrAnyFile, rec), kErrFileNotFound);
    EXPECT_EQ(FindFirst(Win("NoFolder\\*.*"), kAttrAnyFile, rec), kErrPathNotFound);
    EXPECT_EQ(rec.id, -1);
}

// ---- Saves that survive a power loss --------------------------------------------------

// Whether the process still holds a descriptor of the file of that path, or of one that
// had the name before it was taken from it.
bool HoldsAFileOf(const std::string& path) {
    // Each entry here is a link to what a descriptor has open, and Linux adds " (deleted)" once
    // the name is gone. A descriptor may be closed between listing and reading its link, so a
    // failed read is skipped rather than thrown.
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (!ec && (target == path || target == path + " (deleted)")) return true;
    }
    return false;
}

// The old target let go behind the save is closed soon after; a test gives it five seconds.
bool LetsGoOf(const std::string& path) {
    // Looks again about every millisecond and returns as soon as the file is let go. The final
    // check covers a close during the last wait.
    for (int i = 0; i < 5000 && HoldsAFileOf(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !HoldsAFileOf(path);
}

// A large old target (freed behind the caller) is replaced like a small one, and is let go
// whether the move succeeds or fails.
TEST_F(FilesTest, ADurableReplaceOfALargeTargetLetsTheOldFileGo) {
    // 3 << 20 is 3145728 bytes.
    const std::string large(3u << 20, 'o');
    for (const bool moveFails : {false, true}) {
        SCOPED_TRACE(moveFails ? "the move fails" : "the move succeeds");
        Write(Win("PROG.NC"), large);
        Write(Win("PROG.NC~"), "new program");
        // Set only after both files are written, and counted from here, so it hits the first move
        // inside the replace.
        if (moveFails) InjectFault(FileOp::Move, 1, kErrAccessDenied);
        EXPECT_EQ(ReplaceFileDurably(Win("PROG.NC~"), Win("PROG.NC")), moveFails ? kErrAccessDenied : kErrNone);
        // The first 4096 bytes tell the old file from the new one.
        EXPECT_EQ(ReadAll(Win("PROG.NC")), moveFails ? large.substr(0, 4096) : "new program");
        // After a failed move the new contents stay under their own name, and the old target is
        // untouched.
        EXPECT_EQ(FileExists(Win("PROG.NC~")), moveFails);
        // The links in /proc show resolved paths, so the path must be canonical; with a symbolic
        // link in the test folder's path the comparison would never match.
        EXPECT_TRUE(LetsGoOf(fs::canonical(Path("PROG.NC")).string()));
        // Clears what the failed pass leaves. After a successful one there is nothing to delete,
        // so the result is ignored.
        DeleteFile(Win("PROG.NC~"));
    }
}

// Syncs behind a writer are syncs of its file, in the seam like any other: none before the
// first request, each asked for done by Finish, and the first failure given by Finish.
TEST_F(FilesTest, SyncsBehindAWriterAreSyncsOfItsFile) {
    FileHandle h = kNoHandle;
    ASSERT_EQ(CreateFile(Win("Long.NC~"), Access::ReadWrite, h), kErrNone);
    size_t done = 0;
    ASSERT_EQ(WriteFile(h, "G1 X1\r\n", 7, done), kErrNone);
    // Counts afresh from the whole record at each call, so the numbers below add up across the
    // writers: 0 after the idle one, 1 after the next.
    const auto syncs = [] {
        return std::count_if(RecordedFileOps().begin(), RecordedFileOps().end(), [](const FileOpRecord& r) {
            return r.op == FileOp::Sync && r.path.find("Long.NC~") != std::string::npos;
        });
    };
    RecordFileOps(true);
    {
        SyncBehind idle(h);
        EXPECT_EQ(idle.Finish(), kErrNone);
    }
    EXPECT_EQ(syncs(), 0);
    {
        SyncBehind behind(h);
        behind.Request();
        EXPECT_EQ(behind.Finish(), kErrNone);
    }
    EXPECT_EQ(syncs(), 1);
    // The count starts here, so the sync already done isn't included and the very next one of this
    // file fails. The file name is matched without regard to case.
    InjectFault(FileOp::Sync, 1, kErrWriteFault, "long.nc~");
    SyncBehind failing(h);
    failing.Request();
    EXPECT_EQ(failing.Finish(), kErrWriteFault);
    CloseFile(h);
}

// Pieces handed to the writer behind the caller land in the file in their order, each as
// one write of the seam, more of them than may wait at once; a sync asked for between
// them comes after the pieces before it are written, and the caller gets its vector back
// empty.
TEST_F(FilesTest, PiecesWrittenBehindACallerLandInOrderWithTheirSyncs) {
    FileHandle h = kNoHandle;
    ASSERT_EQ(CreateFile(Win("Long.NC~"), Access::ReadWrite, h), kErrNone);
    RecordFileOps(true);
    // As many pieces of about 32768 bytes as fill the queue, and 40 more.
    const size_t pieces = WriteBehind::kQueuedBytes / 32768 + 40;
    // Handed over long before the thread has written them all.
    constexpr long kSyncAfter = 200;
    std::string expected;
    std::vector<std::vector<char>> given(pieces);
    for (size_t i = 0; i < pieces; ++i) {
        // Number, letter and length vary from piece to piece, so a lost, repeated or swapped piece
        // shows. Piece 4 is "4" and 32755 times 'e', 32756 bytes in all.
        const std::string text = std::to_string(i) + std::string(32768 - 13 * (i % 3), static_cast<char>('a' + i % 26));
        given[i].assign(text.begin(), text.end());
        expected += text;
    }
    {
        // The writer is given syncs, so syncs is declared first and, destroyed in reverse order,
        // outlives it. Both are gone before the file is closed.
        SyncBehind syncs(h);
        WriteBehind behind(h, syncs);
        for (size_t i = 0; i < pieces; ++i) {
            behind.Write(given[i]);
            EXPECT_TRUE(given[i].empty()) << i;
            // Asked for once pieces 0 to 199 have been handed over.
            if (i == kSyncAfter - 1) behind.RequestSync();
        }
        // The writer finishes first: until its pieces are written, a sync asked of it may still be
        // on its way to syncs.
        EXPECT_EQ(behind.Finish(), kErrNone);
        EXPECT_EQ(syncs.Finish(), kErrNone);
    }
    CloseFile(h);
    const std::string written = test::ReadFileText(Path("Long.NC~"));
    ASSERT_EQ(written.size(), expected.size());
    // Compared as a bool, so that a mismatch doesn't print megabytes of text.
    EXPECT_TRUE(written == expected);
    std::vector<FileOp> ops;
    for (const FileOpRecord& r : RecordedFileOps())
        if (r.path.find("Long.NC~") != std::string::npos) ops.push_back(r.op);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), FileOp::Write), static_cast<long>(pieces));
    // Must stop the test on failure: with no sync recorded, find would give the end, and the check
    // below would count all the writes and pass.
    ASSERT_EQ(std::count(ops.begin(), ops.end(), FileOp::Sync), 1);
    // At least 200 writes come before the sync. There may be more, as writing goes on while the
    // sync is on its way.
    EXPECT_GE(std::count(ops.begin(), std::find(ops.begin(), ops.end(), FileOp::Sync), FileOp::Write), kSyncAfter);
}

// The room of the pieces a writer behind the caller has written goes to the next writer
// of the process: its first piece handed over gives back room already made, so that a
// second long save maps no fresh memory for its pieces.
TEST_F(FilesTest, TheNextWriterBehindACallerGetsTheRoomOfThePiecesBefore) {
    FileHandle h = kNoHandle;
    ASSERT_EQ(CreateFile(Win("Long.NC~"), Access::ReadWrite, h), kErrNone);
    for (int save = 0; save < 2; ++save) {
        SyncBehind syncs(h);
        WriteBehind behind(h, syncs);
        std::vector<char> piece(32768, 'x');
        behind.Write(piece);
        EXPECT_TRUE(piece.empty());
        // Checked for the second save only, since before the first one no earlier writer of this
        // test has left any room.
        if (save == 1) {
            EXPECT_GE(piece.capacity(), 32768u);
        }
        for (int i = 0; i < 40; ++i) {
            piece.assign(32768, 'y');
            behind.Write(piece);
        }
        EXPECT_EQ(behind.Finish(), kErrNone);
        EXPECT_EQ(syncs.Finish(), kErrNone);
    }
    CloseFile(h);
    // Both saves use one handle with no seek between, so the second follows the first: 2 * 41 *
    // 32768 = 2686976 bytes, 41 being the first piece and the 40 of the loop.
    EXPECT_EQ(test::ReadFileText(Path("Long.NC~")).size(), size_t{2} * 41 * 32768);
}

// The first failed write behind the caller ends the writing: the pieces after it and the
// syncs asked for after it are dropped, and its error is given by Error and Finish.
TEST_F(FilesTest, AFailedWriteBehindACallerDropsWhatComesAfterIt) {
    FileHandle h = kNoHandle;
    ASSERT_EQ(CreateFile(Win("Long.NC~"), Access::ReadWrite, h), kErrNone);
    RecordFileOps(true);
    // Lets the write of "a" through and fails that of "b".
    InjectFault(FileOp::Write, 2, kErrDiskFull, "long.nc~");
    {
        SyncBehind syncs(h);
        WriteBehind behind(h, syncs);
        std::vector<char> piece;
        for (const char* text : {"a", "b", "c", "d"}) {
            // One character, without the closing zero.
            piece.assign(text, text + 1);
            behind.Write(piece);
            behind.RequestSync();
        }
        EXPECT_EQ(behind.Finish(), kErrDiskFull);
        EXPECT_EQ(behind.Error(), kErrDiskFull);
        // The failed write is reported by the writer alone; the one sync that ran succeeded.
        EXPECT_EQ(syncs.Finish(), kErrNone);
    }
    CloseFile(h);
    EXPECT_EQ(ReadAll(Win("Long.NC~")), "a");
    const auto count = [](FileOp op) {
        return std::count_if(RecordedFileOps().begin(), RecordedFileOps().end(), [op](const FileOpRecord& r) {
            return r.op == op && r.path.find("Long.NC~") != std::string::npos;
        });
    };
    // The failed write of "b" is recorded as well, while "c" and "d" never reach the file layer.
    EXPECT_EQ(count(FileOp::Write), 2);
    EXPECT_EQ(count(FileOp::Sync), 1);  // the one asked for after "a"
}

// ---- Fault injection ----------------------------------------------------------------------

TEST_F(FilesTest, InjectedFaultHitsTheNthCallOnly) {
    FileHandle h = kNoHandle;
    ASSERT_EQ(CreateFile(Win("F.TMP"), Access::ReadWrite, h), kErrNone);
    // The count starts at this call, and the fault is used up once it hits, so the third write
    // goes through.
    InjectFault(FileOp::Write, 2, kErrDiskFull);
    size_t done = 0;
    EXPECT_EQ(WriteFile(h, "a", 1, done), kErrNone);
    EXPECT_EQ(WriteFile(h, "b", 1, done), kErrDiskFull);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(WriteFile(h, "c", 1, done), kErrNone);
    CloseFile(h);
    // The failed write leaves the position where it was, so "c" follows "a" without a gap.
    EXPECT_EQ(ReadAll(Win("F.TMP")), "ac");
}

TEST_F(FilesTest, InjectedFaultCanBeLimitedToOneFile) {
    Write(Win("Other.TMP"), "o");
    Write(Win("Target.TMP"), "t");
    // Opens of other files are neither hit nor counted, so opening "Other.TMP" first leaves the
    // fault waiting for its target.
    InjectFault(FileOp::Open, 1, kErrSharingViolation, "target.tmp");
    FileHandle h = kNoHandle;
    EXPECT_EQ(OpenFile(Win("Other.TMP"), Access::ReadOnly, h), kErrNone);
    CloseFile(h);
    EXPECT_EQ(OpenFile(Win("Target.TMP"), Access::ReadOnly, h), kErrSharingViolation);
    EXPECT_EQ(OpenFile(Win("Target.TMP"), Access::ReadOnly, h), kErrNone);
    CloseFile(h);

    InjectFault(FileOp::Move, 1, kErrAccessDenied);
    EXPECT_EQ(MoveFile(Win("Other.TMP"), Win("Third.TMP"), true), kErrAccessDenied);
    // The fault stops the move before anything changes on disk.
    EXPECT_TRUE(FileExists(Win("Other.TMP")));
    ClearFaults();
    // A fault cleared before its call comes must never hit, so the delete below succeeds.
    InjectFault(FileOp::Delete, 1, kErrAccessDenied);
    ClearFaults();
    EXPECT_EQ(DeleteFile(Win("Other.TMP")), kErrNone);
}

}  // namespace
}  // namespace zevo::platform
