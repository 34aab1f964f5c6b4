/*
 * Drives the checked file operations on real files in a fresh folder and looks at the traces they
 * leave: the pending I/O error, CalcErrorCode and the lines of the event log. A failing operation
 * leaves a number in PendingIOError; the checked variant takes and clears it, logs it and sets a
 * code of its own. Success does not reset CalcErrorCode, so tests zero it before expecting another
 * code, and a 0 at the end of a test speaks for the steps before it. Work on a file runs in the
 * order assign, open, transfer, close.
 */
#include "core/CheckedFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/Window.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// A fresh program folder with an empty event log (start-up creates the log).
class CheckedFilesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetCheckedFiles();
        test::WriteFileText(Path(kEventLogFile), "");
    }
    // Injected faults are cleared before the base class tears down, so that a fault a test did not
    // use up cannot hit the cleanup or the next test.
    void TearDown() override {
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }

    std::string Log() { return test::ReadFileText(Path(kEventLogFile)); }
    // The name of a file of the test folder in the program's notation.
    std::string Name(const std::string& file) { return WorkFolder + file; }
};

// ---- The empty name and failed opens ---------------------------------------------------------

TEST_F(CheckedFilesTest, EmptyNameIsRefusedAndTheFollowingOpenFails) {
    TFileVar f;
    AssignFileChecked(f, "");
    EXPECT_EQ(CalcErrorCode, 1007);
    EXPECT_EQ(Log(), "#0000 : Assign(\"leer\")\r\n");
    CalcErrorCode = 0;
    // The code is zeroed first because the refused name left 1007; the 1001 can then only come
    // from the open.
    ResetFileChecked(f, 1, 2);
    EXPECT_EQ(CalcErrorCode, 1001);
    EXPECT_FALSE(f.IsOpen());
}

// Old.TMP exists and could be opened, so the failing open shows that the refused empty name also
// removed the earlier binding.
TEST_F(CheckedFilesTest, EmptyNameDropsTheNameBoundBefore) {
    test::WriteFileText(Path("Old.TMP"), "data");
    TFileVar f;
    AssignFileChecked(f, Name("Old.TMP"));
    AssignFileChecked(f, "");
    ResetFileChecked(f, 1, 0);
    EXPECT_EQ(CalcErrorCode, 1001);
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(CheckedFilesTest, FailedOpenOfAMissingFileIsCodedAndLogged) {
    TFileVar f;
    const std::string name = Name("Fehlt.TMP");
    AssignFileChecked(f, name);
    // Assigning only binds the name. That the file is missing comes out at the open.
    EXPECT_EQ(CalcErrorCode, 0);
    ResetFileChecked(f, 13, 0);
    EXPECT_EQ(CalcErrorCode, 1001);
    // The open asked for mode 0, yet FileMode is 2 afterwards: the mode holds for one open and
    // falls back even when that open fails.
    EXPECT_EQ(FileMode, 2);
    EXPECT_EQ(PendingIOError, 0);
    EXPECT_EQ(Log(), "#0000 : IOResult 2\r\n#0000 : \" -> Reset() " + name + "\r\n");
}

TEST_F(CheckedFilesTest, LogTextsUseAtMost184CharactersOfTheName) {
    // The name comes to 204 characters: 200 for folder and filler, then 4 for the extension. The
    // cut at 184 therefore drops the extension and 16 filler characters. This needs a WorkFolder
    // of at most 200 characters.
    std::string longName = WorkFolder + std::string(200 - WorkFolder.size(), 'n') + ".TMP";
    TFileVar f;
    AssignFileChecked(f, longName);
    ResetFileChecked(f, 1, 0);
    EXPECT_EQ(GetFileRecName(f), longName.substr(0, 184));
    EXPECT_NE(Log().find("\" -> Reset() " + longName.substr(0, 184) + "\r\n"), std::string::npos);
}

// Every checked operation on a file that is not open (or not there) fails with its
// own code and log text.
TEST_F(CheckedFilesTest, EachOperationHasItsCodeAndLogText) {
    // The lambdas capture nothing, so they convert to plain function pointers and get the file and
    // the folder as arguments. The logTail is compared as the start of the second log line, so
    // text after it is left open.
    struct Case {
        const char* what;
        void (*run)(TFileVar& f, const std::string& folder);
        int32_t code;
        std::string logTail;
    };
    std::vector<Case> cases = {
        {"rewrite in a missing folder", [](TFileVar& f, const std::string& d) {
             // A rewrite creates a missing file, so a missing folder is what makes it fail.
             AssignFileChecked(f, d + "NoFolder\\X.TMP");
             RewriteFileChecked(f, 13);
         }, 1008, "\" -> Rewrite()"},
        {"text reset", [](TFileVar& f, const std::string& d) {
             AssignFileChecked(f, d + "Missing.TXT");
             EXPECT_FALSE(ResetTextChecked(f));
         }, 1003, "\" -> ResetTX()"},
        {"text rewrite", [](TFileVar& f, const std::string& d) {
             AssignFileChecked(f, d + "NoFolder\\X.TXT");
             RewriteTextChecked(f);
         }, 1002, "\" -> RewriteT()"},
        {"close", [](TFileVar& f, const std::string&) { CloseFileChecked(f); }, 1004, "\" -> Close()"},
        {"erase", [](TFileVar& f, const std::string& d) {
             AssignFileChecked(f, d + "Missing.TMP");
             EraseFileChecked(f);
         }, 1005, "\" -> Erase()"},
        {"rename", [](TFileVar& f, const std::string& d) {
             AssignFileChecked(f, d + "Missing.TMP");
             RenameOpenFileChecked(f, "Neu.TMP");
         }, 1006, "\" -> ReName(Neu.TMP)"},
        {"position", [](TFileVar& f, const std::string&) { EXPECT_EQ(FilePosChecked(f), 0); }, 1010,
         "\" -> FilePos()"},
        {"size", [](TFileVar& f, const std::string&) { EXPECT_EQ(FileSizeChecked(f), 0); }, 1010,
         "\" -> FileSize()"},
        {"block read", [](TFileVar& f, const std::string&) {
             char buf[4];
             // The preset 9 shows that a failed transfer sets the count to 0 and does not leave
             // the caller's old value.
             uint16_t done = 9;
             BlockReadChecked(f, buf, 4, done);
             EXPECT_EQ(done, 0);
         }, 1011, "\" -> BlockRead()"},
        {"long block read", [](TFileVar& f, const std::string& d) {
             AssignFileChecked(f, d + "Missing.TMP");
             char buf[4];
             int32_t done = 9;
             BlockReadLong(f, buf, 4, done);
             EXPECT_EQ(done, 0);
         }, 1011, "\" -> BlockRdL() "},
        {"block write", [](TFileVar& f, const std::string&) {
             uint16_t done = 9;
             BlockWriteChecked(f, "abcd", 4, done);
             EXPECT_EQ(done, 0);
         }, 1011, "\" -> BlockWrite()"},
        {"long block write", [](TFileVar& f, const std::string&) {
             int32_t done = 9;
             BlockWriteLong(f, "abcd", 4, done);
             EXPECT_EQ(done, 0);
         }, 1011, "\" -> BlockWrL()"},
        {"read line", [](TFileVar& f, const std::string&) { ReadLineChecked(f); }, 1007, "\" -> ReadLn()"},
        {"read line LF", [](TFileVar& f, const std::string&) { ReadLineLf(f); }, 1007, "\" -> ReadLnU()"},
        {"read line CR", [](TFileVar& f, const std::string&) { ReadLineOfKind(f, 1); }, 1007, "\" -> ReadLnU()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and code are cleared for each case, since both would otherwise carry over from the
        // case before.
        test::WriteFileText(Path(kEventLogFile), "");
        CalcErrorCode = 0;
        TFileVar f;
        c.run(f, WorkFolder);
        EXPECT_EQ(CalcErrorCode, c.code);
        std::string log = Log();
        // Searching backwards from position 0 can only match at the start, so this is a "starts
        // with" test. The IOResult line comes first; the text after its line end is the line
        // naming the operation.
        EXPECT_EQ(log.rfind("#0000 : IOResult ", 0), 0u) << log;
        std::string lastLine = log.substr(log.find("\r\n") + 2);
        EXPECT_EQ(lastLine.rfind("#0000 : " + c.logTail, 0), 0u) << lastLine;
        EXPECT_EQ(PendingIOError, 0);
    }
}

// The attribute call reports its failure with its own code and a single log line, unlike the
// operations above, which log the I/O number first.
TEST_F(CheckedFilesTest, SetFileAttrFailureHasNoIOResultLine) {
    SetFileAttr(Name("Missing.TMP"), 0);
    EXPECT_EQ(CalcErrorCode, 1009);
    EXPECT_EQ(Log(), "#0000 : \" -> SetFAttr()\r\n");
}

// ---- Records --------------------------------------------------------------------------------

TEST_F(CheckedFilesTest, RecordFileRoundTrip) {
    std::array<unsigned char, 13 * 3> data{};
    // Multiplying by 7 gives 39 different bytes modulo 256, so data read from a wrong offset
    // cannot compare equal.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
    TFileVar f;
    AssignFileChecked(f, Name("Rec.TMP"));
    RewriteFileChecked(f, 13);
    uint16_t done = 0;
    BlockWriteChecked(f, data.data(), 3, done);
    EXPECT_EQ(done, 3);
    // Size and position count records of 13 bytes, not bytes: three records written give 3 for
    // both, and 39 bytes on disk.
    EXPECT_EQ(FileSizeChecked(f), 3);
    EXPECT_EQ(FilePosChecked(f), 3);
    // Record numbers start at 0, so this skips the first record. Of the 5 records asked for below,
    // 2 are left, and they equal the 26 bytes from offset 13.
    SeekFile(f, 1);
    std::array<unsigned char, 13 * 5> back{};
    BlockReadChecked(f, back.data(), 5, done);
    EXPECT_EQ(done, 2);  // a short read at the end is no error
    EXPECT_EQ(std::memcmp(back.data(), data.data() + 13, 26), 0);
    CloseFileChecked(f);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(test::ReadFileBytes(Path("Rec.TMP")).size(), 39u);
}

TEST_F(CheckedFilesTest, PartOfARecordAtTheEndIsNotTaken) {
    test::WriteFileBytes(Path("Part.TMP"), std::vector<uint8_t>(20, 1));  // one record and 7 bytes
    TFileVar f;
    AssignFileChecked(f, Name("Part.TMP"));
    ResetFileChecked(f, 13, 0);
    // The size rounds down: 20 bytes divided by 13 give 1 whole record.
    EXPECT_EQ(FileSizeChecked(f), 1);
    std::array<unsigned char, 26> buf{};
    int32_t done = 0;
    BlockReadLong(f, buf.data(), 2, done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(FilePosChecked(f), 1);
    // With the position behind the last whole record, the 7 bytes left over give a count of 0 and
    // no error. A caller has to look at the count to notice the end.
    BlockReadLong(f, buf.data(), 2, done);
    EXPECT_EQ(done, 0);
    CloseFileChecked(f);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(CheckedFilesTest, FileModeDecidesTheAccessOfOneOpen) {
    test::WriteFileText(Path("Mode.TMP"), "abcd");
    TFileVar f;
    AssignFileChecked(f, Name("Mode.TMP"));
    ResetFileChecked(f, 1, 0);
    EXPECT_EQ(FileMode, 2);
    uint16_t done = 0;
    // The file was opened with mode 0, for reading. FileMode being 2 again does not widen the
    // access of a file already open, so the write ends in error 5 and the content stays.
    BlockWriteChecked(f, "x", 1, done);
    EXPECT_EQ(CalcErrorCode, 1011);
    EXPECT_NE(Log().find("IOResult 5\r\n"), std::string::npos);
    CloseFileChecked(f);
    EXPECT_EQ(test::ReadFileText(Path("Mode.TMP")), "abcd");
}

TEST_F(CheckedFilesTest, ReadOnlyFileRefusesTheDefaultMode) {
    test::WriteFileText(Path("Ro.TMP"), "abcd");
    ASSERT_EQ(platform::SetFileAttributes(Name("Ro.TMP"), platform::kAttrReadOnly), 0);
    TFileVar f;
    AssignFileChecked(f, Name("Ro.TMP"));
    // Mode 2 asks for reading and writing, which a read-only file refuses. Mode 0 below opens the
    // same file without a new assign, because the failed open keeps the name.
    ResetFileChecked(f, 1, 2);
    EXPECT_EQ(CalcErrorCode, 1001);
    CalcErrorCode = 0;
    ResetFileChecked(f, 1, 0);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(CheckedFilesTest, InjectedWriteFaultGivesCodeAndLogLine) {
    TFileVar f;
    AssignFileChecked(f, Name("Data.TMP"));
    RewriteFileChecked(f, 13);
    // The fault is set after the rewrite, so the open succeeds and the block write is the step
    // that fails. The event log can still be written, as the two lines expected below show.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Data.TMP");
    std::array<unsigned char, 26> buf{};
    uint16_t done = 7;
    BlockWriteChecked(f, buf.data(), 2, done);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(CalcErrorCode, 1011);
    EXPECT_EQ(Log(), "#0000 : IOResult 112\r\n#0000 : \" -> BlockWrite()\r\n");
    CloseFileChecked(f);
    EXPECT_EQ(CalcErrorCode, 1011);  // the close went well and changed nothing
}

TEST_F(CheckedFilesTest, CaseOfTheNameDoesNotMatter) {
    TFileVar w;
    // The name is written with .Eck and opened with .ECK. The lookup has to ignore case itself
    // where the file system does not.
    AssignFileChecked(w, Name("VekAR1.Eck"));
    RewriteFileChecked(w, 1);
    uint16_t done = 0;
    BlockWriteChecked(w, "path", 4, done);
    CloseFileChecked(w);
    TFileVar r;
    AssignFileChecked(r, Name("VekAR1.ECK"));
    ResetFileChecked(r, 1, 0);
    char buf[8] = {};
    // Eight bytes are asked for and four exist. The count, not the buffer size, gives the length
    // of the text below.
    BlockReadChecked(r, buf, 8, done);
    CloseFileChecked(r);
    EXPECT_EQ(std::string(buf, done), "path");
    EXPECT_EQ(CalcErrorCode, 0);
}

// ---- The check --------------------------------------------------------------------------------

TEST_F(CheckedFilesTest, CheckIOResultReadsAndClearsThePendingError) {
    TFileVar f;
    // The plain CloseFile neither logs nor sets a code; it only leaves the number pending for
    // whoever takes it next.
    CloseFile(f);  // plain operation: leaves 103
    EXPECT_EQ(PendingIOError, 103);
    EXPECT_EQ(CheckIOResult(), 103);
    EXPECT_EQ(CheckIOResult(), 0);
    EXPECT_EQ(Log(), "#0000 : IOResult 103\r\n");
    EXPECT_EQ(CalcErrorCode, 0);  // the check itself sets no code
    CloseFile(f);
    // Taking the error returns the same number as checking it, but adds no line, so the log still
    // holds just the one from the first check.
    EXPECT_EQ(TakeIOResult(), 103);
    EXPECT_EQ(Log(), "#0000 : IOResult 103\r\n");  // taking quietly logs nothing
}

TEST_F(CheckedFilesTest, CheckIOResultShowsTheNumberInTheWindow) {
    CreateMainWindow(WS_MAXIMIZE, 1);
    OpenGraphicsContext();
    platform::ResizeClient(320, 200);
    // Copies the top left 160 by 48 pixels, the area in which the number is expected to appear.
    // The picture before the check has to be taken while no error is pending.
    auto snapshot = [] {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 160; ++x) pixels.push_back(platform::GetPixelValue(platform::WindowDc(), x, y));
        return pixels;
    };
    std::vector<uint32_t> before = snapshot();
    // Setting the pending error directly avoids the need for a file operation that fails.
    PendingIOError = 5;
    EXPECT_EQ(CheckIOResult(), 5);
    EXPECT_NE(snapshot(), before);
    CloseGraphicsContext();
}

// ---- Renames ----------------------------------------------------------------------------------

TEST_F(CheckedFilesTest, RenameFileReplaceReplacesTheTarget) {
    test::WriteFileText(Path("A.TMP"), "new");
    test::WriteFileText(Path("B.TMP"), "old");
    // The target is given in lower case although the file on disk is B.TMP. The old file must be
    // found without regard to case and removed, or both spellings could exist side by side.
    RenameFileReplace(Name("A.TMP"), Name("b.tmp"));
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_FALSE(test::PosixFileExists(Path("A.TMP")));
    EXPECT_FALSE(test::PosixFileExists(Path("B.TMP")));
    EXPECT_EQ(test::ReadFileText(Path("b.tmp")), "new");  // the new name as given
}

// Source and target differ only in case and so name one file. Deleting the target before the
// rename would destroy the source; the content must survive under the new spelling.
TEST_F(CheckedFilesTest, RenameFileReplaceOfTheSameFileKeepsIt) {
    test::WriteFileText(Path("layer1.tmp"), "keep");
    RenameFileReplace(Name("layer1.tmp"), Name("LAYER1.TMP"));
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadFileText(Path("LAYER1.TMP")), "keep");
}

TEST_F(CheckedFilesTest, RenameFileReplaceFailures) {
    RenameFileReplace(Name("Gone.TMP"), Name("X.TMP"));
    EXPECT_EQ(CalcErrorCode, 1006);
    EXPECT_EQ(Log(), "#0000 : \" -> ReNameFile(" + Name("Gone.TMP") + "," + Name("X.TMP") + ")\r\n");

    // A target that cannot be deleted: 1005 from the erase, then 1006.
    test::WriteFileText(Path(kEventLogFile), "");
    test::WriteFileText(Path("Src.TMP"), "s");
    test::WriteFileText(Path("Ro.TMP"), "r");
    // Being read-only keeps the target from being erased. The failed erase sets 1005, then the
    // failed rename overwrites it with 1006, so only the log shows both steps.
    ASSERT_EQ(platform::SetFileAttributes(Name("Ro.TMP"), platform::kAttrReadOnly), 0);
    RenameFileReplace(Name("Src.TMP"), Name("Ro.TMP"));
    EXPECT_EQ(CalcErrorCode, 1006);
    std::string log = Log();
    EXPECT_NE(log.find("\" -> Erase()"), std::string::npos);
    EXPECT_NE(log.find("\" -> ReNameFile("), std::string::npos);
    EXPECT_EQ(test::ReadFileText(Path("Ro.TMP")), "r");
}

// ---- Text files ---------------------------------------------------------------------------------

TEST_F(CheckedFilesTest, TextWrittenAndReadBack) {
    TFileVar w;
    AssignFileChecked(w, Name("T.TXT"));
    RewriteTextChecked(w);
    TextWriteLine(w, "erste");
    // TextWrite adds no line end, so this piece and the next call together form the single line
    // "zweite".
    TextWrite(w, "zwei");
    TextWriteLine(w, "te");
    CloseFileChecked(w);
    EXPECT_EQ(test::ReadFileText(Path("T.TXT")), "erste\r\nzweite\r\n");
    TFileVar r;
    AssignFileChecked(r, Name("T.TXT"));
    ASSERT_TRUE(ResetTextChecked(r));
    EXPECT_EQ(ReadLineChecked(r), "erste");
    EXPECT_FALSE(TextEof(r));
    EXPECT_EQ(ReadLineChecked(r), "zweite");
    EXPECT_TRUE(TextEof(r));
    CloseFileChecked(r);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(CheckedFilesTest, LineReadersAndTheirLineEnds) {
    // The text holds one of each line end: CR LF, LF alone and CR alone. The last line has none
    // and is still returned. When reading until CR, the LF after the first CR opens the second
    // line and is dropped there.
    const std::string text = "ab\r\ncd\nef\rgh";
    struct Case {
        int kind;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {"ab", "cd", "ef", "gh"}},  // CR LF, LF and CR each end a line
        {2, {"ab", "cd", "efgh"}},      // until LF, every CR dropped
        {1, {"ab", "cdef", "gh"}},      // until CR, every LF dropped
    };
    test::WriteFileText(Path("L.TXT"), text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TFileVar f;
        AssignFileChecked(f, Name("L.TXT"));
        ASSERT_TRUE(ResetTextChecked(f));
        std::vector<std::string> got;
        while (!TextEof(f)) got.push_back(ReadLineOfKind(f, c.kind));
        CloseFileChecked(f);
        EXPECT_EQ(got, c.lines);
    }
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(CheckedFilesTest, LineLengthLimits) {
    test::WriteFileText(Path("M.TXT"), "abcdef\r\nxy\r\n" + std::string(300, 'z') + "\n\x1A");
    TFileVar f;
    AssignFileChecked(f, Name("M.TXT"));
    ASSERT_TRUE(ResetTextChecked(f));
    // A limit passed by the caller cuts the line and skips the rest, so the next call starts at
    // "xy".
    EXPECT_EQ(ReadLineChecked(f, 3), "abc");  // the rest of the line is skipped
    EXPECT_EQ(ReadLineLf(f, 1), "x");
    // Without a limit of its own the call stops after 255 characters and leaves the rest in place:
    // the 300 characters arrive as 255 and then 45.
    EXPECT_EQ(ReadLineLf(f), std::string(255, 'z'));  // at most 255 characters are read
    EXPECT_EQ(ReadLineLf(f), std::string(45, 'z'));
    EXPECT_TRUE(TextEof(f));  // Ctrl-Z ends a text file
    CloseFileChecked(f);
}

TEST_F(CheckedFilesTest, TextFileNotOpenForThatDirection) {
    TFileVar f;
    AssignFileChecked(f, Name("W.TXT"));
    RewriteTextChecked(f);
    // The file is open, but for writing. That gives 104, not the 103 of a file that is not open,
    // while the code is 1007 as for other failed line reads.
    ReadLineChecked(f);
    EXPECT_EQ(CalcErrorCode, 1007);
    EXPECT_NE(Log().find("IOResult 104"), std::string::npos);
    CloseFileChecked(f);
}

// ---- Names -------------------------------------------------------------------------------------

TEST_F(CheckedFilesTest, BaseNames) {
    // The base runs from the last separator, a colon included, to the last dot after it. Without
    // such a dot the result is empty, not the whole name, and a dot in a folder name does not
    // count.
    struct Case {
        const char* name;
        const char* base;
    } cases[] = {
        {"C:\\ZEVO\\PROJECT\\Layer3.TMP", "Layer3"},
        {"/tmp/x/ZEVO.PAR", "ZEVO"},
        {"Schild.alt.SLD", "Schild.alt"},
        {"C:\\ZEVO\\Liesmich", ""},
        {"C:\\a.b\\Liesmich", ""},
        {"C:Name.TXT", "Name"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileBaseName(c.name), c.base) << c.name;
}

TEST_F(CheckedFilesTest, NameParts) {
    struct Case {
        const char* name;
        char part;
        const char* result;
    } cases[] = {
        {"C:\\ZEVO\\Layer3.TMP", 'D', "C:\\ZEVO\\"},  {"C:\\ZEVO\\Layer3.TMP", 'E', ".TMP"},
        {"C:\\ZEVO\\Layer3.TMP", 'N', "Layer3"},      {"Layer3.TMP", 'D', ""},
        {"C:\\ZEVO\\Liesmich", 'E', ""},              {"/tmp/a.b/c", 'E', ""},
        {"/tmp/a.b/c.d", 'D', "/tmp/a.b/"},           {"C:\\ZEVO\\Layer3.TMP", 'X', "unchanged"},
    };
    // The third argument comes back only for a part letter that is not known, here X. A known part
    // that the name lacks gives an empty text instead.
    for (const Case& c : cases) EXPECT_EQ(GetFileNamePart(c.name, c.part, "unchanged"), c.result) << c.name << c.part;
    EXPECT_EQ(GetFolderOf("PROJECT\\A.TMP"), "PROJECT\\");
    std::string folder, base, ext;
    // Each part is cut to the length given after it: 4 characters of the folder, 5 of the base,
    // and 4 of the extension with its dot counted.
    SplitFileName("C:\\ZEVO\\Langer Name.JPEG", folder, 4, base, 5, ext, 4);
    EXPECT_EQ(folder, "C:\\Z");
    EXPECT_EQ(base, "Lange");
    EXPECT_EQ(ext, ".JPE");
}

// Positions count from 1, and 0 is returned only for an empty text. A result of 1 does not say
// whether the character is there, so a caller must look at that position itself.
TEST_F(CheckedFilesTest, LastCharPosLooksDownToPositionTwo) {
    EXPECT_EQ(LastCharPos('.', ""), 0);
    EXPECT_EQ(LastCharPos('.', "a.b.c"), 4);
    EXPECT_EQ(LastCharPos('.', "abc"), 1);
    EXPECT_EQ(LastCharPos('.', ".bc"), 1);  // position 1 is not looked at
    EXPECT_EQ(LastCharPos('\\', "a\\"), 2);
}

TEST_F(CheckedFilesTest, SearchesAndFolders) {
    TSearchRec rec;
    // A search that finds nothing leaves the record closed, so the next step returns -1 and
    // closing it does no harm.
    EXPECT_EQ(FindFirstEntry(WorkFolder + "*.XYZ", platform::kAttrAnyFile, rec), platform::kErrFileNotFound);
    EXPECT_FALSE(rec.open);
    EXPECT_EQ(FindNextEntry(rec), -1);
    FindCloseEntry(rec);  // not open: nothing happens

    test::WriteFileText(Path("One.QQD"), "12345");
    ASSERT_EQ(FindFirstEntry(WorkFolder + "*.qqd", platform::kAttrAnyFile, rec), 0);
    EXPECT_EQ(rec.name, "One.QQD");
    EXPECT_EQ(rec.size, 5);
    EXPECT_EQ(FindNextEntry(rec), platform::kErrNoMoreFiles);
    FindCloseEntry(rec);
    EXPECT_FALSE(rec.open);

    // Both levels are missing, so the call has to create PROJECT before Sub.
    CreateFolderPath(WorkFolder + "PROJECT\\Sub");
    EXPECT_TRUE(FolderExists(WorkFolder + "project\\SUB"));
    EXPECT_FALSE(FileExistsPlain(WorkFolder + "PROJECT"));
    EXPECT_TRUE(FileExistsPlain(WorkFolder + "one.qqd"));
    EXPECT_FALSE(FileExistsPlain(""));
    // An empty name expands to the current folder with its closing separator, which is why names
    // can be appended to WorkFolder directly.
    EXPECT_EQ(ExpandPath(""), WorkFolder);
    EXPECT_EQ(ExpandPath("One.DAT"), WorkFolder + "One.DAT");
}

}  // namespace
}  // namespace zevo
