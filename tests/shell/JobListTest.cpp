// The job list: the rows read from a layer file's paths, taking a path out and putting
// another in its place, reordering the paths, and the editor driven through its menus.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/JobDatabase.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/JobList.h"
#include "shell/JobListMenus.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// A tool path of 18 records: its header fills the first 12, so records 9 and 11 can be changed by
// index, and the contour follows. The tool number tells the paths apart, and x makes their bytes
// differ.
Records MillPath(uint16_t number, float x) {
    return test::ToolPathBlock(1, test::MakeTool(number, 1, 2), test::SquareContour(x, 0, 5, 0));
}

Records Joined(const std::vector<Records>& pieces) {
    Records all;
    for (const Records& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A record that belongs to no path. Put in front of the paths, it moves every start position by
// one.
const TVectorRecord kPen{op::PenChange, 1, 0, 0};

// Gives each test the loaded parameters, the message file and the name of a layer file. The same
// file has two names: file_ goes to the program's functions, posix_ to the helpers that write and
// read its bytes.
class JobListTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        file_ = WorkFolder + "Layer1.TMP";
        posix_ = Path("Layer1.TMP");
    }
    std::string file_;   // as the program names it
    std::string posix_;  // as the test reads it
};

TEST_F(JobListTest, RowsComeFromTheHeadersAndTheirRecordPositions) {
    test::WriteRecordFile(posix_, Joined({{kPen}, MillPath(3, 0), MillPath(7, 10)}));
    TJobList list{};
    int32_t count = 0;
    BuildJobList(file_, list, count, false);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].StartRecord, 1);
    // End positions include the last record. The pen record is 0, the first path takes 1 to 18 and
    // the second begins at 19.
    EXPECT_EQ(list[0].EndRecord, 1 + 12 + 5);
    EXPECT_EQ(list[1].StartRecord, 1 + 18);
    // The unary plus makes a temporary value of the field before GoogleTest takes it by reference.
    EXPECT_EQ(+list[0].Tool.WSt, 3);
    EXPECT_EQ(+list[1].Tool.WSt, 7);
    EXPECT_FLOAT_EQ(+list[1].Tool.FEt, 2);
    EXPECT_FLOAT_EQ(+list[0].Tool.FrS, 1);
}

TEST_F(JobListTest, HeaderValuesThatAreNoNumbersReadAsZero) {
    Records path = MillPath(3, 0);
    // In C++ the conversion of an infinity or a NaN to an integer type is undefined, so the reader
    // has to catch such values first. The path still counts, with zeros in the affected fields.
    path[9].X = std::numeric_limits<float>::infinity();    // op 155: source kind
    path[9].Y = std::numeric_limits<float>::quiet_NaN();   // pass mark
    path[11].Z = std::numeric_limits<float>::quiet_NaN();  // op 157: tool number
    test::WriteRecordFile(posix_, path);
    TJobList list{};
    int32_t count = 0;
    BuildJobList(file_, list, count, false);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(+list[0].Tool.WSt, 0);
    EXPECT_EQ(list[0].Tool.SourceKind, 0);
    EXPECT_EQ(list[0].Tool.SourceFlags, 0);
}

TEST_F(JobListTest, MoreThanTheListHoldsAreCountedButNotListed) {
    std::vector<Records> paths;
    for (int i = 0; i < 250; ++i) paths.push_back(MillPath(static_cast<uint16_t>(i + 1), static_cast<float>(i)));
    test::WriteRecordFile(posix_, Joined(paths));
    TJobList list{};
    int32_t count = 0;
    BuildJobList(file_, list, count, false);
    // The list stops at 199 rows while JobPathsFound goes on counting. A caller can compare the
    // two to learn that paths are missing from the list.
    EXPECT_EQ(count, 199);
    EXPECT_EQ(JobPathsFound, 250);
}

TEST_F(JobListTest, ExtractAndReplaceWorkOnOnePathOnly) {
    const Records a = MillPath(3, 0), b = MillPath(4, 10), c = MillPath(5, 20);
    test::WriteRecordFile(posix_, Joined({a, b, c}));
    TJobList list{};
    int32_t count = 0;
    BuildJobList(file_, list, count, false);
    const std::string taken = WorkFolder + kActiveObjectsFile;
    // Extracting copies the path and leaves the layer as it was: the replacement below still finds
    // all three paths in place.
    ASSERT_TRUE(ExtractJobPath(file_, taken, list[1]));
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), test::RecordBytes(b));

    const Records d = MillPath(9, 30);
    test::WriteRecordFile(Path(kActiveObjectsFile), d);
    ASSERT_TRUE(ReplaceJobPath(file_, taken, list[1]));
    EXPECT_EQ(test::ReadFileBytes(posix_), test::RecordBytes(Joined({a, d, c})));

    // Rows hold record positions, which go stale when the file changes, so the list is read again
    // before the next edit.
    BuildJobList(file_, list, count, false);
    // An empty source name puts nothing in the path's place, which deletes it.
    ASSERT_TRUE(ReplaceJobPath(file_, "", list[0]));
    EXPECT_EQ(test::ReadFileBytes(posix_), test::RecordBytes(Joined({d, c})));

    TJobListEntry outside{};
    outside.StartRecord = 5;
    // Far beyond the file, which now holds two paths of 18 records. Such a range is refused and
    // the bytes stay untouched.
    outside.EndRecord = 5000;
    EXPECT_FALSE(ReplaceJobPath(file_, "", outside));
    EXPECT_EQ(test::ReadFileBytes(posix_), test::RecordBytes(Joined({d, c})));
}

TEST_F(JobListTest, ThirdPathMovedToTheFirstPlaceKeepsThePenRecordInFront) {
    const Records a = MillPath(3, 0), b = MillPath(4, 10), c = MillPath(5, 20);
    test::WriteRecordFile(posix_, Joined({{kPen}, a, b, c}));
    TJobList list{};
    int32_t count = 0;
    BuildJobList(file_, list, count, false);
    // Each place names the old row that goes there, so {2, 0, 1} turns a, b, c into c, a, b.
    const int32_t order[3] = {2, 0, 1};
    ASSERT_TRUE(ApplyJobOrder(file_, list, count, order));
    EXPECT_EQ(test::ReadFileBytes(posix_), test::RecordBytes(Joined({{kPen}, c, a, b})));
}

// With 201 paths only 199 have a row, and an order of 199 entries cannot say where the other two
// go. The call must fail before it writes anything.
TEST_F(JobListTest, ReorderingMorePathsThanTheListHoldsIsRefused) {
    std::vector<Records> paths;
    for (int i = 0; i < 201; ++i) paths.push_back(MillPath(static_cast<uint16_t>(i + 1), static_cast<float>(i)));
    test::WriteRecordFile(posix_, Joined(paths));
    const std::vector<uint8_t> before = test::ReadFileBytes(posix_);
    TJobList list{};
    int32_t count = 0;
    BuildJobList(file_, list, count, false);
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) order[static_cast<size_t>(k)] = count - 1 - k;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ApplyJobOrder(file_, list, count, order.data()));
    EXPECT_EQ(test::ReadFileBytes(posix_), before);
}

// ---- The editor, answered through its menu seam ---------------------------------------------

std::vector<int16_t> g_choices;
// The states of items eight and twelve, one entry for each time the menu is shown. Their length is
// therefore also the number of menus seen.
std::vector<uint8_t> g_itemEightStates;
std::vector<uint8_t> g_itemTwelveStates;

// Takes the place of the menu on the screen. The states are noted before the choice is made, so
// they show what the user would have seen. When the choices run out the answer is 0, which leaves
// the editor, so a test cannot loop for ever.
void ScriptedMenu(TChoiceMenu& menu, int16_t, int16_t, int16_t, int16_t) {
    g_itemEightStates.push_back(menu.ItemStates[7]);
    g_itemTwelveStates.push_back(menu.ItemStates[11]);
    menu.Choice = 0;
    if (!g_choices.empty()) {
        menu.Choice = g_choices.front();
        g_choices.erase(g_choices.begin());
    }
}

class JobListEditorTest : public JobListTest {
protected:
    void SetUp() override {
        JobListTest::SetUp();
        test::OpenTestWindow(1024, 768);
        JobListMenuTestSeam = ScriptedMenu;
        g_choices.clear();
        g_itemEightStates.clear();
        g_itemTwelveStates.clear();
        // Has to match the layer file that the fixture names, Layer1.TMP, since the command works
        // on the current layer.
        CurrentLayer = 1;
        EnsureJobDatabase();
    }
    void TearDown() override {
        // The hook is a global and would otherwise still answer the menus of later tests.
        JobListMenuTestSeam = nullptr;
        JobListTest::TearDown();
    }
};

TEST_F(JobListEditorTest, TheOnlyPathIsNotDeletedAndALayerWithoutPathsIsRefused) {
    test::WriteRecordFile(posix_, MillPath(3, 0));
    g_choices = {6};
    // The refusal shows a message box, so its answer has to be queued before the command runs.
    script::PushBoxAnswer(platform::IDOK);
    RunJobListCommand();
    EXPECT_EQ(test::ReadFileBytes(posix_), test::RecordBytes(MillPath(3, 0)));
    ASSERT_EQ(script::BoxesShown().size(), 1u);

    // A bare contour has no tool header, so the layer holds records but no path.
    test::WriteRecordFile(posix_, test::SquareContour(0, 0, 5));
    script::PushBoxAnswer(platform::IDOK);
    g_itemEightStates.clear();
    RunJobListCommand();
    EXPECT_TRUE(g_itemEightStates.empty());  // no menu: the error box only
}

TEST_F(JobListEditorTest, AClickBesideTheItemsOnlyRunsTheMenuAgain) {
    test::WriteRecordFile(posix_, MillPath(3, 0));
    // A negative choice is neither an item nor the end. The menu is shown a second time, and the 0
    // then leaves the editor.
    g_choices = {-3, 0};
    RunJobListCommand();
    EXPECT_EQ(g_itemEightStates.size(), 2u);
    EXPECT_EQ(test::ReadFileBytes(posix_), test::RecordBytes(MillPath(3, 0)));
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(JobListEditorTest, DeletingSelectedPathAndMarksOfPassesAndJobs) {
    Records inPasses = MillPath(4, 10);
    inPasses[9].Y = 1;  // cut in depth passes
    test::WriteRecordFile(posix_, Joined({MillPath(3, 0), inPasses}));
    int32_t position = 0;
    TDepthJobData data{};
    // Returns the entry's place through position. That number is then written into the second
    // path, which ties the path to its job.
    WriteJobEntry(position, kJobKeyDepthOfCut, "RIVIrQDat001.TMP", &data, sizeof data, true);
    TJobList list{};
    int32_t count = 0;
    // Needed only for the start record of the second path, where SetPathJobNumber writes.
    BuildJobList(file_, list, count, false);
    SetPathJobNumber(file_, list[1].StartRecord, position);
    g_choices = {2, 6};  // the last row, then delete it
    RunJobListCommand();
    ASSERT_GE(g_itemEightStates.size(), 2u);
    // The first menu has the first row selected, the second menu the second row. Only that path
    // has a pass mark and a job, so both items change their state between the two menus.
    EXPECT_EQ(g_itemEightStates[0], 'A');
    EXPECT_EQ(g_itemEightStates[1], 'C');
    EXPECT_EQ(g_itemTwelveStates[0], '#');
    EXPECT_EQ(g_itemTwelveStates[1], '!');
    EXPECT_EQ(test::ReadFileBytes(posix_), test::RecordBytes(MillPath(3, 0)));
    // The record count of the layer has to follow the file: one path of 18 records is left.
    EXPECT_EQ(LayerRecordCount[1], static_cast<int32_t>(MillPath(3, 0).size()));
}

}  // namespace
}  // namespace zevo
