/*
 * Checks the operations on relief files on disk: choosing a height step, rescaling and updating
 * the raw range, judging whether the working file is usable, and the backup, restore and copy
 * functions around it. The functions work on fixed file names in the current folder, so a test
 * first writes the file, then calls the function and compares the bytes that are left. Many checks
 * compare whole files, because leaving a sound relief untouched matters as much as correcting a
 * bad one. Message boxes are scripted, and their answers are queued before the call.
 */
#include "core/ReliefWorkFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefWorkFilesTest : public test::ProgramFolderTest {
protected:
    // The sanity check writes to the event log, so the log has to exist and be empty before a test
    // searches it.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteFileText(Path(kEventLogFile), "");
    }
    void TearDown() override {
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }
    bool Exists(const std::string& name) { return test::PosixFileExists(Path(name)); }
    std::vector<uint8_t> Bytes(const std::string& name) { return test::ReadFileBytes(Path(name)); }
};

TEST_F(ReliefWorkFilesTest, PickZStepTakesTheFirstThresholdNotBelowTheSpan) {
    const struct {
        float span, step;
    } cases[] = {{3.0f, 0.0001f},   {3.0001f, 0.0002f}, {-5.0f, 0.0001f}, {20.0f, 0.0007f}, {30.0f, 0.001f},
                 {31.0f, 0.0015f},  {600.0f, 0.02f},    {1000.0f, 0.05f}, {3000.0f, 0.1f},  {6000.0f, 0.2f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0001f}};
    // In the cases from 3 up, the span divided by the step stays at or below 30000, so it fits a
    // 16-bit raw range: 3 / 0.0001 and 600 / 0.02 both give 30000. A value just above a threshold
    // takes the next step. Negative spans and NaN get the smallest step.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(PickZStep(c.span), c.step) << c.span;
}

TEST_F(ReliefWorkFilesTest, NormalizeRescalesASpanAbove32767AndKeepsTheHeights) {
    TReliefHeader h = test::Relief16Header(2, 3, -20000, 20000);
    h.ZStep = 0.001f;
    h.OriginZ = 1.0f;
    // The cell -32767 is the empty mark and lies below the minimum of -20000 named in the header.
    const std::vector<int16_t> cells{-20000, 0, 20000, 10000, -32767, 5};
    test::WriteReliefFile(Path("r.TMR"), h, cells);
    // The span of 40000 steps is mapped to 0 to 32767. The step grows to 40 / 32767, about
    // 0.00122, and the origin moves to -20 + 1 = -19, the height of the lowest cell. Raw 20000
    // becomes 32767, which again gives a height of 21.
    NormalizeReliefRange("r.TMR");
    const TReliefHeader got = test::ReadHeaderBytes(Path("r.TMR"));
    EXPECT_EQ(+got.MinRaw, 0);
    EXPECT_EQ(+got.MaxRaw, 32767);
    EXPECT_FLOAT_EQ(+got.ZStep, 40000 * 0.001f / 32767);
    EXPECT_FLOAT_EQ(+got.OriginZ, -20000 * 0.001f + 1.0f);
    const std::vector<int16_t> now = test::ReadReliefCells(Path("r.TMR"));
    ASSERT_EQ(now.size(), cells.size());
    EXPECT_EQ(now[0], 0);
    EXPECT_EQ(now[2], 32767);
    // Heights stay within one new step; the empty cell becomes a low ordinary cell.
    for (size_t i : {0u, 1u, 2u, 3u, 5u})
        EXPECT_NEAR(now[i] * got.ZStep + got.OriginZ, cells[i] * 0.001f + 1.0f, +got.ZStep) << i;
    // The empty mark lies below the old minimum and is held at 0, so a rescaled relief no longer
    // knows that this cell was empty.
    EXPECT_EQ(now[4], 0);

    // A span of 30,000 stays as it is.
    test::WriteReliefFile(Path("s.TMR"), test::Relief16Header(1, 2, -15000, 15000), {-15000, 15000});
    const std::vector<uint8_t> before = Bytes("s.TMR");
    NormalizeReliefRange("s.TMR");
    // Comparing the bytes shows that neither the header nor the cells were rewritten.
    EXPECT_EQ(Bytes("s.TMR"), before);
}

TEST_F(ReliefWorkFilesTest, NormalizeGivesARepairedHeaderItsRawHeights) {
    TReliefHeader h = test::Relief16Header(1, 2, 10, 20);
    // -1000 to 1000 is the range that the header repair puts in. It says nothing about the cells,
    // so it is replaced by the raw limits times the step: 10 * 0.01 = 0.1 and 20 * 0.01 = 0.2.
    h.MinHeight = -1000;
    h.MaxHeight = 1000;
    test::WriteReliefFile(Path("r.TMR"), h, {10, 20});
    NormalizeReliefRange("r.TMR");
    const TReliefHeader got = test::ReadHeaderBytes(Path("r.TMR"));
    EXPECT_FLOAT_EQ(+got.MinHeight, 0.1f);
    EXPECT_FLOAT_EQ(+got.MaxHeight, 0.2f);
    EXPECT_EQ(test::ReadReliefCells(Path("r.TMR")), (std::vector<int16_t>{10, 20}));
}

TEST_F(ReliefWorkFilesTest, UpdateRangeReadsEveryCellAndStopsAtAShortRow) {
    test::WriteReliefFile(Path("r.TMR"), test::Relief16Header(2, 3, 0, 0), {5, -32767, 7, 100, 4, 3});
    UpdateReliefFileRange("r.TMR");
    TReliefHeader got = test::ReadHeaderBytes(Path("r.TMR"));
    // The empty mark counts as an ordinary value here, so a single empty cell pulls the minimum
    // down to -32767.
    EXPECT_EQ(+got.MinRaw, -32767);
    EXPECT_EQ(+got.MaxRaw, 100);
    // Only the raw limits are updated; the heights in millimetres keep their old values.
    EXPECT_FLOAT_EQ(+got.MaxHeight, 0.0f);

    // A header naming more rows than the file holds: the rows there are used.
    test::WriteReliefFile(Path("r.TMR"), test::Relief16Header(500, 3, 0, 0), {5, 6, 7, 1, 2});
    UpdateReliefFileRange("r.TMR");
    got = test::ReadHeaderBytes(Path("r.TMR"));
    // The file holds five cells: the full row 5, 6, 7 and a cut row 1, 2. The cut row is not used,
    // or the minimum would be 1.
    EXPECT_EQ(+got.MinRaw, 5);
    EXPECT_EQ(+got.MaxRaw, 7);
    // 128 bytes of header and five cells of 2 bytes: the missing rows must not be filled up.
    EXPECT_EQ(Bytes("r.TMR").size(), 128u + 10u);
}

// A whole relief is never thrown away, however unusual (a plate wider than 10 m, a deep
// range, a far Z origin): it only gets the log line. A damaged one (a header that describes
// no relief, cells missing) is put aside as RELAR0.DEF with a box naming it, and an empty
// working relief takes its place.
TEST_F(ReliefWorkFilesTest, TheSanityCheckKeepsWholeReliefsAndPutsDamagedOnesAside) {
    // The three outcomes differ in what is left behind: kKept leaves no trace, kKeptLogged adds a
    // log line, and kPutAside adds a log line and a box and moves the file.
    enum Outcome { kKept, kKeptLogged, kPutAside };
    const struct {
        const char* name;
        void (*damage)(TReliefHeader&);
        // The header names 2 * 3 = 6 cells, so 4 means that the end of the file is missing.
        int cells;
        Outcome outcome;
    } cases[] = {
        {"sound", [](TReliefHeader&) {}, 6, kKept},
        {"OriginZ 2000", [](TReliefHeader& h) { h.OriginZ = 2000; }, 6, kKeptLogged},
        {"12000 mm wide", [](TReliefHeader& h) { h.CellSizeX = 6000; }, 6, kKeptLogged},
        {"raw range of 2000 mm", [](TReliefHeader& h) { h.ZStep = 0.1f; h.MaxRaw = 20000; }, 6, kKeptLogged},
        {"ZStep negative", [](TReliefHeader& h) { h.ZStep = -0.01f; }, 6, kPutAside},
        {"cell size 0 (the header repair makes it 1)", [](TReliefHeader& h) { h.CellSizeY = 0; }, 6, kKept},
        {"origin not a number (the header repair makes it 0)", [](TReliefHeader& h) { h.OriginX = std::nanf(""); }, 6, kKept},
        {"cells missing", [](TReliefHeader&) {}, 4, kPutAside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileText(Path(kEventLogFile), "");
        // The damaged file of an earlier case would make the check for its absence fail.
        std::remove(Path(kReliefDamagedFile).c_str());
        TReliefHeader h = test::Relief16Header(2, 3);
        c.damage(h);
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(static_cast<size_t>(c.cells), 1));
        const std::vector<uint8_t> before = Bytes(kReliefWorkFile);
        const size_t boxes = script::BoxesShown().size();
        // The box opens only when the file is put aside, so an answer for another case would stay
        // in the queue.
        if (c.outcome == kPutAside) script::PushBoxAnswer(platform::IDOK);
        CheckReliefFileSane();
        const std::string log = test::ReadFileText(Path(kEventLogFile));
        EXPECT_EQ(log.find("Fehler Reliefdatei!") != std::string::npos, c.outcome != kKept) << log;
        if (c.outcome == kPutAside) {
            EXPECT_TRUE(Bytes(kReliefWorkFile).empty());
            EXPECT_EQ(Bytes(kReliefDamagedFile), before);
            ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
            EXPECT_NE(script::BoxesShown().back().text.find(kReliefDamagedFile), std::string::npos);
        } else {
            // This holds for the repaired headers too: the repair of cell size and origin takes
            // place in memory and is not written back to the file.
            EXPECT_EQ(Bytes(kReliefWorkFile), before);
            EXPECT_FALSE(Exists(kReliefDamagedFile));
            EXPECT_EQ(script::BoxesShown().size(), boxes);
        }
    }
    // A valid relief of 120 x 50 cells of 100 mm (12 m wide) stays as it is.
    TReliefHeader wide = test::Relief16Header(50, 120);
    // 120 columns of 100 mm make 12 m, beyond the width that gets a log line, and still the file
    // must not change.
    wide.CellSizeX = wide.CellSizeY = 100.0f;
    test::WriteReliefFile(Path(kReliefWorkFile), wide, std::vector<int16_t>(120 * 50, 9));
    const std::vector<uint8_t> wideBytes = Bytes(kReliefWorkFile);
    CheckReliefFileSane();
    EXPECT_EQ(Bytes(kReliefWorkFile), wideBytes);
    // A missing working file leaves an empty one behind.
    std::remove(Path(kReliefWorkFile).c_str());
    const size_t boxes = script::BoxesShown().size();
    CheckReliefFileSane();
    EXPECT_TRUE(Exists(kReliefWorkFile));
    // A missing file is no damage, so the user is not asked anything.
    EXPECT_EQ(script::BoxesShown().size(), boxes);
}

TEST_F(ReliefWorkFilesTest, BackupsKeepOnlyTheReliefBeforeTheLastCommand) {
    test::WriteFileBytes(Path(kReliefWorkFile), std::vector<uint8_t>(200, 1));
    // The backup is a rename and not a copy, so the working file is gone until the next command
    // writes a new one.
    BackupRelief();
    EXPECT_FALSE(Exists(kReliefWorkFile));
    test::WriteFileBytes(Path(kReliefWorkFile), std::vector<uint8_t>(200, 2));
    // The second backup replaces the first, so only one step back is kept.
    BackupRelief();
    EXPECT_EQ(Bytes(kReliefWorkBackupFile), std::vector<uint8_t>(200, 2));
    // Restore puts the backup back only when it holds data.
    test::WriteFileBytes(Path(kReliefWorkFile), std::vector<uint8_t>(200, 3));
    // The restore is a rename as well and uses the backup up.
    RestoreRelief();
    EXPECT_EQ(Bytes(kReliefWorkFile), std::vector<uint8_t>(200, 2));
    EXPECT_FALSE(Exists(kReliefWorkBackupFile));
    // 128 bytes are a header without cells. Such a backup must not replace a working file that has
    // data.
    test::WriteFileBytes(Path(kReliefWorkBackupFile), std::vector<uint8_t>(128, 4));
    RestoreRelief();
    EXPECT_EQ(Bytes(kReliefWorkFile), std::vector<uint8_t>(200, 2));

    // The parking file is separate from the backup, so parking a relief does not disturb the step
    // back.
    SaveReliefToBak2();
    EXPECT_EQ(Bytes(kReliefParkFile), std::vector<uint8_t>(200, 2));
    RestoreReliefFromBak2();
    EXPECT_EQ(Bytes(kReliefWorkFile), std::vector<uint8_t>(200, 2));
    EXPECT_EQ(GetCurrentReliefName(), "RELAR0.TMR");
    EXPECT_EQ(GetCurrentReliefBakName(), "RELAR0.BAK");

    test::WriteFileBytes(Path(kRelief1File), std::vector<uint8_t>(130, 5));
    // Relief 1 has its own pair of files and goes through the same kind of backup.
    BackupRelief1();
    EXPECT_EQ(Bytes(kRelief1BackupFile), std::vector<uint8_t>(130, 5));
}

TEST_F(ReliefWorkFilesTest, PresenceNeedsMoreThanTheHeader) {
    EXPECT_FALSE(ReliefFilePresent("none.TMR"));
    // A header takes 128 bytes, so 128 count as no relief and 129 as a relief. Only the size
    // matters here, since the contents are all zero.
    test::WriteFileBytes(Path(kReliefWorkFile), std::vector<uint8_t>(128, 0));
    EXPECT_FALSE(CurrentReliefPresent());
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(CheckReliefPresent());
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Kein Relief vorhanden!");
    test::WriteFileBytes(Path(kReliefWorkFile), std::vector<uint8_t>(129, 0));
    // No answer is queued, because a relief that is present opens no box.
    EXPECT_TRUE(CheckReliefPresent());
}

TEST_F(ReliefWorkFilesTest, CopyWholeFileCopiesBlocksAndReportsAShortWrite) {
    std::vector<uint8_t> big(250'001);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13);
    test::WriteFileBytes(Path(kReliefWorkFile), big);
    // The copy functions return true for an error, so false means success here. 250,001 bytes make
    // the copy run over several blocks and end with a partial one.
    EXPECT_FALSE(SaveBackgroundRelief());
    EXPECT_EQ(Bytes(kBackgroundPictureFile), big);

    test::WriteFileBytes(Path("empty.TMR"), {});
    // An empty source is no error and still creates an empty target.
    EXPECT_FALSE(CopyWholeFile("empty.TMR", "copy.TMR"));
    EXPECT_TRUE(Exists("copy.TMR"));
    EXPECT_TRUE(Bytes("copy.TMR").empty());

    // The fault strikes the second write to copy2.TMR, after part of the data has been written,
    // and the short copy has to be reported by a box and by the result true.
    platform::InjectFault(platform::FileOp::Write, 2, 112, "copy2.TMR");
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_TRUE(CopyWholeFile(kReliefWorkFile, "copy2.TMR"));
    bool writeErrorShown = false;
    // All boxes are searched, so the check does not depend on how many appear or in which order.
    for (const auto& box : script::BoxesShown()) writeErrorShown |= box.text.find("Schreibfehler") != std::string::npos;
    EXPECT_TRUE(writeErrorShown);
}

}  // namespace
}  // namespace zevo
