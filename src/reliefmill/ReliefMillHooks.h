// The hooks the relief-machining folder fills for the folders below it.
#pragma once

namespace zevo {

// The job list's copy of the milling buffer into a job's queue file; the relief commands of
// relief machining (RegisterReliefCommand).
void RegisterReliefMillHooks();

}  // namespace zevo
