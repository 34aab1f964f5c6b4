#include "toolpath/PendingRoutines.h"

namespace zevo {

void TypeTextLoop() {}

}  // namespace zevo
