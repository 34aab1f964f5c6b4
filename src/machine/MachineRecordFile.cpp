/*
 * Moves the machine record between memory, parameter section 22 and a file holding the raw bytes
 * of the structure. The menu function directs the work: opening fills the caller's record through
 * a checked scratch copy and then writes the section, saving writes the record in memory, and
 * reset goes through the store and back. The load and save functions report failure by their
 * result and leave the section alone.
 */
#include "machine/MachineRecordFile.h"

#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamFieldCheck.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "machine/VhfDriver.h"
#include "ui/ChoiceMenus.h"
#include "ui/FileDlg.h"

namespace zevo {

namespace {

constexpr int kFileSize = sizeof(TMachineRecord);
// The file is a byte image of the structure, so a changed field layout changes the format; this
// stops the build when the size moves.
static_assert(kFileSize == 4075);
constexpr int kFileKindByExtension = 0;
constexpr int kOpenMode = 0, kSaveMode = 1;

void WarnWrongFile() {
    ShowWarning(GetMessageText(kMsgRecordFileWrong1, -39) + "\r\n" + GetMessageText(kMsgRecordFileWrong2, -39) +
                "\r\n" + GetMessageText(kMsgRecordFileWrong3, -39));
}

}  // namespace

bool MachineRecordUsable(const TMachineRecord& record) {
    // CheckParamFields takes a writable span, so it works on a copy and the const record cannot
    // change.
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    if (CheckParamFields(std::span<uint8_t>(bytes), MachineChecks()) != 0) return false;
    if (record.PortNumber > 4) return false;
    if (record.MachineByteSize != 7 && record.MachineByteSize != 8) return false;
    const uint8_t parity = record.MachineParity;
    return parity == ' ' || parity == 'E' || parity == 'N' || parity == 'O';
}

bool LoadMachineRecordFile(const std::string& name, TMachineRecord& machine) {
    auto record = std::make_unique<TMachineRecord>();
    // The order matters: size first, then the read, so the value check sees only a completely read
    // record.
    if (GetFileSizeBytes(name) != kFileSize || !ReadFileStart(name, record.get(), kFileSize) ||
        !MachineRecordUsable(*record)) {
        WarnWrongFile();
        return false;
    }
    machine = *record;
    return true;
}

bool SaveMachineRecordFile(const std::string& name, const TMachineRecord& machine) {
    const std::string temporary = SaveTemporaryName(name);
    RemoveStaleSaveTemporary(name);
    TFileVar f;
    AssignFileChecked(f, temporary);
    RewriteFileChecked(f, 1);
    if (!f.IsOpen()) return false;
    int32_t done = 0;
    BlockWriteLong(f, &machine, kFileSize, done);
    CloseFileChecked(f);
    // A short write, such as on a full disk, drops the temporary before the target is touched.
    if (done != kFileSize) {
        DeleteFileIfExists(temporary);
        return false;
    }
    return ReplaceUserFileWith(temporary, name);
}

void EditMachineRecordFile(TMachineRecord& m) {
    const std::string parameter = GetMessageText(kMsgParameter, -39);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = static_cast<int16_t>(ScreenWidth / 2 - 60);
    menu.Y = static_cast<int16_t>(ScreenHeight / 2 - 64);
    menu.Title = GetMessageText(kMsgOpen, -39) + "/" + GetMessageText(kMsgSave, -39);
    menu.Items[0] = parameter + " " + GetMessageText(kMsgOpen, -39);
    menu.ItemPictures[0] = "OEFFNEN";
    menu.Items[1] = parameter + " " + GetMessageText(kMsgSave, -39);
    menu.ItemPictures[1] = "SpeichUnter";
    menu.Items[2] = parameter + " " + GetMessageText(kMsgResetItem, -39);
    menu.ItemPictures[2] = "LOESCHEN";
    if (m.MachineType == kMachineVhf) {
        menu.Items[3] = "vhf-" + parameter + " INI";
        menu.ItemPictures[3] = "AnwendungsDaten";
    }
    RunChoiceMenu(menu);
    // Choice counts from 1 while Items counts from 0, so Items[0] arrives as case 1.
    switch (menu.Choice) {
        case 1: {
            const std::string name =
                SelectFileInStoredFolder(kMachineFileFolderSection, ".PAM", kFileKindByExtension, kOpenMode);
            if (name.empty()) return;
            LoadMachineRecordFile(name, m);
            // This runs after a refused file too; m is then unchanged and is stored as it stands
            // in memory.
            WriteParamSection(kMachineSection, &m, sizeof m);
            return;
        }
        case 2: {
            const std::string name =
                SelectFileInStoredFolder(kMachineFileFolderSection, ".PAM", kFileKindByExtension, kSaveMode);
            if (!name.empty()) SaveMachineRecordFile(name, m);
            return;
        }
        case 3:
            if (!AskYesNo(GetMessageText(kMsgRecordFileWrong2, -39) + "\r\n" + GetMessageText(kMsgResetQuestion, -39)))
                return;
            DefaultSection22();
            // DefaultSection22 is not given m, so the record is refreshed by reading the section
            // back.
            ReadParamSection(kMachineSection, &m, sizeof m);
            return;
        case 4: RequestVhfInit(); return;
        default: return;
    }
}

}  // namespace zevo
