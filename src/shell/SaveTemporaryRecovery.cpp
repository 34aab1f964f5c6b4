/*
 * Clears up after interrupted saves in one pass at start. RecoveryFolders gathers existing folders
 * without duplicates, RecoverSaveTemporaries reads each folder completely and then sorts its
 * temporaries by suffix, place and extension, and RecoverSaveTemporariesAtStart turns the results
 * into log lines and one warning. The KeptAs field links the last two steps: a name there means
 * the file was renamed, an empty one that it was deleted. Names and paths are compared in upper
 * case throughout.
 */
#include "shell/SaveTemporaryRecovery.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ShortString.h"
#include "platform/Files.h"
#include "shell/Startup.h"

namespace zevo {

namespace {

constexpr std::string_view kTildeTemporary = "~";
constexpr std::string_view kDollarTemporary = ".$$$";

// Extensions of the program's own work files (work folder only).
constexpr std::array<std::string_view, 8> kWorkExtensions = {"TMP", "TMR", "TMH", "BAK", "ECK", "PAR", "DAT", "LZH"};
// Extensions of the user's files the program saves; a "name~" elsewhere counts only with
// one of these.
constexpr std::array<std::string_view, 30> kUserExtensions = {
    "SLD", "PRO", "HRP", "HRL", "RLF", "STL", "DXF", "PLT", "HPG", "EPS", "NCI", "SOR", "MCR", "LG1", "LDP",
    "H2R", "HZE", "ZEI", "PAM", "BMP", "GIF", "JPG", "TIF", "PCX", "DIG", "VX3", "ISO", "LOG", "WZB", "BFF"};

// The folder sections that name folders the user saved into.
constexpr std::array<int16_t, 9> kFolderSections = {
    kDrawingImportFolderSection, kReliefFolderSection, kExportFolderSection,         kProfileFolderSection,
    kReliefCopyFolderSection,    kProjectFolderSection, kImportExportFolderSection, kFurtherExportFolderSection,
    kToolLibraryFolderSection};

// Changes only a to z. Other bytes stay as they are, so two names that differ in the case of an
// accented letter do not compare as equal.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// An empty name stays empty, because a lone backslash would mean the root folder.
std::string WithBackslash(const std::string& folder) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
    return folder + "\\";
}

// The text must be longer than the ending, so a file called just "~" or ".$$$" does not match and
// a target name is never empty.
bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() > end.size() && Upper(text.substr(text.size() - end.size())) == Upper(std::string(end));
}

// The extension of a name without its dot, in upper case; "" without one.
std::string ExtensionOf(const std::string& name) {
    // A dot that stands before a path separator belongs to a folder, not to the name. "sign.hrp"
    // gives "HRP"; a name ending in a dot gives "", just like one without a dot.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find_first_of("\\/", dot) != std::string::npos) return "";
    return Upper(name.substr(dot + 1));
}

// Expects upper case, as ExtensionOf delivers it. The first test takes TX0 to TX9 and nothing
// longer.
bool IsWorkExtension(const std::string& extension) {
    if (extension.size() == 3 && extension.compare(0, 2, "TX") == 0 && extension[2] >= '0' && extension[2] <= '9')
        return true;
    return std::find(kWorkExtensions.begin(), kWorkExtensions.end(), extension) != kWorkExtensions.end();
}

bool IsUserExtension(const std::string& extension) {
    return std::find(kUserExtensions.begin(), kUserExtensions.end(), extension) != kUserExtensions.end();
}

std::string SectionText(int16_t section) {
    ShortString<255> text;
    ReadParamSection(section, &text, sizeof text);
    return text.str();
}

// Missing folders are left out, and the first entry for a folder wins. Comparing full paths
// catches the same folder written in two ways, so it is not searched twice.
void AddFolder(std::vector<std::string>& folders, const std::string& folder) {
    if (folder.empty() || !platform::FolderExists(folder)) return;
    const std::string full = WithBackslash(platform::FullPath(folder));
    for (const std::string& known : folders)
        if (Upper(platform::FullPath(known)) == Upper(full)) return;
    folders.push_back(full);
}

// A free name beside the target: "<base>_Rettung<n>.<ext>".
std::string RecoveryName(const std::string& target) {
    const size_t slash = target.find_last_of("\\/");
    // The last dot counts only behind the last separator. In "D:\Job.1\sign" it lies in the folder
    // part, so the name becomes "D:\Job.1\sign_Rettung" rather than being split inside the folder.
    const size_t dot = target.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? target.substr(0, dot) : target;
    const std::string extension = hasExtension ? target.substr(dot) : "";
    // The first try has no number and the second adds 2. With "sign_Rettung.hrp" already there,
    // "sign.hrp" gets "sign_Rettung2.hrp". The loop ends only at a name that is free.
    for (int n = 1;; ++n) {
        const std::string name = base + kRecoveryNamePart + (n > 1 ? std::to_string(n) : "") + extension;
        if (!platform::FileExists(name)) return name;
    }
}

}  // namespace

std::vector<std::string> RecoveryFolders() {
    std::vector<std::string> folders;
    AddFolder(folders, WorkFolder);
    // WorkFolder is joined without a separator, so it has to end in a backslash; otherwise the
    // project folder name would run into its last part.
    AddFolder(folders, WorkFolder + kProjectFolderName + "\\");
    for (int16_t section : kFolderSections) AddFolder(folders, SectionText(section));
    const std::string drawing = SectionText(kProjectNameSection);
    if (!drawing.empty()) AddFolder(folders, GetFolderOf(drawing));
    TRecentProjects recent{};
    ReadParamSection(kRecentProjectSection, &recent, sizeof recent);
    // Unused places in the list are empty strings and are skipped.
    for (const auto& name : recent.Names)
        if (!name.empty()) AddFolder(folders, GetFolderOf(name.str()));
    return folders;
}

std::vector<TFoundTemporary> RecoverSaveTemporaries(const std::vector<std::string>& folders) {
    std::vector<TFoundTemporary> found;
    const std::string work = Upper(platform::FullPath(WithBackslash(WorkFolder)));
    const std::string project = Upper(platform::FullPath(WorkFolder + kProjectFolderName + "\\"));
    for (const std::string& listed : folders) {
        const std::string folder = WithBackslash(listed);
        const std::string full = Upper(platform::FullPath(folder));
        // Two separate questions: inWork decides whether a work-file extension means removal,
        // while ownFolder, which also covers the project folder, decides whether any "name~" is
        // taken.
        const bool inWork = full == work;
        const bool ownFolder = inWork || full == project;
        // The names are collected before any file is touched. Renaming or deleting during the
        // search could make it skip entries or return the new names.
        std::vector<std::pair<std::string, int64_t>> entries;
        platform::SearchRecord rec;
        if (platform::FindFirst(folder + "*", platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrArchive,
                                rec) == platform::kErrNone) {
            do
                if (!(rec.attributes & platform::kAttrDirectory)) entries.emplace_back(rec.name, rec.size);
            while (platform::FindNext(rec) == platform::kErrNone);
            // The search is closed only if FindFirst opened it.
            platform::FindClose(rec);
        }
        for (const auto& [name, size] : entries) {
            std::string targetName;
            // This suffix is cut off whole, so "sign.$$$" has the target "sign" without an
            // extension. It therefore counts as a user's file even in the work folder, and its
            // recovery name has no extension either.
            if (EndsWith(name, kDollarTemporary)) {
                targetName = name.substr(0, name.size() - kDollarTemporary.size());
            } else if (EndsWith(name, kTildeTemporary)) {
                targetName = name.substr(0, name.size() - kTildeTemporary.size());
                // Judges by the extension in front of the tilde: "sign.hrp~" passes with HRP,
                // other kinds are left untouched. The branch above has no such check.
                if (!ownFolder && !IsUserExtension(ExtensionOf(targetName))) continue;
            } else {
                continue;
            }
            TFoundTemporary t;
            t.Temporary = folder + name;
            t.Target = folder + targetName;
            // Both conditions are needed to make it a work file: "part.DAT~" is one in the work
            // folder, but in the project folder it counts as the user's.
            t.UserFile = !(inWork && IsWorkExtension(ExtensionOf(targetName)));
            if (t.UserFile && size > 0) {
                const std::string kept = RecoveryName(t.Target);
                if (platform::MoveFile(t.Temporary, kept, false) == platform::kErrNone) t.KeptAs = kept;
            }
            if (t.KeptAs.empty() && platform::DeleteFile(t.Temporary) != platform::kErrNone) continue;
            found.push_back(t);
        }
    }
    return found;
}

void RecoverSaveTemporariesAtStart() {
    const std::vector<TFoundTemporary> found = RecoverSaveTemporaries(RecoveryFolders());
    // Returns before any text is built, so a normal start shows no warning.
    if (found.empty()) return;
    std::string kept;
    int removed = 0;
    for (const TFoundTemporary& t : found) {
        // Removed files are only counted for the warning; their names appear in the event log
        // alone.
        if (t.KeptAs.empty()) {
            ++removed;
            WriteEventLog(0, "\"" + t.Temporary + "\" -> del");
        } else {
            // Each name brings its own line break in front, so the list can be joined straight to
            // its heading below. Two kept files and one removed give the opening message, the
            // heading with two names under it, and a last line ending in 1.
            kept += "\r\n" + t.KeptAs;
            WriteEventLog(0, "\"" + t.Temporary + "\" -> \"" + t.KeptAs + "\"");
        }
    }
    std::string text = GetMessageText(kMsgTemporariesFound, -39);
    if (!kept.empty()) text += "\r\n" + GetMessageText(kMsgTemporariesKept, -39) + kept;
    if (removed > 0) text += "\r\n" + GetMessageText(kMsgTemporariesRemoved, -39) + " " + std::to_string(removed);
    ShowWarning(text);
}

}  // namespace zevo
