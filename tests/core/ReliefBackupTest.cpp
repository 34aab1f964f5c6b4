/*
 * Checks how the relief working file is saved into numbered undo backups, how redo backups are
 * brought back, and what stays on disk when the drive is full or a file operation fails. Free
 * space comes from a fake function that reads a global, so a test sets it by assignment before the
 * call. A save tests the space, shifts the undo files up by one and copies the relief into number
 * 0. Results are read from the folder, CalcErrorCode, the event log and the scripted message
 * boxes, whose answers are queued before the call that opens the box.
 */
#include "core/ProgramState.h"
#include "core/ReliefBackup.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

int64_t FreeSpace = 0;
int64_t FakeDiskFree(int16_t) { return FreeSpace; }

// The backups and the working file live in the test folder, the current folder.
class ReliefBackupTest : public test::ProgramFolderTest {
protected:
    // The log starts empty so that a later comparison with "" proves that nothing was reported.
    // The free space of 1,000,000,000 bytes is far above the largest file written here, so a
    // backup is refused only where a test lowers it. The fake is installed again for each test
    // because one of them replaces it with nullptr.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteFileText(Path(kEventLogFile), "");
        FreeSpace = 1'000'000'000;
        ReliefBackupDiskFreeTestSeam = FakeDiskFree;
    }
    // A fault that is still armed after a failed ASSERT must not hit the file work of the base
    // class or of the next test.
    void TearDown() override {
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }

    std::vector<uint8_t> Bytes(const std::string& name) { return test::ReadFileBytes(Path(name)); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) { test::WriteFileBytes(Path(name), bytes); }
    bool Exists(const std::string& name) { return test::PosixFileExists(Path(name)); }
    std::string Log() { return test::ReadFileText(Path(kEventLogFile)); }
};

// A relief file of n bytes whose contents tell the version apart.
std::vector<uint8_t> Relief(size_t n, uint8_t version) {
    std::vector<uint8_t> bytes(n);
    // Version 1 starts 31, 38, 45 and version 2 starts 62, 69, 76. The pattern repeats after 253
    // bytes, and 100000 leaves a remainder of 65 over 253, so a copy block that is skipped or
    // written twice shifts the pattern and fails the comparison.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + version * 31) % 253);
    return bytes;
}

TEST_F(ReliefBackupTest, BackupNamesAreLimitedToTheirRanges) {
    // Numbers outside the range are clamped, not rejected: undo runs from 0 to 4 and redo from 0
    // to 1. The last argument of BuildNumberedTempName is the upper limit, so 12 with limit 11
    // gives X11.TMP.
    const struct {
        std::string got;
        const char* want;
    } cases[] = {
        {ReliefUndoFileName(0), "RelSichU0.TMP"},  {ReliefUndoFileName(4), "RelSichU4.TMP"},
        {ReliefUndoFileName(-2), "RelSichU0.TMP"}, {ReliefUndoFileName(5), "RelSichU4.TMP"},
        {ReliefRedoFileName(1), "RelSichR1.TMP"},  {ReliefRedoFileName(2), "RelSichR1.TMP"},
        {ReliefRedoFileName(-1), "RelSichR0.TMP"}, {BuildNumberedTempName("X", 12, 11), "X11.TMP"},
        {BuildNumberedTempName("X", 0, 3), "X0.TMP"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(ReliefBackupTest, SixBackupsKeepTheNewestFive) {
    // The length changes with the version too, from 1001 to 1006 bytes, so a backup with the right
    // pattern but a wrong end is caught.
    for (uint8_t version = 1; version <= 6; ++version) {
        Write(ReliefFileName, Relief(1000 + version, version));
        SaveReliefUndo();
    }
    // Undo backup 0 is the newest: version 6; backup 4 is version 2; version 1 is gone.
    for (int16_t n = 0; n <= 4; ++n) {
        const auto version = static_cast<uint8_t>(6 - n);
        EXPECT_EQ(Bytes(ReliefUndoFileName(n)), Relief(1000 + version, version)) << n;
    }
    // The name is written out because ReliefUndoFileName(5) is clamped and would give the name of
    // backup 4, which does exist.
    EXPECT_FALSE(Exists("RelSichU5.TMP"));
    EXPECT_EQ(Bytes(ReliefFileName), Relief(1006, 6)) << "the working file is only read";
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ReliefBackupTest, TheFullDriveWarningFollowsTheLanguage) {
    Write(ReliefFileName, Relief(5000, 1));
    FreeSpace = 10;
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"EN", "Drive full - no backup made!"}, {"DE", "Laufwerk voll - keine Datensicherung!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        // Boxes add up over both languages, so the count is compared with the one before the call.
        const size_t shown = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        SaveReliefUndo();
        ASSERT_EQ(script::BoxesShown().size(), shown + 1);
        EXPECT_EQ(script::BoxesShown().back().text, c.text);
    }
}

TEST_F(ReliefBackupTest, BackupNeedsASizeBelowTheFreeSpace) {
    const auto relief = Relief(5000, 1);
    struct Case {
        const char* what;
        int64_t free;
        bool workFolderEmpty;
        bool taken;
    };
    // The relief has 5000 bytes and the comparison is strict: 5000 free bytes refuse the backup,
    // 5001 allow it. An unreadable drive (-1) is treated as full. With an empty WorkFolder the
    // fake's 0 does not matter, because GetWorkDriveFree then answers INT32_MAX.
    const Case cases[] = {
        {"size equals the free space", 5000, false, false},
        {"one byte more free", 5001, false, true},
        {"free space unreadable", -1, false, false},
        {"free space beyond 32 bits", 5'000'000'000LL, false, true},
        {"no work folder", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files are written anew for each case because a save moves undo backup 0 and deletes
        // the redo backups.
        Write(ReliefFileName, relief);
        Write("RelSichU0.TMP", {1, 2, 3});
        Write("RelSichR0.TMP", {4});
        Write("RelSichR1.TMP", {5});
        FreeSpace = c.free;
        // WorkFolder is program state used by other code, so it is put back right after the call
        // and before any check can leave the test.
        const std::string work = WorkFolder;
        if (c.workFolderEmpty) WorkFolder.clear();
        // Boxes of earlier cases must not count, since the checks below expect exactly one box at
        // index 0.
        script::Reset();
        script::SetScripted(true);
        // An answer is queued only for the cases that open a box, so none is left over for a later
        // case.
        if (!c.taken) script::PushBoxAnswer(platform::IDOK);
        SaveReliefUndo();
        WorkFolder = work;
        // The redo backups go either way.
        EXPECT_FALSE(Exists("RelSichR0.TMP"));
        EXPECT_FALSE(Exists("RelSichR1.TMP"));
        if (c.taken) {
            EXPECT_EQ(Bytes("RelSichU0.TMP"), relief);
            EXPECT_EQ(Bytes("RelSichU1.TMP"), std::vector<uint8_t>({1, 2, 3}));
            EXPECT_TRUE(script::BoxesShown().empty());
        } else {
            // The space is tested before the shift. The other way round, a refused backup would
            // already have moved number 0 to number 1 and left no newest backup.
            EXPECT_EQ(Bytes("RelSichU0.TMP"), std::vector<uint8_t>({1, 2, 3})) << "no shift without a copy";
            EXPECT_FALSE(Exists("RelSichU1.TMP"));
            ASSERT_EQ(script::BoxesShown().size(), 1u);
            EXPECT_EQ(script::BoxesShown()[0].text, "Laufwerk voll - keine Datensicherung!");
            EXPECT_EQ(script::BoxesShown()[0].caption, "ZEVO");
        }
        EXPECT_EQ(Bytes(ReliefFileName), relief);
        // Undo backup 1 of a successful case has to go, or the next refused case would find it and
        // fail its check that nothing was shifted.
        DeleteReliefBackups();
    }
}

TEST_F(ReliefBackupTest, WorkDriveFreeIsClampedTo32Bits) {
    // One byte above INT32_MAX is cut to INT32_MAX instead of wrapping to a negative number, while
    // -1 passes through as the mark for an unreadable drive.
    const struct {
        int64_t free;
        int32_t want;
    } cases[] = {{0, 0}, {123456, 123456}, {INT32_MAX, INT32_MAX}, {int64_t{INT32_MAX} + 1, INT32_MAX}, {-1, -1}};
    for (const auto& c : cases) {
        FreeSpace = c.free;
        EXPECT_EQ(GetWorkDriveFree(), c.want) << c.free;
    }
    // Without a work folder the answer is the largest value, although the fake would report a
    // failure.
    WorkFolder.clear();
    FreeSpace = -1;
    EXPECT_EQ(GetWorkDriveFree(), INT32_MAX);
    // The real file system of the work folder is readable.
    ReliefBackupDiskFreeTestSeam = nullptr;
    // The folder must be set again first, because an empty one would give INT32_MAX and the real
    // drive would not be tested.
    WorkFolder = Folder();
    EXPECT_GE(GetWorkDriveFree(), 0);
}

TEST_F(ReliefBackupTest, BlockCopyIsExactAcrossReadsOf100000Bytes) {
    // The sizes cover no data, one short block, exactly one block, exactly two blocks, and two
    // full blocks with a rest of 50001 bytes.
    for (size_t size : {size_t{0}, size_t{99999}, size_t{100000}, size_t{200000}, size_t{250001}}) {
        SCOPED_TRACE(size);
        const auto relief = Relief(size, 3);
        Write("Quelle.TMR", relief);
        // The old target is longer than any source, so bytes that survive behind the new end make
        // the comparison fail.
        Write("Ziel.TMP", Relief(300000, 4));
        EXPECT_TRUE(CopyFileInBlocks("Quelle.TMR", "Ziel.TMP"));
        EXPECT_EQ(Bytes("Ziel.TMP"), relief);
    }
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(Log(), "");
}

TEST_F(ReliefBackupTest, BlockCopyFailuresNeverLeaveACutCopy) {
    Write("Quelle.TMR", Relief(250001, 5));
    // A missing source leaves the target as it was, with the open failure reported.
    Write("Ziel.TMP", {7, 7});
    // The source has to be opened before the target is created, or the two old bytes of the target
    // would be lost.
    EXPECT_FALSE(CopyFileInBlocks("Fehlt.TMR", "Ziel.TMP"));
    EXPECT_EQ(CalcErrorCode, 1001);
    EXPECT_EQ(Bytes("Ziel.TMP"), std::vector<uint8_t>({7, 7}));
    EXPECT_NE(Log().find("Reset() Fehlt.TMR"), std::string::npos);

    struct Case {
        const char* what;
        platform::FileOp fault;
        int32_t code;
    };
    // 250001 bytes need three blocks, so a fault in the second one strikes when a first block of
    // 100000 bytes has already been copied. That partial target must be deleted, since a later
    // undo would take it for a whole relief.
    const Case cases[] = {{"second write fails (disk full)", platform::FileOp::Write, 1011},
                          {"second read fails", platform::FileOp::Read, 1011}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The code still holds 1001 from the missing source and would hide what this case reports.
        CalcErrorCode = 0;
        test::WriteFileText(Path(kEventLogFile), "");
        platform::InjectFault(c.fault, 2, platform::kErrDiskFull);
        EXPECT_FALSE(CopyFileInBlocks("Quelle.TMR", "Ziel.TMP"));
        platform::ClearFaults();
        EXPECT_EQ(CalcErrorCode, c.code);
        EXPECT_FALSE(Exists("Ziel.TMP"));
        EXPECT_NE(Log(), "");
    }
    EXPECT_EQ(Bytes("Quelle.TMR"), Relief(250001, 5));
}

TEST_F(ReliefBackupTest, ShiftsRenameExistingBackupsOnly) {
    Write("RelSichU0.TMP", {0});
    Write("RelSichU2.TMP", {2});
    Write("RelSichU4.TMP", {4});
    // The shift has to work from the highest number down. Going up, file 0 would become 1, then 2,
    // and end as 4, overwriting the other backups on its way.
    ShiftReliefUndoFiles();
    EXPECT_FALSE(Exists("RelSichU0.TMP"));
    EXPECT_EQ(Bytes("RelSichU1.TMP"), std::vector<uint8_t>({0}));
    EXPECT_FALSE(Exists("RelSichU2.TMP"));
    EXPECT_EQ(Bytes("RelSichU3.TMP"), std::vector<uint8_t>({2}));
    EXPECT_EQ(Bytes("RelSichU4.TMP"), std::vector<uint8_t>({4})) << "3 did not exist: 4 stays";
    // Now 1 becomes 2 and 3 becomes 4, which drops the old content of 4.
    ShiftReliefUndoFiles();
    EXPECT_EQ(Bytes("RelSichU2.TMP"), std::vector<uint8_t>({0}));
    EXPECT_EQ(Bytes("RelSichU4.TMP"), std::vector<uint8_t>({2})) << "3 replaced 4";

    Write("RelSichR0.TMP", {10});
    // Redo backups move down, from 1 to 0. Without a number 1 the shift must keep number 0, so
    // using up the last redo backup is the task of the caller.
    ShiftReliefRedoFiles();
    EXPECT_EQ(Bytes("RelSichR0.TMP"), std::vector<uint8_t>({10})) << "no redo backup 1: nothing moves";
    Write("RelSichR1.TMP", {11});
    ShiftReliefRedoFiles();
    EXPECT_EQ(Bytes("RelSichR0.TMP"), std::vector<uint8_t>({11}));
    EXPECT_FALSE(Exists("RelSichR1.TMP"));
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ReliefBackupTest, DeletingBackupsLeavesOtherFiles) {
    for (int16_t n = 0; n <= 4; ++n) Write(ReliefUndoFileName(n), {1});
    Write("RelSichR0.TMP", {1});
    Write("RelSichR1.TMP", {1});
    // Number 7 lies outside the range 0 to 4 and shows that files are deleted by their exact names
    // and not by a pattern.
    Write("RelSichU7.TMP", {1});
    Write(ReliefFileName, {1});
    DeleteReliefRedoFiles();
    EXPECT_FALSE(Exists("RelSichR0.TMP"));
    EXPECT_FALSE(Exists("RelSichR1.TMP"));
    EXPECT_TRUE(Exists("RelSichU0.TMP"));
    DeleteReliefBackups();
    for (int16_t n = 0; n <= 4; ++n) EXPECT_FALSE(Exists(ReliefUndoFileName(n))) << n;
    EXPECT_TRUE(Exists("RelSichU7.TMP"));
    EXPECT_TRUE(Exists(ReliefFileName));
    DeleteReliefBackups();  // nothing there: nothing reported
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(Log(), "");
}

TEST_F(ReliefBackupTest, RedoBringsBackTheReliefAndKeepsTheCurrentOneForUndo) {
    const auto current = Relief(150000, 1);
    const auto redo0 = Relief(120000, 2);
    const auto redo1 = Relief(90000, 3);
    Write(ReliefFileName, current);
    Write("RelSichU0.TMP", {0});
    Write("RelSichR0.TMP", redo0);
    Write("RelSichR1.TMP", redo1);
    // Traced: undo 0 becomes undo 1, the current relief becomes undo 0, redo 0 becomes the working
    // file and redo 1 becomes redo 0. The current relief must be saved before redo 0 replaces it.
    RestoreReliefRedo();
    EXPECT_EQ(Bytes(ReliefFileName), redo0);
    EXPECT_EQ(Bytes("RelSichU0.TMP"), current);
    EXPECT_EQ(Bytes("RelSichU1.TMP"), std::vector<uint8_t>({0}));
    EXPECT_EQ(Bytes("RelSichR0.TMP"), redo1);
    EXPECT_FALSE(Exists("RelSichR1.TMP"));
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(script::BoxesShown().empty());

    // Once more: redo backup 1 is gone, so redo backup 0 is used up.
    RestoreReliefRedo();
    EXPECT_EQ(Bytes(ReliefFileName), redo1);
    EXPECT_EQ(Bytes("RelSichU0.TMP"), redo0);
    EXPECT_EQ(Bytes("RelSichU1.TMP"), current);
    // The redo shift moves nothing when number 1 is missing, so number 0 has to be deleted
    // separately. Otherwise a third redo would bring the same relief back again.
    EXPECT_FALSE(Exists("RelSichR0.TMP"));
}

TEST_F(ReliefBackupTest, RedoWithoutRedoBackupZeroShowsMessage42AndChangesNothing) {
    const auto current = Relief(3000, 1);
    Write(ReliefFileName, current);
    Write("RelSichU0.TMP", {0});
    // Redo backup 1 exists without a 0. It must neither be restored nor moved down, so the test
    // for number 0 comes before any file is touched.
    Write("RelSichR1.TMP", {11});
    script::PushBoxAnswer(platform::IDOK);
    RestoreReliefRedo();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].caption, "Error");
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -40));
    EXPECT_EQ(Bytes(ReliefFileName), current);
    EXPECT_EQ(Bytes("RelSichU0.TMP"), std::vector<uint8_t>({0}));
    EXPECT_FALSE(Exists("RelSichU1.TMP"));
    EXPECT_EQ(Bytes("RelSichR1.TMP"), std::vector<uint8_t>({11}));
    EXPECT_FALSE(Exists("RelSichR0.TMP"));
}

}  // namespace
}  // namespace zevo
