#include "core/PendingCommands.h"

#include "shell/Dispatcher.h"

namespace zevo {

void ShowContourAreas() { ShowCommandNotAvailable("ShowContourAreas"); }

}  // namespace zevo
