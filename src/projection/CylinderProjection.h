// The cylinder kind of the projection workspace (code 9934): paths are laid onto a circular
// segment drawn out along an axis parallel to X or Y over the whole plate, a round-topped
// bar (convex, CylinderHeight 0 or below, picture letter E) or a round-bottomed trough
// (concave, CylinderHeight above 0, letter V). Besides projecting it wraps the drawing
// round the cylinder (code 8797): distances across the axis become arc lengths.
//
// Depth below the top of the plate at across-axis distance u (u = y - AxisPosition for an
// X axis, x - AxisPosition for a Y axis), Reff the radius (less the ball radius for a
// trough, plus it for a bar, when the drawing is projected with tool correction),
// c = Reff - H:
//   concave: sqrt (Reff^2 - u^2) - c where that is above 0, else 0 (H deep on the axis)
//   convex:  min (Reff - sqrt (Reff^2 - u^2), |H|), Reff beyond Reff (0 on the axis)
//
// Commands of the loop: 8717 and 8726 shade the plate by depth, 8719 project again, 8721
// swap the axis, 8722 axis position, 8724 radius and height (circular-segment panel), 8725
// project, 8797 wrap the drawing, 8799 the 3D preview, 1092 the settings menu, 1101 and
// 1105..1107 redraw.
//
// Messages: 27 (a ball larger than a trough's radius: Reff 0), 250 (the prompt of the axis
// position), 685 (wrapping round a radius of 0 or less is refused), 2181 (wrapping in mode
// 'W'); the project command's are those of CurvedProjection.h and FlankProjection.h.
#pragma once

#include <cstdint>
#include <span>

#include "core/CommandTable.h"
#include "core/ProjectionSections.h"
#include "projection/CurvedProjection.h"
#include "projection/ProjectionSupport.h"

namespace zevo {

// The surface prepared for one projection or shading.
struct TCylinderSurface {
    float AxisPosition = 0;
    bool AxisIsX = true;
    float Height = 0;      // signed segment height H
    float Reff = 0;        // radius after the tool correction, at least 0
    float ReffSquared = 0;
    float C = 0;           // Reff - H
};

// Prepares the surface from the record; with toolCorrection the ball of ToolRadius rests on
// it. A negative Reff shows message 27 and becomes 0.
void SetUpCylinderSurface(const TProjectionRecord& record, bool toolCorrection, TCylinderSurface& surface);
// The surface depth at (x, y).
float CylinderDepth(const TCylinderSurface& surface, float x, float y);

// The across-axis coordinate v after rolling its distance from the axis along the arc of
// radius r: position + sign (v - position) r sin (min (|v - position| / r, pi / 2)).
float WrapAcrossAxis(float v, float position, float r);
// Code 8797 in mode 'H': rewrites the drawing kProjectionSourceFile through
// kProjectAgainFile with every segment cut at the smaller step and its points wrapped;
// a CylinderRadius of 0 or less is refused with message 685 and nothing changes.
void WrapSourcesOntoCylinder(TProjectionRecord& record);

// The kind's record for the curved projector, its depth taken from surface.
TCurvedKind CylinderKind(TProjectionRecord& record, TCylinderSurface& surface);
// Codes 8725 (again false) and 8719 (again true).
void ProjectOntoCylinder(TProjectionRecord& record, bool again);

// The state of the kind's loop.
struct TCylinderKindState {
    TPanelRect Plate, TopPanel, SidePanel;
};

// The axis line (dash-dot) and the two chord lines (dotted) across the plate in colour 12,
// exclusive-or: drawn a second time they are gone. Nothing for a radius of 0 or less.
void DrawCylinderGuideLines(const TProjectionRecord& record);
// The section panel across the axis (the side panel for an X axis, the top panel for a Y
// axis) with the material's cross-section hatched; the other panel cleared.
void DrawCylinderPanels(const TProjectionRecord& record, const TCylinderKindState& state);
// The picture of the kind for the axis and the sign of the height.
const char* CylinderKindPicture(const TProjectionRecord& record);
// Code 8717 / 8726: every pixel row (X axis) or column (Y axis) of the plate in the colour
// of its depth, without tool correction.
void ShadeCylinderPlate(const TProjectionRecord& record, const TPanelRect& plateOnScreen);
// One command of the kind's loop (the codes above); other codes do nothing.
void RunCylinderCommand(TProjectionRecord& record, uint16_t code, TCylinderKindState& state);
// The kind's command table, for the menu check and the menu crawl.
std::span<const CommandRow> CylinderCommandTable();
// The kind's command loop: runs until CommandCode reaches 9998 or more, then writes the
// record to section 5 and restores ViewMode.
void RunCylinderProjection(TProjectionRecord& record);

// Forgets the command call the kind's loop was running.
void ResetCylinderCommandCall();

}  // namespace zevo
