#include "toolpath/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

void TypeTextLoop() {}

}  // namespace zevo
