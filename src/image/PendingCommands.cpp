#include "image/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunRhinestonePhoto() { ShowCommandNotAvailable("RunRhinestonePhoto"); }



}  // namespace zevo
