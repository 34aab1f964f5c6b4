/*
 * Converts file names between the form stored with a relief function and the full path used to
 * open the file. Names are changed in place. The resolving routines rebuild the base name and
 * extension under the project folder and let file sizes decide which place wins; the storing
 * routines go the other way and drop that folder. The folder is built from WorkFolder on each
 * call, so a changed work folder takes effect at once.
 */
#include "relief/ProjectFilePaths.h"

#include <cstdio>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "ui/FileDlg.h"

namespace zevo {

namespace {

constexpr const char* kProjectSubfolder = "PROJECT\\";
constexpr size_t kNameLimit = 255;
// A profile or path file holds more than this; a relief file more than its header.
constexpr int32_t kSmallestProfileBytes = 17;
constexpr int32_t kReliefHeaderBytes = 128;
constexpr int16_t kMsgFileName = 5241, kMsgNotFound = 5242;
constexpr int32_t kLastProfileNumber = 10000;
// File kind of profiles (PLI) and the save mode of the file selection.
constexpr uint8_t kProfileFileKind = 5;
constexpr uint8_t kSaveMode = 1;

struct NameParts {
    std::string folder, base, extension;
};

NameParts Split(const std::string& name) {
    NameParts p;
    SplitFileName(name, p.folder, kNameLimit, p.base, kNameLimit, p.extension, kNameLimit);
    return p;
}

// The value is taken by copy, so a caller may pass the name itself as its own new value, as
// ResolveProjectRelief does.
void Store(std::string& name, std::string value, size_t maxLength) {
    if (value.size() > maxLength) value.resize(maxLength);
    name = std::move(value);
}

void ShowNameNotFound(const std::string& name) {
    ShowWarning(GetMessageText(kMsgFileName, -39) + "\r\n" + name + "\r\n" + GetMessageText(kMsgNotFound, -39));
}

// The folder is dropped only when it equals the project folder character for character; a name
// that differs just in case keeps its full path.
void MakeProjectRelative(std::string& name, size_t maxLength, const char* emptyName) {
    const NameParts p = Split(name);
    if (p.base.empty())
        Store(name, emptyName, maxLength);
    else if (p.folder == ProjectFolderPath())
        Store(name, p.base + p.extension, maxLength);
    else if (name.size() > maxLength)
        name.resize(maxLength);
}

}  // namespace

std::string ProjectFolderPath() { return WorkFolder + kProjectSubfolder; }

void ResolveProjectFile(std::string& name, size_t maxLength) {
    const NameParts p = Split(name);
    if (p.base.empty()) {
        ShowNameNotFound(name);
        name.clear();
        return;
    }
    const std::string inProject = ProjectFolderPath() + p.base + p.extension;
    // A bare name is accepted without looking at the disk, so the file may still be missing when
    // the caller opens it.
    if (p.folder.empty() || GetFileSizeBytes(inProject) > kSmallestProfileBytes) {
        Store(name, inProject, maxLength);
        return;
    }
    if (GetFileSizeBytes(name) > kSmallestProfileBytes) {
        if (name.size() > maxLength) name.resize(maxLength);
        return;
    }
    // The warning needs the old name, so it comes before the clearing.
    ShowNameNotFound(name);
    name.clear();
}

void ResolveProjectRelief(std::string& name, size_t maxLength) {
    const NameParts p = Split(name);
    if (p.base.empty()) {
        name.clear();
        return;
    }
    const std::string inProject = ProjectFolderPath() + p.base + p.extension;
    if (GetFileSizeBytes(inProject) > kReliefHeaderBytes)
        Store(name, inProject, maxLength);
    else if (!p.folder.empty() && GetFileSizeBytes(name) > kReliefHeaderBytes)
        Store(name, name, maxLength);
    else
        name.clear();
}

void ProjectRelativePli(std::string& name, size_t maxLength) { MakeProjectRelative(name, maxLength, ".PLI"); }

void ProjectRelativeHrl(std::string& name, size_t maxLength) { MakeProjectRelative(name, maxLength, ".HRL"); }

void NextFreeProfileName(std::string& name, size_t maxLength, int32_t kind) {
    if (!name.empty() && name != "Standard.LG1" && Split(name).extension != ".000") return;
    const char* prefix = kind == 0 ? "SPIE" : kind == 1 ? "LINE" : nullptr;
    if (!prefix) return;
    const std::string stem = ProjectFolderPath() + prefix;
    std::string candidate;
    // The candidate outlives the loop: with LINE0001 and LINE0002 present it stops at
    // LINE0003.PLI. The four digits are a minimum width, so number 10000 gives five.
    for (int32_t i = 1; i <= kLastProfileNumber; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", static_cast<int>(i));
        candidate = stem + number + ".PLI";
        if (!ShortFileExists(candidate)) break;
    }
    Store(name, candidate, maxLength);
}

void ChooseProjectSaveFile(std::string& name, size_t maxLength) {
    // Cleared before the dialog, so that a cancelled selection leaves no old name behind.
    name.clear();
    std::string chosen;
    SelectFile(ProjectFolderPath(), "", kProfileFileKind, kSaveMode, chosen);
    if (chosen.empty()) return;
    DeleteFileIfExists(chosen);
    Store(name, chosen, maxLength);
}

}  // namespace zevo
