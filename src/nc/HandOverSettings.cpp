/*
 * Lets the user choose the controller program that takes over written NC code and edit the files
 * and rapid speed that go with it. Two entry menus store the chosen target through StoreTarget and
 * then call RunTargetMenuOf, which opens the settings of that target. All of them share one stored
 * parameter block that is read and written back whole, so a copy held for long overwrites what
 * others stored meanwhile. Most settings menus therefore read the block anew on each turn and
 * write it after each change; the WinPC-NC menu keeps one copy and writes it on closing.
 */
#include "nc/HandOverSettings.h"

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "core/WinPcNcPath.h"
#include "nc/NcDialectDialog.h"
#include "ui/FileDlg.h"
#include "ui/StepValues.h"

namespace zevo {

// The loops below read only menu.Choice from it and go round again after a valid item, so a
// replacement has to return a choice outside the items sooner or later, or the menu never ends.
TestSeam<void(TChoiceMenu& menu)> RunHandOverMenuTestSeam{RunChoiceMenu};

namespace {

// File dialogs: a program is picked from all files (the controller programs of this
// system are executables without ".EXE"), a data file by the target's extension.
constexpr uint8_t kProgramFileKind = 10;
constexpr uint8_t kDataFileKind = 0;
constexpr uint8_t kOpenMode = 0;
constexpr uint8_t kSaveMode = 1;

// Kept as a literal of its own: a hex escape in C++ swallows all hex digits that follow it, so
// text joined on inside the quotes could change the character.
constexpr const char* kFoundMark = "\x88";
constexpr int16_t kMsgWinPcNcSearchQuestion = 5236;
constexpr int16_t kMsgClearPathItem = 5237;

// Rapid speed dialog: m/min.
constexpr float kRapidFeedMin = 0.1f;
constexpr float kRapidFeedMax = 20.0f;
constexpr float kRapidFeedStep = 0.5f;
constexpr uint8_t kRapidFeedDecimals = 3;
// The one exit code that drops the input; EditRapidFeed stores the value on any other code.
constexpr uint8_t kValueCancelled = 3;

using ProgramField = ShortString<255> TNcParamBlock::*;

// One target's settings form.
struct TargetForm {
    const char* title;
    // A member pointer that selects the name field this form edits, which lets one RunTargetForm
    // serve several targets.
    ProgramField program;
    const char* dataExtension;
    // When false, item 3 gets no text and a choice of 3 merely shows the menu again.
    bool rapidFeedItem;
};

// Each form has a program field of its own, but the data file is LastNcFile for all four, so a
// data file picked under one target also appears under the others.
constexpr TargetForm kIselEditaskForm{"isel - ncp - Export", &TNcParamBlock::IselEditaskProgram, ".NCP", true};
constexpr TargetForm kGPiloteForm{"GPilote - Export", &TNcParamBlock::GPiloteProgram, ".ISO", false};
constexpr TargetForm kIselRemoteForm{"isel - REMOTE - Export", &TNcParamBlock::IselRemoteProgram, ".NCP", false};
constexpr TargetForm kBeamiconForm{"BEAMICON - Export", &TNcParamBlock::BeamiconProgram, ".TXT", false};
constexpr const char* kWinPcNcTitle = "WinPC-NC - Export";
constexpr const char* kMach3Title = "Mach3 - Export";
constexpr const char* kAnyProgram = ".*";

bool ProgramExists(const std::string& path) { return !path.empty() && FileOrMatchExists(path); }

// The index counts from 0 while menu.Choice counts from 1: the item set at index 0 comes back as
// choice 1.
void SetProgramItem(TChoiceMenu& menu, int index, const std::string& path) {
    const bool found = ProgramExists(path);
    menu.Items[index] = (found ? kFoundMark : "Program: ") + path;
    menu.ItemStates[index] = found ? kItemFileFound : kItemFileMissing;
}

// Only the folder has to exist, because the name comes from a save dialog and may belong to a file
// that is still to be written.
void SetDataItem(TChoiceMenu& menu, int index, const std::string& path) {
    const bool found = !path.empty() && FolderOfFileExists(path);
    menu.Items[index] = (found ? kFoundMark : "Data: ") + path;
    menu.ItemStates[index] = found ? kItemFileFound : kItemFileMissing;
}

// The open dialog for a program file, in the folder of the current one; "" when
// cancelled or when the chosen file does not exist.
std::string ChooseProgramFile(const std::string& current) {
    const std::string chosen = SelectFile(GetFolderOf(current), kAnyProgram, kProgramFileKind, kOpenMode);
    return ProgramExists(chosen) ? chosen : std::string();
}

// The save dialog for a data file, in the folder of the current one; "" when cancelled.
std::string ChooseDataFile(const std::string& current, const char* extension) {
    return SelectFile(GetFolderOf(current), extension, kDataFileKind, kSaveMode);
}

// Edits a copy of the speed, so a cancel leaves the block as it was. Otherwise the whole block is
// written, including the other fields as the caller read them at the start of this turn.
void EditRapidFeed(TNcParamBlock& block) {
    float value = block.RapidFeed;
    uint8_t exitCode = 0;
    InputValueWithSteps(GetMessageText(kMsgRapidFeed, -39) + " m/min", 1, 1, true, value, kRapidFeedMin,
                        kRapidFeedMax, kRapidFeedStep, kRapidFeedDecimals, exitCode);
    if (exitCode == kValueCancelled) return;
    block.RapidFeed = value;
    WriteNcParamBlock(block);
}

// The menu of the isel, GPilote and BEAMICON targets.
void RunTargetForm(const TargetForm& form) {
    // Reading the block inside the loop makes each turn show what is really stored, including the
    // change just made.
    for (;;) {
        TNcParamBlock block = ReadNcParamBlock();
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.Title = form.title;
        SetProgramItem(menu, 0, block.*form.program);
        SetDataItem(menu, 1, block.LastNcFile);
        if (form.rapidFeedItem)
            menu.Items[2] = GetMessageText(kMsgRapidFeed, -39) + " = " + FormatNumber(0, 3, block.RapidFeed) + " m/min";
        RunHandOverMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1: {
                const std::string chosen = ChooseProgramFile(block.*form.program);
                // This break leaves only the switch: after a cancelled dialog nothing is written
                // and the menu is shown again.
                if (chosen.empty()) break;
                block.*form.program = CutTo255(chosen);
                WriteNcParamBlock(block);
                break;
            }
            case 2: {
                const std::string chosen = ChooseDataFile(block.LastNcFile, form.dataExtension);
                if (chosen.empty()) break;
                block.LastNcFile = CutTo255(chosen);
                WriteNcParamBlock(block);
                break;
            }
            case 3:
                if (form.rapidFeedItem) EditRapidFeed(block);
                break;
            // A cancel and any choice without an item end the menu; nothing is left to write, as
            // each case stored its own change.
            default:
                return;
        }
    }
}

void UseWinPcNcProgram(TNcParamBlock& block, const std::string& program) {
    block.WinPcNcProgram = CutTo255(program);
    block.LastNcFile = CutTo255(GetFolderOf(program) + kWinPcNcDataFile);
}

void RunTargetMenuOf(int16_t target) {
    switch (target) {
        case kHandOverIselEditask: EditIselEditaskExport(); break;
        case kHandOverGPilote: EditGPiloteExport(); break;
        case kHandOverIselRemote: EditIselRemoteExport(); break;
        case kHandOverWinPcNcIso:
        case kHandOverWinPcNcHpgl: EditWinPcNcExport(); break;
        case kHandOverBeamicon: EditBeamiconExport(); break;
        case kHandOverMach3: EditMach3Export(); break;
        default: break;
    }
}

// Works on a fresh copy and finishes before the target's settings open. A mode stored while the
// WinPC-NC menu is open would be lost, since that menu writes back its own earlier copy when it
// closes.
void StoreTarget(int16_t target) {
    TNcParamBlock block = ReadNcParamBlock();
    block.AutoExportMode = target;
    WriteNcParamBlock(block);
}

// The parameter form of a dialect of the block (the forms of the controller dialog).
void EditParametersOfDialect(int dialect) {
    // The number indexes DialectRecords below and can come from the stored LastDialect, so
    // anything outside the table ends here.
    if (dialect < 0 || dialect >= kNcDialectCount) return;
    TNcParamBlock block = ReadNcParamBlock();
    // A reference into the local block, so changes made to the record go out with the write of the
    // whole block at the end, which happens however the form was left.
    TNcDialectRecord& record = block.DialectRecords[dialect];
    if (record.SpecialForm != 0) EditDialectParametersSpecial(record);
    else if (dialect == 100) EditDialectParametersSimple(record);
    else EditDialectParameters(record, block, dialect);
    WriteNcParamBlock(block);
}

}  // namespace

// The section is copied as raw bytes over the struct, so the layout of TNcParamBlock is the
// storage format: moving or resizing a field changes the meaning of blocks already stored. Fields
// the read does not fill keep their initial value.
TNcParamBlock ReadNcParamBlock() {
    TNcParamBlock block{};
    ReadParamSection(kNcParamSection, &block, sizeof block);
    return block;
}

void WriteNcParamBlock(const TNcParamBlock& block) { WriteParamSection(kNcParamSection, &block, sizeof block); }

bool IsAutoExportOff() { return ReadNcParamBlock().AutoExportMode == kHandOverNone; }

int16_t HandOverDialect(int16_t target) {
    switch (target) {
        case kHandOverIselEditask:
        case kHandOverIselRemote: return 9;
        case kHandOverGPilote: return 50;
        case kHandOverWinPcNcIso: return 58;
        case kHandOverBeamicon: return 76;
        case kHandOverMach3: return 86;
        default: return -1;
    }
}

void RunAutoExportMenu() {
    // Item k is target k - 1.
    static constexpr const char* kItems[] = {"Auto - Export", "isel - Editask",     "Charlyrobot GPilote",
                                             "isel - REMOTE", "WinPC-NC + DIN/ISO", "WinPC-NC + HPGL",
                                             "BEAMICON",      "Mach3"};
    constexpr int kItemCount = 8;
    const TNcParamBlock block = ReadNcParamBlock();
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.Title = GetMessageText(kMsgAutoExportTitle, -39);
    for (int i = 0; i < kItemCount; ++i) menu.Items[i] = kItems[i];
    // The stored mode is used directly as an index into ItemStates, so a value outside 0 to 7 must
    // mark nothing.
    if (block.AutoExportMode >= kHandOverNone && block.AutoExportMode <= kHandOverMach3)
        menu.ItemStates[block.AutoExportMode] = kItemMarked;
    RunHandOverMenuTestSeam(menu);
    if (menu.Choice < 1 || menu.Choice > kItemCount) return;
    // Choice 5, for example, stores mode 4 (WinPC-NC with DIN/ISO) and opens its settings; choice
    // 1 stores 0, for which RunTargetMenuOf opens nothing.
    const auto target = static_cast<int16_t>(menu.Choice - 1);
    StoreTarget(target);
    RunTargetMenuOf(target);
}

void RunShortAutoExportMenu() {
    // Position in this menu and mode number differ here, so the order has to match the item texts
    // below: choice 3 takes kTargets[2], which is mode 7. If another target is active, no item is
    // marked.
    static constexpr int16_t kTargets[] = {kHandOverWinPcNcIso, kHandOverWinPcNcHpgl, kHandOverMach3};
    const TNcParamBlock block = ReadNcParamBlock();
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = MouseX;
    menu.Y = MouseY;
    menu.Title = GetMessageText(kMsgAutoExportTitle, -39);
    menu.Items[0] = "WinPC-NC + DIN/ISO";
    menu.Items[1] = "WinPC-NC + HPGL";
    menu.Items[2] = "Mach3";
    menu.Items[3] = GetMessageText(kMsgControllerParameters, -39);
    for (int i = 0; i < 3; ++i)
        if (block.AutoExportMode == kTargets[i]) menu.ItemStates[i] = kItemMarked;
    RunHandOverMenuTestSeam(menu);
    if (menu.Choice >= 1 && menu.Choice <= 3) {
        const int16_t target = kTargets[menu.Choice - 1];
        StoreTarget(target);
        RunTargetMenuOf(target);
    } else if (menu.Choice == 4) {
        // HP-GL has no dialect of its own, so it borrows that of DIN/ISO: mode 5 is looked up as 4
        // and gives 58. Mode 0 gives -1, and the form of LastDialect opens instead.
        const int16_t dialect = HandOverDialect(block.AutoExportMode == kHandOverWinPcNcHpgl ? kHandOverWinPcNcIso
                                                                                          : block.AutoExportMode);
        EditParametersOfDialect(dialect >= 0 ? dialect : block.LastDialect);
    }
}

void EditIselEditaskExport() { RunTargetForm(kIselEditaskForm); }
void EditGPiloteExport() { RunTargetForm(kGPiloteForm); }
void EditIselRemoteExport() { RunTargetForm(kIselRemoteForm); }
void EditBeamiconExport() { RunTargetForm(kBeamiconForm); }

void EditWinPcNcExport() {
    TNcParamBlock block = ReadNcParamBlock();
    if (ProgramExists(block.WinPcNcProgram)) {
        // Runs at every opening with an existing program, so the data file is derived afresh and
        // replaces one picked by hand in an earlier visit.
        UseWinPcNcProgram(block, block.WinPcNcProgram);
    } else if (AskYesNo(GetMessageText(kMsgWinPcNcSearchQuestion, -39))) {
        ShortString<255> recorded;
        ReadWinPcNcPath(recorded);
        if (ProgramExists(recorded)) UseWinPcNcProgram(block, recorded);
    }
    // The menu is rebuilt from the copy in memory, not from the stored block, because nothing is
    // written before the loop ends.
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.Title = kWinPcNcTitle;
        SetProgramItem(menu, 0, block.WinPcNcProgram);
        SetDataItem(menu, 1, block.LastNcFile);
        menu.Items[2] = GetMessageText(kMsgClearPathItem, -39);
        RunHandOverMenuTestSeam(menu);
        if (menu.Choice == 1) {
            const std::string chosen = ChooseProgramFile(block.WinPcNcProgram);
            // The data file does not follow a program picked here; it is derived from the new
            // program the next time the menu opens.
            if (!chosen.empty()) block.WinPcNcProgram = CutTo255(chosen);
        } else if (menu.Choice == 2) {
            const std::string chosen = ChooseDataFile(block.LastNcFile, ".TMP");
            if (!chosen.empty()) block.LastNcFile = CutTo255(chosen);
        } else if (menu.Choice == 3) {
            // With the program name empty, the next opening asks the search question again.
            block.WinPcNcProgram = "";
            block.LastNcFile = "";
        } else {
            break;
        }
    }
    // Reached by every way out of the loop, so names filled in on opening are stored even if the
    // user chose nothing.
    WriteNcParamBlock(block);
}

void EditMach3Export() {
    for (;;) {
        TNcParamBlock block = ReadNcParamBlock();
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.Title = kMach3Title;
        menu.Items[0] = "Data: " + block.Mach3DataFile.str();
        menu.ItemStates[0] = kItemFileFound;
        RunHandOverMenuTestSeam(menu);
        if (menu.Choice != 1) return;
        const std::string chosen = ChooseDataFile(block.Mach3DataFile, ".TAP");
        if (chosen.empty()) continue;
        block.LastNcFile = CutTo255(chosen);
        // Both fields get the name: LastNcFile is shared with the other targets and may be changed
        // by them, while Mach3DataFile keeps the choice shown in this menu.
        block.Mach3DataFile = block.LastNcFile;
        WriteNcParamBlock(block);
    }
}

}  // namespace zevo
