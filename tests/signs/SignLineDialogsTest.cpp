// The two dialogs on a sign's text line: the line spacing panel and the text field menu.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "core/TextSections.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/LineSpacingDialog.h"
#include "signs/TextFieldMenu.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

using test::Typed;
using test::Then;

namespace script = platform::script;
using test::ClickAt;
using test::Key;
using test::Type;
using test::UserStage;

// The spacing panel on the 1024 x 768 test screen: (352, 332)-(672, 426); OK strictly
// inside x 624 ... 646 and Abbruch 646 ... 668, y 336 ... 358; the fields in text rows
// 23, 24 and 25 (y 372, 388, 404 and 11 more), clicked through the list area from y 364.
constexpr int kOkX = 635, kCancelX = 657, kButtonY = 347;
constexpr int kFieldX = 630;
int FieldY(int k) { return 16 * (23 + k) + 8; }

class SignLineDialogsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
    }
    // The spacing after the panel ran with the stages; the height must stay as it was.
    float Spacing(float spacing, float height, const std::vector<UserStage>& stages) {
        MouseButtons = 0;
        test::FillPattern();
        test::QueueStages(stages);
        const float given = height;
        EditLineSpacingDialog(spacing, height);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panel is put back";
        EXPECT_EQ(height, given);
        return spacing;
    }
};

// ---- Line spacing ----------------------------------------------------------------------------

TEST_F(SignLineDialogsTest, FieldsShowTheSpacingInThreeForms) {
    // Each field, confirmed as shown, writes its form back: percent / 10 is 12 (120.000),
    // pitch x 10 / height is 12 (12.000), and a gap of 2 (2.000) is the fixed gap -2.
    EXPECT_FLOAT_EQ(Spacing(-2, 10, {Key(platform::VK_F1)}), 12);
    EXPECT_FLOAT_EQ(Spacing(-2, 10, {Type(13), Key(platform::VK_F1)}), 12);
    EXPECT_FLOAT_EQ(Spacing(-2, 10, {Type(13), Type(13), Key(platform::VK_F1)}), -2);
    // Spacing 15 with height 10 shows 150.000, 15.000 and 5.000 (a gap of 5 stores -5).
    EXPECT_FLOAT_EQ(Spacing(15, 10, {Type(9), Type(9), Key(platform::VK_F1)}), -5);
}

TEST_F(SignLineDialogsTest, TypedValuesStoreTheSpacing) {
    const struct {
        const char* name;
        float spacing, height;
        std::vector<UserStage> stages;
        float expected;
    } cases[] = {
        {"a gap of 3 is a fixed gap", -2, 10, Then({Type(9), Type(9)}, Typed("3")), -3},
        {"a gap of -2 is a pitch of 0.8 heights", 15, 10, Then({Type(9), Type(9)}, Typed("-2")), 8},
        {"200 percent", 15, 10, Typed("200"), 20},
        {"a pitch of 25 mm at height 10", 15, 10, Then({Type(9)}, Typed("25")), 25},
        {"a click on the gap's row", 15, 10, Then({ClickAt(kFieldX, FieldY(2))}, Typed("4")), -4},
        {"Up goes back to the pitch", 15, 10, Then({Type(9), Type(9), Key(platform::VK_UP)}, Typed("30")), 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UserStage> stages = c.stages;
        stages.push_back(Key(platform::VK_F1));
        EXPECT_FLOAT_EQ(Spacing(c.spacing, c.height, stages), c.expected);
    }
}

TEST_F(SignLineDialogsTest, NeitherOkNorAbbruchNorEscUndoesAnEdit) {
    EXPECT_FLOAT_EQ(Spacing(15, 10, Then(Typed("200"), {ClickAt(kCancelX, kButtonY)})), 20);
    EXPECT_FLOAT_EQ(Spacing(15, 10, Then(Typed("80"), {ClickAt(kOkX, kButtonY)})), 8);
    EXPECT_FLOAT_EQ(Spacing(15, 10, Then(Typed("30"), {Type(27)})), 3);
    EXPECT_FLOAT_EQ(Spacing(15, 10, {ClickAt(100, 600, script::Button::Right)}), 15);
}

TEST_F(SignLineDialogsTest, HeightZeroStoresNoInfiniteOrUndefinedSpacing) {
    // The percent of a gap at height 0 is undefined: it shows 0, and confirming it stores 0.
    EXPECT_FLOAT_EQ(Spacing(-2, 0, {Key(platform::VK_F1)}), 0);
    // A pitch at height 0 would be infinite, a gap of 0 undefined: the spacing stays
    // (the tab through the percent field stores 50 / 10).
    EXPECT_FLOAT_EQ(Spacing(5, 0, Then({Type(9)}, Then(Typed("12"), {Key(platform::VK_F1)}))), 5);
    EXPECT_FLOAT_EQ(Spacing(5, 0, {Type(9), Type(9), Key(platform::VK_F1)}), 5);
    // A gap above 0 needs no height.
    EXPECT_FLOAT_EQ(Spacing(5, 0, Then({Type(9), Type(9)}, Then(Typed("3"), {Key(platform::VK_F1)}))), -3);
}

// ---- Text field menu -------------------------------------------------------------------------

TEST_F(SignLineDialogsTest, TextFieldMenuSetsTheKind) {
    // The menu's items lie 24 + 4 pixels below its top, 21 apart; the place is found on
    // the screen while the menu runs.
    const auto item = [](int i) {
        return test::ClickWhere([i] {
            const test::TChangedArea area = test::ChangedArea();
            return std::pair<int, int>{(area.x1 + area.x2) / 2, area.y1 + 24 + 4 + 21 * (i - 1) + 10};
        });
    };
    const struct {
        const char* name;
        uint8_t kind;
        UserStage choice;
        uint8_t expected;
    } cases[] = {
        {"Breite", 'V', item(2), 'B'},
        {"Textfeld", 'B', item(3), 'T'},
        {"Verzerrung", 'T', item(1), 'V'},
        {"closed without a choice", 'B', Type(27), 'B'},
        {"right button", 'V', ClickAt(100, 600, script::Button::Right), 'V'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MouseButtons = 0;
        test::FillPattern();
        CursorY = 200;
        TTextLine line{};
        line.Kind = c.kind;
        test::QueueStages({c.choice});
        ChooseTextFieldOption(line);
        test::FinishStages();
        EXPECT_EQ(line.Kind, c.expected);
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

// The title and the items of the first choice menu drawn.
std::vector<std::string> g_menuTexts;
void RecordMenuTexts(const TChoicesOffered& menu) {
    if (!menu.Menu || menu.Items.empty() || !g_menuTexts.empty()) return;
    g_menuTexts.push_back(menu.Menu->Title.str());
    for (size_t i = 0; i < menu.Items.size(); ++i) g_menuTexts.push_back(menu.Menu->Items[i].str());
}

TEST_F(SignLineDialogsTest, TextFieldMenuFollowsTheLanguage) {
    const struct {
        const char* language;
        std::vector<std::string> texts;  // the title, then the items
    } cases[] = {{"EN", {"Text field", "Distortion", "Width", "Text field"}},
                 {"DE", {"Textfeld", "Verzerrung", "Breite", "Textfeld"}}};
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        g_menuTexts.clear();
        ChoicesOfferedTestSeam = RecordMenuTexts;
        MouseButtons = 0;
        TTextLine line{};
        line.Kind = 'B';
        test::QueueStages({Type(27)});
        ChooseTextFieldOption(line);
        test::FinishStages();
        ChoicesOfferedTestSeam = nullptr;
        EXPECT_EQ(g_menuTexts, c.texts) << c.language;
    }
}

}  // namespace
}  // namespace zevo
