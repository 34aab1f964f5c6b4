// The pattern tools hand their menu texts and prompts whole to the menu and the status line:
// in German and in English a text longer than the length it used to be read with shows to its
// end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/TextsDrawn.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefpatterns/ChainTool.h"
#include "reliefpatterns/CrestCurveSurfaceTool.h"
#include "reliefpatterns/SplineSurfaceTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

// The menus drawn.
std::vector<TChoiceMenu>& MenusShown() {
    static std::vector<TChoiceMenu> menus;
    return menus;
}

// The places of the items of the menu drawn last.
std::vector<TScreenRect> g_items;

void RecordMenu(const TChoicesOffered& offered) {
    if (offered.Menu == nullptr || offered.Items.empty()) return;
    MenusShown().push_back(*offered.Menu);
    g_items = offered.Items;
}

class PatternToolMenuCaptionsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        ResetPropertyFile();
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(41, 41, 0, 0),
                              std::vector<int16_t>(41 * 41, 0));
        test::StartDialogTest();
        platform::script::SetDeliverOnWait(true);
        ChoicesOfferedTestSeam = RecordMenu;
    }
    void TearDown() override {
        ChoicesOfferedTestSeam = nullptr;
        test::UseMessagesOf("DE");
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(PatternToolMenuCaptionsTest, TheMenusShowTheirTextsWhole) {
    struct Case {
        const char* name;
        std::function<void()> run;
        int item;  // 0: the title
        std::string german, english;  // DOS code page
    };
    const Case cases[] = {
        {"chain, line style", [] { RunChainTool(0); }, 6, "Linienstil:Kugelfr\x84ser", "Line style:Ball end mill"},
        {"crest curve surface", [] { RunCrestCurveSurfaceTool(0); }, 0, "Scheitelkurvenfl\x84" "che",
         "Crest curve surface"},
    };
    for (const char* language : {"DE", "EN"}) {
        test::UseMessagesOf(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + language);
            test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
            ActiveBufferInUse = 1;
            MenusShown().clear();
            test::QueueStages({test::Type(27)});
            c.run();
            test::FinishStages();
            ASSERT_FALSE(MenusShown().empty());
            const TChoiceMenu& menu = MenusShown().front();
            EXPECT_EQ(c.item == 0 ? menu.Title.str() : menu.Items[c.item - 1].str(),
                      std::string(language) == "EN" ? c.english : c.german);
        }
    }
}

// The spline surface's point moving asks with its whole prompt in either language.
TEST_F(PatternToolMenuCaptionsTest, TheSplineSurfacePromptShowsWhole) {
    const struct {
        const char* language;
        std::string prompt;  // Windows code page
    } cases[] = {
        {"DE", "St\xFCtzpunkt verschieben"},
        {"EN", "Move support point"},
    };
    const test::UserStage moveItem = test::ClickWhere([] {
        const TScreenRect& r = g_items.at(3);
        return std::pair<int, int>{(r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2};
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
        ActiveBufferInUse = 1;
        std::string drawn;
        platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        platform::script::PushBoxAnswer(platform::IDYES);  // the cancel question
        test::QueueStages({moveItem, test::Type(27), test::Type(27)});
        RunSplineSurfaceTool(0);
        test::FinishStages();
        platform::script::SetTextDrawnWatcher({});
        EXPECT_NE(drawn.find(c.prompt), std::string::npos) << drawn;
    }
}

}  // namespace
}  // namespace zevo
