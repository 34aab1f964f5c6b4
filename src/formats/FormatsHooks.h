// The formats folder's routines in the relief command entry (called by RegisterAllHooks).
#pragma once

namespace zevo {

void RegisterFormatsHooks();

}  // namespace zevo
