// The scaling of the working relief's header (and of a float relief's cells), the zero-point
// codes, the layout of relief and plate, and the header written with an undo copy.
#include "relief/ReliefScaling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "drawing/ScriptedView.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// Changes where a relief lies and how large it is, mostly through its header, and checks the
// resulting origins, cell sizes and heights. The scaling and zero-point functions are called on
// headers built in memory, while float scaling and the layout commands work on files. The layout
// tests also share the global PlateRect, which the commands read and change, so their calls build
// on each other in order.
class ReliefScalingTest : public test::ProgramFolderTest {};

TEST_F(ReliefScalingTest, ScalingBySizeOrPercentSetsCellSizesAndZStep) {
    struct Case {
        char kind;
        float x, y, z;
        float cellX, cellY, zStep, factor;
    };
    // The header has 10 columns of 1 mm, 5 rows of 2 mm and 100 raw units of 0.01 mm. Sizes run
    // from the first cell to the last, so the relief measures 9 x 8 x 1 mm. Typing 18 mm for X
    // doubles the cell to 2 mm, and 4 mm for Y halves it to 1 mm.
    const Case cases[] = {
        {'S', 50, 50, 200, 0.5f, 1.0f, 0.02f, 2.0f},
        {'S', 100, 100, 100, 1.0f, 2.0f, 0.01f, 1.0f},
        {'M', 9, 8, 1, 1.0f, 2.0f, 0.01f, 1.0f},  // the values the panel proposes change nothing
        {'M', 18, 4, 0.5f, 2.0f, 1.0f, 0.005f, 0.5f},
        {'X', 200, 100, 100, 2.0f, 2.0f, 0.01f, 1.0f},  // any other kind acts as percent
    };
    for (const Case& c : cases) {
        TReliefHeader h = test::Relief16Header(5, 10, 0, 100);
        h.CellSizeY = 2.0f;
        float factor = 0;
        ASSERT_TRUE(ApplyReliefScale(h, "", c.kind, c.x, c.y, c.z, factor));
        EXPECT_FLOAT_EQ(h.CellSizeX, c.cellX) << c.kind << c.x;
        EXPECT_FLOAT_EQ(h.CellSizeY, c.cellY);
        EXPECT_FLOAT_EQ(h.ZStep, c.zStep);
        EXPECT_FLOAT_EQ(factor, c.factor);
    }
}

TEST_F(ReliefScalingTest, SizesInMmRefuseAReliefOfOneRowOrColumn) {
    for (const auto& [rows, columns] : {std::pair<uint16_t, uint16_t>{1, 10}, {10, 1}}) {
        // A size in mm is spread over one interval less than there are cells, and a single row or
        // column has no interval at all.
        TReliefHeader h = test::Relief16Header(rows, columns, 0, 100);
        const TReliefHeader before = h;
        float factor = 0;
        EXPECT_FALSE(ApplyReliefScale(h, "", 'M', 10, 10, 1, factor));
        // A refusal must leave the header untouched, including the axes that could have been
        // scaled.
        EXPECT_EQ(std::memcmp(&h, &before, sizeof h), 0);
    }
}

TEST_F(ReliefScalingTest, AFloatReliefScalesItsFilledCellsAndKeepsEmptyOnes) {
    const std::vector<float> cells = {1.0f, kFloatReliefEmpty, 3.0f, 2.0f};
    test::WriteFloatReliefFile(Path("F.HRS"), test::FloatReliefHeader(2, 2, 1.0f, 3.0f), cells);
    float factor = 0;
    // Heights 1 to 3 span 2 mm, so a Z size of 4 mm gives the factor 2. X and Y are already 1 mm,
    // the single interval of a 2 x 2 relief, and do not change.
    ScaleFloatReliefFile(Path("F.HRS"), 'M', 1, 1, 4, factor);
    EXPECT_FLOAT_EQ(factor, 2.0f);
    // The marker of an empty cell must not be multiplied, or the cell would no longer be
    // recognised as empty.
    EXPECT_EQ(test::ReadFloatReliefCells(Path("F.HRS")), (std::vector<float>{2.0f, kFloatReliefEmpty, 6.0f, 4.0f}));
    const TReliefHeader h = test::ReadHeaderBytes(Path("F.HRS"));
    EXPECT_FLOAT_EQ(h.MinHeight, 2.0f);
    EXPECT_FLOAT_EQ(h.MaxHeight, 6.0f);

    // 100 % changes no cell; a flat float relief gets factor 1 whatever Z is.
    ScaleFloatReliefFile(Path("F.HRS"), 'S', 100, 100, 100, factor);
    EXPECT_FLOAT_EQ(factor, 1.0f);
    EXPECT_EQ(test::ReadFloatReliefCells(Path("F.HRS")), (std::vector<float>{2.0f, kFloatReliefEmpty, 6.0f, 4.0f}));
    // Equal lowest and highest heights give no span to divide the 40 mm by.
    TReliefHeader flat = test::FloatReliefHeader(2, 2, 5.0f, 5.0f);
    ASSERT_TRUE(ApplyReliefScale(flat, Path("F.HRS"), 'M', 1, 1, 40, factor));
    EXPECT_FLOAT_EQ(factor, 1.0f);
}

TEST(ReliefZeroPoint, CodesSetTheOriginsAndAreReadBackFromTheExtents) {
    struct Case {
        int32_t code;
        float originX, originY, bottom, top;  // bottom and top heights after the change
    };
    // The cases fit a code of three two-bit digits: X + 4 x Y + 16 x Z. For X and Y, 0 puts zero
    // at the low edge, 1 in the middle and 2 at the high edge; for Z, 0 means the top, 1 the
    // middle and 2 the bottom. So 38 = 2 + 4 x 1 + 16 x 2 has zero at the right edge, in the
    // middle of Y and at the bottom.
    const Case cases[] = {
        {38, -200, -50, 0, 2},
        {5, -100, -50, -2, 0},
        {0, 0, 0, -2, 0},
        {26, -200, -100, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TReliefHeader h = test::Relief16Header(101, 201, 100, 300);  // 0..200 x 0..100, Z 1..3
        TExtentsPair box{};
        GetReliefExtents(h, box, false);
        bool zChanged = false;
        ASSERT_TRUE(ApplyZeroPointCode(h, box, c.code, zChanged));
        EXPECT_TRUE(zChanged);
        EXPECT_FLOAT_EQ(h.OriginX, c.originX);
        EXPECT_FLOAT_EQ(h.OriginY, c.originY);
        // A height is raw x ZStep + OriginZ. The raw range stays 100 to 300, so the zero point is
        // moved by OriginZ alone: for code 38 by -1.
        EXPECT_NEAR(h.MinRaw * h.ZStep + h.OriginZ, c.bottom, 1e-5);
        EXPECT_NEAR(h.MaxRaw * h.ZStep + h.OriginZ, c.top, 1e-5);
        TExtentsPair moved{};
        GetReliefExtents(h, moved, true);
        // Reading the code back from the moved extents must give the code that was applied.
        EXPECT_EQ(ZeroPointCodeOfBox(moved), c.code);
    }
    TReliefHeader h = test::Relief16Header(3, 3, 0, 10);
    TExtentsPair box{};
    GetReliefExtents(h, box, false);
    bool zChanged = false;
    EXPECT_FALSE(ApplyZeroPointCode(h, box, 3, zChanged));  // X code 3 is no code
    // X now runs from 7 to 9, so zero is at neither edge nor the middle and no code describes the
    // position.
    h.OriginX = 7.0f;
    GetReliefExtents(h, box, false);
    EXPECT_EQ(ZeroPointCodeOfBox(box), kNoZeroPreset);
}

class ReliefLayoutTest : public test::ScriptedViewTest {};

TEST_F(ReliefLayoutTest, CentringMovesTheReliefCentreOntoThePlateCentre) {
    TReliefHeader h = test::Relief16Header(11, 21, 0, 100);  // 20 x 10 mm
    // In X the relief lies from 10 to 30 with its centre at 20, and the plate's centre is at 50.
    // In Y the centres are 5 and 30, which moves the origin from 0 to 25.
    h.OriginX = 10.0f;
    test::WriteReliefFile(Path("RELAR0.TMR"), h, std::vector<int16_t>(11 * 21, 5));
    PlateRect.X1 = 0;
    PlateRect.Y1 = 0;
    PlateRect.X2 = 100;
    PlateRect.Y2 = 60;
    CentreReliefOnPlate();
    TReliefHeader o = test::ReadHeaderBytes(Path("RELAR0.TMR"));
    EXPECT_FLOAT_EQ(o.OriginX, 40.0f);  // moved by +30
    EXPECT_FLOAT_EQ(o.OriginY, 25.0f);
    // Relief and plate each move so that their own centre is at zero: the plate of 100 x 60 then
    // runs from -50 to 50 and from -30 to 30.
    CentreReliefAndPlateOnZero();
    o = test::ReadHeaderBytes(Path("RELAR0.TMR"));
    EXPECT_FLOAT_EQ(o.OriginX, -10.0f);
    EXPECT_FLOAT_EQ(o.OriginY, -5.0f);
    EXPECT_FLOAT_EQ(PlateRect.X1, -50.0f);
    EXPECT_FLOAT_EQ(PlateRect.Y2, 30.0f);
    // Zooming replaces the plate rectangle by the relief's extents, so the plate set above is gone
    // after this call.
    ZoomToRelief();
    EXPECT_FLOAT_EQ(PlateRect.X1, -10.0f);
    EXPECT_FLOAT_EQ(PlateRect.X2, 10.0f);
    EXPECT_FLOAT_EQ(PlateRect.Y2, 5.0f);
}

TEST_F(ReliefLayoutTest, TheHeaderIsWrittenBehindAnUndoCopy) {
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(2, 2), {1, 2, 3, 4});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
    TReliefHeader h = test::Relief16Header(2, 2);
    h.OriginZ = -4.0f;
    WriteReliefHeaderKeepCopy(h);
    // The copy equals the whole old file, header and cells, so the change can be undone from it.
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before);
    EXPECT_FLOAT_EQ(test::ReadHeaderBytes(Path("RELAR0.TMR")).OriginZ, -4.0f);
    // Writing the header must leave the cells behind it in place.
    EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.TMR")), (std::vector<int16_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace zevo
