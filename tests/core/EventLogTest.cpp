/*
 * Pins the exact bytes the event log holds after lines are appended, cut, timed or marked as
 * cancelled. A test seeds the log in its program folder with SetLog, calls the logger and compares
 * the whole text that Log reads back, so line ends count too. The seeding matters, because the
 * logger does not create a log that is absent. CalcErrorCode and PendingIOError are globals, and
 * several tests load them first to show whether a call keeps or clears them.
 */
#include "core/EventLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/TimeFormat.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class EventLogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetCheckedFiles();
        // Reset here and again in TearDown, since TimedLine fixes the clock and the test after it
        // needs the system time.
        ResetTimeFormat();
    }
    void TearDown() override {
        ResetTimeFormat();
        ProgramFolderTest::TearDown();
    }
    std::string Log() { return test::ReadFileText(Path(kEventLogFile)); }
    void SetLog(const std::string& text) { test::WriteFileText(Path(kEventLogFile), text); }
};

TEST_F(EventLogTest, LineIsAppendedExactly) {
    SetLog("#0001 : start\r\n");
    WriteEventLog(7, "x");
    EXPECT_EQ(Log(), "#0001 : start\r\n#0007 : x\r\n");
}

TEST_F(EventLogTest, CodesTakeFourDigitsOrFive) {
    struct Case {
        uint16_t code;
        // Four digits are a minimum width: 701 is padded to #0701, while 10000 keeps its five.
        const char* key;
    } cases[] = {{0, "#0000"}, {7, "#0007"}, {701, "#0701"}, {9999, "#9999"}, {10000, "#10000"}, {12345, "#12345"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatLogCode(c.code), c.key);
        SetLog("");
        WriteEventLog(c.code, "t");
        EXPECT_EQ(Log(), std::string(c.key) + " : t\r\n");
    }
}

TEST_F(EventLogTest, LongLineIsCutButKeepsItsEnd) {
    SetLog("");
    WriteEventLog(1, std::string(250, 'a'));
    WriteEventLog(2, "next");
    std::string log = Log();
    // The + 2 takes CR LF into the line: 8 bytes of key, 245 of text and 2 of line end make 255.
    std::string first = log.substr(0, log.find("\r\n") + 2);
    EXPECT_EQ(first.size(), kMaxLogLine);
    EXPECT_EQ(first, "#0001 : " + std::string(245, 'a') + "\r\n");
    EXPECT_EQ(log.substr(first.size()), "#0002 : next\r\n");
    // A text that fits stays whole.
    SetLog("");
    WriteEventLog(1, std::string(245, 'b'));
    EXPECT_EQ(Log(), "#0001 : " + std::string(245, 'b') + "\r\n");
}

TEST_F(EventLogTest, MissingLogIsNotCreatedAndChangesNothing) {
    std::remove(Path(kEventLogFile).c_str());
    // Both values must survive, so a log that cannot be opened leaves no trace in the caller's
    // error state.
    CalcErrorCode = 1004;
    PendingIOError = 0;
    WriteEventLog(0, "lost");
    EXPECT_FALSE(test::PosixFileExists(Path(kEventLogFile)));
    EXPECT_EQ(CalcErrorCode, 1004);
    EXPECT_EQ(PendingIOError, 0);
    MarkLogEntryCancelled(701);
    EXPECT_FALSE(test::PosixFileExists(Path(kEventLogFile)));
}

TEST_F(EventLogTest, WriteProtectedLogDropsLines) {
    SetLog("#0001 : a\r\n");
    ASSERT_EQ(platform::SetFileAttributes(WorkFolder + kEventLogFile, platform::kAttrReadOnly), 0);
    PendingIOError = 0;
    WriteEventLog(0, "lost");
    EXPECT_EQ(PendingIOError, 0);
    ASSERT_EQ(platform::SetFileAttributes(WorkFolder + kEventLogFile, 0), 0);
    EXPECT_EQ(Log(), "#0001 : a\r\n");
}

TEST_F(EventLogTest, TheCallersCodeIsKept) {
    SetLog("");
    CalcErrorCode = 1011;
    WriteEventLog(0, "x");
    EXPECT_EQ(CalcErrorCode, 1011);
}

TEST_F(EventLogTest, TimedLine) {
    SetFixedClock({2007, 3, 1, 9, 5, 3, 0});
    EXPECT_EQ(FormatTimeNow(), "09:05:03 h ");
    EXPECT_EQ(FormatDateToday(), "01.03.07  ");
    SetLog("");
    WriteEventLogTimed("Ende: ");
    // The two blanks before the date are the text's own and one added; the date brings its two
    // trailing blanks along.
    EXPECT_EQ(Log(), "#0000 : Ende:  01.03.07  09:05:03 h \r\n");
    SetFixedClock({2010, 12, 31, 23, 59, 58, 999});
    EXPECT_EQ(FormatDateToday(), "31.12.10  ");
    EXPECT_EQ(FormatTimeNow(), "23:59:58 h ");
}

TEST_F(EventLogTest, SystemClockGivesTheSameShapes) {
    std::string t = FormatTimeNow();
    std::string d = FormatDateToday();
    // Eight characters of time and three of " h "; the date has eight and two blanks.
    ASSERT_EQ(t.size(), 11u);
    EXPECT_EQ(t.substr(8), " h ");
    EXPECT_EQ(t[2], ':');
    ASSERT_EQ(d.size(), 10u);
    EXPECT_EQ(d[2], '.');
    EXPECT_EQ(d.substr(8), "  ");
}

TEST_F(EventLogTest, CancelledCommandIsMarkedOnce) {
    const std::string before = "#0000 : Start: 01.03.07  09:00:00 h \r\n";
    SetLog(before + "#0701 : 09:05:03 h Fraesen\r\n");
    // Unlike WriteEventLog, marking clears this code: 5 goes in and 0 comes out.
    CalcErrorCode = 5;
    MarkLogEntryCancelled(701);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(Log(), before + "#0701 : 09:05:03 h Fraesen : AbbruchEsc\r\n");
    MarkLogEntryCancelled(701);
    EXPECT_EQ(Log(), before + "#0701 : 09:05:03 h Fraesen : AbbruchEsc\r\n");
}

TEST_F(EventLogTest, KeyOutsideTheLastEightyBytesChangesNothing) {
    // The entry is followed by 92 bytes, which puts its key outside the 80 that are searched.
    const std::string log = "#0701 : Fraesen\r\n" + std::string(90, 'x') + "\r\n";
    SetLog(log);
    MarkLogEntryCancelled(701);
    EXPECT_EQ(Log(), log);
    SetLog("#0702 : other\r\n");
    MarkLogEntryCancelled(701);
    EXPECT_EQ(Log(), "#0702 : other\r\n");
}

TEST_F(EventLogTest, MarkedEntryKeepsItsLineEnd) {
    // An entry of 75 bytes: the mark is cut so that CR LF still ends the line.
    const std::string entry = "#0701 : " + std::string(65, 'c') + "\r\n";
    ASSERT_EQ(entry.size(), 75u);
    SetLog(entry);
    MarkLogEntryCancelled(701);
    std::string log = Log();
    // 73 bytes of the entry, 5 of the shortened mark and 2 of line end give exactly 80.
    EXPECT_EQ(log.size(), 80u);
    EXPECT_EQ(log.substr(0, 73), entry.substr(0, 73));
    EXPECT_EQ(log.substr(73), " : Ab\r\n");
}

}  // namespace
}  // namespace zevo
