// Hatch clearing (50), the engraving path (798) and the milling paths (700): the forms
// answered by the scripted user, the stored settings after a run, the layer's path block
// (header, records, end record), a table of the milling-path types, and the hatch lines,
// rings and one-sided offsets checked with Shapely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machining/HatchClearing.h"
#include "machining/MillingPaths.h"
#include "machining/SpecialCuttingRecord.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/LaidOutTexts.h"
#include "support/MachiningFixture.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "tooltable/ToolTable.h"
#include "shell/HookRegistry.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Contour;
using test::EndMill;
using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

// Runs the three commands the way a user would and judges them by what they leave on disk. A test
// writes contours and settings, queues the key presses, clicks and box answers, and only then
// calls the command, because its form takes that input during the call. The result is read back
// from the numbered layer files and the parameter store. A layer written with the tool's header
// holds 12 header records, the path and one end record, so many checks count 12 + n + 1 or start
// at index 12. Current layer, buffer flag, error code and hooks are globals shared by the tests.
const Contour kRect = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};

// Gives each test empty layers 0 to 3, a 100 x 100 plate, an end mill as tool 0 and a cleared
// error code, so whatever a test finds afterwards comes from its own run.
class HatchAndMillingPathsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        // Parks the pointer away from the spots the tests click, such as (411, 63) and (260, 120).
        script::MoveMouse(1000, 700);
        test::SetPlate(100, 100);
        // The layers must start empty: the tests compare exact record counts and use an empty
        // layer as proof that nothing was written.
        for (int n = 0; n <= 3; ++n) WriteRecords(Path("Layer" + std::to_string(n) + ".TMP"), {});
        StoreToolRecord(EndMill(), 0);
        CurrentLayer = 0;
        CalcErrorCode = 0;
    }
    // Some tests empty the hook cells or fill them with lambdas. The cells outlive the test, so
    // the real routines are registered again here.
    void TearDown() override {
        RegisterAllHooks();
        test::ProgramFolderTest::TearDown();
    }

    // The record is zeroed first, so a field the read does not fill is 0. Tests start from this
    // record, change a few fields and store it whole, which keeps the other settings.
    static TCamJobRecord StoredJob() {
        TCamJobRecord job{};
        ReadParamSection(kMillingJobSection, &job, sizeof job);
        return job;
    }
    static void StoreJob(const TCamJobRecord& job) { WriteParamSection(kMillingJobSection, &job, sizeof job); }
    static THatchJobRecord StoredHatch() {
        THatchJobRecord h{};
        ReadParamSection(kHatchClearingSection, &h, sizeof h);
        return h;
    }
    static void StoreHatch(const THatchJobRecord& h) { WriteParamSection(kHatchClearingSection, &h, sizeof h); }

    // The contours picked into the buffer from layer 0.
    void Pick(const std::vector<Contour>& contours) {
        // The file and the flag belong together for the commands that start from picked objects.
        // Tests that call GenerateMillingPath directly write only the file.
        WriteContours(Path(kActiveObjectsFile), contours);
        ActiveBufferInUse = 1;
    }
    // The job writing into layer 2 with the tool's header (or without it).
    static void StoreJobForLayer2(char saveWithTool, char deleteSource = kJobNo) {
        // Layer 2 differs from the current layer 0 set by the fixture, so records found there
        // prove that the job's own layer was used.
        TCamJobRecord job = StoredJob();
        job.ToolIndex = 0;
        job.Layer = 2;
        job.SaveWithTool = saveWithTool;
        job.DeleteSource = deleteSource;
        StoreJob(job);
    }
    std::vector<TVectorRecord> Layer(int n) const { return ReadRecords(Path("Layer" + std::to_string(n) + ".TMP")); }

    static size_t CountOp(const std::vector<TVectorRecord>& records, uint8_t op) {
        size_t n = 0;
        for (const TVectorRecord& r : records) n += r.Op == op ? 1 : 0;
        return n;
    }
    // The count is an integer kept in the bits of the float Z. Copying the bytes recovers it,
    // while a cast would not: the bits of 19 read as a float are about 2.7e-44, which converts to
    // 0.
    static int32_t HeaderCount(const TVectorRecord& first) {
        int32_t count = 0;
        std::memcpy(&count, &first.Z, sizeof count);
        return count;
    }
};

// ---- Hatch clearing -------------------------------------------------------------------------

TEST_F(HatchAndMillingPathsTest, HatchingWithThePlateAsLimitRunsUnzonedAndStoresZonedOff) {
    Pick({kRect});
    StoreJobForLayer2(kJobYes);
    THatchJobRecord h = StoredHatch();
    h.Hatch.BoxFromData = 0;
    // Set to 1 on purpose, so the 0 expected after the run can only come from the command having
    // switched zoning off and stored it.
    h.Hatch.Zoned = 1;
    h.Hatch.Spacing = 2;
    h.Hatch.EndDistance = 0.5f;
    h.WithContours = kJobNo;
    StoreHatch(h);
    script::PressKey(platform::VK_F1);
    RunHatchClearing();

    const THatchJobRecord stored = StoredHatch();
    EXPECT_EQ(+stored.Hatch.Zoned, 0);
    EXPECT_EQ(+stored.Hatch.BoxFromData, 0);
    EXPECT_FLOAT_EQ(+stored.Hatch.Angle, 0.0f);  // kept in degrees
    const std::vector<TVectorRecord> layer = Layer(2);
    // 12 header records and the end record make 13, so more than 13 means at least one hatch
    // record. It also guards the fixed indexes used below.
    ASSERT_GT(layer.size(), 13u);
    EXPECT_EQ(layer[0].Op, op::ExtentsMin);
    EXPECT_FLOAT_EQ(+layer[9].X, kHatchFunctionCode);
    EXPECT_EQ(layer.back().Op, op::PathEnd);
    // The count in the header covers the whole block, including the header itself and the end
    // record.
    EXPECT_EQ(HeaderCount(layer[0]), static_cast<int32_t>(layer.size()));
    // The area between the plate and the rectangle is hatched: lines within the plate,
    // some of them outside the rectangle.
    bool outsideRectangle = false;
    // Starts behind the header and stops before the end record. Writing i + 1 < size avoids
    // subtracting from an unsigned size.
    for (size_t i = 12; i + 1 < layer.size(); ++i) {
        EXPECT_GE(+layer[i].X, -0.01f);
        EXPECT_LE(+layer[i].X, 100.01f);
        EXPECT_GE(+layer[i].Y, -0.01f);
        EXPECT_LE(+layer[i].Y, 100.01f);
        // The rectangle spans Y 10 to 30, so a point below 9 or above 31 lies more than 1 outside
        // it, clear of the 0.5 safety distance.
        if (layer[i].Y < 9 || layer[i].Y > 31) outsideRectangle = true;
    }
    EXPECT_TRUE(outsideRectangle);
    // Both work files of the run have to be gone once the command returns.
    EXPECT_FALSE(FileExistsPlain(Path(kHatchSourceFile)));
    EXPECT_FALSE(FileExistsPlain(Path(kHatchLinesFile)));
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(HatchAndMillingPathsTest, ASafetyDistanceAboveHalfTheSpacingIsHalvedOnYesAndKeptOnNo) {
    for (const int answer : {platform::IDYES, platform::IDNO}) {
        Pick({kRect});
        StoreJobForLayer2(kJobNo);
        THatchJobRecord h = StoredHatch();
        h.Hatch.BoxFromData = 1;
        h.Hatch.Spacing = 2;
        // Half the spacing of 2 is 1, so 1.5 is too large and raises the question. Yes stores 1.0,
        // which is half the spacing and not half of 1.5; No keeps 1.5.
        h.Hatch.EndDistance = 1.5f;
        h.Hatch.Angle = 90;
        StoreHatch(h);
        // The list of shown boxes grows over both rounds, so each round compares with the count
        // from just before its own run.
        const size_t boxes = script::BoxesShown().size();
        script::PressKey(platform::VK_F1);
        script::PushBoxAnswer(answer);
        RunHatchClearing();
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        const THatchJobRecord stored = StoredHatch();
        EXPECT_FLOAT_EQ(+stored.Hatch.EndDistance, answer == platform::IDYES ? 1.0f : 1.5f);
        EXPECT_FLOAT_EQ(+stored.Hatch.Angle, 90.0f);
        // Without header: lines (vertical at 90 degrees) and the contours, no end record.
        const std::vector<TVectorRecord> layer = Layer(2);
        ASSERT_FALSE(layer.empty());
        EXPECT_EQ(CountOp(layer, op::PathEnd), 0u);
        // Without a header the first two records are the ends of the first hatch line. At 90
        // degrees it is vertical, so both have the same X.
        EXPECT_NEAR(+layer[0].X, +layer[1].X, 0.01f);
        // Empties the layer again, so the second answer is judged on its own output.
        WriteRecords(Path("Layer2.TMP"), {});
    }
}

TEST_F(HatchAndMillingPathsTest, ACancelledHatchFormWritesNothingAndLeavesNoWorkFiles) {
    Pick({kRect});
    StoreJobForLayer2(kJobYes);
    // Character 27 is Esc, which leaves the form without confirming it.
    script::TypeChar(27);
    RunHatchClearing();
    EXPECT_TRUE(Layer(2).empty());
    EXPECT_FALSE(FileExistsPlain(Path(kHatchLinesFile)));
    EXPECT_EQ(CalcErrorCode, 0);
}

// ---- The engraving path ---------------------------------------------------------------------

TEST_F(HatchAndMillingPathsTest, TheEngravingPathIsTheBufferUnchangedBehindAHeaderOf50) {
    Pick({kRect, test::Square(20, 15, 5)});
    // Taken before the run, because the command puts the picked objects back into their layer and
    // the buffer can no longer serve as the reference.
    const std::vector<TVectorRecord> source = ReadRecords(Path(kActiveObjectsFile));
    StoreJobForLayer2(kJobYes, kJobNo);
    script::PressKey(platform::VK_F1);
    RunEngravingPath();
    const std::vector<TVectorRecord> layer = Layer(2);
    ASSERT_EQ(layer.size(), 12 + source.size() + 1);
    EXPECT_FLOAT_EQ(+layer[9].X, 50.0f);
    // Compares whole records byte by byte, so a changed op code, coordinate or depth in any of
    // them fails with its index.
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(std::memcmp(&layer[12 + i], &source[i], sizeof(TVectorRecord)), 0) << i;
    EXPECT_EQ(layer.back().Op, op::PathEnd);
    EXPECT_EQ(HeaderCount(layer[0]), static_cast<int32_t>(layer.size()));
    // The first two header records carry the lower and upper extents. 10 and 50 are the X limits
    // of the rectangle, which the second contour does not widen.
    EXPECT_FLOAT_EQ(+layer[0].X, 10.0f);
    EXPECT_FLOAT_EQ(+layer[1].X, 50.0f);
    // Kept: the picked objects went back to their layer.
    EXPECT_EQ(Layer(0).size(), source.size());
}

// Source and target are the same layer here, the case in which deleting the source could take the
// new engraving with it. The contour records must appear once, inside the block: 12 + n + 1,
// without the n old ones.
TEST_F(HatchAndMillingPathsTest, DeletingTheSourceWithNothingPickedKeepsTheEngravingInTheSameLayer) {
    WriteContours(Path("Layer0.TMP"), {kRect});
    const size_t sourceRecords = Layer(0).size();
    // The layer file was written directly by the test, so the program's record counts are brought
    // up to date before the command relies on them.
    UpdateLayerRecordCounts();
    ActiveBufferInUse = 0;
    TCamJobRecord job = StoredJob();
    job.ToolIndex = 0;
    job.Layer = 0;
    job.SaveWithTool = kJobYes;
    job.DeleteSource = kJobYes;
    StoreJob(job);
    script::PressKey(platform::VK_F1);
    RunEngravingPath();
    const std::vector<TVectorRecord> layer = Layer(0);
    ASSERT_EQ(layer.size(), 12 + sourceRecords + 1);
    EXPECT_EQ(layer[0].Op, op::ExtentsMin);
    EXPECT_EQ(layer.back().Op, op::PathEnd);
}

// ---- The milling paths ------------------------------------------------------------------------

TEST_F(HatchAndMillingPathsTest, AnInsideStepAboveTheWidthWarnsAndWritesNoRings) {
    Pick({kRect});
    TCamJobRecord job = StoredJob();
    job.ToolIndex = 0;
    job.Layer = 2;
    job.MillingPathType = kMillingInside;
    // A step of 2 does not fit into a width of 1, so there is no room for even one ring.
    job.Offset = 2;
    job.MillingPathWidth = 1;
    job.SaveWithTool = kJobYes;
    job.DeleteSource = kJobNo;
    StoreJob(job);
    script::Click(platform::script::Button::Left, 411, 63);  // OK of the panel
    script::PushBoxAnswer(platform::IDOK);
    RunMillingPathCommand();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string expected = GetMessageText(kMsgInsideStepOutOfRange, 39);
    // Only the first ten characters are compared, which ties the box to the right message without
    // depending on the rest of its text.
    EXPECT_NE(script::BoxesShown()[0].text.find(expected.substr(0, 10)), std::string::npos);
    // The header finished around an empty path.
    const std::vector<TVectorRecord> layer = Layer(2);
    // 12 header records plus the end record, with nothing between them.
    ASSERT_EQ(layer.size(), 13u);
    EXPECT_EQ(layer.back().Op, op::PathEnd);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(HatchAndMillingPathsTest, ContoursAsTheMillingPathGoIntoTheTargetLayerAndLeaveTheirOwnOnDelete) {
    Pick({kRect});
    const std::vector<TVectorRecord> source = ReadRecords(Path(kActiveObjectsFile));
    TCamJobRecord job = StoredJob();
    job.ToolIndex = 0;
    job.Layer = 2;
    job.MillingPathType = kMillingContours;
    job.SaveWithTool = kJobYes;
    // With deletion on, the picked contours must not return to layer 0. The checks below therefore
    // expect that layer and the buffer file to be empty and the buffer flag to be 0.
    job.DeleteSource = kJobYes;
    StoreJob(job);
    script::Click(platform::script::Button::Left, 411, 63);  // OK of the panel
    RunMillingPathCommand();
    const std::vector<TVectorRecord> layer = Layer(2);
    ASSERT_EQ(layer.size(), 12 + source.size() + 1);
    EXPECT_FLOAT_EQ(+layer[9].X, 50.0f);
    EXPECT_EQ(HeaderCount(layer[0]), static_cast<int32_t>(layer.size()));
    EXPECT_TRUE(Layer(0).empty());
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_TRUE(ReadRecords(Path(kActiveObjectsFile)).empty());
}

TEST_F(HatchAndMillingPathsTest, ThePanelIsCancelledByItsButtonAndStoresNothing) {
    Pick({kRect});
    StoreJobForLayer2(kJobYes);
    const TCamJobRecord before = StoredJob();
    script::Click(platform::script::Button::Left, 433, 63);  // Abbruch
    TCamJobRecord job{};
    TToolRecord tool{};
    uint8_t exitCode = 0;
    // Called directly instead of through the command, so the exit code can be read. 3 is the value
    // for a cancelled panel.
    AskMillingPathParams(job, tool, exitCode);
    EXPECT_EQ(exitCode, 3);
    const TCamJobRecord after = StoredJob();
    // Compares the complete stored record, so a change to any setting is noticed, not just to the
    // ones this test set.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// The panel shows the path type whole in its room up to the tool picture, and the type menu
// shows its items whole, in either language.
TEST_F(HatchAndMillingPathsTest, ThePanelAndItsTypeMenuShowTheirTextsWhole) {
    struct Case {
        const char* language;
        std::string type, item;  // the type shown, item 5 of the type menu; DOS code page
    };
    const Case cases[] = {
        {"DE", "Korrigiert", "Korrigierte Kontur mit Ecken"},
        {"EN", "Corrected", "Corrected contour with corners"},
    };
    test::LaidOutTexts texts;
    // Static, so the lambda below can write to it without a capture.
    static std::string item;
    ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
        // Index 4 is the fifth item. The guard skips offers that come without a menu or without
        // items.
        if (offered.Menu != nullptr && !offered.Items.empty()) item = offered.Menu->Items[4].str();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        TCamJobRecord job = StoredJob();
        // The stored type decides which text the panel shows, so it is set before the panel opens.
        job.MillingPathType = kMillingOffset;
        StoreJob(job);
        texts.Clear();
        // Cleared for each language, so a text left from the German round cannot satisfy the
        // English one.
        item.clear();
        // The type row, the menu closed with Esc, then Abbruch.
        test::QueueStages({test::ClickAt(260, 120), test::Type(27), test::ClickAt(433, 63)});
        TToolRecord tool{};
        uint8_t exitCode = 0;
        AskMillingPathParams(job, tool, exitCode);
        test::FinishStages();
        EXPECT_EQ(exitCode, 3);
        const TDialogText* type = texts.Find(c.type);
        ASSERT_NE(type, nullptr);
        EXPECT_FALSE(IsClipped(*type));
        EXPECT_EQ(item, c.item);
    }
    // The seam and the message language are global and would otherwise carry over into later
    // tests.
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

// One row of the table: the type and its value as put into the job, and what the run must leave
// behind. standIn is the name the program must report when a routine's cell is empty; nullptr
// means that no report is expected.
struct TPathTypeCase {
    const char* name;
    int16_t type;
    float value;
    bool writes;         // the layer receives records
    const char* standIn; // an empty cell's routine, or nullptr
    bool emptyCells = false;  // the two-step and rounding cells left unfilled
};

// Every type the command knows, with the rectangle as the active object, the path going
// into the current layer 1.
TEST_F(HatchAndMillingPathsTest, EveryPathTypeWritesIntoTheCurrentLayerOrSaysItIsNotAvailable) {
    // One-sided appears with both signs, since a negative distance is valid and must also write a
    // path. Type 9 is unknown: it writes nothing and reports no routine either.
    const TPathTypeCase cases[] = {
        {"contours", kMillingContours, 1.0f, true, nullptr},
        {"around", kMillingAround, 2.0f, true, nullptr},
        {"inside", kMillingInside, 1.0f, true, nullptr},
        {"offset", kMillingOffset, 2.0f, true, nullptr},
        {"one-sided", kMillingOneSided, 2.0f, true, nullptr},
        {"one-sided negative", kMillingOneSided, -2.0f, true, nullptr},
        {"twice", kMillingTwice, 2.0f, true, nullptr},
        {"rounded", kMillingRounded, 2.0f, true, nullptr},
        {"twice, cell empty", kMillingTwice, 2.0f, false, "OffsetActiveContoursTwice", true},
        {"rounded, cell empty", kMillingRounded, 2.0f, false, "CollectMillingPathStarts", true},
        {"unknown", 9, 2.0f, false, nullptr},
    };
    for (const TPathTypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecords(Path("Layer1.TMP"), {});
        WriteContours(Path(kActiveObjectsFile), {kRect});
        CurrentLayer = 1;
        // Clears the routine name remembered from an earlier row; without this, the rows expecting
        // nullptr could see an old report.
        ResetNotAvailable();
        // Refills the cells before each row, so one that empties them cannot affect the next.
        RegisterAllHooks();
        if (c.emptyCells) {
            OffsetActiveContoursTwiceHook = nullptr;
            CollectMillingPathStartsHook = nullptr;
        }
        // An answer is queued only for rows that bring up the message box.
        if (c.standIn) script::PushBoxAnswer(platform::IDOK);
        TCamJobRecord job = StoredJob();
        job.MillingPathType = c.type;
        job.Offset = c.value;
        // Wide enough for the inside row: its step of 1 fits into 4, so rings are written and no
        // warning appears.
        job.MillingPathWidth = 4;
        GenerateMillingPath(job);
        const std::vector<TVectorRecord> layer = Layer(1);
        EXPECT_EQ(!layer.empty(), c.writes);
        if (c.standIn) {
            ASSERT_NE(LastStandInRoutine, nullptr);
            EXPECT_STREQ(LastStandInRoutine, c.standIn);
        } else {
            EXPECT_EQ(LastStandInRoutine, nullptr);
        }
        // Called without the command around it, the generator adds no header or end record, so the
        // layer holds exactly as many records as the buffer.
        if (c.type == kMillingContours) {
            EXPECT_EQ(layer.size(), ReadRecords(Path(kActiveObjectsFile)).size());
        }
    }
}

TEST_F(HatchAndMillingPathsTest, FilledCellsOfTypes7And8GetTheValueAndTheirRoundingAngle) {
    // Static, so the hook lambdas can store their arguments without captures. The fixture's
    // TearDown puts the real routines back.
    static float twice = 0, distance = 0, angle = 0;
    static std::string file;
    OffsetActiveContoursTwiceHook = [](float d) { twice = d; };
    CollectMillingPathStartsHook = [](const std::string& f, float d, float a) {
        file = f;
        distance = d;
        angle = a;
    };
    TCamJobRecord job = StoredJob();
    job.Offset = 1.25f;
    job.MillingPathType = kMillingTwice;
    // The hooks only note their arguments and write no path, so true here means that the filled
    // cell was called, not that records exist.
    EXPECT_TRUE(GenerateMillingPath(job));
    job.MillingPathType = kMillingRounded;
    EXPECT_TRUE(GenerateMillingPath(job));
    EXPECT_FLOAT_EQ(twice, 1.25f);
    EXPECT_FLOAT_EQ(distance, 1.25f);
    // The job sets no angle in this test; the 10 is supplied by the generator itself.
    EXPECT_FLOAT_EQ(angle, 10.0f);
    EXPECT_NE(file.find(kActiveObjectsFile), std::string::npos);
}

// ---- Outside check -------------------------------------------------------------------------------

// The hatch lines stop the safety distance short of the contours (measured along the
// line, as the engine keeps it) and follow each other at the spacing; the type-3 rings of
// a clockwise contour match Shapely's inward buffers and the type-6 path its right-hand
// offset curve (Hausdorff distance within the engine's tolerance, mitred corners).
TEST_F(HatchAndMillingPathsTest, HatchLinesRingsAndOneSidedOffsetsAgreeWithShapely) {
    // Checked first, so a missing Shapely is reported as such and not as a geometry error at the
    // end.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without shapely: " << probe.output;

    const Contour outer = {{0, 0}, {60, 0}, {60, 40}, {30, 55}, {0, 40}};
    const Contour hole = test::Square(20, 15, 10, false);
    // Hatch lines.
    Pick({outer, hole});
    // No header and no contours, so layer 2 holds nothing but the hatch lines the script measures.
    StoreJobForLayer2(kJobNo);
    THatchJobRecord h = StoredHatch();
    h.Hatch.BoxFromData = 1;
    h.Hatch.Zoned = 0;
    h.Hatch.Spacing = 1.5f;
    h.Hatch.EndDistance = 0.5f;
    h.Hatch.Angle = 30;
    h.WithContours = kJobNo;
    StoreHatch(h);
    script::PressKey(platform::VK_F1);
    RunHatchClearing();
    // The script needs the area in a file of its own, because the buffer is overwritten for the
    // next two paths.
    WriteContours(Path("contours.TMP"), {outer, hole});

    // Rings of type 3 (step 1, width 3) and the one-sided offset of type 6 (distance 2).
    CurrentLayer = 3;
    // The outer contour is listed counter-clockwise; reading it backwards gives the clockwise one
    // whose rings run inward.
    const Contour clockwise(outer.rbegin(), outer.rend());
    WriteContours(Path(kActiveObjectsFile), {clockwise});
    TCamJobRecord job = StoredJob();
    job.MillingPathType = kMillingInside;
    job.Offset = 1;
    // Step 1 up to width 3 gives rings at depths 1, 2 and 3, the same three depths the script
    // compares.
    job.MillingPathWidth = 3;
    GenerateMillingPath(job);
    CurrentLayer = 1;
    const Contour open = {{0, 0}, {30, 0}, {30, 20}, {50, 20}};
    // The last argument leaves the contour open, so the path has two ends and a definite
    // right-hand side.
    WriteContours(Path(kActiveObjectsFile), {open}, false);
    job.MillingPathType = kMillingOneSided;
    // A positive distance lies to the right of the direction of travel. For this path that gives
    // (0, -2), (32, -2), (32, 18), (50, 18): the corners are extended to a point, not rounded.
    job.Offset = 2;
    GenerateMillingPath(job);

    std::ofstream script(Path("check.py"));
    // For the spacing, each line is reduced to its distance from the origin across the hatch
    // direction, -x sin 30 + y cos 30. Rounding to three decimals merges pieces of one line split
    // by the hole, so neighbouring levels must differ by 1.5. For the rings, the closest one is
    // sought at each depth and the worst match counts, so a missing ring fails as well.
    script << test::kPythonContourReader << R"PY(
from shapely.geometry import Polygon, LineString, Point
import math
area = contours(sys.argv[1])
poly = Polygon(area[0], [area[1]])
# The engine keeps the safety distance along each line: a line stretched by 0.5 - 0.01 at
# both ends stays inside the contours, stretched by 0.5 + 0.01 it leaves them.
def stretched(a, b, e):
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    return LineString([(a[0] - ux * e, a[1] - uy * e), (b[0] + ux * e, b[1] + uy * e)])
bad = 0
offsets = []
c, s = math.cos(math.radians(30)), math.sin(math.radians(30))
lines = [l for l in contours(sys.argv[2]) if len(l) == 2]
assert len(lines) > 10, 'too few hatch lines'
for a, b in lines:
    if not poly.contains(stretched(a, b, 0.49)) or poly.contains(stretched(a, b, 0.51)):
        bad += 1
    offsets.append(round(-a[0] * s + a[1] * c, 3))
assert bad == 0, '%d lines not 0.5 short of the contours' % bad
levels = sorted(set(offsets))
gaps = [levels[i + 1] - levels[i] for i in range(len(levels) - 1)]
assert all(abs(g - 1.5) < 0.01 for g in gaps), gaps
rings = contours(sys.argv[3])
outer = Polygon(area[0])
worst = 0
for k in (1, 2, 3):
    want = LineString(outer.buffer(-k, join_style=2).exterior.coords)
    best = min(want.hausdorff_distance(LineString(r)) for r in rings if len(r) > 2)
    worst = max(worst, best)
assert worst < 0.05, 'rings off by %f' % worst
side = [r for r in contours(sys.argv[4]) if len(r) > 1]
path = LineString([(0, 0), (30, 0), (30, 20), (50, 20)])
# The right side with mitred corners (offset_curve in Shapely 2, parallel_offset before).
if hasattr(path, 'offset_curve'):
    want = path.offset_curve(-2, join_style=2)
else:
    want = LineString(path.parallel_offset(2, 'right', join_style=2).coords)
got = max(side, key=len)
d = want.hausdorff_distance(LineString(got))
assert d < 0.05, 'one-sided offset off by %f' % d
print('ok')
)PY";
    // Closing writes out the buffered text. The stream would otherwise stay open until the end of
    // the test, and Python could read an incomplete script.
    script.close();
    // The order of the files is fixed by the script: area, hatch lines, rings, one-sided path.
    const test::ToolRun run = test::RunTool({test::SystemPython(), Path("check.py"), Path("contours.TMP"),
                                             Path("Layer2.TMP"), Path("Layer3.TMP"), Path("Layer1.TMP")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace zevo
