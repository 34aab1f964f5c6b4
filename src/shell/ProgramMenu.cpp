/*
 * Runs a menu of program-wide settings in a loop and reports whether something changed that the
 * loaded menus depend on. Each pass rebuilds the menu from the stored state, carries out the
 * choice and returns to the menu until it is left. Only a settings reset or a language choice
 * counts as a change, and the command then loads the menu bar and side menu again.
 */
#include "shell/ProgramMenu.h"

#include <string>

#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Process.h"
#include "shell/LanguageSwitch.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "ui/ChoiceMenus.h"
#include "ui/HelpViewer.h"
#include "ui/RedrawModes.h"
#include "ui/TextLists.h"

namespace zevo {

namespace {

constexpr int16_t kMainMenuBar = 0;
constexpr int16_t kMainSideMenu = 2;
constexpr uint8_t kEventLogKind = 5;
constexpr const char* kMultiAxisHelpPage = "help\\MAchsen\\MehrachsenProj.htm";

}  // namespace

bool StartScreenOn() {
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    return (g.Options106 & kStartScreenBit) != 0;
}

void FlipStartScreen() {
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    // The whole section is read, one bit toggled and the section written back, so the other
    // settings in it are kept.
    g.Options106 ^= kStartScreenBit;
    WriteParamSection(kGeneralSection, &g, sizeof g);
    SaveParamStore();
}

bool ResetSettings() {
    if (!AskYesNo(MessageCaption(2635, 39) + "\r\n" + MessageCaption(1019, 39))) return false;
    CreateEmptyFile(WorkFilePath(kParamStoreFile));
    // The load would take a valid save copy in place of the emptied store: the copies go
    // too, so that the store is rebuilt from the factory settings.
    CreateEmptyFile(WorkFilePath(kParamStoreNewCopyFile));
    CreateEmptyFile(WorkFilePath(kParamStorePreviousFile));
    CreateEmptyFile(WorkFilePath(kSignTextJobFile));
    // Has to follow the emptying of the files, since it works from what they hold at that moment.
    LoadParamStore();
    RefreshView(2);
    return true;
}

void ShowEventLog() {
    // Written before the log is opened, so the new line is already in the text shown.
    WriteEventLogTimed("Edit: ");
    OpenNamedTextFile(kEventLogKind);
    WaitMouseButtonsUp();
    // Cleared only once the buttons are up, so an event set until then does not linger after the
    // viewer.
    ViewEvent = 0;
}

bool RunProgramMenu() {
    bool changed = false;
    for (;;) {
        // Built afresh in each pass, as the start-screen word and, after a language choice, the
        // captions may differ from the pass before.
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        SetChoiceMenuPicture("ProgrammHilfe1", 60, 40, menu);
        TChoiceMenuInfoLines info;
        info[0] = MessageCaption(2188, 39);
        info[1] = MessageCaption(2189, 39);
        // The menu keeps a pointer to info, which therefore has to live until RunChoiceMenu
        // returns.
        menu.InfoLines = &info;
        menu.Title = MessageCaption(1251, 49);
        const bool on = StartScreenOn();
        // The label and the state word stand apart however the label's record ends.
        menu.Items[0] = MessageCaption(1155, 39) + " " + MessageCaption(on ? 363 : 364, 8) + ".";
        menu.ItemPictures[0] = on ? "AUSWAHL" : "NOTAUSW";
        menu.Items[1] = MessageCaption(2636, 49);
        menu.ItemPictures[1] = "Parameter";
        menu.Items[2] = MessageCaption(2837, 49);
        menu.ItemPictures[2] = "HILFE_W";
        menu.Items[3] = MessageCaption(1008, 49);
        menu.ItemPictures[3] = "MenueRec";
        menu.Items[4] = MessageCaption(1716, 49);
        menu.ItemPictures[4] = "FlaggeDeut";
        menu.Items[5] = MessageCaption(3530, 49);
        menu.ItemPictures[5] = "FlaggeDeut";
        RunChoiceMenu(menu);
        switch (menu.Choice) {
            case 1: FlipStartScreen(); break;
            // The call stands left of ||: the other way round, a change noted in an earlier pass
            // would skip it and the choice would do nothing.
            case 2: changed = ResetSettings() || changed; break;
            case 3: ShowHelp(7905); break;
            case 4: ShowEventLog(); break;
            case 5: changed = ChooseLanguage() || changed; break;
            case 6: ChooseMenuVariant(); break;
            default: return changed;
        }
    }
}

void RunProgramMenuCommand() {
    if (!RunProgramMenu()) return;
    LoadMenuBar(kMainMenuBar);
    SelectMenuBlock(kMainSideMenu);
}

// The parts are joined without a separator, so ProgramFolder has to end in a backslash.
void OpenMultiAxisHelpPage() { platform::OpenDocument(ProgramFolder + kMultiAxisHelpPage); }

}  // namespace zevo
