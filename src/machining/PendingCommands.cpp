/*
 * Answers three machining commands with the not-available notice, passing each command's name and
 * changing no data.
 */
#include "machining/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunInlayMenu() { ShowCommandNotAvailable("RunInlayMenu"); }

void RunLaserHatching() { ShowCommandNotAvailable("RunLaserHatching"); }

void RunInlayClearing() { ShowCommandNotAvailable("RunInlayClearing"); }

}  // namespace zevo
