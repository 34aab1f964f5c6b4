// A whole-program session with a column sign set: the user opens the sign-set menu of the
// text workspace (Alt+T, "Schildsätze": 1319), sets the sign frame in the plate-limits
// form, lays out 2 columns in the columns dialog, saves the layout as a ".SLA" file and
// reads it back from the layout file menu. The file holds both columns, reading it lays
// out the same lines again, and the file is not changed by the reading. Then the user
// imports a tab-separated table from the text menu ("Texte": 1382, item 6), turns the row
// chooser one notch to row 2 and takes it, and in the text line editor (9920) fits the
// texts ("Text einpassen": 1301) with Stretch: the sign text holds the fields of row 2,
// the widest line fills the usable width, and the ".SLA" file is still as saved.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "signs/TextFitting.h"
#include "signs/TextWorkspace.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/TextLineRendering.h"
#include "text/TextTable.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<int16_t> g_setChoices, g_fileChoices;
std::vector<uint8_t> g_saved;
bool g_looked = false;
bool g_tableChosen = false;
bool g_fitted = false;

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

// Item 6 of the text menu: the table file is chosen and its check in the editor closed.
void ImportTheTable(TChoiceMenu& menu) {
    menu.Choice = 6;
    g_tableChosen = true;
    test::WriteFileText(g_folder + "TABELLE.TXT", "Nummer\tName\tOrt\r\nA1\tMEIER\tBERLIN\r\nA2\tSCHULZE\tHAMBURG\r\n");
    script::FileDialogAccept(g_folder + "TABELLE.TXT");
    script::EditorClose();
}

// After the editor: row 2 in the sign text, stretched so that the widest line fills the
// usable width, the table numbered and the layout file unchanged.
void LookAtTheFittedSign() {
    g_fitted = true;
    EXPECT_EQ(test::ReadFileText(g_folder + "ExcelText.TXT"),
              "0001: Nummer\tName\tOrt\r\n0002: A1\tMEIER\tBERLIN\r\n0003: A2\tSCHULZE\tHAMBURG\r\n");
    EXPECT_EQ(ReadTextTableState().LastRow, 2);
    LoadSignParams();
    ASSERT_GE(+SignParams.LineCount, 3);
    EXPECT_EQ(test::StoredTextLine(1).Text.str(), "A1");
    EXPECT_EQ(test::StoredTextLine(2).Text.str(), "MEIER");
    EXPECT_EQ(test::StoredTextLine(3).Text.str(), "BERLIN");
    const TTextFitParams p = ReadTextFitParams();
    EXPECT_EQ(p.Stretch, 'E');
    EXPECT_EQ(p.Mode, 'A');
    // The width factor that makes the widest line, measured at factor 1, as wide as the
    // usable width.
    float widest = 0;
    for (int n = 1; n <= SignParams.LineCount; ++n) {
        TTextLine line = test::StoredTextLine(n);
        EXPECT_EQ(+line.WidthFactor, +test::StoredTextLine(1).WidthFactor) << n;
        line.Kind = 'V';
        line.WidthFactor = 1.0f;
        float h = 0, w = 0;
        MeasureTextLine(SignParams, line, h, w);
        widest = std::max(widest, w);
    }
    ASSERT_GT(widest, 0.0f);
    EXPECT_NEAR(test::StoredTextLine(1).WidthFactor, UsablePlateArea().Width() / widest, 1e-4);
    EXPECT_NE(+test::StoredTextLine(1).WidthFactor, 1.0f);
    EXPECT_EQ(test::ReadFileBytes(g_folder + "ZWEI.SLA"), g_saved);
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
    // The text menu: the table imported; the row chooser turned to row 2 and taken with
    // its OK (the panel's own buttons at the top right of the panel in the side area).
    script::TypeAltChar('t');
    script::TypeChar('t');  // "Texte": 1382
    const int chooserTop = MenuPanelRect.Y1 + 86;
    script::Wheel(1, ScreenWidth - 80, chooserTop + 60);
    script::Click(script::Button::Left, ScreenWidth - 37, chooserTop + 15);
    // The text line editor: the fitting panel with Stretch, then OK; then done.
    script::TypeAltChar('t');
    script::TypeChar('b');  // "Zeilen bearbeiten": 9920
    script::TypeChar(27);   // ends the typing into the line, so that the keys choose commands
    script::TypeChar('x');  // "Text einpassen": 1301
    const TTextFitPanelLayout fit = TextFitPanelLayout(static_cast<int16_t>(MenuPanelRect.Y1 + 86));
    const auto click = [](const TScreenRect& r) {
        script::Click(script::Button::Left, (r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    };
    click(fit.Buttons[2]);
    click(fit.Ok);
    script::TypeChar(27);
    script::TypeChar('g');  // "Fertig": 9900
    script::Check(LookAtTheFittedSign);
}

class SignColumnsSessionTest : public test::MenuSessionTest {};

TEST_F(SignColumnsSessionTest, TwoColumnsAreLaidOutSavedReadBackFilledFromATableRowAndStretched) {
    g_folder = Folder();
    g_looked = false;
    g_tableChosen = false;
    g_fitted = false;
    RunTextMenuTestSeam = ImportTheTable;
    g_setChoices = {1, 3, 9, 9};
    g_fileChoices = {3, 1};
    RunSignSetMenuTestSeam = SignSetMenu;
    RunSignLayoutMenuTestSeam = FileMenu;
    RunSession(PlaySession);
    EXPECT_TRUE(g_looked);
    EXPECT_TRUE(g_fileChoices.empty());
    EXPECT_TRUE(g_tableChosen);
    EXPECT_TRUE(g_fitted);
    RunTextMenuTestSeam = nullptr;
    RunSignSetMenuTestSeam = nullptr;
    RunSignLayoutMenuTestSeam = nullptr;
}

}  // namespace
}  // namespace zevo
