#include "exchange/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void ImportVhfProgramNotAvailable(const std::string&, const std::string&) { ShowCommandNotAvailable("ImportVhfProgram"); }
void ExportMachineHpglNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportMachineHpgl"); }
void ShowHpglDialectMenuNotAvailable(const std::string&) { ShowCommandNotAvailable("ShowHpglDialectMenu"); }
void ExportLaserJobNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportLaserJob"); }
void ShowLaserMenuNotAvailable(const std::string&) { ShowCommandNotAvailable("ShowLaserMenu"); }
void ExportRolandPrinterNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportRolandPrinter"); }
void ExportAsH2RFileNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportAsH2RFile"); }

}  // namespace zevo
