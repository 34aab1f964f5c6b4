// The rendered relief: the flat render that ignores the contrast, the size of the
// projected raster (raised to 500 x F cells, capped at 32768), the turn and tilt of the
// projection, and the refusals.
#include "relief/ReliefRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ReliefSections.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/Script.h"
#include "relief/ReliefRenderDialog.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Drives the renderer at three levels: RenderReliefToRaster on a relief in memory,
// RenderReliefView from the backup file to the working file, and RunReliefProjectionView through
// its menu. The relief cases start from Ramp or a variation of it, so expected heights follow from
// column numbers. Outcomes are read from the raster's header and cells, the files in the test
// folder, CalcErrorCode and the boxes the script records. Keys and box answers are queued before
// the call that consumes them. The two light tests at the end need no folder and work on plain
// numbers.
class ReliefRenderTest : public test::ProgramFolderTest {};

// A relief of rows x columns rising to the right (raw = 10 x column), cells of 1 mm.
TMemoryRelief Ramp(int rows, int columns, float cell = 1.0f) {
    TMemoryRelief r;
    // MaxRaw has to agree with the last column: 12 columns give raw 0 to 110. A test that replaces
    // the cells must therefore set MaxRaw as well. At 40000 columns 10 x column leaves the int16_t
    // range, so the test using that width overwrites both.
    r.Header = test::Relief16Header(static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), 0,
                                    static_cast<int16_t>(10 * (columns - 1)));
    r.Header.CellSizeX = r.Header.CellSizeY = cell;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) r.Raw.push_back(static_cast<int16_t>(10 * x));
    return r;
}

TEST_F(ReliefRenderTest, WithBothAnglesZeroTheContrastOptionChangesNothing) {
    TMemoryRelief ramp = Ramp(30, 40);
    // A dome in the middle so that the light gives more than one brightness.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ramp.RawRow(y)[x] = static_cast<int16_t>(std::max(0, 300 - (x - 20) * (x - 20) - (y - 15) * (y - 15)));
    // Ramp(30, 40) left MaxRaw at 390, but the dome peaks at 300 in column 20 of row 15, so the
    // header is brought into line with the cells.
    ramp.Header.MaxRaw = 300;
    const TVectorRecord light = LightOfAngles(30, -20, 1000);
    std::vector<std::vector<uint8_t>> files;
    for (int16_t contrast : {1, 4}) {
        // The source is written again for both rounds, so the two renders start from the same
        // bytes and a difference between the results could come from the contrast alone.
        test::WriteReliefFile(Path(kReliefWorkBackupFile), ramp.Header, ramp.Raw);
        RenderReliefView(contrast, 2, 3, -1, light, 0.0f, 0.0f);
        EXPECT_EQ(CalcErrorCode, 0);
        files.push_back(test::ReadFileBytes(Path(kReliefWorkFile)));
    }
    // The flat render keeps the source's 30 x 40 cells: 128 bytes of header and 2 bytes per cell
    // make 2528. The check stops the test before two results of a wrong size are compared with
    // each other.
    ASSERT_EQ(files[0].size(), 128u + 2u * 40u * 30u);
    EXPECT_EQ(files[0], files[1]);
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    EXPECT_EQ(h.MinRaw, 0);
    EXPECT_GT(h.MaxRaw, 16000);  // the dome faces the light somewhere
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ReliefRenderTest, ASmallProjectionIsRaisedToFiveHundredCellsPerRasterStep) {
    for (int16_t option : {1, 2}) {
        TMemoryRelief raster = Ramp(10, 12);
        // The last two arguments are the tilt, here 30 degrees, and the turn, both in radians. Ten
        // rows of twelve cells are far below the minimum, so the option alone fixes the raster:
        // 501 x 500 cells for 1 and 1001 x 1000 for 2.
        RenderReliefToRaster(raster, option, 1.0f, static_cast<float>(std::numbers::pi / 6), 0.0f);
        EXPECT_EQ(raster.Header.Columns, 500 * option + 1) << option;
        EXPECT_EQ(raster.Header.Rows, 500 * option) << option;
        EXPECT_EQ(raster.Header.MaxRaw, kProjectedMaxRaw);
        EXPECT_EQ(std::string(raster.Header.Title), kProjectedReliefTitle);
        // The cast comes first so that the product is formed in size_t; near the cap of 32768
        // cells a side an int product could overflow.
        EXPECT_EQ(raster.Raw.size(), static_cast<size_t>(raster.Header.Rows) * raster.Header.Columns);
    }
}

TEST_F(ReliefRenderTest, AProjectionWiderThanTheRasterLimitIsCapped) {
    // 40000 columns of 0.001 mm exceed the cap already at one output cell per source cell. The
    // relief is 40 mm wide but has two rows, so the columns reach the cap exactly while the rows
    // need only stay within it.
    TMemoryRelief raster = Ramp(2, 40000, 0.001f);
    std::fill(raster.Raw.begin(), raster.Raw.end(), int16_t{0});  // one quad: the runs merge
    raster.Header.MaxRaw = 10;
    RenderReliefToRaster(raster, 2, 1.0f, 0.2f, 0.0f);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(raster.Header.Columns, kProjectedMaxCells);
    EXPECT_LE(raster.Header.Rows, kProjectedMaxCells);
    EXPECT_EQ(raster.Raw.size(), static_cast<size_t>(raster.Header.Rows) * raster.Header.Columns);
}

TEST_F(ReliefRenderTest, TheContrastScalesTheHeightStepAndTheTurnMirrorsTheRelief) {
    TMemoryRelief straight = Ramp(20, 20);
    TMemoryRelief turned = Ramp(20, 20);
    // A tilt of 0.01 radian is almost a view from above, so a cell of the middle row still shows
    // the ramp's height at that place. It is not 0, the case in which the view is rendered flat.
    RenderReliefToRaster(straight, 1, 4.0f, 0.01f, 0.0f);
    RenderReliefToRaster(turned, 1, 1.0f, 0.01f, static_cast<float>(std::numbers::pi));
    // Ramp(20, 20) spans 190 raw units of 0.01 mm, which is 1.9 mm. Stretched fourfold and spread
    // over 32000 output units, that gives a step of 0.0002375 mm; without the stretch it is a
    // quarter of that.
    EXPECT_NEAR(straight.Header.ZStep, 190 * 0.01 * 4.0 / 32000, 1e-9);
    EXPECT_NEAR(turned.Header.ZStep, 190 * 0.01 / 32000, 1e-9);
    // The middle output row: rising to the right, and falling once turned half round.
    auto valueAt = [](const TMemoryRelief& r, double fx) {
        // The middle row keeps clear of the empty margin at the top and bottom, and fx runs from 0
        // at the left edge to 1 at the right.
        const int row = r.Header.Rows / 2;
        return r.RawRow(row)[static_cast<int>(fx * (r.Header.Columns - 1))];
    };
    EXPECT_LT(valueAt(straight, 0.25), valueAt(straight, 0.75));
    EXPECT_GT(valueAt(turned, 0.25), valueAt(turned, 0.75));
    // Halfway along, the ramp stands at raw 95 of 190, hence 16000 of 32000. One source column is
    // worth about 1684 output units, so the tolerance is less than a shift by a whole column.
    EXPECT_NEAR(valueAt(straight, 0.5), 16000, 1000);
    // The margin of two cells stays empty.
    EXPECT_EQ(straight.RawRow(straight.Header.Rows / 2)[0], 0);
}

TEST_F(ReliefRenderTest, ATiltedViewShowsTheNearSideOverTheFarSide) {
    // A low floor (raw 100) with a wall (raw 1000) along the three nearest rows, seen from a
    // tilt of 80 degrees: the wall's face rises in front of the whole floor, so the floor's
    // own value (3200) shows nowhere but at the wall's foot.
    TMemoryRelief r = Ramp(20, 10);
    // Rows 17 to 19 are the near side. In a parallel projection the 16 mm of floor behind the wall
    // shrink to 16 x cos 80, about 2.8 mm, while the wall's 9 mm rise to 9 x sin 80, about 8.9 mm,
    // enough to cover them.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) r.RawRow(y)[x] = static_cast<int16_t>(y >= 17 ? 1000 : 100);
    // The range starts at 0 rather than at the floor's 100, so the floor maps to 100 / 1000 x
    // 32000 = 3200, the value counted below.
    r.Header.MinRaw = 0;
    r.Header.MaxRaw = 1000;
    RenderReliefToRaster(r, 1, 1.0f, static_cast<float>(80 * std::numbers::pi / 180), 0.0f);
    const int column = r.Header.Columns / 2;
    int floorRows = 0, faceRows = 0;
    for (int y = 0; y < r.Header.Rows; ++y) {
        const int16_t v = r.RawRow(y)[column];
        floorRows += v == 3200;
        // The limits leave out the floor at 3200 and the wall's top at 32000, so what is counted
        // is the slope between them.
        faceRows += v > 3300 && v < 31000;
    }
    EXPECT_LE(floorRows, 3);
    EXPECT_GT(faceRows, 200);
}

TEST_F(ReliefRenderTest, AnEmptyRasterAndAFloatReliefAreRefused) {
    TMemoryRelief empty;
    RenderReliefToRaster(empty, 1, 1.0f, 0.5f, 0.0f);
    EXPECT_EQ(CalcErrorCode, 1);

    const TMemoryRelief ramp = Ramp(5, 5);
    test::WriteReliefFile(Path(kReliefWorkBackupFile), ramp.Header, ramp.Raw);
    // The file just written holds 16-bit cells, so the refusal rests on this global mode and not
    // on the file's contents.
    FloatReliefMode = 1;
    script::PushBoxAnswer(platform::IDOK);
    RenderReliefView(2, 2, 3, -1, LightOfAngles(0, 0, 1000), 0.0f, 0.0f);
    EXPECT_EQ(CalcErrorCode, 1);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(kMsgRenderNotForFloat, -40));
    // The refusal comes before any output: no working file has been created.
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefWorkFile)));
}

TEST_F(ReliefRenderTest, TheRenderDialogGivesTheReliefBackAndKeepsItsOptions) {
    LoadParamStore();
    SetAllParamDefaults();
    test::OpenTestWindow(1024, 768);
    script::SetDeliverOnWait(true);
    const TMemoryRelief ramp = Ramp(6, 8);
    test::WriteReliefFile(Path(kReliefWorkFile), ramp.Header, ramp.Raw);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    TProjectionRecord record{};
    // Each section is read, changed and written back whole, so the fields not named here keep
    // their defaults.
    ReadParamSection(kProjectionSection, &record, sizeof record);
    record.RenderRaster = 2;
    record.RenderDrawing = 3;
    record.RenderContrast = 3;
    WriteParamSection(kProjectionSection, &record, sizeof record);
    TReliefDisplaySettings display{};
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    // Byte 0 is the display mode, and 3 is the light picture. The view must hand this setting back
    // unchanged, like the three render options.
    display.Bytes6[0] = 3;
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);

    script::TypeChar(27);  // Esc leaves the menu at once
    RunReliefProjectionView();

    // Comparing bytes covers the header as well as the cells, so a relief with the right heights
    // but an altered header would fail too.
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    ReadParamSection(kProjectionSection, &record, sizeof record);
    EXPECT_EQ(record.RenderRaster, 2);
    EXPECT_EQ(record.RenderDrawing, 3);
    EXPECT_EQ(record.RenderContrast, 3);
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    EXPECT_EQ(display.Bytes6[0], 3);

    // Without a relief: message 42 and nothing else.
    std::remove(Path(kReliefWorkFile).c_str());
    script::PushBoxAnswer(platform::IDOK);
    RunReliefProjectionView();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // Neither the refused call nor the completed view before it leaves a backup file behind.
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefWorkBackupFile)));
}

TEST(LightOfAnglesTest, TheLightStandsAtTheDistanceAboveAndAgainstTheAngles) {
    const TVectorRecord l = LightOfAngles(30, -90, 200);
    EXPECT_EQ(l.Op, 12);
    // The expected values fit -200 x sin 30 = -100 for X and -200 x sin(-90) = 200 for Y. Z is the
    // full distance whatever the angles are.
    EXPECT_NEAR(l.X, -100, 1e-4);
    EXPECT_NEAR(l.Y, 200, 1e-4);
    EXPECT_FLOAT_EQ(l.Z, 200);
}

TEST(LightAnglesTest, PadStepsMoveTheLightByTenDegreesAndStopAtNinety) {
    // The buttons lie as on a 3 x 3 pad: 1, 4 and 7 add 10 to x, 3, 6 and 9 take 10 away; 1 to 3
    // lower y and 7 to 9 raise it. From (85, -85) one direction runs into the limit of 90 and the
    // other does not. Buttons 5 and 0 change nothing.
    const struct {
        int button;
        float x, y;  // from (85, -85)
    } cases[] = {{1, 90, -90}, {2, 85, -90}, {3, 75, -90}, {4, 90, -85}, {5, 85, -85},
                 {6, 75, -85}, {7, 90, -75}, {8, 85, -75}, {9, 75, -75}, {0, 85, -85}};
    for (const auto& c : cases) {
        float x = 85, y = -85;
        StepLightAngles(c.button, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.button;
        EXPECT_FLOAT_EQ(y, c.y) << c.button;
    }
    // A step also ends on a whole degree: 12.4 - 10 = 2.4 becomes 2.
    float x = 12.4f, y = 0;
    StepLightAngles(6, x, y);
    EXPECT_FLOAT_EQ(x, 2);
}

}  // namespace
}  // namespace zevo
