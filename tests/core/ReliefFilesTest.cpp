/*
 * Checks how relief headers are read, repaired, built and written, how points map to cells and
 * boxes, and how float rows are loaded. The tests write small files with the support functions,
 * call the code under test by bare file name and compare the fields or bytes that result. Two
 * header readers are set against each other: the quiet one reports through the global ReliefStatus
 * and shows no box, the other warns with a message box. ReliefStatus outlives a call, so the loops
 * set it to 0 before each case.
 */
#include "core/ReliefFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The relief files are bare names in the test folder, the current folder.
class ReliefFilesTest : public test::ProgramFolderTest {};

// The range from -1 to 2 is not flat, so the repair leaves it alone unless a case damages it.
TReliefHeader FloatHeader(uint16_t rows, uint16_t columns) { return test::FloatReliefHeader(rows, columns, -1.0f, 2.0f); }

TEST_F(ReliefFilesTest, QuietRepairFollowsItsRules) {
    const struct {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so each case can carry its
        // own damage in the table.
        void (*damage)(TReliefHeader&);
        float originX, originY, originZ, cellY, zStep, minHeight, maxHeight;
        uint8_t kind;
        int16_t status;
    } cases[] = {
        {"sound", [](TReliefHeader&) {}, 5, 6, 7, 1, 1, -1, 2, kHeightKindFloat, 0},
        {"OriginY 20000", [](TReliefHeader& h) { h.OriginY = 20000; }, 0, 0, 0, 1, 1, -1, 2, kHeightKindFloat, 0},
        {"OriginX 12000", [](TReliefHeader& h) { h.OriginX = 12000; }, 0, 0, 0, 1, 1, -1, 2, kHeightKindFloat, 0},
        {"OriginZ 5001", [](TReliefHeader& h) { h.OriginZ = 5001; }, 0, 0, 0, 1, 1, -1, 2, kHeightKindFloat, 0},
        {"OriginZ 4000", [](TReliefHeader& h) { h.OriginZ = 4000; }, 5, 6, 4000, 1, 1, -1, 2, kHeightKindFloat, 0},
        {"CellSizeY 0", [](TReliefHeader& h) { h.CellSizeY = 0; }, 5, 6, 7, 1, 1, -1, 2, kHeightKindFloat, 0},
        {"ZStep NaN", [](TReliefHeader& h) { h.ZStep = std::numeric_limits<float>::quiet_NaN(); }, 5, 6, 7, 1, 1,
         -1, 2, kHeightKindFloat, 0},
        {"flat range", [](TReliefHeader& h) { h.MaxHeight = h.MinHeight; }, 5, 6, 7, 1, 1, -1000, 1000,
         kHeightKindRepaired, 0},
        {"40000 columns", [](TReliefHeader& h) { h.Columns = 40000; }, 5, 6, 7, 1, 1, -1, 2, kHeightKindFloat, 1},
    };
    // The origin is repaired as a whole: one coordinate out of range sets all three to 0, while an
    // OriginZ of 4000 is still accepted and 5001 is not. A cell size or step that is 0 or NaN
    // becomes 1. A flat height range becomes -1000 to 1000 and is marked kHeightKindRepaired,
    // which lets later code tell it from a real range.
    for (const auto& c : cases) {
        TReliefHeader h = FloatHeader(2, 3);
        h.OriginX = 5;
        h.OriginY = 6;
        h.OriginZ = 7;
        c.damage(h);
        // Taken after the damage, because the column count is not repaired: 40000 must come back
        // unchanged, and only the status tells that it is unusable.
        const uint16_t columns = h.Columns;
        test::WriteFloatReliefFile(Path("r.HRS"), h, std::vector<float>(6, 1.0f));
        ReliefStatus = 0;
        TReliefHeader got;
        ReadReliefHeaderQuiet("r.HRS", got);
        // The unary plus hands a temporary copy of the field to EXPECT_EQ, which takes its
        // arguments by reference.
        EXPECT_EQ(+got.OriginX, c.originX) << c.name;
        EXPECT_EQ(+got.OriginY, c.originY) << c.name;
        EXPECT_EQ(+got.OriginZ, c.originZ) << c.name;
        EXPECT_EQ(+got.CellSizeY, c.cellY) << c.name;
        EXPECT_EQ(+got.ZStep, c.zStep) << c.name;
        EXPECT_EQ(+got.MinHeight, c.minHeight) << c.name;
        EXPECT_EQ(+got.MaxHeight, c.maxHeight) << c.name;
        EXPECT_EQ(+got.HeightKind, c.kind) << c.name;
        EXPECT_EQ(+got.Columns, columns) << c.name;
        EXPECT_EQ(ReliefStatus, c.status) << c.name;
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ReliefFilesTest, QuietHeaderOfAMissingFileIsTheRepairedZeroHeader) {
    TReliefHeader h;
    // The header counts as all zero when the file cannot be read, and then passes through the same
    // repair: cell size 0 and step 0 become 1, and the flat range 0 to 0 becomes -1000 to 1000.
    // Callers therefore get values they can divide by, but have to look at ReliefStatus to learn
    // that there is no relief.
    ReadReliefHeaderQuiet("none.HRS", h);
    EXPECT_EQ(ReliefStatus, kReliefStatusClose);
    EXPECT_EQ(+h.Rows, 0);
    EXPECT_EQ(+h.CellSizeX, 1.0f);
    EXPECT_EQ(+h.ZStep, 1.0f);
    EXPECT_EQ(+h.MinHeight, -1000.0f);
    EXPECT_EQ(+h.HeightKind, kHeightKindRepaired);
}

TEST_F(ReliefFilesTest, QuietHeaderWriteReplacesTheHeaderAndKeepsTheRows) {
    test::WriteReliefFile(Path("r.HRL"), test::Relief16Header(1, 3), {1, 2, 3});
    TReliefHeader h = test::Relief16Header(1, 3, -5, 9);
    h.Title = "NEU";
    // The header is replaced in place. The cells 1, 2, 3 behind it must survive, so the file may
    // not be created anew.
    WriteReliefHeaderQuiet("r.HRL", h);
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(test::ReadHeaderBytes(Path("r.HRL")).MinRaw, -5);
    EXPECT_EQ(test::ReadHeaderBytes(Path("r.HRL")).Title.str(), "NEU");
    EXPECT_EQ(test::ReadReliefCells(Path("r.HRL")), (std::vector<int16_t>{1, 2, 3}));
}

TEST_F(ReliefFilesTest, ChannelHeaderWithAReversedRangeIsRepairedWithOneWarning) {
    TReliefHeader h = test::Relief16Header(1, 2, 100, 50);
    h.OriginY = 20000;
    test::WriteReliefFile(Path("r.HRL"), h, {0, 0});
    // The header has two faults, a minimum of 100 above a maximum of 50 and an OriginY of 20000,
    // but only one box may appear, so one answer is enough.
    script::PushBoxAnswer(platform::IDOK);
    TReliefHeader got;
    ReadReliefHeader("r.HRL", got);
    EXPECT_EQ(+got.MinRaw, -32767);
    EXPECT_EQ(+got.MaxRaw, 32767);
    EXPECT_EQ(+got.HeightKind, kHeightKindRepaired);
    // OriginX was sound and is set to 0 together with OriginY.
    EXPECT_EQ(+got.OriginX, 0.0f);
    EXPECT_EQ(+got.OriginY, 0.0f);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // A result of 0 from rfind with position 0 means that the text starts with this prefix.
    EXPECT_EQ(script::BoxesShown()[0].text.rfind("Relief - ", 0), 0u) << script::BoxesShown()[0].text;

    // An equal range is accepted as it is, without a box; a missing file is all zero.
    test::WriteReliefFile(Path("r.HRL"), test::Relief16Header(1, 2, 50, 50), {0, 0});
    // Equal limits pass here, whereas the quiet reader widens a flat float range.
    ReadReliefHeader("r.HRL", got);
    EXPECT_EQ(+got.MinRaw, 50);
    EXPECT_EQ(+got.HeightKind, kHeightKindRaw);
    ReadReliefHeader("none.HRL", got);
    EXPECT_EQ(+got.Rows, 0);
    // The cell size stays 0 for a missing file. Unlike the quiet reader, this one does not repair
    // the zero header, so a caller must not divide by the cell size unchecked.
    EXPECT_EQ(+got.CellSizeX, 0.0f);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(ReliefFilesTest, ChannelHeaderWriteTouchesOnlyExistingFiles) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(1, 2), {7, 8});
    TReliefHeader h = test::Relief16Header(1, 2, 3, 4);
    WriteReliefHeader(kReliefWorkFile, h);
    TReliefHeader got;
    // Reads the working file by its fixed name, so it has to show the range 3 to 4 just written
    // under kReliefWorkFile.
    ReadCurrentReliefHeader(got);
    EXPECT_EQ(+got.MinRaw, 3);
    EXPECT_EQ(+got.MaxRaw, 4);
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{7, 8}));
    // Writing a header alone would create a file without rows, so a missing file must stay
    // missing.
    WriteReliefHeader("none.HRL", h);
    EXPECT_FALSE(test::PosixFileExists(Path("none.HRL")));
}

TEST_F(ReliefFilesTest, PointsLieInTheCellOfTheNearestCentreWithHalvesToEven) {
    TReliefHeader h = test::Relief16Header(4, 6);
    const struct {
        float x, y;
        int32_t row, column;
    } cases[] = {
        {0.5f, 3.0f, 0, 0}, {1.5f, 3.0f, 0, 2},   {2.5f, 3.0f, 0, 2}, {3.5f, 3.0f, 0, 4},
        {-7.0f, 0.0f, 3, 0}, {99.0f, 99.0f, 0, 5}, {0.0f, -5.0f, 3, 0}, {2.0f, 1.5f, 2, 2},
    };
    // Row 0 is the top row: with 4 rows its centre lies at y = 3, and the row is the rounded value
    // of 3 - y. For y = 1.5 this is 1.5, which goes to the even row 2. In x, 0.5 goes to 0, but
    // 1.5 and 2.5 both go to 2. Points outside are clamped to the border cells, so (99, 99) gives
    // row 0 and column 5.
    for (const auto& c : cases) {
        // The start value -1 is no valid index and exposes an output that is not set.
        int32_t row = -1, column = -1;
        ReliefCellOfPoint(h, c.x, c.y, row, column);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.x << " " << c.y;
    }
    float x = 0, y = 0;
    // The way back: row 0 and column 5 have their centre at (5, 3).
    ReliefCellCentre(h, 0, 5, x, y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 3.0f);
}

TEST_F(ReliefFilesTest, BuildReliefHeaderKeepsTheWidthOfAWideRelief) {
    TReliefHeader h{};
    h.RowTable = 1234;
    std::memset(h.Reserved42, 9, sizeof h.Reserved42);
    h.Code = "ABC";
    // The header arrives with old contents, and the call must clear Reserved42 and Code but keep
    // RowTable. Columns are limited to 65534, and the cell size grows by 65535/65534 so that the
    // total width remains 65535 * 0.1 = 6553.5. The heights are raw value times step, -3 * 0.01 =
    // -0.03 and 400 * 0.01 = 4, with nothing added for the origin. The title of 70 characters is
    // cut to 63.
    BuildReliefHeader(h, 10, 65535, -3, 400, 0.1f, 0.2f, 0.01f, 1, 2, 3, std::string(70, 'x'));
    EXPECT_EQ(+h.Format, kReliefFormat16);
    EXPECT_EQ(+h.HeightKind, 0);
    EXPECT_EQ(+h.Columns, 65534);
    EXPECT_FLOAT_EQ(+h.CellSizeX, 0.1f * 65535 / 65534);
    EXPECT_EQ(+h.Rows, 10);
    EXPECT_FLOAT_EQ(+h.MinHeight, -0.03f);
    EXPECT_FLOAT_EQ(+h.MaxHeight, 4.0f);
    EXPECT_EQ(+h.RowTable, 1234u);
    EXPECT_TRUE(h.Code.empty());
    EXPECT_EQ(h.Title.size(), 63u);
    for (uint8_t b : h.Reserved42) EXPECT_EQ(b, 0);
}

TEST_F(ReliefFilesTest, BoxesHaveTheirLeastSidesAndMarkDegenerateReliefs) {
    TReliefHeader h = test::Relief16Header(1, 1, 0, 0);
    h.OriginX = 10;
    TExtentsPair box{};
    // One cell with a range of 0 to 0 has no size in any direction. The box still gets the least
    // sides 0.5, 0.5 and 0.005, and op::Empty in Min.Op marks it as no real relief.
    GetReliefHeaderBox(h, box);
    EXPECT_EQ(+box.Min.Op, op::Empty);
    EXPECT_FLOAT_EQ(+box.Max.X - box.Min.X, 0.5f);
    EXPECT_FLOAT_EQ(+box.Max.Y - box.Min.Y, 0.5f);
    EXPECT_FLOAT_EQ(+box.Max.Z - box.Min.Z, 0.005f);

    h = test::Relief16Header(11, 21, -100, 300);
    h.OriginZ = 2;
    // 21 columns have 20 gaps between their centres and 11 rows have 10, so the box is 20 by 10.
    // In Z the origin is added: -100 * 0.01 + 2 = 1 and 300 * 0.01 + 2 = 5.
    GetReliefHeaderBox(h, box);
    EXPECT_EQ(+box.Min.Op, op::Point);
    EXPECT_FLOAT_EQ(+box.Max.X, 10 + 20.0f - 10);
    EXPECT_FLOAT_EQ(+box.Max.Y, 10.0f);
    EXPECT_FLOAT_EQ(+box.Min.Z, 1.0f);
    EXPECT_FLOAT_EQ(+box.Max.Z, 5.0f);
    // The last argument decides whether OriginZ is added: false leaves -100 * 0.01 = -1, true
    // gives the same limits as the header box.
    GetReliefExtents(h, box, false);
    EXPECT_FLOAT_EQ(+box.Min.Z, -1.0f);
    GetReliefExtents(h, box, true);
    EXPECT_FLOAT_EQ(+box.Max.Z, 5.0f);

    // A float header takes its true height range.
    TReliefHeader f = FloatHeader(2, 2);
    GetReliefHeaderBox(f, box);
    EXPECT_FLOAT_EQ(+box.Min.Z, -1.0f);
    EXPECT_FLOAT_EQ(+box.Max.Z, 2.0f);
}

TEST_F(ReliefFilesTest, FloatReliefRowsAreReadTopRowFirst) {
    test::WriteFloatReliefFile(Path("r.HRS"), FloatHeader(2, 3), {1, 2, 3, 4, 5, 6});
    TFloatRelief relief;
    ASSERT_TRUE(LoadFloatReliefRows("r.HRS", relief));
    EXPECT_EQ(ReliefStatus, 0);
    // An ASSERT, because the next lines index the table and would read out of bounds if a row were
    // missing.
    ASSERT_EQ(relief.RowTable.size(), 2u);
    EXPECT_EQ(relief.RowTable[0][2], 3.0f);
    EXPECT_EQ(relief.RowTable[1][0], 4.0f);
    FreeFloatReliefRows(relief);
    EXPECT_TRUE(relief.RowTable.empty());
    EXPECT_FALSE(LoadFloatReliefRows("none.HRS", relief));
    EXPECT_EQ(ReliefStatus, kReliefStatusClose);
}

TEST_F(ReliefFilesTest, BrokenFloatReliefsGiveTheirStatus) {
    // Each line of the table names a broken file, the status expected and 1 or 0 for whether rows
    // are loaded. A new broken file therefore needs only a line there.
    std::istringstream table(test::ReadFileText(test::FixturePath("broken/relief/expected.txt")));
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        int status = 0, rows = 0;
        fields >> file >> status >> rows;
        test::WriteFileBytes(Path("b.HRS"), test::ReadFileBytes(test::FixturePath("broken/relief/" + file)));
        ReliefStatus = 0;
        TFloatRelief relief;
        // The return value, the status and the row table are checked together, since a failed load
        // must not leave rows that a caller could use.
        EXPECT_EQ(LoadFloatReliefRows("b.HRS", relief), rows == 1) << file;
        EXPECT_EQ(ReliefStatus, status) << file;
        EXPECT_EQ(relief.RowTable.empty(), rows == 0) << file;
        // A file can be damaged and still load. Its header must then be usable, and the number of
        // cells must be rows times columns.
        if (rows == 1) {
            EXPECT_TRUE(std::isfinite(relief.Header.OriginX)) << file;
            EXPECT_EQ(relief.Cells.size(), static_cast<size_t>(relief.Header.Rows) * relief.Header.Columns) << file;
        }
        ++cases;
    }
    // Without this count, an unreadable or empty table would let the test pass without a single
    // case.
    EXPECT_GE(cases, 5);
    EXPECT_TRUE(script::BoxesShown().empty());
}

}  // namespace
}  // namespace zevo
