// Puts the state of every module back to its start values (start-up and tests).
#pragma once

namespace zevo {
void ResetAllModules();
}
