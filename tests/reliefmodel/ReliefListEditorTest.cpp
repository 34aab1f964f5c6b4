/*
 * Runs the relief list editor and its related commands on a small object list and checks the files
 * they leave behind. Input for a command is queued first, because the command returns only after
 * its menus have used it up; the tests then read the object list, the parking file, the active
 * objects file and the properties back from disk. The fixture rebuilds these for each test, with
 * squares tagged -1001 to -1003 that belong to properties 1 to 3. Hooks, the seam and the message
 * language are global state, so they are put back afterwards.
 */
#include "reliefmodel/ReliefListEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Three applications side by side, properties 1 to 3.
const std::vector<TVectorRecord> kA = test::SquareContour(10, 10, 20, -1001);
const std::vector<TVectorRecord> kB = test::SquareContour(50, 50, 20, -1002);
const std::vector<TVectorRecord> kC = test::SquareContour(100, 10, 20, -1003);

// Items count from 1, and the 10 aims at about the middle of a row 21 pixels high. Item 3 lies 305
// + 24 + 4 + 42 + 10 = 385 pixels below GraphicArea.Y1, so a change to the menu's place or row
// height has to be followed here.
int MenuItemY(int item) { return GraphicArea.Y1 + 305 + 24 + 4 + 21 * (item - 1) + 10; }
// Only queues the click. The item means whatever the menu open at that moment gives it, so the
// order of the calls matters.
void ChooseItem(int item) { script::Click(script::Button::Left, ScreenWidth - 60, MenuItemY(item)); }

// The key of a tool op as its property line starts.
std::string KeyOf(int16_t op) { return FindReliefToolOp(op)->Key; }

// The points of records, as a set, to compare contours whose order was optimised.
std::set<std::pair<float, float>> PointsOf(const std::vector<TVectorRecord>& records) {
    // Repeated points collapse, so a closed contour gives the same set whichever corner it starts
    // from. Tags and record counts are not compared.
    std::set<std::pair<float, float>> points;
    for (const TVectorRecord& r : records) {
        // Copies the fields, because emplace takes its arguments by reference and would otherwise
        // bind to members of the record.
        const float x = r.X, y = r.Y;
        points.emplace(x, y);
    }
    return points;
}

// Gives each test a fresh list of three entries with one property each, and turns on the delivery
// of queued input. What is switched on here is switched off in TearDown, before the base class
// tears down.
class ReliefListEditorTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        ReliefObjectFileName = "Layer3.TMP";
        Prepare();
        script::SetDeliverOnWait(true);
    }
    // The three applications with their properties; nothing for the tools.
    void Prepare() {
        // Starts from a reset property file, so that records kept or deleted in one pass of a
        // test's loop do not carry over into the next.
        ResetPropertyFile();
        // Property n belongs to the tag -1000 - n, so record 2 describes the contours tagged
        // -1002. Tests that need another tool overwrite a record afterwards.
        for (int32_t n = 1; n <= 3; ++n) WritePropertyRecord(n, TPropertyRecord{KeyOf(-984) + " 1"});
        // Each square takes five records, so the entries start at record positions 0, 5 and 10.
        test::WriteRecordFile(Path("Layer3.TMP"), test::Joined({kA, kB, kC}));
        // Both hand-over files start empty, so whatever a test finds in them was put there after
        // this point.
        test::WriteRecordFile(Path(kParkingFile), {});
        test::WriteRecordFile(Path(kActiveObjectsFile), {});
    }
    void TearDown() override {
        script::SetDeliverOnWait(false);
        // Some tests install a hook and leave it set. Without this line it would still run in the
        // transform of a later test.
        ReliefTransformPanelLoopHook = nullptr;
        ProgramFolderTest::TearDown();
    }
    bool HasProperty(int32_t n) {
        // A deleted property reads back as an empty record, so emptiness is the sign that it is
        // gone.
        TPropertyRecord record;
        ReadPropertyRecord(n, record);
        return !record.empty();
    }
    // The snapshot file of property n in the program folder.
    std::string Snapshot(int32_t n) { return Path("RO00000" + std::to_string(n) + ".TMR"); }
    std::vector<TVectorRecord> List() { return test::ReadRecordFile(Path("Layer3.TMP")); }
};

// The place of a button of the question panel, from the area the panel drew.
std::pair<int, int> ButtonPlace(int button) {
    // Needs the panel to be on the screen already. Buttons 1 and 3 are hit 12 pixels in from the
    // left and right edges, button 2 in the middle, each 20 pixels above the bottom.
    const test::TChangedArea a = test::ChangedArea();
    const int y = a.y2 - 20;
    if (button == 1) return {a.x1 + 12, y};
    if (button == 2) return {(a.x1 + a.x2) / 2, y};
    return {a.x2 - 12, y};
}

TEST_F(ReliefListEditorTest, DeletingAnEntryByEachAnswer) {
    struct Case {
        const char* what;
        int button;
        std::vector<std::vector<TVectorRecord>> listAfter;
        bool contoursReturned;
        bool propertyKept;
    } cases[] = {
        {"OK: the function goes, the contours return untagged", 2, {kA, kC}, true, false},
        {"LOESCHEN: the object goes, its record stays", 3, {kA, kC}, false, true},
        {"Abbruch: nothing changes", 1, {kA, kB, kC}, false, true},
    };
    for (const Case& c : cases) {
        // Two of the three answers change the files, so each case starts again from the full list.
        Prepare();
        // The pattern has to be drawn before the panel opens, since the area that changed is what
        // tells ButtonPlace where the panel lies.
        test::FillPattern();
        // The click place is passed as a function and worked out later, because the panel does not
        // exist yet at this point.
        test::QueueStages({test::ClickWhere([&] { return ButtonPlace(c.button); })});
        DeleteListEntry(5);  // the start of B
        std::vector<TVectorRecord> want;
        for (const auto& piece : c.listAfter) want.insert(want.end(), piece.begin(), piece.end());
        test::ExpectRecordsFloatEq(List(), want);
        const std::vector<TVectorRecord> returned = test::ReadRecordFile(Path(kParkingFile));
        if (c.contoursReturned) {
            EXPECT_EQ(PointsOf(returned), PointsOf(kB)) << c.what;
            // The contours must have lost their tag -1002; with it they would still refer to
            // property 2, which this answer deletes.
            EXPECT_TRUE(std::all_of(returned.begin(), returned.end(), [](const TVectorRecord& r) { return r.Z == 0; }))
                << c.what;
        } else {
            EXPECT_TRUE(returned.empty()) << c.what;
        }
        EXPECT_EQ(HasProperty(2), c.propertyKept) << c.what;
        EXPECT_TRUE(HasProperty(1) && HasProperty(3)) << c.what;
        // Whatever the answer, no copy of the object may stay behind in the active objects file.
        EXPECT_EQ(GetFileSizeQuiet(Path(kActiveObjectsFile)), 0) << c.what;
        test::FinishStages();
    }
}

TEST_F(ReliefListEditorTest, AListOfOneApplicationDoesNotOpenTheEditor) {
    // The second square carries no function tag, so the file holds two objects but only one entry.
    // The preset -1 below shows that the result is really set to 0.
    test::WriteRecordFile(Path("Layer3.TMP"), test::Joined({kA, test::SquareContour(50, 50, 20)}));
    int16_t result = -1;
    int32_t position = 0, record = -1;
    EXPECT_FALSE(RunReliefListDialog(result, position, record));
    EXPECT_EQ(result, 0);
}

TEST_F(ReliefListEditorTest, TheEditorWalksToTheLastEntryAndMovesItToTheFront) {
    ReliefListPosition = 0;
    ChooseItem(3);  // the last entry
    ChooseItem(7);  // order: the order dialog opens on it
    ChooseItem(2);  // to the front
    // Item 7 is used twice with different meanings: the editor opens the order dialog with it, and
    // the order dialog accepts with it.
    ChooseItem(7);  // OK
    RunReliefFunctionListEditor();
    test::ExpectRecordsFloatEq(List(), test::Joined({kC, kA, kB}));
    EXPECT_EQ(ReliefListPosition, 0);
}

TEST_F(ReliefListEditorTest, TheNumberAndNextWalkTheListAndCopyHandsTheContoursToTheTools) {
    ReliefListPosition = 0;
    ChooseItem(1);
    script::TypeText("2");
    script::TypeChar('\r');
    ChooseItem(5);  // next: entry 3
    ChooseItem(9);  // copy its contours to the tools
    RunReliefFunctionListEditor();
    // Typing 2 goes to the second entry and the next item to the third. The stored position counts
    // from 0, so that is 2.
    EXPECT_EQ(ReliefListPosition, 2);
    test::ExpectRecordsFloatEq(List(), test::Joined({kA, kB, kC}));
    const std::vector<TVectorRecord> copied = test::ReadRecordFile(Path(kParkingFile));
    EXPECT_EQ(PointsOf(copied), PointsOf(kC));
    EXPECT_TRUE(HasProperty(3));
}

TEST_F(ReliefListEditorTest, AnEmptyObjectFileIsReportedByEveryCommand) {
    // One start record without a tag is enough to count as empty: the file has a size but no
    // contour to work on.
    test::WriteRecordFile(Path("Layer3.TMP"), {TVectorRecord{op::ContourStart, 1, 1, 0}});
    for (void (*command)() : {TransformReliefObject, DeleteReliefFunctions, RunReliefListActiveCommand,
                              RunReliefFunctionListEditor}) {
        // The log of shown boxes keeps growing, so each pass counts from its own starting size.
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        command();
        // Stops at the first failure, as an answer that no box has used could otherwise be taken
        // by the next command.
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    }
}

TEST_F(ReliefListEditorTest, ATransformFitsTheKindsOfItsTool) {
    const std::vector<TVectorRecord> open = {TVectorRecord{op::ContourStart, 0, 0, -1001},
                                             TVectorRecord{op::Point, 10, 0, -1001},
                                             TVectorRecord{op::Point, 10, 10, -1001}};
    struct Case {
        int16_t op;
        std::vector<TVectorRecord> object;
        bool fits;
    } cases[] = {
        {-984, test::SquareContour(0, 0, 5, -1001), true},  {-984, open, false},
        {-992, open, true},                                 {-986, open, true},
        {-986, test::SquareContour(0, 0, 5, -1001), false}, {-991, test::SquareContour(0, 0, 5, -1001), false},
        {-973, open, true},
    };
    for (const Case& c : cases) {
        // Tag -1001 leads to property 1, which is rewritten to name the tool of the case; the
        // object itself is read from the active objects file. Tool -984 takes the closed square
        // and refuses the open path, while -986 does the opposite.
        WritePropertyRecord(1, TPropertyRecord{KeyOf(c.op) + " 1"});
        test::WriteRecordFile(Path(kActiveObjectsFile), c.object);
        EXPECT_EQ(ReliefFunctionFitsObject(), c.fits) << c.op;
    }
}

TEST_F(ReliefListEditorTest, ATransformMovesTheObjectAndDeletesOnlyItsSnapshot) {
    // The content of the snapshots does not matter, only whether the files still exist afterwards.
    // Property 2 has RO000002.TMR, the one that must go.
    for (int32_t n = 1; n <= 3; ++n) test::WriteRecordFile(Snapshot(n), kA);
    static std::string activeFile;
    // The hook's lambda captures nothing and reaches the path through static storage. The path is
    // assigned in a separate step, since a static initialiser runs only once and would keep an old
    // folder if the test is repeated.
    activeFile = Path(kActiveObjectsFile);
    // The panel moves the object 5 mm to the right.
    ReliefTransformPanelLoopHook = [] {
        std::vector<TVectorRecord> active = test::ReadRecordFile(activeFile);
        // Adds 5 on each call, so the list expected below also shows that the hook ran exactly
        // once: B goes from X 50 to 55.
        for (TVectorRecord& r : active) r.X += 5;
        test::WriteRecordFile(activeFile, active);
    };
    script::Click(script::Button::Left, test::ScreenXOf(50.5f), test::ScreenYOf(50.5f));  // B
    const size_t boxes = script::BoxesShown().size();
    TransformReliefObject();
    EXPECT_EQ(script::BoxesShown().size(), boxes);
    std::vector<TVectorRecord> moved = kB;
    for (TVectorRecord& r : moved) r.X += 5;
    test::ExpectRecordsFloatEq(List(), test::Joined({kA, moved, kC}));
    EXPECT_TRUE(test::PosixFileExists(Snapshot(1)));
    EXPECT_FALSE(test::PosixFileExists(Snapshot(2)));
    EXPECT_TRUE(test::PosixFileExists(Snapshot(3)));
    EXPECT_EQ(GetFileSizeQuiet(Path(kActiveObjectsFile)), 0);
}

TEST_F(ReliefListEditorTest, AnObjectOfAnUntransformableToolIsRefused) {
    // Property 2 is the one of B. The fit check refuses tool -991 even for a closed square, so the
    // panel must not open.
    WritePropertyRecord(2, TPropertyRecord{KeyOf(-991) + " 1"});
    static bool moved;
    // Set on its own line because a static keeps its value when the test runs again in the same
    // process.
    moved = false;
    ReliefTransformPanelLoopHook = [] { moved = true; };
    script::Click(script::Button::Left, test::ScreenXOf(50.5f), test::ScreenYOf(50.5f));  // B
    script::PushBoxAnswer(platform::IDOK);
    const size_t boxes = script::BoxesShown().size();
    TransformReliefObject();
    EXPECT_FALSE(moved);
    EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
    test::ExpectRecordsFloatEq(List(), test::Joined({kA, kB, kC}));
}

TEST_F(ReliefListEditorTest, CopiesForTheToolsLeaveTheListAndItsPropertiesAlone) {
    // The left click picks C beside its edge at Y 10, and the right click at the same place ends
    // the selection.
    script::Click(script::Button::Left, test::ScreenXOf(110), test::ScreenYOf(10.5f));  // C
    script::Click(script::Button::Right, test::ScreenXOf(110), test::ScreenYOf(10.5f));
    RunReliefListActiveCommand();
    test::ExpectRecordsFloatEq(List(), test::Joined({kA, kB, kC}));
    const std::vector<TVectorRecord> copied = test::ReadRecordFile(Path(kParkingFile));
    EXPECT_EQ(PointsOf(copied), PointsOf(kC));
    EXPECT_TRUE(std::all_of(copied.begin(), copied.end(), [](const TVectorRecord& r) { return r.Z == 0; }));
    EXPECT_TRUE(HasProperty(3));
}

// The list editor's edit item and the display toggle of the tools' objects say what they
// do, in either language (their messages are shared with other commands, so the texts name
// nothing only one of those does).
TEST_F(ReliefListEditorTest, TheEditItemAndTheObjectsToggleSayWhatTheyDo) {
    struct Case {
        const char* name;
        void (*run)();
        int item;
        std::string german, english;  // DOS code page
    };
    const Case cases[] = {
        {"list editor, edit", RunReliefFunctionListEditor, 6, "Bearbeiten", "Edit"},
        {"display toggle, the tools' objects", RunReliefPaletteToggle, 2, "Zwischenablage", "Clipboard"},
    };
    static std::vector<std::string> items;
    ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
        // Takes the first menu offered and ignores later ones until the list is cleared, so
        // another menu cannot replace the items being tested.
        if (offered.Menu == nullptr || offered.Items.empty() || !items.empty()) return;
        for (const auto& item : offered.Menu->Items) items.push_back(item.str());
    };
    for (const char* language : {"DE", "EN"}) {
        test::UseMessagesOf(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + language);
            // Has to be emptied before each run, as the seam records only into an empty list.
            items.clear();
            // Escape is queued before the menu opens, so the command leaves its menu without a
            // choice.
            script::TypeChar(27);
            c.run();
            ASSERT_GE(items.size(), static_cast<size_t>(c.item));
            EXPECT_EQ(items[static_cast<size_t>(c.item - 1)], std::string(language) == "EN" ? c.english : c.german);
        }
    }
    // The seam and the message language outlast the test, so both are put back for those that
    // follow.
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

}  // namespace
}  // namespace zevo
