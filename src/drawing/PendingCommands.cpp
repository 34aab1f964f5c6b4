#include "drawing/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void SmoothLineDrawing() { ShowCommandNotAvailable("SmoothLineDrawing"); }

void RunTransformCommand() { ShowCommandNotAvailable("RunTransformCommand"); }

void ShowOverviewWindow() { ShowCommandNotAvailable("ShowOverviewWindow"); }

void PanViewWithMouse(uint8_t) { ShowCommandNotAvailable("PanViewWithMouse"); }

void ShowLayerStatistics(uint8_t) { ShowCommandNotAvailable("ShowLayerStatistics"); }

}  // namespace zevo
