// The saddle kind of the projection workspace (code 9935): paths are laid onto the sum of
// two crossed circular segments. Segment 1 runs along an axis parallel to X at Y =
// SaddlePosition1, segment 2 along an axis parallel to Y at X = SaddlePosition2; each is
// concave (its height above 0, picture letter V) or convex (0 or below, letter E), so the
// surface is a saddle, a cushion or a crossed trough.
//
// Depth of one segment of signed height H and radius R at the distance u from its axis
// (SegmentDepth):
//   H > 0:  sqrt (R^2 - u^2) - (R - H) where that is above 0, else 0 (H deep on the axis)
//   H <= 0: min (R - sqrt (R^2 - u^2), |H|), R beyond R (0 on the axis)
// SaddleDepth (x, y) = SegmentDepth (H1, R1, y - SaddlePosition1)
//                    + SegmentDepth (H2, R2, x - SaddlePosition2).
// With tool correction (the drawing as source) each radius is less ToolRadius where its
// height is above 0, more it otherwise: the surface of the ball's centre.
//
// The project command runs every single projection through the flank check of
// FlankProjection.h: with the tool option and a V cutter the two segments are corrected in
// two runs (SaddleFlankSetUp).
//
// Commands of the loop: 8717 and 8737 shade, 8725 project, 8719 project again, 8731 and
// 8734 the axis positions, 8732 and 8735 the heights, 8733 and 8736 the circular-segment
// form of each segment, 8799 the 3D preview, 1092 the settings menu, 1101 and 1105..1107
// redraw.
//
// Messages: 27 (a corrected radius below 0, taken as 0), 250 and 251 (prompts); the project
// command's are those of CurvedProjection.h and FlankProjection.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/ProjectionSections.h"
#include "projection/CurvedProjection.h"
#include "projection/ProjectionSupport.h"

namespace zevo {

inline constexpr uint16_t kSaddleProjectionCode = 9935;

// The surface prepared for one projection or shading.
struct TSaddleSurface {
    float Position1 = 0, Position2 = 0;
    float Height1 = 0, Height2 = 0;
    float Radius1 = 0, Radius2 = 0;  // after the tool correction, at least 0
};

// The depth of one circular segment at the distance u from its axis (see the top).
float SegmentDepth(float height, float radius, float u);

// Prepares the surface from the record; with toolCorrection the ball of ToolRadius rests on
// it. A negative radius becomes 0; message 27 is shown once for either or both.
void SetUpSaddleSurface(const TProjectionRecord& record, bool toolCorrection, TSaddleSurface& surface);
// The surface depth at (x, y).
float SaddleDepth(const TSaddleSurface& surface, float x, float y);
// The depth range the shading's colours span: P, the largest |depth1 (0) + depth2 (u)| for u
// at the plate's left and right edges and on the axis; S, the same across segment 1; P + S
// when both heights are above 0 or both below 0, else the larger of the two.
float SaddleShadingRange(const TProjectionRecord& record);

// The kind's record for the curved projector, its depth taken from surface.
TCurvedKind SaddleKind(TProjectionRecord& record, TSaddleSurface& surface);
// Codes 8725 (again false) and 8719 (again true), every projection through the flank check.
void ProjectOntoSaddle(TProjectionRecord& record, bool again);

struct TSaddleKindState {
    TPanelRect Plate, TopPanel, SidePanel;
};

// "ProjBSattel" with the letter of segment 2 (V for a height of 0 or more) and of segment 1
// (V for a height above 0).
std::string SaddleKindPicture(const TProjectionRecord& record);
// Each segment's axis (dash-dot) and chord edges (dotted) across the plate in colour 12,
// exclusive-or: drawn a second time they are gone. Nothing unless both radii are above 0.
void DrawSaddleGuideLines(const TProjectionRecord& record);
// Segment 1's section in the side panel, segment 2's in the top panel.
void DrawSaddlePanels(const TProjectionRecord& record, const TSaddleKindState& state);
// Codes 8717 / 8737: every pixel of the plate in the colour of its depth, without tool
// correction.
void ShadeSaddlePlate(const TProjectionRecord& record, const TPanelRect& plateOnScreen);
// One command of the kind's loop (the codes above); other codes do nothing.
void RunSaddleCommand(TProjectionRecord& record, uint16_t code, TSaddleKindState& state);
// The kind's command table, for the menu check and the menu crawl.
std::span<const CommandRow> SaddleCommandTable();
// The kind's command loop: until CommandCode reaches 9998 or more; then the record is
// written to section 5.
void RunSaddleProjection(TProjectionRecord& record);

// Forgets the command call the kind's loop was running.
void ResetSaddleCommandCall();

}  // namespace zevo
