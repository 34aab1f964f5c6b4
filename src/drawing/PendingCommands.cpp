#include "drawing/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void AlignPoints() { ShowCommandNotAvailable("AlignPoints"); }

void MovePoints() { ShowCommandNotAvailable("MovePoints"); }

void EditDrillHole() { ShowCommandNotAvailable("EditDrillHole"); }

void EditLineWidthSettings() { ShowCommandNotAvailable("EditLineWidthSettings"); }

void MakeParallelLines() { ShowCommandNotAvailable("MakeParallelLines"); }

void SetPointsZ() { ShowCommandNotAvailable("SetPointsZ"); }

void RoundCorner() { ShowCommandNotAvailable("RoundCorner"); }

void ReplaceByShape(uint8_t) { ShowCommandNotAvailable("ReplaceByShape"); }

void InsertCornerInFrame() { ShowCommandNotAvailable("InsertCornerInFrame"); }

void SmoothLineDrawing() { ShowCommandNotAvailable("SmoothLineDrawing"); }

void RunTransformCommand() { ShowCommandNotAvailable("RunTransformCommand"); }

void RunParallelCutContourMenu() { ShowCommandNotAvailable("RunParallelCutContourMenu"); }

void ShowOverviewWindow() { ShowCommandNotAvailable("ShowOverviewWindow"); }

void PanViewWithMouse(uint8_t) { ShowCommandNotAvailable("PanViewWithMouse"); }

void ShowLayerStatistics(uint8_t) { ShowCommandNotAvailable("ShowLayerStatistics"); }

}  // namespace zevo
