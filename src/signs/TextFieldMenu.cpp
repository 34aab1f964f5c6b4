#include "signs/TextFieldMenu.h"

#include <array>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

namespace {

struct TFieldOption {
    const char* text;
    const char* picture;
    uint8_t kind;
};
constexpr std::array<TFieldOption, 3> kOptions = {{
    {"Verzerrung", "TextVerzerr", 'V'},
    {"Breite", "TextBreite", 'B'},
    {"Textfeld", "GRAFTEXT", 'T'},
}};

constexpr uint8_t kPlainItem = 1;
constexpr uint8_t kCurrentItem = 2;

}  // namespace

void ChooseTextFieldOption(TTextLine& line) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = "Textfeld";
    for (size_t i = 0; i < kOptions.size(); ++i) {
        menu.Items[i] = kOptions[i].text;
        menu.ItemPictures[i] = kOptions[i].picture;
        menu.ItemStates[i] = line.Kind == kOptions[i].kind ? kCurrentItem : kPlainItem;
    }
    RunChoiceMenu(menu);
    if (menu.Choice >= 1 && menu.Choice <= static_cast<int16_t>(kOptions.size()))
        line.Kind = kOptions[static_cast<size_t>(menu.Choice - 1)].kind;
}

}  // namespace zevo
