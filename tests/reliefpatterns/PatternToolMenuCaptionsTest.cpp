// The pattern tools hand their menu texts whole to the menu, which widens for them: in
// German and in English a text longer than the length it used to be read with shows to its
// end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefpatterns/ChainTool.h"
#include "reliefpatterns/CrestCurveSurfaceTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

// The first menu drawn.
std::vector<TChoiceMenu>& MenusShown() {
    static std::vector<TChoiceMenu> menus;
    return menus;
}

void RecordMenu(const TChoicesOffered& offered) {
    if (offered.Menu != nullptr && !offered.Items.empty()) MenusShown().push_back(*offered.Menu);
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

}  // namespace
}  // namespace zevo
