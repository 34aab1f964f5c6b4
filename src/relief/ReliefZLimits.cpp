/*
 * Moves the relief's Z origin in the header alone. A cell's height is raw x ZStep + OriginZ, so a
 * new OriginZ shifts all heights together and no cell is rewritten. The menu routine checks that a
 * relief is present, runs the menu, and for a chosen item calls the warning first and the edit
 * second. The edits read the header afresh and save it through WriteReliefHeaderKeepCopy.
 */
#include "relief/ReliefZLimits.h"

#include <string>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefScaling.h"
#include "ui/ParamForms.h"
#include "ui/StatusLine.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> ReliefZLimitsMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kItemLength = 39;
constexpr uint8_t kFormCancelled = 3;
constexpr float kHeightLimit = 9999.0f;

}  // namespace

void WarnReliefZOrigin() {
    if (ReliefZAbsolute != 0) return;
    ShowWarning(GetMessageText(kMsgZOriginMoved1, -40) + "\r\n" + GetMessageText(kMsgZOriginMoved2, -40));
    ReliefZAbsolute = 1;
    TScreenSettings settings{};
    // The section is read before it is written back, so the other settings in it keep their stored
    // values.
    ReadParamSection(kScreenSection, &settings, sizeof settings);
    settings.ReliefZAbsolute = ReliefZAbsolute;
    WriteParamSection(kScreenSection, &settings, sizeof settings);
}

void SetReliefZZero(uint8_t kind) {
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    if (header.Rows == 0 || header.Columns == 0) return;
    // The old OriginZ does not enter the result, so a repeated call changes nothing more. With
    // MinRaw -200 and ZStep 0.01 OriginZ becomes 2, and raw -200 then lies at -2 + 2 = 0.
    if (kind == kZeroAtLowest)
        header.OriginZ = -static_cast<float>(header.MinRaw) * header.ZStep;
    else if (kind == kZeroAtHighest)
        header.OriginZ = -static_cast<float>(header.MaxRaw) * header.ZStep;
    else
        return;
    WriteReliefHeaderKeepCopy(header);
}

void ShiftReliefZAtPoint() {
    int16_t raw = 0;
    int32_t level = 0;
    if (PickReliefPoint(raw, level, ReliefZAbsolute != 0)) {
        TReliefHeader header{};
        ReadCurrentReliefHeader(header);
        const float h = static_cast<float>(raw) * header.ZStep + header.OriginZ;
        TParamForm form{};
        form[0] = MakeParamField(GetMessageText(kMsgPointHeightField, -20), 'S', 8, h, -kHeightLimit, kHeightLimit, 3);
        RunParameterFormPictured(GetMessageText(kMsgPointHeightCaption, -20) + FormatNumber(8, 3, h), form, 1, "", 0,
                                 0);
        const float v = form[0].Value;
        if (ExitCode(form) != kFormCancelled && v != h && header.Rows > 0) {
            // With OriginZ 1, h 5 and v 7.5 the origin becomes 3.5; the cell's own part, 4, then
            // gives 7.5.
            header.OriginZ = v + header.OriginZ - h;
            WriteReliefHeaderKeepCopy(header);
        }
    }
    ClearHeaderArea();
}

void EditReliefLimits() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    menu.X = x;
    menu.Y = static_cast<int16_t>(y - 32);
    menu.Title = GetMessageText(kMsgZLimitsTitle, -kItemLength);
    TChoiceMenuInfoLines hints;
    hints[0] = GetMessageText(kMsgZLimitsHint, -39);
    hints[1] = GetMessageText(kMsgZLimitsHint2, -38) + ".";
    // The menu holds only a pointer, so hints must live until the menu has run.
    menu.InfoLines = &hints;
    // The order here fixes the choice numbers: entry i comes back as Choice i + 1, so both arrays
    // and the switch must change together.
    const int16_t items[3] = {kMsgZeroAtHighest, kMsgZeroAtLowest, kMsgShiftZAtPoint};
    const char* pictures[3] = {"NullOben", "NullUnten", "VerschiebeZ"};
    for (int i = 0; i < 3; ++i) {
        menu.Items[i] = GetMessageText(items[i], -kItemLength);
        menu.ItemPictures[i] = pictures[i];
    }
    ReliefZLimitsMenuTestSeam(menu);
    switch (menu.Choice) {
        case 1:
            WarnReliefZOrigin();
            SetReliefZZero(kZeroAtHighest);
            break;
        case 2:
            WarnReliefZOrigin();
            SetReliefZZero(kZeroAtLowest);
            break;
        case 3:
            // Must come before the pick, which is handed ReliefZAbsolute and so already works with
            // absolute heights.
            WarnReliefZOrigin();
            ShiftReliefZAtPoint();
            break;
        default: break;
    }
}

}  // namespace zevo
