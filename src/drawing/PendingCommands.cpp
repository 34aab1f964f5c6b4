/*
 * Gives the dispatcher and the input loop a callable function for each of these commands. Every
 * body only passes its own name to ShowCommandNotAvailable, so no drawing data, files or settings
 * are touched here and the calls can come in any order.
 */
#include "drawing/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

// The parameter is unnamed because the body does not use it; its type must still match the header
// so that callers link.
void TakeContourFromLayer(const std::string&) { ShowCommandNotAvailable("TakeContourFromLayer"); }

void CloseContour() { ShowCommandNotAvailable("CloseContour"); }

void AlignPoints() { ShowCommandNotAvailable("AlignPoints"); }

void InsertPoint() { ShowCommandNotAvailable("InsertPoint"); }

void MovePoints() { ShowCommandNotAvailable("MovePoints"); }

void SplitSegment() { ShowCommandNotAvailable("SplitSegment"); }

void EditDrillHole() { ShowCommandNotAvailable("EditDrillHole"); }

void EditLineWidthSettings() { ShowCommandNotAvailable("EditLineWidthSettings"); }

void MakeParallelLines() { ShowCommandNotAvailable("MakeParallelLines"); }

void ShortenStretch() { ShowCommandNotAvailable("ShortenStretch"); }

void SetPointsZ() { ShowCommandNotAvailable("SetPointsZ"); }

void ConnectPoints() { ShowCommandNotAvailable("ConnectPoints"); }

void RoundCorner() { ShowCommandNotAvailable("RoundCorner"); }

void SplitContour() { ShowCommandNotAvailable("SplitContour"); }

// The kind is ignored, so the three command codes that lead here all give the same message.
void ReplaceByShape(uint8_t) { ShowCommandNotAvailable("ReplaceByShape"); }

void JoinStretches() { ShowCommandNotAvailable("JoinStretches"); }

void AppendPoint() { ShowCommandNotAvailable("AppendPoint"); }

void SplitAtPoint() { ShowCommandNotAvailable("SplitAtPoint"); }

void InsertCornerInFrame() { ShowCommandNotAvailable("InsertCornerInFrame"); }

void SmoothLineDrawing() { ShowCommandNotAvailable("SmoothLineDrawing"); }

void SmoothContourSection() { ShowCommandNotAvailable("SmoothContourSection"); }

void AddIntersectionPoints() { ShowCommandNotAvailable("AddIntersectionPoints"); }

void RunParallelCutContourMenu() { ShowCommandNotAvailable("RunParallelCutContourMenu"); }

void ShowOverviewWindow() { ShowCommandNotAvailable("ShowOverviewWindow"); }

// The mode has no effect here, whatever value the caller passes.
void PanViewWithMouse(uint8_t) { ShowCommandNotAvailable("PanViewWithMouse"); }

// As above, the message is the same for each mode.
void ShowLayerStatistics(uint8_t) { ShowCommandNotAvailable("ShowLayerStatistics"); }

}  // namespace zevo
