#include "toolpath/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunCutDepthCommand(uint8_t) { ShowCommandNotAvailable("RunCutDepthCommand"); }

void RunLineStyleMenu() { ShowCommandNotAvailable("RunLineStyleMenu"); }

void RunVectorOptimisation() { ShowCommandNotAvailable("RunVectorOptimisation"); }

void RunPathCheckMenu() { ShowCommandNotAvailable("RunPathCheckMenu"); }

void RunPathCheck() { ShowCommandNotAvailable("RunPathCheck"); }

void RunJoinOpenContours() { ShowCommandNotAvailable("RunJoinOpenContours"); }

}  // namespace zevo
