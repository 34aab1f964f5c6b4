// Point lists: .DOC lines of three numbers and .FIA coordinate words, the tolerance
// against the last written point, contour breaks, exponents, lines that end the scan early,
// and lists that give no point (header lines, empty files), which name the file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/DamagedFiles.h"
#include "core/Messages.h"
#include "core/VectorRecords.h"
#include "formats/AsciiPointImport.h"
#include "formats/NciImport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ShellTestSupport.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// The box of a list that gave no point.
std::string NothingReadFrom(const std::string& path) {
    // The message text is converted from the DOS code page first and the path is appended as it
    // is, so the path is compared unconverted.
    return DosTextToAnsi(GetMessageText(kMsgNothingReadFrom, -39)) + "\r\n" + path;
}

// Both helpers write the text as an input file, run the reader and return the whole layer file.
// The readers append, so records a test has put into layer.TMP beforehand stay in front of the
// result.
class AsciiPointImportTest : public test::ProgramFolderTest {
protected:
    Records Fia(const std::string& text) {
        test::WriteFileText(Path("in.FIA"), text);
        ReadAsciiFia(Path("in.FIA"), Path("layer.TMP"), kAsciiPointTolerance);
        return test::ReadRecordFile(Path("layer.TMP"));
    }
    Records Doc(const std::string& text) {
        test::WriteFileText(Path("in.DOC"), text);
        ReadAsciiDoc(Path("in.DOC"), Path("layer.TMP"), kAsciiPointTolerance);
        return test::ReadRecordFile(Path("layer.TMP"));
    }
};

TEST_F(AsciiPointImportTest, FiaWordsGiveContoursWithTheirDepths) {
    struct Case {
        const char* name;
        std::string text;
        Records want;
    };
    // Each contour opens with op 11 at Z 0, followed by op 12 at the same x and y with the real
    // depth, so one point gives two records. M takes two more characters with it: of M30X2 the X2
    // is left and y stays 1. The line with Z-4 alone writes nothing, because x and y have not
    // moved.
    const std::vector<Case> cases = {
        {"an exponent", "X1.5E2 Y0 Z-1\r\n", {{11, 150, 0, 0}, {12, 150, 0, -1}}},
        {"a contour break", "X0 Y0 Z0\r\nX10 Y0\r\nM\r\nX20 Y0\r\n",
         {{11, 0, 0, 0}, {12, 0, 0, 0}, {12, 10, 0, 0}, {11, 20, 0, 0}, {12, 20, 0, 0}}},
        {"a depth alone keeps x and y; within the tolerance nothing", "X1 Y1 Z0\r\nX5 Z-2.5\r\nZ-4\r\nX5.004 Y1.004\r\n",
         {{11, 1, 1, 0}, {12, 1, 1, 0}, {12, 5, 1, -2.5f}}},
        {"an unknown character ends the line, the words before it count", "X1Q2 Y5\r\nX3 ; Y7\r\n",
         {{11, 1, 0, 0}, {12, 1, 0, 0}, {12, 3, 0, 0}}},
        {"M drops three characters and the scan goes on", "X1 Y1\r\nM30X2\r\nX4 Y4\r\n",
         {{11, 1, 1, 0}, {12, 1, 1, 0}, {11, 2, 1, 0}, {12, 2, 1, 0}, {12, 4, 4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader appends, so without this the records of the previous case would come first.
        std::remove(Path("layer.TMP").c_str());
        test::ExpectRecordsFloatEq(Fia(c.text), c.want);
    }
    EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(AsciiPointImportTest, AFiaFileWithoutPointsNamesTheFileAndAppendsNothing) {
    test::WriteRecordFile(Path("layer.TMP"), {{11, 7, 7, 0}});
    // One answer for each of the two calls below, since both show the box.
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    // The count of 1 is the record that was in the layer before.
    EXPECT_EQ(Fia("; nothing\r\nM\r\n").size(), 1u);
    EXPECT_EQ(Fia("").size(), 1u);
    ASSERT_EQ(test::Boxes().size(), 2u);
    EXPECT_EQ(test::Boxes().back().text, NothingReadFrom(Path("in.FIA")));
}

TEST_F(AsciiPointImportTest, DocLinesGiveOnePolylineUntilALineWithoutThreeNumbers) {
    // The second line lies within the tolerance of (1, 2) and is dropped although its Z differs by
    // 1. Commas separate as blanks do, and 1E1 is 10. The line "10 11" ends the scan, so 12 13 14
    // is never read.
    test::ExpectRecordsFloatEq(Doc("1 2 3\r\n1.003 2.004 4\r\n5 6 7\r\n8,9,1E1\r\n10 11\r\n12 13 14\r\n"),
                               {{11, 1, 2, 3}, {12, 5, 6, 7}, {12, 8, 9, 10}});
    EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(AsciiPointImportTest, ADocHeaderLineOrAnEmptyFileImportsNothingAndNamesTheFile) {
    script::PushBoxAnswer(platform::IDOK);
    // The header stands first, so the scan ends before the valid line under it.
    EXPECT_TRUE(Doc("x y z\r\n1 2 3\r\n").empty());
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_EQ(test::Boxes().back().text, NothingReadFrom(Path("in.DOC")));
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_TRUE(Doc("1").empty());
    EXPECT_EQ(test::Boxes().size(), 2u);
}

// The damaged lists of tests/fixtures/broken/asciipoints, each with the records it must
// append to a layer and the box it shows: a list that gives nothing leaves the layer byte
// for byte and names the file.
TEST_F(AsciiPointImportTest, DamagedListsGiveTheirRecordsAndAreNamed) {
    const std::string folder = "broken/asciipoints/";
    const Records layer = {{11, 7, 7, 0}, {12, 8, 8, -1}};
    const int cases = test::ForEachFixtureRow(test::FixturePath(folder + "expected.txt"), [&](std::istringstream& f) {
        std::string name, box;
        // A row that ends after its name keeps the 99, so it cannot pass as a list without
        // records.
        size_t records = 99;
        f >> name >> records >> box;
        SCOPED_TRACE(name);
        test::WriteRecordFile(Path("layer.TMP"), layer);
        const std::vector<uint8_t> before = test::ReadFileBytes(Path("layer.TMP"));
        // Boxes add up over the rows, so each row is measured against the count before its call.
        const size_t boxes = test::Boxes().size();
        if (box != "-") script::PushBoxAnswer(platform::IDOK);
        const std::string path = test::FixturePath(folder + name);
        if (name.ends_with(".FIA"))
            ReadAsciiFia(path, Path("layer.TMP"), kAsciiPointTolerance);
        else
            ReadAsciiDoc(path, Path("layer.TMP"), kAsciiPointTolerance);
        if (box == "-") {
            EXPECT_EQ(test::Boxes().size(), boxes);
        } else {
            // ASSERT leaves only the lambda: the rest of this row is skipped and the next row
            // still runs.
            ASSERT_EQ(test::Boxes().size(), boxes + 1);
            EXPECT_EQ(test::Boxes().back().text, NothingReadFrom(path));
        }
        // Comparing bytes also catches a layer that was rewritten with the same number of records.
        if (records == 0) EXPECT_EQ(test::ReadFileBytes(Path("layer.TMP")), before);
        else EXPECT_EQ(test::ReadRecordFile(Path("layer.TMP")).size(), layer.size() + records);
    });
    // Without a minimum, a missing or empty table would pass with nothing tested.
    EXPECT_GE(cases, 7);
}

}  // namespace
}  // namespace zevo
