// The projection workspace (WorkspaceMode 2), entered from a navigator step with its side
// menu block. Built so far: the settings (15), the program settings menu (1092), the relief
// Z origin (1758), the transfer of the PLayer files into the current layer (3123), and the
// plane (9933) and cylinder (9934) kinds; every other command of the workspace answers that
// it is not available yet. The loop ends on a code of 9998 or more from the wait; a surface
// kind that ends on 9998 returns to the workspace.
#pragma once

#include <cstdint>

namespace zevo {

void RunProjectionWorkspace(int16_t block);

}  // namespace zevo
