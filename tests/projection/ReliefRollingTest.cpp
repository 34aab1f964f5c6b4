// Rolling drawings onto the relief: the heights, the arc-length tables, the area grid, the
// writer of rolled records and the two commands on the current layer file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/ReliefProjection.h"
#include "projection/ReliefRolling.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// Cosine of the slope of a plane that rises 0.5 mm per mm.
const double kSlopeCos = 1.0 / std::sqrt(1.25);

// The menu's choice in the tests, the menu as shown and the number of runs.
int16_t g_choice = 0;
TChoiceMenu g_shown;
int g_menus = 0;
void ChooseKind(TChoiceMenu& menu) {
    g_shown = menu;
    ++g_menus;
    menu.Choice = g_choice;
}

class ReliefRollingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        CalcErrorCode = 0;
    }
    void TearDown() override {
        platform::ClearFaults();
        RollingMenuTestSeam = RunChoiceMenu;
        ProjectionWaitForCommandHook = nullptr;
        ProgramFolderTest::TearDown();
    }

    // rows x columns cells of 1 mm from (0, 0), Z step 0.001; height(x, y) in mm at the
    // cell centres.
    template <typename Height>
    void WriteRelief(int rows, int columns, Height height) {
        TReliefHeader h = test::Relief16Header(static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), 0, 32000);
        h.ZStep = 0.001f;
        std::vector<int16_t> cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                cells.push_back(static_cast<int16_t>(std::lround(height(c, rows - 1 - r) / 0.001)));
        test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    }
    // 41 x 61 cells: (0, 0) .. (60, 40); flat or rising 0.5 mm per mm along X or Y.
    void WriteFlatRelief() {
        WriteRelief(41, 61, [](int, int) { return 2.0; });
    }
    void WriteSlopeAlongX() {
        WriteRelief(41, 61, [](int x, int) { return 0.5 * x; });
    }

    static TProjectionRecord Record(float axisX, float axisY, float angle, float step) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = kSourcesDrawing;
        r.Values2754[0] = axisX;
        r.Values2754[1] = axisY;
        r.Values2754[2] = angle;
        r.Values2754[3] = step;
        return r;
    }
    void WriteLayer(const Records& records) {
        test::WriteRecordFile(Path("Layer0.TMP"), records);
        UpdateLayerRecordCounts();
    }
    Records Layer() { return test::ReadRecordFile(Path("Layer0.TMP")); }
    static bool BoxShows(int16_t message) {
        const std::string text = DosTextToAnsi(GetMessageText(message, -39));
        for (const auto& box : script::BoxesShown())
            if (box.text.find(text) != std::string::npos) return true;
        return false;
    }
};

// A triangle whose edges are parallel to neither axis, with op-10 points that carry a Z.
Records Triangle() {
    return {Rec(op::ContourStart, 10, 10), Rec(op::Point, 20, 14, 3.0f), Rec(op::Point, 14, 25, -1.5f),
            Rec(op::Point, 10, 10, 0.5f)};
}

// ---- Heights ------------------------------------------------------------------------------

TEST_F(ReliefRollingTest, HeightsAreBilinearClampedAndTheSameFromMemoryAndFromDisk) {
    // Cell (c, b) with b counted from the bottom holds 0.01 (3 c + 7 b + c b).
    WriteRelief(5, 6, [](int c, int b) { return 0.01 * (3 * c + 7 * b + c * b); });
    const auto surface = [](double x, double y) { return 0.01 * (3 * x + 7 * y + x * y); };
    TRollingHeights memory, disk;
    ASSERT_TRUE(memory.Open(ReliefFileName, true));
    ASSERT_TRUE(disk.Open(ReliefFileName, false));
    EXPECT_TRUE(memory.InMemory());
    EXPECT_FALSE(disk.InMemory());
    struct Case {
        double x, y, cx, cy;  // the point and where its height is taken
    };
    const Case cases[] = {
        {0.5, 0.5, 0.5, 0.5},   {2.25, 3.75, 2.25, 3.75}, {5.0, 4.0, 5.0, 4.0},  // inside, top right corner
        {-3.0, 2.5, 0.0, 2.5},  {7.5, 1.5, 5.0, 1.5},     {2.5, -1.0, 2.5, 0.0},  // beyond an edge: the edge
        {9.0, 9.0, 5.0, 4.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(memory.HeightAt(c.x, c.y), surface(c.cx, c.cy), 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(disk.HeightAt(c.x, c.y), surface(c.cx, c.cy), 1e-6) << c.x << ", " << c.y;
    }
    // Random heights at random points: both ways give the same value exactly.
    std::mt19937 random(233);
    std::uniform_int_distribution<int> raws(-30000, 30000);
    TReliefHeader h = test::Relief16Header(30, 40, -30000, 30000);
    h.CellSizeX = 0.7f;
    h.CellSizeY = 0.45f;
    h.OriginX = -3.0f;
    h.OriginY = 2.0f;
    std::vector<int16_t> cells(30 * 40);
    for (int16_t& cell : cells) cell = static_cast<int16_t>(raws(random));
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    ASSERT_TRUE(memory.Open(ReliefFileName, true));
    ASSERT_TRUE(disk.Open(ReliefFileName, false));
    std::uniform_real_distribution<double> ux(-10.0, 35.0), uy(-5.0, 25.0);
    for (int i = 0; i < 2000; ++i) {
        const double x = ux(random), y = uy(random);
        ASSERT_EQ(memory.HeightAt(x, y), disk.HeightAt(x, y)) << x << ", " << y;
    }
}

TEST_F(ReliefRollingTest, AReliefShorterThanItsHeaderSaysIsRefused) {
    TReliefHeader h = test::Relief16Header(10, 10);
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(50, 0));
    TRollingHeights heights;
    EXPECT_FALSE(heights.Open(ReliefFileName, true));
    EXPECT_FALSE(heights.Open(ReliefFileName, false));
}

// ---- Tables --------------------------------------------------------------------------------

TEST_F(ReliefRollingTest, TheSampledLengthRunsToTheEdgesOfTheDirection) {
    TExtentsPair box{};
    box.Min = Rec(op::Point, 0, 0);
    box.Max = Rec(op::Point, 60, 40);
    struct Case {
        float axisX, axisY, angle;
        bool forward;
        float length;
    };
    const Case cases[] = {
        {20, 10, 0, true, 40},                   // to the right edge
        {20, 10, 90, true, 30},                  // to the top edge
        {20, 10, 45, true, 30 / std::sqrt(0.5f)},  // the top edge comes first
        {20, 10, 180, false, 20},                // back to the left edge
        {20, 10, -90, false, 10},                // down to the bottom edge
        {20, 40, 0, true, 1},                    // on the top edge: one step
        {59.5f, 10, 0, true, 1},                 // the right edge within a step
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RollingTableLength(c.axisX, c.axisY, c.angle, 1.0f, box, c.forward), c.length, 1e-3)
            << c.axisX << ", " << c.axisY << " at " << c.angle;
}

// Flat up to x = 10, a ramp rising 0.5 mm per mm up to x = 20, flat again: a distance f
// from the axis point at x = 5 is an arc length over that profile.
TEST_F(ReliefRollingTest, RolledDistancesAreArcLengthsOverTheRelief) {
    WriteRelief(41, 61, [](int x, int) { return x <= 10 ? 0.0 : x >= 20 ? 5.0 : 0.5 * (x - 10); });
    TRollingHeights heights;
    ASSERT_TRUE(heights.Open(ReliefFileName));
    TExtentsPair box{};
    box.Min = Rec(op::Point, 0, 0);
    box.Max = Rec(op::Point, 60, 40);
    TRollingTable forward, backward;
    BuildRollingTable(heights, 5, 20, 0, 1, box, true, forward);
    BuildRollingTable(heights, 5, 20, 180, 1, box, false, backward);
    EXPECT_EQ(forward.Samples, 55);
    EXPECT_EQ(backward.Samples, 5);
    const double ramp = 10.0 / kSlopeCos;
    struct Case {
        double f, x, tolerance;
    };
    const Case cases[] = {
        {3, 8, 1e-4},                      // flat: as drawn
        {5 + ramp / 2, 15, 1e-4},          // half-way up the ramp
        {5 + ramp, 20, 1e-4},              // the top of the ramp
        {5 + ramp + 10, 30, 1e-4},         // flat again
        {5 + ramp + 13.5, 33.5, 2e-3},     // between two samples
        {-3, 2, 1e-4},                     // behind the axis point
        {-8, -3, 1e-4},                    // behind the backward table
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RollX(forward, backward, 5, static_cast<float>(5 + c.f)), c.x, c.tolerance) << c.f;
}

TEST_F(ReliefRollingTest, MoreThan20000SamplesWidenTheStep) {
    // 3 rows x 30,001 columns of 0.01 mm: 300 mm to the right edge.
    TReliefHeader h = test::Relief16Header(3, 30001);
    h.CellSizeX = h.CellSizeY = 0.01f;
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(3 * 30001, 0));
    TRollingHeights heights;
    ASSERT_TRUE(heights.Open(ReliefFileName));
    TExtentsPair box{};
    GetCurrentReliefExtents(box, false);
    TRollingTable table;
    BuildRollingTable(heights, 0, 0, 0, 0.01f, box, true, table, false);
    EXPECT_EQ(table.Samples, kRollingMaxSamples);
    EXPECT_NEAR(table.Step, 0.015f, 1e-6);
    EXPECT_NEAR(table.Arc.back(), 300.0f, 1e-2);
    EXPECT_FLOAT_EQ(table.Ratio.back(), 1.0f);
}

// ---- Area grid ---------------------------------------------------------------------------

TEST_F(ReliefRollingTest, GridStepsAreAtLeastATenthAndAtMost500PerSide) {
    struct Case {
        float half;
        int32_t count;
        float step;
    };
    const Case cases[] = {
        {1.0f, 10, 0.1f},        // exact
        {1.04f, 11, 1.04f / 11}, // round (10.4) = 10 falls short: one more
        {1.26f, 13, 1.26f / 13}, // round (12.6) = 13
        {1.25f, 13, 1.25f / 13}, // round (12.5) = 12, halves to even, falls short
        {50.0f, 500, 0.1f},      // a drawing 100 mm wide
        {60.0f, 500, 0.12f},     // wider: 500 steps of more than 0.1
    };
    for (const Case& c : cases) {
        int32_t count = 0;
        float step = 0.0f;
        SetAreaGridSteps(c.half, count, step);
        EXPECT_EQ(count, c.count) << c.half;
        EXPECT_NEAR(step, c.step, 1e-6) << c.half;
    }
}

TEST_F(ReliefRollingTest, TheAreaGridHoldsTheCosineOfTheSlopeAlongItsAxisOnly) {
    WriteSlopeAlongX();
    TRollingHeights heights;
    ASSERT_TRUE(heights.Open(ReliefFileName));
    TRollingGrid grid;
    BuildRollingGrid(heights, 10, 15, 30, 15.5f, grid, false);  // 0.5 mm high: widened to 2.5
    EXPECT_FLOAT_EQ(grid.CentreX, 20.0f);
    EXPECT_FLOAT_EQ(grid.CentreY, 15.25f);
    EXPECT_EQ(grid.CountX, 100);
    EXPECT_EQ(grid.CountY, 13);
    for (const int32_t i : {-100, -37, -1, 0, 1, 64, 100})
        for (const int32_t j : {-13, 0, 5, 13}) {
            EXPECT_NEAR(grid.RatioX[grid.Index(i, j)], i == 0 ? 1.0 : kSlopeCos, 1e-5) << i << ", " << j;
            EXPECT_NEAR(grid.RatioY[grid.Index(i, j)], 1.0, 1e-6) << i << ", " << j;
        }
    float x = 28.0f, y = 14.0f;
    RollPointInArea(grid, x, y);
    EXPECT_NEAR(x, 20 + 8 * kSlopeCos, 1e-4);
    EXPECT_NEAR(y, 14.0f, 1e-5);
}

// ---- The writer ------------------------------------------------------------------------------

TEST_F(ReliefRollingTest, TheWriterDropsRepeatsAndStraightRunsButKeepsCornersAndHeights) {
    struct Case {
        const char* name;
        Records in, out;
    };
    const Case cases[] = {
        {"a repeated record", {Rec(11, 0, 0), Rec(10, 1, 2), Rec(10, 1, 2), Rec(10, 3, 1)},
         {Rec(11, 0, 0), Rec(10, 1, 2), Rec(10, 3, 1)}},
        {"points on a slanted line", {Rec(11, 0, 0), Rec(10, 1, 1), Rec(10, 2, 2.0005f), Rec(10, 3, 3)},
         {Rec(11, 0, 0), Rec(10, 3, 3)}},
        {"a corner", {Rec(11, 0, 0), Rec(10, 1, 1), Rec(10, 2, 0)}, {Rec(11, 0, 0), Rec(10, 1, 1), Rec(10, 2, 0)}},
        {"a line along an axis keeps its points", {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 2, 0)},
         {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 2, 0)}},
        {"a kink in Z stays", {Rec(11, 0, 0), Rec(12, 1, 1, 0), Rec(12, 2, 2, -2), Rec(12, 3, 3, 0)},
         {Rec(11, 0, 0), Rec(12, 1, 1, 0), Rec(12, 2, 2, -2), Rec(12, 3, 3, 0)}},
        {"a contour start ends the run", {Rec(11, 0, 0), Rec(10, 1, 1), Rec(11, 2, 2), Rec(10, 3, 3)},
         {Rec(11, 0, 0), Rec(10, 1, 1), Rec(11, 2, 2), Rec(10, 3, 3)}},
        {"a start at the end is dropped, a move kept", {Rec(11, 0, 0), Rec(10, 1, 3), Rec(11, 5, 5)},
         {Rec(11, 0, 0), Rec(10, 1, 3)}},
        {"a move at the end", {Rec(11, 0, 0), Rec(10, 1, 3), Rec(27, 5, 5)},
         {Rec(11, 0, 0), Rec(10, 1, 3), Rec(27, 5, 5)}},
    };
    for (const Case& c : cases) {
        Records out;
        TRolledRecordWriter writer(out);
        for (const TVectorRecord& r : c.in) writer.Put(r);
        writer.Finish();
        SCOPED_TRACE(c.name);
        test::ExpectRecordsFloatEq(out, c.out);
    }
}

// ---- Rolling records -------------------------------------------------------------------------

TEST_F(ReliefRollingTest, OnAPlaneRecordsShrinkByTheCosineAndOtherRecordsPassUnchanged) {
    WriteSlopeAlongX();
    TRollingHeights heights;
    ASSERT_TRUE(heights.Open(ReliefFileName));
    TExtentsPair box{};
    GetCurrentReliefExtents(box, false);
    TRollingTable forward, backward;
    BuildRollingTable(heights, 20, 20, 0, 1, box, true, forward, false);
    BuildRollingTable(heights, 20, 20, 180, 1, box, false, backward, false);
    const TVectorRecord header = Rec(op::ToolFunction, 21, 4, 5);
    const Records in = {header, Rec(op::RapidMove, 25, 12, 4), Rec(op::Point, 35, 18, 5), Rec(op::Point3D, 5, 16, -2)};
    Records out;
    RollRecordsAlongX(in, forward, backward, 20, 0.1f, out);
    const float c = static_cast<float>(kSlopeCos);
    // The move and the two segments; the divided points lie on the lines and are dropped.
    test::ExpectRecordsNear(out,
                            {header, Rec(op::RapidMove, 20 + 5 * c, 12, 4), Rec(op::Point, 20 + 15 * c, 18, 0),
                             Rec(op::Point3D, 20 - 15 * c, 16, -2)},
                            1e-4f);

    TRollingGrid grid;
    BuildRollingGrid(heights, 5, 12, 35, 18, grid, false);
    out.clear();
    RollRecordsInArea(in, grid, out, false);
    // Centre (20, 15); op 27 becomes a contour start.
    test::ExpectRecordsNear(out,
                            {header, Rec(op::ContourStart, 20 + 5 * c, 12, 4), Rec(op::Point, 20 + 15 * c, 18, 0),
                             Rec(op::Point3D, 20 - 15 * c, 16, -2)},
                            2e-4f);
}

// ---- The commands ------------------------------------------------------------------------------

TEST_F(ReliefRollingTest, OnAFlatReliefBothKindsKeepEveryCoordinateAndDropTheZOfDrawingPoints) {
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        script::Reset();
        WriteFlatRelief();
        WriteLayer(Triangle());
        TProjectionRecord record = Record(30, 20, 90, 0.1f);
        g_choice = static_cast<int16_t>(kind);
        RollingMenuTestSeam = ChooseKind;
        if (kind == 1) script::PressKey(platform::VK_F1);  // the axis form as it is
        RunRollingMenu(record);
        Records want = Triangle();
        for (TVectorRecord& r : want)
            if (r.Op == op::Point) r.Z = 0.0f;
        test::ExpectRecordsNear(Layer(), want, 1e-4f);
        EXPECT_FALSE(platform::FileExists(Path("Layer0.BAK")));
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_TRUE(script::BoxesShown().empty());
        // The drawing source is rebuilt from the rolled layer.
        test::ExpectRecordsNear(test::ReadRecordFile(Path(kProjectionSourceFile)), want, 1e-4f);
    }
}

// A layer without points has no bounds, and a damaged coordinate makes none: both roll
// without harm, the records without points unchanged.
TEST_F(ReliefRollingTest, LayersWithoutPointsOrWithDamagedCoordinatesRollWithoutHarm) {
    WriteFlatRelief();
    const Records headers = {Rec(op::ToolFunction, 21, 4, 5), Rec(op::ToolFeed, 2, 0.3f, 7)};
    const float huge = std::numeric_limits<float>::infinity();
    const Records damaged = {Rec(op::ContourStart, 10, 10), Rec(op::Point, std::nanf(""), 12),
                             Rec(op::Point, huge, 14), Rec(op::Point, 20, -huge)};
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        WriteLayer(headers);
        TProjectionRecord record = Record(30, 20, 45, 0.1f);
        if (kind == 1) script::PressKey(platform::VK_F1);
        kind == 1 ? RollPathsAlongDirection(record) : RollPathsInArea(record);
        test::ExpectRecordsFloatEq(Layer(), headers);
        script::PushBoxAnswer(platform::IDOK);  // the drawing leaves the relief
        WriteLayer(damaged);
        if (kind == 1) script::PressKey(platform::VK_F1);
        kind == 1 ? RollPathsAlongDirection(record) : RollPathsInArea(record);
        EXPECT_EQ(Layer().front().Op, op::ContourStart);
        EXPECT_EQ(CalcErrorCode, 0);
    }
}

TEST_F(ReliefRollingTest, TheMenuOffersBothKindsWithTheFirstPreselected) {
    WriteFlatRelief();
    WriteLayer(Triangle());
    g_choice = 0;
    RollingMenuTestSeam = ChooseKind;
    TProjectionRecord record = Record(30, 20, 90, 0.1f);
    RunRollingMenu(record);
    EXPECT_EQ(g_shown.Title.str(), GetMessageText(kMsgRollingMenuTitle, -39));
    EXPECT_EQ(g_shown.Items[0].str(), GetMessageText(kMsgRollAlongDirection, -39));
    EXPECT_EQ(g_shown.Items[1].str(), GetMessageText(kMsgRollInArea, -39));
    EXPECT_TRUE(g_shown.Items[2].str().empty());
    EXPECT_EQ(g_shown.ItemPictures[0].str(), "_ABROLLENZEILE");
    EXPECT_EQ(g_shown.ItemPictures[1].str(), "_ABROLLENARRAY");
    EXPECT_EQ(g_shown.ItemStates[0], 2);
    EXPECT_EQ(g_shown.X, ScreenWidth);
    EXPECT_EQ(g_shown.Y, GraphicArea.Y1 + 32);
    test::ExpectRecordsFloatEq(Layer(), Triangle());  // cancelled: nothing changes
}

TEST_F(ReliefRollingTest, Code8798OfTheWorkspaceAndOfTheReliefProjectionLoopOpensTheMenu) {
    g_choice = 0;
    g_menus = 0;
    RollingMenuTestSeam = ChooseKind;
    TProjectionRecord record = Record(30, 20, 0, 0.1f);
    RunProjectionWorkspaceCommand(record, 8798, 31);
    EXPECT_EQ(g_menus, 1);
    CommandCode = 8798;
    ProjectionWaitForCommandHook = [] { CommandCode = 9998; };
    RunReliefProjection(record);
    EXPECT_EQ(g_menus, 2);
}

// Diagonals along a relief sloping in X, rolled along the direction 0 from (20, 20): X
// distances from the axis shrink by the cosine on both sides; the axis form ends with F1.
// (Within the first sample of the axis point the ratio runs from 1 to the cosine, so the
// drawing keeps away from it.)
TEST_F(ReliefRollingTest, RollingAlongTheSlopeShrinksTheDrawingAndUndoPutsItBack) {
    WriteSlopeAlongX();
    const Records original = {Rec(op::ContourStart, 25, 12), Rec(op::Point, 35, 18), Rec(op::Point, 21.5f, 30),
                              Rec(op::ContourStart, 18, 12), Rec(op::Point, 5, 30)};
    WriteLayer(original);
    TProjectionRecord record = Record(20, 20, 0, 0.1f);
    script::PressKey(platform::VK_F1);
    RollPathsAlongDirection(record);
    const float c = static_cast<float>(kSlopeCos);
    test::ExpectRecordsNear(Layer(),
                            {Rec(op::ContourStart, 20 + 5 * c, 12), Rec(op::Point, 20 + 15 * c, 18),
                             Rec(op::Point, 20 + 1.5f * c, 30), Rec(op::ContourStart, 20 - 2 * c, 12),
                             Rec(op::Point, 20 - 15 * c, 30)},
                            1e-3f);
    EXPECT_TRUE(UndoRedo(0));
    test::ExpectRecordsFloatEq(Layer(), original);
}

// The axis form: F2 in the X row picks the axis point (typed here), the form opens again
// and F1 ends it; the new point is stored in section 5. Esc cancels without a change.
TEST_F(ReliefRollingTest, TheAxisPointIsPickedFromTheFormAndStored) {
    WriteFlatRelief();
    WriteLayer(Triangle());
    TProjectionRecord record = Record(30, 20, 0, 0.1f);
    WriteParamSection(kProjectionSection, &record, sizeof record);
    script::PressKey(platform::VK_F1 + 1);
    script::TypeText("12 7");
    int16_t sx = 0, sy = 0;
    WorldToScreen(40, 30, sx, sy);
    script::Click(script::Button::Left, sx, sy);
    script::PressKey(platform::VK_F1);
    RollPathsAlongDirection(record);
    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(stored.Values2754[0], 12.0f);
    EXPECT_FLOAT_EQ(stored.Values2754[1], 7.0f);
    EXPECT_FLOAT_EQ(record.Values2754[0], 12.0f);

    const auto before = test::ReadFileBytes(Path("Layer0.TMP"));
    WriteLayer({Rec(op::ContourStart, 10, 10), Rec(op::Point, 20, 14, 3.0f)});
    const auto layer = test::ReadFileBytes(Path("Layer0.TMP"));
    script::TypeChar(27);
    script::TypeChar(27);
    RollPathsAlongDirection(record);
    EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), layer);
    EXPECT_NE(before, layer);
}

TEST_F(ReliefRollingTest, TheChecksStopTheCommandWithTheirWarnings) {
    struct Case {
        const char* name;
        uint8_t source;
        Records layer;
        bool relief;
        float axisX;
        int16_t message;
    };
    const Case cases[] = {
        {"the work layers as source", kSourcesWorkLayers, Triangle(), true, 30, kMsgRollingNeedsDrawing},
        {"a layer of one record", kSourcesDrawing, {Rec(op::ContourStart, 1, 1)}, true, 30, kMsgRollingLayerEmpty},
        {"no relief", kSourcesDrawing, Triangle(), false, 30, 697},
        {"the axis point off the relief", kSourcesDrawing, Triangle(), true, 70, kMsgRollingAxisOff2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script::Reset();
        if (c.relief)
            WriteFlatRelief();
        else
            test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(0, 0), {});
        WriteLayer(c.layer);
        const auto layer = test::ReadFileBytes(Path("Layer0.TMP"));
        TProjectionRecord record = Record(c.axisX, 20, 0, 0.1f);
        record.SourceMode = c.source;
        script::PushBoxAnswer(platform::IDOK);
        script::PressKey(platform::VK_F1);  // the axis form, where it comes
        RollPathsAlongDirection(record);
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_TRUE(BoxShows(c.message));
        EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), layer);
        EXPECT_FALSE(platform::FileExists(Path("Layer0.BAK")));
    }
}

TEST_F(ReliefRollingTest, ADrawingBeyondTheReliefIsWarnedAboutAndRolled) {
    WriteSlopeAlongX();
    WriteLayer({Rec(op::ContourStart, 50, 10), Rec(op::Point, 70, 20)});
    TProjectionRecord record = Record(30, 20, 0, 0.1f);
    script::PushBoxAnswer(platform::IDOK);
    RollPathsInArea(record);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxShows(kMsgRollingOutside2));
    // Centre (60, 15): beyond the relief's right edge the heights stay those of the edge.
    const Records out = Layer();
    ASSERT_GE(out.size(), 2u);
    EXPECT_NEAR(out.front().X, 60 - 10 * kSlopeCos, 1e-3);
    EXPECT_NEAR(out.back().X, 70, 1e-3);
    EXPECT_NEAR(out.back().Y, 20, 1e-3);
}

// A full disk while the rolled records are written: the error code stays set and the
// backup holds the drawing as it was (turned back after a roll along a direction of 30
// degrees).
TEST_F(ReliefRollingTest, AWriteErrorLeavesTheBackupAndTheErrorCode) {
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        script::Reset();
        platform::ClearFaults();
        DeleteFileIfExists(Path("Layer0.BAK"));
        CalcErrorCode = 0;
        WriteSlopeAlongX();
        WriteLayer(Triangle());
        TProjectionRecord record = Record(30, 20, 30, 0.1f);
        // The turn of the layer before the roll writes it once.
        platform::InjectFault(platform::FileOp::Write, kind == 1 ? 2 : 1, platform::kErrDiskFull, "Layer0.TMP", -1);
        if (kind == 1) {
            script::PressKey(platform::VK_F1);
            RollPathsAlongDirection(record);
        } else {
            RollPathsInArea(record);
        }
        EXPECT_EQ(CalcErrorCode, kErrBlock);
        test::ExpectRecordsNear(test::ReadRecordFile(Path("Layer0.BAK")), Triangle(), 1e-4f);
    }
}

}  // namespace
}  // namespace zevo
