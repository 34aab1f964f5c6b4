#include "machine/PendingRoutines.h"

namespace zevo {

void FreeMcgDriverState() {}

}  // namespace zevo
