/*
 * Checks how a relief tool runs from the pick of its contours to the stored property. The first
 * two tests call the combination menu functions directly. The others queue mouse, key and message
 * box input and then call RunReliefTool, which uses it up in order: window drag, dialog, box
 * answers. A small fill tool supplies the steps, with its mode and a count of its computations in
 * globals that SetUp resets. Results are read from the files in the program folder: the waiting
 * contours, the layer, the properties, the relief and its snapshots.
 */
#include "reliefmodel/ReliefToolProtocol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

// ---- The combination items ----------------------------------------------------------------

TEST(ReliefToolCombineItems, FlagsWithAllModesLayOutAddToAcceptAndMarkTheCurrentMode) {
    // Menu items count from 1 and the arrays from 0, so item 3 is Items[2]. With 451 the nine
    // modes take items 3 to 11, the activity item is 12 and accept is 13.
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    FillCombineModeMenu(menu, 451, kCombineAdd, "RelKont", true, true);
    const char* captions[] = {"ADD (+)", "SUB (-)", "COPY", "AND (min)", "OR (max)", "-OR (min)",
                              "INVERS",  "SKAL (mul)", "AND (Clr)", "Activ"};
    for (int item = 3; item <= 12; ++item) EXPECT_EQ(menu.Items[item - 1].str(), captions[item - 3]) << item;
    // The mode passed in is ADD, so its item 3 has the state 65, while the eight other modes share
    // 66.
    EXPECT_EQ(menu.ItemStates[2], 65);
    for (int item = 4; item <= 11; ++item) EXPECT_EQ(menu.ItemStates[item - 1], 66) << item;
    EXPECT_EQ(menu.ItemStates[11], 50);
    EXPECT_EQ(menu.ItemStates[12], 33);
    EXPECT_EQ(menu.ItemPictures[12].str(), "RelKont");
    EXPECT_EQ(CombineAcceptItem(451, true), 13);
    // Index 13 is item 14, the first after accept, and has to stay blank.
    EXPECT_TRUE(menu.Items[13].str().empty());
}

// The item order is not the numeric order of the modes: items 3, 4 and 5 give 4, 5 and 0. A choice
// that is no mode leaves the mode as it was, and 20, beyond the accept item 13, counts as accept
// too.
TEST(ReliefToolCombineItems, ChosenItemsMapBackToModesTheActivityToggleAndAccept) {
    const struct {
        int16_t choice;
        CombineChoice kind;
        uint8_t mode;
    } cases[] = {
        {0, CombineChoice::Cancel, 4},   {1, CombineChoice::ToolItem, 4}, {2, CombineChoice::ToolItem, 4},
        {3, CombineChoice::Mode, 4},     {4, CombineChoice::Mode, 5},     {5, CombineChoice::Mode, 0},
        {6, CombineChoice::Mode, 2},     {7, CombineChoice::Mode, 1},     {8, CombineChoice::Mode, 8},
        {9, CombineChoice::Mode, 6},     {10, CombineChoice::Mode, 7},    {11, CombineChoice::Mode, 20},
        {13, CombineChoice::Accept, 4},  {20, CombineChoice::Accept, 4},
    };
    for (const auto& c : cases) {
        // Each case starts from 4 again, so a mode left by the case before cannot hide a missing
        // assignment.
        uint8_t mode = 4;
        EXPECT_EQ(ApplyCombineModeChoice(c.choice, 451, true, mode), c.kind) << c.choice;
        EXPECT_EQ(mode, c.mode) << c.choice;
    }
    // The activity item flips the value 128 in the mode and keeps the rest: 4 + 128 = 132, then
    // back to 4. The combination is therefore still known while the application is inactive.
    uint8_t mode = 4;
    std::vector<int> seen{mode};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ApplyCombineModeChoice(12, 451, true, mode), CombineChoice::Activity);
        seen.push_back(mode);
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 132, 4}));
    // A mode item chosen while inactive makes the application active again.
    mode = 132;
    // Item 4 is SUB, mode 5, and the result is plain 5, not 5 + 128 = 133.
    ApplyCombineModeChoice(4, 451, true, mode);
    EXPECT_EQ(mode, 5);
    // Without the extra modes and the activity item the accept item follows -OR.
    mode = 4;
    // With 5 the modes begin at item 5 and there are six of them, ADD to -OR at items 5 to 10.
    // Accept is then 11, or 12 when the activity item takes 11.
    EXPECT_EQ(ApplyCombineModeChoice(11, 5, false, mode), CombineChoice::Accept);
    EXPECT_EQ(CombineAcceptItem(5, true), 12);
}

// ---- The driver ----------------------------------------------------------------------------

uint8_t g_mode = kCombineAdd;
// Counts the Compute calls of the fill tools, so a test can tell a skipped computation from one
// that ran.
int g_computes = 0;

// A tool that fills every cell of its raster with raw 7 and stores "KONTUR" lines.
TReliefToolSteps FillTool() {
    TReliefToolSteps tool;
    tool.Name = "RunFillTool";
    tool.AcceptPicture = "RelKont";
    // The driver gets the address of the global, so the mode chosen in the dialog is the one
    // Compute and WriteProperty read later. The pointer stays valid after FillTool returns because
    // g_mode has static storage.
    tool.Mode = &g_mode;
    tool.SetDefaults = [] { g_mode = kCombineAdd; };
    tool.FillItems = [](TChoiceMenu& menu) {
        menu.Title = "Fill";
        // These four fill the places before item 5, where the combination modes begin in this
        // dialog.
        for (int i = 0; i < 4; ++i) menu.Items[i] = "Item " + std::to_string(i + 1);
    };
    tool.Compute = [](bool) {
        ++g_computes;
        TReliefWork raster;
        int32_t flag = 0;
        OpenReliefWork(raster, flag);
        // The raster is filled apart from the work relief and combined with it on closing, by
        // g_mode. On the zeros of the fixture ADD gives 0 + 7 = 7 in every cell.
        FillReliefWork(raster, 7);
        CloseReliefWork(raster, flag, g_mode);
    };
    tool.WriteProperty = [] {
        // The mode is the fourth value of the line. Read back, the line stands behind its key: for
        // ADD it is KONTUR "P.PLI" 1 1 4 0.
        StoreToolPropertyLine(WorkFilePath(kActiveObjectsFile), kKeyContourRelief,
                              "\"P.PLI\" 1 1 " + std::to_string(g_mode) + " 0");
    };
    return tool;
}

// The tool dialog stands at the right edge with its top 160 pixels below the graphic area,
// under its caption.
int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
// Rows are 21 pixels apart and the last 10 in ToolItemY puts the click inside a row: item 12 lies
// 11 * 21 = 231 pixels below item 1.
constexpr int kToolItemX = 960;

// Prepares a flat relief of 21 by 21 cells, an empty layer file as the target and two closed
// squares in the parking file. The property file is reset, so the first number handed out is 1.
class ReliefToolProtocolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(21, 21),
                              std::vector<int16_t>(21 * 21, 0));
        // The finished object goes to the file named here, which the tests read as Layer3.TMP.
        ReliefObjectFileName = LayerFileName(3);
        CreateEmptyFile(LayerFileName(3));
        // A square takes five records, one start and four further points, so the two make ten.
        test::WriteRecordFile(Path(kParkingFile),
                              test::Joined({test::SquareContour(2, 2, 4), test::SquareContour(10, 10, 4)}));
        ResetPropertyFile();
        // The globals outlive a test, so what the one before left in them is cleared here.
        g_mode = kCombineAdd;
        g_computes = 0;
    }

    // A window drag over both squares (the pointer comes in first, while the pick waits for
    // the buttons to be up, and moves on to the dialog after the release).
    static void PickBothSquares() {
        // In contour coordinates the window runs from 0, 0 to 20, 20, wide enough to hold both
        // squares whole. The mouse needs it in screen pixels.
        const int x1 = test::ScreenXOf(0), y1 = test::ScreenYOf(0);
        const int x2 = test::ScreenXOf(20), y2 = test::ScreenYOf(20);
        script::MoveMouse(x1, y1);
        script::MouseDown(script::Button::Left, x1, y1);
        script::MoveMouse(x2, y2, 1);
        script::MouseUp(script::Button::Left, x2, y2);
        script::MoveMouse(kToolItemX, ToolItemY(1));  // on to the dialog
    }
};

TEST_F(ReliefToolProtocolTest, NewApplicationJoinsThePickedContoursIntoOneTaggedObjectWithItsSnapshot) {
    PickBothSquares();
    script::Click(script::Button::Left, kToolItemX, ToolItemY(CombineAcceptItem(5, true)));
    RunReliefTool(FillTool(), 1);

    EXPECT_EQ(g_computes, 1);
    // Picking moves the contours out of the waiting file, so they must not be in both places at
    // the end.
    EXPECT_TRUE(test::ReadRecordFile(Path(kParkingFile)).empty());
    const std::vector<TVectorRecord> object = test::ReadRecordFile(Path("Layer3.TMP"));
    ASSERT_EQ(object.size(), 10u);
    EXPECT_EQ(+object[0].Op, 11);
    // The tag in Z is -1000 minus the property number, so -1001 stands for number 1.
    EXPECT_EQ(+object[0].Z, -1001.0f);
    // Record 5 is the start of the second square. It has become a pen-up point, operation 10 with
    // Z -10000, so that both squares form one object with a single start record.
    EXPECT_EQ(+object[5].Op, 10);
    EXPECT_EQ(+object[5].Z, -10000.0f);
    for (size_t i = 1; i < object.size(); ++i) EXPECT_NE(+object[i].Op, 11) << i;
    // The snapshot of the run ends up under the property number, 000001, and nothing stays under
    // the run's own name for a later run to find.
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
    EXPECT_EQ(GetPropertyOpCode(1), -975);
    EXPECT_EQ(NextPropertyNumber(), 2);
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), std::vector<int16_t>(21 * 21, 7));
    EXPECT_TRUE(test::ReadRecordFile(Path(kActiveObjectsFile)).empty());
}

TEST_F(ReliefToolProtocolTest, CancelReturnsTheObjectsToTheWaitingFileAndStoresNothing) {
    const std::vector<uint8_t> relief = test::ReadFileBytes(Path(kReliefWorkFile));
    PickBothSquares();
    // 27 is Esc. It is queued after the drag, so it reaches the dialog and not the pick.
    script::TypeChar(27);
    RunReliefTool(FillTool(), 1);

    EXPECT_EQ(g_computes, 0);
    EXPECT_EQ(test::ReadRecordFile(Path(kParkingFile)).size(), 10u);
    EXPECT_TRUE(test::ReadRecordFile(Path("Layer3.TMP")).empty());
    // A cancelled run uses up no number: the next application still gets 1.
    EXPECT_EQ(NextPropertyNumber(), 1);
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), relief);
}

TEST_F(ReliefToolProtocolTest, InactiveApplicationStoresItsPropertyAndLeavesTheReliefUnchanged) {
    const std::vector<uint8_t> relief = test::ReadFileBytes(Path(kReliefWorkFile));
    PickBothSquares();
    script::Click(script::Button::Left, kToolItemX, ToolItemY(11));  // the activity item
    // With the mode at 132 accept still places the object and writes the property, but Compute is
    // skipped, so the relief keeps its bytes.
    script::Click(script::Button::Left, kToolItemX, ToolItemY(12));
    RunReliefTool(FillTool(), 0x0101);  // the pattern menu's word: only the low byte counts

    EXPECT_EQ(g_computes, 0);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), relief);
    TPropertyRecord record;
    ReadPropertyRecord(1, record);
    // 132 is ADD, 4, plus 128 for inactive, so the line holds both facts.
    EXPECT_EQ(record.str(), "KONTUR \"P.PLI\" 1 1 132 0");
    EXPECT_EQ(test::ReadRecordFile(Path("Layer3.TMP")).size(), 10u);
}

TEST_F(ReliefToolProtocolTest, OpenContoursAreRefusedAndGoBack) {
    // The path runs from 2, 2 over 8, 2 to 8, 8 and does not return to its start, which makes it
    // open.
    test::WriteRecordFile(Path(kParkingFile), {TVectorRecord{11, 2, 2, 0}, TVectorRecord{10, 8, 2, 0},
                                               TVectorRecord{10, 8, 8, 0}});
    PickBothSquares();
    // The answer has to be queued before the run. No dialog click is queued with it: the refusal
    // must end the run by itself.
    script::PushBoxAnswer(platform::IDOK);
    RunReliefTool(FillTool(), 1);
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_EQ(script::BoxesShown().back().text, "Nur geschlossene Konturen erlaubt!");
    EXPECT_EQ(test::ReadRecordFile(Path(kParkingFile)).size(), 3u);
    EXPECT_EQ(NextPropertyNumber(), 1);
}

// Two runs in a row: the call with 1 creates property 1 and its snapshot, then the call with 0
// edits that property through the tagged object in the buffer.
TEST_F(ReliefToolProtocolTest, ReEditRewritesThePropertyAndDropsTheSnapshot) {
    PickBothSquares();
    script::Click(script::Button::Left, kToolItemX, ToolItemY(12));
    RunReliefTool(FillTool(), 1);
    ASSERT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));

    // The function list puts a copy of the object into the buffer; SUB, then accept.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::ReadRecordFile(Path("Layer3.TMP")));
    // Item 6 is SUB here, because the modes begin at item 5.
    script::Click(script::Button::Left, kToolItemX, ToolItemY(6));
    script::Click(script::Button::Left, kToolItemX, ToolItemY(12));
    RunReliefTool(FillTool(), 0);
    // Still 1 from the first run: the edit changes the stored values without computing.
    EXPECT_EQ(g_computes, 1);
    TPropertyRecord record;
    ReadPropertyRecord(1, record);
    EXPECT_EQ(record.str(), "KONTUR \"P.PLI\" 1 1 5 0");
    // The snapshot held the result of ADD and no longer fits a property that now says SUB, mode 5.
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR")));
    // Record 1 was rewritten in place, so the edit took no new number.
    EXPECT_EQ(NextPropertyNumber(), 2);
    EXPECT_TRUE(test::ReadRecordFile(Path(kActiveObjectsFile)).empty());
}

// A work snapshot another relief command left behind.
void LeaveStaleRunSnapshot(const std::string& path) { test::WriteFileBytes(path, std::vector<uint8_t>(200, 1)); }

// The fill tool stopped with Esc: nothing merged, no snapshot written.
TReliefToolSteps StoppedFillTool() {
    // Keeps the name, items, defaults and property line of the fill tool and replaces the
    // computation alone, so a different outcome comes from the stop.
    TReliefToolSteps tool = FillTool();
    tool.Compute = [](bool) {
        ++g_computes;
        TReliefWork raster;
        int32_t flag = 0;
        OpenReliefWork(raster, flag);
        // The code has to be set before the close, so that the close already sees a stopped run
        // and leaves the relief as it was. It is a global, so a test that goes on afterwards sets
        // it back to 0.
        CalcErrorCode = 1;
        CloseReliefWork(raster, flag, g_mode);
    };
    return tool;
}

TEST_F(ReliefToolProtocolTest, AStoppedApplicationNeverStoresAnEarlierRunsSnapshot) {
    // These bytes lie under the run snapshot's name before the run starts. A driver that stored
    // whatever it finds there would save them as the result of property 1.
    LeaveStaleRunSnapshot(Path(kReliefRunSnapshotFile));
    const std::vector<uint8_t> relief = test::ReadFileBytes(Path(kReliefWorkFile));
    PickBothSquares();
    script::Click(script::Button::Left, kToolItemX, ToolItemY(12));
    RunReliefTool(StoppedFillTool(), 1);
    EXPECT_EQ(g_computes, 1);
    // The property is stored although the computation stopped: the code is the same as after a
    // complete run.
    EXPECT_EQ(GetPropertyOpCode(1), -975);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), relief);
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
}

TEST_F(ReliefToolProtocolTest, AStoppedRecomputeAndAReEditNeverStoreAnEarlierRunsSnapshot) {
    PickBothSquares();
    script::Click(script::Button::Left, kToolItemX, ToolItemY(12));
    RunReliefTool(FillTool(), 1);
    ASSERT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
    // The tagged object is kept in memory because the buffer has to be filled with it again for
    // both of the later steps.
    const std::vector<TVectorRecord> object = test::ReadRecordFile(Path("Layer3.TMP"));

    // The recompute, stopped: the property keeps no result.
    std::remove(Path("RO000001.TMR").c_str());
    // The real result has just been removed and a foreign one put in place, so a file under the
    // property's name at the end could come from this recompute alone.
    LeaveStaleRunSnapshot(Path(kReliefRunSnapshotFile));
    test::WriteRecordFile(Path(kActiveObjectsFile), object);
    CalcErrorCode = 0;
    RecomputeReliefTool(StoppedFillTool(), 1);
    // A count of 2 shows that the computation was entered and stopped, not skipped.
    EXPECT_EQ(g_computes, 2);
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR")));

    // The re-edit computes nothing: no result is stored with the new values.
    CalcErrorCode = 0;
    LeaveStaleRunSnapshot(Path(kReliefRunSnapshotFile));
    test::WriteRecordFile(Path(kActiveObjectsFile), object);
    script::Click(script::Button::Left, kToolItemX, ToolItemY(12));
    RunReliefTool(FillTool(), 0);
    TPropertyRecord record;
    ReadPropertyRecord(1, record);
    // Accepting without another choice writes the same line again, with ADD as 4.
    EXPECT_EQ(record.str(), "KONTUR \"P.PLI\" 1 1 4 0");
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
}

TEST_F(ReliefToolProtocolTest, NoPropertyNumberAbove31999IsHandedOut) {
    // Takes the last valid number, so that the next one in sequence would be 32000.
    WritePropertyRecord(31999, TPropertyRecord{"KONTUR \"A.PLI\" 1 1 4 0"});
    PickBothSquares();
    script::Click(script::Button::Left, kToolItemX, ToolItemY(12));
    script::PushBoxAnswer(platform::IDOK);
    RunReliefTool(FillTool(), 1);
    const std::vector<TVectorRecord> object = test::ReadRecordFile(Path("Layer3.TMP"));
    ASSERT_FALSE(object.empty());
    // A tag for 32000 would be -1000 - 32000 = -33000. The object still reaches the layer, but its
    // Z above -1000 refers to no property.
    EXPECT_GT(+object[0].Z, -1000.0f) << "no tag beyond the last number that can be read back";
    TPropertyRecord record;
    ReadPropertyRecord(32000, record);
    EXPECT_TRUE(record.str().empty());
}

}  // namespace
}  // namespace zevo
