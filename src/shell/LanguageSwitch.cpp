/*
 * Switches the program's user texts by copying prepared files from ProgramFolder over the working
 * files, which are closed for the copy and reopened after it. The choosers build a menu of what is
 * present on disk, map the 1-based choice back to a table row, switch, and then store the row's
 * index. Storing is separate from switching, so a caller of SwitchLanguage or ApplyMenuVariant
 * alone changes the texts but not the saved index. Both end in the same repaint, which needs the
 * new menu text file open.
 */
#include "shell/LanguageSwitch.h"

#include <algorithm>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "tooltable/ToolLibrary.h"
#include "ui/ChoiceMenus.h"
#include "ui/HelpViewer.h"

namespace zevo {

// Holds a row's Index field, not its position in the table: the last row also stores 0.
int16_t LanguageIndex = 0;

// Row order matters twice: it is the menu order, and LanguageCodeOf takes the first match, so
// index 0 gives "DE" and not "00".
const TLanguage kLanguages[kLanguageCount] = {
    {0, "DE", 2819, "", "NatDeutsch"},
    {1, "D1", 2819, " 1", "NatDeutsch"},
    {2, "EN", 2820, "", "NatEnglisch"},
    {3, "E1", 2820, " 1", "NatEnglisch"},
    {4, "IT", 2823, "", "NatItalien"},
    {5, "FR", 2821, "", "NatFrankr"},
    {6, "NL", 2822, "", "NatNetherland"},
    {7, "TY", 5526, "", "NatTurkey"},
    {8, "RU", 5527, "", "_NatRussland"},
    {9, "PL", 5528, "", "_NatPoland"},
    {10, "Pt", 5529, "", "_NATPORTUGAL"},
    {11, "ES", 5530, "", "_NATSPANIEN"},
    {0, "00", 747, "", "NEUGRAF"},
};

// ChooseMenuVariant treats row 0 as the plain menu text, so it must stay first. Where a second
// suffix is given it equals Preferred; VariantSuffix relies on that to return only a suffix whose
// file is present.
const TMenuVariant kMenuVariants[kMenuVariantCount] = {
    {0, {"DE", nullptr}, "DE", 3531, "NatDeutsch"},
    {1, {"_S", "-S"}, "-S", 3532, "_NeuSchild"},
    {2, {"_E", "-E"}, "-E", 3533, "_NeuSchild"},
    {3, {"_M", "-M"}, "-M", 3534, "SchErzeug"},
    {4, {"_F", nullptr}, "-F", 3535, "AUTOSATZ"},
    {5, {"_2", "-2"}, "-2", 3536, "SCHRAUSS"},
    {6, {"_3", nullptr}, "-3", 3537, "Stempel"},
    {7, {"_R", nullptr}, "-R", 3538, "Relief"},
};

namespace {

constexpr size_t kCopyBlock = 65000;
// Low byte of the index; the high byte follows at 109.
constexpr int16_t kStoredVariantByte = 108;

bool Present(const std::string& name) { return GetFileSizeBytes(ProgramFolder + name) > 10; }

std::string MenuFileOf(const std::string& code) { return "ZEVO" + code + ".TXT"; }
std::string MessageFileOf(const std::string& code) { return "ZEVO_" + code + ".TX0"; }
std::string HelpFileOf(const std::string& code) { return "H4HELP" + code + ".TXT"; }

// The added text tells rows with one caption apart: DE and D1 both use message 2819, and D1
// appends " 1".
std::string LanguageCaption(const TLanguage& l) {
    return MessageCaption(l.Caption, kMessageReadLength) + l.Text;
}

// The suffix a variant copies, empty when the variant is not offered.
std::string VariantSuffix(const TMenuVariant& v) {
    bool offered = false;
    for (const char* s : v.Suffixes)
        if (s != nullptr && MenuVariantExists(s)) offered = true;
    if (!offered) return "";
    // With only ZEVO_S.TXT present, row 1 yields "_S"; once ZEVO-S.TXT is there too, "-S" wins.
    if (MenuVariantExists(v.Preferred)) return v.Preferred;
    return v.Suffixes[0];
}

// RepaintView can leave ViewEvent at 2, so it is cleared after the repaint, not before.
void AfterSwitch() {
    RepaintView();
    ViewEvent = 0;
    WaitMouseButtonsUp();
}

}  // namespace

std::string MessageCaption(int16_t number, int length) {
    // A caller asking for 49 characters still gets no more than the record holds. The length is
    // passed on negated.
    const int read = std::clamp(length, 0, static_cast<int>(kMessageReadLength));
    return GetMessageText(number, static_cast<int16_t>(-read));
}

bool CopyFileBlocks(const std::string& source, const std::string& target) {
    platform::FileHandle in = platform::kNoHandle, out = platform::kNoHandle;
    if (platform::OpenFile(source, platform::Access::ReadOnly, in) != platform::kErrNone) return false;
    const std::string temporary = target + ".$$$";
    if (platform::CreateFile(temporary, platform::Access::WriteOnly, out) != platform::kErrNone) {
        platform::CloseFile(in);
        return false;
    }
    std::vector<uint8_t> block(kCopyBlock);
    bool ok = true;
    for (;;) {
        size_t read = 0, written = 0;
        if (platform::ReadFile(in, block.data(), block.size(), read) != platform::kErrNone) {
            ok = false;
            break;
        }
        // A short write counts as a failure even when the call reports no error.
        if (read > 0 && (platform::WriteFile(out, block.data(), read, written) != platform::kErrNone || written != read)) {
            ok = false;
            break;
        }
        // A block that is not full marks the end. A file of exactly 65000 bytes takes a second
        // pass that reads 0 bytes and writes nothing.
        if (read < block.size()) break;
    }
    platform::CloseFile(in);
    // CloseFile stands before ok so that it runs after a failed copy too; the handle must be
    // closed before the rename.
    ok = platform::CloseFile(out) == platform::kErrNone && ok;
    ok = ok && platform::MoveFile(temporary, target, true) == platform::kErrNone;
    if (!ok) platform::DeleteFile(temporary);
    return ok;
}

bool LanguageFilesExist(const std::string& code) {
    return Present(MenuFileOf(code)) || Present(MessageFileOf(code)) || Present(HelpFileOf(code));
}

void SwitchLanguage(const std::string& code) {
    CloseMenuTextFile();
    if (Present(MenuFileOf(code))) CopyFileBlocks(ProgramFolder + MenuFileOf(code), WorkFilePath(kMenuTextFile));
    OpenMenuTextFile();
    if (Present(MessageFileOf(code))) {
        // The old names must be read while the old message file is still open; RenameStarterTools
        // needs them after the new one is opened.
        const std::vector<std::string> starters = StarterToolNames();
        CloseMessageFile();
        CopyFileBlocks(ProgramFolder + MessageFileOf(code), WorkFilePath(kMessageFile));
        OpenMessageFile();
        RenameStarterTools(starters);
    }
    SetBitmapLanguage(code);
    if (Present(HelpFileOf(code))) CopyFileBlocks(ProgramFolder + HelpFileOf(code), WorkFilePath(kHelpTextFile));
    AfterSwitch();
}

const char* LanguageCodeOf(int16_t index) {
    for (const TLanguage& l : kLanguages)
        if (l.Index == index) return l.Code;
    return kLanguages[0].Code;
}

void StoreLanguage(int16_t index) {
    // The whole section is read, one field changed and all of it written back, so the other
    // settings survive.
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    g.NcSetting = index;  // bytes 151..152: the language index
    WriteParamSection(kGeneralSection, &g, sizeof g);
    LanguageIndex = index;
}

bool ChooseLanguage() {
    // Holds table positions. With DE, EN and 00 present it is {0, 2, 12}, and choice 2 leads to
    // kLanguages[2], EN.
    std::vector<int> offered;
    for (int i = 0; i < kLanguageCount; ++i)
        if (LanguageFilesExist(kLanguages[i].Code)) offered.push_back(i);
    if (offered.empty()) return false;
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    TChoiceMenuInfoLines info;
    info[0] = MessageCaption(2188, 39);
    info[1] = MessageCaption(3185, 39);
    info[2] = MessageCaption(3186, 39);
    menu.InfoLines = &info;
    menu.Title = MessageCaption(1716, 49);
    for (size_t k = 0; k < offered.size() && k < static_cast<size_t>(kChoiceMenuItems); ++k) {
        const TLanguage& l = kLanguages[offered[k]];
        menu.Items[k] = LanguageCaption(l).substr(0, 49);
        menu.ItemPictures[k] = l.Picture;
    }
    RunChoiceMenu(menu);
    if (menu.Choice < 1 || menu.Choice > static_cast<int>(offered.size())) return false;
    const TLanguage& chosen = kLanguages[offered[static_cast<size_t>(menu.Choice - 1)]];
    if (std::string(chosen.Code) == "00") {
        // German goes first so that any file the "00" set lacks is the German one, not that of the
        // language used before.
        SwitchLanguage("DE");
        SwitchLanguage("00");
    } else {
        SwitchLanguage(chosen.Code);
    }
    StoreMenuVariant(0);
    StoreLanguage(chosen.Index);
    return true;
}

bool MenuVariantExists(const std::string& suffix) { return Present(MenuFileOf(suffix)); }

void ApplyMenuVariant(const std::string& suffix) {
    CloseMenuTextFile();
    if (MenuVariantExists(suffix)) CopyFileBlocks(ProgramFolder + MenuFileOf(suffix), WorkFilePath(kMenuTextFile));
    OpenMenuTextFile();
    // Must be set before AfterSwitch: ResetScreen rebuilds the menus only when it finds 201 during
    // the repaint.
    ViewEvent = 201;
    AfterSwitch();
}

void StoreMenuVariant(int16_t index) {
    uint8_t s3[120] = {};
    ReadParamSection(kScreenSection, s3, sizeof s3);
    s3[kStoredVariantByte] = static_cast<uint8_t>(index);
    s3[kStoredVariantByte + 1] = static_cast<uint8_t>(static_cast<uint16_t>(index) >> 8);
    WriteParamSection(kScreenSection, s3, sizeof s3);
    UpdateTitleLine(kProgramVersion);
}

void ChooseMenuVariant() {
    std::string suffixes[kMenuVariantCount];
    bool anyVariant = false;
    for (int i = 0; i < kMenuVariantCount; ++i) {
        suffixes[i] = VariantSuffix(kMenuVariants[i]);
        // Row 0 does not count: with the German menu text alone there is nothing to choose, and
        // the warning appears.
        if (i > 0 && !suffixes[i].empty()) anyVariant = true;
    }
    if (!anyVariant) {
        ShowWarning(GetMessageText(3542, -39));
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 48);
    TChoiceMenuInfoLines info;
    info[0] = MessageCaption(3539, 39);
    info[1] = MessageCaption(3540, 39);
    info[2] = MessageCaption(3541, 39);
    menu.InfoLines = &info;
    menu.Title = MessageCaption(3530, 49);
    std::vector<int> items;
    for (int i = 0; i < kMenuVariantCount; ++i) {
        if (suffixes[i].empty()) continue;
        menu.Items[items.size()] = MessageCaption(kMenuVariants[i].Caption, 49);
        menu.ItemPictures[items.size()] = kMenuVariants[i].Picture;
        items.push_back(i);
    }
    // Help takes the slot after the last offered variant. With rows 0 and 3 offered, items is {0,
    // 3} and help is 2, so choice 2 applies row 3 and choice 3 opens the help.
    const size_t help = items.size();
    menu.Items[help] = MessageCaption(1154, 49);
    menu.ItemPictures[help] = "HILFE_W";
    RunChoiceMenu(menu);
    if (menu.Choice < 1) return;
    const size_t chosen = static_cast<size_t>(menu.Choice - 1);
    if (chosen == help) {
        ShowHelp(7913);
    } else if (chosen < items.size()) {
        ApplyMenuVariant(suffixes[items[chosen]]);
        StoreMenuVariant(kMenuVariants[items[chosen]].Index);
    }
}

// Resets the value in memory only; the stored section keeps its index.
void ResetLanguageSwitch() { LanguageIndex = 0; }

}  // namespace zevo
