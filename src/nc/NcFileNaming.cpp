#include "nc/NcFileNaming.h"

#include <memory>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ShortString.h"
#include "core/WorkFiles.h"
#include "nc/NcGeneratorState.h"
#include "ui/FileDlg.h"
#include "ui/Pictures.h"

namespace zevo {

namespace {

constexpr uint8_t kAnyFileKind = 10;
constexpr uint8_t kSaveMode = 1;

// The base name of the file, where a file part without a point counts whole (a point in
// a folder name does not make the file part an extension).
std::string BaseNameOf(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (file.find('.') == std::string::npos) return file;
    return GetFileNamePart(file, 'N');
}

bool AllDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// Whether an upper-cased bare file name is one the program ships or keeps in its folder:
// the settings, messages, menus, help texts and their language copies, fonts, picture
// archives, the event log and reports, the NC include files and the work files.
bool IsOwnFileName(const std::string& file) {
    const std::string extension = UpperExtension(file);
    for (const char* e : {".PAR", ".TX0", ".HZE", ".TMP", ".TMR", ".TMH", ".BAK", ".DAT", ".DLL", ".EXE", ".WAV"})
        if (extension == e) return true;
    if (StartsWith(file, "ZEVO") || StartsWith(file, "H4HELP") || StartsWith(file, "ERGAENZ")) return true;
    for (const char* name : {kEventLogFile, kInstallationReportFile, kLayerReportFile, "SERTXT.TXT", "HERSHEY.TXT",
                             "ZYKLUS.PGM", "README.MD"})
        if (file == UpperCaseLetters(name)) return true;
    return false;
}

// A name in the program folder (or the work folder) that names one of the program's files.
bool IsProgramOwnFile(const std::string& name) {
    const std::string folder = UpperCaseLetters(GetFolderOf(name));
    if (folder != UpperCaseLetters(ProgramFolder) && folder != UpperCaseLetters(WorkFolder)) return false;
    return IsOwnFileName(UpperCaseLetters(name.substr(GetFolderOf(name).size())));
}

// The folder the save dialog opens in: the folder of the last export, else (none stored
// or gone) the work folder.
std::string NcStartFolder() {
    ShortString<255> folder;
    ReadParamSection(kExportFolderSection, &folder, sizeof folder);
    const std::string stored = folder.str();
    if (!stored.empty() && FolderExists(stored)) return stored;
    return WorkFolder;
}

}  // namespace

std::string SaveDialogCaption(int dialect) {
    if (!IsNcDialect(dialect)) return "";
    auto block = std::make_unique<TNcParamBlock>();
    ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    std::string name = block->ControllerNames[dialect].str();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return GetMessageText(kMsgNcProgramFor, -39) + " \"" + name + "\"";
}

bool CheckDigitsOnlyFileName(const std::string& name) {
    const std::string base = BaseNameOf(name);
    if (!base.empty() && AllDigits(base)) return true;
    ShowWarning(GetMessageText(kMsgFileNameDigits, -39) + "\r\n12345678  !");
    return false;
}

bool CheckONumberFileName(const std::string& name) {
    const std::string base = BaseNameOf(name);
    const bool right = !base.empty() && base.size() <= 5 && (base[0] == 'O' || base[0] == 'o') &&
                       AllDigits(base.substr(1));
    if (!right)
        ShowWarning(GetMessageText(kMsgONumberName, -39) + "\r\n" + GetMessageText(kMsgFileNameDigits, -39) +
                    "\r\n\"O1234\"");
    return true;
}

void AskNcOutputFileName(std::string& name, size_t maximumLength, int dialect) {
    name.clear();
    std::string extension;
    GetNcFileExtension(dialect, extension);
    // The dialog says which controller the program is written for, and the name comes
    // back as typed ("default.nc" stays "default.nc").
    TFileSelectOptions options;
    options.Caption = SaveDialogCaption(dialect);
    options.KeepTypedCase = true;
    std::string chosen;
    for (;;) {
        SelectFile(NcStartFolder(), extension, kAnyFileKind, kSaveMode, chosen, options);
        // A cancelled dialog is a cancel in every dialect: the name rules judge only a
        // name the user chose, and nothing is stored.
        if (chosen.empty()) return;
        // A program would overwrite the settings, a help or menu file, a font ...: the
        // user is told why and asked again.
        if (!IsProgramOwnFile(chosen)) break;
        ShowWarning(GetMessageText(kMsgProgramOwnFile, -39) + "\r\n" +
                    chosen.substr(GetFolderOf(chosen).size()) + "\r\n" + GetMessageText(kMsgChooseOtherName, -39));
    }
    bool accepted = true;
    if (dialect == 14 || dialect == 32) accepted = CheckDigitsOnlyFileName(chosen);
    else if (dialect == 62) accepted = CheckONumberFileName(chosen);
    if (!accepted) return;
    // A name the stored LastNcFile cannot hold whole would later name another file.
    if (chosen.size() > maximumLength || chosen.size() > 255) {
        ShowWarning(GetMessageText(kMsgNcFileNameTooLong, -39));
        return;
    }

    const ShortString<255> chosenFolder(GetFolderOf(chosen));
    WriteParamSection(kExportFolderSection, &chosenFolder, sizeof chosenFolder);
    auto block = std::make_unique<TNcParamBlock>();
    ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    block->LastNcFile = chosen;
    WriteParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    name = chosen;
}

}  // namespace zevo
