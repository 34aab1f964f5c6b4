#include "core/PendingCommands.h"

#include "shell/Dispatcher.h"

namespace zevo {

}  // namespace zevo
