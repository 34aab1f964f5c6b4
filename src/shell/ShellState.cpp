#include "shell/ShellState.h"

namespace zevo {

void ResetShellState() {}

}  // namespace zevo
