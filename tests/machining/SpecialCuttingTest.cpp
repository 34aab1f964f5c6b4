// Special cutting: the depth steps and when they clear (the engine replaced by fakes that
// leave empty results, the clearing recorded), the pure pieces, and a table of the
// clearing methods run on a square with the real offset engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "machining/SpecialCutting.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetWrappers.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

// One from/to depth pair per call of RecordStep. The recorders live at file scope, so their
// contents outlast a run: SetUp empties them for each test, and a test that loops over cases
// empties its own one again before each run, or the counts would add up.
std::vector<std::pair<float, float>> g_steps;
std::vector<char> g_clearings;
std::vector<float> g_mergeSteps;

void RecordStep(TSpecialCuttingRecord&, bool, const TWorldRect&, float from, float to) {
    g_steps.emplace_back(from, to);
}
// Keeps only the method letter and writes no records, so the number of entries is the number of
// times clearing was started.
void RecordClearing(const TMultiPassRow*, TSpecialCuttingRecord&, const TWorldRect&, const TWorldRect&,
                    const std::string&, char, char method, uint16_t, float, float, float, float, uint8_t) {
    g_clearings.push_back(method);
}
// Leaves its output untouched, while EmptyRetry below creates its destination as an empty file, so
// that the code after the offset finds a file without contours.
void NoEngine(const std::string&, uint8_t, float, float, float) {}
void EmptyRetry(const std::string&, const std::string& destination, uint8_t, float, float, uint16_t) {
    CreateEmptyFileQuiet(InWorkFolder(destination));
}

// A 2 mm end mill.
TToolRecord Cutter() { return test::EndMill(1.0f, 0, 1.0f); }

class SpecialCuttingTest : public test::ProgramFolderTest {
protected:
    // Index 0 for the cutter must match SpecialTool in Record() and ToolIndex in the rows of the
    // clearing tests. CalcErrorCode is global and would otherwise carry an error from the previous
    // test into this one.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        test::SetPlate(100, 100);
        StoreToolRecord(Cutter(), 0);
        g_steps.clear();
        g_clearings.clear();
        g_mergeSteps.clear();
        CalcErrorCode = 0;
    }
    // The seams and the hook are globals; one left set would replace the real routine in whichever
    // test runs next.
    void TearDown() override {
        CutSpecialStepTestSeam = nullptr;
        RunClearingMethodTestSeam = nullptr;
        OffsetContoursTestSeam = nullptr;
        OffsetContoursWithRetryTestSeam = nullptr;
        MergeContourFilesHook = nullptr;
        test::ProgramFolderTest::TearDown();
    }
    // Starts from the stored record, so fields not set here keep their stored values, and then
    // fixes the ones the tests depend on. For everyStep, 1 clears after each depth step and 2 only
    // after the last.
    static TSpecialCuttingRecord Record(float height, float step, char method, uint8_t everyStep) {
        TSpecialCuttingRecord rec{};
        ReadSpecialCuttingRecord(rec);
        rec.SpecialTool = 0;
        rec.CuttingHeight = height;
        rec.DepthStep = step;
        rec.CuttingAngle = 0;
        rec.TipOffset = 1;
        rec.ExtraOffset = 0;
        rec.SpecialClearingMethod = method;
        rec.ClearEveryStep = everyStep;
        rec.ReduceScaleMode = 5;
        rec.CheckCrossings = 0;
        rec.StartPointKind = 0;
        return rec;
    }
    // The contour that the steps cut, a square from (10, 10) to (40, 40). It is written before
    // each run, because an empty file here ends the run with kErrNothingToCut before the first
    // step.
    void Workspace() { WriteContours(Path(kReselectFile), {test::Square(10, 10, 30)}); }
};

TEST_F(SpecialCuttingTest, StepsEndExactlyAtTheHeightWithoutAnEmptyLastStep) {
    struct TCase {
        float height, step;
        std::vector<std::pair<float, float>> steps;
    };
    // Height 10 with step 3 leaves 1 after three full steps, so the fourth step is shortened to
    // run from 9 to 10. Height 9 divides evenly and must not get a fourth step of no depth.
    const TCase cases[] = {
        {10, 3, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
        {9, 3, {{0, 3}, {3, 6}, {6, 9}}},
        {9.0005f, 3, {{0, 3}, {3, 6}, {6, 9}}},  // a rest of 0.001 or less is left
    };
    CutSpecialStepTestSeam = RecordStep;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.height);
        Workspace();
        g_steps.clear();
        TSpecialCuttingRecord rec = Record(c.height, c.step, 'Z', 2);
        TWorldRect rect{};
        RunSpecialCuttingSteps(rec, rect);
        ASSERT_EQ(g_steps.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_NEAR(g_steps[i].first, c.steps[i].first, 1e-4);
            // The tolerance is narrower than the ignored rest: a last step stretched to 9.0005
            // would miss the expected 9 by 0.0005 and fail.
            EXPECT_NEAR(g_steps[i].second, c.steps[i].second, 1e-4);
        }
    }
    // The count is computed apart from the loop and has to agree with it, including the rest that
    // is dropped.
    EXPECT_EQ(SpecialStepCount(10, 3), 4);
    EXPECT_EQ(SpecialStepCount(9, 3), 3);
    EXPECT_EQ(SpecialStepCount(9.0005f, 3), 3);
}

TEST_F(SpecialCuttingTest, AStoredStepOfZeroOrNotANumberIsClampedBeforeTheLoop) {
    CutSpecialStepTestSeam = RecordStep;
    // With a step of zero the depth would never advance, and with a negative one it would move
    // away from the height. NaN compares false with every number, so a plain check for "too small"
    // would let it through.
    for (const float step : {0.0f, -3.0f, std::nanf("")}) {
        Workspace();
        g_steps.clear();
        TSpecialCuttingRecord rec = Record(0.05f, step, 'K', 2);
        TWorldRect rect{};
        RunSpecialCuttingSteps(rec, rect);
        // The height of 0.05 divided by the clamped 0.01 gives the five steps.
        EXPECT_EQ(g_steps.size(), 5u);  // steps of 0.01, the form's least
    }
}

TEST_F(SpecialCuttingTest, ClearingRunsAfterEveryStepOrOnlyAfterTheLastAndNeverForK) {
    struct TCase {
        char method;
        uint8_t everyStep;
        size_t clearings;
    };
    // Height 10 and step 3 make four steps, so Z clears four times with setting 1 and once with
    // setting 2. K stays at zero under both settings.
    const TCase cases[] = {{'Z', 2, 1}, {'Z', 1, 4}, {'K', 1, 0}, {'K', 2, 0}};
    // Here the step routine itself runs, as its seam stays null; only the offset engine below it
    // and the clearing are replaced.
    OffsetContoursTestSeam = NoEngine;
    OffsetContoursWithRetryTestSeam = EmptyRetry;
    RunClearingMethodTestSeam = RecordClearing;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.method) + std::to_string(c.everyStep));
        Workspace();
        g_clearings.clear();
        TSpecialCuttingRecord rec = Record(10, 3, c.method, c.everyStep);
        TWorldRect rect{};
        RunSpecialCuttingSteps(rec, rect);
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(g_clearings.size(), c.clearings);
        // Every step leaves one finished header in work layer 0.
        size_t ends = 0;
        // Nothing in the loop empties this file between cases, so finding exactly four ends each
        // time also shows that a run starts the layer afresh instead of appending to the last one.
        // K must reach four as well: its steps are cut even though none is cleared.
        for (const TVectorRecord& r : ReadRecords(Path("WLayer0.TMP"))) ends += r.Op == op::PathEnd ? 1 : 0;
        EXPECT_EQ(ends, 4u);
    }
}

TEST_F(SpecialCuttingTest, AnEmptyWorkspaceShowsMessage42AndCutsNothing) {
    WriteRecords(Path(kReselectFile), {});
    CutSpecialStepTestSeam = RecordStep;
    // The answer is queued before the run, because the message box asks for it while the run is
    // under way.
    script::PushBoxAnswer(platform::IDOK);
    TSpecialCuttingRecord rec = Record(10, 3, 'Z', 2);
    TWorldRect rect{};
    RunSpecialCuttingSteps(rec, rect);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    // With the recorder in place of the step, an empty list proves that the run stopped before the
    // first step and not merely that it cut nothing.
    EXPECT_TRUE(g_steps.empty());
    EXPECT_EQ(CalcErrorCode, kErrNothingToCut);
}

TEST_F(SpecialCuttingTest, TheTipOffsetAddsTheCornerRadiusAtTheFlankAngle) {
    TToolRecord tool = Cutter();
    EXPECT_FLOAT_EQ(GetToolTipOffset(tool), 1.0f);
    tool.FrK = 2;
    tool.FWi = 60;
    // With a flank angle of 60 half of the corner radius counts, so a corner radius of 2 adds 1 to
    // the plain offset of 1. The check before it covers the tool without that addition.
    EXPECT_NEAR(GetToolTipOffset(tool), 1.0f + 2 * 0.5f, 1e-5);
    // The first argument is added to the second, but only up to a limit. On 2.0 an extra of 0.5 is
    // cut to 0.1, an extra of 0.05 fits whole, and on 0.1 no more than 0.01 is added.
    EXPECT_FLOAT_EQ(LimitOffsetDistance(0.5f, 2.0f), 2.1f);
    EXPECT_FLOAT_EQ(LimitOffsetDistance(0.05f, 2.0f), 2.05f);
    EXPECT_FLOAT_EQ(LimitOffsetDistance(0.5f, 0.1f), 0.11f);
}

TEST_F(SpecialCuttingTest, PointRecordsAreAppendedInTheirOrderAndOtherRecordsLeftOut) {
    WriteRecords(Path("S.TMP"), {{op::ExtentsMin, 0, 0, 0}, {op::ContourStart, 1, 1, 0}, {op::Point, 2, 1, 0},
                                 {op::PenChange, 3, 0, 0}, {op::Point3D, 3, 3, 1}, {op::PathEnd, 0, 0, 0}});
    // A record already in the destination shows that the call appends: it stays at index 0,
    // followed by the three point records of the six in the source.
    WriteRecords(Path("T.TMP"), {{op::Point, 9, 9, 0}});
    AppendPointRecords("S.TMP", "T.TMP");
    const std::vector<TVectorRecord> t = ReadRecords(Path("T.TMP"));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].Op, op::ContourStart);
    EXPECT_EQ(t[2].Op, op::Point);
    EXPECT_EQ(t[3].Op, op::Point3D);
}

struct TMethodCase {
    char method;
    int32_t error;      // CalcErrorCode afterwards
    bool clears;        // work layer 10 receives records
    // The routine name expected in LastStandInRoutine after a message box; nullptr when the method
    // needs no box, and then neither an answer is queued nor a name compared.
    const char* standIn;
};

// Each method on a 30 mm square after the engine ran at the step's distance, with the
// finishing row of a 2 mm cutter.
TEST_F(SpecialCuttingTest, EveryClearingMethodClearsTheSquareOrSaysWhyNot) {
    // K and Q both leave layer 10 empty, but for different reasons: K is a known method that does
    // no clearing and reports no error, while Q is unknown and must set the error code.
    const TMethodCase cases[] = {
        {'A', 0, true, nullptr},  {'B', 0, true, nullptr},  {'C', 0, true, nullptr},
        {'D', 0, true, nullptr},  {'K', 0, false, nullptr}, {'S', 0, true, nullptr},
        {'Y', 0, true, nullptr},  {'Z', 0, true, nullptr},  {'Q', kErrUnknownClearingMethod, false, nullptr},
    };
    // Only row 1 is filled in; row 0 stays zero.
    TMultiPassRow rows[2]{};
    rows[1].ToolIndex = 0;
    rows[1].TipRadius = 1;
    rows[1].OffsetRadius = 1;
    TWorldRect rect{};
    rect.X1 = 10;
    rect.Y1 = 10;
    rect.X2 = 40;
    rect.Y2 = 40;
    for (const TMethodCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.method));
        TSpecialCuttingRecord rec = Record(10, 3, c.method, 2);
        rec.MergeClearing = 0;
        rec.ClimbMilling = 1;
        // All input and output files are written anew for each method, so records left in layer 10
        // by one method cannot pass for the work of the next.
        WriteContours(Path(kActiveObjectsFile), {test::Square(10, 10, 30, false)});
        WriteRecords(Path("WLayer1.TMP"), {});
        WriteRecords(Path("WLayer10.TMP"), {});
        WriteContours(Path(kPathBuildFile), {test::Square(10, 10, 30, false)});  // the spiral's contours
        CalcErrorCode = 0;
        // The distance of 1.05 is the one handed to RunClearingMethod below, so the clearing works
        // on contours offset by the amount it is told.
        OffsetContours(WorkFilePath(kActiveObjectsFile), 1, 1.05f, 25 * 3.14159265f / 180, 3.14159265f / 5);
        // An engine failure ends the test here, as its error code would otherwise be mistaken for
        // that of the clearing method.
        ASSERT_EQ(CalcErrorCode, 0);
        ResetNotAvailable();
        if (c.standIn) script::PushBoxAnswer(platform::IDOK);
        RunClearingMethod(rows, rec, rect, PlateRect, "", 'V', c.method, 12, 0, 1.05f, 1.05f, 1.05f, 1);
        EXPECT_EQ(CalcErrorCode, c.error);
        EXPECT_EQ(!ReadRecords(Path("WLayer10.TMP")).empty(), c.clears);
        if (c.standIn) {
            ASSERT_NE(LastStandInRoutine, nullptr);
            EXPECT_STREQ(LastStandInRoutine, c.standIn);
        }
    }
    // Without the merge's spiral the method says so and clears nothing.
    MergeContourFilesHook = nullptr;
    WriteRecords(Path("WLayer10.TMP"), {});
    ResetNotAvailable();
    script::PushBoxAnswer(platform::IDOK);
    TSpecialCuttingRecord rec = Record(10, 3, 'S', 2);
    RunClearingMethod(rows, rec, rect, PlateRect, "", 'V', 'S', 12, 0, 1.05f, 1.05f, 1.05f, 1);
    ASSERT_NE(LastStandInRoutine, nullptr);
    EXPECT_STREQ(LastStandInRoutine, "MergeContourFiles");
    EXPECT_TRUE(ReadRecords(Path("WLayer10.TMP")).empty());
}

TEST_F(SpecialCuttingTest, RingsWiderThanTheClearingGiveError105AndTheSpiralGetsTheLineSpacing) {
    TMultiPassRow rows[2]{};
    rows[1].TipRadius = 1;
    TSpecialCuttingRecord rec = Record(10, 3, 'B', 2);
    // Less overlap means a wider step, so rings overlapping by 10 lie further apart than the
    // clearing with its 30, which is the refused combination.
    rec.RingOverlap = 10;
    rec.Overlap = 30;
    TWorldRect rect{};
    RunClearingMethod(rows, rec, rect, PlateRect, "", 'V', 'B', 12, 0, 1, 1, 0.5f, 1);
    EXPECT_EQ(CalcErrorCode, kErrRingStepTooLarge);
    CalcErrorCode = 0;
    // In place of the merge only its step is kept. The 30 acts as a percentage of the diameter:
    // radius 1 gives a diameter of 2, less 0.6, leaving a spacing of 1.4.
    MergeContourFilesHook = [](const std::string&, const std::string&, int16_t, float step) {
        g_mergeSteps.push_back(step);
    };
    RunClearingMethod(rows, rec, rect, PlateRect, "", 'V', 'S', 12, 0, 1, 1, 0.5f, 1);
    ASSERT_EQ(g_mergeSteps.size(), 1u);
    EXPECT_NEAR(g_mergeSteps[0], 1.4f, 1e-5);  // (2 - 30 / 50) x 1
}


// The dialog's menu driven by the scripted user. The menu opens 32 pixels above the
// pointer with a caption (24 pixels) and items 21 pixels high from 4 pixels below it, so
// item i is clicked at pointer Y - 32 + 38 + 21 (i - 1); the pointer stays where it was
// clicked, so the next menu opens relative to that click.
TEST_F(SpecialCuttingTest, TheDialogMenuTogglesRaisedRecessedStoresOnOkAndStoresNothingOnEscape) {
    TSpecialCuttingRecord stored{};
    ReadSpecialCuttingRecord(stored);
    stored.SpecialTool = 0;
    stored.RaisedRecessed = 'E';
    WriteSpecialCuttingRecord(stored);
    constexpr int kX = 795;  // inside the items, whichever way the panel is pushed off the right edge
    // The menu's top is held at 16 or lower on the screen, which the formula above leaves out.
    // Pointer Y 132 puts the top at 100, so item 10 is clicked at 100 + 38 + 189 = 327.
    auto itemY = [](int pointerY, int item) { return std::max(16, pointerY - 32) + 38 + 21 * (item - 1); };

    // Escape: cancelled, the store keeps 'E'.
    CursorX = kX;
    CursorY = 132;
    script::MoveMouse(kX, 132);
    test::QueueStages({test::Type(27)});
    TSpecialCuttingRecord rec{};
    EXPECT_FALSE(RunSpecialCuttingDialog(rec));
    test::FinishStages();
    TSpecialCuttingRecord after{};
    ReadSpecialCuttingRecord(after);
    EXPECT_EQ(after.RaisedRecessed, 'E');

    // Item 10 toggles to recessed, item 11 (OK) checks and stores it.
    CursorX = kX;
    CursorY = 132;
    script::MoveMouse(kX, 132);
    const int toggleY = itemY(132, 10);
    // The second click is computed from the first one's position, since the menu reopens there:
    // top 295, so item 11 lies at 295 + 38 + 210 = 543.
    test::QueueStages({test::ClickAt(kX, toggleY), test::ClickAt(kX, itemY(toggleY, 11))});
    EXPECT_TRUE(RunSpecialCuttingDialog(rec));
    test::FinishStages();
    EXPECT_EQ(rec.RaisedRecessed, 'V');
    // Both the caller's record and the store must hold the new value; the Escape run above showed
    // the store keeping 'E', so the change comes from this OK.
    ReadSpecialCuttingRecord(after);
    EXPECT_EQ(after.RaisedRecessed, 'V');
}

}  // namespace
}  // namespace zevo
