#include "reliefmill/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

}  // namespace zevo
