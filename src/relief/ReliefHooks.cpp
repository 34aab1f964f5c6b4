#include "relief/ReliefHooks.h"

#include "relief/NewRelief.h"
#include "relief/ReliefCommandEntry.h"

namespace zevo {

void RegisterReliefHooks() { RegisterReliefCommand(kNewReliefCommand, &RunNewReliefCommand); }

}  // namespace zevo
