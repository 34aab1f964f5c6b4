#include "image/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunRhinestoneLayouts() { ShowCommandNotAvailable("RunRhinestoneLayouts"); }

void RunRhinestonePhoto() { ShowCommandNotAvailable("RunRhinestonePhoto"); }



}  // namespace zevo
