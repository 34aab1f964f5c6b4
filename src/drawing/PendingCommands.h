// Commands of the 2D construction and editing that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// 612
void AlignPoints();
// 618
void MovePoints();
// 622
void EditDrillHole();
// 624
void EditLineWidthSettings();
// 625
void MakeParallelLines();
// 627
void SetPointsZ();
// 630
void RoundCorner();
// 633, 634, 635
void ReplaceByShape(uint8_t kind);
// 641
void InsertCornerInFrame();
// 642
void SmoothLineDrawing();
// 643
void RunTransformCommand();
// 698
void RunParallelCutContourMenu();
// 1110
void ShowOverviewWindow();
// 1112
void PanViewWithMouse(uint8_t mode);
// 8917
void ShowLayerStatistics(uint8_t mode);

}  // namespace zevo
