#include "drawing/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void PlaceDrawingInLimits(bool) { ShowCommandNotAvailable("PlaceDrawingInLimits"); }

void TakeContourFromLayer(const std::string&) { ShowCommandNotAvailable("TakeContourFromLayer"); }

void ScaleDrawingPercent() { ShowCommandNotAvailable("ScaleDrawingPercent"); }

void ScaleDrawingXYZ() { ShowCommandNotAvailable("ScaleDrawingXYZ"); }

void CloseContour() { ShowCommandNotAvailable("CloseContour"); }

void InsertPoint() { ShowCommandNotAvailable("InsertPoint"); }

void SplitSegment() { ShowCommandNotAvailable("SplitSegment"); }

void ShortenStretch() { ShowCommandNotAvailable("ShortenStretch"); }

void ConnectPoints() { ShowCommandNotAvailable("ConnectPoints"); }

void SplitContour() { ShowCommandNotAvailable("SplitContour"); }

void JoinStretches() { ShowCommandNotAvailable("JoinStretches"); }

void AppendPoint() { ShowCommandNotAvailable("AppendPoint"); }

void SplitAtPoint() { ShowCommandNotAvailable("SplitAtPoint"); }

void SmoothLineDrawing() { ShowCommandNotAvailable("SmoothLineDrawing"); }

void RunTransformCommand() { ShowCommandNotAvailable("RunTransformCommand"); }

void RunPathSortMenu() { ShowCommandNotAvailable("RunPathSortMenu"); }

void SmoothContourSection() { ShowCommandNotAvailable("SmoothContourSection"); }

void AddIntersectionPoints() { ShowCommandNotAvailable("AddIntersectionPoints"); }

void ShowOverviewWindow() { ShowCommandNotAvailable("ShowOverviewWindow"); }

void PanViewWithMouse(uint8_t) { ShowCommandNotAvailable("PanViewWithMouse"); }

void ShowLayerStatistics(uint8_t) { ShowCommandNotAvailable("ShowLayerStatistics"); }

}  // namespace zevo
