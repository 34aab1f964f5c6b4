// The list of the ten drawings and projects used last: parameter-store section 64,
// ten counted names of up to 255 characters (256 bytes each), the most recent first;
// an empty entry ends the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

inline constexpr int16_t kProjectListSection = 64;
inline constexpr int kProjectListEntries = 10;
inline constexpr uint16_t kProjectListBytes = 2560;  // the whole section

// True when the extension is ".SLD", ".LG1" or ".H2R" (compared as written) and, with
// mustExist, the file exists.
bool IsProjectFileName(const std::string& name, bool mustExist);
// The entries of the list up to the first empty one.
std::vector<std::string> ReadProjectList();
// Puts a project file name first: an entry of the same name, or else the first empty
// entry, or else the last one, is dropped and the entries before it move down one place.
// Names that are not project file names (IsProjectFileName) change nothing.
void AddToProjectList(const std::string& name, bool mustExist);
// The text of a list entry in the open menu: up to 48 characters behind the character
// 136; a longer name without its first 2 characters, then at most its last 49.
std::string ShortenProjectName(const std::string& name);

}  // namespace zevo
