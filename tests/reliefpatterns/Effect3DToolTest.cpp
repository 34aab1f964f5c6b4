/*
 * Raises 3D bodies from the active contours into the 16-bit relief and checks the cells that
 * result. The fixture loads the parameters and writes a flat relief; a test then writes its
 * contours, calls ApplyEffect3D, looks at CalcErrorCode and reads the relief file back. Both the
 * body with walls and face and the cut-out of the existing relief are run this way, while polygon
 * fill and wall building are called on their own. The last fixture queues clicks for the dialog
 * and reads the property it stores.
 */
#include "reliefpatterns/Effect3DTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "ui/ContourPick.h"

namespace zevo {
namespace {

constexpr int kCells = 41;  // 40 mm of 1 mm cells, Z step 0.01

class Effect3DToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        ResetPropertyFile();
        Flat(0);
    }
    void Flat(int16_t raw) {
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kCells, kCells, 0, 0),
                              std::vector<int16_t>(size_t{kCells} * kCells, raw));
    }
    std::vector<int16_t> Cells() { return test::ReadReliefCells(Path(kReliefWorkFile)); }
    // The file holds the row with the largest y first, so y = 0 is the last row: Index(5, 5) is 35
    // * 41 + 5 = 1440.
    static size_t Index(int x, int y) { return size_t(kCells - 1 - y) * kCells + size_t(x); }
};

TEST_F(Effect3DToolTest, WallsAndFaceUnturnedGiveTheFaceFlatAtZFactorTimesDepth) {
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
    const TEffect3DParams d;  // Z factor 0.2, depth 1, base 0
    ApplyEffect3D(1, false, kCombineCopy, d.Depth, 0.0f, 0.0f, d.ZFactor, d.BaseHeight, false);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = Cells();
    // The cells on the outline itself, at 10 and 30, are left out; the expected 20 is 0.2 * 1 mm
    // over the Z step of 0.01.
    for (int y = 11; y <= 29; ++y)
        for (int x = 11; x <= 29; ++x) ASSERT_EQ(cells[Index(x, y)], 20) << x << "," << y << ": 0.2 mm";
    EXPECT_EQ(cells[Index(5, 5)], 0) << "outside the body the relief stays";
    EXPECT_EQ(cells[Index(35, 20)], 0);
}

TEST_F(Effect3DToolTest, TurnedAndTiltedWallsRecedeBehindTheLevelledFace) {
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
    ApplyEffect3D(1, true, kCombineCopy, 5.0f, 10.0f, 35.0f, 1.0f, 0.0f, false);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = Cells();
    // The face is level: its inner cells share one height; the walls show below it.
    std::vector<int16_t> face;
    // Only a block of 7 x 7 cells around the centre of the square is taken, so that it stays
    // inside the face after the turn and the tilt.
    for (int y = 17; y <= 23; ++y)
        for (int x = 17; x <= 23; ++x) face.push_back(cells[Index(x, y)]);
    const auto [low, high] = std::minmax_element(face.begin(), face.end());
    EXPECT_LE(*high - *low, 2) << "a level face";
    EXPECT_GT(*low, 100);
    int walls = 0;
    // A wall cell lies more than 0.2 mm below the lowest face cell but above 0, which keeps the
    // untouched relief out of the count.
    for (int16_t v : cells) walls += v > 0 && v < *low - 20;
    EXPECT_GT(walls, 10) << "the receding walls are lower than the face";
}

TEST_F(Effect3DToolTest, AJoinedObjectRecomputesAsTheNewApplicationDid) {
    const std::vector<TVectorRecord> two = test::Joined({test::SquareContour(4, 4, 12), test::SquareContour(22, 20, 10)});
    test::WriteRecordFile(Path(kActiveObjectsFile), two);
    TEffect3DParams e;
    e.BodyKind = 1;
    e.TurnAngle = -20;
    e.TiltAngle = 30;
    e.Depth = 4;
    ApplyEffect3D(e.BodyKind, false, e.CombineMode, e.Depth, e.TurnAngle, e.TiltAngle, e.ZFactor, e.BaseHeight, false);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> applied = Cells();
    ConvertPenUpMoves(Path(kActiveObjectsFile), 1);
    // RecomputeEffect3D gets no angles or depth from the caller, so the body settings have to
    // travel with the object in this property.
    WriteToolProperty(Path(kActiveObjectsFile), Effect3DPropertyOf(e));
    DeleteFileQuiet(Path("RO000001.TMR"));
    // Without a flat relief the cells of the first run would still be there, and the comparison
    // would hold even if the recomputation did nothing.
    Flat(0);
    RecomputeEffect3D(1);
    ASSERT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(Cells(), applied);
}

TEST_F(Effect3DToolTest, TheReliefCutOutKeepsItsHeightsUnturnedAndTurnsOverWithANegativeDepth) {
    std::vector<int16_t> cells(size_t{kCells} * kCells, 0);
    // The plateau of raw 300 lies well inside the contour, which runs from 8 to 32, so both probed
    // cells belong to the cut-out and to the plateau.
    for (int y = 12; y <= 28; ++y)
        for (int x = 12; x <= 28; ++x) cells[Index(x, y)] = 300;
    for (const float depth : {1.0f, -1.0f}) {
        // Written again for each depth, because the cut-out is taken from the relief and the pass
        // before has changed it. The last two header arguments match the lowest and highest raw
        // cell, 0 and 300.
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kCells, kCells, 0, 300), cells);
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(8, 8, 24));
        ApplyEffect3D(2, false, kCombineCopy, depth, 0.0f, 0.0f, 1.0f, 0.0f, false);
        ASSERT_EQ(CalcErrorCode, 0);
        const std::vector<int16_t> after = Cells();
        // With depth 1 the plateau keeps its 300, and with -1 it becomes -300.
        EXPECT_NEAR(after[Index(20, 20)], 300 * depth, 2) << depth;
        EXPECT_NEAR(after[Index(14, 25)], 300 * depth, 2) << depth;
        EXPECT_EQ(after[Index(4, 4)], 0) << "outside the contour";
    }
}

TEST_F(Effect3DToolTest, PolygonFillInterpolatesAcrossTheSpanAndSaturates) {
    TReliefWork raster;
    int32_t snapshot = 0;
    OpenReliefWork(raster, snapshot);
    ASSERT_FALSE(raster.RowTable.empty());
    // A quad sloping from Z 0 at x = 5 to Z 10 at x = 15, and one far beyond the raw range.
    const TVectorRecord ramp[] = {{op::RapidMove, 5, 5, 0},    {op::Point3D, 15, 5, 10}, {op::Point3D, 15, 15, 10},
                                  {op::Point3D, 5, 15, 0},     {op::Point3D, 5, 5, 0}};
    FillPolygonHeights(ramp, 5, false, raster);
    const int16_t* row = raster.RowTable[10];
    EXPECT_EQ(row[5], 0);
    // Half way between x = 5 and x = 15 the quad is 5 mm high, which is 5 / 0.01 = 500 raw.
    EXPECT_EQ(row[10], 500);
    EXPECT_EQ(row[15], 1000);
    // The relief file is flat at 0, yet an untouched cell reads -32767: the opened raster starts
    // out empty and does not carry the file's heights.
    EXPECT_EQ(row[20], -32767) << "outside the quad";
    // A height of 1000 mm would be raw 100000, about three times what a 16-bit cell can hold.
    const TVectorRecord high[] = {{op::ContourStart, 25, 5, 1000}, {op::Point3D, 35, 5, 1000},
                                  {op::Point3D, 35, 15, 1000},     {op::Point3D, 25, 15, 1000},
                                  {op::Point3D, 25, 5, 1000}};
    FillPolygonHeights(high, 5, false, raster);
    EXPECT_EQ(raster.RowTable[10][30], 32767);
    raster.Cells.clear();
    raster.RowTable.clear();
}

TEST_F(Effect3DToolTest, TheWallsOfAContourAndALoneStart) {
    std::vector<TVectorRecord> records = {{op::ContourStart, 0, 0, 0}, {op::ContourStart, 1, 1, 0},
                                          {op::Point, 3, 1, 0},        {op::Arc, 1, 2, 3},
                                          {op::Point, 3, 4, 0},        {op::Point, 1, 4, 0}};
    // The first start goes because another start follows it, and with the arc gone (3, 1) connects
    // straight to (3, 4). The returned count, not the size of the vector, tells BuildWallBody how
    // many records are valid.
    const int32_t kept = CompactBodyRecords(records, static_cast<int32_t>(records.size()));
    EXPECT_EQ(kept, 4) << "the lone start and the arc are dropped";
    const std::vector<TVectorRecord> body = BuildWallBody(records, kept, false, 2.0f);
    ASSERT_EQ(body.size(), 18u) << "three segments, three walls of six records";
    EXPECT_EQ(body[0].Op, op::ContourStart);
    // The first wall stands on the segment from (1, 1) to (3, 1), so its fourth record is the far
    // end at the depth of 2.
    EXPECT_FLOAT_EQ(+body[3].X, 3.0f);
    EXPECT_FLOAT_EQ(+body[3].Z, 2.0f) << "the far end raised by the depth";
}

class Effect3DDialogTest : public Effect3DToolTest {
protected:
    void SetUp() override {
        Effect3DToolTest::SetUp();
        test::StartDialogTest();
        platform::script::SetDeliverOnWait(true);
    }
    // The parameter store is reset before the base class tears down, the reverse of the order in
    // SetUp.
    void TearDown() override {
        ResetParamStore();
        Effect3DToolTest::TearDown();
    }
};

TEST_F(Effect3DDialogTest, OpenContoursForceTheWallBodyOnAReEdit) {
    // An open contour whose stored property asks for the relief cut-out.
    test::WriteRecordFile(Path(kActiveObjectsFile),
                          {TVectorRecord{op::ContourStart, 5, 5, 0}, TVectorRecord{op::Point, 20, 5, 0},
                           TVectorRecord{op::Point, 20, 15, 0}});
    TEffect3DParams stored;
    // The stored 2 is what the test needs to see overruled: if the dialog just kept it, the
    // property read at the end would still hold 2.
    stored.BodyKind = 2;
    WriteToolProperty(Path(kActiveObjectsFile), Effect3DPropertyOf(stored));
    ActiveBufferInUse = 1;
    const int top = GraphicArea.Y1 + 32;
    // Items are 21 pixels apart and the added 10 lands near the middle of one: item 1 is clicked
    // at top + 38 and item 13 at top + 290.
    auto item = [top](int n) { return test::ClickAt(ScreenWidth - 30, top + 24 + 4 + 21 * (n - 1) + 10); };
    // The clicks are queued before the tool starts, because the call that follows has to find the
    // accept click waiting in order to finish.
    test::QueueStages({item(1), item(13)});  // the body kind item (dimmed, no effect), then accept
    RunEffect3DTool(0);
    test::FinishStages();
    TEffect3DProperty p;
    ASSERT_TRUE(ReadToolProperty(1, p));
    EXPECT_EQ(p.FormKind, 0);
}

}  // namespace
}  // namespace zevo
