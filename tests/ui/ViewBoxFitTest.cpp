// The view fitted to a box of cells: the scale of the narrower side, whole pixels per
// step when snapping, the 500-pixel limit and a window without room.
#include "ui/ViewBoxFit.h"

#include <gtest/gtest.h>

#include "core/MainWindow.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

class ViewBoxFitTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        HeaderHeight = 52;
    }
};

TEST_F(ViewBoxFitTest, TheBoxFillsTheViewAtTheScaleOfItsNarrowerSide) {
    // The test screen: ScreenWidth 1023, ScreenHeight 767: 844 x 715 pixels for the box.
    struct Case {
        TStepBox box;
        bool snap;
        float scale;
    };
    const Case cases[] = {
        {{0, 0, 400, 100}, false, 844.0f / 400.0f},  // wide: the width decides
        {{0, 0, 100, 400}, false, 715.0f / 400.0f},  // tall: the height decides
        {{0, 0, 400, 100}, true, 2.0f},              // 2.11 rounded
        {{0, 0, 100, 400}, true, 2.0f},              // 1.79 rounded
        {{10, 20, 11, 21}, false, 500.0f},           // one cell: at most 500 pixels
        {{0, 0, 3000, 100}, true, 1.0f},          // 0.28 snapped: at least 1
        {{5, 5, 5, 5}, false, 500.0f},               // a box without extent
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.box.X2);
        FitViewToBox(k.box, k.snap);
        EXPECT_FLOAT_EQ(ViewScaleX, k.scale);
        EXPECT_FLOAT_EQ(ViewScaleY, k.scale);
        EXPECT_FLOAT_EQ(ViewMinX, static_cast<float>(k.box.X1));
        EXPECT_FLOAT_EQ(ViewMinY, static_cast<float>(k.box.Y1));
        EXPECT_FLOAT_EQ(ViewMaxX, k.box.X1 + 844.0f / k.scale);
        EXPECT_FLOAT_EQ(ViewMaxY, k.box.Y1 + 715.0f / k.scale);
    }
}

TEST_F(ViewBoxFitTest, AScreenWithoutRoomGivesScaleOneInsteadOfAnEndlessView) {
    HeaderHeight = ScreenHeight;
    FitViewToBox(TStepBox{0, 0, 10, 10}, false);
    EXPECT_FLOAT_EQ(ViewScaleX, 1.0f);
    HeaderHeight = 52;
    FitViewToBox(TStepBox{0, 0, 10, 10000}, true);  // 0.07 pixels a step round to 0
    EXPECT_FLOAT_EQ(ViewScaleY, 1.0f);
    EXPECT_FLOAT_EQ(ViewMaxX, 844.0f);
}

}  // namespace
}  // namespace zevo
