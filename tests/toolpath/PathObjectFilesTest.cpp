/*
 * Runs path object files through the steps of an export and compares the records read back:
 * patching the header, preparing the path records, asking for options, copying and the complete
 * save. Dialog keys, file dialog results and message box answers are queued before the call that
 * uses them, because the dialogs run inside that call. Parameter sections carry presets into the
 * forms and results out of them. The copy tests also replace the query for free disk space with a
 * function driven by variables at namespace scope, which each test must set again before copying.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "toolpath/PathObjectFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::PosixFileExists;
using test::ReadFileBytes;
using test::ReadRecordFile;
using test::WriteRecordFile;

// The values of IDYES and IDNO in the Windows message box interface.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The first header record keeps an integer count in the bytes of its float Z. The bytes are copied
// as they are; converting the float to an integer would give a different number.
int32_t CountOf(const TVectorRecord& r) {
    int32_t n = 0;
    std::memcpy(&n, &r.Z, sizeof n);
    return n;
}

// A block: 12 header records, `paths` path records and the end record.
std::vector<TVectorRecord> Block(int paths) {
    // The order matters, since tests address these records by their offset from the block start: 5
    // is the ball record, 9 the tool function and 10 the feed. A block has paths + 13 records in
    // all.
    std::vector<TVectorRecord> r = {R(op::ExtentsMin, 1, 2, 0),  R(op::ExtentsMax, 3, 4, 0),
                                    R(op::HeaderThird, 0, 0, 0), R(op::HeaderFourth, 0, 9, 0),
                                    R(op::ToolGeometry, 1, 2, 3), R(op::ToolBall, 5, 123, 7),
                                    R(op::ToolName1, 0, 0, 0),    R(op::ToolName2, 0, 0, 0),
                                    R(154, 0, 0, 0),              R(op::ToolFunction, 11, 12, 13),
                                    R(op::ToolFeed, 100, 2, 5),   R(157, 0, 0, 0)};
    for (int i = 0; i < paths; ++i) r.push_back(R(i == 0 ? op::ContourStart : op::Point, float(i), 0));
    r.push_back(R(op::PathEnd, 0, 0, 0));
    return r;
}

class PathObjectFilesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpDialogScreen();
        script::MoveMouse(1000, 700);
    }
    void TearDown() override {
        // The seam is a global pointer, so it is cleared here; otherwise FakeDiskFree would go on
        // answering in the tests that follow.
        PathTargetDiskFreeTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Sets the preset of the pen question: 1 is yes, 0 is no. The section is read first and
    // written back whole, so the other export settings keep their values.
    static void SetPenAnswer(uint8_t answer) {
        TExportSettings s{};
        ReadParamSection(kExportProgramSection, &s, sizeof s);
        s.Bytes281[2] = answer;
        WriteParamSection(kExportProgramSection, &s, sizeof s);
    }
};

TEST_F(PathObjectFilesTest, ExtentsGetThePlateAndEachBlockItsCount) {
    // The second and third values are the lower corner and the last two the upper corner, as the
    // checks on the two extents records show.
    PlateRect = TWorldRect{0, -5.0f, -6.0f, 0, 300.0f, 200.0f};
    std::vector<TVectorRecord> file = Block(50);
    const std::vector<TVectorRecord> second = Block(3);
    file.insert(file.end(), second.begin(), second.end());
    WriteRecordFile(Path("p.TMP"), file);
    PatchPathExtents(Path("p.TMP"), true);
    const std::vector<TVectorRecord> r = ReadRecordFile(Path("p.TMP"));
    ASSERT_EQ(r.size(), file.size());
    // The count covers header, path and end record: 12 + 50 + 1 = 63. The second block therefore
    // starts at index 63 and counts only itself, 12 + 3 + 1 = 16.
    EXPECT_EQ(CountOf(r[0]), 63);
    EXPECT_EQ(CountOf(r[63]), 16);
    for (size_t start : {size_t{0}, size_t{63}}) {
        EXPECT_EQ(+r[start].X, -5.0f);
        EXPECT_EQ(+r[start].Y, -6.0f);
        EXPECT_EQ(+r[start + 1].X, 300.0f);
        EXPECT_EQ(+r[start + 1].Y, 200.0f);
        EXPECT_EQ(+r[start + 5].Y, 0.0f);  // job number gone
        EXPECT_EQ(+r[start + 5].X, 5.0f);
        EXPECT_EQ(+r[start + 9].X, 0.0f);
        EXPECT_EQ(+r[start + 9].Y, 0.0f);
        EXPECT_EQ(+r[start + 9].Z, 0.0f);
        EXPECT_EQ(+r[start + 10].Y, 2.0f);  // the feed record stays
    }
    EXPECT_EQ(r[62].Op, op::PathEnd);
    EXPECT_EQ(+r[62].X, 0.0f);

    // Without clearPlungeFeed the Z of op 155 stays.
    WriteRecordFile(Path("p.TMP"), Block(2));
    PatchPathExtents(Path("p.TMP"), false);
    EXPECT_EQ(+ReadRecordFile(Path("p.TMP"))[9].Z, 13.0f);
}

// A file with feeds, pen changes, contours, a 3D point, a stray feed record, a rapid move.
std::vector<TVectorRecord> MixedPath() {
    return {R(op::ToolFunction, 1, 0, 0), R(op::ToolFeed, 500, 2, 5), R(op::PenChange, 0, 0, 6),
            R(op::ContourStart, 0, 0),    R(op::Point, 5, 0),         R(op::Point, 5, 5),
            R(op::ContourStart, 10, 10),  R(op::Point, 12, 10),       R(op::Point3D, 12, 12, 3),
            R(op::ToolFeed, 300, 9, 5),   R(op::ZCorrection, 0, 0, 1), R(op::RapidMove, 1, 1, 4),
            R(op::ToolBall, 0, 77, 0)};
}

void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Op, want[i].Op) << i;
        EXPECT_EQ(+got[i].X, +want[i].X) << i;
        EXPECT_EQ(+got[i].Y, +want[i].Y) << i;
        EXPECT_EQ(+got[i].Z, +want[i].Z) << i;
    }
}

TEST_F(PathObjectFilesTest, PreparationTurnsPointsAfterAFeedInto3DAndDropsStrayFeeds) {
    WriteRecordFile(Path("p.TMP"), MixedPath());
    PreparePathFileForExport(Path("p.TMP"), false, 1.0f);
    // Plain points take Z 2, matching the Y of the leading feed record, while the point that was
    // already 3D keeps its 3. Each contour start is followed by a 3D point at the same place,
    // which brings in the depth. The pen change, the later feed and the Z correction are gone, the
    // rapid move has become a contour start at Z 0, and the 77 in the ball record is cleared.
    ExpectRecords(ReadRecordFile(Path("p.TMP")),
                  {R(op::ToolFunction, 1, 0, 0), R(op::ToolFeed, 500, 2, 5), R(op::ContourStart, 0, 0),
                   R(op::Point3D, 0, 0, 2), R(op::Point3D, 5, 0, 2), R(op::Point3D, 5, 5, 2),
                   R(op::ContourStart, 10, 10), R(op::Point3D, 10, 10, 2), R(op::Point3D, 12, 10, 2),
                   R(op::Point3D, 12, 12, 3), R(op::ContourStart, 1, 1, 0), R(op::ToolBall, 0, 0, 0)});
}

TEST_F(PathObjectFilesTest, ConversionMakesContourStartsArcRecordsAtTheLowestDepth) {
    WriteRecordFile(Path("p.TMP"), MixedPath());
    PreparePathFileForExport(Path("p.TMP"), true, 1.0f);  // z0 = 3 - 1
    // The second contour start yields two arc records, one at the end of the contour before it (5,
    // 5) and one at its own place (10, 10). The first start has no contour before it and yields
    // one. The rapid move also yields just one, at its target (1, 1).
    ExpectRecords(ReadRecordFile(Path("p.TMP")),
                  {R(op::ToolFunction, 1, 0, 0), R(op::ToolFeed, 500, 2, 5), R(op::Arc, 0, 0, 2),
                   R(op::Point3D, 5, 0, 2), R(op::Point3D, 5, 5, 2), R(op::Arc, 5, 5, 2), R(op::Arc, 10, 10, 2),
                   R(op::Point3D, 12, 10, 2), R(op::Point3D, 12, 12, 3), R(op::Arc, 1, 1, 2),
                   R(op::ToolBall, 0, 0, 0)});
}

TEST_F(PathObjectFilesTest, TwoDimensionalPathFilesAreNotConvertedAndPlainFilesOnlyLosePens) {
    // A feed record but no 3D point: the file must stay the same byte for byte, pen change
    // included, although conversion is asked for.
    const std::vector<TVectorRecord> tool2D = {R(op::ToolFeed, 500, 2, 5), R(op::PenChange, 0, 0, 1),
                                               R(op::ContourStart, 0, 0), R(op::Point, 1, 0)};
    WriteRecordFile(Path("t.TMP"), tool2D);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("t.TMP"));
    PreparePathFileForExport(Path("t.TMP"), true, 1.0f);
    EXPECT_EQ(test::ReadFileBytes(Path("t.TMP")), before);

    // No tool and no 3D records: the pen-record question, answered with its preset yes.
    const std::vector<TVectorRecord> plain = {R(op::PenChange, 0, 0, 1), R(op::ContourStart, 0, 0),
                                              R(op::PenChange, 0, 0, 2), R(op::Point, 1, 0)};
    WriteRecordFile(Path("d.TMP"), plain);
    SetPenAnswer(1);
    script::SetDeliverOnWait(true);
    // Enter accepts the preset, so the value stored by SetPenAnswer decides the outcome. The key
    // has to be queued before the call, which does not return until the question is answered.
    script::TypeChar('\r');
    PreparePathFileForExport(Path("d.TMP"), true, 1.0f);
    ExpectRecords(ReadRecordFile(Path("d.TMP")), {R(op::ContourStart, 0, 0), R(op::Point, 1, 0)});

    // Preset no: the file stays; a cancel as well.
    WriteRecordFile(Path("d.TMP"), plain);
    const std::vector<uint8_t> plainBytes = test::ReadFileBytes(Path("d.TMP"));
    SetPenAnswer(0);
    script::TypeChar('\r');
    StripPenRecords(Path("d.TMP"));
    EXPECT_EQ(test::ReadFileBytes(Path("d.TMP")), plainBytes);
    // The preset is yes again, so only the Escape can be what keeps the pen records. With the
    // preset no, an unchanged file would prove nothing about cancelling.
    SetPenAnswer(1);
    script::TypeChar(27);
    StripPenRecords(Path("d.TMP"));
    EXPECT_EQ(test::ReadFileBytes(Path("d.TMP")), plainBytes);
}

TEST_F(PathObjectFilesTest, TheOptionsFormStoresBothValuesUnlessCancelled) {
    script::SetDeliverOnWait(true);
    // The first Enter leaves the first field as it is and moves on, so the typed 2.5 lands in the
    // depth offset; the second Enter finishes the form.
    script::TypeChar('\r');
    script::TypeText("2.5");
    script::TypeChar('\r');
    EXPECT_TRUE(AskPathExportOptions());
    TMenuStyleSettings s{};
    ReadParamSection(kMenuStyleSection, &s, sizeof s);
    EXPECT_FLOAT_EQ(PathExportDepthOffset(s), 2.5f);
    EXPECT_EQ(PathExportAskOptions(s), 1);

    script::TypeChar(27);
    EXPECT_FALSE(AskPathExportOptions());
}

// ---- Copy with the space check --------------------------------------------------------------

int freeCalls = 0;
// Set by the test in bytes; a record takes 13 of them, one for Op and four for each of X, Y and Z.
int64_t firstDiskFree = 0;
// An empty firstDiskCopy switches off the saving of the first disk's content.
std::string targetPath, firstDiskCopy;
// The first disk has firstDiskFree bytes; when the next disk is asked for, the first one's
// content is kept aside and the next disk has plenty of room.
int64_t FakeDiskFree(const std::string&) {
    // The number of calls picks the answer, so freeCalls must be back at 0 before each copy, or
    // the first disk would already seem to have plenty of room.
    if (freeCalls++ == 0) return firstDiskFree;
    // Both disks are the same path here, so the first part has to be saved at this moment, before
    // the second part is written in its place.
    if (!firstDiskCopy.empty()) test::WriteFileBytes(firstDiskCopy, test::ReadFileBytes(targetPath));
    return 100'000'000;
}

// X is the record's own index, so a record lost or repeated at the change of disks shows up in the
// values and not just in the count.
std::vector<TVectorRecord> Numbered(int count) {
    std::vector<TVectorRecord> r(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) r[static_cast<size_t>(i)] = R(op::Point, static_cast<float>(i), 0);
    return r;
}

TEST_F(PathObjectFilesTest, AFullFloppyIsContinuedOnTheNextDisk) {
    WriteRecordFile(Path("src.TMP"), Numbered(12000));
    freeCalls = 0;
    // Room for 7000 whole records and 5 bytes over. The copy must break between records, so the 5
    // bytes stay unused and the other 5000 of the 12000 records go to the next disk.
    firstDiskFree = 13 * 7000 + 5;
    targetPath = Path("out.LG1");
    firstDiskCopy = Path("disk1.LG1");
    PathTargetDiskFreeTestSeam = FakeDiskFree;
    script::PushBoxAnswer(kIdYes);  // larger than the disk: start anyway
    script::PushBoxAnswer(kIdYes);  // the next disk is in
    // The drive letter in front makes the target count as a floppy, while the file itself is found
    // under the path without it.
    CopyFileWithSpaceCheck(Path("src.TMP"), "A:" + Path("out.LG1"));
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    const std::vector<TVectorRecord> disk1 = ReadRecordFile(firstDiskCopy);
    const std::vector<TVectorRecord> disk2 = ReadRecordFile(Path("out.LG1"));
    ASSERT_EQ(disk1.size(), 7000u);
    ASSERT_EQ(disk2.size(), 5000u);
    EXPECT_EQ(+disk1.back().X, 6999.0f);
    EXPECT_EQ(+disk2.front().X, 7000.0f);
    EXPECT_EQ(+disk2.back().X, 11999.0f);
}

TEST_F(PathObjectFilesTest, DecliningTheFloppyLeavesAnEmptyTargetAndEscapeEndsTheCopy) {
    WriteRecordFile(Path("src.TMP"), Numbered(12000));
    // The target holds three records beforehand, so finding it empty shows that the declined copy
    // did act on the file.
    WriteRecordFile(Path("out.LG1"), Numbered(3));
    freeCalls = 0;
    firstDiskFree = 13 * 7000;
    targetPath = Path("out.LG1");
    firstDiskCopy.clear();
    PathTargetDiskFreeTestSeam = FakeDiskFree;
    // The source needs 12000 x 13 = 156000 bytes and the disk has 91000, so the question whether
    // to start anyway comes up and is answered no.
    script::PushBoxAnswer(kIdNo);
    CopyFileWithSpaceCheck(Path("src.TMP"), "B:" + Path("out.LG1"));
    EXPECT_TRUE(ReadRecordFile(Path("out.LG1")).empty());

    // A hard disk is not changed for another: nothing is asked, and a full disk keeps the
    // file that was there whole, says so with its name and leaves no temporary.
    WriteRecordFile(Path("out.LG1"), Numbered(3));
    const std::vector<uint8_t> old = ReadFileBytes(Path("out.LG1"));
    freeCalls = 0;
    BeginCommandMessages();
    // The list still holds the box from the declined copy, so the check below counts from here.
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(kIdYes);
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "out.LG1", -1);
    CopyFileWithSpaceCheck(Path("src.TMP"), Path("out.LG1"));
    // The fault has to go before the last copy, which runs with the same source and target and
    // must now replace the three old records with all 12000.
    platform::ClearFaults();
    EXPECT_EQ(ReadFileBytes(Path("out.LG1")), old);
    EXPECT_FALSE(PosixFileExists(Path("out.LG1~")));
    // Without a floppy letter in the target the query for free space is not called at all; the
    // full disk is noticed through the failing write.
    EXPECT_EQ(freeCalls, 0);
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_NE(script::BoxesShown().back().text.find("out.LG1"), std::string::npos);
    CopyFileWithSpaceCheck(Path("src.TMP"), Path("out.LG1"));
    EXPECT_EQ(ReadRecordFile(Path("out.LG1")).size(), 12000u);
}

TEST_F(PathObjectFilesTest, SavingAsksTheTargetPreparesAndCopies) {
    WriteRecordFile(Path("v.TMP"), Block(4));
    PlateRect = TWorldRect{0, 0, 0, 0, 100, 50};
    script::SetDeliverOnWait(true);
    // The name chosen here decides both the file written and the folder stored in the export
    // folder section, which is checked at the end with its trailing separator.
    script::FileDialogAccept(WorkFolder + "Teil.LG1");
    script::TypeChar('\r');  // the options form: both fields kept
    script::TypeChar('\r');
    SavePathObjectFile(Path("v.TMP"));
    const std::vector<TVectorRecord> r = ReadRecordFile(Path("Teil.LG1"));
    // 12 header records, 4 path records and the end record: nothing is added or dropped on the
    // way, and the count patched into the first record agrees.
    ASSERT_EQ(r.size(), 17u);
    EXPECT_EQ(CountOf(r[0]), 17);
    EXPECT_EQ(+r[1].X, 100.0f);
    ShortString<255> folder;
    ReadParamSection(kExportFolderSection, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), WorkFolder);

    // A file of one record is not saved.
    WriteRecordFile(Path("one.TMP"), Numbered(1));
    // No file dialog result or key is queued for this call, so it has to return without asking for
    // a target.
    SavePathObjectFile(Path("one.TMP"));
}

}  // namespace
}  // namespace zevo
