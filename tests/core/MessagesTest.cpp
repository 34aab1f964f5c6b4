/*
 * Checks message texts read by number, the boxes and beeps that report them, and the text and
 * number routines next to them. The box tests queue scripted answers first, call the routine, then
 * inspect the recorded boxes, because outside crawl mode a box without a queued answer throws. The
 * tests also share global state: the open message file, the error codes, the work folder and the
 * once-per-command limit on file-error boxes. The fixture therefore resets the messages before and
 * after each test and starts with an empty event log.
 */
#include "core/Messages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Builds one record of 40 characters plus CR LF, 42 bytes in all. Shorter text is filled with
// blanks and longer text is cut at 40.
std::string Record(const std::string& text) {
    std::string r = text;
    r.resize(40, ' ');
    return r + "\r\n";
}

class MessagesTest : public test::ProgramFolderTest {
protected:
    // The base fixture goes first, because Path() is used here to empty the log. Tests that expect
    // Log() to be "" rely on that empty start.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetCheckedFiles();
        ResetMessages();
        test::WriteFileText(Path(kEventLogFile), "");
    }
    // Closes the message file before the base fixture takes its own setup down.
    void TearDown() override {
        ResetMessages();
        ProgramFolderTest::TearDown();
    }
    // Replaces the message file of the program folder with these records.
    void UseMessages(const std::vector<std::string>& texts) {
        // A text's index in the vector becomes its message number, since the records all have the
        // same length; the tests put "Null" at 0. An already open message file is not reopened
        // here, so call this before the first read or follow it with ResetMessages().
        std::string file;
        for (const std::string& t : texts) file += Record(t);
        test::WriteFileText(Path(kMessageFile), file);
    }
    std::string Log() { return test::ReadFileText(Path(kEventLogFile)); }
    // Needs at least one recorded box, because back() on an empty vector is undefined.
    const script::ShownBox& LastBox() { return script::BoxesShown().back(); }
};

// ---- Message file ---------------------------------------------------------------------------

TEST_F(MessagesTest, NegativeLengthTrimsAndPositiveLengthDoesNot) {
    // The sign of the length selects trimming and its size the width. "Fenster" has 7 characters,
    // so 39 gives 32 trailing blanks, -39 gives none, and 4 cuts the text to "Fens".
    UseMessages({"Null", "Fenster"});
    OpenMessageFile();
    EXPECT_EQ(GetMessageText(1, -39), "Fenster");
    EXPECT_EQ(GetMessageText(1, 39), "Fenster" + std::string(32, ' '));
    EXPECT_EQ(GetMessageText(1, 4), "Fens");
    EXPECT_EQ(ReadMessageRaw(1), "Fenster" + std::string(32, ' '));
    EXPECT_EQ(GetMessageTextSpaced(0, -39), " Null");
    EXPECT_EQ(CalcErrorCode, 0);
}

// Reads longer than a record's text (titles read at 49, warnings at 80, status lines at
// 255) give that message alone, never its CR LF and the messages after it.
TEST_F(MessagesTest, ALongReadStopsAtTheEndOfTheMessage) {
    // The first text has 23 characters, so the positive lengths expect 49 - 23 = 26, 80 - 23 = 57
    // and 40 - 23 = 17 blanks. The records after it are there to show up in the result if a read
    // runs on.
    UseMessages({"Anfahren und Eintauchen", "Tangential ein", "Tangential ein/aus", "3D entlang Kontur",
                 "3D tangential", "Seitenwinkel", "Eintauchwinkel"});
    OpenMessageFile();
    const struct {
        int16_t length;
        std::string text;
    } cases[] = {
        {-49, "Anfahren und Eintauchen"},
        {-80, "Anfahren und Eintauchen"},
        {-255, "Anfahren und Eintauchen"},
        {49, "Anfahren und Eintauchen" + std::string(26, ' ')},
        {80, "Anfahren und Eintauchen" + std::string(57, ' ')},
        {40, "Anfahren und Eintauchen" + std::string(17, ' ')},
    };
    for (const auto& c : cases) EXPECT_EQ(GetMessageText(0, c.length), c.text) << "length " << c.length;
    // The last record of the file reads whole, though the file ends before a long read would.
    EXPECT_EQ(GetMessageText(6, -80), "Eintauchwinkel");
    EXPECT_EQ(CalcErrorCode, 0);
}

// A number without a text is treated like a text of its own digits, so the same trimming, filling
// and cutting apply: width 39 adds 38 blanks to "2", and width 3 turns "4711" into "471".
TEST_F(MessagesTest, NumberWithoutATextShowsItsNumber) {
    UseMessages({"Null", "Eins", ""});
    OpenMessageFile();
    EXPECT_EQ(GetMessageText(4711, -39), "4711");  // beyond the end of the file
    EXPECT_EQ(GetMessageText(2, -39), "2");        // a blank record
    EXPECT_EQ(GetMessageText(2, 39), "2" + std::string(38, ' '));
    EXPECT_EQ(GetMessageText(4711, 3), "471");
    EXPECT_EQ(GetMessageText(-5, -39), "-5");
    // No failure of any kind: no code, no log line, no pending error, no box.
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(PendingIOError, 0);
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(script::BoxesShown().empty());
    // Reading past the end must not leave the file in a failed state that spoils later reads.
    EXPECT_EQ(GetMessageText(1, -39), "Eins");  // the file is still usable
}

// No OpenMessageFile() call is needed before a read: the first GetMessageText() opens the file,
// and it stays open until ResetMessages().
TEST_F(MessagesTest, TheMessageFileIsOpenedWhenFirstNeeded) {
    UseMessages({"Null", "Eins"});
    EXPECT_FALSE(MessageFile.IsOpen());
    EXPECT_EQ(GetMessageText(1, -39), "Eins");
    EXPECT_TRUE(MessageFile.IsOpen());
    ResetMessages();
    EXPECT_FALSE(MessageFile.IsOpen());
}

TEST_F(MessagesTest, MissingMessageFileGivesNumbersQuietlyButTheStartUpOpenReportsIt) {
    // Takes away the file before anything has opened it, so both ways of opening meet the same
    // missing file. The implicit one falls back to the number, the explicit one sets
    // CalcErrorCode.
    std::remove(Path(kMessageFile).c_str());
    EXPECT_EQ(GetMessageText(42, -39), "42");
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(PendingIOError, 0);
    OpenMessageFile();
    EXPECT_EQ(CalcErrorCode, 1001);
}

// The working copy in WorkFolder is read, which the language switch replaces; the
// program folder's file is the one the installation brought.
TEST_F(MessagesTest, MessageFileIsTheWorkingCopyInTheWorkFolder) {
    UseMessages({"Null", "Programm"});
    ASSERT_EQ(platform::CreateFolder(WorkFolder + "Work"), 0);
    test::WriteFileText(Path("Work/") + kMessageFile, Record("Null") + Record("Arbeit"));
    // The folder has to change before the first read, because that read decides which file is
    // opened and kept open. Different texts in the two files show which one was used.
    WorkFolder += "Work\\";
    EXPECT_EQ(GetMessageText(1, -39), "Arbeit");
}

// ---- The data files the build makes -----------------------------------------------------------

TEST_F(MessagesTest, BuiltMessageFilesHaveTheRecordLayout) {
    for (const char* name : {"ZEVO.TX0", "ZEVO_EN.TX0"}) {
        SCOPED_TRACE(name);
        std::string file = test::ReadFileText(Path(name));
        ASSERT_FALSE(file.empty());
        // A whole number of records is the condition for the loop below, which steps from record
        // start to record start and reads offsets 39 to 41 of each.
        ASSERT_EQ(file.size() % kMessageRecordSize, 0u);
        for (size_t at = 0; at < file.size(); at += kMessageRecordSize) {
            EXPECT_EQ(file.substr(at + 40, 2), "\r\n") << "record " << at / kMessageRecordSize;
            // With a blank in the 40th place, a read at 39 characters loses nothing of the text.
            EXPECT_EQ(file[at + 39], ' ') << "record " << at / kMessageRecordSize;  // at most 39 characters
        }
    }
    // Equal sizes mean equal record counts, so a message number that exists in one language also
    // exists in the other.
    EXPECT_EQ(test::ReadFileText(Path("ZEVO.TX0")).size(), test::ReadFileText(Path("ZEVO_EN.TX0")).size());
}

TEST_F(MessagesTest, BuiltMessageFilesHoldTheTextsTheCoreAsksFor) {
    const int numbers[] = {1, 3, 6, 7, 8, 29, 42, 100, 101, 598, 609, 1031, 1034, 1091, 1493, 2731, 3129, 3130, 3723};
    const std::string german = test::ReadFileText(Path("ZEVO.TX0"));
    for (const char* name : {"ZEVO.TX0", "ZEVO_EN.TX0"}) {
        // Closes the file of the previous pass, so that the next read opens the one written below
        // instead of continuing with the old language.
        ResetMessages();
        test::WriteFileText(Path(kMessageFile), test::ReadFileText(Path(name)));
        for (int n : numbers) {
            std::string text = GetMessageText(static_cast<int16_t>(n), -39);
            // A missing or blank record comes back as its own number, so any other result proves
            // that there is a text.
            EXPECT_NE(text, std::to_string(n)) << name << " message " << n;
        }
    }
    // The last pass left the English texts in place, so the German ones are put back before the
    // code page check.
    test::WriteFileText(Path(kMessageFile), german);
    ResetMessages();
    // German texts are in the DOS code page: message 598 is "Öffnen".
    EXPECT_EQ(GetMessageText(598, -29), "\x99" "ffnen");
}

// ---- Boxes --------------------------------------------------------------------------------------

TEST_F(MessagesTest, FileErrorBoxesShowTheNumber) {
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    // File errors are numbered from 10000 up, and the box shows the rest: 11001 gives 1001, and
    // 10005 gives 5, filled with blanks to three places.
    ShowErrorMessage(11001);
    EXPECT_EQ(LastBox().caption, "Error");
    EXPECT_EQ(LastBox().text, " File-Error IOResult=1001");
    // 0x1030 is MB_SYSTEMMODAL (0x1000) plus the exclamation icon (0x30).
    EXPECT_EQ(LastBox().flags, 0x1030u);
    // Starts a new command. Without it the second file error would go to the log and LastBox()
    // would still be the first box.
    BeginCommandMessages();
    ShowErrorMessage(10005);
    EXPECT_EQ(LastBox().text, " File-Error IOResult=  5");
    EXPECT_EQ(CalcErrorCode, 0);
}

// One file-error box per command: later ones of the same command go to the event log;
// other errors and the next command show their boxes.
TEST_F(MessagesTest, OnlyTheFirstFileErrorBoxOfACommandIsShown) {
    // Only three boxes are expected to use an answer: the write error, 4711, and the 11011 of the
    // second command.
    for (int i = 0; i < 4; ++i) script::PushBoxAnswer(platform::IDOK);
    BeginCommandMessages();
    ShowErrorMessage(kMsgWriteError);
    ShowErrorMessage(11011);
    ShowErrorMessage(kMsgNoDiskRoom);
    // A suppressed box returns false, although the queued IDOK would have made a shown one return
    // true.
    EXPECT_FALSE(ShowFileErrorBox("Parameterdatei nicht gesichert!", true));
    ShowErrorMessage(4711);  // not a file error
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[1].text, "4711");
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("Meldung nicht gezeigt:  File-Error IOResult=1011"), std::string::npos) << log;
    EXPECT_NE(log.find("Meldung nicht gezeigt: Parameterdatei nicht gesichert!"), std::string::npos) << log;
    BeginCommandMessages();
    ShowErrorMessage(11011);
    EXPECT_EQ(script::BoxesShown().size(), 3u);
}

TEST_F(MessagesTest, ErrorBoxOfAMessageNumber) {
    // The literal is split because "b" is a hex digit and would lengthen the \x81 escape.
    UseMessages({"Null", "Fehler \x81" "berall"});  // DOS "ü"
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    ShowErrorMessage(1);
    EXPECT_EQ(LastBox().text, "Fehler \xFC" "berall");  // Windows code page
    ShowErrorMessage(4711);
    EXPECT_EQ(LastBox().text, "4711");
    EXPECT_EQ(CalcErrorCode, 0);
}

// Follows the text and flags of each kind of box. 0x1034 is the warning's 0x1030 plus MB_YESNO
// (4). ShowWarning turns DOS 0x84 into Windows 0xE4, while ShowWarningPChar leaves the byte alone,
// so its callers must already hold Windows text.
TEST_F(MessagesTest, QuestionsAndWarnings) {
    UseMessages({"Null", "Wirklich?"});
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_TRUE(AskYesNo("Weiter?"));
    EXPECT_EQ(LastBox().caption, "ZEVO");
    EXPECT_EQ(LastBox().flags, 0x1034u);
    EXPECT_EQ(LastBox().text, "Weiter?");
    script::PushBoxAnswer(platform::IDNO);
    EXPECT_FALSE(AskYesNoMessage(1));
    EXPECT_EQ(LastBox().text, "Wirklich?");
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_TRUE(AskYesNoTwoLines("eins", "zwei"));
    EXPECT_EQ(LastBox().text, "eins\r\nzwei");
    script::PushBoxAnswer(platform::IDOK);
    ShowWarning("Achtung \x84");
    EXPECT_EQ(LastBox().caption, "ZEVO");
    EXPECT_EQ(LastBox().flags, 0x1030u);
    EXPECT_EQ(LastBox().text, "Achtung \xE4");
    script::PushBoxAnswer(platform::IDOK);
    ShowWarningPChar("Achtung \x84");  // passed unconverted
    EXPECT_EQ(LastBox().text, "Achtung \x84");
}

// Reduces the button codes to a yes or no: OK, Abort, Ignore and Yes count as true; Cancel, No and
// Retry as false. The script returns the queued code even if the box has no such button, so one
// box type covers them all.
TEST_F(MessagesTest, BoxResults) {
    struct Case {
        int answer;
        bool result;
    } cases[] = {{platform::IDOK, true},     {platform::IDABORT, true}, {platform::IDIGNORE, true},
                 {platform::IDYES, true},    {platform::IDCANCEL, false}, {platform::IDNO, false},
                 {platform::IDRETRY, false}};
    for (const Case& c : cases) {
        script::PushBoxAnswer(c.answer);
        EXPECT_EQ(ShowMessageBox("C", "T", MB_OKCANCEL), c.result) << c.answer;
        // ShowMessageBox adds 0x1030 to the type it is given, here MB_OKCANCEL (1).
        EXPECT_EQ(LastBox().flags, 0x1031u);
    }
}

TEST_F(MessagesTest, BoxWithoutAScriptedAnswerEndsTheTest) {
    EXPECT_THROW(ShowError("x"), script::ScriptExhausted);
}

// In crawl mode a box with no answer queued takes the answer of its close button, or the
// answer given for its text, a queued answer still wins, and the dialogs, forms, the editor
// and printing are cancelled; out of crawl mode the same box ends the test again.
TEST_F(MessagesTest, CrawlModeClosesWhatHasNoAnswerQueued) {
    script::SetCrawl([] {});
    struct Case {
        uint32_t type;
        int closed;
    };
    const Case cases[] = {{platform::MB_OK, platform::IDOK},
                          {platform::MB_OKCANCEL, platform::IDCANCEL},
                          {platform::MB_ABORTRETRYIGNORE, platform::IDABORT},
                          {platform::MB_YESNOCANCEL, platform::IDCANCEL},
                          {platform::MB_YESNO, platform::IDNO},
                          {platform::MB_RETRYCANCEL, platform::IDCANCEL}};
    // Calls the platform box directly, because ShowMessageBox would reduce the button code to a
    // bool.
    for (const Case& c : cases) EXPECT_EQ(platform::MessageBox("C", "T", c.type), c.closed) << c.type;
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_EQ(platform::MessageBox("C", "T", platform::MB_YESNO), platform::IDYES);
    // This answer is tied to the text and is not used up like a queued one: "Stop?" gets Yes,
    // while "Stop" does not match and falls back to No.
    script::AnswerBoxesShowing("Stop?", platform::IDYES);
    EXPECT_EQ(platform::MessageBox("C", "Stop?", platform::MB_YESNO), platform::IDYES);
    EXPECT_EQ(platform::MessageBox("C", "Stop", platform::MB_YESNO), platform::IDNO);
    // Queues the opposite of the answer set for this text, so the result shows which of the two
    // has priority.
    script::PushBoxAnswer(platform::IDNO);
    EXPECT_EQ(platform::MessageBox("C", "Stop?", platform::MB_YESNO), platform::IDNO);
    EXPECT_EQ(script::PopFileDialogAction("open").kind, script::FileDialogAction::Kind::Cancel);
    EXPECT_FALSE(script::PopFormAnswer("note").ok);
    EXPECT_EQ(script::PopEditorStep("editor").kind, script::EditorStep::Kind::Close);
    EXPECT_EQ(script::PopPrintAnswer("print"), "");
    // Leaves crawl mode, after which unanswered boxes and dialogs throw again.
    script::SetCrawl(nullptr);
    EXPECT_THROW(platform::MessageBox("C", "T", platform::MB_YESNO), script::ScriptExhausted);
    EXPECT_THROW(script::PopFileDialogAction("open"), script::ScriptExhausted);
}

TEST_F(MessagesTest, BeepKinds) {
    // The position in the expected list is the kind less one: kind 2 gives 0x40 and kind 5 gives
    // 0x10. Kinds 1 and 7 give the same sound.
    for (int kind : {1, 2, 3, 4, 5, 6, 7}) BeepKind(kind);
    EXPECT_EQ(script::BeepsHeard(), (std::vector<uint32_t>{0xFFFF, 0x40, 0, 0x30, 0x10, 0x20, 0xFFFF}));
}

// ---- Text routines ----------------------------------------------------------------------------

TEST_F(MessagesTest, BlanksAndPadding) {
    EXPECT_EQ(MakeBlanks(3), "   ");
    EXPECT_EQ(MakeBlanks(0), "");
    EXPECT_EQ(TrimLeading("   ab c "), "ab c ");
    EXPECT_EQ(TrimLeading("   "), "");
    std::string t = "   ab  ";
    TrimTrailingBlanks(t);
    EXPECT_EQ(t, "   ab");
    // Positions count from 1, so 19 is the "X". It and everything after it are cut, then the five
    // blanks before it are trimmed. Text shorter than the position stays whole.
    std::string caption = "Datei oeffnen     X  1234";
    TrimTrailingFrom(caption, 19);
    EXPECT_EQ(caption, "Datei oeffnen");
    std::string shortText = "ab";
    TrimTrailingFrom(shortText, 19);
    EXPECT_EQ(shortText, "ab");
    // Padding only fills up; text already longer than the width is returned uncut.
    EXPECT_EQ(PadRight("abcde", 3), "abcde");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadLeft("7", 3), "  7");
    EXPECT_EQ(PadLeft("1234", 3), "1234");
}

TEST_F(MessagesTest, UpperCaseGermanTouchesOnlyWindowsUmlauts) {
    // E4, F6 and FC are the Windows umlauts and 84, 94 and 81 the DOS ones. DOS text therefore has
    // to be converted before upper-casing, or its umlauts stay small. DF, the sharp s, is left as
    // it is.
    std::string s = "abz\xE4\xF6\xFC\x84\x94\x81\xDF!";
    UpperCaseGerman(s);
    EXPECT_EQ(s, "ABZ\xC4\xD6\xDC\x84\x94\x81\xDF!");
}

TEST_F(MessagesTest, TextBufferKeepsRoomForItsZero) {
    char buffer[kTextBufferSize];
    // The filler makes sure that a zero found later was written by the routine and was not there
    // by chance.
    std::memset(buffer, 'q', sizeof buffer);
    uint16_t length = 1020;
    // Of the ten characters only three fit, as 1020 + 3 = 1023 and the last byte is kept for the
    // zero. The rest is dropped without an error, and a further append changes nothing.
    AppendToTextBuffer(buffer, length, "0123456789");
    EXPECT_EQ(length, 1023);
    EXPECT_EQ(std::string(buffer + 1020, 3), "012");
    EXPECT_EQ(buffer[1023], '\0');
    AppendToTextBuffer(buffer, length, "more");
    EXPECT_EQ(length, 1023);
    // Setting the length to 0 reuses the buffer. The zero after "ab" has to be written anew, or
    // the old contents would follow.
    length = 0;
    AppendToTextBuffer(buffer, length, "ab");
    EXPECT_EQ(std::string(buffer), "ab");
}

TEST_F(MessagesTest, SubstringsAndLengths) {
    // Positions count from 1, and 0 is taken as 1. A count past the end gives what is there; a
    // start past the end or a negative count gives an empty string.
    EXPECT_EQ(CopySubString("abcdef", 2, 3), "bcd");
    EXPECT_EQ(CopySubString("abcdef", 5, 10), "ef");
    EXPECT_EQ(CopySubString("abcdef", 7, 1), "");
    EXPECT_EQ(CopySubString("abcdef", 0, 2), "ab");
    EXPECT_EQ(CopySubString("abcdef", 2, -1), "");
    std::string s = "abcdef";
    SetStringLength(s, 2);
    EXPECT_EQ(s, "ab");
    // Growing again adds blanks; the characters cut off before do not come back.
    SetStringLength(s, 4);
    EXPECT_EQ(s, "ab  ");
}

TEST_F(MessagesTest, TruncateToWidthInTheLabelFont) {
    // The window and then the graphics context are set up before any text is measured.
    CreateMainWindow(WS_MAXIMIZE, 1);
    OpenGraphicsContext();
    // Taking the limit from the font itself keeps the test independent of the real glyph sizes. It
    // also shows that text exactly as wide as the limit still fits.
    const int w = GetLabelTextWidth("Abc");
    ASSERT_GT(w, 0);
    std::string text = "AbcDEFGH";
    EXPECT_EQ(TruncateToWidth(text, w), "Abc");
    EXPECT_EQ(text, "Abc");
    std::string left = "DEFGHAbc";
    // Cuts from the front and keeps the end of the text, the mirror image of TruncateToWidth.
    EXPECT_EQ(TruncateLeftToWidth(left, w), "Abc");
    std::string none = "Abc";
    EXPECT_EQ(TruncateToWidth(none, 0), "");
    CloseGraphicsContext();
}

// ---- Numbers ------------------------------------------------------------------------------------

TEST_F(MessagesTest, ParseIntegerCases) {
    // The error is 0 or the position, counted from 1, of the character that stopped the parse, and
    // the value holds what was read up to there: "12a" gives 12 and 3. Only blanks gives 4, one
    // past the end. In "2147483648" the tenth digit would overflow, so the first nine remain.
    // "$FFFFFFFF" fills all 32 bits and reads as -1.
    struct Case {
        const char* text;
        int32_t value;
        int error;
    } cases[] = {
        {"123", 123, 0},         {"  -45", -45, 0},      {"+7", 7, 0},          {"12a", 12, 3},
        {"", 0, 1},              {"   ", 0, 4},          {"$1F", 31, 0},        {"0x10", 16, 0},
        {"2147483647", 2147483647, 0}, {"-2147483648", INT32_MIN, 0}, {"2147483648", 214748364, 10},
        {"12 ", 12, 3},          {"$FFFFFFFF", -1, 0},
    };
    for (const Case& c : cases) {
        int error = -1;
        EXPECT_EQ(ParseInteger(c.text, error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(MessagesTest, ParseFloatCases) {
    // Errors are positions here too, with the part before them as the value: "1.2.3" stops at the
    // second point with 1.2 and 4. Only the point is a decimal sign, so "12,5" stops at the comma
    // with 12 and 3.
    struct Case {
        const char* text;
        float value;
        int error;
    } cases[] = {
        {"12.5", 12.5f, 0}, {"-0.25", -0.25f, 0}, {"1e3", 1000.0f, 0}, {"2.5E-1", 0.25f, 0}, {"1.", 1.0f, 0},
        {".5", 0.5f, 0},    {" 3", 3.0f, 0},      {"1.2.3", 1.2f, 4},  {"1e", 1.0f, 3},     {"abc", 0.0f, 1},
        {"", 0.0f, 1},      {"12,5", 12.0f, 3},   {"+4", 4.0f, 0},     {"-", 0.0f, 2},
    };
    for (const Case& c : cases) {
        int error = -1;
        EXPECT_FLOAT_EQ(ParseFloat(c.text, error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(MessagesTest, NumberEntryCases) {
    // Unlike ParseFloat, an entry may use a decimal comma and operators, with x for times and :
    // for divided by. W before a number turns degrees into arc length: 40 * pi * 90 / 360 =
    // 31.4159. Error 255 means that no number was found. For a bad number the error is the
    // position within that number, so "5+1.2.3" gives 4, not 6.
    struct Case {
        const char* text;
        float diameter;
        float value;
        int16_t error;
    } cases[] = {
        {"12,5", 0, 12.5f, 0},
        {"3+4*2", 0, 14.0f, 0},  // strictly left to right
        {"-5", 0, -5.0f, 0},
        {"10/4", 0, 2.5f, 0},
        {"12 mm", 0, 0.0f, 255},  // the blank throws the 12 away and no number follows
        {"", 0, 0.0f, 255},
        {"W90", 40, 31.4159265f, 0},
        {"90W", 40, 90.0f, 0},
        {"2*-3", 0, -1.0f, 0},  // the later of two operators counts
        {"6x7", 0, 42.0f, 0},
        {"9:3", 0, 3.0f, 0},
        {"1.5e2", 0, 150.0f, 0},
        {"1.2.3", 0, 0.0f, 4},
        {"5+1.2.3", 0, 5.0f, 4},  // the bad number is not applied
        {"w90", -40, 31.4159265f, 0},  // the diameter counts without its sign
        {"8/0", 0, 8.0f, 3},      // dividing by zero is an error, the result stays
    };
    for (const Case& c : cases) {
        // The diameter is a global that the W entries read, so it is set before every evaluation.
        RotaryAxisDiameter = c.diameter;
        int16_t error = -1;
        float v = EvaluateNumberEntry(c.text, error);
        EXPECT_NEAR(v, c.value, 1e-4) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(MessagesTest, NumbersDoNotDependOnTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copies the name, because a later setlocale() call may overwrite the string that the pointer
    // refers to.
    std::string keep = previous ? previous : "C";
    // A failed setlocale() leaves the locale unchanged, so the skip has nothing to restore. In a
    // German locale the C library expects a decimal comma and would stop "12.5" at the point.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE")) GTEST_SKIP() << "no German locale";
    int error = -1;
    EXPECT_FLOAT_EQ(ParseFloat("12.5", error), 12.5f);
    EXPECT_EQ(error, 0);
    int16_t e16 = -1;
    EXPECT_FLOAT_EQ(EvaluateNumberEntry("12,5", e16), 12.5f);
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above are EXPECT, not ASSERT, so a failed one still reaches this line.
    std::setlocale(LC_ALL, keep.c_str());
}

}  // namespace
}  // namespace zevo
