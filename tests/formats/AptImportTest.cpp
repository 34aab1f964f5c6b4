// APT programs: the tool header written first and completed at the end, moves and lines
// against the reference height, the statement skipped after FROM, feeds and speeds,
// statements not recognised, and the listing of comments.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "formats/AptImport.h"
#include "support/FixtureTables.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

class AptImportTest : public test::ProgramFolderTest {
protected:
    Records Read(const std::string& text) {
        test::WriteFileText(Path("in.APT"), text);
        ReadAptProgram(Path("in.APT"), Path("layer.TMP"));
        return test::ReadRecordFile(Path("layer.TMP"));
    }
};

TEST_F(AptImportTest, GotoMovesAndLinesAgainstTheReferenceHeightWithHeaderFeedAndSpeed) {
    const Records r = Read(
        "$$ part one\r\nFROM/0,0,30\r\nGOTO/99,99,99\r\ngoto/10,0,25\r\nGOTO/10,0,30\r\nGOTO/20,0,30\r\n"
        "GOTO/20,5,25\r\nGOTO/25,5,30\r\nFEDRAT/300\r\n  FEDRAT/800\r\nSPINDL/800\r\nSPINDL/3000\r\n"
        "GOTO / 1,2,3\r\nCUTTER/6\r\n");
    ASSERT_EQ(r.size(), 12u + 7);
    // The statement after FROM is skipped; a retract at the same x and y is a move, a
    // climb to the reference height at another x or y a line.
    test::ExpectRecordsFloatEq(Records(r.begin() + 12, r.end()),
                               {{11, 0, 0, 0}, {12, 10, 0, -5}, {11, 10, 0, 0}, {11, 20, 0, 0}, {12, 20, 5, -5},
                                {12, 25, 5, 0}, {9, 0, 0, 0}});
    const TVectorRecord* h = r.data();
    const std::vector<uint8_t> ops = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (size_t k = 0; k < ops.size(); ++k) EXPECT_EQ(h[k].Op, ops[k]) << k;
    EXPECT_FLOAT_EQ(+h[0].X, 0);
    EXPECT_FLOAT_EQ(+h[0].Y, 0);
    EXPECT_FLOAT_EQ(+h[1].X, 25);
    EXPECT_FLOAT_EQ(+h[1].Y, 5);
    EXPECT_EQ(FloatBitsToInt(h[3].Z), 1);
    EXPECT_EQ(FloatBitsToInt(h[5].Z), 8388608);
    EXPECT_FLOAT_EQ(+h[9].Z, 0.3f);
    EXPECT_FLOAT_EQ(+h[10].X, 0.3f);
    EXPECT_FLOAT_EQ(+h[11].X, 3000);
    EXPECT_FLOAT_EQ(+h[11].Z, 1);
    uint8_t name[12];
    std::memcpy(name, &h[7].X, 12);
    EXPECT_EQ(name[0], 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), 11), "       VXS ");
}

TEST_F(AptImportTest, WithoutFeedStatementsTheFeedStaysTenAndThePathIsAppended) {
    test::WriteRecordFile(Path("layer.TMP"), {{11, 1, 1, 0}, {10, 2, 2, 0}});
    const Records r = Read("GOTO/1,2,0\r\nGOTO/1,2,-3\r\n");
    ASSERT_EQ(r.size(), 2u + 12 + 2 + 1);
    EXPECT_FLOAT_EQ(+r[2 + 10].X, 10.0f);
    EXPECT_FLOAT_EQ(+r[2 + 11].X, 1000.0f);
    test::ExpectRecordsFloatEq(Records(r.begin() + 14, r.end()), {{11, 1, 2, 0}, {12, 1, 2, -3}, {9, 0, 0, 0}});
}

// The damaged programs of tests/fixtures/broken/apt, each with its path records.
TEST_F(AptImportTest, DamagedProgramsGiveTheirRecords) {
    // The question of a program cut inside a statement is answered as a user closes it (No).
    platform::script::SetCrawl([] {});
    const int cases = test::ForEachFixtureRow(test::FixturePath("broken/apt/expected.txt"), [&](std::istringstream& f) {
        std::string name;
        size_t records = 99;
        f >> name >> records;
        SCOPED_TRACE(name);
        std::remove(Path("layer.TMP").c_str());
        ReadAptProgram(test::FixturePath("broken/apt/" + name), Path("layer.TMP"));
        const Records r = test::ReadRecordFile(Path("layer.TMP"));
        ASSERT_GE(r.size(), 13u);
        EXPECT_EQ(r.size() - 13, records);
        EXPECT_EQ(r.back().Op, op::PathEnd);
    });
    EXPECT_GE(cases, 3);
}

}  // namespace
}  // namespace zevo
