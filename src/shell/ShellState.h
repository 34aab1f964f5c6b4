// Cells the shell's modules share. The navigator cells are in shell/Navigators.h.
#pragma once

#include <cstdint>

namespace zevo {

// Nothing to put back at present; kept as the shell's one place for shared cells.
void ResetShellState();

}  // namespace zevo
