// The ellipse kind of the projection workspace (code 9936): paths are laid onto an
// ellipsoidal cap, a spherical cap of radius Rb = EllipseRadiusY stretched along X so that
// its rim on the plate is an ellipse with radii in the ratio EllipseRadiusX : EllipseRadiusY.
// A height above 0 makes a dish (concave, picture letter V), 0 or below a dome (convex,
// letter E). The centre is typed or picked with the mouse; the sizes change with a step
// input on the status line that redraws the rim at once.
//
// With Ra, Rb the radii (both less ToolRadius for a dish, more it for a dome, when the
// drawing is projected with tool correction), k = Rb / Ra, c = Rb - H and
// rho^2 = ((x - EllipseCentreX) k)^2 + (y - EllipseCentreY)^2:
//   H > 0:  sqrt (Rb^2 - rho^2) - c where that is above 0, else 0 (H deep at the centre)
//   H <= 0: min (Rb - sqrt (Rb^2 - rho^2), |H|), Rb outside the rim (0 at the centre)
// A corrected radius below 0, or an X radius of 0 (no ratio), refuses the cap: message 27,
// both radii 0 and ratio 1, so every point is 0 deep.
//
// Commands of the loop: 8717 and 8745 shade, 8718 project, 8719 project again, 8741 and
// 8742 pick the centre, 8743 the height, 8744 the X radius, 8746 the Y radius, 8747 both
// radii, 8799 the 3D preview, 1092 the settings menu, 1101 and 1105..1107 redraw.
//
// Messages: 27 (the refused cap), 32 (the prompt of the centre), 251 and 252 (prompts of the
// height and the radii); the project command's are those of CurvedProjection.h.
#pragma once

#include <cstdint>
#include <span>

#include "core/CommandTable.h"
#include "core/ProjectionSections.h"
#include "projection/CurvedProjection.h"
#include "projection/ProjectionSupport.h"

namespace zevo {

inline constexpr uint16_t kEllipseProjectionCode = 9936;

// The surface prepared for one projection or shading.
struct TEllipseSurface {
    float CentreX = 0, CentreY = 0;
    float Height = 0;
    float RadiusX = 0, RadiusY = 0;  // Ra and Rb after the tool correction
    float Ratio = 1;                 // k = Rb / Ra
    float RadiusYSquared = 0;
    float C = 0;                     // Rb - H
    bool Refused = false;            // message 27 was shown: every depth is 0
};

// Prepares the surface from the record; with toolCorrection the ball of ToolRadius rests on
// it (see the top for the refusal).
void SetUpEllipseSurface(const TProjectionRecord& record, bool toolCorrection, TEllipseSurface& surface);
// The surface depth at (x, y).
float EllipseDepth(const TEllipseSurface& surface, float x, float y);

// The kind's record for the curved projector, its depth taken from surface.
TCurvedKind EllipseKind(TProjectionRecord& record, TEllipseSurface& surface);
// Codes 8718 (again false) and 8719 (again true).
void ProjectOntoEllipse(TProjectionRecord& record, bool again);

struct TEllipseKindState {
    TPanelRect Plate, TopPanel, SidePanel;
};

// What EditEllipseSize changes.
enum class TEllipseSize { Height, RadiusX, RadiusY, BothRadii };

const char* EllipseKindPicture(const TProjectionRecord& record);
// The rim (a closed polyline) and the two dash-dot lines through the centre across the
// plate, in colour 12, exclusive-or: drawn a second time they are gone. Nothing unless both
// radii are above 0.
void DrawEllipseOutline(const TProjectionRecord& record);
// The section along Y through the centre in the side panel, the one along X (stretched by
// Ra / Rb) in the top panel. Nothing unless both radii are above 0.
void DrawEllipsePanels(const TProjectionRecord& record, const TEllipseKindState& state);
// Codes 8717 / 8745: every pixel of the plate in the colour of its depth, without tool
// correction.
void ShadeEllipsePlate(const TProjectionRecord& record, const TPanelRect& plateOnScreen);
// Codes 8741 / 8742: a left click takes two typed numbers (X, Y) or else the cursor position
// as the centre; any other button keeps it. The rim moves with a changed centre.
void PickEllipseCapCentre(TProjectionRecord& record);
// Codes 8743, 8744, 8746, 8747: the step input of one size on the status line, the rim
// redrawn with every step; a left click accepts (a typed number that evaluates, clamped to
// the limits, else the value the buttons reached), any other button restores the sizes.
// Both radii change by the same amount.
void EditEllipseSize(TProjectionRecord& record, TEllipseSize which);
// One command of the kind's loop (the codes above); other codes do nothing.
void RunEllipseCommand(TProjectionRecord& record, uint16_t code, TEllipseKindState& state);
// The kind's command table, for the menu check and the menu crawl.
std::span<const CommandRow> EllipseCommandTable();
// The kind's command loop: until CommandCode reaches 9998 or more; then the record is
// written to section 5.
void RunEllipseProjection(TProjectionRecord& record);

// Forgets the command call the kind's loop was running.
void ResetEllipseCommandCall();

}  // namespace zevo
