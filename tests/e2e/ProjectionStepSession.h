// The way the projection sessions enter the projection workspace: the start page takes the
// stamp navigator, whose page goes on to its projection step (the tenth), runs it once and
// then ends.
#pragma once

#include "shell/Navigators.h"
#include "ui/ChoiceMenus.h"

namespace zevo::test {

// True once the navigator's page ran its projection step.
inline bool ProjectionStepRun = false;

// The navigator menus answered (RunNavigatorMenuTestSeam).
inline void AnswerNavigatorToProjectionStep(TChoiceMenu& menu) {
    if (menu.ItemPictures[0].str() != "Grenzen") {
        for (int i = 0; i < kChoiceMenuItems; ++i)
            if (menu.ItemPictures[i].str() == "Stempel") menu.Choice = static_cast<int16_t>(i + 1);
        return;
    }
    constexpr int16_t kSteps = 11, kProjectionStep = 10;
    if (ProjectionStepRun) {
        menu.Choice = kSteps + 3;  // the end item
    } else if (NavigatorStep + 1 < kProjectionStep) {
        menu.Choice = kSteps + 1;  // next
    } else {
        ProjectionStepRun = true;
        menu.Choice = kProjectionStep;
    }
}

}  // namespace zevo::test
