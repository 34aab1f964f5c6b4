#include "image/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunRhinestoneLayouts() { ShowCommandNotAvailable("RunRhinestoneLayouts"); }

void RunRhinestonePhoto() { ShowCommandNotAvailable("RunRhinestonePhoto"); }

void RunMillingSimulationCommand() { ShowCommandNotAvailable("RunMillingSimulationCommand"); }

void RunSimulationExportCommand() { ShowCommandNotAvailable("RunSimulationExportCommand"); }

}  // namespace zevo
