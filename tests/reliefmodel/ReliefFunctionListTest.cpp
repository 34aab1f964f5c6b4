/*
 * Covers rebuilding a relief from the tagged objects in the layer 2 file. The tag of an object
 * leads to its property, the key of the property line to an op code, and that to a registered tool
 * entry, or to merging the stored snapshot if the tool has none. The fixture supplies an 11 by 11
 * relief with every cell at 3, so a cleared cell (0) and a merged snapshot (40) can be told from
 * an untouched relief. Tool entries, the disk seam and the recompute counter are global, so they
 * are reset around each test.
 */
#include "reliefmodel/ReliefFunctionList.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/ReliefBackup.h"
#include "core/ReliefWorkFiles.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;

TEST(ReliefFunctionListText, ProgressOfTheThirdOfSevenApplications) {
    EXPECT_EQ(FormatRecomputeProgress(3, "7", 12), "Obj:3/7  EigNr:12");
}

TEST(ReliefFunctionListText, SnapshotSpaceIsComputedIn64Bits) {
    // One relief more than the count is reckoned in: 1500000000 times 4 is 6000000000, which no
    // 32-bit integer can hold.
    EXPECT_EQ(SnapshotBytesNeeded(1500000000, 3), 6000000000);
    EXPECT_EQ(SnapshotBytesNeeded(2147483648, 31999), int64_t{2147483648} * 32000);
}

TEST(ReliefFunctionListText, TheOpTableNamesEveryToolInOrder) {
    // The op codes run without a gap in table order, so index and op code can be derived from each
    // other. An insertion in the middle would shift all the tools behind it.
    for (int i = 0; i < kReliefToolOpCount; ++i) {
        EXPECT_EQ(kReliefToolOps[i].Op, kFirstReliefToolOp + i);
        EXPECT_EQ(PropertyOpCodeOfLine(std::string(kReliefToolOps[i].Key) + " 1"), kReliefToolOps[i].Op) << i;
    }
    // Codes outside the table give a null pointer, which callers have to test before they use the
    // entry.
    EXPECT_EQ(FindReliefToolOp(-996), nullptr);
    EXPECT_EQ(FindReliefToolOp(-957), nullptr);
    EXPECT_EQ(FindReliefToolOp(-975)->Kinds, kObjectsClosed);
}

std::vector<TVectorRecord> Tagged(std::vector<TVectorRecord> contour, float tag) {
    contour[0].Z = tag;
    return contour;
}

// The tool entry is a plain function that receives just the property number, so the calls are
// noted in globals. The index wraps at 8, so extra calls overwrite old entries and do not run past
// the array, while the counter keeps the true total.
int32_t g_recomputed[8];
int g_recomputes = 0;
void RecordRecompute(int32_t n) { g_recomputed[g_recomputes++ % 8] = n; }

class ReliefFunctionListTest : public test::ProgramFolderTest {
protected:
    // The base set-up has to run first, because the files written here go into the program folder.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        // The recompute takes its objects from this file; the tests write the same one as
        // Layer2.TMP.
        ReliefObjectFileName = LayerFileName(2);
        header_ = test::Relief16Header(11, 11);
        test::WriteReliefFile(Path(kReliefWorkFile), header_, std::vector<int16_t>(121, 3));
        ResetPropertyFile();
        // Reports 2 to the power of 40 bytes free, so the disk question stays away unless a test
        // replaces the seam.
        ReliefWorkDiskFreeTestSeam = [](int16_t) -> int64_t { return int64_t{1} << 40; };
        g_recomputes = 0;
    }
    // Seam and tool entry would outlive the fixture: an entry left for -984 would be called in the
    // next test that expects its snapshot to be merged.
    void TearDown() override {
        ReliefWorkDiskFreeTestSeam = nullptr;
        RegisterReliefToolEntries(-984, nullptr, nullptr);
        ProgramFolderTest::TearDown();
    }

    // A snapshot of property n: the header, then every cell `value` (rows lowest first).
    void WriteSnapshot(int32_t n, int16_t value) {
        char name[16];
        // The number is padded to six digits, so property 1 gives RO000001.TMR; its 12 characters
        // fit the buffer with room for the terminator.
        std::snprintf(name, sizeof name, "RO%06d.TMR", n);
        test::WriteReliefFile(Path(name), header_, std::vector<int16_t>(121, value));
    }

    TReliefHeader header_{};
};

TEST_F(ReliefFunctionListTest, TakeNextReliefObjectWalksTheTaggedGroupsInFileOrder) {
    test::WriteRecordFile(Path("Layer2.TMP"), test::Joined({
                                                test::SquareContour(0, 0, 1),             // untagged
                                                Tagged(test::SquareContour(1, 1, 1), -1001),
                                                Tagged(test::SquareContour(2, 2, 1), -1001),  // same tag
                                                Tagged(test::SquareContour(3, 3, 1), -1002),
                                                test::SquareContour(4, 4, 1),             // untagged
                                                Tagged(test::SquareContour(5, 5, 1), -1003),
                                            }));
    // The position starts at 0 and is moved on by each call, so the same variable has to be passed
    // again. The number starts at -5 to show that the call sets it.
    int32_t position = 0, n = -5;
    std::vector<std::pair<int32_t, size_t>> seen;
    for (;;) {
        TakeNextReliefObject(position, n);
        if (n <= 0) break;
        seen.emplace_back(n, test::ReadRecordFile(Path(kActiveObjectsFile)).size());
    }
    // Neighbouring objects with the same tag are taken together: the two squares of property 1
    // arrive as one group of ten records. Untagged squares are passed over, and 0 marks the end of
    // the list.
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, size_t>>{{1, 10}, {2, 5}, {3, 5}}));
    EXPECT_EQ(n, 0);
    // This counts starts and not groups, so property 1 counts twice.
    EXPECT_EQ(CountTaggedStarts(), 4);
}

TEST_F(ReliefFunctionListTest, FullRecomputeClearsTheReliefAndMergesSnapshotsOfToolsNotLandedYet) {
    // Two grid patterns (a tool not built here): one with a snapshot, one without; an
    // untagged object between them is skipped.
    TGridPatternProperty grid;
    grid.CombineMode = kCombineAdd;
    WritePropertyRecord(1, TPropertyRecord{std::string(kKeyGridPattern) + " " +
                                           FormatToolPropertyLine(TGridPatternProperty::Fields(), grid)});
    WritePropertyRecord(2, TPropertyRecord{std::string(kKeyGridPattern) + " " +
                                           FormatToolPropertyLine(TGridPatternProperty::Fields(), grid)});
    WriteSnapshot(1, 40);
    test::WriteRecordFile(Path("Layer2.TMP"), test::Joined({Tagged(test::SquareContour(1, 1, 2), -1001),
                                                          test::SquareContour(4, 4, 1),
                                                          Tagged(test::SquareContour(5, 5, 2), -1002)}));
    RecomputeAllReliefFunctions(1);
    // The cells go from 3 to 0 when the relief is cleared and then to 40 with the snapshot of
    // property 1. A result of 43 would mean that the clearing was missed. Property 2 has no
    // snapshot and adds nothing.
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), std::vector<int16_t>(121, 40));
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(GetFileSizeBytes(Path(kRelief1File)), 0);

    // Once the tool has landed its entry is called instead, in list order.
    RegisterReliefToolEntries(-984, nullptr, RecordRecompute);
    RecomputeAllReliefFunctions(0);
    // One call for each tagged object, with the untagged square between them causing none.
    EXPECT_EQ(g_recomputes, 2);
    EXPECT_EQ(g_recomputed[0], 1);
    EXPECT_EQ(g_recomputed[1], 2);
}

// A full recompute keeps the relief it replaces as the relief undo copy, which Ctrl+Z of the
// relief workspace (UndoReliefStep) brings back.
TEST_F(ReliefFunctionListTest, AFullRecomputeLeavesTheReliefBeforeItForUndo) {
    TGridPatternProperty grid;
    grid.CombineMode = kCombineAdd;
    WritePropertyRecord(1, TPropertyRecord{std::string(kKeyGridPattern) + " " +
                                           FormatToolPropertyLine(TGridPatternProperty::Fields(), grid)});
    WriteSnapshot(1, 40);
    test::WriteRecordFile(Path("Layer2.TMP"), Tagged(test::SquareContour(1, 1, 2), -1001));
    // Whole files are compared as bytes, so the header has to survive the round trip as well as
    // the cells.
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    RecomputeAllReliefFunctions(1);
    ASSERT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), std::vector<int16_t>(121, 40));
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkBackupFile)), before);
    // The undo asks before it replaces the relief, so the Yes has to be waiting.
    script::PushBoxAnswer(platform::IDYES);
    UndoReliefStep();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(ReliefFunctionListTest, InactiveApplicationsAreSkipped) {
    TGridPatternProperty grid;
    // Inactive is a bit beside the combine mode, so the mode itself is kept while the application
    // is switched off.
    grid.CombineMode = kCombineAdd | kCombineInactive;
    WritePropertyRecord(1, TPropertyRecord{std::string(kKeyGridPattern) + " " +
                                           FormatToolPropertyLine(TGridPatternProperty::Fields(), grid)});
    WriteSnapshot(1, 40);
    test::WriteRecordFile(Path("Layer2.TMP"), Tagged(test::SquareContour(1, 1, 2), -1001));
    RecomputeAllReliefFunctions(1);
    // The relief is cleared all the same: 0 shows that neither the old cells nor the snapshot are
    // left.
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), std::vector<int16_t>(121, 0));
}

TEST_F(ReliefFunctionListTest, AnEmptyListShowsMessage42AndChangesNothing) {
    CreateEmptyFile(LayerFileName(2));
    // The list has to be found empty before the relief is cleared; otherwise the old relief would
    // be lost without anything to rebuild it from.
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    script::PushBoxAnswer(platform::IDOK);
    RecomputeAllReliefFunctions(1);
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_EQ(script::BoxesShown().back().text, "Keine Objekte vorhanden!");
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(ReliefFunctionListTest, TheDiskQuestionDecidesTheSnapshotLimitOrStops) {
    // Space is short enough here for the question to appear. False means that the run may go on:
    // Yes gives this together with a limit of one relief size. No returns true, which stops the
    // run, and leaves the limit at 0.
    ReliefWorkDiskFreeTestSeam = [](int16_t) -> int64_t { return 524288000 + 1000; };
    const int32_t reliefBytes = GetFileSizeBytes(Path(kReliefWorkFile));
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_FALSE(CheckSnapshotDiskSpace(3));
    EXPECT_EQ(SnapshotDiskLimit, reliefBytes);
    script::PushBoxAnswer(platform::IDNO);
    EXPECT_TRUE(CheckSnapshotDiskSpace(3));
    EXPECT_EQ(SnapshotDiskLimit, 0);
    // Three snapshots need four times the relief size, and the message opens with that amount in
    // units of 1024 bytes.
    const std::string needed = std::to_string(reliefBytes * 4 / 1024);
    EXPECT_EQ(script::BoxesShown().back().text.substr(0, needed.size()), needed);

    ReliefWorkDiskFreeTestSeam = [](int16_t) -> int64_t { return int64_t{1} << 40; };
    // With plenty of space no question may come up, so no answer is queued and the number of boxes
    // must not change.
    const size_t boxes = script::BoxesShown().size();
    EXPECT_FALSE(CheckSnapshotDiskSpace(3));
    EXPECT_EQ(script::BoxesShown().size(), boxes);
}

TEST_F(ReliefFunctionListTest, KeepFirstActiveObjectCutsTheBufferAfterItsFirstObject) {
    const std::vector<TVectorRecord> first = Tagged(test::SquareContour(1, 1, 2), -1001);
    test::WriteRecordFile(Path(kActiveObjectsFile), test::Joined({first, Tagged(test::SquareContour(5, 5, 2), -1002),
                                                                  test::SquareContour(8, 8, 1)}));
    // The cut reads the records the file holds, never a buffer of the most it could ask for.
    rusage before{}, after{};
    // ru_maxrss is the highest memory use of the process so far and never falls, so the difference
    // shows only what the call added to the peak. At 256 * 1024 kB the bound is far above what a
    // few records need.
    getrusage(RUSAGE_SELF, &before);
    KeepFirstActiveObject();
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB more resident memory at the peak";
    const std::vector<TVectorRecord> kept = test::ReadRecordFile(Path(kActiveObjectsFile));
    ASSERT_EQ(kept.size(), first.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(+kept[i].Op, +first[i].Op) << i;
        EXPECT_EQ(+kept[i].X, +first[i].X) << i;
        EXPECT_EQ(+kept[i].Y, +first[i].Y) << i;
        EXPECT_EQ(+kept[i].Z, +first[i].Z) << i;
    }
    // One object stays as it is.
    KeepFirstActiveObject();
    // With no second start to cut at, the file keeps all its records.
    EXPECT_EQ(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), first.size());
}

TEST_F(ReliefFunctionListTest, ReEditOfAToolNotLandedYetSaysSoAndClearsTheBuffer) {
    RegisterReliefToolEntries(-984, nullptr, nullptr);  // the lattice tool taken out again
    TGridPatternProperty grid;
    WritePropertyRecord(1, TPropertyRecord{std::string(kKeyGridPattern) + " " +
                                           FormatToolPropertyLine(TGridPatternProperty::Fields(), grid)});
    test::WriteRecordFile(Path(kActiveObjectsFile), Tagged(test::SquareContour(1, 1, 2), -1001));
    ActiveBufferInUse = 1;
    script::PushBoxAnswer(platform::IDOK);
    // No edit entry is registered for the tool, so a message takes its place. The buffer is
    // emptied even so, which ends the selection.
    EditSelectedReliefFunction();
    EXPECT_FALSE(script::BoxesShown().empty());
    EXPECT_TRUE(test::ReadRecordFile(Path(kActiveObjectsFile)).empty());

    // The op is known but the kinds differ (an open contour): nothing is drawn or cleared.
    test::WriteRecordFile(Path(kActiveObjectsFile), {TVectorRecord{11, 1, 1, -1001}, TVectorRecord{10, 3, 1, 0}});
    // No answer is queued for this call, as it must return without a box and leave both records
    // where they are.
    const size_t boxes = script::BoxesShown().size();
    EditSelectedReliefFunction();
    EXPECT_EQ(script::BoxesShown().size(), boxes);
    EXPECT_EQ(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), 2u);

    // An object without a property: drawn and cleared.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(1, 1, 2));
    // This square has the tag 0, so there is no property number to look up.
    EditSelectedReliefFunction();
    EXPECT_TRUE(test::ReadRecordFile(Path(kActiveObjectsFile)).empty());
}

TEST_F(ReliefFunctionListTest, ARecomputeOnAReliefWithoutRowsAsksForANewRelief) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(0, 0), {});
    test::WriteRecordFile(Path("Layer2.TMP"), Tagged(test::SquareContour(1, 1, 2), -1001));
    // The new-relief dialog is cancelled: the recompute ends there.
    script::TypeChar(27);
    // The Esc is queued beforehand because the dialog opens inside this call. After the cancel the
    // relief still has no rows, and the error code tells the caller that nothing was computed.
    RecomputeAllReliefFunctions(1);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(+test::ReadHeaderBytes(Path(kReliefWorkFile)).Rows, 0);
}

}  // namespace
}  // namespace zevo
