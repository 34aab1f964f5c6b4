// Commands of the 2D construction and editing that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// 69 without active objects, 640
void TakeContourFromLayer(const std::string& layerFile);
// 610
void CloseContour();
// 612
void AlignPoints();
// 617
void InsertPoint();
// 618
void MovePoints();
// 621
void SplitSegment();
// 622
void EditDrillHole();
// 624
void EditLineWidthSettings();
// 625
void MakeParallelLines();
// 626
void ShortenStretch();
// 627
void SetPointsZ();
// 629
void ConnectPoints();
// 630
void RoundCorner();
// 631
void SplitContour();
// 633, 634, 635
void ReplaceByShape(uint8_t kind);
// 637
void JoinStretches();
// 638
void AppendPoint();
// 639
void SplitAtPoint();
// 641
void InsertCornerInFrame();
// 642
void SmoothLineDrawing();
// 649
void SmoothContourSection();
// 660
void AddIntersectionPoints();
// 698
void RunParallelCutContourMenu();
// 1110
void ShowOverviewWindow();
// 1112
void PanViewWithMouse(uint8_t mode);
// 8917
void ShowLayerStatistics(uint8_t mode);

}  // namespace zevo
