#include "machine/PendingRoutines.h"

namespace zevo {

void CloseSerialPort() {}

void FreeMcgDriverState() {}

}  // namespace zevo
