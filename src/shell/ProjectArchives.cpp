/*
 * Packs the project folder into one project file and unpacks such a file in place of the folder.
 * Saving writes the drawing into the folder, packs the folder there, then puts version, title and
 * description in front of the archive bytes. Opening strips that header, unpacks into a staging
 * folder and swaps it in by renaming, so an archive that fails to unpack leaves the present
 * project alone. Where the user is asked first, the work goes on only after a written archive or a
 * chosen delete. Packing changes the current folder and sets it back to WorkFolder.
 */
#include "shell/ProjectArchives.h"

#include <algorithm>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "platform/Unlha32.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectServices.h"
#include "shell/Startup.h"
#include "text/SignText.h"
#include "ui/CurrentLayer.h"
#include "ui/FileDlg.h"
#include "ui/LibraryBrowser.h"
#include "ui/ProgramTitle.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr size_t kCopyBlock = 65535;

std::string Message(int16_t number) { return GetMessageText(number, -static_cast<int16_t>(kMessageTextLength)); }

// The closing backslash lets file names be appended directly; the renames in ExtractProjectArchive
// need the name without it and build it themselves.
std::string ProjectFolder() { return WorkFolder + kProjectFolderName + "\\"; }
std::string StagingFolder() { return WorkFolder + kProjectStagingFolderName + "\\"; }

// Reads the section as one whole ShortString<255> record, the same form WriteFolderSection stores.
std::string ReadFolderSection(int16_t section) {
    ShortString<255> name;
    ReadParamSection(section, &name, sizeof name);
    return name.str();
}

void WriteFolderSection(int16_t section, const std::string& text) {
    const ShortString<255> name(text);
    WriteParamSection(section, &name, sizeof name);
}

// Changes only a to z; other letters, umlauts among them, stay as they are.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Whether the file lies in the project folder (compared without regard to case).
bool InProjectFolder(const std::string& fileName) {
    // FullPath brings both sides to one form before the comparison. Only the file's own folder
    // counts, so a file in a subfolder of the project gives false.
    return Upper(platform::FullPath(GetFolderOf(fileName))) == Upper(platform::FullPath(ProjectFolder()));
}

// The search mask leaves out kAttrDirectory, so subfolders alone do not make the project count as
// filled.
bool ProjectFolderHasFiles() {
    platform::SearchRecord rec;
    const bool found = platform::FindFirst(ProjectFolder() + "*.*",
                                           platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrArchive,
                                           rec) == platform::kErrNone;
    if (found) platform::FindClose(rec);
    return found;
}

// Removes a folder with everything in it.
void RemoveFolderTree(const std::string& folder) {
    if (!platform::FolderExists(folder)) return;
    // The names are gathered and the search closed before anything is deleted, so the deletions
    // cannot disturb a running search.
    std::vector<std::string> files, folders;
    platform::SearchRecord rec;
    if (platform::FindFirst(folder + "*", platform::kAttrAnyFile, rec) == platform::kErrNone) {
        do {
            // Following ".." would carry the recursion into the parent folder.
            if (rec.name == "." || rec.name == "..") continue;
            (rec.attributes & platform::kAttrDirectory ? folders : files).push_back(rec.name);
        } while (platform::FindNext(rec) == platform::kErrNone);
        platform::FindClose(rec);
    }
    for (const std::string& f : files) platform::DeleteFile(folder + f);
    // The backslash is needed because each level appends names directly to folder. The contents go
    // before the folder itself, since Windows removes only empty folders.
    for (const std::string& f : folders) RemoveFolderTree(folder + f + "\\");
    platform::RemoveFolder(folder);
}

// The title line: 78 characters ending in CR LF.
std::string TitleLine() {
    std::string title = std::string(" ZVSoft-Project \r\n") + "ZEVO " + kVersionText;
    // Padded or cut to two characters less than the field, so that CR LF fills it exactly: 76 + 2
    // = 78.
    title.resize(kProjectTitleLength - 2, ' ');
    return title + "\r\n";
}

std::string Description() {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) text += "\r\n";
        text += SignParams.FileNote[i].str();
    }
    // The fixed length tells ReadProjectFile where the archive begins, without a stored size.
    text.resize(kProjectDescriptionLength, ' ');
    return text;
}

void NoteFromDescription(const std::string& text, ShortString<50> (&note)[4]) {
    std::string lines[4];
    int line = 0;
    for (char c : text) {
        if (c == '\n') continue;
        if (c == '\r') {
            if (line < 3) ++line;
            continue;
        }
        if (lines[line].size() < 50) lines[line] += c;
    }
    for (int i = 0; i < 4; ++i) note[i] = lines[i];
}

// A short count is a failure even without an error code, as can happen on a full disk. Size 0
// succeeds without a call, which CopyRest relies on when its last read brings nothing.
bool WriteBytes(platform::FileHandle h, const void* data, size_t size) {
    size_t done = 0;
    return size == 0 || (platform::WriteFile(h, data, size, done) == platform::kErrNone && done == size);
}

// Copies the rest of the open source into the open target in blocks, with progress.
bool CopyRest(platform::FileHandle source, platform::FileHandle target, int64_t total) {
    std::vector<uint8_t> block(kCopyBlock);
    // total serves the progress display alone; the end is found by reading. Sizes beyond the
    // 32-bit range are capped at INT32_MAX.
    StartProgress(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
    int64_t copied = 0;
    for (;;) {
        size_t done = 0;
        if (platform::ReadFile(source, block.data(), block.size(), done) != platform::kErrNone) return false;
        if (!WriteBytes(target, block.data(), done)) return false;
        copied += static_cast<int64_t>(done);
        UpdateProgress(static_cast<int32_t>(std::min<int64_t>(copied, INT32_MAX)));
        // A short read marks the end. 100000 bytes take reads of 65535 and 34465; 131070 bytes
        // take two full blocks and a third read of 0.
        if (done < block.size()) return true;
    }
}

// The question before the project folder is emptied: 1 save, 2 delete, 0 or 3 cancel.
int16_t AskSaveOrDelete() {
    ShowProjectBrowser();
    // Starts at 0, which the callers treat as cancel.
    int16_t choice = 0;
    // Save says yes and cancel says cancel, as in the save question of a new drawing.
    AskButtonChoice("Project", Message(2455) + " PROJECT \r\n" + Message(40), Message(100), "SpeichUnter", Message(609),
                    "LOESCHEN", Message(668), "Abbruch", 2, 0, choice);
    HideProjectBrowser();
    return choice;
}

// The drawing reader puts the name into section 26 and renews the title.
void OpenExtractedDrawing(const std::string& fileName) {
    OpenDrawingFile(fileName, 0);
    // Counts and zoom follow the load, since both depend on the drawing just opened.
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
}

}  // namespace

// The first argument is not used; the command line goes on unchanged.
int RunUnlha(int, const std::string& commandLine, std::string& output) {
    return platform::Unlha(commandLine, output);
}

int16_t UnlhaReasonMessage(int result) {
    switch (result) {
        case platform::kUnlhaCannotWrite: return kMsgUnlhaCannotWrite;
        case platform::kUnlhaHeaderBroken: return kMsgUnlhaHeaderBroken;
        case platform::kUnlhaCannotRead: return kMsgUnlhaCannotRead;
        case platform::kUnlhaTooLarge: return kMsgUnlhaTooLarge;
        case platform::kUnlhaUnsafeName: return kMsgUnlhaUnsafeName;
        case platform::kUnlhaMakeFolder: return kMsgUnlhaMakeFolder;
        case platform::kUnlhaDiskFull: return kMsgUnlhaDiskFull;
        // 0 means there is no text for this result; ShowUnlhaRefusal then shows the bare number.
        default: return 0;
    }
}

void ShowUnlhaRefusal(int result, const std::string& archiveName, bool packing, int16_t reason) {
    // A reason given by the caller takes precedence over the text for result; the log gets the
    // number either way.
    if (reason == 0) reason = UnlhaReasonMessage(result);
    const std::string why =
        reason != 0 ? Message(reason) : Message(kMsgUnlhaOtherError) + " " + std::to_string(result);
    ShowWarning(Message(packing ? kMsgArchiveNotSaved : kMsgArchiveNotOpened) + "\r\n" + archiveName + "\r\n" + why);
    WriteEventLog(0, "UNLHA32 " + std::to_string(result) + " \"" + archiveName + "\"");
}

// Shows and logs a failure itself, so callers act on a result other than 0 without a second
// message.
int ShowUnlhaError(const std::string& commandLine, const std::string& archiveName, bool packing) {
    std::string output;
    const int result = RunUnlha(0, commandLine, output);
    if (result != 0) ShowUnlhaRefusal(result, archiveName, packing);
    TakeIOResult();
    return result;
}

bool WriteProjectFile(const std::string& archiveName, const std::string& targetName, uint16_t version) {
    platform::FileHandle source = platform::kNoHandle;
    if (platform::OpenFile(archiveName, platform::Access::ReadOnly, source) != platform::kErrNone) return false;
    int64_t size = 0;
    platform::FileSize(source, size);
    // Everything goes into a side file that takes the target's place only at the end, so a failure
    // while writing leaves an existing target as it was.
    const std::string temporary = targetName + ".$$$";
    platform::FileHandle target = platform::kNoHandle;
    if (platform::CreateFile(temporary, platform::Access::WriteOnly, target) != platform::kErrNone) {
        platform::CloseFile(source);
        return false;
    }
    // Low byte first, whatever the machine's byte order: version 2 is stored as the bytes 2, 0.
    // ReadProjectFile joins them in the same order.
    const uint8_t versionBytes[2] = {static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8)};
    bool ok = WriteBytes(target, versionBytes, 2);
    if (version == 2) {
        const std::string title = TitleLine();
        const std::string description = Description();
        ok = ok && WriteBytes(target, title.data(), title.size()) &&
             WriteBytes(target, description.data(), description.size());
    }
    ok = ok && CopyRest(source, target, size);
    platform::CloseFile(source);
    // The close stands left of && so that it also runs after a failure. Its own error counts too,
    // and the file has to be closed before it is renamed or deleted.
    ok = platform::CloseFile(target) == platform::kErrNone && ok;
    ok = ok && platform::ReplaceFileDurably(temporary, targetName) == platform::kErrNone;
    if (!ok) platform::DeleteFile(temporary);
    return ok;
}

bool ReadProjectFile(const std::string& sourceName, const std::string& archiveName, uint16_t& version,
                     ShortString<50> (&note)[4]) {
    // Set before the first return, because the caller looks at it after a failure to tell an
    // unknown version from a known one that could not be read.
    version = 0;
    platform::FileHandle source = platform::kNoHandle;
    if (platform::OpenFile(sourceName, platform::Access::ReadOnly, source) != platform::kErrNone) return false;
    int64_t size = 0;
    platform::FileSize(source, size);
    uint8_t versionBytes[2] = {0, 0};
    size_t done = 0;
    bool ok = platform::ReadFile(source, versionBytes, 2, done) == platform::kErrNone && done == 2;
    if (ok) version = static_cast<uint16_t>(versionBytes[0] | versionBytes[1] << 8);
    // Any other version stops here, before the archive file is created.
    ok = ok && (version == 1 || version == 2);
    if (ok && version == 2) {
        std::string header(kProjectTitleLength + kProjectDescriptionLength, ' ');
        ok = platform::ReadFile(source, header.data(), header.size(), done) == platform::kErrNone &&
             done == header.size();
        if (ok) NoteFromDescription(header.substr(kProjectTitleLength), note);
    }
    platform::FileHandle target = platform::kNoHandle;
    ok = ok && platform::CreateFile(archiveName, platform::Access::WriteOnly, target) == platform::kErrNone;
    if (ok) {
        int64_t position = 0;
        platform::FilePosition(source, position);
        // The header is already consumed: the position is 2 for version 1, and 2 +
        // kProjectTitleLength + kProjectDescriptionLength for version 2. What remains is the bare
        // archive.
        ok = CopyRest(source, target, size - position);
        ok = platform::CloseFile(target) == platform::kErrNone && ok;
        if (!ok) platform::DeleteFile(archiveName);
    }
    platform::CloseFile(source);
    return ok;
}

std::string WindowsNameOfExtracted(const std::string& name) {
    // Only the part before the last dot is converted: in "a.b.sld" that is "a.b". A name without a
    // dot is converted whole.
    const size_t dot = name.rfind('.');
    const size_t baseEnd = dot == std::string::npos ? name.size() : dot;
    std::string result = name;
    for (size_t i = 0; i < baseEnd; ++i) {
        // Without the cast, a signed char above 127 would be negative and match no case. Byte 129,
        // for example, becomes 252.
        switch (static_cast<uint8_t>(result[i])) {
            case 129: result[i] = static_cast<char>(252); break;
            case 132: result[i] = static_cast<char>(228); break;
            case 142: result[i] = static_cast<char>(196); break;
            case 148: result[i] = static_cast<char>(246); break;
            case 153: result[i] = static_cast<char>(214); break;
            case 154: result[i] = static_cast<char>(220); break;
            case 225: result[i] = static_cast<char>(223); break;
            default: break;
        }
    }
    return result;
}

int ExtractProjectArchive(const std::string& sourceName) {
    const std::string staging = StagingFolder();
    const std::string archive = WorkFilePath(kProjectArchiveName);
    // Remains of an earlier run would otherwise mix with the files unpacked now and end up in the
    // project.
    RemoveFolderTree(staging);
    uint16_t version = 0;
    ShortString<50> note[4];
    if (!ReadProjectFile(sourceName, archive, version, note)) {
        platform::DeleteFile(archive);
        if (version != 1 && version != 2 && platform::FileExists(sourceName)) {
            ShowWarning(Message(kMsgArchiveUnknownVersion) + "\r\n" + sourceName + "\r\n" +
                        Message(kMsgArchiveVersionWord) + " " + std::to_string(version));
            return kProjectVersionUnknown;
        }
        ShowUnlhaRefusal(platform::kUnlhaCannotRead, sourceName, false);
        TakeIOResult();
        return platform::kUnlhaCannotRead;
    }
    int result = ShowUnlhaError("X \"" + archive + "\" \"" + staging + "\"", sourceName, false);
    platform::DeleteFile(archive);
    // Windows does not rename a folder that is the current folder of a process, so the process is
    // moved out of the way before the swap.
    platform::SetCurrentFolder(WorkFolder);
    if (result == 0) {
        // The names are listed before the first rename, so a renamed file cannot turn up again in
        // the search.
        std::vector<std::string> names;
        platform::SearchRecord rec;
        if (platform::FindFirst(staging + "*.*", platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrArchive,
                                rec) == platform::kErrNone) {
            do names.push_back(rec.name);
            while (platform::FindNext(rec) == platform::kErrNone);
            platform::FindClose(rec);
        }
        for (const std::string& name : names) {
            const std::string windowsName = WindowsNameOfExtracted(name);
            if (windowsName != name) platform::MoveFile(staging + name, staging + windowsName, true);
        }
        // The staged folder takes the project folder's place; the old one goes after.
        const std::string project = WorkFolder + kProjectFolderName;
        const std::string old = WorkFolder + kProjectFolderName + ".OLD";
        // A leftover .OLD folder would stand in the way of the rename below.
        RemoveFolderTree(old + "\\");
        const bool hadFolder = platform::FolderExists(project);
        if (hadFolder && platform::MoveFile(project, old, false) != platform::kErrNone) {
            result = platform::kUnlhaCannotWrite;
        } else if (platform::MoveFile(WorkFolder + kProjectStagingFolderName, project, false) != platform::kErrNone) {
            // The project folder already bears the .OLD name here, so it is moved back when the
            // staged folder could not take its place.
            if (hadFolder) platform::MoveFile(old, project, false);
            result = platform::kUnlhaCannotWrite;
        }
        // A value other than 0 can only come from the renames here, since this branch is entered
        // after a successful unpacking; ShowUnlhaError has already reported the other failures.
        if (result != 0) ShowUnlhaRefusal(result, sourceName, false, kMsgProjectFolderNotReplaced);
        RemoveFolderTree(old + "\\");
    }
    RemoveFolderTree(staging);
    // The notes are taken over only once the new folder is in place. A version 1 file carries
    // none, so the present ones stay.
    if (result == 0 && version == 2)
        for (int i = 0; i < 4; ++i) SignParams.FileNote[i] = note[i];
    return result;
}

void SaveProjectIntoFolder() {
    // Has to come first: the test below looks at the layer files and would miss objects that are
    // still held as active.
    PutActiveObjectsInto(CurrentLayerFileName());
    if (!AnyLayerFileUsed(0) && !HasTextObjects()) return;
    const std::string name = ReadFolderSection(kProjectNameSection);
    // An .SLD file already in the project folder keeps its name. Any other drawing gets the
    // standard project name, so that the save goes into the folder that is packed.
    if (!(Upper(GetFileNamePart(name, 'E')) == ".SLD" && InProjectFolder(name)))
        WriteFolderSection(kProjectNameSection, ProjectFolder() + kProjectDrawingName);
    SaveProject(false);
}

namespace {

// Command 3195's work; true when an archive was written.
bool SaveProjectArchiveAsked() {
    SaveProjectIntoFolder();
    if (!ProjectFolderHasFiles()) return false;
    ShowStatusRow(0, SignParams.FileNote[0].str());
    ShowStatusRow(1, std::string("PROJECT ") + Message(606));
    ShowProjectBrowser();
    const std::string target = SelectFile(ReadFolderSection(kProjectFolderSection), ".PRO", 0, 1);
    // An empty name means that no file was selected. This gives false just like a failed save, and
    // the callers then keep the folder.
    const bool written = !target.empty() && SaveProjectArchiveTo(target);
    HideProjectBrowser();
    RestoreStatusLine();
    return written;
}

}  // namespace

void SaveProjectArchive() { SaveProjectArchiveAsked(); }

bool SaveProjectArchiveTo(const std::string& targetName) {
    // An archive in the project folder would be packed into the next one by *.* and lost when the
    // folder is emptied.
    if (InProjectFolder(targetName)) {
        ShowWarning(Message(2311) + "\r\n" + Message(2312));
        platform::DeleteFile(targetName);
        return false;
    }
    WriteFolderSection(kProjectFolderSection, GetFolderOf(targetName));
    const std::string archive = ProjectFolder() + kProjectArchiveName;
    // A stale archive would itself match *.*, and could pass the FileExists test below after a
    // packing that made none.
    platform::DeleteFile(archive);
    platform::SetCurrentFolder(ProjectFolder());
    // Both names are relative, hence the change of folder just before. The result is looked up as
    // kProjectArchiveName, so ERG has to agree with that constant.
    const int result = ShowUnlhaError(std::string("A ERG *.*"), targetName, true);
    TakeIOResult();
    platform::SetCurrentFolder(WorkFolder);
    bool written = false;
    if (result == 0 && platform::FileExists(archive)) written = WriteProjectFile(archive, targetName, kProjectFileVersion);
    // Deleted after success and failure alike; left behind, it would count as a file of the
    // project.
    platform::DeleteFile(archive);
    return written;
}

void AskProjectSaveOrDelete() {
    // Saved before the folder is looked at, so that a drawing not yet on disk also leads to the
    // question.
    SaveProjectIntoFolder();
    if (!ProjectFolderHasFiles()) {
        DeleteFilesInFolder(ProjectFolder());
        return;
    }
    const int16_t choice = AskSaveOrDelete();
    // Emptying the folder after a save that wrote nothing would lose the project.
    if (choice == 2 || (choice == 1 && SaveProjectArchiveAsked())) {
        NewDrawing(0xFFFF | kNewReliefAside);
        DeleteFilesInFolder(ProjectFolder());
    }
}

void OpenProjectArchive() {
    SaveProjectIntoFolder();
    if (ProjectFolderHasFiles()) {
        // Choosing delete removes nothing yet: the folder is replaced only when
        // ExtractProjectArchive succeeds, so leaving the file selection keeps the project.
        const int16_t choice = AskSaveOrDelete();
        if (choice != 1 && choice != 2) return;
        // Opening another archive replaces the folder: after a save that wrote nothing it stays.
        if (choice == 1 && !SaveProjectArchiveAsked()) return;
    }
    ShowStatusRow(1, std::string("PROJECT ") + Message(598));
    const std::string name = SelectFile(ReadFolderSection(kProjectFolderSection), "", 14, 0);
    if (name.empty()) {
        ClearHeader();
        return;
    }
    OpenProjectArchiveNamed(name);
}

void OpenProjectArchiveNamed(const std::string& fileName) {
    WriteFolderSection(kProjectFolderSection, GetFolderOf(fileName));
    // The comparison ignores case, so ".pro" counts too. Any other type is opened as a drawing and
    // the project folder is not replaced.
    if (Upper(GetFileNamePart(fileName, 'E')) != ".PRO") {
        OpenDrawingFile(fileName, 0);
        UpdateLayerRecordCounts();
        ZoomToExtents("", 2);
        ClearHeader();
        return;
    }
    // Extraction replaces the whole folder, and an archive lying in it would go with the old
    // contents.
    if (InProjectFolder(fileName)) {
        ShowWarning(Message(2309) + "\r\n" + Message(2310));
        ClearHeader();
        return;
    }
    ShowProjectBrowser();
    const int result = ExtractProjectArchive(fileName);
    HideProjectBrowser();
    WriteFolderSection(kDrawingImportFolderSection, ProjectFolder());
    ClearStatusLine();
    if (result == 0) {
        // The standard name comes first. Failing that, a single .SLD file is opened directly,
        // several are left to ImportVectorFile, and with none nothing is opened.
        const std::string drawing = ProjectFolder() + kProjectDrawingName;
        if (platform::FileExists(drawing)) {
            OpenExtractedDrawing(drawing);
        } else {
            std::vector<std::string> drawings;
            platform::SearchRecord rec;
            if (platform::FindFirst(ProjectFolder() + "*.SLD", platform::kAttrReadOnly | platform::kAttrArchive, rec) ==
                platform::kErrNone) {
                do drawings.push_back(rec.name);
                while (platform::FindNext(rec) == platform::kErrNone);
                platform::FindClose(rec);
            }
            if (drawings.size() == 1) OpenExtractedDrawing(ProjectFolder() + drawings.front());
            if (drawings.size() > 1) ImportVectorFile(0);
        }
    }
    ClearHeader();
}

}  // namespace zevo
