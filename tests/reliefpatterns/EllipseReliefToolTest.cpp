/*
 * Checks the tool for elliptical dishes and caps on two levels. The shape functions are compared
 * with circle geometry worked out by hand, with no dialog involved. The fixture then lays down a
 * flat 20 mm relief and drives the dialog with queued clicks, after which the tests read back the
 * relief cells, the object records and the stored property. Clicks have to be queued before the
 * dialog call, since that call does not return until they have been played. The recompute tests go
 * on from the object and snapshot that an earlier dialog run left in the same folder.
 */
#include "reliefpatterns/EllipseReliefTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// The section is a circle of radius RY once Dx is scaled by RY / RX. A positive H is a dish rising
// from 0 at its centre to H at the rim; a negative H is a cap of height -H. For Dx = 12 with radii
// 20 and 10, the scaled distance is 6, the circle gives sqrt(100 - 36) = 8, and subtracting 10 - 5
// leaves 3.
TEST(EllipseShapeTest, HeightsOfCapsAndDishes) {
    struct Case {
        const char* Name;
        double Dx, Dy;
        float H, RX, RY;
        bool Written;
        // Compared only where Written is true; the zeros in the other rows are fillers.
        float Z;
    };
    // The dish's rim lies at sqrt(10 * 10 - 9.9 * 9.9) = 1.4107, so 1.4 is written and 1.42 is
    // not. The cap ends on the Y axis at sqrt(100 - 25) = 8.66, just short of the 8.7 tried here.
    const Case cases[] = {
        {"dish centre stays empty", 0, 0, 0.1f, 10, 10, false, 0},
        {"dish near its rim", 1.4, 0, 0.1f, 10, 10, true, 10 - std::sqrt(100 - 1.96f)},
        {"dish beyond its rim", 1.42, 0, 0.1f, 10, 10, false, 0},
        {"cap top", 0, 0, -5, 20, 10, true, 5},
        {"cap on the Y axis", 0, 6, -5, 20, 10, true, 8 - 5},
        {"cap on the X axis at twice the Y distance", 12, 0, -5, 20, 10, true, 8 - 5},
        {"cap beyond its footprint", 0, 8.7, -5, 20, 10, false, 0},
    };
    for (const Case& c : cases) {
        float z = -1;
        EXPECT_EQ(EllipseHeightAt(c.Dx, c.Dy, c.H, c.RX, c.RY, z), c.Written) << c.Name;
        if (c.Written) {
            EXPECT_NEAR(z, c.Z, 1e-4) << c.Name;
        }
    }
    float m = 0, a = 0;
    // The first result is the half axis along Y, the second the one along X, as the unequal radii
    // of the second call show.
    EllipseFootprint(0.1f, 10, 10, m, a);
    EXPECT_NEAR(m, std::sqrt(1.99f), 1e-4);
    EXPECT_NEAR(a, 1.4107f, 1e-4);
    EllipseFootprint(-5, 20, 10, m, a);
    EXPECT_NEAR(m, std::sqrt(75.0f), 1e-4);
    EXPECT_NEAR(a, 2 * std::sqrt(75.0f), 1e-4);
}

TEST(EllipseShapeTest, TheStepPanelsLimitsAndTheJointRadius) {
    float lo = 0, hi = 0;
    // Item 4 moves both radii by the same amount, so its lower limit is where the smaller one
    // reaches 0.01: 10 - 4 + 0.01 = 6.01. Applying it takes 3.99 off each radius.
    EllipseValueLimits(4, -1, 10, 4, lo, hi);
    EXPECT_NEAR(lo, 6.01f, 1e-5);
    EXPECT_EQ(hi, 9999.0f);
    float h = -1, rX = 10, rY = 4;
    ApplyEllipseValue(4, lo, h, rX, rY);
    EXPECT_NEAR(rX, 6.01f, 1e-5);
    EXPECT_NEAR(rY, 0.01f, 1e-5);
    // Item 1 is the height, which stays 0.001 short of the smaller radius in both directions: 4 -
    // 0.001 = 3.999.
    EllipseValueLimits(1, 0.1f, 10, 4, lo, hi);
    EXPECT_NEAR(hi, 3.999f, 1e-5);
    EXPECT_NEAR(lo, -3.999f, 1e-5);
    ApplyEllipseValue(1, 2.5f, h, rX, rY);  // a positive shown value is a cap
    EXPECT_EQ(h, -2.5f);
}

constexpr uint16_t kCells = 81;  // 20 x 20 mm, cells of 0.25 mm, centre (10, 10)

class EllipseReliefToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        platform::script::SetDeliverOnWait(true);
        TReliefHeader h = test::Relief16Header(kCells, kCells, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.25f;
        // One raw unit is 0.001 mm, so a cell value is the height in millimetres times 1000. The
        // default dish is only 0.1 mm deep and needs this resolution to be checked.
        h.ZStep = 0.001f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kCells} * kCells, 0));
        PlateRect = TWorldRect{0, 0, 0, 0, 20, 20};
        ReliefObjectFileName = Path("VekArZw.TMP");
        FloatReliefMode = 0;
        ClearActiveObjects();
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // Items count from 1 and lie 21 apart: item 14 is clicked at top + 24 + 4 + 273 + 10 = top +
    // 311. The layout globals are read when the stage is built, not when the click is delivered.
    static test::UserStage ClickItem(int item) {
        const int top = GraphicArea.Y1 + 160;
        return test::ClickAt(ScreenWidth - 30, top + 24 + 4 + 21 * (item - 1) + 10);
    }
    // Rows are stored from the highest Y down, four cells to the millimetre: (10, 11.25) is column
    // 40 of row 80 - 45 = 35.
    int16_t RawAt(float x, float y) {
        const auto cells = test::ReadReliefCells(Path(kReliefWorkFile));
        return cells[(kCells - 1 - static_cast<size_t>(std::lround(y * 4))) * kCells +
                     static_cast<size_t>(std::lround(x * 4))];
    }
    // The values of the property of the first stored object: h, rX, rY, mode.
    std::vector<float> Stored() {
        const auto objects = test::ReadRecordFile(Path("VekArZw.TMP"));
        // An empty list makes the caller's comparison fail cleanly instead of indexing a missing
        // record.
        if (objects.empty()) return {};
        float h = 0, rX = 0, rY = 0;
        uint8_t mode = 0;
        // The Z of the start record carries the property number in coded form, so it has to be
        // decoded before the lookup.
        ReadEllipseReliefProperty(DecodePropertyNumber(objects[0].Z), h, rX, rY, mode);
        return {h, rX, rY, static_cast<float>(mode)};
    }
};

TEST_F(EllipseReliefToolTest, TheDefaultNewEllipseIsADishOfPointOneAtItsRim) {
    test::QueueStages({ClickItem(14)});
    NewEllipseRelief();
    test::FinishStages();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(RawAt(10, 10), 0) << "the centre stays empty (0 + nothing)";
    // One millimetre from the centre gives 10 - sqrt(99) = 0.0501 mm, raw 50; the cell 1.25 mm
    // away gives 0.0784 mm, raw 78.
    EXPECT_EQ(RawAt(11, 10), static_cast<int16_t>(std::lround((10 - std::sqrt(99.0)) * 1000)));
    EXPECT_EQ(RawAt(10, 11.25f), static_cast<int16_t>(std::lround((10 - std::sqrt(100 - 1.5625)) * 1000)));
    EXPECT_EQ(RawAt(11.5f, 10), 0) << "outside the rim of radius 1.4107";
    EXPECT_EQ(Stored(), (std::vector<float>{0.1f, 10, 10, 4}));
    const auto objects = test::ReadRecordFile(Path("VekArZw.TMP"));
    ASSERT_EQ(objects.size(), 2u);
    // The object is two records at the same centre, a start and a point. The unary plus makes a
    // copy of the packed field, because the comparison macros bind their arguments by reference.
    EXPECT_EQ(+objects[0].Op, 11);
    EXPECT_EQ(+objects[1].Op, 10);
    EXPECT_EQ(+objects[0].X, 10);
    EXPECT_EQ(+objects[1].Y, 10);
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(EllipseReliefToolTest, HeightZeroStoresObjectAndPropertyAndComputesNothing) {
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    test::QueueStages({ClickItem(14)});
    RunEllipseDialog(TVectorRecord{0, 5, 6, 0}, 4, false, 0, 3, 3);
    test::FinishStages();
    // Comparing whole files also shows that the header was not touched.
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    EXPECT_EQ(Stored(), (std::vector<float>{0, 3, 3, 4}));
    EXPECT_EQ(test::ReadRecordFile(Path("VekArZw.TMP")).size(), 2u);
}

TEST_F(EllipseReliefToolTest, ACapTooHighIsBroughtBelowTheRadiiAfterMessage1984) {
    // The answer must be waiting before the dialog runs, since the message comes up inside that
    // call.
    platform::script::PushBoxAnswer(platform::IDOK);
    test::QueueStages({ClickItem(14)});
    RunEllipseDialog(TVectorRecord{0, 10, 10, 0}, 4, false, -6, 4, 5);
    test::FinishStages();
    // The smaller radius decides: 4 - 0.001 = 3.999, stored with the minus sign of a cap.
    EXPECT_EQ(Stored(), (std::vector<float>{-3.999f, 4, 5, 4}));
    EXPECT_NEAR(RawAt(10, 10) * 0.001f, 3.999f, 0.0015f);
}

TEST_F(EllipseReliefToolTest, TheRecomputeRepeatsTheRunAndAReEditStoresInPlace) {
    test::QueueStages({ClickItem(14)});
    RunEllipseDialog(TVectorRecord{0, 10, 10, 0}, 4, false, -2, 3, 3);
    test::FinishStages();
    const auto computed = test::ReadFileBytes(Path(kReliefWorkFile));
    // The snapshot gives the same relief when merged again into the flat relief.
    TReliefHeader h = test::Relief16Header(kCells, kCells, 0, 0);
    // The cell size and Z step must repeat those of SetUp, as the comparison below covers the
    // header too.
    h.CellSizeX = h.CellSizeY = 0.25f;
    h.ZStep = 0.001f;
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kCells} * kCells, 0));
    auto objects = test::ReadRecordFile(Path("VekArZw.TMP"));
    test::WriteRecordFile(Path(kActiveObjectsFile), objects);
    RecomputeEllipseRelief(1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), computed);
    // Without the snapshot it is computed afresh, again the same.
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kCells} * kCells, 0));
    // With the snapshot gone, equal bytes can only come from a new computation out of the stored
    // property.
    DeleteFileQuiet(Path("RO000001.TMR"));
    RecomputeEllipseRelief(1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), computed);

    // A re-edit stores over the object's own records and drops the old result.
    test::WriteRecordFile(Path(kActiveObjectsFile), objects);
    // Marks the active object as present, so the tool takes it up for editing rather than placing
    // a new ellipse.
    ActiveBufferInUse = 1;
    test::QueueStages({ClickItem(14)});
    RunEllipseReliefTool();
    test::FinishStages();
    objects = test::ReadRecordFile(Path("VekArZw.TMP"));
    // Still two records: an appended copy would have made four.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(Stored(), (std::vector<float>{-2, 3, 3, 4}));
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR"))) << "a re-edit drops the old result";
}

}  // namespace
}  // namespace zevo
