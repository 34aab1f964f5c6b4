// A whole-program session with a column sign set: the user opens the sign-set menu of the
// text workspace (Alt+T, "Schildsätze": 1319), sets the sign frame in the plate-limits
// form, lays out 2 columns in the columns dialog, saves the layout as a ".SLA" file and
// reads it back from the layout file menu. The file holds both columns, reading it lays
// out the same lines again, and the file is not changed by the reading.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/SignLayoutFiles.h"
#include "signs/SignSetLayouts.h"
#include "signs/SignSetStore.h"
#include "signs/TextWorkspace.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<int16_t> g_setChoices, g_fileChoices;
std::vector<uint8_t> g_saved;
bool g_looked = false;

void SignSetMenu(TChoiceMenu& menu) {
    menu.Choice = 0;
    if (g_setChoices.empty()) {
        g_looked = true;
        TSignSetParams p{};
        ReadParamSection(kSignLayoutSection, &p, sizeof p);
        EXPECT_EQ(+p.ColumnCount, 2);
        EXPECT_EQ(+SignParams.LineCount, CountMatrixLines(p)) << "the columns read are laid out again";
        const std::vector<uint8_t> bytes = test::ReadFileBytes(g_folder + "ZWEI.SLA");
        EXPECT_EQ(bytes, g_saved) << "reading does not change the file";
        return;
    }
    menu.Choice = g_setChoices.front();
    g_setChoices.erase(g_setChoices.begin());
}

void FileMenu(TChoiceMenu& menu) {
    menu.Choice = g_fileChoices.front();
    g_fileChoices.erase(g_fileChoices.begin());
    if (menu.Choice == 1) {
        // Before reading: what was saved, and a different layout in the section.
        g_saved = test::ReadFileBytes(g_folder + "ZWEI.SLA");
        ASSERT_EQ(g_saved.size(), 106u + 2 * 11) << "the magic, the record and both columns";
        EXPECT_EQ(std::string(g_saved.begin() + 1, g_saved.begin() + 9), "ZVSOFT_K");
        int32_t columns = 0;
        std::memcpy(&columns, g_saved.data() + 9 + 24, sizeof columns);
        EXPECT_EQ(columns, 2);
        TSignSetParams p{};
        ReadParamSection(kSignLayoutSection, &p, sizeof p);
        p.ColumnCount = 7;
        WriteParamSection(kSignLayoutSection, &p, sizeof p);
    }
    script::FileDialogAccept(g_folder + "ZWEI.SLA");
}

void PlaySession() {
    script::TypeAltChar('t');  // the menu bar's "Text": block 9
    script::TypeChar('c');     // "Schildsätze": 1319
    // The plate limits form, taken as it stands.
    script::PressKey(platform::VK_F1);
    // The columns dialog: 2 columns, then F1 (OK).
    script::TypeChar('2');
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);
}

class SignColumnsSessionTest : public test::MenuSessionTest {};

TEST_F(SignColumnsSessionTest, TwoColumnsAreLaidOutSavedAsALayoutFileAndReadBack) {
    g_folder = Folder();
    g_looked = false;
    g_setChoices = {1, 3, 9, 9};
    g_fileChoices = {3, 1};
    RunSignSetMenuTestSeam = SignSetMenu;
    RunSignLayoutMenuTestSeam = FileMenu;
    RunSession(PlaySession);
    EXPECT_TRUE(g_looked);
    EXPECT_TRUE(g_fileChoices.empty());
    RunSignSetMenuTestSeam = nullptr;
    RunSignLayoutMenuTestSeam = nullptr;
}

}  // namespace
}  // namespace zevo
