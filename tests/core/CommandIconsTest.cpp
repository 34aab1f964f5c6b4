/*
 * Checks the table that links command codes to icon names, and the lookup that reads it. The
 * fixture builds the shared CommandIconTable before each test, and FindCommandIcon searches that
 * table without being handed it. The sign of a stored code carries a second fact, that the command
 * needs active objects, and the lookup passes it back through its code argument.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "core/CommandIcons.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class CommandIconsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        CommandIconTable = std::make_unique<TCommandIconTable>();
        BuildCommandIconTable(*CommandIconTable);
    }
};

TEST_F(CommandIconsTest, TheBuiltTableHolds675DistinctNamedCodesAndFiveEmptyEntries) {
    std::set<int> codes;
    for (int n = 1; n <= kCommandIconsUsed; ++n) {
        const TCommandIcon& entry = CommandIconTable->Entries[n - 1];
        EXPECT_NE(int{entry.Code}, 0) << "entry " << n;
        EXPECT_FALSE(entry.IconName.empty()) << "entry " << n;
        EXPECT_LE(int{entry.IconName.len}, 16) << "entry " << n;
        // Codes are compared without their sign: 68 and -68 would answer the same request, so only
        // one of them may be stored.
        EXPECT_TRUE(codes.insert(std::abs(int{entry.Code})).second) << "code " << int{entry.Code} << " twice";
    }
    EXPECT_EQ(codes.size(), 675u);
    for (int n = kCommandIconsUsed + 1; n <= kCommandIconEntries; ++n) {
        EXPECT_EQ(int{CommandIconTable->Entries[n - 1].Code}, 0) << "entry " << n;
        EXPECT_TRUE(CommandIconTable->Entries[n - 1].IconName.empty()) << "entry " << n;
    }
}

TEST_F(CommandIconsTest, TheFillRoutinesEachAddTheirRangeOfEntries) {
    TCommandIconTable table{};
    // The routines share one running position, counted from 1, and must run in this order. They
    // advance it by 68, 232 and 380, together the 680 entries of the table, the five empty ones at
    // its end included.
    int next = 1;
    AddCommandIcons1(table, next);
    EXPECT_EQ(next, 69);
    AddCommandIcons2(table, next);
    EXPECT_EQ(next, 301);
    AddCommandIcons3(table, next);
    EXPECT_EQ(next, 681);
}

// FindCommandIcon: the code as it goes in, the name and the code as they come back.
struct FindCase {
    const char* name;
    int16_t code;
    const char* icon;
    int16_t codeAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FindCase.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindCommandIconTest : public CommandIconsTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindCommandIconTest, GivesTheNameAndTheSignOfTheEntry) {
    const FindCase& c = GetParam();
    int16_t code = c.code;
    // The old text shows that a miss clears the name instead of leaving it alone.
    std::string name = "stale";
    FindCommandIcon(code, name);
    EXPECT_EQ(name, c.icon);
    EXPECT_EQ(code, c.codeAfter);
}

// The case names become parts of test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindCommandIconTest,
    ::testing::Values(FindCase{"PositiveEntry", 611, "ErsBogen", 611},
                      FindCase{"EntryNeedingActiveObjects", 68, "KOPIEREN", -68},
                      FindCase{"NegativeCodeIsNeverFound", -68, "", -68},
                      FindCase{"ZeroFindsAnEmptyEntry", 0, "", 0},
                      FindCase{"CodeWithoutEntry", 45, "", 45},
                      FindCase{"OwnPicture", 1815, "_RELKETTE", 1815},
                      FindCase{"LastCode", 9999, "ProgEnde", 9999},
                      FindCase{"FirstCode", 5, "Funktion5", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandIconsTest, TheCommandsThatNeedActiveObjectsAreStoredNegative) {
    const std::set<int> negative = {51, 52, 53, 54, 55, 56, 57, 59, 60, 61, 62, 63, 66, 67,
                                    68, 70, 71, 73, 75, 76, 643, 702, 703, 705, 706, 1405};
    // The empty entries pass too: code 0 is not negative and is not in the set.
    for (const TCommandIcon& entry : CommandIconTable->Entries)
        EXPECT_EQ(entry.Code < 0, negative.count(std::abs(int{entry.Code})) == 1) << int{entry.Code};
}

TEST_F(CommandIconsTest, WithoutTheTableNothingIsFound) {
    ResetCommandIcons();
    int16_t code = 611;
    std::string name = "stale";
    FindCommandIcon(code, name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(code, 611);
}

}  // namespace
}  // namespace zevo
