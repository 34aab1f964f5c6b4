#include "toolpath/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunCutDepthCommand(uint8_t) { ShowCommandNotAvailable("RunCutDepthCommand"); }

void EditToolTable(uint8_t, uint8_t) { ShowCommandNotAvailable("EditToolTable"); }

void EditToolOfCurrentLayer() { ShowCommandNotAvailable("EditToolOfCurrentLayer"); }

void SaveToolLibrary() { ShowCommandNotAvailable("SaveToolLibrary"); }

void LoadToolLibrary() { ShowCommandNotAvailable("LoadToolLibrary"); }

void EditToolsOfFile(const std::string&) { ShowCommandNotAvailable("EditToolsOfFile"); }

void RunLineStyleMenu() { ShowCommandNotAvailable("RunLineStyleMenu"); }

void RunVectorOptimisation() { ShowCommandNotAvailable("RunVectorOptimisation"); }

void RunPathCheckMenu() { ShowCommandNotAvailable("RunPathCheckMenu"); }

void RunPathCheck() { ShowCommandNotAvailable("RunPathCheck"); }

void RunJoinOpenContours() { ShowCommandNotAvailable("RunJoinOpenContours"); }

}  // namespace zevo
