// Drill files: Gerber coordinates and tool layers, Excellon units, modal coordinates,
// decimals, signs, pen records and lines that end early; gerbv's rewrite of an Excellon
// file imports to the same holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/DrillImport.h"
#include "support/ExternalTool.h"
#include "support/FixtureTables.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

// The hits of a layer file as (x, y) pairs, pen records as ("pen", n) left out.
std::vector<std::pair<float, float>> Hits(const Records& r) {
    std::vector<std::pair<float, float>> hits;
    for (size_t k = 0; k + 1 < r.size(); ++k) {
        if (r[k].Op != op::ContourStart) continue;
        EXPECT_EQ(r[k + 1].Op, op::Point);
        EXPECT_EQ(+r[k + 1].X, +r[k].X);
        EXPECT_EQ(+r[k + 1].Y, +r[k].Y);
        EXPECT_EQ(+r[k].Z, 0.0f);
        hits.emplace_back(+r[k].X, +r[k].Y);
    }
    return hits;
}

class DrillImportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The questions of a file without its program end are answered as a user closes them (No).
        platform::script::SetCrawl([] {});
    }
    Records Excellon(const std::string& text) {
        test::WriteFileText(Path("in.NCD"), text);
        ReadExcellonDrill(Path("in.NCD"), Path("target.TMP"));
        return test::ReadRecordFile(Path("target.TMP"));
    }
};

TEST_F(DrillImportTest, GerberHitsGoToTheLayerOfTheirToolWithThreePlusFourDigitCoordinates) {
    MaxLayer = 3;
    test::WriteFileText(Path("g.NCD"),
                        "T1C0.8\r\nX0500000Y0500000\r\n%\r\nM48\r\nX0123456Y0065000\r\nX100Y200\r\nT3\r\n"
                        "X-0010000Y0020000\r\nT5\r\nX0010000Y0020000\r\n  X0020000Y0030000\r\n");
    ReadGerberDrill(Path("g.NCD"));
    // Before the header end the tool line changes nothing: the first hits stay on layer 0.
    EXPECT_EQ(Hits(test::ReadRecordFile(Path("Layer0.TMP"))),
              (std::vector<std::pair<float, float>>{{50, 50}, {12.3456f, 6.5f}, {0, 0}}));
    EXPECT_EQ(Hits(test::ReadRecordFile(Path("Layer2.TMP"))), (std::vector<std::pair<float, float>>{{-1, 2}}));
    // T5 beyond MaxLayer 3 goes to layer 3.
    EXPECT_EQ(Hits(test::ReadRecordFile(Path("Layer3.TMP"))), (std::vector<std::pair<float, float>>{{1, 2}, {2, 3}}));
}

TEST_F(DrillImportTest, ExcellonCoordinatesByUnitSignAndDecimalPoint) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<float, float>> hits;
    };
    const std::vector<Case> cases = {
        {"inch counts with a sign", "INCH\r\n%\r\nX-5000Y2500\r\n", {{-12.7f, 6.35f}}},
        {"metric decimals", "METRIC\r\n%\r\nX12.5Y-3.25\r\n", {{12.5f, -3.25f}}},
        {"metric counts", "METRIC\r\n%\r\nX10000Y5000\r\n", {{10, 5}}},
        {"inch counts", "INCH\r\n%\r\nX10000Y5000\r\n", {{25.4f, 12.7f}}},
        {"inch decimals", "INCH,LZ\r\n%\r\nX1.5Y+0.5\r\n", {{38.1f, 12.7f}}},
        {"modal coordinates", "METRIC\r\n%\r\nX10000Y5000\r\nY2000\r\n", {{10, 5}, {10, 2}}},
        {"the default unit is metric", "%\r\nX1000Y2000\r\n", {{1, 2}}},
        {"a letter without a number ends its line", "%\r\nX\r\nX1000Y\r\nX2000T\r\nY3000\r\n",
         {{1, 0}, {2, 0}, {2, 3}}},
        {"a tool before the header end changes nothing", "T1C0.8\r\n%\r\nX1000Y1000\r\n", {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(Path("target.TMP").c_str());
        const auto hits = Hits(Excellon(c.text));
        ASSERT_EQ(hits.size(), c.hits.size());
        for (size_t k = 0; k < hits.size(); ++k) {
            EXPECT_NEAR(hits[k].first, c.hits[k].first, 1e-4) << k;
            EXPECT_NEAR(hits[k].second, c.hits[k].second, 1e-4) << k;
        }
    }
}

TEST_F(DrillImportTest, AnExcellonToolChangeWritesAPenRecordBeforeItsHit) {
    MaxLayer = 15;
    test::ExpectRecordsFloatEq(Excellon("%\r\nT2X1000Y1000\r\nT0\r\nX2000\r\n"),
                               {{128, 1, 0, 0}, {11, 1, 1, 0}, {10, 1, 1, 0}, {11, 2, 1, 0}, {10, 2, 1, 0}});
}

// gerbv reads the fixture and writes it in its own Excellon form (other tool numbers, its
// own number format); both files give the same holes.
TEST_F(DrillImportTest, GerbvsRewriteOfAnExcellonFileGivesTheSameHoles) {
    const std::string fixture = test::FixturePath("drill/board.drl");
    const test::ToolRun run = test::RunTool({"gerbv", "-x", "drill", "-o", Path("rewritten.drl"), fixture});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ReadExcellonDrill(fixture, Path("ours.TMP"));
    ReadExcellonDrill(Path("rewritten.drl"), Path("theirs.TMP"));
    const auto ours = Hits(test::ReadRecordFile(Path("ours.TMP")));
    const auto theirs = Hits(test::ReadRecordFile(Path("theirs.TMP")));
    ASSERT_EQ(ours.size(), 5u);
    ASSERT_EQ(theirs.size(), ours.size()) << test::ReadFileText(Path("rewritten.drl"));
    for (size_t k = 0; k < ours.size(); ++k) {
        EXPECT_NEAR(theirs[k].first, ours[k].first, 0.001) << k;
        EXPECT_NEAR(theirs[k].second, ours[k].second, 0.001) << k;
    }
    EXPECT_NEAR(ours[0].first, -12.7, 1e-4);
    EXPECT_NEAR(ours[2].second, 19.05, 1e-4);
    EXPECT_NEAR(ours[3].first, 38.1, 1e-4);
}

// The damaged Excellon files of tests/fixtures/broken/drill, each with its records.
TEST_F(DrillImportTest, DamagedExcellonFilesGiveTheirRecords) {
    const int cases = test::ForEachFixtureRow(test::FixturePath("broken/drill/expected.txt"), [&](std::istringstream& f) {
        std::string name;
        size_t records = 99;
        f >> name >> records;
        SCOPED_TRACE(name);
        std::remove(Path("target.TMP").c_str());
        ReadExcellonDrill(test::FixturePath("broken/drill/" + name), Path("target.TMP"));
        EXPECT_EQ(test::ReadRecordFile(Path("target.TMP")).size(), records);
    });
    EXPECT_GE(cases, 3);
}

}  // namespace
}  // namespace zevo
