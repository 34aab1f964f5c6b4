// The selection menu of the right mouse button: its item states follow the current layer,
// the active objects and the clipboard; the whole layer is taken by item 1; grouping turns
// contour starts into pen-up points and back, and is offered only where it applies.
#include "shell/SelectionMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "shell/MenuText.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

int16_t g_choice = 0;
// The menu as it was offered in the latest run, before the chosen item took effect.
TChoiceMenu g_menu;

// Stands in for the user. The copy is taken before the choice is set, so seeing the states that
// result from an action takes another run with choice 0.
void ChooseScripted(TChoiceMenu& menu) {
    g_menu = menu;
    menu.Choice = g_choice;
}

class SelectionMenuTest : public test::ProgramFolderTest {
protected:
    // The layer files and the active objects' file exist but hold no objects yet, so each test
    // writes just the records it needs.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
        EnsureFileExists(WorkFolder + "VekAR1.TMP");
        CurrentLayer = 0;
        RunSelectionMenuTestSeam = ChooseScripted;
    }
    // The seam is a global that outlives the fixture, so it is cleared before the folder is torn
    // down.
    void TearDown() override {
        RunSelectionMenuTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Tests write the layer files directly, so the record counts are refreshed first; otherwise
    // the menu could judge the layers by old counts.
    bool Run(int16_t choice) {
        g_choice = choice;
        UpdateLayerRecordCounts();
        return RunSelectionMenu();
    }
};

TVectorRecord Rec(uint8_t op, float x, float y, float z) { return TVectorRecord{op, x, y, z}; }

// State 2 means no records, 1 a point with op 10 at Z -10000 or lower, and 0 records without such
// a point. Op 12 does not count, however low its Z is.
TEST_F(SelectionMenuTest, GroupStateFollowsTheFirstPenUpPoint) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        uint8_t state;
    };
    // The only matching point is at index 5002, so a search that ended after the first 5000
    // records would return 0 instead of 1.
    std::vector<TVectorRecord> late(5003, Rec(10, 1, 1, 0));
    late[0] = Rec(11, 0, 0, 0);
    late[5002] = Rec(10, 2, 2, -10000);  // in the second block of 5000
    const Case cases[] = {
        {"empty", {}, 2},
        {"pen-up at -10000", {Rec(11, 0, 0, 0), Rec(10, 1, 0, 0), Rec(10, 5, 5, -10000)}, 1},
        {"just above", {Rec(11, 0, 0, 0), Rec(10, 1, 0, 0), Rec(10, 5, 5, -9999.9f)}, 0},
        {"op 12 low", {Rec(11, 0, 0, 0), Rec(12, 5, 5, -20000)}, 0},
        {"second block", late, 1},
    };
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("G.TMP"), c.records);
        EXPECT_EQ(GetGroupState(Path("G.TMP")), c.state) << c.name;
    }
    // A missing file counts as an empty one.
    EXPECT_EQ(GetGroupState(Path("missing.TMP")), 2);
}

// Item numbers start at 1 and ItemStates at 0, hence item - 1. State 3 is a greyed item; items 8
// to 11 carry a character as their state instead.
TEST_F(SelectionMenuTest, AnEmptyLayerWithoutActiveObjectsGreysWhatNeedsObjects) {
    EXPECT_FALSE(Run(0));
    for (int item : {1, 2, 3, 4, 6, 7, 12, 13}) EXPECT_EQ(g_menu.ItemStates[item - 1], 3) << item;
    for (int item : {8, 9, 10, 11}) EXPECT_EQ(g_menu.ItemStates[item - 1], '#') << item;
    EXPECT_EQ(g_menu.ItemPictures[0].str(), "SUCHALLE");
    EXPECT_EQ(g_menu.Y, CursorY - 32);
}

TEST_F(SelectionMenuTest, ItemOneTakesTheWholeLayerAndGroupingIsOfferedThen) {
    const std::vector<TVectorRecord> square = test::SquareContour(10, 10, 20);
    test::WriteRecordFile(Path("Layer0.TMP"), square);
    EXPECT_FALSE(Run(1));
    // These are the states from before item 1 acted: the layer can be taken, but there is nothing
    // to release yet.
    EXPECT_EQ(g_menu.ItemStates[0], 1);
    EXPECT_EQ(g_menu.ItemStates[1], 3);
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR1.TMP")), test::RecordBytes(square));
    EXPECT_EQ(ActiveBufferInUse, 1);

    // The second run shows the menu with the square now active.
    EXPECT_FALSE(Run(0));
    EXPECT_EQ(g_menu.ItemStates[1], 1);   // release all
    EXPECT_EQ(g_menu.ItemStates[7], '!');  // cut
    EXPECT_EQ(g_menu.ItemStates[11], 1);  // group: no pen-up point yet
    EXPECT_EQ(g_menu.ItemStates[12], 3);  // ungroup
}

// Each square has five records, so index 5 is the start of the second contour. Grouping leaves the
// first start at op 11 and turns the later one into op 10 at Z -10000, the mark GetGroupState
// looks for; ungrouping turns it back into op 11.
TEST_F(SelectionMenuTest, GroupingAndUngroupingConvertTheContourStarts) {
    const std::vector<TVectorRecord> two = test::Joined({test::SquareContour(0, 0, 10), test::SquareContour(20, 0, 10)});
    test::WriteRecordFile(Path("VekAR1.TMP"), two);
    // Set by hand because the file was written directly; without the flag, item 12 would change
    // nothing.
    ActiveBufferInUse = 1;
    Run(12);
    std::vector<TVectorRecord> grouped = test::ReadRecordFile(Path("VekAR1.TMP"));
    ASSERT_EQ(grouped.size(), two.size());
    EXPECT_EQ(grouped[0].Op, 11);
    EXPECT_EQ(grouped[5].Op, 10);
    EXPECT_EQ(float(grouped[5].Z), -10000.0f);
    EXPECT_EQ(GetGroupState(Path("VekAR1.TMP")), 1);

    // Only one of the two items is offered at a time: once grouped, item 12 is greyed and item 13
    // is available.
    Run(0);
    EXPECT_EQ(g_menu.ItemStates[11], 3);
    EXPECT_EQ(g_menu.ItemStates[12], 1);
    Run(13);
    EXPECT_EQ(test::ReadRecordFile(Path("VekAR1.TMP"))[5].Op, 11);
}

// The file holds two contours that could be grouped, so it is the cleared flag, not a lack of
// records, that keeps the bytes unchanged.
TEST_F(SelectionMenuTest, GroupingWithoutActiveObjectsDoesNothing) {
    const std::vector<TVectorRecord> two = test::Joined({test::SquareContour(0, 0, 10), test::SquareContour(20, 0, 10)});
    test::WriteRecordFile(Path("VekAR1.TMP"), two);
    ActiveBufferInUse = 0;
    EXPECT_FALSE(Run(12));
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR1.TMP")), test::RecordBytes(two));
}

}  // namespace
}  // namespace zevo
