// isel programs: the coordinate form, pen selection by pen changes and tool records, the
// lines of moves and lines, and a short write.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "formats/IselOut.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// Feeds hand-made vector records through WriteIselOut and compares the whole text, so a change in
// line order, line ends or number form shows up. Write uses the same two file names for each call;
// a table of cases can therefore run in one test, each result replacing the one before.
class IselOutTest : public test::ProgramFolderTest {
protected:
    std::string Write(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path("paths.TMP"), records);
        EXPECT_TRUE(WriteIselOut(Path("paths.TMP"), Path("out.OUT")));
        return test::ReadFileText(Path("out.OUT"));
    }
};

TEST(IselCoordinates, HundredthsRoundedToEvenAndHeldToTwoMetres) {
    // Values are multiplied by 100, rounded and held to 200000 either way: 0.016 gives 1.6 and so
    // 2, while 2500.75 would give 250075 and stops at 200000. Infinity meets the same limit; NAN
    // must come out as 0.
    const struct {
        float value;
        int32_t coordinate;
    } cases[] = {{250.5f, 25050}, {-12.25f, -1225}, {12.3f, 1230},        {-4, -400},         {0.005f, 0},
                 {0.016f, 2},     {2000, 200000},   {2500.75f, 200000},   {-1e9f, -200000},   {NAN, 0},
                 {INFINITY, 200000}};
    for (const auto& c : cases) EXPECT_EQ(IselCoordinate(c.value), c.coordinate) << c.value;
}

TEST_F(IselOutTest, PensMovesAndLinesHaveTheirLines) {
    // A pen change takes its pen from X plus one (X 2 writes 5,3,0), a tool record from Z as it is
    // (Z 4 writes 5,4,0). Selecting the current pen again writes no line: X 0 and X 0.2 both mean
    // pen 1.
    const struct {
        const char* name;
        std::vector<TVectorRecord> records;
        std::string text;
    } cases[] = {
        {"pen change first", {{128, 2, 0, 0}, {11, 0, 0, 0}, {10, 250.5f, -12.25f, 3}},
         "3072,0,0\r\n5,3,0\r\n3,0,0\r\n4,25050,-1225\r\n2,0,0\r\n"},
        {"pen 1 by default", {{11, 1, 1, 0}, {12, 12.3f, -4, -1}, {13, 5, 5, 5}, {16, 1, 1, 1}},
         "3072,0,0\r\n5,1,0\r\n3,100,100\r\n4,1230,-400\r\n2,0,0\r\n"},
        {"tool records", {{157, 0, 0, 4}, {11, 0, 0, 0}, {157, 9, 9, 4}, {10, 1, 0, 0}, {157, 0, 0, 5}},
         "3072,0,0\r\n5,4,0\r\n3,0,0\r\n4,100,0\r\n5,5,0\r\n2,0,0\r\n"},
        {"same pen again", {{128, 0, 0, 0}, {11, 0, 0, 0}, {128, 0.2f, 0, 0}, {10, 1, 1, 0}},
         "3072,0,0\r\n5,1,0\r\n3,0,0\r\n4,100,100\r\n2,0,0\r\n"},
        {"nothing drawn", {{1, 0, 0, 0}, {5, 1, 1, 0}}, "3072,0,0\r\n2,0,0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Write(c.records), c.text);
    }
}

TEST_F(IselOutTest, AShortWriteFailsAndKeepsTheTarget) {
    std::vector<TVectorRecord> many;
    // At up to 12 characters a line, 4000 records make tens of kilobytes of text instead of a few
    // lines.
    for (int i = 0; i < 4000; ++i) many.push_back({10, static_cast<float>(i), 0, 0});
    test::WriteRecordFile(Path("paths.TMP"), many);
    test::WriteFileText(Path("old.OUT"), "old");
    platform::InjectFault(platform::FileOp::Write, 2, platform::kErrDiskFull, "old.OUT");
    // Cleared first, so that the non-zero code checked below comes from this write.
    CalcErrorCode = 0;
    BeginCommandMessages();
    platform::script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(WriteIselOut(Path("paths.TMP"), Path("old.OUT")));
    platform::ClearFaults();
    EXPECT_NE(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadFileText(Path("old.OUT")), "old");
    // The write error names the file.
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_NE(platform::script::BoxesShown().back().text.find("old.OUT"), std::string::npos);
}

}  // namespace
}  // namespace zevo
