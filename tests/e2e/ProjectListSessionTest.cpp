// Whole-program sessions of "Projektliste" (3012) in the project menu: the list of recent
// projects names "Alt.SLD" and "Neu.SLD" (the second a rectangle of 20 x 10 mm in layer 0)
// and a third project whose file is gone. The user opens the project menu with Alt+P,
// chooses the line by its hot key and picks an entry in the menu of the list: "Neu.SLD"
// opens as the drawing and moves to the top of the list and into the project name; the
// missing one is refused with a warning and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ShortString.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/ProjectList.h"
#include "support/ContourFiles.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
int g_item = 0;
bool g_checked = false;

const test::Contour kOld = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};
const test::Contour kNew = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};

std::vector<std::string> Listed() {
    return {WorkFolder + "Alt.SLD", WorkFolder + "Neu.SLD", WorkFolder + "Weg.SLD"};
}

void SetUpList() {
    test::WriteFileBytes(g_folder + "Alt.SLD", test::RectangleProjectFile(kOld));
    test::WriteFileBytes(g_folder + "Neu.SLD", test::RectangleProjectFile(kNew));
    ShortString<255> list[kProjectListEntries];
    for (size_t i = 0; i < Listed().size(); ++i) list[i] = Listed()[i];
    WriteParamSection(kProjectListSection, list, sizeof list);
}

std::string ProjectName() {
    ShortString<255> name;
    ReadParamSection(kProjectNameSection, &name, sizeof name);
    return name.str();
}

void CheckOpened() {
    g_checked = true;
    EXPECT_EQ(ReadProjectList(), (std::vector<std::string>{WorkFolder + "Neu.SLD", WorkFolder + "Alt.SLD",
                                                            WorkFolder + "Weg.SLD"}));
    EXPECT_EQ(ProjectName(), WorkFolder + "Neu.SLD");
    test::ExpectRecordsFloatEq(test::ReadRecordFile(g_folder + "Layer0.TMP"), test::ContourRecords({kNew}));
    EXPECT_EQ(LayerRecordCount[0], 5);
}

void CheckRefused() {
    g_checked = true;
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_EQ(script::BoxesShown().back().text, DosTextToAnsi(GetMessageText(49, -40)));
    EXPECT_EQ(ReadProjectList(), Listed());
    EXPECT_NE(ProjectName(), WorkFolder + "Weg.SLD");
    EXPECT_TRUE(test::ReadRecordFile(g_folder + "Layer0.TMP").empty());
}

void PlaySession() {
    script::Check(SetUpList);
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar('p');     // "Projektliste", 3012
    // The menu of the list opens at the top left, below the menu bar: its items from y 44,
    // 21 pixels apart.
    const int x = 120, y = 16 + 24 + 4 + 21 * (g_item - 1) + 10;
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
    if (g_item == 3) script::PushBoxAnswer(platform::IDOK);  // the file is missing
    script::Check(g_item == 3 ? CheckRefused : CheckOpened);
}

class ProjectListSessionTest : public test::MenuSessionTest {
protected:
    void Run(int item) {
        g_folder = Folder();
        g_item = item;
        g_checked = false;
        RunSession(PlaySession);
        EXPECT_TRUE(g_checked);
    }
};

TEST_F(ProjectListSessionTest, AnEntryOpensAsTheDrawingAndMovesToTheTop) { Run(2); }

TEST_F(ProjectListSessionTest, AMissingProjectIsRefusedAndTheListStays) { Run(3); }

}  // namespace
}  // namespace zevo
