// Points and 3D lines drawn into a relief file: interpolated lines, the start of the first
// line, the base height, the plot modes, the gap fills, the rasters refused and the stops.
#include "relief/VectorFileRelief.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float E = -32767.0f;  // the empty value the point imports start from

class VectorFileReliefTest : public test::ProgramFolderTest {
protected:
    // A relief file of rows x columns cells holding 5 (Z step 0.01, OriginZ originZ).
    void Relief(uint16_t rows, uint16_t columns, float originZ = 0.0f) {
        TReliefHeader h = test::Relief16Header(rows, columns);
        h.OriginZ = originZ;
        test::WriteReliefFile(Path("R.TMR"), h, std::vector<int16_t>(static_cast<size_t>(rows) * columns, 5));
    }
    void Run(const std::vector<TVectorRecord>& records, const TExtentsPair& extents, uint8_t mode = kPlotKeepHigher,
             int32_t columnGap = 2, int32_t rowGap = 2) {
        test::WriteRecordFile(Path("in.TMP"), records);
        RasterizeVectorFileToRelief(Path("in.TMP"), extents, Path("R.TMR"), mode, columnGap, rowGap, E, "points");
    }
    std::vector<int16_t> Cells() { return test::ReadReliefCells(Path("R.TMR")); }
};

TEST_F(VectorFileReliefTest, ALineStepsEvenlyBetweenItsPoints) {
    Relief(2, 5, -1.0f);
    // Heights are maxZ - Z: 0 at the start, 4 at the end, four columns apart.
    Run({{11, 0, 0, 4}, {12, 4, 0, 0}}, {{0, 0, 0, 0}, {0, 4, 1, 4}});
    EXPECT_EQ(ReliefStatus, 0);
    // Top row first; cells nothing reached take round((minZ - OriginZ) / ZStep).
    EXPECT_EQ(Cells(), (std::vector<int16_t>{100, 100, 100, 100, 100, 0, 100, 200, 300, 400}));
    const TReliefHeader h = test::ReadHeaderBytes(Path("R.TMR"));
    EXPECT_EQ(h.MinRaw, 0);
    EXPECT_EQ(h.MaxRaw, 400);
    EXPECT_EQ(h.Title.str(), "points");
}

TEST_F(VectorFileReliefTest, TheFirstLineStartsAtTheOriginCellAndOp156SetsTheBase) {
    Relief(2, 5);
    // Op 10 draws from cell (0, 0) at height 0 to (3, 1) at maxZ - b = 4 (its own Z unused);
    // then b := 1 and op 10 goes on to (4, 0) at height 3.
    Run({{10, 3, 1, 99}, {156, 0, 1, 0}, {10, 4, 0, 99}}, {{0, 0, 0, 0}, {0, 4, 1, 4}});
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(Cells(), (std::vector<int16_t>{0, 0, 267, 400, 0, 0, 133, 0, 0, 300}));
}

TEST_F(VectorFileReliefTest, CrossingLinesKeepTheHigherOrTheLowerHeight) {
    // Row 1 at height 2 and column 1 at height 5 cross in cell (1, 1).
    const std::vector<TVectorRecord> lines = {{11, 0, 1, 8}, {12, 2, 1, 8}, {11, 1, 0, 5}, {12, 1, 2, 5}};
    const TExtentsPair extents{{0, 0, 0, 0}, {0, 2, 2, 10}};
    const struct {
        uint8_t mode;
        int16_t crossing;
    } cases[] = {{kPlotKeepHigher, 500}, {kPlotKeepLower, 200}};
    for (const auto& c : cases) {
        Relief(3, 3);
        Run(lines, extents, c.mode);
        EXPECT_EQ(Cells(), (std::vector<int16_t>{0, 500, 0, 200, c.crossing, 200, 0, 500, 0})) << int{c.mode};
    }
}

TEST_F(VectorFileReliefTest, SmallGapsCloseAlongRowsOnlyWiderOnesAlongColumnsToo) {
    // Single points at height 1 in row 0 (columns 0, 2, 6) and column 0 (rows 2, 4).
    const std::vector<TVectorRecord> points = {{11, 0, 0, 1}, {11, 2, 0, 1}, {11, 6, 0, 1}, {11, 0, 2, 1},
                                               {11, 0, 4, 1}};
    const TExtentsPair extents{{0, 0, 0, 0}, {0, 6, 4, 2}};
    auto cell = [&](int32_t row, int32_t column) { return Cells()[static_cast<size_t>((4 - row) * 7 + column)]; };
    const struct {
        int32_t gap;
        int16_t row0Column1, row0Column4, row1Column0;
    } cases[] = {{2, 100, 0, 0}, {4, 100, 100, 100}};
    for (const auto& c : cases) {
        Relief(5, 7);
        Run(points, extents, kPlotKeepHigher, c.gap, c.gap);
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(cell(0, 1), c.row0Column1);
        EXPECT_EQ(cell(0, 4), c.row0Column4);
        EXPECT_EQ(cell(1, 0), c.row1Column0);
        EXPECT_EQ(cell(3, 3), 0);
    }
}

TEST_F(VectorFileReliefTest, UnusableRastersAndExtentsWriteNothing) {
    const std::vector<TVectorRecord> line = {{11, 0, 0, 1}, {12, 1, 1, 1}};
    const TExtentsPair good{{0, 0, 0, 0}, {0, 1, 1, 1}};
    const struct {
        const char* what;
        uint16_t rows, columns;
        bool floatRelief;
        TExtentsPair extents;
    } cases[] = {
        {"one row", 1, 4, false, good},
        {"one column", 4, 1, false, good},
        {"no columns", 4, 0, false, good},
        {"flat in X", 3, 3, false, {{0, 1, 0, 0}, {0, 1, 1, 1}}},
        {"flat in Y", 3, 3, false, {{0, 0, 2, 0}, {0, 1, 2, 1}}},
        {"not a number", 3, 3, false, {{0, 0, 0, 0}, {0, std::numeric_limits<float>::quiet_NaN(), 1, 1}}},
        {"a float relief", 3, 3, true, good},
    };
    for (const auto& c : cases) {
        if (c.floatRelief)
            test::WriteFloatReliefFile(Path("R.TMR"), test::FloatReliefHeader(c.rows, c.columns, 0, 1),
                                       std::vector<float>(static_cast<size_t>(c.rows) * c.columns, 1.0f));
        else
            Relief(c.rows, c.columns);
        const std::vector<uint8_t> before = test::ReadFileBytes(Path("R.TMR"));
        Run(line, c.extents);
        EXPECT_EQ(ReliefStatus, kReliefStatusBadRaster) << c.what;
        EXPECT_EQ(test::ReadFileBytes(Path("R.TMR")), before) << c.what;
    }
}

TEST_F(VectorFileReliefTest, StopsKeepTheNewHeaderAndTheOldCells) {
    // A vector file that is missing.
    Relief(2, 2);
    RasterizeVectorFileToRelief(Path("none.TMP"), {{0, 0, 0, 0}, {0, 1, 1, 1}}, Path("R.TMR"), 1, 2, 2, E, "gone");
    EXPECT_EQ(ReliefStatus, kReliefStatusOpen);
    EXPECT_EQ(Cells(), std::vector<int16_t>(4, 5));
    EXPECT_EQ(test::ReadHeaderBytes(Path("R.TMR")).Title.str(), "gone");

    // Escape after the first record.
    test::SetUpDialogScreen();
    script::TypeChar(27);
    script::PushBoxAnswer(test::kIdYes);
    Run({{11, 0, 0, 1}, {12, 1, 1, 1}}, {{0, 0, 0, 0}, {0, 1, 1, 1}});
    EXPECT_EQ(ReliefStatus, kReliefStatusStopped);
    EXPECT_EQ(Cells(), std::vector<int16_t>(4, 5));
    EXPECT_EQ(test::ReadHeaderBytes(Path("R.TMR")).Title.str(), "points");

    // A relief file that is missing: nothing is created.
    RasterizeVectorFileToRelief(Path("in.TMP"), {{0, 0, 0, 0}, {0, 1, 1, 1}}, Path("X.TMR"), 1, 2, 2, E, "x");
    EXPECT_NE(ReliefStatus, 0);
    EXPECT_FALSE(test::PosixFileExists(Path("X.TMR")));
}

}  // namespace
}  // namespace zevo
