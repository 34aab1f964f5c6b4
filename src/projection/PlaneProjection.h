// The plane kind of the projection workspace (code 9933): the sources are laid onto an
// inclined plane through three points of the plate with their Z values, or given by a
// direction and a tilt angle.
//
// Plane arithmetic, W and H the plate's width and height:
//   RiseX = Z at the plate's right edge - Z at its left edge (along any line of equal y)
//   RiseY = Z at the plate's top edge - Z at its bottom edge
//   sx = RiseX / W, sy = RiseY / H, z0 = Z1 - (P1.X sx + P1.Y sy)
//   depth at (x, y) = x sx + y sy + z0      (below the top of the plate, larger is deeper)
// Valid is 0 when two points coincide, all three lie on a line, or the leftmost lies at or
// right of the plate's right edge; the project command then shows message 302.
//
// Commands of the loop: 8711..8713 pick P1..P3, 8714..8716 edit Z1..Z3, 8717 colour the
// plate by height, 8718 project, 8719 project again, 8720 plane by direction and tilt,
// 8799 the 3D preview, 1092 the settings menu, 1101 and 1105..1107 redraw.
#pragma once

#include <cstdint>
#include <span>

#include "core/CommandTable.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "projection/ProjectionSupport.h"

namespace zevo {

// The kind's picture in the corner panel.
inline constexpr const char* kPlaneKindPicture = "ProjBSchraege";

// Recomputes RiseX, RiseY and Valid of the plane for the plate.
void ComputePlane(TPlaneRecord& plane, const TWorldRect& plate);
// The plane's depth at (x, y) (0 for an invalid plane).
float PlaneDepthAt(const TPlaneRecord& plane, const TWorldRect& plate, float x, float y);
// Code 8720 after its form: P1 (0, 0), P2 (Xmax, 0), P3 (Xmax, Ymax) with the Z values
// of the direction and tilt (degrees), lifted so that the lowest is 0; then recomputed.
void SetPlaneByDirectionAndTilt(TPlaneRecord& plane, const TWorldRect& plate, float direction, float tilt);
// The depth the drawing's op-10 records take in mode 'H': CutDepth less the lift of the
// tool ball on the slope; error 27 (the projection goes on) when that lift exceeds the
// clearance.
float PlaneDrawingDepth(const TProjectionRecord& record, const TWorldRect& plate);
// Code 8717: every pixel of the plate rectangle in the colour of its height.
void ColourPlateByPlane(const TPlaneRecord& plane, const TPanelRect& plateOnScreen);
// Codes 8718 / 8719 of the plane kind.
void ProjectOntoPlane(TProjectionRecord& record, bool again);

// The values of the kind while it runs: the direction and tilt of code 8720 (degrees).
struct TPlaneKindState {
    float Direction = 0;
    float Tilt = 0;
    TPanelRect Plate, TopPanel, SidePanel;
};

// One command of the kind's loop (the loop's own codes above); other codes do nothing.
void RunPlaneCommand(TProjectionRecord& record, uint16_t code, TPlaneKindState& state);
// The kind's command table, for the menu check and the menu crawl.
std::span<const CommandRow> PlaneCommandTable();
// The kind's command loop: lays out the display, runs the commands until CommandCode
// reaches 9998 or more, writes the record to section 5 and restores ViewMode.
void RunPlaneProjection(TProjectionRecord& record);

// Forgets the command call the kind's loop was running.
void ResetPlaneCommandCall();

}  // namespace zevo
