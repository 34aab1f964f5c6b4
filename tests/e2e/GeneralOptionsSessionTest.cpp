// A whole-program session of the general options (1093) in the photo-engraving workspace:
// the user enters the workspace from "Fotogravur" in the Extras menu and clicks "Allg.
// Optionen" in its side menu. The first time a new hint delay is typed and the form is left
// with Escape: nothing is stored. The second time the same value is typed and the form is
// taken with F1: the delay stands in the screen section of the parameter store, every other
// option of the form is kept, and the workspace keeps running until "Zurück".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kGeneralOptionsItem = 24;  // "Allg. Optionen" in the photo block (caption line 0)
constexpr uint16_t kPhotoWorkspace = 6;
constexpr int16_t kNewHintDelay = 37;

std::vector<std::string> g_steps;
TScreenSettings g_screenBefore{};
TGeneralSettings g_generalBefore{};

TScreenSettings StoredScreen() {
    TScreenSettings s{};
    ReadParamSection(kScreenSection, &s, sizeof s);
    return s;
}

TGeneralSettings StoredGeneral() {
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    return g;
}

void ClickGeneralOptions() {
    script::Check([] {
        g_steps.push_back(SideMenuCodes[kGeneralOptionsItem] == 1093 ? "menu 1093" : "no line 1093");
    });
    script::Click(script::Button::Left, MenuPanelX + 40, SideMenuItemTop(kGeneralOptionsItem) + 6);
}

// The rulers field is passed with Enter; the hint delay (the second field) gets the new value.
void TypeNewHintDelay() {
    script::TypeChar('\r');
    script::TypeControlLetter('y');
    script::TypeText(std::to_string(kNewHintDelay));
}

void CheckStoredOptions() {
    const TScreenSettings s = StoredScreen();
    const TGeneralSettings g = StoredGeneral();
    g_steps.push_back(s.HintDelay == kNewHintDelay ? "stored" : "not stored");
    EXPECT_EQ(+s.ShowRulers, +g_screenBefore.ShowRulers);
    EXPECT_EQ(+s.AskSaveAtExit, +g_screenBefore.AskSaveAtExit);
    EXPECT_EQ(+s.ViewSetting, +g_screenBefore.ViewSetting);
    const float tolerance = g.ArcFitTolerance, toleranceBefore = g_generalBefore.ArcFitTolerance;  // packed: copied
    EXPECT_EQ(tolerance, toleranceBefore);
    EXPECT_EQ(WorkspaceMode, kPhotoWorkspace);
}

void Play() {
    script::Check([] {
        g_screenBefore = StoredScreen();
        g_generalBefore = StoredGeneral();
        ASSERT_NE(g_screenBefore.HintDelay, kNewHintDelay);
    });
    script::TypeAltChar('x');  // the Extras block in the side menu
    script::TypeChar('f');     // "Fotogravur", 9923
    script::Check([] { g_steps.push_back(WorkspaceMode == kPhotoWorkspace ? "in the workspace" : "no workspace"); });
    ClickGeneralOptions();
    TypeNewHintDelay();
    script::TypeChar(27);
    script::Check([] {
        g_steps.push_back(StoredScreen().HintDelay == g_screenBefore.HintDelay ? "kept" : "stored on Escape");
    });
    ClickGeneralOptions();
    TypeNewHintDelay();
    script::PressKey(platform::VK_F1);
    script::Check(CheckStoredOptions);
    script::TypeChar('z');  // "Zurück", 9998
    script::Check([] { g_steps.push_back(WorkspaceMode == 0 ? "left" : "still in the workspace"); });
}

class GeneralOptionsSessionTest : public test::MenuSessionTest {};

TEST_F(GeneralOptionsSessionTest, TheLineOfThePhotoWorkspaceStoresTheChangedOption) {
    g_steps.clear();
    RunSession(Play);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"in the workspace", "menu 1093", "kept", "menu 1093", "stored",
                                                 "left"}));
}

}  // namespace
}  // namespace zevo
