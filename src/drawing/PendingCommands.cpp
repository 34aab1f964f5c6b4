#include "drawing/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void PlaceDrawingInLimits(bool) { ShowCommandNotAvailable("PlaceDrawingInLimits"); }

void ScaleDrawingPercent() { ShowCommandNotAvailable("ScaleDrawingPercent"); }

void ScaleDrawingXYZ() { ShowCommandNotAvailable("ScaleDrawingXYZ"); }


void SmoothLineDrawing() { ShowCommandNotAvailable("SmoothLineDrawing"); }

void RunTransformCommand() { ShowCommandNotAvailable("RunTransformCommand"); }

void RunPathSortMenu() { ShowCommandNotAvailable("RunPathSortMenu"); }

void SmoothContourSection() { ShowCommandNotAvailable("SmoothContourSection"); }


void ShowOverviewWindow() { ShowCommandNotAvailable("ShowOverviewWindow"); }

void PanViewWithMouse(uint8_t) { ShowCommandNotAvailable("PanViewWithMouse"); }

void ShowLayerStatistics(uint8_t) { ShowCommandNotAvailable("ShowLayerStatistics"); }

}  // namespace zevo
