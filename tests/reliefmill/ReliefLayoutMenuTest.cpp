// The marks of the zero-point picture and the clicks on them, and the relief menus that
// refuse to run without a relief.
#include "reliefmill/ReliefLayoutMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "relief/ReliefScaling.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

TEST(ReliefZeroPointMarks, EveryCodeHasItsPointAndAClickNearItGivesTheCode) {
    struct Case {
        int32_t code;
        int16_t x, y;
    };
    const Case cases[] = {{0, 50, 62}, {38, 74, 37}, {10, 50, 2}, {40, 2, 52}, {kNoZeroPreset, 88, 7}};
    for (const Case& c : cases) {
        int16_t x = 0, y = 0;
        ZeroPointMarkOfCode(c.code, x, y);
        EXPECT_EQ(x, c.x) << c.code;
        EXPECT_EQ(y, c.y) << c.code;
        EXPECT_EQ(ZeroPointCodeAt(static_cast<int16_t>(c.x + 3), static_cast<int16_t>(c.y - 3)), c.code);
    }
    int16_t x = 0, y = 0;
    ZeroPointMarkOfCode(3, x, y);  // not in the table: the point of no preset
    EXPECT_EQ(x, 88);
    EXPECT_EQ(ZeroPointCodeAt(60, 80), -1);  // between the points: the code stays
}

class ReliefMenusTest : public test::ProgramFolderTest {};

TEST_F(ReliefMenusTest, WithoutARelief42IsShownAndNoFileIsMade) {
    size_t boxes = 0;
    for (const int16_t code : {1738, 1739, 1740, 1789}) {
        SCOPED_TRACE(code);
        platform::script::PushBoxAnswer(platform::IDOK);
        EXPECT_TRUE(RunReliefCommand(code));
        ASSERT_EQ(platform::script::BoxesShown().size(), ++boxes);
        EXPECT_EQ(platform::script::BoxesShown().back().text, DosTextToAnsi(GetMessageText(42, -39)));
        EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.TMR")));
        EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
    }
}

}  // namespace
}  // namespace zevo
