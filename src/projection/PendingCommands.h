// Commands of the projection workspace whose routines are not built yet. Each shows that
// the command is not available yet (ShowCommandNotAvailable) and changes nothing; the
// module that builds the routine removes its entry here. Numbers are the command codes
// of the projection workspace that run them.
#pragma once

#include "core/ProjectionSections.h"

namespace zevo {

// 9941
void RunSupportPointProjection(TProjectionRecord& record);

}  // namespace zevo
