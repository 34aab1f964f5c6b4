#include "shell/ShellState.h"

namespace zevo {

int16_t NavigatorSavedMenuBlock = 0;

void ResetShellState() { NavigatorSavedMenuBlock = 0; }

}  // namespace zevo
