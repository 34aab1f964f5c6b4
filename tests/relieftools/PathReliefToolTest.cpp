/*
 * Exercises the tool that stamps a profile along paths into the relief, first through direct calls
 * and recomputes, then through its dialog with scripted mouse, keys and box answers. The fixture
 * supplies a flat relief and a simple ridge profile, so expected cells follow from the distance to
 * the path: 5 mm on it, 2.5 mm less for each millimetre away, 0 from 2 mm on. Applying, storing
 * the property and recomputing share files in the program folder: the active objects, the property
 * file, the run's snapshot and RO000001.TMR, the result kept for property 1. Scripted input is
 * consumed in the order it was queued, so each test queues it before starting the tool.
 */
#include "relieftools/PathReliefTool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefBackup.h"
#include "core/ReliefFiles.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyStore.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord R(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }

// Each test starts from the same empty relief and the same profile PROF.LG1. Cell values are raw
// steps of 0.01 mm, so 500 is the full height of the ridge.
class PathReliefToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // 60 x 60 cells of 0.5 mm from (0, 0), all 0, Z step 0.01.
        TReliefHeader h = test::Relief16Header(60, 60, 0, 100);
        // Half-millimetre cells put the points used by the tests on cell centres, so a distance
        // such as 0.5 mm from an edge is exactly one cell.
        h.CellSizeX = h.CellSizeY = 0.5f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(3600, 0));
        // A ridge falling from 5 mm to 0 over 2 mm.
        test::WriteRecordFile(Path("PROF.LG1"), {R(op::ContourStart, 0, 5), R(op::Point, 2, 0)});
    }
    void TearDown() override {
        ChooseProfileCurveHook = nullptr;  // wiring, which no module reset touches
        test::ProgramFolderTest::TearDown();
    }
    void Active(const std::vector<TVectorRecord>& records) { test::WriteRecordFile(Path(kActiveObjectsFile), records); }
    std::vector<uint8_t> Relief() { return test::ReadFileBytes(Path(kReliefWorkFile)); }
    // The cell at (x, y) of the working file (rows top first).
    int16_t Cell(float x, float y) {
        // Row 0 is the top, so y is turned round: (10, 10) is column 20 in row 59 - 20 = 39, index
        // 39 * 60 + 20 = 2360.
        const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
        return cells[(59 - static_cast<size_t>(std::lround(y / 0.5f))) * 60 + static_cast<size_t>(std::lround(x / 0.5f))];
    }
    // Uses round ends and a lower limit of 0. The default mode adds to the relief, so applying
    // twice without rewriting the relief would double the heights.
    void Apply(int16_t mode, uint8_t combine = kCombineAdd) {
        ApplyPathToolFile("PROF.LG1", mode, true, false, false, 0.0f, combine);
    }
    // Writes property 1 as text. After the name come the ends (1 round, 0 flat), the combine code,
    // the lower limit and the path mode. 132 is code 4 plus 128, and the 128 marks the function as
    // inactive.
    void Property(const std::string& line) {
        test::WriteFileText(Path(kPropertyFile), "#000001\r\n" + line + "\r\n");
    }
};

// Both records share one position, so the path has no length and no direction. The result has to
// come from the distance to the point alone: a cone 5 mm high with a radius of 2 mm.
TEST_F(PathReliefToolTest, PointObjectInCentredModeGivesOneDiscAtThePoint) {
    Active({R(op::ContourStart, 10, 10), R(op::Point, 10, 10)});
    Apply(0);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 60; ++c) {
            const double d = std::hypot(c * 0.5 - 10, r * 0.5 - 10);
            if (std::abs(d - 2.0) < 0.01) continue;  // the rim holds 0 either way
            EXPECT_EQ(cells[(59 - static_cast<size_t>(r)) * 60 + static_cast<size_t>(c)] > 0, d < 2.0) << c << "," << r;
        }
    EXPECT_EQ(Cell(10, 10), 500);
    // The run leaves its snapshot behind; a recompute keeps such a result as the property's own.
    EXPECT_TRUE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
}

// Two records would also fit a point object, so this checks that different positions are treated
// as a real segment.
TEST_F(PathReliefToolTest, CentredModeOnTwoDifferentRecordsStampsOneSegment) {
    Active({R(op::ContourStart, 5, 10), R(op::Point, 20, 10)});
    // The first false asks for flat ends. With round ends the cell at (4, 10), 1 mm before the
    // start, would get 2.5 mm plus the limit; flat ends leave it at 0. The cell at (12, 13) is 3
    // mm to the side, beyond the profile's reach.
    ApplyPathToolFile("PROF.LG1", 0, false, false, false, 0.5f, kCombineAdd);
    EXPECT_EQ(Cell(12, 10), 550);  // 5 mm and the lower limit
    EXPECT_EQ(Cell(4, 10), 0);     // flat ends
    EXPECT_EQ(Cell(12, 13), 0);
}

TEST_F(PathReliefToolTest, MissingPipeOrTinyProfileFileShowsTheMessageAndLeavesTheRelief) {
    Active(test::SquareContour(10, 10, 10));
    // Opening a pipe for reading blocks until somebody writes to it, so a tool that did not check
    // the file type first would hang here instead of failing.
    ASSERT_EQ(::mkfifo(Path("PIPE.LG1").c_str(), 0600), 0);
    // One byte is less than a single record, so the file exists but holds no profile point.
    test::WriteFileBytes(Path("ONE.LG1"), {11});
    const std::vector<uint8_t> before = Relief();
    for (const std::string name : {"NONE.LG1", "PIPE.LG1", "ONE.LG1"}) {
        script::PushBoxAnswer(platform::IDOK);
        ApplyPathToolFile(name, 1, true, false, false, 0.0f, kCombineAdd);
        ASSERT_FALSE(script::BoxesShown().empty());
        EXPECT_NE(script::BoxesShown().back().text.find(name), std::string::npos);
        EXPECT_EQ(Relief(), before) << name;
    }
    EXPECT_FALSE(test::PosixFileExists(Path(kProfileWorkFile)));
}

// The danger is the order of steps: if a failed run were followed by storing whatever snapshot is
// present, foreign cells would be merged into the relief at every later recompute. Neither the
// stored result nor the old snapshot may exist afterwards.
TEST_F(PathReliefToolTest, MissingProfileAtRecomputeNeverStoresAnEarlierRunsSnapshotAsTheResult) {
    Active(test::SquareContour(10, 10, 10));
    Property("STRECK \"NONE.LG1\" 1 4 0 1");
    // A work snapshot another relief command left behind.
    test::WriteFileBytes(Path(kReliefRunSnapshotFile), std::vector<uint8_t>(200, 1));
    const std::vector<uint8_t> before = Relief();
    script::PushBoxAnswer(platform::IDOK);
    RecomputePathRelief(1);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("NONE.LG1"), std::string::npos);
    EXPECT_EQ(Relief(), before);
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
}

// Tests both sides of the limit. At 100000 records one warning is confirmed; at 100001 there must
// be no box, and both ways must stamp the same ridge.
TEST_F(PathReliefToolTest, HundredThousandRecordsWarnAndStayInMemoryOneMoreIsStreamedWithoutWarning) {
    for (const int32_t count : {100000, 100001}) {
        SCOPED_TRACE(count);
        // A fresh relief for each count. Without it the second pass would add to the first, and
        // (5, 5) would read 1000.
        SetUp();
        // A point object repeated, the last record leading far away: only a buffer that
        // holds every record stamps the ridge to (20, 20).
        std::vector<TVectorRecord> records = {R(op::ContourStart, 5, 5)};
        while (static_cast<int32_t>(records.size()) < count - 1) records.push_back(R(op::Point, 5, 5));
        records.push_back(R(op::Point, 20, 20));
        Active(records);
        const size_t boxes = script::BoxesShown().size();
        // Queued just for the count that warns; an answer left over in the other pass could be
        // taken by a later box.
        if (count == 100000) script::PushBoxAnswer(platform::IDOK);
        Apply(0);
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(script::BoxesShown().size(), boxes + (count == 100000 ? 1 : 0));
        // (15, 15) lies on the diagonal from (5, 5) to (20, 20), so it has the full height if the
        // last record was used.
        EXPECT_EQ(Cell(15, 15), 500);
        EXPECT_EQ(Cell(5, 5), 500);
    }
}

TEST_F(PathReliefToolTest, EscDuringTheStampLeavesTheReliefUnchanged) {
    // The key press is read by the running computation, which needs a window to receive it.
    test::OpenTestWindow(320, 240);
    Active(test::SquareContour(10, 10, 10));
    const std::vector<uint8_t> before = Relief();
    // Covers centred and one-sided stamping. Esc brings up a question, and its yes ends the run
    // with error code 1. The snapshot must be gone too, or a half-finished result could be stored
    // later.
    for (const int16_t mode : {0, 1}) {
        script::TypeChar(27);
        script::PushBoxAnswer(platform::IDYES);
        Apply(mode);
        EXPECT_EQ(CalcErrorCode, 1);
        EXPECT_EQ(Relief(), before);
        EXPECT_FALSE(test::PosixFileExists(Path(kReliefRunSnapshotFile)));
    }
}

// Three states of one property in turn: inactive, active without a stored result, active with one.
// The profile work file shows whether a computation took place.
TEST_F(PathReliefToolTest, RecomputeSkipsAnInactiveFunctionAndMergesASavedResultWithoutComputing) {
    Active(test::SquareContour(10, 10, 10));
    Property("STRECK \"PROF.LG1\" 1 132 0 1");
    const std::vector<uint8_t> before = Relief();
    RecomputePathRelief(1);
    EXPECT_EQ(Relief(), before);
    EXPECT_FALSE(test::PosixFileExists(Path(kProfileWorkFile)));

    // Active: computed, its result kept as the property's.
    Property("STRECK \"PROF.LG1\" 1 4 0 1");
    RecomputePathRelief(1);
    // The square's lower edge is at y = 10, so this cell is 0.5 mm inside: 5 - 0.5 * 2.5 = 3.75
    // mm, raw 375.
    EXPECT_EQ(Cell(15, 10.5f), 375);
    EXPECT_EQ(Cell(15, 9.5f), 0);  // path mode 1: inside the counter-clockwise square only
    ASSERT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));

    // With the saved result it is merged again (added once more) without a computation.
    std::remove(Path(kProfileWorkFile).c_str());
    // With the profile itself gone a computation could not succeed, so the second 375 can come
    // from the stored result alone.
    std::remove(Path("PROF.LG1").c_str());
    RecomputePathRelief(1);
    EXPECT_EQ(Cell(15, 10.5f), 750);
    EXPECT_FALSE(test::PosixFileExists(Path(kProfileWorkFile)));
}

// A property line with nothing but its keyword still has to give a result: the default profile
// file is created in the program folder, and the result is stored as for a complete property.
TEST_F(PathReliefToolTest, RecomputeWithoutPropertyValuesUsesTheDefaultProfile) {
    Active({R(op::ContourStart, 10, 10), R(op::Point, 20, 10)});
    Property("STRECK");
    RecomputePathRelief(1);
    EXPECT_TRUE(test::PosixFileExists(Path("Standard1.LG1")));
    EXPECT_GT(Cell(15, 10), 0);
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
}

// Follows the same steps on a relief of floats that starts at 1 mm, so added and copied heights
// can be told apart. Values are in millimetres, without a Z step.
TEST_F(PathReliefToolTest, FloatReliefTakesTheProfileFileItselfAndItsStatusBecomesTheErrorCode) {
    TReliefHeader h = test::FloatReliefHeader(60, 60, 0.0f, 1.0f);
    h.CellSizeX = h.CellSizeY = 0.5f;
    h.Title = "F";
    test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), h, std::vector<float>(3600, 1.0f));
    FloatReliefMode = 1;
    // Reads the float at a position straight from the file: past the header, four bytes a cell,
    // top row first. The copy avoids reading a float through a byte pointer that may not be
    // aligned.
    auto cell = [&](float x, float y) {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kFloatReliefWorkFile));
        const size_t at = (59 - static_cast<size_t>(std::lround(y / 0.5f))) * 60 + static_cast<size_t>(std::lround(x / 0.5f));
        float v = 0;
        std::memcpy(&v, bytes.data() + sizeof(TReliefHeader) + at * 4, 4);
        return v;
    };
    Active({R(op::ContourStart, 10, 10), R(op::Point, 10, 10)});
    ApplyPathToolFile("PROF.LG1", 0, true, false, false, 0.25f, kCombineAdd);
    EXPECT_EQ(CalcErrorCode, 0);
    // The float disc measures from its scan line, 0.2 cell above the row.
    EXPECT_NEAR(cell(10, 10), 1.0f + 5.25f, 0.26f);
    EXPECT_GT(cell(10, 10), 1.0f + 5.0f);
    EXPECT_FLOAT_EQ(cell(13, 10), 1.0f);
    EXPECT_FALSE(test::PosixFileExists(Path(kProfileWorkFile)));  // read directly, no work file

    // Path mode 2 on a counter-clockwise square: outside only.
    Active(test::SquareContour(10, 10, 10));
    // The cell 0.5 mm outside gets 3.75 mm. Copying replaces the 1 mm that was there, where adding
    // would give 4.75. The cell 0.5 mm inside is not touched and keeps 1 mm.
    ApplyPathToolFile("PROF.LG1", 2, true, false, false, 0.0f, kCombineCopy);
    EXPECT_NEAR(cell(15, 9.5f), 3.75f, 0.001f);
    EXPECT_FLOAT_EQ(cell(15, 10.5f), 1.0f);
    EXPECT_TRUE(test::PosixFileExists(Path(kProfileWorkFile)));

    test::OpenTestWindow(320, 240);
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    // Taken after the two runs above, so the comparison is with the relief they left, not with the
    // flat start.
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kFloatReliefWorkFile));
    ApplyPathToolFile("PROF.LG1", 1, true, false, false, 0.0f, kCombineAdd);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(test::ReadFileBytes(Path(kFloatReliefWorkFile)), before);
}

// ---- The dialog ------------------------------------------------------------------------------------------

// Item i of the tool's menu on the 1024 x 768 test screen: the menu stands at the right
// edge, 160 pixels below the graphics area's top, with a caption.
int ItemY(int item) { return 52 + 160 + 24 + 4 + 21 * (item - 1) + 10; }
// Lies inside the menu at the right edge of the 1024-pixel screen. Rows are 21 pixels apart: ItemY
// gives 250 for item 1 and 481 for item 12.
constexpr int kItemX = 1000;

// Dialog tests hand over each step only while the program waits for input.
void SetUpDialog() {
    test::SetUpDialogScreen();
    script::SetDeliverOnWait(true);
}

// Points at the row and presses Enter. Item 1 chooses the profile and item 12 executes; the items
// between change one setting each.
void Choose(int item) {
    script::MoveMouse(kItemX, ItemY(item));
    script::TypeChar(13);
}

// Goes through the command dispatcher, so it covers the whole chain: menu choices, stamping, the
// property line, the tagged objects and the stored result.
TEST_F(PathReliefToolTest, DialogAppliesTheToolStoresThePropertyAndHandsTheObjectsToTheReliefObjects) {
    SetUpDialog();
    Active(test::Joined({test::SquareContour(10, 10, 10), test::SquareContour(2, 2, 3)}));
    // Tells the tool that objects are already selected, so it goes to the dialog without picking
    // first.
    ActiveBufferInUse = 1;
    // Stands in for the profile chooser that item 1 opens and returns a name at once. TearDown
    // removes it again.
    ChooseProfileCurveHook = [](std::string& name, size_t, TScreenRect&, int kind) {
        EXPECT_EQ(kind, 1);
        name = "PROF.LG1";
    };
    Choose(1);
    Choose(3);  // path mode 1
    Choose(2);  // flat ends
    Choose(6);  // SUB
    Choose(12);
    CommandCode = kPathReliefCommand;
    EXPECT_TRUE(RunReliefCommand(kPathReliefCommand));

    EXPECT_TRUE(script::BoxesShown().empty());
    // The same 3.75 mm as in the adding tests, taken away from a relief at 0.
    EXPECT_EQ(Cell(15, 10.5f), -375);
    TPropertyRecord record;
    ReadPropertyRecord(1, record);
    // The line reflects the choices: flat ends (0), the subtracting code (5), no lower limit, path
    // mode 1.
    EXPECT_EQ(record.str(), "STRECK \"PROF.LG1\" 0 5 0 1");
    const std::vector<TVectorRecord> objects = test::ReadRecordFile(Path(ReliefObjectFileName.str()));
    // Two squares of five records each, in their original order. The first record's Z, -1001, is
    // -1000 minus the property number, which links the objects to property 1. Record 5 started the
    // second square; as an ordinary point with its own Z mark it no longer begins a new object.
    ASSERT_EQ(objects.size(), 10u);
    EXPECT_EQ(+objects[0].Z, -1001.0f);  // the property's tag
    EXPECT_EQ(+objects[5].Op, +op::Point);  // the second contour is now part of one object
    EXPECT_EQ(+objects[5].Z, -10000.0f);
    // The objects have moved, not been copied: left in the active file they would exist twice.
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)).size(), 0u);
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
}

// Nothing selected when the command starts: the paths are picked among the waiting objects
// (a window around the square), then the dialog runs as usual. When nothing is picked the
// tool says so and what to do, and leaves the relief alone.
TEST_F(PathReliefToolTest, WithoutSelectedObjectsThePathsArePickedFirstOrAWarningSaysWhatToDo) {
    test::SetUpPickingScreen();  // the dialog screen with the layer files the picking reads
    // The view has to be set before ScreenXOf and ScreenYOf are called, because they turn
    // millimetres into pixels through it.
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 30.0f, 30.0f};
    SetViewWindow(PlateRect);
    ReliefObjectFileName = LayerFileName(3);  // the relief objects layer, as in the workspace
    const std::vector<uint8_t> before = Relief();
    test::WriteRecordFile(Path(kParkingFile), test::SquareContour(10, 10, 10));
    test::WriteRecordFile(Path(kActiveObjectsFile), {});
    ActiveBufferInUse = 0;
    ChooseProfileCurveHook = [](std::string& name, size_t, TScreenRect&, int) { name = "PROF.LG1"; };
    {
        // Drags a window from (8, 8) to (22, 22), which encloses the whole square from (10, 10) to
        // (20, 20).
        const int x1 = test::ScreenXOf(8), y1 = test::ScreenYOf(8);
        const int x2 = test::ScreenXOf(22), y2 = test::ScreenYOf(22);
        script::MoveMouse(x1, y1);
        script::MouseDown(script::Button::Left, x1, y1);
        script::MoveMouse(x2, y2, 1);
        script::MouseUp(script::Button::Left, x2, y2);
    }
    Choose(1);
    Choose(12);
    RunPathReliefTool(1);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(Cell(15, 10), 500);  // the ridge's top on the square's lower edge
    TPropertyRecord record;
    ReadPropertyRecord(1, record);
    EXPECT_EQ(record.str().substr(0, 6), "STRECK");
    EXPECT_TRUE(test::ReadRecordFile(Path(kParkingFile)).empty()) << "the square was taken out of the waiting objects";
    EXPECT_EQ(test::ReadRecordFile(Path("Layer3.TMP")).size(), 5u) << "and handed to the relief objects";

    // Nothing waiting, nothing picked: the warning, and the relief as it was.
    test::WriteFileBytes(Path(kReliefWorkFile), before);
    // Esc ends the picking with nothing chosen. The box count of 1 below covers both runs, the
    // first having shown none.
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDOK);
    RunPathReliefTool(1);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string& text = script::BoxesShown()[0].text;
    // The message table holds DOS text while the box shows ANSI, so the expected text is converted
    // before the search.
    EXPECT_NE(text.find(DosTextToAnsi(GetMessageText(kMsgNoObjects, -39))), std::string::npos) << text;
    EXPECT_NE(text.find(DosTextToAnsi(GetMessageText(kMsgPickObjects, -39))), std::string::npos) << text;
    EXPECT_EQ(Relief(), before);
}

// A new application keeps the relief it changes as the relief undo copy: Ctrl+Z of the
// relief workspace (UndoReliefStep) answered yes brings it back.
TEST_F(PathReliefToolTest, AnAppliedToolLeavesTheReliefBeforeItForUndo) {
    SetUpDialog();
    Active(test::SquareContour(10, 10, 10));
    ActiveBufferInUse = 1;
    const std::vector<uint8_t> before = Relief();
    ChooseProfileCurveHook = [](std::string& name, size_t, TScreenRect&, int) { name = "PROF.LG1"; };
    Choose(1);
    Choose(12);
    RunPathReliefTool(1);
    ASSERT_NE(Relief(), before);
    // The copy must hold the relief from before the tool; a backup taken after stamping would make
    // the undo below restore the changed relief.
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkBackupFile)), before);
    script::PushBoxAnswer(platform::IDYES);
    UndoReliefStep();
    EXPECT_EQ(Relief(), before);
}

TEST_F(PathReliefToolTest, ProjectProfileIsStoredWithoutItsFolderAndFoundThereOnRecompute) {
    SetUpDialog();
    ASSERT_EQ(::mkdir(Path("PROJECT").c_str(), 0700), 0);
    // A two-column profile, 2 mm high and falling to 0 over 3 mm, kept in a project folder rather
    // than beside the program.
    test::WriteRecord2DFile(Path("PROJECT/LINE1.PLI"), {{op::ContourStart, 0, 2}, {op::Point, 3, 0}});
    Active({R(op::ContourStart, 5, 10), R(op::Point, 25, 10)});
    ActiveBufferInUse = 1;
    const std::vector<uint8_t> before = Relief();
    // The chooser returns the full path with a backslash. The property line must keep the bare
    // name, so a recompute has to find the folder again by itself.
    ChooseProfileCurveHook = [](std::string& name, size_t, TScreenRect&, int) {
        name = WorkFolder + "PROJECT\\LINE1.PLI";
    };
    Choose(1);
    Choose(12);
    RunPathReliefTool(1);
    TPropertyRecord record;
    ReadPropertyRecord(1, record);
    EXPECT_EQ(record.str(), "STRECK \"LINE1.PLI\" 1 4 0 0");
    const std::vector<uint8_t> applied = Relief();
    EXPECT_EQ(Cell(15, 10), 200);

    // Without the stored result the recompute must really compute. It also needs the relief from
    // before and the objects back in the active file, since applying the tool moved them away.
    // Equal bytes then show that the same profile was found.
    std::remove(Path("RO000001.TMR").c_str());
    test::WriteFileBytes(Path(kReliefWorkFile), before);
    Active(test::ReadRecordFile(Path(ReliefObjectFileName.str())));
    RecomputePathRelief(1);
    EXPECT_EQ(Relief(), applied);
}

// Execute is pressed with no profile chosen. The Esc queued after it is what closes the dialog,
// which must therefore still be open once the warning is confirmed.
TEST_F(PathReliefToolTest, ExecuteWithoutAProfileWarnsAndKeepsTheDialogOpen) {
    SetUpDialog();
    Active(test::SquareContour(10, 10, 10));
    ActiveBufferInUse = 1;
    const std::vector<uint8_t> before = Relief();
    script::PushBoxAnswer(platform::IDOK);
    Choose(12);
    script::TypeChar(27);
    RunPathReliefTool(1);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Profil"), std::string::npos);
    EXPECT_EQ(Relief(), before);
}

// Called with 0, the tool edits the property named by the objects' tag instead of making a new
// one. The profile and the lower limit of 0.5 are not touched in the menu and must survive.
TEST_F(PathReliefToolTest, ReEditStoresTheNewValuesAndDropsTheSavedResult) {
    SetUpDialog();
    std::vector<TVectorRecord> square = test::SquareContour(10, 10, 10);
    square[0].Z = -1001.0f;
    Active(square);
    Property("STRECK \"PROF.LG1\" 1 4 0.5 0");
    // A result stored under the old values. If it stayed, the next recompute would merge it and
    // ignore the new settings.
    test::WriteFileBytes(Path("RO000001.TMR"), std::vector<uint8_t>(200, 1));
    const std::vector<uint8_t> before = Relief();
    Choose(3);   // centred -> left
    Choose(11);  // inactive
    Choose(12);
    RunPathReliefTool(0);
    TPropertyRecord record;
    ReadPropertyRecord(1, record);
    EXPECT_EQ(record.str(), "STRECK \"PROF.LG1\" 1 132 0.5 1");
    // Editing stores values but does not stamp, so the relief keeps its bytes until a recompute.
    EXPECT_EQ(Relief(), before);
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR")));
}

// Cancelling must not lose the selected objects: they still go to the relief objects, but with the
// old tag cleared to 0, so they do not point to a property that does not belong to them.
TEST_F(PathReliefToolTest, CancelledDialogAppendsTheObjectsUntagged) {
    SetUpDialog();
    std::vector<TVectorRecord> square = test::SquareContour(10, 10, 10);
    square[0].Z = -1007.0f;  // an old tag
    Active(square);
    ActiveBufferInUse = 1;
    const std::vector<uint8_t> before = Relief();
    script::TypeChar(27);
    RunPathReliefTool(1);
    EXPECT_EQ(Relief(), before);
    const std::vector<TVectorRecord> objects = test::ReadRecordFile(Path(ReliefObjectFileName.str()));
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(+objects[0].Z, 0.0f);
    // No property may have been stored; an absent file and an empty one both count.
    EXPECT_FALSE(test::PosixFileExists(Path(kPropertyFile)) && test::ReadFileBytes(Path(kPropertyFile)).size() > 0);
}

}  // namespace
}  // namespace zevo
