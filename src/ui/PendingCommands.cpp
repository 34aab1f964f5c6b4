/*
 * Both commands ignore their argument and hand their own name to ShowCommandNotAvailable.
 */
#include "ui/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void ShowHelpTopic(uint16_t) { ShowCommandNotAvailable("ShowHelpTopic"); }

void OpenNamedTextFile(uint8_t) { ShowCommandNotAvailable("OpenNamedTextFile"); }

}  // namespace zevo
