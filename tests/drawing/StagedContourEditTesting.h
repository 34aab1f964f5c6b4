// The contour edit commands driven by staged input: the stages are handed over whenever the
// program waits, and every queued stage must have been taken when the case ends. Kept apart
// from ContourEditTesting.h: with DialogTestScript.h, ClickAt with whole numbers makes a
// stage instead of clicking.
#pragma once

#include "ContourEditTesting.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ViewScreen.h"

namespace zevo::test {

class StagedContourEditTest : public ContourEditTest {
protected:
    void SetUp() override {
        ContourEditTest::SetUp();
        platform::script::SetDeliverOnWait(true);
    }
    void TearDown() override {
        FinishStages();
        ContourEditTest::TearDown();
    }
    // A click at a world point as a stage.
    static UserStage At(float x, float y, platform::script::Button b = platform::script::Button::Left) {
        return ClickAt(ScreenXOf(x), ScreenYOf(y), b);
    }
};

}  // namespace zevo::test
