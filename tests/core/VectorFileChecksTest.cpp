/*
 * The tests store lists of records as files, run the checks, in-place changes and user questions
 * on them by file name, then read the files back and compare them byte for byte. The warning
 * switches, CurrentLayer, ActiveBufferInUse and the undo stores are global and decide what is
 * asked, changed or saved, so tests set them before the call. Answers to questions must also be
 * queued first, because the call under test shows the question and consumes the answer before it
 * returns. Cancelling shows up as a false or cancel result together with MouseButtons set to 4.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/SpecialDataQuestions.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

// Coordinates left out are 0, so R(11) is a contour start at the origin.
TVectorRecord R(uint8_t op, float x = 0, float y = 0, float z = 0) { return TVectorRecord{op, x, y, z}; }

std::vector<uint8_t> ToBytes(const Records& records) {
    std::vector<uint8_t> bytes(records.size() * 13);
    // An empty vector may give a null data pointer, which memcpy must not receive even for a
    // length of 0.
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

Records FromBytes(const std::vector<uint8_t>& bytes) {
    // The division drops a trailing piece of a record: 30 bytes give two records.
    Records records(bytes.size() / 13);
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * 13);
    return records;
}

// count records of op 10 along x, then the record at the given index replaced.
Records Filler(size_t count, size_t index = SIZE_MAX, TVectorRecord at = {}) {
    Records records;
    for (size_t i = 0; i < count; ++i) records.push_back(R(10, static_cast<float>(i), 1.0f, 0.0f));
    // The default index SIZE_MAX is never below count, so a call without an index gets plain
    // filler.
    if (index < count) records[index] = at;
    return records;
}

class VectorFileTestsTest : public test::ProgramFolderTest {
protected:
    // Both warnings start switched on in every test, because a kind whose warning is off is
    // skipped by the checks. Resetting the undo stores here and again in TearDown keeps a snapshot
    // of one test from reaching another.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetUndoStores();
        WarnOnToolRecords = 1;
        WarnOn3DPoints = 1;
    }
    void TearDown() override {
        ResetUndoStores();
        ProgramFolderTest::TearDown();
    }

    std::string Name(const std::string& file) { return WorkFolder + file; }
    void Put(const std::string& file, const Records& records) { test::WriteFileBytes(Path(file), ToBytes(records)); }
    Records Get(const std::string& file) { return FromBytes(test::ReadFileBytes(Path(file))); }
    std::vector<uint8_t> GetBytes(const std::string& file) { return test::ReadFileBytes(Path(file)); }
    // The file under a fixed name; the name returned.
    std::string File(const Records& records) {
        // Every call overwrites the same file, so a name kept from an earlier call refers to the
        // newest records. Tests read the result back as Probe.TMP for the same reason.
        Put("Probe.TMP", records);
        return Name("Probe.TMP");
    }
    std::string LogText() { return test::ReadFileText(Path("MENUREC.TXT")); }
};

// Comparing bytes is stricter than comparing floats: 0.0f and -0.0f count as different here.
bool SameRecords(const Records& a, const Records& b) { return ToBytes(a) == ToBytes(b); }

// ---- Closed contours --------------------------------------------------------------------------

struct ClosedCase {
    const char* label;
    Records records;
    bool closed;
};
// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the case.
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.label; }

class ClosedContoursTest : public VectorFileTestsTest, public ::testing::WithParamInterface<ClosedCase> {};

// Each case runs twice, once on an array in memory and once on a file, and both ways must give the
// same answer.
TEST_P(ClosedContoursTest, EveryContourMustEndAtItsStartWithMoreThanTwoPoints) {
    const ClosedCase& c = GetParam();
    TVectorArray array;
    // Count comes first, since the array object is all that AllocVectorArray gets to size the
    // memory from.
    array.Count = static_cast<int32_t>(c.records.size());
    AllocVectorArray(array);
    if (!c.records.empty()) std::memcpy(array.Records, c.records.data(), c.records.size() * 13);
    EXPECT_EQ(AreAllContoursClosed(array), c.closed);
    FreeVectorArray(array);
    EXPECT_EQ(AreAllContoursClosedInFile(File(c.records)), c.closed);
}

const Records kSquare = {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 0)};
Records Join(Records a, const Records& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A contour ends at the next op 11 or at the end of the data, and one bad contour makes the whole
// answer false. Ops 10 and 12 both count as points; ops such as 13, 128, 150 and 9 do not change
// where a contour ends. An end 0.0005 from the start is closed and one 0.002 away is not. A point
// before the first start gives false even though the contour after it is closed. The tests are
// named by index because GoogleTest does not accept the spaces in the labels.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedContoursTest,
    ::testing::Values(
        ClosedCase{"empty", {}, true}, ClosedCase{"square", kSquare, true},
        ClosedCase{"two squares", Join(kSquare, kSquare), true},
        ClosedCase{"a closed one with only a start and one point", Join(kSquare, {R(11, 5, 5), R(10, 5, 5)}), false},
        ClosedCase{"a lone start", Join(kSquare, {R(11, 5, 5)}), false},
        ClosedCase{"open", {R(11, 0, 0), R(10, 1, 0), R(10, 2, 0)}, false},
        ClosedCase{"open before a closed one", Join({R(11, 0, 0), R(10, 1, 0), R(10, 2, 0)}, kSquare), false},
        ClosedCase{"other ops passed over",
                   {R(11, 0, 0), R(13, 50, 50), R(10, 1, 0), R(128, 3), R(10, 1, 1), R(150), R(10, 0, 0), R(9)},
                   true},
        ClosedCase{"a point before the first start", {R(12, 0, 0, -1), R(11, 0, 0), R(12, 4, 0, -1), R(12, 4, 4, -2), R(12, 0, 0, -3)},
                   false},
        ClosedCase{"3D contour", {R(11, 0, 0), R(12, 4, 0, -1), R(12, 4, 4, -2), R(12, 0, 0, -3)}, true},
        ClosedCase{"end within 0.001", {R(11, 0, 0), R(10, 1, 0), R(10, 1, 1), R(10, 0.0005f, 0)}, true},
        ClosedCase{"end 0.002 away", {R(11, 0, 0), R(10, 1, 0), R(10, 1, 1), R(10, 0.002f, 0)}, false}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(VectorFileTestsTest, MissingFileIsReportedAndReadsAsNoContours) {
    // A missing file reads like an empty one, and an empty one counts as closed. A caller must
    // look at CalcErrorCode to tell the two apart.
    EXPECT_TRUE(AreAllContoursClosedInFile(Name("Fehlt.TMP")));
    EXPECT_EQ(CalcErrorCode, kErrReset);
    EXPECT_NE(LogText().find("Reset()"), std::string::npos);
    // Cleared so that the check below proves the second call sets the code itself.
    CalcErrorCode = 0;
    EXPECT_FALSE(HasToolRecords(Name("Fehlt.TMP")));
    EXPECT_EQ(CalcErrorCode, kErrReset);
}

// ---- Point files ----------------------------------------------------------------------------

TEST_F(VectorFileTestsTest, PointFileHoldsStartsEachFollowedByAtMostOnePointInPlace) {
    struct Case {
        const char* label;
        Records records;
        bool points;
    };
    Records thousandStarts;
    for (int i = 0; i < 1000; ++i) thousandStarts.push_back(R(11, static_cast<float>(i), 2));
    // A point may follow a start only at the same place, within a small tolerance: 2.0005 still
    // matches 2. The last two rows fix the limit of the scan: a stray point at index 1000 is not
    // looked at, but at index 999 it is the 1000th record and makes the answer false.
    const Case cases[] = {
        {"empty", {}, true},
        {"starts only", {R(11, 1, 1), R(11, 2, 2), R(11, 3, 3)}, true},
        {"start and point in place", {R(11, 1, 1), R(10, 1, 1), R(11, 2, 2), R(10, 2.0005f, 2)}, true},
        {"second point after a point", {R(11, 1, 1), R(10, 1, 1), R(10, 1, 1)}, false},
        {"point elsewhere", {R(11, 1, 1), R(10, 2, 1)}, false},
        {"point first", {R(10, 1, 1), R(11, 1, 1)}, false},
        {"3D point", {R(11, 1, 1), R(12, 1, 1)}, false},
        {"only the first 1000 count", Join(thousandStarts, {R(10, 99, 99), R(5)}), true},
        {"the 1000th counts", Join(Records(thousandStarts.begin(), thousandStarts.end() - 1), {R(10, 99, 99)}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPointFile(File(c.records)), c.points) << c.label;
}

// ---- Records at the start of a file ------------------------------------------------------------

TEST_F(VectorFileTestsTest, ToolRecordsCountAmongTheFirstFiveHundred) {
    struct Case {
        uint8_t op;
        size_t index;
        bool found;
    };
    // Ops 150, 151, 155, 156 and 157 count as tool records here, while 152 to 154 do not. Indexes
    // start at 0, so 499 is the last record looked at and 500 is already outside.
    const Case cases[] = {{150, 0, true},  {151, 499, true}, {155, 10, true},  {156, 10, true}, {157, 10, true},
                          {152, 10, false}, {153, 10, false}, {154, 10, false}, {151, 500, false}, {12, 3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasToolRecords(File(Filler(600, c.index, R(c.op)))), c.found) << int(c.op) << " at " << c.index;
}

TEST_F(VectorFileTestsTest, FilledContourStartsAreBelowMinusOneThousandAmongTheFirstFiveHundred) {
    struct Case {
        TVectorRecord record;
        size_t index;
        bool found;
    };
    // The Z must lie strictly below -1000, so -1000.0 itself does not count, and only op 11 is
    // considered. The other ops stay unmarked even at -5000.
    const Case cases[] = {{R(11, 0, 0, -1000.5f), 0, true},  {R(11, 0, 0, -1000.0f), 0, false},
                          {R(11, 0, 0, -5000.0f), 499, true}, {R(11, 0, 0, -5000.0f), 500, false},
                          {R(10, 0, 0, -5000.0f), 3, false},  {R(28, 0, 0, -5000.0f), 3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasFilledContours(File(Filler(600, c.index, c.record))), c.found) << c.index;
}

TEST_F(VectorFileTestsTest, Op131CountsAmongTheFirstFiveThousand) {
    // Index 4999 is the 5000th record and the last one examined.
    EXPECT_TRUE(HasOp131Records(File(Filler(6000, 4999, R(131)))));
    EXPECT_FALSE(HasOp131Records(File(Filler(6000, 5000, R(131)))));
}

// ---- Special records in the whole file -----------------------------------------------------------

TEST_F(VectorFileTestsTest, FirstWantedAndEnabledKindDecides) {
    struct Case {
        const char* label;
        Records records;
        int wanted;
        uint8_t warnTools, warn3D;
        int answer;
    };
    const Records pointsThenTools = {R(11), R(10), R(12), R(150)};
    const Records toolsThenPoints = {R(11), R(157), R(12)};
    const Records headerThenPoints = {R(5), R(12), R(153)};
    // wanted is a sum of bits: 1 for tool records, 2 for 3D points, 8 for the header record op 5.
    // The answer is the bit of the first record, in file order, whose kind is both wanted and
    // enabled. For headerThenPoints and 11 = 8 + 2 + 1, op 5 gives 8. With the tool warning off,
    // op 5 is passed over too and op 12 gives 2. The last row puts the only match at index 7000,
    // so the scan may not stop early.
    const Case cases[] = {
        {"3D before tools, both wanted", pointsThenTools, 3, 1, 1, 2},
        {"3D before tools, tools wanted", pointsThenTools, 1, 1, 1, 1},
        {"tools before 3D", toolsThenPoints, 3, 1, 1, 1},
        {"header first", headerThenPoints, 11, 1, 1, 8},
        {"header not wanted", headerThenPoints, 3, 1, 1, 2},
        {"header with tool warning off", headerThenPoints, 11, 0, 1, 2},
        {"tools with tool warning off", toolsThenPoints, 3, 0, 1, 2},
        {"3D with 3D warning off", pointsThenTools, 3, 1, 0, 1},
        {"nothing special", {R(11), R(10), R(128)}, 11, 1, 1, 0},
        {"deep in the file", Filler(7001, 7000, R(12)), 2, 0, 1, 2},
    };
    for (const Case& c : cases) {
        WarnOnToolRecords = c.warnTools;
        WarnOn3DPoints = c.warn3D;
        EXPECT_EQ(FindSpecialRecords(File(c.records), c.wanted), c.answer) << c.label;
    }
}

TEST_F(VectorFileTestsTest, NothingIsOpenedWhenNoWantedKindIsEnabled) {
    WarnOnToolRecords = 0;
    WarnOn3DPoints = 0;
    // The missing file serves as a probe: opening it would set CalcErrorCode, so the 0 checked at
    // the end shows that no open was tried.
    EXPECT_EQ(FindSpecialRecords(Name("Fehlt.TMP"), 11), 0);
    WarnOnToolRecords = 1;
    // Tool records are enabled again but only 3D points are wanted, and their warning is still
    // off, so nothing is left to look for.
    EXPECT_EQ(FindSpecialRecords(Name("Fehlt.TMP"), 2), 0);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(VectorFileTestsTest, ThreeDPointsAreHiddenWhileTheirWarningIsOff) {
    const std::string name = File({R(12), R(12), R(12)});
    EXPECT_TRUE(Has3DPoints(name));
    WarnOn3DPoints = 0;
    EXPECT_FALSE(Has3DPoints(name));
    // The 3D question is not asked either (nothing scripted: a question would fail).
    EXPECT_EQ(AskDeleteToolRecords(name), 3);
}

TEST_F(VectorFileTestsTest, ContentKinds) {
    EXPECT_EQ(GetFileContentKinds(File({R(11), R(10)})), 0);
    EXPECT_EQ(GetFileContentKinds(File({R(11), R(27)})), 1);
    EXPECT_EQ(GetFileContentKinds(File({R(11), R(154)})), 2);
    // The answer adds up the kinds found, here 1 + 2. The two records lie at indexes 8000 and
    // 9000, so the search must go on after the first kind has turned up.
    EXPECT_EQ(GetFileContentKinds(File(Join(Filler(9000, 8000, R(157)), {R(12)}))), 3);
}

// ---- Depths and levels ------------------------------------------------------------------------

TEST_F(VectorFileTestsTest, LowestZOfTheThreeDPointsLessTheOffset) {
    float z = 1;
    // Only op 12 counts, so the -20 of op 10 is ignored: the lowest Z is -7.5, and less the offset
    // 1 that gives -8.5.
    GetLowestZ(File({R(12, 0, 0, -3), R(10, 0, 0, -20), R(12, 0, 0, -7.5f), R(12, 0, 0, 2)}), z, 1.0f);
    EXPECT_FLOAT_EQ(z, -8.5f);
    // Without any 3D point the lowest Z is taken as 0, which leaves just the negative offset.
    GetLowestZ(File({R(10, 0, 0, -20), R(11)}), z, 2.0f);
    EXPECT_FLOAT_EQ(z, -2.0f);
    GetLowestZ(File({R(12, 0, 0, 20000)}), z, 0.0f);
    // A point above the upper bound of the search cannot lower it, so the bound itself comes back.
    EXPECT_FLOAT_EQ(z, 9999.999f);
}

TEST_F(VectorFileTestsTest, DeepestLevelAndPassCount) {
    float depth = -1;
    // The result is the number of op 157 records, two here. Op 156 sets a level in Y that counts
    // only once a point follows. Level 2 is followed by a point and beats the 3D depth 1.5, while
    // 5 is replaced by 9 before any point comes.
    Records path = {R(10), R(156, 0, 2), R(10), R(12, 0, 0, 1.5f), R(157), R(156, 0, 5), R(157), R(156, 0, 9)};
    // A level set after the last point does not count; a 3D depth does.
    EXPECT_EQ(GetDeepestLevel(File(path), depth), 2);
    EXPECT_FLOAT_EQ(depth, 2.0f);
    // This point is now drawn at level 9, so the depth rises from 2 to 9 while the number of
    // passes stays the same.
    path.push_back(R(10));
    EXPECT_EQ(GetDeepestLevel(File(path), depth), 2);
    EXPECT_FLOAT_EQ(depth, 9.0f);
    // Depths are positive and start from 0, so negative levels and negative 3D values leave the
    // result at 0.
    EXPECT_EQ(GetDeepestLevel(File({R(156, 0, -4), R(10), R(12, 0, 0, -2)}), depth), 0);
    EXPECT_FLOAT_EQ(depth, 0.0f);
}

TEST_F(VectorFileTestsTest, ToolLevelsAreOp155WithAPositiveY) {
    Records records = Filler(1200);
    records[3] = R(155, 0, 1);
    records[600] = R(155, 0, 0);
    records[700] = R(155, 0, -1);
    records[1100] = R(155, 0, 0.5f);
    records[1101] = R(156, 0, 3);
    // Only the records at 3 and 1100 count: those at 600 and 700 have a Y of 0 and -1, and the one
    // at 1101 has another op.
    EXPECT_EQ(CountToolLevels(File(records)), 2);
}

// ---- Changes in place ---------------------------------------------------------------------------

TEST_F(VectorFileTestsTest, PenUpPointsBecomeContourStarts) {
    Records records = Filler(6000);
    // The limit is inclusive: -10000 marks a pen-up point, while -9999.9 does not. The record at
    // 5500 makes sure that later parts of the file are rewritten as well.
    records[1] = R(10, 1, 1, -10000);
    records[2] = R(10, 2, 2, -10001);
    records[3] = R(10, 3, 3, -9999.9f);
    records[5500] = R(10, 4, 4, -20000);
    const std::string name = File(records);

    // With 0 the call answers true but leaves the file alone. With 2 it makes the change, turning
    // such points into op 11 with Z 0, and a repeat then answers false because none are left.
    EXPECT_TRUE(FixPenUpPoints(name, 0));
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), records));

    EXPECT_TRUE(FixPenUpPoints(name, 2));
    Records expected = records;
    expected[1] = R(11, 1, 1, 0);
    expected[2] = R(11, 2, 2, 0);
    expected[5500] = R(11, 4, 4, 0);
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), expected));
    EXPECT_FALSE(FixPenUpPoints(name, 2));
}

TEST_F(VectorFileTestsTest, StrippingHeadersLeavesOnlyThePointRecords) {
    Records path, points;
    // Each round adds 12 header records, 10 points and an op 9, so the file has 120 * 23 = 2760
    // records, of which 1200 remain. The points have to move forward over the gaps without losing
    // their order, also where a gap or a run of points crosses a block border.
    for (int p = 0; p < 120; ++p) {
        const Records header = {R(1), R(5), R(6), R(7), R(150), R(151), R(152), R(153), R(154), R(155), R(156), R(157)};
        path.insert(path.end(), header.begin(), header.end());
        for (int i = 0; i < 10; ++i) {
            const TVectorRecord point = R(i == 0 ? 11 : 10, static_cast<float>(p), static_cast<float>(i), -1);
            path.push_back(point);
            points.push_back(point);
        }
        path.push_back(R(9));
    }
    ASSERT_GT(path.size(), 2000u);  // spans several blocks
    StripHeaderRecords(File(path));
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), points));
    EXPECT_EQ(UndoStores[0].HighWater, 0);  // not the current layer: no snapshot
}

TEST_F(VectorFileTestsTest, StrippingTheCurrentLayerCanBeUndone) {
    CurrentLayer = 2;
    const Records layer = {R(1), R(5), R(11, 1, 1), R(10, 2, 2), R(9)};
    Put("Layer2.TMP", layer);
    // Put only writes the file, so the layer's record count has to be set by hand to match it.
    LayerRecordCount[2] = 5;
    StripHeaderRecords(Name("Layer2.TMP"));
    EXPECT_TRUE(SameRecords(Get("Layer2.TMP"), {R(11, 1, 1), R(10, 2, 2)}));
    // The snapshot was taken because the file name is that of the current layer; undoing brings
    // back all five records.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(Get("Layer2.TMP"), layer));
}

TEST_F(VectorFileTestsTest, FlatteningKeepsMovesAsMoves) {
    CurrentLayer = 0;
    // Ops 10 and 12 become op 10 with Z 0. The point at -10000 is a pen-up move and keeps its Z,
    // since setting it to 0 would turn the move into a drawn line. Ops 11 and 27 are not touched.
    const Records before = {R(11, 0, 0, -5), R(12, 1, 1, -2), R(10, 2, 2, -3), R(10, 3, 3, -10000), R(27, 4, 4, -1)};
    Put("Layer0.TMP", before);
    LayerRecordCount[0] = 5;
    FlattenToPlane(Name("Layer0.TMP"));
    EXPECT_TRUE(SameRecords(Get("Layer0.TMP"),
                            {R(11, 0, 0, -5), R(10, 1, 1, 0), R(10, 2, 2, 0), R(10, 3, 3, -10000), R(27, 4, 4, -1)}));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(Get("Layer0.TMP"), before));
}

// ---- Contour-start marks --------------------------------------------------------------------------

TEST_F(VectorFileTestsTest, TemporaryMarksAreClearedWithoutAsking) {
    // The marks -3, -5 and those from -10 to -11 are cleared without a question. The Z of -7 stays
    // because it belongs to an op 10, and only contour starts carry marks.
    const std::string name = File({R(11, 0, 0, -3), R(10), R(11, 0, 0, -10), R(11, 0, 0, -10.4f), R(11, 0, 0, -11),
                                   R(11, 0, 0, -5), R(10, 0, 0, -7)});
    EXPECT_TRUE(ResetContourStartMarks(name, 3));
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), {R(11), R(10), R(11), R(11), R(11), R(11), R(10, 0, 0, -7)}));
    EXPECT_TRUE(platform::script::BoxesShown().empty());
}

TEST_F(VectorFileTestsTest, OtherMarksAreClearedAfterOneYes) {
    Records records = Filler(7000);
    // The mark at 10 is cleared silently and the -7 at 20 raises the question. The yes then holds
    // for the rest of the file, so -1000.5 at 6000 is cleared without a second box.
    records[10] = R(11, 0, 0, -3);
    records[20] = R(11, 0, 0, -7);
    records[6000] = R(11, 0, 0, -1000.5f);
    records[6001] = R(11, 0, 0, -10);
    const std::string name = File(records);
    // 6 is the Windows result for Yes; 7, used in other tests, is No.
    platform::script::PushBoxAnswer(6);
    EXPECT_TRUE(ResetContourStartMarks(name, 3));
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    const auto& box = platform::script::BoxesShown()[0];
    EXPECT_EQ(box.caption, "ZEVO");
    EXPECT_NE(box.text.find(GetMessageText(1018, -39)), std::string::npos);
    EXPECT_NE(box.text.find(GetMessageText(1019, -39)), std::string::npos);
    for (size_t i : {10u, 20u, 6000u, 6001u}) records[i].Z = 0;
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), records));
}

TEST_F(VectorFileTestsTest, NoStopsAtOnceKeepingWhatWasClearedBefore) {
    Records records = Filler(7000);
    records[10] = R(11, 0, 0, -3);     // first block, cleared
    records[5100] = R(11, 0, 0, -10);  // second block before the question, cleared
    records[5200] = R(11, 0, 0, -8);   // the question
    records[5300] = R(11, 0, 0, -3);   // after the no: left
    const std::string name = File(records);
    platform::script::PushBoxAnswer(7);
    // A false result does not mean an unchanged file: marks cleared before the question stay
    // cleared, including those in the same block as the refused one.
    EXPECT_FALSE(ResetContourStartMarks(name, 3));
    Records expected = records;
    expected[10].Z = 0;
    expected[5100].Z = 0;
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), expected));
}

// ---- Questions ------------------------------------------------------------------------------------

// The special-data question runs on the dialog screen; the scripted user answers with a
// key: F1 the default (OK), F2 LOESCHEN, Esc cancels.
class EditQuestionsTest : public VectorFileTestsTest {
protected:
    void SetUp() override {
        VectorFileTestsTest::SetUp();
        test::SetUpDialogScreen();
    }
    void Answer(test::UserStage stage) {
        // The stage runs while the dialog waits for a key. Copying CommandCode at that moment is
        // the only way to see the value it has during the question, as it is put back before the
        // call returns.
        test::QueueStages({test::With([this] { commandWhileAsked = CommandCode; }, std::move(stage))});
    }
    static test::UserStage F1() { return test::Key(platform::VK_F1); }
    // The virtual key codes of the function keys follow one another, so F1 plus 1 is F2.
    static test::UserStage F2() { return test::Key(platform::VK_F1 + 1); }
    static test::UserStage Esc() { return test::Type(27); }
    uint16_t commandWhileAsked = 0;
};

const Records kToolPath = {R(1), R(5), R(150, 3), R(156, 0, 2), R(11, 1, 1), R(10, 2, 2), R(10, 3, 3), R(9)};
const Records kToolPathStripped = {R(11, 1, 1), R(10, 2, 2), R(10, 3, 3)};

TEST_F(EditQuestionsTest, GoingOnLeavesTheFileAndRestoresTheCommand) {
    CommandCode = 701;
    const std::string name = File(kToolPath);
    Answer(F1());
    EXPECT_TRUE(ConfirmEditSpecialData(name, 3, kConfirmToolRecords | kConfirm3DPoints));
    // The help code is in place only while the question is open; afterwards the caller's 701 must
    // be back.
    EXPECT_EQ(commandWhileAsked, kSpecialDataHelpCode);
    EXPECT_EQ(CommandCode, 701);
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), kToolPath));
}

TEST_F(EditQuestionsTest, DeletingStripsToolRecordsAndFlattensThreeDPoints) {
    // One answer covers both kinds: the tool records are removed, and the 3D point becomes op 10
    // with Z 0.
    const std::string name = File(Join(kToolPath, {R(12, 5, 5, -2)}));
    Answer(F2());
    EXPECT_TRUE(ConfirmEditSpecialData(name, 3, kConfirmToolRecords | kConfirm3DPoints));
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), Join(kToolPathStripped, {R(10, 5, 5, 0)})));
}

TEST_F(EditQuestionsTest, CancellingEndsTheCallersLoops) {
    const std::string name = File(kToolPath);
    Answer(Esc());
    EXPECT_FALSE(ConfirmEditSpecialData(name, 3, kConfirmToolRecords));
    // Besides the false result, the value 4 in MouseButtons tells the loops further up to end as
    // well.
    EXPECT_EQ(MouseButtons, 4);
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), kToolPath));
}

TEST_F(EditQuestionsTest, NothingIsAskedWithoutSpecialDataOrWithTheWarningsOff) {
    // No scripted answer: a question would fail the test.
    EXPECT_TRUE(ConfirmEditSpecialData(File(kToolPathStripped), 3, 7));
    WarnOnToolRecords = 0;
    WarnOn3DPoints = 0;
    EXPECT_TRUE(ConfirmEditSpecialData(File(Join(kToolPath, {R(12)})), 3, 3));
    // Probe.TMP still holds the tool path written by the line above. The two functions use
    // different values for "nothing asked": 4 here and 3 in the next line.
    EXPECT_EQ(AskDeleteToolRecordsOfFile(Name("Probe.TMP")), 4);
    EXPECT_EQ(AskDeleteToolRecords(Name("Probe.TMP")), 3);
}

TEST_F(EditQuestionsTest, DeclinedMarksCancelTheEdit) {
    const std::string name = File({R(11, 0, 0, -42), R(10, 1, 1)});
    // The question about marks is a plain message box, not the dialog, so it takes a box answer
    // instead of a key stage.
    platform::script::PushBoxAnswer(7);
    EXPECT_FALSE(ConfirmEditSpecialData(name, 3, kConfirmStartMarks));
    EXPECT_EQ(MouseButtons, 4);
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), {R(11, 0, 0, -42), R(10, 1, 1)}));
}

TEST_F(EditQuestionsTest, ToolRecordQuestionOfAFile) {
    EXPECT_EQ(AskDeleteToolRecordsOfFile(File(kToolPathStripped)), 4);

    const std::string name = File(kToolPath);
    Answer(F1());
    EXPECT_EQ(AskDeleteToolRecordsOfFile(name), kSpecialDataGoOn);
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), kToolPath));

    Answer(Esc());
    EXPECT_EQ(AskDeleteToolRecordsOfFile(name), kSpecialDataCancel);
    EXPECT_EQ(MouseButtons, 4);
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), kToolPath));

    // Deleting comes last because it changes the file; the two answers before it need the tool
    // records still in place to be asked at all.
    Answer(F2());
    EXPECT_EQ(AskDeleteToolRecordsOfFile(name), kSpecialDataDelete);
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), kToolPathStripped));
}

TEST_F(EditQuestionsTest, ThreeDQuestionFlattensOnDelete) {
    EXPECT_EQ(AskDeleteToolRecords(File({R(11), R(10)})), 3);
    const std::string name = File({R(11, 0, 0, 0), R(12, 1, 1, -4), R(10, 2, 2, -1)});
    // Without tool records the 3D points are what is asked about. Deleting them means flattening:
    // the op 10 record also loses its Z of -1, and the number of records stays the same.
    Answer(F2());
    EXPECT_EQ(AskDeleteToolRecords(name), kSpecialDataDelete);
    EXPECT_TRUE(SameRecords(Get("Probe.TMP"), {R(11, 0, 0, 0), R(10, 1, 1, 0), R(10, 2, 2, 0)}));
}

// ---- Active objects and the edit source ---------------------------------------------------------------

TEST_F(EditQuestionsTest, ReturnedObjectsJoinTheLayer) {
    CurrentLayer = 1;
    Put("Layer1.TMP", {R(11, 0, 0), R(10, 1, 0)});
    // The op 0 record is a deleted one and is dropped on the way, so two of the three records
    // reach the layer and its count becomes 2 + 2 = 4.
    Put("VekAR1.TMP", {R(11, 5, 5), R(0, 9, 9), R(10, 6, 6)});
    ActiveBufferInUse = 1;
    EXPECT_TRUE(ReturnActiveObjects(3));
    EXPECT_TRUE(SameRecords(Get("Layer1.TMP"), {R(11, 0, 0), R(10, 1, 0), R(11, 5, 5), R(10, 6, 6)}));
    EXPECT_TRUE(Get("VekAR1.TMP").empty());
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_EQ(LayerRecordCount[1], 4);
}

TEST_F(EditQuestionsTest, ReturnedObjectsAreCheckedForSpecialData) {
    CurrentLayer = 0;
    Put("Layer0.TMP", kToolPath);
    // Nothing is active here, so the tool records that raise the question are those of the layer
    // itself.
    Put("VekAR1.TMP", {});
    Answer(Esc());
    EXPECT_FALSE(ReturnActiveObjects(kConfirmToolRecords));
    EXPECT_EQ(MouseButtons, 4);
}

TEST_F(EditQuestionsTest, EmptyLayerHasNoObjectsToEdit) {
    CurrentLayer = 0;
    Put("Layer0.TMP", {});
    platform::script::PushBoxAnswer(1);
    EXPECT_FALSE(ReturnActiveObjects(3));
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_EQ(platform::script::BoxesShown()[0].text, GetMessageText(42, -39));
}

TEST_F(EditQuestionsTest, ObjectsThatCannotBeReturnedWholeStayActive) {
    CurrentLayer = 0;
    const Records layer = {R(11, 0, 0), R(10, 1, 0)};
    const Records active = {R(11, 5, 5), R(10, 6, 6)};
    Put("Layer0.TMP", layer);
    Put("VekAR1.TMP", active);
    ActiveBufferInUse = 1;
    // The first write to the layer file fails with a full disk. Afterwards the layer must be as
    // before and the active objects still in their buffer and marked as in use, so that nothing is
    // lost or doubled and the return can be tried again.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Layer0.TMP");
    platform::script::PushBoxAnswer(1);  // error message 8
    EXPECT_FALSE(ReturnActiveObjects(3));
    // Faults are cleared before the files are read back, so the checks below work on normal file
    // access.
    platform::ClearFaults();
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_TRUE(SameRecords(Get("Layer0.TMP"), layer));
    EXPECT_TRUE(SameRecords(Get("VekAR1.TMP"), active));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

TEST_F(VectorFileTestsTest, EditSourceIsTheActiveObjectsOrTheCurrentLayer) {
    CurrentLayer = 3;
    Put("Layer3.TMP", {R(11), R(10, 1)});
    Put("VekAR1.TMP", {R(11, 5, 5)});
    std::string name = "x";
    ActiveBufferInUse = 1;
    // The active objects are chosen only if the flag is set and their file is not empty. The steps
    // below take away one condition at a time, and each time the current layer is the source.
    GetEditSourceName(name);
    EXPECT_EQ(name, Name("VekAR1.TMP"));
    // Active objects in an empty buffer: the layer.
    Put("VekAR1.TMP", {});
    GetEditSourceName(name);
    EXPECT_EQ(name, CurrentLayerFileName());
    ActiveBufferInUse = 0;
    Put("VekAR1.TMP", {R(11, 5, 5)});
    GetEditSourceName(name);
    EXPECT_EQ(name, CurrentLayerFileName());
    // A layer of one record is no source.
    Put("Layer3.TMP", {R(11)});
    platform::script::PushBoxAnswer(1);
    GetEditSourceName(name);
    // The empty name is how the caller learns that there is nothing to edit, after the message has
    // been shown.
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(platform::script::BoxesShown().back().text, GetMessageText(42, -39));
}

}  // namespace
}  // namespace zevo
