#include "reliefmill/PendingRoutines.h"

namespace zevo {

}  // namespace zevo
