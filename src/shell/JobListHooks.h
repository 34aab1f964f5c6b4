// The hooks of lower folders that the job list fills.
#pragma once

namespace zevo {

void RegisterJobListHooks();

}  // namespace zevo
