#include "image/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {




}  // namespace zevo
