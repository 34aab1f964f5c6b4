/*
 * Each of the three exports ignores its file argument and passes its own name to
 * ShowCommandNotAvailable, so nothing is written.
 */
#include "exchange/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void ExportMachineHpglNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportMachineHpgl"); }
void ShowHpglDialectMenuNotAvailable(const std::string&) { ShowCommandNotAvailable("ShowHpglDialectMenu"); }
void ExportAsH2RFileNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportAsH2RFile"); }

}  // namespace zevo
