#include "reliefmill/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void Show3DCurrentLayer() { ShowCommandNotAvailable("Show3DCurrentLayer"); }

void Show3DLayerView(uint8_t) { ShowCommandNotAvailable("Show3DLayerView"); }

void RunReliefProjectionStart() { ShowCommandNotAvailable("RunReliefProjectionStart"); }

void RunReliefWorkspace(int16_t) { ShowCommandNotAvailable("RunReliefWorkspace"); }

}  // namespace zevo
