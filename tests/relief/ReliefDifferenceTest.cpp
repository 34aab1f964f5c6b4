// The difference against the background relief: the cell arithmetic in mm, the clamping,
// empty cells, mismatched backgrounds, the shifted copy and the menu.
#include "relief/ReliefDifference.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "drawing/ScriptedView.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "relief/ReliefHooks.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
// Marks a cell without a height, in the sources as well as in the expected results.
constexpr int16_t E = kReliefEmptyCell;

class ReliefDifferenceTest : public test::ScriptedViewTest {
protected:
    // The raw range stays at -100 to 300 whatever cells a test writes; callers vary just what the
    // conversion to mm and the size check depend on.
    static TReliefHeader Header(float originZ, float zStep, uint16_t rows = 2, uint16_t columns = 3) {
        TReliefHeader h = test::Relief16Header(rows, columns, -100, 300);
        h.OriginZ = originZ;
        h.ZStep = zStep;
        return h;
    }
};

// A difference of 0 mm is not raw 0 here. The result keeps the working relief's origin and step,
// so 0 mm is stored as (0 - 1.0) / 0.01 = -100.
TEST_F(ReliefDifferenceTest, TheDifferenceOfAReliefWithItselfIsZeroMillimetresAndKeepsEmptyCells) {
    const std::vector<int16_t> cells = {0, 50, E, 300, -100, E};
    test::WriteReliefFile("RELAR0.TMR", Header(1.0f, 0.01f), cells);
    test::WriteReliefFile(kBackgroundReliefFile, Header(1.0f, 0.01f), cells);
    EXPECT_TRUE(CombineWithBackgroundRelief(kBackgroundReliefFile, 0));
    EXPECT_EQ(test::ReadReliefCells("RELAR0.TMR"), (std::vector<int16_t>{-100, -100, E, -100, -100, E}));
    const TReliefHeader h = test::ReadHeaderBytes("RELAR0.TMR");
    EXPECT_EQ(h.MinRaw, -100);
    EXPECT_EQ(h.MaxRaw, 0);
}

// With h the height of the working cell and l that of the background, mode 0 gives h - l, mode 1 h
// + l and mode 2 2h - l. In the third case that is 2 x 2 - 0.5 = 3.5 mm, raw 350. The last two
// cases reach raw 60000 and -60000 and stop at the limits instead of wrapping. The lower limit is
// kReliefEmptyLimit, so that a very deep result is not taken for an empty cell.
TEST_F(ReliefDifferenceTest, ModesComputeInMillimetresAndClampWithoutMakingEmptyCells) {
    struct Case {
        const char* name;
        int32_t mode;
        int16_t a, b;
        float originZA, zStepA, originZB, zStepB;
        int16_t want;
    };
    const Case cases[] = {
        // h = 2 mm, l = 0.5 mm
        {"minus", 0, 200, 50, 0.0f, 0.01f, 0.0f, 0.01f, 150},
        {"plus", 1, 200, 50, 0.0f, 0.01f, 0.0f, 0.01f, 250},
        {"twice minus", 2, 200, 50, 0.0f, 0.01f, 0.0f, 0.01f, 350},
        // other Z step and origin of the background: l = 1 + 5 x 0.1 = 1.5 mm
        {"other grid in Z", 0, 200, 5, 0.0f, 0.01f, 1.0f, 0.1f, 50},
        {"empty background", 0, 200, E, 0.0f, 0.01f, 0.0f, 0.01f, E},
        {"empty working cell", 1, E, 5, 0.0f, 0.01f, 0.0f, 0.01f, E},
        {"above the top", 1, 30000, 30000, 0.0f, 0.01f, 0.0f, 0.01f, 32767},
        {"below the bottom", 0, -30000, 30000, 0.0f, 0.01f, 0.0f, 0.01f, kReliefEmptyLimit},
    };
    for (const Case& c : cases) {
        // One cell per relief is enough, as each result depends on the two cells at the same
        // place.
        test::WriteReliefFile("RELAR0.TMR", Header(c.originZA, c.zStepA, 1, 1), {c.a});
        test::WriteReliefFile(kBackgroundReliefFile, Header(c.originZB, c.zStepB, 1, 1), {c.b});
        CombineWithBackgroundRelief(kBackgroundReliefFile, c.mode);
        EXPECT_EQ(test::ReadReliefCells("RELAR0.TMR"), std::vector<int16_t>{c.want}) << c.name;
    }
}

TEST_F(ReliefDifferenceTest, ABackgroundOfAnotherSizeOrOriginLeavesTheReliefUnchanged) {
    test::WriteReliefFile("RELAR0.TMR", Header(0.0f, 0.01f), {1, 2, 3, 4, 5, 6});
    const std::vector<uint8_t> before = test::ReadFileBytes("RELAR0.TMR");
    // 3 x 2 holds as many cells as 2 x 3, so comparing file sizes or cell counts would not notice
    // the mismatch; rows and columns have to be compared.
    test::WriteReliefFile(kBackgroundReliefFile, Header(0.0f, 0.01f, 3, 2), {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(CombineWithBackgroundRelief(kBackgroundReliefFile, 0));
    EXPECT_EQ(test::ReadFileBytes("RELAR0.TMR"), before);
    TReliefHeader moved = Header(0.0f, 0.01f);
    // Now the size fits and the origin alone differs, which would pair cells from different
    // places.
    moved.OriginX = 1.0f;
    test::WriteReliefFile(kBackgroundReliefFile, moved, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(CombineWithBackgroundRelief(kBackgroundReliefFile, 0));
    EXPECT_EQ(test::ReadFileBytes("RELAR0.TMR"), before);
}

// The target cell at row r, column c takes the source cell at row r + b, column c - a, because the
// first stored row has the highest y. For a = 1, b = 1 the first target row comes from 4, 5, 6 and
// becomes 0, 4, 5. Cells with no source get raw 0, not the empty mark.
TEST_F(ReliefDifferenceTest, TheShiftedCopyMovesTowardsPlusXAndPlusYWithRawZero) {
    const std::vector<int16_t> cells = {1, 2, 3,  //
                                        4, 5, 6,  //
                                        7, 8, 9};
    struct Case {
        int32_t a, b;
        std::vector<int16_t> want;
    };
    const Case cases[] = {
        {1, 1, {0, 4, 5, 0, 7, 8, 0, 0, 0}},
        {-1, -1, {0, 0, 0, 2, 3, 0, 5, 6, 0}},
        {2, 0, {0, 0, 1, 0, 0, 4, 0, 0, 7}},
    };
    for (const Case& c : cases) {
        test::WriteReliefFile("A.TMR", Header(0.0f, 0.01f, 3, 3), cells);
        ShiftReliefFile("A.TMR", "B.TMR", c.a, c.b);
        EXPECT_EQ(test::ReadReliefCells("B.TMR"), c.want) << c.a << " " << c.b;
        EXPECT_EQ(test::ReadHeaderBytes("B.TMR").Rows, 3);
    }
    // The loop left a B.TMR behind, which would make the check for a missing file fail.
    std::remove("B.TMR");
    ShiftReliefFile("A.TMR", "B.TMR", 3, 0);  // as wide as the relief: nothing
    // Without a shift there is no copy either, so a caller cannot count on the target existing.
    ShiftReliefFile("A.TMR", "B.TMR", 0, 0);
    EXPECT_FALSE(test::PosixFileExists(Path("B.TMR")));
}

TEST_F(ReliefDifferenceTest, TheMenuCombinesWithTheBackgroundAndKeepsTheOldReliefAsBackup) {
    // RunReliefCommand runs what is registered for a code, so the hooks must be filled before the
    // command is called.
    RegisterReliefHooks();
    test::WriteReliefFile("RELAR0.TMR", Header(0.0f, 0.01f), {10, 20, 30, 40, 50, 60});
    const std::vector<uint8_t> before = test::ReadFileBytes("RELAR0.TMR");
    test::WriteReliefFile(kBackgroundReliefFile, Header(0.0f, 0.01f), {1, 1, 1, 1, 1, 1});
    CursorX = 400;
    CursorY = 300;
    // The click is queued before the command runs, for the menu to find when it opens. Its place
    // is relative to the cursor, here (430, 327), so it has to be computed after CursorX and
    // CursorY are set.
    script::Click(platform::script::Button::Left, CursorX + 30, CursorY - 32 + 38 + 21 * 1);
    CommandCode = kReliefDifferenceCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefDifferenceCommand));
    // The entry clicked adds the background: 10 + 1 = 11, as mode 1 does with equal steps and
    // origins.
    EXPECT_EQ(test::ReadReliefCells("RELAR0.TMR"), (std::vector<int16_t>{11, 21, 31, 41, 51, 61}));
    EXPECT_EQ(test::ReadFileBytes("RELAR0.BAK"), before);
}

}  // namespace
}  // namespace zevo
