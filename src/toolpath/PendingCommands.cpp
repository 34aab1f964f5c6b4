#include "toolpath/PendingCommands.h"

namespace zevo {

}  // namespace zevo
