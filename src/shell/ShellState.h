// Cells of the navigators: the shell's navigator module owns them; they are defined here
// until that module exists.
#pragma once

#include <cstdint>

namespace zevo {

// The side-menu block that the relief navigator and the relief workspace restore.
extern int16_t NavigatorSavedMenuBlock;

void ResetShellState();

}  // namespace zevo
