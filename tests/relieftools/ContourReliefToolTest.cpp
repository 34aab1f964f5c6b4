/*
 * Checks the contour relief tool from its height conversion up to whole reliefs on disk. The small
 * cases work on a one-row raster in memory: an offset contour goes through a work file,
 * StampOffsetContours plots it into the raster, and FillRowGapsRaw closes the short gaps between
 * stamps. The larger cases write a flat relief, a profile and the active contour into the program
 * folder, run the compute or recompute call, and read back the relief or the run's snapshot. Those
 * calls take their input from these files and report through CalcErrorCode or a message box, so
 * the files must be in place before the call. The circle case hands the finished relief to a numpy
 * script for an independent comparison.
 */
#include "relieftools/ContourReliefTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefGapFill.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The lower limit is added to the height before the division by the Z step: 1.0 with -0.5 gives
// 0.5 mm, and 0.5 / 0.01 is raw 50. Out-of-range results are clamped symmetrically, so -400 mm
// would be -40000 and becomes -32767, not -32768.
TEST(ContourReliefHeights, RawHeightsSaturateInsteadOfWrapping) {
    const struct {
        float height, lower, zStep;
        int16_t raw;
    } cases[] = {
        {2.5f, 0.0f, 0.01f, 250},     {0.0f, 0.0f, 0.01f, 0},        {1.0f, -0.5f, 0.01f, 50},
        {400.0f, 0.0f, 0.01f, 32767}, {-400.0f, 0.0f, 0.01f, -32767}, {1.0f, 9999.0f, 0.001f, 32767},
    };
    for (const auto& c : cases) EXPECT_EQ(ContourReliefRawHeight(c.height, c.lower, c.zStep), c.raw) << c.height;
}

// A raster of one row in memory, cell size 1, all empty.
TReliefWork OneRow(uint16_t columns) {
    // RowTable holds a pointer into the buffer of Cells, so Cells must not be resized once the
    // table is set. One entry is enough for one row.
    TReliefWork raster;
    raster.Header = test::Relief16Header(1, columns);
    raster.Cells.assign(columns, -32767);
    raster.RowTable = {raster.Cells.data()};
    return raster;
}

// Gives each test a PROJECT folder for profiles, a screen for picking and an emptied property
// file, so records written by one test do not reach the next.
class ContourReliefToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        std::filesystem::create_directory(Path("PROJECT"));
        ResetPropertyFile();
    }

    // A flat relief of rows x columns cells of `cell` mm at the origin, Z step 0.01.
    void FlatRelief(uint16_t rows, uint16_t columns, float cell) {
        // Cells start at 0, not empty, which lets tests tell cells that were left alone from cells
        // raised by the tool. Widening rows to size_t keeps the product from being computed as
        // int.
        TReliefHeader h = test::Relief16Header(rows, columns);
        h.CellSizeX = h.CellSizeY = cell;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{rows} * columns, 0));
    }
    // Takes the bare file name; the same name passed to ProfilePath gives the backslash form of
    // the path that the tool is called with.
    void Profile(const std::string& name, const std::vector<TVectorRecord2D>& points) {
        test::WriteRecord2DFile(Path("PROJECT/" + name), points);
    }
    std::string ProfilePath(const std::string& name) { return WorkFolder + "PROJECT\\" + name; }
    // The snapshot's cell at (x, y) mm (rows lowest first).
    int16_t SnapshotCell(float x, float y) {
        // Because the snapshot stores its lowest row first, y / CellSizeY is the row directly; the
        // relief file needs the flipped index rows - 1 - row. The origin is taken as 0. A y beyond
        // the raster throws through at(), but an x beyond it would read from the next row.
        const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefRunSnapshotFile));
        const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefRunSnapshotFile));
        const auto column = static_cast<size_t>(std::lround(x / h.CellSizeX));
        const auto row = static_cast<size_t>(std::lround(y / h.CellSizeY));
        return cells.at(row * h.Columns + column);
    }
};

TEST_F(ContourReliefToolTest, WithLowerLimitZeroTheContourLineHoldsRawZeroNotEmpty) {
    FlatRelief(41, 41, 0.25f);
    // The profile stays at 0 for its first millimetre and then climbs 1 mm per mm, so 3 mm from
    // the contour it stands at 2 mm, raw 200.
    Profile("FLAT.PLI", {{11, 0, 0}, {10, 1, 0}, {10, 5, 4}});
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(2, 2, 6));
    ComputeContourRelief(ProfilePath("FLAT.PLI"), 1, false, 0.0f, kCombineCopy);
    EXPECT_EQ(CalcErrorCode, 0);
    // Both points lie on the square's edges, at distance 0. With lower limit 0 their stamped
    // height is raw 0, which must stay distinct from the empty value -32767.
    EXPECT_EQ(SnapshotCell(5, 2), 0);
    EXPECT_EQ(SnapshotCell(2, 5), 0);
    EXPECT_EQ(SnapshotCell(1, 1), -32767) << "outside the contour nothing is stamped";
    // The middle lies 3 mm from the contour: height 2 mm.
    EXPECT_NEAR(SnapshotCell(5, 5), 200, 30);
    // Copy mode: the relief holds the stamped heights, the empty cells keep the file's 0.
    const std::vector<int16_t> relief = test::ReadReliefCells(Path(kReliefWorkFile));
    // A minimum of 0 shows that no empty marker was copied from the snapshot into the relief.
    EXPECT_EQ(*std::min_element(relief.begin(), relief.end()), 0);
}

// Stamps at columns 0, 2, 5 and 9 leave gaps of one, two and three cells. The first two are filled
// linearly: 10 and 30 give 20, then 30 and 60 give 40 and 50. Columns 6 to 8 stay empty, as do the
// two after the last stamp, which have no right-hand neighbour to interpolate to.
TEST_F(ContourReliefToolTest, OneAndTwoCellRowGapsAreFilledAThreeCellGapStaysEmpty) {
    TReliefWork raster = OneRow(12);
    const struct {
        float x;
        int16_t h;
    } points[] = {{0, 10}, {2, 30}, {5, 60}, {9, 100}};
    for (const auto& p : points) {
        // Start and end coincide, so the contour is a zero-length segment that stamps exactly one
        // cell.
        test::WriteRecordFile(Path("VekAR10.TMP"), {TVectorRecord{11, p.x, 0, 0}, TVectorRecord{10, p.x, 0, 0}});
        StampOffsetContours(raster, Path("VekAR10.TMP"), p.h, false);
    }
    CalcErrorCode = 0;
    FillRowGapsRaw(raster, 3);
    EXPECT_EQ(raster.Cells, (std::vector<int16_t>{10, 20, 30, 40, 50, 60, -32767, -32767, -32767, 100, -32767, -32767}));
}

// The first segment ends at (5.2, 0.1), which rounds to column 5 of row 0, so columns 1 to 5 take
// 50. The second covers 3 to 7 with 20: columns 3 to 5 keep the higher 50 and only 6 and 7 take
// 20. The order of stamping therefore must not decide the result.
TEST_F(ContourReliefToolTest, StampingKeepsTheHighestHeightAndPlotsSegmentsEndIncluded) {
    TReliefWork raster = OneRow(8);
    test::WriteRecordFile(Path("VekAR10.TMP"), {TVectorRecord{11, 1, 0, 0}, TVectorRecord{10, 5.2f, 0.1f, 0}});
    StampOffsetContours(raster, Path("VekAR10.TMP"), 50, false);
    test::WriteRecordFile(Path("VekAR10.TMP"), {TVectorRecord{11, 3, 0, 0}, TVectorRecord{10, 7, 0, 0}});
    StampOffsetContours(raster, Path("VekAR10.TMP"), 20, false);
    EXPECT_EQ(raster.Cells, (std::vector<int16_t>{-32767, 50, 50, 50, 50, 50, 20, 20}));
}

// Five ways for a profile to be unusable: absent, a directory, too short for a record, a
// coordinate that is not a number, and a file above the size limit. All must end in the same
// message and leave no trace in the relief.
TEST_F(ContourReliefToolTest, AMissingOrUnusableProfileAtRecomputeShowsTheNameAndLeavesTheReliefAlone) {
    FlatRelief(21, 21, 0.5f);
    std::filesystem::create_directory(Path("PROJECT/FOLDER.PLI"));
    test::WriteFileBytes(Path("PROJECT/ONE.PLI"), {1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Profile("NAN.PLI", {{11, 0, 0}, {10, nan, 1}});
    {
        std::vector<uint8_t> big(kMaxProfileFileBytes + 9, 0);
        test::WriteFileBytes(Path("PROJECT/BIG.PLI"), big);
    }
    // Compared as whole file bytes, so a rewritten header would be noticed as well as a changed
    // cell.
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    for (const char* name : {"NOPE.PLI", "FOLDER.PLI", "ONE.PLI", "NAN.PLI", "BIG.PLI"}) {
        WritePropertyRecord(1, TPropertyRecord{std::string("KONTUR \"") + name + "\" 1 1 4 0"});
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(2, 2, 6, -1001));
        // Shown boxes accumulate over the loop, so the count is taken anew for each name.
        const size_t boxes = script::BoxesShown().size();
        // The answer has to be queued before the recompute, which shows its box during the call.
        script::PushBoxAnswer(platform::IDOK);
        RecomputeContourRelief(1);
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1) << name;
        const std::string text = script::BoxesShown().back().text;
        // rfind with position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(text.rfind("Datei ", 0), 0u) << text;
        EXPECT_NE(text.find(name), std::string::npos) << text;
        EXPECT_NE(text.find("fehlt."), std::string::npos) << text;
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before) << name;
        // A snapshot left by a failed run could be merged by a later recompute as if it were a
        // result.
        EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR"))) << name;
    }
}

// The first recompute leaves RO000001.TMR behind. The second starts from the same flat relief and
// object with that file present, and has to arrive at the same bytes.
TEST_F(ContourReliefToolTest, RecomputeComputesOnceThenMergesTheSnapshotToTheSameRelief) {
    FlatRelief(41, 41, 0.25f);
    Profile("RAMP.PLI", {{11, 0, 0}, {10, 2, 2}});
    WritePropertyRecord(1, TPropertyRecord{"KONTUR \"RAMP.PLI\" 0 1 4 0.5"});
    const std::vector<uint8_t> flat = test::ReadFileBytes(Path(kReliefWorkFile));
    // Two contours joined by a pen-up move, as the object file keeps them.
    std::vector<TVectorRecord> object = test::Joined({test::SquareContour(1, 1, 3, -1001), test::SquareContour(5, 5, 4)});
    // Index 5 is the second square's first record, since a closed square takes five. Turning its
    // start into an ordinary point with Z -10000 makes it the pen-up move, so changing the number
    // of records in a square would mark the wrong one.
    object[5].Op = 10;
    object[5].Z = -10000;
    test::WriteRecordFile(Path(kActiveObjectsFile), object);
    RecomputeContourRelief(1);
    ASSERT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
    const std::vector<uint8_t> computed = test::ReadFileBytes(Path(kReliefWorkFile));
    EXPECT_NE(computed, flat);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    // Both squares were raised: the lower limit 0.5 mm is the least raised height.
    EXPECT_NEAR(cells[(41 - 1 - 10) * 41 + 10], 200, 25);  // (2.5, 2.5): 1.5 mm in, plus 0.5 mm
    // The second square spans 5 to 9, so this is its middle, 2 mm in and at the very end of the
    // ramp. The check only asks for more than the lower limit's raw 50.
    EXPECT_GT(cells[(41 - 1 - 28) * 41 + 28], 50);                                           // (7, 7)

    // Both inputs are put back, so the second run does not add onto the first result. The snapshot
    // file is deliberately not removed.
    test::WriteFileBytes(Path(kReliefWorkFile), flat);
    test::WriteRecordFile(Path(kActiveObjectsFile), object);
    RecomputeContourRelief(1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), computed);

    // Inactive: nothing changes.
    WritePropertyRecord(1, TPropertyRecord{"KONTUR \"RAMP.PLI\" 0 1 132 0.5"});
    test::WriteFileBytes(Path(kReliefWorkFile), flat);
    RecomputeContourRelief(1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), flat);
}

// Shortening and resolving are inverse for a file in the project folder. An empty name still gains
// the extension, and resolving adds the folder even when no such file exists, so a resolved name
// says nothing about existence.
TEST_F(ContourReliefToolTest, ProfileNamesAreStoredRelativeToTheProjectFolderAndResolvedBack) {
    Profile("RAMP.PLI", {{11, 0, 0}, {10, 2, 2}});
    std::string name = ProfilePath("RAMP.PLI");
    ProjectRelativePli(name, 255);
    EXPECT_EQ(name, "RAMP.PLI");
    ResolveProjectFile(name, 255);
    EXPECT_EQ(name, ProfilePath("RAMP.PLI"));
    std::string empty;
    ProjectRelativePli(empty, 255);
    EXPECT_EQ(empty, ".PLI");
    std::string missing = "NOPE.PLI";
    ResolveProjectFile(missing, 255);
    EXPECT_EQ(missing, ProfilePath("NOPE.PLI"));
}

// The relief of a circle of 20 mm diameter with the profile (0,0)-(5,5): every cell is
// compared by numpy with its exact distance to the circle, within a cell's diagonal and a Z
// step (the stamping snaps segment ends and plotted points to the grid). The offsets run up to the
// profile's length, so the band 5 mm wide inside the circle rises with the distance and
// the middle beyond it keeps the relief's 0; within a cell and a step of the band's inner
// edge either is right.
TEST_F(ContourReliefToolTest, CircleReliefMatchesTheExactDistancesInNumpy) {
    FlatRelief(301, 301, 0.1f);
    Profile("RAMP5.PLI", {{11, 0, 0}, {10, 5, 5}});
    std::vector<TVectorRecord> circle;
    for (int i = 0; i <= 720; ++i) {
        // The modulo makes the last point exactly equal to the first, closing the circle without a
        // rounding difference. At half-degree steps the chords stray from the true circle by about
        // 0.0001 mm, far below the 0.1 mm cell.
        const double a = (i % 720) * 2 * std::numbers::pi / 720;
        circle.push_back(TVectorRecord{static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(15 + 10 * std::cos(a)),
                                       static_cast<float>(15 + 10 * std::sin(a)), 0});
    }
    test::WriteRecordFile(Path(kActiveObjectsFile), circle);
    PrepareContourReliefContours(1);
    // Adding onto a relief of zeros leaves the stamped heights themselves, so the script can
    // compare the cells directly with the distances.
    ComputeContourRelief(ProfilePath("RAMP5.PLI"), 1, false, 0.0f, kCombineAdd);
    ASSERT_EQ(CalcErrorCode, 0);

    // The script flips the row index because the relief file stores its highest row first. With
    // 0.1 mm cells and a 0.01 mm Z step the tolerance is about 0.141 + 0.01 = 0.151 mm. It also
    // demands more than 1000 cells in the band, so a check that covered almost nothing cannot
    // pass.
    const char* check = R"(
import sys, numpy as np
data = open(sys.argv[1], 'rb').read()
rows, cols = np.frombuffer(data[2:6], dtype='<u2')
cx, cy, zs, ox, oy = np.frombuffer(data[10:30], dtype='<f4')
cells = np.frombuffer(data[128:128 + 2 * int(rows) * int(cols)], dtype='<i2').reshape(int(rows), int(cols))
j, i = np.mgrid[0:int(rows), 0:int(cols)]
x = ox + i * cx
y = oy + (int(rows) - 1 - j) * cy
inside = 10.0 - np.hypot(x - 15.0, y - 15.0)
cell = max(cx, cy)
# Both ends of every offset segment are snapped to the grid and so is every plotted point:
# a stamp may land up to a cell's diagonal from its distance.
limit = float(np.hypot(cx, cy)) + zs + 1e-6
got = cells.astype(np.float64) * zs
want = np.where(inside > 5.0, 0.0, np.clip(inside, 0.0, 5.0))
err = np.abs(got - want)
edge = np.abs(inside - 5.0) <= 1.5 * cell
ok = (err <= limit) | (edge & ((got == 0) | (np.abs(got - 5.0) <= limit)))
band = (inside > 0.5) & (inside < 4.5)
print('cells', cells.size, 'band cells', int(band.sum()), 'max error in band', float(err[band].max()),
      'beyond one cell', int(np.count_nonzero(err[band] > cell + zs + 1e-6)), 'bad', int(np.count_nonzero(~ok)))
sys.exit(0 if ok.all() and band.sum() > 1000 else 1)
)";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", check, Path(kReliefWorkFile)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Printed on success too, so the largest error in the band can be followed while the test
    // still passes.
    std::cout << run.output;
}

}  // namespace
}  // namespace zevo
