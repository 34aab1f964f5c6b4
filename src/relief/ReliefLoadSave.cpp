#include "relief/ReliefLoadSave.h"

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/SaveErrors.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "ui/FileDlg.h"
#include "ui/FilePreviews.h"
#include "ui/Pictures.h"
#include "ui/RedrawModes.h"

namespace zevo {

Hook<bool(const std::string&, const std::string&)> WritePackedReliefHook;

namespace {

constexpr uint8_t kReliefDrawingMode = 7;
constexpr const char* kPackedExtension = ".HRP";

// The selection hands a name back with its extension in upper case.
bool IsPackedName(const std::string& name) { return UpperExtension(name) == kPackedExtension; }

}  // namespace

uint8_t GetReliefSaveFormat() {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    return s.SaveFormat;
}

bool LoadReliefFile(const std::string& name) {
    // The file is read beside the working relief, which it replaces only when whole.
    bool told = false;  // the reader refused the file with its own box
    const bool taken = TakeNewWorkingRelief([&](const std::string& made) {
        if (IsPackedName(name)) {
            told = !ReadPackedReliefHook(name, made, true);
            return !told;
        }
        TReliefHeader h{};
        if (ReadFileStart(name, &h, sizeof h) &&
            !ReliefSizeAccepted(name, h.Rows, h.Columns, h.Format == kReliefFormatFloat ? 4 : 2)) {
            told = true;
            return false;
        }
        return !CopyWholeFile(name, made);
    });
    if (!taken && !told) {
        ShowFileMessage(kMsgReliefNotLoaded, name);
        return false;
    }
    DeleteRoTmrFiles();
    return true;
}

void ChooseAndLoadRelief() {
    const std::string name = SelectFileInStoredFolder(kReliefCopyFolderSection, "", kReliefFileKind, 0);
    if (name.empty() || !LoadReliefFile(name)) return;
    RedrawInRect(std::string(), PlateRect, kReliefDrawingMode);
    CreateEmptyFile(WorkFilePath(kRelief1File));
    UpdateTitleLine(kProgramVersion);
}

bool ChooseAndSaveRelief() {
    int kind = 0;
    switch (GetReliefSaveFormat()) {
        case 0: kind = kPlainReliefFileKind; break;
        case 1: kind = kReliefFileKind; break;
        default: return false;
    }
    const std::string name = SelectFileInStoredFolder(kReliefCopyFolderSection, "", kind, 1);
    if (name.empty()) return false;
    const bool saved =
        IsPackedName(name) ? WritePackedReliefHook(ReliefFileName, name) : !CopyWholeFile(ReliefFileName, name, true);
    // The save wrote beside the file: a file of that name now is the one that was there.
    if (!saved) ShowFileMessage(FileExistsPlain(name) ? kMsgReliefNotSaved : kMsgNotSavedNothingMade, name);
    return saved;
}

}  // namespace zevo
