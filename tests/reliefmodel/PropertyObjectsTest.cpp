/*
 * Checks how contour objects in a record file are tied to the numbered properties in EIGENSCH.TMP:
 * the Z of a contour start holds -1000 minus the property number, while small negative values are
 * machining tags. The tests write VekAR1.TMP from hand-built contours, run a scan, tagging or
 * machining call on it, and read back start tags, store text or the layer. Answers to message
 * boxes and key presses are queued, so they have to be pushed before the call that consumes them.
 * ActiveBufferInUse is shared program state, which the machining tests set before a call that
 * should accept the selection.
 */
#include "reliefmodel/PropertyObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/PendingRoutines.h"
#include "reliefmodel/PropertyStore.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Z means two things here: in a start record it carries the tag, in a point it is a coordinate.
TVectorRecord Start(float x, float y, float tag = 0.0f) { return {op::ContourStart, x, y, tag}; }
TVectorRecord Pt(float x, float y, float z = 0.0f) { return {op::Point, x, y, z}; }

// A closed square of side 1 with its start tagged.
std::vector<TVectorRecord> Closed(float x, float tag = 0.0f) {
    return {Start(x, 0, tag), Pt(x + 1, 0), Pt(x + 1, 1), Pt(x, 1), Pt(x, 0)};
}
std::vector<TVectorRecord> Open(float x, float tag = 0.0f) { return {Start(x, 0, tag), Pt(x + 1, 0), Pt(x + 1, 1)}; }
// A start and a single point at the same place, which the scan reports as kind 2 and not as a
// closed contour.
std::vector<TVectorRecord> PointObject(float x, float tag = 0.0f) { return {Start(x, 0, tag), Pt(x, 0)}; }

class PropertyObjectsTest : public test::ProgramFolderTest {
protected:
    std::string File() { return Path("VekAR1.TMP"); }
    void SetFile(const std::vector<TVectorRecord>& records) { test::WriteRecordFile(File(), records); }
    int Scan(int mode, int32_t& number) { return FindObjectProperty(File(), mode, number); }
    std::string Store() { return test::ReadFileText(Path("EIGENSCH.TMP")); }
    std::vector<float> StartTags() {
        std::vector<float> tags;
        // The unary plus turns the field into a plain value, so push_back gets a temporary and not
        // a reference to the member of the record.
        for (const TVectorRecord& r : test::ReadRecordFile(File()))
            if (r.Op == op::ContourStart) tags.push_back(+r.Z);
        return tags;
    }
};

// The kinds add up as bits: 1 for closed, 2 for point objects, 4 for open, so a closed and an open
// contour give 5. The number follows the tags from contour to contour as long as the kind stays
// the same and is frozen at the first different kind: closed -1002 before open -1003 reports 2,
// the reverse order reports 3.
TEST_F(PropertyObjectsTest, ScanReportsKindsAndTheNumberWhileAllContoursAreAlike) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        int mode;
        int kinds;
        int32_t number;
    };
    // Some rows mark limits. End points 0.0005 apart still count as closed. A tag of -33000 would
    // mean number 32000, which is no link, so 0 comes back, while a machining tag of -2 is passed
    // through as it is. The point with Z -10000 breaks the contour, so it counts as open although
    // its last point meets its start.
    const Case cases[] = {
        {"closed tagged", Closed(0, -1002), 0, 1, 2},
        {"closed and open", test::Joined({Closed(0, -1002), Open(5, -1003)}), 0, 5, 2},
        {"open then closed", test::Joined({Open(0, -1003), Closed(5, -1002)}), 0, 5, 3},
        {"open, machining tag", Open(0, -2.0f), 0, 4, -2},
        {"point object", PointObject(0, -1007), 0, 2, 7},
        {"two points 0.0005 apart", {Start(0, 0, -1004), Pt(0.0005f, 0)}, 0, 1, 4},
        {"start without points", {Start(0, 0, -1004), Start(1, 0)}, 0, 0, 0},
        {"tag beyond the links", Closed(0, -33000.0f), 0, 1, 0},
        {"pen-up splits", {Start(0, 0, -1009), Pt(1, 0), Pt(5, 5, -10000.0f), Pt(1, 1), Pt(0, 0)}, 0, 4, 9},
        {"3D point clears in mode 0", {Start(0, 0, -1005), {op::Point3D, 1, 0, 2}, {op::Point3D, 0, 0, 2}}, 0, 0, 0},
        {"3D points count in mode 1", {Start(0, 0, -1005), {op::Point3D, 1, 0, 2}, {op::Point3D, 0, 0, 2}}, 1, 1, 5},
    };
    for (const Case& c : cases) {
        SetFile(c.records);
        // The start value -99 is no expected result, so a scan that left the number unset would
        // show up even where 0 is expected.
        int32_t number = -99;
        EXPECT_EQ(Scan(c.mode, number), c.kinds) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
    }
    // A file that does not exist gives the same result as one without objects, and the number is
    // still set.
    int32_t number = -99;
    EXPECT_EQ(FindObjectProperty(Path("FEHLT.TMP"), 0, number), 0);
    EXPECT_EQ(number, 0);
}

TEST_F(PropertyObjectsTest, ScanReadsEveryBlockOfALongFile) {
    std::vector<TVectorRecord> records;
    // Five records per square make 6000 in all, with tags from -1001 to -2200. Since every contour
    // is closed, the number has to be that of the last square; a scan that stopped at an earlier
    // block would report less than 1200.
    for (int i = 0; i < 1200; ++i) {
        const auto square = Closed(static_cast<float>(i * 2), -1000.0f - static_cast<float>(i + 1));
        records.insert(records.end(), square.begin(), square.end());
    }
    SetFile(records);
    int32_t number = 0;
    EXPECT_EQ(Scan(0, number), 1);
    EXPECT_EQ(number, 1200);
}

TEST_F(PropertyObjectsTest, SingleContourTest) {
    // Only a file with exactly one start can give 1 or 2. In the last row the second start has no
    // points of its own, and the file is refused all the same.
    const std::pair<std::vector<TVectorRecord>, int> cases[] = {
        {Closed(0), 1},
        {PointObject(0), 2},
        {Open(0), 0},
        {test::Joined({Closed(0), Closed(3)}), 0},
        {{Start(0, 0), Pt(1, 0), Pt(2, 0), Start(5, 5)}, 0},
    };
    for (const auto& [records, expected] : cases) {
        SetFile(records);
        EXPECT_EQ(IsSingleContourFile(File()), expected) << records.size();
    }
}

TEST_F(PropertyObjectsTest, TaggingGivesNewObjectsNumbersInFileOrderAndKeepsOldOnes) {
    // The highest number in the store is 5, so new objects begin at 6 even though 4 is free. The
    // open contour keeps its link, and property 3 gets the new text in its old place. The point
    // object holds the machining tag -1, which is no link, so it is numbered as new. Property 5
    // has no object in the file and stays as it was.
    test::WriteFileText(Path("EIGENSCH.TMP"), "#000003\r\nKONTUR 1\r\n#000005\r\nKONTUR 2\r\n");
    SetFile(test::Joined({Closed(0), Open(3, -1003), PointObject(6, -1.0f), Closed(9)}));
    StorePropertyForObjects(File(), "ELLIPS", "1 2 3 4", false);
    EXPECT_EQ(StartTags(), (std::vector<float>{-1006.0f, -1003.0f, -1007.0f, -1008.0f}));
    EXPECT_EQ(Store(),
              "#000003\r\nELLIPS 1 2 3 4\r\n#000005\r\nKONTUR 2\r\n#000006\r\nELLIPS 1 2 3 4\r\n"
              "#000007\r\nELLIPS 1 2 3 4\r\n#000008\r\nELLIPS 1 2 3 4\r\n");
    // The points were written back unchanged.
    EXPECT_EQ(+test::ReadRecordFile(File())[1].X, 1.0f);
}

// A number that the tag could not carry is refused with a message, so no object is left
// pointing at no property.
TEST_F(PropertyObjectsTest, TaggingRefusesNumbersBeyondTheLinkRange) {
    // With 31998 taken, the first square gets 31999, the last number a tag can hold. The second
    // would need 32000: its start stays at 0 and no property is written for it.
    test::WriteFileText(Path("EIGENSCH.TMP"), "#031998\r\nKONTUR 1\r\n");
    SetFile(test::Joined({Closed(0), Closed(3)}));
    script::PushBoxAnswer(platform::IDOK);
    StorePropertyForObjects(File(), "ELLIPS", "1", false);
    EXPECT_EQ(StartTags(), (std::vector<float>{-1000.0f - 31999.0f, 0.0f}));
    EXPECT_EQ(Store(), "#031998\r\nKONTUR 1\r\n#031999\r\nELLIPS 1\r\n");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(kMsgLimitExceeded, -39)));
    int32_t number = 0;
    // The untagged second square does not wipe out the number found on the first.
    FindObjectProperty(File(), 0, number);
    EXPECT_EQ(number, 31999);
}

TEST_F(PropertyObjectsTest, EscapeStopsTaggingAfterTheCurrentRecord) {
    test::OpenTestWindow(640, 480);  // keys reach the program through its window
    SetFile(test::Joined({Closed(0), Closed(3), Closed(6)}));
    // Key and answer wait in their queues before the run starts, because the call returns only
    // when it has ended. The first square is already tagged and stored when the stop is confirmed,
    // so tag and store agree; the other two keep 0.
    script::TypeChar(27);  // Esc
    script::PushBoxAnswer(platform::IDYES);
    StorePropertyForObjects(File(), "ELLIPS", "1", false);
    EXPECT_EQ(StartTags(), (std::vector<float>{-1001.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Store(), "#000001\r\nELLIPS 1\r\n");
    EXPECT_EQ(CalcErrorCode, kErrCancelled);
}

TEST_F(PropertyObjectsTest, TaggingManyObjectsCrossesBlocks) {
    std::vector<TVectorRecord> records;
    // 1100 squares give 5500 records. The numbers must run from 1 to 1100 without a gap or a
    // repeat where one block ends and the next begins.
    for (int i = 0; i < 1100; ++i) {
        const auto square = Closed(static_cast<float>(i * 2));
        records.insert(records.end(), square.begin(), square.end());
    }
    SetFile(records);
    StorePropertyForObjects(File(), "SAND__", "0 0.2 3 4", false);
    const auto tags = StartTags();
    ASSERT_EQ(tags.size(), 1100u);
    for (size_t i = 0; i < tags.size(); ++i) ASSERT_EQ(DecodePropertyNumber(tags[i]), static_cast<int32_t>(i + 1));
    EXPECT_EQ(NextPropertyNumber(), 1101);
    // Reading the last property shows that the store kept pace with the tags up to the end.
    TPropertyRecord record;
    ReadPropertyRecord(1100, record);
    EXPECT_EQ(record.str(), "SAND__ 0 0.2 3 4");
}

TEST_F(PropertyObjectsTest, SnapshotOfTheRunGoesToTheFirstPropertyOnly) {
    if (GetReliefSnapshotName(1).empty()) GTEST_SKIP() << "the relief snapshot names are not available";
    test::WriteFileText(Path("ROSICH.TMR"), "raster");
    // A leftover snapshot under number 2, which the second square is about to receive. It has to
    // vanish, or the new property would seem to own an old relief.
    test::WriteFileText(GetReliefSnapshotName(2), "alt");
    SetFile(test::Joined({Closed(0), Closed(3)}));
    StorePropertyForObjects(File(), "ELLIPS", "1", true);
    EXPECT_EQ(test::ReadFileText(GetReliefSnapshotName(1)), "raster");
    EXPECT_FALSE(test::PosixFileExists(Path("ROSICH.TMR")));
    EXPECT_FALSE(test::PosixFileExists(GetReliefSnapshotName(2)));
    // Numbers below 1 belong to no property; these calls merely have to return.
    SaveReliefSnapshot(0);
    SaveReliefSnapshot(-3);
}

TEST_F(PropertyObjectsTest, MachiningTagsNeedPickedClosedContours) {
    // ActiveBufferInUse has not been set at this point, so the call asks for objects to be picked
    // even though the file holds a closed contour.
    SetFile(Closed(0));
    script::PushBoxAnswer(platform::IDOK);
    SetMachiningTag(File(), kTagBreakOutInside);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(kMsgPickObjects, -39)));

    ActiveBufferInUse = 1;
    // One open contour is enough to refuse the whole selection: the closed square keeps its tag of
    // 0 too.
    SetFile(test::Joined({Closed(0), Open(3)}));
    script::PushBoxAnswer(platform::IDOK);
    SetMachiningTag(File(), kTagBreakOutOutside);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[1].text, DosTextToAnsi(GetMessageText(kMsgClosedContoursOnly, -39)));
    EXPECT_EQ(StartTags(), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(PropertyObjectsTest, MachiningTagsAreWrittenAndTheObjectsGoBackIntoTheLayer) {
    const std::pair<int, float> cases[] = {{kTagBreakOutInside, -1.0f},
                                           {kTagBreakOutOutside, -2.0f},
                                           {kTagSupportPoints, -4.0f},
                                           {kTagRemove, 0.0f}};
    test::WriteFileText(Path("EIGENSCH.TMP"), "#000002\r\nBOHRUN 1\r\n");
    for (const auto& [kind, z] : cases) {
        // The layer file is removed in each round, so that the ten records found afterwards come
        // from this round alone. The buffer flag has to be set again as well, because a successful
        // call resets it to 0.
        DeleteFileIfExists(CurrentLayerFileName());
        ActiveBufferInUse = 1;
        SetFile(test::Joined({Closed(0, -1002), Closed(3)}));
        SetMachiningTag(File(), kind);
        const auto layer = test::ReadRecordFile(platform::MapPath(CurrentLayerFileName()));
        ASSERT_EQ(layer.size(), 10u) << kind;
        // A square has five records, so 0 and 5 are the two starts. The first one carried the link
        // -1002, which the machining tag replaces.
        EXPECT_EQ(+layer[0].Z, z) << kind;
        EXPECT_EQ(+layer[5].Z, z) << kind;
        EXPECT_EQ(ActiveBufferInUse, 0);
    }
    EXPECT_TRUE(script::BoxesShown().empty());
    // Removing the link leaves the property in the store.
    EXPECT_EQ(Store(), "#000002\r\nBOHRUN 1\r\n");
}

}  // namespace
}  // namespace zevo
