// Whole-program sessions of menu lines that reach commands of the main loop and of the
// scale workspace: the scripted user opens a block from the menu bar and chooses the line
// by its hot key, as from the screen, and the command's own answer shows that it ran: the
// area report of the drawn rectangle from "Konturflächen" and from item 2 of "Prüfmenü",
// the warning of the short holding-tab form on a drawing, the message of an empty
// selection from "Abwählen" and "Simulationsbild", the file selection of the scale folder
// from "Ordner wählen". The contour-clearing lines of its second group answer only when the
// workspace was entered as a step of the stamp navigator: "Zustelltiefen" there reports
// that there are no work layers yet.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "shell/Navigators.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A 20 x 10 mm rectangle in layer 0: 200 mm².
constexpr float kRectangleArea = 200.0f;

// The number after the first "= " of a box text (the area in mm² of the area report).
float FirstResult(const std::string& text) {
    const size_t at = text.find("= ");
    return at == std::string::npos ? -1.0f : std::strtof(text.c_str() + at + 2, nullptr);
}

// Item i of a choice menu whose top left corner stands at the pointer: the items follow the
// caption strip (24 pixels) 4 pixels down, 21 apart.
void ChooseMenuItem(int item) {
    test::ClickWhere([item] {
        return std::pair<int, int>{CursorX + 80, CursorY + 24 + 4 + 21 * (item - 1) + 10};
    })();
}

// The boxes the command showed: the first box of every session reports the incomplete
// installation of the test's program folder.
std::vector<script::ShownBox> CommandBoxes() {
    const std::vector<script::ShownBox>& all = script::BoxesShown();
    return all.empty() ? all : std::vector<script::ShownBox>(all.begin() + 1, all.end());
}

void ExpectAreaReport() {
    const std::vector<script::ShownBox> boxes = CommandBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(FirstResult(boxes[0].text), kRectangleArea, 0.02f * kRectangleArea) << boxes[0].text;
}

void ExpectOneBoxWith(const std::string& text) {
    const std::vector<script::ShownBox> boxes = CommandBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(text), std::string::npos) << boxes[0].text;
}

struct TMenuLineCase {
    const char* name;
    bool rectangle;                  // layer 0 holds the rectangle
    uint8_t barKey;                  // hot key of the block in the menu bar
    std::vector<uint8_t> lineKeys;   // hot keys typed in the side menu, in order
    std::function<void()> answers;   // queued before the keys: what the command will ask
    std::function<void()> afterKeys; // typed after the keys: the rest of the command's input
    std::function<void()> check;     // what shows that the command ran
};

std::vector<TMenuLineCase> Cases() {
    return {
        {"ContourAreasFromTheViewMenu", true, 'a', {'k'},
         [] { script::PushBoxAnswer(platform::IDOK); },
         [] { script::TypeChar('\r'); },  // the form of the raster step, as offered
         ExpectAreaReport},
        // Item 2 of the path-check menu is the same area report.
        {"PathCheckMenuFromTheOutputMenu", true, 'u', {'r'},
         [] {
             script::PushBoxAnswer(platform::IDOK);
             script::MoveMouse(GraphicArea.X1 + 60, GraphicArea.Y1 + 60);  // room for the menu
         },
         [] {
             ChooseMenuItem(2);
             script::TypeChar('\r');
         },
         ExpectAreaReport},
        // The short form of the holding tabs wants a path layer: a drawing gets its warning.
        {"ShortHoldingTabsFromTheToolpathMenu", true, 'w', {'t'},
         [] { script::PushBoxAnswer(platform::IDOK); }, [] {},
         [] { ExpectOneBoxWith(GetMessageText(3744, -80)); }},
        {"DeselectFromTheEditMenu", false, 'b', {'b'},
         [] { script::PushBoxAnswer(platform::IDOK); }, [] {},
         [] { ExpectOneBoxWith(GetMessageText(kMsgNoObjects, -39)); }},
        {"SimulationPictureFromTheOutputMenu", false, 'u', {'u'},
         [] { script::PushBoxAnswer(platform::IDOK); }, [] {},
         [] { ExpectOneBoxWith(GetMessageText(kMsgNoObjects, -39)); }},
        {"ScaleFolderFromTheRuler", false, 't', {'k', 'h'},
         [] { script::FileDialogCancel(); }, [] {},
         [] {
             ASSERT_EQ(script::FileDialogsShown().size(), 1u);
             EXPECT_TRUE(CommandBoxes().empty());
         }},
    };
}

TMenuLineCase g_case;
std::string g_folder;
bool g_checked = false;

void PlayMenuLine() {
    if (g_case.rectangle) {
        test::WriteRecordFile(g_folder + "Layer0.TMP", test::RectangleContour(10, 10, 30, 20));
        UpdateLayerRecordCounts();
    }
    g_case.answers();
    script::TypeAltChar(g_case.barKey);
    for (uint8_t key : g_case.lineKeys) script::TypeChar(key);
    g_case.afterKeys();
    script::Check([] {
        g_checked = true;
        g_case.check();
    });
}

class MenuLinesSessionTest : public test::MenuSessionTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(MenuLinesSessionTest, TheLineRunsItsCommand) {
    g_case = Cases()[GetParam()];
    g_folder = Folder();
    g_checked = false;
    RunSession(PlayMenuLine);
    EXPECT_TRUE(g_checked) << g_case.name << ": the session ended before the command had answered";
}

INSTANTIATE_TEST_SUITE_P(NewLines, MenuLinesSessionTest, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Cases()[info.param].name; });

// ---- The contour-clearing workspace as a navigator step ----------------------------------

constexpr int16_t kStampStartItem = 3;  // the start page offers sign, front panel, stamp, end
constexpr uint8_t kClearingStep = 8;    // "Stempel" (9929), the ninth step of the stamp page
constexpr int16_t kStampSteps = 11;     // then "next", "back" and "end"

bool g_clearingEntered = false;

// The navigator's menus: the stamp kind on the start page, then "next" up to the step that
// enters the contour-clearing workspace, that step, and "end" once it is back.
void ChooseStampClearingStep(TChoiceMenu& menu) {
    if (NavigatorKind != kNavigatorStamp) {
        EXPECT_EQ(menu.ItemPictures[kStampStartItem - 1].str(), "Stempel");
        menu.Choice = kStampStartItem;
    } else if (g_clearingEntered) {
        menu.Choice = kStampSteps + 3;
    } else if (NavigatorStep < kClearingStep) {
        menu.Choice = kStampSteps + 1;
    } else {
        g_clearingEntered = true;
        menu.Choice = kClearingStep + 1;
    }
}

void PlayClearingFromTheNavigator() {
    test::WriteRecordFile(g_folder + "Layer0.TMP", test::RectangleContour(10, 10, 30, 20));
    UpdateLayerRecordCounts();
    script::PushBoxAnswer(platform::IDOK);
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar('g');     // "Navigator", 6001
    script::TypeChar('i');     // in the workspace: "Zustelltiefen", 2006
    script::Check([] {
        g_checked = true;
        EXPECT_TRUE(g_clearingEntered);
        ExpectOneBoxWith(GetMessageText(kMsgNoObjects, -39));
    });
    script::TypeChar('z');  // "Zurück"
}

class ClearingLinesSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        RunNavigatorMenuTestSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(ClearingLinesSessionTest, TheDepthLineOfTheNavigatorStepRunsItsCommand) {
    g_folder = Folder();
    g_checked = false;
    g_clearingEntered = false;
    RunNavigatorMenuTestSeam = ChooseStampClearingStep;
    RunSession(PlayClearingFromTheNavigator);
    EXPECT_TRUE(g_checked);
}

}  // namespace
}  // namespace zevo
