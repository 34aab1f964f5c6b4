#include "relief/ReliefHooks.h"

namespace zevo {

void RegisterReliefHooks() {}

}  // namespace zevo
