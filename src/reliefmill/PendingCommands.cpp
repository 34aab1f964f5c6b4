#include "reliefmill/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunReliefProjectionStart() { ShowCommandNotAvailable("RunReliefProjectionStart"); }

void RunReliefLayerPicture() { ShowCommandNotAvailable("RunReliefLayerPicture"); }

void RunReliefSingleLayer() { ShowCommandNotAvailable("RunReliefSingleLayer"); }

void RunRestMaterialInspector() { ShowCommandNotAvailable("RunRestMaterialInspector"); }

void RunReliefLinePatterns() { ShowCommandNotAvailable("RunReliefLinePatterns"); }

}  // namespace zevo
