// Defaults the relief navigator sets when it starts: the relief passes of a fresh
// installation and the examples folder as the first place of relief imports.
#pragma once

#include <string>

namespace zevo {

// The examples sub-folder of the current folder.
inline constexpr const char* kExamplesFolderName = "Beispiele";

// When none of the three passes of section 25 has a tool (all tool indices negative): the
// finishing pass gets tool 8 and its start values, the reduce byte of the first pass
// becomes 0 and that of the second 1, and the section is stored. Otherwise nothing.
void SetDefaultReliefPasses();
// When the folder of section 10 is the current folder (with its trailing backslash) and
// the examples sub-folder exists there, section 10 names that sub-folder instead.
void UseExamplesFolder();

}  // namespace zevo
