#include "text/PendingRoutines.h"

namespace zevo {}  // namespace zevo
