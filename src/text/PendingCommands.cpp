#include "text/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunLayoutFunctions() { ShowCommandNotAvailable("RunLayoutFunctions"); }

void RunSignNavigator() { ShowCommandNotAvailable("RunSignNavigator"); }

void ImportTextTable() { ShowCommandNotAvailable("ImportTextTable"); }

void TakeNextTableRow() { ShowCommandNotAvailable("TakeNextTableRow"); }

void TakeTableRowsByNumber() { ShowCommandNotAvailable("TakeTableRowsByNumber"); }

void RunBackgroundImageCommand() { ShowCommandNotAvailable("RunBackgroundImageCommand"); }

}  // namespace zevo
