/*
 * Keeps a most-recently-used list of project names as one fixed-size block in the parameter store;
 * each addition loads the block, reorders it and writes it back whole.
 */
#include "shell/ProjectList.h"

#include <array>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ShortString.h"

namespace zevo {

namespace {

using TProjectList = std::array<ShortString<255>, kProjectListEntries>;
static_assert(sizeof(TProjectList) == kProjectListBytes);

TProjectList LoadList() {
    TProjectList list{};
    ReadParamSection(kProjectListSection, list.data(), sizeof list);
    return list;
}

}  // namespace

bool IsProjectFileName(const std::string& name, bool mustExist) {
    const std::string extension = GetFileNamePart(name, 'E');
    if (extension != ".SLD" && extension != ".LG1" && extension != ".H2R") return false;
    return !mustExist || FileExistsPlain(name);
}

std::vector<std::string> ReadProjectList() {
    std::vector<std::string> names;
    for (const auto& entry : LoadList()) {
        // The first empty slot ends the list, since additions fill it from the front without gaps.
        if (entry.empty()) break;
        names.push_back(entry.str());
    }
    return names;
}

void AddToProjectList(const std::string& name, bool mustExist) {
    if (!IsProjectFileName(name, mustExist)) return;
    TProjectList list = LoadList();
    const ShortString<255> entry(name);
    // Stays at the last slot when a new name meets a full list, so the oldest entry drops out.
    int k = kProjectListEntries - 1;
    for (int i = 0; i < kProjectListEntries; ++i) {
        if (list[i].empty() || list[i].str() == entry.str()) {
            k = i;
            break;
        }
    }
    // Runs downward so no entry is overwritten before it moves: adding C to A, B, C gives k = 2
    // and C, A, B.
    for (int i = k; i > 0; --i) list[i] = list[i - 1];
    list[0] = entry;
    WriteParamSection(kProjectListSection, list.data(), sizeof list);
}

std::string ShortenProjectName(const std::string& name) {
    constexpr char kListMark = static_cast<char>(136);
    if (name.size() <= 48) return std::string(1, kListMark) + name;
    std::string shortened = name.substr(2);
    // Keeps the tail: 60 characters become 58, then 49, the length of a marked 48-character name.
    if (shortened.size() >= 50) shortened = shortened.substr(shortened.size() - 49);
    return shortened;
}

}  // namespace zevo
