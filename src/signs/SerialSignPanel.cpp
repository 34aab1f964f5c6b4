/*
 * Runs the entry menu for serial signs beside a preview of the text table. RunSerialSignPanel
 * reads the settings into a local record and hands it by reference to the settings form, the
 * marker form and the generator, so each works on what the one before left. Two scope guards
 * bracket the work: the panel closes first, then the plate margins come back. The loop redraws
 * preview and menu on each pass until a choice asks to leave.
 */
#include "signs/SerialSignPanel.h"

#include <string>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "signs/SerialSignSettings.h"
#include "signs/SerialSignText.h"
#include "ui/ChoiceMenus.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

int16_t Short(int v) { return static_cast<int16_t>(v); }

constexpr int16_t kPanelWidth = 220;
constexpr int16_t kPanelBottom = 159;
constexpr int16_t kMsgSaveQuestion = 40;
constexpr int16_t kMsgPictureLine1 = 2198;
constexpr uint8_t kExitCancelled = 3;

struct TMenuItem {
    int16_t Text;
    const char* Picture;
};
// Entry k answers to menu choice k + 1 in the switch of RunSerialSignPanel, so moving an entry
// here means moving its case there.
constexpr TMenuItem kItems[6] = {{1203, "Schild"},    {2448, "AKTNAVIG"},  {1204, "TEXEDIT"},
                                 {3993, "_TextExcel"}, {1205, "SchErzeug"}, {1206, "SchMulti"}};

// PlateMargins as they were when the panel opened, put back however it is left.
class PlateMarginsHold {
public:
    PlateMarginsHold() : kept_(PlateMargins) {
        PlateMargins.X1 = PlateMargins.Y1 = PlateMargins.X2 = PlateMargins.Y2 = 0;
    }
    ~PlateMarginsHold() { PlateMargins = kept_; }
    PlateMarginsHold(const PlateMarginsHold&) = delete;
    PlateMarginsHold& operator=(const PlateMarginsHold&) = delete;

private:
    TWorldRect kept_;
};

// The panel's save-under, put back however it is left.
class PanelHold {
public:
    explicit PanelHold(TPopupPanel& panel) : panel_(panel) { OpenPanel(panel_); }
    ~PanelHold() { ClosePanel(panel_); }
    PanelHold(const PanelHold&) = delete;
    PanelHold& operator=(const PanelHold&) = delete;

private:
    TPopupPanel& panel_;
};

}  // namespace

bool EditSerialMarkerChars(TSerialSignParams& params) {
    TParamForm form;
    form[0] = MakeTextField(GetMessageText(2446, -39), 1, std::string(1, static_cast<char>(params.NumberingChar)));
    form[1] = MakeTextField(GetMessageText(2447, -39), 1, std::string(1, static_cast<char>(params.PlaceholderChar)));
    RunParameterFormPlain(GetMessageText(kMsgMarkerCaption, -40), form, 2);
    // Cancel returns before params is touched, so neither the characters nor section 33 change.
    if (ExitCode(form) == kExitCancelled) return false;
    const std::string numbering = form[0].TextValue.str();
    const std::string placeholder = form[1].TextValue.str();
    if (!numbering.empty()) params.NumberingChar = static_cast<uint8_t>(numbering[0]);
    if (!placeholder.empty()) params.PlaceholderChar = static_cast<uint8_t>(placeholder[0]);
    WriteSerialSignParams(params);
    return true;
}

void RunSerialSignPanel() {
    TSerialSignParams params{};
    ReadSerialSignParams(params);
    bool changed = false;
    // Declared ahead of the panel guard so that it is destroyed last: the margins stay 0 through
    // the menu, a generation and the closing question.
    PlateMarginsHold margins;
    TPopupPanel panel;
    panel.X1 = Short(ScreenWidth - kPanelWidth);
    panel.X2 = ScreenWidth;
    panel.Y1 = 0;
    panel.Y2 = kPanelBottom;
    panel.Rows = 10;
    {
        PanelHold open(panel);
        TChoiceMenuInfoLines info;
        // Filled once, outside the loop. The menu holds a pointer to info, so info must outlive
        // RunChoiceMenu.
        for (int k = 0; k < 3; ++k) info[k] = GetMessageText(Short(kMsgPictureLine1 + k), -39);
        for (;;) {
            // Redrawn on each pass because choices 3 and 4 can change the table's file.
            ShowSerialTextPreview(panel);
            TChoiceMenu menu;
            InitChoiceMenu(menu);
            menu.X = ScreenWidth;
            menu.Y = Short(kPanelBottom + 1);
            menu.Title = GetMessageText(kMsgSerialMenuTitle, -40);
            for (int k = 0; k < 6; ++k) {
                menu.Items[k] = GetMessageText(kItems[k].Text, -40);
                menu.ItemPictures[k] = kItems[k].Picture;
            }
            SetChoiceMenuPicture("SerienSchild", 150, 100, menu);
            menu.InfoLines = &info;
            RunChoiceMenu(menu);
            bool leave = false;
            switch (menu.Choice) {
                case 1:
                    EditSerialSignSettings(params);
                    changed = true;
                    break;
                case 2: EditSerialMarkerChars(params); break;
                case 3: EditSerialTextFile(); break;
                case 4: SplitSerialTextCells(); break;
                case 5:
                // Choices 5 and 6 become modes 1 and 2. A false result brings the menu back.
                case 6: leave = GenerateSerialSigns(params, static_cast<uint8_t>(menu.Choice - 4), changed); break;
                default: leave = true; break;
            }
            if (leave) break;
        }
        // Without a yes nothing is written here, and the local record ends with the function.
        if (changed && AskYesNoTwoLines(GetMessageText(1203, -40), GetMessageText(kMsgSaveQuestion, -40))) {
            WriteSerialSignParams(params);
        }
    }
}

}  // namespace zevo
