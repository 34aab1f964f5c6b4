// The image folder's routines in the hooks of the ui (called by RegisterAllHooks).
#pragma once

namespace zevo {

void RegisterImageHooks();

}  // namespace zevo
