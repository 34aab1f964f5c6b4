// The hooks the relief-machining folder fills for the folders below it.
#pragma once

namespace zevo {

// The job list's copy of the milling buffer into a job's queue file; the relief commands of
// relief machining (their hook cells, relief/ReliefCommandEntry.h).
void RegisterReliefMillHooks();

}  // namespace zevo
