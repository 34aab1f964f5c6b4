// Measured point files into point lines: the MES probe files (header, words, line breaks by
// the step, bounded numbers, stray characters), the IBL and MF lists, DXF support points,
// the grid spacing and the cell sizes proposed from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "formats/MeasuredPointFiles.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

// Each helper writes text to an input file, runs one of the readers and returns the records it
// produced. The count starts at -1 and must equal the number of records in the output file, so
// every test going through a helper also checks the reported count.
class MeasuredPointFilesTest : public test::ProgramFolderTest {
protected:
    Records Mes(const std::string& text, float& stepX, float& stepY) {
        test::WriteFileText(Path("in.MES"), text);
        int32_t count = -1;
        ReadMesFile(Path("in.MES"), Path("out.TMP"), stepX, stepY, count);
        const Records records = test::ReadRecordFile(Path("out.TMP"));
        EXPECT_EQ(count, static_cast<int32_t>(records.size()));
        return records;
    }
    Records Mes(const std::string& text) {
        float sx = 0, sy = 0;
        return Mes(text, sx, sy);
    }
    // Chooses between the two list readers; both take the same arguments and report no step
    // widths.
    Records Kuhlmann(const std::string& text, bool mf) {
        test::WriteFileText(Path("in.TXT"), text);
        int32_t count = -1;
        if (mf) ReadMfFile(Path("in.TXT"), Path("out.TMP"), count);
        else ReadIblFile(Path("in.TXT"), Path("out.TMP"), count);
        const Records records = test::ReadRecordFile(Path("out.TMP"));
        EXPECT_EQ(count, static_cast<int32_t>(records.size()));
        return records;
    }
};

constexpr const char* kMesHead = "1 2 3 4 5 6 200 300 0\r\n";

TEST_F(MeasuredPointFilesTest, MesStepsBreakLinesAndZIsTakenFromTheReference) {
    float sx = 0, sy = 0;
    // 0.36 mm on from the first point continues (below 1.9 x 0.2), 0.4 mm more starts a line;
    // a line without a Y word keeps the Y before it.
    const Records got = Mes(std::string(kMesHead) + "X0 Y0 Z1500\r\nX360 Y0 Z1000\r\nX760 Z-500\r\n", sx, sy);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_FLOAT_EQ(sx, 0.2f);
    EXPECT_FLOAT_EQ(sy, 0.3f);
    // Z is the reference minus the measured value, in thousandths: 0 - 1500 gives -1.5 and 0 + 500
    // gives 0.5. A new line takes two records at the same place, a start with Z 0 and then the
    // point with its height. The step from 0.36 to 0.76 is 0.4, above the limit of 0.38.
    test::ExpectRecordsFloatEq(got, {{11, 0, 0, 0},
                                     {12, 0, 0, -1.5f},
                                     {12, 0.36f, 0, -1.0f},
                                     {11, 0.76f, 0, 0},
                                     {12, 0.76f, 0, 0.5f}});
}

TEST_F(MeasuredPointFilesTest, MesReferenceShiftsZAndNearPointsAndStrayCharactersDoNotCount) {
    const Records got =
        Mes("head +1,-2;3 4 5 6 100 100 2000\r\n X 100 Y100 Z500 ; probe ok\r\n#?X100Y100Z0\r\nx1100 y100 z0\r\n");
    // With the reference 2000, Z500 gives 1.5 and Z0 gives 2. The second point lies on the first
    // and is dropped although its Z differs. The third is 1 mm away, beyond 1.9 x 0.1, and starts
    // a line. Signs, commas and semicolons in the header, a blank after X and small letters are
    // all accepted.
    test::ExpectRecordsFloatEq(got, {{11, 0.1f, 0.1f, 0},
                                     {12, 0.1f, 0.1f, 1.5f},
                                     {11, 1.1f, 0.1f, 0},
                                     {12, 1.1f, 0.1f, 2.0f}});
}

TEST_F(MeasuredPointFilesTest, MesFilesThatCannotBeReadSetTheErrorAndWriteNothing) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The header needs nine numbers on the first line, so eight are one too few and an empty line
    // fails even when a valid point follows.
    const std::vector<Case> cases = {
        {"one byte", "1"},
        {"an empty first line", "\r\nX1 Y1 Z1\r\n"},
        {"a header of eight numbers", "1 2 3 4 5 6 7 8\r\nX1 Y1 Z1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Output left by an earlier case would make the check for a missing file fail.
        std::remove(Path("out.TMP").c_str());
        test::WriteFileText(Path("in.MES"), c.text);
        float sx = 0, sy = 0;
        int32_t count = -1;
        ReadMesFile(Path("in.MES"), Path("out.TMP"), sx, sy, count);
        EXPECT_EQ(CalcErrorCode, 1);
        EXPECT_EQ(count, 0);
        EXPECT_FALSE(test::PosixFileExists(Path("out.TMP")));
    }
    float sx = 0, sy = 0;
    int32_t count = -1;
    ReadMesFile(Path("missing.MES"), Path("out.TMP"), sx, sy, count);
    EXPECT_EQ(CalcErrorCode, 1);
}

TEST_F(MeasuredPointFilesTest, MesNumbersSaturateInsteadOfOverflowing) {
    int32_t head[9] = {};
    // Both ends stop at the same magnitude, so the negative limit is -2147483647 and not one
    // lower. The ninth number still arrives as 7, which shows that the long digit runs are
    // consumed whole.
    ASSERT_TRUE(ParseMesHeader("99999999999999999999 -99999999999999 1 2 3 4 5 6 7", head));
    EXPECT_EQ(head[0], 2147483647);
    EXPECT_EQ(head[1], -2147483647);
    EXPECT_EQ(head[8], 7);
    // The start values stand for the point before: a word that is absent or has no number leaves
    // its value alone, so z stays 3.
    int32_t x = 1, y = 2, z = 3;
    ParseMesPointLine("X99999999999999999 Y-5 Z", x, y, z);
    EXPECT_EQ(x, 2147483647);
    EXPECT_EQ(y, -5);
    EXPECT_EQ(z, 3);  // a letter without a number is no word
}

TEST_F(MeasuredPointFilesTest, IblAndMfLinesOfPoints) {
    struct Case {
        const char* name;
        bool mf;
        std::string text;
        Records want;
    };
    // In the IBL text the second point is 0.0004 away from the first in X and Y and is dropped
    // along with its depth of 9. Commas separate as blanks do, and a depth that is not a number
    // counts as 0. In the MF text the first letter decides, and depths change sign in the same
    // way.
    const std::vector<Case> cases = {
        {"IBL: depths become heights below 0, a text line ends the line", false,
         "1.5 2 0.25\r\n1.5004 2.0004 9\r\n3,2,1\r\nEND\r\n-1 .5 x\r\n",
         {{11, 1.5f, 2, 0}, {12, 1.5f, 2, -0.25f}, {12, 3, 2, -1}, {11, -1, 0.5f, 0}, {12, -1, 0.5f, 0}}},
        {"MF: m starts, d draws, other lines are skipped", true, "c header\r\nm1 1 1\r\nd2 1 2\r\nx9 9 9\r\nm5 5 0\r\n",
         {{11, 1, 1, 0}, {12, 1, 1, -1}, {12, 2, 1, -2}, {11, 5, 5, 0}, {12, 5, 5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExpectRecordsFloatEq(Kuhlmann(c.text, c.mf), c.want);
        EXPECT_EQ(CalcErrorCode, 0);
    }
}

TEST_F(MeasuredPointFilesTest, GridSpacingProposesTheCells) {
    struct Case {
        const char* name;
        float dx, dy;
        int columns;
        float wantX, wantY;
        int16_t wantMode;
    };
    // Spacings that lie close together become one square cell of the smaller size, as 0.27 does
    // beside 0.25. A spacing of 0 cannot serve as a cell size and becomes 0.0005, with mode 1 in
    // place of 2.
    const std::vector<Case> cases = {
        {"0.25 and 0.27 become one cell", 0.25f, 0.27f, 5, 0.25f, 0.25f, 2},
        {"0.25 and 0.3 stay apart", 0.25f, 0.3f, 5, 0.25f, 0.3f, 2},
        {"all points on one X", 0.0f, 0.5f, 1, 0.0005f, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records grid;
        for (int row = 0; row < 4; ++row) {
            // Each row opens with a start record at the place of its first point, so one pair per
            // row has no distance at all; that must not count as a spacing.
            grid.push_back({11, 0, row * c.dy, 0});
            for (int col = 0; col < c.columns; ++col) grid.push_back({12, col * c.dx, row * c.dy, 1.0f});
        }
        test::WriteRecordFile(Path("grid.TMP"), grid);
        float sx = -1, sy = -1;
        DetectGridSpacing(Path("grid.TMP"), sx, sy);
        // Checked before ProposeCellSizes, which overwrites both spacings with the proposed cells.
        EXPECT_NEAR(sx, c.dx, 1e-6f);
        const int16_t mode = ProposeCellSizes(sx, sy);
        EXPECT_NEAR(sx, c.wantX, 1e-6f);
        EXPECT_NEAR(sy, c.wantY, 1e-6f);
        EXPECT_EQ(mode, c.wantMode);
    }
}

TEST_F(MeasuredPointFilesTest, TheMostFrequentSpacingWinsAndTheEarliestOnATie) {
    // X: 1 twice, 2 twice (1 came first); Y: 0.5 three times, 3 once.
    test::WriteRecordFile(Path("p.TMP"), {{11, 0, 0, 0}, {12, 1, 0.5f, 0}, {12, 2, 1, 0}, {12, 4, 1.5f, 0},
                                          {12, 6, 4.5f, 0}, {99, 100, 100, 0}});
    float sx = 0, sy = 0;
    // The X values 0, 1, 2, 4, 6 give the spacings 1, 1, 2, 2, and Y gives 0.5 three times before
    // the jump of 3.
    DetectGridSpacing(Path("p.TMP"), sx, sy);
    EXPECT_FLOAT_EQ(sx, 1.0f);
    EXPECT_FLOAT_EQ(sy, 0.5f);
    // The variables still hold 1 and 0.5 here, so the zeros show that a missing file resets both
    // results.
    DetectGridSpacing(Path("none.TMP"), sx, sy);
    EXPECT_EQ(sx, 0.0f);
    EXPECT_EQ(sy, 0.0f);
}

TEST_F(MeasuredPointFilesTest, OnlyTheFirstVertexOfEachPolylineIsASupportPoint) {
    // Three polylines: the first vertices at x 0, 1 and 10; dx = dy = 1 joins below 2.83 mm.
    test::WriteRecordFile(Path("dxf.TMP"), {{11, 0, 0, 0}, {10, 0, 0, 2}, {10, 5, 5, 0},
                                            {11, 1, 0, 0}, {12, 1, 0, 3}, {10, 7, 7, 0},
                                            {11, 10, 0, 0}, {10, 10, 0, 4}});
    CalcErrorCode = 0;
    // The limit is twice the cell diagonal, 2 x 1.414 = 2.83. From x 0 to 1 the line continues;
    // from 1 to 10 the distance is 9 and a new line starts. The depth comes from the record after
    // each start, with its sign changed, and the result is the number of records written.
    EXPECT_EQ(ConnectSupportPoints(Path("dxf.TMP"), Path("out.TMP"), 1, 1), 5);
    EXPECT_EQ(CalcErrorCode, 0);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("out.TMP")),
                               {{11, 0, 0, 0}, {12, 0, 0, -2}, {12, 1, 0, -3}, {11, 10, 0, 0}, {12, 10, 0, -4}});
}

// The damaged files of tests/fixtures/broken/measuredpoints, each with its error and records.
TEST_F(MeasuredPointFilesTest, DamagedFilesGiveTheirErrorAndRecords) {
    const std::string folder = "broken/measuredpoints/";
    // Each row of the table names a file, the expected error code and the expected number of
    // records. The extension, compared with its dot and in capitals, picks the reader; a name with
    // neither .MES nor .IBL goes to the MF reader.
    const int cases = test::ForEachFixtureRow(test::FixturePath(folder + "expected.txt"), [&](std::istringstream& f) {
        std::string name;
        int32_t error = -1, records = -1, count = -1;
        f >> name >> error >> records;
        SCOPED_TRACE(name);
        const std::string path = test::FixturePath(folder + name);
        const std::string ext = name.substr(name.rfind('.'));
        float sx = 0, sy = 0;
        if (ext == ".MES") ReadMesFile(path, Path("out.TMP"), sx, sy, count);
        else if (ext == ".IBL") ReadIblFile(path, Path("out.TMP"), count);
        else ReadMfFile(path, Path("out.TMP"), count);
        EXPECT_EQ(CalcErrorCode, error);
        EXPECT_EQ(count, records);
    });
    // A table that is empty or cut short would otherwise pass without checking its files.
    EXPECT_GE(cases, 7);
}

}  // namespace
}  // namespace zevo
