/*
 * Returns a constant 0 and touches no file or shared state.
 */
#include "core/PendingRoutines.h"

namespace zevo {

int ValidateLayerFiles() {
    return 0;
}

}  // namespace zevo
