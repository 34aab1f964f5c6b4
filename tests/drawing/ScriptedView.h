// Scripted input and screen grabs for the command tests of this folder, on the picking
// screen of support/ViewScreen.h (world millimetres to screen pixels).
#pragma once

#include <cstdint>
#include <vector>

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/ViewScreen.h"
#include "ui/GraphicToolbar.h"

namespace zevo::test {

inline void ScriptClick(float x, float y, platform::script::Button b = platform::script::Button::Left) {
    platform::script::Click(b, ScreenXOf(x), ScreenYOf(y));
}
inline void ScriptMove(float x, float y) { platform::script::MoveMouse(ScreenXOf(x), ScreenYOf(y)); }

// Hands over whatever the script still holds (a release after the command returned).
inline void DrainScript() {
    while (platform::script::PendingEvents() > 0) {
        WaitForMessage();
        PumpMessages();
    }
}

// A command test on the picking screen, the settings loaded and the graphics toolbar
// laid out; what the script still holds is handed over at the end.
class ScriptedViewTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        SetUpPickingScreen();
        LayoutGraphicToolbar();
    }
    void TearDown() override {
        DrainScript();
        ProgramFolderTest::TearDown();
    }
};

}  // namespace zevo::test
