// A whole-program session with an automatic sign set: the user opens the sign-set menu of
// the text workspace (Alt+T, "Schildsätze": 1319), sets the sign frame in the plate-limits
// form, lays out a sign of 3 rows in the rows dialog, then opens the sheet menu, makes the sheet 400 x 400, chooses frames around the
// signs and 4 signs, and places them. The sign text then holds the 3 lines of each of the
// 4 signs at their places and the border layer one frame per sign.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/SignSetLayouts.h"
#include "signs/SignSetSheet.h"
#include "signs/SignSetStore.h"
#include "signs/TextWorkspace.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<int16_t> g_setChoices, g_sheetChoices;
bool g_looked = false;

// The sign-set menu: rows (2), then the sheet (4), then leave, looking at the result.
void SignSetMenu(TChoiceMenu& menu) {
    menu.Choice = 0;
    if (g_setChoices.empty()) {
        g_looked = true;
        ASSERT_EQ(+SignParams.LineCount, 12) << "4 signs of 3 lines";
        // Rows of 12 with gaps of 44 / 3 on the 100 mm sign: line 1 at 100 - 9 - 12 - 22 / 3.
        const float first = 100.0f - 9 - 12 - 22.0f / 3;
        const struct {
            int line;
            float x, y;
        } lines[] = {{1, 55, 295 + first}, {4, 160, 295 + first}, {9, 265, 295 + first - 2 * (12 + 44.0f / 3)},
                     {10, 265, 190 + first}};
        for (const auto& l : lines) {
            const TTextLine line = test::StoredTextLine(l.line);
            EXPECT_NEAR(+line.X, l.x, 1e-3) << l.line;
            EXPECT_NEAR(+line.Y, l.y, 1e-3) << l.line;
            EXPECT_NEAR(+line.Height, 12, 1e-4) << l.line;
            EXPECT_EQ(line.Text.str(), " ") << "the placeholder left blank in the text list";
        }
        const std::vector<TVectorRecord> frames = test::ReadRecordFile(g_folder + "Layer8.TMP");
        ASSERT_EQ(frames.size(), 20u) << "a frame of a move and four lines per sign";
        const float corners[4][2] = {{2.5f, 292.5f}, {107.5f, 292.5f}, {212.5f, 292.5f}, {212.5f, 187.5f}};
        for (int sign = 0; sign < 4; ++sign) {
            const TVectorRecord& move = frames[5 * sign];
            EXPECT_EQ(move.Op, op::ContourStart) << sign;
            EXPECT_FLOAT_EQ(+move.X, corners[sign][0]) << sign;
            EXPECT_FLOAT_EQ(+move.Y, corners[sign][1]) << sign;
            EXPECT_FLOAT_EQ(+frames[5 * sign + 2].X, corners[sign][0] + 105) << sign;
            EXPECT_FLOAT_EQ(+frames[5 * sign + 2].Y, corners[sign][1] + 105) << sign;
            EXPECT_FLOAT_EQ(+frames[5 * sign + 4].X, corners[sign][0]) << "closed";
        }
        return;
    }
    menu.Choice = g_setChoices.front();
    g_setChoices.erase(g_setChoices.begin());
}

void SheetMenu(TChoiceMenu& menu) {
    menu.Choice = 0;
    if (g_sheetChoices.empty()) return;
    menu.Choice = g_sheetChoices.front();
    g_sheetChoices.erase(g_sheetChoices.begin());
}

void FrameBorder(TChoiceMenu& menu) { menu.Choice = 2; }

void PlaySession() {
    script::TypeAltChar('t');  // the menu bar's "Text": block 9
    script::TypeChar('c');     // "Schildsätze": 1319
    // The plate limits form, taken as it stands: it sets the sign frame.
    script::PressKey(platform::VK_F1);
    // The rows dialog: 3 rows, then F1 (OK) in the percentage.
    script::TypeChar('3');
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);
    // The text lists after the rows and after the placing are closed unchanged.
    script::EditorClose();
    script::EditorClose();
    // The sheet: width and height 400, the frame kind, 4 signs.
    test::TypeLine("400");
    test::TypeLine("400");
    test::TypeLine("4");
    script::PushBoxAnswer(platform::IDOK);
}

class SignSetSessionTest : public test::MenuSessionTest {};

TEST_F(SignSetSessionTest, ARowsSignIsLaidOutAndPlacedFourTimesWithFrames) {
    g_folder = Folder();
    g_looked = false;
    g_setChoices = {1, 2, 4};
    g_sheetChoices = {2, 3, 10, 12, 13};
    RunSignSetMenuTestSeam = SignSetMenu;
    RunSignSetSheetMenuTestSeam = SheetMenu;
    RunSignSetBorderMenuTestSeam = FrameBorder;
    RunSession(PlaySession);
    EXPECT_TRUE(g_looked);
    size_t lists = 0;
    for (const auto& editor : script::EditorsShown()) lists += editor.caption.find("HS05.TMP") != std::string::npos;
    EXPECT_EQ(lists, 2u) << "the text list after the rows and after the placing";
    RunSignSetMenuTestSeam = nullptr;
    RunSignSetSheetMenuTestSeam = nullptr;
    RunSignSetBorderMenuTestSeam = nullptr;
}

}  // namespace
}  // namespace zevo
