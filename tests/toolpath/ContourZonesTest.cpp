// Zone ordering read back group by group: an island in a hole joins the group of its
// outer contour, groups end with a separator, contours inside no seed follow the groups
// without one, and a long seed is taken whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "toolpath/ContourZones.h"

namespace zevo {
namespace {

using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

class ContourZonesTest : public test::ProgramFolderTest {
protected:
    // The groups of a zone file as ExtractNextZoneGroup gives them.
    struct TGroup {
        std::vector<TVectorRecord> records;
        bool noSeparator = false;
    };
    std::vector<TGroup> Groups(const std::string& file) {
        std::vector<TGroup> groups;
        int32_t position = 0;
        for (int guard = 0; guard < 100; ++guard) {
            TGroup g;
            if (!ExtractNextZoneGroup(file, "ONE.TMP", position, g.noSeparator)) break;
            g.records = ReadRecords(Path("ONE.TMP"));
            groups.push_back(g);
            if (g.noSeparator) break;
        }
        return groups;
    }
    static size_t Starts(const std::vector<TVectorRecord>& r) {
        size_t n = 0;
        for (const TVectorRecord& x : r) n += x.Op == op::ContourStart ? 1 : 0;
        return n;
    }
};

TEST_F(ContourZonesTest, AnIslandInAHoleJoinsItsOuterContoursGroupAndEveryGroupEndsWithASeparator) {
    // Outer 0..40 with a hole 10..30 and an island 15..25 in the hole; a second part apart.
    WriteContours(Path("Z.TMP"), {test::Square(0, 0, 40), test::Square(10, 10, 20, false), test::Square(15, 15, 10),
                                  test::Square(60, 0, 10)});
    OrderContoursByZones("Z.TMP", "G.TMP", -1, 0, 0);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> all = ReadRecords(Path("G.TMP"));
    size_t separators = 0;
    for (const TVectorRecord& r : all)
        if (r.Op == op::PenChange) {
            ++separators;
            EXPECT_EQ(+r.X, 0.0f);
            EXPECT_EQ(+r.Y, 0.0f);
            EXPECT_EQ(+r.Z, 0.0f);
        }
    EXPECT_EQ(separators, 2u);
    EXPECT_EQ(all.back().Op, op::PenChange);
    const std::vector<TGroup> groups = Groups("G.TMP");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(Starts(groups[0].records), 3u);  // hole, island, then the seed
    EXPECT_EQ(Starts(groups[1].records), 1u);
    EXPECT_FALSE(groups[0].noSeparator);
    EXPECT_FALSE(groups[1].noSeparator);
    // The seed comes last in its group.
    EXPECT_FLOAT_EQ(groups[0].records.back().X, 0.0f);
}

TEST_F(ContourZonesTest, ContoursMarkedAsNoSeedThatNoGroupTookComeLastWithoutASeparator) {
    std::vector<TVectorRecord> records =
        test::ContourRecords({test::Square(0, 0, 20), test::Square(5, 5, 5, false), test::Square(50, 50, 5)});
    // The second and third contours are marked -4; the second lies inside the first.
    int contour = -1;
    for (TVectorRecord& r : records)
        if (r.Op == op::ContourStart && ++contour >= 1) r.Z = -4;
    WriteRecords(Path("Z.TMP"), records);
    OrderContoursByZones("Z.TMP", "G.TMP", -1, -4, 2);
    const std::vector<TGroup> groups = Groups("G.TMP");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(Starts(groups[0].records), 2u);
    EXPECT_FALSE(groups[0].noSeparator);
    EXPECT_EQ(Starts(groups[1].records), 1u);
    EXPECT_TRUE(groups[1].noSeparator);
    EXPECT_FLOAT_EQ(groups[1].records[0].X, 50.0f);
}

TEST_F(ContourZonesTest, ASeparatorAtTheReadingPositionGivesAnEmptyGroup) {
    WriteRecords(Path("G.TMP"), {{op::PenChange, 0, 0, 0}, {op::ContourStart, 1, 1, 0}, {op::Point, 2, 1, 0}});
    int32_t position = 0;
    bool noSeparator = true;
    EXPECT_TRUE(ExtractNextZoneGroup("G.TMP", "ONE.TMP", position, noSeparator));
    EXPECT_FALSE(noSeparator);
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(ReadRecords(Path("ONE.TMP")).empty());
    EXPECT_TRUE(ExtractNextZoneGroup("G.TMP", "ONE.TMP", position, noSeparator));
    EXPECT_TRUE(noSeparator);
    EXPECT_EQ(ReadRecords(Path("ONE.TMP")).size(), 2u);
    EXPECT_FALSE(ExtractNextZoneGroup("G.TMP", "ONE.TMP", position, noSeparator));
}

TEST_F(ContourZonesTest, ASeedOfMoreThan32767RecordsIsHeldWholeAndItsIslandsFound) {
    // A circle of 40,000 points around an island.
    std::vector<TVectorRecord> records;
    const int n = 40000;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        records.push_back({i == 0 ? op::ContourStart : op::Point, static_cast<float>(50 + 40 * std::cos(a)),
                           static_cast<float>(50 + 40 * std::sin(a)), 0});
    }
    for (const TVectorRecord& r : test::ContourRecords({test::Square(45, 45, 10, false)})) records.push_back(r);
    WriteRecords(Path("Z.TMP"), records);
    test::OpenTestWindow(640, 480);
    OrderContoursByZones("Z.TMP", "G.TMP", 12, 0, 2);
    const std::vector<TGroup> groups = Groups("G.TMP");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].records.size(), records.size());
    EXPECT_FLOAT_EQ(groups[0].records[0].X, 45.0f);  // the island first
}

}  // namespace
}  // namespace zevo
