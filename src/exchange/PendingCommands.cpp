#include "exchange/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void CalculateAndWriteNc() { ShowCommandNotAvailable("CalculateAndWriteNc"); }

void ExportMultiple() { ShowCommandNotAvailable("ExportMultiple"); }

void CalculateAndOutput(uint8_t) { ShowCommandNotAvailable("CalculateAndOutput"); }

void RepeatLastExport() { ShowCommandNotAvailable("RepeatLastExport"); }

void ExportInFieldTiles() { ShowCommandNotAvailable("ExportInFieldTiles"); }

void ShowQuickImportMenu(uint8_t) { ShowCommandNotAvailable("ShowQuickImportMenu"); }

}  // namespace zevo
