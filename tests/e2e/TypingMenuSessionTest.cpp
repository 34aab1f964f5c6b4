// A whole-program session of the typing menu: the user opens the text line editor from the
// "Text" block (9920), types two lines and, while typing on the second, opens the typing
// menu with F2 (it opens at the pointer, 16 pixels above it) and deletes the current line
// with its eighth item; Esc ends the typing. The sign text then holds the first line alone.
#include <gtest/gtest.h>

#include "e2e/ChoiceMenuClicks.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/SignTextFiles.h"
#include "text/SignText.h"

namespace zevo {
namespace {

namespace script = platform::script;

bool g_checked = false;

void PlaySession() {
    script::TypeAltChar('t');  // the menu bar's "Text": block 9
    script::TypeChar('b');     // "Zeilen bearbeiten": the editor, typing on line 1
    script::TypeText("ZEILE EINS");
    script::TypeChar('\r');  // a new line below
    script::TypeText("ZEILE ZWEI");
    script::Check([] {
        test::PointerToTheRightEdge();
        script::PressKey(platform::VK_F1 + 1);  // F2: the typing menu
        script::Check([] {
            test::ClickMenuItem(10, 8, 16);  // delete the current line
            script::TypeChar(27);            // the typing ends
            script::Check([] {
                g_checked = true;
                LoadSignParams();
                EXPECT_EQ(+SignParams.LineCount, 1);
                EXPECT_EQ(test::StoredTextLine(1).Text.str(), "ZEILE EINS");
            });
        });
    });
}

class TypingMenuSessionTest : public test::MenuSessionTest {};

TEST_F(TypingMenuSessionTest, TheTypingMenuDeletesTheLineBeingTyped) {
    g_checked = false;
    RunSession(PlaySession);
    EXPECT_TRUE(g_checked);
}

}  // namespace
}  // namespace zevo
