// The hooks that the editing commands fill for the folders below them: the machining's
// special cutting spirals outside its contours with the merge's spiral clearing.
#pragma once

namespace zevo {

void RegisterEditingHooks();

}  // namespace zevo
