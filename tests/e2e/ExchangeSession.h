// Whole-program sessions through the export and import menus: the program starts in a fresh
// program folder with the side menu as its menu style and the picture folders in place, a
// scripted user queued at the start screen, and the run ends with the user's request to
// close and yes to the quit question. The choice menus are answered by clicks at the places
// the menu kit lays their items out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"

namespace zevo::test {

// A choice menu with a caption opens with its top 32 pixels above the cursor (not above
// row 66 when it opens right of the side menu's left edge, 16 elsewhere), moved up when it
// would leave the screen; the caption is 24 pixels high with the Abbruch button at its right
// end, the items follow 4 pixels lower, 21 pixels each. The menus here open at (or are
// pushed to) the right edge of the screen, so every click goes 16 pixels left of it and the
// pointer stays there.
struct MenuPointer {
    int y = 0;

    int X() const { return ScreenWidth - 16; }
    int Top(int items) const {
        const int height = items * 21 + 8 + 24;
        const int lowest = X() + 10 < MenuPanelLeft ? 16 : 66;
        int top = std::max(y - 32, lowest);
        if (top + height > ScreenHeight) top = ScreenHeight - height;
        return top;
    }
    // Clicks item `item` of a menu of `items` items.
    void Choose(int items, int item) {
        y = Top(items) + 24 + 4 + 21 * (item - 1) + 10;
        platform::script::Click(platform::script::Button::Left, X(), y);
    }
    // Clicks the caption's Abbruch button.
    void Cancel(int items) {
        y = Top(items) + 15;
        platform::script::Click(platform::script::Button::Left, ScreenWidth - 15, y);
    }
};

// The quick menus of export and import, and the full menus their last item opens.
constexpr int kQuickMenuItems = 4;
constexpr int kAllFormatsItem = 4;
constexpr int kFullExportItems = 25;
constexpr int kFullImportItems = 19;

// The row at the right edge where the exchange sessions put the pointer first.
inline int ExchangePointerY() { return GraphicArea.Y1 + 200; }

// The pointer moved to the right edge of the screen, where the menus open.
inline void MovePointerToMenuEdge() { platform::script::MoveMouse(ScreenWidth - 16, ExchangePointerY()); }

// Played inside a session: "Ausgabe", "Exportieren" (calculate and output), F1 for the
// layers as they are, then "all formats" in the quick export menu. The full export menu
// is open next.
inline void OpenFullExportMenu(MenuPointer& pointer) {
    platform::script::TypeAltChar('u');           // "Ausgabe"
    platform::script::TypeChar('x');              // "Exportieren"
    platform::script::PressKey(platform::VK_F1);  // the layers as they are
    pointer.Choose(kQuickMenuItems, kAllFormatsItem);
}

// Played inside a session: "Extras", "Schnellimport", then "all formats" in the quick
// import menu. The full import menu is open next.
inline void OpenFullImportMenu(MenuPointer& pointer) {
    platform::script::TypeAltChar('x');  // "Extras"
    platform::script::TypeChar('i');     // "Schnellimport"
    pointer.Choose(kQuickMenuItems, kAllFormatsItem);
}

// Played as a whole session: the full import menu's item `item`, the file named in the
// file selection, and the request to close.
inline void ImportFromFullMenu(int item, const std::string& file) {
    MovePointerToMenuEdge();
    platform::script::Check([item, file] {
        MenuPointer pointer{ExchangePointerY()};
        OpenFullImportMenu(pointer);
        pointer.Choose(kFullImportItems, item);
        platform::script::FileDialogAccept(file);
        platform::script::RequestClose();
    });
}

// In the loaded parameter store: layer 0's tool gets tool number 1, so the calculation of
// "Exportieren" asks no question.
inline void NumberLayer0Tool() {
    TToolRecord tool{};
    GetToolRecord(tool, 0);
    tool.WSt = 1;
    StoreToolRecord(tool, 0);
}

// Runs the program in the folder with the session that play queues; yes answers the quit
// question after extraYes earlier questions answered yes. The program ends the process.
inline void RunQuittingSession(const std::string& folder, void (*play)(), int extraYes = 0) {
    platform::script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = play;
    for (int i = 0; i <= extraYes; ++i) platform::script::PushBoxAnswer(platform::IDYES);
    Zevo7(folder, {});
}

// The fixture: the stored menu style and the picture folders written before the start.
class ExchangeSessionTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteStoredMenuStyle(1);
        CopyPictureFolders(Folder());
    }
};

}  // namespace zevo::test
