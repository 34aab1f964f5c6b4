#include "core/WorkFiles.h"
#include "shell/ProjectCommands.h"

#include <algorithm>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/CodePage.h"
#include "core/ErrorNumbers.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectList.h"
#include "shell/ProjectServices.h"
#include "shell/VectorFileLoad.h"
#include "text/SignText.h"
#include "ui/ChoiceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/ErrorReporter.h"
#include "ui/FileDlg.h"
#include "ui/KTextDlg.h"
#include "ui/StatusLine.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

std::string Message(int16_t number) { return GetMessageText(number, -static_cast<int16_t>(kMessageTextLength)); }

std::string ReadNameSection(int16_t section) {
    ShortString<255> name;
    ReadParamSection(section, &name, sizeof name);
    return name.str();
}

void WriteNameSection(int16_t section, const std::string& text) {
    const ShortString<255> name(text);
    WriteParamSection(section, &name, sizeof name);
}

std::string UpperExtension(const std::string& name) {
    std::string extension = GetFileNamePart(name, 'E');
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return extension;
}

bool DrawingHasSomething() { return AnyLayerFileUsed(0) || HasTextObjects(); }

bool AskSaveQuestion() { return AskYesNoTwoLines(Message(605), Message(40)); }

// A file the open refused is reported at once with its file error (never ended without a
// word); a refusal that left no error number counts as a file that cannot be opened.
void ReportRefusedFile() {
    if (CalcErrorCode == 0) CalcErrorCode = kErrReset;
    ReportCalcError();
}

// After a save: no mouse button held, header cleared, a pending Escape consumed.
void EndSaveCommand() {
    constexpr uint8_t kEscape = 27;
    WaitMouseButtonsUp();
    ClearHeader();
    if (KeyPressed() && KeyQueue[0] == kEscape) ReadKey();
}

// The open of OpenDrawingFile, telling a refused file from a load the user cancelled.
TSldLoad OpenDrawing(const std::string& fileName, uint8_t mode) {
    if (UpperExtension(fileName) == ".SLD") {
        if (!CheckSldFile(fileName)) return TSldLoad::Refused;
        // The sign text is reset once the font questions are answered: a cancel keeps it.
        const TSldLoad loaded = LoadSldFile(fileName, mode, ResetSignText);
        if (loaded != TSldLoad::Read) return loaded;
    } else {
        const int kind = VectorFileKindOf(fileName);
        if ((kind != 1 && kind != 3) || !FileOrMatchExists(fileName)) return TSldLoad::Refused;
        ClearFileNote();
        LoadVectorFileIntoLayers(fileName, kLoadAsNewDrawing | kLoadDrawn);
    }
    WriteNameSection(kProjectNameSection, fileName);
    UpdateTitleLine(7038.0f);
    LoadDefaultTextLine();
    SaveParamStore();
    return TSldLoad::Read;
}

}  // namespace

bool OpenDrawingFile(const std::string& fileName, uint8_t mode) { return OpenDrawing(fileName, mode) == TSldLoad::Read; }

void ImportVectorFile(uint8_t mode) {
    ShowStatusRow(1, Message(598));
    const std::string name = SelectFile(ReadNameSection(kImportFolderSection), "", 4, 0);
    ImportVectorFileNamed(name, mode);
}

void ImportVectorFileNamed(const std::string& fileName, uint8_t mode) {
    if (fileName.empty()) return;
    if (GetRecordCount(fileName) <= 0) {
        RefuseImportFile(fileName, FileBytesOnDisk(fileName) == 0 ? kMsgFileIsEmpty : kMsgFileEndsEarly);
        return;
    }
    WriteNameSection(kImportFolderSection, GetFolderOf(fileName));
    // The list takes the name before the open saves the settings; a refused file leaves
    // the list as it was.
    uint8_t list[kProjectListBytes];
    ReadParamSection(kProjectListSection, list, sizeof list);
    AddToProjectList(fileName, true);
    // The objects taken out of the drawing go back first: a merge keeps the drawing, and
    // a refused file leaves it as it was (a new drawing drops them with the rest).
    PutActiveObjectsBack();
    TSldLoad opened = TSldLoad::Read;
    if (!(mode & kSldMerge)) {
        opened = OpenDrawing(fileName, mode);
    } else {
        if (UpperExtension(fileName) == ".SLD")
            opened = LoadSldFile(fileName, mode, nullptr);
        else
            LoadVectorFileIntoLayers(fileName, kLoadDrawn);
        DeleteFileIfExists(WorkFilePath(kLdpFile));
    }
    // A cancelled load leaves everything as it was and says nothing more.
    if (opened != TSldLoad::Read) WriteParamSection(kProjectListSection, list, sizeof list);
    if (opened == TSldLoad::Refused) {
        ReportRefusedFile();
        ShowFileMessage(kMsgNothingReadFrom, fileName);
    }
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
}

bool SaveProject(bool askName) {
    PutActiveObjectsInto(CurrentLayerFileName());
    if (!DrawingHasSomething()) return false;
    std::string name = ReadNameSection(kProjectNameSection);
    const bool complete = !GetFolderOf(name).empty() && !GetFileBaseName(name).empty() &&
                          UpperExtension(name) == ".SLD";
    if (askName || !complete) {
        ClearStatusLine();
        ShowStatusRow(1, Message(606));
        const std::string proposal = ChangeExtension(name, ".SLD");
        const std::string start = ReadNameSection(kImportFolderSection) + proposal.substr(GetFolderOf(proposal).size());
        name = SelectFile(start, ".SLD", 0, 1);
        if (!name.empty()) {
            AddToProjectList(name, false);
            WriteNameSection(kImportFolderSection, GetFolderOf(name));
            WriteNameSection(kProjectNameSection, name);
        }
    }
    return SaveProjectTo(name, askName);
}

bool SaveProjectTo(const std::string& fileName, bool askName) {
    bool written = false;
    if (!fileName.empty()) {
        UpdateCurrentLayerRecordCount();
        UpdateTitleLine(7038.0f);
        if (!askName) ShowStatusRow(1, Message(739));
        written = WriteSldFile("", fileName, kSldProject);
        LoadDefaultTextLine();
        SaveParamStore();
        if (!askName) SleepMs(200);
    }
    EndSaveCommand();
    return written;
}

void SavePathFileAs(const std::string& vectorFile, uint8_t mode) {
    if (GetRecordCount(vectorFile) < 2) return;
    const std::string name = SelectFile(ReadNameSection(kPathFileFolderSection), ".SLD", 0, 1);
    if (name.empty()) return;
    SavePathFileTo(vectorFile, name, mode);
}

bool SavePathFileTo(const std::string& vectorFile, const std::string& fileName, uint8_t mode) {
    if (fileName.empty() || GetRecordCount(vectorFile) < 2) return false;
    WriteNameSection(kPathFileFolderSection, GetFolderOf(fileName));
    EditPathFileNote();
    return WriteSldFile(vectorFile, fileName, mode);
}

void EditPathFileNote() {
    TFileNote note;
    for (int i = 0; i < kFileNoteLines; ++i) note.Lines[i] = SignParams.FileNote[i];
    std::string text = FileNoteText(note);
    // The form's texts as the file dialog gives them: OK, cancel, the question's caption and
    // text when the note is too long.
    if (!EditFileNote(text, DosTextToAnsi(Message(192)), DosTextToAnsi(Message(668)), DosTextToAnsi(Message(1170)),
                      DosTextToAnsi(Message(2824)), DosTextToAnsi(Message(3306))))
        return;
    StoreFileNoteText(text, note);
    for (int i = 0; i < kFileNoteLines; ++i) SignParams.FileNote[i] = note.Lines[i];
    PutSignParams(SignParams, 0);
}

bool AskSaveDrawing() { return DrawingHasSomething() && AskSaveQuestion(); }

bool SaveDrawingOnQuestion() {
    if (!DrawingHasSomething()) return false;
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    return AskSaveQuestion() && !SaveProject(true);
}

void OpenDrawingWithSaveQuestion() {
    if (AskSaveDrawing() && !SaveProject(true)) return;
    ImportVectorFile(0);
    EnterDefaultCommandMode();
    ClearHeader();
}

void SaveBeforeOpening() {
    bool layerHasData = false;
    bool hasText = false;
    DrawingHasContent(layerHasData, hasText);
    if (!layerHasData && !hasText) return;
    if (!AskSaveQuestion()) return;
    ShowStatusRow(1, Message(606));
    SaveProject(true);
}

void OpenProjectDialog() {
    const std::vector<std::string> entries = ReadProjectList();
    if (entries.empty()) {
        OpenDrawingWithSaveQuestion();
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.Title = Message(3115);
    const int count = std::min<int>(static_cast<int>(entries.size()), kProjectListEntries);
    for (int i = 0; i < count; ++i) {
        // Shown with the system's '/' between the folders; the list keeps the names as stored.
        std::string shown = entries[static_cast<size_t>(i)];
        std::replace(shown.begin(), shown.end(), '\\', '/');
        menu.Items[i] = ShortenProjectName(shown);
        menu.ItemPictures[i] = "OEFFNEN";
    }
    menu.Choice = 1;
    RunChoiceMenu(menu);
    if (menu.Choice >= 1 && menu.Choice <= count) OpenProjectListEntry(menu.Choice - 1);
}

void OpenProjectListEntry(int index) {
    const std::vector<std::string> entries = ReadProjectList();
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    const std::string entry = entries[static_cast<size_t>(index)];
    if (!IsProjectFileName(entry, true)) {
        ShowWarning(Message(49));
        return;
    }
    if (AskSaveDrawing() && !SaveProject(true)) return;
    const TSldLoad opened = OpenDrawing(entry, 0);
    if (opened == TSldLoad::Refused) ReportRefusedFile();
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    EnterDefaultCommandMode();
    if (opened == TSldLoad::Read) AddToProjectList(entry, true);
}

}  // namespace zevo
