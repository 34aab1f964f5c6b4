/*
 * Drives the order dialog of the relief list, and the handing of new contours to a function, with
 * queued clicks and keys. A move is written to the list file at once, so cancelling has to bring
 * back the old bytes, while accepting keeps the new order and stores the entry's place in
 * ReliefListPosition. The tests name an object by a record position, queue the whole input before
 * the call and read the file back after it.
 */
#include "reliefmodel/ReliefListOrderDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Four squares of 20 mm, each its own relief function.
const std::vector<TVectorRecord> kA = test::SquareContour(10, 10, 20, -1001);
const std::vector<TVectorRecord> kB = test::SquareContour(50, 50, 20, -1002);
const std::vector<TVectorRecord> kC = test::SquareContour(100, 10, 20, -1003);
const std::vector<TVectorRecord> kD = test::SquareContour(150, 50, 20, -1004);

// The 10 aims at about the middle of a row 21 pixels high. Item 7 lies 305 + 24 + 4 + 126 + 10 =
// 469 pixels below GraphicArea.Y1.
int MenuItemY(int item) { return GraphicArea.Y1 + 305 + 24 + 4 + 21 * (item - 1) + 10; }
int MenuItemX() { return ScreenWidth - 60; }
void ChooseItem(int item) { script::Click(script::Button::Left, MenuItemX(), MenuItemY(item)); }

// Five records per square put the entries at record positions 0, 5, 10 and 15.
class ReliefListOrderDialogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        ReliefObjectFileName = "Layer3.TMP";
        ResetPropertyFile();
        test::WriteRecordFile(Path("Layer3.TMP"), test::Joined({kA, kB, kC, kD}));
        script::SetDeliverOnWait(true);
    }
    void TearDown() override {
        script::SetDeliverOnWait(false);
        ProgramFolderTest::TearDown();
    }
    // Raw bytes are a stricter test than comparing the records as floats, and show that a refused
    // or cancelled action left no trace.
    std::vector<uint8_t> ListBytes() { return test::ReadFileBytes(Path("Layer3.TMP")); }
};

TEST_F(ReliefListOrderDialogTest, CancellingAfterThreeMovesLeavesTheFileByteIdentical) {
    const std::vector<uint8_t> before = ListBytes();
    // Position 5 is B. The order goes to B A C D, then back to A B C D, then to A C D B.
    ChooseItem(2);  // to the front
    ChooseItem(5);  // one back
    ChooseItem(3);  // to the end
    int checks = 0;
    // Runs between the third move and Escape, when the file on disk must already have the new
    // order. The counter shows that the check took place at all.
    script::Check([&] {
        ++checks;
        test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("Layer3.TMP")), test::Joined({kA, kC, kD, kB}));
    });
    script::TypeChar(27);
    EXPECT_EQ(RunReliefListOrderDialog(5), ListOrderEnd::Cancelled);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(ListBytes(), before);
}

TEST_F(ReliefListOrderDialogTest, OkAfterAMoveKeepsItAndStoresTheEntry) {
    // Starts at a value other than the expected 0, so the test can see that the dialog stored the
    // new place.
    ReliefListPosition = 3;
    ChooseItem(2);  // B to the front
    ChooseItem(7);
    EXPECT_EQ(RunReliefListOrderDialog(5), ListOrderEnd::Accepted);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("Layer3.TMP")), test::Joined({kB, kA, kC, kD}));
    EXPECT_EQ(ReliefListPosition, 0);
}

TEST_F(ReliefListOrderDialogTest, TheFirstEntryIsNotMovedForwardAndOkWaitsForAChange) {
    ChooseItem(4);  // refused: entry 0 has no previous one
    // If this were accepted, the call would end here and the list would still begin with A.
    ChooseItem(7);  // no change yet: the dialog goes on
    ChooseItem(5);  // A one back
    ChooseItem(7);
    EXPECT_EQ(RunReliefListOrderDialog(0), ListOrderEnd::Accepted);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("Layer3.TMP")), test::Joined({kB, kA, kC, kD}));
    EXPECT_EQ(ReliefListPosition, 1);
}

TEST_F(ReliefListOrderDialogTest, MovingToATypedNumberEndsTheDialog) {
    ChooseItem(1);
    script::TypeText("1");
    script::TypeChar('\r');
    // Position 11 lies inside C, but three entries start before it, at 0, 5 and 10, so the dialog
    // works on index 3, which is D. Typing 1 puts D first, and no OK has to follow.
    EXPECT_EQ(RunReliefListOrderDialog(11), ListOrderEnd::Accepted);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("Layer3.TMP")), test::Joined({kD, kA, kB, kC}));
}

TEST_F(ReliefListOrderDialogTest, ADialogOfOneEntryDoesNotOpen) {
    // Tag -999 lies above -1000, so the second square is no entry and only one is left to order.
    test::WriteRecordFile(Path("Layer3.TMP"), test::Joined({kA, test::SquareContour(50, 50, 20, -999)}));
    EXPECT_EQ(RunReliefListOrderDialog(0), ListOrderEnd::NotOpened);
}

// The object whose relief function gets new contours is found again after the selection;
// a selection that takes the object itself is refused and changes nothing.
TEST_F(ReliefListOrderDialogTest, ReassignGivesTheFunctionTheSelectedContoursAtItsPlace) {
    script::Click(script::Button::Left, test::ScreenXOf(110), test::ScreenYOf(10.5f));  // C
    script::Click(script::Button::Right, test::ScreenXOf(110), test::ScreenYOf(10.5f));
    // B's function takes over the contours of C: they move to B's place, B's own contours leave
    // the list, and C's old place closes up.
    EXPECT_TRUE(ReassignListObject(5));
    std::vector<TVectorRecord> moved = kC;
    // Only the start record is expected to change, from tag -1003 to -1002.
    moved[0].Z = -1002;
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("Layer3.TMP")), test::Joined({kA, moved, kD}));
}

TEST_F(ReliefListOrderDialogTest, ReassignRefusesASelectionThatTakesTheObjectItself) {
    const std::vector<uint8_t> before = ListBytes();
    // The point lies beside B's edge at Y 50, and B is also the object at position 5 passed below,
    // so selection and target are the same.
    script::Click(script::Button::Left, test::ScreenXOf(60), test::ScreenYOf(50.5f));  // B itself
    script::Click(script::Button::Right, test::ScreenXOf(60), test::ScreenYOf(50.5f));
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ReassignListObject(5));
    EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_EQ(ListBytes(), before);
}

TEST_F(ReliefListOrderDialogTest, CommandsNeedAtLeastTwoRecords) {
    test::WriteRecordFile(Path("Layer3.TMP"), {TVectorRecord{11, 1, 1, -1001}});
    const std::vector<uint8_t> before = ListBytes();
    // Both commands answer a list of one record with a single message and leave the file alone,
    // even though that record carries an entry's tag.
    for (auto command : {RunReliefListOrderCommand, RunReliefListPickCommand}) {
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        command();
        EXPECT_EQ(script::BoxesShown().size(), boxes + 1) << "message 42";
        EXPECT_EQ(ListBytes(), before);
    }
}

}  // namespace
}  // namespace zevo
