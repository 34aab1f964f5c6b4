#include "text/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunLayoutFunctions() { ShowCommandNotAvailable("RunLayoutFunctions"); }

void RunSignNavigator() { ShowCommandNotAvailable("RunSignNavigator"); }

void ImportTextTable() { ShowCommandNotAvailable("ImportTextTable"); }

void TakeNextTableRow() { ShowCommandNotAvailable("TakeNextTableRow"); }

void TakeTableRowsByNumber() { ShowCommandNotAvailable("TakeTableRowsByNumber"); }

void RunPlateLimitsForm() { ShowCommandNotAvailable("RunPlateLimitsForm"); }

void RunSignTextListStep() { ShowCommandNotAvailable("RunSignTextListStep"); }

void RunSignTextRangeStep(uint8_t) { ShowCommandNotAvailable("RunSignTextRangeStep"); }

void RunSignLayoutFileMenu(uint8_t&) { ShowCommandNotAvailable("RunSignLayoutFileMenu"); }

void RunSignSetSettingsForm() { ShowCommandNotAvailable("RunSignSetSettingsForm"); }

void RunBackgroundImageCommand() { ShowCommandNotAvailable("RunBackgroundImageCommand"); }

}  // namespace zevo
