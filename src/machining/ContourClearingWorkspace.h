// The contour-clearing workspace (WorkspaceMode 3): the contours of the current layer, with
// its text objects as outlines, are copied into the workspace contour file "VekARH0.TMP"
// and cut with several tools. Every computation reads that file and writes its results
// into the work layers "WLayer<n>.TMP" (WLayerFileName): work layers 0 to 9 hold the
// passes of the multi-pass table, work layer 10 the clearing, work layer 11 the offset
// contour clearing. The command loop (shell/ContourClearingWorkspace.h) runs the codes.
//
// Work files of a multi-pass run, all in WorkFolder: "VekAR1.TMP" the prepared contours
// (point-reduced, oriented), "VekARH01.TMP" the same ordered by zones (deleted at the end
// of the run), "VekAR10.TMP", "VekAR12.TMP", "VekAR8.TMP", "VekAR2.TMP", "VekAR1.ECK",
// "VekH2R0.H2R", "VekH2R1.H2R" scratch files of one pass.
//
// Error numbers a run leaves in CalcErrorCode (reported and cleared by RunMultiPassPasses):
//   1    the multi-pass dialog was cancelled (reported by the loop)
//   51   a pass tool without tip radius (FrS 0.001 or less)
//   53   the prepared contours cross (CheckCrossings)
//   100  with ReliefStatus 1103: fewer than 4 records after the point reduction
//   hatch errors 40-45 and the offset errors 2-14 and 103 of the toolpath engine
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"
#include "tooltable/MultiPassToolTable.h"

namespace zevo {

// Set when the workspace ends to whether any work layer holds records; the layer display
// switch of the menu bar reads it.
extern uint8_t WorkLayersPresent;

// Calls into folders above machining, filled by their owners; while empty the workspace
// codes that use them say "not available yet".

// The counts of the workspace summary panel.
struct TWorkspaceContourCounts {
    int32_t Points = 0;  // ops 10, 11, 12
    int32_t Closed = 0;
    int32_t Open = 0;
};
// Counts the points and the closed and open contours of a vector file: a contour ends at the
// next op 11 or at the end of the file and is closed when its start and its last point lie
// within 0.001 in X and Y; nothing is counted for a start before any point was seen.
TWorkspaceContourCounts CountWorkspaceContours(const std::string& name);

// Builds "VekARH0.TMP" from the current layer and its texts and shows it; rect gets its 2D
// extents. Tool records or 3D points: warning 58/1082 and CalcErrorCode 1.
void PrepareWorkspaceContours(TWorldRect& rect);
// The statistics panel of the current layer (messages 2755, 1931, 1812, 672).
void ShowWorkspaceContourSummary();
// Code 2012: asks (message 9) and deletes the work layers; message 42 without any.
void DeleteWorkspaceResults();
// Code 2010 (mode 0): the multi-pass dialog, then the run.
void RunMultiPassFromWorkspace(uint8_t mode, TWorldRect& rect);
// The run after the dialog. allowance is added to every pass width; offsetMode 'S' cuts at
// the surface, 'G' plain offsets; raisedRecessed 'E' raised, 'V' recessed.
void RunMultiPassPasses(const TToolPassList& rows, float clearingAngle, float clearingWidth, float allowance,
                        uint8_t clearingMethod, uint8_t offsetMode, uint8_t raisedRecessed, TWorldRect& rect);
// The index of the last pass: 9, lowered while above 0 and the row's tool is negative (a
// table whose first row has no tool still runs pass 0).
uint8_t LastPassIndex(const TToolPassList& rows);

void ResetContourClearingWorkspace();

}  // namespace zevo
