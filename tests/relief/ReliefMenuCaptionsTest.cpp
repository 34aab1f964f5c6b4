// The relief menus hand their captions whole to the menu, which widens for them: in German
// and in English, a text longer than the length it used to be read with shows to its end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "drawing/ScriptedView.h"
#include "relief/ReliefEditCommands.h"
#include "relief/ReliefLimits.h"
#include "relief/ReliefZLimits.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

// The menus drawn (title and items), each as it first waited for a choice.
std::vector<TChoiceMenu>& MenusShown() {
    static std::vector<TChoiceMenu> menus;
    return menus;
}

void RecordMenu(const TChoicesOffered& offered) {
    if (offered.Menu != nullptr && !offered.Items.empty()) MenusShown().push_back(*offered.Menu);
}

void CancelMenu(TChoiceMenu& menu) {
    MenusShown().push_back(menu);
    menu.Choice = 0;
}

class ReliefMenuCaptionsTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        test::ScriptedViewTest::SetUp();
        MenusShown().clear();
        ReliefEditMenuTestSeam = CancelMenu;
        ReliefZLimitsMenuTestSeam = CancelMenu;
        ChoicesOfferedTestSeam = RecordMenu;
        // 10 x 20 cells of 1 mm.
        test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(10, 20, 0, 300), std::vector<int16_t>(200, 50));
    }
    void TearDown() override {
        ChoicesOfferedTestSeam = nullptr;
        ReliefZLimitsMenuTestSeam = nullptr;
        ReliefEditMenuTestSeam = nullptr;
        test::UseMessagesOf("DE");
        test::ScriptedViewTest::TearDown();
    }
};

TEST_F(ReliefMenuCaptionsTest, TheMenusShowTheirTextsWhole) {
    struct Case {
        const char* name;
        std::function<void()> show;
        int item;  // 0: the title
        std::string german, english;  // DOS code page
    };
    const Case cases[] = {
        {"display menu, clipboard", [] { EditReliefDisplay(); }, 5, "Zwischenablage", "Clipboard"},
        {"Z limits, shift at a point", [] { EditReliefLimits(); }, 3, "Punkt auf einer Hilfslinie klicken",
         "Click a point on a guide line"},
        {"extract and save, title",
         [] {
             test::QueueStages({test::Type(27)});
             ExtractAndSave(TExtractWindow{2.5f, 2.5f, 6.5f, 6.5f}, kExtractRectangle);
             test::FinishStages();
         },
         0, "Datei ab Position neu schreiben?", "Rewrite the file from here?"},
    };
    for (const char* language : {"DE", "EN"}) {
        test::UseMessagesOf(language);
        const bool english = std::string(language) == "EN";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + language);
            MenusShown().clear();
            c.show();
            ASSERT_FALSE(MenusShown().empty());
            const TChoiceMenu& menu = MenusShown().front();
            EXPECT_EQ(c.item == 0 ? menu.Title.str() : menu.Items[c.item - 1].str(), english ? c.english : c.german);
        }
    }
}

}  // namespace
}  // namespace zevo
