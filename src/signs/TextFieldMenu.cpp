/*
 * Offers the kinds of one option table as a choice menu and writes the picked kind letter into the
 * line. The table order ties together item text, picture and kind.
 */
#include "signs/TextFieldMenu.h"

#include <array>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

namespace {

constexpr int16_t kMsgTextField = 5456;

struct TFieldOption {
    int16_t text;
    const char* picture;
    uint8_t kind;
};
constexpr std::array<TFieldOption, 3> kOptions = {{
    {2986, "TextVerzerr", 'V'},
    {13, "TextBreite", 'B'},
    {kMsgTextField, "GRAFTEXT", 'T'},
}};

constexpr uint8_t kPlainItem = 1;
constexpr uint8_t kCurrentItem = 2;

}  // namespace

void ChooseTextFieldOption(TTextLine& line) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgTextField, -39);
    for (size_t i = 0; i < kOptions.size(); ++i) {
        menu.Items[i] = GetMessageText(kOptions[i].text, -39);
        menu.ItemPictures[i] = kOptions[i].picture;
        // A line whose kind is not in the table shows no item as current.
        menu.ItemStates[i] = line.Kind == kOptions[i].kind ? kCurrentItem : kPlainItem;
    }
    RunChoiceMenu(menu);
    // Choice counts from 1: 2 takes kOptions[1], kind 'B'. Values outside the table leave the kind
    // alone.
    if (menu.Choice >= 1 && menu.Choice <= static_cast<int16_t>(kOptions.size()))
        line.Kind = kOptions[static_cast<size_t>(menu.Choice - 1)].kind;
}

}  // namespace zevo
