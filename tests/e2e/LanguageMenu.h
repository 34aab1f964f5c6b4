// The language switch of a whole-program session, chosen the way a user chooses it: the
// program menu of the "Extras" side menu (text side menu style), its item 5 (the
// language), then item `language` of the language menu (1 German, 2 English); Esc leaves
// the program menu.
#pragma once

#include "core/MainWindow.h"
#include "platform/Script.h"

namespace zevo::test {

// Choice menus open at (CursorX, CursorY - 32); opened near the right edge they are moved
// left to end at ScreenWidth - 1, their items ending 5 pixels inside. With a caption item
// i is centred 24 + 4 + 21 (i - 1) + 10 below the top.
inline void ChooseLanguageThroughProgramMenu(int language) {
    namespace script = platform::script;
    constexpr int kMenuX = 1000;
    constexpr int kMenuY = 300;
    const auto itemY = [](int top, int item) { return top + 24 + 4 + 21 * (item - 1) + 10; };
    const int itemX = ScreenWidth - 11;
    script::TypeAltChar('x');  // the menu bar's "Extras"
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeChar('p');
    const int languageY = itemY(kMenuY - 32, 5);
    script::MoveMouse(itemX, languageY);
    script::TypeChar('\r');
    script::MoveMouse(itemX, itemY(languageY - 32, language));
    script::TypeChar('\r');
    script::TypeChar(27);
}

}  // namespace zevo::test
