// Point text into vector files: the token rules of a line, the break rules of both imports,
// duplicate points, the block writing and the errors that end an import.
#include "reliefformats/PointTextImport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Runs text files of points through the imports and compares the vector file they produce, record
// by record, with hand-written expectations. The fixture writes the input into the test folder,
// calls an import and reads the output back; the scaled import and ImportPointText are called
// directly on the same file names. Each import reports through two channels, the record count it
// hands back and the global ReliefStatus, so tests read the status right after the call it belongs
// to. In the records, Op 11 starts a line with Z 0 and Op 12 carries a point with its real Z, so
// the first point of a line appears twice.
class PointTextImportTest : public test::ProgramFolderTest {
protected:
    // Writes the lines (LF after each) as in.TXT and runs the axes import with factors 1.
    std::vector<TVectorRecord> Import(const std::vector<std::string>& lines, int32_t breakMode,
                                      int32_t& recordCount) {
        WriteLines(lines);
        ImportPointTextAxes(Path("in.TXT"), Path("out.TMP"), breakMode, 1, 1, 1, recordCount);
        // The file is read back whatever the status is, which lets the error tests see the records
        // an aborted import left behind.
        return test::ReadRecordFile(Path("out.TMP"));
    }
    // The last line gets its LF too, and an empty string becomes a blank line. A text that must be
    // shorter than 2 bytes can't be made here.
    void WriteLines(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        test::WriteFileText(Path("in.TXT"), text);
    }
};

// Reading stops at the third number: "x=1,5 y=2 z=3" gives 1, 5 and 2, and the 3 is ignored. Only
// an upper-case E belongs to a number, so "+2E1" is 20 while "1.5e3" splits into 1.5 and 3.
TEST_F(PointTextImportTest, LinesAreReadTokenByToken) {
    const struct {
        const char* line;
        bool point, marker;
        double x, y, z;
    } cases[] = {
        {"3 4 5", true, false, 3, 4, 5},
        {"  -1.25  +2E1 .5 7 8", true, false, -1.25, 20, 0.5},
        {"x=1,5 y=2 z=3", true, false, 1, 5, 2},      // the comma ends a number
        {"1.5e3 2 3", true, false, 1.5, 3, 2},         // so does a lower-case e, dropped with it
        {"1\t2\t3", true, false, 1, 2, 3},
        {"M01 4 5 6", true, true, 4, 5, 6},            // "M" and two characters mark a new line
        {"NEWROW", false, true, 0, 0, 0},
        {"NEWROW 7 8 9", true, true, 7, 8, 9},
        {"N10 1 2 3", true, false, 10, 1, 2},          // any other N loses only itself
        {"M 1 2", false, true, 0, 0, 0},               // a marker and fewer than three numbers
        {"1 2", false, false, 0, 0, 0},
        {"hello", false, false, 0, 0, 0},
        {"1 2 E", false, false, 0, 0, 0},              // a run that is no number ends the line
        {"1 2 3E99", false, false, 0, 0, 0},           // beyond the float range
    };
    for (const auto& c : cases) {
        bool marker = false;
        // No expected coordinate is -1, so an output the parser left untouched shows up as a
        // mismatch.
        double x = -1, y = -1, z = -1;
        const bool point = ParsePointTextLine(c.line, marker, x, y, z);
        EXPECT_EQ(point, c.point) << c.line;
        EXPECT_EQ(marker, c.marker) << c.line;
        // The marker is compared before this because a line such as "NEWROW" sets it without being
        // a point. The zeros in rows without a point are fillers and must not be compared.
        if (!c.point) continue;
        EXPECT_DOUBLE_EQ(x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(y, c.y) << c.line;
        EXPECT_DOUBLE_EQ(z, c.z) << c.line;
    }
}

// X goes 3, 2, 4: the fall to 2 continues the line and the rise to 4 opens a new one. Three points
// plus two line starts make 5 records.
TEST_F(PointTextImportTest, RisingXStartsANewLine) {
    int32_t count = -1;
    const auto records = Import({"3 4 5", "2 4 6", "4 4 1"}, kBreakXRises, count);
    test::ExpectRecordsFloatEq(records, {{11, 3, 4, 0}, {12, 3, 4, 5}, {12, 2, 4, 6}, {11, 4, 4, 0}, {12, 4, 4, 1}});
    EXPECT_EQ(count, 5);
    EXPECT_EQ(ReliefStatus, 0);
}

// The blank line after the first point neither breaks the line nor raises an error. The one after
// "M01" doesn't use up the marker either: 4 1 4 still starts a line.
TEST_F(PointTextImportTest, MarkersStartNewLinesWithoutAnError) {
    int32_t count = -1;
    const auto records = Import({"1 1 1", "", "2 1 2", "NEWROW", "3 1 3", "M01", "", "4 1 4"}, kBreakNever, count);
    test::ExpectRecordsFloatEq(records, {{11, 1, 1, 0}, {12, 1, 1, 1}, {12, 2, 1, 2}, {11, 3, 1, 0}, {12, 3, 1, 3},
                                         {11, 4, 1, 0}, {12, 4, 1, 4}});
    EXPECT_EQ(count, 7);
    EXPECT_EQ(ReliefStatus, 0);
}

TEST_F(PointTextImportTest, EveryBreakRuleOfBothImports) {
    // Points: X falls, then Y rises, then a duplicate within 0.001, then X rises.
    const std::vector<std::string> lines = {"10 20 1.5", "9 20 1.4", "9 21 1.3", "9.0005 21.001 1.2", "12 21 1.1"};
    const TVectorRecord s1{11, 10, 20, 0}, p1{12, 10, 20, 1.5f};
    const TVectorRecord s2{11, 9, 20, 0}, p2{12, 9, 20, 1.4f};
    const TVectorRecord s3{11, 9, 21, 0}, p3{12, 9, 21, 1.3f};
    const TVectorRecord s4{11, 12, 21, 0}, p4{12, 12, 21, 1.1f};
    const struct {
        const char* what;
        bool scaled;
        int32_t mode;
        std::vector<TVectorRecord> want;
        int32_t lines;
    } cases[] = {
        {"axes 0: only the first line", false, 0, {s1, p1}, 0},
        {"axes 7 as 0", false, 7, {s1, p1}, 0},
        {"axes 1: one line", false, 1, {s1, p1, p2, p3, p4}, 0},
        {"axes 2: X falls", false, 2, {s1, p1, s2, p2, p3, p4}, 0},
        {"axes 3: X rises", false, 3, {s1, p1, p2, p3, s4, p4}, 0},
        {"axes 4: Y falls", false, 4, {s1, p1, p2, p3, p4}, 0},
        {"axes 5: Y rises", false, 5, {s1, p1, p2, s3, p3, p4}, 0},
        {"scaled 1: Y moves", true, 1, {s1, p1, p2, s3, p3, p4}, 2},
        {"scaled 2: X moves", true, 2, {s1, p1, s2, p2, p3, s4, p4}, 3},
        {"scaled 0: line starts only", true, 0, {s1, p1}, 1},
    };
    WriteLines(lines);
    for (const auto& c : cases) {
        // Both start at -1, so a count the import never sets can't pass for a result.
        int32_t count = -1, lineCount = -1;
        if (c.scaled)
            ImportPointTextScaled(Path("in.TXT"), Path("out.TMP"), c.mode, lineCount, count, 1.0f);
        else
            ImportPointText(Path("in.TXT"), Path("out.TMP"), 1.0f, c.mode, count);
        const auto got = test::ReadRecordFile(Path("out.TMP"));
        SCOPED_TRACE(c.what);
        test::ExpectRecordsFloatEq(got, c.want);
        // The count covers the Op 11 records as well as the points, hence the size of the whole
        // expected list.
        EXPECT_EQ(count, static_cast<int32_t>(c.want.size()));
        if (c.scaled) {
            EXPECT_EQ(lineCount, c.lines);
        }
        EXPECT_EQ(ReliefStatus, 0);
    }
}

// The factor applies to Z of the points, while the line start keeps Z 0. With 0.5, X moves from
// 0.5 to 1, which breaks the line and gives the second Op 11 record.
TEST_F(PointTextImportTest, ScaleFactorsApplyPerAxisOrToAll) {
    WriteLines({"1 2 3", "2 4 -6"});
    int32_t count = 0, lines = 0;
    ImportPointTextAxes(Path("in.TXT"), Path("out.TMP"), kBreakNever, 1, 1, -1, count);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("out.TMP")), {{11, 1, 2, 0}, {12, 1, 2, -3}, {12, 2, 4, 6}});
    ImportPointTextScaled(Path("in.TXT"), Path("out.TMP"), kBreakScaledOnX, lines, count, 0.5f);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("out.TMP")),
                               {{11, 0.5f, 1, 0}, {12, 0.5f, 1, 1.5f}, {11, 1, 2, 0}, {12, 1, 2, -3}});
    EXPECT_EQ(lines, 2);
}

// One line start precedes the points, so point i sits at index i + 1: records[5000] holds X 4999.
// The last Z is 11999 % 7 = 1. Checks in the middle and at the end would reveal a block that was
// lost or shifted.
TEST_F(PointTextImportTest, ManyPointsAreWrittenInBlocksAndAllArrive) {
    std::vector<std::string> lines;
    for (int i = 0; i < 12000; ++i) lines.push_back(std::to_string(i) + " 0 " + std::to_string(i % 7));
    int32_t count = 0;
    const auto records = Import(lines, kBreakNever, count);
    ASSERT_EQ(records.size(), 12001u);
    EXPECT_EQ(count, 12001);
    EXPECT_EQ(records[5000].Op, 12);
    EXPECT_FLOAT_EQ(records[5000].X, 4999.0f);
    EXPECT_FLOAT_EQ(records[12000].X, 11999.0f);
    EXPECT_FLOAT_EQ(records[12000].Z, 11999 % 7);
}

TEST_F(PointTextImportTest, ErrorsEndTheImportWithNoCount) {
    // A line that is no point: the records before it stay in the file.
    int32_t count = -1;
    auto records = Import({"1 1 1", "2 1 2", "what", "3 1 3"}, kBreakNever, count);
    EXPECT_EQ(ReliefStatus, kReliefStatusNotAPoint);
    // The count is 0 although three records are in the file, so after an error it says nothing
    // about the file's content.
    EXPECT_EQ(count, 0);
    test::ExpectRecordsFloatEq(records, {{11, 1, 1, 0}, {12, 1, 1, 1}, {12, 2, 1, 2}});

    // Fewer than 2 bytes, or no file: nothing is written.
    test::WriteFileText(Path("tiny.TXT"), "1");
    // The text was written without WriteLines because the added LF would bring it to 2 bytes. The
    // output has its own name, so the check for a missing file can't be misled by an earlier
    // out.TMP.
    ImportPointText(Path("tiny.TXT"), Path("tiny.TMP"), 1.0f, kBreakNever, count);
    EXPECT_EQ(ReliefStatus, kReliefStatusTooLittleData);
    EXPECT_FALSE(test::PosixFileExists(Path("tiny.TMP")));
    ImportPointText(Path("none.TXT"), Path("none.TMP"), 1.0f, kBreakNever, count);
    EXPECT_EQ(ReliefStatus, kReliefStatusTooLittleData);

    // A vector file that cannot be created.
    WriteLines({"1 1 1"});
    // The input is valid here, so the missing folder is the only reason for the import to fail.
    ImportPointText(Path("in.TXT"), Path("nofolder/out.TMP"), 1.0f, kBreakNever, count);
    EXPECT_EQ(ReliefStatus, kReliefStatusCreate);
    EXPECT_EQ(count, 0);
}

TEST_F(PointTextImportTest, EscapeEndsTheImport) {
    test::SetUpDialogScreen();
    // The key and the Yes for the message box are queued beforehand, since the import runs to its
    // end inside one call.
    script::TypeChar(27);
    script::PushBoxAnswer(test::kIdYes);
    int32_t count = -1;
    const auto records = Import({"1 1 1", "2 1 2", "3 1 3"}, kBreakNever, count);
    EXPECT_EQ(ReliefStatus, kReliefStatusStopped);
    EXPECT_EQ(count, 0);
    // Only the first point is present, so the stop takes effect before the second is written, and
    // what was already imported stays in the file.
    test::ExpectRecordsFloatEq(records, {{11, 1, 1, 0}, {12, 1, 1, 1}});
}

// The damaged texts of tests/fixtures/broken/pointtext, each with its status and count.
TEST_F(PointTextImportTest, DamagedTextsGiveTheirStatus) {
    const std::string folder = "broken/pointtext/";
    const int cases = test::ForEachFixtureRow(test::FixturePath(folder + "expected.txt"), [&](std::istringstream& f) {
        std::string name;
        int status = -1;
        int32_t records = -1, count = -1;
        // A row holds the file name, the expected status and the expected count, in that order.
        f >> name >> status >> records;
        SCOPED_TRACE(name);
        ImportPointText(test::FixturePath(folder + name), Path("out.TMP"), 1.0f, kBreakNever, count);
        EXPECT_EQ(ReliefStatus, status);
        EXPECT_EQ(count, records);
    });
    // Without a lower bound, a table that yields no rows would pass with nothing checked.
    EXPECT_GE(cases, 9);
}

}  // namespace
}  // namespace zevo
