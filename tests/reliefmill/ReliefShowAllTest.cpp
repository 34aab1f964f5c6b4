// "Show all" (1111) in the relief workspace fits the view to the relief working file.
#include "reliefmill/ReliefWorkspace.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ProgramState.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

class ReliefShowAllTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
    }
};

TEST_F(ReliefShowAllTest, ShowAllFitsTheViewToTheRelief) {
    // 61 x 61 cells of 1 mm from (600, -400): 600 ... 660 x -400 ... -340, far off the
    // plate the view shows now.
    TReliefHeader h = test::Relief16Header(61, 61);
    h.OriginX = 600.0f;
    h.OriginY = -400.0f;
    test::WriteReliefFile(Path("RELAR0.TMR"), h, std::vector<int16_t>(61 * 61, 20));
    ASSERT_LT(ViewMaxX, 600.0f);
    RunReliefWorkspaceCommand(1111, 44);
    EXPECT_LE(ViewMinX, 600.0f);
    EXPECT_GE(ViewMaxX, 660.0f);
    EXPECT_LE(ViewMinY, -400.0f);
    EXPECT_GE(ViewMaxY, -340.0f);
    // Fitted: the relief fills the view in at least one direction.
    EXPECT_LT(ViewMaxX - ViewMinX, 70.0f);
    EXPECT_LT(ViewMaxY - ViewMinY, 70.0f);
}

}  // namespace
}  // namespace zevo
