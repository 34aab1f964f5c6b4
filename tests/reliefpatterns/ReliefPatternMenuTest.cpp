/*
 * Checks the pattern menu at two levels. One test compares the function pointer that each item
 * number yields with the expected tool; the other runs the menu command on scripted input and
 * counts the message boxes that appear. Input and box answer are queued before the command runs,
 * because the call returns only after the menu and tool are done.
 */
#include "reliefpatterns/ReliefPatternMenu.h"

#include <gtest/gtest.h>

#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefpatterns/BrickWallTool.h"
#include "reliefpatterns/ChainTool.h"
#include "reliefpatterns/CordTool.h"
#include "reliefpatterns/GridPatternTool.h"
#include "reliefpatterns/HammerBlowsTool.h"
#include "reliefpatterns/PatternFillTool.h"
#include "reliefpatterns/PatternLineTool.h"
#include "reliefpatterns/SandTextureTool.h"
#include "reliefpatterns/ShapesAtPointsTool.h"
#include "reliefpatterns/SpiralTool.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;

TEST(ReliefPatternMenuItems, EachItemStartsItsTool) {
    // Menu order: item n is compared with tools[n - 1], so a new menu item needs its entry here or
    // the loop reads past the array.
    const TReliefPatternToolEntry tools[] = {RunGridPatternTool, RunBrickWallTool,   RunPatternFillTool,
                                             RunHammerBlowsTool, RunSandTextureTool, RunPatternLineTool,
                                             RunCordTool,        RunChainTool,       RunShapesAtPointsTool,
                                             RunSpiralTool};
    for (int item = 1; item <= kReliefPatternMenuItems; ++item) EXPECT_EQ(ReliefPatternToolOf(item), tools[item - 1]);
    // 0 and 11 lie just outside the ten items and must yield null.
    EXPECT_EQ(ReliefPatternToolOf(0), nullptr);
    EXPECT_EQ(ReliefPatternToolOf(11), nullptr);
}

class ReliefPatternMenuTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        script::SetDeliverOnWait(true);
    }
    void TearDown() override {
        script::SetDeliverOnWait(false);
        ProgramFolderTest::TearDown();
    }
};

// Without a relief every tool refuses to start with a message: the chosen item has reached
// its tool, and a cancelled menu starts none.
TEST_F(ReliefPatternMenuTest, TheChosenItemReachesItsToolAndACancelStartsNone) {
    for (int item = 0; item <= kReliefPatternMenuItems; ++item) {
        // The click height below is computed from CursorY, so it is set afresh for each pass.
        CursorY = static_cast<int16_t>(GraphicArea.Y1 + 100);
        // Boxes add up over the passes, so only the growth counts.
        const size_t boxes = script::BoxesShown().size();
        if (item == 0) {
            script::TypeChar(27);
        } else {
            // Items are 21 pixels apart: item 1 is clicked at CursorY + 6, item 10 at CursorY +
            // 195.
            script::Click(script::Button::Left, ScreenWidth - 60, CursorY - 32 + 24 + 4 + 21 * (item - 1) + 10);
            script::PushBoxAnswer(platform::IDOK);
        }
        RunReliefCommand(kReliefPatternMenuCommand);
        EXPECT_EQ(script::BoxesShown().size(), boxes + (item == 0 ? 0 : 1)) << item;
    }
}

}  // namespace
}  // namespace zevo
